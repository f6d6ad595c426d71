#pragma once

// The host's search for git repositories under a workspace's folders: its settings, the outcome
// per folder, and what it found.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/records/enums_common.hpp"

namespace api::records {

struct DiscoveryConfig {
  std::vector<std::string> roots;
  std::uint32_t depth = 0;
  DiscoveryMode mode = DiscoveryMode::Curated;
  std::vector<std::string> hidden;
  bool operator==(const DiscoveryConfig&) const = default;
};

struct DiscoveryRoot {
  std::string path;
  std::optional<std::string> real_path;
  std::string status;  // as the host states it
  std::optional<std::string> detail;
  bool truncated = false;
  std::uint32_t repositories = 0;
  bool operator==(const DiscoveryRoot&) const = default;
};

struct DiscoveredWorktree {
  std::string path;
  std::optional<std::string> branch;
  std::optional<std::string> space_id;
  bool operator==(const DiscoveredWorktree&) const = default;
};

struct DiscoveredRepository {
  std::string name;
  std::string path;
  std::optional<std::string> branch;
  std::string root;
  std::optional<std::string> space_id;
  bool hidden = false;
  std::vector<DiscoveredWorktree> worktrees;
  bool operator==(const DiscoveredRepository&) const = default;
};

// The answer of GET "/api/discovery?workspace=".
struct DiscoveryListing {
  DiscoveryConfig config;
  std::vector<DiscoveryRoot> roots;
  std::vector<DiscoveredRepository> repositories;
  bool operator==(const DiscoveryListing&) const = default;
};

}  // namespace api::records
