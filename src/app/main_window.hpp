#pragma once

#include "app/start_options.hpp"
#include "core/error.hpp"
#include "ui/app.hpp"

// The main window and the application-wide handlers that start-up registers.
namespace app {

// The main window's content size at a UI zoom (the platform centres it and keeps it within the
// primary display).
ui::Size main_window_size(int zoom_percent);
// The least size the user can give it at a UI zoom: the sidebar and a usable page beside it.
ui::Size main_window_min_size(int zoom_percent);

// Opens a main window whose root shows the program, with its appearance observer.
core::Result<ui::WindowHandle> open_main_window(ui::App& app, const StartOptions& options);
// Brings the first open window forward, or opens a main window when none is open.
void show_main_window(ui::App& app, const StartOptions& options);

// `vasdel::Quit` quits, `vasdel::ShowWindow` shows the main window: both work without a window.
void register_app_handlers(ui::App& app, const StartOptions& options);


}  // namespace app
