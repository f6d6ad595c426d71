// How the board orders two cards of one place, its counts' words, and the codebase layout's order
// of nodes by position.
#include <gtest/gtest.h>

#include <cmath>

#include "views/codebase_graph/codebase_layout/codebase_layout.hpp"
#include "views/model/agent_board/agent_board.hpp"
#include "views/model/agent_board/board_order.hpp"

namespace {

TEST(Orders, BoardCards) {
  using namespace state::agent_board;
  EXPECT_EQ(status_counts_text(1, 3, 0, 2), "1 needs you \u00b7 3 working \u00b7 2 done");
  EXPECT_EQ(status_counts_text(2, 0, 1, 0), "2 need you \u00b7 1 idle");
  EXPECT_EQ(status_counts_text(0, 0, 0, 0), "");
  EXPECT_EQ(views::ui::describe_agent_counts(1, 0, 3), "1 needs you \u00b7 3 idle");
  EXPECT_EQ(views::ui::describe_agent_counts(2, 5, 0), "2 need you \u00b7 5 working");
  EXPECT_EQ(views::ui::describe_agent_counts(0, 0, 0), "");
  // An issue card goes by its agents' first row, then by its issue's position, an agent card's
  // counting as 0: -0.0 before +0.0, and an issue card without agents after every other.
  std::vector<records::IssueEntry> issues(3);
  issues[0].position = -0.0;
  issues[1].position = 0.0;
  issues[2].position = 5.0;
  const auto card = [](std::vector<std::size_t> agents, std::optional<std::size_t> issue) {
    BoardCard c;
    c.agents = std::move(agents);
    c.issue = issue;
    return c;
  };
  const auto agent = [&card](std::size_t row) { return card({row}, std::nullopt); };
  const BoardCard g_neg = card({4, 2}, 0), g_pos = card({2, 9}, 1), g_late = card({2}, 2), no_agents = card({}, 0);
  EXPECT_TRUE(card_sorts_before_twin(g_neg, g_pos, issues));
  EXPECT_FALSE(card_sorts_before_twin(g_pos, g_neg, issues));
  EXPECT_TRUE(card_sorts_before_twin(agent(2), g_late, issues));
  EXPECT_TRUE(card_sorts_before_twin(agent(1), g_neg, issues));
  EXPECT_TRUE(card_sorts_before_twin(agent(1), no_agents, issues));
  for (const auto* c : {&g_neg, &g_pos, &g_late, &no_agents})
    EXPECT_EQ(card_sorts_before_twin(*c, g_pos, issues), card_sorts_before(*c, g_pos, issues));
}

TEST(Orders, LayoutNodes) {
  const state::codebase_layout::Positions pos{{1, 2.0}, {2, 2.0}, {3, std::nan("")}, {4, 1.0}};
  EXPECT_FALSE(state::codebase_layout::is_node_before(1, 2, pos));
  EXPECT_FALSE(state::codebase_layout::is_node_before(3, 1, pos));
  EXPECT_TRUE(state::codebase_layout::is_node_before(4, 1, pos));
}

}  // namespace
