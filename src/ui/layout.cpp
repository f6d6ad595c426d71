#include "ui/layout.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iterator>
#include <limits>
#include <type_traits>

namespace ui {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Boxes nested deeper than any view nests them (a hostile text's) are laid out as empty: each
// level of the walk down takes kilobytes of stack (more in a sanitizer build), and the walk must
// end within it. Counted per thread, over the engines of kept views too, which one walk enters in
// turn; the walk also stops short of 4 MiB of stack below where it began.
constexpr std::uint32_t kMaxLayoutDepth = 256;
constexpr std::uintptr_t kLayoutStackBudget = std::uintptr_t{4} << 20;
thread_local std::uint32_t layout_depth = 0;
thread_local std::uintptr_t layout_stack_top = 0;
struct LayoutLevel {
  LayoutLevel() {
    if (layout_depth++ == 0) layout_stack_top = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  }
  ~LayoutLevel() { --layout_depth; }
  LayoutLevel(const LayoutLevel&) = delete;
  LayoutLevel& operator=(const LayoutLevel&) = delete;
  static bool too_deep() {
    if (layout_depth >= kMaxLayoutDepth) return true;
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    return layout_depth > 0 && here < layout_stack_top && layout_stack_top - here > kLayoutStackBudget;
  }
};

bool is_row(FlexDirection d) { return d == FlexDirection::Row || d == FlexDirection::RowReverse; }
bool is_reverse(FlexDirection d) {
  return d == FlexDirection::RowReverse || d == FlexDirection::ColumnReverse;
}

// Max first, then min: a min larger than the max wins, as in CSS.
float clamp_opt(float v, std::optional<float> lo, std::optional<float> hi) {
  if (hi) v = std::min(v, *hi);
  if (lo) v = std::max(v, *lo);
  return v;
}

AvailableSpace shrink_space(AvailableSpace a, float by) {
  if (a.is_definite()) return AvailableSpace::definite(std::max(0.0f, a.value - by));
  return a;
}

// The least space offered to a node for which `shrink_space(offer, by)` is at least `least`.
float least_before(float least, float by) {
  return least > 0 ? least + by : -std::numeric_limits<float>::infinity();
}

// Every layout of every engine gets its own number: measure budgets are per layout, and the
// engine of a kept view is asked its questions within the layout of the window's engine.
std::uint64_t layouts = 0;

}  // namespace

// One in-flow child of the container being laid out. Made for every child of every container
// each time it is laid out: the members without an initial value are set before they are read
// (filling a list's thousands of items with zeros first is measurable).
struct LayoutEngine::Item {
  LayoutId id;
  const NodeStyle* style;
  Edges<float> margin;
  bool auto_main_start, auto_main_end;
  bool auto_cross_start, auto_cross_end;
  float margin_main, margin_cross;
  float pb_main, pb_cross;
  std::optional<float> min_main, max_main, min_cross, max_cross;
  std::optional<float> cross_style;
  bool min_main_auto;
  bool content_basis = false;
  std::optional<float> auto_min;
  float base, hyp, target, cross;
  float main_pos, cross_pos;
  Align align;
  bool frozen;
  bool fitted = false;  // left out, or kept to what it shows, where its row was short of room
  float natural = 0;    // its content's width when that is more than the room its base was cut to
  float violation;
};

LayoutEngine::NodeStyle LayoutEngine::node_style(const Style& style) {
  NodeStyle n;
  // Cleared first and filled field by field, never copying a value's padding: equal styles then
  // hash and compare as bytes.
  std::memset(static_cast<void*>(&n), 0, sizeof n);
  auto length = [](Length& to, const Length& from) {
    to.kind = from.kind;
    to.value = from.value + 0.0f;  // -0 is 0
  };
  auto edges = [&](Edges<Length>& to, const Edges<Length>& from) {
    length(to.top, from.top);
    length(to.right, from.right);
    length(to.bottom, from.bottom);
    length(to.left, from.left);
  };
  if (style.rare) {
    const RareStyle& rare = *style.rare;
    edges(n.inset, rare.inset);
    length(n.max_width, rare.max_width);
    length(n.max_height, rare.max_height);
    edges(n.margin, rare.margin);
    if (rare.aspect_ratio) n.aspect_ratio.emplace(*rare.aspect_ratio + 0.0f);
    n.drops_whole = rare.drops_whole;
    n.shrink_wrap = rare.shrink_wrap;
  } else {
    // Cleared, the rest already says what the defaults do (automatic insets and maximum sizes,
    // no proportions): margins are zero pixels.
    n.margin.top.kind = n.margin.right.kind = n.margin.bottom.kind = n.margin.left.kind = Length::Kind::Px;
  }
  length(n.width, style.width);
  length(n.height, style.height);
  length(n.min_width, style.min_width);
  length(n.min_height, style.min_height);
  edges(n.padding, style.padding);
  n.border_widths.top = style.border_widths.top + 0.0f;
  n.border_widths.right = style.border_widths.right + 0.0f;
  n.border_widths.bottom = style.border_widths.bottom + 0.0f;
  n.border_widths.left = style.border_widths.left + 0.0f;
  length(n.gap_x, style.gap_x);
  length(n.gap_y, style.gap_y);
  length(n.flex_basis, style.flex_basis);
  n.flex_grow = style.flex_grow + 0.0f;
  n.flex_shrink = style.flex_shrink + 0.0f;
  n.display = style.display;
  n.position = style.position;
  n.flex_direction = style.flex_direction;
  n.flex_wrap = style.flex_wrap;
  n.align_items = style.align_items;
  n.align_self = style.align_self;
  n.align_content = style.align_content;
  n.justify_content = style.justify_content;
  n.overflow_x = style.overflow_x;
  n.overflow_y = style.overflow_y;
  if (n.display == Display::Block) {
    // Block flow is the one column it can be: what the flex settings would change is set aside.
    n.flex_direction = FlexDirection::Column;
    n.flex_wrap = FlexWrap::NoWrap;
    n.align_items = n.align_content = Align::Stretch;
    n.justify_content = Justify::Start;
    n.gap_x.kind = n.gap_y.kind = Length::Kind::Px;
    n.gap_x.value = n.gap_y.value = 0.0f;
  }
  return n;
}

namespace {

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h * 0xBF58476D1CE4E5B9ull;
}

// Spreads every bit of `h` into the low ones, which pick a table slot.
std::uint64_t finish(std::uint64_t h) {
  h ^= h >> 31;
  h *= 0x94D049BB133111EBull;
  return h ^ (h >> 29);
}

// Adding zero turns -0 into 0: equal values hash alike.
std::uint64_t float_bits(float f) { return std::bit_cast<std::uint32_t>(f + 0.0f); }

}  // namespace

std::uint32_t LayoutEngine::intern(const NodeStyle& s, LayoutId id) {
  // A tree built as before has the style of the node at its place before.
  if (before_.valid) {
    const std::int64_t guess = std::int64_t{id} + before_.shift;
    if (guess >= 0 && guess < static_cast<std::int64_t>(before_.nodes.size())) {
      const std::uint32_t k = before_.nodes[guess].style;
      if (std::memcmp(&styles_[k], &s, sizeof s) == 0) return k;
    }
  }
  // Each 8 bytes times its own odd number, summed: the products do not wait on each other.
  constexpr std::size_t kWords = sizeof(NodeStyle) / 8;
  std::uint64_t words[kWords + 1] = {};
  std::memcpy(words, &s, sizeof s);
  std::uint64_t h = 0, factor = 0x9E3779B97F4A7C15ull;
  for (std::size_t i = 0; i < kWords + (sizeof s % 8 ? 1 : 0); ++i) {
    h += words[i] * factor;
    factor += 0xD6E8FEB86659FD93ull * 2;  // stays odd
  }
  h = finish(h);
  if (style_slots_.empty()) style_slots_.assign(64, kNone);
  std::size_t mask = style_slots_.size() - 1;
  std::size_t i = h & mask;
  for (;; i = (i + 1) & mask) {
    const std::uint32_t k = style_slots_[i];
    if (k == kNone) break;
    if (style_hashes_[k] == h && std::memcmp(&styles_[k], &s, sizeof s) == 0) return k;
  }
  const auto k = static_cast<std::uint32_t>(styles_.size());
  styles_.push_back(s);
  style_hashes_.push_back(h);
  if ((styles_.size() + 1) * 2 > style_slots_.size()) {
    style_slots_.assign(style_slots_.size() * 2, kNone);
    mask = style_slots_.size() - 1;
    for (std::uint32_t j = 0; j < styles_.size(); ++j) {
      std::size_t at = style_hashes_[j] & mask;
      while (style_slots_[at] != kNone) at = (at + 1) & mask;
      style_slots_[at] = j;
    }
  } else {
    style_slots_[i] = k;
  }
  return k;
}

LayoutId LayoutEngine::push_node(Node n, const NodeStyle& style, bool keyed) {
  const auto id = static_cast<LayoutId>(nodes_.size());
  n.style = intern(style, id);
  // What decides the subtree's layout, in one number: its style, its kind and leaf's key, and
  // its children's numbers in order. Zero: it may not take a layout from the tree before (it
  // holds a node laid out elsewhere, or a leaf without a key).
  std::uint64_t h = 0;
  if (keyed && !n.opaque_inside) {
    h = mix(n.style, std::uint64_t{static_cast<std::uint8_t>(n.kind)} | std::uint64_t{n.child_count} << 8);
    if (n.kind == NodeKind::Measured) {
      const MeasureKey& k = keys_[n.first_child];
      h = mix(h, reinterpret_cast<std::uintptr_t>(k.family));
      h = mix(h, float_bits(k.values[0]) << 32 | float_bits(k.values[1]));
      h = mix(h, float_bits(k.values[2]) << 4 | std::uint64_t{n.reads_width} | std::uint64_t{n.reads_height} << 1 |
                     std::uint64_t{n.natural_when_room} << 2 | std::uint64_t{n.width_free_of_height} << 3);
    }
    for (std::uint32_t k = 0; k < n.child_count && h; ++k) {
      const std::uint64_t c = hashes_[children_[n.first_child + k]];
      h = c ? mix(h, c) : 0;
    }
    if (h) h = finish(h) | 1;  // never zero when it counts
  }
  nodes_.push_back(n);
  // What laying the node out finds is made room for when the tree is first laid out: a tree
  // built again whole takes the list of the tree before instead, and a long list would otherwise
  // write a hundred bytes a node for nothing.
  hashes_.push_back(h);
  was_.push_back(kNone);
  if (h && before_.valid) take_from_before(id);
  return id;
}

LayoutId LayoutEngine::Before::find(LayoutId id, std::uint64_t hash) {
  const std::int64_t guess = std::int64_t{id} + shift;
  if (guess >= 0 && guess < static_cast<std::int64_t>(nodes.size()) && hashes[guess] == hash)
    return static_cast<LayoutId>(guess);
  if (!indexed) {
    indexed = true;
    const std::size_t n = nodes.size();
    std::size_t slots = 64;
    while (slots < 2 * n) slots *= 2;
    index.assign(slots, kNone);
    const std::size_t mask = slots - 1;
    for (LayoutId k = 0; k < n; ++k) {
      const std::uint64_t h = hashes[k];
      if (!h) continue;
      // The first of equal subtrees stands for them all.
      for (std::size_t i = h & mask;; i = (i + 1) & mask) {
        if (index[i] == kNone) {
          index[i] = k;
          break;
        }
        if (hashes[index[i]] == h) break;
      }
    }
  }
  const std::size_t mask = index.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const LayoutId found = index[i];
    if (found == kNone) return kNone;
    if (hashes[found] == hash) {
      shift = std::int64_t{found} - std::int64_t{id};
      return found;
    }
  }
}

bool LayoutEngine::same_node(LayoutId id, LayoutId old) const {
  const Node& n = nodes_[id];
  const Node& o = before_.nodes[old];
  // Shadows do not change the layout, but a node takes its ink with it, which they reach into.
  if (hashes_[id] != before_.hashes[old] || n.style != o.style || n.kind != o.kind ||
      n.child_count != o.child_count || n.must_visit != o.must_visit || n.reads_width != o.reads_width ||
      n.reads_height != o.reads_height || n.natural_when_room != o.natural_when_room ||
      n.width_free_of_height != o.width_free_of_height || n.uses_base_width != o.uses_base_width ||
      n.uses_base_height != o.uses_base_height || id - n.first_desc != old - o.first_desc ||
      n.has_shadows != o.has_shadows || n.shadow_reach != o.shadow_reach)
    return false;
  if (n.kind == NodeKind::Measured) return keys_[n.first_child] == before_.keys[o.first_child];
  // Its children at the same places in its subtree, which they fill: the subtree is the id
  // range [first_desc, id], and a node in it that is not a descendant would be laid out apart.
  LayoutId next = n.first_desc;
  for (std::uint32_t k = 0; k < n.child_count; ++k) {
    const LayoutId c = children_[n.first_child + k];
    const LayoutId oc = before_.children[o.first_child + k];
    if (nodes_[c].first_desc != next || c - n.first_desc != oc - o.first_desc) return false;
    next = c + 1;
  }
  return next == id;
}

bool LayoutEngine::same_subtree(LayoutId id, LayoutId old) const {
  const LayoutId first = nodes_[id].first_desc, old_first = before_.nodes[old].first_desc;
  if (id - first != old - old_first) return false;
  for (LayoutId k = 0; k <= id - first; ++k)
    if (!same_node(first + k, old_first + k)) return false;
  return true;
}

void LayoutEngine::take_results(LayoutId id) {
  // The subtree's nodes lie in the same order as those of the one it equals.
  const LayoutId first = nodes_[id].first_desc, old_first = before_.nodes[was_[id]].first_desc;
  // The whole tree equal to the whole tree before, node for node (a list built again unchanged):
  // the results are handed over rather than copied, 104 bytes a node. The tree before is then
  // left without results, so nothing added later takes any from it.
  const bool whole = first == 0 && old_first == 0 && id + 1 == nodes_.size() &&
                     before_.laid.size() == nodes_.size() && before_.nodes.size() == nodes_.size();
  if (whole) {
    laid_.swap(before_.laid);
    before_.valid = false;
  } else if (laid_.size() < nodes_.size()) {
    laid_.resize(nodes_.size());
  }
  for (LayoutId d = first; d <= id; ++d) {
    Node& n = nodes_[d];
    if (!whole) laid_[d] = before_.laid[old_first + (d - first)];
    // Equal to its node before but for where its children and subtree lie in this tree's lists,
    // and for its answers, kept in this tree's table (none yet): the rest, what laying it out
    // found among it, is taken whole.
    Node o = before_.nodes[old_first + (d - first)];
    o.first_child = n.first_child;
    o.first_desc = n.first_desc;
    o.kept_width = n.kept_width;
    o.kept_height = n.kept_height;
    n = o;
    was_[d] = kNone;
  }
}

void LayoutEngine::take_from_before(LayoutId id) {
  if (before_.rem_size != rem_size_ || before_.shortcuts != shortcuts_) return;
  const LayoutId old = before_.find(id, hashes_[id]);
  if (old == kNone || !same_node(id, old)) return;
  const Node& n = nodes_[id];
  const Node& o = before_.nodes[old];
  // Each child equals the child at its place before: it was found to (equal leaves all find
  // the first of them, so it may have found another), or is compared now.
  for (std::uint32_t k = 0; k < n.child_count; ++k) {
    const LayoutId c = children_[n.first_child + k];
    const LayoutId oc = before_.children[o.first_child + k];
    if (was_[c] != oc && !same_subtree(c, oc)) return;
  }
  // Its layout is taken when it is first laid out: a node no one lays out keeps none.
  was_[id] = old;
}

void LayoutEngine::set_must_visit(LayoutId id) {
  Node& n = nodes_[id];
  if (n.must_visit) return;
  n.must_visit = true;
  // Marked once laid out: its parents are among the nodes after it, and their `visit` must
  // take it in when the ink is next found.
  if (n.ink_kept)
    for (LayoutId k = id; k < nodes_.size(); ++k) nodes_[k].ink_kept = false;
  if (!before_.valid) return;
  // Marked as it is added, before any parent: it is matched again as what it is now. Marked
  // later, whatever was to take a layout after it (its parents among them) lays out afresh.
  for (LayoutId later = id + 1; later < nodes_.size(); ++later) was_[later] = kNone;
  was_[id] = kNone;
  if (hashes_[id]) take_from_before(id);
}

LayoutEngine::Node LayoutEngine::node_for(const NodeStyle& style) {
  auto fraction = [](const Length& l) { return l.kind == Length::Kind::Fraction; };
  Node n;
  // Padding on every side takes a fraction of the width.
  n.uses_base_width = fraction(style.width) || fraction(style.min_width) || fraction(style.max_width) ||
                      fraction(style.padding.top) || fraction(style.padding.right) ||
                      fraction(style.padding.bottom) || fraction(style.padding.left);
  n.uses_base_height = fraction(style.height) || fraction(style.min_height) || fraction(style.max_height);
  return n;
}

LayoutEngine::Question LayoutEngine::question(LayoutId id, const KnownSize& known, const AvailableSize& available,
                                              const KnownSize& parent_inner, bool content_only) const {
  using Axis = Question::Axis;
  // Adding zero turns -0 into 0, so equal questions hash alike.
  auto axis = [](std::optional<float> k, AvailableSpace a, float& value) {
    if (k) {
      value = *k + 0.0f;
      return Axis::Known;
    }
    switch (a.kind) {
      case AvailableSpace::Kind::Definite: value = a.value + 0.0f; return Axis::Definite;
      case AvailableSpace::Kind::MinContent: return Axis::MinContent;
      case AvailableSpace::Kind::MaxContent: return Axis::MaxContent;
    }
    return Axis::MaxContent;
  };
  const Node& n = nodes_[id];
  Question q;
  q.width_axis = axis(known.width, available.width, q.width);
  q.height_axis = axis(known.height, available.height, q.height);
  if (n.uses_base_width && parent_inner.width) {
    q.has_base_width = true;
    q.base_width = *parent_inner.width + 0.0f;
  }
  if (n.uses_base_height && parent_inner.height) {
    q.has_base_height = true;
    q.base_height = *parent_inner.height + 0.0f;
  }
  q.content_only = content_only;
  return q;
}

std::size_t LayoutEngine::Answers::hash(LayoutId id, const Question& q) {
  auto bits = [](float f) { return std::uint64_t{std::bit_cast<std::uint32_t>(f)}; };
  auto kind = [](Question::Axis a) { return std::uint64_t{static_cast<std::uint8_t>(a)}; };
  std::uint64_t x = (bits(q.width) << 32 | bits(q.height)) ^ (std::uint64_t{id} * 0x9E3779B97F4A7C15ull) ^
                    (bits(q.base_width) << 32 | bits(q.base_height)) * 0xD6E8FEB86659FD93ull ^
                    (kind(q.width_axis) << 7 | kind(q.height_axis) << 3 | std::uint64_t{q.has_base_width} << 2 |
                     std::uint64_t{q.has_base_height} << 1 | std::uint64_t{q.content_only} |
                     std::uint64_t{q.width_only} << 11);
  x ^= x >> 31;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 29;
  return static_cast<std::size_t>(x);
}

const LayoutEngine::Answer* LayoutEngine::Answers::find(LayoutId id, const Question& q) const {
  if (slots_.empty()) return nullptr;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash(id, q) & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.id == kEmpty) return nullptr;
    if (s.id == id && s.q == q) return &s.answer;
  }
}

void LayoutEngine::Answers::store(LayoutId id, const Question& q, const Answer& answer) {
  if ((used_ + 1) * 4 > slots_.size() * 3) grow();
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash(id, q) & mask;; i = (i + 1) & mask) {
    Slot& s = slots_[i];
    if (s.id == kEmpty) {
      s = Slot{id, q, answer};
      ++used_;
      return;
    }
    if (s.id == id && s.q == q) {
      s.answer = answer;
      return;
    }
  }
}

void LayoutEngine::Answers::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(std::max<std::size_t>(64, old.size() * 2), Slot{});
  used_ = 0;
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& o : old) {
    if (o.id == kEmpty) continue;
    std::size_t i = hash(o.id, o.q) & mask;
    while (slots_[i].id != kEmpty) i = (i + 1) & mask;
    slots_[i] = o;
    ++used_;
  }
}

void LayoutEngine::Answers::clear() {
  if (used_ == 0) return;
  std::fill(slots_.begin(), slots_.end(), Slot{});
  used_ = 0;
}

void LayoutEngine::Answers::drop_from(LayoutId count) {
  // Removing from an open-addressed table breaks probe chains: keep the rest and rebuild.
  std::vector<Slot> kept;
  for (const Slot& s : slots_)
    if (s.id != kEmpty && s.id < count) kept.push_back(s);
  if (kept.size() == used_) return;
  clear();
  used_ = 0;
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& k : kept) {
    std::size_t i = hash(k.id, k.q) & mask;
    while (slots_[i].id != kEmpty) i = (i + 1) & mask;
    slots_[i] = k;
    ++used_;
  }
}

void LayoutEngine::clear() {
  // The tree goes to `before_`, indexed by subtree, and the tree before that is dropped.
  before_.valid = !nodes_.empty();
  before_.rem_size = rem_size_;
  before_.shortcuts = shortcuts_;
  std::swap(before_.nodes, nodes_);
  std::swap(before_.laid, laid_);
  std::swap(before_.children, children_);
  std::swap(before_.keys, keys_);
  std::swap(before_.hashes, hashes_);
  // Styles are kept while they stay few beside the tree; past that they start afresh, and with
  // them the tree before, whose styles are named by their old numbers.
  if (styles_.size() > 4 * before_.nodes.size() + 1024) {
    styles_.clear();
    style_hashes_.clear();
    style_slots_.clear();
    before_.valid = false;
  }
  before_.indexed = false;
  before_.shift = 0;
  nodes_.clear();
  laid_.clear();
  children_.clear();
  keys_.clear();
  hashes_.clear();
  // The lists given back are those of the tree before last (none, the first time): given the
  // room of the tree before, the next tree does not grow them node by node.
  nodes_.reserve(before_.nodes.capacity());
  laid_.reserve(before_.laid.capacity());
  children_.reserve(before_.children.capacity());
  keys_.reserve(before_.keys.capacity());
  hashes_.reserve(before_.hashes.capacity());
  was_.clear();
  measures_.clear();
  foreigns_.clear();
  answers_.clear();
  probes_.clear();
  built_anew_ = true;
}

void LayoutEngine::truncate(std::size_t count) {
  if (count >= nodes_.size()) return;
  nodes_.resize(count);
  if (laid_.size() > count) laid_.resize(count);
  hashes_.resize(count);
  was_.resize(count);
  std::size_t kids = 0, measures = 0, foreigns = 0;
  for (const Node& n : nodes_) {
    switch (n.kind) {
      case NodeKind::Container: kids = std::max<std::size_t>(kids, n.first_child + n.child_count); break;
      case NodeKind::Measured: measures = std::max<std::size_t>(measures, n.first_child + 1); break;
      case NodeKind::Foreign: foreigns = std::max<std::size_t>(foreigns, n.first_child + 1); break;
    }
  }
  children_.resize(std::min(children_.size(), kids));
  measures_.resize(std::min(measures_.size(), measures));
  keys_.resize(measures_.size());
  foreigns_.resize(std::min(foreigns_.size(), foreigns));
  answers_.drop_from(static_cast<LayoutId>(count));
  std::erase_if(probes_, [count](const auto& p) { return p.first >= count; });
}

void LayoutEngine::trim() {
  // Room for an eighth more is kept: a list that grows by a row a frame (rows streaming in)
  // would otherwise grow every list of the engine by half again and give the room back, copying
  // them twice, every frame.
  auto fit = [](auto& v) {
    if (v.capacity() <= v.size() + v.size() / 4 + 16) return;
    std::remove_reference_t<decltype(v)> kept;
    kept.reserve(v.size() + v.size() / 8 + 16);
    kept.insert(kept.end(), std::make_move_iterator(v.begin()), std::make_move_iterator(v.end()));
    v.swap(kept);
  };
  fit(nodes_);
  fit(laid_);
  fit(hashes_);
  fit(was_);
  fit(children_);
  fit(measures_);
  fit(keys_);
  fit(foreigns_);
  // The answers are left as they are: an engine about to be laid out anew (just cleared and
  // filled) would only grow its table again, and it never holds more than a bounded number.
}

LayoutId LayoutEngine::add_foreign(LayoutEngine& engine, LayoutId root) {
  const NodeStyle& style = engine.style_of(root);
  Node n = node_for(style);
  n.kind = NodeKind::Foreign;
  n.opaque_inside = true;
  n.first_child = static_cast<std::uint32_t>(foreigns_.size());
  n.first_desc = static_cast<LayoutId>(nodes_.size());
  foreigns_.push_back({&engine, root});
  return push_node(n, style, false);
}

Size LayoutEngine::compute_as_foreign(LayoutId root, KnownSize known, AvailableSize available,
                                      KnownSize parent_inner, bool perform) {
  // Answers kept from earlier frames hold: a question names all its answer depends on.
  layout_number_ = layouts;
  const Node& r = nodes_[root];
  // Built anew, it is laid out anew as far as its readers know, whatever its nodes took from the
  // tree before.
  const bool unchanged = perform && !built_anew_ && r.has_performed &&
                         laid_[root].performed == question(root, known, available, parent_inner, false);
  // Built again, a root that takes the layout of the tree before and is asked what that tree
  // was asked takes every node's results, ink among them, and is laid out no further: the ink
  // pass would find them all again.
  bool copied = false;
  if (perform && built_anew_ && was_[root] != kNone) {
    take_results(root);  // may hand this tree the results of the tree before
    copied = r.has_performed && laid_[root].performed == question(root, known, available, parent_inner, false);
  }
  const Size s = compute_node(root, known, available, parent_inner, perform);
  if (perform) built_anew_ = false;
  if (perform && !unchanged) {
    laid_[root].bounds = {{0, 0}, s};
    if (!copied) update_ink(nodes_[root].first_desc, root);
    next_generation();
  }
  return s;
}

void LayoutEngine::next_generation() {
  // One counter for all engines, so that no two layouts anywhere share a number.
  static std::uint64_t counter = 0;
  generation_ = ++counter;
}

std::optional<Point> LayoutEngine::position_in(LayoutId ancestor, LayoutId node) const {
  if (ancestor >= nodes_.size() || node >= nodes_.size()) return std::nullopt;
  const auto holds = [&](LayoutId id) { return nodes_[id].first_desc <= node && node <= id; };
  Point at;
  LayoutId cur = ancestor;
  while (cur != node) {
    if (!holds(cur)) return std::nullopt;
    const Node& n = nodes_[cur];
    if (n.kind != NodeKind::Container || n.child_count == 0) return std::nullopt;
    const auto first = children_.begin() + n.first_child;
    const auto last = first + n.child_count;
    // Children are added before their parent, in order: the one holding `node` is the first
    // whose id is not below it. A tree built otherwise is searched in full.
    auto it = std::lower_bound(first, last, node);
    if (it == last || !holds(*it)) it = std::find_if(first, last, holds);
    if (it == last) return std::nullopt;
    cur = *it;
    at = at + laid_[cur].bounds.origin;
  }
  return at;
}

std::pair<std::uint32_t, std::uint32_t> LayoutEngine::children_within(LayoutId id, Bounds area) const {
  const Node& n = nodes_[id];
  if (n.kind != NodeKind::Container) return {0, 0};
  const std::uint32_t count = n.child_count;
  if (!n.ordered_x && !n.ordered_y) return {0, count};
  const bool y = n.ordered_y;
  auto ink = [&](std::uint32_t k) { return ink_bounds(children_[n.first_child + k]); };
  auto start = [y](const Bounds& b) { return y ? b.top() : b.left(); };
  auto end = [y](const Bounds& b) { return y ? b.bottom() : b.right(); };
  // Ends never go back, so those ending before the area form a prefix; starts never go back,
  // so those starting after it form a suffix.
  std::uint32_t lo = 0, hi = count;
  while (lo < hi) {
    const std::uint32_t mid = lo + (hi - lo) / 2;
    if (end(ink(mid)) < start(area)) lo = mid + 1;
    else hi = mid;
  }
  std::uint32_t first = lo;
  hi = count;
  while (lo < hi) {
    const std::uint32_t mid = lo + (hi - lo) / 2;
    if (start(ink(mid)) <= end(area)) lo = mid + 1;
    else hi = mid;
  }
  return {first, lo};
}

void LayoutEngine::update_ink(LayoutId first, LayoutId last) {
  // Children come before their parents, so one pass in id order sees every child done. A
  // subtree not laid out afresh since its ink was found keeps it (most of a list built again
  // with one row changed): only the nodes laid out anew, the changed row's and its parents',
  // are looked at. Another engine's root may have changed without this node being asked.
  for (LayoutId id = first; id <= last && id < nodes_.size(); ++id) {
    Node& n = nodes_[id];
    if (n.ink_kept && n.kind != NodeKind::Foreign) continue;
    n.ink_kept = true;
    Laid& nl = laid_[id];
    const NodeStyle& s = styles_[n.style];
    Bounds ink{{0, 0}, nl.bounds.size};
    bool visit = n.must_visit;
    if (n.kind == NodeKind::Foreign) {
      const Foreign& f = foreigns_[n.first_child];
      // Not laid out yet (its node here never was either): it has no ink.
      ink = f.root < f.engine->laid_.size() ? f.engine->laid_[f.root].ink : Bounds{};
      visit = visit || f.engine->nodes_[f.root].visit;
    } else if (s.display == Display::None) {
      ink = {};
    } else {
      auto grow = [&ink](const Bounds& b) {
        if (b.size.width <= 0 && b.size.height <= 0) return;
        ink = Bounds::from_ltrb(std::min(ink.left(), b.left()), std::min(ink.top(), b.top()),
                                std::max(ink.right(), b.right()), std::max(ink.bottom(), b.bottom()));
      };
      if (n.kind == NodeKind::Measured) grow(Bounds{{0, 0}, nl.content});
      if (n.has_shadows) {
        const float reach = n.shadow_reach;
        grow(Bounds::from_ltrb(-reach, -reach, nl.bounds.size.width + reach, nl.bounds.size.height + reach));
      }
      const bool clip_x = s.overflow_x != Overflow::Visible, clip_y = s.overflow_y != Overflow::Visible;
      bool ordered_x = true, ordered_y = true;
      float left = -kInf, right = -kInf, top = -kInf, bottom = -kInf;  // of the child before
      for (std::uint32_t k = 0; n.kind == NodeKind::Container && k < n.child_count; ++k) {
        const LayoutId cid = children_[n.first_child + k];
        const Node& c = nodes_[cid];
        visit = visit || c.visit;
        Bounds b = laid_[cid].ink.translated(laid_[cid].bounds.origin);
        if (c.visit) ordered_x = ordered_y = false;
        if (b.left() < left || b.right() < right) ordered_x = false;
        if (b.top() < top || b.bottom() < bottom) ordered_y = false;
        left = b.left(), right = b.right(), top = b.top(), bottom = b.bottom();
        if (clip_x) b = Bounds::from_ltrb(std::max(b.left(), 0.0f), b.top(),
                                          std::min(b.right(), nl.bounds.size.width), b.bottom());
        if (clip_y) b = Bounds::from_ltrb(b.left(), std::max(b.top(), 0.0f), b.right(),
                                          std::min(b.bottom(), nl.bounds.size.height));
        if (b.size.width > 0 && b.size.height > 0) grow(b);
      }
      n.ordered_x = n.kind == NodeKind::Container && ordered_x;
      n.ordered_y = n.kind == NodeKind::Container && ordered_y;
    }
    nl.ink = ink;
    n.visit = visit;
  }
}

namespace {

// How far a style's box shadows reach past its box: each spreads as a square around it, so the
// one reaching furthest covers the rest.
float shadow_reach(const Style& style) {
  float reach = 0;
  for (const auto& sh : style.box_shadows)
    reach = std::max(reach, sh.blur + std::abs(sh.spread) + std::max(std::abs(sh.offset.x), std::abs(sh.offset.y)));
  return reach;
}

}  // namespace

LayoutId LayoutEngine::add(const Style& style, std::span<const LayoutId> children) {
  const NodeStyle copy = node_style(style);
  Node n = node_for(copy);
  n.has_shadows = !style.box_shadows.empty();
  if (n.has_shadows) n.shadow_reach = shadow_reach(style);
  n.first_child = static_cast<std::uint32_t>(children_.size());
  n.child_count = static_cast<std::uint32_t>(children.size());
  n.first_desc = static_cast<LayoutId>(nodes_.size());
  for (LayoutId c : children) n.first_desc = std::min(n.first_desc, nodes_[c].first_desc);
  // A column that wraps breaks its lines by its height, and so its width follows it. Children
  // left out of the flow (absolute or not shown) do not size it.
  n.width_free_of_height = copy.display != Display::None && !copy.aspect_ratio &&
                           (is_row(copy.flex_direction) || copy.flex_wrap == FlexWrap::NoWrap);
  for (LayoutId c : children) {
    n.width_free_of_height = n.width_free_of_height &&
                             (nodes_[c].width_free_of_height || style_of(c).display == Display::None ||
                              style_of(c).position == Position::Absolute);
    n.opaque_inside = n.opaque_inside || nodes_[c].opaque_inside;
  }
  children_.insert(children_.end(), children.begin(), children.end());
  return push_node(n, copy, true);
}

LayoutId LayoutEngine::add_measured(const Style& style, MeasureFn measure, MeasureUses uses, const MeasureKey& key) {
  keys_.push_back(key);
  return add_measured(style, std::move(measure), std::optional<MeasureUses>(uses));
}

LayoutId LayoutEngine::add_measured(const Style& style, MeasureFn measure, std::optional<MeasureUses> uses) {
  const NodeStyle copy = node_style(style);
  Node n = node_for(copy);
  n.has_shadows = !style.box_shadows.empty();
  if (n.has_shadows) n.shadow_reach = shadow_reach(style);
  n.unknown_uses = !uses;
  n.opaque_inside = !uses;
  n.reads_width = uses ? uses->available_width : true;
  n.reads_height = uses ? uses->available_height : true;
  n.natural_when_room = uses && uses->natural_when_room;
  n.width_free_of_height = uses && !uses->width_follows_height && copy.display != Display::None && !copy.aspect_ratio;
  n.kind = NodeKind::Measured;
  n.first_child = static_cast<std::uint32_t>(measures_.size());
  n.first_desc = static_cast<LayoutId>(nodes_.size());
  measures_.push_back(std::move(measure));
  // The keyed overload has pushed its key already.
  const bool keyed = keys_.size() == measures_.size() && keys_.back().family;
  if (keys_.size() < measures_.size()) keys_.emplace_back();
  return push_node(n, copy, keyed);
}

void LayoutEngine::compute(LayoutId root, Size available) {
  if (root >= nodes_.size()) return;
  layout_number_ = ++layouts;
  KnownSize window{available.width, available.height};
  Size s = compute_node(root, {}, {AvailableSpace::definite(available.width),
                                   AvailableSpace::definite(available.height)},
                        window, true);
  laid_[root].bounds = {{0, 0}, s};
  update_ink(nodes_[root].first_desc, root);
  built_anew_ = false;
  next_generation();
}

void LayoutEngine::compute(LayoutId root, KnownSize known, Size available) {
  if (root >= nodes_.size()) return;
  layout_number_ = ++layouts;
  Size s = compute_node(root, known, {AvailableSpace::definite(available.width),
                                      AvailableSpace::definite(available.height)},
                        KnownSize{available.width, available.height}, true);
  laid_[root].bounds = {{0, 0}, s};
  update_ink(nodes_[root].first_desc, root);
  built_anew_ = false;
  next_generation();
}

void LayoutEngine::Reach::add(const Reach& o) {
  if (kind == Kind::Exact || o.kind == Kind::None) return;
  if (o.kind == Kind::Exact) {
    kind = Kind::Exact;
  } else {
    least = kind == Kind::AtLeast ? std::max(least, o.least) : o.least;
    kind = Kind::AtLeast;
  }
}

bool LayoutEngine::answers(const Question& key, const Answer& answer, const Question& q, Uses* uses) {
  using Axis = Question::Axis;
  if (key.base_width != q.base_width || key.base_height != q.base_height ||
      key.has_base_width != q.has_base_width || key.has_base_height != q.has_base_height ||
      key.content_only != q.content_only || key.width_only != q.width_only)
    return false;
  // Along one axis: whether it answers, and how.
  auto along = [](Axis k, float kv, float least, Axis a, float v, Reach& reach) {
    switch (k) {
      case Axis::AnyKnown: return a == Axis::AnyKnown;
      case Axis::Any: return a != Axis::Known && a != Axis::AnyKnown;
      case Axis::AtLeast:
        reach = Reach::at_least(least);
        return a == Axis::MaxContent || (a == Axis::Definite && v >= least);
      default:
        if (k != Axis::Known) reach = Reach::exact();
        return k == a && kv == v;
    }
  };
  Reach w, h;
  if (!along(key.width_axis, key.width, answer.least_width, q.width_axis, q.width, w) ||
      !along(key.height_axis, key.height, answer.least_height, q.height_axis, q.height, h))
    return false;
  if (uses) {
    uses->width.add(w);
    uses->height.add(h);
  }
  return true;
}

const Size* LayoutEngine::find_answer(LayoutId id, Question q, Uses* uses) const {
  const Node& n = nodes_[id];
  if (n.has_first) {
    const Laid& l = laid_[id];
    if (answers(l.first_question, l.first, q, uses)) return &l.first.size;
  }
  if (!n.kept_width || !n.kept_height) return nullptr;
  using Axis = Question::Axis;
  // Along each axis the answer may have been kept for any offer, for offers of enough space, or
  // for this offer alone: the most general first, skipping keys the node has nothing under.
  auto keys = [](Axis a, unsigned kept, Axis (&out)[3]) -> int {
    int k = 0;
    const bool open = a != Axis::Known && a != Axis::AnyKnown;
    if (open && (kept & kForAny)) out[k++] = Axis::Any;
    if (open && a != Axis::MinContent && (kept & kForAtLeast)) out[k++] = Axis::AtLeast;
    if (kept & kForThis) out[k++] = a;
    return k;
  };
  auto reach = [](Axis key, float least) {
    switch (key) {
      case Axis::Known:
      case Axis::AnyKnown:
      case Axis::Any: return Reach{};
      case Axis::AtLeast: return Reach::at_least(least);
      default: return Reach::exact();
    }
  };
  Axis wk[3], hk[3];
  const int nw = keys(q.width_axis, n.kept_width, wk), nh = keys(q.height_axis, n.kept_height, hk);
  for (int i = 0; i < nw; ++i) {
    for (int j = 0; j < nh; ++j) {
      Question k = q;
      if (wk[i] != q.width_axis) k.width_axis = wk[i], k.width = 0;
      if (hk[j] != q.height_axis) k.height_axis = hk[j], k.height = 0;
      const Answer* a = answers_.find(id, k);
      if (!a) continue;
      if (wk[i] == Axis::AtLeast && q.width_axis == Axis::Definite && !(q.width >= a->least_width)) continue;
      if (hk[j] == Axis::AtLeast && q.height_axis == Axis::Definite && !(q.height >= a->least_height)) continue;
      if (uses) {
        uses->width.add(reach(wk[i], a->least_width));
        uses->height.add(reach(hk[j], a->least_height));
      }
      return &a->size;
    }
  }
  return nullptr;
}

void LayoutEngine::store_answer(LayoutId id, Question q, Size size, Uses uses) {
  using Axis = Question::Axis;
  Answer a{size};
  // The key an answer is kept under along one axis.
  auto key = [](Axis axis, float& value, const Reach& r, float& least) {
    if (axis == Axis::Known || axis == Axis::AnyKnown || r.kind == Reach::Kind::Exact) return axis;
    if (r.kind == Reach::Kind::None) {
      value = 0;
      return Axis::Any;
    }
    if (axis == Axis::MinContent) return axis;
    value = 0;
    least = r.least;
    return Axis::AtLeast;
  };
  q.width_axis = key(q.width_axis, q.width, uses.width, a.least_width);
  q.height_axis = key(q.height_axis, q.height, uses.height, a.least_height);
  Node& n = nodes_[id];
  if (!n.has_first) {
    n.has_first = true;
    laid_[id].first_question = q;
    laid_[id].first = a;
    return;
  }
  // A kept engine is asked new questions frame after frame (a window being resized): past a few
  // answers per node, start afresh rather than grow without end.
  if (answers_.size() >= 16 * nodes_.size() + 1024) {
    answers_.clear();
    for (Node& m : nodes_) m.kept_width = m.kept_height = 0;
  }
  answers_.store(id, q, a);
  auto kept_as = [](Axis key) {
    return key == Axis::Any ? kForAny : key == Axis::AtLeast ? kForAtLeast : kForThis;
  };
  n.kept_width = static_cast<std::uint8_t>(n.kept_width | kept_as(q.width_axis));
  n.kept_height = static_cast<std::uint8_t>(n.kept_height | kept_as(q.height_axis));
}

Size LayoutEngine::compute_node(LayoutId id, KnownSize known, AvailableSize available,
                                KnownSize parent_inner, bool perform, Uses* uses, bool width_only) {
  // Answers not worked out here are taken to depend on all the space on offer.
  auto assume_all = [&] {
    if (!uses) return;
    if (!known.width) uses->width.add(Reach::exact());
    if (!known.height) uses->height.add(Reach::exact());
  };
  if (was_[id] != kNone) take_results(id);
  if (laid_.size() < nodes_.size()) laid_.resize(nodes_.size());  // see push_node
  if (LayoutLevel::too_deep()) {
    if (perform) laid_[id].bounds.size = {};
    assume_all();
    return {};
  }
  const LayoutLevel level;
  Node& n = nodes_[id];
  if (n.kind == NodeKind::Foreign) {
    const Foreign f = foreigns_[n.first_child];
    const Size r = f.engine->compute_as_foreign(f.root, known, available, parent_inner, perform);
    if (perform) {
      Laid& m = laid_[id];
      m.bounds.size = r;
      m.content = f.engine->content_size(f.root);
    }
    assume_all();
    return r;
  }
  const Question q = question(id, known, available, parent_inner, false);
  // The question it was last laid out for answers measuring too.
  if (n.has_performed && laid_[id].performed == q) {
    assume_all();
    return laid_[id].performed_size;
  }
  Uses used;
  if (!perform) {
    Question key = q;
    float known_height = 0;  // the height to answer, when the answer is kept for any known height
    const bool any_height = shortcuts_ && n.width_free_of_height && known.height;
    if (any_height) {
      // Its width does not follow a height already decided, and the height it answers is that
      // height (no less than its padding and border): one answer serves every height it is
      // given. Nested containers are each given many heights as the ones around them try sizes.
      const NodeStyle& s = style_of(id);
      key.height_axis = Question::Axis::AnyKnown;
      key.height = 0;
      key.has_base_height = false;  // with the height known, no percentage of it is resolved
      key.base_height = 0;
      known_height = std::max(*known.height, resolve_or_zero(s.padding.top, parent_inner.width) +
                                                 resolve_or_zero(s.padding.bottom, parent_inner.width) +
                                                 s.border_widths.top + s.border_widths.bottom);
    }
    auto answered = [&](Size size) { return any_height ? Size{size.width, known_height} : size; };
    if (const Size* cached = find_answer(id, key, uses)) return answered(*cached);
    // Only a container does more for its height than for its width; a whole answer serves a
    // question for the width alone.
    if (shortcuts_ && width_only && n.kind == NodeKind::Container && n.child_count > 0 && !n.opaque_inside) {
      key.width_only = true;
      if (const Size* cached = find_answer(id, key, uses)) return answered(*cached);
    }
    const Size r = compute_flex(id, known, available, parent_inner, false, used, false, key.width_only);
    store_answer(id, key, r, used);
    if (uses) uses->add(used);
    return answered(r);
  }
  const Size r = compute_flex(id, known, available, parent_inner, perform, used);
  nodes_[id].has_performed = true;
  nodes_[id].ink_kept = false;
  Laid& m = laid_[id];
  m.performed = q;
  m.performed_size = r;
  m.bounds.size = r;
  if (uses) uses->add(used);
  return r;
}

Size LayoutEngine::probe(LayoutId id, const KnownSize& known, const AvailableSize& available, Reach& width,
                         Reach& height) {
  Probes& p = probes_[id];
  if (p.layout != layout_number_) {
    p.layout = layout_number_;
    p.count = 0;
  }
  const std::span<const Probe> asked(p.probes, p.count);
  for (const Probe& a : asked)
    if (a.known == known && a.available == available) {
      width = height = Reach::exact();
      return a.size;
    }
  if (p.count < kMeasureBudget) {
    const Size size = measures_[nodes_[id].first_child](known, available);
    p.probes[p.count++] = {known, available, size};
    width = height = Reach::exact();
    return size;
  }
  // The budget is spent. What the answers show: along an axis, whether two questions that
  // differed only in the space on offer along it ever got different answers.
  auto same_width = [](const Probe& a, const KnownSize& k, const AvailableSize& v) {
    return a.known.width == k.width && (k.width || a.available.width == v.width);
  };
  auto same_height = [](const Probe& a, const KnownSize& k, const AvailableSize& v) {
    return a.known.height == k.height && (k.height || a.available.height == v.height);
  };
  bool reads_width = false, reads_height = false;
  for (std::size_t i = 0; i < asked.size(); ++i)
    for (std::size_t j = i + 1; j < asked.size(); ++j) {
      const Probe &a = asked[i], &b = asked[j];
      if (a.size == b.size) continue;
      if (same_width(a, b.known, b.available)) reads_height = true;
      if (same_height(a, b.known, b.available)) reads_width = true;
    }
  // An answer to a question differing only along an axis the function does not read.
  for (const Probe& a : asked) {
    if (!reads_height && same_width(a, known, available)) {
      width = Reach::exact();
      height = {};
      return a.size;
    }
    if (!reads_width && same_height(a, known, available)) {
      width = {};
      height = Reach::exact();
      return a.size;
    }
  }
  // Its natural size, when it was asked for it, and every question with room for it got it.
  auto room = [](AvailableSpace a, float need) {
    return a.kind == AvailableSpace::Kind::MaxContent || (a.is_definite() && a.value >= need);
  };
  // (Along an axis it does not read, any space on offer is room.)
  auto roomy = [&](const KnownSize& k, const AvailableSize& v, Size need) {
    return !k.width && !k.height && (!reads_width || room(v.width, need.width)) &&
           (!reads_height || room(v.height, need.height));
  };
  const Probe* natural = nullptr;
  for (const Probe& a : asked)
    if (!a.known.width && !a.known.height &&
        (!reads_width || a.available.width.kind == AvailableSpace::Kind::MaxContent) &&
        (!reads_height || a.available.height.kind == AvailableSpace::Kind::MaxContent))
      natural = &a;
  if (natural && roomy(known, available, natural->size)) {
    bool holds = true;
    for (const Probe& a : asked)
      if (roomy(a.known, a.available, natural->size)) holds = holds && a.size == natural->size;
    if (holds) {
      width = reads_width ? Reach::at_least(natural->size.width) : Reach{};
      height = reads_height ? Reach::at_least(natural->size.height) : Reach{};
      return natural->size;
    }
  }
  // An answer that fits in less than the space it was given holds for any offer in between (a
  // text wraps the same): along one axis it reads, when its answers all agree with that.
  auto input = [](std::optional<float> k, AvailableSpace a) {
    if (k) return *k;
    switch (a.kind) {
      case AvailableSpace::Kind::Definite: return a.value;
      case AvailableSpace::Kind::MinContent: return 0.0f;
      case AvailableSpace::Kind::MaxContent: return 1e7f;
    }
    return 0.0f;
  };
  if (reads_width != reads_height) {
    const bool along_width = reads_width;
    auto offer = [&](const Probe& a) {
      return along_width ? input(a.known.width, a.available.width) : input(a.known.height, a.available.height);
    };
    auto took = [&](const Probe& a) { return along_width ? a.size.width : a.size.height; };
    auto fixed = [&](const Probe& a) { return along_width ? a.known.height : a.known.width; };
    auto covers = [&](const Probe& a, float v) { return took(a) <= v && v <= offer(a); };
    bool agree = true;
    for (const Probe& a : asked)
      for (const Probe& b : asked)
        if (fixed(a) == fixed(b) && covers(a, offer(b)) && !(a.size == b.size)) agree = false;
    const float v = along_width ? input(known.width, available.width) : input(known.height, available.height);
    const std::optional<float> f = along_width ? known.height : known.width;
    if (agree)
      for (const Probe& a : asked)
        if (fixed(a) == f && covers(a, v)) {
          (along_width ? width : height) = Reach::exact();
          return a.size;
        }
  }
  // Else the nearest question asked: the same sizes known, then the closest space on offer.
  // Along an axis it does not read, the space on offer plays no part.
  const Probe* best = nullptr;
  float best_distance = 0;
  for (const Probe& a : asked) {
    float d = 0;
    if (reads_width || a.known.width || known.width)
      d += (a.known.width.has_value() != known.width.has_value() ? 1e9f : 0.0f) +
           std::abs(input(a.known.width, a.available.width) - input(known.width, available.width));
    if (reads_height || a.known.height || known.height)
      d += (a.known.height.has_value() != known.height.has_value() ? 1e9f : 0.0f) +
           std::abs(input(a.known.height, a.available.height) - input(known.height, available.height));
    if (!best || d < best_distance) best = &a, best_distance = d;
  }
  width = reads_width ? Reach::exact() : Reach{};
  height = reads_height ? Reach::exact() : Reach{};
  return best->size;
}

Size LayoutEngine::compute_content(LayoutId id, KnownSize known, AvailableSize available,
                                   KnownSize parent_inner, Uses* uses) {
  // A kept view's content lives in its own engine; this node only stands for it.
  if (nodes_[id].kind == NodeKind::Foreign) {
    const Foreign f = foreigns_[nodes_[id].first_child];
    return f.engine->compute_content(f.root, known, available, parent_inner, uses);
  }
  if (was_[id] != kNone) take_results(id);
  if (laid_.size() < nodes_.size()) laid_.resize(nodes_.size());  // see push_node
  if (LayoutLevel::too_deep()) return {};
  const LayoutLevel level;
  const Question q = question(id, known, available, parent_inner, true);
  if (const Size* cached = find_answer(id, q, uses)) return *cached;
  Uses used;
  const Size r = compute_flex(id, known, available, parent_inner, false, used, true);
  store_answer(id, q, r, used);
  if (uses) uses->add(used);
  return r;
}

Size LayoutEngine::compute_flex(LayoutId id, KnownSize known, AvailableSize available,
                                KnownSize parent_inner, bool perform, Uses& uses, bool content_only,
                                bool width_only) {
  const NodeStyle& s = style_of(id);
  if (s.display == Display::None) return {0, 0};
  const auto pw = parent_inner.width, ph = parent_inner.height;

  Edges<float> pad{resolve_or_zero(s.padding.top, pw), resolve_or_zero(s.padding.right, pw),
                   resolve_or_zero(s.padding.bottom, pw), resolve_or_zero(s.padding.left, pw)};
  const Edges<float>& bor = s.border_widths;
  const float pb_w = pad.left + pad.right + bor.left + bor.right;
  const float pb_h = pad.top + pad.bottom + bor.top + bor.bottom;
  auto min_w = resolve(s.min_width, pw), max_w = resolve(s.max_width, pw);
  auto min_h = resolve(s.min_height, ph), max_h = resolve(s.max_height, ph);

  std::optional<float> w = known.width, h = known.height;
  if (!w && !content_only)
    if (auto v = resolve(s.width, pw)) w = clamp_opt(*v, min_w, max_w);
  if (!h && !content_only)
    if (auto v = resolve(s.height, ph)) h = clamp_opt(*v, min_h, max_h);
  if (s.aspect_ratio && *s.aspect_ratio > 0 && !content_only) {
    if (w && !h) h = clamp_opt(*w / *s.aspect_ratio, min_h, max_h);
    else if (h && !w) w = clamp_opt(*h * *s.aspect_ratio, min_w, max_w);
  }
  if (w) w = std::max(*w, pb_w);
  if (h) h = std::max(*h, pb_h);

  auto inner_space = [](AvailableSpace a, std::optional<float> own, float pb) {
    if (own) return AvailableSpace::definite(std::max(0.0f, *own - pb));
    return shrink_space(a, pb);
  };
  AvailableSize ia{inner_space(available.width, w, pb_w), inner_space(available.height, h, pb_h)};
  // The space inside comes from the space on offer only along an axis where the node's own size
  // is open: reading it there makes the answer depend on it.
  auto use = [&](bool along_width, const Reach& r) {
    if (along_width ? !w : !h) (along_width ? uses.width : uses.height).add(r);
  };
  KnownSize inner_known;
  if (w) inner_known.width = std::max(0.0f, *w - pb_w);
  if (h) inner_known.height = std::max(0.0f, *h - pb_h);

  Node& self = nodes_[id];
  // Measured leaves, and containers without children (whose content is empty).
  if (self.kind != NodeKind::Container || self.child_count == 0) {
    Size c{0, 0};
    // A leaf whose size is fixed is still asked for its content when laid out for good: where it
    // paints past its box decides whether it can be seen.
    if (self.kind == NodeKind::Measured && (!w || !h || (perform && !self.must_visit))) {
      const MeasureFn& measure = measures_[self.first_child];
      // The axes it reads along which the space comes from the offer.
      const bool open_w = self.reads_width && !w, open_h = self.reads_height && !h;
      auto offered = [](AvailableSpace a) { return a.kind != AvailableSpace::Kind::MinContent; };
      auto room = [](AvailableSpace a, float need) { return !a.is_definite() || need <= a.value; };
      bool natural = false;
      if (self.natural_when_room && (open_w || open_h) && (!open_w || offered(ia.width)) &&
          (!open_h || offered(ia.height))) {
        AvailableSize wide = ia;
        if (open_w) wide.width = AvailableSpace::max_content();
        if (open_h) wide.height = AvailableSpace::max_content();
        const Size n = measure(inner_known, wide);
        if ((!open_w || room(ia.width, n.width)) && (!open_h || room(ia.height, n.height))) {
          c = n;
          natural = true;
          if (open_w) use(true, Reach::at_least(least_before(n.width, pb_w)));
          if (open_h) use(false, Reach::at_least(least_before(n.height, pb_h)));
        }
      }
      if (!natural && self.unknown_uses) {
        Reach rw, rh;
        c = probe(id, inner_known, ia, rw, rh);
        use(true, rw);
        use(false, rh);
      } else if (!natural) {
        if (self.reads_width) use(true, Reach::exact());
        if (self.reads_height) use(false, Reach::exact());
        c = measure(inner_known, ia);
      }
    }
    float rw = w ? *w : std::max(clamp_opt(c.width + pb_w, min_w, max_w), pb_w);
    float rh = h ? *h : std::max(clamp_opt(c.height + pb_h, min_h, max_h), pb_h);
    if (s.aspect_ratio && *s.aspect_ratio > 0 && !w && !h) rh = rw / *s.aspect_ratio;
    if (perform) laid_[id].content = {c.width + pb_w, c.height + pb_h};
    return {rw, rh};
  }

  const bool row = is_row(s.flex_direction);
  const bool reverse = is_reverse(s.flex_direction);
  // Asked for its width alone, a column whose children's widths do not follow their heights
  // needs none of their heights: its width comes from theirs at any height.
  const bool widths_alone = width_only && !perform && !row && self.width_free_of_height;
  const float pb_main = row ? pb_w : pb_h;
  const float pb_cross = row ? pb_h : pb_w;
  std::optional<float> inner_main = row ? inner_known.width : inner_known.height;
  std::optional<float> inner_cross = row ? inner_known.height : inner_known.width;
  const AvailableSpace avail_main = row ? ia.width : ia.height;
  const AvailableSpace avail_cross = row ? ia.height : ia.width;
  const float gap_main = resolve_or_zero(row ? s.gap_x : s.gap_y, inner_main);
  const float gap_cross = resolve_or_zero(row ? s.gap_y : s.gap_x, inner_cross);
  const auto cmin_main = row ? min_w : min_h, cmax_main = row ? max_w : max_h;
  const auto cmin_cross = row ? min_h : min_w, cmax_cross = row ? max_h : max_w;

  if (shortcuts_ && !perform) {
    // Asked only for its size (it is laid out when it is placed), a container whose width and
    // height are decided already has its answer: its children play no part in it.
    if (w && h) return {*w, *h};
    // One line whose main size is decided is as thick as its thickest item, margins included:
    // when every item's cross size is fixed by its own style, no item need be measured (a list's
    // row around a box of fixed height, asked for its height at the list's width).
    if (inner_main && !inner_cross && s.flex_wrap == FlexWrap::NoWrap) {
      float thickest = 0;
      bool fixed = true;
      for (std::uint32_t k = 0; k < self.child_count && fixed; ++k) {
        const NodeStyle& cs = style_of(children_[self.first_child + k]);
        if (cs.display == Display::None || cs.position == Position::Absolute) continue;
        // As the items are sized below, step by step, so that the sums come out the same.
        const std::optional<float> own = resolve(row ? cs.height : cs.width, inner_cross);
        if (!own) {
          fixed = false;
          break;
        }
        const auto iw = inner_known.width;
        const float cross = clamp_opt(*own, resolve(row ? cs.min_height : cs.min_width, inner_cross),
                                      resolve(row ? cs.max_height : cs.max_width, inner_cross));
        const float pb = row ? resolve_or_zero(cs.padding.top, iw) + resolve_or_zero(cs.padding.bottom, iw) +
                                   cs.border_widths.top + cs.border_widths.bottom
                             : resolve_or_zero(cs.padding.left, iw) + resolve_or_zero(cs.padding.right, iw) +
                                   cs.border_widths.left + cs.border_widths.right;
        const float margin = row ? resolve_or_zero(cs.margin.top, iw) + resolve_or_zero(cs.margin.bottom, iw)
                                 : resolve_or_zero(cs.margin.left, iw) + resolve_or_zero(cs.margin.right, iw);
        thickest = std::max(thickest, std::max(cross, pb) + margin);
      }
      if (fixed) {
        const float cross_size = std::max(0.0f, clamp_opt(thickest + pb_cross, cmin_cross, cmax_cross) - pb_cross);
        return row ? Size{*w, h ? *h : cross_size + pb_cross} : Size{w ? *w : cross_size + pb_cross, *h};
      }
    }
  }

  auto main_of = [row](Size z) { return row ? z.width : z.height; };
  auto cross_of = [row](Size z) { return row ? z.height : z.width; };
  auto make_known = [row](std::optional<float> main, std::optional<float> cross) {
    return row ? KnownSize{main, cross} : KnownSize{cross, main};
  };
  auto make_avail = [row](AvailableSpace main, AvailableSpace cross) {
    return row ? AvailableSize{main, cross} : AvailableSize{cross, main};
  };
  // Takes on what a child's answer depended on, along the axes where the space offered to the
  // child was this node's own less `by`.
  auto through = [&](const Uses& child, std::optional<float> main_by, std::optional<float> cross_by) {
    auto shifted = [](Reach r, float by, float pb) {
      if (r.kind == Reach::Kind::AtLeast) r.least = least_before(least_before(r.least, by), pb);
      return r;
    };
    if (main_by) use(row, shifted(row ? child.width : child.height, *main_by, pb_main));
    if (cross_by) use(!row, shifted(row ? child.height : child.width, *cross_by, pb_cross));
  };

  // Item and line lists are reused across calls (one set per nesting depth): layout allocates
  // nothing per node.
  struct Line {
    std::size_t begin = 0, end = 0;
    float cross = 0, cross_pos = 0;
  };
  struct Scratch {
    std::vector<Item> items;
    std::vector<LayoutId> absolutes;
    std::vector<Line> lines;
  };
  thread_local std::deque<Scratch> pool;
  thread_local std::size_t depth = 0;
  if (pool.size() <= depth) pool.emplace_back();
  Scratch& scratch = pool[depth];
  std::vector<Item>& items = scratch.items;
  std::vector<LayoutId>& absolutes = scratch.absolutes;
  std::vector<Line>& lines = scratch.lines;
  items.clear();
  absolutes.clear();
  lines.clear();
  struct DepthGuard {
    std::size_t& d;
    ~DepthGuard() { --d; }
  } depth_guard{++depth};
  items.reserve(self.child_count);
  const std::uint32_t first = self.first_child, count = self.child_count;
  // The next child is read right after this one is laid out, and a long list's children lie apart
  // in the arrays, each further on than the cache reads ahead: ask for its node and style early,
  // and for its whole subtree when that is small (a row's few boxes lie just before it).
  auto read_ahead = [this](LayoutId child) {
    auto fetch = [](const void* from, const void* to) {
      for (auto* b = static_cast<const char*>(from); b < static_cast<const char*>(to); b += 64) __builtin_prefetch(b);
    };
    const LayoutId from = nodes_[child].first_desc;
    const LayoutId start = child - from < 8 ? from : child;
    fetch(&nodes_[start], &nodes_[child] + 1);
    fetch(&laid_[start], &laid_[child] + 1);
  };
  for (std::uint32_t k = 0; k < count; ++k) {
    const LayoutId c = children_[first + k];
    // The node of the child after next, whose subtree is asked for on the next round.
    if (k + 2 < count) __builtin_prefetch(&nodes_[children_[first + k + 2]]);
    if (k + 1 < count) read_ahead(children_[first + k + 1]);
    const NodeStyle& cs = style_of(c);
    if (cs.display == Display::None) {
      if (perform) laid_[c].bounds = {};
      continue;
    }
    if (cs.position == Position::Absolute) {
      absolutes.push_back(c);
      continue;
    }
    Item it;
    it.id = c;
    it.style = &cs;
    const auto iw = inner_known.width;
    it.margin = {resolve_or_zero(cs.margin.top, iw), resolve_or_zero(cs.margin.right, iw),
                 resolve_or_zero(cs.margin.bottom, iw), resolve_or_zero(cs.margin.left, iw)};
    const Length& ms = row ? cs.margin.left : cs.margin.top;
    const Length& me = row ? cs.margin.right : cs.margin.bottom;
    const Length& xs = row ? cs.margin.top : cs.margin.left;
    const Length& xe = row ? cs.margin.bottom : cs.margin.right;
    it.auto_main_start = ms.is_auto();
    it.auto_main_end = me.is_auto();
    it.auto_cross_start = xs.is_auto();
    it.auto_cross_end = xe.is_auto();
    it.margin_main = row ? it.margin.left + it.margin.right : it.margin.top + it.margin.bottom;
    it.margin_cross = row ? it.margin.top + it.margin.bottom : it.margin.left + it.margin.right;
    const float cpl = resolve_or_zero(cs.padding.left, iw) + resolve_or_zero(cs.padding.right, iw) +
                      cs.border_widths.left + cs.border_widths.right;
    const float cpt = resolve_or_zero(cs.padding.top, iw) + resolve_or_zero(cs.padding.bottom, iw) +
                      cs.border_widths.top + cs.border_widths.bottom;
    it.pb_main = row ? cpl : cpt;
    it.pb_cross = row ? cpt : cpl;
    const Length& min_main_l = row ? cs.min_width : cs.min_height;
    it.min_main_auto = min_main_l.is_auto() &&
                       (row ? cs.overflow_x : cs.overflow_y) == Overflow::Visible;
    it.min_main = resolve(min_main_l, inner_main);
    it.max_main = resolve(row ? cs.max_width : cs.max_height, inner_main);
    it.min_cross = resolve(row ? cs.min_height : cs.min_width, inner_cross);
    it.max_cross = resolve(row ? cs.max_height : cs.max_width, inner_cross);
    it.cross_style = resolve(row ? cs.height : cs.width, inner_cross);
    if (it.cross_style) it.cross_style = clamp_opt(*it.cross_style, it.min_cross, it.max_cross);
    it.align = cs.align_self == Align::Auto ? s.align_items : cs.align_self;

    std::optional<float> basis = resolve(cs.flex_basis, inner_main);
    if (!basis) {
      basis = resolve(row ? cs.width : cs.height, inner_main);
      if (basis) basis = clamp_opt(*basis, it.min_main, it.max_main);
    }
    if (!basis && cs.aspect_ratio && *cs.aspect_ratio > 0 && it.cross_style)
      basis = row ? *it.cross_style * *cs.aspect_ratio : *it.cross_style / *cs.aspect_ratio;
    if (!basis && widths_alone) basis = 0.0f;
    if (!basis) {
      std::optional<float> ck = it.cross_style;
      if (!ck && it.align == Align::Stretch && inner_cross && !it.auto_cross_start &&
          !it.auto_cross_end)
        ck = clamp_opt(std::max(0.0f, *inner_cross - it.margin_cross), it.min_cross, it.max_cross);
      AvailableSpace across =
          ck ? AvailableSpace::definite(*ck) : shrink_space(avail_cross, it.margin_cross);
      Uses cu;
      const AvailableSpace offer = shrink_space(avail_main, it.margin_main);
      const Node& cn = nodes_[c];
      // A container of leaves is cheap to measure at any width, and a wrapping row is measured in
      // the offer itself (its widest line, not the offer, is its width): both are measured in it.
      auto holds_containers = [&] {
        for (std::uint32_t j = 0; j < cn.child_count; ++j) {
          const Node& g = nodes_[children_[cn.first_child + j]];
          if (g.kind == NodeKind::Foreign || (g.kind == NodeKind::Container && g.child_count > 0)) return true;
        }
        return false;
      };
      if (row && offer.is_definite() && cn.kind == NodeKind::Container && cn.child_count > 0 &&
          cs.flex_wrap == FlexWrap::NoWrap && holds_containers()) {
        // A container's base width in a row is its max-content width, up to the space on offer.
        // The max-content width is asked without a width, so it is answered once per layout:
        // measuring the container at every width its ancestors try would lay its whole subtree
        // out again at each level, which grows with the depth of nesting.
        const Size z = compute_node(c, make_known(std::nullopt, ck), make_avail(AvailableSpace::max_content(), across),
                                    inner_known, false, &cu, true);
        if (z.width <= offer.value) {
          basis = z.width;
          cu.width = Reach::at_least(z.width);
        } else {
          it.natural = z.width;
          // Squeezed into no room at all, what cannot shrink or wrap (a code line kept on one
          // line, a child that may not shrink) still takes its width; the rest gives way to the offer.
          const Size m = compute_node(c, make_known(std::nullopt, ck), make_avail(AvailableSpace::definite(0), across),
                                      inner_known, false, &cu, true);
          basis = std::max(m.width, clamp_opt(offer.value, it.min_main, it.max_main));
          cu.width = Reach::exact();
        }
      } else {
        Size z = compute_node(c, make_known(std::nullopt, ck), make_avail(offer, across), inner_known, false, &cu, row);
        basis = main_of(z);
      }
      through(cu, it.margin_main, ck ? std::nullopt : std::optional<float>(it.margin_cross));
      it.content_basis = true;
    }
    it.base = std::max(*basis, 0.0f);
    items.push_back(it);
  }

  // The automatic minimum main size of an item: its min-content size unless it clips.
  auto auto_min_of = [&](Item& it) -> float {
    if (it.auto_min) return *it.auto_min;
    float v = it.pb_main;
    if (it.min_main_auto) {
      const Length& specified = row ? it.style->width : it.style->height;
      const auto spec = resolve(specified, inner_main);
      if (it.content_basis && !row && !spec) {
        v = it.base;
      } else {
        std::optional<float> ck = it.cross_style;
        if (!ck && it.align == Align::Stretch && inner_cross) ck = *inner_cross - it.margin_cross;
        const AvailableSize probe = make_avail(AvailableSpace::min_content(),
                                               ck ? AvailableSpace::definite(*ck) : avail_cross);
        Uses cu;
        if (spec) {
          // The smaller of the specified size and the content's own minimum.
          Size z = compute_content(it.id, make_known(std::nullopt, ck), probe, inner_known, &cu);
          v = std::min(main_of(z), *spec);
        } else {
          Size z = compute_node(it.id, make_known(std::nullopt, ck), probe, inner_known, false, &cu, row);
          v = main_of(z);
        }
        through(cu, std::nullopt, ck ? std::nullopt : std::optional<float>(0.0f));
      }
      if (it.max_main) v = std::min(v, *it.max_main);
    }
    it.auto_min = std::max(v, it.pb_main);
    return *it.auto_min;
  };
  auto used_min = [&](Item& it) -> float {
    if (it.min_main) return std::max(*it.min_main, it.pb_main);
    if (it.min_main_auto) return auto_min_of(it);
    return it.pb_main;
  };

  // A wrapping container breaks its lines by these sizes: an item measured in less room than its
  // content needs (text that may not wrap) keeps that content's width, so it moves to a line of
  // its own instead of standing squeezed and cut on this one.
  const bool wraps = s.flex_wrap != FlexWrap::NoWrap;
  for (Item& it : items) {
    float lo = it.min_main ? *it.min_main : it.pb_main;
    if (!widths_alone && (!it.content_basis || wraps) && it.min_main_auto) {
      // The automatic minimum never exceeds a specified size or the maximum, so it cannot raise
      // a base at or above the smaller of them: spare measuring the content then (a page column
      // as wide as the window up to its maximum would be laid out again at its min-content width).
      const auto spec = resolve(row ? it.style->width : it.style->height, inner_main);
      float cap = spec ? *spec : kInf;
      if (it.max_main) cap = std::min(cap, *it.max_main);
      if (it.base < cap) lo = used_min(it);
    }
    it.hyp = clamp_opt(it.base, std::max(lo, it.pb_main), it.max_main);
  }

  // Lines.
  {
    if (!inner_main && s.flex_wrap != FlexWrap::NoWrap) use(row, Reach::exact());
    const float limit = inner_main ? *inner_main
                        : (avail_main.is_definite() && s.flex_wrap != FlexWrap::NoWrap)
                            ? std::min(avail_main.value, cmax_main ? *cmax_main - pb_main : kInf)
                            : kInf;
    Line cur;
    float used = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const float outer = items[i].hyp + items[i].margin_main;
      if (s.flex_wrap != FlexWrap::NoWrap && i > cur.begin && used + gap_main + outer > limit + 0.01f) {
        cur.end = i;
        lines.push_back(cur);
        cur = Line{i, i};
        used = 0;
      }
      used += (i > cur.begin ? gap_main : 0.0f) + outer;
    }
    cur.end = items.size();
    lines.push_back(cur);
  }

  // Container main size.
  float main_size;
  if (inner_main) {
    main_size = *inner_main;
  } else {
    float content = 0;
    for (const Line& l : lines) {
      float sum = 0;
      for (std::size_t i = l.begin; i < l.end; ++i)
        sum += items[i].hyp + items[i].margin_main + (i > l.begin ? gap_main : 0.0f);
      content = std::max(content, sum);
    }
    if (row) {
      // Content that fits does not depend on how much more room there is.
      const bool fits = avail_main.kind == AvailableSpace::Kind::MaxContent ||
                        (avail_main.is_definite() && content <= avail_main.value);
      use(true, fits ? Reach::at_least(least_before(content, pb_main)) : Reach::exact());
      if (avail_main.is_definite()) content = std::min(content, avail_main.value);
    }
    main_size = std::max(0.0f, clamp_opt(content + pb_main, cmin_main, cmax_main) - pb_main);
  }

  // Asked for its width alone, a row has it now: what follows sizes its children across. (One
  // that shrink-wraps knows its width only once its items gave way.)
  if (width_only && !perform && row && !(s.shrink_wrap && !inner_main)) return {w ? *w : main_size + pb_main, h ? *h : 0.0f};
  // Resolve flexible lengths, line by line (the widths of a column's children asked for its width
  // alone do not follow their heights).
  if (widths_alone)
    for (Item& it : items) it.target = it.hyp;
  auto resolve_line = [&](const Line& l) {
    float used = 0;
    for (std::size_t i = l.begin; i < l.end; ++i)
      used += items[i].hyp + items[i].margin_main + (i > l.begin ? gap_main : 0.0f);
    const bool growing = used < main_size;
    for (std::size_t i = l.begin; i < l.end; ++i) {
      Item& it = items[i];
      // In block flow nothing gives way or takes up room left over.
      const float factor = s.display == Display::Block ? 0.0f : growing ? it.style->flex_grow : it.style->flex_shrink;
      it.frozen = it.fitted || factor == 0 || (growing && it.base > it.hyp) || (!growing && it.base < it.hyp) ||
                  used == main_size;
      it.target = it.hyp;
    }
    for (int guard = 0; guard < 32; ++guard) {
      float taken = 0, sum_grow = 0, sum_scaled = 0;
      bool any = false;
      for (std::size_t i = l.begin; i < l.end; ++i) {
        const Item& it = items[i];
        taken += (it.frozen ? it.target : it.base) + it.margin_main + (i > l.begin ? gap_main : 0.0f);
        if (!it.frozen) {
          any = true;
          sum_grow += it.style->flex_grow;
          sum_scaled += it.style->flex_shrink * it.base;
        }
      }
      if (!any) break;
      float free = main_size - taken;
      if (growing && sum_grow < 1) {
        const float partial = free * sum_grow;
        if (std::abs(partial) < std::abs(free)) free = partial;
      }
      float total = 0;
      for (std::size_t i = l.begin; i < l.end; ++i) {
        Item& it = items[i];
        if (it.frozen) continue;
        if (growing)
          it.target = it.base + (sum_grow > 0 ? free * it.style->flex_grow / sum_grow : 0.0f);
        else
          it.target = it.base + (sum_scaled > 0 ? free * it.style->flex_shrink * it.base / sum_scaled
                                                : 0.0f);
        float lo = it.pb_main;
        if (it.min_main) lo = std::max(lo, *it.min_main);
        else if (it.min_main_auto && it.target < it.hyp) lo = std::max(lo, auto_min_of(it));
        const float clamped = clamp_opt(it.target, lo, it.max_main);
        it.violation = clamped - it.target;
        it.target = clamped;
        total += it.violation;
      }
      for (std::size_t i = l.begin; i < l.end; ++i) {
        Item& it = items[i];
        if (it.frozen) continue;
        if (std::abs(total) < 0.001f || (total > 0 && it.violation > 0) ||
            (total < 0 && it.violation < 0))
          it.frozen = true;
      }
    }
  };
  // In a row short of room, an item that drops whole is left out, and one that shrink-wraps keeps
  // only the width it takes at the room it got: the line is resolved again with what they gave
  // back. What drops goes first, so that a shrink-wrapped item is measured in the room it keeps.
  auto refit_line = [&](const Line& l) {
    bool dropped = false, kept = false;
    for (std::size_t i = l.begin; i < l.end; ++i) {
      Item& it = items[i];
      // Less than a pixel is not short of room: an item that gives way a hair in step with a
      // long neighbour (a place beside a long command) stays, its clip taking the hair.
      if (it.fitted || !it.style->drops_whole || it.target >= std::max({it.base, it.hyp, it.natural}) - 1.0f) continue;
      it.base = it.hyp = 0;
      it.fitted = dropped = true;
    }
    if (dropped) return true;
    for (std::size_t i = l.begin; i < l.end && row; ++i) {
      Item& it = items[i];
      // Held under its content by its own maximum, or based on less than its content, counts as
      // short of room too.
      if (it.fitted || !it.style->shrink_wrap || it.target >= std::max({it.base, it.hyp, it.natural}) - 0.01f) continue;
      std::optional<float> ck = it.cross_style;
      if (!ck && it.align == Align::Stretch && inner_cross && !it.auto_cross_start && !it.auto_cross_end)
        ck = clamp_opt(std::max(0.0f, *inner_cross - it.margin_cross), it.min_cross, it.max_cross);
      const AvailableSpace across = ck ? AvailableSpace::definite(*ck) : shrink_space(avail_cross, it.margin_cross);
      Uses cu;
      const Size z = compute_node(it.id, make_known(std::nullopt, ck), make_avail(AvailableSpace::definite(it.target), across),
                                  inner_known, false, &cu, true);
      // Resolved from this node's own width, which it reads exactly when its items shrink.
      through(cu, std::nullopt, ck ? std::nullopt : std::optional<float>(it.margin_cross));
      if (z.width < it.target - 0.01f) {
        it.base = it.hyp = std::max(z.width, it.pb_main);
        it.fitted = kept = true;
      }
    }
    return kept;
  };
  for (const Line& l : widths_alone ? std::span<const Line>() : std::span<const Line>(lines)) {
    resolve_line(l);
    for (std::size_t round = l.begin; round < l.end && refit_line(l); ++round) resolve_line(l);
  }
  // Not given its width, a row that shrink-wraps is as wide as its lines came out.
  if (s.shrink_wrap && row && !inner_main && !widths_alone) {
    float content = 0;
    for (const Line& l : lines) {
      float sum = 0;
      for (std::size_t i = l.begin; i < l.end; ++i)
        sum += items[i].target + items[i].margin_main + (i > l.begin ? gap_main : 0.0f);
      content = std::max(content, sum);
    }
    main_size = std::min(main_size, std::max(0.0f, clamp_opt(content + pb_main, cmin_main, cmax_main) - pb_main));
    if (width_only && !perform) return {w ? *w : main_size + pb_main, h ? *h : 0.0f};
  }

  // Cross sizes.
  const bool single_line = s.flex_wrap == FlexWrap::NoWrap;
  for (Item& it : items) {
    const bool stretch = it.align == Align::Stretch && !it.auto_cross_start && !it.auto_cross_end &&
                         !it.cross_style;
    if (it.cross_style) {
      it.cross = *it.cross_style;
    } else if (stretch && single_line && inner_cross) {
      it.cross = clamp_opt(std::max(0.0f, *inner_cross - it.margin_cross), it.min_cross, it.max_cross);
    } else if (it.style->aspect_ratio && *it.style->aspect_ratio > 0 && !stretch) {
      it.cross = row ? it.target / *it.style->aspect_ratio : it.target * *it.style->aspect_ratio;
    } else {
      AvailableSpace across = inner_cross ? AvailableSpace::definite(std::max(0.0f, *inner_cross - it.margin_cross))
                                          : shrink_space(avail_cross, it.margin_cross);
      Uses cu;
      Size z = compute_node(it.id, make_known(it.target, std::nullopt),
                            make_avail(AvailableSpace::definite(it.target), across), inner_known, false, &cu, !row);
      through(cu, std::nullopt, inner_cross ? std::nullopt : std::optional<float>(it.margin_cross));
      it.cross = clamp_opt(cross_of(z), it.min_cross, it.max_cross);
    }
    it.cross = std::max(it.cross, it.pb_cross);
  }
  for (Line& l : lines) {
    l.cross = 0;
    for (std::size_t i = l.begin; i < l.end; ++i)
      l.cross = std::max(l.cross, items[i].cross + items[i].margin_cross);
  }
  float cross_size;
  if (inner_cross) {
    cross_size = *inner_cross;
  } else {
    float sum = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) sum += lines[i].cross + (i ? gap_cross : 0.0f);
    cross_size = std::max(0.0f, clamp_opt(sum + pb_cross, cmin_cross, cmax_cross) - pb_cross);
  }
  if (single_line) {
    lines[0].cross = cross_size;
  } else {
    float sum = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) sum += lines[i].cross + (i ? gap_cross : 0.0f);
    const float free = cross_size - sum;
    float offset = 0, between = gap_cross;
    if (free > 0) {
      switch (s.align_content) {
        case Align::Stretch:
          for (Line& l : lines) l.cross += free / static_cast<float>(lines.size());
          break;
        case Align::End: offset = free; break;
        case Align::Center: offset = free / 2; break;
        default: break;
      }
    }
    float pos = offset;
    if (s.flex_wrap == FlexWrap::WrapReverse) {
      pos = cross_size - offset;
      for (Line& l : lines) {
        pos -= l.cross;
        l.cross_pos = pos;
        pos -= between;
      }
    } else {
      for (Line& l : lines) {
        l.cross_pos = pos;
        pos += l.cross + between;
      }
    }
  }
  for (const Line& l : lines) {
    for (std::size_t i = l.begin; i < l.end; ++i) {
      Item& it = items[i];
      if (it.align == Align::Stretch && !it.auto_cross_start && !it.auto_cross_end && !it.cross_style)
        it.cross = std::max(clamp_opt(l.cross - it.margin_cross, it.min_cross, it.max_cross), it.pb_cross);
    }
  }

  const float outer_w = row ? main_size + pb_main : cross_size + pb_cross;
  const float outer_h = row ? cross_size + pb_cross : main_size + pb_main;
  const Size result{w ? *w : outer_w, h ? *h : outer_h};
  if (!perform) return result;

  // Positions.
  const float inner_main_final = (row ? result.width : result.height) - pb_main;
  const float inner_cross_final = (row ? result.height : result.width) - pb_cross;
  if (single_line) lines[0].cross = inner_cross_final;
  const float content_x = bor.left + pad.left, content_y = bor.top + pad.top;
  float extent_main = 0, extent_cross = 0;
  for (const Line& l : lines) {
    const std::size_t n = l.end - l.begin;
    float used = 0;
    int auto_margins = 0;
    for (std::size_t i = l.begin; i < l.end; ++i) {
      used += items[i].target + items[i].margin_main + (i > l.begin ? gap_main : 0.0f);
      auto_margins += items[i].auto_main_start + items[i].auto_main_end;
    }
    float free = inner_main_final - used;
    float pos = 0, between = gap_main, per_auto = 0;
    if (auto_margins > 0 && free > 0) {
      per_auto = free / static_cast<float>(auto_margins);
    } else if (free > 0 || s.justify_content == Justify::End || s.justify_content == Justify::Center) {
      const float nn = static_cast<float>(n);
      switch (s.justify_content) {
        case Justify::Start: break;
        case Justify::End: pos = free; break;
        case Justify::Center: pos = free / 2; break;
        case Justify::SpaceBetween: if (n > 1) between += free / (nn - 1); break;
        case Justify::SpaceAround: pos = free / nn / 2; between += free / nn; break;
        case Justify::SpaceEvenly: pos = free / (nn + 1); between += free / (nn + 1); break;
      }
    }
    for (std::size_t i = l.begin; i < l.end; ++i) {
      Item& it = items[i];
      const float m_start = (row ? it.margin.left : it.margin.top) + (it.auto_main_start ? per_auto : 0.0f);
      const float m_end = (row ? it.margin.right : it.margin.bottom) + (it.auto_main_end ? per_auto : 0.0f);
      pos += m_start;
      it.main_pos = reverse ? inner_main_final - pos - it.target : pos;
      pos += it.target + m_end + between;
      // Cross placement inside the line.
      const float cm_start = row ? it.margin.top : it.margin.left;
      const float cm_end = row ? it.margin.bottom : it.margin.right;
      const float room = l.cross - it.cross - cm_start - cm_end;
      float off = cm_start;
      if (it.auto_cross_start && it.auto_cross_end) off = cm_start + std::max(0.0f, room) / 2;
      else if (it.auto_cross_start) off = cm_start + std::max(0.0f, room);
      else if (!it.auto_cross_end) {
        switch (it.align) {
          case Align::End: off = cm_start + room; break;
          case Align::Center: off = cm_start + room / 2; break;
          default: break;
        }
      }
      it.cross_pos = l.cross_pos + off;
      extent_main = std::max(extent_main, (reverse ? inner_main_final - it.main_pos : it.main_pos + it.target) + m_end);
      extent_cross = std::max(extent_cross, it.cross_pos + it.cross + cm_end);
    }
  }
  for (Item& it : items) {
    const float cw = row ? it.target : it.cross, chh = row ? it.cross : it.target;
    compute_node(it.id, KnownSize{cw, chh},
                 AvailableSize{AvailableSpace::definite(cw), AvailableSpace::definite(chh)},
                 KnownSize{inner_main_final >= 0 && row ? std::optional<float>(inner_main_final) : inner_known.width,
                           !row ? std::optional<float>(inner_main_final) : inner_known.height},
                 true);
    const NodeStyle& cs = *it.style;
    float x = content_x + (row ? it.main_pos : it.cross_pos);
    float y = content_y + (row ? it.cross_pos : it.main_pos);
    const std::optional<float> iw = result.width - pb_w, ih = result.height - pb_h;
    if (auto l = resolve(cs.inset.left, iw)) x += *l;
    else if (auto r = resolve(cs.inset.right, iw)) x -= *r;
    if (auto t = resolve(cs.inset.top, ih)) y += *t;
    else if (auto b = resolve(cs.inset.bottom, ih)) y -= *b;
    laid_[it.id].bounds = {{x, y}, {cw, chh}};
  }
  laid_[id].content = row ? Size{content_x + extent_main + pad.right + bor.right,
                            content_y + extent_cross + pad.bottom + bor.bottom}
                     : Size{content_x + extent_cross + pad.right + bor.right,
                            content_y + extent_main + pad.bottom + bor.bottom};
  for (LayoutId a : absolutes) place_absolute(id, a, result);
  return result;
}

void LayoutEngine::place_absolute(LayoutId parent_id, LayoutId child, Size container) {
  // Absolute children are placed against the parent's padding box.
  const NodeStyle& ps = style_of(parent_id);
  const Edges<float>& bor = ps.border_widths;
  const float pbw = std::max(0.0f, container.width - bor.left - bor.right);
  const float pbh = std::max(0.0f, container.height - bor.top - bor.bottom);
  const NodeStyle& cs = style_of(child);
  const std::optional<float> bw = pbw, bh = pbh;
  auto l = resolve(cs.inset.left, bw), r = resolve(cs.inset.right, bw);
  auto t = resolve(cs.inset.top, bh), b = resolve(cs.inset.bottom, bh);
  Edges<float> m{resolve_or_zero(cs.margin.top, bw), resolve_or_zero(cs.margin.right, bw),
                 resolve_or_zero(cs.margin.bottom, bw), resolve_or_zero(cs.margin.left, bw)};
  std::optional<float> w = resolve(cs.width, bw), h = resolve(cs.height, bh);
  auto min_w = resolve(cs.min_width, bw), max_w = resolve(cs.max_width, bw);
  auto min_h = resolve(cs.min_height, bh), max_h = resolve(cs.max_height, bh);
  if (!w && l && r) w = std::max(0.0f, pbw - *l - *r - m.left - m.right);
  if (!h && t && b) h = std::max(0.0f, pbh - *t - *b - m.top - m.bottom);
  if (w) w = clamp_opt(*w, min_w, max_w);
  if (h) h = clamp_opt(*h, min_h, max_h);
  if (cs.aspect_ratio && *cs.aspect_ratio > 0) {
    if (w && !h) h = *w / *cs.aspect_ratio;
    else if (h && !w) w = *h * *cs.aspect_ratio;
  }
  AvailableSize avail{AvailableSpace::definite(std::max(0.0f, pbw - l.value_or(0) - r.value_or(0) - m.left - m.right)),
                      AvailableSpace::definite(std::max(0.0f, pbh - t.value_or(0) - b.value_or(0) - m.top - m.bottom))};
  KnownSize parent_inner{pbw, pbh};
  Size sz = compute_node(child, KnownSize{w, h}, avail, parent_inner, false);
  Size fin = compute_node(child, KnownSize{sz.width, sz.height},
                          AvailableSize{AvailableSpace::definite(sz.width), AvailableSpace::definite(sz.height)},
                          parent_inner, true);
  float x = bor.left + m.left, y = bor.top + m.top;
  if (l) x = bor.left + *l + m.left;
  else if (r) x = bor.left + pbw - *r - m.right - fin.width;
  else {
    const Edges<float> pad{resolve_or_zero(ps.padding.top, bw), resolve_or_zero(ps.padding.right, bw),
                           resolve_or_zero(ps.padding.bottom, bw), resolve_or_zero(ps.padding.left, bw)};
    x += pad.left;
  }
  if (t) y = bor.top + *t + m.top;
  else if (b) y = bor.top + pbh - *b - m.bottom - fin.height;
  else y += resolve_or_zero(ps.padding.top, bw);
  laid_[child].bounds = {{x, y}, fin};
}

}  // namespace ui
