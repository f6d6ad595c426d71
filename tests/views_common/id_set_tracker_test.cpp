/*
 * Gives a tracker one list after another and checks what it reports against the list before. The
 * steps share one tracker, so their order matters: each expected answer depends on the step above
 * it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "views/common/id_set_tracker.hpp"

namespace {

using views::ui::IdSetItem;

// Derives each name from its id, so "x" becomes "name x"; the third field stays empty.
std::vector<IdSetItem> items(std::initializer_list<const char*> ids) {
  std::vector<IdSetItem> out;
  for (const char* id : ids) out.push_back({id, std::string("name ") + id, ""});
  return out;
}

std::vector<std::string> ids_of(const std::vector<IdSetItem>& list) {
  std::vector<std::string> out;
  for (const auto& i : list) out.push_back(i.id);
  return out;
}

// Each sync against the one before: what came, what went, and whether the number of ids moved.
TEST(IdSetTracker, ReportsWhatEachRefreshAddedAndRemoved) {
  views::ui::IdSetTracker tracker;
  struct Step {
    const char* name;
    std::vector<IdSetItem> shown;
    std::vector<std::string> added;
    std::vector<std::string> removed;
    std::size_t count;
    bool changed;
  };
  // A repeated id is reported as added each time it stands in the list but counted once: a, c, a
  // adds three items and counts 2. Going on to a, b swaps c for b, so the count stays 2 and
  // changed is false. The very first sync counts as changed even at 0.
  const Step steps[] = {
      {"the first sync of nothing", {}, {}, {}, 0, true},
      {"everything is new after an empty set", items({"a", "c", "a"}), {"a", "c", "a"}, {}, 2, true},
      {"a swap at an equal count", items({"a", "b"}), {"b"}, {"c"}, 2, false},
      {"the same again", items({"b", "a"}), {}, {}, 2, false},
      {"one more", items({"a", "b", "d"}), {"d"}, {}, 3, true},
      {"all gone", {}, {}, {"a", "b", "d"}, 0, true},
  };
  for (const auto& step : steps) {
    const auto change = tracker.sync(step.shown);
    EXPECT_EQ(ids_of(change.added), step.added) << step.name;
    // Removed ids are sorted because their order is left open; added ones are compared in the
    // order of the list.
    auto removed = change.removed;
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, step.removed) << step.name;
    EXPECT_EQ(change.count, step.count) << step.name;
    EXPECT_EQ(change.changed, step.changed) << step.name;
    // Holds after an empty list too: synced tells that a sync took place, not that there are ids.
    EXPECT_TRUE(tracker.synced());
    EXPECT_EQ(tracker.count(), step.count);
  }
  // Added items are whole copies, not only their ids.
  views::ui::IdSetTracker fresh;
  const auto change = fresh.sync(items({"x"}));
  ASSERT_EQ(change.added.size(), 1u);
  EXPECT_EQ(change.added[0], (IdSetItem{"x", "name x", ""}));
}

}  // namespace
