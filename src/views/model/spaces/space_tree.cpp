/*
 * Walks a space and its children recursively, parent first. The two look-ups stop at the first
 * match, while the count visits the whole subtree.
 */
#include "views/model/spaces/space_tree.hpp"

namespace state::space_tree {

// The result points into `root`'s tree, so it must not be used after that tree changes or goes
// away.
const records::SpaceSummary* find_in_tree(std::string_view id, const records::SpaceSummary& root) {
  if (root.id == id) return &root;
  for (const auto& child : root.children)
    if (const auto* found = find_in_tree(id, child)) return found;
  return nullptr;
}

std::optional<std::pair<std::string, std::string>> find_tab_in_tree(const std::optional<std::string>& space_id,
                                                                    std::string_view tab_id,
                                                                    const records::SpaceSummary& root) {
  if (!space_id) return std::nullopt;
  // A space with the right id that lacks the tab does not end the search: its children are still
  // walked.
  if (*space_id == root.id)
    for (const auto& tab : root.tabs)
      if (tab.space_id == *space_id && tab.id == tab_id) return std::pair{root.id, tab.id};
  for (const auto& child : root.children)
    if (auto found = find_tab_in_tree(space_id, tab_id, child)) return found;
  return std::nullopt;
}

RowCounts sum_row_counts(const records::SpaceSummary& row, RowCounts start,
                         const std::function<RowCounts(const records::SpaceSummary&)>& count) {
  start += count(row);
  // The running sum goes down and comes back, so `start` is counted once.
  for (const auto& child : row.children) start = sum_row_counts(child, start, count);
  return start;
}

}  // namespace state::space_tree
