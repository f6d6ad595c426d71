/*
 * Derives both marks in a single pass, so one issue can raise the open count and light the agent
 * mark.
 */
#include "views/sidebar/detail/nav_marks.hpp"

namespace views::sidebar {

IssuesRowMarks issues_row_marks(const std::vector<records::IssueEntry>* issues) {
  IssuesRowMarks out;
  if (!issues) return out;
  using records::IssueStatus;
  for (const auto& issue : *issues) {
    if (issue.status == IssueStatus::Todo || issue.status == IssueStatus::InProgress) ++out.open;
    const bool closed = issue.status == IssueStatus::Done || issue.status == IssueStatus::Canceled;
    // Tests for not closed, which is wider than the two statuses counted as open.
    if (issue.created_by.starts_with("agent:") && !issue.reviewed_at && !closed) out.agent_filed_unreviewed = true;
  }
  return out;
}

}  // namespace views::sidebar
