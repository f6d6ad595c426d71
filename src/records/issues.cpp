#include "records/issues.hpp"

namespace records {

std::optional<IssueStatus> issue_status::parse_word(std::string_view word) {
  for (auto status : {IssueStatus::Backlog, IssueStatus::Todo, IssueStatus::InProgress,
                      IssueStatus::InReview, IssueStatus::Done, IssueStatus::Canceled}) {
    const std::string quoted = json::write_compact(status);
    if (quoted.size() >= 2 && std::string_view(quoted).substr(1, quoted.size() - 2) == word) {
      return status;
    }
  }
  return std::nullopt;
}

json::Value IssuePatch::to_json_value() const { return json::parse(json::write_compact(*this)).value(); }

}  // namespace records
