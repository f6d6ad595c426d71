/*
 * Feeds hand-built records and cards straight to the functions that make the canvas's lists and
 * compares the results with literal values; no window is opened. The path under test runs from
 * conversations and hand-started shell agents to group members, then to entries sorted by tab and
 * pane, and finally to one group card per space. Beside it stand the checks of who made a card,
 * which decide the cards that belong to one agent. The tests share no state: each builds its own
 * input.
 */
#include "views/canvas/detail/canvas_lists.hpp"
#include "views/canvas/agent_canvas.hpp"
#include "views/blocks/ui/offset_bounds.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace canvas_lists_test {

namespace {

using namespace state::canvas;

// A card made by `maker`: a conversation id, else a hand-started agent told apart by its pane.
CanvasCard card(std::string id, std::uint8_t kind, std::optional<std::string> conversation,
                std::optional<std::string> pane = std::nullopt) {
  CanvasCard c;
  c.id = std::move(id);
  c.kind = kind;
  // Creator is filled by position: the conversation is its first field and the pane its third.
  // Swapping the two would still compile, since both are optional strings.
  c.creator = records::Creator{std::move(conversation), std::nullopt, std::move(pane), std::nullopt};
  return c;
}

// The variant's kind counts before its value: conversation "p1" and pane "p1" differ. Two
// PaneAgents without an id are equal, yet two NoAgents are not, so cards without a known maker
// never count as made by one agent.
TEST(CanvasLists, AgentReferencesMatchByConversationOrByPane) {
  const struct {
    const char* what;
    AgentReference a, b;
    bool same;
  } cases[] = {
      {"one conversation", ConversationAgent{"c1"}, ConversationAgent{"c1"}, true},
      {"two conversations", ConversationAgent{"c1"}, ConversationAgent{"c2"}, false},
      {"no pane on either side", PaneAgent{}, PaneAgent{}, true},
      {"a pane against none", PaneAgent{"p1"}, PaneAgent{}, false},
      {"one pane", PaneAgent{"p1"}, PaneAgent{"p1"}, true},
      {"a conversation against a pane", ConversationAgent{"p1"}, PaneAgent{"p1"}, false},
      {"nothing matches nothing", NoAgent{}, NoAgent{}, false},
  };
  for (const auto& c : cases) {
    // Both argument orders are tried because the comparison has to be symmetric; the mixed pairs
    // would show a check that looks at one side's kind only.
    EXPECT_EQ(same_agent(c.a, c.b), c.same) << c.what;
    EXPECT_EQ(same_agent(c.b, c.a), c.same) << c.what;
  }
  // A card's reference is the agent that made it: a pane only counts without a conversation.
  EXPECT_EQ(agent_reference(card("pane:p", kPaneCard, "c1", "p")), AgentReference(ConversationAgent{"c1"}));
  // The same pane id as in the line before, now without a conversation, so the reference falls
  // back to the pane.
  EXPECT_EQ(agent_reference(card("pane:p", kPaneCard, std::nullopt, "p")), AgentReference(PaneAgent{"p"}));
  // The card's own conversation_id tells which conversation it shows, not who made it. With no
  // creator set, the reference stays NoAgent even though that id is "c1".
  CanvasCard unmade;
  unmade.conversation_id = "c1";
  EXPECT_EQ(agent_reference(unmade), AgentReference(NoAgent{}));
}

TEST(CanvasLists, CardsOfOneAgent) {
  const std::vector<CanvasCard> cards = {
      card("tab:t1", kAgentCard, "c1"),  card("space:s", kGroupCard, "c1"), card("pane:p1", kPaneCard, "c1"),
      card("pane:p2", kPaneCard, "c2"),  card("tab:t3", kAgentCard, "c1"),
  };
  std::vector<const CanvasCard*> refs;
  // The pointers lead into `cards`, which is const and so cannot reallocate under them.
  for (const auto& c : cards) refs.push_back(&c);
  const AgentReference c1 = ConversationAgent{"c1"};
  // The first card is left out whatever it is; the group card never counts.
  EXPECT_EQ(collect_later_scope_card_ids(refs, c1), (std::vector<std::string>{"pane:p1", "tab:t3"}));
  // With one card in the list, the skipped first card is the whole list, and nothing is left even
  // though c1 made it.
  EXPECT_TRUE(collect_later_scope_card_ids({refs[0]}, c1).empty());
  records::Creator by_c1;
  by_c1.conversation_id = "c1";
  // Here the first card is not skipped. Of the three ids in the set, space:s drops out as a group
  // card and pane:p2 because c2 made it; pane:p1 and tab:t3 have the right maker but are not in
  // the set.
  EXPECT_EQ(collect_scope_card_ids_in_set(refs, by_c1, {"tab:t1", "space:s", "pane:p2"}), (std::vector<std::string>{"tab:t1"}));
  // cards[1] has the right maker and its id is in the set, so its group kind alone makes this
  // false.
  EXPECT_FALSE(is_same_creator_card(by_c1, {"space:s"}, cards[1]));
  const auto panes = select_cards(refs, [](const CanvasCard& c) { return c.kind == kPaneCard; });
  ASSERT_EQ(panes.size(), 2u);
  EXPECT_EQ(panes[1]->id, "pane:p2");
  // Measuring and laying out give one result per card, the group card included; none is filtered
  // out here.
  EXPECT_EQ(measure_cards(refs).size(), cards.size());
  EXPECT_EQ(lay_out_cards(cards, {}).size(), cards.size());
}

TEST(CanvasLists, FileMapsAndShiftedBoxes) {
  // The outer map is ordered by key, so the result comes out as b, c however the literal is
  // written; "a" is dropped because its inner map is empty.
  const std::map<std::string, std::map<std::string, int>> nested = {{"b", {{"x", 1}}}, {"a", {}}, {"c", {{"y", 2}}}};
  const auto kept = collect_nonempty_maps(nested);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].first, "b");
  EXPECT_EQ(kept[1].first, "c");
  EXPECT_TRUE(collect_nonempty_maps(std::map<std::string, std::map<std::string, int>>{{"a", {}}}).empty());

  std::vector<PlacedCard> laid_out(3);
  // The id "b" comes twice on purpose: the later card wins, so b ends at x = 3 and not 1. The y is
  // never set and stays 0.
  const std::pair<const char*, float> placed[] = {{"b", 1}, {"a", 2}, {"b", 3}};
  for (std::size_t i = 0; i < laid_out.size(); ++i) {
    laid_out[i].card.id = placed[i].first;
    laid_out[i].x = placed[i].second;
  }
  EXPECT_EQ(collect_card_values(laid_out), (std::map<std::string, CanvasPoint>{{"a", {2, 0}}, {"b", {3, 0}}}));

  const std::vector<ui::Bounds> boxes = {{{0, 0}, {10, 10}}, {{5, 5}, {1, 1}}, {{9, 9}, {2, 2}}};
  // Starting at index 1 skips the first box, and the bound of 8 may lie beyond the three boxes.
  // Only the origin moves: (5, 5) plus (2, -1) gives (7, 4), and the sizes stay as they were.
  EXPECT_EQ(views::ui::collect_offset_bounds(boxes, 1, 8, {2, -1}),
            (std::vector<ui::Bounds>{{{7, 4}, {1, 1}}, {{11, 8}, {2, 2}}}));
  // A start index of 4 is already past the three boxes and gives an empty list instead of reading
  // out of range.
  EXPECT_TRUE(views::ui::collect_offset_bounds(boxes, 4, 8, {1, 1}).empty());
}

TEST(CanvasLists, PaneCardsOfATabInPaneOrder) {
  records::TabSummary tab;
  tab.id = "t1", tab.number = 2;
  tab.panes.resize(2);
  // The ids are deliberately not in alphabetical order, so the checks below tell pane order from a
  // sort by id.
  tab.panes[0].id = "pb", tab.panes[1].id = "pa";
  const auto cards = views::canvas::AgentCanvas::make_pane_cards("s", tab, {});
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0].id, "pane:pb");
  EXPECT_EQ(cards[1].id, "pane:pa");
  EXPECT_EQ(cards[0].kind, kPaneCard);
  tab.panes.clear();
  EXPECT_TRUE(views::canvas::AgentCanvas::make_pane_cards("s", tab, {}).empty());
}

TEST(CanvasLists, GroupMembersConversationsWithOpenTerminalsThenPaneAgents) {
  using records::AgentActivity;
  using records::WaitingKind;
  // The vector gets its full size before `plain` and `tabbed` are bound to its elements. The later
  // resize to 5 only shrinks it, which does not reallocate, so both references stay valid.
  std::vector<records::ConversationSummary> conversations(6);
  auto& plain = conversations[0];  // no tab, only a last action
  plain.id = "c1", plain.space_id = "s", plain.terminal_open = true, plain.seat = "claude:work", plain.title = "Fix login";
  plain.last_action = "ran tests", plain.activity = AgentActivity::Idle;
  plain.waiting = records::AgentWaiting{WaitingKind::Queued, "npm test", 1, 0};
  plain.steps = {{"a", true, false}, {"b", false, true}};
  auto& tabbed = conversations[1];  // in tab 3, working while waiting
  tabbed.id = "c2", tabbed.space_id = "s", tabbed.terminal_open = true, tabbed.seat = "codex", tabbed.title = "x";
  tabbed.summary = "Ported", tabbed.last_action = "ls", tabbed.activity = AgentActivity::Working;
  tabbed.waiting = records::AgentWaiting{WaitingKind::Background, "", std::nullopt, 0};
  tabbed.tab = records::ConversationTab{"t3", 3, "Port importer", records::LabelSource::Agent, 1};
  // This copy and the next differ from c1 in one respect besides the id, a closed terminal and
  // another space, so each shows that its own condition is enough to keep a conversation out.
  conversations[2] = plain, conversations[2].id = "closed", conversations[2].terminal_open = false;
  conversations[3] = plain, conversations[3].id = "elsewhere", conversations[3].space_id = "s2";
  conversations[4] = plain, conversations[4].id = "other-wait";
  conversations[4].waiting->kind = WaitingKind::Other;
  conversations.resize(5);

  std::vector<records::ShellAgent> shells(2);
  shells[0].space_id = "s", shells[0].tab_id = "t9", shells[0].pane_id = "p9", shells[0].location = "9";
  shells[0].tool = "aider", shells[0].tab_number = 9, shells[0].title = "Refactor", shells[0].activity = AgentActivity::Blocked;
  shells[1] = shells[0], shells[1].space_id = "s2";

  records::SpaceSummary space;
  space.id = "s";
  space.tabs.resize(2);
  space.tabs[0].id = "t3", space.tabs[1].id = "t9";
  // The tab's creator is set here and not on the shell agent: p9 runs in tab t9, and its member
  // takes c1 as creator from the space's provenance.
  space.tabs[1].created_by = records::Creator{"c1", std::nullopt, std::nullopt, std::nullopt};
  const auto group = state::SpaceProvenance::from_space(space);
  const auto members = collect_group_members(conversations, shells, group, records::TabNaming::Agent);
  // Four remain of seven inputs: c1, c2, other-wait and p9. The closed conversation and the two
  // entries of space s2 are gone.
  ASSERT_EQ(members.size(), 4u);

  EXPECT_EQ(members[0].id, "conversation:c1");
  EXPECT_EQ(members[0].label, "Fix login");
  EXPECT_EQ(members[0].detail, "claude:work");
  // The tool is the seat up to the colon, "claude:work" giving "claude", while the detail keeps
  // the whole seat. A seat without a colon, such as "codex", is the tool as it stands.
  EXPECT_EQ(members[0].tool, "claude");
  EXPECT_FALSE(members[0].tab_id);
  EXPECT_FALSE(members[0].creator);
  // c1 has no summary, so its last action becomes the note and the flag says so. c2 has both
  // "Ported" and "ls", and there the summary wins.
  EXPECT_EQ(members[0].note, "ran tests");
  EXPECT_TRUE(members[0].note_is_last_action);
  EXPECT_EQ(members[0].waiting, WaitingKind::Queued);
  EXPECT_EQ(members[0].steps, std::pair(true, 1u));
  EXPECT_EQ(members[0].attention, state::agent_status::StatusRank::Idle);

  // The tab's name goes before the conversation's title "x"; c1 has no tab and so shows its title.
  EXPECT_EQ(members[1].label, "Port importer");
  EXPECT_EQ(members[1].detail, "Tab 3 \u00b7 codex");
  EXPECT_EQ(members[1].tool, "codex");
  EXPECT_EQ(members[1].note, "Ported");
  EXPECT_FALSE(members[1].note_is_last_action);
  EXPECT_FALSE(members[1].waiting);  // only an idle conversation waits
  EXPECT_EQ(members[1].attention, state::agent_status::StatusRank::Working);
  EXPECT_EQ(members[1].tab_number_pane, std::pair(3u, 1u));

  EXPECT_EQ(members[2].id, "conversation:other-wait");
  // The conversation is idle like c1, but a wait of kind Other is not passed on; the member itself
  // stays in the list.
  EXPECT_FALSE(members[2].waiting);

  EXPECT_EQ(members[3].id, "pane:p9");
  EXPECT_EQ(members[3].label, "Refactor");
  EXPECT_EQ(members[3].detail, "Tab 9 \u00b7 started by hand");
  EXPECT_EQ(members[3].creator->conversation_id, "c1");
  EXPECT_EQ(members[3].attention, state::agent_status::StatusRank::Blocked);
  EXPECT_FALSE(members[3].time);

  EXPECT_TRUE(collect_group_members({}, {}, group, records::TabNaming::Agent).empty());
  // The walk keeps its place between calls and yields the same members, in the same order, as the
  // collected list. Once it has run out, further calls keep giving nothing, so a caller may ask
  // again.
  GroupMembers walk(conversations, shells, group, records::TabNaming::Agent);
  for (std::size_t i = 0; i < members.size(); ++i) EXPECT_EQ(next_group_member(walk), members[i]);
  EXPECT_FALSE(next_group_member(walk));
  EXPECT_FALSE(next_group_member(walk)) << "stays ended";
}

TEST(CanvasLists, PaneAgentLabelsFollowTheTabNaming) {
  records::ShellAgent a;
  a.space_id = "s", a.pane_id = "p", a.tab_number = 4, a.location = "4";
  const auto label = [&](records::ShellAgent agent, records::TabNaming naming) {
    // The provenance carries the agent's own space id "s"; with another id the agent would be no
    // member and at(0) would throw.
    return collect_group_members({}, {agent}, state::SpaceProvenance{"s", "", std::nullopt, std::nullopt, {}}, naming).at(0).label;
  };
  auto titled = a;
  titled.title = "Refactor";
  auto named = titled;
  named.tab_name = "api work";
  auto numbered = titled;
  // A numbered tab shows "Tab 4" even under agent naming, although the agent has the title
  // "Refactor".
  numbered.numbered = true;
  EXPECT_EQ(label(titled, records::TabNaming::Agent), "Refactor");
  EXPECT_EQ(label(named, records::TabNaming::Agent), "api work");
  EXPECT_EQ(label(a, records::TabNaming::Agent), "Tab 4");
  EXPECT_EQ(label(numbered, records::TabNaming::Agent), "Tab 4");
  // Number naming passes over the title an agent gave, unlike the user's tab name in the next
  // check.
  EXPECT_EQ(label(titled, records::TabNaming::Number), "Tab 4");
  // Under numbered naming a tab's title has no number part: a name the user gave reads alone.
  EXPECT_EQ(label(named, records::TabNaming::Number), "api work");
  EXPECT_EQ(label(named, records::TabNaming::Both), "4 \u00b7 api work") << "a one-tool tab's name is numbered";
  EXPECT_EQ(label(titled, records::TabNaming::Both), "4 \u00b7 Refactor");
}

// A group card lists its members by tab number, then pane; a conversation stays before a shell
// agent on the same place, and conversations without a tab come last.
TEST(CanvasLists, GroupMembersStandByTabThenPane) {
  // Giving members without a tab the largest number lets one plain comparison of tab and pane put
  // them last, with no special case in the sort.
  constexpr auto kNoTab = std::numeric_limits<std::uint32_t>::max();
  CanvasMember tab_less;
  tab_less.id = "conversation:none";
  const auto entry = group_member_entry(tab_less);
  EXPECT_EQ(std::pair(entry.tab_number, entry.pane), std::pair(kNoTab, 0u)) << "the largest number, pane 0";

  const auto at = [](std::string id, std::optional<std::pair<std::uint32_t, std::uint32_t>> place) {
    CanvasMember m;
    m.id = std::move(id);
    m.tab_number_pane = place;
    return group_member_entry(std::move(m));
  };
  // The 0x80000000 pane would be negative as a signed 32-bit number and would sort before pane 1.
  // The cases with equal places need a stable sort, or members on one place could change order.
  const struct {
    const char* what;
    std::vector<GroupMemberEntry> given;
    std::vector<std::string> order;
  } cases[] = {
      {"tab, then pane", {at("a", {{2, 1}}), at("b", {{1, 3}}), at("c", {{2, 0}})}, {"b", "c", "a"}},
      {"without a tab after every tab", {at("none", {}), at("a", {{2, 1}}), at("b", {{1, 3}})}, {"b", "a", "none"}},
      {"one place keeps the collected order", {at("conversation:c", {{1, 0}}), at("pane:p", {{1, 0}})},
       {"conversation:c", "pane:p"}},
      {"panes compare unsigned", {at("high", {{1, 0x80000000u}}), at("low", {{1, 1}})}, {"low", "high"}},
      {"two without a tab keep their order", {at("x", {}), at("y", {})}, {"x", "y"}},
      {"nothing", {}, {}},
  };
  // Copied by value, because the cases are const and sort_group_members reorders the list it is
  // given.
  for (auto c : cases) {
    sort_group_members(c.given);
    std::vector<std::string> ids;
    for (const auto& e : c.given) ids.push_back(e.member.id);
    EXPECT_EQ(ids, c.order) << c.what;
  }
}

// Each space of the trees with running agents gets a group card over its members in member order;
// a space with none gets no card, and a conversation whose terminal is closed is no member.
TEST(CanvasLists, GroupCardsListTheSpacesMembersInOrder) {
  using records::AgentActivity;
  const auto conversation = [](std::string id, std::string space, std::optional<std::pair<std::uint32_t, std::uint32_t>> tab,
                               AgentActivity activity) {
    records::ConversationSummary c;
    c.id = id, c.space_id = std::move(space), c.terminal_open = true, c.seat = "claude", c.title = "T " + id;
    c.activity = activity;
    // The tab id is derived from the number, so tab 2 becomes "t2", the same id the shell agent
    // below is given; that makes the two share a tab.
    if (tab) c.tab = records::ConversationTab{"t" + std::to_string(tab->first), tab->first, "", records::LabelSource::Number, tab->second};
    return c;
  };
  std::vector<records::ConversationSummary> conversations = {
      conversation("late", "api", std::nullopt, AgentActivity::Idle),
      conversation("two", "api", std::pair(2u, 0u), AgentActivity::Working),
      conversation("one", "api", std::pair(1u, 1u), AgentActivity::Idle),
      conversation("shut", "api", std::pair(1u, 0u), AgentActivity::Blocked),
      conversation("child", "login", std::pair(1u, 0u), AgentActivity::Blocked),
  };
  // If this closed conversation were counted it would head the group, since tab 1 pane 0 comes
  // before "one" at pane 1, and the note would say 5 agents.
  conversations[3].terminal_open = false;
  conversations[1].steps = {{"a", true, false}, {"b", false, true}, {"c", true, false}};
  records::ShellAgent shell;
  // Placed at tab 2, pane 0, exactly where conversation "two" is, so the tie has to leave the
  // conversation first.
  shell.space_id = "api", shell.tab_id = "t2", shell.pane_id = "p7", shell.tab_number = 2, shell.pane = 0;
  shell.location = "2", shell.tool = "aider", shell.activity = AgentActivity::Working;

  records::SpaceSummary api, login, quiet;
  api.id = "api", api.name = "api";
  login.id = "login", login.name = "login";
  quiet.id = "quiet", quiet.name = "quiet";
  // The children are stored as copies, so login has to be filled in before this line.
  api.children = {login};
  // The quiet space stands first, so cards[0] being api shows that a space without agents leaves
  // no gap.
  const std::vector<records::SpaceSummary> spaces = {quiet, api};
  const auto cards = collect_group_cards(spaces, conversations, {shell}, records::TabNaming::Agent);
  ASSERT_EQ(cards.size(), 2u) << "the space without agents gives no card";

  const auto& group = cards[0];
  EXPECT_EQ(group.id, "space:api");
  EXPECT_EQ(group.kind, kGroupCard);
  std::vector<std::string> ids;
  for (const auto& m : group.children) ids.push_back(m.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"conversation:one", "conversation:two", "pane:p7", "conversation:late"}));
  // The agents are one, two, p7 and late. Tabs are counted once each: two and p7 share t2, one is
  // in t1, and late has none, which gives 2. The child space's agent is not added to its parent's
  // count.
  EXPECT_EQ(group.note, "4 agents \u00b7 2 tabs");
  EXPECT_EQ(group.status, CardStatus::Working);

  const auto& two = group.children[1];
  EXPECT_EQ(two.kind, kAgentCard);
  EXPECT_EQ(two.conversation_id, "two");
  EXPECT_EQ(two.tab_id, "t2");
  EXPECT_FALSE(two.pane_id);
  EXPECT_EQ(two.line, "Tab 2 \u00b7 claude");
  // Steps a and c are done out of three; b, with only its second flag set, counts in the total but
  // not as done.
  EXPECT_EQ(two.progress, (std::pair<std::uint64_t, std::uint64_t>{2, 3}));
  EXPECT_EQ(two.status, CardStatus::Working);
  const auto& hand = group.children[2];
  EXPECT_EQ(hand.pane_id, "p7");
  // A hand-started agent is the reverse of a conversation card: it has a pane id but no
  // conversation id, and without steps it shows no progress at all instead of 0 of 0.
  EXPECT_FALSE(hand.conversation_id);
  EXPECT_EQ(hand.tool, "aider");
  EXPECT_FALSE(hand.progress);
  EXPECT_FALSE(group.children[3].tab_id);

  EXPECT_EQ(cards[1].id, "space:login") << "a child space after its parent";
  // With a count of one, both nouns in the note are singular.
  EXPECT_EQ(cards[1].note, "1 agent \u00b7 1 tab");
  EXPECT_EQ(cards[1].status, CardStatus::Blocked);
}

}  // namespace

}  // namespace canvas_lists_test
