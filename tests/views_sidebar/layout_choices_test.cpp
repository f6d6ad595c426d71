// The sidebar's list choices live in the client layout: the root view hands the saved ones to the
// sidebar it builds and writes them back when the user changes them; and the sidebar's way back
// from the settings leaves them through the root view.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "state/layout.hpp"
#include "ui/kit/root.hpp"
#include "views/root/vasdel_app.hpp"
#include "views/pages/home/home_page.hpp"
#include "views/sidebar/detail/layout_choices.hpp"
#include "views/sidebar/sidebar.hpp"
#include "../views/root_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder

namespace {

namespace fs = std::filesystem;
using views::ActivePage;
using views::VasdelApp;
using views::sidebar::ListChoices;

TEST(ListChoices, CopiedIntoTheLayoutOnlyWhenOneDiffers) {
  // Both copies, as the root view makes them after every change of the sidebar.
  const auto copy_list_choices = [](const ListChoices& choices, records::ClientLayout& layout) {
    const bool running = views::sidebar::copy_running_flags(choices, layout);
    const bool pulls = views::sidebar::copy_pulls_by_space(choices, layout);
    return running || pulls;
  };
  records::ClientLayout layout;
  layout.zoom_percent = 125;
  EXPECT_FALSE(copy_list_choices({}, layout));
  struct Case {
    ListChoices choices;
    bool pulls, kind, own;
  };
  for (const auto& c : std::vector<Case>{{{true, false, false}, true, false, false},
                                         {{true, true, false}, true, true, false},
                                         {{false, false, true}, false, false, true}}) {
    EXPECT_TRUE(copy_list_choices(c.choices, layout));
    EXPECT_EQ(layout.pulls_by_space, c.pulls);
    EXPECT_EQ(layout.run_by_kind, c.kind);
    EXPECT_EQ(layout.run_show_vasdel, c.own);
    EXPECT_EQ(views::sidebar::list_choices_of(layout), c.choices);
    EXPECT_FALSE(copy_list_choices(c.choices, layout));
  }
  EXPECT_EQ(layout.zoom_percent, 125u);  // the rest of the layout is left alone
  // Each copy touches its own keys only.
  layout.pulls_by_space = true;
  EXPECT_TRUE(views::sidebar::copy_running_flags({false, true, true}, layout));
  EXPECT_TRUE(layout.pulls_by_space);
  EXPECT_TRUE(views::sidebar::copy_pulls_by_space({false, false, false}, layout));
  EXPECT_TRUE(layout.run_by_kind && layout.run_show_vasdel);
}

constexpr const char* kHost = R"({
  "workspaces": [{"id": "w1", "name": "Acme", "spaceCount": 1}],
  "spaces": {"w1": {"groups": [], "order": [], "ungrouped": [
      {"id": "web", "kind": "folder", "name": "web", "path": "/src/web", "tabCount": 0, "customIcon": false,
       "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}]}},
  "running": {"w1": {"spaces": [{"spaceId": "web", "processes": [
      {"pid": 10, "name": "node", "command": "node server.js", "ports": [3000], "canStop": true}],
      "containers": [], "builds": []}]}}
})";

struct RootWithSidebar : ::testing::Test {
  views_test::ViewHarness h;
  fs::path dir = views_test::test_folder("vasdel-sidebar-layout");
  VasdelApp::Paths paths = views_test::root_paths(dir);

  void SetUp() override { ASSERT_TRUE(h.host.seed(kHost)); }
  void TearDown() override {
    // A file that a writer is still replacing can vanish under the removal: no failure of the test.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  using Opened = views_test::OpenedRoot;
  Opened open() { return views_test::open_root(h, paths, {1200, 800}); }
  const VasdelApp& root(const Opened& o) { return o.view.read(h.app()); }
  ListChoices sidebar_choices(const Opened& o) { return root(o).sidebar().read(h.app()).list_choices(); }
  void click(Opened& o, const std::string& id) {
    ASSERT_TRUE(h.run_until_shown(o.window, id)) << id;
    ASSERT_TRUE(o.window.click(id)) << id;
    ASSERT_TRUE(h.run_until_step_drawn(o.window));
  }
};

TEST_F(RootWithSidebar, ListChoicesComeFromTheLayoutAndGoBackIntoIt) {
  records::ClientLayout saved;
  saved.pulls_by_space = true;
  saved.zoom_percent = 110;
  ASSERT_TRUE(saved.save(paths.layout));
  auto o = open();
  EXPECT_EQ(sidebar_choices(o), (ListChoices{true, false, false}));

  click(o, "tab-Run");
  click(o, "running-sort-by-kind");
  EXPECT_TRUE(sidebar_choices(o).run_by_kind);
  auto stored = records::ClientLayout::load_or_migrate(paths.layout, paths.app_state);
  EXPECT_TRUE(stored.run_by_kind);
  EXPECT_TRUE(stored.pulls_by_space);
  EXPECT_EQ(stored.zoom_percent, 110u);

  // The next start shows the Run tab's choice as left.
  auto again = open();
  EXPECT_EQ(sidebar_choices(again), (ListChoices{true, true, false}));
}

TEST_F(RootWithSidebar, TheSettingsModeLeadsBackToThePageBeforeIt) {
  auto o = open();
  ASSERT_TRUE(h.run_until([&] { return root(o).sidebar().read(h.app()).has_space_listing(); }));
  // The first listing puts the workspace's page up; the settings open after it.
  click(o, "app-settings");
  EXPECT_EQ(root(o).page().kind, ActivePage::AppSettings);
  click(o, "settings-hosts");
  EXPECT_EQ(root(o).page().location, views::PageLocation{views::page_location::AppSettings{views::AppSettingsSection::hosts}});
  click(o, "settings-back");
  EXPECT_EQ(root(o).page().kind, ActivePage::Home);
  EXPECT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find("sidebar-tabs").has_value();
  }));
}

}  // namespace
