#include "records/issues.hpp"

namespace records {

std::optional<IssueStatus> IssueStatus::parse_word(std::string_view word) {
  for (IssueStatus status : {IssueStatus::Backlog, IssueStatus::Todo, IssueStatus::InProgress,
                      IssueStatus::InReview, IssueStatus::Done, IssueStatus::Canceled}) {
    const std::string quoted = json::write_compact(status);
    if (quoted.size() >= 2 && std::string_view(quoted).substr(1, quoted.size() - 2) == word) {
      return status;
    }
  }
  return std::nullopt;
}

bool IssueEntry::read_flattened(json::detail::ValueIn& in, json::Value& kept, IssueEntry& out) {
  return json::detail::read_record_value(in, kept, json::detail::record_of<IssueEntry>(), &out);
}

json::Value IssuePatch::to_json_value() const { return json::parse(json::write_compact(*this)).value(); }

}  // namespace records
