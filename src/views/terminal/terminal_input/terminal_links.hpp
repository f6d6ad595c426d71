#pragma once

// What in one line of terminal text can be opened: web links, file URLs and file paths with an
// optional ":line[:col]". Pure functions over the line's characters (one per cell), so that the
// indexes they give are the line's columns.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace state::terminal_input {

// A path candidate of a line: the path as written (without its ":line[:col]"), the numbers after
// it, and its extent [start, end) with the suffix.
struct TerminalLink {
  std::string path;
  std::optional<std::uint32_t> line;
  std::optional<std::uint32_t> col;
  std::size_t start = 0;
  std::size_t end = 0;
  bool operator==(const TerminalLink&) const = default;
};

// Where a walk over a link's characters stands: the line from the link's start, the next
// character, and whether the character that ends the link was met.
struct UrlChars {
  std::u32string_view chars;
  std::size_t position = 0;
  bool done = false;
};
// The next character of the link; none from the first white space, quote, apostrophe, angle
// bracket, grave accent or box-drawing bar on (and at the end of the line).
std::optional<char32_t> next_url_char(UrlChars& walk);
// The characters of a link candidate, from its first one up to (not including) the first white
// space, quotation mark, apostrophe, angle bracket, grave accent or box-drawing bar.
std::u32string_view collect_link_chars(std::u32string_view chars);

// "file://" with an empty or "localhost" host: the percent-decoded path; none otherwise.
std::optional<std::string> parse_file_url(std::string_view bytes);

struct PathLineCol {
  std::u32string path;
  std::optional<std::uint32_t> line;
  std::optional<std::uint32_t> col;
  bool operator==(const PathLineCol&) const = default;
};
PathLineCol split_line_col(std::u32string_view chars);
// The decimal value of chars[from, to); none when it does not fit 32 bits.
std::optional<std::uint32_t> parse_line_number(std::u32string_view chars, std::size_t from, std::size_t to);
bool looks_like_path(std::string_view text);
// Without trailing punctuation, and without closing brackets that close nothing inside.
std::u32string_view trim_link_end(std::u32string_view chars);

struct UrlAt {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string url;
  bool operator==(const UrlAt&) const = default;
};
// The http or https link that covers `index`.
std::optional<UrlAt> find_url_at(std::u32string_view chars, std::size_t index);
// The path candidates of a line, in line order; none overlaps a web link.
std::vector<TerminalLink> find_terminal_links(std::u32string_view chars);
// Where a path begins after a separator ("--file=src/a.rs": after the "="), from `first` on.
std::optional<std::size_t> find_path_start(std::u32string_view word, std::size_t first);

std::string to_utf8(std::u32string_view chars);

}  // namespace state::terminal_input
