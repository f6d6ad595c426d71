#pragma once

#include <cstddef>

// The kit's own pictures (assets/kit) as the build compiles them in (src/CMakeLists.txt writes
// the table), in path order; `ui::kit::load_asset` and `ui::kit::list_assets` read them.
namespace ui::kit::embedded {

struct AssetFile {
  const char* path;
  const unsigned char* bytes;
  std::size_t size;
};
extern const AssetFile kKitFiles[];
extern const std::size_t kKitFileCount;

}  // namespace ui::kit::embedded
