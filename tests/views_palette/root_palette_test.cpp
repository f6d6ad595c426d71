// The root view opens the palette from its command, runs what it chose and closes it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>

#include "state/session.hpp"
#include "ui/kit/keys.hpp"
#include "root_harness.hpp"
#include "view_harness.hpp"
#include "views/root/vasdel_app.hpp"
#include "views/common/app/app_keys.hpp"
#include "views/palette/palette.hpp"
#include "views/terminal/pane_pool.hpp"
#include "views/workbench/workbench.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The two spaces share no part of their names, so typing "api-ser" points to "api-server" and not
// to "web".
constexpr const char* kHost = R"({
  "workspaces": [{"id": "w1", "name": "Acme", "spaceCount": 2}],
  "spaces": {"w1": {"groups": [], "ungrouped": [
      {"id": "api", "kind": "folder", "name": "api-server", "path": "/src/api", "tabCount": 0, "customIcon": false,
       "children": [], "agents": {"working": 0, "idle": 1, "blocked": 0}},
      {"id": "web", "kind": "folder", "name": "web", "path": "/src/web", "tabCount": 0, "customIcon": false,
       "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}], "order": []}}
})";

// The root view in a window over the seeded host, its files in a folder of its own; open once the
// sidebar lists the space "api".
class RootPalette : public ::testing::Test {
 protected:
  // Seeds the host, starts the root view over it and waits for the first sidebar row. A failed
  // ASSERT here leaves only this function, which is why the tests wrap the call in
  // ASSERT_NO_FATAL_FAILURE; without that they would go on to dereference an empty `win`.
  void open(const char* seed) {
    // The seed goes in before the root view opens, so the row waited for below can come from the
    // first data it loads.
    ASSERT_TRUE(h.host.seed(seed));
    dir = views_test::test_folder("vasdel-root-palette");
    ui::kit::init(h.app());
    auto opened = views_test::open_root(h, views_test::root_paths(dir), {1200, 800}, {}, false);
    win.emplace(opened.window);
    view = opened.view;
    ASSERT_TRUE(h.run_until([&] { return win->find("row.api").has_value(); }));
  }
  // Session writes may still be running when a test ends. Waiting for them first keeps a late
  // write from landing in the folder while it is being removed.
  ~RootPalette() override {
    views::VasdelApp::wait_for_session_writes();
    fs::remove_all(dir);
  }

  // Draws until a row among the palette's results shows `text` (the sidebar may show it too).
  bool results_show(const char* text) {
    // Each poll draws first and then looks, so bounds and texts belong to the same frame.
    return h.run_until([&] {
      win->draw();
      // There are no bounds while the results list is not on screen; false then means "poll
      // again", not failure.
      const auto results = win->bounds("palette-results");
      if (!results) return false;
      // A text may occur several times in the window. A hit counts only when its top left corner
      // lies inside the results list, which rules out a sidebar row of the same name.
      for (const auto& found : win->find_all_text(text))
        if (results->contains(found.bounds.origin)) return true;
      return false;
    });
  }

  // Declared first and so destroyed last: the window and the view opened from the harness go
  // before it does.
  views_test::ViewHarness h;
  fs::path dir;
  ui::View<views::VasdelApp> view;
  // Empty until open() has run, since the window can only come from an opened root view.
  std::optional<ui::harness::TestWindow> win;
};

TEST_F(RootPalette, OpensByItsCommandAndRunsTheChosenEntry) {
  ASSERT_NO_FATAL_FAILURE(open(kHost));
  auto& window = *win;

  // Draws until the palette is shown or gone.
  auto palette_until = [&](bool shown) {
    // One predicate serves both directions: with `shown` true it ends when the palette appears,
    // with false when it is gone.
    return h.run_until([&] {
      window.draw();
      return window.find("palette").has_value() == shown;
    });
  };
  // Runs the command and waits until the palette is shown or gone.
  auto run = [&](const char* id, bool shown) {
    // Both checks only record a failure and let the test go on, so callers that need the palette
    // assert its presence again afterwards.
    EXPECT_TRUE(window.window().dispatch_action(views::app::RunCommand{id}));
    EXPECT_TRUE(palette_until(shown)) << id;
  };
  run("app.palette", true);
  // Stops the test here if the palette did not open, before later keys go to some other part of
  // the window.
  ASSERT_TRUE(window.find("palette"));
  run("app.palette", false);  // the same command closes it
  EXPECT_FALSE(window.find("palette"));
  run("app.palette", true);
  ASSERT_TRUE(window.find("palette"));
  // Only a part of the name is typed, so the full "api-server" has to come from a listed entry and
  // cannot be the query itself.
  window.type("api-ser");
  ASSERT_TRUE(results_show("api-server"));
  EXPECT_TRUE(window.key("enter"));
  EXPECT_TRUE(palette_until(false));
  // The palette closing and the page changing are awaited one after the other, so the test does
  // not depend on which of them happens first.
  EXPECT_TRUE(h.run_until([&] { return view.read(h.app()).page().kind == views::ActivePage::Workbench; }));
  EXPECT_FALSE(window.find("palette"));
  EXPECT_EQ(view.read(h.app()).page().kind, views::ActivePage::Workbench);
  auto page = view.read(h.app()).page().view.downcast<views::workbench::Workbench>();
  // The downcast gives nothing when the page is of another type; it has to be checked before
  // `page` is used below.
  ASSERT_TRUE(page);
  // The space is polled too, since the page may be shown before its space has been filled in.
  EXPECT_TRUE(h.run_until([&] { return page->read(h.app()).space().name == "api-server"; }));

  // Escape closes it and the window keeps working.
  run("app.palette", true);
  ASSERT_TRUE(window.find("palette"));
  EXPECT_TRUE(window.key("escape"));
  EXPECT_TRUE(palette_until(false));
  EXPECT_FALSE(window.find("palette"));
}

// The palette lists the conversations the sidebar took in last, and follows the host's list when
// it changes.
constexpr const char* kHostWithConversation = R"({
  "workspaces": [{"id": "w1", "name": "Acme", "spaceCount": 1}],
  "spaces": {"w1": {"groups": [], "order": [], "ungrouped": [
    {"id": "api", "kind": "folder", "name": "api-server", "path": "/src/api", "tabCount": 0, "customIcon": false,
     "children": [], "agents": {"working": 0, "idle": 1, "blocked": 0}}]}},
  "conversations": [{"id": "c1", "seat": "claude:default", "agentSessionId": "s1", "mode": "terminal",
                     "spaceId": "api", "title": "Fix the login timeout", "activity": "idle", "steps": [],
                     "terminalOpen": true, "lastActivityAt": 10}]
})";

TEST_F(RootPalette, OffersTheSidebarsConversations) {
  ASSERT_NO_FATAL_FAILURE(open(kHostWithConversation));
  auto& window = *win;

  // Asking for exactly one conversation as well as the title shows that a rename replaced the
  // record and did not add a second one beside it.
  auto sidebar_has = [&](const char* title) {
    return h.run_until([&] {
      const auto& convs = view.read(h.app()).sidebar().read(h.app()).conversations();
      return convs.size() == 1 && convs[0].title == title;
    });
  };
  // The palette takes its lists when it opens: opened once the sidebar holds the conversation. The
  // sidebar may show the title too: only a row among the palette's results counts.
  auto palette_shows = [&](const char* title) {
    // The command toggles the palette, so this helper must be called while it is closed; otherwise
    // it would close the palette and the search would run into its time limit.
    EXPECT_TRUE(window.window().dispatch_action(views::app::RunCommand{"app.palette"}));
    return results_show(title);
  };
  ASSERT_TRUE(sidebar_has("Fix the login timeout"));
  EXPECT_TRUE(palette_shows("Fix the login timeout"));
  EXPECT_TRUE(window.key("escape"));
  // The palette has to be gone before the command runs again below, or that second command would
  // close it instead of opening it with fresh lists.
  ASSERT_TRUE(h.run_until([&] {
    window.draw();
    return !window.find("palette");
  }));

  // A renamed conversation reaches the palette with the sidebar's next list.
  h.host.set_records("conversations", R"([{"id": "c1", "seat": "claude:default", "agentSessionId": "s1",
      "mode": "terminal", "spaceId": "api", "title": "Retry the login", "activity": "idle", "steps": [],
      "terminalOpen": true, "lastActivityAt": 11}])");
  // The host holds the new record before the event goes out, so a reload started by the event
  // finds the new title.
  h.host.publish_event(R"({"type":"changed","topic":"conversations"})");
  // The sidebar must have the new title before the palette opens, because an open palette would
  // still hold the lists it took earlier.
  ASSERT_TRUE(sidebar_has("Retry the login"));
  EXPECT_TRUE(palette_shows("Retry the login"));
}

// The palette's documents are the sidebar's copy, each with the folders it sits in, root first,
// or "Documents" at the top level.
constexpr const char* kHostWithDocuments = R"({
  "workspaces": [{"id": "w1", "name": "Acme", "spaceCount": 1}],
  "spaces": {"w1": {"groups": [], "order": [], "ungrouped": [
    {"id": "api", "kind": "folder", "name": "api-server", "path": "/src/api", "tabCount": 0, "customIcon": false,
     "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}]}},
  "documents": {"w1": [
    {"id": "f1", "workspaceId": "w1", "parentId": null, "kind": "folder", "title": "Plans", "links": [],
     "position": 1, "createdAt": 1, "updatedAt": 1},
    {"id": "f2", "workspaceId": "w1", "parentId": "f1", "kind": "folder", "title": "Q3", "links": [],
     "position": 1, "createdAt": 2, "updatedAt": 2},
    {"id": "d1", "workspaceId": "w1", "parentId": "f2", "kind": "document", "title": "Budget", "links": [],
     "position": 1, "createdAt": 3, "updatedAt": 3},
    {"id": "d2", "workspaceId": "w1", "parentId": null, "kind": "document", "title": "Roadmap", "links": [],
     "position": 2, "createdAt": 4, "updatedAt": 4}]}
})";

TEST_F(RootPalette, OffersTheSidebarsDocumentsWithWhereTheySit) {
  ASSERT_NO_FATAL_FAILURE(open(kHostWithDocuments));
  auto& window = *win;
  // Four records are seeded, but the folders "Plans" and "Q3" are not entries of their own: only
  // "Budget" and "Roadmap" count, hence 2.
  ASSERT_TRUE(h.run_until([&] { return view.read(h.app()).sidebar().read(h.app()).document_palette_entries().size() == 2; }));
  views::palette::forget_query();  // an earlier test's query is not taken up again
  EXPECT_TRUE(window.window().dispatch_action(views::app::RunCommand{"app.palette"}));
  // Typing starts only once the results are on screen, so that no key is sent before the palette
  // is there to take it.
  ASSERT_TRUE(h.run_until([&] {
    window.draw();
    return window.find("palette-results").has_value();
  }));
  window.type("budget");
  // The path follows the parents upwards and is shown from the root: "Budget" has parent f2
  // ("Q3"), which has parent f1 ("Plans"), which has none, giving "Plans / Q3".
  EXPECT_TRUE(results_show("Plans / Q3"));
  // Six backspaces, one for each letter of "budget", empty the query before the next one is typed.
  for (int i = 0; i < 6; ++i) window.key("backspace");
  window.type("roadmap");
  EXPECT_TRUE(results_show("Documents")) << "a top-level document";
  EXPECT_TRUE(window.key("escape"));
}

}  // namespace

// Closing the palette over a workbench gives the keyboard back to the pane it came from.
TEST(RootPaletteFocus, ClosingThePaletteGivesTheKeyboardBackToTheWorkbenchsPane) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(R"({
  "workspaces": [{"id": "w1", "name": "Acme", "spaceCount": 1}],
  "spaces": {"w1": {"groups": [], "order": [], "ungrouped": [
    {"id": "api", "kind": "folder", "name": "api-server", "path": "/src/api", "tabCount": 1, "customIcon": false,
     "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}]}},
  "tabs": {"api": [{"id": "t1", "spaceId": "api", "number": 1, "name": "Shell", "label": "Shell",
                    "labelSource": "name", "naming": "agent",
                    "panes": [{"id": "p1", "number": 1, "label": "1", "name": "Shell", "mode": "terminal"}],
                    "layout": {"kind": "pane", "paneId": "p1"}}]}})"));
  const fs::path dir = views_test::test_folder("vasdel-root-palette-focus");
  ui::kit::init(h.app());
  auto [window, view] = views_test::open_root(h, views_test::root_paths(dir), {1200, 800}, {}, false);
  ASSERT_TRUE(h.run_until([&] { return window.find("row.api").has_value(); }));
  // Opens the pane p1 of tab t1, so that there is a terminal that can hold the keyboard before the
  // palette takes it.
  views_test::open_space(h, window, view, "api", "t1", "p1");
  // True once the pane's terminal exists and has the focus. Draws first, so it can be polled by
  // itself.
  auto terminal_focused = [&] {
    window.draw();
    // The pool's key is "shell:" followed by the pane id of the seed. The entry or its terminal
    // may not exist yet, so both are tested before the focus is read, and a missing one just means
    // false.
    const auto* pooled = views::terminal::pool_for(window.window(), h.app())->find("shell:p1");
    return pooled && pooled->terminal() && pooled->terminal()->read(h.app()).focus_handle().is_focused(window.window());
  };
  // The terminal must have the keyboard before the first round, or there would be nothing to give
  // back.
  ASSERT_TRUE(h.run_until(terminal_focused));
  // Both ways of closing are tried, the Escape key and the command itself. Each round starts from
  // the focused terminal that the one before it left behind.
  for (const char* close : {"escape", "app.palette"}) {
    EXPECT_TRUE(window.window().dispatch_action(views::app::RunCommand{"app.palette"}));
    // Also waits for the terminal to lose the focus. Without that the last check of the round
    // could pass although the palette never took the keyboard.
    ASSERT_TRUE(h.run_until([&] {
      window.draw();
      return window.find("palette").has_value() && !terminal_focused();
    })) << close;
    // Compares the characters; comparing the two `const char*` directly would compare addresses.
    if (std::string_view(close) == "escape") EXPECT_TRUE(window.key("escape"));
    else EXPECT_TRUE(window.window().dispatch_action(views::app::RunCommand{close}));
    // Both conditions are in one predicate, so they have to hold in the same poll: the palette
    // gone and the terminal focused.
    EXPECT_TRUE(h.run_until([&] { return !window.find("palette").has_value() && terminal_focused(); })) << close;
  }
  views::VasdelApp::wait_for_session_writes();
  fs::remove_all(dir);
}

// While the sidebar shows every workspace, the palette offers the spaces of all of them.
TEST(RootPaletteAllWorkspaces, OffersTheSpacesOfEveryWorkspace) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(R"({
  "workspaces": [{"id": "w1", "name": "Acme", "spaceCount": 1}, {"id": "w2", "name": "Home", "spaceCount": 1}],
  "spaces": {"w1": {"groups": [], "order": [], "ungrouped": [
      {"id": "api", "kind": "folder", "name": "api-server", "path": "/src/api", "tabCount": 0, "customIcon": false,
       "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}]},
    "w2": {"groups": [], "order": [], "ungrouped": [
      {"id": "blog", "kind": "folder", "name": "family-blog", "path": "/src/blog", "tabCount": 0, "customIcon": false,
       "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}]}}})"));
  const fs::path dir = views_test::test_folder("vasdel-root-palette-all");
  const auto paths = views_test::root_paths(dir);
  // The saved session puts the root view into the state under test. It is written to the same
  // paths the view is opened with, and before it opens, so that the view finds it at start.
  // "general" is neither of the seeded workspace ids w1 and w2.
  state::Session session;
  session.workspace = "general";
  ASSERT_TRUE(session.save_to(paths.session));
  ui::kit::init(h.app());
  auto [window, view] = views_test::open_root(h, paths, {1200, 800}, {}, false);
  // One space of each workspace must be there, "api" from w1 and "blog" from w2, before the
  // palette takes its lists.
  ASSERT_TRUE(h.run_until([&] {
    const auto& s = view.read(h.app()).sidebar().read(h.app());
    return s.all_workspaces() && s.find_space("api") && s.find_space("blog");
  }));
  // Opens the palette, searches for `name`, closes it again and tells whether a result showed the
  // name. Every call expects the palette closed and leaves it closed, so calls can follow one
  // another.
  const auto offers = [&](const char* name) {
    EXPECT_TRUE(window.window().dispatch_action(views::app::RunCommand{"app.palette"}));
    EXPECT_TRUE(h.run_until([&] {
      window.draw();
      return window.find("palette").has_value();
    }));
    // The palette keeps its last query: the name replaces it.
    EXPECT_TRUE(window.key("ctrl-a"));
    // The whole name is typed here, so the query field may show it as well; the bounds check below
    // makes sure that a result row and not the query is counted.
    window.type(name);
    // The answer is kept and returned at the end, so the palette is closed also when nothing was
    // found.
    const bool found = h.run_until([&] {
      window.draw();
      const auto results = window.bounds("palette-results");
      if (!results) return false;
      for (const auto& hit : window.find_all_text(name))
        if (results->contains(hit.bounds.origin)) return true;
      return false;
    });
    EXPECT_TRUE(window.window().dispatch_action(views::app::RunCommand{"app.palette"}));
    EXPECT_TRUE(h.run_until([&] {
      window.draw();
      return !window.find("palette").has_value();
    }));
    return found;
  };
  EXPECT_TRUE(offers("api-server"));
  EXPECT_TRUE(offers("family-blog"));
  // The order matters as in the fixture's destructor: pending writes first, then the folder they
  // go to.
  views::VasdelApp::wait_for_session_writes();
  fs::remove_all(dir);
}
