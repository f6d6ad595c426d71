// The copies the views keep of spaces: a space's provenance, the folders of draft spaces and the
// index of notes spaces.
#include <gtest/gtest.h>

#include "views/model/spaces/space_records.hpp"

namespace space_records_test {

namespace {

// Name and path are derived from the id, so "api" becomes "name-api" and "/src/api" and the
// expected values can be read off the id.
records::SpaceSummary space(std::string id, records::SpaceKind kind = records::SpaceKind::Folder) {
  records::SpaceSummary s;
  s.id = id;
  s.name = "name-" + id;
  s.path = "/src/" + id;
  s.kind = kind;
  return s;
}

TEST(SpaceRecords, ProvenanceCopiesTheBranchTheCreatorAndTheTabsAnAgentOpened) {
  records::Creator agent;
  agent.conversation_id = "c1";
  struct Case {
    std::string name;
    std::optional<records::GitInfo> git;
    // An empty entry is a tab without a creator.
    std::vector<std::optional<records::Creator>> tabs;  // one tab per entry, "t0", "t1", ...
    std::optional<std::string> branch;
    std::size_t creators = 0;
  };
  records::GitInfo with_branch;
  with_branch.branch = "feat/x";
  const Case cases[] = {
      {"no git", std::nullopt, {}, std::nullopt, 0},
      {"git without a branch", records::GitInfo{}, {}, std::nullopt, 0},
      {"a branch, one of two tabs opened by an agent", with_branch, {std::nullopt, agent}, "feat/x", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = space("api");
    s.git = c.git;
    s.created_by = agent;
    // The position makes the id: in the last case the tab without a creator is "t0" and the
    // agent's tab is "t1".
    for (std::size_t i = 0; i < c.tabs.size(); ++i) {
      records::TabSummary tab;
      tab.id = "t" + std::to_string(i);
      tab.created_by = c.tabs[i];
      s.tabs.push_back(tab);
    }
    const auto p = state::SpaceProvenance::from_space(s);
    EXPECT_EQ(p.id, "api");
    EXPECT_EQ(p.name, "name-api");
    EXPECT_EQ(p.branch, c.branch);
    EXPECT_EQ(p.created_by, agent);
    // Tabs without a creator get no entry, so two tabs with one agent between them give a count of
    // 1.
    EXPECT_EQ(p.tab_creators.size(), c.creators);
    // The other cases have no "t1", and `at` throws for a key that is absent.
    if (c.creators) {
      EXPECT_EQ(p.tab_creators.at("t1"), agent);
    }
  }
}

TEST(SpaceRecords, DraftFoldersAndNotesSpacesAreIndexedByIdTheLaterWinning) {
  auto draft = space("d1", records::SpaceKind::Folder);
  // Having draft info is what puts a space in the index: "f1" is a Folder too, but has none and is
  // left out.
  draft.draft = records::DraftInfo{};
  // Shares the id "d1" and stands later in the list, so its path replaces the first one.
  auto again = draft;
  again.path = "/src/d1-renamed";
  const std::vector<records::SpaceSummary> spaces = {space("b1", records::SpaceKind::Brain), draft,
                                                     space("b2", records::SpaceKind::Brain), space("f1", records::SpaceKind::Folder),
                                                     again};
  std::unordered_map<std::string, std::string> drafts;
  records::SpaceSummary::index_draft_paths(spaces, drafts);
  EXPECT_EQ(drafts, (std::unordered_map<std::string, std::string>{{"d1", "/src/d1-renamed"}}));

  std::unordered_map<std::string, std::optional<std::string>> brains;
  // Each brain space is filed under its id with the workspace id passed in as the value; spaces of
  // other kinds are skipped.
  records::SpaceSummary::index_brain_spaces_by_id(spaces, std::string("w-acme"), brains);
  EXPECT_EQ(brains, (std::unordered_map<std::string, std::optional<std::string>>{{"b1", "w-acme"}, {"b2", "w-acme"}}));
}

}  // namespace

}  // namespace space_records_test
