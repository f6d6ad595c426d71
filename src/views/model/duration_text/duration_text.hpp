#pragma once

#include <cstdint>
#include <string>

// The short texts of how long something took or has run, for rows and dialogs. Pure functions of
// milliseconds; any thread.
namespace duration_text {

// How long from `start` to `end`: "42s", "5m", "2h", "2h 5m", "3d", "3d 4h"; a negative span is 0s.
std::string format_span(std::int64_t start_ms, std::int64_t end_ms);

// "42s", "3m 07s", "2h 05m"; a negative duration counts as 0.
std::string format_elapsed(std::int64_t ms);

}  // namespace duration_text
