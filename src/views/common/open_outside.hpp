#pragma once

#include <filesystem>
#include <string>

#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

// What the window hands to the rest of the system: an address to the browser, a file to the file
// manager or to its default application. Without the platform's opener nothing happens; an
// address the system could not open is told in the active window (`report_open_failures`).
namespace views::ui {

// From now on an address the platform's opener could not open, wherever it was asked from, is
// told in plain words by a notice in the app's active window (else its first).
void report_open_failures(ui::App& app);

void open_in_browser(ui::App& app, const std::string& address);
void reveal_in_folder(ui::App& app, const std::filesystem::path& path);
void open_in_default_app(ui::App& app, const std::filesystem::path& path);

}  // namespace views::ui

namespace views::ui {

// The click of a link to a web address: the click goes no further (a row under the link keeps its
// state), then the address goes to the browser.
::ui::Handler<::ui::ClickEvent> open_url_on_click(std::string address);

}  // namespace views::ui
