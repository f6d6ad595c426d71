/*
 * Holds the state of the agents board and turns pushed spaces, conversations, terminal agents and
 * issues into columns of cards. set_agents and set_issues store their input and call
 * rebuild_board, which filters and orders the agents, builds the columns and records motion for
 * changed cards. Cards refer to issues and agents by index, so columns_, issues_ and agents_ have
 * to stem from the same rebuild. Keys and drops read those columns and end in a page event, a
 * finish dialog or a move sent to the host. The lane and idle choices are kept in a preferences
 * file.
 */
#include "views/pages/agents_kanban/agents_kanban.hpp"

#include <algorithm>
#include <unordered_set>

#include "core/error.hpp"
#include "core/clock.hpp"
#include "state/paths.hpp"
#include "views/open_page.hpp"
#include "views/host_call.hpp"
#include "views/model/agent_tree/agent_rows.hpp"
#include "views/model/order/names.hpp"
#include "views/pages/agents_kanban/issue_close_dialog.hpp"

namespace views::pages::agents_kanban {

namespace prefs = state::page_prefs;
namespace row_motion = state::row_motion;
namespace agent_order = state::agent_order;

std::unordered_map<std::string, std::string> AgentsKanban::map_tabs_to_conversations(
    std::span<const records::ConversationSummary* const> conversations,
    std::span<const std::pair<std::string, std::string>> extra) {
  return state::agent_tree::map_tabs_to_conversations(conversations, extra);
}
using Cx = ui::Context<AgentsKanban>;

std::filesystem::path resolve_agents_view_path() { return state::app_state_file("agents-view.json"); }

prefs::OverviewPrefs load_agents_view_prefs(const std::filesystem::path& path) { return prefs::load_overview_prefs(path); }

void save_agents_view_prefs(const prefs::OverviewPrefs& stored, const std::filesystem::path& path) {
  (void)prefs::save_overview_prefs(stored, path);
}



AgentsKanban::AgentsKanban(api::client::Client host, std::filesystem::path prefs_path, Cx& cx)
    : host_(std::move(host)), prefs_path_(std::move(prefs_path)) {
  // The parameter was moved from in the initializer list, so the body has to read the path from
  // the member.
  const auto stored = load_agents_view_prefs(prefs_path_);
  lanes_ = stored.lanes;
  idle_open_ = stored.idle_open;
  load_options_job(cx);
}

// The span views the list issues_ holds and is good only until that list is replaced. With no list
// it is empty, so a card's issue index may be used only with the list its columns were built from.
std::span<const records::IssueEntry> AgentsKanban::issue_span() const {
  if (!issues_) return {};
  return *issues_;
}

// Rebuilds on every call, with no check for equal input. The rebuild works with pointers into
// these vectors, so all of them are replaced before it starts.
void AgentsKanban::set_agents(std::vector<records::SpaceSummary> spaces,
                              std::vector<records::ConversationSummary> conversations,
                              std::vector<records::ShellAgent> terminal_agents,
                              std::optional<std::unordered_map<std::string, std::string>> workspace_names, Cx& cx) {
  spaces_ = std::move(spaces);
  conversations_ = std::move(conversations);
  terminal_agents_ = std::move(terminal_agents);
  workspace_names_ = std::move(workspace_names);
  rebuild_board(cx);
}

void AgentsKanban::set_issues(std::shared_ptr<const std::vector<records::IssueEntry>> issues, Cx& cx) {
  // The owner pushes after every refresh: an unchanged list neither rebuilds nor repaints. No list
  // (not loaded, or no longer) is kept and rebuilt, so no issue cards of an earlier list stay.
  if (issues && issues == pushed_issues_) return;
  // A fresh list equal to the one shown, entry by entry, is dropped the same way.
  if (issues && issues_ && *issues == *issues_) return;
  // Copied before the next line moves the pointer away; the identity check at the top compares
  // later pushes with it.
  pushed_issues_ = issues;
  // From here until rebuild_board ends, the cards still carry indices into the old list, so
  // nothing may look up a card's issue in between.
  ui::release_in_background(std::exchange(issues_, std::move(issues)));
  rebuild_board(cx);
}

// The failure text and the known flag below play no part in building the columns, so a change of
// either repaints without a rebuild.
void AgentsKanban::set_issues_failure(std::optional<std::string> failure, Cx& cx) {
  if (failure == issues_failure_) return;
  issues_failure_ = std::move(failure);
  cx.notify();
}

void AgentsKanban::set_agents_known(bool known, Cx& cx) {
  if (known == agents_known_) return;
  agents_known_ = known;
  cx.notify();
}

// Appends the agents in display order: rows with index 2 then 0 add agents[2] then agents[0]. Both
// spans must come from the same set of rows, and an index past the end is fatal. Cards later refer
// to positions in this reordered list, not in the original one.
void collect_board_agents(std::span<const state::agent_order::OrderedAgent> order, std::span<const ab::BoardAgent> agents,
                          std::vector<ab::BoardAgent>& out) {
  out.reserve(out.size() + order.size());
  for (const auto& row : order) {
    if (row.index >= agents.size()) core::fatal("board agent row out of range");
    out.push_back(agents[row.index]);
  }
}

namespace {

// Walks each space before its children, and emplace keeps the first entry for a repeated id. The
// map points into the given spaces and must not outlive them; the same holds for collect_spaces.
void collect_tabs(std::span<const records::SpaceSummary> spaces,
                  std::unordered_map<std::string, const records::TabSummary*>& out) {
  for (const auto& s : spaces) {
    for (const auto& t : s.tabs) out.emplace(t.id, &t);
    collect_tabs(s.children, out);
  }
}

// Every space of the list and, below each, its child spaces: a worktree's agents work on the
// workspace's issues as much as its repository's do.
void collect_spaces(std::span<const records::SpaceSummary> spaces,
                    std::unordered_map<std::string, const records::SpaceSummary*>& out) {
  for (const auto& s : spaces) {
    out.emplace(s.id, &s);
    collect_spaces(s.children, out);
  }
}

// A null space, a space without git data and one without a pull request all give false, so callers
// can pass a failed lookup straight in.
bool space_has_pull_request(const records::SpaceSummary* space) {
  return space && space->git && space->git->pull_request.has_value();
}

}  // namespace

// Keeps the agents whose space is in the tree at any depth and drops the others. The shell agents
// in the result are pointers into the argument, so the caller's vectors must stay unchanged while
// the result is in use.
AgentsKanban::BoardAgentsInView AgentsKanban::collect_agents_in_spaces(
    std::span<const records::SpaceSummary> spaces, std::span<const records::ConversationSummary> conversations,
    std::span<const records::ShellAgent> shell_agents) {
  std::unordered_map<std::string, const records::SpaceSummary*> space_of;
  collect_spaces(spaces, space_of);
  std::unordered_set<std::string> shown;
  for (const auto& [id, space] : space_of) shown.insert(id);
  BoardAgentsInView out;
  out.conversations = ab::collect_conversations_in_spaces(conversations, shown);
  for (const auto& a : shell_agents)
    if (shown.contains(a.space_id)) out.shell_agents.push_back(&a);
  return out;
}

// Fills two parallel lists, conversations first and then shell agents: entries[i] and agents[i]
// describe the same agent. The ordering is computed from the entries and its indices are then
// applied to the agents, so the two pushes must stay paired.
ab::BoardAgentRows AgentsKanban::build_card_entries(std::span<const records::SpaceSummary> spaces,
                                                    std::span<const records::ConversationSummary* const> conversations,
                                                    std::span<const records::ShellAgent* const> shell_agents) {
  std::unordered_map<std::string, const records::SpaceSummary*> space_of;
  collect_spaces(spaces, space_of);
  std::unordered_map<std::string, const records::TabSummary*> tabs;
  collect_tabs(spaces, tabs);
  // A space the board does not hold gives no pull-request badge.
  const auto space_named = [&](const std::string& id) -> const records::SpaceSummary* {
    const auto it = space_of.find(id);
    return it == space_of.end() ? nullptr : it->second;
  };

  // Gives each shell agent's tab with its pane id to the tab map, as that pane id is what
  // identifies the agent in the rows.
  std::vector<std::pair<std::string, std::string>> shell_tabs;
  shell_tabs.reserve(shell_agents.size());
  for (const auto* a : shell_agents) shell_tabs.emplace_back(a->tab_id, a->pane_id);
  const auto row_of_tab = map_tabs_to_conversations(conversations, shell_tabs);
  const auto listed = ab::collect_listed_agent_ids(conversations, shell_agents);

  ab::BoardAgentRows rows;
  rows.entries.reserve(conversations.size() + shell_agents.size());
  rows.agents.reserve(conversations.size() + shell_agents.size());
  for (const auto* c : conversations) {
    const auto tab = c->tab ? std::optional(c->tab->id) : std::nullopt;
    const auto klass = state::agent_status::running_rank(*c);
    rows.entries.push_back(
        {c->id, state::agent_tree::find_parent_agent(c->id, tab, tabs, row_of_tab, listed), c->last_activity_at, klass});
    // The pull-request flag is set by the conversation's own pull requests or by the one of its
    // space.
    rows.agents.push_back({c->id, c->space_id, c->id, c->seat,
                           !c->pull_requests.empty() || space_has_pull_request(space_named(c->space_id)), klass});
  }
  // A shell agent goes by its pane id and gets 0 as its activity time. It has no conversation id
  // or seat to pass, and its pull-request flag comes from its space alone.
  for (const auto* a : shell_agents) {
    const auto klass = state::agent_status::live_rank(a->activity);
    rows.entries.push_back(
        {a->pane_id, state::agent_tree::find_parent_agent(a->pane_id, a->tab_id, tabs, row_of_tab, listed), 0, klass});
    rows.agents.push_back({a->pane_id, a->space_id, std::nullopt, std::nullopt,
                           space_has_pull_request(space_named(a->space_id)), klass});
  }
  return rows;
}

void AgentsKanban::rebuild_board(Cx& cx) {
  ++rebuilds_;
  const auto in_view = collect_agents_in_spaces(spaces_, conversations_, terminal_agents_);
  auto rows = build_card_entries(spaces_, in_view.conversations, in_view.shell_agents);
  // Sub-agents nest only under parents of their own status class, so cards move with their class.
  const auto ordered = state::agent_order::build_parent_order(rows.entries, previous_order_, false);
  // The order just built took previous_order_ as input; it is replaced only now, so that the next
  // rebuild starts from this result.
  std::vector<state::agent_order::AgentOrderSlot> remembered;
  state::agent_order::collect_remembered_order(ordered, rows.entries, remembered);
  previous_order_ = std::move(remembered);
  std::vector<state::agent_order::AgentOrderSlot> snapshot;
  state::agent_order::collect_status_snapshot(ordered, rows.entries, snapshot);
  std::vector<ab::BoardAgent> agents;
  collect_board_agents(ordered, rows.agents, agents);
  // Compares with the snapshot of the last rebuild, so it has to run before the next line
  // overwrites that snapshot.
  const auto status_changes = state::agent_status::collect_changes_since(snapshot, status_snapshot_);
  status_snapshot_ = std::move(snapshot);
  agents_ = std::move(agents);

  // Built after agents_ is replaced, because the cards keep indices into it.
  columns_ = ab::build_board(issue_span(), agents_);
  // Without an issue list the board repaints but records no motion. column_snapshot_ keeps the
  // places of the last rebuild that had a list, while status_snapshot_ has already moved on, so
  // status changes met here are not passed to a later card_changes.
  if (!issues_) {
    cx.notify();
    return;
  }
  // Needs the old card places, so column_snapshot_ is renewed only afterwards.
  auto changes = ab::card_changes(column_snapshot_, columns_, status_changes, agents_);
  column_snapshot_ = ab::map_cards_to_columns(columns_);

  // A card that newly needs the user lights up the column's header too.
  std::vector<state::row_motion::StatusChange> flashes = changes;
  // Reduced motion leaves out the header's flash; the card changes are still recorded below.
  if (!cx.app().reduced_motion()) {
    const auto& needs_you = columns_[ab::column_index(ab::ColumnKind::NeedsYou)].cards;
    for (const auto& change : changes) {
      if (change.kind != state::row_motion::ChangeKind::Blocked) continue;
      // The card must also sit in the needs-you column now. The loop stops at the first match, so
      // three newly blocked cards add one header flash, not three.
      if (std::ranges::any_of(needs_you, [&](const ab::BoardCard& c) { return c.id == change.id; })) {
        flashes.push_back({"column:needs-you", state::row_motion::ChangeKind::Blocked});
        break;
      }
    }
  }
  state::row_motion::record_row_changes(row_motion_, flashes, {}, core::now());
  // The timer is started only while a recorded change still has an expiry ahead.
  if (state::row_motion::next_expiry(row_motion_)) run_motion_timer(cx);
  cx.notify();
}

void AgentsKanban::on_key_down(const ui::KeyDownEvent& event, ui::Window& window, Cx& cx) {
  const auto& m = event.keystroke.modifiers;
  // Combinations with these modifiers are left to other handlers. Shift is not among them, so it
  // does not block a key.
  if (m.control || m.alt || m.platform || m.function) return;
  const auto& key = event.keystroke.key;
  std::optional<ab::Direction> direction;
  if (key == "up") direction = ab::Direction::Up;
  else if (key == "down") direction = ab::Direction::Down;
  else if (key == "left") direction = ab::Direction::Left;
  else if (key == "right") direction = ab::Direction::Right;
  if (direction) {
    // Arrows work without a selection too, as move_selection gets the empty optional; the other
    // keys need a selected card.
    selected_ = ab::move_selection(columns_, selected_, *direction);
    window.stop_propagation();
    cx.notify();
    return;
  }
  if (!selected_) return;
  // The selection is an id and can outlast its card: after a rebuild without that card, the key
  // does nothing and goes on to other handlers.
  const auto* card = ab::find_card(columns_, *selected_);
  if (!card) return;
  // A pointer into columns_ would dangle if the action led to a rebuild, so the handlers work on a
  // copy.
  const auto copy = *card;
  if (key == "s") {
    start_agent_on_card(copy, cx);
    window.stop_propagation();
  } else if (key == "enter") {
    open_card(copy, cx);
    window.stop_propagation();
  }
}

// A card with an issue opens the issue page even when agents work on it. A card without one opens
// its first agent, or nothing when it has none.
void AgentsKanban::open_card(const ab::BoardCard& card, Cx& cx) {
  if (!card.issue) {
    if (!card.agents.empty()) open_card_agent(card.agents.front(), cx);
    return;
  }
  const auto& issue = issue_span()[*card.issue];
  ui::emit_open_issue_page(issue.identifier, cx);
}

// Finds the agent's record again by id, conversations before terminal agents. A conversation opens
// with its id and its tab if it has one, a terminal agent with its tab alone. If neither list has
// the id, no event is emitted.
void AgentsKanban::open_card_agent(std::size_t index, Cx& cx) {
  if (index >= agents_.size()) order::missing_key();
  const auto& agent = agents_[index];
  for (const auto& c : conversations_) {
    if (c.id != agent.id) continue;
    cx.emit(PageEvent{page_event::OpenSpace{c.space_id, c.tab ? std::optional(c.tab->id) : std::nullopt, c.id}});
    return;
  }
  for (const auto& a : terminal_agents_) {
    if (a.pane_id != agent.id) continue;
    cx.emit(PageEvent{page_event::OpenSpace{a.space_id, a.tab_id, std::nullopt}});
    return;
  }
}

void AgentsKanban::start_agent_on_card(const ab::BoardCard& card, Cx& cx) {
  // Both the "s" key and a drop end up here, so this check covers the two: a card needs an issue
  // and no live agent.
  if (!card.issue || card.has_live_agents) return;
  page_event::StartAgent start{issue_span()[*card.issue]};
  // Until agent options are present the event carries the issue alone, with no seats listed or
  // suggested.
  if (const auto& options = settings_.agent_options) {
    for (const auto* seat : ab::collect_tool_seats(options->seats, options->default_tool)) start.seats.push_back(seat->seat);
    start.seat = ab::suggest_seat(options->seats, options->default_tool, agents_);
  }
  cx.emit(PageEvent{std::move(start)});
}

// An id that is no longer on the board is handed on as a null card.
ab::DropOutcome AgentsKanban::drop_outcome(const std::string& card_id, ab::ColumnKind column) const {
  return ab::drop_outcome(ab::find_card(columns_, card_id), column, issue_span(), agents_);
}

// The result points into columns_ and ends with the next rebuild. The column is indexed directly,
// so drag_over_column and drop_card first check that all the columns are there.
std::vector<const ab::BoardCard*> AgentsKanban::lane_cards(ab::ColumnKind column, const LaneKey& lane) const {
  return lane_filter(columns_[ab::column_index(column)].cards, lane);
}

std::vector<const ab::BoardCard*> AgentsKanban::lane_filter(std::span<const ab::BoardCard> cards, const LaneKey& lane) const {
  return ab::filter_cards_by_space(cards, {lane.kind, lane.space_id},
                                   [this](const ab::BoardCard& card) { return ab::card_lane_key(card, issue_span(), agents_); });
}

void AgentsKanban::drag_over_column(const std::string& card_id, ab::ColumnKind column, LaneKey lane,
                                    std::optional<std::size_t> position, Cx& cx) {
  if (dragged_ != card_id) dragged_ = card_id;
  if (columns_.size() != ab::kColumnCount) return;
  const bool here = drop_target_ && drop_target_->column == column && drop_target_->lane == lane;
  if (!drop_outcome(card_id, column).allowed()) {
    // Clears the mark only if it stands in this column and lane; a mark that has already moved
    // elsewhere is left alone.
    if (here) {
      drop_target_.reset();
      cx.notify();
    }
    return;
  }
  // A given position wins. Without one, a drag that stays in the same lane keeps its place, and
  // one that enters a lane of four cards gets 4, the end.
  const std::size_t at = position ? *position : here ? drop_target_->position : lane_cards(column, lane).size();
  DropTarget target{std::move(lane), at, column};
  // Drag events that change nothing end here, without a repaint.
  if (drop_target_ == target) return;
  drop_target_ = std::move(target);
  cx.notify();
}

void AgentsKanban::drop_card(const std::string& card_id, ab::ColumnKind column, ui::Window& window, Cx& cx) {
  // The drag state is cleared and repainted before any early return, so a drop that does nothing
  // still removes the marks.
  auto target = std::exchange(drop_target_, std::nullopt);
  // A target marked in another column says nothing about this one; the card then goes to the end
  // of the default lane.
  if (target && target->column != column) target.reset();
  dragged_.reset();
  cx.notify();
  if (columns_.size() != ab::kColumnCount) return;
  const auto* found = ab::find_card(columns_, card_id);
  if (!found || !found->issue) return;
  const ab::BoardCard card = *found;

  auto cards = target ? lane_cards(column, target->lane) : lane_cards(column, LaneKey{});
  std::optional<std::size_t> own;
  for (std::size_t i = 0; i < cards.size(); ++i)
    if (cards[i]->id == card.id) own = i;
  if (own) cards.erase(cards.begin() + static_cast<std::ptrdiff_t>(*own));
  std::size_t at = target ? target->position : cards.size();
  // The position was counted with the dragged card still in the lane. In A B C D, dragging A to 2
  // leaves B C D and gives 1, so A lands before C. Dragging C to 1 needs no shift and lands before
  // B.
  if (own && *own < at) --at;
  at = std::min(at, cards.size());
  const auto issues = issue_span();
  std::optional<std::string> before;
  // Stays empty at the end of the lane, and also when the card at that place has no issue to name.
  if (at < cards.size() && cards[at]->issue) before = issues[*cards[at]->issue].id;

  // The outcome is worked out again from the present agents and issues, not taken from the last
  // drag event.
  const auto outcome = ab::drop_outcome(&card, column, issues, agents_);
  const auto& issue = issues[*card.issue];
  using K = ab::DropOutcome::Kind;
  switch (outcome.kind) {
    case K::NotAllowed: return;
    case K::Reorder: {
      std::optional<records::IssuePriority> priority;
      // Only in these two columns can a reorder also change the priority; elsewhere it sends the
      // place alone.
      if (column == ab::ColumnKind::Backlog || column == ab::ColumnKind::Todo) {
        auto priority_at = [&](std::size_t i) -> std::optional<records::IssuePriority> {
          if (i >= cards.size() || !cards[i]->issue) return std::nullopt;
          return issues[*cards[i]->issue].priority;
        };
        // The dragged card is already out of the list, so at - 1 and at are its new neighbours.
        // The top place has none above, and a neighbour without an issue counts as absent.
        const auto above = at == 0 ? std::nullopt : priority_at(at - 1);
        const auto next = ab::clamp_priority(issue.priority, above, priority_at(at));
        // A priority is sent only when fitting between the neighbours changes it.
        if (next != issue.priority) priority = next;
      }
      return move_issue(issue, before, std::nullopt, priority, cx);
    }
    case K::StartAgent: return start_agent_on_card(card, cx);
    case K::SetStatus:
      // A drop that needs confirming opens the dialog and sends no move yet.
      if (outcome.confirm)
        return render_finish_dialog(issue, cx.weak_view(), ab::finish_title(issue), ab::finish_detail(issue, prefs::app_mode()),
                                    window);
      return move_issue(issue, before, outcome.status, std::nullopt, cx);
  }
}

void render_finish_dialog(const records::IssueEntry& issue, ui::WeakView<AgentsKanban> page, std::string title,
                          std::string detail, ui::Window& window) {
  IssueCloseRequest request;
  request.issue = issue;
  request.title = std::move(title);
  request.description = std::move(detail);
  request.board = std::move(page);
  open_issue_close_dialog(std::move(request), window);
}

// Sends the status with no before id, so the place where the card was dropped is not carried
// through the dialog.
void AgentsKanban::apply_finish_answer(const records::IssueEntry& issue, records::IssueStatus status, Cx& cx) {
  move_issue(issue, std::nullopt, status, std::nullopt, cx);
}

// The callers fill different parts: a reorder gives a place and perhaps a priority, a status drop
// a place and a status, a finish answer only a status.
void AgentsKanban::move_issue(const records::IssueEntry& issue, std::optional<std::string> before_id,
                              std::optional<records::IssueStatus> status,
                              std::optional<records::IssuePriority> priority, Cx& cx) {
  tasks::board::IssueMove move;
  move.issue_id = issue.id;
  move.before_id = before_id;
  move.move_status = status;
  move.set_priority = priority;
  // The card stays where the owner's list has it: a move the host took comes back with the owner's
  // next list, and a refusal says so.
  send_issue_move(cx, host_, std::move(move));
}

void AgentsKanban::toggle_lanes(Cx& cx) {
  lanes_ = !lanes_;
  // The whole preferences record is written back, so it is read afresh first; that keeps the
  // fields this toggle does not touch, such as idle_open, as they are on disk.
  auto stored = load_agents_view_prefs(prefs_path_);
  stored.lanes = lanes_;
  // A failed write keeps the choice for this board; the next one opens as stored before.
  save_agents_view_prefs(stored, prefs_path_);
  cx.notify();
}

void AgentsKanban::toggle_idle_open(Cx& cx) {
  idle_open_ = !idle_open_;
  // Read again for the same reason: the stored lanes value must survive this write.
  auto stored = load_agents_view_prefs(prefs_path_);
  stored.idle_open = idle_open_;
  save_agents_view_prefs(stored, prefs_path_);
  cx.notify();
}

}  // namespace views::pages::agents_kanban

namespace views::ui {

std::string key_text(const views::pages::agents_kanban::LaneKey& key) {
  using Kind = views::pages::agents_kanban::LaneKey::Kind;
  // The two kinds without a space of their own get fixed words; a space lane leaves the switch and
  // is keyed by its space id.
  switch (key.kind) {
    case Kind::All: return "all";
    case Kind::NoSpace: return "none";
    case Kind::Space: break;
  }
  return key.space_id;
}

}  // namespace views::ui
