// The sidebar's row menus in a window: a row with a target offers "Open in new tab", the tab
// strip's menu hides at most two list tabs, a free terminal's menu opens or makes its folder's
// space and closes it; and the host lists each space with the tabs it keeps, so a closed tab's
// row goes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "support/test_folder.hpp"
#include "views_sidebar/sidebar_listener.hpp"
#include "records/tabs.hpp"
#include "ui/kit/root.hpp"
#include "views/sidebar/detail/row_wrapper.hpp"
#include "views/sidebar/sidebar.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder

namespace row_menus_test {

namespace {

using namespace std::chrono_literals;
using views::sidebar::Sidebar;

// The listing names no tabs; the host keeps them by space, as the sample host does.
constexpr const char* kSeed = R"({
  "workspaces": [{"id": "w1", "name": "Main", "spaceCount": 2}],
  "spaces": {"w1": {"groups": [], "order": [], "ungrouped": [
    {"id": "s1", "kind": "folder", "name": "api", "path": "/src/api", "tabCount": 0, "customIcon": false, "children": [],
     "agents": {"working": 0, "idle": 0, "blocked": 0}},
    {"id": "s2", "kind": "folder", "name": "web", "path": "/src/web", "tabCount": 0, "customIcon": false, "children": [],
     "agents": {"working": 0, "idle": 0, "blocked": 0}}]}},
  "tabs": {"s1": [
    {"id": "t1", "spaceId": "s1", "number": 1, "label": "build", "labelSource": "name",
     "layout": {"kind": "pane", "paneId": "p1"}, "panes": [{"id": "p1", "number": 1, "label": "zsh"}]},
    {"id": "t2", "spaceId": "s1", "number": 2, "label": "tests", "labelSource": "name",
     "layout": {"kind": "pane", "paneId": "p2"}, "panes": [{"id": "p2", "number": 1, "label": "zsh"}]}]}
})";

using Listener = views_test::SidebarListener;

class SidebarRowMenus : public ::testing::Test {
 protected:
  SidebarRowMenus() {
    EXPECT_TRUE(h.host.seed(kSeed));
    auto [w, v] = h.open<Sidebar>(
        [&](ui::Context<Sidebar>& cx) {
          Sidebar s(views::host_api(h.app()), std::string("w1"), false, cx);
          s.set_prefs_path(prefs);
          return s;
        },
        {264, 640});
    window.emplace(w);
    view = v;
    root = ui::kit::make_root(w.window(), h.app(), ui::AnyView(v));
    listener = h.app().new_view<Listener>([&](ui::Context<Listener>& cx) { return Listener(view, cx); });
    EXPECT_TRUE(h.run_until([&] {
      window->draw();
      return sidebar().has_space_listing() && window->find("tab.t1").has_value();
    }));
  }

  const Sidebar& sidebar() { return view.read(h.app()); }
  ui::harness::TestWindow& w() { return *window; }
  bool drawn_until(const std::function<bool()>& done) {
    return h.run_until([&] {
      w().draw();
      return done();
    });
  }
  void right_click(const std::string& id) {
    auto b = w().bounds(id);
    ASSERT_TRUE(b) << id;
    w().click(b->center(), ui::MouseButton::Right);
  }
  std::size_t event_count() { return listener.read(h.app()).events.size(); }
  std::vector<views::sidebar::event::OpenPageInNewTab> new_tab_opens() {
    std::vector<views::sidebar::event::OpenPageInNewTab> out;
    for (const auto& e : listener.read(h.app()).events)
      if (const auto* o = std::get_if<views::sidebar::event::OpenPageInNewTab>(&e.event)) out.push_back(*o);
    return out;
  }

  test_support::TestFolder folder{"vasdel-sidebar-row-menus"};
  std::filesystem::path prefs = folder / "sidebar.json";
  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  ui::View<Sidebar> view;
  std::optional<ui::View<ui::kit::Root>> root;
  ui::View<Listener> listener;
};

TEST_F(SidebarRowMenus, TheHostsTabsShowUnderTheirSpaceAndAClosedTabsRowGoes) {
  EXPECT_EQ(sidebar().find_space("s1")->tabs.size(), 2u);
  EXPECT_EQ(sidebar().find_space("s1")->tab_count, 2u);
  EXPECT_TRUE(sidebar().find_space("s2")->tabs.empty());
  EXPECT_TRUE(w().find("tab.t2"));

  view.update(h.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) { s.close_tab_on_host("t1", "build", w().window(), cx); });
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return !w().find("tab.t1").has_value();
  }));
  EXPECT_TRUE(w().find("tab.t2"));
  const auto kept = *h.host.records_text("tabs");
  EXPECT_EQ(kept.find("\"t1\""), std::string::npos);
  EXPECT_NE(kept.find("\"t2\""), std::string::npos);
}

// The footer's settings button is a row with the settings page as its target: its right-click
// menu opens the settings at their first section in a new tab.
TEST_F(SidebarRowMenus, TheSettingsButtonOffersOpenInNewTab) {
  right_click("app-settings");
  ASSERT_TRUE(drawn_until([&] { return w().find_text("Open in new tab").has_value(); }));
  w().click(w().find_text("Open in new tab")->bounds.center());
  ASSERT_TRUE(drawn_until([&] { return !new_tab_opens().empty(); }));
  ASSERT_EQ(new_tab_opens().size(), 1u);
  EXPECT_EQ(new_tab_opens()[0].location,
            views::PageLocation{views::page_location::AppSettings{views::AppSettingsSection::general}});
}

TEST_F(SidebarRowMenus, ARowWithATargetOffersOpenInNewTab) {
  right_click("home");
  ASSERT_TRUE(drawn_until([&] { return w().find_text("Open in new tab").has_value(); }));
  (void)w().save_png(VASDEL_BINARY_DIR "/views-sidebar-open-in-new-tab.png");
  // The kit's menu of the row, named after the row.
  EXPECT_TRUE(w().find("context-menu-home"));
  w().click(w().find_text("Open in new tab")->bounds.center());
  ASSERT_TRUE(drawn_until([&] { return !new_tab_opens().empty() && !w().find_text("Open in new tab"); }));
  auto opens = new_tab_opens();
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0].location, views::PageLocation{views::page_location::Home{}});

  // A listing page's row offers the same, and a middle press opens it too.
  ASSERT_TRUE(w().click("tab-Run"));
  ASSERT_TRUE(drawn_until([&] { return w().find("tab-page-Processes").has_value(); }));
  right_click("tab-page-Processes");
  ASSERT_TRUE(drawn_until([&] { return w().find_text("Open in new tab").has_value(); }));
  EXPECT_TRUE(w().find("context-menu-tab-page-Processes"));
  w().click(w().find_text("Open in new tab")->bounds.center());
  const auto page = *w().bounds("tab-page-Processes");
  w().mouse_down(page.center(), ui::MouseButton::Middle);
  w().mouse_up(page.center(), ui::MouseButton::Middle);
  ASSERT_TRUE(drawn_until([&] { return new_tab_opens().size() == 3; }));
  for (std::size_t i : {1u, 2u}) EXPECT_FALSE(std::holds_alternative<views::page_location::Home>(new_tab_opens()[i].location));
  EXPECT_EQ(new_tab_opens()[1].location, new_tab_opens()[2].location);
  listener.update(h.app(), [](Listener& l, auto&) { l.events.clear(); });

  // The menu's entries keep their own copy of the target; a gone sidebar opens nothing.
  auto entries = views::sidebar::build_open_in_new_tab_menu(
      views::NavTarget{views::NavTarget::Page{views::page_location::Pipeline{}}}, view.downgrade());
  // The entry alone: a separator with nothing after it is dropped.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].label, "Open in new tab");
  ASSERT_TRUE(entries[0].icon);
  const auto* icon = std::get_if<views::menu::MenuIcon::Named>(&entries[0].icon->kind);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->name, "open");
  (*entries[0].on_click)(w().window(), h.app());
  ASSERT_EQ(new_tab_opens().size(), 1u);
  EXPECT_EQ(new_tab_opens()[0].location, views::PageLocation{views::page_location::Pipeline{}});
}

TEST_F(SidebarRowMenus, TabsMenuKeepsAtLeastTwoListTabsAndSavesTheChoice) {
  const views::wording::RequestWording wording = views::sidebar::choose_request_wording(nullptr);
  auto entries = views::sidebar::build_tabs_menu(view.downgrade(), wording);
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[0].label, "Tabs");
  EXPECT_TRUE(entries[0].heading);
  EXPECT_EQ(entries[3].label, wording.capital_many);
  auto state = [&](std::size_t i) { return (*entries[i].state_query)(w().window()); };
  auto click = [&](std::size_t i) { (*entries[i].on_click)(w().window(), h.app()); };
  struct Step {
    std::size_t entry;                      // clicked, 0 for none
    std::vector<std::string> hidden;        // after it
    std::array<bool, 4> ticked;
    std::array<bool, 4> locked;
  };
  const Step steps[] = {
      {0, {}, {true, true, true, true}, {false, false, false, false}},
      {2, {"agents"}, {true, false, true, true}, {false, false, false, false}},
      {3, {"agents", "pulls"}, {true, false, false, true}, {true, false, false, true}},
      {4, {"agents", "pulls"}, {true, false, false, true}, {true, false, false, true}},  // a third: refused
      {2, {"pulls"}, {true, true, false, true}, {false, false, false, false}},
  };
  for (const auto& step : steps) {
    if (step.entry) click(step.entry);
    EXPECT_EQ(sidebar().hidden_tabs(), step.hidden) << step.entry;
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(state(i + 1).checked, step.ticked[i]) << step.entry << " " << i;
      EXPECT_EQ(state(i + 1).disabled, step.locked[i]) << step.entry << " " << i;
    }
  }
  // A menu still drawn after its sidebar went shows every entry unticked and off.
  const auto orphans = views::sidebar::build_tabs_menu(ui::WeakView<Sidebar>{}, wording);
  for (std::size_t i = 1; i < orphans.size(); ++i) {
    const auto gone = (*orphans[i].state_query)(w().window());
    EXPECT_FALSE(gone.checked) << i;
    EXPECT_TRUE(gone.disabled) << i;
  }
  // The choice outlives the sidebar: a new one reads it back.
  view.update(h.app(), [&](Sidebar& s, auto&) { s.set_prefs_path(prefs); });
  EXPECT_EQ(sidebar().hidden_tabs(), std::vector<std::string>{"pulls"});
}

TEST_F(SidebarRowMenus, FreeTerminalMenuOpensItsFoldersSpaceOrClosesIt) {
  const records::FreeTerminal in_space{"ft1", "/src/api/", std::nullopt, "zsh", std::nullopt};
  const records::FreeTerminal elsewhere{"ft2", "/tmp/scratch", std::nullopt, "zsh", std::nullopt};
  auto menu = [&](const records::FreeTerminal& t) {
    return views::sidebar::build_free_terminal_menu(t, view.downgrade(), h.app());
  };
  auto entries = menu(in_space);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].label, "Open in space");
  EXPECT_TRUE(entries[1].is_separator());
  EXPECT_EQ(entries[2].label, "Close terminal");
  EXPECT_EQ(menu(elsewhere)[0].label, "Make this folder a space");

  // A folder with a listed space opens that space where it is.
  (*entries[0].on_click)(w().window(), h.app());
  ASSERT_TRUE(h.run_until([&] { return event_count() > 0; }));
  ASSERT_EQ(event_count(), 1u);
  const auto* open = std::get_if<views::sidebar::event::OpenSpace>(&listener.read(h.app()).events[0].event);
  ASSERT_TRUE(open);
  EXPECT_EQ(open->space.id, "s1");

  // Nothing runs in it: it closes at once.
  h.host.clear_requests();
  (*entries[2].on_click)(w().window(), h.app());
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("DELETE /api/terminals/ft1") == 1; }));
}

}  // namespace

namespace {

// A sidebar with more rows than its window is tall scrolls inside the window: its footer stays
// on screen, whatever the content's height.
TEST(SidebarInAShortWindow, KeepsItsFooterOnScreen) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(kSeed));
  std::optional<ui::View<ui::kit::Root>> root;
  ui::View<Sidebar> sidebar;
  auto rooted = views_test::open_sidebar_in_root(h, {264, 240});
  sidebar = rooted.view;
  root = rooted.root;
  auto w = std::move(rooted.window);
  ASSERT_TRUE(h.run_until([&] {
    w.draw();
    return w.find("tab.t2").has_value();
  }));
  const auto footer = w.bounds("app-settings");
  ASSERT_TRUE(footer);
  EXPECT_LE(footer->bottom(), 240);
  EXPECT_GT(footer->top(), 150);
}

}  // namespace

}  // namespace row_menus_test
