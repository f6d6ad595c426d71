/*
 * Makes a sidebar row draggable and builds the preview that follows the pointer. The drag callback
 * holds a weak view of the sidebar and passes it on with the payload; the ghost takes the
 * payload's label, and a deferred update notifies the sidebar.
 */
#include "views/sidebar/detail/drag_ghost.hpp"

#include "views/blocks/drag_chip.hpp"
#include "views/sidebar/sidebar.hpp"

namespace views::sidebar {

ui::AnyElement DragGhost::render(ui::Window&, ui::Context<DragGhost>& cx) {
  // A payload without a label gives a chip with empty text.
  return ui::render_drag_chip(cx.app(), label_ ? *label_ : std::string(),
                                  {ui::DragChipKind::Row, "drag-ghost", false});
}

ui::AnyView build_drag_ghost(const ui::WeakView<Sidebar>& sidebar, const SidebarDrag& item, ui::App& app) {
  // The sidebar draws what a drag offers (the ungroup zone) once the drag has begun.
  app.defer([sidebar](ui::App& a) { (void)sidebar.update(a, [](Sidebar&, ui::Context<Sidebar>& cx) { cx.notify(); }); });
  return app.new_view<DragGhost>([&](ui::Context<DragGhost>&) { return DragGhost(item.label); });
}

ui::Div Sidebar::make_drag_source(ui::Div row, SidebarDrag item, ui::Context<Sidebar>& cx) {
  return std::move(row).on_drag<SidebarDrag>(
      std::move(item),
      [weak = cx.weak_view()](const SidebarDrag& dragged, ui::Point, ui::Window&, ui::App& app) {
        return sidebar::build_drag_ghost(weak, dragged, app);
      });
}
}  // namespace views::sidebar
