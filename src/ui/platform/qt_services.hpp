#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "ui/services.hpp"

namespace ui::platform {

// The system's services through Qt and the session bus (clipboard, file choosers, opening
// addresses and files, notifications, the desktop's appearance and accent colour).
PlatformServices qt_services(const std::string& app_name);

// One answer of the desktop's settings service: a number (unsigned values too) or a switch;
// none when it does not answer for that key.
using DesktopSetting = std::variant<double, bool>;
using DesktopSettingsReader =
    std::function<std::optional<DesktopSetting>(const std::string& space, const std::string& key)>;

// What the desktop's settings say about motion, each where its settings service answered.
struct MotionSettings {
  std::optional<std::uint32_t> reduced_motion;   // the appearance portal: 1 asks for less motion
  std::optional<bool> enable_animations;         // the desktop's animation switch
  std::optional<double> animation_speed_factor;  // the desktop's animation speed: 0 turns them off
};
// Asks the appearance portal's own setting first, then the desktop's animation settings.
MotionSettings read_motion_settings(const DesktopSettingsReader& read);
// The first of them that answered decides; none when none did.
std::optional<bool> reduced_motion_from(const MotionSettings& settings);
// What the desktop says through the settings portal of the session bus, asked now.
std::optional<bool> read_desktop_reduced_motion();
// The same, asked once, then kept.
std::optional<bool> desktop_reduced_motion();

// The appearance portal's accent colour, red, green and blue from 0 to 1; a component outside
// that range means the user chose none.
std::optional<Hsla> accent_from(double r, double g, double b);

}  // namespace ui::platform
