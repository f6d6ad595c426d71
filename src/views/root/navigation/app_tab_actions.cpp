// The root view's app tab operations: keeping the current tab on the page shown, opening pages
// in new tabs, closing, switching and reordering, and the strip above the page.

#include <algorithm>
#include <array>

#include "core/text.hpp"
#include "state/page_prefs.hpp"
#include "views/app_tabs/tab_label.hpp"
#include "views/root/vasdel_app.hpp"
#include "views/app_tabs/strip.hpp"
#include "views/app_tabs/tab_set.hpp"
#include "views/blocks/ui/offset_bounds.hpp"
#include "views/model/lists/record_lists.hpp"
#include "views/model/strings/text_lists.hpp"
#include "views/model/workbench/workbench_order.hpp"
#include "views/sidebar/sidebar.hpp"
#include "views/workbench/workbench.hpp"

namespace views {

namespace {

// What a tab shows for its page: the title the sidebar's lists give it, else its stored title,
// else the page's default title (a name the user gave wins); and the page's icon.
struct Shown {
  std::string title;
  std::string subtitle;  // the space's name and the workspace's, as far as the sidebar lists them
  std::string icon;
  std::optional<entity_icon::IconIdentity> entity;
  bool blocked = false;  // the agent of the tab's pane waits for the user
};

// The page's label from the sidebar's lists; `found` keeps the space it names when listed.
app_tabs::PageLabel page_label(const sidebar::Sidebar& sidebar, const records::SavedPage& page,
                           std::optional<records::SpaceSummary>& found) {
  app_tabs::LoadedPages loaded;
  loaded.find_space = [&](std::string_view id) -> const records::SpaceSummary* {
    // The pointer handed out points into the caller's `found`, so it stays good only until the
    // next lookup overwrites it. A lookup that fails also clears `found`.
    found = sidebar.find_space(id);
    return found ? &*found : nullptr;
  };
  loaded.loaded_issue = [&](std::string_view key) { return sidebar.find_issue_by_key(key); };
  loaded.loaded_pull_request_title = [&](std::string_view space, std::uint32_t number) {
    return sidebar.find_pull_request_title(space, number);
  };
  loaded.loaded_document_title = [&](std::string_view id) { return sidebar.find_document_title(id); };
  loaded.mode = state::page_prefs::app_mode();
  return page.tab_label(loaded);
}

// Gathers what the strip or the rename input shows for one tab. With `titles` a label that has
// lost its title can come from the cache; without it only the sidebar's present lists count.
Shown tab_shown(const sidebar::Sidebar& sidebar, const state::AppTab& tab, app::TabTitles* titles = nullptr) {
  std::optional<records::SpaceSummary> found;
  app_tabs::PageLabel label = page_label(sidebar, tab.location.page, found);
  // Only the label can come from the cache. `found` is from the fresh lookup, so the space's icon
  // and name below are missing while the sidebar does not list the space.
  if (titles) label = app::cached_tab_label(*titles, tab.id, tab.location.page, std::move(label));
  Shown shown;
  const auto* plain = std::get_if<app_tabs::tab_label::Plain>(&label);
  // Labels of the other kinds carry no icon of their own here, so they get "space" just as a plain
  // label with an empty icon does.
  shown.icon = plain && !plain->icon.empty() ? plain->icon : "space";
  // A space's tab shows the space's icon as the sidebar does, with the picture it fetched.
  if (!plain && found) shown.entity = sidebar.describe_space_identity(*found);
  if (const auto* pane = std::get_if<app_tabs::tab_label::SpacePane>(&label))
    shown.blocked = pane->pane.activity == records::AgentActivity::Blocked;
  // The user's name wins, then the label's title if not empty, then the title stored with the tab,
  // then the page's default one.
  if (tab.name) {
    shown.title = *tab.name;
  } else if (auto title = label.title(); title && !title->empty()) {
    shown.title = *title;
  } else {
    shown.title = tab.title.empty() ? app_tabs::default_page_title(tab.location.page) : tab.title;
  }
  // The space, then the workspace; a part without a name is left out.
  std::array<std::optional<std::string>, 2> parts;
  if (found) parts[0] = found->name;
  // "general" is not looked up among the sidebar's workspaces but named here. An id the sidebar
  // does not list leaves this part out.
  if (tab.location.workspace == "general") {
    parts[1] = "General";
  } else {
    for (const auto& w : sidebar.workspaces())
      if (w.id == tab.location.workspace) {
        parts[1] = w.name;
        break;
      }
  }
  // The present parts come as views into `parts`, copied to strings for the join. A space "api" in
  // workspace "Team" gives "api · Team"; with the space not listed it is just "Team".
  std::vector<std::string> shown_parts;
  for (const std::string_view part : views::tab_strip::collect_present_parts(parts)) shown_parts.emplace_back(part);
  shown.subtitle = core::join(shown_parts, " \u00b7 ");
  return shown;
}

// Pages that live in a space, whose tabs need that space's workspace loaded to be named.
bool bound_to_space(const records::SavedPage& page) {
  return std::holds_alternative<records::SavedPage::Document>(page) ||
         std::holds_alternative<records::SavedPage::Space>(page) ||
         std::holds_alternative<records::SavedPage::Folder>(page) ||
         std::holds_alternative<records::SavedPage::Overview>(page);
}

// The workspaces the tabs' spaces belong to that the sidebar does not show, each once, in tab
// order ("general" stands for every workspace).
std::vector<std::string> tab_workspaces(const sidebar::Sidebar& sidebar, const std::vector<state::AppTab>& tabs) {
  // What the sidebar shows already: every workspace id in its all-workspaces mode, else the
  // current one, or nothing when there is none.
  std::vector<std::string> scope = sidebar.all_workspaces() ? sidebar.workspace_ids()
                                                            : ::strings::make_list_from_optional(sidebar.current_workspace());
  std::vector<std::string> out;
  auto add = [&](const std::string& id) {
    if (std::find(scope.begin(), scope.end(), id) == scope.end() && std::find(out.begin(), out.end(), id) == out.end())
      out.push_back(id);
  };
  // With the sidebar on a, workspaces a, b and c, and bound tabs in c and then in "general", the
  // result is c, b: a is in scope and c is already listed.
  for (const auto& tab : tabs) {
    if (!bound_to_space(tab.location.page)) continue;
    if (tab.location.workspace == "general") {
      for (const auto& id : sidebar.workspace_ids()) add(id);
    } else {
      add(tab.location.workspace);
    }
  }
  return out;
}

}  // namespace

// An empty title counts as none, so callers get either a title worth storing or nullopt.
std::optional<std::string> VasdelApp::tab_title_for_page(ui::App& app, const records::SavedPage& page) const {
  std::optional<records::SpaceSummary> found;
  auto title = page_label(sidebar_.read(app), page, found).title();
  if (!title || title->empty()) return std::nullopt;
  return title;
}

// Puts the given place and its title on the current tab through sync_current and passes on its
// result. Saving the session is left to the caller.
bool VasdelApp::sync_app_tab(const std::string& workspace, const records::SavedPage& page, ui::App& app) {
  const state::AppTabPlace place{workspace, page};
  auto title = tab_title_for_page(app, page);
  // A tab that moves to a page with no title of its own drops the old page's title (the strip
  // then shows the page's default one); staying on its place keeps the title it has.
  if (!title)
    if (auto at = app_tabs::index_of(session_.app_tabs, session_.app_tabs.active);
        at && session_.app_tabs.tabs[*at].location != place)
      title = std::string();
  return session_.app_tabs.sync_current(place, title);
}

// Adds a tab for the page in the workspace the window is on, and does nothing while that workspace
// is not known. It does not open the page, even with `make_current`; on_page_drop calls
// show_current_app_tab afterwards for that.
void VasdelApp::open_in_new_tab(records::SavedPage page, std::optional<std::size_t> index, bool make_current,
                                ui::Context<VasdelApp>& cx) {
  const auto scope = workspace_key(cx.app());
  if (!scope) return;
  // With no current tab to stand for it, the page on screen is synced into the tabs first. This
  // has to come before open_new_tab, which may change which tab is current.
  if (!app_tabs::index_of(session_.app_tabs, session_.app_tabs.active))
    if (auto shown = capture_current_page(cx.app())) (void)sync_app_tab(*scope, *shown, cx.app());
  // A page whose title is not known yet is stored with an empty one, and tab_shown then falls back
  // to the page's default title.
  std::string title = tab_title_for_page(cx.app(), page).value_or("");
  (void)app_tabs::open_new_tab(session_.app_tabs, {*scope, std::move(page)}, std::move(title), index,
                               make_current);
  save_session();
  cx.notify();
}

// Brings the window to the current tab's place after the tabs have changed. Callers select, close
// or reopen first, since the tab is read from the session here; with no current tab nothing
// happens.
void VasdelApp::show_current_app_tab(ui::Window& window, ui::Context<VasdelApp>& cx) {
  auto at = app_tabs::index_of(session_.app_tabs, session_.app_tabs.active);
  if (!at) return;
  // A copy rather than a reference, because opening the page or switching the workspace below can
  // lead to changes in the tab list.
  const state::AppTab tab = session_.app_tabs.tabs[*at];
  tab_scroll_.scroll_to_item(*at);
  // Set before anything opens, so that pages reported while the switch settles can be told from
  // the requested one by visit_counts_for_tab.
  requested_page_ = state::history::Requested{tab.location.page, clock_()};
  // In the same workspace the page can open at once. An unknown workspace key compares unequal to
  // the tab's and so takes the longer way through the sidebar.
  if (workspace_key(cx.app()) == tab.location.workspace) {
    open_target(tab.location.page, window, cx);
    cx.notify();
    return;
  }
  // The page opens once the sidebar has switched; nothing shown before then is recorded.
  pending_page_ = tab.location.page;
  (void)session_.set_workspace_page(tab.location.workspace, tab.location.page);
  // The pending page and the workspace's page are both set before the sidebar is told to switch,
  // so whatever the switch sets off finds the tab's page and not the one shown last there.
  save_session();
  sidebar_.update(cx.app(), [&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) {
    if (tab.location.workspace == "general") s.show_all_workspaces(scx);
    else s.switch_workspace(tab.location.workspace, scx);
  });
  cx.notify();
}

void VasdelApp::close_app_tab(const std::string& id, ui::Window& window, ui::Context<VasdelApp>& cx) {
  // Read before closing, since close can make another tab the active one.
  const bool was_current = session_.app_tabs.active == id;
  if (!session_.app_tabs.close(id)) return;
  // One 0 is added for each app tab closed, and reopen_closed_app_tab takes the latest one out
  // again.
  close_order_.push_back(0);
  // Histories are kept by tab id, so those whose tab is no longer in the list go now.
  std::erase_if(tab_histories_, [&](const auto& entry) { return !app_tabs::index_of(session_.app_tabs, entry.first); });
  save_session();
  // Closing a tab in the background leaves the page alone. Closing the current one shows whichever
  // tab the session has made active, if there is one.
  if (was_current) show_current_app_tab(window, cx);
  cx.notify();
}

// Closes a tab from its chip and keeps the strip's room as it was: the number of unpinned tabs
// before the close is held, and render_tab_strip fills the difference with empty slots.
void VasdelApp::close_app_tab_from_strip(const std::string& id, ui::Window& window, ui::Context<VasdelApp>& cx) {
  const auto at = app_tabs::index_of(session_.app_tabs, id);
  const bool unpinned = at && !session_.app_tabs.tabs[*at].pinned;
  const auto count_unpinned = [&] {
    return static_cast<std::size_t>(std::count_if(session_.app_tabs.tabs.begin(), session_.app_tabs.tabs.end(),
                                                  [](const state::AppTab& t) { return !t.pinned; }));
  };
  const std::size_t before = count_unpinned();
  const std::size_t tabs_before = session_.app_tabs.tabs.size();
  close_app_tab(id, window, cx);
  // The count is taken only when an unpinned tab really went, and an earlier one stays. Closing
  // two of five in a row thus keeps 5 held, not 4.
  if (unpinned && session_.app_tabs.tabs.size() < tabs_before && !held_tab_count_) {
    held_tab_count_ = before;
    cx.notify();
  }
}

// Makes the given tab current and closes the other unpinned ones. An id that is no longer in the
// list changes nothing.
void VasdelApp::close_other_app_tabs(const std::string& id, ui::Window& window, ui::Context<VasdelApp>& cx) {
  const bool was_current = session_.app_tabs.active == id;
  if (!app_tabs::index_of(session_.app_tabs, id)) return;
  (void)session_.app_tabs.select(id);
  // The ids are gathered before the first close, as closing changes the list they are read from.
  const auto others = session_.app_tabs.collect_other_unpinned_ids(id);
  for (const auto& other : others)
    if (session_.app_tabs.close(other)) close_order_.push_back(0);
  std::erase_if(tab_histories_, [&](const auto& entry) { return !app_tabs::index_of(session_.app_tabs, entry.first); });
  save_session();
  // The tab that stays was selected above, so its page has to be opened only if another one was
  // current.
  if (!was_current) show_current_app_tab(window, cx);
  cx.notify();
}

void VasdelApp::step_app_tab(int delta, ui::Window& window, ui::Context<VasdelApp>& cx) {
  if (!app_tabs::step(session_.app_tabs, delta)) return;
  save_session();
  show_current_app_tab(window, cx);
}

// The menu's way into a rename; a double step through weak handles, so a window or root view gone
// by then makes it do nothing. The strip calls start_app_tab_rename directly.
void VasdelApp::begin_tab_rename(const std::string& id, ui::Window& window, ui::Context<VasdelApp>& cx) {
  // The menu that asked is still closing: the input takes the focus once it has gone.
  cx.app().defer([weak = cx.weak_view(), wh = window.handle(), id](ui::App& app) {
    (void)app.update_window(wh, [&](ui::Window& w, ui::App& a) {
      (void)weak.update_in(a, w, [&](VasdelApp& root, ui::Context<VasdelApp>& rcx) { root.start_app_tab_rename(id, w, rcx); });
    });
  });
}

// Opens the rename input with the title the tab shows now. The tab may have been closed between
// the request and this call, in which case nothing opens.
void VasdelApp::start_app_tab_rename(const std::string& id, ui::Window& window, ui::Context<VasdelApp>& cx) {
  auto at = app_tabs::index_of(session_.app_tabs, id);
  if (!at) return;
  const state::AppTab& tab = session_.app_tabs.tabs[*at];
  // The title the chip shows, the one kept from an earlier frame included.
  std::string starting = tab.name ? *tab.name : tab_shown(sidebar_.read(cx.app()), tab, &tab_titles_).title;
  // The input hands its result to finish_app_tab_rename, with no text when the rename is given up.
  tab_rename_ = app_tabs::start_tab_rename(id, std::move(starting), window, cx,
                                           [](VasdelApp& root, const std::string& tab_id, std::optional<std::string> text,
                                              ui::Context<VasdelApp>& rcx) {
                                             root.finish_app_tab_rename(tab_id, std::move(text), rcx);
                                           },
                                           clock_);
  cx.notify();
}

void VasdelApp::finish_app_tab_rename(const std::string& id, std::optional<std::string> text, ui::Context<VasdelApp>& cx) {
  // An answer for a tab that is no longer being renamed is dropped, so a late one cannot end the
  // rename of another tab.
  if (!tab_rename_ || tab_rename_->tab_id != id) return;
  tab_rename_.reset();
  // No text means cancelled: the input is gone already and the name stays. The session is saved
  // only if rename_tab reports a change.
  if (text && state::app_tabs::rename_tab(session_.app_tabs.tabs, id, *text)) save_session();
  cx.notify();
}

void VasdelApp::reset_tab_name(const std::string& id, ui::Context<VasdelApp>& cx) {
  // Goes through the same call as a rename, with an empty name. Without a name the tab shows its
  // page's title again, as chosen in tab_shown.
  if (!state::app_tabs::rename_tab(session_.app_tabs.tabs, id, "")) return;
  save_session();
  cx.notify();
}

// Builds the menu from the tab's state as captured when it was asked for. The entries keep only
// the id and a weak view, so each one looks the tab up afresh when it is chosen.
std::vector<menu::MenuEntry> VasdelApp::build_app_tab_menu(const AppTabMenuCapture& captured, ui::App& app) {
  using menu::MenuEntry;
  // A root view that is gone leaves both entries disabled.
  bool others_pinned = true, none_closed = true;
  if (auto root = captured.app.upgrade()) {
    const state::AppTabs& tabs = root->read(app).session_.app_tabs;
    // Also true when this tab is the only one, which disables "Close other tabs" in that case too.
    others_pinned = std::ranges::all_of(tabs.tabs, [&](const state::AppTab& t) { return t.id == captured.tab_id || t.pinned; });
    none_closed = tabs.closed.empty();
  }
  // Each entry acts on the root view in the menu's window; nothing once the view is gone.
  const auto on_root = [weak = captured.app](auto f) {
    return [weak, f](ui::Window& w, ui::App& a) {
      (void)weak.update_in(a, w, [&](VasdelApp& root, ui::Context<VasdelApp>& cx) { f(root, w, cx); });
    };
  };
  const std::string id = captured.tab_id;
  std::vector<MenuEntry> out;
  // The captured state goes along to the toggle, so the entry does what its label said or nothing.
  out.push_back(MenuEntry::item(captured.pinned ? "Unpin tab" : "Pin tab")
                    .on_select(on_root([id, pinned = captured.pinned](VasdelApp& root, ui::Window&, ui::Context<VasdelApp>& cx) {
                      root.toggle_app_tab_pin(id, pinned, cx);
                    })));
  out.push_back(MenuEntry::item("Rename tab").with_icon(menu::MenuIcon::named("pencil")).on_select(
      on_root([id](VasdelApp& root, ui::Window& w, ui::Context<VasdelApp>& cx) { root.begin_tab_rename(id, w, cx); })));
  // Offered only for a tab the user has named; on others there is no name to take away.
  if (captured.named)
    out.push_back(MenuEntry::item("Reset name").on_select(
        on_root([id](VasdelApp& root, ui::Window&, ui::Context<VasdelApp>& cx) { root.reset_tab_name(id, cx); })));
  out.push_back(MenuEntry::separator());
  out.push_back(MenuEntry::item("Close tab").on_select(
      on_root([id](VasdelApp& root, ui::Window& w, ui::Context<VasdelApp>& cx) { root.close_app_tab(id, w, cx); })));
  out.push_back(MenuEntry::item("Close other tabs").as_disabled(others_pinned).on_select(
      on_root([id](VasdelApp& root, ui::Window& w, ui::Context<VasdelApp>& cx) { root.close_other_app_tabs(id, w, cx); })));
  out.push_back(MenuEntry::item("Reopen closed tab").as_disabled(none_closed).on_select(
      on_root([](VasdelApp& root, ui::Window& w, ui::Context<VasdelApp>& cx) { root.reopen_closed_app_tab(w, cx); })));
  return out;
}

void VasdelApp::toggle_app_tab_pin(const std::string& id, bool pinned, ui::Context<VasdelApp>& cx) {
  // The tab takes the other state than the one it showed, and moves beside the pinned ones; a tab
  // whose state changed meanwhile is left alone.
  if (!session_.app_tabs.toggle_pinned(id, pinned)) return;
  save_session();
  cx.notify();
}

// Saves and redraws only if the move changed something, so a drop on the tab's own place costs
// nothing.
void VasdelApp::move_app_tab(const std::string& id, std::size_t target, ui::Context<VasdelApp>& cx) {
  if (!app_tabs::move_app_tab(session_.app_tabs, id, target)) return;
  save_session();
  cx.notify();
}

void VasdelApp::reopen_closed_app_tab(ui::Window& window, ui::Context<VasdelApp>& cx) {
  if (!session_.app_tabs.reopen_last_closed()) return;
  // Finds the latest 0 from the end. The base of a reverse iterator is one past its element, so
  // next(it).base() is the element itself: in [0, 5, 0, 7] the third entry is erased and the rest
  // keep their order.
  if (auto it = std::find(close_order_.rbegin(), close_order_.rend(), 0); it != close_order_.rend())
    close_order_.erase(std::next(it).base());
  save_session();
  show_current_app_tab(window, cx);
}

// Gathers the strip's inputs for one frame and wires its events back to the root view. It also
// settles state on the way: stale titles, the held count, the drop index and the workspaces the
// sidebar tracks. Gives nullopt when no strip is to be drawn.
std::optional<ui::AnyElement> VasdelApp::render_tab_strip(ui::Window& window, ui::Context<VasdelApp>& cx) {
  const sidebar::Sidebar& sidebar = sidebar_.read(cx.app());
  app_tabs::StripInputs in;
  // Done before the loop below, which adds to the cache, so that it never grows beyond the tabs
  // there are.
  std::erase_if(tab_titles_, [&](const auto& entry) { return !app_tabs::index_of(session_.app_tabs, entry.first); });
  for (const auto& tab : session_.app_tabs.tabs) {
    auto shown = tab_shown(sidebar, tab, &tab_titles_);
    in.tabs.push_back({tab.id, std::move(shown.title), std::move(shown.icon), tab.pinned,
                       tab.id == session_.app_tabs.active, tab.name.has_value(), std::move(shown.entity),
                       std::move(shown.subtitle)});
    in.tabs.back().blocked = shown.blocked;
  }
  // While a page is being dragged the strip shows even for a single tab, so that there is a place
  // to drop it. The pending flag alone is not enough once the drag has ended.
  in.show_single = new_tab_pending_ && window.has_active_drag();
  // Tabs of different workspaces say whose they are.
  const auto& tabs = session_.app_tabs.tabs;
  // Comparing each tab with the first is enough to find a difference. With no tabs the test never
  // runs, so front() is not reached.
  const bool mixed = std::any_of(tabs.begin(), tabs.end(), [&](const state::AppTab& t) {
    return t.location.workspace != tabs.front().location.workspace;
  });
  if (mixed)
    for (std::size_t i = 0; i < tabs.size() && i < in.tabs.size(); ++i) {
      if (tabs[i].location.workspace == "general") in.tabs[i].general_mark = true;
      else in.tabs[i].workspace_icon = sidebar.describe_workspace_identity(tabs[i].location.workspace);
    }
  const bool shows = !in.tabs.empty() && (in.tabs.size() >= 2 || in.show_single);
  // A hidden strip asks for no workspaces, which also clears those asked for earlier.
  auto needed = shows ? tab_workspaces(sidebar, tabs) : std::vector<std::string>{};
  // Updated only on a difference, so that an unchanged strip does not touch the sidebar in each
  // frame.
  if (needed != sidebar.strip_ids())
    sidebar_.update(cx.app(), [&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>&) { s.set_tracked_workspaces(std::move(needed)); });
  if (!shows) {
    // Without a strip there is neither a drop place nor room to hold, and old values must not come
    // back when it is next shown.
    new_tab_index_.reset();
    held_tab_count_.reset();
    return std::nullopt;
  }
  const auto unpinned = static_cast<std::size_t>(
      std::count_if(in.tabs.begin(), in.tabs.end(), [](const app_tabs::StripTab& t) { return !t.pinned; }));
  // With 5 held and 3 unpinned tabs left, 2 empty slots are drawn. Once the count is back at 5 or
  // above, the hold ends by itself.
  if (held_tab_count_ && unpinned < *held_tab_count_) in.held_slots = *held_tab_count_ - unpinned;
  else held_tab_count_.reset();
  if (app_tabs::app_tabs_debug_enabled())
    in.debug = app_tabs::StripInputs::Debug{window.has_active_drag(), held_tab_count_.has_value()};
  // The index may outlast its drag, so it is passed on only while the window has one.
  in.drop_index = window.has_active_drag() ? new_tab_index_ : std::nullopt;
  in.sidebar_hidden = !sidebar_drawn_;
  in.context_shown = context_drawn_;
  if (tab_rename_) {
    in.renaming = tab_rename_->tab_id;
    in.rename_input = tab_rename_->input;
  }
  in.scroll = tab_scroll_;
  // Scrolls to the current tab only when the width, the side panels, the number of tabs or the
  // active tab differ from the last time. Doing it in each frame would undo the user's own
  // scrolling, and a drag is left undisturbed.
  if (const auto at = app_tabs::index_of(session_.app_tabs, session_.app_tabs.active); at && !window.has_active_drag()) {
    TabStripFit fit{window.viewport_size().width, sidebar_drawn_, context_drawn_, in.tabs.size(), session_.app_tabs.active};
    if (fit != tab_strip_fit_) {
      tab_scroll_.scroll_to_item(*at);
      tab_strip_fit_ = std::move(fit);
    }
  }
  in.plus_box = tab_strip_bounds_;
  auto weak = cx.weak_view();
  // Wraps a handler for the strip's events, whose arguments differ. It finds the window and the
  // app among them by type, then runs the handler on the root view with all arguments and a
  // context; a view that is gone is skipped.
  auto with_app = [weak](auto f) {
    return [weak, f](auto&&... args) {
      ui::Window* w = nullptr;
      ui::App* a = nullptr;
      auto pick = [&](auto& arg) {
        if constexpr (std::is_same_v<std::decay_t<decltype(arg)>, ui::Window>) w = &arg;
        if constexpr (std::is_same_v<std::decay_t<decltype(arg)>, ui::App>) a = &arg;
      };
      (pick(args), ...);
      if (!w || !a) return;
      (void)weak.update(*a, [&](VasdelApp& app, ui::Context<VasdelApp>& acx) { f(app, args..., acx); });
    };
  };
  in.on_select = with_app([](VasdelApp& a, const std::string& id, ui::Window& w, ui::App&, ui::Context<VasdelApp>& acx) {
    // The page is opened only if select accepts the id, but the redraw is asked for either way.
    if (a.session_.app_tabs.select(id)) {
      a.save_session();
      a.show_current_app_tab(w, acx);
    }
    acx.notify();
  });
  in.on_close = with_app([](VasdelApp& a, const std::string& id, ui::Window& w, ui::App&, ui::Context<VasdelApp>& acx) {
    a.close_app_tab_from_strip(id, w, acx);
  });
  in.on_release_held = with_app([](VasdelApp& a, ui::Window&, ui::App&, ui::Context<VasdelApp>& acx) {
    // The exchange clears the hold and tells whether there was one, so a release without a hold
    // draws nothing anew.
    if (std::exchange(a.held_tab_count_, std::nullopt)) acx.notify();
  });
  in.on_start_rename = with_app([](VasdelApp& a, const std::string& id, ui::Window& w, ui::App&, ui::Context<VasdelApp>& acx) {
    a.start_app_tab_rename(id, w, acx);
  });
  in.on_cancel_rename = with_app([](VasdelApp& a, const std::string& id, ui::Window&, ui::App&, ui::Context<VasdelApp>& acx) {
    a.finish_app_tab_rename(id, std::nullopt, acx);
  });
  in.tab_menu = [weak](const std::string& id, bool pinned, bool named, ui::Window&, ui::App& a) {
    return build_app_tab_menu({id, weak, pinned, named}, a);
  };
  in.on_new = with_app([](VasdelApp& a, ui::Window& w, ui::App&, ui::Context<VasdelApp>& acx) {
    // An open palette is left as it is rather than opened again in the new-tab mode.
    if (!a.palette_) a.open_palette(PaletteMode::NewTab, w, acx);
  });
  in.on_drag_move = with_app([](VasdelApp& a, const app_tabs::AppTabDrag& drag, std::optional<ui::Point> p, ui::Window&,
                                ui::App&, ui::Context<VasdelApp>& acx) {
    // Dragging ends the hold, as the empty slots would otherwise stay among the places being
    // measured.
    if (std::exchange(a.held_tab_count_, std::nullopt)) acx.notify();
    const auto slot = p ? a.tab_drop_index_at(drag.id, p->x) : std::nullopt;
    // Drag moves come in for each pointer movement; only a change of slot needs a redraw.
    if (slot == a.new_tab_index_) return;
    a.new_tab_index_ = slot;
    acx.notify();
  });
  in.on_drop = with_app([](VasdelApp& a, const app_tabs::AppTabDrag& drag, ui::Window& w, ui::App&, ui::Context<VasdelApp>& acx) {
    auto from = app_tabs::index_of(a.session_.app_tabs, drag.id);
    // Taken out of the member first, so the insertion mark is gone whichever branch follows.
    auto drop = std::exchange(a.new_tab_index_, std::nullopt);
    a.held_tab_count_.reset();
    if (from && drop) {
      a.move_app_tab(drag.id, app_tabs::move_target(*from, *drop), acx);
    } else if (from && !drop) {
      // Let go over its own chip without getting anywhere: the drag was a click that moved a little.
      const auto own = a.tab_scroll_.bounds_for_item(*from);
      // The pointer must still be over the chip: a drag let go elsewhere without a drop place
      // selects nothing.
      if (own && own->contains(w.mouse_position()) && a.session_.app_tabs.select(drag.id)) {
        a.save_session();
        a.show_current_app_tab(w, acx);
      }
    }
    acx.notify();
  });
  in.on_page_drag_move = with_app([](VasdelApp& a, const records::SavedPage&, std::optional<ui::Point> p, ui::Window&,
                                     ui::App&, ui::Context<VasdelApp>& acx) {
    // No dragged id, since the page has no chip in the strip yet; tab_drop_index_at then uses the
    // rule for new pages.
    const auto slot = p ? a.tab_drop_index_at(std::nullopt, p->x) : std::nullopt;
    if (slot == a.new_tab_index_) return;
    a.new_tab_index_ = slot;
    acx.notify();
  });
  in.on_page_drop = with_app([](VasdelApp& a, const records::SavedPage& page, ui::Window& w, ui::App&,
                                ui::Context<VasdelApp>& acx) {
    a.held_tab_count_.reset();
    // The index is taken and the pending flag cleared before the tab is added, so the next frame
    // shows the strip as it is without a drag.
    const auto at = std::exchange(a.new_tab_index_, std::nullopt);
    a.new_tab_pending_ = false;
    // Opened as the current tab, which show_current_app_tab then reads to bring the page up.
    a.open_in_new_tab(page, at, true, acx);
    a.show_current_app_tab(w, acx);
    acx.notify();
  });
  return app_tabs::render_tab_strip(cx.app(), std::move(in));
}

// Gives the slot for a pointer at `x`, from the chips' boxes as last laid out. Without `dragged` a
// new page is being placed, else a tab of the strip is being moved.
std::optional<std::size_t> VasdelApp::tab_drop_index_at(const std::optional<std::string>& dragged, float x) const {
  const auto& tabs = session_.app_tabs.tabs;
  std::vector<bool> pinned;
  for (const auto& tab : tabs) pinned.push_back(tab.pinned);
  const std::vector<ui::Bounds> boxes = ui::collect_offset_bounds(tab_scroll_, 0, tabs.size());
  if (!dragged) return app_tabs::page_drop_index(pinned, boxes, *tab_strip_bounds_, x);
  const auto from = app_tabs::index_of(session_.app_tabs, *dragged);
  // A tab closed while it was being dragged has no place to move from, so there is no slot.
  if (!from) return std::nullopt;
  return app_tabs::tab_drop_index(pinned, *from, boxes, *tab_strip_bounds_, x);
}

// Marks that a page drag is under way, which lets the strip appear for a single tab. Repeated
// calls in one drag do nothing, so only the first asks for a redraw.
void VasdelApp::note_page_drag(ui::Context<VasdelApp>& cx) {
  if (new_tab_pending_) return;
  new_tab_pending_ = true;
  cx.notify();
}

void VasdelApp::note_workbench_tab_drag(ui::Point pointer, ui::Context<VasdelApp>& cx) {
  // Shown from here, the strip would push the tab bar down from under the pointer and the row
  // could no longer take the drop.
  if (auto wb = page_.kind == ActivePage::Workbench ? page_.view.downcast<workbench::Workbench>() : std::nullopt)
    if (wb->read(cx.app()).tab_bar_contains(pointer)) return;
  // Reached when no workbench is shown or the pointer has left its tab bar, where the shift does
  // no harm.
  note_page_drag(cx);
}

// Ends what note_page_drag began. An index can be left without the flag, so either one is enough
// to clear both and redraw.
void VasdelApp::end_page_drag(ui::Context<VasdelApp>& cx) {
  if (!new_tab_pending_ && !new_tab_index_) return;
  new_tab_pending_ = false;
  new_tab_index_.reset();
  cx.notify();
}

// Bridges the frames in which the sidebar's lists do not have a page's title. A label with a title
// is stored for the tab; one without gives way to the stored label, but only for the same page.
app_tabs::PageLabel VasdelApp::remember_tab_page_state(app::TabTitles& memory, const std::string& tab_key,
                                                       const records::SavedPage& page, app_tabs::PageLabel fresh) {
  if (fresh.title()) {
    memory.insert_or_assign(tab_key, std::pair{page, fresh});
    return fresh;
  }
  // If the tab showed document A as "Plan" and A drops out of the lists, "Plan" stays. Once the
  // tab moves to document B the pages differ, and B's untitled label is returned.
  if (const auto it = memory.find(tab_key); it != memory.end() && records::SavedPage::equals(it->second.first, page))
    return it->second.second;
  return fresh;
}

// The tab strip's title cache is the app's per-tab page state memory, with the label as the state.
app_tabs::PageLabel app::cached_tab_label(TabTitles& titles, const std::string& tab_id, const records::SavedPage& page,
                                          app_tabs::PageLabel label) {
  return VasdelApp::remember_tab_page_state(titles, tab_id, page, std::move(label));
}

}  // namespace views
