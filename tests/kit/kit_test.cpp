#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "ui/actions.hpp"
#include "ui/input_handler.hpp"
#include "ui/keymap.hpp"
#include "ui/kit/button.hpp"
#include "ui/kit/keys.hpp"
#include "ui/kit/menu.hpp"
#include "ui/kit/root.hpp"
#include "ui/kit/text_input.hpp"
#include "ui/kit/theme.hpp"
#include "ui/testing.hpp"
#include "ui/ui.hpp"

namespace {

using namespace ui;
namespace kit = ui::kit;

std::filesystem::path png_dir() {
  auto d = std::filesystem::path(VASDEL_BINARY_DIR) / "kit-screens";
  std::filesystem::create_directories(d);
  return d;
}

// A window whose root is a kit root around a view built by `render`.
struct Host {
  std::function<AnyElement(Window&, App&)> render;
  AnyElement draw(Window& w, Context<Host>&) { return render(w, w.app()); }
};
struct HostView {
  std::function<AnyElement(Window&, App&)> fn;
  AnyElement render(Window& w, Context<HostView>&) { return fn(w, w.app()); }
};

struct Fixture {
  harness::TestApp t;
  std::optional<harness::TestWindow> w;
  View<kit::Root> root;
  std::function<AnyElement(Window&, App&)> content = [](Window&, App&) { return AnyElement(div()); };

  explicit Fixture(Size size = {480, 320}) {
    kit::init(t.app());
    w.emplace(t.open_any(size, [this](Window& win, App& app) {
      auto inner = app.new_view<HostView>([this](Context<HostView>&) {
        return HostView{[this](Window& ww, App& aa) { return content(ww, aa); }};
      });
      root = kit::make_root(win, app, AnyView(inner));
      return AnyView(root);
    }));
  }
  Window& win() { return w->window(); }
  void redraw() {
    win().refresh();
    w->draw();
  }
};

TEST(KitTheme, SlotsDeriveTheKitColoursAndRemFollowsTextSize) {
  harness::TestApp t;
  kit::ThemeSettings s;
  s.slots = kit::default_dark_slots();
  s.text_size = 16 * 1.25f;
  s.radius = s.radius_lg = 12 * 1.25f;
  kit::set_theme(t.app(), s);
  const auto& th = kit::theme(t.app());
  EXPECT_EQ(th.colors.primary, s.slots.accent);
  EXPECT_EQ(th.colors.danger_hover, s.slots.danger_85);
  EXPECT_EQ(th.colors.overlay, s.slots.black_30);
  EXPECT_EQ(th.colors.selection, s.slots.accent_30);
  EXPECT_FLOAT_EQ(th.rem(2), 40);
  // The kit root makes one rem of the window equal the kit's text size.
  Fixture f;
  kit::set_theme(f.t.app(), s);
  f.redraw();
  f.w->draw();
  EXPECT_FLOAT_EQ(f.win().rem_size(), 20);
}

TEST(KitInit, BindsTheKitContextsOnceInTheKeyMap) {
  harness::TestApp t;
  kit::init(t.app());
  const auto& km = t.app().global<Keymap>();
  const auto n = km.bindings().size();
  kit::init(t.app());
  EXPECT_EQ(km.bindings().size(), n);
  auto has = [&](std::string keys, std::string ctx, std::string_view action) {
    for (const auto& b : km.bindings())
      if (unparse_keystrokes(b.keystrokes) == keys && b.context && b.context->text() == ctx && b.action.name == action)
        return true;
    return false;
  };
  EXPECT_TRUE(has("escape", "Dialog", "dialog::Cancel"));
  EXPECT_TRUE(has("enter", "Dialog", "dialog::Confirm"));
  EXPECT_TRUE(has("down", "PopupMenu", "menu::SelectNext"));
  EXPECT_TRUE(has("ctrl-v", "Input", "input::Paste"));
  // Unit actions can be named in key maps; actions with data cannot.
  const auto& reg = t.app().global<ActionRegistry>();
  EXPECT_TRUE(reg.build("input::Paste"));
  EXPECT_FALSE(reg.build("input::Left"));
}

// A program binding added after the kit's wins in the same context; a no-op binding lets the key
// through to key-down listeners.
TEST(KitInit, ProgramBindingsAddedLaterWinAndNoActionMasks) {
  Fixture f;
  auto st = f.t.app().new_view<kit::InputState>([](Context<kit::InputState>&) { return kit::InputState(); });
  int keydowns = 0;
  f.content = [&](Window&, App&) {
    return AnyElement(div()
                          .on_key_down([&](const KeyDownEvent& ev, Window&, App&) { keydowns += ev.keystroke.key == "v"; })
                          .child(kit::text_input(st).id("field")));
  };
  f.redraw();
  ASSERT_TRUE(f.w->click("field"));
  f.win().dispatch_input(KeyDownEvent{core::Keystroke{"a", {}, "a"}, false, false});
  EXPECT_EQ(f.t.app().read(st).text(), "a");
  f.t.app().clipboard().write_text("b");
  f.w->key("ctrl-v");
  EXPECT_EQ(f.t.app().read(st).text(), "ab");
  auto& km = f.t.app().global<Keymap>();
  km.add(*KeyBinding::load("ctrl-v", AnyAction::of(NoAction{}), "Input"));
  f.w->key("ctrl-v");
  EXPECT_EQ(keydowns, 1);
  EXPECT_EQ(f.t.app().read(st).text(), "ab");
  km.add(*KeyBinding::load("ctrl-v", AnyAction::of(kit::input::Paste{}), "Input"));
  f.w->key("ctrl-v");
  EXPECT_EQ(f.t.app().read(st).text(), "abb");
}

// A view that draws a whole dialog becomes the window's open dialog: centred over the backdrop,
// in the "Dialog" context, closed by Escape.
TEST(KitRoot, AViewShownAsTheWindowsOpenDialog) {
  Fixture f;
  auto search = f.t.app().new_view<HostView>([](Context<HostView>&) {
    return HostView{[](Window&, App&) { return AnyElement(div().id("library-search").w(px(200)).h(px(100)).child("Search the library")); }};
  });
  kit::open_view_dialog(f.win(), AnyView(search));
  f.w->draw();
  ASSERT_TRUE(f.t.app().read(f.root).open_view());
  EXPECT_EQ(*f.t.app().read(f.root).open_view(), AnyView(search));
  auto b = f.w->bounds("library-search");
  ASSERT_TRUE(b);
  EXPECT_NEAR(b->center().x, 240, 1);
  EXPECT_TRUE(f.w->key("escape"));
  EXPECT_FALSE(f.w->find("library-search"));
  EXPECT_EQ(f.t.app().read(f.root).dialog_count(), 0u);
}

TEST(KitRoot, NotificationsWithAnIdentityReplaceTheShownOne) {
  Fixture f;
  kit::push_notification(f.win(), {"", "Saved", kit::NotificationKind::Success, std::nullopt});
  kit::push_notification(f.win(), {"", "Zoom 110%", kit::NotificationKind::Info, "zoom"});
  kit::push_notification(f.win(), {"", "Zoom 120%", kit::NotificationKind::Info, "zoom"});
  f.w->draw();
  const auto& shown = f.t.app().read(f.root).notifications();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0].id, shown[1].id);
  EXPECT_EQ(shown[1].message, "Zoom 120%");
  EXPECT_FALSE(f.w->find_text("Zoom 110%"));
  auto n = f.w->find_text("Zoom 120%");
  ASSERT_TRUE(n);
  // Stacked in the bottom-right corner, clear of the page's header and first row; above a pile
  // the window keeps in that corner of its own.
  auto list = f.w->bounds("notifications");
  ASSERT_TRUE(list);
  EXPECT_NEAR(list->right(), 480 - 16, 1);
  EXPECT_NEAR(list->bottom(), 320 - 16, 1);
  EXPECT_GT(n->bounds.origin.y, 160);
  kit::keep_notifications_above(f.win(), 120);
  f.redraw();
  list = f.w->bounds("notifications");
  ASSERT_TRUE(list);
  EXPECT_NEAR(list->bottom(), 320 - 120 - 8, 1);
  kit::keep_notifications_above(f.win(), 0);
  f.redraw();
  list = f.w->bounds("notifications");
  ASSERT_TRUE(list);
  EXPECT_NEAR(list->bottom(), 320 - 16, 1);
  ASSERT_TRUE(f.w->click(shown[0].id + "-close"));
  ASSERT_EQ(f.t.app().read(f.root).notifications().size(), 1u);
  EXPECT_EQ(f.t.app().read(f.root).notifications()[0].message, "Zoom 120%");
}

// A notice keeps out of the way of the spot the pointer stood on as it came (the button whose
// press failed, most often): the pile stands in the bottom-right corner unless it would cover that
// spot, then in the bottom-left one, or above the spot when both would.
TEST(KitRoot, NotificationsStandClearOfTheSpotPressedAsTheyCame) {
  struct Case {
    const char* name;
    Size window;
    Point spot;
    bool left;  // the pile's left edge 16 px from the window's, else its right edge
    float bottom_at_most;
  };
  const Case cases[] = {
      {"far from the corner", {760, 600}, {200, 100}, false, 600 - 16},
      {"a button in the bottom-right corner", {760, 600}, {680, 570}, true, 600 - 16},
      {"a button under both corners' piles", {420, 600}, {210, 570}, false, 570 - 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(c.window);
    f.w->draw();
    f.w->mouse_move(c.spot);
    kit::push_notification(f.win(), {"", "Comment not sent: the host ran into an error (disk full).",
                                      kit::NotificationKind::Error, std::nullopt});
    f.w->draw();
    const auto list = f.w->bounds("notifications");
    ASSERT_TRUE(list);
    if (c.left) EXPECT_NEAR(list->origin.x, 16, 1);
    else EXPECT_NEAR(list->right(), c.window.width - 16, 1);
    EXPECT_LE(list->bottom(), c.bottom_at_most + 1);
    EXPECT_FALSE(list->contains(c.spot)) << "the spot stays in sight";
    // Moving to the pile to close it does not move it.
    f.w->mouse_move(list->center());
    f.redraw();
    EXPECT_EQ(f.w->bounds("notifications"), list);
  }
}

// A notice's words take the popover's text colour: it is painted above the window, outside the
// text colour its content inherits, so in the dark theme it read near-black on the dark card.
TEST(KitRoot, NotificationTextWearsThePopoversForeground) {
  Fixture f;
  ASSERT_TRUE(kit::theme(f.t.app()).dark);
  kit::push_notification(f.win(), {"", "Zoom 110%", kit::NotificationKind::Info, std::nullopt});
  f.w->draw();
  const auto words = f.w->find_text("Zoom 110%");
  ASSERT_TRUE(words);
  const Rgba want = to_rgba(kit::theme(f.t.app()).colors.popover_foreground);
  const auto pixels = f.w->pixels();
  int near = 0;
  for (int y = static_cast<int>(words->bounds.origin.y); y < static_cast<int>(words->bounds.bottom()); ++y)
    for (int x = static_cast<int>(words->bounds.origin.x); x < static_cast<int>(words->bounds.right()); ++x) {
      const Rgba a = pixels.at(x, y);
      near += std::abs(a.r - want.r) < 0.15f && std::abs(a.g - want.g) < 0.15f && std::abs(a.b - want.b) < 0.15f;
    }
  EXPECT_GT(near, 20) << "the glyphs' cores are in the popover's text colour";
}

// A notification leaves by itself after its lifetime (eight seconds; the event loop's timers may
// fire up to 5 % early), not long before; one that sends the user to a file stays until closed.
TEST(KitRoot, NotificationsLeaveByThemselves) {
  Fixture f;
  const auto pushed = std::chrono::steady_clock::now();
  kit::push_notification(f.win(), {"", "Could not open the page: no web browser is set up on this computer. It is saved at",
                                    kit::NotificationKind::Error, std::nullopt, "/tmp/pages/Release-health.html"});
  kit::push_notification(f.win(), {"", "Not saved: the name is taken", kit::NotificationKind::Error, std::nullopt});
  f.w->draw();
  EXPECT_TRUE(f.w->find_text("Not saved: the name is taken"));
  const auto& shown = f.t.app().read(f.root).notifications();
  ASSERT_TRUE(f.t.run_until([&] { return shown.size() == 1; }, std::chrono::seconds(60)));
  EXPECT_GE(std::chrono::steady_clock::now() - pushed, std::chrono::milliseconds(7500));
  f.w->draw();
  EXPECT_FALSE(f.w->find_text("Not saved: the name is taken"));
  ASSERT_EQ(shown[0].path, "/tmp/pages/Release-health.html");
  EXPECT_TRUE(f.w->find_text("Release-health.html"));
  ASSERT_TRUE(f.w->click(shown[0].id + "-close"));
  EXPECT_TRUE(shown.empty());
}

// The file a notice sends the user to stands on a line of its own under the message and breaks
// only after a folder separator, never at a hyphen of a name, in a window as narrow as a phone's.
TEST(KitRoot, ANoticesPathBreaksOnlyAfterItsSeparators) {
  const std::string path = "/tmp/vasdel-pages-471dfaa0b82d1618/Release-health-a0b0f099.html";
  EXPECT_EQ(kit::path_pieces(path),
            (std::vector<std::string>{"/tmp/", "vasdel-pages-471dfaa0b82d1618/", "Release-health-a0b0f099.html"}));
  EXPECT_EQ(kit::path_pieces("C:\\Users\\dana\\page.html"), (std::vector<std::string>{"C:\\", "Users\\", "dana\\", "page.html"}));
  EXPECT_EQ(kit::path_pieces("//server/share//x"), (std::vector<std::string>{"//server/", "share//", "x"}));
  for (const float width : {360.0f, 760.0f, 1440.0f}) {
    SCOPED_TRACE(width);
    Fixture f({width, 600});
    const std::string message = "Could not open the page: no web browser is set up on this computer. It is saved at";
    kit::push_notification(f.win(), {"", message, kit::NotificationKind::Error, std::nullopt, path});
    f.w->draw();
    const auto words = f.w->find_text(message);
    ASSERT_TRUE(words);
    const auto first = f.w->find_text("/tmp/");
    ASSERT_TRUE(first);
    EXPECT_GE(first->bounds.origin.y, words->bounds.bottom() - 0.5f) << "the path starts a line of its own";
    EXPECT_NEAR(first->bounds.origin.x, words->bounds.origin.x, 0.5f);
    for (const auto& piece : kit::path_pieces(path)) {
      const auto shown = f.w->find_text(piece);
      ASSERT_TRUE(shown) << piece;
      EXPECT_NEAR(shown->bounds.size.height, first->bounds.size.height, 0.5f) << piece << " is broken inside";
      EXPECT_LE(shown->bounds.right(), width) << piece;
    }
  }
}

TEST(KitRoot, DialogsStackAndAnswerEscapeEnterAndTheBackdrop) {
  Fixture f;
  int builds = 0, confirmed = 0, dismissed = 0;
  kit::open_dialog(f.win(), [&](kit::Dialog& d, Window&, App&) {
    ++builds;
    d.title = "First";
    d.content.push_back("Body of the first");
    d.on_confirm = [&](Window&, App&) { ++confirmed; };
    d.on_dismiss = [&](Window&, App&) { ++dismissed; };
  });
  f.w->draw();
  const int after_first = builds;
  f.redraw();
  EXPECT_GT(builds, after_first) << "the builder runs every frame";
  ASSERT_TRUE(f.w->find_text("Body of the first"));
  auto box = f.w->bounds("dialog-0");
  ASSERT_TRUE(box);
  EXPECT_NEAR(box->center().x, 240, 1);
  EXPECT_NEAR(box->center().y, 160, 1);

  kit::open_dialog(f.win(), [&](kit::Dialog& d, Window&, App&) {
    d.title = "Second";
    d.close_button = true;
  });
  f.w->draw();
  EXPECT_EQ(f.t.app().read(f.root).dialog_count(), 2u);
  EXPECT_TRUE(f.w->key("escape"));
  EXPECT_EQ(f.t.app().read(f.root).dialog_count(), 1u);
  EXPECT_FALSE(f.w->find_text("Second"));
  // Focus went back into the first dialog: Enter confirms it, Escape dismisses it.
  EXPECT_TRUE(f.w->key("enter"));
  EXPECT_EQ(confirmed, 1);
  EXPECT_EQ(f.t.app().read(f.root).dialog_count(), 1u);
  ASSERT_TRUE(f.w->save_png(png_dir() / "dialog.png"));
  // A press inside the box keeps it; a press on the backdrop dismisses it.
  f.w->click(box->center());
  EXPECT_EQ(f.t.app().read(f.root).dialog_count(), 1u);
  f.w->click(Point{5, 5});
  EXPECT_EQ(f.t.app().read(f.root).dialog_count(), 0u);
  EXPECT_EQ(dismissed, 1);
}

TEST(KitRoot, CloseButtonAndCloseTopDialog) {
  Fixture f;
  kit::open_dialog(f.win(), [](kit::Dialog& d, Window&, App&) { d.title = "A"; });
  kit::open_dialog(f.win(), [](kit::Dialog& d, Window&, App&) { d.title = "B"; d.dismiss_on_backdrop = false; });
  f.w->draw();
  f.w->click(Point{5, 5});
  EXPECT_EQ(f.t.app().read(f.root).dialog_count(), 2u) << "B keeps its backdrop press";
  ASSERT_TRUE(f.w->click("dialog-1-close"));
  EXPECT_EQ(f.t.app().read(f.root).dialog_count(), 1u);
  kit::close_dialog(f.win());
  f.w->draw();
  EXPECT_EQ(f.t.app().read(f.root).dialog_count(), 0u);
  EXPECT_FALSE(f.w->find("dialog-0"));
}

TEST(KitRoot, ImagePreviewShowsCaptionAndAction) {
  Fixture f;
  int opened = 0;
  f.t.app().update_in(f.root, &f.win(), [&](kit::Root& r, Context<kit::Root>& cx) {
    r.show_image_preview({ImageSource::file("/nonexistent.png"), {120, 80}, "shot.png", "2 minutes ago", "Open beside",
                          [&](Window&, App&) { ++opened; }},
                         cx);
  });
  f.w->draw();
  ASSERT_TRUE(f.w->find_text("shot.png"));
  ASSERT_TRUE(f.w->click("image-preview-action"));
  EXPECT_EQ(opened, 1);
  f.w->click(Point{3, 3});
  EXPECT_FALSE(f.t.app().read(f.root).has_image_preview());
}

TEST(KitButton, ClicksUnlessDisabledOrLoading) {
  Fixture f;
  int a = 0, b = 0, c = 0;
  f.content = [&](Window&, App&) {
    return AnyElement(div()
                          .flex_row()
                          .gap(px(8))
                          .p(px(16))
                          .child(kit::button("ok", "Save").primary().on_click([&](const ClickEvent&, Window&, App&) { ++a; }))
                          .child(kit::button("off", "Off").disabled().on_click([&](const ClickEvent&, Window&, App&) { ++b; }))
                          .child(kit::button("busy", "Busy").loading().on_click([&](const ClickEvent&, Window&, App&) { ++c; }))
                          .child(kit::button("del", "Delete").danger())
                          .child(kit::button("link", "Link").variant(kit::ButtonVariant::Link))
                          .child(kit::button("big", "Big").size(kit::ButtonSize::Large)));
  };
  f.redraw();
  EXPECT_TRUE(f.w->click("ok"));
  EXPECT_TRUE(f.w->click("off"));
  EXPECT_TRUE(f.w->click("busy"));
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(c, 0);
  const auto& th = kit::theme(f.t.app());
  auto ok = f.w->find("ok");
  ASSERT_TRUE(ok && ok->style && ok->style->background);
  EXPECT_EQ(ok->style->background->color, th.colors.primary);
  EXPECT_GT(f.w->bounds("big")->size.height, f.w->bounds("ok")->size.height);
  ASSERT_TRUE(f.w->save_png(png_dir() / "buttons.png"));
}

TEST(KitSmallControls, SwitchAndCheckboxReportTheNewState) {
  Fixture f;
  bool on = false, checked = true;
  f.content = [&](Window&, App&) {
    return AnyElement(div()
                          .flex_col()
                          .gap(px(8))
                          .p(px(16))
                          .child(kit::switch_control("sw").checked(on).label("Sounds").on_toggle([&](bool v, Window& w, App&) { on = v; w.refresh(); }))
                          .child(kit::checkbox("cb").checked(checked).label("Background").on_change([&](bool v, Window& w, App&) { checked = v; w.refresh(); })));
  };
  f.redraw();
  f.w->click("sw");
  EXPECT_TRUE(on);
  f.w->click("sw");
  EXPECT_FALSE(on);
  f.w->click("cb");
  EXPECT_FALSE(checked);
  f.w->click("cb");
  EXPECT_TRUE(checked);
  ASSERT_TRUE(f.w->save_png(png_dir() / "controls.png"));
}

TEST(KitMenu, KeyboardNavigatesSkipsInertRowsAndConfirms) {
  Fixture f;
  std::vector<std::string> taken;
  int dismissed = 0;
  View<kit::PopupMenu> menu = kit::PopupMenu::build(f.win(), f.t.app(), [&](kit::PopupMenu& m, Window&, Context<kit::PopupMenu>&) {
    m.label("Sort", "by name")
        .entry("Name", [&](Window&, App&) { taken.push_back("Name"); })
        .separator()
        .entry("Hidden", [&](Window&, App&) { taken.push_back("Hidden"); })
        .disabled()
        .checked_entry("Date", true, [&](Window&, App&) { taken.push_back("Date"); })
        .note("ctrl-d")
        .min_w(200)
        .on_dismiss([&](Window&, App&) { ++dismissed; });
  });
  f.content = [&](Window&, App&) { return AnyElement(div().p(px(10)).child(AnyView(menu))); };
  f.t.app().update_in(menu, &f.win(), [&](kit::PopupMenu& m, Context<kit::PopupMenu>&) { m.focus_handle().focus(f.win()); });
  f.redraw();
  EXPECT_GE(f.w->bounds("popup-menu")->size.width, 200);
  f.w->key("down");
  EXPECT_EQ(f.t.app().read(menu).selected(), 1u);
  f.w->key("down");
  EXPECT_EQ(f.t.app().read(menu).selected(), 4u) << "separator, label and disabled rows are skipped";
  f.w->key("down");
  EXPECT_EQ(f.t.app().read(menu).selected(), 1u) << "wraps around";
  f.w->key("up");
  ASSERT_TRUE(f.w->save_png(png_dir() / "menu.png"));
  f.w->key("enter");
  EXPECT_EQ(taken, std::vector<std::string>{"Date"});
  EXPECT_EQ(dismissed, 1);
  f.w->key("escape");
  EXPECT_EQ(dismissed, 2);
}

TEST(KitMenu, ContextMenuOpensAtThePointerAndClosesOutside) {
  Fixture f;
  int renamed = 0;
  f.content = [&](Window&, App&) {
    return AnyElement(div().size_full().child(kit::context_menu(
        "row-7", div().w(px(200)).h(px(40)).child("Row 7"),
        [&](kit::PopupMenu& m, Window&, Context<kit::PopupMenu>&) {
          m.entry("Rename", [&](Window&, App&) { ++renamed; }).submenu("More", [](kit::PopupMenu& s, Window&, Context<kit::PopupMenu>&) {
            s.entry("Deep", {});
          });
        })));
  };
  f.redraw();
  EXPECT_FALSE(f.w->find("popup-menu"));
  f.w->click({50, 20}, MouseButton::Right);
  auto m = f.w->bounds("popup-menu");
  ASSERT_TRUE(m);
  EXPECT_NEAR(m->origin.x, 50, 1);
  EXPECT_NEAR(m->origin.y, 20, 1);
  // Hovering a nested entry opens its menu beside it.
  f.w->mouse_move(f.w->bounds("menu-item-1")->center());
  f.w->draw();
  ASSERT_TRUE(f.w->find_text("Deep"));
  EXPECT_GT(f.w->find_text("Deep")->bounds.origin.x, m->right() - 1);
  f.w->click(Point{400, 300});
  EXPECT_FALSE(f.w->find("popup-menu"));
  f.w->click({50, 20}, MouseButton::Right);
  ASSERT_TRUE(f.w->click("menu-item-0"));
  EXPECT_EQ(renamed, 1);
  EXPECT_FALSE(f.w->find("popup-menu"));
}

// A menu of more rows than the window holds stays inside the window; the keys bring the marked row
// into sight, the wheel and the bar move the rest.
TEST(KitMenu, AMenuTallerThanTheWindowScrollsItsRows) {
  Fixture f;
  int taken = -1;
  f.content = [&](Window&, App&) {
    return AnyElement(div().size_full().child(kit::context_menu(
        "row", div().w(px(200)).h(px(40)).child("Row"), [&](kit::PopupMenu& m, Window&, Context<kit::PopupMenu>&) {
          for (int i = 0; i < 80; ++i) m.entry("Space " + std::to_string(i), [&taken, i](Window&, App&) { taken = i; });
        })));
  };
  f.redraw();
  f.w->click({20, 20}, MouseButton::Right);
  f.w->draw();
  const auto menu = f.w->bounds("popup-menu");
  ASSERT_TRUE(menu);
  EXPECT_GE(menu->top(), 0.f);
  EXPECT_LE(menu->bottom(), 320.f) << "the menu runs past the window's foot";
  ASSERT_TRUE(f.w->find("popup-menu-scrollbar"));
  const auto whole_in_menu = [&](const std::string& id) {
    f.w->draw();
    const auto b = f.w->bounds(id);
    return b && b->top() >= menu->top() - 0.5f && b->bottom() <= menu->bottom() + 0.5f;
  };
  EXPECT_FALSE(whole_in_menu("menu-item-60"));
  for (int i = 0; i <= 60; ++i) f.w->key("down");
  EXPECT_TRUE(whole_in_menu("menu-item-60")) << "the marked row is in sight";
  EXPECT_FALSE(whole_in_menu("menu-item-0"));
  // A press at the top of the bar brings the first rows back.
  const auto bar = f.w->bounds("popup-menu-scrollbar");
  ASSERT_TRUE(bar);
  const Point top{bar->center().x, bar->top() + 1};
  f.w->mouse_down(top);
  f.w->mouse_up(top);
  EXPECT_TRUE(whole_in_menu("menu-item-0"));
  EXPECT_TRUE(f.w->find("popup-menu")) << "a press on the bar is not a press outside the menu";
  f.w->key("enter");
  EXPECT_EQ(taken, 60);
  // It hangs from the point it was opened at, and keeps to the room below it.
  EXPECT_NEAR(menu->top(), 20, 1) << "the menu was pushed up over what opened it";
}

// Opened near the window's foot, where too little room is left below, the menu takes the window's
// height and is moved up into the window.
TEST(KitMenu, ALongMenuOpenedNearTheFootMovesUpIntoTheWindow) {
  Fixture f;
  f.content = [&](Window&, App&) {
    return AnyElement(div().size_full().child(kit::context_menu(
        "row", div().w(px(200)).h(px(320)).child("Row"), [&](kit::PopupMenu& m, Window&, Context<kit::PopupMenu>&) {
          for (int i = 0; i < 80; ++i) m.entry("Space " + std::to_string(i), {});
        })));
  };
  f.redraw();
  f.w->click({20, 300}, MouseButton::Right);
  f.w->draw();
  const auto menu = f.w->bounds("popup-menu");
  ASSERT_TRUE(menu);
  EXPECT_GE(menu->top(), 0.f);
  EXPECT_LE(menu->bottom(), 320.f);
  EXPECT_GT(menu->size.height, 200.f) << "more than the sliver below the pointer";
}

TEST(KitMenu, DropdownOpensBelowItsButtonAtLeastAsWide) {
  Fixture f;
  std::string picked = "Light";
  f.content = [&](Window&, App&) {
    return AnyElement(div().p(px(20)).child(kit::dropdown("mode", picked, [&](kit::PopupMenu& m, Window&, Context<kit::PopupMenu>&) {
      for (std::string s : {"Light", "Dark"}) m.checked_entry(s, s == picked, [&picked, s](Window&, App&) { picked = s; });
    }).min_w(160)));
  };
  f.redraw();
  ASSERT_TRUE(f.w->click("mode"));
  auto btn = *f.w->bounds("mode");
  auto m = f.w->bounds("popup-menu");
  ASSERT_TRUE(m);
  EXPECT_NEAR(m->origin.y, btn.bottom() + 4, 1);
  EXPECT_GE(m->size.width, 160);
  f.w->click("menu-item-1");
  EXPECT_EQ(picked, "Dark");
}

struct InputHarness {
  Fixture f;
  View<kit::InputState> input;
  std::vector<std::string> changes;
  int enters = 0, secondary_enters = 0;
  std::vector<Subscription> subs;
  explicit InputHarness(bool multi = false) {
    input = f.t.app().new_view<kit::InputState>([&](Context<kit::InputState>&) {
      kit::InputState s;
      s.placeholder("Search");
      if (multi) s.multi_line(1, 4);
      return s;
    });
    subs.push_back(f.t.app().add_subscriber(input.id(), typeid(kit::InputChangeEvent), [this](const void* e, App&) {
      changes.push_back(static_cast<const kit::InputChangeEvent*>(e)->text);
    }));
    subs.push_back(f.t.app().add_subscriber(input.id(), typeid(kit::InputEnterEvent), [this](const void* e, App&) {
      (static_cast<const kit::InputEnterEvent*>(e)->secondary ? secondary_enters : enters)++;
    }));
    f.content = [this](Window&, App&) { return AnyElement(div().p(px(16)).w(px(300)).child(kit::text_input(input).id("field"))); };
    f.redraw();
  }
  const kit::InputState& st() { return f.t.app().read(input); }
  void type(const std::string& s) {
    for (char ch : s) {
      core::Keystroke k;
      k.key = std::string(1, ch);
      k.key_char = std::string(1, ch);
      f.win().dispatch_input(KeyDownEvent{k, false, false});
      f.w->draw_if_dirty();
    }
  }
  template <typename F>
  void with(F fn) {
    f.t.app().update_in(input, &f.win(), [&](kit::InputState& s, Context<kit::InputState>& cx) { fn(s, cx); });
    f.w->draw_if_dirty();
  }
};

// A placeholder wider than its field ends in "…" rather than being cut at the field's edge, in a
// one-line field and in an empty many-line one (a composer in a narrow pane), whose box holds
// only its first row.
TEST(KitTextInput, APlaceholderWiderThanTheFieldEndsInAnEllipsis) {
  for (const bool multi : {false, true}) {
    SCOPED_TRACE(multi ? "many lines" : "one line");
    InputHarness h(multi);
    h.with([](kit::InputState& s, auto& cx) {
      s.placeholder("Search name, branch, space, action and everything else a row may hold");
      cx.notify();
    });
    h.f.redraw();
    ASSERT_TRUE(h.st().shown_layout());
    ASSERT_EQ(h.st().shown_layout()->lines.size(), 1u);
    EXPECT_TRUE(h.st().shown_layout()->lines.front().ellipsis);
    EXPECT_LE(h.st().shown_layout()->lines.front().width, 300.0f);
    // A short one is shown whole.
    h.with([](kit::InputState& s, auto& cx) {
      s.placeholder("Search");
      cx.notify();
    });
    h.f.redraw();
    ASSERT_TRUE(h.st().shown_layout());
    EXPECT_FALSE(h.st().shown_layout()->lines.front().ellipsis);
  }
}

// In a text area home and end keep to the caret's line; with ctrl they reach the ends of the
// whole text, and with shift as well they select up to there.
TEST(KitTextInput, CtrlHomeAndCtrlEndReachTheEndsOfTheText) {
  struct Case {
    const char* key;
    std::size_t caret;
    kit::TextRange selection;
  };
  // "one\ntwo\nthree" with the caret after "tw".
  const Case cases[] = {
      {"home", 4, {4, 4}},           {"end", 7, {7, 7}},
      {"ctrl-home", 0, {0, 0}},      {"ctrl-end", 13, {13, 13}},
      {"ctrl-shift-home", 0, {0, 6}}, {"ctrl-shift-end", 13, {6, 13}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    InputHarness h(true);
    h.f.w->click("field");
    h.with([](kit::InputState& s, auto& cx) {
      s.set_text("one\ntwo\nthree", cx);
      s.move_to(6, false, cx);
    });
    h.f.w->key(c.key);
    EXPECT_EQ(h.st().cursor(), c.caret);
    EXPECT_EQ(h.st().selection(), c.selection);
  }
}

TEST(KitTextInput, TypingEditingSelectionAndEvents) {
  InputHarness h;
  EXPECT_EQ(h.st().placeholder_text(), "Search");
  h.f.w->click("field");
  h.type("hello world");
  EXPECT_EQ(h.st().text(), "hello world");
  EXPECT_EQ(h.changes.size(), 11u);
  h.f.w->key("ctrl-shift-left");
  EXPECT_EQ(h.st().selected_text(), "world");
  h.type("there");
  EXPECT_EQ(h.st().text(), "hello there");
  h.f.w->key("home");
  h.f.w->key("shift-right");
  h.f.w->key("shift-right");
  EXPECT_EQ(h.st().selected_text(), "he");
  h.f.w->key("backspace");
  EXPECT_EQ(h.st().text(), "llo there");
  h.f.w->key("enter");
  h.f.w->key("ctrl-enter");
  EXPECT_EQ(h.enters, 1);
  EXPECT_EQ(h.secondary_enters, 1);
  EXPECT_EQ(h.st().text(), "llo there") << "a single-line input takes no newline";
  ASSERT_TRUE(h.f.w->save_png(png_dir() / "input.png"));
}

TEST(KitTextInput, ClipboardUndoAndRedo) {
  InputHarness h;
  h.f.w->click("field");
  h.type("abc");
  h.f.w->key("ctrl-a");
  h.f.w->key("ctrl-x");
  EXPECT_EQ(h.st().text(), "");
  EXPECT_EQ(h.f.t.app().clipboard().read_text(), "abc");
  h.f.w->key("ctrl-v");
  h.f.w->key("ctrl-v");
  EXPECT_EQ(h.st().text(), "abcabc");
  h.f.w->key("ctrl-z");
  EXPECT_EQ(h.st().text(), "abc");
  h.f.w->key("ctrl-z");
  EXPECT_EQ(h.st().text(), "");
  h.f.w->key("ctrl-shift-z");
  EXPECT_EQ(h.st().text(), "abc");
  // Clicking places the caret: at the far left it goes before the first character.
  auto b = *h.f.w->bounds("field");
  h.f.w->click(Point{b.left() + 11, b.center().y});
  EXPECT_EQ(h.st().cursor(), 0u);
  h.f.w->click(Point{b.right() - 4, b.center().y});
  EXPECT_EQ(h.st().cursor(), 3u);
}


// Undo takes back a run of typing in one step, not its last character; a caret move, a deletion
// or a paste starts a step of its own; a text replaced from outside (the composer's clear
// button) comes back whole, to its last character, with one undo.
TEST(KitTextInput, UndoTakesBackARunOfTypingAndAClearedTextWhole) {
  struct Case {
    const char* name;
    bool multi;
    std::function<void(InputHarness&)> steps;
    std::vector<std::string> after_each_undo;
  };
  const std::vector<Case> cases{
      {"a typed line", false, [](InputHarness& h) { h.type("const hello = 1;"); }, {""}},
      {"typing over a selection", false,
       [](InputHarness& h) {
         h.type("old prompt");
         h.f.w->key("ctrl-a");
         h.type("replaced");
       },
       {"old prompt", ""}},
      {"a caret move ends the run", false,
       [](InputHarness& h) {
         h.type("ab");
         h.f.w->key("left");
         h.type("XY");
       },
       {"ab", ""}},
      {"a deletion is a step of its own", false,
       [](InputHarness& h) {
         h.type("abc");
         h.f.w->key("backspace");
         h.type("de");
       },
       {"ab", "abc", ""}},
      {"a text cleared from outside", true,
       [](InputHarness& h) {
         h.type("line one");
         h.f.w->key("shift-enter");
         h.type("line two");
         h.with([](kit::InputState& s, Context<kit::InputState>& cx) { s.set_text("", cx); });
       },
       {"line one\nline two", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InputHarness h(c.multi);
    h.f.w->click("field");
    c.steps(h);
    for (const auto& expected : c.after_each_undo) {
      h.f.w->key("ctrl-z");
      EXPECT_EQ(h.st().text(), expected);
    }
  }
}
// The focused input is the window's text input handler: typed text and the input method reach
// it in UTF-16 units.
TEST(KitTextInput, ImeCompositionCountsUtf16UnitsOutsideTheBmp) {
  InputHarness h;
  h.f.w->click("field");
  h.f.w->type("a");
  EXPECT_EQ(h.st().text(), "a");
  Window& w = h.f.win();
  App& app = h.f.t.app();
  InputHandler* ih = w.input_handler();
  ASSERT_NE(ih, nullptr);
  // "😀" is two UTF-16 units and four UTF-8 bytes.
  ih->replace_and_mark_text_in_range(std::nullopt, "😀x", Utf16Range{3, 3}, w, app);
  EXPECT_EQ(h.st().text(), "a😀x");
  ASSERT_TRUE(ih->marked_text_range(w, app));
  EXPECT_EQ(*ih->marked_text_range(w, app), (Utf16Range{1, 4}));
  EXPECT_EQ(ih->selected_text_range(w, app)->range, (Utf16Range{4, 4}));
  std::optional<Utf16Range> adjusted;
  EXPECT_EQ(ih->text_for_range({1, 3}, adjusted, w, app), "😀");
  EXPECT_EQ(ih->text_for_range({2, 9}, adjusted, w, app), "😀x") << "inside a pair rounds down; past the end clamps";
  EXPECT_EQ(adjusted, (Utf16Range{1, 4}));
  // The composition is replaced by the next pre-edit, then committed.
  ih->replace_and_mark_text_in_range(std::nullopt, "日本", std::nullopt, w, app);
  EXPECT_EQ(h.st().text(), "a日本");
  h.f.w->draw_if_dirty();
  // Each frame registers a new handler: the one from before the frame is gone.
  ih = w.input_handler();
  ASSERT_NE(ih, nullptr);
  auto b = ih->bounds_for_range({1, 3}, w, app);
  ASSERT_TRUE(b);
  EXPECT_GT(b->size.width, 10);
  EXPECT_EQ(ih->character_index_for_point(b->origin + Point{b->size.width + 1, 2}, w, app), 3u);
  ih->replace_text_in_range(std::nullopt, "日本語", w, app);
  EXPECT_EQ(h.st().text(), "a日本語");
  EXPECT_FALSE(h.st().marked());
  EXPECT_EQ(ih->selected_text_range(w, app)->range, (Utf16Range{4, 4}));
  // Backspace removes a whole non-BMP character.
  ih->replace_text_in_range(Utf16Range{0, 0}, "𝄞", w, app);
  EXPECT_EQ(h.st().text(), "𝄞a日本語");
  EXPECT_EQ(kit::utf16_to_utf8(h.st().text(), 1), 0u);
  h.f.w->key("home");
  h.f.w->key("right");
  h.f.w->key("backspace");
  EXPECT_EQ(h.st().text(), "a日本語");
  // Control characters typed as text do not enter the input.
  h.f.w->type("\t");
  EXPECT_EQ(h.st().text(), "a日本語");
  // Without the focus the input is no longer the handler.
  h.f.win().blur();
  h.f.w->draw();
  EXPECT_EQ(h.f.win().input_handler(), nullptr);
}

TEST(KitTextInput, TextAreaGrowsAndTakesShiftEnter) {
  InputHarness h(true);
  h.f.w->click("field");
  const float one = h.f.w->bounds("field")->size.height;
  h.type("a");
  h.f.w->key("shift-enter");
  h.type("b");
  h.f.w->key("shift-enter");
  h.type("c");
  EXPECT_EQ(h.st().text(), "a\nb\nc");
  EXPECT_GT(h.f.w->bounds("field")->size.height, one * 2);
  h.f.w->key("enter");
  EXPECT_EQ(h.enters, 1);
  EXPECT_EQ(h.st().text(), "a\nb\nc");
}

// Past its largest row count a text area scrolls: the caret stays in view, the wheel moves the
// text, and a line's top can be brought to a place (scroll to a heading).
TEST(KitTextInput, TextAreaScrollsPastItsRowsAndKeepsTheCaretInView) {
  InputHarness h(true);
  h.f.w->click("field");
  for (int i = 0; i < 8; ++i) {
    if (i) h.f.w->key("shift-enter");
    h.type("line " + std::to_string(i));
  }
  h.f.w->draw_if_dirty();
  const Bounds vis = h.st().visible_bounds();
  EXPECT_LT(h.st().scroll_offset(), 0);
  auto last = h.st().line_top(7);
  ASSERT_TRUE(last);
  EXPECT_GE(*last, vis.top() - 0.5f);
  EXPECT_LE(*last, vis.bottom());
  // The wheel scrolls back to the top, then passes on.
  h.f.w->scroll_pixels(vis.center(), {0, 1000});
  h.f.w->draw_if_dirty();
  EXPECT_FLOAT_EQ(h.st().scroll_offset(), 0);
  EXPECT_NEAR(*h.st().line_top(0), vis.top(), 0.5f);
  // Line 3 to 4 px below the visible top, as an outline click does; past the end it clamps.
  auto scroll_line_to = [&](std::size_t line) {
    const float top = *h.st().line_top(line);
    h.f.t.app().update(h.input, [&](kit::InputState& s, Context<kit::InputState>& cx) {
      s.set_scroll_offset(s.scroll_offset() - (top - vis.top()) + 4, cx);
    });
    h.f.w->draw_if_dirty();
  };
  scroll_line_to(3);
  EXPECT_NEAR(*h.st().line_top(3), vis.top() + 4, 0.5f);
  scroll_line_to(7);
  EXPECT_FLOAT_EQ(h.st().scroll_offset(), -h.st().max_scroll());
  ASSERT_TRUE(h.f.w->save_png(png_dir() / "text-area.png"));
  EXPECT_FALSE(h.st().line_top(8));
}

TEST(KitTextInput, TextAreaRowsFollowWrappedLines) {
  InputHarness h(true);
  const float one = h.f.w->bounds("field")->size.height;
  h.f.t.app().update(h.input, [&](kit::InputState& s, Context<kit::InputState>& cx) {
    s.set_text("a long line of words that wraps at the width of the three hundred pixel wide area", cx);
  });
  h.f.w->draw_if_dirty();
  h.f.w->draw_if_dirty();
  EXPECT_GT(h.f.w->bounds("field")->size.height, one * 1.5f);
}

// A weight set on the input reaches its text (the title of a page is drawn heavier); an inherited
// weight does not, so the inputs of forms keep their regular text.
TEST(KitTextInput, TextWeightIsTheInputsOwn) {
  Fixture f({480, 200});
  std::vector<View<kit::InputState>> inputs;
  for (int i = 0; i < 3; ++i)
    inputs.push_back(f.t.app().new_view<kit::InputState>([](Context<kit::InputState>&) { return kit::InputState(); }));
  for (auto& input : inputs)
    f.t.app().update(input, [](kit::InputState& s, Context<kit::InputState>& cx) { s.set_text("Release checklist", cx); });
  f.content = [&](Window&, App&) {
    return AnyElement(div()
                          .p(px(16))
                          .w(px(300))
                          .flex_col()
                          .child(kit::text_input(inputs[0]).id("regular").appearance(false).text_size(24))
                          .child(kit::text_input(inputs[1]).id("heavy").appearance(false).text_size(24).font_weight(600))
                          .child(div().font_weight(600).child(
                              kit::text_input(inputs[2]).id("inherited").appearance(false).text_size(24))));
  };
  f.redraw();
  const auto px = f.w->pixels();
  // How much of the field the text darkens or lightens away from the background.
  auto ink = [&](const std::string& id) {
    const auto b = *f.w->bounds(id);
    const Rgba bg = px.at(int(b.right()) - 2, int(b.center().y));
    int n = 0;
    for (int y = int(b.top()); y < int(b.bottom()); ++y)
      for (int x = int(b.left()); x < int(b.right()); ++x) {
        const Rgba p = px.at(x, y);
        n += std::abs(p.r - bg.r) + std::abs(p.g - bg.g) + std::abs(p.b - bg.b) > 0.8f;
      }
    return n;
  };
  const int regular = ink("regular");
  ASSERT_GT(regular, 0);
  EXPECT_GT(ink("heavy"), regular * 11 / 10);
  EXPECT_EQ(ink("inherited"), regular);
  (void)f.w->save_png(png_dir() / "input-weights.png");
}

}  // namespace
