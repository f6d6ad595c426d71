#include "views/sidebar/detail/host_lists.hpp"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <numbers>

#include "api/client_code.hpp"
#include "api/client_dashboards.hpp"
#include "api/client_documents.hpp"
#include "api/client_files.hpp"
#include "api/client_host.hpp"
#include "api/failure.hpp"
#include "api/client_issues.hpp"
#include "api/client_preferences.hpp"
#include "api/client_pulls.hpp"
#include "api/client_spaces.hpp"
#include "records/unreadable.hpp"
#include "state/page_prefs.hpp"
#include "ui/background_jobs.hpp"
#include "views/model/document_lookup/document_lookup.hpp"
#include "views/model/heavy_queue/heavy_queue.hpp"
#include "views/common/pr_cards.hpp"
#include "views/model/pr_card/pr_card.hpp"
#include "views/model/spaces/space_lists.hpp"
#include "views/sidebar/detail/pull_order.hpp"
#include "views/model/strings/text_lists.hpp"
#include "views/model/heavy_queue/heavy_queue.hpp"
#include "views/model/wording/wording.hpp"
#include "views/sidebar/detail/workspace_fetches.hpp"
#include "views/sidebar/sidebar.hpp"

namespace views::sidebar {

namespace {

template <typename T>
std::optional<T> ok_or_none(core::Result<T> r) {
  if (!r) return std::nullopt;
  return std::move(*r);
}

bool contains(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The answer's groups first, then the held groups of workspaces still retained that the answer
// has no group for, in their previous order.
template <typename Group>
std::vector<Group> merge_retained(std::vector<Group> answer, std::vector<Group> held,
                                  const std::vector<std::string>& retained) {
  std::vector<Group> out = std::move(answer);
  const std::size_t fresh = out.size();
  for (auto& group : held) {
    if (!contains(retained, group.first)) continue;
    const bool answered = std::any_of(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(fresh),
                                      [&](const Group& g) { return g.first == group.first; });
    if (!answered) out.push_back(std::move(group));
  }
  return out;
}

}  // namespace

void Sidebar::forget_workspace_lists(bool discovery) {
  vault_entries.clear();
  vault_settled = vault_listed = false;
  vault_late.reset();
  pull_request_groups.reset();
  running.reset();
  if (discovery) discovery_listing.reset();
}

std::vector<std::string> SidebarShown::shown_ids() const {
  if (!all_workspaces) return ::strings::make_list_from_optional_copy(current_workspace);
  return workspaces ? state::collect_ids(*workspaces) : std::vector<std::string>{};
}

// ---- Document tree ----

records::VaultEntry build_workspace_vault_group(const std::string& workspace_id, std::string name,
                                                std::vector<records::VaultEntry> entries) {
  records::VaultEntry::Folder folder;
  folder.path = "@" + workspace_id;
  folder.name = std::move(name);
  folder.children.reserve(entries.size());
  for (auto& e : entries) folder.children.push_back(records::VaultEntry::root_in_workspace(workspace_id, std::move(e)));
  return folder;
}

core::Result<std::vector<records::VaultEntry>> Sidebar::fetch_vault_tree(SidebarWorkspaceScope scope, const Client& api) {
  if (!scope.workspaces) return api::client::list_vault(api, scope.current_workspace_id);
  std::vector<records::VaultEntry> folders;
  for (auto& pair : *scope.workspaces)
    if (auto folder = Sidebar::fetch_workspace_vault_folder(api, std::move(pair))) folders.push_back(std::move(*folder));
  return folders;
}

bool Sidebar::apply_vault_tree(Sidebar& sidebar, const SidebarShown&, core::Result<std::vector<records::VaultEntry>> answer) {
  const bool was_settled = std::exchange(sidebar.vault_settled, true);
  if (!answer) {
    // A failed call leaves the tree as it was, without a word; only a host that kept the call past
    // its time while no tree came is said, as the vault would otherwise look like none at all.
    if (sidebar.vault_listed || sidebar.vault_late || !records::is_unanswered_in_time(answer.error())) return !was_settled;
    sidebar.vault_late = std::move(answer.error());
    return true;
  }
  const bool news = !sidebar.vault_listed || sidebar.vault_late;
  sidebar.vault_listed = true;
  sidebar.vault_late.reset();
  return replace_if_changed(sidebar.vault_entries, std::move(*answer)) || news;
}

// ---- Free terminals, integration batches, home directory ----

std::optional<std::vector<records::FreeTerminal>> Sidebar::fetch_free_terminals(SidebarWorkspaceScope, const Client& api) {
  return ok_or_none(api::client::list_free_terminals(api));
}

bool Sidebar::apply_free_terminals(Sidebar& sidebar, const SidebarShown&, std::optional<std::vector<records::FreeTerminal>> answer) {
  return answer && replace_if_changed(sidebar.free_terminals, std::move(*answer));
}

std::optional<std::vector<records::IntegrationBatch>> Sidebar::fetch_integration_batches(SidebarWorkspaceScope scope,
                                                                               const Client& api) {
  auto pipelines = fetch_pipelines_by_workspace(api, scope.fetch_ids());
  // One workspace's failure fails the whole list: a batch missing from it would look merged.
  if (std::ranges::any_of(pipelines, [](const auto& p) { return !p.has_value(); })) return std::nullopt;
  std::vector<records::IntegrationBatch> batches;
  for (auto& pipeline : pipelines)
    for (auto& b : pipeline->batches) batches.push_back(std::move(b));
  return batches;
}

bool Sidebar::apply_integration_batches(Sidebar& sidebar, const SidebarShown&,
                               std::optional<std::vector<records::IntegrationBatch>> answer) {
  if (answer) return replace_if_changed(sidebar.integration_batches, std::move(answer));
  if (sidebar.integration_batches) return false;
  sidebar.integration_batches.emplace();
  return true;
}

std::optional<std::string> Sidebar::fetch_home_dir(SidebarWorkspaceScope, const Client& api) {
  auto prefs = api::client::fetch_preferences(api);
  if (!prefs) return std::nullopt;
  return std::move(prefs->home_dir);
}

bool Sidebar::apply_home_dir(Sidebar& sidebar, const SidebarShown&, std::optional<std::string> answer) {
  return answer && replace_if_changed(sidebar.home_dir, std::move(answer));
}

// ---- Heavy queue, update status, discovery ----

bool Sidebar::apply_heavy_queue(Sidebar& sidebar, const SidebarShown&, core::Result<records::HeavyQueue> answer) {
  if (!answer) {
    const bool dropped = std::exchange(sidebar.heavy_queue, std::nullopt).has_value();
    if (dropped) store_heavy_split(sidebar);
    return replace_if_changed(sidebar.heavy_queue_failure, std::optional(api::load_failure_reason(answer.error()))) || dropped;
  }
  const bool cleared = std::exchange(sidebar.heavy_queue_failure, std::nullopt).has_value();
  const bool replaced = replace_if_changed(sidebar.heavy_queue, std::optional(std::move(*answer)));
  if (replaced) store_heavy_split(sidebar);
  return replaced || cleared;
}

std::optional<records::UpdateStatus> Sidebar::fetch_update_status(SidebarWorkspaceScope, const Client& api) {
  return ok_or_none(api::client::get_updates(api));
}

bool Sidebar::apply_update_status(Sidebar& sidebar, const SidebarShown&, std::optional<records::UpdateStatus> answer) {
  if (sidebar.update_action_running) return false;
  return replace_if_changed(sidebar.update_status, std::move(answer));
}

DiscoveryAnswer Sidebar::fetch_discovery(SidebarWorkspaceScope scope, const Client& api) {
  if (scope.workspaces || !scope.current_workspace_id) return std::nullopt;
  auto listing = api::client::fetch_discovery(api, *scope.current_workspace_id, false);
  if (!listing) return std::nullopt;
  return std::pair{std::move(*scope.current_workspace_id), std::move(*listing)};
}

bool Sidebar::apply_discovery(Sidebar& sidebar, const SidebarShown&, DiscoveryAnswer answer) {
  // An equal answer leaves the held value untouched.
  return answer && replace_if_changed(sidebar.discovery_listing, std::move(answer));
}

// ---- Pull requests ----

core::Result<std::vector<records::PullRequestGroup>> Sidebar::fetch_pull_request_groups(SidebarWorkspaceScope scope,
                                                                               const Client& api) {
  if (!scope.workspaces) return api::client::list_pull_request_groups(api, scope.current_workspace_id);
  auto results = fetch_pull_request_groups_by_workspace(api, *scope.workspaces);
  // A workspace whose requests fail is left out while another answers.
  const bool any_ok =
      results.empty() || std::ranges::any_of(results, [](const auto& r) { return r.has_value(); });
  if (!any_ok)
    return core::fail("Could not load " + std::string(choose_request_wording(nullptr).lower_many) + ".");
  return flatten_pull_request_groups(std::move(results));
}

bool Sidebar::apply_pull_request_groups(Sidebar& sidebar, const SidebarShown& shown,
                               core::Result<std::vector<records::PullRequestGroup>> answer) {
  if (shown.all_workspaces && (!shown.workspaces || shown.workspaces->empty())) return false;
  if (!answer) return sidebar.pull_request_groups.apply(std::move(answer));
  const bool cleared = sidebar.pull_error.has_value();
  sidebar.pull_error.reset();
  // The badges' hover cards read the cards first stored from the list; an answer equal to the
  // groups held stores the same cards.
  auto groups = std::make_shared<const std::vector<records::PullRequestGroup>>(std::move(*answer));
  state::pr_card::cache_group_cards(groups);
  const bool changed = sidebar.pull_request_groups.apply_list(std::move(groups));
  return changed || cleared;
}

std::optional<std::string> find_pull_request_title(const Sidebar& sidebar, std::string_view space_id,
                                                   std::uint32_t number) {
  const auto* groups = sidebar.pull_request_groups.value();
  if (!groups) return std::nullopt;
  // A request opened from the space its branch is checked out in names that space, not the
  // repository's space whose group lists it.
  for (const auto& group : *groups)
    for (const auto& pr : group.pull_requests)
      if (pr.number == number && (group.space_id == space_id || (pr.checkout && pr.checkout->space_id == space_id)))
        return pr.title;
  return std::nullopt;
}

// ---- Documents and issues ----

core::Result<std::vector<WorkspaceDocuments>> Sidebar::fetch_documents(SidebarWorkspaceScope scope, const Client& api) {
  return sidebar::fetch_documents_by_workspace(api, scope.fetch_ids());
}

namespace {
// Whether a list read before covers every workspace in view (`listed(id)`): a list of other
// workspaces, or of none, read before the window settled on the workspace it shows, says nothing
// of these, so it hides no failure of theirs.
template <typename Listed>
bool lists_every_workspace_in_view(const SidebarShown& shown, Listed listed) {
  const auto in_view = shown.shown_ids();
  return !in_view.empty() && std::ranges::all_of(in_view, listed);
}
}  // namespace

bool Sidebar::apply_documents(Sidebar& sidebar, const SidebarShown& shown, core::Result<std::vector<WorkspaceDocuments>> answer) {
  const bool first = !std::exchange(sidebar.documents_loaded, true);
  if (!answer) {
    // A list of every workspace in view stays over a later failure.
    if (lists_every_workspace_in_view(shown, [&](const std::string& id) {
          return std::ranges::find(sidebar.documents_listed_for, id) != sidebar.documents_listed_for.end();
        }))
      return first;
    // The same failure again shows nothing new.
    const bool same = sidebar.documents_failure && sidebar.documents_failure->chain() == answer.error().chain();
    sidebar.documents_failure = std::move(answer.error());
    return first || !same;
  }
  sidebar.documents_listed_for.clear();
  for (const auto& group : *answer) sidebar.documents_listed_for.push_back(group.first);
  const bool cleared = std::exchange(sidebar.documents_failure, std::nullopt).has_value();
  if (sidebar.document_changes_in_flight > 0) return first || cleared;
  return replace_if_changed(sidebar.document_groups, std::move(*answer)) || first || cleared;
}

bool documents_loaded_for(const Sidebar& sidebar, const SidebarShown& shown) {
  if (!sidebar.documents_loaded) return false;
  if (sidebar.documents_failure) return true;
  return std::ranges::all_of(shown.shown_ids(), [&](const std::string& id) {
    return std::ranges::find(sidebar.documents_listed_for, id) != sidebar.documents_listed_for.end();
  });
}

DocumentsAnswer Sidebar::fetch_documents_since(SidebarWorkspaceScope scope, const Client& api) {
  const auto started = core::now();
  return DocumentsAnswer{started, fetch_documents(std::move(scope), api)};
}

bool Sidebar::apply_documents_since(Sidebar& sidebar, const SidebarShown& shown, DocumentsAnswer answer) {
  if (!(answer.started > sidebar.documents_changed_at)) return !std::exchange(sidebar.documents_loaded, true);
  return apply_documents(sidebar, shown, std::move(answer.groups));
}

std::uint64_t next_list_revision() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

SidebarIssues flatten_issue_groups(std::vector<WorkspaceIssues> groups) {
  SidebarIssues out;
  // Runs on the fetch's side, off the UI thread: the copy costs the window nothing.
  out.issues = records::IssueEntry::collect_from_groups(groups);
  out.workspaces.reserve(groups.size());
  std::size_t begin = 0;
  for (auto& [workspace, issues] : groups) {
    out.workspaces.push_back({std::move(workspace), begin, begin + issues.size()});
    begin += issues.size();
  }
  return out;
}

std::shared_ptr<const std::vector<records::IssueEntry>> shared_issue_list(const std::shared_ptr<const SidebarIssues>& list) {
  if (!list) return nullptr;
  return {list, &list->issues};
}

IssuesAnswer answer_issues(core::Instant started, core::Result<std::vector<WorkspaceIssues>> groups,
                           const std::shared_ptr<const SidebarIssues>& held) {
  if (!groups) return IssuesAnswer{started, std::unexpected(std::move(groups.error()))};
  // Made as a changeable list: the sidebar changes it in place while no one else holds it.
  std::shared_ptr<const SidebarIssues> list = std::make_shared<SidebarIssues>(flatten_issue_groups(std::move(*groups)));
  if (held && *held == *list) return IssuesAnswer{started, held};
  return IssuesAnswer{started, std::move(list)};
}

std::shared_ptr<const SidebarIssues> held_issues(const Sidebar& sidebar) { return sidebar.issues; }

std::shared_ptr<const SidebarIssues> issues_with_changes(const SidebarIssues& base,
                                                       const std::vector<records::IssueEntry>& changes) {
  std::shared_ptr<const SidebarIssues> copy = std::make_shared<SidebarIssues>(base);
  bool changed = false;
  // The copy is this function's alone: each change goes in where it is.
  for (const auto& entry : changes) changed = upsert_listed_issue(copy, entry) || changed;
  return changed ? copy : nullptr;
}

bool upsert_listed_issue(std::shared_ptr<const SidebarIssues>& list, const records::IssueEntry& entry) {
  if (!list) return false;
  const auto& held = *list;
  const auto range = std::ranges::find(held.workspaces, entry.workspace_id, &SidebarIssues::Range::workspace);
  if (range == held.workspaces.end()) return false;
  const auto listed = held.of(*range);
  const auto found = std::ranges::find(listed, entry.id, &records::IssueEntry::id);
  const bool known = found != listed.end();
  if (entry.archived_at ? !known : known && *found == entry) return false;
  const auto group = static_cast<std::size_t>(range - held.workspaces.begin());
  const auto at = known ? range->begin + static_cast<std::size_t>(found - listed.begin()) : range->end;
  // Changed in place while nothing else holds it; else the pages (or a fetch comparing beside
  // it) hold the list as it was, and the change goes to a copy they are handed next.
  const bool alone = list.use_count() == 1;
  // The count is read relaxed: the fence orders the reads of a holder that has just let go (a
  // fetch comparing on the pool) before the writes below.
  if (alone) std::atomic_thread_fence(std::memory_order_acquire);
  auto changed = alone ? std::const_pointer_cast<SidebarIssues>(list) : std::make_shared<SidebarIssues>(held);
  auto& issues = changed->issues;
  const auto at_offset = issues.begin() + static_cast<std::ptrdiff_t>(at);
  if (entry.archived_at) issues.erase(at_offset);
  else if (!known) issues.insert(at_offset, entry);
  else issues[at] = entry;
  if (entry.archived_at || !known) {
    const bool grew = !entry.archived_at;
    for (std::size_t g = group; g < changed->workspaces.size(); ++g) {
      auto& r = changed->workspaces[g];
      if (g > group) r.begin = grew ? r.begin + 1 : r.begin - 1;
      r.end = grew ? r.end + 1 : r.end - 1;
    }
  }
  if (changed != list) ui::release_in_background(std::exchange(list, std::move(changed)));
  return true;
}

IssuesAnswer Sidebar::fetch_issues(SidebarWorkspaceScope scope, const Client& api, std::shared_ptr<const SidebarIssues> held) {
  const auto started = core::now();
  auto answer = answer_issues(started, sidebar::fetch_issues_by_workspace(api, scope.fetch_ids()), held);
  // The list held then is dropped here when it is no longer the sidebar's, off the UI thread.
  held.reset();
  return answer;
}

bool Sidebar::apply_issues(Sidebar& sidebar, const SidebarShown& shown, IssuesAnswer answer) {
  if (!answer.issues) {
    // The issues page says why while it has no list to show.
    // Told again while no list was ever shown: a page that asked again waits for this answer.
    std::string reason = api::load_failure_reason(answer.issues.error());
    const bool changed = sidebar.issues_error != reason;
    sidebar.issues_error = std::move(reason);
    // A list of other workspaces (or the empty one of no workspace, read before the window knew
    // its own) is no list of these: it goes, and the page says why it has none.
    if (sidebar.issues && !lists_every_workspace_in_view(shown, [&](const std::string& id) {
          return std::ranges::any_of(sidebar.issues->workspaces, [&](const auto& range) { return range.workspace == id; });
        })) {
      ui::release_in_background(std::exchange(sidebar.issues, nullptr));
      return true;
    }
    return changed || !sidebar.issues;
  }
  const bool cleared = sidebar.issues_error.has_value();
  sidebar.issues_error.reset();
  // An issue changed here after this fetch began: the answer may not have it yet.
  if (!(answer.started > sidebar.issues_edited_at)) {
    ui::release_in_background(std::move(answer));
    return cleared;
  }
  // The fetch answers with the list it began beside when the host's are the same.
  if (sidebar.issues == *answer.issues) return cleared;
  ui::release_in_background(std::exchange(sidebar.issues, std::move(*answer.issues)));
  sidebar.issues_revision = next_list_revision();
  return true;
}

// ---- Other workspaces ----

OtherWorkspacesAnswer Sidebar::fetch_other_workspaces(SidebarWorkspaceScope scope, const Client& api) {
  return {Sidebar::fetch_spaces_by_workspace(api, scope.other_workspace_ids),
          Sidebar::fetch_documents_by_workspace(api, scope.other_workspace_ids)};
}

bool Sidebar::apply_other_workspaces(Sidebar& sidebar, const SidebarShown& shown, OtherWorkspacesAnswer answer) {
  const auto retained = ::strings::fixed_then_copies(shown.shown_ids(), shown.other_workspace_ids);
  auto spaces = merge_retained(std::move(answer.spaces), sidebar.other_workspace_spaces, retained);
  auto documents = merge_retained(std::move(answer.documents), sidebar.other_workspace_documents, retained);
  // Every applied answer replaces both lists, equal or not.
  ui::release_in_background(std::exchange(sidebar.other_workspace_spaces, std::move(spaces)));
  ui::release_in_background(std::exchange(sidebar.other_workspace_documents, std::move(documents)));
  return true;
}

// ---- Running ----

core::Result<records::RunningListing> Sidebar::fetch_running(SidebarWorkspaceScope scope, const Client& api) {
  if (!scope.workspaces) return api::client::get_running(api, scope.current_workspace_id);
  return records::join_running_listings(fetch_running_by_workspace(api, *scope.workspaces));
}

bool Sidebar::apply_running(Sidebar& sidebar, const SidebarShown& shown, core::Result<records::RunningListing> answer) {
  if (shown.all_workspaces && (!shown.workspaces || shown.workspaces->empty())) return false;
  return sidebar.running.apply(std::move(answer));
}

// ---- Dashboards and shell agents ----

DashboardsAnswer Sidebar::fetch_dashboards(SidebarWorkspaceScope scope, const Client& api) {
  using Out = std::optional<std::vector<records::Dashboard>>;
  if (state::page_prefs::app_mode() != records::AppMode::Studio) return Out{};
  auto answers = fetch_workspace_dashboards(api, scope.fetch_ids());
  if (!answers) return std::unexpected(std::move(answers.error()));
  std::vector<records::Dashboard> all;
  for (auto& listed : *answers)
    all.insert(all.end(), std::make_move_iterator(listed.begin()), std::make_move_iterator(listed.end()));
  return Out{std::move(all)};
}

core::Result<std::vector<std::vector<records::Dashboard>>> Sidebar::fetch_workspace_dashboards(
    const Client& api, std::span<const std::string> workspace_ids) {
  std::vector<std::vector<records::Dashboard>> out;
  out.reserve(workspace_ids.size());
  for (const auto& id : workspace_ids) {
    auto listed = api::client::list_dashboards(api, id);
    if (!listed) return std::unexpected(std::move(listed.error()));
    out.push_back(std::move(*listed));
  }
  return out;
}

bool Sidebar::apply_dashboards(Sidebar& sidebar, const SidebarShown& shown, DashboardsAnswer answer) {
  if (!answer) {
    // Dashboards already listed stay over a later failure. With none, the failure is kept for the
    // section to say why with Retry: dropped, the section would be left out as if the workspace
    // had no dashboards, a failure shown as nothing
    // (`StudioSidebar.DashboardsThatCannotBeLoadedSayWhyWithRetry`).
    if (sidebar.dashboards) return false;
    const bool same = sidebar.dashboards_failure && sidebar.dashboards_failure->chain() == answer.error().chain();
    sidebar.dashboards_failure = std::move(answer.error());
    return !same;
  }
  if (!*answer) return false;
  const bool cleared = std::exchange(sidebar.dashboards_failure, std::nullopt).has_value();
  const auto ids = shown.shown_ids();
  std::vector<records::Dashboard> kept;
  for (auto& d : **answer)
    if (contains(ids, d.workspace_id)) kept.push_back(std::move(d));
  return replace_if_changed(sidebar.dashboards, std::optional{std::move(kept)}) || cleared;
}

core::Result<std::vector<records::ShellAgent>> Sidebar::fetch_shell_agents(SidebarWorkspaceScope, const Client& api) {
  return api::client::list_shell_agents(api);
}

bool Sidebar::apply_shell_agents(Sidebar& sidebar, const SidebarShown&, core::Result<std::vector<records::ShellAgent>> answer) {
  // A failure counts as the first answer too: the views stop waiting. It is kept, in the user's
  // words, for them to say: dropped, a first failure would list none of the terminal agents of a
  // host that runs some, and a later one would leave agents that ended shown as running, each a
  // failure shown as nothing (`SidebarListTabsView.AFailedTerminalAgentsListIsSaidOverTheAgentsShown`,
  // `SidebarListTabsView.AFailedAgentsListIsSaidAloneWhileTheSpacesCome`,
  // `HomeTerminalAgents.EachFaultOfTheirListIsSaidBesideTheAgentsShown`).
  const bool first = !std::exchange(sidebar.shell_agents_loaded, true);
  if (!answer) {
    std::string reason = api::load_failure_reason(answer.error());
    const bool changed = sidebar.shell_agents_failure != reason;
    sidebar.shell_agents_failure = std::move(reason);
    return changed || first;
  }
  const bool cleared = std::exchange(sidebar.shell_agents_failure, std::nullopt).has_value();
  const bool replaced = replace_if_changed(sidebar.shell_agents, std::move(*answer));
  if (replaced) sidebar.shell_agents_revision = next_list_revision();
  return replaced || cleared || first;
}

void store_heavy_split(Sidebar& sidebar) {
  sidebar.heavy_split = sidebar.heavy_queue ? sidebar.heavy_queue->split_by_state() : std::nullopt;
}


}  // namespace views::sidebar

namespace views::sidebar {

std::optional<records::VaultEntry> Sidebar::fetch_workspace_vault_folder(const api::client::Client& api,
                                                                  std::pair<std::string, std::string> workspace) {
  auto tree = api::client::list_vault(api, workspace.first);
  if (!tree) return std::nullopt;
  return sidebar::build_workspace_vault_group(workspace.first, std::move(workspace.second), std::move(*tree));
}

std::optional<std::pair<std::string, std::string>> Sidebar::find_issue_by_key(std::string_view key) const {
  if (!issues) return std::nullopt;
  for (const auto& issue : issues->issues)
    if (issue.id == key || issue.identifier == key) return std::pair{issue.identifier, issue.title};
  return std::nullopt;
}

std::optional<std::string> Sidebar::find_document_title(std::string_view id) const {
  // The shown documents, then those kept from before a switch, then the other workspaces' loop's.
  const auto* found = state::document_lookup::find_document_by_id(document_groups, documents_cache, id);
  if (!found) found = state::document_lookup::find_document_by_id({}, other_workspace_documents, id);
  return found ? std::optional(found->title) : std::nullopt;
}

}  // namespace views::sidebar

namespace records {

VaultEntry VaultEntry::root_in_workspace(const std::string& workspace_id, VaultEntry entry) {
  const std::string prefix = "@" + workspace_id + "/";
  std::visit([&](auto& node) { node.path = prefix + node.path; }, entry);
  if (auto* folder = std::get_if<Folder>(&entry))
    for (auto& child : folder->children) child = root_in_workspace(workspace_id, std::move(child));
  return entry;
}

}  // namespace records
