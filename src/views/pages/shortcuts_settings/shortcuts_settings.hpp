#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/keystroke.hpp"
#include "state/keymap/commands.hpp"
#include "state/keymap/key_conflicts.hpp"
#include "ui/kit/text_input.hpp"
#include "ui/ui.hpp"
#include "views/tasks/task_frame.hpp"

// The shortcuts section of the app settings: every desktop command with the keys in force, a
// filter, the warning when two commands share keys, and per command a key chip that records a
// new chord (Ctrl+Alt+N) or two keys in a row (G then S), with Unbind and Reset. Every change is
// saved to the user's key overrides ("keys.json") and the window's bindings are rebuilt at once.
namespace views::pages::shortcuts_settings {

// The key context the page carries while it records, which the window's Escape binding excludes.
inline constexpr std::string_view kRecorderContext = "ShortcutRecorder";
// How long a plain key waits for a second one before it is recorded alone.
inline constexpr auto kSecondKeyWait = std::chrono::milliseconds(900);

// A recorded binding other commands already use, waiting for the user's choice.
struct PendingConflict {
  std::string command;
  std::string binding;
  std::vector<std::string> others;
  bool operator==(const PendingConflict&) const = default;
};

// The desktop commands of a registry text, in its order; none when it does not read.
std::vector<state::CommandSpec> desktop_commands_from(std::string_view registry_text);

class ShortcutsSettings {
 public:
  // The embedded registry's desktop commands and a copy of the process-wide overrides.
  explicit ShortcutsSettings(ui::Context<ShortcutsSettings>& cx);
  ShortcutsSettings(std::vector<state::CommandSpec> commands, ui::Context<ShortcutsSettings>& cx);

  const std::vector<state::CommandSpec>& commands() const { return commands_; }
  const std::optional<std::string>& recording() const { return recording_command_; }
  const std::optional<core::Keystroke>& first_keystroke() const { return first_keystroke_; }
  const std::optional<PendingConflict>& pending_conflict() const { return pending_conflict_; }
  const state::keymap::KeyOverrides& overrides() const { return overrides_; }
  std::uint32_t generation() const { return generation_; }
  const ui::View<ui::kit::InputState>& search() const { return search_; }

  // A click on a command's key chip: starts recording it, or stops when it is the one recording.
  void toggle_recording(const std::string& id, ui::Window& window, ui::Context<ShortcutsSettings>& cx);
  void on_key_down(const ui::KeyDownEvent& event, ui::Window& window, ui::Context<ShortcutsSettings>& cx);
  void finish_recording(std::vector<core::Keystroke> keystrokes, ui::Context<ShortcutsSettings>& cx);
  // Swap or take the pending binding from the commands that use it.
  void resolve_conflict(state::keymap::AssignMode mode, ui::Context<ShortcutsSettings>& cx);
  void cancel_conflict(ui::Context<ShortcutsSettings>& cx);
  void unbind(const std::string& id, ui::Context<ShortcutsSettings>& cx);
  void reset(const std::string& id, ui::Context<ShortcutsSettings>& cx);
  // The page's overrides become `overrides`; saved, then the window's keys are bound anew.
  void apply_overrides(state::keymap::KeyOverrides overrides, ui::Context<ShortcutsSettings>& cx);
  // The page command's title; the id itself when no page command has it.
  std::string command_title(std::string_view id) const;

  ui::AnyElement render(ui::Window& window, ui::Context<ShortcutsSettings>& cx);

 private:
  std::vector<state::keymap::CommandBinding> bindings() const;
  static ui::Task<> chord_timeout(views::tasks::ViewTask<ShortcutsSettings> task, core::Keystroke stroke,
                                  std::uint32_t generation);
  friend std::vector<ui::AnyElement> render_command_rows(ShortcutsSettings& page,
                                                         const std::vector<const state::CommandSpec*>& commands,
                                                         const state::keymap::EffectiveKeys& keys,
                                                         ui::Context<ShortcutsSettings>& cx);
  ui::AnyElement render_shortcut_row(const state::CommandSpec& command, const state::keymap::EffectiveKeys& keys,
                                    bool last, ui::Context<ShortcutsSettings>& cx);

  std::vector<state::CommandSpec> commands_;
  std::optional<std::string> recording_command_;
  std::optional<core::Keystroke> first_keystroke_;
  std::optional<PendingConflict> pending_conflict_;
  ui::FocusHandle focus_;
  ui::View<ui::kit::InputState> search_;
  state::keymap::KeyOverrides overrides_;
  ui::Subscription search_subscription_;
  std::uint32_t generation_ = 0;
  ui::Task<> second_key_wait_;
};

// One row per command of a group, in order, the group's last one marked last.
std::vector<ui::AnyElement> render_command_rows(ShortcutsSettings& page, const std::vector<const state::CommandSpec*>& commands,
                                                const state::keymap::EffectiveKeys& keys,
                                                ui::Context<ShortcutsSettings>& cx);

}  // namespace views::pages::shortcuts_settings
