/*
 * Tests what a list shows when it changes: which status changes are reported, where rows stand,
 * how they move and flash, and how tables and folders are sorted and filtered. Two order lists
 * give status changes, two maps of row tops give moves, and RowMotion takes both and keeps them
 * until their time is up. Time is passed in as a value, so the tests step through expiry and
 * easing without waiting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/status_ranks.hpp"
#include "views/pages/listing/listing_page.hpp"
#include "views/pages/listing/listing_rows.hpp"
#include "views/model/row_motion/row_motion.hpp"

namespace row_motion_test {

namespace {

using namespace state::row_motion;
using namespace views::order::listing;
using state::agent_order::AgentOrderEntry;
using views::pages::listing::ListingPage;
using state::agent_order::AgentOrderSlot;
using state::agent_status::collect_changes_since;
using namespace std::chrono_literals;
using test_support::ranks::B;
using test_support::ranks::I;
using test_support::ranks::N;
using test_support::ranks::W;


// The new rank picks the kind: Blocked, Working, or Stopped for both idle and not running. An id
// the snapshot lacks is reported as Working when idle, and not at all when not running. An empty
// snapshot has nothing to compare with, so the first build stays silent instead of reporting each
// agent.
TEST(StatusChanges, KindFollowsTheNewRankAndFirstBuildsReportNothing) {
  struct Case {
    const char* what;
    std::vector<AgentOrderSlot> snapshot;
    std::vector<AgentOrderSlot> current;
    std::vector<StatusChange> expected;
  };
  const std::vector<Case> cases = {
      {"idle to blocked", {{"a", I}}, {{"a", B}}, {{"a", ChangeKind::Blocked}}},
      {"blocked to working", {{"a", B}}, {{"a", W}}, {{"a", ChangeKind::Working}}},
      {"working to idle", {{"a", W}}, {{"a", I}}, {{"a", ChangeKind::Stopped}}},
      {"working to not running", {{"a", W}}, {{"a", N}}, {{"a", ChangeKind::Stopped}}},
      {"unchanged", {{"a", W}}, {{"a", W}}, {}},
      {"new and not running", {{"x", W}}, {{"a", N}}, {}},
      {"new and blocked", {{"x", W}}, {{"a", B}}, {{"a", ChangeKind::Blocked}}},
      {"new and idle", {{"x", W}}, {{"a", I}}, {{"a", ChangeKind::Working}}},
      {"first build", {}, {{"a", B}, {"b", W}}, {}},
      {"the later of two snapshot slots counts", {{"a", B}, {"a", W}}, {{"a", W}}, {}},
      {"input order", {{"x", W}}, {{"b", B}, {"x", I}, {"a", W}},
       {{"b", ChangeKind::Blocked}, {"x", ChangeKind::Stopped}, {"a", ChangeKind::Working}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(collect_changes_since(c.current, c.snapshot), c.expected);
  }
}

TEST(RowMotion, RecordsLiveTheirTimeUnderTheirGeneration) {
  RowMotion m;
  const core::Instant t0{};
  record_row_changes(m, {}, {}, t0);
  EXPECT_EQ(m.generation, 0u);  // nothing changed, nothing moved
  EXPECT_FALSE(next_expiry(m));

  const std::vector<StatusChange> changes = {{"a", ChangeKind::Working}, {"a", ChangeKind::Blocked}};
  const std::vector<RowMoveInput> moves = {{"b", -41}};
  // One call stamps its flashes and moves with one new generation. They start together, but the
  // move ends after 240 ms and the flash after 600 ms, so next_expiry gives the move's end first.
  record_row_changes(m, changes, moves, t0);
  EXPECT_EQ(m.generation, 1u);
  ASSERT_EQ(m.flashes.size(), 1u);
  EXPECT_EQ(m.flashes.at("a").kind, ChangeKind::Blocked);  // the later change of one id
  EXPECT_EQ(m.flashes.at("a").generation, 1u);
  EXPECT_EQ(next_expiry(m), t0 + 240ms);

  EXPECT_FALSE(prune_expired(m, t0 + 239ms));
  EXPECT_TRUE(prune_expired(m, t0 + 240ms));  // not later than now: gone
  EXPECT_FALSE(m.moves.contains("b"));
  EXPECT_EQ(next_expiry(m), t0 + 600ms);

  // A second move at 300 ms ends at 300 + 240 = 540 ms, still ahead of the flash at 600. It raises
  // the generation, but the flash keeps the 1 it was recorded under.
  record_row_changes(m, {}, moves, t0 + 300ms);
  EXPECT_EQ(m.generation, 2u);
  EXPECT_EQ(m.flashes.at("a").generation, 1u);
  EXPECT_EQ(next_expiry(m), t0 + 540ms);
  EXPECT_TRUE(prune_expired(m, t0 + 540ms));
  EXPECT_TRUE(m.flashes.contains("a"));
  EXPECT_TRUE(prune_expired(m, t0 + 600ms));
  EXPECT_FALSE(next_expiry(m));
}

TEST(RowMotion, MovedRowsEaseHomeUnlessMotionIsReduced) {
  const core::Instant t0{};
  const RowMove move{-82, t0 + kMoveTime, 1};
  const core::Instant start = t0;
  // The row starts at its old place, the full -82 away, and the offset runs to 0 at the end time
  // the move holds.
  EXPECT_FLOAT_EQ(displacement_at(move, start, false), -82);
  const float mid = displacement_at(move, start + 120ms, false);
  EXPECT_LT(mid, 0);
  EXPECT_GT(mid, -41);  // eased out: more than half way home at half time
  EXPECT_FLOAT_EQ(displacement_at(move, start + kMoveTime, false), 0);
  // Reduced motion puts the row home at once, with no offset even at the start.
  EXPECT_FLOAT_EQ(displacement_at(move, start, true), 0);

  const StatusFlash flash{ChangeKind::Blocked, t0 + kFlashTime, 1};
  EXPECT_FLOAT_EQ(flash_strength_at(flash, t0, false), 1);
  // The flash fades evenly: 300 of 600 ms leaves half. With reduced motion it holds full strength
  // and drops to 0 at its end.
  EXPECT_NEAR(flash_strength_at(flash, t0 + 300ms, false), 0.5, 1e-3);
  EXPECT_FLOAT_EQ(flash_strength_at(flash, t0 + 300ms, true), 1);
  EXPECT_FLOAT_EQ(flash_strength_at(flash, t0 + kFlashTime, true), 0);
}

TEST(ListingRows, TopsAndMovesFromTheSectionsAlone) {
  const std::vector<AgentOrderEntry> entries = {{"a", {}, 0, B}, {"b", {}, 0, B}, {"c", {}, 0, W}};
  const std::vector<AgentSection> sections = {{B, {0, 1}}, {W, {2}}};
  // The numbers come from headers 36 high and rows 40 high: a stands at 36, b at 76, and c at 76 +
  // 40 + 36 = 152.
  const auto tops = ListingPage::collect_row_tops(sections, entries, {});
  EXPECT_EQ(tops, (std::unordered_map<std::string, float>{{"a", 36}, {"b", 76}, {"c", 152}}));
  // A folded section keeps its header but its rows get no top, so c stands below two headers at
  // 72.
  const auto folded = ListingPage::collect_row_tops(sections, entries, {"agents.needs-you"});
  EXPECT_EQ(folded, (std::unordered_map<std::string, float>{{"c", 72}}));
  EXPECT_TRUE(ListingPage::collect_row_tops({}, entries, {}).empty());
  // A row id met again later takes the later place.
  const std::vector<AgentOrderEntry> twice = {{"a", {}, 0, B}, {"b", {}, 0, W}, {"a", {}, 0, W}};
  // The first section ends at 76 and the next header at 112, where b stands; the second a then
  // replaces 36 with 152.
  EXPECT_EQ(ListingPage::collect_row_tops(std::vector<AgentSection>{{B, {0}}, {W, {1, 2}}}, twice, {}),
            (std::unordered_map<std::string, float>{{"a", 152}, {"b", 112}}));

  const std::unordered_map<std::string, float> before = {{"a", 36}, {"b", 77}, {"c", 100}, {"gone", 5}};
  const std::unordered_map<std::string, float> after = {{"b", 36}, {"a", 77}, {"c", 100.5f}, {"new", 9}};
  // A move is the old top less the new, so a gives 36 - 77 = -41, the offset that draws it at its
  // former place. Ids found in one map only, gone and new, give none.
  auto moves = views::pages::listing::ListingPage::collect_row_moves(before, after);
  // The maps have no fixed order, so the moves are sorted before they are compared.
  views::pages::listing::ListingPage::sort_row_moves_by_id(moves);
  EXPECT_EQ(moves, (std::vector<RowMoveInput>{{"a", -41}, {"b", 41}}));  // half a pixel is no move
  EXPECT_EQ(views::pages::listing::ListingPage::collect_row_moves({{"c", 100}}, {{"c", 100.6f}}).size(), 1u);
}

TEST(ListingRows, HeaderClicksCycleAndEmptyCellsStayLast) {
  ListSort s;
  s = views::pages::listing::ListingPage::toggle_sort_column(s, 2);
  EXPECT_EQ(s, (ListSort{2, SortDirection::Ascending}));
  s = views::pages::listing::ListingPage::toggle_sort_column(s, 2);
  EXPECT_EQ(s, (ListSort{2, SortDirection::Descending}));
  // The click on column 4 is not kept in s, so the next one on column 2 goes on from Descending
  // and ends the cycle at None.
  EXPECT_EQ(views::pages::listing::ListingPage::toggle_sort_column(s, 4), (ListSort{4, SortDirection::Ascending}));
  s = views::pages::listing::ListingPage::toggle_sort_column(s, 2);
  EXPECT_EQ(s.direction, SortDirection::None);

  using views::pages::listing::Number;
  using views::pages::listing::Text;
  const std::vector<std::vector<CellValue>> rows = {
      {Text{"x"}, Text{"item2"}}, {Text{"x"}}, {Text{"x"}, Text{"Item10"}},
      {Text{"x"}, Text{"item02"}}, {Text{"x"}, Number{3}},
  };
  // Numbers come before texts, item2 and item02 are equal and keep their order, and the row
  // without a cell goes last.
  EXPECT_EQ(views::pages::listing::ListingPage::sort_row_indices_by_column(rows, {1, SortDirection::Ascending}), (std::vector<std::size_t>{4, 0, 3, 2, 1}));
  // Descending is not the ascending answer reversed: rows 0 and 3 still stand in input order, and
  // the empty cell of row 1 stays at the end.
  EXPECT_EQ(views::pages::listing::ListingPage::sort_row_indices_by_column(rows, {1, SortDirection::Descending}), (std::vector<std::size_t>{2, 0, 3, 4, 1}));
  EXPECT_EQ(views::pages::listing::ListingPage::sort_row_indices_by_column(rows, {1, SortDirection::None}), (std::vector<std::size_t>{0, 1, 2, 3, 4}));
  // The tables that hand over only the sorted column's cells (processes, pull requests) order them
  // the same way; texts equal but for case or a leading zero keep their order.
  const std::vector<CellValue> column = {Text{"item2"}, views::pages::listing::Empty{}, Text{"Item10"}, Text{"item02"},
                                         Number{3}, Text{"ITEM2"}};
  std::vector<const CellValue*> cells;
  for (const auto& c : column) cells.push_back(&c);
  using views::pages::listing::ListingPage;
  // Rows 0, 3 and 5 tie, so both directions list them as 0, 3, 5.
  EXPECT_EQ(ListingPage::order_rows_by_column(cells, {0, SortDirection::Ascending}), (std::vector<std::size_t>{4, 0, 3, 5, 2, 1}));
  EXPECT_EQ(ListingPage::order_rows_by_column(cells, {0, SortDirection::Descending}), (std::vector<std::size_t>{2, 0, 3, 5, 4, 1}));
  EXPECT_EQ(ListingPage::order_rows_by_column(cells, {0, SortDirection::None}), (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));

  // Rows too short for the sorted column hold the empty cell there: equal to each other.
  const std::vector<std::vector<CellValue>> short_rows = {{Text{"a"}}, {Text{"b"}}, {Text{"c"}, Text{"z"}}};
  using views::pages::listing::compare_rows_by_column;
  // Column 1 exists in the last row only, so rows 0 and 1 both compare as empty, whatever the
  // direction.
  for (const auto direction : {SortDirection::Ascending, SortDirection::Descending})
    EXPECT_EQ(compare_rows_by_column(short_rows, {1, direction}, 0, 1), std::weak_ordering::equivalent);
  EXPECT_EQ(compare_rows_by_column(short_rows, {0, SortDirection::Ascending}, 0, 1), std::weak_ordering::less);
  EXPECT_EQ(compare_rows_by_column(short_rows, {0, SortDirection::Descending}, 0, 1), std::weak_ordering::greater);
}

TEST(ListingRows, AFolderListsEveryDocumentBelowItAndNoFolder) {
  const auto entry = [](const char* id, std::optional<std::string> parent, bool folder) {
    records::DocumentEntry d;
    d.id = id;
    d.parent_id = std::move(parent);
    d.kind = folder ? records::DocumentKind::Folder : records::DocumentKind::Document;
    return d;
  };
  // specs/ holds a plan and drafts/, which holds a note; a loop of two folders holds a stray page.
  const std::vector<records::DocumentEntry> docs = {
      entry("specs", std::nullopt, true),    entry("plan", "specs", false),   entry("drafts", "specs", true),
      entry("note", "drafts", false),        entry("top", std::nullopt, false), entry("lost", "gone", false),
      entry("loop-a", "loop-b", true),       entry("loop-b", "loop-a", true), entry("stray", "loop-a", false),
  };
  struct Case {
    std::optional<std::string> folder;
    std::vector<std::string> shown;
  } cases[] = {
      {std::nullopt, {"plan", "note", "top", "lost", "stray"}},
      {"specs", {"plan", "note"}},
      {"drafts", {"note"}},
      {"plan", {}},
      {"gone", {}},  // a parent that is not listed is no ancestor
      {"loop-b", {"stray"}},
      {"nowhere", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder.value_or("(none)"));
    std::vector<std::string> shown;
    // A document belongs to a folder that is met on the way up through its parents: note reaches
    // specs by way of drafts. That way must also end in the loop, where loop-a and loop-b name
    // each other as parent. Asking for a document or an unknown id gives nothing, while asking for
    // no folder lists each document, even lost, whose parent is not listed.
    for (const auto* d : views::pages::listing::ListingPage::select_folder_documents(docs, c.folder)) shown.push_back(d->id);
    EXPECT_EQ(shown, c.shown);
  }
}

}  // namespace

}  // namespace row_motion_test
