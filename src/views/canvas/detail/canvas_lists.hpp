#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "records/conversations.hpp"
#include "records/running.hpp"
#include "records/tabs.hpp"
#include "views/model/spaces/space_records.hpp"
#include "records/workspaces.hpp"
#include "views/canvas/detail/canvas_layout.hpp"
#include "views/model/spaces/tab_title.hpp"

// The list steps of the agent canvas: cards laid out and measured one by one, cards picked by a
// test or by the agent they show, the ordered maps written to "canvas.json", the boxes of a
// recorded layout moved by an offset, the members of a space's group (its conversations with an
// open terminal, then its agents started by hand) and the cards of a tab's panes.
namespace state::canvas {

// The agent that made a card: none (the card names no creator), a conversation, or an agent
// without one (an agent started by hand in a pane, told apart by that pane when known).
struct NoAgent {
  bool operator==(const NoAgent&) const = default;
};
struct ConversationAgent {
  std::string id;
  bool operator==(const ConversationAgent&) const = default;
};
struct PaneAgent {
  std::optional<std::string> pane;
  bool operator==(const PaneAgent&) const = default;
};
using AgentReference = std::variant<NoAgent, ConversationAgent, PaneAgent>;

AgentReference agent_reference(const records::Creator& creator);
AgentReference agent_reference(const CanvasCard& card);
// Two references to one agent; a reference to none is the same as nothing.
bool same_agent(const AgentReference& a, const AgentReference& b);

// Each card on its own, in card order: its size, and its layout as a group of one card.
std::vector<std::pair<float, float>> measure_cards(std::span<const CanvasCard* const> cards,
                                                   const LayoutContext& canvas = {});
std::vector<CanvasLayout> lay_out_cards(const std::vector<CanvasCard>& cards,
                                        const std::unordered_set<std::string>& collapsed,
                                        const LayoutContext& canvas = {});

// The cards the test accepts, in order (one lane of the status columns).
std::vector<const CanvasCard*> select_cards(const std::vector<const CanvasCard*>& cards,
                                            const std::function<bool(const CanvasCard&)>& accept);

// A card other than a group card made by the creator of `reference`'s card, among the ids of `within`.
bool is_same_creator_card(const records::Creator& reference, const std::unordered_set<std::string>& within,
                          const CanvasCard& card);
// The next card from `position` on that `agent` made (a group card never counts), with
// `position` moved past it; null when the list is used up.
const CanvasCard* next_card_of_agent(std::span<const CanvasCard* const> cards, std::size_t& position,
                                     const AgentReference& agent);
// The ids of the cards (other than group cards) that `agent` made: after the first card of the
// list, or among the ids of `within`.
std::vector<std::string> collect_later_scope_card_ids(const std::vector<const CanvasCard*>& cards,
                                                      const AgentReference& agent);
std::vector<std::string> collect_scope_card_ids_in_set(const std::vector<const CanvasCard*>& cards,
                                                       const records::Creator& reference,
                                                       const std::unordered_set<std::string>& within);

// The sections of a nested map that hold something, in key order: empty ones are never written.
template <typename V>
std::vector<std::pair<std::string, std::map<std::string, V>>> collect_nonempty_maps(
    const std::map<std::string, std::map<std::string, V>>& nested) {
  std::vector<std::pair<std::string, std::map<std::string, V>>> out;
  for (const auto& [key, inner] : nested)
    if (!inner.empty()) out.emplace_back(key, inner);
  return out;
}

// (id, value) pairs as a map ordered by id; of two pairs with one id the later wins.
template <typename V>
std::map<std::string, V> collect_by_id(const std::vector<std::pair<std::string, V>>& pairs) {
  std::map<std::string, V> out;
  for (const auto& [id, value] : pairs) out.insert_or_assign(id, value);
  return out;
}
// Where each laid-out card stands, by card id.
std::map<std::string, CanvasPoint> collect_card_values(const std::vector<PlacedCard>& laid_out);


// The title parts (number text when tabs are numbered, name) of a terminal agent's tab: those of a
// tab with that number, name, label source and naming.
TabTitle shell_tab_title_parts(std::uint32_t number, const std::string& name, records::LabelSource source,
                               records::TabNaming naming);
// What a terminal agent's tab is called: its tab name (which 0); else the title it reports when it
// is not numbered and no number is forced (which 1); else its tab number (which 2).
struct ShellAgentTitle {
  std::string text;
  std::uint32_t number = 0;
  std::uint8_t which = 0;
};
ShellAgentTitle shell_agent_title_parts(const records::ShellAgent& agent, bool force_number);
// A tab's label on a card under the user's tab naming.
std::string make_tab_label(std::uint32_t number, const std::string& label, records::LabelSource source,
                           records::TabNaming naming);

struct CanvasMember {
  enum class Kind : std::uint8_t { Conversation, PaneAgent };
  Kind kind = Kind::Conversation;
  std::string id;  // "conversation:" + id, or "pane:" + pane id
  std::string label;
  std::string detail;
  std::string tool;
  std::string space_id;
  std::string record_id;
  std::optional<std::string> tab_id;
  std::optional<std::string> note;
  bool note_is_last_action = false;
  std::optional<records::Creator> creator;
  std::optional<std::pair<bool, std::uint32_t>> steps;  // (has steps, done steps), conversations only
  std::uint32_t step_count = 0;
  std::optional<std::int64_t> time;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> tab_number_pane;
  bool seen = false;
  std::optional<records::WaitingKind> waiting;
  agent_status::StatusRank attention = agent_status::StatusRank::Idle;  // its live activity's rank
  bool operator==(const CanvasMember&) const = default;
};
// Walks the members of the space `group` describes (its id and who opened each of its tabs): the
// conversations whose terminal is open there, then its agents started by hand, each list in its
// order; ends and stays ended. It borrows the lists and the group, which must outlive it.
class GroupMembers {
 public:
  GroupMembers(const std::vector<records::ConversationSummary>& conversations,
               const std::vector<records::ShellAgent>& shell_agents, const state::SpaceProvenance& group,
               records::TabNaming naming)
      : conversations_(conversations), shell_agents_(shell_agents), group_(group), naming_(naming) {}
  // The next member of the group, or none once both lists are walked.
  friend std::optional<CanvasMember> next_group_member(GroupMembers& walk);

 private:
  std::optional<records::Creator> creator_of(const std::string& tab_id) const;
  CanvasMember member_of(const records::ConversationSummary& c) const;
  CanvasMember member_of(const records::ShellAgent& a) const;

  const std::vector<records::ConversationSummary>& conversations_;
  const std::vector<records::ShellAgent>& shell_agents_;
  const state::SpaceProvenance& group_;
  records::TabNaming naming_;
  std::size_t next_conversation_ = 0;
  std::size_t next_shell_agent_ = 0;
};
std::optional<CanvasMember> next_group_member(GroupMembers& walk);
// The whole walk of `GroupMembers`, in its order.
std::vector<CanvasMember> collect_group_members(const std::vector<records::ConversationSummary>& conversations,
                                                const std::vector<records::ShellAgent>& shell_agents,
                                                const state::SpaceProvenance& group, records::TabNaming naming);

// A member with the place it is listed by: its tab's number and its pane. A conversation without a
// tab takes the largest tab number (and pane 0), so it follows every member on a real tab.
struct GroupMemberEntry {
  std::uint32_t tab_number = 0;
  std::uint32_t pane = 0;
  CanvasMember member;
};
GroupMemberEntry group_member_entry(CanvasMember member);
// By tab number, then pane, both ascending; equal places keep their order, so a conversation stays
// before a shell agent on the same tab and pane.
void sort_group_members(std::vector<GroupMemberEntry>& members);

// The card one member stands on under its group card.
CanvasCard make_member_card(const CanvasMember& member);
// A space's group card over its members in the order given (at least one): "{n} agent(s) · {m}
// tab(s)", m counting the distinct tabs the members sit in; its status the most urgent member's.
CanvasCard build_group_card(const records::SpaceSummary& space, std::vector<GroupMemberEntry> members);
// One group's card: its members (its conversations with an open terminal and its shell agents)
// in member order under the space's group card; none for a group without members.
std::optional<CanvasCard> make_group_card(const std::vector<records::ConversationSummary>& conversations,
                                          const std::vector<records::ShellAgent>& shell_agents,
                                          const records::SpaceSummary& group, records::TabNaming naming);
// One group card per space of the trees (each space before its children) that has a member: its
// conversations with an open terminal and its shell agents, in member order.
std::vector<CanvasCard> collect_group_cards(std::span<const records::SpaceSummary> spaces,
                                            const std::vector<records::ConversationSummary>& conversations,
                                            const std::vector<records::ShellAgent>& shell_agents,
                                            records::TabNaming naming);

}  // namespace state::canvas
