#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "state/commands.hpp"

// Which commands a shortcut being recorded would collide with.
namespace state::keymap {

// A command conflicts with the edited one when it is another command, their contexts overlap
// (equal, or either is "global"), and one of its keys in force collides with the recorded key.
bool is_conflicting_command(const CommandSpec& command, const CommandSpec& edited,
                            const std::map<std::string, std::vector<std::string>>& keys, std::string_view recorded);
// The ids of the conflicting commands, in list order; empty when the key is free.
std::vector<std::string> collect_conflicting_commands(const std::vector<CommandSpec>& commands,
                                                      const CommandSpec& edited,
                                                      const std::map<std::string, std::vector<std::string>>& keys,
                                                      std::string_view recorded);

}  // namespace state::keymap
