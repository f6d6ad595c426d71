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
    const auto found = records::SpaceSummary::find_with_parent(spaces, c.id);
    ASSERT_EQ(found.has_value(), c.space.has_value()) << c.id;
    if (!found) continue;
    EXPECT_EQ(found->space->id, *c.space) << c.id;
    EXPECT_EQ(found->owner->id, *c.owner) << c.id;
    EXPECT_EQ(found->branch, c.branch) << c.id;
  }
}

// The index made once for many lookups finds what the walk finds, for ids listed twice too: the
// first in the walk's order is the space, a worktree's owner the first repository holding it, and
// the top space the first one holding the id.
TEST(SpacePlace, TheIndexFindsWhatTheWalkFinds) {
  using K = records::SpaceKind;
  const std::vector<records::SpaceSummary> spaces = {
      space("loose-wt", K::Worktree, "fix", {space("twice", K::Folder, "first")}),
      space("docs", K::Brain),
      space("repo", K::Folder, "main",
            {space("wt", K::Worktree, "feature/login", {space("deep", K::Folder)}), space("twice", K::Folder, "second")}),
      space("other", K::Folder, "main", {space("loose-wt", K::Worktree, "again"), space("wt", K::Worktree, "later")}),
  };
  const state::SpaceIndex index(spaces);
  const auto top_by_walk = [&](const std::string& id) -> std::optional<std::string> {
    for (const auto& top : spaces) {
      std::vector<const records::SpaceSummary*> stack{&top};
      while (!stack.empty()) {
        const auto* s = stack.back();
        stack.pop_back();
        if (s->id == id) return top.id;
        for (const auto& child : s->children) stack.push_back(&child);
      }
    }
    return std::nullopt;
  };
  for (const std::string id : {"loose-wt", "twice", "docs", "repo", "wt", "deep", "other", "missing"}) {
    const auto walked = records::SpaceSummary::find_with_parent(spaces, id);
    const auto indexed = index.find_with_parent(id);
    ASSERT_EQ(indexed.has_value(), walked.has_value()) << id;
    EXPECT_EQ(index.find(id), walked ? walked->space : nullptr) << id;
    const auto* top = index.top_of(id);
    EXPECT_EQ(top ? std::optional<std::string>(*top) : std::nullopt, top_by_walk(id)) << id;
    if (!walked) continue;
    EXPECT_EQ(indexed->space, walked->space) << id;
    EXPECT_EQ(indexed->owner, walked->owner) << id;
    EXPECT_EQ(indexed->branch, walked->branch) << id;
  }
}

// Across workspaces: the first listing that holds the space decides, and the workspace is named
// only when asked, when no workspace is current, or when it is not the current one.
TEST(SpacePlace, LocatedAcrossWorkspacesNamesTheWorkspaceWhereItTells) {
  using K = records::SpaceKind;
  const std::vector<state::ListedWorkspace> listed = {
      {"w1", "Acme", {space("repo", K::Folder, "main", {space("wt", K::Worktree, "feature/login")})}},
      {"w2", "Labs", {space("docs", K::Brain), space("repo", K::Folder, "other")}},
  };
  struct Case {
    const char* id;
    bool always;
    std::optional<std::string> current;
    std::optional<std::string> path, workspace;
  };
  const std::vector<Case> cases = {
      {"wt", false, "w1", "repo name", std::nullopt},                       // the current workspace is not named
      {"wt", true, "w1", "Acme \u203a repo name", "w1"},                     // unless always named
      {"wt", false, std::nullopt, "Acme \u203a repo name", "w1"},            // no current workspace
      {"repo", false, "w2", "Acme \u203a repo name", "w1"},                  // the first listing wins
      {"docs", false, "w1", "Labs \u203a Documents", "w2"},                 // the documents space by that name
      {"missing", false, "w1", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto place = views::sidebar::locate_space(listed, c.id, c.always, c.current);
    ASSERT_EQ(place.has_value(), c.path.has_value()) << c.id;
    if (!place) continue;
    EXPECT_EQ(place->path_text, *c.path) << c.id;
    EXPECT_EQ(place->workspace_id, c.workspace) << c.id;
    EXPECT_EQ(place->workspace_name.has_value(), c.workspace.has_value()) << c.id;
  }
  const auto wt = views::sidebar::locate_space(listed, "wt", false, "w1");
  EXPECT_EQ(wt->owner->id, "repo");
  EXPECT_EQ(wt->space->id, "wt");
  EXPECT_EQ(wt->branch, "feature/login");
}

}  // namespace
