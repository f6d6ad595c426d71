// Stopping, restarting and starting what runs in a space: asked for by the listing page's process
// rows (and their menus), sent from here so that every stop goes through one confirmation.
#include "api/client_code.hpp"
#include "core/overloaded.hpp"
#include "views/dialogs.hpp"
#include "views/host_call.hpp"
#include "views/sidebar/detail/host_lists.hpp"
#include "views/sidebar/detail/refresh_loops.hpp"
#include "views/sidebar/sidebar.hpp"

namespace views::sidebar {

namespace rr = state::running_rows;

void Sidebar::request_process_action(rr::ProcessAction action, ui::Window& window, ui::Context<Sidebar>& cx) {
  if (action.action != "stop") return run_process_action(std::move(action), window, cx);
  auto question = rr::process_stop_confirmation(action);
  if (!question) return run_process_action(std::move(action), window, cx);
  dialogs::open_confirm(std::move(*question),
                        [weak = cx.weak_view(), action = std::move(action)](ui::Window& w, ui::App& app) {
                          (void)weak.update_in(app, w, [&](Sidebar& s, ui::Context<Sidebar>& scx) {
                            s.run_process_action(action, w, scx);
                          });
                        },
                        window);
}

void Sidebar::confirm_stop_running_item(
    const std::variant<records::HeavyCommand, records::RunningProcess, records::RunningContainer>& item,
    ui::Window& window, ui::Context<Sidebar>& cx) {
  std::visit(core::Overloaded{
                 [&](const records::HeavyCommand& heavy) { confirm_heavy_command_stop(heavy, window, cx); },
                 [&](const auto& running) {
                   const auto row = rr::RunningRow::from_item(running, {}, {}, std::nullopt);
                   request_process_action(rr::ProcessAction{row.stop(), 0, row.title(), "stop"}, window, cx);
                 },
             },
             item);
}

void Sidebar::run_process_action(rr::ProcessAction action, ui::Window& window, ui::Context<Sidebar>& cx) {
  // Nothing is saved by a stop: the notice says what could not be done, to what.
  std::string failure_title = "Could not " + action.action + (action.name.empty() ? "" : " " + action.name);
  auto call = [action = std::move(action)](const api::client::Client& api) -> core::Result<void> {
    return std::visit(core::Overloaded{
                          [&](const rr::StopProcess& p) { return api::client::stop_running_process(api, p.pid); },
                          [&](const rr::StopBuild& b) { return api::client::stop_running_build(api, b.pid); },
                          [&](const rr::StopContainer& c) {
                            return api::client::run_container_action(api, c.id, action.action);
                          },
                      },
                      action.target);
  };
  views::run_host_call(
      api_, std::move(call),
      [](Sidebar& s, core::Result<void>, ui::Window&, ui::Context<Sidebar>& scx) {
        // What runs changed (or the host knows better): ask again either way.
        s.refresh(scx);
      },
      window, cx, failure_title);
}

void Sidebar::reload_running(ui::Context<Sidebar>& cx) {
  // Asked again, what runs is on its way once more: the Run tab and the Processes page show it
  // coming, as on the first load, until this attempt ends.
  running.reset();
  cx.notify();
  // A fetch already on its way brings the answer asked for; a second would send the same request
  // beside it.
  if (running_fetches > 0) return;
  ++running_fetches;
  tasks::spawn_view_task(cx, [](tasks::ViewTask<Sidebar> task) -> ui::Task<> {
    Sidebar::FetchInput input;
    if (!task.update([&](Sidebar& s, ui::Context<Sidebar>&) { input = s.snapshot_fetch_input(); })) co_return;
    SidebarScopeKey key = SidebarScopeKey::from_scope(input.scope);
    auto job = task.background([input = std::move(input)]() mutable {
      return Sidebar::fetch_running(std::move(input.scope), input.connection);
    });
    auto answer = co_await job;
    (void)task.update([&](Sidebar& s, ui::Context<Sidebar>& scx) {
      --s.running_fetches;
      // An answer for workspaces the sidebar has left is dropped: the loop asks for the new ones.
      if (s.read_scope_key() != key) return;
      if (Sidebar::apply_running(s, sidebar::shown_of(s), std::move(answer))) scx.notify();
    });
  }).detach();
}

}  // namespace views::sidebar
