#include "ui/kit/assets.hpp"

namespace ui::kit {

core::Result<std::vector<std::string>> list_assets(std::string_view /*prefix*/) { return std::vector<std::string>{}; }

}  // namespace ui::kit
