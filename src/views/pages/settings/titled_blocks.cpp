/*
 * Builds a settings block as a heading group with its control below, and links the drawing of a
 * jump target to the scrolling towards it. While a block is the jump target, its text group is
 * tinted and a canvas laid over it writes the group's rectangle into the jump's cell. The header's
 * follow_jump_target passes a cell's rectangle to scroll_to_center, so the block has to be painted
 * before its place is known. The other row functions all end in render_control_row.
 */
#include "views/pages/settings/titled_blocks.hpp"

#include <algorithm>

#include "views/blocks/look.hpp"
#include "state/settings_nav.hpp"
#include "views/model/settings/jump.hpp"

namespace views::pages::settings {

using ui::hsla;
using ui::Look;

// Only y (rect[1]) and height (rect[3]) matter here: the scroll is vertical, and the x offset is
// written back unchanged. With no offset computed, the page stays where it is.
void scroll_to_center(const ui::ScrollHandle& scroll, const std::array<float, 4>& rect) {
  const ui::Bounds viewport = scroll.bounds();
  const auto offset = centred_scroll_offset(viewport.top(), viewport.size.height, scroll.offset().y, rect[1], rect[3],
                                            scroll.max_offset().y);
  if (offset) scroll.set_offset({scroll.offset().x, *offset});
}

namespace {

// A block lights up for its own title, and for the settings entries that land on it as a whole
// (their target names the block), so that a search result such as "Runner hosts" shows where it led.
std::optional<JumpHighlight> jump_for_block(ui::App& app, std::string_view title) {
  // The block's own title wins; the entries are searched only when it is not the jump target.
  if (auto jump = jump_highlight(app, title, false)) return jump;
  // Several entries may name the same block, so a match that is not being jumped to lets the loop
  // go on. The jump is looked up by the entry's id, not by its target.
  for (const auto& entry : state::settings_nav::get_nav().settings)
    if (entry.target && *entry.target == title && entry.offered_to("desktop"))
      if (auto jump = jump_highlight(app, entry.id, false)) return jump;
  return std::nullopt;
}

}  // namespace

ui::Div render_block_texts(ui::App& app, std::string_view title, std::string_view description,
                           std::optional<ui::AnyElement> badge) {
  const Look look(app);
  auto texts = ui::div().flex_col().px(ui::rems(1)).gap(ui::rems(0.25f)).mb(ui::rems(1));
  if (auto jump = jump_for_block(app, title)) {
    // The canvas is absolute inside this relative group, so it measures the full box without
    // taking up space. The vertical padding exists only during the jump, making the group 1 rem
    // taller meanwhile.
    texts = std::move(texts)
                .relative()
                .py(ui::rems(0.5f))
                .rounded(look.px(8))
                .bg(hsla(look.c().accent()).scale_alpha(std::clamp(jump->strength, 0.0f, 1.0f)))
                .child(ui::canvas([cell = jump->bounds](ui::Bounds b, ui::Window&, ui::App&) {
                         *cell = {b.origin.x, b.origin.y, b.size.width, b.size.height};
                       })
                           .absolute()
                           .top(ui::px(0))
                           .left(ui::px(0))
                           .w_full()
                           .h_full());
  }
  // Wrapping lets a badge drop below a long title when the row is narrow.
  auto heading = ui::div().flex_row().flex_wrap().items_center().gap(ui::rems(0.5f)).child(
      ui::div()
          .text_size(look.px(15))
          .line_height(look.px(23))
          .font_medium()
          .text_color(hsla(look.c().fg()))
          .child(ui::text(std::string(title))));
  if (badge) heading = std::move(heading).child(std::move(*badge));
  return std::move(texts)
      .child(std::move(heading))
      .child(ui::div()
                 .text_size(look.px(12))
                 .line_height(look.px(15))
                 .text_color(hsla(look.c().fg_subtle()))
                 .whitespace_normal()
                 .child(ui::text(std::string(description))));
}

ui::AnyElement render_control_row(ui::App& app, std::string_view title, std::string_view description, bool first,
                                  std::optional<ui::AnyElement> badge, ui::AnyElement control) {
  // Block flow: the control stands under the texts, as wide as the block.
  return ui::AnyElement(ui::div()
                            .block()
                            .mt(ui::rems(first ? 2.0f : 3.0f))
                            .child(render_block_texts(app, title, description, std::move(badge)))
                            .child(std::move(control)));
}

// The description lives only until this call returns; that suffices because render_block_texts
// copies both texts into strings of their own.
ui::AnyElement render_control_row_owned_description(ui::App& app, std::string_view title, std::string description,
                                                    bool first, std::optional<ui::AnyElement> badge,
                                                    ui::AnyElement control) {
  return render_control_row(app, title, description, first, std::move(badge), std::move(control));
}

ui::AnyElement render_control_row_owned(ui::App& app, std::string title, std::string description, bool first,
                                        ui::AnyElement control) {
  return render_control_row(app, title, description, first, std::nullopt, std::move(control));
}

ui::AnyElement render_control_row_plain(ui::App& app, std::string_view title, std::string_view description, bool first,
                                        ui::AnyElement control) {
  return render_control_row(app, title, description, first, std::nullopt, std::move(control));
}

}  // namespace views::pages::settings
