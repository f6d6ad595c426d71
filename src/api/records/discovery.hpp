/*
 * Value records for one search answer, each paired with a `json::description` that ties its
 * members to the JSON keys. `DiscoveryListing` is the outermost: it holds the settings, one
 * outcome per folder and the repositories, which in turn hold their worktrees. Repositories are
 * not nested under a folder's outcome; each carries a `root` text instead. Nothing is computed
 * here, so counts and flags are the host's own.
 */
#pragma once

// The host's search for git repositories under a workspace's folders: its settings, the outcome
// per folder, and what it found.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/records/enums_common.hpp"
#include "json/json.hpp"

namespace api::records {

struct DiscoveryConfig {
  std::vector<std::string> roots;
  std::uint32_t depth = 0;
  DiscoveryMode mode = DiscoveryMode::Curated;
  // A list of texts, unlike `DiscoveredRepository::hidden`, which is a flag on one repository.
  std::vector<std::string> hidden;
  bool operator==(const DiscoveryConfig&) const = default;
};

struct DiscoveryRoot {
  std::string path;
  std::optional<std::string> real_path;
  // Kept as free text instead of an enum, so a word this client has not met does not fail the
  // read.
  std::string status;  // as the host states it
  std::optional<std::string> detail;
  bool truncated = false;
  // A count, not a list: the repositories themselves stand in `DiscoveryListing::repositories`.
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
  // Order counts in the comparison: the same repositories listed in another order make two
  // listings unequal.
  bool operator==(const DiscoveryListing&) const = default;
};

}  // namespace api::records

// The order of the entries is part of the format, since a record can also be read from an array by
// position: `roots` is element 0, `depth` 1, `mode` 2 and `hidden` 3. A new key put in the middle
// would shift those after it.
template <>
inline constexpr auto json::description<api::records::DiscoveryConfig> = json::record(
    "DiscoveryConfig",
    json::required("roots", &api::records::DiscoveryConfig::roots),
    json::required("depth", &api::records::DiscoveryConfig::depth),
    json::required("mode", &api::records::DiscoveryConfig::mode),
    json::required("hidden", &api::records::DiscoveryConfig::hidden));

// The JSON keys are camel case and the members snake case, so `realPath` fills `real_path`;
// renaming a member leaves the format alone, renaming the text does not.
template <>
inline constexpr auto json::description<api::records::DiscoveryRoot> = json::record(
    "DiscoveryRoot",
    json::required("path", &api::records::DiscoveryRoot::path),
    json::optional("realPath", &api::records::DiscoveryRoot::real_path),
    json::required("status", &api::records::DiscoveryRoot::status),
    json::optional("detail", &api::records::DiscoveryRoot::detail),
    json::required("truncated", &api::records::DiscoveryRoot::truncated),
    json::required("repositories", &api::records::DiscoveryRoot::repositories));

template <>
inline constexpr auto json::description<api::records::DiscoveredWorktree> = json::record(
    "DiscoveredWorktree",
    json::required("path", &api::records::DiscoveredWorktree::path),
    json::optional("branch", &api::records::DiscoveredWorktree::branch),
    json::optional("spaceId", &api::records::DiscoveredWorktree::space_id));

template <>
inline constexpr auto json::description<api::records::DiscoveredRepository> = json::record(
    "DiscoveredRepository",
    json::required("name", &api::records::DiscoveredRepository::name),
    json::required("path", &api::records::DiscoveredRepository::path),
    json::optional("branch", &api::records::DiscoveredRepository::branch),
    json::required("root", &api::records::DiscoveredRepository::root),
    json::optional("spaceId", &api::records::DiscoveredRepository::space_id),
    json::required("hidden", &api::records::DiscoveredRepository::hidden),
    json::required("worktrees", &api::records::DiscoveredRepository::worktrees));

template <>
inline constexpr auto json::description<api::records::DiscoveryListing> = json::record(
    "DiscoveryListing",
    json::required("config", &api::records::DiscoveryListing::config),
    json::required("roots", &api::records::DiscoveryListing::roots),
    json::required("repositories", &api::records::DiscoveryListing::repositories));
