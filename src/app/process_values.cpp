#include "app/process_values.hpp"

#include <atomic>

namespace app {
namespace {

std::atomic<bool> g_first_run{false};

}  // namespace

DeepLinks& deep_link_channel() {
  static DeepLinks links = [] {
    auto [tx, rx] = core::channel<std::string>();
    return DeepLinks{std::move(tx), std::move(rx)};
  }();
  return links;
}

bool first_run() { return g_first_run.load(); }
void set_first_run_flag(bool value) { g_first_run.store(value); }

}  // namespace app
