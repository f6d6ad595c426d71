/*
 * Declares the action types through which keys reach the rich text field.
 * RichField::install_actions registers a handler for each, so a new action here also needs one
 * there before the field responds to it.
 */
#pragma once

#include "ui/actions.hpp"
#include "views/action_bindings.hpp"

// The rich text field's editing actions. They keep a namespace of their own, as their names do,
// apart from the rich text model's marks and blocks.
namespace views::rich_text::rich_field {
VASDEL_UNIT_ACTION(rich_field, Backspace);
VASDEL_UNIT_ACTION(rich_field, WordBackspace);
VASDEL_UNIT_ACTION(rich_field, Delete);
VASDEL_UNIT_ACTION(rich_field, Left);
VASDEL_UNIT_ACTION(rich_field, Right);
VASDEL_UNIT_ACTION(rich_field, SelectLeft);
VASDEL_UNIT_ACTION(rich_field, SelectRight);
VASDEL_UNIT_ACTION(rich_field, WordLeft);
VASDEL_UNIT_ACTION(rich_field, WordRight);
VASDEL_UNIT_ACTION(rich_field, SelectWordLeft);
VASDEL_UNIT_ACTION(rich_field, SelectWordRight);
VASDEL_UNIT_ACTION(rich_field, Home);
VASDEL_UNIT_ACTION(rich_field, End);
VASDEL_UNIT_ACTION(rich_field, SelectHome);
VASDEL_UNIT_ACTION(rich_field, SelectEnd);
// While the slash menu is open, Up and Down are passed to it instead of moving the caret.
VASDEL_UNIT_ACTION(rich_field, Up);
VASDEL_UNIT_ACTION(rich_field, Down);
VASDEL_UNIT_ACTION(rich_field, SelectUp);
VASDEL_UNIT_ACTION(rich_field, SelectDown);
VASDEL_UNIT_ACTION(rich_field, SelectAll);
VASDEL_UNIT_ACTION(rich_field, Copy);
VASDEL_UNIT_ACTION(rich_field, Cut);
VASDEL_UNIT_ACTION(rich_field, Paste);
// Enter splits nothing itself: outside code it reports the caret in an event, while Newline
// inserts a line feed.
VASDEL_UNIT_ACTION(rich_field, Enter);
VASDEL_UNIT_ACTION(rich_field, Newline);
// The four mark actions do nothing without a selection or in a code-styled field.
VASDEL_UNIT_ACTION(rich_field, Bold);
VASDEL_UNIT_ACTION(rich_field, Italic);
VASDEL_UNIT_ACTION(rich_field, Code);
VASDEL_UNIT_ACTION(rich_field, Strike);
VASDEL_UNIT_ACTION(rich_field, Undo);
VASDEL_UNIT_ACTION(rich_field, Redo);
VASDEL_UNIT_ACTION(rich_field, Indent);
VASDEL_UNIT_ACTION(rich_field, Outdent);
VASDEL_UNIT_ACTION(rich_field, Escape);
VASDEL_UNIT_ACTION(rich_field, Submit);
VASDEL_UNIT_ACTION(rich_field, WriteWithAi);
}  // namespace views::rich_text::rich_field
