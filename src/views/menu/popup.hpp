#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/clock.hpp"
#include "ui/kit/menu.hpp"
#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"
#include "views/menu/aim.hpp"
#include "views/menu/entries.hpp"

// The one menu machinery of the window: a view turns its list of entries into a kit popup menu
// with `new_popup_menu`, keeps it in an `OpenMenu` slot and draws it with `render_open_menu`.
// Rows with nested entries open their own submenus beside them, after a short delay when the
// pointer only sweeps across, and keep them open while the pointer travels toward them.
namespace views::menu {

using ui::kit::PopupMenu;

// ---- UI-thread bookkeeping ----

// Top-level menus built and neither dismissed nor released; row tooltips stay hidden meanwhile.
std::uint64_t open_menu_count(ui::App& app);

// Dismisses the top-level menu that is open, if any, after the current cycle of effects; its
// opener then closes it as after a press outside.
void close_open_menu(ui::Window& window, ui::App& app);

// When and at which anchor the last menu was dismissed, however it went (an entry taken, Escape,
// a press outside); the next dismissal overwrites it.
struct MenuDismissal {
  core::Instant at;
  ui::Point point;
};
std::optional<MenuDismissal> last_menu_dismissal(ui::App& app);
void record_menu_dismissal(ui::App& app, ui::Point point, core::Instant at = core::now());
// True (and forgets the dismissal) when `at`, the anchor a menu is about to open at, lies less
// than 24 px x zoom on both axes from the anchor of a menu dismissed less than 500 ms ago: the
// press on the button of an open menu dismisses it before the button's click arrives, and that
// click must not open the same menu again. A stale or distant record is kept. Every guarded
// opener asks with its own anchor first and opens nothing on true.
bool consume_recent_dismissal(ui::App& app, ui::Point at, core::Instant now = core::now());
// The press of a click: none for a click from the keyboard.
std::optional<ui::Point> click_press(const ui::ClickEvent& e);

// Per UI thread: the key texts of the top-level menu shown ("g s") to the handlers of its
// entries. Emptied for each new top-level menu and when a menu is dismissed or released.
struct MenuKeyTable {
  std::unordered_map<std::string, EntryAction> handlers;
};
// Enters `chord` for the top-level menu being built; a later entry under the same text wins.
void register_chord_menu(ui::App& app, std::string chord, EntryAction action);
EntryAction chord_menu_handler(ui::App& app, std::string_view chord);
// Runs the action registered for `chord`, if any; says whether there was one.
bool run_chord(ui::Window& window, ui::App& app, std::string_view chord);
void clear_chords(ui::App& app);
// Empties the table after the menu `dismissed` went, so no key text reaches one of its entries.
// A top-level menu still on screen (opened from an entry of the dismissed one, whose dismissal is
// posted after the entry ran) enters its own key texts again: they are the keys the user sees
// (PopupMenu.AMenuOpenedFromAnEntryKeepsItsChords).
void empty_menu_key_table(ui::App& app, ui::EntityId dismissed);

// ---- levels and submenus ----

struct SubmenuState;

// One per built menu level, shared by that level's rows.
struct MenuHoverState {
  core::Instant opened_at = core::now();
  std::vector<std::shared_ptr<SubmenuState>> submenu_rows;
  std::optional<std::pair<core::Instant, ui::Point>> last_sample;
  bool aiming = false;
  float ms_since_open(core::Instant t) const { return static_cast<float>(core::elapsed_ms(opened_at, t)); }
  // Whether `p` lies in a submenu opened from this level or from one of its submenus.
  bool inside_open_submenu(ui::Point p) const;
};

// One per row with nested entries.
struct SubmenuState {
  MenuEntry entry;
  ui::WeakView<PopupMenu> root_menu;
  ui::WeakView<PopupMenu> parent_menu;
  std::shared_ptr<ui::Bounds> row_bounds = std::make_shared<ui::Bounds>();
  std::shared_ptr<ui::Bounds> submenu_bounds = std::make_shared<ui::Bounds>();
  std::weak_ptr<MenuHoverState> hover;          // the level that holds the row
  std::optional<ui::View<PopupMenu>> submenu;   // while the submenu exists
  std::shared_ptr<MenuHoverState> submenu_level;
  std::shared_ptr<bool> aim_task;   // live flag of the 60 ms aim loop
  std::shared_ptr<bool> open_task;  // live flag of the 100 ms delayed open
  ui::Subscription dismiss_subscription;
  SubmenuAim aim;
  bool aiming = false;  // `aim` is followed: the pointer left the row toward the submenu
  bool is_open = false;
};

// Starts a top-level menu from `entries` inside the kit's builder (counts it open until it is
// dismissed or released, drops the chords of the previous menu, fills it). Returns `menu`.
PopupMenu& new_popup_menu(PopupMenu& menu, const std::vector<MenuEntry>& entries, ui::Context<PopupMenu>& cx);

// A kit builder that starts a top-level menu from the entries `make` gives at that moment (for
// `ui::kit::context_menu` and `ui::kit::dropdown`).
ui::kit::MenuBuilder menu_builder(std::function<std::vector<MenuEntry>(ui::Window&, ui::App&)> make);

// Fills one level: minimum width 208 × zoom, separators normalised, one kit item per entry.
std::shared_ptr<MenuHoverState> build_menu_items(PopupMenu& menu, const std::vector<MenuEntry>& entries,
                                                 ui::WeakView<PopupMenu> root, bool register_chords,
                                                 ui::Context<PopupMenu>& cx);

// Opens (or shows again) the submenu of a row; with `focus` the keyboard moves into it.
void present_popup_menu(const std::shared_ptr<SubmenuState>& state, bool focus, ui::Window& window, ui::App& app);
// Closes the submenu of a row; when it held the keyboard (in `window`), the menu that holds the
// row takes it back, so that Escape still closes that menu.
void close_submenu(SubmenuState& state, ui::App& app, ui::Window* window = nullptr);
// The submenu row's hover listener: the pointer entering the row runs its hover start, leaving it
// its hover end.
void dispatch_hover(const std::shared_ptr<SubmenuState>& state, bool hovered, ui::Window& window, ui::App& app);
// The row's hover-start and hover-end handlers (`now` is the pointer sample's time).
void hover_submenu_row(const std::shared_ptr<SubmenuState>& state, ui::Window& window, ui::App& app,
                       core::Instant now = core::now());
void leave_submenu_row(const std::shared_ptr<SubmenuState>& state, ui::Window& window, ui::App& app,
                       core::Instant now = core::now());
// One aim check; says whether the aim loop keeps running.
bool track_submenu_aim(const std::shared_ptr<SubmenuState>& state, ui::Point pointer, ui::Window& window,
                       ui::App& app, core::Instant now = core::now());

// ---- rows ----

ui::AnyElement render_entry_icon(ui::App& app, const MenuIcon& icon);
// One entry's row; `highlighted` for a submenu row whose submenu is open.
ui::AnyElement render_menu_row(ui::Window& window, const MenuEntry& entry, bool highlighted);
// As above with the row's element id given.
ui::AnyElement render_menu_row_as(ui::Window& window, const MenuEntry& entry, bool highlighted, std::string id);
// A heading entry's row: 12 px, weight 500, fg-faint, no hover and no handler.
ui::AnyElement render_heading_row(ui::App& app, const MenuEntry& entry);

// ---- the opener's slot ----

// What a view keeps in its menu slot (an optional `OpenMenu`; empty while it shows no menu).
struct OpenMenu {
  ui::View<PopupMenu> menu;  // the slot's copy keeps the menu on screen
  ui::Point position;
  ui::Subscription subscription;  // releasing it unregisters the dismissal handler
  ui::Corner anchor = ui::Corner::TopLeft;
};

// The menu's dismissal: notes when and where, empties the key table, lets `dismiss` empty the
// view's slot, and redraws the view.
template <typename V>
void record_dismissal(void (*dismiss)(V&), ui::Point position, ui::EntityId menu, V& view, ui::Context<V>& cx) {
  const core::Instant at = core::now();
  record_menu_dismissal(cx.app(), position, at);
  empty_menu_key_table(cx.app(), menu);
  dismiss(view);
  cx.notify();
}

// The entries for a menu `menu_width` wide: every row but a separator as wide as the menu less 20
// px at zoom 100 (`zoom_percent`).
std::vector<MenuEntry> fit_entry_widths(std::vector<MenuEntry> entries, float menu_width, float zoom_percent);

// The popup-menu view of `entries`, focused; `width` fixes its width and keeps its rows 20 px
// inside it.
ui::View<PopupMenu> make_popup_menu(ui::Point position, std::optional<float> width,
                                    std::vector<MenuEntry>& entries, ui::Window& window, ui::App& app);

// Hangs an opened menu from `open.position` by another corner, before the opener stores it.
void anchor_menu(OpenMenu& open, ui::Corner anchor, ui::App& app);

// Opens a menu of `entries` at a window point for the view of `cx`, anchored by its top-left
// corner; `width` fixes its width. The caller closes what its slot held and stores the result;
// when the menu is dismissed, `dismiss` empties that slot and the view is redrawn.
template <typename V>
OpenMenu open_popup_menu(ui::Point position, std::optional<float> width, std::vector<MenuEntry> entries,
                         ui::Window& window, ui::Context<V>& cx, std::type_identity_t<void (*)(V&)> dismiss) {
  OpenMenu open;
  open.menu = make_popup_menu(position, width, entries, window, cx.app());
  open.position = position;
  open.subscription = cx.app().add_subscriber(
      open.menu.id(), typeid(ui::kit::DismissEvent),
      [weak = cx.weak_view(), dismiss, position, menu = open.menu.id(), handle = window.handle()](const void*,
                                                                                                 ui::App& a) {
        // Without its window (closed meanwhile) the view still forgets the menu.
        bool done = false;
        (void)a.update_window(handle, [&](ui::Window& w, ui::App& wa) {
          done = true;
          (void)weak.update_in(
              wa, w, [&](V& v, ui::Context<V>& c) { record_dismissal(dismiss, position, menu, v, c); });
        });
        if (!done)
          (void)weak.update(a,
                            [&](V& v, ui::Context<V>& c) { record_dismissal(dismiss, position, menu, v, c); });
      });
  return open;
}

// As `open_popup_menu`, with the menu hung from `position` by its `corner` (a menu under a
// button's right edge hangs by its top-right corner).
template <typename V>
OpenMenu open_anchored_menu(ui::Point position, ui::Corner corner, std::optional<float> width,
                            std::vector<MenuEntry> entries, ui::Window& window, ui::Context<V>& cx,
                            std::type_identity_t<void (*)(V&)> dismiss) {
  auto open = open_popup_menu(position, width, std::move(entries), window, cx, dismiss);
  anchor_menu(open, corner, cx.app());
  return open;
}

// ---- right-click menus ----

// A right-click menu on any element with an id: the menu of the entries `make` gives, opened at
// the pointer. The kit names it "context-menu-" + id.
ui::AnyElement with_context_menu(std::string id, ui::AnyElement child,
                                 std::function<std::vector<MenuEntry>(ui::Window&, ui::App&)> make);

}  // namespace views::menu

namespace views::ui {

// Releases the menu `slot` holds, if any, and ends its dismiss subscription first, so that its
// dismissal handler never runs. The slot is not marked empty: the caller overwrites it or resets it.
void close_menu_slot(std::optional<menu::OpenMenu>& slot);
// As above for a record a view keeps inside one of its own.
void close_menu_slot(menu::OpenMenu& open);

// The open menu as an overlay at its point, kept 8 × zoom inside the window; an empty element
// when the slot holds none. Add it as a child of the opener's render.
ui::AnyElement render_open_menu(ui::App& app, const std::optional<menu::OpenMenu>& slot);
ui::AnyElement render_open_menu(ui::App& app, const menu::OpenMenu& open, ui::Handler<ui::KeyDownEvent> on_key = {});

}  // namespace views::ui
