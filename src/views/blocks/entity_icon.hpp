#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "json/value.hpp"
#include "ui/ui.hpp"

// The picture of an entity (workspace, group, space, host): its image, or its initial on the
// accent colour; the glyph an entity gets when its icon names none; and the shape the icon picker
// saves.
namespace views::entity_icon {

// The name's first character in upper case after trimming white space ("docs" -> "D"; blank ->
// "W"); a character from U+00B5 on takes its full upper-case mapping ("ß" -> "SS").
std::string initial_of(std::string_view name);

// With an image: the image at `size`, rounded like the initial's square. Without: a `size`
// square (not zoomed) with corners of size / 4 on `accent` holding the initial at `text_size`,
// weight 600, in `on-accent`.
ui::AnyElement render_icon_or_initial(ui::App& app, std::string_view name, std::optional<ui::ImageSource> image,
                                      float size, float text_size);

// The glyph of an owner kind whose icon names none: 0 "folder", 2 "git-branch", 4 "monitor",
// 3 none, every other "box".
std::optional<std::string_view> default_glyph(std::uint8_t owner_kind);

// The shape chosen in the icon picker.
struct IconPickerShape {
  struct Glyph {
    std::string glyph;
  };
  struct Letter {};
  struct Emoji {
    std::string emoji;
  };
  struct Image {};
  std::variant<Glyph, Letter, Emoji, Image> shape;

  // {"type": "glyph", "glyph": …}, {"type": "letter"}, {"type": "emoji", "emoji": …},
  // {"type": "image"}: sent to the host as the saved icon's "shape".
  json::Value to_json() const;
};

}  // namespace views::entity_icon
