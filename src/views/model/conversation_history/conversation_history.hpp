#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/conversations.hpp"

// The conversation list of the sidebar's studio section: pinned first, then the others by the age
// of their last activity.
namespace state::conversation_history {

enum class HistoryGroup : std::uint8_t { Today, Yesterday, ThisWeek, Older };
inline constexpr std::array<std::string_view, 4> kGroupIds = {"studio-today", "studio-yesterday", "studio-week",
                                                              "studio-older"};
inline constexpr std::array<std::string_view, 4> kGroupLabels = {"Today", "Yesterday", "This week", "Older"};

struct ConversationHistory {
  std::vector<records::ConversationSummary> pinned;
  // In the order of `HistoryGroup`, groups without conversations left out.
  std::vector<std::pair<HistoryGroup, std::vector<records::ConversationSummary>>> groups;
};

// The instant (milliseconds since the Unix epoch) at which the local calendar day began that lies
// `days_back` days before the local date of `reference_ms`. A midnight that occurs twice gives the
// earlier instant; one the clocks skip, or a reference out of range, gives `reference_ms` minus
// whole days. A local date pushed off the calendar ends the program.
std::int64_t day_start_before(std::int64_t reference_ms, std::uint32_t days_back);


// `day_starts`: the starts of today, of yesterday and of the day six days ago. The query is
// trimmed; a conversation passes it when the fuzzy matcher finds it in the conversation's label.
ConversationHistory group_conversations(const std::vector<records::ConversationSummary>& conversations,
                                        const std::vector<std::string>& pinned_ids, std::string_view query,
                                        const std::array<std::int64_t, 3>& day_starts);

}  // namespace state::conversation_history
