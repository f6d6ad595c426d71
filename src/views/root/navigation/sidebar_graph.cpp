/*
 * Hands the graph page the sidebar's current workspace and, while all workspaces are shown, the
 * ids of the listed ones.
 */
#include "views/root/navigation/sidebar_graph.hpp"

#include "views/pages/graph/graph_page.hpp"
#include "views/sidebar/sidebar.hpp"

namespace views {

bool push_graph_scope(const ui::AnyView& page, const sidebar::Sidebar& sidebar, ui::App& app) {
  auto graph = page.downcast<pages::graph::GraphPage>();
  if (!graph) return false;
  // Stays disengaged outside the all-workspaces scope; engaged but empty means that no workspace
  // is listed.
  std::optional<std::vector<std::string>> all;
  if (sidebar.all_workspaces()) {
    all.emplace();
    for (const auto& w : sidebar.workspaces()) all->push_back(w.id);
  }
  graph->update(app, [&](pages::graph::GraphPage& p, ui::Context<pages::graph::GraphPage>& cx) { p.set_scope(sidebar.current_workspace(), all, cx); });
  return true;
}

}  // namespace views
