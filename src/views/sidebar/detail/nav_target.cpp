#include "views/sidebar/detail/nav_target.hpp"
#include "views/sidebar/sidebar.hpp"

namespace views::sidebar {

namespace {
// The ids are copied straight into the target's place: a `Space` built first and then moved in
// would be cleared first, every row.
NavTarget space_target(const std::string& space_id, const std::string* tab_id, const std::string* pane_id) {
  return NavTarget{decltype(NavTarget::target)(
      std::in_place_type<NavTarget::Space>, space_id,
      tab_id ? std::optional<std::string>(*tab_id) : std::nullopt,
      pane_id ? std::optional<std::string>(*pane_id) : std::nullopt)};
}
}  // namespace

std::optional<NavTarget> Sidebar::row_nav_target(const records::SpaceSummary& space, const records::TabSummary* tab,
                                          const records::PaneSummary* pane) {
  if (space.draft) return std::nullopt;
  if (tab && pane) return pane_row_target(*tab, *pane);
  return space_target(space.id, nullptr, nullptr);
}

NavTarget tab_row_target(const records::TabSummary& tab) {
  return space_target(tab.space_id, &tab.id, nullptr);
}

NavTarget pane_row_target(const records::TabSummary& tab, const records::PaneSummary& pane) {
  return space_target(tab.space_id, &tab.id, &pane.id);
}

}  // namespace views::sidebar
