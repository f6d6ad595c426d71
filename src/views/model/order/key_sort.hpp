#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// A stable sort of a long list by a 64-bit key made once per item, in time linear in the list's
// length: the keys and the items' places sort by radix (a pass per byte in which the keys differ),
// then each run of equal keys is put in order by `tie_less`, which reads the items themselves.
// A comparison sort of a list whose records no longer stay in the caches pays a cache miss per
// comparison and a factor log n beside it; this reads each item once to make its key, and again
// only where two keys are equal, so a key that holds the order's first steps keeps those reads
// rare.
namespace views::order {

// Orders `items` by `key(item, place)` (unsigned: smaller first), equal keys by `tie_less(a, b)`, items
// that tie in both in their present order. `tie_less` must be a strict weak order.
// `key(item, place)` is called once per item, in the items' order.
template <class T, class Key, class TieLess>
void stable_sort_by_key(std::vector<T>& items, Key&& key, TieLess&& tie_less) {
  const std::size_t n = items.size();
  if (n < 2) return;
  struct Keyed {
    std::uint64_t key;
    std::uint32_t place;
  };
  std::vector<Keyed> a(n), b(n);
  for (std::size_t i = 0; i < n; ++i) {
    a[i].key = static_cast<std::uint64_t>(key(std::as_const(items[i]), i));
    a[i].place = static_cast<std::uint32_t>(i);
  }
  if (n < 64) {
    std::ranges::stable_sort(a, [](const Keyed& x, const Keyed& y) { return x.key < y.key; });
  } else {
    // Counts for every byte in one pass; a byte that every key shares needs no pass.
    std::vector<std::array<std::uint32_t, 256>> counts(8, std::array<std::uint32_t, 256>{});
    for (const Keyed& k : a)
      for (std::size_t d = 0; d < 8; ++d) ++counts[d][(k.key >> (8 * d)) & 0xff];
    for (std::size_t d = 0; d < 8; ++d) {
      auto& c = counts[d];
      if (std::ranges::find(c, static_cast<std::uint32_t>(n)) != c.end()) continue;
      std::uint32_t sum = 0;
      for (auto& v : c) sum += std::exchange(v, sum);
      for (const Keyed& k : a) b[c[(k.key >> (8 * d)) & 0xff]++] = k;
      a.swap(b);
    }
  }
  // Runs of equal keys, in their items' order.
  for (std::size_t i = 0; i < n;) {
    std::size_t j = i + 1;
    while (j < n && a[j].key == a[i].key) ++j;
    if (j - i > 1)
      std::stable_sort(a.begin() + static_cast<std::ptrdiff_t>(i), a.begin() + static_cast<std::ptrdiff_t>(j),
                       [&](const Keyed& x, const Keyed& y) { return tie_less(std::as_const(items[x.place]), std::as_const(items[y.place])); });
    i = j;
  }
  std::vector<T> sorted;
  sorted.reserve(n);
  for (const Keyed& k : a) sorted.push_back(std::move(items[k.place]));
  items = std::move(sorted);
}

// Keys whose unsigned order is the order of the signed values they stand for.
inline std::uint64_t signed_key(std::int64_t v) { return static_cast<std::uint64_t>(v) ^ (std::uint64_t{1} << 63); }

}  // namespace views::order
