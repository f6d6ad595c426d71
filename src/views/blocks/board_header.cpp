/*
 * Builds a board column's header from its number, which selects both the title and the icon. The
 * row is put together in drawing order: flash, icon, title, then count.
 */
#include "views/blocks/board_header.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include <string>

#include "views/blocks/look.hpp"

namespace views::ui {

// A number above 5 falls back to the first column's title, so the result is never empty. The views
// point at string literals and stay valid after the call.
std::string_view board_column_title(std::uint8_t column) {
  switch (column) {
    case 0: return "Backlog";
    case 1: return "Todo";
    case 2: return "Needs you";
    case 3: return "Working";
    case 4: return "In review";
    case 5: return "Done";
    default: return "Backlog";
  }
}

ui::AnyElement render_column_header(ui::App& app, std::uint8_t column, std::optional<std::uint64_t> count,
                                    std::optional<Flash> needs_you_flash) {
  const Look look(app);
  const auto& c = look.c();
  auto header = ui::div()
                    .relative()
                    .flex_row()
                    .items_center()
                    .gap(look.px(6))
                    .flex_none()
                    .w(look.px(256))
                    .h(look.px(28))
                    .px(ui::rems(0.5f))
                    .rounded(look.px(6))
                    .text_size(look.px(13))
                    .font_weight(500)
                    .text_color(hsla(c.fg()));
  // A flash passed for another column is ignored. The overlay must be added here, before the icon
  // and title, to stay the first child.
  if (column == 2 && needs_you_flash) header = std::move(header).child(render_flash_overlay(app, "column:needs-you", *needs_you_flash, false));
  header = std::move(header).child(make_board_column_icon(app, column)).child(ui::text(std::string(board_column_title(column))));
  // Only an absent count leaves the number out; a known count of 0 is shown as "0".
  if (!count) return header;
  return std::move(header).child(
      ui::div().text_size(look.px(12)).font_weight(400).text_color(hsla(c.fg_faint())).child(ui::text(std::to_string(*count))));
}

}  // namespace views::ui
