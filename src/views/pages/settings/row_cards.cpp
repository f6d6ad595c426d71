#include "views/blocks/ui/framework_names.hpp"
#include "views/pages/settings/row_cards.hpp"

#include <chrono>

#include "views/blocks/anim.hpp"
#include "views/blocks/boxes.hpp"
#include "views/blocks/look.hpp"
#include "views/pages/settings/sections.hpp"

namespace views::pages::settings {

using ui::hsla;
using ui::Look;

namespace {

ui::Div separated(ui::Div row, const Look& look, bool last) {
  if (last) return row;
  return std::move(row).border_b(1).border_color(hsla(look.c().line()).scale_alpha(0.6f));
}

}  // namespace

std::vector<ui::AnyElement> render_text_rows(ui::App& app, std::string_view id_prefix, const std::vector<std::string>& texts) {
  const Look look(app);
  std::vector<ui::AnyElement> rows;
  rows.reserve(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i)
    rows.emplace_back(separated(ui::div()
                                    .id(std::string(id_prefix) + std::to_string(i))
                                    .flex_row()
                                    .items_center()
                                    .min_h(look.px(40))
                                    .py(ui::rems(0.75f))
                                    .text_size(look.px(12))
                                    .text_color(hsla(look.c().fg_subtle()))
                                    .child(ui::text(texts[i])),
                                look, i + 1 == texts.size()));
  return rows;
}

ui::Div render_setting_row(ui::App& app, std::string title, std::optional<std::string> description,
                           std::optional<ui::AnyElement> control, bool last, bool control_first) {
  const Look look(app);
  const auto jump = jump_for_title(app, title);
  // Never squeezed to a word a line beside wide controls: the controls go below the text instead.
  auto texts = render_setting_texts(app, std::move(title), std::move(description)).min_w(look.px(180));
  // The card holds the side padding, so that the separators stop short of its edges.
  auto row = ui::div()
                 .flex_row()
                 .flex_wrap()
                 .items_center()
                 .justify_between()
                 .gap(ui::rems(1))
                 .min_h(look.px(66))
                 .py(ui::rems(1));
  if (jump) row = with_jump_highlight(app, std::move(row), *jump, /*probe_first=*/true);
  if (control && control_first) row = std::move(row).child(ui::div().flex_none().child(std::move(*control)));
  row = std::move(row).child(std::move(texts));
  // A control that went below its texts keeps to the row's right edge, where it sits beside them.
  if (control && !control_first)
    row = std::move(row).child(
        ui::div().flex_none().ml_auto().flex_row().items_center().justify_end().gap(ui::rems(0.5f)).child(std::move(*control)));
  return separated(std::move(row), look, last);
}

ui::Div render_setting_texts(ui::App& app, std::string title, std::optional<std::string> description) {
  const Look look(app);
  auto texts = ui::div()
                   .flex_col()
                   .flex_1()
                   .min_w(ui::px(0))
                   .gap(look.px(3))
                   .child(ui::div()
                              .text_size(look.px(13))
                              .line_height(look.px(16))
                              .font_medium()
                              .text_color(hsla(look.c().fg()))
                              .child(ui::text(std::move(title))));
  if (description)
    texts = std::move(texts).child(ui::div()
                                       .text_size(look.px(12))
                                       .line_height(look.px(15))
                                       .text_color(hsla(look.c().fg_subtle()))
                                       .whitespace_normal()
                                       .child(ui::text(std::move(*description))));
  return texts;
}

ui::Div render_placeholder_row(ui::App& app, std::string_view id, float control_w, float control_h, bool last,
                               bool tinted) {
  const Look look(app);
  const std::string base(id);
  auto row = ui::div()
                 .id(base)
                 .flex_row()
                 .items_center()
                 .justify_between()
                 .gap(ui::rems(1))
                 .min_h(look.px(66))
                 .py(ui::rems(1))
                 .child(ui::div()
                            .flex_col()
                            .gap(ui::rems(0.5f))
                            .child(views::ui::make_pulsing_placeholder_bar_with_id(app, base + "-label", look.zoomed(96), look.zoomed(12)))
                            .child(views::ui::make_pulsing_placeholder_bar_with_id(app, base + "-text", look.zoomed(192), look.zoomed(10))))
                 .child(views::ui::make_pulsing_placeholder_bar_with_id(app, base + "-control", control_w, control_h));
  if (!tinted) row = std::move(row).opacity(0.7f);
  return separated(std::move(row), look, last);
}

ui::Div render_setting_hint(ui::App& app, std::string text) {
  const Look look(app);
  return ui::div()
      .max_w(look.px(240))
      .text_size(look.px(11))
      .line_height(look.px(15))
      .text_color(hsla(look.c().danger()))
      .whitespace_normal()
      .child(ui::text(std::move(text)));
}

ui::Div render_inline_color_bar(ui::App& app, float font_size, float width, ui::Hsla color) {
  const Look look(app);
  return ui::div()
      .relative()
      .w(ui::px(width))
      .text_size(ui::px(font_size))
      .flex_row()
      .items_center()
      .text_color(ui::Hsla{0, 0, 0, 0})
      .child(ui::text("\u00a0"))
      .child(ui::div()
                 .absolute()
                 .left(ui::px(0))
                 .right(ui::px(0))
                 .top(ui::px(font_size * 0.125f + font_size * 0.125f))
                 .h(ui::px(font_size * 0.75f))
                 .rounded(look.px(4))
                 .bg(color));
}

}  // namespace views::pages::settings

namespace views::ui {

::ui::Div render_checkbox(::ui::App& app, bool checked) {
  const ui::Look look(app);
  const auto& c = look.c();
  auto box = ui::div()
                 .flex_none()
                 .size(look.px(16))
                 .rounded(look.px(4))
                 .border_1()
                 .flex_row()
                 .items_center()
                 .justify_center();
  if (!checked) return std::move(box).border_color(ui::hsla(c.line()));
  return std::move(box)
      .border_color(ui::hsla(c.accent()))
      .bg(ui::hsla(c.accent()))
      .child(ui::svg().path("icons/check.svg").size(look.px(12)).flex_none().text_color(ui::hsla(c.app())));
}

::ui::Div render_status_label(::ui::App& app, std::string word, bool ok) {
  const ui::Look look(app);
  const ::ui::Hsla color = ui::hsla(ok ? look.c().done() : look.c().warning());
  return ui::div()
      .flex_none()
      .w(look.px(84))
      .flex_row()
      .items_center()
      .justify_end()
      .gap(look.px(6))
      .text_size(look.px(12))
      .font_medium()
      .text_color(color)
      .child(ui::div().flex_none().size(look.px(6)).rounded_full().bg(color))
      .child(ui::text(std::move(word)));
}


::ui::Div render_settings_card(::ui::App& app, std::vector<::ui::AnyElement> rows) {
  const Look look(app);
  return ui::div()
      .flex_col()
      .w_full()
      .rounded(look.px(12))
      .border_1()
      .border_color(hsla(look.c().panel_line()))
      .bg(hsla(look.c().control()))
      .px(ui::rems(1))
      .overflow_hidden()
      .children(std::move(rows));
}

::ui::AnyElement make_pulsing_placeholder_bar(::ui::App& app, std::string_view id, float w, float h) {
  return make_pulsing_placeholder_bar_with_id(app, std::string(id), w, h);
}

::ui::AnyElement make_pulsing_placeholder_bar_with_id(::ui::App& app, std::string id, float w, float h) {
  const ui::Look look(app);
  auto block = ui::div()
                   .id(id + "-block")
                   .flex_none()
                   .w(ui::px(w))
                   .h(ui::px(h))
                   .rounded(look.px(4))
                   .bg(ui::hsla(look.c().control_active()));
  ui::Animation pulse{std::chrono::milliseconds(1600), true, ui::easing::linear};
  // 1 → 0.5 → 1, eased in and out on each half.
  return ui::with_animation<ui::Div>(std::move(block), std::move(id), pulse, [fade = anim::half_fade()](ui::Div d, float t) {
    return fade(std::move(d), ease_pulse(t));
  });
}

}  // namespace views::ui
