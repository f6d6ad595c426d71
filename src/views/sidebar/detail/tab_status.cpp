/*
 * Reduces the activities of a tab's panes to the one status its row shows. The overload that takes
 * a list builds a `ConversationIndex` and hands it to the other, which asks `lowest_pane_rank` for
 * a number and turns that back into a state.
 */
#include "views/sidebar/detail/tab_status.hpp"

#include <algorithm>

#include "records/record_walks.hpp"

namespace views::sidebar {

ConversationIndex::ConversationIndex(const std::vector<records::ConversationSummary>& conversations) {
  by_id_.reserve(conversations.size());
  // `try_emplace` leaves an existing entry alone, which is what keeps the first of two equal ids.
  // The keys are views of the ids in the list, so changing the list invalidates them.
  for (const auto& c : conversations) by_id_.try_emplace(c.id, &c);
}

const records::ConversationSummary* ConversationIndex::find(std::string_view id) const {
  const auto it = by_id_.find(id);
  return it == by_id_.end() ? nullptr : it->second;
}

std::optional<AgentRowState> summarize_tab_status(const std::vector<records::PaneSummary>& panes,
                                                  const std::vector<records::ConversationSummary>& conversations) {
  // The temporary index lives until the call has returned, and the result holds no pointer into
  // it.
  return summarize_tab_status(panes, ConversationIndex(conversations));
}

std::optional<AgentRowState> summarize_tab_status(const std::vector<records::PaneSummary>& panes,
                                                  const ConversationIndex& conversations) {
  // The pane ranks run as the row states' codes do, the most urgent first; one past the last
  // stands for a tab none of whose panes has an activity.
  using state::agent_status::state_code;
  // Ranks and state codes are separate numberings that must agree. Renumbering the states stops
  // the build here instead of showing wrong badges.
  static_assert(state_code(AgentRowState::NeedsYou) == 0 && state_code(AgentRowState::Working) == 1 &&
                state_code(AgentRowState::Queued) == 2 && state_code(AgentRowState::Background) == 3 &&
                state_code(AgentRowState::Done) == 4 && state_code(AgentRowState::Idle) == 5);
  constexpr std::uint8_t kNoActivity = 6;
  static_assert(!state::agent_status::state_of_code(kNoActivity));
  const std::uint8_t rank = records::TabSummary::lowest_pane_rank(
      panes,
      [&](const records::PaneSummary& pane) {
        // A pane without a conversation, or with one the index does not hold, does not count as
        // done and unseen.
        const auto* conversation = pane.conversation_id ? conversations.find(*pane.conversation_id) : nullptr;
        return conversation && state::agent_status::is_done_unseen(*conversation);
      },
      kNoActivity);
  // Rank 1 gives Working, while 6 matches no state and so gives no status.
  return state::agent_status::state_of_code(rank);
}

}  // namespace views::sidebar
