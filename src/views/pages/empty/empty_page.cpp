/*
 * Draws a header bar that holds the stored title, scaled by the UI zoom factor, above an otherwise
 * blank page. The same view can be pointed at another location without being rebuilt.
 */
#include "views/pages/empty/empty_page.hpp"

#include "theme/kit.hpp"
#include "theme/theme.hpp"

namespace views::pages {

void EmptyPage::show(PageLocation location, std::string title, ui::Context<EmptyPage>& cx) {
  location_ = std::move(location);
  title_ = std::move(title);
  // render reads title_ afresh, so the new title needs this redraw request to reach the screen.
  cx.notify();
}

ui::AnyElement EmptyPage::render(ui::Window&, ui::Context<EmptyPage>& cx) {
  const auto colors = theme::get_or_build_current(cx.app());
  const float z = theme::ui_zoom_factor(cx.app());
  return ui::div()
      .id("page")
      .size_full()
      .flex_col()
      .child(ui::div()
                 .id("page-header")
                 .flex_row()
                 .items_center()
                 .h(ui::px(44 * z))
                 .pl(ui::px(48 * z))
                 .pr(ui::px(48 * z))
                 .border_b(1)
                 .border_color(theme::to_ui(colors->panel_line()))
                 .text_size(ui::px(14 * z))
                 .font_semibold()
                 .child(ui::div().id("page-title").child(ui::text(title_).truncate())));
}

}  // namespace views::pages
