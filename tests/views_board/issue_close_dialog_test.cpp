// The agents board's question when an agent's work ends on an open issue: Cancel sends nothing,
// the two others close the dialog first and then move the issue to canceled or done.
#include <gtest/gtest.h>

#include "ui/kit/root.hpp"
#include "views/pages/agents_kanban/issue_close_dialog.hpp"
#include "../views/view_harness.hpp"

namespace issue_close_dialog_test {

namespace {

using views::pages::agents_kanban::IssueCloseRequest;
using views::pages::agents_kanban::open_issue_close_dialog;

class IssueCloseDialog : public ::testing::Test {
 protected:
  IssueCloseDialog() {
    auto rooted = h.open_blank_root({1000, 700});
    root = rooted.root;
    window.emplace(std::move(rooted.window));
    window->draw();
  }
  void ask() {
    records::IssueEntry issue;
    issue.id = "i7";
    issue.identifier = "ACM-7";
    open_issue_close_dialog(
        IssueCloseRequest{issue, "Was ACM-7 merged?", "The agent on ACM-7 finished its work.",
                          [this](const records::IssueEntry& i, records::IssueStatus status, ui::Window&, ui::App&) {
                            moves.emplace_back(i.id, status, root->read(h.app()).dialog_count());
                          }},
        window->window());
    window->draw();
  }
  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  std::optional<ui::View<ui::kit::Root>> root;
  std::vector<std::tuple<std::string, records::IssueStatus, std::size_t>> moves;
};

TEST_F(IssueCloseDialog, EachButtonClosesFirstAndCancelMovesNothing) {
  struct Case {
    const char* button;
    std::optional<records::IssueStatus> moved;
  };
  for (const auto& c : {Case{"done-cancel", std::nullopt}, Case{"done-canceled", records::IssueStatus::Canceled},
                        Case{"done-merged", records::IssueStatus::Done}}) {
    SCOPED_TRACE(c.button);
    moves.clear();
    ask();
    ASSERT_TRUE(window->find_text("Was ACM-7 merged?"));
    EXPECT_TRUE(window->find_text("Done and Canceled are final: nothing moves an issue out of them on its own."));
    ASSERT_TRUE(window->click(c.button));
    window->draw();
    EXPECT_EQ(root->read(h.app()).dialog_count(), 0u);
    if (!c.moved) {
      EXPECT_TRUE(moves.empty());
      continue;
    }
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(std::get<0>(moves[0]), "i7");
    EXPECT_EQ(std::get<1>(moves[0]), *c.moved);
    EXPECT_EQ(std::get<2>(moves[0]), 0u);  // the dialog was gone when the move was asked for
  }
}

}  // namespace

}  // namespace issue_close_dialog_test
