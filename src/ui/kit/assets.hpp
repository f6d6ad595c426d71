#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"

namespace ui::kit {

// The kit's own pictures under `prefix`, in path order (a few general icons: "icons/box.svg",
// "icons/external-link.svg", "icons/git-branch.svg", "icons/monitor.svg", "icons/refresh.svg");
// a program's asset source lists these after its own.
core::Result<std::vector<std::string>> list_assets(std::string_view prefix);
// The bytes of the kit's own picture at `path` (slashes only), or none when the kit has none
// there.
std::optional<std::string> load_asset(std::string_view path);

}  // namespace ui::kit
