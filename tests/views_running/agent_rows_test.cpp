// Lists that mix conversations and terminal agents: their order by tab and pane, and the second
// line of a row (its space, and the row it hangs under).
#include <gtest/gtest.h>

#include "views/sidebar/detail/agent_refs.hpp"
#include "views/sidebar/sidebar.hpp"

namespace {

using records::ConversationSummary;
using records::ShellAgent;
using views::sidebar::AgentRef;

// Passing std::nullopt leaves c.tab empty, and the label is then dropped. With a tab, label_source
// is set to Name even when the label is empty, which is how the subtitle test gets an unnamed tab.
// The tab's id is not filled in here.
ConversationSummary conversation(std::string id, std::optional<std::pair<std::uint32_t, std::uint32_t>> tab,
                                 std::string space = "s1", std::string label = "") {
  ConversationSummary c;
  c.id = std::move(id);
  c.space_id = std::move(space);
  if (tab) {
    records::ConversationTab t;
    t.number = tab->first;
    t.pane = tab->second;
    t.label = std::move(label);
    t.label_source = records::LabelSource::Name;
    c.tab = t;
  }
  return c;
}

// The tab name is built from the number, so tab 4 is named "tab 4", the text the subtitle tests
// expect for a parent row. tab_id is left unset; a test that needs it must assign it.
ShellAgent shell(std::string pane_id, std::uint32_t tab, std::uint32_t pane, std::string space = "s1") {
  ShellAgent a;
  a.pane_id = std::move(pane_id);
  a.space_id = std::move(space);
  a.tool = "codex";
  a.tab_number = tab;
  a.pane = pane;
  a.tab_name = "tab " + std::to_string(tab);
  return a;
}

std::string name_of(const AgentRef& ref) {
  // The reference holds a pointer, so std::get_if returns a pointer to that pointer and the id
  // takes two dereferences.
  if (const auto* const* c = std::get_if<const ConversationSummary*>(&ref)) return (*c)->id;
  return std::get<const ShellAgent*>(ref)->pane_id;
}

TEST(AgentRows, ByTabThenPaneConversationsLeadTablessLast) {
  // The cases below pick entries by index, so inserting or reordering here changes what they
  // select. The ids spell out tab and pane: "c-3-2" is tab 3, pane 2.
  const std::vector<ConversationSummary> conversations = {
      conversation("c-3-2", std::pair{3u, 2u}), conversation("c-none", std::nullopt),
      conversation("c-1-5", std::pair{1u, 5u}), conversation("c-3-1", std::pair{3u, 1u}),
      conversation("c-none-2", std::nullopt)};
  const std::vector<ShellAgent> agents = {shell("a-3-1", 3, 1), shell("a-0-0", 0, 0)};
  // Inputs are listed out of order so that a pass needs real sorting. In the tab 0 case c-none
  // goes in first and must come out last, after tab 0 and both rows of tab 3 pane 1. Listing {4,
  // 1} expects c-none-2 before c-none, so tab-less rows follow input order, not their ids.
  const struct {
    std::string name;
    std::vector<std::size_t> conversations, agents;
    std::vector<std::string> order;
  } cases[] = {
      {"tab positions", {0, 1, 2, 3}, {}, {"c-1-5", "c-3-1", "c-3-2", "c-none"}},
      {"tab-less keep their order", {4, 1}, {}, {"c-none-2", "c-none"}},
      {"a conversation leads an agent of its pane", {3}, {0}, {"c-3-1", "a-3-1"}},
      {"tab 0 before every tab-less conversation", {1, 3}, {1, 0}, {"a-0-0", "c-3-1", "a-3-1", "c-none"}},
      {"empty", {}, {}, {}},
      {"one", {1}, {}, {"c-none"}},
  };
  for (const auto& c : cases) {
    // The picked pointers refer to elements of the two const vectors above, which outlive the rows
    // built from them.
    std::vector<const ConversationSummary*> picked_conversations;
    for (auto i : c.conversations) picked_conversations.push_back(&conversations[i]);
    std::vector<const ShellAgent*> picked_agents;
    for (auto i : c.agents) picked_agents.push_back(&agents[i]);
    std::vector<std::string> got;
    for (const auto& row : views::sidebar::AgentRef::order_by_tab(picked_conversations, picked_agents))
      got.push_back(name_of(row));
    EXPECT_EQ(got, c.order) << c.name;
  }
  // The keys a row sorts by: the largest value stands for no tab.
  const auto none = views::sidebar::AgentRowKey::of(conversations[1]);
  EXPECT_TRUE(none.no_tab);
  EXPECT_EQ(none.tab, std::numeric_limits<std::uint32_t>::max());
  EXPECT_EQ(none.pane, std::numeric_limits<std::uint32_t>::max());
  const auto agent = views::sidebar::AgentRowKey::of(agents[0]);
  EXPECT_FALSE(agent.no_tab);
  EXPECT_EQ(std::pair(agent.tab, agent.pane), std::pair(3u, 1u));
}

TEST(AgentRows, SubtitleNamesTheSpaceAndTheRowItHangsUnder) {
  const std::vector<ConversationSummary> conversations = {
      conversation("named", std::pair{1u, 1u}, "s1", "login agent"), conversation("unnamed", std::pair{2u, 1u}, "s1"),
      conversation("gone", std::pair{3u, 1u}, "s-removed")};
  const std::vector<ShellAgent> agents = {shell("a", 4, 1, "s2")};
  const std::vector<AgentRef> rows = {&conversations[0], &conversations[1], &conversations[2], &agents[0]};
  const std::unordered_map<std::string_view, std::string_view> spaces = {{"s1", "api"}, {"s2", "web"}};
  // Maps a row's position to the position of the row it hangs under: {3, 0} puts the terminal
  // agent under "named". Both numbers index rows, so they depend on its order.
  const std::unordered_map<std::size_t, std::size_t> under = {{3, 0}, {2, 1}, {0, 3}};
  // The space shown is the row's own, not its parent's: row 0 hangs under the agent in s2 ("web")
  // yet ends in "api". Position 2 appears twice, with and without a parent, and a space id absent
  // from the map reads "Removed space" both times.
  const struct {
    std::size_t position;
    bool hanging;
    std::string subtitle;
  } cases[] = {
      {1, false, "api"},
      {2, false, "Removed space"},
      {3, true, "\u21b3 login agent \u00b7 web"},
      {2, true, "\u21b3 New conversation \u00b7 Removed space"},  // under an unnamed tab
      {0, true, "\u21b3 tab 4 \u00b7 api"},                       // under a terminal agent: its name
  };
  const std::unordered_map<std::size_t, std::size_t> none;
  for (const auto& c : cases)
    EXPECT_EQ(views::sidebar::Sidebar::agent_row_subtitle(rows, c.hanging ? under : none, spaces, c.position), c.subtitle)
        << c.position;
}

// A row hangs under the listed agent that opened its tab: the tab's creator (a conversation, else
// a pane), else the agent of the tab it was opened from; never under itself or an unlisted agent.
TEST(AgentRows, RowsHangUnderTheAgentThatOpenedTheirTab) {
  // Every tab here has number 1 and pane 1, so only the tab id can tell these rows apart. Writing
  // through c.tab is valid because a position is always passed.
  auto tabbed = [](std::string id, std::string tab_id) {
    auto c = conversation(std::move(id), std::pair{1u, 1u});
    c.tab->id = std::move(tab_id);
    return c;
  };
  const std::vector<ConversationSummary> conversations = {tabbed("lead", "t-lead"), tabbed("helper", "t-helper"),
                                                          tabbed("spun", "t-spun"), tabbed("self", "t-self"),
                                                          tabbed("orphan", "t-orphan"), conversation("loose", std::nullopt)};
  // The tab ids must be set before the vector is built, since it copies both agents.
  auto by_hand = shell("p-hand", 7, 1);
  by_hand.tab_id = "t-hand";
  auto started = shell("p-started", 8, 1);
  started.tab_id = "t-started";
  const std::vector<ShellAgent> agents = {by_hand, started};
  // The expected map relies on this order: conversations take positions 0 to 5, then p-hand is 6
  // and p-started is 7.
  std::vector<AgentRef> rows;
  for (const auto& c : conversations) rows.emplace_back(&c);
  for (const auto& a : agents) rows.emplace_back(&a);

  const auto tab = [](std::string id, std::optional<std::string> by_conversation, std::optional<std::string> by_pane,
                      std::optional<std::string> parent_tab) {
    records::TabSummary t;
    t.id = std::move(id);
    // created_by stays unset when neither creator is given, which leaves the parent tab as the
    // only link. Creator is filled by position: the conversation is its first member and the pane
    // its third.
    if (by_conversation || by_pane) t.created_by = records::Creator{by_conversation, std::nullopt, by_pane, std::nullopt};
    t.parent_tab_id = std::move(parent_tab);
    return t;
  };
  const std::vector<records::TabSummary> tabs = {
      tab("t-lead", {}, {}, {}),
      tab("t-helper", "lead", {}, "t-spun"),      // the creator wins over the tab it came from
      tab("t-spun", {}, {}, "t-hand"),            // opened from the terminal agent's tab
      tab("t-self", "self", {}, {}),              // never under itself
      tab("t-orphan", "gone", {}, {}),            // its creator is not listed
      tab("t-started", {}, "p-hand", {}),         // started from a pane
      tab("t-hand", {}, {}, {}),
  };
  // The values point into tabs, so that vector must outlive the map and not be resized.
  std::unordered_map<std::string, const records::TabSummary*> by_id;
  for (const auto& t : tabs) by_id.emplace(t.id, &t);
  const auto under = views::sidebar::map_rows_under(rows, by_id);
  // Helper (1) goes under lead (0) although its parent tab would give spun (2). Spun goes under
  // p-hand (6) through the tab t-hand, and p-started (7) reaches the same row through the pane id.
  // Rows without a parent have no entry at all, rather than one pointing to themselves.
  EXPECT_EQ(under, (std::unordered_map<std::size_t, std::size_t>{{1, 0}, {2, 6}, {7, 6}}));
  EXPECT_TRUE(views::sidebar::map_rows_under(rows, {}).empty()) << "tabs not listed give no parent";

  const std::unordered_map<std::string_view, std::string_view> spaces = {{"s1", "api"}};
  // Feeds the computed map straight into the subtitle: row 7 hangs under row 6, whose tab name is
  // "tab 7", and its own space s1 gives "api".
  EXPECT_EQ(views::sidebar::Sidebar::agent_row_subtitle(rows, under, spaces, 7), "\u21b3 tab 7 \u00b7 api");
}

}  // namespace
