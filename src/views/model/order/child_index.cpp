#include "views/model/order/child_index.hpp"

namespace views::order {

ChildIndex index_children(std::span<const std::optional<std::size_t>> parents) {
  const std::size_t n = parents.size();
  ChildIndex index;
  index.starts.assign(n + 2, 0);
  for (const auto& p : parents)
    if (p && *p < n) ++index.starts[*p + 2];
  for (std::size_t i = 2; i < index.starts.size(); ++i) index.starts[i] += index.starts[i - 1];
  // Counting by parent, in index order, keeps each item's children in index order.
  index.items.resize(index.starts[n + 1]);
  for (std::size_t j = 0; j < n; ++j)
    if (parents[j] && *parents[j] < n) index.items[index.starts[*parents[j] + 1]++] = j;
  index.starts.pop_back();
  return index;
}

}  // namespace views::order
