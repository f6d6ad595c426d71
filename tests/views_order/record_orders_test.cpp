// Orders over the host's records: the forges of a pipeline's requests, the first failing checks,
// the board's columns with cards, the waiting kinds of idle panes.
#include <gtest/gtest.h>

#include "views/model/agent_board/board_order.hpp"
#include "views/model/pulls/pulls_order.hpp"
#include "views/model/workbench/workbench_order.hpp"

namespace {

// Items without a request add no flag, so the answer has three entries for four items and its
// positions are not those of the items.
TEST(RecordLists, GitlabFlagsOfThePipelineItemsWithARequest) {
  auto request = [](std::string url) {
    records::PipelinePullRequest pr;
    pr.url = std::move(url);
    return pr;
  };
  std::vector<records::PipelineItem> items(4);
  items[0].pull_request = request("https://gitlab.example.com/a/b/-/merge_requests/1");
  items[2].pull_request = request("https://github.com/a/b/pull/2");
  // No forge name stands in this host, yet the flag is true, so looking for gitlab in the host
  // would not be enough.
  items[3].pull_request = request("https://code.acme.dev/a/-/merge_requests/3");
  EXPECT_EQ(records::PipelineItem::collect_gitlab_flags(items), (std::vector<bool>{true, false, true}));
  // A span over item 1 alone, which has no request: the answer is empty, not a single false.
  EXPECT_TRUE(records::PipelineItem::collect_gitlab_flags(std::span<const records::PipelineItem>(items.data() + 1, 1)).empty());
}

TEST(RecordLists, FirstThreeFailingChecks) {
  std::vector<records::FailingCheck> five;
  for (int i = 0; i < 5; ++i) five.push_back({"check " + std::to_string(i), std::nullopt});
  // Takes the front of the list in its given order; two checks come back as two, with no filling
  // up to three.
  const auto three = views::order::pulls::take_first_failing_checks(five);
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(three[2].name, "check 2");
  EXPECT_EQ(views::order::pulls::take_first_failing_checks(std::span(five.data(), 2)).size(), 2u);
  EXPECT_TRUE(views::order::pulls::take_first_failing_checks({}).empty());
}

TEST(RecordLists, BoardColumnsWithCards) {
  using state::agent_board::BoardCard;
  using state::agent_board::ColumnKind;
  std::vector<BoardCard> cards(3);
  cards[0].column = ColumnKind::InReview, cards[1].column = ColumnKind::Todo, cards[2].column = ColumnKind::InReview;
  std::vector<const BoardCard*> refs = {&cards[0], &cards[1], &cards[2]};
  EXPECT_EQ(state::agent_board::collect_nonempty_columns(refs),
            (std::vector<ColumnKind>{ColumnKind::Todo, ColumnKind::InReview}));
  EXPECT_TRUE(state::agent_board::collect_nonempty_columns({}).empty());
}

TEST(RecordLists, WaitingKindsOfIdlePanes) {
  using records::AgentActivity;
  using records::WaitingKind;
  auto pane = [](std::optional<AgentActivity> activity, std::optional<WaitingKind> kind) {
    records::PaneSummary p;
    p.activity = activity;
    // Without a kind the pane holds no waiting record at all, which is a different input from a
    // record of kind Other.
    if (kind) {
      p.waiting.emplace();
      p.waiting->kind = *kind;
    }
    return p;
  };
  const std::vector<records::PaneSummary> panes = {
      pane(AgentActivity::Idle, WaitingKind::Queued),      pane(AgentActivity::Idle, WaitingKind::Other),
      pane(AgentActivity::Working, WaitingKind::Background), pane(std::nullopt, WaitingKind::Queued),
      pane(AgentActivity::Idle, WaitingKind::Background),  pane(AgentActivity::Idle, std::nullopt)};
  // The working pane and the one with no activity are skipped, as are the idle ones whose kind is
  // Other or absent.
  EXPECT_EQ(views::order::workbench::collect_waiting_kinds(panes),
            (std::vector<WaitingKind>{WaitingKind::Queued, WaitingKind::Background}));
}

}  // namespace
