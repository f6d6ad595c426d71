/*
 * Derives the plain data of tab rows from the host's records. `collect_tab_rows` orders the tabs
 * and picks the kind of row, while the hint, glyph and step functions each describe a single pane,
 * looking its conversation up through `find_conversation`. Rows and lookups return pointers into
 * the caller's lists, so those lists must stay alive and unchanged while the results are in use.
 */
#include "views/sidebar/detail/tab_rows.hpp"

#include <algorithm>

#include "views/model/agent_status/agent_status.hpp"
#include "views/model/spaces/tab_title.hpp"
#include "views/model/labels/conversation_labels.hpp"
#include "views/model/workbench/arrangement.hpp"
#include "views/sidebar/detail/row_lists.hpp"
#include "views/sidebar/sidebar.hpp"

namespace views::sidebar {

// Sorts pointers rather than tabs, because the rows must refer to the elements of `tabs` itself. A
// tab with one pane becomes a Pane row, one with several a Tab row, and one with no panes gets no
// row.
std::vector<TabRow> Sidebar::collect_tab_rows(const std::vector<records::TabSummary>& tabs) {
  std::vector<const records::TabSummary*> sorted;
  sorted.reserve(tabs.size());
  for (const auto& t : tabs) sorted.push_back(&t);
  // Stable, so tabs that neither sort before the other keep their order in the list.
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return records::TabSummary::number_sorts_before(*a, *b); });
  std::vector<TabRow> rows;
  rows.reserve(sorted.size());
  for (const auto* t : sorted)
    if (t->panes.size() == 1) rows.push_back({TabRow::Pane{t, &t->panes.front()}});
    else if (!t->panes.empty()) rows.push_back({TabRow::Tab{t}});
  return rows;
}

std::vector<TabRow> keep_listed_entries(const std::vector<TabRow>& entries,
                                        const std::optional<std::vector<records::TabSummary>>& listed) {
  std::vector<TabRow> out;
  for (const auto& entry : entries) {
    if (listed && std::none_of(listed->begin(), listed->end(), [&](const auto& f) { return f.id == entry.tab().id; }))
      continue;
    out.push_back(entry);
  }
  return out;
}

std::optional<std::string> describe_tab_row_hint(const records::TabSummary& tab, const records::PaneSummary& pane,
                                                 std::string_view space_path,
                                                 const std::vector<records::ConversationSummary>& conversations) {
  const auto label = records::PaneSummary::row_label(tab, pane, space_path);
  if (label.kind == records::PaneRowLabel::Kind::Label) return label.text;
  // For any kind other than Label, the text is used as a conversation id.
  if (const auto* c = find_conversation(conversations, label.text))
    return records::ConversationSummary::display_label(*c);
  // A conversation the sidebar does not list yet: an agent still says what it runs.
  if (!pane.tool) return std::nullopt;
  // With the conversation id cleared on a copy, `row_label` can no longer answer with the
  // conversation and names the pane by its other fields.
  auto in_terminal = pane;
  in_terminal.conversation_id.reset();
  return records::PaneSummary::row_label(tab, in_terminal, space_path).text;
}

std::string tab_row_key(std::string_view tab_id) { return "tab." + std::string(tab_id); }

std::string tab_row_element_id(std::string_view tab_id) { return "tab." + std::string(tab_id); }

const records::ConversationSummary* find_conversation(const std::vector<records::ConversationSummary>& conversations,
                                                      std::string_view id) {
  for (const auto& c : conversations)
    if (c.id == id) return &c;
  return nullptr;
}

// A listed conversation comes before the tool, the tool before a file, and a terminal is what
// remains. A pane whose conversation is not in the list falls through to the later cases instead
// of failing.
PaneGlyph classify_pane_glyph(const records::PaneSummary& pane,
                              const std::vector<records::ConversationSummary>& conversations) {
  PaneGlyph g;
  if (pane.conversation_id)
    if (const auto* c = find_conversation(conversations, *pane.conversation_id)) {
      g.kind = PaneGlyph::Kind::Conversation;
      // The pane's own tool wins, and the conversation's seat prefix only fills in when the pane
      // has none.
      g.tool = pane.tool ? *pane.tool : std::string(records::ConversationSummary::take_seat_prefix(*c));
      g.badge = state::agent_status::classify(*c);
      return g;
    }
  if (pane.tool) {
    g.kind = PaneGlyph::Kind::Agent;
    g.tool = *pane.tool;
    // An agent without a reported activity keeps its logo and gets no badge.
    if (pane.activity) g.badge = state::agent_status::live_state(*pane.activity);
    return g;
  }
  g.kind = pane.file ? PaneGlyph::Kind::File : PaneGlyph::Kind::Terminal;
  return g;
}

std::optional<std::string> step_progress_text(const records::PaneSummary& pane,
                                              const std::vector<records::ConversationSummary>& conversations) {
  if (!pane.conversation_id) return std::nullopt;
  const auto* c = find_conversation(conversations, *pane.conversation_id);
  if (!c || c->steps.empty()) return std::nullopt;
  const auto done = std::count_if(c->steps.begin(), c->steps.end(), [](const auto& s) { return s.done; });
  return std::to_string(done) + "/" + std::to_string(c->steps.size());
}

// With no branch, "/work/fix-menu" gives "fix-menu", and a path without a slash is used whole. A
// path that ends in a slash gives an empty label.
std::string discovered_worktree_label(std::string_view path, const std::optional<std::string>& branch) {
  if (branch) return *branch;
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace views::sidebar
