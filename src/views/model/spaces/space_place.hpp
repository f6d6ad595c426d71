#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "records/workspaces.hpp"

// Where a space sits among the listed spaces: the space itself, the space that holds it when it
// is a worktree, and its branch.
namespace state {

using records::SpaceWithParent;

// Every listed space by id, found as `find_with_parent` finds it, with the top space it lies under:
// made once for a list of spaces, so that each of thousands of rows looks its space up without a
// walk over every space. Points into the spaces it was made from.
class SpaceIndex {
 public:
  SpaceIndex() = default;
  explicit SpaceIndex(const std::vector<records::SpaceSummary>& spaces);
  // The space with that id (the first in the walk's order), or none.
  const records::SpaceSummary* find(std::string_view id) const;
  // What `find_with_parent` gives for that id among the spaces indexed.
  std::optional<SpaceWithParent> find_with_parent(std::string_view id) const;
  // The id of the first listed top space that holds the space, or none.
  const std::string* top_of(std::string_view id) const;

  struct Entry {
    const records::SpaceSummary* space = nullptr;
    // The first top space holding the id that is no worktree, the owner of a worktree.
    const records::SpaceSummary* owner = nullptr;
    const records::SpaceSummary* top = nullptr;
  };

 private:
  std::unordered_map<std::string_view, Entry> by_id_;
};

// One workspace's spaces as the window lists them.
struct ListedWorkspace {
  std::string id;
  std::string name;
  std::vector<records::SpaceSummary> spaces;
};

// Where a space sits among several workspaces. The workspace is named only where it tells the
// user something: always when asked, or when the window shows no workspace or another one.
struct SpacePlace {
  std::string path_text;  // "Workspace › Owner", the workspace only when named
  const records::SpaceSummary* owner = nullptr;
  const records::SpaceSummary* space = nullptr;
  std::optional<std::string> branch;
  std::optional<std::string> workspace_id, workspace_name;  // only when the workspace is named
};

}  // namespace state

// The sidebar's look-up of a space among the workspaces it lists.
namespace views::sidebar {

// The first listed workspace that holds the space decides; none when no listing has it. The
// pointers point into `listings`.
std::optional<state::SpacePlace> locate_space(const std::vector<state::ListedWorkspace>& listings,
                                              std::string_view space_id, bool always_name_workspace,
                                              const std::optional<std::string>& current);

}  // namespace views::sidebar
