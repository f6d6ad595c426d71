#include "views/blocks/assets.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include <algorithm>
#include <span>
#include <unordered_map>

#include "state/icon_catalog.hpp"
#include "ui/kit/assets.hpp"
#include "views/blocks/embedded_assets.hpp"

namespace views::ui {

using ::assets::find_catalog_glyph;
using ::assets::index_catalog_glyph_svgs;
using ::assets::list_assets;

namespace {

std::span<const embedded::AssetFile> files() { return {embedded::kFiles, embedded::kFileCount}; }
std::span<const embedded::AssetFile> brand_files() { return {embedded::kBrandFiles, embedded::kBrandFileCount}; }

// The first file of that path in table order (a scan: the table holds about 140 files).
const embedded::AssetFile* find(std::span<const embedded::AssetFile> all, std::string_view path) {
  const auto it = std::ranges::find_if(all, [&](const embedded::AssetFile& f) { return std::string_view(f.path) == path; });
  return it == all.end() ? nullptr : &*it;
}

std::optional<std::string> bytes_of(const embedded::AssetFile& f) {
  return std::string(reinterpret_cast<const char*>(f.bytes), f.size);
}

// Every glyph of the catalog as its SVG document, made once for the whole process.
const std::unordered_map<std::string, std::string>& catalog_glyph_svgs() {
  static const auto map = [] {
    std::unordered_map<std::string, std::string> out;
    index_catalog_glyph_svgs(state::icon_catalog::get_catalog().glyphs, out);
    return out;
  }();
  return map;
}

class EmbeddedAssets final : public ui::AssetSource {
 public:
  // The catalog's glyphs, then the program's own pictures; the empty path names nothing; then the
  // kit's pictures; any other path is an error that names it.
  core::Result<std::optional<std::string>> load(const std::string& path) override {
    if (auto glyph = find_catalog_glyph(path)) return glyph;
    if (const auto* f = find(files(), path)) return bytes_of(*f);
    if (const auto* f = find(brand_files(), path)) return bytes_of(*f);
    if (path.empty()) return std::optional<std::string>();
    // Last the kit's own pictures, which name their folders with slashes alone.
    std::string kit_path = path;
    std::ranges::replace(kit_path, '\\', '/');
    if (auto kit = ::ui::kit::load_asset(kit_path)) return kit;
    return core::fail("could not find asset at path \"" + path + "\"");
  }
  core::Result<std::vector<std::string>> list(const std::string& prefix) override { return list_assets(prefix); }
};

}  // namespace


std::shared_ptr<ui::AssetSource> embedded_assets() {
  static const std::shared_ptr<ui::AssetSource> source = std::make_shared<EmbeddedAssets>();
  return source;
}

void install_assets(ui::App& app) { app.set_asset_source(embedded_assets()); }

}  // namespace views::ui

namespace assets {

std::optional<std::string> find_catalog_glyph(std::string_view path) {
  constexpr std::string_view prefix = "glyphs/";
  constexpr std::string_view suffix = ".svg";
  if (path.size() < prefix.size() + suffix.size() || !path.starts_with(prefix) || !path.ends_with(suffix))
    return std::nullopt;
  const auto& svgs = views::ui::catalog_glyph_svgs();
  const auto it = svgs.find(std::string(path.substr(prefix.size(), path.size() - prefix.size() - suffix.size())));
  if (it == svgs.end()) return std::nullopt;
  return it->second;
}

void index_catalog_glyph_svgs(std::span<const state::icon_catalog::CatalogGlyph> glyphs,
                              std::unordered_map<std::string, std::string>& out) {
  // A later glyph of the same id stands for it.
  for (const auto& g : glyphs) out.insert_or_assign(g.id, state::icon_catalog::glyph_svg(g));
}

std::vector<std::string> collect_paths_with_prefix(std::string_view prefix) {
  std::vector<std::string> out;
  for (const auto& f : views::ui::files())
    if (std::string_view(f.path).starts_with(prefix)) out.emplace_back(f.path);
  return out;
}

core::Result<std::vector<std::string>> list_assets(std::string_view prefix) {
  auto out = collect_paths_with_prefix(prefix);
  auto kit = ui::kit::list_assets(prefix);
  if (!kit) return core::fail(std::move(kit.error()));
  out.insert(out.end(), std::make_move_iterator(kit->begin()), std::make_move_iterator(kit->end()));
  return out;
}

}  // namespace assets
