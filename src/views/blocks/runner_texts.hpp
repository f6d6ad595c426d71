#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "records/runners.hpp"
#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

// Small texts several views share: the runners' descriptions and state words, the checks of the
// add-runner form, job times, byte sizes, and a one-line pair.
namespace views::runners {

// "This computer" or "ssh <target>", " as <user>" when it runs as another user, and with a status
// " · linux-<arch> · vasdel-runner <version> · actions/runner <version or not downloaded> ·
// Docker <rootless or none>".
std::string describe_runner_host(const records::RunnerHostSummary& host);

// "owner/name" (blanks around allowed): both parts non-empty, of ASCII letters, digits, ".", "-"
// and "_".
bool is_owner_repo(std::string_view text);

// A limit typed in a form: nothing typed, a whole number from 1 to max, or something else.
struct NoLimit {
  bool operator==(const NoLimit&) const = default;
};
struct InvalidLimit {
  bool operator==(const InvalidLimit&) const = default;
};
using LimitInput = std::variant<NoLimit, std::uint32_t, InvalidLimit>;
LimitInput parse_positive_limit(std::string_view text, std::uint32_t max);

// "Busy", "Idle", "Connecting", "Awaiting token", "Stopped", "Failed", "Offline", "Unknown";
// followed by " (last seen)" when the state is the last one seen.
std::string runner_state_label(records::RunnerState state, bool last_seen);
// "Refused (fork)", "Running", "Done", "Cancelled", "Succeeded", "Failed", or the conclusion in
// words ("timed_out" -> "Timed out").
std::string job_state_label(const records::RunnerJob& job);
// "Manager id <id> · gh: logged in as <user>" (or "gh: <reason>"), or the hint to turn the
// manager on.
std::string manager_summary(const records::RunnersOverview* overview);

}  // namespace views::runners

namespace views::ui {

// "Mar 5, 02:07 PM" in local time; empty outside the years -262143 to 262143.
std::string format_local_time_ms(std::int64_t ms);
// "999 B", "1 KB", "1.5 KB", "1.23 MB", "1000 KB" (the unit is chosen before rounding).
std::string format_byte_size(std::uint64_t bytes);

// A picker candidate's text: its label, after its prefix and a space when it has one.
std::string candidate_text(std::optional<std::string_view> prefix, std::string_view label);

// One line "<first>  <second>" in a box that may shrink, cut with "…".
ui::Div render_pair_line(std::string_view first, std::string_view second);

}  // namespace views::ui
