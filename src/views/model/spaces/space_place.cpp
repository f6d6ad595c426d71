#include "views/model/spaces/space_place.hpp"

#include "views/model/space_tree/space_tree.hpp"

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

std::optional<SpacePlace> locate_space(const std::vector<ListedWorkspace>& listings, std::string_view space_id,
                                       bool always_name_workspace, const std::optional<std::string>& current) {
  for (const auto& w : listings) {
    const auto found = find_with_parent(w.spaces, space_id);
    if (!found) continue;
    SpacePlace out;
    out.owner = found->owner;
    out.space = found->space;
    out.branch = found->branch;
    const bool named = always_name_workspace || !current || w.id != *current;
    if (named) {
      out.workspace_id = w.id;
      out.workspace_name = w.name;
      out.path_text = w.name + " \u203a ";
    }
    out.path_text += found->owner->kind == records::SpaceKind::Brain ? "Documents" : found->owner->name;
    return out;
  }
  return std::nullopt;
}

}  // namespace state
