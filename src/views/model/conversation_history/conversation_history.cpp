#include "views/model/conversation_history/conversation_history.hpp"

#include <algorithm>
#include <ctime>
#include <limits>
#include <numeric>
#include <optional>
#include <unordered_set>

#include "core/error.hpp"
#include "core/unicode_case.hpp"
#include "state/fuzzy.hpp"
#include "views/model/labels/conversation_labels.hpp"

namespace state::conversation_history {

namespace {

constexpr std::int64_t kDayMs = 86'400'000;

std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t y, std::int64_t m, std::int64_t d) {
  y -= m <= 2;
  const std::int64_t era = floor_div(y, 400);
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

bool local_time(std::int64_t seconds, std::tm& out) {
  const auto t = static_cast<std::time_t>(seconds);
  return ::localtime_r(&t, &out) != nullptr;
}

std::int64_t local_day(const std::tm& t) { return days_from_civil(t.tm_year + 1900LL, t.tm_mon + 1LL, t.tm_mday); }

// The calendar the day limits are counted in: years -262143 to 262142, far beyond any date the
// system clock reports.
const std::int64_t kFirstDay = days_from_civil(-262'143, 1, 1);
const std::int64_t kLastDay = days_from_civil(262'142, 12, 31);

bool in_calendar(std::int64_t day) { return day >= kFirstDay && day <= kLastDay; }

}  // namespace

std::int64_t day_start_before(std::int64_t reference_ms, std::uint32_t days_back) {
  // Whole days back from the reference; at the ends of the 64-bit range it stops there.
  std::int64_t fallback = 0;
  if (__builtin_sub_overflow(reference_ms, static_cast<std::int64_t>(days_back) * kDayMs, &fallback))
    fallback = std::numeric_limits<std::int64_t>::min();
  const std::int64_t seconds = floor_div(reference_ms, 1000);
  if (!in_calendar(floor_div(seconds, 86'400))) return fallback;
  std::tm local{};
  if (!local_time(seconds, local)) return fallback;
  // The clock's own times are far inside the calendar: leaving it here is a broken caller.
  const std::int64_t today = local_day(local);
  if (!in_calendar(today)) core::fatal("Local time out of range for `NaiveDateTime`");
  const std::int64_t target = today - static_cast<std::int64_t>(days_back);
  if (!in_calendar(target)) core::fatal("`NaiveDate - TimeDelta` overflowed");
  // Local midnight of the target date read as if it were UTC: the instants sought are that minus
  // an offset in effect then. The offsets around it (a day and a half either side) cover a change
  // of the clocks on that date; each candidate is kept only when it really reads as that midnight.
  const std::int64_t naive = target * 86'400;
  std::optional<std::int64_t> earliest;
  for (int hours = -36; hours <= 36; hours += 12) {
    std::tm around{};
    if (!local_time(naive + hours * 3600LL, around)) continue;
    const std::int64_t candidate = naive - around.tm_gmtoff;
    std::tm check{};
    if (!local_time(candidate, check)) continue;
    if (check.tm_hour != 0 || check.tm_min != 0 || check.tm_sec != 0 || local_day(check) != target) continue;
    if (!earliest || candidate < *earliest) earliest = candidate;
  }
  // Midnight occurs twice when the clocks go back over it (the earlier counts), and not at all
  // when they jump over it.
  return earliest ? *earliest * 1000 : fallback;
}

ConversationHistory group_conversations(const std::vector<records::ConversationSummary>& conversations,
                                        const std::vector<std::string>& pinned_ids, std::string_view query,
                                        const std::array<std::int64_t, 3>& day_starts) {
  const std::string_view q = core::trim_unicode(query);
  const std::unordered_set<std::string> pinned(pinned_ids.begin(), pinned_ids.end());
  ConversationHistory out;
  auto matched = records::ConversationSummary::select_by_label_query(conversations, q);
  out.pinned = records::ConversationSummary::collect_by_ids(matched, pinned_ids);
  std::vector<records::ConversationSummary> others;
  for (auto& c : matched)
    if (!pinned.contains(c.id)) others.push_back(std::move(c));
  records::ConversationSummary::sort_by_last_activity(out.pinned);
  records::ConversationSummary::sort_by_last_activity(others);
  std::array<std::vector<records::ConversationSummary>, 4> groups;
  for (auto& c : others) {
    const std::int64_t t = c.last_activity_at;
    const auto g = t >= day_starts[0] ? HistoryGroup::Today
                   : t >= day_starts[1] ? HistoryGroup::Yesterday
                   : t >= day_starts[2] ? HistoryGroup::ThisWeek
                                        : HistoryGroup::Older;
    groups[static_cast<std::size_t>(g)].push_back(std::move(c));
  }
  for (std::size_t i = 0; i < groups.size(); ++i)
    if (!groups[i].empty()) out.groups.emplace_back(static_cast<HistoryGroup>(i), std::move(groups[i]));
  return out;
}

}  // namespace state::conversation_history

std::vector<records::ConversationSummary> records::ConversationSummary::select_by_label_query(
    std::span<const ConversationSummary> conversations, std::string_view query) {
  if (query.empty()) return {conversations.begin(), conversations.end()};
  std::vector<ConversationSummary> out;
  for (const auto& c : conversations)
    if (state::fuzzy::score_match(query, format_label(c))) out.push_back(c);
  return out;
}
