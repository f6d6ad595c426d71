/*
 * Searches the sidebar's listings for the overview page's space id and updates the page even when
 * nothing is found, so true means only that the page was an overview.
 */
#include "views/pages/space_overview/sidebar_space.hpp"

#include "views/pages/space_overview/space_overview_page.hpp"
#include "views/sidebar/sidebar.hpp"

namespace views::pages::space_overview {

bool push_sidebar_space(const ui::AnyView& page, const Sidebar& sidebar, ui::App& app) {
  auto overview = page.downcast<SpaceOverviewPage>();
  if (!overview) return false;
  const std::string& id = overview->read(app).space_id();
  const records::SpaceSummary* found = sidebar.listing() ? find_space(*sidebar.listing(), id) : nullptr;
  for (const auto& [workspace, listing] : sidebar.workspace_listings()) {
    if (found) break;
    found = find_space(listing, id);
  }
  // Lets the page tell a space absent from the listings apart from having no listings to search
  // yet; the summary is empty in both cases.
  const bool loaded = sidebar.has_listing() || !sidebar.workspace_listings().empty();
  std::optional<records::SpaceSummary> space;
  if (found) space = *found;
  overview->update(app, [&](SpaceOverviewPage& p, ui::Context<SpaceOverviewPage>& cx) {
    p.set_space(std::move(space), loaded, cx);
  });
  return true;
}

}  // namespace views::pages::space_overview
