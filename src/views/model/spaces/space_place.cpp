#include "views/model/spaces/space_place.hpp"

#include "views/model/spaces/space_tree.hpp"

namespace state {

std::optional<SpaceWithParent> find_with_parent(const std::vector<records::SpaceSummary>& spaces, std::string_view id) {
  const records::SpaceSummary* found = nullptr;
  for (const auto& s : spaces)
    if ((found = space_tree::find_in_tree(id, s))) break;
  if (!found) return std::nullopt;
  SpaceWithParent out;
  out.space = found;
  out.owner = found;
  if (found->kind == records::SpaceKind::Worktree) {
    for (const auto& s : spaces) {
      if (s.kind == records::SpaceKind::Worktree) continue;
      if (space_tree::find_in_tree(id, s)) {
        out.owner = &s;
        break;
      }
    }
  }
  if (found->git && found->git->branch) out.branch = *found->git->branch;
  return out;
}

}  // namespace state
