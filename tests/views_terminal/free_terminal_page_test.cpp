/*
 * Opens the free terminal page in a view harness with a fake host and checks its header, its
 * attach request, the events it sends and how it follows the host's terminal list. A test seeds
 * the list first and then opens the page with a terminal id; the fixture collects the page's
 * events in the order they arrive. Drawing and fetching take several turns, so the tests redraw
 * inside a wait until the expected text or event is there.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "theme/theme.hpp"
#include "views/pages/free_terminal/free_terminal_page.hpp"
#include "state/changes/changes.hpp"
#include "views/host_session.hpp"
#include "views/view_harness.hpp"

namespace {

using namespace std::chrono_literals;
using views::free_terminal::FreeTerminalEvent;
using views::free_terminal::FreeTerminalPage;

// The name is the last non-empty part of the path: "/a//b//" gives "b". A path with no such part,
// the empty one included, gives "/".
TEST(FreeTerminalPage, FolderNames) {
  struct Case {
    const char* folder;
    const char* name;
  };
  for (const auto& c : std::vector<Case>{{"/home/dana", "dana"}, {"/home/dana/", "dana"}, {"/", "/"}, {"///", "/"},
                                         {"", "/"}, {"work", "work"}, {"/a//b//", "b"}}) {
    records::FreeTerminal terminal;
    terminal.folder = c.folder;
    EXPECT_EQ(terminal.folder_name(), c.name) << c.folder;
  }
  EXPECT_EQ(views::free_terminal::pane_id_of("t1"), "free:t1");
}

struct FreeTerminalPageTest : ::testing::Test {
  views_test::ViewHarness h;
  std::vector<FreeTerminalEvent> events;
  // Declared last and so destroyed first, which ends the subscription before the event list it
  // writes to and the harness are gone.
  ui::Subscription sub;

  auto open(std::string id) {
    auto opened = h.open<FreeTerminalPage>(
        [id](auto& cx) { return FreeTerminalPage(views::host_api(cx.app()), id, cx); }, {900, 500});
    // The page is subscribed to its own events, so no second view is needed to listen.
    sub = h.app().update(opened.second, [&](FreeTerminalPage&, ui::Context<FreeTerminalPage>& cx) {
      return cx.template subscribe<FreeTerminalEvent>(opened.second, [this](FreeTerminalPage&, ui::View<FreeTerminalPage>&,
                                                                            const FreeTerminalEvent& e,
                                                                            ui::Context<FreeTerminalPage>&) {
        events.push_back(e);
      });
    });
    return opened;
  }
};

TEST_F(FreeTerminalPageTest, ShowsTheTerminalOfItsIdWithHeaderAndAttaches) {
  // The slash at the end of t1's folder is deliberate test data: the header must still say "web",
  // and the space path set later has no such slash.
  h.host.seed(R"({"terminals": [
    {"id": "t1", "folder": "/home/dana/web/", "title": "shell", "branch": "main"},
    {"id": "t2", "folder": "/srv", "title": "logs", "tool": "claude"}]})");
  auto [window, page] = open("t2");
  ASSERT_TRUE(h.run_until([&] {
    window.draw_if_dirty();
    return window.find_text("srv").has_value();
  }));
  EXPECT_TRUE(window.find_text("Terminals"));
  EXPECT_TRUE(window.find_text("Close terminal"));
  EXPECT_TRUE(window.find_text("Make this folder a space"));
  EXPECT_FALSE(window.find("free-terminal-branch")) << "t2 has no branch";
  // The pane id "free:t2" appears in the address with its colon encoded as %3A. The count must be
  // one, so redrawing in this loop must not attach again.
  ASSERT_TRUE(h.run_until([&] {
    window.draw_if_dirty();
    return h.requests_to("WS /api/panes/free%3At2/shell?") == 1;
  }));
  // Showing the terminal the page was opened with is not announced.
  EXPECT_TRUE(events.empty());

  // Another terminal: its own view, the branch tag, one Showing.
  h.app().update(page, [](FreeTerminalPage& p, ui::Context<FreeTerminalPage>& cx) { p.set_terminal("t1", cx); });
  // Setting the same id again sends no second event, so the list still holds one.
  h.app().update(page, [](FreeTerminalPage& p, ui::Context<FreeTerminalPage>& cx) { p.set_terminal("t1", cx); });
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(std::get<FreeTerminalEvent::Showing>(events[0].event).terminal_id, "t1");
  ASSERT_TRUE(h.run_until([&] {
    window.draw_if_dirty();
    return window.find("free-terminal-branch").has_value() && window.find_text("web").has_value();
  }));
  // "/home/dana/web" has to match the terminal's "/home/dana/web/"; the button then offers to open
  // that space and no longer to make one.
  h.app().update(page, [](FreeTerminalPage& p, ui::Context<FreeTerminalPage>& cx) {
    p.set_space_paths({"/home/dana/web"}, cx);
  });
  ASSERT_TRUE(h.run_until([&] {
    window.draw_if_dirty();
    return window.find_text("Open in space").has_value();
  }));
  std::filesystem::create_directories(std::filesystem::path(VASDEL_BINARY_DIR) / "views-terminal");
  ASSERT_TRUE(window.save_png(std::filesystem::path(VASDEL_BINARY_DIR) / "views-terminal" / "free-terminal-page.png"));

  ASSERT_TRUE(window.click("free-terminal-close"));
  ASSERT_EQ(events.size(), 2u);
  // Close carries the terminal's record and not just its id, and it names the terminal now shown,
  // not the one the page was opened with.
  EXPECT_EQ(std::get<FreeTerminalEvent::Close>(events[1].event).terminal.id, "t1");
}

// A terminal outside a repository has no branch tag, and its header keeps no room for one: in a
// narrow window the folder's name stays whole as long as the header's one gap (0.75 rem) is left
// between it and the buttons.
TEST_F(FreeTerminalPageTest, HeaderWithoutABranchGivesTheFolderNameTheRoom) {
  h.host.seed(R"({"terminals": [{"id": "t1", "folder": "~", "title": "shell"}]})");
  auto [window, page] = open("t1");
  ASSERT_TRUE(h.run_until([&] {
    window.draw_if_dirty();
    return window.find("crumb-1-~").has_value() && window.find("free-terminal-space").has_value();
  }));
  const auto name = *window.bounds("crumb-1-~");
  const float room = window.bounds("free-terminal-space")->left() - name.right();
  // Makes sure the resize below narrows the window and does not widen it.
  ASSERT_GT(room, 13.0f);
  // Takes away all the spare room but 13 pixels. With 213 to spare, the window would go from 900
  // to 700 wide. The header's gap is 12 pixels at 16 to the rem, which leaves one over.
  window.resize({900 - (room - 13.0f), 500});
  window.draw();
  const auto narrow = window.bounds("crumb-1-~");
  ASSERT_TRUE(narrow);
  EXPECT_NEAR(narrow->size.width, name.size.width, 0.5f) << "the folder's name is cut with a pixel to spare";
  EXPECT_FALSE(window.find("free-terminal-branch"));
}

TEST_F(FreeTerminalPageTest, FollowsTheHostsList) {
  // Two entries share an id, and the page is opened with one that is not listed.
  h.host.seed(R"({"terminals": [{"id": "t1", "folder": "/a", "title": ""}, {"id": "t1", "folder": "/b", "title": ""}]})");
  auto [window, page] = open("gone");
  // The shown terminal is not listed: the first listed one takes its place.
  ASSERT_TRUE(h.run_until([&] { return !events.empty(); }));
  EXPECT_EQ(std::get<FreeTerminalEvent::Showing>(events[0].event).terminal_id, "t1");
  window.draw();
  EXPECT_TRUE(window.find_text("a")) << "the first of two with the same id";

  // An empty list: the page says it shows nothing.
  h.host.set_records("terminals", "[]");
  // Changing the records alters just what the host will answer; the bump is what prompts the page
  // to fetch the list again.
  state::changes::bump(state::changes::ChangeTopic::terminals);
  // The size is tested first, so the second event is not read before it exists. Its missing id is
  // how the page says that it shows no terminal.
  ASSERT_TRUE(h.run_until([&] {
    return events.size() == 2 && !std::get<FreeTerminalEvent::Showing>(events[1].event).terminal_id;
  }));
}

}  // namespace
