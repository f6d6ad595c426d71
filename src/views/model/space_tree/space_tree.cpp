/*
 * Gathers the ids of a space and its whole subtree into a set, where repeated ids collapse into
 * one.
 */
#include "views/model/space_tree/space_tree.hpp"

namespace state::space_tree {

std::unordered_set<std::string> collect_tree_ids(const records::SpaceSummary& space) {
  std::unordered_set<std::string> ids;
  records::SpaceSummary::walk(std::span(&space, 1), [&](const records::SpaceSummary& s) { ids.insert(s.id); });
  return ids;
}

}  // namespace state::space_tree
