/*
 * Picks a host's address from its record alone; `last_url` wins even when `urls` does not contain
 * it.
 */
#include "views/model/running_links/log_links.hpp"

namespace state::running_links {

std::optional<std::string> preferred_address(const records::Host& host) {
  if (host.last_url) return host.last_url;
  if (!host.urls.empty()) return host.urls.front();
  return std::nullopt;
}

}  // namespace state::running_links
