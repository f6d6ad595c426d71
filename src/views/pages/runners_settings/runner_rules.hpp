#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "records/runners.hpp"

// The pure rules of the runners section: which texts it accepts before it asks the host, and the
// words it shows for a runner host and a runner.
namespace views::pages::runners_settings {

// Letters, digits and "-", ".", ":", "@", "[", "]", "_" only, not empty once trimmed: an ssh
// alias or user@host, an IPv6 address in brackets and a port included, and nothing a shell reads.
bool is_valid_ssh_destination(std::string_view text);
// "owner/name", both made of letters, digits, "-", "." and "_", spaces around the whole allowed.
bool is_valid_repository(std::string_view text);

struct InvalidLimit {
  bool operator==(const InvalidLimit&) const = default;
};
// None for an empty text; a whole number from 1 to `max` with an optional leading "+"; anything
// else is invalid.
using LimitPercent = std::variant<std::monostate, std::uint32_t, InvalidLimit>;
LimitPercent parse_limit_percent(std::string_view text, std::uint32_t max);
inline bool is_invalid(const LimitPercent& limit) { return std::holds_alternative<InvalidLimit>(limit); }

inline constexpr std::uint32_t kCpuLimitMax = 6400;
inline constexpr std::uint32_t kMemoryLimitMax = 100;

// Where and as whom the host runs, and with a status what it runs.
std::string describe_runner_host(const records::RunnerHostSummary& host);
// The description of the "This host manages runners" row.
std::string manager_text(const records::RunnersOverview* overview);

enum class RunnerButtons : std::uint8_t { Running, Stopped };
struct RunnerStateLook {
  std::string_view word;
  RunnerButtons buttons = RunnerButtons::Stopped;
};
RunnerStateLook runner_state_look(records::RunnerState state);

// "Running <workflow> / <name or job>".
std::string current_job_text(const records::RunnerJob& job);

}  // namespace views::pages::runners_settings
