#include "views/sidebar/detail/drag_ghost.hpp"

#include "theme/kit.hpp"
#include "theme/theme.hpp"

namespace views {

ui::AnyElement DragGhost::render(ui::Window&, ui::Context<DragGhost>& cx) {
  const auto colors = theme::get_or_build_current(cx.app());
  const float z = theme::ui_zoom_factor(cx.app());
  return ui::div()
      .id("drag-ghost")
      .flex_row()
      .items_center()
      .h(ui::px(28 * z))
      .max_w(ui::px(500))
      .px(ui::rems(0.5f))
      .rounded(ui::px(6 * z))
      .border_1()
      .border_color(theme::to_ui(colors->line()))
      .bg(theme::to_ui(colors->panel()))
      .text_color(theme::to_ui(colors->fg()))
      .text_size(ui::px(13 * z))
      .truncate()
      .child(ui::text(item_.label ? *item_.label : std::string()));
}

namespace sidebar {

ui::AnyView build_drag_ghost(const ui::WeakView<Sidebar>& sidebar, const SidebarDragItem& item, ui::App& app) {
  return app.new_view<DragGhost>([&](ui::Context<DragGhost>&) { return DragGhost(sidebar, item); });
}

}  // namespace sidebar
}  // namespace views
