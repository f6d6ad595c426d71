#include "views/workbench/pane_body.hpp"

namespace views::workbench {

// Until the terminal, chat and file views take it over, a pane's body is an empty area of its
// size: the header above it already says what runs there.
ui::AnyElement build_pane_body(const PaneBodyRequest& request, ui::Window&, ui::App&) {
  return ui::div().id("pane-body-" + request.pane.id).size_full().min_w(ui::px(0)).min_h(ui::px(0));
}

}  // namespace views::workbench
