#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "records/agents.hpp"
#include "records/conversations.hpp"
#include "records/issues.hpp"
#include "records/running.hpp"

// The agents board's card orders within each column, the Done column's cut, the order of the space
// lanes, and the selections the board makes over its cards and records.
namespace state::agent_board {

// Column kinds, in the board's order.
enum class ColumnKind : std::uint8_t { Backlog, Todo, NeedsYou, Working, InReview, Done };
inline constexpr std::size_t kColumnCount = 6;
// The columns the board lays out, in its order; a column's place in it, and in the board's lists of
// columns, is its `column_index`.
inline constexpr std::array<ColumnKind, kColumnCount> kBoardColumns = {
    ColumnKind::Backlog, ColumnKind::Todo, ColumnKind::NeedsYou, ColumnKind::Working, ColumnKind::InReview,
    ColumnKind::Done};
constexpr std::size_t column_index(ColumnKind kind) { return static_cast<std::size_t>(kind); }
inline constexpr std::size_t kDoneLimit = 30;

struct BoardCard {
  std::string id;                   // "issue:..." for an issue card, else the agent's id
  std::vector<std::size_t> agents;  // board row indices (in agent order)
  std::optional<std::size_t> issue;  // into the issue list; issue cards only
  bool has_live_agents = false;      // issue cards only: one of its agents is live
  std::uint8_t list = 0;             // 0 the column's main list, 1 its "Idle" group
  ColumnKind column = ColumnKind::Backlog;
  bool operator==(const BoardCard&) const = default;
};

// One column's cards: `cards` are the main list; `idle_cards` are the entries flagged idle, which
// the column shows folded below it; `hidden` counts the main-list cards the Done column left out.
struct BoardColumn {
  std::vector<BoardCard> cards;
  std::vector<BoardCard> idle_cards;
  std::uint64_t hidden = 0;
  bool operator==(const BoardColumn&) const = default;
};

// Priority rank: urgent 0, high 1, medium 2, low 3, none 4.
std::uint8_t priority_rank(records::IssuePriority priority);

// Backlog and Todo: by priority rank, then issue position (total order of doubles). A card
// without an issue goes neither before nor after another: the sort leaves it where it was.
bool is_card_before_by_state(const BoardCard& a, const BoardCard& b, std::span<const records::IssueEntry> issues);
// Needs you, Working and In review: by the first agent in agent order (issue cards without agents
// last), then issue position (an agent card's is +0).
bool card_sorts_before(const BoardCard& a, const BoardCard& b, std::span<const records::IssueEntry> issues);
// The same test again, for the sorts that take it by this name.
bool card_sorts_before_twin(const BoardCard& a, const BoardCard& b, std::span<const records::IssueEntry> issues);
// Done: latest completion first; an issue never completed, or a card without an issue, counts as
// completed at 0.
bool is_card_newer(const BoardCard& a, const BoardCard& b, std::span<const records::IssueEntry> issues);

void sort_cards_by_priority(std::vector<BoardCard>& cards, std::span<const records::IssueEntry> issues);
void sort_cards_by_agent_order(std::vector<BoardCard>& cards, std::span<const records::IssueEntry> issues);
void sort_cards_by_completion(std::vector<BoardCard>& cards, std::span<const records::IssueEntry> issues);

// Every card: the columns in order, each its cards then its idle cards.
std::vector<const BoardCard*> collect_all_cards(std::span<const BoardColumn> columns);
// Where every card stands, for the next rebuild to see which cards moved: the columns taken as the
// kinds in board order (at most six), each its cards then its idle cards; a key met twice keeps its
// later column.
using ColumnSnapshot = std::unordered_map<std::string, ColumnKind>;
ColumnSnapshot map_cards_to_columns(std::span<const BoardColumn> columns);

// The space filter: every space, the cards without a space, or one space.
struct SpaceFilter {
  enum class Kind : std::uint8_t { All, NoSpace, Space };
  Kind kind = Kind::All;
  std::string space_id;
};
using CardSpace = std::unordered_map<std::string, std::optional<std::string>>;  // card key to its space
// The space the board finds for a card (none for a card without one).
using CardSpaceOf = std::function<std::optional<std::string>(const BoardCard&)>;
// The cards that pass the filter, in list order; with every space let through no card's space is
// looked up.
std::vector<const BoardCard*> filter_cards_by_space(std::span<const BoardCard> cards, const SpaceFilter& filter,
                                                    const CardSpaceOf& space_of);

// The lanes of "Swimlanes by space": each distinct card space once (a card without one counting as
// the lane without a space), in order of first appearance.
std::vector<std::optional<std::string>> collect_space_lanes(std::span<const BoardColumn> columns,
                                                            const CardSpace& spaces);

std::vector<const records::ConversationSummary*> collect_conversations_in_spaces(
    std::span<const records::ConversationSummary> conversations, const std::unordered_set<std::string>& spaces);
std::unordered_set<std::string> collect_listed_agent_ids(std::span<const records::ConversationSummary* const> conversations,
                                                         std::span<const records::ShellAgent* const> shell_agents);
std::vector<const records::SeatAccount*> collect_tool_seats(std::span<const records::SeatAccount> seats,
                                                            std::string_view tool);
// The linked conversations that are board rows, as row indices in link order.
std::vector<std::size_t> collect_issue_agent_rows(std::span<const records::IssueLink> links,
                                                  const std::unordered_map<std::string, std::size_t>& row_of_conversation);

}  // namespace state::agent_board

namespace views::shared {

// The cards whose column is `kind`, in input order.
std::vector<const state::agent_board::BoardCard*> filter_by_kind_byte(
    std::span<const state::agent_board::BoardCard* const> cards, state::agent_board::ColumnKind kind);

}  // namespace views::shared

namespace state::agent_board {

// The column kinds, in board order, that at least one card carries: the selection moves along
// them, so empty columns are skipped.
std::vector<state::agent_board::ColumnKind> collect_nonempty_columns(
    std::span<const state::agent_board::BoardCard* const> cards);

// Sorts one of a column's card lists by the column's order: Backlog and Todo by priority, Done by
// completion, the others by agent order; stable.
void sort_column_cards(state::agent_board::ColumnKind kind, std::vector<state::agent_board::BoardCard>& cards,
                       std::span<const records::IssueEntry> issues);

// Copies of the cards whose column is `kind`, in board order, split by their idle flag: the idle
// ones first, then the others.
std::pair<std::vector<state::agent_board::BoardCard>, std::vector<state::agent_board::BoardCard>>
split_column_cards(std::span<const state::agent_board::BoardCard> cards, state::agent_board::ColumnKind kind);

// One column per kind, in the order given, appended to `out`: the board's cards of that column
// (`cards` holds every card of the board, in the order made) split by their idle flag, both lists
// sorted by the column's order (Backlog and Todo by priority, Done by completion, the others by
// agent order; stable), and the Done column's main list cut to its first 30.
void fill_columns(std::span<const state::agent_board::ColumnKind> kinds,
                  std::span<const state::agent_board::BoardCard> cards,
                  std::span<const records::IssueEntry> issues,
                  std::vector<state::agent_board::BoardColumn>& out);

}  // namespace state::agent_board
