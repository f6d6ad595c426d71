#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "core/clock.hpp"
#include "records/saved_page.hpp"
#include "state/session.hpp"
#include "theme/theme.hpp"
#include "ui/kit/root.hpp"
#include "ui/kit/tooltip.hpp"
#include "root_harness.hpp"
#include "view_harness.hpp"
#include "views/root/vasdel_app.hpp"
#include "views/common/app/app_keys.hpp"

namespace {

namespace fs = std::filesystem;
using views::VasdelApp;

constexpr const char* kHost = R"({
  "workspaces": [{"id": "w1", "name": "Acme", "spaceCount": 1}, {"id": "w2", "name": "Personal", "spaceCount": 1}],
  "spaces": {"w1": {"groups": [], "ungrouped": [{"id": "web", "kind": "folder", "name": "web", "path": "/src/web",
     "tabCount": 0, "customIcon": false, "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}],
     "order": []},
   "w2": {"groups": [], "ungrouped": [{"id": "blog", "kind": "folder", "name": "blog", "path": "/src/blog",
     "tabCount": 0, "customIcon": false, "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}],
     "order": []}}
})";

// The root view with three app tabs (home, issues, graph), the graph's current.
struct AppTabRename : ::testing::Test {
  views_test::ViewHarness h;
  fs::path dir = views_test::test_folder("vasdel-tab-rename");
  VasdelApp::Paths paths = views_test::root_paths(dir);
  std::optional<ui::harness::TestWindow> window;
  ui::View<VasdelApp> view;

  void SetUp() override {
    ASSERT_TRUE(h.host.seed(kHost));
    auto opened = views_test::open_root(h, paths, {1200, 700});
    window.emplace(opened.window);
    view = opened.view;
    ASSERT_TRUE(h.run_until([&] { return root().sidebar().read(h.app()).has_space_listing(); }));
    for (auto page : {records::SavedPage(records::saved_page::Issues{"active"}), records::SavedPage(records::saved_page::Graph{})})
      open_tab(page);
    ASSERT_EQ(tabs().size(), 3u);
  }
  // Opens the page in a new app tab and waits until its chip is drawn.
  void open_tab(records::SavedPage page) {
    const std::size_t before = tabs().size();
    views_test::open_in_new_tab(h, *window, view, std::move(page));
    ASSERT_TRUE(h.run_until_drawn(*window, [&] {
      return tabs().size() > before && window->find("app-tab-" + tabs().back().id).has_value();
    }));
  }
  void TearDown() override {
    VasdelApp::wait_for_session_writes();
    fs::remove_all(dir);
  }

  const VasdelApp& root() { return view.read(h.app()); }
  const std::vector<state::AppTab>& tabs() { return root().session().app_tabs.tabs; }
  std::string id(std::size_t i) { return tabs()[i].id; }
  // Lets the work a click or a call posted run, then draws: a marker posted after it has run by
  // then, so a test can tell that the step changed nothing. (The root's host stream stays open, so
  // its background work is never all done.)
  void settle() {
    auto ran = std::make_shared<bool>(false);
    h.app().foreground_executor().post([ran] { *ran = true; });
    ASSERT_TRUE(h.run_until([&] { return *ran; }));
    window->draw();
  }
  bool menu_open() {
    for (const auto& e : window->all())
      if (e.id.starts_with("menu-row-")) return true;
    return false;
  }
  void menu(std::size_t i) {
    window->click(window->bounds("app-tab-" + id(i))->center(), ui::MouseButton::Right);
    ASSERT_TRUE(h.run_until_drawn(*window, [&] { return menu_open(); }));
  }
  bool renaming(std::optional<std::string> tab) {
    return h.run_until_drawn(*window, [&] { return root().renaming_tab() == tab; });
  }
  std::string stored_active() {
    VasdelApp::wait_for_session_writes();
    return state::Session::load(paths.session).app_tabs.active;
  }
  std::optional<std::string> stored_name(std::size_t i) {
    VasdelApp::wait_for_session_writes();
    const auto saved = state::Session::load(paths.session);
    return i < saved.app_tabs.tabs.size() ? saved.app_tabs.tabs[i].name : std::nullopt;
  }
};

TEST_F(AppTabRename, TheMenuNamesATabInPlaceAndResetsItsName) {
  menu(0);
  ASSERT_TRUE(window->find("menu-row-Rename tab"));
  EXPECT_FALSE(window->find("menu-row-Reset name"));  // no name of its own yet
  ASSERT_TRUE(window->click("menu-row-Rename tab"));
  ASSERT_TRUE(renaming(id(0)));
  EXPECT_FALSE(window->find("menu-row-Rename tab"));  // the menu closed first
  ASSERT_TRUE(window->find("app-tab-rename-" + id(0)));
  (void)window->save_png(std::string(VASDEL_BINARY_DIR) + "/views-app-tab-rename.png");
  // The title is all selected: typing replaces it.
  window->type("Release notes");
  window->key("enter");
  EXPECT_TRUE(renaming(std::nullopt));
  EXPECT_EQ(tabs()[0].name, "Release notes");
  EXPECT_TRUE(window->find_text("Release notes"));
  EXPECT_EQ(stored_name(0), "Release notes");

  menu(0);
  ASSERT_TRUE(window->click("menu-row-Reset name"));
  EXPECT_TRUE(h.run_until_drawn(*window, [&] { return !tabs()[0].name; }));
  EXPECT_FALSE(window->find_text("Release notes"));
  EXPECT_EQ(stored_name(0), std::nullopt);
  menu(0);
  EXPECT_FALSE(window->find("menu-row-Reset name"));
}

TEST_F(AppTabRename, ADoubleClickStartsItAndEscapeOrAnUnchangedTitleKeepsTheName) {
  struct Case {
    const char* name;
    const char* typed;  // none: the title is kept as it was
    const char* key;
    std::optional<std::string> stored;
  };
  const Case cases[] = {
      {"escape drops the text", "Ops", "escape", std::nullopt},
      {"enter on the unchanged title names nothing", nullptr, "enter", std::nullopt},
      {"enter stores the text trimmed", "  Ops  ", "enter", "Ops"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window->double_click(window->bounds("app-tab-" + id(1))->center());
    ASSERT_TRUE(renaming(id(1)));
    if (c.typed) window->type(c.typed);
    window->key(c.key);
    EXPECT_TRUE(renaming(std::nullopt));
    EXPECT_EQ(tabs()[1].name, c.stored);
  }
}

TEST_F(AppTabRename, LeavingTheInputKeepsWhatWasTypedButNotTheStartingClick) {
  // The root's time moves when the test moves it: the press right after the start is its own.
  auto now = std::make_shared<core::Instant>(core::now());
  (void)view.update(h.app(), [now](VasdelApp& r, ui::Context<VasdelApp>&) { r.set_clock([now] { return *now; }); });
  window->double_click(window->bounds("app-tab-" + id(2))->center());
  ASSERT_TRUE(renaming(id(2)));
  window->type("Map");
  // A press elsewhere right after the start (the starting click's own) gives the input its focus back.
  const ui::Point elsewhere{900, 600};
  window->click(elsewhere);
  settle();
  ASSERT_EQ(root().renaming_tab(), id(2));
  window->type(" view");
  *now += std::chrono::milliseconds(600);
  window->click(elsewhere);
  EXPECT_TRUE(renaming(std::nullopt));
  EXPECT_EQ(tabs()[2].name, "Map view");
}

// Closing with the mouse on the strip keeps an empty slot per closed chip, so the chips stay
// where they were and the next close button lands under the pointer; leaving the list lets them
// reflow. A close from the tab's menu keeps nothing.
TEST_F(AppTabRename, ClosesWithTheMouseKeepTheChipsInPlaceUntilThePointerLeaves) {
  open_tab(records::saved_page::Issues{"done"});
  ASSERT_EQ(tabs().size(), 4u);
  auto drawn = [&](const std::string& element, bool shown) {
    return h.run_until([&] {
      window->draw();
      return window->find(element).has_value() == shown;
    });
  };

  menu(3);
  ASSERT_TRUE(window->click("menu-row-Close tab"));
  ASSERT_TRUE(h.run_until([&] { return tabs().size() == 3u; }));
  EXPECT_TRUE(drawn("app-tab-held-0", false));

  const std::string first = id(0), second = id(1);
  const auto chip = *window->bounds("app-tab-" + first);
  ASSERT_TRUE(window->click("app-tab-close-button-" + first));
  ASSERT_TRUE(h.run_until([&] { return tabs().size() == 2u; }));
  ASSERT_TRUE(drawn("app-tab-held-0", true));
  EXPECT_FLOAT_EQ(window->bounds("app-tab-held-0")->size.width, chip.size.width);
  EXPECT_FALSE(window->find("app-tab-held-1"));
  EXPECT_EQ(window->bounds("app-tab-" + second)->left(), chip.left());  // the next chip took its place

  window->mouse_move({900, 600});
  EXPECT_TRUE(drawn("app-tab-held-0", false));
}

// The tab menu: pin or unpin by the state it showed, "Reset name" only for a named tab, "Close other
// tabs" only while another tab is unpinned, "Reopen closed tab" only once a tab was closed.
TEST_F(AppTabRename, TheTabMenuOffersWhatTheTabsAllowAndPinsByTheStateItShowed) {
  // The entries shown, top to bottom, of those a tab menu can hold.
  const auto labels = [&] {
    std::vector<std::pair<float, std::string>> shown;
    for (const char* label : {"Pin tab", "Unpin tab", "Rename tab", "Reset name", "Close tab", "Close other tabs",
                              "Reopen closed tab"})
      if (const auto b = window->bounds(std::string("menu-row-") + label)) shown.emplace_back(b->top(), label);
    std::sort(shown.begin(), shown.end());
    std::vector<std::string> out;
    for (auto& [top, label] : shown) out.push_back(label);
    return out;
  };
  const auto pinned = [&](const std::string& tab) {
    for (const auto& t : tabs())
      if (t.id == tab) return t.pinned;
    return false;
  };
  menu(1);
  EXPECT_EQ(labels(), (std::vector<std::string>{"Pin tab", "Rename tab", "Close tab", "Close other tabs", "Reopen closed tab"}));
  // Nothing was closed yet: reopening is disabled and does nothing.
  ASSERT_TRUE(window->click("menu-row-Reopen closed tab"));
  settle();
  EXPECT_EQ(tabs().size(), 3u);
  (void)window->key("escape");
  ASSERT_TRUE(h.run_until_drawn(*window, [&] { return !menu_open(); }));
  // Pinned elsewhere while its menu stands open: "Pin tab" leaves it pinned.
  const std::string tab = id(1);
  menu(1);
  (void)view.update(h.app(), [&](VasdelApp& r, ui::Context<VasdelApp>& cx) { r.toggle_app_tab_pin(tab, false, cx); });
  ASSERT_TRUE(h.run_until_drawn(*window, [&] { return pinned(tab); }));
  ASSERT_TRUE(window->click("menu-row-Pin tab"));
  ASSERT_TRUE(h.run_until_drawn(*window, [&] { return !menu_open(); }));
  EXPECT_TRUE(pinned(tab));
  menu(0);
  ASSERT_TRUE(window->click("menu-row-Unpin tab"));
  EXPECT_TRUE(h.run_until_drawn(*window, [&] { return !pinned(tab); }));

  // Every other tab pinned: "Close other tabs" is disabled and closes nothing.
  for (std::size_t i : {1u, 2u}) {
    (void)view.update(h.app(), [&](VasdelApp& r, ui::Context<VasdelApp>& cx) { r.toggle_app_tab_pin(id(i), false, cx); });
  }
  ASSERT_TRUE(h.run_until_drawn(*window, [&] { return std::ranges::count_if(tabs(), [](const auto& t) { return t.pinned; }) == 2; }));
  menu(2);
  ASSERT_TRUE(window->click("menu-row-Close other tabs"));
  settle();
  EXPECT_EQ(tabs().size(), 3u);
}

// "Close other tabs" keeps the pinned tabs and the chosen one, which becomes current and shows;
// the tabs it closed come back one by one, the last closed first.
TEST_F(AppTabRename, CloseOtherTabsKeepsThePinnedOnesAndEachComesBack) {
  open_tab(records::saved_page::Pipeline{});
  ASSERT_EQ(tabs().size(), 4u);
  menu(0);
  ASSERT_TRUE(window->click("menu-row-Pin tab"));
  ASSERT_TRUE(h.run_until_drawn(*window, [&] { return tabs()[0].pinned; }));
  const std::string pinned = id(0), chosen = id(1), graph = id(2), pipeline = id(3);
  menu(1);
  ASSERT_TRUE(window->click("menu-row-Close other tabs"));
  ASSERT_TRUE(h.run_until_drawn(*window, [&] { return tabs().size() == 2; })) << tabs().size();
  EXPECT_EQ(id(0), pinned);
  EXPECT_EQ(id(1), chosen);
  EXPECT_EQ(root().session().app_tabs.active, chosen);
  EXPECT_EQ(root().page().kind, views::ActivePage::Issues);
  EXPECT_EQ(stored_active(), chosen);

  const std::pair<std::string, views::PageKind> back[] = {{pipeline, views::ActivePage::Pipeline},
                                                          {graph, views::ActivePage::Graph}};
  for (const auto& [tab, kind] : back) {
    EXPECT_TRUE(window->window().dispatch_action(views::app::RunCommand{"tab.reopen-closed"}));
    EXPECT_TRUE(h.run_until_drawn(*window, [&] { return root().session().app_tabs.active == tab && root().page().kind == kind; }));
    EXPECT_EQ(root().session().app_tabs.active, tab);
    EXPECT_EQ(root().page().kind, kind);
  }
  EXPECT_EQ(tabs().size(), 4u);
}

// At most 50 app tabs: one more adds nothing, and the session is written all the same.
TEST_F(AppTabRename, TheFiftyFirstTabIsNotOpenedButTheSessionIsStillWritten) {
  (void)h.app().update_window(window->window().handle(), [&](ui::Window&, ui::App& a) {
    (void)view.update(a, [&](VasdelApp& r, ui::Context<VasdelApp>& cx) {
      while (r.session().app_tabs.tabs.size() < 50)
        r.open_in_new_tab(records::saved_page::Issues{"tab-" + std::to_string(r.session().app_tabs.tabs.size())},
                          std::nullopt, false, cx);
    });
  });
  ASSERT_TRUE(h.run_until_drawn(*window, [&] { return tabs().size() == 50; }));
  ASSERT_EQ(tabs().size(), 50u);
  const std::string active = root().session().app_tabs.active;
  VasdelApp::wait_for_session_writes();
  fs::remove(paths.session);
  views_test::open_in_new_tab(h, *window, view, records::saved_page::Pipeline{});
  settle();  // for what must not happen: no 51st tab
  EXPECT_EQ(tabs().size(), 50u);
  EXPECT_EQ(root().session().app_tabs.active, active);
  VasdelApp::wait_for_session_writes();
  EXPECT_TRUE(fs::exists(paths.session));
  EXPECT_EQ(state::Session::load(paths.session).app_tabs.tabs.size(), 50u);
}

// A chip's tooltip names the page fully: its title, then where it lives (the space's name and the
// workspace's, as the sidebar lists them).
TEST_F(AppTabRename, AChipsTooltipNamesTheSpaceAndTheWorkspace) {
  open_tab(records::saved_page::Space{"web", std::nullopt, std::nullopt});
  struct Case {
    std::string id;
    std::string where;
  };
  for (const Case& c : {Case{id(3), "web \u00b7 Acme"}, Case{id(1), "Acme"}}) {
    SCOPED_TRACE(c.where);
    window->mouse_move({900, 600});
    ASSERT_TRUE(h.run_until([&] {
      window->draw();
      return !ui::kit::tooltip_open(window->window(), "app-tab-tip-" + c.id);
    }));
    const std::size_t before = window->find_all_text(c.where).size();
    window->mouse_move(window->bounds("app-tab-" + c.id)->center());
    EXPECT_TRUE(h.run_until([&] {
      window->draw();
      return ui::kit::tooltip_open(window->window(), "app-tab-tip-" + c.id) &&
             window->find_all_text(c.where).size() == before + 1;
    }));
  }
}

// A tab dragged less than half a chip and let go over itself was meant as a click: it becomes the
// current tab.
TEST_F(AppTabRename, ATabLetGoOverItselfIsSelected) {
  ASSERT_EQ(root().session().app_tabs.active, id(2));
  const auto chip = *window->bounds("app-tab-" + id(0));
  window->drag(chip.center(), chip.center() + ui::Point{30, 0});
  EXPECT_TRUE(h.run_until([&] { return root().session().app_tabs.active == id(0); }));
  EXPECT_EQ(tabs().size(), 3u);
  EXPECT_EQ(stored_active(), id(0));
}

// Tabs of one workspace carry no workspace mark; once a tab of every workspace ("general") joins
// them, each tab shows whose it is.
TEST_F(AppTabRename, TabsOfSeveralWorkspacesShowTheirWorkspace) {
  window->draw();
  for (std::size_t i = 0; i < tabs().size(); ++i) EXPECT_FALSE(window->find("app-tab-workspace-" + id(i))) << i;
  (void)h.app().update_window(window->window().handle(), [&](ui::Window&, ui::App& a) {
    root().sidebar().update(a, [](views::sidebar::Sidebar& s, ui::Context<views::sidebar::Sidebar>& scx) { s.show_all_workspaces(scx); });
  });
  ASSERT_TRUE(h.run_until([&] { return root().sidebar().read(h.app()).all_workspaces(); }));
  open_tab(records::saved_page::Issues{"done"});
  ASSERT_EQ(tabs().size(), 4u);
  ASSERT_EQ(tabs()[3].location.workspace, "general");
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    for (std::size_t i = 0; i < tabs().size(); ++i)
      if (!window->find("app-tab-workspace-" + id(i))) return false;
    return true;
  }));
}

// A space the sidebar knows only for the tab strip lives in another workspace: a page of it is
// located like any space not on screen, and the app moves to that workspace to show it.
TEST_F(AppTabRename, APageOfASpaceKnownOnlyForTheStripMovesToItsWorkspace) {
  (void)h.app().update_window(window->window().handle(), [&](ui::Window&, ui::App& a) {
    root().sidebar().update(a, [](views::sidebar::Sidebar& s, ui::Context<views::sidebar::Sidebar>& scx) { s.switch_workspace("w2", scx); });
  });
  ASSERT_TRUE(h.run_until([&] { return root().sidebar().read(h.app()).find_space("blog").has_value(); }));
  open_tab(records::saved_page::Space{"blog", std::nullopt, std::nullopt});
  window->click(window->bounds("app-tab-" + id(0))->center());
  ASSERT_TRUE(h.run_until([&] { return root().sidebar().read(h.app()).current_workspace() == "w1"; }));
  (void)h.app().update_window(window->window().handle(), [&](ui::Window&, ui::App& a) {
    root().sidebar().update(a, [](views::sidebar::Sidebar& s, ui::Context<views::sidebar::Sidebar>& scx) { s.refresh(scx); });
  });
  ASSERT_TRUE(h.run_until([&] { return root().sidebar().read(h.app()).find_space("blog").has_value(); }));
  // The space is known from what w2 showed before the switch, maybe before the workbench shown
  // before has looked its space up: that asking is done before the page's own is counted.
  ASSERT_TRUE(h.run_until_step_done());

  // The workbench shown before looked its space up too; only the page's own asking counts here.
  const std::size_t asked_before = h.requests_to("GET /api/locate/space/blog");
  (void)h.app().update_window(window->window().handle(), [&](ui::Window& w, ui::App& a) {
    (void)view.update(a, [&](VasdelApp& r, ui::Context<VasdelApp>& cx) {
      r.open_page_location(views::page_location::Overview{"blog"}, w, cx);
    });
  });
  EXPECT_TRUE(h.run_until([&] {
    return root().sidebar().read(h.app()).current_workspace() == "w2" &&
           std::holds_alternative<views::page_location::Overview>(root().page().location);
  }));
  // Located to find its workspace, and at most once more when that workspace shows its stored
  // page: the answer naming the workspace shown ends it there, never going round again.
  ASSERT_TRUE(h.run_until_step_done());
  const std::size_t asked = h.requests_to("GET /api/locate/space/blog") - asked_before;
  EXPECT_GE(asked, 1u);
  EXPECT_LE(asked, 2u);
}

// A tab of a space in a workspace the sidebar does not show keeps the name it had, and the sidebar
// fetches that workspace with its next pass so the space can be named again; once no tab needs
// it, the sidebar stops fetching it.
TEST_F(AppTabRename, ATabOfAnotherWorkspaceKeepsItsSpacesName) {
  auto switch_to = [&](const char* workspace) {
    (void)h.app().update_window(window->window().handle(), [&](ui::Window&, ui::App& a) {
      root().sidebar().update(a, [&](views::sidebar::Sidebar& s, ui::Context<views::sidebar::Sidebar>& scx) { s.switch_workspace(workspace, scx); });
    });
    ASSERT_TRUE(h.run_until([&] {
      const auto& s = root().sidebar().read(h.app());
      return s.current_workspace() == workspace && s.find_space(std::string(workspace) == "w2" ? "blog" : "web");
    }));
  };
  auto chip_text = [&](std::size_t i) {
    window->draw();
    std::string text;
    const auto chip = window->bounds("app-tab-" + id(i));
    for (const auto& e : window->all())
      if (chip && !e.text.empty() && chip->contains(e.bounds.center())) text += e.text;
    return text;
  };
  switch_to("w2");
  open_tab(records::saved_page::Space{"blog", std::nullopt, std::nullopt});
  ASSERT_EQ(tabs().size(), 4u);
  ASSERT_EQ(tabs()[3].location.workspace, "w2");
  EXPECT_TRUE(chip_text(3).ends_with("blog"));  // after its workspace's initial
  EXPECT_TRUE(root().sidebar().read(h.app()).strip_ids().empty());  // its workspace is the one shown

  // Back on a tab of the first workspace, the sidebar shows that one again.
  window->click(window->bounds("app-tab-" + id(0))->center());
  ASSERT_TRUE(h.run_until([&] { return root().sidebar().read(h.app()).current_workspace() == "w1"; }));
  ASSERT_TRUE(h.run_until([&] { return chip_text(3).ends_with("blog"); }));
  EXPECT_TRUE(chip_text(3).ends_with("blog"));
  EXPECT_EQ(root().sidebar().read(h.app()).strip_ids(), std::vector<std::string>{"w2"});
  (void)h.app().update_window(window->window().handle(), [&](ui::Window&, ui::App& a) {
    root().sidebar().update(a, [](views::sidebar::Sidebar& s, ui::Context<views::sidebar::Sidebar>& scx) { s.refresh(scx); });
  });
  ASSERT_TRUE(h.run_until([&] { return root().sidebar().read(h.app()).find_space("blog").has_value(); }));
  EXPECT_TRUE(root().sidebar().read(h.app()).find_space("web").has_value());

  window->click(window->bounds("app-tab-close-button-" + id(3))->center());
  ASSERT_TRUE(h.run_until_drawn(*window, [&] { return tabs().size() == 3; }));
  ASSERT_EQ(tabs().size(), 3u);
  EXPECT_TRUE(root().sidebar().read(h.app()).strip_ids().empty());
  // No longer fetched, the space is still known by what its workspace showed last.
  EXPECT_TRUE(root().sidebar().read(h.app()).find_space("blog").has_value());
}

}  // namespace
