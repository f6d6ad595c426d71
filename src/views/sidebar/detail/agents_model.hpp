#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "records/conversations.hpp"
#include "records/running.hpp"
#include "records/spaces.hpp"
#include "records/tabs.hpp"
#include "views/model/agent_order/agent_order.hpp"
#include "views/model/agent_tree/agent_tree.hpp"
#include "views/sidebar/detail/agent_refs.hpp"
#include "views/sidebar/detail/list_tabs.hpp"
#include "ui/task.hpp"

// The agents tab's agents as they were last gathered, ordered and grouped, kept until the lists
// they come from change (or, for the order and groups, the grouping does): a render for a hover,
// a fold or a scroll reads them, rather than ordering and grouping tens of thousands of agents
// again in every frame.
namespace views::sidebar {

// What the agents were gathered from: the sidebar's count of listing passes and its scope, the
// conversation list and the terminal agents' revision. Another value of any of them gathers them
// again.
struct AgentsSource {
  std::uint64_t listings = 0;
  bool all_workspaces = false;
  const std::vector<records::ConversationSummary>* conversations = nullptr;
  std::uint64_t shell_agents = 0;
  bool operator==(const AgentsSource&) const = default;
};

// One top-level space's agents "By space": the space (none when the family's space is not listed,
// and its rows show without a header), its fold key, and each top-level node with the key it is
// known by in the list.
struct AgentSpaceGroup {
  std::size_t family = 0;  // into the model's families
  const records::SpaceSummary* space = nullptr;
  std::string fold;
  std::vector<state::agent_tree::AgentTreeNode> nodes;
  std::vector<std::string> keys;
};

struct AgentsModel {
  AgentsSource source;
  // Held, so that no other list takes its address while the refs below point into it.
  std::shared_ptr<const std::vector<records::ConversationSummary>> conversations;
  std::vector<AgentRef> agents;
  // Each listed space's name and each listed tab by id, made from the listings alone.
  std::unordered_map<std::string_view, std::string_view> space_names;
  std::unordered_map<std::string, const records::TabSummary*> tabs;
  // "By space": the top-level spaces' families in listing order, and each listed space by id (the
  // first of that id in the walk `find_space` makes), made from the listings alone (on the first
  // grouping by space).
  std::optional<std::vector<state::agent_tree::SpaceFamily>> families;
  std::unordered_map<std::string_view, const records::SpaceSummary*> space_of_id;
  // Made from the families when first asked: per space id, the first family that lists it and its
  // first place among that family's members (where its top-level agents go "By space").
  std::optional<std::unordered_map<std::string_view, std::pair<std::uint32_t, std::uint32_t>>> space_places;
  // Grouped by state, each row names its space, and the agent it hangs under by position (made
  // with the first grouping by state, kept while the agents are the same).
  std::optional<std::unordered_map<std::size_t, std::size_t>> under;
  // What the agent order takes, one entry per agent: a switch of grouping orders them again
  // without looking their parents up anew.
  std::vector<state::agent_order::AgentOrderEntry> entries;
  // Kept with the entries, made when first asked: per entry, whether it names a listed agent as
  // its parent or is named so by one; empty when two entries share a name.
  std::optional<std::vector<std::uint8_t>> linked;
  // The order the groups below were made from.
  std::vector<state::agent_order::OrderedAgent> ordered;
  // The grouping the groups below were made for (by space or not), none before the first; the
  // other grouping's groups are empty.
  std::optional<bool> grouped_by_space;
  std::vector<AgentStatusGroup> state_groups;
  std::vector<std::size_t> state_counts;  // per status group, nested agents counted
  // Per status group, each top-level node's key in the group's list.
  std::vector<std::vector<std::string>> state_keys;
  std::vector<AgentSpaceGroup> space_groups;
  // By space, per entry: the space group its top-level row stands in (a nested one's is none).
  std::vector<std::uint32_t> group_of_root;
};
inline constexpr std::uint32_t kNoSpaceGroup = ~std::uint32_t{0};

// From this many shown agents on, a list that needs ordering and grouping anew is ordered on the
// background pool (tens of thousands took the UI thread a frame's time many times over), and the
// tab shows the model in place until the new one is applied.
inline constexpr std::size_t kAgentsOrderedAside = 2000;

// What the background pool orders: the shown agents (the conversations' refs point into the list
// held here, the terminal agents' into copies of them, in the order they are shown), the listed
// tabs that name their maker or the tab they were opened from (copies of those two and the id)
// with a table of them by id, the families "By space", the order the tab kept and the grouping. Nothing in it points into the sidebar's own lists, which the UI thread
// may replace meanwhile.
struct AgentsOrderAsk {
  std::shared_ptr<const std::vector<records::ConversationSummary>> conversations;
  std::vector<records::ShellAgent> shell_agents;
  std::vector<records::TabSummary> tab_records;
  std::vector<AgentRef> agents;
  std::unordered_map<std::string, const records::TabSummary*> tabs;
  std::optional<std::vector<state::agent_tree::SpaceFamily>> families;
  std::vector<state::agent_order::AgentOrderSlot> saved;
  bool by_space = false;
};

// The ask's agents with their entries and the order and groups `order_agents` makes of them (its
// space groups without their spaces, which the listings give: `take_order_made_aside` puts them
// in), and the order `saved` became. The model's refs point into the ask, kept with it.
struct AgentsOrderMade {
  std::shared_ptr<AgentsOrderAsk> ask;
  AgentsModel model;
  std::vector<state::agent_order::AgentOrderSlot> saved;
};

// The ask for `model`'s agents: `shell_agents` is the list its terminal agents' refs point into.
AgentsOrderAsk make_agents_order_ask(const AgentsModel& model, std::span<const records::ShellAgent> shell_agents,
                                     const std::vector<state::agent_order::AgentOrderSlot>& saved, bool by_space);
// Runs on the background pool: `Sidebar::build_agent_order_entries`, then `order_agents`.
AgentsOrderMade order_agents_aside(std::shared_ptr<AgentsOrderAsk> ask);
// The entries, order and groups made aside, moved into `model` (gathered from the same lists, the
// listings' parts made on the UI thread), each space group with its space and fold key from them.
void take_order_made_aside(AgentsModel& model, AgentsOrderMade& made);

// The agents tab's model being ordered on the background pool: the gathered model it is for, the
// job, and the count of orders the tab kept when it began (the saved order it started from must
// still be the tab's when it is applied). `orders_kept` counts every order the tab kept.
struct AgentsAside {
  std::shared_ptr<AgentsModel> pending;
  bool by_space = false;
  std::uint64_t began_after = 0;
  std::shared_ptr<ui::BackgroundTask<AgentsOrderMade>> job;
  ui::Task<> wait;
  std::uint64_t orders_kept = 0;
};

// The model's agents ordered and grouped again from its entries, for the grouping `by_space` (by
// space, the families and the spaces by id made before); `saved` is the order the tab kept, and
// becomes the one made.
void order_agents(AgentsModel& model, std::vector<state::agent_order::AgentOrderSlot>& saved, bool by_space);

// The same made from the order in place, for a poll that changed some agents' statuses and nothing
// else the order reads: the entries are the ones the order was made from (times and ranks read
// again) and `saved` is what that order left. The agents whose status changed move where
// `order_agents` puts them, and nothing else is made again. False, with the model and `saved` as
// they were, when the order in place is not that one or the change is one this does not follow
// (two agents of one name; "By state", an agent that changed status while it has a listed parent
// or is one): `order_agents` then makes it all.
bool reorder_agents(AgentsModel& model, std::vector<state::agent_order::AgentOrderSlot>& saved);

// The same for a poll where, beside statuses, a few agents came or went or moved to another space:
// `model` holds the new agents and entries, with the order and groups `before` was made with (moved
// from it), `before` the agents and entries they were made for. The order and groups become what
// `order_agents` makes of the new entries, and `saved` what it leaves. False, with `saved` as it
// was (the order and groups then of no use), when the change is one this does not follow: more
// than a few agents came or went, the lists part where a short look ahead does not pair them, an
// agent that came or went has a listed parent or is one, an agent's parent changed, one that came
// shares a name, or one of those `reorder_agents` leaves. `order_agents` then makes it all.
bool follow_agents_change(AgentsModel& model, const AgentsModel& before,
                          std::vector<state::agent_order::AgentOrderSlot>& saved);

// A space group for one of the model's families, with no nodes.
AgentSpaceGroup make_space_group(const AgentsModel& model, std::size_t family);

// Where a shown conversation stands in the model's agents; none for one not shown.
std::optional<std::size_t> conversation_position(const AgentsModel& model, const records::ConversationSummary* conversation);

}  // namespace views::sidebar
