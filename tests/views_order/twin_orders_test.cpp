// How the board orders two cards of one place, its counts' words, and the codebase layout's order
// of nodes by position.
#include <gtest/gtest.h>

#include <cmath>

#include "views/codebase_graph/codebase_layout/codebase_layout.hpp"
#include "views/model/agent_board/agent_board.hpp"

namespace {

TEST(Orders, BoardCards) {
  using namespace state::agent_board;
  EXPECT_EQ(status_counts_text(1, 3, 0, 2), "1 needs you \u00b7 3 working \u00b7 2 done");
  EXPECT_EQ(status_counts_text(2, 0, 1, 0), "2 need you \u00b7 1 idle");
  EXPECT_EQ(status_counts_text(0, 0, 0, 0), "");
  EXPECT_EQ(views::ui::describe_agent_counts(1, 0, 3), "1 needs you \u00b7 3 idle");
  EXPECT_EQ(views::ui::describe_agent_counts(2, 5, 0), "2 need you \u00b7 5 working");
  EXPECT_EQ(views::ui::describe_agent_counts(0, 0, 0), "");
  const std::vector<BoardRow> rows{{-0.0}, {0.0}, {5.0}};
  const BoardCard g_neg = GroupCard{{4, 2}, 0}, g_pos = GroupCard{{2, 9}, 1}, g_late = GroupCard{{2}, 2};
  EXPECT_TRUE(card_sorts_before_twin(g_neg, g_pos, rows));
  EXPECT_FALSE(card_sorts_before_twin(g_pos, g_neg, rows));
  EXPECT_TRUE(card_sorts_before_twin(SingleCard{2}, g_late, rows));
  EXPECT_TRUE(card_sorts_before_twin(SingleCard{1}, g_neg, rows));
  EXPECT_TRUE(card_sorts_before_twin(SingleCard{1}, GroupCard{{}, 0}, rows));
}

TEST(Orders, LayoutNodes) {
  const state::codebase_layout::Positions pos{{1, 2.0}, {2, 2.0}, {3, std::nan("")}, {4, 1.0}};
  EXPECT_FALSE(state::codebase_layout::is_node_before(1, 2, pos));
  EXPECT_FALSE(state::codebase_layout::is_node_before(3, 1, pos));
  EXPECT_TRUE(state::codebase_layout::is_node_before(4, 1, pos));
}

}  // namespace
