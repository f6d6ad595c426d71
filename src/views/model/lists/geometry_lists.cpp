/*
 * Computes number lists for painting and layout: ring points, scaled values, writer counts and one
 * representative file per group. `pick_dominant_members` applies `pick_most_frequent` to each
 * group, and both use members as indices into the same list of texts. Each function builds its
 * result afresh from its arguments.
 */
#include "views/model/lists/geometry_lists.hpp"

#include <algorithm>
#include <cmath>

namespace views::last_action {

std::vector<ui::Point> compute_ring_points(float fraction, std::uint32_t segments, ui::Point centre, float radius,
                                           std::uint32_t first, std::uint32_t last) {
  std::vector<ui::Point> out;
  // Zero segments must leave here, before the division by `segments` below.
  if (last < first || segments == 0) return out;
  out.reserve(last - first + 1);
  constexpr float kTau = 6.2831855f;
  for (std::uint64_t i = first; i <= last; ++i) {
    // With a fraction of 0.5 and 4 segments, index 2 gives a quarter turn, the point straight
    // right of the centre.
    const float angle = fraction * kTau * static_cast<float>(i) / static_cast<float>(segments);
    out.push_back({centre.x + radius * std::sin(angle), centre.y - radius * std::cos(angle)});
  }
  return out;
}

}  // namespace views::last_action

namespace state::geometry {

std::vector<double> scale_values(const std::vector<double>& values, double factor) {
  std::vector<double> out;
  out.reserve(values.size());
  for (double v : values) out.push_back(v * factor);
  return out;
}

std::vector<std::uint64_t> count_writers_per_file(const std::map<std::string, std::vector<std::uint64_t>>& written,
                                                  std::uint64_t first, std::uint64_t last) {
  std::vector<std::uint64_t> out;
  // The range excludes `last`, so `first` equal to or above it gives an empty list.
  for (std::uint64_t i = first; i < last; ++i) {
    std::uint64_t n = 0;
    // Asks only whether the file is in an agent's list, so an agent that names it twice still
    // counts once.
    for (const auto& [agent, files] : written)
      if (std::find(files.begin(), files.end(), i) != files.end()) ++n;
    out.push_back(n);
  }
  return out;
}

std::uint64_t pick_most_frequent(const std::vector<std::uint64_t>& members, const std::vector<std::string>& text_of_file) {
  // Texts in order of first appearance, with their first member and count.
  struct Seen {
    // Points into `text_of_file`, which stays unchanged for the whole call, so no text is copied.
    const std::string* text;
    std::uint64_t first;
    std::size_t count;
  };
  std::vector<Seen> seen;
  for (auto m : members) {
    // `at` throws `std::out_of_range` for a member beyond the list.
    const std::string& text = text_of_file.at(m);
    auto it = std::find_if(seen.begin(), seen.end(), [&](const Seen& s) { return *s.text == text; });
    if (it == seen.end()) seen.push_back({&text, m, 1});
    else ++it->count;
  }
  const Seen* best = nullptr;
  // The strict comparison keeps the earlier text on a tie. Members 4, 7, 9 with texts "a", "b",
  // "b" give 7, the first carrier of "b".
  for (const auto& s : seen)
    if (!best || s.count > best->count) best = &s;
  // 0 is also a valid index, so a caller that must recognise an empty group has to check for it
  // beforehand.
  return best ? best->first : 0;
}

std::vector<std::uint64_t> pick_dominant_members(const std::vector<std::vector<std::uint64_t>>& groups,
                                                 const std::vector<std::string>& text_of_file) {
  std::vector<std::uint64_t> out;
  out.reserve(groups.size());
  // An empty group still adds its 0, which keeps result and groups aligned by index.
  for (const auto& g : groups) out.push_back(pick_most_frequent(g, text_of_file));
  return out;
}

}  // namespace state::geometry
