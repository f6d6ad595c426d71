/*
 * Builds a row of choices in which each segment handles its own clicks, while the caller holds the
 * selection. The row packs the shared settings into one SegmentContext and renders the items in
 * order; each segment compares its index with the selected one to pick its look. A left click
 * reports the index through the shared callback, and the item's menu opens from a right press or
 * from the button on the selected segment. Nothing here changes the selection: the caller has to
 * render again with a new index.
 */
#include "views/blocks/segments.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include "core/unicode_case.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"

namespace views::ui {
namespace {

std::vector<ui::BoxShadow> small_shadow() {
  return {ui::BoxShadow{{0, 1}, 3, 0, ui::hsla(0, 0, 0, 0.1f)}, ui::BoxShadow{{0, 1}, 2, -1, ui::hsla(0, 0, 0, 0.1f)}};
}

}  // namespace

// Lowering comes first, then each space becomes a dash, so "By State" under "agents-sort" gives
// "agents-sort-by-state". Labels that differ only in case, or in a space against a dash, give the
// same id, so labels within one prefix must differ in more than that.
std::string segment_element_id(std::string_view prefix, std::string_view label) {
  std::string slug = core::to_lower_unicode(label);
  for (char& c : slug)
    if (c == ' ') c = '-';
  std::string out(prefix);
  out += '-';
  out += slug;
  return out;
}

ui::AnyElement render_segment(ui::App& app, const SegmentContext& context, std::size_t index, SegmentItem item) {
  const Look look(app);
  const auto& c = look.c();
  // The group ties the segment to its "more" button, which is drawn at opacity 0 and appears while
  // the pointer is anywhere over the group. It is named by index, apart from the element id, which
  // comes from the label.
  const std::string group = context.id_prefix + "-segment-" + std::to_string(index);
  const bool selected = index == context.selected;
  // Requiring a menu here is what lets on_more_menu_click call through the pointer without testing
  // it.
  const bool more = item.menu && item.show_more && selected;

  auto seg = ui::div()
                 .id(segment_element_id(context.id_prefix, item.label))
                 .group(group)
                 .h(look.px(24))
                 .pl(ui::rems(0.5f))
                 .pr(more ? look.px(3) : ui::rems(0.5f))
                 .flex_row()
                 .items_center()
                 .gap(ui::rems(0.25f))
                 .rounded(look.px(6))
                 .cursor_pointer()
                 .font_weight(500)
                 // A control with too little room is cut by its holder; a label never breaks.
                 .whitespace_nowrap();
  // The zero minimum width lets segments that share a full row shrink below the width of their
  // labels.
  if (context.fill) seg = std::move(seg).flex_1().min_w(ui::px(0)).justify_center();
  if (selected) seg = std::move(seg).bg(hsla(c.control())).text_color(hsla(c.fg())).shadow(small_shadow());
  else seg = std::move(seg).text_color(hsla(c.fg_subtle())).hover(ui::HoverStyle().text_color(hsla(c.fg_muted())));

  if (item.icon) seg = std::move(seg).child(make_icon(*item.icon, look.zoomed(12), hsla(selected ? c.fg() : c.fg_subtle())));
  seg = std::move(seg).child(ui::text(item.label));
  if (item.count) {
    seg = std::move(seg).child(
        ui::div().ml(look.px(2)).text_color(hsla(c.fg_faint())).child(ui::text(std::to_string(*item.count))));
  }
  if (more) {
    const float z = look.z;
    seg = std::move(seg).child(
        ui::div()
            .id(context.id_prefix + "-more-" + std::to_string(index))
            .size(look.px(18))
            .ml(look.px(2))
            .flex_row()
            .items_center()
            .justify_center()
            .rounded(look.px(4))
            .opacity(0)
            .group_hover(group, ui::HoverStyle().opacity(1))
            .hover(ui::HoverStyle().bg(hsla(c.hover())))
            .child(make_icon("more", look.zoomed(12), hsla(c.fg_subtle())))
            .on_click([menu = item.menu, z](const ui::ClickEvent& e, ui::Window& w, ui::App& a) {
              on_more_menu_click(menu, z, e, w, a);
            }));
  }
  if (item.menu) {
    // The handler keeps its own share of the menu, as item ends with this call. A right press has
    // no separate release point, so its position serves as both the opening point and the press.
    seg = std::move(seg).on_mouse_down(ui::MouseButton::Right, [menu = item.menu](const ui::MouseDownEvent& e, ui::Window& w, ui::App& a) {
      w.stop_propagation();
      (*menu)(e.position, e.position, w, a);
    });
  }
  // The chosen segment's click reaches its step too: the step decides whether anything changes.
  seg = std::move(seg).on_click([on_select = context.on_select, index](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
    if (on_select) (*on_select)(index, w, a);
  });
  return seg;
}

// The menu pointer must not be null and must hold a function. Propagation is stopped before the
// menu runs, so that the click does not also reach the segment's on_select. At zoom 1.5 a release
// at y = 100 opens the menu at y = 112.
void on_more_menu_click(const std::shared_ptr<const SegmentMenu>& menu, float zoom, const ui::ClickEvent& event,
                        ui::Window& window, ui::App& app) {
  window.stop_propagation();
  (*menu)(ui::Point{event.up.position.x, event.up.position.y + 8 * zoom},
          event.keyboard ? std::nullopt : std::optional(event.down.position), window, app);
}

// With stop_first the click is stopped even when no callback is stored, so a button without an
// action still shields the row under it.
void forward_click(const StoredClick& stored, const ui::ClickEvent& event, ui::Window& window, ui::App& app,
                   bool stop_first) {
  if (stop_first) window.stop_propagation();
  if (stored) stored(event, window, app);
}

ui::Div render_segmented_control(ui::App& app, std::string id_prefix, std::vector<SegmentItem> items,
                                 std::size_t selected, bool fill, SegmentSelect on_select) {
  const Look look(app);
  const auto& c = look.c();
  // The callback is moved into one shared object that the segments' click handlers copy a pointer
  // to. This lets the handlers outlive context, which is local to this call.
  SegmentContext context{std::move(id_prefix), selected, fill, std::make_shared<const SegmentSelect>(std::move(on_select))};
  auto row = ui::div()
                 .flex_row()
                 .items_center()
                 .gap(look.px(2))
                 .rounded(look.px(8))
                 .border_1()
                 .border_color(hsla(c.line()))
                 .bg(hsla(c.app()))
                 .p(look.px(1))
                 .text_size(look.px(12));
  row = fill ? std::move(row).w_full() : std::move(row).flex_none();
  row.child_elements().reserve(items.size());
  // Each item is moved out once, so items holds only moved-from entries after the loop.
  for (std::size_t i = 0; i < items.size(); ++i) row = std::move(row).child(render_segment(app, context, i, std::move(items[i])));
  return row;
}

}  // namespace views::ui
