#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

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

TEST(SidebarAgentMaps, NamesAndTabsOfTheListedAgents) {
  const std::vector<records::ConversationSummary> cs = {conversation("c1", "t1"), conversation("c2", std::nullopt),
                                                        conversation("c3", "t2")};
  const std::vector<records::ShellAgent> shells = {terminal_agent("p1", "t3"), terminal_agent("p2", "t2")};
  const std::vector<AgentRef> refs = {&cs[0], &cs[1], &cs[2], &shells[0], &shells[1]};

  // Names join what the set already holds: a conversation by its id, a terminal agent by its pane.
  std::unordered_set<std::string> names = {"kept"};
  agents::extend_agent_name_set(refs, names);
  EXPECT_EQ(names, (std::unordered_set<std::string>{"kept", "c1", "c2", "c3", "p1", "p2"}));

  // The conversation without a tab has no entry; the terminal agent listed after "c3" on the
  // same tab takes it.
  EXPECT_EQ(agents::map_tab_ids_to_agents(refs),
            (std::unordered_map<std::string, std::string>{{"t1", "c1"}, {"t2", "p2"}, {"t3", "p1"}}));
  EXPECT_TRUE(agents::map_tab_ids_to_agents({}).empty());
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
