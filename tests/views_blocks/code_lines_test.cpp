// A code view's lines: segments joined with their colours, highlighted lines and the widest, a
// code block from its record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "views/blocks/code_view.hpp"

namespace code_lines_test {

namespace {

using views::code_view::ColorRun;
using views::code_view::HighlightedLine;
using views::code_view::WidestLine;

// The join test passes this in as the default colour, but build_code_block is never given it, so
// the code block test also pins the builder's own fallback to 0x888888.
constexpr std::uint32_t kGrey = 0x888888;

TEST(CodeLines, SegmentsJoinWithTheirColours) {
  const struct {
    const char* what;
    std::vector<records::DiffToken> segments;
    std::string text;
    // Each run is {start, end, colour} with the end exclusive, in offsets of the joined text after
    // tabs are expanded: "let" then " x" gives 0 to 3 and 3 to 5.
    std::vector<ColorRun> runs;
  } cases[] = {
      {"colours as written, either case", {{"let", "#C678dd"}, {" x", "#abb2bf"}}, "let x", {{0, 3, 0xc678dd}, {3, 5, 0xabb2bf}}},
      {"a tab is four spaces and the run covers them", {{"\tx", "#112233"}}, "    x", {{0, 5, 0x112233}}},
      {"an empty segment adds no run", {{"a", "#000001"}, {"", "#ffffff"}, {"b", ""}}, "ab", {{0, 1, 1}, {1, 2, kGrey}}},
      {"anything but # and six hex digits is the default",
       {{"1", "#fff"}, {"2", "#1234567"}, {"3", "#12345g"}, {"4", "red"}, {"5", "#+1234"}},
       "12345",
       {{0, 1, kGrey}, {1, 2, kGrey}, {2, 3, kGrey}, {3, 4, kGrey}, {4, 5, kGrey}}},
      {"a leading + reads as the number's sign", {{"6", "#+12345"}, {"7", "#-12345"}}, "67", {{0, 1, 0x012345}, {1, 2, kGrey}}},
      {"runs are byte ranges", {{"é", "#010203"}, {"z", "#040506"}}, "éz", {{0, 2, 0x010203}, {2, 3, 0x040506}}},
      {"nothing", {}, "", {}},
  };
  // The checks are EXPECTs, so one failing row doesn't hide the rest, and the label says which row
  // failed.
  for (const auto& c : cases) {
    const auto [text, runs] = views::code_view::join_colored_spans(c.segments, kGrey);
    EXPECT_EQ(text, c.text) << c.what;
    EXPECT_EQ(runs, c.runs) << c.what;
  }
}

TEST(CodeLines, HighlightedLinesAndTheWidest) {
  std::vector<std::string> asked;
  const views::code_view::LineHighlighter highlight = [&](std::string_view line, std::size_t tab, std::string_view language) {
    asked.push_back(std::string(language) + "/" + std::to_string(tab) + ":" + std::string(line));
    // Cutting at byte 1 splits the first "é" in half, which is harmless because joining puts the
    // bytes back together. The colour "x" can't be parsed, so the second segment shows the default
    // colour passed to the call.
    return std::vector<records::DiffToken>{{std::string(line.substr(0, 1)), "#ff0000"}, {std::string(line.substr(1)), "x"}};
  };
  // "ééé" is six bytes but three characters; "abcd" and "wxyz" tie and the first stays.
  const std::vector<std::string> lines = {"ééé", "abcd", "wxyz", "\t"};
  std::vector<HighlightedLine> out(1);  // appended to, never replaced
  WidestLine widest;
  views::code_view::collect_highlighted_lines(lines, "rust", 0x123456, highlight, out, widest);
  // The highlighter receives the raw line, with its tab still in place, plus the tab width 4.
  // Expansion to spaces happens afterwards, on the segments it returns.
  EXPECT_EQ(asked, (std::vector<std::string>{"rust/4:ééé", "rust/4:abcd", "rust/4:wxyz", "rust/4:\t"}));
  // An ASSERT, since the indexing below would run past the end of a shorter vector. Input line n
  // sits at out[n + 1], after the element already there.
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(*out[2].text, "abcd");
  EXPECT_EQ(out[2].runs, (std::vector<ColorRun>{{0, 1, 0xff0000}, {1, 4, 0x123456}}));
  EXPECT_EQ(*out[4].text, "    ") << "a tab drawn as four spaces";
  // The index counts lines of the input, not positions in out, where "abcd" is at 2.
  EXPECT_EQ(widest, (WidestLine{1, 4})) << "input line 1; the later lines of four characters (the tab's too) tie";

  // Without a language the highlighter is not asked: each line is one run in the default colour.
  asked.clear();
  std::vector<HighlightedLine> plain;
  WidestLine w2;
  views::code_view::collect_highlighted_lines({"ééé", "ab", ""}, std::nullopt, 0x123456, highlight, plain, w2);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(plain[0].runs, (std::vector<ColorRun>{{0, 6, 0x123456}}));
  // An empty line still gets its entry, but with no run, not one of zero length.
  EXPECT_TRUE(plain[2].runs.empty());
  EXPECT_EQ(w2, (WidestLine{0, 3})) << "measured in characters, not bytes";
}

TEST(CodeLines, CodeBlockTakesItsColourAndLanguageFromTheRecord) {
  std::vector<std::string> asked;
  const views::code_view::LineHighlighter highlight = [&](std::string_view line, std::size_t, std::string_view language) {
    asked.push_back(std::string(language));
    return std::vector<records::DiffToken>{{std::string(line), "#010203"}};
  };
  struct Case {
    const char* color;
    std::uint32_t want;
  };
  // The sign rule is stricter here than for segments: "#+1e90f" falls back to grey, while
  // join_colored_spans reads "#+12345" as 0x012345. Eight digits or a missing # fall back too.
  for (const Case& c : std::vector<Case>{{"#1E90ff", 0x1e90ff}, {"1e90ff", kGrey}, {"#+1e90f", kGrey}, {"#1e90ff80", kGrey}, {"", kGrey}}) {
    const auto block = views::code_view::build_code_block({{"a"}, c.color, std::nullopt}, highlight);
    EXPECT_EQ(block.default_color, c.want) << c.color;
    EXPECT_EQ((*block.lines)[0].runs, (std::vector<ColorRun>{{0, 1, c.want}})) << c.color;
  }
  // The list has gathered calls from all five builds above, so this covers every colour case.
  EXPECT_TRUE(asked.empty()) << "no language, no highlighter";

  const auto block = views::code_view::build_code_block({{"ab", "\tx", "wxyz!", "abcde"}, "#ffffff", "python"}, highlight);
  // One call per line, in which the record's language arrives unchanged.
  EXPECT_EQ(asked, std::vector<std::string>(4, "python"));
  ASSERT_EQ(block.lines->size(), 4u);
  EXPECT_EQ((*block.lines)[1].runs, (std::vector<ColorRun>{{0, 5, 0x010203}}));
  EXPECT_EQ(block.widest_line, 1u) << "the tab's four spaces make line 1 as wide as the later ones, and it came first";
  EXPECT_EQ(views::code_view::build_code_block({{}, "", std::nullopt}, highlight).widest_line, 0u);
}

}  // namespace

}  // namespace code_lines_test
