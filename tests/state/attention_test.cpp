// The attention entries: reports merged with what is still pending, and finished conversations
// reported once.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "views/model/attention/attention.hpp"

namespace attention_test {

namespace {

namespace att = views::notifications;
using records::AgentActivity;

TEST(AttentionEntries, ReportsMergeWithWhatIsStillPending) {
  const att::ActivityList activity = {
      {"idle0", AgentActivity::Idle},       {"idle1", AgentActivity::Idle}, {"busy", AgentActivity::Working},
      {"blocked1", AgentActivity::Blocked}, {"again", AgentActivity::Idle}};
  const std::vector<att::AttentionEntry> current = {
      {"idle0", 1, 0}, {"idle1", 1, 1}, {"busy", 2, 0}, {"blocked1", 2, 1}, {"gone", 2, 0}, {"again", 2, 0}};

  // Kept: an idle agent of kind 0 and a blocked one of kind 1; dropped: kind 1 gone idle, a
  // working agent, an agent no longer known, and the re-reported one (now at the front).
  const auto next = att::merge_attention_entries({{"again", 1}, {"new", 0}}, 3, current, activity);
  const std::vector<att::AttentionEntry> want = {{"again", 3, 1}, {"new", 3, 0}, {"idle0", 1, 0}, {"blocked1", 2, 1}};
  EXPECT_EQ(next, want);
  EXPECT_EQ(att::collect_removed_keys(current, next), (std::vector<std::string>{"idle1", "busy", "gone"}));

  // A report without entries: the kind-1 entry of an idle agent goes, and so does an unknown one.
  EXPECT_EQ(att::merge_attention_entries({}, 4, want, activity),
            (std::vector<att::AttentionEntry>{{"idle0", 1, 0}, {"blocked1", 2, 1}}));
  EXPECT_TRUE(att::collect_removed_keys(want, want).empty());
  EXPECT_EQ(att::collect_removed_keys(want, {}).size(), want.size());
}

TEST(AttentionEntries, FinishedConversationsAreReportedOnce) {
  auto conversation = [](std::string id, AgentActivity activity, std::vector<bool> steps,
                         std::optional<records::WaitingKind> waiting = std::nullopt) {
    records::ConversationSummary c;
    c.id = std::move(id);
    c.activity = activity;
    for (bool done : steps) c.steps.push_back(records::ConversationStep{"s", done, false});
    if (waiting) {
      c.waiting.emplace();
      c.waiting->kind = *waiting;
    }
    return c;
  };
  std::vector<records::ConversationSummary> list = {
      conversation("done", AgentActivity::Idle, {true, true}),
      conversation("nosteps", AgentActivity::Idle, {}),
      conversation("partial", AgentActivity::Idle, {true, false}),
      conversation("queued", AgentActivity::Idle, {true}, records::WaitingKind::Queued),
      conversation("other-wait", AgentActivity::Idle, {true}, records::WaitingKind::Other),
      conversation("working", AgentActivity::Working, {true}),
      conversation("elsewhere", AgentActivity::Idle, {true}),
  };
  const std::vector<std::string> panes = {"done", "nosteps", "partial", "queued", "other-wait", "working"};
  EXPECT_EQ(records::ConversationSummary::take_newly_finished_ids(list, panes), (std::vector<std::string>{"done", "other-wait"}));
  EXPECT_TRUE(list[0].seen);
  EXPECT_FALSE(list[6].seen);
  EXPECT_TRUE(records::ConversationSummary::take_newly_finished_ids(list, panes).empty());
}

}  // namespace

}  // namespace attention_test
