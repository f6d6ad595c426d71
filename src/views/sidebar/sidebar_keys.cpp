/*
 * Two free functions: one registers the chord actions by type, the other binds fixed keys to them.
 */
#include "views/sidebar/sidebar_keys.hpp"

namespace views::sidebar {

void register_actions(ui::ActionRegistry& r) {
  r.add<SettingsChord>();
  r.add<SwitchWorkspaceChord>();
}

void bind_chord_keys(ui::App& app) {
  add_fixed_bindings(app, "PopupMenu", {{"g s", act<SettingsChord>()}, {"o w", act<SwitchWorkspaceChord>()}});
}

}  // namespace views::sidebar
