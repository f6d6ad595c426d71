#include "views/blocks/lazy_list.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace views::blocks {

namespace {

// Where a window point lies in the scrolled content.
float content_y(const ui::ScrollHandle& scroll, float window_y) {
  return window_y - scroll.bounds().origin.y - scroll.offset().y;
}

}  // namespace

LazyPass::LazyPass(std::shared_ptr<LazyList> list, ui::ScrollHandle scroll, float gap, ui::EntityId view, float step,
                   float reach)
    : list_(std::move(list)), scroll_(std::move(scroll)), gap_(gap), view_(view) {
  list_->asked = false;
  const ui::Bounds viewport = scroll_.bounds();
  if (viewport.size.height <= 0 || std::isnan(list_->first_top)) return;  // not laid out yet: build all
  placed_ = true;
  y_ = list_->first_top;
  view_top_ = -scroll_.offset().y;
  view_bottom_ = view_top_ + viewport.size.height;
  if (step > 0) {
    view_top_ = std::floor(view_top_ / step) * step;
    view_bottom_ = view_top_ + viewport.size.height + step;
  }
  margin_ = reach > 0 ? reach : std::max(viewport.size.height, 400.0f);
}

bool LazyPass::build(const std::string& key) {
  is_first_ = std::exchange(at_first_, false);
  if (!placed_) return true;
  const auto it = list_->heights.find(key);
  if (it == list_->heights.end()) {
    placed_ = false;  // from here on, where entries lie is not known
    return true;
  }
  const float top = y_, bottom = y_ + it->second;
  y_ = bottom + gap_;
  if (bottom >= view_top_ - margin_ && top <= view_bottom_ + margin_) return true;
  run_height_ += (run_ > 0 ? gap_ : 0) + it->second;
  run_first_ = run_first_ || is_first_;
  ++run_;
  return false;
}

ui::AnyElement LazyPass::probe(const std::string& key, bool stand_in, bool first) {
  // Never skipped out of sight: a built entry keeps its height known below the fold, and a
  // stand-in notices when it comes near sight.
  // A stand-in asks when it comes within half of what the pass builds beyond sight: with a short
  // reach, asking from further away would render again every frame and build nothing new.
  const float reach = margin_ > 0 ? margin_ : 0;
  return ui::canvas([list = list_, scroll = scroll_, key, first, stand_in, view = view_, reach](ui::Bounds b, ui::Window& w,
                                                                                               ui::App&) {
           if (first) list->first_top = content_y(scroll, b.top());
           if (!stand_in) {
             list->heights[key] = b.size.height;
             return;
           }
           const ui::Bounds viewport = scroll.bounds();
           const float margin = (reach > 0 ? reach : std::max(viewport.size.height, 400.0f)) / 2;
           const bool near = b.bottom() >= viewport.top() - margin && b.top() <= viewport.bottom() + margin;
           if (!near || list->asked) return;
           list->asked = true;
           w.on_next_frame([view](ui::Window& win, ui::App&) { win.notify_view(view); });
         })
      .absolute()
      .inset(ui::px(0));
}

ui::AnyElement LazyPass::measured(const std::string& key, ui::AnyElement entry) {
  return ui::div().relative().flex_col().child(std::move(entry)).child(probe(key, false, is_first_));
}

ui::AnyElement LazyPass::measured_slot(const std::string& key, ui::Div slot) {
  return std::move(slot).relative().child(probe(key, false, is_first_));
}

std::optional<ui::AnyElement> LazyPass::take_stand_in() {
  if (run_ == 0) return std::nullopt;
  auto box = ui::div().relative().flex_none().h(ui::px(run_height_)).child(probe({}, true, run_first_));
  run_ = 0;
  run_height_ = 0;
  run_first_ = false;
  return ui::AnyElement(std::move(box));
}

}  // namespace views::blocks
