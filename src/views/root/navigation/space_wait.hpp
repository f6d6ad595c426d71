#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <utility>

#include "state/changes/changes.hpp"
#include "views/change_counters.hpp"
#include "ui/ui.hpp"
#include "views/tasks/task_frame.hpp"

// Waiting for the sidebar to list a space that the host has just made or that lives in a
// workspace the sidebar has only now switched to: look again at fixed steps, nudging the
// sidebar's fetch now and then, and act once the space is there.
namespace views {

// Opening a space once it is listed: 40 looks 150 ms apart (6 s), a nudge before every tenth.
// A new tab: 20 looks, the first at once, then the tab starts in the default space.
struct SpaceWait {
  int attempts = 40;
  std::chrono::milliseconds step{150};
  int nudge_every = 10;  // 0: never
  bool look_first = false;
};
inline constexpr SpaceWait kOpenWhenListed{40, std::chrono::milliseconds(150), 10, false};
inline constexpr SpaceWait kNewTabWait{20, std::chrono::milliseconds(150), 0, true};

// On the view, in order: `nudge(V&, Context&)` where the wait asks the sidebar to fetch again,
// `find(V&) -> bool` at every look, `found(V&, Context&)` once and the wait ends; `missed(V&,
// Context&)` after the last look without it. A view that is gone ends the wait.
template <typename V, typename Nudge, typename Find, typename Found, typename Missed>
ui::Task<> wait_for_space(ui::WeakView<V> view, ui::AsyncApp app, SpaceWait wait, Nudge nudge, Find find, Found found,
                          Missed missed) {
  tasks::InFlight ticket;
  for (int attempt = 0; attempt < wait.attempts; ++attempt) {
    if (!(wait.look_first && attempt == 0)) {
      auto sleep = app.background_timer(wait.step);
      co_await sleep;
    }
    bool done = false;
    auto applied = tasks::apply(app, view, [&](V& v, ui::Context<V>& cx) {
      if (wait.nudge_every > 0 && attempt % wait.nudge_every == wait.nudge_every - 1) nudge(v, cx);
      if (find(v)) {
        found(v, cx);
        done = true;
      }
    });
    if (!applied || done) co_return;
  }
  (void)tasks::apply(app, view, [&](V& v, ui::Context<V>& cx) { missed(v, cx); });
}

// What `open_space_when_listed` does at once and at each nudge: the workspaces are counted as
// changed, so the sidebar's loop fetches them at its next look.
inline void nudge_workspaces() { change_counters::bump_topic(change_counters::ChangeTopic::workspaces); }

}  // namespace views
