// The string lists the views share: splitting at white space, keeping present and non-blank texts,
// trimmed lines, word matching.
#include <gtest/gtest.h>

#include <array>
#include <unordered_set>

#include "views/model/strings/text_lists.hpp"

namespace {

using Texts = std::vector<std::string>;

TEST(TextLists, SplittingAtUnicodeWhiteSpace) {
  struct Case {
    std::string text;
    Texts words;
    Texts lowered;
  };
  // The literals are broken after \xA0 because a hex escape takes in every hex digit that follows,
  // and the "c" would become part of it. The bytes C2 A0 are a no-break space and E3 80 80 an
  // ideographic space; both separate words.
  const Case cases[] = {
      {"  a\tb \xC2\xA0" "c  ", {"a", "b", "c"}, {"a", "b", "c"}},
      {" \t\xE3\x80\x80 ", {}, {}},
      {"", {}, {}},
      {"Caf\xC3\x89 BAR", {"Caf\xC3\x89", "BAR"}, {"caf\xC3\xA9", "bar"}},
      // A capital sigma that ends a word takes the final form; inside a word the ordinary one.
      {"\xCE\x9F\xCE\xA3 \xCE\xA3\xCE\x91", {"\xCE\x9F\xCE\xA3", "\xCE\xA3\xCE\x91"}, {"\xCE\xBF\xCF\x82", "\xCF\x83\xCE\xB1"}},
  };
  // Both functions have to cut at the same places and may differ only in the case of the words.
  for (const auto& c : cases) {
    EXPECT_EQ(::strings::split_into_strings(c.text), c.words) << c.text;
    EXPECT_EQ(::strings::split_words_lowercase(c.text), c.lowered) << c.text;
  }
}

TEST(TextLists, KeepingPresentAndNonBlankTexts) {
  struct Case {
    Texts texts;
    Texts kept;
  };
  // Blank texts are dropped but kept ones are not trimmed: "  x " comes back with its spaces.
  const Case blank_cases[] = {
      {{"  x ", "   ", "", "y"}, {"  x ", "y"}},
      {{"one", "   ", "", "two"}, {"one", "two"}},
      {{" \t", ""}, {}},
      // No-break and ideographic spaces are white space too; a text with more keeps them.
      {{"\u00a0\u00a0", "\u3000", "\u00a0kept\u00a0"}, {"\u00a0kept\u00a0"}},
  };
  for (const auto& c : blank_cases) EXPECT_EQ(::strings::collect_non_blank(c.texts), c.kept);
  EXPECT_EQ(::strings::collect_non_empty({"", "a", ""}), (Texts{"a"}));
  // A present but empty string and an absent one are different things here: the first is kept, the
  // second skipped. The stricter variant below drops both.
  EXPECT_EQ(::strings::collect_present(std::array<std::optional<std::string>, 2>{std::string(), std::nullopt}),
            (Texts{""}));
  EXPECT_TRUE(::strings::collect_present_non_empty(
                  std::array<std::optional<std::string>, 2>{std::string(), std::nullopt})
                  .empty());
  EXPECT_EQ(::strings::collect_present(std::array<std::optional<std::string>, 3>{"b", std::nullopt, "a"}),
            (Texts{"b", "a"}));
  // The five-slot and request-row variants keep a present empty text too, and skip absent slots
  // wherever they stand.
  EXPECT_EQ(collect_present_strings_of_five({std::nullopt, "Processes: x", std::string(), std::nullopt, "Builds: y"}),
            (Texts{"Processes: x", "", "Builds: y"}));
  EXPECT_TRUE(collect_present_strings_of_five({}).empty());
  EXPECT_EQ(::strings::collect_present_flattened(std::array<std::optional<std::string>, 3>{std::nullopt, "", "c"}),
            (Texts{"", "c"}));
  // With a single member the result does not depend on the order in which a set is walked.
  EXPECT_EQ(::strings::collect_set_members({"only"}), (Texts{"only"}));
  EXPECT_TRUE(::strings::drain_set_members({}).empty());
  // Entries with a zero count vanish and the others keep their order, with the number put in front
  // of the words.
  EXPECT_EQ(::strings::format_nonzero_counts({{3, "need you"}, {1, "working"}, {0, "idle"}}),
            (Texts{"3 need you", "1 working"}));
  EXPECT_TRUE(::strings::format_nonzero_counts({{0, "a"}, {0, "b"}}).empty());
}

TEST(TextLists, TrimmedLinesAndTextsPairedWithAKey) {
  EXPECT_TRUE(::strings::collect_trimmed_lines("\r\n").empty());
  // Lines that are empty after trimming are left out, but repeats stay and so do spaces inside a
  // line, as in "/b c".
  EXPECT_EQ(::strings::collect_trimmed_lines("/a\n/a\r\n  /b c \n\n"), (Texts{"/a", "/a", "/b c"}));
  // Only the values under the asked key are taken, in their order, so "2" under "j" is passed
  // over.
  EXPECT_EQ(::shared::collect_texts_paired_with_key({{"k", "1"}, {"j", "2"}, {"k", "3"}}, "k"),
            (Texts{"1", "3"}));
}

TEST(TextLists, WordMatchingAndWhiteSpace) {
  // Every word of the query has to occur in the text, whatever its case and the spacing between
  // the words. One miss, such as "up", fails the match, and an empty query has no word that could
  // miss.
  EXPECT_TRUE(::strings::matches_all_words("Arrow  DOWN", "an arrow pointing down"));
  EXPECT_FALSE(::strings::matches_all_words("arrow up", "an arrow pointing down"));
  EXPECT_TRUE(::strings::matches_all_words("", "anything"));
  EXPECT_EQ(::strings::remove_white_space(" a\tb\xC2\xA0" "c\xE3\x80\x80 "), "abc");

  // Of the three calls, "no" is on the excluded list, "x" is already in the set, and only "y" is
  // added.
  std::unordered_set<std::string> target = {"x"};
  ::strings::insert_unless_excluded({"no"}, target, "no");
  ::strings::insert_unless_excluded({"no"}, target, "x");
  ::strings::insert_unless_excluded({"no"}, target, "y");
  EXPECT_EQ(target, (std::unordered_set<std::string>{"x", "y"}));
}

}  // namespace
