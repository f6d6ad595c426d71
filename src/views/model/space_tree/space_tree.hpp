#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "records/workspaces.hpp"

// The walks over a space and the spaces below it that the sidebar and the views around it share:
// looking a space or a tab up by id, and adding up the agent counts of a row and its subtree.
// Every walk is pre-order: a space, then its children in list order, each child's subtree before
// the next child. Ids compare byte for byte.
namespace state::space_tree {

using IdName = std::pair<std::string, std::string>;

// Every space of the list and of every subtree.
void walk(std::span<const records::SpaceSummary> spaces, const std::function<void(const records::SpaceSummary&)>& visit);
// The space at `depth`, then each child's subtree at depth + 1.
void walk_with_depth(const records::SpaceSummary& space, std::size_t depth,
                     const std::function<void(const records::SpaceSummary&, std::size_t)>& visit);
// Appends (id, label) for every space: its git branch when it has one, else its name.
void collect_labels(std::span<const records::SpaceSummary> spaces, std::vector<IdName>& out);
// Appends (id, name) for every space that is not a brain space; a brain space's children are not
// visited.
void collect_named_places(std::span<const records::SpaceSummary> spaces, std::vector<IdName>& out);
// True when a space with `id` is in the tree; `out` then ends with (id, name) of its ancestors,
// outermost first, the space itself left out. Not found: `out` is left as it was.
bool find_ancestors(std::span<const records::SpaceSummary> spaces, std::string_view id, std::vector<IdName>& out);
// Every space with `id`, at any depth, takes `name`.
void rename_in_tree(std::span<records::SpaceSummary> spaces, std::string_view id, const std::string& name);
// Per space: of its idle and done agents together, `unseen[id]` (0 when absent) at most stay done,
// the rest count as idle; working and blocked are left alone. True when a count changed. With
// `named_only`, only the spaces `unseen` names are counted again, the rest left as they are.
using UnseenDoneCounts = std::map<std::string, std::uint32_t, std::less<>>;
bool apply_unseen_done_counts(std::span<records::SpaceSummary> spaces, const UnseenDoneCounts& unseen,
                              bool named_only = false);

// The ids of `space` and of every space below it.
std::unordered_set<std::string> collect_tree_ids(const records::SpaceSummary& space);

}  // namespace state::space_tree
