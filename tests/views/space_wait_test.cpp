/*
 * Checks how a wait for a space to be listed ends: found, given up, or cut short because its view
 * went away. A small view counts the looks, nudges and outcomes through the callbacks given to the
 * wait, and the tests read those counters once the wait's coroutine has finished or while it still
 * runs.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "views/view_harness.hpp"
#include "views/root/navigation/space_wait.hpp"

namespace {

namespace tasks = views::tasks;
using std::chrono::milliseconds;

// A sidebar stand-in whose space shows up at a given look.
struct Lister {
  // Must stay the first member, since the cases set it by position; looks are counted from 1.
  int shows_at_look = -1;  // -1: never
  int looks = 0, nudges = 0, found = 0, missed = 0;
  ui::AnyElement render(ui::Window&, ui::Context<Lister>&) { return ui::div(); }
};

TEST(SpaceWait, LooksNudgesAndEnds) {
  struct Case {
    const char* name;
    views::SpaceWait wait;
    int shows_at_look;
    int looks, nudges, found, missed;
  };
  // With 40 looks and a nudge every 10, the nudge comes just before looks 10, 20, 30 and 40: a
  // space never listed gets 4, one listed at look 14 gets 1. An interval of 0 means no nudges.
  const Case cases[] = {
      {"listed at once", {40, milliseconds(5), 10, false}, 1, 1, 0, 1, 0},
      {"after the first nudge", {40, milliseconds(5), 10, false}, 14, 14, 1, 1, 0},
      {"at the tenth look, nudged just before", {40, milliseconds(5), 10, false}, 10, 10, 1, 1, 0},
      {"never", {40, milliseconds(5), 10, false}, -1, 40, 4, 0, 1},
      {"new tab, there at the first look", {20, milliseconds(5), 0, true}, 1, 1, 0, 1, 0},
      {"new tab that never shows", {20, milliseconds(5), 0, true}, -1, 20, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    views_test::ViewHarness h;
    auto [window, view] = h.open<Lister>([&](auto&) { return Lister{c.shows_at_look}; });
    // Once the wait is over nothing more can look, nudge or tell.
    auto over = std::make_shared<bool>(false);
    view.update(h.app(), [&](Lister&, ui::Context<Lister>& cx) {
      cx.spawn([wait = c.wait, over](ui::WeakView<Lister> weak, ui::AsyncApp app) -> ui::Task<> {
          // The look callback counts itself and compares, so with -1 it never matches and the wait
          // runs through its full number of looks.
          auto t = views::wait_for_space(
              std::move(weak), app, wait, [](Lister& l, auto&) { ++l.nudges; },
              [](Lister& l) { return ++l.looks == l.shows_at_look; }, [](Lister& l, auto&) { ++l.found; },
              [](Lister& l, auto&) { ++l.missed; });
          co_await t;
          *over = true;
        })
          .detach();
    });
    // The flag is set after the awaited wait returns, so the counters read below are final.
    ASSERT_TRUE(h.run_until([&] { return *over; }));
    const Lister& l = view.read(h.app());
    EXPECT_EQ(l.looks, c.looks);
    EXPECT_EQ(l.nudges, c.nudges);
    EXPECT_EQ(l.found, c.found);
    EXPECT_EQ(l.missed, c.missed);
  }
}

TEST(SpaceWait, AViewThatGoesEndsTheWait) {
  views_test::ViewHarness h;
  auto lister = h.app().new_view<Lister>([](auto&) { return Lister{}; });
  // Taken before the wait starts, so that the tests below measure this wait and not tasks the
  // harness already has.
  const auto before = tasks::measure().in_flight;
  lister.update(h.app(), [&](Lister&, ui::Context<Lister>& cx) {
    cx.spawn([](ui::WeakView<Lister> weak, ui::AsyncApp app) -> ui::Task<> {
        // The look never succeeds, because the count is above zero after the increment; being told
        // of a miss fails the test.
        auto t = views::wait_for_space(
            std::move(weak), app, views::kOpenWhenListed, [](Lister&, auto&) {}, [](Lister& l) { return ++l.looks < 0; },
            [](Lister&, auto&) {}, [](Lister&, auto&) { ADD_FAILURE() << "a released view was told"; });
        co_await t;
      })
        .detach();
  });
  // While the view lives, the wait goes on looking.
  ASSERT_TRUE(h.run_until([&] { return lister.read(h.app()).looks >= 3; }));
  EXPECT_EQ(tasks::measure().in_flight, before + 1);
  // Drops the test's handle. The coroutine holds a weak one, so it does not keep the view alive,
  // and the task count must fall back.
  lister = {};
  ASSERT_TRUE(h.run_until([&] { return tasks::measure().in_flight == before; }));
}

}  // namespace
