/*
 * These tests hold the Markdown block model to exact values: text is read into Block lists, lists
 * are written back to text, and the two directions are run against each other. Tables are tested
 * apart, through their parser, their writer, a row reader that keeps its place between calls, and
 * cell lookups that answer in byte offsets. The last test sends documents from a JSON fixture
 * through block and inline reading and writing, and expects the same bytes back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "views/model/blocks/markdown_blocks.hpp"
#include "views/model/rich/rich_text.hpp"

namespace {

using state::blocks::Block;
using state::blocks::BlockKind;
using state::blocks::ColumnAlign;
using state::blocks::Table;

Block para(std::string t) { return Block{std::move(t), BlockKind::paragraph(), 0}; }
// The expected indent is a nesting level, not a count of spaces: `      - a`, with six leading
// spaces, must compare equal to `bullet("a", 3)`.
Block bullet(std::string t, std::uint8_t indent = 0) { return Block{std::move(t), BlockKind::bullet(), indent}; }
Block numbered(std::string t, std::uint8_t indent = 0) { return Block{std::move(t), BlockKind::numbered(), indent}; }
Block check(std::string t, bool checked, std::uint8_t indent = 0) {
  return Block{std::move(t), BlockKind::check(checked), indent};
}

TEST(MarkdownBlocks, ReadingLinesIntoBlocks) {
  struct Case {
    std::string markdown;
    std::vector<Block> blocks;
  };
  // Two leading spaces make one list level, and the level stops at 8, so twenty spaces give 8 and
  // not 10. Near misses stay paragraphs with their text unchanged: ten digits before the dot,
  // seven hashes, a hash without a space, an attachment id of 65 letters or with a dot in it, and
  // a separator row with three cells under a header of two. `---` straight under a line of text
  // belongs to that paragraph; a blank line between them makes it a divider. A fence that is never
  // closed keeps its final newline, while a closed one loses the newline before the closing fence.
  const std::vector<Case> cases = {
      {"", {}},
      {"a\nb", {para("a\nb")}},
      {"a\n\nb", {para("a"), para("b")}},
      {"a\n---", {para("a\n---")}},
      {"a\n\n---", {para("a"), Block{"", BlockKind::divider(), 0}}},
      {"- [x] done", {check("done", true)}},
      {"* [X] done", {check("done", true)}},
      {"- [X]", {bullet("[X]")}},
      {"- [x]\n- [ ]", {check("", true), check("", false)}},
      {"      - a", {bullet("a", 3)}},
      {std::string(20, ' ') + "- a", {bullet("a", 8)}},
      {"10. x\n3) y", {numbered("x"), numbered("y")}},
      {"1234567890. x", {para("1234567890. x")}},
      {"####### x", {para("####### x")}},
      {"## Title ##", {Block{"Title", BlockKind::heading(2), 0}}},
      {"#", {Block{"", BlockKind::heading(1), 0}}},
      {"#x", {para("#x")}},
      {"  # not a heading\n> q", {para("  # not a heading"), Block{"q", BlockKind::quote(), 0}}},
      {"```js\nlet a;\n\nb\n", {Block{"let a;\n\nb\n", BlockKind::code("js"), 0}}},
      {"```mermaid\ngraph TD\n```\nafter", {Block{"graph TD", BlockKind::code("mermaid"), 0}, para("after")}},
      {"> a\n>\n> b", {Block{"a\n\nb", BlockKind::quote(), 0}}},
      {"> a\nb", {Block{"a", BlockKind::quote(), 0}, para("b")}},
      {"![Plan \\] v2](attachment:a-1_B)", {Block{"![Plan \\] v2](attachment:a-1_B)", BlockKind::attachment("a-1_B"), 0}}},
      {"![x](attachment:" + std::string(65, 'a') + ")", {para("![x](attachment:" + std::string(65, 'a') + ")")}},
      {"![x](attachment:a.b)", {para("![x](attachment:a.b)")}},
      {"| a | b |\n| --- | :-: |\n| c | d |\n- e",
       {Block{"| a | b |\n| --- | :-: |\n| c | d |", BlockKind::table(), 0}, bullet("e")}},
      {"| a | b |\n| --- | --- | --- |", {para("| a | b |\n| --- | --- | --- |")}},
      {"a\r\nb\r\n", {para("a\nb")}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(state::blocks::parse_markdown(c.markdown), c.blocks) << c.markdown;
  }
}

TEST(MarkdownBlocks, WritingBlocksSeparatesAndNumbersLists) {
  struct Case {
    const char* name;
    std::vector<Block> blocks;
    std::string markdown;
  };
  // Items of one list are joined by a single newline, and other neighbours get a blank line
  // between them, as do bullets followed by numbers at the same level. Numbers are counted per
  // level: a nested bullet resets the outer count, so `b` is written as `1.` again, but nested
  // numbers leave it running, so `d` becomes `2.`. An empty list gives an empty string, without
  // the final newline that the other results end in.
  const std::vector<Case> cases = {
      {"empty", {}, ""},
      {"paragraphs", {para("a"), para("b\nc")}, "a\n\nb\nc\n"},
      {"numbered after bullets", {bullet("a"), bullet("b"), numbered("c"), numbered("d")}, "- a\n- b\n\n1. c\n2. d\n"},
      {"nested bullet restarts numbering", {numbered("a"), bullet("x", 1), numbered("b")}, "1. a\n  - x\n1. b\n"},
      {"nested numbers", {numbered("a"), numbered("b", 1), numbered("c", 1), numbered("d")},
       "1. a\n  1. b\n  2. c\n2. d\n"},
      {"checked item at indent 1", {check("t", true, 1)}, "  - [x] t\n"},
      {"quote", {Block{"a\n\nb", BlockKind::quote(), 0}}, "> a\n>\n> b\n"},
      {"code, divider, heading", {Block{"x", BlockKind::code("py"), 0}, Block{"", BlockKind::divider(), 0},
                                  Block{"T", BlockKind::heading(3), 0}},
       "```py\nx\n```\n\n---\n\n### T\n"},
      {"attachment and table unchanged", {Block{"![n](attachment:x)", BlockKind::attachment("x"), 0},
                                          Block{"| a |\n| - |", BlockKind::table(), 0}},
       "![n](attachment:x)\n\n| a |\n| - |\n"},
  };
  for (const auto& c : cases) {
    // The case's name labels a failure here, since the first case's expected text is empty and
    // would identify nothing.
    EXPECT_EQ(state::blocks::write_markdown(c.blocks), c.markdown) << c.name;
  }
}

TEST(MarkdownBlocks, WrittenMarkdownReadsBackToTheSameBlocks) {
  // The list puts kinds next to each other whose separators matter: check items follow bullets at
  // other levels, numbers follow a check item, and a quote holds an empty line. The code text ends
  // in a newline of its own, which has to come back in addition to the one that stands before the
  // closing fence.
  const std::vector<Block> blocks = {
      Block{"Title", BlockKind::heading(1), 0},
      para("Some **bold** and [[Plan|a plan]]\nsecond line"),
      bullet("one"),
      bullet("two", 1),
      check("done", true, 2),
      check("todo", false),
      numbered("first"),
      numbered("second"),
      Block{"q1\n\nq2", BlockKind::quote(), 0},
      Block{"fn main() {}\n", BlockKind::code("rust"), 0},
      Block{"", BlockKind::divider(), 0},
      Block{"![Shot](attachment:abc)", BlockKind::attachment("abc"), 0},
      Block{"| a | b |\n| --- | --- |\n| 1 | 2 |", BlockKind::table(), 0},
      para("end"),
  };
  const std::string markdown = state::blocks::write_markdown(blocks);
  EXPECT_EQ(state::blocks::parse_markdown(markdown), blocks) << markdown;
  // Writing what was read must give the same bytes, so saving a document again does not change it.
  EXPECT_EQ(state::blocks::write_markdown(state::blocks::parse_markdown(markdown)), markdown);
  // A heading's closing hashes do not survive.
  EXPECT_EQ(state::blocks::parse_markdown(state::blocks::write_markdown({Block{"C#", BlockKind::heading(2), 0}})),
            (std::vector<Block>{Block{"C", BlockKind::heading(2), 0}}));
}

// A document read in the two parts its first part's end gives, wherever that part is asked to
// end, gives the blocks the whole gives: the cut never falls inside a code block (blank lines and
// all), a table, a quote or a paragraph of several lines.
TEST(MarkdownBlocks, ADocumentReadInTwoPartsGivesTheWholesBlocks) {
  const std::string documents[] = {
      "a\nb\n\nc",
      "```\ncode\n\n\nmore code\n```\n\nafter\n\n```sh\n\n```",
      "  ```\nindented fence\n\n```\ntext",
      "| a | b |\n| --- | --- |\n| 1 | 2 |\n| 3 | 4 |\n\n| c |\n| - |\n\nx",
      "> one\n> two\n\n> three\n\n---\n\n- a\n  - b\n\n1. c\n2. d",
      "line\r\n\r\nnext\r\n \t\r\n\xC2\xA0\nlast",
      "\n\n\n   \n\nlate start\n\n",
      "```\nnever closed\n\nstill code",
      "![shot](attachment:img-1)\n\n## Heading\ntext\n\n***\n\n",
  };
  for (const std::string& doc : documents) {
    const auto whole = state::blocks::parse_markdown(doc);
    // The loop runs one past the size, so an offset beyond the end is asked for too, and its cut
    // must still lie within the document.
    for (std::size_t at = 0; at <= doc.size() + 1; ++at) {
      // The cut may lie later than the offset asked for. In `a\nb\n\nc`, cutting at 2 would read
      // `a` and `b` as two paragraphs where the whole has one, so a request for 1 or 2 has to move
      // on past `b`.
      const std::size_t cut = state::blocks::first_part_end(doc, at);
      // This has to be an ASSERT: `substr` below throws when its start lies past the end of the
      // view.
      ASSERT_LE(cut, doc.size());
      EXPECT_GE(cut, std::min(at, doc.size())) << doc << " from " << at;
      auto parts = state::blocks::parse_markdown(std::string_view(doc).substr(0, cut));
      const auto rest = state::blocks::parse_markdown(std::string_view(doc).substr(cut));
      parts.insert(parts.end(), rest.begin(), rest.end());
      EXPECT_EQ(parts, whole) << doc << " cut at " << cut;
    }
  }
}

TEST(MarkdownBlocks, Tables) {
  // An escaped pipe does not split a cell, and its backslash stays in the cell's text. A body line
  // needs no pipes to be a row, so `plain` is one with a single cell, but `- item` starts a list
  // and ends the table. Short rows are returned as they are, without padding to the header's
  // width.
  const auto table = state::blocks::parse_table("| a | b \\| c |\n|:--|--:|\n| x |\nplain\n- item");
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ(*table, (Table{{ColumnAlign::Left, ColumnAlign::Right},
                           {"a", "b \\| c"},
                           {{"x"}, {"plain"}}}));
  EXPECT_FALSE(state::blocks::parse_table("a | b\nnot an alignment").has_value());
  // The header sets the width when writing. With two header cells, the missing second alignment
  // becomes `---`, the third cell `z` is dropped, and the empty row is filled up to two blank
  // cells. The text ends without a newline.
  EXPECT_EQ(state::blocks::write_table(Table{{ColumnAlign::Center}, {"a", "b"}, {{"x", "y", "z"}, {}}}),
            "| a | b |\n| :---: | --- |\n| x | y |\n|  |  |");

  struct Align {
    std::string line;
    std::optional<std::vector<ColumnAlign>> aligns;
  };
  // A cell needs at least one dash, so `:` alone fails, and one bad cell rejects the whole row. A
  // line without pipes can still be a row of one column. `|` holds no cells and gives nullopt
  // rather than an empty list.
  const std::vector<Align> aligns = {
      {"| --- | :-- | --: | :-: |",
       std::vector{ColumnAlign::None, ColumnAlign::Left, ColumnAlign::Right, ColumnAlign::Center}},
      {"---", std::vector{ColumnAlign::None}},
      {"| -a- |", std::nullopt},
      {"| : |", std::nullopt},
      {"|", std::nullopt},
  };
  for (const auto& a : aligns) EXPECT_EQ(state::blocks::parse_alignment_row(a.line), a.aligns) << a.line;
}

// A table's body ends at the first line that ends it, and stays ended: later lines that would be
// rows are not read.
TEST(MarkdownBlocks, TableBodyRowsStopForGood) {
  const std::vector<std::string_view> lines = {"| a | b |", "words", "> quoted", "| c | d |"};
  // `body` carries the reading position from call to call, so the four expectations below depend
  // on their order.
  state::blocks::TableBodyLines body{lines};
  using Row = std::vector<std::string>;
  EXPECT_EQ(state::blocks::next_table_body_row(body), (Row{"a", "b"}));
  EXPECT_EQ(state::blocks::next_table_body_row(body), (Row{"words"}));
  EXPECT_EQ(state::blocks::next_table_body_row(body), std::nullopt);
  // This second call past the end is the one that would return `| c | d |` if the stop were not
  // remembered.
  EXPECT_EQ(state::blocks::next_table_body_row(body), std::nullopt);
}

TEST(MarkdownBlocks, MovingBetweenTableCells) {
  const std::string text = "| a | b |\n| --- | --- |\n| c |  |";
  using Range = std::optional<std::pair<std::size_t, std::size_t>>;
  struct Case {
    std::size_t caret;
    bool backwards;
    Range cell;
  };
  // The header takes bytes 0 to 9 and the separator row 10 to 23, so the last row starts at 24 and
  // `c` is at 26. The blank cell lies between the pipes at 28 and 31, and its empty range is at
  // 30, after one space.
  const std::size_t c = text.find('c');
  // Ranges are half-open byte offsets around a cell's trimmed text: `a` is {2, 3}. Moving on from
  // `b` skips the separator row, and moving past the last cell or back before the first gives
  // nullopt instead of wrapping round.
  const std::vector<Case> cases = {
      {2, false, Range({6, 7})},      // a -> b
      {6, false, Range({c, c + 1})},  // b -> c
      {c, false, Range({c + 4, c + 4})},  // c -> the blank cell, one byte into it
      {text.size(), false, std::nullopt},
      {2, true, std::nullopt},
      {6, true, Range({2, 3})},
      {0, false, Range({2, 3})},  // before every cell: the first
  };
  for (const auto& k : cases) {
    EXPECT_EQ(state::blocks::find_adjacent_table_cell(text, k.caret, k.backwards), k.cell)
        << k.caret << (k.backwards ? " back" : " forward");
  }
  // A cell by its row (the header 0, the separator not counted) and column.
  EXPECT_EQ(state::blocks::find_table_cell(text, 0, 1), Range({6, 7}));
  EXPECT_EQ(state::blocks::find_table_cell(text, 1, 1), Range({c + 4, c + 4}));
  // A column past the end falls back to the row's last cell, whereas a row past the end, in the
  // next line, gives nothing.
  EXPECT_EQ(state::blocks::find_table_cell(text, 1, 5), Range({c + 4, c + 4})) << "past the row: its last cell";
  EXPECT_EQ(state::blocks::find_table_cell(text, 2, 0), std::nullopt);
  // The pipe between `[[` and `]]` loses its backslash; the one in the plain cell keeps it, as it
  // would otherwise split the cell.
  EXPECT_EQ(state::blocks::unescape_wiki_link_pipes("| [[Doc\\|the doc]] | a \\| b |"),
            "| [[Doc|the doc]] | a \\| b |");
}

TEST(MarkdownBlocks, ShortcutsTypedAtABlocksStart) {
  using Shortcut = std::optional<std::pair<BlockKind, std::size_t>>;
  struct Case {
    std::string text;
    Shortcut shortcut;
  };
  // The number is how many bytes the typed marker takes, its trailing space included: `### x`
  // gives 4, and "``` mermaid " gives 3 + 1 + 7 + 1 = 12. `---` needs no space after it, yet a
  // fourth dash cancels it. A numbered list starts from `1. ` and not from `2. `.
  const std::vector<Case> cases = {
      {"### x", Shortcut({BlockKind::heading(3), 4})},
      {"# ", Shortcut({BlockKind::heading(1), 2})},
      {"- [ ] ", Shortcut({BlockKind::check(false), 6})},
      {"[] ", Shortcut({BlockKind::check(false), 3})},
      {"[ ] ", Shortcut({BlockKind::check(false), 4})},
      {"- ", Shortcut({BlockKind::bullet(), 2})},
      {"* ", Shortcut({BlockKind::bullet(), 2})},
      {"1. ", Shortcut({BlockKind::numbered(), 3})},
      {"> ", Shortcut({BlockKind::quote(), 2})},
      {"``` mermaid ", Shortcut({BlockKind::code("mermaid"), 12})},
      {"---", Shortcut({BlockKind::divider(), 3})},
      {"----", std::nullopt},
      {"#x", std::nullopt},
      {"2. ", std::nullopt},
  };
  for (const auto& k : cases) EXPECT_EQ(state::blocks::detect_block_shortcut(k.text), k.shortcut) << k.text;
}

}  // namespace

#include <fstream>
#include <sstream>

#include "json/json.hpp"

namespace {

// Every document body the sample host serves reads into blocks and writes back unchanged, the
// inline markup of each block included.
TEST(MarkdownBlocks, TheSampleDocumentsRoundTrip) {
  std::ifstream file(std::string(VASDEL_FIXTURES_DIR) + "/remote/sample-host.json");
  std::stringstream text;
  text << file.rdbuf();
  auto all = json::read<json::Value>(text.str());
  ASSERT_TRUE(all.has_value());
  const json::Value* contents = all->find("document-contents");
  // `contents` is tested for null first, so a fixture without this key fails here instead of being
  // dereferenced.
  ASSERT_TRUE(contents && contents->is_object());
  std::size_t seen = 0;
  for (const auto& member : contents->as_object()) {
    const std::string& body = member.value.as_string();
    auto blocks = state::blocks::parse_markdown(body);
    for (auto& b : blocks) {
      // Code, table and attachment texts are written back as they were read. The other kinds also
      // pass through the inline parser and writer, so a loss in either layer shows up as a
      // difference from `body`.
      const bool plain = b.kind.tag == BlockKind::Tag::Code || b.kind.tag == BlockKind::Tag::Table ||
                         b.kind.tag == BlockKind::Tag::Attachment;
      if (!plain) b.text = state::rich::to_markup(state::rich::parse_markup(b.text));
    }
    EXPECT_EQ(state::blocks::write_markdown(blocks), body) << member.key;
    ++seen;
  }
  // With an empty object the loop would check nothing and the test would pass, so a minimum number
  // of documents is required.
  EXPECT_GE(seen, 7u);
}

}  // namespace
