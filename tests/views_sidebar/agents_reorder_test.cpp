// The agents tab's order and groups after a poll: moving the agents whose status changed gives
// what ordering and grouping them all again gives, "By state" and "By space", over a second poll
// too; a change it cannot follow (agents come or go, a tied agent "By state") is left to the full
// ordering.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "records/conversations.hpp"
#include "records/spaces.hpp"
#include "views/model/agent_status/agent_status.hpp"
#include "views/sidebar/detail/agents_model.hpp"

namespace agents_reorder_test {

namespace {

using views::order::agent_order::AgentPlacement;
using records::AgentActivity;
using views::sidebar::AgentsModel;

struct Agent {
  std::string id;
  std::string space;
  AgentActivity activity;
  std::int64_t time;
  std::optional<std::string> parent;
};

// Two top-level spaces; the first has two child spaces ("s1a" holds two agents, so they stand
// under its header; "s1b" one, labelled with it).
struct Host {
  std::vector<records::SpaceSummary> spaces;
  std::vector<state::agent_tree::SpaceFamily> families;
  Host() {
    for (const char* id : {"s1", "s2"}) {
      records::SpaceSummary space;
      space.id = id;
      space.name = std::string("space ") + id;
      spaces.push_back(space);
    }
    families.push_back({"s1", {{"s1", "main"}, {"s1a", "feature-a"}, {"s1b", "feature-b"}}});
    families.push_back({"s2", {{"s2", "space s2"}}});
  }
};

// The model the tab makes of these agents, its refs pointing into `records`.
AgentsModel model_of(const Host& host, const std::vector<Agent>& agents, std::vector<records::ConversationSummary>& records) {
  records.clear();
  for (const auto& a : agents) {
    records::ConversationSummary c;
    c.id = a.id;
    c.space_id = a.space;
    c.activity = a.activity;
    c.last_activity_at = a.time;
    c.terminal_open = true;
    records.push_back(c);
  }
  AgentsModel model;
  for (std::size_t i = 0; i < agents.size(); ++i) {
    model.agents.emplace_back(&records[i]);
    model.entries.push_back(
        {agents[i].id, agents[i].parent, agents[i].time, state::agent_status::live_rank(agents[i].activity)});
  }
  model.families = host.families;
  for (const auto& space : host.spaces) model.space_of_id.emplace(space.id, &space);
  return model;
}

void expect_same_groups(const AgentsModel& moved, const AgentsModel& made) {
  EXPECT_EQ(moved.ordered, made.ordered);
  ASSERT_EQ(moved.state_groups.size(), made.state_groups.size());
  for (std::size_t g = 0; g < made.state_groups.size(); ++g) {
    EXPECT_EQ(moved.state_groups[g].name, made.state_groups[g].name);
    EXPECT_EQ(moved.state_groups[g].nodes, made.state_groups[g].nodes) << made.state_groups[g].name;
  }
  EXPECT_EQ(moved.state_counts, made.state_counts);
  EXPECT_EQ(moved.state_keys, made.state_keys);
  ASSERT_EQ(moved.space_groups.size(), made.space_groups.size());
  for (std::size_t g = 0; g < made.space_groups.size(); ++g) {
    EXPECT_EQ(moved.space_groups[g].space, made.space_groups[g].space);
    EXPECT_EQ(moved.space_groups[g].fold, made.space_groups[g].fold);
    EXPECT_EQ(moved.space_groups[g].nodes, made.space_groups[g].nodes) << made.space_groups[g].fold;
    EXPECT_EQ(moved.space_groups[g].keys, made.space_groups[g].keys) << made.space_groups[g].fold;
  }
  EXPECT_EQ(moved.group_of_root, made.group_of_root);
}

// c1 started c2 and c8, c6 started c7; c5 is the only agent of "s1b". None needs the user.
std::vector<Agent> first_poll() {
  return {{"c0", "s1", AgentActivity::Working, 100, std::nullopt},
          {"c1", "s1", AgentActivity::Idle, 110, std::nullopt},
          {"c2", "s1", AgentActivity::Idle, 120, "c1"},
          {"c3", "s1a", AgentActivity::Working, 130, std::nullopt},
          {"c4", "s1a", AgentActivity::Idle, 140, std::nullopt},
          {"c5", "s1b", AgentActivity::Idle, 150, std::nullopt},
          {"c6", "s2", AgentActivity::Working, 160, std::nullopt},
          {"c7", "s2", AgentActivity::Working, 170, "c6"},
          {"c8", "s1", AgentActivity::Working, 180, "c1"},
          {"c9", "s2", AgentActivity::Idle, 90, std::nullopt}};
}

Agent& agent(std::vector<Agent>& agents, const std::string& id) {
  for (auto& a : agents)
    if (a.id == id) return a;
  throw std::out_of_range(id);
}

TEST(SidebarAgentsReorder, MovingTheChangedAgentsGivesTheFullOrderAndGroups) {
  struct Case {
    const char* name;
    void (*change)(std::vector<Agent>&);
    // Whether the rows are moved in place, "By state" and "By space"; otherwise all is ordered again.
    bool in_place_by_state, in_place_by_space;
  };
  const Case cases[] = {
      {"a root agent needs the user: a group of its own appears",
       [](auto& a) { agent(a, "c0").activity = AgentActivity::Blocked; }, true, true},
      {"a root agent goes idle, staying in its space",
       [](auto& a) { agent(a, "c3").activity = AgentActivity::Idle; }, true, true},
      {"only an agent's time changes: nothing moves", [](auto& a) { agent(a, "c4").time = 500; }, true, true},
      {"the only agent of a child space changes status",
       [](auto& a) { agent(a, "c5").activity = AgentActivity::Working; }, true, true},
      {"two agents of two spaces change at once",
       [](auto& a) {
         agent(a, "c0").activity = AgentActivity::Idle;
         agent(a, "c9").activity = AgentActivity::Working;
       },
       true, true},
      {"a started agent changes status among its siblings",
       [](auto& a) { agent(a, "c2").activity = AgentActivity::Working; }, false, true},
      {"an agent that started others changes status, with them below it",
       [](auto& a) { agent(a, "c1").activity = AgentActivity::Blocked; }, false, true},
      {"a new agent", [](auto& a) { a.push_back({"c10", "s2", AgentActivity::Working, 200, std::nullopt}); }, false, false},
      {"an agent is gone", [](auto& a) { a.erase(a.begin() + 5); }, false, false},
      {"an agent is gone and another came",
       [](auto& a) { a[5] = {"c10", "s1b", AgentActivity::Idle, 150, std::nullopt}; }, false, false},
  };
  const Host host;
  for (const auto& c : cases) {
    for (const bool by_space : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (by_space ? " (by space)" : " (by state)"));
      std::vector<records::ConversationSummary> before_records, after_records, made_records;
      const auto before = first_poll();
      auto after = before;
      c.change(after);

      // The tab's first order, then the poll: the same agents keep the order and groups in place.
      AgentsModel moved = model_of(host, before, before_records);
      std::vector<AgentPlacement> moved_saved;
      views::sidebar::order_agents(moved, moved_saved, by_space);
      AgentsModel polled = model_of(host, after, after_records);
      polled.ordered = std::move(moved.ordered);
      polled.grouped_by_space = moved.grouped_by_space;
      polled.state_groups = std::move(moved.state_groups);
      polled.state_counts = std::move(moved.state_counts);
      polled.state_keys = std::move(moved.state_keys);
      polled.space_groups = std::move(moved.space_groups);
      polled.group_of_root = std::move(moved.group_of_root);
      std::vector<AgentPlacement> made_saved = moved_saved;

      const bool in_place = views::sidebar::reorder_agents(polled, moved_saved);
      EXPECT_EQ(in_place, by_space ? c.in_place_by_space : c.in_place_by_state);
      if (!in_place) views::sidebar::order_agents(polled, moved_saved, by_space);

      AgentsModel made = model_of(host, after, made_records);
      views::sidebar::order_agents(made, made_saved, by_space);
      expect_same_groups(polled, made);
      EXPECT_EQ(moved_saved, made_saved);

      // The next poll puts the statuses back: both start from the order they have now.
      if (!in_place) continue;
      for (std::size_t i = 0; i < before.size(); ++i) {
        polled.entries[i].rank = state::agent_status::live_rank(before[i].activity);
        made.entries[i].rank = polled.entries[i].rank;
      }
      EXPECT_TRUE(views::sidebar::reorder_agents(polled, moved_saved));
      views::sidebar::order_agents(made, made_saved, by_space);
      expect_same_groups(polled, made);
      EXPECT_EQ(moved_saved, made_saved);
    }
  }
}

}  // namespace

}  // namespace agents_reorder_test
