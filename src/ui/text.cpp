#include "ui/text.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

Point TextLayout::position_for_index(std::size_t index) const {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    const bool last = i + 1 == lines.size();
    // A break position belongs to the start of the next line.
    if (index < l.start || (index >= l.end && !last && index >= lines[i + 1].start)) continue;
    float x = l.width;
    for (const auto& [byte, cx] : l.carets) {
      if (byte >= index) {
        x = cx;
        break;
      }
    }
    return {x, l.y};
  }
  if (lines.empty()) return {0, 0};
  return {lines.back().width, lines.back().y};
}

std::size_t TextLayout::index_for_point(Point p) const {
  if (lines.empty()) return 0;
  std::size_t row = p.y <= 0 ? 0 : static_cast<std::size_t>(p.y / line_height);
  row = std::min(row, lines.size() - 1);
  const Line& l = lines[row];
  if (l.carets.empty()) return l.start;
  std::size_t best = l.carets.front().first;
  float dist = 1e30f;
  for (const auto& [byte, x] : l.carets) {
    const float d = std::abs(x - p.x);
    if (d < dist) {
      dist = d;
      best = byte;
    }
  }
  return best;
}

std::optional<std::size_t> TextLayout::exact_index_for_point(Point p) const {
  if (lines.empty() || p.y < 0) return std::nullopt;
  const auto row = static_cast<std::size_t>(p.y / line_height);
  if (row >= lines.size()) return std::nullopt;
  const Line& l = lines[row];
  for (std::size_t i = 0; i + 1 < l.carets.size(); ++i)
    if (p.x >= l.carets[i].second && p.x < l.carets[i + 1].second) return l.carets[i].first;
  return std::nullopt;
}

}  // namespace ui
