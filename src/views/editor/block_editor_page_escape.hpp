#pragma once

#include "ui/ui.hpp"
#include "views/editor/block_editor.hpp"

// Escape on a page that edits its text in a block editor (an issue's description, a document).
namespace views::block_editor {

// Called while the page has no popup of its own open. When a block is being edited, with no
// writing prompt pending and no menu of the editor open, the editing ends
// (`BlockEditor::apply_dismiss`) and the result is true: the page then takes the keyboard.
// Otherwise nothing changes and the result is false.
bool end_editing_on_escape(const ui::View<BlockEditor>& editor, ui::App& app);

}  // namespace views::block_editor
