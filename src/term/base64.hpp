#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace term {

// Standard base64 with optional padding; nullopt on any other character.
std::optional<std::string> base64_decode(std::string_view in);

}  // namespace term
