#include "app/process_values.hpp"

namespace app {

DeepLinks& deep_link_channel() {
  static DeepLinks links = [] {
    auto [tx, rx] = core::channel<std::string>();
    return DeepLinks{std::move(tx), std::move(rx)};
  }();
  return links;
}

}  // namespace app
