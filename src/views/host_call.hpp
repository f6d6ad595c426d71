#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "api/client.hpp"
#include "core/error.hpp"
#include "ui/ui.hpp"
#include "views/host_session.hpp"
#include "views/tasks/task_frame.hpp"

// How a view calls the host: a one-shot task of the view (`tasks::start_view_task`) whose
// background job performs one API client operation with its own copies of the arguments and its
// own reference to the connection, and whose answer step runs on the view in the window that
// shows it. A view (or window) that is gone by then never sees the result.
namespace views {

// The notice text of a failed change: "<title>: " and the host's message for a refusal below 500
// (the line the client made of one without words too); else the failure's reason
// (`api::load_failure_reason`: a host that failed on its own side says which failure in its own
// words, "(disk full)"), followed by a full stop.
std::string format_failure_text(std::string_view title, const core::AppError& error);
// What follows "<title>: " in it, for a line that puts its title together later.
std::string failure_ending(const core::AppError& error);

// Shows the failure as a window notification (through the window's root container).
void notify_failure(ui::Window& window, std::string_view title, const core::AppError& error);

// `request(api)` -> core::Result<R>, on the background executor with `api`;
// `answer(view, result, window, cx)` on the view afterwards, in `window`. With a failure title, a
// failed request first shows its notice ("<title>: " and why) in that window, so that the answer
// only undoes or finishes its own work. Detached: closing the view does not cancel the request,
// its answer is dropped (see `views/tasks/task_frame.hpp`). Every host call wrapper takes its arguments
// in this order: the connection (where it is not the host session's), the request, the answer,
// the window, the context, the failure's title.
template <typename V, typename Request, typename Answer>
void run_host_call(api::client::Client api, Request request, Answer answer,
                   std::optional<ui::WindowHandle> window, ui::Context<V>& cx,
                   std::string_view failure_title = {}) {
  auto work = [api = std::move(api), request = std::move(request)]() mutable { return request(api); };
  using R = std::invoke_result_t<decltype(work)&>;
  if constexpr (std::is_invocable_v<Answer&, V&, R, ui::Window&, ui::Context<V>&>) {
    tasks::start_view_task(
        cx, window, std::move(work),
        [answer = std::move(answer), title = std::string(failure_title)](V& v, R result, ui::Window& w,
                                                                         ui::Context<V>& vcx) mutable {
          if constexpr (requires { result.error(); }) {
            if (!title.empty() && !result) notify_failure(w, title, result.error());
          }
          answer(v, std::move(result), w, vcx);
        })
        .detach();
  } else {
    // An answer that takes no window runs while the view lives, whether or not a window shows it;
    // with no window to show a notice in, it tells of its own failure (a failure title is for an
    // answer that takes the window).
    tasks::start_view_task(cx, window, std::move(work), std::move(answer)).detach();
  }
}
template <typename V, typename Request, typename Answer>
void run_host_call(api::client::Client api, Request request, Answer answer, ui::Window& window,
                   ui::Context<V>& cx, std::string_view failure_title = {}) {
  run_host_call(std::move(api), std::move(request), std::move(answer), std::optional(window.handle()), cx,
                failure_title);
}
// In the window the context shows the view in, if any: for a call a view starts on its own (a
// load, a refresh) rather than from an event in a window.
template <typename V, typename Request, typename Answer>
void run_host_call(api::client::Client api, Request request, Answer answer, ui::Context<V>& cx) {
  run_host_call(std::move(api), std::move(request), std::move(answer), tasks::window_of(cx), cx);
}

// The same through the host session's connection.
template <typename V, typename Request, typename Answer>
void run_host_call(Request request, Answer answer, ui::Window& window, ui::Context<V>& cx,
                   std::string_view failure_title = {}) {
  run_host_call(host_api(cx.app()), std::move(request), std::move(answer), window, cx, failure_title);
}
template <typename V, typename Request, typename Answer>
void run_host_call(Request request, Answer answer, ui::Context<V>& cx) {
  run_host_call(host_api(cx.app()), std::move(request), std::move(answer), cx);
}

}  // namespace views
