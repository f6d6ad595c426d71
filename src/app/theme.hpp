#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/theme_colors.hpp"
#include "state/theme_file.hpp"

// The installed theme: which setting is in force, the colours derived from it, and keeping them
// in step with the system's appearance.
namespace theme {

using state::theme::ThemeSetting;

// What installing a theme needs of the application: the system's appearance, handing colours to
// the widget kit, and repainting. Start-up wires it to the real window system; tests record calls.
struct ThemeHost {
  std::function<bool()> system_is_dark = [] { return true; };
  std::function<void(const ThemeColors&)> apply_to_kit = [](const ThemeColors&) {};
  std::function<void()> refresh_windows = [] {};
};

enum class Appearance { Light, VibrantLight, Dark, VibrantDark };
inline bool is_dark(Appearance a) { return a == Appearance::Dark || a == Appearance::VibrantDark; }

// Colours for a setting shown in a window whose appearance is `dark`.
ThemeColors colors_for_setting(const ThemeSetting& setting, bool dark);

// The installed colours; the dark default when nothing has been installed yet.
std::shared_ptr<const ThemeColors> get_or_build_current();

void load_at_start(const ThemeHost& host);
void install_setting(const ThemeSetting& setting, bool dark, const ThemeHost& host);
void on_appearance_changed(Appearance appearance, const ThemeHost& host);
// Writes the theme file (failures ignored) and installs the setting either way.
void save_theme_file(const ThemeSetting& setting, const ThemeHost& host);
// While `on`, shows custom token `index` in a loud colour so the user sees where it is used.
void flash_token(bool on, std::size_t index, const ThemeHost& host);
// Every token of a base with its default colour, for "Reset colors".
std::map<std::string, std::string> base_colors_map(bool light);

// The installed setting and the dark state it was derived for; nothing before the first install.
struct Installed {
  ThemeSetting setting;
  bool dark = true;
};
std::optional<Installed> installed();
// Forgets the installed theme and colours (tests start from a clean process state).
void reset_for_tests();

}  // namespace theme
