#include "core/base64.hpp"

#include <gtest/gtest.h>

namespace {

using core::Base64;

TEST(Base64, StrictInBothAlphabets) {
  const std::pair<std::string, std::string> known[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xfb\xff", "+/8="}};
  for (const auto& [plain, b64] : known) {
    EXPECT_EQ(core::base64_encode(plain), b64);
    EXPECT_EQ(core::base64_decode(b64).value_or("?"), plain) << b64;
  }
  EXPECT_EQ(core::base64_encode("\xfb\xff", Base64::UrlNoPadding), "-_8");
  EXPECT_EQ(core::base64_decode("-_8", Base64::UrlNoPadding).value_or("?"), "\xfb\xff");
  for (const char* bad : {"Zg", "Zh==", "Zm9=", "Z===", "Zg=a", "Zm9v====", "-_8=", "!!!!"})
    EXPECT_FALSE(core::base64_decode(bad)) << bad;
  for (const char* bad : {"Zg==", "+/8", "Zh", "Z"})
    EXPECT_FALSE(core::base64_decode(bad, Base64::UrlNoPadding)) << bad;
}

// What terminal programs send: padding optional or overlong, trailing bits not checked.
TEST(Base64, LenientTakesWhatTerminalProgramsSend) {
  const std::pair<const char*, const char*> accepted[] = {
      {"aGVsbG8=", "hello"}, {"aGVsbG8", "hello"}, {"aGVsbG8===", "hello"}, {"Zh==", "f"},
      {"+/8", "\xfb\xff"},   {"", ""},            {"====", ""},
  };
  for (const auto& [b64, plain] : accepted)
    EXPECT_EQ(core::base64_decode(b64, Base64::Lenient).value_or("?"), plain) << b64;
  for (const char* bad : {"Z", "Zg=a", "!!", "-_8", "aGVs bG8="})
    EXPECT_FALSE(core::base64_decode(bad, Base64::Lenient)) << bad;
  EXPECT_EQ(core::base64_encode("f", Base64::Lenient), "Zg==");
}

}  // namespace

namespace {

// Every length from empty to past the small-string buffer and past a few blocks: the text is
// exactly four characters per started three bytes (less the padding without it), and reads back.
TEST(Base64Lengths, EveryLengthEncodesToItsSizeAndBack) {
  std::string bytes;
  for (std::size_t n = 0; n <= 100; ++n) {
    SCOPED_TRACE(n);
    const std::string text = core::base64_encode(bytes);
    EXPECT_EQ(text.size(), (n + 2) / 3 * 4);
    auto back = core::base64_decode(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, bytes);
    const std::string url = core::base64_encode(bytes, core::Base64::UrlNoPadding);
    EXPECT_EQ(url.size(), (n * 4 + 2) / 3);
    EXPECT_EQ(*core::base64_decode(url, core::Base64::UrlNoPadding), bytes);
    bytes.push_back(static_cast<char>(n * 37 + 11));
  }
}

}  // namespace
