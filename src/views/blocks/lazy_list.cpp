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
  if (!list_->heights.empty()) {
    double sum = 0;
    for (const auto& [key, height] : list_->heights) sum += height;
    guess_ = static_cast<float>(sum / static_cast<double>(list_->heights.size()));
  } else {
    guessed_ = true;
  }
  const ui::Bounds viewport = scroll_.bounds();
  // Not laid out yet: the list is taken to start at the top of a tall area.
  const float height = viewport.size.height > 0 ? viewport.size.height : 2000.0f;
  y_ = std::isnan(list_->first_top) ? 0 : list_->first_top;
  view_top_ = viewport.size.height > 0 ? -scroll_.offset().y : 0;
  view_bottom_ = view_top_ + height;
  if (step > 0) {
    view_top_ = std::floor(view_top_ / step) * step;
    view_bottom_ = view_top_ + height + step;
  }
  margin_ = reach > 0 ? reach : std::max(height, 400.0f);
}

bool LazyPass::build(const std::string& key) {
  is_first_ = std::exchange(at_first_, false);
  const auto it = list_->heights.find(key);
  const bool known = it != list_->heights.end();
  const float height = known ? it->second : guess_;
  const float top = y_, bottom = y_ + height;
  y_ = bottom + gap_;
  // An entry never laid out is built unless all of it lies below what is built: above that, its
  // height places what follows.
  if (known ? bottom >= view_top_ - margin_ && top <= view_bottom_ + margin_ : top <= view_bottom_ + margin_)
    return true;
  run_height_ += (run_ > 0 ? gap_ : 0) + height;
  run_first_ = run_first_ || is_first_;
  run_guessed_ = run_guessed_ || (!known && guessed_);
  ++run_;
  return false;
}

ui::AnyElement LazyPass::probe(const std::string& key, bool stand_in, bool first, bool guessed) {
  // Never skipped out of sight: a built entry keeps its height known below the fold, and a
  // stand-in notices when it comes near sight.
  // A stand-in asks when it comes within half of what the pass builds beyond sight: with a short
  // reach, asking from further away would render again every frame and build nothing new.
  const float reach = margin_ > 0 ? margin_ : 0;
  // A stand-in whose height is the first guess asks once for a render, which takes the mean of
  // the entries now laid out instead.
  return ui::canvas([list = list_, scroll = scroll_, key, first, stand_in, guessed, view = view_, reach](
                        ui::Bounds b, ui::Window& w, ui::App&) {
           if (first) list->first_top = content_y(scroll, b.top());
           if (!stand_in) {
             list->heights[key] = b.size.height;
             return;
           }
           const ui::Bounds viewport = scroll.bounds();
           const float margin = (reach > 0 ? reach : std::max(viewport.size.height, 400.0f)) / 2;
           const bool near = b.bottom() >= viewport.top() - margin && b.top() <= viewport.bottom() + margin;
           // Asked for a guessed height only once entries were measured, so that the next pass
           // guesses no more.
           const bool regauge = guessed && !list->heights.empty();
           if ((!near && !regauge) || list->asked) return;
           list->asked = true;
           w.on_next_frame([view](ui::Window& win, ui::App&) { win.notify_view(view); });
         })
      .absolute()
      .inset(ui::px(0));
}

ui::AnyElement LazyPass::measured(const std::string& key, ui::AnyElement entry) {
  return ui::div().relative().flex_col().child(std::move(entry)).child(probe(key, false, is_first_, false));
}

ui::AnyElement LazyPass::measured_slot(const std::string& key, ui::Div slot) {
  return std::move(slot).relative().child(probe(key, false, is_first_, false));
}

std::optional<ui::AnyElement> LazyPass::take_stand_in() {
  if (run_ == 0) return std::nullopt;
  auto box = ui::div().relative().flex_none().h(ui::px(run_height_)).child(probe({}, true, run_first_, run_guessed_));
  run_ = 0;
  run_height_ = 0;
  run_first_ = false;
  run_guessed_ = false;
  return ui::AnyElement(std::move(box));
}

}  // namespace views::blocks
