#pragma once

// The workbench: one space's tabs as the host reports them, the active tab as a grid of split
// panes, and every change of them asked of the host. The host owns tabs and panes; the view keeps
// a copy, refreshed by its tab-list loop and replaced by the host's answers.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <set>
#include <utility>
#include <variant>
#include <vector>

#include "api/client.hpp"
#include "api/client_tabs.hpp"
#include "core/error.hpp"
#include "records/agents.hpp"
#include "records/conversations.hpp"
#include "records/inbox.hpp"
#include "records/running.hpp"
#include "records/tabs.hpp"
#include "records/workspaces.hpp"
#include "ui/kit/text_input.hpp"
#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"
#include "views/blocks/ui/tab_drop.hpp"
#include "views/canvas/agent_canvas.hpp"
#include "views/chat/chat_view.hpp"
#include "views/file_view/file_view_pool.hpp"
#include "views/menu/popup.hpp"
#include "views/page_event.hpp"
#include "views/workbench/detail/accounts.hpp"
#include "views/model/workbench/arrangement.hpp"
#include "views/workbench/details_column.hpp"
#include "views/wakeup.hpp"
#include "views/workbench/detail/wake.hpp"

namespace views::context {
class ContextPanel;
struct WorkbenchFocus;
struct FocusedAgentContext;
}
namespace views::ui {
struct Look;
}
namespace views::terminal {
class TerminalPool;
}

namespace views::workbench {

namespace workbench_event {
struct Changed {};
struct OpenDocument {
  std::string document_id;
};
struct OpenSpace {
  std::string space_id;
};
// The agent details column was opened or closed by the user.
struct DetailsToggled {
  bool open = false;
};
// The user let go of the column's edge or reset its width: the width in pixels at 100 % zoom, none
// for the default width (kept as no choice, so that a later default applies).
struct DetailsResized {
  std::optional<float> width;
};
}  // namespace workbench_event

struct WorkbenchEvent {
  std::variant<workbench_event::Changed, workbench_event::OpenDocument, workbench_event::OpenSpace,
               workbench_event::DetailsToggled, workbench_event::DetailsResized>
      event;
};

// What a control of the workbench asks of its view: the canvas on or off, the grid with a
// conversation brought on screen, the grid at a tab and pane, or a text handed on as the
// workbench's own request to open that space.
namespace view_command {
struct SetCanvas {
  bool on = false;
};
struct RevealConversation {
  std::string conversation_id;
};
struct ShowPane {
  std::string tab_id;
  std::optional<std::string> pane_id;
};
struct PassOn {
  std::string text;
};
}  // namespace view_command

struct ViewCommand {
  std::variant<view_command::SetCanvas, view_command::RevealConversation, view_command::ShowPane,
               view_command::PassOn>
      kind;
};

// Drag payloads: a pane dragged by its header, a tab dragged from the tab bar.
struct DraggedPane {
  std::string tab_id;
  std::string pane_id;
  std::string label;
};
// The edge of the agent details column, dragged.
struct DetailsResizeDrag {};
struct TabDrag {
  std::string tab_id;
  std::string space_id;
  std::optional<std::string> active_pane;
  std::string label;
};

// The grid's bounds as last measured, in window pixels.
struct GridBounds {
  float x = 0, y = 0, w = 0, h = 0;
};

// What the launch of a new pane or tab starts.
using api::client::PaneLaunch;

class Workbench;

// Where a tab dragged along the tab strip would land: between two tabs (before the tab at the
// index, the count of tabs for the end), or onto the tab at the index to merge them. A place
// where the tab already stands is no slot at all.
struct TabDropSlot {
  enum class Kind : std::uint8_t { Between = 0, Onto = 1 };
  Kind kind = Kind::Between;
  std::size_t index = 0;
  bool operator==(const TabDropSlot&) const = default;
};
using WorkbenchContext = ui::Context<Workbench>;

// One pointer move of the details column's edge ("details-resize") over the drag area `area`: the
// width the pointer asks for (the area's right edge less the pointer's x, at 100 % zoom) hides the
// column below 200 or sizes it within 264 ..= 560; a change of shown or hidden is told to the
// root view, and the workbench redraws only on a change.
void resize_side_panel(Workbench& wb, const ui::Bounds& area, float pointer_x, WorkbenchContext& cx);

// What a pane's header and content show besides the pane's record: when none of it changed, the
// last rendering of them stands.
struct PaneCellState {
  std::string tab_id;
  records::TabNaming naming = records::TabNaming::Agent;
  bool preview = false;
  bool single = false;
  bool active = false;
  bool hovered = false;
  bool take_focus = false;
  bool finished_unseen = false;
  bool operator==(const PaneCellState&) const = default;
};
// An action run in an update of the workbench in its window.
using WorkbenchAction = std::function<void(Workbench&, ui::Window&, WorkbenchContext&)>;

// One item of the header's breadcrumb: a space around this one, this space, its tab or its pane.
struct Crumb {
  enum class Kind : std::uint8_t { Ancestor, Space, Tab, Pane };
  Kind kind = Kind::Space;
  std::string id;  // the space, or the tab of a tab or pane crumb
  std::string pane_id;
  std::string label;
};


// Everything the workbench of one space shows: its header, tab bar, body and details column; the
// workbench view's render.
ui::AnyElement render_workbench_tab(Workbench& wb, ui::Window& window, WorkbenchContext& cx);
// The tab bar's chips, one per tab in order (`Workbench::render_tab`), each at its position in
// the bar: `base` plus its index.
std::vector<ui::AnyElement> render_tab_items(Workbench& wb, const std::vector<records::TabSummary>& tabs, std::size_t base,
                                             ui::Window& window, WorkbenchContext& cx);

class Workbench {
 public:
  static constexpr std::string_view kTypeName = "Workbench";

  struct Start {
    records::SpaceSummary space;
    std::vector<std::pair<std::string, std::string>> ancestors;  // (id, name), outermost first
    std::optional<std::string> active_tab;
    std::optional<std::string> active_pane;
    std::optional<std::string> reveal_conversation;
  };

  Workbench(api::client::Client api, Start start, WorkbenchContext& cx);
  ui::AnyElement render(ui::Window& window, WorkbenchContext& cx);
  // The host's seats by tool, in the host's order, the conversation's own tool first: the account
  // menu's groups.
  static std::vector<SeatGroup> group_seats_by_tool(const std::vector<records::SeatAccount>& seats,
                                                    const std::string& current, const std::string& tool);

  // ---- What the root view hands over and reads.
  const records::SpaceSummary& space() const { return space_; }
  const std::vector<std::pair<std::string, std::string>>& ancestors() const { return ancestors_; }
  const std::vector<records::TabSummary>& tabs() const { return tabs_; }
  Focus focus_state() const { return {active_tab_, active_pane_, reveal_conversation_, focus_requested_}; }
  const std::optional<std::string>& active_tab() const { return active_tab_; }
  const std::optional<std::string>& active_pane() const { return active_pane_; }
  // Why the tabs could not be listed while none is known (none once a list comes).
  const std::optional<core::AppError>& tab_list_error() const { return tab_list_error_; }
  bool tabs_answered() const { return tabs_answered_; }
  const std::optional<std::string>& subject_pane() const { return subject_pane_; }
  // What the context panels describe: the agent of the focused pane (for a file pane, the agent
  // that wrote it), with its conversation among the space's and its pull requests' badges; none
  // without a focused tab and pane.
  std::optional<views::context::FocusedAgentContext> focused_agent_context() const;
  // The root view's hand-over of the sidebar's latest state of the space, after every change of
  // the sidebar: its record of the space (none when it does not list it; the tabs stay the
  // workbench's own), every agent and terminal agent it lists (the workbench keeps its space's,
  // in the sidebar's order; the file panes then learn which agent writes their file), and the
  // documents that link the space (id, title) for the header's chip and menu. Redrawn only when
  // something it shows changed: the sidebar hands over on every change of its own. The badges of
  // each conversation's pull requests are kept for the context panel of the focused pane.
  void apply_space_state(std::optional<records::SpaceSummary> space,
                         const std::vector<records::ConversationSummary>& conversations,
                         const std::vector<records::ShellAgent>& shell_agents,
                         std::vector<std::pair<std::string, std::string>> linked_docs, WorkbenchContext& cx,
                         records::PullRequestsByConversation pull_requests = {});
  const records::PullRequestsByConversation& pull_requests_by_conversation() const {
    return pull_requests_by_conversation_;
  }
  const std::vector<records::ShellAgent>& shell_agents() const { return shell_agents_; }
  // The root view's open request: no target wakes the tab list; a tab opens it; a conversation
  // alone is revealed once a pane shows it.
  void focus(std::optional<std::string> tab, std::optional<std::string> pane,
             std::optional<std::string> reveal, WorkbenchContext& cx);

  // The keyboard goes back to the active pane at the next render (after the palette, say, held it).
  void request_pane_focus(WorkbenchContext& cx);
  // The dismiss callback of every workbench menu: empties the slot and asks for the keyboard to go
  // back to the active pane once the dismissal has played out. Without it a menu's choice that
  // opens nothing (a refused new tab) leaves the keyboard with no one.
  static void clear_open_menu(Workbench& wb);
  // After a dismissal: the keyboard goes back to the active pane, unless another menu of the
  // workbench opened in its place or an entry opened a dialog that holds it.
  void pane_focus_after_menu(ui::Window& window, WorkbenchContext& cx);
  // Stores a menu just opened in the slot, releasing the one it held, and redraws.
  void show_menu(views::menu::OpenMenu opened, WorkbenchContext& cx);
  // Closes the slot's menu for a second press on its control; the keyboard goes back to the pane.
  void close_open_menu(WorkbenchContext& cx);

  // ---- The agent details column: the window's details panel, right of the body, `width` wide
  // (pixels at 100 % zoom); `shown` is the user's choice, kept by the root view.
  void set_details_panel(std::optional<ui::View<views::context::ContextPanel>> panel, float width, bool shown,
                         WorkbenchContext& cx);
  const std::optional<ui::View<views::context::ContextPanel>>& details_panel() const { return details_panel_; }
  DetailsColumn details_column() const { return {details_width_, details_open_}; }
  // Whether the panel's subject is a pane with an agent: only then is there something to show.
  bool details_have_agent(const ui::App& app) const;
  // Whether the column is on screen: a panel is handed over and shown, the grid (not the canvas)
  // shows a tab, and the panel has an agent to show.
  bool details_panel_visible(const ui::App& app) const;
  // The most width the window leaves the column beside the panes (pixels at 100 % zoom): the
  // column narrows to it, and gives way when it is less than the column's least width.
  void set_details_room(float room, WorkbenchContext& cx);
  float details_room() const { return details_room_; }
  bool details_have_room() const { return details_room_ >= kDetailsMinWidth; }
  void toggle_details(WorkbenchContext& cx);
  // The tab body's "toggle-details".
  void on_toggle_details_click(const ui::ClickEvent& event, ui::Window& window, WorkbenchContext& cx);
  // A click on the column's edge: a double click with the mouse puts the default width back; a
  // single click, or one from the keyboard, changes nothing.
  void on_details_resize_click(const ui::ClickEvent& event, ui::Window& window, WorkbenchContext& cx);

  // ---- Tabs and focus.
  // A click on a tab: from the keyboard it opens the tab; a mouse double click pins a preview tab
  // and asks for a new name of any other (its first click has opened it); any other click opens it.
  void on_tab_click(const records::TabSummary& tab, const ui::ClickEvent& event, ui::Window& window,
                    WorkbenchContext& cx);
  // The close button of a tab: closes it (asking first when something would be lost) without the
  // click reaching the tab under the button, which would open it.
  void on_tab_close_click(const records::TabSummary& tab, const ui::ClickEvent& event, ui::Window& window,
                          WorkbenchContext& cx);
  // The two buttons of an empty space: a new agent tab (asking for its account when the user wants
  // to be asked), and a new terminal tab, which never asks.
  void on_empty_new_agent_click(const ui::ClickEvent& event, ui::Window& window, WorkbenchContext& cx);
  void on_empty_new_terminal_click(const ui::ClickEvent& event, ui::Window& window, WorkbenchContext& cx);
  void open_tab(const std::string& tab_id, std::optional<std::string> pane_id, WorkbenchContext& cx);
  void reconcile_focus();
  // The host's copy of a tab replaces the listed one of its id (or joins), the tabs by number.
  void upsert_tab(records::TabSummary tab);
  // A tab the host made elsewhere joins the list, opens with no pane named, and the tab list is
  // read again.
  void add_tab_and_open(records::TabSummary tab, WorkbenchContext& cx);
  // `fetched_at` is the count of local tab changes when the list was asked for: a list asked for
  // before the latest change may not hold it, so it is dropped and asked for again.
  void apply_tab_list(core::Result<std::vector<records::TabSummary>> answer, std::uint64_t fetched_at,
                      WorkbenchContext& cx);
  void note_tab_change() { tab_changes_->fetch_add(1); }
  // Whether the action running now may move the focus: the user's actions always may, a host
  // operation's answer only when nothing sent or done after it has moved the focus since.
  bool take_focus();
  void wake_tab_list() { tab_wake_->send(); }
  // The Retry of a tab list that failed: the space says it is coming until the host answers again.
  void retry_tab_list(WorkbenchContext& cx);
  void wake_contexts() { context_wake_->send(); }
  // The conversations of the active tab's panes, in pane order; none while the canvas shows.
  std::vector<std::string> shown_conversations() const;
  using ContextAnswers = std::vector<std::pair<std::string, core::Result<std::optional<records::AgentContext>>>>;
  void apply_conversation_contexts(ContextAnswers answers, WorkbenchContext& cx);
  const std::map<std::string, records::AgentContext>& contexts() const { return contexts_; }
  bool default_tool_chat() const { return default_tool_chat_; }
  void select_tab_by_offset(int offset, WorkbenchContext& cx);
  // The space's agents as cards on the canvas instead of the active tab's grid; the choice is kept
  // per space in "canvas.json" and a new workbench of the space starts with it.
  void set_canvas_mode(bool canvas, WorkbenchContext& cx);
  // The panes-or-canvas control's option: the canvas for 1, the pane grid otherwise.
  void choose_canvas_mode(std::size_t index, ui::Window& window, WorkbenchContext& cx) {
    apply_view_command(ViewCommand{view_command::SetCanvas{index == 1}}, window, cx);
  }
  void apply_view_command(const ViewCommand& command, ui::Window& window, WorkbenchContext& cx);
  bool canvas_mode() const { return canvas_.has_value(); }
  const views::file_view::FileViewCache& file_views() const { return file_views_; }
  const std::optional<ui::View<views::canvas::AgentCanvas>>& canvas() const { return canvas_; }
  void focus_pane_by_offset(int offset, WorkbenchContext& cx);

  // ---- Host operations: each runs its call in the background and applies the answer here.
  // The pane of `tab` split in `direction`, `launch` running in the new pane; the new pane is
  // told from the ones `tab` had.
  void split_pane(const records::TabSummary& tab, const records::PaneSummary& pane, records::SplitDirection direction,
                  PaneLaunch launch, ui::Window& window, WorkbenchContext& cx);
  // An agent started with these launch options to the right of the first pane that shows the
  // conversation; nothing when no pane shows it.
  void split_pane_with_agent(const std::string& conversation_id, json::Value launch_options, ui::Window& window,
                             WorkbenchContext& cx);
  // A chat pane's view asks the workbench for a new chat beside it: listened to once per view.
  void watch_chat(const ui::View<views::chat::ChatView>& chat, ui::Window& window, WorkbenchContext& cx);
  // `next_pane` opens when `was_active` (the closed pane was the active one), else the active pane.
  void close_pane(const std::string& tab_id, const std::string& pane_id, std::optional<std::string> next_pane,
                  bool was_active, ui::Window& window, WorkbenchContext& cx);
  // The tab leaves the list at once (its neighbour takes its place), then the host closes it.
  // The tab leaves the strip at once (its neighbour takes the focus), then the host closes it.
  void close_tab_and_move_focus(const records::TabSummary& tab, ui::Window& window, WorkbenchContext& cx);
  // The host's side of a close: the tab is already off the list; `label` names it for reopening.
  void close_tab_on_host(const std::string& tab_id, const std::string& label, ui::Window& window,
                         WorkbenchContext& cx);
  void rename_tab(const std::string& tab_id, std::string name, ui::Window& window, WorkbenchContext& cx);
  void rename_pane(const std::string& tab_id, const std::string& pane_id, std::string name, ui::Window& window,
                   WorkbenchContext& cx);
  void pin_tab(const records::TabSummary& tab, ui::Window& window, WorkbenchContext& cx);
  // The tab menu's "Keep open".
  void on_pin_click(const records::TabSummary& tab, ui::Window& window, WorkbenchContext& cx) {
    pin_tab(tab, window, cx);
  }
  void create_tab(PaneLaunch launch, ui::Window& window, WorkbenchContext& cx);
  // A new tab in the space; an agent runs on `tool` when one is given, else on the host's default.
  void spawn_create_tab(PaneLaunch launch, std::optional<std::string> tool, ui::Window& window, WorkbenchContext& cx);
  // A new tab, first fetching the host's agents for a chat, and for an agent when the "ask"
  // preference is on; a shell starts at once.
  void start_agent_maybe_asking(PaneLaunch launch, ui::Window& window, WorkbenchContext& cx);
  // The fetched agents decide: a chat starts on the default (or the first tool that chats); an agent
  // asks which tool to start with when `ask` is on and two or more are available.
  void offer_agent_choice(PaneLaunch launch, bool ask, const records::AgentOptionsCatalog& catalog,
                          ui::Window& window, WorkbenchContext& cx);
  void detach_pane(const std::string& tab_id, const std::string& pane_id, ui::Window& window, WorkbenchContext& cx);
  void move_pane(const std::string& tab_id, const std::string& pane_id, const std::string& target_pane,
                 DropEdge edge, ui::Window& window, WorkbenchContext& cx);
  void move_pane_to_tab(const std::string& tab_id, const std::string& pane_id, const std::string& target_tab,
                        ui::Window& window, WorkbenchContext& cx);
  // Where the dragged tab would land with the pointer at `pointer_x` over the strip: onto the
  // middle half of another tab (neither a preview), else between tabs; none where it would stay.
  std::optional<TabDropSlot> tab_drop_slot(const std::string& dragged_tab, float pointer_x) const;
  // Whether `point` (window pixels) lies on the tab bar as last painted.
  bool tab_bar_contains(ui::Point point) const { return tab_strip_origin_->contains(point); }
  void move_tab(const std::string& tab_id, std::size_t index, ui::Window& window, WorkbenchContext& cx);
  void merge_tab(const std::string& dragged_tab, const std::string& target_tab, ui::Window& window,
                 WorkbenchContext& cx);
  void merge_and_place_pane(const std::string& dragged_tab, const std::string& target_tab,
                            const std::string& target_pane, DropEdge edge, ui::Window& window, WorkbenchContext& cx);
  void restart_agent(const std::string& tab_id, const std::string& pane_id, ui::Window& window, WorkbenchContext& cx);
  void restart_conversation(const std::string& conversation, ui::Window& window, WorkbenchContext& cx);
  // The tab body's Restart for an agent conversation: a working or waiting agent is asked about
  // first; an idle one restarts once the click's update has finished.
  void confirm_restart_conversation(const records::ConversationSummary& conversation, ui::Window& window,
                                    WorkbenchContext& cx);
  // The same for an agent in a plain terminal, which restarts on its folder's last session.
  void confirm_restart_shell_agent(const records::ShellAgent& agent, ui::Window& window, WorkbenchContext& cx);
  void set_conversation_mode(const std::string& conversation, bool chat, ui::Window& window, WorkbenchContext& cx);
  // The switch restarts the agent: a busy one is asked about first.
  void set_conversation_mode_with_confirm(const std::string& conversation, records::ConversationMode mode,
                                          ui::Window& window, WorkbenchContext& cx);
  // Types "/compact" into the agent of `tab` and submits it.
  void compact_conversation(const std::string& tab, ui::Window& window, WorkbenchContext& cx);
  // A new agent tab on the conversation's seat and mode, briefed with its summary and steps.
  void continue_in_new_tab(records::ConversationSummary conversation, ui::Window& window, WorkbenchContext& cx);
  // A file opens in a pane beside `pane_id` (a path found in its terminal's text).
  // A file beside a pane of the active tab (`pane_id` when it is one of its panes, else the active
  // pane when one is set, else its first); with no active tab, a preview tab or a tab without panes, the host shows
  // it as a file of the space. `edit` opens the new pane for editing.
  void open_file(std::optional<std::string> pane_id, const std::string& path, std::optional<std::string> conversation,
                 bool edit, ui::Window& window, WorkbenchContext& cx);
  // The host adds the file to the space; its tab opens on the pane that shows it.
  void add_space_file(const std::string& path, std::optional<std::string> conversation, ui::Window& window,
                      WorkbenchContext& cx);
  // As `add_space_file`, with no conversation; `pin` pins a preview tab at once, so the next file
  // does not replace it.
  void open_space_file(const std::string& path, bool pin, ui::Window& window, WorkbenchContext& cx);
  // A file shown beside the pane the context panel follows (else the active pane) of the active
  // tab; a `tab` given that is not the active one gets it as a file of the space. `edit` opens the
  // new pane for editing.
  void show_file(std::optional<std::string> tab, const std::string& path, std::optional<std::string> conversation,
                 bool edit, ui::Window& window, WorkbenchContext& cx);
  void make_pane_folder_space(const std::string& tab_id, const std::string& pane_id, ui::Window& window,
                              WorkbenchContext& cx);

  // ---- Menus and the context bar.
  std::vector<views::menu::MenuEntry> pane_menu_entries(const records::TabSummary& tab, const records::PaneSummary& pane,
                                                        const ui::WeakView<Workbench>& weak) const;
  std::vector<views::menu::MenuEntry> tab_menu_entries(const records::TabSummary& tab,
                                                       const ui::WeakView<Workbench>& weak) const;
  void toggle_new_tab_menu(ui::Window& window, WorkbenchContext& cx);
  // The menu of the documents linked to the space, below their chip in the header; the click that
  // has just dismissed it leaves it closed.
  void toggle_linked_docs_menu(ui::Window& window, WorkbenchContext& cx);
  // One entry per (document id, title), in order: the title under the document icon; choosing one
  // asks, through `weak`, for that document to be opened (nothing once the workbench is gone).
  static std::vector<menu::MenuEntry> make_document_entries(const std::vector<std::pair<std::string, std::string>>& documents,
                                                            const ui::WeakView<Workbench>& weak);
  // A space around this one opens it; this space shows its canvas; a tab or pane opens it.
  void open_crumb(const Crumb& crumb, WorkbenchContext& cx);
  // Opens `entries` at a window point in the workbench's one menu slot, closing what it held.
  void open_context_menu_at(ui::Point at, std::vector<views::menu::MenuEntry> entries, ui::Window& window,
                            WorkbenchContext& cx);
  // A pane header's menu at a window point; nothing when the tab or pane has gone.
  void open_pane_menu(const std::string& tab_id, const std::string& pane_id, ui::Point at, ui::Window& window,
                      WorkbenchContext& cx);
  const std::optional<views::menu::OpenMenu>& open_menu() const { return open_menu_; }
  // The bar at the foot of an agent's pane; nothing for a pane without a conversation. `width` in
  // window pixels, 0 before the grid was measured.
  std::optional<ui::AnyElement> render_pane_footer(const records::PaneSummary& pane, float width, ui::Window& window,
                                                   WorkbenchContext& cx);

  // ---- The account an agent runs on: the chip of its context bar lists the host's seats in a
  // menu; a choice asks first when the agent is busy, then moves it on the host.
  void list_seats(const std::string& pane_id, const std::string& conversation, ui::Window& window, WorkbenchContext& cx);
  void show_account_menu(const std::string& conversation, core::Result<std::vector<records::SeatAccount>> seats,
                         ui::Point anchor, ui::Window& window, WorkbenchContext& cx);
  void choose_account(const std::string& conversation, AccountChoice choice, ui::Window& window, WorkbenchContext& cx);
  void switch_account(const std::string& conversation, SeatSwitchRequest request, ui::Window& window,
                      WorkbenchContext& cx);
  const std::optional<std::string>& pending_account_switch() const { return pending_account_switch_; }

  // ---- Arrangement by pointer and keys.
  void start_split_drag(SplitDrag drag, WorkbenchContext& cx);
  void drag_split_divider(const ui::MouseMoveEvent& event, WorkbenchContext& cx);
  void set_split_ratio(ui::Window& window, WorkbenchContext& cx);
  // The divider of the nearest split around the focused pane ("right" splits on axis 0, "down"
  // splits on axis 1) moves by one keyboard step, `larger` adding to the ratio (right or down).
  void nudge_split_ratio(std::uint8_t axis, bool larger, ui::Window& window, WorkbenchContext& cx);
  // The four resize keys (`ResizePaneUp`, `ResizePaneDown`, `ResizePaneLeft`, `ResizePaneRight`):
  // each moves the divider by one step along its axis, down and right towards the far side.
  template <typename ResizeAction>
  void on_resize_action(const ResizeAction& action, ui::Window& window, WorkbenchContext& cx);
  // A pane header's buttons: split right, split down, close, and the held-messages badge (its menu
  // under the badge, or where the click was before the badge was painted).
  // They act on the tab and pane as the buttons showed them.
  void on_split_right_click(const records::TabSummary& tab, const records::PaneSummary& pane,
                            const ui::ClickEvent& event, ui::Window& window, WorkbenchContext& cx);
  void on_split_down_click(const records::TabSummary& tab, const records::PaneSummary& pane,
                           const ui::ClickEvent& event, ui::Window& window, WorkbenchContext& cx);
  void on_close_pane_click(const records::TabSummary& tab, const records::PaneSummary& pane,
                           const ui::ClickEvent& event, ui::Window& window, WorkbenchContext& cx);
  void on_held_messages_click(const std::string& pane_id, const records::InboxEntry& entry, float zoom,
                              const ui::ClickEvent& event, ui::Window& window, WorkbenchContext& cx);
  const std::optional<SplitDrag>& split_drag() const { return split_drag_; }
  // One tab's chip in the tab bar: glyph, name, close button, and the drags it starts and takes.
  ui::AnyElement render_tab(const records::TabSummary& tab, std::size_t index, ui::Window& window,
                            WorkbenchContext& cx);
  // The cluster at a pane's right end: the held-message badge, then the split and close buttons
  // (shown while the pane is hovered, always beside a badge).
  ui::AnyElement render_pane_controls(const records::TabSummary& tab, const records::PaneSummary& pane,
                                      const std::optional<records::InboxEntry>& entry, bool show_controls,
                                      bool show_close, const std::string& group, ui::Window& window,
                                      WorkbenchContext& cx);
  // One pane's header and content, as its cell in the grid shows them.
  ui::AnyElement render_pane_cell(const records::PaneSummary& pane, const PaneCellState& state, ui::Window& window,
                                  WorkbenchContext& cx);

  // ---- With confirmation or a prompt.
  void close_pane_with_confirm(const records::TabSummary& tab, const records::PaneSummary& pane, ui::Window& window,
                               WorkbenchContext& cx);
  void close_tab_with_confirm(const records::TabSummary& tab, ui::Window& window, WorkbenchContext& cx);
  void close_active_tab_with_confirm(ui::Window& window, WorkbenchContext& cx);
  // A question before a change that discards or interrupts something, in the window's dialog;
  // only its confirm button runs `confirmed`, in an update of this workbench.
  void ask(Confirmation texts, WorkbenchAction confirmed, ui::Window& window, WorkbenchContext& cx);
  // The window's name prompts; the host's answer comes with the next tab list, which they wake.
  void prompt_rename_tab(const api::client::Client& api, const records::TabSummary& tab, ui::Window& window,
                         WorkbenchContext& cx);
  void prompt_rename_pane(const records::TabSummary& tab, const records::PaneSummary& pane, ui::Window& window,
                          WorkbenchContext& cx);
  // A click on a pane's header: a double click with the mouse renames the pane; a single click, or
  // one from the keyboard, changes nothing.
  void on_pane_header_click(const records::TabSummary& tab, const records::PaneSummary& pane,
                            const ui::ClickEvent& event, ui::Window& window, WorkbenchContext& cx);

 private:
  friend struct Render;
  friend void resize_side_panel(Workbench& wb, const ui::Bounds& area, float pointer_x, WorkbenchContext& cx);
  friend ui::AnyElement render_workbench_tab(Workbench& wb, ui::Window& window, WorkbenchContext& cx);

  // Runs `request(api)` in the background on the workbench's connection, then
  // `answer(this, result, window, cx)` here with the result, answered or failed; with a failure
  // title a failed request's notice shows first. A workbench or window gone by then drops it.
  template <typename Request, typename Answer>
  void run_host_call(Request request, Answer answer, ui::Window& window, WorkbenchContext& cx,
                     std::string_view failure_title = {});
  // Runs `call(api)` in the background, then `apply(this, result, window, cx)` here; a failure
  // shows `failure_title` and leaves the tabs as they are. Every answer ends with
  // `finish_host_call`.
  template <typename R>
  void spawn_host_call(std::function<core::Result<R>(const api::client::Client&)> call,
                       std::function<void(Workbench&, R, ui::Window&, WorkbenchContext&)> apply, ui::Window& window,
                       WorkbenchContext& cx, std::string_view failure_title = "Not saved");
  // One answer of a host operation: its own effect on success (`order` tells which focus move
  // is the latest), then `finish_host_call`, failed or not.
  template <typename R>
  void apply_host_answer(core::Result<R> result,
                         const std::function<void(Workbench&, R, ui::Window&, WorkbenchContext&)>& apply,
                         std::uint64_t order, ui::Window& window, WorkbenchContext& cx);
  // The end of every host call's answer, after its failure notice and its own effect: the tab list
  // is fetched again at once, the change is told, the view repaints.
  void finish_host_call(WorkbenchContext& cx);
  // The answers' own effects.
  void finish_close_pane(records::ClosedPane answered, std::optional<std::string> next_pane, bool was_active,
                         WorkbenchContext& cx);
  // The conversation's kept views leave the pool, so its pane is built again in the new mode; a
  // failure is told ("Not saved") and the views stay. Either way the host call's common end follows.
  void apply_conversation_mode(const std::string& conversation, core::Result<std::monostate> done, ui::Window& window,
                               WorkbenchContext& cx);
  // The pending switch ends, failed or not; the seat shows in the contexts, fetched again.
  void apply_account_switch(std::string_view failure_title, core::Result<std::monostate> done, ui::Window& window,
                            WorkbenchContext& cx);
  // Tells the host that these conversations were seen, one after the other; a refused one is
  // forgotten by the mark-seen memo.
  void mark_seen_task(std::vector<std::string> ids, WorkbenchContext& cx);
  // The context bar's small text button with its tooltip; `on_click` runs only while it is enabled.
  static ui::AnyElement render_context_action(const views::ui::Look& look, std::string id, std::string label,
                                              bool enabled, std::string tooltip,
                                              ui::Handler<ui::ClickEvent> on_click = {});
  // Releases the pooled views of the panes that `listed` no longer holds (a pane closed, or its
  // conversation switched between terminal and chat).
  void release_gone_pane_views(const std::vector<records::TabSummary>& listed, WorkbenchContext& cx);
  // The terminals of the tab just opened that the pool still holds, shown where they were: each one
  // that may drive its size sends it again after the recheck's pause.
  void recheck_reattached_terminals(WorkbenchContext& cx);
  void run_tab_refresh_loop(WorkbenchContext& cx);
  void run_context_refresh_loop(WorkbenchContext& cx);
  void load_agent_options(WorkbenchContext& cx);
  // Whether the host's default tool, and any available tool, offers chat.
  void apply_agent_options(const records::AgentOptionsCatalog& catalog, WorkbenchContext& cx);
  // Built from a page request, the workbench knows only the space's id: its name, folder and the
  // spaces around it come from the host's listing of its workspace.
  void load_space_record(WorkbenchContext& cx);
  bool known_conversation(std::string_view id) const;
  // A conversation to show first that the workbench knows but whose tab is not listed yet: its
  // tab is on its way, so the body stays blank rather than saying nothing is open.
  bool target_pending() const;
  // Hands the canvas the space's tabs and agents as they are now.
  void refresh_canvas(WorkbenchContext& cx);
  void handle_canvas_event(const views::canvas::CanvasEvent& event, WorkbenchContext& cx);

  api::client::Client api_;
  records::SpaceSummary space_;
  std::vector<std::pair<std::string, std::string>> ancestors_;
  std::vector<records::TabSummary> tabs_;
  std::vector<records::ConversationSummary> conversations_;
  std::vector<records::ShellAgent> shell_agents_;
  // The finished agents already marked seen on the host, with the time of the activity they were
  // marked at: a list sent before the host took the mark still says unseen, and is not a reason to
  // ask again; a later finish is. A mark the host refused is dropped, so its next list asks again.
  std::map<std::string, std::int64_t> marked_seen_;
  std::vector<std::pair<std::string, std::string>> linked_docs_;
  records::PullRequestsByConversation pull_requests_by_conversation_;
  // The tab on screen and the focused pane of it, a conversation to bring on screen once a pane
  // shows it, and whether the keyboard focus is to move into the active pane's content at the
  // next frame (the pane grid takes it).
  std::optional<std::string> active_tab_;
  std::optional<std::string> active_pane_;
  std::optional<std::string> reveal_conversation_;
  bool focus_requested_ = true;
  std::optional<std::string> subject_pane_;
  // The subject the context stands for in place of the space: kind 2 with a list names the list's
  // first entry (id, name); the further record's presence is handed on to the panel.
  std::uint8_t subject_kind_ = 0;
  std::vector<std::pair<std::string, std::string>> subject_list_;
  std::optional<std::pair<std::string, std::string>> further_subject_;
  std::optional<core::AppError> tab_list_error_;
  bool tabs_retrying_ = false;
  bool tabs_answered_ = false;

  // Arrangement state, alive only while a gesture lasts.
  std::optional<SplitDrag> split_drag_;
  std::optional<std::string> hovered_pane_;
  std::optional<PaneDropTarget> pane_drop_target_;
  std::optional<std::string> pane_drop_tab_;
  std::optional<TabDropSlot> tab_drop_;
  bool pane_over_tab_strip_ = false;
  std::shared_ptr<GridBounds> grid_bounds_ = std::make_shared<GridBounds>();
  // Each tab's box in the strip as last laid out, by tab id, and the strip's right edge.
  std::shared_ptr<std::vector<std::pair<std::string, ui::Bounds>>> tab_boxes_ =
      std::make_shared<std::vector<std::pair<std::string, ui::Bounds>>>();
  std::shared_ptr<ui::Bounds> tab_strip_origin_ = std::make_shared<ui::Bounds>();
  // The strip of tab chips, which scrolls sideways when the tabs do not fit.
  ui::ScrollHandle tab_strip_scroll_;
  // The tab the strip last scrolled into sight: a tab made active is brought into view once, and
  // after that the strip stays where the user scrolls it.
  std::optional<std::string> strip_revealed_tab_;


  // The agents' contexts by conversation, and whether the host's agents offer chat.
  std::map<std::string, records::AgentContext> contexts_;
  // Why the last fetch of a conversation's context failed while none is known: its bar says so
  // instead of showing shapes of what is coming.
  std::map<std::string, std::string> context_failures_;
  bool default_tool_chat_ = false;
  bool any_chat_ = false;
  std::optional<std::string> pending_account_switch_;
  // Each agent pane's account chip as last laid out, by pane id: the account menu opens below it.
  std::shared_ptr<std::map<std::string, ui::Bounds>> pane_bounds_ =
      std::make_shared<std::map<std::string, ui::Bounds>>();

  // Each shown pane's header and content as a view of its own, rendered again when its pane or
  // state changes: a frame in which only the dividers moved lays the grid out without them.
  struct PaneCell {
    records::PaneSummary pane;
    PaneCellState state;
    ui::AnyView view;
  };
  std::map<std::string, PaneCell> pane_cells_;
  ui::AnyView pane_cell(const records::PaneSummary& pane, const PaneCellState& state, ui::Window& window,
                        WorkbenchContext& cx);

  // The file views of the shown tab's file panes, and what they were last told: the files shown,
  // whether the tab is a preview tab, and the signature of the agents that wrote or write them.
  views::file_view::FileViewCache file_views_;
  struct FileSync {
    std::vector<std::string> paths;
    bool preview = false;
    std::string writers;
    std::optional<std::string> root;
  };
  std::optional<FileSync> file_sync_;
  ui::View<views::file_view::FileView> file_view_for(const records::TabSummary& tab, const records::PaneSummary& pane,
                                                     ui::Window& window, WorkbenchContext& cx);
  // Keeps the views of the shown tab only; when its files, its preview flag or their writers
  // changed, tells the views.
  void sync_file_views(const records::TabSummary* tab, WorkbenchContext& cx);
  // The signature of the agents that wrote or write the active tab's files, as of the last space
  // state handed over; when a new state changes it, every kept file view loads its file again.
  std::string file_signature_;
  void reload_files_when_writers_changed(WorkbenchContext& cx);

  // The chat views listened to, by conversation: the view's entity and the subscription.
  std::map<std::string, std::pair<ui::EntityId, ui::Subscription>> chat_watches_;

  // The window's details panel, when the root view handed it over, and the column's width and
  // shown state as the user left them.
  std::optional<ui::View<views::context::ContextPanel>> details_panel_;
  float details_width_ = kDetailsDefaultWidth;
  bool details_open_ = true;
  float details_room_ = kDetailsMaxWidth;

  // The app's file drafts are listened to: a tab marks the unsaved text of its file panes.
  ui::Subscription drafts_observer_;

  // The canvas while the workbench shows it, and the listening to its requests.
  std::optional<ui::View<views::canvas::AgentCanvas>> canvas_;
  ui::Subscription canvas_subscription_;

  // The pool keys of the terminals shown as last handed to the window's terminal pool.
  std::vector<std::string> shown_terminal_keys_;
  // Set when the grid comes back from the canvas: its terminals are nudged to repaint once shown.
  bool nudge_shown_terminals_ = false;

  // The one popup menu the workbench shows, and where the "+" button was last painted.
  std::optional<views::menu::OpenMenu> open_menu_;
  bool pane_focus_after_menu_ = false;
  std::shared_ptr<ui::Bounds> plus_anchor_ = std::make_shared<ui::Bounds>();
  std::shared_ptr<ui::Bounds> linked_docs_anchor_ = std::make_shared<ui::Bounds>();

  // Wake-ups of the two loops: a waiting loop fetches again at once, and any number of them sent
  // during a pass make one more pass.
  std::shared_ptr<views::Wakeup> tab_wake_ = std::make_shared<views::Wakeup>();
  std::shared_ptr<views::Wakeup> context_wake_ = std::make_shared<views::Wakeup>();
  // The actions that move the focus, numbered in the order they were done or sent: the number of
  // the last one given, the one that moved the focus last, and the host operation whose answer is
  // being applied.
  std::uint64_t focus_order_ = 0;
  std::uint64_t focus_owner_ = 0;
  std::optional<std::uint64_t> answering_;
  // Local changes of the tab list: a host operation sent or answered, an answered tab put in.
  WakeCount tab_changes_ = std::make_shared<std::atomic<std::uint64_t>>(0);
  // Tabs closed here whose close the host has not answered yet: a list it sends meanwhile may
  // still hold them, and must not put them back.
  std::set<std::string> closing_tabs_;
  // The window's pool of pane views, known from the first render: a tab list that no longer holds
  // a pane releases the view kept for it.
  std::weak_ptr<views::terminal::TerminalPool> terminal_pool_;
  ui::Task<> tab_loop_task_;
  ui::Task<> context_loop_task_;
};

// What a pane's content calls to open a file beside the pane: opens it through the workbench
// (`Workbench::open_file` with the pane's id); nothing once the workbench is gone.
using OpenFileFromPane = std::function<void(const std::string& path, std::optional<std::string> conversation, bool edit,
                                            ui::Window&, ui::App&)>;
OpenFileFromPane open_file_from_pane(std::string pane_id, ui::WeakView<Workbench> workbench);

// The tab menu's split entries: called with the entry's direction byte, splits `pane` of `tab`
// there as a plain terminal; nothing once the workbench is gone.
std::function<void(std::uint8_t direction, ui::Window&, ui::App&)> split_from_tab_menu(ui::WeakView<Workbench> weak,
                                                                                       records::TabSummary tab,
                                                                                       records::PaneSummary pane);

using PaintProbe = std::function<void(ui::Bounds, ui::Window&, ui::App&)>;
// The account chip's probe: keeps the chip's last bounds under its pane id, where the account
// menu opens.
PaintProbe record_pane_bounds(std::shared_ptr<std::map<std::string, ui::Bounds>> boxes, std::string pane_id);
// The pane grid's measuring element: keeps the grid's bounds and, when its size changed, asks
// for another frame so the grid is laid out at the new size.
PaintProbe measure_grid(std::shared_ptr<GridBounds> bounds);

// The context of each conversation, asked one after another in order; a failure stays beside the
// others' answers.
Workbench::ContextAnswers fetch_conversation_contexts(const api::client::Client& api,
                                                      const std::vector<std::string>& conversation_ids);

}  // namespace views::workbench
