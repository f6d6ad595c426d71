#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "json/describe.hpp"

// The program's named commands (the embedded command registry) and the user's key overrides
// ("keys.json"), which replace a command's registry keys as a whole.
namespace state {

struct CommandSpec {
  std::string id;
  std::string title;
  std::string group;
  std::string icon;
  std::vector<std::string> keys;
  std::string context;
  std::vector<std::string> clients;
  bool palette = true;
  bool operator==(const CommandSpec&) const = default;
};

struct Registry {
  std::vector<CommandSpec> commands;
};

struct KeyFile {
  std::map<std::string, std::vector<std::string>> overrides;
  bool operator==(const KeyFile&) const = default;
};

namespace vasdel_command {
// The commands whose clients hold "desktop", in order.
std::vector<CommandSpec> keep_desktop_commands(std::vector<CommandSpec> commands);
// The embedded registry's commands; none when it does not read.
std::vector<CommandSpec> read_registry();
}  // namespace vasdel_command

namespace keymap {

struct CommandBinding {
  std::string id;
  std::vector<std::string> keys;
  std::string context;
  bool operator==(const CommandBinding&) const = default;
};

using KeyOverrides = std::map<std::string, std::vector<std::string>>;

CommandBinding binding_from_command(const CommandSpec& command);

// The key overrides file of the current app id.
std::filesystem::path key_overrides_path();

// The user's key overrides and the file they are kept in, behind one lock. Until it is loaded
// it holds no overrides and saves nothing.
class KeyState {
 private:
  friend void load_key_overrides(KeyState& keys, const std::filesystem::path& path);
  friend KeyOverrides current_overrides(const KeyState& keys);
  friend core::Result<void> save_overrides(KeyState& keys, KeyOverrides overrides);

  mutable std::mutex lock_;
  std::optional<std::filesystem::path> path_;
  KeyOverrides overrides_;
  // Set when a save ended by an exception while holding the lock: what the value holds is then
  // unknown, so later copies give nothing and later saves are refused.
  bool poisoned_ = false;
};

// One override entry's binding texts, walked for their normal forms.
struct BindingTexts {
  const std::vector<std::string>* texts = nullptr;
  std::size_t position = 0;
};
// The next of the texts that parses as a key sequence, written back in the normal form; one that
// does not parse is skipped. None past the last.
std::optional<std::string> next_normalized_binding(BindingTexts& walk);

// The override file's entries in key order, walked against the known commands.
struct OverrideEntries {
  const KeyOverrides* entries = nullptr;
  KeyOverrides::const_iterator at;
  const std::vector<CommandBinding>* known = nullptr;
};
// The next entry whose command id a known command has, with its normalized binding texts (an
// entry whose texts all fail is given with none); entries of unknown ids are skipped.
std::optional<std::pair<std::string, std::vector<std::string>>> next_override_entry(OverrideEntries& walk);

// Start-up: reads the overrides file (any failure: no overrides), drops entries of ids that no
// desktop command has and key texts that do not parse, keeps the rest in their normal form, and
// makes the result, with the path, the value of `keys`; a store left unusable by a failed save
// keeps what it had.
void load_key_overrides(KeyState& keys, const std::filesystem::path& path);

// The process's store: start-up loads it before the application exists, the key map and the
// command menu read it and the shortcuts settings replace it.
KeyState& key_override_store();

// A copy of the overrides; empty when never loaded.
KeyOverrides current_overrides(const KeyState& keys);
// Replaces the overrides and writes the file whole. Before loading it drops the map and writes
// nothing. A failed write keeps the new map in memory for the rest of the run.
[[nodiscard]] core::Result<void> save_overrides(KeyState& keys, KeyOverrides overrides);

// The process's own overrides, those of `key_override_store`: a copy, and their replacement
// saved to the file. The save's failure is given back so the shortcuts settings can say the keys
// will not come back after a restart.
KeyOverrides current_overrides();
[[nodiscard]] core::Result<void> save_overrides(KeyOverrides overrides);
// The text the overrides file holds.
std::string key_file_text(const KeyOverrides& overrides);

// From command id to binding of every desktop command, the overrides of `keys` applied; without
// a store, those of the process's own.
std::map<std::string, CommandBinding> build_effective_bindings(const KeyState& keys);
std::map<std::string, CommandBinding> build_effective_bindings();

}  // namespace keymap
}  // namespace state

template <>
inline constexpr auto json::description<state::CommandSpec> = json::record(
    "CommandSpec", json::required("id", &state::CommandSpec::id),
    json::required("title", &state::CommandSpec::title),
    json::required("group", &state::CommandSpec::group),
    json::required("icon", &state::CommandSpec::icon),
    json::defaulted("keys", &state::CommandSpec::keys),
    json::required("context", &state::CommandSpec::context),
    json::defaulted("clients", &state::CommandSpec::clients),
    json::defaulted("palette", &state::CommandSpec::palette));

template <>
inline constexpr auto json::description<state::Registry> =
    json::record("Registry", json::required("commands", &state::Registry::commands));

template <>
inline constexpr auto json::description<state::KeyFile> =
    json::record("KeyFile", json::defaulted("overrides", &state::KeyFile::overrides));
