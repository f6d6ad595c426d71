// Menus.
//
// Every context, "+" and options menu is a list of `views::menu::MenuEntry` values
// (`views/menu/entries.hpp`: `MenuEntry::item("Rename…").on_select(...)`, `.with_check(b)`,
// `.with_chord("g s")`, `.with_children({...})`, `.on_toggle(...)` for entries that keep the menu
// open, `MenuEntry::separator()`, `MenuEntry::heading_item(...)`) handed to `views::menu::new_popup_menu`
// (`views/menu/popup.hpp`). A view keeps a `views::menu::OpenMenu` slot, opens with
// `open_popup_menu(slot, point, corner, entries, window, cx)` after asking
// `consume_recent_dismissal(app, point)` with the point it is about to open at (true: a menu
// anchored within 24 px x zoom of it was dismissed less than 500 ms ago; open nothing), and
// adds `render_open_menu(app, slot)` to its render; a right-click menu on any element with an id is
// `with_context_menu(id, child, make_entries)`. Rows get the id "menu-row-" + label; submenus open
// beside their row on hover (after 100 ms when the pointer sweeps fast) and stay open while the
// pointer heads for them; an entry runs its handler and then closes the whole menu. An element that
// stands for a page gets `add_page_link_actions(id, child, open, drag)` (`views/menu/page_link.hpp`):
// it drags as a `PageDrag`, a middle click runs `open`, and its right-click menu offers "Open in new tab".

#include "views/blocks/ui/framework_names.hpp"
#include "views/menu/popup.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_map>

#include "views/blocks/look.hpp"
#include "views/blocks/tips.hpp"

namespace views::menu {

using namespace std::chrono_literals;
using ui::kit::DismissEvent;

namespace {

// Widths and delays of the menus (pixels at 100 %).
constexpr float kMinWidth = 208;
constexpr float kSubmenuMaxWidth = 320;
constexpr float kSubmenuGap = 12;
constexpr float kSubmenuLift = 4;
constexpr float kWindowMargin = 8;
constexpr float kFixedRowInset = 20;
constexpr float kFastPointer = 0.4f;  // px per ms
constexpr auto kOpenDelay = 100ms;
constexpr auto kAimPeriod = 60ms;
constexpr auto kDoneDelay = 700ms;
constexpr double kFreshSampleMs = 150;
constexpr double kDismissalWindowMs = 500;
constexpr float kDismissalReach = 24;  // px at 100 %, on each axis

struct MenuGlobals {
  std::optional<MenuDismissal> last_menu_dismissal;
  MenuKeyTable menu_chords;
  std::optional<ui::EntityId> chords_of;  // the top-level menu that registered them
  MenuKeyTable own_keys;                  // what that menu entered, while it lives
  ui::WeakView<PopupMenu> top_menu;       // the last top-level menu built, until it goes
};
MenuGlobals& globals(ui::App& app) { return app.global<MenuGlobals>(); }

float zoom(ui::App& app) { return ui::Look(app).z; }

// Runs `f(window, app)` on the window of `handle` when it still exists.
template <typename F>
void with_window(ui::App& app, ui::WindowHandle handle, F&& f) {
  (void)app.update_window(handle, [&](ui::Window& w, ui::App& a) { f(w, a); });
}

}  // namespace

// After the current cycle of effects: the menu emits its dismissal; its opener then closes it.
void dismiss_menu(ui::WeakView<PopupMenu> menu, ui::Window& window, ui::App& app) {
  app.defer([menu, handle = window.handle()](ui::App& a) {
    with_window(a, handle, [&](ui::Window& w, ui::App& a2) {
      (void)menu.update_in(a2, w, [&](PopupMenu& m, ui::Context<PopupMenu>& cx) { m.dismiss(w, cx); });
    });
  });
}

void close_open_menu(ui::Window& window, ui::App& app) {
  auto& g = globals(app);
  if (g.top_menu.is_released()) return;
  dismiss_menu(std::exchange(g.top_menu, {}), window, app);
}

// After the current cycle of effects: the menu renders again.
void refresh_menu(ui::WeakView<PopupMenu> menu, ui::App& app) {
  app.defer([menu](ui::App& a) { (void)menu.update(a, [](PopupMenu&, ui::Context<PopupMenu>& cx) { cx.notify(); }); });
}

// 700 ms after a chosen entry showed its confirmation, the whole menu is dismissed; a menu or
// window gone by then is left alone.
void dismiss_after_confirmation(ui::WeakView<PopupMenu> root, ui::Window& window, ui::App& app) {
  auto later = [root, handle = window.handle()](ui::AsyncApp a) -> ui::Task<> {
    co_await a.background_timer(kDoneDelay);
    if (!a.is_alive()) co_return;
    ui::App& app2 = a.app();
    with_window(app2, handle, [&](ui::Window& w, ui::App& a2) { dismiss_menu(root, w, a2); });
  };
  app.spawn(std::move(later)).detach();
}

namespace {

struct RowFlags {
  bool fired = false;
  bool confirmed = false;
};

// What an item row's renderer reads besides its entry.
struct ItemRow {
  std::shared_ptr<RowFlags> flags = std::make_shared<RowFlags>();
  // Run on a left press on the row, not on its release.
  std::function<void(ui::Window&, ui::App&)> press;
  // A row of a top-level menu (the one that registers the chords).
  bool menu_flag = false;
};

}  // namespace

// The click of an interactive entry: toggles run every time and keep the menu open; other
// entries run once and close the whole menu (at once, or 700 ms after showing their done text).
void activate_entry(const MenuEntry& entry, RowFlags& flags, ui::WeakView<PopupMenu> close_target,
                     ui::WeakView<PopupMenu> redraw_target, ui::Window& window, ui::App& app) {
  // A row its query draws disabled does nothing, whatever kind of entry it is.
  if (entry.state_query && (*entry.state_query)(window).disabled) return;
  if (entry.toggle) {
    if (entry.on_click && *entry.on_click) (*entry.on_click)(window, app);
    refresh_menu(redraw_target, app);
    return;
  }
  if (flags.fired) return;
  flags.fired = true;
  if (entry.on_click && *entry.on_click) (*entry.on_click)(window, app);
  if (!entry.confirmation) {
    dismiss_menu(close_target, window, app);
    return;
  }
  flags.confirmed = true;
  refresh_menu(redraw_target, app);
  dismiss_after_confirmation(close_target, window, app);
}

// An entry's chord typed while its menu shows: the entry runs and the menu closes, whatever kind
// of entry it is (a toggle too).
void run_entry_chord(const EntryAction& on_click, ui::WeakView<PopupMenu> root, ui::Window& window, ui::App& app) {
  if (on_click && *on_click) (*on_click)(window, app);
  dismiss_menu(root, window, app);
}

namespace {

// A row gets the press listener only when it acts on the press: in a top-level menu, only toggles.
bool listens_for_press(const MenuEntry& entry, const ItemRow& row) {
  return row.press && (!row.menu_flag || entry.toggle);
}

}  // namespace

ui::AnyElement render_item_row(ui::Window& window, const MenuEntry& entry, const ItemRow& row) {
  const RowFlags& flags = *row.flags;
  ui::AnyElement drawn;
  if (!entry.state_query && !(flags.confirmed && entry.confirmation)) {
    drawn = render_menu_row(window, entry, false);
  } else {
    MenuEntry shown = entry;
    if (entry.state_query) {
      const EntryState s = (*entry.state_query)(window);
      shown.check_state = s.checked ? Check::Checked : Check::Unchecked;
      shown.disabled = s.disabled;
    }
    // The done text takes the label's place; the row keeps its id.
    if (flags.confirmed && entry.confirmation) shown.label = *entry.confirmation;
    drawn = render_menu_row_as(window, shown, false, "menu-row-" + entry.label);
  }
  if (!listens_for_press(entry, row)) return drawn;
  return ui::div()
      .w_full()
      .child(std::move(drawn))
      .on_mouse_down(ui::MouseButton::Left,
                     [press = row.press](const ui::MouseDownEvent&, ui::Window& w, ui::App& a) { press(w, a); });
}

// An entry that cannot be chosen: the row as it is, never lit, asked nothing.
ui::AnyElement render_disabled_row(ui::Window& window, const MenuEntry& entry) { return render_menu_row(window, entry, false); }

namespace {

void cancel_task(std::shared_ptr<bool>& slot) {
  if (slot) *slot = false;
  slot.reset();
}

void notify_parent(const SubmenuState& state, ui::App& app) { refresh_menu(state.parent_menu, app); }

void set_aiming(SubmenuState& state, bool on) {
  if (auto level = state.hover.lock()) level->aiming = on;
}

bool contains(const ui::Bounds& b, ui::Point p) { return b.contains(p); }

// A task is cancelled by clearing its live flag: it may be the one running when it is cancelled,
// so it is never destroyed from outside.
std::shared_ptr<bool> restart(std::shared_ptr<bool>& slot) {
  if (slot) *slot = false;
  slot = std::make_shared<bool>(true);
  return slot;
}

}  // namespace

void watch_submenu_aim(const std::shared_ptr<SubmenuState>& state, ui::Window& window, ui::App& app) {
  std::weak_ptr<SubmenuState> weak = state;
  auto loop = [weak, live = restart(state->aim_task), handle = window.handle()](ui::AsyncApp a) -> ui::Task<> {
    for (;;) {
      co_await a.background_timer(kAimPeriod);
      if (!a.is_alive() || !*live) co_return;
      auto s = weak.lock();
      if (!s) co_return;
      bool keep = false;
      with_window(a.app(), handle, [&](ui::Window& w, ui::App& a2) {
        keep = track_submenu_aim(s, w.mouse_position(), w, a2);
      });
      if (!keep) co_return;
    }
  };
  app.spawn(std::move(loop)).detach();
}

void open_submenu_after_pause(const std::shared_ptr<SubmenuState>& state, ui::Window& window, ui::App& app) {
  std::weak_ptr<SubmenuState> weak = state;
  auto later = [weak, live = restart(state->open_task), handle = window.handle()](ui::AsyncApp a) -> ui::Task<> {
    co_await a.background_timer(kOpenDelay);
    if (!a.is_alive() || !*live) co_return;
    auto s = weak.lock();
    if (!s) co_return;
    with_window(a.app(), handle, [&](ui::Window& w, ui::App& a2) {
      if (contains(*s->row_bounds, w.mouse_position())) present_popup_menu(s, false, w, a2);
    });
  };
  app.spawn(std::move(later)).detach();
}

ui::AnyElement render_submenu_row(const std::shared_ptr<SubmenuState>& state, ui::Window& window, ui::App& app) {
  const float z = zoom(app);
  std::weak_ptr<SubmenuState> weak = state;
  auto row_sink = state->row_bounds;
  auto row = ui::div()
                 .relative()
                 .w_full()
                 .rounded(ui::px(6 * z))
                 .child(render_menu_row(window, state->entry, state->is_open))
                 .child(ui::canvas([row_sink](ui::Bounds b, ui::Window&, ui::App&) { *row_sink = b; })
                            .absolute()
                            .inset(ui::px(0)))
                 .on_hover([weak](bool hovered, ui::Window& w, ui::App& a) {
                   if (auto s = weak.lock()) dispatch_hover(s, hovered, w, a);
                 });
  if (!state->is_open || !state->submenu) return row;
  // The row stays lit while its submenu shows.
  row = std::move(row).bg(ui::hsla(theme::get_or_build_current(app)->hover()));
  // Beside the row: to its right, or to its left when a full-width submenu would not fit.
  const ui::Bounds rb = *state->row_bounds;
  const float gap = kSubmenuGap * z;
  const bool flip = rb.right() + gap + (kSubmenuMaxWidth + kWindowMargin) * z > window.viewport_size().width;
  const ui::Point at = flip ? ui::Point{rb.left() - gap, rb.top() - kSubmenuLift * z}
                            : ui::Point{rb.right() + gap, rb.top() - kSubmenuLift * z};
  auto sub_sink = state->submenu_bounds;
  // Found while the menu's own layer is laid out, so the layer goes right above the menu whatever
  // its number; the numbers only order the submenu and the aim bridge between themselves.
  ui::AnyElement overlay =
      ui::deferred(ui::anchored()
                       .position(at)
                       .anchor(flip ? ui::Corner::TopRight : ui::Corner::TopLeft)
                       .snap_to_window_with_margin(kWindowMargin * z)
                       .child(ui::div()
                                  .relative()
                                  .child(ui::AnyView(*state->submenu))
                                  .child(ui::canvas([sub_sink](ui::Bounds b, ui::Window&, ui::App&) { *sub_sink = b; })
                                             .absolute()
                                             .inset(ui::px(0)))))
          .priority(2);
  row = std::move(row).child(std::move(overlay));
  if (!state->aiming) return row;
  // Over the menu and the submenu while the pointer heads for it: the rows it crosses stay unlit
  // and open nothing.
  const ui::Bounds bridge = aim_bridge(state->aim.anchor, rb, *state->submenu_bounds, z);
  return std::move(row).child(
      ui::deferred(ui::anchored().position(bridge.origin).child(
                       ui::div().id("menu-aim-bridge").w(ui::px(bridge.size.width)).h(ui::px(bridge.size.height)).occlude()))
          .priority(3));
}

// ---- bookkeeping ----

std::uint64_t open_menu_count(ui::App& app) { return ui::get_tooltip_hide_flag(app); }

std::optional<MenuDismissal> last_menu_dismissal(ui::App& app) { return globals(app).last_menu_dismissal; }

void record_menu_dismissal(ui::App& app, ui::Point point, core::Instant at) {
  globals(app).last_menu_dismissal = MenuDismissal{at, point};
}

bool consume_recent_dismissal(ui::App& app, ui::Point at, core::Instant now) {
  const auto last = last_menu_dismissal(app);
  if (!last) return false;
  // The anchors of one button's menu match exactly; a little slack covers a button that moved
  // by a pixel or two between the two frames.
  const float reach = kDismissalReach * zoom(app);
  const bool close_by = std::fabs(at.x - last->point.x) < reach && std::fabs(at.y - last->point.y) < reach;
  // A record stamped after `now` counts as just made.
  if (core::elapsed_ms(last->at, now) >= kDismissalWindowMs || !close_by) return false;
  globals(app).last_menu_dismissal.reset();
  return true;
}

std::optional<ui::Point> click_press(const ui::ClickEvent& e) {
  if (e.keyboard) return std::nullopt;
  return e.down.position;
}

void register_chord_menu(ui::App& app, std::string chord, EntryAction action) {
  auto& g = globals(app);
  g.own_keys.handlers[chord] = action;
  g.menu_chords.handlers[std::move(chord)] = std::move(action);
}

EntryAction chord_menu_handler(ui::App& app, std::string_view chord) {
  auto& chords = globals(app).menu_chords.handlers;
  auto it = chords.find(std::string(chord));
  return it == chords.end() ? nullptr : it->second;
}

bool run_chord(ui::Window& window, ui::App& app, std::string_view chord) {
  auto action = chord_menu_handler(app, chord);
  if (!action || !*action) return false;
  (*action)(window, app);
  return true;
}

void clear_chords(ui::App& app) {
  auto& g = globals(app);
  g.menu_chords.handlers.clear();
  g.own_keys.handlers.clear();
  g.chords_of.reset();
}

void empty_menu_key_table(ui::App& app, ui::EntityId dismissed) {
  auto& g = globals(app);
  g.menu_chords.handlers.clear();
  if (g.chords_of && *g.chords_of != dismissed && !g.top_menu.is_released()) g.menu_chords = g.own_keys;
}

bool MenuHoverState::inside_open_submenu(ui::Point p) const {
  for (const auto& row : submenu_rows) {
    if (!row->is_open) continue;
    if (row->submenu_bounds->contains(p)) return true;
    if (row->submenu_level && row->submenu_level->inside_open_submenu(p)) return true;
  }
  return false;
}

// ---- building ----

PopupMenu& new_popup_menu(PopupMenu& menu, const std::vector<MenuEntry>& entries, ui::Context<PopupMenu>& cx) {
  ui::App& app = cx.app();
  ui::note_popup_menu_opened(app);
  // Dismissed, released, or both: counted down once.
  auto counted = std::make_shared<bool>(false);
  auto count_down = [counted](ui::App& a) {
    if (*counted) return;
    *counted = true;
    ui::note_popup_menu_closed(a);
  };
  // The chords go with their menu; a menu opened meanwhile (from an entry of this one) keeps its own.
  auto forget_chords = [id = cx.entity_id()](ui::App& a) {
    auto& g = globals(a);
    if (g.top_menu.id() == id) g.top_menu = {};
    if (g.chords_of != id) return;
    clear_chords(a);
  };
  app.add_subscriber(cx.entity_id(), typeid(DismissEvent), [count_down, forget_chords](const void*, ui::App& a) mutable {
       forget_chords(a);
       count_down(a);
     }).detach();
  cx.on_release([count_down, forget_chords](PopupMenu&, ui::App& a) mutable {
    forget_chords(a);
    count_down(a);
  });
  clear_chords(app);
  globals(app).chords_of = cx.entity_id();
  globals(app).top_menu = cx.weak_view();
  (void)build_menu_items(menu, entries, cx.weak_view(), true, cx);
  return menu;
}

ui::kit::MenuBuilder menu_builder(std::function<std::vector<MenuEntry>(ui::Window&, ui::App&)> make) {
  return [make = std::move(make)](PopupMenu& m, ui::Window& w, ui::Context<PopupMenu>& cx) {
    new_popup_menu(m, make(w, cx.app()), cx);
  };
}

std::shared_ptr<MenuHoverState> build_menu_items(PopupMenu& menu, const std::vector<MenuEntry>& entries,
                                                 ui::WeakView<PopupMenu> root, bool register_chords,
                                                 ui::Context<PopupMenu>& cx) {
  ui::App& app = cx.app();
  menu.min_w(kMinWidth * zoom(app));
  auto level = std::make_shared<MenuHoverState>();
  const ui::WeakView<PopupMenu> self = cx.weak_view();
  for (const MenuEntry& e : normalize_separators(entries)) {
    if (e.is_separator()) {
      if (!menu.items().empty() && menu.items().back().kind != PopupMenu::Item::Kind::Separator) menu.separator();
      continue;
    }
    if (e.heading) {
      menu.element_item([e](ui::Window&, ui::App& a) { return render_heading_row(a, e); }).disabled();
      continue;
    }
    if (e.disabled) {
      menu.element_item([e](ui::Window& w, ui::App&) { return render_disabled_row(w, e); }).disabled();
      continue;
    }
    if (!e.children.empty()) {
      auto state = std::make_shared<SubmenuState>();
      state->entry = e;
      state->root_menu = root;
      state->parent_menu = self;
      state->hover = level;
      level->submenu_rows.push_back(state);
      std::weak_ptr<SubmenuState> weak = state;
      auto open = [weak](ui::Window& w, ui::App& a) {
        if (auto s = weak.lock()) present_popup_menu(s, true, w, a);
      };
      if (register_chords && e.chord) register_chord_menu(app, *e.chord, make_action(open));
      menu.element_item([state](ui::Window& w, ui::App& a) { return render_submenu_row(state, w, a); }, open)
          .keep_open();
      continue;
    }
    auto activation = make_action([root, on_click = e.on_click](ui::Window& w, ui::App& a) {
      run_entry_chord(on_click, root, w, a);
    });
    if (register_chords && e.chord) register_chord_menu(app, *e.chord, activation);
    ItemRow row;
    row.menu_flag = register_chords;
    std::function<void(ui::Window&, ui::App&)> click;
    if (e.on_click)
      click = [e, flags = row.flags, root, self](ui::Window& w, ui::App& a) { activate_entry(e, *flags, root, self, w, a); };
    else
      click = [root](ui::Window& w, ui::App& a) { dismiss_menu(root, w, a); };
    // A toggle flips the moment it is pressed; the menu stays open under the pointer.
    if (e.toggle) row.press = click;
    const bool on_press = listens_for_press(e, row);
    menu.element_item([e, row](ui::Window& w, ui::App&) { return render_item_row(w, e, row); }, std::move(click))
        .keep_open()
        .act_on_press(on_press);
  }
  // The menu owns its level (and through it the level's submenu rows).
  menu.outside_exempt([level](ui::Point p) { return level->inside_open_submenu(p); });
  return level;
}

// ---- submenus ----

void present_popup_menu(const std::shared_ptr<SubmenuState>& state, bool focus, ui::Window& window, ui::App& app) {
  cancel_task(state->open_task);
  cancel_task(state->aim_task);
  if (state->aiming) {
    state->aiming = false;
    set_aiming(*state, false);
    notify_parent(*state, app);
  }
  if (!state->submenu) {
    const float z = zoom(app);
    const std::vector<MenuEntry>& nested = state->entry.children;
    std::shared_ptr<MenuHoverState> level;
    auto root = state->root_menu;
    auto sub = PopupMenu::build(window, app, [&](PopupMenu& m, ui::Window&, ui::Context<PopupMenu>& cx) {
      level = build_menu_items(m, nested, root, false, cx);
      m.max_w(kSubmenuMaxWidth * z);
    });
    std::weak_ptr<SubmenuState> weak = state;
    state->dismiss_subscription =
        app.add_subscriber(sub.id(), typeid(DismissEvent), [weak, handle = window.handle()](const void*, ui::App& a) {
          auto s = weak.lock();
          if (!s) return;
          // Escape in a focused submenu gives the keys back to the menu that holds its row.
          with_window(a, handle, [&](ui::Window& w, ui::App& a2) {
            auto parent = s->parent_menu.upgrade();
            if (parent && s->submenu && a2.read(*s->submenu).focus_handle().contains_focused(w))
              a2.read(*parent).focus_handle().focus(w);
          });
          close_submenu(*s, a);
        });
    state->submenu = sub;
    state->submenu_level = level;
  }
  state->is_open = true;
  if (focus && state->submenu) {
    const ui::FocusHandle& handle = app.read(*state->submenu).focus_handle();
    if (!handle.is_focused(window)) handle.focus(window);
  }
  notify_parent(*state, app);
}

void close_submenu(SubmenuState& state, ui::App& app, ui::Window* window) {
  if (window && state.submenu && app.read(*state.submenu).focus_handle().contains_focused(*window))
    if (auto parent = state.parent_menu.upgrade()) app.read(*parent).focus_handle().focus(*window);
  state.is_open = false;
  cancel_task(state.open_task);
  cancel_task(state.aim_task);
  if (state.aiming) {
    state.aiming = false;
    set_aiming(state, false);
  }
  state.submenu.reset();
  state.submenu_level.reset();
  state.dismiss_subscription.reset();
  *state.submenu_bounds = {};
  notify_parent(state, app);
}

void dispatch_hover(const std::shared_ptr<SubmenuState>& state, bool hovered, ui::Window& window, ui::App& app) {
  if (hovered) hover_submenu_row(state, window, app);
  else leave_submenu_row(state, window, app);
}

void hover_submenu_row(const std::shared_ptr<SubmenuState>& state, ui::Window& window, ui::App& app,
                       core::Instant now) {
  auto level = state->hover.lock();
  if (!level) return;
  if (level->aiming && !state->aiming) return;  // crossing rows on the way to another submenu
  const ui::Point p = window.mouse_position();
  const auto old = level->last_sample;
  level->last_sample = std::make_pair(now, p);
  if (old && core::elapsed_ms(old->first, now) < kFreshSampleMs) {
    const float dx = p.x - old->second.x, dy = p.y - old->second.y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    const float elapsed = std::max(1.0f, level->ms_since_open(now) - level->ms_since_open(old->first));
    if (distance / elapsed >= kFastPointer && !state->is_open) {
      open_submenu_after_pause(state, window, app);
      return;
    }
  }
  present_popup_menu(state, false, window, app);
}

void leave_submenu_row(const std::shared_ptr<SubmenuState>& state, ui::Window& window, ui::App& app,
                       core::Instant now) {
  cancel_task(state->open_task);
  const ui::Point p = window.mouse_position();
  auto level = state->hover.lock();
  if (level) level->last_sample = std::make_pair(now, p);
  if (!state->is_open) return;
  const ui::Bounds row = *state->row_bounds, sub = *state->submenu_bounds;
  if (sub.size.width > 0 && in_submenu_zone(row, sub, p.x, p.y)) {
    if (!sub.contains(p)) {
      state->aiming = true;
      state->aim.anchor = p;
      state->aim.best_distance = std::fabs(near_edge_x(row, sub) - p.x);
      state->aim.best_at = level ? level->ms_since_open(now) : 0;
      set_aiming(*state, true);
      notify_parent(*state, app);
    }
    watch_submenu_aim(state, window, app);
    return;
  }
  close_submenu(*state, app, &window);
}

bool track_submenu_aim(const std::shared_ptr<SubmenuState>& state, ui::Point pointer, ui::Window& window,
                       ui::App& app, core::Instant now) {
  const ui::Bounds row = *state->row_bounds, sub = *state->submenu_bounds;
  if (state->aiming) {
    auto level = state->hover.lock();
    const float t = level ? level->ms_since_open(now) : 0;
    const AimCheck check = aim_at_submenu(state->aim, pointer, t, row, sub);
    switch (check.verdict) {
      case AimVerdict::Aiming:
        state->aim = check.aim;
        return true;
      case AimVerdict::InSubmenu:
        state->aiming = false;
        set_aiming(*state, false);
        notify_parent(*state, app);
        break;
      case AimVerdict::InParent:
        state->aiming = false;
        set_aiming(*state, false);
        notify_parent(*state, app);
        return false;
      case AimVerdict::Strayed:
      case AimVerdict::Stalled: {
        // Gave up: the row the pointer rests on now opens its own submenu.
        auto keep_alive = state;
        close_submenu(*state, app, &window);
        if (level) {
          const auto rows = level->submenu_rows;
          for (const auto& other : rows)
            if (other != state && other->row_bounds->contains(pointer)) hover_submenu_row(other, window, app, now);
        }
        return false;
      }
    }
  }
  if (in_submenu_zone(row, sub, pointer.x, pointer.y)) return true;
  close_submenu(*state, app, &window);
  return false;
}

// ---- the opener's slot ----

std::vector<MenuEntry> fit_entry_widths(std::vector<MenuEntry> entries, float menu_width, float zoom_percent) {
  // A menu of a fixed width keeps its rows 20 px (at 100 %) inside it; nested rows keep theirs.
  for (MenuEntry& e : entries)
    if (!e.is_separator()) e.row_max_width = menu_width - kFixedRowInset * zoom_percent / 100;
  return entries;
}

ui::View<PopupMenu> make_popup_menu(ui::Point position, std::optional<float> width,
                                    std::vector<MenuEntry>& entries, ui::Window& window, ui::App& app) {
  if (width) entries = fit_entry_widths(std::move(entries), *width, zoom(app) * 100);
  auto menu = PopupMenu::build(window, app, [&](PopupMenu& m, ui::Window&, ui::Context<PopupMenu>& cx) {
    new_popup_menu(m, entries, cx);
    if (width) m.min_w(*width).max_w(*width);
  });
  app.update_in(menu, &window, [&](PopupMenu& m, ui::Context<PopupMenu>&) {
    m.focus_handle().focus(window);
    m.anchor_at(position, ui::Corner::TopLeft);
  });
  return menu;
}

void anchor_menu(OpenMenu& open, ui::Corner anchor, ui::App& app) {
  open.anchor = anchor;
  // The menu's own height limit keeps to the room on the side it hangs towards.
  app.update(open.menu, [&](PopupMenu& m, ui::Context<PopupMenu>&) { m.anchor_at(open.position, anchor); });
}

ui::AnyElement with_context_menu(std::string id, ui::AnyElement child,
                                 std::function<std::vector<MenuEntry>(ui::Window&, ui::App&)> make) {
  return ui::kit::context_menu(std::move(id), std::move(child), menu_builder(std::move(make)));
}

}  // namespace views::menu

namespace views::ui {

void close_menu_slot(std::optional<menu::OpenMenu>& slot) {
  if (slot) close_menu_slot(*slot);
}

void close_menu_slot(menu::OpenMenu& open) {
  // Unsubscribed first: letting the menu go must not run its dismissal handler.
  open.subscription.reset();
  open.menu = {};
}

ui::AnyElement render_open_menu(ui::App& app, const std::optional<menu::OpenMenu>& slot) {
  if (!slot) return {};
  return render_open_menu(app, *slot);
}

ui::AnyElement render_open_menu(ui::App& app, const menu::OpenMenu& open, ui::Handler<ui::KeyDownEvent> on_key) {
  if (!open.menu) return {};
  const auto& view = open.menu;
  // The overlay is drawn apart from the opener, so the keys the focused menu leaves are heard here.
  ui::AnyElement menu = on_key ? ui::AnyElement(ui::div().on_key_down(std::move(on_key)).child(ui::AnyView(view)))
                               : ui::AnyElement(ui::AnyView(view));
  return ui::deferred(ui::anchored()
                          .position(open.position)
                          .anchor(open.anchor)
                          .snap_to_window_with_margin(menu::kWindowMargin * menu::zoom(app))
                          .child(std::move(menu)))
      .priority(300);
}

}  // namespace views::ui
