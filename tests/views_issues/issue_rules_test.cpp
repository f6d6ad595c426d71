// The issue views' rules without a window: folding and pick-list ranks, the filter rules, the
// search, sub-issue nesting, the grouped rows, the views list and the rule edits.
#include <gtest/gtest.h>

#include "state/fuzzy.hpp"
#include "state/issue_view/issue_view_model.hpp"
#include "views/pages/issues/issue_filters.hpp"
#include "views/pages/issues/issues_page.hpp"

namespace issue_rules_test {

namespace {

using namespace views::pages::issues;
using state::issue_view::group_issues;
using state::issue_view::issue_space_ids;
using state::issue_view::match_issue_filters;
using records::IssueEntry;
using records::IssuePriority;
using records::IssueStatus;
using state::issue_view::IssueFilterField;
using F = IssueFilterField;

// A fixed "now" in milliseconds, passed into the filters and the grouping, so the date cases give
// the same result on any day the tests run.
constexpr std::int64_t kNow = 1'800'000'000'000;

// Builds an issue that is plain apart from its id, status and priority: created ten days before
// kNow and updated one day before it, by "owner", with no label, parent or link set. Tests change
// just the fields they are about, so a new default here can shift the date, creator and search
// cases below.
IssueEntry make(std::string id, IssueStatus status = IssueStatus::Todo, IssuePriority priority = IssuePriority::None) {
  IssueEntry e;
  e.id = id;
  e.identifier = "ACM-" + id;
  e.workspace_id = "w1";
  e.title = "Issue " + id;
  e.status = status;
  e.priority = priority;
  e.created_by = "owner";
  e.created_at = kNow - kDayMs * 10;
  e.updated_at = kNow - kDayMs;
  return e;
}

// Takes the field first for readable test tables, though the aggregate stores it last; the
// initializer must follow the struct's member order.
IssueFilterRule rule(F field, std::vector<std::string> values, bool negated = false) {
  return IssueFilterRule{std::move(values), negated, field};
}

TEST(IssueText, FoldingLowerCasesFirstAndKeepsOtherScripts) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Some letters become two ("Æ" to "ae", "ß" to "ss", "Œ" to "oe"), so folded text can differ in
  // length from its source. A combining accent is dropped, which makes "e" plus U+0301 fold like a
  // precomposed "é". Greek and Cyrillic are lower-cased but keep their accents, and "×" and
  // Japanese pass through unchanged.
  for (const auto& c : {Case{"Æble øl Straße", "aeble ol strasse"}, Case{"À la CRÈME", "a la creme"},
                        Case{"Ελληνικά Кириллица", "ελληνικά кириллица"}, Case{"e\u0301te\u0301", "ete"},
                        Case{"Łódź Œuvre", "lodz oeuvre"}, Case{"Ünïcode ŁÓDŹ", "unicode lodz"},
                        Case{"naïve × 2", "naive × 2"}, Case{"日本 ABC-12", "日本 abc-12"}})
    EXPECT_EQ(state::fuzzy::fold_to_ascii(c.in), c.out) << c.in;
}

// Lower ranks are better: 0 for a blank query or a match at the start of the entry, 1 at the start
// of a later word (after a space, "-" or "/"), 2 through a keyword, 3 inside a word, 4 for letters
// merely found in order, as b, d, l in "Bulleted list". A miss also carries rank 4, so the rank
// means nothing without the matched flag.
TEST(IssueText, PickListRanks) {
  using state::fuzzy::match_rank;
  struct Case {
    const char* query;
    const char* entry;
    bool matched;
    int rank;
  };
  // These keywords go with every row of the table: "tit" reaches "Heading 1" by "title" alone, and
  // a new row whose query begins one of them could match for that reason.
  const std::vector<std::string> keywords = {"heading", "title"};
  for (const auto& c : {Case{"  ", "Anything", true, 0}, Case{"bul", "Bulleted list", true, 0},
                        Case{"list", "Bulleted list", true, 1}, Case{"li", "to-do-list", true, 1},
                        Case{"sub", "a/subfolder", true, 1}, Case{"tit", "Heading 1", true, 2},
                        Case{"let", "Bulleted list", true, 3}, Case{"bdl", "Bulleted list", true, 4},
                        Case{"xyz", "Bulleted list", false, 4}, Case{"É", "Éclair", true, 0}, Case{"É", "éclair", false, 4},
                        Case{"Éc", "eclair", false, 4}, Case{"å", "a", false, 4}, Case{"é", "e", true, 0}})
    EXPECT_EQ(match_rank(c.query, c.entry, keywords), std::make_pair(c.matched, c.rank)) << c.query << " / " << c.entry;
}

TEST(IssueRules, DateFiltersOfferTheFourPeriodsByCode) {
  // Codes 0 to 3 stand for day, week, month and quarter. The options come back in the order given,
  // not sorted by length, and the unknown code 7 is skipped.
  const std::uint8_t codes[] = {3, 0, 7, 1, 2};
  EXPECT_EQ(date_period_options(codes), (std::vector<DatePeriodOption>{{"quarter", "Past 3 months"},
                                                                        {"day", "Past day"},
                                                                        {"week", "Past week"},
                                                                        {"month", "Past month"}}));
  EXPECT_TRUE(date_period_options({}).empty());
}

TEST(IssueRules, EachFieldTestsWhatItSays) {
  // This issue is set up to meet the creator, label, parent, space and PR rules, while the plain
  // one below meets the opposite of each. A rule that ignored its field would therefore fail on
  // one of the two.
  IssueEntry agent = make("a");
  agent.created_by = "agent:claude";
  agent.created_at = kNow - kDayMs * 2;
  agent.label_ids = {"bug"};
  agent.parent_id = "p";
  agent.links = {records::IssueLink::Pr{"s2", 12, "https://github.com/o/r/pull/12"},
                 records::IssueLink::Conversation{"c1"}, records::IssueLink::Space{"s1"},
                 records::IssueLink::Branch{"s1", "fix"}};
  IssueEntry plain = make("b", IssueStatus::Done, IssuePriority::High);
  plain.created_at = kNow - kWeekMs * 2;
  plain.updated_at = kNow - kDayMs * 3;
  // Space ids come from PR, space and branch links in order of first appearance: s2 from the PR,
  // then s1 once although two links name it. The conversation link adds nothing.
  EXPECT_EQ(issue_space_ids(agent.links), (std::vector<std::string>{"s2", "s1"}));
  // The two flags are the expected results for the agent issue and the plain issue under a filter
  // list holding just this rule.
  struct Case {
    IssueFilterRule rule;
    bool agent, plain;
  };
  // A status rule without values lets everything through, even though a PR or unreviewed rule
  // without values still tests. "none" matches an issue lacking the field and can be combined with
  // real values. An unknown period such as "fortnight" passes both issues, negated or not. With
  // "day" and "quarter" together the day decides: the plain issue, updated three days ago, fails,
  // while the agent issue, updated exactly one day ago, still counts as inside.
  const Case cases[] = {
      {rule(F::Status, {}), true, true},
      {rule(F::Status, {"done"}), false, true},
      {rule(F::Status, {"done"}, true), true, false},
      {rule(F::Priority, {"high", "urgent"}), false, true},
      {rule(F::Label, {"none", "bug"}), true, true},
      {rule(F::Label, {"none"}), false, true},
      {rule(F::Parent, {"none"}), false, true},
      {rule(F::Parent, {"p"}), true, false},
      {rule(F::Space, {"s2"}), true, false},
      {rule(F::Space, {"none"}), false, true},
      {rule(F::Creator, {"agent"}), true, false},
      {rule(F::Creator, {"owner"}), false, true},
      {rule(F::Pr, {}), true, false},
      {rule(F::Pr, {}, true), false, true},
      {rule(F::Agent, {"ignored"}), true, false},
      {rule(F::Unreviewed, {}), true, false},
      {rule(F::Created, {"week"}), true, false},
      {rule(F::Created, {"week"}, true), false, true},
      {rule(F::Created, {"day"}, true), true, true},
      {rule(F::Created, {"fortnight"}), true, true},
      {rule(F::Created, {"fortnight"}, true), true, true},
      {rule(F::Updated, {"day", "quarter"}), true, false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const IssueFilterRule r[] = {cases[i].rule};
    EXPECT_EQ(match_issue_filters(agent, r, kNow), cases[i].agent) << "case " << i;
    EXPECT_EQ(match_issue_filters(plain, r, kNow), cases[i].plain) << "case " << i;
  }
  // A review time is enough to end the unreviewed match; the creator and status stay as they were.
  agent.reviewed_at = kNow;
  const IssueFilterRule unreviewed[] = {rule(F::Unreviewed, {})};
  EXPECT_FALSE(match_issue_filters(agent, unreviewed, kNow));
}

TEST(IssueRules, TheBuiltInReviewViewDropsAnIssueOnceItIsDone) {
  const auto views = state::issue_view::builtin_views();
  // An assert rather than an expect, because the next lines index into the list. The order matters
  // too, since the review view is taken by position.
  ASSERT_EQ(views.size(), 5u);
  EXPECT_EQ(views[3].id, "review");
  IssueEntry issue = make("a");
  issue.created_by = "agent:codex";
  // An agent's open issue with no review time passes. Marking it done is the sole change before
  // the second check, so the status alone takes it out.
  EXPECT_TRUE(match_issue_filters(issue, views[3].filters, kNow));
  issue.status = IssueStatus::Done;
  EXPECT_FALSE(match_issue_filters(issue, views[3].filters, kNow));
}

TEST(IssueRules, SearchFindsFoldedWordsOrTheHostsHitsAndKeepsTheFixedRules) {
  IssueEntry a = make("1");
  a.title = "Crème brûlée login";
  IssueEntry b = make("2", IssueStatus::Backlog);
  b.title = "Other";
  // The host's hits are matched by issue id, "2" here, not by the identifier "ACM-2".
  const std::unordered_set<std::string> hits = {"2"};
  const IssueFilterRule active[] = {rule(F::Status, {"todo"})};
  // The query is split at blanks and folded, and every word must be found: "creme" and "login" are
  // both in the title, while "creme logout" fails on its second word.
  EXPECT_TRUE(IssuesPage::issue_passes({"  CREME  login ", nullptr, {}, kNow}, a));
  EXPECT_TRUE(IssuesPage::issue_passes({"acm-1", nullptr, {}, kNow}, a));
  EXPECT_FALSE(IssuesPage::issue_passes({"creme logout", nullptr, {}, kNow}, a));
  EXPECT_TRUE(IssuesPage::issue_passes({"nothing like it", &hits, {}, kNow}, b));
  EXPECT_FALSE(IssuesPage::issue_passes({"nothing like it", &hits, active, kNow}, b));
  EXPECT_FALSE(IssuesPage::issue_passes({"", nullptr, active, kNow}, b));
}

TEST(IssueRules, SearchWordsAreFoldedAndFoundAnywhereInTheIdentifierAndTitle) {
  IssueEntry issue = make("i1");
  issue.identifier = "WEB-12";
  issue.title = "Café menu shows the wrong Crème brûlée price";
  struct Case {
    const char* query;
    bool passes;
  };
  // The words may come from different places, as "web-12" from the identifier and "price" from the
  // title, and may start inside a word, as "b-12" does. A blank query passes. "cafés" folds to
  // "cafes", which the title's "cafe" does not contain.
  const Case cases[] = {
      {"", true},             {"   ", true},       {"cafe", true},      {"CREME brulee", true},
      {"web-12 price", true}, {"12 menu", true},  {"menu tea", false}, {"b-12", true},
      {"cafés", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IssuesPage::issue_passes({c.query, nullptr, {}, kNow}, issue), c.passes) << c.query;
}

TEST(IssueRules, OrderingTiesBreakTheSameWayInBothDirections) {
  IssueEntry older = make("a", IssueStatus::Todo, IssuePriority::High);
  IssueEntry newer = make("b", IssueStatus::Todo, IssuePriority::High);
  newer.updated_at = older.updated_at + 1;
  IssueEntry urgent = make("c", IssueStatus::Todo, IssuePriority::Urgent);
  // The older issue stands before the newer one, so a sort that merely kept the input order for
  // ties would give a before b and fail.
  std::vector<IssueEntry> issues = {older, urgent, newer};
  for (auto direction : {state::issue_view::SortDirection::Descending, state::issue_view::SortDirection::Ascending}) {
    auto state = IssueViewState::standard_default();
    // Without grouping all issues land in one group, so its rows show the whole order.
    state.grouping = IssueGrouping::None;
    state.direction = direction;
    GroupInputs in;
    in.issues = issues;
    in.state = &state;
    in.now_ms = kNow;
    const auto grouped = group_issues(in);
    ASSERT_EQ(grouped.groups.size(), 1u);
    std::vector<std::string> ids;
    for (const auto& r : grouped.groups[0].rows) ids.push_back(r.issue->id);
    // Priority is what the direction turns round: urgent c comes first when descending and last
    // when ascending. Between the two high issues, b, updated one millisecond later, leads in both
    // cases, so reversing the whole descending list would be wrong.
    if (direction == state::issue_view::SortDirection::Descending)
      EXPECT_EQ(ids, (std::vector<std::string>{"c", "b", "a"}));
    else
      EXPECT_EQ(ids, (std::vector<std::string>{"b", "a", "c"}));
  }
}

TEST(IssueRules, GroupsNestSubIssuesAndCountWhatTheirRulesHide) {
  IssueEntry parent = make("p", IssueStatus::Todo);
  IssueEntry child = make("c", IssueStatus::InProgress);
  child.parent_id = "p";
  IssueEntry grandchild = make("g", IssueStatus::Todo);
  grandchild.parent_id = "c";
  // Two issues that name each other as parent have no root above them. The grouping must still end
  // and still show both.
  IssueEntry loop_a = make("la");
  loop_a.parent_id = "lb";
  IssueEntry loop_b = make("lb");
  loop_b.parent_id = "la";
  IssueEntry labelled = make("l", IssueStatus::Backlog);
  labelled.label_ids = {"x"};
  std::vector<IssueEntry> issues = {parent, child, grandchild, loop_a, loop_b, labelled};
  auto state = IssueViewState::standard_default();
  state.show_sub_issues = false;
  // The negated label rule hides just the labelled backlog issue, which gives the hidden count of
  // 1 and leaves no backlog group.
  state.filters = {rule(F::Label, {"x"}, true)};
  // Expansion goes by issue id. Both p and c are needed: with c closed, the grandchild g would not
  // get a row.
  const std::unordered_set<std::string> expanded = {"p", "c"};
  GroupInputs in;
  in.issues = issues;
  in.state = &state;
  in.expanded = &expanded;
  in.now_ms = kNow;
  const auto grouped = group_issues(in);
  EXPECT_EQ(grouped.hidden, 1u);
  ASSERT_EQ(grouped.groups.size(), 1u);  // every row left stands under its root, in todo
  const auto& g = grouped.groups[0];
  EXPECT_EQ(g.id, "status:todo");
  std::vector<std::string> keys;
  for (const auto& r : g.rows) keys.push_back(r.key + "@" + std::to_string(r.depth));
  // The loop's issues stay rows of their own; the sub-issues follow their expanded parents.
  EXPECT_EQ(g.count, 3u);
  EXPECT_NE(std::ranges::find(keys, "status:todo/p@0"), keys.end());
  EXPECT_NE(std::ranges::find(keys, "status:todo/p/c@1"), keys.end());
  EXPECT_NE(std::ranges::find(keys, "status:todo/p/c/g@2"), keys.end());
  EXPECT_NE(std::ranges::find(keys, "status:todo/la@0"), keys.end());
  // The group key is read back from a row key by dropping the "status:" prefix and everything from
  // the first slash on.
  EXPECT_EQ(group_key_of_row("status:todo/p/c/g"), "todo");
  // Shown as rows of their own when sub-issues are on.
  state.show_sub_issues = true;
  // The inputs hold a pointer to the state, so the changed flag is seen without refilling them.
  // The in-progress child now makes a second group; the labelled issue remains filtered out.
  EXPECT_EQ(group_issues(in).groups.size(), 2u);
}

TEST(IssueRules, EmptyGroupsFollowTheGroupingsOrderAndItsRules) {
  IssueEntry a = make("a");
  a.label_ids = {"l2"};
  std::vector<IssueEntry> issues = {a};
  // The label list is deliberately unsorted, so the expected order can come only from the list
  // itself, with "none" after it. Only l2 holds an issue; the other groups appear because empty
  // groups are shown.
  GroupKeyLists lists{{"l9", "l2", "l10"}, {"s1"}, {}};
  auto state = IssueViewState::standard_default();
  state.grouping = IssueGrouping::Label;
  state.show_empty_groups = true;
  GroupInputs in;
  in.issues = issues;
  in.state = &state;
  in.key_lists = &lists;
  in.now_ms = kNow;
  std::vector<std::string> keys;
  for (const auto& g : group_issues(in).groups) keys.push_back(g.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"l9", "l2", "l10", "none"}));
  state.grouping = IssueGrouping::Status;
  // Groups that the status rule excludes are left out even when empty groups are shown, so done
  // and canceled do not appear as empty columns.
  state.filters = {rule(F::Status, {"done", "canceled"}, true)};
  keys.clear();
  for (const auto& g : group_issues(in).groups) keys.push_back(g.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"in_review", "in_progress", "todo", "backlog"}));
}

// The second argument is the id of the card to place before. Before a the result is 0, below its
// position 1; before c it is 3, between 2 and 4; with no id it is 5, one past the last. An id not
// in the column is treated like the end, and an empty column starts at 0.
TEST(IssueRules, BoardPlacesBetweenNeighbours) {
  IssueEntry a = make("a"), b = make("b"), c = make("c");
  a.position = 1;
  b.position = 2;
  c.position = 4;
  const std::vector<const IssueEntry*> column = {&a, &b, &c};
  EXPECT_EQ(place_in_column({}, std::nullopt), 0);
  EXPECT_EQ(place_in_column(column, "a"), 0);
  EXPECT_EQ(place_in_column(column, "c"), 3);
  EXPECT_EQ(place_in_column(column, std::nullopt), 5);
  EXPECT_EQ(place_in_column(column, "gone"), 5);
}

TEST(IssueViewModel, ViewsResolveAndStatesFallBack) {
  state::issue_view::IssueViews views;
  state::issue_view::SavedIssueView mine{"v1", "Mine", IssueViewState::standard_default()};
  mine.state.grouping = IssueGrouping::Priority;
  views.saved.push_back(mine);
  // An unknown view id falls back to the built-in "active" view instead of failing.
  EXPECT_EQ(state::issue_view::resolve_current_view(views, "nope").id, "active");
  EXPECT_EQ(state::issue_view::resolve_current_view(views, "v1").name, "Mine");
  EXPECT_FALSE(state::issue_view::resolve_current_view(views, "v1").built_in);
  // With no working state stored, a saved view answers with its saved state and a built-in one
  // with the standard default.
  EXPECT_EQ(views.state_of("v1").grouping, IssueGrouping::Priority);
  EXPECT_EQ(views.state_of("all"), IssueViewState::standard_default());
  EXPECT_FALSE(state::issue_view::differs_from_base(views, "v1"));
  views.states["v1"] = mine.state;  // a working state equal to its base is not a change
  EXPECT_FALSE(state::issue_view::differs_from_base(views, "v1"));
  // The base is the saved state, which groups by priority, so changing the layout alone is enough
  // to count as a difference.
  views.states["v1"].layout = state::issue_view::IssueLayout::Board;
  EXPECT_TRUE(state::issue_view::differs_from_base(views, "v1"));

  const std::vector<IssueFilterRule> rules = {rule(F::Status, {"todo"}), rule(F::Pr, {})};
  // An index past the end appends the given rule, so two rules become three. An empty optional
  // removes the rule at the index, and past the end it changes nothing. The source list is const
  // and stays intact for the following checks.
  EXPECT_EQ(state::issue_view::with_rule_at(rules, 5, rule(F::Agent, {})).size(), 3u);
  EXPECT_EQ(state::issue_view::with_rule_at(rules, 0, std::nullopt).front().field, F::Pr);
  EXPECT_EQ(state::issue_view::with_rule_at(rules, 9, std::nullopt), rules);
  const auto toggled = state::issue_view::toggle_rule_value(rule(F::Status, {"todo", "done", "todo"}, true), "todo");
  EXPECT_EQ(toggled.values, (std::vector<std::string>{"done", "todo"}));
  EXPECT_TRUE(toggled.negated);
  EXPECT_EQ(state::issue_view::toggle_rule_value(toggled, "backlog").values.back(), "backlog");
}

}  // namespace

// The view strip's tabs: a menu for a saved view and for a built-in one whose state was changed,
// none for an untouched built-in view; no counts before the issues arrive.
TEST(IssueViewTabs, MenusGoToSavedAndChangedViewsAndCountsWaitForTheIssues) {
  state::issue_view::IssueViews views;
  views.saved.push_back({"v1", "Mine", IssueViewState::standard_default()});
  views.states["all"] = IssueViewState::standard_default();
  views.states["all"].layout = state::issue_view::IssueLayout::Board;
  views.states["backlog"] = IssueViewState::standard_default();  // kept, but equal to its default
  const auto all = state::issue_view::list_views(views);
  // With no counts given, the tabs must still be built, with 0 and no matches, rather than read
  // from an empty list.
  const auto tabs = views::pages::issues::build_view_tabs(all, views, {}, {});
  ASSERT_EQ(tabs.size(), all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    // "backlog" has a stored state but gets no menu: what counts is whether the state differs from
    // its base, not whether one is stored.
    const bool menu = all[i].id == "all" || all[i].id == "v1";
    EXPECT_EQ(tabs[i].menu_action.has_value(), menu) << all[i].id;
    EXPECT_EQ(tabs[i].is_saved, all[i].id == "v1") << all[i].id;
    EXPECT_EQ(*tabs[i].name, all[i].name);
    EXPECT_EQ(tabs[i].count, 0u);
    EXPECT_FALSE(tabs[i].has_matches);
  }
  // Counts are matched to views by position, so the vector has one entry per listed view, in the
  // same order.
  std::vector<std::uint64_t> counts(all.size(), 0);
  counts[0] = 3;
  const auto counted = views::pages::issues::build_view_tabs(all, views, counts, {});
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(counted[i].count, counts[i]) << all[i].id;
    EXPECT_EQ(counted[i].has_matches, counted[i].count > 0) << all[i].id;
  }
}

// Counted from the issues themselves: a view meets its own rules and its state's; "all" with an
// untouched state counts every issue, a saved view with an empty state too; a rule added to a
// view's state narrows it; no issues count 0 everywhere.
TEST(IssueViewTabs, CountedFromTheIssuesMeetBothTheViewsRulesAndItsStates) {
  const std::vector<IssueEntry> issues = {make("1", IssueStatus::Todo), make("2", IssueStatus::Done),
                                          make("3", IssueStatus::Backlog), make("4", IssueStatus::InReview)};
  state::issue_view::IssueViews views;
  // The default-constructed state carries no filters, so this saved view must count all four
  // issues.
  views.saved.push_back({"v1", "Everything", IssueViewState{}});
  views.states["backlog"] = IssueViewState::standard_default();
  // None of the issues has a priority, so this rule brings the backlog tab to 0 although issue 3
  // is in the backlog.
  views.states["backlog"].filters = {rule(F::Priority, {"urgent"})};
  const auto all = state::issue_view::list_views(views);
  const auto tabs = views::pages::issues::build_view_tabs(all, views, issues, kNow, {});
  // An empty span of issues, unlike an absent count list, goes through the counting itself and
  // must give 0 for each view.
  const auto none = views::pages::issues::build_view_tabs(all, views, std::span<const IssueEntry>(), kNow, {});
  ASSERT_EQ(tabs.size(), all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    // The expectation from the view's own rules alone; it holds for views whose state adds no
    // rule, which is why backlog is checked separately.
    std::uint64_t own = 0;
    for (const auto& issue : issues)
      if (match_issue_filters(issue, all[i].filters, kNow)) ++own;
    const std::string& id = all[i].id;
    if (id == "all" || id == "v1") EXPECT_EQ(tabs[i].count, issues.size()) << id;
    else if (id == "backlog") EXPECT_EQ(tabs[i].count, 0u) << "no urgent issue";
    else EXPECT_EQ(tabs[i].count, own) << id;
    EXPECT_EQ(tabs[i].has_matches, tabs[i].count > 0) << id;
    EXPECT_EQ(tabs[i].menu_action.has_value(), id == "backlog" || id == "v1") << id;
    EXPECT_EQ(none[i].count, 0u) << id;
    EXPECT_FALSE(none[i].has_matches) << id;
  }
  // The loop computes its expectation with the same matcher, so one count is also fixed by hand:
  // issues 1 and 4 of the four are active. The lookup relies on "active" being in the list, and
  // the signed iterator difference is cast before indexing.
  const auto active = std::ranges::find(all, std::string("active"), &IssueView::id) - all.begin();
  EXPECT_EQ(tabs[static_cast<std::size_t>(active)].count, 2u) << "todo and in review";
}

}  // namespace issue_rules_test
