/*
 * Walks trees of spaces depth first, parents before children, to list, search or edit them.
 * Functions that fill a list append to the caller's vector without clearing it, and the editing
 * ones change nodes in place.
 */
#include <algorithm>

#include "records/workspaces.hpp"

namespace records {

void SpaceSummary::walk(std::span<const SpaceSummary> spaces, const std::function<void(const SpaceSummary&)>& visit) {
  for (const auto& s : spaces) {
    visit(s);
    walk(s.children, visit);
  }
}

void SpaceSummary::walk_with_depth(const SpaceSummary& space, std::size_t depth,
                                   const std::function<void(const SpaceSummary&, std::size_t)>& visit) {
  visit(space, depth);
  for (const auto& child : space.children) walk_with_depth(child, depth + 1, visit);
}

void SpaceSummary::collect_labels(std::span<const SpaceSummary> spaces, std::vector<IdName>& out) {
  walk(spaces, [&](const SpaceSummary& s) {
    out.emplace_back(s.id, s.git && s.git->branch ? *s.git->branch : s.name);
  });
}

void SpaceSummary::collect_named_places(std::span<const SpaceSummary> spaces, std::vector<IdName>& out) {
  for (const auto& s : spaces) {
    // Leaves out the whole subtree, not just this space.
    if (s.kind == SpaceKind::Brain) continue;
    out.emplace_back(s.id, s.name);
    collect_named_places(s.children, out);
  }
}

// On success out has gained the path from the top level down to the parent, without the match
// itself; on failure it is as before.
bool SpaceSummary::find_ancestors(std::span<const SpaceSummary> spaces, std::string_view id, std::vector<IdName>& out) {
  for (const auto& s : spaces) {
    if (s.id == id) return true;
    out.emplace_back(s.id, s.name);
    if (find_ancestors(s.children, id, out)) return true;
    out.pop_back();
  }
  return false;
}

void SpaceSummary::rename_in_tree(std::span<SpaceSummary> spaces, std::string_view id, const std::string& name) {
  for (auto& s : spaces) {
    if (s.id == id) s.name = name;
    rename_in_tree(s.children, id, name);
  }
}

bool SpaceSummary::apply_unseen_done_counts(std::span<SpaceSummary> spaces, const UnseenDoneCounts& unseen,
                                            bool named_only) {
  bool changed = false;
  for (auto& s : spaces) {
    const auto it = unseen.find(s.id);
    // Without named_only, a space missing from the map counts as 0 unseen, so its done agents
    // become idle.
    if (it != unseen.end() || !named_only) {
      const std::uint32_t total = s.agents.idle + s.agents.done;
      // The cap keeps idle plus done constant: idle 2, done 1 and 5 unseen give done 3, idle 0.
      const std::uint32_t done = std::min(total, it == unseen.end() ? 0u : it->second);
      changed = changed || s.agents.done != done;
      s.agents.done = done;
      s.agents.idle = total - done;
    }
    // The call stands before the || so that an earlier change cannot short-circuit it and skip the
    // children.
    changed = apply_unseen_done_counts(s.children, unseen, named_only) || changed;
  }
  return changed;
}

}  // namespace records
