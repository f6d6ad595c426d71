#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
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

// What a measure function reads of the space on offer. A text that wraps reads only the width;
// an image scaled to a known size reads neither. Saying so spares layout asking the leaf, and
// every container above it, the same thing again for each height (or width) on offer.
struct MeasureUses {
  bool available_width = true;
  bool available_height = true;
  // Given at least its natural (max-content) size along the axes it reads, it measures just
  // that: true of text, which wraps only when it must. Then one answer serves every such offer.
  bool natural_when_room = false;
  // Whether a height already decided can change the width it measures: an image kept to its
  // proportions, yes; a text, whose width follows the width alone, no. When nothing in a subtree
  // takes its width from its height, one answer serves every height the subtree is given.
  bool width_follows_height = true;
};

// The few numbers a measure function's answers follow from, when it has them (a one-line text:
// its natural width, its line height, whether it is cut). `family` is the address of an object
// its caller keeps for the kind of function, so keys of different kinds never meet; two leaves
// with equal keys, uses and styles answer every question alike.
struct MeasureKey {
  const void* family = nullptr;
  float values[3] = {};
  bool operator==(const MeasureKey&) const = default;
};

// A measure function that does not say what it reads is asked at most this many different
// questions per node and layout; later questions are answered from what it said (see
// `LayoutEngine::add_measured`).
inline constexpr std::size_t kMeasureBudget = 16;

// A flexbox layout engine over a tree of nodes built anew every frame (or kept with a cached
// view's elements). What layout reads of a style is copied when its node is added. Sizes are
// border-box sizes; bounds are relative to the parent's border box.
//
// A tree built again after `clear` is mostly the tree before: a subtree equal to one of the tree
// before (the same styles, the same keyed leaves, in the same shape) takes that one's layout,
// and is laid out again only when asked something else.
class LayoutEngine {
 public:
  void clear();
  void set_rem_size(float rem) { rem_size_ = rem; }
  float rem_size() const { return rem_size_; }

  LayoutId add(const Style& style, std::span<const LayoutId> children);
  // Without `uses`, what the function reads is unknown, and nested containers would ask it
  // once for every different space on offer: past `kMeasureBudget` questions in one layout it
  // is asked no more. Its answers then show what it reads: one that never changed with the
  // height on offer is taken to read only the width (and the other way round), and one that
  // never fell short of its natural size when given room for it is taken to measure just that;
  // what is still open is answered from the nearest question it was asked.
  LayoutId add_measured(const Style& style, MeasureFn measure, std::optional<MeasureUses> uses = std::nullopt);
  // A leaf whose answers follow from `key`: one equal to a leaf of the tree before takes its
  // layout.
  LayoutId add_measured(const Style& style, MeasureFn measure, MeasureUses uses, const MeasureKey& key);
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
  void set_must_visit(LayoutId id);
  // Off, every question is answered by laying the subtree out for it in full, without the
  // answers kept for any known height or for a width alone: what those must agree with.
  void set_shortcuts(bool on) { shortcuts_ = on; }
  void compute(LayoutId root, Size available);
  // Lays out a separate root (a list row, say) with some dimensions fixed.
  void compute(LayoutId root, KnownSize known, Size available);

  Bounds bounds(LayoutId id) const { return laid_[id].bounds; }
  // Where `node` lies in `ancestor`'s border box; none when it is not inside it.
  std::optional<Point> position_in(LayoutId ancestor, LayoutId node) const;
  // The extent of the node's in-flow and absolute children plus its end padding (what a scroll
  // container scrolls over).
  Size content_size(LayoutId id) const { return laid_[id].content; }
  // Where the node and its descendants may paint, relative to its parent's border box like
  // `bounds`, once laid out; and whether anything in the subtree must be visited anyway.
  Bounds ink_bounds(LayoutId id) const { return laid_[id].ink.translated(laid_[id].bounds.origin); }
  bool must_visit_subtree(LayoutId id) const { return nodes_[id].visit; }
  // The children of container `id`, as a range of indices into its child list, whose ink may
  // reach into `area` (in `id`'s border-box coordinates, like its children's bounds): all of
  // them unless they lie in order along an axis (a list) and none must be visited, when those
  // wholly before or after the area are left out.
  std::pair<std::uint32_t, std::uint32_t> children_within(LayoutId id, Bounds area) const;
  // Changes whenever this engine lays nodes out anew, and is never the same for two engines:
  // what was worked out from the bounds of a layout with the same number still holds.
  std::uint64_t generation() const { return generation_; }
  std::size_t node_count() const { return nodes_.size(); }

 private:
  // One question put to a node, reduced to what decides its answer: per axis the known size, or
  // else the space on offer (with a known size the space on offer plays no part); and the size
  // percentages resolve against, for a node whose own lengths use it. Equal questions get equal
  // answers, so any answer can be kept for as long as the node is.
  struct Question {
    // `Any`: for an answer found not to depend on the space on offer along that axis;
    // `AtLeast`: for one that holds wherever enough is on offer (see `Answer`); `AnyKnown`: for
    // a width that holds whatever height is known (the height answered is then the one known).
    enum class Axis : std::uint8_t { Known, Definite, MinContent, MaxContent, Any, AtLeast, AnyKnown };
    float width = 0, height = 0;            // 0 for MinContent, MaxContent, Any and AtLeast
    float base_width = 0, base_height = 0;  // 0 when not part of the question
    Axis width_axis : 3 = Axis::MaxContent;
    Axis height_axis : 3 = Axis::MaxContent;
    bool has_base_width : 1 = false;
    bool has_base_height : 1 = false;
    bool content_only : 1 = false;  // asked for the content size suggestion, own size ignored
    bool width_only : 1 = false;    // only the width is wanted: the height answered means nothing
    bool operator==(const Question&) const = default;
  };
  // A measured size, and along an `AtLeast` axis of its question the least space on offer it
  // holds for.
  struct Answer {
    Size size;
    float least_width = 0, least_height = 0;
  };
  // What a node is: the meaning of `first_child` follows from it.
  enum class NodeKind : std::uint8_t { Container, Measured, Foreign };
  // The part of a node's style that layout reads, copied into the engine when the node is added:
  // a container's pass over its children then reads one array in order rather than elements
  // scattered over the heap (a cache miss per child).
  struct NodeStyle {
    Edges<Length> inset;
    Length width, height;
    Length min_width, min_height;
    Length max_width, max_height;
    Edges<Length> margin;
    Edges<Length> padding;
    Edges<float> border_widths;
    Length gap_x, gap_y;
    Length flex_basis;
    float flex_grow = 0;
    float flex_shrink = 1;
    std::optional<float> aspect_ratio;
    Display display = Display::Flex;
    Position position = Position::Relative;
    FlexDirection flex_direction = FlexDirection::Row;
    FlexWrap flex_wrap = FlexWrap::NoWrap;
    Align align_items = Align::Stretch;
    Align align_self = Align::Auto;
    Align align_content = Align::Stretch;
    Justify justify_content = Justify::Start;
    Overflow overflow_x = Overflow::Visible, overflow_y = Overflow::Visible;
    bool drops_whole = false;
    bool shrink_wrap = false;
  };
  // Its bytes are all set (padding too): equal styles are equal bytes.
  static NodeStyle node_style(const Style& style);
  struct Node {
    std::uint32_t style = 0;  // its index in styles_
    // How far its box shadows reach past its box (when `has_shadows`).
    float shadow_reach = 0;
    // Container: its children are children_[first_child, first_child + child_count).
    // Measured: its measure function is measures_[first_child]. Foreign: foreigns_[first_child].
    std::uint32_t first_child = 0;
    std::uint32_t child_count = 0;
    LayoutId first_desc = 0;  // the subtree is the id range [first_desc, id]
    NodeKind kind : 2 = NodeKind::Container;
    // Whether its own lengths take a fraction of the parent's inner width / height.
    bool uses_base_width : 1 = false;
    bool uses_base_height : 1 = false;
    // Of a measured node: whether its measure function reads the available width / height.
    bool reads_width : 1 = true;
    bool reads_height : 1 = true;
    bool natural_when_room : 1 = false;
    bool unknown_uses : 1 = false;  // its measure function did not say what it reads
    // Nothing in its subtree takes its width from its height (no proportions kept, no column
    // that wraps, no measure function whose width follows a known height).
    bool width_free_of_height : 1 = false;
    // Something in its subtree measures without saying what it reads, or is laid out by another
    // engine: what those answer hangs on every question they were asked, so it is asked them all.
    bool opaque_inside : 1 = false;
    bool must_visit : 1 = false;
    bool visit : 1 = false;          // must_visit of any node in the subtree
    bool has_shadows : 1 = false;
    // Of a container: its children's ink lies in child order along x / y (starts and ends
    // never go back), and none of them must be visited.
    bool ordered_x : 1 = false;
    bool ordered_y : 1 = false;
    bool has_performed : 1 = false;  // laid out for good in answer to `performed`
    bool has_first : 1 = false;      // `first` answers `first_question`
    // Its ink, `visit` and ordered flags hold for its subtree as laid out now: it was not laid
    // out afresh since they were found (or taken with the layout of the tree before).
    bool ink_kept : 1 = false;
    // Which keys its answers in `answers_` may be kept under, per axis (a set of `KeptAs`): the
    // ones it has none under are not looked up.
    std::uint8_t kept_width : 3 = 0;
    std::uint8_t kept_height : 3 = 0;
  };
  // What laying a node out found, beside the node: a tree built again writes its nodes one by
  // one and takes these of a subtree equal to one before in one copy.
  struct Laid {
    Question performed;
    Size performed_size;
    // Its first measured answer (most nodes are asked one question); later ones go to `answers_`.
    Question first_question;
    Answer first;
    Bounds bounds;
    Size content;
    Bounds ink;  // in the node's own coordinates
  };
  struct Foreign {
    LayoutEngine* engine;
    LayoutId root;
  };
  // Sizes measured (not laid out for good) beyond a node's first, in one open-addressed table for
  // the whole engine: nodes take no room for answers they never give, and a node asked many
  // different questions (deep nesting asks a lot) keeps all the answers.
  class Answers {
   public:
    const Answer* find(LayoutId id, const Question& q) const;
    void store(LayoutId id, const Question& q, const Answer& answer);
    std::size_t size() const { return used_; }
    void clear();
    // Forgets the answers of nodes from `count` on.
    void drop_from(LayoutId count);

   private:
    struct Slot {
      LayoutId id = kEmpty;
      Question q;
      Answer answer;
    };
    static constexpr LayoutId kEmpty = ~LayoutId{0};
    static std::size_t hash(LayoutId id, const Question& q);
    void grow();
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
  };
  struct Item;
  enum KeptAs : std::uint8_t { kForAny = 1, kForAtLeast = 2, kForThis = 4 };

  // Fills in a node's flags that follow from its style.
  static Node node_for(const NodeStyle& style);
  // Adds node `n` with its style (copied) and gives its id; `keyed`: whether it may take the
  // layout of an equal node of the tree before.
  LayoutId push_node(Node n, const NodeStyle& style, bool keyed);
  Question question(LayoutId id, const KnownSize& known, const AvailableSize& available,
                    const KnownSize& parent_inner, bool content_only) const;
  // How an answer depends on the space on offer along one axis: not at all; only in that there
  // is at least `least` of it (an offer of all it wants included); or on its exact amount.
  // Tracked as layout goes: a container depends on the space where it reads it itself or passes
  // it on to a child that does.
  struct Reach {
    enum class Kind : std::uint8_t { None, AtLeast, Exact };
    Kind kind = Kind::None;
    float least = -std::numeric_limits<float>::infinity();
    static Reach at_least(float v) { return {Kind::AtLeast, v}; }
    static Reach exact() { return {Kind::Exact}; }
    void add(const Reach& o);
  };
  struct Uses {
    Reach width;
    Reach height;
    void add(const Uses& o) {
      width.add(o.width);
      height.add(o.height);
    }
  };
  // `uses`, when given, learns what the answer depended on. With `width_only` the caller reads
  // only the width of the answer (a container then spares laying out its children's heights).
  Size compute_node(LayoutId id, KnownSize known, AvailableSize available,
                    KnownSize parent_inner, bool perform, Uses* uses = nullptr, bool width_only = false);
  // The content size suggestion: `compute_flex` with `content_only`, answered from the cache.
  Size compute_content(LayoutId id, KnownSize known, AvailableSize available, KnownSize parent_inner,
                       Uses* uses);
  const Size* find_answer(LayoutId id, Question q, Uses* uses) const;
  // Whether `answer`, kept under `key`, answers `q`; if so `uses` learns what it depended on.
  static bool answers(const Question& key, const Answer& answer, const Question& q, Uses* uses);
  void store_answer(LayoutId id, Question q, Size size, Uses uses);
  // `content_only` ignores the node's own width and height (its content size suggestion).
  Size compute_flex(LayoutId id, KnownSize known, AvailableSize available,
                    KnownSize parent_inner, bool perform, Uses& uses, bool content_only = false,
                    bool width_only = false);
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

  // Equal styles are kept once, across `clear` too: most nodes of a tree share a few styles
  // (every row of a list alike), so the styles a pass over a container reads stay in the cache,
  // a node's style is one number, and telling a node equal to one of the tree before is cheap.
  const NodeStyle& style_of(LayoutId id) const { return styles_[nodes_[id].style]; }
  // The index of `style` for node `id`, added if new.
  std::uint32_t intern(const NodeStyle& style, LayoutId id);
  std::vector<NodeStyle> styles_;
  std::vector<std::uint64_t> style_hashes_;  // by style
  std::vector<std::uint32_t> style_slots_;   // open-addressed: style indices by hash

  // The tree before `clear`, kept to lay its equal subtrees out again for free.
  static constexpr LayoutId kNone = ~LayoutId{0};
  struct Before {
    std::vector<Node> nodes;
    std::vector<Laid> laid;
    std::vector<LayoutId> children;
    std::vector<MeasureKey> keys;
    std::vector<std::uint64_t> hashes;
    // Open-addressed: node ids by subtree hash, made when first needed (a tree built as before
    // finds each node where the last one found leads, at the same distance).
    std::vector<LayoutId> index;
    bool indexed = false;
    std::int64_t shift = 0;  // from a node to the one it took the layout of, the last time
    float rem_size = 0;
    bool shortcuts = true;
    bool valid = false;
    LayoutId find(LayoutId id, std::uint64_t hash);
  };
  Before before_;
  // Per node: what its subtree is, in a number equal subtrees share (0: not to be taken from
  // the tree before), and the node of the tree before whose layout it took.
  std::vector<std::uint64_t> hashes_;
  std::vector<LayoutId> was_;
  std::vector<MeasureKey> keys_;  // by measure function
  bool built_anew_ = true;        // cleared and built again since last laid out for good
  void take_from_before(LayoutId id);
  bool same_node(LayoutId id, LayoutId old) const;
  bool same_subtree(LayoutId id, LayoutId old) const;
  // Gives node `id`'s subtree the layout of the one of the tree before it equals.
  void take_results(LayoutId id);

  std::vector<Node> nodes_;
  std::vector<Laid> laid_;  // by node
  std::vector<LayoutId> children_;
  std::vector<MeasureFn> measures_;
  std::vector<Foreign> foreigns_;
  Answers answers_;
  float rem_size_ = 16;
  bool shortcuts_ = true;
  std::uint64_t generation_ = 0;
  void next_generation();

  // What the measure function of a node with unknown uses answered in the current layout.
  struct Probe {
    KnownSize known;
    AvailableSize available;
    Size size;
  };
  struct Probes {
    std::uint64_t layout = 0;
    std::size_t count = 0;
    Probe probes[kMeasureBudget];
  };
  std::unordered_map<LayoutId, Probes> probes_;
  std::uint64_t layout_number_ = 0;  // counts `compute` calls
  // Measures node `id` (unknown uses) within its budget; `reach` learns what the answer
  // depends on along each axis where the space is open.
  Size probe(LayoutId id, const KnownSize& known, const AvailableSize& available, Reach& width, Reach& height);
};

}  // namespace ui
