#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/error.hpp"
#include "json/value.hpp"

// A host's icon as the hosts file keeps it: one picture text, SVG markup or a raster picture
// written as "<type>:<Base64>". This computer's server can hold richer icons (emoji, pictures by
// address); a host it does not hold gets only what fits in that one text, so glyphs and initials
// are drawn here as small SVG pictures.
namespace views::host_profile {
// The letter of a host's initial icon, ready for the picture's XML text: the first character after
// leading white space, upper-cased (possibly more than one character), "H" for a blank name, with
// `&`, `<`, `>`, `"` and `'` as numeric entities.
std::string host_initial(std::string_view display_name);
}  // namespace views::host_profile

namespace views::pages::hosts {

// What the icon picker hands over for a host of the hosts file.
struct HostIconChoice {
  // {"fill": "icon" | "background", "color": text, "shape": {"type", "glyph"?}}
  struct Appearance {
    json::Value custom;
  };
  struct Upload {
    std::string bytes;
  };
  struct Url {
    std::string url;
  };
  struct Clear {};
  std::variant<Appearance, Upload, Url, Clear> value;
};

// The largest picture the hosts file takes (512 KiB; exactly that passes).
inline constexpr std::size_t kMaxHostIconBytes = 524288;

// `&`, `<`, `>`, `"` and `'` as numeric entities.
std::string escape_xml(std::string_view text);

// The 24 × 24 pictures of a glyph (its SVG path elements) or a letter (already escaped): in
// `colour` on nothing when `fill_icon`, else white on a rounded square of `colour`.
std::string glyph_picture(bool fill_icon, std::string_view colour, std::string_view path_elements);
std::string letter_picture(bool fill_icon, std::string_view colour, std::string_view letter);

// The picture text the choice gives the host named `display_name` (none: no picture), or why
// the hosts file cannot keep it.
core::Result<std::optional<std::string>> host_icon_picture(std::string_view display_name, const HostIconChoice& choice);

// Writes the choice into the icon of the hosts file's entry `host_key` (its name kept). Nothing is
// written when the choice is refused. Blocks: background only.
core::Result<void> apply_host_icon_choice(const std::string& display_name, const std::string& host_key,
                                          const HostIconChoice& choice);

}  // namespace views::pages::hosts
