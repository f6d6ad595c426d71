/*
 * Shows one picture, an SVG or a decoded image, inline and, while expanded_ holds a camera, also
 * in a layer over the whole window. Input handlers change the camera of the view they were built
 * for and notify; the next render fits that camera and builds a canvas from copies of the frame's
 * state. Painting writes the canvas bounds back through the camera's shared viewport, and zooming,
 * dragging and the inline height all read them from there. A changed size therefore asks for one
 * more render after the paint.
 */
#include "views/diagram/diagram_frame.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "views/blocks/canvas_choices.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/group_hover.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/tips.hpp"
#include "views/diagram/frame_height.hpp"

namespace views::diagram_frame {

namespace camera_ops = state::diagram_camera;
using ui::hsla;

// Leaves the frame without a picture; the two factories below add the SVG or the image and its
// natural size.
DiagramFrame::DiagramFrame(std::string element_id, std::string title, Cx&)
    : id_(std::move(element_id)), title_(std::move(title)) {}

// The element id is also the prefix of the ids inside the frame and the name of its hover group,
// so two frames shown together need different ones.
DiagramFrame DiagramFrame::new_for_diagram(std::string element_id, std::shared_ptr<const std::string> svg, float width,
                                           float height, Cx& cx) {
  DiagramFrame frame(std::move(element_id), "Diagram", cx);
  frame.svg_ = std::move(svg);
  frame.natural_ = ui::Size{width, height};
  return frame;
}

DiagramFrame DiagramFrame::new_for_image(std::string element_id, std::shared_ptr<const ui::RenderImage> image,
                                         std::string name, float width, float height, Cx& cx) {
  DiagramFrame frame(std::move(element_id), std::move(name), cx);
  frame.image_ = std::move(image);
  frame.natural_ = ui::Size{width, height};
  return frame;
}

void DiagramFrame::set_diagram(std::shared_ptr<const std::string> svg, float width, float height, Cx& cx) {
  // The same pointer or equal text keeps the raster and skips a render; width and height are not
  // compared. The null checks come first because the text is dereferenced.
  if (svg_ && svg && (svg_ == svg || *svg_ == *svg)) return;
  svg_ = std::move(svg);
  // Painting prefers the image when both are set, so the old image has to go for the SVG to show.
  image_.reset();
  natural_ = ui::Size{width, height};
  // A new object, not a cleared one: a canvas from an earlier render still holds the old raster
  // along with the old SVG, and must not fill the new one with it. The cameras are left alone, so
  // a zoom the user chose outlasts a change of picture.
  raster_ = std::make_shared<Raster>();
  cx.notify();
}

void DiagramFrame::set_image(std::shared_ptr<const ui::RenderImage> image, float width, float height, Cx& cx) {
  // Images are compared by pointer, not by their pixels, and a new size alone is enough to go on.
  if (image_ == image && natural_ == ui::Size{width, height}) return;
  image_ = std::move(image);
  svg_.reset();
  natural_ = ui::Size{width, height};
  raster_ = std::make_shared<Raster>();
  cx.notify();
}

void DiagramFrame::set_title(std::string title, Cx& cx) {
  if (title == title_) return;
  title_ = std::move(title);
  cx.notify();
}

// Asking for the expanded camera creates it when there is none, and render shows the full-screen
// layer whenever it exists. Call this with Expanded only while that view is open.
DiagramCamera& DiagramFrame::camera(DiagramView view) {
  if (view == DiagramView::Inline) return inline_;
  if (!expanded_) expanded_.emplace();
  return *expanded_;
}

float DiagramFrame::inline_height() const {
  // Uses the width of the last paint, which is zero before the first one; the render that follows
  // a size change then gets the real height.
  return diagram_frame::inline_frame_height(natural_.width, natural_.height, inline_.viewport->size.width);
}

void DiagramFrame::zoom_at(DiagramView view, float factor, std::optional<ui::Point> point, Cx& cx) {
  // The namespace has to be written out, since inside the class the plain name finds the member
  // function.
  diagram_frame::zoom_at(camera(view), factor, point, natural_);
  cx.notify();
}

void DiagramFrame::drag_camera(DiagramView view, const ui::MouseMoveEvent& event, Cx& cx) {
  DiagramCamera& cam = camera(view);
  const auto before = cam.drag_state;
  const bool moved = diagram_frame::drag_to(cam, event.position, event.pressed_button == ui::MouseButton::Left, natural_);
  // A drag that starts or ends changes the cursor even where the picture does not move.
  if (moved || cam.drag_state != before) cx.notify();
}

void DiagramFrame::fit_to_window(DiagramView view, Cx& cx) {
  // Only drops the manual mark; the zoom and offset change when the next render fits the camera.
  camera(view).manual = false;
  cx.notify();
}

void DiagramFrame::open_expanded_view(ui::Window& window, Cx& cx) {
  // A focus handle is known by its id: the one the window has now is the one to hand back.
  saved_focus_.reset();
  if (const auto focused = window.focused())
    saved_focus_ = ui::FocusHandle(std::make_shared<ui::FocusState>(ui::FocusState{*focused}));
  // A fresh camera, so each opening starts fitted and not at the zoom of the last one.
  expanded_.emplace();
  // Keys reach on_key through the layer that tracks this handle, so without the focus Escape and
  // the zoom keys would do nothing.
  focus_.focus(window);
  cx.notify();
}

void DiagramFrame::close_expanded_view(ui::Window& window, Cx& cx) {
  // The expanded camera goes with the layer; the inline one keeps its own zoom and offset.
  expanded_.reset();
  // The exchange empties the saved handle, so the focus is handed back once for each opening.
  if (const auto saved = std::exchange(saved_focus_, std::nullopt)) saved->focus(window);
  cx.notify();
}

// Handles the keys of the full-screen layer, so it acts on the expanded camera alone. Zooming by
// key has no pointer position and goes around the view's centre.
void DiagramFrame::on_key(const ui::KeyDownEvent& event, ui::Window& window, Cx& cx) {
  const std::string& key = event.keystroke.key;
  // "=" counts as plus because on many keyboards "+" is the same key with shift.
  if (key == "+" || key == "=") zoom_at(DiagramView::Expanded, camera_ops::kZoomIn, std::nullopt, cx);
  else if (key == "-") zoom_at(DiagramView::Expanded, camera_ops::kZoomOut, std::nullopt, cx);
  else if (key == "0") fit_to_window(DiagramView::Expanded, cx);
  else if (key == "escape") close_expanded_view(window, cx);
  else return;
  // Reached only for a key handled above; the others return earlier and stay free for other
  // handlers.
  window.stop_propagation();
}

void DiagramFrame::on_wheel(DiagramView view, const ui::ScrollWheelEvent& event, ui::Window& window, Cx& cx) {
  // Inline, the wheel zooms only with the control or platform key; else the page scrolls.
  if (view == DiagramView::Inline && !event.modifiers.control && !event.modifiers.platform) return;
  const float dy = event.delta.delta.y;
  // Powers of two make steps multiply evenly: 5 lines or 500 px double the zoom, and the same
  // distance back halves it, as long as no zoom limit is met.
  const float factor = event.delta.unit == ui::ScrollDelta::Unit::Lines ? std::exp2(0.2f * dy) : std::exp2(0.002f * dy);
  zoom_at(view, factor, event.position, cx);
  window.stop_propagation();
}

// The delta is a change relative to 1: 0.25 zooms by 1.25, while -1.5 would give -0.5 and is
// raised to 0.1.
void DiagramFrame::on_pinch(DiagramView view, const ui::PinchEvent& event, ui::Window& window, Cx& cx) {
  // A pinch that closes far is kept from flipping or collapsing the picture.
  zoom_at(view, std::max(1.0f + event.delta, 0.1f), event.position, cx);
  window.stop_propagation();
}

// Needs no notify, because a press alone changes neither the picture nor the cursor; drag_camera
// notifies once the drag begins.
void DiagramFrame::start_drag(DiagramView view, const ui::MouseDownEvent& event, ui::Window& window, Cx&) {
  diagram_frame::press(camera(view), event.position);
  window.stop_propagation();
}

void DiagramFrame::end_drag(DiagramView view, bool on_frame, Cx& cx) {
  // Every release in the window reaches the frame; one with no press on the picture changes nothing.
  if (!on_frame && camera(view).drag_state == DragState::None) return;
  // Read before anything else looks at the state, since release also resets it. A press that never
  // passed the drag threshold counts as a click.
  const bool click = diagram_frame::release(camera(view));
  // A click is told only from the inline view and only when the button came up over the frame. In
  // the full-screen view a click does nothing more than end the press.
  if (click && on_frame && view == DiagramView::Inline) cx.emit(DiagramFrameEvent::Clicked);
  cx.notify();
}

void DiagramFrame::on_pointer_move(DiagramView view, const ui::MouseMoveEvent& event, Cx& cx) {
  drag_camera(view, event, cx);
}

ui::AnyElement DiagramFrame::make_toolbar_button(DiagramView view, std::string_view button, std::string_view icon,
                                                 std::string tooltip, ToolbarAction action, Cx& cx) {
  const ui::Look look(cx.app());
  // The view is part of the id because both views are built in the same render while the layer is
  // open, and their buttons would otherwise share ids.
  const std::string button_id = id_ + (view == DiagramView::Expanded ? "-full-" : "-inline-") + std::string(button);
  auto box = ui::build_icon_button(look, {button_id, icon, hsla(look.c().fg_subtle()), 28, 14, 6.0f, true})
                 // A press on a button is no drag of the picture under it.
                 .on_mouse_down(ui::MouseButton::Left,
                                [](const ui::MouseDownEvent&, ui::Window& w, ui::App&) { w.stop_propagation(); })
                 .on_click(cx.listener([view, action](DiagramFrame& f, const ui::ClickEvent&, ui::Window& w, Cx& fcx) {
                   action(f, view, w, fcx);
                 }));
  return ui::AnyElement(ui::set_text_tooltip(std::move(box), button_id, std::move(tooltip)));
}

// Builds the picture, its toolbar and its input handlers for one view. The order matters: the
// camera is fitted first, and the cursor below is then chosen from the fitted zoom.
ui::AnyElement DiagramFrame::render_canvas(DiagramView view, float scale, ui::Window&, Cx& cx) {
  const bool expanded = view == DiagramView::Expanded;
  DiagramCamera& cam = camera(view);
  // Fits to the size of the last paint. On the first render that size is zero and the camera stays
  // as it is; the paint below then fits its own copy to the real bounds.
  diagram_frame::fit_for_render(cam, natural_, cam.viewport->size);
  const std::string id = id_ + (expanded ? "-full" : "-inline");
  // The canvas records its bounds into the camera's viewport at every paint and draws fitted to
  // them at once, so a frame that changes size is drawn fitted in that same frame; a new size also
  // renders the frame again, which keeps that fit in the camera, for its height and cursor.
  auto canvas = ui::canvas([drawn = cam, natural = natural_, svg = svg_, image = image_, raster = raster_, scale,
                            weak = cx.weak_view()](ui::Bounds bounds, ui::Window& w, ui::App& app) {
                  // Has to be read before the next line overwrites it. The captured camera is a
                  // copy, but its viewport pointer is shared, so that write reaches the frame's
                  // camera as well.
                  const ui::Size before = drawn.viewport->size;
                  *drawn.viewport = bounds;
                  // The fit goes into a local copy, so painting leaves the frame's own zoom and
                  // offset untouched.
                  DiagramCamera shown = drawn;
                  diagram_frame::fit_for_render(shown, natural, bounds.size);
                  const DiagramCamera* cam = &shown;
                  // Only the size is compared: scrolling the page moves the origin, which needs no
                  // new render. The update is deferred out of the paint and goes through a weak
                  // handle, so it does not keep a closed frame alive.
                  if (before != bounds.size)
                    app.defer([weak](ui::App& a) { (void)weak.update(a, [](DiagramFrame&, Cx& fcx) { fcx.notify(); }); });
                  // Comes after the bounds are recorded, so an empty picture still leaves a valid
                  // viewport behind.
                  if (natural.width <= 0 || natural.height <= 0 || bounds.size.width <= 0 || bounds.size.height <= 0) return;
                  // In window coordinates: a canvas at (100, 50) with offset (10, 5) and zoom 2
                  // puts a 200 by 100 picture at (110, 55), 400 by 200 in size.
                  const ui::Bounds picture{bounds.origin + cam->offset, {natural.width * cam->zoom, natural.height * cam->zoom}};
                  if (image) {
                    w.paint_image(picture, image, ui::ObjectFit::Fill, {}, false);
                    return;
                  }
                  if (!svg) return;
                  // Zoomed in, the picture is drawn from its SVG scaled up so that it stays sharp;
                  // the scaled text is made again only when the factor changes.
                  const std::uint32_t factor = camera_ops::raster_factor(cam->zoom, scale, natural);
                  // Both views capture the same raster, so it holds the text for the factor
                  // painted last.
                  if (raster->factor != factor || !raster->svg) {
                    raster->factor = factor;
                    // At factor 1 the original text is shared and not copied.
                    raster->svg = factor == 1 ? svg : std::make_shared<const std::string>(camera_ops::scale_svg_size(*svg, factor));
                    // Hashed from the scaled text, so it has to be renewed together with it; each
                    // factor's text gets its own id.
                    raster->id = std::hash<std::string>{}(*raster->svg);
                  }
                  w.paint_svg(picture, raster->svg, raster->id, std::nullopt, 0.0f);
                })
                    .in_sight_only()
                    .size_full();
  // The buttons call the same members as keys and wheel, with the view they belong to. Without a
  // point, zooming goes around the centre of that view.
  auto toolbar = ui::make_framed_bar(cx.app())
                     .right(ui::px(8))
                     .gap(ui::px(2))
                     .child(make_toolbar_button(view, "zoom-out", "minus", "Zoom out",
                                                [](DiagramFrame& f, DiagramView v, ui::Window&, Cx& fcx) {
                                                  f.zoom_at(v, camera_ops::kZoomOut, std::nullopt, fcx);
                                                }, cx))
                     .child(make_toolbar_button(view, "zoom-in", "plus", "Zoom in",
                                                [](DiagramFrame& f, DiagramView v, ui::Window&, Cx& fcx) {
                                                  f.zoom_at(v, camera_ops::kZoomIn, std::nullopt, fcx);
                                                }, cx))
                     .child(make_toolbar_button(view, "fit", "fit", "Fit to window",
                                                [](DiagramFrame& f, DiagramView v, ui::Window&, Cx& fcx) { f.fit_to_window(v, fcx); },
                                                cx));
  // Inline, the bar stays out of the text's way until the pointer comes over the picture.
  if (!expanded)
    toolbar = ui::reveal_on_group_hover(
        std::move(toolbar).opacity(0).child(make_toolbar_button(
                                                    view, "full", "expand", "Full screen",
                                                    [](DiagramFrame& f, DiagramView, ui::Window& w, Cx& fcx) {
                                                      f.open_expanded_view(w, fcx);
                                                    },
                                                    cx)),
        id_);
  // Decides the cursor only; drag_to tests for room again, with the zoom at the press.
  const bool pannable = camera_ops::is_pannable(natural_, cam.zoom, cam.viewport->size);
  // A running drag wins over the rest. With no room to pan, the full-screen view shows an arrow
  // and the inline one the I-beam of the text around it.
  const ui::Cursor cursor = cam.drag_state == DragState::Dragging ? ui::Cursor::ClosedHand
                            : pannable                                        ? ui::Cursor::OpenHand
                            : expanded                                        ? ui::Cursor::Arrow
                                                                              : ui::Cursor::IBeam;
  auto frame = ui::div().id(id).relative().overflow_hidden().cursor(cursor).child(std::move(canvas)).child(
      std::move(toolbar));
  // Full screen, the frame takes the height the title bar leaves. Inline it needs a height of its
  // own, because the canvas only fills its parent.
  if (expanded) frame = std::move(frame).flex_1().min_h(ui::px(0)).w_full();
  else frame = std::move(frame).w_full().h(ui::px(inline_height())).rounded(ui::px(6));
  // Releases are heard both over the frame and outside it, so a drag that leaves the picture still
  // ends. Each handler captures its view by value, since it runs long after this function returns.
  return ui::AnyElement(
      std::move(frame)
          .on_mouse_down(ui::MouseButton::Left,
                         cx.listener([view](DiagramFrame& f, const ui::MouseDownEvent& ev, ui::Window& w, Cx& fcx) {
                           f.start_drag(view, ev, w, fcx);
                         }))
          .on_mouse_move(cx.listener([view](DiagramFrame& f, const ui::MouseMoveEvent& ev, ui::Window&, Cx& fcx) {
            f.on_pointer_move(view, ev, fcx);
          }))
          .on_mouse_up(ui::MouseButton::Left,
                       cx.listener([view](DiagramFrame& f, const ui::MouseUpEvent&, ui::Window&, Cx& fcx) { f.end_drag(view, true, fcx); }))
          .on_mouse_up_out(ui::MouseButton::Left,
                           cx.listener([view](DiagramFrame& f, const ui::MouseUpEvent&, ui::Window&, Cx& fcx) {
                             f.end_drag(view, false, fcx);
                           }))
          .on_scroll_wheel(cx.listener([view](DiagramFrame& f, const ui::ScrollWheelEvent& ev, ui::Window& w, Cx& fcx) {
            f.on_wheel(view, ev, w, fcx);
          }))
          .on_pinch(cx.listener([view](DiagramFrame& f, const ui::PinchEvent& ev, ui::Window& w, Cx& fcx) {
            f.on_pinch(view, ev, w, fcx);
          })));
}

// Draws the inline view in every case and adds the full-screen layer while expanded_ is set. The
// hover group set here has to carry the same name, id_, that the inline toolbar is revealed by.
ui::AnyElement DiagramFrame::render(ui::Window& window, Cx& cx) {
  const ui::Look look(cx.app());
  const auto& c = look.c();
  // The framed box: its hover group shows the inline toolbar.
  auto outer = ui::div().group(id_).w_full().rounded(ui::px(6)).border_1().border_color(hsla(c.line())).child(
      render_canvas(DiagramView::Inline, window.scale_factor(), window, cx));
  if (!expanded_) return ui::AnyElement(std::move(outer));

  // Read at each render, so the layer takes the window's current size whenever the frame is
  // rendered.
  const ui::Size viewport = window.viewport_size();
  auto close = ui::set_text_tooltip(
      ui::build_icon_button(look, {id_ + "-close", "close", hsla(c.fg_subtle()), 28, 14, 6.0f, true})
          .on_click(cx.listener([](DiagramFrame& f, const ui::ClickEvent&, ui::Window& w, Cx& fcx) {
            f.close_expanded_view(w, fcx);
          })),
      id_ + "-close", "Close full screen (Esc)");
  auto layer = ui::div()
                   .id(id_ + "-overlay")
                   .flex_none()
                   .w(ui::px(viewport.width))
                   .min_w(ui::px(viewport.width))
                   .h(ui::px(viewport.height))
                   .flex_col()
                   .bg(hsla(c.panel()))
                   .text_color(hsla(c.fg()))
                   .track_focus(focus_)
                   .on_mouse_down(ui::MouseButton::Left, cx.listener([](DiagramFrame& f, const ui::MouseDownEvent&, ui::Window& w, Cx&) {
                     // A press that reaches the layer takes the focus back, so the keys go on
                     // working after the focus has been elsewhere.
                     f.focus_.focus(w);
                   }))
                   .on_key_down(cx.listener([](DiagramFrame& f, const ui::KeyDownEvent& ev, ui::Window& w, Cx& fcx) {
                     f.on_key(ev, w, fcx);
                   }))
                   .child(ui::div()
                              .flex_none()
                              .h(ui::px(45))
                              .flex_row()
                              .items_center()
                              .justify_between()
                              .px(ui::px(8))
                              .border_b(1)
                              .border_color(hsla(c.panel_line()))
                              .child(ui::div()
                                         .flex_1()
                                         .min_w(ui::px(0))
                                         .pl(ui::rems(0.5f))
                                         .font_weight(500)
                                         .text_color(hsla(c.fg()))
                                         .child(ui::text(title_).truncate()))
                              .child(std::move(close)))
                   .child(render_canvas(DiagramView::Expanded, window.scale_factor(), window, cx));
  // The layer is a child of the inline box but is anchored at the window's origin, so it covers
  // the window wherever the frame lies on the page.
  return ui::AnyElement(std::move(outer).child(
      ui::deferred(ui::anchored().position(ui::Point{0, 0}).child(ui::AnyElement(std::move(layer)))).priority(3)));
}

}  // namespace views::diagram_frame
