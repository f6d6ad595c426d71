#pragma once

#include "records/pref_docs.hpp"
#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

namespace views::ui {

// Switches the app between its dev and studio modes: the mode changes at once (even when its file
// cannot be written) and is saved for the next start; a real change refetches the dashboards,
// whose choice depends on the mode, and draws every window again for the wording that does.
void set_app_mode(records::AppMode mode, ui::App& app);

}  // namespace views::ui
