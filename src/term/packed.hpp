#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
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
  PackedLine(PackedLine&& o) noexcept : words_{o.words_[0], o.words_[1]} { o.words_[0] = o.words_[1] = 0; }
  PackedLine& operator=(PackedLine&& o) noexcept {
    if (this != &o) {
      release();
      words_[0] = o.words_[0];
      words_[1] = o.words_[1];
      o.words_[0] = o.words_[1] = 0;
    }
    return *this;
  }
  ~PackedLine() { release(); }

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
  template <bool clear, class CellPtr>
  bool pack_inline(CellPtr cells, std::size_t len, std::size_t cols, bool wrapped);
  // The block for `size` bytes with its header written; where the runs go.
  std::uint8_t* block(std::size_t size, std::size_t len, std::size_t runs, std::uint8_t text, bool wrapped);

  // Short plain lines (up to 15 ASCII characters in the default style, without extras) are kept
  // in the line itself: the first word's lowest bit is set, its next bits hold the length and
  // the wrap, and the characters fill the rest of the two words. Otherwise the first word is
  // the block (or none) and the second the extras (or none).
  static constexpr std::size_t kInlineChars = 15;
  bool is_inline() const { return (words_[0] & 1) != 0; }
  std::uint8_t* data() const { return is_inline() ? nullptr : reinterpret_cast<std::uint8_t*>(words_[0]); }
  std::vector<CellExtra>* extras() const {
    return is_inline() ? nullptr : reinterpret_cast<std::vector<CellExtra>*>(words_[1]);
  }
  void release();
  void free_data();
  void set_extras(std::vector<CellExtra>* e);

  std::uintptr_t words_[2] = {0, 0};
};

}  // namespace term
