// The text style of each block kind and the alignment row of a table.
#include <gtest/gtest.h>

#include "views/model/blocks/blocks.hpp"

namespace {

TEST(BlockStyles, ByKindAndPayload) {
  using state::blocks::TextTone;
  using S = state::blocks::BlockTextStyle;
  // The second argument picks the size within a kind: kind 1 gets 30 over 38 for a payload of 1,
  // while a payload of 7 still gets a style, 14 over 24.
  EXPECT_EQ(state::blocks::block_text_style(1, 1), (S{30, 38, 600, TextTone::Fg, false}));
  EXPECT_EQ(state::blocks::block_text_style(1, 7), (S{14, 24, 600, TextTone::Fg, false}));
  EXPECT_EQ(state::blocks::block_text_style(4, 3), (S{15, 28, 400, TextTone::FgFaint, false}));
  EXPECT_EQ(state::blocks::block_text_style(4, 2), (S{15, 28, 400, TextTone::FgMuted, false}));
  EXPECT_EQ(state::blocks::block_text_style(5, 0), (S{15, 28, 400, TextTone::FgSubtle, false}));
  EXPECT_EQ(state::blocks::block_text_style(9, 0), (S{13, 24, 400, TextTone::FgMuted, true}));
  // The third argument scales size and line height but not the weight: 13 becomes 19.5 and 24
  // becomes 36 at 1.5, while 400 stays.
  EXPECT_EQ(state::blocks::block_text_style(6, 0, 1.5f), (S{19.5f, 36, 400, TextTone::FgMuted, true}));
  // Surrounding blanks and letter case are ignored, but the kind must be 6 and the whole word must
  // match, so "mermaidjs" fails.
  EXPECT_TRUE(state::blocks::is_mermaid_language(6, "  Mermaid\n"));
  EXPECT_FALSE(state::blocks::is_mermaid_language(5, "mermaid"));
  EXPECT_FALSE(state::blocks::is_mermaid_language(6, "mermaidjs"));
}

TEST(BlockStyles, AlignmentRows) {
  using A = state::blocks::ColumnAlign;
  EXPECT_EQ(state::blocks::parse_alignment_cells({"---", ":--", "--:", ":-:"}),
            (std::vector<A>{A::None, A::Left, A::Right, A::Center}));
  // One bad cell rejects the whole row: ":" has no dash, so the valid "---" beside it is not
  // returned either.
  EXPECT_EQ(state::blocks::parse_alignment_cells({"---", ":"}), std::nullopt);
  EXPECT_EQ(state::blocks::parse_alignment_cells({""}), std::nullopt);
  EXPECT_EQ(state::blocks::parse_alignment_cells({"-x-"}), std::nullopt);
}

}  // namespace
