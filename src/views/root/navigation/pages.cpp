// The root view's navigation: the page shown and its saved form, the sidebar's events, the
// host switch and the page history. Opening locations and stored pages is in page_open.cpp, the
// home page's lists in home_lists.cpp.
#include <string_view>
#include <unordered_set>

#include "remote/registry.hpp"
#include "core/switch_trace.hpp"
#include "core/overloaded.hpp"
#include "views/root/vasdel_app.hpp"
#include "views/context/window_panels.hpp"
#include "views/root/app/app_walks.hpp"
#include "views/root/navigation/page_builders.hpp"
#include "views/pages/dashboard/dashboard_page.hpp"
#include "views/pages/issue/issue_page.hpp"
#include "views/pages/issues/issues_page.hpp"
#include "views/pages/pipeline/pipeline_page.hpp"
#include "views/pages/empty/empty_page.hpp"
#include "views/pages/home/home_page.hpp"
#include "views/pages/listing/listing_page.hpp"
#include "views/pages/studio_conversation/studio_conversation_page.hpp"
#include "views/sidebar/draft_undo.hpp"
#include "views/workbench/workbench.hpp"
#include "state/canvas/canvas_prefs.hpp"
#include "state/page_prefs.hpp"
#include "views/terminal/pane_pool.hpp"

namespace views {

namespace pl = page_location;
namespace sp = records::saved_page;

std::optional<std::string> VasdelApp::workspace_key(ui::App& app) const {
  const sidebar::Sidebar& s = sidebar_.read(app);
  if (s.all_workspaces()) return std::string("general");
  return s.current_workspace();
}

namespace {
// Which kept page a location may reuse: its stored form, or its kind and payload for the pages
// that are never stored.
std::string kept_key(const PageLocation& location) {
  if (auto saved = records::SavedPage::from_page_target(location)) return json::write_compact(*saved);
  return std::to_string(location.index()) + ":" + std::visit([](const auto& l) -> std::string {
           if constexpr (requires { l.id; }) return l.id;
           else return "";
         }, static_cast<const PageLocation::variant&>(location));
}
}  // namespace

void VasdelApp::show_page(PageKind kind, PageRequest request, std::string title, ui::Window& window,
                          ui::Context<VasdelApp>& cx) {
  const std::string key = kept_key(request.location);
  // A space's workbench starts from the space as the sidebar lists it: without its tabs, a host
  // slow to list them would leave the strip without the tabs the sidebar shows, and a click on
  // one of those would open nothing.
  if (kind == ActivePage::Workbench)
    if (const auto* space = std::get_if<pl::Space>(&request.location)) {
      const sidebar::Sidebar& s = sidebar_.read(cx.app());
      if (!request.space) request.space = s.find_space(space->space);
      // Its path bar names the spaces it lies in.
      request.ancestors = s.space_ancestors(space->space);
    }
  // The home page the window opened with has not been on the screen yet: home asked for again
  // before the first frame (the workspace the sidebar settles on as its first listing comes) is
  // that same page, not a second one built alike, with its own run of the date command, in the
  // time the first frame waits for.
  const bool unseen_home = kind == ActivePage::Home && page_.kind == ActivePage::Home && page_.view &&
                           window.frame_count() == 0 && std::holds_alternative<pl::Home>(request.location) &&
                           std::holds_alternative<pl::Home>(page_.location);
  if (unseen_home) {
    set_current_page(ActivePage{kind, page_.view, std::move(request.location)}, cx);
  } else if (kept_page_ && kept_page_->key == key) {
    auto kept = std::exchange(kept_page_, std::nullopt);
    set_current_page(std::move(kept->page), cx);
  } else if (auto built = build_page(kind, request, sidebar_, window, cx.app())) {
    set_current_page(ActivePage{kind, std::move(*built), std::move(request.location)}, cx);
  } else {
    auto view = cx.new_view<pages::EmptyPage>([&](ui::Context<pages::EmptyPage>&) {
      return pages::EmptyPage(request.location, std::move(title));
    });
    set_current_page(ActivePage{kind, ui::AnyView(view), std::move(request.location)}, cx);
  }
  // Back on the home page, a draft in its prompt takes the keyboard again, typing on at its end.
  if (page_.kind == ActivePage::Home)
    if (auto home = page_.view.downcast<pages::home::HomePage>())
      home->update(cx.app(), [&](pages::home::HomePage& p, ui::Context<pages::home::HomePage>& hcx) {
        p.focus_composer_end(window, hcx);
      });
  // Back on the issues list (from an issue opened from it), j and k go on from the row left; an
  // open search keeps its own field.
  if (auto issues = page_.view.downcast<pages::issues::IssuesPage>())
    if (!issues->read(cx.app()).search_open()) focus_page(issues->read(cx.app()).focus_handle(), window);
}

void VasdelApp::set_current_page(ActivePage page, ui::Context<VasdelApp>& cx) {
  pending_page_.reset();
  requested_page_.reset();
  // Away from the workbench no pane is on screen: the pooled terminals are shown nowhere (ended
  // ones go, the pool keeps to its bound) until a workbench shows its own again.
  if (page.kind != ActivePage::Workbench)
    if (ui::Window* w = cx.app().window(window_))
      cx.app().defer([pool = terminal::pool_for(*w, cx.app())](ui::App& app) { state::terminal_pool::keep_only(*pool, {}, app); });
  // The page left is kept once, so going straight back shows it as it was.
  if (page_.view && page_.view != page.view) kept_page_ = KeptPage{kept_key(page_.location), std::move(page_)};
  page_ = std::move(page);
  page_subscription_.reset();
  listing_subscription_.reset();
  if (auto listing = page_.view.downcast<pages::listing::ListingPage>()) {
    listing_subscription_ = cx.template subscribe<pages::listing::ListingPageEvent>(
        *listing, [](VasdelApp& root, ui::View<pages::listing::ListingPage>&, const pages::listing::ListingPageEvent& e,
                     ui::Context<VasdelApp>& rcx) {
          ui::Window* w = rcx.app().window(root.window_);
          if (!w) return;
          root.sidebar_.update(rcx.app(), [&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) {
            if (const auto* action = std::get_if<pages::listing::ProcessAction>(&e.event))
              s.request_process_action(*action, *w, scx);
            else
              // The user asked: the forge is asked again, not only the host's copy read.
              s.refresh_pull_requests(scx, true);
          });
        });
  }
  // A page's events reach the root view outside any window: they act in the window it fills.
  if (auto terminal = page_.view.downcast<free_terminal::FreeTerminalPage>()) {
    page_subscription_ = cx.template subscribe<free_terminal::FreeTerminalEvent>(
        *terminal, [](VasdelApp& root, auto&, const free_terminal::FreeTerminalEvent& e, ui::Context<VasdelApp>& rcx) {
          if (ui::Window* w = rcx.app().window(root.window_)) root.on_free_terminal_event(e, *w, rcx);
        });
  } else if (auto dash = page_.view.downcast<pages::dashboard::DashboardPage>()) {
    page_subscription_ = cx.template subscribe<pages::dashboard::DashboardPageEvent>(
        *dash, [](VasdelApp& root, ui::View<pages::dashboard::DashboardPage>&,
                  const pages::dashboard::DashboardPageEvent& e, ui::Context<VasdelApp>& rcx) {
          // Its other changes reach the root view through the observation below.
          if (!e.open) return;
          if (ui::Window* w = rcx.app().window(root.window_)) root.open_page_location(*e.open, *w, rcx);
        });
  } else if (auto settings = page_.view.downcast<pages::settings::SettingsPage>()) {
    page_subscription_ = cx.template subscribe<pages::settings::NavRequest>(
        *settings, [](VasdelApp& root, ui::View<pages::settings::SettingsPage>&,
                      const pages::settings::NavRequest& e, ui::Context<VasdelApp>& rcx) {
          if (ui::Window* w = rcx.app().window(root.window_)) root.on_settings_nav_request(e, *w, rcx);
        });
  } else {
    page_subscription_ = cx.template subscribe_any<PageEvent>(
        page_.view, [](VasdelApp& root, const PageEvent& e, ui::Context<VasdelApp>& rcx) {
          if (ui::Window* w = rcx.app().window(root.window_)) root.on_page_event(e, *w, rcx);
        });
  }
  page_subscription_2_.reset();
  if (auto issue = page_.view.downcast<pages::issue::IssuePage>()) {
    page_subscription_2_ = cx.observe(*issue, [](VasdelApp& root, ui::View<pages::issue::IssuePage>&,
                                              ui::Context<VasdelApp>& rcx) {
      root.record_page_visit(rcx);
      root.build_active_page(rcx);
    });
  } else if (auto dash = page_.view.downcast<pages::dashboard::DashboardPage>()) {
    page_subscription_2_ = cx.observe(*dash, [](VasdelApp& root, ui::View<pages::dashboard::DashboardPage>&,
                                             ui::Context<VasdelApp>& rcx) { root.build_active_page(rcx); });
  }
  // A workbench asks for pages and keeps its details column through events of its own; each of its
  // changes (another tab, pane or agent in focus) is a visit and moves the context panel along.
  // Observing the new workbench drops the observation of the one before.
  workbench_subscription_.reset();
  workbench_observer_.reset();
  details_from_layout_ = true;
  if (auto bench = page_.view.downcast<workbench::Workbench>()) {
    workbench_subscription_ = cx.template subscribe<workbench::WorkbenchEvent>(
        *bench, [](VasdelApp& root, ui::View<workbench::Workbench>&, const workbench::WorkbenchEvent& e,
                   ui::Context<VasdelApp>& rcx) {
          if (ui::Window* w = rcx.app().window(root.window_)) root.on_workbench_event(e, *w, rcx);
        });
    workbench_observer_ = cx.observe(
        *bench, [](VasdelApp& root, ui::View<workbench::Workbench>&, ui::Context<VasdelApp>& rcx) { root.after_page_change(rcx); });
  }
  sidebar_.update(cx.app(), [&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) { s.set_shown_location(page_.location, scx); });
  sync_context_panel(cx);
  cx.notify();
}

std::optional<records::SavedPage> VasdelApp::capture_current_page(ui::App& app) const {
  if (!page_.view) return std::nullopt;
  // A workbench is kept at the tab and pane it shows, so the history, the app tabs and the next
  // start come back to them; a pane without its tab names nothing.
  if (auto wb = page_.kind == ActivePage::Workbench ? page_.view.downcast<workbench::Workbench>() : std::nullopt) {
    const auto& bench = wb->read(app);
    const auto& tab = bench.active_tab();
    return sp::Space{bench.space().id, tab, tab ? bench.active_pane() : std::nullopt};
  }
  // A studio conversation is kept as its space at the conversation's tab.
  if (auto studio = page_.kind == ActivePage::StudioConversation
                        ? page_.view.downcast<studio_conversation::StudioConversationPage>()
                        : std::nullopt) {
    auto at = studio->read(app).saved_location();
    if (!at) return std::nullopt;
    return sp::Space{std::move(at->space_id), std::move(at->tab_id), std::nullopt};
  }
  // The agents canvas is kept as the agents list: it is a view of that listing.
  if (std::holds_alternative<pl::Canvas>(page_.location)) return sp::List{"agents"};
  return records::SavedPage::from_page_target(page_.location);
}

void VasdelApp::after_page_change(ui::Context<VasdelApp>& cx) {
  record_page_visit(cx);
  sync_context_panel(cx);
}

void VasdelApp::on_sidebar_event(const sidebar::SidebarEvent& event, ui::Window& window, ui::Context<VasdelApp>& cx) {
  // A page opened here is followed, once it is shown, by the page history and the context panel.
  const auto after_open = [&cx] {
    cx.defer([](VasdelApp& root, ui::Context<VasdelApp>& rcx) { root.after_page_change(rcx); });
  };
  std::visit(core::Overloaded{
                 [&](const sidebar::event::OpenPage& e) {
                   open_page_location(e.location, window, cx);
                   after_open();
                 },
                 // A new app tab beside the current one, which stays shown; a location that is not
                 // kept in tabs opens none.
                 // The keys typed for the title of a document the host did not make are not lost:
                 // on the home page they go into its prompt, elsewhere to the field that has the
                 // keyboard; with none to take them they would fire one-key shortcuts, and go.
                 [&](const sidebar::event::DocumentNotMade&) {
                   if (page_.kind == ActivePage::Home)
                     if (auto home = page_.view.downcast<pages::home::HomePage>())
                       home->update(cx.app(), [&](pages::home::HomePage& p, ui::Context<pages::home::HomePage>& hcx) {
                         p.focus_composer_at_end(window, hcx);
                       });
                   if (window.focused()) give_held_keys(window, cx);
                   else stop_holding_keys();
                 },
                 [&](const sidebar::event::OpenPageInNewTab& e) {
                   if (auto saved = records::SavedPage::from_page_target(e.location)) open_in_new_tab(std::move(*saved), std::nullopt, false, cx);
                 },
                 [&](const sidebar::event::OpenSpaceInNewTab& e) {
                   auto pane = e.tab ? e.pane : std::nullopt;
                   open_in_new_tab(records::saved_page::Space{e.space, e.tab, std::move(pane)}, std::nullopt, false, cx);
                 },
                 [&](const sidebar::event::OpenSpace& e) {
                   // The studio shows conversations rather than workbenches: the one asked for,
                   // else the one on the tab asked for, else none.
                   if (state::page_prefs::app_mode() == records::AppMode::Studio) {
                     auto conversation = e.conversation;
                     if (!conversation && e.tab)
                       for (const auto& c : sidebar_.read(cx.app()).conversations())
                         if (c.tab && c.tab->id == *e.tab) {
                           conversation = c.id;
                           break;
                         }
                     return build_studio_page(std::move(conversation), window, cx);
                   }
                   const auto listed = sidebar_.read(cx.app()).find_space(e.space.id);
                   switch_trace::mark_switch(switch_trace::open_label(e.space.id, e.tab, e.conversation));
                   // canvas.json is read afresh: the canvas may have been left in another window.
                   const bool canvas_space =
                       state::canvas::is_space_canvas_mode(e.space.id);
                   const auto bench_of_space = [&]() -> std::optional<ui::View<workbench::Workbench>> {
                     auto wb = page_.kind == ActivePage::Workbench ? page_.view.downcast<workbench::Workbench>() : std::nullopt;
                     if (wb && wb->read(cx.app()).space().id == e.space.id) return wb;
                     return std::nullopt;
                   };
                   const auto shown = bench_of_space();
                   // The canvas when asked for; a space kept on its canvas shows it when opened
                   // from elsewhere, and again when opened without a tab or conversation (those
                   // are shown in the panes).
                   const bool canvas = !canvas_space || e.canvas ? e.canvas
                                       : !shown                 ? true
                                                                : !e.tab && !e.conversation;
                   if (shown) {
                     // The space shown keeps its workbench, which moves to what was asked for.
                     shown->update(cx.app(), [&](workbench::Workbench& wb, workbench::WorkbenchContext& wcx) {
                       wb.focus(e.tab, e.tab ? e.pane : std::nullopt, e.conversation, wcx);
                       wb.set_canvas_mode(canvas, wcx);
                     });
                     refresh_page_from_sidebar(cx);
                     after_open();
                     return;
                   }
                   const bool kept = kept_page_ && kept_page_->key == kept_key(pl::Space{e.space.id});
                   show_page(ActivePage::Workbench,
                             PageRequest{pl::Space{e.space.id}, e.tab, e.pane, e.conversation},
                             listed ? listed->name : "Space", window, cx);
                   if (auto opened = bench_of_space()) {
                     // A workbench kept from an earlier visit still moves to what was asked for,
                     // and leaves a canvas it was left on unless the canvas is wanted.
                     opened->update(cx.app(), [&](workbench::Workbench& wb, workbench::WorkbenchContext& wcx) {
                       if (kept && (e.tab || e.conversation))
                         wb.focus(e.tab, e.tab ? e.pane : std::nullopt, e.conversation, wcx);
                       wb.set_canvas_mode(canvas, wcx);
                     });
                   }
                   build_active_page(cx);
                   after_open();
                 },
                 [&](const sidebar::event::WorkspaceChanged& e) {
                   // The first workspace the sidebar settles on, on a first start, is no switch:
                   // a page the user opened while the list was coming stays, where a switch would
                   // throw it away for the workspace's home page
                   // (RootWithoutAWorkspace.ThePagesOfAWorkspaceWaitForOneOrSayWhyThereIsNone).
                   // The issues and the pipeline take the workspace from the sidebar's next
                   // change, keeping what was typed in them; a page that cannot follow one is
                   // made anew for it.
                   const bool settled_under_page = !session_.workspace && page_.kind != ActivePage::Home;
                   session_.workspace = e.workspace.value_or("general");
                   save_session();
                   restore_sidebar_folds(cx);
                   if (settled_under_page) {
                     pending_page_.reset();
                     if (page_.view.downcast<pages::issues::IssuesPage>() || page_.view.downcast<pages::pipeline::PipelinePage>())
                       return;
                     return open_page_location(page_.location, window, cx);
                   }
                   switch_workspace(e.workspace.value_or("general"), window, cx);
                 },
                 // The workbench shown fetches its tabs at once; other pages follow the host's
                 // change events.
                 [&](const sidebar::event::TabsChanged&) {
                   auto wb = page_.kind == ActivePage::Workbench ? page_.view.downcast<workbench::Workbench>() : std::nullopt;
                   if (wb) wb->update(cx.app(), [](workbench::Workbench& w, workbench::WorkbenchContext&) { w.wake_tab_list(); });
                 },
                 // Each workspace keeps its own folds ("general" for all of them); unchanged ones
                 // are not written again.
                 [&](const sidebar::event::FoldsChanged&) {
                   // Kept per workspace shown, or under "general" for all of them; with neither,
                   // they belong to nothing.
                   const sidebar::Sidebar& s = sidebar_.read(cx.app());
                   const std::optional<std::string> key =
                       s.all_workspaces() ? std::optional<std::string>("general") : s.current_workspace();
                   if (!key) return;
                   auto folds = s.folds();
                   if (const auto kept = session_.folds.find(*key); kept != session_.folds.end() && kept->second == folds)
                     return;
                   session_.folds.insert_or_assign(*key, std::move(folds));
                   save_session();
                 },
                 [&](const sidebar::event::TogglePalette&) { toggle_palette(PaletteMode::Search, window, cx); },
                 [&](const sidebar::event::HostSelected& e) { switch_host(e.host, window, cx); },
                 [&](const sidebar::event::DraftSpaceClosed& e) {
                   ui::kit::Notification note;
                   note.message = sidebar::draft_closed_text(e.path);
                   ui::kit::push_notification(window, std::move(note),
                                              views::ui::render_undo_button(sidebar_.downgrade(), e.path));
                 },
                 // The sidebar's way back from the settings: as the key that leaves them.
                 [&](const sidebar::event::LeaveSettings&) {
                   // Elsewhere the input that asked (escape in the settings search) goes on to
                   // the handlers after the sidebar's.
                   if (page_.kind != ActivePage::Settings && page_.kind != ActivePage::AppSettings) return window.propagate();
                   auto back = std::exchange(page_before_settings_, std::nullopt);
                   open_target(back ? std::move(*back) : records::SavedPage(records::saved_page::Home{}), window, cx);
                 },
             },
             event.event);
}

void VasdelApp::switch_host(std::optional<std::string> host, ui::Window& window, ui::Context<VasdelApp>&) {
  const auto& registry = remote::registry::host_registry();
  // Not recorded (the hosts file could not be written): the window still shows what the
  // registry now reports.
  std::optional<std::string_view> key;
  if (host && *host != "local") key = *host;
  (void)remote::registry::set_selected_host(registry, key);
  // This root view is the one handling the event: the new one replaces it once the update is over.
  window.app().defer([handle = window.handle()](ui::App& app) {
    ui::Window* w = app.window(handle);
    if (!w) return;
    set_host_session(app, open_selected_host_session());
    w->set_root(VasdelApp::build_root({}, *w, app));
  });
}

void VasdelApp::restore_sidebar_folds(ui::Context<VasdelApp>& cx) {
  // The folds of the workspace the sidebar shows ("general" for all of them), as they are kept.
  std::optional<records::Folds> folds;
  if (const auto key = workspace_key(cx.app()))
    if (auto it = session_.folds.find(*key); it != session_.folds.end()) folds = it->second;
  sidebar_.update(cx.app(), [&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) { s.apply_folds(std::move(folds), scx); });
}

void VasdelApp::record_page_visit(ui::Context<VasdelApp>& cx) {
  // What shows while the sidebar waits for a space, or for a workspace switch, is not a visit.
  if (pending_page_ || sidebar_.read(cx.app()).has_pending_space_open()) return;
  const auto key = workspace_key(cx.app());
  if (!key) return;
  auto page = capture_current_page(cx.app());
  if (!page) return;
  const auto now = clock_();
  bool tab_changed = false;
  if (state::history::visit_counts_for_tab(requested_page_, *page, now)) {
    // The current app tab follows the page shown (the first visit makes the first tab).
    tab_changed = sync_app_tab(*key, *page, cx.app());
    const std::string tab = session_.app_tabs.active;
    std::erase_if(tab_histories_, [&](const auto& entry) {
      if (entry.first == tab) return false;
      for (const auto& t : session_.app_tabs.tabs)
        if (t.id == entry.first) return false;
      return true;
    });
    state::history::record_visit(tab_histories_[tab], state::history::HistoryEntry{*key, *page}, now);
  }
  if (session_.set_workspace_page(*key, std::move(*page)) || tab_changed) save_session();
}

void VasdelApp::navigate_history(bool back, ui::Window& window, ui::Context<VasdelApp>& cx) {
  auto it = tab_histories_.find(session_.app_tabs.active);
  if (it == tab_histories_.end()) return;
  auto target = state::history::navigate(it->second, back, clock_());
  if (!target) return;
  if (workspace_key(cx.app()) == target->workspace) return open_target(target->page, window, cx);
  (void)session_.set_workspace_page(target->workspace, target->page);
  save_session();
  sidebar_.update(cx.app(), [&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) {
    if (target->workspace == "general") s.show_all_workspaces(scx);
    else s.switch_workspace(target->workspace, scx);
  });
}

}  // namespace views
