#pragma once

// Workspaces, the groups of spaces in them and the spaces themselves, as the sidebar's
// workspace switcher and spaces list show them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/records/enums_common.hpp"
#include "api/records/icons.hpp"
#include "api/records/spaces.hpp"
#include "api/records/tabs.hpp"

namespace api::records {

struct WorkspaceSummary {
  std::string id;
  std::string name;
  std::uint32_t space_count = 0;
  std::optional<std::string> icon;
  std::optional<IconAppearance> appearance;
  bool operator==(const WorkspaceSummary&) const = default;
};

// The draft state of a space that is still a draft.
struct DraftInfo {
  bool follows_name = false;
  std::optional<std::string> existing_space_id;
  bool operator==(const DraftInfo&) const = default;
};

// A space owns the spaces below it; a tree is owned top-down, with no links back to a parent.
struct SpaceSummary {
  std::string id;
  SpaceKind kind = SpaceKind::Folder;
  std::string name;
  std::string path;
  std::optional<GitInfo> git;
  AgentCounts agents;
  std::uint32_t tab_count = 0;
  std::vector<TabSummary> tabs;
  std::optional<std::string> icon;
  bool custom_icon = false;
  std::optional<IconAppearance> appearance;
  std::vector<SpaceSummary> children;
  std::optional<Creator> created_by;
  std::optional<DraftInfo> draft;
  bool operator==(const SpaceSummary&) const = default;
};

struct GroupListing {
  std::string id;
  std::string name;
  std::optional<IconAppearance> appearance;
  std::vector<SpaceSummary> spaces;
  bool operator==(const GroupListing&) const = default;
};

// The answer of GET "/api/spaces?workspace=".
struct SpaceListing {
  std::vector<GroupListing> groups;
  std::vector<SpaceSummary> ungrouped;
  std::vector<std::string> order;
  bool operator==(const SpaceListing&) const = default;
};

// The answer of GET "/api/locate/{kind}/{id}".
struct Located {
  std::string workspace_id;
  bool operator==(const Located&) const = default;
};

}  // namespace api::records
