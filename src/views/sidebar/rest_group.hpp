#pragma once

#include <cstddef>
#include <span>
#include <variant>
#include <vector>

// The rows of a sidebar list whose grouped items gather in one last row after the others.
namespace views::sidebar {

struct RestGroupItem {
  bool grouped = false;  // gathers in the last row
  bool flagged = false;  // may be the marked row
};

// A row of one ungrouped item; `marked` on the first flagged one when marking was asked for.
struct ItemRow {
  std::size_t index = 0;
  bool marked = false;
  bool operator==(const ItemRow&) const = default;
};
// The one last row holding every grouped item, in item order.
struct RestRow {
  std::vector<std::size_t> indexes;
  bool operator==(const RestRow&) const = default;
};
using ListRow = std::variant<ItemRow, RestRow>;

// One row per ungrouped item in item order, then one row of all the grouped items when there are
// any. With `mark`, the first ungrouped flagged item is marked.
std::vector<ListRow> rows_with_rest_group(std::span<const RestGroupItem> items, bool mark);

}  // namespace views::sidebar
