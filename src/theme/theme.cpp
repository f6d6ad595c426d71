/*
 * Keeps the theme in one ThemeState global of the app and pushes it out to the widget kit and the
 * windows. Loading at start, saving and a change of the system's appearance all end in
 * install_setting, which derives the colours, records the setting and calls apply. apply hands the
 * current colours and zoom to the host's callbacks and then refreshes the windows. flash_token
 * replaces the colours but not the recorded setting, so the setting stays the source from which
 * the real colours can be derived again.
 */
#include "theme/theme.hpp"

#include <algorithm>
#include <cmath>

#include "theme/color_texts.hpp"
#include "theme/kit.hpp"
#include "ui/app.hpp"
#include "ui/kit/theme.hpp"

namespace theme {
namespace {

// `colors` can be filled while `installed` is still empty, when the dark default was built before
// any install. A change of colours puts a new shared object in place, so whoever holds the older
// pointer keeps a consistent set.
struct ThemeState {
  ThemeHost host;
  std::optional<Installed> installed;
  std::shared_ptr<const ThemeColors> colors;
  int zoom_percent = 100;
  // The desktop's accent, once it has been asked for: the answer is kept for the process.
  std::optional<std::optional<Rgb>> desktop_accent;
};

ThemeHost app_host(ui::App& app) {
  ThemeHost host;
  host.system_is_dark = [&app] {
    const auto a = app.appearance();
    return a == ui::WindowAppearance::Dark || a == ui::WindowAppearance::VibrantDark;
  };
  host.apply_to_kit = [&app](const ThemeColors& colors, float zoom) {
    ui::kit::set_theme(app, kit_settings(colors, zoom));
  };
  host.refresh_windows = [&app] { app.refresh_windows(); };
  return host;
}

// The explicit check matters: App::global would make a ThemeState by itself, but with empty host
// callbacks, and calling an empty std::function throws.
ThemeState& state_of(ui::App& app) {
  if (!app.has_global<ThemeState>()) {
    ThemeState fresh;
    fresh.host = app_host(app);
    app.set_global(std::move(fresh));
  }
  return app.global<ThemeState>();
}

// The desktop's accent colour as the app's system look service reports it; none when it
// reports none.
std::optional<Rgb> ask_desktop_accent(ui::App& app) {
  const auto& look = app.services().look;
  if (!look) return std::nullopt;
  const auto accent = look->accent_color();
  if (!accent) return std::nullopt;
  const ui::Rgba c = ui::to_rgba(*accent);
  // Clamps before scaling, so a component outside 0..1 cannot spill into the neighbouring channel;
  // 0.5 gives 127.5, which lround takes to 128.
  const auto byte = [](float x) { return static_cast<Rgb>(std::lround(std::clamp(x, 0.0f, 1.0f) * 255.0f)); };
  // Packs the channels as 0xRRGGBB and drops the alpha: (1, 0.5, 0) becomes 0xff8000.
  return (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
}

// Asked the first time a setting takes the desktop's accent, then kept: later installs (a theme
// picked, the appearance switching, a token previewed) reuse that answer.
std::optional<Rgb> system_accent(ui::App& app) {
  ThemeState& st = state_of(app);
  // The outer optional tells "not asked yet" from "asked", so the answer that there is no accent
  // is kept as well.
  if (!st.desktop_accent) st.desktop_accent = ask_desktop_accent(app);
  return *st.desktop_accent;
}

// Going through get_or_build_current lets a zoom change work before any setting is installed. The
// stored percentage becomes a factor here: 120 gives 1.2.
void apply(ui::App& app) {
  ThemeState& st = state_of(app);
  const auto colors = get_or_build_current(app);
  st.host.apply_to_kit(*colors, static_cast<float>(st.zoom_percent) / 100.0f);
  st.host.refresh_windows();
}

}  // namespace

// Swaps the callbacks without calling them; the new host is first used by the next install, flash
// or zoom change.
void set_theme_host(ui::App& app, ThemeHost host) { state_of(app).host = std::move(host); }

ThemeColors colors_for_setting(const ThemeSetting& setting, bool dark, std::optional<Rgb> desktop_accent) {
  using Mode = records::ThemeMode::Kind;
  // A desktop accent passed along with a setting that does not take it is dropped here, leaving
  // the theme's own accent.
  const std::optional<Rgb> accent =
      setting.accent == records::AccentSource::System ? desktop_accent : std::nullopt;
  switch (setting.mode.kind) {
    case Mode::Dark:
      return derive_theme_colors(DARK_BASE, Kind::dark(), accent);
    case Mode::Light:
      return derive_theme_colors(LIGHT_BASE, Kind::light(), accent);
    // The one mode that looks at `dark`; the others settle light or dark from the setting itself.
    case Mode::System:
      return dark ? derive_theme_colors(DARK_BASE, Kind::dark(), accent)
                  : derive_theme_colors(LIGHT_BASE, Kind::light(), accent);
    case Mode::Gallery: {
      const auto& themes = ::theme::gallery_file().themes;
      // The index comes from the setting and may not fit the gallery: with 5 themes, index 5 or
      // above gives the dark base instead of reading past the end.
      if (setting.mode.gallery >= themes.size()) return derive_theme_colors(DARK_BASE, Kind::dark(), accent);
      const auto& t = themes[setting.mode.gallery];
      return derive_theme_colors(resolve_gallery_base_colors(&t.colors), Kind::of_gallery(t), accent);
    }
    case Mode::Custom: {
      const bool light = setting.custom.base == records::ThemeBase::Light;
      return derive_theme_colors(resolve_custom_base_colors(setting.custom.colors, light),
                                 light ? Kind::light() : Kind::dark(), accent);
    }
  }
  // Reached when the kind holds none of the listed values.
  return derive_theme_colors(DARK_BASE, Kind::dark(), accent);
}

// Building the default leaves `installed` empty, so appearance changes and token flashes still do
// nothing afterwards.
std::shared_ptr<const ThemeColors> get_or_build_current(ui::App& app) {
  ThemeState& st = state_of(app);
  if (!st.colors) st.colors = std::make_shared<const ThemeColors>(derive_theme_colors(DARK_BASE, Kind::dark(), {}));
  return st.colors;
}

void install_setting(ui::App& app, const ThemeSetting& setting, bool dark) {
  ThemeState& st = state_of(app);
  // The desktop is asked only for a setting that takes its accent: the asking waits for the
  // session bus, which a start has connected on another thread.
  const std::optional<Rgb> accent =
      setting.accent == records::AccentSource::System ? system_accent(app) : std::nullopt;
  // Both fields are set before apply, which reads the colours from the state.
  st.colors = std::make_shared<const ThemeColors>(colors_for_setting(setting, dark, accent));
  st.installed = Installed{setting, dark};
  apply(app);
}

void load_at_start(ui::App& app) {
  const ThemeSetting setting = read_theme_file(resolve_theme_file_path());
  install_setting(app, setting, state_of(app).host.system_is_dark());
}

void on_appearance_changed(ui::App& app, Appearance appearance) {
  const bool dark = is_dark(appearance);
  const ThemeState& st = state_of(app);
  if (!st.installed) return;
  // Compares the dark state, not the exact appearance: going from Dark to VibrantDark changes
  // nothing and skips the rebuild.
  if (st.installed->setting.mode.kind == records::ThemeMode::Kind::System && st.installed->dark != dark) {
    // Passes a copy, so that the parameter does not refer into st.installed, which install_setting
    // replaces.
    install_setting(app, ThemeSetting(st.installed->setting), dark);
  }
}

core::Result<void> save_theme_file(ui::App& app, const ThemeSetting& setting) {
  auto saved = state::theme::save_theme_file(setting, resolve_theme_file_path());
  // The chosen theme applies whether or not it could be written.
  install_setting(app, setting, state_of(app).host.system_is_dark());
  return saved;
}

void flash_token(ui::App& app, bool on, std::size_t index) {
  ThemeState& st = state_of(app);
  if (!st.installed) return;
  // The highlight goes into this copy. With `on` false, an index out of range or a setting that is
  // not custom, the copy stays unchanged and the installed colours are derived again, which ends
  // an earlier flash.
  ThemeSetting s = st.installed->setting;
  if (on && index < kTokenCount && s.mode.kind == records::ThemeMode::Kind::Custom) {
    const bool light = s.custom.base == records::ThemeBase::Light;
    const Rgb c = resolve_custom_base_colors(s.custom.colors, light)[index];
    // The channels are split to measure how far the colour lies from magenta, 0xff00ff. White
    // gives 0 + 255 + 0 = 255, below 300, so it flashes in 0x00e5ff; black gives 255 + 0 + 255 =
    // 510 and flashes in magenta.
    const int r = static_cast<int>((c >> 16) & 0xff), g = static_cast<int>((c >> 8) & 0xff),
              b = static_cast<int>(c & 0xff);
    // Pick whichever loud colour stands out from the token's own colour.
    const Rgb highlight = (255 - r) + g + (255 - b) < 300 ? 0x00e5ff : 0xff00ff;
    s.custom.colors[std::string(TOKENS[index].name)] = format_hex_color(highlight);
  }
  st.colors = std::make_shared<const ThemeColors>(colors_for_setting(
      s, st.installed->dark, s.accent == records::AccentSource::System ? system_accent(app) : std::nullopt));
  apply(app);
}

std::map<std::string, std::string> base_colors_map(bool light) {
  const BaseColors& base = light ? LIGHT_BASE : DARK_BASE;
  std::array<ColorSlot, kTokenCount> slots;
  // Pairs names and colours by position, so TOKENS and the base colours must keep the same order.
  for (std::size_t i = 0; i < kTokenCount; ++i) slots[i] = {TOKENS[i].name, base[i]};
  std::map<std::string, std::string> colors;
  for (auto& [name, text] : list_color_texts(slots)) colors.emplace(std::move(name), std::move(text));
  return colors;
}

CustomTheme custom_theme_from_base(bool light) {
  CustomTheme out;
  out.base = light ? ThemeBase::Light : ThemeBase::Dark;
  out.colors = base_colors_map(light);
  return out;
}

std::optional<Installed> installed(ui::App& app) { return state_of(app).installed; }

int ui_zoom_percent(ui::App& app) { return state_of(app).zoom_percent; }
float ui_zoom_factor(ui::App& app) { return static_cast<float>(ui_zoom_percent(app)) / 100.0f; }
// Stores the value as given and redraws nothing; the kit keeps its old sizes until apply_ui_zoom
// or another install runs apply.
int set_ui_zoom_percent(ui::App& app, int percent) { return std::exchange(state_of(app).zoom_percent, percent); }
void apply_ui_zoom(ui::App& app) { apply(app); }

}  // namespace theme
