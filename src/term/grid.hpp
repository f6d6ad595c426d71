#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "term/cell.hpp"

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
  std::size_t content_length() const;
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

// Screen lines plus scrollback in one ring of rows. While the scrollback fills up, rows are
// appended; once it is full, scrolling rotates the ring and reuses the oldest row, so a line
// feed at the bottom neither allocates nor moves cells.
class Grid {
 public:
  Grid(std::size_t cols, std::size_t lines, std::size_t max_history);

  std::size_t columns() const { return cols_; }
  std::size_t screen_lines() const { return lines_; }
  std::size_t history_size() const { return hist_; }
  std::size_t max_history() const { return max_history_; }
  std::size_t total_lines() const { return lines_ + hist_; }

  // line in [-history_size, screen_lines)
  Row& operator[](int line) { return ring_[physical(line)]; }
  const Row& operator[](int line) const { return ring_[physical(line)]; }

  // Moves the lines of the region [top, bottom) up by n; the lines that leave the top of a
  // region starting at line 0 go to the scrollback when it is kept.
  void scroll_up(std::size_t top, std::size_t bottom, std::size_t n, const Cell& blank, bool to_history);
  void scroll_down(std::size_t top, std::size_t bottom, std::size_t n, const Cell& blank);
  void clear_history();
  // A line feed at the bottom of a full-screen region: the top line goes to the scrollback
  // (or away when none is kept) and a blank line appears at the bottom.
  void push_line(const Cell& blank) {
    if (hist_ < max_history_) {
      grow_history(blank);
    } else {
      start_ = start_ + 1 == ring_.size() ? 0 : start_ + 1;
      (*this)[static_cast<int>(lines_) - 1].reset(blank);
    }
  }
  // Clears the screen lines to `blank` (history stays).
  void clear_screen(const Cell& blank);

  // Resizes, rewrapping wrapped lines to the new width when `reflow` is set; the cursor moves
  // with its text.
  void resize(bool reflow, std::size_t cols, std::size_t lines, Cursor& cursor);

  Cursor cursor;
  Cursor saved_cursor;

 private:
  std::size_t physical(int line) const {
    const std::size_t idx = start_ + static_cast<std::size_t>(static_cast<long>(hist_) + line);
    const std::size_t total = lines_ + hist_;
    return idx >= total ? idx - total : idx;
  }
  void grow_history(const Cell& blank);
  void swap_lines(int a, int b);
  void linearize();
  void resize_plain(std::size_t cols, std::size_t lines, Cursor& cursor);
  void reflow(std::size_t cols, std::size_t lines, Cursor& cursor);

  std::vector<Row> ring_;
  std::size_t start_ = 0;  // physical index of the oldest line
  std::size_t hist_ = 0;   // ring_.size() - lines_
  std::size_t cols_;
  std::size_t lines_;
  std::size_t max_history_;
};

}  // namespace term
