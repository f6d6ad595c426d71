#pragma once

#include <string>

#include "ui/kit/markdown.hpp"
#include "ui/ui.hpp"

// Markdown as forges show it (paragraphs, lists, code blocks, tables), in the views' own look.
namespace views::forge_text {

// The kit's markdown style with the views' gaps, heading sizes and block surfaces.
ui::kit::MarkdownStyle make_markdown_style(ui::App& app);

// `text` rendered under the element id `id` (which names it from frame to frame).
ui::AnyElement render_forge_text(ui::App& app, std::string id, std::string text);

}  // namespace views::forge_text
