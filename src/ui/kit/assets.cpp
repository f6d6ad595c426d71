#include "ui/kit/assets.hpp"

namespace ui::kit {

core::Result<std::vector<std::string>> list_assets(std::string_view /*prefix*/) { return std::vector<std::string>{}; }

std::optional<std::string> load_asset(std::string_view /*path*/) { return std::nullopt; }

}  // namespace ui::kit
