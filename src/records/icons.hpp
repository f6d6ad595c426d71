#pragma once

// Icons of workspaces, groups, spaces and hosts: what is drawn (`IconShape`), the user's own
// choice (`IconCustom`) and the whole appearance the host reports (`IconAppearance`).

#include <optional>
#include <string>
#include <variant>

#include "records/enums_common.hpp"
#include "json/describe.hpp"

namespace records {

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

struct IconShape : std::variant<icon_shape::Glyph, icon_shape::Letter, icon_shape::Emoji, icon_shape::Image,
                                icon_shape::Default, icon_shape::Unknown> {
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

  // An independent copy: every text and nested value is new, and this one stays usable.
  IconAppearance clone_record() const { return *this; }
};

}  // namespace records

namespace json {

template <>
inline constexpr auto description<records::icon_shape::Glyph> =
    record("Glyph", required("glyph", &records::icon_shape::Glyph::glyph));
JSON_COMPILED_ONCE(records::icon_shape::Glyph);

template <>
inline constexpr auto description<records::icon_shape::Emoji> =
    record("Emoji", required("emoji", &records::icon_shape::Emoji::emoji));
JSON_COMPILED_ONCE(records::icon_shape::Emoji);

template <>
inline constexpr auto description<records::icon_shape::Image> =
    record("Image", required("url", &records::icon_shape::Image::url));
JSON_COMPILED_ONCE(records::icon_shape::Image);

template <>
inline constexpr auto description<records::icon_shape::Letter> =
    record<records::icon_shape::Letter>("Letter");
JSON_COMPILED_ONCE(records::icon_shape::Letter);

template <>
inline constexpr auto description<records::icon_shape::Default> =
    record<records::icon_shape::Default>("Default");
JSON_COMPILED_ONCE(records::icon_shape::Default);

template <>
inline constexpr auto description<records::icon_shape::Unknown> =
    record<records::icon_shape::Unknown>("Unknown");
JSON_COMPILED_ONCE(records::icon_shape::Unknown);

template <>
inline constexpr auto description<records::IconShape> =
    tagged<records::IconShape>("IconShape", "type", "glyph", "letter", "emoji", "image", "default",
                                    "unknown")
        .fallback_last();
JSON_COMPILED_ONCE(records::IconShape);

template <>
inline constexpr auto description<records::IconCustom> =
    record("IconCustom", required("shape", &records::IconCustom::shape),
           optional("color", &records::IconCustom::color),
           defaulted("fill", &records::IconCustom::fill).omit_none());
JSON_COMPILED_ONCE(records::IconCustom);

template <>
inline constexpr auto description<records::IconAppearance> =
    record("IconAppearance", optional("custom", &records::IconAppearance::custom),
           required("source", &records::IconAppearance::source),
           required("draw", &records::IconAppearance::draw),
           optional("color", &records::IconAppearance::color),
           defaulted("fill", &records::IconAppearance::fill).omit_none());
JSON_COMPILED_ONCE(records::IconAppearance);

}  // namespace json
