#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "ui/testing.hpp"
#include "ui/ui.hpp"

namespace {

using namespace ui;

struct Card {
  int clicks = 0;
  bool hovered = false;
  std::string label = "Open beside";
  ScrollHandle scroll;

  AnyElement render(Window&, Context<Card>& cx) {
    auto list = div().id("list").flex_col().h(px(60)).w(px(200)).overflow_y_scroll().track_scroll(scroll);
    for (int i = 0; i < 10; ++i)
      list.child(div().id(element_id("row-", static_cast<std::size_t>(i))).h(px(20)).flex_none().child(text("row " + std::to_string(i))));
    return div()
        .id("root")
        .size_full()
        .flex_col()
        .p(px(16))
        .gap(px(12))
        .bg(rgb(0x121213))
        .text_color(white())
        .text_size(px(13))
        .child(div()
                   .id("card")
                   .flex_row()
                   .items_center()
                   .gap(px(8))
                   .p(px(12))
                   .rounded(px(12))
                   .border_1()
                   .border_color(rgb(0x28282b))
                   .bg(rgb(0x1c1c1d))
                   .shadow_lg()
                   .hover(HoverStyle().bg(rgb(0x29292b)))
                   .on_hover(cx.listener([](Card& c, bool h, Window&, Context<Card>& cx) {
                     c.hovered = h;
                     cx.notify();
                   }))
                   .on_click(cx.listener([](Card& c, const ClickEvent&, Window&, Context<Card>& cx) {
                     ++c.clicks;
                     cx.notify();
                   }))
                   .child(div().size(px(16)).rounded_full().bg(rgb(0xdb2777)))
                   .child(text(label + " " + std::to_string(clicks))))
        .child(std::move(list));
  }
};

TEST(Window, RendersLaysOutAndFindsElements) {
  harness::TestApp t;
  auto [w, view] = t.open<Card>({320, 200}, [](Context<Card>&) { return Card{}; });
  auto root = w.bounds("root");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->size.width, 320);
  auto card = w.find("card");
  ASSERT_TRUE(card);
  EXPECT_EQ(card->bounds.origin.x, 16);
  EXPECT_EQ(card->bounds.origin.y, 16);
  EXPECT_EQ(card->bounds.size.width, 320 - 32);
  auto label = w.find_text("Open beside 0");
  ASSERT_TRUE(label);
  // 13 px Inter: the label is a single line, text-height tall, and as wide as its glyphs.
  EXPECT_NEAR(label->bounds.size.height, 13 * 1.25f, 0.01f);
  EXPECT_GT(label->bounds.size.width, 60);
  EXPECT_LT(label->bounds.size.width, 110);
  EXPECT_EQ(w.find("row-0")->bounds.size.height, 20);
}

TEST(Window, ClickAndHoverGoThroughDispatch) {
  harness::TestApp t;
  auto [w, view] = t.open<Card>({320, 200}, [](Context<Card>&) { return Card{}; });
  const Point centre = w.bounds("card")->center();
  w.mouse_move(centre);
  EXPECT_TRUE(view.read(t.app()).hovered);
  ASSERT_TRUE(w.click("card"));
  EXPECT_EQ(view.read(t.app()).clicks, 1);
  EXPECT_TRUE(w.find_text("Open beside 1"));
  // A press inside and release outside is no click.
  w.mouse_down(centre);
  w.mouse_up({300, 190});
  EXPECT_EQ(view.read(t.app()).clicks, 1);
  EXPECT_FALSE(view.read(t.app()).hovered);
}

// An element that leaves the frames while the pointer stands on it (a row scrolled out of the
// rows a list builds, a view put away) hears the pointer leave after the first frame without it,
// so what it opened on hover (a tooltip, a preview) closes instead of standing open for good.
TEST(Window, AHoveredElementThatLeavesTheFrameHearsThePointerLeave) {
  struct Switch {
    bool shown = true;
    std::vector<bool> heard;
    AnyElement render(Window&, Context<Switch>& cx) {
      auto root = div().id("root").size_full();
      if (!shown) return root;
      return std::move(root).child(div().id("target").size(px(40)).on_hover(
          cx.listener([](Switch& s, bool h, Window&, Context<Switch>&) { s.heard.push_back(h); })));
    }
  };
  harness::TestApp t;
  auto [w, view] = t.open<Switch>({100, 100}, [](Context<Switch>&) { return Switch{}; });
  const Point on = w.bounds("target")->center();
  w.mouse_move(on);
  const auto put = [&](bool shown) {
    view.update(t.app(), [&](Switch& s, Context<Switch>& cx) {
      s.shown = shown;
      cx.notify();
    });
    w.draw();
  };
  put(false);
  EXPECT_EQ(view.read(t.app()).heard, (std::vector<bool>{true, false}));
  // Back under the pointer, it is hovered again at the next move, and told once more on leaving.
  put(true);
  w.mouse_move({on.x + 1, on.y});
  put(false);
  put(false);
  EXPECT_EQ(view.read(t.app()).heard, (std::vector<bool>{true, false, true, false}));
  // Still drawn: nothing is told until the pointer moves off.
  put(true);
  w.mouse_move(on);
  put(true);
  EXPECT_EQ(view.read(t.app()).heard.back(), true);
  w.mouse_move({90, 90});
  EXPECT_EQ(view.read(t.app()).heard, (std::vector<bool>{true, false, true, false, true, false}));
}

TEST(Window, WheelScrollsAndPositionSurvivesRenders) {
  harness::TestApp t;
  auto [w, view] = t.open<Card>({320, 200}, [](Context<Card>&) { return Card{}; });
  const Bounds list = *w.bounds("list");
  const float row0 = w.bounds("row-0")->origin.y;
  w.scroll_pixels(list.center(), {0, -30});
  EXPECT_EQ(view.read(t.app()).scroll.offset().y, -30);
  EXPECT_EQ(w.bounds("row-0")->origin.y, row0 - 30);
  // Clamped at the end: 10 rows of 20 in 60.
  w.scroll_pixels(list.center(), {0, -1000});
  EXPECT_EQ(view.read(t.app()).scroll.offset().y, -140);
  view.update(t.app(), [](Card&, Context<Card>& cx) { cx.notify(); });
  t.run_until_idle();
  EXPECT_EQ(view.read(t.app()).scroll.offset().y, -140);
}

// A plain wheel moves a container that can only move sideways sideways, and one that can move
// down, down.
TEST(Window, APlainWheelMovesAContainerTheOnlyWayItCanMove) {
  struct Pane {
    bool both_ways = false;
    float content_height = 0;
    ScrollHandle scroll;
    AnyElement render(Window&, Context<Pane>&) {
      auto pane = div().id("pane").w(px(100)).h(px(100)).track_scroll(scroll);
      pane = both_ways ? std::move(pane).overflow_scroll() : std::move(pane).overflow_x_scroll();
      return div().size_full().child(
          std::move(pane).child(div().flex_none().w(px(300)).h(px(content_height)).min_h(px(content_height))));
    }
  };
  struct Case {
    const char* name;
    bool both_ways;
    float content_height;
    Point moved;
  };
  const std::vector<Case> cases = {
      {"sideways only", false, 50, {-30, 0}},
      {"both ways, no taller than the pane", true, 50, {-30, 0}},
      {"both ways, taller than the pane", true, 300, {0, -30}},
  };
  for (const auto& c : cases) {
    harness::TestApp t;
    auto [w, view] = t.open<Pane>({200, 200}, [&](Context<Pane>&) { return Pane{c.both_ways, c.content_height, {}}; });
    w.scroll_pixels(w.bounds("pane")->center(), {0, -30});
    EXPECT_EQ(view.read(t.app()).scroll.offset(), c.moved) << c.name;
  }
}

// In a container scrolled sideways (and down), an element that stays in sight keeps its left
// edge while the cells beside it move, follows the rows down, and takes the clicks where it is
// drawn, even scrolled further than its own width.
TEST(Window, AnElementThatStaysInSightIsNotCarriedOffBySidewaysScrolling) {
  struct Pane {
    ScrollHandle scroll;
    int clicks = 0;
    AnyElement render(Window&, Context<Pane>& cx) {
      auto row = [&](std::string id) {
        return div().id(id).flex_none().flex_row().w(px(400)).h(px(20)).child(
            div().id(id + "-label").flex_none().w(px(40)).h(px(20)).stays_in_sight_x().on_click(
                cx.listener([](Pane& p, const ClickEvent&, Window&, Context<Pane>&) { ++p.clicks; })));
      };
      return div().size_full().child(div()
                                         .id("pane")
                                         .w(px(100))
                                         .h(px(60))
                                         .overflow_scroll()
                                         .track_scroll(scroll)
                                         .flex_col()
                                         .child(row("a"))
                                         .child(row("b"))
                                         .child(div().flex_none().w(px(400)).h(px(200))));
    }
  };
  harness::TestApp t;
  auto [w, view] = t.open<Pane>({200, 200}, [](Context<Pane>&) { return Pane{}; });
  const Bounds pane = *w.bounds("pane");
  const Bounds label = *w.bounds("b-label");
  const Bounds row = *w.bounds("b");
  w.scroll_pixels(pane.center(), {-150, -10});
  EXPECT_EQ(view.read(t.app()).scroll.offset(), (Point{-150, -10}));
  EXPECT_EQ(w.bounds("b")->origin, (row.origin + Point{-150, -10})) << "the row moves";
  EXPECT_EQ(w.bounds("b-label")->origin, (label.origin + Point{0, -10})) << "its label only follows it down";
  w.click(w.bounds("b-label")->center());
  t.run_until_idle();
  EXPECT_EQ(view.read(t.app()).clicks, 1);
}

// A row's cell that stays in sight sideways is drawn over the cells scrolled under it and takes
// the pointer from them where it is drawn, while its row still takes the click there; the cells
// beside it keep theirs.
TEST(Window, ACellThatStaysInSightSidewaysIsDrawnOverTheCellsScrolledUnderIt) {
  struct Pane {
    ScrollHandle scroll;
    int name_clicks = 0, cell_clicks = 0, row_clicks = 0;
    AnyElement render(Window&, Context<Pane>& cx) {
      auto row = div().id("row").flex_none().flex_row().w(px(400)).h(px(20)).on_click(
          cx.listener([](Pane& p, const ClickEvent&, Window&, Context<Pane>&) { ++p.row_clicks; }));
      row = std::move(row).child(div().id("name").flex_none().w(px(40)).h(px(20)).bg(rgb(0xff0000)).stays_in_sight_x().on_click(
          cx.listener([](Pane& p, const ClickEvent&, Window&, Context<Pane>&) { ++p.name_clicks; })));
      for (int i = 0; i < 9; ++i)
        row = std::move(row).child(div().id("cell-" + std::to_string(i)).flex_none().w(px(40)).h(px(20)).bg(rgb(0x0000ff)).on_click(
            cx.listener([](Pane& p, const ClickEvent&, Window&, Context<Pane>&) { ++p.cell_clicks; })));
      return div().size_full().child(
          div().id("pane").w(px(100)).h(px(60)).overflow_scroll().track_scroll(scroll).flex_col().child(std::move(row)));
    }
  };
  harness::TestApp t;
  auto [w, view] = t.open<Pane>({200, 200}, [](Context<Pane>&) { return Pane{}; });
  const Bounds pane = *w.bounds("pane");
  w.scroll_pixels(pane.center(), {-110, 0});
  ASSERT_EQ(view.read(t.app()).scroll.offset(), (Point{-110, 0}));
  const Bounds name = *w.bounds("name");
  EXPECT_EQ(name.left(), pane.left()) << "the cell keeps to the pane's left";
  ASSERT_TRUE(w.bounds("cell-2")->contains(name.center())) << "a cell lies under it";
  const Rgba seen = w.pixels().at(static_cast<int>(name.center().x), static_cast<int>(name.center().y));
  EXPECT_GT(seen.r, 0.9f) << "it is drawn over the cell scrolled under it";
  EXPECT_LT(seen.b, 0.1f);
  w.click(name.center());
  t.run_until_idle();
  EXPECT_EQ(view.read(t.app()).name_clicks, 1);
  EXPECT_EQ(view.read(t.app()).cell_clicks, 0) << "the cell under it does not take the click";
  EXPECT_EQ(view.read(t.app()).row_clicks, 1) << "its row does";
  w.click(w.bounds("cell-3")->center());
  t.run_until_idle();
  EXPECT_EQ(view.read(t.app()).cell_clicks, 1) << "a cell beside it takes its own click";
  EXPECT_EQ(view.read(t.app()).name_clicks, 1);
}

// In a container scrolled down (and sideways), a header that stays in sight keeps to the top
// while the rows move up under it, follows its columns sideways, is drawn over the rows and takes
// the clicks where it is drawn.
TEST(Window, AHeaderThatStaysInSightIsDrawnOverTheRowsScrolledUnderIt) {
  struct Pane {
    ScrollHandle scroll;
    int clicks = 0, row_clicks = 0;
    AnyElement render(Window&, Context<Pane>& cx) {
      auto content = div().flex_col().flex_none().w(px(400));
      content = std::move(content).child(div()
                                             .id("head")
                                             .flex_none()
                                             .h(px(20))
                                             .bg(rgb(0xff0000))
                                             .stays_in_sight_y()
                                             .on_click(cx.listener([](Pane& p, const ClickEvent&, Window&, Context<Pane>&) { ++p.clicks; })));
      for (int i = 0; i < 10; ++i)
        content = std::move(content).child(div()
                                               .id("row-" + std::to_string(i))
                                               .flex_none()
                                               .h(px(20))
                                               .bg(rgb(0x0000ff))
                                               .on_click(cx.listener([](Pane& p, const ClickEvent&, Window&, Context<Pane>&) { ++p.row_clicks; })));
      return div().size_full().child(
          div().id("pane").w(px(100)).h(px(60)).overflow_scroll().track_scroll(scroll).flex_col().child(std::move(content)));
    }
  };
  harness::TestApp t;
  auto [w, view] = t.open<Pane>({200, 200}, [](Context<Pane>&) { return Pane{}; });
  const Bounds pane = *w.bounds("pane");
  const Bounds head = *w.bounds("head");
  w.scroll_pixels(pane.center(), {-30, -50});
  ASSERT_EQ(view.read(t.app()).scroll.offset(), (Point{-30, -50}));
  EXPECT_EQ(w.bounds("head")->origin, (head.origin + Point{-30, 0})) << "it follows sideways only";
  EXPECT_EQ(w.bounds("row-2")->top(), head.top() + 60 - 50) << "the rows move up under it";
  const auto px = w.pixels();
  const Rgba seen = px.at(static_cast<int>(pane.left() + 10), static_cast<int>(pane.top() + 5));
  EXPECT_GT(seen.r, 0.9f) << "the header is drawn over the row under it";
  EXPECT_LT(seen.b, 0.1f);
  w.click(Point{pane.left() + 10, pane.top() + 5});
  t.run_until_idle();
  EXPECT_EQ(view.read(t.app()).clicks, 1);
  EXPECT_EQ(view.read(t.app()).row_clicks, 0);
}

// Group titles that stay in sight within their group: scrolled into a group, its title keeps under
// the table's header (20 below the top) over the group's rows; near the group's end it goes up
// with its last row, and the next group's title takes the place. A title not yet reached stays
// where it is laid out.
TEST(Window, AGroupTitleStaysUnderTheHeaderWhileItsGroupIsInSight) {
  struct Pane {
    ScrollHandle scroll;
    AnyElement render(Window&, Context<Pane>&) {
      auto content = div().flex_col().flex_none().w(px(100));
      content = std::move(content).child(div().id("head").flex_none().h(px(20)).bg(rgb(0xff0000)).stays_in_sight_y());
      for (int g = 0; g < 2; ++g) {
        const std::string key = std::to_string(g);
        auto group = div().id("group-" + key).flex_col().flex_none().child(
            div().id("title-" + key).flex_none().h(px(10)).bg(rgb(0x00ff00)).stays_in_sight_y_in_parent(20));
        for (int i = 0; i < 10; ++i)
          group = std::move(group).child(div().id("row-" + key + "-" + std::to_string(i)).flex_none().h(px(10)).bg(rgb(0x0000ff)));
        content = std::move(content).child(std::move(group));
      }
      return div().size_full().child(
          div().id("pane").w(px(100)).h(px(60)).overflow_y_scroll().track_scroll(scroll).flex_col().child(std::move(content)));
    }
  };
  harness::TestApp t;
  auto [w, view] = t.open<Pane>({200, 200}, [](Context<Pane>&) { return Pane{}; });
  const Bounds pane = *w.bounds("pane");
  // Laid out: head 0–20, group 0 20–130 (title 20–30), group 1 130–240 (title 130–140).
  struct Step {
    float scrolled;            // how far the content moved up in all
    float title0, title1;      // where each title's top then lies, below the pane's top
  };
  const Step steps[] = {
      {0, 20, 130},     // nothing scrolled: each where it is laid out
      {50, 20, 80},     // into group 0: its title under the head; group 1's still coming up
      {105, 15, 25},    // group 0 ends 25 below the top: its title goes up with it
      {150, -30, 20},   // into group 1: its title under the head
  };
  float done = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.scrolled);
    w.scroll_pixels(pane.center(), {0, done - step.scrolled});
    done = step.scrolled;
    ASSERT_NEAR(view.read(t.app()).scroll.offset().y, -step.scrolled, 0.01f);
    EXPECT_NEAR(w.bounds("head")->top() - pane.top(), 0, 0.01f);
    EXPECT_NEAR(w.bounds("title-0")->top() - pane.top(), step.title0, 0.01f);
    EXPECT_NEAR(w.bounds("title-1")->top() - pane.top(), step.title1, 0.01f);
  }
  // Drawn over its rows: under the head, the pinned title's colour shows, not a row's.
  const auto px = w.pixels();
  const Rgba seen = px.at(static_cast<int>(pane.left() + 10), static_cast<int>(pane.top() + 25));
  EXPECT_GT(seen.g, 0.9f);
  EXPECT_LT(seen.b, 0.1f);
}

// Work asked for while a frame is drawn runs once that frame is presented, not before; asked for
// between frames, it waits for the next, which it brings about.
TEST(Window, RunsWorkOnceTheFrameIsPresented) {
  struct Marks {
    std::shared_ptr<std::vector<std::uint64_t>> presented = std::make_shared<std::vector<std::uint64_t>>();
    AnyElement render(Window&, Context<Marks>&) {
      return div().size_full().child(canvas([seen = presented](Bounds, Window& w, App&) {
        EXPECT_EQ(seen->size(), w.frame_count()) << "ran while its frame was drawn";
        w.on_frame_presented([seen](Window& win, App&) { seen->push_back(win.frame_count()); });
      }));
    }
  };
  harness::TestApp t;
  auto [w, view] = t.open<Marks>({100, 100}, [](Context<Marks>&) { return Marks{}; });
  const auto seen = view.read(t.app()).presented;
  EXPECT_EQ(*seen, (std::vector<std::uint64_t>{1}));
  bool later = false;
  w.window().on_frame_presented([&](Window&, App&) { later = true; });
  EXPECT_FALSE(later);
  EXPECT_TRUE(w.draw_if_dirty());
  EXPECT_TRUE(later);
  EXPECT_EQ(*seen, (std::vector<std::uint64_t>{1, 2}));
}

TEST(Window, PaintsAPngWithCrispTextAndShadows) {
  harness::TestApp t;
  auto [w, view] = t.open<Card>({320, 200}, [](Context<Card>&) { return Card{}; });
  w.set_scale(2);
  const auto path = std::filesystem::path(VASDEL_BINARY_DIR) / "ui_card.png";
  ASSERT_TRUE(w.save_png(path));
  EXPECT_TRUE(std::filesystem::exists(path));
  const auto px = w.pixels();
  EXPECT_EQ(px.width, 640);
  // Background colour in a corner; the accent dot in its place.
  const Rgba bg = px.at(2, 2);
  EXPECT_NEAR(bg.r, 0x12 / 255.0, 0.01);
  const Bounds card = *w.bounds("card");
  const Rgba dot = px.at(static_cast<int>((card.left() + 12 + 8) * 2), static_cast<int>(card.center().y * 2));
  EXPECT_GT(dot.r, 0.8);
  EXPECT_LT(dot.g, 0.3);
  // The shadow darkens below the card, fading out.
  const Rgba below = px.at(static_cast<int>(card.center().x * 2), static_cast<int>((card.bottom() + 3) * 2));
  EXPECT_LT(below.r, bg.r);
}

// A rounded container that clips its overflow also clips presses: its cut-off corners do not
// reach the child beneath, its inside does, and so does a square container's corner.
TEST(Window, PressesInTheCutOffCornerOfARoundedClipMissItsChildren) {
  struct Box {
    std::shared_ptr<int> clicks = std::make_shared<int>(0);
    float radius = 20;
    AnyElement render(Window&, Context<Box>&) {
      auto c = clicks;
      return div().p(px(20)).child(
          div().id("clip").w(px(100)).h(px(80)).rounded(px(radius)).overflow_hidden().child(
              div().size_full().on_click([c](const ClickEvent&, Window&, App&) { ++*c; })));
    }
  };
  for (float radius : {20.0f, 0.0f}) {
    SCOPED_TRACE("radius " + std::to_string(radius));
    harness::TestApp t;
    auto [w, view] = t.open<Box>({200, 160}, [radius](Context<Box>&) {
      Box b;
      b.radius = radius;
      return b;
    });
    const Bounds b = *w.bounds("clip");
    const auto clicks = view.read(t.app()).clicks;
    w.click(b.origin + Point{2, 2});
    w.click(Point{b.right() - 2, b.bottom() - 2});
    EXPECT_EQ(*clicks, radius > 0 ? 0 : 2);
    w.click(b.center());
    w.click(b.origin + Point{10, 30});  // on the straight edge, clear of the corner
    EXPECT_EQ(*clicks, radius > 0 ? 2 : 4);
  }
}

}  // namespace
