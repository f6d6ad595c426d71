/*
 * Small hand-made lists, each with its expected result written out, pin down the order of tabs,
 * panes, log matches, library items and rich text marks. Several of the functions under test
 * return pointers or views into their input, so the checks compare addresses and the input has to
 * outlive the result. Steps within a test build on each other: the tabs left by one step start the
 * next, and the matches found in the logs are then narrowed to one step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/workspaces.hpp"
#include "views/editor/block_editor.hpp"
#include "views/model/rich/rich_order.hpp"
#include "views/model/rich/rich_text.hpp"
#include "views/model/library/library.hpp"
#include "views/model/workbench/workbench_order.hpp"
#include "views/pages/pull_checks/log_rows.hpp"

namespace workbench_rich_test {

namespace {

using Strings = std::vector<std::string>;

records::TabSummary tab(std::string id, std::uint32_t number) {
  records::TabSummary t;
  t.id = std::move(id);
  t.number = number;
  return t;
}

// Writes each tab as its id, its number and a space, so the expected strings end in a space too.
// One comparison covers both order and numbering.
std::string tabs_text(const std::vector<records::TabSummary>& tabs) {
  std::string out;
  for (const auto& t : tabs) out += t.id + std::to_string(t.number) + " ";
  return out;
}

TEST(WorkbenchOrders, TabsByNumberStoredAndMoved) {
  using namespace views::order::workbench;
  // "x" and "b" share number 2, and "x" stays first after sorting: equal numbers keep their given
  // order and are not settled by id.
  std::vector<records::TabSummary> tabs = {tab("c", 3), tab("a", 1), tab("x", 2), tab("b", 2)};
  records::TabSummary::sort_by_number(tabs);
  EXPECT_EQ(tabs_text(tabs), "a1 x2 b2 c3 ");
  // The list already has an "x", so its entry is replaced, not doubled, and moves from second
  // place to the end to fit its new number.
  store_tab(tabs, tab("x", 4));
  EXPECT_EQ(tabs_text(tabs), "a1 b2 c3 x4 ");
  // A space's tabs are moved by the record's own step, which the sidebar's drop uses too.
  struct Case {
    const char* id;
    std::size_t position;
    const char* expected;
  } cases[] = {
      {"a", 99, "b1 c2 x3 a4 "},
      {"a", 0, "a1 b2 c3 x4 "},
      {"x", 1, "a1 x2 b3 c4 "},
      {"gone", 0, "a1 b2 c3 x4 "},
  };
  for (const auto& c : cases) {
    records::SpaceSummary space;
    // Every case starts from a fresh copy of the stored tabs, so one move does not affect the
    // next.
    space.tabs = tabs;
    // Positions count from 0 and the tabs are renumbered from 1 afterwards. Moving "a" to 99 stops
    // at the end and gives b1 c2 x3 a4; an id that is not there changes nothing.
    space.move_tab_to(c.id, c.position);
    EXPECT_EQ(tabs_text(space.tabs), c.expected) << c.id;
  }
}

TEST(WorkbenchOrders, PaneSelectionsAndParts) {
  using namespace views::order::workbench;
  std::vector<records::PaneSummary> panes(3);
  panes[0].activity = records::AgentActivity::Idle;
  panes[0].conversation_id = "c1";
  panes[1].file = records::PaneFileRef{"src/a.cpp", "a.cpp"};
  panes[2].activity = records::AgentActivity::Working;
  panes[2].conversation_id = "c2";
  // An idle agent counts as much as a working one. The pane with only a file is left out, and the
  // result keeps the panes' order.
  const auto agents = records::PaneSummary::select_panes_with_agents(panes);
  ASSERT_EQ(agents.size(), 2u);
  EXPECT_TRUE(agents[0] == &panes[0] && agents[1] == &panes[2]);
  EXPECT_EQ(records::PaneSummary::collect_conversation_ids(panes), (std::vector<std::string_view>{"c1", "c2"}));
  EXPECT_EQ(records::PaneSummary::collect_file_paths(panes), (std::vector<std::string_view>{"src/a.cpp"}));

  // An empty part and an absent one are both dropped, and the others keep their order.
  const std::vector<std::optional<std::string>> parts = {"main", "", std::nullopt, "web"};
  EXPECT_EQ(views::tab_strip::collect_present_parts(parts), (std::vector<std::string_view>{"main", "web"}));
  EXPECT_TRUE(views::tab_strip::collect_present_parts(std::vector<std::optional<std::string>>{std::nullopt, std::nullopt}).empty());

}

TEST(WorkbenchOrders, LogMatchesOpenTheirGroups) {
  using namespace views::order::workbench;
  std::vector<records::CheckLogStep> steps(2);
  steps[0].number = 1;
  steps[0].lines.resize(3);
  steps[0].lines[0].text = "ERROR: one";
  steps[0].lines[1].text = "fine";
  steps[0].lines[2].text = "an error here";
  steps[1].number = 2;
  steps[1].lines.resize(1);
  steps[1].lines[0].text = "\u00c9rror accent";
  // The job without steps is passed over, and the two that share one list each report their own
  // matches.
  const std::vector<JobLog> jobs = {{7, &steps}, {8, nullptr}, {9, &steps}};
  // Spaces around the query are ignored and so is ASCII case, so "ERROR: one" and "an error here"
  // both match. A match names the job, the step's number and the line's index from 0: {7, 1, 2} is
  // the third line of step 1.
  const auto matches = collect_log_matches(jobs, "  Error ");
  EXPECT_EQ(matches, (std::vector<JobLogMatch>{{7, 1, 0}, {7, 1, 2}, {9, 1, 0}, {9, 1, 2}}));
  // A query of spaces alone finds nothing, not every line.
  EXPECT_TRUE(collect_log_matches(jobs, "   ").empty());
  // Only A to Z are folded: "É" finds the same "É" alone.
  EXPECT_EQ(collect_log_matches(jobs, "\u00c9rror"), (std::vector<JobLogMatch>{{7, 2, 0}, {9, 2, 0}}));
  EXPECT_TRUE(collect_log_matches(jobs, "\u00e9rror").empty());
  EXPECT_EQ(views::pages::pull_checks::collect_step_match_lines(matches, 9, 1), (std::vector<std::size_t>{0, 2}));

  const std::set<OpenGroup> open = {{7, 1, 4}, {7, 2, 1}, {9, 1, 3}, {7, 1, 0}};
  auto lines = views::pages::pull_checks::collect_open_group_lines(open, 7, 1);
  EXPECT_EQ(lines, (std::set<std::uint32_t>{0, 4}));
  // Adds to the set in place; 4 is there already and stays once.
  views::pages::pull_checks::extend_open_lines(lines, {4, 9});
  EXPECT_EQ(lines, (std::set<std::uint32_t>{0, 4, 9}));
  EXPECT_TRUE(views::pages::pull_checks::collect_open_group_lines(open, 8, 1).empty());
}

TEST(WorkbenchOrders, LibraryKinds) {
  using namespace views::order::workbench;
  std::vector<records::LibraryItem> items(3);
  items[0].kind = "pull-request";
  items[1].kind = "document";
  items[2].kind = "Document";
  std::vector<const records::LibraryItem*> refs = {&items[0], &items[1], &items[2]};
  // Kinds are compared exactly, so "Document" with a capital is not selected.
  const auto docs = records::LibraryItem::select_of_kind(refs, "document");
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_EQ(docs[0], &items[1]);
}

TEST(RichOrders, MarksSpansAndTheToggle) {
  using namespace state::rich;
  const Mark code = Mark::code(), bold = Mark::bold(), italic = Mark::italic();
  const Mark to_a = Mark::link("a"), to_b = Mark::link("b");
  // Links come first, ordered by their target, and code comes last, whatever the order given.
  std::vector<Mark> marks = {code, bold, to_b, to_a};
  sort_marks(marks);
  EXPECT_EQ(marks, (std::vector<Mark>{to_a, to_b, bold, code}));
  std::vector<Mark> built;
  // Each mark is put in its place as it arrives, so the list is in order after every insertion.
  for (const auto& m : {code, to_b, italic, to_a, bold}) insert_mark_in_order(built, m);
  EXPECT_EQ(built, (std::vector<Mark>{to_a, to_b, bold, italic, code}));
  // Past a handful of marks the list is sorted rather than built up; the order is the same.
  std::vector<Mark> many = {code, bold, to_b, italic, to_a, code, bold, to_b, italic, to_a};
  sort_marks(many);
  // Sorting keeps repeated marks; none of the ten is dropped.
  EXPECT_EQ(many, (std::vector<Mark>{to_a, to_a, to_b, to_b, bold, bold, italic, italic, code, code}));

  // Start decides first, so code leads here although it is the last of the marks. At the same
  // start bold precedes italic, even though its span ends later.
  std::vector<MarkSpan> spans = {{italic, 5, 6}, {code, 2, 9}, {bold, 5, 7}};
  sort_spans(spans);
  EXPECT_EQ(spans, (std::vector<MarkSpan>{{code, 2, 9}, {bold, 5, 7}, {italic, 5, 6}}));
  const std::vector<MarkSpan> links = {{to_b, 0, 2}, {bold, 0, 2}, {to_a, 3, 4}, {to_b, 5, 6}};
  // A link matches only with the same target, so the span of to_a is left out.
  const auto of_b = select_spans_of_mark(links, to_b);
  ASSERT_EQ(of_b.size(), 2u);
  EXPECT_TRUE(of_b[0] == &links[0] && of_b[1] == &links[3]);

  // A toggle takes the mark off a range its spans cover without a gap, else puts it on.
  struct Case {
    std::vector<MarkSpan> spans;
    std::size_t from, to;
    bool removed;
  } cases[] = {
      {{{bold, 4, 12}, {bold, 0, 4}}, 0, 10, true},
      {{{bold, 0, 4}, {bold, 5, 12}}, 0, 10, false},
      {{{italic, 0, 12}}, 0, 10, false},
      {{{to_a, 0, 5}, {to_b, 5, 10}}, 0, 10, false},
  };
  for (const auto& c : cases) {
    // The mark to toggle follows from the first span: to_a for a link, otherwise bold. The italic
    // case therefore toggles bold over text that has none.
    const Mark& m = c.spans.front().mark.kind == Mark::Kind::Link ? to_a : bold;
    RichText rt{std::string(12, 'x'), c.spans};
    // The first case lists its spans out of order. Sorted, 0 to 4 and 4 to 12 meet without a gap
    // and cover 0 to 10, so the mark comes off; in the second case 4 to 5 is bare, so it goes on.
    sort_spans(rt.spans);
    toggle_mark(rt, c.from, c.to, m);
    // Ranges exclude their end. Taking bold off 0 to 10 may leave 10 to 12, which does not count
    // as inside because 10 < 10 is false.
    const bool any_left_inside = std::ranges::any_of(rt.spans, [&](const MarkSpan& s) {
      return s.mark == m && s.start < c.to && c.from < s.end;
    });
    EXPECT_EQ(!any_left_inside, c.removed);
  }
  RichText empty{"abc", {{bold, 0, 3}}};
  toggle_mark(empty, 2, 2, bold);
  EXPECT_EQ(empty.spans, (std::vector<MarkSpan>{{bold, 0, 3}})) << "an empty range changes nothing";
}

TEST(RichOrders, BlockEditorListsAndLibrarySearch) {
  using namespace state::rich;
  std::vector<records::Mentionable> mentionables(3);
  mentionables[0].kind = "issue";
  mentionables[1].kind = "doc";
  mentionables[2].kind = "Issue";
  EXPECT_EQ(views::block_editor::BlockEditor::select_mentionables(mentionables, kMentionIssues).size(), 1u);
  EXPECT_EQ(views::block_editor::BlockEditor::select_mentionables(mentionables, kMentionDocuments).front(), &mentionables[1]);
  // This filter value keeps all three, whatever their kind.
  EXPECT_EQ(views::block_editor::BlockEditor::select_mentionables(mentionables, 3).size(), 3u);

  std::vector<records::LibraryItem> items(3);
  items[0].title = "Launch";
  items[0].path = "Notes/Plan.md";
  items[0].kind = "document";
  items[1].title = "Plan B";
  items[1].kind = "issue";
  items[2].title = "\u00c9t\u00e9";
  items[2].kind = "link";
  auto found = [&](Strings words) {
    std::vector<std::size_t> out;
    // Subtracting the start of the vector turns each pointer into an index, which works because
    // the results point into items itself.
    for (const auto* i : state::library::select_matching_items(items, words)) out.push_back(static_cast<std::size_t>(i - items.data()));
    return out;
  };
  // Title and path are both searched without regard to case: the first item matches by its path,
  // the second by its title.
  EXPECT_EQ(found({"plan"}), (std::vector<std::size_t>{0, 1}));
  // Every word has to match, but each may do so in a different field: "plan" in the path and
  // "document" in the kind.
  EXPECT_EQ(found({"plan", "document"}), (std::vector<std::size_t>{0}));
  // Case is folded beyond ASCII here, unlike in the log search above, where "é" does not find "É".
  EXPECT_EQ(found({"\u00e9t\u00e9"}), (std::vector<std::size_t>{2}));
  EXPECT_EQ(found({}), (std::vector<std::size_t>{0, 1, 2}));
}

}  // namespace

}  // namespace workbench_rich_test
