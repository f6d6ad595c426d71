/*
 * Decodes the icon catalog embedded in the program and answers lookups and SVG rendering from that
 * one shared copy.
 */
#include "state/icon_catalog.hpp"

#include "core/strings.hpp"
#include "state/catalog.hpp"
#include "state/embedded.hpp"

namespace state::icon_catalog {

// Scans in catalog order and compares exactly; the result points into the catalog's own vector, or
// is null when no id matches.
const CatalogGlyph* IconCatalog::find_glyph(std::string_view id) const {
  for (const auto& g : glyphs) {
    if (g.id == id) return &g;
  }
  return nullptr;
}

const CatalogEmoji* IconCatalog::find_emoji(std::string_view text) const {
  for (const auto& e : emoji) {
    if (e.emoji == text) return &e;
  }
  return nullptr;
}

const IconCatalog& get_catalog() {
  // Static initialisation runs once even when threads arrive together, and later calls reuse the
  // object.
  static const IconCatalog catalog =
      catalog::read_or_die<IconCatalog>(embedded::icon_catalog(), "icon-catalog.json is valid");
  return catalog;
}

std::string glyph_svg(const CatalogGlyph& glyph) {
  std::string out =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\" "
      "fill=\"none\" stroke=\"#000000\" stroke-width=\"2\" stroke-linecap=\"round\" "
      "stroke-linejoin=\"round\">";
  out += svg::join_path_elements(glyph.paths);
  out += "</svg>";
  return out;
}

}  // namespace state::icon_catalog
