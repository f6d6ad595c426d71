#include "views/pages/agents_kanban/lazy_cards.hpp"

#include <algorithm>
#include <cmath>

namespace views::pages::agents_kanban {

namespace {

// Where a window point lies in the scrolled content.
float content_y(const ui::ScrollHandle& scroll, float window_y) {
  return window_y - scroll.bounds().origin.y - scroll.offset().y;
}

}  // namespace

LazyCardPass::LazyCardPass(std::shared_ptr<LazyColumn> column, ui::ScrollHandle scroll, float gap, ui::EntityId view)
    : column_(std::move(column)), scroll_(std::move(scroll)), gap_(gap), view_(view) {
  column_->asked = false;
  const ui::Bounds viewport = scroll_.bounds();
  if (viewport.size.height <= 0 || std::isnan(column_->first_top)) return;  // not laid out yet: build all
  placed_ = true;
  y_ = column_->first_top;
  // The part in sight moves in steps: a wheel step back and forth builds the same cards.
  constexpr float kStep = 256;
  view_top_ = std::floor(-scroll_.offset().y / kStep) * kStep;
  view_bottom_ = view_top_ + viewport.size.height + kStep;
  margin_ = std::max(viewport.size.height, 400.0f);
}

bool LazyCardPass::build(const std::string& id) {
  is_first_ = std::exchange(at_first_, false);
  if (!placed_) return true;
  const auto it = column_->heights.find(id);
  if (it == column_->heights.end()) {
    placed_ = false;  // from here on, where cards lie is not known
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

ui::AnyElement LazyCardPass::probe(const std::string& id, bool stand_in, bool first) {
  // Never skipped out of sight: a built card keeps its height known below the fold, and a
  // stand-in notices when it comes near sight.
  return ui::canvas([column = column_, scroll = scroll_, id, first, stand_in, view = view_](ui::Bounds b, ui::Window& w,
                                                                                          ui::App&) {
           if (first) column->first_top = content_y(scroll, b.top());
           if (!stand_in) {
             column->heights[id] = b.size.height;
             return;
           }
           const ui::Bounds viewport = scroll.bounds();
           const float margin = std::max(viewport.size.height, 400.0f) / 2;
           const bool near = b.bottom() >= viewport.top() - margin && b.top() <= viewport.bottom() + margin;
           if (!near || column->asked) return;
           column->asked = true;
           w.on_next_frame([view](ui::Window& win, ui::App&) { win.notify_view(view); });
         })
      .absolute()
      .inset(ui::px(0));
}

ui::AnyElement LazyCardPass::measured(const std::string& id, ui::Div slot) {
  return std::move(slot).relative().child(probe(id, false, is_first_));
}

std::optional<ui::AnyElement> LazyCardPass::take_stand_in() {
  if (run_ == 0) return std::nullopt;
  auto box = ui::div().relative().flex_none().h(ui::px(run_height_)).child(probe({}, true, run_first_));
  run_ = 0;
  run_height_ = 0;
  run_first_ = false;
  return ui::AnyElement(std::move(box));
}

}  // namespace views::pages::agents_kanban
