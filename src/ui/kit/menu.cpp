/*
 * Builds popup menus as views and hosts them for right clicks and for drop-down buttons. A builder
 * callback fills the item list through chained calls, then each render turns the items into rows
 * with hover, click and key handlers that meet in `confirm` and `dismiss`. A host keeps the open
 * menu in element state that outlives a frame, draws it as an overlay while it is set, and clears
 * it from the menu's dismiss callback. Submenus are menus of the same type, owned by their parent
 * and placed from row bounds recorded when the rows were drawn.
 */
#include "ui/kit/menu.hpp"

#include "ui/kit/button.hpp"
#include "ui/kit/controls.hpp"
#include "ui/kit/keys.hpp"

namespace ui::kit {

namespace {
PopupMenu::Item make_item(PopupMenu::Item::Kind kind) {
  PopupMenu::Item it;
  it.kind = kind;
  return it;
}
}  // namespace

// The view is created empty and filled in a second step, because the builder needs the window and
// the menu's own context. The builder is called before this returns, so it may safely refer to
// locals of the caller.
View<PopupMenu> PopupMenu::build(Window& window, App& app, MenuBuilder builder) {
  init(app);
  auto v = app.new_view<PopupMenu>([](Context<PopupMenu>&) { return PopupMenu{}; });
  app.update_in(v, &window, [&](PopupMenu& m, Context<PopupMenu>& cx) { builder(m, window, cx); });
  return v;
}

PopupMenu& PopupMenu::separator() {
  items_.push_back(make_item(Item::Kind::Separator));
  return *this;
}
PopupMenu& PopupMenu::label(std::string text, std::optional<std::string> note) {
  Item it = make_item(Item::Kind::Label);
  it.label = std::move(text);
  it.note = std::move(note);
  items_.push_back(std::move(it));
  return *this;
}
PopupMenu& PopupMenu::entry(std::string label, std::function<void(Window&, App&)> handler) {
  Item it = make_item(Item::Kind::Entry);
  it.label = std::move(label);
  it.handler = std::move(handler);
  items_.push_back(std::move(it));
  return *this;
}
// Relies on `entry` having just appended its item, so that `back()` is the new one.
PopupMenu& PopupMenu::checked_entry(std::string label, bool checked, std::function<void(Window&, App&)> handler) {
  entry(std::move(label), std::move(handler));
  items_.back().checked = checked;
  return *this;
}
PopupMenu& PopupMenu::element_item(std::function<AnyElement(Window&, App&)> render,
                                   std::function<void(Window&, App&)> handler) {
  Item it = make_item(Item::Kind::Element);
  it.render = std::move(render);
  it.handler = std::move(handler);
  items_.push_back(std::move(it));
  return *this;
}
// A submenu row is an ordinary entry with a builder and no handler. `confirm` tests the builder
// first, so taking the row opens the submenu instead of closing the menu.
PopupMenu& PopupMenu::submenu(std::string label, MenuBuilder builder) {
  Item it = make_item(Item::Kind::Entry);
  it.label = std::move(label);
  it.submenu = std::move(builder);
  items_.push_back(std::move(it));
  return *this;
}
// This and the modifiers below change the item added last, so they must follow the call that adds
// it: `entry(...).icon(...).disabled(true)` changes that one entry. On an empty menu they do
// nothing.
PopupMenu& PopupMenu::note(std::string text) {
  if (!items_.empty()) items_.back().note = std::move(text);
  return *this;
}
PopupMenu& PopupMenu::icon(std::string asset_path) {
  if (!items_.empty()) items_.back().icon = std::move(asset_path);
  return *this;
}
PopupMenu& PopupMenu::disabled(bool d) {
  if (!items_.empty()) items_.back().disabled = d;
  return *this;
}
PopupMenu& PopupMenu::danger(bool d) {
  if (!items_.empty()) items_.back().danger = d;
  return *this;
}
PopupMenu& PopupMenu::keep_open(bool k) {
  if (!items_.empty()) items_.back().keeps_open = k;
  return *this;
}
PopupMenu& PopupMenu::act_on_press(bool p) {
  if (!items_.empty()) items_.back().acts_on_press = p;
  return *this;
}

// Moves the selection one selectable item forward for a positive `dir`, otherwise backward,
// wrapping at the ends and skipping items that can't be selected.
void PopupMenu::select_next(int dir, Context<PopupMenu>& cx) {
  const auto n = items_.size();
  if (n == 0) return;
  // With nothing selected, the scan starts one step before its first candidate: at the last index
  // going forward, so the first step lands on 0, and at 0 going backward, so it lands on the last.
  std::size_t i = selected_ ? *selected_ : (dir > 0 ? n - 1 : 0);
  // At most `n` steps, so the scan ends back on its starting item. If no item is selectable, the
  // selection stays as it was.
  for (std::size_t step = 0; step < n; ++step) {
    // A step back is written as adding `n - 1`, since the index is unsigned and can't go below
    // zero. With 4 items, going back from 0 gives (0 + 4 + 3) % 4 = 3.
    i = (i + n + static_cast<std::size_t>(dir > 0 ? 1 : n - 1)) % n;
    if (items_[i].selectable()) {
      selected_ = i;
      scroll_.scroll_to_item(i);  // each item is one child of the list, in order
      break;
    }
  }
  cx.notify();
}

// Drops the open submenu, then runs the owner's callback, then emits the event. `press` carries
// the position of a press outside the menu; the other callers here give none.
void PopupMenu::dismiss(Window& window, Context<PopupMenu>& cx, std::optional<Point> press) {
  submenu_.reset();
  submenu_index_.reset();
  if (on_dismiss_) on_dismiss_(window, window.app());
  cx.emit(DismissEvent{press});
}

void PopupMenu::confirm(Window& window, Context<PopupMenu>& cx) {
  // The selection is an index into the items, so it is checked against their count before use.
  if (!selected_ || *selected_ >= items_.size()) return;
  const Item& it = items_[*selected_];
  if (!it.selectable()) return;
  if (it.submenu) {
    open_submenu(*selected_, window, cx);
    return;
  }
  // Copied out of the item, because dismissing can make the host let go of this menu, and `it`
  // refers into the menu's own list.
  auto handler = it.handler;
  if (it.keeps_open) {
    if (handler) handler(window, window.app());
    return;
  }
  // The menu closes before the entry runs, so an entry that opens a dialog gets the focus.
  dismiss(window, cx);
  if (handler) handler(window, window.app());
}

void PopupMenu::open_submenu(std::size_t index, Window& window, Context<PopupMenu>& cx) {
  // Hovering or confirming the row whose submenu is already open keeps that submenu, with its
  // selection, instead of building a new one.
  if (submenu_index_ == index && submenu_) return;
  submenu_index_ = index;
  // This view owns the submenu, so the submenu's callback holds its parent weakly; a strong handle
  // would form a cycle that keeps both alive.
  auto weak = cx.weak_view();
  submenu_ = PopupMenu::build(window, window.app(), items_[index].submenu);
  window.app().update_in(*submenu_, &window, [&](PopupMenu& sub, Context<PopupMenu>&) {
    // Taking an entry of the submenu closes the whole chain.
    sub.on_dismiss([weak](Window& w, App& app) {
      (void)weak.update_in(app, w, [&](PopupMenu& m, Context<PopupMenu>& cx) { m.dismiss(w, cx); });
    });
  });
  cx.notify();
}

AnyElement chevron(float size, Hsla color, bool right) {
  // The stroke is a two-segment angle around the centre. For a 12 px box `r` is 3, so the
  // right-pointing form runs from (-1.5, -3) through (1.5, 0) to (-1.5, 3), relative to the
  // centre.
  return canvas([color, right](Bounds b, Window& w, App&) {
           const Point c = b.center();
           const float r = b.size.width * 0.25f;
           Path p;
           if (right) {
             p.move_to({c.x - r / 2, c.y - r});
             p.line_to({c.x + r / 2, c.y});
             p.line_to({c.x - r / 2, c.y + r});
           } else {
             p.move_to({c.x - r, c.y - r / 2});
             p.line_to({c.x, c.y + r / 2});
             p.line_to({c.x + r, c.y - r / 2});
           }
           w.paint_stroke(std::move(p), PathStroke{1.5f, {}}, color);
         })
      .size(px(size))
      .flex_none();
}

AnyElement PopupMenu::render(Window& window, Context<PopupMenu>& cx) {
  const Theme& t = theme(window.app());
  const auto& c = t.colors;
  auto list = div()
                  .id("popup-menu")
                  .flex_col()
                  .py(px(t.rem(0.25f)))
                  .rounded(px(t.radius / 1.5f))
                  .bg(c.popover)
                  .border_1()
                  .border_color(c.popover_border)
                  .shadow_lg()
                  .text_color(c.popover_foreground)
                  .text_size(px(t.rem(0.875f)))
                  .font_family(t.font_family)
                  .occlude()
                  .track_focus(focus_);
  // A width of zero or less means that no limit is set.
  if (min_width_ > 0) list = std::move(list).min_w(px(min_width_));
  if (max_width_ > 0) list = std::move(list).max_w(px(max_width_));
  // No taller than the window inside the margin the menu is kept within: the rows past its foot
  // are reached by the wheel, the keys and the bar.
  constexpr float kWindowMargin = 8;
  const float window_h = window.viewport_size().height;
  float room = window_h - 2 * kWindowMargin;
  // The least its rows can come to: a menu that may fit in the window is moved into it whole, as
  // any menu is; only one that cannot keeps to the room on its anchor's side and scrolls there.
  float least = t.rem(0.5f);
  // The 0.5 rem start is the list's top and bottom padding. A separator counts its 1 px line plus
  // two 0.25 rem margins, an entry its minimum height, and labels and element items 1.25 rem.
  for (const Item& it : items_)
    least += it.kind == Item::Kind::Separator ? 1 + t.rem(0.5f) : it.kind == Item::Kind::Entry ? t.rem(1.75f) : t.rem(1.25f);
  // In a 600 px window with a 16 px rem, `room` is 584. Twenty entries come to 8 + 20 * 28 = 568
  // and skip this; twenty-one come to 596 and enter it. Anchored by its top at y = 100, the menu
  // gets 600 - 100 - 8 = 492. At y = 400 the side is 192, under the 240 px floor, so `room` stays
  // 584.
  if (anchor_ && least > room) {
    const auto [at, corner] = *anchor_;
    const bool down = corner == Corner::TopLeft || corner == Corner::TopRight;
    const float side = down ? window_h - at.y - kWindowMargin : at.y - kWindowMargin;
    // A button near the window's edge leaves too little: then the whole height, and the overlay
    // moves the menu into the window.
    if (side >= std::min(room, t.rem(15))) room = side;
  }
  // The height limit never falls below 4 rem, so a very small window still leaves a strip of rows
  // to scroll.
  list = std::move(list)
             .max_h(px(std::max(room, t.rem(4))))
             .overflow_y_scroll()
             .track_scroll(scroll_);
  // One slot per item, separators and labels included, so that a slot's index is the item's index.
  // Only the rows built below write theirs.
  row_bounds_->resize(items_.size());
  const float icon_w = t.rem(1);
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const Item& it = items_[i];
    const std::string rid = element_id("menu-item-", i);
    if (it.kind == Item::Kind::Separator) {
      list = std::move(list).child(div().id(rid).h(px(1)).my(px(t.rem(0.25f))).bg(c.popover_border));
      continue;
    }
    if (it.kind == Item::Kind::Label) {
      auto row = div().id(rid).flex_row().items_center().gap(px(t.rem(0.5f))).px(px(t.rem(0.75f))).py(px(t.rem(0.25f)))
                     .text_size(px(t.rem(0.75f))).text_color(c.muted_foreground).child(div().flex_1().child(text(it.label)));
      if (it.note) row = std::move(row).child(text(*it.note).text_color(c.faint_foreground));
      list = std::move(list).child(std::move(row));
      continue;
    }
    const bool sel = selected_ == i;
    const bool element = it.kind == Item::Kind::Element;
    auto row = div()
                   .id(rid)
                   .flex_row()
                   .items_center()
                   .gap(px(t.rem(0.5f)))
                   .mx(px(t.rem(0.25f)))
                   .rounded(px(t.radius / 3))
                   .whitespace_nowrap();
    // An element item draws its own padding, height and dimming.
    if (!element) row = std::move(row).px(px(t.rem(0.5f))).min_h(px(t.rem(1.75f)));
    if (sel) row = std::move(row).bg(c.list_hover);
    if (it.danger) row = std::move(row).text_color(c.danger);
    if (it.disabled && !element) row = std::move(row).opacity(0.5f);
    // The canvas callback holds the shared list rather than the menu. It checks the index because
    // the list may have been resized by the time it runs.
    auto bounds_sink = row_bounds_;
    row = std::move(row).child(canvas([bounds_sink, i](Bounds b, Window&, App&) {
                                 if (i < bounds_sink->size()) (*bounds_sink)[i] = b;
                               }).absolute().inset(px(0)));
    if (it.kind == Item::Kind::Element) {
      row = std::move(row).child(div().flex_1().child(it.render(window, window.app())));
    } else {
      const Hsla fg = it.danger ? c.danger : c.popover_foreground;
      // The leading box is added even when it stays empty, so labels line up whether or not their
      // entry has a mark. A check mark takes precedence over an icon.
      auto lead = div().flex_none().w(px(icon_w)).h(px(icon_w));
      if (it.checked) lead = std::move(lead).child(canvas([fg](Bounds b, Window& w, App&) { paint_check_mark(b, fg, w); }).size_full());
      else if (it.icon) lead = std::move(lead).child(svg().path(*it.icon).size_full());
      row = std::move(row).child(std::move(lead)).child(div().flex_1().child(text(it.label)));
      if (it.note) row = std::move(row).child(text(*it.note).text_color(c.muted_foreground).text_size(px(t.rem(0.75f))));
      if (it.submenu) row = std::move(row).child(chevron(t.rem(0.75f), c.muted_foreground, true));
    }
    // Items that can't be selected get neither handler, so the pointer passes over them without
    // changing the selection or closing an open submenu.
    if (it.selectable()) {
      row = std::move(row)
                .cursor_pointer()
                .on_hover(cx.listener([i](PopupMenu& m, bool hovered, Window& w, Context<PopupMenu>& cx) {
                  // Leaving a row is ignored, so the row stays selected while the pointer travels
                  // into its submenu. Entering another selectable row without a submenu closes the
                  // open one.
                  if (!hovered) return;
                  m.selected_ = i;
                  if (m.items_[i].submenu) m.open_submenu(i, w, cx);
                  else if (m.submenu_) { m.submenu_.reset(); m.submenu_index_.reset(); }
                  cx.notify();
                }))
                .on_click(cx.listener([i](PopupMenu& m, const ClickEvent& ev, Window& w, Context<PopupMenu>& cx) {
                  m.selected_ = i;
                  // Its press already acted; the release must not take it a second time.
                  if (m.items_[i].acts_on_press && !ev.keyboard) {
                    cx.notify();
                    return;
                  }
                  m.confirm(w, cx);
                }));
    }
    list = std::move(list).child(std::move(row));
  }
  list = std::move(list).key_context("PopupMenu");
  list = std::move(list)
             .on_action<menu::SelectNext>(cx.listener([](PopupMenu& m, const menu::SelectNext&, Window&, Context<PopupMenu>& cx) { m.select_next(1, cx); }))
             .on_action<menu::SelectPrev>(cx.listener([](PopupMenu& m, const menu::SelectPrev&, Window&, Context<PopupMenu>& cx) { m.select_next(-1, cx); }))
             .on_action<menu::SelectFirst>(cx.listener([](PopupMenu& m, const menu::SelectFirst&, Window&, Context<PopupMenu>& cx) {
               // Clearing the selection makes `select_next` start from the end of the list, so it
               // finds the first selectable item. The last item is found the same way in the other
               // direction.
               m.selected_.reset();
               m.select_next(1, cx);
             }))
             .on_action<menu::SelectLast>(cx.listener([](PopupMenu& m, const menu::SelectLast&, Window&, Context<PopupMenu>& cx) {
               m.selected_.reset();
               m.select_next(-1, cx);
             }))
             .on_action<menu::Confirm>(cx.listener([](PopupMenu& m, const menu::Confirm&, Window& w, Context<PopupMenu>& cx) { m.confirm(w, cx); }))
             .on_action<menu::Cancel>(cx.listener([](PopupMenu& m, const menu::Cancel&, Window& w, Context<PopupMenu>& cx) { m.dismiss(w, cx); }));
  // A press outside the menu (and outside an open submenu) closes it.
  if (!submenu_)
    list = std::move(list).on_mouse_down_out(MouseButton::Left, cx.listener([](PopupMenu& m, const MouseDownEvent& ev, Window& w, Context<PopupMenu>& cx) {
      // Registered only while no submenu is open, since a press inside the submenu is outside this
      // list. The submenu has its own handler, whose dismissal reaches this menu through the
      // callback set in `open_submenu`. A position the exemption accepts leaves the menu open.
      if (m.outside_exempt_ && m.outside_exempt_(ev.position)) return;
      m.dismiss(w, cx, ev.position);
    }));
  // The bar rides over the rows' right edge, inside the menu's border, and shows only while there
  // is something to scroll.
  auto framed = div().relative().flex_col().child(std::move(list)).child(
      div().absolute().top(px(1)).right(px(1)).bottom(px(1)).flex_row().child(
          Scrollbar("popup-menu-scrollbar", ScrollSource::vertical(scroll_))));
  if (submenu_ && submenu_index_ && *submenu_index_ < row_bounds_->size()) {
    // These bounds come from an earlier drawing of the row. The side is chosen by assuming 12 rem
    // of width: with a 16 px rem and an 800 px window, a row ending at 620 gives 812, so the
    // submenu flips to the left.
    const Bounds rb = (*row_bounds_)[*submenu_index_];
    // Opens to the right of its row, or to the left when it would leave the window.
    const bool flip = rb.right() + t.rem(12) > window.viewport_size().width;
    auto a = anchored().position(flip ? Point{rb.left() - t.rem(0.25f), rb.top()} : Point{rb.right() + t.rem(0.25f), rb.top()})
                 .anchor(flip ? Corner::TopRight : Corner::TopLeft)
                 .snap_to_window_with_margin(8)
                 .child(AnyView(*submenu_));
    // Already in the overlay layer: the submenu paints after its parent as a later sibling.
    return div().child(std::move(framed)).child(std::move(a));
  }
  return framed;
}

namespace {
// What a host keeps between frames: the open menu, empty while closed, and the window position it
// was opened at. Context menus and drop-downs share it.
struct MenuHostState {
  std::optional<View<PopupMenu>> menu;
  Point position;
};

// `st.menu` must be set, as it is dereferenced here; both callers return earlier when it is empty.
AnyElement host_overlay(MenuHostState& st, Corner corner) {
  return deferred(anchored().position(st.position).anchor(corner).snap_to_window_with_margin(8).child(AnyView(*st.menu))).priority(300);
}

// Builds a menu and stores it in the host's state, replacing one that is already there. The
// refresh at the end brings the next frame, in which the host finds the menu and draws it.
void open_menu(std::shared_ptr<MenuHostState> st, Point at, const MenuBuilder& builder, Window& window, App& app) {
  auto menu = PopupMenu::build(window, app, builder);
  // The state owns the menu and the menu owns the callback, so the callback holds the state weakly
  // to avoid a cycle. If the host's state is already gone, dismissing just refreshes the window.
  std::weak_ptr<MenuHostState> weak = st;
  app.update_in(menu, &window, [&](PopupMenu& m, Context<PopupMenu>&) {
    m.on_dismiss([weak](Window& w, App&) {
      if (auto s = weak.lock()) s->menu.reset();
      w.refresh();
    });
    // The menu's key actions are handled on the element that tracks this focus, so it is focused
    // on opening. The anchor tells `render` how much room lies below the opening point.
    m.focus_handle().focus(window);
    m.anchor_at(at, Corner::TopLeft);
  });
  st->menu = menu;
  st->position = at;
  window.refresh();
}
}  // namespace

AnyElement ContextMenu::build(Window& window) {
  // The element is rebuilt each frame, so the open menu lives in window state looked up by id.
  // That id must stay the same between frames for the menu to stay open.
  auto st = window.element_state_ptr<MenuHostState>(window.global_id(menu_id_));
  // Built once per frame, like the child taken above: the builder is handed on, not copied (a
  // long list's rows each hold one, with what their entries need).
  auto d = wrap_sized_as(child_el_).id(id_).child(std::move(child_el_)).on_mouse_down(
      MouseButton::Right, [st, builder = std::move(builder_)](const MouseDownEvent& ev, Window& w, App& app) {
        open_menu(st, ev.position, builder, w, app);
        // Keeps the same right press from also reaching a context menu around this one.
        w.stop_propagation();
      });
  if (!st->menu) return d;
  return std::move(d).child(host_overlay(*st, Corner::TopLeft));
}

AnyElement Dropdown::build(Window& window) {
  const Theme& t = theme(window.app());
  // The suffix gives the menu's state a key of its own, apart from the id of the button element.
  auto st = window.element_state_ptr<MenuHostState>(window.global_id(id_ + "-menu"));
  auto builder = builder_;
  const float min_w = min_width_;
  // Shared between the canvas, which writes the button's bounds when drawn, and the click handler,
  // which reads them later to place and size the menu.
  const auto bounds = std::make_shared<Bounds>();
  auto d = div()
               .id(id_)
               .relative()
               .flex_row()
               .items_center()
               .gap(px(t.rem(0.375f)))
               .h(px(t.rem(2)))
               .px(px(t.rem(0.75f)))
               .rounded(px(std::min(t.radius, t.rem(1))))
               .border_1()
               .border_color(t.colors.input_border)
               .bg(t.colors.background)
               .text_size(px(t.rem(0.875f)))
               .cursor_pointer()
               .hover(HoverStyle().bg(t.colors.secondary_hover))
               .child(canvas([bounds](Bounds b, Window&, App&) { *bounds = b; }).absolute().inset(px(0)));
  if (leading_) d = std::move(d).child(std::move(leading_));
  d = std::move(d).child(div().flex_1().child(text(label_))).child(chevron(t.rem(0.875f), t.colors.muted_foreground));
  d = std::move(d).on_click([st, builder, bounds, min_w](const ClickEvent&, Window& w, App& app) {
    if (st->menu) {
      st->menu.reset();
      w.refresh();
      return;
    }
    // The menu is at least as wide as its button: a minimum of 120 with a 180 px button gives 180.
    const float width = std::max(min_w, bounds->size.width);
    open_menu(st, {bounds->left(), bounds->bottom() + 4},
              [builder, width](PopupMenu& m, Window& w2, Context<PopupMenu>& cx) {
                // Set before the caller's builder runs, so a builder that sets its own minimum
                // width has the last word.
                m.min_w(width);
                builder(m, w2, cx);
              },
              w, app);
  });
  if (!st->menu) return d;
  return std::move(d).child(host_overlay(*st, Corner::TopLeft));
}

}  // namespace ui::kit
