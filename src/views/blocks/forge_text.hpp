#pragma once

#include <string>

#include "ui/kit/markdown.hpp"
#include "ui/ui.hpp"

// The look of markdown as forges show it (paragraphs, lists, code blocks, tables) in the views'
// own gaps, heading sizes and block surfaces; the forge text feature draws with it.
namespace views::forge_text {

// The kit's markdown style with the views' gaps, heading sizes and block surfaces.
ui::kit::MarkdownStyle make_markdown_style(ui::App& app);

}  // namespace views::forge_text
