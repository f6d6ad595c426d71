#include "views/sidebar/detail/nav_target.hpp"

namespace views::sidebar {

std::optional<NavTarget> row_nav_target(const records::SpaceSummary& space, const records::TabSummary* tab,
                                          const records::PaneSummary* pane) {
  if (space.draft) return std::nullopt;
  if (tab && pane) return pane_row_target(*tab, *pane);
  return NavTarget{NavTarget::Space{space.id, std::nullopt, std::nullopt}};
}

NavTarget tab_row_target(const records::TabSummary& tab) {
  return NavTarget{NavTarget::Space{tab.space_id, tab.id, std::nullopt}};
}

NavTarget pane_row_target(const records::TabSummary& tab, const records::PaneSummary& pane) {
  return NavTarget{NavTarget::Space{tab.space_id, tab.id, pane.id}};
}

}  // namespace views::sidebar
