/*
 * Picks the largest unit that fits and cuts off what is left, so 59,999 ms reads "59s" and not
 * "1m".
 */
#include "views/model/duration_text/duration_text.hpp"

#include <cstdint>

#include <fmt/format.h>

namespace duration_text {

std::string format_span(std::int64_t start_ms, std::int64_t end_ms) {
  // 128 bits, because the difference of two 64-bit times can overflow 64; it is clamped to 0 up to
  // INT64_MAX before it is narrowed.
  const __int128 span = static_cast<__int128>(end_ms) - start_ms;
  const auto a = static_cast<std::uint64_t>(span < 0 ? 0 : span > INT64_MAX ? INT64_MAX : span);
  const std::uint64_t h = a / 3'600'000, m = (a / 60'000) % 60, dd = a / 86'400'000, r = h % 24;
  if (a < 60'000) return fmt::format("{}s", a / 1000);
  if (a < 3'600'000) return fmt::format("{}m", a / 60'000);
  if (a < 86'400'000) return m == 0 ? fmt::format("{}h", h) : fmt::format("{}h {}m", h, m);
  return r == 0 ? fmt::format("{}d", dd) : fmt::format("{}d {}h", dd, r);
}

std::string format_elapsed(std::int64_t ms) {
  if (ms < 0) ms = 0;
  if (ms < 60000) return fmt::format("{}s", ms / 1000);
  if (ms < 3600000) return fmt::format("{}m {:02}s", ms / 60000, (ms / 1000) % 60);
  return fmt::format("{}h {:02}m", ms / 3600000, (ms / 60000) % 60);
}

}  // namespace duration_text
