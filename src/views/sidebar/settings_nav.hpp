#pragma once

#include "state/settings_nav.hpp"
#include "views/page_location.hpp"

// The settings navigation's lookups that other views share: the catalogue page a section of the
// app settings stands for.
namespace views::sidebar::settings_nav {

// The catalogue page whose id is the section's (the themes gallery is the "appearance" page). A
// section without its page ends the program: the catalogue is compiled in.
const state::settings_nav::Page& page_for_section(AppSettingsSection section);

}  // namespace views::sidebar::settings_nav
