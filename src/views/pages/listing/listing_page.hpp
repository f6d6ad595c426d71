#pragma once

#include <span>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <variant>
#include <optional>
#include <utility>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "api/client.hpp"
#include "core/shared_vector.hpp"
#include "records/conversations.hpp"
#include "records/running.hpp"
#include "records/workspaces.hpp"
#include "views/model/spaces/space_place.hpp"
#include "ui/ui.hpp"
#include "views/model/lists/listing_cells.hpp"
#include "views/model/agent_order/agent_order.hpp"
#include "views/model/agent_status/agent_status.hpp"
#include "records/documents.hpp"
#include "records/pulls.hpp"
#include "records/runners.hpp"
#include "records/issues.hpp"
#include "state/listing_filters.hpp"
#include "ui/kit/text_input.hpp"
#include "views/pages/listing/listing_table.hpp"
#include "views/pages/listing/filter_controls.hpp"
#include "views/common/page_header.hpp"
#include "views/common/remote_image.hpp"
#include "views/common/shared/section_folds.hpp"
#include "views/model/row_motion/row_motion.hpp"
#include "views/menu/popup.hpp"
#include "views/page_location.hpp"
#include "core/error.hpp"
#include "views/pages/listing/listing_rows.hpp"
#include "views/pages/listing/process_rows.hpp"
#include "views/pages/listing/pull_rows.hpp"

// The agents of a few spaces as one table: the conversations and the agents running in terminal
// panes, each under the agent that started it, in four status sections (Needs you, Working, Idle,
// Ended) that fold away. The lists come from the sidebar through the page's owner; a row click asks
// the owner to open the agent's tab. The space overview shows it as its list.
// The agents list's board and canvas views are held by handle only: their headers stay out of the
// units that include this one.
namespace views {
struct PageEvent;
}  // namespace views

namespace views::canvas {
class AgentCanvas;
}
namespace views::pages::agents_kanban {
class AgentsKanban;
}

namespace views::pages::listing {

// The agents and conversations tables' columns; "Workspace" only when the table spans several
// workspaces.
std::vector<ListingColumn> agent_columns(bool show_workspace);

struct ListingHostData;
// The workspace (id, name) a listed space belongs to, found by the space's own id (a nested space
// is listed with its workspace too), while every workspace's lists are shown; none otherwise or
// when the host names none for it.
std::optional<std::pair<std::string, std::string>> lookup_linked_entry(const ListingHostData& host,
                                                                       const std::string& space_id);
// The workspace choice a listed space gives: its linked entry's (key, label), owned; none for a
// space the host names no workspace for.
std::optional<std::pair<std::string, std::string>> linked_choice(const ListingHostData& host,
                                                                 const records::SpaceSummary& space);

// The filter menus' space and workspace choices, made from the listed spaces in order: a space
// without an id (or without a workspace, for the workspace list) adds nothing, a key already met
// keeps its first label, and the list ends in label order (`sort_pairs_by_label_nocase`).
// Each space by its id, named by `space_choice_label`.
std::vector<ListingChoice> collect_space_choices(std::span<const records::SpaceSummary* const> spaces);
// As above, a space whose workspace is known named "<workspace> › <space>".
std::vector<ListingChoice> collect_qualified_space_choices(std::span<const records::SpaceSummary* const> spaces,
                                                        const ListingHostData& host);
// The workspaces of the spaces, each by its id and name.
std::vector<ListingChoice> collect_linked_choices(std::span<const records::SpaceSummary* const> spaces,
                                               const ListingHostData& host);

// The lane words and labels of the four sections, by status rank.
inline constexpr std::size_t kLaneCount = state::agent_status::kRankCount;
std::string_view lane_word(state::agent_status::StatusRank lane);
std::string_view lane_label(state::agent_status::StatusRank lane);
// The filter bar's agent state choices: one (word, label) per state code, in the order given,
// appended to `out`.
void agent_state_choices(std::span<const std::uint8_t> codes, std::vector<tasks::listing::FilterOption>& out);
// "needs-you" 0, "working" 1, "idle" 2, "ended" 3; none for any other word.
using views::pages::listing::read_agent_state_filter;

// Where a row that passed the agent filters stands in the filtered agents tree.
struct TreePlacement {
  bool orphan = false;     // it has ancestors, none of which passed
  std::uint32_t parent = 0;  // an orphan's direct parent; otherwise how deep the path above it is
  std::uint32_t row = 0;   // its index in the input
  std::uint32_t depth = 0;  // how many of its ancestors passed: its indent in the filtered tree
  bool operator==(const TreePlacement&) const = default;
};
// The rows that passed, in order, from the rows' depths in tree order (a row's descendants right
// after it) and whether each passed; only the shorter list's length counts.
std::vector<TreePlacement> place_filtered_tree(const std::vector<std::uint32_t>& depths, const std::vector<bool>& passed);

// The label a conversation row shows: its tab's name, or "Tab 3" ("Tab 3 › 2" for its second pane)
// while the tab is labelled by number, else its title; "New conversation" when that is empty.
std::string conversation_label(const records::ConversationSummary& c);

// One agent of the agents tree as the listing shows it: the order's depth and status, and the
// label of the agent it stands under.
struct AgentTreeEntry {
  std::string id;
  std::optional<std::string> opener;
  std::uint64_t depth = 0;
  state::agent_status::StatusRank status = state::agent_status::StatusRank::Blocked;
  bool operator==(const AgentTreeEntry&) const = default;
};
// One entry per ordered row, in row order, appended to `out`. The opener of a row the order put
// under another is that agent's label: the first conversation of that id (`conversation_label`),
// else the first terminal agent of that pane id (its display name); none for a top row or a
// parent in neither list. A row whose index is outside `items` ends the program.
void collect_tree_entries(std::span<const state::agent_order::OrderedAgent> order,
                          std::span<const state::agent_order::AgentOrderEntry> items,
                          std::span<const records::ConversationSummary> conversations,
                          std::span<const records::ShellAgent> shell_agents, std::vector<AgentTreeEntry>& out);
// The same with the conversations pointed to where they are kept.
void collect_tree_entries(std::span<const state::agent_order::OrderedAgent> order,
                          std::span<const state::agent_order::AgentOrderEntry> items,
                          std::span<const records::ConversationSummary* const> conversations,
                          std::span<const records::ShellAgent> shell_agents, std::vector<AgentTreeEntry>& out);

// One row of the agents table: a conversation or a terminal agent of the listed spaces.
struct AgentRow {
  std::string id;  // the conversation's id, or the terminal agent's pane id
  bool shell = false;
  std::size_t source = 0;  // index into the page's conversation rows or shell agents
  std::size_t depth = 0;
  // Most rows have none: a pointer's room.
  json::OptionalBox<std::string> parent_label;
  state::agent_status::StatusRank status = state::agent_status::StatusRank::Blocked;
  bool operator==(const AgentRow&) const = default;
};

// The tree entries the agents table groups into status sections: one per row that `order` names
// (indices into `rows`, in display order), with the row's depth and status rank; every row, in
// list order, without an order.
std::vector<state::agent_status::SectionItem> make_tree_entries(std::span<const AgentRow> rows,
                                                                std::span<const std::size_t> order);
std::vector<state::agent_status::SectionItem> make_tree_entries(std::span<const AgentRow> rows);

struct ListingData {
  // The listed spaces with their nested ones (the agents of a worktree show under its repository).
  std::vector<records::SpaceSummary> spaces;
  std::vector<records::ConversationSummary> conversations;
  std::vector<records::ShellAgent> shell_agents;
  // The space (id, name) a list inside another page is held to: such a list draws no header of
  // its own and offers no workspace column or filter.
  std::optional<std::pair<std::string, std::string>> fixed_scope;
  bool operator==(const ListingData&) const = default;
};

// The space of each row key, in key order: the key's record gives a space id (through
// `space_of_key`), found with its holding space among `spaces`; none for an unknown key or space.
std::vector<std::optional<state::SpaceWithParent>> find_row_spaces(
    const std::vector<std::string>& keys, const std::unordered_map<std::string, std::string>& space_of_key,
    const std::vector<records::SpaceSummary>& spaces);

// What runs in the listed spaces, as the host last told: not asked yet, a failure, or the listing.
struct RunningNotLoaded {
  bool operator==(const RunningNotLoaded&) const = default;
};
struct RunningFailed {
  std::string message;  // why, in the user's words: "the host's answer could not be read"
  bool operator==(const RunningFailed&) const = default;
};
using RunningLoad = std::variant<RunningNotLoaded, RunningFailed, records::RunningListing>;

// Everything the root view hands a listing page of the host's lists.
struct ListingHostData {
  std::vector<records::SpaceSummary> spaces;  // the top spaces listed, nested ones inside
  std::vector<records::ConversationSummary> conversations;
  // Why the host could not list the conversations (`api::load_failure_reason`): with none listed
  // the page says so with Retry, not that there are none.
  std::optional<std::string> conversations_failure;
  std::vector<records::ShellAgent> shell_agents;
  // The spaces with their conversations and the shell agents have each been answered once. The
  // two come in separate answers; until both are in, the agents canvas shows the agents already
  // known under the line that says the rest are coming (a canvas the user has not moved fits
  // them all in when that line goes), and is handed nothing while none is known, so that it does
  // not say that no agent runs, unless the shell agents keep it waiting past the load patience.
  bool agents_loaded = false;
  // The spaces with their conversations have been answered once.
  bool spaces_loaded = false;
  // The sidebar's requests, shared: a long host's are held once.
  core::SharedVector<records::PullRequestGroup> pull_groups;
  // Why the requests could not be loaded while none ever were (`api::load_failure_reason`): the
  // page says so with Retry, not that there are none.
  std::optional<std::string> pull_failure;
  std::vector<records::DocumentEntry> documents;
  // Why the documents could not be loaded while none ever were, as `pull_failure`.
  std::optional<std::string> documents_failure;
  // The host has answered for the documents once (a failure too): before it, none is not known.
  bool documents_loaded = false;
  // The same of the requests.
  bool pulls_loaded = false;
  // Why the terminal agents could not be listed, in the user's words; the agents shown stay.
  std::optional<std::string> shell_agents_failure;
  // Present while the lists of every workspace are shown.
  std::optional<std::unordered_map<std::string, std::string>> workspace_names;
  // Each listed space's workspace, by the space's id (nested spaces too).
  std::unordered_map<std::string, std::string> space_workspaces;
  // The workspaces that have an icon of their own, by id: their cells draw it, the others their
  // initial.
  std::unordered_map<std::string, records::IconAppearance> workspace_icons;
  std::string scope_label;
  RunningLoad running;
  // How many of the listed spaces' items run (the sidebar's count of its running section): the
  // processes header says it. The page keeps it beside the listing, not in its copy of this record.
  std::size_t running_count = 0;
  // The issues of the workspaces shown (the agents board's cards): the sidebar's shared list,
  // compared by pointer; none while not loaded.
  std::shared_ptr<const std::vector<records::IssueEntry>> issues;
  // Why the last fetch of the issues failed, in the user's words; none once they answer.
  std::optional<std::string> issues_failure;
  bool operator==(const ListingHostData&) const = default;
};

// What a listing page asks of its owner besides opening pages and spaces (its `PageEvent`s).
struct ListingPageEvent {
  struct RefreshPulls {};
  std::variant<ProcessAction, RefreshPulls> event;
};

// "Agents", "Conversations", the pull-request wording ("Pull requests", "Merge requests", "Pull &
// merge requests", or "Updates to review" in studio mode), "Documents", "Processes".
std::string list_title(ListingKind kind, const std::vector<records::PullRequestGroup>& groups);

// Rows as the page keeps them: shared, and holding the records they point into.
template <typename Row>
std::shared_ptr<const std::vector<Row>> share_rows(std::vector<Row> rows, std::shared_ptr<const void> hold) {
  struct Held {
    std::vector<Row> rows;
    std::shared_ptr<const void> hold;
  };
  auto held = std::make_shared<Held>(Held{std::move(rows), std::move(hold)});
  return std::shared_ptr<const std::vector<Row>>(held, &held->rows);
}

// How the agents page shows its agents, one byte: 0 the list, 1 the kanban board, 2 the canvas.
using AgentsView = std::uint8_t;

// What a listing kept on screen is handed when a list of its kind is asked for again: the list
// kind with the folder a documents listing is at, the host whose ports the process rows open, and
// for the agents list the view to show it in (none: the one it shows).
struct ListingTarget {
  ListingKind kind = ListingKind::agents;
  std::optional<std::string> folder_id;
  std::string host_name;
  std::optional<AgentsView> layout;
};

class ListingPage;
// Where the pull-request table's virtual list stands: the rows, the shown order (indexes into the
// rows) and the positions of that order still to draw, [at, end).
// The authors' pictures of the pull-request table by address, each asked for once per page: none
// while its fetch runs, and for good when the fetch brought no picture (the initial shows instead).
using PullAvatars = std::map<std::string, std::shared_ptr<const ui::RenderImage>>;
struct VisibleRowWalk {
  std::shared_ptr<const std::vector<PullRow>> rows;
  std::shared_ptr<const std::vector<std::size_t>> order;
  std::size_t at = 0;
  std::size_t end = 0;
  std::shared_ptr<const PullAvatars> avatars = std::make_shared<const PullAvatars>();
};
// The row of the next position of the walk that the order and the rows hold: its cells at `now`
// in a row that opens the request's page; none at the end.
std::optional<ui::AnyElement> next_visible_row(VisibleRowWalk& walk, const std::vector<ListingColumn>& columns,
                                               bool with_workspace, std::int64_t now,
                                               const ui::WeakView<ListingPage>& page, ui::App& app);

class ListingPage {
 public:
  static constexpr std::string_view kTypeName = "ListingPage";

  // ---- the rows' order and their moves ----
  // Row indices 0..n-1 of rows given as their cells, stably sorted by the sort's column, from the
  // order `start` gives them (0..n-1 when it lists no order for every row); unsorted, that order.
  static std::vector<std::size_t> sort_row_indices_by_column(std::span<const std::vector<CellValue>> rows,
                                                             const order::listing::ListSort& sort,
                                                             std::span<const std::size_t> start = {});
  // The documents a documents listing shows: every document (never a folder) when no folder is
  // open; with one open, the documents anywhere below it, so a folder's nested documents are
  // listed with the folder each lies in. List order.
  static std::vector<const records::DocumentEntry*> select_folder_documents(
      std::span<const records::DocumentEntry> documents, const std::optional<std::string>& folder);
  // The rows of the new layout that were in the old one and moved by more than half a pixel.
  static std::vector<state::row_motion::RowMoveInput> collect_row_moves(
      const std::unordered_map<std::string, float>& old_tops, const std::unordered_map<std::string, float>& new_tops);
  // By id, bytewise (so the moves come out the same whatever the maps' order).
  static void sort_row_moves_by_id(std::vector<state::row_motion::RowMoveInput>& moves);
  // A header click: a new column sorts ascending; the sorted column turns descending, then unsorted.
  static order::listing::ListSort toggle_sort_column(order::listing::ListSort sort, std::size_t clicked);
  // The pull-request table: Status, Title, (Workspace when the requests of every workspace are
  // shown), Repository, Branch, Author, Updated.
  static std::vector<ListingColumn> table_columns(bool with_workspace);
  // The icon before a header title (exact title), none for a title without one.
  static std::optional<std::string_view> column_icon(std::string_view title);
  // The icon of a process-kind filter value ("servers", "builds", "other"; anything else is a
  // container).
  static std::string_view process_kind_icon(std::string_view kind);

  // A page listing `kind`, with nothing listed until the host's data comes; the section folds are
  // read from "sections.json". Starts nothing.
  ListingPage(ListingKind kind, ui::Context<ListingPage>& cx);
  // A folder's page: the documents listing of that folder.
  static ListingPage new_for_folder(std::string folder_id, ui::Context<ListingPage>& cx);
  // Rows still shown or being made on another thread may point into the page's records: those
  // are handed to the rows' hold instead of freed.
  ~ListingPage();
  ListingPage(ListingPage&&) = default;
  ListingPage& operator=(ListingPage&&) = default;
  // The agent row of each tab, so that an agent opened from a tab nests under that tab's agent:
  // every conversation with a tab enters its tab's id with its own id, then each extra (tab id,
  // row id) pair; a later entry replaces an earlier one.
  static std::unordered_map<std::string, std::string> map_tabs_to_conversations(
      std::span<const records::ConversationSummary* const> conversations,
      std::span<const std::pair<std::string, std::string>> extra);

  ListingKind kind() const { return kind_; }
  // The documents of one folder: a documents listing whose crumbs lead through the folder's parents.
  void show_folder(std::string folder_id) { folder_id_ = std::move(folder_id); }
  const std::optional<std::string>& folder_id() const { return folder_id_; }
  // The header's path, left to right: each crumb's label and the page it opens in place of this one.
  std::vector<ui::BreadcrumbItem> build_breadcrumbs(ui::Context<ListingPage>& cx) const;
  // A document folder as the page names it: its key (the folder's document id), the label it goes
  // by when the host does not list it, and the title the host gives it when it does.
  struct FolderEntry {
    std::string key;
    std::string label;
    std::optional<std::string> title;
    bool operator==(const FolderEntry&) const = default;
  };
  // Each (key, label) entry with the title its key has in `titles` (byte for byte), none when the
  // table has no such key; in the entries' order.
  static std::vector<FolderEntry> attach_folder_titles(
      std::vector<std::pair<std::string, std::string>> entries,
      const std::unordered_map<std::string_view, std::string_view>& titles);
  // Reads the kind's stored filters from the app's "filters.json", keeps its path for the filter
  // bar's saves and makes the search field, holding the stored query.
  void attach_search_and_filters(ui::Window& window, ui::Context<ListingPage>& cx);
  // The same with the file at `filters_path` in place of the app's own.
  void attach_search_and_filters(std::filesystem::path filters_path, ui::Window& window, ui::Context<ListingPage>& cx);
  // Adds the author picture address of each request that has one and whose picture is not in
  // `avatars`: the loose requests, the groups' in group order, then the second loose list.
  static void collect_missing_avatar_urls(std::span<const records::PullRequestSummary> loose,
                                          std::span<const records::PullRequestGroup> groups,
                                          std::span<const records::PullRequestSummary> more_loose,
                                          const PullAvatars& avatars, std::unordered_set<std::string>& urls);
  // One entry per port of a process: "Open <host>:<port> in browser", opening "http://<host>:<port>".
  // Each path as the note of an archived conversation shows it: the rest after `base` and one "/"
  // when the path lies below the base (with something after the "/"), else the path unchanged.
  static std::vector<std::string> relative_paths(const std::vector<std::string>& paths,
                                                 const std::optional<std::string>& base);
  static std::vector<menu::MenuEntry> make_port_entries(std::string_view host, const std::vector<std::uint16_t>& ports);
  // Each port as "host:port" with the page's host name, in order (a process row's "Ports" detail).
  static std::vector<std::string> format_port_addresses(const std::vector<std::uint16_t>& ports, std::string_view host);
  // The label of the agent that started each row, under the row's key: for a row whose agent is
  // one of `conversations`, that conversation's label ("New conversation" when it has none); rows
  // without an agent, or with one not listed, get none.
  static std::unordered_map<std::string, std::string> label_conversation_items(
      std::span<const ProcessRow> rows, std::span<const records::ConversationSummary> conversations);
  // The host's lists as the root view holds them; the rows are built again only when they differ.
  void set_host_data(ListingHostData data, ui::Context<ListingPage>& cx);
  // Takes the running result of a refresh with its running count and scope text: the process rows
  // are built from it again, and the page draws again only when the result, the count or the text
  // differs from the one it shows.
  void apply_running_listing(RunningLoad running, std::size_t running_count, std::string scope_text,
                             ui::Context<ListingPage>& cx);
  std::size_t running_count() const { return running_count_; }
  // Whether the page holds these lists already. It keeps the requests apart from the rest of the
  // lists, shared, so that a long list's rows are made from them on another thread.
  bool holds(const ListingHostData& data) const;
  const std::vector<records::PullRequestGroup>& pull_groups() const { return *pull_groups_; }
  // A long list's rows are being made on another thread; the rows shown stay until they are in.
  bool pull_rows_pending() const { return pull_rows_pending_ || pull_order_pending_; }
  // The same for any kind: the requests', the conversations', the documents' or the processes' rows.
  bool rows_pending() const {
    return pull_rows_pending() || asked_conversations_.has_value() || asked_documents_.has_value() ||
           process_rows_pending_ || asked_process_table_.has_value() || agent_rows_pending_ || agent_order_pending_;
  }
  // Lists of up to this many requests have their rows made at once, longer ones on another thread.
  static constexpr std::size_t kPullRowsMadeAtOnce = 2'000;
  // The same for conversations and documents: longer lists have their rows made on another thread
  // while the rows shown before stay.
  static constexpr std::size_t kRowsMadeAtOnce = 2'000;
  struct PullRowsMade;
  // Where the lists last handed over came from (the sidebar's lists by address and length): the
  // root view skips copying them again while it is unchanged.
  using ListsStamp = std::vector<std::pair<const void*, std::size_t>>;
  const ListsStamp& lists_stamp() const { return lists_stamp_; }
  void set_lists_stamp(ListsStamp stamp) { lists_stamp_ = std::move(stamp); }

  // The filter records as the page holds them (the current kind's is the one the bar changes).
  const state::ListingFilters& filters() const { return filters_; }
  // Replaces the current kind's query, saves the filters and filters the rows again.
  void set_query(std::string query, ui::Context<ListingPage>& cx);
  const std::optional<ui::View<ui::kit::InputState>>& search_input() const { return search_input_; }
  // The search text of the page's kind: every kind keeps its own.
  std::string& kind_query();
  const std::string& kind_query() const { return const_cast<ListingPage*>(this)->kind_query(); }
  // Empties the search of the listing on view: the field, the current kind's query, the filters
  // file and the rows shown. The query chip's remove and the first step of "Clear".
  void clear_search(ui::Window& window, ui::Context<ListingPage>& cx);
  void clear_filters(ui::Window& window, ui::Context<ListingPage>& cx);
  // The filter bar's "Clear": the search and the current kind's filters back to their defaults.
  void clear_kind_filters(ui::Window& window, ui::Context<ListingPage>& cx);
  // A click on the filter bar's "Clear".
  void on_clear_filters_click(ui::Window& window, ui::Context<ListingPage>& cx) { clear_kind_filters(window, cx); }
  // Every request of the groups, most recently updated first (stable); the rows point into `groups`. The workspace is
  // given only while every workspace's requests are shown and both the space's workspace and its name are known.
  static std::vector<PullRow> collect_pull_rows(const std::vector<records::PullRequestGroup>& groups,
                                                const PullRowPlaces& places, bool with_workspace);
  // The requests' rows, most recently updated first; rows updated at the same time keep their order.
  static void sort_pull_rows_newest_first(std::vector<PullRow>& rows);
  // The request changed last first.
  static bool is_pull_row_newer(const PullRow& a, const PullRow& b);
  // The refresh failure of each group that has one, in group order: the header says them.
  static std::vector<std::string> collect_refresh_errors(std::span<const records::PullRequestGroup> groups);
  // The change steps after any filter change: save, filter and order again, redraw.
  void apply_filter_change(ui::Context<ListingPage>& cx);
  // An active-filter chip's remove: clears the filter the chip `chip` stands for in the current
  // listing, stores the filters and filters the rows again. The query chip goes to `clear_search`
  // instead, as it also empties the search field.
  void clear_filter_chip(std::string_view chip, ui::Context<ListingPage>& cx);

  // ---- the filter bar's controls ----
  // A button (the select's id) with the icon, the label and a chevron; a click opens, through
  // `toggle` below the button, "all" (checked with no selection) and one entry per choice (checked
  // when selected). A pick calls `on_choose` with none for "all", else the choice's value.
  static ui::AnyElement render_filter_select(ui::App& app, FilterSelect select, FilterMenuToggle toggle,
                                             std::function<void(std::optional<std::string>, ui::Window&, ui::App&)> on_choose);
  // The filter bar's toggle: a framed chip (`id`) with its icon and label, lit while `on`; a click
  // calls `on_set` with the opposite state.
  static ui::AnyElement render_filter_toggle(ui::App& app, std::string id, std::string label, std::string icon, bool on,
                                             std::function<void(bool, ui::Window&, ui::App&)> on_set);
  // A process row's stop button's action; none for a row that cannot be stopped.
  static std::optional<tasks::listing::RunningEntryAction> make_stop_action(const state::running_rows::RunningRow& row);
  // Back to the first rows: a changed search or filter shows its results from the top.
  void scroll_rows_to_top();
  // A filter toggle: `set` writes the new value into its field, the filters file gets it at once,
  // and the rows are filtered, searched and ordered again.
  void apply_filter_toggle(const std::function<void(state::ListingFilters&, bool)>& set, bool on,
                           ui::Context<ListingPage>& cx);
  // A filter menu's pick (none for "all"): `set` writes it into its field, then the change steps
  // run (the filters file, the choices, the rows from the top).
  void apply_filter_choice(const std::function<void(state::ListingFilters&, std::optional<std::string>)>& set,
                           std::optional<std::string> value, ui::Context<ListingPage>& cx);
  state::ListingFilters& filters_mut() { return filters_; }

  const std::vector<PullRow>& pull_rows() const { return *pull_rows_; }
  const std::vector<std::size_t>& visible_pull_rows() const { return *visible_pull_rows_; }
  bool mine_available() const { return mine_available_; }
  PullFilterState pull_filter_state() const;
  void apply_search_and_order();
  // The same, a long list of requests sorted or filtered on another thread: the rows shown stay
  // in their order until the new one is in.
  void apply_search_and_order(ui::Context<ListingPage>& cx);
  // The requests the filter keeps, in the sort's order from their stored order (unsorted, the
  // rows as stored). Reads nothing of the page: runs on any thread.
  static std::vector<std::size_t> order_pull_rows(const std::vector<PullRow>& rows, const PullFilterState& filter,
                                                  const order::listing::ListSort& sort);

  // The agents filter as it counts: a workspace only while every workspace is shown, a space or a
  // provider only while it is offered (else it counts as none).
  AgentFilterState agent_filter_state() const;
  // The agent rows the filter keeps, in their order, and the table of them in the page's sort: at
  // once, or for a long list on another thread (with `cx`), the rows shown staying until then.
  void apply_agent_filters();
  void apply_agent_filters(ui::Context<ListingPage>& cx);
  // The same filter and sort (`sort` in place of the page's) made at once on this thread, as a
  // long list's is made on another: the number of rows it shows. Changes nothing of the page.
  std::size_t order_agents_at_once(const order::listing::ListSort& sort) const;
  // The choices the agents filter menus offer (spaces, providers, workspaces) and the spaces with
  // their workspace, from the loaded agents; nothing for the other kinds.
  void rebuild_agent_choices();
  // What the agent filter looks at of one agent, found once when its row is made: its top space
  // and tool (`match`, whose workspace and request the filter adds as it runs), the texts its
  // search reads (folded as the query's words are, joined and lowered), its own space and its
  // conversation.
  struct AgentRowFacts {
    // The top space (none for a space not listed) and the tool, of which the filter makes its
    // match row as it runs: tens of thousands of agents each holding a whole one would take more
    // than their records.
    const std::string* top_space_id = nullptr;  // into the records' spaces
    std::string_view provider;                   // into the record's seat or tool
    std::string search_text;
    const std::string* space_id = nullptr;
    const std::string* conversation = nullptr;
  };
  // Whether each agent row passes the agents filter and the search words, in row order: its
  // status, top space, tool, its space's workspace (from `links`) and, when the filter asks for
  // one, whether an open request names its agent or its space. Rows hidden under a passing
  // parent are the tree's business, not this.
  static std::vector<bool> match_conversation_rows(const std::vector<AgentRow>& rows, const AgentRowFacts* const* facts,
                                                   const AgentFilterState& filter, const std::vector<std::string>& words,
                                                   const ListingHostData& links,
                                                   const std::vector<records::PullRequestGroup>& pulls);
  const std::vector<AgentRow>& visible_agent_rows() const { return *visible_agent_rows_; }
  const std::vector<ListingChoice>& agent_space_choices() const { return agent_space_choices_; }
  const std::vector<ListingChoice>& provider_choices() const { return provider_choices_; }

  const std::vector<ProcessRow>& process_rows() const { return *process_rows_; }
  // The self-hosted runners shown under what runs: fetched now and again whenever the host says
  // they changed (or every 15 s); a failed fetch clears them.
  // Takes the connection they come through and replaces the running loop (dropping a former one
  // stops it).
  void set_connection(api::client::Client connection, ui::Context<ListingPage>& cx);
  const std::optional<records::RunnersOverview>& runners() const { return runners_; }
  std::uint8_t process_grouping() const { return process_grouping_; }
  // The "processes-group" control's choice: 1 groups by kind, any other by space. Not saved.
  void choose_process_grouping(std::uint8_t choice, ui::Context<ListingPage>& cx);
  // The agents page shows its agents as a list (0), a board (1) or a canvas (2); both views come
  // with the page (the requested view 255: the one saved in "agents-view.json").
  void create_board_and_canvas(AgentsView requested, std::filesystem::path prefs_path, std::filesystem::path canvas_path,
                               ui::Context<ListingPage>& cx);
  // Switches the view and keeps it in "agents-view.json".
  void set_agents_view(AgentsView view, ui::Context<ListingPage>& cx);
  // The agents list's view asked for with a target: shown, and kept as the saved one, when it is
  // not the one shown already.
  void apply_saved_layout(AgentsView view, ui::Context<ListingPage>& cx);
  // The list of this page's kind asked for again: the page stays (its filters, search and scroll
  // handles with it) and shows the target: its folder (at the top, when another), its host, the
  // view asked for; the board takes the rows and the rows are made again.
  void show_target(ListingTarget target, ui::Context<ListingPage>& cx);
  // The view switch's choice: its option index (List, Kanban, Canvas) as the view.
  void choose_agents_view(std::size_t index, ui::Context<ListingPage>& cx);
  AgentsView agents_view() const { return canvas_ ? agents_view_ : 0; }
  const std::optional<ui::View<canvas::AgentCanvas>>& canvas() const { return canvas_; }
  // Where the page keeps how its agents are viewed ("agents-view.json" for the agents page,
  // "overview.json" for the space overview's list): its history flag is taken, and the history
  // asked for when it is on.
  void set_view_prefs_file(std::filesystem::path path, ui::Context<ListingPage>& cx);
  // The open states of the collapsible sections, and where they are saved ("sections.json").
  void use_sections(shared::SectionsState sections) { sections_ = std::move(sections); }
  // Whether the section of `key` ("processes." and a group's key) shows open.
  bool is_section_open(const std::string& key) const;
  void save_section_open_state(const std::string& key, bool open, ui::Context<ListingPage>& cx);
  // The host name put before a port in the addresses of process rows.
  void set_host_name(std::string host) { host_name_ = std::move(host); }

  ui::AnyElement render(ui::Window& window, ui::Context<ListingPage>& cx);

  void set_sidebar_data(ListingData data, ui::Context<ListingPage>& cx);
  // What an empty list of agents says: the first text while no agent runs, the second while the
  // history shows and none has run at all. None keeps the page's own words.
  using EmptyTexts = std::pair<std::string, std::string>;
  void set_empty_texts(std::optional<EmptyTexts> texts, ui::Context<ListingPage>& cx);
  const std::optional<EmptyTexts>& empty_texts() const { return empty_texts_; }
  // What the page lists; the same kind again changes nothing.
  void set_scope(ListingKind kind, ui::Context<ListingPage>& cx);
  // An overview's rows: its words for an empty list, then its space tree's agents.
  void set_overview_rows(EmptyTexts texts, ListingData data, ui::Context<ListingPage>& cx);
  void set_show_history(bool show, ui::Context<ListingPage>& cx);
  // The "History" toggle of the agents page: `open` is the section's new state (the opposite of
  // what the clicked draw showed), kept in the page's preferences file.
  void toggle_history(bool open, ui::Context<ListingPage>& cx);
  bool is_agent_section_collapsed(state::agent_status::StatusRank lane) const;
  void save_agent_section_state(state::agent_status::StatusRank lane, bool open, ui::Context<ListingPage>& cx);
  // A header click: a new column sorts ascending, the sorted one turns descending, then unsorted.
  void on_column_header_click(std::size_t column, ui::Context<ListingPage>& cx);

  const ListingData& data() const { return *data_; }
  const std::vector<AgentRow>& agent_rows() const { return *agent_rows_; }
  const state::row_motion::RowMotion& row_motion() const { return row_motion_; }
  // The space of each agent row, in row order.
  std::vector<std::optional<state::SpaceWithParent>> find_row_spaces() const;
  bool show_history() const { return show_history_; }
  const PullAvatars& avatars() const { return *avatars_; }
  order::listing::ListSort sort() const { return {sort_column_, sort_direction_}; }
  // A row's click: opens the shared target through the page while it lives (nothing once it is
  // gone), letting its reference go either way.
  static std::function<void(ui::Window&, ui::App&)> open_row_target_handler(std::shared_ptr<const PageLocation> target,
                                                                            ui::WeakView<ListingPage> page);
  // The rows' positions 0..n-1, in their stored order, sorted stably by the sort's column: rows
  // with equal cells keep their stored order. Unsorted, the stored order. Static, as the rebuilds
  // sort off the UI thread.
  static std::vector<std::size_t> order_rows_by_column(std::span<const std::vector<views::pages::listing::CellValue>> rows,
                                                       const order::listing::ListSort& sort);
  // The same with each row's cell in the sort column given (`cells[i]` is row i's).
  static std::vector<std::size_t> order_rows_by_column(std::span<const views::pages::listing::CellValue* const> cells,
                                                       const order::listing::ListSort& sort);

  // The conversations the agents listing shows: with the history, the live and archived ones of the
  // listed spaces (`collect_conversations_with_archived`); without it, the live ones of those
  // spaces, leaving out those the host already flags archived. Most recent activity first. Static,
  // as the rows are made off the UI thread.
  static std::vector<const records::ConversationSummary*> collect_conversation_rows(
      const std::vector<records::ConversationSummary>& live, const std::vector<records::ConversationSummary>* history,
      const std::unordered_set<std::string>& space_ids);
  // Where each row stands in the agents table, by row id, from its status sections and their folds
  // (`collect_row_tops`): the rows of a folded section stand nowhere.
  std::unordered_map<std::string, float> collect_row_positions(const std::vector<AgentRow>& rows) const;
  // The same with the keys of the folded sections given.
  static std::unordered_map<std::string, float> collect_row_positions(const std::vector<AgentRow>& rows,
                                                                      const std::unordered_set<std::string>& collapsed);
  // Every shown agent row's top, by agent name, from the sections alone: each header takes 36
  // pixels, each row of an open section 40. A name met again later takes the later place.
  static std::unordered_map<std::string, float> collect_row_tops(
      std::span<const order::listing::AgentSection> sections,
      std::span<const state::agent_order::AgentOrderEntry> entries, const std::unordered_set<std::string>& collapsed);

 private:
  void rebuild_rows(ui::Context<ListingPage>& cx);
  // What the agent rows shown were made from and point into: the lists, the archived
  // conversations while they show, and the conversations listed, newest activity first (a
  // conversation row's `source` indexes them; a terminal agent's indexes the lists' own).
  struct AgentTable;
  struct AgentRecords {
    std::shared_ptr<const ListingData> data = std::make_shared<const ListingData>();
    std::shared_ptr<const std::vector<records::ConversationSummary>> history;
    std::vector<const records::ConversationSummary*> conversations;
    // The listed spaces by id, and what the filter reads of each conversation listed and each
    // terminal agent of the lists (by a row's `source`).
    state::SpaceIndex spaces;
    std::vector<AgentRowFacts> conversation_facts, shell_facts;
  };
  using Placements = std::vector<state::agent_order::AgentOrderSlot>;
  // What a build of the agent rows reads. It reads nothing of the page, so it runs on any thread.
  struct AgentRowsAsk {
    std::shared_ptr<const ListingData> data;
    // The archived conversations while they show; none otherwise.
    std::shared_ptr<const std::vector<records::ConversationSummary>> history;
    std::unordered_set<std::string> space_ids;
    // The order and the statuses of the last build: agents keep their places, and a changed
    // status flashes.
    std::shared_ptr<const Placements> previous_order, status_snapshot;
    // The rows shown before, from which moved rows slide (none when rows do not slide), and the
    // keys of the sections folded.
    std::shared_ptr<const std::vector<AgentRow>> previous_rows;
    std::unordered_set<std::string> collapsed;
    // The table of the rows in their own order is made with them.
    bool with_table = false;
    std::uint64_t asked = 0;
  };
  // The rows made, with what they point into, the order and statuses the next build starts from,
  // what changed and moved since the last build, and the spaces and tools the filter offers.
  struct AgentRowsMade {
    std::shared_ptr<const AgentRecords> records;
    std::shared_ptr<const std::vector<AgentRow>> rows;
    std::shared_ptr<const Placements> order, snapshot;
    std::vector<state::row_motion::StatusChange> changes;
    std::vector<state::row_motion::RowMoveInput> moves;
    std::vector<ListingChoice> spaces, providers;
    std::shared_ptr<AgentTable> table;
    std::uint64_t asked = 0;
  };
  static std::shared_ptr<AgentRowsMade> make_agent_rows(AgentRowsAsk ask);
  // Shows rows made for the latest ask; rows made for an older one are dropped.
  void take_agent_rows(std::shared_ptr<AgentRowsMade> made, ui::Context<ListingPage>& cx);
  // Lists of up to this many agents have their rows made at once, longer ones on another thread
  // while the rows shown stay.
  static constexpr std::size_t kAgentRowsMadeAtOnce = 2'000;
  std::optional<ui::Task<>> agent_rows_task_;
  std::uint64_t agent_rows_asked_ = 0;
  bool agent_rows_pending_ = false;
  // The spaces and tools of the rows, for the filter menus: made with the rows.
  std::vector<ListingChoice> row_space_choices_, row_provider_choices_;
  // The agent order's entries of the listed conversations, then of the given terminal agents (the
  // caller picks those of the listed spaces; each points into the page's own list), a conversation
  // ranked with its terminal and archive state, a terminal agent by its activity, with each
  // entry's row source beside it in `sources`.
  static std::vector<state::agent_order::AgentOrderEntry> build_agent_order_entries(
      const AgentRecords& made, std::span<const records::ShellAgent* const> shell_agents,
      const std::unordered_set<std::string>& listed,
      const std::unordered_map<std::string, const records::TabSummary*>& tabs,
      const std::unordered_map<std::string, std::string>& row_of_tab, std::vector<AgentRow>& sources);
  // Drops each finished row motion once its time is up (and draws once more), until none is left.
  void settle_row_motion_task(ui::Context<ListingPage>& cx);
  // GET "/api/conversations?archived=1" in the background, kept as the history when it answers.
  void load_history(ui::Context<ListingPage>& cx);
  // A history load's answer: kept and listed; a failure keeps what the history showed, silently.
  void store_history_task(core::Result<std::vector<records::ConversationSummary>> answer, ui::Context<ListingPage>& cx);
  // Fetches the author's picture at `url` in the background, once: the address is kept with no
  // picture meanwhile, whatever the fetch brings.
  void fetch_avatar(const std::string& url, ui::Context<ListingPage>& cx);
  // An avatar fetch's picture, kept under its address and drawn; none leaves the initial.
  void store_avatar_task(const std::string& url, std::optional<std::shared_ptr<const ui::RenderImage>> image,
                         ui::Context<ListingPage>& cx);
  // Asks for the runners, shows a changed answer, waits for the "runners" topic (15 s at most), and
  // again, until the page goes.
  ui::Task<> refresh_runners_loop(ui::Context<ListingPage>& cx);
  // The loop's background body: GET "/api/runners".
  static core::Result<records::RunnersOverview> fetch_runners(const api::client::Client& api);
  // A row's cells as the agents table sorts them; the workspace's name among them when `links`
  // (the workspaces' names and their spaces) is given.
  static std::vector<views::pages::listing::CellValue> sort_values(const AgentRow& row, const AgentRecords& records,
                                                                   const ListingHostData* links);
  // An agent row's title: the title in `colour`, cut to fit; below the top the mark "\u21b3" and an
  // indent; the agent that opened it after it ("from ..."), in full on hover.
  ui::AnyElement render_space_title(const std::string& title, ui::Hsla colour, std::size_t depth,
                                    const std::optional<std::string>& origin, const std::string& key,
                                    ui::App& app) const;
  // The workspace a row's space belongs to, with its name; empty when it has none shown.
  ui::AnyElement render_workspace_cell(const std::string& space_id, ui::App& app) const;
  // The page asks its owner to open what `request` names (a conversation in its space, a page, a
  // resume).
  void emit_open_request(const views::PageEvent& request, ui::Context<ListingPage>& cx);
  // The space a row runs in ("Removed space" when it is gone), its ids made from `id`.
  ui::AnyElement render_space_cell(const records::SpaceSummary* space, const std::string& id, ui::App& app) const;
  ui::AnyElement render_row(const AgentRow& row, const AgentRecords& records, const std::optional<state::SpaceWithParent>& place,
                            const std::vector<ListingColumn>& columns, std::int64_t now_ms, ui::App& app,
                            const ui::WeakView<ListingPage>& weak) const;
  ui::AnyElement render_agents_table(ui::Context<ListingPage>& cx);
  // The agents shown, in their status sections and the page's sort, with the space of each.
  struct AgentTable {
    std::uint64_t rows_generation = 0;
    // The rows shown, which the sections' items index, and what they point into.
    std::shared_ptr<const std::vector<AgentRow>> rows;
    std::shared_ptr<const AgentRecords> records;
    std::vector<state::agent_status::Section> sections;
    // By position in the rows shown.
    std::vector<std::optional<state::SpaceWithParent>> row_spaces;
  };
  // The agents table as last made, with what it was made from.
  struct KeptAgentTable {
    std::uint64_t rows_generation = 0;
    order::listing::ListSort sort;
    std::shared_ptr<const AgentTable> table;
  };
  std::optional<KeptAgentTable> kept_agents_;
  // What a filter and sort of the agent rows reads. It reads nothing of the page, so it runs on
  // any thread.
  struct AgentOrderAsk {
    std::shared_ptr<const AgentRecords> records;
    std::shared_ptr<const std::vector<AgentRow>> rows;
    AgentFilterState filter;
    // The workspaces' names and each top space's workspace.
    std::shared_ptr<const ListingHostData> links;
    std::shared_ptr<const std::vector<records::PullRequestGroup>> pulls;
    bool with_workspace = false;
    order::listing::ListSort sort;
    std::uint64_t generation = 0;
  };
  // The rows kept and their table.
  struct AgentOrderMade {
    std::shared_ptr<const std::vector<AgentRow>> from, visible;
    std::shared_ptr<const AgentTable> table;
    order::listing::ListSort sort;
    std::uint64_t generation = 0;
  };
  // Whether the agents' filter keeps some rows out (with or without a filters file).
  bool agent_filter_active() const;
  AgentOrderAsk make_agent_order_ask(const order::listing::ListSort& sort) const;
  static AgentOrderMade make_agent_order(AgentOrderAsk ask);
  // The rows the ask's filter keeps (its rows themselves while no filter is on).
  static std::shared_ptr<const std::vector<AgentRow>> keep_filtered_agent_rows(const AgentOrderAsk& ask);
  void take_agent_order(AgentOrderMade made);
  // The table shown before the one kept, until the frame that drew it is gone.
  std::shared_ptr<const AgentTable> retired_agent_table_;
  // A long list's filter and sort being made on another thread (only the latest ask is taken).
  std::optional<ui::Task<>> agent_order_task_;
  bool agent_order_pending_ = false;
  // The rows the rows shown were kept from (their count is the page's total).
  std::shared_ptr<const std::vector<AgentRow>> filtered_from_ = std::make_shared<const std::vector<AgentRow>>();
  // The workspaces' names and their spaces of `host_`, as the agents' filter reads them, made
  // again when the host's data moved on.
  mutable std::shared_ptr<const ListingHostData> agent_links_;
  mutable std::uint64_t agent_links_generation_ = 0;
  // The table's sections of the rows (`table.rows`) in `order`, and each row's space.
  static void fill_agent_table(AgentTable& table, std::span<const std::size_t> order, const AgentRecords& records);
  // What the filter reads of each agent of the records (`AgentRowFacts`), with their spaces indexed.
  static void collect_agent_facts(AgentRecords& records);
  // Counts the changes of the agent rows shown: a table made from them is kept until it moves on.
  std::uint64_t agent_rows_generation_ = 0;
  ui::AnyElement render_pulls(ui::Window& window, ui::Context<ListingPage>& cx);
  // The cells of one pull request's row under the pull columns: its state, title, workspace (when
  // shown), repository, branch, author and age at `now`.
  friend std::optional<ui::AnyElement> next_visible_row(VisibleRowWalk& walk, const std::vector<ListingColumn>& columns,
                                                        bool with_workspace, std::int64_t now,
                                                        const ui::WeakView<ListingPage>& page, ui::App& app);
  static std::vector<ui::AnyElement> render_pull_row_cells(ui::App& app, const PullRow& row,
                                                          const std::vector<ListingColumn>& columns, bool with_workspace,
                                                          std::int64_t now, const PullAvatars& avatars);
  ui::AnyElement render_processes(ui::Window& window, ui::Context<ListingPage>& cx);
  ui::AnyElement render_conversations(ui::Context<ListingPage>& cx);
  // What a click on a conversation's row does: a live one asks to be opened in its space; an
  // archived one shows its note (summary, steps, files written) with the way back to it.
  // `place` is where it runs: the space and the repository that holds it.
  std::function<void(ui::Window&, ui::App&)> conversation_row_action(const records::ConversationSummary& conv,
                                                                     const std::optional<state::SpaceWithParent>& place,
                                                                     const ui::WeakView<ListingPage>& weak) const;
  // A conversation listed: it points to its record; its cells' sort values are made when a sort
  // asks for them (`conversation_cells`), rather than every row holding copies of its texts.
  struct ConversationRow {
    const records::ConversationSummary* conv = nullptr;
  };
  // A conversation's sort values, in the columns' order, its place read in `places`.
  static std::vector<views::pages::listing::CellValue> conversation_cells(const records::ConversationSummary& conv,
                                                                          const ListingHostData& places, bool with_workspace);
  // Where the records that rows point into live once the page has let go of them: new lists that
  // replace the page's, or the page going, move the old records here while rows made from them
  // are still shown or still being made, so that those rows stay sound until they are dropped.
  struct RecordsHold {
    std::vector<records::ConversationSummary> conversations;
    std::vector<records::DocumentEntry> documents;
  };
  std::shared_ptr<RecordsHold> records_hold_ = std::make_shared<RecordsHold>();
  // Before the page's records are replaced or freed: those that rows still point into go to their hold.
  void release_records_hold();
  // The conversations of the listed spaces (a worktree's with its repository's) that hold every
  // word, latest first. Reads nothing of the page: runs on any thread.
  static std::vector<const records::ConversationSummary*> select_listed_conversations(
      std::span<const records::ConversationSummary> conversations, const ListingHostData& places,
      const std::vector<std::string>& words);
  // One row per conversation appended to `rows`, in the order given.
  static void build_conversation_rows(std::span<const records::ConversationSummary* const> conversations,
                                      std::vector<ConversationRow>& rows);
  // The listed conversations' rows, latest first or in the sort (equal cells latest first). Reads
  // nothing of the page: runs on any thread.
  static std::vector<ConversationRow> make_conversation_rows(std::span<const records::ConversationSummary> conversations,
                                                            const ListingHostData& places,
                                                            const std::vector<std::string>& words, bool with_workspace,
                                                            const order::listing::ListSort& sort);
  // One table row per conversation, "list-conversation-" + id, opening it as its click says.
  std::vector<ui::AnyElement> render_conversation_rows(std::span<const ConversationRow> rows,
                                                       const std::vector<ListingColumn>& columns, bool with_workspace,
                                                       std::int64_t now_ms, ui::App& app,
                                                       const ui::WeakView<ListingPage>& weak) const;
  // The conversations' rows as last made, with what they were made from.
  struct KeptConversationRows {
    std::uint64_t host_generation = 0;
    std::string query;
    bool with_workspace = false;
    order::listing::ListSort sort;
    std::shared_ptr<const std::vector<ConversationRow>> rows;
  };
  std::optional<KeptConversationRows> kept_conversations_;
  // What the rows being made on another thread are made from (their `rows` empty), while they are.
  std::optional<KeptConversationRows> asked_conversations_;
  std::optional<ui::Task<>> conversation_rows_task_;
  // The conversations' rows for what the page shows now: kept, made at once for a short list, or
  // asked for on another thread for a long one (the rows kept stay shown until they come).
  void refresh_conversation_rows(const std::vector<std::string>& words, bool with_workspace,
                                 ui::Context<ListingPage>& cx);
  ui::UniformListScrollHandle conversation_scroll_;
  ui::AnyElement render_documents(ui::Context<ListingPage>& cx);
  // A listed document: it points to its record and its listed parent folder's record, and holds
  // its workspace's name only while the listing spans several (tens of thousands of rows each
  // holding copies of their texts would take more than the records). Its cells' sort values are
  // made when a sort asks for them (`document_cells`).
  struct DocumentRow {
    const records::DocumentEntry* doc = nullptr;
    const records::DocumentEntry* parent = nullptr;
    json::OptionalBox<std::string> workspace;
  };
  // A document row's sort values, in the columns' order (with the Workspace column or without).
  static std::vector<views::pages::listing::CellValue> document_cells(const DocumentRow& row, bool with_workspace);
  // One table row per document in the given order: icon and title, parent ("—" when it has none
  // listed), the workspace when the listing spans several, created and updated; "list-doc-" + id,
  // opening the document's page and dragging as it.
  // Reads nothing of the page (`places` gives the workspaces' names): runs on any thread.
  static std::vector<DocumentRow> make_document_rows(std::span<const records::DocumentEntry> documents,
                                                     const ListingHostData& places,
                                                     const std::optional<std::string>& folder,
                                                     const std::vector<std::string>& words,
                                                     const order::listing::ListSort& sort);
  // The documents' rows as last made, with what they were made from.
  struct KeptDocumentRows {
    std::uint64_t host_generation = 0;
    std::string query;
    std::optional<std::string> folder;
    order::listing::ListSort sort;
    std::shared_ptr<const std::vector<DocumentRow>> rows;
  };
  std::optional<KeptDocumentRows> kept_documents_;
  std::optional<KeptDocumentRows> asked_documents_;
  std::optional<ui::Task<>> document_rows_task_;
  void refresh_document_rows(const std::vector<std::string>& words, ui::Context<ListingPage>& cx);
  // What rows made on another thread need of the page's lists besides the records: the spaces
  // and the workspaces' names (a short copy).
  ListingHostData row_places() const;
  static std::vector<ui::AnyElement> render_document_rows(std::span<const DocumentRow> rows,
                                                          const std::vector<ListingColumn>& columns, bool with_workspace,
                                                          std::int64_t now_ms, ui::App& app,
                                                          const ui::WeakView<ListingPage>& weak);
  ui::AnyElement render_page_frame(ui::AnyElement actions, std::optional<ui::AnyElement> filter_bar,
                                   ui::AnyElement body, ui::Context<ListingPage>& cx);
  // A section's rows, all `row_height` tall, in the table's flow: the list is as tall as all of
  // them, and only the rows in sight are made.
  static ui::AnyElement render_section_rows(std::string id, std::size_t count, float row_height,
                                            ui::UniformList::RenderFn render);
  // The header above the rows that scroll under it; a table wider than the page (`min_width`)
  // scrolls sideways as one, header and rows together.
  // The kit's scrollbar rides over its right edge, tied to the rows' `scroll`.
  // Under the rows, the kit's sideways bar, tied to `sideways`, says a table wider than the page
  // goes on past its edge.
  static ui::AnyElement render_scrolling_table(std::string id, ui::Length min_width, ui::AnyElement header,
                                               ui::AnyElement rows, const ui::UniformListScrollHandle& scroll,
                                               const ui::ScrollHandle& sideways);
  // The agents' and processes' "listing-scroll" area around a whole table (its header scrolls with
  // its rows), with the kit's scrollbar over its right edge.
  static ui::AnyElement render_scroll_body(const ui::ScrollHandle& scroll, ui::AnyElement table);
  ui::AnyElement render_filter_bar(ui::Context<ListingPage>& cx);
  // The runners block of the processes view, under its header; none when the host manages no runner.
  // `tallest`: the most height the open block takes.
  std::optional<ui::AnyElement> render_runners_block(ui::Length tallest, ui::Context<ListingPage>& cx);
  ui::AnyElement render_process_row(const ProcessRow& row, const std::vector<ListingColumn>& columns,
                                    const std::optional<std::string>& agent_label, std::int64_t now_ms, ui::App& app,
                                    const ui::WeakView<ListingPage>& weak) const;
  // The processes the filter keeps, sorted and grouped, with the agent that started each.
  struct ProcessTable {
    // Holds the rows the groups point into.
    std::shared_ptr<const std::vector<ProcessRow>> rows;
    std::vector<state::running_rows::RunningGroup> groups;
    std::unordered_map<std::string, std::string> agent_labels;
    std::optional<std::string> agent_label(const ProcessRow& row) const;
  };
  // The processes table as last made, with what it was made from.
  struct KeptProcessTable {
    std::shared_ptr<const std::vector<ProcessRow>> from;
    std::uint64_t host_generation = 0;
    state::ProcessFilter filter;
    order::listing::ListSort sort;
    std::uint8_t grouping = 0;
    std::shared_ptr<const ProcessTable> table;
    // Made from the same rows, host data, filter, sort and grouping.
    bool same_ask(const KeptProcessTable& other) const {
      return from == other.from && host_generation == other.host_generation && filter == other.filter &&
             sort == other.sort && grouping == other.grouping;
    }
  };
  std::optional<KeptProcessTable> kept_processes_;
  // What a processes table is made from; it reads nothing of the page, so it runs on any thread.
  struct ProcessTableAsk {
    std::shared_ptr<const std::vector<ProcessRow>> rows;
    state::ProcessFilter filter;
    order::listing::ListSort sort;
    std::uint8_t grouping = 0;
    std::unordered_map<std::string, std::string> agent_labels;
  };
  static std::shared_ptr<const ProcessTable> make_process_table(ProcessTableAsk ask);
  // Makes the table for what the page shows now when it is not the one kept: at once for a short
  // list, on another thread for a long one, the table shown so far staying until it is in.
  void refresh_process_table(ui::Context<ListingPage>& cx);
  // The table being made on another thread, and what it is made from (the latest ask only).
  std::optional<KeptProcessTable> asked_process_table_;
  std::optional<ui::Task<>> process_table_task_;
  // The header row of `columns` marked with `sort`. With `whole_columns`, the header drops the
  // same trailing columns as rows drawn with it.
  ui::AnyElement render_table_header(const order::listing::ListSort& sort, const std::vector<ListingColumn>& columns,
                                     ui::Context<ListingPage>& cx, bool whole_columns = false);
  void rebuild_pull_rows(ui::Context<ListingPage>& cx);
  void take_pull_rows(PullRowsMade made, ui::Context<ListingPage>& cx);
  bool filters_active() const;
  const records::SpaceSummary* find_space(const std::string& id) const;

  ListingKind kind_ = ListingKind::agents;
  std::optional<std::string> folder_id_;
  // Set while the list is held to one space (inside the space overview): no header of its own.
  std::optional<std::pair<std::string, std::string>> fixed_scope_;
  // Every workspace's lists are shown, and the page is not held to one space.
  bool spans_all_workspaces() const { return host_.workspace_names && !fixed_scope_; }
  ListingHostData host_;
  // Counts the changes of `host_`: rows made from it are kept until it moves on.
  std::uint64_t host_generation_ = 0;
  ListsStamp lists_stamp_;
  std::shared_ptr<const std::vector<records::PullRequestGroup>> pull_groups_ =
      std::make_shared<const std::vector<records::PullRequestGroup>>();
  std::optional<ui::Task<>> pull_rows_task_;
  bool pull_rows_pending_ = false;
  std::shared_ptr<const std::vector<PullRow>> pull_rows_ = std::make_shared<const std::vector<PullRow>>();
  // The requests shown, in order, as positions into the rows they were ordered from.
  std::shared_ptr<const std::vector<std::size_t>> visible_pull_rows_ = std::make_shared<const std::vector<std::size_t>>();
  std::shared_ptr<const std::vector<PullRow>> shown_pull_rows_ = pull_rows_;
  // A long list's order being made on another thread (only the latest ask is taken).
  std::optional<ui::Task<>> pull_order_task_;
  std::uint64_t pull_order_asked_ = 0;
  bool pull_order_pending_ = false;
  std::vector<ListingChoice> pull_space_choices_, pull_author_choices_;
  bool mine_available_ = false;
  // Made anew from every answer of what runs. They point into the host's records, and hold them.
  std::shared_ptr<const std::vector<ProcessRow>> process_rows_ = std::make_shared<const std::vector<ProcessRow>>();
  // Rows on their way on another thread differ from the ones shown: the page draws when they land.
  bool process_rows_draw_ = false;
  // A long listing's rows being made on another thread (the ask they answer: only the latest is
  // taken), and the host's records they are made from once the page has let go of them.
  std::optional<ui::Task<>> process_rows_task_;
  bool process_rows_pending_ = false;
  std::uint64_t process_rows_asked_ = 0;
  struct RunningHold {
    std::vector<records::SpaceRunning> spaces;
  };
  std::shared_ptr<RunningHold> running_hold_ = std::make_shared<RunningHold>();
  // The running count and the scope text the last running result came with.
  std::size_t running_count_ = 0;
  std::string running_key_;
  // Before what runs is replaced or freed: the records that rows point into, or that a build still
  // reads, go to its hold (the rows share it).
  void release_running_hold();
  // The spaces the processes filter offers, made with the rows.
  std::vector<ListingChoice> process_space_choices_;
  std::optional<records::RunnersOverview> runners_;
  ui::Task<> runners_task_;
  std::optional<api::client::Client> connection_;
  // The rows the filter keeps: the rows themselves while no filter is on.
  std::shared_ptr<const std::vector<AgentRow>> visible_agent_rows_ = std::make_shared<const std::vector<AgentRow>>();
  AgentsView agents_view_ = 0;
  std::filesystem::path agents_view_file_;
  std::optional<ui::View<agents_kanban::AgentsKanban>> board_;
  std::optional<ui::View<canvas::AgentCanvas>> canvas_;
  std::vector<ui::Subscription> view_subscriptions_;
  void forward_board_data(ui::App& app);
  // The spaces are in and the terminal agents are not: the page says they are on their way until
  // their request ends, in a list or in a failure.
  void watch_shell_agents();
  // Retry under the terminal agents' failure: the sidebar's loop asks for them again.
  void retry_shell_agents();
  // What the page says above the agents of the terminal agents' list: why it failed (the host's
  // words, or that it did not answer in time), or that it is on its way; nothing once it came.
  ui::AnyElement render_shell_agents_state(ui::AnyElement body, ui::Context<ListingPage>& cx);
  bool shell_agents_waiting_ = false;
  std::vector<ListingChoice> agent_space_choices_, provider_choices_, workspace_choices_;
  // While the workspace choice is shown: every listed space named with its workspace (the space
  // menu while no workspace is chosen), and each workspace's own spaces by their plain names.
  std::vector<ListingChoice> qualified_space_choices_;
  // The space menu's choices: the rows' spaces, or with every workspace shown those above.
  const std::vector<ListingChoice>& collect_workspace_space_choices(const std::optional<std::string>& workspace_id) const;
  std::unordered_map<std::string, std::vector<ListingChoice>> workspace_space_choices_;
  std::uint8_t process_grouping_ = 0;
  shared::SectionsState sections_;
  state::ListingFilters filters_;
  std::optional<std::filesystem::path> filters_file_;
  std::optional<ui::View<ui::kit::InputState>> search_input_;
  std::optional<ui::Subscription> search_subscription_;
  std::optional<menu::OpenMenu> filter_menu_;
  std::string host_name_ = "localhost";
  ui::UniformListScrollHandle scroll_;
  ui::UniformListScrollHandle document_scroll_;
  // How far each table of rows is scrolled sideways, in a window narrower than its columns.
  ui::ScrollHandle pulls_sideways_, conversations_sideways_, documents_sideways_;
  ui::ScrollHandle listing_scroll_;
  // The runners block's own rows, which scroll under its headers once they fill half the page.
  ui::ScrollHandle runners_scroll_;

  std::filesystem::path view_prefs_file_;
  // As delivered: the live conversations of every space the host told of, and the archived ones
  // of the last history load. An agent's maker may live in a space the page does not list, so the
  // makers are looked up in these.
  // Shared with the row builds that read them.
  std::shared_ptr<const ListingData> data_ = std::make_shared<const ListingData>();
  std::shared_ptr<const std::vector<records::ConversationSummary>> history_ =
      std::make_shared<const std::vector<records::ConversationSummary>>();
  // What the agent rows shown point into, made with them.
  std::shared_ptr<const AgentRecords> agent_records_ = std::make_shared<const AgentRecords>();
  const ListingData& row_data() const { return *agent_records_->data; }
  std::unordered_set<std::string> space_ids_;
  std::shared_ptr<const PullAvatars> avatars_ = std::make_shared<const PullAvatars>();
  bool show_history_ = false;
  // History was just turned on: the list scrolls to its end, where the ended agents' section
  // stands, once that section is listed, so that the click shows what it added.
  bool reveal_history_ = false;
  std::optional<EmptyTexts> empty_texts_;
  // The table column the rows are sorted by, and which way (or no column sort).
  std::size_t sort_column_ = 0;
  order::listing::SortDirection sort_direction_ = order::listing::SortDirection::None;
  std::shared_ptr<const Placements> previous_order_ = std::make_shared<const Placements>();
  std::shared_ptr<const Placements> status_snapshot_ = std::make_shared<const Placements>();
  state::row_motion::RowMotion row_motion_;
  ui::Task<> motion_task_;
  std::shared_ptr<const std::vector<AgentRow>> agent_rows_ = std::make_shared<const std::vector<AgentRow>>();
};

// One header cell of a listing table ("list-head-<position>"): the column's icon alone, or its
// title's icon and title; the sorted column's arrow and hover background; a sortable cell's click
// cycles the page's sort through its weak handle (nothing once the page is gone).
ui::AnyElement render_header_cell(ui::App& app, const ListingColumn& column, std::size_t position,
                                  const order::listing::ListSort& sort, ui::WeakView<ListingPage> page);

// What stands for a list's rows while they are coming (the host has not answered yet, or a long
// list's first rows are still being made): five placeholder bars under `id`.
ui::AnyElement render_rows_coming(ui::App& app, std::string id);

// One port of a running process ("process-port-<key>-<port>"): ":" and the port in an outlined
// pill; a click opens "http://<host>:<port>" in the browser, which its tooltip names.
ui::AnyElement build_port_pill(ui::App& app, std::uint16_t port, std::string_view key, std::string_view host);

// One problem line of the running listing: the text in the danger colour over a faint rule.
ui::AnyElement build_problem_line(ui::App& app, std::string text);

// Where a walk over the tabs of the listed spaces stands: the listed space to take next and the
// copies of the tabs of the space being drained (it and its nested spaces, each before its
// children) with the next one to give.
struct SpaceTabWalk {
  const std::vector<records::SpaceSummary>* spaces = nullptr;
  std::size_t space = 0;                             // the next listed space
  std::vector<const records::SpaceSummary*> tree{};  // a listed space and those below it, in pre-order
  std::size_t in_tree = 0;                           // the one of `tree` whose tabs are being copied
  std::size_t tab = 0;                               // its next tab
};
// A copy of the next tab, listed space by listed space, each space's tabs before those of the
// spaces below it; none at the end.
std::optional<records::TabSummary> next_space_tab_copy(SpaceTabWalk& walk);

// The listing page of a `List` location: its kind's own page with its stored filters and search
// field; none for another location.
std::optional<ui::AnyView> build_listing_page(const PageLocation& location, ui::Window& window, ui::App& app);
// The target a listing location hands a listing already shown (none for another location): a
// canvas location asks for the agents list's canvas, the agents list for the view saved last.
std::optional<ListingTarget> listing_target_for(const PageLocation& location, ui::App& app);

// One pull request's row of the listing: its cells in a table row that links to the request's
// page (a click opens it, it drags as that page, a right click offers the page menu).
ui::AnyElement render_pull_row(ui::App& app, const PullRow& row, std::vector<ui::AnyElement> cells,
                               std::function<void(ui::Window&, ui::App&)> open);

// A section header of the listing (`views::ui::render_group_header`) whose click folds or opens
// the section: the new open flag is kept under `section_key` in "sections.json" and the page drawn
// again; nothing once the page is gone.
ui::Div render_group_header_owned(ui::App& app, std::string id, ui::AnyElement leading, std::string title,
                                  std::uint64_t count, bool open, ui::AnyElement trailing, std::string section_key,
                                  ui::WeakView<ListingPage> page);
// The same for a status section of the agents list, kept under that status's key.
ui::Div render_group_header(ui::App& app, std::string id, ui::AnyElement leading, std::string_view title,
                            std::uint64_t count, bool open, ui::AnyElement trailing, ui::WeakView<ListingPage> page,
                            state::agent_status::StatusRank lane);

}  // namespace views::pages::listing
