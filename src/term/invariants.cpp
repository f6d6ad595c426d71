/*
 * Checks the structural rules of the terminal's two screens and the state sized to them, and
 * returns a description of the first broken rule, or an empty string when all hold. Each grid is
 * walked from its oldest scroll-back line to the bottom of the screen, which unpacks the whole
 * history, so the cost grows with it.
 */
#include <algorithm>

#include "fmt/format.h"
#include "term/term.hpp"

namespace term {

namespace {

std::string check_grid(const Grid& g, const char* which) {
  const std::size_t cols = g.columns();
  const int lines = static_cast<int>(g.screen_lines());
  if (g.history_size() > g.max_history()) return fmt::format("{}: history {} over {}", which, g.history_size(), g.max_history());
  const Cursor& cur = g.cursor;
  if (cur.point.line < 0 || cur.point.line >= lines || cur.point.column >= cols) {
    return fmt::format("{}: cursor {},{} outside {}x{}", which, cur.point.line, cur.point.column, cols, lines);
  }
  if (cur.input_needs_wrap && cur.point.column != cols - 1) return fmt::format("{}: pending wrap off the last column", which);
  // The size is cast before it is negated, as negating an unsigned value would wrap around.
  for (int l = -static_cast<int>(g.history_size()); l < lines; ++l) {
    const Row& row = g[l];
    auto fail = [&](const std::string& what) { return fmt::format("{}: line {}: {}", which, l, what); };
    // Width and occupied length are checked first because the loops below index the cells by them.
    if (row.size() != cols) return fail(fmt::format("{} cells, not {}", row.size(), cols));
    if (row.occ > cols) return fail("occupied length past the end");
    for (std::size_t c = row.occ; c < cols; ++c) {
      if (!row.cells[c].is_default_blank()) return fail(fmt::format("cell {} past the occupied length is not blank", c));
    }
    for (std::size_t c = 0; c < cols; ++c) {
      const Cell& cell = row.cells[c];
      // The pair is tested from both halves, so a lone half of either kind is found; the edge
      // tests come first and keep the neighbour's index in range.
      if (cell.has(flags::kWideChar) && (c + 1 >= cols || !row.cells[c + 1].has(flags::kWideCharSpacer))) {
        return fail(fmt::format("wide character at {} without its spacer", c));
      }
      if (cell.has(flags::kWideCharSpacer) && (c == 0 || !row.cells[c - 1].has(flags::kWideChar))) {
        return fail(fmt::format("spacer at {} without its wide character", c));
      }
      if (cell.has(flags::kLeadingWideCharSpacer) && c + 1 != cols) return fail("wrap marker before the last column");
      // Fails both for a flag without an entry and for an entry without a flag. The lookup is a
      // binary search, so extras out of order may be reported here first.
      if (cell.has(flags::kHasExtra) != (row.extra(c) != nullptr)) return fail(fmt::format("extra flag of cell {} disagrees", c));
    }
    for (std::size_t i = 0; i < row.extras.size(); ++i) {
      if (row.extras[i].column >= cols) return fail("extra past the end");
      // Equal columns fail too, so a cell has at most one entry.
      if (i > 0 && row.extras[i - 1].column >= row.extras[i].column) return fail("extras out of order");
    }
  }
  return {};
}

}  // namespace

std::string Term::check_invariants() const {
  if (primary_.columns() != alt_.columns() || primary_.screen_lines() != alt_.screen_lines()) return "screens differ in size";
  if (auto e = check_grid(primary_, "primary"); !e.empty()) return e;
  if (auto e = check_grid(alt_, "alternate"); !e.empty()) return e;
  if (alt_.history_size() != 0) return "alternate screen has a scrollback";
  // The region is half-open and holds at least one line: 0..24 is valid on 24 lines, 5..5 is not.
  if (!(scroll_top_ < scroll_bottom_ && scroll_bottom_ <= screen_lines())) {
    return fmt::format("scroll region {}..{} in {} lines", scroll_top_, scroll_bottom_, screen_lines());
  }
  if (display_offset_ > history_size()) return "display offset past the scrollback";
  if (tabs_.size() != columns()) return "tab stops do not match the width";
  if (line_damage_.size() != screen_lines()) return "damage does not match the height";
  return {};
}

}  // namespace term
