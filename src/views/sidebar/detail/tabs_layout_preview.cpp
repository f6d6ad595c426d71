/*
 * Draws the small picture of a tab's pane layout that appears as a tooltip. `make_layout_preview`
 * obtains the pane rectangles as fractions of the tab and copies what each tile shows into plain
 * entries. `LayoutPreview::build_tooltip` keeps those entries, and each time it is called creates
 * a view whose `render` scales them to the miniature's size. The entries own their data, so the
 * preview does not depend on the tab record after they are made.
 */
#include "views/sidebar/detail/tabs_layout_preview.hpp"

#include <algorithm>
#include <variant>

#include "views/blocks/code_view.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/ui/logos.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/status.hpp"
#include "views/blocks/tips.hpp"
#include "views/blocks/ui/tooltips.hpp"
#include "views/model/agent_status/agent_status.hpp"
#include "views/sidebar/detail/tab_rows.hpp"
#include "views/blocks/ui/children.hpp"

namespace views::sidebar {

// The result follows the order of `places`. A place whose pane is not in `panes` is left out and
// its area stays blank. Each rectangle points into `panes`, which must outlive the result.
std::vector<records::PaneRect> pair_pane_rects(const std::vector<views::workbench::PanePlacement>& places,
                                               const std::vector<records::PaneSummary>& panes,
                                               const std::optional<std::string>& current_pane_id) {
  std::vector<records::PaneRect> out;
  out.reserve(places.size());
  for (const auto& place : places) {
    const auto pane = std::ranges::find(panes, place.pane_id, &records::PaneSummary::id);
    if (pane == panes.end()) continue;
    // Without a current pane id no rectangle is current, and a pane that reports no activity does
    // not compare equal to Blocked.
    out.push_back(records::PaneRect{place.rect.x, place.rect.y, place.rect.w, place.rect.h, &*pane,
                                    current_pane_id && *current_pane_id == pane->id,
                                    pane->activity == records::AgentActivity::Blocked});
  }
  return out;
}

}  // namespace views::sidebar

namespace records {

namespace {
// A host's ratio past 0..1 would put a pane outside the tab's drawing and its sibling at a
// negative size: the drawing holds each split's ratio within its bounds.
void hold_ratios_in_bounds(PaneLayout& layout) {
  // A layout that is not a split ends the recursion.
  auto* split = std::get_if<PaneLayout::Split>(&layout);
  if (!split) return;
  // A ratio of 1.4 becomes 1 and one of -0.2 becomes 0, so neither half gets a negative size.
  split->ratio = std::clamp(split->ratio, 0.0f, 1.0f);
  hold_ratios_in_bounds(*split->first);
  hold_ratios_in_bounds(*split->second);
}
}  // namespace

std::vector<PaneRect> TabSummary::pane_rectangles(const PaneLayout& layout, const std::vector<PaneSummary>& panes,
                                                  const std::optional<std::string>& current_pane_id) {
  PaneLayout held = layout;
  // Must run before the geometry is collected, since the rectangles are computed from these
  // ratios.
  hold_ratios_in_bounds(held);
  std::vector<PaneLayout::PanePlacement> places;
  std::vector<PaneLayout::SplitPlacement> splits;
  // Measured in a unit square, so positions and sizes come out as fractions of the tab. The split
  // placements are filled in by the same call but are not needed here.
  held.collect_geometry(PaneLayout::Rect{0, 0, 1, 1}, places, splits);
  return views::sidebar::pair_pane_rects(places, panes, current_pane_id);
}

}  // namespace records

namespace views::sidebar::tabs {

namespace {

using ui::hsla;
using ui::Look;

// The miniature's size before `look.px` is applied. The tiles and the drawing that holds them both
// use it, so they scale together.
constexpr float kWidth = 200;
constexpr float kHeight = 120;

}  // namespace

std::vector<LayoutPreviewPane> make_layout_preview(const records::TabSummary& tab,
                                                   const std::optional<std::string>& current_pane_id) {
  // The rectangles point into `tab.panes`, which outlives the loop below.
  const auto rects = records::TabSummary::pane_rectangles(tab.layout, tab.panes, current_pane_id);
  std::vector<LayoutPreviewPane> out;
  out.reserve(rects.size());
  for (const auto& placed : rects) {
    const records::PaneSummary* pane = placed.pane;
    LayoutPreviewPane entry;
    entry.name = records::PaneSummary::make_title_parts(*pane, tab.naming).text;
    if (pane->file) entry.file_path = pane->file->path;
    // Only panes with a tool get a badge state. The others keep the default of the entry.
    if (pane->tool) {
      entry.agent_tool = pane->tool;
      // An agent that reports no activity is classified as Idle.
      const auto state = state::agent_status::classify(pane->activity.value_or(records::AgentActivity::Idle),
                                                       pane->waiting, false);
      entry.badge_state = state::agent_status::state_code(state);
    }
    entry.left = placed.x;
    entry.top = placed.y;
    entry.width = placed.width;
    entry.height = placed.height;
    entry.accent = placed.current;
    entry.tint = placed.blocked;
    out.push_back(std::move(entry));
  }
  return out;
}

// Makes one tile of the miniature, an outer box placed by the pane's fractions around an inner box
// with border, icon and name.
ui::AnyElement render_layout_pane_tile(ui::App& app, const LayoutPreviewPane& pane) {
  const Look look(app);
  const auto& c = look.c();
  // A lambda called on the spot, so that each case can return its own icon: the agent's logo
  // first, then the file's type icon, then the terminal icon.
  ui::AnyElement icon = [&] {
    if (pane.agent_tool) {
      auto logo = ui::make_agent_tool_logo(app, *pane.agent_tool, look.zoomed(14));
      if (pane.badge_state == kNoBadge) return logo;
      auto badge = ui::render_agent_state_icon(app, pane.badge_state, look.zoomed(9));
      // The colour given with the badge follows the ground of the tile. A tinted tile is mostly
      // transparent, so the card's menu colour shows through it, while an untinted one is filled
      // with the app colour.
      return ui::make_icon_with_badge(app, std::move(logo), std::move(badge), hsla(pane.tint ? c.menu() : c.app()),
                                          std::nullopt, 1);
    }
    if (pane.file_path) return ui::AnyElement(code_view::make_file_type_icon(app, *pane.file_path, look.zoomed(14)));
    return ui::AnyElement(ui::make_icon("terminal", look.zoomed(14), hsla(c.fg_subtle())));
  }();
  const ui::Hsla tint = hsla(c.entries[21]);
  ui::Hsla border = pane.tint ? tint : hsla(c.menu_line());
  // Set last, so the accent wins the border. A pane that is both current and blocked has the
  // accent border and still the tinted ground.
  if (pane.accent) border = hsla(c.accent());
  auto inner = ui::div()
                   .size_full()
                   .flex_row()
                   .items_start()
                   .gap(ui::rems(0.25f))
                   .overflow_hidden()
                   .rounded(look.px(4))
                   .border_1()
                   .border_color(border)
                   .bg(pane.tint ? tint.scale_alpha(0.15f) : hsla(c.app()))
                   .py(ui::rems(0.25f))
                   .px(look.px(6))
                   .text_size(look.px(12))
                   .child(std::move(icon))
                   .child(ui::div().min_w(ui::px(0)).text_color(hsla(c.fg_muted())).child(ui::text(pane.name).truncate()));
  // A pane in the right half has left 0.5 and width 0.5, so it starts at 100 and is 100 wide. The
  // padding of 1 keeps the borders of neighbouring tiles from touching.
  return ui::AnyElement(ui::div()
                            .absolute()
                            .left(look.px(pane.left * kWidth))
                            .top(look.px(pane.top * kHeight))
                            .w(look.px(pane.width * kWidth))
                            .h(look.px(pane.height * kHeight))
                            .p(look.px(1))
                            .child(std::move(inner)));
}

ui::AnyElement LayoutPreview::render(ui::Window&, ui::Context<LayoutPreview>& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  // Relative, so that the absolutely placed tiles are measured from its corner and not from the
  // card's.
  auto miniature = ui::div().id("layout-preview-panes").relative().w(look.px(kWidth)).h(look.px(kHeight));
  views::ui::extend_children_from_items(miniature.child_elements(), panes, [&](const LayoutPreviewPane& pane, std::size_t) {
    return render_layout_pane_tile(cx.app(), pane);
  });
  // The name is held to the miniature's width and cut short there, so a long one does not widen
  // the card.
  auto card = ui::div()
                  .id("layout-preview")
                  .flex_col()
                  .gap(look.px(6))
                  .p(ui::rems(0.5f))
                  .rounded(look.px(6))
                  .border_1()
                  .border_color(hsla(c.menu_line()))
                  .bg(hsla(c.menu()))
                  .shadow_lg()
                  .text_size(look.px(12))
                  .font_weight(500)
                  .text_color(hsla(c.fg()))
                  .child(ui::div().max_w(look.px(kWidth)).whitespace_nowrap().overflow_hidden().child(ui::text(name).truncate()))
                  .child(std::move(miniature));
  return ui::AnyElement(std::move(card));
}

// Takes both values by copy or move and stores them in the returned builder, which therefore does
// not depend on the row that made it.
ui::kit::TooltipBuilder LayoutPreview::build_tooltip(std::string name, std::vector<LayoutPreviewPane> panes) {
  return [name = std::move(name), panes = std::move(panes)](ui::Window&, ui::App& app) {
    // While tooltips are hidden (a menu is open over the rows) the preview would cover it.
    if (ui::get_tooltip_hide_flag(app) != 0)
      return ui::AnyView(app.new_view<ui::NoTooltip>([](auto&) { return ui::NoTooltip{}; }));
    // Copies the captured name and panes instead of moving them, so the builder can be called
    // again for the next tooltip.
    return ui::AnyView(app.new_view<LayoutPreview>([&](auto&) { return LayoutPreview{name, panes}; }));
  };
}

}  // namespace views::sidebar::tabs
