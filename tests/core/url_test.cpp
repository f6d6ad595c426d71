/*
 * Checks percent encoding and decoding separately against literal strings, then chains them to
 * show that decoding undoes encoding.
 */
#include "core/url.hpp"

#include <gtest/gtest.h>

namespace {

TEST(PercentEncode, KeepsUnreservedAndEncodesEveryOtherByte) {
  EXPECT_EQ(api::client::percent_encode("a b/c"), "a%20b%2Fc");
  EXPECT_EQ(api::client::percent_encode("x-y_z.1~"), "x-y_z.1~");
  EXPECT_EQ(api::client::percent_encode("\xC3\xA9"), "%C3%A9");
  // The length 7 is explicit because a plain C string would end at the leading NUL.
  EXPECT_EQ(api::client::percent_encode(std::string_view("\0+%?#&=", 7)), "%00%2B%25%3F%23%26%3D");
  EXPECT_EQ(api::client::percent_encode(""), "");
}

// What the host and documents write by hand decodes as written; what is not an escape stays.
TEST(PercentDecode, DecodesEscapesAndKeepsEverythingElse) {
  // In "%%41" the first % has no two hex digits after it, so it stays and %41 still becomes A.
  const struct { std::string_view in, want; } cases[] = {
      {"a%20b%2Fc", "a b/c"}, {"%41%4", "A%4"}, {"%zz%", "%zz%"}, {"%c3%A9", "\xC3\xA9"},
      {"100%", "100%"},       {"%%41", "%A"},   {"", ""},          {"%00x", std::string_view("\0x", 2)},
  };
  for (const auto& c : cases) EXPECT_EQ(core::percent_decode(c.in), c.want) << c.in;
  EXPECT_EQ(core::percent_decode(api::client::percent_encode("any /?#& text \xE2\x80\xAE")), "any /?#& text \xE2\x80\xAE");
}

}  // namespace
