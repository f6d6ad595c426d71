/*
 * Checks how the sidebar picks, orders and joins what it lists: sections, conversations, blocked
 * agents, repositories, status marks, space trees, running things and pull request groups. Several
 * of the functions return pointers into their input rather than copies, so the tests keep the
 * input vectors alive and unchanged while they read the results. The joins are checked by address,
 * which shows exactly which of several like records was taken.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

#include "records/record_walks.hpp"
#include "views/model/pr_card/pr_card.hpp"
#include "views/model/spaces/space_lists.hpp"
#include "views/blocks/status.hpp"
#include "views/model/strings/text_lists.hpp"
#include "views/sidebar/detail/sidebar_order.hpp"
#include "views/common/inbox_badge/held_message_menu.hpp"
#include "views/sidebar/sidebar.hpp"

namespace sidebar_test {

namespace {

using namespace views::order::sidebar;
using views::sidebar::Sidebar;

records::ConversationSummary in_tab(std::string id, std::optional<std::pair<std::uint32_t, std::uint32_t>> tab,
                                    std::string space = "s") {
  records::ConversationSummary c;
  c.id = std::move(id);
  c.space_id = std::move(space);
  if (tab) {
    c.tab = records::ConversationTab{};
    c.tab->number = tab->first;
    c.tab->pane = tab->second;
  }
  return c;
}

TEST(SidebarOrders, SectionsFoldsAndConversationsByTab) {
  // An unknown name such as "nonsense" hides nothing, and the sections that are left keep their
  // order.
  const std::vector<std::string> hidden = {"agents", "running", "nonsense"};
  EXPECT_EQ(Sidebar::select_visible_sections(hidden), (std::vector<SidebarSection>{SidebarSection::Spaces, SidebarSection::Pulls}));
  const std::vector<std::string> collapsed = {"b", "a", "ab", "a"};
  EXPECT_EQ(Sidebar::collect_collapsed_keys_in_order(collapsed), (std::set<std::string>{"a", "ab", "b"}));

  // The numbered ids spell out tab and pane. "out" has the lowest numbers of all, so it would lead
  // the list if the scope let in another space. Sorting goes by tab number, then by pane, and a
  // conversation without a tab comes last.
  const std::vector<records::ConversationSummary> cs = {
      in_tab("2.1", std::pair{2u, 1u}), in_tab("1.3", std::pair{1u, 3u}), in_tab("none", std::nullopt),
      in_tab("out", std::pair{0u, 0u}, "elsewhere"), in_tab("1.1", std::pair{1u, 1u}),
  };
  auto scoped = Sidebar::select_scope_conversations(cs, {{"s", std::nullopt}});
  Sidebar::sort_conversations_by_tab(scoped);
  std::vector<std::string> ids;
  for (const auto* c : scoped) ids.push_back(c->id);
  EXPECT_EQ(ids, (std::vector<std::string>{"1.1", "1.3", "2.1", "none"}));

  // The number is the sort key. Plain < gives NaN no consistent place, which breaks what a
  // standard sort requires, so the order has to place it itself, at the end. The two rows at 2.0
  // stay as they came.
  const std::vector<views::inbox_badge::HeldMessageRow> held = {
      {"late", "", "", 5.5}, {"first", "", "", 2.0}, {"nan", "", "", std::numeric_limits<double>::quiet_NaN()},
      {"second", "", "", 2.0}, {"negative", "", "", -0.0}};
  ids.clear();
  for (const auto* r : Sidebar::order_held_messages(held)) ids.push_back(r->id);
  EXPECT_EQ(ids, (std::vector<std::string>{"negative", "first", "second", "late", "nan"}));
}

TEST(SidebarOrders, BlockedAgentsAndTheirKeys) {
  std::vector<records::ConversationSummary> cs(2);
  cs[0].id = "c1";
  cs[0].title = "Fix it";
  cs[0].activity = records::AgentActivity::Blocked;
  cs[1].id = "c2";
  std::vector<records::ShellAgent> agents(2);
  agents[0].pane_id = "p1";
  agents[0].tool = "coder";
  agents[0].location = "2";
  agents[0].activity = records::AgentActivity::Blocked;
  // The copy is made before any title or tab name is set, and it keeps pane p1. Two rows therefore
  // share the key "pane:p1", and the key set at the end has two members for three rows.
  agents[1] = agents[0];
  // A terminal agent is titled by its tab's name, else its tool, never by what it calls itself;
  // a conversation without a summary has an empty detail.
  agents[0].title = "Deploying";
  agents[1].tab_name = "Build";
  agents[1].title = "Deploying";
  records::ShellAgent idle = agents[0];
  idle.pane_id = "p-idle";
  idle.tab_name = "Idle tab";
  idle.activity = records::AgentActivity::Idle;
  agents.insert(agents.begin() + 1, idle);
  const auto rows = Sidebar::collect_blocked_agent_rows(cs, agents);
  using Row = views::sidebar::BlockedAgentRow;
  // Conversations come before terminal agents, and the prefix of the key keeps a conversation id
  // from clashing with an equal pane id.
  EXPECT_EQ(rows, (std::vector<Row>{{"conversation:c1", "Fix it", ""},
                                    {"pane:p1", "coder", "In a terminal, tab 2"},
                                    {"pane:p1", "Build", "In a terminal, tab 2"}}));
  EXPECT_EQ(views::sidebar::collect_blocked_keys(rows), (std::unordered_set<std::string>{"conversation:c1", "pane:p1"}));
}

TEST(SidebarOrders, DiscoveredRepositoriesByModeAndToggle) {
  std::vector<records::DiscoveredRepository> repos(3);
  repos[0].path = "added";
  repos[0].space_id = "s";
  repos[1].path = "hidden";
  repos[1].hidden = true;
  repos[2].path = "plain";
  const auto paths = [&](records::DiscoveryMode mode, bool toggle) {
    std::vector<std::string> out;
    for (const auto* r : Sidebar::select_discovered_repositories(repos, mode, toggle)) out.push_back(r->path);
    return out;
  };
  // The two arguments act separately: the mode decides on repositories that already belong to a
  // space, the toggle on hidden ones. "plain" has neither mark and passes in all four calls, and
  // the input order is kept.
  EXPECT_EQ(paths(records::DiscoveryMode::Curated, false), (std::vector<std::string>{"plain"}));
  EXPECT_EQ(paths(records::DiscoveryMode::All, false), (std::vector<std::string>{"added", "plain"}));
  EXPECT_EQ(paths(records::DiscoveryMode::Curated, true), (std::vector<std::string>{"hidden", "plain"}));
  EXPECT_EQ(paths(records::DiscoveryMode::All, true), (std::vector<std::string>{"added", "hidden", "plain"}));
}

TEST(SidebarOrders, MarkersLinesBadgesAndStatusTexts) {
  {
    using views::ui::collect_marker_dots;
    using views::ui::MarkerDot;
    using A = records::AgentActivity;
    // Counts are (working, idle, blocked, done); blocked discs first, three at most.
    EXPECT_EQ(collect_marker_dots({0, 5, 1, 0}), (std::vector<MarkerDot>{{A::Blocked, false}, {A::Idle, false}, {A::Idle, false}}));
    // The two working agents come first and leave one place, so just one of the four done agents
    // is shown. It appears as Idle with the flag set.
    EXPECT_EQ(collect_marker_dots({2, 0, 0, 4}), (std::vector<MarkerDot>{{A::Working, false}, {A::Working, false}, {A::Idle, true}}));
    EXPECT_EQ(collect_marker_dots({0, 0, 0, 1}), (std::vector<MarkerDot>{{A::Idle, true}}));
    EXPECT_TRUE(collect_marker_dots({}).empty());
  }

  // The carriage return goes with the trimming, and a line left empty by it is dropped.
  EXPECT_EQ(::strings::collect_trimmed_lines("  a \r\n\n b"), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(::strings::collect_trimmed_lines(" \n\t").empty());

  records::PullRequestSummary pr;
  pr.checks = records::ChecksState::Pending;
  EXPECT_EQ(Sidebar::collect_pull_status_texts(pr), (std::vector<std::string>{"Checks running"}));
  pr.review_decision = records::ReviewDecision::Approved;
  pr.checks = records::ChecksState::Failing;
  EXPECT_EQ(Sidebar::collect_pull_status_texts(pr), (std::vector<std::string>{"Checks failing", "Approved"}));
  // The failing checks and the approval are still set here, so the empty result comes from the
  // merged status alone.
  pr.status = records::PullRequestStatus::Merged;
  EXPECT_TRUE(Sidebar::collect_pull_status_texts(pr).empty());

  const std::vector<records::PullRequestReview> reviews = {{"ana", records::ReviewVerdict::Approved},
                                                           {"ben", records::ReviewVerdict::Commented}};
  EXPECT_EQ(state::pr_card::collect_reviewer_names(reviews, true), (std::vector<std::string_view>{"ana"}));
  EXPECT_EQ(state::pr_card::collect_reviewer_names(reviews, false), (std::vector<std::string_view>{"ana", "ben"}));
}

TEST(SidebarOrders, SpaceTreesRepositoryRootsAndRunningThings) {
  records::SpaceSummary a, b, c, d;
  a.id = "A";
  b.id = "B";
  c.id = "C";
  d.id = "D";
  a.git = records::GitInfo{};
  a.git->is_root = true;
  b.kind = records::SpaceKind::Worktree;
  b.git = records::GitInfo{};
  b.git->is_root = true;
  b.git->linked_worktree = true;
  c.kind = records::SpaceKind::Brain;
  c.git = a.git;
  // Children are held by value, so the tree is built from the innermost space outward. A change to
  // c after this line would not reach the copy inside b.
  b.children = {c};
  a.children = {b};
  const std::vector<records::SpaceSummary> top = {a, d};
  const auto tree = records::SpaceSummary::collect_tree_refs(top);
  std::vector<std::string> ids;
  for (const auto* s : tree) ids.push_back(s->id);
  EXPECT_EQ(ids, (std::vector<std::string>{"A", "B", "C", "D"}));
  // B and C also carry a git root, but B is a linked worktree and C a brain, and D has no git
  // info, so only A is left.
  EXPECT_EQ(records::SpaceSummary::select_repository_roots(tree), (std::vector<std::pair<std::string, std::string>>{{"A", ""}}));

  records::SpaceRunning r;
  r.space_id = "A";
  r.processes.resize(2);
  r.processes[0].vasdel = std::string("heavy queue");
  r.containers.resize(1);
  r.builds.resize(1);
  const std::vector<records::SpaceRunning> running = {r};
  const auto kinds = [&](bool own) {
    std::vector<int> out;
    for (const auto& t : Sidebar::collect_running_things(running, own)) out.push_back(t.kind);
    return out;
  };
  // The two processes differ only in vasdel, so that field is what makes one of them drop out when
  // the flag is false. Kind 0 stands for a process.
  EXPECT_EQ(kinds(false), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(kinds(true), (std::vector<int>{0, 0, 1, 2}));
  const std::vector<const records::SpaceSummary*> listed = {&top[1], &top[0]};
  const std::vector<records::SpaceRunning> two = {r, r};
  const auto joined = Sidebar::join_spaces_with_running(listed, two);
  ASSERT_EQ(joined.size(), 1u);
  // Both records are equal copies, so only the address tells that the first was taken. D is listed
  // ahead of A but has no record, so it gets no pair.
  EXPECT_EQ(joined[0].second, &two[0]);

  // One space at a time: the first record that names it, none for a space no record names.
  records::SpaceRunning other;
  other.space_id = "B";
  const std::vector<records::SpaceRunning> mixed = {other, r, r};
  const struct {
    const records::SpaceSummary* space;
    const records::SpaceRunning* record;
  } cases[] = {{&top[0], &mixed[1]}, {&top[0].children[0], &mixed[0]}, {&top[1], nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.space->id);
    const auto pair = Sidebar::pair_space_with_running(mixed, c.space);
    ASSERT_EQ(pair.has_value(), c.record != nullptr);
    if (pair) {
      EXPECT_EQ(*pair, (SpaceRunningPair{c.space, c.record}));
    }
  }
  EXPECT_FALSE(Sidebar::pair_space_with_running({}, &top[0]));
  // Joined, each listed space takes the first record that names it, in the spaces' order.
  const std::vector<const records::SpaceSummary*> three = {&top[1], &top[0].children[0], &top[0]};
  EXPECT_EQ(Sidebar::join_spaces_with_running(three, mixed),
            (std::vector<SpaceRunningPair>{{&top[0].children[0], &mixed[0]}, {&top[0], &mixed[1]}}));
}

TEST(SidebarOrders, PullGroupsJoinTheirSpacesAndTheFailedOnesGetErrorRows) {
  std::vector<records::SpaceSummary> spaces(3);
  spaces[0].id = "a";
  spaces[1].id = "b";
  spaces[2].id = "c";
  std::vector<records::PullRequestGroup> groups(4);
  groups[0].space_id = "c";
  groups[0].error = "rate limited";
  groups[1].space_id = "a";
  groups[2].space_id = "a";  // a second group of one space does not count
  groups[2].error = "ignored";
  groups[3].space_id = "gone";  // no listed space
  const std::vector<const records::SpaceSummary*> listed = {&spaces[0], &spaces[1], &spaces[2]};
  const auto pairs = Sidebar::join_spaces_with_pull_groups(listed, groups);
  // Pairs follow the order of the spaces, not of the groups: a takes groups[1], then c takes
  // groups[0]. b has no group and is left out.
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0], (SpacePullGroupPair{&spaces[0], &groups[1]}));
  EXPECT_EQ(pairs[1], (SpacePullGroupPair{&spaces[2], &groups[0]}));
  const auto failed = Sidebar::select_spaces_with_pull_error(pairs);
  ASSERT_EQ(failed.size(), 1u);
  // The result points into pairs, so that vector must stay unchanged while it is read. The error
  // on groups[2] cannot show up here, because that group was never paired.
  EXPECT_EQ(failed[0], &pairs[1]);
  EXPECT_TRUE(Sidebar::select_spaces_with_pull_error({}).empty());
}

}  // namespace

}  // namespace sidebar_test
