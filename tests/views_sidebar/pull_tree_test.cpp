/*
 * Checks how lists of pull requests become the ordered rows of the sidebar, without drawing
 * anything. collect_sorted_pull_refs gives each request an action rank, leaves out those without
 * one and returns references made of list index, request index and rank. The other functions
 * select or gather such references by rank, by group or by shared branch, and look the requests up
 * again in the same lists, so references and lists have to be passed together. Rank 0 is a request
 * waiting for the user's review and 5 a recently merged one. The last tests cover the wording of
 * the refresh tooltip and of the summary.
 */
#include "views/sidebar/pull_tree/pull_tree.hpp"

#include <gtest/gtest.h>

// Requests are written with the fields that matter to each case only.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using records::ChecksState;
using records::PullRequestStatus;
using records::PullRequestSummary;
using records::ReviewDecision;
using state::pull_tree::PullList;
using state::pull_tree::PullRef;

// A fixed time passed in as the present, so the age limits can be tested to the millisecond.
constexpr std::int64_t kNow = 1'000'000'000'000;
constexpr std::int64_t kWeek = 604'800'000;

// The defaults describe an open request of the user's own, updated just now, with no review or
// checks known, which ranks 3. Each case names only what differs from that.
struct Pr {
  PullRequestStatus status = PullRequestStatus::Open;
  std::int64_t updated = kNow;
  bool mine = true;
  bool asked = false;
  std::optional<ReviewDecision> decision;
  std::optional<ChecksState> checks;
  std::string branch;
};

// Numbers start at 1 in every list, so they repeat between lists. The tests therefore identify a
// request by its list and index, not by its number.
PullList list_of(std::initializer_list<Pr> prs) {
  PullList out;
  std::uint32_t n = 1;
  for (const auto& p : prs) {
    PullRequestSummary s;
    s.number = n++;
    s.status = p.status;
    s.updated_at = p.updated;
    s.mine = p.mine;
    s.review_requested = p.asked;
    s.review_decision = p.decision;
    s.checks = p.checks;
    s.branch = p.branch;
    out.push_back(s);
  }
  return out;
}

// The rank of a lone request of the user's own (the personal filter on), or none when left out.
std::optional<std::uint8_t> rank_of(Pr p, bool personal = true) {
  PullList list = list_of({p});
  // The personal filter is on only when some request is the user's or asks for the user. A lone
  // request of someone else's would leave it off, so a closed one of the user's is added: it turns
  // the filter on but has no rank, and so adds no reference.
  if (personal && !p.mine && !p.asked) list.push_back(list_of({{.status = PullRequestStatus::Closed, .mine = true}})[0]);
  const auto refs = state::pull_tree::collect_sorted_pull_refs({&list}, kNow);
  // The references are sorted by rank, not by position, so the request is found by its index.
  // Finding none means it was left out.
  for (const auto& r : refs)
    if (r.index == 0) return r.rank;
  return std::nullopt;
}

// Boundaries and precedence of the ranks. A merged request stays for exactly one week, both ends
// included, and one dated in the future counts as recent. INT64_MIN is there because subtracting
// it from the present would overflow a signed 64-bit number. Among the user's own, changes asked
// outweighs passing checks, while a draft, a required review or pending checks each hold a request
// at 3 even when another sign is good.
TEST(PullTree, ActionRanks) {
  using PS = PullRequestStatus;
  const struct {
    const char* what;
    Pr pr;
    std::optional<std::uint8_t> rank;
  } cases[] = {
      {"merged exactly a week ago", {.status = PS::Merged, .updated = kNow - kWeek}, 5},
      {"merged a millisecond more", {.status = PS::Merged, .updated = kNow - kWeek - 1}, std::nullopt},
      {"merged in the future", {.status = PS::Merged, .updated = kNow + 5}, 5},
      {"merged at the dawn of time", {.status = PS::Merged, .updated = INT64_MIN}, std::nullopt},
      {"closed", {.status = PS::Closed}, std::nullopt},
      {"another's draft asking for me", {.status = PS::Draft, .mine = false, .asked = true}, 4},
      {"another's open asking for me", {.mine = false, .asked = true}, 0},
      {"another's open not asking", {.mine = false}, 4},
      {"mine, changes asked, checks passing", {.decision = ReviewDecision::ChangesRequested, .checks = ChecksState::Passing}, 1},
      {"mine, failing", {.checks = ChecksState::Failing}, 1},
      {"my approved draft", {.status = PS::Draft, .decision = ReviewDecision::Approved}, 3},
      {"mine, review required", {.decision = ReviewDecision::ReviewRequired, .checks = ChecksState::Passing}, 3},
      {"mine, approved but pending", {.decision = ReviewDecision::Approved, .checks = ChecksState::Pending}, 3},
      {"mine, approved", {.decision = ReviewDecision::Approved}, 2},
      {"mine, passing", {.checks = ChecksState::Passing}, 2},
      {"mine, nothing known", {}, 3},
  };
  for (const auto& c : cases) EXPECT_EQ(rank_of(c.pr), c.rank) << c.what;
}

// When no request is the user's or asks for the user, there is nobody to tell "others" from, so
// these two rank 3 by their own state instead of 4.
TEST(PullTree, WithoutPersonalFilterNobodyIsReviewOrOthers) {
  PullList list = list_of({{.mine = false}, {.status = PullRequestStatus::Draft, .mine = false}});
  const auto refs = state::pull_tree::collect_sorted_pull_refs({&list}, kNow);
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_EQ(refs[0].rank, 3);
  EXPECT_EQ(refs[1].rank, 3);
  // A closed request of mine turns the filter on.
  list.push_back(list_of({{.status = PullRequestStatus::Closed}})[0]);
  const auto personal = state::pull_tree::collect_sorted_pull_refs({&list}, kNow);
  // The closed request changes the ranks of the other two but is not listed itself. Both were
  // updated at the same time, so they keep their input order.
  EXPECT_EQ(personal, (std::vector<PullRef>{{0, 0, 4}, {0, 1, 4}}));
}

TEST(PullTree, SortsByRankThenNewestThenInputOrderAcrossGroups) {
  const PullList a = list_of({{.updated = 5}, {.updated = 9, .checks = ChecksState::Failing}, {.updated = 7}});
  const PullList b = list_of({{.updated = 7}, {.updated = 9, .checks = ChecksState::Failing}});
  const PullList empty;
  const auto refs = state::pull_tree::collect_sorted_pull_refs({&a, &empty, &b}, kNow);
  // The two failing requests tie at 9 and the two waiting ones at 7, and each tie goes to the
  // earlier list. The empty list still takes index 1, which is why those of b carry 2. Their old
  // update times do not matter, as only merged requests expire.
  EXPECT_EQ(refs, (std::vector<PullRef>{{0, 1, 1}, {2, 1, 1}, {0, 2, 3}, {2, 0, 3}, {0, 0, 3}}));
  EXPECT_TRUE(state::pull_tree::collect_sorted_pull_refs({}, kNow).empty());
}

TEST(PullTree, RankRowsAndGroupRefsKeepTheSortedOrder) {
  using state::pull_tree::PullRankRow;
  const PullList a = list_of({{.updated = 5, .branch = "feat"}, {.updated = 9, .checks = ChecksState::Failing}});
  const PullList b = list_of({{.updated = 7, .branch = "fix"}, {.updated = 8, .checks = ChecksState::Failing, .branch = "x"}});
  const std::vector<const PullList*> lists = {&a, &b};
  // Sorted, these are a[1] and b[1] at rank 1 (updated 9 and 8), then b[0] and a[0] at rank 3
  // (updated 7 and 5). Every expectation below is a part of this one sequence.
  const auto refs = state::pull_tree::collect_sorted_pull_refs(lists, kNow);
  // A request without a head branch gives a row without one.
  EXPECT_EQ(state::pull_tree::select_rank_rows(refs, lists, 1),
            (std::vector<PullRankRow>{{std::nullopt, 0, 1, 1}, {"x", 1, 1, 1}}));
  EXPECT_EQ(state::pull_tree::select_rank_rows(refs, lists, 3),
            (std::vector<PullRankRow>{{"fix", 1, 0, 3}, {"feat", 0, 0, 3}}));
  EXPECT_TRUE(state::pull_tree::select_rank_rows(refs, lists, 0).empty());
  const auto second = state::pull_tree::select_group_refs(refs, 1);
  ASSERT_EQ(second.size(), 2u);
  // The failing request leads although it stands second in its list, because picking out a group
  // does not sort it again.
  EXPECT_EQ(*second[0], (PullRef{1, 1, 1}));
  EXPECT_EQ(*second[1], (PullRef{1, 0, 3}));
  EXPECT_TRUE(state::pull_tree::select_group_refs(refs, 2).empty());
  // The sections by action: only the ranks with rows, in rank order, each with its rows.
  using state::pull_tree::RankSection;
  EXPECT_EQ(state::pull_tree::collect_rank_sections(refs, lists),
            (std::vector<RankSection>{{1, {{std::nullopt, 0, 1, 1}, {"x", 1, 1, 1}}},
                                      {3, {{"fix", 1, 0, 3}, {"feat", 0, 0, 3}}}}));
  EXPECT_TRUE(state::pull_tree::collect_rank_sections({}, lists).empty());
  // The walk skips ranks without rows and ends when the ranks are used up.
  const std::uint8_t ranks[] = {0, 3, 2};
  // The position is advanced by the call and carries the walk from one call to the next. From 0 it
  // passes rank 0, finds rows for rank 3 and stops just behind it, at 2. The second call finds
  // nothing for rank 2 and leaves it at 3, the end of the ranks.
  std::size_t at = 0;
  const auto first = state::pull_tree::next_rank_section(at, ranks, refs, lists);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->rank, 3);
  EXPECT_EQ(at, 2u);
  EXPECT_FALSE(state::pull_tree::next_rank_section(at, ranks, refs, lists));
  EXPECT_EQ(at, 3u);
}

// A branch row needs at least two ranked requests on the same branch. It takes the place of the
// first of them and draws in the later ones, even a merged one of another rank.
TEST(PullTree, SpaceItemsGatherSharedBranchesWhereTheFirstFalls) {
  using PS = PullRequestStatus;
  const PullList a = list_of({
      {.updated = 9, .branch = "fix"},
      {.updated = 8, .branch = "feat"},
      {.updated = 7, .branch = ""},
      {.updated = 6, .branch = "feat"},
      {.status = PS::Merged, .updated = kNow - 10, .branch = "feat"},
      {.updated = 5, .branch = ""},
      {.status = PS::Closed, .branch = "fix"},  // not ranked: "fix" stays single
  });
  const auto items = state::pull_tree::build_rows({&a}, kNow);
  // One entry per list passed in, each holding that list's items.
  ASSERT_EQ(items.size(), 1u);
  const auto& it = items[0];
  ASSERT_EQ(it.size(), 4u);
  // An item with a single request has an empty branch, even though this request is on "fix".
  EXPECT_EQ(it[0].branch, "");
  EXPECT_EQ(it[0].refs[0].index, 0u);
  EXPECT_EQ(it[1].branch, "feat");
  ASSERT_EQ(it[1].refs.size(), 3u);
  EXPECT_EQ(it[1].refs[2].index, 4u);  // the merged one, last by rank
  // Requests 2 and 5 both lack a branch, and that does not count as sharing one: each remains an
  // item of its own.
  EXPECT_EQ(it[2].refs[0].index, 2u);
  EXPECT_EQ(it[3].refs[0].index, 5u);
  // The merged request is listed but not counted as open.
  EXPECT_EQ(state::pull_tree::count_open(it, {&a}), 5u);
  const auto counts = state::pull_tree::count_by_action_rank({&a}, kNow);
  // One slot per rank, 0 to 5: five open requests at 3 and the merged one at 5. The closed request
  // is in no slot, so the sum is 6 for a list of 7.
  EXPECT_EQ(counts, (std::array<std::size_t, 6>{0, 0, 0, 5, 0, 1}));
}

TEST(PullTree, RefreshTooltipGivesTheAgeOfTheOldestList) {
  using state::pull_tree::describe_pull_refresh;
  // The age arrives as finished text, so its form alone decides the wording: a span such as "5m"
  // takes "ago", while "now" and a date stand without it.
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {std::nullopt, "Refresh pull requests"},
      {"now", "Refresh pull requests \u00b7 refreshed now"},
      {"5m", "Refresh pull requests \u00b7 refreshed 5m ago"},
      {"3w", "Refresh pull requests \u00b7 refreshed 3w ago"},
      // Past five weeks the age is a date, said as one.
      {"Dec 16", "Refresh pull requests \u00b7 refreshed Dec 16"},
      {"Mar 4, 2025", "Refresh pull requests \u00b7 refreshed Mar 4, 2025"},
  };
  for (const auto& [age, text] : cases) EXPECT_EQ(describe_pull_refresh("pull requests", age), text) << age.value_or("-");
  EXPECT_EQ(describe_pull_refresh("merge requests", "2h"), "Refresh merge requests \u00b7 refreshed 2h ago");
}


TEST(PaneKeys, SummaryNotes) {
  // Phrases with a count of zero are dropped, not shown as "0 to review".
  EXPECT_EQ(state::pull_tree::collect_count_phrases({{0, "to review"}, {2, "failing"}, {0, "ready"}}),
            (std::vector<std::string>{"2 failing"}));
  EXPECT_EQ(state::pull_tree::summary_words({0, 0, 0}), "");
  EXPECT_EQ(state::pull_tree::summary_words({1, 0, 4}), "1 to review \xC2\xB7 4 ready");
  EXPECT_EQ(state::pull_tree::summary_words({2, 1, 0}), "2 to review \xC2\xB7 1 failing");
  EXPECT_EQ(state::pull_tree::summary_words({0, 0, 3}), "3 ready");
}

}  // namespace
