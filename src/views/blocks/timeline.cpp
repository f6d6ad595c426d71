/*
 * Supplies the small pieces of a pull request's conversation: bars and circles for the loading
 * cards, avatars, and the wording of a review's verdict. Both bar functions share one helper,
 * which ties a bar's height to the font size so that it lines up with real text.
 */
#include "views/blocks/timeline.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include <cmath>

#include "views/blocks/boxes.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/entity_icon.hpp"

namespace views::ui {
namespace {

ui::Div inline_bar(ui::App& app, float font_size, ui::Length width, ui::Hsla color) {
  const Look look(app);
  // The bar's height at 100 % is a whole number of pixels.
  const float h = std::round(0.75f * font_size / look.z);
  // The no-break space gives the holder the height of one line at that size; the bar is laid
  // over it, centred on the line.
  return ui::div()
      .relative()
      .flex_none()
      .w(width)
      .text_size(ui::px(font_size))
      .text_color(ui::transparent_black())
      .child(ui::text("\u00a0"))
      .child(ui::div()
                 .absolute()
                 .top(ui::px(0))
                 .right(ui::px(0))
                 .bottom(ui::px(0))
                 .left(ui::px(0))
                 .flex_row()
                 .items_center()
                 .child(ui::make_rounded_frame(app, ui::relative(1), h).bg(color)));
}

}  // namespace

ui::AnyElement render_inline_color_bar(ui::App& app, float font_size, float width, ui::Hsla color) {
  return inline_bar(app, font_size, ui::px(width), color);
}

ui::AnyElement render_inline_color_bar_of_length(ui::App& app, float font_size, ui::Length width, ui::Hsla color) {
  return inline_bar(app, font_size, width, color);
}

ui::Div make_placeholder_circle(ui::App& app, float diameter) {
  const Look look(app);
  return ui::div().size(look.px(diameter)).flex_none().rounded_full().bg(hsla(look.c().control()));
}

// The size is in final pixels, unlike the placeholder circle's diameter, which is scaled here. The
// initial is set at 55 % of it: 11 in an avatar of 20.
ui::AnyElement make_avatar(ui::App& app, std::string_view login, std::optional<ui::ImageSource> image, float size) {
  const Look look(app);
  if (image) return ui::img(std::move(*image)).size(ui::px(size)).flex_none().rounded_full().object_fit(ui::ObjectFit::Cover);
  return ui::div()
      .size(ui::px(size))
      .flex_none()
      .flex_row()
      .items_center()
      .justify_center()
      .rounded_full()
      .bg(hsla(look.c().control()))
      .text_size(ui::px(size * 0.55f))
      .font_weight(600)
      .text_color(hsla(look.c().fg_subtle()))
      .child(ui::text(entity_icon::avatar_initial(login)));
}

std::optional<Verdict> review_verdict(const records::PullRequestTimelineEntry& entry) {
  if (entry.kind != "review") return std::nullopt;
  const std::string state = entry.state.value_or("");
  if (state == "APPROVED") return Verdict{"approved", Verdict::Tone::Done};
  if (state == "CHANGES_REQUESTED") return Verdict{"requested changes", Verdict::Tone::Danger};
  if (state == "DISMISSED") return Verdict{"reviewed (dismissed)", Verdict::Tone::Subtle};
  // A review with no state, or with one not matched above, counts as a plain review.
  return Verdict{"reviewed", Verdict::Tone::Subtle};
}

// The widths depend on the index alone, so a card keeps them from one render to the next. The
// first lies between 0.6 and 0.95, the second between 0.3 and 0.6; index 0 gives 0.6 and about
// 0.46.
std::pair<float, float> timeline_placeholder_widths(std::uint64_t index) {
  constexpr std::uint64_t k = 0x9E3779B1ull;
  const std::uint64_t h = index * k;
  const float first = 0.6f + 0.35f * static_cast<float>((h >> 7) % 97) / 96.0f;
  const float second = 0.3f + 0.3f * static_cast<float>(((h + k) >> 7) % 97) / 96.0f;
  return {first, second};
}

}  // namespace views::ui
