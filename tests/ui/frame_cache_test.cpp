// Cached views, skipping what cannot be seen, and deferred elements inside deferred ones.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "ui/testing.hpp"
#include "ui/ui.hpp"

namespace {

using namespace ui;

std::vector<std::string> painted_texts(const Window& w) {
  std::vector<std::string> out;
  for (const DrawOp& op : w.scene().ops())
    if (const auto* t = std::get_if<draw::Text>(&op)) out.push_back(t->layout->text);
  return out;
}

bool painted(const Window& w, const std::string& text) {
  const auto all = painted_texts(w);
  return std::find(all.begin(), all.end(), text) != all.end();
}

struct Inner {
  std::shared_ptr<int> renders = std::make_shared<int>(0);
  std::string label = "inner";
  AnyElement render(Window&, Context<Inner>&) {
    ++*renders;
    return text(label);
  }
};

struct Panel {
  std::shared_ptr<int> renders = std::make_shared<int>(0);
  std::shared_ptr<int> state_value = std::make_shared<int>(-1);
  View<Inner> inner;
  bool animate = false;
  AnyElement render(Window& w, Context<Panel>&) {
    ++*renders;
    // Element state used while rendering must outlive frames that reuse the elements.
    auto st = w.element_state_ptr<int>("panel-counter");
    *state_value = ++*st;
    auto d = div()
                 .id("panel")
                 .flex_col()
                 .w(px(200))
                 .child(div()
                            .id("row")
                            .h(px(20))
                            .bg(rgb(0x101010))
                            .hover(HoverStyle().bg(rgb(0xff0000)))
                            .child(text("row")))
                 .child(AnyView(inner));
    if (animate) w.request_animation_frame();
    return d;
  }
};

struct Shell {
  View<Panel> panel;
  View<Inner> other;
  AnyElement render(Window&, Context<Shell>&) {
    return div().size_full().flex_row().text_color(white()).child(cached(panel)).child(AnyView(other));
  }
};

struct CacheFixture {
  harness::TestApp t;
  std::optional<harness::TestWindow> w;
  View<Shell> shell;
  View<Panel> panel;
  View<Inner> inner, other;
  CacheFixture() {
    auto [win, s] = t.open<Shell>({400, 300}, [](Context<Shell>& cx) {
      auto inner = cx.new_view<Inner>([](Context<Inner>&) { return Inner{}; });
      auto panel = cx.new_view<Panel>([inner](Context<Panel>&) {
        Panel p;
        p.inner = inner;
        return p;
      });
      auto other = cx.new_view<Inner>([](Context<Inner>&) { Inner i; i.label = "other"; return i; });
      return Shell{panel, other};
    });
    w.emplace(win);
    shell = s;
    panel = t.app().read(shell).panel;
    inner = t.app().read(panel).inner;
    other = t.app().read(shell).other;
  }
  int panel_renders() { return *t.app().read(panel).renders; }
  int inner_renders() { return *t.app().read(inner).renders; }
  std::optional<Hsla> row_background() {
    const auto row = w->bounds("row");
    for (const DrawOp& op : w->window().scene().ops())
      if (const auto* q = std::get_if<draw::Quad>(&op); q && row && q->bounds == *row) return q->background.color;
    return std::nullopt;
  }
};

TEST(CachedView, ReusesElementsUntilItOrAViewItShowsIsNotified) {
  CacheFixture f;
  ASSERT_EQ(f.panel_renders(), 1);
  ASSERT_EQ(f.inner_renders(), 1);
  Window& w = f.w->window();

  // A repaint and a change of another view leave the cached panel alone, yet it is painted.
  w.repaint();
  f.w->draw();
  f.t.app().update(f.other, [](Inner& i, Context<Inner>& cx) { i.label = "other 2"; cx.notify(); });
  f.t.draw_dirty_windows();
  EXPECT_EQ(f.panel_renders(), 1);
  EXPECT_EQ(f.inner_renders(), 1);
  EXPECT_TRUE(painted(w, "row"));
  EXPECT_TRUE(painted(w, "inner"));
  EXPECT_TRUE(painted(w, "other 2"));
  ASSERT_TRUE(f.w->bounds("row"));
  EXPECT_EQ(*f.w->bounds("row"), (Bounds{{0, 0}, {200, 20}}));

  // A callback after the next frame gets its frame, and the panel is kept for it.
  int ran = 0;
  w.on_next_frame([&](Window&, App&) { ++ran; });
  EXPECT_TRUE(w.is_dirty());
  f.t.draw_dirty_windows();
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(f.panel_renders(), 1);

  // Hover looks are painted from the kept elements.
  f.w->mouse_move({390, 290});
  const auto before = f.row_background();
  f.w->mouse_move({10, 10});
  EXPECT_EQ(f.panel_renders(), 1);
  ASSERT_TRUE(before && f.row_background());
  EXPECT_NE(*before, *f.row_background());

  // A view shown inside the cached one renders it again.
  f.t.app().update(f.inner, [](Inner& i, Context<Inner>& cx) { i.label = "inner 2"; cx.notify(); });
  f.t.draw_dirty_windows();
  EXPECT_EQ(f.panel_renders(), 2);
  EXPECT_TRUE(painted(w, "inner 2"));

  // So does its own notify, and a refresh of the window.
  f.t.app().update(f.panel, [](Panel&, Context<Panel>& cx) { cx.notify(); });
  f.t.draw_dirty_windows();
  EXPECT_EQ(f.panel_renders(), 3);
  w.refresh();
  f.t.draw_dirty_windows();
  EXPECT_EQ(f.panel_renders(), 4);

  // A view asking for a redraw renders again, through the cache, and observers hear nothing.
  int observed = 0;
  auto sub = f.t.app().update(f.panel, [&](Panel&, Context<Panel>& cx) {
    return cx.observe(f.inner, [&](Panel&, const View<Inner>&, Context<Panel>&) { ++observed; });
  });
  const int inner_before = f.inner_renders();
  f.t.app().update(f.inner, [](Inner&, Context<Inner>& cx) { cx.refresh(); });
  f.t.draw_dirty_windows();
  EXPECT_EQ(f.inner_renders(), inner_before + 1);
  EXPECT_EQ(f.panel_renders(), 5);
  EXPECT_EQ(observed, 0);
}

TEST(CachedView, KeepsElementStateOfSkippedRendersAndRendersAgainWhileAnimating) {
  CacheFixture f;
  Window& w = f.w->window();
  for (int i = 0; i < 3; ++i) {
    w.repaint();
    f.w->draw();
  }
  f.t.app().update(f.panel, [](Panel& p, Context<Panel>& cx) {
    p.animate = true;
    cx.notify();
  });
  f.t.draw_dirty_windows();
  // The counter kept in element state went on from 1, not from scratch.
  EXPECT_EQ(*f.t.app().read(f.panel).state_value, 2);
  // A render that asks for animation frames is not reused.
  const int renders = f.panel_renders();
  f.w->draw();
  f.w->draw();
  EXPECT_EQ(f.panel_renders(), renders + 2);
}

struct Outer {
  View<Inner> inner;
  AnyElement render(Window&, Context<Outer>&) {
    return div().flex_col().child(text("outer")).child(cached(inner));
  }
};

struct NestedShell {
  View<Outer> outer;
  AnyElement render(Window&, Context<NestedShell>&) {
    return div().size_full().text_color(white()).child(cached(outer));
  }
};

TEST(CachedView, ACachedViewInsideAReusedOneStaysAndRendersWhenNotified) {
  harness::TestApp t;
  View<Inner> inner;
  auto [w, shell] = t.open<NestedShell>({300, 200}, [&](Context<NestedShell>& cx) {
    inner = cx.new_view<Inner>([](Context<Inner>&) { return Inner{}; });
    return NestedShell{cx.new_view<Outer>([&](Context<Outer>&) { return Outer{inner}; })};
  });
  for (int i = 0; i < 3; ++i) {
    w.window().repaint();
    w.draw();
    EXPECT_EQ(painted_texts(w.window()), (std::vector<std::string>{"outer", "inner"}));
  }
  EXPECT_EQ(*t.app().read(inner).renders, 1);
  t.app().update(inner, [](Inner& i, Context<Inner>& cx) { i.label = "inner 2"; cx.notify(); });
  t.draw_dirty_windows();
  EXPECT_EQ(*t.app().read(inner).renders, 2);
  EXPECT_EQ(painted_texts(w.window()), (std::vector<std::string>{"outer", "inner 2"}));
}

struct LongList {
  FocusHandle focus;
  int keys = 0;
  AnyElement render(Window&, Context<LongList>& cx) {
    auto list = div().id("list").flex_col().h(px(100)).w(px(200)).overflow_y_scroll();
    for (int i = 0; i < 1000; ++i) {
      auto row = div().h(px(20)).flex_none().relative().child(text("row " + std::to_string(i)));
      // A row far below whose absolute child reaches up into view.
      if (i == 500) row = std::move(row).child(div().absolute().top(px(-9990)).left(px(0)).child(text("escaped")));
      // A focused row out of sight still takes keys.
      if (i == 800)
        row = std::move(row).track_focus(focus).on_key_down(
            cx.listener([](LongList& l, const KeyDownEvent&, Window&, Context<LongList>&) { ++l.keys; }));
      list.child(std::move(row));
    }
    return div().size_full().text_color(white()).child(std::move(list));
  }
};

// A kept view lays out exactly as the same view shown directly: a flex item's automatic minimum
// size comes from the view's content, so a view wider than its row does not shrink below it.
TEST(CachedView, LaysOutAsTheSameViewShownDirectly) {
  struct Wide {
    AnyElement render(Window&, Context<Wide>&) {
      return div().id("wide").w(px(200)).h(px(20)).child(div().flex_none().w(px(150)).h(px(20)));
    }
  };
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "cached" : "direct");
    struct Row {
      View<Wide> wide;
      bool keep;
      AnyElement render(Window&, Context<Row>&) {
        return div().w(px(100)).h(px(40)).flex_row().child(keep ? AnyElement(cached(wide)) : AnyElement(AnyView(wide)));
      }
    };
    harness::TestApp t;
    auto [win, row] = t.open<Row>({300, 100}, [keep](Context<Row>& cx) {
      return Row{cx.new_view<Wide>([](Context<Wide>&) { return Wide{}; }), keep};
    });
    win.draw();
    win.draw();
    ASSERT_TRUE(win.bounds("wide"));
    EXPECT_FLOAT_EQ(win.bounds("wide")->size.width, 150);
  }
}

TEST(Culling, SkipsWhatCannotBeSeenButKeepsFocusAndEscapingChildren) {
  harness::TestApp t;
  auto [w, view] = t.open<LongList>({300, 200}, [](Context<LongList>&) { return LongList{}; });
  EXPECT_TRUE(painted(w.window(), "row 0"));
  EXPECT_TRUE(painted(w.window(), "row 4"));
  EXPECT_FALSE(painted(w.window(), "row 5"));
  EXPECT_FALSE(painted(w.window(), "row 999"));
  EXPECT_TRUE(painted(w.window(), "escaped"));
  ASSERT_TRUE(w.find_text("row 999") && w.find_text("row 1"));
  EXPECT_TRUE(w.find_text("row 999")->culled);
  EXPECT_FALSE(w.find_text("row 1")->culled);

  w.scroll_pixels({50, 50}, {0, -200});
  EXPECT_FALSE(painted(w.window(), "row 0"));
  EXPECT_TRUE(painted(w.window(), "row 10"));

  t.app().update(view, [&](LongList& l, Context<LongList>&) { l.focus.focus(w.window()); });
  t.draw_dirty_windows();
  w.key("x");
  EXPECT_EQ(t.app().read(view).keys, 1);
}

// Rows that carry a probe of where they are (for the menu a click opens) or a caret turned by a
// quarter are skipped like plain rows when out of sight; an icon turned by another angle reaches
// past its box and is still visited.
struct ProbedList {
  std::shared_ptr<std::set<int>> probed = std::make_shared<std::set<int>>();
  AnyElement render(Window&, Context<ProbedList>&) {
    auto list = div().id("list").flex_col().h(px(100)).w(px(200)).overflow_y_scroll();
    for (int i = 0; i < 200; ++i) {
      const float turn = i == 150 ? 0.3f : -std::numbers::pi_v<float> / 2;
      list.child(div()
                     .id("row" + std::to_string(i))
                     .h(px(20))
                     .flex_none()
                     .relative()
                     .flex_row()
                     .child(svg().size(px(10)).rotate(turn))
                     .child(canvas([p = probed, i](Bounds, Window&, App&) { p->insert(i); })
                                .in_sight_only()
                                .absolute()
                                .inset(px(0))));
    }
    return div().size_full().child(std::move(list));
  }
};

TEST(Culling, ProbesAndQuarterTurnedIconsOutOfSightAreSkipped) {
  harness::TestApp t;
  auto [w, view] = t.open<ProbedList>({300, 200}, [](Context<ProbedList>&) { return ProbedList{}; });
  EXPECT_EQ(*t.app().read(view).probed, (std::set<int>{0, 1, 2, 3, 4}));
  ASSERT_TRUE(w.find("row199") && w.find("row150"));
  EXPECT_TRUE(w.find("row199")->culled);
  EXPECT_FALSE(w.find("row150")->culled);

  // Scrolled, the probes of the rows now in sight run.
  w.scroll_pixels({50, 50}, {0, -200});
  EXPECT_TRUE(t.app().read(view).probed->contains(12));
  EXPECT_FALSE(t.app().read(view).probed->contains(40));
}

// Rows of a plain list lie in order, so rows out of sight are skipped without being looked at;
// they still report where they are, wherever the list has scrolled since.
TEST(Culling, SkippedRowsOfAListKnowWhereTheyAre) {
  struct Rows {
    AnyElement render(Window&, Context<Rows>&) {
      auto list = div().id("list").flex_col().h(px(100)).w(px(200)).overflow_y_scroll();
      for (std::size_t i = 0; i < 1000; ++i)
        list.child(div().id(element_id("row-", i)).h(px(20)).flex_none().child(text("row " + std::to_string(i))));
      return div().size_full().text_color(white()).child(std::move(list));
    }
  };
  harness::TestApp t;
  auto [w, view] = t.open<Rows>({300, 200}, [](Context<Rows>&) { return Rows{}; });
  const float top = w.bounds("list")->top();
  float done = 0;
  for (float scrolled : {0.0f, 300.0f, 310.0f, 19000.0f}) {
    SCOPED_TRACE(scrolled);
    w.scroll_pixels({50, top + 50}, {0, done - scrolled});
    done = scrolled;
    const float first = scrolled / 20;  // the row at the top of the list
    for (std::size_t i : {std::size_t(0), std::size_t(14), std::size_t(15), std::size_t(16), std::size_t(20),
                          std::size_t(950), std::size_t(999)}) {
      const auto row = w.find(element_id("row-", i));
      ASSERT_TRUE(row);
      EXPECT_EQ(row->bounds.top(), top + 20 * static_cast<float>(i) - scrolled) << i;
      const bool seen = static_cast<float>(i) + 1 > first && static_cast<float>(i) < first + 5;
      EXPECT_EQ(row->culled, !seen) << i;
      EXPECT_EQ(painted(w.window(), "row " + std::to_string(i)), seen) << i;
    }
  }
}

// A virtual list inside a cached view: its rows are rendered again only when something they show
// may have changed, and stay live (hover, hits, what they show) in the frames that reuse them.
struct ListPanel {
  std::shared_ptr<int> rows = std::make_shared<int>(0);
  View<Inner> in_row;
  bool animate = false;
  AnyElement render(Window&, Context<ListPanel>&) {
    return div().size_full().flex_col().child(
        uniform_list("kept", 100, [this](ItemRange r, Window& w, App&) {
          std::vector<AnyElement> out;
          for (std::size_t i = r.start; i < r.end; ++i) {
            ++*rows;
            if (i == 0) {
              out.push_back(div().id("krow-0").h(px(20)).child(AnyView(in_row)));
              continue;
            }
            out.push_back(div()
                              .id(element_id("krow-", i))
                              .h(px(20))
                              .bg(rgb(0x101010))
                              .hover(HoverStyle().bg(rgb(0xff0000)))
                              .child(text("row " + std::to_string(i))));
          }
          if (animate) w.request_animation_frame();
          return out;
        }).flex_1());
  }
};

struct ListShell {
  View<ListPanel> panel;
  View<Inner> beside;  // a view of the window outside the list's cached view
  AnyElement render(Window&, Context<ListShell>&) {
    return div().size_full().text_color(white()).child(cached(panel)).child(
        div().absolute().top(px(0)).right(px(0)).child(AnyView(beside)));
  }
};

// A shell around a cached panel of a list, with a view shown in one of the rows and one beside.
template <typename Shell, typename Panel>
std::pair<harness::TestWindow, View<Shell>> open_kept_list(harness::TestApp& t, View<Panel>& panel, View<Inner>& inner,
                                                          View<Inner>& beside) {
  return t.open<Shell>({200, 300}, [&](Context<Shell>& cx) {
    inner = cx.template new_view<Inner>([](Context<Inner>&) { return Inner{}; });
    beside = cx.template new_view<Inner>([](Context<Inner>&) {
      Inner i;
      i.label = "beside";
      return i;
    });
    panel = cx.template new_view<Panel>([&](Context<Panel>&) {
      Panel p;
      p.in_row = inner;
      return p;
    });
    return Shell{panel, beside};
  });
}

std::optional<Hsla> quad_background(harness::TestWindow& w, const std::string& id) {
  const auto b = w.bounds(id);
  for (const DrawOp& op : w.window().scene().ops())
    if (const auto* q = std::get_if<draw::Quad>(&op); q && b && q->bounds == *b) return q->background.color;
  return std::nullopt;
}

TEST(CachedView, AVirtualListKeepsItsRowsUntilTheyMayHaveChanged) {
  harness::TestApp t;
  View<ListPanel> panel;
  View<Inner> inner, beside;
  auto [w, shell] = open_kept_list<ListShell>(t, panel, inner, beside);
  auto rows = [&] { return *t.app().read(panel).rows; };
  auto background = [&](const std::string& id) { return quad_background(w, id); };
  const int first = rows();
  ASSERT_EQ(first, 16);  // the height probe and the 15 rows in view

  // Repaints and hovering reuse the rows, which still paint, hit and hover.
  w.window().repaint();
  w.draw();
  w.mouse_move({50, 70});
  EXPECT_EQ(rows(), first);
  EXPECT_TRUE(painted(w.window(), "row 3"));
  EXPECT_EQ(*w.bounds("krow-3"), (Bounds{{0, 60}, {200, 20}}));
  EXPECT_EQ(background("krow-3"), Hsla(rgb(0xff0000)));
  EXPECT_EQ(background("krow-4"), Hsla(rgb(0x101010)));

  // A view elsewhere in the window that changes leaves them too.
  t.app().update(beside, [](Inner& i, Context<Inner>& cx) { i.label = "beside 2"; cx.notify(); });
  t.draw_dirty_windows();
  EXPECT_EQ(rows(), first);
  EXPECT_TRUE(painted(w.window(), "beside 2"));
  EXPECT_TRUE(painted(w.window(), "row 3"));

  // A view shown inside a row that changes renders the rows again.
  t.app().update(inner, [](Inner& i, Context<Inner>& cx) { i.label = "inner 2"; cx.notify(); });
  t.draw_dirty_windows();
  EXPECT_GT(rows(), first);
  EXPECT_TRUE(painted(w.window(), "inner 2"));

  // Scrolling shows other rows.
  const int before_scroll = rows();
  w.scroll_pixels({50, 50}, {0, -40});
  EXPECT_GT(rows(), before_scroll);
  EXPECT_EQ(w.bounds("krow-2")->origin.y, 0);

  // Rows that change with time are rendered for every frame.
  t.app().update(panel, [](ListPanel& p, Context<ListPanel>& cx) { p.animate = true; cx.notify(); });
  t.draw_dirty_windows();
  const int animated = rows();
  w.window().repaint();
  w.draw();
  EXPECT_GT(rows(), animated);
}

// The list of rows of their own heights, the same way: its rows in sight stay, laid out, while
// nothing they show may have changed, and a frame that reuses them paints what a fresh one paints.
struct HeightsPanel {
  std::shared_ptr<int> rows = std::make_shared<int>(0);
  ListState state{200};
  View<Inner> in_row;
  bool animate = false;
  AnyElement render(Window&, Context<HeightsPanel>&) {
    return div().size_full().flex_col().child(list(state, [this](std::size_t i, Window& w, App&) {
                                                   ++*rows;
                                                   if (animate) w.request_animation_frame();
                                                   if (i == 0) return AnyElement(div().id("hrow-0").h(px(20)).child(AnyView(in_row)));
                                                   return AnyElement(div()
                                                                         .id(element_id("hrow-", i))
                                                                         .h(px(16 + static_cast<float>(i % 3) * 6))
                                                                         .bg(rgb(0x101010))
                                                                         .hover(HoverStyle().bg(rgb(0xff0000)))
                                                                         .child(text("row " + std::to_string(i))));
                                                 })
                                                  .id("hlist")
                                                  .flex_1()
                                                  .min_h(px(0)));
  }
};

struct HeightsShell {
  View<HeightsPanel> panel;
  View<Inner> beside;
  AnyElement render(Window&, Context<HeightsShell>&) {
    return div().size_full().flex_col().text_color(white()).child(AnyView(beside)).child(
        div().flex_1().min_h(px(0)).flex_col().child(cached(panel)));
  }
};

TEST(CachedView, AListOfRowsOfTheirOwnHeightsKeepsThemUntilTheyMayHaveChanged) {
  harness::TestApp t;
  View<HeightsPanel> panel;
  View<Inner> inner, beside;
  auto [w, shell] = open_kept_list<HeightsShell>(t, panel, inner, beside);
  auto rows = [&] { return *t.app().read(panel).rows; };
  auto background = [&](const std::string& id) { return quad_background(w, id); };
  auto redraw = [&] {
    w.window().repaint();
    w.draw();
  };
  // The first frame measures the rows it shows; the next finds them at those heights.
  redraw();
  const int settled = rows();
  ASSERT_GT(settled, 0);

  // Repaints, hovering and a view elsewhere changing leave the rows, which still paint, hit and
  // hover where they stand.
  redraw();
  const auto row2 = w.bounds("hrow-2");
  ASSERT_TRUE(row2);
  w.mouse_move(row2->center());
  t.app().update(beside, [](Inner& i, Context<Inner>& cx) { i.label = "beside 2"; cx.notify(); });
  t.draw_dirty_windows();
  EXPECT_EQ(rows(), settled);
  EXPECT_TRUE(painted(w.window(), "beside 2"));
  EXPECT_TRUE(painted(w.window(), "row 3"));
  EXPECT_EQ(w.bounds("hrow-2"), row2);
  EXPECT_EQ(background("hrow-2"), Hsla(rgb(0xff0000)));
  EXPECT_EQ(background("hrow-3"), Hsla(rgb(0x101010)));
  // What a frame that rendered every row paints.
  const auto kept = w.pixels().rgba;
  w.window().refresh();
  w.draw();
  EXPECT_GT(rows(), settled);
  EXPECT_TRUE(w.pixels().rgba == kept);
  EXPECT_EQ(w.bounds("hrow-2"), row2);

  const std::vector<std::pair<const char*, std::function<void()>>> changes{
      {"a view shown in a row changed",
       [&] { t.app().update(inner, [](Inner& i, Context<Inner>& cx) { i.label = "inner 2"; cx.notify(); }); }},
      {"scrolled by the wheel", [&] { w.scroll_pixels({50, 100}, {0, -30}); }},
      {"the items replaced, with no notify", [&] { ListState(t.app().read(panel).state).reset(150); }},
      {"many views changed at once elsewhere",
       [&] {
         for (int i = 0; i < 600; ++i) t.app().update(beside, [](Inner&, Context<Inner>& cx) { cx.notify(); });
       }},
      {"scrolled from outside, with no notify", [&] { ListState(t.app().read(panel).state).scroll_to({40, 0}); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    redraw();
    redraw();
    const int before = rows();
    change();
    redraw();
    EXPECT_GT(rows(), before);
  }
  EXPECT_TRUE(painted(w.window(), "row 40"));

  // Rows that change with time are rendered for every frame.
  t.app().update(panel, [](HeightsPanel& p, Context<HeightsPanel>& cx) { p.animate = true; cx.notify(); });
  t.draw_dirty_windows();
  redraw();
  const int animated = rows();
  redraw();
  EXPECT_GT(rows(), animated);
}

struct Popups {
  AnyElement render(Window&, Context<Popups>&) {
    return div()
        .size_full()
        .text_color(white())
        .child(text("base"))
        .child(deferred(anchored()
                            .position({20, 20})
                            .child(div()
                                       .w(px(100))
                                       .child(text("outer"))
                                       .child(deferred(anchored().position({40, 40}).child(text("nested")))))));
  }
};

TEST(Deferred, ADeferredInsideADeferredPaintsAboveIt) {
  harness::TestApp t;
  auto [w, view] = t.open<Popups>({300, 200}, [](Context<Popups>&) { return Popups{}; });
  EXPECT_EQ(painted_texts(w.window()), (std::vector<std::string>{"base", "outer", "nested"}));
  ASSERT_TRUE(w.find_text("nested"));
  EXPECT_EQ(w.find_text("nested")->bounds.origin, (Point{40, 40}));
}

}  // namespace

namespace {

// A list whose rows change from frame to frame, shown in a cached view (its engine is built
// again after each notify) beside rows of the window's own tree (built again every frame).
struct ChangingRows {
  std::vector<std::string> labels;
  std::vector<int> depths;
  int selected = 1;
  int shadowed = -1;
  float pad = 8;

  AnyElement row(std::size_t i) const {
    return div()
        .flex_row()
        .items_center()
        .gap(px(6))
        .h(px(24))
        .pl(px(pad + 12.0f * static_cast<float>(depths[i])))
        .rounded(px(4))
        .when(static_cast<int>(i) == selected, [](Div d) { return std::move(d).bg(rgb(0x29292b)); })
        .when(static_cast<int>(i) == shadowed, [](Div d) { return std::move(d).shadow_md(); })
        .child(div().size(px(12)).flex_none().bg(rgb(0x959597)))
        .child(text(labels[i]).truncate().flex_1().min_w(px(0)));
  }
  AnyElement list() const {
    auto list = div().flex_col().w(px(180)).px(px(6));
    for (std::size_t i = 0; i < labels.size(); ++i) list.child(div().flex_none().child(row(i)));
    // A wrapping text measures without a key: its row is laid out afresh every time.
    list.child(text(labels.front() + " and a text long enough to wrap over some lines"));
    return list;
  }
  AnyElement render(Window&, Context<ChangingRows>&) { return list(); }
};

struct ChangingShell {
  View<ChangingRows> rows;
  ChangingRows own;  // the same rows in the window's own tree
  AnyElement render(Window&, Context<ChangingShell>&) {
    return div().size_full().flex_row().bg(rgb(0x09090a)).text_color(white()).text_size(px(13)).child(cached(rows)).child(
        own.list());
  }
};

}  // namespace

// Each frame built again takes the layout of what it shares with the frame before: after rows
// added, dropped, retitled, moved in, selected and given a shadow, and after a resize, the
// window paints what a window opened on the same rows paints.
TEST(CachedView, ABuiltAgainListPaintsAsAFreshWindow) {
  harness::TestApp t;
  ChangingRows start;
  for (int i = 0; i < 12; ++i) {
    start.labels.push_back("Conversation " + std::to_string(i) + (i % 3 ? " — a longer title cut short" : ""));
    start.depths.push_back(i % 3);
  }
  auto open = [&](const ChangingRows& rows, Size size) {
    return t.open<ChangingShell>(size, [rows](Context<ChangingShell>& cx) {
      return ChangingShell{cx.new_view<ChangingRows>([rows](Context<ChangingRows>&) { return rows; }), rows};
    });
  };
  auto [w, shell] = open(start, {420, 420});
  const std::vector<std::pair<const char*, void (*)(ChangingRows&)>> changes{
      {"unchanged", [](ChangingRows&) {}},
      {"a row at the top", [](ChangingRows& r) {
         r.labels.insert(r.labels.begin(), "New at the top");
         r.depths.insert(r.depths.begin(), 0);
       }},
      {"a row dropped", [](ChangingRows& r) {
         r.labels.erase(r.labels.begin() + 5);
         r.depths.erase(r.depths.begin() + 5);
       }},
      {"a row retitled", [](ChangingRows& r) { r.labels[3] = "Retitled"; }},
      {"a row moved in", [](ChangingRows& r) { r.depths[7] = 2; }},
      {"another selected", [](ChangingRows& r) { r.selected = 6; }},
      {"a shadow", [](ChangingRows& r) { r.shadowed = 2; }},
      {"every row moved", [](ChangingRows& r) { r.pad = 10.5f; }},
  };
  ChangingRows now = start;
  Size size{420, 420};
  for (const auto& [name, change] : changes) {
    change(now);
    t.app().update(shell, [&](ChangingShell& s, Context<ChangingShell>& cx) {
      s.own = now;
      cx.notify();
    });
    t.app().update(t.app().read(shell).rows, [&](ChangingRows& r, Context<ChangingRows>& cx) {
      r = now;
      cx.notify();
    });
    w.draw();
    auto [fresh, fresh_shell] = open(now, size);
    EXPECT_TRUE(w.pixels().rgba == fresh.pixels().rgba) << name;
    t.app().close_window(fresh.handle());
  }
  size = {380, 420};
  w.resize(size);
  w.draw();
  auto [fresh, fresh_shell] = open(now, size);
  EXPECT_TRUE(w.pixels().rgba == fresh.pixels().rgba) << "resized";
}
