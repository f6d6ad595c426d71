/*
 * Ends block editing only when a field has focus and neither the AI prompt nor the slash menu is
 * up; otherwise the editor is left untouched.
 */
#include "views/editor/block_editor_page_escape.hpp"

namespace views::block_editor {

bool end_editing_on_escape(const ui::View<BlockEditor>& editor, ui::App& app) {
  if (!app.read(editor).focused_field()) return false;
  const BlockEditor& shown = app.read(editor);
  if (shown.ai_prompt() || shown.slash_menu()) return false;
  editor.update(app, [](BlockEditor& b, ui::Context<BlockEditor>& bcx) { b.apply_dismiss(bcx); });
  return true;
}

}  // namespace views::block_editor
