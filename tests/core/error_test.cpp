/*
 * Checks the texts of host errors and how AppError carries them. Wrapping replaces the message but
 * keeps the host error reachable, so callers can still act on its status.
 */
#include <gtest/gtest.h>

#include "core/error.hpp"

namespace {

TEST(HostApiError, DescribesEachVariant) {
  EXPECT_EQ(core::HostApiError::status(404, "no such space").describe(), "no such space");
  const std::string text = core::HostApiError::unauthorized().describe();
  EXPECT_EQ(text,
            "This device was revoked or is not paired with this host: pair again with \"Add host\u2026\"");
  // The length is in bytes: 84 characters, of which the ellipsis takes three bytes in UTF-8.
  EXPECT_EQ(text.size(), 86u);
  EXPECT_EQ(core::HostApiError::status(500, "x").debug(), "Status { status: 500, message: \"x\" }");
  EXPECT_EQ(core::HostApiError::unauthorized().debug(), "Unauthorized");
}

TEST(AppError, CarriesHostErrorThroughWrapping) {
  core::AppError inner = core::HostApiError::status(404, "gone");
  EXPECT_EQ(inner.message(), "gone");
  ASSERT_NE(inner.host_error(), nullptr);
  EXPECT_EQ(inner.host_error()->http_status(), 404);

  const auto outer = core::AppError::wrap(inner, "could not load issues");
  EXPECT_EQ(outer.message(), "could not load issues");
  ASSERT_NE(outer.host_error(), nullptr);
  EXPECT_EQ(outer.host_error()->http_status(), 404);
  // The chain lists the outermost message first and the cause last.
  EXPECT_EQ(outer.chain(), "could not load issues: gone");

  // Without a host error inside, the pointer is null and must be checked before use.
  EXPECT_EQ(core::AppError("plain").host_error(), nullptr);
}

}  // namespace
