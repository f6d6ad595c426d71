#pragma once

#include <cstdint>
#include <string>

#include "ui/kit/markdown.hpp"
#include "ui/ui.hpp"

// The look of markdown as forges show it (paragraphs, lists, code blocks, tables) in the views'
// own gaps, heading sizes and block surfaces; the forge text feature draws with it.
namespace views::ui {

// The text size of a rendered heading: levels 1 to 5 give 30, 20, 18, 16 and 15 px, any other
// level 14, zoomed by `z`.
float heading_size_for_level(std::uint8_t level, float z);

}  // namespace views::ui

namespace views::forge_text {

using views::ui::heading_size_for_level;

// The kit's markdown style with the views' gaps, heading sizes and block surfaces.
ui::kit::MarkdownStyle make_markdown_style(ui::App& app);

}  // namespace views::forge_text
