/*
 * Starts from the kit's default markdown style and overrides only gaps, heading sizes and block
 * surfaces, scaling pixel sizes by the look's zoom and taking colours from the current theme.
 */
#include "views/common/forge_text/forge_look.hpp"

#include "views/blocks/look.hpp"

namespace views::ui {

float heading_size_for_level(std::uint8_t level, float z) {
  switch (level) {
    case 1: return 30 * z;
    case 2: return 20 * z;
    case 3: return 18 * z;
    case 4: return 16 * z;
    case 5: return 15 * z;
    default: return 14 * z;
  }
}

}  // namespace views::ui

namespace views::forge_text {

ui::kit::MarkdownStyle make_markdown_style(ui::App& app) {
  const ui::Look look(app);
  const auto& c = look.c();
  auto s = ui::kit::MarkdownStyle::defaults(app);
  s.paragraph_gap = 0.5f;
  s.heading_size = [z = look.z](int level) {
    // The range is checked before narrowing: cast directly, level 257 would wrap to 1 and be drawn
    // at 30. The zoom is captured by value since `look` ends with this function.
    return heading_size_for_level(level >= 1 && level <= 5 ? static_cast<std::uint8_t>(level) : 0, z);
  };
  s.code_block.background = ui::Fill(ui::hsla(c.control()));
  s.code_block.padding = ui::Edges<float>{12 * look.z, 16 * look.z, 12 * look.z, 16 * look.z};
  s.scroll_block.corner_radius = 12 * look.z;
  s.scroll_block.scroll_x = true;
  s.table_header.background = ui::Fill(ui::hsla(c.control()));
  s.table_header.text_color = ui::hsla(c.fg());
  s.table_header.font_weight = ui::FontWeight{600};
  return s;
}

}  // namespace views::forge_text
