#pragma once

#include <cstdint>
#include <string>

// The short texts of past times and costs that rows across the views show.
namespace state::relative_time {

// `then` against `now` (milliseconds since 1970): "now" under a minute, then "5m", "3h", "2d",
// "4w" (under 35 days), else "Mar 5", with ", 2023" when the year is not the current one (local
// time).
std::string format_ago(std::int64_t then_ms, std::int64_t now_ms);

// How a request is paid for.
enum class CostKind : std::uint8_t { Paid = 0, Subscription = 1, Local = 2 };
// "subscription", "free, local", or "US$ 0.0123" (4 decimals below 1, else 2).
std::string format_cost(CostKind kind, double usd);

}  // namespace state::relative_time
