// The agents tab's order made on the background pool for a long list: what it makes, once moved
// into the model gathered on the UI thread, is what ordering the agents at once makes ("By state"
// and "By space", agents nested under the agent or tab that started them, a kept order honoured),
// and it reads nothing of the sidebar's own tabs and terminal agents, which may be replaced while
// it runs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "records/conversations.hpp"
#include "records/running.hpp"
#include "records/spaces.hpp"
#include "records/tabs.hpp"
#include "views/model/agent_status/agent_status.hpp"
#include "views/sidebar/detail/agents_model.hpp"
#include "views/sidebar/sidebar.hpp"

namespace agents_aside_test {

namespace {

using records::AgentActivity;
using views::sidebar::AgentsModel;
using views::sidebar::Sidebar;

constexpr std::size_t kAgents = views::sidebar::kAgentsOrderedAside + 400;

// A long host: conversations over a top-level space with two child spaces and two more spaces,
// every fifth in a listed tab started by the conversation before it, every seventh in a tab opened
// from the tab of the one before it, others in listed tabs that name neither; three terminal
// agents, one in a tab a conversation started.
struct Host {
  std::vector<records::SpaceSummary> spaces;
  std::vector<state::agent_tree::SpaceFamily> families;
  std::vector<records::ConversationSummary> conversations;
  std::vector<records::TabSummary> tabs;
  std::vector<records::ShellAgent> shell_agents;

  Host() {
    for (const char* id : {"s1", "s2", "s3"}) {
      records::SpaceSummary space;
      space.id = id;
      space.name = std::string("space ") + id;
      spaces.push_back(space);
    }
    families.push_back({"s1", {{"s1", "main"}, {"s1a", "feature-a"}, {"s1b", "feature-b"}}});
    families.push_back({"s2", {{"s2", "space s2"}}});
    families.push_back({"s3", {{"s3", "space s3"}}});
    const char* space_ids[] = {"s1", "s1a", "s1b", "s2", "s3"};
    const AgentActivity activities[] = {AgentActivity::Working, AgentActivity::Idle, AgentActivity::Blocked};
    conversations.reserve(kAgents);
    tabs.reserve(kAgents);
    for (std::size_t i = 0; i < kAgents; ++i) {
      records::ConversationSummary c;
      c.id = "c" + std::to_string(i);
      c.space_id = space_ids[i % 5];
      c.activity = activities[(i / 3) % 3];
      c.last_activity_at = static_cast<std::int64_t>((i * 7919) % 100'000);
      c.terminal_open = true;
      c.tab = records::ConversationTab{};
      c.tab->id = "t" + std::to_string(i);
      if (i % 3 == 0 && i % 5 != 0 && i % 7 != 0) {
        // A listed tab that names neither its maker nor a tab it came from.
        records::TabSummary tab;
        tab.id = c.tab->id;
        tab.space_id = c.space_id;
        tab.label = "plain";
        tabs.push_back(tab);
      } else if (i > 0 && (i % 5 == 0 || i % 7 == 0)) {
        records::TabSummary tab;
        tab.id = c.tab->id;
        tab.space_id = c.space_id;
        if (i % 5 == 0) {
          tab.created_by = records::Creator{};
          tab.created_by->conversation_id = "c" + std::to_string(i - 1);
        } else {
          tab.parent_tab_id = "t" + std::to_string(i - 1);
        }
        tabs.push_back(tab);
      }
      conversations.push_back(std::move(c));
    }
    for (int i = 0; i < 3; ++i) {
      records::ShellAgent a;
      a.space_id = i == 0 ? "s1" : "s2";
      a.tab_id = "shell-tab" + std::to_string(i);
      a.pane_id = "pane" + std::to_string(i);
      a.tool = "bash";
      a.activity = i == 1 ? AgentActivity::Blocked : AgentActivity::Working;
      shell_agents.push_back(a);
    }
    records::TabSummary started;
    started.id = "shell-tab0";
    started.space_id = "s1";
    started.created_by = records::Creator{};
    started.created_by->conversation_id = "c3";
    tabs.push_back(started);
  }

  // The model as the UI thread gathers it: the agents, the listings' tabs and spaces.
  AgentsModel gathered() const {
    AgentsModel model;
    for (const auto& c : conversations) model.agents.emplace_back(&c);
    for (const auto& a : shell_agents) model.agents.emplace_back(&a);
    for (const auto& tab : tabs) model.tabs.insert_or_assign(tab.id, &tab);
    model.families = families;
    for (const auto& space : spaces) model.space_of_id.emplace(space.id, &space);
    return model;
  }
};

void expect_same_model(const AgentsModel& aside, const AgentsModel& made) {
  EXPECT_EQ(aside.entries, made.entries);
  EXPECT_EQ(aside.ordered, made.ordered);
  EXPECT_EQ(aside.grouped_by_space, made.grouped_by_space);
  ASSERT_EQ(aside.state_groups.size(), made.state_groups.size());
  for (std::size_t g = 0; g < made.state_groups.size(); ++g) {
    EXPECT_EQ(aside.state_groups[g].name, made.state_groups[g].name);
    EXPECT_EQ(aside.state_groups[g].nodes, made.state_groups[g].nodes) << made.state_groups[g].name;
  }
  EXPECT_EQ(aside.state_counts, made.state_counts);
  EXPECT_EQ(aside.state_keys, made.state_keys);
  ASSERT_EQ(aside.space_groups.size(), made.space_groups.size());
  for (std::size_t g = 0; g < made.space_groups.size(); ++g) {
    const auto id_of = [](const views::sidebar::AgentSpaceGroup& group) { return group.space ? group.space->id : "none"; };
    EXPECT_EQ(id_of(aside.space_groups[g]), id_of(made.space_groups[g]));
    EXPECT_EQ(aside.space_groups[g].fold, made.space_groups[g].fold);
    EXPECT_EQ(aside.space_groups[g].nodes, made.space_groups[g].nodes) << made.space_groups[g].fold;
    EXPECT_EQ(aside.space_groups[g].keys, made.space_groups[g].keys) << made.space_groups[g].fold;
  }
  EXPECT_EQ(aside.group_of_root, made.group_of_root);
  EXPECT_EQ(aside.under, made.under);
}

TEST(SidebarAgentsAside, TheOrderMadeAsideIsTheOrderMadeAtOnceWhateverTheListsBecameMeanwhile) {
  Host host;
  // The order a first look at the agents left, kept by the tab: later orders honour it.
  std::vector<state::agent_order::AgentOrderSlot> kept;
  {
    AgentsModel first = host.gathered();
    first.entries = Sidebar::build_agent_order_entries(first.agents, first.tabs);
    for (auto& e : first.entries) e.time = -e.time;
    views::sidebar::order_agents(first, kept, false);
  }
  ASSERT_FALSE(kept.empty());
  for (const bool by_space : {false, true}) {
    SCOPED_TRACE(by_space ? "by space" : "by state");
    AgentsModel made = host.gathered();
    made.entries = Sidebar::build_agent_order_entries(made.agents, made.tabs);
    auto saved_at_once = kept;
    views::sidebar::order_agents(made, saved_at_once, by_space);
    // The host nests agents in both ways, in both groupings.
    std::size_t nested = 0;
    for (const auto& row : made.ordered) nested += row.depth > 0;
    ASSERT_GT(nested, kAgents / 5);

    Host moved_on = host;
    AgentsModel gathered = moved_on.gathered();
    auto ask = std::make_shared<views::sidebar::AgentsOrderAsk>(
        views::sidebar::make_agents_order_ask(gathered, moved_on.shell_agents, kept, by_space));
    // The UI thread replaces the listings' tabs and the terminal agents while the pool orders.
    for (auto& tab : moved_on.tabs) {
      tab.created_by.reset();
      tab.parent_tab_id.reset();
      tab.id = "gone";
    }
    for (auto& a : moved_on.shell_agents) a.pane_id = "gone";
    auto aside = views::sidebar::order_agents_aside(std::move(ask));
    views::sidebar::take_order_made_aside(gathered, aside);
    expect_same_model(gathered, made);
    EXPECT_EQ(aside.saved, saved_at_once);
  }
}

}  // namespace

}  // namespace agents_aside_test
