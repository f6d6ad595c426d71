/*
 * Builds the row of linked crumbs above a tab and works out which saved page each crumb opens. The
 * trail is laid out in one pass over the crumbs: chevron, icon and label are added in that order,
 * then the label is wrapped in a page link. Both the link's target and the click handler come from
 * the same crumb, with the space id supplied by the context for tab and pane crumbs.
 */
#include "views/workbench/detail/breadcrumb.hpp"

#include <cmath>

#include <fmt/format.h>

#include "views/blocks/entity_icon.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/rows.hpp"
#include "views/menu/page_link.hpp"

namespace views::workbench {

using ui::hsla;

std::optional<records::SavedPage> crumb_page(const Crumb& crumb, const std::string& space_id) {
  switch (crumb.kind) {
    case Crumb::Kind::Ancestor: return records::saved_page::Space{crumb.id, std::nullopt, std::nullopt};
    case Crumb::Kind::Space:
      // A space crumb without an id has no page to name, so its link gets no target.
      if (crumb.id.empty()) return std::nullopt;
      return records::saved_page::Space{crumb.id, std::nullopt, std::nullopt};
    case Crumb::Kind::Tab: return records::saved_page::Space{space_id, crumb.id, std::nullopt};
    case Crumb::Kind::Pane: return records::saved_page::Space{space_id, crumb.id, crumb.pane_id};
  }
  // Reached by a kind the switch does not list, such as a branch crumb.
  return std::nullopt;
}

std::vector<ui::AnyElement> render_breadcrumb_trail(ui::App& app, std::vector<Breadcrumb> crumbs,
                                                    const TrailContext& context) {
  const ui::Look look(app);
  const auto& c = look.c();
  std::vector<ui::AnyElement> out;
  out.reserve(crumbs.size());
  // An empty trail must not compute size() - 1, which would wrap round to a huge unsigned value.
  const std::size_t last = crumbs.empty() ? 0 : crumbs.size() - 1;
  // A crumb between the ends comes down no narrower than its chevron, its icon and a whole "…":
  // narrower, what was left of the ellipsis read as a crumb named ".".
  ui::Font font;
  font.weight = ui::FontWeight{ui::FontWeight::kMedium};
  // The ellipsis is measured at size 14 before zoom, rounded up to a whole pixel so it is not cut,
  // and only then zoomed.
  const float ellipsis = std::ceil(app.text_system().line_width("…", font, 14)) * look.z;
  for (std::size_t i = 0; i < crumbs.size(); ++i) {
    Breadcrumb& b = crumbs[i];
    auto item = ui::div().flex_row().items_center().gap(look.px(6));
    // The middle of a long trail gives way first; its two ends stay whole.
    if (i == 0 || i == last) item = std::move(item).flex_none().max_w(ui::relative(1));
    else {
      const float icon = b.icon == Breadcrumb::Icon::None ? 0.0f : look.zoomed(14 + 6);
      // The sum is left padding 6, chevron 14 and gap 6, then 20 more for an icon and its gap.
      // With an icon the crumb therefore keeps 46 pixels before zoom, plus the ellipsis. Changing
      // the gap or the icon size below means changing this sum too.
      item = std::move(item).min_w(ui::px(look.zoomed(6 + 14 + 6) + icon + ellipsis)).overflow_hidden();
    }
    if (i > 0)
      item = std::move(item).pl(look.px(6)).child(ui::make_icon("chevron", look.zoomed(14), hsla(c.fg_faint())));
    if (b.icon == Breadcrumb::Icon::Branch) {
      item = std::move(item).child(ui::make_icon("branch", look.zoomed(14), hsla(c.fg_subtle())));
    } else if (b.icon == Breadcrumb::Icon::Entity) {
      if (auto entry = entity_icon::lookup_icon_entry(app, b.entity))
        item = std::move(item).child(entity_icon::render_icon(app, *entry, look.zoomed(14)));
    }
    const bool is_last = i == last;
    const std::string id = fmt::format("crumb-{}", i);
    auto label = ui::div()
                     .id(id)
                     .min_w(ui::px(i == 0 || is_last ? 0.0f : ellipsis))
                     .cursor_pointer()
                     .truncate()
                     .text_color(hsla(is_last ? c.fg() : c.fg_subtle()))
                     .child(ui::text(ui::shown_name(b.crumb.label)));
    if (!is_last) label = std::move(label).hover(ui::HoverStyle().text_color(hsla(c.fg())));
    // The handler runs on a later click, when the crumbs passed in are gone, so it holds its own
    // copies. An empty `open` makes the click do nothing here.
    auto open = [open = context.open, crumb = b.crumb](ui::Window& w, ui::App& a) {
      if (open) open(crumb, w, a);
    };
    const std::string title = ui::shown_name(b.crumb.label);
    item = std::move(item).child(page_link::make_page_link_with_action(
        id + "-link", ui::AnyElement(std::move(label)), crumb_page(b.crumb, context.space_id), title, std::move(open)));
    out.emplace_back(std::move(item));
  }
  return out;
}

}  // namespace views::workbench
