// The app tabs.
//
// `app_tabs/` holds the operations on the session's app tabs (`tab_set.hpp`: the current tab
// follows the page shown, new tabs go after the current one or where they are dropped, pinned tabs
// stay in front) and the strip above the page (`strip.hpp`), which the root view draws with two or
// more tabs (`VasdelApp::render_tab_strip`, in `root/navigation/app_tab_actions.cpp`).

#include "views/app_tabs/strip.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "theme/kit.hpp"
#include "ui/kit/tooltip.hpp"
#include "theme/theme.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/drag_chip.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/ui/tab_drop.hpp"
#include "views/blocks/ui/offset_bounds.hpp"
#include "views/blocks/icons.hpp"
#include "views/menu/popup.hpp"

namespace views::app_tabs {

namespace {

// The drop among the chips for the pointer at `x`, kept within [low, high]; past the start of the
// "+" box is the end.
ui::TabDrop drop_at(std::size_t n, const std::vector<ui::Bounds>& boxes, std::optional<ui::Bounds> plus, float x,
                        bool from_this_strip, std::size_t dragged, std::size_t low, std::size_t high) {
  // Only the left edge and width of each chip matter, as the pointer is judged by its x alone. The
  // count of tabs comes from the caller and the slots from the measured boxes, so the two are
  // handed on separately.
  std::vector<ui::TabSlot> slots;
  slots.reserve(boxes.size());
  for (const auto& b : boxes) slots.push_back({b.left(), b.size.width});
  // A "+" box of no width counts as not drawn, just like a missing one. Its left edge would
  // otherwise open an end zone where no button stands.
  const bool end_zone = plus && plus->size.width > 0;
  return ui::tab_drop_index(slots, n, x, from_this_strip, dragged, ui::TabDropRange{low, high}, end_zone,
                                end_zone ? plus->left() : 0.0f);
}

}  // namespace

// Passes `false` and a dragged index of 0, since a page from elsewhere has no chip in the strip to
// leave. With two pinned tabs out of four the range is 2 to 4: at the earliest right after the
// pinned ones, at the latest after the last tab. The kind of the drop is not looked at, so an
// index comes back in every case.
std::size_t page_drop_index(const std::vector<bool>& pinned, const std::vector<ui::Bounds>& boxes,
                            std::optional<ui::Bounds> plus, float x) {
  const std::size_t n = pinned.size();
  // The count doubles as the index of the first unpinned tab, which holds only while the pinned
  // tabs stand in front.
  const std::size_t p = static_cast<std::size_t>(std::count(pinned.begin(), pinned.end(), true));
  return drop_at(n, boxes, plus, x, false, 0, p, n).index;
}

// One overload per payload type gives `page_move` and `page_drop` a single name to call, and the
// compiler picks by the type dragged. When the result is none, both leave their callback uncalled.
std::optional<records::SavedPage> dragged_page(const menu::PageDrag& drag) { return drag.page; }
std::optional<records::SavedPage> dragged_page(const pages::issues::IssueDrag& drag) {
  return records::SavedPage(records::saved_page::Issue{drag.id});
}
// The sidebar decides which of its rows stand for a page; its answer is handed on unchanged.
std::optional<records::SavedPage> dragged_page(const sidebar::SidebarDrag& drag) {
  return sidebar::drag_payload_to_saved_page(drag);
}
std::optional<records::SavedPage> dragged_page(const sidebar::TabPaneRef& drag) {
  return records::SavedPage(records::saved_page::Space{drag.space_id, drag.tab_id, drag.pane_id});
}
// A workbench tab can hold several panes while a saved page names one, so the drag's active pane
// stands for the tab.
std::optional<records::SavedPage> dragged_page(const workbench::TabDrag& drag) {
  return records::SavedPage(records::saved_page::Space{drag.space_id, drag.tab_id, drag.active_pane});
}

std::optional<std::size_t> tab_drop_index(const std::vector<bool>& pinned, std::size_t dragged,
                                          const std::vector<ui::Bounds>& boxes, std::optional<ui::Bounds> plus, float x) {
  const std::size_t n = pinned.size();
  // Must come before `pinned[dragged]`, which would read past the end for a tab that is gone. It
  // covers an empty strip as well.
  if (dragged >= n) return std::nullopt;
  // With two pinned tabs out of four, a pinned one may land at 0 to 2 and any other at 2 to 4.
  // Slot 2 is in both ranges because it lies on the border, after the last pinned tab and before
  // the first unpinned one, so neither kind crosses over.
  const std::size_t p = static_cast<std::size_t>(std::count(pinned.begin(), pinned.end(), true));
  // A pinned tab moves among the pinned ones, any other after them.
  const auto drop = pinned[dragged] ? drop_at(n, boxes, plus, x, true, dragged, 0, p)
                                    : drop_at(n, boxes, plus, x, true, dragged, p, n);
  if (drop.kind == ui::TabDropKind::NoMove) return std::nullopt;
  // The index still counts the dragged tab in its old place. Taking tab 0 of four to slot 3 means
  // before tab 3, and `move_target(0, 3)` turns that into its final index 2.
  return drop.index;
}

// A variable set later goes unnoticed by a thread that has already asked.
bool app_tabs_debug_enabled() {
  // Read once per thread: any value, even an empty one, turns the report on.
  thread_local const bool wanted = std::getenv("VASDEL_DEBUG_APP_TABS") != nullptr;
  return wanted;
}

// Three tabs of which one is pinned, two held slots and no debug state give "dragging=false tabs=3
// unpinned=2 kept=false held=2".
std::string debug_line(const StripInputs& in) {
  const auto unpinned = std::count_if(in.tabs.begin(), in.tabs.end(), [](const StripTab& t) { return !t.pinned; });
  // Falls back to a default state with both flags false, so the line can be built while `debug` is
  // empty.
  const StripInputs::Debug d = in.debug.value_or(StripInputs::Debug{});
  auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
  return "dragging=" + flag(d.dragging) + " tabs=" + std::to_string(in.tabs.size()) +
         " unpinned=" + std::to_string(unpinned) + " kept=" + flag(d.kept) + " held=" + std::to_string(in.held_slots);
}

namespace {

// A number as the report writes an optional one: with its fraction, "812.0".
std::string with_fraction(float v) {
  // The text may come without a point for a whole number, so ".0" is added when nothing marks it
  // as a fraction: 812 becomes "812.0" and 0.5 stays. A text with an exponent, an infinity or a
  // NaN is left alone, as ".0" after it would make no number.
  std::string out = fmt::format("{}", v);
  if (out.find_first_of(".eE") == std::string::npos && out.find("inf") == std::string::npos &&
      out.find("nan") == std::string::npos)
    out += ".0";
  return out;
}

}  // namespace

std::string probe_line(std::string_view summary, const std::vector<ui::Bounds>& chips, ui::Bounds list, float scroll,
                       float max_scroll, ui::Bounds plus) {
  // Stays empty without chips, and then both `last_tab_right` and `gap` are written as None.
  std::optional<float> last_right;
  if (!chips.empty()) last_right = std::round(chips.back().origin.x + chips.back().size.width);
  // Both edges are rounded before the gap is taken, so the gap agrees with the numbers printed
  // beside it. A last chip ending at 812.2 and a "+" starting at 816.4 are reported as 812 and 816
  // with a gap of 4, not 4.2.
  const float plus_left = std::round(plus.origin.x);
  const auto some = [](std::optional<float> v) { return v ? "Some(" + with_fraction(*v) + ")" : std::string("None"); };
  return fmt::format("app tabs: {} tracked={} list=[{}..{}] scroll={} max={} last_tab_right={} plus=[{}..{}] gap={}",
                     summary, chips.size(), std::round(list.origin.x), std::round(list.origin.x + list.size.width),
                     std::round(scroll), std::round(max_scroll), some(last_right), plus_left,
                     std::round(plus.origin.x + plus.size.width),
                     some(last_right ? std::optional<float>(plus_left - *last_right) : std::nullopt));
}

namespace {

// The pointer of a drag move while it is inside the strip's box.
template <typename P>
std::optional<ui::Point> inside_strip(const ui::DragMoveEvent<P>& e) {
  // The box tested is that of the whole strip the handlers hang on, the "+" included, not that of
  // the tab list alone.
  return e.bounds.contains(e.position) ? std::optional(e.position) : std::nullopt;
}

template <typename P>
std::function<void(const ui::DragMoveEvent<P>&, ui::Window&, ui::App&)> page_move(std::shared_ptr<StripInputs> shared) {
  // The handler holds the shared pointer by value, which keeps the inputs alive for as long as the
  // element that carries it, well after `render_tab_strip` has returned.
  return [shared](const ui::DragMoveEvent<P>& e, ui::Window& w, ui::App& a) {
    // The payload is turned into a page on each move. The owner hears of moves outside the strip
    // too, with none for the point, so it can take the drop line away.
    if (auto page = dragged_page(e.drag()); page && shared->on_page_drag_move)
      shared->on_page_drag_move(*page, inside_strip(e), w, a);
  };
}

template <typename P>
std::function<void(const P&, ui::Window&, ui::App&)> page_drop(std::shared_ptr<StripInputs> shared) {
  // The callback gets the page but no position: only the moves before the drop report where the
  // pointer was.
  return [shared](const P& drag, ui::Window& w, ui::App& a) {
    if (auto page = dragged_page(drag); page && shared->on_page_drop) shared->on_page_drop(*page, w, a);
  };
}

}  // namespace

// The chip, its tooltip and menu, in the slot that sizes it in the row.
ui::AnyElement render_app_tab(const StripTab& tab, std::optional<ui::DropMark> drop,
                              const std::shared_ptr<StripInputs>& shared, ui::App& app) {
  // A shorthand for this call only. The handlers below run after it has returned, so they capture
  // `shared` and copies of the tab's fields, never `s` or `tab`.
  const StripInputs& s = *shared;
  const auto colors = theme::get_or_build_current(app);
  // Lengths go through `px` below and grow with this factor: 28 at a zoom of 1.5 gives 42. The
  // icon and text input calls take bare numbers, so there `z` is multiplied in by hand.
  const float z = theme::ui_zoom_factor(app);
  auto c = [](const theme::Color& color) { return theme::to_ui(color); };
  auto px = [z](float v) { return ui::px(v * z); };
  auto chip = ui::div()
                  .id("app-tab-" + tab.id)
                  .group("app-tab-" + tab.id)
                  .relative()
                  .flex_row()
                  .items_center()
                  .gap(px(6))
                  .h(px(28))
                  .rounded(px(6))
                  .text_size(px(12))
                  .font_medium()
                  .cursor_pointer()
                  .bg(c(tab.current ? colors->control_active() : colors->panel()))
                  .text_color(c(tab.current ? colors->fg() : colors->fg_subtle()));
  // The current tab gets no hover colour, which would hide its active one. Each builder call
  // consumes the chip and gives it back, so every step has to assign the result again.
  if (!tab.current) chip = std::move(chip).hover(ui::HoverStyle().bg(c(colors->hover())));
  // A pinned chip is as wide as its icons and never shrinks. An unpinned one starts from 220 and
  // gives way down to 110; the slot at the end of this function repeats these numbers and has to
  // change with them.
  if (tab.pinned) {
    chip = std::move(chip).flex_none().px(px(8));
  } else {
    chip = std::move(chip).flex_basis(px(220)).min_w(px(110)).flex_shrink().pl(px(10)).pr(px(6));
  }
  // The general mark wins when a workspace icon is set as well; with neither, the chip starts with
  // the page icon.
  if (tab.general_mark)
    chip = std::move(chip).child(ui::div()
                                     .id("app-tab-workspace-" + tab.id)
                                     .flex_none()
                                     .size(px(14))
                                     .rounded(px(4))
                                     .flex_row()
                                     .items_center()
                                     .justify_center()
                                     .bg(c(colors->control_active()))
                                     .child(ui::make_icon("general", 10 * z, c(colors->fg_muted()))));
  else if (tab.workspace_icon)
    chip = std::move(chip).child(ui::div()
                                     .id("app-tab-workspace-" + tab.id)
                                     .flex_none()
                                     .child(entity_icon::render_icon(app, *tab.workspace_icon, 14 * z)));
  // `relative` makes this box the anchor for the blocked dot, so the dot follows the icon rather
  // than the chip.
  auto page_icon = ui::div().id("app-tab-icon-" + tab.id).relative().flex_none().child(
      tab.entity ? entity_icon::render_icon(app, *tab.entity, 14 * z)
                 : ui::AnyElement(ui::make_icon(tab.icon, 14 * z, c(tab.current ? colors->fg_muted() : colors->fg_faint()))));
  // The dot is 6 wide and pushed 3 past the icon's top and right edges, so it sits across the
  // corner. Its border takes the chip's resting colour to set it apart from the icon.
  if (tab.blocked)
    page_icon = std::move(page_icon).child(ui::div()
                                               .id("app-tab-blocked-" + tab.id)
                                               .absolute()
                                               .top(px(-3))
                                               .right(px(-3))
                                               .size(px(6))
                                               .rounded_full()
                                               .bg(c(colors->status_blocked()))
                                               .border_1()
                                               .border_color(c(tab.current ? colors->control_active() : colors->panel())));
  chip = std::move(chip).child(std::move(page_icon));
  // Both are needed: with an id but no input the chip keeps showing its title, and `rename_input`
  // is dereferenced below only behind this flag.
  const bool renaming = s.renaming == tab.id && s.rename_input;
  if (renaming) {
    // The input replaces the title: the rest of an unpinned tab, 120 wide on a pinned one.
    auto field = ui::div()
                     .id("app-tab-rename-" + tab.id)
                     .min_w(ui::px(0))
                     .rounded(px(4))
                     .bg(c(colors->panel()))
                     .border_1()
                     .border_color(c(colors->line()))
                     .px(ui::rems(0.25f))
                     .text_size(px(12))
                     .on_key_down([shared, id = tab.id](const ui::KeyDownEvent& e, ui::Window& w, ui::App& a) {
                       // Other keys, Enter among them, pass on untouched.
                       if (e.keystroke.key != "escape") return;
                       // Keeps the Escape that ends the naming from also reaching handlers further
                       // out.
                       w.stop_propagation();
                       // Every callback is tested before its call, here and below, since calling
                       // an empty `std::function` throws.
                       if (shared->on_cancel_rename) shared->on_cancel_rename(id, w, a);
                     })
                     .child(ui::kit::text_input(*s.rename_input).appearance(false).text_size(12 * z));
    // The pinned chip is sized by its content and has no spare room to grow into, hence the fixed
    // width there.
    field = tab.pinned ? std::move(field).w(px(120)).flex_none() : std::move(field).flex_grow();
    chip = std::move(chip).child(std::move(field));
  }
  // A pinned chip gets neither title nor close control; its title is left to the tooltip, and
  // closing to the middle button and the menu.
  if (!tab.pinned) {
    // The least width of 0 lets the title become narrower than its text, without which it would
    // push at the chip's edge instead of being cut.
    if (!renaming) chip = std::move(chip).child(ui::div().flex_grow().min_w(ui::px(0)).truncate().child(ui::text(tab.title)));
    // The close control holds the button; shown while the pointer is over the chip.
    auto button = ui::div()
                      .id("app-tab-close-button-" + tab.id)
                      .size(px(16))
                      .flex_row()
                      .items_center()
                      .justify_center()
                      .rounded(px(4))
                      .cursor_pointer()
                      .hover(ui::HoverStyle().bg(c(colors->hover())))
                      .on_mouse_down(ui::MouseButton::Left,
                                     [](const ui::MouseDownEvent&, ui::Window& w, ui::App&) { w.stop_propagation(); })
                      .on_click([shared, id = tab.id](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
                        // Without this the click would go on to the chip, whose own handler would
                        // select the tab that is being closed.
                        w.stop_propagation();
                        if (shared->on_close) shared->on_close(id, w, a);
                      })
                      .child(ui::make_icon("tab-close", 12 * z, c(colors->fg_faint())));
    // It stands over the title's end rather than beside it, so a title runs to the chip's edge
    // while the pointer is elsewhere; it shows on the colour the hovered chip has, and the
    // title fades out into it.
    const ui::Hsla under = c(tab.current ? colors->control_active() : colors->hover());
    // Placed absolutely within the chip, so it takes no width from the title. The inner box, 16
    // wide and set 16 to the left, ends exactly where the control begins and carries the fade from
    // clear to `under`.
    chip = std::move(chip)
               .child(ui::div()
                          .id("app-tab-close-" + tab.id)
                          .absolute()
                          .top(ui::px(0))
                          .bottom(ui::px(0))
                          .right(px(4))
                          .pl(px(2))
                          .flex_row()
                          .items_center()
                          .bg(under)
                          .opacity(0.0f)
                          .group_hover("app-tab-" + tab.id, ui::HoverStyle().opacity(1))
                          .hover(ui::HoverStyle().opacity(1))
                          .child(ui::div()
                                     .absolute()
                                     .top(ui::px(0))
                                     .bottom(ui::px(0))
                                     .left(px(-16))
                                     .w(px(16))
                                     .bg(ui::linear_gradient(90, under.alpha(0), under)))
                          .child(ui::kit::with_tooltip("app-tab-close-tip-" + tab.id, ui::AnyElement(std::move(button)),
                                                       ui::kit::text_tooltip("Close tab"))));
  }
  // The mark goes on the chip itself, before the tooltip and menu wrap it.
  if (drop) chip = ui::mark_drop_target(app, std::move(chip), *drop);
  chip = std::move(chip)
             .on_click([shared, id = tab.id](const ui::ClickEvent& e, ui::Window& w, ui::App& a) {
               // The first click of a double click has already selected the tab, so the second
               // only starts the naming and returns.
               if (e.click_count() == 2) {
                 if (shared->on_start_rename) shared->on_start_rename(id, w, a);
                 return;
               }
               if (shared->on_select) shared->on_select(id, w, a);
             })
             .on_mouse_down(ui::MouseButton::Middle, [shared, id = tab.id](const ui::MouseDownEvent&, ui::Window& w, ui::App& a) {
               // Works on pinned tabs too, which draw no close button.
               if (shared->on_close) shared->on_close(id, w, a);
             })
             .on_drag<AppTabDrag>(AppTabDrag{tab.id, tab.title},
                                  [](const AppTabDrag& d, ui::Point, ui::Window&, ui::App& a) -> ui::AnyView {
                                    // The ghost keeps its own copy of the title, so it does not
                                    // depend on the chip that was dragged.
                                    return ui::AnyView(a.new_view<TabGhost>([&](auto&) { return TabGhost{d.title}; }));
                                  });
  auto entries = [shared, id = tab.id, pinned = tab.pinned, named = tab.named](ui::Window& w, ui::App& a) {
    // Without a menu builder the list of entries is empty.
    if (!shared->tab_menu) return std::vector<menu::MenuEntry>{};
    return shared->tab_menu(id, pinned, named, w, a);
  };
  // The tooltip names the tab fully, since the chip may cut its title; none while it is named.
  ui::AnyElement shown_chip = renaming ? ui::AnyElement(std::move(chip))
                                       : ui::AnyElement(ui::kit::with_tooltip(
                                             "app-tab-tip-" + tab.id, ui::AnyElement(std::move(chip)),
                                             ui::kit::text_tooltip(
                                                 tab.title, tab.subtitle.empty() ? std::nullopt
                                                                                 : std::optional<std::string>(tab.subtitle))));
      // The menu's and the tooltip's wrappers take no part in the row's sizing of their own: the
  // slot around them shrinks as the chip does, so crowded chips give way down to their least.
  auto slot = tab.pinned ? ui::div().flex_none() : ui::div().flex_basis(px(220)).min_w(px(110)).flex_shrink();
  // The slot is a flex row too, so the chip inside it can shrink along with it.
  return ui::AnyElement(
      std::move(slot).flex_row().child(menu::with_context_menu("app-tab-" + tab.id, std::move(shown_chip), entries)));
}

std::optional<ui::AnyElement> render_tab_strip(ui::App& app, StripInputs in) {
  // `show_single` lowers the limit to one tab, not to zero: an empty set gives no strip either
  // way.
  if (in.tabs.empty() || (in.tabs.size() < 2 && !in.show_single)) return std::nullopt;
  const auto colors = theme::get_or_build_current(app);
  const float z = theme::ui_zoom_factor(app);
  auto c = [](const theme::Color& color) { return theme::to_ui(color); };
  auto px = [z](float v) { return ui::px(v * z); };
  // `in` is moved from here on, so everything below reads through `s` or `shared`. All handlers of
  // the strip hold this one object.
  auto shared = std::make_shared<StripInputs>(std::move(in));
  const StripInputs& s = *shared;

  // The least width of 0 lets the list become narrower than its chips and scroll. At a zoom of 1,
  // ten unpinned chips need at least 1136, ten times 110 and nine gaps of 4. The negative margin
  // and the equal padding cancel out for the chips but leave 4 of room at each end before the list
  // clips.
  auto list = ui::div()
                  .id("app-tab-list")
                  .flex_row()
                  .flex_shrink()
                  .min_w(ui::px(0))
                  .items_center()
                  .gap(px(4))
                  .mx(px(-4))
                  .px(px(4))
                  .overflow_x_scroll()
                  .track_scroll(s.scroll);
  for (std::size_t i = 0; i < s.tabs.size(); ++i) {
    // The drop line, before this tab or after the last one.
    std::optional<ui::DropMark> drop;
    // With three tabs, index 1 draws the line before tab 1, while index 3 has no tab to stand
    // before and is drawn after tab 2.
    if (s.drop_index && *s.drop_index == i) drop = ui::DropMark::Before;
    else if (s.drop_index && *s.drop_index == s.tabs.size() && i + 1 == s.tabs.size()) drop = ui::DropMark::After;
    list = std::move(list).child(render_app_tab(s.tabs[i], drop, shared, app));
  }
  // These come after all chips, so that child `i` of the list is still tab `i`; the layout report
  // counts on that when it reads the first `count` boxes.
  for (std::size_t k = 0; k < s.held_slots; ++k)
    list = std::move(list).child(
        ui::div().id("app-tab-held-" + std::to_string(k)).flex_basis(px(220)).min_w(px(110)).h(px(28)).flex_shrink());
  list = std::move(list)
             .on_hover([shared](bool over, ui::Window& w, ui::App& a) {
               // Only leaving the list calls back, not entering it. Neither this call nor the
               // wheel's checks `held_slots`, so the owner is also called when nothing is held.
               if (!over && shared->on_release_held) shared->on_release_held(w, a);
             })
             .on_scroll_wheel([shared](const ui::ScrollWheelEvent&, ui::Window& w, ui::App& a) {
               if (shared->on_release_held) shared->on_release_held(w, a);
             });

  // Hidden by opacity rather than left out, so the button keeps its place in the row. The canvas
  // stretched over it writes its bounds into `plus_box` on paint, which gives the layout report
  // the "+" even while it cannot be seen.
  auto plus_button = ui::build_icon_button(ui::Look(app), {"app-tab-new", "plus", c(colors->fg_subtle()), 28, 14})
                  .relative()
                  .opacity(0.0f)
                  .group_hover("app-tabs-row", ui::HoverStyle().opacity(1))
                  .on_click([shared](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
                    if (shared->on_new) shared->on_new(w, a);
                  })
                  .child(ui::canvas([box = s.plus_box](ui::Bounds b, ui::Window&, ui::App&) { *box = b; })
                             .absolute()
                             .top(ui::px(0))
                             .left(ui::px(0))
                             .size_full());
  auto plus = ui::kit::with_tooltip("app-tab-new-tip", ui::AnyElement(std::move(plus_button)), ui::kit::text_tooltip("New tab"));
  // Asked for when chasing a fault in the strip: its counts drawn after the tabs, and the layout
  // around them (chips, list, scroll, "+") on the standard error stream, once per change.
  ui::AnyElement debug;
  // The canvas has no size and is there for its paint step, which runs once the chips have been
  // laid out. The probe owns its line and shares the scroll handle and the "+" box, so it reads
  // the places of the current layout.
  if (s.debug) {
    const std::string line = debug_line(s);
    debug = ui::AnyElement(
        ui::div()
            .id("app-tabs-debug")
            .flex_none()
            .text_size(px(11))
            .text_color(c(colors->fg_faint()))
            .child(ui::text(line))
            .child(ui::canvas([probe = views::app::AppTabsProbe{line, s.scroll, s.plus_box, s.tabs.size()}](
                                  ui::Bounds b, ui::Window& w, ui::App&) { views::app::print_app_tabs_probe(probe, b, w); })
                       .absolute()
                       .size(ui::px(0))));
  }

  // Each payload type needs a move and a drop handler here. A further kind of page drag takes both
  // lines and a `dragged_page` overload; without the overload the templates do not compile.
  return ui::AnyElement(ui::div()
      .id("app-tabs")
      .flex_none()
      .h(px(45))
      .flex_row()
      .pt(ui::rems(0.25f))
      .mt(ui::rems(0.5f))
      .when(!s.context_shown, [](ui::Div d) { return std::move(d).mr(ui::rems(0.5f)); })
      .when(s.sidebar_hidden, [](ui::Div d) { return std::move(d).ml(ui::rems(0.5f)); })
      .on_drag_move<AppTabDrag>([shared](const ui::DragMoveEvent<AppTabDrag>& e, ui::Window& w, ui::App& a) {
        if (shared->on_drag_move) shared->on_drag_move(e.drag(), inside_strip(e), w, a);
      })
      .on_drop<AppTabDrag>([shared](const AppTabDrag& d, ui::Window& w, ui::App& a) {
        // As with pages, the drop brings no position, so the owner has to remember the one from
        // the last move.
        if (shared->on_drop) shared->on_drop(d, w, a);
      })
      .on_drag_move<menu::PageDrag>(page_move<menu::PageDrag>(shared))
      .on_drop<menu::PageDrag>(page_drop<menu::PageDrag>(shared))
      .on_drag_move<pages::issues::IssueDrag>(page_move<pages::issues::IssueDrag>(shared))
      .on_drop<pages::issues::IssueDrag>(page_drop<pages::issues::IssueDrag>(shared))
      .on_drag_move<workbench::TabDrag>(page_move<workbench::TabDrag>(shared))
      .on_drop<workbench::TabDrag>(page_drop<workbench::TabDrag>(shared))
      .on_drag_move<sidebar::SidebarDrag>(page_move<sidebar::SidebarDrag>(shared))
      .on_drop<sidebar::SidebarDrag>(page_drop<sidebar::SidebarDrag>(shared))
      .on_drag_move<sidebar::TabPaneRef>(page_move<sidebar::TabPaneRef>(shared))
      .on_drop<sidebar::TabPaneRef>(page_drop<sidebar::TabPaneRef>(shared))
      .child(ui::div()
                 .group("app-tabs-row")
                 .flex_grow()
                 .h(px(32))
                 .min_w(ui::px(0))
                 .flex_row()
                 .items_center()
                 .gap(px(4))
                 .child(std::move(list))
                 .child(std::move(plus))
                 .child(std::move(debug))));
}

ui::AnyElement TabGhost::render(ui::Window&, ui::Context<TabGhost>& cx) {
  // Raised as the hover cards are: it floats over the strip and the page while it follows the pointer.
  return ui::render_drag_chip(cx.app(), title, {ui::DragChipKind::Menu, "tab-ghost", false}).shadow_lg();
}

}  // namespace views::app_tabs

namespace views::app {

// Compares with the last line only, so A, B, A prints three lines. The remembered text starts out
// empty, so an empty first line is not printed.
void print_changed_debug_line(const std::string& line) {
  thread_local std::string last;
  if (line == last) return;
  last = line;
  // The line goes in as an argument, not as the format, so a percent sign in it is printed as it
  // is.
  std::fprintf(stderr, "%s\n", line.c_str());
}

// The bounds and the window are not used: the canvas is the caller's means to run this at paint
// time.
void print_app_tabs_probe(const AppTabsProbe& probe, ui::Bounds, ui::Window&) {
  // Starts at child 0 and takes as many as there are tabs, which leaves out the held slots behind
  // them.
  const std::vector<ui::Bounds> chips = ui::collect_offset_bounds(probe.list, 0, probe.count);
  print_changed_debug_line(app_tabs::probe_line(probe.summary, chips, probe.list.bounds(),
                                                probe.list.offset().x, probe.list.max_offset().x,
                                                probe.plus ? *probe.plus : ui::Bounds{}));
}

}  // namespace views::app
