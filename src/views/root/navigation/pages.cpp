// The root view's navigation: the page factory, opening locations and stored pages (looking their
// workspace up on the host when the sidebar cannot tell), the page shown and its saved form, and
// the page history.
#include <string_view>
#include <unordered_set>

#include "remote/registry.hpp"
#include "core/switch_trace.hpp"
#include "core/overloaded.hpp"
#include "api/client_documents.hpp"
#include "api/client_issues.hpp"
#include "api/client_spaces.hpp"
#include "json/json.hpp"
#include "views/root/app.hpp"
#include "views/context/window_panels.hpp"
#include "views/root/navigation/app_walks.hpp"
#include "views/pages/pull_request/pull_request_page.hpp"
#include "views/host_session.hpp"
#include "views/root/navigation/page_builders.hpp"
#include "views/root/navigation/saved_page_check.hpp"
#include "views/pages/free_terminal/free_terminal_page.hpp"
#include "views/pages/app_settings/app_settings_page.hpp"
#include "views/pages/dashboard/dashboard_page.hpp"
#include "views/pages/issue/issue_page.hpp"
#include "views/pages/empty/empty_page.hpp"
#include "views/pages/home/home_page.hpp"
#include "views/app_keys.hpp"
#include "views/workbench/workbench.hpp"
#include "views/pages/listing/listing_page.hpp"
#include "views/pages/pipeline/pipeline_page.hpp"
#include "views/pages/settings/settings_page.hpp"
#include "views/root/navigation/sidebar_graph.hpp"
#include "views/root/navigation/sidebar_issues.hpp"
#include "views/root/navigation/sidebar_document.hpp"
#include "views/root/navigation/sidebar_space.hpp"
#include "views/pages/studio_conversation/studio_conversation_page.hpp"
#include "views/sidebar/draft_undo.hpp"
#include "views/sidebar/workspace_loop.hpp"
#include "views/workbench/workbench.hpp"
#include "state/page_prefs.hpp"
#include "ui/kit/root.hpp"
#include "views/task_frame.hpp"
#include "views/terminal/pool.hpp"

namespace views {

namespace pl = page_location;
namespace sp = records::saved_page;

namespace {

std::string settings_title(AppSettingsSection section) {
  static constexpr std::array<std::string_view, 14> kTitles = {
      "General", "Agents",    "Providers",     "vasdel",  "Optimization", "Writing", "Appearance",
      "Themes",  "Shortcuts", "Notifications", "Updates", "Hosts",        "Runners", "Import"};
  return std::string(kTitles[static_cast<std::size_t>(section)]);
}

std::string listing_title(ListingKind kind) {
  static constexpr std::array<std::string_view, 5> kTitles = {"Agents", "Conversations", "Pull requests", "Documents",
                                                              "Processes"};
  return std::string(kTitles[static_cast<std::size_t>(kind)]);
}

// The kind a location's page has, and its title while the page is an empty one.
std::pair<PageKind, std::string> page_for(const PageLocation& location) {
  using R = std::pair<PageKind, std::string>;
  return std::visit(core::Overloaded{
                        [](const pl::Home&) -> R { return {PageKind::Home, "Home"}; },
                        [](const pl::Graph&) -> R { return {PageKind::Graph, "Graph"}; },
                        [](const pl::Doc& d) -> R { return {PageKind::Document, d.path}; },
                        [](const pl::Space&) -> R { return {PageKind::Workbench, "Space"}; },
                        [](const pl::Settings&) -> R { return {PageKind::Settings, "Workspace settings"}; },
                        [](const pl::AppSettings& s) -> R { return {PageKind::AppSettings, settings_title(s.section)}; },
                        [](const pl::Document&) -> R { return {PageKind::Editor, "Document"}; },
                        [](const pl::Canvas&) -> R { return {PageKind::Listing, "Agents"}; },
                        [](const pl::List& l) -> R { return {PageKind::Listing, listing_title(l.kind)}; },
                        [](const pl::Folder&) -> R { return {PageKind::Listing, "Documents"}; },
                        [](const pl::Issues&) -> R { return {PageKind::Issues, "Issues"}; },
                        [](const pl::Issue&) -> R { return {PageKind::Issue, "Issue"}; },
                        [](const pl::Pipeline&) -> R { return {PageKind::Pipeline, "Pipeline"}; },
                        [](const pl::PullRequest& p) -> R {
                          return {PageKind::PullRequest, "Pull request #" + std::to_string(p.number)};
                        },
                        [](const pl::Overview&) -> R { return {PageKind::SpaceOverview, "Overview"}; },
                        [](const pl::FreeTerminal&) -> R { return {PageKind::FreeTerminal, "Terminal"}; },
                        [](const pl::StudioConversation&) -> R { return {PageKind::StudioConversation, "Conversation"}; },
                        [](const pl::Dashboard&) -> R { return {PageKind::Dashboard, "Dashboard"}; },
                    },
                    static_cast<const PageLocation::variant&>(location));
}

// What the host is asked to locate for a location that may live in another workspace.
struct Lookup {
  std::string kind;
  std::string id;
};
std::optional<Lookup> lookup_for(const PageLocation& location) {
  if (auto* s = std::get_if<pl::Space>(&location)) return Lookup{"space", s->space};
  if (auto* p = std::get_if<pl::PullRequest>(&location)) return Lookup{"space", p->space};
  if (auto* o = std::get_if<pl::Overview>(&location)) return Lookup{"space", o->space};
  if (auto* d = std::get_if<pl::Document>(&location)) return Lookup{"document", d->id};
  if (auto* f = std::get_if<pl::Folder>(&location)) return Lookup{"document", f->id};
  if (auto* i = std::get_if<pl::Issue>(&location)) return Lookup{"issue", i->id};
  return std::nullopt;
}

bool is_settings(PageKind k) { return k == PageKind::Settings || k == PageKind::AppSettings; }

}  // namespace

std::optional<std::string> VasdelApp::workspace_key(ui::App& app) const {
  const Sidebar& s = sidebar_.read(app);
  if (s.all_workspaces()) return std::string("general");
  return s.current_workspace();
}

namespace {
// Which kept page a location may reuse: its stored form, or its kind and payload for the pages
// that are never stored.
std::string kept_key(const PageLocation& location) {
  if (auto saved = location.to_saved_page()) return json::write_compact(*saved);
  return std::to_string(location.index()) + ":" + std::visit([](const auto& l) -> std::string {
           if constexpr (requires { l.id; }) return l.id;
           else return "";
         }, static_cast<const PageLocation::variant&>(location));
}
}  // namespace

void VasdelApp::show_page(PageKind kind, PageRequest request, std::string title, ui::Window& window,
                          ui::Context<VasdelApp>& cx) {
  const std::string key = kept_key(request.location);
  if (kept_page_ && kept_page_->key == key) {
    auto kept = std::exchange(kept_page_, std::nullopt);
    return set_current_page(std::move(kept->page), cx);
  }
  if (auto built = build_page(kind, request, window, cx.app()))
    return set_current_page(ActivePage{kind, std::move(*built), std::move(request.location)}, cx);
  auto view = cx.new_view<pages::EmptyPage>([&](ui::Context<pages::EmptyPage>&) {
    return pages::EmptyPage(request.location, std::move(title));
  });
  set_current_page(ActivePage{kind, ui::AnyView(view), std::move(request.location)}, cx);
}

void VasdelApp::set_current_page(ActivePage page, ui::Context<VasdelApp>& cx) {
  pending_switch_page_.reset();
  requested_page_.reset();
  // Away from the workbench no pane is on screen: the pooled terminals are shown nowhere (ended
  // ones go, the pool keeps to its bound) until a workbench shows its own again.
  if (page.kind != PageKind::Workbench)
    if (ui::Window* w = cx.app().window(window_))
      cx.app().defer([pool = terminal::pool_for(*w, cx.app())](ui::App& app) { pool->keep_only({}, app); });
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
          root.sidebar_.update(rcx.app(), [&](Sidebar& s, ui::Context<Sidebar>& scx) {
            if (const auto* action = std::get_if<pages::listing::ProcessAction>(&e.event))
              s.request_process_action(*action, *w, scx);
            else
              s.refresh_pull_requests(scx);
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
    page_subscription_ = cx.template subscribe<pages::settings::SettingsPageEvent>(
        *settings, [](VasdelApp& root, ui::View<pages::settings::SettingsPage>&,
                      const pages::settings::SettingsPageEvent& e, ui::Context<VasdelApp>& rcx) {
          if (ui::Window* w = rcx.app().window(root.window_)) root.on_settings_page_event(e, *w, rcx);
        });
  } else {
    page_subscription_ = cx.template subscribe_any<PageEvent>(
        page_.view, [](VasdelApp& root, const PageEvent& e, ui::Context<VasdelApp>& rcx) {
          if (ui::Window* w = rcx.app().window(root.window_)) root.on_page_event(e, *w, rcx);
        });
  }
  page_observation_.reset();
  if (auto issue = page_.view.downcast<pages::issue::IssuePage>()) {
    page_observation_ = cx.observe(*issue, [](VasdelApp& root, ui::View<pages::issue::IssuePage>&,
                                              ui::Context<VasdelApp>& rcx) {
      root.record_page_visit(rcx);
      root.push_home_lists(rcx);
    });
  } else if (auto dash = page_.view.downcast<pages::dashboard::DashboardPage>()) {
    page_observation_ = cx.observe(*dash, [](VasdelApp& root, ui::View<pages::dashboard::DashboardPage>&,
                                             ui::Context<VasdelApp>& rcx) { root.push_home_lists(rcx); });
  }
  // A workbench asks for pages and keeps its details column through events of its own.
  workbench_subscription_.reset();
  details_from_layout_ = true;
  if (auto bench = page_.view.downcast<workbench::Workbench>())
    workbench_subscription_ = cx.template subscribe<workbench::WorkbenchEvent>(
        *bench, [](VasdelApp& root, ui::View<workbench::Workbench>&, const workbench::WorkbenchEvent& e,
                   ui::Context<VasdelApp>& rcx) {
          if (ui::Window* w = rcx.app().window(root.window_)) root.on_workbench_event(e, *w, rcx);
        });
  push_home_lists(cx);
  sidebar_.update(cx.app(), [&](Sidebar& s, ui::Context<Sidebar>& scx) { s.set_shown_location(page_.location, scx); });
  cx.notify();
}

void VasdelApp::push_home_lists(ui::Context<VasdelApp>& cx) {
  // The dashboard page offers its conversation only while the sidebar lists it unarchived.
  if (auto dash = page_.view.downcast<pages::dashboard::DashboardPage>()) {
    const auto& shown = dash->read(cx.app()).dashboard();
    const bool live = shown && pages::dashboard::conversation_is_live(shown->conversation_id,
                                                                      sidebar_.read(cx.app()).conversations());
    dash->update(cx.app(), [&](pages::dashboard::DashboardPage& p, auto& pcx) { p.set_conversation_listed(live, pcx); });
    return;
  }
  if (auto settings = page_.view.downcast<pages::settings::SettingsPage>()) {
    const Sidebar& s = sidebar_.read(cx.app());
    const auto& id = settings->read(cx.app()).workspace_id();
    auto image = s.find_workspace_icon_image(id);
    // The sidebar lists the workspaces once its first pass has answered.
    if (s.workspaces().empty()) return;
    settings->update(cx.app(), [&](pages::settings::SettingsPage& p, auto& pcx) { p.set_workspaces(s.workspaces(), image, pcx); });
    return;
  }
  if (auto wb = page_.view.downcast<workbench::Workbench>()) {
    wb->update(cx.app(), [&](workbench::Workbench& w, workbench::WorkbenchContext& wcx) {
      const Sidebar& s = sidebar_.read(cx.app());
      std::vector<std::pair<std::string, std::string>> linked;
      for (auto& d : s.documents_linked_to_space(w.space().id)) linked.emplace_back(std::move(d.id), std::move(d.title));
      w.apply_space_state(s.find_space(w.space().id), s.conversations(), s.shell_agents(), std::move(linked), wcx);
    });
    return;
  }
  if (pages::space_overview::push_sidebar_space(page_.view, sidebar_.read(cx.app()), cx.app())) return;
  if (pages::editor::push_sidebar_place(page_.view, sidebar_.read(cx.app()), cx.app())) return;
  if (pages::graph::push_graph_scope(page_.view, sidebar_.read(cx.app()), cx.app())) return;
  if (const auto key = workspace_key(cx.app());
      pages::issues::push_sidebar_issues(page_.view, sidebar_.read(cx.app()), key,
                                         key ? session_.issue_views_of(*key) : state::issue_view::IssueViews{}, cx.app()))
    return;
  if (pages::issues::push_sidebar_issue_context(page_.view, sidebar_.read(cx.app()), cx.app())) return;
  if (pages::listing::push_sidebar_lists(page_.view, sidebar_.read(cx.app()), cx.app())) return;
  if (page_.view.downcast<pages::pipeline::PipelinePage>()) {
    std::map<std::string, pages::pipeline::PipelineAgent> agents;
    index_conversations_for_pipeline(sidebar_.read(cx.app()).conversations(), agents);
    (void)pages::pipeline::push_sidebar_pipeline(page_.view, sidebar_.read(cx.app()).current_workspace(),
                                                 std::move(agents), cx.app());
    return;
  }
  if (studio_conversation::push_sidebar_conversation(page_.view, sidebar_.read(cx.app()).conversations(),
                                                     sidebar_.read(cx.app()).dashboards(), cx.app()))
    return;
  auto home = page_.view.downcast<pages::home::HomePage>();
  if (!home) return;
  const Sidebar& s = sidebar_.read(cx.app());
  const sidebar::HostLists& host = s.host_lists();
  const auto* pulls = host.pull_request_groups.value();
  // The sidebar notifies on every hover; its lists change only when a fetch replaces them.
  auto stamp = pages::home::ListsStamp::of(s.listing() ? &*s.listing() : nullptr, s.conversations(),
                                                 s.shell_agents(), pulls, host.document_groups, s.has_listing());
  // Pictures arrive after the lists; a new one is a new part of what the page shows.
  stamp.parts.emplace_back(&s.icon_images(), s.icon_images().size());
  // In all-workspaces mode the spaces come from every workspace's listing, replaced as a whole.
  if (s.all_workspaces())
    for (const auto& [workspace, listing] : s.workspace_listings()) {
      stamp.parts.emplace_back(listing.groups.data(), listing.groups.size());
      stamp.parts.emplace_back(listing.ungrouped.data(), listing.ungrouped.size());
    }
  if (home->read(cx.app()).lists_stamp() == stamp) return;
  pages::home::HomeLists lists;
  // One workspace's listing, or in all-workspaces mode every workspace's, one after the other.
  std::vector<const records::SpaceListing*> listings;
  if (s.all_workspaces()) {
    for (const auto& [workspace, listing] : s.workspace_listings()) listings.push_back(&listing);
  } else if (const auto& listing = s.listing()) {
    listings.push_back(&*listing);
  }
  // The target picker offers the spaces by group, nested ones under their parent.
  const auto picture = [&](const std::string& key) {
    const auto found = s.icon_images().find(key);
    return found == s.icon_images().end() ? nullptr : found->second;
  };
  auto rows_of = [&picture](const std::vector<records::SpaceSummary>& spaces) {
    std::vector<pages::home::SpacePickerRow> rows;
    auto add = [&rows, &picture](auto& self, const records::SpaceSummary& space, std::uint32_t depth) -> void {
      rows.push_back({space.id, space.name, depth, space.kind, space.appearance, space.draft.has_value(), picture(space.id)});
      for (const auto& child : space.children) self(self, child, depth + 1);
    };
    for (const auto& space : spaces) add(add, space, 0);
    return rows;
  };
  // The page names spaces and finds which are listed; it reads none of their tabs, which are most
  // of a long listing, so its copy leaves them out.
  const auto without_tabs = [](auto& self, const records::SpaceSummary& space) -> records::SpaceSummary {
    records::SpaceSummary copy;
    copy.id = space.id;
    copy.kind = space.kind;
    copy.name = space.name;
    copy.path = space.path;
    copy.git = space.git;
    copy.agents = space.agents;
    copy.tab_count = space.tab_count;
    copy.icon = space.icon;
    copy.custom_icon = space.custom_icon;
    copy.appearance = space.appearance;
    copy.created_by = space.created_by;
    copy.draft = space.draft;
    copy.children.reserve(space.children.size());
    for (const auto& child : space.children) copy.children.push_back(self(self, child));
    return copy;
  };
  const auto add_spaces = [&](const std::vector<records::SpaceSummary>& spaces) {
    for (const auto& space : spaces) lists.spaces.push_back(without_tabs(without_tabs, space));
  };
  for (const auto* listing : listings) {
    for (const auto& group : listing->groups) add_spaces(group.spaces);
    add_spaces(listing->ungrouped);
    for (const auto& group : listing->groups)
      if (!group.spaces.empty())
        lists.space_groups.push_back({group.name, rows_of(group.spaces), group.appearance, picture("group:" + group.id)});
    if (!listing->ungrouped.empty()) lists.space_groups.push_back({"Spaces", rows_of(listing->ungrouped)});
  }
  // Every list the page shows reads only the conversations of the spaces it lists, so it shares
  // the sidebar's list rather than holding a copy of a long host's conversations.
  lists.conversations = s.shared_conversations();
  lists.shell_agents = s.shell_agents();
  if (pulls) lists.pull_request_groups = *pulls;
  for (const auto& [workspace, documents] : host.document_groups)
    lists.documents.insert(lists.documents.end(), documents.begin(), documents.end());
  const bool loaded = s.all_workspaces() ? !s.workspace_listings().empty() : s.has_listing();
  home->update(cx.app(), [&](pages::home::HomePage& page, ui::Context<pages::home::HomePage>& pcx) {
    page.set_lists_stamp(stamp);
    if (page.lists_loaded() == loaded && page.lists() == lists) return;
    page.set_lists(std::move(lists), loaded, pcx);
  });
}

std::optional<records::SavedPage> VasdelApp::capture_current_page(ui::App& app) const {
  if (!page_.view) return std::nullopt;
  // A workbench is kept at the tab and pane it shows, so the history, the app tabs and the next
  // start come back to them; a pane without its tab names nothing.
  if (auto wb = page_.kind == PageKind::Workbench ? page_.view.downcast<workbench::Workbench>() : std::nullopt) {
    const auto& bench = wb->read(app);
    const auto& tab = bench.active_tab();
    return sp::Space{bench.space().id, tab, tab ? bench.active_pane() : std::nullopt};
  }
  // A studio conversation is kept as its space at the conversation's tab.
  if (auto studio = page_.kind == PageKind::StudioConversation
                        ? page_.view.downcast<studio_conversation::StudioConversationPage>()
                        : std::nullopt) {
    auto at = studio->read(app).saved_location();
    if (!at) return std::nullopt;
    return sp::Space{std::move(at->space_id), std::move(at->tab_id), std::nullopt};
  }
  // The agents canvas is kept as the agents list: it is a view of that listing.
  if (std::holds_alternative<pl::Canvas>(page_.location)) return sp::List{"agents"};
  return page_.location.to_saved_page();
}

void VasdelApp::build_page_view(PageLocation location, ui::Window& window, ui::Context<VasdelApp>& cx) {
  auto pending_pull_request = std::exchange(pending_pull_request_, std::nullopt);
  const auto [kind, title] = page_for(location);

  // Settings remember the page to go back to; moving between settings pages keeps it.
  if (is_settings(kind)) {
    if (!is_settings(page_.kind)) {
      sidebar_.update(cx.app(), [](Sidebar& s, ui::Context<Sidebar>& scx) { s.clear_settings_filter(scx); });
      page_before_settings_ = capture_current_page(cx.app());
    }
  } else {
    page_before_settings_.reset();
  }

  if (auto* space = std::get_if<pl::Space>(&location)) {
    const Sidebar& s = sidebar_.read(cx.app());
    if (auto found = s.find_space(space->space)) {
      sidebar_.update(cx.app(), [&](Sidebar& sb, ui::Context<Sidebar>& scx) {
        sb.click_space_row(*found, std::nullopt, std::nullopt, std::nullopt, scx);
      });
    }
    return;
  }
  // The conversation shown already stays as it is.
  if (const auto* conversation = std::get_if<pl::StudioConversation>(&location);
      conversation && page_.kind == PageKind::StudioConversation)
    if (auto studio = page_.view.downcast<studio_conversation::StudioConversationPage>();
        studio && studio->read(cx.app()).conversation_id().value_or("") == conversation->id)
      return;
  // These kinds re-point the page already shown instead of building another.
  const bool repoint = page_.kind == kind && (kind == PageKind::AppSettings || kind == PageKind::Issues ||
                                              kind == PageKind::FreeTerminal || kind == PageKind::SpaceOverview);
  if (repoint) {
    const auto* app_settings = std::get_if<page_location::AppSettings>(&location);
    if (app_settings && pages::app_settings::repoint_app_settings_page(page_.view, app_settings->section, cx.app())) {
      page_.location = location;
      sidebar_.update(cx.app(), [&](Sidebar& s, ui::Context<Sidebar>& scx) { s.set_shown_location(location, scx); });
      record_page_visit(cx);
      cx.notify();
      return;
    }
    auto empty = page_.view.downcast<pages::EmptyPage>();
    if (empty && !app_settings) {
      empty->update(cx.app(), [&](pages::EmptyPage& p, ui::Context<pages::EmptyPage>& pcx) { p.show(location, title, pcx); });
      page_.location = location;
      sidebar_.update(cx.app(), [&](Sidebar& s, ui::Context<Sidebar>& scx) { s.set_shown_location(location, scx); });
      if (kind == PageKind::Issues) record_page_visit(cx);
      cx.notify();
      return;
    }
    // The free terminal page keeps the views of the terminals it has shown.
    if (const auto* terminal = std::get_if<pl::FreeTerminal>(&location))
      if (auto shown = page_.view.downcast<free_terminal::FreeTerminalPage>()) {
        shown->update(cx.app(), [&](free_terminal::FreeTerminalPage& p, ui::Context<free_terminal::FreeTerminalPage>& pcx) {
          p.set_selected(terminal->id, pcx);
        });
        page_.location = location;
        sidebar_.update(cx.app(), [&](Sidebar& s, ui::Context<Sidebar>& scx) { s.set_shown_location(location, scx); });
        cx.notify();
        return;
      }
    if (const auto* overview = std::get_if<pl::Overview>(&location);
        overview && pages::space_overview::repoint_space_overview(page_.view, overview->space,
                                                                  sidebar_.read(cx.app()), cx.app())) {
      page_.location = location;
      sidebar_.update(cx.app(), [&](Sidebar& s, ui::Context<Sidebar>& scx) { s.set_shown_location(location, scx); });
      record_page_visit(cx);
      cx.notify();
      return;
    }
    if (const auto* issues = std::get_if<pl::Issues>(&location);
        issues && pages::issues::repoint_issues_page(page_.view, issues->view, window, cx.app())) {
      page_.location = location;
      sidebar_.update(cx.app(), [&](Sidebar& s, ui::Context<Sidebar>& scx) { s.set_shown_location(location, scx); });
      record_page_visit(cx);
      cx.notify();
      return;
    }
  }
  show_page(kind, PageRequest{std::move(location)}, std::move(title), window, cx);
  // A check picked outside its request's page: the new page opens on its checks.
  if (pending_pull_request)
    if (auto page = page_.view.downcast<pages::pull_request::PullRequestPage>()) {
      (void)page->update(cx.app(), [&](pages::pull_request::PullRequestPage& p,
                                       ui::Context<pages::pull_request::PullRequestPage>& pcx) {
        if (p.space_id() != pending_pull_request->space || p.number() != pending_pull_request->number) return;
        std::optional<records::ChecksSelection> selection;
        if (pending_pull_request->run) selection = records::ChecksSelection{*pending_pull_request->run, pending_pull_request->job};
        p.show_checks(pcx, selection);
      });
    }
  record_page_visit(cx);
}

void VasdelApp::open_checks(const app::OpenChecks& action, ui::Window& window, ui::Context<VasdelApp>& cx) {
  std::optional<records::ChecksSelection> check;
  if (action.check) check = records::ChecksSelection{action.check->run, action.check->job};
  // The request already shown keeps its page: it turns to its checks there.
  if (auto shown = page_.view.downcast<pages::pull_request::PullRequestPage>()) {
    const auto& page = shown->read(cx.app());
    if (page.space_id() == action.space && page.number() == action.number) {
      (void)shown->update(cx.app(), [&](pages::pull_request::PullRequestPage& p,
                                        ui::Context<pages::pull_request::PullRequestPage>& pcx) {
        p.open_checks_for(check, pcx);
      });
      return;
    }
  }
  PendingPullRequest pending{std::nullopt, std::nullopt, action.space, action.number};
  if (action.check) {
    pending.run = action.check->run;
    pending.job = action.check->job;
  }
  pending_pull_request_ = std::move(pending);
  open_page_location(page_location::PullRequest{action.space, action.number}, window, cx);
}

void VasdelApp::open_page_location(PageLocation location, ui::Window& window, ui::Context<VasdelApp>& cx) {
  const Sidebar& s = sidebar_.read(cx.app());
  const auto lookup = lookup_for(location);
  if (!lookup || s.all_workspaces()) return build_page_view(std::move(location), window, cx);
  if (lookup->kind == "space" && app::find_shown_space(s, lookup->id)) return build_page_view(std::move(location), window, cx);

  const auto saved = location.to_saved_page();
  const auto remembered = s.current_workspace();
  pending_switch_page_ = saved;
  tasks::start_view_task(
      cx, window.handle(),
      [api = api_, lookup = *lookup]() -> std::optional<std::string> {
        auto answer = api::client::locate_item(api, lookup.kind, lookup.id);
        if (!answer || !*answer) return std::nullopt;  // failures open the page where the user is
        return (*answer)->workspace_id;
      },
      [location = std::move(location), saved, remembered](VasdelApp& root, std::optional<std::string> located,
                                                          ui::Window& w, ui::Context<VasdelApp>& rcx) {
        root.apply_loaded_space_for_page(located, remembered, location, saved, w, rcx);
      })
      .detach();
}

void VasdelApp::apply_loaded_space_for_page(const std::optional<std::string>& located,
                                            const std::optional<std::string>& asked_in, const PageLocation& location,
                                            const std::optional<records::SavedPage>& saved, ui::Window& window,
                                            ui::Context<VasdelApp>& cx) {
  if (!pending_switch_page_ || pending_switch_page_ != saved) return;  // the user has moved on
  pending_switch_page_.reset();
  if (!located || located == asked_in)
    build_page_view(location, window, cx);
  else if (saved)
    switch_workspace_for_page(*located, *saved, cx);
}

void VasdelApp::open_target(records::SavedPage page, ui::Window& window, ui::Context<VasdelApp>& cx) {
  // A stored space opens once the sidebar lists it: at start, or just after a workspace switch,
  // its listing is still on its way.
  if (auto* space = std::get_if<sp::Space>(&page)) {
    sidebar_.update(cx.app(), [&](Sidebar& sb, ui::Context<Sidebar>& scx) {
      sb.open_space_or_defer(std::move(space->space), std::move(space->tab), std::move(space->pane), scx);
    });
    return;
  }
  auto location = PageLocation::from_saved_page(page);
  open_page_location(location ? std::move(*location) : PageLocation(pl::Home{}), window, cx);
}

void VasdelApp::switch_workspace_for_page(std::string workspace, records::SavedPage page, ui::Context<VasdelApp>& cx) {
  pending_switch_page_ = page;
  (void)session_.set_workspace_page(workspace, std::move(page));
  save_session();
  sidebar_.update(cx.app(), [&](Sidebar& s, ui::Context<Sidebar>& scx) { s.switch_workspace(workspace, scx); });
}

void VasdelApp::show_workspace_page(std::string workspace, ui::Window& window, ui::Context<VasdelApp>& cx) {
  records::SavedPage page = sp::Home{};
  if (auto it = session_.pages.find(workspace); it != session_.pages.end()) page = it->second;
  // The page this switch was made for is known to live here (the host located it, or its app tab
  // names this workspace): it is shown without asking the host again.
  const bool switched_for = pending_switch_page_ == page;
  pending_switch_page_.reset();
  if (std::holds_alternative<sp::Space>(page)) {
    open_page_location(pl::Home{}, window, cx);
    open_target(page, window, cx);
  } else if (auto location = switched_for ? PageLocation::from_saved_page(page) : std::nullopt) {
    build_page_view(std::move(*location), window, cx);
  } else {
    open_target(page, window, cx);
  }

  // The page may name something removed since it was kept: the host is asked in the background.
  using state::Presence;
  std::function<state::SavedPageCheck()> check;
  auto item = [](Presence p) { return state::SavedPageCheck{std::nullopt, Presence::unknown, p}; };
  auto space = [](Presence p) { return state::SavedPageCheck{std::nullopt, p, Presence::unknown}; };
  if (const auto* d = std::get_if<sp::Document>(&page)) {
    check = [api = api_, id = d->id, workspace, item] {
      return item(state::document_presence(api::client::get_document(api, id), workspace));
    };
  } else if (const auto* f = std::get_if<sp::Folder>(&page)) {
    check = [api = api_, id = f->id, workspace, item] {
      return item(state::document_presence(api::client::get_document(api, id), workspace));
    };
  } else if (const auto* i = std::get_if<sp::Issue>(&page)) {
    check = [api = api_, id = i->id, workspace, item] {
      return item(state::issue_presence(api::client::get_issue(api, id), workspace));
    };
  } else {
    std::optional<std::string> space_id;
    if (const auto* pr = std::get_if<sp::PullRequest>(&page)) space_id = pr->space;
    if (const auto* o = std::get_if<sp::Overview>(&page)) space_id = o->space;
    if (space_id)
      check = [api = api_, id = *space_id, workspace, space] {
        return space(state::space_presence(api::client::list_spaces(api, workspace), id));
      };
  }
  if (!check) return;
  tasks::start_view_task(cx, window.handle(), std::move(check),
                         [page = std::move(page), workspace](VasdelApp& root, state::SavedPageCheck result,
                                                             ui::Window& w, ui::Context<VasdelApp>& rcx) {
                           root.apply_loaded_page_target(page, workspace, result, w, rcx);
                         })
      .detach();
}

void VasdelApp::apply_loaded_page_target(const records::SavedPage& page, const std::string& workspace,
                                    const state::SavedPageCheck& check, ui::Window& window,
                                    ui::Context<VasdelApp>& cx) {
  records::SavedPage resolved = state::keep_if_still_there(page, check).value_or(sp::Home{});
  if (resolved == page || workspace_key(cx.app()) != workspace) return;
  // The user may have moved on while the host was asked: only the page still shown gives way.
  if (capture_current_page(cx.app()) != page && pending_switch_page_ != page) return;
  pending_switch_page_.reset();
  open_target(std::move(resolved), window, cx);
}

void VasdelApp::after_page_change(ui::Context<VasdelApp>& cx) {
  record_page_visit(cx);
  if (auto* panels = context::existing_panels(window_, cx.app())) sync_context_panel(*panels, cx);
}

void VasdelApp::on_sidebar_event(const SidebarEvent& event, ui::Window& window, ui::Context<VasdelApp>& cx) {
  // A page opened here is followed, once it is shown, by the page history and the context panel.
  const auto after_open = [&cx] {
    cx.defer([](VasdelApp& root, ui::Context<VasdelApp>& rcx) { root.after_page_change(rcx); });
  };
  std::visit(core::Overloaded{
                 [&](const sidebar_event::OpenPage& e) {
                   open_page_location(e.location, window, cx);
                   after_open();
                 },
                 // A new app tab beside the current one, which stays shown; a location that is not
                 // kept in tabs opens none.
                 [&](const sidebar_event::OpenPageInNewTab& e) {
                   if (auto saved = e.location.to_saved_page()) open_in_new_tab(std::move(*saved), std::nullopt, false, cx);
                 },
                 [&](const sidebar_event::OpenSpaceInNewTab& e) {
                   auto pane = e.tab ? e.pane : std::nullopt;
                   open_in_new_tab(records::saved_page::Space{e.space, e.tab, std::move(pane)}, std::nullopt, false, cx);
                 },
                 [&](const sidebar_event::OpenSpace& e) {
                   // The studio shows conversations rather than workbenches: the one asked for,
                   // else the one on the tab asked for, else none.
                   if (state::page_prefs::current_app_mode() == records::AppMode::Studio) {
                     auto conversation = e.conversation;
                     if (!conversation && e.tab)
                       for (const auto& c : sidebar_.read(cx.app()).conversations())
                         if (c.tab && c.tab->id == *e.tab) {
                           conversation = c.id;
                           break;
                         }
                     return open_page_location(pl::StudioConversation{conversation.value_or("")}, window, cx);
                   }
                   const auto listed = sidebar_.read(cx.app()).find_space(e.space);
                   // The trace names the space as the user sees it.
                   switch_trace::start(switch_trace::open_label(listed ? listed->name : e.space, e.tab, e.conversation));
                   // canvas.json is read afresh: the canvas may have been left in another window.
                   const bool canvas_space =
                       state::page_prefs::is_canvas_space(e.space, state::page_prefs::canvas_path());
                   const auto bench_of_space = [&]() -> std::optional<ui::View<workbench::Workbench>> {
                     auto wb = page_.kind == PageKind::Workbench ? page_.view.downcast<workbench::Workbench>() : std::nullopt;
                     if (wb && wb->read(cx.app()).space().id == e.space) return wb;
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
                     push_home_lists(cx);
                     after_open();
                     return;
                   }
                   const bool kept = kept_page_ && kept_page_->key == kept_key(pl::Space{e.space});
                   show_page(PageKind::Workbench,
                             PageRequest{pl::Space{e.space}, e.tab, e.pane, e.conversation},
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
                   after_open();
                 },
                 [&](const sidebar_event::WorkspaceChanged& e) {
                   session_.workspace = e.workspace.value_or("general");
                   save_session();
                   restore_sidebar_folds(cx);
                   show_workspace_page(e.workspace.value_or("general"), window, cx);
                 },
                 // The workbench shown fetches its tabs at once; other pages follow the host's
                 // change events.
                 [&](const sidebar_event::RefreshWorkbench&) {
                   auto wb = page_.kind == PageKind::Workbench ? page_.view.downcast<workbench::Workbench>() : std::nullopt;
                   if (wb) wb->update(cx.app(), [](workbench::Workbench& w, workbench::WorkbenchContext&) { w.wake_tab_list(); });
                 },
                 // Each workspace keeps its own folds ("general" for all of them); unchanged ones
                 // are not written again.
                 [&](const sidebar_event::FoldsChanged&) {
                   // Kept per workspace shown, or under "general" for all of them; with neither,
                   // they belong to nothing.
                   const Sidebar& s = sidebar_.read(cx.app());
                   const std::optional<std::string> key =
                       s.all_workspaces() ? std::optional<std::string>("general") : s.current_workspace();
                   if (!key) return;
                   auto folds = s.folds();
                   auto& kept = session_.folds[*key];
                   if (kept == folds) return;
                   kept = std::move(folds);
                   save_session();
                 },
                 [&](const sidebar_event::TogglePalette&) { toggle_palette(false, window, cx); },
                 [&](const sidebar_event::HostSelected& e) { switch_host(e.host, window, cx); },
                 [&](const sidebar_event::DraftSpaceClosed& e) {
                   ui::kit::Notification note;
                   note.message = sidebar::draft_closed_text(e.path);
                   ui::kit::push_notification(window, std::move(note),
                                              sidebar::undo_closed_draft_action(sidebar_.downgrade(), e.path));
                 },
                 // The sidebar's way back from the settings: as the key that leaves them.
                 [&](const sidebar_event::LeaveSettings&) {
                   // Elsewhere the input that asked (escape in the settings search) goes on to
                   // the handlers after the sidebar's.
                   if (page_.kind != PageKind::Settings && page_.kind != PageKind::AppSettings) return window.propagate();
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
  sidebar_.update(cx.app(), [&](Sidebar& s, ui::Context<Sidebar>& scx) { s.apply_folds(std::move(folds), scx); });
}

void VasdelApp::record_page_visit(ui::Context<VasdelApp>& cx) {
  // What shows while the sidebar waits for a space, or for a workspace switch, is not a visit.
  if (pending_switch_page_ || sidebar_.read(cx.app()).has_pending_space_open()) return;
  const auto key = workspace_key(cx.app());
  if (!key) return;
  auto page = capture_current_page(cx.app());
  if (!page) return;
  const auto now = core::now();
  bool tab_changed = false;
  if (state::history::visit_counts_for_tab(requested_page_, *page, now)) {
    // The current app tab follows the page shown (the first visit makes the first tab).
    tab_changed = sync_app_tab(*key, *page, cx.app());
    const std::string tab = session_.app_tabs.active;
    std::erase_if(page_histories_, [&](const auto& entry) {
      if (entry.first == tab) return false;
      for (const auto& t : session_.app_tabs.tabs)
        if (t.id == entry.first) return false;
      return true;
    });
    state::history::record_visit(page_histories_[tab], state::history::HistoryEntry{*key, *page}, now);
  }
  if (session_.set_workspace_page(*key, std::move(*page)) || tab_changed) save_session();
}

void VasdelApp::navigate_history(bool back, ui::Window& window, ui::Context<VasdelApp>& cx) {
  auto it = page_histories_.find(session_.app_tabs.active);
  if (it == page_histories_.end()) return;
  auto target = state::history::navigate(it->second, back, core::now());
  if (!target) return;
  if (workspace_key(cx.app()) == target->workspace) return open_target(target->page, window, cx);
  (void)session_.set_workspace_page(target->workspace, target->page);
  save_session();
  sidebar_.update(cx.app(), [&](Sidebar& s, ui::Context<Sidebar>& scx) {
    if (target->workspace == "general") s.show_all_workspaces(scx);
    else s.switch_workspace(target->workspace, scx);
  });
}

}  // namespace views
