#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "views/model/forge_markdown/forge_markdown.hpp"

// HTML that arrives inside forge texts (issue and pull request bodies, comments) turned into the
// markdown the rich text views read. The parser forgives what browsers forgive (unclosed and
// stray tags, bare "<" and "&", unquoted attributes) and never fails; whatever it gets, its time
// and memory grow with the input's length only. Elements nest at most `kMaxHtmlDepth` deep: deeper
// tags are dropped and their text joins the innermost element kept, so the converter's walk, which
// follows the tree, stays shallow whatever the document.
namespace state::forge_markdown {

inline constexpr std::size_t kMaxHtmlDepth = 32;

// The document's nodes under one root (an `Other` node). Tag and attribute names are lower-cased;
// character references are decoded; comments, doctypes, and the content of "script" and "style"
// are left out.
HtmlNodePtr parse_html(std::string_view html);

// The 34 tags that make a block of their own, exact lower-case names.
bool is_block_tag(std::string_view name);

// What the conversion carries along a walk.
struct ConvertContext {
  std::size_t depth = 0;  // elements entered; past `kMaxHtmlDepth` only their plain text is taken
  bool in_link = false;   // links inside a link's text lose their own target
};

// The markdown of one node inside inline content: emphasis, code, links, images, line breaks,
// and the children's inline text for anything else.
std::string inline_markdown(ConvertContext& cx, const HtmlNode& node);
// The node's children as one run of inline markdown.
std::string inline_children_text(ConvertContext& cx, const HtmlNode& node);
// One child inside inline content: a block element's words with a space on each side (so they do
// not run into their neighbours), anything else as its inline markdown.
std::string inline_child_text(ConvertContext& cx, const HtmlNode& child);
// "| a | b |"; an empty cell is one space.
std::string table_row_text(const std::vector<std::string>& cells);
// An element's first "alt" attribute; none for another node or without one.
std::optional<std::string> alt_text(HtmlNodePtr node);

// The markdown blocks (paragraphs, headings, lists, quotes, code, tables, rules) made of the
// node's children, in order; runs of inline content between blocks become paragraphs.
std::vector<std::string> convert_children_to_blocks(ConvertContext& cx, const HtmlNode& node);

// Where a walk over the lines of a text stands: the byte the next line starts at.
struct QuotedLines {
  std::string_view text;
  std::size_t position = 0;
};
// The next line (up to "\n", which goes with one "\r" before it) as a quote line: "> " and the
// line, ">" alone for an empty one. No empty line follows a last "\n"; an empty text has none.
std::optional<std::string> next_quoted_line(QuotedLines& lines);

// Where a walk over the cells of a table's rows stands: the row and cell to convert next and the
// blocks of the cell being drained.
struct TableCellBlocks {
  std::span<const TableRow> rows;
  std::size_t row = 0;
  std::size_t cell = 0;
  std::vector<std::string> pending{};
  std::size_t at = 0;
};
// The next markdown block of the cells, row by row and cell by cell; none at the end.
std::optional<std::string> next_table_cell_block(TableCellBlocks& walk, ConvertContext& cx);

// The whole text: its blocks joined by a blank line.
std::string html_to_markdown(std::string_view html);

}  // namespace state::forge_markdown
