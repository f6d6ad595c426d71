#include "views/blocks/lazy_list.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace views::ui {

namespace {

// Where a window point lies in the scrolled content.
float content_y(const ui::ScrollHandle& scroll, float window_y) {
  return window_y - scroll.bounds().origin.y - scroll.offset().y;
}

}  // namespace

LazyPass::LazyPass(std::shared_ptr<LazyList> list, ui::ScrollHandle scroll, float gap, ui::EntityId view, float step,
                   float reach, float unlaid_height)
    : list_(std::move(list)), scroll_(std::move(scroll)), gap_(gap), view_(view), step_(step) {
  list_->asked = false;
  if (!list_->heights.empty()) guess_ = static_cast<float>(list_->height_sum / static_cast<double>(list_->heights.size()));
  else guessed_ = true;
  const ui::ScrollState& st = *scroll_.state();
  const bool laid_out = st.viewport.size.height > 0;
  // Not laid out yet: the list is taken to start at the top of a tall area.
  height_ = laid_out ? st.viewport.size.height : unlaid_height > 0 ? unlaid_height : 2000.0f;
  // An offset set past the end (a jump) is where the area will clamp it.
  scroll_top_ = laid_out ? std::clamp(-st.offset.y, 0.0f, st.max_offset.y) : 0;
  at_end_ = laid_out && st.offset.y < 0 && scroll_top_ >= st.max_offset.y - 0.5f;
  margin_ = reach > 0 ? reach : std::max(height_, 400.0f);
  // A list never laid out (a tab opened for the first time) builds a quarter screenful beyond
  // sight rather than a screenful: its entries are all at the first guess, and its stand-ins ask
  // for the next frame, which builds the rest at the heights this one measures. So the frame of
  // the click builds little more than it shows.
  if (guessed_ && reach <= 0) margin_ = height_ / 4;
  // The anchor keeps in place what is in sight. Once the area has moved a screenful or more away
  // from it (a drag of the bar, a jump) it holds nothing in sight, and the entries measured
  // around it would carry the area off to where it lies; the entry this pass puts at the top of
  // sight takes its place instead.
  ui::ScrollState::Anchor& anchor = scroll_.state()->anchor;
  const bool own = anchor.owner == list_.get();
  const auto measured = own ? list_->heights.find(anchor.key) : list_->heights.end();
  const float anchor_height = measured == list_->heights.end() ? 0 : measured->second;
  const bool anchor_near = anchor.owner && anchor.content_top + anchor_height >= scroll_top_ - margin_ &&
                           anchor.content_top <= scroll_top_ + height_ + margin_;
  if (own && anchor_near) anchor_ = &anchor;
  take_anchor_ = laid_out && scroll_top_ > 0 && !anchor_near;
  // The entries above the anchor that stood in at another estimate move it by the difference,
  // and the area's offset follows it once laid out: what will be in sight lies that far on.
  float moved = 0;
  if (anchor_ && scroll_top_ > 0 && list_->guess_then > 0)
    for (const auto& [key, guessed] : list_->guessed_before)
      if (key == anchor_->key) moved = static_cast<float>(guessed) * (guess_ - list_->guess_then);
  list_->guessed_before.clear();
  list_->guess_then = guess_;
  y_ = std::isnan(list_->first_top) ? 0 : list_->first_top;
  place_view(scroll_top_ + moved);
}

void LazyPass::start_below_header(float header_top) {
  if (std::isnan(list_->first_top)) y_ = header_top + guess_ + gap_;
}

void LazyPass::guess_like(const LazyList& like) {
  if (!list_->heights.empty() || like.heights.empty()) return;
  guess_ = static_cast<float>(like.height_sum / static_cast<double>(like.heights.size()));
  list_->guess_then = guess_;
}

void LazyPass::place_view(float top) {
  view_top_ = top;
  view_bottom_ = view_top_ + height_;
  if (step_ > 0) {
    view_top_ = std::floor(view_top_ / step_) * step_;
    view_bottom_ = view_top_ + height_ + step_;
  }
}

bool LazyPass::build(const std::string& key) {
  is_first_ = std::exchange(at_first_, false);
  const auto it = list_->heights.find(key);
  const bool known = it != list_->heights.end();
  const float height = known ? it->second : guess_;
  const float top = y_, bottom = y_ + height;
  y_ = bottom + gap_;
  const bool near = bottom >= view_top_ - margin_ && top <= view_bottom_ + margin_;
  if (take_anchor_ && bottom > view_top_) {
    // The area moves to where this entry starts, so that it shows at the top of sight rather
    // than the stand-ins that the entries above, shorter or taller than estimated, leave there.
    // The first entry painted in sight names the anchor again.
    ui::ScrollState::Anchor& anchor = scroll_.state()->anchor;
    anchor.owner = list_.get();
    anchor.key = key;
    anchor.content_top = std::max(top, view_top_);
    anchor.named_frame = UINT64_MAX;
    anchor_ = &anchor;
    take_anchor_ = false;
  }
  if (anchor_ && key == anchor_->key) {
    // The area keeps the anchor where it was in sight: what follows it is in sight around it.
    if (scroll_top_ > 0) place_view(scroll_top_ + top - anchor_->content_top);
  } else if (!near) {
    guessed_passed_ += known ? 0 : 1;
    run_height_ += (run_ > 0 ? gap_ : 0) + height;
    run_first_ = run_first_ || is_first_;
    run_guessed_ = run_guessed_ || (!known && guessed_);
    ++run_;
    return false;
  }
  // Scrolled to its end (a drag of the bar to its foot), the area stays at its end once the
  // entries it shows there are measured.
  if (!known && at_end_) scroll_.scroll_to_bottom();
  list_->guessed_before.emplace_back(key, guessed_passed_);
  return true;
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
           const ui::Bounds viewport = scroll.bounds();
           if (!stand_in) {
             list->set_height(key, b.size.height);
             // The first entry painted that reaches into sight is the one the area keeps in place.
             ui::ScrollState::Anchor& anchor = scroll.state()->anchor;
             if (anchor.named_frame != w.frame_count() && b.bottom() > viewport.top() && b.top() < viewport.bottom()) {
               anchor.owner = list.get();
               anchor.key = key;
               anchor.content_top = content_y(scroll, b.top());
               anchor.named_frame = w.frame_count();
             }
             return;
           }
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
  return marked(key, ui::div().relative().flex_col().child(std::move(entry)).child(probe(key, false, is_first_, false)));
}

ui::AnyElement LazyPass::measured_slot(const std::string& key, ui::Div slot) {
  return marked(key, std::move(slot).relative().child(probe(key, false, is_first_, false)));
}

ui::AnyElement LazyPass::marked(const std::string& key, ui::AnyElement entry) const {
  if (anchor_ && key == anchor_->key) return ui::scroll_anchor_mark(scroll_, std::move(entry));
  return entry;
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

}  // namespace views::ui
