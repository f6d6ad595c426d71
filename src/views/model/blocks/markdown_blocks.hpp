#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "views/model/blocks/blocks.hpp"

// A document as the block editor keeps it: a list of blocks, read from markdown line by line
// (never failing: every line lands in some block) and written back so that the reader reads the
// same blocks again. Also the table blocks' cells, attachment lines and the markdown shortcuts
// typed at a block's start. A block's inline text stays markup here (see rich_text.hpp).
namespace state::blocks {

struct BlockKind {
  // The tags order the kinds; the renderer switches on them.
  enum class Tag : std::uint8_t {
    Paragraph = 0,
    Heading = 1,
    Bullet = 2,
    Numbered = 3,
    Check = 4,
    Quote = 5,
    Code = 6,
    Divider = 7,
    Attachment = 8,
    Table = 9,
  };
  Tag tag = Tag::Paragraph;
  std::uint8_t level = 0;  // a heading's, 1 to 6
  bool checked = false;    // a checklist item's
  std::string text;        // a code block's language, an attachment's id

  static BlockKind paragraph() { return {}; }
  static BlockKind heading(std::uint8_t level) { return {Tag::Heading, level, false, {}}; }
  static BlockKind bullet() { return {Tag::Bullet, 0, false, {}}; }
  static BlockKind numbered() { return {Tag::Numbered, 0, false, {}}; }
  static BlockKind check(bool checked) { return {Tag::Check, 0, checked, {}}; }
  static BlockKind quote() { return {Tag::Quote, 0, false, {}}; }
  static BlockKind code(std::string language) { return {Tag::Code, 0, false, std::move(language)}; }
  static BlockKind divider() { return {Tag::Divider, 0, false, {}}; }
  static BlockKind attachment(std::string id) { return {Tag::Attachment, 0, false, std::move(id)}; }
  static BlockKind table() { return {Tag::Table, 0, false, {}}; }

  bool is_list() const { return tag == Tag::Bullet || tag == Tag::Numbered || tag == Tag::Check; }
  bool operator==(const BlockKind&) const = default;
};

struct Block {
  std::string text;
  BlockKind kind;
  std::uint8_t indent = 0;  // a list item's nesting, 0 to 8
  bool operator==(const Block&) const = default;
};

struct Table {
  std::vector<ColumnAlign> aligns;
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;  // rows may be shorter or longer than the header
  bool operator==(const Table&) const = default;
};

// Where a document may be read in two parts whose blocks, one after the other, are the whole's:
// the start of its first blank line outside a code block from byte `at_least` on, else its end.
std::size_t first_part_end(std::string_view markdown, std::size_t at_least);
std::vector<Block> parse_markdown(std::string_view markdown);
std::string write_markdown(const std::vector<Block>& blocks);

// Where a walk over the lines of a text stands: the byte the next line starts at, and whether
// the last line (the rest after the last "\n", also when empty) was given.
struct LineWalk {
  std::string_view text;
  std::size_t position = 0;
  bool done = false;
};
// The next line, less one "\r" at its end; none after the last.
std::optional<std::string_view> next_line_without_cr(LineWalk& walk);
// The next line as a quote line: "> " and the line, ">" alone for an empty one; none after the last.
std::optional<std::string> next_quoted_line(LineWalk& walk);

// The lines the reader takes, split at every "\n" with one "\r" dropped from a line's end, so
// "\r\n" text reads like "\n" text; a text ending in "\n" ends in an empty line, an empty text
// is one empty line.
std::vector<std::string_view> lines_without_cr(std::string_view text);
// A quote block's text as markdown lines: "> " and each piece between "\n"s, ">" alone for an
// empty piece (so an empty text is the one line ">").
std::vector<std::string> quoted_lines(std::string_view text);

// A markdown shortcut typed at a block's start ("# ", "- ", "[] ", "> ", "```lang", "---"): the
// kind it makes and how many bytes of the text it takes.
std::optional<std::pair<BlockKind, std::size_t>> detect_block_shortcut(std::string_view text);

// Where the reading of a table's body stands: its lines after the header and separator lines,
// the next one to read, and whether a line that ends the table was met.
struct TableBodyLines {
  std::span<const std::string_view> lines;
  std::size_t position = 0;
  bool stopped = false;
};
// The cells of the next body line; none from the first line that ends the table (blank, a quote,
// a fence or the start of another block) on. A line without a bar is one cell, trimmed.
std::optional<std::vector<std::string>> next_table_body_row(TableBodyLines& body);
std::optional<Table> parse_table(std::string_view text);
std::string write_table(const Table& table);
// Widens the header (with empty titles) to reach a row's last written cell, so that writing the
// table out keeps every cell a row holds past the header.
void widen_to_written_cells(Table& table);
// The byte range of the cell in `row` (0 the header, the separator line not counted) and `column`,
// the row's last cell for a column past it; none for a row the table does not have.
std::optional<std::pair<std::size_t, std::size_t>> find_table_cell(std::string_view text, std::size_t row,
                                                                   std::size_t column);
// The byte range of the cell after (or before) the one holding `caret`; none past either end.
std::optional<std::pair<std::size_t, std::size_t>> find_adjacent_table_cell(std::string_view text, std::size_t caret,
                                                                            bool backwards);
// "\|" as "|" inside every "[[ ... ]]": a document link's pipe is escaped only so that it does
// not split a table cell.
std::string unescape_wiki_link_pipes(std::string_view text);

// Line readers.
struct Heading {
  std::uint8_t level = 0;
  std::string_view text;
  bool operator==(const Heading&) const = default;
};
std::optional<Heading> parse_heading(std::string_view line);
bool is_divider(std::string_view line);
struct ListItem {
  BlockKind kind;
  std::uint8_t indent = 0;
  std::string_view text;
  bool operator==(const ListItem&) const = default;
};
std::optional<ListItem> parse_list_item(std::string_view line);
struct AttachmentLine {
  std::string name;
  std::string id;
  bool operator==(const AttachmentLine&) const = default;
};
std::optional<AttachmentLine> parse_attachment_line(std::string_view line);
bool starts_block(std::string_view line);
std::optional<std::vector<std::string>> split_table_row(std::string_view line);
std::optional<std::vector<ColumnAlign>> parse_alignment_row(std::string_view line);
bool is_table_start(const std::vector<std::string_view>& lines, std::size_t j);

}  // namespace state::blocks
