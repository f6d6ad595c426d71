#include "views/model/space_tree/space_tree.hpp"

#include <algorithm>

namespace state::space_tree {

void walk(std::span<const records::SpaceSummary> spaces, const std::function<void(const records::SpaceSummary&)>& visit) {
  for (const auto& s : spaces) {
    visit(s);
    walk(s.children, visit);
  }
}

void walk_with_depth(const records::SpaceSummary& space, std::size_t depth,
                     const std::function<void(const records::SpaceSummary&, std::size_t)>& visit) {
  visit(space, depth);
  for (const auto& child : space.children) walk_with_depth(child, depth + 1, visit);
}

void collect_labels(std::span<const records::SpaceSummary> spaces, std::vector<IdName>& out) {
  walk(spaces, [&](const records::SpaceSummary& s) {
    out.emplace_back(s.id, s.git && s.git->branch ? *s.git->branch : s.name);
  });
}

void collect_named_places(std::span<const records::SpaceSummary> spaces, std::vector<IdName>& out) {
  for (const auto& s : spaces) {
    if (s.kind == records::SpaceKind::Brain) continue;
    out.emplace_back(s.id, s.name);
    collect_named_places(s.children, out);
  }
}

bool find_ancestors(std::span<const records::SpaceSummary> spaces, std::string_view id, std::vector<IdName>& out) {
  for (const auto& s : spaces) {
    if (s.id == id) return true;
    out.emplace_back(s.id, s.name);
    if (find_ancestors(s.children, id, out)) return true;
    out.pop_back();
  }
  return false;
}

void rename_in_tree(std::span<records::SpaceSummary> spaces, std::string_view id, const std::string& name) {
  for (auto& s : spaces) {
    if (s.id == id) s.name = name;
    rename_in_tree(s.children, id, name);
  }
}

bool apply_unseen_done_counts(std::span<records::SpaceSummary> spaces, const UnseenDoneCounts& unseen,
                              bool named_only) {
  bool changed = false;
  for (auto& s : spaces) {
    const auto it = unseen.find(s.id);
    if (it != unseen.end() || !named_only) {
      const std::uint32_t total = s.agents.idle + s.agents.done;
      const std::uint32_t done = std::min(total, it == unseen.end() ? 0u : it->second);
      changed = changed || s.agents.done != done;
      s.agents.done = done;
      s.agents.idle = total - done;
    }
    changed = apply_unseen_done_counts(s.children, unseen, named_only) || changed;
  }
  return changed;
}

std::unordered_set<std::string> collect_tree_ids(const records::SpaceSummary& space) {
  std::unordered_set<std::string> ids;
  walk(std::span(&space, 1), [&](const records::SpaceSummary& s) { ids.insert(s.id); });
  return ids;
}

}  // namespace state::space_tree
