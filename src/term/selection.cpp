/*
 * Turns two dragged anchors into the range of cells they cover, copies that range out as text, and
 * walks the visible cells for drawing. Selection stores the raw anchors; to_range() orders, clamps
 * and expands them against the grid as it is at the time of the call. Term holds the optional
 * selection, damages the whole view when it is started or updated, and passes the range to
 * bounds_to_string(). Lines run from negative numbers in the history up to the last screen line,
 * and a range includes both its ends.
 */
#include "term/selection.hpp"

#include <algorithm>
#include <utility>

#include "core/text.hpp"
#include "term/term.hpp"

namespace term {

namespace {

bool is_spacer(const Cell& c) { return c.has(flags::kWideCharSpacer) || c.has(flags::kLeadingWideCharSpacer); }

// A spacer has no character of its own, so it does not end a word whatever is stored in it, and a
// word can run across wide characters.
bool is_delimiter(const Grid& g, Point p, std::u32string_view delimiters) {
  const Cell& c = g[p.line].cells[p.column];
  if (is_spacer(c)) return false;
  return delimiters.find(c.ch) != std::u32string_view::npos;
}

int oldest_line(const Grid& g) { return -static_cast<int>(g.history_size()); }

// Steps left and keeps the last cell that is not a delimiter. With a space as delimiter and "ab
// cde" in columns 0 to 5, a start at column 4 stops at 3. A start on a delimiter gives that cell
// alone, as in semantic_right().
Point semantic_left(const Grid& g, Point p, std::u32string_view delimiters) {
  if (is_delimiter(g, p, delimiters)) return p;
  const std::size_t cols = g.columns();
  for (;;) {
    Point prev = p;
    if (prev.column > 0) {
      --prev.column;
    } else {
      // A word goes on into the line above only if that line is marked as wrapped. The bound is
      // tested first, so wrapped() is not asked about a line beyond the history.
      if (prev.line - 1 < oldest_line(g) || !g.wrapped(prev.line - 1)) break;
      --prev.line;
      prev.column = cols - 1;
    }
    if (is_delimiter(g, prev, delimiters)) break;
    p = prev;
  }
  return p;
}

Point semantic_right(const Grid& g, Point p, std::u32string_view delimiters) {
  if (is_delimiter(g, p, delimiters)) return p;
  const std::size_t cols = g.columns();
  const int last = static_cast<int>(g.screen_lines()) - 1;
  for (;;) {
    Point next = p;
    if (next.column + 1 < cols) {
      ++next.column;
    } else {
      // The mark sits on the upper of two joined lines, so going down tests the current line, not
      // the next.
      if (next.line >= last || !g.wrapped(next.line)) break;
      ++next.line;
      next.column = 0;
    }
    if (is_delimiter(g, next, delimiters)) break;
    p = next;
  }
  return p;
}

int line_start(const Grid& g, int line) {
  while (line - 1 >= oldest_line(g) && g.wrapped(line - 1)) --line;
  return line;
}

int line_end(const Grid& g, int line) {
  const int last = static_cast<int>(g.screen_lines()) - 1;
  while (line < last && g.wrapped(line)) ++line;
  return line;
}

}  // namespace

// Works on copies, so the stored anchors keep the order of the drag. The right side of column 4
// and the left side of column 5 are the same edge, with no cell between them.
bool Selection::is_empty() const {
  Anchor s = start_;
  Anchor e = end_;
  switch (type_) {
    case SelectionType::Simple:
      if (e.point < s.point) std::swap(s, e);
      return (s.point == e.point && s.side == e.side) ||
             (s.side == Side::Right && e.side == Side::Left && s.point.line == e.point.line &&
              s.point.column + 1 == e.point.column);
    // Only columns count: a block without width covers nothing, however many lines it spans.
    case SelectionType::Block:
      if (e.point.column < s.point.column) std::swap(s, e);
      return (s.point.column == e.point.column && s.side == e.side) ||
             (s.side == Side::Right && e.side == Side::Left && s.point.column + 1 == e.point.column);
    // These kinds grow to a word or a line, so a click alone already selects something.
    case SelectionType::Semantic:
    case SelectionType::Lines: return false;
  }
  return false;
}

bool Selection::rotate(int top, int bottom, int delta) {
  auto move = [&](Anchor& a) {
    if (a.point.line < top || a.point.line >= bottom) return true;
    a.point.line += delta;
    return a.point.line >= top && a.point.line < bottom;
  };
  const bool a = move(start_);
  const bool b = move(end_);
  return a && b;
}

std::optional<SelectionRange> Selection::to_range(const Grid& g, std::u32string_view delimiters) const {
  const std::size_t cols = g.columns();
  const int oldest = oldest_line(g);
  const int last = static_cast<int>(g.screen_lines()) - 1;
  Anchor s = start_;
  Anchor e = end_;
  if (e.point < s.point) std::swap(s, e);
  // A line past either end of the grid becomes the grid's first or last cell, not the same column
  // on the nearest line.
  auto clamp = [&](Point p) {
    if (p.line < oldest) return Point{oldest, 0};
    if (p.line > last) return Point{last, cols - 1};
    p.column = std::min(p.column, cols - 1);
    return p;
  };
  s.point = clamp(s.point);
  e.point = clamp(e.point);

  SelectionRange r;
  switch (type_) {
    case SelectionType::Simple: {
      if (is_empty()) return std::nullopt;
      Point a = s.point;
      Point b = e.point;
      // The sides decide whether the end cells count: from the right of column 3 to the left of
      // column 6 covers columns 4 and 5.
      if (e.side == Side::Left && a != b) {
        if (b.column == 0) {
          if (b.line == oldest) return std::nullopt;
          --b.line;
          b.column = cols - 1;
        } else {
          --b.column;
        }
      }
      if (s.side == Side::Right && a != b) {
        if (++a.column == cols) {
          ++a.line;
          a.column = 0;
        }
      }
      if (b < a) return std::nullopt;
      r = {a, b, false};
      break;
    }
    case SelectionType::Block: {
      if (is_empty()) return std::nullopt;
      Anchor l = s;
      Anchor rr = e;
      if (rr.point.column < l.point.column) {
        std::swap(l.point.column, rr.point.column);
        std::swap(l.side, rr.side);
      }
      std::size_t left = l.point.column;
      std::size_t right = rr.point.column;
      if (rr.side == Side::Left && left != right && right > 0) --right;
      if (l.side == Side::Right && left != right) ++left;
      if (left > right) return std::nullopt;
      r = {{s.point.line, left}, {e.point.line, right}, true};
      break;
    }
    case SelectionType::Semantic:
      r = {semantic_left(g, s.point, delimiters), semantic_right(g, e.point, delimiters), false};
      break;
    case SelectionType::Lines:
      r = {{line_start(g, s.point.line), 0}, {line_end(g, e.point.line), cols - 1}, false};
      break;
  }
  // A range covers whole wide characters.
  if (!r.is_block) {
    // For a wide character in columns 6 and 7, a start at 7 moves back to 6 and an end at 6 moves
    // on to 7.
    if (r.start.column > 0 && g[r.start.line].cells[r.start.column].has(flags::kWideCharSpacer)) --r.start.column;
    if (r.end.column + 1 < cols && g[r.end.line].cells[r.end.column].has(flags::kWideChar)) ++r.end.column;
  }
  return r;
}

// ---- selection on the terminal

void Term::start_selection(SelectionType type, Point point, Side side) {
  selection_.emplace(type, point, side);
  full_damage_ = true;
}

void Term::update_selection(Point point, Side side) {
  if (!selection_) return;
  selection_->update(point, side);
  // The old and the new range may differ on many lines, so no attempt is made to damage single
  // lines.
  full_damage_ = true;
}

std::optional<SelectionRange> Term::selection_range() const {
  if (!selection_) return std::nullopt;
  return selection_->to_range(grid(), config_.semantic_escape_chars);
}

std::string Term::selection_to_string() const {
  const auto r = selection_range();
  if (!r) return {};
  return bounds_to_string(r->start, r->end, r->is_block);
}

std::string Term::bounds_to_string(Point start, Point end, bool block) const {
  const Grid& g = grid();
  const std::size_t cols = g.columns();
  std::string out;
  for (int line = start.line; line <= end.line; ++line) {
    const Row& row = g[line];
    const std::size_t c0 = (block || line == start.line) ? std::min(start.column, cols - 1) : 0;
    const std::size_t c1 = (block || line == end.line) ? std::min(end.column, cols - 1) : cols - 1;
    std::string seg;
    for (std::size_t c = c0; c <= c1; ++c) {
      const Cell& cell = row.cells[c];
      if (is_spacer(cell)) continue;
      core::append_utf8(seg, cell.ch == 0 ? U' ' : cell.ch);
      if (cell.has(flags::kHasExtra)) {
        if (const CellExtra* e = row.extra(c)) {
          for (char32_t z : e->zerowidth) core::append_utf8(seg, z);
        }
      }
    }
    const bool reaches_end = c1 == cols - 1;
    // A soft-wrapped line is one line of text: its trailing spaces stay and no newline follows.
    // Otherwise spaces up to the last column are taken as padding and cut.
    const bool soft_wrap = !block && row.wrapped && reaches_end;
    if (block || (reaches_end && !soft_wrap)) {
      while (!seg.empty() && seg.back() == ' ') seg.pop_back();
    }
    out += seg;
    if (line != end.line && !soft_wrap) out += '\n';
  }
  return out;
}

// ---- display iteration

std::u32string_view Indexed::zerowidth() const {
  // The flag on the cell spares the search in the row's extras for ordinary cells. The view
  // returned points into the row, so it lasts only as long as that extra stays unchanged.
  if (!cell->has(flags::kHasExtra)) return {};
  const CellExtra* e = row->extra(point.column);
  return e ? std::u32string_view(e->zerowidth) : std::u32string_view{};
}

const Hyperlink* Indexed::hyperlink() const {
  if (!cell->has(flags::kHasExtra)) return nullptr;
  const CellExtra* e = row->extra(point.column);
  return e ? e->hyperlink.get() : nullptr;
}

std::optional<Color> Indexed::underline_color() const {
  if (!cell->has(flags::kHasExtra)) return std::nullopt;
  const CellExtra* e = row->extra(point.column);
  return e ? e->underline_color : std::nullopt;
}

DisplayIter::DisplayIter(const Term& term) : term_(&term) { load_row(); }

void DisplayIter::load_row() {
  if (row_ >= term_->screen_lines()) {
    done_ = true;
    return;
  }
  // The iterator keeps pointers into the terminal's rows, so the terminal must not change during a
  // walk.
  const Row& r = term_->visible_row(row_);
  cur_.row = &r;
  // View row 0 with a display offset of 3 is grid line -3.
  cur_.point = {static_cast<int>(row_) - static_cast<int>(term_->display_offset()), col_};
  cur_.cell = &r.cells[col_];
}

DisplayIter& DisplayIter::operator++() {
  if (++col_ == term_->columns()) {
    col_ = 0;
    ++row_;
    load_row();
  } else {
    cur_.point.column = col_;
    cur_.cell = &cur_.row->cells[col_];
  }
  return *this;
}

}  // namespace term
