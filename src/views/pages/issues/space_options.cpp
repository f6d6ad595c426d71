/*
 * Turns pairs of id and name into picker options in the order given, then appends a "none" option
 * without an icon, so the list is never empty.
 */
#include "views/pages/issues/issues_page.hpp"

namespace views::pages::issues {

std::vector<PickerOption> IssuesPage::build_space_options(const std::vector<std::pair<std::string, std::string>>& spaces) {
  std::vector<PickerOption> options;
  options.reserve(spaces.size() + 1);
  for (const auto& [id, name] : spaces) options.push_back({id, name, std::string("space")});
  options.push_back({"none", "No space", std::nullopt});
  return options;
}

}  // namespace views::pages::issues
