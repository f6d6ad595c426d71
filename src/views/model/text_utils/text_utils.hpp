#pragma once

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The word runs that moving, deleting and selecting by word in a rich field skip, and the
// character classes they are made of. All slices of the given text, cut on character boundaries.
namespace views::rich_text {

// A letter or a digit in the Unicode sense: ASCII ones, and the characters from U+0080 up that are
// alphabetic (letters, letter numbers and the marks that spell a letter's vowel) or numbers of any
// kind; punctuation, symbols, spaces and the other marks are not.
bool is_word_char(char32_t c);

// Backwards from the caret: first the trailing non-word run goes, then the trailing word.
std::string_view trim_end_non_alphanumeric(std::string_view text);
std::string_view strip_trailing_word(std::string_view text);
// Forwards from the caret: the rest after the leading non-word run, then after the leading word.
std::string_view trim_start_non_alphanumeric(std::string_view text);
std::string_view strip_leading_word(std::string_view text);
// Where one word backwards or forwards from `caret` (a byte offset) lands.
std::size_t word_start_before(std::string_view text, std::size_t caret);
std::size_t next_word_end(std::string_view text, std::size_t caret);


}  // namespace views::rich_text
