#include "term/packed.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "term/grid.hpp"

namespace term {

namespace {

// How the characters of a line are kept.
enum class Text : std::uint8_t {
  // One byte a cell: every character is ASCII and no cell is half of a wide character.
  Ascii = 0,
  // Four bytes a cell: the character in 21 bits, the wide-character bits above it.
  Wide = 1,
  // Five bytes a cell: the character in four, then one byte of wide-character bits for each
  // cell (for a character past Unicode's range, which needs all 32 bits).
  Full = 2,
};

struct Header {
  std::uint32_t capacity;  // bytes of the block
  std::uint16_t length;    // cells kept; the rest of the row is default blanks
  std::uint16_t runs;
  Text text;
  std::uint8_t wrapped;
  std::uint16_t unused;
};
static_assert(sizeof(Header) == 12);

// The cells [previous run's end, end) share one style.
struct Run {
  std::uint16_t end;
  std::uint16_t flags;
  Color fg;
  Color bg;
};
static_assert(sizeof(Run) == 12);

// Bits of a cell that depend on its neighbours rather than on the style: kept per cell (or
// rebuilt from the extras), so that a run of text with wide characters is one run.
constexpr std::uint16_t kShapeBits = flags::kWideChar | flags::kWideCharSpacer | flags::kLeadingWideCharSpacer;
constexpr std::uint16_t kPerCellBits = kShapeBits | flags::kHasExtra;
constexpr int kShapeFlagShift = 7;  // the shape bits, moved down to bit 0
static_assert(kShapeBits >> kShapeFlagShift == 7);
constexpr int kShapeShift = 21;     // where a wide line keeps them, above the character
constexpr char32_t kWideLimit = 1u << kShapeShift;

constexpr std::size_t kTextBytes[] = {1, 4, 5};

// What one pass over a row's cells finds besides the characters, flags and runs it writes.
struct Gathered {
  std::size_t runs = 0;
  std::uint32_t chars = 0;  // every character or-ed together
  std::uint32_t shapes = 0;  // every cell's shape bits or-ed together
};

// Room for the usual row on the stack; a wider one takes the heap. A row has at most one run
// a cell; a pass may read up to three cells past the line (blanks of the row).
constexpr std::size_t kStackCells = 512;
constexpr std::size_t kPad = 4;

struct Scratch {
  std::uint32_t chars_on_stack[kStackCells + kPad];
  std::uint32_t flags_on_stack[kStackCells + kPad];
  std::uint8_t runs_on_stack[kStackCells * sizeof(Run) + kPad];
  std::uint64_t slow_on_stack[kStackCells / 256 + 1];
  std::unique_ptr<std::uint8_t[]> heap;
  std::uint32_t* chars = chars_on_stack;
  // The flags of the cells of the groups of four marked in `slow` (those with a change of style
  // or wide-character bits, and the last, short one); the other cells have no wide-character bits.
  std::uint32_t* flags = flags_on_stack;
  std::uint64_t* slow = slow_on_stack;
  std::uint8_t* runs = runs_on_stack;

  explicit Scratch(std::size_t len) {
    const std::size_t words = len / 256 + 1;
    if (len > kStackCells) {
      heap.reset(new std::uint8_t[(len + kPad) * 8 + len * sizeof(Run) + kPad + words * 8]);
      slow = reinterpret_cast<std::uint64_t*>(heap.get());
      chars = reinterpret_cast<std::uint32_t*>(heap.get() + words * 8);
      flags = chars + len + kPad;
      runs = reinterpret_cast<std::uint8_t*>(flags + len + kPad);
    }
    std::memset(slow, 0, words * 8);
  }
  void mark_slow(std::size_t i) { slow[i / 256] |= std::uint64_t{1} << (i / 4 % 64); }
  std::uint32_t shape(std::size_t i) const { return (slow[i / 256] >> (i / 4 % 64)) & 1 ? flags[i] & kShapeBits : 0; }
};

// One pass over the cells [0, len): their characters and flags into the scratch, and the runs
// of one style. With `clear`, each cell is left a default blank once read, which spares the line
// feed that recycles the row a second pass. Every line that enters the scroll-back passes here,
// so the usual case (four cells in the style of the run) is a few instructions.
template <bool clear, class CellPtr>
Gathered gather(CellPtr cells, std::size_t len, std::size_t cols, Scratch& out) {
  Gathered g;
#if defined(__SSE2__)
  static_assert(offsetof(Cell, ch) == 0 && offsetof(Cell, fg) == 4 && offsetof(Cell, bg) == 8 &&
                offsetof(Cell, flags) == 12 && sizeof(Cell) == 16);
  // A cell as 16 bytes; its style is all but the character, the reserved half word and the
  // per-cell bits. `style` is the current run's, masked so.
  const __m128i mask = _mm_set_epi32(static_cast<int>(~kPerCellBits & 0xFFFFu), -1, -1, 0);
  const Cell blank_cell;
  __m128i blank;
  std::memcpy(&blank, &blank_cell, sizeof blank);
  auto load = [&](std::size_t i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(&cells[i])); };
  auto different = [&](__m128i a, __m128i b) { return _mm_movemask_epi8(_mm_cmpeq_epi32(a, b)) != 0xFFFF; };
  __m128i style = _mm_and_si128(load(0), mask);
  // The run's fields as they go into the block, made in a register: its end and flags, then the
  // colours (16 bytes stored where the 12 of the run go; the next run's store covers the rest).
  auto finish = [&](std::size_t end) {
    __m128i r = _mm_shuffle_epi32(style, _MM_SHUFFLE(0, 2, 1, 3));
    r = _mm_insert_epi16(r, _mm_extract_epi16(style, 6), 1);
    r = _mm_insert_epi16(r, static_cast<int>(end), 0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out.runs + g.runs * sizeof(Run)), r);
    ++g.runs;
  };
  auto restyle = [&](__m128i c, std::size_t i) {
    if (i >= len) return;  // a blank past the line
    const __m128i st = _mm_and_si128(c, mask);
    if (different(st, style)) {
      finish(i);
      style = st;
    }
  };
  // The or of each cell with the style of the run: its character and per-cell bits (the style
  // is zero there), and nothing else while the style holds.
  __m128i all = _mm_setzero_si128();
  const __m128i zero = _mm_setzero_si128();
  // What sends a group of four the long way: a change of style or a wide-character bit.
  const __m128i unusual = _mm_or_si128(mask, _mm_set_epi32(kShapeBits, 0, 0, 0));
  // Whole groups, into the blanks after the line when the row has them.
  const std::size_t rounded = (len + 3) & ~std::size_t{3};
  const std::size_t groups_end = rounded <= cols ? rounded : len & ~std::size_t{3};
  std::size_t i = 0;
  for (; i < groups_end; i += 4) {
    const __m128i c0 = load(i), c1 = load(i + 1), c2 = load(i + 2), c3 = load(i + 3);
    if constexpr (clear) {
      for (std::size_t k = 0; k < 4; ++k) _mm_storeu_si128(reinterpret_cast<__m128i*>(&cells[i + k]), blank);
    }
    const __m128i d = _mm_or_si128(_mm_or_si128(_mm_xor_si128(c0, style), _mm_xor_si128(c1, style)),
                                   _mm_or_si128(_mm_xor_si128(c2, style), _mm_xor_si128(c3, style)));
    all = _mm_or_si128(all, d);
    if (different(_mm_and_si128(d, unusual), zero)) [[unlikely]] {
      restyle(c0, i);
      restyle(c1, i + 1);
      restyle(c2, i + 2);
      restyle(c3, i + 3);
      const __m128i hi01 = _mm_unpackhi_epi32(c0, c1), hi23 = _mm_unpackhi_epi32(c2, c3);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out.flags + i), _mm_unpackhi_epi64(hi01, hi23));
      out.mark_slow(i);
    }
    const __m128i lo01 = _mm_unpacklo_epi32(c0, c1), lo23 = _mm_unpacklo_epi32(c2, c3);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out.chars + i), _mm_unpacklo_epi64(lo01, lo23));
  }
  if (i < len) out.mark_slow(i);
  for (; i < len; ++i) {
    const __m128i c = load(i);
    out.chars[i] = static_cast<std::uint32_t>(cells[i].ch);
    out.flags[i] = cells[i].flags;
    if constexpr (clear) _mm_storeu_si128(reinterpret_cast<__m128i*>(&cells[i]), blank);
    all = _mm_or_si128(all, _mm_xor_si128(c, style));
    restyle(c, i);
  }
  finish(len);
  g.chars = static_cast<std::uint32_t>(_mm_cvtsi128_si32(all));
  g.shapes = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(all, 12))) & kShapeBits;
#else
  (void)cols;
  for (std::size_t k = 0; k < len; k += 4) out.mark_slow(k);
  Cell first = cells[0];
  auto finish = [&](std::size_t end) {
    const Run r{static_cast<std::uint16_t>(end), static_cast<std::uint16_t>(first.flags & ~kPerCellBits), first.fg, first.bg};
    std::memcpy(out.runs + g.runs * sizeof r, &r, sizeof r);
    ++g.runs;
  };
  for (std::size_t i = 0; i < len; ++i) {
    const Cell c = cells[i];
    if constexpr (clear) cells[i] = Cell{};
    out.chars[i] = static_cast<std::uint32_t>(c.ch);
    out.flags[i] = c.flags;
    g.chars |= static_cast<std::uint32_t>(c.ch);
    g.shapes |= c.flags & kShapeBits;
    if (c.fg != first.fg || c.bg != first.bg || ((c.flags ^ first.flags) & ~kPerCellBits) != 0) {
      finish(i);
      first = c;
    }
  }
  finish(len);
#endif
  return g;
}

// Narrows the characters to a byte each (all of them are below 0x80).
void narrow(const std::uint32_t* chars, std::size_t len, std::uint8_t* out) {
  std::size_t i = 0;
#if defined(__SSE2__)
  auto four = [&](std::size_t k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + k)); };
  for (; i + 16 <= len; i += 16) {
    const __m128i lo = _mm_packs_epi32(four(i), four(i + 4));
    const __m128i hi = _mm_packs_epi32(four(i + 8), four(i + 12));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < len; ++i) out[i] = static_cast<std::uint8_t>(chars[i]);
}

}  // namespace

void PackedLine::free_data() {
  if (is_inline()) {
    words_[0] = words_[1] = 0;
  } else {
    delete[] data();
    words_[0] = 0;
  }
}

void PackedLine::set_extras(std::vector<CellExtra>* e) {
  delete extras();
  words_[1] = reinterpret_cast<std::uintptr_t>(e);
}

void PackedLine::release() {
  if (!is_inline()) {
    delete[] data();
    delete extras();
  }
  words_[0] = words_[1] = 0;
}

[[gnu::always_inline]] inline std::uint8_t* PackedLine::block(std::size_t size, std::size_t len, std::size_t runs, std::uint8_t text, bool wrapped) {
  // Reuse the block unless it is too small or so large that keeping it would waste memory. The
  // header's fields are written one by one: the block is not read back soon.
  std::uint8_t* out = data();
  std::uint32_t capacity = 0;
  if (out) std::memcpy(&capacity, out + offsetof(Header, capacity), sizeof capacity);
  if (!out || capacity < size || capacity > size + size / 2 + 32) {
    delete[] out;
    capacity = static_cast<std::uint32_t>((size + 15) & ~std::size_t{15});
    out = new std::uint8_t[capacity];
    words_[0] = reinterpret_cast<std::uintptr_t>(out);
    std::memcpy(out + offsetof(Header, capacity), &capacity, sizeof capacity);
  }
  const std::uint16_t length16 = static_cast<std::uint16_t>(len);
  const std::uint16_t runs16 = static_cast<std::uint16_t>(runs);
  std::memcpy(out + offsetof(Header, length), &length16, 2);
  std::memcpy(out + offsetof(Header, runs), &runs16, 2);
  out[offsetof(Header, text)] = text;
  out[offsetof(Header, wrapped)] = wrapped ? 1 : 0;
  return out + sizeof(Header);
}

#if defined(__SSE2__)
template <bool clear, class CellPtr>
[[gnu::always_inline]] inline bool PackedLine::pack_inline(CellPtr cells, std::size_t len, std::size_t cols, bool wrapped) {
  // Eight or sixteen cells, into the blanks after the line: every one a default blank but for
  // an ASCII character.
  const bool wide = len > 7;
  if (len > kInlineChars || cols < (wide ? 16u : 8u)) return false;
  const Cell blank_cell;
  __m128i blank;
  std::memcpy(&blank, &blank_cell, sizeof blank);
  const __m128i style = _mm_set_epi32(-1, -1, -1, static_cast<int>(0xFFFF'FF80u));
  auto load = [&](std::size_t i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(&cells[i])); };
  __m128i d = _mm_setzero_si128();
  auto group = [&](std::size_t i) {
    const __m128i c0 = load(i), c1 = load(i + 1), c2 = load(i + 2), c3 = load(i + 3);
    d = _mm_or_si128(d, _mm_or_si128(_mm_or_si128(_mm_xor_si128(c0, blank), _mm_xor_si128(c1, blank)),
                                     _mm_or_si128(_mm_xor_si128(c2, blank), _mm_xor_si128(c3, blank))));
    return _mm_unpacklo_epi64(_mm_unpacklo_epi32(c0, c1), _mm_unpacklo_epi32(c2, c3));
  };
  const __m128i q0 = group(0), q1 = group(4);
  __m128i q2 = _mm_setzero_si128(), q3 = _mm_setzero_si128();
  if (wide) {
    q2 = group(8);
    q3 = group(12);
  }
  // The blank's character is a space, so a character xor-ed with it is below 0x80 when it is.
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(d, style), _mm_setzero_si128())) != 0xFFFF) return false;
  const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(q0, q1), _mm_packs_epi32(q2, q3));
  if constexpr (clear) {
    for (std::size_t k = 0; k < len; ++k) _mm_storeu_si128(reinterpret_cast<__m128i*>(&cells[k]), blank);
  }
  free_data();
  delete extras();
  // Characters 0..14 into bytes 1..15 of the two words.
  static_assert(sizeof(std::uintptr_t) == 8 && std::endian::native == std::endian::little);
  const __m128i shifted = _mm_slli_si128(bytes, 1);
  std::uint64_t w0 = static_cast<std::uint64_t>(_mm_cvtsi128_si64(shifted));
  const std::uint64_t w1 = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(shifted, shifted)));
  w0 |= 1u | (len << 1) | (wrapped ? 0x20u : 0u);
  words_[0] = w0;
  words_[1] = w1;
  return true;
}
#endif

template <bool clear, class RowRef>
void PackedLine::pack_from(RowRef& row) {
  const std::size_t len = row.content_length();
  const bool wrapped = row.wrapped;
#if defined(__SSE2__)
  if (row.extras.empty() && pack_inline<clear>(row.cells.data(), len, row.cells.size(), wrapped)) {
    if constexpr (clear) {
      row.occ = 0;
      row.wrapped = false;
    }
    return;
  }
#endif
  if (is_inline()) words_[0] = words_[1] = 0;
  if (row.extras.empty()) {
    set_extras(nullptr);
  } else {
    if (!extras()) set_extras(new std::vector<CellExtra>());
    if constexpr (clear) {
      *extras() = std::move(row.extras);
    } else {
      *extras() = row.extras;
    }
  }
  if constexpr (clear) {
    row.extras.clear();
    row.occ = 0;
    row.wrapped = false;
  }
  if (len == 0 && !wrapped) {
    free_data();
    return;
  }
  Scratch scratch(len);
  Gathered g;
  Text text = Text::Ascii;
  if (len > 0) {
    g = gather<clear>(row.cells.data(), len, row.cells.size(), scratch);
    if (g.chars >= kWideLimit) {
      text = Text::Full;
    } else if (g.chars >= 0x80 || g.shapes != 0) {
      text = Text::Wide;
    }
  }
  const std::size_t runs_bytes = g.runs * sizeof(Run);
  const std::size_t size = sizeof(Header) + runs_bytes + len * kTextBytes[static_cast<int>(text)];
  std::uint8_t* out = block(size, len, g.runs, static_cast<std::uint8_t>(text), wrapped);
  // A run at a time, each read within the one store that wrote it.
  for (std::size_t k = 0; k < g.runs; ++k) std::memcpy(out + k * sizeof(Run), scratch.runs + k * sizeof(Run), sizeof(Run));
  out += runs_bytes;
  switch (text) {
    case Text::Ascii:
      narrow(scratch.chars, len, out);
      break;
    case Text::Wide:
      for (std::size_t i = 0; i < len; ++i) {
        const std::uint32_t w = scratch.chars[i] | ((scratch.shape(i) >> kShapeFlagShift) << kShapeShift);
        std::memcpy(out + 4 * i, &w, 4);
      }
      break;
    case Text::Full:
      std::memcpy(out, scratch.chars, 4 * len);
      for (std::size_t i = 0; i < len; ++i) out[4 * len + i] = static_cast<std::uint8_t>(scratch.shape(i) >> kShapeFlagShift);
      break;
  }
}

void PackedLine::pack(const Row& row) { pack_from<false>(row); }

void PackedLine::take(Row& row) { pack_from<true>(row); }

bool PackedLine::wrapped() const {
  if (is_inline()) return (words_[0] & 0x20) != 0;
  if (!data()) return false;
  return data()[offsetof(Header, wrapped)] != 0;
}

void PackedLine::unpack(Row& out, std::size_t cols) const {
  out.cells.assign(cols, Cell{});
  out.extras.clear();
  out.occ = 0;
  out.wrapped = false;
  if (is_inline()) {
    const std::size_t len = std::min<std::size_t>((words_[0] >> 1) & 0xF, cols);
    std::uint8_t b[16];
    std::memcpy(b, &words_[0], 8);
    std::memcpy(b + 8, &words_[1], 8);
    for (std::size_t i = 0; i < len; ++i) out.cells[i].ch = b[i + 1];
    out.occ = static_cast<std::uint16_t>(len);
    out.wrapped = (words_[0] & 0x20) != 0;
    return;
  }
  if (const std::uint8_t* kept = data()) {
    Header h;
    std::memcpy(&h, kept, sizeof h);
    const std::size_t len = std::min<std::size_t>(h.length, cols);
    const std::uint8_t* runs = kept + sizeof h;
    const std::uint8_t* text = runs + h.runs * sizeof(Run);
    Cell* cells = out.cells.data();
    std::size_t col = 0;
    for (std::size_t k = 0; k < h.runs && col < len; ++k) {
      Run r;
      std::memcpy(&r, runs + k * sizeof r, sizeof r);
      Cell style;
      style.fg = r.fg;
      style.bg = r.bg;
      style.flags = r.flags;
      const std::size_t end = std::min<std::size_t>(r.end, len);
      for (; col < end; ++col) {
        Cell& c = cells[col];
        c = style;
        switch (h.text) {
          case Text::Ascii: c.ch = text[col]; break;
          case Text::Wide: {
            std::uint32_t w;
            std::memcpy(&w, text + 4 * col, 4);
            c.ch = w & (kWideLimit - 1);
            c.flags |= static_cast<std::uint16_t>((w >> kShapeShift) << kShapeFlagShift);
            break;
          }
          case Text::Full: {
            std::uint32_t w;
            std::memcpy(&w, text + 4 * col, 4);
            c.ch = w;
            c.flags |= static_cast<std::uint16_t>(text[4 * h.length + col] << kShapeFlagShift);
            break;
          }
        }
      }
    }
    out.occ = static_cast<std::uint16_t>(len);
    out.wrapped = h.wrapped != 0;
  }
  if (const std::vector<CellExtra>* kept = extras()) {
    for (const CellExtra& e : *kept) {
      if (e.column >= cols) continue;
      out.extras.push_back(e);
      out.cells[e.column].flags |= flags::kHasExtra;
      out.note_written(e.column + 1u);
    }
  }
}

Row PackedLine::unpacked(std::size_t cols) const {
  Row row;
  unpack(row, cols);
  return row;
}

}  // namespace term
