// A tab's status mark: the most urgent of its panes, read through the conversations they show.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/conversation_lists.hpp"
#include "views/sidebar/detail/tab_status.hpp"

namespace tab_status_test {

namespace {

using records::AgentActivity;
using records::ConversationSummary;
using records::PaneSummary;
using records::WaitingKind;
using state::agent_status::AgentRowState;

ConversationSummary conversation(std::string id) { return test_support::conversation_at(std::move(id), "", 1); }

TEST(TabStatus, TheMostUrgentPaneWins) {
  // Builds a pane from just what a case needs. Without a kind the waiting record stays unset, and
  // without an id the pane names no conversation, so the status has to come from the pane's own
  // fields.
  auto pane = [](std::optional<AgentActivity> a, std::optional<WaitingKind> w = {}, std::optional<std::string> c = {}) {
    PaneSummary p;
    p.activity = a;
    if (w) p.waiting = records::AgentWaiting{*w, "", std::nullopt, 0};
    p.conversation_id = std::move(c);
    return p;
  };
  ConversationSummary done = conversation("done");
  done.steps = {{"one", true, false}};
  // Differs from done in its id and its seen flag alone, so when the two give different marks
  // below, Done against Idle, the flag is the cause.
  ConversationSummary seen = done;
  seen.id = "seen";
  seen.seen = true;
  const std::vector<ConversationSummary> list = {done, seen};
  using V = std::vector<PaneSummary>;
  // Panes without any activity give no mark at all, which is not the same as Idle.
  EXPECT_EQ(views::sidebar::summarize_tab_status(V{pane({}), pane({})}, list), std::nullopt);
  EXPECT_EQ(views::sidebar::summarize_tab_status(V{pane(AgentActivity::Working), pane(AgentActivity::Blocked)}, list),
            AgentRowState::NeedsYou);
  // The first pane alone would read as Done, so Queued from the second shows that urgency decides,
  // not position.
  EXPECT_EQ(views::sidebar::summarize_tab_status(
                V{pane(AgentActivity::Idle, {}, "done"), pane(AgentActivity::Idle, WaitingKind::Queued)}, list),
            AgentRowState::Queued);
  EXPECT_EQ(views::sidebar::summarize_tab_status(V{pane(AgentActivity::Idle, {}, "done")}, list), AgentRowState::Done);
  EXPECT_EQ(views::sidebar::summarize_tab_status(V{pane(AgentActivity::Idle, {}, "seen")}, list), AgentRowState::Idle);
  // An id the list does not hold is no error: the pane reads as Idle.
  EXPECT_EQ(views::sidebar::summarize_tab_status(V{pane(AgentActivity::Idle, {}, "gone")}, list), AgentRowState::Idle);
  EXPECT_EQ(views::sidebar::summarize_tab_status(V{pane(AgentActivity::Idle, WaitingKind::Background)}, list),
            AgentRowState::Background);
  // Through the index a render keeps, a list holding an id twice answers for the first of them,
  // as a scan from the front does.
  ConversationSummary again = seen;
  // Shares its id with done but is already seen, so the mark tells which of the two entries was
  // picked.
  again.id = "done";
  const std::vector<ConversationSummary> doubled = {done, again, seen};
  const views::sidebar::ConversationIndex index(doubled);
  // Compares addresses: find points into the vector the index was built from, so doubled has to
  // outlive the index.
  EXPECT_EQ(index.find("done"), &doubled[0]);
  EXPECT_EQ(index.find("gone"), nullptr);
  EXPECT_EQ(views::sidebar::summarize_tab_status(V{pane(AgentActivity::Idle, {}, "done")}, index), AgentRowState::Done);
  // With the seen entry in front, the same pane turns from Done to Idle.
  const std::vector<ConversationSummary> reversed = {again, done};
  EXPECT_EQ(views::sidebar::summarize_tab_status(V{pane(AgentActivity::Idle, {}, "done")}, reversed), AgentRowState::Idle);
}

}  // namespace

}  // namespace tab_status_test
