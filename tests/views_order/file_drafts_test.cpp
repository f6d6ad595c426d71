/*
 * Checks the store of file drafts, one app global reached through static FileDrafts functions that
 * take the app and a pane id. Each test gets its own headless app from the fixture, so the store
 * is absent until put_draft makes it. A pane holds one draft at a time, and lookups, dirty flags
 * and clearing all go by the pane id.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/platform.hpp"
#include "views/file_view/file_drafts.hpp"

namespace {

using state::file_drafts::FileDraft;
using state::file_drafts::FileDrafts;

struct Drafts : ::testing::Test {
  ui::App app{ui::make_platform(ui::PlatformKind::Headless)};

  // Base text and stamp are the same for all drafts, so tests tell them apart by path, editor and
  // dirty flag.
  FileDraft draft(std::string path, bool dirty = false) {
    auto editor = app.new_view<ui::kit::CodeEditor>([](auto&) { return ui::kit::CodeEditor("loaded"); });
    return FileDraft{std::move(path), "loaded", editor, 7, dirty};
  }
};

TEST_F(Drafts, QueriesBeforeTheStoreExistsAnswerNothingAndCreateNothing) {
  const std::vector<std::string> panes = {"p1", "p2"};
  EXPECT_FALSE(FileDrafts::find_draft(app, "p1", "a.txt"));
  EXPECT_FALSE(FileDrafts::is_dirty(app, "p1"));
  EXPECT_FALSE(FileDrafts::any_dirty(app, panes));
  EXPECT_FALSE(FileDrafts::take_pane_mark(app, "p1"));
  // These three would write, yet with no store they must do nothing rather than create one, which
  // has_global below confirms.
  FileDrafts::set_dirty(app, "p1", true);
  FileDrafts::clear_pane(app, "p1");
  FileDrafts::clear_panes(app, panes);
  EXPECT_FALSE(app.has_global<FileDrafts>());

  FileDrafts::put_draft(app, "p1", std::nullopt);  // removing what is not there still makes the store
  EXPECT_TRUE(app.has_global<FileDrafts>());
  EXPECT_EQ(app.global<FileDrafts>().draft_count(), 0u);
}

TEST_F(Drafts, ADraftComesBackForItsPathOnlyAndKeepsItsEditor) {
  FileDraft d = draft("src/a.txt");
  // Read before the move, because the editor handle goes into the store with the draft.
  const auto editor_id = d.editor.id();
  FileDrafts::put_draft(app, "p1", std::move(d));

  auto back = FileDrafts::find_draft(app, "p1", "src/a.txt");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->editor.id(), editor_id);
  EXPECT_EQ(back->base_text, "loaded");
  EXPECT_EQ(back->file_stamp, 7u);
  EXPECT_FALSE(FileDrafts::find_draft(app, "p1", "src/A.txt"));  // byte for byte
  EXPECT_FALSE(FileDrafts::find_draft(app, "p2", "src/a.txt"));

  // Another path leaves the draft in place; its flag still answers for the pane.
  FileDrafts::set_dirty(app, "p1", true);
  EXPECT_FALSE(FileDrafts::find_draft(app, "p1", "other.txt"));
  EXPECT_TRUE(FileDrafts::is_dirty(app, "p1"));
  EXPECT_TRUE(FileDrafts::find_draft(app, "p1", "src/a.txt"));

  // A later draft replaces it; storing none removes it.
  FileDrafts::put_draft(app, "p1", draft("src/b.txt"));
  EXPECT_FALSE(FileDrafts::find_draft(app, "p1", "src/a.txt"));
  // The flag set above went with the replaced draft; the new one was built with dirty false.
  EXPECT_FALSE(FileDrafts::is_dirty(app, "p1"));
  FileDrafts::put_draft(app, "p1", std::nullopt);
  EXPECT_FALSE(FileDrafts::find_draft(app, "p1", "src/b.txt"));
}

TEST_F(Drafts, DirtyPanesAskBeforeClosingAndClearTogether) {
  FileDrafts::put_draft(app, "p1", draft("a", true));
  FileDrafts::put_draft(app, "p2", draft("b"));
  const std::vector<std::string> tab = {"p1", "p2", "p3"};
  const std::vector<std::string> clean = {"p2", "p3"};
  const std::vector<std::string> none = {"p3", "p4"};
  EXPECT_TRUE(FileDrafts::any_dirty(app, tab));
  EXPECT_FALSE(FileDrafts::any_dirty(app, clean));
  EXPECT_FALSE(FileDrafts::any_dirty(app, {}));
  // The same question asked with pane records: p2 is clean, so the search has to go on to p1.
  std::vector<records::PaneSummary> panes(2);
  panes[0].id = "p2";
  panes[1].id = "p1";
  EXPECT_TRUE(FileDrafts::any_pane_dirty(app, panes));

  FileDrafts::clear_panes(app, none);
  // Neither p3 nor p4 holds a draft, so both drafts stay.
  EXPECT_EQ(app.global<FileDrafts>().draft_count(), 2u);
  FileDrafts::clear_panes(app, tab);
  EXPECT_EQ(app.global<FileDrafts>().draft_count(), 0u);
}

TEST_F(Drafts, APaneMarkIsTakenOnce) {
  // p9 has no draft; a mark does not depend on one.
  FileDrafts::mark_pane(app, "p9");
  EXPECT_TRUE(FileDrafts::take_pane_mark(app, "p9"));
  EXPECT_FALSE(FileDrafts::take_pane_mark(app, "p9"));
}

}  // namespace
