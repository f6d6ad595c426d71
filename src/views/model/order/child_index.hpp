#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace views::order {

// Each item's children, in index order, from each item's parent index (a parent outside the list
// counts as none): built once, so that walking a forest costs the number of its items rather than
// a scan of every item for each one.
struct ChildIndex {
  std::vector<std::size_t> starts;  // item i's children are items[starts[i]] .. items[starts[i + 1]]
  std::vector<std::size_t> items;
  std::span<const std::size_t> of(std::size_t item) const {
    return std::span(items).subspan(starts[item], starts[item + 1] - starts[item]);
  }
};
ChildIndex index_children(std::span<const std::optional<std::size_t>> parents);

}  // namespace views::order
