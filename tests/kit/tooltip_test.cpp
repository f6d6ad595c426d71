#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "ui/kit/button.hpp"
#include "ui/kit/keys.hpp"
#include "ui/kit/root.hpp"
#include "ui/kit/tooltip.hpp"
#include "ui/testing.hpp"
#include "ui/ui.hpp"
#include "kit_screen.hpp"

namespace tooltip_test {

namespace {

using namespace ui;
namespace kit = ui::kit;
using namespace std::chrono_literals;

struct Screen : kit_test::KitScreen {
  using KitScreen::KitScreen;
  // Until nothing is left to run: a tooltip's delay and its grace are timers, so whatever would
  // open or close by then has.
  void settle() {
    t.run_until_idle();
    w->draw_if_dirty();
  }
};

struct Card {
  std::function<void()> on_open;
  AnyElement render(Window&, Context<Card>&) {
    auto f = on_open;
    return div().id("card").p(px(12)).bg(rgb(0x333333)).child(
        kit::Button("card-open").label("Open").on_click([f](const ClickEvent&, Window&, App&) { f(); }));
  }
};

TEST(KitTooltip, OpensAfterTheDelayBelowTheElementAndClosesOnLeave) {
  int built = 0;
  Screen s([&](Window&, App&) {
    return AnyElement(div().p(px(40)).child(
        kit::with_tooltip("tip", div().id("target").w(px(80)).h(px(24)),
                          [&](Window& w, App& a) { ++built; return kit::text_tooltip("Close tab", "ctrl-w")(w, a); })
            .delay(250ms)));
  });
  auto target = *s.w->bounds("target");
  const auto entered = std::chrono::steady_clock::now();
  s.w->mouse_move(target.center());
  s.w->draw();
  // A loaded machine may take longer than the delay to get here; then only the opening is checked.
  if (std::chrono::steady_clock::now() - entered < 250ms) {
    EXPECT_FALSE(s.w->find_text("Close tab")) << "not before the delay";
  }
  s.settle();
  auto title = s.w->find_text("Close tab");
  ASSERT_TRUE(title);
  EXPECT_TRUE(s.w->find_text("ctrl-w"));
  EXPECT_GE(title->bounds.top(), target.bottom());
  EXPECT_NEAR(title->bounds.left(), target.left() + 8, 8);
  s.w->mouse_move(target.center() + Point{1, 0});
  s.settle();
  EXPECT_EQ(built, 1) << "built once per opening";
  s.w->mouse_move({380, 280});
  s.w->draw();
  EXPECT_FALSE(s.w->find_text("Close tab"));
  EXPECT_FALSE(kit::tooltip_open(s.w->window(), "tip"));
}

// A tooltip's trigger holding another one (a tab and its close button): over the inner one only
// its own tooltip shows, whether the pointer came straight onto it or rested on the outer first;
// back on the outer, the outer's shows again.
TEST(KitTooltip, AnInnerTriggerShowsItsTooltipAlone) {
  Screen s([&](Window&, App&) {
    return AnyElement(div().p(px(40)).child(kit::with_tooltip(
        "tab-tip",
        div().id("tab").w(px(160)).h(px(28)).flex_row().justify_end().child(
            kit::with_tooltip("close-tip", div().id("close").w(px(16)).h(px(16)), kit::text_tooltip("Close tab"))),
        kit::text_tooltip("Architecture / Acme"))));
  });
  const auto tab = *s.w->bounds("tab");
  const auto close = *s.w->bounds("close");
  for (const bool rest_on_tab_first : {false, true}) {
    SCOPED_TRACE(rest_on_tab_first ? "from the tab" : "straight onto the close button");
    s.w->mouse_move({380, 280});
    s.settle();
    if (rest_on_tab_first) {
      s.w->mouse_move({tab.left() + 10, tab.center().y});
      s.settle();
      ASSERT_TRUE(s.w->find_text("Architecture / Acme"));
    }
    s.w->mouse_move(close.center());
    s.settle();
    EXPECT_TRUE(s.w->find_text("Close tab"));
    EXPECT_FALSE(s.w->find_text("Architecture / Acme")) << "two tooltips drawn over each other";
  }
  s.w->mouse_move({tab.left() + 10, tab.center().y});
  s.settle();
  EXPECT_TRUE(s.w->find_text("Architecture / Acme"));
  EXPECT_FALSE(s.w->find_text("Close tab"));
}

TEST(KitTooltip, PressHidesItAndAnEmptyViewShowsNothing) {
  bool suppress = false;
  Screen s([&](Window&, App&) {
    return AnyElement(div().p(px(40)).flex_col().gap(px(20))
        .child(kit::with_tooltip("a", div().id("a-el").w(px(80)).h(px(24)), kit::text_tooltip("Alpha")).delay(20ms))
        .child(kit::with_tooltip("b", div().id("b-el").w(px(80)).h(px(24)),
                                 [&](Window& w, App& app) { return suppress ? AnyView() : kit::text_tooltip("Beta")(w, app); })
                   .delay(20ms)));
  }, {400, 300});
  auto a = *s.w->bounds("a-el");
  s.w->mouse_move(a.center());
  s.settle();
  ASSERT_TRUE(s.w->find_text("Alpha"));
  s.w->mouse_down(a.center());
  s.w->mouse_up(a.center());
  s.settle();
  EXPECT_FALSE(s.w->find_text("Alpha")) << "a press closes it until the pointer leaves";
  suppress = true;
  auto b = *s.w->bounds("b-el");
  s.w->mouse_move(b.center());
  s.settle();
  EXPECT_FALSE(s.w->find_text("Beta"));
  EXPECT_FALSE(kit::tooltip_open(s.w->window(), "b"));
}

// Dragging a tab along a tab row passes over its neighbours and comes to rest on one: none of
// them shows its tooltip then, nor after the drop, until the pointer leaves and comes back.
TEST(KitTooltip, NoneOpensWhileDraggingNorOnTheElementADropEndsOn) {
  struct Payload {
    int id = 0;
  };
  Screen s([&](Window&, App&) {
    return AnyElement(div().p(px(20)).flex_row().gap(px(20))
        .child(div().id("dragged").w(px(80)).h(px(24)).on_drag<Payload>(Payload{1}, [](const Payload&, Point, Window&, App&) {
          return AnyView();
        }))
        .child(kit::with_tooltip("tip", div().id("target").w(px(80)).h(px(24)), kit::text_tooltip("Neighbour")).delay(20ms)));
  }, {400, 200});
  const auto from = s.w->bounds("dragged")->center();
  const auto target = *s.w->bounds("target");
  s.w->mouse_move(from);
  s.w->mouse_down(from);
  s.w->mouse_move(from + Point{30, 0}, MouseButton::Left);
  s.w->mouse_move(target.center(), MouseButton::Left);
  ASSERT_TRUE(s.w->window().has_active_drag());
  s.settle();
  EXPECT_FALSE(s.w->find_text("Neighbour")) << "while dragging over it";
  s.w->mouse_up(target.center());
  s.settle();
  EXPECT_FALSE(s.w->find_text("Neighbour")) << "resting on it after the drop";
  s.w->mouse_move({380, 180});
  s.w->mouse_move(target.center());
  s.settle();
  EXPECT_TRUE(s.w->find_text("Neighbour")) << "once the pointer has left and come back";
}

TEST(KitTooltip, HoverableCardsStayOpenUnderThePointerAndTakeClicks) {
  int opened = 0;
  Screen s([&](Window&, App&) {
    return AnyElement(div().p(px(20)).child(
        kit::with_tooltip("row", div().id("row-el").w(px(120)).h(px(20)),
                          [&](Window&, App& app) {
                            return AnyView(app.new_view<Card>([&](Context<Card>&) { return Card{[&] { ++opened; }}; }));
                          })
            .hoverable()
            .delay(20ms)));
  });
  auto row = *s.w->bounds("row-el");
  s.w->mouse_move(row.center());
  s.settle();
  auto card = s.w->bounds("card");
  ASSERT_TRUE(card);
  // Crossing the gap and resting on the card keeps it open past the grace period.
  s.w->mouse_move({card->center().x, row.bottom() + 1});
  s.w->mouse_move(card->center());
  s.settle();
  ASSERT_TRUE(s.w->bounds("card"));
  ASSERT_TRUE(s.w->click("card-open"));
  EXPECT_EQ(opened, 1);
  const auto dir = std::filesystem::path(VASDEL_BINARY_DIR) / "kit-screens";
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(s.w->save_png(dir / "hover-card.png"));
  s.w->mouse_move({390, 290});
  s.settle();
  EXPECT_FALSE(s.w->bounds("card"));
}

TEST(KitTooltip, ButtonsShowTheirTextTooltip) {
  Screen s([&](Window&, App&) {
    return AnyElement(div().p(px(20)).child(kit::Button("save").label("Save").tooltip("Save the file")));
  });
  s.w->mouse_move(s.w->bounds("save")->center());
  s.settle();
  EXPECT_TRUE(s.w->find_text("Save the file"));
}

// A name from outside with line breaks in it shows on the tooltip's own two lines, as written.
TEST(KitTooltip, TextTooltipsShowEachOfTheirTwoTextsOnOneLine) {
  Screen s([&](Window&, App&) {
    return AnyElement(div().p(px(20)).child(
        kit::with_tooltip("t", div().id("t-el").w(px(80)).h(px(24)), kit::text_tooltip("api\nfake line", "main\r\nx\u202E")).delay(20ms)));
  });
  s.w->mouse_move(s.w->bounds("t-el")->center());
  s.settle();
  EXPECT_TRUE(s.w->find_text("api fake line"));
  EXPECT_TRUE(s.w->find_text("main  x\u2060"));
  EXPECT_FALSE(s.w->find_text("api\nfake line"));
}

// A tooltip sizes to its text, not to the element it points at: a short text stays on one line
// over a small icon button, a long one wraps at the tooltip's widest, and both stay inside the
// window wherever the button sits.
TEST(KitTooltip, SizesToItsTextUpToItsWidestAndStaysInTheWindow) {
  const std::string long_text =
      "Runs the checks of every space in this workspace again, one after another, and tells you which of them failed";
  struct Case {
    const char* name;
    std::string text;
    float left;  // of the 24 px button
    bool wraps;
    bool in_one_line_row;  // the button sits in a row whose text never wraps (a tab bar's)
  };
  const Case cases[] = {
      {"short, left", "Create in Spaces", 20, false, false},
      {"short, at the right edge", "Create in Spaces", 600 - 24 - 4, false, false},
      {"long, left", long_text, 20, true, false},
      {"long, at the right edge", long_text, 600 - 24 - 4, true, false},
      {"long, in a one-line row", long_text, 20, true, true},
  };
  const auto dir = std::filesystem::path(VASDEL_BINARY_DIR) / "kit-screens";
  std::filesystem::create_directories(dir);
  for (const auto& c : cases) {
    Screen s([&](Window&, App&) {
      auto row = div().pt(px(20)).pl(px(c.left));
      if (c.in_one_line_row) row = std::move(row).whitespace_nowrap();
      return AnyElement(std::move(row).child(
          kit::with_tooltip("tip", div().id("icon").size(px(24)).rounded_full().bg(rgb(0x555555)), kit::text_tooltip(c.text))
              .delay(20ms)));
    }, {600, 300});
    s.w->mouse_move(s.w->bounds("icon")->center());
    s.settle();
    auto found = s.w->find_text(c.text);
    ASSERT_TRUE(found) << c.name;
    const Bounds b = found->bounds;
    // One line is under twice the text size high; a wrapped one is no wider than the widest tooltip.
    const float line = kit::theme(s.w->window().app()).rem(0.8125f);
    const float widest = kit::theme(s.w->window().app()).rem(22.5f);  // 360 px at the usual size
    if (c.wraps) {
      EXPECT_GT(b.size.height, 1.5f * line) << c.name;
      EXPECT_LE(b.size.width, widest) << c.name;
      EXPECT_GT(b.size.width, widest * 0.6f) << c.name << ": wraps only at its widest";
    } else {
      EXPECT_LT(b.size.height, 2 * line) << c.name << ": " << b.size.height;
      EXPECT_GT(b.size.width, 24 * 3) << c.name;
    }
    EXPECT_GE(b.left(), 0) << c.name;
    EXPECT_LE(b.right(), 600) << c.name;
    EXPECT_GE(b.top(), s.w->bounds("icon")->bottom()) << c.name;
    std::string file = c.name;
    std::ranges::replace(file, ' ', '-');
    std::erase(file, ',');
    ASSERT_TRUE(s.w->save_png(dir / ("tooltip-" + file + ".png")));
  }
}

// Two views that each show an element under one tooltip id keep a tooltip each: resting on one
// opens its own text beside it and never the other's, and the id still tells whether it is open.
TEST(KitTooltip, TwoViewsWithOneIdKeepTheirOwnTooltips) {
  std::optional<View<kit_test::Panel>> left, right;
  auto half = [](std::string element, std::string tip) {
    return kit_test::Panel{[element, tip](Window&, App&) {
      return AnyElement(
          kit::with_tooltip("tab.t1", div().id(element).w(px(120)).h(px(28)), kit::text_tooltip(tip)).delay(20ms));
    }};
  };
  Screen s([&](Window&, App& app) {
    if (!left) {
      left = app.new_view<kit_test::Panel>([&](Context<kit_test::Panel>&) { return half("left-tab", "Left tab"); });
      right = app.new_view<kit_test::Panel>([&](Context<kit_test::Panel>&) { return half("right-tab", "Right tab"); });
    }
    return AnyElement(div().p(px(20)).flex_row().gap(px(200)).child(AnyElement(*left)).child(AnyElement(*right)));
  }, {600, 300});
  const auto r = *s.w->bounds("right-tab");
  s.w->mouse_move(r.center());
  s.settle();
  const auto shown = s.w->find_text("Right tab");
  ASSERT_TRUE(shown);
  EXPECT_FALSE(s.w->find_text("Left tab"));
  EXPECT_GE(shown->bounds.left(), r.left() - 1);
  EXPECT_TRUE(kit::tooltip_open(s.w->window(), "tab.t1"));
  // Moving off both closes it, and it does not come back on the other's state.
  s.w->mouse_move({590, 290});
  s.settle();
  EXPECT_FALSE(s.w->find_text("Right tab"));
  EXPECT_FALSE(s.w->find_text("Left tab"));
  EXPECT_FALSE(kit::tooltip_open(s.w->window(), "tab.t1"));
}

// A hover is a repaint: entering a trigger renders nothing again; the tooltip opening and
// closing renders the view that shows it and leaves the window's other views alone.
struct TipPanel {
  int* renders;
  AnyElement render(Window&, Context<TipPanel>&) {
    ++*renders;
    return div().p(px(20)).child(
        kit::with_tooltip("tip", div().id("target").w(px(80)).h(px(24)), kit::text_tooltip("Close tab")).delay(40ms));
  }
};
struct Plain {
  int* renders;
  AnyElement render(Window&, Context<Plain>&) {
    ++*renders;
    return div().id("plain").h(px(40)).child(text("other"));
  }
};
struct TipShell {
  View<TipPanel> panel;
  View<Plain> plain;
  AnyElement render(Window&, Context<TipShell>&) {
    return div().size_full().flex_col().text_color(white()).child(cached(panel)).child(cached(plain));
  }
};

TEST(KitTooltip, OpeningAndClosingRendersOnlyTheViewThatShowsIt) {
  harness::TestApp t;
  int panel = 0, plain = 0;
  auto [w, shell] = t.open<TipShell>({400, 300}, [&](Context<TipShell>& cx) {
    return TipShell{cx.app().new_view<TipPanel>([&](Context<TipPanel>&) { return TipPanel{&panel}; }),
                    cx.app().new_view<Plain>([&](Context<Plain>&) { return Plain{&plain}; })};
  });
  ASSERT_EQ(panel, 1);
  ASSERT_EQ(plain, 1);
  w.mouse_move(w.bounds("target")->center());
  w.draw();
  EXPECT_EQ(panel, 1) << "entering the trigger only repaints";
  ASSERT_TRUE(t.run_until([&] {
    t.draw_dirty_windows();
    return w.find_text("Close tab").has_value();
  }));
  EXPECT_EQ(panel, 2);
  w.mouse_move({390, 290});
  t.draw_dirty_windows();
  EXPECT_FALSE(w.find_text("Close tab"));
  EXPECT_EQ(panel, 3);
  EXPECT_EQ(plain, 1) << "the other view is never rendered again";
}

// A press on the trigger before the delay, or the pointer gone by then, leaves nothing to open:
// the delay's end draws no frame.
TEST(KitTooltip, ADelayThatEndsWithNothingToOpenDrawsNoFrame) {
  for (const bool press : {true, false}) {
    harness::TestApp t;
    int panel = 0, plain = 0;
    auto [w, shell] = t.open<TipShell>({400, 300}, [&](Context<TipShell>& cx) {
      return TipShell{cx.app().new_view<TipPanel>([&](Context<TipPanel>&) { return TipPanel{&panel}; }),
                      cx.app().new_view<Plain>([&](Context<Plain>&) { return Plain{&plain}; })};
    });
    const auto target = w.bounds("target")->center();
    w.mouse_move(target);
    w.draw();
    if (press) {
      w.mouse_down(target);
      w.mouse_up(target);
    } else {
      w.mouse_move({390, 290});
    }
    w.draw();
    t.run_until_idle();
    EXPECT_FALSE(w.window().is_dirty()) << (press ? "pressed" : "left");
    EXPECT_FALSE(w.find_text("Close tab"));
    EXPECT_EQ(panel, 1) << (press ? "pressed" : "left");
  }
}

}  // namespace

}  // namespace tooltip_test
