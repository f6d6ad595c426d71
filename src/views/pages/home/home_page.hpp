#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "api/client.hpp"
#include "json/json.hpp"
#include "core/shared_vector.hpp"
#include "records/agents.hpp"
#include "records/conversations.hpp"
#include "records/documents.hpp"
#include "records/pulls.hpp"
#include "records/running.hpp"
#include "records/workspaces.hpp"
#include "state/home_prefs.hpp"
#include "ui/kit/text_input.hpp"
#include "ui/services.hpp"
#include "ui/ui.hpp"
#include "views/blocks/lazy_list.hpp"
#include "views/menu/popup.hpp"
#include "views/page_event.hpp"
#include "views/page_location.hpp"
#include "views/pages/home/greeting.hpp"
#include "views/pages/home/home_order.hpp"

// The first page of the window: a greeting by the time of day, a composer that starts an agent
// in a space, and what the host has for the user now (agents waiting and working, recent
// conversations, open requests, recent documents). Its lists come from the root view.
namespace views::pages::home {

// One space as the target picker offers it: nested spaces (a worktree under its repository) one
// level deeper than their parent.
struct SpacePickerRow {
  std::string id;
  std::string name;
  std::uint32_t depth = 0;
  records::SpaceKind kind = records::SpaceKind::Folder;
  std::optional<records::IconAppearance> appearance{};  // the host's icon of the space
  bool draft = false;                                   // a terminal not yet made a space
  std::shared_ptr<const ui::RenderImage> picture{};     // its uploaded picture, once fetched
  bool operator==(const SpacePickerRow&) const = default;
};
struct SpacePickerGroup {
  std::string name;
  std::vector<SpacePickerRow> rows;
  std::optional<records::IconAppearance> appearance{};  // the host's icon of the group
  std::shared_ptr<const ui::RenderImage> picture{};     // its uploaded picture, once fetched
  bool operator==(const SpacePickerGroup&) const = default;
};

// The host's lists the page summarises, as the root view hands them over.
struct HomeLists {
  std::vector<records::SpaceSummary> spaces;  // every space of the workspace, nested ones included
  // The sidebar's own list, shared: the page reads only those of the spaces it lists.
  core::SharedVector<records::ConversationSummary> conversations;
  std::vector<records::ShellAgent> shell_agents;
  // The sidebar's own requests, shared as the conversations are.
  core::SharedVector<records::PullRequestGroup> pull_request_groups;
  // Why the requests' last load failed while none ever loaded (`api::load_failure_reason`): the page
  // says so, not "none open".
  std::optional<std::string> pull_request_failure;
  // Why the agents could not be listed (the host out of reach, its list of them failed), in plain
  // words: the page does not say that nothing waits.
  std::optional<std::string> agents_failure;
  // The host has not yet listed the conversations: the agents are still coming, not none.
  bool agents_pending = false;
  // Why the terminal agents could not be listed while the rest of the agents were: the page says
  // so beside the agents it shows.
  std::optional<std::string> shell_agents_failure;
  // The host has not yet answered for the terminal agents while the other agents are in: some
  // agents are still coming.
  bool shell_agents_pending = false;
  std::vector<records::DocumentEntry> documents;
  // Why the documents could not be loaded while none ever were (`api::load_failure_reason`).
  std::optional<std::string> documents_failure;
  // The host has not yet answered for the documents: they are coming, not none.
  bool documents_pending = false;
  // The same for the pull requests.
  bool pulls_pending = false;
  std::vector<SpacePickerGroup> space_groups;
  bool operator==(const HomeLists&) const = default;
};

// Which copies of the sidebar's lists the page last took: each list's buffer and length. The
// sidebar replaces a list whole when a fetch answers (a new buffer), so an equal stamp means the
// same lists and the root view skips building and comparing the copies on every sidebar repaint.
struct ListsStamp {
  std::vector<std::pair<const void*, std::size_t>> parts;
  bool operator==(const ListsStamp&) const = default;

  static ListsStamp of(const records::SpaceListing* listing,
                       const std::vector<records::ConversationSummary>& conversations,
                       const std::vector<records::ShellAgent>& shell_agents,
                       const std::vector<records::PullRequestGroup>* pulls,
                       const std::vector<std::pair<std::string, std::vector<records::DocumentEntry>>>& documents,
                       bool loaded);
};

// "#128", "!57" on a GitLab forge, with " · draft" for a draft.
std::string request_number_label(const records::PullRequestSummary& pr);
// The steps done of all ("2/3") when it has steps, then the age.
std::string recent_conversation_detail(const records::ConversationSummary& c, std::int64_t now_ms);
// The texts a row shows at its end, up to the first missing one: each a faint 12 px text that
// keeps its width while the row's title and detail give way.
std::vector<ui::AnyElement> build_row_detail_text(ui::App& app, const std::vector<std::optional<std::string>>& details);

// One row of a home section: a hover card 40 high, the leading element, the title (13, one line,
// at most 500 wide) over the detail (12, subtle), then the trailing elements.
ui::Div render_list_item(ui::App& app, std::string id, ui::AnyElement leading, std::string title, ui::AnyElement detail,
                         std::vector<ui::AnyElement> trailing);

// Where a section's "View all" leads: the page it drags as (under `title`) and what a click does.
struct SectionLink {
  PageLocation page;
  std::string title;
  std::function<void(ui::Window&, ui::App&)> open;
};
// A home section: the title (12, subtle) with its count (faint) when given and, with a link, a
// faint "View all" ("home-all-" + title) at the header's end; below it a card of the rows.
ui::AnyElement render_section(ui::App& app, std::string title, std::optional<std::size_t> count,
                              std::optional<SectionLink> link, std::vector<ui::AnyElement> rows);

// What one start from the composer sends once its files are up: the prompt trimmed at both ends,
// the target space, the agent part of the request and whether the new tab comes to the front.
struct ComposerStart {
  std::string prompt;
  std::optional<std::string> target;
  std::optional<json::Value> launch_options;
  bool foreground = true;
};
class HomePage;
using Cx_ = ui::Context<HomePage>;

class HomePage {
 public:
  static constexpr std::string_view kTypeName = "HomePage";
  static constexpr auto kSettleDelay = std::chrono::milliseconds(1500);
  static constexpr auto kStartGuard = std::chrono::seconds(10);
  static constexpr std::size_t kRowLimit = 6;

  // ---- what the page lists, and in which order ----
  // Conversations with an open terminal in one of the spaces, in input order.
  static views::order::home::ConversationRefs select_open_terminal_conversations(
      std::span<const records::ConversationSummary> conversations,
      const std::unordered_set<std::string>& spaces);
  static views::order::home::ConversationRefs select_blocked_conversations(
      const views::order::home::ConversationRefs& ordered);
  static views::order::home::ConversationRefs select_working_conversations(
      const views::order::home::ConversationRefs& ordered);
  static std::vector<const records::ShellAgent*> select_blocked_shell_agents(
      std::span<const records::ShellAgent* const> agents);
  static std::vector<const records::ShellAgent*> select_working_shell_agents(
      std::span<const records::ShellAgent* const> agents);
  static std::unordered_set<std::string> collect_shown_conversation_ids(
      const views::order::home::ConversationRefs& blocked,
      const views::order::home::ConversationRefs& working);
  // The conversations of the spaces not shown above, newest first, at most 6.
  static views::order::home::ConversationRefs select_recent_conversations(
      std::span<const records::ConversationSummary> conversations,
      const std::unordered_set<std::string>& spaces, const std::unordered_set<std::string>& shown);
  // The open and draft requests, group by group, request by request.
  static std::vector<views::order::home::OpenRequest> collect_open_pull_requests(
      std::span<const records::PullRequestGroup> groups);
  static void sort_pull_requests_by_update(std::vector<views::order::home::OpenRequest>& requests);
  // Documents only (no folders), in input order.
  static std::vector<const records::DocumentEntry*> select_documents(
      std::span<const records::DocumentEntry> documents);

  // `prefs_path` is "home.json"; empty keeps nothing on disk.
  HomePage(api::client::Client api, std::filesystem::path prefs_path, ui::Context<HomePage>& cx);

  ui::AnyElement render(ui::Window& window, ui::Context<HomePage>& cx);

  void apply_home_data(HomeLists lists, bool loaded, ui::Context<HomePage>& cx);
  // The composer takes the focus with its cursor at the end when it holds text.
  void focus_composer_end(ui::Window& window, ui::Context<HomePage>& cx);
  void start_from_composer(ui::Window& window, ui::Context<HomePage>& cx);
  void start_from_composer(ui::Context<HomePage>& cx);
  // The composer's input: a change keeps the draft, Enter (without the secondary modifier) starts.
  void on_composer_event(const ui::kit::InputChangeEvent& event, ui::Context<HomePage>& cx);
  void on_composer_event(const ui::kit::InputEnterEvent& event, ui::Context<HomePage>& cx);
  void clear_composer(ui::Context<HomePage>& cx);
  void store_start_in_background(bool value, ui::Context<HomePage>& cx);
  void save_composer_state(ui::Context<HomePage>& cx);
  // The space a start goes to: the chosen one while the picker lists it, else the picker's first.
  std::optional<std::string> effective_target() const;
  // The picker's groups for its search text (trimmed of white space, lower-cased): a group whose
  // name holds the text keeps every row, another keeps the rows whose name holds it, and a group
  // left without rows is dropped (with no text too).
  std::vector<SpacePickerGroup> matching_target_groups(ui::App& app) const;
  // One group for `query` (already trimmed and lower-cased): none when no row stays.
  static std::optional<SpacePickerGroup> filter_target_group(std::string_view query, const SpacePickerGroup& group);
  static bool target_matches_query(std::string_view query, bool group_matched, const SpacePickerRow& row);
  void choose_target(std::string space_id, Cx_& cx);
  void toggle_picker(ui::Window& window, Cx_& cx);
  // The picker's search field: typing redraws the picker; Enter chooses the first space that
  // matches (none: nothing happens).
  void on_target_search_event(const ui::kit::InputChangeEvent& event, Cx_& cx);
  void on_target_search_event(const ui::kit::InputEnterEvent& event, Cx_& cx);
  // The picker's own keys, ahead of its search field: Escape closes it.
  bool handle_picker_key(std::string_view key, ui::Window& window, Cx_& cx);

  // What the page's buttons, rows and links do when clicked, each inside an update of the page.
  void on_space_picker_toggle(ui::Window& window, Cx_& cx) { toggle_picker(window, cx); }
  void on_space_pick(std::string space_id, Cx_& cx) { choose_target(std::move(space_id), cx); }
  // The bin: the draft goes, but Undo in the prompt brings it back whole, its files with its text
  // (`take_back_clear`), until the composer changes otherwise.
  void on_clear_click(Cx_& cx);
  // Undo in the prompt right after the bin: the cleared files come back (the prompt's own undo
  // brings the cleared text). False when there is nothing to bring back.
  bool take_back_clear(Cx_& cx);
  // Undo in the prompt right after a card's ×: the card comes back where it stood. False when
  // there is none to bring back.
  bool take_back_removed_card(Cx_& cx);
  // Undo in the prompt right after a paste that became cards: those cards go again (a pasted
  // image's copy with its card), the text untouched. False when the last step was no such paste.
  bool take_back_paste(Cx_& cx);
  // The platform's file prompt (files only, several at once, "Attach"); a cancelled prompt adds
  // nothing.
  void on_attach_click(ui::Window& window, Cx_& cx);
  // A terminal agent's row opens its tab; a terminal agent has no conversation to show.
  void on_agent_row_click(std::string space_id, std::string tab_id, Cx_& cx);
  void on_listing_link_click(ListingKind kind, Cx_& cx) { open_listing(kind, cx); }
  void on_home_link_click(Cx_& cx) { open_home(cx); }
  void on_agent_pick(state::AgentPick pick, Cx_& cx) { store_agent_pick(std::move(pick), cx); }
  // A fresh home page (this one may have been left in a tab).
  void open_home(Cx_& cx);
  // The saved attachment paths that still name a file, in order: a folder, a missing path or one
  // that cannot be read is dropped; a link counts as what it leads to.
  static std::vector<std::filesystem::path> keep_existing_attachments(std::vector<std::filesystem::path> paths);
  // The page's two host calls, run on the background executor.
  static core::Result<records::AgentOptionsCatalog> load_agent_options_in_background(const api::client::Client& api);
  // Each file in order; the first failure stops the run and is its answer.
  static core::Result<std::vector<std::string>> upload_attachments_in_background(
      const api::client::Client& api, const std::vector<std::filesystem::path>& files);
  // The page's waits, each a task that changes the page through a weak handle: the attach
  // prompt's answer, the host's agent options (asked once per page), the settle delay, and a
  // start's uploads followed by `finish_start`.
  static void attach_picked_files(const ui::WeakView<HomePage>& page, ui::App& app,
                                  std::optional<std::vector<std::filesystem::path>> picked);
  void load_agent_options(Cx_& cx);
  void retry_agent_options(Cx_& cx);
  void arm_settle_delay(Cx_& cx);
  void follow_clock(Cx_& cx);
  // The greeting read again on the background pool: the command takes milliseconds a frame lacks.
  void read_date_in_background(Cx_& cx);
  void apply_date_greeting(DateGreeting greeting);
  void follow_up_start(std::vector<std::filesystem::path> files, ComposerStart start, Cx_& cx);
  // Adds readable plain files not attached yet, then keeps the composer's state.
  void add_attached_paths(const std::vector<std::filesystem::path>& paths, Cx_& cx);
  // Takes attachment `index` out, the click going no further; the state is kept either way. A
  // pasted copy stays on disk while Undo can still bring its card back (`forget_cleared_files`).
  void remove_attachment(std::size_t index, ui::Window& window, Cx_& cx);
  // Pasted or dropped items that stand for files become attachments; false when none did, so
  // the text area pastes them as text.
  bool accept_clipboard_items(const ui::ClipboardItem& item, Cx_& cx);
  // Where pasted images are written: beside "home.json", named with the extension "pasted".
  std::filesystem::path pasted_folder() const;
  // Deletes `path` when it lies directly in the pasted-images folder (compared part by part); any
  // other file is never touched. Failures are ignored.
  void delete_pasted_copy(const std::filesystem::path& path) const;
  // The composer's Terminal/Chat switch: the pick with mode "chat", or with no mode.
  void set_launch_mode(bool chat, Cx_& cx);
  bool picker_open() const { return picker_open_; }
  // The composer's agent as the host offers it now (the stored pick reconciled); none until the
  // host's agent options are in.
  std::optional<state::AgentPick> effective_pick() const;
  // The agent and model menus under their buttons; a chosen entry becomes the pick.
  void open_launch_menu(ui::Window& window, Cx_& cx);
  void open_model_menu(ui::Window& window, Cx_& cx);
  void store_agent_pick(state::AgentPick pick, Cx_& cx);
  // The host's agent choices, replacing any earlier answer.
  void store_agent_options(records::AgentOptionsCatalog catalog, Cx_& cx);
  // The small steps the page's tasks and handlers change it by, each inside one update.
  // The composer's text becomes the draft kept in "home.json".
  void apply_saved_text(const std::string& text, Cx_& cx);
  void clear_composer_text(Cx_& cx);
  // The composer's cursor at the end of its text, the focus in it and its cursor blinking anew.
  void focus_composer_at_end(ui::Window& window, Cx_& cx);
  // The picker's search emptied, with the focus in it and its cursor blinking anew.
  void reset_space_search(ui::Window& window, Cx_& cx);
  void mark_settled(Cx_& cx);
  void clear_last_start(Cx_& cx);
  // The host's answer to the start that took the composer's text.
  void start_answered(bool started, Cx_& cx);
  // A start whose files went up (or failed to): the start event with the final prompt and a tidy
  // composer, or the failure as the composer's notice and nothing started.
  void finish_start(core::Result<std::vector<std::string>> uploaded, ComposerStart start, Cx_& cx);
  const std::optional<state::AgentPick>& agent_pick() const { return agent_pick_; }
  const std::optional<views::menu::OpenMenu>& open_menu() const { return open_menu_; }
  // The open menu's dismiss step: releases the menu and its subscription, empties the slot and
  // gives the page back.
  static HomePage& dismiss_open_menu(HomePage& page);

  const HomeLists& lists() const { return lists_; }
  const std::optional<ListsStamp>& lists_stamp() const { return lists_stamp_; }
  void set_lists_stamp(ListsStamp stamp) { lists_stamp_ = std::move(stamp); }
  bool settled() const { return settled_; }
  bool lists_loaded() const { return lists_loaded_; }
  const std::optional<std::string>& composer_notice() const { return composer_notice_; }
  const std::optional<records::AgentOptionsCatalog>& agent_options() const { return agent_options_; }
  const std::optional<std::string>& agent_options_failure() const { return agent_options_failure_; }
  const ui::View<ui::kit::InputState>& composer() const { return composer_; }
  const std::vector<std::filesystem::path>& attachments() const { return attachments_; }
  bool start_in_background() const { return start_in_background_; }

 private:
  // Opens `entries` below `anchor` in the page's one menu slot, 240 wide at 100 %.
  void open_menu_at(const ui::Bounds& anchor, std::vector<views::menu::MenuEntry> entries, ui::Window& window, Cx_& cx);
  ui::AnyElement render_composer(ui::Window& window, ui::Context<HomePage>& cx);
  // One chip per attachment: an image as a thumbnail that opens its preview, any other file as a
  // card with its kind and size; each with a remove badge shown while the pointer is over it.
  void render_attachment_chips(std::vector<ui::AnyElement>& out, ui::Context<HomePage>& cx);
  // The "View all" link of a section: opens the listing of `kind` and drags as that page.
  SectionLink listing_link(std::string section, ListingKind kind, ui::Context<HomePage>& cx);
  ui::AnyElement render_space_picker(ui::Window& window, ui::Context<HomePage>& cx);
  // What names a space on a home row, from the page's lists: its top-level row (with its group when
  // there are several), else "Documents" for the brain space, its name, or "Removed space".
  ui::AnyElement space_label(const std::string& space_id, ui::App& app) const;
  ui::AnyElement render_conversation_row(const records::ConversationSummary& c, ui::Context<HomePage>& cx);
  ui::AnyElement render_shell_agent_row(const records::ShellAgent& a, ui::Context<HomePage>& cx);
  // The rows of "Recent conversations", in the order given, appended to `rows`: each its glyph,
  // label, steps and age, and where it lives.
  void render_conversation_rows(const std::vector<const records::ConversationSummary*>& conversations,
                                std::int64_t now_ms, std::vector<ui::AnyElement>& rows, ui::Context<HomePage>& cx);
  // Asks the root view to open the conversation in its space (and its tab when it has one).
  void request_open_conversation(std::string space_id, std::string conversation_id, std::optional<std::string> tab_id,
                                 ui::Context<HomePage>& cx);
  friend void open_conversation_row(HomePage& page, std::string space_id, std::optional<std::string> tab_id,
                                    std::string conversation_id, ui::Context<HomePage>& cx);
  // A row of the open requests: the forge's mark, the title, the age, the place and its number.
  // One row per document, in order: its icon, title ("Untitled" when empty) and age; a click opens it.
  void build_document_rows(const std::vector<const records::DocumentEntry*>& documents, std::int64_t now_ms,
                           std::vector<ui::AnyElement>& rows, ui::Context<HomePage>& cx);
  ui::AnyElement render_pull_request_row(const records::PullRequestSummary& pr, const std::string& space_id,
                                         std::int64_t now_ms, ui::Context<HomePage>& cx);
  // One row per request handed over (already chosen and ordered), in order, appended to `rows`.
  void render_pull_request_rows(std::span<const views::order::home::OpenRequest> requests, std::int64_t now_ms,
                                std::vector<ui::AnyElement>& rows, ui::Context<HomePage>& cx);
  void open_listing(ListingKind kind, ui::Context<HomePage>& cx);

  api::client::Client host_;
  std::filesystem::path prefs_path_;
  ui::View<ui::kit::InputState> composer_;
  ui::View<ui::kit::InputState> space_search_;
  bool picker_open_ = false;
  // Files from another program are being dragged over the composer.
  bool drop_over_ = false;
  std::shared_ptr<ui::Bounds> picker_anchor_ = std::make_shared<ui::Bounds>();
  // A press outside the open picker closes it; the click on its button that follows must not
  // open it again.
  std::optional<std::chrono::steady_clock::time_point> picker_closed_at_;
  // The space picker's list: a new search shows its best matches from the top.
  ui::ScrollHandle picker_scroll_;
  std::vector<std::filesystem::path> attachments_;
  // The files the bin took out of the draft, while Undo can still bring them back; pasted images
  // among them are deleted only once they cannot (`forget_cleared_files`).
  struct ClearedFiles {
    std::vector<std::filesystem::path> files;
    bool with_text = false;  // the bin took text too, which the prompt's undo brings back
  };
  std::optional<ClearedFiles> cleared_files_;
  // The card last taken off with its ×, and where it stood, while Undo can still put it back.
  struct RemovedCard {
    std::filesystem::path file;
    std::size_t index = 0;
  };
  std::optional<RemovedCard> removed_card_;
  // The cards the last paste added, while Undo can still take them away again.
  std::vector<std::filesystem::path> pasted_cards_;
  // Lets go of what the bin, a card's × or a paste kept for an undo (deleting pasted copies the
  // bin or a × took out).
  void forget_cleared_files();
  std::optional<std::string> target_;
  std::optional<state::AgentPick> agent_pick_;
  std::optional<views::menu::OpenMenu> open_menu_;
  std::shared_ptr<ui::Bounds> agent_anchor_ = std::make_shared<ui::Bounds>();
  std::shared_ptr<ui::Bounds> model_anchor_ = std::make_shared<ui::Bounds>();
  bool start_in_background_ = false;
  std::optional<std::string> composer_notice_;
  // What went out with a start the host has not answered yet: kept in "home.json" meanwhile and
  // put back in the composer when the tab did not start.
  struct Starting {
    std::string text;
    std::vector<std::filesystem::path> attachments;
  };
  std::optional<Starting> starting_;
  std::optional<std::chrono::steady_clock::time_point> last_start_;
  std::optional<records::AgentOptionsCatalog> agent_options_;
  // Why the host's agent choices could not be loaded, in the user's words, until a retry brings
  // them: the composer says it where the choices would be.
  std::optional<std::string> agent_options_failure_;
  HomeLists lists_;
  // The open and draft requests of `lists_`, newest first, and the forges their links lead to:
  // made when the lists arrive, since a large host's requests took a frame's time to sort.
  struct OpenRequests {
    std::vector<views::order::home::OpenRequest> ordered;
    bool gitlab_links = false;
    bool other_links = false;
  };
  OpenRequests open_requests_;
  // The rows the agent, recent and document sections show of `lists_`, picked and ordered when
  // the lists arrive: a host of a hundred thousand conversations took frames to sort on every
  // render.
  struct ShownRows {
    views::order::home::ConversationRefs waiting_conversations;
    views::order::home::ConversationRefs working_conversations;
    std::vector<const records::ShellAgent*> waiting_agents;
    std::vector<const records::ShellAgent*> working_agents;
    views::order::home::ConversationRefs recent;
    std::vector<const records::DocumentEntry*> documents;
    // The keys the lazy lists know the waiting and working rows by, conversations first.
    std::vector<std::string> waiting_keys;
    std::vector<std::string> working_keys;
  };
  ShownRows shown_;
  static ShownRows pick_shown_rows(const HomeLists& lists);
  // The page's scroll area, and the agent sections that can run to thousands of rows on a long
  // host: only their rows near sight are built.
  ui::ScrollHandle scroll_;
  std::shared_ptr<ui::LazyList> lazy_waiting_ = std::make_shared<ui::LazyList>();
  std::shared_ptr<ui::LazyList> lazy_working_ = std::make_shared<ui::LazyList>();
  std::optional<ListsStamp> lists_stamp_;
  bool lists_loaded_ = false;
  bool settled_ = false;
  std::chrono::steady_clock::time_point opened_at_;
  std::uint32_t greeting_hour_ = 12;
  std::string date_label_;
  // The page's subscriptions to the composer's and the space search's events; they end with it.
  std::vector<ui::Subscription> composer_events_;
  std::vector<ui::Subscription> search_events_;
  ui::Task<> options_task_;
  ui::Task<> settle_task_;
  ui::Task<> clock_task_;
  ui::Task<> date_task_;
  ui::Task<> guard_task_;
};

// The click of an attachment chip's remove badge.
void remove_attachment(HomePage& page, std::size_t index, ui::Window& window, ui::Context<HomePage>& cx);

// The click of a conversation row, holding the row's space, tab (when it has one) and conversation:
// the page asks to open the conversation.
void open_conversation_row(HomePage& page, std::string space_id, std::optional<std::string> tab_id,
                           std::string conversation_id, ui::Context<HomePage>& cx);

}  // namespace views::pages::home
