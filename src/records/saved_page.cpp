#include "records/saved_page.hpp"

#include <algorithm>

namespace records {

std::optional<SavedPage> SavedPage::keep_if_still_there(SavedPage page, const SavedPageCheck& check) {
  if (std::holds_alternative<SavedPage::Document>(page) ||
      std::holds_alternative<SavedPage::Folder>(page) ||
      std::holds_alternative<SavedPage::Issue>(page)) {
    if (check.item == SavedPageCheck::Presence::gone) return std::nullopt;
    return page;
  }
  if (std::holds_alternative<SavedPage::PullRequest>(page) ||
      std::holds_alternative<SavedPage::Overview>(page)) {
    if (check.space == SavedPageCheck::Presence::gone) return std::nullopt;
    return page;
  }
  if (auto* space = std::get_if<SavedPage::Space>(&page)) {
    if (check.space == SavedPageCheck::Presence::gone) return std::nullopt;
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

}  // namespace records
