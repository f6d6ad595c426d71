/*
 * Reads, shows and computes due dates as year-month-day text. Reading typed input is strict and
 * yields a padded form or an error, while formatting for display is lenient and hands back what it
 * can't read unchanged. Both the typed dates and those counted from today are written by the same
 * function, so their form agrees.
 */
#include "views/model/issues/due_dates.hpp"

#include <cstdint>
#include <cstdio>
#include <ctime>

#include "core/unicode_case.hpp"

namespace state::issues {

// `max` is a count of characters; above 9 the sum could overflow an int. Signs are refused,
// leading zeros accepted.
std::optional<int> read_digits(std::string_view s, std::size_t max) {
  if (s.empty() || s.size() > max) return std::nullopt;
  int n = 0;
  for (char ch : s) {
    if (ch < '0' || ch > '9') return std::nullopt;
    n = n * 10 + (ch - '0');
  }
  return n;
}

namespace {

constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// An unsigned decimal number of at most 32 bits, with an optional leading "+".
std::optional<std::uint32_t> read_u32(std::string_view s) {
  if (s.starts_with('+')) s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (char ch : s) {
    if (ch < '0' || ch > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(ch - '0');
    // Tested after each digit, so the 64-bit sum can't overflow however long the text is.
    if (n > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<std::uint32_t>(n);
}

}  // namespace

std::string format_due_date(std::string_view due) {
  const auto first = due.find('-');
  if (first == std::string_view::npos) return std::string(due);
  const auto second = due.find('-', first + 1);
  if (second == std::string_view::npos) return std::string(due);
  const auto month = read_u32(due.substr(first + 1, second - first - 1));
  std::string_view day_part = due.substr(second + 1);
  // The day ends at a third hyphen if there is one. "2025-03-07" gives "Mar 7", but
  // "2025-03-07T10" has a day that is no number and comes back whole.
  const auto day = read_u32(day_part.substr(0, day_part.find('-')));
  // The month is checked because it indexes the table; the day is shown without a range check.
  if (!month || !day || *month < 1 || *month > 12) return std::string(due);
  return std::string(kMonths[*month - 1]) + " " + std::to_string(*day);
}

Day local_today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Fills the caller's own struct, unlike `localtime`, whose result is shared. Years count from
  // 1900 and months from 0, hence the additions.
  localtime_r(&now, &local);
  return Day{std::chrono::year{local.tm_year + 1900}, std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
             std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

std::string day_text(Day day, int days) {
  // Going through a count of days carries over month and year ends: 2025-01-30 plus 3 is
  // 2025-02-02.
  const Day d{std::chrono::sys_days(day) + std::chrono::days(days)};
  char out[16];
  std::snprintf(out, sizeof out, "%04d-%02u-%02u", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                static_cast<unsigned>(d.day()));
  return out;
}

std::string format_date_in_days(int days) { return day_text(local_today(), days); }

core::Result<std::optional<std::string>> parse_due_date(std::string_view typed) {
  const auto text = core::trim_unicode(typed);
  // Blank input is a success without a date, which callers must tell apart from the error.
  if (text.empty()) return std::optional<std::string>{};
  const auto fail = [] { return std::unexpected(core::AppError(std::string(kDueDateError))); };
  const auto first = text.find('-');
  if (first == std::string_view::npos) return fail();
  const auto second = text.find('-', first + 1);
  if (second == std::string_view::npos) return fail();
  const auto y = read_digits(text.substr(0, first), 4);
  const auto m = read_digits(text.substr(first + 1, second - first - 1), 2);
  // This piece runs to the end of the text, so a third hyphen or anything else after the day is an
  // error.
  const auto d = read_digits(text.substr(second + 1), 2);
  if (!y || !m || !d) return fail();
  const Day day{std::chrono::year{*y}, std::chrono::month{static_cast<unsigned>(*m)},
                std::chrono::day{static_cast<unsigned>(*d)}};
  // Digits alone do not make a date: 2025-02-30 is refused here.
  if (!day.ok()) return fail();
  // Written anew, not copied, so "2025-3-7" becomes "2025-03-07".
  return std::optional<std::string>(day_text(day));
}

}  // namespace state::issues
