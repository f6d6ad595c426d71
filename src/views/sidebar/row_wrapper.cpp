/*
 * Adds the middle-button gesture to a row by capturing its target and a weak view of the sidebar,
 * which is asked to emit the open event once the press comes.
 */
#include "views/sidebar/row_wrapper.hpp"

#include "views/sidebar/sidebar.hpp"

namespace views::sidebar {

namespace {

void open_in_new_tab(const ui::WeakView<Sidebar>& sidebar, const NavTarget& target, ui::App& app) {
  // A sidebar that is gone opens nothing.
  (void)sidebar.update(app, [&](Sidebar& s, ui::Context<Sidebar>& cx) { s.emit_open_event_for_target(target, cx); });
}

}  // namespace

// Takes the row by value and returns it, so callers must use the result.
ui::Div attach_row_target_gestures(ui::Div row, std::optional<NavTarget> target, ui::Context<Sidebar>& cx) {
  if (!target) return row;
  return std::move(row).on_mouse_down(
      ui::MouseButton::Middle,
      [weak = cx.weak_view(), target = std::move(*target)](const ui::MouseDownEvent&, ui::Window&, ui::App& app) {
        open_in_new_tab(weak, target, app);
      });
}

}  // namespace views::sidebar
