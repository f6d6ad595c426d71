/*
 * Builds the rows and sections of detail panels as element trees and hands them back for the
 * caller to place; nothing is kept between calls. Colours and zoomed lengths come from the `Look`
 * passed in. The two-column rows share one layout: a label or icon cell that may not shrink,
 * beside a cell that starts from zero width and grows into the room left. No click is attached
 * here, even where a row shows the pointer cursor.
 */
#include "views/blocks/detail_rows.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include "views/blocks/icons.hpp"

namespace views::ui {

ui::Div render_link_row(const Look& look, std::string id, std::optional<ui::AnyElement> icon, std::string label) {
  const auto& c = look.c();
  auto row = ui::div()
                 .id(std::move(id))
                 .flex_row()
                 .items_center()
                 .h(look.px(28))
                 .min_w(ui::px(0))
                 .px(ui::rems(0.5f))
                 .gap(ui::rems(0.5f))
                 .rounded(look.px(6))
                 .text_size(look.px(13))
                 .text_color(hsla(c.fg_muted()))
                 .cursor_pointer()
                 .hover(ui::HoverStyle().bg(hsla(c.hover())).text_color(hsla(c.fg())));
  // Each builder step consumes the element and returns it, so the result has to be assigned back
  // to `row`.
  if (icon) row = std::move(row).child(std::move(*icon));
  // A flex item does not shrink below its content by default; the zero minimum width lets a long
  // label give way, so that `truncate` can cut it.
  return std::move(row).child(ui::div().min_w(ui::px(0)).truncate().child(ui::text(std::move(label))));
}

// Children are aligned to the top, so a value of several lines grows downwards while the label
// stays beside its first line.
ui::Div render_property_row(const Look& look, std::string label, ui::AnyElement value) {
  return ui::div()
      .flex_row()
      .items_start()
      .gap(ui::rems(0.5f))
      .min_h(look.px(32))
      .child(ui::div()
                 .w(look.px(80))
                 .flex_none()
                 .h(look.px(28))
                 .flex_row()
                 .items_center()
                 .text_size(look.px(12))
                 .text_color(hsla(look.c().fg_subtle()))
                 .child(ui::text(std::move(label))))
      .child(ui::div().flex_grow(1).flex_shrink(1).flex_basis(ui::relative(0)).min_w(ui::px(0)).child(std::move(value)));
}

// `count` is taken as given and never compared with `children`: a count of 3 shows "3" and drops
// the hint, a count of 0 shows the hint if there is one, and the children follow in both cases.
ui::Div render_details_section(const Look& look, std::string id, std::string label, std::size_t count,
                             std::optional<std::string> hint, std::vector<ui::AnyElement> children) {
  const auto& c = look.c();
  auto header = ui::div()
                    .id(std::move(id))
                    .flex_row()
                    .items_center()
                    .h(look.px(28))
                    .gap(look.px(6))
                    .mb(ui::rems(0.25f))
                    .text_size(look.px(12))
                    .font_weight(ui::FontWeight::kMedium)
                    .text_color(hsla(c.fg_subtle()))
                    .child(ui::text(std::move(label)));
  if (count > 0) header = std::move(header).child(ui::div().text_color(hsla(c.fg_faint())).child(ui::text(std::to_string(count))));
  auto section = ui::div().flex_col().mt(ui::rems(1.5f)).child(std::move(header));
  if (count == 0 && hint)
    section = std::move(section).child(
        ui::div().text_size(look.px(12)).text_color(hsla(c.fg_faint())).child(ui::text(std::move(*hint))));
  for (auto& child : children) section = std::move(section).child(std::move(child));
  return section;
}

// Both texts may wrap: a long value makes the row taller instead of being cut as a link's label
// is.
ui::Div render_detail_row(const Look& look, std::string_view label, std::string_view value) {
  return ui::div()
      .flex_row()
      .gap(ui::rems(0.75f))
      .child(ui::div().w(look.px(88)).flex_none().text_color(hsla(look.c().fg_faint())).child(
          ui::text(std::string(label)).whitespace_normal()))
      .child(ui::div()
                 .flex_grow()
                 .flex_shrink()
                 .flex_basis(ui::px(0))
                 .min_w(ui::px(0))
                 .text_color(hsla(look.c().fg()))
                 .child(ui::text(std::string(value)).whitespace_normal()));
}

ui::Div render_step_row(const Look& look, const records::ConversationStep& step) {
  const auto& c = look.c();
  auto text = ui::div().flex_grow().flex_shrink().flex_basis(ui::px(0)).min_w(ui::px(0));
  // Only the text's colour and line depend on `done` here; the layout set above is the same for
  // both states, so ticking a step does not move its text.
  text = step.done ? std::move(text).text_color(hsla(c.fg_subtle())).line_through(ui::Decoration{1.0f, std::nullopt, false})
                   : std::move(text).text_color(hsla(c.fg_muted()));
  // The icon is centred in a box 4 units taller than itself (14 in 18), which leaves 2 above and
  // below and sets it against the first line of a wrapped text.
  return ui::div()
      .flex_row()
      .items_start()
      .gap(look.px(8))
      .child(ui::div().w(look.px(14)).h(look.px(18)).flex_none().flex_row().items_center().justify_center().child(
          make_icon(step.done ? "issue-done" : "issue-todo", look.zoomed(14), hsla(step.done ? c.accent() : c.fg_faint()))))
      .child(std::move(text).child(ui::text(step.text).whitespace_normal()));
}

}  // namespace views::ui
