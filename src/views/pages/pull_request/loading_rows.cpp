#include "views/pages/pull_request/loading_rows.hpp"

#include "views/blocks/boxes.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/timeline.hpp"

namespace views::pages::pull_request {

float loading_row_fraction(std::uint64_t index) {
  const std::uint64_t h = index * 2654435761ull;  // wraps
  const auto k = static_cast<float>((h >> 7) % 97);
  return 0.35f + k * 0.45f / 96.0f;
}

void build_loading_rows(ui::App& app, std::uint64_t first, std::uint64_t end, std::vector<ui::AnyElement>& out) {
  const blocks::Look look(app);
  const ui::Hsla control = blocks::hsla(look.c().control());
  for (std::uint64_t i = first; i < end; ++i) {
    auto text = ui::div()
                    .flex_col()
                    .flex_1()
                    .min_w(ui::px(0))
                    .gap(look.px(2))
                    .child(blocks::make_rounded_frame(app, ui::relative(loading_row_fraction(i)), 13))
                    .child(blocks::render_inline_color_bar(app, 12, look.zoomed(120), control));
    auto end_bars = ui::div()
                        .flex_none()
                        .flex_row()
                        .items_center()
                        .gap(ui::rems(0.75f))
                        .pt(look.px(2))
                        .child(blocks::render_inline_color_bar(app, 12, look.zoomed(48), control))
                        .child(blocks::make_placeholder_bar(app, look.zoomed(68), 20));
    out.push_back(ui::div()
                      .flex_row()
                      .items_start()
                      .py(look.px(12))
                      .px(ui::rems(0.75f))
                      .gap(ui::rems(0.75f))
                      .child(blocks::make_round_placeholder(app, 20))
                      .child(std::move(text))
                      .child(std::move(end_bars)));
  }
}

ui::Div render_empty_note(ui::App& app, std::string text) {
  const blocks::Look look(app);
  return ui::div()
      .w_full()
      .flex()
      .justify_center()
      .py(ui::rems(2.5f))
      .px(ui::rems(1))
      .text_size(look.px(13))
      .text_color(blocks::hsla(look.c().fg_subtle()))
      .child(ui::text(std::move(text)));
}

}  // namespace views::pages::pull_request
