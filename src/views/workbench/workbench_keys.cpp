/*
 * Registers four pane-resize action types and binds one arrow-key chord to each, so the two lists
 * have to name the same types.
 */
#include "views/workbench/workbench_keys.hpp"

namespace views::workbench {

void register_actions(ui::ActionRegistry& r) {
  r.add<ResizePaneLeft>();
  r.add<ResizePaneRight>();
  r.add<ResizePaneUp>();
  r.add<ResizePaneDown>();
}

void bind_resize_keys(ui::App& app) {
  // The four chords share all their modifiers, so the arrow alone picks the direction.
  add_fixed_bindings(app, std::nullopt,
                     {{"ctrl-alt-shift-super-left", act<ResizePaneLeft>()},
                      {"ctrl-alt-shift-super-right", act<ResizePaneRight>()},
                      {"ctrl-alt-shift-super-up", act<ResizePaneUp>()},
                      {"ctrl-alt-shift-super-down", act<ResizePaneDown>()}});
}

}  // namespace views::workbench
