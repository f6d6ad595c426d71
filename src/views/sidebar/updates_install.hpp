#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "api/client.hpp"
#include "api/client_host.hpp"
#include "records/updates.hpp"
#include "ui/ui.hpp"
#include "views/tasks/task_frame.hpp"

// How an install of a host update is followed, by the sidebar's update notice and by the app
// settings' updates section alike.
namespace views::sidebar {
class Sidebar;
}

namespace views::sidebar::updates {

// The background bodies of the update notice's calls: each makes one host call with its own
// copies and hands the answer back.
// GET "/api/updates".
core::Result<records::UpdateStatus> fetch_updates(const api::client::Client& api);
// POST "/api/updates/install" with the version.
core::Result<records::UpdateStatus> install_update(const api::client::Client& api, const std::string& version);
// POST "/api/server/restart".
core::Result<void> restart_host(const api::client::Client& api);

// The footer notice's install: asks the host to install `version`, then follows the install
// (`follow_install`) until the host runs it, storing each answer in the sidebar; at the end the
// sidebar's lists are fetched again. A refused install is said in a notification.
ui::Task<> install_and_follow(tasks::ViewTask<Sidebar> task, api::client::Client api, std::string version);
// The footer notice's restart of the host: asks for it, then polls after each `interval`, at most
// `limit` times, until the host answers without a restart waiting; "Restarting…" ends either way.
// Polls that ran out are said in a notification (`restart_not_seen_text`): the notice alone would
// turn back to "Restart to update" without a word.
ui::Task<> restart_and_follow(tasks::ViewTask<Sidebar> task, api::client::Client api,
                              std::chrono::milliseconds interval = std::chrono::seconds(1), int limit = 30);
// What a restart whose end was never seen says: the version the host still runs when it answered
// (`still_waiting`, its last answer with a restart still waiting), else that it did not answer.
std::string restart_not_seen_text(const std::optional<records::UpdateStatus>& still_waiting);

// Polls GET "/api/updates" after each `interval`, at most `limit` times. An answer whose
// `current` is `version` (exact text) ends it and is returned without going to `on_answer`;
// every other answer goes to `on_answer`, and one whose self-update reports the phase "failed"
// (exact text) then ends it and is returned. A failed poll is dropped. None when the polls ran
// out.
template <typename V, typename OnAnswer>
ui::Task<std::optional<records::UpdateStatus>> follow_install(tasks::ViewTask<V> task, api::client::Client api,
                                                              std::string version, OnAnswer on_answer,
                                                              std::chrono::milliseconds interval = std::chrono::seconds(1),
                                                              int limit = 1800) {
  for (int polls = 0; polls < limit; ++polls) {
    auto sleep = task.timer(interval);  // a timer of the UI thread: the wait holds no worker
    co_await sleep;
    auto poll = task.background([api] { return updates::fetch_updates(api); });
    core::Result<records::UpdateStatus> answer = co_await poll;
    if (!answer) continue;
    if (answer->current == version) co_return std::move(*answer);
    const bool failed = answer->self_update && answer->self_update->progress && answer->self_update->progress->phase == "failed";
    on_answer(*answer);
    if (failed) co_return std::move(*answer);
  }
  co_return std::nullopt;
}

}  // namespace views::sidebar::updates
