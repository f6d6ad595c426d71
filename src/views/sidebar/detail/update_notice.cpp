// The footer's update notice: which one the host's status calls for, its texts, and what a click
// on it starts (an install followed until the host runs the new version, the release page, the
// installer's command copied, a restart of the host followed until it is back, or a restart of
// this app).
#include "views/sidebar/detail/update_notice.hpp"

#include <chrono>

#include "api/client_host.hpp"
#include "core/fs.hpp"
#include "state/paths.hpp"
#include "state/changes/changes.hpp"
#include "ui/kit/root.hpp"
#include "views/drafts.hpp"
#include "views/common/app/restart.hpp"
#include "views/dialogs.hpp"
#include "views/sidebar/sidebar.hpp"
#include "views/sidebar/updates_install.hpp"
#include "views/tasks/task_frame.hpp"

// The checks run in order of urgency and the first match wins: a running install, then a pending
// host restart, then a version mismatch, then a newer release. With a local host on "0.1.6" and a
// client on "0.1.5-beta" the result is ClientBehind{"0.1.6"}, even if a release is also available;
// for a host elsewhere the same status falls through to the release check.
std::optional<views::sidebar::UpdateNotice> records::UpdateStatus::choose_sidebar_notice(std::string_view client_version,
                                                                                       bool local_host) const {
  using views::sidebar::UpdateNotice;
  if (!enabled) return std::nullopt;
  // A "failed" phase counts as no progress, so the later checks still run and the release can be
  // offered again after a failed install.
  if (self_update && self_update->progress && self_update->progress->phase != "failed") {
    const auto& p = *self_update->progress;
    return UpdateNotice{UpdateNotice::InProgress{p.version, p.phase == "waiting"}};
  }
  if (restart_required) return UpdateNotice{UpdateNotice::RestartRequired{installed}};
  // This is a plain inequality with no ordering of versions, so a host on an older version gives
  // this notice too. An empty `current` means there is nothing to compare.
  if (local_host && !current.empty() && current != client_version) return UpdateNotice{UpdateNotice::ClientBehind{current}};
  // Both the release record and the flag are needed, since the notice takes its version and link
  // from `latest`. Without `self_update` the notice leads to the release page instead of an
  // install.
  if (latest && update_available)
    return UpdateNotice{UpdateNotice::Available{latest->version, latest->url, self_update && self_update->available}};
  return std::nullopt;
}

namespace views::sidebar {

// Both versions must match the record. A record of server "0.1.6" and client "0.1.5-beta" silences
// that one notice; once the host runs "0.1.7" or the client changes, it shows again. Other kinds
// of notice never match.
bool already_reopened(const UpdateNotice& notice, const std::optional<Reopened>& reopened, std::string_view client_version) {
  const auto* r = std::get_if<UpdateNotice::ClientBehind>(&notice.kind);
  return r && reopened && reopened->server == r->current && reopened->client == client_version;
}

std::optional<Reopened> read_reopened(const std::filesystem::path& file) {
  auto text = core::read_file(file, 4096);
  if (!text) return std::nullopt;
  std::vector<std::string> lines;
  std::string_view rest = *text;
  // The newline that ends the last line adds no entry, because `rest` is empty by then:
  // "0.1.6\n0.1.5-beta\n" gives exactly two lines. A last line without a newline is taken whole.
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    lines.emplace_back(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  }
  // A blank third line counts as a line, so it makes the record invalid, as an empty version does.
  if (lines.size() != 2 || lines[0].empty() || lines[1].empty()) return std::nullopt;
  return Reopened{std::move(lines[0]), std::move(lines[1])};
}

// The order of the lines is the format: `read_reopened` takes the server from the first and the
// client from the second.
core::Result<void> write_reopened(const std::filesystem::path& file, const Reopened& reopened) {
  return core::write_atomic(file, reopened.server + "\n" + reopened.client + "\n");
}

namespace {
// Read once, on the UI thread: the footer asks at every frame.
std::optional<std::optional<Reopened>>& reopened_cache() {
  // The outer optional tells whether the file was read, the inner one whether it held a valid
  // record. Without the two levels a missing file would be read again at every frame.
  static std::optional<std::optional<Reopened>> cache;
  return cache;
}
std::filesystem::path reopened_file() { return state::app_state_file("reopened.txt"); }
}  // namespace

const std::optional<Reopened>& reopened_record() {
  auto& cache = reopened_cache();
  // The reference returned points into the cache, so a later `remember_reopened` changes what it
  // shows.
  if (!cache) cache = read_reopened(reopened_file());
  return *cache;
}

core::Result<void> remember_reopened(const Reopened& reopened) {
  // The cache is set before the file is written, so the running app knows of the restart even when
  // the write fails; the result speaks only of the file.
  reopened_cache() = reopened;
  return write_reopened(reopened_file(), reopened);
}

// The visitor has one overload per alternative and no catch-all, so a new kind of notice does not
// compile until both `title` and `detail` give it a text.
std::string UpdateNotice::title() const {
  struct Visit {
    std::string operator()(const Available& a) const {
      return a.can_install ? "Update to " + a.version : "vasdel " + a.version + " is available";
    }
    std::string operator()(const InProgress& p) const {
      return "Updating to " + p.version + (p.waiting ? ": needs you" : "\u2026");
    }
    std::string operator()(const RestartRequired&) const { return "Restart to update"; }
    std::string operator()(const ClientBehind&) const { return "Restart the app"; }
  };
  return std::visit(Visit{}, kind);
}

std::string UpdateNotice::detail() const {
  struct Visit {
    std::string operator()(const Available& a) const {
      return a.can_install ? "Download, check and install " + a.version +
                                 ", then restart into it (terminals and agents keep running)"
                           : "Open the release page to download it";
    }
    std::string operator()(const InProgress& p) const {
      return p.waiting ? "Copy the command to run in a terminal; the update goes on once it has run"
                       : "Follow it in Settings \u203a Updates";
    }
    std::string operator()(const RestartRequired& r) const {
      return r.installed + " is installed: restart the server to run it (terminals and agents keep running)";
    }
    std::string operator()(const ClientBehind& r) const {
      return "The server runs " + r.current + ": reopen the app to update it too";
    }
  };
  return std::visit(Visit{}, kind);
}

// The progress is looked up through three optional levels, and an absence at any of them gives no
// command. The phase is not checked here; `act_on_update_notice` does that through the notice's
// `waiting`.
std::optional<std::string> waiting_update_command(const std::optional<records::UpdateStatus>& status) {
  if (!status || !status->self_update || !status->self_update->progress) return std::nullopt;
  return status->self_update->progress->command;
}

std::string copied_update_command_text(std::string_view command) {
  return "Copied. Run it in a terminal on the host; the update goes on once it has run:\n\n" + std::string(command);
}

namespace {

using namespace std::chrono_literals;

// Stores an answer of the flows (the status loop's own answers wait while a flow runs).
void store_status(Sidebar& s, std::optional<records::UpdateStatus> answer, ui::Context<Sidebar>& cx) {
  // Without an answer the last known status stays. The view is notified either way, because
  // `finish_flow` has changed a flag that may need drawing.
  if (answer) s.update_status = std::move(*answer);
  cx.notify();
}

// The end of both flows: the lists fetched again from the host.
void finish_flow(Sidebar& s, std::optional<records::UpdateStatus> last, ui::Context<Sidebar>& cx) {
  // `last` may be empty when the flow ended without a final answer; the flag must still fall, or
  // the sidebar would count the flow as running.
  s.update_action_running = false;
  store_status(s, std::move(last), cx);
  state::changes::bump(state::changes::ChangeTopic::workspaces);
  s.refresh(cx);
}

}  // namespace

namespace updates {

using namespace std::chrono_literals;

core::Result<records::UpdateStatus> fetch_updates(const api::client::Client& api) { return api::client::get_updates(api); }

core::Result<records::UpdateStatus> install_update(const api::client::Client& api, const std::string& version) {
  return api::client::install_update(api, version);
}

core::Result<void> restart_host(const api::client::Client& api) { return api::client::restart_server(api); }

ui::Task<> install_and_follow(tasks::ViewTask<Sidebar> task, api::client::Client api, std::string version) {
  tasks::InFlight ticket;
  // The job holds its own copies of the client and the version, so it does not depend on this
  // coroutine's variables.
  auto job = task.background([api, version] { return updates::install_update(api, version); });
  core::Result<records::UpdateStatus> started = co_await job;
  // A refused start ends here: `fail_update_action` clears the running flag in place of
  // `finish_flow`, and the lists are not fetched again.
  if (!started) {
    (void)task.update_in_window(
        [&](Sidebar& s, ui::Window& w, ui::Context<Sidebar>& cx) { s.fail_update_action(started.error(), w, cx); });
    co_return;
  }
  (void)task.update([&](Sidebar& s, ui::Context<Sidebar>& cx) { store_status(s, *started, cx); });
  // Each answer on the way is stored as it comes, so the footer follows the phases; the final one
  // goes through `finish_flow`, which also clears the running flag.
  std::optional<records::UpdateStatus> last = co_await updates::follow_install(
      task, api, version, [&](const records::UpdateStatus& answer) {
        (void)task.update([&](Sidebar& s, ui::Context<Sidebar>& cx) { store_status(s, answer, cx); });
      });
  (void)task.update([&](Sidebar& s, ui::Context<Sidebar>& cx) { finish_flow(s, std::move(last), cx); });
}

// Each attempt sleeps first and then asks, so giving up takes at least `interval` times `limit`:
// with 1000 ms and 30 attempts, 30 seconds plus the time of the requests.
ui::Task<> restart_and_follow(tasks::ViewTask<Sidebar> task, api::client::Client api, std::chrono::milliseconds interval,
                              int limit) {
  tasks::InFlight ticket;
  auto job = task.background([api] { return updates::restart_host(api); });
  core::Result<void> sent = co_await job;
  if (!sent) {
    (void)task.update_in_window([&](Sidebar& s, ui::Window& w, ui::Context<Sidebar>& cx) {
      // `fail_update_action` clears only `update_action_running`. If this flag stayed set, every
      // later click on the restart notice would return at once.
      s.update_restarting = false;
      s.fail_update_action(sent.error(), w, cx);
    });
    co_return;
  }
  std::optional<records::UpdateStatus> last, still_waiting;
  for (int polls = 0; polls < limit; ++polls) {
    auto sleep = task.timer(interval);
    co_await sleep;
    auto poll = task.background([api] { return updates::fetch_updates(api); });
    core::Result<records::UpdateStatus> answer = co_await poll;
    // A host still down, or one that still waits for its restart, costs one attempt.
    if (!answer) continue;
    if (answer->restart_required) {
      // Kept apart from `last`, so that this answer does not pass for a finished restart; it only
      // shapes the error text below.
      still_waiting = std::move(*answer);
      continue;
    }
    // The first answer that no longer asks for a restart counts as the host being back.
    last = std::move(*answer);
    break;
  }
  (void)task.update([&](Sidebar& s, ui::Context<Sidebar>& cx) {
    s.update_restarting = false;
    finish_flow(s, std::move(last), cx);
  });
  // Moving from an optional leaves it engaged, so `last` still tells here whether the restart was
  // seen, though its value has been handed on.
  if (last) co_return;
  const std::string said = restart_not_seen_text(still_waiting);
  (void)task.update_in_window([&](Sidebar&, ui::Window& w, ui::Context<Sidebar>&) {
    ui::kit::Notification n;
    n.message = said;
    n.kind = ui::kit::NotificationKind::Error;
    ui::kit::push_notification(w, std::move(n));
  });
}

// With `current` "0.1.4" the text reads "The host did not restart: it still runs 0.1.4." and then
// offers another try; with an empty `current` the part from the colon is left out.
std::string restart_not_seen_text(const std::optional<records::UpdateStatus>& still_waiting) {
  if (still_waiting) {
    const std::string runs = still_waiting->current.empty() ? "" : ": it still runs " + still_waiting->current;
    return "The host did not restart" + runs + ". \"Restart to update\" tries again.";
  }
  return "The host did not answer again after it was asked to restart; it may still be starting.";
}

}  // namespace updates

}  // namespace views::sidebar

namespace views::sidebar {

// Ends a flow whose first request failed. `update_status` is left alone, so the notice chosen from
// it can be clicked again.
void Sidebar::fail_update_action(const core::AppError& error, ui::Window& window, ui::Context<Sidebar>& cx) {
  update_action_running = false;
  show_update_error(error, window);
  cx.notify();
}

void Sidebar::show_update_error(const core::AppError& error, ui::Window& window) {
  ui::kit::Notification n;
  n.message = error.message();
  n.kind = ui::kit::NotificationKind::Error;
  ui::kit::push_notification(window, std::move(n));
}

void Sidebar::act_on_update_notice(const sidebar::UpdateNotice& notice, ui::Window& window, ui::Context<Sidebar>& cx) {
  using N = sidebar::UpdateNotice;
  if (const auto* a = std::get_if<N::Available>(&notice.kind)) {
    // Opening the page starts no flow, so no flag is set; without an opener the click does
    // nothing.
    if (!a->can_install) {
      if (auto opener = cx.app().services().opener) (void)opener->open_url(a->url);
      return;
    }
    // Set before the task is spawned, so the flow counts as running from the click on. The task
    // takes copies of the client and version, since `notice` is only borrowed for this call.
    update_action_running = true;
    tasks::spawn_view_task(cx, window.handle(),
                           [api = api_, version = a->version](tasks::ViewTask<Sidebar> task) {
                             return sidebar::updates::install_and_follow(task, api, version);
                           })
        .detach();
    return;
  }
  if (const auto* p = std::get_if<N::InProgress>(&notice.kind)) {
    if (!p->waiting) return;
    // The notice carries only the `waiting` flag, so the command comes from the status held now;
    // if that has none, the clipboard is left as it is.
    const auto command = sidebar::waiting_update_command(update_status);
    if (!command) return;
    cx.app().clipboard().write_text(*command);
    ui::kit::Notification n;
    n.message = sidebar::copied_update_command_text(*command);
    ui::kit::push_notification(window, std::move(n));
    return;
  }
  if (std::holds_alternative<N::RestartRequired>(notice.kind)) {
    // A second click while the host restarts must not send a second request. `restart_and_follow`
    // clears the flag on each of its ways out.
    if (update_restarting) return;
    update_restarting = true;
    update_action_running = true;
    cx.notify();
    tasks::spawn_view_task(cx, window.handle(), [api = api_](tasks::ViewTask<Sidebar> task) {
      return sidebar::updates::restart_and_follow(task, api);
    }).detach();
    return;
  }
  // The dialog is answered after this call has returned, so its callback keeps its own copy of the
  // server version.
  const auto* reopen = std::get_if<N::ClientBehind>(&notice.kind);
  if (!reopen) return;
  // Quitting closes every window: asked first.
  dialogs::open_confirm(
      ConfirmRequest::with_detail("Restart the app?", notice.detail() + ". vasdel closes and opens again.", "Restart"),
      [server = reopen->current](ui::Window& w, ui::App& app) {
        (void)sidebar::remember_reopened(sidebar::Reopened{server, std::string(sidebar::kClientVersion)});
        // Text the host has not confirmed is asked about first, as for a quit.
        if (drafts::ask_before_closing(w, app, "Restart", [](ui::Window& rw, ui::App& ra) { views::app::restart_app(rw, ra); }))
          views::app::restart_app(w, app);
      },
      window);
}

}  // namespace views::sidebar
