/*
 * Checks the rules that turn issues and agents into the columns of a board, and what may then be
 * done with the cards. Small builders make records whose ids match, so that a conversation link on
 * an issue finds the agent with the same id. The data goes from records to agent rows, then
 * through build_board into columns, which find_card, move_selection, card_changes and drop_outcome
 * read. Cards refer to agents by index, so the calls that read a card need the same agents vector,
 * in the same order, as the build that made it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "views/model/agent_board/board_model.hpp"
#include "views/pages/agents_kanban/agents_kanban.hpp"

namespace board_model_test {

namespace {

using namespace state::agent_board;
using records::IssuePriority;
using records::IssueStatus;
namespace row_motion = state::row_motion;

// The defaults leave an issue without priority, links or agents, so a test names just what it is
// about. Completion and archive times are not parameters; tests that need them set the fields
// afterwards.
records::IssueEntry issue(std::string id, IssueStatus status, IssuePriority priority = IssuePriority::None,
                          double position = 0, std::vector<records::IssueLink> links = {}) {
  records::IssueEntry i;
  i.id = std::move(id);
  // Reads the field, not the parameter, because id has been moved from by now.
  i.identifier = "ACM-" + i.id;
  i.status = status;
  i.priority = priority;
  i.position = position;
  i.links = std::move(links);
  return i;
}

records::IssueLink conversation_link(std::string id) { return records::IssueLink::Conversation{std::move(id)}; }

// Builds an agent whose conversation id equals its own id, which is what lets conversation_link
// find it. Passing false for conversation leaves that id empty, as for an agent that runs in a
// plain terminal.
BoardAgent agent(std::string id, StatusRank klass, bool pr = false, std::string space = "s1",
                 std::optional<std::string> seat = std::nullopt, bool conversation = true) {
  BoardAgent a;
  // Copied rather than moved, since the same id is needed again for the conversation below.
  a.id = id;
  a.space_id = std::move(space);
  if (conversation) a.conversation_id = id;
  a.seat = std::move(seat);
  a.has_pull_request = pr;
  a.status_class = klass;
  return a;
}

// Keeps the order of the cards, so comparing the result checks the sorting as well as the
// membership.
std::vector<std::string> keys(const std::vector<BoardCard>& cards) {
  std::vector<std::string> out;
  for (const auto& c : cards) out.push_back(c.id);
  return out;
}

TEST(BoardModel, PlacementOfAgentsAndIssues) {
  struct AgentCase {
    AgentState state;
    Placement placement;
  };
  // A pull request counts only once an agent has stopped working: with one, a working agent stays
  // in Working, while an idle or ended one goes to InReview. Without one, an idle agent rests in
  // the idle list of the Working column, and an ended agent gets the empty placement, which means
  // it is off the board.
  const AgentCase agents[] = {
      {{false, StatusRank::Blocked}, {kMainList, ColumnKind::NeedsYou}},
      {{true, StatusRank::Working}, {kMainList, ColumnKind::Working}},
      {{false, StatusRank::Idle}, {kIdleList, ColumnKind::Working}},
      {{true, StatusRank::Idle}, {kMainList, ColumnKind::InReview}},
      {{true, StatusRank::NotRunning}, {kMainList, ColumnKind::InReview}},
      {{false, StatusRank::NotRunning}, {}},
  };
  for (const auto& c : agents) {
    EXPECT_EQ(place(c.state), c.placement) << int(c.state.status_class) << " pr " << c.state.has_pull_request;
  }

  struct IssueCase {
    const char* name;
    IssueStatus status;
    std::vector<AgentState> agents;
    Placement placement;
  };
  // Done and Canceled decide before the agents are looked at. Otherwise the agents can override
  // the status: a Backlog issue with a blocked agent lands in NeedsYou, even though its other
  // agent, idle with a pull request, would point to InReview. When no agent has a place of its
  // own, the status decides, so an InProgress issue whose agent ended without a pull request stays
  // in Working.
  const IssueCase issues[] = {
      {"backlog", IssueStatus::Backlog, {}, {kMainList, ColumnKind::Backlog}},
      {"todo", IssueStatus::Todo, {}, {kMainList, ColumnKind::Todo}},
      {"in progress, only agent ended", IssueStatus::InProgress, {{false, StatusRank::NotRunning}}, {kMainList, ColumnKind::Working}},
      {"in review", IssueStatus::InReview, {}, {kMainList, ColumnKind::InReview}},
      {"idle beats nothing, working beats idle", IssueStatus::Todo, {{false, StatusRank::Idle}, {false, StatusRank::Working}},
       {kMainList, ColumnKind::Working}},
      {"idle alone rests in Idle", IssueStatus::Todo, {{false, StatusRank::Idle}}, {kIdleList, ColumnKind::Working}},
      {"needs you wins", IssueStatus::Backlog, {{true, StatusRank::Idle}, {false, StatusRank::Blocked}}, {kMainList, ColumnKind::NeedsYou}},
      {"ended with a pull request", IssueStatus::Todo, {{true, StatusRank::NotRunning}}, {kMainList, ColumnKind::InReview}},
      {"done whatever its agents", IssueStatus::Done, {{false, StatusRank::Working}}, {kMainList, ColumnKind::Done}},
      {"canceled is off", IssueStatus::Canceled, {{false, StatusRank::Working}}, {}},
  };
  for (const auto& c : issues) EXPECT_EQ(place(c.status, c.agents), c.placement) << c.name;
}

TEST(BoardModel, BuildingTheBoardLinksAgentsToIssues) {
  // The order matters: the numbers in the comments are the indexes that cards store, and the
  // expected order in the Working column depends on them too.
  const std::vector<BoardAgent> agents = {
      agent("c-idle", StatusRank::Idle),      // 0: on issue 1, with a working one
      agent("c-work", StatusRank::Working),   // 1
      agent("c-free", StatusRank::Blocked),  // 2: no issue
      agent("c-cancel", StatusRank::Working), // 3: on a canceled issue: free again
      agent("c-over", StatusRank::NotRunning),     // 4: ended without a pull request: off the board alone
      agent("c-pr", StatusRank::NotRunning, true), // 5: ended with a pull request
      agent("pane-1", StatusRank::Idle, false, "s2", std::nullopt, false),  // 6: terminal agent, idle
  };
  auto archived = issue("archived", IssueStatus::Todo);
  archived.archived_at = 5;
  // Issue 3 also links a conversation that no agent has; such a link is passed over and does not
  // keep the issue off the board.
  std::vector<records::IssueEntry> issues = {
      issue("1", IssueStatus::Todo, IssuePriority::None, 1, {conversation_link("c-idle"), conversation_link("c-work")}),
      issue("2", IssueStatus::Canceled, IssuePriority::None, 2, {conversation_link("c-cancel")}),
      issue("3", IssueStatus::InProgress, IssuePriority::None, 3, {conversation_link("c-over"), conversation_link("missing")}),
      archived,
      issue("5", IssueStatus::Backlog, IssuePriority::Low, 5),
      issue("6", IssueStatus::Backlog, IssuePriority::Urgent, 6),
  };
  const auto columns = build_board(issues, agents);
  ASSERT_EQ(columns.size(), kColumnCount);
  // Priority sorts before position: issue 6 is Urgent and comes first although its position, 6, is
  // behind the 5 of the Low one.
  EXPECT_EQ(keys(columns[0].cards), (std::vector<std::string>{"issue:6", "issue:5"}));
  EXPECT_TRUE(columns[1].cards.empty());
  EXPECT_EQ(keys(columns[2].cards), (std::vector<std::string>{"c-free"}));
  // Issue 1 by its first agent (row 0), c-cancel (row 3), then issue 3 without live agents.
  EXPECT_EQ(keys(columns[3].cards), (std::vector<std::string>{"issue:1", "c-cancel", "issue:3"}));
  // Only pane-1 rests here. The idle agent c-idle has no card of its own, because it belongs to
  // issue 1, which its working partner holds in the main list.
  EXPECT_EQ(keys(columns[3].idle_cards), (std::vector<std::string>{"pane-1"}));
  EXPECT_EQ(keys(columns[4].cards), (std::vector<std::string>{"c-pr"}));
  const auto* one = find_card(columns, "issue:1");
  ASSERT_NE(one, nullptr);
  // These are indexes into agents, for c-idle and c-work, not ids. Reordering the vector after the
  // build would make them point at other agents.
  EXPECT_EQ(one->agents, (std::vector<std::size_t>{0, 1}));
  EXPECT_TRUE(has_live_agents(*one, agents));
  EXPECT_TRUE(is_locked(*one, agents));
  const auto* three = find_card(columns, "issue:3");
  ASSERT_NE(three, nullptr);
  EXPECT_FALSE(has_live_agents(*three, agents));
  // An ended agent does not lock its issue, so issue 3 can still be dragged; issue 1 and the card
  // of the running agent c-free cannot.
  EXPECT_FALSE(is_locked(*three, agents));
  EXPECT_TRUE(is_locked(*find_card(columns, "c-free"), agents));
  EXPECT_EQ(find_card(columns, "c-over"), nullptr);

  // Done keeps the 30 most recently completed.
  std::vector<records::IssueEntry> done;
  // Completion times run from 0 to 44, so the newest 30 are d44 down to d15, and the other 45 - 30
  // = 15 are only counted as hidden.
  for (int i = 0; i < 45; ++i) {
    auto d = issue("d" + std::to_string(i), IssueStatus::Done);
    d.completed_at = i;
    done.push_back(d);
  }
  const auto cut = build_board(done, {});
  // Stops the test here on a wrong size, before front() is called on a list that might be empty.
  ASSERT_EQ(cut[5].cards.size(), 30u);
  EXPECT_EQ(cut[5].hidden, 15u);
  EXPECT_EQ(cut[5].cards.front().id, "issue:d44");
}

// A conversation's activity counts only while its terminal is open and it is not archived; failing
// either gives NotRunning, whatever the activity says.
TEST(BoardModel, StatusClassesFromRecords) {
  records::ConversationSummary c;
  c.terminal_open = true;
  c.activity = records::AgentActivity::Blocked;
  EXPECT_EQ(state::agent_status::running_rank(c), StatusRank::Blocked);
  c.activity = records::AgentActivity::Idle;
  EXPECT_EQ(state::agent_status::running_rank(c), StatusRank::Idle);
  c.archived = true;
  EXPECT_EQ(state::agent_status::running_rank(c), StatusRank::NotRunning);
  // Undone first, so that the closed terminal is the only reason left for NotRunning in the next
  // check.
  c.archived = false;
  c.terminal_open = false;
  c.activity = records::AgentActivity::Working;
  EXPECT_EQ(state::agent_status::running_rank(c), StatusRank::NotRunning);
  records::ShellAgent a;
  a.activity = records::AgentActivity::Working;
  // A shell agent is ranked by its activity alone, with no archive or terminal flag to consult.
  EXPECT_EQ(state::agent_status::live_rank(a.activity), StatusRank::Working);
}

TEST(BoardModel, AgentRowsKeepTheShownSpacesAndTheirPullRequests) {
  records::SpaceSummary s1;
  s1.id = "s1";
  s1.git = records::GitInfo{};
  // The pull request belongs to the space, not to an agent, so both agents in s1 are expected to
  // carry it.
  s1.git->pull_request = records::PullRequestBadge{};
  records::TabSummary parent_tab;
  parent_tab.id = "t1";
  records::TabSummary child_tab;
  child_tab.id = "t2";
  // This link between tabs is what gives agents in t2 a parent: t2 leads to t1, and the
  // conversation in t1 is c1.
  child_tab.parent_tab_id = "t1";
  s1.tabs = {parent_tab, child_tab};
  records::SpaceSummary s2;
  s2.id = "s2";
  std::vector<records::ConversationSummary> conversations(3);
  conversations[0].id = "c1";
  conversations[0].space_id = "s1";
  conversations[0].terminal_open = true;
  conversations[0].tab = records::ConversationTab{};
  conversations[0].tab->id = "t1";
  conversations[0].last_activity_at = 7;
  conversations[1].id = "c2";
  conversations[1].space_id = "s2";
  conversations[1].seat = "claude:work";
  conversations[1].tab = records::ConversationTab{};
  conversations[1].tab->id = "t2";
  conversations[2].id = "c3";
  // No shown space has this id, so c3 must be filtered out before the rows are built.
  conversations[2].space_id = "elsewhere";
  // A worktree of s1: its agents are on the board like the repository's own.
  records::SpaceSummary worktree;
  worktree.id = "s1-wt";
  // Has to come before spaces is filled, since the vector takes a copy of s1 and would miss a
  // child added later.
  s1.children = {worktree};
  conversations.push_back({});
  conversations[3].id = "c4";
  conversations[3].space_id = "s1-wt";
  conversations[3].terminal_open = true;
  conversations[3].activity = records::AgentActivity::Working;
  records::ShellAgent shell;
  shell.space_id = "s1";
  shell.pane_id = "p1";
  shell.tab_id = "t2";
  shell.activity = records::AgentActivity::Blocked;
  const std::vector<records::SpaceSummary> spaces = {s1, s2};
  using views::pages::agents_kanban::AgentsKanban;
  const std::vector<records::ShellAgent> shells{shell};
  // The filter runs first and the row builder works on what it kept. Of four conversations and one
  // shell agent, c3 drops out, which leaves four rows.
  const auto in_view = AgentsKanban::collect_agents_in_spaces(spaces, conversations, shells);
  const auto rows = AgentsKanban::build_card_entries(spaces, in_view.conversations, in_view.shell_agents);
  ASSERT_EQ(rows.agents.size(), 4u);
  // Rows hold the conversations in their input order, then the shell agents. A conversation
  // without a seat gives an empty string, while a shell agent has no seat value at all.
  EXPECT_EQ(rows.agents[0], (BoardAgent{"c1", "s1", "c1", "", true, StatusRank::Idle}));
  EXPECT_EQ(rows.agents[1], (BoardAgent{"c2", "s2", "c2", "claude:work", false, StatusRank::NotRunning}));
  // The worktree has no git data of its own, so c4 shows no pull request even though its parent
  // space s1 has one.
  EXPECT_EQ(rows.agents[2], (BoardAgent{"c4", "s1-wt", "c4", "", false, StatusRank::Working}));
  EXPECT_EQ(rows.agents[3], (BoardAgent{"p1", "s1", std::nullopt, std::nullopt, true, StatusRank::Blocked}));
  EXPECT_EQ(rows.entries[0].time, 7);
  // Both opened from the first tab's agent: the conversation in it and the pane of its child tab.
  EXPECT_EQ(rows.entries[1].parent, "c1");
  // The entries run parallel to the agents, so index 3 is the pane p1. It is linked through its
  // tab id, just as c2 is through its conversation's tab.
  EXPECT_EQ(rows.entries[3].parent, "c1");
}

TEST(BoardModel, ArrowKeysMoveAlongColumnsAndSkipEmptyOnes) {
  std::vector<BoardAgent> agents;
  std::vector<records::IssueEntry> issues;
  // Backlog: 4 issues; Working: 2 agents; nothing else.
  for (int i = 0; i < 4; ++i) issues.push_back(issue("b" + std::to_string(i), IssueStatus::Backlog, IssuePriority::None, i));
  agents.push_back(agent("w0", StatusRank::Working));
  agents.push_back(agent("w1", StatusRank::Working));
  const auto columns = build_board(issues, agents);
  struct Case {
    std::optional<std::string> from;
    Direction direction;
    std::string to;
  };
  const Case cases[] = {
      {std::nullopt, Direction::Down, "issue:b0"},
      {"gone", Direction::Up, "issue:b0"},
      {"issue:b0", Direction::Up, "issue:b0"},
      {"issue:b0", Direction::Down, "issue:b1"},
      {"issue:b3", Direction::Down, "issue:b3"},
      {"issue:b3", Direction::Right, "w1"},  // the fourth card lands on the last of a shorter column
      {"issue:b1", Direction::Right, "w1"},
      {"w0", Direction::Left, "issue:b0"},
      {"w0", Direction::Right, "w0"},  // the rightmost non-empty column keeps the selection
      {"issue:b2", Direction::Left, "issue:b2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(move_selection(columns, c.from, c.direction), c.to) << c.from.value_or("-") << " " << int(c.direction);
  }
  // An empty board has no card to fall back on, so the result is empty instead of a first card.
  EXPECT_EQ(move_selection(build_board({}, {}), std::nullopt, Direction::Down), std::nullopt);
}

TEST(BoardModel, CardChangesAfterTheFirstRebuild) {
  std::vector<BoardAgent> agents = {agent("a", StatusRank::Working), agent("b", StatusRank::Working)};
  const std::vector<records::IssueEntry> issues = {issue("1", IssueStatus::Todo)};
  auto columns = build_board(issues, agents);
  // An absent snapshot means there is nothing to compare with, so cards that are new to the view
  // are not reported as changes.
  EXPECT_TRUE(card_changes(std::nullopt, columns, {}, agents).empty()) << "no animation on the first view";
  // Taken before columns is reassigned, because it must hold where the cards were before the
  // status change.
  const auto snapshot = map_cards_to_columns(columns);
  // "a" now needs the user (a new column); "b" changed status without moving.
  agents[0].status_class = StatusRank::Blocked;
  columns = build_board(issues, agents);
  // The reports name b first, yet a is expected first in the result. Card a has both a new column
  // and a report but appears once, and b appears on its report alone, without having moved.
  const std::vector<state::row_motion::StatusChange> agent_changes = {{"b", state::row_motion::ChangeKind::Stopped}, {"a", state::row_motion::ChangeKind::Blocked}};
  const auto changes = card_changes(snapshot, columns, agent_changes, agents);
  EXPECT_EQ(changes, (std::vector<state::row_motion::StatusChange>{{"a", state::row_motion::ChangeKind::Blocked}, {"b", state::row_motion::ChangeKind::Stopped}}));
}

TEST(BoardModel, LanesAndTheirTitles) {
  const std::vector<BoardAgent> agents = {agent("a", StatusRank::Working, false, "A"), agent("b", StatusRank::Working, false, "B")};
  // Issue 2 has a link without a space ahead of its branch link, so its lane comes from the second
  // link, C. Issue 1 has no links and falls into the lane without a space.
  const std::vector<records::IssueEntry> issues = {
      issue("1", IssueStatus::Backlog),
      issue("2", IssueStatus::Backlog, IssuePriority::None, 1, {records::IssueLink::Url{"u", {}}, records::IssueLink::Branch{"C", "main"}}),
      issue("3", IssueStatus::Todo, IssuePriority::None, 0, {records::IssueLink::Space{"A"}}),
  };
  const auto columns = build_board(issues, agents);
  EXPECT_EQ(card_lane_key(*find_card(columns, "issue:2"), issues, agents), "C");
  EXPECT_EQ(card_lane_key(*find_card(columns, "issue:1"), issues, agents), std::nullopt);
  auto lanes = board_lanes(columns, issues, agents);
  views::pages::agents_kanban::AgentsKanban::sort_space_lanes(lanes);
  EXPECT_EQ(lanes, (std::vector<std::optional<std::string>>{"C", "A", "B", std::nullopt}));
  records::SpaceSummary brain;
  brain.id = "A";
  brain.kind = records::SpaceKind::Brain;
  records::SpaceSummary named;
  named.id = "B";
  named.name = "api";
  records::SpaceSummary worktree;
  worktree.id = "B1";
  worktree.name = "login-fix";
  worktree.kind = records::SpaceKind::Worktree;
  named.children.push_back(worktree);
  const std::vector<records::SpaceSummary> spaces = {brain, named};
  // The kind decides here, since this space was given no name. Ordinary spaces and worktrees use
  // their names, and the search goes into children to find B1.
  EXPECT_EQ(lane_title("A", spaces), "Documents");
  EXPECT_EQ(lane_title("B", spaces), "api");
  EXPECT_EQ(lane_title("B1", spaces), "login-fix") << "a worktree's lane is named after it";
  // An id that matches no space still gets a title, different from the one for cards that have no
  // space at all.
  EXPECT_EQ(lane_title("C", spaces), "Removed space");
  EXPECT_EQ(lane_title(std::nullopt, spaces), "No space");
}

TEST(BoardModel, PriorityOfADroppedIssue) {
  using P = IssuePriority;
  struct Case {
    P dragged;
    std::optional<P> above, below;
    P result;
  };
  // A priority that fits between its neighbours is kept; otherwise it takes a neighbour's, so that
  // sorting by priority leaves the card where it was dropped. Urgent between High and Low becomes
  // Low, that of the card below. With only a Medium card above, Urgent becomes Medium. None ranks
  // after Low, so it may stay at the bottom.
  const Case cases[] = {
      {P::Urgent, P::High, P::Low, P::Low},
      {P::Medium, P::High, P::Low, P::Medium},
      {P::Urgent, P::Medium, std::nullopt, P::Medium},
      {P::Low, P::Medium, std::nullopt, P::Low},
      {P::Low, std::nullopt, P::High, P::High},
      {P::High, std::nullopt, P::Low, P::High},
      {P::None, std::nullopt, std::nullopt, P::None},
      {P::None, P::Low, std::nullopt, P::None},
  };
  for (const auto& c : cases) EXPECT_EQ(clamp_priority(c.dragged, c.above, c.below), c.result) << int(c.dragged);
}

TEST(BoardModel, SeatSuggestionCountsLiveAgents) {
  auto seat = [](std::string tool, std::string name) {
    records::SeatAccount s;
    s.tool = std::move(tool);
    s.seat = std::move(name);
    return s;
  };
  const std::vector<records::SeatAccount> seats = {seat("claude", "A"), seat("codex", "X"), seat("claude", "B")};
  // Seat A has two live agents, while B has three that have ended. Counting all of them would
  // favour A, 2 to 3; counting live ones gives 2 to 0 and picks B.
  std::vector<BoardAgent> agents = {agent("1", StatusRank::Working, false, "s", "A"), agent("2", StatusRank::Idle, false, "s", "A"),
                                    agent("3", StatusRank::NotRunning, false, "s", "B"), agent("4", StatusRank::NotRunning, false, "s", "B"),
                                    agent("5", StatusRank::NotRunning, false, "s", "B")};
  EXPECT_EQ(suggest_seat(seats, "claude", agents), "B");
  // Two blocked agents bring B to 2 as well, since blocked counts as live, and the tie goes to A,
  // which is earlier in the list.
  agents.push_back(agent("6", StatusRank::Blocked, false, "s", "B"));
  agents.push_back(agent("7", StatusRank::Blocked, false, "s", "B"));
  EXPECT_EQ(suggest_seat(seats, "claude", agents), "A") << "on equal counts the earlier seat";
  // Only seats of the requested tool are candidates, so a tool without seats gives no suggestion.
  EXPECT_EQ(suggest_seat(seats, "gemini", agents), std::nullopt);
}

TEST(BoardModel, DropOutcomes) {
  const std::vector<BoardAgent> agents = {agent("live", StatusRank::Working), agent("over", StatusRank::NotRunning)};
  // The three issues cover a card without agents, one locked by a live agent, and one that sits in
  // Working by its status because its agent has ended.
  const std::vector<records::IssueEntry> issues = {
      issue("todo", IssueStatus::Todo),
      issue("busy", IssueStatus::Todo, IssuePriority::None, 0, {conversation_link("live")}),
      issue("progress", IssueStatus::InProgress, IssuePriority::None, 0, {conversation_link("over")}),
  };
  const auto columns = build_board(issues, agents);
  using K = DropOutcome::Kind;
  struct Case {
    const char* card;
    ColumnKind target;
    DropOutcome outcome;
  };
  // A drop in the card's own column reorders; in another one it sets the status, or starts an
  // agent for Working. NeedsYou accepts no issue, as only an agent's state leads there, and locked
  // cards have the empty outcome. Reorder and StartAgent carry Backlog as a mere filler, not as a
  // status to set. The progress issue is already in Working, so dropping it there reorders and
  // starts nothing.
  const Case cases[] = {
      {"issue:todo", ColumnKind::Todo, {K::Reorder, IssueStatus::Backlog, false, ColumnKind::Todo}},
      {"issue:todo", ColumnKind::Backlog, {K::SetStatus, IssueStatus::Backlog, false, ColumnKind::Backlog}},
      {"issue:todo", ColumnKind::NeedsYou, {}},
      {"issue:todo", ColumnKind::Working, {K::StartAgent, IssueStatus::Backlog, false, ColumnKind::Working}},
      {"issue:todo", ColumnKind::InReview, {K::SetStatus, IssueStatus::InReview, false, ColumnKind::InReview}},
      {"issue:todo", ColumnKind::Done, {K::SetStatus, IssueStatus::Done, true, ColumnKind::Done}},
      {"issue:busy", ColumnKind::Backlog, {}},
      {"live", ColumnKind::Backlog, {}},
      {"issue:progress", ColumnKind::Working, {K::Reorder, IssueStatus::Backlog, false, ColumnKind::Working}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(drop_outcome(find_card(columns, c.card), c.target, issues, agents), c.outcome)
        << c.card << " on " << column_key(c.target);
  }
  // A null card, which is what find_card returns for an unknown id, has the same empty outcome as
  // a refused drop.
  EXPECT_EQ(drop_outcome(nullptr, ColumnKind::Todo, issues, agents), DropOutcome{});
}

TEST(BoardModel, WordsOfTheHeaderAndTheFinishQuestion) {
  struct Case {
    std::size_t live;
    std::optional<std::uint32_t> limit;
    RunningCount count;
  };
  // The warning is off at 3 of 4, 75 percent, and on at 4 of 5, 80 percent. A count above the
  // limit is shown as it is, 6 of 5. A limit of 0 is treated like none: just the count, without
  // the longer text or a warning.
  const Case cases[] = {
      {3, 4u, {"3 of 4 agents running", "3 live agents of the 4 this host allows at once", false}},
      {4, 5u, {"4 of 5 agents running", "4 live agents of the 5 this host allows at once: close to the limit", true}},
      {1, 10u, {"1 of 10 agents running", "1 live agent of the 10 this host allows at once", false}},
      {6, 5u, {"6 of 5 agents running", "6 live agents of the 5 this host allows at once: close to the limit", true}},
      {2, 0u, {"2 running", std::nullopt, false}},
      {2, std::nullopt, {"2 running", std::nullopt, false}},
  };
  for (const auto& c : cases) EXPECT_EQ(running_count(c.live, c.limit), c.count) << c.live;

  auto with_pr = issue("7", IssueStatus::InReview);
  with_pr.identifier = "ACM-7";
  with_pr.links = {records::IssueLink::Pr{"s", 42, "https://github.com/acme/api/pull/42"}};
  EXPECT_EQ(finish_title(with_pr), "Finish ACM-7?");
  EXPECT_EQ(finish_detail(with_pr, records::AppMode::Dev), "Its pull request #42 should be merged or closed on the forge first.");
  // The wording follows the link's address: a merge request path gives "merge request" and an
  // exclamation mark in place of "pull request" and a hash sign. The app mode then changes the
  // noun but keeps the mark and the number.
  with_pr.links = {records::IssueLink::Pr{"s", 9, "https://gitlab.com/acme/api/-/merge_requests/9"}};
  EXPECT_EQ(finish_detail(with_pr, records::AppMode::Dev), "Its merge request !9 should be merged or closed on the forge first.");
  EXPECT_EQ(finish_detail(with_pr, records::AppMode::Studio),
            "Its update to review !9 should be merged or closed on the forge first.");
  // Without a pull request link there is nothing to name, so the text becomes a general question.
  EXPECT_EQ(finish_detail(issue("8", IssueStatus::Todo), records::AppMode::Dev),
            "Was its work merged, or is it closed without it?");
}

}  // namespace

}  // namespace board_model_test
