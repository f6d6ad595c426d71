#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/error.hpp"
#include "state/theme/theme_file.hpp"
#include "theme/colors.hpp"

namespace ui {
class App;
}

// The installed theme of an application: which setting is in force, the colours derived from
// it, the UI zoom its sizes are scaled by, and keeping them in step with the system's appearance.
// All of it is one app global, used on the UI thread.
namespace theme {

using state::theme::CustomTheme;
using state::theme::ThemeBase;
using state::theme::ThemeSetting;

// What installing a theme does to the application: read the system's appearance, hand colours to
// the widget kit, repaint. An application starts with its own; tests put in one that records.
struct ThemeHost {
  std::function<bool()> system_is_dark;
  std::function<void(const ThemeColors&, float zoom)> apply_to_kit;
  std::function<void()> refresh_windows;
};
void set_theme_host(ui::App& app, ThemeHost host);

enum class Appearance { Light, VibrantLight, Dark, VibrantDark };
inline bool is_dark(Appearance a) { return a == Appearance::Dark || a == Appearance::VibrantDark; }

// Colours for a setting shown in a window whose appearance is `dark`; `desktop_accent` is the
// desktop's accent colour, asked once, which a setting taking the system's accent puts in place
// of the theme's own (none when the desktop gives none).
ThemeColors colors_for_setting(const ThemeSetting& setting, bool dark, std::optional<Rgb> desktop_accent = std::nullopt);

// The installed colours; the dark default, installed now, when nothing has been yet.
std::shared_ptr<const ThemeColors> get_or_build_current(ui::App& app);

void load_at_start(ui::App& app);
void install_setting(ui::App& app, const ThemeSetting& setting, bool dark);
void on_appearance_changed(ui::App& app, Appearance appearance);
// Writes the theme file and installs the setting either way; a failed write is returned.
core::Result<void> save_theme_file(ui::App& app, const ThemeSetting& setting);
// While `on`, shows custom token `index` in a loud colour so the user sees where it is used.
void flash_token(ui::App& app, bool on, std::size_t index);
// Each of the fourteen token names to the light or the dark base's default colour, as "#rrggbb":
// the colours "Reset colors" puts back.
std::map<std::string, std::string> base_colors_map(bool light);
// A custom theme on the light or the dark base, its colours `base_colors_map`'s: what
// "Reset colors" and a new custom theme start from.
CustomTheme custom_theme_from_base(bool light);

// The installed setting and the dark state it was derived for; nothing before the first install.
struct Installed {
  ThemeSetting setting;
  bool dark = true;
};
std::optional<Installed> installed(ui::App& app);

// The UI zoom: a percentage every size is scaled by, a multiple of 10 from 50 to 150 (100 at
// start). The root view sets it from the saved layout.
int ui_zoom_percent(ui::App& app);
// ui_zoom_percent / 100.
float ui_zoom_factor(ui::App& app);
// Stores the percentage and gives the one held before.
int set_ui_zoom_percent(ui::App& app, int percent);
// Rebuilds the widget kit's theme from the current colours with its sizes scaled by the UI zoom,
// installs it and refreshes the windows.
void apply_ui_zoom(ui::App& app);

}  // namespace theme
