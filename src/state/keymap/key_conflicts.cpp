/*
 * Works out which keys are in force, which commands collide over them, and what the overrides
 * become when a key is assigned. `assign_binding` normalises the new key, resolves the keys in
 * force, collects the colliding commands, and then either reports them or edits a copy of the
 * overrides. Nothing here touches the store: the caller gets a new map and has to save it.
 */
#include "state/keymap/key_conflicts.hpp"

#include <algorithm>
#include <unordered_set>

#include "state/keymap/key_binding_text.hpp"
#include "state/keymap/keymap.hpp"

namespace state::keymap {

namespace {

std::optional<std::string> canonical(std::string_view text, bool mod_is_ctrl) {
  auto keystrokes = parse_key_sequence(text, mod_is_ctrl);
  if (!keystrokes) return std::nullopt;
  return write_binding_text(*keystrokes);
}

const std::vector<std::string>& keys_of(const EffectiveKeys& keys, const std::string& id) {
  // Static, so that the reference returned for an unknown id stays valid after the call.
  static const std::vector<std::string> kNone;
  const auto it = keys.find(id);
  return it == keys.end() ? kNone : it->second;
}

}  // namespace

bool contexts_overlap(std::string_view a, std::string_view b) { return a == b || a == "global" || b == "global"; }

EffectiveKeys resolve_bindings(std::span<const CommandBinding> bindings, const KeyOverrides& overrides,
                               bool mod_is_ctrl) {
  EffectiveKeys out;
  for (const auto& b : bindings) {
    const auto it = overrides.find(b.id);
    const auto& texts = it != overrides.end() ? it->second : b.keys;
    std::vector<std::string> kept;
    std::unordered_set<std::string> produced;
    std::size_t cursor = 0;
    while (auto next = next_unique_binding(texts, cursor, mod_is_ctrl, produced)) kept.push_back(std::move(*next));
    out.insert_or_assign(b.id, std::move(kept));
  }
  return out;
}

KeyOverrides overrides_without(const KeyOverrides& overrides, const std::optional<std::string>& id) {
  // No id means a reset of every command, not a plain copy.
  if (!id) return {};
  KeyOverrides out = overrides;
  out.erase(*id);
  return out;
}

std::vector<KeyConflict> find_conflicts(std::span<const CommandBinding> bindings, const EffectiveKeys& keys) {
  std::vector<KeyConflict> out;
  for (std::size_t i = 0; i < bindings.size(); ++i) {
    // Starting past `i` visits each pair once and never sets a command against itself.
    for (std::size_t j = i + 1; j < bindings.size(); ++j) {
      if (!contexts_overlap(bindings[i].context, bindings[j].context)) continue;
      const auto& a = keys_of(keys, bindings[i].id);
      const auto& b = keys_of(keys, bindings[j].id);
      bool found = false;
      for (const auto& ka : a) {
        for (const auto& kb : b) {
          if (!keys_conflict(ka, kb)) continue;
          // Shorter is measured in characters of the text; on a tie the first command's key is
          // reported. Both inner loops then end, so a pair with several collisions yields one
          // entry.
          out.push_back({bindings[i].id, bindings[j].id, kb.size() < ka.size() ? kb : ka});
          found = true;
          break;
        }
        if (found) break;
      }
    }
  }
  return out;
}

AssignOutcome assign_binding(std::span<const CommandBinding> bindings, const KeyOverrides& overrides, bool mod_is_ctrl,
                             const std::string& id, std::string_view binding, AssignMode mode) {
  const auto text = canonical(binding, mod_is_ctrl);
  // A text that does not parse gives the overrides back unchanged with no conflicts, in every
  // mode.
  if (!text) return {overrides, {}};
  const auto keys = resolve_bindings(bindings, overrides, mod_is_ctrl);
  std::vector<std::string> conflicts;
  const auto edited = std::find_if(bindings.begin(), bindings.end(), [&](const CommandBinding& b) { return b.id == id; });
  if (edited != bindings.end()) conflicts = collect_conflicting_commands(bindings, *edited, keys, *text);
  if (mode == AssignMode::Check && !conflicts.empty()) return {overrides, std::move(conflicts)};
  KeyOverrides out = overrides;
  // The new key becomes the command's whole list, so any other keys it had are gone.
  out.insert_or_assign(id, std::vector<std::string>{*text});
  // `keys` was resolved before the edit, so this is still the old list, with the command's
  // defaults if it had no override.
  const auto& former = keys_of(keys, id);
  const std::optional<std::string> former_first = former.empty() ? std::nullopt : std::optional(former.front());
  for (const auto& other : conflicts) {
    // Starts from the other command's keys in force, so defaults that survive are written out as
    // an override. Suppose A has "ctrl+a" and B has "ctrl+b", and A is assigned "ctrl+b": Swap
    // leaves B with "ctrl+a", while TakeOver leaves B an empty list, which unbinds it.
    std::vector<std::string> kept = select_keystrokes_apart(keys_of(keys, other), *text);
    if (mode == AssignMode::Swap && former_first && std::find(kept.begin(), kept.end(), *former_first) == kept.end())
      kept.push_back(*former_first);
    out.insert_or_assign(other, std::move(kept));
  }
  return {std::move(out), std::move(conflicts)};
}

std::vector<std::string> select_keystrokes_apart(std::span<const std::string> sequences, std::string_view sequence) {
  std::vector<std::string> kept;
  for (const auto& k : sequences)
    if (!keys_conflict(k, sequence)) kept.push_back(k);
  return kept;
}

}  // namespace state::keymap
