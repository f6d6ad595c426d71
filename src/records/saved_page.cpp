/*
 * Compares two stored pages and trims or drops one against the host's answer. Both work by the
 * kind the variant holds: equality visits one page and reads the other as the same kind, while the
 * check consults the presence flag that matters for that kind. Nothing here asks the host; the
 * caller passes in the finished check.
 */
#include "records/saved_page.hpp"

#include <algorithm>
#include <type_traits>

namespace records {

bool SavedPage::equals(const SavedPage& a, const SavedPage& b) {
  if (a.index() != b.index()) return false;
  return std::visit(
      [&b](const auto& first) {
        using P = std::decay_t<decltype(first)>;
        // The index check above ensures that b holds P too, so this get cannot throw.
        const auto& second = std::get<P>(b);
        if constexpr (std::is_same_v<P, Space>) {
          return first.space == second.space && first.tab == second.tab && first.pane == second.pane;
        } else if constexpr (std::is_same_v<P, PullRequest>) {
          return first.number == second.number && first.space == second.space;
        } else {
          return first == second;
        }
      },
      static_cast<const SavedPage::variant&>(a));
}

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
    // No list means the tabs were not looked up, so tab and pane stay; an empty list clears both.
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
    // Also reached when no tab was set. The pane goes with the tab, since it is never set without
    // one.
    space->tab.reset();
    space->pane.reset();
    return page;
  }
  return page;
}

}  // namespace records
