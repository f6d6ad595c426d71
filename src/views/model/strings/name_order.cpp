/*
 * Gives the lists two ways to order names. `is_less_ignoring_case` compares fully lower-cased
 * bytes, while `compare_natural` turns both names into folded keys and compares those with digit
 * runs by value. `fold_plain` stands apart from both: it strips accents but keeps the case.
 */
#include "views/model/strings/name_order.hpp"

#include <string>

#include "core/text.hpp"
#include "core/unicode_case.hpp"
#include "state/fuzzy.hpp"

namespace strings {

namespace {

constexpr char32_t kCapitalSigma = 0x03A3;
constexpr char32_t kSmallSigma = 0x03C3;
constexpr char32_t kFinalSigma = 0x03C2;

// Marks and modifiers that casing looks through when it decides the final sigma.
bool is_case_ignorable(char32_t c) {
  return c == '\'' || c == '.' || c == ':' || c == '^' || c == '`' || c == 0x00AD || c == 0x00B7 ||
         c == 0x2019 || (c >= 0x0300 && c <= 0x036F) || (c >= 0x02B0 && c <= 0x02FF) ||
         (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
         (c >= 0xFE20 && c <= 0xFE2F) || c == 0x200B || c == 0x200C || c == 0x200D;
}

bool is_cased(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (c == kSmallSigma || c == kFinalSigma) return true;
  // A small letter such as á is its own lower form, so it passes this test by and is recognised
  // below, by changing when upper-cased.
  if (core::to_lower_char(c) != c || core::is_upper_char(c)) return true;
  std::string s;
  core::append_utf8(s, c);
  return core::to_upper_unicode(s) != s;
}

}  // namespace

// Plain ASCII takes the short road.
std::string lower_full(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool ascii = true;
  for (char ch : text)
    if (static_cast<unsigned char>(ch) >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) {
    for (char ch : text) out.push_back(ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch);
    return out;
  }
  const std::u32string in = core::utf8_to_u32(text);
  for (std::size_t i = 0; i < in.size(); ++i) {
    const char32_t c = in[i];
    if (c < 0x80) {
      out.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
    } else if (c == 0x0130) {
      // İ becomes two characters, i and a combining dot above, so two bytes grow to three and the
      // output can outgrow the reserved size.
      out.push_back('i');
      core::append_utf8(out, 0x0307);
    } else if (c == kCapitalSigma) {
      // The sigma takes its final form only with a cased letter before it and none after, looking
      // past ignorable marks on both sides. "ΟΔΟΣ" ends in ς; a lone "Σ" gives σ, and so does the
      // one in "ΑΣ'Β", because the scan skips the apostrophe and finds Β.
      std::size_t b = i;
      while (b > 0 && is_case_ignorable(in[b - 1])) --b;
      const bool cased_before = b > 0 && is_cased(in[b - 1]);
      std::size_t a = i + 1;
      while (a < in.size() && is_case_ignorable(in[a])) ++a;
      const bool cased_after = a < in.size() && is_cased(in[a]);
      core::append_utf8(out, cased_before && !cased_after ? kFinalSigma : kSmallSigma);
    } else {
      core::append_utf8(out, core::to_lower_char(c));
    }
  }
  return out;
}

bool is_less_ignoring_case(std::string_view a, std::string_view b) {
  // An empty text comes before any other and ties with another empty one, with no lower-casing
  // needed.
  if (a.empty() || b.empty()) return a.empty() && !b.empty();
  return lower_full(a) < lower_full(b);
}

namespace {

// The plain letter of U+00C0..U+017F, '_' where there is none (Æ, ß, Œ, ...).
constexpr std::string_view kLatinPlain =
    "AAAAAA_CEEEEIIII" "DNOOOOO_OUUUUY__" "aaaaaa_ceeeeiiii" "dnooooo_ouuuuy_y"
    "AaAaAaCcCcCcCcDd" "DdEeEeEeEeEeGgGg" "GgGgHhHhIiIiIiIi" "Ii__JjKk_LlLlLlL"
    "lLlNnNnNn___OoOo" "Oo__RrRrRrSsSsSs" "SsTtTtTtUuUuUuUu" "UuUuWwYyYZzZzZzs";
// One entry for each code point from U+00C0 to U+017F keeps the index `c - 0xC0` in `fold_plain`
// within the table.
static_assert(kLatinPlain.size() == 0x180 - 0xC0);

}  // namespace

std::string fold_plain(std::string_view text) {
  bool ascii = true;
  for (char ch : text)
    if (static_cast<unsigned char>(ch) >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (char32_t c : core::utf8_to_u32(text)) {
    // Dropping the marks lets an "e" followed by a combining acute fold to "e", just as the single
    // character é does.
    if (c >= 0x0300 && c <= 0x036F) continue;
    // Letters marked '_' fall through and are kept as they are, so ß stays ß here.
    if (c >= 0xC0 && c < 0x180 && kLatinPlain[c - 0xC0] != '_') {
      out.push_back(kLatinPlain[c - 0xC0]);
      continue;
    }
    core::append_utf8(out, c);
  }
  return out;
}

// The search's fold: lower-cased, accents dropped and letters such as ß written out ("ss"), so that
// "straße" and "Strasse" sort as one name.
std::u32string natural_key(std::string_view text) { return core::utf8_to_u32(state::fuzzy::fold_to_ascii(text)); }

std::weak_ordering compare_natural_keys(std::u32string_view a, std::u32string_view b) {
  auto digit = [](char32_t c) { return c >= U'0' && c <= U'9'; };
  std::size_t i = 0, j = 0;
  for (;;) {
    // The end of `b` is tested first, so two keys that end together are equivalent; if only one
    // has ended, it is the lesser.
    if (j == b.size()) return i == a.size() ? std::weak_ordering::equivalent : std::weak_ordering::greater;
    if (i == a.size()) return std::weak_ordering::less;
    // Digits count as a number only when both sides stand at one; a digit against a letter
    // compares as a plain character.
    if (digit(a[i]) && digit(b[j])) {
      std::size_t ai = i, bj = j;
      while (ai < a.size() && digit(a[ai])) ++ai;
      while (bj < b.size() && digit(b[bj])) ++bj;
      while (i < ai && a[i] == U'0') ++i;
      while (j < bj && b[j] == U'0') ++j;
      // With leading zeros skipped, the longer run is the larger number: "item10" follows "item9"
      // because two digits beat one. Nothing is converted to an integer, so runs of any length
      // cannot overflow.
      if (ai - i != bj - j) return ai - i < bj - j ? std::weak_ordering::less : std::weak_ordering::greater;
      // Runs of equal length are decided by their first differing digit. If none differs, both
      // indexes stand at the ends of their runs and the walk goes on; "000" and "0" both shrink to
      // empty runs and tie.
      for (; i < ai; ++i, ++j)
        if (a[i] != b[j]) return a[i] < b[j] ? std::weak_ordering::less : std::weak_ordering::greater;
      continue;
    }
    if (a[i] != b[j]) return a[i] < b[j] ? std::weak_ordering::less : std::weak_ordering::greater;
    ++i;
    ++j;
  }
}

std::weak_ordering compare_natural(std::string_view a, std::string_view b) {
  return compare_natural_keys(natural_key(a), natural_key(b));
}

}  // namespace strings
