/*
 * Turns an edit of a host's name or picture into a change, sends it to whichever side keeps that
 * host, and records the outcome in the page state. Planning runs first and yields a self-contained
 * change. send_change then picks between the local host's API and the hosts file, and
 * take_change_result sets or clears the error under the host's key. A serial per host keeps a late
 * answer from touching the error of a newer change. Connection tests follow a similar path with
 * their own result map.
 */
#include "views/pages/settings/hosts_tasks.hpp"

#include <fmt/format.h>

#include "core/text.hpp"
#include "core/unicode_case.hpp"
#include "api/client_spaces.hpp"
#include "remote/connection.hpp"
#include "remote/registry.hpp"
#include "views/common/host_profile.hpp"
#include "views/host_call.hpp"
#include "views/host_session.hpp"

namespace views::tasks::hosts {

std::string display_name(const records::Host& host) {
  // An empty custom name counts as none, so the host's own name shows.
  if (host.custom_name && !host.custom_name->empty()) return *host.custom_name;
  return host.name;
}

bool managed_by_server(const records::Host& host) { return host.id == "local" || host.via.has_value(); }

// The "local" id is never sent as a key: that host goes by its profile key, which may be absent.
// No value means the server cannot be told which host is meant.
std::optional<std::string> server_key(const records::Host& host, const std::optional<std::string>& local_profile_key) {
  if (host.id == "local") return local_profile_key;
  if (host.id.empty()) return std::nullopt;
  return host.id;
}

// The hosts file and profile key are fixed here, while the API is opened anew at each call.
HostRoutes routes_from_registry(const remote::registry::HostRegistry& registry,
                                std::optional<std::string> local_profile_key) {
  HostRoutes routes;
  routes.hosts_file = registry.hosts_file;
  // Each request reads the process's registry for the local address as it is sent.
  routes.open_local_api = [] { return open_local_host_api(remote::registry::host_registry()); };
  routes.local_profile_key = std::move(local_profile_key);
  return routes;
}

namespace {
// The change's key is the host's own key, used for the page's maps and the hosts file; server_key
// is filled only for server-managed hosts. Without one there is nowhere to send the change, so
// none is made.
std::optional<AppearanceChange> route_change(const records::Host& host, const std::optional<std::string>& local_profile_key) {
  AppearanceChange change;
  change.key = host.key();
  change.by_server = managed_by_server(host);
  if (change.by_server) {
    auto key = server_key(host, local_profile_key);
    if (!key) return std::nullopt;
    change.server_key = std::move(*key);
  }
  return change;
}
}  // namespace

std::pair<RenameOutcome, std::optional<AppearanceChange>> plan_rename(HostsSettingsState& page, const records::Host& host,
                                                                       std::string_view typed,
                                                                       const std::optional<std::string>& local_profile_key) {
  // A name pasted with no-break or other wide spaces around it is trimmed of those too.
  const std::string_view trimmed = core::trim_unicode(typed);
  // Compared with the name on show, not the stored custom one. For a host named "box" with custom
  // name "Lab", typing " Lab " is unchanged, while typing "box" goes on to be sent.
  if (trimmed == display_name(host)) return {RenameOutcome::Unchanged, std::nullopt};
  const std::string key = host.key();
  page.name_errors.erase(key);
  auto name = views::host_profile::clean_host_name(trimmed);
  if (!name) {
    page.name_errors[key] = name.error().message();
    return {RenameOutcome::TooLong, std::nullopt};
  }
  auto change = route_change(host, local_profile_key);
  if (!change) return {RenameOutcome::Dropped, std::nullopt};
  // No name becomes an empty string and not an unset field, because send_change takes an unset
  // name for a picture removal.
  change->name = name->value_or("");
  return {RenameOutcome::Send, std::move(change)};
}

std::optional<AppearanceChange> plan_icon_removal(const records::Host& host,
                                                  const std::optional<std::string>& local_profile_key) {
  auto change = route_change(host, local_profile_key);
  if (change) change->remove_icon = true;
  return change;
}

// A name that is set, even to empty, makes this a rename; otherwise the change is a picture
// removal. The server receives an empty name as it is, while for the hosts file it becomes no
// value, which clears the custom name.
core::Result<void> send_change(const HostRoutes& routes, const AppearanceChange& change) {
  namespace steps = pages::hosts;
  if (change.by_server) {
    if (change.name) return steps::rename_on_server(routes, change.server_key, *change.name);
    return steps::delete_picture_on_server(routes, change.server_key);
  }
  if (change.name)
    return steps::rename_saved(routes, change.key,
                               change.name->empty() ? std::nullopt : std::optional<std::string>(*change.name));
  return steps::clear_saved_picture(routes, change.key);
}

namespace {
// The failure in its own words, shown beside the host it is about: the host's words as they came,
// else the program's plain words as a sentence.
std::string display_text(const core::AppError& error) {
  std::string text = failure_ending(error);
  const core::HostApiError* host = error.host_error();
  // The unauthorized test must stay ahead of the std::get calls, which throw when kind holds
  // another alternative. A 404 with the message "no such host" keeps its lower case; a 500 with
  // the same message does not count as the host's words.
  const bool hosts_words = host && !host->is_unauthorized() &&
                           std::get<core::HostApiError::Status>(host->kind).status < 500 &&
                           !std::get<core::HostApiError::Status>(host->kind).message.empty();
  // Only an ASCII first letter is raised; text starting with anything else is left alone.
  if (!hosts_words && !text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

std::string change_failure_text(const AppearanceChange& change, const core::AppError& error) {
  if (change.by_server) return display_text(error);
  // The hosts file could not be written: no host was asked, so the file's own words say why.
  std::string reason = error.message();
  // This fallback also guarantees that back() below has a character to read.
  if (reason.empty()) reason = "The hosts file could not be written";
  if (reason.back() != '.') reason += '.';
  return reason;
}
}  // namespace

}  // namespace views::tasks::hosts

namespace views::pages::hosts {

// A host with via is tested through the local host's API by its id; for others the report is built
// without that API.
core::Result<records::HostConnectionReport> test_host_connection(const api::client::Client& local_api, const records::Host& host) {
  if (host.via) return api::client::test_host(local_api, host.id);
  return remote::connection::build_connection_report(host);
}

namespace {
// Name and picture go into one update, so each caller passes keep() for the one it does not mean
// to change. Only failure matters to callers, and the value of a successful update is dropped.
core::Result<void> rewrite_saved_host(const tasks::hosts::HostRoutes& routes, const std::string& file_key,
                                      const records::TextChange& custom_name, const records::TextChange& icon) {
  auto written = remote::registry::update_host_appearance(routes.hosts_file, file_key, custom_name, icon);
  if (!written) return std::unexpected(std::move(written.error()));
  return {};
}
}  // namespace

core::Result<void> delete_picture_on_server(const tasks::hosts::HostRoutes& routes, const std::string& server_key) {
  return api::client::delete_host_icon(routes.open_local_api(), server_key);
}

core::Result<void> clear_saved_picture(const tasks::hosts::HostRoutes& routes, const std::string& file_key) {
  return rewrite_saved_host(routes, file_key, records::TextChange::keep(), records::TextChange::clear());
}

core::Result<void> rename_on_server(const tasks::hosts::HostRoutes& routes, const std::string& server_key,
                                    const std::string& name) {
  return api::client::rename_host(routes.open_local_api(), server_key, name);
}

// No value clears the custom name, after which display_name falls back to the host's own.
core::Result<void> rename_saved(const tasks::hosts::HostRoutes& routes, const std::string& file_key,
                                const std::optional<std::string>& custom_name) {
  return rewrite_saved_host(routes, file_key,
                            custom_name ? records::TextChange::set(*custom_name) : records::TextChange::clear(),
                            records::TextChange::keep());
}

void take_change_result(tasks::hosts::HostsSettingsState& page, const tasks::hosts::AppearanceChange& change,
                        std::uint64_t serial, const core::Result<void>& result,
                        const std::function<void()>& refresh_profile) {
  const std::string& key = change.key;
  // The server took the change whatever came after it: the profile that shows it is read again.
  if (result && refresh_profile) refresh_profile();
  // An answer whose serial differs from the one on record for the host is outdated and must not
  // touch the error. If 5 is on record and the answer to 4 arrives, a success has still refreshed
  // the profile above, but the error is left for 5 to settle. With no record for the key, the
  // answer is accepted.
  if (const auto it = page.changes_sent.find(key); it != page.changes_sent.end() && it->second != serial) return;
  if (result)
    page.name_errors.erase(key);
  else
    page.name_errors[key] = tasks::hosts::change_failure_text(change, result.error());
}

// Success and failure share one entry per key, so the new outcome replaces whatever state the
// host's test had before. A failure is stored as ready-to-show text, not as the error itself.
void take_test_result(tasks::hosts::HostsSettingsState& page, const std::string& key,
                      core::Result<records::HostConnectionReport> result) {
  using tasks::hosts::HostTestState;
  if (result)
    page.host_tests[key] = HostTestState{HostTestState::Done{std::move(*result)}};
  else
    page.host_tests[key] = HostTestState{HostTestState::Failed{tasks::hosts::display_text(result.error())}};
}

}  // namespace views::pages::hosts
