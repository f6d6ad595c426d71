#include "core/log.hpp"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include <spdlog/sinks/stdout_sinks.h>

#include "core/text.hpp"

namespace core {

std::optional<spdlog::level::level_enum> parse_log_level(std::string_view text) {
  const std::string t = to_lower_ascii(trim(text));
  if (t == "trace") return spdlog::level::trace;
  if (t == "debug") return spdlog::level::debug;
  if (t == "info") return spdlog::level::info;
  if (t == "warn" || t == "warning") return spdlog::level::warn;
  if (t == "error") return spdlog::level::err;
  if (t == "off") return spdlog::level::off;
  return std::nullopt;
}

namespace {
std::atomic<int> filter{spdlog::level::warn};
std::atomic<bool> made{false};
}  // namespace

void init_logger() {
  const char* env = std::getenv("VASDEL_LOG");
  auto level = env ? parse_log_level(env) : std::nullopt;
  filter = level.value_or(spdlog::level::warn);
  // A logger made already (a second set-up) takes the new filter at once.
  if (made) spdlog::set_level(log_level());
}

spdlog::level::level_enum log_level() { return static_cast<spdlog::level::level_enum>(filter.load()); }

spdlog::logger& process_logger() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto logger = spdlog::stderr_logger_mt("vasdel");
    logger->set_pattern("%Y-%m-%dT%H:%M:%S.%e %^%l%$ %v");
    spdlog::set_default_logger(logger);
    // Marked made before the filter is read, so a set-up running at the same moment either sees
    // the logger and sets its filter itself, or has stored its filter before this reads it.
    made = true;
    spdlog::set_level(log_level());
  });
  return *spdlog::default_logger_raw();
}

}  // namespace core
