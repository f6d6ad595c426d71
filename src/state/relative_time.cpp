/*
 * Turns a past instant or a cost into a short text for display. Ages under 35 days are plain
 * division of the elapsed time; older ones go through the local calendar, so they depend on the
 * time zone.
 */
#include "state/relative_time.hpp"

#include <ctime>

#include <fmt/format.h>

namespace state::relative_time {
namespace {

bool local_tm(std::int64_t ms, std::tm& out) {
  // Division truncates toward zero, so a negative remainder needs one second less: -1 ms belongs
  // to second -1, not 0.
  std::int64_t secs = ms / 1000;
  if (ms % 1000 < 0) --secs;
  const std::time_t t = static_cast<std::time_t>(secs);
  return localtime_r(&t, &out) != nullptr;
}

}  // namespace

std::string format_ago(std::int64_t then_ms, std::int64_t now_ms) {
  // Saturating: instants far apart must not wrap.
  const __int128 diff = static_cast<__int128>(now_ms) - then_ms;
  constexpr std::int64_t minute = 60'000, hour = 60 * minute, day = 24 * hour, week = 7 * day;
  // An instant in the future has a negative difference and also reads "now".
  if (diff < minute) return "now";
  if (diff < hour) return fmt::format("{}m", static_cast<std::int64_t>(diff / minute));
  if (diff < day) return fmt::format("{}h", static_cast<std::int64_t>(diff / hour));
  if (diff < week) return fmt::format("{}d", static_cast<std::int64_t>(diff / day));
  if (diff < 35 * day) return fmt::format("{}w", static_cast<std::int64_t>(diff / week));
  std::tm then{}, now{};
  // When either time cannot be converted, the text is empty.
  if (!local_tm(then_ms, then) || !local_tm(now_ms, now)) return {};
  char buf[32];
  const std::size_t n = std::strftime(buf, sizeof buf, "%b %-d", &then);
  std::string out(buf, n);
  // Calendar years are compared, not elapsed time: December 20 seen on January 29 carries its
  // year.
  if (then.tm_year != now.tm_year) out += fmt::format(", {}", then.tm_year + 1900);
  return out;
}

std::string format_cost(CostKind kind, double usd) {
  switch (kind) {
    case CostKind::Subscription: return "subscription";
    case CostKind::Local: return "free, local";
    case CostKind::Paid: break;
  }
  return usd < 1 ? fmt::format("US$ {:.4f}", usd) : fmt::format("US$ {:.2f}", usd);
}

}  // namespace state::relative_time
