#pragma once

#include <string_view>

#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

namespace views::ui {

// Names the element's key context, so that the key bindings written for it reach it. A text that
// is no key context is logged and leaves the element without one.
::ui::Div set_key_context(::ui::Div element, std::string_view context);

}  // namespace views::ui
