#include "views/blocks/ui/framework_names.hpp"
#include "views/common/app_mode.hpp"

#include "state/changes/changes.hpp"
#include "state/page_prefs.hpp"

namespace views::ui {

void set_app_mode(records::AppMode mode, ui::App& app) {
  const auto before = state::page_prefs::exchange_app_mode(mode);
  // Written even when unchanged: the file then says what the app does, whatever it held.
  (void)state::page_prefs::save_app_mode(mode, state::page_prefs::resolve_mode_file_path());
  if (before == mode) return;
  state::changes::bump(state::changes::ChangeTopic::dashboards);
  app.refresh_windows();
}

}  // namespace views::ui
