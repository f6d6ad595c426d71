/*
 * Turns issues and agents into the columns of a board and answers questions about the result:
 * selection moves, drops, change flashes, lanes and texts. `build_board` places each card with one
 * of the two `place` overloads, and the other functions read the finished columns. Cards refer to
 * issues and agents by index, so every later call needs the same `issues` and `agents` spans, in
 * the same order, that the board was built from. Nothing here keeps state between calls; callers
 * pass in the selection and the earlier column snapshot.
 */
#include "views/model/agent_board/board_model.hpp"

#include <algorithm>
#include <unordered_set>

#include "views/model/agent_tree/agent_rows.hpp"
#include "views/model/forge/forge.hpp"

namespace state::agent_board {

namespace {

AgentState state_of(const BoardAgent& a) { return {a.has_pull_request, a.status_class}; }

// Keeps the order of `indices`; each must be a valid position in `agents`, as nothing checks the
// range.
std::vector<AgentState> collect_row_status_pairs(std::span<const std::size_t> indices, std::span<const BoardAgent> agents) {
  std::vector<AgentState> out;
  out.reserve(indices.size());
  for (auto i : indices) out.push_back(state_of(agents[i]));
  return out;
}

// The change kind of a card new to a column: needs you flashes as blocked, review and done as
// stopped, the rest as started.
state::row_motion::ChangeKind change_kind_of_column(ColumnKind column) {
  switch (column) {
    case ColumnKind::NeedsYou: return state::row_motion::ChangeKind::Blocked;
    case ColumnKind::InReview:
    case ColumnKind::Done: return state::row_motion::ChangeKind::Stopped;
    default: break;
  }
  return state::row_motion::ChangeKind::Working;
}

}  // namespace

// Places an agent that stands on its own. Blocked and working outrank a pull request, which counts
// only once the agent is idle or no longer running. The idle list belongs to the Working column,
// so an idle agent without a pull request still reports that column. One that is not running and
// has no pull request gets the default placement.
Placement place(AgentState agent) {
  switch (agent.status_class) {
    case StatusRank::Blocked: return {kMainList, ColumnKind::NeedsYou};
    case StatusRank::Working: return {kMainList, ColumnKind::Working};
    case StatusRank::Idle:
      return agent.has_pull_request ? Placement{kMainList, ColumnKind::InReview} : Placement{kIdleList, ColumnKind::Working};
    case StatusRank::NotRunning: break;
  }
  return agent.has_pull_request ? Placement{kMainList, ColumnKind::InReview} : Placement{};
}

// Places an issue: Done and Canceled decide before any agent is looked at, then the most pressing
// live agent, and the issue's own status only when no agent is live.
Placement place(records::IssueStatus status, std::span<const AgentState> agents) {
  using records::IssueStatus;
  if (status == IssueStatus::Done) return {kMainList, ColumnKind::Done};
  if (status == IssueStatus::Canceled) return {};
  // The lowest number wins: an idle agent with a pull request (2) beside a working one (1) puts
  // the issue in Working. Equal numbers mean equal placements, so the order of the agents does not
  // matter.
  std::optional<std::pair<int, Placement>> best;
  for (const auto& a : agents) {
    if (!is_live(a)) continue;
    std::pair<int, Placement> here;
    switch (a.status_class) {
      case StatusRank::Blocked: here = {0, {kMainList, ColumnKind::NeedsYou}}; break;
      case StatusRank::Working: here = {1, {kMainList, ColumnKind::Working}}; break;
      default:
        // Idle or ended with a pull request waits for review; idle without one rests in "Idle".
        here = a.has_pull_request ? std::pair<int, Placement>{2, {kMainList, ColumnKind::InReview}}
                                  : std::pair<int, Placement>{3, {kIdleList, ColumnKind::Working}};
        break;
    }
    if (!best || here.first < best->first) best = here;
  }
  if (best) return best->second;
  switch (status) {
    case IssueStatus::Backlog: return {kMainList, ColumnKind::Backlog};
    case IssueStatus::Todo: return {kMainList, ColumnKind::Todo};
    case IssueStatus::InProgress: return {kMainList, ColumnKind::Working};
    case IssueStatus::InReview: return {kMainList, ColumnKind::InReview};
    default: break;
  }
  return {};
}

std::vector<BoardColumn> build_board(std::span<const records::IssueEntry> issues, std::span<const BoardAgent> agents) {
  // When two agents share a conversation, the later one in `agents` takes the entry.
  std::unordered_map<std::string, std::size_t> agent_of_conversation;
  for (std::size_t i = 0; i < agents.size(); ++i)
    if (agents[i].conversation_id) agent_of_conversation.insert_or_assign(*agents[i].conversation_id, i);

  std::vector<BoardCard> cards;
  // Marks agents shown on an issue's card so that the second loop gives them no card of their own.
  // It does not keep two issues from both showing the same agent.
  std::vector<bool> used(agents.size(), false);
  for (std::size_t i = 0; i < issues.size(); ++i) {
    const auto& issue = issues[i];
    // Skipping here, or below for an issue that is off the board, happens before its agents are
    // marked, so they can still appear on cards of their own.
    if (issue.archived_at) continue;
    auto linked = collect_issue_agent_rows(issue.links, agent_of_conversation);
    const auto states = collect_row_status_pairs(linked, agents);
    const auto placement = place(issue.status, states);
    if (!placement.on_board()) continue;
    for (auto a : linked) used[a] = true;
    const bool live = std::ranges::any_of(states, [](AgentState s) { return is_live(s); });
    // `linked` is moved away here, so the states and the `used` marks must be taken from it first.
    // The "issue:" prefix sets these ids apart from the bare agent ids used below.
    cards.push_back(BoardCard{"issue:" + issue.id, std::move(linked), i, live, placement.list, placement.column});
  }
  for (std::size_t i = 0; i < agents.size(); ++i) {
    if (used[i]) continue;
    const auto placement = place(state_of(agents[i]));
    if (!placement.on_board()) continue;
    // An agent's card stores false for live agents even while its agent runs; `is_locked` locks
    // such a card because it has no issue.
    cards.push_back(BoardCard{agents[i].id, {i}, std::nullopt, false, placement.list, placement.column});
  }
  std::vector<BoardColumn> columns;
  state::agent_board::fill_columns(kBoardColumns, cards, issues, columns);
  return columns;
}

// Looks at the agents as passed in, whereas `is_locked` reads the flag stored when the board was
// built. A card without an issue gives false here but counts as locked there.
bool has_live_agents(const BoardCard& card, std::span<const BoardAgent> agents) {
  if (!card.issue) return false;
  return std::ranges::any_of(card.agents, [&](std::size_t a) { return is_live(agents[a]); });
}

bool is_locked(const BoardCard& card, std::span<const BoardAgent>) { return !card.issue || card.has_live_agents; }

// The result points into `columns` and is valid only while they stay unchanged.
const BoardCard* find_card(std::span<const BoardColumn> columns, std::string_view id) {
  for (const auto* c : collect_all_cards(columns))
    if (c->id == id) return c;
  return nullptr;
}

// Gives the id to select next. An empty board gives none, and a missing or vanished selection
// falls back to the first card. At an edge the selection stays where it is.
std::optional<std::string> move_selection(std::span<const BoardColumn> columns, const std::optional<std::string>& selected,
                                          Direction direction) {
  const auto all = collect_all_cards(columns);
  if (all.empty()) return std::nullopt;
  const BoardCard* current = nullptr;
  if (selected)
    for (const auto* c : all)
      if (c->id == *selected) {
        current = c;
        break;
      }
  if (!current) return all.front()->id;
  auto column_list = [&](ColumnKind column) { return views::shared::filter_by_kind_byte(all, column); };
  const auto list = column_list(current->column);
  // `current` came from `all` and has this column, so it is found and `list` is not empty; the
  // `size() - 1` below relies on that.
  const std::size_t e = static_cast<std::size_t>(std::ranges::find(list, current) - list.begin());
  switch (direction) {
    case Direction::Down: return list[std::min(e + 1, list.size() - 1)]->id;
    case Direction::Up: return list[e == 0 ? 0 : e - 1]->id;
    case Direction::Left:
    case Direction::Right: break;
  }
  // Left and right step over empty columns, because only columns with cards are candidates.
  const auto nonempty = state::agent_board::collect_nonempty_columns(all);
  const std::size_t place = static_cast<std::size_t>(std::ranges::find(nonempty, current->column) - nonempty.begin());
  std::optional<std::size_t> target;
  if (direction == Direction::Left && place > 0) target = place - 1;
  if (direction == Direction::Right && place + 1 < nonempty.size()) target = place + 1;
  if (!target) return current->id;
  const auto next = column_list(nonempty[*target]);
  // Keeps the row where possible: from the fifth card (`e` = 4) into a column of two, the second
  // card is chosen.
  return next[std::min(e, next.size() - 1)]->id;
}

// Reports at most one change per card in each pass. The first pass covers cards that are new or
// changed column; the second passes on agent changes for cards that stayed put. Without a snapshot
// there is nothing to compare with, so a first build reports nothing.
std::vector<state::row_motion::StatusChange> card_changes(const std::optional<ColumnSnapshot>& snapshot,
                                                   std::span<const BoardColumn> columns,
                                                   std::span<const state::row_motion::StatusChange> agent_changes,
                                                   std::span<const BoardAgent> agents) {
  std::vector<state::row_motion::StatusChange> out;
  if (!snapshot) return out;
  std::unordered_set<std::string> emitted;
  // Columns are matched to `kBoardColumns` by position, so neither list may be read past the
  // shorter one.
  const std::size_t shown = std::min(columns.size(), kColumnCount);
  for (std::size_t k = 0; k < shown; ++k) {
    const ColumnKind column = kBoardColumns[k];
    auto visit = [&](const BoardCard& card) {
      const auto it = snapshot->find(card.id);
      // Only the column is compared, so a card moving between the main and idle lists of one
      // column is not a change in this pass.
      if (it != snapshot->end() && it->second == column) return;
      out.push_back({card.id, change_kind_of_column(column)});
      emitted.insert(card.id);
    };
    for (const auto& c : columns[k].cards) visit(c);
    for (const auto& c : columns[k].idle_cards) visit(c);
  }
  std::unordered_map<std::string_view, state::row_motion::ChangeKind> change_of;
  // `emplace` keeps the first change listed for an id. The keys view the ids in `agent_changes`,
  // which outlives the map.
  for (const auto& change : agent_changes) change_of.emplace(change.id, change.kind);
  for (std::size_t k = 0; k < shown; ++k) {
    // Idle cards are left out here, so they report a change only through the first pass.
    for (const auto& card : columns[k].cards) {
      if (emitted.contains(card.id)) continue;
      // The first agent on the card with a change decides its kind, even if a later one changed
      // too.
      for (auto a : card.agents) {
        if (auto it = change_of.find(agents[a].id); it != change_of.end()) {
          out.push_back({card.id, it->second});
          break;
        }
      }
    }
  }
  return out;
}

// The first agent's space decides when the card has agents. Otherwise the first space or branch
// link of the issue does, in link order, and other links are passed over.
std::optional<std::string> card_lane_key(const BoardCard& card, std::span<const records::IssueEntry> issues,
                                         std::span<const BoardAgent> agents) {
  if (!card.agents.empty()) return agents[card.agents.front()].space_id;
  if (!card.issue) return std::nullopt;
  for (const auto& link : issues[*card.issue].links) {
    if (const auto* s = std::get_if<records::IssueLink::Space>(&link)) return s->id;
    if (const auto* b = std::get_if<records::IssueLink::Branch>(&link)) return b->space_id;
  }
  return std::nullopt;
}

// Fits a dragged issue's priority between its new neighbours, where a lower rank is more urgent.
// Between ranks 1 and 3, a dragged 2 stays; both 0 and 4 become 3, since with two neighbours the
// lower one's priority is taken whichever side is broken. With one neighbour, that one's priority
// is taken.
records::IssuePriority clamp_priority(records::IssuePriority dragged, std::optional<records::IssuePriority> above,
                                      std::optional<records::IssuePriority> below) {
  const auto rank = priority_rank(dragged);
  const bool above_less_urgent = above && rank < priority_rank(*above);  // the dragged one is more urgent
  const bool below_more_urgent = below && rank > priority_rank(*below);  // the dragged one is less urgent
  if (above && below) return above_less_urgent || below_more_urgent ? *below : dragged;
  if (above) return above_less_urgent ? *above : dragged;
  if (below) return below_more_urgent ? *below : dragged;
  return dragged;
}

// Counts the agents on each seat that are not in the NotRunning state. The strict comparison keeps
// the earlier candidate on a tie: counts 2, 1, 1 pick the second. No candidates give null.
const records::SeatAccount* pick_least_used(std::span<const records::SeatAccount* const> candidates,
                                            std::span<const BoardAgent> agents) {
  const records::SeatAccount* best = nullptr;
  std::size_t best_count = 0;
  for (const auto* seat : candidates) {
    const auto count = static_cast<std::size_t>(std::ranges::count_if(
        agents, [&](const BoardAgent& a) { return a.status_class != StatusRank::NotRunning && a.seat == seat->seat; }));
    if (!best || count < best_count) {
      best = seat;
      best_count = count;
    }
  }
  return best;
}

std::optional<std::string> suggest_seat(std::span<const records::SeatAccount> seats, std::string_view default_tool,
                                        std::span<const BoardAgent> agents) {
  const auto candidates = collect_tool_seats(seats, default_tool);
  if (const auto* best = pick_least_used(candidates, agents)) return best->seat;
  return std::nullopt;
}

// Decides what dropping a card on a column means; a default outcome is returned for cards without
// an issue and for those with live agents, whose column follows the agents rather than the status.
DropOutcome drop_outcome(const BoardCard* card, ColumnKind target, std::span<const records::IssueEntry> issues,
                         std::span<const BoardAgent> agents) {
  using K = DropOutcome::Kind;
  using records::IssueStatus;
  if (!card || !card->issue) return {};
  if (has_live_agents(*card, agents)) return {};
  // Every agent left is over, so only the status places the issue.
  const auto placement = place(issues[*card->issue].status, {});
  if (placement.on_board() && placement.column == target) return {K::Reorder, IssueStatus::Backlog, false, target};
  switch (target) {
    case ColumnKind::Backlog: return {K::SetStatus, IssueStatus::Backlog, false, target};
    case ColumnKind::Todo: return {K::SetStatus, IssueStatus::Todo, false, target};
    // No issue status maps to this column; only a blocked agent puts a card there, so a drop
    // cannot.
    case ColumnKind::NeedsYou: return {};
    case ColumnKind::Working: return {K::StartAgent, IssueStatus::Backlog, false, target};
    case ColumnKind::InReview: return {K::SetStatus, IssueStatus::InReview, false, target};
    case ColumnKind::Done: return {K::SetStatus, IssueStatus::Done, true, target};
  }
  return {};
}

// The array is indexed by `column_index`, so its order must match, as must that of `column_title`;
// a new column needs an entry in both.
std::string_view column_key(ColumnKind column) {
  static constexpr std::string_view kKeys[] = {"backlog", "todo", "needs-you", "working", "in-review", "done"};
  return kKeys[column_index(column)];
}

std::string_view column_title(ColumnKind column) {
  static constexpr std::string_view kTitles[] = {"Backlog", "Todo", "Needs you", "Working", "In review", "Done"};
  return kTitles[column_index(column)];
}

std::string finish_title(const records::IssueEntry& issue) { return "Finish " + issue.identifier + "?"; }

// The first pull request link decides the text. The mode changes only the noun; the mark before
// the number still follows the link's host, so a GitLab link in Studio mode reads "update to
// review !12".
std::string finish_detail(const records::IssueEntry& issue, records::AppMode mode) {
  for (const auto& link : issue.links) {
    const auto* pr = std::get_if<records::IssueLink::Pr>(&link);
    if (!pr) continue;
    const bool gitlab = state::is_gitlab_url(pr->url);
    const std::string noun = mode == records::AppMode::Studio ? "update to review"
                             : gitlab                        ? "merge request"
                                                             : "pull request";
    return "Its " + noun + " " + (gitlab ? "!" : "#") + std::to_string(pr->number) +
           " should be merged or closed on the forge first.";
  }
  return "Was its work merged, or is it closed without it?";
}

RunningCount running_count(std::size_t live, std::optional<std::uint32_t> limit) {
  // A limit of 0 is treated as no limit, which also keeps the division below from dividing by
  // zero.
  if (!limit || *limit == 0) return {std::to_string(live) + " running", std::nullopt, false};
  const float ratio = static_cast<float>(live) / static_cast<float>(*limit);
  // 8 of 10 counts as near and 7 of 10 does not; a count above the limit is near as well.
  const bool near = ratio >= 0.8f;
  return {std::to_string(live) + " of " + std::to_string(*limit) + " agents running",
          std::to_string(live) + " live agent" + (live == 1 ? "" : "s") + " of the " + std::to_string(*limit) +
              " this host allows at once" + (near ? ": close to the limit" : ""),
          near};
}

std::vector<std::optional<std::string>> board_lanes(std::span<const BoardColumn> columns,
                                                    std::span<const records::IssueEntry> issues,
                                                    std::span<const BoardAgent> agents) {
  CardSpace spaces;
  // A card without a space is entered with an empty key, the lane that `lane_title` calls "No
  // space".
  for (const auto* c : collect_all_cards(columns)) spaces.insert_or_assign(c->id, card_lane_key(*c, issues, agents));
  return collect_space_lanes(columns, spaces);
}

namespace {
// The space with that id among `spaces` or the spaces nested in them (a worktree's agents stand
// in a lane of their own).
const records::SpaceSummary* find_nested_space(std::span<const records::SpaceSummary> spaces, std::string_view id) {
  // Searches depth first, each space before its children, and returns a pointer into the caller's
  // tree.
  for (const auto& s : spaces) {
    if (s.id == id) return &s;
    if (const auto* child = find_nested_space(s.children, id)) return child;
  }
  return nullptr;
}
}  // namespace

// A Brain space is titled "Documents" whatever its name, and an id not found at any depth reads
// "Removed space".
std::string lane_title(const std::optional<std::string>& lane, std::span<const records::SpaceSummary> spaces) {
  if (!lane) return "No space";
  if (const auto* s = find_nested_space(spaces, *lane)) return s->kind == records::SpaceKind::Brain ? "Documents" : s->name;
  return "Removed space";
}

}  // namespace state::agent_board
