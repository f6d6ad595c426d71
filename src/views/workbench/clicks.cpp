// What the clicks on the tab strip and on an empty space do, once their element has found the tab
// it stands for.

#include "views/workbench/workbench.hpp"

namespace views::workbench {

void Workbench::on_tab_click(const records::TabSummary& tab, const ui::ClickEvent& event, ui::Window& window,
                             WorkbenchContext& cx) {
  // The first click of a double click has opened the tab already; the second pins or renames it.
  if (!event.keyboard && event.click_count() == 2) {
    if (tab.preview)
      pin_tab(tab, window, cx);
    else
      prompt_rename_tab(api_, tab, window, cx);
    return;
  }
  open_tab(tab.id, std::nullopt, cx);
}

void Workbench::on_tab_close_click(const records::TabSummary& tab, const ui::ClickEvent&, ui::Window& window,
                                   WorkbenchContext& cx) {
  window.stop_propagation();
  close_tab_with_confirm(tab, window, cx);
}

void Workbench::on_empty_new_agent_click(const ui::ClickEvent&, ui::Window& window, WorkbenchContext& cx) {
  start_agent_maybe_asking(PaneLaunch::Agent, window, cx);
}

void Workbench::on_empty_new_terminal_click(const ui::ClickEvent&, ui::Window& window, WorkbenchContext& cx) {
  // A shell runs on no account: there is nothing to ask.
  spawn_create_tab(PaneLaunch::Shell, std::nullopt, window, cx);
}

}  // namespace views::workbench
