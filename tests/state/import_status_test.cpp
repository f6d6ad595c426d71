// What an import row says in each of its states.
#include <gtest/gtest.h>

#include "views/model/imports/import_status.hpp"

namespace {

// A waiting row is described from its fields, a failed one by its failure text alone, and an
// imported one by what was opened or resumed, followed by its notes.
TEST(ImportStatus, EachStateReads) {
  using state::imports::ImportRow;
  using S = state::imports::ImportRowState;
  auto row = [](S state) {
    ImportRow r;
    r.state = state;
    r.path = "/src/api";
    r.sources = {"claude"};
    return r;
  };
  auto worktree = row(S::waiting);
  worktree.kind = "worktree", worktree.tabs = 1, worktree.agents = 2;
  // With a capital in the kind and no tabs, neither the kind nor the three agents appear in the
  // text.
  auto agents_only = row(S::waiting);
  agents_only.agents = 3, agents_only.kind = "Worktree", agents_only.sources = {"claude", "codex"};
  auto opened = row(S::imported);
  opened.tabs_opened = 2, opened.notes = {"One.", "Two."};
  auto resumed = row(S::imported);
  resumed.agents_resumed = 1;
  auto failed = row(S::failed);
  failed.failure = "no such folder";

  // The escapes are the UTF-8 bytes of the middle dot and the ellipsis. Counts take a singular or
  // plural noun, as in "1 tab, 2 agents", and a count of zero is left out, as in "2 tabs opened".
  const std::pair<ImportRow, const char*> cases[] = {
      {worktree, "worktree \xC2\xB7 /src/api \xC2\xB7 claude \xC2\xB7 1 tab, 2 agents"},
      {agents_only, "/src/api \xC2\xB7 claude, codex"},
      {row(S::importing), "Importing\xE2\x80\xA6"},
      {row(S::imported), "Imported"},
      {opened, "Imported \xC2\xB7 2 tabs opened. One. Two."},
      {resumed, "Imported \xC2\xB7 1 agent resumed"},
      {failed, "no such folder"},
  };
  for (const auto& [r, text] : cases) EXPECT_EQ(state::imports::describe_import_row(r), text);
}

}  // namespace
