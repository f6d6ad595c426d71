#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "records/runners.hpp"
#include "views/blocks/runner_texts.hpp"

// The pure rules of the runners section: which texts it accepts before it asks the host, and the
// words it shows for a runner host and a runner.
namespace views::pages::runners_settings {

// Letters, digits and "-", ".", ":", "@", "[", "]", "_" only, not empty once trimmed: an ssh
// alias or user@host, an IPv6 address in brackets and a port included, and nothing a shell reads.
bool is_valid_ssh_destination(std::string_view text);
// The add-runner form's checks and the host's description are the shared runner texts; the form
// reads its fields under these names.
inline bool is_valid_repository(std::string_view text) { return runners::is_owner_repo(text); }
using runners::InvalidLimit;
using LimitPercent = runners::LimitInput;
inline LimitPercent parse_limit_percent(std::string_view text, std::uint32_t max) {
  return runners::parse_positive_limit(text, max);
}
inline bool is_invalid(const LimitPercent& limit) { return std::holds_alternative<InvalidLimit>(limit); }

inline constexpr std::uint32_t kCpuLimitMax = 6400;
inline constexpr std::uint32_t kMemoryLimitMax = 100;

using runners::describe_runner_host;

enum class RunnerButtons : std::uint8_t { Running, Stopped };
struct RunnerStateLook {
  std::string_view word;
  RunnerButtons buttons = RunnerButtons::Stopped;
};
RunnerStateLook runner_state_look(records::RunnerState state);

// "Running <workflow> / <name or job>".
std::string current_job_text(const records::RunnerJob& job);

}  // namespace views::pages::runners_settings
