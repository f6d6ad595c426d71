// One line per page kind whose view exists; the root view shows every other kind as an empty page.
#include "views/root/navigation/page_builders.hpp"

#include "state/home_prefs.hpp"
#include "views/pages/free_terminal/free_terminal_page.hpp"
#include "views/common/forge_text/forge_text.hpp"
#include "views/host_session.hpp"
#include "views/pages/app_settings/app_settings_page.hpp"
#include "views/pages/dashboard/dashboard_page.hpp"
#include "views/pages/graph/graph_page.hpp"
#include "views/pages/home/home_page.hpp"
#include "views/pages/issue/issue_page.hpp"
#include "views/pages/issues/issues_page.hpp"
#include "views/pages/listing/listing_page.hpp"
#include "views/pages/pipeline/pipeline_page.hpp"
#include "views/pages/pull_request/pull_request_page.hpp"
#include "views/pages/settings/settings_page.hpp"
#include "views/pages/space_overview/space_overview_page.hpp"
#include "views/pages/studio_conversation/studio_conversation_page.hpp"
#include "views/pages/document/document_page.hpp"
#include "views/pages/editor/editor_page.hpp"
#include "views/pages/space/space_page.hpp"
#include "views/sidebar/sidebar.hpp"

namespace views {

// Asks for focus only when the handle lacks it, so calling this again on a focused page does
// nothing.
void focus_page(const ui::FocusHandle& handle, ui::Window& window) {
  if (!handle.is_focused(window)) handle.focus(window);
}

namespace {

// The document page opens on the tree and names the sidebar shows, so a folder lists its entries
// at once; the page's own fetch keeps them current afterwards.
pages::document::DocumentStart document_start(const sidebar::Sidebar& sidebar, const PageRequest& request) {
  pages::document::DocumentStart start;
  // Entries go over only once the vault has been listed; before that the field keeps its default,
  // so a listing still under way is not passed on as an answer. The page gets a clone, not the
  // sidebar's own tree.
  if (sidebar.vault_listed) start.entries = state::vault::clone_entry_tree(sidebar.vault_entries);
  // With all workspaces shown, the entries belong to no single one, so the field stays as it was.
  if (!sidebar.all_workspaces()) start.entries_workspace = sidebar.current_workspace();
  records::WorkspaceSummary::extend_id_to_name_map(sidebar.workspaces(), start.names);
  // A request whose location is not a document skips this and leaves the workspace id at its
  // default, where a plain get would throw.
  if (const auto* doc = std::get_if<page_location::Doc>(&request.location))
    start.workspace_id = pages::document::page_workspace(doc->path, sidebar.current_workspace());
  return start;
}

}  // namespace

// Picks the builder by kind and gives back nothing when the kind has no case or its location does
// not fit, so the caller must handle an empty result. The forge text connection is installed
// before the choice, on every call, even one that ends without a page.
std::optional<ui::AnyView> build_page(PageKind kind, const PageRequest& request, const ui::View<sidebar::Sidebar>& sidebar,
                                      ui::Window& window, ui::App& app) {
  // Forge text on any page draws its code, diagrams and host pictures through the host shown.
  forge_text::install_connection(app, host_api(app));
  switch (kind) {
    case PageKind::Home:
      return app.new_view<pages::home::HomePage>([&](auto& cx) {
        return pages::home::HomePage(host_api(app), state::HomePrefs::resolve_file_path(), cx);
      });
    case PageKind::FreeTerminal:
      // The pointer reaches into the request and the lambda captures by reference, so the lambda
      // must run before this call returns.
      if (const auto* t = std::get_if<page_location::FreeTerminal>(&request.location))
        return ui::AnyView(app.new_view<free_terminal::FreeTerminalPage>(
            [&](auto& cx) { return free_terminal::FreeTerminalPage(host_api(app), t->id, cx); }));
      // The kind alone is not enough: without a terminal location there is no id to open.
      return std::nullopt;
    case PageKind::Graph: return pages::graph::build_graph_page(request, app);
    case PageKind::Workbench: return pages::space::build_workbench_page(request, app);
    case PageKind::Dashboard: return pages::dashboard::build_dashboard_page(request, app);
    case PageKind::AppSettings: return pages::app_settings::build_app_settings_page(request, app);
    case PageKind::SpaceOverview: return pages::space_overview::build_space_overview_page(request, sidebar, app);
    case PageKind::Issue: return pages::issue::build_issue_page(request, window, app);
    case PageKind::Editor: return pages::editor::build_editor_page(request, app);
    case PageKind::Document:
      // The start is gathered from the sidebar as it stands at this call, while the space overview
      // above receives the sidebar's view itself.
      return pages::document::build_document_page(request, document_start(sidebar.read(app), request), app);
    case PageKind::Issues: return pages::issues::build_issues_page(request, app);
    case PageKind::PullRequest: return pages::pull_request::build_pull_request_page(request, app);
    case PageKind::Pipeline: return pages::pipeline::build_pipeline_page(request, app);
    case PageKind::Settings: return pages::settings::build_settings_page(request, app);
    case PageKind::Listing: return pages::listing::build_listing_page(request.location, window, app);
    case PageKind::StudioConversation: return studio_conversation::build_studio_page(request, app);
    // A kind added to the enum lands here and yields no page until it gets its own case.
    default:
      return std::nullopt;
  }
}

}  // namespace views
