/*
 * Ties the sidebar's lists to their fetch and apply steps and starts the tasks that keep them
 * fresh. start_refresh_loops walks a static table in order and spawns one view task per row; a
 * row's member hands its own pair of functions to the shared run_refresh_loop template, which does
 * the fetching, scope checks and waiting. The heavy ticker is the exception: it asks the host for
 * nothing and only turns the queue's arc on a timer. The tasks refer to the table's rows, so the
 * table has to outlive them.
 */
#include "views/sidebar/detail/refresh_loops.hpp"

#include <numbers>

namespace views::sidebar {

using namespace std::chrono_literals;

// The loop compares this sum with the one it took before its fetch, so only a difference counts:
// counters of 4 and 7 give a baseline of 11, and one more change of either gives 12 and brings a
// fetch. A loop without topics compares 0 with 0 and is left to its period and the scope key.
std::uint64_t topic_sum(const std::vector<ChangeTopic>& topics) {
  std::uint64_t total = 0;
  for (ChangeTopic t : topics) total += state::changes::current_count(t);
  return total;
}

SidebarShown shown_of(const Sidebar& sidebar) {
  SidebarShown shown;
  shown.all_workspaces = sidebar.all_workspaces();
  // Held by address, not copied: the result is meant to be used up within the update that made it,
  // while the sidebar's own list stands.
  shown.workspaces = &sidebar.workspaces();
  shown.current_workspace = sidebar.current_workspace();
  shown.other_workspace_ids = sidebar.workspace_ids();
  return shown;
}

// Built at the first call and kept for the life of the process. The row order is the start order,
// and the spawned tasks keep references to the rows, so a table built anew per call would leave
// them dangling.
const std::vector<RefreshLoopDef>& refresh_loop_table() {
  static const std::vector<RefreshLoopDef> table = {
      {"home directory", {}, 60s, &Sidebar::refresh_home_dir},
      {"heavy queue", {ChangeTopic::heavy}, 60s, &Sidebar::refresh_heavy_queue},
      // Not a list: the heavy queue's arc, started beside the queue's own loop.
      RefreshLoopDef{"heavy ticker", {}, {},
                     [](tasks::ViewTask<Sidebar> task, std::vector<ChangeTopic>, std::chrono::milliseconds) {
                       // The pulse sets its own pace and watches no topics, so the row's empty
                       // topics and period are dropped here.
                       return Sidebar::run_heavy_pulse(std::move(task));
                     }},
      {"update status", {}, 60s, &Sidebar::refresh_update_status},
      {"vault tree", {ChangeTopic::vault}, 60s, &Sidebar::refresh_vault_tree},
      {"documents", {ChangeTopic::documents}, 60s, &Sidebar::refresh_documents},
      {"dashboards", {ChangeTopic::dashboards}, 60s, &Sidebar::run_dashboards_refresh},
      {"other workspaces",
       {ChangeTopic::spaces, ChangeTopic::tabs, ChangeTopic::conversations, ChangeTopic::shell_agents, ChangeTopic::documents}, 60s,
       &Sidebar::refresh_other_workspaces},
      {"issues", {ChangeTopic::issues}, 60s, &Sidebar::refresh_issues},
      {"discovery", {ChangeTopic::spaces}, 60s, &Sidebar::refresh_discovery},
      {"shell agents", {ChangeTopic::shell_agents}, 60s, &Sidebar::run_shell_agents_refresh},
      {"free terminals", {ChangeTopic::terminals}, 60s, &Sidebar::refresh_free_terminals},
      {"pull requests", {}, 60s, &Sidebar::refresh_pull_request_groups},
      {"integration batches", {}, 60s, &Sidebar::refresh_integration_batches},
      {"running", {}, 5s, &Sidebar::refresh_running},
  };
  return table;
}

// The fetch runs on the background pool with a snapshot of the scope, the apply step in an update
// of the sidebar; a fetch therefore must not reach into the view.
ui::Task<> Sidebar::refresh_vault_tree(tasks::ViewTask<Sidebar> task, LoopTopics topics, std::chrono::milliseconds period) {
  return run_refresh_loop(std::move(task), std::move(topics), period, &fetch_vault_tree, &apply_vault_tree);
}
ui::Task<> Sidebar::refresh_free_terminals(tasks::ViewTask<Sidebar> task, LoopTopics topics, std::chrono::milliseconds period) {
  return run_refresh_loop(std::move(task), std::move(topics), period, &fetch_free_terminals, &apply_free_terminals);
}
ui::Task<> Sidebar::refresh_integration_batches(tasks::ViewTask<Sidebar> task, LoopTopics topics, std::chrono::milliseconds period) {
  return run_refresh_loop(std::move(task), std::move(topics), period, &fetch_integration_batches, &apply_integration_batches);
}
ui::Task<> Sidebar::refresh_home_dir(tasks::ViewTask<Sidebar> task, LoopTopics topics, std::chrono::milliseconds period) {
  return run_refresh_loop(std::move(task), std::move(topics), period, &fetch_home_dir, &apply_home_dir);
}
ui::Task<> Sidebar::refresh_heavy_queue(tasks::ViewTask<Sidebar> task, LoopTopics topics, std::chrono::milliseconds period) {
  return run_refresh_loop(std::move(task), std::move(topics), period, &fetch_heavy_queue, &apply_heavy_queue);
}
ui::Task<> Sidebar::refresh_update_status(tasks::ViewTask<Sidebar> task, LoopTopics topics, std::chrono::milliseconds period) {
  return run_refresh_loop(std::move(task), std::move(topics), period, &fetch_update_status, &apply_update_status);
}
ui::Task<> Sidebar::refresh_discovery(tasks::ViewTask<Sidebar> task, LoopTopics topics, std::chrono::milliseconds period) {
  return run_refresh_loop(std::move(task), std::move(topics), period, &fetch_discovery, &apply_discovery);
}
// The cast spells out the exact signature, so that the address resolves to the form that takes the
// fetch's raw result, failure included, whatever other overloads the name has.
ui::Task<> Sidebar::refresh_pull_request_groups(tasks::ViewTask<Sidebar> task, LoopTopics topics, std::chrono::milliseconds period) {
  return run_refresh_loop(std::move(task), std::move(topics), period, &fetch_pull_request_groups,
                          static_cast<bool (*)(Sidebar&, const sidebar::SidebarShown&,
                                               core::Result<std::vector<records::PullRequestGroup>>)>(
                              &Sidebar::apply_pull_request_groups));
}
ui::Task<> Sidebar::refresh_documents(tasks::ViewTask<Sidebar> task, LoopTopics topics, std::chrono::milliseconds period) {
  return run_refresh_loop(std::move(task), std::move(topics), period, &fetch_documents_since, &apply_documents_since);
}
// What held_issues reads is taken in the same update as the scope snapshot and moved into the
// background fetch, so fetch_issues can use what the sidebar already holds without touching the
// view from the pool.
ui::Task<> Sidebar::refresh_issues(tasks::ViewTask<Sidebar> task, LoopTopics topics, std::chrono::milliseconds period) {
  return run_refresh_loop(std::move(task), std::move(topics), period, &held_issues, &fetch_issues, &apply_issues);
}
ui::Task<> Sidebar::refresh_other_workspaces(tasks::ViewTask<Sidebar> task, LoopTopics topics, std::chrono::milliseconds period) {
  return run_refresh_loop(std::move(task), std::move(topics), period, &fetch_other_workspaces, &apply_other_workspaces);
}
// The last argument is a counter of this loop's fetches under way: raised with the snapshot,
// lowered when the answer comes back, also when the scope has moved and the answer is dropped.
ui::Task<> Sidebar::refresh_running(tasks::ViewTask<Sidebar> task, LoopTopics topics, std::chrono::milliseconds period) {
  return run_refresh_loop(std::move(task), std::move(topics), period, &fetch_running, &apply_running,
                          &Sidebar::running_fetches);
}
ui::Task<> Sidebar::run_dashboards_refresh(tasks::ViewTask<Sidebar> task, LoopTopics topics, std::chrono::milliseconds period) {
  return run_refresh_loop(std::move(task), std::move(topics), period, &fetch_dashboards, &apply_dashboards);
}
ui::Task<> Sidebar::run_shell_agents_refresh(tasks::ViewTask<Sidebar> task, LoopTopics topics, std::chrono::milliseconds period) {
  return run_refresh_loop(std::move(task), std::move(topics), period, &fetch_shell_agents, &apply_shell_agents);
}

}  // namespace views::sidebar

namespace views::sidebar {

// Runs until an update of the sidebar no longer succeeds, and then ends without starting another
// timer.
ui::Task<> Sidebar::run_heavy_pulse(tasks::ViewTask<Sidebar> task) {
  // The pool's timer paces the steps, so a busy UI thread does not stretch the arc's beat. The
  // queue's first answer is on its way at the start, so the first look waits a second like the
  // idle ones.
  co_await task.app().background_timer(1s);
  for (;;) {
    bool advanced = false;
    const bool ticked = task.update([&](Sidebar& s, ui::Context<Sidebar>& cx) { advanced = s.advance_heavy_pulse(cx.app()); });
    if (!ticked) co_return;
    // While the arc moves, twelve steps of 83 ms make one turn in about a second (996 ms);
    // otherwise one look a second is enough to notice new work.
    co_await task.app().background_timer(advanced ? 83ms : 1s);
  }
}

// The result says whether the arc moved, which picks the caller's next wait.
bool Sidebar::advance_heavy_pulse(ui::App& app) {
  // Any command at all, running or waiting: what the footer's arc stands for.
  if (!heavy_split) return false;
  // Looked up at every step, so a change of the setting takes hold without restarting the loop;
  // with motion reduced the loop also falls back to its slow look.
  if (app.reduced_motion()) return false;
  ++heavy_frame_;
  // The tick redraws the arc alone: the sidebar's elements, layout and the rest of the window
  // stay as they are.
  heavy_turn_->set(heavy_pulse_turn(), app);
  return true;
}

// Twelve steps of π/6 make a full turn: frame 3 gives π/2 and frame 12 is back at 0. Taking the
// remainder before the conversion keeps the float small and exact as the counter grows.
float Sidebar::heavy_pulse_turn() const {
  return static_cast<float>(heavy_frame_ % 12) * std::numbers::pi_v<float> / 6.0f;
}

}  // namespace views::sidebar

namespace views::sidebar {

bool Sidebar::documents_in_view_loaded() const { return sidebar::documents_loaded_for(*this, sidebar::shown_of(*this)); }

// Call it once per sidebar: each call adds a whole further set of tasks beside those already in
// loop_tasks_.
void Sidebar::start_refresh_loops(ui::Context<Sidebar>& cx) {
  for (const auto& def : sidebar::refresh_loop_table())
    loop_tasks_.push_back(tasks::spawn_view_task(cx, [&def](tasks::ViewTask<Sidebar> task) {
      // The row is const, so the loop gets its own copy of the topics and shares nothing it could
      // change with another sidebar's loop.
      return def.run(std::move(task), def.topics, def.period);
    }));
}

}  // namespace views::sidebar
