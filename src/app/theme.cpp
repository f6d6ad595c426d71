#include "app/theme.hpp"

#include <mutex>

namespace theme {
namespace {

std::mutex g_state_mutex;
std::optional<Installed> g_state;

std::mutex g_colors_mutex;
std::shared_ptr<const ThemeColors> g_colors;

void set_current(ThemeColors colors) {
  auto next = std::make_shared<const ThemeColors>(std::move(colors));
  std::lock_guard lock(g_colors_mutex);
  g_colors = std::move(next);
}

// The operating system's accent colour; no supported platform reports one.
std::optional<Rgb> system_accent() { return std::nullopt; }

void apply(const ThemeHost& host) {
  host.apply_to_kit(*get_or_build_current());
  host.refresh_windows();
}

}  // namespace

ThemeColors colors_for_setting(const ThemeSetting& setting, bool dark) {
  using Mode = records::ThemeMode::Kind;
  const std::optional<Rgb> accent =
      setting.accent == records::AccentSource::System ? system_accent() : std::nullopt;
  switch (setting.mode.kind) {
    case Mode::Dark:
      return derive_theme_colors(DARK_BASE, Kind::dark(), accent);
    case Mode::Light:
      return derive_theme_colors(LIGHT_BASE, Kind::light(), accent);
    case Mode::System:
      return dark ? derive_theme_colors(DARK_BASE, Kind::dark(), accent)
                  : derive_theme_colors(LIGHT_BASE, Kind::light(), accent);
    case Mode::Gallery: {
      const auto& themes = state::theme::gallery_file().themes;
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
  return derive_theme_colors(DARK_BASE, Kind::dark(), accent);
}

std::shared_ptr<const ThemeColors> get_or_build_current() {
  std::lock_guard lock(g_colors_mutex);
  if (!g_colors) g_colors = std::make_shared<const ThemeColors>(derive_theme_colors(DARK_BASE, Kind::dark(), {}));
  return g_colors;
}

void install_setting(const ThemeSetting& setting, bool dark, const ThemeHost& host) {
  set_current(colors_for_setting(setting, dark));
  {
    std::lock_guard lock(g_state_mutex);
    g_state = Installed{setting, dark};
  }
  apply(host);
}

void load_at_start(const ThemeHost& host) {
  const ThemeSetting setting = state::theme::load_theme_file(state::theme::resolve_theme_file_path());
  install_setting(setting, host.system_is_dark(), host);
}

void on_appearance_changed(Appearance appearance, const ThemeHost& host) {
  const bool dark = is_dark(appearance);
  std::optional<ThemeSetting> reinstall;
  {
    std::lock_guard lock(g_state_mutex);
    if (!g_state) return;
    if (g_state->setting.mode.kind == records::ThemeMode::Kind::System && g_state->dark != dark) {
      reinstall = g_state->setting;
    }
  }
  if (reinstall) install_setting(*reinstall, dark, host);
}

void save_theme_file(const ThemeSetting& setting, const ThemeHost& host) {
  state::theme::save_theme_file(setting, state::theme::resolve_theme_file_path());
  install_setting(setting, host.system_is_dark(), host);
}

void flash_token(bool on, std::size_t index, const ThemeHost& host) {
  std::optional<Installed> copy;
  {
    std::lock_guard lock(g_state_mutex);
    if (!g_state) return;
    copy = *g_state;
  }
  ThemeSetting& s = copy->setting;
  if (on && index < kTokenCount && s.mode.kind == records::ThemeMode::Kind::Custom) {
    const bool light = s.custom.base == records::ThemeBase::Light;
    const Rgb c = resolve_custom_base_colors(s.custom.colors, light)[index];
    const int r = static_cast<int>((c >> 16) & 0xff), g = static_cast<int>((c >> 8) & 0xff),
              b = static_cast<int>(c & 0xff);
    // Pick whichever loud colour stands out from the token's own colour.
    const Rgb highlight = (255 - r) + g + (255 - b) < 300 ? 0x00e5ff : 0xff00ff;
    s.custom.colors[std::string(TOKENS[index].name)] = format_hex_color(highlight);
  }
  set_current(colors_for_setting(s, copy->dark));
  apply(host);
}

std::map<std::string, std::string> base_colors_map(bool light) {
  const BaseColors& base = light ? LIGHT_BASE : DARK_BASE;
  std::map<std::string, std::string> out;
  for (std::size_t i = 0; i < kTokenCount; ++i) out.emplace(TOKENS[i].name, format_hex_color(base[i]));
  return out;
}

std::optional<Installed> installed() {
  std::lock_guard lock(g_state_mutex);
  return g_state;
}

void reset_for_tests() {
  {
    std::lock_guard lock(g_state_mutex);
    g_state.reset();
  }
  std::lock_guard lock(g_colors_mutex);
  g_colors.reset();
}

}  // namespace theme
