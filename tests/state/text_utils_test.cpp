/*
 * Checks how the caret moves by words and which characters make up a word. The motions take and
 * return byte offsets into UTF-8 text; they skip what is not a word character and then run to the
 * far edge of the word, and is_word_char covers the classification by itself.
 */
#include <gtest/gtest.h>

#include "views/model/text_utils/text_utils.hpp"

namespace text_utils_test {

namespace {

using namespace views::rich_text;

TEST(TextUtils, WordMotions) {
  struct Case {
    std::string text;
    std::size_t caret;
    std::size_t back, forward;
  };
  const Case cases[] = {
      {"foo bar  ", 9, 4, 9},
      {"\u00fcber", 5, 0, 5},
      {"a.b", 3, 2, 3},
      {"  foo-bar", 0, 0, 5},
      {"x = 42;", 7, 4, 7},
      {"na\u00efve caf\u00e9", 12, 7, 12},
      {"\u65e5\u672c\u8a9e\u3001\u6587", 0, 0, 9},  // CJK words stop at the ideographic comma
      {"", 0, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(word_start_before(c.text, c.caret), c.back) << c.text;
    EXPECT_EQ(next_word_end(c.text, c.caret), c.forward) << c.text;
  }
  // Applied in turn, these helpers retrace the motions: "foo bar  " becomes "foo bar" and then
  // "foo ", whose length 4 is the backward result in the first row. Forward, "  foo-bar" shrinks
  // to "-bar", five bytes shorter.
  EXPECT_EQ(trim_end_non_alphanumeric("foo bar  "), "foo bar");
  EXPECT_EQ(strip_trailing_word("foo bar"), "foo ");
  EXPECT_EQ(trim_start_non_alphanumeric("  foo-bar"), "foo-bar");
  EXPECT_EQ(strip_leading_word("foo-bar"), "-bar");
  EXPECT_EQ(strip_leading_word("foo"), "");
  EXPECT_TRUE(is_word_char(U'\u00aa'));
  EXPECT_TRUE(is_word_char(U'\u00b2'));
  EXPECT_FALSE(is_word_char(U'\u00a0'));
  EXPECT_FALSE(is_word_char(U'\u2014'));
  EXPECT_FALSE(is_word_char(U'\ufe0f'));
  EXPECT_FALSE(is_word_char(U'\ue0a0'));
}

// Word characters are the Unicode alphanumerics: letters, letter numbers and the vowel signs that
// spell a letter, and numbers of every kind; symbols, punctuation and the other marks are not.
TEST(TextUtils, WordCharactersAreTheUnicodeAlphanumerics) {
  // `what` names the character in a failure message, where the bare code point would say little.
  const struct {
    char32_t c;
    bool word;
    const char* what;
  } cases[] = {
      {U'\u00e9', true, "a Latin letter"},
      {U'\u4e2d', true, "an ideograph"},
      {U'\u2160', true, "a Roman numeral"},
      {U'\u24eb', true, "a negative circled number"},
      {U'\u2460', true, "a circled digit"},
      {U'\u093e', true, "a Devanagari vowel sign"},
      {U'\u0482', false, "the Cyrillic thousands sign"},
      {U'\u0301', false, "a combining accent"},
      {U'\u20ac', false, "the euro sign"},
      {U'\u00b7', false, "the middle dot"},
      {U'\U0001F600', false, "an emoji"},
      {U'\U0010FFFF', false, "the last code point"},
  };
  for (const auto& c : cases) EXPECT_EQ(is_word_char(c.c), c.word) << c.what;
}

}  // namespace

}  // namespace text_utils_test
