#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "core/clock.hpp"
#include "core/error.hpp"
#include "core/point_map.hpp"
#include "records/conversations.hpp"
#include "records/running.hpp"
#include "records/tabs.hpp"
#include "records/workspaces.hpp"
#include "theme/colors.hpp"
#include "views/canvas/detail/canvas_layout.hpp"
#include "views/canvas/detail/link_hits.hpp"
#include "views/canvas/detail/canvas_provenance.hpp"
#include "ui/ui.hpp"
#include "views/blocks/canvas_choices.hpp"
#include "views/blocks/tips.hpp"
#include "views/menu/popup.hpp"
#include "views/terminal/terminal_view.hpp"

// Agents as cards on a surface the user pans and zooms: each space a group card over the cards of
// its tabs, the groups in rows that fit the window. A click on a card asks the owner to open its
// tab (or the space, for a group card); "Fit to window" brings everything back into view.
namespace views::tasks {
template <typename V>
class ViewTask;
class InFlight;
}  // namespace views::tasks

namespace views::canvas {

// One end of a message between two agents: its conversation, its pane, or both.
using LinkEnd = state::canvas::LinkEnd;

// A curve drawn for a moment between the cards of two agents that messaged each other, hanging
// below both (canvas units).
struct LinkCurve {
  state::canvas::CanvasPoint from, control1, control2, to;
  core::Instant started;
};

// How far a curve has run after `elapsed_ms` (0 to 1); none once it is over (after 1.4 s).
std::optional<float> link_curve_progress(double elapsed_ms);
// The part of the curve the moving streak covers at progress `t`, as fractions of its length.
std::pair<float, float> link_streak(float t);

// What a card's live terminal attaches to: an agent's terminal (by conversation) or a pane's shell.
struct CardTerminalTarget {
  enum class Kind : std::uint8_t { Agent, Shell } kind = Kind::Agent;
  std::string id;
  bool operator==(const CardTerminalTarget&) const = default;
  // "canvas:agent:<conversation>" or "canvas:shell:<pane>": the card terminal map's key.
  std::string key() const;
};

// Inserts each card's id with its title (its name); an id held already keeps its title. The
// columns arrangement names a card's space by the title of the space's own card, "space:{id}".
void index_card_titles(std::span<const state::canvas::CanvasCard> cards, std::unordered_map<std::string, std::string>& titles);
// The names of the columns arrangement's lanes above them, one per lane: at the lane's place
// scaled and panned, 28 high, the name in `fg-subtle` and the count in `fg-faint`, text
// min(48 × scale, 13) apart by half of it.
std::vector<ui::AnyElement> render_group_labels(std::span<const state::canvas::StatusLane> lanes, float scale,
                                                ui::Point pan, const theme::ThemeColors& colors);

// The icon at the head of a card at `size`: a group its space's entity icon, else "space" in
// fg-subtle; an agent without a tool its status (blocked, working, or idle as its waiting kind or
// done), a file pane its file's type, any other card "terminal" in fg-faint; a tool's logo with that
// status as a 9 / 14 badge on panel while it needs the user, works or idles, a file pane's file type,
// else the logo alone.
ui::AnyElement make_card_icon(ui::App& app, const state::canvas::CanvasCard& card, float size);
// In expert mode, the cards that are drawn large with a terminal inside (or with the note that
// nothing runs): every card but groups, file panes and tabs of several panes, that has a pane or
// a conversation.
bool is_terminal_card(const state::canvas::CanvasCard& card, bool expert);

// The camera after one wheel step: lines pan 50 px each, pixels pan one for one; with the zoom
// modifier the vertical delta zooms (0.2 doublings per line, 0.002 per pixel) within 0.1 to 3,
// keeping the canvas point under `pointer` (relative to the surface) where it is.
struct Camera {
  float zoom = 1;
  ui::Point pan;
  bool operator==(const Camera&) const = default;
};
Camera wheel_camera(Camera camera, const ui::ScrollDelta& delta, ui::Point pointer, bool zoom_modifier);

// The camera that shows the whole content box (canvas units) in a surface of `surface` pixels
// under its 44 px top bar: 96 px of room across and down, the simple mode shrinking the content
// to 10 % at most and never enlarging it, the expert mode keeping 100 %; content with room to
// spare is centred, else it starts 48 px in. Links hang below their cards, so `links` adds 12 on
// the left and 36 at the bottom. Nothing when the surface or the content has no width.
std::optional<Camera> fit_camera(float left, float top, float width, float height, ui::Size surface, bool expert,
                                 bool links);

// Each card's parent card (by id) in the canvas's trees; top-level cards have none.
using state::canvas::CardParents;
CardParents map_card_parents(const std::vector<state::canvas::CanvasCard>& roots);

// What the surface under the cards paints, taken by value when the canvas renders: the links as
// dashed lines (the highlighted ones in the accent), the running message streaks, the camera.
struct BackdropPaint {
  std::vector<state::canvas::ConnectorPath> plain, highlighted;
  std::vector<std::pair<LinkCurve, float>> pulses;  // each curve with its progress
  ui::Hsla dot, line, accent;
  ui::Point pan;
  float zoom = 1;
};


// What the canvas asks of the view that holds it (a workbench in canvas mode, the space overview,
// the listing page): fetch again after a card action changed the host's state, or open what a card
// names (a group card names only its space).
struct CanvasEvent {
  struct Refresh {
    bool operator==(const Refresh&) const = default;
  };
  struct Open {
    std::string space_id;
    std::optional<std::string> tab_id;
    std::optional<std::string> pane_id;
    std::optional<std::string> conversation_id;
    bool operator==(const Open&) const = default;
  };
  std::variant<Refresh, Open> form;
};

// The pane a split added to the tab: the first answered pane not among the tab's panes before it
// (the first pane when every one was there already; none for a tab without panes).
std::optional<std::string> new_pane_of(const records::TabSummary& answered, std::span<const std::string> old_panes);

class AgentCanvas {
 public:
  static constexpr std::string_view kTypeName = "AgentCanvas";
  // Drops the curves that have run their course (1.4 s), then gives each remaining one with its
  // progress at `now`, in order.
  static std::vector<std::pair<LinkCurve, float>> compute_curve_progress(std::vector<LinkCurve>& curves, core::Instant now);
  // The cards of a tab of several panes, one per pane ("pane:" + id, a pane card), in pane order.
  static std::vector<state::canvas::CanvasCard> make_pane_cards(const std::string& space_id,
                                                                const records::TabSummary& tab,
                                                                const state::canvas::ConversationsById& conversations);
  // The smallest distance from (x, y) to the link lines, each a polyline (a line of one point is
  // that point); distances that are not a number are passed over; infinity for no lines.
  static float distance_to_links(float x, float y, std::span<const state::canvas_provenance::Polyline> lines);
  // None for a group card, a file pane, or a tab card that shows its panes as cards of their own;
  // else the agent's terminal when its conversation is known, open and not a chat (and nothing
  // else for a card of a conversation), or the pane's shell for a card without a conversation.
  static std::optional<CardTerminalTarget> card_terminal_target(const state::canvas::CanvasCard& card,
                                                                const std::vector<records::ConversationSummary>& conversations);
  // Each conversation by its id; of two with the same id the later one is kept.
  // A card's size in canvas units: 264 x 68 for a group card; in the expert view a card that shows
  // its terminal (see `is_terminal_card`) takes its stored size, else 880 x 540, whether or not its
  // terminal runs now (the card keeps its place when the agent starts or stops); every other card
  // is 264 x 108.
  static std::pair<float, float> measure_card(const state::canvas::CanvasCard& card, bool expert,
                                              const point_map::Points& sizes);
  static state::canvas::ConversationsById index_records_by_id(const std::vector<records::ConversationSummary>& conversations);
  static constexpr float kMinZoom = 0.1f;
  // From this zoom out, a card that is no live terminal keeps only its icon and name.
  static constexpr float kFullCardZoom = 0.65f;
  static constexpr float kMaxZoom = 3.f;

  // `key` names the canvas ("overview." and the space id); `title` shows at the top left. The
  // arrangement and the folded cards are kept under the key in "canvas.json" at `prefs_path`
  // (empty keeps nothing).
  AgentCanvas(std::string key, std::string title, std::filesystem::path prefs_path, ui::Context<AgentCanvas>& cx);
  // The canvas of a space's overview page: the key "overview." and the space id, titled "All agents".
  static AgentCanvas new_overview(const std::string& space_id, std::filesystem::path prefs_path,
                                  ui::Context<AgentCanvas>& cx);
  // A canvas under a key and a title its caller chooses (the listing's "all", "Running agents").
  static AgentCanvas new_for_key(std::string key, std::string title, std::filesystem::path prefs_path,
                                 ui::Context<AgentCanvas>& cx);

  ui::AnyElement render(ui::Window& window, ui::Context<AgentCanvas>& cx) { return render_agent_canvas(window, cx); }
  // Every frame: lays the cards out, keeps the links, selection and live views in step with the
  // layout, culls the cards to the viewport and builds the surface, bars and open menu.
  ui::AnyElement render_agent_canvas(ui::Window& window, ui::Context<AgentCanvas>& cx);

  // The canvas's agents: the first call marks it loaded; equal cards change nothing.
  void set_cards(std::vector<state::canvas::CanvasCard> cards, ui::Context<AgentCanvas>& cx);
  // Scales the content to the window (never above 100 %) and centres it under the top bar.
  void fit_to_view(ui::Context<AgentCanvas>& cx);
  // The fit asked for a later frame (the surface got its size or a new one): fits only while the
  // canvas is not fitted yet, then repaints.
  void fit_unless_fitted(ui::Context<AgentCanvas>& cx);
  // Zooms by `factor` keeping the canvas point under `anchor` (window pixels relative to the
  // canvas) where it is.
  void zoom_at(float factor, ui::Point anchor, ui::Context<AgentCanvas>& cx);
  void pan_by(ui::Point delta, ui::Context<AgentCanvas>& cx);
  // Grid, tree or columns; a new one is saved and fitted to the window.
  void on_layout_option(ui::CanvasLayoutKind arrangement, ui::Context<AgentCanvas>& cx);
  // "Reset layout": forgets the places of the current mode, goes back to the grid, saves and fits.
  void reset_layout(ui::Context<AgentCanvas>& cx);
  // Hides or shows the cards under a card, keeping the card where it is on screen; kept in the file.
  void collapse_card(const std::string& card_id, ui::Context<AgentCanvas>& cx);
  // Unfolds the cards above the card, centres it and selects it.
  void reveal_card(const std::string& card_id, ui::Context<AgentCanvas>& cx);
  // "{n} needs you": the cards waiting for the user, listed under the button; one is revealed. The
  // click that just closed this list on its own button does not open it again.
  void on_needs_you_click(const ui::ClickEvent& event, ui::Window& window, ui::Context<AgentCanvas>& cx);
  // The toolbar's "Fit to window" and "Reset layout".
  void on_fit_click(const ui::ClickEvent& event, ui::Window& window, ui::Context<AgentCanvas>& cx);
  void on_reset_layout_click(const ui::ClickEvent& event, ui::Window& window, ui::Context<AgentCanvas>& cx);
  // One entry per (card id, name): the name with the "status-blocked" icon; choosing it reveals
  // that card.
  static std::vector<menu::MenuEntry> make_menu_entries(const std::vector<std::pair<std::string, std::string>>& cards,
                                                        ui::WeakView<AgentCanvas> weak);
  // A message from one agent to another: a curve runs between their cards (nothing when either
  // has no card on the canvas).
  void start_link_curve(const LinkEnd& from, const LinkEnd& to, ui::Context<AgentCanvas>& cx);
  // The step that hands a message's two ends to a canvas the caller holds: the curve between
  // their cards starts there.
  static void apply_link_curve(const ui::View<AgentCanvas>& canvas, const LinkEnd& from, const LinkEnd& to, ui::App& app);
  const std::vector<LinkCurve>& link_curves() const { return link_curves_; }
  // Where the curves read the time: the monotonic clock unless another is given.
  void set_clock(std::function<core::Instant()> clock) { clock_ = std::move(clock); }
  // The agents the cards stand for: whose terminal a card can show, and which are done.
  void set_conversations(std::vector<records::ConversationSummary> conversations, ui::Context<AgentCanvas>& cx);

  // The tabs of the canvas's spaces: the card menu acts on a card's tab and its panes.
  void set_tabs(std::vector<records::TabSummary> tabs, ui::Context<AgentCanvas>& cx);
  // A fresh set of agents: the cards, the conversations and the agents started in a terminal by
  // hand, each list replacing the one held; unchanged lists change nothing.
  void set_agents(std::vector<state::canvas::CanvasCard> cards, std::vector<records::ConversationSummary> conversations,
                  std::vector<records::ShellAgent> shell_agents, ui::Context<AgentCanvas>& cx);
  // The name at the top left (the owner's space, or what the canvas gathers).
  void replace_shared_text(std::string text, ui::Context<AgentCanvas>& cx);
  // What a workbench hands its canvas: its space's name, its tabs, then its agents.
  void take_workbench_state(std::string text, std::vector<records::TabSummary> tabs,
                            std::vector<state::canvas::CanvasCard> cards,
                            std::vector<records::ConversationSummary> conversations,
                            std::vector<records::ShellAgent> shell_agents, ui::Context<AgentCanvas>& cx);
  const std::string& shared_text() const { return title_; }
  const std::vector<records::ShellAgent>& shell_agents() const { return shell_agents_; }

  // The card's right-click menu: its tab's entries under the tab's name (when the tab is known),
  // then opening the card, restarting its agent and archiving its conversation.
  std::vector<menu::MenuEntry> build_card_menu(const state::canvas::CanvasCard& card, ui::WeakView<AgentCanvas> weak) const;
  // A chosen card menu entry's action, run once with the canvas inside an update through its weak
  // handle; nothing happens once the canvas is gone (card_menu.cpp).
  template <typename F>
  static void run_menu_action(const ui::WeakView<AgentCanvas>& weak, const F& action, ui::Window& window, ui::App& app);
  // Selects the card and opens its menu at the pointer.
  void open_card_menu(const std::string& card_id, ui::Point pointer, ui::Window& window,
                      ui::Context<AgentCanvas>& cx);
  bool card_menu_open() const { return open_menu_.has_value(); }
  // The menu's host changes. Each failure is shown as a notice; afterwards the tabs and the
  // agents are fetched again, failure or not.
  void restart_conversation(std::string conversation_id, ui::Window& window, ui::Context<AgentCanvas>& cx);
  void restart_agent(std::string tab_id, std::string pane_id, ui::Window& window, ui::Context<AgentCanvas>& cx);
  void archive_conversation(std::string conversation_id, ui::Window& window, ui::Context<AgentCanvas>& cx);
  void close_tab(std::string tab_id, std::string label, ui::Window& window, ui::Context<AgentCanvas>& cx);
  void pin_tab(std::string tab_id, ui::Window& window, ui::Context<AgentCanvas>& cx);
  // A new shell beside the pane; its tab opens once the host has made it. A failure only shows
  // its notice.
  // The split's answer: a notice when it failed; otherwise the owner fetches again and opens the
  // answered tab at its new pane.
  void finish_split_pane(core::Result<records::TabSummary> outcome, std::span<const std::string> old_panes,
                         ui::Window& window, ui::Context<AgentCanvas>& cx);
  void split_card_pane(records::TabSummary tab, records::PaneSummary pane, bool down, ui::Window& window,
                       ui::Context<AgentCanvas>& cx);

  // Simple cards, or expert mode: running agents and shells as large cards with their live
  // terminal. One choice for every canvas, kept in the file.
  void on_detail_option(ui::CanvasMode mode, ui::Context<AgentCanvas>& cx);
  bool expert() const { return expert_; }
  // Grab pans on a press anywhere; select picks cards and drags them in the grid and free layouts.
  void on_tool_option(ui::CanvasTool tool, ui::Context<AgentCanvas>& cx);
  bool select_tool() const { return select_tool_; }

  // The surface's bounds as last laid out; a change draws the canvas again (the layout and what
  // is culled follow the surface's size), equal bounds do nothing.
  using ViewportCell = std::shared_ptr<std::optional<ui::Bounds>>;
  static void track_canvas_bounds(ui::Bounds bounds, const ViewportCell& cell, ui::WeakView<AgentCanvas> weak, ui::App& app);
  // The dot grid moving with the pan, the plain links, the highlighted links, the streaks.
  static void paint_backdrop(ui::Bounds bounds, ui::Window& window, const BackdropPaint& paint);
  // A selected link lights up its two cards and the cards of the created space made by the same
  // agent, with the connectors from the space's card to those.
  static std::pair<std::unordered_set<std::string>, state::canvas::TextPairs> link_highlight_sets(
      const state::canvas::CardLink& link);
  // The connectors of the layout with their (parent id, child id) pairs, path i with pair i as far
  // as the shorter list goes: those whose pair is emphasised, then the rest, each in input order.
  static std::pair<std::vector<state::canvas::ConnectorPath>, std::vector<state::canvas::ConnectorPath>>
  partition_links_by_emphasis(std::span<const state::canvas::ConnectorPath> paths,
                              std::span<const std::pair<std::string, std::string>> pairs,
                              const state::canvas::TextPairs& emphasised);

  // The route of a link, appended to `links`: out of the source's right side 20 below its top, to
  // 12 right of its lane; along a corridor (36 below the source's band, or the bottom gutter when
  // either band is unknown); for a target in another band, round by the left gutter and 36 above
  // the target's band; then to 12 left of the target (of its band for a target without a fixed
  // anchor) and in at its left side, 20 below its top or, without a fixed anchor, at half its
  // height. Six points, or eight by the left gutter.
  static void route_link(const state::canvas_provenance::LinkRouting& routing,
                         const state::canvas_provenance::CanvasNode& source,
                         const state::canvas_provenance::CanvasNode& target,
                         std::vector<std::vector<state::canvas::CanvasPoint>>& links);

  // The pointer over the surface with no button held: the link within reach is hovered.
  void hover_links(ui::Point pointer, ui::Context<AgentCanvas>& cx);
  void leave_links(ui::Context<AgentCanvas>& cx);
  const std::vector<state::canvas::CardLink>& links() const { return links_; }
  const std::optional<std::string>& hovered_link() const { return hovered_link_; }
  const std::optional<std::string>& selected_link() const { return selected_link_; }
  const std::unordered_set<std::string>& highlighted_cards() const { return highlighted_cards_; }

  // Pointer input.
  void press_card(const std::string& card_id, state::canvas::CanvasPoint position, ui::Point pointer,
                     ui::Window& window, ui::Context<AgentCanvas>& cx);
  void press_background(ui::Point pointer, ui::Window& window, ui::Context<AgentCanvas>& cx);
  void scroll_canvas(const ui::ScrollWheelEvent& event, ui::Context<AgentCanvas>& cx);
  // Asks the owner to open what the card stands for.
  void emit_open_item_event(const state::canvas::CanvasCard& card, ui::Context<AgentCanvas>& cx);
  // A pointer's double click on a card opens it; a single or triple click, or a key, does nothing.
  void on_card_double_click(const state::canvas::CanvasCard& card, const ui::ClickEvent& event,
                            ui::Context<AgentCanvas>& cx);
  // Selecting a card: an idle agent whose steps are all done is marked seen here and on the host.
  void select_card(const std::string& card_id, ui::Context<AgentCanvas>& cx);
  void begin_card_resize(const std::string& card_id, ui::Point pointer, std::pair<float, float> size);

  // The layout of the cards in the current arrangement, before the places a user gave them.
  state::canvas::CanvasLayout layout_for_kind() const;
  // The placed cards the render draws: the arrangement's layout, the free layout's positions of
  // the current mode over it, and a card being dragged where it is dragged to.
  state::canvas::CanvasLayout compute_card_layout() const;
  // The ids of every card of the provenance trees: the roots and every card below one.
  static std::unordered_set<std::string> collect_known_ids(
      const std::vector<state::canvas::CanvasCard>& trees);

  const std::optional<std::string>& selected_card() const { return selected_card_; }
  const std::map<std::string, ui::View<terminal::TerminalView>>& card_terminals() const { return card_terminals_; }
  const point_map::Points& card_sizes() const { return sizes_; }
  const std::map<std::string, std::map<std::string, state::canvas::CanvasPoint>>& positions() const { return positions_; }

  const std::vector<state::canvas::CanvasCard>& cards() const { return cards_; }
  const state::canvas::CanvasLayout& layout() const { return layout_; }
  bool loaded() const { return loaded_; }
  float zoom() const { return zoom_; }
  ui::Point pan() const { return pan_; }
  const std::string& key() const { return key_; }
  ui::CanvasLayoutKind arrangement() const { return layout_kind_; }
  const std::unordered_set<std::string>& collapsed() const { return collapsed_; }

 private:
  void relayout();
  // The stored card sizes in card id order, as the file keeps them.
  std::map<std::string, std::pair<float, float>> collect_stored_sizes() const;
  void save_into_canvas_file();
  // Starts a card action's host call: `request` with a new handle to the host's client on the
  // background executor, then `completion(canvas, result, window, cx)` once it answered.
  template <typename Request, typename Completion>
  void start_host_call(Request request, Completion completion, ui::Window& window, ui::Context<AgentCanvas>& cx);
  // The waiting task of one host call: it holds the canvas only by its weak handle, so a canvas
  // released meanwhile, or its window gone, drops the answer (a failure too) without a word.
  template <typename Job, typename Completion>
  static ui::Task<> await_host_call(Job job, tasks::ViewTask<AgentCanvas> task, Completion completion,
                                    tasks::InFlight ticket);
  // What a menu action does once its host call has answered.
  void finish_host_call(std::string_view failure_title, const core::AppError* failure, ui::Window& window,
                        ui::Context<AgentCanvas>& cx);
  // A restart asks first while the agent works or waits for the user.
  void restart_with_confirm(std::optional<records::AgentActivity> activity, std::function<void(AgentCanvas&, ui::Window&,
                                                                                               ui::Context<AgentCanvas>&)> restart,
                            ui::Window& window, ui::Context<AgentCanvas>& cx);
  void close_tab_with_confirm(const records::TabSummary& tab, ui::Window& window, ui::Context<AgentCanvas>& cx);
  const state::canvas::CanvasCard* find_card(const std::string& card_id) const;
  // The provenance links of the grid and free arrangements in the current layout (none in the
  // others).
  std::vector<state::canvas::CardLink> grid_links() const;
  // Whether the camera was set: there is content and a surface.
  bool apply_fit();
  // A card in its compact form (below zoom 0.3 for a terminal card, 0.65 for the others) or its
  // full one: the header, then a terminal card's live terminal or another card's summary over its
  // detail row. `caption` is the card's context text: its space's name where cards of several
  // spaces share the columns' lanes.
  ui::AnyElement render_card(const state::canvas::PlacedCard& placed, const std::string* caption, ui::Context<AgentCanvas>& cx);
  // A terminal card's body: its agent's or shell's terminal, or the note that nothing runs;
  // collects the terminal's key.
  ui::AnyElement render_card_body(const state::canvas::PlacedCard& placed, std::set<std::string>& shown,
                                  ui::Context<AgentCanvas>& cx);
  // The top bar's arrangement and view choices and the tool bar's two tools, each picking its
  // choice on this canvas when clicked.
  ui::AnyElement render_layout_choice(ui::CanvasLayoutKind layout, ui::Context<AgentCanvas>& cx);
  ui::AnyElement render_mode_choice(ui::CanvasMode mode, ui::Context<AgentCanvas>& cx);
  ui::AnyElement render_tool_button(std::string_view icon, ui::CanvasTool tool, std::string_view tooltip,
                                    ui::Context<AgentCanvas>& cx);
  ui::AnyElement render_mode_bar(ui::Context<AgentCanvas>& cx);
  // The presses of a card: left selects (and may drag), right selects, a double click opens.
  ui::Div with_card_input(ui::Div element, const state::canvas::PlacedCard& placed, ui::Context<AgentCanvas>& cx);
  // The first that applies: a resize (alt sizes the card alone, else its whole resize group), a
  // card drag, a pan, else the link under the pointer lights up. A resize, drag or pan whose
  // button is no longer held ends here.
  void on_mouse_move(const ui::MouseMoveEvent& event, ui::Context<AgentCanvas>& cx);
  // The middle button pressed on the canvas: the canvas takes the keyboard and pans with the pointer.
  void start_pan(ui::Point pointer, ui::Window& window, ui::Context<AgentCanvas>& cx);
  // A card drag ends: a card that moved stays where it was put, the arrangement turning free with
  // every card where it was shown; the canvas redraws whenever a drag was under way.
  void drop_dragged_card(ui::Context<AgentCanvas>& cx);
  // The tool keys v and h, and space held to grab, while the canvas itself has the focus.
  void on_key_down(const ui::KeyDownEvent& event, ui::Window& window, ui::Context<AgentCanvas>& cx);
  void finish_pointer(ui::Context<AgentCanvas>& cx);
  std::string mode_name() const { return expert_ ? "expert" : "simple"; }
  ui::AnyElement render_top_bar(ui::Context<AgentCanvas>& cx);
  // "Grab (H)" and "Select (V)".
  ui::AnyElement render_tool_bar(ui::Context<AgentCanvas>& cx);

  std::string key_;
  std::string title_;
  std::filesystem::path prefs_path_;
  ui::CanvasLayoutKind layout_kind_ = ui::CanvasLayoutKind::Grid;
  std::unordered_set<std::string> collapsed_;
  std::vector<state::canvas::CanvasCard> cards_;
  std::vector<records::ShellAgent> shell_agents_;
  bool loaded_ = false;
  float zoom_ = 1;
  ui::Point pan_;
  // The surface's bounds in the last frame (window pixels).
  ViewportCell viewport_bounds_ = std::make_shared<std::optional<ui::Bounds>>();
  // The links drawn in the last frame, the one under the pointer, the one the user picked and the
  // cards it lights up.
  std::vector<state::canvas::CardLink> links_;
  std::optional<std::string> hovered_link_;
  std::optional<std::string> selected_link_;
  std::unordered_set<std::string> highlighted_cards_;
  state::canvas::TextPairs highlighted_edges_;
  std::shared_ptr<std::optional<ui::Bounds>> needs_you_bounds_ = std::make_shared<std::optional<ui::Bounds>>();
  std::optional<ui::Size> laid_out_for_;
  state::canvas::CanvasLayout layout_;
  // Set by a fit, and by the user's own pan or zoom, so that no automatic fit moves the camera
  // after that; cleared when new content or a new surface size comes while the camera is still
  // where the last fit put it.
  bool fitted_ = false;
  // Where the last fit put the camera; none before the first.
  std::optional<Camera> fitted_camera_;
  std::vector<LinkCurve> link_curves_;
  std::function<core::Instant()> clock_ = &core::now;

  std::vector<records::ConversationSummary> conversations_;
  std::vector<records::TabSummary> tabs_;
  std::optional<menu::OpenMenu> open_menu_;
  bool expert_ = false;
  bool select_tool_ = false;
  bool space_held_ = false;
  ui::FocusHandle focus_handle_;
  std::optional<std::string> selected_card_;
  point_map::Points sizes_;
  std::map<std::string, std::map<std::string, state::canvas::CanvasPoint>> positions_;
  struct PanDrag {
    ui::Point pointer;
    ui::Point pan;
  };
  std::optional<PanDrag> pan_drag_;
  struct CardDrag {
    std::string id;
    state::canvas::CanvasPoint start;  // canvas units
    ui::Point pointer;
    state::canvas::CanvasPoint offset;  // canvas units
    bool moved = false;
  };
  std::optional<CardDrag> card_drag_;
  struct CardResize {
    std::string id;
    ui::Point pointer;
    std::pair<float, float> size;
  };
  std::optional<CardResize> resize_;
  // The live terminals of the expert cards on screen, by "canvas:agent:…" / "canvas:shell:…".
  std::map<std::string, ui::View<terminal::TerminalView>> card_terminals_;
};

// The tabs of a space and of the spaces nested in it, each space before its children.
std::vector<records::TabSummary> tabs_of_tree(const records::SpaceSummary& space);

// The cards of a space and the spaces nested in it: one group card each, the space first.
std::vector<state::canvas::CanvasCard> build_overview_cards(const records::SpaceSummary& space,
                                                            const std::vector<records::ConversationSummary>& conversations);
// The cards of the agents that run in the spaces' trees: one group card per space that has any
// (its conversations with an open terminal, then its shell agents, by tab and pane), named under
// the user's tab naming.
std::vector<state::canvas::CanvasCard> build_group_cards(std::span<const records::SpaceSummary> spaces,
                                                         const std::vector<records::ConversationSummary>& conversations,
                                                         const std::vector<records::ShellAgent>& shell_agents);

}  // namespace views::canvas

namespace views::terminal {

// A terminal card's glyph with its agent's status on hover (under "glyph.card." and the card's
// id): the conversation's status when it is known, else the tool's name with the card's activity
// for a card that needs the user, works or idles; a card without a tool keeps its glyph bare.
ui::AnyElement attach_glyph_card(const std::vector<records::ConversationSummary>& conversations,
                                 const state::canvas::CanvasCard& card, ui::AnyElement glyph);

}  // namespace views::terminal
