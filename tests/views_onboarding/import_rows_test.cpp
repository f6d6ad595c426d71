// What an import row says in each of its states, and which of the host's projects become rows.
#include <gtest/gtest.h>

#include "views/imports_panel/imports_panel.hpp"

namespace {

using views::imports_panel::ImportRow;
using S = views::imports_panel::ImportRowState;

// An idle row describes its project, a failed one shows its status text alone, and an imported one
// lists what was opened or resumed.
TEST(ImportStatus, EachStateReads) {
  auto row = [](S state) {
    ImportRow r;
    r.state = state;
    r.project.path = "/src/api";
    r.project.sources = {"claude"};
    return r;
  };
  auto worktree = row(S::Idle);
  // The kind and both counts show up in the text, with "1 tab" in the singular and "2 agents" in
  // the plural.
  worktree.project.kind = "worktree", worktree.project.tabs = 1, worktree.project.agents = 2;
  auto agents_only = row(S::Idle);
  // Three agents without any tab give no count at all, and "Worktree" with a capital is not shown
  // as a kind.
  agents_only.project.agents = 3, agents_only.project.kind = "Worktree", agents_only.project.sources = {"claude", "codex"};
  auto opened = row(S::Imported);
  // The notes follow the counts after a full stop, joined by spaces.
  opened.tabs_opened = 2, opened.notes = {"One.", "Two."};
  auto resumed = row(S::Imported);
  resumed.agents_resumed = 1;
  auto failed = row(S::Failed);
  failed.status_text = "no such folder";

  const std::pair<ImportRow, const char*> cases[] = {
      {worktree, "worktree \xC2\xB7 /src/api \xC2\xB7 claude \xC2\xB7 1 tab, 2 agents"},
      {agents_only, "/src/api \xC2\xB7 claude, codex"},
      {row(S::Importing), "Importing\xE2\x80\xA6"},
      {row(S::Imported), "Imported"},
      {opened, "Imported \xC2\xB7 2 tabs opened. One. Two."},
      {resumed, "Imported \xC2\xB7 1 agent resumed"},
      {failed, "no such folder"},
  };
  for (const auto& [r, text] : cases) EXPECT_EQ(views::imports_panel::describe_import_row(r), text);
}

TEST(ImportStatus, TheProjectsNotYetSpacesBecomeTickedRowsInHostOrder) {
  std::vector<records::ImportableProject> projects(3);
  projects[0].path = "/a";
  projects[1].path = "/b";
  // The one project that is a space already; it must be left out without upsetting the order of
  // the others.
  projects[1].added = true;
  projects[2].path = "/c";
  projects[2].tabs = 2;
  const auto rows = views::imports_panel::collect_projects_to_add(projects);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].project.path, "/a");
  // Two tabs belong to /c, so the third project moved up to row 1.
  EXPECT_EQ(rows[1].project.tabs, 2u);
  EXPECT_EQ(rows[1].state, S::Idle);
  EXPECT_TRUE(rows[1].checked);
  projects[0].added = projects[2].added = true;
  EXPECT_TRUE(views::imports_panel::collect_projects_to_add(projects).empty());
}

}  // namespace
