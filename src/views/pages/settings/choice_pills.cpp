/*
 * Draws a strip of pills for picking one of several labels, and the single pill it is built from.
 * No selection is stored here: the caller passes the selected position at each draw, and a click
 * only calls back into the caller's pick. The filled pill therefore moves only when the caller
 * draws again with a new position.
 */
#include "views/pages/settings/choice_pills.hpp"

#include "views/blocks/look.hpp"

namespace views::ui {

using ::ui::hsla;

// Built from the label and not the position, so labels under one prefix must differ for their ids
// to differ.
std::string choice_pill_id(std::string_view prefix, std::string_view label) {
  std::string out(prefix);
  out += '-';
  out += label;
  return out;
}

::ui::AnyElement render_choice_pill(::ui::App& app, std::string_view prefix, std::string label, bool selected,
                                  std::function<void(::ui::Window&, ::ui::App&)> pick) {
  const Look look(app);
  const auto& c = look.c();
  auto pill = ::ui::div()
                  .id(choice_pill_id(prefix, label))
                  .h(look.px(26))
                  .px(::ui::rems(0.75f))
                  .flex_row()
                  .items_center()
                  .rounded(look.px(6))
                  .text_size(look.px(12))
                  .font_medium()
                  .cursor_pointer()
                  .whitespace_nowrap();
  if (selected) {
    const ::ui::Hsla shade{0, 0, 0, 0.1f};
    pill = std::move(pill)
               .bg(hsla(c.control_active()))
               .text_color(hsla(c.fg()))
               .shadow({::ui::BoxShadow{{0, 1}, 3, 0, shade}, ::ui::BoxShadow{{0, 1}, 2, -1, shade}});
  } else {
    // Hovering shows half the alpha of the selected fill, so a hovered pill stays distinct from
    // the chosen one.
    pill = std::move(pill)
               .text_color(hsla(c.fg_subtle()))
               .hover(::ui::HoverStyle().text_color(hsla(c.fg_muted())).bg(hsla(c.control_active()).scale_alpha(0.5f)));
  }
  // An empty pick is accepted and makes the click do nothing.
  pill = std::move(pill).on_click([pick = std::move(pick)](const ::ui::ClickEvent&, ::ui::Window& w, ::ui::App& a) {
    if (pick) pick(w, a);
  });
  return ::ui::AnyElement(std::move(pill).child(::ui::text(std::move(label))));
}

::ui::AnyElement render_segmented_choice(::ui::App& app, std::string_view prefix, std::vector<std::string> labels,
                                       std::size_t selected, ChoicePick pick) {
  const Look look(app);
  // Pills that do not fit the width on offer go on a second line inside the strip.
  auto strip = ::ui::div().flex_row().flex_wrap().gap(::ui::rems(0.25f)).p(look.px(2)).rounded(look.px(8)).bg(hsla(look.c().panel()));
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // Each pill keeps its own copy of pick, because the handlers run after this call has returned.
    // With three labels and selected 1, clicking the first calls pick(false, 0) and clicking the
    // second calls pick(true, 1).
    strip = std::move(strip).child(render_choice_pill(app, prefix, std::move(labels[i]), i == selected,
                                                      [pick, i, disabled = i == selected](::ui::Window& w, ::ui::App& a) {
                                                        if (pick) pick(disabled, i, w, a);
                                                      }));
  }
  return ::ui::AnyElement(std::move(strip));
}

}  // namespace views::ui
