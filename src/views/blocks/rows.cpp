#include "views/blocks/rows.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include "core/text.hpp"
#include "ui/kit/component.hpp"
#include "views/blocks/look.hpp"

namespace views::ui {

ui::Div build_list_row(ui::App& app, std::string id) {
  const Look look(app);
  const auto& c = look.c();
  return ui::div()
      .id(std::move(id))
      .relative()
      .flex_row()
      .flex_none()
      .items_center()
      .gap(ui::rems(0.5f))
      .h(look.px(28))
      .rounded(look.px(6))
      .px(ui::rems(0.5f))
      .font_weight(500)
      .text_color(hsla(c.fg_subtle()))
      .cursor_pointer()
      .hover(ui::HoverStyle().bg(hsla(c.hover())).text_color(hsla(c.fg_muted())));
}

ui::Div build_list_row_static_id(ui::App& app, std::string_view id) { return build_list_row(app, std::string(id)); }

namespace {
// No row is wide enough to show more characters than this: a longer name (a host may send any
// length) is cut here, so what reaches the text system is bounded even before its own bound.
constexpr std::size_t kShownNameChars = 512;
}  // namespace

std::string shown_name(std::string name) {
  if (name.size() > kShownNameChars) name.resize(core::utf8_prefix_bytes(name, kShownNameChars));
  return name;
}

ui::Text make_truncated_text(std::string text) {
  return ui::text(shown_name(std::move(text))).min_w(ui::px(0)).truncate();
}

ui::Text build_truncated_label(std::string_view text) { return make_truncated_text(std::string(text)); }


}  // namespace views::ui

namespace views::ui {

ui::Div wrap_children(ui::App& app, std::vector<ui::AnyElement> children) {
  const ui::Look look(app);
  auto col = ui::div().flex_col().ml(look.px(15)).pl(look.px(12)).gap(look.px(1));
  col.child_elements().reserve(children.size());
  number_tree_children(app, std::move(children), col);
  return col;
}

void number_tree_children(ui::App& app, std::vector<ui::AnyElement> children, ui::Div& column) {
  const std::size_t n = children.size();
  for (std::size_t i = 0; i < n; ++i)
    column = std::move(column).child(views::ui::wrap_tree_branch(app, std::move(children[i]), i + 1 == n));
}

Div render_title_parts(App& app, std::optional<std::string> leading, std::string main,
                       std::optional<std::string> trailing) {
  const ui::Look look(app);
  const ui::Hsla faint = ui::hsla(look.c().fg_faint());
  auto line = ui::div().flex_1().min_w(ui::px(0)).flex_row().items_center().gap(look.px(6));
  if (leading) line = std::move(line).child(ui::div().flex_none().text_size(look.px(12)).text_color(faint).child(ui::text(std::move(*leading))));
  // The name gives way only once the trailing text has given all its room.
  if (!main.empty()) line = std::move(line).child(ui::make_truncated_text(std::move(main)).flex_shrink(0.001f));
  // Once it has given all its room it shows nothing: a cut text keeps its "…" even with no width,
  // and beside a cut name a lone "…" said nothing and was drawn past the line.
  if (trailing)
    line = std::move(line).child(ui::div()
                                     .flex_shrink()
                                     .min_w(ui::px(0))
                                     .overflow_hidden()
                                     .text_size(look.px(12))
                                     .font_weight(400)
                                     .text_color(faint)
                                     .child(ui::make_truncated_text(std::move(*trailing))));
  return line;
}

::ui::Div wrap_tree_branch(::ui::App& app, ::ui::AnyElement child, bool last) {
  using namespace views::ui;
  const Look look(app);
  const ui::Hsla connector = hsla(look.c().tree_guide());
  // The branch's lines hang beside the child, which takes its room as it would on its own.
  auto row = ui::kit::wrap_sized_as(child).relative();
  if (!last) {
    row = std::move(row).child(
        ui::div().absolute().w(look.px(1)).top(ui::px(0)).bottom(look.px(-1)).left(look.px(-12)).bg(connector));
  }
  return std::move(row)
      .child(ui::div()
                 .absolute()
                 .top(ui::px(0))
                 .left(look.px(-12))
                 .w(look.px(10))
                 .h(look.px(14.5f))
                 .border_l(1)
                 .border_b(1)
                 .border_color(connector)
                 .rounded_bl(look.px(6)))
      .child(std::move(child));
}

}  // namespace views::ui
