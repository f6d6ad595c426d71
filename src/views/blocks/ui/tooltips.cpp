/*
 * Builds the hover cards for rows and sidebar tabs, and the pieces those cards are made of. Each
 * builder captures its text and creates a view when the tooltip is wanted; the view then draws a
 * card from the current look. The tooltip flags are read at two different moments: the hint cards
 * check the hide flag on every render, while the row tooltip checks both flags once, when it is
 * built. The sidebar half reuses the divider rule and the text wrapper of the first half.
 */
#include "views/blocks/ui/framework_names.hpp"
#include "views/blocks/ui/tooltips.hpp"

#include "views/blocks/look.hpp"
#include "views/blocks/tips.hpp"

namespace views::ui {

ui::AnyElement PlaceHint::render(ui::Window&, ui::Context<PlaceHint>& cx) {
  // Checked here rather than in the builder, so a card that already exists draws empty once the
  // flag is set and it renders again.
  if (ui::get_tooltip_hide_flag(cx.app()) != 0) return ui::div();
  const ui::Look look(cx.app());
  return ui::div()
      .flex_col()
      .max_w(look.px(520))
      .flex_none()
      .rounded(look.px(8))
      .border_1()
      .border_color(ui::hsla(look.c().menu_line()))
      .bg(ui::hsla(look.c().menu()))
      .shadow_lg()
      .py(look.px(5))
      .px(ui::rems(0.5f))
      .text_size(look.px(12))
      .child(ui::text(title).text_color(ui::hsla(look.c().fg())).whitespace_nowrap())
      .child(ui::text(detail).text_color(ui::hsla(look.c().fg_subtle())).whitespace_nowrap());
}

ui::kit::TooltipBuilder PlaceHint::build_tooltip(std::string title, std::string detail) {
  return [title = std::move(title), detail = std::move(detail)](ui::Window&, ui::App& app) {
    // The captures are copied, not moved out, so the same builder can be called again with its
    // text intact.
    return ui::AnyView(app.new_view<PlaceHint>([&](auto&) { return PlaceHint{title, detail}; }));
  };
}

namespace {
ui::Div card_rule(const ui::Look& look) {
  return ui::div().flex_none().h(look.px(1)).mx(look.px(-8)).bg(ui::hsla(look.c().menu_line()));
}
}  // namespace

std::vector<ui::AnyElement> render_divider_caption(ui::App& app, std::string text) {
  const ui::Look look(app);
  std::vector<ui::AnyElement> out;
  out.emplace_back(card_rule(look));
  // The zero minimum width lets the text shrink below its natural width inside a flex parent,
  // which truncation needs.
  out.emplace_back(ui::div()
                       .flex_none()
                       .max_w(look.px(360))
                       .min_w(ui::px(0))
                       .truncate()
                       .text_color(ui::hsla(look.c().fg_muted()))
                       .child(ui::text(std::move(text))));
  return out;
}

ui::AnyElement wrap_owned_text_element(std::string text) { return ui::AnyElement(ui::text(std::move(text))); }

ui::kit::TooltipBuilder build_row_tooltip(std::shared_ptr<const std::string> text) {
  return [text = std::move(text)](ui::Window& window, ui::App& app) {
    // A builder has to return some view, so silence is an empty `NoTooltip` rather than no view at
    // all.
    if (ui::get_tooltip_hide_flag(app) != 0 || ui::get_tooltip_suppress_flag(app))
      return ui::AnyView(app.new_view<NoTooltip>([](auto&) { return NoTooltip{}; }));
    return ui::kit::text_tooltip(*text)(window, app);
  };
}


}  // namespace views::ui

namespace views::sidebar {

std::vector<ui::AnyElement> render_hint_body(ui::App& app, std::string text) {
  const ui::Look look(app);
  std::vector<ui::AnyElement> out;
  // `card_rule` lives in an unnamed namespace, so it is reachable only from within this source
  // file.
  out.emplace_back(ui::card_rule(look));
  out.emplace_back(ui::div().max_w(look.px(360)).text_color(ui::hsla(look.c().fg_muted())).child(ui::text(std::move(text))));
  return out;
}

}  // namespace views::sidebar

namespace views::sidebar::tabs {

ui::AnyElement TextHint::render(ui::Window&, ui::Context<TextHint>& cx) {
  if (ui::get_tooltip_hide_flag(cx.app()) != 0) return ui::div();
  const ui::Look look(cx.app());
  auto card = ui::div()
                  .flex_col()
                  .gap(look.px(6))
                  .rounded(look.px(8))
                  .border_1()
                  .border_color(ui::hsla(look.c().menu_line()))
                  .bg(ui::hsla(look.c().menu()))
                  .py(look.px(5))
                  .px(ui::rems(0.5f))
                  .text_size(look.px(12))
                  .text_color(ui::hsla(look.c().fg()))
                  .child(views::ui::wrap_owned_text_element(title));
  // The rule and the body become direct children of the card, so its 6 × zoom gap also separates
  // them from the heading.
  for (auto& e : sidebar::render_hint_body(cx.app(), detail)) card = std::move(card).child(std::move(e));
  return card;
}

ui::kit::TooltipBuilder TextHint::build_tooltip(std::string title, std::string detail) {
  return [title = std::move(title), detail = std::move(detail)](ui::Window&, ui::App& app) {
    return ui::AnyView(app.new_view<TextHint>([&](auto&) { return TextHint{title, detail}; }));
  };
}

}  // namespace views::sidebar::tabs
