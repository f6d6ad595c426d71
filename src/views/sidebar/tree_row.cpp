#include "views/sidebar/tree_row.hpp"

#include <algorithm>

#include "views/blocks/group_hover.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/rows.hpp"
#include "views/blocks/segments.hpp"
#include "views/blocks/tips.hpp"
#include "views/sidebar/sidebar.hpp"

namespace views::sidebar {

using ui::hsla;
using ui::Look;

TreeRow TreeRow::set_trailing(std::vector<ui::AnyElement> elements) && {
  trailing = std::move(elements);
  return std::move(*this);
}

float tree_row_action_reserve(std::size_t actions) {
  const std::size_t n = std::min<std::size_t>(actions, 4);
  return n == 0 ? 0.0f : 24.0f * static_cast<float>(n) + 4.0f;
}

std::string tree_row_group(std::string_view id) {
  std::string out = "tree-row.";
  out += id;
  return out;
}

ui::AnyElement Sidebar::render_tree_row_action(ui::App& app, TreeRowAction action, std::size_t index,
                                               std::string_view row_id, ui::WeakView<Sidebar> sidebar) {
  const Look look(app);
  const auto& c = look.c();
  std::string id(row_id);
  id += ".action.";
  id += std::to_string(index);
  auto button = ui::div()
                    .id(id)
                    .flex_none()
                    .flex_row()
                    .items_center()
                    .justify_center()
                    .size(look.px(20))
                    .rounded(look.px(4))
                    .bg(hsla(c.hover()))
                    .hover(ui::HoverStyle().bg(hsla(c.control_active())))
                    .cursor_pointer()
                    .child(ui::make_icon(action.icon, look.zoomed(12), hsla(action.danger ? c.danger() : c.fg_subtle())));
  if (action.on_click) {
    // The listener keeps the weak handle of the sidebar; the button stops each click before handing
    // it on, since the row under the button has a click of its own: only the button's is taken, even
    // when the sidebar is gone and the listener does nothing.
    views::ui::StoredClick stored = SidebarClickListener(
        std::move(sidebar), [f = action.on_click](Sidebar& s, const ui::ClickEvent&, ui::Window& w,
                                                  ui::Context<Sidebar>& cx) { (*f)(s, w, cx); });
    button = std::move(button).on_click([stored = std::move(stored)](const ui::ClickEvent& e, ui::Window& w, ui::App& a) {
      views::ui::forward_click(stored, e, w, a, true);
    });
  }
  return ui::TipDiv(std::move(button), std::move(id), ui::kit::text_tooltip(std::move(action.label)),
                        ui::TipRule::Element);
}

namespace {
// The narrowest a row's detail text is cut to before it is left out.
constexpr float kDetailMinWidth = 36.0f;
// The narrowest a label that gives way to its detail is cut to: a couple of letters and "…".
constexpr float kLabelMinWidth = 24.0f;

// A one-line box whose text, squeezed below its least width, wraps past the empty item that holds
// the box's first line onto a line the box never shows: it goes whole instead of ending in "…".
ui::Div one_line_or_none(const Look& look) {
  return ui::div()
      .min_w(ui::px(0))
      .h(look.px(20))
      .overflow_hidden()
      .flex_row()
      .flex_wrap()
      .items_center()
      .child(ui::div().flex_none().w(ui::px(0)).h(look.px(20)));
}
}  // namespace

ui::AnyElement Sidebar::render_tree_row(ui::App& app, TreeRow row, ui::WeakView<Sidebar> sidebar) {
  const Look look(app);
  const auto& c = look.c();
  const std::string group = tree_row_group(row.id);
  const std::size_t n = std::min<std::size_t>(row.actions.size(), 4);
  row.actions.resize(n);

  auto labels = ui::div().flex_1().min_w(ui::px(0)).flex_row().items_center().gap(ui::rems(0.5f));
  if (row.dim) labels = std::move(labels).opacity(0.6f);
  // The icon's slot keeps its size when a narrow sidebar squeezes the row, whatever the caller
  // built the icon from; without an icon the slot is empty.
  auto slot = ui::div().flex_none().flex_row().items_center();
  if (row.icon) slot = std::move(slot).child(std::move(row.icon));
  labels = std::move(labels).child(std::move(slot));
  const bool detail_first = row.detail_first && row.detail.has_value();
  // A row whose detail comes first holds its label and detail in a box of their own, the gap
  // between them the label's: a label cut down to a few letters goes whole (onto a line its box
  // never shows) rather than leaving a lone "…", and takes its gap with it for the detail.
  auto pair = ui::div().flex_1().min_w(ui::px(0)).flex_row().items_center();
  if (detail_first) {
    // The label takes what the detail leaves, which is at least half the pair.
    pair = std::move(pair).child(one_line_or_none(look).flex_1().child(ui::make_truncated_text(std::move(row.label))
                                                .min_w(look.px(kLabelMinWidth))
                                                .mr(ui::rems(0.5f))));
    if (row.badge)
      pair = std::move(pair).child(
          ui::div().flex_none().mr(ui::rems(0.5f)).flex_row().items_center().justify_center().child(std::move(row.badge)));
  } else {
    labels = std::move(labels).child(ui::make_truncated_text(std::move(row.label)));
    if (row.badge)
      labels = std::move(labels).child(ui::div().flex_none().flex_row().items_center().justify_center().child(std::move(row.badge)));
  }
  if (row.detail) {
    // Cut with "…" down to a few letters; narrower than that it goes whole, so that a squeezed
    // row never ends in a bare "…". A detail shorter than those few letters keeps no more room
    // than it needs.
    ui::Font font;
    font.weight = ui::FontWeight{400};
    const float least = std::min(look.zoomed(kDetailMinWidth),
                                 std::ceil(app.text_system().line_width(*row.detail, font, look.z * 12)));
    auto box = one_line_or_none(look).ml_auto().justify_end();
    // A detail that comes first takes the room it needs up to half of what it shares with the
    // label, and keeps it: both stay readable, the detail cut with "…" past its half rather than
    // leaving the label a bare "…" (or nothing). An ordinary one takes at most 45 % and gives way
    // before the label.
    box = detail_first ? std::move(box).flex_none().max_w(ui::relative(0.5f))
                       : std::move(box).max_w(ui::relative(0.45f)).flex_shrink(3);
    box = std::move(box).child(ui::text(std::move(*row.detail))
                         .min_w(ui::px(least))
                         .flex_shrink(1)
                         .truncate()
                         .text_size(look.px(12))
                         .font_weight(400)
                         .text_color(hsla(c.fg_faint())));
    if (detail_first) labels = std::move(labels).child(std::move(pair).child(std::move(box)));
    else labels = std::move(labels).child(std::move(box));
  }

  auto el = ui::build_list_row(app, row.id).group(group);
  if (row.selected) el = std::move(el).bg(hsla(c.hover())).text_color(hsla(c.fg()));
  el = std::move(el).child(std::move(labels));
  if (!row.trailing.empty()) {
    auto trailing = ui::div().flex_none().flex_row().items_center().gap(ui::rems(0.25f));
    if (row.dim) trailing = std::move(trailing).opacity(0.6f);
    trailing = std::move(trailing).children(std::move(row.trailing));
    el = std::move(el).child(std::move(trailing));
  }
  if (n > 0) {
    // While the pointer is over the row it gives up the buttons' room at its right end, so the
    // label and the detail end in "…" before them rather than cut under them.
    el = ui::pad_on_group_hover(app, std::move(el), group, tree_row_action_reserve(n));
    auto strip = ui::div()
                     .id(row.id + ".actions")
                     .absolute()
                     .top(ui::px(0))
                     .bottom(ui::px(0))
                     .right(look.px(4))
                     .flex_row()
                     .items_center()
                     .gap(look.px(4))
                     .opacity(0)
                     .group_hover(group, ui::HoverStyle().opacity(1));
    for (std::size_t i = 0; i < n; ++i) strip = std::move(strip).child(render_tree_row_action(app, std::move(row.actions[i]), i, row.id, sidebar));
    el = std::move(el).child(std::move(strip));
  }
  if (row.tooltip) return ui::set_text_tooltip(std::move(el), row.id, std::move(*row.tooltip));
  return el;
}

}  // namespace views::sidebar
