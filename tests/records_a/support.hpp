#pragma once

// Helpers of the record tests: read a record from JSON text or from the value parsed from that
// text, and give what came out or the error's message.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "records/entry.hpp"
#include "json/describe.hpp"

namespace records_test {

// The message of the error of reading `text` as a T (without the position), or "" when it read.
template <typename T>
std::string text_error(std::string_view text) {
  auto read = json::read<T>(text);
  return read ? std::string() : read.error().message;
}

template <typename T>
std::string value_error(std::string_view text) {
  auto value = json::parse(text);
  if (!value) return "the test's JSON does not parse: " + value.error().text();
  auto read = json::read<T>(std::move(*value));
  return read ? std::string() : read.error().message;
}

template <typename T>
T text_read(std::string_view text) {
  auto read = json::read<T>(text);
  EXPECT_TRUE(read.has_value()) << text << ": " << (read ? "" : read.error().text());
  return read ? std::move(*read) : T{};
}

template <typename T>
T value_read(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  if (!value) return T{};
  auto read = json::read<T>(std::move(*value));
  EXPECT_TRUE(read.has_value()) << text << ": " << (read ? "" : read.error().text());
  return read ? std::move(*read) : T{};
}

struct ErrorCase {
  std::string_view json;
  std::string_view message;  // "" when the input reads
};

}  // namespace records_test
