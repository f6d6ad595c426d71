#pragma once

#include <string>

#include "ui/services.hpp"

namespace ui::platform {

// The system's services through Qt and the session bus (clipboard, file choosers, opening
// addresses and files, notifications, the desktop's appearance and accent colour).
PlatformServices qt_services(const std::string& app_name);

}  // namespace ui::platform
