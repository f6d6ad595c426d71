#include "views/diagram/diagram_frame.hpp"

#include "theme/theme.hpp"
#include "ui/kit/tooltip.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/rows.hpp"
#include "views/blocks/tips.hpp"
#include "views/diagram/frame_height.hpp"

namespace views {

using blocks::hsla;

DiagramFrame::DiagramFrame(std::string element_id, std::string title, ui::Size natural_size, Painter painter,
                           ui::Context<DiagramFrame>&)
    : element_id_(std::move(element_id)),
      title_(std::move(title)),
      natural_size_(natural_size),
      painter_(std::move(painter)) {}

void DiagramFrame::set_natural_size(ui::Size size, ui::Context<DiagramFrame>& cx) {
  if (size == natural_size_) return;
  natural_size_ = size;
  cx.notify();
}

float DiagramFrame::inline_height() const {
  return diagram::inline_frame_height(natural_size_.width, natural_size_.height, *measured_width_);
}

void DiagramFrame::open_expanded_view(ui::Window& window, ui::Context<DiagramFrame>& cx) {
  expanded_ = DiagramCamera{};
  focus_.focus(window);
  cx.notify();
}

void DiagramFrame::close_expanded_view(ui::Window& window, ui::Context<DiagramFrame>& cx) {
  if (!expanded_) return;
  expanded_.reset();
  window.refresh();
  cx.notify();
}

ui::AnyElement DiagramFrame::render(ui::Window& window, ui::Context<DiagramFrame>& cx) {
  const blocks::Look look(cx.app());
  const auto& c = look.c();

  // The layout tells the frame its width; a change of width draws the frame again at its height.
  auto inline_canvas =
      ui::canvas([painter = painter_, measured = measured_width_, weak = cx.weak_view()](ui::Bounds b, ui::Window& w,
                                                                                        ui::App& app) {
        if (*measured != b.size.width) {
          *measured = b.size.width;
          app.defer([weak](ui::App& a) {
            (void)weak.update(a, [](DiagramFrame&, ui::Context<DiagramFrame>& fcx) { fcx.notify(); });
          });
        }
        if (painter) painter(b, nullptr, w, app);
      })
          .w_full()
          .h(ui::px(inline_height()))
          .rounded(ui::px(6));
  auto frame = ui::div().id(element_id_).w_full().child(std::move(inline_canvas));
  if (!expanded_) return ui::AnyElement(std::move(frame));

  const ui::Size viewport = window.viewport_size();
  auto close_button =
      blocks::build_icon_button(blocks::Look(cx.app()), {element_id_ + "-close", "close", hsla(c.fg_subtle()), 28, 14, 6.0f, true, false})
          .on_click(cx.listener([](DiagramFrame& f, const ui::ClickEvent&, ui::Window& w, ui::Context<DiagramFrame>& fcx) {
            f.close_expanded_view(w, fcx);
          }));
  auto header = ui::div()
                    .flex_none()
                    .h(ui::px(45))
                    .flex_row()
                    .items_center()
                    .justify_between()
                    .px(ui::px(8))
                    .border_b(1)
                    .border_color(hsla(c.line()))
                    .text_color(hsla(c.fg()))
                    .child(ui::div().flex_1().min_w(ui::px(0)).child(blocks::make_truncated_text(title_)))
                    .child(blocks::with_text_tooltip(std::move(close_button), element_id_ + "-close",
                                                     "Close full screen (Esc)"));
  const DiagramCamera camera = *expanded_;
  auto expanded_canvas =
      ui::canvas([painter = painter_, camera](ui::Bounds b, ui::Window& w, ui::App& app) {
        if (painter) painter(b, &camera, w, app);
      })
          .flex_1()
          .min_h(ui::px(0))
          .w_full();
  auto layer = ui::div()
                   .id(element_id_ + "-overlay")
                   .w(ui::px(viewport.width))
                   .h(ui::px(viewport.height))
                   .flex_col()
                   .bg(hsla(c.app()))
                   .track_focus(focus_)
                   .on_key_down(cx.listener([](DiagramFrame& f, const ui::KeyDownEvent& e, ui::Window& w,
                                               ui::Context<DiagramFrame>& fcx) {
                     if (e.keystroke.key != "escape") return;
                     w.stop_propagation();
                     f.close_expanded_view(w, fcx);
                   }))
                   .child(std::move(header))
                   .child(std::move(expanded_canvas));
  frame = std::move(frame).child(
      ui::deferred(ui::anchored().position(ui::Point{0, 0}).child(ui::AnyElement(std::move(layer)))).priority(200));
  return ui::AnyElement(std::move(frame));
}

}  // namespace views
