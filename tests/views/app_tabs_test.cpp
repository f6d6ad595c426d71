#include <gtest/gtest.h>

#include <set>

#include "views/app_tabs/strip.hpp"
#include "views/app_tabs/tab_set.hpp"
#include "views/root/vasdel_app.hpp"

namespace app_tabs_test {

namespace {

using namespace views::app_tabs;

state::AppTabPlace place(std::string space) {
  return {"w1", records::saved_page::Space{std::move(space), std::nullopt, std::nullopt}};
}

state::AppTabs make(const std::vector<std::pair<std::string, bool>>& tabs, std::string active) {
  state::AppTabs set;
  for (const auto& [id, pinned] : tabs) set.tabs.push_back({id, place(id), id, pinned, std::nullopt});
  set.active = std::move(active);
  return set;
}

std::string order(const state::AppTabs& set) {
  std::string out;
  for (const auto& t : set.tabs) out += (out.empty() ? "" : ",") + t.id;
  return out;
}

TEST(AppTabSet, BackgroundTabsLineUpAfterTheCurrentOne) {
  auto set = make({{"a", false}, {"b", false}}, "a");
  const auto first = open_new_tab(set, place("x"), "x", std::nullopt, false);
  const auto second = open_new_tab(set, place("y"), "y", std::nullopt, false);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(set.tabs[1].id, *first);
  EXPECT_EQ(set.tabs[2].id, *second);
  EXPECT_EQ(set.active, "a");
  // Switching clears the anchor: the next one goes right after the new current tab.
  EXPECT_TRUE(set.select("b"));
  const auto third = open_new_tab(set, place("z"), "z", std::nullopt, true);
  EXPECT_EQ(set.tabs.back().id, *third);
  EXPECT_EQ(set.active, *third);
  // An explicit index stays after the pinned tabs.
  set.tabs.front().pinned = true;
  const auto dropped = open_new_tab(set, place("d"), "d", 0, true);
  EXPECT_EQ(set.tabs[1].id, *dropped);
  // Ids made in one millisecond differ.
  std::set<std::string> ids;
  for (int i = 0; i < 100; ++i) ids.insert(state::new_app_tab_id());
  EXPECT_EQ(ids.size(), 100u);
}

TEST(AppTabSet, ShownPageSyncsIntoTheCurrentTabOrStartsTheSet) {
  state::AppTabs set;
  set.background_anchor = "gone";
  EXPECT_TRUE(set.sync_current(place("s1"), "Login fix"));
  ASSERT_EQ(set.tabs.size(), 1u);
  EXPECT_EQ(set.active, set.tabs[0].id);
  EXPECT_FALSE(set.background_anchor);
  EXPECT_FALSE(set.sync_current(place("s1"), "Login fix"));
  EXPECT_TRUE(set.sync_current(place("s2"), std::nullopt));
  EXPECT_EQ(set.tabs[0].title, "Login fix");  // kept when no title is given
  set.active = "nobody";
  EXPECT_TRUE(set.sync_current(place("s3"), "Other"));
  EXPECT_EQ(set.tabs.size(), 1u);  // an active id naming no tab starts over
}

TEST(AppTabSet, MovesKeepPinnedTabsInFrontAndStepsWrap) {
  struct Case {
    std::string id;
    std::size_t target;
    std::string after;
  };
  const Case cases[] = {
      {"c", 0, "p,c,a,b,d"},   // an unpinned tab cannot pass the pinned one
      {"a", 3, "p,b,c,a,d"},
      {"a", 9, "p,b,c,d,a"},
      {"p", 4, "p,a,b,c,d"},   // a pinned tab stays among the pinned
  };
  for (const auto& c : cases) {
    auto set = make({{"p", true}, {"a", false}, {"b", false}, {"c", false}, {"d", false}}, "a");
    move_app_tab(set, c.id, c.target);
    EXPECT_EQ(order(set), c.after) << c.id << " to " << c.target;
  }
  // One set moved twice in a row, and the moves that change nothing.
  auto twice = make({{"A", true}, {"B", true}, {"C", false}, {"D", false}}, "A");
  EXPECT_TRUE(move_app_tab(twice, "D", 0));
  EXPECT_EQ(order(twice), "A,B,D,C");
  EXPECT_TRUE(move_app_tab(twice, "A", 10));
  EXPECT_EQ(order(twice), "B,A,D,C");
  EXPECT_FALSE(move_app_tab(twice, "C", 3));  // where it already is
  EXPECT_FALSE(move_app_tab(twice, "nope", 0));
  // A tab dropped at slot 4 from index 1 lands at 3; from index 4 at slot 1 it lands at 1.
  EXPECT_EQ(move_target(1, 4), 3u);
  EXPECT_EQ(move_target(4, 1), 1u);

  auto set = make({{"a", false}, {"b", false}, {"c", false}}, "a");
  EXPECT_TRUE(step(set, -1));
  EXPECT_EQ(set.active, "c");
  EXPECT_TRUE(step(set, 1));
  EXPECT_EQ(set.active, "a");
  set.background_anchor = "b";
  EXPECT_FALSE(set.select("a"));  // already current, yet the anchor goes
  EXPECT_FALSE(set.background_anchor);
  set.background_anchor = "b";
  EXPECT_FALSE(set.select("zz"));
  EXPECT_EQ(set.background_anchor, "b");
}

TEST(AppTabSet, ClosingAndNaming) {
  auto set = make({{"a", false}, {"b", false}, {"c", false}}, "b");
  set.background_anchor = "c";
  EXPECT_TRUE(set.close("c"));
  EXPECT_FALSE(set.background_anchor);  // the anchor named it
  EXPECT_TRUE(set.close("b"));
  EXPECT_EQ(set.active, "a");  // the last went: the new last is current
  EXPECT_FALSE(set.close("a"));  // never the only tab
  // The tab closed last comes back current, and nothing opened in the background stays its anchor.
  set.background_anchor = "a";
  EXPECT_TRUE(set.reopen_last_closed());
  EXPECT_EQ(order(set), "a,b");
  EXPECT_EQ(set.active, "b");
  EXPECT_FALSE(set.background_anchor);

  EXPECT_TRUE(state::app_tabs::rename_tab(set.tabs, "a", "  Deploy \u00a0"));
  EXPECT_EQ(set.tabs[0].name, "Deploy");
  EXPECT_FALSE(state::app_tabs::rename_tab(set.tabs, "a", "Deploy"));
  EXPECT_TRUE(state::app_tabs::rename_tab(set.tabs, "a", " \t"));
  EXPECT_FALSE(set.tabs[0].name);
  EXPECT_FALSE(state::app_tabs::rename_tab(set.tabs, "a", ""));
  EXPECT_FALSE(state::app_tabs::rename_tab(set.tabs, "zz", "x"));

  // Every Unicode white space goes from the ends, none from the middle.
  struct Case {
    const char* text;
    std::optional<std::string> name;
  };
  for (const Case& c : {Case{"\u2003Deploy\u202f", "Deploy"}, Case{"\u205f\u1680 \u2028", std::nullopt},
                        Case{"\u0085Ship\u3000it\u2029", "Ship\u3000it"}, Case{"\u200bZero", "\u200bZero"}}) {
    set.tabs[0].name = "old";
    (void)state::app_tabs::rename_tab(set.tabs, "a", c.text);
    EXPECT_EQ(set.tabs[0].name, c.name) << c.text;
  }
}

// A tab keeps a page's text while it shows that page: a fresh state without a text takes it back,
// one with a text (an empty one too) replaces it, and another page in the tab does not see it.
TEST(AppTabSet, APageStateIsRememberedPerTabWhileTheSamePageShows) {
  const records::SavedPage issues = records::saved_page::Issues{"w1"};
  const records::SavedPage other = records::saved_page::Issues{"w2"};
  const records::SavedPage space_tab = records::saved_page::Space{"s1", std::string("t1"), std::nullopt};
  const records::SavedPage space = records::saved_page::Space{"s1", std::nullopt, std::nullopt};
  views::app::TabTitles memory;
  struct Step {
    const char* name;
    std::string tab;
    records::SavedPage page;
    std::optional<std::string> fresh;
    std::optional<std::string> shown;
  };
  const Step steps[] = {
      {"nothing kept yet", "a", issues, std::nullopt, std::nullopt},
      {"a text is kept and shown", "a", issues, "bug", "bug"},
      {"the same page comes back without a text", "a", issues, std::nullopt, "bug"},
      {"another tab keeps its own", "b", issues, std::nullopt, std::nullopt},
      {"another page in the tab", "a", other, std::nullopt, std::nullopt},
      {"an empty text replaces the kept one", "a", issues, "", ""},
      {"and comes back as it was", "a", issues, std::nullopt, ""},
      {"a space page with a tab", "c", space_tab, "log", "log"},
      {"is not the same page without it", "c", space, std::nullopt, std::nullopt},
  };
  for (const auto& s : steps)
    EXPECT_EQ(views::VasdelApp::remember_tab_page_state(memory, s.tab, s.page, tab_label::Plain{"issues", s.fresh})
                  .title(),
              s.shown)
        << s.name;
}

TEST(AppTabStrip, DropIndexFollowsTheMiddlesOfTheChips) {
  // Five chips 100 wide from x = 0, gaps ignored; the "+" at 520.
  std::vector<ui::Bounds> boxes;
  for (int i = 0; i < 5; ++i) boxes.push_back(ui::Bounds{{static_cast<float>(i * 100), 0}, {100, 28}});
  const ui::Bounds plus{{520, 0}, {28, 28}};
  const std::vector<bool> unpinned(5, false);
  struct Case {
    std::vector<bool> pinned;
    std::size_t dragged;
    float x;
    std::optional<std::size_t> slot;
  };
  const Case cases[] = {
      {unpinned, 2, 240, std::nullopt},  // within its own half-widths: its own place
      {unpinned, 2, 340, std::nullopt},
      {unpinned, 2, 360, 4},
      {unpinned, 2, 40, 0},
      {unpinned, 0, 530, 5},             // over the "+": the end
      {{true, true, false, false, false}, 4, 10, 2},  // an unpinned tab stops after the pinned ones
      {{true, true, false, false, false}, 0, 480, 2},            // a pinned one stays among them
      {{true, true, false, false, false}, 1, 480, std::nullopt},  // ... where the last pinned one already is
      {{true, true, false, false, false}, 1, 10, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tab_drop_index(c.pinned, c.dragged, boxes, plus, c.x), c.slot) << c.dragged << " at " << c.x;
}

// A dragged page lands anywhere after the pinned tabs, its own place being nowhere.
TEST(AppTabStrip, APageDropsAfterThePinnedTabs) {
  std::vector<ui::Bounds> boxes;
  for (int i = 0; i < 5; ++i) boxes.push_back(ui::Bounds{{static_cast<float>(i * 100), 0}, {100, 28}});
  const ui::Bounds plus{{520, 0}, {28, 28}};
  const std::vector<bool> two_pinned{true, true, false, false, false};
  struct Case {
    std::vector<bool> pinned;
    float x;
    std::size_t slot;
  };
  const Case cases[] = {
      {std::vector<bool>(5, false), 240, 2},
      {std::vector<bool>(5, false), 260, 3},
      {std::vector<bool>(5, false), 530, 5},  // over the "+": the end
      {std::vector<bool>(5, false), 505, 5},  // past the last chip's middle
      {two_pinned, 10, 2},                    // over the pinned tabs: after them
      {two_pinned, 340, 3},
      {two_pinned, 360, 4},
  };
  for (const auto& c : cases) EXPECT_EQ(page_drop_index(c.pinned, boxes, plus, c.x), c.slot) << c.x;
}

}  // namespace
}  // namespace app_tabs_test

#include "theme/theme.hpp"
#include "ui/testing.hpp"

namespace app_tabs_test {

namespace {

// The strip over a set of its own, as the root view drives it.
class StripHost {
 public:
  StripHost() : set(make({{"p", true}, {"a", false}, {"b", false}, {"c", false}}, "a")) {}
  state::AppTabs set;
  std::optional<std::size_t> drop;
  ui::ScrollHandle scroll;
  std::shared_ptr<ui::Bounds> plus = std::make_shared<ui::Bounds>();
  std::vector<std::string> closed;
  std::vector<std::pair<std::string, bool>> pin_clicks;  // id, the pinned state the menu showed
  std::size_t held = 0;
  std::optional<StripInputs::Debug> debug;
  int released = 0;
  std::set<std::string> blocked;
  bool sidebar_hidden = false, context_shown = false;
  std::vector<std::pair<records::SavedPage, std::optional<std::size_t>>> dropped;  // page, slot

  std::vector<bool> pinned() const {
    std::vector<bool> out;
    for (const auto& t : set.tabs) out.push_back(t.pinned);
    return out;
  }
  std::vector<ui::Bounds> boxes() const {
    std::vector<ui::Bounds> out;
    for (std::size_t i = 0; i < set.tabs.size(); ++i)
      if (auto b = scroll.bounds_for_item(i)) out.push_back(*b);
    return out;
  }

  ui::AnyElement render(ui::Window& window, ui::Context<StripHost>& cx) {
    StripInputs in;
    for (const auto& t : set.tabs) {
      in.tabs.push_back({t.id, "Tab " + t.id, "space", t.pinned, t.id == set.active});
      in.tabs.back().blocked = blocked.contains(t.id);
    }
    in.drop_index = window.has_active_drag() ? drop : std::nullopt;
    in.scroll = scroll;
    in.plus_box = plus;
    in.held_slots = held;
    in.sidebar_hidden = sidebar_hidden;
    in.context_shown = context_shown;
    in.debug = debug;
    auto weak = cx.weak_view();
    in.on_release_held = [weak](ui::Window&, ui::App& a) {
      (void)weak.update(a, [&](StripHost& h, ui::Context<StripHost>&) { ++h.released; });
    };
    in.on_select = [weak](const std::string& id, ui::Window&, ui::App& a) {
      (void)weak.update(a, [&](StripHost& h, ui::Context<StripHost>& hcx) {
        (void)h.set.select(id);
        hcx.notify();
      });
    };
    in.on_close = [weak](const std::string& id, ui::Window&, ui::App& a) {
      (void)weak.update(a, [&](StripHost& h, ui::Context<StripHost>& hcx) {
        if (h.set.close(id)) h.closed.push_back(id);
        hcx.notify();
      });
    };
    // The menu's pin entry, as the root view builds it: it acts on the state the chip showed.
    in.tab_menu = [weak](const std::string& id, bool shown_pinned, bool, ui::Window&, ui::App&) {
      std::vector<views::menu::MenuEntry> out;
      out.push_back(views::menu::MenuEntry::item(shown_pinned ? "Unpin tab" : "Pin tab")
                        .on_select([weak, id, shown_pinned](ui::Window&, ui::App& a) {
                          (void)weak.update(a, [&](StripHost& h, ui::Context<StripHost>& hcx) {
                            h.pin_clicks.emplace_back(id, shown_pinned);
                            (void)h.set.toggle_pinned(id, shown_pinned);
                            hcx.notify();
                          });
                        }));
      return out;
    };
    // As the root view does: a place only while the pointer is over the strip.
    in.on_drag_move = [weak](const AppTabDrag& d, std::optional<ui::Point> p, ui::Window&, ui::App& a) {
      (void)weak.update(a, [&](StripHost& h, ui::Context<StripHost>& hcx) {
        h.drop = p ? tab_drop_index(h.pinned(), *index_of(h.set, d.id), h.boxes(), *h.plus, p->x) : std::nullopt;
        hcx.notify();
      });
    };
    in.on_drop = [weak](const AppTabDrag& d, ui::Window&, ui::App& a) {
      (void)weak.update(a, [&](StripHost& h, ui::Context<StripHost>& hcx) {
        const auto to = h.drop;
        h.drop.reset();
        const auto from = index_of(h.set, d.id);
        if (to && from) move_app_tab(h.set, d.id, move_target(*from, *to));
        hcx.notify();
      });
    };
    in.on_page_drag_move = [weak](const records::SavedPage&, std::optional<ui::Point> p, ui::Window&, ui::App& a) {
      (void)weak.update(a, [&](StripHost& h, ui::Context<StripHost>& hcx) {
        h.drop = p ? std::optional(page_drop_index(h.pinned(), h.boxes(), *h.plus, p->x)) : std::nullopt;
        hcx.notify();
      });
    };
    in.on_page_drop = [weak](const records::SavedPage& page, ui::Window&, ui::App& a) {
      (void)weak.update(a, [&](StripHost& h, ui::Context<StripHost>& hcx) {
        h.dropped.emplace_back(page, std::exchange(h.drop, std::nullopt));
        hcx.notify();
      });
    };
    auto strip = render_tab_strip(cx.app(), std::move(in));
    // Things that drag a page from elsewhere in the window.
    auto source = [](std::string id) { return ui::div().id(std::move(id)).w(ui::px(120)).h(ui::px(24)); };
    auto sidebar_row = [&](std::string id, decltype(views::sidebar::SidebarDrag::item) item) {
      auto label = std::make_shared<const std::string>(id);
      return source(std::move(id))
          .on_drag<views::sidebar::SidebarDrag>(views::sidebar::SidebarDrag{std::move(item), label},
                                           [](const views::sidebar::SidebarDrag& d, ui::Point, ui::Window&, ui::App& a) {
                                             return views::menu::build_page_ghost(*d.label, a);
                                           });
    };
    auto sources =
        ui::div()
            .flex_row()
            .gap(ui::px(20))
            .mt(ui::px(20))
            .child(source("page-link").on_drag<views::menu::PageDrag>(
                views::menu::PageDrag{records::saved_page::Graph{}, "Graph"},
                [](const views::menu::PageDrag& d, ui::Point, ui::Window&, ui::App& a) {
                  return views::menu::build_page_ghost(d.title, a);
                }))
            .child(source("issue-row").on_drag<views::pages::issues::IssueDrag>(
                views::pages::issues::IssueDrag{"i7", "Fix login"},
                [](const views::pages::issues::IssueDrag& d, ui::Point, ui::Window&, ui::App& a) {
                  return views::menu::build_page_ghost(d.title, a);
                }))
            .child(source("sidebar-pane-row")
                       .on_drag<views::sidebar::TabPaneRef>(
                           views::sidebar::TabPaneRef{"s1", "t2", "p3"},
                           [](const views::sidebar::TabPaneRef&, ui::Point, ui::Window&, ui::App& a) {
                             return views::menu::build_page_ghost("Space", a);
                           }))
            .child(sidebar_row("sidebar-tab-row", views::sidebar::drag::Tab{"s1", "t2"}))
            .child(sidebar_row("sidebar-folder-row", views::sidebar::drag::Document{"f1", "w1", records::DocumentKind::Folder}));
    return ui::div().size_full().flex_col().child(strip ? std::move(*strip) : ui::AnyElement()).child(std::move(sources));
  }
};

TEST(AppTabStrip, ChipsSwitchCloseAndDragIntoPlace) {
  ui::harness::TestApp t;
  auto [w, view] = t.open<StripHost>({900, 120}, [](ui::Context<StripHost>&) { return StripHost(); });
  ASSERT_TRUE(w.find("app-tab-a") && w.find("app-tab-p") && w.find("app-tab-new"));
  EXPECT_FALSE(w.find("app-tab-close-p"));  // a pinned tab shows its icon only
  EXPECT_TRUE(w.find_text("Tab b"));
  (void)w.save_png(std::string(VASDEL_BINARY_DIR) + "/views-chat-app-tabs-dark.png");

  EXPECT_TRUE(w.click("app-tab-b"));
  w.draw();
  EXPECT_EQ(view.read(t.app()).set.active, "b");

  // Drag "a" past "c": it lands last.
  const auto a = *w.bounds("app-tab-a");
  const auto c = *w.bounds("app-tab-c");
  w.drag({a.left() + 20, a.top() + 14}, {c.right() - 10, c.top() + 14});
  w.draw();
  EXPECT_EQ(order(view.read(t.app()).set), "p,b,c,a");

  w.mouse_move({w.bounds("app-tab-c")->left() + 30, 20});
  // The control holds the 16 × 16 button the click lands on.
  const auto button = w.bounds("app-tab-close-button-c");
  ASSERT_TRUE(button && w.bounds("app-tab-close-c"));
  EXPECT_FLOAT_EQ(button->size.width, 16);
  EXPECT_FLOAT_EQ(button->size.height, 16);
  EXPECT_TRUE(w.click("app-tab-close-button-c"));
  w.draw();
  EXPECT_EQ(order(view.read(t.app()).set), "p,b,a");
  EXPECT_EQ(view.read(t.app()).set.active, "b");  // closing another tab leaves the current one

  theme::ThemeSetting s;
  s.mode.kind = records::ThemeMode::Kind::Light;
  theme::install_setting(t.app(), s, false);
  w.window().refresh();
  w.draw();
  (void)w.save_png(std::string(VASDEL_BINARY_DIR) + "/views-chat-app-tabs-light.png");
}

// The strip hands the tab's menu the pinned state its chip showed, so a menu left open while the
// tab was pinned elsewhere does not pin it again or unpin it.
TEST(AppTabStrip, ThePinEntryActsOnTheStateItsMenuShowed) {
  ui::harness::TestApp t;
  auto [w, view] = t.open<StripHost>({900, 160}, [](ui::Context<StripHost>&) { return StripHost(); });
  const auto pinned = [&](const std::string& id) {
    for (const auto& tab : view.read(t.app()).set.tabs)
      if (tab.id == id) return tab.pinned;
    return false;
  };
  w.click(w.bounds("app-tab-a")->center(), ui::MouseButton::Right);
  w.draw();
  ASSERT_TRUE(w.find("menu-row-Pin tab"));
  // The tab is pinned while its menu stands open.
  view.update(t.app(), [](StripHost& h, ui::Context<StripHost>& hcx) {
    (void)h.set.toggle_pinned("a", false);
    hcx.notify();
  });
  w.draw();
  ASSERT_TRUE(w.click("menu-row-Pin tab"));
  w.draw();
  using Clicks = std::vector<std::pair<std::string, bool>>;
  EXPECT_EQ(view.read(t.app()).pin_clicks, (Clicks{{"a", false}}));
  EXPECT_TRUE(pinned("a"));
  EXPECT_EQ(order(view.read(t.app()).set), "p,a,b,c");
  // A fresh menu offers the other way, and it works.
  w.click(w.bounds("app-tab-a")->center(), ui::MouseButton::Right);
  w.draw();
  ASSERT_TRUE(w.click("menu-row-Unpin tab"));
  w.draw();
  EXPECT_EQ(view.read(t.app()).pin_clicks, (Clicks{{"a", false}, {"a", true}}));
  EXPECT_FALSE(pinned("a"));
  EXPECT_EQ(order(view.read(t.app()).set), "p,a,b,c");
}

// The chip that follows a dragged tab: a 28 px pill raised by the two large shadows, as high with
// an empty title as with a long one.
TEST(AppTabStrip, TheDragGhostIsARaisedPillOfOneHeight) {
  for (const std::string title : {"Fix the login timeout on slow networks", ""}) {
    ui::harness::TestApp t;
    auto [w, view] = t.open<TabGhost>({400, 80}, [&](ui::Context<TabGhost>&) { return TabGhost{title}; });
    const auto ghost = w.find("tab-ghost");
    ASSERT_TRUE(ghost && ghost->style) << title;
    EXPECT_EQ(ghost->style->box_shadows.size(), 2u) << title;
    EXPECT_FLOAT_EQ(ghost->bounds.size.height, 28.0f) << title;
  }
}

// Held slots stand where closed chips were, as wide as an unpinned chip; a scroll over the list or
// the pointer leaving it asks for them to go; the debug line states the strip's counts after the
// tab list.
TEST(AppTabStrip, HeldSlotsKeepChipWidthsAndTheDebugLineCountsThem) {
  ui::harness::TestApp t;
  // The layout report goes to the standard error stream, once while the strip stays as it is.
  testing::internal::CaptureStderr();
  auto [w, view] = t.open<StripHost>({1800, 120}, [](ui::Context<StripHost>&) {
    StripHost h;
    h.held = 2;
    h.debug = StripInputs::Debug{false, true};
    return h;
  });
  const auto chip = w.bounds("app-tab-a");
  ASSERT_TRUE(chip);
  for (const std::string slot : {"app-tab-held-0", "app-tab-held-1"}) {
    const auto b = w.bounds(slot);
    ASSERT_TRUE(b) << slot;
    EXPECT_FLOAT_EQ(b->size.width, chip->size.width) << slot;
  }
  EXPECT_FALSE(w.find("app-tab-held-2"));
  w.draw();
  w.draw();
  const std::string report = testing::internal::GetCapturedStderr();
  const std::string start = "app tabs: dragging=false tabs=4 unpinned=3 kept=true held=2 tracked=4 list=[";
  EXPECT_NE(report.find(start), std::string::npos) << report;
  EXPECT_EQ(report.find(start), report.rfind(start)) << report;
  // The counts are drawn too, after the tab list.
  const auto drawn = w.find_text("dragging=false tabs=4 unpinned=3 kept=true held=2");
  ASSERT_TRUE(drawn);
  const auto list = *w.bounds("app-tab-list");
  EXPECT_GE(drawn->bounds.left(), list.left() + list.size.width);
  EXPECT_TRUE(w.bounds("app-tabs")->contains(drawn->bounds.center()));

  w.scroll_pixels(chip->center(), {0, -20});
  w.draw();
  EXPECT_EQ(view.read(t.app()).released, 1);
  w.mouse_move(chip->center());
  w.mouse_move({chip->center().x, 110});
  w.draw();
  EXPECT_EQ(view.read(t.app()).released, 2);
}

TEST(AppTabStrip, TheLayoutReportNamesEdgesInWholePixelsAndTheGapAfterTheLastChip) {
  using views::app_tabs::probe_line;
  const ui::Bounds list{{0.4f, 8}, {300, 32}}, plus{{230.4f, 10}, {28, 28}};
  EXPECT_EQ(probe_line("S", {ui::Bounds{{10, 8}, {100, 28}}, ui::Bounds{{114.2f, 8}, {99.6f, 28}}}, list, 12.4f, 80.6f, plus),
            "app tabs: S tracked=2 list=[0..300] scroll=12 max=81 last_tab_right=Some(214.0) plus=[230..258] gap=Some(16.0)");
  EXPECT_EQ(probe_line("S", {}, list, 0, 0, plus),
            "app tabs: S tracked=0 list=[0..300] scroll=0 max=0 last_tab_right=None plus=[230..258] gap=None");
  // A line like the last one written is not written again.
  testing::internal::CaptureStderr();
  views::app::print_changed_debug_line("app tabs: probe one");
  views::app::print_changed_debug_line("app tabs: probe one");
  views::app::print_changed_debug_line("app tabs: probe two");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "app tabs: probe one\napp tabs: probe two\n");
}

// In a strip too narrow for every chip at its 220, the unpinned chips give way alike down to 110
// (the pinned one keeps its size), and past that the list scrolls; with room they stay at 220.
TEST(AppTabStrip, UnpinnedChipsShrinkAlikeInACrowdedStrip) {
  struct Case {
    float window;
    float min_width, max_width;
  };
  for (const Case& c : {Case{1800, 220, 220}, Case{560, 111, 219}, Case{400, 110, 110}}) {
    ui::harness::TestApp t;
    auto [w, view] = t.open<StripHost>({c.window, 120}, [](ui::Context<StripHost>&) { return StripHost(); });
    const auto pinned = w.bounds("app-tab-p");
    ASSERT_TRUE(pinned) << c.window;
    const float pinned_width = pinned->size.width;
    std::vector<float> widths;
    for (const std::string id : {"a", "b", "c"}) {
      const auto chip = w.bounds("app-tab-" + id);
      ASSERT_TRUE(chip) << id << " at " << c.window;
      widths.push_back(chip->size.width);
      EXPECT_GE(chip->size.width, c.min_width) << id << " at " << c.window;
      EXPECT_LE(chip->size.width, c.max_width) << id << " at " << c.window;
    }
    EXPECT_FLOAT_EQ(widths[0], widths[2]) << c.window;
    // The pinned chip is as wide at every window size: its icon and padding.
    EXPECT_LT(pinned_width, 40) << c.window;
    if (c.window == 560) {
      // The close control's fill as painted: how opaque it is, nothing when it is not drawn.
      const auto close_icon_opacity = [&]() -> std::optional<float> {
        const auto control = w.bounds("app-tab-close-b");
        if (!control) return std::nullopt;
        std::vector<float> stack{1.0f};
        for (const auto& op : w.window().scene().ops()) {
          if (const auto* push = std::get_if<ui::draw::PushOpacity>(&op)) stack.push_back(stack.back() * push->opacity);
          else if (std::holds_alternative<ui::draw::PopOpacity>(op) && stack.size() > 1) stack.pop_back();
          else if (const auto* quad = std::get_if<ui::draw::Quad>(&op); quad && quad->bounds == *control)
            return stack.back();
        }
        return std::nullopt;
      };
      w.mouse_move({c.window - 5, 110});
      w.draw();
      EXPECT_EQ(close_icon_opacity().value_or(0), 0.0f) << "hidden while the pointer is elsewhere";
      // Hovered, the close control stands at the chip's right end over the title's end.
      const auto b = *w.bounds("app-tab-b");
      w.mouse_move(b.center());
      w.draw();
      EXPECT_EQ(close_icon_opacity(), std::optional<float>(1.0f));
      const auto close = w.bounds("app-tab-close-button-b");
      ASSERT_TRUE(close);
      EXPECT_NEAR(b.right() - close->right(), 4 + 0.0f, 1.0f);
      (void)w.save_png(std::string(VASDEL_BINARY_DIR) + "/views-chat-app-tabs-crowded.png");
    }
  }
}

// The strip lines up with the page card: half a rem from the window's edge on the left only while
// the sidebar is hidden, and on the right unless the context panel stands there.
TEST(AppTabStrip, ItsMarginsFollowTheSidebarAndTheContextPanel) {
  struct Case {
    bool sidebar_hidden, context_shown;
    float left, right_gap;
  };
  for (const Case& c : {Case{false, false, 0, 8}, Case{true, false, 8, 8}, Case{false, true, 0, 0}, Case{true, true, 8, 0}}) {
    ui::harness::TestApp t;
    auto [w, view] = t.open<StripHost>({900, 120}, [&](ui::Context<StripHost>&) {
      StripHost h;
      h.sidebar_hidden = c.sidebar_hidden;
      h.context_shown = c.context_shown;
      return h;
    });
    const auto strip = w.bounds("app-tabs");
    ASSERT_TRUE(strip);
    EXPECT_FLOAT_EQ(strip->left(), c.left) << c.sidebar_hidden << c.context_shown;
    EXPECT_FLOAT_EQ(900 - strip->right(), c.right_gap) << c.sidebar_hidden << c.context_shown;
    EXPECT_FLOAT_EQ(strip->top(), 8) << c.sidebar_hidden << c.context_shown;
  }
}

// A page link, an issue row or a sidebar pane row dropped between two chips opens there; dropped
// over the "+", at the end.
TEST(AppTabStrip, PagesDraggedFromElsewhereDropWhereThePointerIs) {
  ui::harness::TestApp t;
  auto [w, view] = t.open<StripHost>({900, 160}, [](ui::Context<StripHost>&) { return StripHost(); });
  const auto b = *w.bounds("app-tab-b");
  const auto from_link = w.bounds("page-link")->center();
  w.drag(from_link, {b.left() + 10, b.top() + 14});
  w.draw();
  const auto plus = *w.bounds("app-tab-new");
  w.drag(w.bounds("issue-row")->center(), plus.center());
  w.draw();
  w.drag(w.bounds("sidebar-pane-row")->center(), {b.left() + 10, b.top() + 14});
  w.draw();
  const auto& dropped = view.read(t.app()).dropped;
  ASSERT_EQ(dropped.size(), 3u);
  EXPECT_EQ(dropped[0].first, records::SavedPage(records::saved_page::Graph{}));
  EXPECT_EQ(dropped[0].second, std::optional<std::size_t>(2));  // before "b", after "p" and "a"
  EXPECT_EQ(dropped[1].first, records::SavedPage(records::saved_page::Issue{"i7"}));
  EXPECT_EQ(dropped[1].second, std::optional<std::size_t>(4));
  // The pane row names its space at that tab and pane.
  EXPECT_EQ(dropped[2].first, records::SavedPage(records::saved_page::Space{"s1", "t2", "p3"}));
  EXPECT_EQ(dropped[2].second, std::optional<std::size_t>(2));
}

// A place on the strip is marked only while the pointer is over the strip's box: a tab or a page
// dragged along the strip and then off it, below or to either side, marks none and drops nowhere.
TEST(AppTabStrip, APlaceIsMarkedOnlyWhileThePointerIsOverTheStrip) {
  ui::harness::TestApp t;
  auto [w, view] = t.open<StripHost>({900, 160}, [](ui::Context<StripHost>&) { return StripHost(); });
  const auto strip = *w.bounds("app-tabs");
  const auto c = *w.bounds("app-tab-c");
  struct Case {
    const char* source;  // the chip or element the drag starts on
    ui::Point off;       // where the pointer leaves to
  };
  for (const Case& k : {Case{"app-tab-a", {c.right() - 10, strip.bottom() + 6}},
                        Case{"app-tab-a", {strip.right() + 4, c.center().y}},
                        Case{"page-link", {c.right() - 10, strip.bottom() + 6}}}) {
    SCOPED_TRACE(std::string(k.source) + " to " + std::to_string(k.off.x) + "," + std::to_string(k.off.y));
    const auto from = w.bounds(k.source)->center();
    w.mouse_move(from);
    w.mouse_down(from);
    const ui::Point over{c.right() - 10, c.center().y};
    for (int i = 1; i <= 8; ++i)
      w.mouse_move({from.x + (over.x - from.x) * float(i) / 8, from.y + (over.y - from.y) * float(i) / 8},
                   ui::MouseButton::Left);
    w.draw();
    EXPECT_TRUE(view.read(t.app()).drop);  // over the strip: a place
    w.mouse_move(k.off, ui::MouseButton::Left);
    w.draw();
    EXPECT_FALSE(view.read(t.app()).drop);  // off it: none
    w.mouse_up(k.off);
    w.draw();
  }
  EXPECT_EQ(order(view.read(t.app()).set), "p,a,b,c");
  EXPECT_TRUE(view.read(t.app()).dropped.empty());
}

// A sidebar row names the page a drop on the strip opens: a space or worktree at no tab, a space's
// tab at that tab, a document; a folder and the rows that name no page open nothing.
TEST(AppTabStrip, ASidebarRowOpensThePageItNames) {
  using records::SavedPage;
  namespace drag = views::sidebar::drag;
  using Page = std::optional<SavedPage>;
  const Page nothing;
  struct Case {
    decltype(views::sidebar::SidebarDrag::item) item;
    Page page;
  };
  const Case cases[] = {
      {drag::Space{"s1"}, SavedPage(records::saved_page::Space{"s1", std::nullopt, std::nullopt})},
      {drag::Worktree{"s1-wt"}, SavedPage(records::saved_page::Space{"s1-wt", std::nullopt, std::nullopt})},
      {drag::Tab{"s1", "t2"}, SavedPage(records::saved_page::Space{"s1", "t2", std::nullopt})},
      {drag::Document{"d1", "w1", records::DocumentKind::Document}, SavedPage(records::saved_page::Document{"d1"})},
      {drag::Document{"f1", "w1", records::DocumentKind::Folder}, nothing},
      {drag::Group{"g1"}, nothing},
      {drag::Workspace{"w1"}, nothing},
      {drag::Section{"spaces"}, nothing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item.index());
    EXPECT_EQ(views::sidebar::drag_payload_to_saved_page(views::sidebar::SidebarDrag{c.item, nullptr}), c.page);
  }

  ui::harness::TestApp t;
  auto [w, view] = t.open<StripHost>({900, 160}, [](ui::Context<StripHost>&) { return StripHost(); });
  const auto b = *w.bounds("app-tab-b");
  // A folder dragged over the strip marks no place and opens nothing.
  w.mouse_move(w.bounds("sidebar-folder-row")->center());
  w.mouse_down(w.bounds("sidebar-folder-row")->center());
  for (int i = 1; i <= 8; ++i)
    w.mouse_move({b.left() + 10, b.top() + 14 + float(8 - i) * 10}, ui::MouseButton::Left);
  w.draw();
  EXPECT_FALSE(view.read(t.app()).drop);
  w.mouse_up({b.left() + 10, b.top() + 14});
  w.draw();
  EXPECT_TRUE(view.read(t.app()).dropped.empty());
  // A tab row dropped before "b" opens its space at that tab there.
  w.drag(w.bounds("sidebar-tab-row")->center(), {b.left() + 10, b.top() + 14});
  w.draw();
  const auto& dropped = view.read(t.app()).dropped;
  ASSERT_EQ(dropped.size(), 1u);
  EXPECT_EQ(dropped[0].first, SavedPage(records::saved_page::Space{"s1", "t2", std::nullopt}));
  EXPECT_EQ(dropped[0].second, std::optional<std::size_t>(2));
}

// A tab whose agent waits for the user carries a 6 px dot centred on its page icon's top right
// corner; the others carry none.
TEST(AppTabStrip, ABlockedAgentsTabCarriesADotOnItsIcon) {
  ui::harness::TestApp t;
  auto [w, view] = t.open<StripHost>({900, 120}, [](ui::Context<StripHost>&) {
    StripHost h;
    h.blocked = {"b"};
    return h;
  });
  const auto icon = w.bounds("app-tab-icon-b");
  const auto dot = w.bounds("app-tab-blocked-b");
  ASSERT_TRUE(icon && dot);
  EXPECT_FLOAT_EQ(dot->size.width, 6);
  EXPECT_FLOAT_EQ(dot->center().x, icon->right());
  EXPECT_FLOAT_EQ(dot->center().y, icon->top());
  for (const std::string other : {"p", "a", "c"}) EXPECT_FALSE(w.find("app-tab-blocked-" + other)) << other;
}

}  // namespace

}  // namespace app_tabs_test

namespace app_tabs_test {
namespace {

// Chips that no longer fit at their least width scroll inside the tab list: the "+" after it stays
// whole inside the strip, and the last chip can be scrolled into sight.
TEST(AppTabStrip, TheNewTabButtonStaysInSightWhenTheChipsDoNotFit) {
  for (const float width : {900.0f, 400.0f, 300.0f}) {
    SCOPED_TRACE(width);
    ui::harness::TestApp t;
    auto [w, view] = t.open<StripHost>({width, 120}, [](ui::Context<StripHost>&) { return StripHost(); });
    const auto strip = w.bounds("app-tabs");
    const auto plus = w.bounds("app-tab-new");
    const auto list = w.bounds("app-tab-list");
    ASSERT_TRUE(strip && plus && list);
    EXPECT_LE(plus->right(), strip->right());
    EXPECT_LE(strip->right(), width);
    EXPECT_LE(list->right(), plus->left());
  }
}

}  // namespace
}  // namespace app_tabs_test
