#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "state/keymap/commands.hpp"
#include "state/keymap/keymap.hpp"

// What the shortcut settings ask of the key map when the user assigns a key: which commands'
// keys collide, and the overrides after an assignment that checks first, swaps keys or takes them.
namespace state::keymap {

// Equal contexts, or either is "global".
bool contexts_overlap(std::string_view a, std::string_view b);

// Command id to its keys in force: its override when it has one, else its defaults, each in its
// normal form, texts that do not parse and repeats left out.
using EffectiveKeys = std::map<std::string, std::vector<std::string>>;
EffectiveKeys resolve_bindings(std::span<const CommandBinding> bindings, const KeyOverrides& overrides,
                               bool mod_is_ctrl);

// A copy without the command's entry (it returns to its defaults); with none, no overrides at all.
KeyOverrides overrides_without(const KeyOverrides& overrides, const std::optional<std::string>& id);

struct KeyConflict {
  std::string first, second, key;
  bool operator==(const KeyConflict&) const = default;
};
// Every pair of commands (in list order) whose keys collide, once per pair, with the shorter key.
std::vector<KeyConflict> find_conflicts(std::span<const CommandBinding> bindings, const EffectiveKeys& keys);

enum class AssignMode : std::uint8_t { Check = 0, Swap = 1, TakeOver = 2 };
struct AssignOutcome {
  KeyOverrides overrides;
  std::vector<std::string> conflicts;
  bool operator==(const AssignOutcome&) const = default;
};
// Check reports the commands whose keys collide and changes nothing while there are any; Swap
// and TakeOver give the command the key and take it from the others (Swap hands them the
// command's former first key).
AssignOutcome assign_binding(std::span<const CommandBinding> bindings, const KeyOverrides& overrides, bool mod_is_ctrl,
                             const std::string& id, std::string_view binding, AssignMode mode);

// The key sequences that do not collide with `sequence` (see `keys_conflict`), in order: what a
// command keeps when another takes that sequence from it.
std::vector<std::string> select_keystrokes_apart(std::span<const std::string> sequences, std::string_view sequence);

// A shortcut being recorded: the commands it would collide with, over the registry's commands or
// their bindings alike (each has an `id` and a `context`).
// A command conflicts with the edited one when it is another command, their contexts overlap
// (equal, or either is "global"), and one of its keys in force collides with the recorded key.
template <typename Command>
bool conflicts_with(const Command& edited, std::string_view recorded, const EffectiveKeys& keys, const Command& command) {
  if (command.id == edited.id || !contexts_overlap(command.context, edited.context)) return false;
  const auto bound = keys.find(command.id);
  if (bound == keys.end()) return false;
  return std::ranges::any_of(bound->second, [&](const std::string& k) { return keys_conflict(k, recorded); });
}
// The ids of the conflicting commands, in list order; empty when the key is free.
template <typename Commands, typename Command>
std::vector<std::string> collect_conflicting_commands(const Commands& commands, const Command& edited,
                                                      const EffectiveKeys& keys, std::string_view recorded) {
  std::vector<std::string> out;
  for (const auto& c : commands)
    if (conflicts_with(edited, recorded, keys, c)) out.push_back(c.id);
  return out;
}

}  // namespace state::keymap
