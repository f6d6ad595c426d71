// The badges kept for each conversation that opened pull requests, looked up among the loaded ones.
#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "views/root/app/app_walks.hpp"

namespace app_walks_test {

namespace {

// The map is seeded before the call, so one run covers three outcomes: c1 gains an entry, c2 lists
// no pull requests and keeps what it had, and c3 has its old entry replaced rather than appended
// to.
TEST(ConversationPullRequests, EntriesOnlyForConversationsThatOpenedAny) {
  records::PullRequestGroup group;
  records::PullRequestSummary merged;
  merged.url = "https://f/7";
  merged.status = records::PullRequestStatus::Merged;
  group.pull_requests = {merged};
  records::ConversationSummary with, without, again;
  with.id = "c1";
  // The group's summary sets a url and a status but no number, so the url is what joins the two.
  // Number 7 takes MERGED from it; number 8 has no loaded summary and falls back to OPEN.
  with.pull_requests = {{"https://f/7", 7}, {"https://f/8", 8}};
  without.id = "c2";
  again.id = "c3";
  again.pull_requests = {{"https://f/8", 8}};
  std::unordered_map<std::string, std::vector<records::PullRequestBadge>> map = {
      {"c2", {{1, "kept", "CLOSED", false}}}, {"c3", {{1, "replaced", "CLOSED", false}}}};
  views::app::collect_conversation_pull_requests({with, without, again}, {group}, map);
  EXPECT_EQ(map.at("c1"), (std::vector<records::PullRequestBadge>{{7, "https://f/7", "MERGED", false},
                                                                  {8, "https://f/8", "OPEN", false}}));
  EXPECT_EQ(map.at("c2").front().url, "kept") << "no references: the earlier entry stays";
  EXPECT_EQ(map.at("c3"), (std::vector<records::PullRequestBadge>{{8, "https://f/8", "OPEN", false}}));
  EXPECT_EQ(map.size(), 3u);
}

}  // namespace

}  // namespace app_walks_test
