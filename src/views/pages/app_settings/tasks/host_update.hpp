#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "api/client.hpp"
#include "api/client_host.hpp"
#include "core/clock.hpp"
#include "api/record_requests.hpp"
#include "json/json.hpp"
#include "records/updates.hpp"
#include "ui/ui.hpp"
#include "views/sidebar/updates_install.hpp"
#include "views/host_call.hpp"
#include "views/tasks/task_frame.hpp"

// The host's self-update as a view drives it: check for a newer release, install one, then
// follow the install until the host runs the new release, reports the install failed, or the
// watch gives up. A view that shows the update keeps an `UpdateState` and says where it is with
// `update_state()`; neither task is held by the view, so closing it does not stop them.
namespace views::pages::app_settings::tasks {

// What a check the user asked for came to, in words, and whether it failed.
struct CheckNote {
  std::string text;
  bool failed = false;
};

struct UpdateState {
  std::optional<records::UpdateStatus> update_status;  // none until the host answered once
  bool checking_updates = false;
  // Why the last check the user asked for could not be made, said under the version: a failed
  // check would otherwise look like one that found nothing new. None after a check the host
  // answered (its status is shown) and before the first.
  std::optional<CheckNote> check_note;
};

// "Could not check for updates: <reason>." for a failed check; none for one the host answered.
std::optional<CheckNote> describe_check(const core::Result<records::UpdateStatus>& answer);

template <typename V>
concept ShowsUpdates = requires(V& v) {
  { v.update_state() } -> std::same_as<UpdateState&>;
};

// How the install watch polls: once a second, at most 1800 times (about half an hour).
struct InstallWatch {
  std::chrono::milliseconds interval{1000};
  int limit = 1800;
};

// What a refused sign-in or install says: the error's own text in an alert over the window, with
// one "OK".
void show_failure_alert(const core::AppError& error, ui::Window& window);

// True when a polled status ends the watch: the host runs `target` (exact text), or its
// self-update reports the phase "failed" (exact text).
bool install_watch_ends(const records::UpdateStatus& status, const std::string& target);

// Polls GET "/api/updates" after each `watch.interval` (the sidebar's install follow) and shows
// every answer on the view, the one that ends the watch too (a failed poll is dropped and counts
// toward the limit; a view that is gone does not stop the polling). After the last poll without
// an end, the view re-renders once more, keeping the last status it was shown.
// A status the install flow hands over (the accepted install's, then each poll's) is shown.
template <ShowsUpdates V>
void apply_install_status(V& v, records::UpdateStatus status, ui::Context<V>& cx) {
  v.update_state().update_status = std::move(status);
  cx.notify();
}

template <ShowsUpdates V>
ui::Task<> follow_install(views::tasks::ViewTask<V> task, api::client::Client api, std::string target,
                          InstallWatch watch = {}) {
  views::tasks::InFlight ticket;
  auto show = [&task](records::UpdateStatus status) {
    (void)task.update([&](V& v, ui::Context<V>& cx) {
      // A view that names the step takes the status through its own.
      if constexpr (requires { v.apply_install_status(std::move(status), cx); }) v.apply_install_status(std::move(status), cx);
      else apply_install_status(v, std::move(status), cx);
    });
  };
  auto last = co_await sidebar::updates::follow_install(
      task, api, std::move(target), [&](const records::UpdateStatus& answer) { show(answer); }, watch.interval,
      watch.limit);
  if (last) show(std::move(*last));
  else (void)task.update([](V&, ui::Context<V>& cx) { cx.notify(); });
}

// The check's answer: the check ends, a status given is shown, and a failure says why.
template <ShowsUpdates V>
void apply_update_check(V& page, core::Result<records::UpdateStatus> answer, ui::Context<V>& cx) {
  UpdateState& s = page.update_state();
  s.checking_updates = false;
  s.check_note = describe_check(answer);
  if (answer) s.update_status = std::move(*answer);
  cx.notify();
}

// The check button: one POST "/api/updates/check" at a time (a click while one runs starts
// nothing). A failed check keeps the status shown and says why under it.
template <ShowsUpdates V>
void check_for_updates(V& v, ui::Context<V>& cx, api::client::Client api) {
  UpdateState& state = v.update_state();
  if (state.checking_updates) return;
  state.checking_updates = true;
  state.check_note.reset();
  cx.notify();
  run_host_call(
      std::move(api),
      [](const api::client::Client& api) {
        return api::client::check_for_updates(api);
      },
      [](V& page, core::Result<records::UpdateStatus> answer, ui::Context<V>& pcx) {
        if constexpr (requires { page.apply_update_check(std::move(answer), pcx); }) page.apply_update_check(std::move(answer), pcx);
        else apply_update_check(page, std::move(answer), pcx);
      },
      cx);
}

// The install (and retry) button: POST "/api/updates/install" with the version; a refusal is
// told in an alert over the view's window with the error's own text and nothing follows; an
// accepted install is shown, then followed by `follow_install`.
template <ShowsUpdates V>
void install_update(ui::Context<V>& cx, api::client::Client api, std::string version, InstallWatch watch = {}) {
  run_host_call(
      api,
      [version](const api::client::Client& api) { return api::client::install_update(api, version); },
      [api, version, watch](V& page, core::Result<records::UpdateStatus> answer, ui::Window& w,
                            ui::Context<V>& pcx) mutable {
        if (!answer) {
          show_failure_alert(answer.error(), w);
          return;
        }
        if constexpr (requires { page.apply_install_status(std::move(*answer), pcx); }) page.apply_install_status(std::move(*answer), pcx);
        else apply_install_status(page, std::move(*answer), pcx);
        views::tasks::spawn_view_task(pcx, [api = std::move(api), version = std::move(version), watch](views::tasks::ViewTask<V> task) {
          return follow_install<V>(task, api, version, watch);
        }).detach();
      },
      cx);
}

}  // namespace views::pages::app_settings::tasks
