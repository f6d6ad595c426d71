#include "state/fuzzy.hpp"

#include <algorithm>

#include "core/unicode_case.hpp"

namespace state::fuzzy {
namespace {

bool is_blank(char32_t c) { return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == 0x0B || c == 0x0C; }
bool starts_word_after(char32_t c) { return c == U' ' || c == U'\t' || c == U'-' || c == U'.' || c == U'/' || c == U'_'; }

}  // namespace

std::optional<float> score_match(std::string_view query, std::string_view candidate) {
  std::u32string q;
  for (char32_t c : core::utf8_to_u32(core::to_lower_unicode(query)))
    if (!is_blank(c)) q.push_back(c);
  if (q.empty()) return 0.0f;
  const std::u32string text = core::utf8_to_u32(core::to_lower_unicode(candidate));
  float score = 0;
  int run = 0;
  std::size_t at = 0;
  for (char32_t c : q) {
    const auto found = text.find(c, at);
    if (found == std::u32string::npos) return std::nullopt;
    const std::size_t gap = found - at;
    run = gap > 0 ? 1 : run + 1;
    const bool word_start = found == 0 || starts_word_after(text[found - 1]);
    score += 2.0f * static_cast<float>(run) + (word_start ? 3.0f : 0.0f) -
             0.2f * static_cast<float>(std::min<std::size_t>(gap, 5));
    at = found + 1;
  }
  return score - 0.01f * static_cast<float>(text.size());
}

}  // namespace state::fuzzy
