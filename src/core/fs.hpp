#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"

namespace core {

// Writes `contents` whole to a temporary file beside `path` ("<file>.tmp" unless a name is
// given, so "layout.json" goes through "layout.json.tmp"), flushes it to disk and renames it over
// `path`. A failure at any step leaves the old file as it was and removes the temporary file.
Result<void> write_atomic(const std::filesystem::path& path, std::string_view contents,
                          std::optional<std::string> temp_name = std::nullopt);

// Reads a whole file; fails with a message naming the path. Refuses files above `max_bytes`.
Result<std::string> read_file(const std::filesystem::path& path,
                              std::size_t max_bytes = std::size_t(1) << 30);

}  // namespace core
