/*
 * Carries the sidebar's data and the host's events into the space overview and the listing page.
 * Each function that takes a page gives false when it is of another kind. push_sidebar_lists, the
 * longest, works in two stages: a stamp of addresses, sizes and flags ends the call when nothing
 * was replaced, and only otherwise is a full ListingHostData built, compared with what the page
 * holds and set. The VasdelApp helpers look up a space across the listings and map spaces to their
 * workspaces.
 */
#include "api/failure.hpp"
#include "records/workspaces.hpp"
#include "views/root/navigation/sidebar_space.hpp"
#include "views/root/vasdel_app.hpp"

#include "views/pages/listing/listing_page.hpp"
#include "views/pages/space_overview/space_overview_page.hpp"
#include "views/model/spaces/space_lists.hpp"
#include "views/sidebar/sidebar.hpp"

namespace views {

using pages::listing::ListingHostData;
using pages::listing::ListingPage;
using pages::space_overview::SpaceOverviewPage;

std::optional<records::SpaceSummary> VasdelApp::map_overview_space(const std::string& id, const sidebar::Sidebar& sidebar) {
  const records::SpaceSummary* found = sidebar.space_listing() ? pages::space_overview::find_space(*sidebar.space_listing(), id) : nullptr;
  for (const auto& [workspace, listing] : sidebar.workspace_listings()) {
    // A match in the current listing, or in an earlier workspace, ends the search, so the first
    // one found wins.
    if (found) break;
    found = pages::space_overview::find_space(listing, id);
  }
  if (!found) return std::nullopt;
  // Copied, because found points into the sidebar's listings while the caller moves the result
  // into the page.
  return *found;
}

void VasdelApp::map_space_ids(const std::vector<records::SpaceSummary>& spaces, const std::string& text,
                              std::unordered_map<std::string, std::string>& out) {
  for (const auto& s : spaces) {
    // insert leaves an existing key as it is, so when the same key comes up twice the text given
    // first stays.
    out.insert(records::SpaceSummary::pair_with_text(s, text));
    map_space_ids(s.children, text, out);
  }
}

// Grouped and ungrouped spaces are both walked, each with its children at any depth, so a nested
// space can be traced to its workspace too.
void VasdelApp::map_spaces_to_workspaces(const records::SpaceListing& listing, const std::string& workspace,
                                         std::unordered_map<std::string, std::string>& out) {
  for (const auto& g : listing.groups) map_space_ids(g.spaces, workspace, out);
  map_space_ids(listing.ungrouped, workspace, out);
}

bool push_sidebar_space(const ui::AnyView& page, const sidebar::Sidebar& sidebar, ui::App& app) {
  auto overview = page.downcast<SpaceOverviewPage>();
  if (!overview) return false;
  std::optional<records::SpaceSummary> space = VasdelApp::map_overview_space(overview->read(app).space_id(), sidebar);
  const SpaceOverviewPage::SidebarLists lists{sidebar.conversations(), sidebar.shell_agents, sidebar.shell_agents_loaded};
  overview->update(app, [&](SpaceOverviewPage& p, ui::Context<SpaceOverviewPage>& cx) {
    p.set_shell_agents_failure(sidebar.shell_agents_failure, cx);
    p.set_conversations_failure(sidebar.conversations_error(), cx);
    // A space that no listing has goes over as none, and the function still gives true.
    p.show_space(std::move(space), ListingKind::agents, lists, cx);
  });
  return true;
}

bool reload_changed_codebase(const ui::AnyView& page, const std::vector<std::string>& space_ids, ui::App& app) {
  auto overview = page.downcast<SpaceOverviewPage>();
  if (!overview) return false;
  bool reloaded = false;
  overview->update(app, [&](SpaceOverviewPage& p, ui::Context<SpaceOverviewPage>& cx) {
    reloaded = p.reload_codebase(space_ids, cx);
  });
  return reloaded;
}

bool start_overview_link_curve(const ui::AnyView& page, const canvas::LinkEnd& from, const canvas::LinkEnd& to,
                               ui::App& app) {
  auto overview = page.downcast<SpaceOverviewPage>();
  if (!overview) return false;
  const auto& p = overview->read(app);
  // Both checks are needed: the canvas is dereferenced below, and in another mode it is not what
  // the page shows.
  if (p.mode() != pages::space_overview::ViewMode::Canvas || !p.canvas()) return false;
  canvas::AgentCanvas::apply_link_curve(*p.canvas(), from, to, app);
  return true;
}

bool start_listing_link_curve(const ui::AnyView& page, const canvas::LinkEnd& from, const canvas::LinkEnd& to,
                              ui::App& app) {
  auto listing = page.downcast<ListingPage>();
  if (!listing) return false;
  const auto& p = listing->read(app);
  // The list and the board have no cards to draw between.
  if (p.agents_view() != 2 || !p.canvas()) return false;
  canvas::AgentCanvas::apply_link_curve(*p.canvas(), from, to, app);
  return true;
}

bool push_sidebar_lists(const ui::AnyView& page, const sidebar::Sidebar& sidebar, ui::App& app) {
  auto view = page.downcast<ListingPage>();
  if (!view) return false;
  // The sidebar notifies on every hover; its lists change only when a fetch replaces them.
  ListingPage::ListsStamp stamp;
  // The address and element count stand for a list's content, so checking a long list costs no
  // more than a short one. The stamp's pointers are only compared, not followed.
  const auto add = [&stamp](const auto& list) { stamp.emplace_back(static_cast<const void*>(list.data()), list.size()); };
  // The number tells the scope, so switching between one workspace and all of them changes the
  // stamp even when the listing itself stays.
  stamp.emplace_back(sidebar.space_listing() ? &*sidebar.space_listing() : nullptr, sidebar.all_workspaces() ? 1 : 0);
  if (sidebar.space_listing()) {
    add(sidebar.space_listing()->groups);
    add(sidebar.space_listing()->ungrouped);
  }
  add(sidebar.workspace_listings());
  add(sidebar.workspaces());
  add(sidebar.conversations());
  // 0 means no error and anything above it an error: an empty text gives 1 and one of 12
  // characters gives 13, so an empty error still differs from none.
  stamp.emplace_back(nullptr, sidebar.conversations_error() ? 1 + sidebar.conversations_error()->size() : 0);
  add(sidebar.shell_agents);
  // An empty answer leaves the list as it was, but the page learns that the agents are all in.
  stamp.emplace_back(nullptr, sidebar.shell_agents_loaded ? 1 : 0);
  stamp.emplace_back(nullptr, sidebar.shell_agents_failure ? 1 + sidebar.shell_agents_failure->size() : 0);
  stamp.emplace_back(nullptr, sidebar.documents_in_view_loaded() ? 1 : 0);
  const auto* pulls = sidebar.pull_request_groups.value();
  stamp.emplace_back(pulls, 0);
  if (pulls) add(*pulls);
  stamp.emplace_back(sidebar.pull_request_groups.error(), 0);
  add(sidebar.document_groups);
  stamp.emplace_back(sidebar.documents_failure ? &*sidebar.documents_failure : nullptr, 0);
  // The entry for document_groups itself does not show that the documents inside one group were
  // replaced, so each group's list is stamped as well.
  for (const auto& [workspace, documents] : sidebar.document_groups) add(documents);
  const auto* running = sidebar.running.value();
  stamp.emplace_back(running, sidebar.running.error() ? 1 : 0);
  if (running) add(running->spaces);
  // A list nothing else holds is changed in place: its revision tells the change.
  stamp.emplace_back(sidebar.issues.get(), sidebar.issues_revision);
  stamp.emplace_back(nullptr, sidebar.issues_error ? 1 + sidebar.issues_error->size() : 0);
  if (view->read(app).lists_stamp() == stamp) return true;
  // Stored before the data is built, so the next call with the same lists stops at the check
  // above, even if holds finds nothing new this time.
  view->update(app, [&](ListingPage& p, ui::Context<ListingPage>&) { p.set_lists_stamp(stamp); });
  ListingHostData data;
  // data.spaces takes the top level of a listing, grouped spaces first and then the ungrouped
  // ones; the workspace map also covers the child spaces.
  const auto add_listing = [&](const records::SpaceListing& l, const std::optional<std::string>& workspace) {
    for (const auto& g : l.groups)
      for (const auto& s : g.spaces) data.spaces.push_back(s);
    for (const auto& s : l.ungrouped) data.spaces.push_back(s);
    if (workspace) VasdelApp::map_spaces_to_workspaces(l, *workspace, data.space_workspaces);
  };
  if (sidebar.all_workspaces()) {
    // Engaged only in the all-workspaces scope; with a single workspace the page gets no name map.
    data.workspace_names.emplace();
    records::WorkspaceSummary::extend_id_to_name_map(sidebar.workspaces(), *data.workspace_names);
    for (const auto& w : sidebar.workspaces())
      if (w.appearance) data.workspace_icons.emplace(w.id, *w.appearance);
    for (const auto& [workspace, listing] : sidebar.workspace_listings()) add_listing(listing, workspace);
    data.scope_label = "All workspaces";
  } else {
    // With no current workspace the listed spaces still go over, but without a workspace mapping,
    // and no workspace matches below to give scope_label its name.
    if (sidebar.space_listing()) add_listing(*sidebar.space_listing(), sidebar.current_workspace());
    for (const auto& w : sidebar.workspaces())
      if (w.id == sidebar.current_workspace()) data.scope_label = w.name;
  }
  data.conversations = sidebar.conversations();
  data.conversations_failure = sidebar.conversations_error();
  data.shell_agents = sidebar.shell_agents;
  // The conversations come with the spaces' listing.
  const bool spaces_loaded = sidebar.all_workspaces() ? !sidebar.workspace_listings().empty() : sidebar.has_space_listing();
  // Agents come from two sources and count as loaded only when both are in: with the spaces listed
  // but the shell agents still to come, spaces_loaded is true and agents_loaded false.
  data.agents_loaded = spaces_loaded && sidebar.shell_agents_loaded;
  data.spaces_loaded = spaces_loaded;
  if (auto pulls = sidebar.pull_request_groups.shared()) data.pull_groups = std::move(pulls);
  if (const auto* failed = sidebar.pull_request_groups.error()) data.pull_failure = api::load_failure_reason(*failed);
  // A failed fetch counts as loaded too, since the waiting is over and pull_failure carries the
  // reason.
  data.pulls_loaded = sidebar.pull_request_groups.loaded() || sidebar.pull_request_groups.error();
  data.documents = records::DocumentEntry::collect_from_groups(sidebar.document_groups);
  if (sidebar.documents_failure) data.documents_failure = api::load_failure_reason(*sidebar.documents_failure);
  data.documents_loaded = sidebar.documents_in_view_loaded();
  data.shell_agents_failure = sidebar.shell_agents_failure;
  data.issues = sidebar::shared_issue_list(sidebar.issues);
  data.issues_failure = sidebar.issues_error;
  // The snapshot holds a listing, a failure text or neither; in the last case data.running keeps
  // its initial value.
  auto running_now = sidebar.running_snapshot();
  if (auto* listing = std::get_if<records::RunningListing>(&running_now)) data.running = std::move(*listing);
  else if (auto* failed = std::get_if<std::string>(&running_now)) data.running = pages::listing::RunningFailed{std::move(*failed)};
  data.running_count = sidebar.count_running_items();
  // The sidebar notifies on every hover; the page compares and keeps what it has.
  if (view->read(app).holds(data)) return true;
  view->update(app, [&](ListingPage& p, ui::Context<ListingPage>& cx) { p.set_host_data(std::move(data), cx); });
  return true;
}

}  // namespace views
