// The shared list operations over host and local records, case by case: pull-state codes, the
// forges of a pipeline, ranks of linked requests, open issue groups, nested sub-issue rows, the
// label menu, view properties, board columns, waiting kinds, one field of each record, lists
// made from optional values, a conversation's step lines and a workspace's document tree.
#include "views/model/lists/record_lists.hpp"
#include "views/model/strings/text_lists.hpp"

#include <gtest/gtest.h>

#include "json/json.hpp"
#include "remote/registry.hpp"
#include "views/model/agent_board/board_order.hpp"
#include "views/model/pr_card/pr_card.hpp"
#include "views/model/pulls/pulls_order.hpp"
#include "views/model/workbench/workbench_order.hpp"
#include "views/issues/issues_order.hpp"
#include "views/pages/listing/pull_rows.hpp"
#include "views/sidebar/document_tree/document_tree.hpp"
#include "views/sidebar/detail/row_lists.hpp"
// Both kinds of step lines in one file: their names must not clash.
#include "views/blocks/agent_row_lines.hpp"
#include "views/sidebar/detail/row_wrapper.hpp"

namespace {

using records::ChecksState;
using records::PullRequestStatus;
using records::ReviewDecision;
using views::order::pulls::PullStateCode;

// Each row fixes the exact code list, order included: the status code comes first and at most one
// further code follows. Merged and closed requests carry their status code alone, whatever the
// review and checks say.
TEST(RecordLists, PullStateCodesOfOneRequest) {
  using S = PullStateCode;
  struct Case {
    PullRequestStatus status;
    std::optional<ReviewDecision> review;
    std::optional<ChecksState> checks;
    std::vector<S> codes;
  };
  // Ready needs one good signal and no unfavourable one beside it. Passing checks with no review
  // give Ready, and so does an approval with no checks. An approval with pending checks, or
  // passing checks with a review still required, gives plain Open. A missing value is therefore
  // not the same as a pending one.
  const Case cases[] = {
      {PullRequestStatus::Open, std::nullopt, std::nullopt, {S::Open}},  // nothing known: not ready
      {PullRequestStatus::Open, std::nullopt, ChecksState::Passing, {S::Open, S::Ready}},
      {PullRequestStatus::Open, ReviewDecision::Approved, std::nullopt, {S::Open, S::Ready}},
      {PullRequestStatus::Open, ReviewDecision::Approved, ChecksState::Failing, {S::Open, S::Failing}},
      {PullRequestStatus::Open, ReviewDecision::ReviewRequired, ChecksState::Passing, {S::Open}},
      {PullRequestStatus::Open, ReviewDecision::Approved, ChecksState::Pending, {S::Open}},
      {PullRequestStatus::Draft, ReviewDecision::ChangesRequested, std::nullopt, {S::Draft, S::ChangesRequested}},
      {PullRequestStatus::Draft, std::nullopt, ChecksState::Failing, {S::Draft, S::Failing}},
      {PullRequestStatus::Merged, ReviewDecision::ChangesRequested, ChecksState::Failing, {S::Merged}},
      {PullRequestStatus::Closed, ReviewDecision::Approved, ChecksState::Passing, {S::Closed}},
  };
  for (const auto& c : cases) {
    records::PullRequestSummary pr;
    pr.status = c.status, pr.review_decision = c.review, pr.checks = c.checks;
    // The enum values are cast to int so that the failure message can print them; -1 stands for an
    // optional that is empty.
    EXPECT_EQ(views::pages::listing::collect_pull_states(pr), c.codes)
        << int(c.status) << " " << (c.review ? int(*c.review) : -1) << " "
        << (c.checks ? int(*c.checks) : -1);
  }
}

// Items without a request are skipped, not reported as false, so the flags don't line up with the
// item indexes. Here four items give three flags, and flag 1 belongs to item 2.
TEST(RecordLists, GitlabFlagsOfThePipelineItemsWithARequest) {
  auto request = [](std::string url) {
    records::PipelinePullRequest pr;
    pr.url = std::move(url);
    return pr;
  };
  std::vector<records::PipelineItem> items(4);
  items[0].pull_request = request("https://gitlab.example.com/a/b/-/merge_requests/1");
  items[2].pull_request = request("https://github.com/a/b/pull/2");
  // The host name says nothing about the forge here; the "/-/merge_requests/" path is what this
  // address shares with the first one.
  items[3].pull_request = request("https://code.acme.dev/a/-/merge_requests/3");
  EXPECT_EQ(views::order::pulls::collect_gitlab_flags(items), (std::vector<bool>{true, false, true}));
  // The span covers just items[1], the item with no request, so the result is empty rather than
  // one false.
  EXPECT_TRUE(views::order::pulls::collect_gitlab_flags(std::span<const records::PipelineItem>(items.data() + 1, 1)).empty());
}

// A linked request's category comes from the card the cache holds at its address, else from the
// badge's own words; the badge lists by category, and of equals the later one first.
TEST(RecordLists, LinkedRequestsAreClassifiedFromTheirCardOrTheirStateWord) {
  using state::pr_card::PullRequestCategory;
  constexpr auto kNeeds = PullRequestCategory::NeedsAttention, kWaiting = PullRequestCategory::Waiting,
                 kReady = PullRequestCategory::Ready, kMerged = PullRequestCategory::Merged,
                 kClosed = PullRequestCategory::Closed;
  // Addresses of their own: the cache lives as long as the UI thread.
  const std::string at = "https://github.com/acme/classify/pull/";
  // The card's address is the shared prefix plus a name, and the badge helper below builds its
  // address the same way. That shared address is how a badge finds its card, so a name must be
  // spelled alike in both tables.
  const auto card = [&](std::string name, PullRequestStatus status, std::optional<ReviewDecision> review,
                        std::optional<records::CheckCounts> checks) {
    records::PullRequestSummary pr;
    pr.url = at + name, pr.status = status, pr.review_decision = review, pr.check_counts = checks;
    return pr;
  };
  const auto counts = [](std::uint32_t passed, std::uint32_t failed, std::uint32_t pending) {
    return records::CheckCounts{passed, failed, pending};
  };
  records::PullRequestGroup group;
  // The category rule differs from the state codes tested above. "open-a", with no review and no
  // check counts, ends up Ready here, while an open request with nothing known gets no Ready code
  // there. Changing one rule to match the other breaks one of the two tests.
  group.pull_requests = {
      card("failing", PullRequestStatus::Open, std::nullopt, counts(0, 2, 0)),
      card("approved-failing", PullRequestStatus::Open, ReviewDecision::Approved, counts(3, 1, 0)),
      card("merged", PullRequestStatus::Merged, std::nullopt, std::nullopt),
      card("closed-failing", PullRequestStatus::Closed, std::nullopt, counts(0, 2, 0)),
      card("draft-passed", PullRequestStatus::Draft, std::nullopt, counts(4, 0, 0)),
      card("open-a", PullRequestStatus::Open, std::nullopt, std::nullopt),
      card("open-b", PullRequestStatus::Open, ReviewDecision::Approved, counts(2, 0, 0)),
      card("pending", PullRequestStatus::Open, std::nullopt, counts(0, 0, 1)),
      card("changes", PullRequestStatus::Open, ReviewDecision::ChangesRequested, std::nullopt),
      card("review-asked", PullRequestStatus::Open, ReviewDecision::ReviewRequired, counts(1, 0, 0)),
      card("open-says-closed", PullRequestStatus::Open, std::nullopt, std::nullopt),
  };
  // The cards must be stored before the first classification, since the expectations for every
  // name except "none" rest on them.
  state::pr_card::store_cards(std::span(&group, 1));
  // Each badge has the number 1, so the address is what tells them apart.
  auto badge = [&](std::string name, std::string state, bool draft = false) {
    return records::PullRequestBadge{1, at + name, std::move(state), draft};
  };
  struct Case {
    records::PullRequestBadge badge;
    PullRequestCategory category;
  };
  // Most badges say "OPEN" while their card says something else, which shows which source decided:
  // "merged" and "closed-failing" follow the card. A passed draft still waits, and failing checks
  // outweigh an approval. No card is stored for "none", so those rows exercise the badge's own
  // words and draft flag.
  const Case cases[] = {
      {badge("failing", "OPEN"), kNeeds},        {badge("approved-failing", "OPEN"), kNeeds},
      {badge("merged", "OPEN"), kMerged},        {badge("closed-failing", "OPEN"), kClosed},
      {badge("draft-passed", "OPEN"), kWaiting}, {badge("open-a", "OPEN"), kReady},
      {badge("open-b", "OPEN"), kReady},         {badge("pending", "OPEN"), kWaiting},
      {badge("changes", "OPEN"), kNeeds},        {badge("review-asked", "OPEN"), kWaiting},
      {badge("open-says-closed", "CLOSED"), kReady},  // the card wins over the badge's words
      {badge("none", "OPEN"), kWaiting},         {badge("none", "OPEN", true), kWaiting},
      {badge("none", "MERGED"), kMerged},        {badge("none", "CLOSED"), kClosed},
      {badge("none", "merged"), kWaiting},       // the words are compared exactly
      {badge("none", "MERGED", true), kWaiting}, {badge("none", "CLOSED", true), kWaiting},  // a draft stays a draft
  };
  for (const auto& c : cases) {
    // The position 7 differs from the entry's index 0, so a result that renumbered its entries
    // would fail below.
    const auto classified = state::pr_card::classify_pull_request({{7, c.badge}});
    // The size is asserted before element 0 is read; a plain EXPECT would go on and index an empty
    // list.
    ASSERT_EQ(classified.size(), 1u);
    EXPECT_EQ(classified[0].category, c.category) << c.badge.url << " " << c.badge.state;
    EXPECT_EQ(classified[0].position, 7u);
    EXPECT_EQ(classified[0].badge, c.badge);
  }

  // Classifies, sorts in place and then cuts the shared prefix off each address, leaving the short
  // names. The cut relies on each address starting with that prefix, which the badge helper
  // ensures.
  const auto listed = [&](std::vector<std::pair<std::uint64_t, records::PullRequestBadge>> entries) {
    auto classified = state::pr_card::classify_pull_request(std::move(entries));
    state::pr_card::sort_badge_candidates(classified);
    std::vector<std::string> urls;
    for (const auto& r : classified) urls.push_back(r.badge.url.substr(at.size()));
    return urls;
  };
  // Both are Ready, so the position decides and the higher one, 1, comes first.
  EXPECT_EQ(listed({{0, badge("open-a", "OPEN")}, {1, badge("open-b", "OPEN")}}),
            (std::vector<std::string>{"open-b", "open-a"}));
  // Category outranks position. By position alone, highest first, the list would be open-a,
  // failing, merged; NeedsAttention moves "failing" to the front.
  EXPECT_EQ(listed({{0, badge("merged", "MERGED")}, {1, badge("failing", "OPEN")}, {2, badge("open-a", "OPEN")}}),
            (std::vector<std::string>{"failing", "open-a", "merged"}));
  EXPECT_EQ(listed({{0, badge("open-a", "OPEN")}}), (std::vector<std::string>{"open-a"}));
  EXPECT_TRUE(listed({}).empty());
}

TEST(RecordLists, FirstThreeFailingChecks) {
  std::vector<records::FailingCheck> five;
  for (int i = 0; i < 5; ++i) five.push_back({"check " + std::to_string(i), std::nullopt});
  const auto three = views::order::pulls::take_first_failing_checks(five);
  // Index 2 is read next, so the test has to stop here if fewer than three came back.
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(three[2].name, "check 2");
  // Three is an upper limit: a shorter input comes through whole.
  EXPECT_EQ(views::order::pulls::take_first_failing_checks(std::span(five.data(), 2)).size(), 2u);
  EXPECT_TRUE(views::order::pulls::take_first_failing_checks({}).empty());
}

// Sets just the id and leaves the other fields at their defaults, as the issue tests below compare
// by id.
records::IssueEntry issue(std::string id) {
  records::IssueEntry e;
  e.id = std::move(id);
  return e;
}

TEST(RecordLists, ClosedIssueGroupsLeaveTheirIssuesOutOfTheList) {
  namespace oi = views::order::issues;
  // The groups hold pointers to these issues, so the issues must be named variables that outlive
  // them; temporaries would leave the pointers dangling.
  const auto a = issue("a"), b = issue("b"), c = issue("c");
  const std::vector<oi::IssueGroup> groups = {{"todo", {&a}}, {"ended", {&b, &c}}};
  auto ids = [](const oi::IssueRefs& refs) {
    std::vector<std::string> out;
    for (const auto* r : refs) out.push_back(r->id);
    return out;
  };
  std::map<std::string, bool> remembered;
  EXPECT_EQ(oi::group_open_key("v", "ended"), "issues.v.ended");
  // An ended group is closed until the user opens it; the board takes every group.
  EXPECT_EQ(ids(oi::collect_open_group_entries(groups, true, remembered, "v")), std::vector<std::string>{"a"});
  // With the second argument false, the "ended" group is listed too, although nothing in the map
  // opens it.
  EXPECT_EQ(ids(oi::collect_open_group_entries(groups, false, remembered, "v")), (std::vector<std::string>{"a", "b", "c"}));
  remembered["issues.v.ended"] = true;
  remembered["issues.v.todo"] = false;
  EXPECT_EQ(ids(oi::collect_open_group_entries(groups, true, remembered, "v")), (std::vector<std::string>{"b", "c"}));
  EXPECT_TRUE(oi::collect_open_group_entries({}, true, remembered, "v").empty());
  // The id has three characters and the suffix six, so a comparison of endings must cope with text
  // shorter than the suffix. With nothing remembered, such a group counts as open.
  EXPECT_TRUE(oi::is_group_open({}, "end"));  // shorter than ".ended"
}

TEST(RecordLists, IssueGroupsFoldTheirExpandedSubIssuesIn) {
  namespace oi = views::order::issues;
  const auto A = issue("A"), A1 = issue("A1"), A2 = issue("A2"), A21 = issue("A21"), B = issue("B"), B1 = issue("B1"),
             C = issue("C");
  // Sub-issues are looked up by the parent's id, so one map serves all depths: A leads to A2, and
  // A2 leads to A21.
  const oi::SubIssueMap subs = {{"A", {&A1, &A2}}, {"A2", {&A21}}, {"B", {&B1}}};
  const std::vector<oi::IssueGroup> groups = {{"todo", {&A, &B, &C}}};
  // The last argument names the expanded issues. B is left out although it has a sub-issue, and C
  // is included although it has none, to test both mismatches.
  auto nested = oi::build_issue_groups(groups, state::issue_view::IssueGrouping::Status, subs, {"A", "A2", "C"});
  ASSERT_EQ(nested.size(), 1u);
  EXPECT_EQ(nested[0].id, "status:todo");
  // Counts the group's own issues A, B and C, not the six rows that result once sub-issues are
  // folded in.
  EXPECT_EQ(nested[0].issue_count, 3u);
  struct Row {
    std::string key;
    std::uint32_t depth, count;
    bool expanded;
  };
  // A row's key is its parent's key plus its own id, so A21 is keyed through A and A2 at depth 2.
  // A parent is followed at once by its sub-issues. B reports a count of 1 but B1 gets no row, as
  // B is closed; C is not marked expanded, because it has nothing to show.
  const Row want[] = {{"status:todo/A", 0, 2, true},           {"status:todo/A/A1", 1, 0, false},
                      {"status:todo/A/A2", 1, 1, true},        {"status:todo/A/A2/A21", 2, 0, false},
                      {"status:todo/B", 0, 1, false},          {"status:todo/C", 0, 0, false}};
  // The loop indexes the rows by the length of the expected table, so a size mismatch must end the
  // test first.
  ASSERT_EQ(nested[0].rows.size(), std::size(want));
  for (std::size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(nested[0].rows[i].key, want[i].key);
    EXPECT_EQ(nested[0].rows[i].depth, want[i].depth) << want[i].key;
    EXPECT_EQ(nested[0].rows[i].sub_issue_count, want[i].count) << want[i].key;
    EXPECT_EQ(nested[0].rows[i].expanded, want[i].expanded) << want[i].key;
  }
  EXPECT_EQ(oi::build_issue_groups(groups, state::issue_view::IssueGrouping::None, subs, {})[0].id, "none:todo");
}

TEST(RecordLists, LabelMenuShowsTopLevelLabelsCheckedBySelection) {
  namespace oi = views::order::issues;
  // Two of the four labels stay out of the menu: l2, whose flag is true, and l3, which names l2 as
  // its parent. Bug and Docs remain, in their original order.
  std::vector<records::IssueLabel> labels = {{"l1", "w1", "Bug", "#e11d48", false, std::nullopt},
                                             {"l2", "w1", "Area", "#000000", true, std::nullopt},
                                             {"l3", "w1", "Front", "#22c55e", false, std::string("l2")},
                                             {"l4", "w1", "Docs", "not a colour", false, std::nullopt}};
  std::vector<std::string> chosen;
  // The same id twice must still give a single checked entry.
  const std::vector<std::string> selected = {"l1", "l1"};
  auto entries = oi::collect_menu_entries(labels, selected, [&](const std::string& id, ui::Window&, ui::App&) {
    chosen.push_back(id);
  });
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].label, "Bug");
  EXPECT_EQ(entries[0].check_state, views::menu::Check::Checked);
  EXPECT_TRUE(entries[0].icon.has_value());
  EXPECT_EQ(entries[1].label, "Docs");
  EXPECT_EQ(entries[1].check_state, views::menu::Check::Unchecked);
  // Text that can't be read as a colour costs the label its icon, not its place in the menu.
  EXPECT_FALSE(entries[1].icon.has_value());
}

TEST(RecordLists, ViewPropertiesInCodeOrder) {
  namespace oi = state::issue_view;
  using P = state::issue_view::IssueProperty;
  // The whole list is put in order, not just the new value: Branch came before Priority on input
  // and ends up last.
  EXPECT_EQ(oi::add_property_in_order(std::vector<P>{P::Branch, P::Priority}, P::Status),
            (std::vector<P>{P::Priority, P::Status, P::Branch}));
  // Duplicates already in the list collapse, and adding a property that is present doesn't repeat
  // it.
  EXPECT_EQ(oi::add_property_in_order(std::vector<P>{P::Pr, P::Pr, P::Id}, P::Pr), (std::vector<P>{P::Id, P::Pr}));
  EXPECT_EQ(oi::add_property_in_order({}, static_cast<P>(11)), std::vector<P>{});  // not a property
  // The reader drops what it can't use instead of failing: "PR" has the wrong case, 7 is not text
  // and "nope" is unknown. The repeated "pr" counts once, and the result follows the properties'
  // own order, so Status precedes Pr although "pr" was read first.
  const auto values = json::parse(R"(["pr", "PR", 7, "status", "pr", "nope"])");
  // The parse result is dereferenced on the next line, so a failed parse has to stop the test
  // here.
  ASSERT_TRUE(values);
  EXPECT_EQ(oi::read_property_list(values->as_array()), (std::vector<P>{P::Status, P::Pr}));
}

TEST(RecordLists, BoardColumnsWithCardsAndWaitingKindsOfIdlePanes) {
  using views::order::agent_board::BoardCard;
  using views::order::agent_board::ColumnKind;
  std::vector<BoardCard> cards(3);
  cards[0].column = ColumnKind::InReview, cards[1].column = ColumnKind::Todo, cards[2].column = ColumnKind::InReview;
  // These pointers refer into the vector above, which must not grow while they are in use.
  std::vector<const BoardCard*> refs = {&cards[0], &cards[1], &cards[2]};
  EXPECT_EQ(views::order::agent_board::collect_nonempty_columns(refs),
            (std::vector<ColumnKind>{ColumnKind::Todo, ColumnKind::InReview}));
  EXPECT_TRUE(views::order::agent_board::collect_nonempty_columns({}).empty());

  using records::AgentActivity;
  using records::WaitingKind;
  auto pane = [](std::optional<AgentActivity> activity, std::optional<WaitingKind> kind) {
    records::PaneSummary p;
    p.activity = activity;
    if (kind) {
      // The waiting record is optional and has to be created before its kind can be written
      // through the arrow.
      p.waiting.emplace();
      p.waiting->kind = *kind;
    }
    return p;
  };
  // A pane counts when it is idle and its kind is Queued or Background. The working pane's
  // Background and the Queued of the pane with no activity are ignored; Background gets into the
  // result through the fifth pane. Other is left out even for an idle pane.
  const std::vector<records::PaneSummary> panes = {
      pane(AgentActivity::Idle, WaitingKind::Queued),      pane(AgentActivity::Idle, WaitingKind::Other),
      pane(AgentActivity::Working, WaitingKind::Background), pane(std::nullopt, WaitingKind::Queued),
      pane(AgentActivity::Idle, WaitingKind::Background),  pane(AgentActivity::Idle, std::nullopt)};
  EXPECT_EQ(views::order::workbench::collect_waiting_kinds(panes),
            (std::vector<WaitingKind>{WaitingKind::Queued, WaitingKind::Background}));
}

TEST(RecordLists, OneFieldOfEachRecordAndPickedTexts) {
  std::vector<records::PaneSummary> panes(3);
  panes[0].id = "p1", panes[0].tool = "A";
  panes[1].id = "p2";
  panes[2].id = "p3", panes[2].tool = "B";
  EXPECT_EQ(state::collect_ids(panes), (std::vector<std::string>{"p1", "p2", "p3"}));
  // A pane without a tool keeps an empty slot, so the result stays aligned with the panes index by
  // index.
  EXPECT_EQ(state::collect_tools(panes), (std::vector<std::optional<std::string>>{"A", std::nullopt, "B"}));

  std::vector<records::DocumentEntry> ancestors(2);
  ancestors[0].title = "Notes", ancestors[1].title = "2026";
  // Titles are joined in the order given, so the caller has to pass the outermost ancestor first.
  // With no ancestors there is a fixed text instead of an empty one.
  EXPECT_EQ(state::describe_document_location(ancestors), "Notes / 2026");
  EXPECT_EQ(state::describe_document_location({}), "Top level");
  EXPECT_TRUE(state::collect_titles({}).empty());

  std::vector<state::AppTab> tabs(3);
  tabs[0].id = "a", tabs[0].pinned = true;
  tabs[1].id = "b";
  tabs[2].id = "c";
  // Two tabs drop out for different reasons: "a" is pinned and "b" is the tab named in the call.
  EXPECT_EQ(state::collect_other_unpinned_ids(tabs, "b"), std::vector<std::string>{"c"});
  // An id that matches no tab excludes nothing, but the pinned tab is still left out.
  EXPECT_EQ(state::collect_other_unpinned_ids(tabs, "zz"), (std::vector<std::string>{"b", "c"}));

  std::vector<records::HubHost> hosts(3);
  hosts[0].id = "h1", hosts[0].local = true;
  hosts[1].id = "h2";
  hosts[2].id = "h3";
  EXPECT_EQ(remote::registry::collect_remote_hub_host_ids(hosts), (std::vector<std::string>{"h2", "h3"}));
  // The result follows the order of the hosts, not of the requested ids, and a repeated id counts
  // once. Unlike the call above, this one also returns the local host when it is asked for.
  EXPECT_EQ(remote::registry::collect_listed_hub_host_ids(hosts, {"h3", "h1", "h3"}), (std::vector<std::string>{"h1", "h3"}));

  // An id must be selected and carry a nonzero number: d1 is selected but has 0, and i2 has 1 but
  // isn't selected.
  EXPECT_EQ(state::collect_selected_issue_ids({{"i1", 1}, {"d1", 0}, {"i2", 1}, {"i3", 1}}, {"i1", "d1", "i3"}),
            (std::vector<std::string>{"i1", "i3"}));
  EXPECT_EQ(state::integrate_title(1), "Integrate 1 issue");
  EXPECT_EQ(state::integrate_title(2), "Integrate 2 issues");

  using K = records::GraphNodeKind;
  // The issue kind adds no name, and the names don't follow the input order: Folder is given first
  // but listed second.
  EXPECT_EQ(state::collect_hidden_kind_names({K::Folder, K::Document, K::Issue}),
            (std::vector<std::string>{"document", "folder"}));

  struct Entry {
    std::optional<std::string> text;
  };
  // Empty values are dropped here, unlike in collect_tools, which keeps a slot for them. The
  // lambda's return type makes it hand back a reference to the field; without it the optional
  // would be copied.
  EXPECT_TRUE(state::collect_entry_optional_texts(std::vector<Entry>{{}, {}}, [](const Entry& e) -> const auto& { return e.text; })
                  .empty());
}

TEST(RecordLists, ListsFromOptionalValuesAndCopies) {
  namespace s = state::strings;
  using Opt = std::optional<std::string>;
  EXPECT_EQ(s::collect_two_present_strings(std::nullopt, "B"), std::vector<std::string>{"B"});
  EXPECT_EQ(s::collect_two_present_strings("A", std::nullopt), std::vector<std::string>{"A"});
  EXPECT_TRUE(s::collect_two_present_strings(std::nullopt, std::nullopt).empty());
  // The gap in the middle closes up and the remaining values keep their order.
  EXPECT_EQ(s::collect_three_present({Opt("A"), std::nullopt, Opt("C")}), (std::vector<std::string>{"A", "C"}));
  // Each pair becomes one "name: value" line, and a missing head adds no blank line in front of
  // them.
  EXPECT_EQ(s::collect_head_and_pair_lines(std::nullopt, {{"PID", "42"}, {"Port", "3000"}}),
            (std::vector<std::string>{"PID: 42", "Port: 3000"}));
  EXPECT_EQ(s::collect_head_and_pair_lines("web", {}), std::vector<std::string>{"web"});
  EXPECT_EQ(s::owned_then_optional({}, "X"), std::vector<std::string>{"X"});
  // The argument order is the result order: the first list in full, then the second.
  EXPECT_EQ(s::copies_then_owned({"a"}, {"b", "c"}), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(s::fixed_then_copies({"x"}, {"y"}), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(s::make_list_from_optional(Opt("t")), std::vector<std::string>{"t"});
  EXPECT_TRUE(s::make_list_from_optional_copy(std::nullopt).empty());
  EXPECT_TRUE(state::make_list_from_optional(std::nullopt).empty());

  // A copy keeps what the record held when it was made.
  records::SpaceSummary space;
  space.id = "s1", space.name = "api";
  const auto copies = state::clone_all_referenced(std::vector<const records::SpaceSummary*>{&space});
  // Overwrites the very object the pointer refers to, so a result that still shared data with it
  // would no longer read "api".
  space = records::SpaceSummary{};
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].name, "api");
}

TEST(RecordLists, StepLinesOfAConversation) {
  using views::sidebar::DoneStepIndices;
  using views::sidebar::StepDetail;
  using views::sidebar::StepIndexLine;
  auto step = [](bool done, bool current) { return records::ConversationStep{"s", done, current}; };
  // The current step is the first not done with the mark, and only when asked for.
  const std::vector<records::ConversationStep> steps = {step(true, true), step(false, false), step(false, true),
                                                        step(false, true), step(true, false)};
  // Step 0 has the mark but is done, so it can't be current. Step 2 is the first unfinished step
  // with the mark and gets true; step 3 has it too but gets false. Unfinished steps get a line
  // each, in order, and the done ones, 0 and 4, share a single line at the end.
  EXPECT_EQ(views::sidebar::build_step_lines(steps, true),
            (std::vector<StepDetail>{StepIndexLine{1, false}, StepIndexLine{2, true}, StepIndexLine{3, false}, DoneStepIndices{{0, 4}}}));
  EXPECT_EQ(views::sidebar::build_step_lines(steps, false),
            (std::vector<StepDetail>{StepIndexLine{1, false}, StepIndexLine{2, false}, StepIndexLine{3, false}, DoneStepIndices{{0, 4}}}));
  // With no unfinished step, the shared line stands alone.
  EXPECT_EQ(views::sidebar::build_step_lines({step(true, false), step(true, false)}, true),
            (std::vector<StepDetail>{DoneStepIndices{{0, 1}}}));
  // An empty conversation gives no lines at all, not a done line with an empty index list.
  EXPECT_TRUE(views::sidebar::build_step_lines({}, true).empty());
}

TEST(RecordLists, RowIdsSortOptionsAndTheDocumentTree) {
  records::TabSummary t1, t2;
  t1.id = "T1", t2.id = "T2";
  records::PaneSummary only;
  only.id = "P";
  // A row showing the only pane of its tab still stands for the tab.
  EXPECT_EQ(views::sidebar::collect_row_tab_ids({{&t1, &only}, {&t2, nullptr}}), (std::vector<std::string>{"T1", "T2"}));
  records::SpaceSummary s1;
  s1.id = "s1";
  EXPECT_EQ(views::sidebar::collect_row_space_ids({&s1}), std::vector<std::string>{"s1"});

  // The option's id is the given prefix, a dash and the label in lower case with its space turned
  // into a dash: "By state" becomes "agents-sort-by-state". Rewording a label therefore changes
  // its id.
  const auto options = views::sidebar::make_sort_options("agents-sort", {"By state", "By space"});
  ASSERT_EQ(options.size(), 2u);
  EXPECT_EQ(options[0].id, "agents-sort-by-state");
  EXPECT_EQ(options[1].id, "agents-sort-by-space");
  EXPECT_EQ(options[1].count, 0u);

  const std::vector<records::VaultEntry> tree = {
      records::VaultEntry::Folder{"docs", "docs", {records::VaultEntry::File{"docs/a.md", "a.md"}}},
      records::VaultEntry::Folder{"empty", "empty", {}}, records::VaultEntry::File{"todo.md", "todo.md"}};
  // The root's id is "@" plus the workspace id, and each node's id is the root's id, a slash and
  // the entry's full path. "docs/a.md" thus becomes "@w1/docs/a.md"; adding the path to the
  // parent's id instead would repeat "docs".
  const auto root = views::sidebar::build_vault_root("w1", "Acme", tree);
  EXPECT_EQ(root.id, "@w1");
  EXPECT_EQ(root.label, "Acme");
  ASSERT_EQ(root.children.size(), 3u);
  EXPECT_EQ(root.children[0].id, "@w1/docs");
  EXPECT_TRUE(root.children[0].folder);
  ASSERT_EQ(root.children[0].children.size(), 1u);
  EXPECT_EQ(root.children[0].children[0].id, "@w1/docs/a.md");
  EXPECT_EQ(root.children[0].children[0].label, "a.md");
  // An empty folder keeps its node in the tree.
  EXPECT_TRUE(root.children[1].children.empty());
  EXPECT_FALSE(root.children[2].folder);
}

TEST(RecordLists, TheTreeWalksFirstStackAndOneOpenInNewTabPerMenu) {
  const std::vector<std::size_t> roots = {3, 7, 9};
  // The roots go in reversed, so that 3 ends up at the back, where a stack is popped, and the walk
  // visits 3, 7 and 9 in that order. Each root starts with 0 as its second value.
  EXPECT_EQ(views::order::document_tree::seed_tree_stack<std::size_t>(roots),
            (std::vector<std::pair<std::size_t, std::size_t>>{{9, 0}, {7, 0}, {3, 0}}));
  EXPECT_TRUE(views::order::document_tree::seed_tree_stack<std::size_t>({}).empty());

  using views::menu::MenuEntry;
  std::vector<MenuEntry> rest;
  rest.push_back(MenuEntry::item("Open in new tab"));
  rest.push_back(MenuEntry::separator());
  rest.push_back(MenuEntry::item("open in new tab"));  // other words: kept
  rest.push_back(MenuEntry::item("Open in new tab"));
  rest.push_back(MenuEntry::item("Rename"));
  // The given entries are moved in, so the list must not be read after this call.
  const auto menu = views::sidebar::prepend_open_in_new_tab(
      views::NavTarget{views::NavTarget::Page{views::page_location::Home{}}}, {}, std::move(rest));
  std::vector<std::string> labels;
  for (const auto& e : menu) labels.push_back(e.is_separator() ? "-" : e.label);
  // Both entries with the exact label are removed and one is put in front, followed by a
  // separator. The separator already in the list stays, which is why two stand side by side.
  EXPECT_EQ(labels, (std::vector<std::string>{"Open in new tab", "-", "-", "open in new tab", "Rename"}));
}

}  // namespace
