#include "views/blocks/controls.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include "views/blocks/chrome.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/tips.hpp"

namespace views::ui {
namespace {

// The lift of a chosen tab, the same as a chosen segment's.
std::vector<ui::BoxShadow> raised_shadow() {
  return {ui::BoxShadow{{0, 1}, 3, 0, ui::hsla(0, 0, 0, 0.1f)}, ui::BoxShadow{{0, 1}, 2, -1, ui::hsla(0, 0, 0, 0.1f)}};
}

}  // namespace

// Being absolute and full size, the canvas takes the bounds of its positioned parent and no room
// in its row, which is why the triggers here are `relative`. The cell is written when the canvas
// is drawn, so before the first draw it holds whatever the caller put there. With a null cell
// nothing is written.
ui::AnyElement make_shared_cell_canvas(AnchorCell cell) {
  return ui::canvas([cell = std::move(cell)](ui::Bounds b, ui::Window&, ui::App&) {
           if (cell) *cell = b;
         })
      .absolute()
      .top(ui::px(0))
      .left(ui::px(0))
      .size_full();
}

// `width` is in window pixels while the height is zoomed here, so callers multiply the width
// themselves.
ui::Div render_placeholder_bar(ui::App& app, float width) {
  const Look look(app);
  return ui::div().flex_none().w(ui::px(width)).h(look.px(10)).rounded(look.px(2)).bg(hsla(look.c().control()));
}

std::vector<ui::Div> render_loading_bars(ui::App& app, const std::array<float, 4>& widths) {
  const Look look(app);
  std::vector<ui::Div> bars;
  bars.reserve(widths.size());
  for (float w : widths) bars.push_back(render_placeholder_bar(app, w * look.z));
  return bars;
}

// Unlike render_placeholder_bar, this one scales `width` itself: at zoom 2 a width of 100 gives
// 200 pixels here and 100 there.
ui::Div render_placeholder_block(ui::App& app, float width) {
  const Look look(app);
  return ui::div().flex_none().w(look.px(width)).h(look.px(10)).rounded(look.px(4)).bg(hsla(look.c().control()));
}

// `size` and `line_height` are used as given, without zoom. The minimum height keeps the line as
// tall with the thin bar as with one line of text.
ui::Div render_title_standin(ui::App& app, std::string_view known, float size, float line_height) {
  const Look look(app);
  auto line = ui::div().id("title-standin").flex_row().items_center().min_h(ui::px(line_height));
  // With no title known yet, a bar takes its place, cut to the width of the line when that is
  // narrower than 360 × zoom.
  if (known.empty())
    return std::move(line).child(render_placeholder_bar(app, 360 * look.z).max_w(ui::relative(1.0f)));
  return std::move(line)
      .font_weight(600)
      .text_size(ui::px(size))
      .line_height(ui::px(line_height))
      // Drawn as a field's placeholder, not as its text: the field is not there yet, and a title
      // that looked typed into would take keys it cannot keep.
      .text_color(hsla(look.c().fg_faint()))
      .child(ui::text(std::string(known)).whitespace_normal());
}

ui::Div render_text_placeholder(ui::App& app) {
  const Look look(app);
  auto rows = ui::div().flex_col().gap(look.px(14));
  // Three bars of falling width suggest a paragraph; each is capped at the column's width, so in a
  // narrow one they may end up equal.
  for (const float width : {520.0f, 480.0f, 300.0f})
    rows = std::move(rows).child(render_placeholder_bar(app, width * look.z).max_w(ui::relative(1.0f)));
  return rows;
}

// The fixed label width makes the values of stacked rows start at the same place. The value is
// added as it is, so any shrinking or cutting is up to the caller's element.
ui::Div render_labelled_row(ui::App& app, std::string label, ui::AnyElement value) {
  const Look look(app);
  return ui::div()
      .flex_row()
      .items_center()
      .gap(look.px(16))
      .child(ui::div()
                 .flex_none()
                 .w(look.px(52))
                 .text_size(look.px(12))
                 .font_weight(500)
                 .text_color(hsla(look.c().fg_subtle()))
                 .child(ui::text(std::move(label))))
      .child(std::move(value));
}

ui::Div render_gap_column(ui::App& app, std::vector<ui::AnyElement> elements) {
  const Look look(app);
  return ui::div().flex_col().gap(look.px(10)).children(std::move(elements));
}

// `size` is unscaled, and the gap follows it: a mark of 20 gets a gap of 5.
ui::Div render_brand_mark_label(ui::App& app, float size, std::string text) {
  const Look look(app);
  const auto& c = look.c();
  // Both layers fill the same square, so the order of the calls decides what is on top: the shape
  // first, then the face over it.
  auto layer = [&](const char* path, const theme::Color& color) {
    return ui::svg().path(path).absolute().top(ui::px(0)).left(ui::px(0)).size_full().text_color(hsla(color));
  };
  return ui::div()
      .flex_row()
      .items_center()
      .gap(ui::px(size / 4))
      .child(ui::div()
                 .relative()
                 .flex_none()
                 .size(ui::px(size))
                 .child(layer("brand/mark-shape.svg", c.accent()))
                 .child(layer("brand/mark-face.svg", c.panel())))
      .child(ui::text(std::move(text)));
}

TipDiv render_round_icon_button(ui::App& app, std::string id, ui::AnyElement icon, std::string tooltip) {
  const Look look(app);
  // Fields not named keep their defaults, which gives an enabled circle of 28 × zoom. The hover
  // colour replaces the theme's usual one, and `id` is copied because the tooltip takes it next.
  auto button = build_icon_button(look, {.id = id, .hover = hsla(look.c().control_active())}, std::move(icon));
  // Its name shows even inside a row that has a tooltip of its own.
  return TipDiv(std::move(button), std::move(id), ui::kit::text_tooltip(std::move(tooltip)), TipRule::Element);
}

// An equal flex share with a zero minimum width gives the tabs equal widths whatever their labels.
ui::Div render_switcher_tab(ui::App& app, SwitcherTab tab, std::size_t index, std::size_t selected, float tab_height,
                            std::shared_ptr<const SwitcherSelect> on_select) {
  const Look look(app);
  const auto& c = look.c();
  const bool chosen = index == selected;
  auto out = ui::div()
                 .id(std::move(tab.id))
                 .flex_1()
                 .min_w(ui::px(0))
                 .flex_row()
                 .items_center()
                 .justify_center()
                 .gap(ui::rems(0.25f))
                 .h(look.px(tab_height))
                 .px(look.px(6))
                 .rounded(look.px(6))
                 .text_size(look.px(12))
                 .font_weight(500)
                 .cursor_pointer();
  // The chosen tab gets no hover style, so pointing at it does not dim it. It still takes clicks,
  // so the callback may be called with the index already selected.
  if (chosen) out = std::move(out).bg(hsla(c.control_active())).text_color(hsla(c.fg())).shadow(raised_shadow());
  else
    out = std::move(out)
              .text_color(hsla(c.fg_subtle()))
              .hover(ui::HoverStyle().text_color(hsla(c.fg_muted())).bg(hsla(c.control_active()).scale_alpha(0.5f)));
  out = std::move(out).child(ui::text(std::move(tab.label)));
  // A count of 0 is drawn; only an absent count is left out.
  if (tab.count) out = std::move(out).child(ui::div().text_color(tab.count_color).child(ui::text(std::to_string(*tab.count))));
  // Both the pointer and the function behind it are tested, so a switcher built without a callback
  // ignores clicks. The handler holds a share of the callback, which therefore outlives this call.
  return std::move(out).on_click([on_select = std::move(on_select), index](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
    if (on_select && *on_select) (*on_select)(index, w, a);
  });
}

ui::Div render_tab_switcher(ui::App& app, std::string id, std::vector<SwitcherTab> tabs, std::size_t selected,
                            float tab_height, SwitcherSelect on_select) {
  const Look look(app);
  // One callback serves all the tabs, each handler holding a pointer to it instead of a copy.
  auto shared = std::make_shared<const SwitcherSelect>(std::move(on_select));
  auto row = ui::div()
                 .id(std::move(id))
                 .flex_row()
                 .flex_none()
                 .gap(ui::rems(0.25f))
                 .rounded(look.px(8))
                 .p(look.px(2))
                 .bg(hsla(look.c().control()));
  row.child_elements().reserve(tabs.size());
  // A tab's position is the index it reports. A `selected` beyond the last tab leaves none of them
  // chosen.
  for (std::size_t i = 0; i < tabs.size(); ++i)
    row = std::move(row).child(render_switcher_tab(app, std::move(tabs[i]), i, selected, tab_height, shared));
  return row;
}

// `relative` is set for the canvas that render_select_trigger adds, which measures this button.
ui::Div make_select_button(ui::App& app, std::string id, std::optional<ui::AnyElement> leading, ui::AnyElement label) {
  const Look look(app);
  const auto& c = look.c();
  auto button = ui::div()
                    .id(std::move(id))
                    .relative()
                    .min_w(ui::px(0))
                    .flex_row()
                    .items_center()
                    .h(look.px(28))
                    .rounded(look.px(10))
                    .px(look.px(6))
                    .gap(look.px(6))
                    .font_weight(500)
                    .text_color(hsla(c.fg()))
                    .cursor_pointer()
                    .hover(ui::HoverStyle().bg(hsla(c.hover())));
  if (leading) button = std::move(button).child(std::move(*leading));
  // The label takes the free width and is cut when there is too little, which pushes the chevron
  // to the right end.
  return std::move(button)
      .child(ui::div().flex_1().min_w(ui::px(0)).overflow_hidden().truncate().child(std::move(label)))
      .child(make_icon("chevron-down", look.zoomed(12), hsla(c.fg_subtle())));
}

ui::Div make_select_button(ui::App& app, std::string id, std::optional<ui::AnyElement> leading, std::string label) {
  return make_select_button(app, std::move(id), std::move(leading), ui::AnyElement(ui::text(std::move(label))));
}

ui::Div render_select_trigger(ui::App& app, std::string id, ui::AnyElement leading, std::string label, bool open,
                              AnchorCell anchor) {
  auto button = make_select_button(app, std::move(id), std::move(leading), std::move(label));
  // Keeps the hover background while the menu is open, even when the pointer has left the button.
  if (open) button = std::move(button).bg(hsla(Look(app).c().hover()));
  return std::move(button).child(make_shared_cell_canvas(std::move(anchor)));
}

// Comes back with the canvas as its first child, and callers add the values after it. Because it
// wraps and has a minimum height instead of a fixed one, it grows when the values need a second
// line.
ui::Div render_property_trigger(ui::App& app, std::string id, AnchorCell anchor) {
  const Look look(app);
  const auto& c = look.c();
  return ui::div()
      .id(std::move(id))
      .relative()
      .flex_row()
      .flex_wrap()
      .items_center()
      .min_h(look.px(28))
      .min_w(ui::px(0))
      .gap(ui::rems(0.5f))
      .px(ui::rems(0.5f))
      .py(look.px(2))
      .rounded(look.px(6))
      .text_size(look.px(13))
      .text_color(hsla(c.fg_muted()))
      .cursor_pointer()
      .hover(ui::HoverStyle().bg(hsla(c.hover())).text_color(hsla(c.fg())))
      .child(make_shared_cell_canvas(std::move(anchor)));
}

// Sets only corners, background and padding, leaving the container's layout and children to the
// caller.
ui::Div apply_tile_style(ui::App& app, ui::Div container) {
  const Look look(app);
  return std::move(container).rounded(look.px(6)).bg(hsla(look.c().control())).py(ui::rems(0.5f)).px(ui::rems(0.75f));
}

// Meant for a flex row: without the zero minimum width a long text would keep its full width and
// push its neighbours out instead of being cut.
ui::Div make_filling_text(std::string text) {
  return ui::div().flex_1().min_w(ui::px(0)).truncate().child(ui::text(std::move(text)));
}

}  // namespace views::ui
