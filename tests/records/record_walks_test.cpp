/*
 * Checks functions that search, filter and rank lists and trees of records held in memory. Small
 * builders make records with just the fields a case depends on and leave the others at their
 * defaults; the calls are then compared with results worked out by hand, mostly in tables whose
 * rows carry a label for the failure message. Several cases differ from a match by letter case
 * alone, because ids and addresses are compared exactly. Order matters in many of them: the first
 * list, first group or first link that matches decides. The tests share no state, so they can run
 * in any order.
 */
#include "records/record_walks.hpp"
#include "views/model/pull_request/pull_request.hpp"

#include <gtest/gtest.h>

namespace {

using namespace records;

// Arguments are taken by value and moved into the record, so calls can be nested to write a whole
// tree in one expression. Tabs get an id and nothing else.
SpaceSummary space(std::string id, std::vector<std::string> tabs = {}, std::vector<SpaceSummary> children = {}) {
  SpaceSummary s;
  s.id = std::move(id);
  for (auto& t : tabs) {
    TabSummary tab;
    tab.id = std::move(t);
    s.tabs.push_back(std::move(tab));
  }
  s.children = std::move(children);
  return s;
}

// The title tells apart two copies of a conversation with the same id, which the merge test relies
// on.
ConversationSummary in_space(std::string id, std::string space_id, std::string title = {}) {
  ConversationSummary c;
  c.id = std::move(id);
  c.space_id = std::move(space_id);
  c.title = std::move(title);
  return c;
}

// Joins id and title so that a comparison shows which copy was kept and in what order. An empty
// title leaves a bare slash, as in "c/".
std::vector<std::string> ids_of(const std::vector<ConversationSummary>& list) {
  std::vector<std::string> out;
  for (const auto& c : list) out.push_back(c.id + "/" + c.title);
  return out;
}

// Scope is an exact id match; the merge keeps the first list's copy of a conversation in both.
TEST(RecordWalks, SelectionsInScope) {
  const std::vector<ConversationSummary> first = {in_space("a", "s1", "old"), in_space("b", "S1"), in_space("c", "s2")};
  const std::vector<ConversationSummary> second = {in_space("a", "s1", "newer"), in_space("d", "s2"), in_space("e", "x")};
  EXPECT_EQ(ids_of(ConversationSummary::select_in_scope(first, {"s1", "s2"})), (std::vector<std::string>{"a/old", "c/"}));
  // The first list's matches come first, then those of the second whose ids are new. "a/newer" is
  // dropped because "a" was already taken, "b" because "S1" is not "s1", and "e" because "x" is
  // not in scope.
  EXPECT_EQ(ids_of(ConversationSummary::merge_in_scope(first, second, {"s1", "s2"})), (std::vector<std::string>{"a/old", "c/", "d/"}));
  // An empty scope selects nothing; it does not mean "no limit".
  EXPECT_TRUE(ConversationSummary::merge_in_scope(first, second, {}).empty());
  ShellAgent in_s1, elsewhere;
  in_s1.pane_id = "p1";
  in_s1.space_id = "s1";
  elsewhere.pane_id = "p2";
  elsewhere.space_id = "s3";
  // The agent out of scope is put first, so keeping the first element regardless would fail.
  const std::vector<ShellAgent> agents = {elsewhere, in_s1};
  const auto kept = ShellAgent::select_in_scope(agents, {"s1"});
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].pane_id, "p1");
}

// Only conversations of the listed spaces count, by exact space id, each with all its written files.
TEST(RecordWalks, WrittenFilesOfTheListedSpaces) {
  // All these conversations share the id "c" and repeat the path "f", so the total counts entries
  // and does not merge equal ids or paths.
  auto wrote = [](std::string space_id, std::size_t files) {
    ConversationSummary c = in_space("c", std::move(space_id));
    c.written_paths.assign(files, "f");
    return c;
  };
  const std::vector<ConversationSummary> conversations = {wrote("s1", 2), wrote("s2", 3), wrote("S1", 5), wrote("s1", 0),
                                                          wrote("", 7)};
  // For s1 and s2 the sum is 2 + 3 + 0 = 5. An empty set of spaces gives 0, while a set holding
  // the empty id matches the conversation whose space id is empty and gives 7.
  const struct {
    std::unordered_set<std::string> spaces;
    std::uint64_t total;
  } cases[] = {{{"s1"}, 2}, {{"s1", "s2"}, 5}, {{"S1"}, 5}, {{}, 0}, {{"s3"}, 0}, {{""}, 7}};
  for (const auto& c : cases)
    EXPECT_EQ(ConversationSummary::count_written_paths(conversations, c.spaces), c.total) << c.spaces.size();
}

TEST(RecordWalks, IdInATree) {
  // The ids lie at four depths, with "b" after the deepest branch, so the search must come back up
  // once a branch has failed. "a1 " shows that ids are not trimmed.
  const SpaceSummary tree = space("root", {}, {space("a", {}, {space("a1", {}, {space("deep")})}), space("b")});
  const struct {
    std::string_view id;
    bool found;
  } cases[] = {{"root", true}, {"a", true}, {"deep", true}, {"b", true}, {"B", false}, {"", false}, {"a1 ", false}};
  for (const auto& c : cases) EXPECT_EQ(records::SpaceSummary::has_id_in_tree(tree, c.id), c.found) << c.id;
  EXPECT_TRUE(records::SpaceSummary::has_id_in_tree(space(""), "")) << "an empty id matches only an empty id";
  EXPECT_FALSE(records::SpaceSummary::has_id_in_tree(space("x"), ""));
}

TEST(RecordWalks, TabIdsVisitASpaceBeforeItsChildren) {
  const std::vector<SpaceSummary> trees = {space("s1", {"t1"}, {space("s1a", {"dup", "t2"})}), space("s2", {"dup", "t3"})};
  // The set starts with an entry to show that ids are added to it and nothing is cleared first.
  // "dup" occurs in two trees and ends up in the set once.
  std::set<std::string> ids = {"kept"};
  SpaceSummary::insert_tree_tab_ids(trees, ids);
  EXPECT_EQ(ids, (std::set<std::string>{"kept", "t1", "dup", "t2", "t3"}));

  std::set<std::string> flat;
  const std::vector<TabSummary> first = trees[0].tabs, last = trees[1].tabs;
  // Takes a list of tabs, a list of trees and a second list of tabs: t1 comes from the first, dup
  // and t2 from the tree, dup and t3 from the last.
  SpaceSummary::insert_tab_ids(first, std::vector<SpaceSummary>{trees[0].children[0]}, last, flat);
  EXPECT_EQ(flat, (std::set<std::string>{"t1", "dup", "t2", "t3"}));
}

// A worktree or folder inside a repository resolves to the offered root that holds it; a space
// that is not offered never answers, even when it is the target itself.
TEST(RecordWalks, ListedSpaceHoldingTheTarget) {
  const std::vector<SpaceSummary> trees = {space("repo", {}, {space("wt", {}, {space("deep")})}), space("other"),
                                           space("hidden", {}, {space("in-hidden")})};
  const auto refs = SpaceSummary::collect_tree_refs(trees);
  // Pairs of id and shown name. "other" is listed first although most targets belong to "repo", so
  // the answer must come from the tree and not from the order of this list. The name "Repo" is not
  // accepted as a target.
  const std::vector<std::pair<std::string, std::string>> listed = {{"other", "Other"}, {"repo", "Repo"}};
  const struct {
    std::string_view target;
    const char* found;
  } cases[] = {{"repo", "repo"}, {"wt", "repo"},    {"deep", "repo"},     {"other", "other"},
               {"hidden", nullptr}, {"in-hidden", nullptr}, {"Repo", nullptr}, {"", nullptr}};
  for (const auto& c : cases) {
    // "deep" is reached through "wt", which is not listed, so the search has to go on up to
    // "repo". "in-hidden" has no listed space above it and gives null.
    const auto* got = IssueEntry::find_listed_space_step(refs, listed, c.target);
    if (!c.found) {
      EXPECT_EQ(got, nullptr) << c.target;
      // Rows that expect no answer end here, so the pointer is not read when it is null.
      continue;
    }
    ASSERT_NE(got, nullptr) << c.target;
    EXPECT_EQ(got->id, c.found) << c.target;
  }
}

TEST(RecordWalks, FirstPullRequestLinkInRunOrder) {
  IssueEntry plain, with_pr, later;
  plain.links = {IssueLink(IssueLink::Url{"https://example.com", std::nullopt})};
  with_pr.links = {IssueLink(IssueLink::Pr{"s1", 7, ""}), IssueLink(IssueLink::Pr{"s1", 8, ""})};
  later.links = {IssueLink(IssueLink::Pr{"s2", 1, ""})};
  // The runs are searched in argument order. The first has just a web link, which is passed over,
  // so the second run's request 1 wins over the third run's 7.
  EXPECT_EQ(IssueEntry::next_pr_link(std::vector{plain}, std::vector{later}, std::vector{with_pr})->number, 1u);
  // Within a run the entries go in order, and so do the links of an entry: 7 comes before 8, and a
  // match in the first run keeps the last one from being looked at.
  EXPECT_EQ(IssueEntry::next_pr_link(std::vector{plain, with_pr}, {}, std::vector{later})->number, 7u);
  EXPECT_FALSE(IssueEntry::next_pr_link(std::vector{plain}, {}, {}));
}

TEST(RecordWalks, LowestPaneRank) {
  // The waiting state is set just when a kind is given, so a plain idle pane has none at all.
  auto pane = [](std::optional<AgentActivity> activity, std::optional<WaitingKind> waiting = std::nullopt,
                 std::optional<std::string> conversation = std::nullopt) {
    PaneSummary p;
    p.id = "p";
    p.activity = activity;
    if (waiting) p.waiting = AgentWaiting{*waiting, "", std::nullopt, 0};
    p.conversation_id = std::move(conversation);
    return p;
  };
  // A conversation is idle and without attention unless a case says otherwise, so those that
  // should count as done need nothing more than finished steps.
  auto conversation = [](std::string id, std::vector<bool> steps, bool seen, AgentActivity activity = AgentActivity::Idle,
                         std::optional<AttentionKind> attention = std::nullopt) {
    ConversationSummary c;
    c.id = std::move(id);
    c.activity = activity;
    for (bool done : steps) c.steps.push_back({"step", done, false});
    c.seen = seen;
    c.attention = attention;
    return c;
  };
  // "done" is the one that counts as done and not seen. The others each have something that rules
  // this out: already seen, a step left, no steps, a pending question, or an activity other than
  // idle.
  const std::vector<ConversationSummary> conversations = {
      conversation("done", {true, true}, false),
      conversation("done-seen", {true}, true),
      conversation("half", {true, false}, false),
      conversation("no-steps", {}, false),
      conversation("asking", {true}, false, AgentActivity::Idle, AttentionKind::Question),
      conversation("busy", {true}, false, AgentActivity::Working),
  };
  using A = AgentActivity;
  // The lowest rank wins: 0 blocked, 1 working, 2 queued, 3 in the background, 4 done and not
  // seen, 5 plain idle. The start takes part in the comparison, so 9 drops to 5 for an idle pane
  // while 0 stays 0 beside a working one. For "busy" the pane is idle and its conversation is
  // working: that rules out 4 but does not give 1, because the working rank comes from the pane's
  // activity.
  const struct {
    const char* what;
    std::vector<PaneSummary> panes;
    std::uint8_t start;
    std::uint8_t rank;
  } cases[] = {
      {"no panes keep the start", {}, 3, 3},
      {"a pane without activity is passed over", {pane(std::nullopt)}, 7, 7},
      {"blocked wins over everything", {pane(A::Idle), pane(A::Working), pane(A::Blocked)}, 5, 0},
      {"working", {pane(A::Idle), pane(A::Working)}, 5, 1},
      {"queued", {pane(A::Idle, WaitingKind::Queued)}, 5, 2},
      {"in the background", {pane(A::Idle, WaitingKind::Background)}, 5, 3},
      {"waiting of another kind is plain idle", {pane(A::Idle, WaitingKind::Other)}, 9, 5},
      {"done and not seen", {pane(A::Idle, std::nullopt, "done")}, 5, 4},
      {"done and seen", {pane(A::Idle, std::nullopt, "done-seen")}, 5, 5},
      {"steps left", {pane(A::Idle, std::nullopt, "half")}, 5, 5},
      {"no steps is not done", {pane(A::Idle, std::nullopt, "no-steps")}, 5, 5},
      {"a question pending is not done", {pane(A::Idle, std::nullopt, "asking")}, 5, 5},
      {"the conversation's own activity counts", {pane(A::Idle, std::nullopt, "busy")}, 5, 5},
      {"unknown conversation", {pane(A::Idle, std::nullopt, "gone")}, 5, 5},
      {"a lower start stays", {pane(A::Working)}, 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TabSummary::lowest_pane_rank(c.panes, conversations, c.start), c.rank) << c.what;
}

TEST(RecordWalks, PullRequestStatesByAddress) {
  // The number is left at its default, so the numbers in the expected rows must come from the
  // references.
  auto request = [](std::string url, PullRequestStatus status) {
    PullRequestSummary r;
    r.url = std::move(url);
    r.status = status;
    return r;
  };
  PullRequestGroup first, second;
  first.pull_requests = {request("https://f/1", PullRequestStatus::Merged), request("https://f/2", PullRequestStatus::Draft)};
  // The same address in a later group does not decide: the first match does.
  second.pull_requests = {request("https://f/1", PullRequestStatus::Closed), request("https://f/3", PullRequestStatus::Closed),
                          request("https://f/4", PullRequestStatus::Open)};
  const std::vector<OpenedPullRequest> references = {
      {"https://f/1", 1}, {"https://f/2", 2}, {"https://f/3", 3}, {"https://f/4", 4}, {"https://f/9", 9}, {"HTTPS://F/3", 3}};
  EXPECT_EQ(state::pull_request::collect_pr_states(references, {first, second}),
            (std::vector<PullRequestBadge>{{1, "https://f/1", "MERGED", false},
                                           {2, "https://f/2", "OPEN", true},
                                           {3, "https://f/3", "CLOSED", false},
                                           {4, "https://f/4", "OPEN", false},
                                           {9, "https://f/9", "OPEN", false},
                                           {3, "HTTPS://F/3", "OPEN", false}}));
  // Nothing loaded: every request reads open, none a draft.
  for (const auto& row : state::pull_request::collect_pr_states(references, {})) {
    EXPECT_EQ(row.state, "OPEN") << row.url;
    EXPECT_FALSE(row.is_draft) << row.url;
  }
  ConversationSummary none;
  // A conversation without pull requests gives no rows, even when groups are loaded.
  EXPECT_TRUE(state::pull_request::conversation_pr_rows({first}, none).empty());
}

// A request named from a worktree's row is asked for under the space whose group lists it.
TEST(RecordWalks, APullRequestIsFoundUnderTheSpaceWhoseGroupListsIt) {
  // Each request is a number with, if given, the id of the space it is checked out in.
  auto group = [](std::string space, std::vector<std::pair<std::uint32_t, std::optional<std::string>>> requests) {
    PullRequestGroup g;
    g.space_id = std::move(space);
    for (auto& [number, checkout] : requests) {
      PullRequestSummary r;
      r.number = number;
      if (checkout) r.checkout = PullRequestCheckout{*checkout, "wt"};
      g.pull_requests.push_back(std::move(r));
    }
    return g;
  };
  // Number 100 is in both "web" and "api", so a number alone cannot settle which group is meant.
  const std::vector<PullRequestGroup> groups = {group("web", {{100, std::nullopt}}),
                                                group("api", {{100, std::nullopt}, {104, std::nullopt}}),
                                                group("infra", {{7, std::string("infra-k8s")}}),
                                                group("wt-own", {{55, std::nullopt}})};
  // `space` is where the request was named, `holder` the space of the repository it belongs to,
  // and `found` the space to ask under.
  struct Case {
    const char* what;
    const char* space;
    const char* holder;
    std::uint32_t number;
    const char* found;
  };
  // A group of the space itself that lists the number wins over the holder's. A request checked
  // out in the space also decides, so 7 resolves to "infra" although "elsewhere" is the holder.
  // Without any match the named space comes back unchanged: 104 from "web-dark" stays there,
  // because "web" lists just 100, and the 104 under "api" is not considered.
  const Case cases[] = {
      {"a worktree's request is its repository's", "api-login", "api", 100, "api"},
      {"the same number of another repository does not count", "api-login", "api", 104, "api"},
      {"a space whose own group lists it keeps it", "web", "web", 100, "web"},
      {"a worktree with a group of its own keeps it", "wt-own", "wt-parent", 55, "wt-own"},
      {"the request checked out in the space decides", "infra-k8s", "elsewhere", 7, "infra"},
      {"a number no group lists stays where it was named", "api-login", "api", 9, "api-login"},
      {"a holder that lists nothing of it does not take it", "web-dark", "web", 104, "web-dark"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(state::pull_request::pull_request_space(groups, c.space, c.holder, c.number), c.found) << c.what;
  EXPECT_EQ(state::pull_request::pull_request_space({}, "api-login", "api", 100), "api-login") << "nothing loaded";
}

}  // namespace
