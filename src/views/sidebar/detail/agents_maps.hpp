#pragma once

#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "records/tabs.hpp"
#include "records/workspaces.hpp"
#include "views/sidebar/detail/agent_refs.hpp"

// What the agents section knows of its agents before it orders them: the names the agent order
// goes by (a conversation's id, a terminal agent's pane id), and which agent and which tab record
// each tab id stands for, so that an agent can be placed under the one that opened its tab.
namespace views::sidebar::agents {

// The name the agent order knows the agent by.
const std::string& agent_name(const AgentRef& agent);
// The id of the tab the agent is in: a terminal agent's, a conversation's when it has one.
const std::string* agent_tab_id(const AgentRef& agent);

// The names of the agents that another could hang under: each one its tab's creator names (its
// conversation, else its pane), or that sits in the tab an agent's tab was opened from, and that is
// listed. What `state::agent_tree::find_parent_agent` asks of the listed agents is only ever one
// of these, so it answers with this set as with every agent's name; over tens of thousands of
// agents in tabs no agent made, the set is small or empty. `row_of_tab` is
// `map_tab_ids_to_agents(agents)`.
std::unordered_set<std::string> collect_listed_parents(
    std::span<const AgentRef> agents, const std::unordered_map<std::string, const records::TabSummary*>& tabs,
    const std::unordered_map<std::string, std::string>& row_of_tab);

// Tab id to the name of the agent in it: a terminal agent's tab, a conversation's tab when it has
// one; a later agent on the same tab replaces the earlier one.
std::unordered_map<std::string, std::string> map_tab_ids_to_agents(std::span<const AgentRef> agents);

// Tab id to that tab, over every tab of every listed space; a later tab with the same id replaces
// the earlier one. The spaces must outlive the map.
std::unordered_map<std::string, const records::TabSummary*> map_tab_ids_to_tabs(
    std::span<const records::SpaceSummary* const> spaces);

}  // namespace views::sidebar::agents
