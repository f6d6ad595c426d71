#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "api/client.hpp"
#include "records/conversations.hpp"
#include "records/issues.hpp"
#include "records/running.hpp"
#include "records/workspaces.hpp"
#include "state/page_prefs.hpp"
#include "ui/ui.hpp"
#include "views/model/row_motion/row_motion.hpp"
#include "views/model/agent_order/agent_order.hpp"
#include "views/model/agent_board/board_model.hpp"
#include "views/host_call.hpp"
#include "views/page_event.hpp"
#include "views/pages/agents_kanban/board_tasks.hpp"
#include "views/blocks/lazy_list.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/status.hpp"

// The agents board: a workspace's issues and the agents working on them as cards in six columns,
// one per state. Its owner pushes the spaces, agents and issues after each of its refreshes; the
// board reads the host's agent settings once, sends issue moves, and asks its owner (with page
// events) to open an issue or an agent, or to start an agent on an issue. The columns are the
// model's (`views/model/agent_board/board_model.hpp`); a card follows its agent while one works on it.
namespace views::pages::agents_kanban {

namespace ab = state::agent_board;

// "agents-view.json": the board keeps its "lanes" and "idle_open" there, beside the list's keys.
std::filesystem::path resolve_agents_view_path();
state::page_prefs::OverviewPrefs load_agents_view_prefs(const std::filesystem::path& path);
// A write that fails leaves the file as it was and is not reported: the views keep their choices
// for this run either way.
void save_agents_view_prefs(const state::page_prefs::OverviewPrefs& prefs, const std::filesystem::path& path);

// The lane a column body stands in: every card (lanes off), the cards without a space, or a space.
struct LaneKey {
  using Kind = ab::SpaceFilter::Kind;
  Kind kind = Kind::All;
  std::string space_id;
  static LaneKey of(const std::optional<std::string>& space) {
    return space ? LaneKey{Kind::Space, *space} : LaneKey{Kind::NoSpace, {}};
  }
  bool operator==(const LaneKey&) const = default;
};

// Where a dragged card would land: a lane of a column, before the card at `position` of that
// lane's cards.
struct DropTarget {
  LaneKey lane;
  std::size_t position = 0;
  ab::ColumnKind column = ab::ColumnKind::Backlog;
  bool operator==(const DropTarget&) const = default;
};

// One column element per column kind, in the order given, appended to `out`: `column` builds the
// column of a kind within `lane` (every card while lanes are off), so a swimlane shows only its
// own cards.
using ColumnElement = std::function<ui::AnyElement(ab::ColumnKind, const LaneKey&)>;
void render_columns(std::span<const ab::ColumnKind> kinds, const LaneKey& lane, const ColumnElement& column,
                    std::vector<ui::AnyElement>& out);

// A copy of the board agent of each ordered row, in row order, appended to `out`; a row whose
// index is outside `agents` ends the program.
void collect_board_agents(std::span<const state::agent_order::OrderedAgent> order, std::span<const ab::BoardAgent> agents,
                          std::vector<ab::BoardAgent>& out);

// What an issue card carries while it is dragged.
struct KanbanCardDrag {
  std::string card_id;
  std::string label;
};

class AgentsKanban;

// One agent's marker of the board, for the next of `remaining` (the board's agent indices; the
// index is taken off the front): the agent's tool logo with its status badge, "kanban-agent-" +
// its id, a tooltip naming it and its status, and a click that opens it. None once `remaining`
// is used up.
std::optional<ui::AnyElement> next_agent_marker(const AgentsKanban& board, std::span<const std::size_t>& remaining,
                                                ui::App& app, ui::WeakView<AgentsKanban> weak);

// A lane with a space before the lane without one; named lanes are not compared, so in a stable
// sort they keep the order they were met in.
bool is_named_lane_before(const std::optional<std::string>& a, const std::optional<std::string>& b);

class AgentsKanban {
 public:
  static constexpr std::string_view kTypeName = "AgentsKanban";

  // Reads the lanes and the Idle group's fold from `prefs_path`, then asks the host once for its
  // preferences and agent options (a failure leaves them unknown and says nothing).
  AgentsKanban(api::client::Client host, std::filesystem::path prefs_path, ui::Context<AgentsKanban>& cx);

  ui::AnyElement render(ui::Window& window, ui::Context<AgentsKanban>& cx);

  // The owner's records: the spaces of the workspace shown, their agents, and the names of the
  // workspaces when the board spans several. Rebuilds the board.
  void set_agents(std::vector<records::SpaceSummary> spaces, std::vector<records::ConversationSummary> conversations,
                  std::vector<records::ShellAgent> terminal_agents,
                  std::optional<std::unordered_map<std::string, std::string>> workspace_names,
                  ui::Context<AgentsKanban>& cx);
  // The owner's shared list, never changed through it: none while the issues are not loaded; that
  // and the same list again change nothing.
  void set_issues(std::shared_ptr<const std::vector<records::IssueEntry>> issues, ui::Context<AgentsKanban>& cx);
  // Why the issues could not be loaded (`api::load_failure_reason`), none once they are: while no
  // list of them came, the board says so with Retry over its columns, and the issues' columns
  // count nothing rather than none.
  void set_issues_failure(std::optional<std::string> failure, ui::Context<AgentsKanban>& cx);
  // The owner's hand-overs, each run in an update of the board with a fresh delivery: the lists
  // and the workspace names (`set_agents`), and the issue list (`set_issues`).
  void apply_listing(std::vector<records::SpaceSummary> spaces, std::vector<records::ConversationSummary> conversations,
                     std::vector<records::ShellAgent> terminal_agents,
                     std::optional<std::unordered_map<std::string, std::string>> workspace_names,
                     ui::Context<AgentsKanban>& cx) {
    set_agents(std::move(spaces), std::move(conversations), std::move(terminal_agents), std::move(workspace_names), cx);
  }
  void apply_value(std::shared_ptr<const std::vector<records::IssueEntry>> issues, ui::Context<AgentsKanban>& cx) {
    set_issues(std::move(issues), cx);
  }
  // Whether the agents are known: while the host could not list any, the board says nothing of
  // how many run, and the columns where agents stand give no count (none known is not "0").
  void set_agents_known(bool known, ui::Context<AgentsKanban>& cx);
  bool agents_known() const { return agents_known_; }
  const std::optional<std::string>& issues_failure() const { return issues_failure_; }
  void rebuild_board(ui::Context<AgentsKanban>& cx);
  // The card row of each tab, so that an agent opened from a tab stands under that tab's agent:
  // every conversation with a tab enters its tab's id with its own id, then each extra (tab id,
  // row id) pair; a later entry replaces an earlier one.
  static std::unordered_map<std::string, std::string> map_tabs_to_conversations(
      std::span<const records::ConversationSummary* const> conversations,
      std::span<const std::pair<std::string, std::string>> extra);
  // The conversations and terminal agents the board shows: those of the given spaces and of their
  // child spaces, in their lists' order.
  struct BoardAgentsInView {
    std::vector<const records::ConversationSummary*> conversations;
    std::vector<const records::ShellAgent*> shell_agents;
  };
  static BoardAgentsInView collect_agents_in_spaces(std::span<const records::SpaceSummary> spaces,
                                                    std::span<const records::ConversationSummary> conversations,
                                                    std::span<const records::ShellAgent> shell_agents);
  // Each agent given, conversations first, as its order entry and its card entry, in order; the
  // tabs of every space, nested ones too, resolve which agent started which.
  static ab::BoardAgentRows build_card_entries(std::span<const records::SpaceSummary> spaces,
                                               std::span<const records::ConversationSummary* const> conversations,
                                               std::span<const records::ShellAgent* const> shell_agents);

  // The arrows move the selection; "s" starts an agent on the selected issue, "enter" opens it.
  // Keys with control, alt, the platform key or fn held are left alone.
  void on_key_down(const ui::KeyDownEvent& event, ui::Window& window, ui::Context<AgentsKanban>& cx);
  void open_card(const ab::BoardCard& card, ui::Context<AgentsKanban>& cx);
  // A click on a card selects it and opens it, when it is still on the board.
  void on_card_click(const std::string& card_id, ui::Context<AgentsKanban>& cx);
  // The lanes of a space first, in the order they came, then the lane of the cards without one.
  static void sort_space_lanes(std::vector<std::optional<std::string>>& lanes);
  // The lock a card shows while it follows its agent, with the tooltip saying so.
  static ui::AnyElement render_lock_piece(const std::string& card_id, const ui::Look& look);
  void open_card_agent(std::size_t agent, ui::Context<AgentsKanban>& cx);
  // An agent row of a card: the row's agent opens, and the card beneath does not take the click.
  void on_agent_row_click(std::size_t agent, ui::Window& window, ui::Context<AgentsKanban>& cx);
  // Only an issue card without a live agent: the owner is asked to start one with the default
  // tool's seats and the least busy of them.
  void start_agent_on_card(const ab::BoardCard& card, ui::Context<AgentsKanban>& cx);

  ab::DropOutcome drop_outcome(const std::string& card_id, ab::ColumnKind column) const;
  // A dragged card over a column body (`position`: over the slot of that lane card; none: the
  // body itself).
  void drag_over_column(const std::string& card_id, ab::ColumnKind column, LaneKey lane,
                        std::optional<std::size_t> position, ui::Context<AgentsKanban>& cx);
  void drop_card(const std::string& card_id, ab::ColumnKind column, ui::Window& window, ui::Context<AgentsKanban>& cx);
  // Sends the move; a failure shows "Issue move not saved" and the board waits for its owner's
  // next push either way.
  void move_issue(const records::IssueEntry& issue, std::optional<std::string> before_id,
                  std::optional<records::IssueStatus> status, std::optional<records::IssuePriority> priority,
                  ui::Context<AgentsKanban>& cx);
  // The finish question's answer: the issue moves to the chosen final status, at no given place.
  void apply_finish_answer(const records::IssueEntry& issue, records::IssueStatus status, ui::Context<AgentsKanban>& cx);
  // Blocks (background only): the priority, then the status, each first and on its own when one
  // is to be set (a refusal stops there), then the move.
  static core::Result<records::IssueEntry> move_issue_job(const api::client::Client& api,
                                                          const tasks::board::IssueMove& move);
  // The host's answer to a move: a failure is told (`report_move_failure`) and changes no card; a
  // success hands the host's copy of the issue to whoever holds the board (the root view gives it
  // to the sidebar), and the board itself draws nothing new.
  template <typename V>
  static void apply_issue_move(core::Result<records::IssueEntry> answer, ui::Window& window, ui::Context<V>& cx);
  // "Issue move not saved" with the host's reason, in the board's window.
  static void report_move_failure(ui::Window& window, const core::AppError& error);
  void toggle_lanes(ui::Context<AgentsKanban>& cx);
  void toggle_idle_open(ui::Context<AgentsKanban>& cx);

  // What the tasks of `board_tasks.hpp` fill and clock.
  tasks::board::BoardSettings& board_settings() { return settings_; }
  state::row_motion::RowMotion& row_motion() { return row_motion_; }
  // The first load: the host's preferences, then its agent options, in one background job.
  void load_options_job(ui::Context<AgentsKanban>& cx) { tasks::board::load_options_job(cx, host_); }
  // The first load's two answers: the host's limit (none when it has none) and the catalog, each
  // on its own; a failure leaves its part empty. Draws the board again.
  void apply_limit_and_options(core::Result<records::Preferences> preferences,
                               core::Result<records::AgentOptionsCatalog> options, ui::Context<AgentsKanban>& cx) {
    tasks::board::apply_limit_and_options(*this, std::move(preferences), std::move(options), cx);
  }
  // The motion clock's steps: when the earliest card motion ends (none when nothing moves), and
  // ending the motions over by `now` (the board drawn again when one was).
  std::optional<core::Instant> motion_delay() { return tasks::board::motion_delay(*this); }
  void prune_motions(core::Instant now, ui::Context<AgentsKanban>& cx) { tasks::board::prune_motions(*this, now, cx); }
  // Starts the clock that runs those two steps until no motion is left; it replaces the clock of
  // an earlier rebuild.
  void run_motion_timer(ui::Context<AgentsKanban>& cx) { motion_task_ = tasks::board::run_motion_timer(cx); }

  // The header over `column` (the board asks for one per column, in column order): its icon,
  // title and card count, the cards of both of the column's lists (no count for a column of
  // issues while `issues_known` is off, nor for the others while `agents_known` is); the "Needs you" header fades `flash` over itself when the
  // page holds one for it. Drawn in the current theme's colours.
  static ui::AnyElement render_column_header(ui::App& app, ab::ColumnKind column, std::span<const ab::BoardColumn> columns,
                                             std::optional<ui::Flash> flash, bool issues_known = true, bool agents_known = true);

  const std::vector<ab::BoardColumn>& columns() const { return columns_; }
  const std::vector<ab::BoardAgent>& agents() const { return agents_; }
  // The issues the cards show: the owner's list, or the board's copy once a move changed it.
  const std::vector<records::IssueEntry>* issues() const { return issues_.get(); }
  const std::optional<std::string>& selected() const { return selected_; }
  const std::optional<DropTarget>& drop_target() const { return drop_target_; }
  const std::optional<std::string>& dragged() const { return dragged_; }
  const tasks::board::BoardSettings& settings() const { return settings_; }
  bool lanes() const { return lanes_; }
  bool idle_open() const { return idle_open_; }
  std::size_t rebuilds() const { return rebuilds_; }
  const std::vector<records::SpaceSummary>& spaces() const { return spaces_; }

 private:
  friend struct KanbanRender;
  friend std::optional<ui::AnyElement> next_agent_marker(const AgentsKanban&, std::span<const std::size_t>&, ui::App&,
                                                         ui::WeakView<AgentsKanban>);
  std::span<const records::IssueEntry> issue_span() const;
  // One column of one lane: its cards in their drop slots, the drop gap or the start hint, the
  // done column's hidden count and the working column's Idle group.
  ui::AnyElement render_column_body(ab::ColumnKind column, const LaneKey& lane, ui::Context<AgentsKanban>& cx);
  // One card, with the drop gap above it when `gap_above`.
  ui::AnyElement render_card(const ab::BoardCard& card, bool gap_above, ui::Context<AgentsKanban>& cx);
  // The agent block of a card: its first agent's row, and "+n" for the agents past three.
  ui::AnyElement render_card_agent_row(const std::vector<std::size_t>& indices, ui::Context<AgentsKanban>& cx);
  // The column bodies of one lane, in column order.
  std::vector<ui::AnyElement> render_lane_columns(const LaneKey& lane, ui::Context<AgentsKanban>& cx);
  std::string card_title(const ab::BoardCard& card) const;
  // The main-list cards of the column in the lane (every card for "all").
  std::vector<const ab::BoardCard*> lane_cards(ab::ColumnKind column, const LaneKey& lane) const;
  // The cards of one list of a column that stand in the lane.
  std::vector<const ab::BoardCard*> lane_filter(std::span<const ab::BoardCard> cards, const LaneKey& lane) const;

  std::vector<records::SpaceSummary> spaces_;
  std::vector<records::ConversationSummary> conversations_;
  std::vector<records::ShellAgent> terminal_agents_;
  std::vector<ab::BoardAgent> agents_;
  std::vector<state::agent_order::AgentOrderSlot> previous_order_;
  std::vector<state::agent_order::AgentOrderSlot> status_snapshot_;
  std::vector<ab::BoardColumn> columns_;
  std::shared_ptr<const std::vector<records::IssueEntry>> issues_;
  // The list the owner pushed last, by identity: the same list pushed again changes nothing.
  std::shared_ptr<const std::vector<records::IssueEntry>> pushed_issues_;
  std::optional<std::string> issues_failure_;
  bool agents_known_ = true;
  tasks::board::BoardSettings settings_;  // the agent options and the running limit
  std::optional<std::string> selected_;
  std::optional<std::string> dragged_;
  std::optional<DropTarget> drop_target_;
  ui::FocusHandle focus_;
  ui::Task<> motion_task_;
  api::client::Client host_;
  state::row_motion::RowMotion row_motion_;
  std::optional<std::unordered_map<std::string, std::string>> workspace_names_;
  std::optional<ab::ColumnSnapshot> column_snapshot_;
  bool lanes_ = false;
  bool idle_open_ = false;
  std::filesystem::path prefs_path_;
  std::size_t rebuilds_ = 0;
  // The scroll area over the columns, and what each column body knows of its cards' heights.
  ui::ScrollHandle scroll_;
  std::unordered_map<std::string, std::shared_ptr<ui::LazyList>> lazy_;
};

template <typename V>
void AgentsKanban::apply_issue_move(core::Result<records::IssueEntry> answer, ui::Window& window, ui::Context<V>& cx) {
  if (!answer) return report_move_failure(window, answer.error());
  cx.emit(PageEvent{page_event::IssueChanged{std::move(*answer)}});
}

// Sends the move. Moves are not kept: several may run at once.
template <typename V>
void send_issue_move(ui::Context<V>& cx, api::client::Client api, tasks::board::IssueMove move) {
  run_host_call(
      std::move(api),
      [move = std::move(move)](const api::client::Client& api) { return AgentsKanban::move_issue_job(api, move); },
      [](V&, core::Result<records::IssueEntry> answer, ui::Window& window, ui::Context<V>& vcx) {
        AgentsKanban::apply_issue_move(std::move(answer), window, vcx);
      },
      cx);
}

// The question a drop on "Done" asks first: `title` and `detail` over the note that Done and
// Canceled are final, with Cancel, "Close without merging" and "Merged, mark done"; the answer goes
// to the board, if it is still there, as a move to that status.
void render_finish_dialog(const records::IssueEntry& issue, ui::WeakView<AgentsKanban> page, std::string title,
                          std::string detail, ui::Window& window);

}  // namespace views::pages::agents_kanban

namespace views::ui {

// A lane's key as text: "all", "none", or the space id; the board's element ids end with it.
std::string key_text(const views::pages::agents_kanban::LaneKey& key);

}  // namespace views::ui
