/*
 * Checks how a leading block between dash lines is split off a markdown text, turned into a
 * one-row table and put above the body. Most tests run a list of literal inputs through one
 * helper, which chains the split and the table rendering, and compare the exact markdown that
 * results. The last test goes through the whole file preparation instead, where picture links are
 * rewritten too.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "views/common/forge_text/forge_text.hpp"
#include "views/model/markdown_frontmatter/markdown_frontmatter.hpp"

namespace {

namespace fm = state::markdown_frontmatter;

// The table a text's front matter shows, or none when it has no front matter.
std::optional<std::string> table_of(std::string_view text) {
  const auto split = fm::split_front_matter(text);
  // No block and an empty block must stay apart: "no block" gives nullopt, while "---\n---\n#
  // Title" has entries, only none of them, and gives an empty string.
  if (!split.entries) return std::nullopt;
  return fm::front_matter_table(*split.entries);
}

TEST(FrontMatter, BlocksThatAreAndAreNot) {
  struct Case {
    std::string text;
    std::optional<std::string> table;
    std::string body;
  };
  // A refused block leaves the text whole, so its body equals the input, byte order mark included.
  // One unreadable line is enough to refuse it, such as the continuation "  world" or
  // "time:10:30", which has no space after its colon. An accepted block loses its mark, both
  // fences and the line break after the closing one.
  const std::vector<Case> cases = {
      {"---\n---\n# Title", "", "# Title"},
      {"---\ntitle: A\n...", "| title |\n| --- |\n| A |", ""},
      {"---   \ntitle: A\n---\nbody\n", "| title |\n| --- |\n| A |", "body\n"},
      {"---\ntitle: A\n", std::nullopt, "---\ntitle: A\n"},
      {"---\n\ttitle: A\n---\n", std::nullopt, "---\n\ttitle: A\n---\n"},
      {"---\n  title: A\n---\n", "| title |\n| --- |\n| A |", ""},
      {"---\ntitle: Hello\n  world\n---\n", std::nullopt, "---\ntitle: Hello\n  world\n---\n"},
      {"---\n- a\n- b\n---\n", std::nullopt, "---\n- a\n- b\n---\n"},
      {" ---\ntitle: A\n---\n", std::nullopt, " ---\ntitle: A\n---\n"},
      {"----\ntitle: A\n---\n", std::nullopt, "----\ntitle: A\n---\n"},
      {"no block", std::nullopt, "no block"},
      {"\xEF\xBB\xBF---\ntitle: A\n---\nB", "| title |\n| --- |\n| A |", "B"},
      {"\xEF\xBB\xBF# Only a body", std::nullopt, "\xEF\xBB\xBF# Only a body"},
      {"---\ntime:10:30\n---\n", std::nullopt, "---\ntime:10:30\n---\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(table_of(c.text), c.table) << c.text;
    // The helper drops the body, so the split runs again here to compare it.
    EXPECT_EQ(fm::split_front_matter(c.text).body, c.body) << c.text;
  }
}

TEST(FrontMatter, ValuesAsTheTableShowsThem) {
  struct Case {
    std::string block, table;
  };
  // Quotes come off only when they enclose the whole value: 'It''s' shows It's, but 'a' # c keeps
  // its quotes and its tail. A plain value ends at a # that follows a space, so a#c stays whole.
  // Nested keys join with dots, repeated keys each get a column, and a pipe is escaped so that it
  // can't split a cell.
  const std::vector<Case> cases = {
      {"title: 'It''s'", "| title |\n| --- |\n| It's |"},
      {"title: \"a \\\"b\\\" c\\n\"", "| title |\n| --- |\n| a \"b\" c\\n |"},
      {"title: 'a' # c", "| title |\n| --- |\n| 'a' # c |"},
      {"title: a # c", "| title |\n| --- |\n| a |"},
      {"title: a#c", "| title |\n| --- |\n| a#c |"},
      {"tags: [a, 'b, c', d]", "| tags |\n| --- |\n| a, b, c, d |"},
      {"tags: []", "| tags |\n| --- |\n|  |"},
      {"tags: [a, [b]]", "| tags |\n| --- |\n| a, [b] |"},
      {"tags: [\"\", ' x ', \"it\\\"s\"]", "| tags |\n| --- |\n| ,  x , it\"s |"},
      {"tags: [\"]", "| tags |\n| --- |\n| \" |"},
      {"tags:\n- a\n- b", "| tags |\n| --- |\n| a, b |"},
      {"tags:\n  - a\n  - b", "| tags |\n| --- |\n| a, b |"},
      {"author:\n  name: N\n  mail: M", "| author.name | author.mail |\n| --- | --- |\n| N | M |"},
      {"items:\n  - name: a\n    value: 1\n  - b", "| items |\n| --- |\n| name: a, value: 1, b |"},
      {"text: |\n  one\n    two\n\n", "| text |\n| --- |\n| one<br>two |"},
      {"text: >\n  one\n    two\n", "| text |\n| --- |\n| one two |"},
      {"text: |-\n  one\n  two", "| text |\n| --- |\n| one<br>two |"},
      {"time: 10:30", "| time |\n| --- |\n| 10:30 |"},
      {"a|b: x|y", "| a\\|b |\n| --- |\n| x\\|y |"},
      {"# a comment\nk: v\n\nk: w", "| k | k |\n| --- | --- |\n| v | w |"},
      {"\"quoted key\": v", "| quoted key |\n| --- |\n| v |"},
      {"a:\n  b:\n    c: deep", "| a.b.c |\n| --- |\n| deep |"},
  };
  // The fences are added here, so the cases hold only inner lines. A refused block yields nullopt,
  // which equals no string, and fails.
  for (const auto& c : cases) EXPECT_EQ(table_of("---\n" + c.block + "\n---\n"), c.table) << c.block;
}

// Any Unicode white space may stand between a quoted key and its colon, and between a list dash
// and the item: a no-break space there is as good as a plain one.
TEST(FrontMatter, WhiteSpaceAfterAQuotedKeyOrADashIsAnyUnicodeWhiteSpace) {
  struct Case {
    std::string block, table;
  };
  const std::string nbsp = "\xC2\xA0";
  // Columns count bytes: the no-break space takes two, so "value" needs six spaces to line up with
  // "name", not five.
  const std::vector<Case> cases = {
      {"\"k\" : v", "| k |\n| --- |\n| v |"},
      {"\"k\"\t: v", "| k |\n| --- |\n| v |"},
      {"\"k\"" + nbsp + ": v", "| k |\n| --- |\n| v |"},
      {"'k'" + nbsp + " : v", "| k |\n| --- |\n| v |"},
      // The key after "- " plus a two-byte no-break space starts at column 2 + 1 + 3.
      {"items:\n  - " + nbsp + "name: a\n      value: 1", "| items |\n| --- |\n| name: a, value: 1 |"},
      {"items:\n  -  name: a\n     value: 1", "| items |\n| --- |\n| name: a, value: 1 |"},
  };
  for (const auto& c : cases) EXPECT_EQ(table_of("---\n" + c.block + "\n---\n"), c.table) << c.block;
}

TEST(FrontMatter, AMarkdownFileShowsItsTableAboveItsBodyAndReadsItsPicturesFromThePane) {
  const std::string shown = views::forge_text::prepare_markdown_file("---\ntitle: A\n---\n# Body\n\n![plan](img/plan.png)\n",
                                                                      "pane7", 3, true);
  // The blank line after the table matters, since a text line directly below would be read as
  // another row.
  EXPECT_TRUE(shown.starts_with("| title |\n| --- |\n| A |\n\n")) << shown;
  // The pane name and the number lead the picture's relative path in the rewritten link.
  EXPECT_NE(shown.find("vasdel-asset:pane7/3/img/plan.png"), std::string::npos) << shown;
  // An empty block shows the body alone.
  EXPECT_FALSE(views::forge_text::prepare_markdown_file("---\n---\nx\n", "p", 1, false).starts_with("|"));
}

}  // namespace
