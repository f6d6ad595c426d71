/*
 * Turns the settings gathered by the button, switch and checkbox builders into element trees, with
 * colours and rem-based sizes read from the app's theme at build time. A button takes its colours
 * from its variant and its metrics from its size, and gets a click handler just while it is
 * neither disabled nor loading. The switch and the checkbox do not flip themselves: a click
 * reports the opposite of the value they were built with, and the owner has to pass that value in
 * at the next build. The spinner and the check mark are drawn at paint time through canvas
 * callbacks.
 */
#include "ui/kit/button.hpp"

#include <chrono>
#include <cmath>
#include <numbers>

#include "ui/kit/tooltip.hpp"

namespace ui::kit {

// A transparent entry means nothing to draw there: build leaves the border out for it, and Link
// and Text get no fill even under the pointer.
ButtonLook button_look(const Theme& t, ButtonVariant v) {
  const auto& c = t.colors;
  const Hsla none = c.transparent;
  switch (v) {
    case ButtonVariant::Primary: return {c.primary, c.primary_hover, c.primary_active, c.primary_foreground, none};
    case ButtonVariant::Secondary: return {c.secondary, c.secondary_hover, c.secondary_active, c.secondary_foreground, none};
    case ButtonVariant::Danger: return {c.danger, c.danger_hover, c.danger_active, c.danger_foreground, none};
    case ButtonVariant::Info: return {c.info, c.info_hover, c.info_active, c.status_foreground, none};
    case ButtonVariant::Success: return {c.success, c.success_hover, c.success_active, c.status_foreground, none};
    case ButtonVariant::Warning: return {c.warning, c.warning_hover, c.warning_active, c.status_foreground, none};
    case ButtonVariant::Ghost: return {none, c.ghost_hover, c.ghost_active, c.foreground, none};
    case ButtonVariant::Link: return {none, none, none, c.link, none};
    case ButtonVariant::Text: return {none, none, none, c.foreground, none};
    case ButtonVariant::Default: break;
  }
  // Default leaves the switch by its break and is the one look that takes the theme's border
  // colour.
  return {c.background, c.secondary_hover, c.secondary_active, c.foreground, c.border};
}

AnyElement spinner(float size, Hsla color) {
  return canvas([color](Bounds b, Window& w, App&) {
           using namespace std::chrono;
           // The phase comes from the clock and not from a stored start, so a turn takes 1000 ms
           // and spinners painted together run in step: 250 ms into a second, t is 0.25 and the
           // arc begins a quarter turn on.
           const float t = static_cast<float>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() % 1000) / 1000.0f;
           const Point c = b.center();
           // Drawn in by the stroke's width, which keeps the outer edge of the arc within the
           // bounds.
           const float r = std::min(b.size.width, b.size.height) / 2 - 1.5f;
           Path p;
           const float start = t * 2 * std::numbers::pi_v<float>;
           constexpr int kSteps = 16;
           for (int i = 0; i <= kSteps; ++i) {
             // The 17 points span 1.5 pi, which leaves a quarter of the circle open.
             const float a = start + static_cast<float>(i) / kSteps * 1.5f * std::numbers::pi_v<float>;
             const Point q{c.x + r * std::cos(a), c.y + r * std::sin(a)};
             if (i == 0) p.move_to(q); else p.line_to(q);
           }
           w.paint_stroke(std::move(p), PathStroke{1.5f, {}}, color);
           // Asking for another frame from inside the paint is what keeps the arc turning; with
           // reduced motion it stands still.
           if (!w.app().reduced_motion()) w.request_animation_frame();
         })
      .size(px(size))
      .flex_none();
}

AnyElement Button::build(Window& window) {
  const Theme& t = theme(window.app());
  const ButtonLook look = button_look(t, variant_);
  // These starting values are the Medium size, which is why its case just breaks.
  float h = t.rem(2), padx = t.rem(0.75f), fs = t.rem(0.875f);
  switch (size_) {
    case ButtonSize::XSmall: h = t.rem(1.25f); padx = t.rem(0.375f); fs = t.rem(0.75f); break;
    case ButtonSize::Small: h = t.rem(1.5f); padx = t.rem(0.5f); fs = t.rem(0.8125f); break;
    case ButtonSize::Large: h = t.rem(2.5f); padx = t.rem(1); fs = t.rem(1); break;
    case ButtonSize::Medium: break;
  }
  const bool inert = disabled_ || loading_;
  const bool is_text_like = variant_ == ButtonVariant::Link || variant_ == ButtonVariant::Text;
  // The corner radius is capped at half the height, so a large theme radius gives a small button
  // round ends.
  auto d = div()
               .id(id_)
               .flex_row()
               .flex_none()
               .items_center()
               .justify_center()
               .gap(px(t.rem(0.375f)))
               .h(px(h))
               .px(px(is_text_like ? 0 : padx))
               .rounded(px(std::min(t.radius, h / 2)))
               .bg(look.bg)
               .text_color(look.fg)
               .text_size(px(fs))
               .font_medium()
               .whitespace_nowrap();
  if (!look.border.is_transparent()) d = std::move(d).border_1().border_color(look.border);
  if (full_width_) d = std::move(d).w_full();
  // The spinner takes the icon's place at the same size, so a button with an icon keeps its width
  // when it turns busy.
  if (loading_) d = std::move(d).child(spinner(fs, look.fg));
  else if (icon_) d = std::move(d).child(svg().path(*icon_).size(px(fs)).flex_none());
  if (!label_.empty()) d = std::move(d).child(text(label_));
  if (inert) {
    // Disabled wins over loading for both opacity and cursor. Clicks are blocked by attaching no
    // handler on this path.
    d = std::move(d).opacity(disabled_ ? 0.5f : 0.8f).cursor(disabled_ ? Cursor::NotAllowed : Cursor::Arrow).interactive();
  } else {
    HoverStyle hs;
    hs.bg(look.hover_bg);
    if (variant_ == ButtonVariant::Link) {
      hs.text_color(t.colors.link_hover);
      hs.text.edit().underline = Decoration{};
    }
    d = std::move(d).cursor(cursor_).hover(std::move(hs));
    if (on_click_) d = std::move(d).on_click(on_click_);
  }
  // The wrapping comes last and covers inert buttons too; an id of "save" gives the wrapper
  // "save-tooltip".
  if (tooltip_) return with_tooltip(id_ + "-tooltip", std::move(d), text_tooltip(*tooltip_));
  return d;
}

// The corners are fractions of the box, with y growing downwards: in a 16 by 16 box at the origin
// the mark runs from (3.52, 8.32) to (6.72, 11.52) and up to (12.48, 4.8), 2 wide. Under a width
// of 12 the stroke stays at 1.5.
void paint_check_mark(Bounds b, Hsla color, Window& window) {
  Path p;
  p.move_to({b.left() + b.size.width * 0.22f, b.top() + b.size.height * 0.52f});
  p.line_to({b.left() + b.size.width * 0.42f, b.top() + b.size.height * 0.72f});
  p.line_to({b.left() + b.size.width * 0.78f, b.top() + b.size.height * 0.3f});
  window.paint_stroke(std::move(p), PathStroke{std::max(1.5f, b.size.width / 8), {}}, color);
}

AnyElement Switch::build(Window& window) {
  const Theme& t = theme(window.app());
  // With a rem of 16 px the track is 36 by 20 and the knob 16, leaving 2 px around it: its left
  // edge is at 2 when off and at 36 - 16 - 2 = 18 when on.
  const float h = t.rem(1.25f), w = t.rem(2.25f), knob = h - 4;
  auto track = div()
                   .flex_none()
                   .relative()
                   .w(px(w))
                   .h(px(h))
                   .rounded_full()
                   .bg(on_ ? t.colors.primary : t.colors.switch_off)
                   .child(div()
                              .absolute()
                              .top(px(2))
                              .left(px(on_ ? w - knob - 2 : 2))
                              .size(px(knob))
                              .rounded_full()
                              .bg(t.colors.switch_thumb)
                              .shadow_sm());
  auto d = div().id(id_).flex_row().items_center().gap(px(t.rem(0.5f))).child(std::move(track));
  if (!label_.empty()) d = std::move(d).child(text(label_).text_color(t.colors.foreground).text_size(px(t.rem(0.875f))));
  if (disabled_) return std::move(d).opacity(0.5f).cursor(Cursor::NotAllowed).interactive();
  // State and callback are captured by value, as the click comes after this builder may be gone.
  return std::move(d).cursor_pointer().on_click(
      [on = on_, f = on_toggle_](const ClickEvent&, Window& w, App& a) {
        if (f) f(!on, w, a);
      });
}

AnyElement Checkbox::build(Window& window) {
  const Theme& t = theme(window.app());
  const float s = t.rem(1);
  const Hsla mark = t.colors.primary_foreground;
  // The border is there in both states, so ticking the box does not change its size.
  auto box = div()
                 .flex_none()
                 .size(px(s))
                 .rounded(px(std::min(t.radius / 3, s / 4)))
                 .border_1()
                 .border_color(on_ ? t.colors.primary : t.colors.checkbox_border)
                 .bg(on_ ? t.colors.primary : t.colors.transparent);
  // The canvas callback runs later, at paint, so it holds its own copy of the colour.
  if (on_) box = std::move(box).child(canvas([mark](Bounds b, Window& w, App&) { paint_check_mark(b, mark, w); }).size_full());
  auto d = div().id(id_).flex_row().items_center().gap(px(t.rem(0.5f))).child(std::move(box));
  if (!label_.empty()) d = std::move(d).child(text(label_).text_color(t.colors.foreground).text_size(px(t.rem(0.875f))));
  if (disabled_) return std::move(d).opacity(0.5f).cursor(Cursor::NotAllowed).interactive();
  return std::move(d).cursor_pointer().on_click(
      [on = on_, f = on_change_](const ClickEvent&, Window& w, App& a) {
        if (f) f(!on, w, a);
      });
}

}  // namespace ui::kit
