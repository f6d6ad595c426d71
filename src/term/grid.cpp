#include "term/grid.hpp"

#include <algorithm>
#include <utility>

namespace term {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

bool extra_before(const CellExtra& e, std::size_t col) { return e.column < col; }

}  // namespace

const CellExtra* Row::extra(std::size_t col) const {
  auto it = std::lower_bound(extras.begin(), extras.end(), col, extra_before);
  return it != extras.end() && it->column == col ? &*it : nullptr;
}

CellExtra& Row::extra_for(std::size_t col) {
  auto it = std::lower_bound(extras.begin(), extras.end(), col, extra_before);
  if (it == extras.end() || it->column != col) {
    it = extras.insert(it, CellExtra{});
    it->column = static_cast<std::uint16_t>(col);
  }
  cells[col].flags |= flags::kHasExtra;
  return *it;
}

void Row::drop_extra(std::size_t col) {
  auto it = std::lower_bound(extras.begin(), extras.end(), col, extra_before);
  if (it != extras.end() && it->column == col) extras.erase(it);
  cells[col].flags &= static_cast<std::uint16_t>(~flags::kHasExtra);
}

void Row::drop_extras(std::size_t from, std::size_t to) {
  if (extras.empty() || from >= to) return;
  auto first = std::lower_bound(extras.begin(), extras.end(), from, extra_before);
  auto last = std::lower_bound(first, extras.end(), to, extra_before);
  for (auto it = first; it != last; ++it) cells[it->column].flags &= static_cast<std::uint16_t>(~flags::kHasExtra);
  extras.erase(first, last);
}

void Row::fill(std::size_t from, std::size_t to, const Cell& c) {
  to = std::min(to, cells.size());
  if (from >= to) return;
  drop_extras(from, to);
  if (c.is_default_blank()) {
    if (from >= occ) return;  // already blank
    std::fill(cells.begin() + static_cast<long>(from), cells.begin() + static_cast<long>(std::min<std::size_t>(to, occ)), c);
    if (to >= occ) occ = static_cast<std::uint16_t>(from);
  } else {
    std::fill(cells.begin() + static_cast<long>(from), cells.begin() + static_cast<long>(to), c);
    note_written(to);
  }
}

void Row::reset_slow(const Cell& blank) {
  if (blank.is_default_blank()) {
    std::fill(cells.begin(), cells.begin() + occ, blank);
    occ = 0;
  } else {
    std::fill(cells.begin(), cells.end(), blank);
    occ = static_cast<std::uint16_t>(cells.size());
  }
  extras.clear();
  wrapped = false;
}

void Row::resize(std::size_t cols) {
  if (cols < cells.size()) {
    if (cells[cols - 1].has(flags::kWideChar) || cells[cols - 1].has(flags::kLeadingWideCharSpacer)) {
      drop_extra(cols - 1);
      cells[cols - 1] = Cell{};
    }
    drop_extras(cols, cells.size());
    cells.resize(cols);
    occ = static_cast<std::uint16_t>(std::min<std::size_t>(occ, cols));
  } else if (cols > cells.size()) {
    // The wrap marker belongs on the last column only.
    Cell& last = cells.back();
    if (last.has(flags::kLeadingWideCharSpacer)) last.flags &= static_cast<std::uint16_t>(~flags::kLeadingWideCharSpacer);
    cells.resize(cols);
  }
}

std::size_t Row::content_length() const {
  std::size_t n = occ;
  while (n > 0 && cells[n - 1].is_default_blank()) --n;
  return n;
}

Grid::Grid(std::size_t cols, std::size_t lines, std::size_t max_history)
    : cols_(std::max<std::size_t>(cols, 2)), lines_(std::max<std::size_t>(lines, 1)), max_history_(max_history) {
  ring_.reserve(lines_);
  for (std::size_t i = 0; i < lines_; ++i) ring_.emplace_back(cols_);
}

void Grid::grow_history(const Cell& blank) {
  linearize();
  ring_.emplace_back(cols_);
  ++hist_;
  if (!blank.is_default_blank()) ring_.back().reset(blank);
}

void Grid::swap_lines(int a, int b) { std::swap(ring_[physical(a)], ring_[physical(b)]); }

void Grid::linearize() {
  if (start_ == 0) return;
  std::rotate(ring_.begin(), ring_.begin() + static_cast<long>(start_), ring_.end());
  start_ = 0;
}

void Grid::scroll_up(std::size_t top, std::size_t bottom, std::size_t n, const Cell& blank, bool to_history) {
  bottom = std::min(bottom, lines_);
  if (top >= bottom || n == 0) return;
  n = std::min(n, bottom - top);
  const int bot = static_cast<int>(bottom);
  const int last = static_cast<int>(lines_) - 1;
  if (top == 0 && ((to_history && max_history_ > 0) || (bottom == lines_ && hist_ == 0))) {
    for (std::size_t k = 0; k < n; ++k) {
      if (to_history && hist_ < max_history_) {
        grow_history(blank);
      } else {
        start_ = start_ + 1 == ring_.size() ? 0 : start_ + 1;
        (*this)[last].reset(blank);
      }
      // Lines below the region stay where they are.
      for (int l = last; l > bot - 1; --l) swap_lines(l, l - 1);
    }
    return;
  }
  const int t = static_cast<int>(top);
  const int k = static_cast<int>(n);
  for (int i = t; i + k < bot; ++i) swap_lines(i, i + k);
  for (int i = bot - k; i < bot; ++i) (*this)[i].reset(blank);
}

void Grid::scroll_down(std::size_t top, std::size_t bottom, std::size_t n, const Cell& blank) {
  bottom = std::min(bottom, lines_);
  if (top >= bottom || n == 0) return;
  n = std::min(n, bottom - top);
  const int t = static_cast<int>(top);
  const int k = static_cast<int>(n);
  for (int i = static_cast<int>(bottom) - 1; i - k >= t; --i) swap_lines(i, i - k);
  for (int i = t; i < t + k; ++i) (*this)[i].reset(blank);
}

void Grid::clear_history() {
  linearize();
  ring_.erase(ring_.begin(), ring_.begin() + static_cast<long>(hist_));
  hist_ = 0;
}

void Grid::clear_screen(const Cell& blank) {
  for (int i = 0; i < static_cast<int>(lines_); ++i) (*this)[i].reset(blank);
}

void Grid::resize(bool reflow_lines, std::size_t cols, std::size_t lines, Cursor& cur) {
  cols = std::max<std::size_t>(cols, 2);
  lines = std::max<std::size_t>(lines, 1);
  if (cols == cols_ && lines == lines_) return;
  if (reflow_lines) {
    reflow(cols, lines, cur);
  } else {
    resize_plain(cols, lines, cur);
  }
  auto clamp = [&](Cursor& c) {
    c.point.line = std::clamp(c.point.line, 0, static_cast<int>(lines_) - 1);
    if (c.point.column >= cols_) {
      c.point.column = cols_ - 1;
      c.input_needs_wrap = false;
    } else if (c.input_needs_wrap && c.point.column + 1 < cols_) {
      // Widened under a pending wrap: the next character has room after the last one, as
      // on a rewrapped screen.
      ++c.point.column;
      c.input_needs_wrap = false;
    }
  };
  clamp(cur);
  clamp(saved_cursor);
}

void Grid::resize_plain(std::size_t cols, std::size_t lines, Cursor& cur) {
  linearize();
  if (cols != cols_) {
    for (auto& row : ring_) row.resize(cols);
    cols_ = cols;
  }
  if (lines < lines_) {
    const std::size_t excess = lines_ - lines;
    const std::size_t cursor_line = static_cast<std::size_t>(std::max(cur.point.line, 0));
    const std::size_t below = lines_ - 1 - std::min(cursor_line, lines_ - 1);
    const std::size_t from_bottom = std::min(excess, below);
    ring_.erase(ring_.end() - static_cast<long>(from_bottom), ring_.end());
    const std::size_t from_top = excess - from_bottom;
    lines_ = lines;
    // Lines pushed off the top become scrollback when it is kept.
    const std::size_t hist = ring_.size() - lines_;
    if (hist > max_history_) ring_.erase(ring_.begin(), ring_.begin() + static_cast<long>(hist - max_history_));
    hist_ = ring_.size() - lines_;
    cur.point.line -= static_cast<int>(from_top);
  } else if (lines > lines_) {
    for (std::size_t i = lines_; i < lines; ++i) ring_.emplace_back(cols_);
    lines_ = lines;
  }
  hist_ = ring_.size() - lines_;
}

void Grid::reflow(std::size_t cols, std::size_t lines, Cursor& cur) {
  linearize();
  const std::size_t old_cols = cols_;
  const std::size_t cursor_abs = history_size() + static_cast<std::size_t>(std::max(cur.point.line, 0));

  std::vector<Row> out;
  out.reserve(ring_.size() + 8);
  std::size_t cur_row = kNone;
  std::size_t cur_col = 0;
  bool cur_wrap = false;

  std::vector<Cell> cells;
  std::vector<std::pair<std::size_t, CellExtra>> extras;
  std::size_t cursor_pos = kNone;

  auto split = [&] {
    out.emplace_back(cols);
    std::size_t col = 0;
    std::size_t ei = 0;
    for (std::size_t k = 0; k < cells.size(); ++k) {
      const Cell& c = cells[k];
      const bool wide = c.has(flags::kWideChar);
      if (col == cols || (wide && col + 1 == cols)) {
        if (col < cols) {
          Cell spacer;
          spacer.flags = flags::kLeadingWideCharSpacer;
          out.back().cells[col] = spacer;
          out.back().note_written(col + 1);
        }
        out.back().wrapped = true;
        out.emplace_back(cols);
        col = 0;
      }
      if (k == cursor_pos) {
        cur_row = out.size() - 1;
        cur_col = col;
        cur_wrap = false;
      }
      Row& row = out.back();
      Cell& cell = row.cells[col];
      cell = c;
      // A wrap marker a row kept (one that no longer continues, or the cursor's) is layout,
      // not content: the new layout places its own.
      cell.flags &= static_cast<std::uint16_t>(~(flags::kHasExtra | flags::kLeadingWideCharSpacer));
      if (!cell.is_default_blank()) row.note_written(col + 1);
      while (ei < extras.size() && extras[ei].first < k) ++ei;
      if (ei < extras.size() && extras[ei].first == k) {
        CellExtra& e = row.extra_for(col);
        e = std::move(extras[ei].second);
        e.column = static_cast<std::uint16_t>(col);
        row.note_written(col + 1);
      }
      ++col;
    }
    if (cursor_pos != kNone && cursor_pos >= cells.size()) {
      cur_row = out.size() - 1;
      if (col == cols) {
        cur_col = cols - 1;
        cur_wrap = true;
      } else {
        cur_col = std::min(col + (cursor_pos - cells.size()), cols - 1);
        cur_wrap = false;
      }
    }
    cells.clear();
    extras.clear();
    cursor_pos = kNone;
  };

  for (std::size_t i = 0; i < ring_.size(); ++i) {
    Row& r = ring_[i];
    std::size_t len;
    if (r.wrapped) {
      len = old_cols;
      if (r.cells[len - 1].has(flags::kLeadingWideCharSpacer)) --len;
    } else {
      len = r.content_length();
    }
    if (i == cursor_abs) {
      const std::size_t col = cur.point.column + (cur.input_needs_wrap ? 1 : 0);
      cursor_pos = cells.size() + col;
      len = std::max(len, std::min(col, old_cols));
    }
    const std::size_t base = cells.size();
    cells.insert(cells.end(), r.cells.begin(), r.cells.begin() + static_cast<long>(len));
    for (auto& e : r.extras) {
      if (e.column < len) extras.emplace_back(base + e.column, std::move(e));
    }
    if (!r.wrapped || i + 1 == ring_.size()) split();
  }
  if (cur_row == kNone) {
    cur_row = out.size() - 1;
    cur_col = 0;
  }

  // Blank lines below the cursor are the unused bottom of the screen, not content.
  while (out.size() > cur_row + 1 && !out.back().wrapped && out.back().content_length() == 0) out.pop_back();
  while (out.size() < lines) out.emplace_back(cols);
  while (out.size() > lines && cur_row < out.size() - lines) out.pop_back();
  out.back().wrapped = false;
  const std::size_t hist = out.size() - lines;
  std::size_t drop = hist > max_history_ ? hist - max_history_ : 0;
  if (drop > 0) out.erase(out.begin(), out.begin() + static_cast<long>(drop));

  ring_ = std::move(out);
  start_ = 0;
  cols_ = cols;
  lines_ = lines;
  hist_ = ring_.size() - lines_;
  cur.point.line = static_cast<int>(cur_row) - static_cast<int>(ring_.size() - lines_);
  cur.point.column = cur_col;
  cur.input_needs_wrap = cur_wrap;
  // A cursor whose line went with the dropped scrollback stays on the top line.
  if (cur.point.line < 0) cur.point.line = 0;
}

}  // namespace term
