/*
 * Formats instants and costs as short display texts, and supplies the clock reading and
 * millisecond conversion that go with them. Instants are Unix milliseconds, rounded down to
 * seconds or days so that times before 1970 fall on the right side. `format_ago` dates by UTC
 * days, while `format_clock_time` and `format_month_day` ask the system for local time.
 */
#include "views/model/relative_time/relative_time.hpp"

#include <array>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <string_view>

#include <fmt/format.h>

namespace state::relative_time {
namespace {

constexpr std::int64_t kMinute = 60'000, kHour = 60 * kMinute, kDay = 24 * kHour, kWeek = 7 * kDay;
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Division in C++ rounds toward zero, so -1 / 1000 is 0; this gives -1, the second that really
// holds that millisecond.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

struct CivilDate {
  std::int64_t year;
  unsigned month;  // 1 to 12
  unsigned day;    // 1 to 31
};

// The proleptic Gregorian date `days` after 1970-01-01.
CivilDate civil_from_days(std::int64_t days) {
  // Counts from 0000-03-01 instead, so that a leap day ends its year and month lengths follow one
  // formula. Day 0 becomes 719468: era 4, year 369 of it, day 306, which comes out as 1970-01-01.
  days += 719'468;
  const std::int64_t era = floor_div(days, 146'097);
  const auto doe = static_cast<std::uint64_t>(days - era * 146'097);
  const std::uint64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
  const std::uint64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::uint64_t mp = (5 * doy + 2) / 153;
  const auto day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
  // `mp` counts months from March as 0, so 10 and 11 are January and February, which belong to the
  // next calendar year.
  const auto month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
  const std::int64_t year = static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0);
  return {year, month, day};
}

std::string month_day(const CivilDate& d) { return fmt::format("{} {}", kMonths[d.month - 1], d.day); }

// Seconds to add to UTC for local time at that instant; 0 when the system cannot tell.
std::int64_t local_offset_seconds(std::int64_t seconds) {
  // time_t and the tm year must hold the instant.
  constexpr std::int64_t kLimit = 1'000'000'000LL * 86'400;
  if (seconds > kLimit || seconds < -kLimit) return 0;
  const auto t = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return 0;
  return local.tm_gmtoff;
}

}  // namespace

std::int64_t now_millis() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  return ms < 0 ? 0 : static_cast<std::int64_t>(ms);
}

std::int64_t whole_millis(double ms) {
  // NaN fails every comparison below and would reach the cast, which is undefined for it as for
  // values out of range.
  if (std::isnan(ms)) return 0;
  constexpr double kMax = 9223372036854775807.0;  // rounds to 2^63
  if (ms >= kMax) return std::numeric_limits<std::int64_t>::max();
  if (ms <= -kMax) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(ms);
}

std::string format_ago(std::int64_t then_ms, std::int64_t now_ms) {
  // Saturating: instants far apart must not wrap.
  const __int128 diff = static_cast<__int128>(now_ms) - then_ms;
  // A `then_ms` in the future gives a negative difference and reads "now" too.
  if (diff < kMinute) return "now";
  if (diff < kHour) return fmt::format("{}m", static_cast<std::int64_t>(diff / kMinute));
  if (diff < kDay) return fmt::format("{}h", static_cast<std::int64_t>(diff / kHour));
  if (diff < kWeek) return fmt::format("{}d", static_cast<std::int64_t>(diff / kDay));
  // Whole units, rounded down: 90 minutes read "1h" and 34 days "4w"; from 35 days on the date is
  // shown.
  if (diff < 35 * kDay) return fmt::format("{}w", static_cast<std::int64_t>(diff / kWeek));
  const CivilDate then = civil_from_days(floor_div(then_ms, kDay));
  const CivilDate now = civil_from_days(floor_div(now_ms, kDay));
  std::string out = month_day(then);
  if (then.year != now.year) out += fmt::format(", {}", then.year);
  return out;
}

std::string format_clock_time(std::int64_t instant_ms) {
  const std::int64_t seconds = floor_div(instant_ms, 1000);
  // time_t and the tm year must hold the instant.
  constexpr std::int64_t kLimit = 1'000'000'000LL * 86'400;
  if (seconds > kLimit || seconds < -kLimit) return {};
  const auto t = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return {};
  char text[32];
  // The "-" drops the hour's leading zero, as in "9:05 AM".
  const std::size_t n = std::strftime(text, sizeof text, "%-I:%M %p", &local);
  return std::string(text, n);
}

std::string format_month_day(std::int64_t instant_ms) {
  // The offset is the one in force at that instant, not today's, so daylight saving follows the
  // date shown.
  const std::int64_t offset = local_offset_seconds(floor_div(instant_ms, 1000));
  const __int128 local = static_cast<__int128>(instant_ms) + static_cast<__int128>(offset) * 1000;
  __int128 day = local / kDay;
  // Rounds down as `floor_div` does, but in 128 bits: a local time of -1 ms is day -1, "Dec 31".
  if (local % kDay != 0 && local < 0) --day;
  return month_day(civil_from_days(static_cast<std::int64_t>(day)));
}

std::string format_cost(CostKind kind, double usd) {
  switch (kind) {
    case CostKind::Subscription: return "subscription";
    case CostKind::Local: return "free, local";
    case CostKind::Paid: break;
  }
  // Small amounts keep four decimals so they don't read as zero: 0.0012 gives "US$ 0.0012", 1.5
  // gives "US$ 1.50".
  return usd < 1 ? fmt::format("US$ {:.4f}", usd) : fmt::format("US$ {:.2f}", usd);
}

}  // namespace state::relative_time
