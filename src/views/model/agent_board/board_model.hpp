#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "records/agents.hpp"
#include "records/conversations.hpp"
#include "records/issues.hpp"
#include "records/pref_docs.hpp"
#include "records/running.hpp"
#include "records/workspaces.hpp"
#include "views/model/row_motion/row_motion.hpp"
#include "views/model/agent_order/agent_order.hpp"
#include "views/model/agent_status/agent_status.hpp"
#include "views/model/agent_board/board_order.hpp"
#include "views/model/agent_tree/agent_rows.hpp"

// The agents board's model: which column every issue and agent stands in, which agents an issue
// card carries, the keyboard moves between cards, the motion of a card that changed, the lane of a
// card, what a drop on a column means, the priority a reordered issue takes and the seat suggested
// for a new agent. Pure; the board page keeps the results.
namespace state::agent_board {

// An agent's status class is its status rank (`agent_status::StatusRank`): needs the user, works,
// idles, ended.
using state::agent_status::StatusRank;

// Where a card goes: the column's main list, its "Idle" group, or nowhere.
inline constexpr std::uint8_t kMainList = 0;
inline constexpr std::uint8_t kIdleList = 1;
inline constexpr std::uint8_t kOffBoard = 2;

struct BoardAgent {
  std::string id;  // the conversation's id, or the terminal agent's pane id
  std::string space_id;
  std::optional<std::string> conversation_id;
  std::optional<std::string> seat;
  bool has_pull_request = false;
  StatusRank status_class = StatusRank::NotRunning;
  bool operator==(const BoardAgent&) const = default;
};

// What placement looks at of an agent.
struct AgentState {
  bool has_pull_request = false;
  StatusRank status_class = StatusRank::NotRunning;
};
// Every state but ended without a pull request.
constexpr bool is_live(AgentState s) { return s.has_pull_request || s.status_class != StatusRank::NotRunning; }
inline bool is_live(const BoardAgent& a) { return is_live(AgentState{a.has_pull_request, a.status_class}); }

struct Placement {
  std::uint8_t list = kOffBoard;
  ColumnKind column = ColumnKind::Backlog;
  bool on_board() const { return list != kOffBoard; }
  bool operator==(const Placement&) const = default;
};
Placement place(AgentState agent);
// Done stays done and canceled is off the board whatever the agents; otherwise the most urgent
// agent that is not over decides (the earlier on a tie), and without one the status does.
Placement place(records::IssueStatus status, std::span<const AgentState> agents);

// The agents of the board before they are ordered: conversations first, then terminal agents, each
// with its order entry (parents as the tabs tell them) in the same place.
struct BoardAgentRows {
  std::vector<state::agent_order::AgentOrderEntry> entries;
  std::vector<BoardAgent> agents;
};

// The six columns: issue cards (skipping archived issues and those off the board, whose agents
// then stand on their own), then the agents no issue card carries.
std::vector<BoardColumn> build_board(std::span<const records::IssueEntry> issues, std::span<const BoardAgent> agents);

// An issue card with at least one live agent. Agent cards answer false.
bool has_live_agents(const BoardCard& card, std::span<const BoardAgent> agents);
// A card that follows its agent and cannot be dragged: an agent card, or an issue card with a
// live agent.
bool is_locked(const BoardCard& card, std::span<const BoardAgent> agents);
const BoardCard* find_card(std::span<const BoardColumn> columns, std::string_view id);

enum class Direction : std::uint8_t { Up = 0, Down = 1, Left = 2, Right = 3 };
// The card the arrow keys select next; none when the board has no card. No selection, or one no
// longer on the board, selects the first card.
std::optional<std::string> move_selection(std::span<const BoardColumn> columns, const std::optional<std::string>& selected,
                                          Direction direction);

// The cards to animate after a rebuild: those new to a column (kind by the column), then those
// whose agent changed status (the change's kind). Nothing without a previous snapshot.
std::vector<state::row_motion::StatusChange> card_changes(const std::optional<ColumnSnapshot>& snapshot,
                                                   std::span<const BoardColumn> columns,
                                                   std::span<const state::row_motion::StatusChange> agent_changes,
                                                   std::span<const BoardAgent> agents);

// The space of a card's lane: its first agent's space, else the issue's first space or branch
// link; none for the "No space" lane.
std::optional<std::string> card_lane_key(const BoardCard& card, std::span<const records::IssueEntry> issues,
                                         std::span<const BoardAgent> agents);

// The priority of an issue dropped between two issue cards (none at an end or beside an agent
// card), so that the column's priority order still holds.
records::IssuePriority clamp_priority(records::IssuePriority dragged, std::optional<records::IssuePriority> above,
                                      std::optional<records::IssuePriority> below);

// The seat among `candidates` that the fewest agents still running use (the earlier on a tie);
// the first with no agents at all, none without candidates.
const records::SeatAccount* pick_least_used(std::span<const records::SeatAccount* const> candidates,
                                            std::span<const BoardAgent> agents);
// The seat of the default tool that runs the fewest agents (the earlier on a tie); none when the
// tool has no seat.
std::optional<std::string> suggest_seat(std::span<const records::SeatAccount> seats, std::string_view default_tool,
                                        std::span<const BoardAgent> agents);

struct DropOutcome {
  enum class Kind : std::uint8_t { NotAllowed, StartAgent, SetStatus, Reorder };
  Kind kind = Kind::NotAllowed;
  records::IssueStatus status = records::IssueStatus::Backlog;  // SetStatus
  bool confirm = false;                                         // SetStatus: asks first
  ColumnKind column = ColumnKind::Backlog;                      // Reorder
  bool allowed() const { return kind != Kind::NotAllowed; }
  bool operator==(const DropOutcome&) const = default;
};
// What dropping the card on the column would do; agent cards and issues that follow a live agent
// are never dropped.
DropOutcome drop_outcome(const BoardCard* card, ColumnKind target, std::span<const records::IssueEntry> issues,
                         std::span<const BoardAgent> agents);

// "backlog", "todo", "needs-you", "working", "in-review", "done"; and the titles.
std::string_view column_key(ColumnKind column);
std::string_view column_title(ColumnKind column);

// The finish question of a drop on "Done": "Finish ACM-3?" and what to check first.
std::string finish_title(const records::IssueEntry& issue);
std::string finish_detail(const records::IssueEntry& issue, records::AppMode mode);

// "3 of 4 agents running" and its tooltip, or "3 running" without a limit (0 is none).
struct RunningCount {
  std::string text;
  std::optional<std::string> tooltip;
  bool warning = false;
  bool operator==(const RunningCount&) const = default;
};
RunningCount running_count(std::size_t live, std::optional<std::uint32_t> limit);

// The lanes of "Swimlanes by space": each card's lane once, in order of first appearance.
std::vector<std::optional<std::string>> board_lanes(std::span<const BoardColumn> columns,
                                                    std::span<const records::IssueEntry> issues,
                                                    std::span<const BoardAgent> agents);
// A lane's title: "No space", "Documents" for a brain space, the space's name, or "Removed space".
std::string lane_title(const std::optional<std::string>& lane, std::span<const records::SpaceSummary> spaces);

}  // namespace state::agent_board
