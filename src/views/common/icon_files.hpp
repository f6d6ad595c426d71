#pragma once

#include <string>
#include <string_view>

#include "core/error.hpp"
#include "views/blocks/ui/framework_names.hpp"

// Pictures made into the forms the host stores icons in.
namespace views::ui {

// The picture's bytes decoded (PNG, JPEG, GIF, WebP, ICO or SVG, an SVG drawn at its own size)
// and encoded again as PNG. `format_hint` is a format word ("jpeg"); the bytes decide.
core::Result<std::string> picture_to_png(std::string_view bytes, std::string_view format_hint = {});

// The picture as an icon file, the only form an uploaded icon is taken in: an icon file as it
// is, a PNG inside one unchanged, any other picture made a PNG first.
core::Result<std::string> picture_to_icon_file(std::string_view bytes);

}  // namespace views::ui
