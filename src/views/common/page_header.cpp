#include "views/blocks/ui/framework_names.hpp"
#include "views/common/page_header.hpp"

#include <algorithm>

#include "core/text.hpp"

#include "views/blocks/chrome.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/rows.hpp"
#include "views/menu/page_link.hpp"

namespace views::ui {

namespace {

// A crumb before the last with a name this short keeps it whole ("Home", "Issues"): cut, it would
// say nothing, and it costs the page's own name only a few letters.
constexpr std::size_t kShortCrumbChars = 10;

bool is_short_crumb(const BreadcrumbItem& crumb) { return core::utf8_char_count(ui::shown_name(crumb.label)) <= kShortCrumbChars; }

ui::AnyElement crumb_chevron(const ui::Look& look) {
  return ui::AnyElement(ui::make_icon("chevron", look.zoomed(14), ui::hsla(look.c().fg_faint())));
}

// A crumb's label, clickable, without the chevron before it.
ui::AnyElement crumb_label(const ui::Look& look, BreadcrumbItem crumb, std::size_t index, bool is_last) {
  const auto& c = look.c();
  std::string shown = ui::shown_name(std::move(crumb.label));
  auto label = ui::div()
                   .id("crumb-" + std::to_string(index) + "-" + shown)
                   .min_w(ui::px(0))
                   .text_color(ui::hsla(is_last ? c.fg() : c.fg_subtle()))
                   .child(ui::text(shown));
  if (is_last) label = std::move(label).truncate();
  // The crumbs before the last keep their width up to a bound: a name of any length from the host
  // is cut there instead of pushing the last crumb out of the header.
  else label = std::move(label).max_w(look.px(320)).truncate().hover(ui::HoverStyle().text_color(ui::hsla(c.fg())));
  if (crumb.action) label = std::move(label).cursor_pointer();
  return page_link::make_crumb_link(ui::AnyElement(std::move(label)), std::move(crumb.location), std::move(shown),
                                    std::move(crumb.action));
}

}  // namespace

ui::Div render_header_crumb(ui::App& app, BreadcrumbItem crumb, std::size_t index, std::size_t last) {
  const ui::Look look(app);
  const bool is_last = index == last;
  // Short of room a crumb cuts its name with "…" rather than being clipped mid-letter.
  auto row = ui::div().flex_row().items_center().gap(look.px(6));
  if (is_last) row = std::move(row).min_w(ui::px(0));
  else row = std::move(row).flex_none();
  if (index > 0) row = std::move(row).child(crumb_chevron(look));
  return std::move(row).child(crumb_label(look, std::move(crumb), index, is_last));
}

ui::Div render_page_header(ui::App& app, std::vector<BreadcrumbItem> crumbs, ui::AnyElement middle, ui::AnyElement actions,
                           ui::AnyElement status) {
  const ui::Look look(app);
  const auto& c = look.c();
  const std::size_t last = crumbs.empty() ? 0 : crumbs.size() - 1;
  // The trail clips what does not fit, so a long name never pushes the header's actions out of
  // the window. The crumbs before the last stand in a row of their own that gives way first, so
  // that the page's own name stays while there is room for any of it.
  auto trail = ui::div().flex_row().min_w(ui::px(0)).overflow_hidden().items_center().font_weight(500);
  // The chevron before the last crumb and the gap after it go with them, so that neither is left
  // before a name alone. Short crumbs alone before the last do not give way: the page's own name
  // is cut first.
  if (crumbs.size() > 1) {
    const bool all_short = std::all_of(crumbs.begin(), crumbs.begin() + static_cast<std::ptrdiff_t>(last), is_short_crumb);
    auto before = ui::div().flex_row().overflow_hidden().items_center().gap(look.px(6));
    before = all_short ? std::move(before).flex_none() : std::move(before).min_w(ui::px(0));
    before.child_elements().reserve(last + 1);
    for (std::size_t i = 0; i < last; ++i) before = std::move(before).child(render_header_crumb(app, std::move(crumbs[i]), i, last));
    trail = std::move(trail).child(
        std::move(before).child(ui::div().flex_none().flex_row().items_center().mr(look.px(6)).child(crumb_chevron(look))));
  }
  if (!crumbs.empty())
    trail = std::move(trail).child(ui::div().flex_row().items_center().min_w(ui::px(0)).flex_shrink(0.001f).child(
        crumb_label(look, std::move(crumbs[last]), last, true)));
  auto left = ui::div().flex_row().min_w(ui::px(0)).items_center().gap(ui::rems(0.75f)).child(std::move(trail));
  if (middle) {
    left = std::move(left).child(
        ui::div().flex_row().flex_none().items_center().gap(ui::rems(0.5f)).child(std::move(middle)));
  }
  // The crumbs give way only once a status has none left to give: theirs is the page's name.
  if (status) left = std::move(left).flex_shrink(0.001f);
  auto bar = ui::div()
                 .h(look.px(45))
                 .flex_none()
                 .flex_row()
                 .items_center()
                 .justify_between()
                 .gap(ui::rems(0.75f))
                 .border_b(1)
                 .border_color(ui::hsla(c.panel_line()))
                 .pl(look.px(48))
                 .pr(look.px(ui::context_toggle_visible(app) ? 44 : 8))
                 .child(std::move(left));
  if (status) {
    bar = std::move(bar).child(ui::div().id("page-header-status").ml_auto().min_w(ui::px(0)).flex_row().items_center()
                                   .overflow_hidden().child(std::move(status)));
  }
  if (actions) {
    bar = std::move(bar).child(
        ui::div().flex_row().flex_none().items_center().gap(ui::rems(0.25f)).child(std::move(actions)));
  }
  return bar;
}

}  // namespace views::ui

namespace views::ui {

ui::BreadcrumbItem make_breadcrumb(std::string label, PageLocation target, OpenCrumbTarget open) {
  auto action = [open = std::move(open), target](ui::Window& window, ui::App& app) { open(window, app, target); };
  return ui::BreadcrumbItem(std::move(label), std::move(action), std::move(target));
}

}  // namespace views::ui
