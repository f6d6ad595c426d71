#include "views/model/running_links/log_links.hpp"

namespace state::running_links {

std::optional<std::string> preferred_address(const records::Host& host) {
  if (host.last_url) return host.last_url;
  if (!host.urls.empty()) return host.urls.front();
  return std::nullopt;
}

std::optional<std::string> process_log_url(const records::Host& host, std::string_view log_key) {
  auto address = preferred_address(host);
  if (!address) return std::nullopt;
  while (!address->empty() && address->back() == '/') address->pop_back();
  return *address + "/processes?log=" + std::string(log_key);
}

}  // namespace state::running_links
