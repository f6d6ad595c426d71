#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "records/documents.hpp"
#include "views/model/lists/listing_cells.hpp"
#include "views/model/agent_order/agent_order.hpp"
#include "views/model/row_motion/row_motion.hpp"

// The listing page's row places and column sort.
namespace views::order::listing {

using views::pages::listing::CellValue;

// The drawn heights, bottom borders included, that the row places count: a moved row's slide
// starts where the row was drawn.
inline constexpr float kSectionHeaderHeight = 36;
inline constexpr float kAgentRowHeight = 40;

// The section key of a status rank: "agents." and "needs-you", "working", "idle" or "ended".
std::string section_key(state::agent_status::StatusRank rank);

struct AgentSection {
  state::agent_status::StatusRank rank = state::agent_status::StatusRank::Blocked;
  std::vector<std::size_t> rows;  // entry indices, in display order
};



enum class SortDirection : std::uint8_t { Descending = 0, Ascending = 1, None = 2 };

struct ListSort {
  std::size_t column = 0;
  SortDirection direction = SortDirection::None;
  bool operator==(const ListSort&) const = default;
};


// The cell of a row in a column; a row shorter than the column has an empty cell there.
const CellValue& cell_at(std::span<const CellValue> cells, std::size_t column);



}  // namespace views::order::listing

namespace views::pages::listing {

// Rows `i` and `j` in the order of the sorted column's cells, in the sort's direction (a row with
// fewer cells holds the empty cell there; equal cells keep their order in a stable sort).
std::weak_ordering compare_rows_by_column(std::span<const std::vector<CellValue>> rows,
                                          const views::order::listing::ListSort& sort, std::size_t i, std::size_t j);
// Whether row `i` comes before row `j` in that order.
inline bool is_row_before(std::span<const std::vector<CellValue>> rows, const views::order::listing::ListSort& sort,
                          std::size_t i, std::size_t j) {
  return compare_rows_by_column(rows, sort, i, j) < 0;
}
// The same with each row's cell in the sorted column given (`cells[i]` is row i's).
inline bool is_row_before(std::span<const CellValue* const> cells, views::order::listing::SortDirection direction,
                          std::size_t i, std::size_t j) {
  return compare_cell_values(*cells[i], *cells[j], direction == views::order::listing::SortDirection::Ascending) < 0;
}

}  // namespace views::pages::listing
