#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <tuple>
#include <vector>

#include "api/client.hpp"
#include "core/clock.hpp"
#include "records/agents.hpp"
#include "records/conversations.hpp"
#include "records/answers.hpp"
#include "records/dashboards.hpp"
#include "records/running.hpp"
#include "records/session.hpp"
#include "records/workspaces.hpp"
#include "state/changes/changes.hpp"
#include "ui/kit/tooltip.hpp"
#include "ui/ui.hpp"
#include "views/common/app/app_keys.hpp"
#include "views/common/id_set_tracker.hpp"
#include "views/host_call.hpp"
#include "views/page_location.hpp"
#include "views/sidebar/detail/agent_refs.hpp"
#include "views/sidebar/row_helpers.hpp"
#include "views/sidebar/detail/documents_rules.hpp"
#include "views/sidebar/detail/heavy_dialog.hpp"
#include "views/sidebar/detail/held_rows.hpp"
#include "views/common/inbox_badge/held_message_menu.hpp"
#include "views/sidebar/detail/host_lists.hpp"
#include "views/sidebar/detail/host_requests.hpp"
#include "views/sidebar/detail/icon_images.hpp"
#include "views/sidebar/detail/layout_choices.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/lazy_list.hpp"
#include "views/blocks/segments.hpp"
#include "views/sidebar/detail/listings.hpp"
#include "views/sidebar/detail/pull_order.hpp"
#include "views/sidebar/detail/sidebar_order.hpp"
#include "views/sidebar/detail/run_order.hpp"
#include "views/sidebar/detail/running_texts.hpp"
#include "views/sidebar/detail/scope.hpp"
#include "views/sidebar/detail/spaces_list.hpp"
#include "views/sidebar/detail/sidebar_order.hpp"
#include "views/menu/entries.hpp"
#include "views/menu/popup.hpp"
#include "views/sidebar/detail/row_actions.hpp"
#include "views/common/shared/section_folds.hpp"
#include "views/model/agent_order/agent_order.hpp"
#include "views/model/running_rows/running_rows.hpp"
#include "views/sidebar/detail/status_snapshot.hpp"
#include "views/sidebar/detail/tab_rows.hpp"
#include "views/sidebar/detail/tab_status.hpp"
#include "views/sidebar/detail/workspace_folders.hpp"
#include "views/sidebar/workspace_loop.hpp"

// The sidebar: the client's map of the host. It keeps its own copies of the host's lists (the
// workspaces and the current workspace's spaces), fetched by its refresh loop, and tells the root
// view what the user picked through `SidebarEvent`s. The root view reads its lists and its
// workspace; pages never change it themselves.
namespace records {
struct Preferences;
}

namespace ui::kit {
class InputState;
}  // namespace ui::kit

namespace state::pull_tree {
struct LinkedItem;
struct PullsTree;
}  // namespace state::pull_tree

namespace views::wording {
struct RequestWording;
}  // namespace views::wording

namespace views::dialogs {
struct PromptRequest;
}

namespace state::settings_nav {
struct SettingsHit;
}

namespace views::order::document_tree {
struct ShownRow;
}  // namespace views::order::document_tree

namespace views::sidebar {

struct AgentsModel;
struct AgentsAside;
struct SpaceListContext;
struct FirstCalls;
struct WorkspaceFetchInput;
struct WorkspaceFetchResult;
struct UpdateNotice;
struct HoverCardTarget;
struct CollapsedSpaceRows;
struct TabRow;
struct TreeRow;
struct TreeRowAction;
struct Selection;
namespace running {
struct RunningAction;
}
namespace studio {
struct PinStore;
}
namespace settings_nav {
struct SettingsSearch;
}
namespace discovered {
struct DiscoveryOutcome;
}
class Sidebar;
namespace pulls {
// One request of the tree's pair `pair` (its index in the group), with its detail rows while open
// (run_pulls_render.cpp).
ui::AnyElement render_pull_request_row(Sidebar& s, const state::pull_tree::PullsTree& tree, std::size_t pair,
                                       std::size_t index, std::optional<std::string> context,
                                       const wording::RequestWording& wording, ui::Context<Sidebar>& cx);
}  // namespace pulls

// What a space's row shows for the tab or pane it stands for: that agent's conversation, or a
// label. `place` is the entry's label (title and prefix, paths shortened under the home folder),
// `pane_title` the pane's own title.
struct SpaceRowModel {
  struct Parts {
    std::string place;
    std::string pane_title;
    bool operator==(const Parts&) const = default;
  };
  struct Conversation {
    records::ConversationSummary conversation;
    Parts parts;
  };
  struct Label {
    std::string text;
    std::optional<Parts> parts;
    bool operator==(const Label&) const = default;
  };
  std::variant<Conversation, Label> row;
};

namespace event {
struct OpenPage {
  PageLocation location;
};
struct OpenSpace {
  records::SpaceSummary space;
  std::optional<std::string> tab;
  std::optional<std::string> pane;
  std::optional<std::string> conversation;
  bool canvas = false;  // the space's agent canvas (all its agents) rather than one tab
};
// "Open in new tab", or a middle-button press: a new app tab beside the current one, which stays
// shown.
struct OpenPageInNewTab {
  PageLocation location;
};
struct OpenSpaceInNewTab {
  std::string space;
  std::optional<std::string> tab;
  std::optional<std::string> pane;
};
// The sidebar's scope changed: the workspace's id, "general" for all workspaces.
struct WorkspaceChanged {
  std::optional<std::string> workspace;
};
// The user changed something on the host from the sidebar (after the host answered, whether it
// took the change or not): the workbench shown fetches its tabs again.
struct TabsChanged {
  bool operator==(const TabsChanged&) const = default;
};
// "New document" that the host did not make: the keys held for its title go where they were
// typed, so nothing the user typed meanwhile is lost.
struct DocumentNotMade {
  bool operator==(const DocumentNotMade&) const = default;
};
// The folds changed: the root view saves `Sidebar::folds()` for the workspace shown.
struct FoldsChanged {
  bool operator==(const FoldsChanged&) const = default;
};
// The search button: the root view opens the command palette, or closes it when open.
struct TogglePalette {
  bool operator==(const TogglePalette&) const = default;
};
// A host chosen in the host switcher or just paired (none: this computer): the root view selects
// it in the host registry and shows it instead.
struct HostSelected {
  std::optional<std::string> host;
  bool operator==(const HostSelected&) const = default;
};
// A draft space the host no longer lists and that the sidebar did not keep or fold itself: the
// root view tells the user with `sidebar::draft_closed_text(path)`.
struct DraftSpaceClosed {
  std::string path;
  bool operator==(const DraftSpaceClosed&) const = default;
};
// "Back to app" (or escape in an empty settings search): the root view leaves the settings for
// the page shown before them.
struct LeaveSettings {
  bool operator==(const LeaveSettings&) const = default;
};
}  // namespace event

struct SidebarDrag;

// Where a dragged row would land on the row under the pointer.
enum class DropPosition : std::uint8_t { Before, After, Into };
struct DropHover {
  std::string key;  // the target row's drop key ("tab:" + id, "group:" + id, ...)
  DropPosition position = DropPosition::Into;
  bool operator==(const DropHover&) const = default;
};

// "sidebar.json" in the app's data folder: the sidebar tabs the user hid.
std::filesystem::path resolve_sidebar_prefs_path();

struct SidebarEvent {
  std::variant<sidebar::event::WorkspaceChanged, sidebar::event::OpenSpace, sidebar::event::OpenPage,
               sidebar::event::TogglePalette, sidebar::event::TabsChanged, sidebar::event::FoldsChanged,
               sidebar::event::HostSelected, sidebar::event::LeaveSettings, sidebar::event::DraftSpaceClosed,
               sidebar::event::OpenPageInNewTab, sidebar::event::OpenSpaceInNewTab, sidebar::event::DocumentNotMade>
      event;
};

class Sidebar {
 public:
  static constexpr std::string_view kTypeName = "Sidebar";

  // What the space search offers: every space and, depth first, its children (a space before
  // them), each with its branch name when it has one, else its name.
  static std::vector<SpaceCandidate> collect_space_search_candidates(const std::vector<records::SpaceSummary>& spaces);

  // `pending_open`: a space to open once the listing that holds it has loaded (the page the
  // window starts on).
  Sidebar(api::client::Client api, std::optional<std::string> workspace, bool all_workspaces,
          std::optional<sidebar::PendingSpaceOpen> pending_open, ui::Context<Sidebar>& cx);
  Sidebar(api::client::Client api, std::optional<std::string> workspace, bool all_workspaces,
          ui::Context<Sidebar>& cx)
      : Sidebar(std::move(api), std::move(workspace), all_workspaces, std::nullopt, cx) {}
  ui::AnyElement render(ui::Window& window, ui::Context<Sidebar>& cx);
  // The pulls tab's section: the requests of the shown spaces in the chosen order, or the line
  // that says why there are none, as one column.
  ui::AnyElement render_pulls_section(ui::Window& window, ui::Context<Sidebar>& cx);
  // "g s" and "o w" typed in one of the sidebar's menus: what the menu shows under that chord
  // runs; nothing when it shows none.
  static void run_settings_chord(ui::Window& window, ui::App& app);
  static void run_switch_workspace_chord(ui::Window& window, ui::App& app);
  // A running row's menu: per port "Open {host}:{port} in browser", "Copy address", "Show log in
  // browser", the copy entries, "Copy details", "Show details", "Open space", then the row's own
  // actions after a separator.
  std::vector<menu::MenuEntry> build_running_row_menu(const std::vector<std::uint16_t>& ports,
                                                      const std::string& space_id, const std::string& title,
                                                      const std::string& log_key,
                                                      const std::vector<std::pair<std::string, std::string>>& copies,
                                                      const std::vector<std::pair<std::string, std::string>>& details,
                                                      std::vector<menu::MenuEntry> extra, ui::WeakView<Sidebar> weak) const;
  // One "Open host:port in browser" entry per port, in order, with the "open" icon; choosing it
  // opens "http://host:port" in the browser. The row's own button: the first port's alone.
  static std::vector<menu::MenuEntry> make_port_menu_entries(const Sidebar& s, const std::vector<std::uint16_t>& ports);
  // "Checks passing/failing/running", then "Approved", "Changes requested" or "Review required";
  // neither for a merged or closed request.
  static std::vector<std::string> collect_pull_status_texts(const records::PullRequestSummary& pull);
  // The items whose key `known` does not hold, or holds with another status; in the given order.
  static std::vector<sidebar::StatusItem> keep_changed_pairs(const std::vector<sidebar::StatusItem>& items,
                                                             const std::map<std::string, records::AgentActivity>& known);
  // One reference per conversation, then one per terminal agent; nothing skipped, nothing copied.
  // The sidebar's (workspace id, listing) entries walked as the render and the spaces list need
  // them; the references borrow from the sidebar's lists and must not outlive them.
  static std::vector<const records::SpaceListing*> collect_space_listings(const std::vector<sidebar::WorkspaceListing>& entries);
  static std::vector<std::pair<std::string, const records::SpaceListing*>> pair_workspace_listings(
      const std::vector<sidebar::WorkspaceListing>& entries);
  // The current workspace's pair first (when both its id and its listing are there), then the others.
  static std::vector<std::pair<std::string_view, const records::SpaceListing*>> borrow_workspace_listings(
      const std::optional<std::string>& current_id, const std::optional<records::SpaceListing>& current,
      const std::vector<sidebar::WorkspaceListing>& others);
  static std::vector<AgentRef> collect_agent_refs(const std::vector<records::ConversationSummary>& conversations,
                                                  const std::vector<records::ShellAgent>& shell_agents);
  // The tabs by number (stable: equal numbers keep the host's order), one row each: a tab with one
  // pane shows that pane, a tab with more shows itself, a tab without panes has no row.
  static std::vector<sidebar::TabRow> collect_tab_rows(const std::vector<records::TabSummary>& tabs);
  // By tab number, then pane number; conversations without a tab after all others.
  static void sort_conversations_by_tab(std::vector<const records::ConversationSummary*>& conversations);
  // The conversations that run in a space of the scope (keyed by space id), in list order.
  static std::vector<const records::ConversationSummary*> select_scope_conversations(
      std::span<const records::ConversationSummary> conversations,
      const std::unordered_map<std::string, std::optional<std::string>>& spaces);
  // The held messages oldest first, in the total order of doubles (a NaN time too has one place);
  // rows of one time keep their order.
  static std::vector<const inbox_badge::HeldMessageRow*> order_held_messages(
      std::span<const inbox_badge::HeldMessageRow> rows);
  // Puts one row per held message, oldest first, right after the marked row, or before all rows
  // when none is marked.
  static void insert_held_messages(std::vector<sidebar::HeldRowsRow>& rows, std::optional<std::size_t> marked_row,
                                   std::span<const records::InboxMessage> held);
  // The sections in their fixed order, less those whose name is hidden.
  static std::vector<order::sidebar::SidebarSection> select_visible_sections(std::span<const std::string> hidden);
  // The collapsed keys ascending by bytes, each once.
  static std::set<std::string> collect_collapsed_keys_in_order(std::span<const std::string> collapsed);
  // The ids other than `id`, in order: where a dragged entry lands is searched among the others.
  static std::vector<const std::string*> collect_ids_except(std::span<const std::string> ids, std::string_view id);
  // The repositories the list shows: with the hidden ones toggled on, all (mode "all") or those not
  // added as spaces; toggled off, only the visible ones of those.
  static std::vector<const records::DiscoveredRepository*> select_discovered_repositories(
      std::span<const records::DiscoveredRepository> repositories, records::DiscoveryMode mode, bool show_hidden);
  // The blocked conversations, then the blocked terminal agents, one row each, as the sidebar
  // compares them with its last refresh.
  static std::vector<sidebar::BlockedAgentRow> collect_blocked_agent_rows(
      const std::vector<records::ConversationSummary>& conversations, const std::vector<records::ShellAgent>& shell_agents);
  // The spaces that can be moved, in their order: all but the brain spaces.
  static std::vector<const records::SpaceSummary*> select_movable_spaces(std::span<const records::SpaceSummary> spaces);
  // The top-level spaces of the listings, in order: per listing each group's spaces (groups in
  // order), then its ungrouped ones.
  static std::vector<const records::SpaceSummary*> collect_listing_spaces(
      std::span<const records::SpaceListing* const> listings);
  // Per space, its family: its id and the (id, label) of the space and of every space below it, each
  // before its children, labelled by its git branch when it has one, else by its name.
  static std::vector<state::agent_tree::SpaceLabelList> collect_space_label_lists(
      std::span<const records::SpaceSummary* const> spaces);
  // (id, name) of each workspace, in order.
  // The listed workspace ids other than the current one (every one when there is no current id).
  static std::vector<std::string> collect_other_workspace_ids(const std::vector<std::string>& ids,
                                                              const std::optional<std::string>& current);
  static std::vector<std::pair<std::string, std::string>> collect_workspace_pairs(
      const std::vector<records::WorkspaceSummary>& workspaces);
  // (id, name) of each group of a workspace's listing, in order.
  static std::vector<std::pair<std::string, std::string>> collect_group_pairs(std::span<const records::GroupListing> groups);
  // Per published port "localhost:8080 → 80/tcp", `host` naming the machine the host runs on.
  static std::vector<std::string> describe_published_ports(const std::vector<records::PublishedPort>& ports,
                                                           std::string_view host);
  // One line per command: its text cut to 60 characters, where it runs (the name of the space that
  // holds its folder, else the last segment of the folder, "/" and "\\" both separating) and for
  // how long (since its start while it runs and has one, else since it was queued).
  static std::vector<std::string> describe_heavy_commands(const std::vector<records::HeavyCommand>& commands,
                                                          const sidebar::SpaceNameForFolder& space_name,
                                                          std::int64_t now_ms);
  // One row per free terminal ("free-terminal-" + id), with its own right-click menu.
  std::vector<ui::AnyElement> build_free_terminal_rows(ui::Context<Sidebar>& cx);
  // One entry per workspace: its identity, its space count as detail, checked when it is the
  // current one outside the all-workspaces mode; choosing it switches the sidebar to it.
  std::vector<menu::MenuEntry> build_workspace_switcher_entries(ui::WeakView<Sidebar> weak) const;
  // The spaces a folded list still shows, in order: each that holds the selection or a pin, and
  // each with a child space that stays, so that the way down to it shows too.
  static std::vector<sidebar::CollapsedSpaceRows> keep_marked_spaces(std::span<const records::SpaceSummary* const> spaces,
                                                                     const sidebar::Selection& selection,
                                                                     const std::vector<records::Pin>& pins);
  // The workspaces with a picture of their own, in list order, each keyed "workspace:" + its id.
  static std::vector<sidebar::IconImageJob> collect_workspace_icon_keys(
      std::span<const records::WorkspaceSummary> workspaces);
  // Per record: its processes (the program's own only when shown), containers, then builds.
  static std::vector<order::sidebar::RunningThing> collect_running_things(std::span<const records::SpaceRunning> running,
                                                                          bool show_own);
  // The space with the first running record that names it, or none when no record does.
  static std::optional<order::sidebar::SpaceRunningPair> pair_space_with_running(
      std::span<const records::SpaceRunning> running, const records::SpaceSummary* space);
  // The listed spaces that have running records, each with its first record, in space order.
  static std::vector<order::sidebar::SpaceRunningPair> join_spaces_with_running(
      std::span<const records::SpaceSummary* const> spaces, std::span<const records::SpaceRunning> running);
  // The listed spaces that have pull-request groups, each with its first group, in space order.
  static std::vector<order::sidebar::SpacePullGroupPair> join_spaces_with_pull_groups(
      std::span<const records::SpaceSummary* const> spaces, std::span<const records::PullRequestGroup> groups);
  // The pairs whose group reports an error, in order: one error row each.
  static std::vector<const order::sidebar::SpacePullGroupPair*> select_spaces_with_pull_error(
      std::span<const order::sidebar::SpacePullGroupPair> pairs);
  // "http://<host>:<port>", the host being the one the sidebar's connection reaches.
  static std::string port_url(const Sidebar& s, std::uint16_t port);
  static std::vector<TreeRowAction> make_open_port_entries(const Sidebar& s, const std::vector<std::uint16_t>& ports);
  // The running rows' menu steps: a link in the system browser, the row's details dialog, the
  // row's space opened as a click on its row does (nothing once the space is no longer listed).
  static void open_address_in_browser(ui::App& app, const std::string& address);
  static void show_running_details(const std::string& title,
                                   const std::vector<std::pair<std::string, std::string>>& details, ui::Window& window);
  static void open_running_space(Sidebar& s, const std::string& space_id, ui::Context<Sidebar>& cx);
  // The stop control of a running row (a process, a container or a queued build): the stop goes
  // through the confirmation every running action takes.
  static void on_stop_click(Sidebar& s, running::RunningAction item, ui::Window& window, ui::Context<Sidebar>& cx);
  // A stop asks first; a container's start or restart goes at once.
  static void confirm_running_action(Sidebar& s, running::RunningAction action, ui::Window& window,
                                     ui::Context<Sidebar>& cx);
  // Sends the action's request in the background; nothing waits for it and nothing marks the row.
  static void start_running_action(Sidebar& s, running::RunningAction action, ui::Window& window,
                                   ui::Context<Sidebar>& cx);
  // The foreground step of a started action, once its request has ended and the sidebar is still
  // shown in its window: hands the outcome on to the finish below.
  static void await_running_action(Sidebar& s, const running::RunningAction& action,
                                   const core::Result<void>& outcome, ui::Window& window, ui::Context<Sidebar>& cx);
  // A failure shows its text as a window notification; a success changes the sidebar's copy of the
  // listing at once (the next load brings the host's own view).
  static void finish_stop_running_item(Sidebar& s, const running::RunningAction& action,
                                       const core::Result<void>& outcome, ui::Window& window, ui::Context<Sidebar>& cx);
  // The second line of an agent row: its space's name ("Removed space" when no longer listed),
  // after "↳ {label} · " when it hangs under another row (`under`: row position to that row's
  // position), the label being that row's name, "New conversation" when it has none.
  static std::string agent_row_subtitle(std::span<const AgentRef> rows,
                                        const std::unordered_map<std::size_t, std::size_t>& under,
                                        const std::unordered_map<std::string_view, std::string_view>& space_names,
                                        std::size_t position);

  const std::optional<std::string>& current_workspace() const { return current_workspace_; }
  bool all_workspaces() const { return all_workspaces_; }
  // A space asked to open before the lists held it: it opens once they do.
  bool has_pending_space_open() const { return pending_open_.has_value(); }
  const std::vector<records::WorkspaceSummary>& workspaces() const { return workspaces_; }
  // The current workspace's space listing, once loaded.
  const std::optional<records::SpaceListing>& space_listing() const { return current_listing_; }
  bool has_space_listing() const { return current_listing_.has_value(); }
  // Whether the workspace shown has its own space, where a tab asked for without one starts.
  bool has_default_space() const;
  // Whether the host's first lists are in: the current workspace's listing, or every workspace's.
  bool has_listing() const { return current_listing_.has_value() || !workspace_listings_.empty(); }

  // Every listed space in the sidebar's order (groups, then the ungrouped spaces), each before
  // its child spaces; `visit` returns false to stop.
  void visit_spaces(const std::function<bool(const records::SpaceSummary&)>& visit) const;
  std::optional<records::SpaceSummary> find_space(std::string_view id) const;
  // The listed space whose folder holds `path` (the innermost, when spaces nest), if any.
  std::optional<records::SpaceSummary> space_for_folder(std::string_view path) const;
  // Whether `path` is `folder` or lies under it ("/" and "\\" both separate; trailing ones do
  // not count).
  static bool folder_holds(std::string_view folder, std::string_view path);
  // Visitors for `visit_spaces`, each writing into what it was handed. The first visited space
  // whose id is `id` is copied into `slot`, and the walk stops (a worktree listed twice is found
  // where it is first listed).
  using SpaceVisitor = std::function<bool(const records::SpaceSummary&)>;
  static SpaceVisitor find_space_visitor(std::string id, std::optional<records::SpaceSummary>& slot);
  // The first listed space whose id is `id`, where the listings hold it, or null. It points into
  // the listings: read it before they next change (within one render), and copy what is kept.
  const records::SpaceSummary* find_listed_space(std::string_view id) const;
  // A copy of each visited space, appended to `spaces`.
  static SpaceVisitor collect_spaces(std::vector<records::SpaceSummary>& spaces);
  // Each visited space's folder path, appended to `paths`.
  static SpaceVisitor collect_space_paths(std::vector<std::string>& paths);
  // Each visited space that has a picture of its own: its id and the picture's reference,
  // appended to `out` (a space without one adds nothing).
  static SpaceVisitor collect_custom_icon_refs(std::vector<sidebar::IconImageJob>& out);
  // Each visited space's id, added to `ids`, and a copy of each one that carries a draft,
  // appended to `drafts`.
  static SpaceVisitor collect_ids_and_drafts(std::set<std::string>& ids, std::vector<records::SpaceSummary>& drafts);
  // Copies of each visited space's tabs, in order, appended to `tabs`.
  static SpaceVisitor copy_space_tabs(std::vector<records::TabSummary>& tabs);
  // Each visited space's id and the identity its icon is drawn from, appended to `entries`.
  SpaceVisitor collect_space_entries(std::vector<std::pair<std::string, entity_icon::EntityIconEntry>>& entries) const;
  // The workspace a space (at any depth) or a group belongs to: while every workspace is shown,
  // the one whose listing holds it (none when no listing does); else the workspace shown.
  std::optional<std::string> workspace_of_space(std::string_view id) const;
  // The top-level spaces (those of its groups in group order, then the ungrouped) of that
  // workspace's shown listing: in all-workspaces mode its entry among the listings shown, else the
  // current listing when the workspace is the current one; none when no listing applies.
  std::vector<const records::SpaceSummary*> collect_workspace_spaces(std::string_view workspace_id) const;
  // One listed workspace as the home page shows it: its name (empty when the workspace list does
  // not name it) and the listing its spaces come from.
  struct ListedWorkspaceSummary {
    std::string id;
    std::string name;
    const records::SpaceListing* listing = nullptr;
  };
  // One entry per listed workspace, in the listings' order: every workspace's in all-workspaces
  // mode, else the current one's, once its listing is in. Borrows the sidebar's listings.
  std::vector<ListedWorkspaceSummary> summarise_listed_workspaces() const;
  // The title of pull request `number` as the sidebar's request lists know it, under the space
  // whose group lists it or where its branch is checked out.
  std::optional<std::string> find_pull_request_title(std::string_view space_id, std::uint32_t number) const {
    return sidebar::find_pull_request_title(*this, space_id, number);
  }
  // The identifier and title of the first issue of any workspace whose id or identifier ("ACM-2")
  // is `key`; none while the sidebar holds no issues.
  std::optional<std::pair<std::string, std::string>> find_issue_by_key(std::string_view key) const;
  // The title of the first document or folder with that id, among the shown workspace's documents,
  // then those of the other workspaces the sidebar has listed.
  std::optional<std::string> find_document_title(std::string_view id) const;

  // The "canvas" button of a space row: every agent of the space and its worktrees, on the
  // space's overview page, without the row's own click.
  void open_space_overview(const std::string& space_id, ui::Window& window, ui::Context<Sidebar>& cx);
  // The branch picker on the space: a new worktree from it, or its checkout switched.
  void open_create_worktree_picker(const records::SpaceSummary& space, ui::Window& window, ui::Context<Sidebar>& cx);
  void open_switch_branch_picker(const records::SpaceSummary& space, ui::Window& window, ui::Context<Sidebar>& cx);
  // As a click on the space's row: the sidebar emits its open-space event.
  void click_space_row(const records::SpaceSummary& space, std::optional<std::string> tab,
                       std::optional<std::string> pane, std::optional<std::string> conversation,
                       ui::Context<Sidebar>& cx);
  // A click on a row of the tree of spaces (a repository's branch row): a row with tabs to unfold
  // folds or opens under `key`; any other opens the space, at the single agent's tab and with its
  // conversation when it has one.
  void click_tree_space_row(const records::SpaceSummary& space, const std::string& key, bool expandable,
                            std::optional<std::string> tab, std::optional<std::string> conversation,
                            ui::Context<Sidebar>& cx);
  // Keeps the listings and documents shown in the caches of other workspaces', before a change of
  // scope puts others in their place: the app tabs of the scope left still name their spaces and
  // documents, and a switch back finds its spaces at once.
  void remember_shown_listings();
  // Choosing the workspace shown again reloads it without a scope change.
  void switch_workspace(std::string workspace, ui::Context<Sidebar>& cx);
  // A primary press over the sidebar with Ctrl held makes a row's click within 1.5 s open in a
  // new app tab; any other press disarms it. The click may come after the press's own handlers.
  static constexpr std::chrono::milliseconds kNewTabClickWindow{1500};
  void arm_new_tab_click(bool control);
  // The event that opens a row's target in a new app tab: the open-page event for a page, the
  // open-space event with its tab and pane for a place in a space.
  static SidebarEvent open_event_from(const NavTarget& target);
  // What a space row (with its single agent's tab and pane, when given) opens: none for a draft
  // space; with a tab and a pane, that pane of that tab; else the space itself.
  static std::optional<NavTarget> row_nav_target(const records::SpaceSummary& space,
                                                 const records::TabSummary* tab = nullptr,
                                                 const records::PaneSummary* pane = nullptr);
  // Creates the agent tab, then hands it the prompt: as one chat message when the tab runs a chat
  // conversation, else typed into the tab (each image path first, `pause` after each, then the
  // text submitted). Any failed request fails the whole start with its error.
  static core::Result<records::TabSummary> post_tab_with_prompt(const api::client::Client& api,
                                                                const std::string& space_id,
                                                                const std::optional<json::Value>& launch, bool chat,
                                                                const std::optional<sidebar::TabStartPrompt>& prompt,
                                                                const std::function<void()>& pause);
  // Fetches and decodes one picture (background only). A path on the host goes through the host's
  // client; a picture elsewhere is fetched without the host's credentials.
  static core::Result<sidebar::IconImage> fetch_icon_image(const api::client::Client& api, const std::string& url);
  // "Open in new tab" and the middle-button press of a row: that event, emitted.
  void emit_open_event_for_target(const NavTarget& target, ui::Context<Sidebar>& cx) {
    cx.emit(open_event_from(target));
  }
  void show_all_workspaces(ui::Context<Sidebar>& cx);
  // The location the page shown stands for (the row it highlights).
  void set_shown_location(std::optional<PageLocation> location, ui::Context<Sidebar>& cx);
  const std::optional<PageLocation>& shown_location() const { return selection_; }
  // Turns to the list tab whose row stands for `location` (the agents, pull requests or processes
  // listing); any other location leaves the tab as it is.
  void show_tab_of(const PageLocation& location, ui::Context<Sidebar>& cx);
  // The tab and pane the space shown is on (its tab row and pane row are the selected ones);
  // redraws only when either differs from the ids held.
  void set_active_tab(std::optional<std::string> tab, std::optional<std::string> pane, ui::Context<Sidebar>& cx);
  const std::optional<std::string>& current_tab_id() const { return active_tab_; }
  const std::optional<std::string>& current_pane_id() const { return active_pane_; }
  // Wakes the workspace loop: one more pass at once (a burst of wake-ups makes one pass). Bump
  // the "workspaces" counter first when workspaces may have changed, so the pass lists them.
  void refresh(ui::Context<Sidebar>& cx);
  // Before the window's first frame: takes the first pass's answer if it is in, so that frame
  // shows the listing; the loop's first pass then asks nothing. Nothing when the loop has taken
  // those calls already, a refresh was asked since they went, or a pass would now ask the host
  // something else.
  void take_first_listing(ui::Context<Sidebar>& cx);
  // The first pass's calls until the loop or the first frame takes them: the frame waits for
  // their answer (`sidebar::wait_for_first_calls`) without holding the sidebar.
  std::shared_ptr<sidebar::FirstCalls> first_calls() const { return first_calls_; }
  // Numbers a workspace loop pass as it begins.
  std::uint64_t begin_workspace_pass() { return ++passes_begun_; }
  // What a workspace loop pass fetches for: the current workspace, the all-workspaces pairs, the
  // app tabs' other workspaces and a handle of the connection; numbers the pass.
  sidebar::WorkspaceFetchInput snapshot_workspace_fetch_input();
  // The loop answers for the first pass's calls from now: no frame takes them any more.
  void release_first_calls() { first_calls_.reset(); }
  // The workspace loop's answer (workspace_loop.hpp).
  void apply_workspace_state(sidebar::WorkspaceFetchResult result, ui::Context<Sidebar>& cx);
  // The workspace list of a pass still under way, applied on its own.
  void apply_early_workspaces(std::vector<records::WorkspaceSummary> workspaces, ui::Context<Sidebar>& cx);
  // Asks the host for the conversations beside the workspace passes; while a call runs, one more
  // follows it instead of a second beside it.
  void ask_conversations(ui::Context<Sidebar>& cx);
  // The conversations' call answered: whether one more was asked meanwhile (else none runs now).
  bool end_conversations_call();
  void apply_conversations(core::Result<std::vector<records::ConversationSummary>> listed, ui::Context<Sidebar>& cx);
  // The same answer made ready off the UI thread (`prepare_conversations`).
  void apply_conversations(core::Result<sidebar::PreparedConversations> prepared, ui::Context<Sidebar>& cx);
  // The conversations' call has been out longer than a pass waits for its calls.
  void note_conversations_slow(ui::Context<Sidebar>& cx);
  // Asks again after a failed list, which stops being shown meanwhile.
  void retry_conversations(ui::Context<Sidebar>& cx);
  // The spaces' Retry: the section shows them coming again until a pass begun after it answers,
  // while the failure stays known (the recovery's refetch of every list goes by it).
  void retry_spaces(ui::Context<Sidebar>& cx);
  // Whether the spaces' Retry is still waiting for its pass.
  bool spaces_retrying() const { return spaces_retry_pass_.has_value(); }
  // Whether the spaces of the scope shown are still on their way (not failed): what is gathered
  // from them, such as the documents view's conversations, is coming, not missing. Just after a
  // switch of workspace, until the new scope's listings come.
  bool spaces_coming() const {
    const bool listed = all_workspaces_ ? !workspace_listings_.empty() : current_listing_.has_value();
    return !listed && !(load_error_ && !spaces_retrying());
  }
  // Opens the space now when it is listed, else at the first pass that lists it (dropped when a
  // listing fetched after the request comes without it).
  void open_space_or_defer(std::string space_id, std::optional<std::string> tab, std::optional<std::string> pane,
                           ui::Context<Sidebar>& cx);
  // The host's conversations, from the workspace loop.
  const std::vector<records::ConversationSummary>& conversations() const { return *conversations_; }
  // Whether the host has answered for them at all yet: before, an empty list is one on its way.
  bool conversations_listed() const { return conversations_listed_; }
  // Why the last list of them failed ("the server did not answer"), until one succeeds.
  const std::optional<std::string>& conversations_error() const { return conversations_error_; }
  // Whether the call out now has taken longer than the host usually takes.
  bool conversations_slow() const { return conversations_slow_; }
  // Whether a Retry of a failed list is waiting for its answer: the list is on its way again.
  bool conversations_retrying() const { return conversations_retrying_; }
  // Whether the last workspace list asked for could not be read.
  bool workspaces_unreadable() const { return workspaces_unreadable_; }
  // The same list, for a view that keeps it beside the sidebar without copying it.
  const std::shared_ptr<const std::vector<records::ConversationSummary>>& shared_conversations() const {
    return conversations_;
  }
  // What the next list of conversations is made ready against on the background pool.
  sidebar::ConversationsBase conversations_base() const;
  // What a failed spaces fetch says until one succeeds: "Server unreachable (...)." for a host that
  // gave no answer, else what went wrong ("Could not load the spaces: ...", `spaces_error_text`).
  const std::optional<std::string>& spaces_error() const { return load_error_; }
  // The failure behind `spaces_error`, for a page that says what happened in its own words.
  const std::optional<core::AppError>& spaces_failure() const { return spaces_failure_; }
  // What the sidebar knows of the agents waiting for the user (the blocked-agent rows) since its
  // last refresh: their ids and how many, and whether a refresh has filled it yet.
  // Taken from the blocked conversations of the list in place and the terminal agents now.
  void rebuild_blocked_agents();
  // Syncs the tracker with `rows` (their keys through `collect_blocked_keys`), ignoring what changed.
  void sync_blocked_keys(std::span<const sidebar::BlockedAgentRow> rows);
  const ui::IdSetTracker& blocked_keys() const { return blocked_keys_; }
  // Spaces the sidebar's own draft actions settled: their leaving the listing is not announced.
  std::set<std::string>& known_space_ids() { return known_space_ids_; }

  // ---- Fetch scope ----
  // What the background fetches depend on now, and its comparable form.
  SidebarWorkspaceScope collect_workspace_scope() const;
  SidebarScopeKey read_scope_key() const { return SidebarScopeKey::from_scope(collect_workspace_scope()); }
  // What a background fetch takes along: its own handle of the connection and a fresh scope.
  struct FetchInput {
    api::client::Client connection;
    SidebarWorkspaceScope scope;
  };
  FetchInput snapshot_fetch_input() const { return {api_, collect_workspace_scope()}; }
  // The ids of the listed workspaces, in list order.
  const std::vector<std::string>& workspace_ids() const { return workspace_ids_; }

  // ---- The refresh loops' fetches (background, on copies of the scope) and applies (UI
  // thread, into the lists; true when the sidebar is to be drawn again) ----
  // The document tree: in all-workspaces mode one folder per workspace ("@" + id) holding that
  // workspace's tree with its paths rooted the same way, failed workspaces left out; else the
  // host's tree, or the call's failure.
  static core::Result<std::vector<records::VaultEntry>> fetch_vault_tree(sidebar::SidebarWorkspaceScope scope,
                                                                         const api::client::Client& api);
  static bool apply_vault_tree(Sidebar& sidebar, const sidebar::SidebarShown&,
                               core::Result<std::vector<records::VaultEntry>> answer);
  static core::Result<records::HeavyQueue> fetch_heavy_queue(sidebar::SidebarWorkspaceScope,
                                                             const api::client::Client& api);
  // A failure drops the queue last read (its commands may have ended) and keeps why.
  static bool apply_heavy_queue(Sidebar& sidebar, const sidebar::SidebarShown&,
                                core::Result<records::HeavyQueue> answer);
  static std::optional<records::UpdateStatus> fetch_update_status(sidebar::SidebarWorkspaceScope,
                                                                  const api::client::Client& api);
  static bool apply_update_status(Sidebar& sidebar, const sidebar::SidebarShown&,
                                  std::optional<records::UpdateStatus> answer);
  static sidebar::DiscoveryAnswer fetch_discovery(sidebar::SidebarWorkspaceScope scope,
                                                  const api::client::Client& api);
  static bool apply_discovery(Sidebar& sidebar, const sidebar::SidebarShown&,
                              sidebar::DiscoveryAnswer answer);
  static core::Result<std::vector<records::PullRequestGroup>> fetch_pull_request_groups(
      sidebar::SidebarWorkspaceScope scope, const api::client::Client& api);
  static bool apply_pull_request_groups(Sidebar& sidebar, const sidebar::SidebarShown& shown,
                                        core::Result<std::vector<records::PullRequestGroup>> answer);
  // All or nothing: the first failing workspace ends the fetch with its error.
  static core::Result<std::vector<sidebar::WorkspaceDocuments>> fetch_documents(
      sidebar::SidebarWorkspaceScope scope, const api::client::Client& api);
  static bool apply_documents(Sidebar& sidebar, const sidebar::SidebarShown&,
                              core::Result<std::vector<sidebar::WorkspaceDocuments>> answer);
  static sidebar::DocumentsAnswer fetch_documents_since(sidebar::SidebarWorkspaceScope scope,
                                                        const api::client::Client& api);
  static bool apply_documents_since(Sidebar& sidebar, const sidebar::SidebarShown& shown,
                                    sidebar::DocumentsAnswer answer);
  static sidebar::IssuesAnswer fetch_issues(sidebar::SidebarWorkspaceScope scope,
                                            const api::client::Client& api,
                                            std::shared_ptr<const sidebar::SidebarIssues> held);
  static bool apply_issues(Sidebar& sidebar, const sidebar::SidebarShown& shown,
                           sidebar::IssuesAnswer answer);
  static sidebar::OtherWorkspacesAnswer fetch_other_workspaces(sidebar::SidebarWorkspaceScope scope,
                                                               const api::client::Client& api);
  static bool apply_other_workspaces(Sidebar& sidebar, const sidebar::SidebarShown& shown,
                                     sidebar::OtherWorkspacesAnswer answer);
  // One answer per workspace, in order; the first failure ends the step with that failure.
  static core::Result<std::vector<std::vector<records::Dashboard>>> fetch_workspace_dashboards(
      const api::client::Client& api, std::span<const std::string> workspace_ids);
  // Nothing outside studio mode (no request); else every workspace's, stopping at the first failure.
  static sidebar::DashboardsAnswer fetch_dashboards(sidebar::SidebarWorkspaceScope scope,
                                                    const api::client::Client& api);
  static bool apply_dashboards(Sidebar& sidebar, const sidebar::SidebarShown& shown,
                               sidebar::DashboardsAnswer answer);
  static core::Result<std::vector<records::ShellAgent>> fetch_shell_agents(sidebar::SidebarWorkspaceScope,
                                                                           const api::client::Client& api);
  static bool apply_shell_agents(Sidebar& sidebar, const sidebar::SidebarShown&,
                                 core::Result<std::vector<records::ShellAgent>> answer);
  // ---- The host's lists the refresh loops keep (detail/host_lists.hpp: their fetches and apply
  // rules; detail/refresh_loops.hpp puts them on the clock). Written on the UI thread only. ----
  std::vector<records::VaultEntry> vault_entries;
  // Whether the vault's first answer (a tree, or a failure) came since the workspace shown last
  // changed: until it does, the vault is on its way. And whether a tree came.
  bool vault_settled = false;
  bool vault_listed = false;
  // A vault call the host took and kept past its time while no tree came: said, with Retry. A
  // tree clears it; any other failure leaves the tree as it was and says nothing.
  std::optional<core::AppError> vault_late;
  std::vector<records::FreeTerminal> free_terminals;
  std::optional<std::vector<records::IntegrationBatch>> integration_batches;
  std::optional<std::string> home_dir;
  std::optional<records::HeavyQueue> heavy_queue;
  // Why the last fetch of the heavy queue failed, in the user's words: the footer keeps its way
  // to the queue and says it could not be read, where no indicator would mean nothing is queued.
  // An answer clears it.
  std::optional<std::string> heavy_queue_failure;
  // The queue split into its running and waiting commands, made when the queue last changed: the
  // footer at every frame and the pulse at twelve ticks a second read it, where splitting again
  // would copy and sort the whole queue each time.
  std::optional<state::heavy_queue::QueueSplit> heavy_split;
  std::optional<records::UpdateStatus> update_status;
  // Set while an update started from the sidebar runs: the loop's answers wait for its own.
  bool update_action_running = false;
  // A restart of the host asked from the footer runs: its notice reads "Restarting…".
  bool update_restarting = false;
  std::optional<std::pair<std::string, records::DiscoveryListing>> discovery_listing;
  PullLoad pull_request_groups;
  // Why the user's last refresh of the pull requests failed, as the end of a sentence (its full
  // stop too, after the program's words); any load that succeeds clears it.
  std::optional<std::string> pull_error;
  std::vector<WorkspaceDocuments> document_groups;
  bool documents_loaded = false;
  // Why the documents could not be loaded while no list of them ever came: the section says so,
  // not that there are none. A list clears it; a failure after a list of the workspaces in view
  // keeps the list shown.
  std::optional<core::AppError> documents_failure;
  // The workspaces the last list of documents was of (none before a list came).
  std::vector<std::string> documents_listed_for;
  // Document changes sent and not yet answered: fetched documents wait until they are.
  std::uint32_t document_changes_in_flight = 0;
  // The last document change started here: fetches that began before it are not applied, even
  // when they land after its own read.
  core::Instant documents_changed_at{};
  // None until the first answer.
  std::shared_ptr<const SidebarIssues> issues;
  // Set anew at every change of `issues` (an answer, a change made here): a page that holds the
  // issues of one revision need not be handed them again.
  std::uint64_t issues_revision = next_list_revision();
  // Changes made here while a page holds a list of over `kIssuesCopiedAtOnce`: they go into a
  // copy of it made on the background pool (while `issues_copying`), and wait here meanwhile.
  std::vector<records::IssueEntry> issue_changes_waiting;
  bool issues_copying = false;
  // The navigation list's marks for the issues and the revision they were counted at (0: none
  // listed): a frame counts a long list again only after it changed.
  std::optional<std::pair<std::uint64_t, IssuesRowMarks>> issues_marks;
  // Why the last fetch of the issues failed, in the user's words; an answer clears it.
  std::optional<std::string> issues_error;
  // The last local issue change: fetches that began before it are not applied.
  core::Instant issues_edited_at = core::now();
  std::vector<WorkspaceSpaces> other_workspace_spaces;
  std::vector<WorkspaceDocuments> other_workspace_documents;
  // The documents shown before a switch of workspace, kept for the tabs of the workspace left.
  std::vector<WorkspaceDocuments> documents_cache;
  LoadState<records::RunningListing> running;
  // Fetches of the running listing on their way (the loop's, a reload's): a reload asked for
  // meanwhile waits for their answer rather than send the same request again.
  std::uint32_t running_fetches = 0;
  // The dashboards of the workspaces shown (studio mode only); none until the first answer.
  std::optional<std::vector<records::Dashboard>> dashboards;
  // Why the last fetch of the dashboards failed while none were listed; an answer clears it.
  std::optional<core::AppError> dashboards_failure;
  std::vector<records::ShellAgent> shell_agents;
  // Set anew at every change of `shell_agents`: what was made from one revision is still good.
  std::uint64_t shell_agents_revision = next_list_revision();
  bool shell_agents_loaded = false;
  // Why the last fetch of the terminal agents failed, in the user's words: the agents already
  // shown stay, and the views that show agents say the list could not be refreshed. An answer
  // clears it.
  std::optional<std::string> shell_agents_failure;


  // What a change of the workspace shown forgets: lists that belong to the workspace left.
  void forget_workspace_lists(bool discovery);
  // The heavy-queue arc's turn: each pulse frame repaints the arc alone, not the sidebar.
  const std::shared_ptr<ui::LiveTurn>& heavy_turn() const { return heavy_turn_; }
  // The heavy-queue arc's clock: a first look after a second, then a tick a second while the
  // queue is empty (or motion is reduced), twelve a second while it has entries; it ends with the
  // sidebar.
  static ui::Task<> run_heavy_pulse(tasks::ViewTask<Sidebar> task);
  // The workspaces and spaces loop (src/views/sidebar/workspace_loop.cpp): one pass of calls at a
  // time on the background executor, woken by `signals` and by its period; the first pass's calls
  // were made at construction and wait in `first`.
  static ui::Task<> run_workspace_refresh_loop(tasks::ViewTask<Sidebar> task, core::Receiver<std::monostate> signals,
                                               std::shared_ptr<sidebar::FirstCalls> first);
  // The calls of one pass, one after another: the workspace list (when asked), the current
  // workspace's spaces, every workspace's spaces in all-workspaces mode.
  static sidebar::WorkspaceFetchResult fetch_workspace_state(sidebar::WorkspaceFetchInput input, bool check_workspaces);
  // One tick of the arc: one frame further, and the arc turned to it, when the queue has entries
  // (running or waiting) and motion is allowed; whether it advanced.
  bool advance_heavy_pulse(ui::App& app);
  // The pulse frame, wrapping from 255 to 0; the arc turns frame mod 12 twelfths of a turn.
  std::uint8_t heavy_frame() const { return heavy_frame_; }
  float heavy_pulse_turn() const;
  // The sidebar's handle of the host connection; background work takes its own copy.
  const api::client::Client& connection() const { return api_; }
  // A new handle on the host connection, for a job that runs off the UI thread.
  api::client::Client clone_connection() const { return api_; }
  // Whether the documents of the workspaces in view have come (sidebar::documents_loaded_for).
  bool documents_in_view_loaded() const;
  // Asks the host for the terminal agents again now.
  static void retry_shell_agents();

  // A page changed one document or issue: the sidebar's copies follow at once (page_requests.cpp).
  void replace_document(const records::DocumentEntry& entry, ui::Context<Sidebar>& cx);
  // An issue changed or made here: in its workspace's list an archived one leaves, any other
  // replaces the entry of its id or joins the list; fetches begun before it are not applied.
  void upsert_issue(const records::IssueEntry& entry, ui::Context<Sidebar>& cx);
  // The changes waiting for a long list a page holds, put in a copy of it on the background pool.
  void copy_issues_with_changes(ui::Context<Sidebar>& cx);
  // A free terminal: closed (after asking when a tool runs in it), or made a space of its own.
  void close_free_terminal_with_confirm(const records::FreeTerminal& terminal, ui::Window& window, ui::Context<Sidebar>& cx);
  void close_terminal(const records::FreeTerminal& terminal, ui::Window& window, ui::Context<Sidebar>& cx);
  void make_space_from_free_terminal(std::string terminal_id, ui::Window& window, ui::Context<Sidebar>& cx);
  // The folder's listed space opened, or the folder made a space of the workspace shown.
  void open_folder_as_space(std::string folder, ui::Window& window, ui::Context<Sidebar>& cx);

  // ---- List tabs (sidebar/list_tabs.cpp) ----
  // The keys of the list tabs the user hid ("sidebar.json"), loaded on first use.
  const std::vector<std::string>& hidden_tabs() const;
  // Shows a hidden tab, or hides a shown one while fewer than two are hidden; saves and redraws
  // when the list changed.
  void toggle_hidden_tab(std::string_view key, ui::Context<Sidebar>& cx);
  // The tab bar's click: stores the chosen list tab (0 spaces, 1 agents, 2 pulls, 3 running) and
  // redraws, also when it is the tab already shown.
  void choose_option_byte(std::uint8_t tab, ui::Context<Sidebar>& cx);
  // Where the hidden tabs are kept; tests point it elsewhere before first use.
  void set_prefs_path(std::optional<std::filesystem::path> path) { hidden_tabs_.reset(), prefs_path_ = std::move(path); }
  // The list tab shown: 0 spaces, 1 agents, 2 pull requests, 3 running.
  std::uint8_t tab() const { return tab_; }

  // ---- Host changes ----
  // Runs `call(api)` (-> core::Result<T>) on the background executor with the sidebar's client,
  // then the shared completion in this window. Nothing waits for it and nothing cancels it; a
  // sidebar or window that is gone by then drops the outcome silently.
  template <typename Call>
  void spawn_host_call(Call call, ui::Window& window, ui::Context<Sidebar>& cx) {
    views::run_host_call(
        api_, std::move(call),
        [](Sidebar& s, auto outcome, ui::Window& w, ui::Context<Sidebar>& scx) {
          s.complete_host_call(outcome ? nullptr : &outcome.error(), w, scx);
        },
        window, cx);
  }
  // After every host change: the notice of a failure ("Not saved: ..."), then one bump of the
  // "workspaces" counter, the lists fetched again and the changed event, failure or not.
  void complete_host_call(const core::AppError* failure, ui::Window& window, ui::Context<Sidebar>& cx);

  // The sidebar's changes, each one host request through `spawn_host_call`.
  void close_tab_on_host(std::string tab_id, std::string label, ui::Window& window, ui::Context<Sidebar>& cx);
  void close_pane_on_host(std::string tab_id, std::string pane_id, ui::Window& window, ui::Context<Sidebar>& cx);
  void delete_group(std::string group_id, ui::Window& window, ui::Context<Sidebar>& cx);
  void remove_space(std::string space_id, ui::Window& window, ui::Context<Sidebar>& cx);
  void move_group_to_workspace(std::string group_id, std::string workspace_id, ui::Window& window,
                               ui::Context<Sidebar>& cx);
  // The custom icon of a group (`owner_kind` 0) or a space (1) taken off.
  void reset_icon(std::uint8_t owner_kind, std::string id, ui::Window& window, ui::Context<Sidebar>& cx);
  void archive_conversation(std::string conversation_id, ui::Window& window, ui::Context<Sidebar>& cx);
  void move_space(std::string space_id, MoveTarget target, ui::Window& window, ui::Context<Sidebar>& cx);
  void reorder_space(std::string space_id, std::uint64_t index, ui::Window& window, ui::Context<Sidebar>& cx);
  void reorder_group(std::string group_id, std::uint64_t index, ui::Window& window, ui::Context<Sidebar>& cx);
  void move_tab(std::string tab_id, std::uint64_t index, ui::Window& window, ui::Context<Sidebar>& cx);

  // ---- Drag and drop (drop_targets.cpp) ----
  // What a drop on a target does, called with the position the target decided; it owns what its
  // target captured when it was drawn.
  using DropCallback =
      std::function<void(Sidebar&, const SidebarDrag&, DropPosition, ui::Window&, ui::Context<Sidebar>&)>;
  // A drawn target's drop, under its key: the last render's targets are the ones a drop can reach.
  void register_drop(std::string key, DropCallback callback);
  // The drop listener of the sidebar's root: a space or group dropped on a target of another
  // workspace moves there; otherwise the current target's registered drop runs.
  void handle_drop(const SidebarDrag& item, ui::Window& window, ui::Context<Sidebar>& cx);
  // The workspace of a drop target by its key: a space's or worktree's, a workspace header's, a
  // group's; none for the other targets.
  std::optional<std::string> workspace_of_drop_key(std::string_view key) const;
  // The drag-move rules: each decides where the dragged item would land on its target, or
  // nowhere, and keeps the one current target up to date.
  void track_group_header_drag(const std::string& group_id, const ui::DragMoveEvent<SidebarDrag>& e,
                               ui::Context<Sidebar>& cx);
  // A document row: a document of the row's workspace (not the row's own) goes before it, or in
  // its lower half after a document and into a folder.
  void track_document_drag_over(const std::string& row_id, const std::string& workspace_id, bool folder,
                                const std::string& drop_key, const ui::DragMoveEvent<SidebarDrag>& e,
                                ui::Context<Sidebar>& cx);
  void track_group_block_drag(const std::string& group_id, const ui::DragMoveEvent<SidebarDrag>& e,
                              ui::Context<Sidebar>& cx);
  void track_ungroup_zone_drag(const ui::DragMoveEvent<SidebarDrag>& e, ui::Context<Sidebar>& cx);
  // `top_level`: the row stands at the top level, where a group may take its place too.
  void track_space_row_drag(const std::string& space_id, bool top_level, const ui::DragMoveEvent<SidebarDrag>& e,
                            ui::Context<Sidebar>& cx);
  // `siblings`: the worktrees of the row's parent; only one of them takes a place beside it.
  void track_worktree_row_drag(const std::string& space_id, const std::vector<std::string>& siblings,
                               const ui::DragMoveEvent<SidebarDrag>& e, ui::Context<Sidebar>& cx);
  void track_workspace_header_drag(const std::string& workspace_id, const ui::DragMoveEvent<SidebarDrag>& e,
                                   ui::Context<Sidebar>& cx);
  void track_workspace_tail_drag(const ui::DragMoveEvent<SidebarDrag>& e, ui::Context<Sidebar>& cx);
  // What a drop on each target asks of the host; `siblings` are the target's siblings in display
  // order. The targets of spaces and groups take the id of whatever row is dropped (the drag
  // tracking lets only the fitting kinds light them); the tree row and the workspace targets take
  // only a group or a workspace. The next refresh shows the host's new order.
  void drop_space_on_group(const std::string& group_id, const std::vector<std::string>& siblings,
                            const SidebarDrag& item, DropPosition position, ui::Window& window,
                            ui::Context<Sidebar>& cx);
  void drop_group_to_reorder(const std::string& group_id, const std::vector<std::string>& siblings,
                           const SidebarDrag& item, DropPosition position, ui::Window& window,
                           ui::Context<Sidebar>& cx);
  void drop_space_to_ungroup(const SidebarDrag& item, ui::Window& window, ui::Context<Sidebar>& cx);
  void drop_group_on_tree_row(const SidebarDrag& item, ui::Window& window, ui::Context<Sidebar>& cx);
  void drop_on_space_row(const std::string& space_id, const std::optional<std::string>& group_id,
                         const std::vector<std::string>& siblings, const SidebarDrag& item, DropPosition position,
                         ui::Window& window, ui::Context<Sidebar>& cx);
  void drop_space_to_reorder(const std::string& space_id, const std::vector<std::string>& siblings,
                            const SidebarDrag& item, DropPosition position, ui::Window& window,
                            ui::Context<Sidebar>& cx);
  void drop_workspace_to_reorder(const std::string& workspace_id, const std::vector<std::string>& siblings,
                                const SidebarDrag& item, DropPosition position, ui::Window& window,
                                ui::Context<Sidebar>& cx);
  // A workspace dropped under the lists of every workspace goes last.
  void move_workspace_to_end(const SidebarDrag& item, ui::Window& window, ui::Context<Sidebar>& cx);
  void drop_workspace_in_switcher(const SidebarDrag& item, ui::Window& window, ui::Context<Sidebar>& cx);
  // A space or group dropped on a target of another workspace, wherever on it: to that workspace.
  void move_dropped_space_to_workspace(std::string space_id, std::string workspace_id, ui::Window& window,
                                       ui::Context<Sidebar>& cx);
  void move_dropped_group_to_workspace(std::string group_id, std::string workspace_id, ui::Window& window,
                                       ui::Context<Sidebar>& cx);
  // The space's "Move to workspace" choice: the space goes to that workspace, out of any group.
  void move_space_to_workspace(std::string space_id, std::string workspace_id, ui::Window& window,
                               ui::Context<Sidebar>& cx);

  // ---- Row actions (row_actions.cpp) ----
  // A new agent tab in the space (none: the current workspace's first ungrouped brain space),
  // handed its first prompt; opened when `open`. A failure shows a notice with the error.
  void start_tab_in_space(std::optional<records::SpaceSummary> space, std::optional<json::Value> launch,
                          std::optional<sidebar::TabStartPrompt> prompt, bool open, ui::Window& window,
                          ui::Context<Sidebar>& cx, std::function<void(bool, ui::App&)> answered = {});
  // As above for the space of this id as the sidebar knows it (`find_space`); an id it does not
  // know starts the tab as no space would. `answered` hears whether the tab started.
  void start_tab_in_space_by_id(std::optional<std::string> space_id, std::optional<json::Value> launch,
                                std::optional<sidebar::TabStartPrompt> prompt, bool open, ui::Window& window,
                                ui::Context<Sidebar>& cx, std::function<void(bool, ui::App&)> answered = {});
  // The sidebar's popup menus: `entries` opened at `at` (window point) in the sidebar's one menu
  // slot, the menu open there closed first; a click at the place where a menu has just been
  // dismissed opens none. Its dismissal empties the slot and draws the sidebar again.
  void open_context_menu(ui::Point at, std::vector<menu::MenuEntry> entries, ui::Window& window,
                         ui::Context<Sidebar>& cx, std::optional<float> width = std::nullopt);
  // A create button's menu: `entries` opened under the button, aligned with its left edge;
  // `button` is where the button was last laid out (window coordinates), so a scrolled list
  // opens it in the right place.
  void open_create_menu_below(std::vector<menu::MenuEntry> entries, const ui::Bounds& button,
                              ui::Window& window, ui::Context<Sidebar>& cx);
  // A space's "+" button: the space's create entries, opened under the button.
  void open_space_create_menu(const records::SpaceSummary& space, const ui::Bounds& button,
                              ui::Window& window, ui::Context<Sidebar>& cx);

  // ---- The one-line row of the tree-like sections (sidebar/tree_row.cpp) ----
  // The row as one element: its icon, label, badge and detail, its trailing elements, and up to
  // four buttons that show while the pointer is over it.
  // The buttons act on the sidebar behind `sidebar`, and do nothing once it is gone.
  static ui::AnyElement render_tree_row(ui::App& app, sidebar::TreeRow row, ui::WeakView<Sidebar> sidebar = {});
  // One action button: "<row id>.action.<index>", 20 × zoom, the icon at 12 × zoom.
  static ui::AnyElement render_tree_row_action(ui::App& app, sidebar::TreeRowAction action, std::size_t index,
                                               std::string_view row_id, ui::WeakView<Sidebar> sidebar);

  // ---- What the rows and buttons do when clicked (sidebar/row_handlers.cpp) ----
  // `new_tab`: Ctrl was held, so the page opens in a new app tab and the selection stays.
  // A foldable row's header clicked: folds or unfolds `key`.
  void toggle_tree_row(const std::string& key, ui::Context<Sidebar>& cx);
  // A fold caret inside a row: folds or unfolds `key` without the row's own click.
  void toggle_row_from_caret(const std::string& key, ui::Window& window, ui::Context<Sidebar>& cx);
  // Whether a foldable row is open, and the key its state is kept under in `collapsed_`: a row
  // open by default under its own key, one closed by default under "open:" + key.
  struct RowState {
    std::string key;
    bool open = false;
  };
  RowState tree_row_state(std::string key, bool open_by_default) const;
  // The small caret ("caret." + `key`) that leads a row with something to unfold, drawn `open` or
  // turned back; its click folds or unfolds `key` (`toggle_row_from_caret`).
  static ui::Div expand_caret(std::string key, bool open, ui::Context<Sidebar>& cx);
  // A workspace's plus in the documents: its "New document" and "New folder", at its top level.
  void open_new_document_menu_below(const std::string& workspace_id, const ui::Bounds& button,
                                    ui::Window& window, ui::Context<Sidebar>& cx);
  // The header's plus, or the open menu closed when one is open.
  void open_top_create_menu(const ui::Bounds& button, ui::Window& window,
                            ui::Context<Sidebar>& cx);
  // The documents view's plus: what can be made in Documents.
  void open_brain_create_menu(const ui::Bounds& button, ui::Window& window,
                              ui::Context<Sidebar>& cx);
  // A section header's plus: what the section's key takes (`build_section_menu`).
  void open_section_create_menu(const std::string& key, const ui::Bounds& button, ui::Window& window, ui::Context<Sidebar>& cx);
  // The workspace switcher: opens the workspace menu 5 below it, or closes it when it is open.
  void toggle_workspace_menu(const ui::Bounds& button, ui::Window& window,
                             ui::Context<Sidebar>& cx);
  // A tab row opens the tab; a pane row the tab at that pane.
  void open_tab_row(const records::TabSummary& tab, ui::Context<Sidebar>& cx);
  void open_pane_row(const records::TabSummary& tab, const records::PaneSummary& pane, ui::Context<Sidebar>& cx);
  // A space row: as a click on it (`click_space_row`).
  void open_space_row(const records::SpaceSummary& space, std::optional<std::string> tab,
                      std::optional<std::string> pane, std::optional<std::string> conversation,
                      ui::Context<Sidebar>& cx);
  // A per-space group header stands for all its space's agents: the space opens at its canvas,
  // no tab of it selected.
  void open_group_space(const records::SpaceSummary& space, ui::Context<Sidebar>& cx);
  // A draft space's "Keep" keeps the folder as a space; its "Open existing" opens the space the
  // folder already is. Neither reaches the row under the button.
  void keep_or_adopt_draft_space(const std::string& space_id, bool existing, ui::Window& window,
                                 ui::Context<Sidebar>& cx);
  // A dashboard row always opens its page in place: a press armed just before it is dropped, so
  // it never opens in a new app tab.
  void open_pinned_dashboard(std::string dashboard_id, ui::Context<Sidebar>& cx);
  // The pages the sidebar's entries lead to.
  void open_home_page(bool new_tab, ui::Context<Sidebar>& cx);
  void open_graph_page(bool new_tab, ui::Context<Sidebar>& cx);
  void open_active_issues(bool new_tab, ui::Context<Sidebar>& cx);
  void open_pipeline_page(bool new_tab, ui::Context<Sidebar>& cx);
  void open_conversations_list(bool new_tab, ui::Context<Sidebar>& cx);
  void open_documents_list(bool new_tab, ui::Context<Sidebar>& cx);
  void open_list_page(ListingKind kind, ui::Context<Sidebar>& cx);
  // The row "tab-page-" + title that opens the listing page of `kind`, with its count when above 0
  // and a tooltip when given.
  ui::AnyElement render_tab_page_row(ListingKind kind, std::string_view icon, std::string title, std::size_t count,
                                     ui::Context<Sidebar>& cx, std::optional<std::string> tooltip = std::nullopt);
  void open_app_settings(bool new_tab, ui::Context<Sidebar>& cx);
  void open_issue_row(const std::string& issue_id, ui::Context<Sidebar>& cx);
  // A failing check of a pull request's details: the request's Checks at that run when the
  // check's address names one.
  static void open_failing_check(const std::string& space_id, std::uint32_t number,
                                 std::optional<app::CheckTarget> target, ui::Window& window);
  // "Back to app" in the settings navigation.
  void leave_settings(ui::Context<Sidebar>& cx);
  // The header's search button: the root view opens the command palette, or closes it when open.
  void toggle_palette(ui::Context<Sidebar>& cx);

  // ---- Grouping the tabs' rows (sidebar/detail/list_tabs.cpp, row_actions.cpp) ----
  // The agents tab "By state": "Needs you", "Working", "Idle", in that order; an empty status
  // leaves no group.
  static std::vector<sidebar::AgentStatusGroup> group_agents_by_status(
      std::span<const state::agent_order::OrderedAgent> rows);
  // The things of the spaces that `space_label` knows, each labelled with its space, grouped by kind.
  static std::vector<sidebar::RunningKindGroup> group_running_by_kind(
      std::span<const state::run_tree::RunItem> items,
      const std::function<std::optional<std::string>(const std::string&)>& space_label);
  // The sorted refs (`state::pull_tree::collect_sorted_pull_refs`) grouped by their action rank,
  // each group's rows in their sorted order; a rank without rows leaves no group.
  static std::vector<sidebar::PullActionGroup> group_pulls_by_action(
      const std::vector<state::pull_tree::PullRef>& refs, const std::vector<const state::pull_tree::PullList*>& lists);
  // Each path with its file's name, the text after the last "/" (the whole path without one), as a
  // chat message attaches it.
  static std::vector<api::client::AttachedFile> pair_paths_with_names(const std::vector<std::string>& paths);
  void finish_start_tab_in_space(core::Result<records::TabSummary> outcome, const records::SpaceSummary& space,
                                 bool open, ui::Window& window, ui::Context<Sidebar>& cx);
  // A folder opened as a space of the workspace (none: the current one), into the group when
  // one is given.
  void create_space_from_folder(std::string folder, std::optional<std::string> workspace,
                                std::optional<std::string> group, ui::Window& window, ui::Context<Sidebar>& cx);
  // The background part of a new space from a folder: adds the space ("create" false: the host
  // decides what the text names), then moves it into the group when one is given; a refused move
  // leaves the space on the host, outside the group.
  static core::Result<records::Created> create_space_in_group(const api::client::Client& api, const std::string& folder,
                                                              const std::optional<std::string>& workspace,
                                                              const std::optional<std::string>& group);
  // The end of a new space made from a folder: a refusal is a notice with the error's own text;
  // a made space has the lists fetched again (here and in the workbench) and is offered its icon
  // under `display_name`.
  void finish_add_space(core::Result<records::Created> outcome, const std::string& display_name, ui::Window& window,
                        ui::Context<Sidebar>& cx);
  // The icon picker for a space just made, titled with its name.
  void open_space_icon_picker(const std::string& space_id, std::string display_name, ui::Window& window,
                              ui::Context<Sidebar>& cx);
  // The conversation's resume command on the clipboard, in the form of the host's launcher.
  void copy_resume_command(records::ConversationSummary conversation, ui::Window& window, ui::Context<Sidebar>& cx);
  // The resume command's background step: the host's preferences, whose launcher picks the form.
  static core::Result<records::Preferences> fetch_launcher_preferences(const api::client::Client& api);
  // The background steps of two confirmed removals: a queued heavy command stopped on the host,
  // and a host forgotten by this computer's registry (the app's, set up before any window).
  static core::Result<void> stop_heavy_command_in_background(const api::client::Client& api, const std::string& id);
  static core::Result<void> remove_host_in_background(const std::string& key);
  // The host's launcher preference in: the command goes to the clipboard (the seats form when the
  // host did not answer).
  void finish_copy_resume_command(const records::ConversationSummary& conversation,
                                  const core::Result<records::Preferences>& prefs, ui::Context<Sidebar>& cx);
  // Asks, then stops a running heavy command or takes a waiting one out of the queue.
  void confirm_heavy_command_stop(records::HeavyCommand command, ui::Window& window, ui::Context<Sidebar>& cx);
  // The stop or remove button of a heavy-queue row: the confirmation above for its entry.
  void ask_heavy_command(records::HeavyCommand command, ui::Window& window, ui::Context<Sidebar>& cx);
  void stop_heavy_command(std::string id, std::uint32_t pid, sidebar::HeavyStopKind kind, ui::Window& window,
                          ui::Context<Sidebar>& cx);
  // The host's answer to a stop: a failure is an alert and leaves the queue as it is; a success
  // drops the command's pid from the queue at once, before the next fetch lists it.
  void finish_heavy_command_stop(const core::Result<void>& outcome, std::uint32_t pid, sidebar::HeavyStopKind kind,
                                 ui::Window& window, ui::Context<Sidebar>& cx);
  std::optional<sidebar::HeavyCommandOwner> describe_heavy_command_owner(const records::HeavyCommand& command) const;
  // A stop is asked first ("Stop {}?"); a container's restart or start is sent at once.
  void request_process_action(state::running_rows::ProcessAction action, ui::Window& window, ui::Context<Sidebar>& cx);
  // Asks, then stops one running item a page names: a heavy command as its queue row does, a
  // process or a container in the words of its row on the listing page.
  void confirm_stop_running_item(
      const std::variant<records::HeavyCommand, records::RunningProcess, records::RunningContainer>& item,
      ui::Window& window, ui::Context<Sidebar>& cx);
  // The host call of the action; a failure shows as "Could not stop <name>: ..." (restart,
  // start), then the running lists are fetched again.
  void run_process_action(state::running_rows::ProcessAction action, ui::Window& window, ui::Context<Sidebar>& cx);
  // Asks the host what runs now rather than at the running loop's next turn (a page's Retry); the
  // answer is taken as the loop takes it, only while the sidebar lists the same workspaces.
  void reload_running(ui::Context<Sidebar>& cx);
  // A tab dropped on a tab row of its space: moved in the lists at once, then on the host.
  void drop_tab_on_tab_row(const std::vector<std::string>& tab_ids, const std::string& target_tab,
                           const std::string& space_id, const std::string& dragged, std::uint8_t side,
                           ui::Window& window, ui::Context<Sidebar>& cx);
  void keep_tab_open(std::string tab_id, ui::Window& window, ui::Context<Sidebar>& cx);
  // Close at once, or ask first while an agent in it works or is blocked.
  void close_tab_with_confirm(const records::TabSummary& tab, ui::Window& window, ui::Context<Sidebar>& cx);
  // The tab's rename prompt, through the sidebar's connection; a refusal becomes the notice "Tab
  // name not saved".
  void rename_tab_from_menu(const records::TabSummary& tab, ui::Window& window, ui::Context<Sidebar>& cx);
  // A row menu's "Close tab": asks first like every other close.
  void close_tab_from_menu(const records::TabSummary& tab, ui::Window& window, ui::Context<Sidebar>& cx);
  void close_pane_with_confirm(const std::string& tab_id, const records::PaneSummary& pane, ui::Window& window,
                               ui::Context<Sidebar>& cx);
  // A discovered folder made a space of the workspace shown (then opened), or a discovered
  // repository hidden or shown again; both scan the folders afresh afterwards.
  void open_discovered_folder(std::string path, ui::Window& window, ui::Context<Sidebar>& cx);
  // A click on a discovered repository's or worktree's row: that folder opened as a space.
  void open_discovered_row(const std::string& path, ui::Window& window, ui::Context<Sidebar>& cx);
  // A discovered repository's worktree as a row under it: its branch (else its folder's name),
  // opened as a space by a click, with the worktree's right-click menu.
  static ui::AnyElement render_discovered_worktree_row(const records::DiscoveredWorktree& worktree,
                                                       ui::Context<Sidebar>& cx);
  // The discovered section lists the hidden repositories too, or no longer.
  void toggle_show_hidden_discovered(ui::Context<Sidebar>& cx);
  void set_discovered_hidden(std::string path, bool hidden, ui::Window& window, ui::Context<Sidebar>& cx);
  // A discovered repository's right-click menu: "Open", "Hide" (or "Show again" for a hidden one,
  // which sends the opposite flag), a separator and "Copy path"; each entry keeps its own copy of
  // the path and reaches the sidebar through `sidebar` (nothing happens once it is gone).
  static std::vector<menu::MenuEntry> build_discovered_menu(const records::DiscoveredRepository& repository,
                                                            ui::WeakView<Sidebar> sidebar);
  // Their steps on the UI thread: each awaits its background half and hands the outcome, in the
  // sidebar's window, to its apply step (dropped when the sidebar or the window is gone).
  using DiscoveryWork = std::function<sidebar::discovered::DiscoveryOutcome()>;
  static ui::Task<> finish_discovered_open(tasks::ViewTask<Sidebar> task, DiscoveryWork work);
  static ui::Task<> finish_discovered_hide(tasks::ViewTask<Sidebar> task, DiscoveryWork work);
  // The applies: a refusal is a notice; an answer stores the fresh listing when one came, and an
  // opened folder's new space (by id) is refreshed into the lists and opened.
  void finish_open_repository(sidebar::discovered::DiscoveryOutcome outcome, ui::Window& window,
                                     ui::Context<Sidebar>& cx);
  void finish_hide_repository(sidebar::discovered::DiscoveryOutcome outcome, ui::Window& window,
                                     ui::Context<Sidebar>& cx);
  // "Split right" / "Split down" of a tab or pane row's menu: a shell beside the pane, through
  // the sidebar's connection; the tab then opens at the pane the split added.
  void split_pane_from_menu(const records::TabSummary& tab, const records::PaneSummary& pane,
                            records::SplitDirection direction, ui::Window& window, ui::Context<Sidebar>& cx);
  // What "Split right" and "Split down" of the pane's row run: the split, while the sidebar lives.
  static std::function<void(std::uint8_t, ui::Window&, ui::App&)> pane_row_split_callback(ui::WeakView<Sidebar> weak,
                                                                                          records::TabSummary tab,
                                                                                          records::PaneSummary pane);
  // The host's part of a split from a tab or pane row: POST "/api/tabs/{tab}/panes" with a plain
  // terminal beside the pane; the answer is the tab as it is now.
  static core::Result<records::TabSummary> post_split_pane_from_row(const api::client::Client& api,
                                                                    const std::string& tab_id,
                                                                    const std::string& pane_id,
                                                                    records::SplitDirection direction);
  // A refusal is an alert in the error's own words; else the lists are fetched again and the tab
  // opens at the first pane it did not have before (`before`), or at none.
  void finish_split_pane(core::Result<records::TabSummary> outcome, const std::vector<std::string>& before,
                    ui::Window& window, ui::Context<Sidebar>& cx);
  // Opens the conversation's space with the conversation to show, when the space is listed.
  void open_space_of_record(const records::ConversationSummary& conversation, ui::Context<Sidebar>& cx);
  // The click of a row or menu entry that stands for a conversation: its space opens with the
  // conversation shown, while the sidebar is there.
  static std::function<void(ui::Window&, ui::App&)> open_record_space(ui::WeakView<Sidebar> weak,
                                                                      records::ConversationSummary conversation);
  // One linked item under an opened pull request row: "pr-detail.{row key}.{index}".
  static ui::AnyElement render_pull_detail_row(const records::PullRequestSummary& pr, const std::string& row_key,
                                               const std::string& space_id, std::size_t index,
                                               const state::pull_tree::LinkedItem& item, ui::Context<Sidebar>& cx);
  // The hover text of a sidebar row: a heading and its detail under a rule on a small card, or
  // the heading alone as the row's plain tooltip when there is no detail.
  static ui::kit::TooltipBuilder make_row_hint(std::string title, std::string detail);
  // A terminal agent's row in the agents tab: its tool's logo with its status, its name, what it
  // is and where it was started, selected while its space shows at its tab.
  ui::AnyElement render_agent_tree_row(const records::ShellAgent& agent, std::string label, ui::Context<Sidebar>& cx);
  // A space group: its header holds the space (its icon and name, opening it on a click) and the caret of
  // the fold key "{prefix}.group.{space id}", `trailing` only while folded, over `rows` while
  // open, 1 px (zoomed) apart.
  ui::AnyElement render_space_group(const std::string& prefix, const records::SpaceSummary& space,
                                    std::optional<ui::AnyElement> trailing, std::vector<ui::AnyElement> rows,
                                    ui::Context<Sidebar>& cx);
  // What a folded listing still shows under `fold`: a space row for each space it keeps (the one
  // shown, those holding a pinned tab, and those above them), groups' spaces first; never a brain.
  std::vector<ui::AnyElement> render_space_tree(const records::SpaceListing& listing, const std::string& fold,
                                                ui::Context<Sidebar>& cx);
  // The ordering's input for the agents tab, one entry per agent in the order given: its key (a
  // conversation's id, a terminal agent's pane), the agent it hangs under (looked up through
  // `tabs`), its last activity (0 for a terminal agent) and its live status rank.
  static std::vector<state::agent_order::AgentOrderEntry> build_agent_order_entries(
      std::span<const sidebar::AgentRef> agents, const std::unordered_map<std::string, const records::TabSummary*>& tabs);
  // Opens the agent's space at its tab when the space is listed; nothing otherwise.
  void open_tree_row_space(const std::string& space_id, const std::string& tab_id, ui::Context<Sidebar>& cx);
  // The same for the first listed conversation of this exact id (a heavy command's agent); an id
  // the sidebar does not list opens nothing.
  void open_record_by_id(std::string_view id, ui::Context<Sidebar>& cx);
  // The drop target under a sidebar drag: set for `key` with a position, cleared for `key`
  // without one (another row's target is left alone); redraws only on a change.
  // `bounds`: where the target was drawn; a drop counts for it only while the pointer is there.
  void track_drop_hover(const std::string& key, std::optional<DropPosition> position, const ui::Bounds& bounds,
                        ui::Context<Sidebar>& cx);
  const std::optional<DropHover>& drop_hover() const { return drop_target_; }
  // A sidebar drag moving over the row of section `key`: the place it would take there, against
  // `order` as it was when the row was drawn (`drag` none: not a sidebar drag), set or cleared
  // as the drop target.
  void track_section_drag(const std::vector<std::string>& order, const std::string& key, const SidebarDrag* drag,
                          const ui::Bounds& bounds, ui::Point pointer, ui::Context<Sidebar>& cx);
  // The order of the spaces tab's titled sections, by key ("spaces" alone at first): a section
  // dragged onto another one's row takes the place before or after it when both are in it.
  const std::vector<std::string>& section_order() const { return section_order_; }
  void set_section_order(std::vector<std::string> order, ui::Context<Sidebar>& cx);
  // The right-click menu of the section row `key`: what its "+" offers for that key.
  std::vector<menu::MenuEntry> build_section_menu(std::string_view key, ui::Context<Sidebar>& cx);
  // One titled, foldable section: its row (title and caret, the "+" of its place), then `rows`
  // while it is open, or only `pinned` while it is closed. With `override_key` its open state is
  // that key in the open folders (closed until opened), else "section." + key not collapsed.
  // `create` stands for the key's own create menu; an empty one leaves the row without a "+".
  ui::Div render_section(
      std::string key, std::string title, std::vector<ui::AnyElement> rows, std::vector<ui::AnyElement> pinned,
      std::optional<std::string> override_key, ui::Context<Sidebar>& cx,
      std::optional<std::function<std::vector<menu::MenuEntry>(Sidebar&, ui::Context<Sidebar>&)>> create = std::nullopt);
  // What lands on the row of the section `key`: a section moves in the order, a group goes first
  // among the groups (on the host), a document leaves its folder for the top of the documents.
  void drop_on_section(const std::string& key, const SidebarDrag& item, DropPosition position, ui::Window& window,
                       ui::Context<Sidebar>& cx);
  // Opens the tab (at the pane, when given) in its space, when the space is listed.
  void open_space_by_id(const records::TabSummary& tab, const records::PaneSummary* pane, ui::Context<Sidebar>& cx);
  // The listed space of that id, opened as a click on its row would (no tab, pane or
  // conversation); an id no longer listed does nothing.
  void open_space_by_id(const std::string& space_id, ui::Context<Sidebar>& cx);
  // One pane of a tab's pane list with what its row shows of it: whether it is the current pane
  // and whether its agent is blocked.
  struct PaneRowEntry {
    const records::PaneSummary* pane = nullptr;
    bool current = false;
    bool blocked = false;
  };
  // A tab's label and one row per pane in the order its split layout places them; layout ids
  // without a pane record are skipped.
  struct TabPaneList {
    std::string label;
    std::vector<ui::AnyElement> rows;
  };
  TabPaneList tab_pane_list(ui::Context<Sidebar>& cx, const records::TabSummary& tab,
                                   const std::optional<std::string>& current_pane_id);
  // The rows of `entries`, in their order.
  std::vector<ui::AnyElement> build_pane_row(ui::Context<Sidebar>& cx, const records::TabSummary& tab,
                                                    const std::vector<PaneRowEntry>& entries);
  // A conversation's row ("conversation." + id): logo and status, the caller's label, its inbox
  // badge, context meter and step count (or the side text), and its request badges; a click opens
  // its space at its tab, and it carries its hover card.
  ui::Div render_conversation_row(const records::ConversationSummary& conversation, ui::AnyElement label,
                                  std::optional<std::string> side_text, ui::Context<Sidebar>& cx);
  // ---- The rows under a space (sidebar/tab_rows_render.cpp) ----
  // A split tab: its row ("tab." + id, unfolded under the same key) and, unfolded or selected, its pane rows.
  ui::AnyElement render_tab_row(const records::TabSummary& tab, const std::shared_ptr<const std::vector<std::string>>& ordered_ids, ui::Context<Sidebar>& cx);
  // A tab with one pane: the conversation's row when the sidebar knows it, else a pane-style row.
  ui::AnyElement render_single_pane_tab_row(const records::TabSummary& tab, const records::PaneSummary& pane, const std::shared_ptr<const std::vector<std::string>>& ordered_ids, ui::Context<Sidebar>& cx);
  // The branch row ("branch." + id) of a repository whose worktrees are listed under it, with the
  // tabs that run on its checkout under it; `kept_tabs`: what a folded parent still shows
  // (sidebar/branch_row_render.cpp).
  ui::AnyElement render_branch_row(const records::SpaceSummary& space, const std::string& branch, bool top_level, const SpaceListContext& list, const std::optional<std::vector<records::TabSummary>>& kept_tabs, ui::Context<Sidebar>& cx);
  ui::AnyElement render_space_row(const records::SpaceSummary& space, std::size_t depth, const SpaceListContext& list, const std::optional<sidebar::CollapsedSpaceRows>& kept, ui::Context<Sidebar>& cx);
  // The listing's blocks in the host's order (a group with its spaces, or a top-level space);
  // with `lazy`, those far out of sight stand in as empty boxes.
  std::vector<ui::AnyElement> render_group_blocks(const records::SpaceListing& listing, ui::Context<Sidebar>& cx, ui::LazyPass* lazy = nullptr);
  // A conversation of a sidebar list: its row, which (with a tab, not archived) drags as its
  // place and opens there in a new tab on a middle press or from its menu's "Open in new tab";
  // its right-click menu the conversation's.
  ui::AnyElement render_conversation_item(const records::ConversationSummary& conversation, ui::AnyElement label, std::optional<std::string> side_text, ui::Context<Sidebar>& cx);
  // A conversation's row offers, while hovered, what can be started in its space, when that space
  // is one of the sidebar's own listed spaces.
  ui::Div add_conversation_create_button(ui::Div row, const records::ConversationSummary& conversation, ui::Context<Sidebar>& cx);
  // A pointer move of a sidebar drag over the tab row keyed `key` (the tab `tab_id` of the space
  // `space_id`): the drop hover before or after it for another tab of the same space, cleared
  // (when it is this row's) otherwise.
  void track_tab_drag(const std::string& key, const std::string& tab_id, const std::string& space_id, const ui::DragMoveEvent<SidebarDrag>& e, ui::Context<Sidebar>& cx);
  // "Choose folder…", "New group…", "New workspace…".
  // "New terminal", "New space", "Choose folder…", "New group…".
  std::vector<menu::MenuEntry> build_new_item_menu(ui::Context<Sidebar>& cx);
  void prompt_rename_space(const records::SpaceSummary& space, ui::Window& window, ui::Context<Sidebar>& cx);
  void prompt_rename_group(std::string group_id, std::string name, ui::Window& window, ui::Context<Sidebar>& cx);
  void prompt_rename_branch(const records::SpaceSummary& space, ui::Window& window, ui::Context<Sidebar>& cx);
  void prompt_move_to_group(const records::SpaceSummary& space, std::string group_name, ui::Window& window, ui::Context<Sidebar>& cx);
  void confirm_delete_group(std::string group_id, std::string name, ui::Window& window, ui::Context<Sidebar>& cx);
  void confirm_remove_space(const records::SpaceSummary& space, ui::Window& window, ui::Context<Sidebar>& cx);
  // The trimmed name, when not empty, on every shown group or space with that id; redraws.
  void apply_rename(const std::string& id, const std::string& name, ui::Context<Sidebar>& cx);
  std::vector<ui::AnyElement> render_running_section(ui::Context<Sidebar>& cx);
  // The shown spaces in the sidebar's order, and beside each its family of labels (the space and
  // the spaces below it, by branch or name).
  struct RunningSpaces {
    std::vector<const records::SpaceSummary*> spaces;
    std::vector<state::agent_tree::SpaceLabelList> label_lists;
  };
  static RunningSpaces collect_running_spaces(const Sidebar& s);
  // Hands each entry of the Run tab's column (its key, its indent and how to build it) to the
  // section, which builds only those near sight.
  using RunEmit = std::function<void(const std::string& key, std::size_t indent, const std::function<ui::AnyElement()>&)>;
  static void render_run_rows(Sidebar& s, const std::vector<state::run_tree::RunRow>& rows,
                              const std::vector<const void*>& records, std::size_t depth, const RunEmit& emit,
                              ui::Context<Sidebar>& cx);
  // The Run tab's rows of one thing each. A process row carries its worker rows below it while
  // they are unfolded.
  static ui::AnyElement render_process_row(Sidebar& s, const records::RunningProcess& p, const records::SpaceSummary& space,
                                           std::size_t depth, std::optional<std::string> secondary, ui::Context<Sidebar>& cx);
  static ui::AnyElement render_worker_row(Sidebar& s, const records::RunningWorker& w, std::size_t depth,
                                          ui::Context<Sidebar>& cx);
  static ui::AnyElement render_container_row(Sidebar& s, const records::RunningContainer& c,
                                             const records::SpaceSummary& space, std::optional<std::string> secondary,
                                             ui::Context<Sidebar>& cx);
  static ui::AnyElement render_build_row(Sidebar& s, const records::RunningBuild& b, const records::SpaceSummary& space,
                                         std::optional<std::string> secondary, std::size_t depth, ui::Context<Sidebar>& cx);
  // What a running row's menu lists, built when it opens from the sidebar's listing at that moment
  // (rows are rebuilt on every render, menus rarely opened).
  using RunningMenuMaker = std::function<std::vector<menu::MenuEntry>(ui::App&, const Sidebar&, ui::WeakView<Sidebar>)>;
  // The running row drawn as a tree row, with that menu on a secondary click.
  static ui::AnyElement finish_running_row(ui::App& app, sidebar::TreeRow row, ui::WeakView<Sidebar> weak,
                                           RunningMenuMaker make);
  // A running row menu's "Open agent" entry: opens the agent's tab in its space; its detail is the
  // status of the agent's conversation when the window knows it.
  static menu::MenuEntry make_open_agent_entry(ui::App& app, std::string agent_id, std::string space_id,
                                               ui::WeakView<Sidebar> weak);
  // ---- Menus and the dialogs their entries open (sidebar/sidebar_menus.cpp) ----
  // The row with a "+" (`id`) at its right end, seen while the pointer is over the row's hover
  // group, that opens the space's "new" entries under it ("Create in " + `place`). With a
  // `right_offset` above 0 the hovered row's right end moves left by that much (times the zoom).
  static ui::Div add_create_in_button(ui::Div row, const std::string& hover_group, std::string id, const records::SpaceSummary& space, const std::string& place, float right_offset, ui::Context<Sidebar>& cx);
  // The clickable caret ("caret." + `key`) that opens and closes the collapse key: a 20 box that
  // reaches 4 into the space before it, the caret open or turned back, the control-active fill
  // under the pointer. Its click is its own: the row under it does not see it.
  static ui::Div render_caret_toggle(std::string key, bool open, ui::Context<Sidebar>& cx);
  // What runs in a pane: the agent's logo with its status, the file's icon, or a terminal.
  ui::AnyElement render_pane_glyph(const records::PaneSummary& pane, ui::Hsla badge_color,
                                   std::optional<ui::BadgeHover> hover, ui::Context<Sidebar>& cx);
  // "done/total" of the steps of the pane's conversation; none without a known conversation or
  // without steps.
  std::optional<ui::AnyElement> render_step_progress(const records::PaneSummary& pane, ui::Context<Sidebar>& cx);
  // One pane of a split tab: its conversation's row when the sidebar knows it, else a row of its
  // own ("pane." + id).
  ui::AnyElement render_pane_row(const records::TabSummary& tab, const PaneRowEntry& entry, ui::Context<Sidebar>& cx);
  // A group's visible spaces, one top-level row each in list order, nothing kept.
  std::vector<ui::AnyElement> render_space_rows(std::span<const records::SpaceSummary* const> spaces,
                                                const SpaceListContext& list, ui::Context<Sidebar>& cx);
  // The row of each of the space's child spaces, one level below `depth`, in order.
  std::vector<ui::AnyElement> render_child_space_rows(const records::SpaceSummary& space, std::size_t depth,
                                                      const SpaceListContext& list, ui::Context<Sidebar>& cx);
  // One row per tab with panes, by number; with a filter only the tabs it names.
  std::vector<ui::AnyElement> render_space_tab_rows(const std::vector<records::TabSummary>& tabs,
                                                    const std::optional<std::vector<records::TabSummary>>& filter,
                                                    ui::Context<Sidebar>& cx);
  // The rows of the entries whose tab is listed, in entry order (every entry with no list): a
  // pane-style row for a tab with one pane, a split row otherwise. `ordered_ids` are the tabs a
  // drop on a row reorders, one list the rows share.
  std::vector<ui::AnyElement> build_listed_tab_rows(const std::vector<sidebar::TabRow>& entries,
                                                    const std::optional<std::vector<records::TabSummary>>& listed,
                                                    const std::shared_ptr<const std::vector<std::string>>& ordered_ids,
                                                    ui::Context<Sidebar>& cx);
  // The row of an entry that shows a tab and its only pane as one row.
  ui::AnyElement build_tab_pair_row(const records::TabSummary& tab, const records::PaneSummary& pane,
                                    const std::shared_ptr<const std::vector<std::string>>& ordered_ids, ui::Context<Sidebar>& cx);
  // The row of an entry that shows a tab alone (a split tab, its panes under it).
  ui::AnyElement build_tab_row(const records::TabSummary& tab, const std::shared_ptr<const std::vector<std::string>>& ordered_ids,
                               ui::Context<Sidebar>& cx);
  // The entries of a tab or pane row's menu, after the row target's own.
  static std::vector<menu::MenuEntry> build_tab_row_menu(const records::TabSummary& tab, ui::WeakView<Sidebar> weak);
  // A menu with the tab's section at the top: the tab's label, "Keep open" for a preview tab or its
  // two splits beside the pane, "Rename tab…", "Copy tab ID" and "Close tab"; then a separator,
  // `heading` and the `further` entries of the row the menu belongs to.
  static std::vector<menu::MenuEntry> build_tab_section_menu(const records::TabSummary& tab,
                                                             const records::PaneSummary& pane, std::string heading,
                                                             std::vector<menu::MenuEntry> further,
                                                             ui::WeakView<Sidebar> weak);
  // `menu` unchanged when the conversation shows in no listed tab (`at`); else the tab's section
  // above it, the menu under the name of the tab's space.
  static std::vector<menu::MenuEntry> add_tab_pane_menu_entries(
      std::vector<menu::MenuEntry> menu, const Sidebar& sidebar,
      const std::optional<std::pair<records::TabSummary, records::PaneSummary>>& at, ui::WeakView<Sidebar> weak);
  static std::vector<menu::MenuEntry> add_close_pane_entry(std::vector<menu::MenuEntry> entries,
                                                           const records::TabSummary& tab,
                                                           const records::PaneSummary& pane, ui::WeakView<Sidebar> weak);
  // The pointer entered or left a row with a preview (its hover key).
  void set_hovered_row(const std::string& key, bool entered, ui::Context<Sidebar>& cx);
  // A press on a row with a preview, or Escape anywhere in the window: the preview goes at once.
  void dismiss_hover_card(ui::Context<Sidebar>& cx);
  // The end of a hover delay for `key` (the hide delay, or the show delay): an open that is still
  // pending shows, a close that is still pending hides and records the close time; a late delay
  // changes nothing.
  void finish_hover_card_timer(bool hide, const std::string& key, ui::Context<Sidebar>& cx);
  const sidebar::HoverCardState& hover_card() const { return hover_card_; }
  // The row of one agent with its card, shown beside it once the pointer rests on it (the
  // preview's timing) under the row's `key`; a press on the row closes it, the wheel over it
  // scrolls the card's steps.
  ui::Div attach_row_hover_card(ui::Div row, const records::ConversationSummary& conversation, const std::string& key,
                                std::optional<std::string> footer, ui::Context<Sidebar>& cx);
  // The label of a single agent's row: its tab's label (the space text when the tab has none),
  // then the space text in small faint type, which gives way first, unless it is the label itself.
  static std::vector<ui::AnyElement> render_pane_label(const records::TabSummary& tab, const std::string& space_text,
                                                       ui::App& app);
  // The pull requests a space row shows: its branch's own, then those the single agent of `pane`
  // opened (when the sidebar holds its conversation).
  std::vector<records::PullRequestBadge> collect_space_pull_rows(const records::SpaceSummary& space,
                                                                 const records::PaneSummary* pane) const;
  // The state of the list tab `index`'s entry in the tab strip's menu, asked at each drawing: (shown,
  // locked while hiding it would leave fewer than two of the four shown); with nothing hidden, all
  // shown and free; with the sidebar gone, unchecked and off.
  static menu::EntryState section_entry_state(const ui::WeakView<Sidebar>& sidebar, std::size_t index, ui::App& app);
  // The row dragged as what `target` opens (a page, or a place in a space's workbench), with the
  // page-link ghost; a target with no page form leaves the row as it is.
  static ui::Div make_row_draggable(ui::Div row, const NavTarget& target);
  // The row dragged as `item`, with the sidebar's drag ghost as its preview.
  static ui::Div make_drag_source(ui::Div row, SidebarDrag item, ui::Context<Sidebar>& cx);
  // A tab row as a tab drag source and a drop target for the other tabs (`drop_tab_on_tab_row`,
  // with its space's tabs in `ordered_ids`), with its indicator.
  ui::Div add_tab_drag_and_drop(ui::Div row, const records::TabSummary& tab, const std::shared_ptr<const std::vector<std::string>>& ordered_ids,
                                ui::Context<Sidebar>& cx);

  // ---- What the window's commands start (root_requests.cpp) ----
  // A new tab in the current listing's first brain space, by the remembered start mode: 0 an
  // agent tab, 1 an agent tab in chat mode, 2 ask which agent first (every use loads the agents
  // afresh).
  void start_new_tab_by_mode(ui::Window& window, ui::Context<Sidebar>& cx);
  // For the third start mode, unless a load is under way: the host's agent options, loaded in the
  // background, then handed to `ask_which_agent`. A failed load says so in a notice.
  void request_agent_options(ui::Window& window, ui::Context<Sidebar>& cx);
  // Shows the choice of agent over the loaded options; the root view, which owns the window's
  // dialogs, fills it in.
  std::function<void(records::AgentOptionsCatalog, ui::Window&, ui::App&)> ask_which_agent;
  // A scratch space the host makes (with its first tab), opened at once.
  void start_draft_space(std::optional<std::string> workspace, std::optional<std::string> folder, ui::Window& window,
                         ui::Context<Sidebar>& cx);
  // A draft space kept as a space of its own, or folded into the space its folder already is; the
  // space then opens. Neither is announced as a closed draft.
  void keep_draft_folder(std::string space_id, ui::Window& window, ui::Context<Sidebar>& cx);
  void adopt_draft_into_existing(std::string space_id, ui::Window& window, ui::Context<Sidebar>& cx);
  // The draft space dropped on the host; the lists follow through the common completion.
  void discard_draft(std::string space_id, ui::Window& window, ui::Context<Sidebar>& cx);
  // A terminal tab in the space, opened once made.
  void create_terminal_tab_in_space(const records::SpaceSummary& space, ui::Window& window, ui::Context<Sidebar>& cx);
  // The words for the space's change requests: its forge's (found by the group of the space or of
  // a request checked out in it), else those chosen over every listed group; studio mode's words
  // keep the forge's number sign.
  wording::RequestWording request_wording_for_space(std::string_view space_id) const;
  // The host fetches the space's requests now; the sidebar's request lists follow either way.
  void refresh_space_pull_requests(std::string space_id, ui::Window& window, ui::Context<Sidebar>& cx);
  // One workspace's share of the sidebar's lists, on the background executor: its listing, its
  // documents, its vault folder ("@" + id, named after the workspace). None when the call fails:
  // the failure is dropped, so that the other workspaces still show.
  static std::optional<sidebar::WorkspaceListing> fetch_workspace_listing(const api::client::Client& api,
                                                                          const std::string& workspace_id);
  static std::optional<sidebar::WorkspaceDocuments> fetch_workspace_documents(const api::client::Client& api,
                                                                              const std::string& workspace_id);
  // The free terminals, the integration batches and the home directory: each fetch drops the
  // host call's error into an absent answer, which its apply step leaves the held value alone for.
  static std::optional<std::vector<records::FreeTerminal>> fetch_free_terminals(sidebar::SidebarWorkspaceScope,
                                                                                const api::client::Client& api);
  static bool apply_free_terminals(Sidebar& sidebar, const sidebar::SidebarShown&,
                                   std::optional<std::vector<records::FreeTerminal>> answer);
  // Every workspace is asked even after a failure; any failure fails the whole answer.
  static std::optional<std::vector<records::IntegrationBatch>> fetch_integration_batches(
      sidebar::SidebarWorkspaceScope scope, const api::client::Client& api);
  static bool apply_integration_batches(Sidebar& sidebar, const sidebar::SidebarShown&,
                                        std::optional<std::vector<records::IntegrationBatch>> answer);
  static std::optional<std::string> fetch_home_dir(sidebar::SidebarWorkspaceScope, const api::client::Client& api);
  static bool apply_home_dir(Sidebar& sidebar, const sidebar::SidebarShown&, std::optional<std::string> answer);
  // What is running: one workspace's listing, or every workspace's joined in order.
  static core::Result<records::RunningListing> fetch_running(sidebar::SidebarWorkspaceScope scope,
                                                             const api::client::Client& api);
  static bool apply_running(Sidebar& sidebar, const sidebar::SidebarShown& shown,
                            core::Result<records::RunningListing> answer);
  static std::optional<records::VaultEntry> fetch_workspace_vault_folder(const api::client::Client& api,
                                                                  std::pair<std::string, std::string> workspace);
  // The first two for each workspace in order, the ones that failed left out.
  static std::vector<sidebar::WorkspaceListing> fetch_spaces_by_workspace(const api::client::Client& api,
                                                                          std::span<const std::string> workspace_ids);
  static std::vector<sidebar::WorkspaceDocuments> fetch_documents_by_workspace(
      const api::client::Client& api, std::span<const std::string> workspace_ids);
  // What each of those actions asks of the host, on the background executor, once.
  static core::Result<records::Created> post_keep_draft(const api::client::Client& api, const std::string& space_id);
  static core::Result<records::Created> post_adopt_draft(const api::client::Client& api, const std::string& space_id);
  static core::Result<records::DraftStarted> post_draft_space(const api::client::Client& api,
                                                              const std::optional<std::string>& workspace,
                                                              const std::optional<std::string>& folder);
  static core::Result<records::TabSummary> post_terminal_tab(const api::client::Client& api, const std::string& space_id);
  static core::Result<records::FreeTerminal> post_free_terminal(const api::client::Client& api);
  static core::Result<records::FreeTerminalSpace> post_free_terminal_space(const api::client::Client& api,
                                                                           const std::string& terminal_id,
                                                                           const std::optional<std::string>& workspace);
  static core::Result<records::RefreshedPullRequests> post_pull_request_refresh(const api::client::Client& api,
                                                                                const std::string& space_id);
  // And the step each takes on the answer, in the window the action started in. A refusal changes
  // nothing here, except that a pull-request refresh reloads the requests in every case.
  void finish_keep_draft_space(core::Result<records::Created> made, ui::Window& window, ui::Context<Sidebar>& cx);
  void finish_open_existing_space(core::Result<records::Created> made, ui::Window& window, ui::Context<Sidebar>& cx);
  void finish_start_draft_space(core::Result<records::DraftStarted> started, ui::Window& window, ui::Context<Sidebar>& cx);
  void finish_new_tab_in_space(core::Result<records::TabSummary> made, const records::SpaceSummary& space,
                               ui::Window& window, ui::Context<Sidebar>& cx);
  void finish_create_free_terminal(core::Result<records::FreeTerminal> made, ui::Window& window, ui::Context<Sidebar>& cx);
  void finish_make_terminal_a_space(core::Result<records::FreeTerminalSpace> made, ui::Window& window,
                                  ui::Context<Sidebar>& cx);
  void finish_space_pull_request_refresh(core::Result<records::RefreshedPullRequests> answer, const std::string& wording,
                                   ui::Window& window, ui::Context<Sidebar>& cx);
  // A group header's right-click menu: a new space in it, moves, rename, icon and its removal.
  std::vector<menu::MenuEntry> build_group_menu(const records::GroupListing& group, ui::Context<Sidebar>& cx);
  // A space row's right-click menu: its draft, create, repository, move, rename and icon entries,
  // "Copy path", and its removal (`top_level`: shown directly in a group or among the ungrouped).
  std::vector<menu::MenuEntry> build_space_menu(const records::SpaceSummary& space, bool top_level,
                                                const std::string& group_name, ui::Context<Sidebar>& cx);
  // The space's "new" entries: New conversation and New terminal in it.
  static std::vector<menu::MenuEntry> add_space_create_entries(const records::SpaceSummary& space,
                                                               ui::WeakView<Sidebar> weak);
  // "Change icon…" (the icon picker, saved on the host by the owner's kind: 0 group, 1 space,
  // 2 host, 3 workspace) and, for a custom icon, "Reset icon"; after either the sidebar fetches
  // its lists again. Shared by groups, spaces and workspaces.
  static void add_icon_entries(std::vector<menu::MenuEntry>& entries, entity_icon::IconIdentity identity,
                               std::uint8_t owner_kind, std::string id, bool custom, const ui::WeakView<Sidebar>& weak);
  // What the all-workspaces header's plus offers for its workspace: a conversation in its brain
  // space (when it has one), a new space, a space from a folder, a group.
  std::vector<menu::MenuEntry> build_create_menu(const std::string& workspace, ui::Context<Sidebar>& cx) const;
  // "Change icon…", and "Reset icon" for a picture or drawn icon of its own, for a workspace.
  std::vector<menu::MenuEntry> build_workspace_icon_entries(const std::string& workspace, ui::WeakView<Sidebar> weak) const;
  // The "New space" and "New group" prompts for the workspace given (none: the current one).
  // `group`: its id and name, the group the new space goes into.
  void prompt_new_space(std::optional<std::pair<std::string, std::string>> group, std::optional<std::string> workspace,
                        ui::Window& window, ui::Context<Sidebar>& cx);
  void prompt_new_group(std::optional<std::string> workspace, ui::Window& window, ui::Context<Sidebar>& cx);
  // The "Create workspace" prompt; the workspace made becomes the current one.
  void prompt_create_workspace(ui::Window& window, ui::Context<Sidebar>& cx);
  // The pull requests fetched again now, outside their loop's period (the host said they changed).
  // Asked by the user, the host fetches them anew from the forges; a press while one runs does
  // nothing, and a failure stays shown above the last lists until a later load succeeds.
  void refresh_pull_requests(ui::Context<Sidebar>& cx, bool forced = false);
  // The refresh's answer for the workspaces it asked about (`workspaces`): dropped when the sidebar
  // shows other workspaces meanwhile; a list replaces the groups and clears the refresh's error, a
  // failure of the user's refresh is told above the groups kept, another's is dropped.
  void apply_pull_request_refresh(core::Result<std::vector<records::PullRequestGroup>> answer, bool forced,
                                  const std::vector<std::optional<std::string>>& workspaces, ui::Context<Sidebar>& cx);
  // The workspaces a refresh asks about, in order: every listed one in all-workspaces mode, else
  // the current one (none: the call names no workspace).
  static std::vector<std::optional<std::string>> refresh_workspace_list(const SidebarWorkspaceScope& scope);
  // The options of a sort chooser: the labels alone, in order; the chooser names each segment
  // "<prefix>-" and its label in lower case with "-" for spaces ("agents-sort-by-state").
  static std::vector<ui::SegmentItem> make_sort_options(const std::vector<std::string_view>& labels);
  // The requests of the listed spaces in each action rank (review, attention, ready, waiting,
  // others, merged this week); none until the requests loaded, or while loading them failed.
  std::optional<state::pull_tree::PullRequestCounts> count_pull_requests_by_rank() const;
  // "1 to review · 3 failing", or "Nothing needs you"; none while the counts are none.
  std::optional<std::string> describe_pull_request_needs() const;
  // The shown spaces' groups of `groups`, in the sidebar's order of the spaces (each space's first).
  std::vector<const records::PullRequestGroup*> select_shown_pull_groups(
      const std::vector<records::PullRequestGroup>& groups) const;
  // The order of the requests held, when it is made already (none while it is on its way).
  const sidebar::PullOrder* current_pull_order() const;
  // The last order made, of the requests held or of those they replaced, until the new one is in.
  const sidebar::PullOrder* last_pull_order() const { return pull_order_.get(); }
  // Makes the order of the requests held when it is missing or out of date: at once for a short
  // list, on the background pool for a long one (the sidebar renders again once it is in).
  void order_pull_requests(ui::Context<Sidebar>& cx);
  // The states of the requests a conversation names, as the loaded requests know them.
  std::vector<records::PullRequestBadge> linked_pull_request_states(const records::ConversationSummary& conversation) const;
  // The running listing as it stands, for a page of its own: nothing before it loads, why it
  // failed in the user's words ("the host's answer could not be read"), or a copy of the listing.
  using RunningSnapshot = std::variant<std::monostate, std::string, records::RunningListing>;
  RunningSnapshot running_snapshot() const;
  // What runs in the shown spaces (the program's own processes, stopped containers and queued
  // builds left out); 0 until the running listing is loaded.
  std::size_t count_running_items() const;
  // A free terminal made on the host and opened.
  void create_free_terminal(ui::Window& window, ui::Context<Sidebar>& cx);

  // ---- Per-workspace document folders (sidebar/workspace_folders.cpp) ----
  // The folders of each workspace in view, built from its documents: every loaded workspace's
  // while the sidebar shows all of them, else only the current one's.
  std::vector<sidebar::WorkspaceFolderPair> workspace_folder_entries() const;
  // Appends the folder's row: its key, its name ("Documents" for a workspace's root folder), the
  // depth, and what lies directly inside it.
  void make_folder_row(const sidebar::DocumentFolder& folder, std::size_t depth, std::vector<sidebar::FolderRow>& rows) const;
  // Per workspace: its name (its id when the map has none), its folder rows (the root folder, then
  // the saved order's keys or the groups' and named folders' keys, each tree depth-first) and its icon.
  std::vector<sidebar::WorkspaceFolderRows> build_workspace_folder_rows(
      std::span<const sidebar::WorkspaceFolderPair> pairs, const std::map<std::string, std::string>& names) const;
  // Per workspace: its id, its name in `workspaces` (empty when it is not there) and all its folders
  // in one flat list, the groups' trees first.
  std::vector<sidebar::WorkspaceFolderList> collect_workspace_folders(
      std::span<const sidebar::WorkspaceFolderPair> pairs, std::span<const records::WorkspaceSummary> workspaces) const;

  // ---- The documents view and its tree (sidebar/documents_view.cpp, documents_tree.cpp,
  // documents_actions.cpp) ----
  // The spaces tab shows the documents view instead of its navigation list and spaces.
  bool documents_view_open() const { return documents_view_; }
  void open_documents_view(ui::Context<Sidebar>& cx);
  void close_brain_view(ui::Context<Sidebar>& cx);
  // The sidebar's copy of the documents: one list per loaded workspace, in the host's order.
  const std::vector<sidebar::WorkspaceDocuments>& documents() const { return document_groups; }
  // The conversations and terminal agents of the brain spaces in view, with their counts; made
  // again only when a list they are made of was replaced.
  const sidebar::documents::BrainAgents& collect_brain_agents() const;
  // "New document" and "New folder" for the workspace (none: the current one) inside `parent`
  // (none: the top level); empty without a workspace.
  std::vector<menu::MenuEntry> build_new_document_menu(std::optional<std::string> workspace,
                                                       std::optional<std::string> parent,
                                                       ui::WeakView<Sidebar> weak) const;
  // The general create entries: "New conversation", "New terminal", then the documents' own for
  // the workspace's top level.
  std::vector<menu::MenuEntry> add_create_entries(ui::WeakView<Sidebar> weak) const;
  // The right-click menu of a document or folder row.
  std::vector<menu::MenuEntry> build_document_menu(const records::DocumentEntry& entry, ui::WeakView<Sidebar> weak) const;
  // The groups and spaces of a workspace whose listing the sidebar holds.
  sidebar::documents::LinkTargets link_targets_of_workspace(std::string_view workspace_id) const;
  // Copies for the pages and the palette: a workspace's documents and link targets, the documents
  // that link a space (in the workspaces shown), one palette entry per document.
  sidebar::documents::WorkspaceDocumentContext workspace_document_context(std::string_view workspace_id) const;
  std::vector<sidebar::documents::LinkedDocument> documents_linked_to_space(std::string_view space_id) const;
  std::vector<sidebar::documents::DocumentPaletteEntry> document_palette_entries() const;
  // The documents section's rows: the current workspace's tree, or in the all-workspaces mode one
  // foldable group per workspace with documents; "No documents yet." when there is nothing.
  std::vector<ui::AnyElement> render_documents_section(ui::Context<Sidebar>& cx);
  std::vector<ui::AnyElement> render_workspace_documents(const std::string& workspace_id, ui::Context<Sidebar>& cx);
  // The rows of one level from `cursor` on, each with the shown rows under it; consumes the level
  // (at most `at_most` rows of it).
  std::vector<ui::AnyElement> render_document_subtree(const std::vector<order::document_tree::ShownRow>& rows,
                                                      std::size_t& cursor, std::size_t depth, ui::Context<Sidebar>& cx,
                                                      std::size_t at_most = SIZE_MAX);
  // One document or folder row: icon, title, caret, link badge, click, drag and drop, menu.
  ui::AnyElement render_document_row(const records::DocumentEntry& entry, bool open, ui::Context<Sidebar>& cx);
  // A folder opens or closes (the folds are saved); a document's page opens.
  void click_document_row(const std::string& id, bool folder, ui::Context<Sidebar>& cx);
  // Each change shows in the copy at once, goes to the host, and the workspace's documents are
  // read again; a refused change shows "Document change not saved" and the host's list comes back.
  void toggle_document_link(const std::string& document_id, const records::DocumentLink& link, ui::Window& window,
                            ui::Context<Sidebar>& cx);
  void move_document(const std::string& moved, std::optional<std::string> target, sidebar::documents::DocumentDropPosition position,
                     ui::Window& window, ui::Context<Sidebar>& cx);
  void delete_document(std::string workspace_id, std::string document_id, ui::Window& window, ui::Context<Sidebar>& cx);
  // The confirmed deletion: the document and everything below it leave the list at once (and the
  // page of one of them gives way to home), then the host is told and the list read again.
  void delete_document_with_subtree(std::string workspace_id, std::string document_id, ui::Window& window,
                                    ui::Context<Sidebar>& cx);
  void reload_documents(std::string workspace_id, ui::Window& window, ui::Context<Sidebar>& cx);
  // The one UI step of every document change: awaits the change's background step, then, in the
  // sidebar's window, applies its outcome (no longer pending, a refusal told, the host's list read
  // after it stored for its workspace).
  static ui::Task<> finish_document_change(ui::BackgroundTask<sidebar::documents::DocumentChangeOutcome> step,
                                           tasks::ViewTask<Sidebar> window);
  // What that step does with the answer, in the sidebar's window. A workspace no longer among the
  // groups takes nothing.
  void apply_document_change_outcome(sidebar::documents::DocumentChangeOutcome outcome, ui::Window& window,
                                     ui::Context<Sidebar>& cx);
  // The UI half of "New document": the made document, or why not, to `apply_created_document`.
  void finish_document_create(core::Result<records::DocumentEntry> made, const std::string& workspace_id,
                              ui::Window& window, ui::Context<Sidebar>& cx);
  // What a document row does with a drop on it: a dragged document moves beside or into it.
  void drop_on_document_row(const std::string& row_id, const SidebarDrag& item,
                            sidebar::documents::DocumentDropPosition position, ui::Window& window,
                            ui::Context<Sidebar>& cx);
  // A folder asks its name first; a document is made untitled, then selected and opened.
  void create_document_or_folder(std::string workspace_id, std::optional<std::string> parent, bool folder,
                                 ui::Window& window, ui::Context<Sidebar>& cx);
  void apply_created_document(core::Result<records::DocumentEntry> made, const std::string& workspace_id,
                              ui::Window& window, ui::Context<Sidebar>& cx);
  void confirm_delete_document(const records::DocumentEntry& entry, ui::Window& window, ui::Context<Sidebar>& cx);
  void prompt_rename_document(const records::DocumentEntry& entry, ui::Window& window, ui::Context<Sidebar>& cx);

  // ---- The footer's notices (sidebar/update_notice.cpp, sidebar/heavy_dialog.cpp) ----
  // A click on the update notice: install, open the release page, copy the installer's command,
  // restart the host or this app, by the notice's kind.
  void act_on_update_notice(const sidebar::UpdateNotice& notice, ui::Window& window, ui::Context<Sidebar>& cx);
  // An update action that failed: the status loop may store its answers again, and the error is
  // told in an alert, in its own words.
  void fail_update_action(const core::AppError& error, ui::Window& window, ui::Context<Sidebar>& cx);
  // An update action's error, in its own words, in an alert; nothing else changes.
  static void show_update_error(const core::AppError& error, ui::Window& window);
  // The heavy commands running and waiting, in a dialog that follows the sidebar's copy.
  void open_heavy_queue_dialog(ui::Window& window, ui::Context<Sidebar>& cx);

  // ---- Custom icon pictures (sidebar/icon_images.cpp) ----
  // The picture standing for a space: its own, else its nearest enclosing space's; none without.
  sidebar::IconImage find_space_icon_image(std::string_view space_id) const;
  // The picture fetched for the workspace's icon ("workspace:" + its id), when there is one.
  sidebar::IconImage find_workspace_icon_image(std::string_view workspace_id) const;
  // The (id, name) of each space enclosing `space_id` in the shown listings, from the top-level one
  // down to its parent; empty for a top-level space, one not shown, or no listing at all.
  std::vector<std::pair<std::string, std::string>> space_ancestors(std::string_view space_id) const;
  // What an entity's icon is drawn from: the host's appearance, the cached picture and the kind.
  // A workspace not in the list has no appearance and no name; a group not shown no appearance; a
  // draft space is drawn as the terminal it is.
  entity_icon::IconIdentity describe_workspace_identity(std::string_view workspace_id) const;
  entity_icon::IconIdentity describe_group_identity(std::string_view group_id, std::string name) const;
  entity_icon::IconIdentity describe_space_identity(const records::SpaceSummary& space) const;
  // The row model of a tab or pane entry: the label is `prefix` + " · " + `title` (the title
  // alone without a prefix); with a tab, a pane that shows no file and names a listed
  // conversation gives that conversation, any other pane the label with its parts.
  SpaceRowModel describe_space_row(const records::TabSummary* tab, const records::PaneSummary* pane,
                                   const std::optional<std::string>& prefix, const std::string& title) const;
  // A space's icon beside its group of pull requests or running items: its loaded picture, else
  // the kind's icon.
  ui::AnyElement render_space_icon(const records::SpaceSummary& space, ui::App& app) const;
  const sidebar::IconImages& icon_images() const { return icon_images_; }
  // After a workspace pass: the cache pruned (when the spaces answered) and the pictures still to
  // fetch; `store_custom_icon_image` keeps one fetched.
  std::vector<sidebar::IconImageJob> take_icon_jobs();
  void store_custom_icon_image(const sidebar::IconImageJob& job, sidebar::IconImage image, ui::Context<Sidebar>& cx);

  // ---- Agent statuses seen at the last fetch ----
  // Takes the statuses of the shown agents as the new snapshot (the first look only records).
  void refresh_status_snapshot();
  const sidebar::StatusSnapshot& status_snapshot() const { return status_snapshot_; }
  // Copies of the agents of the shown spaces: what the agents tab lists and counts.
  sidebar::AgentEntries collect_agent_entries() const;
  // The same agents, in the same order, pointing into the sidebar's lists instead of copying
  // them: what a render reads, valid until the lists are replaced.
  std::vector<sidebar::AgentRef> collect_shown_agents() const;
  // The ids of the spaces shown now (made again when the listings or the mode changed).
  const std::shared_ptr<const std::unordered_set<std::string>>& shown_space_ids() const;
  // The conversations by id, made again the first time it is asked for after the list is
  // replaced: the rows of every render look their panes' conversations up in it.
  const sidebar::ConversationIndex& conversation_index() const;
  // The top-level blocks of one of the sidebar's listings, made the first time a render asks for
  // them after a pass replaced the listings (they point into them).
  const sidebar::ListingBlocks& listing_blocks(const records::SpaceListing& listing) const;
  // The ids of the drafts seen at the last refresh (id to folder) that left: a folder is known,
  // the id is in neither set (still listed; recorded by the sidebar's own actions).
  static std::vector<std::string> collect_vanished_keys(const std::unordered_map<std::string, std::string>& previous,
                                                        const std::set<std::string>& listed,
                                                        const std::set<std::string>& leave_out);
  // The folders of those drafts (`collect_vanished_keys`), in the map's order: what the refresh
  // announces, sorted, as `DraftSpaceClosed`.
  static std::vector<std::string> collect_closed_drafts(const std::unordered_map<std::string, std::string>& previous,
                                                        const std::set<std::string>& listed,
                                                        const std::set<std::string>& leave_out);
  // Whether one draft seen at the last refresh (id, folder) has left: its folder is known and its
  // id is in neither set.
  static bool is_vanished_draft(const std::set<std::string>& listed, const std::set<std::string>& leave_out,
                                const std::pair<const std::string, std::string>& draft);
  // The (space, tab) references that still name a tab: one whose space is not among `listed`
  // (searched with its child spaces, depth first) stays, as does one whose space still has that
  // tab; one whose space lost the tab goes.
  static std::vector<records::Pin> keep_live_tab_refs(std::span<const records::Pin> refs,
                                                      std::span<const records::SpaceSummary> listed);
  // The pins after a render (`sidebar/detail/tab_pins.hpp`): only folded containers keep pins; a
  // pin goes when its tab left a space the container still holds; the tab shown joins the pins of
  // every folded container that holds it; a container that cannot be found (unknown key, listing
  // not loaded) keeps its pins.
  static std::map<std::string, std::vector<records::Pin>> refresh_tab_pins(
      const std::map<std::string, std::vector<records::Pin>>& stored, const std::set<std::string>& collapsed,
      std::span<const std::pair<std::string, const records::SpaceListing*>> entries,
      const std::optional<records::Pin>& selected);

  // ---- List choices kept in the client layout ----
  // The grouping controls' options: the agents by state (0) or by space (1), the pull requests by
  // action (0) or by space (1), what runs by space (0) or by kind (1). The same option again still
  // stores and repaints.
  void choose_agent_grouping(std::size_t index, ui::Context<Sidebar>& cx) {
    agents_by_space_ = index == 1;
    cx.notify();
  }
  void choose_pull_grouping(std::size_t index, ui::Context<Sidebar>& cx) {
    pulls_by_space_ = index == 1;
    cx.notify();
  }
  void choose_running_grouping(std::size_t index, ui::Context<Sidebar>& cx) {
    run_by_kind_ = index == 1;
    cx.notify();
  }
  void toggle_own_processes(ui::Context<Sidebar>& cx) {
    run_show_vasdel_ = !run_show_vasdel_;
    cx.notify();
  }
  sidebar::ListChoices list_choices() const { return {pulls_by_space_, run_by_kind_, run_show_vasdel_}; }
  void set_list_choices(const sidebar::ListChoices& choices) {
    pulls_by_space_ = choices.pulls_by_space;
    run_by_kind_ = choices.run_by_kind;
    run_show_vasdel_ = choices.run_show_vasdel;
  }

  // ---- The settings mode (sidebar/settings_nav.cpp) ----
  // Its search field and highlight, made on the mode's first render and kept after.
  std::shared_ptr<sidebar::settings_nav::SettingsSearch>& settings_search_state() { return search_; }
  // The settings search starts empty each time the settings are entered from another page.
  void clear_settings_filter(ui::Context<Sidebar>& cx);
  // The workspace (id, name) the settings mode addresses: the settings page's own, else the one
  // shown; none while it is not listed.
  std::optional<std::pair<std::string, std::string>> settings_workspace() const;
  // The search field's text without surrounding blanks.
  std::string settings_filter_text(const ui::App& app) const;
  // The pages and settings matching `filter` that can open for the settings workspace.
  std::vector<state::settings_nav::SettingsHit> build_settings_nav(const std::string& filter) const;
  // Opens the hit's page and, for a setting, tells the page which setting to bring into view.
  void open_settings_entry(const state::settings_nav::SettingsHit& entry, ui::Context<Sidebar>& cx);
  // Up and down move the highlight, enter opens it, escape empties the field or leaves; false for
  // any other key.
  bool handle_settings_filter_key(std::string_view key, ui::Window& window, ui::Context<Sidebar>& cx);

  // ---- The studio (sidebar/studio_section.cpp, sidebar/studio_rows.cpp) ----
  // What studio mode shows in place of the list tabs: the navigation rows, and the items of the
  // scrolled area under them.
  struct StudioParts {
    ui::AnyElement nav;
    std::vector<ui::AnyElement> items;
  };
  StudioParts render_studio(ui::Window& window, ui::Context<Sidebar>& cx);
  // Loads the agent options once, to learn whether "New conversation" starts a chat.
  void ensure_agent_options(ui::Context<Sidebar>& cx);
  // The conversation search's field, made the first time it is asked for and kept.
  ui::View<ui::kit::InputState> ensure_studio_search_input(ui::Context<Sidebar>& cx);
  void toggle_studio_search(ui::Window& window, ui::Context<Sidebar>& cx);
  // A chat in the current space when the default agent chats, a terminal when it does not,
  // nothing (and the agent options asked for again) while that is not known yet.
  void start_new_conversation(ui::Window& window, ui::Context<Sidebar>& cx);
  ui::AnyElement render_studio_dashboard_row(const records::Dashboard& dashboard, ui::Context<Sidebar>& cx);
  ui::AnyElement render_studio_conversation_row(const records::ConversationSummary& conversation,
                                                ui::Context<Sidebar>& cx);
  // Built when the menu opens, so that Pin or Unpin follows the pins at that moment.
  std::vector<menu::MenuEntry> build_studio_dashboard_menu(const records::Dashboard& dashboard,
                                                           ui::WeakView<Sidebar> weak) const;
  std::vector<menu::MenuEntry> build_studio_conversation_menu(const records::ConversationSummary& conversation,
                                                              ui::WeakView<Sidebar> weak) const;
  // What the two menus' entries run.
  void open_dashboard_from_menu(const std::string& id, ui::Context<Sidebar>& cx);
  void rename_dashboard_from_menu(const records::Dashboard& dashboard, ui::Window& window, ui::Context<Sidebar>& cx);
  void delete_dashboard_from_menu(const records::Dashboard& dashboard, ui::Window& window, ui::Context<Sidebar>& cx);
  void open_conversation_from_menu(const records::ConversationSummary& conversation, ui::Context<Sidebar>& cx);
  void archive_conversation_from_menu(std::string id, ui::Window& window, ui::Context<Sidebar>& cx);
  // The current host's id, else its first address, else the empty text.
  std::string pins_host_key() const;
  const std::vector<std::string>& pinned_dashboards() const;
  const std::vector<std::string>& pinned_conversations() const;
  // Pins or unpins under the current host, writes the whole pin file and redraws.
  void toggle_dashboard_pin(const std::string& id, ui::Context<Sidebar>& cx);
  void toggle_conversation_pin(const std::string& id, ui::Context<Sidebar>& cx);
  // A row that stands for a page (Ctrl held: in a new app tab, the selection kept).
  void open_row_page(const PageLocation& location, bool new_tab, ui::Context<Sidebar>& cx);
  // The "This device was revoked" row: the pairing prompt, empty.
  void prompt_pair_again(ui::Window& window, ui::Context<Sidebar>& cx);
  // Selects the page and opens it, or opens it in a new app tab leaving the selection as it is.
  void select_and_open_page(PageLocation location, bool new_tab, ui::Context<Sidebar>& cx);
  // The host archives the conversation; then the shared completion.
  void archive_studio_conversation(std::string id, ui::Window& window, ui::Context<Sidebar>& cx);
  // "Rename dashboard" and "Delete “…”?": each reaches the host and has the dashboards fetched again.
  void prompt_rename_dashboard(const records::Dashboard& dashboard, ui::Window& window, ui::Context<Sidebar>& cx);
  void confirm_delete_dashboard(const records::Dashboard& dashboard, ui::Window& window, ui::Context<Sidebar>& cx);
  // The DELETE through `spawn_studio_host_call`, failures told under `failure_title`.
  void delete_dashboard(std::string_view failure_title, std::string id, ui::Window& window, ui::Context<Sidebar>& cx);
  // A studio row's host change: `call(api)` on the background executor with the sidebar's
  // client, then `finish_titled_call` with its outcome, in place of the shared completion. It
  // moves no change counter: a call that wants lists fetched again moves its own.
  using StudioHostCall = std::function<core::Result<void>(const api::client::Client&)>;
  void spawn_studio_host_call(std::string_view failure_text, StudioHostCall call, ui::Window& window,
                              ui::Context<Sidebar>& cx);
  // A titled call's answer, in the sidebar's window: a failure is told under `title`, and the
  // sidebar is drawn again.
  void finish_titled_call(const core::Result<void>& outcome, std::string_view title, ui::Window& window,
                          ui::Context<Sidebar>& cx);
  // Where the pins are kept; tests point them elsewhere (both files read again).
  void set_pins_paths(std::filesystem::path dashboard_pins, std::filesystem::path conversation_pins);
  sidebar::studio::PinStore& studio_state() const;

  // ---- Hosts (sidebar/hosts.cpp) ----
  // The host switcher's menu at `at`: settings, one row per known host, "Add host…" and
  // "Remove host"; closes it when open.
  void toggle_host_menu(ui::Point at, ui::Window& window, ui::Context<Sidebar>& cx);
  void emit_switch_host(std::optional<std::string> key, ui::Context<Sidebar>& cx);
  // After the branch picker or the icon picker did their work: the lists everywhere, this
  // sidebar's and the workbench's on screen, are fetched again.
  void refresh_after_pick(ui::Context<Sidebar>& cx);
  // The icon picker for a group (0), space (1) or workspace (3) and its identity as shown; once it
  // saved, the sidebar fetches its lists again.
  static void open_icon_picker(std::uint8_t owner_kind, std::string id, entity_icon::IconIdentity identity,
                               ui::WeakView<Sidebar> weak, ui::Window& window);
  // What the icon picker calls once it saved: the sidebar, while it is still there, fetches its
  // lists again (`refresh_after_pick`); the windows are drawn anew.
  static std::function<void(ui::Window&, ui::App&)> icon_picker_callback(ui::WeakView<Sidebar> weak);
  // The finishing step of the space menu's branch pickers (a new worktree, a branch switch): the
  // spaces changed on the host, so the sidebar takes them again; nothing once it is gone.
  static void after_branch_action(const ui::WeakView<Sidebar>& weak, ui::Window& window, ui::App& app);
  // Every text prompt of the sidebar's menus opens here, its text selected: after a successful
  // submit the prompt's own step after runs, then the lists are fetched again.
  void show_prompt(dialogs::PromptRequest request, ui::Window& window, ui::Context<Sidebar>& cx);
  // The "Add host" prompt (with a pairing link filled in when given); a paired host is switched to.
  void open_add_host_prompt(std::optional<std::string> link, ui::Window& window, ui::Context<Sidebar>& cx);
  // Asks, then forgets the host (`hub`: this computer's server holds its pairing).
  void confirm_remove_host(std::string key, std::string name, bool hub, ui::Window& window, ui::Context<Sidebar>& cx);
  // The confirmed removal (`current`: the window shows that host): a refusal is told, and a
  // window left on the removed host goes back to this computer.
  static void await_host_removal(ui::WeakView<Sidebar> weak, std::string key, bool current, ui::Window& window,
                                 ui::App& app);

  // ---- All-workspaces listing ----
  // Each listed workspace's spaces, in all-workspaces mode.
  const std::vector<sidebar::WorkspaceListing>& workspace_listings() const { return workspace_listings_; }
  // The ids the app tab strip hands over: the workspaces outside the sidebar's scope whose spaces
  // its tabs name. Their listings are fetched with the next pass (no refresh of its own), so
  // `find_space` finds those spaces too; a list equal to the one held changes nothing.
  void set_tracked_workspaces(std::vector<std::string> ids);
  // Stores the icon of every space listed (with the pictures fetched so far) in the app's table of
  // entity icons, for views that know a space by its id alone.
  void publish_space_icons(ui::App& app) const;
  const std::vector<std::string>& strip_ids() const { return tracked_workspace_ids_; }
  bool is_collapsed(const std::string& key) const { return collapsed_.contains(key); }
  // The header above a workspace's spaces: its name (cut with "…"), a caret, and the create button
  // that shows while the pointer is over the row.
  ui::AnyElement render_workspace_header(const std::string& workspace_id, std::string key, ui::Context<Sidebar>& cx);
  // A workspace's section of the all-workspaces list: its header, then the body its fold picks
  // (`open_body` while open, `folded_body`, the rows it keeps, while folded) hung under it; `first`
  // for the region's first section. With `lazy`, the header is a block of the list's lazy pass,
  // whose place the caller took before building the bodies.
  ui::AnyElement render_workspace_section(const std::string& id, std::vector<ui::AnyElement> open_body,
                                          std::vector<ui::AnyElement> folded_body, bool first, ui::Context<Sidebar>& cx,
                                          ui::LazyPass* lazy = nullptr);
  // The all-workspaces list: one section per listing, in the listings' order, each with its
  // header and the body its fold picks; every block takes its place in `lazy`.
  std::vector<ui::AnyElement> render_workspace_sections(std::span<const sidebar::WorkspaceListing> listings,
                                                        ui::LazyPass& lazy, ui::Context<Sidebar>& cx);

  // ---- Folds (sidebar/folds.cpp) ----
  // Collapses or opens `key`, dropping the tabs pinned under it; emits FoldsChanged.
  void toggle_collapse_key(const std::string& key, ui::Context<Sidebar>& cx);
  // A collapsible header clicked (a section, group, workspace or space): folds or unfolds its key.
  void toggle_section_from_header(const std::string& key, ui::Context<Sidebar>& cx);
  bool is_key_collapsed(std::string_view key) const { return collapsed_.contains(std::string(key)); }
  // Unfolds or folds a row kept closed by default (a split tab's panes); emits FoldsChanged.
  void toggle_open_row(const std::string& key, ui::Context<Sidebar>& cx);
  bool is_folder_open(std::string_view key) const { return open_folders_.contains(std::string(key)); }
  // A titled section's header clicked: with `override_key` its open state lives in the open
  // folders (closed by default), otherwise `collapse_key` ("section." + key) in the collapsed set.
  void toggle_section(const std::string& collapse_key, const std::optional<std::string>& override_key,
                      ui::Context<Sidebar>& cx);
  // The agents of the panes of `tabs`, or the space's own counts when `own_counts` and its row
  // stands for its one agent.
  // What a space row inside a folded container still lists: its child spaces that hold the
  // selection or a pin (each narrowed the same way), its tabs that are the active one or pinned
  // (none when the row stands for its one agent), and whether its branch row still shows.
  static sidebar::CollapsedSpaceRows collapsed_space_content(const records::SpaceSummary& space,
                                                             const sidebar::Selection& selection,
                                                             const std::vector<records::Pin>& pins);
  // The agents of a folded space and its children that its listed rows do not show, each lane
  // floored at 0: what the folded row's marker counts.
  static records::AgentCounts count_unlisted_agents(const sidebar::CollapsedSpaceRows& kept,
                                                    const std::vector<records::ConversationSummary>& conversations);
  static records::AgentCounts count_tab_agents(const records::SpaceSummary& space,
                                               std::span<const records::TabSummary> tabs,
                                               const std::vector<records::ConversationSummary>& conversations,
                                               bool own_counts);
  // The agents a kept row lists itself: those of its kept tabs (`count_tab_agents`), a row standing
  // for its agent counting the space's own while it shows (a worktree's row is its agent; a
  // repository's is, through its branch row, while that shows).
  static records::AgentCounts count_row_agents(const sidebar::CollapsedSpaceRows& row,
                                               const std::vector<records::ConversationSummary>& conversations);
  // What a routine counts of one row, with what it reads (`count_row_agents` over the conversations).
  using RowCount = records::AgentCounts (*)(const sidebar::CollapsedSpaceRows&,
                                            const std::vector<records::ConversationSummary>&);
  // `start` plus the counts of the row and of every kept row below it, each child summed on from
  // its earlier siblings' total.
  static records::AgentCounts sum_row_counts(const sidebar::CollapsedSpaceRows& row, records::AgentCounts start, RowCount count,
                                             const std::vector<records::ConversationSummary>& conversations);
  // The saved form: keys in byte order.
  records::Folds folds() const;
  // The folds of the workspace shown (none: nothing folded); emits nothing.
  void apply_folds(std::optional<records::Folds> folds, ui::Context<Sidebar>& cx);

  // ---- Sections ----
  // Open unless closed by the user (sections whose key ends in ".ended" start closed); loaded from
  // "sections.json" on first use.
  bool is_section_open(std::string_view key);
  void toggle_section(const std::string& key, ui::Context<Sidebar>& cx);
  // Where the sections are kept; tests point it elsewhere before first use.
  void set_sections_path(std::optional<std::filesystem::path> path) { sections_.reset(), sections_path_ = std::move(path); }

  // ---- Conversation rows' menu (conversation_menu.cpp) ----
  // The agents whose notifications the user muted; the root view hands over its copy.
  const std::set<std::string>& muted_agents() const { return muted_conversations_; }
  void set_muted_agents(std::set<std::string> muted, ui::Context<Sidebar>& cx);
  // A conversation row's entries: open, restart or resume, mute or unmute its notifications, copy
  // its resume command or id, archive.
  static std::vector<menu::MenuEntry> build_conversation_menu(const records::ConversationSummary& conversation,
                                                              bool muted, ui::WeakView<Sidebar> weak);
  // The whole menu of a conversation row: its entries, under the section of the tab and pane it
  // runs in (`at`) when it runs in one (`add_tab_pane_menu_entries`). Nothing once the sidebar is
  // gone.
  static std::vector<menu::MenuEntry> build_conversation_menu(
      const records::ConversationSummary& conversation,
      const std::optional<std::pair<records::TabSummary, records::PaneSummary>>& at, ui::WeakView<Sidebar> weak,
      ui::App& app);
  // As above for a row of the agents list: the tab and pane are looked up among the listed tabs.
  static std::vector<menu::MenuEntry> build_conversation_menu(const records::ConversationSummary& conversation,
                                                              ui::WeakView<Sidebar> weak, ui::App& app);
  // POST the restart of the conversation's agent.
  void restart_conversation(std::string conversation_id, ui::Window& window, ui::Context<Sidebar>& cx);
  // Restarts (or resumes) the agent; asks first while it works or waits for the user.
  void restart_conversation_with_confirm(const records::ConversationSummary& conversation, ui::Window& window,
                                         ui::Context<Sidebar>& cx);

 private:
  friend struct SidebarRender;
  friend struct RunPullsParts;
  friend ui::AnyElement pulls::render_pull_request_row(Sidebar& s, const state::pull_tree::PullsTree& tree,
                                                       std::size_t pair, std::size_t index,
                                                       std::optional<std::string> context,
                                                       const wording::RequestWording& wording, ui::Context<Sidebar>& cx);
  friend struct DocumentsRender;
  friend std::vector<ui::AnyElement> render_pane_rows(Sidebar& s, const records::TabSummary& tab,
                                                      ui::Context<Sidebar>& cx);
  shared::SectionsState& sections();
  // The list loops and the heavy-queue pulse; their tasks end with the sidebar.
  void start_refresh_loops(ui::Context<Sidebar>& cx);

public:
  // ---- Refresh loops (detail/refresh_loops.cpp) ----
  // One loop a list the sidebar keeps: the shared loop with that list's fetch and apply rule,
  // woken by a change of `topics` and at the latest `period` after its last answer.
  using LoopTopics = std::vector<state::changes::ChangeTopic>;
  // The mechanism every list's loop shares (detail/refresh_loops.hpp): a list's fetch on the
  // background executor and its apply rule on the UI thread, the answer applied only under the
  // scope the fetch began with. `on_its_way`, when given, counts the loop's fetch among the list's
  // fetches on their way while it is.
  template <typename Answer>
  using LoopFetch = Answer (*)(sidebar::SidebarWorkspaceScope, const api::client::Client&);
  template <typename Answer>
  using LoopApply = bool (*)(Sidebar&, const sidebar::SidebarShown&, Answer);
  // A fetch that is also given what `held` takes of the lists as it begins (an immutable
  // snapshot, safe to read on the background thread): it can tell there whether its answer is new.
  template <typename Answer, typename Held>
  using LoopFetchBeside = Answer (*)(sidebar::SidebarWorkspaceScope, const api::client::Client&, Held);
  template <typename Held>
  using LoopHeld = Held (*)(const Sidebar&);
  template <typename Answer>
  static ui::Task<> run_refresh_loop(tasks::ViewTask<Sidebar> task, LoopTopics topics, std::chrono::milliseconds period,
                                     LoopFetch<Answer> fetch, LoopApply<Answer> apply,
                                     std::uint32_t Sidebar::* on_its_way = nullptr);
  template <typename Answer, typename Held>
  static ui::Task<> run_refresh_loop(tasks::ViewTask<Sidebar> task, LoopTopics topics, std::chrono::milliseconds period,
                                     LoopHeld<Held> held, LoopFetchBeside<Answer, Held> fetch, LoopApply<Answer> apply);
  template <typename Answer, typename Held, typename Fetch>
  static ui::Task<> run_refresh_loop_beside(tasks::ViewTask<Sidebar> task, LoopTopics topics,
                                            std::chrono::milliseconds period, LoopHeld<Held> held, Fetch fetch,
                                            LoopApply<Answer> apply, std::uint32_t Sidebar::* on_its_way);
  static ui::Task<> refresh_vault_tree(tasks::ViewTask<Sidebar> task, LoopTopics topics, std::chrono::milliseconds period);
  static ui::Task<> refresh_free_terminals(tasks::ViewTask<Sidebar> task, LoopTopics topics, std::chrono::milliseconds period);
  static ui::Task<> refresh_integration_batches(tasks::ViewTask<Sidebar> task, LoopTopics topics,
                                                std::chrono::milliseconds period);
  static ui::Task<> refresh_home_dir(tasks::ViewTask<Sidebar> task, LoopTopics topics, std::chrono::milliseconds period);
  static ui::Task<> refresh_heavy_queue(tasks::ViewTask<Sidebar> task, LoopTopics topics, std::chrono::milliseconds period);
  static ui::Task<> refresh_update_status(tasks::ViewTask<Sidebar> task, LoopTopics topics, std::chrono::milliseconds period);
  static ui::Task<> refresh_discovery(tasks::ViewTask<Sidebar> task, LoopTopics topics, std::chrono::milliseconds period);
  static ui::Task<> refresh_pull_request_groups(tasks::ViewTask<Sidebar> task, LoopTopics topics,
                                                std::chrono::milliseconds period);
  static ui::Task<> refresh_documents(tasks::ViewTask<Sidebar> task, LoopTopics topics, std::chrono::milliseconds period);
  static ui::Task<> refresh_issues(tasks::ViewTask<Sidebar> task, LoopTopics topics, std::chrono::milliseconds period);
  static ui::Task<> refresh_other_workspaces(tasks::ViewTask<Sidebar> task, LoopTopics topics,
                                             std::chrono::milliseconds period);
  static ui::Task<> refresh_running(tasks::ViewTask<Sidebar> task, LoopTopics topics, std::chrono::milliseconds period);
  static ui::Task<> run_dashboards_refresh(tasks::ViewTask<Sidebar> task, LoopTopics topics, std::chrono::milliseconds period);
  static ui::Task<> run_shell_agents_refresh(tasks::ViewTask<Sidebar> task, LoopTopics topics, std::chrono::milliseconds period);

private:
  // Before each render: the pins of the folded containers follow the tab shown and the listings;
  // a change is saved with the folds.
  void refresh_tab_pins(ui::Context<Sidebar>& cx);

  void start_workspace_loop(ui::Context<Sidebar>& cx);
  // Whether this click opens in a new app tab; the armed press is used up either way.
  bool take_new_tab_click();
  // Waits the hover step's delay (closing or opening) off the UI thread, then finishes it for `key`;
  // a newer delay replaces this one.
  void start_hover_card_timer(const std::string& key, bool closing, ui::Context<Sidebar>& cx);
  // After a hover step, given the row shown before it: empties the card's content when it went
  // away, redraws when what is shown changed.
  void sync_hover_card_target(const std::optional<std::string>& before, ui::Context<Sidebar>& cx);

  api::client::Client api_;
  std::optional<std::string> current_workspace_;
  bool all_workspaces_ = false;
  std::vector<records::WorkspaceSummary> workspaces_;
  std::vector<std::string> workspace_ids_;
  std::optional<records::SpaceListing> current_listing_;
  std::vector<sidebar::WorkspaceListing> workspace_listings_;
  std::vector<std::string> tracked_workspace_ids_;
  std::vector<sidebar::WorkspaceListing> listing_cache_;
  // The keys of the foldable rows whose state differs from their default (`tree_row_state`).
  std::set<std::string> collapsed_;
  std::shared_ptr<ui::LiveTurn> heavy_turn_ = std::make_shared<ui::LiveTurn>();
  std::uint8_t heavy_frame_ = 0;
  // Shared with the conversation table that rows elsewhere read (ui::conversation_table).
  std::shared_ptr<const std::vector<records::ConversationSummary>> conversations_ =
      std::make_shared<const std::vector<records::ConversationSummary>>();
  // The list `conversation_index_` was made from; held, so another list never takes its address.
  mutable std::shared_ptr<const std::vector<records::ConversationSummary>> indexed_conversations_;
  mutable sidebar::ConversationIndex conversation_index_;
  // Counts the passes that replaced a listing: the blocks made before the last one are dropped.
  std::uint64_t listings_replaced_ = 0;
  mutable std::uint64_t blocks_made_after_ = 0;
  mutable std::vector<std::pair<const records::SpaceListing*, sidebar::ListingBlocks>> listing_blocks_;
  // The ids of every space shown, kept for the pass and mode it was made in: every render filters
  // the host's agents by it. Shared and never changed once made, so that the background pool picks
  // a new list's agents by it; a set made again is another set.
  mutable std::optional<std::pair<std::uint64_t, bool>> shown_space_ids_for_;
  mutable std::shared_ptr<const std::unordered_set<std::string>> shown_space_ids_;
  // The open conversations of those spaces in list order, kept for the list (held, so that no
  // other list takes its address) and the ids they were picked by.
  mutable std::shared_ptr<const std::vector<records::ConversationSummary>> shown_picked_from_;
  mutable std::vector<sidebar::AgentRef> shown_conversations_;
  std::unordered_map<std::string, std::string> draft_paths_;
  std::set<std::string> known_space_ids_;
  std::set<std::string> muted_conversations_;
  std::optional<sidebar::PendingSpaceOpen> pending_open_;
  ui::IdSetTracker blocked_keys_;
  // The workspace loop's passes begun so far.
  std::uint64_t passes_begun_ = 0;
  std::optional<core::Instant> new_tab_armed_at_;
  core::Sender<std::monostate> refresh_wake_;
  // The first pass's calls, sent as the sidebar is built, until the loop or the first frame takes
  // them.
  std::shared_ptr<sidebar::FirstCalls> first_calls_;
  // The conversations' call: whether one runs, and whether one more was asked while it ran.
  ui::Task<> conversations_call_;
  bool conversations_asked_ = false;
  bool conversations_again_ = false;
  bool conversations_listed_ = false;
  bool conversations_slow_ = false;
  bool conversations_retrying_ = false;
  // Per conversation of `conversations_`, whether the done counts count it (done_unseen_marks).
  // The list before `conversations_` when the two show the same agents (compared on the
  // background pool), for the agents tab to keep what it made of them; not held.
  std::weak_ptr<const std::vector<records::ConversationSummary>> same_agents_as_;
  // The blocked conversations' rows of `conversations_`, made with it on the background pool.
  std::vector<sidebar::BlockedAgentRow> blocked_conversations_;
  std::shared_ptr<const std::vector<std::uint8_t>> done_marks_ = std::make_shared<const std::vector<std::uint8_t>>();
  // The last list of the workspaces that was asked for could not be read: the switcher knows no
  // workspace to name, and says so rather than showing a name the host never gave.
  bool workspaces_unreadable_ = false;
  std::optional<std::string> conversations_error_;
  sidebar::HoverCardState hover_card_;
  ui::Task<> hover_card_task_;
  std::set<std::string> open_folders_;
  std::optional<std::string> active_tab_;
  std::optional<DropHover> drop_target_;
  ui::Bounds drop_hover_bounds_;
  // The drop of every target the last render drew, by its key; each render starts it afresh.
  std::unordered_map<std::string, DropCallback> drop_registry_;
  std::vector<std::string> section_order_{"spaces"};
  bool show_hidden_discovered_ = false;
  // Where each row with a hover card was last painted, by its key.
  std::shared_ptr<std::map<std::string, ui::Bounds>> row_bounds_ = std::make_shared<std::map<std::string, ui::Bounds>>();
  // The hover card's scroll and measures between frames (made by the first render).
  std::shared_ptr<sidebar::HoverCardTarget> hover_card_target_;
  std::optional<std::string> active_pane_;
  // The hover group of the row under the pointer whose create button shows: that row makes room
  // at its right end.
  // The popup menu the sidebar shows (a switcher's, the create menu, a row's), drawn above it.
  std::optional<menu::OpenMenu> open_menu_;
  // The key of the sidebar's open keyed menu; kNoMenuKey (255) while none is open.
  static constexpr std::uint8_t kNoMenuKey = 255;
  std::uint8_t open_menu_key_ = kNoMenuKey;
  bool workspace_menu_open_ = false;
  bool host_menu_open_ = false;
  // Where the header's workspace switcher, host switcher and create button were last drawn: their
  // menus open at them.
  std::shared_ptr<ui::Bounds> workspace_switcher_bounds_ = std::make_shared<ui::Bounds>();
  std::shared_ptr<ui::Bounds> host_switcher_bounds_ = std::make_shared<ui::Bounds>();
  std::shared_ptr<ui::Bounds> create_button_bounds_ = std::make_shared<ui::Bounds>();
  std::map<std::string, std::vector<records::Pin>> tab_pins_;
  std::optional<std::filesystem::path> sections_path_;
  std::optional<shared::SectionsState> sections_;
  std::optional<std::filesystem::path> prefs_path_;
  mutable std::optional<std::vector<std::string>> hidden_tabs_;
  std::uint8_t tab_ = 0;
  bool documents_view_ = false;
  // The agents tab groups its agents by space rather than by status.
  bool agents_by_space_ = false;
  // The agents tab's rows as the last render ordered them, so that an agent keeps its place.
  std::vector<state::agent_order::AgentOrderSlot> agent_order_cache_;
  // That ordering with its groups, made again only when the lists or the grouping change.
  std::shared_ptr<sidebar::AgentsModel> agents_model_;
  // A long list's next model while the background pool orders it (detail/agents_model.hpp).
  std::shared_ptr<sidebar::AgentsAside> agents_aside_;
  // The brain spaces' agents with what they were made from (the listings replaced, the mode, the
  // conversations' list, the terminal agents' revision): a long host's took a frame's time to make,
  // and the Documents row shows their counts on every render.
  mutable std::shared_ptr<const sidebar::documents::BrainAgents> brain_agents_;
  mutable std::tuple<std::uint64_t, bool, const void*, std::uint64_t> brain_agents_source_{};
  std::optional<std::string> load_error_;
  std::optional<core::AppError> spaces_failure_;
  // The passes begun when the spaces' Retry was pressed, until a later pass answers.
  std::optional<std::uint64_t> spaces_retry_pass_;
  std::optional<PageLocation> selection_;
  std::uint8_t start_mode_ = 2;
  // The pull requests tab: grouped by space rather than by action; the user's reload running.
  bool pulls_by_space_ = false;
  bool pulls_refreshing_ = false;
  // The refresh's own task: awaits the fetch, then hands its answer to `apply_pull_request_refresh`
  // unless the sidebar is gone.
  using PullRequestFetch = std::function<core::Result<std::vector<records::PullRequestGroup>>()>;
  static ui::Task<> await_pull_request_reload(tasks::ViewTask<Sidebar> task, PullRequestFetch fetch,
                                              std::vector<std::optional<std::string>> workspaces, bool forced);
  // The Run tab: grouped by kind rather than by space; the program's own processes listed.
  bool run_by_kind_ = false;
  bool run_show_vasdel_ = false;
  // The Run tab's width at its last layout: its rows show their load only where it fits.
  std::shared_ptr<float> running_width_ = std::make_shared<float>(0.0f);
  // The Run tab's entries far out of sight stand in as empty boxes, as the spaces list's do.
  std::shared_ptr<ui::LazyList> running_lazy_ = std::make_shared<ui::LazyList>();
  // The Run tab's last rows made, and those on their way (with what they are made of).
  std::shared_ptr<const sidebar::RunOrder> run_order_;
  ui::Task<> run_order_task_;
  const records::RunningListing* run_order_asked_ = nullptr;
  sidebar::RunOrderKey run_order_asked_key_;
  // The Run tab's rows of the listing held for `key`: made at once for a short listing, on the
  // background pool for a long one (the sidebar renders again once they are in), the last rows
  // made standing meanwhile; none before any were made.
  const sidebar::RunOrder* order_running(sidebar::RunOrderKey key, ui::Context<Sidebar>& cx);
  // The request row under the pointer (its url): it shows its buttons in place of its states.
  std::optional<std::string> hovered_pull_request_;
  // The pull requests' last order made, and the one on its way (with the groups it is of).
  std::shared_ptr<const sidebar::PullOrder> pull_order_;
  ui::Task<> pull_order_task_;
  const std::vector<records::PullRequestGroup>* pull_order_asked_ = nullptr;
  std::vector<const records::PullRequestGroup*> pull_order_asked_groups_;
  // The shown groups of a list of groups, made once while a render builds the sidebar: its tab
  // bar, the order and the pulls section each ask for them, and the spaces stay as they are while
  // it builds. Kept for the length of one render only (`held`), then let go.
  struct ShownPullGroups {
    bool held = false;
    const std::vector<records::PullRequestGroup>* source = nullptr;
    std::vector<const records::PullRequestGroup*> groups;
  };
  mutable ShownPullGroups shown_pull_groups_;
  std::shared_ptr<sidebar::settings_nav::SettingsSearch> search_;
  // Made on first use (the pins read then); shared so that the sidebar stays movable.
  mutable std::shared_ptr<sidebar::studio::PinStore> studio_;
  sidebar::IconImages icon_images_;
  sidebar::StatusSnapshot status_snapshot_;
  // The spaces list's blocks (a group with its spaces, or a top-level space with its tabs) far out
  // of sight stand in as empty boxes; `spaces_scroll_` says what is in sight.
  ui::ScrollHandle spaces_scroll_;
  // Where each list tab was left: the tabs share the one scrolling column, and a tab comes back
  // where it was, not where another left the column.
  std::array<ui::Point, 4> tab_offsets_{};
  // The studio list's place, apart from the list tabs'.
  ui::ScrollHandle studio_scroll_;
  std::shared_ptr<ui::LazyList> lazy_blocks_ = std::make_shared<ui::LazyList>();
  // The documents tree's top-level rows, each with what it shows under it, built the same way.
  std::shared_ptr<ui::LazyList> lazy_documents_ = std::make_shared<ui::LazyList>();
  // And inside each open top-level folder, its rows (each with what shows under it), by folder.
  std::map<std::string, std::shared_ptr<ui::LazyList>> lazy_document_folders_;
  // The free terminals' rows, as many as the host lists, built the same way.
  std::shared_ptr<ui::LazyList> lazy_free_terminals_ = std::make_shared<ui::LazyList>();
  // The agents by space: every space's header and rows in one list, built the same way.
  std::shared_ptr<ui::LazyList> lazy_agent_spaces_ = std::make_shared<ui::LazyList>();
  // The agents' and the requests' groups, each its rows built the same way, by the group's key.
  std::map<std::string, std::shared_ptr<ui::LazyList>> lazy_groups_;
  std::shared_ptr<ui::LazyList> lazy_group(const std::string& key) {
    auto& list = lazy_groups_[key];
    if (!list) list = std::make_shared<ui::LazyList>();
    return list;
  }
  // The footer's mute button shows the app's sound settings, which other views change too.
  ui::Subscription sounds_observer_;
  // Escape anywhere in the window puts the hover card away; subscribed in the window the sidebar
  // is first drawn in.
  ui::Subscription escape_subscription_;
  const ui::Window* escape_window_ = nullptr;
  ui::Task<> main_loop_task_;
  std::vector<ui::Task<>> loop_tasks_;
};

// What a click on one of the sidebar's elements does. It holds only a weak handle of the sidebar
// and the row data its action copied when the row was built, so a click that comes after the
// sidebar is gone does nothing; the element keeps it, and it runs for every click, until the
// element is rebuilt. The action runs as `action(Sidebar&, const ui::ClickEvent&, ui::Window&,
// ui::Context<Sidebar>&)` inside an update of the sidebar.
template <typename F>
class SidebarClickListener {
 public:
  SidebarClickListener(ui::WeakView<Sidebar> sidebar, F action) : sidebar_(std::move(sidebar)), action_(std::move(action)) {}
  SidebarClickListener(const ui::Context<Sidebar>& cx, F action) : SidebarClickListener(cx.weak_view(), std::move(action)) {}

  void operator()(const ui::ClickEvent& event, ui::Window& window, ui::App& app) {
    (void)sidebar_.update_in(app, window,
                             [&](Sidebar& sidebar, ui::Context<Sidebar>& cx) { std::invoke(action_, sidebar, event, window, cx); });
  }

 private:
  ui::WeakView<Sidebar> sidebar_;
  F action_;
};
template <typename F>
SidebarClickListener(ui::WeakView<Sidebar>, F) -> SidebarClickListener<F>;
template <typename F>
SidebarClickListener(const ui::Context<Sidebar>&, F) -> SidebarClickListener<F>;

// The sidebar's row lists: one row per record, in the records' order.
// One row per pane of the tab, in the order its split layout places the panes.
std::vector<ui::AnyElement> render_pane_rows(Sidebar& s, const records::TabSummary& tab, ui::Context<Sidebar>& cx);
// One row per worktree of a discovered repository, in its order.
std::vector<ui::AnyElement> render_worktree_rows(const std::vector<records::DiscoveredWorktree>& worktrees,
                                                 ui::Context<Sidebar>& cx);
// One row per dashboard and one per conversation of the studio section, in their order.
std::vector<ui::AnyElement> render_dashboard_rows(Sidebar& s, const std::vector<records::Dashboard>& dashboards,
                                                  ui::Context<Sidebar>& cx);
std::vector<ui::AnyElement> render_studio_conversation_rows(
    Sidebar& s, const std::vector<records::ConversationSummary>& conversations, ui::Context<Sidebar>& cx);

}  // namespace views::sidebar

namespace views::sidebar::pulls {

// The refresh's background body: one call per workspace of `workspaces`, in order, the host's
// refresh when `forced`, else its lists. Every call is made; the first failure in that order is
// the answer, else the lists joined in order.
core::Result<std::vector<records::PullRequestGroup>> fetch_pull_request_groups(
    const std::vector<std::optional<std::string>>& workspaces, const api::client::Client& api, bool forced);

}  // namespace views::sidebar::pulls
