#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "state/icon_catalog.hpp"
#include "ui/app.hpp"
#include "views/blocks/ui/framework_names.hpp"

// The icons and logos the views draw, compiled into the program from assets/icons and
// assets/logos and handed to the framework as its asset source ("icons/caret.svg",
// "icons/file-types/go.svg", "logos/github.svg").
namespace views::ui {

// The embedded assets as an asset source; one shared instance.
std::shared_ptr<ui::AssetSource> embedded_assets();
// Makes the embedded assets the application's asset source.
void install_assets(ui::App& app);

}  // namespace views::ui

namespace assets {

// Every path of the program's own table that starts with `prefix`, in table order; the brand
// pictures stand outside the table and are looked up by name only.
std::vector<std::string> collect_paths_with_prefix(std::string_view prefix);
// The asset source's listing: the program's own paths, then the widget kit's under the same
// prefix; a failed kit listing fails the whole.
core::Result<std::vector<std::string>> list_assets(std::string_view prefix);
// "glyphs/<id>.svg": the icon catalog's glyph of that id drawn as a picture; none for another path
// or an id the catalog lacks, so that the loader goes on to its other sources.
std::optional<std::string> find_catalog_glyph(std::string_view path);
// Puts each glyph's SVG document (`state::icon_catalog::glyph_svg`) into `out` under its id, in
// order: a later glyph of an id replaces the earlier one.
void index_catalog_glyph_svgs(std::span<const state::icon_catalog::CatalogGlyph> glyphs,
                              std::unordered_map<std::string, std::string>& out);

}  // namespace assets
