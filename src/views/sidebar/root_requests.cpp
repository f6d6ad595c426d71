// What the window's commands ask of the sidebar: new spaces, groups, terminals, documents and
// tabs that start without a space named, each through the host in the background.
#include "views/sidebar/sidebar.hpp"

#include "api/client_documents.hpp"
#include "api/client_files.hpp"
#include "api/client_spaces.hpp"
#include "state/changes.hpp"
#include "views/dialogs.hpp"
#include "views/host_call.hpp"
#include "views/sidebar/detail/host_lists.hpp"
#include "views/sidebar/detail/refresh_loops.hpp"
#include "views/sidebar/detail/render_parts.hpp"
#include "views/task_frame.hpp"

namespace views {

void Sidebar::start_new_tab_by_mode(ui::Window& window, ui::Context<Sidebar>& cx) {
  // Mode 2 first asks which agent.
  if (start_mode_ == 2) {
    if (ask_which_agent) ask_which_agent(window, cx.app());
    return;
  }
  std::optional<json::Value> launch;
  if (start_mode_ != 0) {
    json::Object o;
    o.insert("mode", "chat");
    launch = json::Value(std::move(o));
  }
  start_tab_in_space(std::nullopt, std::move(launch), std::nullopt, true, window, cx);
}

void Sidebar::start_draft_space(std::optional<std::string> workspace, std::optional<std::string> folder,
                                ui::Window& window, ui::Context<Sidebar>& cx) {
  if (!workspace) workspace = workspace_;
  run_host_call(
      api_, window, cx,
      [workspace = std::move(workspace), folder = std::move(folder)](const api::client::Client& api) {
        return api::client::start_draft_space(api, workspace, folder);
      },
      [](Sidebar& s, core::Result<records::DraftStarted> started, ui::Window& w, ui::Context<Sidebar>& scx) {
        if (!started) return tasks::notify_text(w, started.error().message());
        state::changes::bump_topic(state::changes::Topic::workspaces);
        s.refresh(scx);
        scx.emit(SidebarEvent{sidebar_event::RefreshWorkbench{}});
        s.open_space_or_defer(started->id, started->tab.id, std::nullopt, scx);
      });
}

void Sidebar::keep_draft_space(std::string space_id, bool adopt, ui::Window& window, ui::Context<Sidebar>& cx) {
  // Folding the draft into its space makes the draft leave the listing: it is ours, not closed.
  if (adopt) known_space_ids_.insert(space_id);
  run_host_call(
      api_, window, cx,
      [space_id, adopt](const api::client::Client& api) {
        return adopt ? api::client::adopt_draft(api, space_id) : api::client::keep_draft(api, space_id);
      },
      [adopt](Sidebar& s, core::Result<records::Created> made, ui::Window& w, ui::Context<Sidebar>& scx) {
        if (!made) return notify_failure(w, adopt ? "Not opened" : "Not kept", made.error());
        if (!adopt) s.known_space_ids_.insert(made->id);
        state::changes::bump_topic(state::changes::Topic::workspaces);
        s.refresh(scx);
        scx.emit(SidebarEvent{sidebar_event::RefreshWorkbench{}});
        s.open_space_or_defer(made->id, std::nullopt, std::nullopt, scx);
      });
}

void Sidebar::prompt_new_space(std::optional<std::string> workspace, ui::Window& window, ui::Context<Sidebar>& cx) {
  SidebarRender::prompt_new_space(*this, std::nullopt, std::move(workspace), window, cx);
}

void Sidebar::prompt_new_group(std::optional<std::string> workspace, ui::Window& window, ui::Context<Sidebar>& cx) {
  SidebarRender::prompt_new_group(*this, std::move(workspace), window, cx);
}

void Sidebar::create_free_terminal(ui::Window& window, ui::Context<Sidebar>& cx) {
  run_host_call(
      api_, window, cx,
      [](const api::client::Client& api) {
        return api::client::open_free_terminal(api);
      },
      [](Sidebar& s, core::Result<records::FreeTerminal> made, ui::Window& w, ui::Context<Sidebar>& scx) {
        if (!made) return tasks::notify_text(w, made.error().message());
        state::changes::bump_topic(state::changes::Topic::terminals);
        // Listed at once: the terminals loop brings the host's own list later.
        s.host_lists().free_terminals.push_back(*made);
        // Selected as well as opened, so its row shows as the page on screen.
        s.select_and_open_page(page_location::Terminal{made->id}, false, scx);
      });
}

void Sidebar::create_document_folder(std::string workspace, std::optional<std::string> parent, bool folder,
                                     ui::Window& window, ui::Context<Sidebar>& cx) {
  run_host_call(
      api_, window, cx,
      [workspace = std::move(workspace), parent = std::move(parent), folder](const api::client::Client& api) {
        return api::client::create_document(api, workspace, parent, folder, "", std::nullopt);
      },
      [folder](Sidebar& s, core::Result<records::DocumentDetail> made, ui::Window& w, ui::Context<Sidebar>& scx) {
        if (!made) return notify_failure(w, "Not saved", made.error());
        state::changes::bump_topic(state::changes::Topic::documents);
        s.refresh(scx);
        if (!folder) scx.emit(SidebarEvent{sidebar_event::OpenPage{page_location::Document{made->document.id}}});
      });
}

void Sidebar::refresh_pull_requests(ui::Context<Sidebar>& cx) {
  auto scope = collect_workspace_scope();
  const SidebarScopeKey key = SidebarScopeKey::from_scope(scope);
  tasks::start_view_task(
      cx,
      [scope = std::move(scope), api = api_]() mutable {
        return sidebar::fetch_pull_request_groups(std::move(scope), api);
      },
      [key](Sidebar& s, auto answer, ui::Context<Sidebar>& scx) {
        // An answer for a scope the sidebar has left is dropped; its own loop fetches the new one.
        if (s.current_scope_key() != key) return;
        sidebar::apply_pull_request_groups(s.host_lists(), sidebar::shown_of(s), std::move(answer));
        scx.notify();
      })
      .detach();
}

}  // namespace views
