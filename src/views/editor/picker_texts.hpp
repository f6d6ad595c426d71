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

// Per candidate, in order: its label, or "{prefix} {label}" when it has a prefix.
std::vector<std::string> build_candidate_texts(const std::vector<PickerCandidate>& candidates);

}  // namespace views::editor
