#pragma once

#include <cstdint>

namespace term {

namespace detail {
struct WidthRange {
  char32_t first;
  char32_t last;
  int width;
};
extern const WidthRange kWidthRanges[];
extern const unsigned kWidthRangeCount;
int char_width_slow(char32_t c);
}  // namespace detail

// Columns a printable character takes on the grid: 0 (combining), 1 or 2 (wide).
inline int char_width(char32_t c) {
  if (c < 0x300) return 1;
  return detail::char_width_slow(c);
}

}  // namespace term
