#include "records/issues.hpp"

#include <array>

namespace records {

std::optional<IssueStatus> parse_issue_status_word(std::string_view word) {
  static constexpr std::array<std::string_view, 6> kWords = {"backlog", "todo", "in_progress",
                                                             "in_review", "done", "canceled"};
  for (std::size_t i = 0; i < kWords.size(); ++i) {
    if (kWords[i] == word) return static_cast<IssueStatus>(i);
  }
  return std::nullopt;
}

}  // namespace records
