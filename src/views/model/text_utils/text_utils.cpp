#include "views/model/text_utils/text_utils.hpp"

#include <algorithm>

#include "core/text.hpp"
#include "core/unicode_case.hpp"

namespace state::text_utils {
namespace {

struct Span {
  char32_t first, last;
};
// Characters from U+00A0 up that are neither letters nor numbers: spaces, punctuation, symbols
// and combining marks of the common blocks, the variation selectors and tags that follow emoji,
// and the private-use planes (icon fonts' glyphs).
constexpr Span kNotWord[] = {
    {0x00A0, 0x00A9}, {0x00AB, 0x00B1}, {0x00B4, 0x00B4}, {0x00B6, 0x00B8}, {0x00BB, 0x00BB},
    {0x00BF, 0x00BF}, {0x00D7, 0x00D7}, {0x00F7, 0x00F7}, {0x02C2, 0x02C5}, {0x02D2, 0x02DF},
    {0x02E5, 0x02EB}, {0x02ED, 0x02ED}, {0x02EF, 0x036F}, {0x037E, 0x037E}, {0x0384, 0x0385},
    {0x0387, 0x0387}, {0x055A, 0x055F}, {0x0589, 0x058A}, {0x05BE, 0x05BE}, {0x05C0, 0x05C0},
    {0x05C3, 0x05C3}, {0x05F3, 0x05F4}, {0x060C, 0x060D}, {0x061B, 0x061F}, {0x066A, 0x066D},
    {0x06D4, 0x06D4}, {0x0964, 0x0965}, {0x0E3F, 0x0E3F}, {0x1680, 0x1680}, {0x1AB0, 0x1AFF},
    {0x1DC0, 0x1DFF}, {0x2000, 0x206F}, {0x20A0, 0x20FF}, {0x2100, 0x2101}, {0x2103, 0x2106},
    {0x2108, 0x2109}, {0x2114, 0x2114}, {0x2116, 0x2118}, {0x211E, 0x2123}, {0x2125, 0x2125},
    {0x2127, 0x2127}, {0x2129, 0x2129}, {0x212E, 0x212E}, {0x213A, 0x213B}, {0x2140, 0x2144},
    {0x214A, 0x214D}, {0x214F, 0x214F}, {0x218A, 0x245F}, {0x24EB, 0x24FF}, {0x2500, 0x2775},
    {0x2794, 0x2BFF}, {0x2E00, 0x2E7F}, {0x3000, 0x3004}, {0x3008, 0x3020}, {0x3030, 0x3030},
    {0x303D, 0x303F}, {0x309B, 0x309C}, {0x30A0, 0x30A0}, {0x30FB, 0x30FB}, {0xE000, 0xF8FF},
    {0xFE00, 0xFE0F}, {0xFE10, 0xFE6F}, {0xFF01, 0xFF0F}, {0xFF1A, 0xFF20}, {0xFF3B, 0xFF40},
    {0xFF5B, 0xFF65}, {0xFFE0, 0xFFFF}, {0x1F000, 0x1FAFF}, {0xE0000, 0xE01EF}, {0xF0000, 0x10FFFF},
};

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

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
  if (c < 0xA0 || c == 0xFFFD) return false;
  for (const auto& span : kNotWord)
    if (c >= span.first && c <= span.last) return false;
  return true;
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

std::string shorten(std::string_view text, std::size_t max) {
  std::string joined;
  bool gap = false;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    if (is_white_space(core::decode_utf8(text, i))) {
      gap = true;
      continue;
    }
    if (gap && !joined.empty()) joined += ' ';
    gap = false;
    joined.append(text.substr(start, i - start));
  }
  if (core::utf8_char_count(joined) <= max) return joined;
  std::string out = max == 0 ? std::string() : joined.substr(0, core::utf8_prefix_bytes(joined, max - 1));
  while (!out.empty() && out.back() == ' ') out.pop_back();
  out += "\u2026";
  return out;
}

}  // namespace state::text_utils
