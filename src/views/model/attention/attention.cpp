/*
 * Keeps the list of agents wanting attention up to date: each report is merged with the entries
 * still pending, and comparing the old list with the new gives the keys that went away. Those
 * steps leave their inputs unchanged, whereas picking newly finished conversations marks them as
 * seen in the caller's list.
 */
#include "views/model/attention/attention.hpp"

#include <algorithm>

namespace views::notifications {

bool keep_pending_entry(const std::vector<IncomingEntry>& incoming, const ActivityList& activity,
                        const AttentionEntry& current) {
  // The incoming entry replaces the old one; keeping both would list the key twice after a merge.
  if (std::any_of(incoming.begin(), incoming.end(), [&](const IncomingEntry& e) { return e.key == current.key; }))
    return false;
  auto agent = std::find_if(activity.begin(), activity.end(), [&](const auto& a) { return a.first == current.key; });
  if (agent == activity.end()) return false;
  // When a blocked agent turns idle, its kind 1 entry goes, but an entry of another kind stays
  // until the agent works again.
  if (current.kind == 1) return agent->second == records::AgentActivity::Blocked;
  return agent->second != records::AgentActivity::Working;
}

std::vector<AttentionEntry> merge_attention_entries(const std::vector<IncomingEntry>& incoming, std::uint64_t stamp,
                                                    const std::vector<AttentionEntry>& current,
                                                    const ActivityList& activity) {
  std::vector<AttentionEntry> out;
  out.reserve(incoming.size() + current.size());
  for (const auto& e : incoming) out.push_back({e.key, stamp, e.kind});
  // With a and b listed and b reported again, the result is b with the new stamp, then a with its
  // old one if still pending.
  for (const auto& e : current)
    if (keep_pending_entry(incoming, activity, e)) out.push_back(e);
  return out;
}

std::vector<std::string> collect_removed_keys(const std::vector<AttentionEntry>& current,
                                              const std::vector<AttentionEntry>& next) {
  std::vector<std::string> out;
  // Only keys count, so an entry whose stamp or kind changed is not reported as removed.
  for (const auto& e : current)
    if (std::none_of(next.begin(), next.end(), [&](const AttentionEntry& n) { return n.key == e.key; }))
      out.push_back(e.key);
  return out;
}

}  // namespace views::notifications

std::vector<std::string> records::ConversationSummary::take_newly_finished_ids(
    std::vector<ConversationSummary>& conversations, const std::vector<std::string>& pane_conversation_ids) {
  std::vector<std::string> out;
  for (auto& c : conversations) {
    // The check for no steps is needed because all_of below is true for an empty list.
    if (c.seen || c.activity != records::AgentActivity::Idle || c.steps.empty()) continue;
    if (c.waiting && c.waiting->kind != records::WaitingKind::Other) continue;
    if (!std::all_of(c.steps.begin(), c.steps.end(), [](const auto& s) { return s.done; })) continue;
    if (std::find(pane_conversation_ids.begin(), pane_conversation_ids.end(), c.id) == pane_conversation_ids.end())
      continue;
    // Marking it here keeps the next call from returning the same id while the flag stays set;
    // finished conversations outside the given panes remain unseen.
    c.seen = true;
    out.push_back(c.id);
  }
  return out;
}

