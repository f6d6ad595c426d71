#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "api/client.hpp"
#include "api/client_host.hpp"
#include "records/hosts.hpp"
#include "remote/registry.hpp"
#include "ui/ui.hpp"
#include "views/host_call.hpp"
#include "views/tasks/task_frame.hpp"

// What the hosts settings page does to a registered host in the background: rename it, remove its
// icon, and test how it is reached. A host that the local host's server manages (the local host,
// or one reached through another host) is changed through that server; every other host is
// changed in the hosts file. The page shows a failure beside the host and a test's report (or why
// it could not run) under it.
namespace views::tasks::hosts {


// The custom name when the user gave one, else the host's own name.
std::string display_name(const records::Host& host);
// The local host and hosts reached through another host are managed by the local host's server.
bool managed_by_server(const records::Host& host);
// How the local host's server names `host`: the local host profile's key for the local host,
// else the host's id; none when there is nothing to name it by.
std::optional<std::string> server_key(const records::Host& host, const std::optional<std::string>& local_profile_key);

// A connection test: running, its report, or why it could not run.
struct HostTestState {
  struct Testing {
    bool operator==(const Testing&) const = default;
  };
  struct Done {
    records::HostConnectionReport report;
  };
  struct Failed {
    std::string error;
  };
  std::variant<Testing, Done, Failed> state;
};

struct HostsSettingsState {
  std::map<std::string, std::string> name_errors;  // by host key
  std::map<std::string, HostTestState> host_tests;  // by host key
  // By host key, the number of the last change sent: an answer to an earlier one, which can come
  // back after it, does not replace what the later one shows.
  std::map<std::string, std::uint64_t> changes_sent;
};

// Where the page's changes go.
struct HostRoutes {
  std::filesystem::path hosts_file;
  // Builds a connection to the local host's server, whichever host the window shows: each request
  // to it is sent on a connection made for it from the registry's local address, so a change of
  // that address or of its keys since the page opened is followed.
  std::function<api::client::Client()> open_local_api = [] { return api::client::Client{}; };
  std::optional<std::string> local_profile_key;
  // Run on the UI thread after the server took a change (the host profile is read again).
  std::function<void(ui::App&)> after_server_change;
};

// The routes of this process: the registry's hosts file, and a connection to its local host made
// for each request from the process's registry.
HostRoutes routes_from_registry(const remote::registry::HostRegistry& registry,
                                std::optional<std::string> local_profile_key);

// A change of a host's name or icon, decided on the UI thread and done in the background.
struct AppearanceChange {
  std::string key;  // the host's key in the page's maps
  bool by_server = false;
  std::string server_key;
  std::optional<std::string> name;  // a rename: the normalised name ("" for none)
  bool remove_icon = false;
};

enum class RenameOutcome : std::uint8_t { Unchanged, TooLong, Dropped, Send };

// What a typed name does: nothing when it is the name shown now (after trimming), refused when
// longer than 64 characters, dropped when the server has no key for the host; else the change.
// Every outcome but `Unchanged` clears the host's shown error first, and `TooLong` puts its own.
std::pair<RenameOutcome, std::optional<AppearanceChange>> plan_rename(HostsSettingsState& page, const records::Host& host,
                                                                       std::string_view typed,
                                                                       const std::optional<std::string>& local_profile_key);
// The icon removal; none when the server has no key for the host.
std::optional<AppearanceChange> plan_icon_removal(const records::Host& host,
                                                  const std::optional<std::string>& local_profile_key);

// Blocks (background only): the one step of the change below.
core::Result<void> send_change(const HostRoutes& routes, const AppearanceChange& change);

}  // namespace views::tasks::hosts

// The four steps a change of a host's name or picture takes, each one request to the local
// server or one rewrite of the hosts file (background only). The server knows a host by its
// server key; the file by its file key (its id, or its first address without one).
namespace views::pages::hosts {

// DELETE "/api/hosts/{server key}/icon".
core::Result<void> delete_picture_on_server(const tasks::hosts::HostRoutes& routes, const std::string& server_key);
// The saved host's `icon` cleared, its `customName` kept.
core::Result<void> clear_saved_picture(const tasks::hosts::HostRoutes& routes, const std::string& file_key);
// PATCH "/api/hosts/{server key}" with {"name": name}.
core::Result<void> rename_on_server(const tasks::hosts::HostRoutes& routes, const std::string& server_key,
                                    const std::string& name);
// The saved host's `customName` set, or cleared without a name (it shows its own name again);
// its `icon` kept.
core::Result<void> rename_saved(const tasks::hosts::HostRoutes& routes, const std::string& file_key,
                                const std::optional<std::string>& custom_name);

// The outcome of change number `serial` of a host beside it: a failure's own text, or nothing; an
// outcome of a change older than the host's last one sent changes nothing. A success runs
// `refresh_profile` when given (a change the server took: the host profile is read again).
void take_change_result(tasks::hosts::HostsSettingsState& page, const tasks::hosts::AppearanceChange& change,
                        std::uint64_t serial, const core::Result<void>& result,
                        const std::function<void()>& refresh_profile = {});
// A connection test's report, or why it could not run, as the host's test state.
void take_test_result(tasks::hosts::HostsSettingsState& page, const std::string& key,
                      core::Result<records::HostConnectionReport> result);
// The connection test of a copy of `host`, off the UI thread: a host reached through another
// (`via`) is tested by the local host's server, any other from this computer.
core::Result<records::HostConnectionReport> test_host_connection(const api::client::Client& local_api, const records::Host& host);

}  // namespace views::pages::hosts

namespace views::tasks::hosts {


// ---- the page's tasks ----

template <typename V>
concept ShowsHosts = requires(V& v) {
  { v.hosts_settings() } -> std::same_as<HostsSettingsState&>;
};

// The steps a change's and a test's outcome end in, on the UI thread: the host's entry of the
// page's maps, then the page drawn again (and, after a change, every window, so that each place
// showing the host's name or picture draws it again). A page that shows the hosts has them as its
// own `apply_change_result` and `apply_test_result`, which hand themselves to these.
template <ShowsHosts V>
void apply_change_result(V& page, ui::Context<V>& cx, const AppearanceChange& change, std::uint64_t serial,
                         const core::Result<void>& result, const std::function<void()>& refresh_profile) {
  pages::hosts::take_change_result(page.hosts_settings(), change, serial, result, refresh_profile);
  cx.notify();
  cx.app().refresh_windows();
}

template <ShowsHosts V>
void apply_test_result(V& page, ui::Context<V>& cx, const std::string& key,
                       core::Result<records::HostConnectionReport> result) {
  pages::hosts::take_test_result(page.hosts_settings(), key, std::move(result));
  cx.notify();
}

namespace detail {
template <ShowsHosts V>
void start_change(V& v, ui::Context<V>& cx, const HostRoutes& routes, AppearanceChange change) {
  const std::uint64_t serial = ++v.hosts_settings().changes_sent[change.key];
  start_view_task(
      cx, [routes, change] { return std::make_pair(send_change(routes, change), change); },
      [after = routes.after_server_change, serial](V& page, std::pair<core::Result<void>, AppearanceChange> done,
                                                   ui::Context<V>& pcx) {
        const auto& [result, change] = done;
        std::function<void()> refresh;
        if (change.by_server && after) refresh = [&after, &pcx] { after(pcx.app()); };
        page.apply_change_result(change, serial, result, refresh, pcx);
      })
      .detach();
}
}  // namespace detail

// The name input confirmed (Enter, or the input lost focus) with `typed`.
template <ShowsHosts V>
void rename_host(V& v, ui::Context<V>& cx, const HostRoutes& routes, const records::Host& host, std::string_view typed) {
  auto [outcome, change] = plan_rename(v.hosts_settings(), host, typed, routes.local_profile_key);
  if (outcome != RenameOutcome::Unchanged) cx.notify();
  if (outcome == RenameOutcome::Send) detail::start_change(v, cx, routes, std::move(*change));
}

template <ShowsHosts V>
void reset_host_icon(V& v, ui::Context<V>& cx, const HostRoutes& routes, const records::Host& host) {
  if (auto change = plan_icon_removal(host, routes.local_profile_key))
    detail::start_change(v, cx, routes, std::move(*change));
}

// Runs the connection test of `host`; a later test of the same host replaces what an earlier one
// shows.
template <ShowsHosts V>
void test_host_connection(V& v, ui::Context<V>& cx, const HostRoutes& routes, records::Host host) {
  std::string key = host.key();
  v.hosts_settings().host_tests[key] = HostTestState{HostTestState::Testing{}};
  cx.notify();
  run_host_call(
      routes.open_local_api(),
      [host = std::move(host)](const api::client::Client& api) { return pages::hosts::test_host_connection(api, host); },
      [key = std::move(key)](V& page, core::Result<records::HostConnectionReport> result, ui::Context<V>& pcx) {
        page.apply_test_result(key, std::move(result), pcx);
      },
      cx);
}

}  // namespace views::tasks::hosts
