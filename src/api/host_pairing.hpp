#pragma once

#include <string>
#include <string_view>

#include "core/error.hpp"
#include "remote/registry.hpp"

// The two host-list changes that need the local server's own host calls: pairing a new host
// (through the local hub when there is one) and forgetting a host the hub lists. They sit above
// the API client, which sends those calls.
namespace remote::pair {

// Pairs with the host the pasted text names and stores it; gives the stored host's key.
core::Result<std::string> post_pair_request(const registry::HostRegistry& registry, std::string_view pasted);

}  // namespace remote::pair

namespace remote::registry {

// A hub host is forgotten by the hub first (DELETE "/api/hosts/{key}" on the local server).
core::Result<void> forget_host(const HostRegistry& registry, std::string_view key);

}  // namespace remote::registry
