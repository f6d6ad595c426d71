#include "views/sidebar/detail/agents_maps.hpp"

#include <type_traits>
#include <variant>

namespace views::sidebar::agents {

namespace {

template <typename Record>
constexpr bool is_shell_agent = std::is_same_v<std::decay_t<Record>, records::ShellAgent>;

}  // namespace

const std::string& agent_name(const AgentRef& agent) {
  return std::visit(
      [](const auto* r) -> const std::string& {
        if constexpr (is_shell_agent<decltype(*r)>) return r->pane_id;
        else return r->id;
      },
      agent);
}

void extend_agent_name_set(std::span<const AgentRef> agents, std::unordered_set<std::string>& names) {
  for (const auto& agent : agents) names.insert(agent_name(agent));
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
  for (const auto* space : spaces)
    for (const auto& tab : space->tabs) out.insert_or_assign(tab.id, &tab);
  return out;
}

}  // namespace views::sidebar::agents
