/*
 * Checks the text helpers against fixed inputs and results, with no state shared between tests.
 * The first table calls the helpers while it is being built, so its loop only compares; the word
 * and width tables hold inputs and call the helper in the loop, where a failure can print them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/strings.hpp"

namespace {

TEST(Strings, CharacterWiseTakesFiltersAndFolds) {
  // The zero byte and the high half of AB show that each byte gives two digits, leading zero kept.
  const unsigned char bytes[] = {0x00, 0xAB};
  EXPECT_EQ(strings::hex_lower(std::span(bytes)), "00ab");
  EXPECT_EQ(strings::hex_lower(std::string_view("")), "");

  struct Case {
    std::string got, want;
  };
  // The limit of shorten includes the "…": "abcdef" at 4 keeps three characters and the mark.
  // Blank runs collapse before measuring, so "many blanks" fits in 20, and a limit of 0 still
  // yields the mark.
  const Case cases[] = {
      {strings::take_chars("é1", 3), "é1"},           // shorter: all of it
      {strings::take_chars("ééé", 2), "éé"},          // a two-byte character counts once
      {strings::take_chars("abc", 0), ""},
      {strings::collect_chars_into_text(U"W", "orld"), "World"},
      {strings::double_each_char("aé"), "aaéé"},
      {strings::take_word_prefix("git-status --short"), "git-status"},
      {strings::take_word_prefix("_build/x"), "_build"},
      {strings::take_word_prefix("naïve café"), "naïve"},
      {strings::keep_digits("/pull/1234"), "1234"},
      {strings::strip_whitespace_unify_quotes(" it's \t a\u00A0b\n"), "it\"sab"},
      {strings::fold_latin_accents("àéîõüç"), "aeiouc"},
      {strings::fold_latin_accents("åñøÀ"), "åñøÀ"},  // outside the 23: unchanged
      {strings::shorten(" a \t b\n c ", 80), "a b c"},
      {strings::shorten("  many   \n blanks  ", 20), "many blanks"},
      {strings::shorten("0123456789", 10), "0123456789"},
      {strings::shorten("abcdef", 4), "abc\u2026"},
      {strings::shorten("abc defghij", 5), "abc\u2026"},  // no blank left before the "…"
      {strings::shorten("ééééé", 3), "éé\u2026"},  // characters, not bytes
      {strings::shorten("abc", 0), "\u2026"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);

  // U+2003 takes three bytes in UTF-8, so removing only ASCII blanks would fail here.
  const std::vector<std::string> parts{"a b", "\tc\u2003d"};
  EXPECT_EQ(strings::join_without_whitespace(parts), "abcd");
}

TEST(Strings, IssueKeysAreLettersThenDigitsAroundOneDash) {
  for (const char* key : {"ENG-42", "a1-7"}) EXPECT_EQ(strings::is_issue_key(std::string_view(key)), std::string_view(key));
  // A digit may stand before the dash but not first, and a second dash or any letter after the
  // dash rejects the whole text.
  for (const char* not_key : {"-42", "1A-2", "ENG-", "ENG-4a", "ENG-1-2", "ENG 42", "ENG42", ""})
    EXPECT_EQ(strings::is_issue_key(std::string_view(not_key)), std::nullopt) << not_key;
  EXPECT_EQ(strings::is_issue_key(std::nullopt), std::nullopt);
}

TEST(Strings, CountsWordsButNotLinksOrMarks) {
  struct Case {
    std::vector<std::string_view> texts;
    std::size_t words;
  };
  // Marks separate words without counting: the sixth row leaves link, x, code, em, s, q and t,
  // which makes 7.
  const Case cases[] = {
      {{"Hello, world"}, 2},
      {{"see a://b now"}, 2},  // a word holding "://" is not counted
      {{"## Title"}, 1},
      {{"a_b"}, 2},
      {{"--- 42"}, 1},
      {{"[link](x) `code` *em* ~s~ > q | t"}, 7},
      {{"naïve 東京"}, 2},
      {{"one", "two three"}, 3},  // summed over the texts
      {{}, 0},
      {{"", "  \n "}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(strings::count_words(c.texts), c.words) << ::testing::PrintToString(c.texts);
}

TEST(Strings, SvgPathsBackToBack) {
  const std::vector<std::string> paths{"M0 0", "L1 1"};
  EXPECT_EQ(svg::join_path_elements(paths), R"(<path d="M0 0"/><path d="L1 1"/>)");
  EXPECT_EQ(svg::join_path_elements(std::vector<std::string>{}), "");
}

TEST(Strings, NamesFitAWidthAndTheMostCommonTextWins) {
  struct Case {
    float width;
    const char* text;
    const char* fitted;
  };
  // At 30 four characters fit, the "…" included; at 20 "abc" fits whole, but a longer text becomes
  // empty rather than a shorter stub.
  for (const auto& c : {Case{30, "abcdef", "abc\u2026"}, Case{20, "abcdef", ""}, Case{20, "abc", "abc"},
                        Case{-5, "a", ""}, Case{30, "\u00e9\u00e9\u00e9\u00e9", "\u00e9\u00e9\u00e9\u00e9"},
                        Case{30, "\u00e9\u00e9\u00e9\u00e9\u00e9", "\u00e9\u00e9\u00e9\u2026"}})
    EXPECT_EQ(strings::fit_to_width(c.width, c.text), c.fitted) << c.text << " at " << c.width;
  const std::vector<std::string> texts = {"a", "b", "b", "a", "c"};
  // Here a and b occur twice each, and the tie goes to a, met first; below, b beats c two to one
  // although c is listed first.
  EXPECT_EQ(strings::most_common_text({0, 1, 2, 3}, texts), 0u);
  EXPECT_EQ(strings::most_common_text({4, 1, 2}, texts), 1u);
  EXPECT_EQ(strings::most_common_text({}, texts), 0u);
}

}  // namespace
