// The root view's page factory: opening locations and stored pages, looking their workspace up
// on the host when the sidebar cannot tell.
#include <string_view>
#include <unordered_set>

#include "core/overloaded.hpp"
#include "api/client_documents.hpp"
#include "api/client_issues.hpp"
#include "views/host_call.hpp"
#include "views/root/vasdel_app.hpp"
#include "views/common/app/app_keys.hpp"
#include "views/root/app/app_walks.hpp"
#include "views/pages/pull_request/pull_request_page.hpp"
#include "views/root/navigation/page_builders.hpp"
#include "views/root/navigation/saved_page_check.hpp"
#include "views/pages/app_settings/app_settings_page.hpp"
#include "views/pages/empty/empty_page.hpp"
#include "views/pages/listing/listing_page.hpp"
#include "views/root/navigation/sidebar_issues.hpp"
#include "views/root/navigation/sidebar_space.hpp"
#include "views/pages/studio_conversation/studio_conversation_page.hpp"

namespace views {

namespace pl = page_location;
namespace sp = records::saved_page;

namespace {

// The section's numeric value is the index, so the titles must stand in the order of the enum's
// values: 0 gives "General" and 13 gives "Import". There is no range check; a new section needs
// its title here, in the same place, and a larger array.
std::string settings_title(AppSettingsSection section) {
  static constexpr std::array<std::string_view, 14> kTitles = {
      "General", "Agents",    "Providers",     "vasdel",  "Optimization", "Writing", "Appearance",
      "Themes",  "Shortcuts", "Notifications", "Updates", "Hosts",        "Runners", "Import"};
  return std::string(kTitles[static_cast<std::size_t>(section)]);
}

// Indexed by the enum's value in the same unchecked way as settings_title: 0 gives "Agents" and 4
// gives "Processes".
std::string listing_title(ListingKind kind) {
  static constexpr std::array<std::string_view, 5> kTitles = {"Agents", "Conversations", "Pull requests", "Documents",
                                                              "Processes"};
  return std::string(kTitles[static_cast<std::size_t>(kind)]);
}

// The kind a location's page has, and its title while the page is an empty one.
std::pair<PageKind, std::string> page_for(const PageLocation& location) {
  using R = std::pair<PageKind, std::string>;
  // Titles come from the location alone, with nothing read from the host or the sidebar, so most
  // are generic. Several locations may share one kind: the canvas, the lists and a folder are all
  // Listing pages, told apart later by their location. The cast hands std::visit the variant that
  // PageLocation is built on.
  return std::visit(core::Overloaded{
                        [](const pl::Home&) -> R { return {ActivePage::Home, "Home"}; },
                        [](const pl::Graph&) -> R { return {ActivePage::Graph, "Graph"}; },
                        [](const pl::Doc& d) -> R { return {ActivePage::Document, d.path}; },
                        [](const pl::Space&) -> R { return {ActivePage::Workbench, "Space"}; },
                        [](const pl::Settings&) -> R { return {ActivePage::Settings, "Workspace settings"}; },
                        [](const pl::AppSettings& s) -> R { return {ActivePage::AppSettings, settings_title(s.section)}; },
                        [](const pl::Document&) -> R { return {ActivePage::Editor, "Document"}; },
                        [](const pl::Canvas&) -> R { return {ActivePage::Listing, "Agents"}; },
                        [](const pl::List& l) -> R { return {ActivePage::Listing, listing_title(l.kind)}; },
                        [](const pl::Folder&) -> R { return {ActivePage::Listing, "Documents"}; },
                        [](const pl::Issues&) -> R { return {ActivePage::Issues, "Issues"}; },
                        [](const pl::Issue&) -> R { return {ActivePage::Issue, "Issue"}; },
                        [](const pl::Pipeline&) -> R { return {ActivePage::Pipeline, "Pipeline"}; },
                        [](const pl::PullRequest& p) -> R {
                          // Number 42 gives "Pull request #42".
                          return {ActivePage::PullRequest, "Pull request #" + std::to_string(p.number)};
                        },
                        [](const pl::Overview&) -> R { return {ActivePage::SpaceOverview, "Overview"}; },
                        [](const pl::FreeTerminal&) -> R { return {ActivePage::FreeTerminal, "Terminal"}; },
                        [](const pl::StudioConversation&) -> R { return {ActivePage::StudioConversation, "Conversation"}; },
                        [](const pl::Dashboard&) -> R { return {ActivePage::Dashboard, "Dashboard"}; },
                    },
                    static_cast<const PageLocation::variant&>(location));
}

// What the host is asked to locate for a location that may live in another workspace.
struct Lookup {
  // One of "space", "document" or "issue", passed to the host as it is. open_page_location also
  // compares it with "space" to decide whether the sidebar can answer instead.
  std::string kind;
  std::string id;
};
// A pull request and an overview are located by the space they belong to, and a folder is located
// as a document. None means the location is not tied to an item that could live elsewhere, so its
// page is built where the user is.
std::optional<Lookup> lookup_for(const PageLocation& location) {
  if (auto* s = std::get_if<pl::Space>(&location)) return Lookup{"space", s->space};
  if (auto* p = std::get_if<pl::PullRequest>(&location)) return Lookup{"space", p->space};
  if (auto* o = std::get_if<pl::Overview>(&location)) return Lookup{"space", o->space};
  if (auto* d = std::get_if<pl::Document>(&location)) return Lookup{"document", d->id};
  if (auto* f = std::get_if<pl::Folder>(&location)) return Lookup{"document", f->id};
  if (auto* i = std::get_if<pl::Issue>(&location)) return Lookup{"issue", i->id};
  return std::nullopt;
}

// Both kinds count as one group, so going from one to the other is not leaving settings.
bool is_settings(PageKind k) { return k == ActivePage::Settings || k == ActivePage::AppSettings; }

// The pages built from the sidebar's data take it at once; the others (home, the graph, documents,
// app settings, a pull request) read what they show themselves, and the sidebar's next change
// reaches them anyway.
bool syncs_after_build(const PageLocation& location) {
  // The test names the exceptions, so a location added later is refreshed from the sidebar unless
  // it is listed here.
  return !(std::holds_alternative<pl::Home>(location) || std::holds_alternative<pl::Graph>(location) ||
           std::holds_alternative<pl::Doc>(location) || std::holds_alternative<pl::AppSettings>(location) ||
           std::holds_alternative<pl::Document>(location) || std::holds_alternative<pl::PullRequest>(location));
}

}  // namespace

// Tries the cheapest way to show the location first. Spaces, studio conversations, the canvas and
// the agents list go to their own roads; then the page on screen is re-pointed if it can be; only
// what is left gets a new view from show_page. Each road returns once it has handled the location,
// so their order matters.
void VasdelApp::build_page_view(PageLocation location, ui::Window& window, ui::Context<VasdelApp>& cx) {
  // Taken out on every call, whichever page is being built. Checks picked for a request therefore
  // reach the next page built or none, and cannot turn up on a page opened later.
  auto pending_pull_request = std::exchange(pending_pull_request_, std::nullopt);
  const auto [kind, title] = page_for(location);

  // Settings remember the page to go back to; moving between settings pages keeps it.
  if (is_settings(kind)) {
    // Captured only on the way in. Going from home to the workspace settings and on to the app
    // settings keeps home as the page to return to, where a second capture would store a settings
    // page.
    if (!is_settings(page_.kind)) {
      sidebar_.update(cx.app(), [](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) { s.clear_settings_filter(scx); });
      page_before_settings_ = capture_current_page(cx.app());
    }
  } else {
    // Any page outside settings ends the visit, so a later one captures its own page to go back
    // to.
    page_before_settings_.reset();
  }

  // No view is built for a space here: clicking its row in the sidebar is what opens it. A space
  // the sidebar does not list leaves the current page as it is.
  if (auto* space = std::get_if<pl::Space>(&location)) {
    std::optional<records::SpaceSummary> found;
    sidebar_.read(cx.app()).visit_spaces(sidebar::Sidebar::find_space_visitor(space->space, found));
    if (found) {
      sidebar_.update(cx.app(), [&](sidebar::Sidebar& sb, ui::Context<sidebar::Sidebar>& scx) {
        // No tab, pane or conversation is asked for on this road.
        sb.click_space_row(*found, std::nullopt, std::nullopt, std::nullopt, scx);
      });
    }
    return;
  }
  if (auto* conversation = std::get_if<pl::StudioConversation>(&location))
    return build_studio_page(std::move(conversation->id), window, cx);
  // build_listing_page compares its mode with 2 alone, so 2 gives the canvas and the 255 passed
  // below gives the agents list.
  if (std::holds_alternative<pl::Canvas>(location)) return build_listing_page(2, window, cx);
  if (const auto* list = std::get_if<pl::List>(&location); list && list->kind == ListingKind::agents)
    return build_listing_page(255, window, cx);
  // These kinds re-point the page already shown instead of building another.
  const bool repoint = page_.kind == kind && (kind == ActivePage::AppSettings || kind == ActivePage::Issues ||
                                              kind == ActivePage::FreeTerminal);
  // Each branch below either re-points the page, brings the stored location and the sidebar's mark
  // in line, and returns, or changes nothing there and lets the next one try. If none fits, a new
  // page is built further down.
  if (repoint) {
    const auto* app_settings = std::get_if<page_location::AppSettings>(&location);
    if (app_settings && pages::app_settings::repoint_app_settings_page(page_.view, app_settings->section, cx.app())) {
      page_.location = location;
      sidebar_.update(cx.app(), [&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) { s.set_shown_location(location, scx); });
      cx.notify();
      return;
    }
    // A kind for which build_page makes no view is shown as an empty page, and that one only needs
    // the new location and title. App settings are left out: if they could not be re-pointed
    // above, they are built anew.
    auto empty = page_.view.downcast<pages::EmptyPage>();
    if (empty && !app_settings) {
      empty->update(cx.app(), [&](pages::EmptyPage& p, ui::Context<pages::EmptyPage>& pcx) { p.show(location, title, pcx); });
      page_.location = location;
      sidebar_.update(cx.app(), [&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) { s.set_shown_location(location, scx); });
      // Of the two kinds that can get here, the issues list is recorded as visited and the free
      // terminal is not.
      if (kind == ActivePage::Issues) record_page_visit(cx);
      cx.notify();
      return;
    }
    // The free terminal page keeps the views of the terminals it has shown.
    if (const auto* terminal = std::get_if<pl::FreeTerminal>(&location))
      if (auto shown = page_.view.downcast<free_terminal::FreeTerminalPage>()) {
        shown->update(cx.app(), [&](free_terminal::FreeTerminalPage& p, ui::Context<free_terminal::FreeTerminalPage>& pcx) {
          p.set_terminal(terminal->id, pcx);
        });
        page_.location = location;
        sidebar_.update(cx.app(), [&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) { s.set_shown_location(location, scx); });
        cx.notify();
        return;
      }
    // The issues page may refuse the new view; a false answer falls through to building a fresh
    // page.
    if (const auto* issues = std::get_if<pl::Issues>(&location);
        issues && repoint_issues_page(page_.view, issues->view, window, cx.app())) {
      page_.location = location;
      sidebar_.update(cx.app(), [&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) { s.set_shown_location(location, scx); });
      record_page_visit(cx);
      cx.notify();
      return;
    }
  }
  // Listings are not among the re-pointed kinds above because sharing the page kind is not enough:
  // the listing must also be of the same sort, which show_listing_target checks.
  if (kind == ActivePage::Listing && show_listing_target(location, cx)) return;
  // This flag and the next are worked out now because `location` is moved into the request below
  // and cannot be read afterwards.
  const bool sync = syncs_after_build(location);
  // Home is kept as the workspace's page at once: a workspace switch asked for by a page opens
  // home and then the page the new workspace keeps, which must be this home, not the one before.
  const bool visit = std::holds_alternative<pl::PullRequest>(location) || std::holds_alternative<pl::Home>(location);
  show_page(kind, PageRequest{std::move(location)}, std::move(title), window, cx);
  if (sync) refresh_page_from_sidebar(cx);
  // The downcast yields nothing when another page was built, or when the request got an empty
  // page.
  if (auto page = page_.view.downcast<pages::pull_request::PullRequestPage>()) {
    // The request's page takes the keyboard at once, so its file and thread keys work.
    focus_page(page->read(cx.app()).focus_handle(), window);
    // A check picked outside its request's page: the new page opens on its checks.
    if (pending_pull_request)
      (void)page->update(cx.app(), [&](pages::pull_request::PullRequestPage& p,
                                       ui::Context<pages::pull_request::PullRequestPage>& pcx) {
        // The checks belong to one request, so both its space and its number must match: checks
        // picked for number 12 do nothing on the page of number 13.
        if (p.space_id() != pending_pull_request->space || p.number() != pending_pull_request->number) return;
        // Without a run the selection stays empty, and the page turns to its checks with none
        // picked.
        std::optional<records::CheckSelection> selection;
        if (pending_pull_request->run) selection = records::CheckSelection{*pending_pull_request->run, pending_pull_request->job};
        p.show_checks(pcx, selection);
      });
  }
  // Comes after show_page, so that the visit recorded is to the new page and not to the one it
  // replaced.
  if (visit) record_page_visit(cx);
}

// Mode 2 opens the canvas and any other value opens the agents list. A listing already on screen
// is reused where possible; otherwise a new page is shown and filled from the sidebar.
void VasdelApp::build_listing_page(std::uint8_t mode, ui::Window& window, ui::Context<VasdelApp>& cx) {
  // The canvas view is the canvas location's page; the agents list opens in the view stored last.
  PageLocation location = mode == 2 ? PageLocation{pl::Canvas{}} : PageLocation{pl::List{ListingKind::agents}};
  if (show_listing_target(location, cx)) return;
  auto [kind, title] = page_for(location);
  show_page(kind, PageRequest{std::move(location)}, std::move(title), window, cx);
  refresh_page_from_sidebar(cx);
}

// Turns the listing on screen to another target without rebuilding it, and says whether it did. On
// false nothing has been changed, so the caller can go on and build a page.
bool VasdelApp::show_listing_target(const PageLocation& location, ui::Context<VasdelApp>& cx) {
  if (page_.kind != ActivePage::Listing) return false;
  auto listing = page_.view.downcast<pages::listing::ListingPage>();
  auto target = pages::listing::listing_target_for(location, cx.app());
  // Covers an empty page standing in for a listing, a location with no listing target, and a
  // listing of another kind. The first two tests also guard the dereferences in the third.
  if (!listing || !target || listing->read(cx.app()).kind() != target->kind) return false;
  // The user has arrived somewhere, so requests still under way are dropped: a host answer that
  // comes in later finds no token in apply_loaded_space_for_page and does nothing.
  pending_page_.reset();
  requested_page_.reset();
  listing->update(cx.app(), [&](pages::listing::ListingPage& p, ui::Context<pages::listing::ListingPage>& pcx) {
    p.show_target(std::move(*target), pcx);
  });
  page_.location = location;
  sidebar_.update(cx.app(), [&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) { s.set_shown_location(location, scx); });
  refresh_page_from_sidebar(cx);
  cx.notify();
  return true;
}

// For the conversation already on screen it returns before show_page, so nothing is rebuilt,
// refreshed or recorded as a visit. Any other conversation gets a new page, even when a studio
// page is showing.
void VasdelApp::build_studio_page(std::optional<std::string> conversation, ui::Window& window,
                                  ui::Context<VasdelApp>& cx) {
  // The conversation shown already stays as it is (no conversation counts as the same).
  if (page_.kind == ActivePage::StudioConversation)
    if (auto studio = page_.view.downcast<studio_conversation::StudioConversationPage>();
        studio && studio->read(cx.app()).conversation_id() == conversation)
      return;
  show_page(ActivePage::StudioConversation, PageRequest{pl::StudioConversation{std::move(conversation).value_or("")}},
            "Conversation", window, cx);
  refresh_page_from_sidebar(cx);
  record_page_visit(cx);
}

// Turns to the checks on the page already shown if it is the right request. Otherwise it leaves
// the wish in `pending_pull_request_` and opens the page, where build_page_view picks it up.
void VasdelApp::open_checks(const app::OpenChecks& action, ui::Window& window, ui::Context<VasdelApp>& cx) {
  std::optional<records::CheckSelection> check;
  if (action.check) check = records::CheckSelection{action.check->run, action.check->job};
  // The request already shown keeps its page: it turns to its checks there.
  if (auto shown = page_.view.downcast<pages::pull_request::PullRequestPage>()) {
    const auto& page = shown->read(cx.app());
    // The number alone does not tell requests apart: two spaces may each have a number 7.
    if (page.space_id() == action.space && page.number() == action.number) {
      (void)shown->update(cx.app(), [&](pages::pull_request::PullRequestPage& p,
                                        ui::Context<pages::pull_request::PullRequestPage>& pcx) {
        p.show_checks(pcx, check);
      });
      return;
    }
  }
  PendingPullRequest pending{std::nullopt, std::nullopt, action.space, action.number};
  if (action.check) {
    pending.run = action.check->run;
    pending.job = action.check->job;
  }
  // Has to be set before the page is opened, since open_page_location may build the page within
  // the same call.
  pending_pull_request_ = std::move(pending);
  open_page_location(page_location::PullRequest{action.space, action.number}, window, cx);
}

// Decides whether a location can be opened here or belongs to another workspace. It is built at
// once if it needs no lookup, if all workspaces are shown, or if the sidebar lists its space.
// Otherwise the host is asked and apply_loaded_space_for_page finishes the work; until then the
// current page stays.
void VasdelApp::open_page_location(PageLocation location, ui::Window& window, ui::Context<VasdelApp>& cx) {
  const sidebar::Sidebar& s = sidebar_.read(cx.app());
  // A worktree's rows name their own space; its requests are the repository's.
  if (auto* pr = std::get_if<page_location::PullRequest>(&location)) pr->space = app::shown_pull_request_space(s, pr->space, pr->number);
  // Worked out after the pull request's space has been replaced, so it is the repository's space
  // that gets looked up.
  const auto lookup = lookup_for(location);
  if (!lookup || s.all_workspaces()) return build_page_view(std::move(location), window, cx);
  // Only spaces can be settled from the sidebar here; a document, a folder or an issue goes to the
  // host whenever a single workspace is shown.
  if (lookup->kind == "space" && find_space_in_sidebar(lookup->id, cx.app())) return build_page_view(std::move(location), window, cx);

  // Serves twice: as the token that tells whether the answer is still wanted, and as the page to
  // store if it has to open in another workspace.
  const auto saved = records::SavedPage::from_page_target(location);
  // The workspace the request was made in: an answer naming it opens the page here.
  auto asked_in = s.current_workspace();
  // A later request overwrites the token, so of two answers under way only the one for the last
  // page asked for is acted on.
  pending_page_ = saved;
  run_host_call(
      api_,
      [lookup = *lookup](const api::client::Client& api) -> std::optional<std::string> {
        auto answer = api::client::locate_item(api, lookup.kind, lookup.id);
        if (!answer || !*answer) return std::nullopt;  // failures open the page where the user is
        return (*answer)->workspace_id;
      },
      [location = std::move(location), saved, asked_in = std::move(asked_in)](
          VasdelApp& root, std::optional<std::string> located, ui::Window& w, ui::Context<VasdelApp>& rcx) {
        root.apply_loaded_space_for_page(located, asked_in, location, saved, w, rcx);
      },
      window, cx);
}

void VasdelApp::apply_loaded_space_for_page(const std::optional<std::string>& located,
                                            const std::optional<std::string>& asked_in, const PageLocation& location,
                                            const std::optional<records::SavedPage>& saved, ui::Window& window,
                                            ui::Context<VasdelApp>& cx) {
  // A switch meanwhile shows that workspace's page, which clears the token: the answer is stale.
  if (!pending_page_ || !saved || !records::SavedPage::equals(*pending_page_, *saved)) return;
  // Cleared before either road is taken, since the answer is now used; open_page_in_workspace sets
  // it again for the switch.
  pending_page_.reset();
  // For a request made in workspace "a", no answer or "a" builds the page here, while "b" stores
  // the page for "b" and switches there.
  if (!located || located == asked_in)
    build_page_view(location, window, cx);
  else if (saved)
    open_page_in_workspace(*located, *saved, cx);
}

// Opens a page as it was stored. A space is left to the sidebar, which may open it later;
// everything else goes through open_page_location, and so may still be looked up on the host.
void VasdelApp::open_target(records::SavedPage page, ui::Window& window, ui::Context<VasdelApp>& cx) {
  // A stored space opens once the sidebar lists it: at start, or just after a workspace switch,
  // its listing is still on its way.
  if (auto* space = std::get_if<sp::Space>(&page)) {
    sidebar_.update(cx.app(), [&](sidebar::Sidebar& sb, ui::Context<sidebar::Sidebar>& scx) {
      sb.open_space_or_defer(std::move(space->space), std::move(space->tab), std::move(space->pane), scx);
    });
    return;
  }
  auto location = PageLocation::from_saved_page(page);
  // A stored page that no longer translates to a location opens home instead.
  open_page_location(location ? std::move(*location) : PageLocation(pl::Home{}), window, cx);
}

// Opens nothing itself. It stores the page as the one the workspace keeps and then switches the
// sidebar; show_workspace_page reads the stored page back when that workspace is shown. The
// storing must therefore come before the switch.
void VasdelApp::open_page_in_workspace(std::string workspace, records::SavedPage page, ui::Context<VasdelApp>& cx) {
  // Copied first, because `page` is moved into the session next.
  pending_page_ = page;
  (void)session_.set_workspace_page(workspace, std::move(page));
  save_session();
  sidebar_.update(cx.app(), [&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) { s.switch_workspace(workspace, scx); });
}

void VasdelApp::switch_workspace(std::string workspace, ui::Window& window, ui::Context<VasdelApp>& cx) {
  show_workspace_page(std::move(workspace), window, cx);
}

// Shows the page kept for the workspace without waiting for the host, and only then asks in the
// background whether what it names still exists. apply_loaded_page_target corrects the page if it
// does not.
void VasdelApp::show_workspace_page(std::string workspace, ui::Window& window, ui::Context<VasdelApp>& cx) {
  // Home is the page of a workspace that has none kept.
  records::SavedPage page = sp::Home{};
  if (auto it = session_.pages.find(workspace); it != session_.pages.end()) page = it->second;
  // Drops the token of a request made before the switch, so its late answer cannot replace this
  // workspace's page.
  pending_page_.reset();
  // A space opens only once it is listed, so home fills the screen until then instead of a page
  // from the workspace just left.
  if (std::holds_alternative<sp::Space>(page)) open_page_location(pl::Home{}, window, cx);
  // Passed as a copy, since the check below still needs the page.
  open_target(page, window, cx);

  // The page may name something removed since it was kept: the host is asked in the background.
  using state::saved_page_check::Presence;
  // Stays empty when the page needs no check, which is tested before the task is started.
  std::function<state::saved_page_check::SavedPageCheck()> check;
  // Each check answers one question only: this helper fills in the item and leaves the space
  // unknown, and the next one does the reverse.
  auto item = [](Presence p) { return state::saved_page_check::SavedPageCheck{std::nullopt, Presence::unknown, p}; };
  auto space = [](Presence p) { return state::saved_page_check::SavedPageCheck{std::nullopt, p, Presence::unknown}; };
  if (const auto* d = std::get_if<sp::Document>(&page)) {
    // The closure runs after this method has returned, so it holds its own copies of the client,
    // the id and the workspace.
    check = [api = api_, id = d->id, workspace, item] {
      return item(state::saved_page_check::document_presence(api::client::get_document(api, id), workspace));
    };
  } else if (const auto* f = std::get_if<sp::Folder>(&page)) {
    // The host keeps folders as documents, so the same call and the same test serve both.
    check = [api = api_, id = f->id, workspace, item] {
      return item(state::saved_page_check::document_presence(api::client::get_document(api, id), workspace));
    };
  } else if (const auto* i = std::get_if<sp::Issue>(&page)) {
    check = [api = api_, id = i->id, workspace, item] {
      return item(state::saved_page_check::issue_presence(api::client::get_issue(api, id), workspace));
    };
  } else {
    // A pull request or an overview is judged by its space, which has to be among those the host
    // lists for this workspace.
    std::optional<std::string> space_id;
    if (const auto* pr = std::get_if<sp::PullRequest>(&page)) space_id = pr->space;
    if (const auto* o = std::get_if<sp::Overview>(&page)) space_id = o->space;
    if (space_id)
      check = [api = api_, id = *space_id, workspace, space] {
        return space(state::saved_page_check::space_presence(api::client::list_spaces(api, workspace), id));
      };
  }
  // Home and a stored space, among others, have no check and end here.
  if (!check) return;
  tasks::start_view_task(cx, window.handle(), std::move(check),
                         [page = std::move(page), workspace](VasdelApp& root, state::saved_page_check::SavedPageCheck result,
                                                             ui::Window& w, ui::Context<VasdelApp>& rcx) {
                           root.apply_loaded_page_target(page, workspace, result, w, rcx);
                         })
      .detach();
}

// Replaces the kept page if the host's answer shows it is gone. It acts only when the page really
// changes, the same workspace is still shown, and the user has not moved on.
void VasdelApp::apply_loaded_page_target(const records::SavedPage& page, const std::string& workspace,
                                    const records::SavedPageCheck& check, ui::Window& window,
                                    ui::Context<VasdelApp>& cx) {
  // When nothing of the page can be kept, home takes its place.
  records::SavedPage resolved = records::SavedPage::keep_if_still_there(page, check).value_or(sp::Home{});
  // A page that is still there resolves to itself and is left alone, so the usual case causes no
  // second opening. An answer for a workspace the user has since left is dropped.
  if (resolved == page || workspace_key(cx.app()) != workspace) return;
  // The user may have moved on while the host was asked: only the page still shown gives way.
  if (capture_current_page(cx.app()) != page && pending_page_ != page) return;
  // The token may still name the page that is gone; clearing it keeps that page's own lookup from
  // opening it over the replacement.
  pending_page_.reset();
  open_target(std::move(resolved), window, cx);
}

}  // namespace views
