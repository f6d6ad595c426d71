#pragma once

#include <optional>

#include "term/grid.hpp"

namespace term {

enum class SelectionType { Simple, Semantic, Lines, Block };
enum class Side { Left, Right };

struct Anchor {
  Point point;
  Side side = Side::Left;
};

// The cells a selection covers, both ends inclusive. In a block selection the columns of
// `start` and `end` bound every line.
struct SelectionRange {
  Point start;
  Point end;
  bool is_block = false;

  bool contains(Point p) const {
    if (p.line < start.line || p.line > end.line) return false;
    if (is_block) return p.column >= start.column && p.column <= end.column;
    if (p.line == start.line && p.column < start.column) return false;
    if (p.line == end.line && p.column > end.column) return false;
    return true;
  }
};

class Selection {
 public:
  Selection(SelectionType type, Point point, Side side) : type_(type), start_{point, side}, end_{point, side} {}

  SelectionType type() const { return type_; }
  const Anchor& start() const { return start_; }
  const Anchor& end() const { return end_; }
  void update(Point point, Side side) { end_ = {point, side}; }
  // Whether the selection covers no cell at all (a click without a move).
  bool is_empty() const;
  // Moves the selection with lines that scrolled by `delta` (negative: up) inside [top, bottom);
  // returns false when part of it left that region, which ends the selection.
  bool rotate(int top, int bottom, int delta);
  // The covered cells on `grid`, expanded to words or lines for those kinds.
  std::optional<SelectionRange> to_range(const Grid& grid, std::u32string_view delimiters) const;

 private:
  SelectionType type_;
  Anchor start_;
  Anchor end_;
};

}  // namespace term
