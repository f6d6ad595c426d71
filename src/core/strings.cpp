/*
 * Converts texts without keeping state between calls; the one position that moves is in the
 * LineCursor a caller passes to next_line. Functions that filter or map characters walk the input
 * through each_char and write the result back as UTF-8, so a malformed byte comes out as U+FFFD,
 * while those that look only for ASCII work on plain bytes. The functions that shorten count
 * characters first and cut between two characters, never inside one. A returned string_view points
 * into the caller's text, which must outlive it.
 */
#include "core/strings.hpp"

#include <cmath>

#include "core/text.hpp"
#include "core/unicode_case.hpp"

namespace strings {

std::string replace_text(std::string_view text, std::string_view pattern, std::string_view replacement) {
  // An empty pattern is found at every position without moving `start`, so the loop below would
  // never end.
  if (pattern.empty()) return std::string(text);
  std::string out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(pattern, start);
    if (at == std::string_view::npos) break;
    out.append(text.substr(start, at - start));
    out.append(replacement);
    // Goes on behind the match in the source text, so a replacement is never searched itself:
    // "aaa" with "aa" replaced by "b" gives "ba".
    start = at + pattern.size();
  }
  out.append(text.substr(start));
  return out;
}

std::string replace_char(std::string_view text, char pattern, std::string_view replacement) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Comparing bytes is enough for an ASCII pattern, since every byte of a multi-byte UTF-8
    // character is 0x80 or above.
    if (c == pattern)
      out.append(replacement);
    else
      out.push_back(c);
  }
  return out;
}


namespace {

// Letters and numbers by the system's Unicode tables (ASCII rules when they are missing).
bool is_alphanumeric(char32_t c) { return core::is_alphanumeric_char(c); }

// Calls `f` with each decoded character and the bytes it was read from, until `f` returns false.
// The two differ for a malformed byte: the character is U+FFFD, the bytes are the original one.
// decode_utf8 moves `i` by at least one byte, so the walk ends on any input.
template <typename F>
void each_char(std::string_view text, F f) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    const char32_t c = core::decode_utf8(text, i);
    if (!f(c, text.substr(start, i - start))) return;
  }
}

}  // namespace

std::string hex_lower(std::span<const unsigned char> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    // High half first: 0x3F gives "3", then "f".
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
  }
  return out;
}

std::string hex_lower(std::string_view bytes) {
  // Read as unsigned, because a plain char may be negative from 0x80 up and would then index
  // outside the digit table.
  return hex_lower(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string take_chars(std::string_view text, std::size_t n) {
  std::string out;
  each_char(text, [&](char32_t c, std::string_view) {
    // Tested before appending, so n = 0 gives an empty text.
    if (n == 0) return false;
    core::append_utf8(out, c);
    --n;
    return true;
  });
  return out;
}

std::string collect_chars_into_text(std::u32string_view pending, std::string_view text) {
  std::string out;
  for (char32_t c : pending) core::append_utf8(out, c);
  // The comma expression drops append_utf8's result and returns true, which keeps the walk going
  // to the end.
  each_char(text, [&](char32_t c, std::string_view) { return core::append_utf8(out, c), true; });
  return out;
}

std::string double_each_char(std::string_view text) {
  std::string out;
  each_char(text, [&](char32_t c, std::string_view) {
    core::append_utf8(out, c);
    core::append_utf8(out, c);
    return true;
  });
  return out;
}

std::string take_word_prefix(std::string_view text) {
  std::string out;
  each_char(text, [&](char32_t c, std::string_view) {
    if (!is_alphanumeric(c) && c != '-' && c != '_') return false;
    core::append_utf8(out, c);
    return true;
  });
  return out;
}

std::string keep_digits(std::string_view text) {
  std::string out;
  // Digits of other scripts are dropped too: their UTF-8 bytes are never in the range "0" to "9".
  for (char b : text)
    if (b >= '0' && b <= '9') out += b;
  return out;
}

std::string strip_whitespace_unify_quotes(std::string_view text) {
  std::string out;
  each_char(text, [&](char32_t c, std::string_view) {
    if (!core::is_unicode_space(c)) core::append_utf8(out, c == '\'' ? U'"' : c);
    return true;
  });
  return out;
}

std::string fold_latin_accents(std::string_view text) {
  std::string out;
  each_char(text, [&](char32_t c, std::string_view) {
    char32_t bare = c;
    // The ranges follow the Latin-1 code points and stop before "å", which stays as it is, like
    // "ñ" and "ý". A bare letter followed by a combining accent is two characters, and both stay.
    if (c >= U'à' && c <= U'ä') bare = 'a';
    else if (c == U'ç') bare = 'c';
    else if (c >= U'è' && c <= U'ë') bare = 'e';
    else if (c >= U'ì' && c <= U'ï') bare = 'i';
    else if (c >= U'ò' && c <= U'ö') bare = 'o';
    else if (c >= U'ù' && c <= U'ü') bare = 'u';
    core::append_utf8(out, bare);
    return true;
  });
  return out;
}

std::string join_without_whitespace(std::span<const std::string> texts) {
  std::string out;
  for (const auto& text : texts)
    each_char(text, [&](char32_t c, std::string_view) {
      if (!core::is_unicode_space(c)) core::append_utf8(out, c);
      return true;
    });
  return out;
}

std::size_t count_words(std::span<const std::string_view> texts) {
  static constexpr std::u32string_view kMarks = U"#()*>[]_`|~";
  std::size_t count = 0;
  for (const auto& text : texts) {
    std::string word;
    bool has_alnum = false;
    auto close = [&] {
      if (has_alnum && word.find("://") == std::string::npos) ++count;
      word.clear();
      has_alnum = false;
    };
    each_char(text, [&](char32_t c, std::string_view raw) {
      if (core::is_unicode_space(c) || kMarks.find(c) != std::u32string_view::npos) {
        close();
      } else {
        word += raw;
        has_alnum = has_alnum || is_alphanumeric(c);
      }
      return true;
    });
    // Closes the last word of this text, so a word never runs on into the next text.
    close();
  }
  return count;
}

std::optional<std::string_view> next_line(LineCursor& cursor) {
  if (cursor.at >= cursor.text.size()) return std::nullopt;
  const std::size_t nl = cursor.text.find('\n', cursor.at);
  const std::size_t end = nl == std::string_view::npos ? cursor.text.size() : nl;
  std::string_view line = cursor.text.substr(cursor.at, end - cursor.at);
  // A "\r" is dropped only as part of "\r\n"; at the end of a text without a final "\n" it stays
  // in the line.
  if (nl != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
  // Moving to the end of the text makes the next call return none. For "a\r\nb" the position goes
  // 0, 3, 4.
  cursor.at = nl == std::string_view::npos ? cursor.text.size() : nl + 1;
  return line;
}

bool contains(std::string_view text, std::string_view pattern) { return text.find(pattern) != std::string_view::npos; }

std::optional<std::string_view> is_issue_key(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  const std::string_view t = *text;
  const std::size_t dash = t.find('-');
  // The first dash splits the key, and both sides must hold something: "-12" and "ABC-" are
  // refused. A second dash fails the digit test below, so "A-B-1" is none.
  if (dash == std::string_view::npos || dash == 0 || dash + 1 >= t.size()) return std::nullopt;
  const auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (!alpha(t[0])) return std::nullopt;
  for (std::size_t i = 0; i < dash; ++i)
    if (!alpha(t[i]) && !digit(t[i])) return std::nullopt;
  for (std::size_t i = dash + 1; i < t.size(); ++i)
    if (!digit(t[i])) return std::nullopt;
  return t;
}

std::string shorten(std::string_view text, std::size_t max_chars) {
  std::string joined;
  for (const auto word : core::split_unicode_space(text)) {
    if (word.empty()) continue;
    if (!joined.empty()) joined += ' ';
    joined += word;
  }
  if (core::utf8_char_count(joined) <= max_chars) return joined;
  // The zero case is kept apart because max_chars - 1 would wrap around; a longer text then gives
  // "…" alone. "alpha beta" at 7 keeps "alpha ", loses the blank and becomes "alpha…".
  std::string out = max_chars == 0 ? std::string() : joined.substr(0, core::utf8_prefix_bytes(joined, max_chars - 1));
  // A cut just after a blank would leave "word …".
  while (!out.empty() && out.back() == ' ') out.pop_back();
  out += "\u2026";
  return out;
}

std::string first_line_preview(std::string_view text, std::size_t max_chars) {
  LineCursor cursor{text};
  while (const auto line = next_line(cursor)) {
    const auto words = core::split_unicode_space(*line);
    std::string joined;
    for (const auto word : words) {
      if (word.empty()) continue;
      if (!joined.empty()) joined += ' ';
      joined += word;
    }
    if (joined.empty()) continue;
    if (core::utf8_char_count(joined) <= max_chars) return joined;
    // Keeps max_chars - 1 from wrapping; unlike `shorten`, no room gives an empty text.
    if (max_chars == 0) return {};
    std::string out = joined.substr(0, core::utf8_prefix_bytes(joined, max_chars - 1));
    out += "\u2026";
    return out;
  }
  return {};
}

std::string fit_to_width(double width, std::string_view text) {
  const double fit = std::floor(width / 6.1);
  // Converting a negative double to an unsigned type is undefined, so it becomes 0 first.
  const std::size_t n = fit <= 0 ? 0 : static_cast<std::size_t>(fit);
  // Counted and cut in place: the codebase graph fits every label it paints, each frame.
  if (core::utf8_char_count(text) <= n) return std::string(text);
  // Also guards n - 1 below. Width 20 gives n = 3: "abc" has already been returned whole, "abcd"
  // gives nothing. Width 50 gives n = 8, so a label of 12 characters keeps 7 and "…".
  if (n <= 3) return {};
  return std::string(text.substr(0, core::utf8_prefix_bytes(text, n - 1))) + "\u2026";
}

// Groups equal texts, each group known by the first index that named it, and returns an index into
// `texts`, not into `indexes`. With indexes {4, 1, 2}, where texts 1 and 2 are equal, the groups
// are 4 (once) and 1 (twice), and the result is 1. Each entry is compared with the groups so far,
// so the cost grows with the number of distinct texts.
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

namespace svg {

// Entries are copied without escaping, so each must already be fit to stand inside a double-quoted
// attribute.
std::string join_path_elements(std::span<const std::string> paths) {
  std::string out;
  for (const auto& d : paths) {
    out += "<path d=\"";
    out += d;
    out += "\"/>";
  }
  return out;
}

}  // namespace svg
