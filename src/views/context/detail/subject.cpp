/*
 * Works out which pane's agent a focused pane stands for and turns the records of its space, pane
 * and conversation into plain values for display. pick_context_pane resolves the pane,
 * build_focused_subject fills a FocusedAgentContext, and helpers such as split_steps and
 * status_text derive groups and wording from such values. The library part sorts items into titled
 * sections. The functions share no mutable state, but a ContextPane points into the caller's
 * records, so it is valid only as long as they stay in place.
 */
#include "views/context/detail/subject.hpp"

#include <algorithm>
#include <set>

#include "core/unicode_case.hpp"
#include "views/model/agent_status/agent_status.hpp"
#include "views/model/forge/forge.hpp"
#include "views/model/pull_request/pull_request.hpp"
#include "state/details_prefs.hpp"
#include "state/fuzzy.hpp"
#include "state/written_files.hpp"
#include "views/model/workbench/workbench_order.hpp"
#include "views/context/detail/library_search.hpp"

namespace views::context {

// A summary line of no-break or wide spaces is as blank as one of ordinary spaces.
bool is_blank(std::string_view text) { return core::trim_unicode(text).empty(); }

namespace {

// A pane without a conversation, or whose conversation id is not in the list, counts as having
// written nothing. Paths are compared as plain strings, so "./a.cpp" does not match "a.cpp".
bool pane_wrote(const records::PaneSummary& p, std::string_view path,
                const std::vector<records::ConversationSummary>& conversations) {
  if (!p.conversation_id) return false;
  const auto c = std::find_if(conversations.begin(), conversations.end(), [&](const auto& x) { return x.id == *p.conversation_id; });
  return c != conversations.end() && std::find(c->written_paths.begin(), c->written_paths.end(), path) != c->written_paths.end();
}

}  // namespace

// A pane that now shows a file is passed over even when its id matches, so a remembered id of that
// kind counts as not found in pick_context_pane.
ContextPane find_pane_by_id(const std::vector<records::TabSummary>& tabs, std::string_view id) {
  for (const auto& t : tabs)
    for (const auto& p : t.panes)
      if (p.id == id && !p.file) return {&t, &p};
  return {};
}

ContextPane find_pane_that_wrote(const std::vector<records::TabSummary>& tabs, std::string_view path,
                                 const std::vector<records::ConversationSummary>& conversations) {
  for (const auto& t : tabs)
    for (const auto& p : t.panes)
      if (pane_wrote(p, path, conversations)) return {&t, &p};
  return {};
}

ContextPane pick_context_pane(const std::vector<records::TabSummary>& tabs, const records::TabSummary& tab,
                              const records::PaneSummary& pane, const std::optional<std::string>& remembered,
                              const std::vector<records::ConversationSummary>& conversations) {
  // The remembered pane matters only to file panes; any other pane answers for itself before the
  // lookups run.
  if (!pane.file) return {&tab, &pane};
  const std::string& path = pane.file->path;
  const ContextPane held = remembered ? find_pane_by_id(tabs, *remembered) : ContextPane{};
  const ContextPane writer = find_pane_that_wrote(tabs, path, conversations);
  // Tested before the general search result, so the remembered agent keeps the file when several
  // wrote it. If panes A and B both wrote x.cpp, A comes first and B is remembered, the writer
  // found is A but B is returned.
  if (held.pane && pane_wrote(*held.pane, path, conversations)) return held;
  if (writer.pane) return writer;
  if (held.pane) return held;
  // These are the addresses of the caller's own arguments, so neither may be a temporary.
  return {&tab, &pane};
}

// Fills the result in layers: the space, then the pane, then the conversation. Each early return
// leaves the later layers at their defaults, so a pane without a known conversation still carries
// its name, space and state.
FocusedAgentContext build_focused_subject(const records::SpaceSummary& space, const records::TabSummary&,
                                     const records::PaneSummary& pane,
                                     const std::vector<records::ConversationSummary>& conversations,
                                     const records::PullRequestsByConversation* pull_requests,
                                     const WorkbenchSubject& subject) {
  FocusedAgentContext s;
  s.pane_name = pane.title ? *pane.title : pane.name ? *pane.name : pane.label;
  // Kind 2 alone is not enough: with a null or empty list the space stands in, and front() below
  // is never called on an empty list.
  const bool override_in_use = subject.kind == 2 && subject.list && !subject.list->empty();
  s.subject_name = override_in_use ? subject.list->front().second : space.name;
  s.subject_id = override_in_use ? subject.list->front().first : space.id;
  s.subject_kind = subject.kind;
  // Kind 2 with a filled list is shown as 1, while kind 2 with no entries stays 2. subject_kind
  // keeps the raw value in both cases.
  s.shown_subject_kind = override_in_use ? std::uint8_t{1} : subject.kind;
  s.further_subject_held = subject.further_held;
  s.space_id = space.id;
  s.icon_key = space.id;
  s.space_label = space.name;
  s.space_kind = space.kind;
  if (space.git) s.branch = space.git->branch;
  s.written_root = space.path;
  s.place_name = space.name;
  // A space with a folder of its own has files to list.
  s.codebase_flag = !space.path.empty();
  // Set independently of codebase_flag: a Brain space with a path has both true, so a reader has
  // to look at both.
  s.codebase_veto = space.kind == records::SpaceKind::Brain;
  s.conversation_id = pane.conversation_id;
  s.pane_state = pane.activity;
  // An empty tool name is stored as no tool, so readers need only test the optional; the seat
  // below is treated likewise.
  if (pane.tool && !pane.tool->empty()) s.tool = pane.tool;
  if (!pane.conversation_id) return s;
  auto it = std::find_if(conversations.begin(), conversations.end(),
                         [&](const auto& c) { return c.id == *pane.conversation_id; });
  if (it == conversations.end()) return s;
  const auto& c = *it;
  s.ended = c.ended.has_value();
  // What the agent waits for shows only while its pane is idle: a working pane is past it.
  if (s.pane_state.value_or(records::AgentActivity::Idle) == records::AgentActivity::Idle) s.queue_state = c.waiting;
  // The values follow the member order of AgentStep, so the record's current becomes in_progress.
  // Reordering those two bools there would swap them here without a compile error.
  for (const auto& step : c.steps) s.steps.push_back({step.text, step.done, step.current});
  s.summary = records::ConversationSummary::summary_paragraphs(c);
  s.last_action = c.last_action;
  s.command = c.last_command;
  if (!c.seat.empty()) s.seat = c.seat;
  s.files_written = c.written_paths;
  if (pull_requests)
    if (const auto entry = pull_requests->find(c.id); entry != pull_requests->end()) s.pull_requests = entry->second;
  return s;
}

ContextView shown_view(const std::vector<ContextView>& available, ContextView remembered) {
  if (std::find(available.begin(), available.end(), remembered) != available.end()) return remembered;
  return available.empty() ? ContextView::None : available.front();
}

std::optional<ContextView> view_for_alt_digit(const std::vector<ContextView>& available, std::string_view key,
                                              bool alt, bool control, bool shift, bool platform) {
  // The size test comes before key[0], so an empty key is never indexed. Refusing "0" keeps n - 1
  // from wrapping around.
  if (!alt || control || shift || platform || key.size() != 1 || key[0] < '1' || key[0] > '9') return std::nullopt;
  const std::size_t n = static_cast<std::size_t>(key[0] - '0');
  // With two views offered, "2" gives available[1] and "3" gives none.
  if (n > available.size()) return std::nullopt;
  return available[n - 1];
}

StepGroups split_steps(const std::vector<AgentStep>& steps, std::optional<records::AgentActivity> pane_state) {
  StepGroups g;
  std::optional<std::size_t> current;
  // With an idle or unreported pane no step is current, so a step marked in progress falls back
  // into To do. Given steps done, in progress, in progress: a working pane yields current 1, to do
  // {2}, done {0}; an idle one yields to do {1, 2}.
  if (pane_state.value_or(records::AgentActivity::Idle) != records::AgentActivity::Idle) {
    for (std::size_t i = 0; i < steps.size(); ++i)
      if (!steps[i].done && steps[i].in_progress) {
        current = i;
        break;
      }
  }
  if (current) g.in_progress = steps[*current];
  for (const std::size_t i : state::step_rows::todo_step_positions(steps, 0, steps.size(), current))
    g.todo.push_back(steps[i]);
  for (const std::size_t i : state::step_rows::done_step_positions(steps, 0, steps.size())) g.done.push_back(steps[i]);
  return g;
}

std::size_t done_count(const std::vector<AgentStep>& steps) {
  return static_cast<std::size_t>(std::count_if(steps.begin(), steps.end(), [](const auto& s) { return s.done; }));
}

// Ended wins over any wait, and a wait of kind Other is ignored in favour of the pane state. Any
// remaining kind but Queued reads as running in background.
std::string status_text(const FocusedAgentContext& s) {
  if (s.queue_state && s.queue_state->kind != records::WaitingKind::Other && !s.ended)
    return s.queue_state->kind == records::WaitingKind::Queued ? "Queued" : "Running in background";
  if (s.ended) return "Ended";
  switch (s.pane_state.value_or(records::AgentActivity::Idle)) {
    case records::AgentActivity::Working: return "Working";
    case records::AgentActivity::Blocked: return "Blocked";
    case records::AgentActivity::Idle: break;
  }
  return "Idle";
}

std::string pull_request_label(const std::vector<records::PullRequestBadge>& badges, bool studio) {
  const bool one = badges.size() == 1;
  if (studio) return one ? "Update" : "Updates";
  std::size_t gitlab = 0;
  for (const auto& b : badges)
    if (state::is_gitlab_url(b.url)) ++gitlab;
  // Tested before the all-GitLab case because an empty list satisfies both (0 == 0); it therefore
  // reads "PRs".
  if (gitlab == 0) return one ? "PR" : "PRs";
  if (gitlab == badges.size()) return one ? "MR" : "MRs";
  return one ? "PR/MR" : "PRs/MRs";
}

FileTree build_file_tree(const std::vector<std::string>& paths) { return state::codebase_tree::build_folder_map(paths); }

std::vector<FileRow> tree_rows(const FileTree& tree, const state::codebase_tree::OpenSet& open) {
  std::vector<state::codebase_tree::TreeRow> rows;
  state::codebase_tree::collect_rows(tree, open, "", 0, rows);
  std::vector<FileRow> out;
  out.reserve(rows.size());
  // Name and path are moved out of the local rows, which are not used again. The values follow
  // FileRow's member order.
  for (auto& r : rows) out.push_back({r.is_folder, std::move(r.name), std::move(r.path), r.depth, r.open});
  return out;
}

namespace {
struct KindTitle {
  std::string_view kind;
  std::string_view title;
};
// The order here is the order of the sections in collect_sections, and a kind missing from this
// table gets no section.
constexpr KindTitle kKinds[] = {
    {"pull-request", "Pull requests"}, {"document", "Documents"}, {"issue", "Issues"},
    {"artifact", "Artifacts and pages"}, {"link", "Links"}, {"image", "Images"},
    {"file", "Files"}, {"commit", "Commits"}, {"branch", "Branches"},
};
// Indexed by scope number in step with kScopeWords. A new scope needs an entry in both and a
// change to the literal 4 in scope_label and scope_word.
constexpr std::string_view kScopeLabels[] = {"This agent", "This worktree", "This space", "This workspace"};
constexpr std::string_view kScopeWords[] = {"agent", "worktree", "space", "workspace"};
}  // namespace

// An out-of-range number reads as scope 0, so 7 gives "This agent".
std::string_view scope_label(std::uint8_t scope) { return scope < 4 ? kScopeLabels[scope] : kScopeLabels[0]; }
std::string_view scope_word(std::uint8_t scope) { return scope < 4 ? kScopeWords[scope] : kScopeWords[0]; }
// An unknown word gives no number, unlike the two lookups above, which fall back to scope 0.
std::optional<std::uint8_t> scope_number(std::string_view word) {
  const auto scope = state::parse_scope_word(word);
  if (!scope) return std::nullopt;
  return static_cast<std::uint8_t>(*scope);
}

std::string_view requests_title(bool studio) { return studio ? "Updates to review" : "Pull & merge requests"; }

}  // namespace views::context

namespace views::library {

std::vector<context::LibrarySection> LibrarySearch::collect_sections(const std::vector<records::LibraryItem>& items,
                                                                  bool studio) {
  // The pointers refer to elements of the caller's vector, so no item is copied here.
  std::vector<const records::LibraryItem*> refs;
  refs.reserve(items.size());
  for (const auto& item : items) refs.push_back(&item);
  std::vector<context::LibrarySection> sections;
  for (const auto& k : context::kKinds) {
    context::LibrarySection s{std::string(k.kind), std::string(k.title), records::LibraryItem::select_of_kind(refs, k.kind)};
    // Kinds without items get no section, which also means the label choice below never sees a
    // count of zero items.
    if (s.items.empty()) continue;
    if (k.kind == "pull-request") {
      if (studio) {
        s.label = "Updates to review";
      } else {
        std::size_t gitlab = 0;
        for (const auto* item : s.items)
          if (state::is_gitlab_url(item->url.value_or(""))) ++gitlab;
        // With three requests, none on GitLab gives "Pull requests", three give "Merge requests",
        // and one or two give the mixed title.
        s.label = gitlab == 0 ? "Pull requests" : gitlab == s.items.size() ? "Merge requests" : "Pull & merge requests";
      }
    }
    sections.push_back(std::move(s));
  }
  return sections;
}

std::map<std::string, std::string> LibrarySearch::map_path_conversations(
    std::span<const records::LibraryItem* const> items) {
  std::map<std::string, std::string> out;
  for (const auto* item : items)
    if (item->path && item->conversation_id) out.insert_or_assign(*item->path, *item->conversation_id);
  return out;
}

}  // namespace views::library

namespace state::step_rows {

// Positions index the whole plan, not the range: begin 2 can yield 2 and 3. The range is not
// checked, so end must not exceed steps.size(). An empty current equals no index, so nothing is
// left out for it.
std::vector<std::size_t> todo_step_positions(const std::vector<views::context::AgentStep>& steps, std::size_t begin,
                                             std::size_t end, std::optional<std::size_t> current) {
  std::vector<std::size_t> out;
  for (std::size_t i = begin; i < end; ++i)
    if (!steps[i].done && current != i) out.push_back(i);
  return out;
}

std::vector<std::size_t> done_step_positions(const std::vector<views::context::AgentStep>& steps, std::size_t begin,
                                             std::size_t end) {
  std::vector<std::size_t> out;
  for (std::size_t i = begin; i < end; ++i)
    if (steps[i].done) out.push_back(i);
  return out;
}

}  // namespace state::step_rows
