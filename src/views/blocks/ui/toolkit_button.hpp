#pragma once

#include <string>

#include "ui/kit/button.hpp"

namespace views::ui {

// The widget kit's button under a fixed element id, with the kit's defaults (no label, the default
// style, enabled, no click handler): the caller gives it its label, style and handler.
inline ::ui::kit::Button new_toolkit_button_static_id(std::string id) { return ::ui::kit::Button(std::move(id)); }

// The same button under an id formed at render (a provider's, a host's), with the same defaults.
inline ::ui::kit::Button new_toolkit_button(std::string id) { return ::ui::kit::Button(std::move(id)); }

}  // namespace views::ui
