#pragma once

#include <string>

#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

namespace views::ui {

// A clickable container: corners rounded 8 × zoom, 0.75 rem padding left and right, the pointing
// hand, and the hover colour under the pointer. The caller adds the children and the click.
ui::Div build_hover_card(ui::App& app, std::string id);

}  // namespace views::ui
