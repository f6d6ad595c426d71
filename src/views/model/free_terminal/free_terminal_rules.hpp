#pragma once

#include <string>
#include <string_view>
#include <vector>

// What a free terminal's rows and page say of its folder, without a view.
namespace views::free_terminal {

// The pane id under which a free terminal's screen is reached: "free:<id>".
std::string pane_id_of(std::string_view terminal_id);
// The label of a folder's space action: "Open in space" when a space's path equals the folder's
// (trailing "/" ignored on both, nothing else; a trailing "\\" makes them differ), else "Make this
// folder a space".
std::string_view space_action_label(std::string_view folder_path, const std::vector<std::string>& space_paths);

}  // namespace views::free_terminal
