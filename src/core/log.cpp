#include "core/log.hpp"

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

void init_logger() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto logger = spdlog::stderr_logger_mt("vasdel");
    logger->set_pattern("%Y-%m-%dT%H:%M:%S.%e %^%l%$ %v");
    spdlog::set_default_logger(logger);
  });
  const char* env = std::getenv("VASDEL_LOG");
  auto level = env ? parse_log_level(env) : std::nullopt;
  spdlog::set_level(level.value_or(spdlog::level::warn));
}

}  // namespace core
