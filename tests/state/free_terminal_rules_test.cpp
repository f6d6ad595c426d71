// What a free terminal's folder offers: its space, or to make one of it.
#include <gtest/gtest.h>

#include "views/model/free_terminal/free_terminal_rules.hpp"

namespace {

TEST(RowHelpers, SpaceActions) {
  using views::free_terminal::space_action_label;
  EXPECT_EQ(space_action_label("/src/api//", {"/src/web", "/src/api"}), "Open in space");
  EXPECT_EQ(space_action_label("C:\\src\\", {"C:\\src"}), "Make this folder a space");
  EXPECT_EQ(space_action_label("/src", {}), "Make this folder a space");
}

}  // namespace
