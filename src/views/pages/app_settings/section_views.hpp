#pragma once

#include <optional>
#include <string>

#include "ui/ui.hpp"
#include "views/page_location.hpp"

// The app settings sections drawn by a view of their own (shortcuts, notifications, writing):
// the page makes the view the first time it draws the section and keeps it.
namespace views::pages::app_settings {

bool has_section_view(SettingsSection section);
// The section's heading on the page ("Shortcuts").
std::string section_view_title(SettingsSection section);
// None for a section without a view of its own.
std::optional<ui::AnyView> make_section_view(SettingsSection section, ui::App& app);

}  // namespace views::pages::app_settings
