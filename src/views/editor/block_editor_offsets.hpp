#pragma once
// Where each block of a long document starts, kept from one render to the next: a render looks up
// the heights of the blocks that came, went or were measured anew since, and adds up the heights
// from the first of them on, so a keystroke costs the same in a document of 100,000 blocks as in
// one of a hundred.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace views::block_editor {

// `Handle` names a block across renders (what `same` compares with the blocks as they stand).
template <typename Handle>
class BlockOffsets {
 public:
  // The blocks now: `count` of them; `same(held, i)` whether the handle held is block i's,
  // `handle(i)` block i's handle, `height(i)` the height of block i when it came or moved.
  template <typename Same, typename HandleAt, typename HeightAt>
  void update(std::size_t count, Same&& same, HandleAt&& handle, HeightAt&& height) {
    const std::size_t old = handles_.size(), common = std::min(count, old);
    // The blocks kept at either end stand as they were; those between came or moved.
    std::size_t p = 0;
    while (p < common && same(handles_[p], p)) ++p;
    std::size_t s = 0;
    while (s < common - p && same(handles_[old - 1 - s], count - 1 - s)) ++s;
    if (old != count || p + s < count) {
      const auto at = static_cast<std::ptrdiff_t>(p);
      const auto gone = static_cast<std::ptrdiff_t>(old - s - p);
      const std::size_t came = count - s - p;
      handles_.erase(handles_.begin() + at, handles_.begin() + at + gone);
      sizes_.erase(sizes_.begin() + at, sizes_.begin() + at + gone);
      handles_.insert(handles_.begin() + at, came, Handle{});
      sizes_.insert(sizes_.begin() + at, came, 0.0f);
      for (std::size_t i = p; i < p + came; ++i) {
        handles_[i] = handle(i);
        sizes_[i] = height(i);
      }
      dirty_ = std::min(dirty_, p);
    }
    offsets_.resize(count + 1);
    offsets_[0] = 0;
    for (std::size_t i = dirty_; i < count; ++i) offsets_[i + 1] = offsets_[i] + sizes_[i];
    dirty_ = count;
  }

  // Block `index` of the last update is `height` tall now.
  void set_height(std::size_t index, float height) {
    if (index >= sizes_.size()) return;
    sizes_[index] = height;
    dirty_ = std::min(dirty_, index);
  }
  // Every height is looked up again at the next update.
  void clear() {
    handles_.clear();
    sizes_.clear();
    dirty_ = 0;
  }

  // The handles of the last update, in order.
  const std::vector<Handle>& handles() const { return handles_; }
  // Where each block of the last update starts, and its end after the last one.
  const std::vector<float>& offsets() const { return offsets_; }

 private:
  std::vector<Handle> handles_;
  std::vector<float> sizes_;
  std::vector<float> offsets_;
  std::size_t dirty_ = 0;  // the offsets from this block on are to be added up again
};

}  // namespace views::block_editor
