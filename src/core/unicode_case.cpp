/*
 * Changes the case of UTF-8 text, and searches, trims and splits it, by decoding one code point at
 * a time. A shared decoder feeds these loops, and the case functions pass each code point through
 * a locale's tables before append_utf8 encodes it again. They tell a malformed byte from a real
 * U+FFFD by how many bytes the decoder consumed, and copy the malformed byte as it stands.
 * Trimming and splitting return views into the caller's text, so that text must outlive the
 * result. The state kept between calls is the locale, opened on first use.
 */
#include "core/unicode_case.hpp"

#include <algorithm>
#include <array>
#include <clocale>
#include <cwctype>
#include <locale.h>

#include <optional>

#include "core/text.hpp"

namespace core {

namespace {

// Opened once, on the first call, and kept for the life of the process. The result is null when
// neither name can be opened; that outcome is cached too, so callers test for null and fall back
// to ASCII rules.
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
  // The caller guarantees i < s.size(), since this byte is read without a check. The later bytes
  // go through `cont`, which tests the bound before it reads.
  const auto b0 = static_cast<unsigned char>(s[i]);
  auto cont = [&](std::size_t k) { return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80; };
  auto at = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k]) & 0x3F); };
  if (b0 < 0x80) return ++i, b0;
  if ((b0 >> 5) == 0x6 && cont(1)) {
    // The lead byte gives the high bits and each continuation byte six more: "é" is C3 A9, so
    // (0x03 << 6) | 0x29 = 0xE9.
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
  // Moving one byte even on failure guarantees that the callers' loops end, and lets decoding
  // resume at the very next byte.
  ++i;
  return 0xFFFD;
}

// Runs `f` over each decoded character and encodes what it returns, so `f` maps one code point to
// exactly one.
template <typename F>
std::string map_chars(std::string_view s, F f) {
  std::string out;
  // Only a first guess at the size: a mapped character may take more or fewer bytes than its
  // source.
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t start = i;
    const char32_t c = decode(s, i);
    // A U+FFFD really present in the text is the three bytes EF BF BD, so a one-byte step marks
    // malformed input. Without the length test the two could not be told apart.
    if (c == 0xFFFD && i - start == 1 && static_cast<unsigned char>(s[start]) >= 0x80) {
      out += s[start];
      continue;
    }
    append_utf8(out, f(c));
  }
  return out;
}

}  // namespace

// ASCII is answered by arithmetic, 'A' (65) + 32 = 'a' (97), and needs no locale. Other characters
// come back unchanged when no locale could be opened.
char32_t to_lower_char(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  if (locale_t l = utf8_locale()) return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), l));
  return c;
}

// Gives a single code point, so it cannot express "ß" as "SS"; to_upper_full looks in its own
// table before it comes here.
static char32_t to_upper_char(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
  if (locale_t l = utf8_locale()) return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), l));
  return c;
}

// Without a locale, no character outside ASCII counts as upper case.
bool is_upper_char(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z';
  if (locale_t l = utf8_locale()) return iswupper_l(static_cast<wint_t>(c), l) != 0;
  return false;
}

bool is_alphanumeric_char(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  // U+FFFD is ruled out before the locale is asked, so the answer for a malformed byte does not
  // depend on the system's tables.
  if (locale_t l = utf8_locale()) return c != 0xFFFD && iswalnum_l(static_cast<wint_t>(c), l) != 0;
  return false;
}

std::string to_lower_unicode(std::string_view s) { return map_chars(s, to_lower_char); }

namespace {

// The bytes of the pieces' lower-cased text, one at a time, as `map_chars` would write them: each
// piece's characters lower-cased, a malformed byte as it is. Copied to try a match from a place.
class LoweredBytes {
 public:
  // Keeps the span, not the texts, so the array of pieces and their bytes must outlive this
  // object. That also makes a copy cheap: a span, a few indices and four bytes.
  explicit LoweredBytes(std::span<const std::string_view> pieces) : pieces_(pieces) {}
  bool next(char& out) {
    // Equal positions mean the buffer is used up, which also holds at the start (0 and 0), so the
    // first call fills it. After the last piece they stay equal and further calls keep returning
    // false.
    if (pos_ == len_ && !fill()) return false;
    out = buf_[pos_++];
    return true;
  }

 private:
  bool fill() {
    // A loop rather than a single step, so that empty pieces are passed over.
    while (piece_ < pieces_.size() && at_ >= pieces_[piece_].size()) {
      ++piece_;
      at_ = 0;
    }
    if (piece_ == pieces_.size()) return false;
    const std::string_view s = pieces_[piece_];
    const std::size_t start = at_;
    const char32_t c = decode(s, at_);
    pos_ = 0;
    if (c == 0xFFFD && at_ - start == 1 && static_cast<unsigned char>(s[start]) >= 0x80) {
      buf_[0] = s[start];
      len_ = 1;
      return true;
    }
    const char32_t lower = to_lower_char(c);
    // Tests the lowered character, not the source, because a longer character can lower to ASCII:
    // the Kelvin sign U+212A becomes "k" in Unicode's mapping.
    if (lower < 0x80) {
      buf_[0] = static_cast<char>(lower);
      len_ = 1;
      return true;
    }
    std::string one;
    append_utf8(one, lower);
    len_ = static_cast<std::uint8_t>(std::min<std::size_t>(one.size(), buf_.size()));
    std::copy_n(one.begin(), len_, buf_.begin());
    return true;
  }
  std::span<const std::string_view> pieces_;
  std::size_t piece_ = 0, at_ = 0;
  std::array<char, 4> buf_{};
  std::uint8_t len_ = 0, pos_ = 0;
};

// The usual text, one piece of ASCII only, searched byte by byte; none when it holds more.
std::optional<bool> contains_lower_ascii(std::span<const std::string_view> pieces, std::string_view lowered) {
  // No value means "not decided here" and sends the caller to the general search; false means the
  // text was searched and holds no match.
  if (pieces.size() != 1) return std::nullopt;
  const std::string_view text = pieces[0];
  // One byte outside ASCII rules out the shortcut, since such a character might lower-case into
  // something that matches.
  if (std::ranges::any_of(text, [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; })) return std::nullopt;
  const auto low = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; };
  if (lowered.empty()) return true;
  // Adding on the left avoids an unsigned wrap: with `lowered` longer than the text, size() -
  // lowered.size() would be a huge number instead of ending the loop.
  for (std::size_t i = 0; i + lowered.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < lowered.size() && low(text[i + k]) == lowered[k]) ++k;
    if (k == lowered.size()) return true;
  }
  return false;
}

}  // namespace

// `lowered` must already be lower-case, since only the pieces are mapped. An empty one is found at
// once, even with no pieces.
bool contains_lower_unicode(std::span<const std::string_view> pieces, std::string_view lowered) {
  if (const auto ascii = contains_lower_ascii(pieces, lowered)) return *ascii;
  LoweredBytes from(pieces);
  char ch = 0;
  for (;;) {
    // The probe reads ahead on a copy while `from` stays at the candidate start. A match may cross
    // pieces: "ab" and "Cd" read as "abcd", so "bc" fails at "a" and is found one byte later.
    LoweredBytes probe = from;
    std::size_t k = 0;
    while (k < lowered.size() && probe.next(ch) && ch == lowered[k]) ++k;
    if (k == lowered.size()) return true;
    if (!from.next(ch)) return false;
  }
}
std::string to_upper_unicode(std::string_view s) { return map_chars(s, to_upper_char); }

namespace {

// The characters whose upper case is more than one character (Unicode's unconditional special
// casing), ordered by code point: "ß" is "SS", the ligature "ﬁ" is "FI".
struct LongUpper {
  char32_t c;
  // Shorter expansions leave the remaining slots 0, which to_upper_full skips.
  std::array<char32_t, 3> upper;
};
// Must stay in ascending order of `c`, because to_upper_full finds entries by binary search and
// would miss one out of place.
constexpr LongUpper kLongUpper[] = {
    {0x00DF, {0x0053, 0x0053}},
    {0x0149, {0x02BC, 0x004E}},
    {0x01F0, {0x004A, 0x030C}},
    {0x0390, {0x0399, 0x0308, 0x0301}},
    {0x03B0, {0x03A5, 0x0308, 0x0301}},
    {0x0587, {0x0535, 0x0552}},
    {0x1E96, {0x0048, 0x0331}},
    {0x1E97, {0x0054, 0x0308}},
    {0x1E98, {0x0057, 0x030A}},
    {0x1E99, {0x0059, 0x030A}},
    {0x1E9A, {0x0041, 0x02BE}},
    {0x1F50, {0x03A5, 0x0313}},
    {0x1F52, {0x03A5, 0x0313, 0x0300}},
    {0x1F54, {0x03A5, 0x0313, 0x0301}},
    {0x1F56, {0x03A5, 0x0313, 0x0342}},
    {0x1F80, {0x1F08, 0x0399}},
    {0x1F81, {0x1F09, 0x0399}},
    {0x1F82, {0x1F0A, 0x0399}},
    {0x1F83, {0x1F0B, 0x0399}},
    {0x1F84, {0x1F0C, 0x0399}},
    {0x1F85, {0x1F0D, 0x0399}},
    {0x1F86, {0x1F0E, 0x0399}},
    {0x1F87, {0x1F0F, 0x0399}},
    {0x1F88, {0x1F08, 0x0399}},
    {0x1F89, {0x1F09, 0x0399}},
    {0x1F8A, {0x1F0A, 0x0399}},
    {0x1F8B, {0x1F0B, 0x0399}},
    {0x1F8C, {0x1F0C, 0x0399}},
    {0x1F8D, {0x1F0D, 0x0399}},
    {0x1F8E, {0x1F0E, 0x0399}},
    {0x1F8F, {0x1F0F, 0x0399}},
    {0x1F90, {0x1F28, 0x0399}},
    {0x1F91, {0x1F29, 0x0399}},
    {0x1F92, {0x1F2A, 0x0399}},
    {0x1F93, {0x1F2B, 0x0399}},
    {0x1F94, {0x1F2C, 0x0399}},
    {0x1F95, {0x1F2D, 0x0399}},
    {0x1F96, {0x1F2E, 0x0399}},
    {0x1F97, {0x1F2F, 0x0399}},
    {0x1F98, {0x1F28, 0x0399}},
    {0x1F99, {0x1F29, 0x0399}},
    {0x1F9A, {0x1F2A, 0x0399}},
    {0x1F9B, {0x1F2B, 0x0399}},
    {0x1F9C, {0x1F2C, 0x0399}},
    {0x1F9D, {0x1F2D, 0x0399}},
    {0x1F9E, {0x1F2E, 0x0399}},
    {0x1F9F, {0x1F2F, 0x0399}},
    {0x1FA0, {0x1F68, 0x0399}},
    {0x1FA1, {0x1F69, 0x0399}},
    {0x1FA2, {0x1F6A, 0x0399}},
    {0x1FA3, {0x1F6B, 0x0399}},
    {0x1FA4, {0x1F6C, 0x0399}},
    {0x1FA5, {0x1F6D, 0x0399}},
    {0x1FA6, {0x1F6E, 0x0399}},
    {0x1FA7, {0x1F6F, 0x0399}},
    {0x1FA8, {0x1F68, 0x0399}},
    {0x1FA9, {0x1F69, 0x0399}},
    {0x1FAA, {0x1F6A, 0x0399}},
    {0x1FAB, {0x1F6B, 0x0399}},
    {0x1FAC, {0x1F6C, 0x0399}},
    {0x1FAD, {0x1F6D, 0x0399}},
    {0x1FAE, {0x1F6E, 0x0399}},
    {0x1FAF, {0x1F6F, 0x0399}},
    {0x1FB2, {0x1FBA, 0x0399}},
    {0x1FB3, {0x0391, 0x0399}},
    {0x1FB4, {0x0386, 0x0399}},
    {0x1FB6, {0x0391, 0x0342}},
    {0x1FB7, {0x0391, 0x0342, 0x0399}},
    {0x1FBC, {0x0391, 0x0399}},
    {0x1FC2, {0x1FCA, 0x0399}},
    {0x1FC3, {0x0397, 0x0399}},
    {0x1FC4, {0x0389, 0x0399}},
    {0x1FC6, {0x0397, 0x0342}},
    {0x1FC7, {0x0397, 0x0342, 0x0399}},
    {0x1FCC, {0x0397, 0x0399}},
    {0x1FD2, {0x0399, 0x0308, 0x0300}},
    {0x1FD3, {0x0399, 0x0308, 0x0301}},
    {0x1FD6, {0x0399, 0x0342}},
    {0x1FD7, {0x0399, 0x0308, 0x0342}},
    {0x1FE2, {0x03A5, 0x0308, 0x0300}},
    {0x1FE3, {0x03A5, 0x0308, 0x0301}},
    {0x1FE4, {0x03A1, 0x0313}},
    {0x1FE6, {0x03A5, 0x0342}},
    {0x1FE7, {0x03A5, 0x0308, 0x0342}},
    {0x1FF2, {0x1FFA, 0x0399}},
    {0x1FF3, {0x03A9, 0x0399}},
    {0x1FF4, {0x038F, 0x0399}},
    {0x1FF6, {0x03A9, 0x0342}},
    {0x1FF7, {0x03A9, 0x0342, 0x0399}},
    {0x1FFC, {0x03A9, 0x0399}},
    {0xFB00, {0x0046, 0x0046}},
    {0xFB01, {0x0046, 0x0049}},
    {0xFB02, {0x0046, 0x004C}},
    {0xFB03, {0x0046, 0x0046, 0x0049}},
    {0xFB04, {0x0046, 0x0046, 0x004C}},
    {0xFB05, {0x0053, 0x0054}},
    {0xFB06, {0x0053, 0x0054}},
    {0xFB13, {0x0544, 0x0546}},
    {0xFB14, {0x0544, 0x0535}},
    {0xFB15, {0x0544, 0x053B}},
    {0xFB16, {0x054E, 0x0546}},
    {0xFB17, {0x0544, 0x053D}},
};

}  // namespace

// Does its own loop instead of using map_chars because one character may yield up to three. "ß"
// decodes to 0xDF, hits the first entry and writes 0x53 twice.
std::string to_upper_full(std::string_view s) {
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
    const auto* hit = std::lower_bound(std::begin(kLongUpper), std::end(kLongUpper), c,
                                       [](const LongUpper& e, char32_t v) { return e.c < v; });
    // The search gives the first entry not below `c`, which need not be equal: 'a' (0x61) lands on
    // 0x00DF and so takes the single mapping. The end test must come first, as there is no entry
    // to read there.
    if (hit == std::end(kLongUpper) || hit->c != c) {
      append_utf8(out, to_upper_char(c));
      continue;
    }
    for (char32_t u : hit->upper)
      if (u != 0) append_utf8(out, u);
  }
  return out;
}

// A fixed list, so the answer does not depend on the locale. The range stops at U+200A, so the
// zero-width space U+200B is not white space here.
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
    // For a text of nothing but white space this ends at s.size(), and the result is empty.
    begin = i;
  }
  // A byte below 0x80 is a whole character: the end is found from the back while the text ends
  // in them, and read forward only from the last byte of a longer character on.
  std::size_t back = s.size();
  while (back > begin && static_cast<unsigned char>(s[back - 1]) < 0x80) {
    if (!is_unicode_space(static_cast<char32_t>(s[back - 1]))) return s.substr(begin, back - begin);
    --back;
  }
  // A continuation byte does not say where its character starts, so the rest is decoded forward,
  // noting the end of the last non-space. For " é " begin is 1, back stops at 3, and the result is
  // the two bytes of "é". The byte at `back`, if there is one, is ASCII, so decoding cannot run
  // past it.
  std::size_t end = begin;
  i = begin;
  while (i < back) {
    if (!is_unicode_space(decode(s, i))) end = i;
  }
  return s.substr(begin, end - begin);
}

std::string_view trim_unicode_start(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    // Decodes on a copy so that `i` still points at the first character that is not white space
    // when the loop stops.
    std::size_t next = i;
    if (!is_unicode_space(decode(s, next))) break;
    i = next;
  }
  return s.substr(i);
}

// A word is written when the space after it is met: in " a  b", "a" is stored at index 2, the
// second space adds nothing, and "b" is left for the check after the loop.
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

// Here a malformed byte and a real U+FFFD give the same code point, so the original bytes cannot
// always be rebuilt from the result.
std::u32string utf8_to_u32(std::string_view s) {
  std::u32string out;
  std::size_t i = 0;
  while (i < s.size()) out.push_back(decode(s, i));
  return out;
}

}  // namespace core
