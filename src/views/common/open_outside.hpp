#pragma once

#include <filesystem>
#include <string>

#include "ui/ui.hpp"

// What the window hands to the rest of the system: an address to the browser, a file to the file
// manager or to its default application. Without the platform's opener nothing happens, and a
// refusal of the system is not shown (the user sees nothing open and can try again).
namespace views::common {

void open_in_browser(ui::App& app, const std::string& address);
void reveal_in_folder(ui::App& app, const std::filesystem::path& path);
void open_in_default_app(ui::App& app, const std::filesystem::path& path);

}  // namespace views::common
