#pragma once

#include <optional>
#include <string_view>

#include "ui/ui.hpp"

// File types as the client shows them: a kind per file name, with its icon and a colour for light
// and for dark themes.
namespace views::code_view {

struct FileTypeIcon {
  std::string_view kind;   // "rust", "markdown", "default", ...
  std::string_view icon;   // "icons/file-types/rust.svg"
  std::string_view light;  // "#d47628"
  std::string_view dark;   // "#ffa359"
  bool operator==(const FileTypeIcon&) const = default;
};

// The kind of a path's base name: special names first (".bashrc", ".gitignore", "gemfile",
// "readme.md", ...), then each dotted suffix, longest first, in the extension table; "default"
// otherwise.
FileTypeIcon file_icon_for_name(std::string_view path);

// "#rrggbb" (either case) as a colour; anything else gives nothing.
std::optional<ui::Hsla> parse_file_type_color(std::string_view text);

// The kind's icon, `size` square, not flexing, in its colour for the installed theme (`fg-faint`
// when the colour does not read).
ui::Svg make_file_type_icon(ui::App& app, std::string_view path, float size);

}  // namespace views::code_view
