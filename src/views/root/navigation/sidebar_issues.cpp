/*
 * Passes the sidebar's issues, spaces, documents and workspace names to the issues page and to the
 * page of one issue. Each function that takes a page first downcasts it and gives false, changing
 * nothing, when the page is of another kind. push_sidebar_issues asks awaited_workspace whether
 * there is a workspace to show at all, and takes its space names from collect_space_names, which
 * runs the next_workspace_space_name walk to its end. Both pushes spare the page an unchanged
 * issue list: one compares a revision stamp, the other the lists themselves.
 */
#include "api/failure.hpp"
#include "records/workspaces.hpp"
#include "views/root/navigation/sidebar_issues.hpp"
#include "views/root/navigation/page_builders.hpp"

#include "views/pages/issue/issue_page.hpp"
#include "views/pages/issues/issues_page.hpp"
#include "views/model/spaces/space_lists.hpp"
#include "views/root/vasdel_app.hpp"
#include "views/sidebar/sidebar.hpp"

namespace views {

namespace {

using SidebarSpaces = std::vector<std::pair<std::string, std::string>>;

}  // namespace

std::optional<std::pair<std::string, std::string>> app::next_workspace_space_name(WorkspaceSpaceNames& walk) {
  // The next workspace is listed only once pending is empty, so one workspace's tree is given
  // whole before another begins. It is a loop because a workspace may list no spaces and must not
  // end the walk.
  while (walk.pending.empty() && walk.sidebar && walk.workspace < walk.workspace_ids.size()) {
    const auto spaces = walk.sidebar->collect_workspace_spaces(walk.workspace_ids[walk.workspace++]);
    // Reversed, so that the first space ends up at the back, where the walk takes from.
    walk.pending.assign(spaces.rbegin(), spaces.rend());
  }
  if (walk.pending.empty()) return std::nullopt;
  // pending holds pointers into the space trees, so those trees must stay unchanged until the walk
  // is over.
  const records::SpaceSummary* space = walk.pending.back();
  walk.pending.pop_back();
  // Children go on top of the siblings still waiting, last child first: with A (children A1 and
  // A2) and B pending, the walk gives A, A1, A2, B.
  for (auto child = space->children.rbegin(); child != space->children.rend(); ++child) walk.pending.push_back(&*child);
  return std::pair{space->id, space->name};
}

std::vector<std::pair<std::string, std::string>> VasdelApp::collect_space_names(const sidebar::Sidebar& sidebar) {
  SidebarSpaces spaces;
  std::vector<std::string> shown;
  if (sidebar.all_workspaces()) {
    for (const auto& [workspace, listing] : sidebar.workspace_listings()) shown.push_back(workspace);
  } else if (sidebar.current_workspace()) {
    shown.push_back(*sidebar.current_workspace());
  }
  // The walk holds only a span over shown, which must outlive it and not change meanwhile.
  app::WorkspaceSpaceNames walk{shown, &sidebar};
  while (auto pair = app::next_workspace_space_name(walk)) spaces.push_back(std::move(*pair));
  return spaces;
}

std::optional<std::optional<std::string>> awaited_workspace(const sidebar::Sidebar& sidebar) {
  if (sidebar.all_workspaces() || sidebar.current_workspace()) return std::nullopt;
  if (!sidebar.spaces_failure()) return std::optional<std::string>();
  return api::load_failure_reason(*sidebar.spaces_failure());
}

bool push_sidebar_issues(const ui::AnyView& page, const sidebar::Sidebar& sidebar, const std::optional<std::string>& scope_key,
                         const state::issue_view::IssueViews& views, ui::App& app) {
  auto issues_page = page.downcast<pages::issues::IssuesPage>();
  if (!issues_page) return false;
  std::vector<std::string> workspace_ids;
  // The sidebar notifies on every hover: its issues are handed over only when they changed, and
  // then as the list it holds, not a copy.
  // With no workspace known yet (its list still coming, or refused) the issues held are those of no
  // workspace, which is no list of the user's: the page waits for the workspace, or says why it
  // could not be loaded, rather than that there are no issues.
  const auto awaited = awaited_workspace(sidebar);
  const bool no_workspace = awaited.has_value();
  // Without issues or without a workspace there is no stamp, and held is then false: such a push
  // goes through update_data, even when the page has no stamp either.
  const std::optional<std::uint64_t> stamp =
      sidebar.issues && !no_workspace ? std::optional<std::uint64_t>(sidebar.issues_revision) : std::nullopt;
  const bool held = stamp && issues_page->read(app).issues_stamp() == stamp;
  std::optional<std::string> failure = sidebar.issues_error;
  // Replaces issues_error even when the inner value is none, so no issues failure is shown while
  // the workspace list is still on its way.
  if (awaited) failure = *awaited;
  if (sidebar.issues && !no_workspace)
    for (const auto& range : sidebar.issues->workspaces) workspace_ids.push_back(range.workspace);
  // The ids so far come from the issue ranges, which may lack the current workspace; it is added
  // unless already there, so the page knows it even then.
  if (!sidebar.all_workspaces() && sidebar.current_workspace() &&
      std::ranges::find(workspace_ids, *sidebar.current_workspace()) == workspace_ids.end())
    workspace_ids.push_back(*sidebar.current_workspace());
  SidebarSpaces spaces = VasdelApp::collect_space_names(sidebar);
  std::optional<std::map<std::string, std::string>> names;
  if (sidebar.all_workspaces()) {
    names.emplace();
    records::WorkspaceSummary::extend_id_to_name_map(sidebar.workspaces(), *names);
  }
  issues_page->update(app, [&](pages::issues::IssuesPage& p, pages::issues::IssuesPage::Cx& cx) {
    if (scope_key) p.set_workspace_views(*scope_key, views, cx);
    if (held) {
      // Spaces and names can change while the issues stay the same, so they go over even when the
      // stamp matches.
      p.update_places(workspace_ids, std::move(spaces), std::move(names), cx);
    } else {
      p.update_data(workspace_ids, no_workspace ? nullptr : sidebar::shared_issue_list(sidebar.issues), std::move(spaces),
                    std::move(names), cx);
      p.set_issues_stamp(stamp);
    }
    // Handed over on both branches, so a failure that has passed is replaced by none.
    p.set_issues_failure(std::move(failure), cx);
  });
  return true;
}

bool push_sidebar_issue_context(const ui::AnyView& page, const sidebar::Sidebar& sidebar, ui::App& app) {
  auto issue_page = page.downcast<pages::issue::IssuePage>();
  if (!issue_page) return false;
  const pages::issue::IssuePage& p = issue_page->read(app);
  // The sidebar's own list, shared: a page of one issue finds it there, and sub-issues and
  // parents, without a copy of the whole list.
  auto issues = sidebar::shared_issue_list(sidebar.issues);
  std::vector<records::DocumentEntry> documents = records::DocumentEntry::collect_from_groups(sidebar.documents());
  records::SpaceListing spaces;
  // Until the page has its issue, the issue's workspace is unknown; the all-workspaces scope then
  // falls through to the sidebar's single listing, if it has one.
  if (sidebar.all_workspaces() && p.issue()) {
    for (const auto& [workspace, listing] : sidebar.workspace_listings())
      if (workspace == p.issue()->workspace_id) spaces = listing;
  } else if (const auto& listing = sidebar.space_listing()) {
    spaces = *listing;
  }
  // An unchanged context still gives true: the result says that the page is an issue page, not
  // that something was handed over.
  if (issues == p.issue_list() && documents == p.documents() && spaces == p.spaces()) return true;
  issue_page->update(app, [&](pages::issue::IssuePage& page, pages::issue::IssuePage::Cx& cx) {
    page.set_context(std::move(issues), std::move(documents), std::move(spaces), cx);
  });
  return true;
}

bool repoint_issues_page(const ui::AnyView& page, const std::string& view_id, ui::Window& window, ui::App& app) {
  auto issues_page = page.downcast<pages::issues::IssuesPage>();
  if (!issues_page) return false;
  issues_page->update(app, [&](pages::issues::IssuesPage& p, pages::issues::IssuesPage::Cx& cx) { p.set_current_view(view_id, cx); });
  focus_page(issues_page->read(app).focus_handle(), window);
  return true;
}

}  // namespace views
