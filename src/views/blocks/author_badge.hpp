#pragma once

#include <string_view>

#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

namespace views::ui {

// Who wrote an issue's comment or activity, at a glance beside the name: the program's mark for
// "system", "Y" for the owner, a bot for any other text (every agent), compared exactly.
ui::AnyElement render_author_badge(ui::App& app, std::string_view author);

}  // namespace views::ui
