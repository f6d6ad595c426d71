// The root view's openers of the issue forms and its hand-over of files given to a space.
#include "api/client_agents.hpp"
#include "api/client_spaces.hpp"
#include "api/failure.hpp"
#include "core/overloaded.hpp"
#include "state/changes/changes.hpp"
#include "state/layout.hpp"
#include "views/root/vasdel_app.hpp"
#include "views/blocks/entity_icon.hpp"
#include "views/context/window_panels.hpp"
#include "views/dialogs.hpp"
#include "views/host_call.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/issues/issue_forms.hpp"
#include "views/model/workbench/arrangement.hpp"
#include "views/root/app/app_walks.hpp"
#include "views/sidebar/workspace_icons.hpp"
#include "views/workbench/workbench.hpp"

namespace views {

void VasdelApp::open_new_issue_form(std::optional<std::string> workspace, std::uint8_t preset,
                                    std::optional<std::string> text, ui::Window& window, ui::Context<VasdelApp>& cx) {
  const sidebar::Sidebar& s = sidebar_.read(cx.app());
  if (!workspace) workspace = s.current_workspace();
  if (!workspace) {
    // With no workspace listed (the host out of reach, or its list refused) the form has nowhere
    // to file the issue; a click that opened nothing and said nothing left the user guessing.
    return tasks::notify_text(window, "No workspace is loaded yet, so a new issue has nowhere to go. Check the "
                                      "connection to the host, then try again.");
  }
  issues::NewIssueRequest request;
  request.workspace_id = *workspace;
  const auto& listed = s.workspaces();
  auto with_icons = records::WorkspaceSummary::collect_with_icons(listed, s);
  for (std::size_t i = 0; i < with_icons.size(); ++i) {
    auto& w = with_icons[i];
    // The icon the sidebar shows for the workspace: its appearance and the picture it fetched.
    const auto& appearance = listed[i].appearance;
    auto picture = w.icon ? entity_icon::picture_of(w.icon) : std::nullopt;
    std::optional<entity_icon::IconIdentity> icon;
    if (appearance || picture)
      icon = entity_icon::IconIdentity{appearance, w.name, std::move(picture), entity_icon::IconKind::Workspace};
    request.workspaces.push_back({std::move(w.id), std::move(w.name), std::move(icon)});
  }
  request.parent_id = std::move(text);
  if (preset < std::size(issues::kStatuses)) request.status = issues::kStatuses[preset];
  auto on_created = [weak = cx.weak_view()](const records::IssueEntry& issue, bool open_after, ui::Window& w, ui::App& app) {
    on_issue_created(weak, issue, open_after, w, app);
  };
  (void)issues::NewIssueState::open_dialog(api_, std::move(request), std::move(on_created), window, window.app());
}

void VasdelApp::on_issue_created(const ui::WeakView<VasdelApp>& root_view, const records::IssueEntry& issue,
                                 bool open_after, ui::Window& window, ui::App& app) {
  // A window closed before the host answered has no root to tell.
  (void)root_view.update_in(app, window, [&](VasdelApp& root, ui::Context<VasdelApp>& rcx) {
    const std::string id = issue.id;
    // The sidebar lists it at once; the host's change event brings it to the other lists.
    root.sidebar_.update(rcx.app(), [&](sidebar::Sidebar& sb, ui::Context<sidebar::Sidebar>& scx) { sb.upsert_issue(issue, scx); });
    if (open_after) root.open_page_location(page_location::Issue{id}, window, rcx);
  });
}

void VasdelApp::open_start_form(records::IssueEntry issue, std::vector<std::string> seats,
                                std::optional<std::string> seat, ui::Window& window, ui::Context<VasdelApp>& cx) {
  const sidebar::Sidebar& s = sidebar_.read(cx.app());
  issues::StartRequest request;
  // The repositories of the issue's own workspace; the one its branch lives in, else the one it
  // links to, is chosen when it is among them.
  auto linked = records::IssueEntry::find_linked_space(app::listed_space_tree(s, issue.workspace_id), issue);
  request.spaces = std::move(linked.spaces);
  request.preselected_space = std::move(linked.preselected);
  request.branch = std::move(linked.branch);
  request.issue = std::move(issue);
  request.on_started = [weak = cx.weak_view()](const records::StartedIssue& started, ui::Window& w, ui::App& app) {
    state::changes::bump(state::changes::ChangeTopic::issues);
    state::changes::bump(state::changes::ChangeTopic::tabs);
    (void)weak.update_in(app, w, [&](VasdelApp& root, ui::Context<VasdelApp>& rcx) {
      // The host need not tell of the tab and conversation it made: the sidebar's lists are asked
      // for now, so the new agent is listed at once.
      root.wake_sidebar_refresh(rcx.app());
      root.open_space_by_id(started.space_id, started.tab_id, std::nullopt, started.conversation_id, w, rcx);
    });
  };
  request.preselected_seat = std::move(seat);
  // The default account first, then each seat once (a seat the host lists under two tools is one
  // choice).
  const auto offer = [](issues::StartRequest& r, const std::vector<std::string>& keys) {
    std::vector<std::string> unique;
    for (const auto& key : keys)
      if (std::find(unique.begin(), unique.end(), key) == unique.end()) unique.push_back(key);
    r.seats = pages::issue::build_seat_choices(std::optional<std::optional<std::string>>(std::in_place), unique);
  };
  if (!seats.empty()) {
    offer(request, seats);
    (void)issues::StartState::open_dialog(api_, std::move(request), window, window.app());
    return;
  }
  // Else the accounts come from the host; without an answer the form offers none.
  tasks::spawn_view_task(
      cx, window.handle(),
      [api = api_, request = std::move(request), offer](tasks::ViewTask<VasdelApp> task) mutable -> ui::Task<> {
        auto job = task.background([api] { return api::client::list_seats(api); });
        auto listed = co_await job;
        if (listed && !listed->empty()) {
          std::vector<std::string> keys;
          for (const auto& s : *listed) keys.push_back(s.seat);
          offer(request, keys);
        }
        (void)task.in_window(
            [&](ui::Window& w, ui::App&) { (void)issues::StartState::open_dialog(api, std::move(request), w, w.app()); });
      })
      .detach();
}

void VasdelApp::add_file_to_space(std::string space, std::optional<std::string> conversation, std::string path,
                              ui::Window& window, ui::Context<VasdelApp>& cx) {
  // The workbench of that space adds the file itself and opens the tab the host answers with. A
  // workbench of another space must not take it: the path names a file of the space given.
  if (auto wb = page_.kind == ActivePage::Workbench ? page_.view.downcast<workbench::Workbench>() : std::nullopt;
      wb && wb->read(cx.app()).space().id == space) {
    cx.app().update_in(*wb, &window, [&](workbench::Workbench& bench, workbench::WorkbenchContext& wcx) {
      bench.add_space_file(path, std::move(conversation), window, wcx);
    });
    return;
  }
  run_host_call(
      api_,
      [space = std::move(space), conversation = std::move(conversation),
       path = std::move(path)](const api::client::Client& api) {
        return api::client::add_space_file(api, space, path, conversation);
      },
      [](VasdelApp& root, core::Result<records::TabSummary> answer, ui::Window& w,
         ui::Context<VasdelApp>& rcx) { root.apply_added_space_file(std::move(answer), w, rcx); },
      window, cx);
}

void VasdelApp::apply_added_space_file(core::Result<records::TabSummary> answer, ui::Window& window,
                                       ui::Context<VasdelApp>& cx) {
  // A refusal is told in a notice, in the host's own words.
  if (!answer) return tasks::notify_text(window, api::shown_error_text(answer.error()));
  state::changes::bump(state::changes::ChangeTopic::tabs);
  // The host answers with the tab it made, so the space opens at that tab.
  open_space_by_id(answer->space_id, answer->id, std::nullopt, std::nullopt, window, cx);
}

void VasdelApp::on_context_panel_event(const context::ContextPanelEvent& event, ui::Window& window,
                                       ui::Context<VasdelApp>& cx) {
  namespace ev = context::context_panel_event;
  auto wb = page_.kind == ActivePage::Workbench ? page_.view.downcast<workbench::Workbench>() : std::nullopt;
  std::visit(core::Overloaded{
                 [&](const ev::OpenFileTab& e) { add_file_to_space(e.space, e.conversation, e.path, window, cx); },
                 [&](const ev::OpenSpaceFileTab& e) {
                   if (wb && wb->read(cx.app()).space().id == e.space) {
                     cx.app().update_in(*wb, &window, [&](workbench::Workbench& bench, workbench::WorkbenchContext& wcx) {
                       bench.open_space_file(e.path, e.pin, window, wcx);
                     });
                     return;
                   }
                   add_file_to_space(e.space, std::nullopt, e.path, window, cx);
                 },
                 [&](const ev::ShowFile& e) {
                   // Whatever space the file is of: the panel follows the agent of the workbench shown.
                   if (wb) {
                     cx.app().update_in(*wb, &window, [&](workbench::Workbench& bench, workbench::WorkbenchContext& wcx) {
                       bench.show_file(std::nullopt, e.path, e.conversation, false, window, wcx);
                     });
                     return;
                   }
                   add_file_to_space(e.space, e.conversation, e.path, window, cx);
                 },
                 [&](const ev::OpenPullRequest& e) { open_page_location(page_location::PullRequest{e.space, e.number}, window, cx); },
                 [&](const ev::OpenDocument& e) { open_page_location(page_location::Document{e.id}, window, cx); },
                 [&](const ev::OpenIssue& e) { open_page_location(page_location::Issue{e.id}, window, cx); },
                 [&](const ev::OpenSpacePage& e) { open_page_location(page_location::Space{e.id}, window, cx); },
                 [&](const ev::SetAgentPanelTab& e) {
                   layout_.agent_panel_tab = e.codebase ? "codebase" : "library";
                   (void)layout_.save(layout_path_);
                 },
                 [&](const ev::SetLibraryScope& e) {
                   layout_.library_scope = std::string(context::scope_word(e.scope));
                   (void)layout_.save(layout_path_);
                 },
             },
             event.event);
}

void VasdelApp::close_current_tab(ui::Window& window, ui::Context<VasdelApp>& cx) {
  if (session_.app_tabs.tabs.size() >= 2) return close_app_tab(session_.app_tabs.active, window, cx);
  auto wb = page_.kind == ActivePage::Workbench ? page_.view.downcast<workbench::Workbench>() : std::nullopt;
  if (!wb) return;
  cx.app().update_in(*wb, &window, [&](workbench::Workbench& b, workbench::WorkbenchContext& wcx) {
    b.close_active_tab_with_confirm(window, wcx);
  });
}

}  // namespace views
