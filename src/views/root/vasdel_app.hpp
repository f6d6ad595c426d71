#pragma once

#include <unordered_map>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "api/client.hpp"
#include "api/host_events.hpp"
#include "core/channel.hpp"
#include "core/clock.hpp"
#include "records/layout_keys.hpp"
#include "records/saved_page.hpp"
#include "views/root/history/history.hpp"
#include "state/session.hpp"
#include "ui/ui.hpp"
#include "views/app_tabs/rename.hpp"
#include "views/app_tabs/tab_label.hpp"
#include "views/menu/entries.hpp"
#include "views/pages/free_terminal/free_terminal_page.hpp"
#include "views/page_event.hpp"
#include "views/pages/home/home_page.hpp"
#include "views/pages/settings/settings_page.hpp"
#include "views/notices/notice_stack.hpp"
#include "views/onboarding/onboarding.hpp"
#include "views/page_location.hpp"
#include "views/palette/palette.hpp"
#include "views/reconnecting.hpp"
#include "views/sidebar/sidebar.hpp"

// The root view of the main window: it owns the sidebar, the page shown and the window's other
// parts, turns every navigation request into the page shown, and hands the host's events to the
// parts that watch them.
namespace records {
struct SavedPageCheck;
}

namespace views::pages::pipeline {
struct PipelineAgent;
}  // namespace views::pages::pipeline

namespace views {
namespace app {
struct OpenChecks;
}
namespace context {
struct ContextPanelEvent;
class ContextPanel;
}
namespace workbench {
struct WorkbenchEvent;
}
namespace terminal {
class TerminalPool;
}

// The page view now shown, with its kind and the location it shows.
struct ActivePage {
  // The kinds are named as the page's own (`ActivePage::Issues`).
  static constexpr PageKind Home = PageKind::Home;
  static constexpr PageKind Graph = PageKind::Graph;
  static constexpr PageKind Document = PageKind::Document;
  static constexpr PageKind Settings = PageKind::Settings;
  static constexpr PageKind AppSettings = PageKind::AppSettings;
  static constexpr PageKind Workbench = PageKind::Workbench;
  static constexpr PageKind Editor = PageKind::Editor;
  static constexpr PageKind SpaceOverview = PageKind::SpaceOverview;
  static constexpr PageKind Listing = PageKind::Listing;
  static constexpr PageKind Issues = PageKind::Issues;
  static constexpr PageKind Issue = PageKind::Issue;
  static constexpr PageKind Pipeline = PageKind::Pipeline;
  static constexpr PageKind PullRequest = PageKind::PullRequest;
  static constexpr PageKind FreeTerminal = PageKind::FreeTerminal;
  static constexpr PageKind StudioConversation = PageKind::StudioConversation;
  static constexpr PageKind Dashboard = PageKind::Dashboard;
  PageKind kind = PageKind::Home;
  ui::AnyView view;
  PageLocation location = page_location::Home{};
};

// A request for a pull request's checks that waits for its page.
struct PendingPullRequest {
  std::optional<std::uint64_t> run;
  std::optional<std::uint64_t> job;
  std::string space;
  std::uint32_t number = 0;
};

// Two agents messaged each other, as the host's "message" event names them.
using api::host_events::CanvasLinkRequest;

// What the host event thread hands to the root view's listeners (one channel each).
struct HostEventSenders {
  core::Sender<std::monostate> sidebar_refresh;  // A
  core::Sender<CanvasLinkRequest> messages;            // B
  core::Sender<std::monostate> pull_requests;    // C
  core::Sender<std::vector<std::string>> codebase;  // D: space ids
};

namespace app {
// The product's web site: "vasdel::OpenReleases" opens its download page.
inline constexpr std::string_view kWebSiteAddress = "https://vasdel.dev";

// One line of the host's event stream, on the event thread: every event goes past the change
// counters (a "changed" one bumps its topic), then into the channels; never calls a view, never
// blocks.
void handle_host_event(std::string_view line, const HostEventSenders& senders);
}  // namespace app

class VasdelApp {
 public:
  static constexpr std::string_view kTypeName = "VasdelApp";
  static constexpr std::size_t kMaxClosedInMemory = 50;
  static constexpr std::size_t kMaxClosedStored = 20;

  struct StartValues {
    std::optional<std::string> workspace;  // KT_WORKSPACE
    std::optional<std::string> space;      // KT_SPACE
    std::optional<core::Instant> timing_start;
    // How long the window's first frame may wait for the sidebar's first listing; none: the
    // program's first window on the screen waits up to `kFirstListingWait`, any other (a second
    // window, a headless one in the tests) not at all.
    std::optional<std::chrono::milliseconds> first_listing_wait;
  };
  // A local host answers the first listing's calls (sent as the sidebar is built) within a few
  // milliseconds; a distant one is not waited for longer than this.
  static constexpr std::chrono::milliseconds kFirstListingWait{25};
  // The space `id` as the sidebar lists it: the current workspace's listing first, then the other
  // workspaces'; none when no listing holds it.
  static std::optional<records::SpaceSummary> map_overview_space(const std::string& id, const sidebar::Sidebar& sidebar);
  // Every space of `listing`, nested ones too, by its own id to `workspace` (`map_space_ids` over its
  // groups' spaces, then its ungrouped ones).
  static void map_spaces_to_workspaces(const records::SpaceListing& listing, const std::string& workspace,
                                       std::unordered_map<std::string, std::string>& out);
  struct Paths {
    std::filesystem::path session;
    std::filesystem::path layout;
    std::filesystem::path app_state;
  };

  // ---- State and construction (root/app.cpp), the host's events (root/app_events.cpp) ----

  // The window's root: the kit's root container around a new root view for the selected host.
  static ui::AnyView build_root(StartValues start, ui::Window& window, ui::App& app);
  VasdelApp(api::client::Client api, StartValues start, Paths paths, ui::Window& window, ui::Context<VasdelApp>& cx);

  // Session files are written in the background; this waits until none is being written.
  static void wait_for_session_writes();
  // Adds the id of each conversation on the tab, then the pane id of each shell agent on it: the
  // agents of one tab.
  // Inserts each conversation's id with its title and activity, a later one of an id replacing the
  // earlier: the agents the pipeline page names.
  static void index_conversations_for_pipeline(std::span<const records::ConversationSummary> conversations,
                                               std::unordered_map<std::string, pages::pipeline::PipelineAgent>& agents);
  static void collect_tab_agent_ids(std::span<const records::ConversationSummary> conversations,
                                    std::span<const records::ShellAgent> shell_agents, std::string_view tab_id,
                                    std::set<std::string>& ids);
  // The agents on screen: those of the tab the sidebar has open (none without one). The notices
  // and the alert sounds leave them out while the window is active.
  static void collect_on_screen_agents(std::set<std::string>& ids, const sidebar::Sidebar& sidebar);
  // The id and name of every space the sidebar lists (nested ones too, so that a link to a worktree
  // is named), in the workspaces shown: what the issues page names its links' spaces by.
  static std::vector<std::pair<std::string, std::string>> collect_space_names(const sidebar::Sidebar& sidebar);

  const ActivePage& page() const { return page_; }
  const ui::View<sidebar::Sidebar>& sidebar() const { return sidebar_; }
  const ui::View<Reconnecting>& reconnecting() const { return reconnecting_; }
  const ui::View<notices::NoticeStack>& notices() const { return notices_; }
  const ui::View<context::ContextPanel>& context_panel() const { return context_panel_; }
  const ui::View<context::ContextPanel>& mirror_context_panel() const { return mirror_context_panel_; }
  // The notices the window shows as cards, as the notification pass keeps them.
  const std::vector<notices::AgentNotice>& shown_notices() const { return shown_notices_; }
  const state::Session& session() const { return session_; }
  const records::ClientLayout& layout() const { return layout_; }
  float sidebar_width() const { return sidebar_width_; }
  bool sidebar_collapsed() const { return sidebar_collapsed_; }
  bool context_open() const { return context_open_; }
  // Opens or closes the context panel: the layout file is written only when its open flag or
  // stored width changes (the panel of each window follows at the next render).
  void set_context_open(bool open, ui::Context<VasdelApp>& cx);
  // What the columns' toggles and actions do: show or hide a column, the one shown last taking
  // the room a narrow window has for one side column only.
  void show_sidebar(bool show, ui::Context<VasdelApp>& cx);
  void show_context(bool show, ui::Context<VasdelApp>& cx);

  // The observer of the app-wide notification state: its muted agents (changed by the sidebar's
  // conversation menus) go into the session, saved, and into the sidebar's copy; nothing when they
  // are the same. Then the agent of a system notification the user clicked opens.
  void on_notifications_changed(ui::Window& window, ui::Context<VasdelApp>& cx);
  // A muted set of the notification state that differs from the session's: the session takes a
  // copy (saved), the sidebar's copy is replaced by another, and the visit is recorded.
  void sync_muted_agents(ui::Context<VasdelApp>& cx);
  // Takes the tag of the system notification the user clicked out of the notification state and
  // opens the agent it was about: a listed conversation's space with that conversation, a listed
  // terminal agent's space at its tab and pane. An agent the sidebar does not list opens nothing.
  void open_notified_agent(ui::Window& window, ui::Context<VasdelApp>& cx);

  // ---- Navigation and the page factory (root/navigation/): locations and stored pages opened,
  // the page shown and its saved form, the page history, page events, closed entries, app tabs ----

  void open_page_location(PageLocation location, ui::Window& window, ui::Context<VasdelApp>& cx);
  // A request's checks: the page already showing that request turns to them in place; any other
  // request's page opens with the check waiting for it.
  void open_checks(const app::OpenChecks& action, ui::Window& window, ui::Context<VasdelApp>& cx);
  void open_target(records::SavedPage page, ui::Window& window, ui::Context<VasdelApp>& cx);
  void build_page_view(PageLocation location, ui::Window& window, ui::Context<VasdelApp>& cx);
  // The agents listing in view `mode` (0 list, 1 kanban, 2 canvas, 3 graph; 255: the view stored
  // last).
  void build_listing_page(std::uint8_t mode, ui::Window& window, ui::Context<VasdelApp>& cx);
  // A list asked for while a listing of its kind is shown: that page is kept and handed the
  // location's target. False when the page shown is no such listing.
  bool show_listing_target(const PageLocation& location, ui::Context<VasdelApp>& cx);
  // The studio conversation page on `conversation` (none: the page with no conversation picked);
  // the conversation already shown stays as it is.
  void build_studio_page(std::optional<std::string> conversation, ui::Window& window, ui::Context<VasdelApp>& cx);
  void open_page_in_workspace(std::string workspace, records::SavedPage page, ui::Context<VasdelApp>& cx);
  void navigate_history(bool back, ui::Window& window, ui::Context<VasdelApp>& cx);
  void record_page_visit(ui::Context<VasdelApp>& cx);
  // Run once a page opened from a sidebar event is shown: the visit goes into the page history,
  // then the context panel points at what the page shows.
  void after_page_change(ui::Context<VasdelApp>& cx);
  // Shows the workspace ("general" for all of them) and reopens the page last shown in it.
  void switch_workspace(std::string workspace, ui::Window& window, ui::Context<VasdelApp>& cx);
  // The page the session keeps for the workspace (home without one), and the background check
  // that the item it names is still there.
  void show_workspace_page(std::string workspace, ui::Window& window, ui::Context<VasdelApp>& cx);
  // What the host said of a restored page's item or space: a page whose target has gone gives way
  // to home, while it is still the page shown (or awaited) in that workspace.
  void apply_loaded_page_target(const records::SavedPage& page, const std::string& workspace,
                           const records::SavedPageCheck& check, ui::Window& window, ui::Context<VasdelApp>& cx);
  std::optional<records::SavedPage> capture_current_page(ui::App& app) const;
  // Opens a space (and in it a tab, a pane or a conversation) given only its id: at once when the
  // sidebar lists it, else after the host says which workspace holds it and the sidebar lists it.
  void open_space_by_id(std::string space, std::optional<std::string> tab, std::optional<std::string> pane,
                        std::optional<std::string> conversation, ui::Window& window, ui::Context<VasdelApp>& cx);
  // The host said which workspace holds a space asked for by id (none: it did not say): a space of
  // another workspace than the one the sidebar showed (`scoped`, in `scope_workspace`) moves the
  // window there; either way the space opens once listed.
  void apply_located_space(std::optional<std::string> located, bool scoped, std::optional<std::string> scope_workspace,
                           std::string space, std::optional<std::string> tab, std::optional<std::string> pane,
                           std::optional<std::string> conversation, ui::Window& window, ui::Context<VasdelApp>& cx);
  // The answer for a page waiting on its space's workspace: opened here when it names no workspace
  // or the one the request was made in (`asked_in`), else after a switch, while it is still the
  // page awaited.
  void apply_loaded_space_for_page(const std::optional<std::string>& located,
                                   const std::optional<std::string>& asked_in, const PageLocation& location,
                                   const std::optional<records::SavedPage>& saved, ui::Window& window,
                                   ui::Context<VasdelApp>& cx);
  // Has the sidebar fetch at once, and looks every 150 ms, 40 times at most, nudging it before
  // every tenth look; opens the space once it is listed.
  void open_space_when_listed(std::string space, std::optional<std::string> tab, std::optional<std::string> pane,
                              std::optional<std::string> conversation, ui::Window& window, ui::Context<VasdelApp>& cx);
  // A copy of the first space of this id that the sidebar lists (`Sidebar::visit_spaces`), or none.
  std::optional<records::SpaceSummary> find_listed_space(std::string_view id, ui::App& app) const;
  // The first space of this id among those the sidebar shows (`Sidebar::visit_spaces`: the current
  // workspace's, or every workspace's while all are shown), each before its children. A space the
  // sidebar fetched only for the app tab strip does not count: it lives in another workspace.
  std::optional<records::SpaceSummary> find_space_in_sidebar(std::string_view id, ui::App& app) const;
  // The workspaces count as changed and the sidebar fetches at once.
  void wake_sidebar_refresh(ui::App& app);
  void resume_agent(std::string agent, ui::Window& window, ui::Context<VasdelApp>& cx);
  // A failure is told with "Could not resume this agent"; else everything is fetched again and the
  // agent's space opens at its tab once listed.
  void apply_resumed_agent(core::Result<records::AgentResumed> resumed, ui::Window& window, ui::Context<VasdelApp>& cx);
  // What a page asks of the root view.
  void on_page_event(const PageEvent& event, ui::Window& window, ui::Context<VasdelApp>& cx);
  void on_free_terminal_event(const free_terminal::FreeTerminalEvent& event, ui::Window& window,
                              ui::Context<VasdelApp>& cx);
  // The workspace settings page: a page opened, the workspaces listed again, or its workspace
  // deleted (the window moves to the other workspace's home page the page names).
  void on_settings_nav_request(const pages::settings::NavRequest& request, ui::Window& window,
                               ui::Context<VasdelApp>& cx);
  // Closed host tabs and terminals, oldest first: recorded as they close, the 20 latest kept in
  // the session, the latest reopened through the host on request.
  void record_closed_entry(records::ClosedEntry entry, ui::Context<VasdelApp>& cx);
  void save_closed_entries();
  bool reopen_last_closed_entry(ui::Window& window, ui::Context<VasdelApp>& cx);
  // The host's answer for a reopened entry (a tab, or none for a terminal): the tab opens; an
  // entry the host forgot is told and the one before it reopened; any other refusal keeps it.
  void apply_reopened_entry(const records::ClosedEntry& entry, core::Result<std::optional<records::TabSummary>> result,
                            ui::Window& window, ui::Context<VasdelApp>& cx);
  const std::vector<records::ClosedEntry>& closed_entries() const { return closed_entries_; }

  // The app tabs (root/navigation/app_tabs.cpp): the current tab follows the page shown; the
  // strip above the page shows them with two or more.
  bool sync_app_tab(const std::string& workspace, const records::SavedPage& page, ui::App& app);
  // The title a tab gets for a page from what the sidebar knows of it (a space's name), or none.
  std::optional<std::string> tab_title_for_page(ui::App& app, const records::SavedPage& page) const;
  // A page state kept per app tab, so a tab coming back to the same page finds what it showed
  // there: a state with a text (an empty one too) replaces the kept one and is used; one without
  // takes the kept state while the tab still shows an equal page, else stays as built.
  static app_tabs::PageLabel remember_tab_page_state(app::TabTitles& memory, const std::string& tab_key,
                                                     const records::SavedPage& page, app_tabs::PageLabel fresh);
  void open_in_new_tab(records::SavedPage page, std::optional<std::size_t> index, bool make_current,
                       ui::Context<VasdelApp>& cx);
  void show_current_app_tab(ui::Window& window, ui::Context<VasdelApp>& cx);
  void close_app_tab(const std::string& id, ui::Window& window, ui::Context<VasdelApp>& cx);
  // A close made with the mouse on the strip: the strip keeps room for the unpinned tabs there
  // were, until the pointer leaves it, so repeated clicks close one tab after another.
  void close_app_tab_from_strip(const std::string& id, ui::Window& window, ui::Context<VasdelApp>& cx);
  // Makes the tab current and closes every other unpinned tab, each reopenable.
  void close_other_app_tabs(const std::string& id, ui::Window& window, ui::Context<VasdelApp>& cx);
  // The next (+1) or previous (-1) tab, wrapping around; nothing with fewer than two.
  void step_app_tab(int delta, ui::Window& window, ui::Context<VasdelApp>& cx);
  std::optional<ui::AnyElement> render_tab_strip(ui::Window& window, ui::Context<VasdelApp>& cx);
  // A page drag moved anywhere in the window, or ended (dropped, released or cancelled).
  void note_page_drag(ui::Context<VasdelApp>& cx);
  // A workbench tab dragged to `pointer`: the strip comes up as for any page once the pointer has
  // left the tab bar it is being put in order along.
  void note_workbench_tab_drag(ui::Point pointer, ui::Context<VasdelApp>& cx);
  void end_page_drag(ui::Context<VasdelApp>& cx);
  // Naming an app tab in place: `begin_tab_rename` waits for the current update (the tab's menu)
  // to end; `finish_app_tab_rename` stores a given text (empty clears the name) and saves.
  void begin_tab_rename(const std::string& id, ui::Window& window, ui::Context<VasdelApp>& cx);
  void start_app_tab_rename(const std::string& id, ui::Window& window, ui::Context<VasdelApp>& cx);
  void finish_app_tab_rename(const std::string& id, std::optional<std::string> text, ui::Context<VasdelApp>& cx);
  void reset_tab_name(const std::string& id, ui::Context<VasdelApp>& cx);
  // The app tab's menu: what the strip captured of the tab when it drew it, the app read when the
  // menu opens (whether every other tab is pinned, whether any was closed).
  struct AppTabMenuCapture {
    std::string tab_id;
    ui::WeakView<VasdelApp> app;
    bool pinned = false;
    bool named = false;
  };
  static std::vector<menu::MenuEntry> build_app_tab_menu(const AppTabMenuCapture& captured, ui::App& app);
  // "Pin tab" / "Unpin tab" with the pinned state the tab showed: the flag flips and the tab moves
  // to just after the last pinned tab; nothing when the tab no longer shows that state.
  void toggle_app_tab_pin(const std::string& id, bool pinned, ui::Context<VasdelApp>& cx);
  // Moves a tab to `target` (counted without it), pinned tabs staying in front; saves and redraws
  // when its place changed.
  void move_app_tab(const std::string& id, std::size_t target, ui::Context<VasdelApp>& cx);
  // The most recently closed tab back near its old place, shown.
  void reopen_closed_app_tab(ui::Window& window, ui::Context<VasdelApp>& cx);
  std::optional<std::string> renaming_tab() const { return tab_rename_ ? std::optional(tab_rename_->tab_id) : std::nullopt; }
  // Where the root reads the time (how long a page stayed up, how long a history step waits for
  // its page, whether a blur comes right after a rename's start): the monotonic clock unless
  // another is given.
  void set_clock(std::function<core::Instant()> clock) { clock_ = std::move(clock); }

  // ---- The command table (root/commands/): command ids and commands, the palette, the key map,
  // and the forms and choices commands open ----

  // The command a registry id runs (exact, case-sensitive); none for ids without one
  // ("app.palette" among them, which `run_command_id` handles itself).
  static std::optional<AppCommand> command_for_id(std::string_view id);
  void run_command_id(std::string_view id, ui::Window& window, ui::Context<VasdelApp>& cx);
  void run_command(AppCommand command, ui::Window& window, ui::Context<VasdelApp>& cx);

  // The command palette (at most one, shown above the window's content).
  // The ids of the spaces listed, which the palette offers as shown.
  static void collect_space_ids(std::span<const records::SpaceSummary> spaces, std::set<std::string>& ids);
  // Every space of the trees, each before its children, by its own id to `text` (a space already
  // in `out` keeps what it has): which workspace lists each space.
  static void map_space_ids(const std::vector<records::SpaceSummary>& spaces, const std::string& text,
                            std::unordered_map<std::string, std::string>& out);
  void toggle_palette(PaletteMode mode, ui::Window& window, ui::Context<VasdelApp>& cx);
  void open_palette(PaletteMode mode, ui::Window& window, ui::Context<VasdelApp>& cx);
  void close_palette(ui::Window& window, ui::Context<VasdelApp>& cx);
  // The palette's outcome: it closes, then a chosen command runs.
  void on_palette_event(const palette::PaletteEvent& event, ui::Window& window, ui::Context<VasdelApp>& cx);
  const std::optional<ui::View<palette::Palette>>& palette() const { return palette_; }

  // The preset byte of `open_new_issue_form` that presets no status.
  static constexpr std::uint8_t kNoIssuePreset = 0xFF;
  // The new-issue form for the workspace given, else the sidebar's current one (nothing without
  // either); `preset` is the status to preselect (`kNoIssuePreset` for none) and `text` the issue
  // the new one goes under. A created issue refreshes the lists, and opens when asked.
  void open_new_issue_form(std::optional<std::string> workspace, std::uint8_t preset, std::optional<std::string> text,
                           ui::Window& window, ui::Context<VasdelApp>& cx);
  // The new-issue form's answer: the sidebar lists the created issue, which opens when asked.
  static void on_issue_created(const ui::WeakView<VasdelApp>& root_view, const records::IssueEntry& issue,
                               bool open_after, ui::Window& window, ui::App& app);
  // The start-an-agent form for an issue: the git spaces of its workspace, the space it is linked
  // to first, and the accounts: the seats the request offers (the agents board's seats of the
  // default tool, with the one it suggests chosen), else the host's; a started agent's tab opens.
  void open_start_form(records::IssueEntry issue, std::vector<std::string> seats, std::optional<std::string> seat,
                       ui::Window& window, ui::Context<VasdelApp>& cx);
  // A file given to a space becomes a file tab of it: the workbench of that space, when shown, asks
  // the host itself and opens the tab; else the host adds it and the space opens on the tab.
  void add_file_to_space(std::string space, std::optional<std::string> conversation, std::string path,
                      ui::Window& window, ui::Context<VasdelApp>& cx);
  // The host's answer to a file added without a workbench: a refusal in the alert dialog with the
  // host's words, else the space opens at the tab the host made.
  void apply_added_space_file(core::Result<records::TabSummary> answer, ui::Window& window,
                              ui::Context<VasdelApp>& cx);
  // What the context panels ask for: a file as a tab of its space (pinned when asked, by the
  // workbench of that space) or shown beside the agent in the workbench on screen, a page a
  // library item names, and the view and library scope kept in the layout.
  void on_context_panel_event(const context::ContextPanelEvent& event, ui::Window& window, ui::Context<VasdelApp>& cx);
  // What the workbench shown asks: the sidebar fetches again after its tabs changed; a linked
  // document or another space opens; the agent details column's shown state and width are kept
  // in the layout.
  void on_workbench_event(const workbench::WorkbenchEvent& event, ui::Window& window, ui::Context<VasdelApp>& cx);
  // Hands the workbench shown the mirror context panel as its details panel, with the layout's
  // width and shown state, the first time it is shown; answers whether the workbench shows the
  // panel now. `room`: the most width (pixels at 100 % zoom) the window leaves the panel beside
  // the panes.
  bool hand_details_panel(float room, ui::Context<VasdelApp>& cx);
  // The sidebar's third start mode: the dialog that lists the host's installed agents (the
  // options the sidebar loaded) and starts the one chosen in the sidebar's current space.
  static void ask_which_agent(records::AgentOptionsCatalog catalog, ui::WeakView<sidebar::Sidebar> sidebar, ui::Window& window);
  // "vasdel::CloseTab": the current app tab when there are two or more, else the workbench's tab.
  void close_current_tab(ui::Window& window, ui::Context<VasdelApp>& cx);

  // ---- The panels (root/panels/): the window's layout around the page, the onboarding ----

  ui::AnyElement render(ui::Window& window, ui::Context<VasdelApp>& cx);

  // The first-start guide, shown over the pages until it ends (replacing one shown before).
  void show_onboarding(ui::Window& window, ui::Context<VasdelApp>& cx);
  void on_onboarding_event(const onboarding::OnboardingOutcome& event, ui::Window& window,
                           ui::Context<VasdelApp>& cx);
  const std::optional<ui::View<onboarding::Onboarding>>& onboarding() const { return onboarding_; }
  // The root's own keyboard focus, which it takes back when an overlay over the pages ends.
  const ui::FocusHandle& focus_handle() const { return focus_handle_; }
  // A new agent tab with the host's default agent: without a space at once in the sidebar's
  // default space; with one in that space once the sidebar lists it (20 tries, 150 ms apart),
  // else in the default space.
  void start_agent_in_space(std::optional<std::string> space, ui::Window& window, ui::Context<VasdelApp>& cx);
  void start_tab_in_found_space(records::SpaceSummary space, ui::Window& window, ui::Context<VasdelApp>& cx);
  void start_tab_in_default_space(ui::Window& window, ui::Context<VasdelApp>& cx);

  // One check's entries for the alert sounds: the conversations in list order, then the shell
  // agents (which never finish a turn nor get lost; their activity alone tells).
  static std::vector<sounds::AttentionEntry> build_status_snapshot(std::span<const records::ConversationSummary> conversations,
                                                                  std::span<const records::ShellAgent> shell_agents);
  // The notices of a pass's list that the list before it did not hold (agent, pass and kind all
  // compared), in their order: the cards the notice stack has to put up; all of them when there
  // was none before.
  static std::vector<notices::AgentNotice> select_added_notices(std::span<const notices::AgentNotice> next,
                                                                std::span<const notices::AgentNotice> previous);
 private:
  void set_current_page(ActivePage page, ui::Context<VasdelApp>& cx);
  // Hands the page shown what it takes of the sidebar's lists, then points the context panels at
  // what it shows.
  void refresh_page_from_sidebar(ui::Context<VasdelApp>& cx);
  void build_active_page(ui::Context<VasdelApp>& cx);
  // Where what is dragged over the app tab strip lands for the pointer at `x`: the dragged tab
  // (none when it is not open, or would stay where it is) among the pinned or the other tabs, a
  // page (no id) after the pinned tabs.
  std::optional<std::size_t> tab_drop_index_at(const std::optional<std::string>& dragged, float x) const;
  // Shows the page built for a request, or an empty page with its title while its kind has no view.
  void show_page(PageKind kind, PageRequest request, std::string title, ui::Window& window, ui::Context<VasdelApp>& cx);
  void on_sidebar_event(const sidebar::SidebarEvent& event, ui::Window& window, ui::Context<VasdelApp>& cx);
  // Every change of the sidebar: the page shown, the page history and the list choices follow.
  void on_sidebar_changed(ui::Context<VasdelApp>& cx);
  // The sidebar's Run tab choices (by kind, the program's own processes) and its pull requests'
  // grouping, each written to "layout.json" when the sidebar's differs from the layout's.
  void sync_running_flags(ui::Context<VasdelApp>& cx);
  void sync_pulls_by_space(ui::Context<VasdelApp>& cx);
  // The alert sound of a change of the sidebar's lists: at most one, for the agents that
  // finished or started needing the user since the previous pass, as the sound settings allow.
  void sound_agent_alerts(ui::Context<VasdelApp>& cx);
  // The notification pass after every change of the sidebar's lists, right after the alert sound:
  // the agents' states against those the last pass saw, the system notifications that no longer
  // apply withdrawn, the new cards and system notifications raised.
  void update_notifications(ui::Window& window, ui::Context<VasdelApp>& cx);
  // The pass's new cards first, then the cards shown before whose agents the sidebar still lists;
  // the notice stack drops and adds cards only when that list differs from the one shown.
  // The pass's result applied: the memory kept, the withdrawn notifications taken back, the
  // events routed to cards and system notifications. `agents_listed` are the sidebar's agent keys.
  void apply_notice_pass(notifications::DetectResult result, const notifications::ActivityList& agents_listed,
                         ui::Window& window, ui::Context<VasdelApp>& cx);
  void sync_notices(const std::vector<notifications::IncomingEntry>& incoming,
                    const notifications::ActivityList& agents, ui::Window& window, ui::Context<VasdelApp>& cx);
  // Hands each system notification to the platform, its answers recorded to be routed back.
  static void show_system_notifications(const std::vector<notifications::OutgoingNotification>& outgoing, ui::App& app);
  // The window's actions handled on its root: toggles, commands, pages and the window's own.
  static ui::Div with_window_actions(ui::Div root, ui::Context<VasdelApp>& cx);
  // What lies over the window's columns: the agent cards, the reconnecting notice, the palette,
  // the first start's guide, and the start-up and frame timing marks.
  ui::Div with_overlays(ui::Div root, bool frames, ui::Context<VasdelApp>& cx);
  // The context panels take the focused pane's agent as the sidebar lists it.
  void sync_context_panel(ui::Context<VasdelApp>& cx);
  // Selects the host (none or "local": this computer) and rebuilds the window's root for it.
  void switch_host(std::optional<std::string> host, ui::Window& window, ui::Context<VasdelApp>& cx);
  std::optional<std::string> workspace_key(ui::App& app) const;
  // The sidebar takes the folds the session keeps for the workspace shown.
  void restore_sidebar_folds(ui::Context<VasdelApp>& cx);
  void write_back_sidebar_layout();
  void write_back_context_layout();
  void save_session();
  void zoom(ZoomStep step, ui::Window& window, ui::Context<VasdelApp>& cx);
  // "tab.reopen-closed": the latest closed app tab or host tab, whichever closed last.
  void reopen_closed(ui::Window& window, ui::Context<VasdelApp>& cx);
  void start_host_events(ui::Context<VasdelApp>& cx);
  // A pairing link given to the program: the sidebar's "Add host" prompt opens filled with it.
  void open_add_host_prompt_with(std::string link, ui::Window& window, ui::Context<VasdelApp>& cx);
  // "New document": from now until the new page's title has the keyboard, keys that would type
  // are held for it, and no single-key shortcut fires into a page that is opening.
  void hold_keys_for_new_document(ui::Context<VasdelApp>& cx);
  // True when the keystroke was held.
  bool hold_key(const core::Keystroke& keystroke);
  // Keys go where they are typed again; those held so far are dropped.
  void stop_holding_keys();
  // The title has the keyboard: once it is drawn and takes text, the held keys are typed into it.
  void give_held_keys(ui::Window& window, ui::Context<VasdelApp>& cx);

  api::client::Client api_;
  // The window the root view fills: events of its parts are handled there.
  ui::WindowHandle window_;
  ui::View<sidebar::Sidebar> sidebar_;
  ui::View<Reconnecting> reconnecting_;
  ui::View<notices::NoticeStack> notices_;
  ActivePage page_;
  // The window's pool of kept terminal and chat views, shared with its workbenches and pages.
  std::shared_ptr<terminal::TerminalPool> terminals_;
  ui::FocusHandle focus_handle_;
  // The keys typed since "New document", while its page is not yet ready for them; none held
  // otherwise. A document that never opens lets them go after the page patience.
  std::optional<std::vector<core::Keystroke>> held_keys_;
  ui::Task<> held_keys_patience_;
  std::vector<ui::Subscription> subscriptions_;
  std::optional<ui::Subscription> page_subscription_;
  // The issue page and the dashboard page are watched as they change: the root view hands them
  // the sidebar's lists again (and keeps the issue page's visit) after each of their changes.
  std::optional<ui::Subscription> page_subscription_2_;
  std::optional<ui::Subscription> workbench_subscription_;
  std::optional<ui::Subscription> workbench_observer_;
  // Set when a workbench becomes the page shown: it takes the layout's details column (another
  // workbench may have changed it since this one was shown) at the next frame.
  bool details_from_layout_ = true;
  // A listing page's own requests (process actions, a refresh of the pull requests).
  std::optional<ui::Subscription> listing_subscription_;
  state::Session session_;
  std::filesystem::path session_path_;
  std::filesystem::path layout_path_;
  std::filesystem::path app_state_path_;
  records::ClientLayout layout_;
  // The back and forward history of each app tab, by tab id; pruned to the open tabs.
  std::map<std::string, state::history::PageHistory> tab_histories_;
  std::optional<records::SavedPage> page_before_settings_;
  // The page to open once the sidebar shows its workspace (a tab of another workspace shown, or an
  // item the host was asked about); page visits are not recorded meanwhile.
  std::optional<records::SavedPage> pending_page_;
  // The page the current app tab asked to show when it was switched to.
  std::optional<state::history::Requested> requested_page_;
  std::function<core::Instant()> clock_ = &core::now;
  std::optional<PendingPullRequest> pending_pull_request_;
  // The context panel drawn at the window's right, and its mirror, which points at the same
  // subject and which only the workbench's agent details column shows.
  ui::View<context::ContextPanel> context_panel_;
  ui::View<context::ContextPanel> mirror_context_panel_;
  // The page last left, kept built so that going back to it shows it at once.
  struct KeptPage {
    std::string key;
    ActivePage page;
  };
  std::optional<KeptPage> kept_page_;
  // The listeners of the closed entries, of the host's sidebar wake-ups (channel A), of the
  // other host event channels and of the pairing links; dropping those of A and B stops the
  // event thread.
  ui::Task<> closed_listener_task_;
  ui::Task<> event_task_;
  std::vector<ui::Task<>> channel_tasks_;
  ui::Task<> pairing_task_;
  // The inbox badge's loop (see the constructor's step 7).
  ui::Task<> inbox_badge_task_;
  std::vector<records::ClosedEntry> closed_entries_;
  // What was closed, in order, for "reopen": 0 an app tab, 1 a closed entry.
  std::vector<std::uint8_t> close_order_;

  std::optional<std::size_t> new_tab_index_;
  std::optional<std::size_t> held_tab_count_;
  views::app::TabTitles tab_titles_;
  // A page is being dragged in the window: the strip shows even with one tab to take it.
  bool new_tab_pending_ = false;
  ui::ScrollHandle tab_scroll_;
  // What the tab list's room and the current tab were when the current chip was last brought into
  // sight: a narrower window, a column opening beside the strip or another tab made current
  // scrolls it into sight again, while the user's own scrolling in between is left alone.
  struct TabStripFit {
    float window_width = 0;
    bool sidebar = false;
    bool context = false;
    std::size_t tabs = 0;
    std::string current;
    bool operator==(const TabStripFit&) const = default;
  };
  std::optional<TabStripFit> tab_strip_fit_;
  std::shared_ptr<ui::Bounds> tab_strip_bounds_ = std::make_shared<ui::Bounds>();
  std::optional<app_tabs::TabRename> tab_rename_;

  std::optional<ui::View<palette::Palette>> palette_;
  ui::Subscription palette_subscription_;
  ui::Task<> palette_fetch_;

  std::optional<ui::View<onboarding::Onboarding>> onboarding_;
  ui::Subscription onboarding_subscription_;

  // Set while start-up is timed: every frame painted before the sidebar holds host data reports
  // itself, the first one with data last.
  std::optional<core::Instant> timing_start_;
  // The first frame with data is timed: no line follows it.
  void clear_timing_mark();
  // Every window drawn again, not only this view's: what the inbox badge changes shows all over.
  void refresh_all_windows(ui::Context<VasdelApp>& cx);
  // With the start-up timing on, the first sidebar change that brings host data draws the root
  // again, so that the frame it shows in is timed as the data frame.
  void time_first_data_frame(ui::Context<VasdelApp>& cx);
  // Whether the sidebar holds host data: either of its two main lists has come.
  bool sidebar_has_data(const ui::App& app) const;
  float sidebar_width_ = 264;
  float context_width_ = 264;
  bool sidebar_collapsed_ = false;
  bool context_open_ = false;
  // In a window too narrow for both side columns, the context column keeps its place rather than
  // the sidebar.
  bool context_first_ = false;
  // Which side columns this frame draws (a narrow window, or a column with nothing to show, leaves
  // one out whatever its flag says): the tab strip lines up with the card by them.
  bool sidebar_drawn_ = true;
  bool context_drawn_ = false;
  bool window_active_ = true;
  // The notification pass: the agents' states it saw last (none until its first pass with data),
  // the cards shown and the number of the last pass that raised any.
  std::optional<notifications::WatchMemory> notify_snapshot_;
  std::vector<notices::AgentNotice> shown_notices_;
  std::uint64_t notice_seq_ = 0;
  // What the last pass read. The sidebar notifies on every hover and selection; a change that left
  // all of this as it was raises and withdraws nothing, and with a hundred thousand agents a pass
  // takes tens of milliseconds.
  struct NoticePassInputs {
    std::weak_ptr<const std::vector<records::ConversationSummary>> conversations;
    std::uint64_t shell_agents = 0;
    std::weak_ptr<const std::vector<records::PullRequestGroup>> pulls;
    bool pulls_held = false;
    std::optional<std::vector<notifications::PipelineWatch>> batches;
  };
  std::optional<NoticePassInputs> last_notice_pass_;
  // A long host's pass runs on the background pool: one at a time, and a change meanwhile is
  // passed over once it is applied.
  static constexpr std::size_t kNoticePassAside = 2000;
  bool notice_pass_in_flight_ = false, notice_pass_again_ = false;
  ui::Task<> notice_pass_task_;
  bool notice_pulls_known_ = false, notice_batches_known_ = false;
  // The requests watched (those an agent works on) and the list they were taken from.
  std::vector<notifications::PullWatch> pull_watches_;
  std::weak_ptr<const std::vector<records::PullRequestGroup>> watched_pull_groups_;
  // The agents as the previous alert sound pass saw them; none before the first pass.
  std::optional<std::vector<sounds::AttentionEntry>> alert_snapshot_;
  // The lists the snapshot was taken of: the sidebar notifies on every hover and selection, and
  // lists that did not change sound nothing, though with a hundred thousand agents comparing them
  // takes a frame's time.
  std::weak_ptr<const std::vector<records::ConversationSummary>> alert_conversations_;
  std::uint64_t alert_shell_agents_ = 0;
};

}  // namespace views
