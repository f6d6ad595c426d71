#pragma once

// Helpers of the record tests: read a record from JSON text, or from the value parsed from that
// text, and give what came out or the error's message without its position.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.hpp"

namespace records_test {

// "" when the text reads as a T, else the failure's message without its position.
template <typename T>
std::string read_error(std::string_view text) {
  auto read = json::read<T>(text);
  return read ? std::string() : read.error().message;
}

// The same through the value the text parses into (answers are read from a generic value).
template <typename T>
std::string value_error(std::string_view text) {
  auto value = json::parse(text);
  if (!value) return "the test's JSON does not parse: " + value.error().text();
  auto read = json::read<T>(std::move(*value));
  return read ? std::string() : read.error().message;
}

template <typename T>
T read_ok(std::string_view text) {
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
  std::string_view input;
  std::string_view error;  // "" when the input reads
};

// Runs each case through the text reader; every case names its input on failure.
template <typename T>
void expect_errors(std::initializer_list<ErrorCase> cases) {
  for (const auto& c : cases) EXPECT_EQ(read_error<T>(c.input), c.error) << c.input;
}
template <typename T>
void expect_errors(const std::vector<ErrorCase>& cases) {
  for (const auto& c : cases) EXPECT_EQ(read_error<T>(c.input), c.error) << c.input;
}

// A realistic answer reads, by text and through a parsed value, into exactly `expected`: every
// field holds the value its key carries. The expectation is built field by field in C++, so a
// key tied to the wrong field fails here even though writing it back would look the same.
template <typename T>
void expect_reads_as(std::string_view text, const T& expected) {
  const T by_text = read_ok<T>(text);
  EXPECT_TRUE(by_text == expected) << "read:   " << json::write_compact(by_text)
                                   << "\nwanted: " << json::write_compact(expected);
  const T by_value = value_read<T>(text);
  EXPECT_TRUE(by_value == expected) << "read through a value: " << json::write_compact(by_value);
}

}  // namespace records_test
