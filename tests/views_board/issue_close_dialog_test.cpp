// The agents board's question when an agent's work ends on an open issue: Cancel sends nothing,
// the two others close the dialog first and then have the board move the issue to canceled or
// done; a board closed meanwhile moves nothing.
#include <gtest/gtest.h>

#include "json/json.hpp"
#include "support/test_folder.hpp"
#include "ui/kit/root.hpp"
#include "views/pages/agents_kanban/agents_kanban.hpp"
#include "views/pages/agents_kanban/issue_close_dialog.hpp"
#include "../views/view_harness.hpp"

namespace issue_close_dialog_test {

namespace {

using test_support::Response;
using views::pages::agents_kanban::AgentsKanban;
using views::pages::agents_kanban::IssueCloseRequest;
using views::pages::agents_kanban::open_issue_close_dialog;

// Opens a real board inside a kit root, since the dialog is counted and closed there, with a host
// that accepts a move of any issue.
class IssueCloseDialog : public ::testing::Test {
 protected:
  IssueCloseDialog() {
    h.host.route("POST", "/api/issues/{id}/move", [](const test_support::Request&) {
      // The answer says done whichever status was asked for, so the tests judge a move by the body
      // that was sent.
      return Response::json(R"({"id": "i7", "identifier": "ACM-7", "workspaceId": "w1", "number": 7, "title": "t", "status": "done",
        "priority": "none", "labelIds": [], "links": [], "position": 1.0, "createdBy": "d", "createdAt": 1, "updatedAt": 1})");
    });
    auto rooted = h.open_in_root<AgentsKanban>(
        [&](auto& cx) { return AgentsKanban(views::host_api(h.app()), folder / "agents-view.json", cx); }, {1000, 700});
    board = rooted.view;
    root = rooted.root;
    window.emplace(std::move(rooted.window));
    window->draw();
  }
  // The request carries only a weak handle, so an open dialog does not keep its board alive. The
  // draw afterwards puts the dialog on screen, where its texts and buttons can be found.
  void ask(ui::WeakView<AgentsKanban> asking) {
    records::IssueEntry issue;
    issue.id = "i7";
    issue.identifier = "ACM-7";
    open_issue_close_dialog(IssueCloseRequest{issue, "Was ACM-7 merged?", "The agent on ACM-7 finished its work.", std::move(asking)},
                            window->window());
    window->draw();
  }
  // Picks out the moves of issue i7, so whatever else the board asks of the host does not count.
  std::vector<std::string> move_bodies() {
    std::vector<std::string> out;
    for (const auto& r : h.host.seen_requests())
      if (r.method == "POST" && r.target == "/api/issues/i7/move") out.push_back(r.body);
    return out;
  }
  // Declared before the harness and so destroyed after it, as the boards are given file paths
  // inside this folder.
  test_support::TestFolder folder{"vasdel-issue-close-dialog-test"};
  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  std::optional<ui::View<ui::kit::Root>> root;
  std::optional<ui::View<AgentsKanban>> board;
};

TEST_F(IssueCloseDialog, EachButtonClosesFirstAndCancelMovesNothing) {
  struct Case {
    const char* button;
    const char* moved;  // the status the move sends, none for no move
  };
  for (const auto& c : {Case{"done-cancel", nullptr}, Case{"done-canceled", "canceled"}, Case{"done-merged", "done"}}) {
    SCOPED_TRACE(c.button);
    // Lets the round before finish and then forgets its requests; otherwise its move would satisfy
    // the wait for exactly one body below.
    h.run_until_idle();
    h.host.clear_requests();
    ask(board->downgrade());
    ASSERT_TRUE(window->find_text("Was ACM-7 merged?"));
    EXPECT_TRUE(window->find_text("Done and Canceled are final: nothing moves an issue out of them on its own."));
    ASSERT_TRUE(window->click(c.button));
    // Checked straight after the click, before the harness is pumped again: the dialog is gone
    // without waiting for the host.
    EXPECT_EQ(root->read(h.app()).dialog_count(), 0u);
    window->draw();
    // That nothing was sent can only be told once no work is left, so this branch runs until idle
    // instead of waiting for a request.
    if (!c.moved) {
      h.run_until_idle();
      EXPECT_TRUE(move_bodies().empty());
      continue;
    }
    ASSERT_TRUE(h.run_until([&] { return move_bodies().size() == 1; }));
    auto body = json::parse(move_bodies()[0]);
    ASSERT_TRUE(body);
    EXPECT_EQ(std::string(body->find("status")->as_string()), c.moved);
    // A null beforeId names no issue to go in front of, so the issue lands at the end of its
    // column.
    EXPECT_TRUE(body->find("beforeId")->is_null());
  }
}

// The fixture's own board stays open throughout, so this also shows that the move is not handed to
// another board.
TEST_F(IssueCloseDialog, ABoardClosedMeanwhileMovesNothing) {
  auto gone = h.app().new_view<AgentsKanban>(
      [&](auto& cx) { return AgentsKanban(views::host_api(h.app()), folder / "other-view.json", cx); });
  auto weak = gone.downgrade();
  // Drops the only strong handle after the weak one was taken; the idle run lets the board be
  // released before the dialog is opened for it.
  gone = {};
  h.run_until_idle();
  h.host.clear_requests();
  ask(weak);
  ASSERT_TRUE(window->click("done-merged"));
  window->draw();
  EXPECT_EQ(root->read(h.app()).dialog_count(), 0u);
  // The dialog still closes as usual; running until idle gives a wrongly started move time to
  // reach the host before the check.
  h.run_until_idle();
  EXPECT_TRUE(move_bodies().empty());
}

}  // namespace

}  // namespace issue_close_dialog_test
