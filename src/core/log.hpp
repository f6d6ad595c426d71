#pragma once

#include <spdlog/spdlog.h>

#include <optional>
#include <string_view>
#include <utility>

namespace core {

// Sets up the process logger: lines to standard error, the level filter taken from the
// environment variable VASDEL_LOG ("trace", "debug", "info", "warn", "error", "off"; "warn" when
// unset or unreadable). Safe to call more than once. The logger itself is made when the first
// line that passes the filter is written: a run that writes none never loads the logging code.
void init_logger();

// Parses a level filter text; nothing when the text names no level.
std::optional<spdlog::level::level_enum> parse_log_level(std::string_view text);

// The level filter set up by `init_logger` ("warn" before it).
spdlog::level::level_enum log_level();
// The process logger, made the first time it is asked for, with the filter in place.
spdlog::logger& process_logger();

namespace log {

template <typename... Args>
void write(spdlog::level::level_enum level, spdlog::format_string_t<Args...> format, Args&&... args) {
  if (level < log_level()) return;
  process_logger().log(level, format, std::forward<Args>(args)...);
}
template <typename... Args>
void trace(spdlog::format_string_t<Args...> format, Args&&... args) {
  write(spdlog::level::trace, format, std::forward<Args>(args)...);
}
template <typename... Args>
void debug(spdlog::format_string_t<Args...> format, Args&&... args) {
  write(spdlog::level::debug, format, std::forward<Args>(args)...);
}
template <typename... Args>
void warn(spdlog::format_string_t<Args...> format, Args&&... args) {
  write(spdlog::level::warn, format, std::forward<Args>(args)...);
}

}  // namespace log

}  // namespace core
