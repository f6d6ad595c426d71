/*
 * Supplies the rich text field's editing actions and the keystrokes that run them. The action
 * types go into the registry, and a table then ties keystroke texts to them under the `RichField`
 * context name. Both functions are reached from `bind_app_keys`, which registers before it binds.
 * The two lists are kept in step by hand: each type registered here has at least one key in the
 * table, and the table uses no type that is missing from the registration.
 */
#include "views/rich_text/rich_text_keys.hpp"

namespace views::rich_text {

using namespace rich_field;

// Has no guard of its own against a second run: the app-wide `register_actions` calls it behind
// its once-only check.
void register_actions(ui::ActionRegistry& r) {
  r.add<Backspace>();
  r.add<WordBackspace>();
  r.add<Delete>();
  r.add<Left>();
  r.add<Right>();
  r.add<SelectLeft>();
  r.add<SelectRight>();
  r.add<WordLeft>();
  r.add<WordRight>();
  r.add<SelectWordLeft>();
  r.add<SelectWordRight>();
  r.add<Home>();
  r.add<End>();
  r.add<SelectHome>();
  r.add<SelectEnd>();
  r.add<Up>();
  r.add<Down>();
  r.add<SelectUp>();
  r.add<SelectDown>();
  r.add<SelectAll>();
  r.add<Copy>();
  r.add<Cut>();
  r.add<Paste>();
  r.add<Enter>();
  r.add<Newline>();
  r.add<Bold>();
  r.add<Italic>();
  r.add<Code>();
  r.add<Strike>();
  r.add<Undo>();
  r.add<Redo>();
  r.add<Indent>();
  r.add<Outdent>();
  r.add<Escape>();
  r.add<Submit>();
  r.add<WriteWithAi>();
}

void bind_rich_field_keys(ui::App& app) {
  // Some actions answer to two keys, so ctrl-left and alt-left both run `WordLeft`, and
  // ctrl-shift-z and ctrl-y both run `Redo`. A rebuild after a shortcut change carries these
  // bindings over, because `keep_binding` rejects none of their actions; this function is not run
  // again for it.
  add_fixed_bindings(app, "RichField",
                     {{"backspace", act<Backspace>()},
                      {"shift-backspace", act<Backspace>()},
                      {"ctrl-backspace", act<WordBackspace>()},
                      {"alt-backspace", act<WordBackspace>()},
                      {"delete", act<Delete>()},
                      {"left", act<Left>()},
                      {"right", act<Right>()},
                      {"shift-left", act<SelectLeft>()},
                      {"shift-right", act<SelectRight>()},
                      {"ctrl-left", act<WordLeft>()},
                      {"ctrl-right", act<WordRight>()},
                      {"alt-left", act<WordLeft>()},
                      {"alt-right", act<WordRight>()},
                      {"ctrl-shift-left", act<SelectWordLeft>()},
                      {"ctrl-shift-right", act<SelectWordRight>()},
                      {"home", act<Home>()},
                      {"end", act<End>()},
                      {"shift-home", act<SelectHome>()},
                      {"shift-end", act<SelectEnd>()},
                      {"up", act<Up>()},
                      {"down", act<Down>()},
                      {"shift-up", act<SelectUp>()},
                      {"shift-down", act<SelectDown>()},
                      {"ctrl-a", act<SelectAll>()},
                      {"ctrl-c", act<Copy>()},
                      {"ctrl-x", act<Cut>()},
                      {"ctrl-v", act<Paste>()},
                      {"enter", act<Enter>()},
                      {"shift-enter", act<Newline>()},
                      {"ctrl-b", act<Bold>()},
                      {"ctrl-i", act<Italic>()},
                      {"ctrl-e", act<Code>()},
                      {"ctrl-shift-x", act<Strike>()},
                      {"ctrl-z", act<Undo>()},
                      {"ctrl-shift-z", act<Redo>()},
                      {"ctrl-y", act<Redo>()},
                      {"tab", act<Indent>()},
                      {"shift-tab", act<Outdent>()},
                      {"escape", act<Escape>()},
                      {"ctrl-enter", act<Submit>()},
                      {"ctrl-j", act<WriteWithAi>()}});
}
}  // namespace views::rich_text
