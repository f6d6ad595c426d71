#pragma once

#include <functional>
#include <span>
#include <vector>

namespace state {

// One dot of the brand mark's dot field.
struct MarkDot {
  float x = 0, y = 0;  // in the mark's 125 × 125 unit box
  bool light = false;  // from a light part of the mark
};

// The brand mark's dots for the whole process: made by `sample` on the first call (under a
// once-guard; later callers' samplers are not run) and never changed afterwards. Drawing the mark
// to sample it is the UI's, so the first caller hands the sampler in.
std::span<const MarkDot> mark_dots(const std::function<std::vector<MarkDot>()>& sample);

}  // namespace state
