#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/conversations.hpp"
#include "records/enums_common.hpp"

// The agents that want the user's attention, as reports come in. The conversations of a tab
// that have just finished are picked by `ConversationSummary::take_newly_finished_ids`, defined
// in this module's source.
namespace views::notifications {

struct AttentionEntry {
  std::string key;  // a conversation id or a terminal agent's pane id
  std::uint64_t stamp = 0;  // the report that added it
  std::uint8_t kind = 0;  // 1: asked while blocked
  bool operator==(const AttentionEntry&) const = default;
};

struct IncomingEntry {
  std::string key;
  std::uint8_t kind = 0;
};

// Each known agent's key and what it does now (the keys borrow from the agents' lists).
using ActivityList = std::vector<std::pair<std::string_view, records::AgentActivity>>;

// An entry already listed stays while no incoming entry names it, its agent is still known, and
// the agent is still blocked (kind 1) or not working (any other kind).
bool keep_pending_entry(const std::vector<IncomingEntry>& incoming, const ActivityList& activity,
                        const AttentionEntry& current);
// The report's entries first, with `stamp`, then the current entries still pending.
std::vector<AttentionEntry> merge_attention_entries(const std::vector<IncomingEntry>& incoming, std::uint64_t stamp,
                                                    const std::vector<AttentionEntry>& current,
                                                    const ActivityList& activity);
// The keys of the current entries that no entry of the new list has.
std::vector<std::string> collect_removed_keys(const std::vector<AttentionEntry>& current,
                                              const std::vector<AttentionEntry>& next);

}  // namespace views::notifications
