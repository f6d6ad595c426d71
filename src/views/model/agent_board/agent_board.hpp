#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

// The agents board's counts text and the order of its cards.
namespace state::agent_board {

// The non-zero counts in this order, each as the count and its word ("1 needs you", "2 need you",
// "3 working", "1 idle", "4 done"), joined by " · "; empty when all are 0.
std::string status_counts_text(std::uint32_t needs_you, std::uint32_t working, std::uint32_t idle,
                               std::uint32_t done);

// A card of the board: one entry with its own order key, or a group of entries shown on one of
// the board's rows.
struct SingleCard {
  std::uint64_t order = 0;
};
struct GroupCard {
  std::vector<std::uint64_t> orders;
  std::size_t row = 0;  // index into the board's rows
};
using BoardCard = std::variant<SingleCard, GroupCard>;
struct BoardRow {
  double time = 0;
};

// a sorts before b: by the smaller order key (a group's smallest; an empty group's is the
// largest), then by time (a single entry's is 0, a group's its row's) in the total order of
// floats, so -0.0 comes before +0.0.
bool card_sorts_before(const BoardCard& a, const BoardCard& b, std::span<const BoardRow> rows);
// The same test again, for the sorts that take it by this name.
bool card_sorts_before_twin(const BoardCard& a, const BoardCard& b, std::span<const BoardRow> rows);

}  // namespace state::agent_board

namespace views::ui {

// The same for the agents of a host or a list: those that need the user, working and idle
// ("1 needs you · 3 idle").
std::string describe_agent_counts(std::uint32_t needs_you, std::uint32_t working, std::uint32_t idle);

}  // namespace views::ui
