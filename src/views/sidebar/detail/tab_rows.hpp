#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "records/conversations.hpp"
#include "records/tabs.hpp"
#include "views/sidebar/detail/tab_status.hpp"

// What the rows under a space show for its tabs and panes, as plain data: which tabs get a row and
// in what order, the title each row shows, its tooltip text, the glyph of a pane and its step
// counter. The sidebar's render turns these into elements.
namespace views::sidebar {

// One row of a space's tab list: a tab with its single pane (the pane-style row), or a split tab
// whose panes unfold under it.
struct TabRow {
  struct Pane {
    const records::TabSummary* tab = nullptr;
    const records::PaneSummary* pane = nullptr;
  };
  struct Tab {
    const records::TabSummary* tab = nullptr;
  };
  std::variant<Pane, Tab> row;
  // The tab the row stands for, of either kind.
  const records::TabSummary& tab() const {
    return *std::visit([](const auto& r) { return r.tab; }, row);
  }
};


// The entries whose tab's id is that of a listed tab, in entry order; every entry with no list
// (an empty list keeps none).
std::vector<TabRow> keep_listed_entries(const std::vector<TabRow>& entries,
                                        const std::optional<std::vector<records::TabSummary>>& listed);

// The tooltip of a single-pane tab row: what `PaneSummary::row_label` calls the pane (the space's
// folder standing for a label by number), a conversation by its display label among
// `conversations`; for a conversation not listed there, an agent's "{title or tool} · started in
// terminal {label}", and none without a tool.
std::optional<std::string> describe_tab_row_hint(const records::TabSummary& tab, const records::PaneSummary& pane,
                                                 std::string_view space_path,
                                                 const std::vector<records::ConversationSummary>& conversations = {});

// The key of a split tab row in the sidebar's set of unfolded rows ("tab." + id, as the saved folds
// hold it).
std::string tab_row_key(std::string_view tab_id);
// The element id of a tab's row ("tab." + id, as the tab bar's box of the same tab in another
// view; element state is kept per view, so the two never share it).
std::string tab_row_element_id(std::string_view tab_id);

// The first conversation with that id.
const records::ConversationSummary* find_conversation(const std::vector<records::ConversationSummary>& conversations,
                                                      std::string_view id);

// What a pane's glyph shows, by the first case that applies.
struct PaneGlyph {
  enum class Kind : std::uint8_t { Conversation, Agent, File, Terminal } kind = Kind::Terminal;
  std::string tool;                // the logo's tool (conversation and agent panes)
  std::optional<AgentRowState> badge;  // the status badge, when any
  bool operator==(const PaneGlyph&) const = default;
};
PaneGlyph classify_pane_glyph(const records::PaneSummary& pane,
                              const std::vector<records::ConversationSummary>& conversations);

// "2/5": the done steps over all steps of the pane's conversation; none without a known
// conversation or without steps.
std::optional<std::string> step_progress_text(const records::PaneSummary& pane,
                                              const std::vector<records::ConversationSummary>& conversations);

// The label of a discovered worktree: its branch, else its folder's last "/" segment.
std::string discovered_worktree_label(std::string_view path, const std::optional<std::string>& branch);

}  // namespace views::sidebar
