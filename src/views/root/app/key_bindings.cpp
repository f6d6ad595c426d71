/*
 * Registers the app's actions, installs its key bindings, and rebuilds the part of them that
 * follows the user's shortcuts. `bind_app_keys` is the full setup: actions first, then the fixed
 * bindings, then the command and zoom keys. `rebind_command_keys` repeats only the last two steps,
 * over the bindings that `keep_binding` lets through. The filter and those two steps therefore
 * have to agree on which bindings are made anew.
 */
#include "views/common/app/app_keys.hpp"

#include <utility>
#include <vector>

#include "state/keymap/key_binding_text.hpp"
#include "views/pages/issues/issues_keys.hpp"
#include "views/pages/pull_request/pull_request_keys.hpp"
#include "views/rich_text/rich_text_keys.hpp"
#include "views/sidebar/sidebar_keys.hpp"
#include "views/terminal/terminal_keys.hpp"
#include "views/workbench/workbench_keys.hpp"

namespace views::app {

// Whether the rebuild after a shortcut change keeps a binding: not those it makes anew (the
// pass-through bindings of no action, the terminal's zoom keys and the commands' keys).
bool keep_binding(const ui::KeyBinding& b) {
  if (b.is_no_action()) return false;
  const std::string_view name = b.action.name;
  // These names must match what `rebind_command_keys` binds again. A rebuilt action missing here
  // would be kept and added once more at each rebuild; a name listed here but not bound again
  // would lose its keys at the first one.
  return name != terminal::ZoomIn::kName && name != terminal::ZoomOut::kName && name != RunCommand::kName &&
         name != terminal::ZoomReset::kName;
}

// Copies of the kept bindings, in key-map order.
std::vector<ui::KeyBinding> collect_kept_bindings(const std::vector<ui::KeyBinding>& bindings) {
  std::vector<ui::KeyBinding> kept;
  for (const auto& b : bindings)
    if (keep_binding(b)) kept.push_back(b);
  return kept;
}

ui::ActionRegistry& action_registry(ui::App& app) { return app.global<ui::ActionRegistry>(); }
ui::Keymap& keymap(ui::App& app) { return app.global<ui::Keymap>(); }

void register_actions(ui::App& app) {
  // The type serves as a marker in the app's globals: the first call sets it, and later calls
  // return before adding anything to the registry.
  struct Registered {};
  if (app.has_global<Registered>()) return;
  app.set_global(Registered{});
  auto& r = action_registry(app);
  r.add<ToggleFullScreen>();
  r.add<ShowAll>();
  r.add<Quit>();
  r.add<OpenReleases>();
  r.add<About>();
  r.add<Minimize>();
  r.add<Zoom>();
  r.add<Hide>();
  r.add<HideOthers>();
  r.add<ShowWindow>();
  r.add<LeaveSettings>(
      "Escape while a settings page is shown: back to the page before it, as \"Back to app\".");
  r.add_data<RunCommand>(
      "A registry command (`packages/contracts/src/commands.json`) run from its shortcut: the keymap\n"
      "binds each command's chords to this action with the command's id.");
  r.add<NewTerminal>();
  r.add<CloseTab>();
  r.add<ToggleSidebar>();
  r.add<ToggleContextPanel>();
  r.add_data<OpenChecks>(
      "A failing check picked outside its pull request's page (a row of the sidebar's Pull requests\n"
      "tab, a pull request pill's hover card): that page on its Checks view, at the check's run and\n"
      "job when its page names them. Dispatched from wherever the row is; the window handles it.");
  r.add_data<OpenPullRequest>(
      "A pull request picked outside its page (a row of a pill's card listing several): its page.");
  r.add<NewIssue>(
      "A menu-bar item of the macOS build with its ⌘ chord, like `vasdel::OpenAppSettings`. Both live\n"
      "outside the shared command registry because a browser takes ⌘N, ⌘T and ⌘W for itself. The\n"
      "window handles them; `vasdel::Quit` and `vasdel::ShowWindow` are handled without a window too.");
  r.add<OpenAppSettings>();

  // Each area adds its own actions to the same registry, so the check above covers them as well.
  sidebar::register_actions(r);
  workbench::register_actions(r);
  rich_text::register_actions(r);
  pages::issues::register_actions(r);
  pages::pull_request::register_actions(r);
  terminal::register_actions(r);
}

void bind_app_keys(ui::App& app) {
  // Comes before the binding calls, so the actions are in the registry by the time keys refer to
  // them.
  register_actions(app);
  sidebar::bind_chord_keys(app);
  workbench::bind_resize_keys(app);
  rich_text::bind_rich_field_keys(app);
  pages::issues::bind_issue_list_keys(app);
  pages::pull_request::bind_page_keys(app);
  // Each negated context keeps Escape for itself; the rich text field, for one, binds it to its
  // own `Escape` action.
  add_fixed_bindings(
      app, "VasdelWindow && !Input && !RichField && !Terminal && !Dialog && !PopupMenu && !ShortcutRecorder",
      {{"escape", act<LeaveSettings>()}});
  state::keymap::bind_command_keys(app);
  terminal::bind_zoom_keys(app);
}

void rebind_command_keys(ui::App& app) {
  // Must be a reference: a copy would leave the app's own key map unchanged.
  auto& map = keymap(app);
  // Copied out before `clear`, which would otherwise lose the fixed bindings, as nothing below
  // makes them again. The kept ones go back first, then the command keys and the zoom keys, in the
  // same order as at setup.
  auto kept = collect_kept_bindings(map.bindings());
  map.clear();
  map.add(std::move(kept));
  state::keymap::bind_command_keys(app);
  terminal::bind_zoom_keys(app);
}

}  // namespace views::app

namespace state::keymap {

// Turns each desktop command's effective key texts into bindings of `RunCommand`. It only adds, so
// a caller that rebinds has to drop the earlier command keys first.
void bind_command_keys(ui::App& app) {
  const auto effective = build_effective_bindings();
  std::vector<ui::KeyBinding> batch;
  for (const auto& command :
       state::vasdel_command::keep_desktop_commands(state::vasdel_command::read_registry())) {
    const auto it = effective.find(command.id);
    // A command without an entry gets no key.
    if (it == effective.end()) continue;
    for (const auto& text : it->second.keys) {
      const auto framework = to_framework_keys(text, true);
      // A text that cannot be converted or parsed skips only itself; the command's other keys are
      // still bound.
      if (!framework) continue;
      auto strokes = ui::parse_keystrokes(*framework);
      if (!strokes) continue;
      // One stroke with ctrl, alt or the platform key marks the whole sequence as modified: ctrl-k
      // followed by s counts. Shift alone does not, so shift-a is treated like a plain a.
      bool modified = false;
      for (const auto& k : *strokes)
        modified |= k.modifiers.control || k.modifiers.alt || k.modifiers.platform;
      // A modified sequence is bound without a context. An unmodified one is limited to
      // `kWindowTypingFree`, since with no context a plain letter would be bound everywhere, text
      // fields included.
      const std::optional<std::string_view> context =
          modified ? std::nullopt : std::optional<std::string_view>(views::app::kWindowTypingFree);
      // All commands share this one action type and differ by the id it carries, which is why
      // `keep_binding` can drop them all by a single name.
      auto binding = ui::KeyBinding::load(*framework, ui::AnyAction::of(views::app::RunCommand{command.id}), context);
      if (binding) batch.push_back(std::move(*binding));
    }
  }
  views::app::keymap(app).add(std::move(batch));
}

}  // namespace state::keymap
