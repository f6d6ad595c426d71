/*
 * Reads the embedded command registry, keeps the desktop commands and lays the user's key
 * overrides over their own keys. Overrides enter through `load_key_overrides`, live in a
 * `KeyState` behind its lock, and leave as copies, so callers work on them without holding the
 * lock. Saving needs a path, which loading sets, so the load has to come first for changes to be
 * kept.
 */
#include "state/keymap/commands.hpp"

#include <algorithm>

#include "state/embedded.hpp"
#include "state/keymap/key_binding_text.hpp"
#include "state/paths.hpp"
#include "state/store.hpp"

namespace state {

namespace vasdel_command {

std::vector<CommandSpec> keep_desktop_commands(std::vector<CommandSpec> commands) {
  // A command that lists no clients is dropped too.
  std::erase_if(commands, [](const CommandSpec& c) {
    return std::find(c.clients.begin(), c.clients.end(), "desktop") == c.clients.end();
  });
  return commands;
}

std::vector<CommandSpec> read_registry() {
  auto registry = json::read<Registry>(embedded::command_registry());
  if (!registry) return {};
  return std::move(registry->commands);
}

}  // namespace vasdel_command

namespace keymap {
namespace {

std::vector<CommandBinding> desktop_bindings() {
  std::vector<CommandBinding> out;
  for (const auto& c : vasdel_command::keep_desktop_commands(vasdel_command::read_registry())) {
    out.push_back(binding_from_command(c));
  }
  return out;
}

}  // namespace

CommandBinding binding_from_command(const CommandSpec& command) {
  return CommandBinding{command.id, command.keys, command.context};
}

std::filesystem::path key_overrides_path() { return app_state_file("keys.json"); }

std::optional<std::string> next_normalized_binding(BindingTexts& walk) {
  // The position moves before the parse result is known, so a text that fails is not tried again.
  while (walk.texts && walk.position < walk.texts->size())
    if (auto normal = normalise_binding_text((*walk.texts)[walk.position++])) return normal;
  return std::nullopt;
}

std::optional<std::pair<std::string, std::vector<std::string>>> next_override_entry(OverrideEntries& walk) {
  if (!walk.entries) return std::nullopt;
  while (walk.at != walk.entries->end()) {
    // The iterator advances before the id is checked, so skipping an entry cannot stall the loop;
    // the references stay good because map nodes do not move.
    const auto& [id, texts] = *walk.at++;
    // With no `known` list every id counts as unknown, and the walk gives nothing.
    const bool known = walk.known && std::any_of(walk.known->begin(), walk.known->end(),
                                                 [&](const CommandBinding& b) { return b.id == id; });
    if (!known) continue;
    std::vector<std::string> kept;
    BindingTexts each{&texts};
    while (auto normal = next_normalized_binding(each)) kept.push_back(std::move(*normal));
    return std::pair{id, std::move(kept)};
  }
  return std::nullopt;
}

void load_key_overrides(KeyState& keys, const std::filesystem::path& path) {
  // Reading and normalising happen before the lock is taken. When the file does not load, this map
  // stays empty and replaces whatever the store held, and the path is set all the same.
  KeyOverrides overrides;
  if (auto file = store::try_load<KeyFile>(path)) {
    const auto bindings = desktop_bindings();
    OverrideEntries walk{&file->overrides, file->overrides.begin(), &bindings};
    while (auto entry = next_override_entry(walk)) overrides.insert_or_assign(std::move(entry->first), std::move(entry->second));
  }
  std::lock_guard guard(keys.lock_);
  // A store left unusable by a failed save keeps what it had: the new value is dropped.
  if (keys.poisoned_) return;
  keys.path_ = path;
  keys.overrides_ = std::move(overrides);
}

KeyState& key_override_store() {
  // Built on the first call, and the same object on each later one.
  static KeyState store;
  return store;
}

KeyOverrides current_overrides(const KeyState& keys) {
  std::lock_guard guard(keys.lock_);
  if (keys.poisoned_) return {};
  return keys.overrides_;
}

KeyOverrides current_overrides() { return current_overrides(key_override_store()); }

core::Result<void> save_overrides(KeyOverrides overrides) {
  return save_overrides(key_override_store(), std::move(overrides));
}

std::string key_file_text(const KeyOverrides& overrides) {
  return json::write_indented(KeyFile{overrides});
}

core::Result<void> save_overrides(KeyState& keys, KeyOverrides overrides) {
  std::lock_guard guard(keys.lock_);
  if (keys.poisoned_) return core::fail("the key overrides were left unusable by an earlier failed save");
  if (!keys.path_) return {};
  // A write that fails by returning an error leaves the store usable, with the new map in memory.
  // Only an exception marks it unusable, and it still reaches the caller. The lock is held through
  // the write, so concurrent saves reach the file one after another.
  try {
    keys.overrides_ = std::move(overrides);
    return store::save_text(*keys.path_, key_file_text(keys.overrides_));
  } catch (...) {
    keys.poisoned_ = true;
    throw;
  }
}

std::map<std::string, CommandBinding> build_effective_bindings() { return build_effective_bindings(key_override_store()); }

std::map<std::string, CommandBinding> build_effective_bindings(const KeyState& keys) {
  const auto commands = vasdel_command::keep_desktop_commands(vasdel_command::read_registry());
  // Each key in its normal form ("mod" as Ctrl); texts that do not parse and repeats go.
  std::map<std::string, std::vector<std::string>> resolved;
  // The overrides are a copy taken under the lock, which is released again before the resolving
  // starts.
  resolve_bindings(commands, current_overrides(keys), true, resolved);
  std::map<std::string, CommandBinding> out;
  for (const auto& c : commands) {
    auto b = binding_from_command(c);
    // `at` finds an entry because `resolve_bindings` sets one for each command, even one left with
    // no keys.
    b.keys = std::move(resolved.at(c.id));
    out.insert_or_assign(b.id, std::move(b));
  }
  return out;
}

}  // namespace keymap
}  // namespace state
