#pragma once

#include <string>

#include "core/channel.hpp"

// Values that exist once per process and that code with no common owner shares.
namespace app {

// Links handed in from the command line or a second copy, for the root view to act on.
struct DeepLinks {
  core::Sender<std::string> tx;
  core::Receiver<std::string> rx;
};
DeepLinks& deep_link_channel();

}  // namespace app
