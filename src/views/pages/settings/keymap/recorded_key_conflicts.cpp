#include "views/pages/settings/keymap/recorded_key_conflicts.hpp"

#include <algorithm>

#include "state/keymap/keymap.hpp"

namespace state::keymap {

bool is_conflicting_command(const CommandSpec& command, const CommandSpec& edited,
                            const std::map<std::string, std::vector<std::string>>& keys, std::string_view recorded) {
  if (command.id == edited.id) return false;
  if (command.context != edited.context && command.context != "global" && edited.context != "global") return false;
  auto bound = keys.find(command.id);
  if (bound == keys.end()) return false;
  return std::any_of(bound->second.begin(), bound->second.end(),
                     [&](const std::string& k) { return keys_conflict(k, recorded); });
}

std::vector<std::string> collect_conflicting_commands(const std::vector<CommandSpec>& commands,
                                                      const CommandSpec& edited,
                                                      const std::map<std::string, std::vector<std::string>>& keys,
                                                      std::string_view recorded) {
  std::vector<std::string> out;
  for (const auto& c : commands)
    if (is_conflicting_command(c, edited, keys, recorded)) out.push_back(c.id);
  return out;
}

}  // namespace state::keymap
