// Page links: dragged as their page, opened by a middle click and by "Open in new tab" on a right
// click; a link without a page does none of these.
#include <gtest/gtest.h>

#include <chrono>

#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "view_harness.hpp"
#include "views/menu/page_link.hpp"
#include "views/menu/popup.hpp"

namespace page_link_test {

namespace {

using namespace std::chrono_literals;
using views::menu::PageDrag;

// Draws one link that has a page, one that has none, and a drop zone, then drives them with
// simulated mouse input. The host view and the fixture share one counter through a shared pointer:
// the link's open callback raises it and the tests read it through the fixture. A drop on the zone
// stores the dragged title in the view, where the tests read it back.
struct LinkHost {
  std::shared_ptr<int> opened;
  std::optional<std::string> dropped;

  ui::AnyElement render(ui::Window&, ui::Context<LinkHost>& cx) {
    const auto colors = theme::get_or_build_current(cx.app());
    // Captures a copy of the shared pointer rather than the host, so the callback does not depend
    // on where the view lives or how long.
    auto open = std::make_shared<std::function<void(ui::Window&, ui::App&)>>(
        [opened = opened](ui::Window&, ui::App&) { ++*opened; });
    auto label = [&](const char* text) { return ui::div().w(ui::px(200)).h(ui::px(30)).child(ui::text(text)); };
    return ui::div()
        .size_full()
        .flex_col()
        .gap(ui::px(40))
        .bg(theme::to_ui(colors->panel()))
        .child(views::menu::add_page_link_actions(
            "link-space", label("web"), open, PageDrag{records::SavedPage{records::saved_page::Home{}}, "Home"}))
        .child(views::menu::add_page_link_actions("link-none", label("plain"), nullptr, std::nullopt))
        .child(ui::div()
                   .id("drop-zone")
                   .w(ui::px(300))
                   .h(ui::px(100))
                   .on_drop<PageDrag>(cx.listener([](LinkHost& h, const PageDrag& d, ui::Window&, ui::Context<LinkHost>& c) {
                     h.dropped = d.title;
                     c.notify();
                   })));
  }
};

// Member order matters: the window is initialised by open(), which uses the harness, copies the
// counter pointer and assigns the view, so all three must be declared, and thus constructed,
// before it.
struct Fixture {
  views_test::ViewHarness h;
  std::shared_ptr<int> opened = std::make_shared<int>(0);
  ui::View<LinkHost> view;
  ui::harness::TestWindow window;

  Fixture() : window(open()) {}
  ui::harness::TestWindow open() {
    auto [w, v] = h.open<LinkHost>([this](auto&) { return LinkHost{opened, std::nullopt}; }, ui::Size{600, 400});
    view = v;
    return w;
  }
  // Moves, presses and releases at the element's centre, then draws so that a menu opened by the
  // press can be found. The id must already be on screen, as its bounds are dereferenced
  // unchecked. A failed assertion here leaves only this helper; the calling test goes on.
  void press(const std::string& id, ui::MouseButton b) {
    const auto at = window.bounds(id)->center();
    window.mouse_move(at);
    window.mouse_down(at, b);
    window.mouse_up(at, b);
    ASSERT_TRUE(h.run_until_started_work_done());
    window.draw();
  }
};

TEST(PageLink, MiddleClickAndTheMenuEntryOpenThePage) {
  Fixture f;
  f.press("link-space", ui::MouseButton::Middle);
  EXPECT_EQ(*f.opened, 1);
  // The right click alone must not open the page: the count stays 1 until the menu entry raises it
  // to 2.
  f.press("link-space", ui::MouseButton::Right);
  ASSERT_TRUE(f.window.find("menu-row-Open in new tab"));
  ASSERT_TRUE(f.window.click(std::string("menu-row-Open in new tab")));
  EXPECT_TRUE(f.h.run_until_drawn(f.window, [&] { return *f.opened == 2; }));
  EXPECT_EQ(*f.opened, 2);
  EXPECT_FALSE(f.window.find("menu-row-Open in new tab"));
}

// A link with an action opens its page instead only for a primary or secondary click with
// control held; any other click runs the action.
TEST(PageLink, ClickOpensThePageOnlyWithControlOnTheFirstTwoButtons) {
  struct Case {
    ui::MouseButton button;
    bool control;
    bool with_open;
    // Expected call counts: control with the left button gives 1 and 0, but the same click without
    // an open action gives 0 and 1.
    int opened;
    int acted;
  };
  const Case cases[] = {
      {ui::MouseButton::Left, true, true, 1, 0},    {ui::MouseButton::Right, true, true, 1, 0},
      {ui::MouseButton::Middle, true, true, 0, 1},  {ui::MouseButton::Left, false, true, 0, 1},
      {ui::MouseButton::Back, true, true, 0, 1},    {ui::MouseButton::Left, true, false, 0, 1},
  };
  Fixture f;
  for (const auto& c : cases) {
    int opened = 0, acted = 0;
    views::page_link::LinkAction open;
    if (c.with_open) open = [&](ui::Window&, ui::App&) { ++opened; };
    const views::page_link::LinkAction action = [&](ui::Window&, ui::App&) { ++acted; };
    ui::ClickEvent event;
    event.down.button = c.button;
    event.up.button = c.button;
    // Control is set on the release event alone, so the dispatch has to read it from there.
    event.up.modifiers.control = c.control;
    f.h.update_in_window(f.window, f.view, [&](LinkHost&, ui::Window& w, ui::Context<LinkHost>& cx) {
      views::page_link::dispatch_link_click(open, action, event, w, cx.app());
    });
    EXPECT_EQ(opened, c.opened) << static_cast<int>(c.button) << " control " << c.control;
    EXPECT_EQ(acted, c.acted) << static_cast<int>(c.button) << " control " << c.control;
  }
}

TEST(PageLink, ALinkWithoutAPageDoesNothing) {
  Fixture f;
  f.press("link-none", ui::MouseButton::Middle);
  f.press("link-none", ui::MouseButton::Right);
  EXPECT_FALSE(f.window.find("menu-row-Open in new tab"));
  // The same gesture delivers a title when it starts on the link with a page, so an empty result
  // here comes from the link.
  f.window.drag(f.window.bounds("link-none")->center(), f.window.bounds("drop-zone")->center());
  f.h.run_until_idle();
  EXPECT_EQ(*f.opened, 0);
  EXPECT_EQ(f.view.read(f.h.app()).dropped, std::nullopt);
  EXPECT_TRUE(views::menu::build_page_link_menu(nullptr).empty());
}

TEST(PageLink, DragsAsItsPage) {
  Fixture f;
  f.window.drag(f.window.bounds("link-space")->center(), f.window.bounds("drop-zone")->center());
  f.h.run_until_idle();
  EXPECT_EQ(f.view.read(f.h.app()).dropped, "Home");
  // Dragging a link must not also count as opening it.
  EXPECT_EQ(*f.opened, 0);
}

}  // namespace

}  // namespace page_link_test
