#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "ui/geometry.hpp"
#include "ui/style.hpp"

namespace ui {

using LayoutId = std::uint32_t;

// Space offered to a node along one axis: a definite amount, or a request for the node's
// smallest (min-content) or natural (max-content) size.
struct AvailableSpace {
  enum class Kind : std::uint8_t { Definite, MinContent, MaxContent };
  Kind kind = Kind::MaxContent;
  float value = 0;
  static AvailableSpace definite(float v) { return {Kind::Definite, v}; }
  static AvailableSpace min_content() { return {Kind::MinContent, 0}; }
  static AvailableSpace max_content() { return {Kind::MaxContent, 0}; }
  bool is_definite() const { return kind == Kind::Definite; }
  bool operator==(const AvailableSpace&) const = default;
};

struct KnownSize {
  std::optional<float> width;
  std::optional<float> height;
  bool operator==(const KnownSize&) const = default;
};

struct AvailableSize {
  AvailableSpace width;
  AvailableSpace height;
  bool operator==(const AvailableSize&) const = default;
};

// Measures a leaf's content box: `known` holds the dimensions already decided, `available` the
// space on offer. Called any number of times per layout with different questions.
using MeasureFn = std::function<Size(KnownSize known, AvailableSize available)>;

// A flexbox layout engine over a tree of nodes built anew every frame. Styles are borrowed: they
// must outlive `compute`. Sizes are border-box sizes; bounds are relative to the parent's border
// box.
class LayoutEngine {
 public:
  void clear();
  void set_rem_size(float rem) { rem_size_ = rem; }
  float rem_size() const { return rem_size_; }

  LayoutId add(const Style& style, std::span<const LayoutId> children);
  LayoutId add_measured(const Style& style, MeasureFn measure);
  void compute(LayoutId root, Size available);
  // Lays out a separate root (a list row, say) with some dimensions fixed.
  void compute(LayoutId root, KnownSize known, Size available);

  Bounds bounds(LayoutId id) const { return nodes_[id].bounds; }
  // The extent of the node's in-flow and absolute children plus its end padding (what a scroll
  // container scrolls over).
  Size content_size(LayoutId id) const { return nodes_[id].content; }
  std::size_t node_count() const { return nodes_.size(); }

 private:
  struct CacheEntry {
    KnownSize known;
    AvailableSize available;
    Size result;
  };
  struct Node {
    const Style* style = nullptr;
    std::uint32_t first_child = 0;
    std::uint32_t child_count = 0;
    std::int32_t measure = -1;
    Bounds bounds;
    Size content;
    std::uint8_t cache_len = 0;
    std::uint8_t cache_next = 0;
    CacheEntry cache[3];
    std::optional<CacheEntry> performed;
  };
  struct Item;

  Size compute_node(LayoutId id, KnownSize known, AvailableSize available,
                    KnownSize parent_inner, bool perform);
  // `content_only` ignores the node's own width and height (its content size suggestion).
  Size compute_flex(LayoutId id, KnownSize known, AvailableSize available,
                    KnownSize parent_inner, bool perform, bool content_only = false);
  void place_absolute(LayoutId parent, LayoutId child, Size container);
  std::optional<float> resolve(const Length& l, std::optional<float> base) const;
  float resolve_or_zero(const Length& l, std::optional<float> base) const;

  std::vector<Node> nodes_;
  std::vector<LayoutId> children_;
  std::vector<MeasureFn> measures_;
  float rem_size_ = 16;
};

}  // namespace ui
