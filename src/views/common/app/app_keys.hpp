#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "state/keymap/commands.hpp"
#include "ui/actions.hpp"
#include "ui/app.hpp"
#include "ui/keymap.hpp"
#include "views/action_bindings.hpp"

// The window-level actions, which the root view handles, and the program's action registry and
// key map: made once at start-up on top of the widget kit's bindings, with each view's own
// actions and bindings, and rebuilt when the user changes a shortcut.
namespace views::app {

VASDEL_UNIT_ACTION(vasdel, ToggleFullScreen);
VASDEL_UNIT_ACTION(vasdel, ShowAll);
VASDEL_UNIT_ACTION(vasdel, Quit);
VASDEL_UNIT_ACTION(vasdel, OpenReleases);
VASDEL_UNIT_ACTION(vasdel, About);
VASDEL_UNIT_ACTION(vasdel, Minimize);
VASDEL_UNIT_ACTION(vasdel, Zoom);
VASDEL_UNIT_ACTION(vasdel, Hide);
VASDEL_UNIT_ACTION(vasdel, HideOthers);
VASDEL_UNIT_ACTION(vasdel, ShowWindow);
VASDEL_UNIT_ACTION(vasdel, LeaveSettings);

// A command of the command registry, run from its shortcut.
struct RunCommand {
  static constexpr std::string_view kName = "vasdel::RunCommand";
  std::string id;
  bool operator==(const RunCommand&) const = default;
};

VASDEL_UNIT_ACTION(vasdel, NewTerminal);
VASDEL_UNIT_ACTION(vasdel, CloseTab);
VASDEL_UNIT_ACTION(vasdel, ToggleSidebar);
VASDEL_UNIT_ACTION(vasdel, ToggleContextPanel);

// The run and, when the page names it, the job of a check.
struct CheckTarget {
  std::uint64_t run = 0;
  std::optional<std::uint64_t> job;
  bool operator==(const CheckTarget&) const = default;
};

struct OpenChecks {
  static constexpr std::string_view kName = "vasdel::OpenChecks";
  std::string space;
  std::uint32_t number = 0;
  std::optional<CheckTarget> check;
  bool operator==(const OpenChecks&) const = default;
};

struct OpenPullRequest {
  static constexpr std::string_view kName = "vasdel::OpenPullRequest";
  std::string space;
  std::uint32_t number = 0;
  bool operator==(const OpenPullRequest&) const = default;
};

VASDEL_UNIT_ACTION(vasdel, NewIssue);
VASDEL_UNIT_ACTION(vasdel, OpenAppSettings);

// The key context of bindings that must not fire while the user types somewhere.
inline constexpr std::string_view kWindowTypingFree =
    "VasdelWindow && !Input && !RichField && !Terminal && !Dialog && !PopupMenu";

// The app's action registry and key map (app globals).
::ui::ActionRegistry& action_registry(::ui::App& app);
::ui::Keymap& keymap(::ui::App& app);

// Registers every action type of the program, the twenty window-level ones first, then each
// view's. Runs once.
void register_actions(::ui::App& app);

// Every binding of the program, in its fixed order, after the kit's own.
void bind_app_keys(::ui::App& app);
// After a shortcut change: keeps the fixed bindings, binds the command and terminal keys anew.
void rebind_command_keys(::ui::App& app);
// Whether that rebuild keeps a binding: not those it makes anew (the pass-through bindings of no
// action, the terminal's zoom keys and the commands' keys).
bool keep_binding(const ::ui::KeyBinding& binding);
// Copies of the kept bindings, in key-map order.
std::vector<::ui::KeyBinding> collect_kept_bindings(const std::vector<::ui::KeyBinding>& bindings);

}  // namespace views::app

// The command registry's half of the key map, made again after every shortcut change.
namespace state::keymap {

// Every chord of every desktop command (overrides applied) to `vasdel::RunCommand`; plain chords
// only where nobody types.
void bind_command_keys(::ui::App& app);

}  // namespace state::keymap
