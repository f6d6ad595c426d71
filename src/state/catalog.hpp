#pragma once

#include <string_view>

#include <fmt/format.h>

#include "core/error.hpp"
#include "json/describe.hpp"

namespace state::catalog {

// Reads a document compiled into the program. It is valid by construction, so a failure is a
// broken invariant: the program ends with `message` (what should have held) and the reader's error.
template <typename T>
T read_or_die(std::string_view text, std::string_view message) {
  auto record = json::read<T>(text);
  if (!record) core::fatal(fmt::format("{}: {}", message, record.error().text()));
  return std::move(*record);
}

}  // namespace state::catalog
