#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/client.hpp"
#include "api/failure.hpp"
#include "api/client_agents.hpp"
#include "api/client_host.hpp"
#include "api/client_preferences.hpp"
#include "records/agents.hpp"
#include "records/optimization.hpp"
#include "records/preferences.hpp"
#include "records/setup.hpp"
#include "state/changes/changes.hpp"
#include "views/change_counters.hpp"
#include "ui/kit/root.hpp"
#include "ui/ui.hpp"
#include "views/page_location.hpp"
#include "views/dialogs.hpp"
#include "views/host_call.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/pages/app_settings/tasks/host_update.hpp"

// The app settings' host-side facts and preferences: what the page loads when it is built, and
// the writes of its controls. Each preference is written alone (PATCH "/api/preferences" with one
// member) and the host answers with all of them. Two shapes of write: guarded (agent limit,
// storage folder: a saving flag each, the answer taken in but for the other one's value, a failure
// shown in the page) and quick (every switch and choice: shown at once, the answer's own fields
// copied back, a failure told in an alert over the window in the user's words, the
// settings-written event emitted either way; a switch keeps the chosen value, while the launcher
// and the default agent go back to what was held). No task is held
// by the page, so closing it does not cancel them.
namespace views::pages::app_settings::tasks {

struct AppSettingsState {
  std::optional<records::Preferences> preferences;
  std::optional<std::string> storage_error;
  UpdateState updates;
  bool updates_answered = false;  // the first status answer (or failure) has come
  // Why the status did not load, in the user's words; none for a host that has no status to give
  // (it answers 404: an older server).
  std::optional<std::string> updates_error;
  std::optional<records::MachineCapacity> capacity;
  bool capacity_unavailable = false;
  std::optional<records::AgentMemoryStatus> memory;
  std::optional<std::pair<records::RtkStatus, records::CavemanStatus>> optimizations;
  bool optimizations_unavailable = false;  // the load failed before anything was loaded
  bool optimizations_loading = false;
  std::vector<records::ProviderStatus> providers;
  bool providers_loaded = false;  // the list has come (it may be empty)
  std::optional<std::string> providers_error;
  std::optional<records::AgentOptionsCatalog> agent_options;
  // Each guarded write has its own mark (the agent limit's, then the storage folder's), so one in
  // flight neither holds back nor dims the other: a folder committed during a limit save is sent.
  bool saving_preference = false;
  bool saving_storage = false;
  std::optional<std::string> limit_error;
  // Values waiting for the page's text fields, taken at the next render: the folder and the
  // limit only while their field has no focus (typing is never overwritten), the placeholder
  // whatever the focus.
  std::optional<std::string> pending_storage_value;
  std::optional<std::string> pending_storage_placeholder;
  std::optional<std::string> pending_limit_value;
};

template <typename V>
concept HoldsAppSettings = requires(V& v) {
  { v.app_settings() } -> std::same_as<AppSettingsState&>;
};

// Emitted by the page after every quick write, answered or not.
struct SettingsWritten {
  bool operator==(const SettingsWritten&) const = default;
};
// Emitted by the page when its holder should open a page (the terminal of a provider sign-in).
struct OpenPageRequested {
  PageLocation location;
};

// Takes a preferences answer into the page: the field texts (the custom folder or nothing, the
// default folder as placeholder, the limit in force), the held record, and the process-wide tab
// naming.
void apply_preferences(AppSettingsState& state, records::Preferences preferences);

// ---- loads ----

namespace detail {
// `apply` takes the page and the answer; the page is drawn again after it.
template <HoldsAppSettings V, typename Work, typename Apply>
void load(ui::Context<V>& cx, Work work, Apply apply) {
  views::tasks::start_view_task(cx, std::move(work), [apply = std::move(apply)](V& page, auto answer, ui::Context<V>& pcx) mutable {
    apply(page, std::move(answer));
    pcx.notify();
  }).detach();
}

struct Optimizations {
  records::AgentMemoryStatus memory;
  std::optional<std::pair<records::RtkStatus, records::CavemanStatus>> optimizations;
};
core::Result<Optimizations> fetch_optimizations(const api::client::Client& api);

struct Providers {
  core::Result<std::vector<records::ProviderStatus>> providers;
  core::Result<records::AgentOptionsCatalog> options;
};
Providers fetch_providers(const api::client::Client& api);
void apply_providers(AppSettingsState& state, Providers answer);
void apply_optimizations_answer(AppSettingsState& state, core::Result<Optimizations> answer);
}  // namespace detail

namespace detail {
// The capacity answer: kept, or the load marked failed (the limit card then says so).
void apply_machine_capacity(AppSettingsState& state, core::Result<records::MachineCapacity> answer);
}  // namespace detail

template <HoldsAppSettings V>
void load_capacity(ui::Context<V>& cx, api::client::Client api) {
  detail::load(cx, [api] { return api::client::get_machine_capacity(api); }, [](V& page, auto answer) {
    // A page that names its answers takes each through its own step.
    if constexpr (requires { page.apply_machine_capacity(std::move(answer)); }) page.apply_machine_capacity(std::move(answer));
    else detail::apply_machine_capacity(page.app_settings(), std::move(answer));
  });
}

namespace detail {
void apply_update_status(AppSettingsState& state, core::Result<records::UpdateStatus> answer);
}  // namespace detail

template <HoldsAppSettings V>
void load_update_status(ui::Context<V>& cx, api::client::Client api) {
  detail::load(cx, [api] { return api::client::get_updates(api); }, [](V& page, auto answer) {
    if constexpr (requires { page.apply_update_status(std::move(answer)); }) page.apply_update_status(std::move(answer));
    else detail::apply_update_status(page.app_settings(), std::move(answer));
  });
}

// "Retry" under a status that failed to load: the row waits for it again.
template <HoldsAppSettings V>
void load_update_status_again(V& page, ui::Context<V>& cx, api::client::Client api) {
  AppSettingsState& s = page.app_settings();
  if (!s.updates_error) return;
  s.updates_error.reset();
  s.updates_answered = false;
  cx.notify();
  load_update_status(cx, std::move(api));
}

namespace detail {
// The preferences answer taken into the page, or the reason it could not be read.
void apply_loaded_preferences(AppSettingsState& state, core::Result<records::Preferences> answer);
}  // namespace detail

template <HoldsAppSettings V>
void load_preferences(ui::Context<V>& cx, api::client::Client api) {
  detail::load(cx, [api] { return api::client::fetch_preferences(api); }, [](V& page, auto answer) {
    if constexpr (requires { page.apply_loaded_preferences(std::move(answer)); }) page.apply_loaded_preferences(std::move(answer));
    else detail::apply_loaded_preferences(page.app_settings(), std::move(answer));
  });
}

// GET "/api/agent-optimizations", or "/api/agent-memory" from a host without it.
template <HoldsAppSettings V>
void run_optimizations_check(ui::Context<V>& cx, api::client::Client api) {
  detail::load(cx, [api] { return detail::fetch_optimizations(api); }, [](V& page, auto answer) {
    if constexpr (requires { page.apply_optimizations_answer(std::move(answer)); }) page.apply_optimizations_answer(std::move(answer));
    else detail::apply_optimizations_answer(page.app_settings(), std::move(answer));
  });
}

// The "Check again" button: nothing while a load runs; else marks the load running and `start`s it.
template <HoldsAppSettings V, typename Start>
void check_optimizations_again(V& page, ui::Context<V>& cx, Start start) {
  AppSettingsState& s = page.app_settings();
  if (s.optimizations_loading) return;
  s.optimizations_loading = true;
  cx.notify();
  start();
}

// GET "/api/providers", then GET "/api/agent-options", both always.
template <HoldsAppSettings V>
void load_providers(ui::Context<V>& cx, api::client::Client api) {
  detail::load(cx, [api] { return detail::fetch_providers(api); }, [](V& page, auto answer) {
    if constexpr (requires { page.apply_providers(std::move(answer)); }) page.apply_providers(std::move(answer));
    else detail::apply_providers(page.app_settings(), std::move(answer));
  });
}

// ---- writes ----

namespace detail {
// A page that tells its holder in its own words has `settings_written`; others emit the event.
template <HoldsAppSettings V>
void settings_written(V& page, ui::Context<V>& cx) {
  if constexpr (requires { page.settings_written(cx); }) page.settings_written(cx);
  else cx.emit(SettingsWritten{});
}

// The answers of the two guarded writes: the write's saving mark cleared, then the returned
// preferences taken in, or the failure told under the row that was saved. The two may be in flight
// together and answer in either order, so each leaves the other's value as it holds it: only that
// write's own answer (or a load) changes it, and a later answer carrying the value from before it
// cannot undo it.
void apply_agent_limit_result(AppSettingsState& state, core::Result<records::Preferences> answer);
void apply_storage_dir_result(AppSettingsState& state, core::Result<records::Preferences> answer);

template <HoldsAppSettings V, typename Call, typename Apply>
void guarded_write(V& page, ui::Context<V>& cx, api::client::Client api, bool AppSettingsState::*saving,
                   std::optional<std::string> AppSettingsState::*error, Call call, Apply apply) {
  AppSettingsState& s = page.app_settings();
  s.*saving = true;
  (s.*error).reset();
  cx.notify();
  run_host_call(
      std::move(api),
      [call = std::move(call)](const api::client::Client& api) { return call(api); },
      [apply](V& p, core::Result<records::Preferences> answer, ui::Context<V>& pcx) {
        // The page shows the outcome itself: no notice and no event.
        apply(p, std::move(answer));
        pcx.notify();
      },
      cx);
}

// A quick write already sent: the window-bound task that awaits it copies the answer's field back
// with `copy`.
// `refused` runs on the held state before the refusal is told.
template <HoldsAppSettings V, typename Call, typename Copy, typename Refused>
void finish_preferences_write(ui::Context<V>& cx, api::client::Client api, Call call, Copy copy, Refused refused) {
  run_host_call(
      std::move(api),
      [call = std::move(call)](const api::client::Client& api) { return call(api); },
      [copy = std::move(copy), refused = std::move(refused)](V& p, core::Result<records::Preferences> answer,
                                                             ui::Window& w, ui::Context<V>& pcx) {
        if (answer) {
          copy(p.app_settings(), std::move(*answer));
        } else {
          refused(p.app_settings());
          views::tasks::notify_text(w, api::shown_error_text(answer.error()));
        }
        settings_written(p, pcx);
        pcx.notify();
      },
      cx);
}

// A quick setting keeps the value shown, also when the host refuses it: a notification of the
// window tells why and nothing is put back.
template <HoldsAppSettings V, typename Call, typename Copy>
void finish_preferences_write(ui::Context<V>& cx, api::client::Client api, Call call, Copy copy) {
  finish_preferences_write(cx, std::move(api), std::move(call), std::move(copy), [](AppSettingsState&) {});
}

template <HoldsAppSettings V, typename Put, typename Call, typename Copy>
void quick_write(V& page, ui::Context<V>& cx, api::client::Client api, Put put, Call call, Copy copy) {
  AppSettingsState& s = page.app_settings();
  if (s.preferences) put(*s.preferences);
  cx.notify();
  finish_preferences_write(cx, std::move(api), std::move(call), std::move(copy));
}

// A quick write of a choice that decides how new agents start (which agent, how it is launched):
// shown at once like the others, but a refusal puts back what was held before, so the page never
// states a choice the host is not using. `field` names the one held value the write changes. The
// value comes back only while it still shows this write's choice: a later click stands.
template <HoldsAppSettings V, typename Field, typename Call, typename Copy>
void choice_write(V& page, ui::Context<V>& cx, api::client::Client api, Field field,
                  std::optional<std::string> chosen, Call call, Copy copy) {
  AppSettingsState& s = page.app_settings();
  std::optional<std::optional<std::string>> before;
  if (s.preferences) {
    before = field(*s.preferences);
    field(*s.preferences) = chosen;
  }
  cx.notify();
  finish_preferences_write(cx, std::move(api), std::move(call), std::move(copy),
                           [field, chosen = std::move(chosen), before = std::move(before)](AppSettingsState& held) {
                             if (before && held.preferences && field(*held.preferences) == chosen)
                               field(*held.preferences) = *before;
                           });
}

// The fields each quick write copies back from the answer into held preferences.
void copy_tab_naming(AppSettingsState& s, records::Preferences answer);
void copy_agent_memory(AppSettingsState& s, records::Preferences answer);
void copy_stop_jobs(AppSettingsState& s, records::Preferences answer);
void copy_vasdel_first(AppSettingsState& s, records::Preferences answer);
void copy_launcher(AppSettingsState& s, records::Preferences answer);
void copy_default(AppSettingsState& s, records::Preferences answer);
void follow_preferences_patch(AppSettingsState& s, records::Preferences answer);
}  // namespace detail

// {"agentLimit": n}, or null for the host's default.
template <HoldsAppSettings V>
void save_agent_limit(V& page, ui::Context<V>& cx, api::client::Client api, std::optional<std::uint32_t> limit) {
  detail::guarded_write(page, cx, std::move(api), &AppSettingsState::saving_preference, &AppSettingsState::limit_error,
                        [limit](const api::client::Client& c) { return api::client::set_agent_limit(c, limit); },
                        [](V& p, core::Result<records::Preferences> answer) {
                          if constexpr (requires { p.apply_agent_limit_result(std::move(answer)); }) p.apply_agent_limit_result(std::move(answer));
                          else detail::apply_agent_limit_result(p.app_settings(), std::move(answer));
                        });
}

// {"storageDir": text}, or null for the default folder.
template <HoldsAppSettings V>
void save_storage_dir(V& page, ui::Context<V>& cx, api::client::Client api, std::optional<std::string> folder) {
  detail::guarded_write(page, cx, std::move(api), &AppSettingsState::saving_storage, &AppSettingsState::storage_error,
                        [folder = std::move(folder)](const api::client::Client& c) { return api::client::set_storage_dir(c, folder); },
                        [](V& p, core::Result<records::Preferences> answer) {
                          if constexpr (requires { p.apply_storage_dir_result(std::move(answer)); }) p.apply_storage_dir_result(std::move(answer));
                          else detail::apply_storage_dir_result(p.app_settings(), std::move(answer));
                        });
}

// Shown at once, but a refusal puts back the naming held before: the choice and its preview must
// not claim a naming the host did not take. A later click stands.
template <HoldsAppSettings V>
void save_tab_naming(V& page, ui::Context<V>& cx, api::client::Client api, std::string naming) {
  AppSettingsState& s = page.app_settings();
  std::optional<std::string> before;
  if (s.preferences) {
    before = s.preferences->tab_naming;
    s.preferences->tab_naming = naming;
  }
  cx.notify();
  detail::finish_preferences_write(
      cx, std::move(api), [naming](const api::client::Client& c) { return api::client::set_tab_naming(c, naming); },
      detail::copy_tab_naming, [naming, before = std::move(before)](AppSettingsState& held) {
        if (before && held.preferences && held.preferences->tab_naming == naming) held.preferences->tab_naming = *before;
      });
}

template <HoldsAppSettings V>
void save_agent_memory(V& page, ui::Context<V>& cx, api::client::Client api, bool on) {
  detail::quick_write(
      page, cx, std::move(api), [on](records::Preferences& p) { p.agent_memory = on; },
      [on](const api::client::Client& c) { return api::client::set_agent_memory(c, on); }, detail::copy_agent_memory);
}

template <HoldsAppSettings V>
void save_agent_stop_jobs(V& page, ui::Context<V>& cx, api::client::Client api, bool on) {
  detail::quick_write(
      page, cx, std::move(api), [on](records::Preferences& p) { p.agent_stop_jobs = on; },
      [on](const api::client::Client& c) { return api::client::set_agent_stop_jobs(c, on); }, detail::copy_stop_jobs);
}

template <HoldsAppSettings V>
void save_agent_vasdel_first(V& page, ui::Context<V>& cx, api::client::Client api, bool on) {
  detail::quick_write(
      page, cx, std::move(api), [on](records::Preferences& p) { p.agent_vasdel_first = on; },
      [on](const api::client::Client& c) { return api::client::set_agent_vasdel_first(c, on); }, detail::copy_vasdel_first);
}

// "seats" or "direct".
template <HoldsAppSettings V>
void save_agent_launcher(V& page, ui::Context<V>& cx, api::client::Client api, std::string launcher) {
  detail::choice_write(
      page, cx, std::move(api), [](records::Preferences& p) -> std::optional<std::string>& { return p.agent_launcher; },
      launcher, [launcher](const api::client::Client& c) { return api::client::set_agent_launcher(c, launcher); },
      detail::copy_launcher);
}

template <HoldsAppSettings V>
void save_agent_default(V& page, ui::Context<V>& cx, api::client::Client api, std::string agent) {
  detail::choice_write(
      page, cx, std::move(api), [](records::Preferences& p) -> std::optional<std::string>& { return p.agent_default; },
      agent, [agent](const api::client::Client& c) { return api::client::set_agent_default(c, agent); },
      detail::copy_default);
}

// A level word, or none (null) for off.
template <HoldsAppSettings V>
void save_agent_caveman(V& page, ui::Context<V>& cx, api::client::Client api, std::optional<std::string> level) {
  detail::quick_write(
      page, cx, std::move(api), [level](records::Preferences& p) { p.agent_caveman = level; },
      [level](const api::client::Client& c) { return api::client::set_agent_caveman(c, level); }, detail::follow_preferences_patch);
}

// {"agentRtk": {"claude": on}}.
template <HoldsAppSettings V>
void save_claude_rtk(V& page, ui::Context<V>& cx, api::client::Client api, bool on) {
  detail::quick_write(
      page, cx, std::move(api),
      [on](records::Preferences& p) {
        if (!p.agent_rtk) p.agent_rtk.emplace();
        (*p.agent_rtk)["claude"] = on;
      },
      [on](const api::client::Client& c) { return api::client::set_agent_rtk(c, "claude", on); }, detail::follow_preferences_patch);
}

// Has the host open a terminal for the provider's sign-in, then asks the page's holder to open it
// (through the page's own `emit_open_page_event` when it has one). A refusal is told in an alert
// over the window and opens nothing.
template <HoldsAppSettings V>
void sign_in_provider(ui::Context<V>& cx, api::client::Client api, std::string tool) {
  run_host_call(
      std::move(api),
      [tool = std::move(tool)](const api::client::Client& api) {
        return api::client::sign_in_provider(api, tool);
      },
      [](V& page, core::Result<records::FreeTerminal> answer, ui::Window& w, ui::Context<V>& pcx) {
        if (!answer) return show_failure_alert(answer.error(), w);
        change_counters::bump_topic(change_counters::ChangeTopic::terminals);
        PageLocation location{page_location::FreeTerminal{answer->id}};
        if constexpr (requires { page.emit_open_page_event(std::move(location), pcx); }) page.emit_open_page_event(std::move(location), pcx);
        else pcx.emit(OpenPageRequested{std::move(location)});
      },
      cx);
}

}  // namespace views::pages::app_settings::tasks
