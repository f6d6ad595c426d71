#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "json/describe.hpp"

// The fixed set of icons a user can give to things: line-drawn glyphs, a colour palette and a
// list of emoji, compiled into the program.
namespace state::icon_catalog {

struct CatalogGlyph {
  std::string id;
  std::string label;
  std::vector<std::string> paths;  // SVG path data in a 24 by 24 box, drawn as outlines
};

struct CatalogColor {
  std::string name;
  std::string hex;
};

struct CatalogEmoji {
  std::string emoji;
  std::string name;  // search words, the emoji's own name first
};

struct IconCatalog {
  std::vector<CatalogGlyph> glyphs;
  std::vector<CatalogColor> colors;
  std::vector<CatalogEmoji> emoji;

  // The first glyph whose id is exactly `id`.
  const CatalogGlyph* find_glyph(std::string_view id) const;
  const CatalogEmoji* find_emoji(std::string_view emoji) const;
};

// Read once on first use; a catalog that does not read ends the program.
const IconCatalog& get_catalog();

// The glyph as a complete SVG image: stroked outlines, no fill.
std::string glyph_svg(const CatalogGlyph& glyph);

}  // namespace state::icon_catalog

template <>
inline constexpr auto json::description<state::icon_catalog::CatalogGlyph> = json::record(
    "CatalogGlyph", json::required("id", &state::icon_catalog::CatalogGlyph::id),
    json::required("label", &state::icon_catalog::CatalogGlyph::label),
    json::required("paths", &state::icon_catalog::CatalogGlyph::paths));

template <>
inline constexpr auto json::description<state::icon_catalog::CatalogColor> = json::record(
    "CatalogColor", json::required("name", &state::icon_catalog::CatalogColor::name),
    json::required("hex", &state::icon_catalog::CatalogColor::hex));

template <>
inline constexpr auto json::description<state::icon_catalog::CatalogEmoji> = json::record(
    "CatalogEmoji", json::required("emoji", &state::icon_catalog::CatalogEmoji::emoji),
    json::required("name", &state::icon_catalog::CatalogEmoji::name));

template <>
inline constexpr auto json::description<state::icon_catalog::IconCatalog> = json::record(
    "IconCatalog", json::required("glyphs", &state::icon_catalog::IconCatalog::glyphs),
    json::required("colors", &state::icon_catalog::IconCatalog::colors),
    json::required("emoji", &state::icon_catalog::IconCatalog::emoji));
