#pragma once

#include <chrono>
#include <functional>
#include <string_view>
#include <variant>
#include <vector>

#include "state/changes/change_wakes.hpp"
#include "state/changes/changes.hpp"
#include "views/change_counters.hpp"
#include "ui/ui.hpp"
#include "views/sidebar/detail/host_lists.hpp"
#include "views/sidebar/sidebar.hpp"
#include "views/tasks/task_frame.hpp"

// The sidebar's refresh loops: one mechanism, declared once per list as data (the topics that
// bring a fetch, its period, its fetch and its apply rule). A loop fetches at once, applies the
// answer only while the sidebar's scope key is the one the fetch started under (else fetches again
// at once) and repaints only when it changed, then looks every 250 ms at its period (counted from
// the applied answer), its topics' counter sum (moved since the fetch began) and the scope key,
// and fetches again when one of them says so. A failed fetch is a finished cycle: the next try
// comes with the period, a watched change or a scope change, so a host that is down gets one
// request per period.
namespace views::sidebar {

using state::changes::ChangeTopic;

// The wrapping sum of the topics' counters; no topics give 0.
std::uint64_t topic_sum(const std::vector<ChangeTopic>& topics);

// What an apply step reads of the sidebar besides its list.
SidebarShown shown_of(const Sidebar& sidebar);


// What one running loop keeps between its steps.
struct RefreshLoopState {
  std::vector<ChangeTopic> watched_topics;
  std::chrono::milliseconds period;
  SidebarScopeKey fetch_key;      // the key the current or last fetch started under
  core::Instant last_fetch_at{};  // when the last answer was applied
  std::uint64_t counter_baseline = 0;
};

template <typename Answer>
ui::Task<> Sidebar::run_refresh_loop(tasks::ViewTask<Sidebar> task, LoopTopics topics,
                                     std::chrono::milliseconds period, LoopFetch<Answer> fetch,
                                     LoopApply<Answer> apply, std::uint32_t Sidebar::* on_its_way) {
  return run_refresh_loop_beside<Answer, std::monostate>(
      std::move(task), std::move(topics), period, [](const Sidebar&) { return std::monostate{}; },
      [fetch](SidebarWorkspaceScope scope, const Client& api, std::monostate) { return fetch(std::move(scope), api); },
      apply, on_its_way);
}

template <typename Answer, typename Held>
ui::Task<> Sidebar::run_refresh_loop(tasks::ViewTask<Sidebar> task, LoopTopics topics,
                                     std::chrono::milliseconds period, LoopHeld<Held> held,
                                     LoopFetchBeside<Answer, Held> fetch, LoopApply<Answer> apply) {
  return run_refresh_loop_beside<Answer, Held>(std::move(task), std::move(topics), period, held, fetch, apply, nullptr);
}

template <typename Answer, typename Held, typename Fetch>
ui::Task<> Sidebar::run_refresh_loop_beside(tasks::ViewTask<Sidebar> task, LoopTopics topics,
                                            std::chrono::milliseconds period, LoopHeld<Held> held, Fetch fetch,
                                            LoopApply<Answer> apply, std::uint32_t Sidebar::* on_its_way) {
  RefreshLoopState loop{std::move(topics), period, {}, {}, 0};
  for (;;) {
    // Counted before the fetch: a watched change while it is on its way may be missing from the
    // answer, so it brings the next fetch at the next look rather than at the period.
    loop.counter_baseline = topic_sum(loop.watched_topics);
    // 1. Fetch with a fresh scope and its own connection handle.
    Sidebar::FetchInput input;
    Held beside{};
    const bool snapshot = task.update([&](Sidebar& s, ui::Context<Sidebar>&) {
      input = s.snapshot_fetch_input();
      beside = held(s);
      if (on_its_way) ++(s.*on_its_way);
    });
    if (!snapshot) co_return;
    loop.fetch_key = SidebarScopeKey::from_scope(input.scope);
    auto job = task.background([fetch, input = std::move(input), beside = std::move(beside)]() mutable {
      return fetch(std::move(input.scope), input.connection, std::move(beside));
    });
    Answer answer = co_await job;

    // 2. Apply only under the same scope.
    bool same = false;
    const bool applied = task.update([&](Sidebar& s, ui::Context<Sidebar>& cx) {
      if (on_its_way) --(s.*on_its_way);
      same = s.read_scope_key() == loop.fetch_key;
      if (!same) return;
      const SidebarShown shown = shown_of(s);
      // A list the answer replaced leaves its room free in the heap; one that answers the same
      // again (or fails again) frees nothing. The redraw comes either way: a frame drawn the same
      // as the one shown paints nothing and does not put off the window's quiet.
      if (apply(s, shown, std::move(answer))) cx.app().trim_heap_when_quiet();
      // What is made from the lists follows every answer taken in, changed or not: the agents
      // waiting for the user, and the statuses seen.
      s.rebuild_blocked_agents();
      s.refresh_status_snapshot();
      cx.notify();
    });
    if (!applied) co_return;
    if (!same) continue;  // 3. the scope moved during the fetch

    loop.last_fetch_at = core::now();
    // 4 and 5. A 250 ms step, then the period, the counters and the scope. The first look comes
    // a step after the answer, also for a change told while the fetch was out: a flood of changes
    // costs the list one fetch a step, not one fetch after another.
    for (;;) {
      if (loop.period > core::MonoClock::duration::zero()) {
        // Named, not a temporary of the co_await expression (which GCC 12 mishandles).
        change_counters::ChangeWake wake(change_counters::kCheckStep, nullptr);
        co_await wake;
      }
      const auto since = std::max(core::MonoClock::duration::zero(), core::now() - loop.last_fetch_at);
      if (since >= loop.period || topic_sum(loop.watched_topics) != loop.counter_baseline) break;
      bool unchanged = false;
      const bool checked =
          task.update([&](Sidebar& s, ui::Context<Sidebar>&) { unchanged = s.read_scope_key() == loop.fetch_key; });
      if (!checked) co_return;
      if (!unchanged) break;
    }
  }
}

// One row of the loop table.
struct RefreshLoopDef {
  std::string_view name;
  std::vector<ChangeTopic> topics;
  std::chrono::milliseconds period;
  // Runs the loop with these topics and period (tests shorten the period).
  std::function<ui::Task<>(tasks::ViewTask<Sidebar>, std::vector<ChangeTopic>, std::chrono::milliseconds)> run;
};

// The sidebar's fifteen background tasks besides its main loop, in the order they start: the
// fourteen lists it keeps, with the heavy queue's ticker third, after the queue's own loop.
const std::vector<RefreshLoopDef>& refresh_loop_table();

}  // namespace views::sidebar
