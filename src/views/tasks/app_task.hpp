#pragma once

#include <type_traits>
#include <utility>

#include "ui/ui.hpp"
#include "views/tasks/task_frame.hpp"

// The same one-shot as `tasks::start_view_task` for work that belongs to no view: a dialog's
// submit, the agent choice the app asks for, an app-wide cache's fetch. The work runs on the
// background executor with its own copies; the answer runs on the UI thread while the app (and,
// for a window task, that window) is still there, else not at all. Counted in the tasks' measure.
namespace views::tasks {

// `work()`, then `answer(R, Window&, App&)` in `window`.
template <typename Work, typename Answer>
void start_window_task(ui::App& app, ui::WindowHandle window, Work work, Answer answer) {
  UiStep step;
  InFlight ticket;
  app.spawn([ticket = std::move(ticket), window, work = std::move(work),
             answer = std::move(answer)](ui::AsyncApp a) mutable -> ui::Task<> {
       Job<std::invoke_result_t<Work&>> job(ui::background(std::move(work)));
       auto result = co_await job;
       if (a.is_alive()) {
         UiStep apply;
         (void)a.update_window(window, [&](ui::Window& w, ui::App& ap) { answer(std::move(result), w, ap); });
       }
       ticket.end();
     })
      .detach();
}

// `work()`, then `answer(R, App&)`.
template <typename Work, typename Answer>
void start_app_task(ui::App& app, Work work, Answer answer) {
  UiStep step;
  InFlight ticket;
  app.spawn([ticket = std::move(ticket), work = std::move(work),
             answer = std::move(answer)](ui::AsyncApp a) mutable -> ui::Task<> {
       Job<std::invoke_result_t<Work&>> job(ui::background(std::move(work)));
       auto result = co_await job;
       if (a.is_alive()) {
         UiStep apply;
         answer(std::move(result), a.app());
       }
       ticket.end();
     })
      .detach();
}

}  // namespace views::tasks
