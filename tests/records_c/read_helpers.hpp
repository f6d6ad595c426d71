#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "json/json.hpp"

namespace records_c {

// "ok" when `text` reads as a T, else the reader's message without its position.
template <typename T>
std::string outcome(std::string_view text) {
  auto read = json::read<T>(text);
  return read ? "ok" : read.error().message;
}

// The same, read from the value the text parses into.
template <typename T>
std::string outcome_from_value(std::string_view text) {
  auto value = json::parse(text);
  if (!value) return "parse failed: " + value.error().message;
  auto read = json::read<T>(std::move(*value));
  return read ? "ok" : read.error().message;
}

template <typename T>
T read_ok(std::string_view text) {
  auto read = json::read<T>(text);
  EXPECT_TRUE(read) << text << "\n -> " << (read ? "" : read.error().text());
  return read ? *read : T{};
}

struct Case {
  std::string_view json;
  std::string_view expect;  // "ok" or the reader's message
};

template <typename T>
void expect_cases(const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(outcome<T>(c.json), c.expect) << c.json;
}

}  // namespace records_c
