#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "views/model/agent_board/board_order.hpp"
#include "views/pages/agents_kanban/agents_kanban.hpp"

namespace agent_board_test {

namespace {

using namespace state::agent_board;
using records::IssuePriority;

records::IssueEntry issue(IssuePriority priority, double position, std::optional<std::int64_t> completed = {}) {
  records::IssueEntry i;
  i.priority = priority;
  i.position = position;
  i.completed_at = completed;
  return i;
}

BoardCard issue_card(std::string key, std::size_t issue, ColumnKind column, std::vector<std::size_t> agents = {},
                     bool idle = false) {
  return BoardCard{std::move(key), std::move(agents), issue, false, static_cast<std::uint8_t>(idle ? 1 : 0), column};
}
BoardCard agent_card(std::string key, std::size_t row, ColumnKind column, bool idle = false) {
  return BoardCard{std::move(key), {row}, std::nullopt, false, static_cast<std::uint8_t>(idle ? 1 : 0), column};
}

std::vector<std::string> keys(const std::vector<BoardCard>& cards) {
  std::vector<std::string> out;
  for (const auto& c : cards) out.push_back(c.id);
  return out;
}

// The Done column keeps the first 30 of its main list and counts the rest; the idle flag alone
// picks the list; columns come out one per code, in the order asked for, after what `out` held.
TEST(AgentBoard, FillColumnsCutsOnlyDonesMainListPerCode) {
  struct Case {
    const char* what;
    std::size_t done_main;
    std::size_t done_idle;
    std::uint64_t hidden;
  };
  const Case cases[] = {
      {"31 in the main list", 31, 0, 1},
      {"30 in the main list", 30, 0, 0},
      {"none", 0, 0, 0},
      {"idle ones are never cut", 2, 40, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<records::IssueEntry> issues;
    std::vector<BoardCard> cards;
    for (std::size_t i = 0; i < c.done_main + c.done_idle; ++i) {
      issues.push_back(issue(IssuePriority::None, 0, static_cast<std::int64_t>(i + 1)));
      cards.push_back(issue_card("issue:" + std::to_string(i), i, ColumnKind::Done, {}, i >= c.done_main));
    }
    cards.push_back(agent_card("agent-0", 0, ColumnKind::Todo));
    std::vector<BoardColumn> out(1);  // what the caller held stays in front
    const ColumnKind codes[] = {ColumnKind::Done, ColumnKind::Todo, ColumnKind::Backlog};
    state::agent_board::fill_columns(codes, cards, issues, out);
    ASSERT_EQ(out.size(), 4u);
    const auto& done = out[1];
    EXPECT_EQ(done.cards.size(), std::min<std::size_t>(c.done_main, 30));
    EXPECT_EQ(done.idle_cards.size(), c.done_idle);
    EXPECT_EQ(done.hidden, c.hidden);
    EXPECT_EQ(keys(out[2].cards), (std::vector<std::string>{"agent-0"}));
    EXPECT_EQ(out[2].hidden, 0u);
    EXPECT_TRUE(out[3].cards.empty() && out[3].idle_cards.empty());
  }
}

// Only the asked column's cards, each list in board order, the idle ones first.
TEST(AgentBoard, SplitColumnCardsByIdleFlag) {
  const auto none = state::agent_board::split_column_cards({}, ColumnKind::Todo);
  EXPECT_TRUE(none.first.empty() && none.second.empty());
  const std::vector<BoardCard> cards = {agent_card("a", 0, ColumnKind::Todo, true), agent_card("b", 1, ColumnKind::InReview),
                                        agent_card("c", 2, ColumnKind::Todo), agent_card("d", 3, ColumnKind::Todo, true)};
  const auto [idle, main] = state::agent_board::split_column_cards(cards, ColumnKind::Todo);
  EXPECT_EQ(keys(idle), (std::vector<std::string>{"a", "d"}));
  EXPECT_EQ(keys(main), (std::vector<std::string>{"c"}));
}

TEST(AgentBoard, EachColumnHasItsOrderAndDoneIsCut) {
  std::vector<records::IssueEntry> issues = {
      issue(IssuePriority::None, 0),    issue(IssuePriority::Urgent, 2.5), issue(IssuePriority::Urgent, -1),
      issue(IssuePriority::Low, 0),     issue(IssuePriority::High, 9),     issue(IssuePriority::Medium, 3),
  };
  std::vector<BoardCard> cards;
  for (std::size_t i = 0; i < 6; ++i) cards.push_back(issue_card("issue:" + std::to_string(i), i, ColumnKind::Backlog));
  // Working: an issue card whose first agent is row 3, an agent card at row 4, an issue card
  // without agents, an agent card at row 1 (idle).
  issues.push_back(issue(IssuePriority::None, 5));  // 6
  issues.push_back(issue(IssuePriority::None, 1));  // 7
  cards.push_back(issue_card("issue:w-late", 7, ColumnKind::Working));
  cards.push_back(agent_card("agent-4", 4, ColumnKind::Working));
  cards.push_back(issue_card("issue:w3", 6, ColumnKind::Working, {5, 3}));
  cards.push_back(agent_card("agent-1", 1, ColumnKind::Working, true));
  // Done: 31 completed issues at times 1..31 and one never completed.
  issues.push_back(issue(IssuePriority::None, 0));  // 8: no completion time
  cards.push_back(issue_card("issue:never", 8, ColumnKind::Done));
  for (std::int64_t t = 1; t <= 31; ++t) {
    issues.push_back(issue(IssuePriority::None, 0, t));
    cards.push_back(issue_card("issue:done-" + std::to_string(t), issues.size() - 1, ColumnKind::Done));
  }
  cards.push_back(issue_card("issue:done-idle", 8, ColumnKind::Done, {}, true));

  std::vector<BoardColumn> columns;
  state::agent_board::fill_columns(kBoardColumns, cards, issues, columns);
  ASSERT_EQ(columns.size(), kColumnCount);
  EXPECT_EQ(keys(columns[0].cards),
            (std::vector<std::string>{"issue:2", "issue:1", "issue:4", "issue:5", "issue:3", "issue:0"}));
  EXPECT_EQ(keys(columns[3].cards), (std::vector<std::string>{"issue:w3", "agent-4", "issue:w-late"}));
  EXPECT_EQ(keys(columns[3].idle_cards), (std::vector<std::string>{"agent-1"}));
  const auto& done = columns[5];
  EXPECT_EQ(done.cards.size(), 30u);
  EXPECT_EQ(done.hidden, 2u);  // the oldest completed and the one never completed
  EXPECT_EQ(done.cards.front().id, "issue:done-31");
  EXPECT_EQ(done.cards.back().id, "issue:done-2");
  EXPECT_EQ(done.idle_cards.size(), 1u);
  EXPECT_EQ(columns[1].hidden, 0u);

  auto column_of = map_cards_to_columns(columns);
  EXPECT_EQ(column_of.at("agent-1"), ColumnKind::Working);  // an idle card files under its column too
  EXPECT_EQ(column_of.at("issue:w3"), ColumnKind::Working);
  EXPECT_FALSE(column_of.contains("issue:done-1"));  // cut from the board
  // A key met twice keeps its later column; columns past the sixth are not the board's.
  auto twice = columns;
  twice[5].idle_cards.push_back(twice[3].cards.front());
  twice.push_back(BoardColumn{{issue_card("issue:extra", 0, ColumnKind::Done)}, {}, 0});
  column_of = map_cards_to_columns(twice);
  EXPECT_EQ(column_of.at("issue:w3"), ColumnKind::Done);
  EXPECT_EQ(column_of.at("agent-1"), ColumnKind::Working);
  EXPECT_FALSE(column_of.contains("issue:extra"));
}

TEST(AgentBoard, CardsWithoutAnIssueSortWithoutFailing) {
  const std::vector<records::IssueEntry> issues = {issue(IssuePriority::Low, 0), issue(IssuePriority::Urgent, 0, 50),
                                                   issue(IssuePriority::High, 0), issue(IssuePriority::None, 0)};
  // Todo: cards without an issue (one naming an issue the list does not hold) keep their places;
  // the issue cards are sorted in the places around them.
  std::vector<BoardCard> todo = {issue_card("issue:low", 0, ColumnKind::Todo), agent_card("agent-a", 0, ColumnKind::Todo),
                                 issue_card("issue:urgent", 1, ColumnKind::Todo),
                                 issue_card("issue:gone", 99, ColumnKind::Todo), issue_card("issue:high", 2, ColumnKind::Todo)};
  EXPECT_FALSE(is_card_before_by_state(todo[1], todo[0], issues));
  EXPECT_FALSE(is_card_before_by_state(todo[0], todo[1], issues));
  sort_cards_by_priority(todo, issues);
  EXPECT_EQ(keys(todo), (std::vector<std::string>{"issue:urgent", "agent-a", "issue:high", "issue:gone", "issue:low"}));

  // Done: a card without an issue counts as completed at 0, with the issues never completed.
  std::vector<BoardCard> done = {agent_card("agent-b", 1, ColumnKind::Done), issue_card("issue:never", 3, ColumnKind::Done),
                                 issue_card("issue:done", 1, ColumnKind::Done), issue_card("issue:gone", 99, ColumnKind::Done)};
  sort_cards_by_completion(done, issues);
  EXPECT_EQ(keys(done), (std::vector<std::string>{"issue:done", "agent-b", "issue:never", "issue:gone"}));
  // In the agent columns an agent card's issue position is 0.
  std::vector<BoardCard> working = {issue_card("issue:gone", 99, ColumnKind::Working, {2}), agent_card("agent-c", 1, ColumnKind::Working)};
  sort_cards_by_agent_order(working, issues);
  EXPECT_EQ(keys(working), (std::vector<std::string>{"agent-c", "issue:gone"}));
}

// Cards of one first agent in an agent column: the issue's position decides, in the total order
// of floats (-0 before the agent card's +0), equal ones keep their order, and an issue card
// without agents comes after every card with one.
TEST(AgentBoard, AgentColumnsBreakTiesOnTheFirstAgentByIssuePosition) {
  const std::vector<records::IssueEntry> issues = {issue(IssuePriority::None, 1.5), issue(IssuePriority::None, -0.0),
                                                   issue(IssuePriority::None, 0.0), issue(IssuePriority::None, -3),
                                                   issue(IssuePriority::None, -9)};
  std::vector<BoardCard> working = {issue_card("issue:no-agents", 4, ColumnKind::Working),
                                    issue_card("issue:late", 0, ColumnKind::Working, {7, 2}),
                                    agent_card("agent-2", 2, ColumnKind::Working),
                                    issue_card("issue:minus-zero", 1, ColumnKind::Working, {2}),
                                    issue_card("issue:zero", 2, ColumnKind::Working, {2, 9}),
                                    issue_card("issue:early", 3, ColumnKind::Working, {2}),
                                    agent_card("agent-0", 0, ColumnKind::Working)};
  struct Pair {
    std::size_t a, b;
    bool before;
  };
  const Pair pairs[] = {{3, 2, true}, {2, 3, false}, {2, 4, false}, {4, 2, false}, {1, 0, true}, {0, 6, false}};
  for (const auto& p : pairs)
    EXPECT_EQ(card_sorts_before(working[p.a], working[p.b], issues), p.before) << working[p.a].id << " before "
                                                                               << working[p.b].id;
  sort_cards_by_agent_order(working, issues);
  EXPECT_EQ(keys(working), (std::vector<std::string>{"agent-0", "issue:early", "issue:minus-zero", "agent-2",
                                                     "issue:zero", "issue:late", "issue:no-agents"}));
}

TEST(AgentBoard, LanesAndSpaceFilter) {
  std::vector<BoardColumn> columns(kColumnCount);
  columns[2].cards = {agent_card("x", 0, ColumnKind::NeedsYou), agent_card("a1", 1, ColumnKind::NeedsYou)};
  columns[3].cards = {agent_card("b1", 2, ColumnKind::Working), agent_card("a2", 3, ColumnKind::Working)};
  const CardSpace spaces = {{"a1", "A"}, {"b1", "B"}, {"a2", "A"}, {"x", std::nullopt}};
  auto lanes = collect_space_lanes(columns, spaces);
  EXPECT_EQ(lanes, (std::vector<std::optional<std::string>>{std::nullopt, "A", "B"}));
  views::pages::agents_kanban::AgentsKanban::sort_space_lanes(lanes);
  EXPECT_EQ(lanes, (std::vector<std::optional<std::string>>{"A", "B", std::nullopt}));

  std::size_t looked_up = 0;
  const CardSpaceOf space_of = [&](const BoardCard& card) {
    ++looked_up;
    auto it = spaces.find(card.id);
    return it == spaces.end() ? std::nullopt : it->second;
  };
  const auto count = [&](SpaceFilter f) { return filter_cards_by_space(columns[2].cards, f, space_of).size(); };
  EXPECT_EQ(count({SpaceFilter::Kind::All, ""}), 2u);
  EXPECT_EQ(looked_up, 0u) << "every card passes without its space";
  EXPECT_EQ(count({SpaceFilter::Kind::NoSpace, ""}), 1u);
  EXPECT_EQ(count({SpaceFilter::Kind::Space, "A"}), 1u);
  EXPECT_EQ(count({SpaceFilter::Kind::Space, "B"}), 0u);
}

TEST(AgentBoard, IssueAgentRowsFollowLinkOrderAndSkipOthers) {
  std::vector<records::IssueLink> links = {records::IssueLink::Conversation{"c2"}, records::IssueLink::Space{"s"},
                                           records::IssueLink::Conversation{"gone"}, records::IssueLink::Conversation{"c1"}};
  const std::unordered_map<std::string, std::size_t> rows = {{"c1", 4}, {"c2", 7}};
  EXPECT_EQ(collect_issue_agent_rows(links, rows), (std::vector<std::size_t>{7, 4}));
}

}  // namespace

}  // namespace agent_board_test
