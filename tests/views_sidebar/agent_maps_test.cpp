#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "views/model/agent_tree/agent_rows.hpp"
#include "views/sidebar/detail/agents_maps.hpp"

namespace {

namespace agents = views::sidebar::agents;
using views::sidebar::AgentRef;

records::ConversationSummary conversation(std::string id, std::optional<std::string> tab) {
  records::ConversationSummary c;
  c.id = std::move(id);
  if (tab) {
    c.tab = records::ConversationTab{};
    c.tab->id = *tab;
  }
  return c;
}

records::ShellAgent terminal_agent(std::string pane, std::string tab) {
  records::ShellAgent a;
  a.pane_id = std::move(pane);
  a.tab_id = std::move(tab);
  return a;
}

TEST(SidebarAgentMaps, TabsOfTheListedAgents) {
  const std::vector<records::ConversationSummary> cs = {conversation("c1", "t1"), conversation("c2", std::nullopt),
                                                        conversation("c3", "t2")};
  const std::vector<records::ShellAgent> shells = {terminal_agent("p1", "t3"), terminal_agent("p2", "t2")};
  const std::vector<AgentRef> refs = {&cs[0], &cs[1], &cs[2], &shells[0], &shells[1]};

  // The conversation without a tab has no entry; the terminal agent listed after "c3" on the
  // same tab takes it.
  EXPECT_EQ(agents::map_tab_ids_to_agents(refs),
            (std::unordered_map<std::string, std::string>{{"t1", "c1"}, {"t2", "p2"}, {"t3", "p1"}}));
  EXPECT_TRUE(agents::map_tab_ids_to_agents({}).empty());
}

// Each agent finds the parent with the agents another could hang under as it finds it with every
// agent's name: a tab's creator listed or not, a creator's pane, a tab opened from another agent's
// tab, an agent that made its own tab, and agents in tabs no agent made or in none.
TEST(SidebarAgentMaps, TheListedParentsFindEachAgentsParentAsEveryNameDoes) {
  const auto tab = [](std::string id, std::optional<std::string> by_conversation, std::optional<std::string> by_pane,
                      std::optional<std::string> parent) {
    records::TabSummary t;
    t.id = std::move(id);
    if (by_conversation || by_pane) {
      t.created_by = records::Creator{};
      t.created_by->conversation_id = std::move(by_conversation);
      t.created_by->pane_id = std::move(by_pane);
    }
    t.parent_tab_id = std::move(parent);
    return t;
  };
  const std::vector<records::TabSummary> tab_list = {
      tab("t1", std::nullopt, std::nullopt, std::nullopt),   // no agent made it
      tab("t2", "c1", std::nullopt, std::nullopt),           // made by a listed conversation
      tab("t3", "gone", std::nullopt, std::nullopt),         // made by one not listed
      tab("t4", std::nullopt, "p1", std::nullopt),           // made by a terminal agent's pane
      tab("t5", std::nullopt, std::nullopt, "t2"),           // opened from the tab of "c2"
      tab("t6", std::nullopt, std::nullopt, "t-none"),       // opened from a tab no agent is in
      tab("t7", "c5", std::nullopt, "t1"),                   // its creator before the tab it came from
  };
  std::unordered_map<std::string, const records::TabSummary*> tabs;
  for (const auto& t : tab_list) tabs.emplace(t.id, &t);
  const std::vector<records::ConversationSummary> cs = {
      conversation("c1", "t1"), conversation("c2", "t2"), conversation("c3", "t3"), conversation("c4", "t5"),
      conversation("c5", "t7"), conversation("c6", std::nullopt), conversation("c7", "t6"), conversation("c8", "t-unlisted")};
  const std::vector<records::ShellAgent> shells = {terminal_agent("p1", "t1"), terminal_agent("p2", "t4")};
  std::vector<AgentRef> refs;
  for (const auto& c : cs) refs.emplace_back(&c);
  for (const auto& a : shells) refs.emplace_back(&a);
  const auto row_of_tab = agents::map_tab_ids_to_agents(refs);
  std::unordered_set<std::string> every;
  for (const auto& agent : refs) every.insert(agents::agent_name(agent));
  const auto listed = agents::collect_listed_parents(refs, tabs, row_of_tab);
  EXPECT_LT(listed.size(), every.size());
  std::size_t with_parent = 0;
  for (const auto& agent : refs) {
    const auto& name = agents::agent_name(agent);
    const auto* c = std::get_if<const records::ConversationSummary*>(&agent);
    const std::optional<std::string> tab_id =
        c ? ((*c)->tab ? std::optional((*c)->tab->id) : std::nullopt) : std::optional(std::get<const records::ShellAgent*>(agent)->tab_id);
    const auto whole = state::agent_tree::find_parent_agent(name, tab_id, tabs, row_of_tab, every);
    EXPECT_EQ(state::agent_tree::find_parent_agent(name, tab_id, tabs, row_of_tab, listed), whole) << name;
    with_parent += whole.has_value();
  }
  EXPECT_GE(with_parent, 3u) << "the table has agents with parents";
}

TEST(SidebarAgentMaps, TabsOfEveryListedSpaceTheLaterOfTwoWithOneIdWinning) {
  std::vector<records::SpaceSummary> spaces(2);
  spaces[0].tabs.resize(2);
  spaces[0].tabs[0].id = "a";
  spaces[0].tabs[1].id = "b";
  spaces[1].tabs.resize(1);
  spaces[1].tabs[0].id = "a";
  const std::vector<const records::SpaceSummary*> listed = {&spaces[0], &spaces[1]};
  const auto tabs = agents::map_tab_ids_to_tabs(listed);
  ASSERT_EQ(tabs.size(), 2u);
  EXPECT_EQ(tabs.at("a"), &spaces[1].tabs[0]);
  EXPECT_EQ(tabs.at("b"), &spaces[0].tabs[1]);
}

}  // namespace
