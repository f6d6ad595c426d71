#include <gtest/gtest.h>

#include "core/text.hpp"

namespace {

TEST(Text, TrimSplitJoinReplace) {
  EXPECT_EQ(core::trim("  a b \n"), "a b");
  EXPECT_TRUE(core::is_blank(" \t\r\n"));
  EXPECT_EQ(core::split("a,,b", ','), (std::vector<std::string_view>{"a", "", "b"}));
  EXPECT_EQ(core::split("", ','), (std::vector<std::string_view>{""}));
  EXPECT_EQ(core::split("a::b::", "::"), (std::vector<std::string_view>{"a", "b", ""}));
  EXPECT_EQ(core::join({"x", "y", "z"}, ", "), "x, y, z");
  EXPECT_EQ(core::replace_all("aaa", "a", "bb"), "bbbbbb");
  EXPECT_EQ(core::replace_all("abc", "", "x"), "abc");
  EXPECT_TRUE(core::icontains_ascii("Hello World", "WORLD"));
  EXPECT_TRUE(core::iequals_ascii("Ctrl", "cTRL"));
}

TEST(Text, Utf8CountsAndTruncation) {
  struct Case {
    std::string_view text;
    std::size_t max;
    std::string_view want;
  };
  const Case cases[] = {
      {"hello", 5, "hello"},
      {"hello!", 5, "hell\u2026"},
      {"h\u00e9llo w\u00f6rld", 6, "h\u00e9llo\u2026"},
      {"\U0001F600\U0001F600\U0001F600", 2, "\U0001F600\u2026"},
      {"abc", 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(core::truncate_chars(c.text, c.max), c.want) << c.text;
  EXPECT_EQ(core::utf8_char_count("a\u00e9\U0001F600"), 3u);
  EXPECT_EQ(core::utf8_char_count("\xff\xfe"), 2u);
  EXPECT_TRUE(core::is_valid_utf8("a\u00e9\U0001F600"));
  EXPECT_FALSE(core::is_valid_utf8("\xc0\xaf"));      // overlong
  EXPECT_FALSE(core::is_valid_utf8("\xed\xa0\x80"));  // surrogate
  EXPECT_FALSE(core::is_valid_utf8("\xe2\x82"));      // cut short
  std::string out;
  for (char32_t cp : {U'A', U'\u00e9', U'\u20ac', U'\U0001F600'}) core::append_utf8(out, cp);
  EXPECT_EQ(out, "A\u00e9\u20ac\U0001F600");
  // A bad lead byte, a sequence cut short and a lone continuation each become one U+FFFD.
  EXPECT_EQ(core::lossy_utf8("a\xff" "b\xe2\x82" "c\x80\u00e9"), "a\uFFFDb\uFFFD\uFFFDc\uFFFD\u00e9");
}

}  // namespace
