/*
 * Arranges conversations for a history list: those matching the query are split into pinned ones
 * and age groups, each newest first. The age limits come in as local midnights in milliseconds, so
 * grouping itself reads no clock.
 */
#include "views/model/agents/conversation_history.hpp"

#include <algorithm>
#include <ctime>
#include <unordered_set>

#include "core/unicode_case.hpp"
#include "state/fuzzy.hpp"
#include "views/model/agents/labels.hpp"

namespace state::conversation_history {

std::int64_t compute_day_start(std::int64_t at_ms, int days) {
  const std::int64_t fallback = at_ms - static_cast<std::int64_t>(days) * 86'400'000;
  // Rounds down for times before 1970 too: -1 ms gives (-1 - 999) / 1000 = -1, where plain
  // division would give 0, a second too late.
  const std::time_t seconds = static_cast<std::time_t>(at_ms >= 0 ? at_ms / 1000 : (at_ms - 999) / 1000);
  std::tm local{};
  if (!::localtime_r(&seconds, &local)) return fallback;
  // The day may drop to zero or below; mktime normalises it, so 1 March less one day becomes the
  // last day of February.
  local.tm_mday -= days;
  local.tm_hour = 0;
  local.tm_min = 0;
  local.tm_sec = 0;
  // Lets mktime work out daylight saving for the target day, whose offset can differ from that of
  // at_ms.
  local.tm_isdst = -1;
  const std::time_t midnight = std::mktime(&local);
  if (midnight == static_cast<std::time_t>(-1)) return fallback;
  return static_cast<std::int64_t>(midnight) * 1000;
}

void sort_by_last_activity(std::vector<records::ConversationSummary>& conversations) {
  // Stable, so conversations with equal times keep their incoming order.
  std::stable_sort(conversations.begin(), conversations.end(),
                   [](const auto& a, const auto& b) { return a.last_activity_at > b.last_activity_at; });
}

ConversationHistory group_conversations(const std::vector<records::ConversationSummary>& conversations,
                                        const std::vector<std::string>& pinned_ids, std::string_view query,
                                        const std::array<std::int64_t, 3>& day_starts) {
  const std::string_view q = core::trim_unicode(query);
  const std::unordered_set<std::string> pinned(pinned_ids.begin(), pinned_ids.end());
  ConversationHistory out;
  std::vector<records::ConversationSummary> others;
  for (const auto& c : conversations) {
    // A blank query keeps everything; any other filters pinned conversations as well.
    if (!q.empty() && !fuzzy::score_match(q, labels::format_label(c))) continue;
    (pinned.contains(c.id) ? out.pinned : others).push_back(c);
  }
  sort_by_last_activity(out.pinned);
  sort_by_last_activity(others);
  std::array<std::vector<records::ConversationSummary>, 4> groups;
  for (auto& c : others) {
    const std::int64_t t = c.last_activity_at;
    // The limits must run from latest to earliest, as the first one reached decides. A time
    // exactly on a limit belongs to the newer group.
    const auto g = t >= day_starts[0] ? HistoryGroup::Today
                   : t >= day_starts[1] ? HistoryGroup::Yesterday
                   : t >= day_starts[2] ? HistoryGroup::ThisWeek
                                        : HistoryGroup::Older;
    groups[static_cast<std::size_t>(g)].push_back(std::move(c));
  }
  // Empty groups are skipped, so a group's position in the result is not its enum value.
  for (std::size_t i = 0; i < groups.size(); ++i)
    if (!groups[i].empty()) out.groups.emplace_back(static_cast<HistoryGroup>(i), std::move(groups[i]));
  return out;
}

}  // namespace state::conversation_history
