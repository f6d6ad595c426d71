#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// The value lists of the issues page's filter editor.
namespace views::pages::issues {

struct PickerOption {
  std::string value;
  std::string label;
  std::optional<std::string> icon;  // a named icon, or none
  bool operator==(const PickerOption&) const = default;
};

// "No space" ("none", no icon) for issues that belong to none, then one option per (id, name)
// space, in order, with the "space" icon.
std::vector<PickerOption> build_space_options(const std::vector<std::pair<std::string, std::string>>& spaces);

}  // namespace views::pages::issues
