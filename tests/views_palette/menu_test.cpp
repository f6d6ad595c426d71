// Popup menus built from entry lists: rows, toggles, done texts, chords, submenus with hover
// intent and aim tolerance, dismissal, and the geometry behind them.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "theme/kit.hpp"
#include "ui/scene.hpp"
#include "theme/theme.hpp"
#include "view_harness.hpp"
#include "views/menu/copy_entry.hpp"
#include "views/menu/page_link.hpp"
#include "views/menu/popup.hpp"

namespace menu_test {

namespace {

using namespace std::chrono_literals;
using views::menu::Check;
using views::menu::MenuEntry;

// A panel that opens its menu where it is right-clicked, and under its wide button when that is
// clicked, and draws it from its slot.
struct MenuHost {
  std::function<std::vector<MenuEntry>()> entries;
  std::optional<views::menu::OpenMenu> menu;
  int dismissed = 0;
  std::optional<float> width;  // a fixed-width menu when set
  std::shared_ptr<ui::Bounds> button = std::make_shared<ui::Bounds>();

  static void forget_menu(MenuHost& h) {
    h.menu.reset();
    ++h.dismissed;
  }
  void show(views::menu::OpenMenu opened, ui::Context<MenuHost>& cx) {
    views::ui::close_menu_slot(menu);
    menu = std::move(opened);
    cx.notify();
  }

  ui::AnyElement render(ui::Window&, ui::Context<MenuHost>& cx) {
    const auto colors = theme::get_or_build_current(cx.app());
    auto wide_button =
        ui::div()
            .id("wide-button")
            .absolute()
            .top(ui::px(520))
            .left(ui::px(40))
            .w(ui::px(400))
            .h(ui::px(28))
            .child(ui::canvas([cell = button](ui::Bounds b, ui::Window&, ui::App&) { *cell = b; })
                       .absolute()
                       .inset(ui::px(0)))
            .on_click(
                cx.listener([](MenuHost& h, const ui::ClickEvent&, ui::Window& w, ui::Context<MenuHost>& cx) {
                  // Opens above the button, from its left end.
                  const ui::Point at{h.button->left(), h.button->top() - 4};
                  if (views::menu::consume_recent_dismissal(cx.app(), at)) return;
                  auto opened =
                      views::menu::open_popup_menu(at, h.width, h.entries(), w, cx, &MenuHost::forget_menu);
                  views::menu::anchor_menu(opened, ui::Corner::BottomLeft, cx.app());
                  h.show(std::move(opened), cx);
                }));
    return ui::div()
        .id("panel")
        .size_full()
        .relative()
        .bg(theme::to_ui(colors->panel()))
        .child(std::move(wide_button))
        .on_mouse_down(ui::MouseButton::Right, cx.listener([](MenuHost& h, const ui::MouseDownEvent& ev,
                                                              ui::Window& w, ui::Context<MenuHost>& cx) {
          if (views::menu::consume_recent_dismissal(cx.app(), ev.position)) return;
          h.show(
              views::menu::open_popup_menu(ev.position, h.width, h.entries(), w, cx, &MenuHost::forget_menu),
              cx);
        }))
        .child(views::ui::render_open_menu(cx.app(), menu));
  }
};

struct Counts {
  int open = 0, wrap_runs = 0, copied = 0, deleted = 0, moved_inbox = 0, chord_ran = 0, pinned = 0;
  bool wrap = false, pin_allowed = false;
};

std::vector<MenuEntry> sample_entries(Counts& c) {
  std::vector<MenuEntry> out;
  out.push_back(MenuEntry::heading_item("Space"));
  out.push_back(MenuEntry::item("Open")
                    .with_icon(views::menu::MenuIcon::named("open"))
                    .with_chord("g o")
                    .on_select([&c](ui::Window&, ui::App&) { ++c.open; }));
  out.push_back(MenuEntry::item("Wrap lines")
                    .with_state([&c](ui::Window&) { return views::menu::EntryState{c.wrap, false}; })
                    .on_toggle([&c](ui::Window&, ui::App&) {
                      ++c.wrap_runs;
                      c.wrap = !c.wrap;
                    }));
  out.push_back(MenuEntry::item("Copy link").with_confirmation("Copied").with_detail("2m ago").on_select(
      [&c](ui::Window&, ui::App&) { ++c.copied; }));
  out.push_back(MenuEntry::separator());
  out.push_back(MenuEntry::item("Move to")
                    .with_chord("m t")
                    .with_children({MenuEntry::item("Inbox").with_check(true).on_select(
                                        [&c](ui::Window&, ui::App&) { ++c.moved_inbox; }),
                                    MenuEntry::item("Archive").with_description("Hidden from the sidebar")}));
  out.push_back(MenuEntry::item("Labels").with_children({MenuEntry::item("Bug"), MenuEntry::item("Feature")}));
  out.push_back(MenuEntry::separator());
  // Not a toggle, and its query says whether it can be chosen now.
  out.push_back(MenuEntry::item("Pin")
                    .with_state([&c](ui::Window&) { return views::menu::EntryState{false, !c.pin_allowed}; })
                    .on_select([&c](ui::Window&, ui::App&) { ++c.pinned; }));
  out.push_back(MenuEntry::item("Delete").as_danger().as_disabled().on_select([&c](ui::Window&, ui::App&) { ++c.deleted; }));
  out.push_back(MenuEntry::separator());
  return out;
}

struct Fixture {
  views_test::ViewHarness h;
  Counts counts;
  ui::View<MenuHost> view;  // set by open(), before the window
  ui::harness::TestWindow window;

  Fixture() : window(open()) {}
  ui::harness::TestWindow open() {
    auto [w, v] = h.open<MenuHost>([this](auto&) { return MenuHost{[this] { return sample_entries(counts); }, {}, 0, std::nullopt}; },
                                   ui::Size{900, 600});
    view = v;
    return w;
  }
  const MenuHost& host() { return view.read(h.app()); }
  void right_click(ui::Point p) {
    window.mouse_down(p, ui::MouseButton::Right);
    window.mouse_up(p, ui::MouseButton::Right);
    h.run_until_idle();
  }
  ui::Point centre(const std::string& id) {
    auto b = window.bounds(id);
    EXPECT_TRUE(b.has_value()) << id;
    return b ? b->center() : ui::Point{};
  }
  // Lets posted work and deferred steps run; the menus' own delays are timers, not waited for.
  void settle() { ASSERT_TRUE(h.run_until_step_drawn(window)); }
  void light() { h.show_theme(window, records::ThemeMode::Kind::Light); }
};

TEST(PopupMenu, RowsDrawTheirPartsAndSeparatorsAreNormalised) {
  Fixture f;
  f.right_click({40, 40});
  ASSERT_TRUE(f.host().menu.has_value());
  EXPECT_EQ(views::menu::open_menu_count(f.h.app()), 1u);
  for (const char* id : {"menu-row-Open", "menu-row-Wrap lines", "menu-row-Copy link", "menu-row-Move to",
                         "menu-row-Delete", "menu-label-Space"})
    EXPECT_TRUE(f.window.find(id)) << id;
  EXPECT_TRUE(f.window.find_text("G then O"));
  EXPECT_TRUE(f.window.find_text("2m ago"));
  // Rows are 30 high, at least 208 wide, and start at the press.
  const auto open = *f.window.bounds("menu-row-Open");
  EXPECT_NEAR(open.size.height, 30, 0.5);
  EXPECT_GE(open.size.width, 208 - 16);
  const auto menu = *f.window.bounds("popup-menu");
  EXPECT_GE(menu.size.width, 208);
  EXPECT_NEAR(menu.left(), 40, 0.5);
  EXPECT_NEAR(menu.top(), 40, 0.5);
  // The trailing separator is dropped: the menu ends with the disabled row.
  EXPECT_LT(menu.bottom() - f.window.bounds("menu-row-Delete")->bottom(), 10);
  (void)f.window.save_png(VASDEL_BINARY_DIR "/views-menu-dark.png");
  f.light();
  (void)f.window.save_png(VASDEL_BINARY_DIR "/views-menu-light.png");
}

// A menu of a fixed width keeps every row but a separator 20 px (at zoom 100) inside it, and the
// inset grows with the zoom.
TEST(PopupMenu, FittingAFixedWidthLeavesSeparatorsAndNestedRowsAlone) {
  struct Case {
    float width, zoom_percent, row;
  };
  for (const auto& c : {Case{300, 100, 280}, Case{300, 150, 270}, Case{120, 50, 110}}) {
    std::vector<MenuEntry> entries;
    entries.push_back(MenuEntry::item("Open"));
    entries.push_back(MenuEntry::separator());
    entries.push_back(MenuEntry::item("Move to").with_children({MenuEntry::item("Inbox").with_width_limit(50)}));
    const auto fitted = views::menu::fit_entry_widths(std::move(entries), c.width, c.zoom_percent);
    ASSERT_EQ(fitted.size(), 3u);
    EXPECT_EQ(fitted[0].row_max_width, c.row) << c.zoom_percent;
    EXPECT_FALSE(fitted[1].row_max_width) << c.zoom_percent;
    EXPECT_EQ(fitted[2].row_max_width, c.row) << c.zoom_percent;
    EXPECT_EQ(fitted[2].children.at(0).row_max_width, 50) << "nested rows keep their own width";
  }
}

// A dropdown list's current choice sits on the hover colour while the pointer is elsewhere; the
// other choices keep their own look.
TEST(PopupMenu, TheCurrentChoiceShowsTheHoverColourAwayFromThePointer) {
  views_test::ViewHarness h;
  auto [w, v] = h.open<MenuHost>(
      [](auto&) {
        return MenuHost{[] {
                          std::vector<MenuEntry> out;
                          out.push_back(MenuEntry::item("Chime").as_choice(true).on_select([](ui::Window&, ui::App&) {}));
                          out.push_back(MenuEntry::item("Bell").as_choice(false).on_select([](ui::Window&, ui::App&) {}));
                          return out;
                        },
                        {}, 0, std::nullopt};
      },
      ui::Size{900, 600});
  w.mouse_down({40, 40}, ui::MouseButton::Right);
  w.mouse_up({40, 40}, ui::MouseButton::Right);
  h.run_until_idle();
  ASSERT_TRUE(v.read(h.app()).menu.has_value());
  w.mouse_move({800, 500});
  ASSERT_TRUE(h.run_until_step_drawn(w));
  const std::optional<ui::Fill> hover(theme::to_ui(theme::get_or_build_current(h.app())->hover()));
  ASSERT_TRUE(w.find("menu-row-Chime"));
  ASSERT_TRUE(w.find("menu-row-Bell"));
  EXPECT_EQ(w.find("menu-row-Chime")->style->background, hover);
  EXPECT_NE(w.find("menu-row-Bell")->style->background, hover);
}

TEST(PopupMenu, EntryRunsOnceAndClosesTheMenu) {
  Fixture f;
  f.right_click({40, 40});
  ASSERT_TRUE(f.window.click(std::string("menu-row-Open")));
  f.settle();
  EXPECT_EQ(f.counts.open, 1);
  EXPECT_FALSE(f.host().menu.has_value());
  EXPECT_FALSE(f.window.find("popup-menu"));
  EXPECT_EQ(f.host().dismissed, 1);
  EXPECT_EQ(views::menu::open_menu_count(f.h.app()), 0u);
}

TEST(PopupMenu, DisabledEntryNeverRuns) {
  Fixture f;
  f.right_click({40, 40});
  ASSERT_TRUE(f.window.click(std::string("menu-row-Delete")));
  f.settle();
  EXPECT_EQ(f.counts.deleted, 0);
  EXPECT_TRUE(f.host().menu.has_value());
}

// An entry whose query answers disabled is drawn disabled and so must not act when chosen, a
// toggle or not; once the query allows it, it runs and closes the menu as any other entry.
TEST(PopupMenu, AnEntryItsQueryDisablesNeverRuns) {
  Fixture f;
  f.right_click({40, 40});
  ASSERT_TRUE(f.window.click(std::string("menu-row-Pin")));
  f.settle();
  EXPECT_EQ(f.counts.pinned, 0);
  EXPECT_TRUE(f.host().menu.has_value());
  f.counts.pin_allowed = true;
  f.settle();
  ASSERT_TRUE(f.window.click(std::string("menu-row-Pin")));
  f.settle();
  EXPECT_EQ(f.counts.pinned, 1);
  EXPECT_FALSE(f.host().menu.has_value());
}

// An entry rebuilt in place (`e = std::move(e).as_disabled()`) keeps its parts: the setters give
// a new entry instead of a reference to the one being assigned.
TEST(PopupMenu, AnEntryRebuiltInPlaceKeepsItsParts) {
  auto entry = MenuEntry::item("Rename").with_detail("F2");
  entry = std::move(entry).as_disabled();
  entry = std::move(entry).with_tooltip("Not while it runs");
  EXPECT_EQ(entry.label, "Rename");
  EXPECT_EQ(entry.detail, "F2");
  EXPECT_TRUE(entry.disabled);
  EXPECT_EQ(entry.tooltip, "Not while it runs");
}

TEST(PopupMenu, ToggleStaysOpenAndItsCheckFollowsTheState) {
  Fixture f;
  f.right_click({40, 40});
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(f.window.click(std::string("menu-row-Wrap lines")));
    f.settle();
    EXPECT_EQ(f.counts.wrap_runs, i);
    EXPECT_TRUE(f.host().menu.has_value());
  }
  EXPECT_TRUE(f.counts.wrap);
  // The press flips it, before any release; the release that follows does not flip it back.
  const ui::Point on_toggle = f.centre("menu-row-Wrap lines");
  f.window.mouse_down(on_toggle, ui::MouseButton::Left);
  f.settle();
  EXPECT_EQ(f.counts.wrap_runs, 4);
  EXPECT_FALSE(f.counts.wrap);
  f.window.mouse_up(on_toggle, ui::MouseButton::Left);
  f.settle();
  EXPECT_EQ(f.counts.wrap_runs, 4);
  EXPECT_TRUE(f.host().menu.has_value());
  // An ordinary entry still waits for the release.
  const ui::Point on_open = f.centre("menu-row-Open");
  f.window.mouse_down(on_open, ui::MouseButton::Left);
  f.settle();
  EXPECT_EQ(f.counts.open, 0);
  EXPECT_TRUE(f.host().menu.has_value());
  f.window.mouse_up(on_open, ui::MouseButton::Left);
  f.settle();
  EXPECT_EQ(f.counts.open, 1);
  f.right_click({200, 100});  // away from the closed menu's anchor, which would not open again yet
  ASSERT_TRUE(f.host().menu.has_value());
  ASSERT_TRUE(f.window.click(std::string("menu-row-Wrap lines")));
  f.settle();
  EXPECT_TRUE(f.counts.wrap);
  // The check icon is drawn in the row while the state says checked.
  const auto row = *f.window.bounds("menu-row-Wrap lines");
  const auto checked_pixels = f.window.pixels();
  ASSERT_TRUE(f.window.click(std::string("menu-row-Wrap lines")));
  f.settle();
  EXPECT_FALSE(f.counts.wrap);
  const auto plain_pixels = f.window.pixels();
  int differ = 0;
  for (int x = static_cast<int>(row.right()) - 40; x < static_cast<int>(row.right()); ++x)
    for (int y = static_cast<int>(row.top()); y < static_cast<int>(row.bottom()); ++y)
      differ += checked_pixels.at(x, y) == plain_pixels.at(x, y) ? 0 : 1;
  EXPECT_GT(differ, 10);
}

TEST(PopupMenu, DoneTextShowsThenTheMenuClosesLater) {
  Fixture f;
  f.right_click({40, 40});
  ASSERT_TRUE(f.window.click(std::string("menu-row-Copy link")));
  f.settle();
  EXPECT_EQ(f.counts.copied, 1);
  EXPECT_TRUE(f.window.find_text("Copied"));
  EXPECT_TRUE(f.host().menu.has_value());
  ASSERT_TRUE(f.window.click(std::string("menu-row-Copy link")));  // ignored: already fired
  f.settle();
  EXPECT_EQ(f.counts.copied, 1);
  ASSERT_TRUE(f.h.run_until([&] { return !f.host().menu.has_value(); }, 2s));
}

// A copy entry puts its captured text on the clipboard as one plain-text item (an empty text
// too); one with a confirmation shows "Copied" and stays a moment, the others close at once.
TEST(PopupMenu, CopyEntriesPutTheirTextOnTheClipboard) {
  struct Case {
    const char* label;
    const char* text;
    std::optional<std::string> done;
  };
  const Case cases[] = {
      {"Copy path", "/src/web", "Copied"},
      {"Copy ID", "", std::nullopt},
      {"Copy link", "https://example.com/a b", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    views_test::ViewHarness h;
    h.app().clipboard().write_text("before");
    auto [w, v] = h.open<MenuHost>(
        [&](auto&) {
          return MenuHost{[&] { return std::vector<MenuEntry>{views::ui::make_copy_entry(c.label, c.text, c.done)}; },
                          {}, 0, std::nullopt};
        },
        ui::Size{600, 400});
    w.mouse_down({40, 40}, ui::MouseButton::Right);
    w.mouse_up({40, 40}, ui::MouseButton::Right);
    h.run_until_idle();
    ASSERT_TRUE(w.click("menu-row-" + std::string(c.label)));
    // The confirmation shows before its own delay closes the menu; without one it closes at once.
    ASSERT_TRUE(h.run_until(
        [&] {
          w.draw();
          return c.done ? w.find_text(*c.done).has_value() : !v.read(h.app()).menu.has_value();
        },
        2s));
    EXPECT_EQ(h.app().clipboard().read(), std::optional(ui::ClipboardItem::from_text(c.text)));
    EXPECT_EQ(v.read(h.app()).menu.has_value(), c.done.has_value());
    if (c.done) {
      EXPECT_TRUE(w.find_text(*c.done));
      EXPECT_TRUE(h.run_until([&] { return !v.read(h.app()).menu.has_value(); }, 2s));
    }
  }
}

// The press on a menu's own button (or next to a right-click menu's corner) dismisses the menu
// before its click arrives; that click would open the same menu again at the same anchor, and
// opens nothing. Wherever the button is pressed, its menu's anchor is the same.
TEST(PopupMenu, ThePressThatClosesAMenuDoesNotOpenItAgain) {
  Fixture f;
  const ui::Bounds button = *f.window.bounds("wide-button");
  const ui::Point near_end{button.left() + 10, button.center().y};
  const ui::Point far_end{button.right() - 10, button.center().y};  // 380 px from the menu's corner
  const ui::Point anchor{button.left(), button.top() - 4};
  auto left_click = [&](ui::Point p) {
    f.window.mouse_down(p);
    f.window.mouse_up(p);
    f.settle();
  };
  left_click(far_end);
  ASSERT_TRUE(f.host().menu.has_value());
  left_click(near_end);
  EXPECT_FALSE(f.host().menu.has_value())
      << "the press on the button closed its menu and its click did not reopen it";
  EXPECT_EQ(views::menu::open_menu_count(f.h.app()), 0u);
  EXPECT_FALSE(views::menu::last_menu_dismissal(f.h.app())) << "the refused click used the dismissal up";
  left_click(far_end);
  EXPECT_TRUE(f.host().menu.has_value()) << "the next click opens it";

  // Whatever closes the menu notes where it was anchored, not where the pointer was.
  EXPECT_TRUE(f.window.key("escape"));
  f.settle();
  ASSERT_FALSE(f.host().menu.has_value());
  const auto noted = views::menu::last_menu_dismissal(f.h.app());
  ASSERT_TRUE(noted);
  EXPECT_EQ(noted->point, anchor);

  // A right-click menu closed by a press just outside its corner: a right-click next to where it
  // was anchored opens nothing; the next one, or one well away from it, opens at once.
  f.right_click({100, 100});
  ASSERT_TRUE(f.host().menu.has_value());
  left_click({90, 90});
  EXPECT_FALSE(f.host().menu.has_value());
  f.right_click({95, 95});
  EXPECT_FALSE(f.host().menu.has_value());
  f.right_click({95, 95});
  EXPECT_TRUE(f.host().menu.has_value()) << "the dismissal was used up";
  EXPECT_EQ(f.host().menu->position, (ui::Point{95, 95}));
  left_click({700, 300});
  EXPECT_FALSE(f.host().menu.has_value());
  f.right_click({140, 90});
  EXPECT_TRUE(f.host().menu.has_value());
  EXPECT_EQ(f.host().menu->position, (ui::Point{140, 90}));
  f.right_click({700, 300});
  EXPECT_TRUE(f.host().menu.has_value()) << "a right-click away from the open menu moves it";
  EXPECT_EQ(f.host().menu->position, (ui::Point{700, 300}));
}

// The guard's own edges: less than 24 px x zoom on both axes, within half a second, once.
TEST(PopupMenu, TheReopenGuardTakesOnlyANearbyAnchorWithinHalfASecond) {
  views_test::ViewHarness h;
  const ui::Point press{300, 200};
  const core::Instant t0 = core::now();
  struct Case {
    std::string name;
    int zoom_percent;
    ui::Point click;
    std::chrono::milliseconds later;
    bool swallowed;
  } cases[] = {
      {"the same anchor 100 ms on", 100, press, 100ms, true},
      {"the same anchor 499 ms on", 100, press, 499ms, true},
      {"half a second on", 100, press, 500ms, false},
      {"600 ms on", 100, press, 600ms, false},
      {"one pixel away", 100, ui::Point{301, 200}, 100ms, true},
      {"23 px off on both axes", 100, ui::Point{277, 223}, 100ms, true},
      {"24 px off on one axis", 100, ui::Point{300, 224}, 100ms, false},
      {"30 px off on one axis", 100, ui::Point{300, 230}, 100ms, false},
      {"30 px off at 150 %", 150, ui::Point{330, 200}, 100ms, true},
      {"36 px off at 150 %", 150, ui::Point{300, 164}, 100ms, false},
      {"a clock that went back", 100, press, -50ms, true},
  };
  for (const auto& c : cases) {
    theme::set_ui_zoom_percent(h.app(), c.zoom_percent);
    views::menu::record_menu_dismissal(h.app(), press, t0);
    EXPECT_EQ(views::menu::consume_recent_dismissal(h.app(), c.click, t0 + c.later), c.swallowed) << c.name;
    // Swallowed: used up. Not swallowed: still there for the press itself.
    EXPECT_EQ(views::menu::consume_recent_dismissal(h.app(), press, t0 + 10ms), !c.swallowed) << c.name;
  }
}

TEST(PopupMenu, EscapeClosesAndReplacingAMenuCountsItOnce) {
  Fixture f;
  f.right_click({40, 40});
  f.right_click({300, 300});  // replaces the first: released, counted down once, never dismissed
  EXPECT_EQ(views::menu::open_menu_count(f.h.app()), 1u);
  EXPECT_EQ(f.host().dismissed, 0);
  EXPECT_FALSE(views::menu::last_menu_dismissal(f.h.app()));
  EXPECT_TRUE(f.window.key("escape"));
  f.settle();
  EXPECT_FALSE(f.host().menu.has_value());
  EXPECT_EQ(views::menu::open_menu_count(f.h.app()), 0u);
}

// Closing whatever menu is open (the root view does it when the first-start guide ends) dismisses
// it as a press outside would, and with none open does nothing.
TEST(PopupMenu, TheOpenMenuCanBeClosedFromOutsideItsOpener) {
  Fixture f;
  auto close_open = [&] {
    (void)f.h.app().update_window(f.window.handle(),
                                  [&](ui::Window& w, ui::App& a) { views::menu::close_open_menu(w, a); });
    f.settle();
  };
  close_open();
  EXPECT_EQ(f.host().dismissed, 0);
  f.right_click({40, 40});
  ASSERT_TRUE(f.host().menu.has_value());
  close_open();
  EXPECT_FALSE(f.host().menu.has_value());
  EXPECT_EQ(f.host().dismissed, 1);
  EXPECT_EQ(views::menu::open_menu_count(f.h.app()), 0u);
  close_open();
  EXPECT_EQ(f.host().dismissed, 1) << "a menu already gone is not dismissed twice";
}

TEST(PopupMenu, ChordsBelongToTheLastTopLevelMenu) {
  Fixture f;
  f.right_click({40, 40});
  ASSERT_TRUE(views::menu::chord_menu_handler(f.h.app(), "g o"));
  ASSERT_TRUE(views::menu::chord_menu_handler(f.h.app(), "m t"));
  // A submenu row's chord opens its submenu with the focus in it.
  (void)f.h.app().update_window(f.window.handle(), [&](ui::Window& w, ui::App& a) {
    EXPECT_TRUE(views::menu::run_chord(w, a, "m t"));
  });
  f.settle();
  EXPECT_TRUE(f.window.find("menu-row-Inbox"));
  // An entry's chord runs it and closes the menu.
  (void)f.h.app().update_window(f.window.handle(), [&](ui::Window& w, ui::App& a) {
    EXPECT_TRUE(views::menu::run_chord(w, a, "g o"));
  });
  f.settle();
  EXPECT_EQ(f.counts.open, 1);
  EXPECT_FALSE(f.host().menu.has_value());
  // A new top-level menu starts with only its own chords.
  f.counts = {};
  f.right_click({40, 40});
  f.window.mouse_down({700, 300});
  f.window.mouse_up({700, 300});
  f.settle();
  EXPECT_FALSE(views::menu::chord_menu_handler(f.h.app(), "g o"));
  // Closed from the keyboard, its chords go with it too.
  f.right_click({40, 40});
  ASSERT_TRUE(views::menu::chord_menu_handler(f.h.app(), "g o"));
  EXPECT_TRUE(f.window.key("escape"));
  f.settle();
  ASSERT_FALSE(f.host().menu.has_value());
  EXPECT_FALSE(views::menu::chord_menu_handler(f.h.app(), "g o"));
}

// An entry that opens another menu from its click: the first menu's dismissal comes after the
// second menu registered its chords, and leaves them.
TEST(PopupMenu, AMenuOpenedFromAnEntryKeepsItsChords) {
  views_test::ViewHarness h;
  struct Two {
    std::optional<views::menu::OpenMenu> first, second;
    ui::AnyElement render(ui::Window&, ui::Context<Two>& cx) {
      return ui::div()
          .size_full()
          .child(views::ui::render_open_menu(cx.app(), first))
          .child(views::ui::render_open_menu(cx.app(), second));
    }
  };
  auto [window, view] = h.open<Two>([](auto&) { return Two{}; }, ui::Size{900, 600});
  (void)h.app().update_window(window.handle(), [&](ui::Window& w, ui::App& a) {
    a.update_in(view, &w, [&](Two& t, ui::Context<Two>& cx) {
      std::vector<MenuEntry> entries;
      entries.push_back(MenuEntry::item("More").with_chord("g o").on_select(
          [weak = cx.weak_view()](ui::Window& pw, ui::App& pa) {
            (void)weak.update_in(pa, pw, [&](Two& t2, ui::Context<Two>& c2) {
              std::vector<MenuEntry> more;
              more.push_back(MenuEntry::item("Extra").with_chord("o x"));
              t2.second = views::menu::open_popup_menu({300, 40}, std::nullopt, std::move(more), pw, c2,
                                                       [](Two& two) { two.second.reset(); });
            });
          }));
      t.first = views::menu::open_popup_menu({40, 40}, std::nullopt, std::move(entries), w, cx,
                                             [](Two& two) { two.first.reset(); });
    });
  });
  window.draw();
  ASSERT_TRUE(window.click(std::string("menu-row-More")));
  // The first menu's dismissal arrives after the second menu has opened.
  ASSERT_TRUE(h.run_until([&] {
    window.draw();
    return !view.read(h.app()).first.has_value() && view.read(h.app()).second.has_value();
  }));
  EXPECT_TRUE(views::menu::chord_menu_handler(h.app(), "o x"));
  EXPECT_FALSE(views::menu::chord_menu_handler(h.app(), "g o"));
}

TEST(PopupMenu, SubmenuOpensOnSlowHoverBesideItsRowAndItsEntryClosesEverything) {
  Fixture f;
  f.right_click({40, 40});
  const auto row = *f.window.bounds("menu-row-Move to");
  f.window.mouse_move({row.left() + 20, row.center().y});
  f.settle();
  ASSERT_TRUE(f.window.find("menu-row-Inbox"));
  const auto inbox = *f.window.bounds("menu-row-Inbox");
  // 12 right of the row's right edge (the row sits 4 inside the menu's edge), lifted by 4.
  EXPECT_GT(inbox.left(), row.right() + 8);
  EXPECT_LT(inbox.left(), row.right() + 30);
  EXPECT_TRUE(f.window.find_text("Hidden from the sidebar"));
  (void)f.window.save_png(VASDEL_BINARY_DIR "/views-menu-submenu.png");
  // The move across to the submenu keeps it open; its entry runs and closes both menus.
  f.window.mouse_move({inbox.center().x, inbox.center().y});
  f.settle();
  ASSERT_TRUE(f.window.find("menu-row-Inbox"));
  ASSERT_TRUE(f.window.click(std::string("menu-row-Inbox")));
  f.settle();
  EXPECT_EQ(f.counts.moved_inbox, 1);
  EXPECT_FALSE(f.host().menu.has_value());
  EXPECT_EQ(views::menu::open_menu_count(f.h.app()), 0u);
}

TEST(PopupMenu, FastSweepOpensOnlyWhereThePointerStays) {
  Fixture f;
  f.right_click({40, 40});
  const auto open = *f.window.bounds("menu-row-Open");
  const auto move = *f.window.bounds("menu-row-Move to");
  const auto labels = *f.window.bounds("menu-row-Labels");
  // A first sample on a plain row, then a jump onto "Move to" and on to "Labels" within a few ms.
  f.window.mouse_move({open.left() + 30, open.center().y});
  f.window.mouse_move({move.left() + 30, move.center().y + 200 < 0 ? 0 : move.center().y});
  f.window.mouse_move({labels.left() + 30, labels.center().y});
  f.window.draw();
  EXPECT_FALSE(f.window.find("menu-row-Inbox"));
  EXPECT_FALSE(f.window.find("menu-row-Bug"));
  // The pointer rests on "Labels": its submenu opens after the delay, "Move to"'s never does.
  ASSERT_TRUE(f.h.run_until([&] {
    f.window.draw();
    return f.window.find("menu-row-Bug").has_value();
  }, 2s));
  EXPECT_FALSE(f.window.find("menu-row-Inbox"));
}

TEST(PopupMenu, AimingTowardTheSubmenuKeepsItOpenUntilThePointerRests) {
  Fixture f;
  f.right_click({40, 40});
  const auto move = *f.window.bounds("menu-row-Move to");
  const auto labels = *f.window.bounds("menu-row-Labels");
  f.window.mouse_move({move.right() - 4, move.center().y});
  f.settle();
  ASSERT_TRUE(f.window.find("menu-row-Archive"));
  const auto archive = *f.window.bounds("menu-row-Archive");
  EXPECT_FALSE(f.window.find("menu-aim-bridge"));
  // Out of the row toward the lower part of the submenu: it stays open on the way and inside.
  f.window.mouse_move({move.right() + 2, labels.center().y});
  f.settle();
  EXPECT_TRUE(f.window.find("menu-row-Archive"));
  // Meanwhile the way to the submenu is covered, so the rows it crosses stay unlit.
  const auto bridge = f.window.bounds("menu-aim-bridge");
  ASSERT_TRUE(bridge.has_value());
  const auto panel = *f.window.bounds("menu-row-Inbox");
  EXPECT_NEAR(bridge->left(), move.right() + 2, 1);
  EXPECT_GE(bridge->right(), panel.left() - 8);
  EXPECT_LE(bridge->top(), labels.center().y);
  EXPECT_GE(bridge->bottom(), archive.bottom());
  (void)f.window.save_png(VASDEL_BINARY_DIR "/views-menu-aiming.png");
  // Inside, the aim's next look at the pointer takes the bridge away.
  f.window.mouse_move({archive.left() + 10, archive.center().y});
  ASSERT_TRUE(f.h.run_until_drawn(f.window, [&] { return !f.window.find("menu-aim-bridge").has_value(); }));
  EXPECT_TRUE(f.window.find("menu-row-Archive"));
  EXPECT_FALSE(f.window.find("menu-row-Bug"));

  // Resting on the way for longer than the aim's patience closes it.
  f.window.mouse_move({move.right() - 4, move.center().y});
  f.settle();
  f.window.mouse_move({move.right() + 2, labels.center().y});
  f.settle();
  ASSERT_TRUE(f.window.find("menu-row-Archive"));
  ASSERT_TRUE(f.h.run_until([&] {
    f.window.draw();
    return !f.window.find("menu-row-Archive").has_value();
  }, 2s));
  EXPECT_FALSE(f.window.find("menu-row-Bug"));
}

// A menu of a fixed width is exactly that wide and keeps its rows 20 px (zoomed) inside it.
// A submenu draws its entries with the width limits they carry: one of its own stays, one
// without stays without.
TEST(PopupMenu, ASubmenusRowsKeepTheirOwnWidthLimits) {
  Fixture f;
  const std::string narrow = "A long destination that the entry keeps narrow for its own reasons";
  const std::string free = "A long destination without a limit of its own, cut at the panel's edge";
  f.view.update(f.h.app(), [&](MenuHost& h, auto&) {
    h.entries = [narrow, free] {
      std::vector<MenuEntry> out;
      out.push_back(MenuEntry::item("Move to")
                        .with_children({MenuEntry::item(narrow).with_width_limit(120), MenuEntry::item(free)}));
      return out;
    };
  });
  f.right_click({40, 40});
  const auto row = *f.window.bounds("menu-row-Move to");
  f.window.mouse_move({row.left() + 20, row.center().y});
  f.settle();
  const auto kept = f.window.bounds("menu-row-" + narrow), open = f.window.bounds("menu-row-" + free);
  ASSERT_TRUE(kept && open);
  EXPECT_LE(kept->size.width, 120.5);
  EXPECT_GT(open->size.width, 150);
  EXPECT_NEAR(open->size.height, 30, 0.5) << "one line, as a row without a limit";
}

TEST(PopupMenu, AFixedWidthMenuKeepsItsRowsInside) {
  Fixture f;
  theme::set_ui_zoom_percent(f.h.app(), 150);
  f.view.update(f.h.app(), [](MenuHost& h, auto&) {
    auto make = h.entries;
    h.entries = [make] {
      auto entries = make();
      entries.push_back(MenuEntry::item("Open the pull request of this branch in the browser beside the terminal"));
      return entries;
    };
    h.width = 360;
  });
  f.right_click({40, 40});
  ASSERT_TRUE(f.host().menu.has_value());
  EXPECT_NEAR(f.window.bounds("popup-menu")->size.width, 360, 0.5);
  for (const char* id : {"menu-row-Open", "menu-row-Move to",
                         "menu-row-Open the pull request of this branch in the browser beside the terminal"}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(f.window.bounds(id).has_value());
    EXPECT_LE(f.window.bounds(id)->size.width, 330.5);
  }
  (void)f.window.save_png(VASDEL_BINARY_DIR "/views-menu-fixed-width.png");
}

// A row's parts sit half a rem apart at any zoom (the rem is the window's, not the zoom's),
// while the row's own height and padding follow the zoom.
TEST(PopupMenu, RowPartsAreHalfARemApartAtAnyZoom) {
  Fixture f;
  theme::set_ui_zoom_percent(f.h.app(), 150);
  f.right_click({40, 40});
  ASSERT_TRUE(f.host().menu.has_value());
  const auto row = f.window.bounds("menu-row-Open");
  const auto label = f.window.find_text("Open");
  ASSERT_TRUE(row && label);
  EXPECT_NEAR(row->size.height, 45, 0.5);
  std::optional<ui::Bounds> icon;
  for (const ui::DrawOp& op : f.window.window().scene().ops())
    if (const auto* svg = std::get_if<ui::draw::Svg>(&op); svg && row->contains(svg->bounds.center())) icon = svg->bounds;
  ASSERT_TRUE(icon);
  EXPECT_NEAR(icon->left() - row->left(), 9, 0.5);  // 6 × 1.5
  EXPECT_NEAR(label->bounds.left() - icon->right(), 8, 0.5);
}

TEST(PopupMenu, LeavingTheRowAwayFromItsSubmenuClosesIt) {
  Fixture f;
  f.right_click({40, 40});
  const auto move = *f.window.bounds("menu-row-Move to");
  f.window.mouse_move({move.left() + 20, move.center().y});
  f.settle();
  ASSERT_TRUE(f.window.find("menu-row-Inbox"));
  const auto open = *f.window.bounds("menu-row-Open");
  f.window.mouse_move({open.left() + 20, open.center().y});
  f.settle();
  EXPECT_FALSE(f.window.find("menu-row-Inbox"));
}

// A submenu opened from the keyboard or a click holds the keys; when the pointer's leaving
// closes it (or the window's resizing moves the rows from under the pointer), the menu takes
// them back, so Escape still closes it.
TEST(PopupMenu, AClosedSubmenuGivesTheKeysBackToItsMenu) {
  Fixture f;
  f.right_click({40, 40});
  ASSERT_TRUE(f.window.click(std::string("menu-row-Move to")));
  f.settle();
  ASSERT_TRUE(f.window.find("menu-row-Inbox"));
  const auto open = *f.window.bounds("menu-row-Open");
  f.window.mouse_move({open.left() + 20, open.center().y});
  f.settle();
  ASSERT_FALSE(f.window.find("menu-row-Inbox"));
  ASSERT_TRUE(f.host().menu.has_value());
  EXPECT_TRUE(f.window.key("escape"));
  f.settle();
  EXPECT_FALSE(f.host().menu.has_value());
}

// ---- pure pieces ----

std::vector<std::string> labels_of(const std::vector<MenuEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.is_separator() ? "-" : e.label);
  return out;
}

TEST(MenuEntries, SeparatorsAreNormalised) {
  const auto sep = MenuEntry::separator();
  const auto a = MenuEntry::item("A"), b = MenuEntry::item("B");
  struct Case {
    std::vector<MenuEntry> in;
    std::vector<std::string> out;
  };
  const std::vector<Case> cases = {
      {{sep, a, sep, sep, b, sep}, {"A", "-", "B"}},
      {{sep, sep}, {}},
      {{}, {}},
      {{a, b}, {"A", "B"}},
      {{a, sep, sep, sep}, {"A"}},
  };
  for (const auto& c : cases) EXPECT_EQ(labels_of(views::menu::normalize_separators(c.in)), c.out);
}

// A row's menu starts with "Open in new tab" and a separator, tidied: no separator is left first,
// doubled or last.
TEST(MenuEntries, OpenInNewTabLeadsATidiedList) {
  const auto sep = MenuEntry::separator();
  const auto a = MenuEntry::item("A"), b = MenuEntry::item("B");
  struct Case {
    std::vector<MenuEntry> row;
    std::vector<std::string> out;
  };
  const std::vector<Case> cases = {
      {{}, {"Open in new tab"}},
      {{sep, a}, {"Open in new tab", "-", "A"}},
      {{a, sep, sep, b, sep}, {"Open in new tab", "-", "A", "-", "B"}},
      {{a, sep}, {"Open in new tab", "-", "A"}},
  };
  const views::menu::OpenInNewTabTarget target = views::menu::make_action([](ui::Window&, ui::App&) {});
  for (const auto& c : cases) EXPECT_EQ(labels_of(views::menu::prepend_open_in_new_tab(target, c.row)), c.out);
}

TEST(MenuEntries, ChordHints) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"g s", "G then S"}, {"o w", "O then W"}, {"x", "X"}, {"  g   s ", "G then S"}, {"", ""}};
  for (const auto& [chord, hint] : cases) EXPECT_EQ(views::menu::chord_hint(chord), hint) << chord;
}

TEST(SubmenuGeometry, Zone) {
  const auto row = ui::Bounds::from_ltrb(0, 100, 200, 130);
  const auto right = ui::Bounds::from_ltrb(212, 96, 420, 300);
  const auto left = ui::Bounds::from_ltrb(-220, 96, -12, 300);
  struct Case {
    ui::Bounds sub;
    float x, y;
    bool in;
  };
  const std::vector<Case> cases = {
      {right, 10, 110, true},    // on the row
      {right, 300, 250, true},   // in the submenu
      {right, 206, 280, true},   // in the gap, low
      {right, 200, 96, true},    // the gap's corner (inclusive)
      {right, 212, 300, true},   // the gap's far corner
      {right, 206, 301, false},  // below the gap
      {right, 420, 200, false},  // the submenu's right edge is exclusive
      {right, 100, 200, false},  // under the row, not in the gap
      {left, -6, 200, true},     // a submenu opened to the left
      {left, 205, 200, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(views::menu::in_submenu_zone(row, c.sub, c.x, c.y), c.in) << c.x << "," << c.y;
}

TEST(SubmenuGeometry, AimTest) {
  using views::menu::AimVerdict;
  const auto row = ui::Bounds::from_ltrb(0, 100, 188, 130);
  const auto sub = ui::Bounds::from_ltrb(212, 96, 420, 300);
  views::menu::SubmenuAim start;
  start.anchor = {190, 120};
  start.best_distance = 22;
  start.best_at = 1000;
  struct Case {
    ui::Point p;
    float t;
    AimVerdict verdict;
    float best;
  };
  const std::vector<Case> cases = {
      {{300, 200}, 1010, AimVerdict::InSubmenu, 22},
      {{212, 96}, 1010, AimVerdict::InSubmenu, 22},  // edges belong to the submenu
      {{100, 120}, 1010, AimVerdict::InParent, 22},
      {{200, 160}, 1050, AimVerdict::Aiming, 12},   // approached by 10
      {{190.5f, 121}, 1100, AimVerdict::Aiming, 22},  // no approach of 1 yet, within patience
      {{190.5f, 121}, 1350, AimVerdict::Stalled, 22},   // 350 ms without an approach
      {{205, 124}, 1400, AimVerdict::Aiming, 7},    // an approach resets patience
      {{195, 200}, 1050, AimVerdict::Strayed, 22},       // below the triangle
      {{180, 140}, 1050, AimVerdict::Strayed, 22},       // behind the start
  };
  for (const auto& c : cases) {
    const auto check = views::menu::aim_at_submenu(start, c.p, c.t, row, sub);
    EXPECT_EQ(check.verdict, c.verdict) << c.p.x << "," << c.p.y;
    EXPECT_FLOAT_EQ(check.aim.best_distance, c.best) << c.p.x << "," << c.p.y;
  }
  // A submenu opened to the left of its parent is aimed at by its right edge; equal centres count
  // as a submenu on the right.
  const auto parent = ui::Bounds::from_ltrb(300, 100, 500, 130);
  EXPECT_FLOAT_EQ(views::menu::near_edge_x(parent, ui::Bounds::from_ltrb(80, 96, 290, 300)), 290);
  EXPECT_FLOAT_EQ(views::menu::near_edge_x(parent, ui::Bounds::from_ltrb(350, 96, 450, 300)), 350);
  views::menu::SubmenuAim leftward;
  leftward.anchor = {310, 120};
  leftward.best_distance = 20;
  const auto left_sub = ui::Bounds::from_ltrb(80, 96, 290, 300);
  EXPECT_EQ(views::menu::aim_at_submenu(leftward, {295, 150}, 10, parent, left_sub).verdict, AimVerdict::Aiming);
  EXPECT_EQ(views::menu::aim_at_submenu(leftward, {320, 150}, 10, parent, left_sub).verdict, AimVerdict::Strayed);
}

TEST(SubmenuGeometry, TheAimBridgeSpansFromTheStartToTheNearEdge) {
  const auto row = ui::Bounds::from_ltrb(0, 100, 188, 130);
  const auto right = ui::Bounds::from_ltrb(212, 96, 420, 300);
  const auto left = ui::Bounds::from_ltrb(-300, 96, -20, 300);
  const float nan = std::nanf("");
  struct Case {
    const char* name;
    ui::Point start;
    ui::Bounds sub;
    ui::Bounds bridge;
    float zoom = 1;
  };
  const Case cases[] = {
      {"to the right", {190, 120}, right, ui::Bounds::from_ltrb(190, 90, 212, 306)},
      {"start below the submenu", {190, 320}, right, ui::Bounds::from_ltrb(190, 90, 212, 320)},
      {"to the left", {-2, 120}, left, ui::Bounds::from_ltrb(-20, 90, -2, 306)},
      {"no start point", {nan, nan}, right, ui::Bounds::from_ltrb(212, 90, 212, 306)},
      {"zoomed to 150 %: 9 past the submenu", {190, 120}, right, ui::Bounds::from_ltrb(190, 87, 212, 309), 1.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto b = views::menu::aim_bridge(c.start, row, c.sub, c.zoom);
    EXPECT_FLOAT_EQ(b.left(), c.bridge.left());
    EXPECT_FLOAT_EQ(b.top(), c.bridge.top());
    EXPECT_FLOAT_EQ(b.right(), c.bridge.right());
    EXPECT_FLOAT_EQ(b.bottom(), c.bridge.bottom());
  }
}

}  // namespace

}  // namespace menu_test
