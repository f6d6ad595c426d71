#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "api/client.hpp"
#include "views/model/heavy_queue/heavy_queue.hpp"
#include "core/clock.hpp"
#include "core/error.hpp"
#include "records/dashboards.hpp"
#include "records/discovery.hpp"
#include "records/documents.hpp"
#include "records/issues.hpp"
#include "records/pipeline.hpp"
#include "records/pulls.hpp"
#include "records/running.hpp"
#include "records/tabs.hpp"
#include "records/updates.hpp"
#include "records/vault.hpp"
#include "records/workspaces.hpp"
#include "ui/task.hpp"
#include "views/sidebar/detail/nav_marks.hpp"
#include "views/sidebar/detail/scope.hpp"

// The sidebar's copies of the host's lists that its refresh loops keep, with each list's fetch
// (background executor: a scope snapshot and a client handle in, an answer out, failures kept in
// the answer or dropped, never shown) and its apply rule (UI thread, only while the scope the
// fetch started under is still the sidebar's). Everything here is plain data and functions, so the
// rules read and test without a window; `refresh_loops.hpp` puts them on the clock.
namespace views::sidebar {

// A number no list of the process has carried before: what a list's revision is set to at each change.
std::uint64_t next_list_revision();

using WorkspaceDocuments = std::pair<std::string, std::vector<records::DocumentEntry>>;
using WorkspaceIssues = std::pair<std::string, std::vector<records::IssueEntry>>;
using WorkspaceSpaces = std::pair<std::string, records::SpaceListing>;

// A workspace's last known list kept beside the others': it takes the place of the one held for
// the same workspace, or joins them at the end. The list it replaces is freed off the UI thread
// (a long workspace's listing takes milliseconds). Answers whether what is held changed.
template <typename List>
bool store_by_workspace(std::vector<std::pair<std::string, List>>& held, std::pair<std::string, List> entry) {
  for (auto& [workspace, list] : held) {
    if (workspace != entry.first) continue;
    if (list == entry.second) return false;
    std::swap(list, entry.second);
    ui::release_in_background(std::move(entry));
    return true;
  }
  held.push_back(std::move(entry));
  return true;
}

// The issues of the workspaces in view as one list, each workspace's a run of it in the order the
// workspaces came. Shared as it is with the pages that show the issues and never changed once
// shared: a change made here goes to a copy, so handing the list over is a pointer's copy.
struct SidebarIssues {
  struct Range {
    std::string workspace;
    std::size_t begin = 0;
    std::size_t end = 0;
    bool operator==(const Range&) const = default;
  };
  std::vector<records::IssueEntry> issues;
  std::vector<Range> workspaces;

  std::span<const records::IssueEntry> of(const Range& range) const {
    return std::span<const records::IssueEntry>(issues).subspan(range.begin, range.end - range.begin);
  }
  bool operator==(const SidebarIssues&) const = default;
};
// The groups of a fetch as one list, their issues moved in.
SidebarIssues flatten_issue_groups(std::vector<WorkspaceIssues> groups);
// The issues alone, for a holder that keeps them as long as it needs them: they share the list's
// lifetime. None while none loaded.
std::shared_ptr<const std::vector<records::IssueEntry>> shared_issue_list(const std::shared_ptr<const SidebarIssues>& list);
// An issue changed, made or archived here put in its workspace's run (a new one at its end; an
// issue of a workspace not listed changes nothing). True when the list changed.
bool upsert_listed_issue(std::shared_ptr<const SidebarIssues>& list, const records::IssueEntry& entry);
// Up to this many issues a change made here while a page holds the list is copied in at once;
// over it the copy is made on the background pool.
inline constexpr std::size_t kIssuesCopiedAtOnce = 2'000;
// A copy of `base` with `changes` in, in order; none when they change nothing.
std::shared_ptr<const SidebarIssues> issues_with_changes(const SidebarIssues& base,
                                                       const std::vector<records::IssueEntry>& changes);

// A list that shows its first failure until a list arrives, then never gives way to a failure.
template <typename T>
struct LoadState {
  // What loaded is held behind a shared pointer: the pages that show a long host's list take the
  // pointer, not a copy of its records.
  // Nothing fetched yet, or dropped by a change of scope.
  struct NotLoaded {};
  struct Failed {
    core::AppError error;
  };
  struct Loaded {
    std::shared_ptr<const T> value;
  };
  std::variant<NotLoaded, Failed, Loaded> state;

  bool loaded() const { return std::holds_alternative<Loaded>(state); }
  const T* value() const {
    const auto* held = std::get_if<Loaded>(&state);
    return held ? held->value.get() : nullptr;
  }
  // What loaded, for a holder that keeps it as long as it needs it; none while nothing loaded.
  std::shared_ptr<const T> shared() const {
    const auto* held = std::get_if<Loaded>(&state);
    return held ? held->value : nullptr;
  }
  // What loaded, to change in place: a copy of its own first while a page still holds it, so the
  // page sees the change only when it is handed the list again.
  T* edit() {
    auto* held = std::get_if<Loaded>(&state);
    if (!held) return nullptr;
    if (held->value.use_count() > 1) held->value = std::make_shared<const T>(*held->value);
    // Made here (apply, or the copy above) and reached by no one else.
    return const_cast<T*>(held->value.get());
  }
  const core::AppError* error() const {
    const auto* failed = std::get_if<Failed>(&state);
    return failed ? &failed->error : nullptr;
  }
  void reset() { state = NotLoaded{}; }
  // A list replaces anything; an error replaces nothing loaded. True when the state changed. The
  // list let go of (the one replaced, or an answer equal to the one held) is freed on the
  // background pool: a long host's takes milliseconds to free.
  // A list answer already shared with others before it is held: as a list answer of `apply`.
  bool apply_list(std::shared_ptr<const T> list) {
    if (const T* held = value(); held && *held == *list) {
      ui::release_in_background(std::move(list));
      return false;
    }
    ui::release_in_background(std::exchange(state, Loaded{std::move(list)}));
    return true;
  }
  bool apply(core::Result<T> answer) {
    if (answer) {
      if (const T* held = value(); held && *held == *answer) {
        ui::release_in_background(std::move(*answer));
        return false;
      }
      ui::release_in_background(std::exchange(state, Loaded{std::make_shared<const T>(std::move(*answer))}));
      return true;
    }
    if (loaded()) return false;
    // The same failure again shows nothing new.
    if (const core::AppError* held = error(); held && held->chain() == answer.error().chain()) return false;
    state = Failed{std::move(answer.error())};
    return true;
  }
};

// The pull request groups of the spaces shown: not loaded yet, failed, or loaded.
using PullLoad = LoadState<std::vector<records::PullRequestGroup>>;

class Sidebar;


// What an apply step reads of the sidebar besides the list it writes.
struct SidebarShown {
  bool all_workspaces = false;
  const std::vector<records::WorkspaceSummary>* workspaces = nullptr;
  std::optional<std::string> current_workspace;
  // The sidebar's list of the workspaces shown besides the current one, as it holds it: the
  // current one too when it is listed, and the list kept in all-workspaces mode.
  std::vector<std::string> other_workspace_ids;
  // The ids of the workspaces in view: every listed one in all-workspaces mode, else the current.
  std::vector<std::string> shown_ids() const;
};

using api::client::Client;

// ---- Fetches and apply rules, one pair per list ----
// Each apply rule answers whether what the sidebar shows changed, so that an idle host that
// answers the same lists again costs no frame.

// Replaces `slot` with `value` unless they are equal; true when it did.
template <typename T>
bool replace_if_changed(T& slot, T value) {
  if (slot == value) return false;
  slot = std::move(value);
  return true;
}

records::VaultEntry build_workspace_vault_group(const std::string& workspace_id, std::string name,
                                                std::vector<records::VaultEntry> entries);


using DiscoveryAnswer = std::optional<std::pair<std::string, records::DiscoveryListing>>;

// The title of the first request numbered `number`, in group order, that the group of that space
// lists or whose checkout is that space; none until the groups have loaded.
std::optional<std::string> find_pull_request_title(const Sidebar& sidebar, std::string_view space_id,
                                                   std::uint32_t number);

// Whether the documents of the workspaces in view have come (or failed to): a list read before
// the window settled on its workspace, of none, or one of a workspace it has left, says nothing of
// these, which are still coming.
bool documents_loaded_for(const Sidebar& sidebar, const SidebarShown& shown);
// The documents loop's own pair: the fetch says when it began.
struct DocumentsAnswer {
  core::Instant started;
  core::Result<std::vector<WorkspaceDocuments>> groups;
};

// The issues' fetch flattens the answer and compares it with the list the sidebar held when it
// began, both on the background thread: an answer equal to that list is that list itself, and
// applying it is a pointer's comparison.
struct IssuesAnswer {
  core::Instant started;
  core::Result<std::shared_ptr<const SidebarIssues>> issues;
};
IssuesAnswer answer_issues(core::Instant started, core::Result<std::vector<WorkspaceIssues>> groups,
                           const std::shared_ptr<const SidebarIssues>& held);
std::shared_ptr<const SidebarIssues> held_issues(const Sidebar& sidebar);

// Per workspace and per list: a failure keeps that workspace's previous group.
struct OtherWorkspacesAnswer {
  std::vector<WorkspaceSpaces> spaces;
  std::vector<WorkspaceDocuments> documents;
};


// What the dashboards' fetch gives: nothing outside studio mode (no request).
using DashboardsAnswer = core::Result<std::optional<std::vector<records::Dashboard>>>;


// Splits the heavy queue as it now stands into `heavy_split`; run after every change of it.
void store_heavy_split(Sidebar& sidebar);

}  // namespace views::sidebar
