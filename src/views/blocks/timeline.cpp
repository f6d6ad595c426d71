#include "views/blocks/timeline.hpp"

#include <cmath>

#include "core/unicode_case.hpp"
#include "views/model/relative_time/relative_time.hpp"
#include "ui/kit/markdown.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/entity_icon.hpp"

namespace views::blocks {
namespace {

ui::Div card_frame(const Look& look) {
  const auto& c = look.c();
  return ui::div()
      .flex_col()
      .gap(ui::rems(0.5f))
      .rounded(look.px(8))
      .border_1()
      .border_color(hsla(c.panel_line()))
      .bg(hsla(c.panel()))
      .py(ui::rems(0.75f))
      .px(ui::rems(1));
}

ui::Div inline_bar(ui::App& app, float font_size, ui::Length width, ui::Hsla color) {
  const Look look(app);
  const float h = std::round(font_size / look.z * 0.75f) * look.z;
  return ui::div()
      .w(width)
      .flex_none()
      .flex_row()
      .items_center()
      .text_size(ui::px(font_size))
      .text_color(ui::transparent_black())
      .child(ui::text("\u00a0").w(ui::px(0)))
      .child(ui::div().flex_1().h(ui::px(h)).rounded(look.px(4)).bg(color));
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
  return Verdict{"reviewed", Verdict::Tone::Subtle};
}

ui::AnyElement render_timeline_entry(ui::App& app, const records::PullRequestTimelineEntry& entry, std::int64_t now_ms,
                                     const BodyRenderer& body, const AvatarRenderer& avatar) {
  const Look look(app);
  const auto& c = look.c();
  const std::string login = entry.author ? entry.author->login : std::string("ghost");
  auto header = ui::div()
                    .flex_row()
                    .items_center()
                    .gap(ui::rems(0.5f))
                    .text_size(look.px(12))
                    .child(avatar ? avatar(entry.author, look.zoomed(20), app) : make_avatar(app, login, std::nullopt, look.zoomed(20)))
                    .child(ui::div().font_weight(500).text_color(hsla(c.fg_muted())).child(ui::text(login)));
  if (auto v = review_verdict(entry)) {
    const theme::Color& tone = v->tone == Verdict::Tone::Done     ? c.done()
                               : v->tone == Verdict::Tone::Danger ? c.danger()
                                                                  : c.fg_subtle();
    header = std::move(header).child(ui::div().text_color(hsla(tone)).child(ui::text(std::string(v->word))));
  }
  header = std::move(header).child(
      ui::div().text_color(hsla(c.fg_faint())).child(ui::text(state::relative_time::format_ago(entry.created_at, now_ms))));
  auto card = card_frame(look).child(std::move(header));
  if (!core::trim_unicode(entry.body).empty()) {
    std::string id = "pr-timeline-" + entry.id;
    if (body) card = std::move(card).child(body(std::move(id), entry.body, app));
    else card = std::move(card).child(ui::kit::markdown_view(std::move(id), entry.body));
  }
  return card;
}

std::pair<float, float> timeline_placeholder_widths(std::uint64_t index) {
  constexpr std::uint64_t k = 0x9E3779B1ull;
  const std::uint64_t h = index * k;
  const float first = 0.6f + 0.35f * static_cast<float>((h >> 7) % 97) / 96.0f;
  const float second = 0.3f + 0.3f * static_cast<float>(((h + k) >> 7) % 97) / 96.0f;
  return {first, second};
}

ui::AnyElement render_timeline_placeholder(ui::App& app, std::uint64_t index) {
  const Look look(app);
  const ui::Hsla control = hsla(look.c().control());
  const auto [first, second] = timeline_placeholder_widths(index);
  return card_frame(look)
      .child(ui::div()
                 .flex_row()
                 .items_center()
                 .gap(ui::rems(0.5f))
                 .child(make_placeholder_circle(app, 16))
                 .child(render_inline_color_bar(app, look.zoomed(12), look.zoomed(72), control))
                 .child(render_inline_color_bar(app, look.zoomed(12), look.zoomed(40), control)))
      .child(render_inline_color_bar_of_length(app, look.zoomed(13), ui::relative(first), control))
      .child(render_inline_color_bar_of_length(app, look.zoomed(13), ui::relative(second), control));
}

}  // namespace views::blocks
