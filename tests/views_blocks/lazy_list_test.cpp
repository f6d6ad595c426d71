// A long lazy list in a scroll area: a jump far down builds what it shows, not every row above it,
// and rows above measured at other heights than the estimate leave what is in sight in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ui/testing.hpp"
#include "ui/ui.hpp"
#include "views/blocks/lazy_list.hpp"

namespace {

namespace blocks = views::blocks;

std::string row_key(std::size_t i) { return "row-" + std::to_string(i); }

// `count` rows of the heights `height_of` gives, in a scroll area the size of the window.
struct LongList {
  std::size_t count = 0;
  std::function<float(std::size_t)> height_of;
  std::shared_ptr<blocks::LazyList> lazy = std::make_shared<blocks::LazyList>();
  ui::ScrollHandle scroll;
  std::size_t most_built = 0;  // the most rows one render built since it was last cleared

  ui::AnyElement render(ui::Window&, ui::Context<LongList>& cx) {
    blocks::LazyPass pass(lazy, scroll, 0, cx.entity_id());
    std::vector<ui::AnyElement> rows;
    std::size_t built = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const std::string key = row_key(i);
      if (!pass.build(key)) continue;
      if (auto run = pass.take_stand_in()) rows.push_back(std::move(*run));
      ++built;
      rows.push_back(pass.measured(key, ui::div().id(key).flex_none().h(ui::px(height_of(i)))));
    }
    if (auto run = pass.take_stand_in()) rows.push_back(std::move(*run));
    most_built = std::max(most_built, built);
    return ui::div().id("area").size_full().flex_col().overflow_y_scroll().track_scroll(scroll).child(
        ui::div().flex_col().flex_none().children(std::move(rows)));
  }
};

struct Shown {
  std::size_t row = 0;
  float top = 0;
};

class LazyListScroll : public ::testing::Test {
 protected:
  static constexpr std::size_t kRows = 20000;
  static constexpr ui::Size kWindow{300, 600};

  void open(std::function<float(std::size_t)> height_of) {
    auto [w, v] = t.open<LongList>(kWindow, [&](ui::Context<LongList>&) {
      LongList l;
      l.count = kRows;
      l.height_of = std::move(height_of);
      return l;
    });
    window.emplace(w);
    view.emplace(v);
    t.run_until_idle();
    window->draw();
  }
  LongList& list() { return const_cast<LongList&>(view->read(t.app())); }
  // The first row wholly in sight, and where its top is.
  std::optional<Shown> first_in_sight() const {
    std::optional<Shown> best;
    for (const auto& e : window->all()) {
      const std::string* id = e.element->element_id();
      if (e.culled || !id || !id->starts_with("row-") || e.bounds.top() < 0 || e.bounds.bottom() > kWindow.height)
        continue;
      if (!best || e.bounds.top() < best->top) best = Shown{std::stoul(id->substr(4)), e.bounds.top()};
    }
    return best;
  }
  void settle() {
    t.run_until_idle();
    window->draw();
  }

  ui::harness::TestApp t;
  std::optional<ui::harness::TestWindow> window;
  std::optional<ui::View<LongList>> view;
};

// Rows of one height, and rows whose heights vary along the list, so that those measured last
// are neither the estimate nor like each other.
struct HeightCase {
  const char* name;
  float (*height_of)(std::size_t);
};
const HeightCase kHeights[] = {
    {"all 24 px", [](std::size_t) { return 24.0f; }},
    {"20 to 52 px", [](std::size_t i) { return 20.0f + static_cast<float>((i * 37) % 5) * 8.0f; }},
    {"short at the start, tall at the end", [](std::size_t i) { return i < 100 ? 18.0f : 40.0f + static_cast<float>(i % 3) * 11.0f; }},
};

TEST_F(LazyListScroll, AJumpToTheEndBuildsWhatItShowsAndTheEndStaysInSight) {
  for (const auto& c : kHeights) {
    SCOPED_TRACE(c.name);
    open(c.height_of);
    list().most_built = 0;
    // As a drag of the bar to its foot: the offset past the end, clamped to it.
    list().scroll.set_offset({0, -1e9f});
    window->draw();
    settle();
    EXPECT_LT(list().most_built, 200u) << "a render built the rows above the end";
    const auto last = window->bounds(row_key(kRows - 1));
    ASSERT_TRUE(last) << "the last row is built";
    EXPECT_NEAR(last->bottom(), kWindow.height, 0.5f) << "the last row ends where the area does";
  }
}

TEST_F(LazyListScroll, RowsAboveMeasuredOnTheWayUpLeaveTheRowsInSightInPlace) {
  for (const auto& c : kHeights) {
    SCOPED_TRACE(c.name);
    open(c.height_of);
    list().scroll.set_offset({0, -1e9f});
    window->draw();
    settle();
    for (int step = 0; step < 6; ++step) {
      SCOPED_TRACE(step);
      window->scroll_pixels({150, 300}, {0, 500});
      window->draw();
      const auto before = first_in_sight();
      ASSERT_TRUE(before);
      // The rows that came near sight above are built and measured.
      settle();
      const auto after = first_in_sight();
      ASSERT_TRUE(after);
      EXPECT_EQ(after->row, before->row);
      EXPECT_NEAR(after->top, before->top, 0.5f);
    }
    list().most_built = 0;
    // Back at the top: the first row starts the area, whatever was estimated on the way.
    window->scroll_pixels({150, 300}, {0, 1e9f});
    window->draw();
    settle();
    const auto first = window->bounds(row_key(0));
    ASSERT_TRUE(first);
    EXPECT_NEAR(first->top(), 0, 0.5f);
  }
}

// As the bar's thumb is dragged down the track, frame by frame, and let go: each frame shows rows
// from the area's top where the thumb points, though the rows there are far shorter (or taller)
// than the estimate the rows above gave, and the area stays where the thumb was let go. (A move
// of the thumb sets the area's offset, as here; the bar's own drag is the kit's scrollbar test.)
TEST_F(LazyListScroll, ADragOfTheBarShowsRowsAtEachStepAndStaysWhereItEnds) {
  std::vector<HeightCase> cases(std::begin(kHeights), std::end(kHeights));
  // The first screenful estimates twenty times the height of the rows further down.
  cases.push_back({"tall at the start, short after", [](std::size_t i) { return i < 300 ? 400.0f : 20.0f; }});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open(c.height_of);
    const ui::ScrollState& st = *list().scroll.state();
    const auto fraction = [&] { return -st.offset.y / st.max_offset.y; };
    for (const float to : {0.1f, 0.2f, 0.35f, 0.5f, 0.7f}) {
      SCOPED_TRACE(to);
      list().scroll.set_offset({0, -st.max_offset.y * to});
      // The new offset repaints; the rows that come near sight are built in the frame after.
      window->draw();
      window->draw();
      const auto shown = first_in_sight();
      ASSERT_TRUE(shown) << "the area shows no row";
      EXPECT_LT(shown->top, 40.0f) << "the rows start below the area's top";
      EXPECT_NEAR(fraction(), to, 0.05f);
    }
    settle();
    EXPECT_NEAR(fraction(), 0.7f, 0.05f) << "the area moved off where the thumb was let go";
    // Rows all the way down the area.
    std::vector<ui::Bounds> rows;
    for (const auto& e : window->all())
      if (const std::string* id = e.element->element_id(); !e.culled && id && id->starts_with("row-")) rows.push_back(e.bounds);
    std::ranges::sort(rows, {}, &ui::Bounds::top);
    float covered = 0;
    for (const auto& b : rows)
      if (b.top() <= covered + 0.5f) covered = std::max(covered, b.bottom());
    EXPECT_GE(covered, kWindow.height) << "a gap in sight below " << covered;
  }
}

}  // namespace
