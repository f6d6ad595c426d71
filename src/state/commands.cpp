/*
 * Reads the compiled-in command registry, keeps the commands that list the desktop client, and
 * lays the user's key choices from "keys.json" over their default keys. Loading fills one
 * process-wide, mutex-guarded state with the file's path and the cleaned overrides; saving
 * replaces that state and writes it to the same path, so a save before any load does nothing. The
 * effective bindings are built anew on request from the registry and a copy of that state.
 */
#include "state/commands.hpp"

#include <algorithm>
#include <mutex>

#include "state/embedded.hpp"
#include "state/paths.hpp"
#include "state/store.hpp"

namespace state {

namespace vasdel_command {

std::vector<CommandSpec> keep_desktop_commands(std::vector<CommandSpec> commands) {
  std::erase_if(commands, [](const CommandSpec& c) {
    return std::find(c.clients.begin(), c.clients.end(), "desktop") == c.clients.end();
  });
  return commands;
}

std::vector<CommandSpec> read_registry() {
  // A registry that does not parse gives an empty list; no command id is known then, so loading
  // keeps no override.
  auto registry = json::read<Registry>(embedded::command_registry());
  if (!registry) return {};
  return std::move(registry->commands);
}

}  // namespace vasdel_command

namespace keymap {
namespace {

// The process-wide overrides. A holder that fails while holding the lock leaves the value
// poisoned: later copies give nothing and later saves are dropped.
struct OverridesState {
  std::mutex lock;
  std::optional<std::filesystem::path> path;
  KeyOverrides overrides;
  bool poisoned = false;
};

OverridesState& overrides_state() {
  static OverridesState state;
  return state;
}

std::vector<Binding> desktop_bindings() {
  std::vector<Binding> out;
  for (const auto& c : vasdel_command::keep_desktop_commands(vasdel_command::read_registry())) {
    out.push_back(binding_from_command(c));
  }
  return out;
}

}  // namespace

Binding binding_from_command(const CommandSpec& command) {
  return Binding{command.id, command.keys, command.context};
}

std::filesystem::path key_overrides_path() { return app_state_file("keys.json"); }

void load_key_overrides(const std::filesystem::path& path, const NormaliseKeys& normalise) {
  KeyOverrides overrides;
  if (auto file = store::try_load<KeyFile>(path)) {
    const auto bindings = desktop_bindings();
    for (auto& [id, keys] : file->overrides) {
      const bool known = std::any_of(bindings.begin(), bindings.end(),
                                     [&](const Binding& b) { return b.id == id; });
      if (!known) continue;
      std::vector<std::string> kept;
      for (const auto& text : keys) {
        if (auto normal = normalise(text)) kept.push_back(std::move(*normal));
      }
      // Stored even when no text survived: {"x": ["bad"]} with "bad" refused gives x an empty
      // list, which later leaves x without keys rather than with its defaults.
      overrides.emplace(id, std::move(kept));
    }
  }
  // The file is read and normalised before locking, so other threads wait only for the
  // assignments.
  auto& s = overrides_state();
  std::lock_guard guard(s.lock);
  s.path = path;
  s.overrides = std::move(overrides);
}

KeyOverrides current_key_overrides() {
  auto& s = overrides_state();
  std::lock_guard guard(s.lock);
  if (s.poisoned) return {};
  return s.overrides;
}

std::string key_file_text(const KeyOverrides& overrides) {
  return json::write_indented(KeyFile{overrides});
}

void save_key_overrides(KeyOverrides overrides) {
  auto& s = overrides_state();
  std::lock_guard guard(s.lock);
  if (s.poisoned || !s.path) return;
  s.overrides = std::move(overrides);
  try {
    // The text is made from the stored copy, as the argument has been moved from.
    store::save_text(*s.path, key_file_text(s.overrides));
  } catch (...) {
    s.poisoned = true;
  }
}

std::map<std::string, Binding> build_effective_bindings() {
  const KeyOverrides overrides = current_key_overrides();
  std::map<std::string, Binding> out;
  for (auto& b : desktop_bindings()) {
    // Replaces the default keys rather than adding to them: defaults [a] with override [b] give
    // [b].
    if (auto it = overrides.find(b.id); it != overrides.end()) b.keys = it->second;
    out.emplace(b.id, std::move(b));
  }
  return out;
}

}  // namespace keymap
}  // namespace state
