#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "api/client.hpp"
#include "records/checks.hpp"
#include "ui/kit/text_input.hpp"
#include "ui/list.hpp"
#include "ui/ui.hpp"
#include "views/blocks/buttons.hpp"
#include "views/pages/pull_checks/checks_state.hpp"
#include "views/pages/pull_checks/log_rows.hpp"

// The checks of one pull or merge request: a tree of its workflow runs (or pipelines) and other
// checks on the left, and on the right the selected run with its jobs, steps and logs, a search
// over the loaded logs and the re-run of its failed jobs. The pull request page makes one the
// first time it shows its checks and keeps it; the pane asks the host again every 5 s while
// anything runs or waits, else once a minute.
namespace views::pages::pull_checks {

using records::CheckSelection;

// The runs tree's stand-in while the checks load: this many rows, each the check icon's square
// and a name bar; every third row starts a group at 12, the others sit under it at 24.
inline constexpr std::size_t kSkeletonRows = 6;
float skeleton_row_indent(std::size_t index);
// 132, 96, 120, 140, 88, 110 before the zoom, row by row.
float skeleton_row_bar_width(std::size_t index);
ui::AnyElement render_skeleton_row(ui::App& app, std::size_t index);

// What every row of the run view reads in one frame: built once per frame, shared by all rows.
struct LogRowContext {
  std::vector<records::CheckJob> jobs;
  std::optional<MatchKey> current_match;
  std::string search_text;  // trimmed, lower-cased
  std::shared_ptr<const std::vector<LogRow>> rows;
  std::map<std::uint64_t, std::shared_ptr<const records::CheckJobLog>> logs;
  std::map<std::uint64_t, std::string> failures;
  std::map<std::uint64_t, bool> job_open;
  std::map<std::pair<std::uint64_t, std::uint32_t>, bool> step_open;
  std::set<std::tuple<std::uint64_t, std::uint32_t, std::uint32_t>> group_open;
  std::shared_ptr<const RunMatches> matches;
  // Digits of each shown step's gutter, (job id, step number): worked out when the rows are built.
  std::map<std::pair<std::uint64_t, std::uint32_t>, std::size_t> digits;
  std::int64_t now = 0;
  float scroll_x = 0;
  float scroll_max = 0;
  // The pane is narrow: a job's GitHub button shows its icon alone, so its name keeps the room.
  bool narrow = false;
  // The height of the blank row after the last one (none when 0): room for the rows to scroll up.
  float tail_space = 0;
};

// One tree row and the tree's frame values.
struct ChecksTreeRow {
  enum class Kind : std::uint8_t { Run, Job, OtherHeader, Other };
  Kind kind = Kind::Run;
  std::size_t run = 0;
  std::size_t index = 0;  // Job: job index; Other: index into others
  bool unfolded = false;
};
// What the tree's rows are drawn from in one frame.
struct ChecksTreeContext {
  std::optional<std::uint64_t> selected_run;
  std::vector<ChecksTreeRow> rows;
  std::vector<records::CheckWorkflowRun> runs;
  std::vector<records::PullRequestCheck> others;
  bool supported = true;
  std::int64_t now = 0;  // milliseconds since the Unix epoch
};

class ChecksPane {
 public:
  static constexpr std::string_view kTypeName = "ChecksPane";

  ChecksPane(api::client::Client client, std::string space_id, std::uint32_t number, ui::Context<ChecksPane>& cx);
  ui::AnyElement render(ui::Window& window, ui::Context<ChecksPane>& cx);
  // The ids of every job of every run, run by run, that is neither running nor queued: a log read
  // while its job ran is fetched again once the job is among them.
  static std::vector<std::uint64_t> finished_job_ids(const records::ChecksView& view);
  // The characters (code points) of the log line a line row shows; none for another kind of row,
  // or when its job's log, its step or its line is not loaded.
  static std::optional<std::size_t> log_line_char_count(const LogRow& row, const tasks::checks::ChecksPaneState& pane,
                                                        const records::CheckWorkflowRun& run);
  // The ids of the run's jobs shown unfolded: those `job_open` marks open, and of those it does not
  // mention, the failed and cancelled ones.
  static std::vector<std::uint64_t> open_job_ids(const std::vector<records::CheckJob>& jobs,
                                                 const std::map<std::uint64_t, bool>& job_open);
  // Whether the job's steps are shown: as chosen, else when it failed or was cancelled.
  bool is_job_expanded(const records::CheckJob& job) const { return tasks::checks::is_job_expanded(state_, job); }
  // The failure text of each job whose log could not be loaded, by job id; a job whose log is
  // loading, loaded or never asked for is not there.
  static std::map<std::uint64_t, std::string> collect_log_failures(
      const std::vector<records::CheckJob>& jobs, const std::map<std::uint64_t, tasks::checks::JobLogState>& job_logs);

  // ---- operations (also what the rows' clicks call) ----
  void refresh(ui::Context<ChecksPane>& cx);
  // Stores the selection to show and applies it once checks are there.
  void show_selection(std::optional<CheckSelection> selection, ui::Context<ChecksPane>& cx);
  void select_pending_job(ui::Context<ChecksPane>& cx);
  void toggle_job(std::uint64_t job, ui::Context<ChecksPane>& cx);
  void toggle_step(std::uint64_t job, std::uint32_t step, bool open_now, ui::Context<ChecksPane>& cx);
  // "Retry" under a job's log that could not be loaded: it shows coming and is asked for again.
  void retry_job_log(std::uint64_t job, ui::Context<ChecksPane>& cx);
  void toggle_log_group(std::uint64_t job, std::uint32_t step, std::uint32_t line_n, ui::Context<ChecksPane>& cx);
  // Opens a log group (a no-op when it is open already); what a click on a closed group's header does.
  void open_log_group(std::uint64_t job, std::uint32_t step, std::uint32_t group, ui::Context<ChecksPane>& cx);
  void select_run(std::uint64_t run, ui::Context<ChecksPane>& cx);
  void reveal_job(std::uint64_t run, std::uint64_t job, ui::Context<ChecksPane>& cx);
  void rerun_failed(std::uint64_t run, ui::Context<ChecksPane>& cx);
  void set_search_query(std::string query, ui::Context<ChecksPane>& cx);
  void next_log_match(ui::Context<ChecksPane>& cx);
  // The log search field: a changed text searches for it, Enter goes to the next match.
  void on_log_search_event(const ui::kit::InputChangeEvent& event, ui::Context<ChecksPane>& cx);
  void on_log_search_event(const ui::kit::InputEnterEvent& event, ui::Context<ChecksPane>& cx);
  // Rebuilds the run view's rows when what they show changed; true when they did. When the
  // selected run's logs hold more than `kRowsMadeAtOnce` lines (and `at_once` is false), another
  // thread makes them and the rows shown stay until they are in (`rows_pending`).
  bool rebuild_rows(ui::Context<ChecksPane>& cx, bool at_once = false);
  static constexpr std::size_t kRowsMadeAtOnce = 100'000;
  bool rows_pending() const { return building_rows_key_.has_value(); }

  // ---- for the pane's tasks ----
  // The pane's update steps: a polling tick (a refresh when something is still running, or on
  // the slow ticks), and the answers of the checks, of one job's log and of a rerun.
  void apply_poll_tick(std::uint32_t tick, ui::Context<ChecksPane>& cx);
  void apply_checks(core::Result<records::ChecksView> answer, ui::Context<ChecksPane>& cx);
  void apply_job_log(std::uint64_t job, core::Result<records::CheckJobLog> answer, ui::Context<ChecksPane>& cx);
  void apply_rerun_result(core::Result<void> answer, ui::Context<ChecksPane>& cx);
  tasks::checks::ChecksPaneState& checks_pane() { return state_; }
  void checks_moved_to_top();
  void checks_run_changed() { *log_scroll_x_ = 0; }

  // ---- read by the rows and the tests ----
  const tasks::checks::ChecksPaneState& state() const { return state_; }
  const std::shared_ptr<const std::vector<LogRow>>& log_rows() const { return log_rows_; }
  const ui::ListState& log_list() const { return log_list_; }
  float log_scroll_x() const { return *log_scroll_x_; }
  float log_scroll_max() const { return log_scroll_max_; }
  const std::string& search_query() const { return search_query_; }
  std::optional<ui::View<ui::kit::InputState>> search_input() const { return search_input_; }
  // The matches of the search in the selected run's loaded logs. While the search of logs longer
  // than `kRowsMadeAtOnce` lines runs on another thread (`search_pending`), the last matches stand.
  const RunMatches& matches();
  bool search_pending() const { return searching_key_.has_value(); }
  // Starts that search when the search text or the logs changed; the pane is notified when the
  // matches are in.
  void search_long_logs(ui::Context<ChecksPane>& cx);

 private:
  void fetch_open_job_logs(ui::Context<ChecksPane>& cx);
  // Scrolls to the first error line of the job to reveal, once its log is there; true when it did.
  bool apply_reveal();
  std::optional<std::size_t> row_of_job_header(std::uint64_t job) const;
  std::optional<std::size_t> row_of_line(std::uint64_t job, std::uint32_t step, std::size_t line) const;
  void scroll_rows_to(std::size_t row);

  ui::AnyElement render_loading(ui::App& app) const;
  // A button of the run's header: its icon and label, or in a narrow pane its icon alone with the
  // label as its tooltip. A `busy` button keeps its label even there: an icon alone would give no
  // sign that the click is being acted on.
  ui::AnyElement header_button(std::string id, std::string_view icon, std::string label, ui::ButtonStyle style,
                               ui::Handler<ui::ClickEvent> on_click, ui::App& app, bool busy = false) const;
  // The runs tree's width, narrower in a narrow pane.
  float tree_width() const { return narrow_ ? 200 : 264; }
  ui::AnyElement render_tree(const records::ChecksView& view, ui::Context<ChecksPane>& cx);
  // The run view's row at `index`, and the same row in a full-width box whose scroll wheel moves
  // every line sideways (`scroll`, held to 0..`scroll_max`).
  static ui::AnyElement render_log_row(const LogRowContext& ctx, std::size_t index, const ui::WeakView<ChecksPane>& weak,
                                       ui::App& app);
  static ui::AnyElement render_log_tail(const LogRowContext& ctx);
  static ui::AnyElement build_log_row(const LogRowContext& ctx, std::size_t index, std::shared_ptr<float> scroll,
                                     const ui::WeakView<ChecksPane>& weak, float scroll_max, ui::App& app);
  // The tree row at `index` of the frame's rows.
  static ui::AnyElement render_tree_row(const ChecksTreeContext& context, std::size_t index,
                                        const ui::WeakView<ChecksPane>& weak, ui::Window& window, ui::App& app);
  ui::AnyElement render_run_side(const records::ChecksView& view, ui::Window& window, ui::Context<ChecksPane>& cx);
  // Scrolls the run view by the height the re-run error line came to take (or gave back).
  void keep_rows_under_rerun_error(ui::Context<ChecksPane>& cx);
  ui::AnyElement render_run_header(const records::ChecksView& view, const records::CheckWorkflowRun& run,
                                   ui::Context<ChecksPane>& cx);
  std::shared_ptr<const LogRowContext> build_row_context(const records::CheckWorkflowRun& run);

  api::client::Client client_;
  tasks::checks::ChecksPaneState state_;
  // Drawn in a window under `kNarrowWindow` × zoom wide: the runs tree and the buttons give up room
  // so that run and job names stay readable.
  static constexpr float kNarrowWindow = 1100;
  bool narrow_ = false;
  std::string search_query_;
  ui::ListState log_list_;
  // The height the re-run error line took when last drawn (0 while none is shown), the height the
  // run view was last scrolled for and how far it did scroll: the line's coming (after a click on
  // the header's button) moves the list down, and the list scrolls by as much, so that the rows
  // stay where the pointer may be about to click them (`keep_rows_under_rerun_error`).
  std::shared_ptr<float> rerun_line_height_ = std::make_shared<float>(0.0f);
  float rerun_line_scrolled_ = 0.0f;
  // A blank row after the last one while the line shows, so that rows which fit in the view can
  // still scroll up by the line's height; its height, and how often a scroll fell short of it.
  bool tail_in_list_ = false;
  float tail_space_ = 0.0f;
  int tail_tries_ = 0;
  std::shared_ptr<const std::vector<LogRow>> log_rows_ = std::make_shared<const std::vector<LogRow>>();
  std::shared_ptr<float> log_scroll_x_ = std::make_shared<float>(0.0f);
  float log_scroll_max_ = 0;
  // Characters of the longest line of the rows, and where the last frame put the lines' list:
  // together they tell how far the lines must scroll for the longest to show its end.
  std::size_t log_widest_chars_ = 0;
  std::size_t log_widest_shown_ = 0, log_widest_shown_deep_ = 0;
  std::shared_ptr<ui::Bounds> log_view_bounds_ = std::make_shared<ui::Bounds>();
  // The width of one character of the lines' font at 100 %, once the window's fonts have said it.
  float log_char_width_ = 7.3f;
  // How far the lines scroll sideways in a list as wide as the last frame's, at `zoom`.
  float measure_log_scroll_max(float zoom) const;
  // How wide the text of a line outside groups shows in the last frame's list, at `zoom`.
  std::optional<float> log_text_room(float zoom) const;
  // The zoom of the last frame.
  float log_zoom_ = 1.0f;
  // Scrolls the lines sideways so that the first match in the line is in sight.
  void reveal_match_sideways(std::uint64_t job, std::uint32_t step, std::size_t line);
  std::map<std::pair<std::uint64_t, std::uint32_t>, std::size_t> step_digits_;
  // Characters of the widest line, of its text alone and with its kind's word before it; a line
  // has no more characters than bytes, so only one that may be wider than those so far is counted.
  struct LineWidth {
    std::size_t text = 0;
    std::size_t shown = 0;       // of lines outside any group
    std::size_t shown_deep = 0;  // of lines in a group, which start further in
    void take(const records::CheckLogLine& line);
    void take(const LineWidth& other) {
      text = std::max(text, other.text);
      shown = std::max(shown, other.shown);
      shown_deep = std::max(shown_deep, other.shown_deep);
    }
  };
  // What a long step's rows need of all its lines, worked out once per log.
  struct StepInfo {
    const void* log = nullptr;
    std::weak_ptr<const records::CheckJobLog> keep;
    std::size_t digits = 3;
    LineWidth widest;  // characters of its longest line
    bool has_groups = false;
  };
  std::map<std::pair<std::uint64_t, std::uint32_t>, StepInfo> step_info_;
  // One pass over a step's lines: its widest line, the digits of its last number, its groups.
  static StepInfo measure_step(const records::CheckLogStep& step);
  // Each loaded log lower-cased once, for the search (kept with its log: equal addresses, same log).
  struct Lowered {
    std::weak_ptr<const records::CheckJobLog> keep;
    const void* log = nullptr;
    std::shared_ptr<const state::pull_checks::LoweredLog> text;
  };
  std::map<std::uint64_t, Lowered> lowered_;
  const state::pull_checks::LoweredLog* lowered_log(std::uint64_t job);
  const StepInfo* step_info(std::uint64_t job, std::uint32_t step);
  ui::UniformListScrollHandle tree_scroll_;
  std::optional<ui::View<ui::kit::InputState>> search_input_;
  std::vector<ui::Subscription> search_subscriptions_;
  ui::Task<> poll_task_;

  // One job's log as the rows and matches were built from it: its state and which log. The weak
  // handle keeps a log's memory from being reused while a key names it, so equal addresses mean
  // the same log.
  struct LogRef {
    std::uint64_t job = 0;
    std::size_t state = 0;  // not fetched, loading, loaded, failed
    const void* log = nullptr;
    std::string failure;
    std::weak_ptr<const records::CheckJobLog> keep;
    bool operator==(const LogRef& o) const {
      return job == o.job && state == o.state && log == o.log && failure == o.failure;
    }
  };
  std::vector<LogRef> log_refs() const;
  // What the rows and the matches were last built from: they are built again only when it changes.
  struct RowsKey {
    std::optional<records::CheckWorkflowRun> run;
    std::map<std::uint64_t, bool> job_open;
    std::map<std::pair<std::uint64_t, std::uint32_t>, bool> step_open;
    std::set<std::tuple<std::uint64_t, std::uint32_t, std::uint32_t>> group_open;
    std::vector<LogRef> logs;
    // What of the search opens steps and groups: the steps holding matches, and the query itself
    // only where a matched step has groups.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> matched_steps;
    std::string group_query;
    bool operator==(const RowsKey&) const = default;
  };
  RowsKey rows_key();
  std::optional<RowsKey> built_rows_key_;
  // Rows made on another thread, with what each step's rows need of its lines.
  struct RowsMade {
    RowsKey key;
    std::vector<LogRow> rows;
    std::vector<std::pair<std::pair<std::uint64_t, std::uint32_t>, StepInfo>> infos;
    // Characters of the widest line the rows show of a step with groups, counted with the rows.
    LineWidth grouped_widest;
  };
  std::optional<RowsKey> building_rows_key_;
  std::optional<ui::Task<>> rows_task_;
  // Takes rows made for the state as it is now: the list is told what changed, the sideways
  // scroll follows the widest line (of the steps with groups, `grouped_widest` when it was
  // counted already); false when they are the rows shown.
  bool take_rows(std::vector<LogRow> rows, std::optional<LineWidth> grouped_widest = std::nullopt);
  using MatchesKey = std::pair<std::string, std::vector<LogRef>>;
  MatchesKey matches_key_now() const;
  std::optional<MatchesKey> matches_key_;
  std::shared_ptr<const RunMatches> matches_ = std::make_shared<const RunMatches>();
  // Matches found on another thread, with the lowered copies of the logs made for them.
  struct MatchesMade {
    MatchesKey key;
    std::shared_ptr<const RunMatches> matches;
    std::vector<std::pair<std::uint64_t, Lowered>> lowered;
  };
  std::optional<MatchesKey> searching_key_;
  std::optional<ui::Task<>> search_task_;
  // The lines of the selected run's loaded logs.
  std::size_t count_loaded_lines() const;
};

// The words, icon and colour of a check state, as the rows draw it.
ui::Hsla state_color(ui::App& app, records::CheckState state);
// A span colour: a palette index 0 to 15 in the dark terminal palette (whatever the theme), or "#rrggbb".
std::optional<ui::Hsla> resolve_log_color(ui::App& app, const std::optional<records::CheckLogColor>& color);
// The styled runs of one log line: its spans' styles with the search marks laid over them.
std::vector<ui::TextRun> log_line_runs(ui::App& app, const records::CheckLogLine& line, std::string_view search,
                                       float mark_strength, ui::Hsla base_color, ui::FontWeight base_weight);

}  // namespace views::pages::pull_checks

namespace state::pull_checks {

// The runs tree's rows: per run a run row (unfolded unless its id is in `collapsed`), then while
// unfolded one row per job; then the other checks' header and a row per other check.
std::vector<views::pages::pull_checks::ChecksTreeRow> build_tree_rows(const records::ChecksView& view,
                                                                      const std::set<std::uint64_t>& collapsed);

}  // namespace state::pull_checks
