// Finding a space with the space that holds it.
#include <gtest/gtest.h>

#include "views/model/spaces/space_place.hpp"

namespace {

records::SpaceSummary space(std::string id, records::SpaceKind kind, std::optional<std::string> branch = {},
                            std::vector<records::SpaceSummary> children = {}) {
  records::SpaceSummary s;
  s.id = std::move(id);
  s.name = s.id + " name";
  s.kind = kind;
  if (branch) {
    s.git.emplace();
    s.git->branch = std::move(branch);
  }
  s.children = std::move(children);
  return s;
}

TEST(SpacePlace, OwnerBranchAndAbsence) {
  using K = records::SpaceKind;
  const std::vector<records::SpaceSummary> spaces = {
      space("docs", K::Brain),
      space("repo", K::Folder, "main", {space("wt", K::Worktree, "feature/login", {space("deep", K::Folder)})}),
      space("loose-wt", K::Worktree, "fix"),
  };
  struct Case {
    const char* id;
    std::optional<std::string> space, owner, branch;
  };
  const std::vector<Case> cases = {
      {"repo", "repo", "repo", "main"},
      {"wt", "wt", "repo", "feature/login"},         // a worktree is held by its repository
      {"deep", "deep", "deep", std::nullopt},        // not a worktree: its own owner
      {"loose-wt", "loose-wt", "loose-wt", "fix"},   // a worktree nobody holds owns itself
      {"docs", "docs", "docs", std::nullopt},
      {"missing", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto found = state::find_with_parent(spaces, c.id);
    ASSERT_EQ(found.has_value(), c.space.has_value()) << c.id;
    if (!found) continue;
    EXPECT_EQ(found->space->id, *c.space) << c.id;
    EXPECT_EQ(found->owner->id, *c.owner) << c.id;
    EXPECT_EQ(found->branch, c.branch) << c.id;
  }
}

}  // namespace
