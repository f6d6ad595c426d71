#pragma once

#include <string>
#include <string_view>

#include "core/error.hpp"

namespace api::client {

// Decodes an ICO file (its largest picture; PNG or bitmap form) and encodes it as PNG.
core::Result<std::string> icon_to_png(std::string_view ico);

}  // namespace api::client
