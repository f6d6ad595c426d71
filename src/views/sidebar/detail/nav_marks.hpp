#pragma once

#include <cstddef>
#include <vector>

#include "records/issues.hpp"

// What the navigation list's issues row shows beside its label, from the sidebar's issues of
// every workspace it holds.
namespace views::sidebar {

struct IssuesRowMarks {
  // An issue an agent filed that nobody has looked at yet and that is still open.
  bool agent_filed_unreviewed = false;
  // The issues to do or under way.
  std::size_t open = 0;
  bool operator==(const IssuesRowMarks&) const = default;
};

// Nothing lit and no count while the issues are not loaded (`issues` null).
IssuesRowMarks issues_row_marks(const std::vector<records::IssueEntry>* issues);

}  // namespace views::sidebar
