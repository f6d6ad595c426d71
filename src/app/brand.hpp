#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/error.hpp"

namespace app {
namespace assets {

// Every "#" and the run of hex digits after it becomes "#000000".
std::string blacken_hex_colours(std::string_view text);

// Splits the brand mark (an svg header, one path, then rects) into a shape layer (the path) and a
// face layer (the rects), both blackened; nothing when the mark lacks a part.
std::optional<std::pair<std::string, std::string>> split_brand_mark(std::string_view svg);

}  // namespace assets

// `n` random bytes from the operating system as lower-case hex.
core::Result<std::string> random_hex_token(std::size_t n);

}  // namespace app
