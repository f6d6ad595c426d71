#include "views/root/navigation/sidebar_space.hpp"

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
  const bool loaded = sidebar.has_listing() || !sidebar.workspace_listings().empty();
  std::optional<records::SpaceSummary> space;
  // Only the agents of this space and its nested ones are copied: the page compares what it gets.
  std::vector<records::ConversationSummary> conversations;
  std::vector<records::ShellAgent> shell_agents;
  if (found) {
    space = *found;
    const auto ids = collect_space_ids(*found);
    for (const auto& c : sidebar.conversations())
      if (ids.contains(c.space_id)) conversations.push_back(c);
    for (const auto& a : sidebar.shell_agents())
      if (ids.contains(a.space_id)) shell_agents.push_back(a);
  }
  overview->update(app, [&](SpaceOverviewPage& p, ui::Context<SpaceOverviewPage>& cx) {
    p.set_sidebar_data(std::move(space), loaded, std::move(conversations), std::move(shell_agents), cx);
  });
  return true;
}

bool reload_changed_codebase(const ui::AnyView& page, const std::vector<std::string>& space_ids, ui::App& app) {
  auto overview = page.downcast<SpaceOverviewPage>();
  if (!overview) return false;
  bool reloaded = false;
  overview->update(app, [&](SpaceOverviewPage& p, ui::Context<SpaceOverviewPage>& cx) {
    reloaded = p.reload_codebase(space_ids, cx);
  });
  return reloaded;
}

bool start_link_curve(const ui::AnyView& page, const canvas::LinkEnd& from, const canvas::LinkEnd& to, ui::App& app) {
  auto overview = page.downcast<SpaceOverviewPage>();
  if (!overview) return false;
  const auto& p = overview->read(app);
  if (p.mode() != ViewMode::Canvas || !p.canvas()) return false;
  p.canvas()->update(app, [&](canvas::AgentCanvas& c, ui::Context<canvas::AgentCanvas>& cx) { c.start_link_curve(from, to, cx); });
  return true;
}

}  // namespace views::pages::space_overview
