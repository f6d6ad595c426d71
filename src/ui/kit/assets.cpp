/*
 * Answers asset lookups from a table of files embedded in the program, walking it from the start
 * on each call; a load needs the whole path to match.
 */
#include "ui/kit/assets.hpp"

#include <algorithm>
#include <span>

#include "ui/kit/embedded_assets.hpp"

namespace ui::kit {

namespace {
std::span<const embedded::AssetFile> kit_files() { return {embedded::kKitFiles, embedded::kKitFileCount}; }
}  // namespace

core::Result<std::vector<std::string>> list_assets(std::string_view prefix) {
  std::vector<std::string> out;
  for (const auto& f : kit_files())
    if (std::string_view(f.path).starts_with(prefix)) out.emplace_back(f.path);
  return out;
}

std::optional<std::string> load_asset(std::string_view path) {
  const auto it = std::ranges::find_if(kit_files(), [&](const embedded::AssetFile& f) { return std::string_view(f.path) == path; });
  if (it == kit_files().end()) return std::nullopt;
  // The stored size sets the length, so zero bytes inside the file survive the copy.
  return std::string(reinterpret_cast<const char*>(it->bytes), it->size);
}

}  // namespace ui::kit
