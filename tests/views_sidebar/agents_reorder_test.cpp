// The agents tab's order and groups after a poll: moving the agents whose status or space changed,
// and those that came or went, gives what ordering and grouping them all again gives, "By state"
// and "By space", over a second poll that puts it back too; a change it cannot follow (an agent
// started by another comes, one that started others goes, agents move in the list, a tied agent
// "By state") is left to the full ordering.
#include <gtest/gtest.h>

#include <algorithm>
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

using state::agent_order::AgentOrderSlot;
using records::AgentActivity;
using views::sidebar::AgentsModel;

struct Agent {
  std::string id;
  std::string space;
  AgentActivity activity;
  std::int64_t time;
  std::optional<std::string> parent;
};

// Four top-level spaces; the first has two child spaces ("s1a" holds two agents, so they stand
// under its header; "s1b" one, labelled with it). "s4" has no agent yet, and "s9" is in no family.
struct Host {
  std::vector<records::SpaceSummary> spaces;
  std::vector<state::agent_tree::SpaceFamily> families;
  Host() {
    for (const char* id : {"s1", "s2", "s3", "s4"}) {
      records::SpaceSummary space;
      space.id = id;
      space.name = std::string("space ") + id;
      spaces.push_back(space);
    }
    families.push_back({"s1", {{"s1", "main"}, {"s1a", "feature-a"}, {"s1b", "feature-b"}}});
    families.push_back({"s2", {{"s2", "space s2"}}});
    families.push_back({"s3", {{"s3", "space s3"}}});
    families.push_back({"s4", {{"s4", "space s4"}}});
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
  if (made.under) {
    EXPECT_EQ(moved.under, made.under);
  }
}

// c1 started c2 and c8, c6 started c7; c5 is the only agent of "s1b", c11 of "s3". None needs
// the user.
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
          {"c9", "s2", AgentActivity::Idle, 90, std::nullopt},
          {"c11", "s3", AgentActivity::Idle, 60, std::nullopt}};
}

Agent fresh(const char* id, const char* space, AgentActivity activity, std::int64_t time) {
  return {id, space, activity, time, std::nullopt};
}

void erase_agent(std::vector<Agent>& agents, const std::string& id) {
  std::erase_if(agents, [&](const Agent& a) { return a.id == id; });
}

// Whether two polls list the same agents, each in the same space, in the same order (the tab then
// only reads their statuses again).
bool same_agents(const std::vector<Agent>& a, const std::vector<Agent>& b) {
  return std::ranges::equal(a, b, [](const Agent& x, const Agent& y) { return x.id == y.id && x.space == y.space; });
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
      {"a new agent", [](auto& a) { a.push_back(fresh("c10", "s2", AgentActivity::Working, 200)); }, true, true},
      {"a new agent at the head of the list, every other one place on",
       [](auto& a) { a.insert(a.begin(), fresh("c10", "s1", AgentActivity::Idle, 105)); }, true, true},
      {"a new agent needs the user: a group of its own appears",
       [](auto& a) { a.insert(a.begin() + 4, fresh("c10", "s1a", AgentActivity::Blocked, 10)); }, true, true},
      {"a new agent of the time of another, after it in the list",
       [](auto& a) { a.push_back(fresh("c10", "s1", AgentActivity::Idle, 110)); }, true, true},
      {"an agent is gone: the only one of its child space", [](auto& a) { erase_agent(a, "c5"); }, true, true},
      {"an agent is gone and another came in its place",
       [](auto& a) { a[5] = fresh("c10", "s1b", AgentActivity::Idle, 150); }, true, true},
      {"a second agent joins the only one of a child space: both under its header",
       [](auto& a) { a.push_back(fresh("c10", "s1b", AgentActivity::Working, 300)); }, true, true},
      {"one of a child space's two agents is gone: the other stands alone, labelled",
       [](auto& a) { erase_agent(a, "c3"); }, true, true},
      {"the last agent of a space is gone, and its group with it", [](auto& a) { erase_agent(a, "c11"); }, true,
       true},
      {"a new agent starts the group of a space that had none",
       [](auto& a) { a.push_back(fresh("c10", "s4", AgentActivity::Idle, 400)); }, true, true},
      {"a new agent of a space in no family shows only by state",
       [](auto& a) { a.push_back(fresh("c10", "s9", AgentActivity::Working, 400)); }, true, true},
      {"the last agent of a space goes and a new one of another status comes",
       [](auto& a) {
         erase_agent(a, "c11");
         a.push_back(fresh("c10", "s3", AgentActivity::Working, 50));
       },
       true, true},
      {"several come and go while others change status",
       [](auto& a) {
         erase_agent(a, "c4");
         erase_agent(a, "c9");
         a.insert(a.begin() + 2, fresh("c10", "s2", AgentActivity::Blocked, 210));
         a.push_back(fresh("c12", "s4", AgentActivity::Working, 220));
         a.push_back(fresh("c13", "s1a", AgentActivity::Idle, 230));
         agent(a, "c0").activity = AgentActivity::Blocked;
         agent(a, "c3").activity = AgentActivity::Idle;
       },
       true, true},
      {"an agent moves to another space's group", [](auto& a) { agent(a, "c9").space = "s3"; }, true, true},
      {"an agent moves from a child space to the top of its family, changing status",
       [](auto& a) {
         agent(a, "c4").space = "s1";
         agent(a, "c4").activity = AgentActivity::Blocked;
       },
       true, true},
      {"an agent moves to a space of no family while another comes",
       [](auto& a) {
         agent(a, "c0").space = "s9";
         a.push_back(fresh("c10", "s2", AgentActivity::Idle, 120));
       },
       true, true},
      {"an agent that started another moves space, with it below",
       [](auto& a) { agent(a, "c6").space = "s4"; }, true, true},
      // What is left to the full ordering.
      {"a new agent started by another",
       [](auto& a) { a.push_back({"c10", "s2", AgentActivity::Working, 200, "c6"}); }, false, false},
      {"an agent that started others is gone", [](auto& a) { erase_agent(a, "c6"); }, false, false},
      {"an agent moves in the list", [](auto& a) { std::swap(a[0], a[9]); }, false, false},
      {"a new agent takes the name of one still listed",
       [](auto& a) { a.push_back(fresh("c4", "s2", AgentActivity::Idle, 10)); }, false, false},
      {"more agents come than a poll follows",
       [](auto& a) {
         for (int i = 0; i < 20; ++i) a.push_back({"n" + std::to_string(i), "s2", AgentActivity::Idle, i, std::nullopt});
       },
       false, false},
  };
  const Host host;
  // The tab's order from `from`, then a poll of `to`: moved in place where it can be, ordered
  // again otherwise, it gives what ordering all of `to` gives. Whether it was moved in place.
  const auto poll = [&](AgentsModel& moved, std::vector<AgentOrderSlot>& moved_saved, AgentsModel& made,
                        std::vector<AgentOrderSlot>& made_saved, const std::vector<Agent>& from,
                        const std::vector<Agent>& to, std::vector<records::ConversationSummary>& to_records,
                        std::vector<records::ConversationSummary>& made_records, bool by_space) {
    AgentsModel polled = model_of(host, to, to_records);
    polled.ordered = std::move(moved.ordered);
    polled.grouped_by_space = moved.grouped_by_space;
    polled.state_groups = std::move(moved.state_groups);
    polled.state_counts = std::move(moved.state_counts);
    polled.state_keys = std::move(moved.state_keys);
    polled.space_groups = std::move(moved.space_groups);
    polled.group_of_root = std::move(moved.group_of_root);
    polled.space_places = std::move(moved.space_places);
    bool in_place = false;
    if (same_agents(from, to)) {
      polled.linked = std::move(moved.linked);
      polled.under = std::move(moved.under);
      in_place = views::sidebar::reorder_agents(polled, moved_saved);
    } else {
      in_place = views::sidebar::follow_agents_change(polled, moved, moved_saved);
    }
    if (!in_place) views::sidebar::order_agents(polled, moved_saved, by_space);
    moved = std::move(polled);
    made = model_of(host, to, made_records);
    views::sidebar::order_agents(made, made_saved, by_space);
    expect_same_groups(moved, made);
    EXPECT_EQ(moved_saved, made_saved);
    return in_place;
  };
  for (const auto& c : cases) {
    for (const bool by_space : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (by_space ? " (by space)" : " (by state)"));
      std::vector<records::ConversationSummary> before_records, after_records, made_records, back_records,
          made_back_records;
      const auto before = first_poll();
      auto after = before;
      c.change(after);

      AgentsModel moved = model_of(host, before, before_records);
      std::vector<AgentOrderSlot> moved_saved;
      views::sidebar::order_agents(moved, moved_saved, by_space);
      std::vector<AgentOrderSlot> made_saved = moved_saved;
      AgentsModel made;
      const bool in_place =
          poll(moved, moved_saved, made, made_saved, before, after, after_records, made_records, by_space);
      EXPECT_EQ(in_place, by_space ? c.in_place_by_space : c.in_place_by_state);

      // The next poll puts it all back (those that came go, those that went come again, the
      // statuses and spaces are as before): both start from the order they have now.
      if (!in_place) continue;
      EXPECT_TRUE(poll(moved, moved_saved, made, made_saved, after, before, back_records, made_back_records, by_space));
    }
  }
}

}  // namespace

}  // namespace agents_reorder_test
