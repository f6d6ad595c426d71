#include "views/editor/picker_texts.hpp"

namespace views::editor {

std::vector<std::string> build_candidate_texts(const std::vector<PickerCandidate>& candidates) {
  std::vector<std::string> texts;
  texts.reserve(candidates.size());
  for (const auto& c : candidates) texts.push_back(c.prefix ? *c.prefix + " " + c.label : c.label);
  return texts;
}

}  // namespace views::editor
