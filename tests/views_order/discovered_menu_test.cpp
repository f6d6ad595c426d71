/*
 * Builds the context menu for a discovered repository, once visible and once hidden, and clicks
 * its entries in a test window. The two callbacks append what they were asked to one shared list,
 * while the copy entry is checked through the app's clipboard.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/testing.hpp"
#include "views/sidebar/detail/discovered_menu.hpp"

namespace {

// Renders an empty element; the test needs a view only to get the window that the click handlers
// take.
struct Blank {
  ui::AnyElement render(ui::Window&, ui::Context<Blank>&) { return ui::div(); }
};

TEST(DiscoveredMenu, EntriesAskForTheOppositeFlagAndCopyThePath) {
  ui::harness::TestApp t;
  auto [window, view] = t.open<Blank>({200, 100}, [](ui::Context<Blank>&) { return Blank{}; });
  std::vector<std::string> asked;
  views::order::sidebar::DiscoveredActions actions{
      [&](std::string path, ui::Window&, ui::App&) { asked.push_back("open " + path); },
      [&](std::string path, bool hidden, ui::Window&, ui::App&) {
        asked.push_back((hidden ? "hide " : "show ") + path);
      }};
  struct Case {
    bool hidden;
    const char* label;
    const char* asks;
  } cases[] = {{false, "Hide", "hide /src/web"}, {true, "Show again", "show /src/web"}};
  for (const auto& c : cases) {
    records::DiscoveredRepository repo;
    repo.path = "/src/web";
    repo.hidden = c.hidden;
    auto entries = views::order::sidebar::build_discovered_menu(repo, actions);
    repo.path = "changed after";  // each entry keeps its own copy
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].label, "Open");
    EXPECT_EQ(entries[1].label, c.label);
    EXPECT_TRUE(entries[2].is_separator());
    EXPECT_EQ(entries[3].label, "Copy path");
    // Both passes write to the same list, so it starts empty here; the copy entry adds nothing to
    // it, which leaves exactly two requests per pass.
    asked.clear();
    (*entries[0].on_click)(window.window(), t.app());
    (*entries[1].on_click)(window.window(), t.app());
    (*entries[3].on_click)(window.window(), t.app());
    EXPECT_EQ(asked, (std::vector<std::string>{"open /src/web", c.asks}));
    EXPECT_EQ(t.app().clipboard().read_text(), "/src/web");
  }
}

}  // namespace
