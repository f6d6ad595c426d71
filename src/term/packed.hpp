#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "term/cell.hpp"

namespace term {

struct Row;

// A scroll-back line in the form it is kept: one block holding the runs of one style and the
// characters (a byte each when the line is plain ASCII), the trailing blanks dropped; the rare
// extras (zero-width characters, hyperlinks, underline colours) beside it. A blank line holds
// nothing at all. A row of the screen is some 16 bytes a column; most scroll-back lines pack to
// a tenth of that, which is what keeps ten full terminals small.
class PackedLine {
 public:
  PackedLine() = default;
  explicit PackedLine(const Row& row) { pack(row); }

  // Takes the row's content, reusing this line's block when it is about the right size (a full
  // scroll-back recycles its oldest line for every new one).
  void pack(const Row& row);
  // The same, leaving the row a default blank one (as `Row::reset` with a default blank does)
  // in the same pass.
  void take(Row& row);
  // Writes the line back as a row of `cols` cells (a row kept at that width).
  void unpack(Row& out, std::size_t cols) const;
  Row unpacked(std::size_t cols) const;

  bool wrapped() const;

 private:
  template <bool clear, class RowRef>
  void pack_from(RowRef& row);
  // The block for `size` bytes with its header written; where the runs go.
  std::uint8_t* block(std::size_t size, std::size_t len, std::size_t runs, std::uint8_t text, bool wrapped);

  std::unique_ptr<std::uint8_t[]> data_;
  std::unique_ptr<std::vector<CellExtra>> extras_;
};

}  // namespace term
