/*
 * Lays out the cards of the agents board: a flat list is split by column and idle flag, each part
 * is sorted by its column's rule, and the Done list is cut after sorting. The sort rules read
 * issues through the index a card holds, so the issue list passed in has to be the one the cards
 * were made from. The other functions pick cards, lanes, conversations, seats or rows out of such
 * lists in input order. Pointers they return refer to the caller's elements and last only while
 * those containers stay unchanged. Nothing is kept between calls.
 */
#include "views/model/agent_board/board_order.hpp"

#include <algorithm>
#include <limits>
#include <tuple>
#include <utility>

#include "views/model/agent_order/agent_order.hpp"
#include "views/model/order/names.hpp"

namespace state::agent_board {

using views::order::total_order_less;

namespace {

// A card stands for an issue when it names one that the list holds.
const records::IssueEntry* issue_of(const BoardCard& card, std::span<const records::IssueEntry> issues) {
  // An index past the end counts as no issue: with 3 issues, index 3 gives null. An index that is
  // in range but belongs to another list can't be noticed here and would pick the wrong issue.
  return card.issue && *card.issue < issues.size() ? &issues[*card.issue] : nullptr;
}

// The smallest row index ranks the card, so agents {7, 2, 5} give 2. A card without agents takes
// the largest value and sorts last; the early return also keeps the end iterator from being
// dereferenced.
std::uint64_t first_agent(const BoardCard& card) {
  if (card.agents.empty()) return std::numeric_limits<std::uint64_t>::max();
  return *std::min_element(card.agents.begin(), card.agents.end());
}

// Where a card stands among cards of the same first agent: its issue's position, or 0 for an
// agent card (or one naming an issue the list does not hold).
double position_of(const BoardCard& card, std::span<const records::IssueEntry> issues) {
  const auto* issue = issue_of(card, issues);
  return issue ? issue->position : 0.0;
}

std::int64_t completed_at(const BoardCard& card, std::span<const records::IssueEntry> issues) {
  const auto* issue = issue_of(card, issues);
  return issue ? issue->completed_at.value_or(0) : 0;
}

}  // namespace

// A lower rank sorts earlier. There is no default case, so a compiler can warn when a priority is
// added without a rank.
std::uint8_t priority_rank(records::IssuePriority priority) {
  switch (priority) {
    case records::IssuePriority::Urgent: return 0;
    case records::IssuePriority::High: return 1;
    case records::IssuePriority::Medium: return 2;
    case records::IssuePriority::Low: return 3;
    case records::IssuePriority::None: break;
  }
  return 4;
}

bool is_card_before_by_state(const BoardCard& a, const BoardCard& b, std::span<const records::IssueEntry> issues) {
  const auto* ia = issue_of(a, issues);
  const auto* ib = issue_of(b, issues);
  // With an urgent issue card A, a card X without an issue and a low one B, A ties with X and X
  // with B, yet A goes before B. Such ties don't carry over, so only lists made up of issue cards
  // may be sorted with this test.
  if (!ia || !ib) return false;
  const auto ra = priority_rank(ia->priority), rb = priority_rank(ib->priority);
  if (ra != rb) return ra < rb;
  return total_order_less(ia->position, ib->position);
}

bool card_sorts_before(const BoardCard& a, const BoardCard& b, std::span<const records::IssueEntry> issues) {
  const std::uint64_t ka = first_agent(a), kb = first_agent(b);
  if (ka != kb) return ka < kb;
  // Reached when both cards share a first agent or neither has one. An agent card counts as 0
  // here, so an issue at position -1 goes before it and one at 2 after it.
  return total_order_less(position_of(a, issues), position_of(b, issues));
}

bool card_sorts_before_twin(const BoardCard& a, const BoardCard& b, std::span<const records::IssueEntry> issues) {
  return card_sorts_before(a, b, issues);
}

bool is_card_newer(const BoardCard& a, const BoardCard& b, std::span<const records::IssueEntry> issues) {
  // The comparison has to stay strict, as a sort needs equal times to be neither before nor after
  // each other; the stable sort then keeps them in their incoming order.
  return completed_at(a, issues) > completed_at(b, issues);
}

void sort_cards_by_priority(std::vector<BoardCard>& cards, std::span<const records::IssueEntry> issues) {
  // A card without an issue is neither before nor after any other, which is no order a sort can
  // use: it keeps its place, and the issue cards are sorted among themselves around it.
  std::vector<std::size_t> slots;
  std::vector<BoardCard> issue_cards;
  for (std::size_t i = 0; i < cards.size(); ++i)
    if (issue_of(cards[i], issues)) {
      slots.push_back(i);
      // The move leaves an emptied card in this slot until the last loop fills it again, so
      // nothing may read `cards` in between.
      issue_cards.push_back(std::move(cards[i]));
    }
  std::stable_sort(issue_cards.begin(), issue_cards.end(),
                   [issues](const BoardCard& a, const BoardCard& b) { return is_card_before_by_state(a, b, issues); });
  // Slots were gathered in ascending order, one for each issue card, so the k-th sorted card goes
  // to the k-th slot. For example, [low, no issue, urgent] has slots {0, 2} and becomes [urgent,
  // no issue, low].
  for (std::size_t k = 0; k < slots.size(); ++k) cards[slots[k]] = std::move(issue_cards[k]);
}
void sort_cards_by_agent_order(std::vector<BoardCard>& cards, std::span<const records::IssueEntry> issues) {
  // Unlike the priority test, this one gives every card a key, with or without an issue, so the
  // whole list can be sorted directly.
  std::stable_sort(cards.begin(), cards.end(),
                   [issues](const BoardCard& a, const BoardCard& b) { return card_sorts_before(a, b, issues); });
}
void sort_cards_by_completion(std::vector<BoardCard>& cards, std::span<const records::IssueEntry> issues) {
  std::stable_sort(cards.begin(), cards.end(),
                   [issues](const BoardCard& a, const BoardCard& b) { return is_card_newer(a, b, issues); });
}

std::vector<const BoardCard*> collect_all_cards(std::span<const BoardColumn> columns) {
  std::vector<const BoardCard*> out;
  for (const auto& column : columns) {
    for (const auto& c : column.cards) out.push_back(&c);
    for (const auto& c : column.idle_cards) out.push_back(&c);
  }
  return out;
}

ColumnSnapshot map_cards_to_columns(std::span<const BoardColumn> columns) {
  ColumnSnapshot out;
  for (std::size_t k = 0; k < columns.size() && k < kColumnCount; ++k) {
    // The kind comes from the column's place in the list, not from the card's own field, so the
    // columns must be passed in board order. The bound in the loop keeps this lookup inside the
    // array.
    const ColumnKind kind = kBoardColumns[k];
    // Overwriting is what makes the later column win for a repeated id; a plain insert would keep
    // the earlier one.
    for (const auto& card : columns[k].cards) out.insert_or_assign(card.id, kind);
    for (const auto& card : columns[k].idle_cards) out.insert_or_assign(card.id, kind);
  }
  return out;
}

namespace {

bool card_matches_space_filter(const std::optional<std::string>& space, const SpaceFilter& filter) {
  switch (filter.kind) {
    case SpaceFilter::Kind::All: return true;
    case SpaceFilter::Kind::NoSpace: return !space.has_value();
    case SpaceFilter::Kind::Space: break;
  }
  return space && *space == filter.space_id;
}

}  // namespace

std::vector<const BoardCard*> filter_cards_by_space(std::span<const BoardCard> cards, const SpaceFilter& filter,
                                                    const CardSpaceOf& space_of) {
  std::vector<const BoardCard*> out;
  out.reserve(cards.size());
  // The test for All comes first because the argument `space_of(card)` would otherwise be
  // evaluated before the callee could answer.
  for (const auto& card : cards)
    if (filter.kind == SpaceFilter::Kind::All || card_matches_space_filter(space_of(card), filter)) out.push_back(&card);
  return out;
}

std::vector<std::optional<std::string>> collect_space_lanes(std::span<const BoardColumn> columns,
                                                            const CardSpace& spaces) {
  std::vector<std::optional<std::string>> lanes;
  std::unordered_set<std::string> seen;
  bool without = false;
  for (const auto* card : collect_all_cards(columns)) {
    auto it = spaces.find(card->id);
    // A card missing from the map and one mapped to no space share a single lane. Cards in spaces
    // a, none, b, a and one unmapped give the lanes a, none, b.
    if (it == spaces.end() || !it->second) {
      if (!std::exchange(without, true)) lanes.push_back(std::nullopt);
      continue;
    }
    if (seen.insert(*it->second).second) lanes.push_back(it->second);
  }
  return lanes;
}

std::vector<const records::ConversationSummary*> collect_conversations_in_spaces(
    std::span<const records::ConversationSummary> conversations, const std::unordered_set<std::string>& spaces) {
  std::vector<const records::ConversationSummary*> out;
  for (const auto& c : conversations)
    if (spaces.contains(c.space_id)) out.push_back(&c);
  return out;
}

std::unordered_set<std::string> collect_listed_agent_ids(std::span<const records::ConversationSummary* const> conversations,
                                                         std::span<const records::ShellAgent* const> shell_agents) {
  std::unordered_set<std::string> ids;
  state::agent_order::collect_agent_keys(conversations, shell_agents, ids);
  return ids;
}

std::vector<const records::SeatAccount*> collect_tool_seats(std::span<const records::SeatAccount> seats,
                                                            std::string_view tool) {
  std::vector<const records::SeatAccount*> out;
  for (const auto& s : seats)
    if (s.tool == tool) out.push_back(&s);
  return out;
}

std::vector<std::size_t> collect_issue_agent_rows(std::span<const records::IssueLink> links,
                                                  const std::unordered_map<std::string, std::size_t>& row_of_conversation) {
  std::vector<std::size_t> out;
  // Links of other types and conversations without a row are passed over. A conversation linked
  // twice yields its row twice.
  for (const auto& link : links) {
    const auto* c = std::get_if<records::IssueLink::Conversation>(&link);
    if (!c) continue;
    auto it = row_of_conversation.find(c->id);
    if (it != row_of_conversation.end()) out.push_back(it->second);
  }
  return out;
}

}  // namespace state::agent_board

namespace views::shared {

std::vector<const state::agent_board::BoardCard*> filter_by_kind_byte(
    std::span<const state::agent_board::BoardCard* const> cards, state::agent_board::ColumnKind kind) {
  std::vector<const state::agent_board::BoardCard*> out;
  for (const auto* card : cards)
    if (card->column == kind) out.push_back(card);
  return out;
}

}  // namespace views::shared

namespace state::agent_board {

std::vector<state::agent_board::ColumnKind> collect_nonempty_columns(
    std::span<const state::agent_board::BoardCard* const> cards) {
  std::vector<state::agent_board::ColumnKind> out;
  for (const auto kind : state::agent_board::kBoardColumns)
    if (!views::shared::filter_by_kind_byte(cards, kind).empty()) out.push_back(kind);
  return out;
}

}  // namespace state::agent_board

namespace state::agent_board {

// This namespace has a card type of its own (the order test's): the board's is named in full.
using state::agent_board::BoardColumn;
using state::agent_board::ColumnKind;

void sort_column_cards(ColumnKind kind, std::vector<state::agent_board::BoardCard>& cards,
                       std::span<const records::IssueEntry> issues) {
  namespace ab = state::agent_board;
  switch (kind) {
    case ColumnKind::Backlog:
    case ColumnKind::Todo: return ab::sort_cards_by_priority(cards, issues);
    case ColumnKind::Done: return ab::sort_cards_by_completion(cards, issues);
    default: return ab::sort_cards_by_agent_order(cards, issues);
  }
}

std::pair<std::vector<state::agent_board::BoardCard>, std::vector<state::agent_board::BoardCard>>
split_column_cards(std::span<const state::agent_board::BoardCard> cards, ColumnKind kind) {
  std::pair<std::vector<state::agent_board::BoardCard>, std::vector<state::agent_board::BoardCard>> out;
  for (const auto& card : cards)
    if (card.column == kind) (card.list == 1 ? out.first : out.second).push_back(card);
  return out;
}

void fill_columns(std::span<const ColumnKind> kinds, std::span<const state::agent_board::BoardCard> cards,
                  std::span<const records::IssueEntry> issues, std::vector<BoardColumn>& out) {
  namespace ab = state::agent_board;
  out.reserve(out.size() + kinds.size());
  for (const ColumnKind kind : kinds) {
    BoardColumn column;
    // The idle list comes first in the pair. Both halves have the same type, so swapping them
    // would still compile.
    std::tie(column.idle_cards, column.cards) = split_column_cards(cards, kind);
    sort_column_cards(kind, column.idle_cards, issues);
    sort_column_cards(kind, column.cards, issues);
    // The cut follows the sort so that the latest completions stay, and the count is taken before
    // the resize: 34 cards leave 30 shown and 4 hidden. Idle cards are neither cut nor counted.
    if (kind == ColumnKind::Done && column.cards.size() > ab::kDoneLimit) {
      column.hidden = column.cards.size() - ab::kDoneLimit;
      column.cards.resize(ab::kDoneLimit);
    }
    out.push_back(std::move(column));
  }
}

}  // namespace state::agent_board
