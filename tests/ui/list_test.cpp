#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "ui/testing.hpp"
#include "ui/ui.hpp"

namespace {

using namespace ui;

struct Rows {
  UniformListScrollHandle handle;
  ListState state{1000, ListAlignment::Top, 0};
  bool variable = false;
  int rendered = 0;
  AnyElement render(Window&, Context<Rows>&) {
    if (variable)
      return div().size_full().flex_col().child(
          list(state, [this](std::size_t ix, Window&, App&) -> AnyElement {
            ++rendered;
            // Every third row is twice as tall.
            return div().id(element_id("v-", ix)).h(px(ix % 3 == 0 ? 40.0f : 20.0f)).child(text("item " + std::to_string(ix)));
          }).id("vlist").flex_1());
    return div().size_full().flex_col().child(
        uniform_list("ulist", 5000, [this](ItemRange r, Window&, App&) {
          std::vector<AnyElement> out;
          for (std::size_t i = r.start; i < r.end; ++i) {
            ++rendered;
            out.push_back(div().id(element_id("row-", i)).h(px(28)).px(px(8)).child(text("row " + std::to_string(i))));
          }
          return out;
        }).track_scroll(handle).flex_1());
  }
};

// At a height of whole rows, and at one whose bottom edge cuts a row: the row cut is made and
// drawn, the one past it not; an item brought into view from below ends at the bottom edge; the
// end clamps to the height.
TEST(Lists, UniformListRendersOnlyVisibleRowsAndScrollsToItems) {
  struct Case {
    const char* name;
    float height;
    const char* last_in_sight;
    const char* first_out_of_sight;
    int most_made;  // the first row (height probe) and those in view
  };
  const Case cases[] = {
      {"ten whole rows", 280, "row-9", "row-10", 12},
      {"the bottom edge cutting the eleventh row", 290, "row-10", "row-11", 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    harness::TestApp t;
    auto [w, view] = t.open<Rows>({200, c.height}, [](Context<Rows>&) { return Rows{}; });
    EXPECT_LE(view.read(t.app()).rendered, c.most_made);
    EXPECT_TRUE(w.find(c.last_in_sight));
    EXPECT_FALSE(w.find(c.first_out_of_sight));
    EXPECT_EQ(view.read(t.app()).handle.item_height(), 28);
    w.scroll_pixels({100, 100}, {0, -56});
    EXPECT_TRUE(w.find("row-2"));
    EXPECT_EQ(w.bounds("row-2")->origin.y, 0);
    view.update(t.app(), [](Rows& r, Context<Rows>& cx) {
      r.handle.scroll_to_item(4000, ScrollStrategy::Top);
      cx.notify();
    });
    t.run_until_idle();
    EXPECT_EQ(w.bounds("row-4000")->origin.y, 0);
    // Nearest: an item below the view comes up to the bottom edge.
    view.update(t.app(), [](Rows& r, Context<Rows>& cx) {
      r.handle.scroll_to_item(4015, ScrollStrategy::Nearest);
      cx.notify();
    });
    t.run_until_idle();
    EXPECT_EQ(w.bounds("row-4015")->bottom(), c.height);
    // The topmost row in sight, cut by the top edge when the height is no whole number of rows, is
    // made too.
    const int top = 4015 - static_cast<int>(std::ceil(c.height / 28)) + 1;
    EXPECT_TRUE(w.find("row-" + std::to_string(top)));
    EXPECT_FALSE(w.find("row-" + std::to_string(top - 1)));
    // The end clamps.
    w.scroll_pixels({100, 100}, {0, -1e7f});
    EXPECT_EQ(view.read(t.app()).handle.offset().y, -(5000 * 28 - c.height));
    EXPECT_TRUE(w.find("row-4999"));
  }
}

TEST(Lists, VariableListMeasuresItemsAndKeepsPositionOnSplice) {
  harness::TestApp t;
  auto [w, view] = t.open<Rows>({200, 200}, [](Context<Rows>&) {
    Rows r;
    r.variable = true;
    return r;
  });
  ASSERT_TRUE(w.find("v-0"));
  EXPECT_EQ(w.bounds("v-0")->size.height, 40);
  EXPECT_EQ(w.bounds("v-1")->origin.y, 40);
  ListState state = view.read(t.app()).state;
  state.scroll_to({10, 5});
  w.window().refresh();
  t.run_until_idle();
  EXPECT_EQ(w.bounds("v-10")->origin.y, -5);
  // Ten new items above the top keep the same item in view.
  state.splice({0, 0}, 10);
  w.window().refresh();
  t.run_until_idle();
  EXPECT_EQ(state.logical_scroll_top().item_ix, 20u);
  EXPECT_TRUE(state.bounds_for_item(20));
}

TEST(Lists, BottomAlignedListFollowsTheEnd) {
  harness::TestApp t;
  auto [w, view] = t.open<Rows>({200, 200}, [](Context<Rows>&) {
    Rows r;
    r.variable = true;
    r.state = ListState(50, ListAlignment::Bottom, 0);
    return r;
  });
  ASSERT_TRUE(w.find("v-49"));
  EXPECT_EQ(w.bounds("v-49")->bottom(), 200);
  ListState state = view.read(t.app()).state;
  state.splice({50, 50}, 1);
  w.window().refresh();
  t.run_until_idle();
  EXPECT_EQ(w.bounds("v-50")->bottom(), 200);
}

}  // namespace

namespace {

// Three groups of 50 rows of 20 px, each a list in the flow of one scrolled column under a
// 30 px heading: how many rows each group made in the last frame.
struct FlowGroups {
  std::array<int, 3> made{};
  AnyElement render(Window&, Context<FlowGroups>&) {
    made = {};
    auto column = div().flex_col();
    for (int g = 0; g < 3; ++g) {
      column = std::move(column)
                   .child(div().id(element_id("head-", static_cast<std::size_t>(g))).h(px(30)).flex_none())
                   .child(uniform_list(element_id("group-", static_cast<std::size_t>(g)), 50,
                                       [this, g](ItemRange r, Window&, App&) {
                                         std::vector<AnyElement> out;
                                         for (std::size_t i = r.start; i < r.end; ++i) {
                                           ++made[static_cast<std::size_t>(g)];
                                           out.push_back(div().id("row-" + std::to_string(g) + "." + std::to_string(i)).h(px(20)));
                                         }
                                         return out;
                                       })
                              .in_flow()
                              .flex_none()
                              .h(px(50 * 20)));
    }
    return div().size_full().flex_col().child(
        div().id("scroll").flex_1().min_h(px(0)).overflow_scroll().flex_col().child(std::move(column).w_full().flex_none()));
  }
};

}  // namespace

// A list in the flow makes only its rows in sight, and none at all (not even the one that gives
// the rows' height) while it is out of sight; scrolled to, it makes the rows that came in.
TEST(Lists, AnInFlowListOutOfSightMakesNoRow) {
  harness::TestApp t;
  auto [w, view] = t.open<FlowGroups>({200, 300}, [](Context<FlowGroups>&) { return FlowGroups{}; });
  struct Case {
    float scroll_to;  // pixels from the column's top
    std::array<int, 3> most;  // the rows each group may make: those in sight, and one to measure
    std::string first_row;  // at the window's top
  };
  const Case cases[] = {
      {30, {16, 0, 0}, "row-0.0"},
      {1060 + 40, {0, 16, 0}, "row-1.2"},  // the second group, two rows down
      {2090 + 200, {0, 0, 16}, "row-2.10"},
      {930, {6, 10, 0}, "row-0.45"},  // the end of one group and the start of the next
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first_row);
    w.scroll_pixels({100, 100}, {0, 1e7f});
    w.scroll_pixels({100, 100}, {0, -c.scroll_to});
    // A frame that renders the view again, as a page that draws anew every frame does.
    view.update(t.app(), [](FlowGroups&, Context<FlowGroups>& cx) { cx.notify(); });
    w.draw();
    const auto made = view.read(t.app()).made;
    for (std::size_t g = 0; g < 3; ++g) {
      EXPECT_LE(made[g], c.most[g]) << "group " << g;
      if (c.most[g] == 0) continue;
      EXPECT_GT(made[g], 0) << "group " << g;
    }
    const auto row = w.bounds(c.first_row);
    ASSERT_TRUE(row);
    EXPECT_LE(row->top(), 0.5f);
    EXPECT_GT(row->bottom(), 0.5f);
  }
}
