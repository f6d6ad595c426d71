#include "views/common/page_header.hpp"

#include "views/blocks/chrome.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/rows.hpp"
#include "views/menu/page_link.hpp"

namespace views::common {

ui::Div render_header_crumb(ui::App& app, Crumb crumb, std::size_t index, std::size_t last) {
  const blocks::Look look(app);
  const auto& c = look.c();
  const bool is_last = index == last;
  auto row = ui::div().flex_row().items_center().gap(look.px(6));
  if (is_last) row = std::move(row).min_w(ui::px(0));
  else row = std::move(row).flex_none();
  if (index > 0) row = std::move(row).child(blocks::make_icon("chevron", look.zoomed(14), blocks::hsla(c.fg_faint())));
  std::string shown = blocks::shown_name(std::move(crumb.label));
  auto label = ui::div()
                   .id("crumb-" + std::to_string(index) + "-" + shown)
                   .text_color(blocks::hsla(is_last ? c.fg() : c.fg_subtle()))
                   .child(ui::text(shown));
  if (is_last) label = std::move(label).min_w(ui::px(0)).truncate();
  // The crumbs before the last keep their width up to a bound: a name of any length from the host
  // is cut there instead of pushing the last crumb out of the header.
  else label = std::move(label).max_w(look.px(320)).truncate().hover(ui::HoverStyle().text_color(blocks::hsla(c.fg())));
  if (crumb.action) label = std::move(label).cursor_pointer();
  return std::move(row).child(page_link::make_crumb_link(ui::AnyElement(std::move(label)), std::move(crumb.location),
                                                         std::move(shown), std::move(crumb.action)));
}

ui::Div render_page_header(ui::App& app, std::vector<Crumb> crumbs, ui::AnyElement middle, ui::AnyElement actions) {
  const blocks::Look look(app);
  const auto& c = look.c();
  const std::size_t last = crumbs.empty() ? 0 : crumbs.size() - 1;
  // The trail clips what does not fit (crumbs before the last keep their width), so a long name
  // never pushes the header's actions out of the window.
  auto trail = ui::div().flex_row().min_w(ui::px(0)).overflow_hidden().items_center().gap(look.px(6)).font_weight(500);
  trail.child_elements().reserve(crumbs.size());
  for (std::size_t i = 0; i < crumbs.size(); ++i) trail = std::move(trail).child(render_header_crumb(app, std::move(crumbs[i]), i, last));
  auto left = ui::div().flex_row().min_w(ui::px(0)).items_center().gap(ui::rems(0.75f)).child(std::move(trail));
  if (middle) {
    left = std::move(left).child(
        ui::div().flex_row().flex_none().items_center().gap(ui::rems(0.5f)).child(std::move(middle)));
  }
  auto bar = ui::div()
                 .h(look.px(45))
                 .flex_none()
                 .flex_row()
                 .items_center()
                 .justify_between()
                 .gap(ui::rems(0.75f))
                 .border_b(1)
                 .border_color(blocks::hsla(c.panel_line()))
                 .pl(look.px(48))
                 .pr(look.px(blocks::context_toggle_visible(app) ? 44 : 8))
                 .child(std::move(left));
  if (actions) {
    bar = std::move(bar).child(
        ui::div().flex_row().flex_none().items_center().gap(ui::rems(0.25f)).child(std::move(actions)));
  }
  return bar;
}

}  // namespace views::common
