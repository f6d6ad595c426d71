#pragma once

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "json/json.hpp"

namespace records_b {

// "" when the text reads as a T, else the failure's message without its position.
template <typename T>
std::string read_error(std::string_view text) {
  auto r = json::read<T>(text);
  return r ? std::string() : r.error().message;
}

// The same through a value parsed first (the answers read through the generic value).
template <typename T>
std::string value_error(std::string_view text) {
  auto v = json::parse(text);
  if (!v) return "parse: " + v.error().message;
  auto r = json::read<T>(std::move(*v));
  return r ? std::string() : r.error().message;
}

template <typename T>
T read_ok(std::string_view text) {
  auto r = json::read<T>(text);
  EXPECT_TRUE(r) << text << ": " << (r ? "" : r.error().text());
  return r ? std::move(*r) : T{};
}

struct ErrorCase {
  std::string_view input;
  std::string_view error;  // "" means the input reads
};

// Runs each case through the text reader; every case names its input on failure.
template <typename T>
void expect_errors(std::initializer_list<ErrorCase> cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(read_error<T>(c.input), c.error) << c.input;
  }
}

}  // namespace records_b
