#include "core/url.hpp"

#include <gtest/gtest.h>

namespace {

TEST(PercentEncode, KeepsUnreservedAndEncodesEveryOtherByte) {
  EXPECT_EQ(core::percent_encode("a b/c"), "a%20b%2Fc");
  EXPECT_EQ(core::percent_encode("x-y_z.1~"), "x-y_z.1~");
  EXPECT_EQ(core::percent_encode("\xC3\xA9"), "%C3%A9");
  EXPECT_EQ(core::percent_encode(std::string_view("\0+%?#&=", 7)), "%00%2B%25%3F%23%26%3D");
  EXPECT_EQ(core::percent_encode(""), "");
}

}  // namespace
