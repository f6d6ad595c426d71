#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Small pure text conversions the views share: hexadecimal text, character-wise takes, filters
// and folds, and the word count of document texts. They work on Unicode characters (malformed
// bytes read as U+FFFD), never on bytes unless bytes are named.
namespace strings {

// Every non-overlapping occurrence of `pattern`, scanned from the start, replaced (an empty
// pattern leaves the text as it is).
std::string replace_text(std::string_view text, std::string_view pattern, std::string_view replacement);
// The same for a one-byte ASCII pattern, copied byte by byte.
std::string replace_char(std::string_view text, char pattern, std::string_view replacement);

// Every byte as two lower-case hexadecimal digits.
std::string hex_lower(std::span<const unsigned char> bytes);
std::string hex_lower(std::string_view bytes);
// The value of one hexadecimal digit (either case), or -1 for any other character.
int hex_digit(char c);
// The first `n` characters (all of them when the text is shorter).
std::string take_chars(std::string_view text, std::size_t n);
// The pending characters, then the text's (a first letter upper-cased, then the rest).
std::string collect_chars_into_text(std::u32string_view pending, std::string_view text);
// "abc" gives "aabbcc".
std::string double_each_char(std::string_view text);
// The leading run of letters, digits, "-" and "_".
std::string take_word_prefix(std::string_view text);
// Only "0" to "9", in order.
std::string keep_digits(std::string_view text);
// No white space left, every apostrophe a double quote.
std::string strip_whitespace_unify_quotes(std::string_view text);
// The 23 lower-case accented Latin vowels and "ç" to their bare letters; nothing else changes.
std::string fold_latin_accents(std::string_view text);
// All the texts' characters, white space left out.
std::string join_without_whitespace(std::span<const std::string> texts);
// Words split at white space and at # ( ) * > [ ] _ ` | ~; a word counts when it holds a letter
// or a digit and no "://" (a bare link is not a word).
std::size_t count_words(std::span<const std::string_view> texts);

// Steps through the lines of a text: each without its "\n" and a "\r" just before it; a last line
// without an ending is a line too; an empty text has none, and a final "\n" adds no empty line.
struct LineCursor {
  std::string_view text;
  std::size_t at = 0;
};
std::optional<std::string_view> next_line(LineCursor& cursor);
// Whether `pattern` occurs in `text` (an empty pattern always does).
bool contains(std::string_view text, std::string_view pattern);
// The first line that is not blank, its white space runs as single spaces, cut to `max_chars`
// characters with "…" as the last one when longer; empty when every line is blank.
std::string first_line_preview(std::string_view text, std::size_t max_chars);
// The whole text on one line (its white space runs as single spaces, none at either end); longer
// than `max_chars` characters: the first max_chars - 1, trailing blanks dropped, then "…".
std::string shorten(std::string_view text, std::size_t max_chars);
// The text when it is an issue key ("ABC-12": an ASCII letter, ASCII letters and digits, "-",
// ASCII digits), else none.
std::optional<std::string_view> is_issue_key(std::optional<std::string_view> text);

// The text cut to floor(width / 6.1) characters (none for a negative width), its last kept
// character replaced by "…" when it is cut; when 3 or fewer characters fit a cut text is empty.
std::string fit_to_width(double width, std::string_view text);
// Of the entries `indexes` names in `texts`, the index whose text (byte for byte) occurs most,
// the first of the first such group on a tie; 0 for no entries.
std::size_t most_common_text(const std::vector<std::size_t>& indexes, const std::vector<std::string>& texts);
// The texts in order with `separator` between each two; empty for no texts.
std::string join_with_separator(const std::vector<std::string>& texts, std::string_view separator);
// Byte order: the UTF-8 bytes compared one by one, a text that begins the other standing first.
inline bool is_before_in_byte_order(std::string_view a, std::string_view b) { return a < b; }

}  // namespace strings

namespace svg {

// One `<path d="..."/>` element per entry, back to back.
std::string join_path_elements(std::span<const std::string> paths);

}  // namespace svg
