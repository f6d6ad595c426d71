// The lists the page shown takes from the sidebar: the home page's, and what the dashboard and
// settings pages show of them.
#include <unordered_map>
#include <string_view>
#include <unordered_set>

#include "api/failure.hpp"
#include "views/sidebar/spaces_error.hpp"
#include "views/root/vasdel_app.hpp"
#include "views/root/app/app_walks.hpp"
#include "views/context/window_panels.hpp"
#include "views/pages/dashboard/dashboard_page.hpp"
#include "views/pages/free_terminal/free_terminal_page.hpp"
#include "views/pages/pipeline/pipeline_page.hpp"
#include "views/root/navigation/sidebar_graph.hpp"
#include "views/root/navigation/sidebar_issues.hpp"
#include "views/root/navigation/sidebar_document.hpp"
#include "views/root/navigation/sidebar_space.hpp"
#include "views/pages/studio_conversation/studio_conversation_page.hpp"
#include "views/workbench/workbench.hpp"

namespace views {

namespace pl = page_location;
namespace sp = records::saved_page;

void VasdelApp::refresh_page_from_sidebar(ui::Context<VasdelApp>& cx) {
  build_active_page(cx);
  sync_context_panel(cx);
}

void VasdelApp::build_active_page(ui::Context<VasdelApp>& cx) {
  // The dashboard page offers its conversation only while the sidebar lists it unarchived.
  if (auto dash = page_.view.downcast<pages::dashboard::DashboardPage>()) {
    const auto& shown = dash->read(cx.app()).dashboard();
    const bool live = shown && pages::dashboard::conversation_is_live(shown->conversation_id,
                                                                      sidebar_.read(cx.app()).conversations());
    dash->update(cx.app(), [&](pages::dashboard::DashboardPage& p, auto& pcx) { p.set_conversation_listed(live, pcx); });
    return;
  }
  if (auto settings = page_.view.downcast<pages::settings::SettingsPage>()) {
    const sidebar::Sidebar& s = sidebar_.read(cx.app());
    const auto& id = settings->read(cx.app()).workspace_id();
    auto image = s.find_workspace_icon_image(id);
    settings->update(cx.app(), [&](pages::settings::SettingsPage& p, auto& pcx) {
      p.set_workspaces(s.workspaces(), image, s.has_listing(), pcx);
    });
    return;
  }
  // The free terminal's space button says whether its folder is a space the sidebar lists.
  if (auto terminal = page_.view.downcast<free_terminal::FreeTerminalPage>()) {
    std::vector<std::string> paths;
    sidebar_.read(cx.app()).visit_spaces(sidebar::Sidebar::collect_space_paths(paths));
    terminal->update(cx.app(), [&](free_terminal::FreeTerminalPage& p, auto& pcx) { p.set_space_paths(std::move(paths), pcx); });
    return;
  }
  if (auto wb = page_.view.downcast<workbench::Workbench>()) {
    wb->update(cx.app(), [&](workbench::Workbench& w, workbench::WorkbenchContext& wcx) {
      const sidebar::Sidebar& s = sidebar_.read(cx.app());
      std::vector<std::pair<std::string, std::string>> linked;
      for (auto& d : s.documents_linked_to_space(w.space().id)) linked.emplace_back(std::move(d.id), std::move(d.title));
      static const std::vector<records::PullRequestGroup> none;
      const auto* pulls = s.pull_request_groups.value();
      records::PullRequestsByConversation pull_requests;
      app::collect_conversation_pull_requests(s.conversations(), pulls ? *pulls : none, pull_requests);
      w.apply_space_state(s.find_space(w.space().id), s.conversations(), s.shell_agents, std::move(linked), wcx,
                          std::move(pull_requests));
    });
    return;
  }
  if (push_sidebar_space(page_.view, sidebar_.read(cx.app()), cx.app())) return;
  if (push_sidebar_place(page_.view, sidebar_.read(cx.app()), cx.app())) return;
  if (push_graph_scope(page_.view, sidebar_.read(cx.app()), cx.app())) return;
  if (const auto key = workspace_key(cx.app());
      push_sidebar_issues(page_.view, sidebar_.read(cx.app()), key,
                                         key ? session_.issue_views_of(*key) : state::issue_view::IssueViews{}, cx.app()))
    return;
  if (push_sidebar_issue_context(page_.view, sidebar_.read(cx.app()), cx.app())) return;
  if (push_sidebar_lists(page_.view, sidebar_.read(cx.app()), cx.app())) return;
  if (page_.view.downcast<pages::pipeline::PipelinePage>()) {
    std::unordered_map<std::string, pages::pipeline::PipelineAgent> agents;
    index_conversations_for_pipeline(sidebar_.read(cx.app()).conversations(), agents);
    (void)pages::pipeline::push_sidebar_pipeline(page_.view, sidebar_.read(cx.app()).current_workspace(),
                                                 awaited_workspace(sidebar_.read(cx.app())), std::move(agents), cx.app());
    return;
  }
  if (studio_conversation::push_sidebar_conversation(page_.view, sidebar_.read(cx.app()).conversations(),
                                                     sidebar_.read(cx.app()).dashboards, cx.app()))
    return;
  auto home = page_.view.downcast<pages::home::HomePage>();
  if (!home) return;
  const sidebar::Sidebar& s = sidebar_.read(cx.app());
  const auto* pulls = s.pull_request_groups.value();
  // The sidebar notifies on every hover; its lists change only when a fetch replaces them.
  auto stamp = pages::home::ListsStamp::of(s.space_listing() ? &*s.space_listing() : nullptr, s.conversations(),
                                                 s.shell_agents, pulls, s.document_groups, s.has_space_listing());
  // A first failure of the requests changes what the page shows, though no list arrived; so does
  // a failure to list the documents, the spaces or the conversations, and its end.
  stamp.parts.emplace_back(s.pull_request_groups.error(), 0);
  stamp.parts.emplace_back(s.documents_failure ? &*s.documents_failure : nullptr, 0);
  stamp.parts.emplace_back(nullptr, s.spaces_error() ? 1 + s.spaces_error()->size() : 0);
  stamp.parts.emplace_back(nullptr, s.conversations_error() ? 1 + s.conversations_error()->size() : 0);
  stamp.parts.emplace_back(nullptr, s.shell_agents_failure ? 1 + s.shell_agents_failure->size() : 0);
  // The terminal agents' first answer ends their "coming" line, even when it lists none.
  stamp.parts.emplace_back(nullptr, s.shell_agents_loaded ? 1 : 0);
  // The documents' first answer ends their "coming" line, even when it lists none.
  stamp.parts.emplace_back(nullptr, s.documents_in_view_loaded() ? 1 : 0);
  // The conversations' first answer ends the page's "coming" line, even when it lists none.
  stamp.parts.emplace_back(nullptr, s.conversations_listed() ? 1 : 0);
  // A Retry of a failed list puts the "coming" line back until it is answered.
  stamp.parts.emplace_back(nullptr, s.conversations_retrying() ? 1 : 0);
  // Pictures arrive after the lists; a new one is a new part of what the page shows.
  stamp.parts.emplace_back(&s.icon_images(), s.icon_images().size());
  // In all-workspaces mode the spaces come from every workspace's listing, replaced as a whole.
  if (s.all_workspaces())
    for (const auto& [workspace, listing] : s.workspace_listings()) {
      stamp.parts.emplace_back(listing.groups.data(), listing.groups.size());
      stamp.parts.emplace_back(listing.ungrouped.data(), listing.ungrouped.size());
    }
  if (home->read(cx.app()).lists_stamp() == stamp) return;
  pages::home::HomeLists lists;
  // One workspace's listing, or in all-workspaces mode every workspace's, one after the other.
  const auto listed = s.summarise_listed_workspaces();
  // The target picker offers the spaces by group, nested ones under their parent.
  const auto picture = [&](const std::string& key) {
    const auto found = s.icon_images().find(key);
    return found == s.icon_images().end() ? nullptr : found->second;
  };
  auto rows_of = [&picture](const std::vector<records::SpaceSummary>& spaces) {
    std::vector<pages::home::SpacePickerRow> rows;
    auto add = [&rows, &picture](auto& self, const records::SpaceSummary& space, std::uint32_t depth) -> void {
      rows.push_back({space.id, space.name, depth, space.kind, space.appearance, space.draft.has_value(), picture(space.id)});
      for (const auto& child : space.children) self(self, child, depth + 1);
    };
    for (const auto& space : spaces) add(add, space, 0);
    return rows;
  };
  // The page names spaces and finds which are listed; it reads none of their tabs, which are most
  // of a long listing, so its copy leaves them out.
  const auto without_tabs = [](auto& self, const records::SpaceSummary& space) -> records::SpaceSummary {
    records::SpaceSummary copy;
    copy.id = space.id;
    copy.kind = space.kind;
    copy.name = space.name;
    copy.path = space.path;
    copy.git = space.git;
    copy.agents = space.agents;
    copy.tab_count = space.tab_count;
    copy.icon = space.icon;
    copy.custom_icon = space.custom_icon;
    copy.appearance = space.appearance;
    copy.created_by = space.created_by;
    copy.draft = space.draft;
    copy.children.reserve(space.children.size());
    for (const auto& child : space.children) copy.children.push_back(self(self, child));
    return copy;
  };
  const auto add_spaces = [&](const std::vector<records::SpaceSummary>& spaces) {
    for (const auto& space : spaces) lists.spaces.push_back(without_tabs(without_tabs, space));
  };
  for (const auto& workspace : listed) {
    const records::SpaceListing* listing = workspace.listing;
    for (const auto& group : listing->groups) add_spaces(group.spaces);
    add_spaces(listing->ungrouped);
    for (const auto& group : listing->groups)
      if (!group.spaces.empty())
        lists.space_groups.push_back({group.name, rows_of(group.spaces), group.appearance, picture("group:" + group.id)});
    if (!listing->ungrouped.empty()) lists.space_groups.push_back({"Spaces", rows_of(listing->ungrouped)});
  }
  // Every list the page shows reads only the conversations of the spaces it lists, so it shares
  // the sidebar's list rather than holding a copy of a long host's conversations.
  lists.conversations = s.shared_conversations();
  lists.shell_agents = s.shell_agents;
  if (pulls) lists.pull_request_groups = s.pull_request_groups.shared();
  if (const auto* failure = s.pull_request_groups.error()) lists.pull_request_failure = api::load_failure_reason(*failure);
  if (s.documents_failure) lists.documents_failure = api::load_failure_reason(*s.documents_failure);
  // A host that was not reached at all is out of reach, as the sidebar says: the page says so of
  // the agents, the requests and the documents, in the words every other place uses for it (the
  // composer's choices among them), rather than what a relay on the way answered.
  // Else the agents' own list that failed says what happened to it, or the spaces' failure (the
  // agents are listed under them) in words of what happened: an error, an answer that could not
  // be read, one that did not come in time.
  const auto* spaces_failure = s.spaces_error() && s.spaces_failure() ? &*s.spaces_failure() : nullptr;
  const bool unreachable = spaces_failure && api::is_unreached(*spaces_failure);
  if (unreachable) {
    const std::string reason = api::failure_reason(*spaces_failure);
    lists.agents_failure = reason;
    if (lists.pull_request_failure) lists.pull_request_failure = reason;
    if (lists.documents_failure) lists.documents_failure = reason;
  } else if (const auto& failure = s.conversations_error()) {
    lists.agents_failure = *failure;
  } else if (spaces_failure) {
    lists.agents_failure = api::load_failure_reason(*spaces_failure);
  } else if (s.spaces_error()) {
    lists.agents_failure = "the host's answer could not be read";
  }
  lists.agents_pending = !lists.agents_failure && (!s.conversations_listed() || s.conversations_retrying());
  if (!lists.agents_failure) lists.shell_agents_failure = s.shell_agents_failure;
  lists.shell_agents_pending = !lists.agents_failure && !lists.agents_pending && !s.shell_agents_loaded;
  lists.documents_pending = !s.documents_in_view_loaded() && !lists.documents_failure;
  lists.pulls_pending = !pulls && !lists.pull_request_failure;
  for (const auto& [workspace, documents] : s.document_groups)
    lists.documents.insert(lists.documents.end(), documents.begin(), documents.end());
  const bool loaded = s.all_workspaces() ? !s.workspace_listings().empty() : s.has_space_listing();
  home->update(cx.app(), [&](pages::home::HomePage& page, ui::Context<pages::home::HomePage>& pcx) {
    page.set_lists_stamp(stamp);
    if (page.lists_loaded() == loaded && page.lists() == lists) return;
    page.apply_home_data(std::move(lists), loaded, pcx);
  });
}

}  // namespace views
