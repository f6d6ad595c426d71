#pragma once

#include <optional>
#include <string>
#include <vector>

// The texts the block editor's picker matches its query against.
namespace views::editor {

struct PickerCandidate {
  std::string label;
  std::optional<std::string> prefix;  // what the candidate is ("Issue", a workspace name ...)
};

}  // namespace views::editor
