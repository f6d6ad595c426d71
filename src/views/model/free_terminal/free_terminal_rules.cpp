/*
 * Builds the label of a folder's space action and the pane id of a terminal.
 */
#include "views/model/free_terminal/free_terminal_rules.hpp"

namespace views::free_terminal {

namespace {
std::string_view without_trailing_slashes(std::string_view p) {
  while (p.ends_with('/')) p.remove_suffix(1);
  // A path of slashes alone, such as "/", ends up empty and so equals an empty path.
  return p;
}
}  // namespace

std::string_view space_action_label(std::string_view folder_path, const std::vector<std::string>& space_paths) {
  const std::string_view folder = without_trailing_slashes(folder_path);
  for (const auto& p : space_paths)
    if (without_trailing_slashes(p) == folder) return "Open in space";
  return "Make this folder a space";
}

std::string pane_id_of(std::string_view terminal_id) { return "free:" + std::string(terminal_id); }

}  // namespace views::free_terminal
