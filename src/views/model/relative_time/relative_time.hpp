#pragma once

#include <cstdint>
#include <string>

// The short texts of past times and costs that rows across the views show. Pure functions
// of Unix times in milliseconds (and of the local time zone for `format_month_day`); any thread.
namespace state::relative_time {

// The system clock in whole Unix milliseconds; 0 for a clock set before 1970.
std::int64_t now_millis();

// A time that a record holds as a floating-point count of milliseconds, as whole milliseconds:
// truncated, saturated at the 64-bit bounds, 0 for NaN. A bare cast of such a value is undefined
// once it leaves the 64-bit range, and a host may send anything.
std::int64_t whole_millis(double ms);

// `then` against `now`: "now" under a minute (and for a `then` in the future), then "5m", "3h",
// "2d", "4w" (under 35 days), else the UTC date "Mar 5", with ", 2023" when its UTC year is not
// that of `now`.
std::string format_ago(std::int64_t then_ms, std::int64_t now_ms);

// "Mar 5" of the instant in local time; never a year.
std::string format_month_day(std::int64_t instant_ms);

// The local clock time of the instant, "3:07 PM" ("12:00 AM" at midnight); the empty text for an
// instant the local calendar cannot hold.
std::string format_clock_time(std::int64_t instant_ms);

// How a request is paid for.
enum class CostKind : std::uint8_t { Paid = 0, Subscription = 1, Local = 2 };
// "subscription", "free, local", or "US$ 0.0123" (4 decimals below 1, else 2).
std::string format_cost(CostKind kind, double usd);

}  // namespace state::relative_time
