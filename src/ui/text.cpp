/*
 * Converts byte indexes to caret positions and points to byte indexes for a laid-out text. Each
 * lookup picks a line, then reads its carets through `TextLayout::carets`, which returns those
 * stored with the line or has `LazyCarets` work them out and keep them. Filling and trimming share
 * one mutex, so the source is not trimmed while it answers.
 */
#include "ui/text.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

const Carets& LazyCarets::line(const TextLayout& layout, std::size_t line) {
  std::lock_guard lock(mutex_);
  if (lines_.size() < layout.lines.size()) lines_.resize(layout.lines.size());
  if (!lines_[line]) {
    lines_[line] = std::make_unique<const Carets>(source_->line_carets(layout, line));
    asked_ = true;
    // Every line known: what the source kept to answer is no longer needed.
    if (std::all_of(lines_.begin(), lines_.end(), [](const auto& l) { return l != nullptr; })) source_->trim();
  }
  // Usable after the lock is released: each line's carets have their own allocation, which a later
  // resize of `lines_` does not move.
  return *lines_[line];
}

void LazyCarets::trim_unasked() {
  std::lock_guard lock(mutex_);
  if (!asked_) source_->trim();
}

void LazyCarets::trim() {
  std::lock_guard lock(mutex_);
  source_->trim();
}

const Carets& TextLayout::carets(std::size_t line) const {
  const Line& l = lines[line];
  if (!lazy_carets || !l.carets.empty()) return l.carets;
  return lazy_carets->line(*this, line);
}

Point TextLayout::position_for_index(std::size_t index) const {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    const bool last = i + 1 == lines.size();
    // A break position belongs to the start of the next line.
    if (index < l.start || (index >= l.end && !last && index >= lines[i + 1].start)) continue;
    float x = l.width;
    for (const auto& [byte, cx] : carets(i)) {
      // An index inside a multi-byte character takes the next boundary.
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
  const Carets& cs = carets(row);
  if (cs.empty()) return lines[row].start;
  std::size_t best = cs.front().first;
  float dist = 1e30f;
  for (const auto& [byte, x] : cs) {
    const float d = std::abs(x - p.x);
    // Strict, so the earlier of two equally near boundaries wins.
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
  const Carets& cs = carets(row);
  for (std::size_t i = 0; i + 1 < cs.size(); ++i)
    if (p.x >= cs[i].second && p.x < cs[i + 1].second) return cs[i].first;
  return std::nullopt;
}

}  // namespace ui
