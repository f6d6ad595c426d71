/*
 * Builds the tab's section of a pane row's menu and carries out the rename and split chosen there.
 * Each menu action holds a weak reference to the sidebar plus its own copies of the records, and
 * re-enters the sidebar when chosen. A split then runs from `pane_row_split_callback` through
 * `split_pane_from_menu` to the host call, and its answer comes back to `finish_split_pane`, which
 * announces the change and opens the tab.
 */
#include "views/sidebar/detail/tab_section.hpp"

#include <algorithm>
#include <iterator>

#include "api/client_tabs.hpp"
#include "api/failure.hpp"
#include "state/changes/changes.hpp"
#include "ui/kit/root.hpp"
#include "views/dialogs.hpp"
#include "views/host_call.hpp"
#include "views/host_session.hpp"
#include "views/common/last_action/tab_rename.hpp"
#include "views/sidebar/sidebar.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/menu/tab_menu.hpp"
#include "views/model/lists/record_lists.hpp"

namespace views::sidebar {

using menu::MenuEntry;

// Both entry lists are taken by value and their entries moved into the result, so a caller that
// still needs a list must pass a copy.
std::vector<MenuEntry> join_menu_sections(const records::TabSummary& tab, std::vector<MenuEntry> tab_entries,
                                          std::string heading, std::vector<MenuEntry> second) {
  std::vector<MenuEntry> entries;
  // The 3 covers the two headings and the separator: 4 tab entries and 5 further ones make 12.
  entries.reserve(tab_entries.size() + second.size() + 3);
  entries.push_back(MenuEntry::heading_item(tab.label));
  entries.insert(entries.end(), std::make_move_iterator(tab_entries.begin()), std::make_move_iterator(tab_entries.end()));
  entries.push_back(MenuEntry::separator());
  entries.push_back(MenuEntry::heading_item(std::move(heading)));
  entries.insert(entries.end(), std::make_move_iterator(second.begin()), std::make_move_iterator(second.end()));
  return entries;
}

std::vector<MenuEntry> Sidebar::build_tab_section_menu(const records::TabSummary& tab, const records::PaneSummary& pane,
                                                        std::string heading, std::vector<MenuEntry> further,
                                                        ui::WeakView<Sidebar> weak) {
  // A sidebar already gone has nothing to run the tab's entries: the row keeps its own.
  if (!weak.upgrade()) return further;
  // The long wording: the row sits among the space's other rows.
  menu::TabMenuHandlers handlers;
  // The actions run after this function has returned, when `tab` and `pane` may be gone, so they
  // capture copies. The weak reference keeps an open menu from holding the sidebar alive.
  handlers.keep_open = menu::tab_menu_action([weak, id = tab.id](ui::Window& w, ui::App& app) {
    (void)weak.update_in(app, w, [&](Sidebar& s, ui::Context<Sidebar>& cx) { s.keep_tab_open(id, w, cx); });
  });
  handlers.rename = menu::tab_menu_action([weak, tab](ui::Window& w, ui::App& app) {
    (void)weak.update_in(app, w, [&](Sidebar& s, ui::Context<Sidebar>& cx) { s.rename_tab_from_menu(tab, w, cx); });
  });
  handlers.close = menu::tab_menu_action([weak, tab](ui::Window& w, ui::App& app) {
    (void)weak.update_in(app, w, [&](Sidebar& s, ui::Context<Sidebar>& cx) { s.close_tab_from_menu(tab, w, cx); });
  });
  // The split action needs the pane as well as the tab, since the host splits one particular pane.
  handlers.split = menu::tab_split_action(pane_row_split_callback(weak, tab, pane));
  return join_menu_sections(tab, menu::build_tab_context_menu(tab, true, handlers), std::move(heading), std::move(further));
}

void Sidebar::rename_tab_from_menu(const records::TabSummary& tab, ui::Window& window, ui::Context<Sidebar>&) {
  // The bump is attached to the request as its follow-up and does not run here, where nothing has
  // been renamed yet.
  auto request = last_action::open_rename_tab_prompt(api_, tab).then(
      [](ui::Window&, ui::App&) { state::changes::bump(state::changes::ChangeTopic::tabs); });
  // Selects the whole text in the prompt, so that typing replaces the old label.
  request.select_all = true;
  dialogs::open_prompt(std::move(request), window);
}

// The records are moved into the closure but only read when it runs, so the same callback can be
// called more than once.
std::function<void(std::uint8_t, ui::Window&, ui::App&)> Sidebar::pane_row_split_callback(ui::WeakView<Sidebar> weak,
                                                                                 records::TabSummary tab,
                                                                                 records::PaneSummary pane) {
  return [weak = std::move(weak), tab = std::move(tab), pane = std::move(pane)](std::uint8_t direction, ui::Window& w,
                                                                                ui::App& app) {
    // Any direction other than `kSplitDown` counts as a split to the right.
    const auto d = direction == menu::kSplitDown ? records::SplitDirection::Down : records::SplitDirection::Right;
    (void)weak.update_in(app, w, [&](Sidebar& s, ui::Context<Sidebar>& cx) { s.split_pane_from_menu(tab, pane, d, w, cx); });
  };
}

void Sidebar::split_pane_from_menu(const records::TabSummary& tab, const records::PaneSummary& pane,
                                   records::SplitDirection direction, ui::Window& window, ui::Context<Sidebar>& cx) {
  // The ids of the panes are collected now, before the host splits the tab, because the answer
  // lists only the panes as they are afterwards. Both callbacks own what they use and do not
  // depend on the `tab` and `pane` references.
  views::run_host_call(
      api_,
      [tab_id = tab.id, pane_id = pane.id, direction](const api::client::Client& api) {
        return post_split_pane_from_row(api, tab_id, pane_id, direction);
      },
      [before = records::PaneSummary::collect_ids(tab.panes)](Sidebar& s, core::Result<records::TabSummary> outcome, ui::Window& w,
                                               ui::Context<Sidebar>& scx) {
        s.finish_split_pane(std::move(outcome), before, w, scx);
      },
      window, cx);
}

// On failure it returns after the alert, with no bump, refresh or event. `outcome` is taken by
// value and owns the panes that `added` points into, so it must stay intact until
// `open_space_by_id` has been called.
void Sidebar::finish_split_pane(core::Result<records::TabSummary> outcome, const std::vector<std::string>& before,
                           ui::Window& window, ui::Context<Sidebar>& cx) {
  // The error's own words: the menu the user chose from already says what was tried.
  if (!outcome) return dialogs::alert(outcome.error().message(), window);
  // The pane the split added is the one the tab did not have before.
  const records::PaneSummary* added = nullptr;
  // With p1 and p2 before and p1, p3, p2 in the answer, `added` is p3. It takes the first new pane
  // and stays null when there is none.
  for (const auto& p : outcome->panes)
    if (!added && std::ranges::find(before, p.id) == before.end()) added = &p;
  // The bump and the refresh come before the tab is opened, so the sidebar has been asked to
  // reload by then.
  state::changes::bump(state::changes::ChangeTopic::workspaces);
  refresh(cx);
  cx.emit(SidebarEvent{sidebar::event::TabsChanged{}});
  open_space_by_id(*outcome, added, cx);
}

}  // namespace views::sidebar

namespace views::sidebar {

// A split made from a row always launches a shell in the new pane, whatever the split pane runs.
core::Result<records::TabSummary> Sidebar::post_split_pane_from_row(const api::client::Client& api, const std::string& tab_id,
                                                                    const std::string& pane_id,
                                                                    records::SplitDirection direction) {
  return api::client::split_pane(api, tab_id, pane_id, direction, api::client::PaneLaunch::Shell);
}

}  // namespace views::sidebar
