/*
 * Draws long lists by rendering just the rows near the viewport, in two forms: one takes the first
 * row's height for every row, the other measures rows as they are reached and estimates the rest.
 * Layout adds a node for the list itself; rows are rendered, laid out and placed in prepaint, once
 * the bounds are known, and paint then draws what prepaint left behind. Rows and their layout
 * engine are kept between frames and reused while size, scroll position and contents stand still.
 * Scroll state is held through shared pointers, so it outlives the element and can be reached from
 * input handlers.
 */
#include "ui/list.hpp"

#include <algorithm>
#include <cmath>

#include "ui/app.hpp"
#include "ui/element_internal.hpp"

namespace ui {

namespace {
// Height offered to a row whose natural height is being measured, so large that it does not
// squeeze the row.
constexpr float kFarBelow = 1e6f;
}

UniformList uniform_list(std::string id, std::size_t count, UniformList::RenderFn render) {
  return UniformList(std::move(id), count, std::move(render));
}

LayoutId UniformList::request_layout(Window& w) {
  const LayoutId id = w.layout_engine().add(style_, {});
  w.layout_engine().set_must_visit(id);  // keeps its scroll state; renders only rows in view
  return id;
}

// Must run before paint, which draws whatever `items_` holds. The element id pushed first has to
// be popped on both ways out, or ids made afterwards would nest under this list.
void UniformList::prepaint(Bounds bounds, Window& w) {
  w.push_element_id(id_);
  // With a handle the caller shares the scroll state; without one it lives in the window under
  // this element's id.
  state_ = handle_ ? handle_->state()
                   : w.element_state_ptr<UniformListScrollHandle::State>(w.global_id("#ulist"));
  auto& st = *state_;
  st.item_count = count_;
  const bool visible = !bounds.intersect(w.content_mask()).empty();
  if (visible && !in_flow_) hitbox_ = w.insert_hitbox(bounds, false);
  // In the flow the rows in sight follow the enclosing masks (a scrolled parent), not an offset.
  float seen_top = 0, seen_height = bounds.size.height;
  if (in_flow_) {
    const Bounds seen = bounds.intersect(w.content_mask());
    // Example: a list at 100 whose visible part starts at 160 gets `seen_top` 60, the distance
    // into its own rows.
    seen_top = seen.top() - bounds.top();
    seen_height = seen.size.height;
  }
  if (in_flow_ && !visible) {
    // Out of sight in its parent's flow: no row is made, not even the one that gives the height
    // (a long table of many such lists would make one of each every frame).
    items_.clear();
    // With `items_` empty the reuse test below fails, so coming back into sight always renders
    // anew.
    range_ = {};
    st.scroll.viewport = bounds;
    w.pop_element_id();
    return;
  }
  // Anything that could change which rows show, or where, must be compared here. `reuse_kept`
  // stands last, so it is asked only when the cheaper tests have passed. A pending `scroll_to`
  // forces a full pass, since that is where it gets resolved.
  const bool reuse = visible && kept_ && !items_.empty() && !st.scroll_to && kept_count_ == count_ &&
                     kept_size_ == bounds.size && kept_offset_ == st.scroll.offset.y &&
                     (!in_flow_ || (kept_seen_top_ == seen_top && kept_seen_height_ == seen_height)) &&
                     w.reuse_kept(*kept_);
  float h = st.item_height;
  if (!reuse) {
    items_.clear();
    range_ = {};
    if (!kept_) kept_ = std::make_unique<Window::ViewCache>();
    // From here to `end_keeping`, nodes requested by rows go into the kept engine, which is why
    // `compute` is called on that engine with their ids.
    w.begin_keeping(*kept_);
    if (count_ > 0) {
      // The first row gives the height of all rows.
      auto first = render_({0, 1}, w, w.app());
      if (!first.empty() && first.front()) {
        const LayoutId id = first.front().request_layout(w);
        // Width is fixed and height left open, so the row reports its natural height. If the first
        // row is missing, `h` stays at the height known from earlier passes.
        kept_->engine.compute(id, KnownSize{bounds.size.width, std::nullopt}, {bounds.size.width, kFarBelow});
        h = kept_->engine.bounds(id).size.height;
      }
    }
    st.item_height = h;
    const float content = h * static_cast<float>(count_);
    st.scroll.viewport = bounds;
    // `max_offset` is positive while `offset.y` runs from 0 down to `-max_offset.y`; hence the
    // sign flips below.
    st.scroll.max_offset = {0, std::max(0.0f, content - bounds.size.height)};
    if (st.scroll_to && h > 0) {
      const auto [ix, strategy] = *st.scroll_to;
      // An index past the end means the last row. With rows of 20, a viewport of 100 and index 10,
      // `top` is 200: Top scrolls to 200, Center to 200 - 40 = 160, and Nearest, coming from 0, to
      // 220 - 100 = 120, just far enough to show the row whole.
      const float top = h * static_cast<float>(std::min(ix, count_ ? count_ - 1 : 0));
      const float vh = bounds.size.height;
      float off = -st.scroll.offset.y;
      switch (strategy) {
        case ScrollStrategy::Top: off = top; break;
        case ScrollStrategy::Center: off = top - (vh - h) / 2; break;
        case ScrollStrategy::Nearest:
          if (top < off) off = top;
          else if (top + h > off + vh) off = top + h - vh;
          break;
      }
      st.scroll.offset.y = -off;
    }
    // Dropped even when no height was known, so a request is tried in one pass and does not linger
    // to block reuse.
    st.scroll_to.reset();
    st.scroll.offset.x = 0;
    // Also pulls the list back when it has become shorter or the viewport taller since the last
    // pass.
    st.scroll.offset.y = std::clamp(st.scroll.offset.y, -st.scroll.max_offset.y, 0.0f);
    // In the flow the enclosing element does the scrolling, so an offset here would move the rows
    // twice.
    if (in_flow_) st.scroll.offset = {};
    if (h > 0 && count_ > 0 && visible) {
      const float top = in_flow_ ? seen_top : -st.scroll.offset.y;
      const float height = in_flow_ ? seen_height : bounds.size.height;
      // Rounds outwards to include rows cut by an edge: at offset 50, height 100 and rows of 20,
      // floor(2.5) to ceil(7.5) gives rows 2 to 7, the end 8 being exclusive.
      const auto first = static_cast<std::size_t>(std::floor(top / h));
      const auto last = std::min(count_, static_cast<std::size_t>(std::ceil((top + height) / h)));
      if (first < last) {
        range_ = {first, last};
        items_ = render_(range_, w, w.app());
      }
    }
    for (auto& item : items_) {
      if (!item) continue;
      const LayoutId id = item.request_layout(w);
      // Each row is given exactly the common height, whatever its content asks for, since
      // positions are computed as index times `h`.
      kept_->engine.compute(id, KnownSize{bounds.size.width, h}, {bounds.size.width, h});
    }
    w.end_keeping(*kept_);
    kept_size_ = bounds.size;
    // Saved after clamping, so the next frame compares with the offset that was really used.
    kept_offset_ = st.scroll.offset.y;
    kept_count_ = count_;
    kept_seen_top_ = seen_top;
    kept_seen_height_ = seen_height;
  } else {
    // The size is unchanged here but the list may have moved; the rows are placed from the new
    // bounds below.
    st.scroll.viewport = bounds;
  }
  w.push_content_mask(bounds);
  // Row ids are valid in the kept engine, not the window's current one, so it must be on top while
  // the rows are placed.
  w.push_layout_engine(kept_->engine);
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (!items_[i]) continue;
    const float y = bounds.top() + st.scroll.offset.y + h * static_cast<float>(range_.start + i);
    items_[i].prepaint({bounds.left(), y}, w);
  }
  w.pop_layout_engine();
  w.pop_content_mask();
  if (visible && !in_flow_)
    detail::register_mouse(w, nullptr, hitbox_, w.global_id(""),
                           std::shared_ptr<ScrollState>(state_, &state_->scroll), false, true);
  w.pop_element_id();
}

void UniformList::paint(Bounds bounds, Window& w) {
  w.push_content_mask(bounds);
  w.scene_push_clip(bounds, {});
  for (auto& item : items_)
    if (item) item.paint(w);
  w.scene_pop_clip();
  w.pop_content_mask();
}

// ---- variable-height list ----

struct ListState::Impl {
  // Equal to `heights.size()`; the sums are sized from it.
  std::size_t count = 0;
  ListAlignment alignment = ListAlignment::Top;
  float overdraw = 0;
  std::vector<float> heights;  // negative: not measured yet
  // An item and a distance into it rather than a pixel position, so that new measurements above it
  // do not shift what is on screen.
  ListOffset top;
  // While set, prepaint fills from the last item upwards and derives `top` from the result.
  bool follow_end = false;
  float hint = 0;
  float viewport = 0;
  // Moves with every change from outside the list's own prepaint (items spliced, scrolled, heights
  // forgotten), so a list that kept its rows knows when they may no longer be the ones to show.
  std::uint64_t version = 0;
  // Refilled by each visible prepaint, overdrawn rows included.
  std::vector<std::pair<std::size_t, Bounds>> laid_out;
  std::function<void(const ListScrollEvent&, Window&, App&)> handler;
  ItemRange visible;
  // Prefix sums of the measured heights and of how many are measured (Fenwick trees, 1-based), so
  // that a position in a list of a million rows is found in logarithmic time, not by a walk.
  // A splice only marks them stale: a rebuild of many ranges in one frame (a list of 500 files
  // whose every file changed) then sums once, when a position is next asked for.
  mutable std::vector<double> measured_sums;
  mutable std::vector<std::uint32_t> measured_counts;
  mutable double measured_total = 0;
  mutable std::size_t measured_n = 0;
  mutable bool sums_stale = false;

  void ensure_sums() const {
    if (sums_stale) rebuild_sums();
  }
  // Linear in the number of items: each height is put at its own node, then every node is added to
  // its parent once, in rising order, so a node is complete before it is passed on.
  void rebuild_sums() const {
    sums_stale = false;
    measured_sums.assign(count + 1, 0.0);
    measured_counts.assign(count + 1, 0);
    measured_total = 0;
    measured_n = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (heights[i] < 0) continue;
      measured_sums[i + 1] += heights[i];
      measured_counts[i + 1] += 1;
      measured_total += heights[i];
      ++measured_n;
    }
    for (std::size_t i = 1; i <= count; ++i) {
      // `i & (~i + 1)` is the lowest set bit: node 6 (binary 110) adds 2 and feeds node 8, node 5
      // adds 1 and feeds node 6.
      const std::size_t parent = i + (i & (~i + 1));
      if (parent <= count) {
        measured_sums[parent] += measured_sums[i];
        measured_counts[parent] += measured_counts[i];
      }
    }
  }
  void set_height(std::size_t ix, float h) {
    // Has to come before `heights[ix]` is written: a later rebuild would already include the new
    // height, and the delta would then count it twice.
    ensure_sums();
    const float old = heights[ix];
    heights[ix] = h;
    // A row going from 24 to 30 adds 6 and no count; one not measured before adds its full 30 and
    // a count of one.
    const double delta = static_cast<double>(h) - (old >= 0 ? old : 0.0f);
    const std::uint32_t added = old >= 0 ? 0 : 1;
    measured_total += delta;
    measured_n += added;
    for (std::size_t i = ix + 1; i <= count; i += i & (~i + 1)) {
      measured_sums[i] += delta;
      measured_counts[i] += added;
    }
  }
  // Sum and number of the measured heights among the first `n` items.
  std::pair<double, std::size_t> measured_prefix(std::size_t n) const {
    ensure_sums();
    double sum = 0;
    std::size_t k = 0;
    // Strips the lowest bit each time: for 6 items it adds node 6 (items 5 and 6) and node 4
    // (items 1 to 4).
    for (std::size_t i = std::min(n, count); i > 0; i -= i & (~i + 1)) {
      sum += measured_sums[i];
      k += measured_counts[i];
    }
    return {sum, k};
  }

  // The mean of the measured heights, so it drifts as rows are measured, and pixel offsets and the
  // total drift with it. The hint counts only until a first row is measured.
  float estimate() const {
    ensure_sums();
    if (measured_n) return static_cast<float>(measured_total / static_cast<double>(measured_n));
    return hint > 0 ? hint : 24.0f;
  }
  float height(std::size_t i, float est) const { return heights[i] >= 0 ? heights[i] : est; }
  // The height of the first `n` items, the unmeasured ones at the estimate.
  float prefix(std::size_t n, float est) const {
    n = std::min(n, count);
    const auto [sum, k] = measured_prefix(n);
    // If 30 and 50 are the only heights measured and both lie in the first 5 items, the result is
    // 80 + 3 * 40 = 200.
    return static_cast<float>(sum + static_cast<double>(n - k) * est);
  }
  float total() const { return prefix(count, estimate()); }
  float offset_of(ListOffset o) const { return prefix(o.item_ix, estimate()) + o.offset_in_item; }
  // The inverse of `offset_of`. For heights 20, 30 and 40, y = 35 gives item 1 with 15 inside it.
  // A y at or past the end gives `{count, 0}`, which names no item, so callers must allow for it.
  ListOffset at(float y) const {
    const float est = estimate();
    if (count == 0 || prefix(count, est) <= y) return {count, 0};
    // The first item whose end lies below y.
    std::size_t lo = 0, hi = count - 1;
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (prefix(mid + 1, est) > y) hi = mid;
      else lo = mid + 1;
    }
    return {lo, y - prefix(lo, est)};
  }
  float max_offset() const { return std::max(0.0f, total() - viewport); }
  void clamp_top() {
    const float y = std::clamp(offset_of(top), 0.0f, max_offset());
    top = at(y);
    // With a viewport of zero height, y may equal the total and land past the last item; a step
    // back of a hundredth of a pixel finds a real one.
    if (top.item_ix >= count && count > 0) top = at(std::max(0.0f, y - 0.01f));
  }
};

ListState::ListState(std::size_t count, ListAlignment alignment, float overdraw)
    : impl_(std::make_shared<Impl>()) {
  impl_->count = count;
  impl_->alignment = alignment;
  impl_->overdraw = overdraw;
  impl_->heights.assign(count, -1.0f);
  impl_->rebuild_sums();
  impl_->follow_end = alignment == ListAlignment::Bottom;
}

std::size_t ListState::item_count() const { return impl_->count; }

// The range is cut to the list first, so an end past the last item is harmless. New items count as
// unmeasured, and `follow_end` is left as it was.
void ListState::splice(ItemRange old_range, std::size_t count) {
  auto& s = *impl_;
  ++s.version;
  old_range.end = std::min(old_range.end, s.count);
  old_range.start = std::min(old_range.start, old_range.end);
  s.heights.erase(s.heights.begin() + static_cast<std::ptrdiff_t>(old_range.start),
                  s.heights.begin() + static_cast<std::ptrdiff_t>(old_range.end));
  s.heights.insert(s.heights.begin() + static_cast<std::ptrdiff_t>(old_range.start), count, -1.0f);
  s.count = s.heights.size();
  s.sums_stale = true;
  // Keep the item at the top in place when items change above it.
  if (s.top.item_ix >= old_range.end) s.top.item_ix = s.top.item_ix - old_range.size() + count;
  else if (s.top.item_ix >= old_range.start) s.top = {old_range.start, 0};
}

void ListState::reset(std::size_t count) {
  auto& s = *impl_;
  ++s.version;
  s.count = count;
  s.heights.assign(count, -1.0f);
  s.rebuild_sums();
  s.top = {};
  s.follow_end = s.alignment == ListAlignment::Bottom;
}

// For rows whose content changed but whose number did not: unlike `reset`, it keeps the scroll
// position.
void ListState::remeasure() {
  ++impl_->version;
  std::fill(impl_->heights.begin(), impl_->heights.end(), -1.0f);
  impl_->rebuild_sums();
}
ListOffset ListState::logical_scroll_top() const { return impl_->top; }
float ListState::scroll_top_px() const { return impl_->offset_of(impl_->top); }
float ListState::viewport_height() const { return impl_->viewport; }
// Goes through `scroll_by` to share its clamping and its update of `follow_end`.
void ListState::scroll_to_px(float y) { scroll_by(y - scroll_top_px()); }

void ListState::scroll_to(ListOffset offset) {
  auto& s = *impl_;
  ++s.version;
  s.top = offset;
  // Only the index is checked here; a position too near the end is pulled back by `clamp_top` in
  // the next prepaint.
  if (s.top.item_ix >= s.count) s.top = {s.count ? s.count - 1 : 0, 0};
  s.follow_end = false;
}

void ListState::scroll_by(float pixels) {
  auto& s = *impl_;
  ++s.version;
  const float y = std::clamp(s.offset_of(s.top) + pixels, 0.0f, s.max_offset());
  s.top = s.at(y);
  // Half a pixel of slack absorbs rounding in the float sums. Only a bottom-aligned list resumes
  // following by being scrolled to its end.
  s.follow_end = s.alignment == ListAlignment::Bottom && y >= s.max_offset() - 0.5f;
}

bool ListState::is_at_end() const {
  const auto& s = *impl_;
  return s.follow_end || s.offset_of(s.top) >= s.max_offset() - 0.5f;
}
void ListState::scroll_to_end() {
  ++impl_->version;
  // This position rests on estimates for unmeasured rows; `follow_end` makes the next prepaint
  // measure the last rows and correct it.
  impl_->top = impl_->at(impl_->max_offset());
  impl_->follow_end = true;
}

// Knows just the rows placed by the last prepaint; any other index gives nothing.
std::optional<Bounds> ListState::bounds_for_item(std::size_t index) const {
  for (const auto& [ix, b] : impl_->laid_out)
    if (ix == index) return b;
  return std::nullopt;
}

void ListState::set_row_height_hint(float height) {
  // Repeating the same hint must not move the version, or the kept rows would be thrown away each
  // time.
  if (impl_->hint == height) return;
  impl_->hint = height;
  ++impl_->version;
}
void ListState::set_scroll_handler(std::function<void(const ListScrollEvent&, Window&, App&)> handler) {
  impl_->handler = std::move(handler);
}
float ListState::max_offset() const { return impl_->max_offset(); }
float ListState::content_height() const { return impl_->total(); }

namespace {

// Passes layout, prepaint and paint straight to its child, and notes in the shared scroll state
// which layout node the child got.
class ScrollAnchorMark : public Element {
 public:
  ScrollAnchorMark(std::shared_ptr<ScrollState> scroll, AnyElement child)
      : scroll_(std::move(scroll)), child_(std::move(child)) {}
  LayoutId request_layout(Window& w) override {
    const LayoutId id = child_.request_layout(w);
    auto& anchor = scroll_->anchor;
    // A plain pointer that does not own the engine; the frame number stored beside it tells when
    // the mark was made.
    anchor.engine = &w.layout_engine();
    anchor.node = id;
    anchor.marked_frame = w.frame_count();
    // Returns the child's own node, so the wrapper adds nothing to the layout tree.
    return id;
  }
  void prepaint(Bounds bounds, Window& w) override { child_.prepaint_as(bounds, w); }
  void paint(Bounds, Window& w) override { child_.paint(w); }
  void for_each_child(const std::function<void(AnyElement&)>& fn) override { fn(child_); }

 private:
  std::shared_ptr<ScrollState> scroll_;
  AnyElement child_;
};

}  // namespace

AnyElement scroll_anchor_mark(const ScrollHandle& scroll, AnyElement child) {
  return AnyElement(ScrollAnchorMark(scroll.state(), std::move(child)));
}

List list(ListState state, List::RenderFn render) { return List(std::move(state), std::move(render)); }

LayoutId List::request_layout(Window& w) {
  const LayoutId id = w.layout_engine().add(style_, {});
  w.layout_engine().set_must_visit(id);  // keeps its scroll state; renders only rows in view
  return id;
}

void List::prepaint(Bounds bounds, Window& w) {
  auto& s = *state_.impl();
  s.laid_out.clear();
  s.viewport = bounds.size.height;
  const bool visible = !bounds.intersect(w.content_mask()).empty();
  if (!visible) {
    items_.clear();
    placed_.clear();
    // The rows are gone, so the next visible pass must not take them for reusable.
    kept_settled_ = false;
    return;
  }
  hitbox_ = w.insert_hitbox(bounds, false);
  // The rows of the frame before stand as they were when nothing moved them since and that frame
  // found them where it began (a fresh pass would render and place the same rows).
  const bool reuse = kept_ && kept_settled_ && kept_version_ == s.version && kept_size_ == bounds.size &&
                     w.reuse_kept(*kept_);
  if (!reuse) {
    items_.clear();
    placed_.clear();
    if (!kept_) kept_ = std::make_unique<Window::ViewCache>();
    w.begin_keeping(*kept_);
    // Taken after `begin_keeping`, so that it is the engine the rows put their nodes in.
    LayoutEngine& layout = w.layout_engine();
    // Compared with the state after the pass to tell whether the pass itself moved anything.
    const ListOffset top_before = s.top;
    const bool follow_before = s.follow_end;
    bool heights_moved = false;
    auto measure = [&](std::size_t ix) {
      AnyElement el = render_(ix, w, w.app());
      // An empty element stands in for a missing row, so later loops need no null check.
      if (!el) el = AnyElement(div());
      const LayoutId id = el.request_layout(w);
      layout.compute(id, KnownSize{bounds.size.width, std::nullopt}, {bounds.size.width, kFarBelow});
      const float h = layout.bounds(id).size.height;
      // Must precede `set_height`, which overwrites the old value. A first measurement counts as a
      // change too, as -1 differs from any real height.
      if (s.heights[ix] != h) heights_moved = true;
      s.set_height(ix, h);
      return el;
    };
    const float vh = bounds.size.height;
    if (s.count > 0) {
      if (s.follow_end) {
        // Fill from the last item upwards.
        float y = vh;
        // In a viewport of 100 with rows of 40 and no overdraw, rows land at 60, 20 and -20, then
        // the loop stops. They were gathered last to first, hence the two reversals after it.
        for (std::size_t ix = s.count; ix-- > 0;) {
          AnyElement el = measure(ix);
          y -= s.heights[ix];
          items_.emplace_back(ix, std::move(el));
          placed_.push_back(y);
          if (y <= -s.overdraw) break;
        }
        std::reverse(items_.begin(), items_.end());
        std::reverse(placed_.begin(), placed_.end());
        if (!placed_.empty() && placed_.front() > 0 && s.alignment == ListAlignment::Top) {
          // Too few rows to fill a top-aligned list: two rows of 30 in 100 sit at 40 and 70 and
          // move to 0 and 30. A bottom-aligned list keeps the gap above.
          const float shift = placed_.front();
          for (float& p : placed_) p -= shift;
        }
        // Done after measuring, so `top` agrees with the rows just placed and scrolling away
        // starts from there.
        s.top = s.at(std::max(0.0f, s.total() - vh));
      } else {
        // Runs before rows are picked, as items may have been removed or the viewport resized
        // since `top` was set.
        s.clamp_top();
        float y = -s.top.offset_in_item;
        // Starts at the top item, so overdraw extends only below the viewport here; the upward
        // fill extends it above.
        for (std::size_t ix = s.top.item_ix; ix < s.count && y < vh + s.overdraw; ++ix) {
          AnyElement el = measure(ix);
          placed_.push_back(y);
          y += s.heights[ix];
          items_.emplace_back(ix, std::move(el));
        }
        // Items grew or vanished: a list scrolled past its end moves back.
        if (y < vh && s.top.item_ix > 0) {
          // Changes `top` but not the rows already placed. If it moves, the pass counts as
          // unsettled and the next prepaint places rows from the new top.
          s.clamp_top();
        }
      }
    }
    w.end_keeping(*kept_);
    kept_size_ = bounds.size;
    kept_version_ = s.version;
    // A pass that measured new heights or shifted the top is not reused: run again, it could pick
    // or place rows differently.
    kept_settled_ = !heights_moved && s.follow_end == follow_before && s.top.item_ix == top_before.item_ix &&
                    s.top.offset_in_item == top_before.offset_in_item;
  }
  w.push_content_mask(bounds);
  w.push_layout_engine(kept_->engine);
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const float y = bounds.top() + placed_[i];
    items_[i].second.prepaint({bounds.left(), y}, w);
    s.laid_out.emplace_back(items_[i].first, items_[i].second.bounds());
  }
  w.pop_layout_engine();
  w.pop_content_mask();
  // Rows were added one index at a time, so first and last describe them all; overdrawn rows are
  // included.
  s.visible = items_.empty() ? ItemRange{} : ItemRange{items_.front().first, items_.back().first + 1};
  const std::shared_ptr<ListState::Impl> impl = state_.impl();
  // The handler holds its own reference to the state, so it stays valid if this element is
  // destroyed before the event arrives.
  w.on_mouse_event([impl, hb = hitbox_](const PlatformInput& input, DispatchPhase phase, Window& w, App& app) {
    const auto* wheel = std::get_if<ScrollWheelEvent>(&input);
    if (!wheel || phase != DispatchPhase::Bubble || !w.is_hovered(hb) || !w.propagating()) return;
    const float dy = wheel->delta.pixels(20.0f * w.rem_size() / 16.0f).y;
    const float before = impl->offset_of(impl->top);
    const float y = std::clamp(before - dy, 0.0f, impl->max_offset());
    // At either end of the travel the event is left unclaimed, so an enclosing scroller can take
    // it.
    if (y == before) return;
    // Without this the next prepaint would reuse the rows of the old position.
    ++impl->version;
    impl->top = impl->at(y);
    impl->follow_end = impl->alignment == ListAlignment::Bottom && y >= impl->max_offset() - 0.5f;
    w.stop_propagation();
    w.repaint();
    // Called after the state has moved, yet `visible` is still the range of the last prepaint, as
    // new rows are not placed until the next one.
    if (impl->handler) impl->handler({impl->visible, impl->count, y > 0}, w, app);
  });
}

void List::paint(Bounds bounds, Window& w) {
  w.push_content_mask(bounds);
  // Overdrawn and partly visible rows reach beyond the bounds; the clip cuts them off.
  w.scene_push_clip(bounds, {});
  for (auto& [ix, el] : items_) el.paint(w);
  w.scene_pop_clip();
  w.pop_content_mask();
}

}  // namespace ui
