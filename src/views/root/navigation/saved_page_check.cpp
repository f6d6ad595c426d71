#include "views/root/navigation/saved_page_check.hpp"

#include <algorithm>

#include "records/issues.hpp"
#include "json/describe.hpp"

namespace state {

using records::SavedPage;

std::optional<SavedPage> keep_if_still_there(SavedPage page, const SavedPageCheck& check) {
  if (std::holds_alternative<SavedPage::Document>(page) ||
      std::holds_alternative<SavedPage::Folder>(page) ||
      std::holds_alternative<SavedPage::Issue>(page)) {
    if (check.item == Presence::gone) return std::nullopt;
    return page;
  }
  if (std::holds_alternative<SavedPage::PullRequest>(page) ||
      std::holds_alternative<SavedPage::Overview>(page)) {
    if (check.space == Presence::gone) return std::nullopt;
    return page;
  }
  if (auto* space = std::get_if<SavedPage::Space>(&page)) {
    if (check.space == Presence::gone) return std::nullopt;
    if (!check.tabs) return page;
    if (space->tab) {
      const auto& tabs = *check.tabs;
      auto entry = std::find_if(tabs.begin(), tabs.end(),
                                [&](const auto& t) { return t.first == *space->tab; });
      if (entry != tabs.end()) {
        if (space->pane && std::find(entry->second.begin(), entry->second.end(), *space->pane) ==
                               entry->second.end()) {
          space->pane.reset();
        }
        return page;
      }
    }
    space->tab.reset();
    space->pane.reset();
    return page;
  }
  return page;
}

std::optional<records::IssueStatus> parse_issue_status_word(std::string_view word) {
  using records::IssueStatus;
  for (auto status : {IssueStatus::Backlog, IssueStatus::Todo, IssueStatus::InProgress,
                      IssueStatus::InReview, IssueStatus::Done, IssueStatus::Canceled}) {
    const std::string quoted = json::write_compact(status);
    if (quoted.size() >= 2 && std::string_view(quoted).substr(1, quoted.size() - 2) == word) {
      return status;
    }
  }
  return std::nullopt;
}

}  // namespace state
