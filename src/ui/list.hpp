#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/element.hpp"
#include "ui/window.hpp"

namespace ui {

struct ItemRange {
  std::size_t start = 0;
  std::size_t end = 0;  // exclusive
  std::size_t size() const { return end - start; }
};

enum class ScrollStrategy : std::uint8_t { Top, Center, Nearest };

// The scroll position of a uniform list, kept in the view so it survives re-renders.
class UniformListScrollHandle {
 public:
  struct State {
    ScrollState scroll;
    std::optional<std::pair<std::size_t, ScrollStrategy>> scroll_to;
    float item_height = 0;
    std::size_t item_count = 0;
  };
  UniformListScrollHandle() : state_(std::make_shared<State>()) {}
  // Brings item `index` into view at the next layout.
  void scroll_to_item(std::size_t index, ScrollStrategy strategy = ScrollStrategy::Nearest) const {
    state_->scroll_to = std::make_pair(index, strategy);
  }
  Point offset() const { return state_->scroll.offset; }
  void set_offset(Point p) const { state_->scroll.offset = p; }
  Point max_offset() const { return state_->scroll.max_offset; }
  Bounds viewport() const { return state_->scroll.viewport; }
  float item_height() const { return state_->item_height; }
  const std::shared_ptr<State>& state() const { return state_; }

 private:
  std::shared_ptr<State> state_;
};

// A list of `count` rows of one height; only the rows in view are rendered. The height is that
// of the first row.
class UniformList : public Element, public Styled<UniformList> {
 public:
  using RenderFn = std::function<std::vector<AnyElement>(ItemRange, Window&, App&)>;
  UniformList(std::string id, std::size_t count, RenderFn render)
      : id_(std::move(id)), count_(count), render_(std::move(render)) {
    style_.overflow_y = Overflow::Scroll;
  }
  UniformList&& track_scroll(const UniformListScrollHandle& h) {
    handle_ = h;
    return std::move(*this);
  }
  // The rows take their place in the parent's flow instead of scrolling in the list: the caller
  // gives the list its full height (rows × row height) and only the rows inside the window's
  // visible area are rendered, so a long list inside a scrolled panel costs what is in sight.
  UniformList&& in_flow() {
    in_flow_ = true;
    style_.overflow_y = Overflow::Visible;
    return std::move(*this);
  }
  LayoutId request_layout(Window& window) override;
  void prepaint(Bounds bounds, Window& window) override;
  void paint(Bounds bounds, Window& window) override;
  const std::string* element_id() const override { return &id_; }
  const Style* own_style() const override { return &style_; }
  void for_each_child(const std::function<void(AnyElement&)>& fn) override {
    for (auto& c : items_) fn(c);
  }
  // The rows rendered in the last frame.
  ItemRange rendered_range() const { return range_; }

 private:
  std::string id_;
  std::size_t count_;
  RenderFn render_;
  std::optional<UniformListScrollHandle> handle_;
  std::shared_ptr<UniformListScrollHandle::State> state_;
  std::vector<AnyElement> items_;
  ItemRange range_;
  HitboxId hitbox_ = 0;
  // The rows of the last frame and what they were built for: a frame that changes none of it
  // (a hover, a repaint of a cached view) shows them again without rendering or laying them out.
  std::unique_ptr<Window::ViewCache> kept_;
  Size kept_size_;
  float kept_offset_ = 0;
  std::size_t kept_count_ = 0;
  bool in_flow_ = false;
  // In the flow: the part of the list that was in sight when the rows were built.
  float kept_seen_top_ = 0, kept_seen_height_ = 0;
};

UniformList uniform_list(std::string id, std::size_t count, UniformList::RenderFn render);

enum class ListAlignment : std::uint8_t { Top, Bottom };

// Where a variable-height list is scrolled to: an item and a pixel offset into it.
struct ListOffset {
  std::size_t item_ix = 0;
  float offset_in_item = 0;
  bool operator==(const ListOffset&) const = default;
};

struct ListScrollEvent {
  ItemRange visible_range;
  std::size_t count = 0;
  bool is_scrolled = false;
};

// The shared state of a variable-height list: item count, measured heights, scroll position.
// Keep it in the view; the list element renders from it every frame.
class ListState {
 public:
  ListState(std::size_t count = 0, ListAlignment alignment = ListAlignment::Top, float overdraw = 0);

  std::size_t item_count() const;
  // Replaces the items of `old_range` with `count` new ones (unmeasured).
  void splice(ItemRange old_range, std::size_t count);
  void reset(std::size_t count);
  // Forgets every measured height; all items are measured again when shown. For when the items
  // changed, not for every frame: the items in sight are measured as they are rendered anyway, and those out
  // of sight would count at a guessed height, so a long list of tall items would stop short of its
  // end.
  void remeasure();
  ListOffset logical_scroll_top() const;
  // The position in pixels from the top (items not measured yet count at the average height) and
  // the list's height in the last frame, for scrollbars.
  float scroll_top_px() const;
  float viewport_height() const;
  void scroll_to_px(float y);
  // Scrolls to a position (clamped to the items).
  void scroll_to(ListOffset offset);
  void scroll_by(float pixels);
  // Whether the list shows its end (bottom-aligned lists follow new items while they do).
  bool is_at_end() const;
  void scroll_to_end();
  // Bounds of an item laid out in the last frame.
  std::optional<Bounds> bounds_for_item(std::size_t index) const;
  void set_row_height_hint(float height);
  void set_scroll_handler(std::function<void(const ListScrollEvent&, Window&, App&)> handler);
  float max_offset() const;
  // The height of all the items, those not measured yet at the average height.
  float content_height() const;

  struct Impl;
  const std::shared_ptr<Impl>& impl() const { return impl_; }

 private:
  std::shared_ptr<Impl> impl_;
};

class List : public Element, public Styled<List> {
 public:
  using RenderFn = std::function<AnyElement(std::size_t, Window&, App&)>;
  List(ListState state, RenderFn render) : state_(std::move(state)), render_(std::move(render)) {
    style_.overflow_y = Overflow::Scroll;
  }
  List&& id(std::string id) {
    id_ = std::move(id);
    return std::move(*this);
  }
  LayoutId request_layout(Window& window) override;
  void prepaint(Bounds bounds, Window& window) override;
  void paint(Bounds bounds, Window& window) override;
  const std::string* element_id() const override { return id_.empty() ? nullptr : &id_; }
  const Style* own_style() const override { return &style_; }
  void for_each_child(const std::function<void(AnyElement&)>& fn) override {
    for (auto& c : items_) fn(c.second);
  }

 private:
  std::string id_;
  ListState state_;
  RenderFn render_;
  std::vector<std::pair<std::size_t, AnyElement>> items_;
  std::vector<float> placed_;  // each item's top, from the list's top
  HitboxId hitbox_ = 0;
  // The rows in sight, kept with their layout for the frames after while nothing they show may
  // have changed (see `Window::reuse_kept`).
  std::unique_ptr<Window::ViewCache> kept_;
  Size kept_size_;
  std::uint64_t kept_version_ = 0;
  bool kept_settled_ = false;
};

List list(ListState state, List::RenderFn render);

// `child`, laid out as the row `scroll` keeps in place this frame (`ScrollState::Anchor`): the
// list that named the row wraps it so when it builds it.
AnyElement scroll_anchor_mark(const ScrollHandle& scroll, AnyElement child);

}  // namespace ui
