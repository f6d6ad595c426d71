#include "views/workbench/workbench_keys.hpp"

namespace views::workbench {

void register_actions(ui::ActionRegistry& r) {
  r.add<ResizePaneLeft>();
  r.add<ResizePaneRight>();
  r.add<ResizePaneUp>();
  r.add<ResizePaneDown>();
  r.add<NextTab>();
  r.add<PreviousTab>();
  r.add<FocusNextPane>();
  r.add<FocusPreviousPane>();
}

void bind_resize_keys(ui::App& app) {
  add_fixed_bindings(app, std::nullopt,
                     {{"ctrl-alt-shift-super-left", act<ResizePaneLeft>()},
                      {"ctrl-alt-shift-super-right", act<ResizePaneRight>()},
                      {"ctrl-alt-shift-super-up", act<ResizePaneUp>()},
                      {"ctrl-alt-shift-super-down", act<ResizePaneDown>()}});
}

void bind_switch_keys(ui::App& app) {
  add_fixed_bindings(app, std::string_view("Workbench"),
                     {{"ctrl-pagedown", act<NextTab>()},
                      {"ctrl-pageup", act<PreviousTab>()},
                      {"ctrl-alt-pagedown", act<FocusNextPane>()},
                      {"ctrl-alt-pageup", act<FocusPreviousPane>()}});
}

}  // namespace views::workbench
