/*
 * Builds slider, segmented choice, scrollbar and color picker elements afresh from the current
 * state, along with the pure conversions they rest on. In the controls that drag, a press handler
 * sets a drag flag that outlives the frame and asks for another build. That build adds a
 * window-sized layer which feeds pointer moves back until the release clears the flag. Pointer
 * positions become values through bounds that a canvas recorded when the control was last drawn,
 * so the mapping functions and the drawing code must use the same geometry.
 */
#include "ui/kit/controls.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace ui::kit {

namespace {
// Held by the window under the element's id, not by the element: the press handler sets it in one
// build and the next build reads it to decide on the drag layer. Changing a control's id in
// mid-drag would lose it.
struct DragState {
  bool dragging = false;
  float grab = 0;  // where in the thumb the press landed (scrollbars)
};

// While a drag runs, a window-sized layer above everything takes the pointer, so moves and the
// release outside the control (or outside the window) still reach it.
AnyElement drag_layer(Window& window, std::function<void(Point, Window&, App&)> move,
                      std::function<void(Point, Window&, App&)> up) {
  // The size is captured here and decides below which of the two paths reports a move, so the
  // layer and the outside test always agree on where the window ends.
  const Size s = window.viewport_size();
  return deferred(anchored().position({0, 0}).child(
                      div()
                          .id("kit-drag-layer")
                          .flex_none()
                          .w(px(s.width))
                          .h(px(s.height))
                          .min_w(px(s.width))
                          .min_h(px(s.height))
                          .occlude()
                          .on_mouse_move([move](const MouseMoveEvent& ev, Window& w, App& a) { move(ev.position, w, a); })
                          // The pointer past the window's edge, the button still held, still
                          // drags: a thumb pulled out at the foot reaches the end, not the place
                          // the pointer left the window at. The layer covers the window, so only
                          // moves outside it are taken here.
                          .child(canvas([move, s](Bounds, Window& w, App&) {
                                   w.on_mouse_event([move, s](const PlatformInput& in, DispatchPhase phase, Window& win, App& a) {
                                     const auto* ev = std::get_if<MouseMoveEvent>(&in);
                                     // The callback sees other kinds of input and other phases
                                     // too. Taking one phase only reports each move once.
                                     if (!ev || phase != DispatchPhase::Bubble) return;
                                     const Point p = ev->position;
                                     // The far edges count as outside. In an 800 by 600 window x =
                                     // 799 is left to the layer's own move handler and x = 800 is
                                     // reported here, so no move is handled twice.
                                     if (p.x >= 0 && p.y >= 0 && p.x < s.width && p.y < s.height) return;
                                     move(p, win, a);
                                   });
                                 })
                                     .absolute()
                                     .inset(px(0)))
                          .on_mouse_up(MouseButton::Left, [up](const MouseUpEvent& ev, Window& w, App& a) { up(ev.position, w, a); })
                          // A release past the window's edge ends the drag too: else the control
                          // would go on following the pointer, and the next press anywhere would
                          // move it.
                          .on_mouse_up_out(MouseButton::Left, [up](const MouseUpEvent& ev, Window& w, App& a) { up(ev.position, w, a); })))
      .priority(1000);
}
}  // namespace

// Where a value lies in the range, from 0 to 1; slider_value() goes the other way. Linear, 25 in
// 0..100 gives 0.25; logarithmic, 10 in 1..100 gives log 10 / log 100 = 0.5. A logarithmic scale
// needs a minimum above zero, and without one both functions fall back to linear, which keeps them
// inverse to each other.
float slider_fraction(float value, float min, float max, SliderScale scale) {
  // An empty or reversed range would divide by zero below, and std::clamp needs its bounds in
  // order.
  if (max <= min) return 0;
  value = std::clamp(value, min, max);
  if (scale == SliderScale::Logarithmic && min > 0) return std::log(value / min) / std::log(max / min);
  return (value - min) / (max - min);
}

// Turns a thumb position into a value. The step is applied to the value, not to the fraction, so
// on a logarithmic scale the stops are still evenly spaced in value and lie closer together on the
// track towards the top.
float slider_value(float fraction, float min, float max, float step, SliderScale scale) {
  fraction = std::clamp(fraction, 0.0f, 1.0f);
  float v = scale == SliderScale::Logarithmic && min > 0 ? min * std::pow(max / min, fraction) : min + (max - min) * fraction;
  // Steps count from the minimum, not from zero: min 1 with step 2 stops at 1, 3, 5.
  if (step > 0) v = min + std::round((v - min) / step) * step;
  // Rounding to a step can pass the end. With 0..10 and step 4, fraction 1 gives 10, then
  // round(2.5) * 4 = 12, which is brought back to 10.
  return std::clamp(v, min, max);
}

// Draws the current value and reports new ones through the callbacks. Nothing here writes
// `value_`, so the thumb moves only when the owner builds the slider again with the reported
// value.
AnyElement Slider::build(Window& window) {
  const Theme& t = theme(window.app());
  const float h = t.rem(1.25f), track = t.rem(0.25f), thumb = t.rem(1);
  const float f = slider_fraction(value_, min_, max_, scale_);
  auto st = window.element_state_ptr<DragState>(window.global_id(id_));
  // Shared by the canvas that fills it and the handlers that read it. It is new with each build
  // and stays empty until that canvas has run.
  auto bounds = std::make_shared<Bounds>();
  const float min = min_, max = max_, step = step_;
  const SliderScale scale = scale_;
  auto at = [bounds, min, max, step, scale, thumb](Point p) {
    // The thumb's centre travels the width less one thumb, the same room the painting below uses.
    // At 216 wide with a 16 thumb, a press 108 from the left gives (108 - 8) / 200 = 0.5. Presses
    // in the outer half thumbs fall outside 0..1 and are clamped by slider_value(); the floor of 1
    // avoids dividing by zero on a very narrow slider.
    const float usable = std::max(1.0f, bounds->size.width - thumb);
    return slider_value((p.x - bounds->left() - thumb / 2) / usable, min, max, step, scale);
  };
  auto d = div()
               .id(id_)
               .relative()
               .w_full()
               .h(px(h))
               .child(canvas([bounds](Bounds b, Window&, App&) { *bounds = b; }).absolute().inset(px(0)))
               .child(div().absolute().left(px(thumb / 2)).right(px(thumb / 2)).top(px((h - track) / 2)).h(px(track)).rounded_full().bg(t.colors.slider_track))
               .child(canvas([f, thumb, track, h, c = t.colors.slider_fill](Bounds b, Window& w, App&) {
                        const float usable = b.size.width - thumb;
                        w.paint_quad(draw::Quad{Bounds{{b.left() + thumb / 2, b.top() + (h - track) / 2}, {usable * f, track}},
                                                Corners<float>::all(track / 2), Fill(c), {}, {}, BorderStyle::Solid});
                      }).absolute().inset(px(0)))
               .child(canvas([f, thumb, h, c = t.colors.slider_thumb, ring = t.colors.slider_fill](Bounds b, Window& w, App&) {
                        const float usable = b.size.width - thumb;
                        w.paint_quad(draw::Quad{Bounds{{b.left() + usable * f, b.top() + (h - thumb) / 2}, {thumb, thumb}},
                                                Corners<float>::all(thumb / 2), Fill(c), Edges<float>::all(2), ring, BorderStyle::Solid});
                      }).absolute().inset(px(0)));
  // Returning here leaves out both the press handler and the drag layer, so a disabled slider
  // reports nothing.
  if (disabled_) return std::move(d).opacity(0.5f).cursor(Cursor::NotAllowed);
  auto on_move = on_move_, on_release = on_release_;
  d = std::move(d).cursor_pointer().on_mouse_down(MouseButton::Left, [st, at, on_move](const MouseDownEvent& ev, Window& w, App& a) {
    st->dragging = true;
    if (on_move) on_move(at(ev.position), w, a);
    // The layer is added only while building, so the press has to ask for a new build or later
    // moves would not arrive.
    w.refresh();
  });
  if (st->dragging)
    d = std::move(d).child(drag_layer(
        window,
        [at, on_move](Point p, Window& w, App& a) {
          if (on_move) on_move(at(p), w, a);
        },
        [st, at, on_release](Point p, Window& w, App& a) {
          st->dragging = false;
          // The release reports the value at its own position, so `on_release` gets a final value
          // even if no move came after the press.
          if (on_release) on_release(at(p), w, a);
          w.refresh();
        }));
  return d;
}

// Lays the labels out as segments of equal width and reports the index of a clicked one. As with
// the slider, the choice itself is the owner's to store. If `selected_` matches no index, no
// segment is highlighted and all of them can be clicked.
AnyElement SegmentedChoice::build(Window& window) {
  const Theme& t = theme(window.app());
  auto d = div().id(id_).flex_row().p(px(2)).gap(px(2)).rounded(px(std::min(t.radius, t.rem(0.75f)))).bg(t.colors.secondary);
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    const bool sel = i == selected_;
    auto seg = div()
                   .id(id_ + "-" + std::to_string(i))
                   .flex_1()
                   .flex_row()
                   .justify_center()
                   .items_center()
                   .px(px(t.rem(0.625f)))
                   .h(px(t.rem(1.75f)))
                   .rounded(px(std::min(t.radius, t.rem(0.625f))))
                   .text_size(px(t.rem(0.8125f)))
                   .text_color(sel ? t.colors.foreground : t.colors.muted_foreground)
                   .child(text(labels_[i]));
    // The selected segment gets no click handler, so clicking it again does not call `on_select_`.
    if (sel) seg = std::move(seg).bg(t.colors.background).shadow_sm();
    else
      seg = std::move(seg).cursor_pointer().hover(HoverStyle().text_color(t.colors.foreground)).on_click(
          [i, f = on_select_](const ClickEvent&, Window& w, App& a) {
            if (f) f(i, w, a);
          });
    d = std::move(d).child(std::move(seg));
  }
  return d;
}

// The handle's offset is how far the content is shifted, so it is negative once scrolled: -120
// there is a position of 120 here. The four functions are position, furthest position, visible
// length and setter. The setter limits the value and passes the other axis through unchanged.
ScrollSource ScrollSource::vertical(const ScrollHandle& h) {
  return {[h] { return -h.offset().y; }, [h] { return h.max_offset().y; }, [h] { return h.bounds().size.height; },
          [h](float v) { h.set_offset({h.offset().x, -std::clamp(v, 0.0f, h.max_offset().y)}); }};
}
ScrollSource ScrollSource::horizontal(const ScrollHandle& h) {
  return {[h] { return -h.offset().x; }, [h] { return h.max_offset().x; }, [h] { return h.bounds().size.width; },
          [h](float v) { h.set_offset({-std::clamp(v, 0.0f, h.max_offset().x), h.offset().y}); }};
}

ScrollSource ScrollSource::uniform_list(const UniformListScrollHandle& h) {
  return {[h] { return -h.offset().y; }, [h] { return h.max_offset().y; }, [h] { return h.viewport().size.height; },
          [h](float v) { h.set_offset({h.offset().x, -std::clamp(v, 0.0f, h.max_offset().y)}); }};
}
// A list already counts its position downwards from zero, so no sign is flipped. The setter hands
// its value on without clamping it here, and is `mutable` because the captured state is changed
// through it.
ScrollSource ScrollSource::list(const ListState& s) {
  return {[s] { return s.scroll_top_px(); }, [s] { return s.max_offset(); }, [s] { return s.viewport_height(); },
          [st = ListState(s)](float v) mutable { st.scroll_to_px(v); }};
}

namespace {
struct ThumbGeometry {
  float start = 0, length = 0;
};
// Places the thumb along a track. With track 200, viewport 200 and max 600 the content is 800, so
// the thumb is 200 * 200 / 800 = 50 long; at offset 300 it starts at (200 - 50) * 0.5 = 75.
// Nothing to scroll gives a thumb of length zero.
ThumbGeometry thumb_geometry(float track, float offset, float max, float viewport) {
  if (max <= 0 || track <= 0) return {};
  const float content = viewport + max;
  // Very long content would shrink the thumb to a sliver, so it is kept at 24 or more. On a track
  // shorter than 24 the lower limit drops to the track's length, as std::clamp needs its bounds in
  // order.
  const float len = std::clamp(track * viewport / content, std::min(track, 24.0f), track);
  return {(track - len) * std::clamp(offset / max, 0.0f, 1.0f), len};
}
}  // namespace

float scrollbar_thickness(App& app) { return theme(app).rem(0.5f); }

// The bar keeps no scroll position of its own: painting, presses and drags each ask `source_`
// afresh, so it follows scrolling done elsewhere.
AnyElement Scrollbar::build(Window& window) {
  const Theme& t = theme(window.app());
  const float thick = scrollbar_thickness(window.app());
  auto st = window.element_state_ptr<DragState>(window.global_id(id_));
  auto track = std::make_shared<Bounds>();
  const bool v = vertical_;
  auto src = source_;
  auto d = div().id(id_).flex_none();
  d = v ? std::move(d).w(px(thick)).h_full() : std::move(d).h(px(thick)).w_full();
  // Whether there is anything to scroll is read while painting and on each press, not here: the
  // view around the bar may be kept from an earlier frame while the content grows or shrinks.
  const Hsla hover_c = t.colors.list_hover, thumb_c = t.colors.scrollbar_thumb, drag_c = t.colors.scrollbar_thumb_hover;
  d = std::move(d).child(canvas<HitboxId>([](Bounds b, Window& w, App&) { return w.insert_hitbox(b, false); },
                                          [track, src, v, st, hover_c, thumb_c, drag_c](Bounds b, HitboxId& hb, Window& w, App&) {
                                            *track = b;
                                            // Only the painting is skipped. The bar keeps its
                                            // thickness in the layout, so the content beside it
                                            // does not change width when scrolling becomes
                                            // possible.
                                            if (src.max_offset() <= 0) return;
                                            if (st->dragging || w.is_hovered(hb)) w.paint_quad(draw::Quad{b, {}, Fill(hover_c), {}, {}, BorderStyle::Solid});
                                            const float len = v ? b.size.height : b.size.width;
                                            const auto g = thumb_geometry(len, src.offset(), src.max_offset(), src.viewport());
                                            // The thumb is inset by one pixel on each side across
                                            // the bar, and the radius below is half of what is
                                            // left: 6 wide and radius 3 in a bar of 8.
                                            const Bounds tb = v ? Bounds{{b.left() + 1, b.top() + g.start}, {b.size.width - 2, g.length}}
                                                                : Bounds{{b.left() + g.start, b.top() + 1}, {g.length, b.size.height - 2}};
                                            const float r = (v ? tb.size.width : tb.size.height) / 2;
                                            w.paint_quad(draw::Quad{tb, Corners<float>::all(r), Fill(st->dragging ? drag_c : thumb_c), {}, {}, BorderStyle::Solid});
                                          })
                             .size_full());
  // Where the thumb's start should be for a pointer position, given where it was grabbed.
  auto offset_at = [track, src, v, st](Point p) {
    // The inverse of thumb_geometry(). With track 200, thumb 50 and max 600 the thumb has 150 of
    // room, so a start at 75 means offset 75 / 150 * 600 = 300. A pointer past either end gives a
    // result outside the range, which is passed on to the source's setter as it is.
    const float len = v ? track->size.height : track->size.width;
    const auto g = thumb_geometry(len, src.offset(), src.max_offset(), src.viewport());
    const float pos = (v ? p.y - track->top() : p.x - track->left()) - st->grab;
    const float room = len - g.length;
    return room > 0 ? pos / room * src.max_offset() : 0.0f;
  };
  d = std::move(d).on_mouse_down(MouseButton::Left, [st, track, src, v, offset_at](const MouseDownEvent& ev, Window& w, App&) {
    // With nothing to scroll the press is neither used nor stopped, so it goes on to other
    // handlers.
    if (src.max_offset() <= 0) return;
    const float len = v ? track->size.height : track->size.width;
    const auto g = thumb_geometry(len, src.offset(), src.max_offset(), src.viewport());
    const float at = v ? ev.position.y - track->top() : ev.position.x - track->left();
    // A press on the thumb grabs it where it is; a press on the track centres the thumb there.
    st->grab = at >= g.start && at < g.start + g.length ? at - g.start : g.length / 2;
    st->dragging = true;
    // `grab` must be set before this, since offset_at() subtracts it. With the thumb at 75..125, a
    // press at 85 stores 10 and leaves the offset at 300; a press at 150 stores 25, so the thumb
    // starts at 125 and the offset becomes 500.
    src.set_offset(offset_at(ev.position));
    // The drag layer comes and goes with the drag: the elements change, so the view renders again.
    w.refresh();
    w.stop_propagation();
  });
  if (st->dragging)
    d = std::move(d).child(drag_layer(
        window,
        // Scroll offsets are applied while painting: a move only redraws.
        [src, offset_at](Point p, Window& w, App&) {
          src.set_offset(offset_at(p));
          w.repaint();
        },
        [st](Point, Window& w, App&) {
          st->dragging = false;
          w.refresh();
        }));
  return d;
}

// Content and bar are siblings in a row and share one handle: the content scrolls under it, while
// the bar stays put and takes its width from the content's side.
AnyElement scroll_area(std::string id, const ScrollHandle& handle, AnyElement content) {
  // Both derived ids have to be made before `id` is moved into the outer element.
  std::string bar_id = id + "-scrollbar";
  auto inner = div().id(id + "-content").flex_1().flex_col().overflow_y_scroll().track_scroll(handle).child(std::move(content));
  return div()
      .id(std::move(id))
      .flex_row()
      .size_full()
      .overflow_hidden()
      .child(std::move(inner))
      .child(Scrollbar(std::move(bar_id), ScrollSource::vertical(handle)));
}

// Writes #RRGGBB, or #RRGGBBAA when alpha does not round to 255. An alpha of 0.5 becomes
// lround(127.5) = 128, written as 80.
std::string to_hex(Hsla c) {
  const Rgba r = to_rgba(c);
  // Clamping first keeps each channel to two digits, so the longest text is nine characters and
  // fits the buffer.
  auto b = [](float v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  char buf[16];
  if (b(r.a) == 255) std::snprintf(buf, sizeof buf, "#%02X%02X%02X", b(r.r), b(r.g), b(r.b));
  else std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", b(r.r), b(r.g), b(r.b), b(r.a));
  return buf;
}

// Reads what to_hex() writes, with the `#` optional and letters in either case. Short forms of
// three digits, surrounding spaces and a second `#` give nullopt.
std::optional<Hsla> from_hex(std::string_view s) {
  if (!s.empty() && s[0] == '#') s.remove_prefix(1);
  if (s.size() != 6 && s.size() != 8) return std::nullopt;
  std::uint32_t v = 0;
  for (char ch : s) {
    int d;
    if (ch >= '0' && ch <= '9') d = ch - '0';
    else if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
    else if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
    else return std::nullopt;
    // Eight digits fill the 32 bits exactly, so the length check above also rules out overflow.
    v = v * 16 + static_cast<std::uint32_t>(d);
  }
  return s.size() == 6 ? rgb(v) : rgba(v);
}

// The current color with only the dragged part replaced: 1 is saturation and lightness, 2 hue, 3
// alpha, and any other number changes nothing. Working from the stored HSL value keeps the hue
// while the color is dragged through grey.
Hsla ColorPicker::at(Point pos, int which) const {
  Hsla n = color_;
  auto fx = [](const Bounds& b, Point p) { return b.size.width > 0 ? std::clamp((p.x - b.left()) / b.size.width, 0.0f, 1.0f) : 0.0f; };
  if (which == 1) {
    n.s = fx(*field_, pos);
    // Window y grows downwards and lightness upwards, hence the flip: a quarter of the way down
    // gives 0.75.
    if (field_->size.height > 0) n.l = 1 - std::clamp((pos.y - field_->top()) / field_->size.height, 0.0f, 1.0f);
  } else if (which == 2) {
    n.h = fx(*hue_, pos);
  } else if (which == 3) {
    n.a = fx(*alpha_, pos);
  }
  return n;
}

// Drags and typed text both change the color through here. Clamping comes before the comparison,
// so a pointer held beyond the edge of a strip emits no repeated events.
void ColorPicker::set_color(Hsla c, Context<ColorPicker>& cx) {
  c.h = std::clamp(c.h, 0.0f, 1.0f);
  c.s = std::clamp(c.s, 0.0f, 1.0f);
  c.l = std::clamp(c.l, 0.0f, 1.0f);
  c.a = std::clamp(c.a, 0.0f, 1.0f);
  if (c == color_) return;
  color_ = c;
  // Reads `color_`, so it has to come after the assignment. Listeners then find the hex text
  // already up to date.
  show_hex(cx);
  cx.emit(ColorChangeEvent{c});
  cx.notify();
}

void ColorPicker::show_hex(Context<ColorPicker>& cx) {
  hex_invalid_ = false;
  // The input is made by the first render, which fills it from `color_`, so a color set before
  // that is not lost.
  if (!hex_input_) return;
  const std::string shown = to_hex(color_);
  hex_input_->update(cx.app(), [&](InputState& s, Context<InputState>& icx) { s.set_text(shown, icx); });
}

void ColorPicker::apply_hex_text(Context<ColorPicker>& cx) {
  if (!hex_input_) return;
  // A view, not a copy: it must not be used once show_hex() or set_color() has replaced the
  // input's text. `parsed` holds its own value.
  std::string_view typed = hex_input_->read(cx.app()).text();
  while (!typed.empty() && std::isspace(static_cast<unsigned char>(typed.front()))) typed.remove_prefix(1);
  while (!typed.empty() && std::isspace(static_cast<unsigned char>(typed.back()))) typed.remove_suffix(1);
  const auto parsed = from_hex(typed);
  if (!parsed) {
    // Bad text, an empty field included, leaves the color and the text as they are. Only the first
    // failure needs a new frame to show the error.
    if (!hex_invalid_) {
      hex_invalid_ = true;
      cx.notify();
    }
    return;
  }
  // The same colour typed again (or in other letters) still shows as the picker writes it.
  if (to_hex(*parsed) == to_hex(color_)) {
    // `color_` itself is left alone. Hex holds less than the HSL value does, so storing the parsed
    // color would cost a grey its hue each time the input merely lost focus.
    show_hex(cx);
    cx.notify();
    return;
  }
  set_color(*parsed, cx);
}

AnyElement ColorPicker::render(Window& window, Context<ColorPicker>& cx) {
  const Theme& t = theme(window.app());
  const Hsla c = color_;
  // Done once; later renders reuse the same input, so half-typed text survives them.
  if (!hex_input_) {
    const std::string shown = to_hex(c);
    hex_input_ = cx.template new_view<InputState>([&](Context<InputState>& icx) {
      InputState s;
      s.set_text(shown, icx);
      return s;
    });
    using Input = View<InputState>;
    hex_subscriptions_.push_back(cx.template subscribe<InputEnterEvent>(
        *hex_input_, [](ColorPicker& p, Input&, const InputEnterEvent&, Context<ColorPicker>& pcx) { p.apply_hex_text(pcx); }));
    // Leaving the field applies the text just as Enter does. When both happen in turn, the second
    // finds the same color and emits nothing.
    hex_subscriptions_.push_back(cx.template subscribe<InputBlurEvent>(
        *hex_input_, [](ColorPicker& p, Input&, const InputBlurEvent&, Context<ColorPicker>& pcx) { p.apply_hex_text(pcx); }));
  }
  const float bar = t.rem(0.75f);
  auto probe = [](std::shared_ptr<Bounds> sink) {
    return canvas([sink](Bounds b, Window&, App&) { *sink = b; }).absolute().inset(px(0));
  };
  // Saturation runs left to right, lightness bottom to top, at the current hue.
  auto field = div()
                   .id("color-field")
                   .relative()
                   .w_full()
                   .h(px(t.rem(8)))
                   .rounded(px(t.radius / 2))
                   .overflow_hidden()
                   .bg(linear_gradient(90, Hsla{c.h, 0, 0.5f, 1}, Hsla{c.h, 1, 0.5f, 1}))
                   .child(div().absolute().inset(px(0)).bg(linear_gradient(180, Hsla{0, 0, 1, 0.9f}, Hsla{0, 0, 1, 0})).h(relative(0.5f)))
                   .child(div().absolute().left(px(0)).right(px(0)).bottom(px(0)).h(relative(0.5f)).bg(linear_gradient(180, Hsla{0, 0, 0, 0}, Hsla{0, 0, 0, 0.9f})))
                   .child(probe(field_))
                   .child(canvas([c](Bounds b, Window& w, App&) {
                            // The reverse of the mapping in at(), so the marker sits under the
                            // pointer during a drag.
                            const Point p{b.left() + c.s * b.size.width, b.top() + (1 - c.l) * b.size.height};
                            w.paint_quad(draw::Quad{Bounds{{p.x - 6, p.y - 6}, {12, 12}}, Corners<float>::all(6), Fill(c.alpha(1)), Edges<float>::all(2), white(), BorderStyle::Solid});
                          }).absolute().inset(px(0)));
  auto hue = div().id("color-hue").relative().w_full().h(px(bar)).rounded_full().child(canvas([](Bounds b, Window& w, App&) {
                                                                                        // One gradient from hue 0 to 1 would run from red to
                                                                                        // red. Within a sixth of the circle only one RGB
                                                                                        // channel changes, so a two-color blend per sixth
                                                                                        // follows the hues.
                                                                                        constexpr int kStops = 6;
                                                                                        for (int i = 0; i < kStops; ++i) {
                                                                                          const float x0 = b.left() + b.size.width * static_cast<float>(i) / kStops;
                                                                                          // Each piece is half a pixel too wide, so rounding
                                                                                          // leaves no gap before the next one.
                                                                                          w.paint_quad(draw::Quad{Bounds{{x0, b.top()}, {b.size.width / kStops + 0.5f, b.size.height}}, {},
                                                                                                                  Fill(linear_gradient(90, Hsla{static_cast<float>(i) / kStops, 1, 0.5f, 1}, Hsla{static_cast<float>(i + 1) / kStops, 1, 0.5f, 1})), {}, {}, BorderStyle::Solid});
                                                                                        }
                                                                                      }).absolute().inset(px(0)))
                 .child(probe(hue_));
  auto alpha = div().id("color-alpha").relative().w_full().h(px(bar)).rounded_full().bg(linear_gradient(90, c.alpha(0), c.alpha(1))).border_1().border_color(t.colors.border).child(probe(alpha_));
  auto down = [&](int which) {
    return cx.listener([which](ColorPicker& p, const MouseDownEvent& ev, Window&, Context<ColorPicker>& cx) {
      p.dragging_ = which;
      // set_color() returns early when the press lands on the current color, so the notify after
      // it is what brings up the drag layer in that case.
      p.set_color(p.at(ev.position, which), cx);
      cx.notify();  // the drag layer follows `dragging_`
    });
  };
  field = std::move(field).cursor_pointer().on_mouse_down(MouseButton::Left, down(1));
  hue = std::move(hue).cursor_pointer().on_mouse_down(MouseButton::Left, down(2));
  alpha = std::move(alpha).cursor_pointer().on_mouse_down(MouseButton::Left, down(3));
  auto root = div()
                  .id("color-picker")
                  .flex_col()
                  .gap(px(t.rem(0.5f)))
                  .w(px(t.rem(14)))
                  .child(std::move(field))
                  .child(std::move(hue))
                  .child(std::move(alpha))
                  .child(div().flex_row().items_center().gap(px(t.rem(0.5f))).text_size(px(t.rem(0.8125f)))
                             .child(div().flex_none().size(px(t.rem(1.25f))).rounded(px(4)).border_1().border_color(t.colors.border).bg(c))
                             .child(div()
                                        .flex_1()
                                        .min_w(px(0))
                                        .px(px(t.rem(0.375f)))
                                        .py(px(t.rem(0.125f)))
                                        .rounded(px(t.radius / 2))
                                        .bg(t.colors.background)
                                        .border_1()
                                        .border_color(hex_invalid_ ? t.colors.danger : t.colors.input_border)
                                        .child(text_input(*hex_input_).id("color-hex").appearance(false).text_size(t.rem(0.8125f)))));
  if (hex_invalid_)
    root = std::move(root).child(div()
                                     .id("color-hex-error")
                                     .text_size(px(t.rem(0.75f)))
                                     .text_color(t.colors.danger)
                                     .child(text("Not a color: type # and six hex digits, like #402040")));
  // One layer serves all three areas: its move handler reads `dragging_` to know which part to
  // change, so a drag begun in the hue strip stays with the hue wherever the pointer goes.
  if (dragging_ != 0)
    root = std::move(root).child(drag_layer(
        window,
        cx.listener([](ColorPicker& p, const Point& pos, Window&, Context<ColorPicker>& cx) { p.set_color(p.at(pos, p.dragging_), cx); }),
        cx.listener([](ColorPicker& p, const Point&, Window&, Context<ColorPicker>& cx) {
          // The release position is not used; the color stays as the last press or move set it.
          p.dragging_ = 0;
          cx.notify();
        })));
  return root;
}

}  // namespace ui::kit
