/*
 * Builds one text per candidate in the same order, so an index into the result fits the candidates
 * too; a prefix precedes its label, separated by a space.
 */
#include "views/editor/block_editor.hpp"

namespace views::block_editor {

using views::editor::PickerCandidate;

std::vector<std::string> BlockEditor::build_candidate_texts(const std::vector<PickerCandidate>& candidates) {
  std::vector<std::string> texts;
  texts.reserve(candidates.size());
  for (const auto& c : candidates) texts.push_back(c.prefix ? *c.prefix + " " + c.label : c.label);
  return texts;
}

}  // namespace views::block_editor
