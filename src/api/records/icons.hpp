#pragma once

// Icons of workspaces, groups, spaces and hosts: what is drawn (`IconShape`), the user's own
// choice (`IconCustom`) and the whole appearance the host reports (`IconAppearance`).

#include <optional>
#include <string>
#include <variant>

#include "api/records/enums_common.hpp"

namespace api::records {

namespace icon_shape {
struct Glyph {
  std::string glyph;  // id of a glyph of the embedded icon catalog
  bool operator==(const Glyph&) const = default;
};
struct Letter {
  bool operator==(const Letter&) const = default;
};
struct Emoji {
  std::string emoji;
  bool operator==(const Emoji&) const = default;
};
struct Image {
  std::string url;
  bool operator==(const Image&) const = default;
};
struct Default {
  bool operator==(const Default&) const = default;
};
// Any other tag: a newer host may know shapes this client does not; written back as "unknown".
struct Unknown {
  bool operator==(const Unknown&) const = default;
};
}  // namespace icon_shape

struct IconShape : std::variant<icon_shape::Glyph, icon_shape::Letter, icon_shape::Emoji,
                                icon_shape::Image, icon_shape::Default, icon_shape::Unknown> {
  using variant::variant;
  using Glyph = icon_shape::Glyph;
  using Letter = icon_shape::Letter;
  using Emoji = icon_shape::Emoji;
  using Image = icon_shape::Image;
  using Default = icon_shape::Default;
  using Unknown = icon_shape::Unknown;
};

struct IconCustom {
  IconShape shape;
  std::optional<std::string> color;  // written as null when none
  std::optional<IconFill> fill;      // left out when none
  bool operator==(const IconCustom&) const = default;
};

struct IconAppearance {
  std::optional<IconCustom> custom;
  IconSource source = IconSource::Default;
  IconShape draw;
  std::optional<std::string> color;
  std::optional<IconFill> fill;
  bool operator==(const IconAppearance&) const = default;
};

}  // namespace api::records
