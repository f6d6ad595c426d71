/*
 * Turns markdown text into a flat list of blocks and back, and reads, writes and locates the cells
 * of table text. The parser splits the text into lines and tries the line readers on each in a
 * fixed order; a reader that does not match gives none or false, and a paragraph is the last
 * resort. A table block keeps its raw markdown lines as its text, so the table functions read that
 * text again on demand. LineWalk and TableBodyLines carry the position between calls, so a caller
 * can take one line or row at a time. The line views, heading texts and list item texts point into
 * the caller's text and must not outlive it.
 */
#include "views/model/blocks/markdown_blocks.hpp"

#include "core/strings.hpp"
#include "core/text.hpp"
#include "core/unicode_case.hpp"

namespace state::blocks {

namespace {

using Tag = BlockKind::Tag;

std::string_view trim(std::string_view s) { return core::trim_unicode(s); }

bool is_blank(std::string_view s) { return trim(s).empty(); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string join_lines(const std::vector<std::string_view>& lines, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t k = from; k < to; ++k) {
    if (k > from) out += '\n';
    out += lines[k];
  }
  return out;
}

bool is_id_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_digit(c) || c == '-' || c == '_';
}

// The cells of one row as text.
std::vector<std::string> row_cells(std::string_view line) {
  // A line without an unescaped bar becomes one trimmed cell: "abc" gives {"abc"}.
  if (auto cells = split_table_row(line)) return std::move(*cells);
  return {std::string(trim(line))};
}

}  // namespace

namespace {
// The next piece of the walk's text up to the next "\n" (the rest at the end, also when empty);
// none once the last piece was given.
std::optional<std::string_view> next_line_piece(LineWalk& walk) {
  // After the last piece, position stays at that piece's start, so only this flag keeps it from
  // being given again. "a\n" gives "a", then an empty piece at position 2, then none.
  if (walk.done) return std::nullopt;
  const std::size_t nl = walk.text.find('\n', walk.position);
  const std::string_view piece =
      walk.text.substr(walk.position, nl == std::string_view::npos ? std::string_view::npos : nl - walk.position);
  if (nl == std::string_view::npos) walk.done = true;
  else walk.position = nl + 1;
  return piece;
}
}  // namespace

std::optional<std::string_view> next_line_without_cr(LineWalk& walk) {
  auto line = next_line_piece(walk);
  if (line && line->ends_with('\r')) line->remove_suffix(1);
  return line;
}

std::optional<std::string> next_quoted_line(LineWalk& walk) {
  // Takes the raw piece, so a "\r" at a line's end stays in the quoted line, unlike in
  // next_line_without_cr.
  const auto piece = next_line_piece(walk);
  if (!piece) return std::nullopt;
  return piece->empty() ? std::string(">") : "> " + std::string(*piece);
}

std::vector<std::string_view> lines_without_cr(std::string_view text) {
  std::vector<std::string_view> lines;
  LineWalk walk{text};
  while (const auto line = next_line_without_cr(walk)) lines.push_back(*line);
  return lines;
}

std::vector<std::string> quoted_lines(std::string_view text) {
  std::vector<std::string> out;
  LineWalk walk{text};
  while (auto line = next_quoted_line(walk)) out.push_back(std::move(*line));
  return out;
}

// ---- line readers ----

std::optional<Heading> parse_heading(std::string_view line) {
  std::size_t hashes = 0;
  while (hashes < line.size() && line[hashes] == '#') ++hashes;
  if (hashes < 1 || hashes > 6) return std::nullopt;
  // The hashes must end the line or be followed by a space: "#" alone is a heading with empty
  // text, "#tag" is none.
  if (hashes < line.size() && line[hashes] != ' ') return std::nullopt;
  std::string_view text = line.substr(hashes);
  // One space after the hashes goes, then the closing hashes and spaces: "## Title ##" gives level
  // 2 and "Title".
  if (text.starts_with(' ')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == '#' || text.back() == ' ')) text.remove_suffix(1);
  return Heading{static_cast<std::uint8_t>(hashes), text};
}

bool is_divider(std::string_view line) {
  const std::string_view t = trim(line);
  if (t.size() < 3) return false;
  const char c = t[0];
  if (c != '-' && c != '*' && c != '_') return false;
  // The same character must fill the whole trimmed line, so "-----" is a divider, "- - -" and
  // "-*-" are not.
  return t.find_first_not_of(c) == std::string_view::npos;
}

std::optional<ListItem> parse_list_item(std::string_view line) {
  std::size_t spaces = 0;
  while (spaces < line.size() && line[spaces] == ' ') ++spaces;
  // Two spaces make one level and an odd one is rounded away: 5 spaces give 2. From 16 spaces on
  // the level is 8, which also keeps the cast within a byte.
  const auto indent = static_cast<std::uint8_t>(spaces < 16 ? spaces / 2 : 8);
  const std::string_view rest = line.substr(spaces);
  if (rest.starts_with("- ") || rest.starts_with("* ") || rest.starts_with("+ ")) {
    const std::string_view r = rest.substr(2);
    // The box is looked for only behind a bullet marker, and before the plain bullet is returned,
    // or "- [ ] milk" would become a bullet with the box in its text.
    if (r.size() >= 4 && r.starts_with("[ ] ")) return ListItem{BlockKind::check(false), indent, r.substr(4)};
    if (r.size() >= 4 && (r.starts_with("[x] ") || r.starts_with("[X] ")))
      return ListItem{BlockKind::check(true), indent, r.substr(4)};
    // A box with nothing behind it, not even a space, still makes a checklist item with empty
    // text.
    if (r == "[ ]" || r == "[x]") return ListItem{BlockKind::check(r == "[x]"), indent, {}};
    return ListItem{BlockKind::bullet(), indent, r};
  }
  std::size_t digits = 0;
  while (digits < rest.size() && is_digit(rest[digits])) ++digits;
  // The size test comes before both index reads. "12) x" is an item with the text "x", "1.x" is
  // none. The number itself is dropped, since write_markdown counts anew.
  if (digits >= 1 && digits <= 9 && rest.size() >= digits + 2 && (rest[digits] == '.' || rest[digits] == ')') &&
      rest[digits + 1] == ' ')
    return ListItem{BlockKind::numbered(), indent, rest.substr(digits + 2)};
  return std::nullopt;
}

std::optional<AttachmentLine> parse_attachment_line(std::string_view line) {
  const std::string_view t = trim(line);
  if (!t.starts_with("![")) return std::nullopt;
  std::string name;
  std::size_t i = 2;
  for (;;) {
    if (i >= t.size()) return std::nullopt;
    const char c = t[i];
    if (c == '\n') return std::nullopt;
    if (c == ']') break;
    // A backslash makes the next character part of the name, so "![a\]b](attachment:x1)" has the
    // name "a]b" and the id "x1".
    if (c == '\\') {
      ++i;
      if (i >= t.size()) return std::nullopt;
      // Takes a whole UTF-8 character, and at least one byte so that the loop always moves on. At
      // the end of the text substr may give fewer bytes than n, hence the step by literal.size().
      const std::size_t n = std::max<std::size_t>(1, core::utf8_sequence_length(t, i));
      const std::string_view literal = t.substr(i, n);
      if (literal.find('\n') != std::string_view::npos) return std::nullopt;
      name += literal;
      i += literal.size();
      continue;
    }
    name += c;
    ++i;
  }
  const std::string_view rest = t.substr(i + 1);
  constexpr std::string_view kOpen = "(attachment:";
  if (!rest.starts_with(kOpen) || !rest.ends_with(')')) return std::nullopt;
  // The opening ends in ':' and rest ends in ')', so rest is longer than kOpen and the subtraction
  // cannot wrap below zero.
  const std::string_view id = rest.substr(kOpen.size(), rest.size() - kOpen.size() - 1);
  if (id.empty() || id.size() > 64) return std::nullopt;
  for (char c : id)
    if (!is_id_char(c)) return std::nullopt;
  return AttachmentLine{std::move(name), std::string(id)};
}

bool starts_block(std::string_view line) {
  const std::string_view left = core::trim_unicode_start(line);
  // A blank line counts as a start too, which is how it ends a table. These tests ignore leading
  // whitespace, while parse_list_item gets the whole line because it measures the indent itself.
  if (left.empty() || left.starts_with('>') || left.starts_with("```") || parse_heading(left)) return true;
  return parse_list_item(line) || is_divider(line) || parse_attachment_line(line);
}

std::optional<std::vector<std::string>> split_table_row(std::string_view line) {
  const std::string_view t = trim(line);
  std::vector<std::string> cells;
  std::string cell;
  bool piped = false;
  bool ends_with_pipe = false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    // Cleared for each character, so it ends up true only if the last one was an unescaped bar.
    ends_with_pipe = false;
    // Keeps the backslash together with the character it escapes, so a cell written back by
    // write_table still does not split: "a \| b | c" gives "a \| b" and "c".
    if (c == '\\' && i + 1 < t.size()) {
      cell += c;
      cell += t[++i];
      continue;
    }
    if (c == '|') {
      cells.emplace_back(trim(cell));
      cell.clear();
      piped = true;
      ends_with_pipe = true;
      continue;
    }
    cell += c;
  }
  if (!piped) return std::nullopt;
  // The text behind the last bar is added even when empty, and the outer empties are then dropped:
  // "| a | b |" gives "", "a", "b", "" and leaves "a", "b". A lone "|" leaves no cells, so callers
  // must allow for an empty row.
  cells.emplace_back(trim(cell));
  if (t.starts_with('|')) cells.erase(cells.begin());
  if (ends_with_pipe && !cells.empty()) cells.pop_back();
  return cells;
}

std::optional<std::vector<ColumnAlign>> parse_alignment_row(std::string_view line) {
  // Uses row_cells rather than split_table_row, so a separator line without a bar is still tried
  // as a single cell.
  const std::vector<std::string> cells = row_cells(line);
  if (cells.empty()) return std::nullopt;
  return parse_alignment_cells(std::vector<std::string_view>(cells.begin(), cells.end()));
}

bool is_table_start(const std::vector<std::string_view>& lines, std::size_t j) {
  // Also guards the reads of line j + 1 below.
  if (j + 1 >= lines.size()) return false;
  if (lines[j].starts_with("    ") || lines[j + 1].starts_with("    ")) return false;
  // A row without a bar is no table row: most lines end here, before their cells are read.
  if (lines[j].find('|') == std::string_view::npos) return false;
  const auto row = split_table_row(lines[j]);
  // The bar found above may be an escaped one, so the split can still give none.
  if (!row) return false;
  const auto aligns = parse_alignment_row(lines[j + 1]);
  // Both lines need the same number of cells: "| a | b |" above "|---|" is no table.
  return aligns && !row->empty() && row->size() == aligns->size();
}

// ---- reading and writing ----

std::size_t first_part_end(std::string_view markdown, std::size_t at_least) {
  // A blank line ends every block but a code block, and no block reads past one: the parts on
  // either side of it are read as they are in the whole.
  bool in_code = false;
  std::size_t start = 0;
  // Walks from the first byte even when at_least is far in, because whether a line lies in a code
  // block depends on the fences before it. For "a\n\nb\n\nc", at_least 2 gives 2 and at_least 3
  // gives 5.
  while (start < markdown.size()) {
    const std::size_t nl = markdown.find('\n', start);
    std::string_view line = markdown.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    // Fences are recognised as in parse_markdown, leading whitespace ignored; the two tests must
    // stay alike, or a cut could fall inside a code block.
    if (core::trim_unicode_start(line).starts_with("```")) in_code = !in_code;
    else if (!in_code && start >= at_least && is_blank(line)) return start;
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return markdown.size();
}

std::vector<Block> parse_markdown(std::string_view markdown) {
  std::vector<Block> out;
  if (markdown.empty()) return out;
  const std::vector<std::string_view> lines = lines_without_cr(markdown);
  // True right after a paragraph or quote line, when a following line of the same kind is joined
  // to that block instead of starting a new one.
  bool continues = false;
  std::size_t j = 0;
  while (j < lines.size()) {
    const std::string_view line = lines[j];
    if (is_blank(line)) {
      continues = false;
      ++j;
      continue;
    }
    const std::string_view left = core::trim_unicode_start(line);
    if (left.starts_with("```")) {
      // Lines up to the closing fence are taken unread, blank ones included. Without a closing
      // fence the code runs to the end of the text, and j then lands one past lines.size(), which
      // ends the loop.
      std::size_t k = j + 1;
      while (k < lines.size() && !core::trim_unicode_start(lines[k]).starts_with("```")) ++k;
      out.push_back(Block{join_lines(lines, j + 1, k), BlockKind::code(std::string(trim(left.substr(3)))), 0});
      j = k + 1;
      continues = false;
      continue;
    }
    // Tested before the list and heading readers, so a header line such as "- a | b" above a
    // fitting separator starts a table.
    if (is_table_start(lines, j)) {
      std::size_t k = j + 2;
      while (k < lines.size() && !starts_block(lines[k])) ++k;
      // Keeps the header, separator and body lines unsplit. The body ends by starts_block, the
      // same rule next_table_body_row uses, so parse_table later finds every line of it.
      out.push_back(Block{join_lines(lines, j, k), BlockKind::table(), 0});
      j = k;
      continues = false;
      continue;
    }
    if (auto attachment = parse_attachment_line(line)) {
      // The block's text is the whole trimmed line, name included, which write_markdown puts out
      // unchanged; only the id goes into the kind.
      out.push_back(Block{std::string(trim(line)), BlockKind::attachment(std::move(attachment->id)), 0});
      ++j;
      continues = false;
      continue;
    }
    // Directly below paragraph text, "---" is not a divider but one more line of that paragraph. A
    // blank line before it makes it a divider.
    if (!continues && is_divider(line)) {
      out.push_back(Block{{}, BlockKind::divider(), 0});
      ++j;
      continue;
    }
    if (auto heading = parse_heading(line)) {
      out.push_back(Block{std::string(heading->text), BlockKind::heading(heading->level), 0});
      ++j;
      continues = false;
      continue;
    }
    if (line.starts_with('>')) {
      std::string_view text = line.substr(1);
      if (text.starts_with(' ')) text.remove_prefix(1);
      // "> a" and "> b" become one quote with the text "a\nb". A bare ">" adds an empty line and
      // does not split the quote.
      if (continues && !out.empty() && out.back().kind.tag == Tag::Quote) {
        out.back().text += '\n';
        out.back().text += text;
      } else {
        out.push_back(Block{std::string(text), BlockKind::quote(), 0});
      }
      ++j;
      continues = true;
      continue;
    }
    if (auto item = parse_list_item(line)) {
      out.push_back(Block{std::string(item->text), item->kind, item->indent});
      ++j;
      continues = false;
      continue;
    }
    // The tag test is needed because continues is also true after a quote line; plain text there
    // starts its own paragraph.
    if (continues && !out.empty() && out.back().kind.tag == Tag::Paragraph) {
      out.back().text += '\n';
      out.back().text += line;
    } else {
      out.push_back(Block{std::string(line), BlockKind::paragraph(), 0});
    }
    ++j;
    continues = true;
  }
  return out;
}

std::string write_markdown(const std::vector<Block>& blocks) {
  std::string out;
  std::vector<std::uint64_t> counters;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const Block& block = blocks[i];
    if (i > 0) {
      const Block& prev = blocks[i - 1];
      // List items follow each other without a blank line, except where a numbered item at the top
      // level meets a bullet or checklist item. Other neighbours need the blank line, or two
      // paragraphs would be read back as one.
      if (!prev.kind.is_list() || !block.kind.is_list()) {
        out += "\n\n";
      } else if (prev.indent != 0 || block.indent != 0) {
        out += "\n";
      } else {
        const bool a = prev.kind.tag == Tag::Numbered, b = block.kind.tag == Tag::Numbered;
        out += a != b ? "\n\n" : "\n";
      }
    }
    // Two spaces per level, the counterpart of the division by two in parse_list_item.
    const std::string prefix(static_cast<std::size_t>(block.indent) * 2, ' ');
    // Numbering starts again at 1 after a block of any other kind.
    if (block.kind.tag != Tag::Numbered) counters.clear();
    switch (block.kind.tag) {
      case Tag::Paragraph: out += block.text; break;
      case Tag::Heading:
        out.append(block.kind.level, '#');
        out += ' ';
        out += block.text;
        break;
      case Tag::Bullet: out += prefix + "- " + block.text; break;
      case Tag::Numbered: {
        const std::size_t depth = block.indent;
        // Holds one count per level. Going back out drops the deeper counts, so a later nested
        // list starts at 1: indents 0, 1, 1, 0, 1 are numbered 1, 1, 2, 2, 1.
        if (counters.size() > depth + 1) counters.resize(depth + 1);
        if (counters.size() < depth + 1) counters.resize(depth + 1, 0);
        ++counters[depth];
        out += prefix + std::to_string(counters[depth]) + ". " + block.text;
        break;
      }
      case Tag::Check: out += prefix + (block.kind.checked ? "- [x] " : "- [ ] ") + block.text; break;
      case Tag::Quote: {
        // There is at least one line even for an empty text, so an empty quote is written as ">"
        // and is not lost.
        const auto lines = quoted_lines(block.text);
        for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
        break;
      }
      // An empty code block gets one empty line between its fences, which reads back as empty
      // text.
      case Tag::Code: out += "```" + block.kind.text + "\n" + block.text + "\n```"; break;
      case Tag::Divider: out += "---"; break;
      // Both kinds hold their complete markdown in text.
      case Tag::Attachment:
      case Tag::Table: out += block.text; break;
    }
  }
  if (!out.empty()) out += '\n';
  return out;
}

std::optional<std::pair<BlockKind, std::size_t>> detect_block_shortcut(std::string_view text) {
  struct Shortcut {
    std::string_view prefix;
    BlockKind kind;
  };
  const Shortcut shortcuts[] = {
      {"### ", BlockKind::heading(3)},  {"## ", BlockKind::heading(2)}, {"# ", BlockKind::heading(1)},
      {"- [ ] ", BlockKind::check(false)}, {"[] ", BlockKind::check(false)}, {"[ ] ", BlockKind::check(false)},
      {"- ", BlockKind::bullet()},      {"* ", BlockKind::bullet()},    {"1. ", BlockKind::numbered()},
      {"> ", BlockKind::quote()},
  };
  // The first match wins, so "- [ ] " has to stand before "- ", which it begins with. "[] milk"
  // gives an unchecked item and 3 bytes.
  for (const Shortcut& s : shortcuts)
    if (text.starts_with(s.prefix)) return std::pair{s.kind, s.prefix.size()};
  // The rest of the text becomes the language, so all of it is taken: "```cpp" gives 6.
  if (text.starts_with("```")) return std::pair{BlockKind::code(std::string(trim(text.substr(3)))), text.size()};
  if (text == "---") return std::pair{BlockKind::divider(), std::size_t{3}};
  return std::nullopt;
}

// ---- tables ----

std::optional<std::vector<std::string>> next_table_body_row(TableBodyLines& body) {
  if (body.stopped || body.position >= body.lines.size()) return std::nullopt;
  const std::string_view line = body.lines[body.position++];
  if (starts_block(line)) {
    // Remembered so that later calls give none as well, even if lines that look like rows follow.
    body.stopped = true;
    return std::nullopt;
  }
  return row_cells(line);
}

std::optional<Table> parse_table(std::string_view text) {
  const std::vector<std::string_view> lines = lines_without_cr(text);
  // The dereferences and the subspan below rely on this test: it passes only if there are two
  // lines and both give a value.
  if (!is_table_start(lines, 0)) return std::nullopt;
  Table table;
  table.header = *split_table_row(lines[0]);
  table.aligns = *parse_alignment_row(lines[1]);
  TableBodyLines body{std::span<const std::string_view>(lines).subspan(2)};
  while (auto row = next_table_body_row(body)) table.rows.push_back(std::move(*row));
  return table;
}

void widen_to_written_cells(Table& table) {
  std::size_t width = table.header.size();
  // Looks at each row from its end back to the width so far. With a header of 2 cells, the row
  // "a", "b", "", "x", "" widens it to 4; the empty last cell does not count.
  for (const auto& row : table.rows)
    for (std::size_t i = row.size(); i > width; --i)
      if (!trim(row[i - 1]).empty()) {
        width = i;
        break;
      }
  table.header.resize(width);
  if (table.aligns.size() < width) table.aligns.resize(width, ColumnAlign::None);
}

std::string write_table(const Table& table) {
  auto line = [](const std::vector<std::string>& cells) {
    std::string out = "| ";
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (i > 0) out += " | ";
      out += cells[i];
    }
    return out + " |";
  };
  const std::size_t width = table.header.size();
  std::vector<std::string> markers;
  for (std::size_t i = 0; i < width; ++i) {
    const ColumnAlign a = i < table.aligns.size() ? table.aligns[i] : ColumnAlign::None;
    markers.push_back(a == ColumnAlign::Left     ? ":---"
                      : a == ColumnAlign::Center ? ":---:"
                      : a == ColumnAlign::Right  ? "---:"
                                                 : "---");
  }
  std::string out = line(table.header) + "\n" + line(markers);
  // The row is a copy, so fitting it to the header leaves the table as it was. Short rows are
  // padded with empty cells and longer ones cut, so call widen_to_written_cells first to keep the
  // extra cells.
  for (std::vector<std::string> row : table.rows) {
    row.resize(width);
    out += "\n" + line(row);
  }
  return out;
}

namespace {

// Each row's cells as byte ranges (the header first, the separator line left out); an empty cell is
// the place just after its opening bar.
std::vector<std::vector<std::pair<std::size_t, std::size_t>>> table_cells_by_row(std::string_view text) {
  std::vector<std::vector<std::pair<std::size_t, std::size_t>>> rows;
  std::size_t line_start = 0;
  for (std::size_t index = 0;; ++index) {
    const std::size_t nl = text.find('\n', line_start);
    std::string_view line =
        text.substr(line_start, nl == std::string_view::npos ? std::string_view::npos : nl - line_start);
    while (line.ends_with('\r')) line.remove_suffix(1);
    // The line at index 1 is the separator and gets no entry, so row 1 of the result is the first
    // body line.
    if (index != 1) {
      auto& cells = rows.emplace_back();
      const std::string_view part = trim(line);
      // Byte offset of the trimmed line within text. A blank line uses its start instead, so
      // nothing depends on where an empty view points.
      const std::size_t base = part.empty() ? line_start : line_start + static_cast<std::size_t>(part.data() - line.data());
      std::vector<std::size_t> pipes;
      for (std::size_t i = 0; i < part.size(); ++i) {
        // Skips the escaped character, so bars split here just as in split_table_row.
        if (part[i] == '\\') {
          ++i;
          continue;
        }
        if (part[i] == '|') pipes.push_back(i);
      }
      auto add = [&](std::size_t a, std::size_t b) {
        const std::string_view cell = part.substr(a, b - a);
        const std::string_view t = trim(cell);
        if (t.empty()) {
          // In a cell of spaces the place is one byte further in, leaving a space behind the bar:
          // the second cell of "| a |  |" is at 6.
          const std::size_t at = base + a + (cell.empty() ? 0 : 1);
          cells.emplace_back(at, at);
        } else {
          const std::size_t at = base + static_cast<std::size_t>(t.data() - part.data());
          cells.emplace_back(at, at + t.size());
        }
      };
      if (pipes.empty()) {
        add(0, part.size());
      } else {
        std::size_t from = 0;
        for (std::size_t p : pipes) {
          // A bar at the very start opens the first cell instead of closing an empty one.
          if (p == 0) {
            from = 1;
            continue;
          }
          add(from, p);
          from = p + 1;
        }
        // A closing bar leaves from at part.size(), so no extra cell is added behind it.
        if (from < part.size()) add(from, part.size());
      }
    }
    if (nl == std::string_view::npos) break;
    line_start = nl + 1;
  }
  return rows;
}

}  // namespace

std::optional<std::pair<std::size_t, std::size_t>> find_table_cell(std::string_view text, std::size_t row,
                                                                   std::size_t column) {
  const auto rows = table_cells_by_row(text);
  // A line that is only "|" has a row without cells; ruling it out here also keeps size() - 1
  // below from wrapping.
  if (row >= rows.size() || rows[row].empty()) return std::nullopt;
  return rows[row][std::min(column, rows[row].size() - 1)];
}

std::optional<std::pair<std::size_t, std::size_t>> find_adjacent_table_cell(std::string_view text, std::size_t caret,
                                                                            bool backwards) {
  std::vector<std::pair<std::size_t, std::size_t>> cells;
  // Joins the rows into one list in text order, so a step from a row's last cell leads to the next
  // row's first.
  for (auto& row : table_cells_by_row(text)) cells.insert(cells.end(), row.begin(), row.end());
  // The last cell that starts at or before the caret, so a caret on a bar or space behind a cell
  // belongs to that cell. In "| a | b |" caret 4 is in "a", and the next cell is 6 to 7.
  std::optional<std::size_t> at;
  for (std::size_t i = 0; i < cells.size(); ++i)
    if (cells[i].first <= caret) at = i;
  if (backwards) {
    if (!at || *at == 0) return std::nullopt;
    return cells[*at - 1];
  }
  // The caret stands before the first cell, so a step forward leads into that one.
  if (!at) return cells.empty() ? std::nullopt : std::optional(cells.front());
  if (*at + 1 >= cells.size()) return std::nullopt;
  return cells[*at + 1];
}

std::string unescape_wiki_link_pipes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t open = text.find("[[", i);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find("]]", open + 2);
    // An unclosed "[[" ends the search; i has not moved past it, so the tail is copied unchanged
    // below.
    if (close == std::string_view::npos) break;
    out += text.substr(i, open + 2 - i);
    // Only the text between the brackets changes: "[[a\|b]] \| c" becomes "[[a|b]] \| c".
    out += ::strings::replace_text(text.substr(open + 2, close - open - 2), "\\|", "|");
    out += "]]";
    i = close + 2;
  }
  out += text.substr(i);
  return out;
}

}  // namespace state::blocks
