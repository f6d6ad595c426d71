#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "term/cell.hpp"
#include "term/packed.hpp"

namespace term {

// A grid position. Line 0 is the top of the live screen; negative lines are in the scrollback
// (-1 is the most recent one).
struct Point {
  int line = 0;
  std::size_t column = 0;
  auto operator<=>(const Point&) const = default;
};

// One grid row. Cells at and after `occ` are default blanks, which keeps clearing and reflow
// proportional to the written part of the row.
struct Row {
  std::vector<Cell> cells;
  std::vector<CellExtra> extras;  // sorted by column
  std::uint16_t occ = 0;
  // The line continues on the next row (it was wrapped by writing past its end).
  bool wrapped = false;

  Row() = default;
  explicit Row(std::size_t cols) : cells(cols) {}

  std::size_t size() const { return cells.size(); }
  const CellExtra* extra(std::size_t col) const;
  CellExtra& extra_for(std::size_t col);
  void drop_extra(std::size_t col);
  // Drops the extras of the columns [from, to).
  void drop_extras(std::size_t from, std::size_t to);
  // Sets the cells [from, to) to `c`, keeping `occ` and the extras right.
  void fill(std::size_t from, std::size_t to, const Cell& c);
  // Clears the whole row to `blank`.
  void reset(const Cell& blank) {
    if (blank.is_default_blank() && extras.empty()) {
      Cell* c = cells.data();
      for (std::size_t i = 0, n = occ; i < n; ++i) c[i] = blank;
      occ = 0;
      wrapped = false;
    } else {
      reset_slow(blank);
    }
  }
  void reset_slow(const Cell& blank);
  // Truncates or extends the row to `cols` cells.
  void resize(std::size_t cols);
  // Number of cells up to the last one that is not a default blank.
  std::size_t content_length() const {
    std::size_t n = occ;
    while (n > 0 && cells[n - 1].is_default_blank()) --n;
    return n;
  }
  void note_written(std::size_t end) {
    if (end > occ) occ = static_cast<std::uint16_t>(end);
  }
};

enum class Charset : std::uint8_t { Ascii, DecSpecialGraphics, Uk };

struct Cursor {
  Point point;
  // The attributes written with every character (its `ch` is unused).
  Cell tmpl;
  std::optional<Color> underline_color;
  // The cursor sits on the last column after writing there; the next character wraps first.
  bool input_needs_wrap = false;
  std::array<Charset, 4> charsets{};
  std::uint8_t active_charset = 0;
  bool origin_mode = false;
};

// The screen's rows in a ring, and the scroll-back as packed lines in a ring of its own. A line
// feed at the bottom packs the top row into the scroll-back (into the block of the oldest line
// once the scroll-back is full) and turns the ring, so that the row comes back as the new bottom
// line: nothing moves and, in the steady state, nothing is allocated.
class Grid {
 public:
  Grid(std::size_t cols, std::size_t lines, std::size_t max_history);

  std::size_t columns() const { return cols_; }
  std::size_t screen_lines() const { return lines_; }
  std::size_t history_size() const { return hist_; }
  std::size_t max_history() const { return max_history_; }
  std::size_t total_lines() const { return lines_ + hist_; }

  // A screen line: line in [0, screen_lines).
  Row& operator[](int line) {
    assert(line >= 0);
    return screen_[screen_index(line)];
  }
  // Any line: line in [-history_size, screen_lines). A scroll-back line is unpacked into a
  // small set of rows kept for reading: its reference stays good until the grid changes or
  // kReadRows other scroll-back lines were read.
  const Row& operator[](int line) const {
    return line >= 0 ? screen_[screen_index(line)] : history_row(line);
  }
  static constexpr std::size_t kReadRows = 16;
  // Whether the line continues on the next one, without unpacking it.
  bool wrapped(int line) const { return line >= 0 ? screen_[screen_index(line)].wrapped : packed(line).wrapped(); }

  // Moves the lines of the region [top, bottom) up by n; the lines that leave the top of a
  // region starting at line 0 go to the scrollback when it is kept.
  void scroll_up(std::size_t top, std::size_t bottom, std::size_t n, const Cell& blank, bool to_history);
  void scroll_down(std::size_t top, std::size_t bottom, std::size_t n, const Cell& blank);
  void clear_history();
  // A line feed at the bottom of a full-screen region: the top line goes to the scrollback
  // (or away when none is kept) and a blank line appears at the bottom.
  void push_line(const Cell& blank) {
    Row& top = screen_[start_];
    start_ = start_ + 1 == lines_ ? 0 : start_ + 1;
    if (max_history_ > 0 && blank.is_default_blank()) {
      take(top);  // packed and cleared in one pass
      return;
    }
    if (max_history_ > 0) keep(top);
    top.reset(blank);
  }
  // Clears the screen lines to `blank` (history stays).
  void clear_screen(const Cell& blank);

  // Resizes, rewrapping wrapped lines to the new width when `reflow` is set; the cursor moves
  // with its text.
  void resize(bool reflow, std::size_t cols, std::size_t lines, Cursor& cursor);

  Cursor cursor;
  Cursor saved_cursor;

 private:
  std::size_t screen_index(int line) const {
    const std::size_t idx = start_ + static_cast<std::size_t>(line);
    return idx >= lines_ ? idx - lines_ : idx;
  }
  // line in [-history_size, 0)
  std::size_t history_index(int line) const {
    const std::size_t idx = hist_start_ + static_cast<std::size_t>(static_cast<long>(hist_) + line);
    return idx >= hist_ ? idx - hist_ : idx;
  }
  const PackedLine& packed(int line) const { return history_[history_index(line)]; }
  const Row& history_row(int line) const;
  // Packs `row` as the newest scroll-back line, dropping the oldest when the scroll-back is full.
  void keep(const Row& row);
  // The same, leaving the row a default blank one.
  void take(Row& row) { newest_slot().take(row); }
  PackedLine& newest_slot() {
    if (hist_ < max_history_) return grow_history();
    // Full: the oldest line's block takes the newest.
    PackedLine& slot = history_[hist_start_];
    hist_start_ = hist_start_ + 1 == hist_ ? 0 : hist_start_ + 1;
    ++dropped_;
    return slot;
  }
  PackedLine& grow_history();
  // The scroll-back lines from the oldest, taken out of the grid.
  std::vector<PackedLine> take_history();
  void set_history(std::vector<PackedLine> lines);
  void swap_lines(int a, int b) { std::swap(screen_[screen_index(a)], screen_[screen_index(b)]); }
  void linearize();
  void forget_read_rows() const;
  void resize_plain(std::size_t cols, std::size_t lines, Cursor& cursor);
  void reflow(std::size_t cols, std::size_t lines, Cursor& cursor);

  std::vector<Row> screen_;
  std::size_t start_ = 0;  // index of screen line 0 in screen_
  std::vector<PackedLine> history_;
  std::size_t hist_start_ = 0;  // index of the oldest scroll-back line in history_
  std::size_t hist_ = 0;        // history_.size()
  // Lines that left the scroll-back at its old end so far: with the line's place, a name for
  // a scroll-back line that scrolling does not change.
  std::uint64_t dropped_ = 0;
  std::size_t cols_;
  std::size_t lines_;
  std::size_t max_history_;

  struct ReadRow {
    std::uint64_t name = kNoName;
    std::uint64_t last_read = 0;
    Row row;
  };
  static constexpr std::uint64_t kNoName = static_cast<std::uint64_t>(-1);
  mutable std::array<ReadRow, kReadRows> read_rows_;
  mutable std::uint64_t reads_ = 0;
};

}  // namespace term
