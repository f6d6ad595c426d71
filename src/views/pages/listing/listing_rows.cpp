/*
 * Sorts table rows by a column, picks the documents below a folder and turns old and new row tops
 * into slide offsets. Sorting never moves the rows: it permutes a list of indices, and each
 * comparison goes through `is_row_before` and `compare_rows_by_column` to the two cells that
 * `cell_at` finds. `toggle_sort_column` yields the sort that such a pass takes. The picked
 * documents are pointers into the caller's span, so that storage must outlive the result.
 */
#include "views/pages/listing/listing_rows.hpp"

#include "views/pages/listing/listing_page.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "state/listing_filters.hpp"

namespace views::order::listing {

std::string section_key(state::agent_status::StatusRank rank) {
  const auto& words = views::pages::listing::kAgentStateWords;
  // A rank index past the table is clamped to the last word instead of reading beyond it; the
  // table must hold at least one word, or `size() - 1` would wrap.
  return "agents." + std::string(words[std::min(state::agent_status::rank_index(rank), words.size() - 1)]);
}

const CellValue& cell_at(std::span<const CellValue> cells, std::size_t column) {
  // Static, because the function returns a reference: every short row shares this one cell, while
  // a found cell lives only as long as its row.
  static const CellValue kEmpty = views::pages::listing::Empty{};
  return column < cells.size() ? cells[column] : kEmpty;
}


}  // namespace views::order::listing

namespace views::pages::listing {

std::weak_ordering compare_rows_by_column(std::span<const std::vector<CellValue>> rows,
                                          const views::order::listing::ListSort& sort, std::size_t i, std::size_t j) {
  using views::order::listing::cell_at;
  // `None` would compare as descending here; `sort_row_indices_by_column` returns before it
  // compares in that case.
  const bool ascending = sort.direction == views::order::listing::SortDirection::Ascending;
  return compare_cell_values(cell_at(rows[i], sort.column), cell_at(rows[j], sort.column), ascending);
}

}  // namespace views::pages::listing

namespace views::pages::listing {

using views::order::listing::ListSort;
using views::order::listing::SortDirection;

std::vector<std::size_t> ListingPage::sort_row_indices_by_column(std::span<const std::vector<CellValue>> rows, const ListSort& sort,
                                                     std::span<const std::size_t> start) {
  std::vector<std::size_t> order(rows.size());
  // Only the length of `start` is checked: it must hold each row index once, since its values
  // index `rows` directly.
  if (start.size() == rows.size()) std::ranges::copy(start, order.begin());
  else std::iota(order.begin(), order.end(), 0);
  if (sort.direction == SortDirection::None) return order;
  // Stability makes `start` the tie-breaker: cells 5, 3, 5 sorted ascending from {2, 0, 1} give
  // {1, 2, 0}.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return views::pages::listing::is_row_before(rows, sort, a, b); });
  return order;
}

std::vector<const records::DocumentEntry*> ListingPage::select_folder_documents(std::span<const records::DocumentEntry> documents,
                                                                   const std::optional<std::string>& folder) {
  // The first entry wins when an id occurs twice, because `emplace` leaves an existing key alone.
  std::unordered_map<std::string_view, const records::DocumentEntry*> first_of;
  if (folder)
    for (const auto& d : documents) first_of.emplace(d.id, &d);
  // The walk up stops where the ancestors do: at 65 parents, so that a parent loop ends it.
  const auto below_folder = [&](const records::DocumentEntry& d) {
    std::optional<std::string> at = d.parent_id;
    for (std::size_t steps = 0; at && steps < 65; ++steps) {
      const auto up = first_of.find(*at);
      // An unknown parent ends the walk, so a folder that is not itself among `documents` has
      // nothing below it.
      if (up == first_of.end()) return false;
      if (up->second->id == *folder) return true;
      at = up->second->parent_id;
    }
    return false;
  };
  std::vector<const records::DocumentEntry*> out;
  for (const auto& d : documents)
    if (d.kind == records::DocumentKind::Document && (!folder || below_folder(d))) out.push_back(&d);
  return out;
}

std::vector<state::row_motion::RowMoveInput> ListingPage::collect_row_moves(const std::unordered_map<std::string, float>& old_tops,
                                                        const std::unordered_map<std::string, float>& new_tops) {
  std::vector<state::row_motion::RowMoveInput> moves;
  for (const auto& [id, top] : new_tops) {
    auto it = old_tops.find(id);
    // Rows without an old top are new and get no move; rows that are gone are never visited.
    if (it == old_tops.end()) continue;
    // Old minus new: from 120 to 80 gives 40, which added to the new top is the old place. Shifts
    // of half a pixel or less are dropped.
    const float offset = it->second - top;
    if (std::fabs(offset) > 0.5f) moves.push_back({id, offset});
  }
  return moves;
}

// `collect_row_moves` walks an unordered map, so its result has no dependable order until this
// sort.
void ListingPage::sort_row_moves_by_id(std::vector<state::row_motion::RowMoveInput>& moves) {
  std::stable_sort(moves.begin(), moves.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
}

ListSort ListingPage::toggle_sort_column(ListSort sort, std::size_t clicked) {
  // One column clicked repeatedly goes ascending, descending, unsorted and ascending again;
  // another column starts at ascending.
  if (sort.direction == SortDirection::None || sort.column != clicked) return {clicked, SortDirection::Ascending};
  if (sort.direction == SortDirection::Ascending) return {clicked, SortDirection::Descending};
  return {clicked, SortDirection::None};
}

}  // namespace views::pages::listing
