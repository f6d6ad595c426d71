#include "core/unicode_case.hpp"

#include <clocale>
#include <cwctype>
#include <locale.h>

#include "core/text.hpp"

namespace core {

namespace {

locale_t utf8_locale() {
  static const locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (!l) l = newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(nullptr));
    return l;
  }();
  return loc;
}

// Decodes one code point at `i`; malformed input gives U+FFFD over one byte.
char32_t decode(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  auto cont = [&](std::size_t k) { return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80; };
  auto at = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k]) & 0x3F); };
  if (b0 < 0x80) return ++i, b0;
  if ((b0 >> 5) == 0x6 && cont(1)) {
    const char32_t c = (static_cast<char32_t>(b0 & 0x1F) << 6) | at(1);
    i += 2;
    return c;
  }
  if ((b0 >> 4) == 0xE && cont(1) && cont(2)) {
    const char32_t c = (static_cast<char32_t>(b0 & 0x0F) << 12) | (at(1) << 6) | at(2);
    i += 3;
    return c;
  }
  if ((b0 >> 3) == 0x1E && cont(1) && cont(2) && cont(3)) {
    const char32_t c = (static_cast<char32_t>(b0 & 0x07) << 18) | (at(1) << 12) | (at(2) << 6) | at(3);
    i += 4;
    return c;
  }
  ++i;
  return 0xFFFD;
}

template <typename F>
std::string map_chars(std::string_view s, F f) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t start = i;
    const char32_t c = decode(s, i);
    if (c == 0xFFFD && i - start == 1 && static_cast<unsigned char>(s[start]) >= 0x80) {
      out += s[start];
      continue;
    }
    append_utf8(out, f(c));
  }
  return out;
}

}  // namespace

char32_t to_lower_char(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  if (locale_t l = utf8_locale()) return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), l));
  return c;
}

static char32_t to_upper_char(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
  if (locale_t l = utf8_locale()) return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), l));
  return c;
}

bool is_upper_char(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z';
  if (locale_t l = utf8_locale()) return iswupper_l(static_cast<wint_t>(c), l) != 0;
  return false;
}

bool is_alphanumeric_char(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (locale_t l = utf8_locale()) return c != 0xFFFD && iswalnum_l(static_cast<wint_t>(c), l) != 0;
  return false;
}

std::string to_lower_unicode(std::string_view s) { return map_chars(s, to_lower_char); }
std::string to_upper_unicode(std::string_view s) { return map_chars(s, to_upper_char); }

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_unicode(std::string_view s) {
  std::size_t i = 0, begin = 0;
  while (i < s.size()) {
    const std::size_t at = i;
    if (!is_unicode_space(decode(s, i))) {
      begin = at;
      break;
    }
    begin = i;
  }
  std::size_t end = begin;
  i = begin;
  while (i < s.size()) {
    if (!is_unicode_space(decode(s, i))) end = i;
  }
  return s.substr(begin, end - begin);
}

std::vector<std::string_view> split_unicode_space(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0, start = 0;
  bool in_word = false;
  while (i < s.size()) {
    const std::size_t at = i;
    const bool space = is_unicode_space(decode(s, i));
    if (space && in_word) out.push_back(s.substr(start, at - start));
    if (!space && !in_word) start = at;
    in_word = !space;
  }
  if (in_word) out.push_back(s.substr(start));
  return out;
}

std::u32string utf8_to_u32(std::string_view s) {
  std::u32string out;
  std::size_t i = 0;
  while (i < s.size()) out.push_back(decode(s, i));
  return out;
}

}  // namespace core
