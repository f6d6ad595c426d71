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

}  // namespace views::pages::issues
