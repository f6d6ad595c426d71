#include "views/terminal/terminal_input/terminal_links.hpp"

#include <algorithm>

#include "core/strings.hpp"
#include "core/text.hpp"

namespace state::terminal_input {

namespace {

// The Unicode white space set, so a no-break or ideographic space ends a link just as a plain
// space does.
bool is_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200a) ||
         c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
}
bool is_stop(char32_t c) { return c == '"' || c == '\'' || c == '<' || c == '>' || c == '`' || c == 0x2502; }
bool is_leading_skip(char32_t c) { return c == '(' || c == ',' || c == ':' || c == '=' || c == '[' || c == '{'; }
bool is_trailing_strip(char32_t c) { return c == '!' || c == ',' || c == '.' || c == ':' || c == ';' || c == '?'; }
bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_path_char(char c) {
  return is_letter(c) || (c >= '0' && c <= '9') || c == '/' || c == '+' || c == '-' || c == '.' || c == '@' || c == '_';
}
bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte gives the sequence length (110xxxxx means 2); 0 marks a byte that cannot start
    // one, such as a stray 10xxxxxx.
    std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return false;
    i += n;
  }
  return true;
}

// Trims like trim_link_end; `keep_brace` leaves a closing brace alone (web links).
std::size_t trimmed_end(std::u32string_view chars, bool keep_brace) {
  std::size_t end = chars.size();
  // Counts in the part still kept, so the bracket balance follows each cut: "foo(x))" has two ")"
  // against one "(" and loses the last, then stands at one each and stops.
  auto count = [&](char32_t c) { return std::count(chars.begin(), chars.begin() + static_cast<std::ptrdiff_t>(end), c); };
  while (end > 0) {
    const char32_t last = chars[end - 1];
    if (is_trailing_strip(last)) {
      --end;
      continue;
    }
    char32_t open = 0;
    if (last == ')') open = '(';
    if (last == ']') open = '[';
    if (last == '}' && !keep_brace) open = '{';
    if (open && count(last) > count(open)) {
      --end;
      continue;
    }
    break;
  }
  return end;
}

}  // namespace

std::optional<char32_t> next_url_char(UrlChars& walk) {
  if (walk.done || walk.position >= walk.chars.size()) {
    walk.done = true;
    return std::nullopt;
  }
  const char32_t c = walk.chars[walk.position];
  if (is_space(c) || is_stop(c)) {
    walk.done = true;
    return std::nullopt;
  }
  // The position stays on the character that ended the walk, so it is also the link's length.
  ++walk.position;
  return c;
}

std::u32string_view collect_link_chars(std::u32string_view chars) {
  // The characters given are the link's first ones, so the link is a view of the line.
  UrlChars walk{chars};
  while (next_url_char(walk)) {
  }
  return chars.substr(0, walk.position);
}

std::string to_utf8(std::u32string_view chars) {
  std::string out;
  out.reserve(chars.size());
  for (char32_t c : chars) core::append_utf8(out, c);
  return out;
}

std::optional<std::string> parse_file_url(std::string_view bytes) {
  if (!bytes.starts_with("file://") || bytes.size() <= 6) return std::nullopt;
  const std::string_view rest = bytes.substr(7);
  const auto slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view host = rest.substr(0, slash);
  if (!host.empty() && host != "localhost") return std::nullopt;
  std::string out;
  const std::string_view path = rest.substr(slash);
  for (std::size_t i = 0; i < path.size(); ++i) {
    // An escape needs both hex digits; "%zz" or a "%2" at the end is kept as written. "/a%20b"
    // becomes "/a b".
    if (path[i] == '%' && i + 2 < path.size() && strings::hex_digit(path[i + 1]) >= 0 && strings::hex_digit(path[i + 2]) >= 0) {
      out += static_cast<char>(strings::hex_digit(path[i + 1]) * 16 + strings::hex_digit(path[i + 2]));
      i += 2;
    } else {
      out += path[i];
    }
  }
  // Checked after decoding, since escapes can produce bytes that are not UTF-8: "/%ff" gives none.
  // A lone "/" gives none too.
  if (out.size() < 2 || !valid_utf8(out)) return std::nullopt;
  return out;
}

std::optional<std::uint32_t> parse_line_number(std::u32string_view chars, std::size_t from, std::size_t to) {
  if (from >= to || to > chars.size()) return std::nullopt;
  std::uint64_t v = 0;
  for (std::size_t i = from; i < to; ++i) {
    if (!is_digit(chars[i])) return std::nullopt;
    v = v * 10 + (chars[i] - '0');
    // Tested after each digit, so v is at most 32 bits wide before the next multiply and the
    // 64-bit value cannot wrap; 4294967296 gives none.
    if (v > 0xffffffffull) return std::nullopt;
  }
  return static_cast<std::uint32_t>(v);
}

PathLineCol split_line_col(std::u32string_view chars) {
  for (std::size_t i = 1; i < chars.size(); ++i) {
    if (chars[i] != ':' || i + 1 >= chars.size() || !is_digit(chars[i + 1])) continue;
    std::size_t j = i + 1;
    while (j < chars.size() && is_digit(chars[j])) ++j;
    const std::u32string path(chars.substr(0, i));
    if (j == chars.size()) return {path, parse_line_number(chars, i + 1, j), std::nullopt};
    if (chars[j] != ':') continue;  // another character: not a separator
    std::size_t k = j + 1;
    while (k < chars.size() && is_digit(chars[k])) ++k;
    std::optional<std::uint32_t> col;
    if (k > j + 1 && (k == chars.size() || chars[k] == ':')) col = parse_line_number(chars, j + 1, k);
    return {path, parse_line_number(chars, i + 1, j), col};
  }
  return {std::u32string(chars), std::nullopt, std::nullopt};
}

bool looks_like_path(std::string_view t) {
  if (t.size() < 2 || t.starts_with("//")) return false;
  if (t.front() == '/') return true;
  if (t.starts_with("~/")) return t.size() > 2;
  if (t.starts_with("./") || t.starts_with("../"))
    return std::any_of(t.begin(), t.end(), [](char c) { return c != '.' && c != '/'; });
  if (t.find('/') == std::string_view::npos || t.find("//") != std::string_view::npos) return false;
  // A relative path without a "./" or "~/" start is the doubtful case: it needs a slash, ASCII
  // path characters throughout and a letter, so "10/12" is refused.
  return std::all_of(t.begin(), t.end(), is_path_char) && std::any_of(t.begin(), t.end(), is_letter);
}

std::u32string_view trim_link_end(std::u32string_view chars) { return chars.substr(0, trimmed_end(chars, false)); }

std::optional<UrlAt> find_url_at(std::u32string_view chars, std::size_t index) {
  std::size_t from = 0;
  while (from + 4 <= chars.size()) {
    std::size_t at = from;
    while (at + 4 <= chars.size() && !(chars[at] == 'h' && chars[at + 1] == 't' && chars[at + 2] == 't' && chars[at + 3] == 'p'))
      ++at;
    if (at + 4 > chars.size()) return std::nullopt;
    const std::u32string_view rest = chars.substr(at);
    if (rest.starts_with(U"https://") || rest.starts_with(U"http://")) {
      const std::size_t end = at + trimmed_end(collect_link_chars(chars.substr(at)), true);
      std::string url = to_utf8(chars.substr(at, end - at));
      if (index >= at && index < end && url.size() > 8) return UrlAt{at, end, std::move(url)};
    }
    from = at + 4;
  }
  return std::nullopt;
}

namespace {
// The candidate of word[from..]: trimmed and split; none when it does not look like a path.
std::optional<TerminalLink> candidate(std::u32string_view word, std::size_t from, std::size_t offset) {
  // Trimming comes before the split, so the comma in "src/a.rs:12," does not hide the line number.
  // The extent uses the trimmed length and thus covers the suffix.
  const auto trimmed = trim_link_end(word.substr(from));
  auto split = split_line_col(trimmed);
  std::string path = to_utf8(split.path);
  if (!looks_like_path(path)) return std::nullopt;
  return TerminalLink{std::move(path), split.line, split.col, offset + from, offset + from + trimmed.size()};
}
}  // namespace

std::optional<std::size_t> find_path_start(std::u32string_view word, std::size_t first) {
  // Only whether a candidate exists matters here, hence offset 0; the caller builds it again with
  // the word's real offset.
  for (std::size_t i = first; i < word.size(); ++i)
    if (is_leading_skip(word[i]) && candidate(word, i + 1, 0)) return i + 1;
  return std::nullopt;
}

std::vector<TerminalLink> find_terminal_links(std::u32string_view chars) {
  std::vector<std::pair<std::size_t, std::size_t>> urls;
  for (std::size_t i = 0; i < chars.size();) {
    if (auto u = find_url_at(chars, i)) {
      urls.emplace_back(u->start, u->end);
      // Goes on after the link, so each one is noted once.
      i = std::max(i + 1, u->end);
    } else {
      ++i;
    }
  }
  std::vector<TerminalLink> out;
  std::size_t i = 0;
  while (i < chars.size()) {
    while (i < chars.size() && (is_space(chars[i]) || is_stop(chars[i]))) ++i;
    const std::size_t end = i + collect_link_chars(chars.substr(i)).size();
    if (end == i) break;
    const std::u32string_view word = chars.substr(i, end - i);
    // Skipping an opening bracket also leaves its partner unmatched for the trim: "(src/a.rs)"
    // gives "src/a.rs" at [1, 9).
    std::size_t start = 0;
    while (start < word.size() && is_leading_skip(word[start])) ++start;
    auto found = candidate(word, start, i);
    if (!found) {
      // Tried only when the whole word fails: in "--file=src/a.rs" the "=" is no path character,
      // and the path is found from index 7. A word gives one link at most.
      if (auto later = find_path_start(word, start)) found = candidate(word, *later, i);
    }
    if (found) {
      const bool overlaps = std::any_of(urls.begin(), urls.end(), [&](const auto& u) {
        return found->start < u.second && u.first < found->end;
      });
      if (!overlaps) out.push_back(std::move(*found));
    }
    i = end;
  }
  return out;
}

}  // namespace state::terminal_input
