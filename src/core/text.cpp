#include "core/text.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/shown_text.hpp"

namespace core {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string_view trim_start(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  return s;
}
std::string_view trim_end(std::string_view s) {
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}
std::string_view trim(std::string_view s) { return trim_end(trim_start(s)); }
bool is_blank(std::string_view s) { return trim(s).empty(); }

std::string to_lower_ascii(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), lower);
  return out;
}
std::string to_upper_ascii(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), upper);
  return out;
}
bool iequals_ascii(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}
bool icontains_ascii(std::string_view hay, std::string_view needle) {
  if (needle.empty()) return true;
  auto it = std::search(hay.begin(), hay.end(), needle.begin(), needle.end(),
                        [](char x, char y) { return lower(x) == lower(y); });
  return it != hay.end();
}

std::vector<std::string_view> split(std::string_view s, char sep) {
  return split(s, std::string_view(&sep, 1));
}
std::vector<std::string_view> split(std::string_view s, std::string_view sep) {
  std::vector<std::string_view> out;
  if (sep.empty()) {
    out.push_back(s);
    return out;
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = s.find(sep, start);
    if (at == std::string_view::npos) {
      out.push_back(s.substr(start));
      return out;
    }
    out.push_back(s.substr(start, at - start));
    start = at + sep.size();
  }
}
std::string join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += sep;
    out += parts[i];
  }
  return out;
}
std::size_t utf8_sequence_length(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const unsigned char b0 = byte(0);
  if (b0 < 0x80) return 1;
  // The second byte's range rules out overlong forms, surrogates and code points past U+10FFFF.
  std::size_t len;
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (s.size() - i < len) return 0;
  if (byte(1) < lo || byte(1) > hi) return 0;
  for (std::size_t k = 2; k < len; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return 0;
  }
  return len;
}

char32_t decode_utf8(std::string_view s, std::size_t& i) {
  const std::size_t len = utf8_sequence_length(s, i);
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (len == 0) {
    ++i;
    return U'\uFFFD';
  }
  if (len == 1) {
    ++i;
    return b0;
  }
  char32_t cp = b0 & (0x7F >> len);
  for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += len;
  return cp;
}

bool is_valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    // Plain ASCII runs sixteen bytes at a time, up to the first byte above ASCII; eight at a
    // time nearer the end.
#if defined(__SSE2__)
    if (s.size() - i >= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
      const auto high = static_cast<std::uint32_t>(_mm_movemask_epi8(v));
      if (high == 0) {
        i += 16;
        continue;
      }
      i += static_cast<std::size_t>(std::countr_zero(high));
    } else
#endif
    if (s.size() - i >= 8) {
      std::uint64_t w;
      std::memcpy(&w, s.data() + i, 8);
      if ((w & 0x8080808080808080ULL) == 0) {
        i += 8;
        continue;
      }
    }
    const std::size_t len = utf8_sequence_length(s, i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string lossy_utf8(std::string_view s) {
  if (is_valid_utf8(s)) return std::string(s);
  std::string out;
  out.reserve(s.size() + 8);
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t len = utf8_sequence_length(s, i);
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(s.substr(i, len));
      i += len;
    }
  }
  return out;
}

std::size_t utf8_char_count(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++n) i += std::max<std::size_t>(1, utf8_sequence_length(s, i));
  return n;
}
std::size_t utf8_prefix_bytes(std::string_view s, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t k = 0; k < n && i < s.size(); ++k) i += std::max<std::size_t>(1, utf8_sequence_length(s, i));
  return i;
}
std::string truncate_chars(std::string_view s, std::size_t max_chars) {
  if (utf8_char_count(s) <= max_chars) return std::string(s);
  if (max_chars == 0) return {};
  std::string out(s.substr(0, utf8_prefix_bytes(s, max_chars - 1)));
  out += "\u2026";
  return out;
}

namespace {

// Which of the 8 bytes at `p` may be a control character or start a multi-byte character (the
// high bit of each such byte, in memory order from the low end): only those can be rewritten,
// and most of what is shown is plain printable ASCII. A byte below 0x20 borrows from the byte
// after it, which may then be marked too; every byte that is not plain always is.
std::uint64_t special_bytes(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
  return ((w - 0x20 * ones) | w) & highs;
}

// The first byte from `i` on that may need rewriting, or `n`: a word at a time, the last few
// bytes in the word that ends the text (from where it ends, so it is read within the text).
// Inlined: it runs once for every character found, and a call costs about what a word's scan does.
[[gnu::always_inline]] inline std::size_t next_special(const char* p, std::size_t i, std::size_t n) {
  if constexpr (std::endian::native != std::endian::little) return i;  // looked at byte by byte
  auto first = [](std::uint64_t m) { return static_cast<std::size_t>(std::countr_zero(m)) / 8; };
  for (; i + 8 <= n; i += 8)
    if (const std::uint64_t m = special_bytes(p + i)) return i + first(m);
  if (i >= n || n < 8) return i;
  const std::uint64_t m = special_bytes(p + n - 8) >> (8 * (8 - (n - i)));
  return m ? i + first(m) : n;
}

// Rewrites the characters of interest in place; `one_line` also turns line breaks into spaces.
void rewrite_shown_text(std::string& s, bool one_line) {
  const std::size_t n = s.size();
  char* p = s.data();
  for (std::size_t i = next_special(p, 0, n); i < n; i = next_special(p, i + 1, n)) {
    const auto c = static_cast<unsigned char>(p[i]);
    if (c < 0x20) {
      if (one_line && (c == '\n' || c == '\r' || c == '\v' || c == '\f')) p[i] = ' ';
    } else if (c == 0xC2 && i + 1 < n) {
      // NEL, U+0085: a no-break space of the same length.
      if (one_line && static_cast<unsigned char>(p[i + 1]) == 0x85) p[i + 1] = static_cast<char>(0xA0);
    } else if (c == 0xE2 && i + 2 < n) {
      const auto b1 = static_cast<unsigned char>(p[i + 1]), b2 = static_cast<unsigned char>(p[i + 2]);
      if (b1 == 0x80 && b2 >= 0xAA && b2 <= 0xAE) {
        p[i + 1] = static_cast<char>(0x81), p[i + 2] = static_cast<char>(0xA0);  // U+2060
      } else if (b1 == 0x81 && b2 >= 0xA6 && b2 <= 0xA9) {
        p[i + 2] = static_cast<char>(0xA0);  // U+2060
      } else if (one_line && b1 == 0x80 && (b2 == 0xA8 || b2 == 0xA9)) {
        p[i + 2] = static_cast<char>(0x85);  // U+2005, a space about as wide as " "
      }
      i += 2;
    }
  }
}

}  // namespace

void neutralize_bidi_controls(std::string& s) { rewrite_shown_text(s, false); }
void make_one_line(std::string& s) { rewrite_shown_text(s, true); }

}  // namespace core
