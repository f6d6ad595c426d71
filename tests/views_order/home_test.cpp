/*
 * Checks how the home page picks and orders conversations, pull requests and documents. Selections
 * hand back pointers into the lists they are given, so those lists must outlive the results. For
 * conversations the order of calls matters: open terminals are selected and sorted, then split
 * into blocked and working, and the ids of those two sections are kept out of the recent one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "views/pages/home/home_order.hpp"
#include "views/pages/home/home_page.hpp"

namespace home_test {

namespace {

using namespace views::order::home;
using views::pages::home::HomePage;
using records::AgentActivity;

records::ConversationSummary conversation(std::string id, std::string space, AgentActivity activity, bool open,
                                          std::int64_t at) {
  records::ConversationSummary c;
  c.id = std::move(id);
  c.space_id = std::move(space);
  c.activity = activity;
  c.terminal_open = open;
  c.last_activity_at = at;
  return c;
}

std::vector<std::string> ids(const ConversationRefs& refs) {
  std::vector<std::string> out;
  for (const auto* c : refs) out.push_back(c->id);
  return out;
}

// "elsewhere" is the newest at 99 but appears in no section, since its space is not in the set.
// "closed-blocked" fails the open-terminal selection, which leaves it free for the recent section.
TEST(HomeOrders, SectionsNeverRepeatAConversationAndKeepTheNewestSix) {
  std::vector<records::ConversationSummary> cs = {
      conversation("closed-blocked", "s", AgentActivity::Blocked, false, 50),
      conversation("blocked-old", "s", AgentActivity::Blocked, true, 1),
      conversation("blocked-new", "s", AgentActivity::Blocked, true, 9),
      conversation("elsewhere", "other", AgentActivity::Blocked, true, 99),
      conversation("working", "s", AgentActivity::Working, true, 5),
  };
  // With "closed-blocked" these make eight candidates for six places, so idle-5 and idle-6 fall
  // off.
  for (int i = 0; i < 7; ++i) cs.push_back(conversation("idle-" + std::to_string(i), "s", AgentActivity::Idle, true, 10));
  const std::unordered_set<std::string> spaces = {"s"};
  auto open = HomePage::select_open_terminal_conversations(cs, spaces);
  // Sorted before the split, so that blocked-new at 9 precedes blocked-old at 1 although the list
  // has them the other way round.
  records::ConversationSummary::sort_refs_by_last_activity(open);
  const auto blocked = HomePage::select_blocked_conversations(open);
  const auto working = HomePage::select_working_conversations(open);
  EXPECT_EQ(ids(blocked), (std::vector<std::string>{"blocked-new", "blocked-old"}));
  EXPECT_EQ(ids(working), (std::vector<std::string>{"working"}));
  const auto recent = HomePage::select_recent_conversations(cs, spaces, HomePage::collect_shown_conversation_ids(blocked, working));
  // The closed blocked one is recent (newest), then equal times in host order, cut at 6.
  EXPECT_EQ(ids(recent), (std::vector<std::string>{"closed-blocked", "idle-0", "idle-1", "idle-2", "idle-3", "idle-4"}));
}

TEST(HomeOrders, OpenRequestsAndDocuments) {
  records::PullRequestGroup g1, g2;
  g1.space_id = "a";
  g2.space_id = "b";
  const auto pr = [](records::PullRequestStatus s, std::int64_t at) {
    records::PullRequestSummary p;
    p.status = s;
    p.updated_at = at;
    return p;
  };
  g1.pull_requests = {pr(records::PullRequestStatus::Merged, 9), pr(records::PullRequestStatus::Open, 1),
                      pr(records::PullRequestStatus::Draft, 5)};
  g2.pull_requests = {pr(records::PullRequestStatus::Closed, 9), pr(records::PullRequestStatus::Open, 5)};
  const std::vector<records::PullRequestGroup> groups = {g1, g2};
  // Merged and Closed drop out while Draft counts as open, so five requests become three. Each
  // result pairs a pointer to the request with one to its space id.
  auto open = HomePage::collect_open_pull_requests(groups);
  HomePage::sort_pull_requests_by_update(open);
  ASSERT_EQ(open.size(), 3u);
  EXPECT_EQ(*open[0].second, "a");  // the draft at 5, then b's at 5 (group order), then a's at 1
  EXPECT_EQ(*open[1].second, "b");
  EXPECT_EQ(open[2].first->updated_at, 1);

  std::vector<records::DocumentEntry> docs(8);
  for (std::size_t i = 0; i < docs.size(); ++i) {
    docs[i].id = "d" + std::to_string(i);
    docs[i].updated_at = static_cast<std::int64_t>(i);
  }
  // d7 has the latest time, so d6 coming first shows that the folder was left out and not just
  // sorted lower.
  docs[7].kind = records::DocumentKind::Folder;
  auto shown = HomePage::select_documents(docs);
  records::DocumentEntry::insertion_sort_by_updated_at(shown);
  // All seven remaining documents come back: the cut at six belongs to recent conversations, not
  // to this selection.
  ASSERT_EQ(shown.size(), 7u);
  EXPECT_EQ(shown.front()->id, "d6");  // the folder is never a recent document
}

}  // namespace

}  // namespace home_test
