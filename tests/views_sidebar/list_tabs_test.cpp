// The sidebar's list tabs in a window: the tab bar switches between the spaces and the agents
// tab, its right-click menu hides tabs and a hidden current tab gives way; the agents tab lists
// conversations and terminal agents by status; each free terminal has its row, which opens its
// page and has its own menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <limits>
#include <regex>

#include <fmt/format.h>

#include "views_sidebar/sidebar_listener.hpp"
#include "state/changes/changes.hpp"
#include "theme/theme.hpp"
#include "views/blocks/look.hpp"
#include "ui/kit/root.hpp"
#include "views/sidebar/detail/agents_model.hpp"
#include "views/sidebar/detail/list_tabs.hpp"
#include "views/sidebar/detail/row_wrapper.hpp"
#include "views/sidebar/sidebar.hpp"
#include "views/sidebar/workspace_loop.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder

namespace list_tabs_test {

namespace {

using namespace std::chrono_literals;
using views::sidebar::Sidebar;

TEST(SidebarListTabs, VisibleTabsAndTheTabShownWhenTheCurrentOneIsHidden) {
  using Hidden = std::vector<std::string>;
  struct Case {
    Hidden hidden;
    std::vector<std::uint8_t> visible;
    std::uint8_t current;
    std::uint8_t shown;
  };
  const Case cases[] = {
      {{}, {0, 1, 2, 3}, 2, 2},
      {{"spaces"}, {1, 2, 3}, 0, 1},
      {{"agents", "spaces"}, {2, 3}, 1, 2},
      {{"running"}, {0, 1, 2}, 3, 0},
      {{"other"}, {0, 1, 2, 3}, 3, 3},  // a key the sidebar does not know hides nothing
      {{"spaces", "agents", "pulls", "running"}, {}, 2, 0},
      {{}, {0, 1, 2, 3}, 9, 0},  // out of range: spaces
  };
  for (const auto& c : cases) {
    EXPECT_EQ(views::sidebar::list_visible_tabs(c.hidden), c.visible) << c.hidden.size();
    EXPECT_EQ(views::sidebar::resolve_shown_tab(c.current, c.hidden), c.shown) << int(c.current);
  }
}

// "By state": the top-level agents under their state's heading and mark, each with its subtree
// (whatever the state of the agents below it), conversations before terminal agents; a state
// without agents has no heading.
TEST(SidebarListTabs, AgentsGroupByStatusConversationsBeforeTerminalAgents) {
  std::vector<records::ConversationSummary> conversations(3);
  conversations[0].id = "c1", conversations[0].activity = records::AgentActivity::Idle;
  conversations[1].id = "c2", conversations[1].activity = records::AgentActivity::Blocked;
  conversations[2].id = "c3", conversations[2].activity = records::AgentActivity::Working;
  std::vector<records::ShellAgent> shells(2);
  shells[0].pane_id = "p1", shells[0].activity = records::AgentActivity::Blocked;
  shells[1].pane_id = "p2", shells[1].activity = records::AgentActivity::Idle;
  const auto agents = views::sidebar::Sidebar::collect_agent_refs(conversations, shells);
  ASSERT_EQ(agents.size(), 5u);
  EXPECT_TRUE(std::holds_alternative<const records::ConversationSummary*>(agents[2]));
  EXPECT_TRUE(std::holds_alternative<const records::ShellAgent*>(agents[3]));
  using state::agent_order::StatusRank;
  using Node = state::agent_tree::AgentTreeNode;
  // In the agent order: c2 with p2 started by it, c3, c1, p1.
  const std::vector<state::agent_order::OrderedAgent> rows = {{std::nullopt, 1, 0, StatusRank::Blocked},
                                                                     {std::nullopt, 4, 1, StatusRank::Idle},
                                                                     {std::nullopt, 2, 0, StatusRank::Working},
                                                                     {std::nullopt, 0, 0, StatusRank::Idle},
                                                                     {std::nullopt, 3, 0, StatusRank::Blocked}};
  const auto groups = views::sidebar::Sidebar::group_agents_by_status(rows);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].name, "Needs you");
  EXPECT_EQ(groups[1].name, "Working");
  EXPECT_EQ(groups[2].name, "Idle");
  // Each group's icon is the status mark of the activity it stands for.
  EXPECT_EQ(groups[0].activity, records::AgentActivity::Blocked);
  EXPECT_EQ(groups[1].activity, records::AgentActivity::Working);
  EXPECT_EQ(groups[2].activity, records::AgentActivity::Idle);
  EXPECT_EQ(groups[0].nodes, (std::vector<Node>{Node::agent(1, std::nullopt, {Node::agent(4)}), Node::agent(3)}));
  EXPECT_EQ(groups[1].nodes, (std::vector<Node>{Node::agent(2)}));
  EXPECT_EQ(groups[2].nodes, (std::vector<Node>{Node::agent(0)}));

  // Only working agents: one group, no empty headings; no agents: none.
  const auto working = views::sidebar::Sidebar::group_agents_by_status(std::vector<state::agent_order::OrderedAgent>{
      {std::nullopt, 2, 0, StatusRank::Working}});
  ASSERT_EQ(working.size(), 1u);
  EXPECT_EQ(working[0].name, "Working");
  EXPECT_TRUE(views::sidebar::Sidebar::group_agents_by_status({}).empty());
}

TEST(SidebarListTabs, AFoldedGroupCountsEveryAgentOfItsTreeByState) {
  std::vector<records::ConversationSummary> conversations(5);
  conversations[0].activity = records::AgentActivity::Working;
  conversations[1].activity = records::AgentActivity::Blocked;
  conversations[2].activity = records::AgentActivity::Idle;
  conversations[3].activity = records::AgentActivity::Idle;  // all its steps done, not seen yet
  conversations[3].steps = {records::ConversationStep{}, records::ConversationStep{}};
  for (auto& step : conversations[3].steps) step.done = true;
  conversations[4] = conversations[3];  // the same, but queued behind another
  conversations[4].waiting = records::AgentWaiting{};
  conversations[4].waiting->kind = records::WaitingKind::Queued;
  std::vector<records::ShellAgent> shells(1);
  shells[0].activity = records::AgentActivity::Working;
  const auto agents = views::sidebar::Sidebar::collect_agent_refs(conversations, shells);
  using Node = state::agent_tree::AgentTreeNode;
  // A sub-agent counts as its own row does; a space header counts nothing.
  const std::vector<Node> tree = {Node::agent(0, std::nullopt, {Node::agent(5)}), Node::agent(1),
                                  Node::space("w", "feat", {Node::agent(2), Node::agent(3)}), Node::agent(4)};
  records::AgentCounts expected;
  expected.working = 2;
  expected.blocked = 1;
  expected.done = 1;
  expected.idle = 2;
  EXPECT_EQ(views::sidebar::count_agent_statuses(tree, agents), expected);
}

TEST(SidebarListTabs, TabItemsCountAndWordWhatEachTabHolds) {
  using views::sidebar::tabs::TabItem;
  using Activity = records::AgentActivity;
  views_test::ViewHarness h;
  const auto colors = theme::get_or_build_current(h.app());
  const auto& c = *colors;
  const std::string agents_note = " (the number counts those that need you and those working)";
  const std::string pulls_note =
      " (the number counts what needs you: reviews asked of you, yours failing or with changes requested, yours "
      "ready to merge)";
  // What an item says, without its icon.
  struct Said {
    std::string id, tooltip;
    std::uint64_t count;
    theme::Color count_color;
    bool operator==(const Said&) const = default;
  };
  const auto said = [](const TabItem& item) { return Said{item.id, item.tooltip, item.count, item.count_color}; };
  views::wording::RequestWording prs;
  prs.capital_many = "Pull requests";
  prs.short_many = "PRs";
  struct Case {
    const char* name;
    std::vector<Activity> conversations, shells;
    std::uint8_t current;
    std::string tooltip;
    std::uint64_t count;
    const char* incomplete = "";  // empty once both lists of agents are in
  };
  const Case cases[] = {
      {"no agents", {}, {}, 1, "Agents", 0},
      {"one blocked", {Activity::Blocked}, {}, 0, "Agents \u00b7 1 needs you" + agents_note, 1},
      {"a mix over both lists", {Activity::Blocked, Activity::Working, Activity::Idle}, {Activity::Working, Activity::Blocked, Activity::Working}, 1,
       "Agents \u00b7 2 need you \u00b7 3 working \u00b7 1 idle" + agents_note, 5},
      {"working and idle", {Activity::Working, Activity::Idle, Activity::Working}, {}, 1, "Agents \u00b7 2 working \u00b7 1 idle" + agents_note, 2},
      {"only idle", {}, {Activity::Idle, Activity::Idle, Activity::Idle, Activity::Idle}, 2, "Agents \u00b7 4 idle" + agents_note, 0},
      // The agents known while a list is still coming (or after it failed) are only some of them.
      {"a list still coming", {}, {Activity::Working, Activity::Blocked}, 1, "Agents \u00b7 loading", 0, "loading"},
      {"nothing listed yet", {}, {}, 0, "Agents \u00b7 loading", 0, "loading"},
      {"a list that failed", {Activity::Working}, {}, 1, "Agents \u00b7 not all could be listed", 0, "not all could be listed"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<records::ConversationSummary> conversations(k.conversations.size());
    for (std::size_t i = 0; i < conversations.size(); ++i) conversations[i].activity = k.conversations[i];
    std::vector<records::ShellAgent> shells(k.shells.size());
    for (std::size_t i = 0; i < shells.size(); ++i) shells[i].activity = k.shells[i];
    const auto agents = views::sidebar::Sidebar::collect_agent_refs(conversations, shells);
    std::vector<TabItem> items;
    views::sidebar::tabs::build_tab_items(h.app(), {0, 1, 2, 3}, k.current, agents, k.incomplete, prs, std::nullopt, 0, 0, c, 100, items);
    ASSERT_EQ(items.size(), 4u);
    const auto& plain = k.current == 1 ? c.fg() : c.fg_subtle();
    EXPECT_EQ(said(items[1]), (Said{"tab-Agents", k.tooltip, k.count, plain}));
    // Spaces counts nothing; the requests and what runs count in the done colour whether chosen or not.
    EXPECT_EQ(said(items[0]), (Said{"tab-Spaces", "Spaces", 0, k.current == 0 ? c.fg() : c.fg_subtle()}));
    EXPECT_EQ(items[2].count_color, c.done());
    EXPECT_EQ(said(items[3]), (Said{"tab-Run", "Processes and containers \u00b7 0 running", 0, c.done()}));
  }

  // Before the requests have loaded their summary is "loading"; then the sidebar's own words.
  views::wording::RequestWording mrs;
  mrs.capital_many = "Merge requests";
  mrs.short_many = "MRs";
  std::vector<TabItem> items;
  views::sidebar::tabs::build_tab_items(h.app(), {2, 3}, 2, {}, "", mrs, std::nullopt, 3, 7, c, 100, items);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(said(items[0]), (Said{"tab-MRs", "Merge requests \u00b7 loading" + pulls_note, 3, c.done()}));
  EXPECT_EQ(said(items[1]), (Said{"tab-Run", "Processes and containers \u00b7 7 running", 7, c.done()}));
  views::wording::RequestWording updates;
  updates.capital_many = "Updates to review";
  updates.short_many = "Updates";
  items.clear();
  // A hidden tab gives no item; the others keep their order.
  views::sidebar::tabs::build_tab_items(h.app(), {0, 2}, 0, {}, "", updates, std::string("Nothing needs you"), 0, 0, c, 100, items);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].id, "tab-Spaces");
  EXPECT_EQ(said(items[1]), (Said{"tab-Updates", "Updates to review \u00b7 Nothing needs you" + pulls_note, 0, c.done()}));
}

constexpr const char* kSeed = R"({
  "workspaces": [{"id": "w1", "name": "Main", "spaceCount": 1}],
  "spaces": {"w1": {"groups": [], "order": [], "ungrouped": [
    {"id": "s1", "kind": "folder", "name": "api", "path": "/src/api", "tabCount": 0, "customIcon": false, "children": [],
     "agents": {"working": 1, "idle": 0, "blocked": 1}}]}},
  "conversations": [{"id": "c1", "seat": "claude:work", "agentSessionId": "sess-1", "spaceId": "s1",
                     "title": "Review the login form", "activity": "blocked", "terminalOpen": true, "lastActivityAt": 1,
                     "steps": [{"text": "Read the form", "done": true}, {"text": "Ask about the copy", "done": false, "current": true}]}],
  "shell-agents": [{"spaceId": "s1", "tabId": "t2", "paneId": "p9", "location": "2", "tool": "codex",
                    "activity": "working", "title": "Port the importer", "tabNumber": 2}],
  "terminals": [{"id": "ft1", "folder": "/src/api/", "title": "zsh"},
                {"id": "ft2", "folder": "/home/dana/scratch", "title": "htop", "tool": "htop"}]
})";

using Listener = views_test::SidebarListener;

class SidebarListTabsView : public views_test::SidebarTest {
 protected:
  void open(const char* seed, std::size_t conversations = 1) {
    show(seed);
    EXPECT_TRUE(h.run_until([&] {
      window->draw();
      return sidebar().has_space_listing() && sidebar().shell_agents_loaded && window->find("free-terminal-ft2").has_value() &&
             sidebar().conversations().size() == conversations;
    }));
  }
  // The window, without waiting for what the host lists.
  void show(const char* seed) {
    EXPECT_TRUE(h.host.seed(seed));
    // The sidebar inside the window's root, which draws the dialogs.
    open_sidebar({264, 640}, prefs_file());
    listener = h.app().new_view<Listener>([&](ui::Context<Listener>& cx) { return Listener(view, cx); });
  }


  // A host listing a hundred thousand agents or requests: the tab builds the rows near sight, the
  // others stand in at their height, and scrolled far down the rows there come in.
  void expect_rows_near_sight_only(const char* tab, const std::string& prefix, const std::string& last) {
    click(tab);
    const auto built = [&] {
      std::size_t n = 0;
      for (const auto& e : w().all()) n += e.id.starts_with(prefix) && !e.id.ends_with("-menu");
      return n;
    };
    w().draw();
    EXPECT_GT(built(), 0u) << tab;
    EXPECT_LT(built(), 500u) << tab;
    EXPECT_FALSE(w().find(last)) << tab;
    const auto area = w().bounds("sidebar-scroll");
    ASSERT_TRUE(area);
    w().scroll_pixels(area->center(), {0, -2'000'000});
    ASSERT_TRUE(h.run_until([&] {
      w().draw();
      for (const auto& e : w().all())
        if (!e.culled && e.id.starts_with(prefix) && e.bounds.top() > area->top() && e.bounds.bottom() < area->bottom())
          return true;
      return false;
    })) << tab;
    EXPECT_LT(built(), 500u) << tab;
  }

  ui::View<Listener> listener;
};

TEST_F(SidebarListTabsView, EachTabSaysInItsTooltipWhatItCounts) {
  // The workspace's requests: none of them.
  h.host.route("GET", "/api/pull-requests", [](const test_support::Request&) { return test_support::Response::json("[]"); });
  open(kSeed);
  const auto tip_of = [&](const std::string& tab, const std::string& text) {
    const auto b = w().bounds(tab);
    EXPECT_TRUE(b) << tab;
    if (!b) return false;
    // The pointer comes onto the tab afresh: a press under it had put its tooltip away.
    w().mouse_move({2, 600});
    w().draw();
    w().mouse_move(b->center());
    const bool shown = h.run_until_text_shown(w(), text);
    w().mouse_move({2, 600});
    w().draw();
    return shown;
  };
  // One agent needs the user and one works: both are counted.
  EXPECT_TRUE(tip_of("tab-Agents",
                     "Agents \u00b7 1 needs you \u00b7 1 working (the number counts those that need you and those working)"));
  EXPECT_TRUE(w().find_text("2"));
  EXPECT_TRUE(tip_of("tab-Run", "Processes and containers \u00b7 0 running"));
  const std::string note =
      " (the number counts what needs you: reviews asked of you, yours failing or with changes requested, yours ready "
      "to merge)";
  ASSERT_TRUE(h.run_until([&] { return sidebar().describe_pull_request_needs().has_value(); }));
  EXPECT_TRUE(tip_of("tab-PRs", "Pull requests \u00b7 Nothing needs you" + note));
}

// The tabs share the bar's width equally, icons with their counts written whole, and stay within
// the bar at any width; choosing another tab moves none of them.
TEST_F(SidebarListTabsView, TheTabsShareTheBarEquallyAndStayWithinIt) {
  open(kSeed);
  const char* const tabs[] = {"tab-Spaces", "tab-Agents", "tab-PRs", "tab-Run"};
  const auto equal_within = [&] {
    w().draw();
    const auto bar = w().bounds("sidebar-tabs");
    if (!bar) return false;
    std::optional<float> width;
    for (const char* id : tabs) {
      const auto b = w().bounds(id);
      if (!b || b->left() < bar->left() - 0.5f || b->right() > bar->right() + 0.5f) return false;
      if (width && std::abs(*width - b->size.width) > 0.5f) return false;
      width = b->size.width;
    }
    return true;
  };
  EXPECT_TRUE(equal_within());
  // The bar draws no label of its own: the tooltips name the tabs.
  EXPECT_FALSE(views_test::text_within(w(), "tab-Agents").find("Agents") != std::string::npos);
  EXPECT_EQ(views_test::text_within(w(), "tab-Agents"), "2");
  for (const float width : {190.f, 264.f, 420.f}) {
    SCOPED_TRACE(width);
    w().resize({width, 640});
    ASSERT_TRUE(h.run_until(equal_within));
    std::vector<std::optional<ui::Bounds>> before;
    for (const char* id : tabs) before.push_back(w().bounds(id));
    click("tab-Run");
    ASSERT_TRUE(h.run_until(equal_within));
    for (std::size_t i = 0; i < std::size(tabs); ++i) EXPECT_EQ(w().bounds(tabs[i]), before[i]) << tabs[i];
    click("tab-Spaces");
  }
}

// A terminal agents' list that fails is said on the Agents tab, over the agents it has (those of
// the conversations, and the terminal agents of an earlier list), with a Retry; however it fails.
// Without the list of spaces a tab's agents, requests and running work are unknown, not none:
// each tab says the list could not be read, with the Spaces tab's Retry, never its empty state.
TEST_F(SidebarListTabsView, UnreadableSpacesAreSaidInEachListTabInsteadOfItsEmptyState) {
  ASSERT_EQ(h.host.set_faults("GET /api/spaces=truncated"), "");
  // The host lists what runs (nothing), so the Run tab has no failure of its own to tell.
  std::string seed = kSeed;
  seed.insert(1, R"("running": {"w1": {"spaces": []}},)");
  show(seed.c_str());
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return sidebar().spaces_error().has_value() && sidebar().conversations_listed();
  }));
  struct Case {
    const char* tab;
    std::string id;
    const char* empty;
  };
  const Case cases[] = {
      {"tab-Agents", "agents", "agents-empty"},
      {"tab-PRs", "pulls", "pulls-empty"},
      {"tab-Run", "running", "running-empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tab);
    click(c.tab);
    ASSERT_TRUE(h.run_until([&] {
      w().draw();
      return w().find(c.id + "-spaces-error-retry").has_value();
    }));
    const std::string said = views_test::text_within(w(), c.id + "-spaces-error");
    EXPECT_EQ(said, "Could not load the spaces: the host's answer could not be read.");
    EXPECT_FALSE(w().find(c.empty));
  }
  // Its Retry asks again, and the tab shows what the spaces bring.
  ASSERT_EQ(h.host.set_faults(""), "");
  click("running-spaces-error-retry");
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return sidebar().has_space_listing() && !w().find("running-spaces-error").has_value();
  }));
}

TEST_F(SidebarListTabsView, AFailedTerminalAgentsListIsSaidOverTheAgentsShown) {
  struct Case {
    const char* fault;
    const char* said;
  };
  const Case cases[] = {
      {"status:503", "Could not load the terminal agents: the host ran into an error (Service unavailable)."},
      {"truncated", "Could not load the terminal agents: the host's answer could not be read."},
      {"wrong-types", "Could not load the terminal agents: the host's answer could not be read."},
      {"not-json", "Could not load the terminal agents: the host's answer could not be read."},
  };
  open(kSeed);
  click("tab-Agents");
  ASSERT_TRUE(w().find("shell-agent.p9"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    ASSERT_EQ(h.host.set_faults(std::string("GET /api/shell-agents=") + c.fault), "");
    state::changes::bump(state::changes::ChangeTopic::shell_agents);
    ASSERT_TRUE(h.run_until([&] {
      w().draw();
      return w().find("shell-agents-retry").has_value();
    }));
    EXPECT_EQ(views_test::text_within(w(), "shell-agents-error"), c.said);
    // What the sidebar had stays.
    EXPECT_TRUE(w().find("shell-agent.p9"));
    EXPECT_TRUE(w().find("conversation.c1"));
    ASSERT_EQ(h.host.set_faults(""), "");
    click("shell-agents-retry");
    ASSERT_TRUE(h.run_until([&] {
      w().draw();
      return !w().find("shell-agents-error").has_value();
    }));
    EXPECT_TRUE(w().find("shell-agent.p9"));
  }
}

// Each list tab comes back where it was left: a scroll down the spaces leaves the agents at their
// top, and the spaces are found where they were after a visit to the agents.
TEST_F(SidebarListTabsView, EachTabKeepsItsOwnPlaceInTheScrollingColumn) {
  open(kSeed);
  w().resize(ui::Size{264, 240});
  w().draw();
  const auto column = w().bounds("sidebar-scroll");
  ASSERT_TRUE(column);
  for (int i = 0; i < 6; ++i) {
    w().scroll_lines(column->center(), ui::Point{0, -10});
    w().draw();
  }
  const auto row = w().bounds("free-terminal-ft2");
  ASSERT_TRUE(row);
  ASSERT_LT(row->top(), column->bottom()) << "the row scrolled into sight";
  click("tab-Agents");
  const auto head = w().bounds("agents.state.Needs you");
  ASSERT_TRUE(head);
  EXPECT_LT(head->top(), column->top() + 80) << "the agents start at their top";
  click("tab-Spaces");
  const auto back = w().bounds("free-terminal-ft2");
  ASSERT_TRUE(back);
  EXPECT_FLOAT_EQ(back->top(), row->top());
}

// The agents tab keeps what it made of the lists until one of them changes: the same
// conversations listed again leave the list in place, and a conversation that changed its state
// or a terminal agent that left shows at the next frame, in either grouping.
TEST_F(SidebarListTabsView, TheAgentsTabFollowsEachChangedListAndKeepsAnEqualOne) {
  open(kSeed);
  click("tab-Agents");
  ASSERT_TRUE(w().find("agents.state.Needs you"));
  ASSERT_TRUE(w().find("shell-agent.p9"));
  // The list itself is kept, not its address: a list made later may be placed where a freed one was.
  const auto held = sidebar().shared_conversations();
  const auto again = sidebar().conversations();
  (void)view.update(h.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) { s.apply_conversations(again, cx); });
  EXPECT_EQ(sidebar().shared_conversations(), held) << "an equal list replaced the one held";

  // A list of the same agents where one changed its state, with no pass of the listings between:
  // the agent goes to its new state's group, and back.
  const struct {
    records::AgentActivity activity;
    const char* head;
    const char* gone;
  } states[] = {{records::AgentActivity::Working, "agents.state.Working", "agents.state.Needs you"},
                {records::AgentActivity::Blocked, "agents.state.Needs you", nullptr}};
  for (const auto& c : states) {
    auto listed = sidebar().conversations();
    listed.at(0).activity = c.activity;
    (void)view.update(h.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) { s.apply_conversations(listed, cx); });
    ASSERT_TRUE(h.run_until([&] {
      w().draw();
      return (!c.gone || !w().find(c.gone)) && w().find(c.head);
    })) << c.head;
    const auto head = w().bounds(c.head);
    const auto row = w().bounds("conversation.c1");
    const auto shell = w().bounds("shell-agent.p9");
    ASSERT_TRUE(head && row && shell) << c.head;
    EXPECT_LT(head->top(), row->top()) << c.head;
    // Working, it stands with the terminal agent, the newer to the state in front; waiting for
    // the user, it comes first again.
    EXPECT_LT(row->top(), shell->top()) << c.head;
  }

  click("agents-sort-by-space");
  ASSERT_TRUE(w().find("agents.group.s1"));
  // The host's conversation no longer waits for the user: it works.
  const std::string changed = std::regex_replace(std::string(kSeed), std::regex(R"("activity": "blocked")"), R"("activity": "working")");
  ASSERT_TRUE(h.host.seed(changed));
  (void)view.update(h.app(), [](Sidebar& s, ui::Context<Sidebar>& cx) { s.refresh(cx); });
  ASSERT_TRUE(h.run_until([&] { return sidebar().conversations().at(0).activity == records::AgentActivity::Working; }));
  click("agents-sort-by-state");
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return !w().find("agents.state.Needs you") && w().find("agents.state.Working");
  }));
  EXPECT_NE(sidebar().shared_conversations(), held);
  EXPECT_TRUE(w().find("conversation.c1"));

  // The terminal agent leaves the host's list, and the tab.
  h.host.set_records("shell-agents", "[]");
  state::changes::bump(state::changes::ChangeTopic::shell_agents);
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return !w().find("shell-agent.p9");
  }));
  EXPECT_TRUE(w().find("conversation.c1"));
}

// A new list made ready on the background pool beside the one held (as the sidebar's call makes
// it) leaves the sidebar as the same list taken in whole on the UI thread does: the agents shown
// and their rows, the agents waiting for the user, the space's finished count; whether agents
// change state, come, go, or move between a listed space and one not listed.
TEST_F(SidebarListTabsView, AListMadeReadyBesideTheOneHeldShowsWhatTheWholeListShows) {
  open(kSeed);
  click("tab-Agents");
  using Conversations = std::vector<records::ConversationSummary>;
  Conversations base = sidebar().conversations();
  const auto add = [&](const char* id, const char* space, records::AgentActivity activity, bool finished) {
    auto c = base.front();
    c.id = id, c.space_id = space, c.activity = activity, c.title = id;
    c.steps = {{"Step", finished, false}};
    base.push_back(std::move(c));
  };
  add("c2", "s1", records::AgentActivity::Working, false);
  add("c3", "s-unlisted", records::AgentActivity::Blocked, false);
  add("c4", "s1", records::AgentActivity::Idle, true);
  const auto at = [](Conversations& l, const char* id) -> records::ConversationSummary& {
    return *std::ranges::find(l, std::string(id), &records::ConversationSummary::id);
  };
  using Change = std::function<void(Conversations&)>;
  const struct {
    const char* what;
    Change change;
  } cases[] = {
      {"a state changes", [&](Conversations& l) { at(l, "c2").activity = records::AgentActivity::Blocked; }},
      {"a title changes", [&](Conversations& l) { at(l, "c2").title = "Renamed"; }},
      {"a terminal closes", [&](Conversations& l) { at(l, "c1").terminal_open = false; }},
      {"a finished agent is seen", [&](Conversations& l) { at(l, "c4").seen = true; }},
      {"an agent goes to a space not listed", [&](Conversations& l) { at(l, "c2").space_id = "s-unlisted"; }},
      {"an agent comes from a space not listed", [&](Conversations& l) { at(l, "c3").space_id = "s1"; }},
      {"an agent comes", [&](Conversations& l) {
         auto c = at(l, "c4");
         c.id = "c5";
         l.insert(l.begin(), std::move(c));
       }},
      {"an agent goes", [&](Conversations& l) { std::erase_if(l, [](const auto& c) { return c.id == "c1"; }); }},
  };
  struct Seen {
    std::vector<std::string> shown, rows;
    std::set<std::string> blocked;
    std::uint32_t done = 0;
    bool operator==(const Seen&) const = default;
  };
  const auto observe = [&] {
    Seen seen;
    for (const auto& agent : sidebar().collect_shown_agents())
      if (const auto* c = std::get_if<const records::ConversationSummary*>(&agent)) seen.shown.push_back((*c)->id);
    seen.blocked = {sidebar().blocked_keys().ids().begin(), sidebar().blocked_keys().ids().end()};
    seen.done = sidebar().space_listing()->ungrouped.at(0).agents.done;
    std::vector<std::pair<float, std::string>> rows;
    for (const auto& e : w().all())
      if (e.id.starts_with("conversation.") && e.id.find('.', 13) == std::string::npos) rows.emplace_back(e.bounds.top(), e.id);
    std::ranges::sort(rows);
    for (auto& [top, id] : rows) seen.rows.push_back(std::move(id));
    return seen;
  };
  const auto apply = [&](auto list) {
    (void)view.update(h.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) { s.apply_conversations(std::move(list), cx); });
    w().draw();
  };
  for (const char* grouping : {"agents-sort-by-state", "agents-sort-by-space"}) {
    click(grouping);
    const char* other = std::string_view(grouping) == "agents-sort-by-state" ? "agents-sort-by-space" : "agents-sort-by-state";
    for (const auto& c : cases) {
      apply(core::Result<Conversations>(base));
      auto after = base;
      c.change(after);
      apply(core::Result<views::sidebar::PreparedConversations>(
          views::sidebar::prepare_conversations(after, sidebar().conversations_base())));
      const Seen followed = observe();
      // The same list taken in whole, its order made again from the start.
      apply(core::Result<Conversations>(Conversations{}));
      apply(core::Result<Conversations>(after));
      click(other);
      click(grouping);
      EXPECT_EQ(followed, observe()) << grouping << ": " << c.what;
      EXPECT_FALSE(followed.rows.empty()) << grouping << ": " << c.what;
    }
  }
}

// A conversation's side text (its space, grouped by state) is cut at 45 % of its row, so that a
// long space name leaves the agent's own label in sight.
TEST_F(SidebarListTabsView, ALongSideTextTakesAtMostItsShareOfTheRow) {
  std::string seed = kSeed;
  const std::string name = R"("name": "api")";
  const auto at = seed.find(name);
  ASSERT_NE(at, std::string::npos);
  const std::string long_name = "a space whose name runs on far past the row";
  seed.replace(at, name.size(), "\"name\": \"" + long_name + "\"");
  open(seed.c_str());
  click("tab-Agents");
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find("conversation.c1").has_value() && w().find_text(long_name).has_value();
  }));
  const auto row = w().bounds("conversation.c1");
  const auto side = w().find_text(long_name);
  const auto label = w().find_text("Review the login form");
  ASSERT_TRUE(row && side && label);
  // The text element may be as wide as the whole name; what shows is its clip.
  const float shown = std::min(side->bounds.right(), row->right()) - side->bounds.left();
  EXPECT_LE(shown, row->size.width * 0.45f + 0.5f);
  EXPECT_GT(shown, 0.0f);
  EXPECT_LT(label->bounds.left(), side->bounds.left());
}

TEST_F(SidebarListTabsView, TheTabBarSwitchesToTheAgentsByStatus) {
  open(kSeed);
  for (const char* id : {"sidebar-tabs", "tab-Spaces", "tab-Agents", "tab-PRs", "tab-Run"})
    EXPECT_TRUE(w().find(id)) << id;
  EXPECT_EQ(sidebar().tab(), 0);
  save_both("list-tabs-spaces");

  click("tab-Agents");
  EXPECT_EQ(sidebar().tab(), 1);
  EXPECT_FALSE(w().find("home"));
  ASSERT_TRUE(w().find("agents.state.Needs you"));
  ASSERT_TRUE(w().find("agents.state.Working"));
  EXPECT_FALSE(w().find("agents.state.Idle"));
  const auto blocked = w().bounds("conversation.c1");
  const auto working = w().bounds("shell-agent.p9");
  ASSERT_TRUE(blocked && working);
  EXPECT_LT(blocked->top(), working->top());
  EXPECT_TRUE(w().find_text("Port the importer"));
  EXPECT_TRUE(w().find_text("Review the login form"));
  // Grouped by state, rows of many spaces stand together: a conversation names its space; a
  // terminal agent says what it is and where it was started.
  const auto shows_in = [&](const std::string& row, const std::string& text) {
    w().draw();
    const auto box = w().bounds(row);
    for (const auto& e : w().all())
      if (box && e.text == text && box->contains(e.bounds.center())) return true;
    return false;
  };
  const std::string started = "Port the importer \u00b7 started in terminal 2";
  EXPECT_TRUE(shows_in("shell-agent.p9", started));
  EXPECT_FALSE(shows_in("shell-agent.p9", "api"));
  EXPECT_TRUE(shows_in("conversation.c1", "api"));
  EXPECT_TRUE(w().find("glyph.shell-agent.p9"));
  save_both("list-tabs-agents");

  // By space: the same agents under their space, a terminal agent naming its tab.
  click("agents-sort-by-space");
  EXPECT_FALSE(w().find("agents.state.Needs you"));
  ASSERT_TRUE(w().find("agents.group.s1"));
  EXPECT_TRUE(w().find("conversation.c1"));
  EXPECT_TRUE(w().find("shell-agent.p9"));
  EXPECT_TRUE(shows_in("shell-agent.p9", started));
  EXPECT_FALSE(shows_in("shell-agent.p9", "api"));
  // A space's header stands for all its agents: it opens the space's canvas, at no tab.
  listener.update(h.app(), [](Listener& l, auto&) { l.events.clear(); });
  click("agents.group.open.s1");
  ASSERT_TRUE(h.run_until([&] { return !listener.read(h.app()).events.empty(); }));
  const auto* on_canvas = std::get_if<views::sidebar::event::OpenSpace>(&listener.read(h.app()).events[0].event);
  ASSERT_TRUE(on_canvas);
  EXPECT_EQ(on_canvas->space.id, "s1");
  EXPECT_TRUE(on_canvas->canvas);
  EXPECT_FALSE(on_canvas->tab || on_canvas->pane || on_canvas->conversation);
  EXPECT_EQ(view.read(h.app()).shown_location(), std::optional(views::PageLocation{views::page_location::Space{"s1"}}));
  click("agents-sort-by-state");
  EXPECT_TRUE(w().find("agents.state.Needs you"));

  // The "Agents" row opens the agents list.
  click("tab-page-Agents");
  bool listed = false;
  for (const auto& e : listener.read(h.app()).events)
    if (const auto* o = std::get_if<views::sidebar::event::OpenPage>(&e.event))
      listed = o->location == views::PageLocation{views::page_location::List{views::ListingKind::agents}};
  EXPECT_TRUE(listed);

  // A terminal agent's row opens its space at its tab (the tab shows its own pane); an agent
  // whose space the sidebar does not list opens nothing.
  click("shell-agent.p9");
  bool opened = false;
  for (const auto& e : listener.read(h.app()).events)
    if (const auto* o = std::get_if<views::sidebar::event::OpenSpace>(&e.event))
      opened = o->space.id == "s1" && o->tab == std::optional<std::string>("t2") && !o->pane;
  EXPECT_TRUE(opened);
  listener.update(h.app(), [](Listener& l, auto&) { l.events.clear(); });
  view.update(h.app(), [](Sidebar& s, ui::Context<Sidebar>& cx) { s.open_tree_row_space("s9", "t1", cx); });
  EXPECT_TRUE(listener.read(h.app()).events.empty());

  // Selected while its space shows at its tab, and only then.
  const views::ui::Look look(h.app());
  const auto fill = [&] {
    w().draw();
    const auto row = w().find("tree-row.shell-agent.p9");
    return row && row->style && row->style->background ? std::optional(row->style->background->color) : std::nullopt;
  };
  for (const char* tab : {"t2", "t1"}) {
    view.update(h.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) {
      s.set_shown_location(views::PageLocation{views::page_location::Space{"s1"}}, cx);
      s.set_active_tab(std::string(tab), std::nullopt, cx);
    });
    EXPECT_EQ(fill(), std::string(tab) == "t2" ? std::optional(views::ui::hsla(look.c().hover())) : std::nullopt) << tab;
  }
  // Storing the selection again: the same space keeps the tab it shows; another place forgets it.
  const struct {
    views::PageLocation stored;
    bool lit;
  } again[] = {
      {views::PageLocation{views::page_location::Space{"s1"}}, true},
      {views::PageLocation{views::page_location::Space{"s1a"}}, false},
      {views::PageLocation{views::page_location::Home{}}, false},
  };
  for (const auto& c : again) {
    view.update(h.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) {
      s.set_shown_location(views::PageLocation{views::page_location::Space{"s1"}}, cx);
      s.set_active_tab(std::string("t2"), std::nullopt, cx);
    });
    view.update(h.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) { s.set_shown_location(c.stored, cx); });
    view.update(h.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) {
      s.set_shown_location(views::PageLocation{views::page_location::Space{"s1"}}, cx);
    });
    EXPECT_EQ(fill(), c.lit ? std::optional(views::ui::hsla(look.c().hover())) : std::nullopt);
  }
  // A middle press opens its place in a new tab.
  listener.update(h.app(), [](Listener& l, auto&) { l.events.clear(); });
  const auto at = w().bounds("shell-agent.p9")->center();
  w().mouse_move(at);
  w().mouse_down(at, ui::MouseButton::Middle);
  w().mouse_up(at, ui::MouseButton::Middle);
  ASSERT_TRUE(h.run_until([&] { return !listener.read(h.app()).events.empty(); }));
  const auto* in_new_tab = std::get_if<views::sidebar::event::OpenSpaceInNewTab>(&listener.read(h.app()).events[0].event);
  ASSERT_TRUE(in_new_tab);
  EXPECT_EQ(in_new_tab->space, "s1");
  EXPECT_EQ(in_new_tab->tab, std::optional<std::string>("t2"));
  EXPECT_EQ(in_new_tab->pane, std::optional<std::string>("p9"));
}

// c2's tab was opened from c1's, so c2 hangs under c1; c3 and c4 run in the worktree s1a, c5
// alone in the worktree s1b.
constexpr const char* kTreeSeed = R"({
  "workspaces": [{"id": "w1", "name": "Main", "spaceCount": 1}],
  "spaces": {"w1": {"groups": [], "order": [], "ungrouped": [
    {"id": "s1", "kind": "folder", "name": "api", "path": "/src/api", "tabCount": 2, "customIcon": false,
     "agents": {"working": 3, "idle": 1, "blocked": 1},
     "tabs": [{"id": "t1", "spaceId": "s1", "number": 1, "label": "1", "panes": [], "layout": {"kind": "pane", "paneId": "p1"}},
              {"id": "t2", "spaceId": "s1", "number": 2, "label": "2", "panes": [], "layout": {"kind": "pane", "paneId": "p2"},
               "parentTabId": "t1"}],
     "children": [
       {"id": "s1a", "kind": "worktree", "name": "login-fix", "path": "/src/api/.wt/login-fix", "tabCount": 2,
        "customIcon": false, "children": [], "agents": {"working": 0, "idle": 1, "blocked": 1},
        "git": {"branch": "fix/login", "repoName": "api", "isRoot": false, "linkedWorktree": true}},
       {"id": "s1b", "kind": "worktree", "name": "docs-pass", "path": "/src/api/.wt/docs-pass", "tabCount": 1,
        "customIcon": false, "children": [], "agents": {"working": 1, "idle": 0, "blocked": 0},
        "git": {"branch": "docs/pass", "repoName": "api", "isRoot": false, "linkedWorktree": true}}]}]}},
  "conversations": [
    {"id": "c1", "seat": "claude:work", "agentSessionId": "sess-1", "spaceId": "s1", "title": "Plan the release",
     "activity": "working", "terminalOpen": true, "lastActivityAt": 5, "tab": {"id": "t1", "number": 1, "label": "1", "labelSource": "number", "pane": 0}, "steps": []},
    {"id": "c2", "seat": "claude:work", "agentSessionId": "sess-2", "spaceId": "s1", "title": "Write the notes",
     "activity": "working", "terminalOpen": true, "lastActivityAt": 4, "tab": {"id": "t2", "number": 2, "label": "2", "labelSource": "number", "pane": 0}, "steps": []},
    {"id": "c3", "seat": "claude:work", "agentSessionId": "sess-3", "spaceId": "s1a", "title": "Fix the login",
     "activity": "blocked", "terminalOpen": true, "lastActivityAt": 3, "steps": []},
    {"id": "c4", "seat": "claude:work", "agentSessionId": "sess-4", "spaceId": "s1a", "title": "Check the cookie",
     "activity": "idle", "terminalOpen": true, "lastActivityAt": 2, "steps": []},
    {"id": "c5", "seat": "claude:work", "agentSessionId": "sess-5", "spaceId": "s1b", "title": "Proofread the guide",
     "activity": "working", "terminalOpen": true, "lastActivityAt": 1, "steps": []}],
  "shell-agents": [],
  "terminals": [{"id": "ft2", "folder": "/home/dana/scratch", "title": "htop"}]
})";

TEST_F(SidebarListTabsView, AgentsNestUnderTheAgentThatStartedThemAndAWorktreesAgentsFoldUnderItsBranch) {
  open(kTreeSeed, 5);
  click("tab-Agents");
  const auto text_in = [&](const std::string& id, const std::string& text) {
    const auto box = w().bounds(id);
    for (const auto& e : w().all())
      if (box && e.text == text && box->contains(e.bounds.center())) return true;
    return false;
  };
  // By state: c2 stands under c1, indented, and counts in c1's group.
  const auto parent = w().bounds("conversation.c1");
  const auto child = w().bounds("conversation.c2");
  ASSERT_TRUE(parent && child);
  EXPECT_GT(child->top(), parent->top());
  EXPECT_GT(child->left(), parent->left() + 10);
  EXPECT_TRUE(text_in("agents.state.Working", "3"));
  EXPECT_TRUE(text_in("agents.state.Needs you", "1"));
  // Each is named as its tab places it, as the other lists of conversations name it: a numbered
  // tab's agent by its tab, one without a tab by its title.
  EXPECT_TRUE(text_in("conversation.c1", "Tab 1"));
  EXPECT_FALSE(w().find_text("Plan the release"));
  EXPECT_TRUE(text_in("conversation.c3", "Fix the login"));
  save_both("agents-tree-state");

  // By space: the worktree with two agents folds them under its branch, the one with a single
  // agent names that agent by its branch.
  click("agents-sort-by-space");
  ASSERT_TRUE(w().find("agents.group.s1"));
  EXPECT_FALSE(w().find("agents.group.s1a"));
  EXPECT_TRUE(text_in("agents.group.s1", "api"));
  ASSERT_TRUE(w().find("agents.branch.s1a"));
  EXPECT_TRUE(text_in("agents.branch.s1a", "fix/login"));
  EXPECT_TRUE(text_in("agents.branch.s1a", "2"));
  EXPECT_FALSE(w().find("agents.branch.s1b"));
  EXPECT_TRUE(text_in("conversation.c5", "docs/pass"));
  EXPECT_FALSE(w().find_text("Proofread the guide"));
  const auto branch = w().bounds("agents.branch.s1a");
  const auto member = w().bounds("conversation.c3");
  ASSERT_TRUE(branch && member);
  EXPECT_GT(member->top(), branch->top());
  EXPECT_GT(member->left(), branch->left() + 10);
  EXPECT_TRUE(w().find("conversation.c2"));
  save_both("agents-tree-space");

  // The branch folds and unfolds; the agents elsewhere stay.
  click("agents.branch.s1a");
  EXPECT_FALSE(w().find("conversation.c3"));
  EXPECT_FALSE(w().find("conversation.c4"));
  EXPECT_TRUE(w().find("conversation.c1"));
  click("agents.branch.s1a");
  EXPECT_TRUE(w().find("conversation.c3"));

  // The space's group folds on its caret: its rows go and its header shows the marker of its
  // five agents (one needs you, three work, one is idle), nested ones counted.
  const auto marker_in_header = [&]() -> std::optional<std::string> {
    const auto box = w().bounds("agents.group.s1");
    for (const auto& e : w().all())
      if (box && e.id.starts_with("agent-marker-") && box->contains(e.bounds.center())) return e.id;
    return std::nullopt;
  };
  EXPECT_FALSE(marker_in_header());
  click("caret.agents.group.s1");
  EXPECT_FALSE(w().find("conversation.c1"));
  EXPECT_FALSE(w().find("conversation.c3"));
  EXPECT_TRUE(sidebar().is_collapsed("agents.group.s1"));
  const auto marker = marker_in_header();
  ASSERT_TRUE(marker);
  EXPECT_EQ(*marker, "agent-marker-1 needs you \u00b7 3 working \u00b7 1 idle");
  click("caret.agents.group.s1");
  EXPECT_TRUE(w().find("conversation.c1"));
  EXPECT_FALSE(marker_in_header());

  // By state, a status group folds under its own key on its header.
  click("agents-sort-by-state");
  click("agents.state.Working");
  EXPECT_TRUE(sidebar().is_collapsed("agents.state.Working"));
  EXPECT_FALSE(w().find("conversation.c1"));
  EXPECT_TRUE(w().find("conversation.c3"));
  EXPECT_TRUE(text_in("agents.state.Working", "3"));
  click("agents.state.Working");
  EXPECT_TRUE(w().find("conversation.c1"));
}

// A conversation of the agents tab with a tab opens there in a new app tab, on a middle press
// or from its menu; one without a tab has neither.
TEST_F(SidebarListTabsView, AConversationWithATabOpensItInANewTab) {
  open(kTreeSeed, 5);
  click("tab-Agents");
  struct Case {
    const char* conversation;
    std::optional<views::sidebar::event::OpenSpaceInNewTab> opened;
  };
  // The tabless one first: what its middle press opened would come before the other's.
  const Case cases[] = {
      {"c3", std::nullopt},
      {"c1", views::sidebar::event::OpenSpaceInNewTab{"s1", std::string("t1"), std::nullopt}},
  };
  listener.update(h.app(), [](Listener& l, auto&) { l.events.clear(); });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.conversation);
    const std::string id = std::string("conversation.") + c.conversation;
    const auto row = w().bounds(id);
    ASSERT_TRUE(row);
    const ui::Point at{row->left() + 30, row->center().y};
    // Right click: the menu, with "Open in new tab" first when the row leads somewhere.
    w().click(at, ui::MouseButton::Right);
    ASSERT_TRUE(h.run_until([&] {
      w().draw();
      return w().find("menu-row-Archive").has_value();
    }));
    EXPECT_EQ(w().find("menu-row-Open in new tab").has_value(), c.opened.has_value());
    (void)w().key("escape");
    ASSERT_TRUE(h.run_until([&] {
      w().draw();
      return !w().find("menu-row-Archive").has_value();
    }));
    w().mouse_move(at);
    w().mouse_down(at, ui::MouseButton::Middle);
    w().mouse_up(at, ui::MouseButton::Middle);
  }
  const auto new_tabs = [&] {
    std::vector<views::sidebar::event::OpenSpaceInNewTab> out;
    for (const auto& e : listener.read(h.app()).events)
      if (const auto* o = std::get_if<views::sidebar::event::OpenSpaceInNewTab>(&e.event)) out.push_back(*o);
    return out;
  };
  ASSERT_TRUE(h.run_until([&] { return !new_tabs().empty(); }));
  ASSERT_EQ(new_tabs().size(), 1u);
  EXPECT_EQ(new_tabs()[0].space, "s1");
  EXPECT_EQ(new_tabs()[0].tab, std::optional<std::string>("t1"));
  EXPECT_FALSE(new_tabs()[0].pane);
}

TEST_F(SidebarListTabsView, TheTabBarsMenuHidesTheCurrentTabWhichGivesWay) {
  open(kSeed);
  click("tab-Agents");
  click("sidebar-tabs", ui::MouseButton::Right);
  ASSERT_TRUE(w().find_text("Tabs"));
  ASSERT_TRUE(w().find_text("Processes and containers"));
  (void)w().save_png(VASDEL_BINARY_DIR "/views-sidebar-list-tabs-menu.png");
  click("menu-row-Agents");
  EXPECT_EQ(sidebar().hidden_tabs(), std::vector<std::string>{"agents"});
  // The agents tab is gone from the bar and the sidebar shows the spaces again.
  EXPECT_FALSE(w().find("tab-Agents"));
  EXPECT_EQ(sidebar().tab(), 0);
  EXPECT_TRUE(w().find("home"));
}

TEST_F(SidebarListTabsView, NoAgentsSaysHowToStartOne) {
  open(R"({
    "workspaces": [{"id": "w1", "name": "Main", "spaceCount": 0}],
    "spaces": {"w1": {"groups": [], "order": [], "ungrouped": []}},
    "shell-agents": [],
    "terminals": [{"id": "ft2", "folder": "/home/dana/scratch", "title": "htop"}]
  })",
       0);
  click("tab-Agents");
  EXPECT_TRUE(w().find_text("No agents running. Open a conversation to start one."));
  // The "Agents" row counts nothing, so it shows no number.
  const auto row = w().bounds("tab-page-Agents");
  ASSERT_TRUE(row);
  for (const auto& e : w().all()) {
    if (row->contains(e.bounds.center())) {
      EXPECT_NE(e.text, "0");
    }
  }
}

// Conversations listed before the spaces belong to no space shown yet: until the spaces come the
// tab shows its rows coming, never that no agent runs.
TEST_F(SidebarListTabsView, TheAgentsTabWaitsForTheSpacesBeforeSayingNoAgentRuns) {
  ASSERT_EQ(h.host.set_faults("GET /api/spaces=held"), "");
  show(kSeed);
  h.begin_step();  // the call the host holds is not the steps' to wait for
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return sidebar().conversations_listed() && w().find("tab-Agents").has_value();
  }));
  click("tab-Agents");
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find("agents-loading").has_value() || w().find("agents-empty").has_value();
  }));
  EXPECT_FALSE(sidebar().has_space_listing());
  EXPECT_TRUE(w().find("agents-loading"));
  EXPECT_FALSE(w().find_text("No agents running. Open a conversation to start one."));
  ASSERT_EQ(h.host.set_faults(""), "");
  EXPECT_GT(h.host.release_held(), 0u);
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find("conversation.c1").has_value();
  }));
  EXPECT_FALSE(w().find("agents-loading"));
}

// A list of agents that failed while the spaces are still coming is said alone: rows coming under
// "could not load" would read as failed and loading at once. The agents that the spaces bring show
// once they come.
TEST_F(SidebarListTabsView, AFailedAgentsListIsSaidAloneWhileTheSpacesCome) {
  struct Case {
    const char* faults;
    const char* error;  // the element that says it
    const char* shown;  // a row the spaces bring
  };
  const Case cases[] = {
      {"GET /api/spaces=held,GET /api/conversations=status:500", "agents-error", "shell-agent.p9"},
      {"GET /api/spaces=held,GET /api/shell-agents=status:503", "shell-agents-error", "conversation.c1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.faults);
    ASSERT_EQ(h.host.set_faults(c.faults), "");
    show(kSeed);
    h.begin_step();  // the call the host holds is not the steps' to wait for
    click("tab-Agents");
    ASSERT_TRUE(h.run_until_shown(w(), c.error));
    EXPECT_FALSE(sidebar().has_space_listing());
    EXPECT_FALSE(w().find("agents-loading")) << "rows coming under the error";
    ASSERT_EQ(h.host.set_faults(""), "");
    EXPECT_GT(h.host.release_held(), 0u);
    ASSERT_TRUE(h.run_until_shown(w(), c.shown));
    EXPECT_TRUE(w().find(c.error));
  }
}

TEST_F(SidebarListTabsView, TheAgentsTabListsAndCountsOnlyOpenTerminalsOfTheShownSpaces) {
  open(R"({
    "workspaces": [{"id": "w1", "name": "Main", "spaceCount": 1}],
    "spaces": {"w1": {"groups": [], "order": [], "ungrouped": [
      {"id": "s1", "kind": "folder", "name": "api", "path": "/src/api", "tabCount": 0, "customIcon": false,
       "children": [], "agents": {"working": 1, "idle": 0, "blocked": 0}}]}},
    "conversations": [
      {"id": "open", "seat": "claude:work", "agentSessionId": "sess-1", "spaceId": "s1", "title": "Plan the release",
       "activity": "working", "terminalOpen": true, "lastActivityAt": 3, "steps": []},
      {"id": "closed", "seat": "claude:work", "agentSessionId": "sess-2", "spaceId": "s1", "title": "Write the notes",
       "activity": "working", "terminalOpen": false, "lastActivityAt": 2, "steps": []},
      {"id": "away", "seat": "claude:work", "agentSessionId": "sess-3", "spaceId": "s9", "title": "Elsewhere",
       "activity": "working", "terminalOpen": true, "lastActivityAt": 1, "steps": []}],
    "shell-agents": [],
    "terminals": [{"id": "ft2", "folder": "/home/dana/scratch", "title": "htop"}]
  })",
       3);
  const auto entries = sidebar().collect_agent_entries();
  ASSERT_EQ(entries.conversations.size(), 1u);
  EXPECT_EQ(entries.conversations[0].id, "open");
  click("tab-Agents");
  EXPECT_TRUE(w().find("conversation.open"));
  EXPECT_FALSE(w().find("conversation.closed"));
  EXPECT_FALSE(w().find("conversation.away"));
  const auto box = w().bounds("agents.state.Working");
  ASSERT_TRUE(box);
  bool one = false;
  for (const auto& e : w().all())
    if (box->contains(e.bounds.center())) {
      EXPECT_NE(e.text, "2");
      one = one || e.text == "1";
    }
  EXPECT_TRUE(one);
}

TEST_F(SidebarListTabsView, AFreeTerminalsRowOpensItsPageAndHasItsMenu) {
  open(kSeed);
  // Named after its folder's last part, the trailing "/" ignored.
  const auto row = w().bounds("free-terminal-ft1");
  ASSERT_TRUE(row);
  ASSERT_TRUE(w().find_text("api"));
  EXPECT_TRUE(w().find_text("scratch"));
  const auto home = w().bounds("home");
  ASSERT_TRUE(home);
  EXPECT_GT(row->top(), home->top());
  EXPECT_NEAR(row->left(), home->left(), 0.5f);

  click("free-terminal-ft2");
  bool opened = false;
  for (const auto& e : listener.read(h.app()).events)
    if (const auto* o = std::get_if<views::sidebar::event::OpenPage>(&e.event))
      opened = o->location == views::PageLocation{views::page_location::FreeTerminal{"ft2"}};
  EXPECT_TRUE(opened);
  (void)w().save_png(VASDEL_BINARY_DIR "/views-sidebar-free-terminal-selected.png");

  // With Ctrl the terminal opens in a new tab, and the row shown as selected stays the one it was.
  listener.update(h.app(), [](Listener& l, auto&) { l.events.clear(); });
  w().click(w().bounds("free-terminal-ft1")->center(), ui::MouseButton::Left, core::Modifiers{.control = true});
  ASSERT_TRUE(h.run_until([&] { return !listener.read(h.app()).events.empty(); }));
  const auto* in_new_tab = std::get_if<views::sidebar::event::OpenPageInNewTab>(&listener.read(h.app()).events[0].event);
  ASSERT_TRUE(in_new_tab);
  EXPECT_EQ(in_new_tab->location, views::PageLocation{views::page_location::FreeTerminal{"ft1"}});
  EXPECT_EQ(view.read(h.app()).shown_location(),
            std::optional<views::PageLocation>(views::page_location::FreeTerminal{"ft2"}));

  click("free-terminal-ft2", ui::MouseButton::Right);
  ASSERT_TRUE(w().find_text("Make this folder a space"));
  ASSERT_TRUE(w().find_text("Close terminal"));
  (void)w().save_png(VASDEL_BINARY_DIR "/views-sidebar-free-terminal-menu.png");
  // Something runs in it: closing asks first.
  h.host.clear_requests();
  click("menu-row-Close terminal");
  (void)w().save_png(VASDEL_BINARY_DIR "/views-sidebar-free-terminal-confirm.png");
  EXPECT_TRUE(w().find("confirm-ok"));
  EXPECT_TRUE(w().find_text("htop is running in it. Closing the terminal stops it."));
  EXPECT_EQ(h.requests_to("DELETE /api/terminals/ft2"), 0);
}

// A host listing a hundred thousand free terminals: the rows near sight are built, the others
// stand in at their height, and scrolled far down the rows there come in.
TEST_F(SidebarListTabsView, AHundredThousandFreeTerminalsBuildOnlyTheRowsNearSight) {
  std::string terminals = R"("terminals": [)";
  constexpr int kTerminals = 100000;
  for (int i = 0; i < kTerminals; ++i)
    terminals += (i ? "," : "") + std::string(R"({"id": "ft)") + std::to_string(i) + R"(", "folder": "/work/t)" +
                 std::to_string(i) + R"(", "title": "zsh"})";
  terminals += "]";
  std::string seed = kSeed;
  seed.replace(seed.find(R"("terminals")"), std::string::npos, terminals + "}");
  open(seed.c_str());
  const auto built = [&] {
    std::size_t n = 0;
    for (const auto& e : w().all()) n += e.id.starts_with("free-terminal-") && !e.id.ends_with("-menu");
    return n;
  };
  EXPECT_GT(built(), 0u);
  EXPECT_LT(built(), 500u);
  EXPECT_FALSE(w().find("free-terminal-ft99999"));
  const auto space = w().bounds("spaces-tail");
  ASSERT_TRUE(space);
  EXPECT_GT(space->top(), 20.f * kTerminals) << "the stand-ins keep the list's height";

  const auto area = w().bounds("sidebar-scroll");
  ASSERT_TRUE(area);
  w().scroll_pixels(area->center(), {0, -space->top() / 2});
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    for (const auto& e : w().all())
      if (!e.culled && e.id.starts_with("free-terminal-ft") && e.bounds.top() > area->top() && e.bounds.bottom() < area->bottom())
        return true;
    return false;
  }));
  EXPECT_FALSE(w().find("free-terminal-ft2"));
  EXPECT_LT(built(), 500u);
}

constexpr int kMany = 100000;

// The host's seed with `n` working agents in space s1, newest last.
std::string seed_with_agents(int n) {
  std::string conversations = R"("conversations": [)";
  for (int i = 0; i < n; ++i)
    conversations += (i ? "," : "") + fmt::format(R"({{"id": "c{0}", "seat": "claude:work", "agentSessionId": "sess-{0}", "spaceId": "s1",)"
                                                  R"( "title": "Task {0}", "activity": "working", "terminalOpen": true,)"
                                                  R"( "steps": [], "lastActivityAt": {0}}})",
                                                  i + 1);
  conversations += "],";
  std::string seed = kSeed;
  const auto from = seed.find(R"("conversations")");
  seed.replace(from, seed.find(R"("shell-agents")") - from, conversations + "\n  ");
  return seed;
}

// `seed` with `n` open requests of space s1.
std::string seed_with_requests(int n, std::string seed = kSeed) {
  std::string pulls = R"("pull-requests": {"w1": [{"spaceId": "s1", "refreshedAt": 1, "forge": "github", "pullRequests": [)";
  for (int i = 0; i < n; ++i)
    pulls += (i ? "," : "") + fmt::format(R"({{"number": {0}, "title": "Change {0}", "url": "https://github.com/acme/api/pull/{0}",)"
                                          R"( "status": "open", "branch": "b{0}", "baseBranch": "main", "updatedAt": {0},)"
                                          R"( "mine": true, "reviewRequested": false, "checks": "pending"}})",
                                          i + 1);
  pulls += "]}]},";
  seed.insert(seed.find(R"("terminals")"), pulls + "\n  ");
  return seed;
}

TEST_F(SidebarListTabsView, AHundredThousandAgentsBuildOnlyTheRowsNearSight) {
  open(seed_with_agents(kMany).c_str(), kMany);
  expect_rows_near_sight_only("tab-Agents", "conversation.c", "conversation.c50000");
}

// A long list that comes while the agents tab shows is ordered on the background pool: once it is
// made, every agent stands in its group, newest first, and the group counts them all with the
// seed's working terminal agent.
TEST_F(SidebarListTabsView, ALongListComingWhileTheAgentsTabShowsIsShownWholeOnceOrdered) {
  const int n = static_cast<int>(views::sidebar::kAgentsOrderedAside) + 500;
  show(seed_with_agents(n).c_str());
  click("tab-Agents");
  const std::string newest = "conversation.c" + std::to_string(n);
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find(newest).has_value();
  }));
  EXPECT_EQ(sidebar().conversations().size(), static_cast<std::size_t>(n));
  const auto top = w().bounds(newest);
  const auto next = w().bounds("conversation.c" + std::to_string(n - 1));
  ASSERT_TRUE(top && next);
  EXPECT_LT(top->top(), next->top());
  const auto group = w().bounds("agents.state.Working");
  ASSERT_TRUE(group);
  // The count reads in groups of thousands, whatever mark parts them.
  const auto digits = [](const std::string& text) {
    std::string out;
    for (const char c : text)
      if (c >= '0' && c <= '9') out += c;
    return out;
  };
  bool counted = false;
  for (const auto& e : w().all())
    counted = counted || (!e.text.empty() && digits(e.text) == std::to_string(n + 1) && group->contains(e.bounds.center()));
  EXPECT_TRUE(counted);
}

TEST_F(SidebarListTabsView, AHundredThousandRequestsBuildOnlyTheRowsNearSight) {
  open(seed_with_requests(kMany).c_str());
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return sidebar().pull_request_groups.loaded();
  }));
  expect_rows_near_sight_only("tab-PRs", "tree-row.pr-row.", "tree-row.pr-row.https://github.com/acme/api/pull/50000");
}

// A long agents list scrolls under its head: the grouping's switch and the "Agents" row stay
// where they were, above the list, and the switch regroups the list from there.
TEST_F(SidebarListTabsView, TheAgentsHeadStaysInSightWhileTheirListScrolls) {
  constexpr int kRows = 2000;
  open(seed_with_agents(kRows).c_str(), kRows);
  click("tab-Agents");
  const auto area = w().bounds("sidebar-scroll");
  const auto chooser = w().bounds("agents-sort-by-space");
  const auto row = w().bounds("tab-page-Agents");
  ASSERT_TRUE(area && chooser && row);
  EXPECT_LE(row->bottom(), area->top()) << "the head is part of the scrolled list";
  const auto top_row = [&] {
    std::string first;
    float top = std::numeric_limits<float>::max();
    for (const auto& e : w().all())
      if (!e.culled && e.id.starts_with("conversation.c") && !e.id.ends_with("-menu") && e.bounds.top() >= area->top() &&
          e.bounds.top() < top) {
        first = e.id;
        top = e.bounds.top();
      }
    return first;
  };
  const std::string before = top_row();
  ASSERT_FALSE(before.empty());
  w().scroll_pixels(area->center(), {0, -3000});
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    const auto now = top_row();
    return !now.empty() && now != before;
  })) << "the list did not scroll";
  for (const auto& [id, was] : {std::pair{"agents-sort-by-space", *chooser}, std::pair{"tab-page-Agents", *row}}) {
    const auto now = w().find(id);
    ASSERT_TRUE(now) << id;
    EXPECT_FALSE(now->culled) << id;
    EXPECT_FLOAT_EQ(now->bounds.top(), was.top()) << id;
  }
  // Regrouped where the list was left: the rows in sight are the one space's, under no state.
  click("agents-sort-by-space");
  EXPECT_TRUE(h.run_until([&] {
    w().draw();
    return !w().find("agents.state.Working") && !top_row().empty();
  }));
}

// Thousands of agents or requests in the sidebar's own lists: the kit's bar rides over the list's
// right edge, and dragging its thumb to the foot brings other rows into sight.
TEST_F(SidebarListTabsView, TheLongAgentsAndRequestsListsCarryTheKitsScrollbar) {
  constexpr int kRows = 5000;
  open(seed_with_requests(kRows, seed_with_agents(kRows)).c_str(), kRows);
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return sidebar().pull_request_groups.loaded();
  }));
  struct Case {
    const char* tab;
    std::string prefix;
  };
  for (const Case& c : {Case{"tab-Agents", "conversation.c"}, Case{"tab-PRs", "tree-row.pr-row."}}) {
    SCOPED_TRACE(c.tab);
    click(c.tab);
    const auto area = w().bounds("sidebar-scroll");
    ASSERT_TRUE(area);
    // The tabs share one place in the list: each starts from the top.
    w().scroll_pixels(area->center(), {0, 2'000'000});
    const auto in_sight = [&] {
      std::set<std::string> out;
      for (const auto& e : w().all())
        if (!e.culled && e.id.starts_with(c.prefix) && !e.id.ends_with("-menu") && e.bounds.top() > area->top() &&
            e.bounds.bottom() < area->bottom())
          out.insert(e.id);
      return out;
    };
    ASSERT_TRUE(h.run_until([&] {
      w().draw();
      return !in_sight().empty();
    }));
    const auto first = in_sight();
    const auto bar = w().bounds("sidebar-scroll-scrollbar");
    ASSERT_TRUE(bar) << "the long list shows its scrollbar";
    EXPECT_NEAR(bar->right(), area->right(), 0.5f);
    EXPECT_NEAR(bar->top(), area->top(), 0.5f);
    // Released inside the window, so that the next tab's press is not the drag's.
    const float x = bar->center().x;
    w().drag({x, bar->top() + 2}, {x, bar->bottom() - 2});
    EXPECT_TRUE(h.run_until([&] {
      w().draw();
      const auto now = in_sight();
      return !now.empty() && std::ranges::none_of(now, [&](const std::string& id) { return first.contains(id); });
    })) << "the last rows took the first ones' place";
  }
}

}  // namespace

}  // namespace list_tabs_test
