/*
 * Checks the ordering, grouping and menu rules behind the issues list and the single issue page.
 * Small tables pin exact results for sorting and grouping, and two randomized tests compare the
 * fast sorts with a stable sort by the plain comparison. Lists of issues are passed as pointers
 * into vectors owned by the test, so those vectors must not be resized while the pointers are in
 * use. Results are mostly turned into id strings, which makes a failure readable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "views/model/issues/issue_texts.hpp"
#include "views/issues/issues_order.hpp"
#include "views/pages/issue/issue_page.hpp"
#include "state/page_prefs.hpp"
#include "views/pages/issues/issues_page.hpp"

namespace issues_test {

namespace {

using namespace views::order::issues;
using state::issue_view::group_sorts_before;
using state::issue_view::build_issue_groups;
using state::issue_view::sort_issue_groups;
using state::issue_view::sort_issues;
using views::pages::issue::IssuePage;
using views::pages::issue::IssueProperties;
using views::pages::issues::IssuesPage;
using Strings = std::vector<std::string>;
using records::IssuePriority;
using records::IssueStatus;

IssueEntry issue(std::string id, std::string title = {}) {
  IssueEntry e;
  e.id = std::move(id);
  e.title = std::move(title);
  return e;
}

Strings ids(const IssueRefs& refs) {
  Strings out;
  for (const auto* i : refs) out.push_back(i->id);
  return out;
}

// Sorts pointers, leaving the given issues where they are, and returns copied ids so that no
// pointer outlives the call.
Strings sorted(const std::vector<IssueEntry>& issues, IssueOrdering ordering, SortDirection direction) {
  IssueRefs refs;
  for (const auto& i : issues) refs.push_back(&i);
  sort_issues(refs, ordering, direction);
  return ids(refs);
}

// Reversing the direction turns round the main key alone; the tie breaks run the same way for both
// directions.
TEST(IssueOrders, EachOrderingWithItsTieBreaks) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  std::vector<IssueEntry> by_priority;
  const IssuePriority priorities[] = {IssuePriority::None, IssuePriority::Low, IssuePriority::Urgent,
                                      IssuePriority::Medium, IssuePriority::High};
  for (std::size_t i = 0; i < 5; ++i) {
    by_priority.push_back(issue("p" + std::to_string(i)));
    by_priority.back().priority = priorities[i];
  }
  // Digits compare as numbers, so "Issue 2" precedes "issue 10", and neither case nor accents tell
  // titles apart. "Résumé" and "resume" therefore tie, and t4, updated at 5, goes before t3,
  // updated at 1.
  std::vector<IssueEntry> titles = {issue("t1", "issue 10"), issue("t2", "Issue 2"), issue("t3", "Résumé"),
                                    issue("t4", "resume")};
  titles[2].updated_at = 1;
  titles[3].updated_at = 5;  // equal titles on plain letters: the later update first
  // Titles that differ as text but compare equal (leading zeros, case) tie as one title.
  std::vector<IssueEntry> numbered = {issue("n1", "item007"), issue("n2", "Item7"), issue("n3", "item8"),
                                      issue("n4", "item7"), issue("n5", "item10")};
  // n1, n2 and n4 tie as item 7 and go by update: n2 at 3, n4 at 2, n1 at 1. Descending moves n5
  // and n3 in front but leaves that run of three as it is.
  const std::int64_t updates[] = {1, 3, 2, 2, 0};
  for (std::size_t i = 0; i < 5; ++i) numbered[i].updated_at = updates[i];
  std::vector<IssueEntry> manual = {issue("m1"), issue("m2"), issue("m3"), issue("m4"), issue("m5")};
  // Manual order must place all doubles, even those that plain < cannot rank: negative NaN, -1,
  // -0, +0, then positive NaN. That gives m4, m5, m3, m2, m1.
  const double positions[] = {kNaN, 0.0, -0.0, -kNaN, -1.0};
  for (std::size_t i = 0; i < 5; ++i) manual[i].position = positions[i];
  // Equal keys: the later update, then the position, the later creation, then the id.
  std::vector<IssueEntry> ties = {issue("b"), issue("a"), issue("c"), issue("d")};
  // Ordering by Id does not compare the id strings: descending would then give d, c, b, a. All
  // four tie on the main key, so d leads by its position of -1, c follows by its later creation,
  // and a precedes b by the final tie break.
  ties[2].created_at = 9;
  ties[3].position = -1;

  // The issue lists are held by reference, so the vectors above have to outlive the table.
  struct Case {
    const char* what;
    const std::vector<IssueEntry>& issues;
    IssueOrdering ordering;
    SortDirection direction;
    Strings expected;
  } cases[] = {
      {"priority descending", by_priority, IssueOrdering::Priority, SortDirection::Descending, {"p2", "p4", "p3", "p1", "p0"}},
      {"priority ascending", by_priority, IssueOrdering::Priority, SortDirection::Ascending, {"p0", "p1", "p3", "p4", "p2"}},
      {"title", titles, IssueOrdering::Title, SortDirection::Ascending, {"t2", "t1", "t4", "t3"}},
      {"equal titles", numbered, IssueOrdering::Title, SortDirection::Ascending, {"n2", "n4", "n1", "n3", "n5"}},
      {"equal titles descending: the tie breaks stay", numbered, IssueOrdering::Title, SortDirection::Descending,
       {"n5", "n3", "n2", "n4", "n1"}},
      {"manual", manual, IssueOrdering::Manual, SortDirection::Ascending, {"m4", "m5", "m3", "m2", "m1"}},
      {"ties", ties, IssueOrdering::Id, SortDirection::Descending, {"d", "c", "a", "b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sorted(c.issues, c.ordering, c.direction), c.expected);
  }
}

// The list sorts by keys computed once per issue; on random lists full of ties (and positions
// that are NaN or signed zeros, numbers past the signed range, times before 1970) it must give
// what sorting by the comparison gives.
TEST(IssueOrders, KeyedSortMatchesTheComparisonOnRandomLists) {
  // A fixed seed and plain remainders, instead of a library distribution, give the same lists on
  // each run and platform, so a failing round can be repeated.
  std::mt19937 rng(5);
  const double positions[] = {0.0, -0.0, 1.5, -2.0, std::numeric_limits<double>::quiet_NaN(),
                              -std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
  // The last two would turn negative in a signed 64-bit key and sort before 0.
  const std::uint64_t numbers[] = {0, 1, 7, std::uint64_t{1} << 63, ~std::uint64_t{0}};
  const char* titles[] = {"item7", "Item7", "item007", "item10", "Résumé", "resume", "", "b 2", "b 10"};
  for (int round = 0; round < 200; ++round) {
    std::vector<IssueEntry> issues(1 + rng() % 40);
    for (std::size_t k = 0; k < issues.size(); ++k) {
      auto& e = issues[k];
      e.id = "i" + std::to_string(rng() % 8);  // repeated ids keep the sort's stability in sight
      e.title = titles[rng() % std::size(titles)];
      // The cast relies on the five priorities being numbered 0 to 4.
      e.priority = static_cast<IssuePriority>(rng() % 5);
      e.updated_at = static_cast<std::int64_t>(rng() % 4) - 2;
      // About a third of the issues get the smallest 64-bit value, which has no positive
      // counterpart. A key that reversed its order by negating would overflow on it.
      e.created_at = rng() % 3 == 0 ? std::numeric_limits<std::int64_t>::min() : static_cast<std::int64_t>(rng() % 3);
      e.position = positions[rng() % std::size(positions)];
      e.number = numbers[rng() % std::size(numbers)];
    }
    for (const auto ordering : {IssueOrdering::Priority, IssueOrdering::Updated, IssueOrdering::Created,
                                IssueOrdering::Title, IssueOrdering::Id, IssueOrdering::Manual}) {
      for (const auto direction : {SortDirection::Ascending, SortDirection::Descending}) {
        IssueRefs refs, expected;
        for (const auto& i : issues) refs.push_back(&i);
        // Both sorts must start from the same arrangement, or their handling of full ties could
        // not be compared.
        expected = refs;
        // The comparison has to be a strict weak ordering even for NaN positions, as the standard
        // sort requires it.
        std::ranges::stable_sort(expected, IssueOrder{ordering, direction});
        sort_issues(refs, ordering, direction);
        // Compares pointers, not ids, so two issues that agree on all keys and share an id still
        // may not swap places. This is what obliges sort_issues to be stable.
        ASSERT_EQ(refs, expected) << "round " << round << ", ordering " << static_cast<int>(ordering)
                                  << (direction == SortDirection::Descending ? ", descending" : ", ascending");
      }
    }
  }
}

// The groups' sort ranks each key once from a map of the order list; on random keys and lists
// (repeats in the list, "none" listed or not, keys the list lacks) it gives the order of the
// comparison that searches the list.
TEST(IssueOrders, GroupSortMatchesTheComparisonOnRandomLists) {
  std::mt19937 rng(11);
  const char* keys[] = {"none", "todo", "done", "l1", "l2", "l3", "", "None"};
  for (int round = 0; round < 300; ++round) {
    // Zero to five entries, so the empty order list is covered too.
    Strings order(rng() % 6);
    for (auto& k : order) k = keys[rng() % std::size(keys)];
    std::vector<IssueEntry> tags(12);  // one issue per group tells apart the groups of one key
    // Zero to eleven groups, one fewer than the tags at most, so the index into tags below stays
    // in range. The tags vector is not resized afterwards, which keeps the stored pointers valid.
    std::vector<IssueGroup> groups(rng() % tags.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
      groups[g].key = keys[rng() % std::size(keys)];
      groups[g].issues = {&tags[g]};
    }
    for (const bool none_last : {false, true}) {
      auto expected = groups;
      std::ranges::stable_sort(expected, [&](const IssueGroup& a, const IssueGroup& b) {
        return group_sorts_before(a.key, b.key, none_last, order);
      });
      // A second copy of the unsorted groups, so that groups of equal rank must come out in the
      // same arrival order as in the reference.
      auto got = groups;
      sort_issue_groups(got, order, none_last);
      IssueRefs want, have;
      for (const auto& g : expected) want.push_back(g.issues.front());
      for (const auto& g : got) have.push_back(g.issues.front());
      ASSERT_EQ(have, want) << "round " << round << (none_last ? ", none last" : "");
    }
  }
}

TEST(IssueOrders, GroupOrderRanksListedKeysThenOthersThenNone) {
  const Strings empty;
  // Without a list two ordinary keys tie in both directions. They keep the order they arrived in
  // and are not sorted by name.
  EXPECT_FALSE(group_sorts_before("a", "b", false, empty));
  EXPECT_FALSE(group_sorts_before("b", "a", false, empty));
  EXPECT_TRUE(group_sorts_before("x", "none", true, empty));
  // A key never sorts before itself, even under the rule that puts "none" last; answering true
  // here would break the ordering that a sort relies on.
  EXPECT_FALSE(group_sorts_before("none", "none", true, empty));
  // "none" is listed first on purpose. With none_last set it still goes behind l1, and without it
  // its place at index 0 puts it before l2 at index 1.
  const Strings listed = {"none", "l2", "l1"};
  EXPECT_TRUE(group_sorts_before("l1", "none", true, listed));
  EXPECT_TRUE(group_sorts_before("none", "l2", false, listed));
  // l1 is last in the list, yet being listed at all puts it ahead of a key that is not.
  EXPECT_TRUE(group_sorts_before("l1", "other", true, listed));
}

// Issue 4 keeps the default status and lands in backlog. The expected strings read as the group's
// key, a colon, then the ids of its issues in order.
TEST(IssueOrders, GroupsWithTheEmptyGroupsTheViewShows) {
  std::vector<IssueEntry> issues = {issue("1"), issue("2"), issue("3"), issue("4")};
  issues[0].status = IssueStatus::Done;
  issues[1].status = IssueStatus::Todo;
  issues[2].status = IssueStatus::InReview;
  // An issue appears once in the group of each distinct label, so issue 1 shows under both "l1"
  // and "other", and its repeated "l1" does not list it twice.
  issues[0].label_ids = {"other", "l1", "l1"};
  issues[2].label_ids = {"l2"};
  // Both links lead to s2, yet issue 1 stands there once. The document link of issue 2 names no
  // space, so that issue is grouped under s1 alone.
  issues[0].links = {records::issue_link::Branch{"s2", "main"}, records::issue_link::Space{"s2"}};
  issues[1].links = {records::issue_link::Pr{"s1", 4, ""}, records::issue_link::Document{"d"}};
  IssueRefs refs;
  for (const auto& i : issues) refs.push_back(&i);
  // Gives the known labels and spaces in the order their groups should take; the key "other" is
  // missing here and so ranks after l1 and l2.
  const IssueGroupContext context{{"l1", "l2"}, {"s1", "s2"}, {}};
  const std::vector<IssueFilterRule> no_rules;
  const std::vector<IssueFilterRule> todo_only = {{{"todo"}, false, IssueFilterField::Status}};
  // Rules do not filter issues at this stage: the rule excludes "none", yet the group "none" still
  // holds issues 2 and 4, which carry no label.
  const std::vector<IssueFilterRule> not_none = {{{"none"}, true, IssueFilterField::Label}};

  auto shape = [&](IssueGrouping grouping, bool empty_groups, const std::vector<IssueFilterRule>& rules) {
    Strings out;
    for (const auto& g : build_issue_groups(refs, grouping, empty_groups, rules, context)) {
      std::string line = g.key + ":";
      for (const auto* i : g.issues) line += i->id;
      out.push_back(line);
    }
    return out;
  };
  struct Case {
    const char* what;
    IssueGrouping grouping;
    bool empty_groups;
    const std::vector<IssueFilterRule>& rules;
    Strings expected;
  } cases[] = {
      {"status", IssueGrouping::Status, false, no_rules, {"in_review:3", "todo:2", "backlog:4", "done:1"}},
      {"status with empty groups", IssueGrouping::Status, true, no_rules,
       {"in_review:3", "in_progress:", "todo:2", "backlog:4", "done:1", "canceled:"}},
      {"only the rule's empty group", IssueGrouping::Status, true, todo_only,
       {"in_review:3", "todo:2", "backlog:4", "done:1"}},
      {"priority: none stands where its list puts it", IssueGrouping::Priority, false, no_rules, {"none:1234"}},
      {"label: unlisted after listed, none last", IssueGrouping::Label, true, not_none,
       {"l1:1", "l2:3", "other:1", "none:24"}},
      {"space", IssueGrouping::Space, false, no_rules, {"s1:2", "s2:1", "none:34"}},
      {"no grouping", IssueGrouping::None, true, no_rules, {":1234"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(shape(c.grouping, c.empty_groups, c.rules), c.expected);
  }
}

TEST(IssueOrders, LabelsWorkspacesAndTheDroppedOnColumn) {
  std::map<std::string, std::vector<records::IssueLabel>> labels;
  labels["w2"] = {{"z", "w2", "design", "", false, {}}, {"g", "w2", "Group", "", true, {}}};
  labels["w1"] = {{"b", "w1", "Design", "", false, {}}, {"a", "w1", "api 10", "", false, {}},
                  {"c", "w1", "api 9", "", false, {}}};
  // The label group "g" is dropped, and the result points into the map, which must stay alive and
  // unchanged.
  auto plain = IssuesPage::select_plain_labels(labels);
  IssuesPage::sort_labels_by_name(plain);
  Strings got;
  for (const auto* l : plain) got.push_back(l->id);
  // Numbers inside names count as numbers, so "api 9" precedes "api 10". "Design" and "design"
  // tie, and b from w1 comes before z from w2.
  EXPECT_EQ(got, (Strings{"c", "a", "b", "z"}));

  auto workspaces = IssuesPage::collect_workspace_names({{"w1", "Zeta"}, {"w2", "alpha 2"}, {"w3", "Alpha 10"}});
  IssuesPage::sort_workspaces_by_name(workspaces);
  got.clear();
  for (const auto& [id, name] : workspaces) got.push_back(id);
  EXPECT_EQ(got, (Strings{"w2", "w3", "w1"}));

  std::vector<IssueEntry> issues = {issue("a"), issue("b"), issue("c"), issue("d")};
  issues[0].status = issues[1].status = issues[2].status = IssueStatus::Todo;
  issues[0].position = 3;
  issues[1].position = -0.0;
  issues[2].position = 1;
  // The issue named by the id is left out of its own column, as are issues of another status.
  // Without c and d, b at -0.0 and a at 3 remain.
  auto column = IssuesPage::select_column_issues(issues, "c", IssueStatus::Todo);
  IssuesPage::sort_column_by_position(column);
  EXPECT_EQ(ids(column), (Strings{"b", "a"}));
  EXPECT_TRUE(IssuesPage::select_column_issues(issues, "a", IssueStatus::Done).empty());
}

TEST(IssueOrders, ViewMenusAndParentOptions) {
  const IssueOrdering orderings[] = {IssueOrdering::Priority, IssueOrdering::Updated, IssueOrdering::Created,
                                     IssueOrdering::Title,    IssueOrdering::Id,      IssueOrdering::Manual};
  // The callback may alter an entry before it joins the menu; here it returns the entry as it
  // came, so the test sees the plain labels and check marks.
  const auto menu = IssuesPage::build_ordering_menu(orderings, IssueOrdering::Title, [](views::menu::MenuEntry e, IssueOrdering) { return e; });
  Strings labels;
  for (const auto& e : menu) labels.push_back(e.label + (e.check_state == views::menu::Check::Checked ? "*" : ""));
  EXPECT_EQ(labels, (Strings{"Priority", "Last updated", "Created", "Title*", "ID", "Manual"}));
  const IssueGrouping groupings[] = {IssueGrouping::Status, IssueGrouping::Priority, IssueGrouping::Label,
                                     IssueGrouping::Parent, IssueGrouping::Space,    IssueGrouping::Workspace,
                                     IssueGrouping::None};
  // The flag adds the Workspace grouping and nothing else, even though Workspace is in the list
  // passed both times.
  for (bool all : {false, true}) {
    labels.clear();
    for (const auto& e : IssuesPage::build_grouping_menu(groupings, IssueGrouping::Space, all, {}))
      labels.push_back(e.label + (e.check_state == views::menu::Check::Checked ? "*" : ""));
    EXPECT_EQ(labels, all ? (Strings{"Status", "Priority", "Label", "Parent issue", "Space*", "Workspace", "No grouping"})
                          : (Strings{"Status", "Priority", "Label", "Parent issue", "Space*", "No grouping"}));
  }

  // The properties: eleven, less "Branch" in studio mode and "Workspace" on a one-workspace page,
  // the request one named as the page words requests. Their marks are the live page's, asked as
  // the menu draws.
  const auto property_labels = [&](records::AppMode mode, bool all, std::string noun) {
    // The app mode is shared state that the menu reads for itself, so it has to be set before the
    // menu is built. The old value is kept so that it can be put back for later tests.
    const auto before = state::page_prefs::exchange_app_mode(mode);
    Strings out;
    for (const auto& e : IssuesPage::collect_property_menu({0, all, std::move(noun), {}})) {
      // A failed check here is recorded and the loop goes on, so the restore below still runs.
      EXPECT_TRUE(e.state_query && e.on_click) << e.label;
      out.push_back(e.label);
    }
    state::page_prefs::exchange_app_mode(before);
    return out;
  };
  EXPECT_EQ(property_labels(records::AppMode::Dev, true, "Merge request"),
            (Strings{"Priority", "ID", "Status", "Labels", "Agent", "Branch", "Merge request", "Workspace", "Due date",
                     "Created", "Updated"}));
  EXPECT_EQ(property_labels(records::AppMode::Dev, false, "Pull request"),
            (Strings{"Priority", "ID", "Status", "Labels", "Agent", "Branch", "Pull request", "Due date", "Created",
                     "Updated"}));
  // Both omissions apply at once, which leaves nine of the eleven entries.
  EXPECT_EQ(property_labels(records::AppMode::Studio, false, "Update to review"),
            (Strings{"Priority", "ID", "Status", "Labels", "Agent", "Update to review", "Due date", "Created",
                     "Updated"}));

  std::vector<IssueEntry> issues = {issue("1", "Root"), issue("2", "Child"), issue("3", "Leaf")};
  issues[0].identifier = "VAS-1";
  issues[1].identifier = "VAS-2";
  // The id "gone" matches no issue and yields no option, and "Leaf" was not asked for. The result
  // starts with issue 1 although 2 was named first, and the extra option stays at the end.
  const auto options = IssuesPage::collect_parent_options(issues, {"2", "1", "gone"}, {"none", "No parent", ""});
  EXPECT_EQ(options, (std::vector<FilterOption>{{"1", "VAS-1 Root", "issues"}, {"2", "VAS-2 Child", "issues"},
                                                {"none", "No parent", ""}}));
}

TEST(IssueOrders, IssuePageLists) {
  struct Row {
    std::int64_t time;
    std::string what;
  };
  std::vector<Row> timeline = {{5, "moved"}, {1, "created"}, {5, "comment"}, {-2, "old comment"}};
  // Rows with equal times keep their given order, so "moved" stays before "comment" at 5. A
  // negative time sorts ahead of the positive ones.
  IssuePage::sort_timeline(timeline);
  Strings got;
  for (const auto& r : timeline) got.push_back(r.what);
  EXPECT_EQ(got, (Strings{"old comment", "created", "moved", "comment"}));

  auto entry = [](const char* space, std::uint32_t number, bool error = false) {
    records::PullRequestSetEntry e;
    e.space_id = space;
    e.number = number;
    if (error) e.error = "gone";
    return e;
  };
  records::PullRequestSet set;
  set.repositories.resize(2);
  // The failed s/5 must not keep the good s/5 after it from giving a page. The s/4 repeated in the
  // second repository counts once, while t/4 shares just the number and gets a page of its own.
  set.repositories[0].pull_requests = {entry("s", 4), entry("s", 5, true), entry("s", 5)};
  set.repositories[1].pull_requests = {entry("s", 4), entry("t", 4)};
  EXPECT_EQ(IssuePage::collect_pull_request_pages(set),
            (std::vector<records::saved_page::PullRequest>{{"s", 4}, {"s", 5}, {"t", 4}}));

  const std::vector<records::IssueLabel> known = {{"a", "", "first", "", false, {}}, {"b", "", "", "", false, {}},
                                                  {"a", "", "twin", "", false, {}}};
  // Labels follow the order of the requested ids, and an unknown id is skipped. For the doubled id
  // "a" the first known label wins, and "b" resolves despite its empty name.
  const auto resolved = IssueProperties::resolve_labels(Strings{"b", "gone", "a"}, known);
  ASSERT_EQ(resolved.size(), 2u);
  // Compares addresses, because the results must point into the known list and not at copies.
  EXPECT_TRUE(resolved[0] == &known[1] && resolved[1] == &known[0]);

  std::vector<IssueEntry> issues = {issue("me"), issue("kid"), issue("grandkid"), issue("done"), issue("far"), issue("ok")};
  for (auto& i : issues) i.workspace_id = "w";
  issues[1].parent_id = "me";
  issues[2].parent_id = "kid";
  issues[3].status = IssueStatus::Canceled;
  issues[4].workspace_id = "w2";
  // The grandchild listed before its parent still goes once the pass repeats.
  std::swap(issues[1], issues[2]);
  // The first pass meets grandkid while kid is not yet excluded, then adds kid; the next pass can
  // add grandkid. Stopping after one pass would offer an issue's own descendant as its parent and
  // allow a loop.
  const auto excluded = collect_excluded_ids(issues, issues[0]);
  // "me", "kid" and "grandkid" fall to the excluded ids, "done" to its canceled status and "far"
  // to its other workspace.
  EXPECT_EQ(ids(state::issues::select_parent_candidates(issues, issues[0], excluded)), (Strings{"ok"}));
  std::vector<IssueEntry> many(40, issue("x"));
  for (std::size_t i = 0; i < many.size(); ++i) many[i].id = std::to_string(i);
  // All 40 issues qualify, so the size shows the cap at work; the check holds as long as
  // kParentCandidates is not above 40.
  EXPECT_EQ(state::issues::select_parent_candidates(many, issue("me"), {"me"}).size(), kParentCandidates);
}

}  // namespace

}  // namespace issues_test
