/*
 * Builds the rows in two passes: the first finds the index to mark, the second emits ungrouped
 * items and holds grouped indexes back for the closing row.
 */
#include "views/sidebar/rest_group.hpp"

#include <optional>

namespace views::sidebar {

std::vector<ListRow> rows_with_rest_group(std::span<const RestGroupItem> items, bool mark) {
  std::optional<std::size_t> marked;
  if (mark)
    for (std::size_t i = 0; i < items.size(); ++i)
      if (!items[i].grouped && items[i].flagged) {
        marked = i;
        break;
      }
  std::vector<ListRow> rows;
  rows.reserve(items.size() + 1);
  RestRow rest;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // An empty `marked` equals no index, so nothing is marked then.
    if (items[i].grouped) rest.indexes.push_back(i);
    else rows.emplace_back(ItemRow{i, marked == i});
  }
  if (!rest.indexes.empty()) rows.emplace_back(std::move(rest));
  return rows;
}

}  // namespace views::sidebar
