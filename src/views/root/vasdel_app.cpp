// Pages and the root view.
//
// The root view's code is split by role, and `vasdel_app.hpp` groups `VasdelApp`'s methods the same way:
// `root/vasdel_app.cpp` builds it and keeps the per-host session file, `root/navigation/app_events.cpp` takes the host's
// events, `root/navigation/` opens locations and stored pages and builds the page shown (the page
// factory `page_builders.cpp`, the page history, page events, app tabs, reopening what was closed),
// `root/commands/` runs the command table (command ids, the palette, the key map, and the forms the
// commands open), and `root/panels/` lays the window out around the page (sidebar, context panel,
// notices, the onboarding over it). A narrow window keeps the page card at least 400 px wide, and a workbench tab 160 px for
// each of its panes side by side (`root/app/column_fit.hpp`, `panes_across`): the context column gives way first (the sidebar instead when the
// context was asked for last), a column narrows to 264 px before it is left out, and the agent
// details column of a workbench gives way when its panes would keep less than 360 px; what gave way
// stays wanted and comes back in a wider window. The pane grid keeps each pane 160 px wide and 96 px high where it has
// room, the wider panes giving way (`layout_geometry_within`); a workbench pane squeezed narrower
// than what it holds clips it at its own edge, never drawing over the pane beside it.
//
// The root view (`root/vasdel_app.hpp`, `VasdelApp`) owns the sidebar and the page shown (`ActivePage`: a
// `PageKind`, the page's view and the `PageLocation` it shows). Everything that shows a page names it with a `PageLocation`
// (`views/page_location.hpp`, 18 kinds; its stored form is `records::SavedPage`):
//
// - Opening: `open_page_location(location, window, cx)` asks the host which workspace a space,
//   document or issue lives in when the sidebar cannot tell, then calls the page factory
//   `build_page_view`, which builds the page's view, makes it current (`set_current_page`: the sidebar
//   highlights it) and records the visit in the page history and the per-host session. A location of
//   the kind already shown re-points that page instead for app settings, issues, the free terminal
//   and the space overview (which builds its canvas and graph anew for another space).
// - A new page adds one case to `build_page` (`root/navigation/page_builders.cpp`): given the `PageRequest`
//   (the location and, for a space, the tab, pane or conversation to show first) it builds the page's
//   view and answers it; the root view makes it current. Until a kind has its view it answers none and
//   the root view shows `pages::EmptyPage` with the page's title. A new folder under `src/views` joins
//   the views layer by itself (no CMake edit).
// - Pages never navigate themselves: they emit an event that the root view subscribes to when it
//   makes the page current, and the root view opens what was asked. Sidebar rows emit `SidebarEvent`s the
//   same way.
// - Saved form: `capture_current_page` turns the page shown back into its `SavedPage` (for the
//   history, the session's page per workspace and the return from settings).
// - Host events: the API layer runs the host's event stream (`api::host_events::start_event_thread`)
//   and decodes each event into a typed `api::host_events::HostEvent`; the root view subscribes with
//   `views::app::handle_host_event`, which runs on the event thread, bumps the change counters and
//   sends into the root view's channels. Views never start a stream, open a socket or read or write
//   the host's JSON themselves; their refresh loops watch the counters.
//
// `tests/views/app_test.cpp` opens the root view against the fake host and drives it by clicks,
// actions and mouse buttons.

#include "core/log.hpp"
#include "views/root/vasdel_app.hpp"
#include "views/common/sounds/sounds.hpp"
#include "views/menu/page_link.hpp"
#include "views/pages/pipeline/pipeline_page.hpp"

#include <cstdio>
#include <condition_variable>
#include <map>
#include <mutex>
#include <utility>


#include "remote/registry.hpp"
#include "state/changes/changes.hpp"
#include "state/layout.hpp"
#include "state/paths.hpp"
#include "theme/theme.hpp"
#include "ui/kit/root.hpp"
#include "views/drafts.hpp"
#include "views/common/open_outside.hpp"
#include "views/context/window_panels.hpp"
#include "views/host_session.hpp"
#include "views/common/inbox_badge/inbox_badge.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/terminal/pane_pool.hpp"
#include "views/common/notifications.hpp"
#include "views/onboarding/first_run.hpp"
#include "views/pages/empty/empty_page.hpp"

namespace views {

ui::AnyView VasdelApp::build_root(StartValues start, ui::Window& window, ui::App& app) {
  const auto& registry = remote::registry::host_registry();
  // Start-up sets the session before the window opens; a window opened without one reaches the
  // registry's selected host itself.
  if (!app.has_global<HostSession>()) set_host_session(app, open_selected_host_session());
  const HostSession& session = host_session(app);
  Paths paths;
  paths.session = remote::registry::host_state_path(registry, session.host);
  paths.app_state = registry.hosts_file.parent_path() / (registry.app_id + ".json");
  paths.layout = state::replace_extension(paths.app_state, "layout.json");
  auto api = session.api;
  auto view = app.new_view<VasdelApp>([&](ui::Context<VasdelApp>& cx) {
    return VasdelApp(std::move(api), std::move(start), std::move(paths), window, cx);
  });
  return ui::AnyView(ui::kit::make_root(window, app, ui::AnyView(view)));
}

VasdelApp::VasdelApp(api::client::Client api, StartValues start, Paths paths, ui::Window& window,
                     ui::Context<VasdelApp>& cx)
    : api_(std::move(api)),
      window_(window.handle()),
      session_path_(std::move(paths.session)),
      layout_path_(std::move(paths.layout)),
      app_state_path_(std::move(paths.app_state)),
      timing_start_(start.timing_start) {
  // 1-2. The per-host session, its app tabs put in order (after any write of it still under way).
  wait_for_session_writes();
  session_ = state::Session::load(session_path_);
  session_.app_tabs.normalise();
  // The closed entries the session kept (the 50 latest at most).
  closed_entries_ = session_.closed_tabs;
  if (closed_entries_.size() > kMaxClosedInMemory)
    closed_entries_.erase(closed_entries_.begin(), closed_entries_.end() - kMaxClosedInMemory);
  // 3. The window layout.
  layout_ = records::ClientLayout::load_or_migrate(layout_path_, app_state_path_);
  sidebar_width_ = state::layout::panel_width(layout_.sidebar_width);
  context_width_ = state::layout::panel_width(layout_.context_width);
  sidebar_collapsed_ = layout_.sidebar_collapsed;
  context_open_ = layout_.context_open;
  // A link the desktop cannot open is told, wherever it was clicked.
  ui::report_open_failures(cx.app());
  // 4. The UI zoom; the theme's sizes follow when it changed.
  const int zoom = static_cast<int>(state::layout::ui_zoom(layout_.zoom_percent));
  if (theme::set_ui_zoom_percent(cx.app(), zoom) != zoom) theme::apply_ui_zoom(cx.app());

  // 5. Where to start: KT_WORKSPACE, else the session's workspace ("general": all of them).
  std::optional<std::string> workspace = start.workspace;
  bool all_workspaces = false;
  if (!workspace && session_.workspace) {
    if (*session_.workspace == "general") all_workspaces = true;
    else workspace = session_.workspace;
  }
  std::optional<records::SavedPage> start_page;
  if (!start.space) {
    const std::string key = all_workspaces ? "general" : workspace.value_or("");
    if (auto it = session_.pages.find(key); !key.empty() && it != session_.pages.end()) start_page = it->second;
  }
  // What the user typed in an earlier session and the host never confirmed is offered first:
  // its page opens with the text in it (once, in the program's first window).
  if (!start.space) {
    for (const auto& draft : drafts::Drafts::take_start_offer(cx.app())) {
      if (auto page = drafts::draft_page(draft)) {
        start_page = std::move(page);
        break;
      }
    }
  }

  // 6. The sidebar, with the space to start on (a stored space, or the one kept for the
  // workspace): the home page shows until the sidebar lists the space and opens it.
  std::optional<sidebar::PendingSpaceOpen> start_space;
  if (start.space) {
    start_space = sidebar::PendingSpaceOpen{*start.space, std::nullopt, std::nullopt};
  } else if (const auto* kept = start_page ? std::get_if<records::saved_page::Space>(&*start_page) : nullptr) {
    start_space = sidebar::PendingSpaceOpen{kept->space, kept->tab, kept->pane};
  }
  sidebar_ = cx.new_view<sidebar::Sidebar>([&](ui::Context<sidebar::Sidebar>& scx) {
    return sidebar::Sidebar(api_, workspace, all_workspaces, std::move(start_space), scx);
  });
  // The window's one pool of pane views, from which the workbench and the pages showing panes
  // take theirs.
  terminals_ = terminal::pool_for(window, cx.app());
  // The window opens with its spaces listed rather than empty for one frame: the first frame waits
  // a moment for the first listing. Only the program's first window waits by itself: a later one
  // would hold the windows already open for as long.
  static bool first_window_waited = false;
  const bool waits = !cx.app().platform().is_headless() && !std::exchange(first_window_waited, true);
  const std::chrono::milliseconds first_listing_wait =
      start.first_listing_wait.value_or(waits ? kFirstListingWait : std::chrono::milliseconds(0));
  if (first_listing_wait.count() > 0)
    window.before_first_frame([sidebar = sidebar_.downgrade(), first_listing_wait](ui::Window&, ui::App& app) {
      // The wait holds no view: the sidebar's update that takes the answer is as short as the
      // loop's own.
      const auto shown = sidebar.upgrade();
      const auto calls = shown ? shown->read(app).first_calls() : nullptr;
      if (calls && sidebar::wait_for_first_calls(*calls, first_listing_wait))
        (void)sidebar.update(app, [](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) { s.take_first_listing(scx); });
    });
  subscriptions_.push_back(cx.template subscribe<sidebar::SidebarEvent>(
      sidebar_, [window = window.handle()](VasdelApp& app, ui::View<sidebar::Sidebar>&, const sidebar::SidebarEvent& e,
                                            ui::Context<VasdelApp>& acx) {
        // Sidebar events are handled in the window the root view fills.
        if (ui::Window* w = acx.app().window(window)) app.on_sidebar_event(e, *w, acx);
      }));
  sidebar_.update(cx.app(), [&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>&) {
    s.ask_which_agent = [sidebar = sidebar_.downgrade()](records::AgentOptionsCatalog catalog, ui::Window& w, ui::App&) {
      ask_which_agent(std::move(catalog), sidebar, w);
    };
  });
  // The list choices kept in "layout.json": into the sidebar now, back into the file on a change
  // (`on_sidebar_changed`).
  sidebar_.update(cx.app(), [&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>&) { s.set_list_choices(sidebar::list_choices_of(layout_)); });
    restore_sidebar_folds(cx);
  subscriptions_.push_back(cx.observe(sidebar_, [](VasdelApp& app, ui::View<sidebar::Sidebar>&, ui::Context<VasdelApp>& acx) {
    app.on_sidebar_changed(acx);
  }));

  // 7. The inbox loop of this window's host. The copy is read by badges all over the window (sidebar
  // rows among them, which are cached), so a change renders every view again; the loop ends with
  // the root view.
  inbox_badge_task_ = inbox_badge::start_inbox_refresh(api_, cx.app(), [weak = cx.weak_view()](ui::App& app, bool changed) {
    return weak
        .update(app,
                [changed](VasdelApp& v, ui::Context<VasdelApp>& acx) {
                  if (!changed) return;
                  if (auto notice = inbox_badge::inbox_failure_notice())
                    (void)acx.app().update_window(v.window_, [&](ui::Window& w, ui::App&) { tasks::notify_text(w, std::move(*notice)); });
                  acx.notify();
                  v.refresh_all_windows(acx);
                })
        .has_value();
  });

  // 8. The context panels: what they ask is done in this window once the click that asked has
  // finished (it comes from inside the panel); the mirror's events are the context panel's.
  context_panel_ = context::new_context_panel(
      cx.app(), layout_,
      {[weak = cx.weak_view(), handle = window.handle()](const context::ContextPanelEvent& e, ui::App& app) {
        app.defer([weak, handle, e](ui::App& a) {
          (void)a.update_window(handle, [&](ui::Window& w, ui::App& wa) {
            (void)weak.update_in(wa, w, [&](VasdelApp& v, ui::Context<VasdelApp>& vcx) { v.on_context_panel_event(e, w, vcx); });
          });
        });
      }});
  mirror_context_panel_ = context::new_mirror_context_panel(cx.app(), context_panel_);

  // 9. The notice shown while the host does not answer. When the host is back, whatever changed
  // meanwhile was never told: every view's loop fetches again at once, the sidebar's included.
  reconnecting_ = cx.new_view<Reconnecting>([&](ui::Context<Reconnecting>& rcx) { return Reconnecting(api_, rcx); });
  subscriptions_.push_back(cx.template subscribe<HostRecovered>(
      reconnecting_, [](VasdelApp& app, ui::View<Reconnecting>&, const HostRecovered&, ui::Context<VasdelApp>& acx) {
        state::changes::bump_all();
        app.sidebar_.update(acx.app(), [](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) { s.refresh(scx); });
      }));

  // The agent cards, fed by a notification pass after each sidebar refresh.
  notices_ = cx.new_view<notices::NoticeStack>(
      [&](ui::Context<notices::NoticeStack>& ncx) { return notices::NoticeStack(sidebar_.downgrade(), api_, window, ncx); });
  // A card opens its agent as any other space request does, in this window (a gone root opens
  // nothing).
  notices_.update(cx.app(), [&](notices::NoticeStack& n, ui::Context<notices::NoticeStack>&) {
    // A dismissed card is no longer counted among those the pass shows.
    n.set_dismissal_keeper([weak = cx.weak_view()](const std::string& agent_id, std::uint64_t seq, ui::App& app) {
      (void)weak.update(app, [&](VasdelApp& root, ui::Context<VasdelApp>&) {
        std::erase_if(root.shown_notices_,
                      [&](const notices::AgentNotice& notice) { return notice.agent_id == agent_id && notice.seq == seq; });
      });
    });
    n.set_space_opener([weak = cx.weak_view(), handle = window.handle()](
                           std::string space, std::optional<std::string> tab, std::optional<std::string> pane,
                           std::optional<std::string> conversation, ui::App& app) {
      ui::Window* w = app.window(handle);
      if (!w) return;
      (void)weak.update_in(app, *w, [&](VasdelApp& root, ui::Context<VasdelApp>& rcx) {
        root.open_space_by_id(std::move(space), std::move(tab), std::move(pane), std::move(conversation), *w, rcx);
      });
    });
  });

  // A held message's chips open the tab of their sender or recipient (a gone root opens nothing).
  inbox_badge::set_open_entry_handler(
      [weak = cx.weak_view()](const inbox_badge::ChipTarget& target, ui::Window& w, ui::App& app) {
        (void)weak.update_in(app, w, [&](VasdelApp& root, ui::Context<VasdelApp>& rcx) {
          root.open_space_by_id(target.space_id, target.tab_id, target.pane_id, std::nullopt, w, rcx);
        });
      });

  // The agents the user muted: the session's set becomes the app-wide one the notices read, the
  // sidebar's menus show theirs from a copy, and a change of the app-wide set comes back here.
  {
    auto& shared = notifications::Notifications::ensure_global(cx.app());
    shared.muted_agents = std::set<std::string>(session_.muted_agents.begin(), session_.muted_agents.end());
    sidebar_.update(cx.app(), [&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) { s.set_muted_agents(shared.muted_agents, scx); });
    subscriptions_.push_back(
        cx.app().observe_global<notifications::Notifications>([weak = cx.weak_view(), handle = window.handle()](ui::App& app) {
          ui::Window* w = app.window(handle);
          if (!w) return;
          (void)weak.update_in(app, *w, [&](VasdelApp& root, ui::Context<VasdelApp>& rcx) {
            root.on_notifications_changed(*w, rcx);
          });
        }));
  }

  // 10. The home page is shown first.
  show_page(ActivePage::Home, PageRequest{page_location::Home{}}, "Home", window, cx);

  // 11. Focus.
  focus_handle_.focus(window);
  // This root view opens the window's page links in new app tabs (a gone root opens nothing).
  page_link::register_page_opener(window, [weak = cx.weak_view()](records::SavedPage page, ui::Window& w, ui::App& app) {
    (void)weak.update_in(app, w, [&](VasdelApp& root, ui::Context<VasdelApp>& rcx) {
      root.open_in_new_tab(std::move(page), std::nullopt, true, rcx);
      root.show_current_app_tab(w, rcx);
    });
  });

  // The onboarding on a first start, or once per process when KT_ONBOARDING asks; the home page
  // stays underneath.
  if (onboarding::take_onboarding_due(state::process_env("KT_ONBOARDING"))) show_onboarding(window, cx);

  // 12. The host's events.
  start_host_events(cx);

  // 13. The context panel's events reach `on_context_panel_event` through the hook it was made
  // with (step 8), the mirror's through the context panel's; a change of the panel repaints the
  // window's right-hand column, which the root lays out.
  subscriptions_.push_back(cx.observe(context_panel_, [](VasdelApp&, ui::View<context::ContextPanel>&,
                                                         ui::Context<VasdelApp>& acx) { acx.notify(); }));

  // Text the host never confirmed is not closed away without a question.
  window.set_close_request([](ui::Window& w, ui::App& app) {
    return drafts::ask_before_closing(w, app, "Close window", [](ui::Window& win, ui::App&) { win.close(); });
  });
  // 14. The start page, when it is not a space (the sidebar opens that one). A listing whose row
  // lives on a list tab of its own comes back with the sidebar on that tab, as it was left.
  if (start_page && !std::holds_alternative<records::saved_page::Space>(*start_page)) {
    if (auto location = PageLocation::from_saved_page(*start_page);
        location && !std::holds_alternative<page_location::Home>(*location)) {
      sidebar_.update(cx.app(), [&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) { s.show_tab_of(*location, scx); });
      cx.defer([location = *location, handle = window.handle()](VasdelApp& app, ui::Context<VasdelApp>& acx) {
        if (ui::Window* w = acx.app().window(handle)) app.open_page_location(location, *w, acx);
      });
    }
  }
}

namespace {

// The session files waiting to be written, the latest session per file, and whether a writer runs.
// Navigating saves often; the writer runs on the background executor so the UI thread never
// waits for the disk, and saves made while it writes fold into one write per file.
struct SessionWriter {
  std::mutex mutex;
  std::condition_variable idle;
  std::map<std::filesystem::path, state::Session> pending;
  bool running = false;
};
SessionWriter& session_writer() {
  static SessionWriter w;
  return w;
}

}  // namespace

void VasdelApp::on_sidebar_changed(ui::Context<VasdelApp>& cx) {
  // The page shown, then the context panels, which show the sidebar's agents: they follow here
  // too, not through a frame of the whole window.
  refresh_page_from_sidebar(cx);
  // The page history and the session follow whatever the change did to the page shown; an
  // unchanged page records nothing.
  record_page_visit(cx);
  sync_running_flags(cx);
  sync_pulls_by_space(cx);
  sound_agent_alerts(cx);
  if (ui::Window* window = cx.app().window(window_)) update_notifications(*window, cx);
  // What the root draws of the sidebar's lists is the app tab strip's names, shown with two tabs
  // or more.
  if (session_.app_tabs.tabs.size() > 1) cx.notify();
  time_first_data_frame(cx);
}

void VasdelApp::time_first_data_frame(ui::Context<VasdelApp>& cx) {
  if (timing_start_ && sidebar_has_data(cx.app())) cx.notify();
}

bool VasdelApp::sidebar_has_data(const ui::App& app) const {
  const auto& s = sidebar_.read(app);
  return s.has_space_listing() || s.conversations_listed();
}

void VasdelApp::sync_running_flags(ui::Context<VasdelApp>& cx) {
  if (sidebar::copy_running_flags(sidebar_.read(cx.app()).list_choices(), layout_))
    (void)layout_.save(layout_path_);
}

void VasdelApp::sync_pulls_by_space(ui::Context<VasdelApp>& cx) {
  if (sidebar::copy_pulls_by_space(sidebar_.read(cx.app()).list_choices(), layout_))
    (void)layout_.save(layout_path_);
}

void VasdelApp::clear_timing_mark() { timing_start_.reset(); }

void VasdelApp::refresh_all_windows(ui::Context<VasdelApp>& cx) { cx.app().refresh_windows(); }

void VasdelApp::save_session() {
  SessionWriter& w = session_writer();
  {
    std::lock_guard lock(w.mutex);
    w.pending.insert_or_assign(session_path_, session_);
    if (w.running) return;
    w.running = true;
  }
  ui::background([&w] {
    for (;;) {
      std::pair<std::filesystem::path, state::Session> job;
      {
        std::lock_guard lock(w.mutex);
        if (w.pending.empty()) {
          w.running = false;
          w.idle.notify_all();
          return;
        }
        auto node = w.pending.extract(w.pending.begin());
        job = {std::move(node.key()), std::move(node.mapped())};
      }
      if (auto saved = job.second.save_to(job.first); !saved)
        core::log::warn("the session was not saved: {}", saved.error().message());
    }
  }).detach();
}

void VasdelApp::index_conversations_for_pipeline(std::span<const records::ConversationSummary> conversations,
                                                 std::unordered_map<std::string, pages::pipeline::PipelineAgent>& agents) {
  for (const auto& c : conversations) agents.insert_or_assign(c.id, pages::pipeline::PipelineAgent{c.title, c.activity});
}

void VasdelApp::collect_tab_agent_ids(std::span<const records::ConversationSummary> conversations,
                                      std::span<const records::ShellAgent> shell_agents, std::string_view tab_id,
                                      std::set<std::string>& ids) {
  for (const auto& c : conversations)
    if (c.tab && c.tab->id == tab_id) ids.insert(c.id);
  for (const auto& a : shell_agents)
    if (a.tab_id == tab_id) ids.insert(a.pane_id);
}

void VasdelApp::collect_on_screen_agents(std::set<std::string>& ids, const sidebar::Sidebar& sidebar) {
  if (const auto& tab = sidebar.current_tab_id())
    collect_tab_agent_ids(sidebar.conversations(), sidebar.shell_agents, *tab, ids);
}

std::vector<sounds::AttentionEntry> VasdelApp::build_status_snapshot(
    std::span<const records::ConversationSummary> conversations, std::span<const records::ShellAgent> shell_agents) {
  std::vector<sounds::AttentionEntry> out;
  out.reserve(conversations.size() + shell_agents.size());
  for (const auto& c : conversations)
    out.push_back({c.id, c.finished_at, c.lost_at.has_value(), c.activity});
  for (const auto& a : shell_agents) out.push_back({a.pane_id, std::nullopt, false, a.activity});
  return out;
}

void VasdelApp::sound_agent_alerts(ui::Context<VasdelApp>& cx) {
  const sidebar::Sidebar& sidebar = sidebar_.read(cx.app());
  // Until the sidebar has listed a workspace its agents are not known: nothing is compared yet.
  if (!sidebar.has_space_listing() && sidebar.workspace_listings().empty()) return;
  const auto& conversations = sidebar.shared_conversations();
  const std::uint64_t shell_agents = sidebar.shell_agents_revision;
  if (alert_snapshot_ && alert_conversations_.lock() == conversations && alert_shell_agents_ == shell_agents) return;
  alert_conversations_ = conversations;
  alert_shell_agents_ = shell_agents;
  auto current = build_status_snapshot(sidebar.conversations(), sidebar.shell_agents);
  const auto alerts = sounds::agent_alerts_since(current, alert_snapshot_, session_.muted_agents);
  alert_snapshot_ = std::move(current);
  if (alerts.empty()) return;
  sounds::AlertWindowState state;
  state.focused = window_active_;
  state.minute = sounds::local_minute_now();
  collect_on_screen_agents(state.on_screen, sidebar);
  sounds::request_alert(cx.app(), state, alerts);
}

void VasdelApp::wait_for_session_writes() {
  SessionWriter& w = session_writer();
  std::unique_lock lock(w.mutex);
  w.idle.wait(lock, [&] { return !w.running; });
}

}  // namespace views
