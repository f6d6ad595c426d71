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


std::string row_key(std::size_t i) { return "row-" + std::to_string(i); }

// `count` rows of the heights `height_of` gives, in a scroll area the size of the window.
struct LongList {
  std::size_t count = 0;
  std::function<float(std::size_t)> height_of;
  std::shared_ptr<views::ui::LazyList> lazy = std::make_shared<views::ui::LazyList>();
  ui::ScrollHandle scroll;
  std::size_t most_built = 0;  // the most rows one render built since it was last cleared
  float unlaid_height = 0;     // how tall the area is taken to be before it is laid out (0: the default)
  std::size_t first_built = 0;  // the rows the first render built

  ui::AnyElement render(ui::Window&, ui::Context<LongList>& cx) {
    views::ui::LazyPass pass(lazy, scroll, 0, cx.entity_id(), 0, 0, unlaid_height);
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
    if (most_built == 0) first_built = built;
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

namespace {

// Lists one below another in one area, each under a header, as a tab's groups: shown for the
// first time once the area is laid out (as a tab opened in a sidebar already showing another).
struct StackedLists {
  std::vector<std::size_t> counts;
  std::vector<std::shared_ptr<views::ui::LazyList>> lazy;
  ui::ScrollHandle scroll;
  bool shown = false;
  std::vector<std::size_t> built;  // per list, the rows the last render built

  ui::AnyElement render(ui::Window&, ui::Context<StackedLists>& cx) {
    auto content = ui::div().flex_col().flex_none();
    built.assign(counts.size(), 0);
    float header_top = 0;
    for (std::size_t g = 0; shown && g < counts.size(); ++g) {
      views::ui::LazyPass pass(lazy[g], scroll, 0, cx.entity_id());
      pass.start_below_header(header_top);
      std::vector<ui::AnyElement> rows;
      for (std::size_t i = 0; i < counts[g]; ++i) {
        const std::string key = "g" + std::to_string(g) + "-" + row_key(i);
        if (!pass.build(key)) continue;
        if (auto run = pass.take_stand_in()) rows.push_back(std::move(*run));
        ++built[g];
        rows.push_back(pass.measured(key, ui::div().id(key).flex_none().h(ui::px(24))));
      }
      if (auto run = pass.take_stand_in()) rows.push_back(std::move(*run));
      header_top = pass.next_top();
      content = std::move(content)
                    .child(ui::div().id("header-" + std::to_string(g)).flex_none().h(ui::px(24)))
                    .child(ui::div().flex_col().flex_none().children(std::move(rows)));
    }
    return ui::div().id("area").size_full().flex_col().overflow_y_scroll().track_scroll(scroll).child(std::move(content));
  }
};

// The first frame that shows the lists has every row in sight, whichever list it is in, and
// builds none of a list that starts screenfuls below sight: each list never laid out is taken to
// start below the one above it, not at the area's top.
TEST(LazyListsStacked, TheFirstFrameBuildsTheRowsInSightOfEveryListAndNoneFarBelow) {
  struct Case {
    const char* name;
    std::vector<std::size_t> counts;
    std::vector<bool> far_below;  // per list: it starts screenfuls below sight
  };
  const Case cases[] = {
      {"short lists, all in sight", {2, 3, 4}, {false, false, false}},
      {"a short list, then long ones", {3, 5000, 5000}, {false, false, true}},
      {"a long list first", {5000, 5000, 5000}, {false, true, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::harness::TestApp t;
    auto [w, v] = t.open<StackedLists>({300, 600}, [&](ui::Context<StackedLists>&) {
      StackedLists s;
      s.counts = c.counts;
      for (std::size_t g = 0; g < c.counts.size(); ++g) s.lazy.push_back(std::make_shared<views::ui::LazyList>());
      return s;
    });
    ui::harness::TestWindow window(w);
    t.run_until_idle();
    window.draw();
    (void)v.update(t.app(), [](StackedLists& s, ui::Context<StackedLists>& cx) {
      s.shown = true;
      cx.notify();
    });
    window.draw();
    // Every row that reaches into the area in this first frame is built.
    float covered = 0;
    std::vector<ui::Bounds> shown;
    for (const auto& e : window.all())
      if (const std::string* id = e.element->element_id(); !e.culled && id && (id->starts_with("g") || id->starts_with("header-")))
        shown.push_back(e.bounds);
    std::ranges::sort(shown, {}, &ui::Bounds::top);
    for (const auto& b : shown)
      if (b.top() <= covered + 0.5f) covered = std::max(covered, b.bottom());
    const float total = [&] {
      float h = 0;
      for (const auto n : c.counts) h += 24.0f * static_cast<float>(n + 1);
      return h;
    }();
    EXPECT_GE(covered, std::min(total, 600.0f)) << "a gap in sight below " << covered;
    const auto& built = v.read(t.app()).built;
    for (std::size_t g = 0; g < c.counts.size(); ++g)
      EXPECT_TRUE(!c.far_below[g] || built[g] == 0) << "list " << g << " built " << built[g] << " rows screenfuls below sight";
  }
}

// A list shown in an area not laid out yet (a page just opened) fills what is in sight at once,
// whatever height the area is taken to have, and builds no more than that height and a quarter
// of it beyond: told the window's height, the first frame does not build the rows of an area
// three times as tall.
TEST(LazyListUnlaid, TheFirstFrameFillsTheAreaAndBuildsLittleBeyondTheHeightItIsGiven) {
  struct Case {
    const char* name;
    float unlaid_height;
    std::size_t most_first;  // rows of the first guess's height in that area and a quarter more
  };
  const Case cases[] = {
      {"the window's height", 600, 40},
      {"a taller guess", 0, 130},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::harness::TestApp t;
    auto [w, v] = t.open<LongList>({300, 600}, [&](ui::Context<LongList>&) {
      LongList l;
      l.count = 5000;
      l.height_of = [](std::size_t) { return 24.0f; };
      l.unlaid_height = c.unlaid_height;
      return l;
    });
    ui::harness::TestWindow window(w);
    window.draw();
    float covered = 0;
    std::vector<ui::Bounds> shown;
    for (const auto& e : window.all())
      if (const std::string* id = e.element->element_id(); !e.culled && id && id->starts_with("row-")) shown.push_back(e.bounds);
    std::ranges::sort(shown, {}, &ui::Bounds::top);
    for (const auto& b : shown)
      if (b.top() <= covered + 0.5f) covered = std::max(covered, b.bottom());
    EXPECT_GE(covered, 600.0f) << "a gap in sight below " << covered;
    const std::size_t first = v.read(t.app()).first_built;
    EXPECT_GE(first, 25u);
    EXPECT_LE(first, c.most_first);
  }
}

}  // namespace
