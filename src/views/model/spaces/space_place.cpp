/*
 * Answers where a space sits: by id through an index built once over a set of trees, or by a
 * search through listed workspaces that also builds a path text. The index stores pointers to the
 * spaces and views of their ids, so the vector it was built from must outlive it unchanged. The
 * workspace search does not use the index, and its result points into the listings.
 */
#include "views/model/spaces/space_place.hpp"

namespace state {

namespace {
void index_tree(const records::SpaceSummary& top, const records::SpaceSummary& space,
                std::unordered_map<std::string_view, SpaceIndex::Entry>& by_id);
}  // namespace

SpaceIndex::SpaceIndex(const std::vector<records::SpaceSummary>& spaces) {
  for (const auto& top : spaces) index_tree(top, top, by_id_);
}

namespace {
void index_tree(const records::SpaceSummary& top, const records::SpaceSummary& space,
                std::unordered_map<std::string_view, SpaceIndex::Entry>& by_id) {
  // A walk finds a space before its children and an earlier top space before a later one: the
  // first to name an id keeps it, as the walks do.
  auto& entry = by_id[space.id];
  if (!entry.space) {
    entry.space = &space;
    entry.top = &top;
  }
  // Filled apart from `space`, so a later duplicate can supply it: an id seen first as a top-level
  // worktree and again below repository R keeps the first space but gets R as owner.
  if (!entry.owner && top.kind != records::SpaceKind::Worktree) entry.owner = &top;
  for (const auto& child : space.children) index_tree(top, child, by_id);
}
}  // namespace

const records::SpaceSummary* SpaceIndex::find(std::string_view id) const {
  const auto it = by_id_.find(id);
  return it == by_id_.end() ? nullptr : it->second.space;
}

std::optional<SpaceWithParent> SpaceIndex::find_with_parent(std::string_view id) const {
  const auto it = by_id_.find(id);
  if (it == by_id_.end()) return std::nullopt;
  const auto& entry = it->second;
  SpaceWithParent out;
  out.space = entry.space;
  // A space that is not a worktree, or a worktree without a recorded owner, is its own owner.
  out.owner = entry.space->kind == records::SpaceKind::Worktree && entry.owner ? entry.owner : entry.space;
  if (entry.space->git && entry.space->git->branch) out.branch = *entry.space->git->branch;
  return out;
}

const std::string* SpaceIndex::top_of(std::string_view id) const {
  const auto it = by_id_.find(id);
  return it == by_id_.end() ? nullptr : &it->second.top->id;
}

}  // namespace state

namespace views::sidebar {

std::optional<state::SpacePlace> locate_space(const std::vector<state::ListedWorkspace>& listings,
                                              std::string_view space_id, bool always_name_workspace,
                                              const std::optional<std::string>& current) {
  for (const auto& w : listings) {
    const auto found = records::SpaceSummary::find_with_parent(w.spaces, space_id);
    if (!found) continue;
    state::SpacePlace out;
    out.owner = found->owner;
    out.space = found->space;
    out.branch = found->branch;
    // Without a current workspace there is nothing to compare with, so the name is included. An
    // owner "api" in workspace "Work" reads "Work › api", or just "api" when Work is current and
    // naming is not forced.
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

}  // namespace views::sidebar
