#pragma once

// The small records a space row and a conversation carry beside their main data: the git state
// of a space's folder, its pull request, the counts of its agents by state, and the pull
// requests a conversation opened.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>
#include "json/json.hpp"

namespace records {

struct PullRequestBadge {
  std::uint32_t number = 0;
  std::string url;
  std::string state;  // as the host words it
  bool is_draft = false;
  bool operator==(const PullRequestBadge&) const = default;
  // No badge, no list; a badge, a list of it. Defined with the record lists (views/model/lists).
  static std::vector<PullRequestBadge> make_list_from_optional(std::optional<PullRequestBadge> badge);
};
// Each conversation's pull request badges under its id.
using PullRequestsByConversation = std::unordered_map<std::string, std::vector<PullRequestBadge>>;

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

}  // namespace records

template <>
inline constexpr auto json::description<records::PullRequestBadge> = json::record(
    "PullRequestBadge",
    json::required("number", &records::PullRequestBadge::number),
    json::required("url", &records::PullRequestBadge::url),
    json::required("state", &records::PullRequestBadge::state),
    json::required("isDraft", &records::PullRequestBadge::is_draft));
JSON_COMPILED_ONCE(records::PullRequestBadge);

template <>
inline constexpr auto json::description<records::GitInfo> = json::record(
    "GitInfo",
    json::optional("branch", &records::GitInfo::branch),
    json::required("repoName", &records::GitInfo::repo_name),
    json::required("isRoot", &records::GitInfo::is_root),
    json::required("linkedWorktree", &records::GitInfo::linked_worktree),
    json::optional("pullRequest", &records::GitInfo::pull_request));
JSON_COMPILED_ONCE(records::GitInfo);

template <>
inline constexpr auto json::description<records::AgentCounts> = json::record(
    "AgentCounts",
    json::required("working", &records::AgentCounts::working),
    json::required("idle", &records::AgentCounts::idle),
    json::required("blocked", &records::AgentCounts::blocked),
    json::defaulted("done", &records::AgentCounts::done));
JSON_COMPILED_ONCE(records::AgentCounts);

template <>
inline constexpr auto json::description<records::OpenedPullRequest> = json::record(
    "OpenedPullRequest",
    json::required("url", &records::OpenedPullRequest::url),
    json::required("number", &records::OpenedPullRequest::number));
JSON_COMPILED_ONCE(records::OpenedPullRequest);
