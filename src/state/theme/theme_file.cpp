#include "state/theme/theme_file.hpp"

#include "core/error.hpp"
#include "state/catalog.hpp"
#include "state/embedded.hpp"
#include "state/paths.hpp"
#include "state/store.hpp"

namespace state::theme {
namespace {

// Reads the theme file; "mode" is taken as any value and judged against the gallery afterwards.
// "base" is taken as any value too: it reads the older word "vesper" as the dark base.
struct StoredCustomTheme {
  std::optional<std::optional<json::Value>> base;  // absent, null, or a value
  std::map<std::string, std::string> colors;
};
struct StoredThemeSetting {
  json::Value mode;
  StoredCustomTheme custom;
  AccentSource accent = AccentSource::Vasdel;
};

}  // namespace
}  // namespace state::theme

template <>
inline constexpr auto json::description<state::theme::StoredCustomTheme> = json::record(
    "CustomTheme", json::defaulted("base", &state::theme::StoredCustomTheme::base),
    json::defaulted("colors", &state::theme::StoredCustomTheme::colors));

template <>
inline constexpr auto json::description<state::theme::StoredThemeSetting> = json::record(
    "ThemeSetting", json::defaulted("mode", &state::theme::StoredThemeSetting::mode),
    json::defaulted("custom", &state::theme::StoredThemeSetting::custom),
    json::defaulted("accent", &state::theme::StoredThemeSetting::accent));

namespace theme {

const state::theme::GalleryFile& gallery_file() {
  static const state::theme::GalleryFile gallery = state::catalog::read_or_die<state::theme::GalleryFile>(
      state::embedded::theme_gallery(), "packages/contracts/src/themes.json is valid");
  return gallery;
}

}  // namespace theme

namespace state::theme {

using ::theme::gallery_file;

std::span<const std::string> gallery_ids() {
  static const std::vector<std::string> ids = [] {
    std::vector<std::string> out;
    for (const auto& t : gallery_file().themes) out.push_back(t.id);
    return out;
  }();
  return ids;
}

std::vector<const GalleryTheme*> themes_in(const GallerySection& section, const GalleryGroup& group) {
  std::vector<const GalleryTheme*> out;
  for (const auto& t : gallery_file().themes) {
    if (t.section == section.id && t.scheme == group.id) out.push_back(&t);
  }
  return out;
}

std::string theme_file_text(const ThemeSetting& setting) {
  json::Writer w(json::Writer::Style::Indented);
  w.begin_object();
  const bool gallery = setting.mode.kind == ThemeMode::Kind::Gallery;
  json::write_member(w, "mode", setting.mode.word(gallery ? gallery_ids() : std::span<const std::string>{}));
  w.key("custom");
  w.begin_object();
  w.key("base");
  w.string(setting.custom.base == ThemeBase::Light ? "light" : "dark");
  json::write_member(w, "colors", setting.custom.colors);
  w.end_object();
  json::write_member(w, "accent", setting.accent);
  w.end_object();
  return w.take();
}

core::Result<void> save_theme_file(const ThemeSetting& setting, const std::filesystem::path& path) {
  return store::save_text(path, theme_file_text(setting), store::TempName::replace_ext);
}

}  // namespace state::theme

namespace theme {

using state::theme::ThemeSetting;

std::filesystem::path resolve_theme_file_path() { return state::app_state_file("theme.json"); }

ThemeSetting read_theme_file(const std::filesystem::path& path) {
  using namespace state::theme;
  auto stored = state::store::try_load<StoredThemeSetting>(path);
  if (!stored) return ThemeSetting{};
  // The gallery is loaded only for a word that is not one of the fixed ones.
  ThemeMode mode = ThemeMode::read_lenient(stored->mode, {});
  if (mode.kind == ThemeMode::Kind::System && stored->mode.is_string()) {
    mode = ThemeMode::read_lenient(stored->mode, gallery_ids());
  }
  // An absent base is dark; null, or a base word the reader does not take, fails the whole file.
  ThemeBase custom_base = ThemeBase::Dark;
  if (stored->custom.base) {
    if (!*stored->custom.base) return ThemeSetting{};
    auto base = records::theme_base::read_json(**stored->custom.base);
    if (!base) return ThemeSetting{};
    custom_base = *base;
  }
  return ThemeSetting{mode, CustomTheme{custom_base, std::move(stored->custom.colors)},
                      stored->accent};
}

}  // namespace theme
