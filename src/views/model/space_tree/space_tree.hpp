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

// The tree walks themselves are `records::SpaceSummary`'s; these names stay for the lists their
// callers keep.
using IdName = records::SpaceSummary::IdName;
using UnseenDoneCounts = records::SpaceSummary::UnseenDoneCounts;

}  // namespace state::space_tree
