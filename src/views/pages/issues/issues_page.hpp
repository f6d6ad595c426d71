#pragma once

#include <variant>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "api/client.hpp"
#include "records/issues.hpp"
#include "state/issue_view/issue_view.hpp"
#include "state/issue_view/issue_view_model.hpp"
#include "ui/kit/text_input.hpp"
#include "ui/list.hpp"
#include "ui/ui.hpp"
#include "views/common/shared/section_folds.hpp"
#include "views/menu/entries.hpp"
#include "views/menu/popup.hpp"
#include "views/model/wording/wording.hpp"
#include "views/page_event.hpp"
#include "views/page_request.hpp"
#include "views/pages/issues/issue_filters.hpp"
#include "views/pages/issues/space_options.hpp"
#include "views/issues/issues_order.hpp"

// The issues page: the issues of a workspace (or of every workspace) through one issue view, as
// grouped rows or as a board, with the views, the search, the filter chips and the display
// options above them. The root view hands it the issues, spaces and workspace names it shows
// and the workspace's saved views; the page fetches only labels and search hits, and sends only
// the issue changes its menus and board make. In the studio app mode it is the requests page.
namespace views::pages::issues {

using state::issue_view::IssueFilterField;
using state::issue_view::IssueLayout;
using state::issue_view::IssueOrdering;
using state::issue_view::IssueProperty;
using state::issue_view::IssueView;
using state::issue_view::IssueViews;
using state::issue_view::SortDirection;

struct IssuesRender;

// What a board card carries while it is dragged.
struct IssueDrag {
  std::string id;
  std::string title;
};

// The list's items in order (group headings, rows, the notice of the rows the filters hide) over
// the grouped rows they point into: only the rows in sight are built from it. An item is found
// from where each group's items start, so a list of a hundred thousand rows costs its groups.
struct IssueListItem {
  enum class Kind : std::uint8_t { Header, Row, Hidden } kind;
  std::size_t group = 0, row = 0;
};
struct IssueListModel {
  std::shared_ptr<const GroupedIssues> grouped;
  std::vector<bool> open;  // each group's heading open, as the items were made
  bool headers = false;
  std::vector<std::size_t> starts;  // each group's first item
  std::size_t count = 0;            // the items in all
  // The item at `i` (below `count`).
  IssueListItem item(std::size_t i) const;
};

// One row the keyboard cursor can reach: its row key and the issue it opens, read in place from
// the grouped rows (a list of a hundred thousand rows is walked in a frame).
struct SelectableRow {
  std::string_view key;
  std::string_view issue_id;
  bool operator==(const SelectableRow&) const = default;
};
struct GroupedIssues;
// The rows in display order, holding the grouped rows and the issues they are read from.
struct SelectableRows : std::vector<SelectableRow> {
  std::shared_ptr<const GroupedIssues> groups;
  std::shared_ptr<const void> issues;
};

// One option of a filter field's menu: the key it writes into the view's filter ("none" for the
// issues without a value), its label, and how it is marked: 0 a status icon and 1 a priority
// icon (by `look_index`, the status or priority code), 2 a swatch of `color`, 3 the icon named
// `icon` uncoloured, 4 nothing.
struct IssueFilterOption {
  IssueFilterOption(std::string key, std::string label, std::uint8_t look = 4, std::uint8_t look_index = 0,
                    ui::Hsla color = {}, std::string_view icon = {})
      : key(std::move(key)), label(std::move(label)), look(look), look_index(look_index), color(color), icon(icon) {}
  std::string key;
  std::string label;
  std::uint8_t look = 4;
  std::uint8_t look_index = 0;
  ui::Hsla color{};
  std::string_view icon;
};

// The page's item words: "Issue", "Issues", "issue", "issues", or the studio mode's "Request"...
struct ItemWording {
  std::string_view singular, plural, lower, lower_plural;
};
ItemWording item_wording();

// The wall clock in milliseconds since 1970, never below 0: the "now" of date filters and counts.
std::int64_t now_ms();

class IssuesPage {
 public:
  static constexpr std::string_view kTypeName = "IssuesPage";
  // The filter editor's space values: "No space" ("none", no icon) for issues that belong to
  // none, then one option per (id, name) space, in order, with the "space" icon.
  static std::vector<PickerOption> build_space_options(const std::vector<std::pair<std::string, std::string>>& spaces);
  // Whether the list shows the issue: every folded word of the query occurs in its folded
  // "identifier title" (or the host's search found it), and it passes the rules.
  static bool issue_passes(const IssueSearch& search, const records::IssueEntry& issue);
  using Cx = ui::Context<IssuesPage>;

  // ---- the lists the page keeps in order ----
  // The labels that are no label group, workspace after workspace.
  static std::vector<const records::IssueLabel*> select_plain_labels(
      const std::map<std::string, std::vector<records::IssueLabel>>& labels_by_workspace);
  // Natural order of names on plain letters, equal names by id bytewise.
  static void sort_labels_by_name(std::vector<const records::IssueLabel*>& labels);
  static std::vector<order::issues::WorkspaceName> collect_workspace_names(std::map<std::string, std::string> names);
  static void sort_workspaces_by_name(std::vector<order::issues::WorkspaceName>& workspaces);
  // The board column an issue is dropped on, the issue itself left out.
  static order::issues::IssueRefs select_column_issues(std::span<const records::IssueEntry> issues,
                                                       std::string_view moved, records::IssueStatus status);
  // Manual position ascending, in the total order of doubles.
  static void sort_column_by_position(order::issues::IssueRefs& column);
  // The grouping entries of the given codes, "Workspace" only while the page shows every
  // workspace, the current grouping checked; each hands its code to the page.
  static std::vector<menu::MenuEntry> build_grouping_menu(std::span<const state::issue_view::IssueGrouping> codes,
                                                          state::issue_view::IssueGrouping current,
                                                          bool all_workspaces, ui::WeakView<IssuesPage> page);
  // One entry a code, checked for the current one; `attach` gives each entry its click handler for
  // its code.
  static std::vector<menu::MenuEntry> build_ordering_menu(
      std::span<const state::issue_view::IssueOrdering> codes, state::issue_view::IssueOrdering current,
      const std::function<menu::MenuEntry(menu::MenuEntry, state::issue_view::IssueOrdering)>& attach);
  // Every display property entry the cursor yields, in the canonical order.
  static std::vector<menu::MenuEntry> collect_property_menu(struct OrderOptionCursor cursor);
  // The listed issues that are some issue's parent ("identifier title", icon "issues"), then `fixed`.
  static std::vector<order::issues::FilterOption> collect_parent_options(
      std::span<const records::IssueEntry> issues, const std::unordered_set<std::string>& parent_ids,
      order::issues::FilterOption fixed);

  // `sections_path`: where the groups' folds are kept (none: in memory only).
  IssuesPage(std::string view_id, api::client::Client client, std::optional<std::filesystem::path> sections_path,
             Cx& cx);
  ui::AnyElement render(ui::Window& window, Cx& cx);

  // ---- what the root view hands over: the saved views of the scope first, then its lists ----
  // The issues are the sidebar's own list, shared and never changed through it (none: not loaded).
  void update_data(const std::vector<std::string>& workspace_ids,
                   std::shared_ptr<const std::vector<records::IssueEntry>> issues,
                   std::vector<std::pair<std::string, std::string>> spaces,
                   std::optional<std::map<std::string, std::string>> workspace_names, Cx& cx);
  // The same with the issues the page holds kept: the sidebar's issues have not changed since
  // they were handed over (`issues_stamp`), and copying a hundred thousand of them again on every
  // change of the sidebar (a hover) would cost more than a frame.
  void update_places(const std::vector<std::string>& workspace_ids, std::vector<std::pair<std::string, std::string>> spaces,
                     std::optional<std::map<std::string, std::string>> workspace_names, Cx& cx);
  // The revision of the sidebar's issues last handed over, set by the root view.
  const std::optional<std::uint64_t>& issues_stamp() const { return issues_stamp_; }
  void set_issues_stamp(std::optional<std::uint64_t> stamp) { issues_stamp_ = stamp; }
  void set_workspace_views(const std::string& workspace_id, IssueViews views, Cx& cx);
  // Why the host's issues could not be fetched (none once they were): shown while no list is.
  void set_issues_failure(std::optional<std::string> failure, Cx& cx);
  const std::optional<std::string>& issues_failure() const { return issues_failure_; }
  // "Retry" under that failure: the page shows that the list is coming and the host is asked again.
  void retry_issues(Cx& cx);
  // Shows the saved view with this id (the current one resolves to the first when none has it).
  void set_current_view(const std::string& view_id, Cx& cx);
  // The page's keyboard focus: the root view gives it back when it shows the page again.
  const ui::FocusHandle& focus_handle() const { return focus_handle_; }

  // ---- saved views ----
  IssueView current_view() const;
  state::issue_view::IssueViewState current_state() const;
  bool is_modified() const;
  void emit_view_changed(Cx& cx);
  // Asks the root view to open the issues page at the view `view_id`.
  void open_issue_view(std::string view_id, Cx& cx);
  void save_as_new_view(ui::Window& window, Cx& cx);
  // The prompt's submission: cleans the name, saves, and opens the new view; false when it cleans
  // to nothing.
  bool submit_new_view(std::string_view typed, std::int64_t now_ms, Cx& cx);
  void rename_view(const IssueView& view, ui::Window& window, Cx& cx);
  bool submit_rename(const std::string& view_id, std::string_view typed, Cx& cx);
  void delete_view(const IssueView& view, ui::Window& window, Cx& cx);
  void remove_saved_view(const std::string& view_id, Cx& cx);
  void update_view(const std::string& view_id, Cx& cx);
  void reset_view(const std::string& view_id, Cx& cx);
  // Stores `state` as the current view's working state and announces it.
  void store_state(state::issue_view::IssueViewState state, Cx& cx);

  // ---- menus and lookups ----
  // `press`: the press of the click that asked for the menu (none from the keyboard).
  void open_menu_at(ui::Point at, float width, std::vector<menu::MenuEntry> entries,
                    ui::Window& window, Cx& cx);
  void open_view_menu(const std::string& view_id, ui::Point at, ui::Window& window, Cx& cx);
  // Every view, with its count, the one shown checked: for a row of pills too narrow for them.
  void open_views_list(const ui::ClickEvent& event, ui::Window& window, Cx& cx);
  std::vector<menu::MenuEntry> view_action_entries(const IssueView& view, Cx& cx);
  bool is_group_open(const std::string& group_key) const;
  // The rows of the groups, in order; with `leave_out_closed` (the list layout) a closed group's
  // rows are left out, on the board every group gives its rows.
  std::vector<const IssueRow*> collect_open_group_entries(const std::vector<IssueGroup>& groups,
                                                          bool leave_out_closed) const;
  // The key a group's open state is kept under in the view chosen now: "issues.<view>.<group>".
  std::string group_section_key(const std::string& group_key) const;
  // A group header's click: the section's open state as it reads now, turned over and saved.
  void toggle_group(const std::string& section_key, Cx& cx);
  GroupKeyLists group_key_lists() const;
  // The workspaces' labels that can be put on an issue (groups left out), by name.
  std::vector<const records::IssueLabel*> labels_by_name() const;
  const records::IssueLabel* find_label(const std::string& id) const;

  // ---- tasks ----
  void load_labels(const std::string& workspace_id, Cx& cx);
  void set_search_text(std::string text, Cx& cx);
  // The hits of a search over several workspaces: the `first` texts, then what the host finds for
  // each (workspace id, query), then the `last` texts. A failed search adds nothing and the next
  // one goes on. Runs off the UI thread.
  struct IssueSearchQuery {
    std::string workspace_id;
    std::string query;
  };
  // With `failure`, the reason the last query failed is kept there when every query failed: the
  // page then says the search could not be made rather than that nothing matched.
  static void collect_issue_search_hits(const api::client::Client& api, std::span<const std::string> first,
                                        std::span<const IssueSearchQuery> queries, std::span<const std::string> last,
                                        std::unordered_set<std::string>& out,
                                        std::optional<std::string>* failure = nullptr);
  // The background halves of the page's host calls: the issues a text matches in any of the
  // workspaces (one after another; a failed workspace adds nothing), a move within or across
  // columns, a workspace's labels, a change of one issue.
  static std::unordered_set<std::string> search_issues_in_background(const api::client::Client& api,
                                                                     std::span<const IssueSearchQuery> queries,
                                                                     std::optional<std::string>* failure = nullptr);
  static core::Result<records::IssueEntry> move_issue_in_background(const api::client::Client& api,
                                                                    const std::string& issue_id,
                                                                    const std::optional<std::string>& before_id,
                                                                    const std::optional<records::IssueStatus>& status);
  static core::Result<std::vector<records::IssueLabel>> load_labels_in_background(const api::client::Client& api,
                                                                                  const std::string& workspace_id);
  static core::Result<records::IssueEntry> save_issue_in_background(const api::client::Client& api,
                                                                    const std::string& issue_id,
                                                                    const records::IssuePatch& patch);
  // Closes the search: the field goes, its text and the page's search text are emptied, and the
  // page takes the keyboard back.
  void clear_search(ui::Window& window, Cx& cx);
  // Moves the dropped issue into the group `group_key`; in a manual order it goes before the
  // card `before_id`, or after the column's last card without one.
  void drop_on_group(const std::string& issue_id, const std::string& group_key,
                     const std::optional<std::string>& before_id, ui::Window& window, Cx& cx);

  // One board card of `row`: its head, title, labels and details as the view `state` shows them;
  // with `drag` it drags its issue and takes drops before itself. Nothing once the page is gone.
  static ui::AnyElement render_board_card(const ui::WeakView<IssuesPage>& page, const IssueRow& row,
                                          const state::issue_view::IssueViewState& state, bool drag,
                                          ui::Window& window, ui::App& app);

  // The list body's pieces, each drawn from the render `r` under way (its page, look and view):
  // a group's heading icon and title, the "+" of a status group, an issue's row, the line of
  // the rows the filters hide, and one filter chip of the rule at `i`.
  static std::pair<ui::AnyElement, std::string> render_group_heading(const IssuesRender& r, std::string_view key);
  static ui::AnyElement render_group_add_button(const IssuesRender& r, std::string_view key);
  static ui::AnyElement render_issue_row(const IssuesRender& r, const IssueRow& row);
  static ui::AnyElement render_hidden_notice(const IssuesRender& r, std::size_t count);
  static ui::AnyElement render_filter_chip(const IssuesRender& r, std::size_t i, const IssueFilterRule& rule);

  // ---- the handlers the render registers ----
  // The pointer over a row or card puts the keyboard cursor there (a redraw only when it moved).
  void select_issue_under_pointer(const std::string& row_key, Cx& cx);
  // A click on a row or card opens the issue's page.
  void emit_open_issue(const std::string& issue_id, Cx& cx);
  // A status group's plus button: a new issue in that status, nothing else preset.
  void request_new_issue_in_status(records::IssueStatus status, Cx& cx);
  // The sub-issue pill: the issue's sub-issues shown or folded; the click goes no further.
  void toggle_sub_issues(const std::string& issue_id, ui::Window& window, Cx& cx);
  // A drag over the column `column_key` inside its bounds: the first move into a column records
  // the dragged issue and the column and redraws; further moves in the same column change nothing.
  void track_board_drag(const std::string& column_key, const ui::DragMoveEvent<IssueDrag>& event, Cx& cx);
  // A drop on the card `card_id` of a column: that card only, the column's own drop does not run.
  void drop_on_card(const std::string& column_key, const std::string& card_id, const IssueDrag& dragged,
                    ui::Window& window, Cx& cx);
  // A drop on a column's free area: no card.
  void drop_on_column(const std::string& column_key, const IssueDrag& dragged, ui::Window& window, Cx& cx);
  // Escape in the search field leaves the search; the key goes no further.
  void on_escape(const ui::KeyDownEvent& event, ui::Window& window, Cx& cx);
  // A press on the page gives it the keyboard, unless the search is open or an input inside the
  // page took the keyboard with that press.
  void on_page_mouse_down(ui::Window& window, Cx& cx);
  void set_issue_priority(const std::string& issue_id, records::IssuePriority priority, ui::Window& window, Cx& cx);
  void set_issue_status(const std::string& issue_id, records::IssueStatus status, ui::Window& window, Cx& cx);
  // `before` is the issue as it stood before the caller changed it, for a refusal to put back.
  void commit_issue_patch(const std::string& issue_id, records::IssuePatch patch, records::IssueEntry before,
                          ui::Window& window, Cx& cx);
  // Puts back what a refused change or move altered (status, priority, place in its column),
  // unless a later change has moved those on meanwhile.
  void undo_refused_change(const records::IssueEntry& before, const records::IssueEntry& sent, Cx& cx);
  // The priority (or status) menu of a row, under the click.
  void open_issue_menu(const std::string& issue_id, bool priority, const ui::ClickEvent& event, ui::Window& window,
                       Cx& cx);
  // A row's priority and status buttons.
  void open_priority_menu(const std::string& issue_id, const ui::ClickEvent& event, ui::Window& window, Cx& cx) {
    open_issue_menu(issue_id, true, event, window, cx);
  }
  void open_status_menu(const std::string& issue_id, const ui::ClickEvent& event, ui::Window& window, Cx& cx) {
    open_issue_menu(issue_id, false, event, window, cx);
  }

  // ---- keys ----
  // The rows the current view, search and expansions list at `now_ms`, made at once: kept and
  // handed out again while none of what they were made from changed, so a frame that changes
  // nothing of them (a hover, a scroll, a menu) does not group the issues again.
  std::shared_ptr<const GroupedIssues> grouped(std::int64_t now_ms) const;
  // How many issues each view lists (its own rules and its state's), kept while the issues and
  // the views stay the same; empty while the issues are not loaded.
  std::vector<std::uint64_t> view_counts(const std::vector<IssueView>& views, std::int64_t now_ms) const;
  // Past this many issues the rows and the views' counts are made on another thread: grouping a
  // hundred thousand issues takes longer than a frame. Up to it they are made in the frame.
  static constexpr std::size_t kIssuesGroupedAtOnce = 2'000;
  // Makes the rows and counts for what the page shows at `now_ms` when they are not made yet: at
  // once up to `kIssuesGroupedAtOnce` issues, else on another thread, while what was shown stays
  // (the loading rows before the first). Asked by every render; a newer ask replaces the run.
  void refresh_groups(std::int64_t now_ms, Cx& cx);
  // The rows the page shows: the last made (none before the first); and whether newer rows or
  // counts are being made for what the page holds now.
  const std::shared_ptr<const GroupedIssues>& shown_groups() const { return shown_groups_; }
  bool groups_pending() const {
    return asked_grouped_.has_value() || asked_counts_.has_value() || !changes_over_.empty();
  }
  // The words for the pull or merge requests the issues link, looked up once per change of the
  // issues and of the app mode: the filter chips ask at every frame.
  wording::RequestWording request_wording() const;
  // The shown counts of these views, by id: 0 for a view they were not made for.
  std::vector<std::uint64_t> counts_for(const std::vector<IssueView>& views) const;
  // The list's items for the grouped rows, made again only when the rows or the open groups change.
  std::shared_ptr<const IssueListModel> list_model(std::shared_ptr<const GroupedIssues> grouped, bool headers) const;
  SelectableRows selectable_rows() const;
  void move_selection(bool forward, Cx& cx);
  void open_selected_issue(Cx& cx);
  void focus_search(ui::Window& window, Cx& cx);

  // ---- view options ----
  void set_ordering(IssueOrdering ordering, Cx& cx);
  void set_direction(SortDirection direction, Cx& cx);
  void set_grouping(state::issue_view::IssueGrouping grouping, Cx& cx);
  // Gives a view-options entry (an ordering, a direction or a grouping) its click handler, in place
  // of any it had: the choice hands the entry's code to the page, while the page is there.
  using ViewOptionCode = std::variant<IssueOrdering, SortDirection, state::issue_view::IssueGrouping>;
  static views::menu::MenuEntry attach_option_handler(views::menu::MenuEntry entry, ui::WeakView<IssuesPage> page,
                                                      ViewOptionCode code);
  // A chosen view option: `apply_option` makes it the current view's ordering, direction or
  // grouping, which stores the view's state and hands the views on (`emit_view_changed`).
  void apply_view_option(ViewOptionCode code, Cx& cx);
  void apply_option(ViewOptionCode code, Cx& cx);
  void toggle_property(IssueProperty property, Cx& cx);
  void toggle_show_sub_issues(Cx& cx);
  void toggle_show_empty_groups(Cx& cx);
  void set_layout(IssueLayout layout, Cx& cx);
  std::vector<menu::MenuEntry> render_view_menu(Cx& cx);
  void open_view_options_menu(ui::Window& window, Cx& cx);

  // ---- filter editor ----
  std::string describe_filter_value(IssueFilterField field, const std::string& value) const;
  std::vector<std::string> describe_filter_values(const IssueFilterRule& rule) const;
  std::vector<std::string> filter_values_for_field(IssueFilterField field) const;
  // The check marks of the view menus, asked each time a menu draws: each reads the live page's
  // current view and answers false once the page is gone.
  static bool is_property_shown(const ui::WeakView<IssuesPage>& page, IssueProperty property, ui::App& app);
  static bool has_filter_rule(const ui::WeakView<IssuesPage>& page, IssueFilterField kind, ui::App& app);
  // Whether the first rule of `kind` lists `value` (exactly).
  static bool is_filter_value_selected(const ui::WeakView<IssuesPage>& page, IssueFilterField kind,
                                       const std::string& value, ui::App& app);
  static bool shows_sub_issues(const ui::WeakView<IssuesPage>& page, ui::App& app);
  static bool shows_empty_groups(const ui::WeakView<IssuesPage>& page, ui::App& app);
  void toggle_filter_value(IssueFilterField field, const std::string& value, Cx& cx);
  void toggle_flag_filter(IssueFilterField field, Cx& cx);
  void flip_filter_rule(std::size_t index, Cx& cx);
  void remove_filter_rule(std::size_t index, Cx& cx);
  void clear_filters(Cx& cx);
  std::vector<menu::MenuEntry> build_filter_field_menu(Cx& cx);
  std::vector<menu::MenuEntry> build_filter_value_menu(IssueFilterField field, Cx& cx);
  // One option per status (its word, its label, the status look) or per priority (the priority
  // look), in the order given.
  static std::vector<IssueFilterOption> status_options(std::span<const records::IssueStatus> statuses);
  static std::vector<IssueFilterOption> priority_options(std::span<const records::IssuePriority> priorities);
  // One entry per option, in order: its mark, the parent's label again as the entry's tooltip,
  // and its check mark; a click toggles the key in the field's filter (nothing once the page is
  // gone). The created and updated periods are checked as `view` selects them when the menu is
  // built; every other field asks the page each time the menu draws.
  static std::vector<menu::MenuEntry> build_filter_option_entries(std::vector<IssueFilterOption> options,
                                                                  IssueFilterField field, ui::WeakView<IssuesPage> weak,
                                                                  const state::issue_view::IssueViewState& view,
                                                                  ui::App& app);
  void open_filter_field_menu(const ui::ClickEvent& event, ui::Bounds control, ui::Window& window, Cx& cx);
  void open_filter_value_menu(IssueFilterField field, const ui::ClickEvent& event, ui::Bounds cell, ui::Window& window,
                              Cx& cx);

  // ---- read by the render, the tests and the root view ----
  const std::string& view_id() const { return view_id_; }
  const IssueViews& views() const { return views_; }
  const std::optional<std::string>& workspace_id() const { return workspace_id_; }
  // The issues as handed over (none before the first hand-over).
  const std::vector<records::IssueEntry>* issues() const { return issues_.get(); }
  const std::map<std::string, std::vector<records::IssueLabel>>& labels() const { return labels_; }
  const std::map<std::string, std::string>& label_failures() const { return label_failures_; }
  const std::set<std::string>& workspace_ids() const { return workspace_ids_; }
  const std::string& search_text() const { return search_text_; }
  const std::unordered_set<std::string>& search_hits() const { return search_hits_; }
  const std::optional<std::string>& search_failure() const { return search_failure_; }
  // Whether the host is to be asked, or was asked, for the search text as it is now.
  bool search_started() const { return search_task_.has_value(); }
  const std::optional<std::string>& selected_row_key() const { return selected_row_key_; }
  const std::unordered_set<std::string>& expanded_issue_ids() const { return expanded_issue_ids_; }
  bool search_open() const { return search_open_; }
  const std::optional<menu::OpenMenu>& menu_slot() const { return menu_; }
  const shared::SectionsState& sections() const { return sections_; }
  const std::optional<std::string>& dragged_issue_id() const { return dragged_issue_id_; }
  const std::optional<std::string>& drag_over_group() const { return drag_over_group_; }

 private:
  friend struct IssuesRender;
  const records::IssueEntry* find_issue(const std::string& id) const;
  records::IssueEntry* find_issue_mut(const std::string& id);
  void change_watcher(Cx& cx);
  // Once a minute the page renders again: the window keeps its last render between frames, and
  // its date filters and counts read the clock.
  void follow_clock(Cx& cx);

  std::string view_id_;
  IssueViews views_;
  std::vector<std::pair<std::string, std::string>> spaces_;
  std::string search_text_;
  std::optional<std::string> workspace_id_;
  // Shared with the runs that group them on another thread, and as handed over with the sidebar:
  // a change made here goes to a copy of the page's own (`issues_for_change`) while one reads them
  // or while they are the sidebar's.
  std::shared_ptr<const std::vector<records::IssueEntry>> issues_;
  // Whether `issues_` is the page's own copy, made by a change here.
  bool issues_own_ = false;
  // Changes made here to over `kIssuesGroupedAtOnce` issues the page may not change where they are
  // (the sidebar's, or read by a run), by their issue's place: they stand over `issues_` while a
  // copy of it is made on another thread (`make_own_copy`), then go into the copy.
  std::map<std::size_t, records::IssueEntry> changes_over_;
  bool copying_ = false;
  void make_own_copy(Cx& cx);
  std::optional<std::size_t> issue_index(const std::string& id) const;
  // One flag per run started over `issues_`, raised once it has read its last issue.
  std::vector<std::shared_ptr<const std::atomic<bool>>> issue_readers_;
  std::vector<records::IssueEntry>& issues_for_change();
  std::optional<std::string> issues_failure_;
  std::optional<std::string> selected_row_key_;
  shared::SectionsState sections_;
  std::optional<std::string> dragged_issue_id_;
  std::optional<std::string> drag_over_group_;
  ui::FocusHandle focus_handle_;
  ui::Task<> watcher_task_;
  ui::Task<> clock_task_;
  std::optional<ui::Task<>> search_task_;
  // Why the last search could not be made in any workspace, until the text changes or it is retried.
  std::optional<std::string> search_failure_;
  // The host is being asked for the search in the field: until it answers, an empty result says
  // nothing about what matches.
  bool search_pending_ = false;
  void run_search(Cx& cx);
  std::optional<menu::OpenMenu> menu_;
  api::client::Client client_;
  std::map<std::string, std::vector<records::IssueLabel>> labels_;
  // Why a workspace's labels could not be read while none ever were: the rows then show no
  // chips, and the label filter says why instead of looking like a workspace without labels.
  std::map<std::string, std::string> label_failures_;
  std::set<std::string> workspace_ids_;
  ui::ScrollHandle board_scroll_;
  ui::ScrollHandle views_scroll_;  // the row of view pills, when it is wider than its place
  // The view the row of pills last brought into sight: a view opened from a pill cut at the
  // row's edge, or from the list of views, shows whole; the wheel moves the row freely after.
  std::string views_shown_for_;
  // The current view's place in the row, and whether it has still to be brought whole into sight
  // (a view cut at the row's edges is covered).
  std::size_t views_current_ = 0;
  bool views_reveal_ = false;
  // The room the row had when last drawn: a room that narrows (the search opening beside it, a
  // smaller window) brings the current view back clear of its edges.
  float views_row_width_ = 0;
  // Whether the row was wider than its place when last drawn: then a button beside it lists
  // every view, so that one the row cannot show is still a click away.
  bool views_overflow_ = false;
  // Empty track after the last view, so that a row moved to its end still starts with a whole
  // view: the blank a view cut at the start would leave goes to the row's end instead.
  float views_tail_ = 0;
  std::shared_ptr<ui::Bounds> views_list_anchor_ = std::make_shared<ui::Bounds>();
  std::unordered_set<std::string> expanded_issue_ids_;
  ui::View<ui::kit::InputState> search_input_;
  std::unordered_set<std::string> search_hits_;
  std::optional<std::map<std::string, std::string>> workspace_names_;
  ui::Subscription search_subscription_;
  bool search_open_ = false;
  bool focused_once_ = false;
  // Where the display button and the last clicked chip cell were drawn: their menus open there.
  std::shared_ptr<ui::Bounds> display_anchor_ = std::make_shared<ui::Bounds>();
  std::shared_ptr<ui::Bounds> filter_anchor_ = std::make_shared<ui::Bounds>();
  std::shared_ptr<ui::Bounds> chip_add_anchor_ = std::make_shared<ui::Bounds>();
  mutable std::vector<std::shared_ptr<ui::Bounds>> chip_anchors_;
  // The list body's scroll state (only the rows in sight are built), and each board column's.
  mutable ui::ListState list_scroll_;
  mutable std::map<std::string, ui::ListState> column_states_;
  // Counted up at every change of what the rows are made from that the keys below do not hold
  // whole: the issues, the workspaces' names and spaces, the search hits, the expanded issues.
  std::uint64_t revision_ = 1;
  std::optional<std::uint64_t> issues_stamp_;
  // What the grouped rows and the views' counts are made from: kept beside what was made from it.
  struct GroupedKey {
    std::uint64_t revision = 0;
    IssueView view;
    state::issue_view::IssueViewState state;
    std::string search_text;
    GroupKeyLists lists;
    std::int64_t clock_minute = 0;  // 0 unless a rule reads the clock
    bool operator==(const GroupedKey&) const = default;
  };
  struct CountsKey {
    std::uint64_t revision = 0;
    std::vector<IssueView> views;
    IssueViews states;
    std::int64_t clock_minute = 0;
    bool operator==(const CountsKey&) const = default;
  };
  GroupedKey grouped_key(std::int64_t now_ms) const;
  CountsKey counts_key(const std::vector<IssueView>& views, std::int64_t now_ms) const;
  struct GroupedMemo {
    GroupedKey key;
    std::shared_ptr<const GroupedIssues> grouped;
  };
  mutable std::optional<GroupedMemo> grouped_memo_;
  struct CountsMemo {
    CountsKey key;
    std::vector<std::uint64_t> counts;
  };
  mutable std::shared_ptr<const CountsMemo> counts_memo_;
  // The runs making rows and counts on other threads, and what each makes them from.
  void take_rows(GroupedMemo made, Cx& cx);
  void take_counts(std::shared_ptr<const CountsMemo> made, Cx& cx);
  std::optional<ui::Task<>> rows_task_, counts_task_;
  std::optional<GroupedKey> asked_grouped_;
  std::optional<CountsKey> asked_counts_;
  std::shared_ptr<const GroupedIssues> shown_groups_;
  std::shared_ptr<const CountsMemo> shown_counts_;
  void show_groups(std::shared_ptr<const GroupedIssues> rows);
  // The rows the keys move over: those shown, or, while the issues are few enough to group in
  // the frame, those of the page's state as it is now.
  std::shared_ptr<const GroupedIssues> listed_groups() const;
  struct WordingMemo {
    std::uint64_t revision = 0;
    bool studio = false;
    wording::RequestWording words;
  };
  mutable std::optional<WordingMemo> wording_memo_;
  mutable std::shared_ptr<const IssueListModel> list_model_;
  mutable float list_row_hint_ = 0;

};

// The filter editor's words: a field's label and icon, whether it is a yes/no field, a rule's
// operator text, and the phrase of the pull request field for the issues shown.
std::string_view filter_field_label(IssueFilterField field, std::string_view has_request);
std::string_view filter_field_icon(IssueFilterField field);
bool is_flag_field(IssueFilterField field);
std::string filter_operator_text(const IssueFilterRule& rule);
std::string_view request_has_phrase(const IssuesPage& page);

// The page factory's entry for an issues location.
std::optional<ui::AnyView> build_issues_page(const PageRequest& request, ui::App& app);

// One tab of the view strip: how many issues meet both the view's own rules and its state's, its
// name, and, for a saved view or a built-in one whose state differs from its default, the handler
// that opens the view's menu at a point.
struct IssueViewTab {
  bool has_matches = false;
  std::uint64_t count = 0;
  std::shared_ptr<const std::string> name;
  std::optional<std::function<void(ui::Point, std::optional<ui::Point>, ui::Window&, ui::App&)>> menu_action;
  bool is_saved = false;
};
// One tab per view, in order, with the views' counts (`IssuesPage::view_counts`, made off the UI
// thread for a long list); counts are 0 while the issues are not loaded (no counts). A saved view's
// tab, and a built-in one's whose stored state differs from its default, opens the view's menu.
std::vector<IssueViewTab> build_view_tabs(const std::vector<IssueView>& views, const IssueViews& states,
                                          std::span<const std::uint64_t> counts, ui::WeakView<IssuesPage> page);
// The same tabs counted here: each view's count is the issues meeting both its own rules and its
// stored state's at `now_ms` (0 without issues). A list past `IssuesPage::kIssuesGroupedAtOnce`
// takes longer than a frame to count; the page hands those counts over made on another thread.
std::vector<IssueViewTab> build_view_tabs(const std::vector<IssueView>& views, const IssueViews& states,
                                          std::span<const records::IssueEntry> issues, std::int64_t now_ms,
                                          ui::WeakView<IssuesPage> page);
// How many of `issues` each view lists at `now_ms`, in the views' order.
std::vector<std::uint64_t> count_view_issues(const std::vector<IssueView>& views, const IssueViews& states,
                                             std::span<const records::IssueEntry> issues, std::int64_t now_ms);

// Where the grouping entries stand: the codes, the next one, whether the page has its map of
// workspace names, the current grouping and the page the entries hand their code to.
struct GroupOptionCursor {
  std::span<const state::issue_view::IssueGrouping> codes;
  std::size_t at = 0;
  bool has_workspace_map = false;
  state::issue_view::IssueGrouping current = state::issue_view::IssueGrouping::Status;
  ui::WeakView<IssuesPage> page;
};
// The next grouping entry, "Workspace" skipped without the workspace map, checked when it is the
// current grouping. None after the last code.
std::optional<views::menu::MenuEntry> next_group_option_entry(GroupOptionCursor& cursor);

// Where the display property entries stand: the next property code, whether the page has its map
// of workspace names, the word the pull request property goes by and the page.
struct OrderOptionCursor {
  std::uint8_t at = 0;
  bool has_workspace_map = false;
  std::string request_word;
  ui::WeakView<IssuesPage> page;
};
// The next display property entry: "Workspace" skipped without the workspace map and "Branch" in
// studio mode. Several are marked at once; each mark is asked of the page whenever the menu draws,
// so a property toggled while the menu is open shows at once. A click toggles the property. None
// after the last code.
std::optional<views::menu::MenuEntry> next_order_option_entry(OrderOptionCursor& cursor);

}  // namespace views::pages::issues

namespace views::issues {

// The label filter's options, one per label in order: the label's id, its name and its colour as
// a swatch (look 2).
std::vector<pages::issues::IssueFilterOption> make_label_options(ui::App& app,
                                                                 std::span<const records::IssueLabel* const> labels);

}  // namespace views::issues
