#pragma once

#include <chrono>

#include "ui/ui.hpp"
#include "views/tasks/task_frame.hpp"

// A view whose times move while it is open (the heavy queue dialog's elapsed times) keeps this
// task for its lifetime: it asks the view to render again after every `interval`, makes no host
// call and changes nothing; it ends with the view (dropping the task, or the view gone).
namespace views::tasks {

template <typename V>
ui::Task<> start_render_ticker(ui::Context<V>& cx, std::chrono::milliseconds interval = std::chrono::seconds(1)) {
  return spawn_view_task(cx, [interval](ViewTask<V> task) -> ui::Task<> {
    for (;;) {
      auto sleep = task.app().background_timer(interval);
      co_await sleep;
      if (!task.update([](V&, ui::Context<V>& vcx) { vcx.notify(); })) co_return;
    }
  });
}

}  // namespace views::tasks
