#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"
#include "views/page_location.hpp"

// The header bar every page shows at its top, with its breadcrumbs.
namespace views::ui {

// One breadcrumb of a page header: its title, the page it stands for (none: it stands for no
// page) and what a click on it does (none: a click opens the page, when there is one).
struct BreadcrumbItem {
  BreadcrumbItem(std::string label, std::function<void(ui::Window&, ui::App&)> action = {},
        std::optional<PageLocation> location = std::nullopt)
      : label(std::move(label)), action(std::move(action)), location(std::move(location)) {}
  std::string label;
  std::function<void(ui::Window&, ui::App&)> action;
  std::optional<PageLocation> location;
};

// One crumb: after the first a "chevron"; the label "crumb-<index>-<label>", `fg` for the last
// and `fg-subtle` (turning `fg` on hover) for the others; a hand pointer over one with an action;
// clickable, and with a page dragged as that page, through `page_link::make_crumb_link`.
ui::Div render_header_crumb(ui::App& app, BreadcrumbItem crumb, std::size_t index, std::size_t last);

// The 45 × zoom bar at the top of a page: the crumbs (and a middle element) at the left, the
// actions at the right, a rule below. A page with no middle element or no actions passes an empty
// `ui::AnyElement()`: an empty box would still take its gap from the crumbs. A `status` (a line of
// the page's state, "Updated 5 minutes ago") stands just before the actions; short of room it
// gives way first, cut with "…" (the status cuts its own text), so that the page's name keeps its
// room.
ui::Div render_page_header(ui::App& app, std::vector<BreadcrumbItem> crumbs, ui::AnyElement middle, ui::AnyElement actions,
                           ui::AnyElement status = ui::AnyElement());

}  // namespace views::ui

namespace views::ui {

// Opens a crumb's page the way its page does (in place, through the page's own event).
using OpenCrumbTarget = std::function<void(ui::Window&, ui::App&, const PageLocation&)>;

// The header crumb of a (label, page) pair: the page is kept as the page the crumb stands for
// (dragged as it, opened in a new tab by a middle click or its menu) and a click hands it to `open`.
ui::BreadcrumbItem make_breadcrumb(std::string label, PageLocation target, OpenCrumbTarget open);

}  // namespace views::ui
