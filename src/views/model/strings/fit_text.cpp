/*
 * Cuts labels to an estimated width, finds the commonest text among chosen entries, and joins
 * texts.
 */
#include "views/model/strings/fit_text.hpp"

#include <cmath>

#include "core/text.hpp"
#include "core/unicode_case.hpp"

namespace strings {

std::string fit_to_width(double width, std::string_view text) {
  const double fit = std::floor(width / 6.1);
  // A width of 65 gives 10 characters. The test for zero or less comes first because casting a
  // negative double to an unsigned type is undefined.
  const std::size_t n = fit <= 0 ? 0 : static_cast<std::size_t>(fit);
  // Counted and cut in place: the codebase graph fits every label it paints, each frame.
  if (core::utf8_char_count(text) <= n) return std::string(text);
  if (n <= 3) return {};
  // Keeping n - 1 characters leaves room for the ellipsis; the cut is taken in bytes at a
  // character's end.
  return std::string(text.substr(0, core::utf8_prefix_bytes(text, n - 1))) + "\u2026";
}

std::size_t most_common_text(const std::vector<std::size_t>& indexes, const std::vector<std::string>& texts) {
  struct Group {
    std::size_t first;
    std::size_t count;
  };
  std::vector<Group> groups;
  for (std::size_t ix : indexes) {
    bool found = false;
    for (auto& g : groups)
      if (texts.at(g.first) == texts.at(ix)) {
        ++g.count;
        found = true;
        break;
      }
    if (!found) groups.push_back({ix, 1});
  }
  std::size_t best = 0, count = 0;
  // Groups stand in order of first appearance, so the strict `>` lets the earlier one win a tie.
  for (const auto& g : groups)
    if (g.count > count) {
      best = g.first;
      count = g.count;
    }
  return best;
}

std::string join_with_separator(const std::vector<std::string>& texts, std::string_view separator) {
  return core::join(texts, separator);
}

}  // namespace strings
