/*
 * Spreads one preferences answer over the page's state and the tab naming.
 */
#include "views/pages/app_settings/tasks/app_settings_tasks.hpp"

#include "state/tab_naming.hpp"

namespace views::pages::app_settings::tasks {

void apply_preferences(AppSettingsState& state, records::Preferences preferences) {
  state.pending_storage_value = preferences.custom_storage_dir ? preferences.storage_dir : std::string();
  state.pending_storage_placeholder = preferences.default_storage_dir;
  // Drops a number still waiting from an earlier answer, so one without a limit leaves none.
  state.pending_limit_value.reset();
  if (preferences.agent_limit) state.pending_limit_value = std::to_string(*preferences.agent_limit);
  state::set_tab_naming(state::tab_naming_from_text(preferences.tab_naming));
  // Comes last because it moves from the record read above.
  state.preferences = std::move(preferences);
}

}  // namespace views::pages::app_settings::tasks
