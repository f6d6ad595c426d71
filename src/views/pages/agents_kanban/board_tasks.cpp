/*
 * Carries one issue move to the host as up to three calls in a row, and shows the notice for one
 * that failed; send_issue_move runs the job and passes its answer to apply_issue_move.
 */
#include "views/pages/agents_kanban/board_tasks.hpp"

#include "views/pages/agents_kanban/agents_kanban.hpp"

namespace views::pages::agents_kanban {

core::Result<records::IssueEntry> AgentsKanban::move_issue_job(const api::client::Client& api,
                                                              const tasks::board::IssueMove& move) {
  if (move.set_priority) {
    records::IssuePatch patch;
    patch.priority = move.set_priority;
    auto set = api::client::update_issue(api, move.issue_id, patch);
    if (!set) return std::unexpected(std::move(set.error()));
  }
  if (move.set_status) {
    records::IssuePatch patch;
    patch.status = move.set_status;
    auto set = api::client::update_issue(api, move.issue_id, patch);
    if (!set) return std::unexpected(std::move(set.error()));
  }
  // Nothing here takes back the patches above when this call is refused: the issue then keeps its
  // new priority or status at its old place.
  return api::client::move_issue(api, move.issue_id, move.before_id, move.move_status);
}

void AgentsKanban::report_move_failure(ui::Window& window, const core::AppError& error) {
  notify_failure(window, "Issue move not saved", error);
}

}  // namespace views::pages::agents_kanban
