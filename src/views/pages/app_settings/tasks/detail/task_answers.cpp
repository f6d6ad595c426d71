#include "views/pages/app_settings/tasks/app_settings_tasks.hpp"

#include <vector>

#include "state/tab_naming.hpp"

// The steps that take the host's answers into the page, behind the tasks' templates.
namespace views::pages::app_settings::tasks::detail {

core::Result<Optimizations> fetch_optimizations(const api::client::Client& api) {
  if (auto all = api::client::get_agent_optimizations(api))
    return Optimizations{std::move(all->memory), std::pair(std::move(all->rtk), std::move(all->caveman))};
  auto memory = api::client::get_agent_memory(api);
  if (!memory) return std::unexpected(std::move(memory.error()));
  return Optimizations{std::move(*memory), std::nullopt};
}

void apply_optimizations_answer(AppSettingsState& s, core::Result<Optimizations> answer) {
  s.optimizations_loading = false;
  if (answer) {
    s.memory = std::move(answer->memory);
    s.optimizations = std::move(answer->optimizations);
    s.optimizations_unavailable = false;
  } else {
    // A failure after a load that answered keeps what that load showed.
    s.optimizations_unavailable = !s.memory.has_value();
  }
}

void apply_machine_capacity(AppSettingsState& state, core::Result<records::MachineCapacity> answer) {
  if (answer) state.capacity = std::move(*answer);
  else state.capacity_unavailable = true;
}

void apply_loaded_preferences(AppSettingsState& state, core::Result<records::Preferences> answer) {
  if (answer) apply_preferences(state, std::move(*answer));
  else state.storage_error = api::shown_error_text(answer.error());
}

namespace {
// What one guarded write owns: its values in the held record and the texts waiting for its field.
struct WriteShare {
  void (*copy)(const records::Preferences& from, records::Preferences& to);
  std::vector<std::optional<std::string> AppSettingsState::*> pending;
};

const WriteShare kLimitShare{[](const records::Preferences& from, records::Preferences& to) {
                               to.agent_limit = from.agent_limit;
                               to.default_agent_limit = from.default_agent_limit;
                               to.custom_agent_limit = from.custom_agent_limit;
                             },
                             {&AppSettingsState::pending_limit_value}};
const WriteShare kStorageShare{[](const records::Preferences& from, records::Preferences& to) {
                                 to.storage_dir = from.storage_dir;
                                 to.default_storage_dir = from.default_storage_dir;
                                 to.custom_storage_dir = from.custom_storage_dir;
                               },
                               {&AppSettingsState::pending_storage_value, &AppSettingsState::pending_storage_placeholder}};

// The write's mark cleared, then its answer taken in but for what `other` owns, or its failure put
// in the page. The agent limit and the storage folder are saved apart, and an answer can come back
// after the other field's newer save: its copy of that field is older than the page's, so the
// page's stays (and what is typed in it is kept).
void take_write_answer(AppSettingsState& state, core::Result<records::Preferences> answer, bool AppSettingsState::*saving,
                       std::optional<std::string> AppSettingsState::*error, const WriteShare& other) {
  state.*saving = false;
  if (!answer) {
    state.*error = api::shown_error_text(answer.error());
    return;
  }
  if (!state.preferences) return apply_preferences(state, std::move(*answer));
  other.copy(*state.preferences, *answer);
  std::vector<std::optional<std::string>> waiting;
  for (auto text : other.pending) waiting.push_back(std::move(state.*text));
  apply_preferences(state, std::move(*answer));
  auto kept = waiting.begin();
  for (auto text : other.pending) state.*text = std::move(*kept++);
}
}  // namespace

void apply_agent_limit_result(AppSettingsState& state, core::Result<records::Preferences> answer) {
  take_write_answer(state, std::move(answer), &AppSettingsState::saving_preference, &AppSettingsState::limit_error, kStorageShare);
}

void apply_storage_dir_result(AppSettingsState& state, core::Result<records::Preferences> answer) {
  take_write_answer(state, std::move(answer), &AppSettingsState::saving_storage, &AppSettingsState::storage_error,
                    kLimitShare);
}

Providers fetch_providers(const api::client::Client& api) {
  auto providers = api::client::list_providers(api);
  auto options = api::client::get_agent_options(api);
  return Providers{std::move(providers), std::move(options)};
}

void apply_update_status(AppSettingsState& s, core::Result<records::UpdateStatus> answer) {
  s.updates_answered = true;
  if (answer) {
    s.updates.update_status = std::move(*answer);
    s.updates_error.reset();
    return;
  }
  // A failed load leaves no status, an earlier one included. Only a host without the route has no
  // status to give; any other failure is told as it is (with a way to try again), so that a
  // current host that could not answer is not shown as an older one.
  s.updates.update_status.reset();
  const core::HostApiError* host = answer.error().host_error();
  if (host && host->http_status() == 404) {
    s.updates_error.reset();
    return;
  }
  s.updates_error = api::load_failure_text(answer.error());
}

void apply_providers(AppSettingsState& s, Providers answer) {
  if (answer.providers) {
    s.providers = std::move(*answer.providers);
    s.providers_loaded = true;
    s.providers_error.reset();
  } else {
    s.providers_error = api::shown_error_text(answer.providers.error());
  }
  if (answer.options) s.agent_options = std::move(*answer.options);
  else s.agent_options.reset();
}

void copy_tab_naming(AppSettingsState& s, records::Preferences answer) {
  state::set_tab_naming(state::tab_naming_from_text(answer.tab_naming));
  if (s.preferences) s.preferences->tab_naming = std::move(answer.tab_naming);
}
void copy_agent_memory(AppSettingsState& s, records::Preferences answer) {
  if (s.preferences) s.preferences->agent_memory = answer.agent_memory;
}
void copy_stop_jobs(AppSettingsState& s, records::Preferences answer) {
  if (s.preferences) s.preferences->agent_stop_jobs = answer.agent_stop_jobs;
}
void copy_vasdel_first(AppSettingsState& s, records::Preferences answer) {
  if (!s.preferences) return;
  s.preferences->agent_vasdel_first = answer.agent_vasdel_first;
  s.preferences->vasdel_first_guidance = std::move(answer.vasdel_first_guidance);
}
void copy_launcher(AppSettingsState& s, records::Preferences answer) {
  if (s.preferences) s.preferences->agent_launcher = std::move(answer.agent_launcher);
}
void copy_default(AppSettingsState& s, records::Preferences answer) { s.preferences = std::move(answer); }
void follow_preferences_patch(AppSettingsState& s, records::Preferences answer) {
  if (!s.preferences) return;
  s.preferences->agent_rtk = std::move(answer.agent_rtk);
  s.preferences->agent_caveman = std::move(answer.agent_caveman);
}

}  // namespace views::pages::app_settings::tasks::detail
