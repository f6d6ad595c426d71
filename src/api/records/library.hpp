#pragma once

// What the host gathered for one agent conversation (its library) and the pages of a
// conversation.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace api::records {

struct BranchPullRequest {
  std::uint32_t number = 0;
  std::string url;
  std::string status;
  std::optional<std::string> space_id;
  bool operator==(const BranchPullRequest&) const = default;
};

struct LibraryItem {
  std::string kind;
  std::string key;
  std::string title;
  std::optional<std::string> detail;
  std::optional<std::string> url;
  std::optional<std::string> path;
  std::optional<std::string> status;
  // None is distinct from false.
  std::optional<bool> changed;
  std::optional<BranchPullRequest> pull_request;
  std::optional<std::string> space_id;
  std::optional<std::string> conversation_id;
  std::string tool;
  double first_at = 0;
  double last_at = 0;
  bool operator==(const LibraryItem&) const = default;
};

struct LibraryView {
  std::vector<std::string> scopes;
  std::string scope;
  std::vector<LibraryItem> items;
  std::unordered_map<std::string, std::string> places;
  bool operator==(const LibraryView&) const = default;
};

struct ConversationPage {
  std::string path;
  std::string name;
  double last_at = 0;
  double mtime_ms = 0;
  bool operator==(const ConversationPage&) const = default;
};

}  // namespace api::records
