#include "views/model/agent_board/agent_board.hpp"

#include <algorithm>
#include <limits>

#include "core/error.hpp"
#include "core/text.hpp"
#include "views/model/agent_status/agent_status.hpp"
#include "views/model/order/names.hpp"
#include "views/model/strings/text_lists.hpp"

namespace state::agent_board {
namespace {

std::uint64_t key_of(const BoardCard& card) {
  if (const auto* s = std::get_if<SingleCard>(&card)) return s->order;
  const auto& g = std::get<GroupCard>(card);
  if (g.orders.empty()) return std::numeric_limits<std::uint64_t>::max();
  return *std::min_element(g.orders.begin(), g.orders.end());
}

double time_of(const BoardCard& card, std::span<const BoardRow> rows) {
  if (std::holds_alternative<SingleCard>(card)) return 0.0;
  const auto& g = std::get<GroupCard>(card);
  if (g.row >= rows.size()) core::fatal("a board card names a row the board does not have");
  return rows[g.row].time;
}

}  // namespace

std::string status_counts_text(std::uint32_t needs_you, std::uint32_t working, std::uint32_t idle,
                               std::uint32_t done) {
  // The agent lists word their counts this way; one wording for both.
  return agent_status::summarize_counts(needs_you, working, idle, done);
}

bool card_sorts_before(const BoardCard& a, const BoardCard& b, std::span<const BoardRow> rows) {
  const std::uint64_t ka = key_of(a), kb = key_of(b);
  if (ka != kb) return ka < kb;
  return views::order::total_order_less(time_of(a, rows), time_of(b, rows));
}

bool card_sorts_before_twin(const BoardCard& a, const BoardCard& b, std::span<const BoardRow> rows) {
  return card_sorts_before(a, b, rows);
}

}  // namespace state::agent_board

namespace views::ui {

std::string describe_agent_counts(std::uint32_t needs_you, std::uint32_t working, std::uint32_t idle) {
  return state::agent_board::status_counts_text(needs_you, working, idle, 0);
}

}  // namespace views::ui
