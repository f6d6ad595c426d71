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

// A flexbox layout engine over a tree of nodes built anew every frame (or kept with a cached
// view's elements). Styles are borrowed: they
// must outlive `compute`. Sizes are border-box sizes; bounds are relative to the parent's border
// box.
class LayoutEngine {
 public:
  void clear();
  void set_rem_size(float rem) { rem_size_ = rem; }
  float rem_size() const { return rem_size_; }

  LayoutId add(const Style& style, std::span<const LayoutId> children);
  LayoutId add_measured(const Style& style, MeasureFn measure);
  // A node laid out by another engine's tree rooted at `root` (a cached view's subtree): it
  // takes that root's style, and its layout comes from `engine`, whose caches persist across
  // frames while the subtree is unchanged.
  LayoutId add_foreign(LayoutEngine& engine, LayoutId root);
  // Drops the nodes added after the first `count` (rows added while painting the last frame).
  void truncate(std::size_t count);
  // Gives back room the node lists grew past their size (an engine kept across frames).
  void trim();
  // Marks a node that painting must always visit, even when it lies outside the visible area
  // (focus targets, custom paint, popovers, elements keeping per-frame state).
  void set_must_visit(LayoutId id) { nodes_[id].must_visit = true; }
  void compute(LayoutId root, Size available);
  // Lays out a separate root (a list row, say) with some dimensions fixed.
  void compute(LayoutId root, KnownSize known, Size available);

  Bounds bounds(LayoutId id) const { return nodes_[id].bounds; }
  // The extent of the node's in-flow and absolute children plus its end padding (what a scroll
  // container scrolls over).
  Size content_size(LayoutId id) const { return nodes_[id].content; }
  // Where the node and its descendants may paint, relative to its parent's border box like
  // `bounds`, once laid out; and whether anything in the subtree must be visited anyway.
  Bounds ink_bounds(LayoutId id) const { return nodes_[id].ink.translated(nodes_[id].bounds.origin); }
  bool must_visit_subtree(LayoutId id) const { return nodes_[id].visit; }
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
    LayoutEngine* foreign = nullptr;
    LayoutId foreign_root = 0;
    LayoutId first_desc = 0;  // the subtree is the id range [first_desc, id]
    bool must_visit = false;
    bool visit = false;       // must_visit of any node in the subtree
    Bounds ink;               // in the node's own coordinates
  };
  struct Item;

  Size compute_node(LayoutId id, KnownSize known, AvailableSize available,
                    KnownSize parent_inner, bool perform);
  // `content_only` ignores the node's own width and height (its content size suggestion).
  Size compute_flex(LayoutId id, KnownSize known, AvailableSize available,
                    KnownSize parent_inner, bool perform, bool content_only = false);
  void place_absolute(LayoutId parent, LayoutId child, Size container);
  // Lays out this engine's `root` for a node of another engine.
  Size compute_as_foreign(LayoutId root, KnownSize known, AvailableSize available, KnownSize parent_inner,
                          bool perform);
  void update_ink(LayoutId first, LayoutId last);
  // Inline: layout resolves a dozen lengths per node and call.
  std::optional<float> resolve(const Length& l, std::optional<float> base) const {
    switch (l.kind) {
      case Length::Kind::Px: return l.value;
      case Length::Kind::Rem: return l.value * rem_size_;
      case Length::Kind::Fraction: return base ? std::optional<float>(l.value * *base) : std::nullopt;
      case Length::Kind::Auto: return std::nullopt;
    }
    return std::nullopt;
  }
  float resolve_or_zero(const Length& l, std::optional<float> base) const {
    switch (l.kind) {
      case Length::Kind::Px: return l.value;
      case Length::Kind::Rem: return l.value * rem_size_;
      case Length::Kind::Fraction: return base ? l.value * *base : 0.0f;
      case Length::Kind::Auto: return 0.0f;
    }
    return 0.0f;
  }

  std::vector<Node> nodes_;
  std::vector<LayoutId> children_;
  std::vector<MeasureFn> measures_;
  float rem_size_ = 16;
  std::optional<KnownSize> foreign_parent_inner_;
};

}  // namespace ui
