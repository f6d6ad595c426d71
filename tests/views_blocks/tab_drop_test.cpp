#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "views/blocks/ui/tab_drop.hpp"

namespace {

using views::ui::DropTab;
using views::ui::TabDrop;
using views::ui::TabDropKind;
using views::ui::TabDropRange;
using views::ui::TabSlot;

// Three slots at 0, 100 and 200, each 100 wide.
const std::vector<TabSlot> kSlots = {{0, 100}, {100, 100}, {200, 100}};

TEST(TabDrop, InsertionIndexByTheSlotsMiddles) {
  struct Case {
    const char* what;
    float x;
    bool from_this_strip;
    std::size_t dragged;
    std::optional<TabDropRange> range;
    bool end_zone;
    TabDrop drop;
  };
  const Case cases[] = {
      {"left of the second middle", 149, false, 0, std::nullopt, false, {TabDropKind::Insert, 1}},
      {"on the second middle", 150, false, 0, std::nullopt, false, {TabDropKind::Insert, 1}},
      {"right of the second middle", 151, false, 0, std::nullopt, false, {TabDropKind::Insert, 2}},
      {"past every slot", 260, false, 0, std::nullopt, false, {TabDropKind::Insert, 3}},
      {"the end zone", 20, false, 0, std::nullopt, true, {TabDropKind::Insert, 3}},
      {"its own place", 140, true, 1, std::nullopt, false, {TabDropKind::NoMove, 1}},
      {"right after itself", 180, true, 1, std::nullopt, false, {TabDropKind::NoMove, 2}},
      {"elsewhere in its strip", 260, true, 1, std::nullopt, false, {TabDropKind::Insert, 3}},
      {"a range of one, far left", 0, false, 0, TabDropRange{1, 1}, false, {TabDropKind::Insert, 1}},
      {"a range of one, far right", 290, false, 0, TabDropRange{1, 1}, false, {TabDropKind::Insert, 1}},
      {"a range whose highest is below its lowest", 290, false, 0, TabDropRange{2, 0}, false, {TabDropKind::Insert, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The end zone starts at 10 for the case that asks for it.
    EXPECT_EQ(views::ui::tab_drop_index(kSlots, kSlots.size(), c.x, c.from_this_strip, c.dragged, c.range,
                                            c.end_zone, 10),
              c.drop);
  }
  EXPECT_EQ(views::ui::tab_drop_index({}, 0, 50, false, 0, std::nullopt, false, 0), (TabDrop{TabDropKind::Insert, 0}));
}

// A pane tab bar drops onto a tab within its middle half; outside it, onto the dragged tab's own
// slot, or with a tab that may not be merged, it inserts.
TEST(TabDrop, PaneTabBarDropsOntoTheMiddleHalf) {
  const std::vector<DropTab> tabs = {{"a", false}, {"b", false}, {"c", false}};
  const std::vector<DropTab> no_merge_first = {{"a", true}, {"b", false}, {"c", false}};
  struct Case {
    const char* what;
    std::vector<TabSlot> slots;
    const std::vector<DropTab>* list;
    float x;
    TabDrop drop;
  };
  const Case cases[] = {
      {"a quarter into another tab", kSlots, &tabs, 25, {TabDropKind::Onto, 0}},
      {"three quarters into another tab", kSlots, &tabs, 275, {TabDropKind::Onto, 2}},
      {"just short of a quarter", kSlots, &tabs, 24, {TabDropKind::Insert, 0}},
      {"over its own tab", kSlots, &tabs, 150, {TabDropKind::NoMove, 1}},
      {"a tab that may not be merged", kSlots, &no_merge_first, 50, {TabDropKind::Insert, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(views::ui::pane_tab_drop_target(c.slots, c.slots.size(), c.x, true, 1, std::nullopt, false, 0,
                                                  {*c.list, "b"}),
              c.drop);
  }
  // A width under one counts as one, so a thin slot cannot blow the pointer's place up (nor divide
  // by zero): 0.4 into a slot half a pixel wide is the middle of a one-pixel one.
  const std::vector<TabSlot> thin = {{0, 100}, {100, 100}, {200, 0.5f}};
  EXPECT_EQ(views::ui::pane_tab_drop_target(thin, 3, 200.4f, true, 1, std::nullopt, false, 0, {tabs, "b"}),
            (TabDrop{TabDropKind::Onto, 2}));
  // A dragged tab the strip does not list drops nowhere onto.
  EXPECT_EQ(views::ui::pane_tab_drop_target(kSlots, 3, 250, false, 0, std::nullopt, false, 0, {tabs, "z"}),
            (TabDrop{TabDropKind::Insert, 2}));
}

}  // namespace
