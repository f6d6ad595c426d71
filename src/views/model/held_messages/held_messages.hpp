#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/inbox.hpp"

// The words of messages the host holds for an agent: why each waits, their order and a one-line
// preview.
namespace state::held_messages {

// The sentence for a delivery word (exact, case-sensitive; any other word: waiting for idle).
std::string_view explain_delivery(std::string_view delivery);
// As `explain_delivery`, with the countdown to the account's reset for "needs-you".
std::string describe_delivery(std::string_view delivery, std::optional<double> resets_at_s, double now_s);
// The messages in the order the agent gets them: oldest first, equal times in the host's order.
std::vector<std::reference_wrapper<const records::InboxMessage>> sort_by_created(
    const std::vector<records::InboxMessage>& messages);
// 1-based place in creation order and the count; none for an unknown id.
std::optional<std::pair<std::size_t, std::size_t>> position_of(const std::vector<records::InboxMessage>& messages,
                                                               std::string_view id);
// White space runs become one blank; at most 80 characters, the 80th "…" when cut.
std::string one_line_preview(std::string_view text);

// "resets now" under a second away, else "resets in 2d 5h", "3h 20m", "45m" or "<1m".
std::string format_reset_countdown(double reset_s, double now_s);

}  // namespace state::held_messages
