/*
 * Holds the data of a repository search as plain values, with a table per type naming its JSON
 * keys. A listing nests everything else: the settings, the outcomes per root, and the repositories
 * with their worktrees. The tables run from the inner records to the outer one and follow the
 * namespace, because they point at members of complete types. The structs neither check their
 * values nor link records to one another, so a change to one list leaves the others as they were.
 */
#pragma once

// The host's search for git repositories under a workspace's folders: its settings, the outcome
// per folder, and what it found.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/enums_common.hpp"
#include "json/json.hpp"

namespace records {

// Vectors compare element by element, so two configs with the same roots in another order are
// unequal; the same holds for `hidden`.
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
  // Kept apart from `status`, so a root can be marked as cut short whatever its status word says.
  bool truncated = false;
  // A count, unlike the list of the same name in `DiscoveryListing`; the structs do not keep the
  // two in step.
  std::uint32_t repositories = 0;
  bool operator==(const DiscoveryRoot&) const = default;

  // One note per root that failed or was cut short, in order: its detail, else "<path>: the list
  // may be incomplete." (views/model/discovery/problem_notes.cpp).
  static std::vector<std::string> collect_problem_notes(const std::vector<DiscoveryRoot>& roots);
};

// Declared ahead of `DiscoveredRepository`, which holds these by value in a vector.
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
  // A flag on the repository itself, while `DiscoveryConfig::hidden` is a list of texts; neither
  // is derived from the other here.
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

}  // namespace records

template <>
inline constexpr auto json::description<records::DiscoveryConfig> = json::record(
    "DiscoveryConfig",
    json::required("roots", &records::DiscoveryConfig::roots),
    json::required("depth", &records::DiscoveryConfig::depth),
    json::required("mode", &records::DiscoveryConfig::mode),
    json::required("hidden", &records::DiscoveryConfig::hidden));
JSON_COMPILED_ONCE(records::DiscoveryConfig);

// Only the two `std::optional` members are `json::optional`. `truncated` and `repositories` are
// `required`, so their C++ initialisers do not make those keys optional.
template <>
inline constexpr auto json::description<records::DiscoveryRoot> = json::record(
    "DiscoveryRoot",
    json::required("path", &records::DiscoveryRoot::path),
    json::optional("realPath", &records::DiscoveryRoot::real_path),
    json::required("status", &records::DiscoveryRoot::status),
    json::optional("detail", &records::DiscoveryRoot::detail),
    json::required("truncated", &records::DiscoveryRoot::truncated),
    json::required("repositories", &records::DiscoveryRoot::repositories));
JSON_COMPILED_ONCE(records::DiscoveryRoot);

template <>
inline constexpr auto json::description<records::DiscoveredWorktree> = json::record(
    "DiscoveredWorktree",
    json::required("path", &records::DiscoveredWorktree::path),
    json::optional("branch", &records::DiscoveredWorktree::branch),
    json::optional("spaceId", &records::DiscoveredWorktree::space_id));
JSON_COMPILED_ONCE(records::DiscoveredWorktree);

template <>
inline constexpr auto json::description<records::DiscoveredRepository> = json::record(
    "DiscoveredRepository",
    json::required("name", &records::DiscoveredRepository::name),
    json::required("path", &records::DiscoveredRepository::path),
    json::optional("branch", &records::DiscoveredRepository::branch),
    json::required("root", &records::DiscoveredRepository::root),
    json::optional("spaceId", &records::DiscoveredRepository::space_id),
    json::required("hidden", &records::DiscoveredRepository::hidden),
    json::required("worktrees", &records::DiscoveredRepository::worktrees));
JSON_COMPILED_ONCE(records::DiscoveredRepository);

// No part of the listing is optional: a search that found nothing still needs its `repositories`
// key, with an empty list.
template <>
inline constexpr auto json::description<records::DiscoveryListing> = json::record(
    "DiscoveryListing",
    json::required("config", &records::DiscoveryListing::config),
    json::required("roots", &records::DiscoveryListing::roots),
    json::required("repositories", &records::DiscoveryListing::repositories));
JSON_COMPILED_ONCE(records::DiscoveryListing);
