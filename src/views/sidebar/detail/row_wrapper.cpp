/*
 * Gives sidebar rows their drag, their middle-button press and their right-click menu, and builds
 * the menus of free terminals and of the tab strip. A row with a target passes through
 * `wrap_row_with_target`, which copies the target, puts the gestures on the row itself and then
 * wraps the menu around it. Handlers hold the sidebar weakly and reach it again when they run, so
 * a row does not keep it alive. Menu entries are built when a menu opens, from what the handler
 * captured.
 */
#include "views/sidebar/detail/row_wrapper.hpp"

#include "state/details_prefs.hpp"
#include "views/menu/page_link.hpp"
#include "views/model/free_terminal/free_terminal_rules.hpp"
#include "views/sidebar/detail/render_parts.hpp"
#include "views/sidebar/drag_payload.hpp"
#include "views/sidebar/row_helpers.hpp"
#include "views/sidebar/sidebar.hpp"

namespace views::sidebar {

namespace {

void open_in_new_tab(const ui::WeakView<Sidebar>& sidebar, const NavTarget& target, ui::App& app) {
  // A sidebar that is gone opens nothing.
  (void)sidebar.update(
      app, [&](Sidebar& s, ui::Context<Sidebar>& cx) { s.emit_open_event_for_target(target, cx); });
}

}  // namespace

// Takes the target by value because the press handler outlives this call and has to own what it
// opens.
ui::Div attach_row_target_gestures(ui::Div row, std::optional<NavTarget> target, ui::Context<Sidebar>& cx) {
  if (!target) return row;
  // A row that already drags (a document moved in its tree, a space or tab reordered) keeps its
  // own drag: the page drag in its place would leave it no way to be moved
  // (`DocumentsTree.TheDropMarkFollowsThePointerAndGoesWithTheDrag`,
  // `SidebarView.DraggedSpacesGoIntoGroupsAndBesideOtherSpaces`).
  const auto* interactivity = row.interactivity();
  if (!(interactivity && interactivity->drag)) row = Sidebar::make_row_draggable(std::move(row), *target);
  // The target is moved into the handler only here, after `make_row_draggable` has read it by
  // reference; the other way round the drag would be made from a moved-from target.
  return std::move(row).on_mouse_down(
      ui::MouseButton::Middle,
      [weak = cx.weak_view(), target = std::move(*target)](const ui::MouseDownEvent&, ui::Window&, ui::App& app) {
        open_in_new_tab(weak, target, app);
      });
}

// Picks the payload by the kind of target: a space target drags as a `TabPaneRef` of its three
// ids, a page target as a `PageDrag` with the page and its title. Both previews are drawn by
// `build_page_ghost`.
ui::Div Sidebar::make_row_draggable(ui::Div row, const NavTarget& target) {
  // The row drags as what it opens, which the app tab strip opens where it is dropped.
  if (const auto* space = std::get_if<NavTarget::Space>(&target.target)) {
    return std::move(row).on_drag<TabPaneRef>(
        TabPaneRef{space->space_id, space->tab_id, space->pane_id},
        [](const TabPaneRef& ref, ui::Point, ui::Window&, ui::App& app) {
          // The payload holds ids only, so the preview builds a saved page from them to get a
          // title.
          const records::SavedPage page(records::saved_page::Space{ref.space_id, ref.tab_id, ref.pane_id});
          return menu::build_page_ghost(page.default_title(), app);
        });
  }
  // `std::get` throws unless the target holds a page, which the space branch above has to rule
  // out. A location that yields no saved page leaves the row without a drag, while its
  // middle-button press is still added by the caller.
  auto page = records::SavedPage::from_page_target(std::get<NavTarget::Page>(target.target).location);
  if (!page) return row;
  // The title is read while `page` is still whole, because the next statement moves the page into
  // the payload.
  std::string title = page->default_title();
  return std::move(row).on_drag<menu::PageDrag>(
      menu::PageDrag{std::move(*page), std::move(title)},
      [](const menu::PageDrag& d, ui::Point, ui::Window&, ui::App& app) { return menu::build_page_ghost(d.title, app); });
}

std::vector<menu::MenuEntry> build_open_in_new_tab_menu(NavTarget target, ui::WeakView<Sidebar> sidebar) {
  return menu::add_open_in_new_tab_entry({}, std::move(target), std::move(sidebar));
}

namespace {
// The menu takes its id from the row; a row without one shares this one.
std::string row_id_of(const ui::Div& row, std::string_view fallback) {
  // The id is copied out of the row, so it stays valid when the row is moved afterwards.
  const std::string* id = row.element_id();
  return id ? *id : std::string(fallback);
}
}  // namespace

namespace {
// The gestures and the menu each keep their own copy of the target; the builder's goes with the
// call. Gives the row's id and the menu's copy.
std::pair<std::string, NavTarget> attach_target_copies(ui::Div& row, NavTarget& target, ui::Context<Sidebar>& cx) {
  // Both copies have to be taken before `release_texts` is called on the original. Callers must
  // not use their target after this function.
  NavTarget for_gestures = target.duplicate();
  NavTarget for_menu = target.duplicate_twin();
  target.release_texts();
  // Read before the row is moved into `attach_row_target_gestures` on the next line.
  std::string id = row_id_of(row, "sidebar-target-row");
  row = attach_row_target_gestures(std::move(row), std::move(for_gestures), cx);
  return {std::move(id), std::move(for_menu)};
}
}  // namespace

// The gestures go on while the row is still a `Div`; once it is an `AnyElement`, only the menu can
// be put around it.
ui::AnyElement wrap_row_with_target(ui::Div row, std::optional<NavTarget> target, ui::Context<Sidebar>& cx) {
  if (!target) return ui::AnyElement(std::move(row));
  auto [id, for_menu] = attach_target_copies(row, *target, cx);
  return with_row_target_menu(std::move(id), ui::AnyElement(std::move(row)), std::move(for_menu), cx);
}

ui::AnyElement wrap_row_with_target(ui::TipDiv row, std::optional<NavTarget> target, ui::Context<Sidebar>& cx) {
  if (!target) return ui::AnyElement(std::move(row));
  // Filled from inside the `edit` callback, which captures locals by reference. The callback
  // therefore has to run before `edit` returns, since `copies` is dereferenced below without a
  // check.
  std::optional<std::pair<std::string, NavTarget>> copies;
  row.edit([&](ui::Div div) {
    copies.emplace(attach_target_copies(div, *target, cx));
    return div;
  });
  return with_row_target_menu(std::move(copies->first), ui::AnyElement(std::move(row)), std::move(copies->second), cx);
}

ui::AnyElement with_row_target_menu(std::string row_id, ui::AnyElement row, NavTarget target, ui::Context<Sidebar>& cx) {
  return menu::with_context_menu(std::move(row_id), std::move(row),
                                 [weak = cx.weak_view(), target = std::move(target)](ui::Window&, ui::App&) {
                                   // The captured target is const here and stays with the row, so
                                   // each opening of the menu gets its own duplicate.
                                   return build_open_in_new_tab_menu(target.duplicate(), weak);
                                 });
}

std::vector<menu::MenuEntry> build_free_terminal_menu(const records::FreeTerminal& terminal,
                                                      const ui::WeakView<Sidebar>& sidebar, ui::App& app) {
  std::vector<menu::MenuEntry> out;
  auto view = sidebar.upgrade();
  if (!view) return out;
  std::vector<std::string> paths;
  // The visitor gathers the spaces' paths in `paths`, which the label of the first entry is then
  // chosen from. This is done on each build, so the label follows the spaces as they are when the
  // menu opens.
  view->read(app).visit_spaces(Sidebar::collect_space_paths(paths));
  // The handlers of both entries capture copies, the folder here and the whole terminal below,
  // because they run after this call, when the `terminal` reference may no longer be valid.
  out.push_back(menu::MenuEntry::item(std::string(free_terminal::space_action_label(terminal.folder, paths)))
                    .with_icon(menu::MenuIcon::named("space"))
                    .on_select([sidebar, folder = terminal.folder](ui::Window& w, ui::App& a) {
                      (void)sidebar.update_in(a, w, [&](Sidebar& s, ui::Context<Sidebar>& cx) {
                        s.open_folder_as_space(folder, w, cx);
                      });
                    }));
  out.push_back(menu::MenuEntry::separator());
  out.push_back(menu::MenuEntry::item("Close terminal")
                    .with_icon(menu::MenuIcon::named("close"))
                    .on_select([sidebar, terminal](ui::Window& w, ui::App& a) {
                      (void)sidebar.update_in(a, w, [&](Sidebar& s, ui::Context<Sidebar>& cx) {
                        s.close_free_terminal_with_confirm(terminal, w, cx);
                      });
                    }));
  return out;
}

ui::AnyElement wrap_row_with_context_menu(std::string row_id, ui::AnyElement row, records::FreeTerminal terminal,
                                          ui::Context<Sidebar>& cx) {
  return menu::with_context_menu(std::move(row_id), std::move(row),
                                 [weak = cx.weak_view(), terminal = std::move(terminal)](ui::Window&, ui::App& app) {
                                   return build_free_terminal_menu(terminal, weak, app);
                                 });
}

std::vector<menu::MenuEntry> build_tabs_menu(ui::WeakView<Sidebar> sidebar, const wording::RequestWording& wording) {
  struct Tab {
    std::string_view title;
    std::string_view icon;
  };
  // The order has to match the values of `state::SidebarTab` and the order of `kSidebarTabNames`:
  // the loop index is cast to the enum for the stored name and also passed to
  // `section_entry_state`. A swapped line would show one tab's title and toggle another.
  const Tab tabs[4] = {{"Spaces", "space"},
                       {"Agents", "bot"},
                       {wording.capital_many, "pull-request"},
                       {"Processes and containers", "container"}};
  std::vector<menu::MenuEntry> out;
  out.push_back(menu::MenuEntry::heading_item("Tabs"));
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string key(state::stored_name(static_cast<state::SidebarTab>(i)));
    out.push_back(menu::MenuEntry::item(std::string(tabs[i].title))
                      .with_icon(menu::MenuIcon::named(std::string(tabs[i].icon)))
                      .with_check(true)
                      .with_state([sidebar, i](ui::Window& w) { return Sidebar::section_entry_state(sidebar, i, w.app()); })
                      .on_toggle([sidebar, key](ui::Window&, ui::App& app) {
                        (void)sidebar.update(app, [&](Sidebar& s, ui::Context<Sidebar>& cx) { s.toggle_hidden_tab(key, cx); });
                      }));
  }
  return out;
}

}  // namespace views::sidebar

namespace views::sidebar {

// Gives the pair (ticked, locked). A sidebar that is gone or an index out of range gives an
// unticked, locked entry.
menu::EntryState Sidebar::section_entry_state(const ui::WeakView<Sidebar>& sidebar, std::size_t index, ui::App& app) {
  auto view = sidebar.upgrade();
  if (!view || index >= std::size(state::kSidebarTabNames)) return {false, true};
  const auto& hidden = view->read(app).hidden_tabs();
  if (hidden.empty()) return {true, false};
  const auto is_hidden = [&](std::string_view k) { return std::find(hidden.begin(), hidden.end(), k) != hidden.end(); };
  std::size_t shown = 0;
  // Counts over the known names, not over `hidden`, so an unknown or repeated name in `hidden`
  // does not change the result.
  for (auto k : state::kSidebarTabNames) shown += is_hidden(k) ? 0 : 1;
  const bool checked = !is_hidden(state::kSidebarTabNames[index]);
  // With four tabs and one hidden, three are shown and each can be unticked. With two hidden, the
  // two shown are locked, while the hidden ones stay free to be ticked again.
  return {checked, checked && shown < 3};
}

}  // namespace views::sidebar

namespace views::menu {

std::vector<MenuEntry> add_open_in_new_tab_entry(std::vector<MenuEntry> rest, NavTarget target,
                                                 ui::WeakView<sidebar::Sidebar> sidebar) {
  // The handler owns the target and a weak sidebar, since it outlives this call. `open_in_new_tab`
  // has internal linkage, so this function has to stay in the same source file.
  auto open = std::make_shared<std::function<void(ui::Window&, ui::App&)>>(
      [sidebar = std::move(sidebar), target = std::move(target)](ui::Window&, ui::App& app) {
        views::sidebar::open_in_new_tab(sidebar, target, app);
      });
  // One such entry per menu: the row's own are dropped before this one goes in front.
  return prepend_open_in_new_tab(std::move(open), remove_open_in_new_tab_entries(std::move(rest)));
}

}  // namespace views::menu
