#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "core/error.hpp"

namespace json {

// The one failure of every read: its message and, when the input was JSON text, the line and
// column (both from 1) at which the reader stopped. Reads from a parsed value have no position.
struct Error {
  std::string message;
  std::uint32_t line = 0;
  std::uint32_t column = 0;

  bool has_position() const { return line != 0; }
  // The message followed by " at line <L> column <C>" when there is a position.
  std::string text() const;
  core::AppError to_app_error() const { return core::AppError(text()); }

  bool operator==(const Error&) const = default;
};

template <typename T>
using Result = std::expected<T, Error>;

// The words of an unknown-variant error: "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string expected_words(const std::string_view* words, std::size_t count);

// "floating point" found texts: the shortest form that reads back, never with an exponent, a
// whole value keeping ".0" (1e3 is "1000.0").
std::string float_found_text(double value);

}  // namespace json
