#include <gtest/gtest.h>

#include "core/shown_text.hpp"
#include "core/strings.hpp"
#include "core/text.hpp"

namespace {

TEST(Text, TrimSplitJoinReplace) {
  EXPECT_EQ(core::trim("  a b \n"), "a b");
  EXPECT_TRUE(core::is_blank(" \t\r\n"));
  EXPECT_EQ(core::split("a,,b", ','), (std::vector<std::string_view>{"a", "", "b"}));
  EXPECT_EQ(core::split("", ','), (std::vector<std::string_view>{""}));
  EXPECT_EQ(core::split("a::b::", "::"), (std::vector<std::string_view>{"a", "b", ""}));
  EXPECT_EQ(core::join({"x", "y", "z"}, ", "), "x, y, z");
  EXPECT_EQ(::strings::replace_text("aaa", "a", "bb"), "bbbbbb");
  EXPECT_EQ(::strings::replace_text("abc", "", "x"), "abc");
  EXPECT_EQ(::strings::replace_char("it's a b", '\'', "'\\''"), "it'\\''s a b");
  EXPECT_EQ(::strings::replace_char("a b", ' ', "%20"), "a%20b");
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
  // Each byte that starts no valid sequence becomes one U+FFFD: a bad lead byte, both bytes of
  // a sequence cut short, a lone continuation.
  EXPECT_EQ(core::lossy_utf8("a\xff" "b\xe2\x82" "c\x80\u00e9"), "a\uFFFDb\uFFFD\uFFFDc\uFFFD\u00e9");
}

// Each malformed shape at the edge of the valid ranges, decoded and measured alike.
TEST(Text, Utf8SequencesAtTheEdges) {
  struct Case {
    std::string_view bytes;
    std::size_t length;  // 0: malformed
    char32_t cp;
  };
  const Case cases[] = {
      {"\x7f", 1, 0x7F},
      {"\xc2\x80", 2, 0x80},
      {"\xc1\xbf", 0, 0},           // overlong two-byte form
      {"\xe0\x9f\xbf", 0, 0},       // overlong three-byte form
      {"\xe0\xa0\x80", 3, 0x800},
      {"\xed\x9f\xbf", 3, 0xD7FF},
      {"\xed\xa0\x80", 0, 0},       // leading surrogate
      {"\xed\xbf\xbf", 0, 0},       // trailing surrogate
      {"\xee\x80\x80", 3, 0xE000},
      {"\xf0\x8f\xbf\xbf", 0, 0},   // overlong four-byte form
      {"\xf0\x90\x80\x80", 4, 0x10000},
      {"\xf4\x8f\xbf\xbf", 4, 0x10FFFF},
      {"\xf4\x90\x80\x80", 0, 0},   // past U+10FFFF
      {"\xf5\x80\x80\x80", 0, 0},
      {"\x80", 0, 0},                // stray continuation
      {"\xe2\x82", 0, 0},            // cut short
      {"\xe2\x28\xa1", 0, 0},        // continuation missing
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::utf8_sequence_length(c.bytes, 0), c.length) << testing::PrintToString(c.bytes);
    std::size_t i = 0;
    const char32_t cp = core::decode_utf8(c.bytes, i);
    EXPECT_EQ(cp, c.length ? c.cp : U'\uFFFD') << testing::PrintToString(c.bytes);
    EXPECT_EQ(i, c.length ? c.length : 1u) << testing::PrintToString(c.bytes);
    EXPECT_EQ(core::is_valid_utf8(c.bytes), c.length == c.bytes.size()) << testing::PrintToString(c.bytes);
    if (c.length) {
      std::string encoded;
      core::append_utf8(encoded, c.cp);
      EXPECT_EQ(encoded, c.bytes);
    }
  }
  // The word-at-a-time scan still sees a bad byte after long ASCII runs, wherever it falls.
  for (std::size_t at = 0; at < 20; ++at) {
    std::string text(24, 'a');
    EXPECT_TRUE(core::is_valid_utf8(text));
    text[at] = '\xff';
    EXPECT_FALSE(core::is_valid_utf8(text)) << at;
    text[at] = '\xc3';
    text[at + 1] = '\xa9';
    EXPECT_TRUE(core::is_valid_utf8(text)) << at;
  }
}

TEST(Text, ShownTextsKeepTheirBytesButNotTheirBreaksOrDirections) {
  struct Case {
    std::string in;
    std::string one_line;
    std::string bidi_only;
  };
  const std::string wj = "\u2060";
  const Case cases[] = {
      {"a\nb\r\nc", "a b  c", "a\nb\r\nc"},
      {"x\vy\fz", "x y z", "x\vy\fz"},
      {"p\u0085q\u2028r\u2029s", "p\u00a0q\u2005r\u2005s", "p\u0085q\u2028r\u2029s"},
      {"\u202Eexe.LIVE", wj + "exe.LIVE", wj + "exe.LIVE"},
      {"\u202A\u202B\u202C\u202D|\u2066\u2067\u2068\u2069", wj + wj + wj + wj + "|" + wj + wj + wj + wj,
       wj + wj + wj + wj + "|" + wj + wj + wj + wj},
      // Marks, other punctuation of the same block, a cut sequence and plain text stay as they are.
      {"\u200E\u200F\u2026\u2014 \xe2\x80", "\u200E\u200F\u2026\u2014 \xe2\x80", "\u200E\u200F\u2026\u2014 \xe2\x80"},
      {"tab\there", "tab\there", "tab\there"},
      // Long plain stretches, with what is rewritten at and across every 8-byte boundary.
      {"1234567\u202E89abcdef\nABCDEFGHIJKLMNO\u2028abcdefghijklmn\u0085x",
       "1234567" + wj + "89abcdef ABCDEFGHIJKLMNO\u2005abcdefghijklmn\u00a0x",
       "1234567" + wj + "89abcdef\nABCDEFGHIJKLMNO\u2028abcdefghijklmn\u0085x"},
      {"abcdefgh\rabcdefghabcdefgh\u2069", "abcdefgh abcdefghabcdefgh" + wj, "abcdefgh\rabcdefghabcdefgh" + wj},
  };
  // A break or a direction control at every place of texts of every length up to past two words:
  // the scan finds it in a word, in the last few bytes and in texts shorter than a word.
  for (std::size_t length = 1; length <= 20; ++length)
    for (std::size_t at = 0; at < length; ++at) {
      std::string text(length, 'a'), expected(length, 'a');
      text[at] = '\n';
      expected[at] = ' ';
      core::make_one_line(text);
      EXPECT_EQ(text, expected) << length << " " << at;
      if (at + 3 > length) continue;
      text.replace(at, 3, "\u202E");
      expected.replace(at, 3, wj);
      core::neutralize_bidi_controls(text);
      EXPECT_EQ(text, expected) << length << " " << at;
    }
  for (const auto& c : cases) {
    std::string one = c.in, bidi = c.in;
    core::make_one_line(one);
    core::neutralize_bidi_controls(bidi);
    EXPECT_EQ(one, c.one_line) << c.in;
    EXPECT_EQ(bidi, c.bidi_only) << c.in;
    EXPECT_EQ(one.size(), c.in.size());
  }
}

}  // namespace
