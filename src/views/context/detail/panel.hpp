#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>
#include <vector>

#include "api/client.hpp"
#include "core/clock.hpp"
#include "core/error.hpp"
#include "records/codebase.hpp"
#include "records/issues.hpp"
#include "records/layout_keys.hpp"
#include "records/library.hpp"
#include "records/preferences.hpp"
#include "state/details_prefs.hpp"
#include "state/fuzzy.hpp"
#include "ui/kit/text_input.hpp"
#include "ui/ui.hpp"
#include "theme/colors.hpp"
#include "views/blocks/ui/counted_tabs.hpp"
#include "views/context/detail/subject.hpp"
#include "views/model/library/open_target.hpp"
#include "views/menu/popup.hpp"
#include "views/page_location.hpp"
#include "views/dialogs_of_records.hpp"
#include "views/wakeup.hpp"

// The panel beside the workbench that follows the focused pane. Built in one of two modes: the
// details mode shows the pane's agent (status, space, branch, requests, progress, summary, last
// action, plan and written files); the context mode shows the pane's library or its space's file
// list, chosen with a tab bar or Alt+number.
namespace views::context {

// What the panel and the controls inside it ask of the window's owner.
namespace context_panel_event {
// A file of the agent's library: a tab of its space, with the conversation.
struct OpenFileTab {
  std::optional<std::string> conversation;
  std::string space;
  std::string path;
};
// A file of the space's listing: a tab of that space, pinned on a double click.
struct OpenSpaceFileTab {
  std::string space;
  std::string path;
  bool pin = false;
};
// A file the agent wrote, or a picture's "Open beside": shown beside the agent.
struct ShowFile {
  std::optional<std::string> conversation;
  std::string space;
  std::string path;
};
struct OpenPullRequest {
  std::string space;
  std::uint32_t number = 0;
};
struct OpenDocument {
  std::string id;
};
struct OpenIssue {
  std::string id;
};
struct OpenSpacePage {
  std::string id;  // the space's
};
// The user chose another view (the owner keeps it as "agent_panel_tab"); false: the library.
struct SetAgentPanelTab {
  bool codebase = false;
};
// The user chose another library scope (the owner keeps its word as "library_scope").
struct SetLibraryScope {
  std::uint8_t scope = 0;
};
}  // namespace context_panel_event
struct ContextPanelEvent {
  using Kind =
      std::variant<context_panel_event::OpenFileTab, context_panel_event::OpenSpaceFileTab, context_panel_event::ShowFile,
                   context_panel_event::OpenPullRequest, context_panel_event::OpenDocument, context_panel_event::OpenIssue,
                   context_panel_event::OpenSpacePage, context_panel_event::SetAgentPanelTab,
                   context_panel_event::SetLibraryScope>;
  template <typename T>
    requires std::is_constructible_v<Kind, T&&>
  ContextPanelEvent(T&& e) : event(std::forward<T>(e)) {}
  Kind event;
};
// A library file the panel opens itself: the item's path, the space its list was made for, and
// the item's agent, else the list's.
struct LibraryFileTarget {
  std::string path;
  std::string space_id;
  std::optional<std::string> conversation_id;
};
// What a clicked library item opens: a file, or a page the owner opens.
using LibraryOpenTarget = std::variant<LibraryFileTarget, state::library::OpenTarget>;
// Asks the owner to open a library item that is not a file: the page it names, else its address.
struct OpenItemEvent {
  records::LibraryItem item;
  std::optional<state::library::OpenTarget> target;
  std::optional<std::string> address;
};

template <typename T>
struct LookupState {
  enum class State : std::uint8_t { Loading, Ready, Failed } state = State::Loading;
  std::optional<T> value;
};

// The Codebase view's listing of its space: not asked for yet, the host's answer, or a failure
// with nothing loaded before (a later failure keeps the listing shown).
namespace file_listing {
struct NotLoaded {};
struct Loaded {
  records::CodebaseListing listing;
};
struct Failed {};
}  // namespace file_listing
using FileListingState = std::variant<file_listing::NotLoaded, file_listing::Loaded, file_listing::Failed>;

// What the panel asks of its owner; each may be empty.
struct PanelHooks {
  // Every event of the panel.
  std::function<void(const ContextPanelEvent&, ui::App&)> event;
  // A library item that is not a file: the owner turns it into the page it names, or its address.
  std::function<void(const OpenItemEvent&, ui::App&)> open_item;
};

// A file of a written-files tree: the text its element id ends with, its path, the open-file
// request a click hands on (to the conversation that wrote it, else the subject's), and the label
// the file carries of its own, if any.
struct WrittenFile {
  std::string id_name;
  std::string path;
  ui::Handler<ui::ClickEvent> on_open;
  std::optional<std::string> label;
};
// One entry of the flattened tree: a file (by its place in the tree's file list) or a folder.
struct WrittenFileEntry {
  std::string name;
  std::size_t index = 0;
  std::uint64_t depth = 0;
};
struct WrittenFolderEntry {
  std::string name;
  std::string path;
  std::uint64_t depth = 0;
  bool open = false;
};
using WrittenFileTreeEntry = std::variant<WrittenFileEntry, WrittenFolderEntry>;
// What every row of one tree shares: its key (apart from another tree's rows with equal paths)
// and its files.
struct WrittenTree {
  std::string key;
  std::vector<WrittenFile> files;
};

class ContextPanel;
// What one file row of a written-files list shows: the file's path, its label, the text the row
// reads, and the panel that builds it.
struct WrittenFileRowState {
  std::string path;
  std::optional<std::string> label;
  std::string display;
  ui::WeakView<ContextPanel> view;
};

class ContextPanel {
 public:
  static constexpr std::string_view kTypeName = "ContextPanel";
  static constexpr std::size_t kMatchLimit = 200;
  static constexpr auto kListingRefresh = std::chrono::seconds(10);

  // A caption: the text at 12 × zoom in the subtle text colour.
  static ui::Div render_caption(ui::App& app, std::string text);
  // The state of one written-file row; a label given here wins over the file's own. The rows are
  // built lazily by the list outside any update of the panel, so the panel comes as its handle.
  static WrittenFileRowState make_written_file_row(const WrittenFile& item, std::optional<std::string> label,
                                                   std::string display, const ui::WeakView<ContextPanel>& view);
  // The pictures of the new-terminal and new-agent entries: round 2 × zoom dots in `line`, and
  // 5 × 1 × zoom dashes in `fg-faint`, one per index of [first, end).
  static void push_dot_run(ui::App& app, std::vector<ui::AnyElement>& out, std::int32_t first, std::int32_t end);
  static void push_dash_run(ui::App& app, std::vector<ui::AnyElement>& out, std::int32_t first, std::int32_t end);
  // The context kinds named: agent 0, worktree 1, space 2, workspace 3 (compared exactly), others
  // skipped, in word order.
  static std::vector<std::uint8_t> parse_kinds(std::span<const std::string> words);
  // Those kinds; none named gives agent and workspace.
  static std::vector<std::uint8_t> kinds_or_default(const std::vector<std::string>& words);
  // The agent's non-blank summary lines, taken over, each in a box of its own.
  static void push_plain_lines(std::vector<ui::AnyElement>& out, std::vector<std::string> lines);
  // One row per visible entry of the files tab, in order: "codebase-<path>", indented 12 × depth
  // + 8; a folder toggles open, a file opens as `folder` (without its trailing "/") + "/" + its
  // path in the space.
  static std::vector<ui::AnyElement> render_file_rows(const std::vector<FileRow>& rows,
                                                      const std::string& space_id, const std::string& folder,
                                                      const ui::WeakView<ContextPanel>& weak, ui::App& app);
  // Every text of the set that starts with the prefix, less the prefix.
  static std::unordered_set<std::string> collect_prefixed_paths(const std::unordered_set<std::string>& paths,
                                                                std::string_view prefix);
  // The groups given whose step list is not empty, in the order given.
  static std::vector<StepGroupSteps> collect_step_groups(std::vector<StepGroupSteps> candidates);
  // Library when the subject has an agent, then Codebase when its flags allow it.
  static std::vector<ContextView> collect_available_views(const std::optional<FocusedAgentContext>& subject);
  // The elements in a column, 0.75 rem apart, as one element.
  static std::vector<ui::AnyElement> render_stack(std::vector<ui::AnyElement> children);
  // One tab of the view tab bar per available view, in order: "panel-tab-library" or
  // "panel-tab-codebase", labelled with its name and " · Alt+" and its place from `start` + 1, its
  // icon at 14 × zoom in fg when it is the current view (else fg-subtle), the library's count of
  // items, the count in fg-subtle. Appended to `out`.
  static void view_tab_specs(const std::vector<ContextView>& available, std::size_t start, ContextView current,
                             const ContextPanel& panel, const theme::ThemeColors& colors, float zoom,
                             std::vector<ui::CountedTab>& out);

  struct Options {
    bool details_mode = false;
    ContextView remembered = ContextView::Library;
    std::uint8_t library_scope = 0;
    // "details.json"; none: the default path of the data folder.
    std::optional<std::filesystem::path> prefs_path;
    // Shown in the window from the start.
    bool open = false;
  };
  ContextPanel(Options options, ui::Context<ContextPanel>& cx);

  ui::AnyElement render(ui::Window& window, ui::Context<ContextPanel>& cx);

  // ---- What the owner hands over.
  // Nothing when it equals the held subject; a change of agent clears the per-agent caches.
  void set_subject(std::optional<FocusedAgentContext> subject, ui::Context<ContextPanel>& cx);
  const std::optional<FocusedAgentContext>& subject() const { return subject_; }
  bool details_mode() const { return details_mode_; }
  // The page's own details (a document's, an issue's properties), which the window's context
  // column shows in place of the agent's views; the same view again changes nothing.
  void set_page_details(std::optional<ui::AnyView> view, ui::Context<ContextPanel>& cx);
  const std::optional<ui::AnyView>& page_details() const { return page_details_; }
  // Whether the window shows the panel: a hidden panel fetches nothing, and the library is
  // fetched again as soon as it shows.
  void set_open(bool open, ui::Context<ContextPanel>& cx);
  bool is_open() const { return open_; }
  PanelHooks hooks;

  // ---- What the user changes.
  void select_view(ContextView view, ui::Context<ContextPanel>& cx);
  // Alt with a digit n picks the n-th of the tabs available and keeps the key, also when that tab
  // is already the one shown; any other key goes on.
  void select_view_by_key(const std::vector<ContextView>& available, const ui::KeyDownEvent& event, ui::Window& window,
                    ui::Context<ContextPanel>& cx);
  // The key byte of a detail view's tab (0 library, 1 codebase): that view, chosen as above; a
  // byte that names no view changes nothing.
  void choose_option_byte(std::uint8_t key, ui::Context<ContextPanel>& cx);
  ContextView remembered_view() const { return remembered_view_; }
  void set_library_scope(std::uint8_t scope, ui::Context<ContextPanel>& cx);
  void toggle_detail_section(state::details_prefs::DetailsSection section, ui::Context<ContextPanel>& cx);
  void toggle_library_group(const std::string& kind, ui::Context<ContextPanel>& cx);
  void toggle_folder(const std::string& path, ui::Context<ContextPanel>& cx);
  void toggle_written_folder(const std::string& key, ui::Context<ContextPanel>& cx);
  // One of the three file events (a file tab, a file of the space's listing, a file beside the agent).
  void emit_open_file(ContextPanelEvent event, ui::Context<ContextPanel>& cx);
  // A row of the written-files tree: the file opens where the agent wrote it.
  void on_written_file_click(const std::string& path, const std::string& space_id,
                             const std::optional<std::string>& conversation_id, ui::Context<ContextPanel>& cx);
  void emit_event(ContextPanelEvent event, ui::Context<ContextPanel>& cx);
  // A pull request row of the agent details: the request opens (the badge stops the click first,
  // so the row beneath does not also react).
  void on_pull_row_click(const std::string& space_id, std::uint32_t number, ui::Context<ContextPanel>& cx);
  // The click of a written file's row: the file opens in the subject's space with the agent that
  // wrote it, else the subject's, as captured when the row was built.
  // The written files of an agent as the details and the library list them: the paths under the
  // subject's `written_root` as a folder tree, the others by folder, each part headed with the
  // subject's place when both show; `prefix` keeps each list's folds and element ids apart, and
  // `conversations` names the writer of a path (else the subject's conversation opens it).
  ui::AnyElement render_written_files(const std::string& prefix, const std::vector<std::string>& paths,
                                      const FocusedAgentContext& subject,
                                      const std::map<std::string, std::string>& conversations,
                                      ui::Context<ContextPanel>& cx) const;
  // One row of a written-files tree: a folder ("written-folder-<key>") folds on a click, a file
  // ("written-file-<key>:<path>") opens; indented 12 × depth + 8.
  // The agent details: the facts grid, then the sections the subject has (summary, steps, the
  // command card, written files, pull requests, the last action), each a block of the details
  // column.
  std::vector<ui::AnyElement> render_agent_details(const FocusedAgentContext& subject, ui::Window& window,
                                                   ui::Context<ContextPanel>& cx);
  // The card of the agent's last command when it is one of the program's own; none otherwise.
  std::optional<ui::AnyElement> render_command_card(const FocusedAgentContext& subject, ui::Window& window,
                                                    ui::Context<ContextPanel>& cx);
  // The Library view of the subject: the search launcher and scope pill, then its items by kind.
  ui::AnyElement render_library(const FocusedAgentContext& subject, ui::Window& window, ui::Context<ContextPanel>& cx);
  // One row per item of a library group, in order.
  ui::AnyElement render_library_rows(const std::vector<const records::LibraryItem*>& items, ui::Window& window,
                                     ui::Context<ContextPanel>& cx);
  static ui::Handler<ui::ClickEvent> make_file_open_handler(const FocusedAgentContext& subject,
                                                            std::optional<std::string> conversation_id,
                                                            std::string path, ui::Context<ContextPanel>& cx);
  // Enter in the file filter: the first file the filtered tree shows opens.
  void open_first_codebase_file(ui::Context<ContextPanel>& cx);
  // The file filter's input: a change filters the tree, Enter opens its first file.
  void on_filter_event(const ui::kit::InputChangeEvent& event, ui::Context<ContextPanel>& cx);
  void on_filter_event(const ui::kit::InputEnterEvent& event, ui::Context<ContextPanel>& cx);
  // The "library-search" button: the search of the subject's library as it is now, shown in a
  // dialog over the window; nothing without a subject.
  void open_library_search(ui::Window& window, ui::Context<ContextPanel>& cx);
  // The scope pill's menu: one entry per scope code ("This agent", "This worktree", "This space", "This workspace"),
  // `current` checked; a pick sets the panel's scope.
  static std::vector<menu::MenuEntry> scope_entries(const std::vector<std::uint8_t>& codes, std::uint8_t current,
                                                    const ui::WeakView<ContextPanel>& weak);
  void open_scope_menu(ui::Point at, ui::Window& window, ui::Context<ContextPanel>& cx);
  // The click of one list of library items, made with the space and agent the list was loaded
  // for: the item's target by its kind (a file with a path; else `state::library::item_open_target`)
  // and its address, handed to `open_library_item` while the panel exists.
  static std::function<void(const records::LibraryItem&, ui::Window&, ui::App&)> open_library_item_handler(
      ui::WeakView<ContextPanel> weak, std::string space_id, std::optional<std::string> conversation_id);
  // While the panel still shows the list's space and agent: a picture in the image viewer, a file
  // as a tab, a page through the owner, else the address through the owner.
  void open_library_item(const records::LibraryItem& item, const std::optional<LibraryOpenTarget>& target,
                         const std::optional<std::string>& address, const std::string& space_id,
                         const std::optional<std::string>& conversation_id, ui::Window& window,
                         ui::Context<ContextPanel>& cx);
  const records::DetailsPrefs& prefs() const { return prefs_; }

  // ---- Answers of the panel's requests.
  void store_tab_target(const std::string& id, core::Result<records::TabTarget> answer, ui::Context<ContextPanel>& cx);
  void store_issue_title(const std::string& id, core::Result<records::IssueDetail> answer,
                         ui::Context<ContextPanel>& cx);
  void store_codebase_listing(const std::string& space_id, core::Result<records::CodebaseListing> answer,
                              ui::Context<ContextPanel>& cx);
  // One library load: the library, and the host's conversations when the scope reaches past the
  // agent (none: not asked).
  struct LibraryAnswer {
    core::Result<records::LibraryView> library;
    std::optional<core::Result<std::vector<records::ConversationSummary>>> conversations;
  };
  void apply_library_view(const std::string& conversation_id, std::uint8_t scope, LibraryAnswer answer,
                          ui::Context<ContextPanel>& cx);
  // The background halves of the panel's loads: each makes its call (the library, then the
  // conversations past the agent's scope, both whatever the first gives) and touches no view.
  static core::Result<api::client::Picture> load_item_image_in_background(const api::client::Client& api,
                                                                          const std::string& conversation_id,
                                                                          const std::string& item_key);
  static core::Result<records::Preferences> load_preferences_in_background(const api::client::Client& api);
  static LibraryAnswer load_library_in_background(const api::client::Client& api, const std::string& conversation_id,
                                                  std::uint8_t scope);
  static core::Result<records::TabTarget> load_tab_in_background(const api::client::Client& api, const std::string& tab_id);
  static core::Result<records::IssueDetail> load_issue_in_background(const api::client::Client& api,
                                                                     const std::string& issue_id);
  static core::Result<records::CodebaseListing> load_space_files_in_background(const api::client::Client& api,
                                                                               const std::string& space_id);
  void store_home_dir(std::optional<std::string> home_dir, ui::Context<ContextPanel>& cx);
  // "<agent> in <place>" for an item of another agent ("an agent" when its title is unknown),
  // the agent alone without a place; none for an item without a conversation.
  std::optional<std::string> describe_agent_in_space(const records::LibraryItem& item) const;
  const std::optional<std::string>& home_dir() const { return home_dir_; }
  // A library picture's key: its conversation (the item's, else the agent's), its key and its
  // time, so that a newer version is asked for again; none without a conversation.
  std::optional<std::string> library_image_key(const records::LibraryItem& item) const;
  // The picture of an image item, asked for once per key; none while it has no key.
  const LookupState<ui::ImageData>* ensure_library_image(const records::LibraryItem& item, ui::Context<ContextPanel>& cx);
  void store_library_image(const std::string& key, core::Result<api::client::Picture> answer,
                           ui::Context<ContextPanel>& cx);
  const std::map<std::string, LookupState<ui::ImageData>>& library_images() const { return library_images_; }

  // The rows the Codebase view shows for `space_id`: nothing until its listing is loaded.
  std::vector<FileRow> codebase_rows(const std::string& space_id);
  // Higher score first; equal scores (or a NaN) by path, bytewise, a prefix first. Stable.
  static void sort_file_matches(std::vector<state::fuzzy::TextHit>& matches);
  const std::vector<records::LibraryItem>& library_items() const { return library_items_; }
  const std::string& filter_text() const { return filter_text_; }
  bool library_loaded() const { return library_loaded_; }
  // Why the library could not be loaded while none is shown ("the host ran into an error").
  const std::optional<std::string>& library_error() const { return library_error_; }
  // Asks for the library again at once.
  void retry_library(ui::Context<ContextPanel>& cx);
  std::uint8_t shown_scope() const { return shown_scope_; }
  const std::vector<std::uint8_t>& library_scopes() const { return library_scopes_; }
  const std::map<std::string, LookupState<records::TabTarget>>& tab_cache() const { return tab_cache_; }
  const std::map<std::string, LookupState<std::string>>& issue_cache() const { return issue_cache_; }

 private:
  friend struct PanelRender;
  void prefetch_command_targets(ui::Context<ContextPanel>& cx);
  // Each asks the host once for what the render met missing; the render has put `Loading` in.
  void load_tab_target(const std::string& tab_id, ui::Context<ContextPanel>& cx);
  void load_issue_title(const std::string& issue_id, ui::Context<ContextPanel>& cx);
  void load_library_image(const std::string& key, const std::string& conversation_id, const std::string& item_key,
                          ui::Context<ContextPanel>& cx);
  void ensure_listing(const std::string& space_id, ui::Context<ContextPanel>& cx);
  void load_codebase_listing(const std::string& space_id, ui::Context<ContextPanel>& cx);
  void library_refresh_loop(ui::Context<ContextPanel>& cx);
  // What the loop loads: the subject's conversation while the panel shows and the subject has
  // one; none otherwise.
  std::optional<std::string> take_library_request() const;
  // The scope the user asked for.
  std::uint8_t read_library_scope() const { return library_scope_; }
  void open_library_image(const records::LibraryItem& item, ui::Window& window, ui::Context<ContextPanel>& cx);
  // The picture of an image item asked for and shown in the viewer when it comes (not kept).
  void fetch_and_show_image(const std::string& conversation_id, const std::string& item_key, dialogs::ImageViewer viewer,
                            ui::Window& window, ui::Context<ContextPanel>& cx);
  void load_home_dir(ui::Context<ContextPanel>& cx);
  void save_prefs();

  bool details_mode_ = false;
  bool open_ = false;
  std::optional<ui::AnyView> page_details_;
  std::filesystem::path prefs_path_;
  records::DetailsPrefs prefs_;
  std::optional<FocusedAgentContext> subject_;
  ContextView remembered_view_ = ContextView::Library;
  ui::FocusHandle focus_;
  api::client::Client host_;

  // Command targets named by the agent's last command: tab id -> the host's record of it, issue id -> title.
  std::map<std::string, LookupState<records::TabTarget>> tab_cache_;
  std::map<std::string, LookupState<std::string>> issue_cache_;

  // The Codebase view: the listing of one space, its tree, the filter and the open folders.
  std::string filter_text_;
  std::optional<ui::View<ui::kit::InputState>> filter_input_;
  ui::Subscription filter_changes_, filter_enters_;
  // The space the listing fields belong to; an answer for another space is dropped.
  std::optional<std::string> files_space_id_;
  FileListingState listing_;
  // When the last answer, good or bad, came.
  std::optional<core::Instant> last_answer_at_;
  FileTree file_tree_;
  bool fetching_ = false;
  std::optional<std::pair<std::string, std::vector<std::string>>> match_cache_;
  std::map<std::string, std::set<std::string>> expanded_folders_;

  // The Library view, filled by the refresh loop for the subject's agent.
  std::vector<records::LibraryItem> library_items_;
  std::vector<std::uint8_t> library_scopes_;
  std::map<std::string, std::string> library_places_;
  bool library_loaded_ = false;
  std::optional<std::string> library_error_;
  // Shown (the host's answer may name another) and asked for.
  std::uint8_t shown_scope_ = 0;
  std::uint8_t library_scope_ = 0;
  std::map<std::string, std::string> conversation_titles_;
  std::map<std::string, LookupState<ui::ImageData>> library_images_;
  std::optional<menu::OpenMenu> scope_menu_;
  // Sent to by whatever changes what the loop asks for: shown, scope, agent.
  std::shared_ptr<Wakeup> library_wakeup_ = std::make_shared<Wakeup>();
  ui::Task<> library_task_;
  std::optional<std::string> home_dir_;
  ui::Task<> home_task_;

  // Written-files folders closed by the user, keyed by list prefix and folder.
  std::unordered_set<std::string> collapsed_written_folders_;
  std::optional<std::string> second_root_;
};

}  // namespace views::context

namespace views::context_panel {

// One row of a written-file tree: a file, which opens on a click, or a folder, which a click
// folds or unfolds.
ui::AnyElement build_written_file_row(const context::WrittenFileTreeEntry& entry, const context::WrittenTree& tree,
                                      const ui::WeakView<context::ContextPanel>& weak, ui::App& app);

}  // namespace views::context_panel

namespace state::codebase_tree {

// The file filter's matches: every path `state::fuzzy::score_match` accepts for `query` as typed,
// best first (`ContextPanel::sort_file_matches`), the first `limit` of them.
std::vector<std::string> best_path_matches(std::span<const std::string> paths, std::string_view query,
                                           std::size_t limit);

}  // namespace state::codebase_tree
