#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"

namespace ui::kit {

// The kit's own pictures under `prefix`, in their listing order. The kit draws its controls with
// elements alone and ships no pictures, so every prefix lists nothing; a program's asset source
// lists these after its own so that a kit that gains pictures shows them too.
core::Result<std::vector<std::string>> list_assets(std::string_view prefix);
// The bytes of the kit's own picture at `path` (slashes only), or none when the kit has none
// there: with no pictures shipped, none for every path.
std::optional<std::string> load_asset(std::string_view path);

}  // namespace ui::kit
