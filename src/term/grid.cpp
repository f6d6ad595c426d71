/*
 * Edits rows cell by cell, scrolls by turning the ring or swapping rows, and rebuilds both screen
 * and scroll-back on a resize. A resize first puts both rings in plain order with `linearize` and
 * `take_history`, works on ordinary vectors, then installs the result with `set_history`. Const
 * reads of scroll-back lines go through a small cache of unpacked rows keyed by a line name, so
 * code that replaces the history must also call `forget_read_rows`. The row helpers keep `occ`,
 * the sorted extras and the per-cell extra flag in step.
 */
#include "term/grid.hpp"

#include <algorithm>
#include <iterator>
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

// Finds the entry or inserts an empty one at its sorted place, which the binary searches depend
// on. The reference is good until the row's extras next change.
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

// The flags are cleared first because the entries hold the columns to clear. With extras at 2, 5
// and 9, the range [3, 9) drops only the one at 5.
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
  // A default blank can lower `occ`. With `occ` 10, blanking [4, 20) writes cells 4..9 and sets
  // `occ` to 4, while blanking [4, 8) leaves it at 10.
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
    // A blank with, say, a coloured background is not a default blank, so the whole row counts as
    // written.
    std::fill(cells.begin(), cells.end(), blank);
    occ = static_cast<std::uint16_t>(cells.size());
  }
  extras.clear();
  wrapped = false;
}

// `cols` must be at least 1, and a row that grows must not be empty; `Grid::resize` guarantees
// this by keeping two columns or more.
void Row::resize(std::size_t cols) {
  if (cols < cells.size()) {
    // Cutting a row from 10 to 5 cells with a wide character at columns 4 and 5 would keep half of
    // it, so cell 4 becomes blank.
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

// Two columns are the least that hold a wide character and its spacer. The scroll-back gets no
// memory until its first line arrives.
Grid::Grid(std::size_t cols, std::size_t lines, std::size_t max_history)
    : cols_(std::max<std::size_t>(cols, 2)), lines_(std::max<std::size_t>(lines, 1)), max_history_(max_history) {
  screen_.reserve(lines_);
  for (std::size_t i = 0; i < lines_; ++i) screen_.emplace_back(cols_);
}

const Row& Grid::history_row(int line) const {
  // The name follows a line while it scrolls. With 100 lines dropped and a full history of 50,
  // line -1 is 100 + 49 = 149; after one more line feed it is line -2, and 101 + 48 is again 149.
  const std::uint64_t name = dropped_ + static_cast<std::uint64_t>(static_cast<long>(hist_) + line);
  // Replaces the row read longest ago. Unused slots have `last_read` 0 and go first, since
  // `++reads_` starts at 1. This const method writes the mutable cache, so concurrent reads of the
  // scroll-back need locking too.
  ReadRow* oldest = &read_rows_[0];
  for (ReadRow& r : read_rows_) {
    if (r.name == name) {
      r.last_read = ++reads_;
      return r.row;
    }
    if (r.last_read < oldest->last_read) oldest = &r;
  }
  packed(line).unpack(oldest->row, cols_);
  oldest->name = name;
  oldest->last_read = ++reads_;
  return oldest->row;
}

// Needed whenever the history is replaced: `dropped_` does not count those lines, so a new line
// can get the name of an old one and a stale row would be returned.
void Grid::forget_read_rows() const {
  for (ReadRow& r : read_rows_) {
    r.name = kNoName;
    r.last_read = 0;
    // A row read at the old width would only be overwritten; give its memory back.
    r.row = Row();
  }
}

// Called while the scroll-back is not full. `hist_start_` is still 0 then, so appending at the end
// of the vector does make the line the newest.
PackedLine& Grid::grow_history() {
  if (history_.capacity() == 0) history_.reserve(max_history_);
  ++hist_;
  return history_.emplace_back();
}

void Grid::keep(const Row& row) { newest_slot().pack(row); }

// Returns the lines oldest first and leaves the scroll-back empty until `set_history` is called.
std::vector<PackedLine> Grid::take_history() {
  std::rotate(history_.begin(), history_.begin() + static_cast<long>(hist_start_), history_.end());
  std::vector<PackedLine> out = std::move(history_);
  std::vector<PackedLine>().swap(history_);
  hist_start_ = 0;
  hist_ = 0;
  forget_read_rows();
  return out;
}

// Expects lines oldest first, packed at the width the grid now has. Those beyond `max_history_`
// are cut from the old end, which is all of them when it is 0.
void Grid::set_history(std::vector<PackedLine> lines) {
  if (lines.size() > max_history_) lines.erase(lines.begin(), lines.begin() + static_cast<long>(lines.size() - max_history_));
  history_ = std::move(lines);
  hist_start_ = 0;
  hist_ = history_.size();
  forget_read_rows();
}

// Afterwards `screen_[i]` is screen line i, so the resize code can index, erase and append
// directly.
void Grid::linearize() {
  if (start_ == 0) return;
  std::rotate(screen_.begin(), screen_.begin() + static_cast<long>(start_), screen_.end());
  start_ = 0;
}

void Grid::scroll_up(std::size_t top, std::size_t bottom, std::size_t n, const Cell& blank, bool to_history) {
  bottom = std::min(bottom, lines_);
  if (top >= bottom || n == 0) return;
  n = std::min(n, bottom - top);
  const int bot = static_cast<int>(bottom);
  const int last = static_cast<int>(lines_) - 1;
  const bool keeping = to_history && max_history_ > 0;
  // Turning the ring moves the full screen, so the rows below a shorter region are swapped back.
  // With rows A B C D E and a region of three, the turn gives B C D E and a blank; two swaps from
  // the bottom give B C, blank, D E.
  if (top == 0 && (keeping || bottom == lines_)) {
    for (std::size_t k = 0; k < n; ++k) {
      if (keeping) {
        push_line(blank);
      } else {
        // Turns the ring as `push_line` does, but without storing the row, because the grid may
        // have a history that this caller does not want to feed.
        start_ = start_ + 1 == lines_ ? 0 : start_ + 1;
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
  // Runs from the bottom up; in the other direction the top row would be carried along the region
  // instead of each row moving by k. Nothing enters the scroll-back.
  for (int i = static_cast<int>(bottom) - 1; i - k >= t; --i) swap_lines(i, i - k);
  for (int i = t; i < t + k; ++i) (*this)[i].reset(blank);
}

void Grid::clear_history() {
  std::vector<PackedLine>().swap(history_);
  hist_start_ = 0;
  hist_ = 0;
  forget_read_rows();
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
  // Runs after the resize, so `cols_` and `lines_` are the new sizes. The saved cursor is not
  // moved with its text, only brought into range: one pending at column 79 of 80 moves to column
  // 80 when the grid widens to 100.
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

// Cuts or extends each line in place without joining or splitting any. Growing in height adds
// blank rows at the bottom and leaves the scroll-back where it is.
void Grid::resize_plain(std::size_t cols, std::size_t lines, Cursor& cur) {
  linearize();
  std::vector<PackedLine> hist = take_history();
  if (cols != cols_) {
    Row row;
    for (auto& line : hist) {
      // Unpacks at the old width, so `cols_` may change only after this loop.
      line.unpack(row, cols_);
      row.resize(cols);
      line.pack(row);
    }
    for (auto& row : screen_) row.resize(cols);
    cols_ = cols;
  }
  if (lines < lines_) {
    const std::size_t excess = lines_ - lines;
    const std::size_t cursor_line = static_cast<std::size_t>(std::max(cur.point.line, 0));
    const std::size_t below = lines_ - 1 - std::min(cursor_line, lines_ - 1);
    const std::size_t from_bottom = std::min(excess, below);
    screen_.erase(screen_.end() - static_cast<long>(from_bottom), screen_.end());
    const std::size_t from_top = excess - from_bottom;
    // Lines pushed off the top become scrollback when it is kept.
    if (max_history_ > 0) {
      for (std::size_t i = 0; i < from_top; ++i) hist.emplace_back(screen_[i]);
    }
    screen_.erase(screen_.begin(), screen_.begin() + static_cast<long>(from_top));
    cur.point.line -= static_cast<int>(from_top);
  } else if (lines > lines_) {
    for (std::size_t i = lines_; i < lines; ++i) screen_.emplace_back(cols_);
  }
  lines_ = lines;
  set_history(std::move(hist));
}

// Joins rows linked by `wrapped` into one logical line in `cells` and `extras`, lets `split` lay
// it out at the new width, then takes the last rows as the screen. Rows are counted from the
// oldest scroll-back line throughout, and the cursor is tracked as an offset into its logical
// line.
void Grid::reflow(std::size_t cols, std::size_t lines, Cursor& cur) {
  linearize();
  const std::size_t old_cols = cols_;
  std::vector<PackedLine> old_hist = take_history();
  const std::size_t old_hist_size = old_hist.size();
  const std::size_t total_in = old_hist_size + lines_;
  const std::size_t cursor_abs = old_hist_size + static_cast<std::size_t>(std::max(cur.point.line, 0));

  // The new rows: those of the lines before the cursor's are packed as soon as they are made
  // (they can only end up in the scroll-back or, when few, back on the screen); the rest stay
  // rows, to be trimmed at the bottom.
  std::vector<PackedLine> packed;
  packed.reserve(old_hist_size + 8);
  std::vector<Row> out;
  auto total = [&] { return packed.size() + out.size(); };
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
      // Starts a new row when this one is full or a wide character would straddle the edge. At 5
      // columns, a wide character reaching column 4 leaves a marker there and moves to the next
      // row.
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
        cur_row = total() - 1;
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
      // `extras` is in the order of the cells, so one index moving forward with `k` finds each
      // entry.
      if (ei < extras.size() && extras[ei].first == k) {
        CellExtra& e = row.extra_for(col);
        e = std::move(extras[ei].second);
        e.column = static_cast<std::uint16_t>(col);
        row.note_written(col + 1);
      }
      ++col;
    }
    // The cursor sits just after the text. Ten narrow cells at 5 columns fill the last row, giving
    // column 4 with a pending wrap; at 8 columns the cursor lands on column 2.
    if (cursor_pos != kNone && cursor_pos >= cells.size()) {
      cur_row = total() - 1;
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
    // Until the cursor is placed, finished rows are packed at once. `total()` counts both vectors,
    // so moving rows between them does not shift the row numbers.
    if (cur_row == kNone) {
      for (const Row& r : out) packed.emplace_back(r);
      out.clear();
    }
  };

  Row unpacked;
  for (std::size_t i = 0; i < total_in; ++i) {
    Row* rp;
    if (i < old_hist_size) {
      old_hist[i].unpack(unpacked, old_cols);
      // Frees each old line once it is unpacked, so that the old and new scroll-back are not both
      // held in full.
      old_hist[i] = PackedLine();
      rp = &unpacked;
    } else {
      rp = &screen_[i - old_hist_size];
    }
    Row& r = *rp;
    std::size_t len;
    // A wrapped row counts at full width, since its trailing blanks lie inside the logical line,
    // but the wrap marker is left out as layout.
    if (r.wrapped) {
      len = old_cols;
      if (r.cells[len - 1].has(flags::kLeadingWideCharSpacer)) --len;
    } else {
      len = r.content_length();
    }
    if (i == cursor_abs) {
      // A pending wrap puts the cursor one past the last cell. Extending `len` keeps the blanks
      // before the cursor: for "$ " with the cursor at column 2, the content length is 1 but two
      // cells are copied.
      const std::size_t col = cur.point.column + (cur.input_needs_wrap ? 1 : 0);
      cursor_pos = cells.size() + col;
      len = std::max(len, std::min(col, old_cols));
    }
    const std::size_t base = cells.size();
    cells.insert(cells.end(), r.cells.begin(), r.cells.begin() + static_cast<long>(len));
    for (auto& e : r.extras) {
      if (e.column < len) extras.emplace_back(base + e.column, std::move(e));
    }
    // The last row ends the line even if marked wrapped, or its cells would never be laid out.
    if (!r.wrapped || i + 1 == total_in) split();
  }
  std::vector<PackedLine>().swap(old_hist);
  if (out.empty()) {
    // Only when the cursor was never placed: its line is the last one.
    out.push_back(packed.back().unpacked(cols));
    packed.pop_back();
  }
  if (cur_row == kNone) {
    cur_row = total() - 1;
    cur_col = 0;
  }

  // Blank lines below the cursor are the unused bottom of the screen, not content.
  while (total() > cur_row + 1 && !out.back().wrapped && out.back().content_length() == 0) out.pop_back();
  while (total() < lines) out.emplace_back(cols);
  while (total() > lines && cur_row < total() - lines) out.pop_back();
  // Removing rows may have cut a long line in its middle, and no row follows this one.
  out.back().wrapped = false;
  // The screen is the last `lines` rows: lines of the scroll-back come back down onto it when
  // there are fewer rows below, and rows above it go up into the scroll-back.
  const std::size_t screen_top = total() - lines;
  cur.point.line = static_cast<int>(cur_row) - static_cast<int>(screen_top);
  if (out.size() < lines) {
    // `packed` holds enough rows because the total is at least `lines`: with 10 rows in `out` and
    // 24 lines, the newest 14 are unpacked and placed above them.
    const std::size_t back = lines - out.size();
    std::vector<Row> pulled;
    pulled.reserve(lines);
    for (std::size_t i = packed.size() - back; i < packed.size(); ++i) pulled.push_back(packed[i].unpacked(cols));
    packed.resize(packed.size() - back);
    std::move(out.begin(), out.end(), std::back_inserter(pulled));
    out = std::move(pulled);
  } else if (out.size() > lines) {
    const std::size_t up = out.size() - lines;
    for (std::size_t i = 0; i < up; ++i) packed.emplace_back(out[i]);
    out.erase(out.begin(), out.begin() + static_cast<long>(up));
  }
  screen_ = std::move(out);
  start_ = 0;
  cols_ = cols;
  lines_ = lines;
  set_history(std::move(packed));
  cur.point.column = cur_col;
  cur.input_needs_wrap = cur_wrap;
  // A cursor whose line went with the dropped scrollback stays on the top line.
  if (cur.point.line < 0) cur.point.line = 0;
}

}  // namespace term
