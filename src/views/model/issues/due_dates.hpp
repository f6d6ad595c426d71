#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"

// An issue's due date as the user types it and as the menus compute it: a calendar day written
// "%Y-%m-%d" in the computer's time zone.
namespace state::issues {

using Day = std::chrono::year_month_day;

// Today in the computer's time zone.
Day local_today();
// `day` moved by `days`, written "%Y-%m-%d".
std::string day_text(Day day, int days = 0);
// Today's local date plus `days`, read from the clock now: a menu left open past midnight counts
// from the day of the choice.
std::string format_date_in_days(int days);

// The short form of a stored due date, "Mar 7" for "2025-03-07" (also "2025-3-7"): the month
// between the first and second "-" (1 to 12, a leading "+" allowed) and the day after the second
// up to a third "-" (any number of 32 bits, a leading "+" allowed; the calendar is not checked:
// "2025-02-30" is "Feb 30"). Any other text comes back as it is.
std::string format_due_date(std::string_view due);

// A run of 1 to `max` decimal digits making up all of `s`, as a number.
std::optional<int> read_digits(std::string_view s, std::size_t max);

inline constexpr std::string_view kDueDateError = "Write the date as YYYY-MM-DD, like 2026-12-01.";
// The "Due date" prompt's text, trimmed of Unicode white space: empty clears the date (none); a
// year, month and day that name a real day come back written "%Y-%m-%d" ("2026-3-7" is
// "2026-03-07"); anything else fails with `kDueDateError`.
core::Result<std::optional<std::string>> parse_due_date(std::string_view typed);

}  // namespace state::issues
