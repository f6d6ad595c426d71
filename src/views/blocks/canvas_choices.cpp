/*
 * Draws the canvas bar's layout, mode and tool choices and the frame for its buttons. No selection
 * is stored here: the caller passes the current value, which decides how a choice looks and is
 * also captured by its click handler. A click reaches `pick` only when the choice differs from
 * that captured value, so the caller has to draw the choices again after a change for both the
 * look and the handlers to follow.
 */
#include "views/blocks/canvas_choices.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include <string>
#include <vector>

#include "views/blocks/chrome.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/tips.hpp"

namespace views::ui {
namespace {

// Two layers of black at 0.1 alpha, which the selected text choices and tool button share.
// `make_framed_bar` writes out the same numbers for itself, so a change here does not reach the
// bar.
std::vector<ui::BoxShadow> small_shadow() {
  return {ui::BoxShadow{{0, 1}, 3, 0, ui::hsla(0, 0, 0, 0.1f)}, ui::BoxShadow{{0, 1}, 2, -1, ui::hsla(0, 0, 0, 0.1f)}};
}

// The common look of layout and mode choices. `Look` is used for colours only; the height and
// corners are plain pixels. The caller adds the click to the returned box.
ui::Div choice_box(ui::App& app, std::string id, std::string_view label, bool selected) {
  const Look look(app);
  const auto& c = look.c();
  auto box = ui::div()
                 .id(std::move(id))
                 .h(ui::px(24))
                 .px(ui::rems(0.5f))
                 .rounded(ui::px(6))
                 .flex_row()
                 .items_center()
                 .cursor_pointer()
                 .font_weight(500)
                 .child(ui::text(std::string(label)));
  // A selected choice gets no hover style, so its text stays `fg` under the pointer.
  if (selected) return std::move(box).bg(hsla(c.control_active())).text_color(hsla(c.fg())).shadow(small_shadow());
  return std::move(box).text_color(hsla(c.fg_subtle())).hover(ui::HoverStyle().text_color(hsla(c.fg_muted())));
}

}  // namespace

// The key ends up in the element id, so each layout needs a different one. A value outside the
// enum falls through to the last return and is treated as Grid.
std::string_view canvas_layout_key(CanvasLayoutKind layout) {
  switch (layout) {
    case CanvasLayoutKind::Grid: return "grid";
    case CanvasLayoutKind::Tree: return "tree";
    case CanvasLayoutKind::Columns: return "columns";
    case CanvasLayoutKind::Free: return "free";
  }
  return "grid";
}

// Falls back to Grid as the key does, so an out-of-range value gets a matching id and label.
std::string_view canvas_layout_label(CanvasLayoutKind layout) {
  switch (layout) {
    case CanvasLayoutKind::Grid: return "Grid";
    case CanvasLayoutKind::Tree: return "Tree";
    case CanvasLayoutKind::Columns: return "Columns";
    case CanvasLayoutKind::Free: return "Free";
  }
  return "Grid";
}

std::string_view canvas_layout_description(CanvasLayoutKind layout) {
  switch (layout) {
    case CanvasLayoutKind::Grid: return "Islands in rows that fit the screen";
    case CanvasLayoutKind::Tree: return "An org chart: creators above what they created";
    case CanvasLayoutKind::Columns: return "Cards by state: needs you, working, idle";
    case CanvasLayoutKind::Free: return "Cards where you put them";
  }
  return "";
}

ui::AnyElement render_layout_choice(ui::App& app, CanvasLayoutKind current, CanvasLayoutKind layout,
                                    CanvasPick<CanvasLayoutKind> pick) {
  // `Tree` gives "canvas-layout-tree". The id is used twice: copied for the box, then moved into
  // the tooltip call at the end.
  std::string id = "canvas-layout-";
  id += canvas_layout_key(layout);
  auto box = choice_box(app, id, canvas_layout_label(layout), layout == current)
                 .on_click([layout, current, pick = std::move(pick)](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
                   // With Grid current, a click on Tree calls `pick(Tree)` and a click on Grid
                   // does nothing. The test of `pick` matters because calling an empty
                   // `std::function` throws.
                   if (layout != current && pick) pick(layout, w, a);
                 });
  return set_text_tooltip(std::move(box), std::move(id), std::string(canvas_layout_description(layout)));
}

ui::AnyElement render_mode_choice(ui::App& app, CanvasMode current, CanvasMode mode, CanvasPick<CanvasMode> pick) {
  // One flag chooses both the id and the label, so the two cannot disagree; any mode but `Simple`
  // is drawn as Expert.
  const bool simple = mode == CanvasMode::Simple;
  return choice_box(app, simple ? "canvas-simple" : "canvas-expert", simple ? "Simple" : "Expert", mode == current)
      .on_click([mode, current, pick = std::move(pick)](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
        if (mode != current && pick) pick(mode, w, a);
      });
}

ui::AnyElement render_tool_button(ui::App& app, CanvasTool current, std::string_view icon, CanvasTool tool,
                                  std::string_view tooltip, CanvasPick<CanvasTool> pick) {
  const Look look(app);
  const auto& c = look.c();
  const bool selected = tool == current;
  // Any tool but `Grab` takes the "canvas-select" id, so a further tool would need a case of its
  // own here.
  std::string id = tool == CanvasTool::Grab ? "canvas-grab" : "canvas-select";
  // 28, 14 and 6 are passed unscaled to keep the button's size fixed, whereas `make_icon_box`
  // passes zoomed values in the same places. `id` is copied here because the tooltip call still
  // needs it.
  auto box = build_icon_button(look, {id, icon, hsla(selected ? c.fg() : c.fg_subtle()), 28, 14, 6.0f, false, false})
                 .cursor_pointer()
                 .on_click([tool, current, pick = std::move(pick)](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
                   if (tool != current && pick) pick(tool, w, a);
                 });
  // Added only when selected; otherwise the button keeps the background it was built with.
  if (selected) box = std::move(box).bg(hsla(c.control_active())).shadow(small_shadow());
  return set_text_tooltip(std::move(box), std::move(id), std::string(tooltip));
}

// Returned without children for the caller to fill. A 28 px tool button makes the bar 34 px high:
// 2 px of padding and a 1 px border both above and below.
ui::Div make_framed_bar(ui::App& app) {
  const Look look(app);
  const ui::Hsla shade = ui::Hsla{0, 0, 0, 0.1f};
  // Plain pixels: the frame keeps its corners, border and padding at every zoom.
  return ui::div()
      .absolute()
      .bottom(ui::px(8))
      .flex_row()
      .items_center()
      .rounded(ui::px(8))
      .border_1()
      .border_color(hsla(look.c().panel_line()))
      .bg(hsla(look.c().control()))
      .shadow({ui::BoxShadow{{0, 1}, 3, 0, shade}, ui::BoxShadow{{0, 1}, 2, -1, shade}})
      .p(ui::px(2))
      // A press on the bar is the bar's: the surface beneath does not start a pan or a selection.
      .on_mouse_down(ui::MouseButton::Left, [](const ui::MouseDownEvent&, ui::Window& w, ui::App&) { w.stop_propagation(); });
}

}  // namespace views::ui
