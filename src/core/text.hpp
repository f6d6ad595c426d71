#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Small text helpers every layer needs. All texts are UTF-8.
namespace core {

std::string_view trim(std::string_view s);
std::string_view trim_start(std::string_view s);
std::string_view trim_end(std::string_view s);
bool is_blank(std::string_view s);

std::string to_lower_ascii(std::string_view s);
std::string to_upper_ascii(std::string_view s);
bool iequals_ascii(std::string_view a, std::string_view b);
// Whether `needle` occurs in `hay`, ignoring ASCII case.
bool icontains_ascii(std::string_view hay, std::string_view needle);

std::vector<std::string_view> split(std::string_view s, char sep);
std::vector<std::string_view> split(std::string_view s, std::string_view sep);
std::string join(const std::vector<std::string>& parts, std::string_view sep);

// ---- UTF-8: the one encoder and decoder of the program ----

// Length (1 to 4) of the well-formed UTF-8 sequence that starts at s[i], or 0 when the bytes
// there are malformed: a stray continuation byte, an overlong form, a surrogate, a code point
// past U+10FFFF, or a sequence cut short by the end of the text.
std::size_t utf8_sequence_length(std::string_view s, std::size_t i);
// The code point that starts at s[i], moving `i` past it; a malformed byte gives U+FFFD and
// moves `i` by one byte.
char32_t decode_utf8(std::string_view s, std::size_t& i);
bool is_valid_utf8(std::string_view s);
// The text with each byte that does not start a valid sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view s);
// Appends the UTF-8 encoding of `cp` (a Unicode scalar value) to `out`.
inline void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
    return;
  }
  char buf[4];
  std::size_t n;
  if (cp < 0x800) {
    buf[0] = static_cast<char>(0xC0 | (cp >> 6));
    n = 2;
  } else if (cp < 0x10000) {
    buf[0] = static_cast<char>(0xE0 | (cp >> 12));
    buf[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    n = 3;
  } else {
    buf[0] = static_cast<char>(0xF0 | (cp >> 18));
    buf[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    buf[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    n = 4;
  }
  buf[n - 1] = static_cast<char>(0x80 | (cp & 0x3F));
  out.append(buf, n);
}

// Number of Unicode scalar values in a UTF-8 text (a malformed byte counts as one).
std::size_t utf8_char_count(std::string_view s);
// Byte length of the first `n` characters (the whole text when it has fewer).
std::size_t utf8_prefix_bytes(std::string_view s, std::size_t n);
// The first `max_chars` characters; when the text is longer, the first `max_chars - 1` followed
// by "…" so the result is at most `max_chars` characters.
std::string truncate_chars(std::string_view s, std::size_t max_chars);

}  // namespace core
