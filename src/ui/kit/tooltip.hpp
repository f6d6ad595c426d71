#pragma once

#include <functional>
#include <optional>
#include <string>

#include "ui/kit/theme.hpp"

namespace ui::kit {

// The kit's text tooltip: a title and an optional second, quieter line.
std::function<AnyView(Window&, App&)> text_tooltip(std::string title, std::optional<std::string> meta = {});

}  // namespace ui::kit
