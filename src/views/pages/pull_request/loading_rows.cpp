#include "views/pages/pull_request/loading_rows.hpp"

#include "views/blocks/boxes.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/timeline.hpp"

namespace views::pages::pull_request {

namespace {

// 0..96, scattered over the indexes; the product wraps.
std::uint64_t scatter(std::uint64_t index) { return ((index * 2654435761ull) >> 7) % 97; }

}  // namespace

// Index 0 hashes to 0 and gives 0.35; index 1 hashes to 52 and gives 0.35 + 52 × 0.45 / 96, about
// 0.594.
float loading_row_fraction(std::uint64_t index) {
  return 0.35f + static_cast<float>(scatter(index)) * 0.45f / 96.0f;
}

std::uint32_t tree_skeleton_depth(std::uint64_t index) {
  static constexpr std::uint32_t kDepths[8] = {0, 1, 1, 2, 2, 1, 2, 0};
  return kDepths[index % 8];
}

// Index 1, with hash 52, gives 64 + 52 × 104 / 96, about 120.3. The caller applies the zoom.
float tree_skeleton_bar_width(std::uint64_t index) {
  return 64.0f + static_cast<float>(static_cast<double>(scatter(index)) * 104.0 / 96.0);
}

// Index 3 has depth 2, so its left padding is 12 + 24 = 36 before the zoom.
ui::AnyElement render_tree_skeleton_row(ui::App& app, std::uint64_t index) {
  const ui::Look look(app);
  const ui::Hsla control = ui::hsla(look.c().control());
  return ui::AnyElement(
      ui::div()
          .w_full()
          .h(look.px(28))
          .flex_row()
          .items_center()
          .gap(look.px(6))
          .pr(ui::rems(0.75f))
          .pl(look.px(12.0f + 12.0f * static_cast<float>(tree_skeleton_depth(index))))
          .child(views::ui::make_placeholder_bar(app, look.zoomed(14), 14))
          .child(ui::div().flex_1().min_w(ui::px(0)).child(ui::render_inline_color_bar(
              app, look.zoomed(13), look.zoomed(tree_skeleton_bar_width(index)), control))));
}

// Rows are added after what `out` already holds, and `first` at or past `end` adds none. The index
// is the hash's seed, so a range drawn in parts matches one drawn whole.
void build_loading_rows(ui::App& app, std::uint64_t first, std::uint64_t end, std::vector<ui::AnyElement>& out) {
  const ui::Look look(app);
  const ui::Hsla control = ui::hsla(look.c().control());
  for (std::uint64_t i = first; i < end; ++i) {
    auto text = ui::div()
                    .flex_col()
                    .flex_1()
                    .min_w(ui::px(0))
                    .gap(look.px(2))
                    .child(views::ui::make_rounded_frame(app, ui::relative(loading_row_fraction(i)), 13))
                    .child(ui::render_inline_color_bar(app, 12, look.zoomed(120), control));
    auto end_bars = ui::div()
                        .flex_none()
                        .flex_row()
                        .items_center()
                        .gap(ui::rems(0.75f))
                        .pt(look.px(2))
                        .child(ui::render_inline_color_bar(app, 12, look.zoomed(48), control))
                        .child(views::ui::make_placeholder_bar(app, look.zoomed(68), 20));
    out.push_back(ui::div()
                      .flex_row()
                      .items_start()
                      .py(look.px(12))
                      .px(ui::rems(0.75f))
                      .gap(ui::rems(0.75f))
                      .child(ui::make_placeholder_circle(app, 20))
                      .child(std::move(text))
                      .child(std::move(end_bars)));
  }
}

ui::Div render_empty_note(ui::App& app, std::string text) {
  const ui::Look look(app);
  return ui::div()
      .w_full()
      .flex()
      .justify_center()
      .py(ui::rems(2.5f))
      .px(ui::rems(1))
      .text_size(look.px(13))
      .text_color(ui::hsla(look.c().fg_subtle()))
      .child(ui::text(std::move(text)));
}

}  // namespace views::pages::pull_request
