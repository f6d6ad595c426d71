#pragma once

#include <spdlog/spdlog.h>

#include <optional>
#include <string_view>

namespace core {

// Sets up the process logger: lines to standard error, the level filter taken from the
// environment variable VASDEL_LOG ("trace", "debug", "info", "warn", "error", "off"; "warn" when
// unset or unreadable). Safe to call more than once.
void init_logger();

// Parses a level filter text; nothing when the text names no level.
std::optional<spdlog::level::level_enum> parse_log_level(std::string_view text);

}  // namespace core
