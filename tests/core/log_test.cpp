#include <gtest/gtest.h>

#include "core/log.hpp"

TEST(Logger, ParsesLevelFilter) {
  EXPECT_EQ(core::parse_log_level("debug"), spdlog::level::debug);
  EXPECT_EQ(core::parse_log_level(" WARN "), spdlog::level::warn);
  EXPECT_EQ(core::parse_log_level("off"), spdlog::level::off);
  EXPECT_EQ(core::parse_log_level("loud"), std::nullopt);
  ::setenv("VASDEL_LOG", "error", 1);
  core::init_logger();
  EXPECT_EQ(core::log_level(), spdlog::level::err);
  // The logger, made when first written to, takes the filter; one made already takes a new one.
  EXPECT_EQ(core::process_logger().level(), spdlog::level::err);
  ::setenv("VASDEL_LOG", "nonsense", 1);
  core::init_logger();
  EXPECT_EQ(core::log_level(), spdlog::level::warn);
  EXPECT_EQ(core::process_logger().level(), spdlog::level::warn);
}
