#include "app/process_values.hpp"

#include <atomic>
#include <mutex>

#include "core/fs.hpp"
#include "json/json.hpp"

namespace app {
namespace {

std::mutex g_palette_mutex;
PaletteStore g_palette;
std::atomic<bool> g_first_run{false};

}  // namespace

DeepLinks& deep_link_channel() {
  static DeepLinks links = [] {
    auto [tx, rx] = core::channel<std::string>();
    return DeepLinks{std::move(tx), std::move(rx)};
  }();
  return links;
}

void load_palette_store(const std::filesystem::path& path) {
  PaletteStore next{path, {}};
  if (auto text = core::read_file(path, std::size_t(8) << 20)) {
    if (auto map = json::read<std::map<std::string, std::vector<std::uint64_t>>>(*text)) {
      next.entries = std::move(*map);
    }
  }
  std::lock_guard lock(g_palette_mutex);
  g_palette = std::move(next);
}

PaletteStore palette_store() {
  std::lock_guard lock(g_palette_mutex);
  return g_palette;
}

bool first_run() { return g_first_run.load(); }
void set_first_run_flag(bool value) { g_first_run.store(value); }

}  // namespace app
