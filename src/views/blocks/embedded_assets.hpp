#pragma once

#include <cstddef>

#include "ui/kit/embedded_assets.hpp"
#include "views/blocks/ui/framework_names.hpp"

// The files of assets/icons, assets/logos and assets/brand as the build compiles them into the
// program (src/CMakeLists.txt writes their table); the views read them through `embedded_assets`.
namespace views::ui::embedded {

// A path with its bytes, as the kit's own pictures are kept.
using ::ui::kit::embedded::AssetFile;
// The program's own table (icons and logos), in listing order (the build writes them so): each
// path once.
extern const AssetFile kFiles[];
extern const std::size_t kFileCount;
// The brand pictures, which are never listed.
extern const AssetFile kBrandFiles[];
extern const std::size_t kBrandFileCount;

}  // namespace views::ui::embedded
