/*
 * Binary-searches the inclusive ranges of kWidthRanges, which must be sorted without overlaps; a
 * character in no range takes one column.
 */
#include "term/width.hpp"

namespace term::detail {

int char_width_slow(char32_t c) {
  unsigned lo = 0;
  unsigned hi = kWidthRangeCount;
  while (lo < hi) {
    unsigned mid = (lo + hi) / 2;
    if (c < kWidthRanges[mid].first) {
      hi = mid;
    } else if (c > kWidthRanges[mid].last) {
      lo = mid + 1;
    } else {
      return kWidthRanges[mid].width;
    }
  }
  return 1;
}

}  // namespace term::detail
