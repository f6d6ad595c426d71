// What the window's commands ask of the sidebar: new spaces, groups, terminals, documents and
// tabs that start without a space named, each through the host in the background.
#include "views/sidebar/sidebar.hpp"

#include "api/client_agents.hpp"
#include "api/client_documents.hpp"
#include "api/client_files.hpp"
#include "api/client_spaces.hpp"
#include "api/failure.hpp"
#include "state/changes/changes.hpp"
#include "views/common/pr_cards.hpp"
#include "views/tasks/app_task.hpp"
#include "views/dialogs.hpp"
#include "views/host_call.hpp"
#include "views/model/pr_card/pr_card.hpp"
#include "views/model/wording/wording.hpp"
#include "api/client_pulls.hpp"
#include "api/client_tabs.hpp"
#include "views/sidebar/detail/host_lists.hpp"
#include "views/sidebar/detail/refresh_loops.hpp"
#include "views/sidebar/detail/render_parts.hpp"
#include "views/sidebar/detail/studio.hpp"
#include "views/tasks/task_frame.hpp"

namespace views::sidebar {

void Sidebar::start_new_tab_by_mode(ui::Window& window, ui::Context<Sidebar>& cx) {
  // Mode 2 first asks which agent, from options loaded afresh each time: an earlier load still
  // under way does not hold this one back.
  if (start_mode_ == 2) {
    studio_state().agent_options_loading = false;
    return request_agent_options(window, cx);
  }
  std::optional<json::Value> launch;
  if (start_mode_ != 0) {
    json::Object o;
    o.insert("mode", "chat");
    launch = json::Value(std::move(o));
  }
  start_tab_in_space(std::nullopt, std::move(launch), std::nullopt, true, window, cx);
}

void Sidebar::request_agent_options(ui::Window& window, ui::Context<Sidebar>& cx) {
  auto& st = studio_state();
  if (start_mode_ != 2 || st.agent_options_loading) return;
  st.agent_options_loading = true;
  tasks::start_window_task(
      cx.app(), window.handle(), [api = api_] { return api::client::get_agent_options(api); },
      [sidebar = cx.weak_view()](core::Result<records::AgentOptionsCatalog> catalog, ui::Window& w, ui::App& app) {
        std::function<void(records::AgentOptionsCatalog, ui::Window&, ui::App&)> ask;
        // The load is over, answered or not: the next request loads again (the studio's own
        // load of the options waits on the same flag).
        if (!sidebar.update(app, [&](Sidebar& s, ui::Context<Sidebar>&) {
              s.studio_state().agent_options_loading = false;
              ask = s.ask_which_agent;
            }))
          return;
        if (!catalog) return notify_failure(w, "Could not list the agents", catalog.error());
        if (ask) ask(std::move(*catalog), w, app);
      });
}

// ---- The action tasks: one request, then one completion on the answer ----

core::Result<records::Created> Sidebar::post_keep_draft(const api::client::Client& api, const std::string& space_id) {
  return api::client::keep_draft(api, space_id);
}
core::Result<records::Created> Sidebar::post_adopt_draft(const api::client::Client& api, const std::string& space_id) {
  return api::client::adopt_draft(api, space_id);
}
core::Result<records::DraftStarted> Sidebar::post_draft_space(const api::client::Client& api,
                                                              const std::optional<std::string>& workspace,
                                                              const std::optional<std::string>& folder) {
  return api::client::start_draft_space(api, workspace, folder);
}
core::Result<records::TabSummary> Sidebar::post_terminal_tab(const api::client::Client& api, const std::string& space_id) {
  return api::client::create_tab(api, space_id, api::client::PaneLaunch::Shell);
}
core::Result<records::FreeTerminal> Sidebar::post_free_terminal(const api::client::Client& api) {
  return api::client::open_free_terminal(api);
}
core::Result<records::FreeTerminalSpace> Sidebar::post_free_terminal_space(const api::client::Client& api,
                                                                           const std::string& terminal_id,
                                                                           const std::optional<std::string>& workspace) {
  return api::client::make_terminal_space(api, terminal_id, workspace);
}
core::Result<records::RefreshedPullRequests> Sidebar::post_pull_request_refresh(const api::client::Client& api,
                                                                                const std::string& space_id) {
  return api::client::refresh_space_pull_requests(api, space_id);
}

void Sidebar::start_draft_space(std::optional<std::string> workspace, std::optional<std::string> folder,
                                ui::Window& window, ui::Context<Sidebar>& cx) {
  if (!workspace) workspace = current_workspace_;
  views::run_host_call(
      api_,
      [workspace = std::move(workspace), folder = std::move(folder)](const api::client::Client& api) {
        return post_draft_space(api, workspace, folder);
      },
      [](Sidebar& s, core::Result<records::DraftStarted> started, ui::Window& w, ui::Context<Sidebar>& scx) {
        s.finish_start_draft_space(std::move(started), w, scx);
      },
      window, cx);
}

void Sidebar::finish_start_draft_space(core::Result<records::DraftStarted> started, ui::Window& window,
                                 ui::Context<Sidebar>& cx) {
  if (!started) return tasks::notify_text(window, api::shown_error_text(started.error()));
  state::changes::bump(state::changes::ChangeTopic::workspaces);
  refresh(cx);
  cx.emit(SidebarEvent{sidebar::event::TabsChanged{}});
  // The draft shows at once, before the next listing brings the host's own record of it.
  click_space_row(records::SpaceSummary::placeholder_for_draft(*started), started->tab.id, std::nullopt, std::nullopt, cx);
}

void Sidebar::keep_draft_folder(std::string space_id, ui::Window& window, ui::Context<Sidebar>& cx) {
  views::run_host_call(
      api_, [space_id](const api::client::Client& api) { return post_keep_draft(api, space_id); },
      [](Sidebar& s, core::Result<records::Created> made, ui::Window& w, ui::Context<Sidebar>& scx) {
        s.finish_keep_draft_space(std::move(made), w, scx);
      },
      window, cx);
}

void Sidebar::adopt_draft_into_existing(std::string space_id, ui::Window& window, ui::Context<Sidebar>& cx) {
  // Folding the draft into its space makes the draft leave the listing: it is ours, not closed.
  known_space_ids_.insert(space_id);
  views::run_host_call(
      api_, [space_id](const api::client::Client& api) { return post_adopt_draft(api, space_id); },
      [](Sidebar& s, core::Result<records::Created> made, ui::Window& w, ui::Context<Sidebar>& scx) {
        s.finish_open_existing_space(std::move(made), w, scx);
      },
      window, cx);
}

// The space page opened is the answered id's: keeping a draft may make a space of another id.
void Sidebar::finish_keep_draft_space(core::Result<records::Created> made, ui::Window& window, ui::Context<Sidebar>& cx) {
  if (!made) return notify_failure(window, "Not kept", made.error());
  known_space_ids_.insert(made->id);
  state::changes::bump(state::changes::ChangeTopic::workspaces);
  refresh(cx);
  cx.emit(SidebarEvent{sidebar::event::TabsChanged{}});
  cx.emit(SidebarEvent{sidebar::event::OpenPage{page_location::Space{made->id}}});
}

void Sidebar::finish_open_existing_space(core::Result<records::Created> made, ui::Window& window, ui::Context<Sidebar>& cx) {
  if (!made) return notify_failure(window, "Not opened", made.error());
  state::changes::bump(state::changes::ChangeTopic::workspaces);
  refresh(cx);
  cx.emit(SidebarEvent{sidebar::event::TabsChanged{}});
  cx.emit(SidebarEvent{sidebar::event::OpenPage{page_location::Space{made->id}}});
}

void Sidebar::create_terminal_tab_in_space(const records::SpaceSummary& space, ui::Window& window, ui::Context<Sidebar>& cx) {
  views::run_host_call(
      api_, [id = space.id](const api::client::Client& api) { return post_terminal_tab(api, id); },
      [space](Sidebar& s, core::Result<records::TabSummary> made, ui::Window& w, ui::Context<Sidebar>& scx) {
        s.finish_new_tab_in_space(std::move(made), space, w, scx);
      },
      window, cx);
}

void Sidebar::finish_new_tab_in_space(core::Result<records::TabSummary> made, const records::SpaceSummary& space,
                                      ui::Window& window, ui::Context<Sidebar>& cx) {
  if (!made) return tasks::notify_text(window, api::shown_error_text(made.error()));
  state::changes::bump(state::changes::ChangeTopic::workspaces);
  refresh(cx);
  click_space_row(space, made->id, std::nullopt, std::nullopt, cx);
}

wording::RequestWording Sidebar::request_wording_for_space(std::string_view space_id) const {
  return sidebar::request_wording_for_space(pull_request_groups.value(), space_id);
}

void Sidebar::refresh_space_pull_requests(std::string space_id, ui::Window& window, ui::Context<Sidebar>& cx) {
  std::string wording(request_wording_for_space(space_id).lower_many);
  views::run_host_call(
      api_, [space_id](const api::client::Client& api) { return post_pull_request_refresh(api, space_id); },
      [wording = std::move(wording)](Sidebar& s, core::Result<records::RefreshedPullRequests> answer,
                                     ui::Window& w, ui::Context<Sidebar>& scx) {
        s.finish_space_pull_request_refresh(std::move(answer), wording, w, scx);
      },
      window, cx);
}

void Sidebar::finish_space_pull_request_refresh(core::Result<records::RefreshedPullRequests> answer,
                                                const std::string& wording, ui::Window& window,
                                                ui::Context<Sidebar>& cx) {
  // The error's own words after the noun: a host that failed with a status of its own still says
  // why (the forge it could not reach), not that it did not answer.
  if (!answer) tasks::notify_text(window, "Could not refresh " + wording + ": " + api::shown_error_text(answer.error()));
  else if (answer->error) tasks::notify_text(window, "Could not refresh " + wording + ": " + *answer->error);
  // Whatever the answer, the lists catch up with what the host now has.
  refresh_pull_requests(cx);
  state::changes::bump(state::changes::ChangeTopic::workspaces);
  refresh(cx);
}


void Sidebar::prompt_new_group(std::optional<std::string> workspace, ui::Window& window, ui::Context<Sidebar>& cx) {
  SidebarRender::prompt_new_group(*this, std::move(workspace), window, cx);
}

void Sidebar::create_free_terminal(ui::Window& window, ui::Context<Sidebar>& cx) {
  views::run_host_call(
      api_, [](const api::client::Client& api) { return post_free_terminal(api); },
      [](Sidebar& s, core::Result<records::FreeTerminal> made, ui::Window& w, ui::Context<Sidebar>& scx) {
        s.finish_create_free_terminal(std::move(made), w, scx);
      },
      window, cx);
}

void Sidebar::finish_create_free_terminal(core::Result<records::FreeTerminal> made, ui::Window& window,
                                        ui::Context<Sidebar>& cx) {
  if (!made) return tasks::notify_text(window, api::shown_error_text(made.error()));
  state::changes::bump(state::changes::ChangeTopic::terminals);
  // Listed at once: the terminals loop brings the host's own list later.
  free_terminals.push_back(*made);
  // Selected as well as opened, so its row shows as the page on screen.
  select_and_open_page(page_location::FreeTerminal{made->id}, false, cx);
}

void Sidebar::refresh_pull_requests(ui::Context<Sidebar>& cx, bool forced) {
  if (forced) {
    // A second press while one runs changes nothing.
    if (pulls_refreshing_) return;
    pulls_refreshing_ = true;
    cx.notify();
  }
  auto workspaces = refresh_workspace_list(collect_workspace_scope());
  PullRequestFetch fetch = [workspaces, api = api_, forced] {
    return pulls::fetch_pull_request_groups(workspaces, api, forced);
  };
  tasks::spawn_view_task(cx, [fetch = std::move(fetch), workspaces = std::move(workspaces), forced](
                                 tasks::ViewTask<Sidebar> task) mutable {
    return await_pull_request_reload(std::move(task), std::move(fetch), std::move(workspaces), forced);
  }).detach();
}

std::vector<std::optional<std::string>> Sidebar::refresh_workspace_list(const SidebarWorkspaceScope& scope) {
  std::vector<std::optional<std::string>> out;
  if (scope.workspaces)
    for (const auto& [id, name] : *scope.workspaces) out.emplace_back(id);
  else
    out.push_back(scope.current_workspace_id);
  return out;
}

ui::Task<> Sidebar::await_pull_request_reload(tasks::ViewTask<Sidebar> task, PullRequestFetch fetch,
                                              std::vector<std::optional<std::string>> workspaces, bool forced) {
  auto job = task.background(std::move(fetch));
  auto answer = co_await job;
  // A sidebar gone meanwhile takes nothing: the answer is dropped with the task.
  (void)task.update([&](Sidebar& s, ui::Context<Sidebar>& cx) {
    s.apply_pull_request_refresh(std::move(answer), forced, workspaces, cx);
  });
}

void Sidebar::apply_pull_request_refresh(core::Result<std::vector<records::PullRequestGroup>> answer, bool forced,
                                         const std::vector<std::optional<std::string>>& workspaces,
                                         ui::Context<Sidebar>& cx) {
  // Only the user's refresh holds the flag: another one ending does not free the button.
  if (forced) pulls_refreshing_ = false;
  // An answer for workspaces the sidebar has left is dropped; its own loop fetches the new ones.
  if (refresh_workspace_list(collect_workspace_scope()) != workspaces) {
    cx.notify();
    return;
  }
  if (answer) {
    pull_error.reset();
    (void)pull_request_groups.apply(std::move(answer));
    views::ui::remember_pull_request_cards(pull_request_groups.shared());
  } else if (forced) {
    // The user's refresh failing keeps the lists it meant to renew, with the failure above them.
    pull_error = failure_ending(answer.error());
  }
  cx.notify();
}

}  // namespace views::sidebar

namespace views::sidebar::pulls {

core::Result<std::vector<records::PullRequestGroup>> fetch_pull_request_groups(
    const std::vector<std::optional<std::string>>& workspaces, const api::client::Client& api, bool forced) {
  std::vector<records::PullRequestGroup> groups;
  // Every workspace is asked, even after one failed; the first failure is the refresh's.
  std::optional<core::AppError> failed;
  for (auto& answer : api::client::fetch_pull_groups_per_workspace(workspaces, api, forced)) {
    if (!answer) {
      if (!failed) failed = std::move(answer.error());
      continue;
    }
    for (auto& g : *answer) groups.push_back(std::move(g));
  }
  if (failed) return std::unexpected(std::move(*failed));
  return groups;
}

}  // namespace views::sidebar::pulls
