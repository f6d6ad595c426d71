// The agents a conversation refers to, and the blocked ones among them.
#include <gtest/gtest.h>

#include "views/sidebar/detail/agent_refs.hpp"
#include "views/sidebar/sidebar.hpp"

namespace {

using records::AgentActivity;

TEST(AgentRefs, ConversationsFirstThenTerminalAgentsAndTheBlockedOnes) {
  auto conversation = [](std::string id, AgentActivity activity, std::optional<std::string> summary) {
    records::ConversationSummary c;
    // Copied rather than moved, because the title is still built from `id` afterwards: "c2" gives
    // "Task c2".
    c.id = id;
    c.title = "Task " + id;
    c.activity = activity;
    c.summary = std::move(summary);
    return c;
  };
  // Every terminal agent shares one tool and location, so rows can differ only by pane, activity
  // and title.
  auto shell = [](std::string pane, AgentActivity activity, std::optional<std::string> title) {
    records::ShellAgent a;
    a.pane_id = std::move(pane);
    a.tool = "coder";
    a.location = "2 › 1";
    a.activity = activity;
    a.title = std::move(title);
    return a;
  };
  const std::vector<records::ConversationSummary> conversations = {
      conversation("c1", AgentActivity::Working, std::nullopt), conversation("c2", AgentActivity::Blocked, "Asks to push"),
      conversation("c3", AgentActivity::Blocked, std::nullopt)};
  const std::vector<records::ShellAgent> agents = {shell("p1", AgentActivity::Blocked, std::nullopt),
                                                   shell("p2", AgentActivity::Idle, "idle one"),
                                                   shell("p3", AgentActivity::Blocked, "Deploy")};

  const auto refs = views::sidebar::Sidebar::collect_agent_refs(conversations, agents);
  // Fatal on a mismatch, since the checks after it index into `refs`. Three conversations come
  // first, so index 3 is the first terminal agent. Comparing addresses shows that the refs point
  // into the caller's vectors, which must therefore outlive them.
  ASSERT_EQ(refs.size(), 6u);
  EXPECT_EQ(std::get<const records::ConversationSummary*>(refs[0]), &conversations[0]);
  EXPECT_EQ(std::get<const records::ShellAgent*>(refs[3]), &agents[0]);
  EXPECT_TRUE(views::sidebar::Sidebar::collect_agent_refs({}, {}).empty());

  using Row = views::sidebar::BlockedAgentRow;
  std::vector<Row> walked;
  views::sidebar::BlockedAgentRows all(conversations, agents);
  while (auto row = next_blocked_agent_row(all)) walked.push_back(std::move(*row));
  // "c1" is working and "p2" idle, so neither gets a row. "c3" has no summary and its detail stays
  // empty, while "p1" has no title and is named by its tool, "coder".
  EXPECT_EQ(walked,
            (std::vector<Row>{{"conversation:c2", "Task c2", "Asks to push"},
                              {"conversation:c3", "Task c3", std::nullopt},
                              {"pane:p1", "coder", "In a terminal, tab 2 › 1"},
                              {"pane:p3", "Deploy", "In a terminal, tab 2 › 1"}}));
  const std::vector<records::ShellAgent> no_agents;
  views::sidebar::BlockedAgentRows none(conversations, no_agents);
  // Without terminal agents only "c2" and "c3" yield rows, so the third call is the first to come
  // back empty.
  ASSERT_TRUE(next_blocked_agent_row(none));
  ASSERT_TRUE(next_blocked_agent_row(none));
  EXPECT_FALSE(next_blocked_agent_row(none));
  EXPECT_FALSE(next_blocked_agent_row(none));  // stays ended
}

}  // namespace
