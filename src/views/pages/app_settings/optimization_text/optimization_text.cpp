/*
 * Words the rtk status for the settings row: a fixed text when the record has no binary, otherwise
 * the binary's path and a savings sentence built from the stats.
 */
#include "views/pages/app_settings/optimization_text/optimization_text.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "views/model/number_text/number_text.hpp"

state::optimization_text::OptimizationStatusText records::RtkStatus::describe() const {
  using state::optimization_text::OptimizationStatusText;
  namespace number_text = state::number_text;
  const RtkStatus& rtk = *this;
  // Tested first because the last return dereferences `binary`. Tone 2 becomes
  // `StatusKind::Missing` in `describe_rtk_status`.
  if (!rtk.binary)
    return {"No rtk command on this host, so agents start without it.", "Not installed",
            "Install it in a terminal, then check again. vasdel never installs it for you.", 2};
  std::string savings;
  if (!rtk.stats) {
    savings = " It has not reported any savings on this host yet.";
  } else {
    const auto& s = *rtk.stats;
    const double commands = std::round(std::max(s.commands, 0.0));
    // Casting NaN or a double past the 64-bit range to an integer is undefined, so NaN counts as 0
    // and 1.8e19 or more becomes UINT64_MAX before the cast is reached.
    const std::uint64_t count = std::isnan(s.commands) ? 0
                                : commands >= 1.8e19    ? UINT64_MAX
                                                        : static_cast<std::uint64_t>(commands);
    const double tokens = std::max(s.tokens_saved, 0.0);
    std::string tokens_part;
    if (tokens >= 1'000'000) tokens_part = number_text::format_with_suffix(tokens / 1'000'000, "M");
    else if (tokens >= 1'000) tokens_part = number_text::format_with_suffix(tokens / 1'000, "k");
    else tokens_part = fmt::format("{:.0f}", std::round(tokens));
    std::string percent;
    // Stays empty at zero or below; the leading space belongs to this piece, so the sentence
    // closes up without it.
    if (s.saved_percent > 0) percent = fmt::format(" ({:.0f}% of their output)", std::round(s.saved_percent));
    savings = fmt::format(" {} command{} rewritten, {} tokens kept out of the context{}, on this host.",
                          text::group_thousands(count), count == 1 ? "" : "s", tokens_part, percent);
  }
  return {"rtk at " + *rtk.binary + "; vasdel adds its hook to each Claude Code agent it launches." + savings,
          "Installed", std::nullopt, 0};
}
