#pragma once

// The small records a space row and a conversation carry beside their main data: the git state
// of a space's folder, its pull request, the counts of its agents by state, and the pull
// requests a conversation opened.

#include <cstdint>
#include <optional>
#include <string>

namespace api::records {

struct PullRequestBadge {
  std::uint32_t number = 0;
  std::string url;
  std::string state;  // as the host words it
  bool is_draft = false;
  bool operator==(const PullRequestBadge&) const = default;
};

struct GitInfo {
  std::optional<std::string> branch;
  std::string repo_name;
  bool is_root = false;
  bool linked_worktree = false;
  std::optional<PullRequestBadge> pull_request;
  bool operator==(const GitInfo&) const = default;
};

struct AgentCounts {
  std::uint32_t working = 0;
  std::uint32_t idle = 0;
  std::uint32_t blocked = 0;
  std::uint32_t done = 0;
  bool operator==(const AgentCounts&) const = default;
};

struct OpenedPullRequest {
  std::string url;
  std::uint32_t number = 0;
  bool operator==(const OpenedPullRequest&) const = default;
};

}  // namespace api::records
