/*
 * Exercises the workbench's layout and tab logic through plain values, with no window or host
 * involved. Pane layouts are written as JSON, parsed into records, and then measured, resized or
 * searched; tab and pane records are built in code and passed to the functions that order them,
 * repair focus, choose drop slots and word titles and warnings. Most tests walk a table of cases
 * and compare each result with a value worked out by hand, so a changed rule shows up as a named
 * or printed row. Tests share only constant text and small builders, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "json/json.hpp"
#include "views/blocks/ui/tab_drop.hpp"
#include "views/model/workbench/arrangement.hpp"
#include "views/model/workbench/workbench_order.hpp"
#include "views/workbench/detail/tab_row_drop.hpp"

namespace arrangement_test {

namespace {

using namespace views::workbench;
using records::PaneLayout;
using records::TabSummary;

// Builds the records the same way stored text would, through the JSON reader, so these tests also
// depend on the field names and the direction words used in the literals.
PaneLayout layout(std::string_view text) { return json::read<PaneLayout>(std::string(text)).value(); }

// a | (b over c), the right column split 0.25 / 0.75.
constexpr std::string_view kThree = R"({"kind":"split","id":"s1","direction":"right","ratio":0.5,
  "first":{"kind":"pane","paneId":"a"},
  "second":{"kind":"split","id":"s2","direction":"down","ratio":0.25,
            "first":{"kind":"pane","paneId":"b"},"second":{"kind":"pane","paneId":"c"}}})";

// s1 gives a the left half and hands {0.5, 0, 0.5, 1} to s2, which gives b the top quarter of that
// and leaves c to start at y 0.25 with height 0.75. Ratios of 0.5 and 0.25 are exact in binary,
// which is why whole rectangles can be compared with EXPECT_EQ here.
TEST(PaneGeometry, SplitsShareTheirRectangleByRatioAndComeAfterTheirChildren) {
  const auto g = layout_geometry(layout(kThree));
  ASSERT_EQ(g.panes.size(), 3u);
  EXPECT_EQ(g.panes[0], (PanePlacement{"a", {0, 0, 0.5f, 1}}));
  EXPECT_EQ(g.panes[1], (PanePlacement{"b", {0.5f, 0, 0.5f, 0.25f}}));
  EXPECT_EQ(g.panes[2], (PanePlacement{"c", {0.5f, 0.25f, 0.5f, 0.75f}}));
  ASSERT_EQ(g.splits.size(), 2u);
  EXPECT_EQ(g.splits[0].split_id, "s2");  // the inner split is listed before the outer one
  EXPECT_EQ(g.splits[0].rect, (Rect{0.5f, 0, 0.5f, 1}));
  EXPECT_EQ(g.splits[1].split_id, "s1");
}

// A tab's small drawing: each layout leaf over the unit square with the tab's pane of that id, a
// leaf the tab no longer lists left out.
TEST(PaneGeometry, PaneRectanglesPairLeavesWithTheTabsPanes) {
  // The panes are listed in another order than the leaves, and one has no leaf at all, so a result
  // that followed this list instead of the layout would fail.
  std::vector<records::PaneSummary> panes(3);
  panes[0].id = "c";
  panes[1].id = "a";
  panes[1].activity = records::AgentActivity::Blocked;
  panes[2].id = "unplaced";
  struct Case {
    std::string_view layout;
    std::optional<std::string> current;
    std::vector<std::tuple<std::string, Rect, bool, bool>> want;  // pane, rectangle, current, blocked
  };
  // In the last row b is both a leaf and the current pane, yet it is absent from the tab's panes:
  // its rectangle is dropped, c keeps the place it had beside b, and no remaining rectangle is
  // marked current.
  const std::vector<Case> cases = {
      {R"({"kind":"pane","paneId":"a"})", std::nullopt, {{"a", {0, 0, 1, 1}, false, true}}},
      {R"({"kind":"split","id":"s","direction":"right","ratio":0.25,
          "first":{"kind":"pane","paneId":"a"},"second":{"kind":"pane","paneId":"c"}})",
       std::string("c"),
       {{"a", {0, 0, 0.25f, 1}, false, true}, {"c", {0.25f, 0, 0.75f, 1}, true, false}}},
      {kThree, std::string("b"), {{"a", {0, 0, 0.5f, 1}, false, true}, {"c", {0.5f, 0.25f, 0.5f, 0.75f}, false, false}}},
  };
  for (const auto& c : cases) {
    const auto rects = TabSummary::pane_rectangles(layout(c.layout), panes, c.current);
    // An ASSERT, because the loop below indexes both lists by the same position and must not run
    // when their lengths differ.
    ASSERT_EQ(rects.size(), c.want.size()) << c.layout;
    for (std::size_t i = 0; i < rects.size(); ++i) {
      const auto& [id, rect, current, blocked] = c.want[i];
      EXPECT_EQ(rects[i].pane->id, id);
      EXPECT_EQ((Rect{rects[i].x, rects[i].y, rects[i].width, rects[i].height}), rect) << id;
      EXPECT_EQ(rects[i].current, current) << id;
      EXPECT_EQ(rects[i].blocked, blocked) << id;
    }
  }
}

// Over a grid of known size every pane keeps its least size where the grid has room: the panes
// of a layout split three times from its first pane (ratios 1/8, 1/8, 1/4, 1/2) share 700 px.
TEST(PaneGeometry, OverAGridEachPaneKeepsItsLeastSizeWhereThereIsRoom) {
  const auto nested = layout(R"({"kind":"split","id":"s1","direction":"right","ratio":0.5,
    "first":{"kind":"split","id":"s2","direction":"right","ratio":0.5,
             "first":{"kind":"split","id":"s3","direction":"right","ratio":0.5,
                      "first":{"kind":"pane","paneId":"a"},"second":{"kind":"pane","paneId":"b"}},
             "second":{"kind":"pane","paneId":"c"}},
    "second":{"kind":"pane","paneId":"d"}})");
  struct Case {
    const char* name;
    float width, height;
    std::vector<float> widths;  // each pane's, in pixels, in layout order
  };
  // At 700 px the ratios alone would give 87.5, 87.5, 175 and 350. The left side of s1 holds three
  // panes and needs 3 * 160 = 480, more than its half of 350, so it gets 480 and d keeps 220;
  // inside it, s2 gives 320 to a and b and 160 to c. At 400 px four times 160 does not fit, and
  // every pane gets 400 / 4 = 100.
  const Case cases[] = {
      {"room for every ratio: as the host has them", 2000, 600, {250, 250, 500, 1000}},
      {"a narrow grid: the wide panes give way", 700, 600, {160, 160, 160, 220}},
      {"too narrow for all: shared by count", 400, 600, {100, 100, 100, 100}},
      {"not measured yet: as the host has them", 0, 0, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto g = layout_geometry_within(nested, c.width, c.height);
    ASSERT_EQ(g.panes.size(), c.widths.size());
    // Placements stay fractions of the grid, so they are scaled back to pixels for the comparison.
    // With a width of 0 the product is 0 for any finite fraction, so that row checks the pane
    // count and that no division by zero leaked into the result.
    for (std::size_t i = 0; i < c.widths.size(); ++i) EXPECT_NEAR(g.panes[i].rect.w * c.width, c.widths[i], 0.01f) << i;
  }
  // Downwards the least height holds the same way, and a split's ratio follows where it drew.
  const auto g = layout_geometry_within(layout(kThree), 800, 300);
  // b is raised from 75 px to the least height of 96. The reported ratio of s2 becomes 96 / 300 =
  // 0.32 instead of the stored 0.25, so a divider drawn or dragged from it matches what is on
  // screen.
  EXPECT_NEAR(g.panes[1].rect.h * 300, 96, 0.01f) << "b had a quarter, 75 px";
  EXPECT_NEAR(g.splits[0].ratio, 0.32f, 0.001f);
}

// There are two ways to change a ratio: with_split_ratio returns a changed copy, while
// set_split_ratio_in_place edits its argument and reports whether the id was found. An unknown id
// must leave the layout equal to what it was.
TEST(PaneGeometry, RatioChangeTouchesOnlyTheNamedSplit) {
  const auto original = layout(kThree);
  const auto changed = original.with_split_ratio("s2", 0.6f);
  const auto g = layout_geometry(changed);
  EXPECT_FLOAT_EQ(g.panes[1].rect.h, 0.6f);
  EXPECT_FLOAT_EQ(g.panes[0].rect.w, 0.5f);
  EXPECT_FLOAT_EQ(layout_geometry(original).panes[1].rect.h, 0.25f);  // the source is a copy
  auto missing = original;
  EXPECT_FALSE(set_split_ratio_in_place(missing, "nope", 0.1f));
  EXPECT_EQ(missing, original);
}

// A sibling is the other side of the split directly around a pane. For a that side is the whole of
// s2, so the answer is its first leaf b; an unknown pane has none.
TEST(PaneGeometry, SiblingPaneAndEnclosingSplit) {
  const auto l = layout(kThree);
  struct Case {
    std::string pane;
    std::optional<std::string> focus;
  };
  for (const auto& c : std::vector<Case>{{"a", "b"}, {"b", "c"}, {"c", "b"}, {"zz", std::nullopt}})
    EXPECT_EQ(l.sibling_pane_of(c.pane), c.focus) << c.pane;
  // A lone pane has no split around it, so there is nothing to move to.
  EXPECT_EQ(layout(R"({"kind":"pane","paneId":"a"})").sibling_pane_of("a"), std::nullopt);
  // The sibling of a split is its first pane, following first children down.
  const auto nested = layout(R"({"kind":"split","id":"s1","direction":"right","ratio":0.5,
    "first":{"kind":"split","id":"s2","direction":"down","ratio":0.5,
             "first":{"kind":"pane","paneId":"A"},"second":{"kind":"pane","paneId":"B"}},
    "second":{"kind":"pane","paneId":"C"}})");
  EXPECT_EQ(nested.sibling_pane_of("C"), "A");

  using records::SplitDirection;
  // Looks only at splits that contain the pane. c lies in both, so the direction decides: Down
  // finds s2, and Right goes past s2 to s1.
  EXPECT_EQ(l.enclosing_split("c", SplitDirection::Down), (records::PaneLayout::EnclosingSplit{"s2", 0.25f}));
  EXPECT_EQ(l.enclosing_split("c", SplitDirection::Right), (records::PaneLayout::EnclosingSplit{"s1", 0.5f}));
  // Found without a split of that direction, and not found at all, both give none.
  EXPECT_EQ(l.enclosing_split("a", SplitDirection::Down), std::nullopt);
  EXPECT_EQ(l.enclosing_split("zz", SplitDirection::Down), std::nullopt);
}

// The pointer is turned into a ratio as (pointer - start) / length and then held so that neither
// side falls below its minimum, 160 px across and 96 px down. With start 100 and length 800,
// pointer 500 gives 400 / 800 = 0.5, while 120 gives 0.025 and is raised to 160 / 800 = 0.2.
TEST(SplitResize, DragAndKeysKeepBothSidesAtTheirMinimum) {
  struct Case {
    std::uint8_t axis;
    float length, pointer;
    float ratio;
  };
  // A split 800 wide starting at 100: 160 each side at least.
  for (const auto& c : std::vector<Case>{{0, 800, 500, 0.5f},
                                         {0, 800, 120, 0.2f},
                                         {0, 800, 1000, 0.8f},
                                         {1, 480, 100 + 48, 0.2f},   // 96 of 480
                                         {0, 300, 300, 0.5f}}) {     // shorter than twice 160: middle
    SplitDrag d{"s", 100, c.length, 0.5f, c.axis};
    EXPECT_FLOAT_EQ(dragged_ratio(d, c.pointer), c.ratio) << c.length << " " << c.pointer;
  }
  // A key press moves the ratio by 0.1 at this length, up or down by the last argument. The result
  // is empty when the press would change nothing, so a caller has to test it before use.
  EXPECT_FLOAT_EQ(*nudged_ratio(0.5f, 0, 1000, true), 0.6f);
  EXPECT_FLOAT_EQ(*nudged_ratio(0.5f, 0, 1000, false), 0.4f);
  // The full step would reach 0.85, past the limit of 0.84, so the move is shortened rather than
  // refused.
  EXPECT_FLOAT_EQ(*nudged_ratio(0.75f, 0, 1000, true), 0.84f);  // held at 1 - 160/1000
  EXPECT_EQ(nudged_ratio(0.84f, 0, 1000, true), std::nullopt);   // already at the limit
  EXPECT_EQ(nudged_ratio(0.5f, 0, 1, true), std::nullopt);       // a split of one pixel
}

// The point is given as fractions of the pane. A pane drag has a centre zone: the edge zones take
// in points 0.2 from an edge but not points 0.3 from it. A tab drag has no centre and takes the
// nearest edge; at 0.5,0.5 and at 0.3,0.3 several edges are equally near, and Left wins.
TEST(DropZones, PaneAndTabDragsPickTheirEdge) {
  struct Case {
    float rx, ry;
    DropEdge pane, tab;
  };
  for (const auto& c : std::vector<Case>{{0.5f, 0.5f, DropEdge::Center, DropEdge::Left},
                                         {0.1f, 0.5f, DropEdge::Left, DropEdge::Left},
                                         {0.9f, 0.5f, DropEdge::Right, DropEdge::Right},
                                         {0.5f, 0.1f, DropEdge::Top, DropEdge::Top},
                                         {0.5f, 0.9f, DropEdge::Bottom, DropEdge::Bottom},
                                         {0.3f, 0.3f, DropEdge::Center, DropEdge::Left},
                                         {0.6f, 0.2f, DropEdge::Top, DropEdge::Top}}) {
    EXPECT_EQ(pane_drag_edge({c.rx, c.ry}), c.pane) << c.rx << "," << c.ry;
    EXPECT_EQ(tab_drag_edge({c.rx, c.ry}), c.tab) << c.rx << "," << c.ry;
  }
  // Zones include their near edge and exclude the far one, so with two zones side by side a point
  // on the shared border belongs to just one of them.
  EXPECT_FALSE(point_in_zone(200, 50, Rect{100, 0, 100, 100}));  // the far edge is outside
  EXPECT_TRUE(point_in_zone(100, 0, Rect{100, 0, 100, 100}));
}

TEST(TabStrip, DropSlotsAndTheIndexSent) {
  // Three tabs of 100 at 0, 110, 220; the second is dragged; the strip ends at 320.
  using views::ui::TabDrop;
  using K = views::ui::TabDropKind;
  const std::vector<views::ui::TabSlot> spans{{0, 100}, {110, 100}, {220, 100}};
  // Ids run a, b, c, which makes the dragged tab b the one at index 1. An empty optional compares
  // unequal to every index, so passing none leaves all three tabs without the preview mark.
  const auto row = [](std::optional<std::size_t> preview) {
    std::vector<TabSummary> tabs(3);
    for (std::size_t i = 0; i < tabs.size(); ++i) {
      tabs[i].id = std::string(1, static_cast<char>('a' + i));
      tabs[i].preview = preview == i;
    }
    return tabs;
  };
  struct Case {
    const char* what;
    float x;
    std::optional<std::size_t> preview;
    std::optional<views::ui::TabDropRange> range;
    TabDrop slot;
  };
  // Tab a covers 0 to 100, so 50 is in its middle half and means Onto, while 10 is in its first
  // quarter and means the slot before it. Slots 1 and 2 both leave b where it is, hence NoMove at
  // 160 and 225. With a preview tab on either side Onto is not offered: 280 would be the middle of
  // c, but lies past its centre at 270 and gives slot 3. The range {3, 0} admits no slot, and its
  // first bound decides.
  const Case cases[] = {
      {"the middle of another tab", 50, std::nullopt, std::nullopt, {K::Onto, 0}},
      {"the outer quarter of another tab", 10, std::nullopt, std::nullopt, {K::Insert, 0}},
      {"the middle of the dragged tab", 160, std::nullopt, std::nullopt, {K::NoMove, 1}},
      {"just after itself", 225, std::nullopt, std::nullopt, {K::NoMove, 2}},
      {"the right quarter of the last tab", 300, std::nullopt, std::nullopt, {K::Insert, 3}},
      {"past the strip's end", 500, std::nullopt, std::nullopt, {K::Insert, 3}},
      {"over a preview tab", 50, 0, std::nullopt, {K::Insert, 0}},
      {"dragging a preview tab", 280, 1, std::nullopt, {K::Insert, 3}},
      {"a range whose last is below its first", 10, std::nullopt, views::ui::TabDropRange{3, 0}, {K::Insert, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto tabs = row(c.preview);
    // The arguments true and 1 say the drag began in this row, at index 1; this is what makes the
    // NoMove answers possible.
    EXPECT_EQ(views::workbench::locate_tab_drop(spans, c.x, true, 1, c.range, 320.0f, tabs, "b"), c.slot);
  }
  // Not dragged from this row, the pointer past the end threshold is the end, whatever the tab under it.
  EXPECT_EQ(views::workbench::locate_tab_drop(spans, 330, false, 0, std::nullopt, 320.0f, row(std::nullopt), "z"),
            (TabDrop{K::Insert, 3}));
  // A slot counts positions with the dragged tab still in the row, while the index sent counts
  // them after it is taken out. Moving from 1 to slot 3 therefore sends 2; slots before the tab,
  // and drags with no index in this row, need no correction.
  EXPECT_EQ(move_index_for_slot(3, 1), 2u);
  EXPECT_EQ(move_index_for_slot(0, 1), 0u);
  EXPECT_EQ(move_index_for_slot(2, std::nullopt), 2u);
}

// Sets only the id, the number and bare panes; all other fields keep their defaults, so each test
// states the ones its rule depends on.
TabSummary tab(std::string id, std::uint32_t number, std::vector<std::string> panes) {
  TabSummary t;
  t.id = std::move(id);
  t.number = number;
  for (auto& p : panes) {
    records::PaneSummary pane;
    pane.id = std::move(p);
    t.panes.push_back(std::move(pane));
  }
  return t;
}

// A stored tab replaces the one with the same id, then the list is ordered by number. Here a goes
// from 1 to 3 and moves to the end; its single pane shows that the new record was kept and not the
// old one.
TEST(TabList, StoringReplacesAndSortsStably) {
  std::vector<TabSummary> tabs{tab("a", 1, {}), tab("b", 2, {}), tab("c", 2, {})};
  views::order::workbench::store_tab(tabs, tab("a", 3, {"x"}));
  ASSERT_EQ(tabs.size(), 3u);
  EXPECT_EQ(tabs[0].id, "b");
  EXPECT_EQ(tabs[1].id, "c");  // equal numbers keep their order
  EXPECT_EQ(tabs[2].id, "a");
  EXPECT_EQ(tabs[2].panes.size(), 1u);
}

// A focus names a tab, a pane and possibly a conversation to reveal; its last flag turns true when
// the repair had to alter it. The tab is settled first, then the pane must belong to that tab,
// falling back to the tab's first pane or to none.
TEST(TabList, FocusIsRepairedAfterEveryChange) {
  const std::vector<TabSummary> tabs{tab("t1", 1, {"p1", "p2"}), tab("t2", 2, {"p3"}), tab("t3", 3, {})};
  auto p3_in_t2 = tabs;
  p3_in_t2[1].panes[0].conversation_id = "c9";
  struct Case {
    std::string name;
    Focus in;
    std::vector<TabSummary> tabs;
    bool known;  // the host lists the conversation to reveal
    Focus out;
  };
  // The reveal rows differ in who has the conversation. When a pane shows it, focus goes there and
  // the request is cleared, even if the host does not list it. When only the host lists it, focus
  // stays as it is, even on the missing tab t9, until a pane appears. When neither has it, the
  // ordinary repair runs and the request is still kept.
  const std::vector<Case> cases{
      {"kept", {"t1", "p2", {}, false}, tabs, false, {"t1", "p2", {}, false}},
      {"gone tab takes the first", {"t9", "p9", {}, false}, tabs, false, {"t1", "p1", {}, true}},
      {"pane of another tab", {"t2", "p1", {}, false}, tabs, false, {"t2", "p3", {}, true}},
      {"tab without panes", {"t3", "p1", {}, false}, tabs, false, {"t3", {}, {}, true}},
      {"empty list", {"t1", "p1", {}, false}, {}, false, {{}, {}, {}, true}},
      {"reveal shown", {"t1", "p1", "c9", false}, p3_in_t2, false, {"t2", "p3", {}, true}},
      {"reveal known but not shown", {"t9", {}, "c7", false}, tabs, true, {"t9", {}, "c7", false}},
      {"reveal unknown", {"t9", {}, "c7", false}, tabs, false, {"t1", "p1", "c7", true}},
  };
  for (const auto& c : cases) {
    Focus f = c.in;
    // The lookup ignores the id it is asked for, so the known column alone decides the answer.
    reconcile_focus(f, c.tabs, [&](std::string_view) { return c.known; });
    EXPECT_EQ(f, c.out) << c.name;
  }
}

// The content key follows what a pane shows: the conversation once there is one, with the mode in
// the prefix, and otherwise the pane's own id. The checks below build on one record step by step,
// so their order matters.
TEST(PaneTexts, KeysTitlesAndWarnings) {
  records::PaneSummary p;
  p.id = "p1";
  p.label = "1";
  EXPECT_EQ(pane_content_key(p), "shell:p1");
  p.conversation_id = "c1";
  EXPECT_EQ(pane_content_key(p), "agent:c1");
  p.mode = records::ConversationMode::Chat;
  EXPECT_EQ(pane_content_key(p), "chat:c1");

  using records::TabNaming;
  // A title needs a source that the naming allows. The agent's title counts under Agent but not
  // under Number, a file's name counts under Number as well, and a name that has been set comes
  // before the file.
  EXPECT_EQ(records::PaneSummary::display_title(p, TabNaming::Agent), std::nullopt);
  p.title = "Fix login";
  EXPECT_EQ(records::PaneSummary::display_title(p, TabNaming::Agent), "Fix login");
  EXPECT_EQ(records::PaneSummary::display_title(p, TabNaming::Number), std::nullopt);
  p.file = records::PaneFileRef{"/src/a.ts", "a.ts"};
  EXPECT_EQ(records::PaneSummary::display_title(p, TabNaming::Number), "a.ts");
  p.name = "";
  EXPECT_EQ(records::PaneSummary::display_title(p, TabNaming::Agent), "");  // a name is used even when empty

  EXPECT_EQ(p.close_pane_warning(), std::nullopt);
  p.activity = records::AgentActivity::Blocked;
  // The question uses the pane's label, not the display title, which is an empty name at this
  // point.
  EXPECT_EQ(p.close_pane_warning()->title, "Close pane 1?");
  EXPECT_EQ(p.close_pane_warning()->message,
            "Its agent is blocked. Closing the pane stops the agent and archives the conversation.");
  auto t = tab("t1", 1, {});
  t.label = "build";
  t.panes.push_back(p);
  t.activity = records::AgentActivity::Working;
  // The pane is blocked but the tab itself says working, and the sentence takes the tab's word.
  // The panes decide whether to ask, the tab's activity only how to phrase it.
  EXPECT_EQ(t.close_tab_warning()->message,
            "An agent in it is working. Closing the tab stops its agents and archives their conversations.");
  EXPECT_EQ(t.close_tab_warning()->confirm_label, "Close tab");
  // The tab's own word names a blocked agent; any other, idle or none, reads as one at work.
  for (const auto& [own, word] : std::vector<std::pair<std::optional<records::AgentActivity>, std::string>>{
           {records::AgentActivity::Blocked, "blocked"},
           {records::AgentActivity::Idle, "working"},
           {std::nullopt, "working"}}) {
    t.activity = own;
    EXPECT_EQ(t.close_tab_warning()->message,
              "An agent in it is " + word + ". Closing the tab stops its agents and archives their conversations.");
  }
  // Every restart control asks the same question, its detail the sentence itself from its first word.
  struct Restart {
    std::optional<records::AgentActivity> activity;
    std::optional<std::string> detail;
  };
  for (const auto& c : std::vector<Restart>{
           {std::nullopt, std::nullopt},
           {records::AgentActivity::Idle, std::nullopt},
           {records::AgentActivity::Working,
            "The agent is working. Restarting stops what it is doing and drops any pending prompt."},
           {records::AgentActivity::Blocked,
            "The agent is waiting for you. Restarting stops what it is doing and drops any pending prompt."}}) {
    const auto asked = restart_warning(c.activity);
    // The optional warning is reduced to its message, so the rows that expect no question and
    // those that expect a text go through one comparison.
    EXPECT_EQ(asked ? std::optional<std::string>(asked->message) : std::nullopt, c.detail);
    if (asked) {
      EXPECT_EQ(asked->title, "Restart the agent?");
      EXPECT_EQ(asked->confirm_label, "Restart");
    }
  }

  const TabSummary answered = tab("t", 1, {"a", "b"});
  // Compares the answered tab with the pane ids known before the request and returns the first
  // pane not among them. With nothing known beforehand that is simply the first pane, and with
  // every pane known there is none.
  EXPECT_EQ(find_new_pane(answered, {"a"}), "b");
  EXPECT_EQ(find_new_pane(answered, {"a", "b"}), std::nullopt);
  EXPECT_EQ(find_new_pane(answered, {}), "a");
}

// A busy tab's close question names it by its label, whatever the naming and whether the user
// named it (the host's label is the name when there is one, the number under numbered naming); a
// tab whose busy agent is only the tab's own word asks nothing.
TEST(PaneTexts, ATabsCloseQuestionNamesItByItsLabel) {
  using records::LabelSource;
  using records::TabNaming;
  struct Case {
    const char* name;
    TabNaming naming;
    LabelSource source;
    std::optional<std::string> custom;
    const char* label;
    const char* title;
  };
  const Case cases[] = {
      {"by agent", TabNaming::Agent, LabelSource::Agent, std::nullopt, "Fix login", "Close tab Fix login?"},
      {"by number, unnamed", TabNaming::Number, LabelSource::Number, std::nullopt, "4", "Close tab 4?"},
      {"by number, named", TabNaming::Number, LabelSource::Name, "api", "api", "Close tab api?"},
      {"by both, numbered label", TabNaming::Both, LabelSource::Number, std::nullopt, "4", "Close tab 4?"},
      {"by both, agent label", TabNaming::Both, LabelSource::Agent, std::nullopt, "Fix login", "Close tab Fix login?"},
      {"a name the label does not carry", TabNaming::Number, LabelSource::Agent, "api", "Fix login",
       "Close tab Fix login?"},
      // The host's label as it is, even an empty one.
      {"no label", TabNaming::Number, LabelSource::Number, std::nullopt, "", "Close tab ?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto t = tab("t4", 4, {"p1"});
    t.naming = c.naming;
    t.label_source = c.source;
    t.label = c.label;
    t.name = c.custom;
    t.panes[0].activity = records::AgentActivity::Working;
    // Stops the test before the next line would read a title from an empty result.
    ASSERT_TRUE(t.close_tab_warning());
    EXPECT_EQ(t.close_tab_warning()->title, c.title);
    t.panes[0].activity = records::AgentActivity::Idle;
    t.activity = records::AgentActivity::Blocked;
    EXPECT_EQ(t.close_tab_warning(), std::nullopt);
  }
}

// The number before a tab's label, and the state of its badge.
TEST(TabChip, TheNumberAndTheBadgeFollowTheTabsRecord) {
  using records::LabelSource;
  using records::TabNaming;
  struct NumberCase {
    TabNaming naming;
    LabelSource source;
    std::optional<std::string> tool;  // of the tab's one pane
    bool shown;
  };
  // Only Both can show the number. A label taken from the agent then shows it even without a tool,
  // a label from a name needs a tool in the tab's single pane, and a label that is itself the
  // number would only repeat it.
  const std::vector<NumberCase> numbers = {
      {TabNaming::Both, LabelSource::Agent, std::nullopt, true},
      {TabNaming::Both, LabelSource::Name, "claude", true},
      {TabNaming::Both, LabelSource::Name, std::nullopt, false},  // a file pane, say
      {TabNaming::Both, LabelSource::Number, "claude", false},    // the label is the number
      {TabNaming::Agent, LabelSource::Agent, "claude", false},
      {TabNaming::Number, LabelSource::Name, "claude", false},
  };
  for (const auto& c : numbers) {
    TabSummary t = tab("t", 7, {"p"});
    t.naming = c.naming;
    t.label_source = c.source;
    t.panes[0].tool = c.tool;
    EXPECT_EQ(tab_shows_number(t), c.shown) << static_cast<int>(c.naming) << " " << static_cast<int>(c.source);
  }
  TabSummary two = tab("t", 7, {"a", "b"});
  two.naming = TabNaming::Both;
  two.label_source = LabelSource::Name;
  two.panes[0].tool = "claude";
  EXPECT_FALSE(tab_shows_number(two));  // two panes: no tool of its own

  using state::agent_status::AgentRowState;
  // Finished work that has not been looked at: idle, with all of its steps done and the seen mark
  // not set. The second record differs only in its id and that mark, so the two isolate what seen
  // changes.
  records::ConversationSummary done;
  done.id = "c1";
  done.activity = records::AgentActivity::Idle;
  done.steps = {records::ConversationStep{}, records::ConversationStep{}};
  for (auto& step : done.steps) step.done = true;
  records::ConversationSummary seen = done;
  seen.id = "c2";
  seen.seen = true;
  const std::vector<records::ConversationSummary> listed = {done, seen};
  // Returns pointers into listed, which therefore has to stay alive and unchanged while the lookup
  // is in use; an id that is not there gives null.
  const FindConversation find = [&](std::string_view id) -> const records::ConversationSummary* {
    for (const auto& c : listed)
      if (c.id == id) return &c;
    return nullptr;
  };
  // Everything except the kind is the same in every wait, so a differing badge can only come from
  // the kind.
  auto waiting = [](records::WaitingKind kind) { return records::AgentWaiting{kind, "make", 1, 0}; };
  struct BadgeCase {
    const char* what;
    std::optional<records::AgentActivity> activity;
    std::vector<std::pair<std::optional<std::string>, std::optional<records::AgentWaiting>>> panes;  // conversation, wait
    std::optional<AgentRowState> state;
  };
  using records::AgentActivity;
  using records::WaitingKind;
  // The tab's activity comes first: without one there is no badge, and Working hides any wait. For
  // an idle tab Queued beats Background even when the background pane is listed first. Done needs
  // every pane to hold a listed, finished and unseen conversation; one seen, unlisted or missing
  // conversation brings the badge back to Idle.
  const std::vector<BadgeCase> badges = {
      {"no activity", std::nullopt, {{"c1", std::nullopt}}, std::nullopt},
      {"queued before background", AgentActivity::Idle,
       {{std::nullopt, waiting(WaitingKind::Background)}, {std::nullopt, waiting(WaitingKind::Queued)}}, AgentRowState::Queued},
      {"background", AgentActivity::Idle, {{std::nullopt, waiting(WaitingKind::Background)}}, AgentRowState::Background},
      {"a wait of another kind", AgentActivity::Idle, {{std::nullopt, waiting(WaitingKind::Other)}}, AgentRowState::Idle},
      {"done and not seen", AgentActivity::Idle, {{"c1", std::nullopt}}, AgentRowState::Done},
      {"seen", AgentActivity::Idle, {{"c1", std::nullopt}, {"c2", std::nullopt}}, AgentRowState::Idle},
      {"not listed", AgentActivity::Idle, {{"c9", std::nullopt}}, AgentRowState::Idle},
      {"a pane without a conversation", AgentActivity::Idle, {{"c1", std::nullopt}, {std::nullopt, std::nullopt}},
       AgentRowState::Idle},
      {"working waits for nothing", AgentActivity::Working, {{std::nullopt, waiting(WaitingKind::Queued)}},
       AgentRowState::Working},
  };
  for (const auto& c : badges) {
    TabSummary t = tab("t", 1, {});
    t.activity = c.activity;
    for (const auto& [conversation, wait] : c.panes) {
      // The pane itself is idle in every row, which leaves the tab's activity, the waits and the
      // conversations as the only inputs that vary. The id is made from the count before the pane
      // is added, giving p0, p1 and so on.
      records::PaneSummary p;
      p.id = "p" + std::to_string(t.panes.size());
      p.activity = AgentActivity::Idle;
      p.conversation_id = conversation;
      p.waiting = wait;
      t.panes.push_back(p);
    }
    EXPECT_EQ(tab_badge_state(t, find), c.state) << c.what;
  }
}

// A tab's hover names each pane in turn: a file by its path, a plain shell by the space's folder,
// an agent by its title, or "Agent" while it has none.
TEST(PaneTexts, ATabsTooltipNamesEachPane) {
  // shell stays at its defaults, which is what makes it a plain shell: no file, no conversation
  // and no tool. A tool alone is enough to count as an agent, so tool_only reads "Agent" and not
  // the folder.
  records::PaneSummary file, shell, agent, untitled, tool_only;
  file.file = records::PaneFileRef{"/home/dana/src/webapp/src/login.ts", "login.ts"};
  file.title = "ignored for a file";
  agent.conversation_id = "c1";
  agent.title = "Fix the login redirect";
  untitled.conversation_id = "c2";
  tool_only.tool = "codex";
  struct Case {
    std::vector<records::PaneSummary> panes;
    std::string text;
  };
  // Parts are joined in pane order with a middle dot between them, so a single pane has no
  // separator and a tab without panes gives an empty text.
  const std::vector<Case> cases = {
      {{}, ""},
      {{shell}, "/home/dana/src/webapp"},
      {{file}, "/home/dana/src/webapp/src/login.ts"},
      {{agent, shell}, "Fix the login redirect \u00b7 /home/dana/src/webapp"},
      {{untitled, tool_only, file}, "Agent \u00b7 Agent \u00b7 /home/dana/src/webapp/src/login.ts"},
  };
  for (const auto& c : cases) {
    TabSummary t = tab("t", 1, {});
    t.panes = c.panes;
    EXPECT_EQ(tab_tooltip_text(t, "/home/dana/src/webapp"), c.text);
  }
}

}  // namespace

}  // namespace arrangement_test
