#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/workspaces.hpp"

// Where a space sits among the listed spaces: the space itself, the space that holds it when it
// is a worktree, and its branch.
namespace state {

struct SpaceWithParent {
  const records::SpaceSummary* owner = nullptr;  // the holding space; the space itself unless a worktree
  const records::SpaceSummary* space = nullptr;
  std::optional<std::string> branch;
};

// The space with that id among `spaces` and the spaces under them (each before its children);
// a worktree's owner is the first listed space that is no worktree and holds it, or the worktree
// itself when none does. None when no space has the id.
std::optional<SpaceWithParent> find_with_parent(const std::vector<records::SpaceSummary>& spaces, std::string_view id);

}  // namespace state
