#include "views/model/text_utils/text_utils.hpp"

#include <algorithm>

#include "core/text.hpp"
#include "core/unicode_case.hpp"

namespace views::rich_text {
namespace {

struct Span {
  char32_t first, last;
};
constexpr Span kWord[] = {
#include "views/model/text_utils/word_chars.inc"
};

// The start of the character that ends at `end`.
std::size_t previous_start(std::string_view s, std::size_t end) {
  std::size_t start = end - 1;
  while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80 && end - start < 4) --start;
  return start;
}

// The text without its trailing run of characters that are (or are not) word characters.
std::string_view trim_end_run(std::string_view s, bool words) {
  std::size_t end = s.size();
  while (end > 0) {
    const std::size_t start = previous_start(s, end);
    std::size_t at = start;
    if (is_word_char(core::decode_utf8(s, at)) != words) break;
    end = start;
  }
  return s.substr(0, end);
}

std::string_view trim_start_run(std::string_view s, bool words) {
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t next = i;
    if (is_word_char(core::decode_utf8(s, next)) != words) break;
    i = next;
  }
  return s.substr(i);
}

}  // namespace

bool is_word_char(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  // The first range whose end is not below `c`: a word character when it starts at or before it.
  const auto* span = std::ranges::lower_bound(kWord, c, {}, [](const Span& s) { return s.last; });
  return span != std::end(kWord) && span->first <= c;
}

std::string_view trim_end_non_alphanumeric(std::string_view text) { return trim_end_run(text, false); }
std::string_view strip_trailing_word(std::string_view text) { return trim_end_run(text, true); }
std::string_view trim_start_non_alphanumeric(std::string_view text) { return trim_start_run(text, false); }
std::string_view strip_leading_word(std::string_view text) { return trim_start_run(text, true); }

std::size_t word_start_before(std::string_view text, std::size_t caret) {
  return strip_trailing_word(trim_end_non_alphanumeric(text.substr(0, std::min(caret, text.size())))).size();
}

std::size_t next_word_end(std::string_view text, std::size_t caret) {
  caret = std::min(caret, text.size());
  return text.size() - strip_leading_word(trim_start_non_alphanumeric(text.substr(caret))).size();
}


}  // namespace views::rich_text
