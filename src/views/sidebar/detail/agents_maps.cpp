/*
 * Reads names and tab ids out of either kind of agent, and builds the lookup tables that placing
 * one agent under another relies on. `agent_name` and `agent_tab_id` hide which kind a ref holds,
 * and hand back the record's own strings without copying. The tables own their string keys, but
 * `map_tab_ids_to_tabs` stores pointers to the tab records.
 */
#include "views/sidebar/detail/agents_maps.hpp"

#include <type_traits>
#include <variant>

namespace views::sidebar::agents {

namespace {

// `decltype(*r)` is a reference to const, so without the decay the comparison would be false for
// terminal agents too.
template <typename Record>
constexpr bool is_shell_agent = std::is_same_v<std::decay_t<Record>, records::ShellAgent>;

}  // namespace

const std::string& agent_name(const AgentRef& agent) {
  // The lambda spells out its reference return type: a deduced one would be a copy, and the
  // function would return a reference to a temporary.
  return std::visit(
      [](const auto* r) -> const std::string& {
        if constexpr (is_shell_agent<decltype(*r)>) return r->pane_id;
        else return r->id;
      },
      agent);
}

// Null comes back only for a conversation without a tab.
const std::string* agent_tab_id(const AgentRef& agent) {
  return std::visit(
      [](const auto* r) -> const std::string* {
        if constexpr (is_shell_agent<decltype(*r)>) return &r->tab_id;
        else return r->tab ? &r->tab->id : nullptr;
      },
      agent);
}

std::unordered_set<std::string> collect_listed_parents(
    std::span<const AgentRef> agents, const std::unordered_map<std::string, const records::TabSummary*>& tabs,
    const std::unordered_map<std::string, std::string>& row_of_tab) {
  std::unordered_set<std::string> named;
  for (const auto& agent : agents) {
    const std::string* tab_id = agent_tab_id(agent);
    if (!tab_id) continue;
    const auto tab = tabs.find(*tab_id);
    if (tab == tabs.end() || !tab->second) continue;
    // Whichever creator id is present settles the name, even if no listed agent bears it; the tab
    // it was opened from is then not consulted.
    if (const auto& creator = tab->second->created_by; creator && (creator->conversation_id || creator->pane_id)) {
      named.insert(creator->conversation_id ? *creator->conversation_id : *creator->pane_id);
    } else if (tab->second->parent_tab_id) {
      if (const auto row = row_of_tab.find(*tab->second->parent_tab_id); row != row_of_tab.end()) named.insert(row->second);
    }
  }
  std::unordered_set<std::string> listed;
  if (named.empty()) return listed;
  // A creator may name an agent that is not in the list, so names are kept only if an agent here
  // has them. If tabs name "a" and "b" and only "a" is listed, the result is "a".
  for (const auto& agent : agents)
    if (named.contains(agent_name(agent))) listed.insert(agent_name(agent));
  return listed;
}

std::unordered_map<std::string, std::string> map_tab_ids_to_agents(std::span<const AgentRef> agents) {
  std::unordered_map<std::string, std::string> out;
  out.reserve(agents.size());
  for (const auto& agent : agents)
    std::visit(
        [&](const auto* r) {
          if constexpr (is_shell_agent<decltype(*r)>) out.insert_or_assign(r->tab_id, r->pane_id);
          else if (r->tab) out.insert_or_assign(r->tab->id, r->id);
        },
        agent);
  return out;
}

std::unordered_map<std::string, const records::TabSummary*> map_tab_ids_to_tabs(
    std::span<const records::SpaceSummary* const> spaces) {
  std::unordered_map<std::string, const records::TabSummary*> out;
  // Made at its size: a host of a hundred thousand tabs would otherwise move every entry a dozen
  // times as the table grows.
  std::size_t tabs = 0;
  // An id that occurs twice is counted twice, so the sum is an upper bound on the entries and the
  // table does not rehash while filling.
  for (const auto* space : spaces) tabs += space->tabs.size();
  out.reserve(tabs);
  for (const auto* space : spaces)
    for (const auto& tab : space->tabs) out.insert_or_assign(tab.id, &tab);
  return out;
}

}  // namespace views::sidebar::agents
