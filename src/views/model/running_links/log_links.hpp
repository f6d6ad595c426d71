#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "records/hosts.hpp"

// Where the host shows the log of something it runs (a process, a container, a build, a runner or
// a runner's job) in the browser.
namespace state::running_links {

// The host's preferred address (the last one that answered), else its first one; none without.
std::optional<std::string> preferred_address(const records::Host& host);

}  // namespace state::running_links
