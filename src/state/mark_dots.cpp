/*
 * Keeps one process-wide dot list; a sampler that throws leaves the next caller to retry.
 */
#include "state/mark_dots.hpp"

#include <mutex>

namespace state {

std::span<const MarkDot> mark_dots(const std::function<std::vector<MarkDot>()>& sample) {
  static std::once_flag once;
  static std::vector<MarkDot> dots;
  std::call_once(once, [&] { dots = sample(); });
  return dots;
}

}  // namespace state
