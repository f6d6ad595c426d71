// The checks pane and the branch picker.
//
// `pages/pull_checks/` holds `ChecksPane`, the pull request page's checks view (the page makes it on
// its first visit and keeps it): the runs tree and the selected run's jobs, steps and log lines in one
// `ui::List` of `LogRow`s (`log_rows.hpp`), rebuilt only when the run, a log, a fold or the search
// changed and spliced into the list where it differs (a run whose logs hold over 100,000 lines has
// them made on another thread from a copy of the pane's state, the logs shared, while the rows shown
// stay; a jump to a job or a match makes them at once, since it scrolls to one); the search's matches
// are kept the same way, so a log of a million lines is searched once per keystroke. The pure rules (times, events, line groups,
// searches) are `check_text.hpp`; the fetching, polling and selection steps `checks_state.hpp`.
//
// `branch_picker/` holds `BranchPicker`, the dialog that picks a local, remote or new branch of a
// space and runs the opener's action with it (`BranchPicker::open_dialog(client, space, mode, title,
// confirm label, action, done, window, app)`); its row rules are `PickerRules`, tables in
// `tests/views_checks`.
//
// `icon_picker/` holds `Picker`, the dialog that chooses how an entity is drawn (automatic, a catalog
// glyph or the initial in a colour and fill, an emoji, a picture file or an address). It never calls
// the host: `open_picker(target, save, done, window)` takes the save step, run in the background with
// the `IconChange`, and what to do after the host took it; `save_icon(kind, id, client)` is the save
// step of an owner kind (PATCH, PUT, POST .../icon/url or DELETE "/api/{kind}/{id}/icon"). Its picture
// checks (`detect_image_format`, `picture_problem`) and bodies are tables in `tests/views_issue`.

#include "views/pages/pull_checks/checks_pane.hpp"

#include <algorithm>
#include <array>
#include <chrono>

#include <fmt/format.h>

#include "core/clock.hpp"
#include "core/text.hpp"
#include "records/diffs.hpp"
#include "theme/colors.hpp"
#include "ui/kit/button.hpp"
#include "ui/kit/controls.hpp"
#include "ui/kit/theme.hpp"
#include "views/blocks/boxes.hpp"
#include "views/blocks/buttons.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/load_failed.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/timeline.hpp"
#include "views/blocks/tips.hpp"
#include "views/common/texts.hpp"
#include "views/host_call.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/common/open_outside.hpp"

namespace views::pages::pull_checks {

using ui::hsla;
using ui::Look;
using records::CheckState;
using Cx = ui::Context<ChecksPane>;
namespace checks = tasks::checks;
namespace pc = state::pull_checks;

namespace {

// The log rows are drawn in this family and `render_run_side` measures a character in it. The
// sideways scroll limits are character counts times that width, so both have to name the same
// font.
constexpr const char* kMono = "JetBrainsMono Nerd Font";

// Milliseconds, the unit in which the elapsed times here are worked out. A clock reading before
// its epoch counts as 0, so callers never see a negative time.
std::int64_t now_ms() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(core::wall_now().time_since_epoch()).count();
  return ms < 0 ? 0 : ms;
}

// A run's end is its last update once it has stopped; a running run counts to now.
bool run_finished(const records::CheckWorkflowRun& run) { return !checks::is_active(run.state) && run.updated_at; }

// A job's or step's time runs to its completion once it has stopped, else to now.
std::optional<std::string> elapsed_of(std::optional<std::int64_t> started, std::optional<std::int64_t> completed,
                                      CheckState state, std::int64_t now) {
  // A stopped job without a completion time counts as unfinished, so its time runs on to `now`
  // instead of showing nothing.
  return pc::format_elapsed(started, !checks::is_active(state) && completed, completed, now);
}

ui::AnyElement placeholder_bar(const Look& look, float width, float height) {
  return ui::AnyElement(
      ui::div().flex_none().w(look.px(width)).h(look.px(height)).rounded(look.px(4)).bg(hsla(look.c().control())));
}

ui::AnyElement caret(ui::App& app, bool open) { return ui::AnyElement(ui::make_caret_icon(app, open)); }

ui::AnyElement state_icon(ui::App& app, const Look& look, CheckState state, float size) {
  return ui::AnyElement(ui::make_icon(pc::state_look(state).icon, look.zoomed(size), state_color(app, state)));
}

using Weak = ui::WeakView<ChecksPane>;

// Turns a pane method call into a click handler. The handler holds the pane weakly, so handlers
// left in drawn rows do not keep it alive, and the outcome of the update is dropped. What `f`
// needs, such as a job id, has to be captured by value, since the click comes after the row was
// built.
template <typename F>
ui::Handler<ui::ClickEvent> on_pane(Weak weak, F f) {
  return [weak, f = std::move(f)](const ui::ClickEvent&, ui::Window&, ui::App& app) {
    (void)weak.update(app, [&](ChecksPane& pane, Cx& cx) { f(pane, cx); });
  };
}

}  // namespace

// ---- colours and runs ----

ui::Hsla state_color(ui::App& app, CheckState state) {
  const Look look(app);
  const auto& c = look.c();
  switch (state) {
    case CheckState::Passed: return hsla(c.done());
    case CheckState::Failed:
    case CheckState::Cancelled: return hsla(c.danger());
    case CheckState::Running: return hsla(c.warning());
    case CheckState::Queued: return hsla(c.fg_subtle());
    case CheckState::Skipped: return hsla(c.fg_faint());
  }
  // Reached only by a value that none of the cases names; it is coloured like a queued check.
  return hsla(c.fg_subtle());
}

// A log colour is either a palette index or a text. The result is empty for no colour, an index of
// 16 or more, or a text that does not parse; `span_runs` then leaves that part of the style unset
// and the line's own look shows through.
std::optional<ui::Hsla> resolve_log_color(ui::App&, const std::optional<records::CheckLogColor>& color) {
  if (!color) return std::nullopt;
  if (const auto* index = std::get_if<std::uint8_t>(&*color)) {
    if (*index >= 16) return std::nullopt;
    // A job's log was coloured for a terminal: its sixteen colours are the dark terminal palette
    // whatever theme the window wears, made once.
    static const std::array<ui::Hsla, 16> palette = [] {
      std::array<ui::Hsla, 16> out;
      for (std::size_t i = 0; i < out.size(); ++i) out[i] = ui::rgb(theme::DARK_ANSI[i]);
      return out;
    }();
    return palette[*index];
  }
  const auto parsed = records::parse_color_text(std::get<std::string>(*color));
  if (!parsed) return std::nullopt;
  // Packs the three channels into one number, red highest: r 18, g 52, b 86 (hex 12, 34, 56) gives
  // 0x123456. The casts widen each channel before the shift.
  return ui::rgb((static_cast<std::uint32_t>(parsed->r) << 16) | (static_cast<std::uint32_t>(parsed->g) << 8) | parsed->b);
}

namespace {

// One stretch of a line with its own look, as byte offsets into the line's text, `end` not
// included. An unset colour or background means the line's own.
struct StyleRun {
  std::size_t start = 0, end = 0;
  std::optional<ui::Hsla> color, background;
  bool bold = false, italic = false, underline = false;
  bool styled() const { return color || background || bold || italic || underline; }
};

// Lays the line's spans end to end to find their byte ranges, so the runs come out in order and
// never overlap. `log_line_runs` relies on both. A line without spans gives no runs.
std::vector<StyleRun> span_runs(ui::App& app, const records::CheckLogLine& line) {
  std::vector<StyleRun> runs;
  if (!line.spans) return runs;
  const Look look(app);
  std::size_t at = 0;
  for (const auto& span : *line.spans) {
    StyleRun run;
    run.start = at;
    run.end = at + span.text.size();
    at = run.end;
    // A span that would end past the text is left out, so no run reaches beyond it. With a text of
    // 10 bytes and spans of 4, 4 and 5, the runs are 0-4 and 4-8; the third would end at 13. `at`
    // has moved on already, so later spans are judged by their true place.
    if (run.end > line.text.size()) continue;
    run.color = resolve_log_color(app, span.fg);
    // Dim text with a colour of its own is that colour at 0.7 of its alpha; dim text without one
    // takes the theme's subtle foreground, as there is no colour here to fade.
    if (run.color && span.dim) run.color = run.color->scale_alpha(0.7f);
    else if (!run.color && span.dim) run.color = hsla(look.c().fg_subtle());
    run.background = resolve_log_color(app, span.bg);
    run.bold = span.bold;
    run.italic = span.italic;
    run.underline = span.underline;
    // Unstyled and empty spans add nothing: `log_line_runs` fills the gaps between runs with the
    // line's plain look.
    if (run.styled() && run.start < run.end) runs.push_back(run);
  }
  return runs;
}

}  // namespace

// Builds text runs whose lengths add up to the whole text, in three passes: styles from the log,
// search marks cut into them, then plain runs for the stretches between. Offsets are bytes
// throughout. An empty text gives no runs, and an empty search leaves the styles as they are.
std::vector<ui::TextRun> log_line_runs(ui::App& app, const records::CheckLogLine& line, std::string_view search,
                                       float mark_strength, ui::Hsla base_color, ui::FontWeight base_weight) {
  const Look look(app);
  std::vector<StyleRun> styled = span_runs(app, line);
  const auto marks = pc::find_matches(line.text, search);
  if (!marks.empty()) {
    // Marks and styles may overlap partly, so the text is cut at every start and end of either.
    // With bold at 2-6 and a match at 4-8 the points are 2, 4, 6, 8: 2-4 is bold, 4-6 bold and
    // marked, 6-8 marked. Between two neighbouring points the look cannot change.
    std::vector<std::size_t> points;
    for (const auto& r : styled) points.insert(points.end(), {r.start, r.end});
    for (const auto& m : marks) points.insert(points.end(), {m.first, m.second});
    std::ranges::sort(points);
    points.erase(std::unique(points.begin(), points.end()), points.end());
    const ui::Hsla mark = hsla(look.c().warning()).scale_alpha(mark_strength);
    std::vector<StyleRun> merged;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      const std::size_t a = points[i], b = points[i + 1];
      const StyleRun* style = nullptr;
      // Styled runs do not overlap, so the first one that holds the segment is the only one.
      for (const auto& r : styled)
        if (r.start <= a && b <= r.end) {
          style = &r;
          break;
        }
      const bool marked = std::ranges::any_of(marks, [&](const auto& m) { return m.first <= a && b <= m.second; });
      if (!style && !marked) continue;
      StyleRun seg = style ? *style : StyleRun{};
      seg.start = a;
      seg.end = b;
      // The mark replaces a background the log set itself; text colour, weight and the other marks
      // of the style stay.
      if (marked) seg.background = mark;
      merged.push_back(seg);
    }
    styled = std::move(merged);
  }
  // The element wants runs over the whole text: the stretches between styled ones keep the line's look.
  std::vector<ui::TextRun> runs;
  // Template for both kinds of run: a styled run starts as a copy and changes just what its style
  // sets, so the font family and base colour carry over.
  ui::TextRun plain;
  plain.font.family = kMono;
  plain.font.weight = base_weight;
  plain.color = base_color;
  std::size_t at = 0;
  for (const auto& r : styled) {
    // `at` is the end of what has been emitted. A run that began before it would make the lengths
    // add up to more than the text, so it is passed over.
    if (r.start < at) continue;
    if (r.start > at) {
      plain.len = r.start - at;
      runs.push_back(plain);
    }
    ui::TextRun run = plain;
    run.len = r.end - r.start;
    if (r.color) run.color = *r.color;
    run.background = r.background;
    if (r.bold) run.font.weight = ui::FontWeight{ui::FontWeight::kBold};
    if (r.italic) run.font.style = ui::FontStyle::Italic;
    if (r.underline) run.underline = ui::Decoration{1.0f * look.z, std::nullopt, false};
    runs.push_back(run);
    at = r.end;
  }
  // The stretch after the last styled run. For a line without styles or marks this is the single
  // run over the whole text.
  if (at < line.text.size()) {
    plain.len = line.text.size() - at;
    runs.push_back(plain);
  }
  return runs;
}


// ---- state ----

ChecksPane::ChecksPane(api::client::Client client, std::string space_id, std::uint32_t number, Cx& cx)
    : client_(std::move(client)), log_list_(0, ui::ListAlignment::Top, 600.0f * Look(cx.app()).z) {
  // The space and number go into the state before the first refresh, which is handed the pane and
  // the client and nothing else to tell which request is meant.
  state_.space_id = std::move(space_id);
  state_.number = number;
  poll_task_ = checks::start_checks_polling(cx, client_);
  refresh(cx);
}

void ChecksPane::refresh(Cx& cx) { checks::refresh_checks(*this, cx, client_); }

// The timer reports each tick; `poll_wants_refresh` decides from the state and the tick number
// whether this one asks the host, so the polling task itself needs no knowledge of the runs.
void ChecksPane::apply_poll_tick(std::uint32_t tick, Cx& cx) {
  if (checks::poll_wants_refresh(state_, tick)) refresh(cx);
}

// The state step does the change and reports what moved; `note_moved` acts on the pane
// accordingly. Selecting a run, revealing a job and following a pending selection take the same
// two steps.
void ChecksPane::apply_checks(core::Result<records::ChecksView> answer, Cx& cx) {
  checks::note_moved(*this, checks::apply_checks(state_, std::move(answer)));
  cx.notify();
}

void ChecksPane::apply_job_log(std::uint64_t job, core::Result<records::CheckJobLog> answer, Cx& cx) {
  checks::apply_job_log(state_, job, std::move(answer));
  cx.notify();
}

void ChecksPane::apply_rerun_result(core::Result<void> answer, Cx& cx) {
  // The checks are fetched again only when the state step says so. The repaint comes in either
  // case, since the button's label and the failure line both depend on the answer.
  if (checks::apply_rerun_result(state_, std::move(answer))) refresh(cx);
  cx.notify();
}

void ChecksPane::checks_moved_to_top() {
  *log_scroll_x_ = 0;
  log_list_.scroll_to(ui::ListOffset{});
}

// Parks the selection in the state and then tries it through the same step as any other pending
// one; passing none clears what was waiting.
void ChecksPane::show_selection(std::optional<CheckSelection> selection, Cx& cx) {
  state_.pending_selection = std::move(selection);
  select_pending_job(cx);
}

void ChecksPane::select_pending_job(Cx& cx) {
  checks::note_moved(*this, checks::select_pending_job(state_));
  cx.notify();
}

void ChecksPane::toggle_job(std::uint64_t job, Cx& cx) {
  checks::toggle_job(state_, job);
  cx.notify();
}

void ChecksPane::toggle_step(std::uint64_t job, std::uint32_t step, bool open_now, Cx& cx) {
  checks::toggle_step(state_, job, step, open_now);
  cx.notify();
}

void ChecksPane::toggle_log_group(std::uint64_t job, std::uint32_t step, std::uint32_t line_n, Cx& cx) {
  // A group missing from `group_open` goes to `open_log_group`. That includes one whose caret a
  // search shows open: its click records it as opened by hand. The key is the header's line number
  // `n`, not its index in the step.
  if (!state_.group_open.contains({job, step, line_n})) return open_log_group(job, step, line_n, cx);
  checks::toggle_log_group(state_, job, step, line_n);
  cx.notify();
}

void ChecksPane::open_log_group(std::uint64_t job, std::uint32_t step, std::uint32_t group, Cx& cx) {
  state_.group_open.insert({job, step, group});
  cx.notify();
}

void ChecksPane::select_run(std::uint64_t run, Cx& cx) {
  checks::note_moved(*this, checks::select_run(state_, run));
  cx.notify();
}

// Selects the run and opens the job in the state first, then rebuilds the rows on this thread
// however long the logs are. `row_of_job_header` reads `log_rows_`, which would otherwise still
// hold the rows from before and give a wrong place or none.
void ChecksPane::reveal_job(std::uint64_t run, std::uint64_t job, Cx& cx) {
  checks::note_moved(*this, checks::reveal_job(state_, run, job));
  // The row to scroll to must be there now.
  rebuild_rows(cx, true);
  if (auto row = row_of_job_header(job)) scroll_rows_to(*row);
  cx.notify();
}

void ChecksPane::rerun_failed(std::uint64_t run, Cx& cx) { checks::rerun_failed_jobs(*this, cx, client_, run); }

void ChecksPane::set_search_query(std::string query, Cx& cx) {
  search_query_ = std::move(query);
  // The current match is an index into the list of matches. With a new text the list is another
  // one, and the old index would point at an unrelated line; Enter starts again from the first.
  state_.current_match.reset();
  cx.notify();
}

// Names what the matches depend on: the trimmed text and the logs of the selected run. Trimming
// keeps a blank typed at the end from starting another search, and a log that arrives or fails
// changes the refs and so the key.
ChecksPane::MatchesKey ChecksPane::matches_key_now() const {
  return std::make_pair(std::string(core::trim(search_query_)), log_refs());
}

// Counts only logs that have arrived; jobs still loading or failed add nothing, and no selected
// run gives 0. `search_long_logs` and `rebuild_rows` compare the sum with `kRowsMadeAtOnce` to
// choose between this thread and another.
std::size_t ChecksPane::count_loaded_lines() const {
  std::size_t lines = 0;
  if (const records::CheckWorkflowRun* run = state_.selected())
    for (const auto& job : run->jobs)
      if (const records::CheckJobLog* log = loaded_log(state_, job.id))
        for (const auto& step : log->steps) lines += step.lines.size();
  return lines;
}

// Called from `render` ahead of `rebuild_rows`. It starts a background search when one is needed
// and marks it in `searching_key_`, which makes `matches()` hand out the previous matches instead
// of searching on this thread.
void ChecksPane::search_long_logs(Cx& cx) {
  const records::CheckWorkflowRun* run = state_.selected();
  MatchesKey key = matches_key_now();
  // No run, matches that fit already, or an empty text leave nothing to search for. A search still
  // running belongs to another key by now, so it is dropped along with its mark.
  if (!run || matches_key_ == key || key.first.empty()) {
    searching_key_.reset();
    search_task_.reset();
    return;
  }
  // Either this very search is on its way, and starting it on each frame would keep it from
  // ending, or the logs are short enough for `matches()` to go through them on the spot.
  if (searching_key_ == key || count_loaded_lines() <= kRowsMadeAtOnce) return;
  // A search through a million lines (and the lowered copy of a log searched for the first time)
  // takes longer than a frame: another thread finds the matches, from the logs themselves (shared,
  // never changed) and a copy of the pane's state. The text typed since is searched anew.
  std::map<std::uint64_t, std::shared_ptr<const state::pull_checks::LoweredLog>> known;
  // `known` gathers the lowered copies that still belong to the log now held; the others are
  // lowered on the thread. After the first search of a log, later keystrokes therefore pay only
  // for the search. Jobs whose log has not arrived are in neither.
  std::vector<std::pair<std::uint64_t, std::shared_ptr<const records::CheckJobLog>>> to_lower;
  for (const auto& job : run->jobs) {
    auto it = state_.job_logs.find(job.id);
    if (it == state_.job_logs.end()) continue;
    const auto* shared = std::get_if<std::shared_ptr<const records::CheckJobLog>>(&it->second);
    if (!shared || !*shared) continue;
    if (auto l = lowered_.find(job.id); l != lowered_.end() && l->second.log == shared->get() && l->second.text)
      known[job.id] = l->second.text;
    else
      to_lower.emplace_back(job.id, *shared);
  }
  // Marked before the task starts, and copied here because the key itself moves into the task.
  // `matches()` compares against this copy.
  searching_key_ = key;
  search_task_ = tasks::start_view_task(
      cx,
      [key = std::move(key), run = *run, state = state_, known = std::move(known), to_lower = std::move(to_lower)]() mutable {
        auto made = std::make_shared<MatchesMade>();
        // The thread never touches the pane's own `lowered_`. It adds to its copy of the table and
        // returns the new texts in `made`, each with the log it was made from, for the pane to
        // take over on its own thread.
        for (auto& [job, log] : to_lower) {
          auto text = std::make_shared<const state::pull_checks::LoweredLog>(state::pull_checks::lower_log(*log));
          known[job] = text;
          made->lowered.emplace_back(job, Lowered{log, log.get(), std::move(text)});
        }
        const auto lowered = [&known](std::uint64_t job) -> const state::pull_checks::LoweredLog* {
          auto it = known.find(job);
          return it == known.end() ? nullptr : it->second.get();
        };
        // The search text is read out of `key` here, so this has to come before the key is moved
        // into the result.
        made->matches = std::make_shared<const RunMatches>(collect_log_matches(run, state, key.first, lowered));
        made->key = std::move(key);
        return made;
      },
      [](ChecksPane& pane, std::shared_ptr<MatchesMade> made, Cx& pcx) {
        // With the mark gone, `matches()` no longer holds on to the old list. If the text changed
        // meanwhile, the stored key differs from the present one, and the next render searches
        // again.
        pane.searching_key_.reset();
        for (auto& [job, lowered] : made->lowered)
          if (auto& entry = pane.lowered_[job]; entry.log != lowered.log || !entry.text) entry = std::move(lowered);
        // The matches of the text typed before may number a hundred thousand: let go elsewhere.
        ui::release_in_background(std::exchange(pane.matches_, std::move(made->matches)));
        // `matches_` and its key change together: `matches()` takes equal keys as proof that the
        // list is current.
        pane.matches_key_ = std::move(made->key);
        pcx.notify();
      });
}

// The one way to the matches. It returns the kept list when the key is unchanged, the previous
// list while another thread searches for the present key, and otherwise searches now. The
// reference points into `matches_`, so it must not be held across a step that may replace it.
const RunMatches& ChecksPane::matches() {
  const records::CheckWorkflowRun* run = state_.selected();
  auto key = matches_key_now();
  // On their way from the other thread: the last matches stand until then.
  if (matches_key_ != key && searching_key_ == key) return *matches_;
  if (matches_key_ != key) {
    const auto lowered = [this](std::uint64_t job) { return lowered_log(job); };
    matches_ = std::make_shared<const RunMatches>(run ? collect_log_matches(*run, state_, key.first, lowered) : RunMatches{});
    matches_key_ = std::move(key);
  }
  return *matches_;
}

// Gives the lower-cased copy of a job's log, made on first use and kept per job; null when the log
// is not loaded. The pointer belongs to the entry in `lowered_` and lasts until that entry is
// replaced.
const state::pull_checks::LoweredLog* ChecksPane::lowered_log(std::uint64_t job) {
  auto it = state_.job_logs.find(job);
  if (it == state_.job_logs.end()) return nullptr;
  const auto* shared = std::get_if<std::shared_ptr<const records::CheckJobLog>>(&it->second);
  if (!shared || !*shared) return nullptr;
  Lowered& entry = lowered_[job];
  // Compared by the log's address. The entry also holds the log itself, so its address cannot be
  // reused by a newer log while the entry stands, and a log fetched again is lowered again.
  if (entry.log != shared->get() || !entry.text) {
    entry = Lowered{*shared, shared->get(), std::make_shared<const state::pull_checks::LoweredLog>(state::pull_checks::lower_log(**shared))};
  }
  return entry.text.get();
}

void ChecksPane::on_log_search_event(const ui::kit::InputChangeEvent& event, Cx& cx) { set_search_query(event.text, cx); }

void ChecksPane::on_log_search_event(const ui::kit::InputEnterEvent&, Cx& cx) { next_log_match(cx); }

// Moves to the next match and brings its line into view: find the matches, pick one, open its job
// and step, build the rows, scroll down to it, then sideways. Each step needs the one before it,
// as a line in a closed step has no row to scroll to.
void ChecksPane::next_log_match(Cx& cx) {
  const records::CheckWorkflowRun* run = state_.selected();
  if (!run) return;
  // Enter asks for a match of the text as typed: one still being searched for is found now.
  searching_key_.reset();
  search_task_.reset();
  const RunMatches& found = matches();
  if (found.all.empty()) return;
  // Wraps round: with 3 matches and the current one at 2, (2 + 1) % 3 is 0. Without a current
  // match it begins at 0. The division is covered by the empty check above.
  const std::size_t next = state_.current_match ? (*state_.current_match + 1) % found.all.size() : 0;
  state_.current_match = next;
  const auto [job, step, line] = found.all[next];
  // Written into the state as choices of the user's, so the job and the step stay open when the
  // search text is cleared.
  state_.job_open[job] = true;
  state_.step_open[{job, step}] = true;
  rebuild_rows(cx, true);
  // Leaves four rows of context above the match: row 10 scrolls to row 6, and row 2 to the top,
  // where the subtraction would wrap below zero.
  if (auto row = row_of_line(job, step, line)) scroll_rows_to(*row >= 4 ? *row - 4 : 0);
  // Comes after the rows are rebuilt, because new rows may bring a new `log_scroll_max_`, and the
  // sideways position is held within it.
  reveal_match_sideways(job, step, line);
  cx.notify();
}

namespace {
// The word a line of the kind shows before its text.
std::string_view kind_prefix(records::CheckLogLineKind kind) {
  switch (kind) {
    case records::CheckLogLineKind::Error: return "Error: ";
    case records::CheckLogLineKind::Warning: return "Warning: ";
    case records::CheckLogLineKind::Notice: return "Notice: ";
    default: return {};
  }
}
// The length of "Warning: ", the longest word `kind_prefix` returns. `LineWidth::take` adds it to
// skip lines that cannot be the widest; a longer prefix needs a larger number here, or lines of
// that kind could be passed over.
constexpr std::size_t kLongestPrefix = 9;
}  // namespace

// Shifts all lines sideways just enough to show the first match in this one. It leaves the
// position alone when the line or match is not found, or when the list has not been laid out yet
// and its room is unknown.
void ChecksPane::reveal_match_sideways(std::uint64_t job, std::uint32_t step, std::size_t line) {
  const records::CheckJobLog* log = loaded_log(state_, job);
  const records::CheckLogStep* found = log ? log->find_step(step) : nullptr;
  if (!found || line >= found->lines.size()) return;
  const std::string& text = found->lines[line].text;
  const auto marks = pc::find_matches(text, core::trim(search_query_));
  const auto room = log_text_room(log_zoom_);
  if (marks.empty() || !room) return;
  // Turns a byte offset into a distance: counts the bytes that begin a character (UTF-8
  // continuation bytes have 10 as their top bits, so "é" counts once), adds the kind's word drawn
  // before the text, and multiplies by the measured character width.
  const auto chars = [&](std::size_t end) {
    std::size_t count = kind_prefix(found->lines[line].kind).size();
    for (std::size_t i = 0; i < end && i < text.size(); ++i) count += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    return static_cast<float>(count) * log_char_width_;
  };
  // The lines move together: the match's start and end must both be within the shown part.
  const float deeper = found->lines[line].depth == 0 ? 0.0f : 28.0f - 12.0f;
  // A line inside a group starts 16 further in than one outside (28 against 12), the same starts
  // `render_line_row` uses.
  const float start = chars(marks.front().first) + deeper, end = chars(marks.front().second) + deeper;
  // With a room of 300 and no scroll, a match at 350-400 moves x to 100, so its end just shows.
  // The start is checked last and so wins for a match wider than the room: at 100-500 x first
  // becomes 200, then 100.
  float x = *log_scroll_x_;
  if (end > x + *room) x = end - *room;
  // A match at the line's start brings the line's start in sight, its kind's word too.
  if (start < x) x = marks.front().first == 0 ? 0.0f : start;
  *log_scroll_x_ = std::clamp(x, 0.0f, std::max(log_scroll_max_, 0.0f));
}

// Keeps what one pass over a step's lines found out, and measures again only when the step's
// address differs. Null when the job's log is not loaded or has no such step. `keep` holds the
// whole log, since the step compared by address lives inside it.
const ChecksPane::StepInfo* ChecksPane::step_info(std::uint64_t job, std::uint32_t number) {
  const records::CheckJobLog* log = loaded_log(state_, job);
  const records::CheckLogStep* step = log ? log->find_step(number) : nullptr;
  if (!step) return nullptr;
  StepInfo& info = step_info_[{job, number}];
  if (info.log != step) {
    info = measure_step(*step);
    if (auto it = state_.job_logs.find(job); it != state_.job_logs.end())
      if (const auto* shared = std::get_if<std::shared_ptr<const records::CheckJobLog>>(&it->second)) info.keep = *shared;
  }
  return &info;
}

// Collects in one pass what the rows need to know of a step: its widest lines, the width of its
// line numbers and whether it has groups. It reads nothing but the step, which lets `rebuild_rows`
// run it on another thread.
ChecksPane::StepInfo ChecksPane::measure_step(const records::CheckLogStep& step) {
  StepInfo info{&step, {}, 3, 0, false};
  // One pass over a log that may hold a million lines.
  std::uint32_t widest_number = 0;
  for (const auto& line : step.lines) {
    widest_number = std::max(widest_number, line.n);
    info.widest.take(line);
    // One header that reaches at least one line is enough. A group with a count of 0 has nothing
    // to fold, so a step with only such headers still counts as showing all its lines.
    if (!info.has_groups) info.has_groups = line.kind == records::CheckLogLineKind::Group && line.group.value_or(0) > 0;
  }
  // At least three digits, so short steps share one number column: a largest number of 42 gives 3,
  // and 1234 gives 4.
  info.digits = std::max<std::size_t>(3, fmt::formatted_size("{}", widest_number));
  return info;
}

// One entry per job of the selected run, in the run's order, for comparing what the logs are now
// with what they were. It compares by address and state, never by content, which would cost a pass
// over the lines.
std::vector<ChecksPane::LogRef> ChecksPane::log_refs() const {
  std::vector<LogRef> refs;
  const records::CheckWorkflowRun* run = state_.selected();
  if (!run) return refs;
  for (const auto& job : run->jobs) {
    LogRef ref;
    ref.job = job.id;
    if (auto it = state_.job_logs.find(job.id); it != state_.job_logs.end()) {
      // 0 stays for a job whose log was never asked for; the others get 1 plus the place of their
      // state in the variant. A log passing from loading to loaded or failed thus changes the key.
      ref.state = 1 + it->second.index();
      if (const auto* log = std::get_if<std::shared_ptr<const records::CheckJobLog>>(&it->second)) {
        ref.log = log->get();
        // The key owns a share of the log, so the address in `log` cannot come back as that of a
        // different log while the key is kept.
        ref.keep = *log;
      } else if (const auto* failure = std::get_if<std::string>(&it->second)) {
        ref.failure = *failure;
      }
    }
    refs.push_back(std::move(ref));
  }
  return refs;
}

// Collects what the rows are made from: the run, the folds, the logs and the search as far as it
// shows. `rebuild_rows` does nothing while this is unchanged, so a new input to `build_log_rows`
// has to be added here too, or old rows stay on the screen.
ChecksPane::RowsKey ChecksPane::rows_key() {
  RowsKey key;
  const records::CheckWorkflowRun* run = state_.selected();
  if (!run) return key;
  key.run = *run;
  key.job_open = state_.job_open;
  key.step_open = state_.step_open;
  key.group_open = state_.group_open;
  key.logs = log_refs();
  // A match opens only a step that is closed otherwise (untouched and not failed).
  const auto opened_by_match = [&](std::pair<std::uint64_t, std::uint32_t> step) {
    // A step the user has opened or closed follows that choice, so a match there does not change
    // the rows. Neither does one in a failed step, which is open anyway.
    if (state_.step_open.contains(step)) return false;
    const auto job = std::ranges::find(run->jobs, step.first, &records::CheckJob::id);
    if (job == run->jobs.end()) return false;
    const auto s = std::ranges::find(job->steps, step.second, &records::CheckStep::number);
    return s != job->steps.end() && !checks::is_bad(s->state);
  };
  // The text goes into the key only when a matched step has groups, because a search decides which
  // of them show their lines. Typing "erro" after "err" in an open step without groups leaves the
  // key equal: the marks change, the rows do not.
  for (const auto& [step, lines] : matches().by_step) {
    if (opened_by_match(step)) key.matched_steps.push_back(step);
    if (const StepInfo* info = step_info(step.first, step.second); info && info->has_groups)
      key.group_query = std::string(core::trim(search_query_));
  }
  return key;
}

// Brings `log_rows_` up to date and returns whether the rows changed in this call; rows handed to
// another thread count as not changed yet. `at_once` forces the work onto this thread for callers
// that scroll to a row right after.
bool ChecksPane::rebuild_rows(Cx& cx, bool at_once) {
  RowsKey key = rows_key();
  if (built_rows_key_ == key) return false;
  const records::CheckWorkflowRun* run = state_.selected();
  if (!at_once && count_loaded_lines() > kRowsMadeAtOnce) {
    // The thread is already making rows for this very state. Starting over on each frame would
    // mean the rows never arrive.
    if (building_rows_key_ == key) return false;
    // A million lines' rows take longer than a frame to make: another thread makes them from a
    // copy of the pane's state (the logs themselves are shared, never changed), and measures the
    // steps they show. Rows made for a state that changed meanwhile are made again.
    building_rows_key_ = key;
    // `matches_` was brought up to date by `rows_key()` above; the task holds a share of that
    // list, so a search ending meanwhile cannot pull it away. The run and the state are copies, so
    // clicks during the work do not reach the thread.
    rows_task_ = tasks::start_view_task(
        cx,
        [key = std::move(key), run = *run, state = state_, found = matches_]() mutable {
          auto made = std::make_shared<RowsMade>();
          made->rows = build_log_rows(run, state, *found);
          for (const auto& job : run.jobs)
            if (const records::CheckJobLog* log = loaded_log(state, job.id))
              for (const auto& step : log->steps) made->infos.emplace_back(std::pair{job.id, step.number}, measure_step(step));
          // A step with groups shows some of its lines: the widest of those shown is counted
          // here too, a million lines being more than a frame's work.
          std::set<std::pair<std::uint64_t, std::uint32_t>> grouped;
          for (const auto& [at, info] : made->infos)
            if (info.has_groups) grouped.insert(at);
          // Skipped when no step has groups: `take_rows` then needs only the widest lines that
          // `measure_step` has found already.
          if (!grouped.empty())
            for (const auto& row : made->rows)
              if (row.kind == LogRow::Kind::Line && row.job < run.jobs.size() &&
                  grouped.contains({run.jobs[row.job].id, row.step_number}))
                if (const auto* line = find_row_line(state, run, row)) made->grouped_widest.take(*line);
          made->key = std::move(key);
          return made;
        },
        [](ChecksPane& pane, std::shared_ptr<RowsMade> made, Cx& pcx) {
          // Cleared before the check below, so that when the state has moved on, the next render
          // is free to start the work again.
          pane.building_rows_key_.reset();
          if (pane.rows_key() != made->key) {
            pcx.notify();  // made again for the state as it is now
            return;
          }
          // The measurements go in before `take_rows`, which asks `step_info` for them; missing
          // there, each step would be measured again on this thread. The keys being equal, the
          // logs are the ones measured, so each entry can take its share of its log here.
          for (auto& [at, info] : made->infos) {
            if (auto it = pane.state_.job_logs.find(at.first); it != pane.state_.job_logs.end())
              if (const auto* shared = std::get_if<std::shared_ptr<const records::CheckJobLog>>(&it->second))
                info.keep = *shared;
            pane.step_info_[at] = std::move(info);
          }
          pane.built_rows_key_ = std::move(made->key);
          (void)pane.take_rows(std::move(made->rows), made->grouped_widest);
          pcx.notify();
        });
    return false;
  }
  // Rows made here replace any on their way. The task is dropped so that its result cannot arrive
  // later, and the mark is cleared so that nothing goes on waiting for it.
  building_rows_key_.reset();
  rows_task_.reset();
  std::vector<LogRow> rows = run ? build_log_rows(*run, state_, matches()) : std::vector<LogRow>{};
  built_rows_key_ = std::move(key);
  return take_rows(std::move(rows));
}

// Puts new rows in place: the list learns which items changed, the widths that limit the sideways
// scroll are worked out, and the old rows are let go. Returns false, with nothing touched, when
// the rows equal those shown. `grouped_widest` comes filled when another thread has already gone
// through the steps with groups.
bool ChecksPane::take_rows(std::vector<LogRow> rows, std::optional<LineWidth> grouped_widest) {
  const records::CheckWorkflowRun* run = state_.selected();
  const auto splice = list_change_range(*log_rows_, rows);
  if (!splice) return false;
  // A list without rows is started afresh, which drops the blank tail item too, so its flag goes
  // with it. Otherwise only the range that differs is spliced, and the items outside it, the tail
  // included, stay as they are.
  if (log_rows_->empty()) {
    log_list_.reset(rows.size());
    tail_in_list_ = false;
  } else log_list_.splice(splice->old_range, splice->count);
  // The widest line sets how far the lines scroll sideways; counted in characters, not measured.
  // A step without groups shows all its lines, whose widest is worked out once per log.
  LineWidth widest;
  // Refilled below for the steps that have line rows now, so a closed step no longer widens the
  // number column.
  step_digits_.clear();
  if (run) {
    std::optional<std::pair<std::uint64_t, std::uint32_t>> step_key;
    const StepInfo* info = nullptr;
    for (const auto& row : rows) {
      if (row.kind != LogRow::Kind::Line || row.job >= run->jobs.size()) continue;
      const std::pair<std::uint64_t, std::uint32_t> key{run->jobs[row.job].id, row.step_number};
      // Lines of one step stand together, so the step's record is looked up once per stretch and
      // not once for each of what may be a million rows.
      if (step_key != key) {
        step_key = key;
        info = step_info(key.first, key.second);
        if (info) {
          step_digits_[key] = info->digits;
          if (!info->has_groups) widest.take(info->widest);
        }
      }
      // Lines of a step with groups count one by one, as folded ones must not widen the scroll.
      // The walk is not needed when the widest came along with the rows.
      if (!info || !info->has_groups || grouped_widest) continue;
      if (const auto* line = find_row_line(state_, *run, row)) widest.take(*line);
    }
  }
  if (grouped_widest) widest.take(*grouped_widest);
  log_widest_chars_ = widest.text;
  log_widest_shown_ = widest.shown;
  log_widest_shown_deep_ = widest.shown_deep;
  // Measured for now at a zoom of 1; `render_run_side` works the limit out again with the zoom in
  // force before it draws. The position is held to the new limit, so narrower rows are not left
  // scrolled out of sight.
  log_scroll_max_ = measure_log_scroll_max(1.0f);
  *log_scroll_x_ = std::min(*log_scroll_x_, log_scroll_max_);
  // The rows replaced may be a million: freed on the background pool, not in this step.
  ui::release_in_background(std::exchange(log_rows_, std::make_shared<const std::vector<LogRow>>(std::move(rows))));
  return true;
}

// How far the lines may move to the left, before zoom. The first figure needs only the character
// count: 100 characters give 730 - 320 = 410, and 30 give 0. It stands alone until the list has
// been laid out once.
float ChecksPane::measure_log_scroll_max(float zoom) const {
  const float widest = static_cast<float>(log_widest_chars_) * 7.3f;
  // Wide enough, the 320 that show without scrolling; a narrower list shows less of each line,
  // and scrolls on until the longest line's end is in sight beside its number: counted in
  // characters alone, a line's end stays out of reach in a narrow list (the test
  // ChecksPaneView.ALongLineScrollsUntilItsEndShowsAndABarSaysItScrolls).
  const float counted = std::max(0.0f, widest - 320.0f);
  const auto room = log_text_room(zoom);
  if (!room) return counted;
  constexpr float kDeeper = 28 - 12;
  // The largest of the three wins. With 100 characters at a width of 7.2 and a room of 200, a line
  // outside groups needs 720 - 200 = 520, more than the 410 counted. Lines in groups need 16 more,
  // as they start further in. `counted` is never negative, so neither is the result.
  return std::max({counted, static_cast<float>(log_widest_shown_) * log_char_width_ - *room,
                   static_cast<float>(log_widest_shown_deep_) * log_char_width_ + kDeeper - *room});
}


// Widens the record by one line: `text` is the most characters without the kind's word, `shown`
// and `shown_deep` the most with it, outside and inside groups.
void ChecksPane::LineWidth::take(const records::CheckLogLine& line) {
  std::size_t& into = line.depth == 0 ? shown : shown_deep;
  // Bytes are never fewer than characters, so a line whose bytes cannot beat the records needs no
  // count. With `text` 120 and `shown` 125, a line of 110 bytes is skipped: 110 is within 120, and
  // 110 + 9 within 125. In a long log this spares most of the counting once a wide line was met.
  if (line.text.size() <= text && line.text.size() + kLongestPrefix <= into) return;
  std::size_t count = 0;
  for (unsigned char ch : line.text) count += (ch & 0xC0) != 0x80;
  text = std::max(text, count);
  into = std::max(into, count + kind_prefix(line.kind).size());
}

// The width left for a line's text beside its number, before zoom; empty until the list's bounds
// are known. The number box is 7.3 a digit plus 44, as in `render_line_row`, and the two must
// change together. A list 800 wide with 3 digits at zoom 1 leaves 800 - 65.9 - 20 = 714.1.
std::optional<float> ChecksPane::log_text_room(float zoom) const {
  if (log_view_bounds_->size.width <= 0 || zoom <= 0) return std::nullopt;
  // The widest number column of the steps shown is taken, so the room is right for the step with
  // the least of it and ample for the rest.
  std::size_t digits = 3;
  for (const auto& [step, d] : step_digits_) digits = std::max(digits, d);
  // Besides its number and indent (a kind's word before a line's text is counted with its
  // characters, the gap after it here).
  // Lines outside groups start 12 in; those in groups further, which the caller adds.
  constexpr float kIndent = 12, kEndRoom = 4, kPrefixGap = 4;
  const float room =
      log_view_bounds_->size.width / zoom - (7.3f * static_cast<float>(digits) + 44) - kIndent - kPrefixGap - kEndRoom;
  return std::max(room, 0.0f);
}

// Rows hold a job's index in the run, so the id is checked through the run. The index is tested
// first, because the rows may have been made before the run last changed.
std::optional<std::size_t> ChecksPane::row_of_job_header(std::uint64_t job) const {
  const records::CheckWorkflowRun* run = state_.selected();
  if (!run) return std::nullopt;
  for (std::size_t i = 0; i < log_rows_->size(); ++i) {
    const LogRow& r = (*log_rows_)[i];
    if (r.kind == LogRow::Kind::JobHeader && r.job < run->jobs.size() && run->jobs[r.job].id == job) return i;
  }
  return std::nullopt;
}

// Finds the row of one line, given by its index in the step's lines and not by its printed number.
// Empty when the line has no row, as in a closed job, step or group.
std::optional<std::size_t> ChecksPane::row_of_line(std::uint64_t job, std::uint32_t step, std::size_t line) const {
  const records::CheckWorkflowRun* run = state_.selected();
  if (!run) return std::nullopt;
  for (std::size_t i = 0; i < log_rows_->size(); ++i) {
    const LogRow& r = (*log_rows_)[i];
    if (r.kind == LogRow::Kind::Line && r.step_number == step && r.line == line && r.job < run->jobs.size() &&
        run->jobs[r.job].id == job)
      return i;
  }
  return std::nullopt;
}

void ChecksPane::scroll_rows_to(std::size_t row) { log_list_.scroll_to(ui::ListOffset{row, 0}); }

void ChecksPane::retry_job_log(std::uint64_t job, Cx& cx) {
  const auto it = state_.job_logs.find(job);
  // Only a failed log is forgotten. One that is loading or loaded stays, so a second click on
  // "Retry" cannot start a second fetch beside the first.
  if (it == state_.job_logs.end() || !std::holds_alternative<std::string>(it->second)) return;
  // Gone from the logs, the job's log is fetched again with the next frame.
  state_.job_logs.erase(it);
  cx.notify();
}

// Runs on every frame that shows a run and asks the host for the logs of the open jobs that have
// no entry yet. An entry of any kind stops it, a failure too, so a failing log is not asked for
// again until `retry_job_log` removes it.
void ChecksPane::fetch_open_job_logs(Cx& cx) {
  const records::CheckWorkflowRun* run = state_.selected();
  if (!run) return;
  for (const std::uint64_t id : open_job_ids(run->jobs, state_.job_open)) {
    if (state_.job_logs.contains(id)) continue;
    // Entered before the call goes out; without it the next frame would ask for the same log
    // again.
    state_.job_logs[id] = checks::LogLoading{};
    run_host_call(
        client_,
        [space = state_.space_id, number = state_.number, id](const api::client::Client& api) {
          return api::client::get_check_job_log(api, space, number, id);
        },
        [id](ChecksPane& pane, core::Result<records::CheckJobLog> answer, Cx& pcx) {
          checks::apply_job_log(pane.state_, id, std::move(answer));
          pcx.notify();
        },
        cx);
  }
}

// Scrolls once to what matters in the job just chosen: the first error line of its first failed
// step, else the job's header. `selected_job` is the request; it stays set while the log is
// loading, so later frames try again, and is cleared once it is settled. Returns whether it
// scrolled.
bool ChecksPane::apply_reveal() {
  // The rows to scroll in are those being made: the reveal waits for them.
  if (!state_.selected_job || rows_pending()) return false;
  const records::CheckWorkflowRun* run = state_.selected();
  if (!run) return false;
  const std::uint64_t id = *state_.selected_job;
  const auto job = std::ranges::find(run->jobs, id, &records::CheckJob::id);
  // The job is not part of the selected run, so waiting for its log would never end; the request
  // is dropped.
  if (job == run->jobs.end()) {
    state_.selected_job.reset();
    return false;
  }
  const records::CheckJobLog* log = loaded_log(state_, id);
  if (!log) {
    // Still loading (or failed): a failed fetch has nothing to reveal.
    auto it = state_.job_logs.find(id);
    if (it != state_.job_logs.end() && std::holds_alternative<std::string>(it->second)) state_.selected_job.reset();
    return false;
  }
  // Cleared before the scrolling, so that the job is revealed once and later frames leave the
  // user's own scrolling alone.
  state_.selected_job.reset();
  std::optional<std::size_t> target;
  bool found_error = false;
  const auto bad_step = std::ranges::find_if(job->steps, [](const auto& s) { return checks::is_bad(s.state); });
  if (bad_step != job->steps.end())
    if (const records::CheckLogStep* step = log->find_step(bad_step->number)) {
      const auto error = std::ranges::find(step->lines, records::CheckLogLineKind::Error, &records::CheckLogLine::kind);
      if (error != step->lines.end()) {
        found_error = true;
        // Keeps eight rows above the error in view: row 30 scrolls to 22, and row 5 to the top.
        if (auto row = row_of_line(id, step->number, static_cast<std::size_t>(error - step->lines.begin())))
          target = *row >= 8 ? *row - 8 : 0;
      }
    }
  if (!found_error) target = row_of_job_header(id);
  if (!target) return false;
  scroll_rows_to(*target);
  return true;
}

// ---- render ----

ui::AnyElement ChecksPane::render(ui::Window& window, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  // Set first, since the header, the row context and the tree drawn below read it in this same
  // frame.
  narrow_ = window.viewport_size().width < kNarrowWindow * look.z;
  auto root = ui::div().id("pr-checks").flex_row().size_full().flex_1().flex_basis(ui::px(0)).min_h(ui::px(0)).bg(
      hsla(c.panel()));
  if (std::holds_alternative<checks::NotLoaded>(state_.checks))
    return ui::AnyElement(std::move(root).child(render_loading(cx.app())));
  if (const auto* failure = std::get_if<std::string>(&state_.checks)) {
    // "Retry" shows that the checks are coming and asks the host again.
    return ui::AnyElement(std::move(root).child(ui::render_failed_note(
        cx.app(), *failure,
        cx.listener([](ChecksPane& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
          p.state_.checks = checks::NotLoaded{};
          p.refresh(pcx);
          pcx.notify();
        }),
        "pr-checks-failure", "pr-checks-retry")));
  }
  // The two returns above have dealt with checks that are missing or failed, so loaded checks are
  // there to refer to.
  const records::ChecksView& view = *state_.loaded();
  if (view.runs.empty() && view.others.empty())
    return ui::AnyElement(std::move(root).child(ui::render_pane_message(
        cx.app(), "pr-checks-empty", view.supported ? "No checks ran on this commit." : "This merge request has no pipeline.")));
  if (state_.selected()) {
    // The order matters. New fetches put their jobs in the loading state, which is part of the
    // rows' key. The long search has to be marked as running before `rebuild_rows` asks for the
    // matches, or these would be searched for on this thread. The reveal comes last, as it scrolls
    // within the rows just made.
    fetch_open_job_logs(cx);
    search_long_logs(cx);
    bool again = rebuild_rows(cx);
    // The call stands on the left of `||` so that it runs even when the rows have changed, which
    // is when a reveal is most likely to be due.
    again = apply_reveal() || again;
    // Changed rows or a scroll ask for one more frame. A frame in which neither happens asks for
    // none, so the drawing comes to rest.
    if (again) window.request_animation_frame();
  }
  return ui::AnyElement(std::move(root).child(render_tree(view, cx)).child(render_run_side(view, window, cx)));
}

// Rows 0, 3, 6 and so on start at 12 and the two after each at 24, which gives the look of runs
// with their jobs.
float skeleton_row_indent(std::size_t index) { return index % 3 == 0 ? 12.0f : 24.0f; }

float skeleton_row_bar_width(std::size_t index) {
  static constexpr float kWidths[kSkeletonRows] = {132, 96, 120, 140, 88, 110};
  // The index wraps round at `kSkeletonRows`, so a larger one repeats an earlier width instead of
  // reading past the table.
  return kWidths[index % kSkeletonRows];
}

ui::AnyElement render_skeleton_row(ui::App& app, std::size_t index) {
  const Look look(app);
  return ui::AnyElement(ui::div()
                            .h(look.px(28))
                            .flex_row()
                            .items_center()
                            .gap(look.px(6))
                            .pl(look.px(skeleton_row_indent(index)))
                            .child(views::ui::make_placeholder_bar(app, look.zoomed(14), 14))
                            .child(ui::render_inline_color_bar(app, look.zoomed(13),
                                                                   look.zoomed(skeleton_row_bar_width(index)),
                                                                   hsla(look.c().control()))));
}

// Uses the tree width and the 40 px header rows of the loaded pane, so that the columns and lines
// stay where they are when the checks arrive.
ui::AnyElement ChecksPane::render_loading(ui::App& app) const {
  const Look look(app);
  const auto& c = look.c();
  auto rows = ui::div().flex_col().py(look.px(6));
  for (std::size_t i = 0; i < kSkeletonRows; ++i) rows = std::move(rows).child(render_skeleton_row(app, i));
  auto left = ui::div()
                  .id("pr-checks-loading")
                  .flex_col()
                  .flex_none()
                  .w(look.px(tree_width()))
                  .h_full()
                  .border_r(1)
                  .border_color(hsla(c.panel_line()))
                  .child(ui::AnyElement(ui::div().h(look.px(40)).px(ui::rems(0.75f)).flex_row().items_center().border_b(1)
                                            .border_color(hsla(c.panel_line()))
                                            .child(ui::render_inline_color_bar(app, look.zoomed(12), 110, hsla(c.control())))))
                  .child(ui::AnyElement(std::move(rows)));
  auto bars = ui::div().flex_col().gap(look.px(10)).p(ui::rems(1));
  for (float w : {150.0f, 120.0f, 180.0f}) bars = std::move(bars).child(placeholder_bar(look, w, 14));
  auto right = ui::div()
                   .flex_col()
                   .flex_1()
                   .child(ui::AnyElement(ui::div().h(look.px(40)).px(ui::rems(1)).gap(ui::rems(0.5f)).flex_row().items_center()
                                             .border_b(1).border_color(hsla(c.panel_line()))
                                             .child(ui::render_inline_color_bar(app, look.zoomed(12), 160, hsla(c.control())))))
                   .child(ui::AnyElement(std::move(bars)));
  return ui::AnyElement(ui::div().flex_row().size_full().child(ui::AnyElement(std::move(left))).child(ui::AnyElement(std::move(right))));
}

namespace {

// A row of the runs tree: the caret when it folds, the state icon and the content, indented.
ui::Div folder_row(const Look& look, ui::App& app, std::string id, ui::AnyElement content, CheckState state,
                   std::optional<bool> caret_open, int depth) {
  // Each level moves the row 14 in: 12 at depth 0 and 26 at depth 1.
  auto row = ui::div()
                 .id(std::move(id))
                 .flex_row()
                 .items_center()
                 .gap(look.px(6))
                 .h(look.px(28))
                 .pl(look.px(12.0f + 14.0f * static_cast<float>(depth)))
                 .pr(ui::rems(0.75f))
                 .text_size(look.px(12))
                 .text_color(hsla(look.c().fg_muted()))
                 .cursor_pointer()
                 .hover(ui::HoverStyle().bg(hsla(look.c().hover())));
  // An empty `caret_open` means the row does not fold. A blank 10 wide stands in for the caret, so
  // the state icon does not move to the row's edge.
  if (caret_open) row = std::move(row).child(caret(app, *caret_open));
  else row = std::move(row).child(ui::AnyElement(ui::div().flex_none().w(look.px(10))));
  return std::move(row).child(state_icon(app, look, state, 14)).child(std::move(content));
}

ui::AnyElement filling_text(std::string text) {
  // The zero minimum width lets the box get narrower than its text; without it a long name would
  // push the parts after it out of the row instead of being cut.
  return ui::AnyElement(ui::div().flex_1().min_w(ui::px(0)).truncate().whitespace_nowrap().child(ui::text(std::move(text))));
}

}  // namespace

// Draws one row of the runs tree out of the context alone, since the list calls it after
// `render_tree` has returned. The row's kind tells which index counts: `run` for a run, `run` and
// `index` for a job, `index` for another check. The caller keeps `index` within the rows.
ui::AnyElement ChecksPane::render_tree_row(const ChecksTreeContext& context, std::size_t index, const Weak& weak, ui::Window&,
                                           ui::App& app) {
  const Look l(app);
  const auto& cc = l.c();
  const ChecksTreeRow& row = context.rows[index];
  const std::int64_t now = context.now;
  switch (row.kind) {
    case ChecksTreeRow::Kind::Run: {
      const auto& run = context.runs[row.run];
      auto content = ui::div().flex_row().items_center().gap(l.px(6)).flex_1().min_w(ui::px(0))
                         .child(filling_text(run.workflow))
                         .child(ui::AnyElement(ui::div().flex_none().text_size(l.px(11))
                                                   .text_color(hsla(cc.fg_faint()))
                                                   .child(ui::text(pc::describe_run_event(run)))));
      auto r = folder_row(l, app, fmt::format("pr-checks-run-{}", run.id), ui::AnyElement(std::move(content)),
                          run.state, row.unfolded, 0)
                   .on_click(on_pane(weak, [id = run.id](ChecksPane& p, Cx& pcx) { p.select_run(id, pcx); }));
      // Applied after `folder_row` has set its muted colour, which the selected run's brighter one
      // replaces.
      if (context.selected_run == run.id) r = std::move(r).bg(hsla(cc.hover())).text_color(hsla(cc.fg()));
      return ui::AnyElement(std::move(r));
    }
    case ChecksTreeRow::Kind::Job: {
      const auto& run = context.runs[row.run];
      const auto& job = run.jobs[row.index];
      auto r = folder_row(l, app, fmt::format("pr-checks-job-{}", job.id), filling_text(job.name), job.state,
                          std::nullopt, 1)
                   .on_click(on_pane(weak, [run_id = run.id, id = job.id](ChecksPane& p, Cx& pcx) {
                     p.reveal_job(run_id, id, pcx);
                   }));
      if (auto t = elapsed_of(job.started_at, job.completed_at, job.state, now))
        r = std::move(r).child(ui::AnyElement(ui::div().flex_none().text_size(l.px(11))
                                                  .text_color(hsla(cc.fg_faint())).child(ui::text(*t))));
      return ui::AnyElement(ui::set_text_tooltip(
          std::move(r), fmt::format("pr-checks-job-{}", job.id),
          fmt::format("{} \u00b7 {}", job.name, pc::state_look(job.state).word)));
    }
    case ChecksTreeRow::Kind::OtherHeader:
      // The header keeps its margin inside the list's slot of one row; below it, the first other
      // check is drawn over the margin's worth of the header's box, which has nothing to draw.
      return ui::AnyElement(ui::div().h(l.px(28)).child(ui::AnyElement(
          ui::div()
              .id("pr-checks-other-header")
              .mt(ui::rems(0.5f))
              .h(l.px(28))
              .px(ui::rems(0.75f))
              .flex_row()
              .items_center()
              .text_size(l.px(11))
              .font_weight(500)
              .text_color(hsla(cc.fg_faint()))
              .child(ui::text(context.supported ? "Other checks" : "Pipeline")))));
    case ChecksTreeRow::Kind::Other: {
      const auto& check = context.others[row.index];
      const std::string id = fmt::format("pr-checks-other-{}", row.index);
      auto r = folder_row(l, app, id, filling_text(check.name), check.state, std::nullopt, 0);
      // Only a check with an address opens something. The others get the arrow back in place of
      // the pointing hand that `folder_row` gives its rows.
      if (check.url) {
        r = std::move(r)
                .child(ui::AnyElement(ui::make_icon("open", l.zoomed(12), hsla(cc.fg_faint()))))
                .on_click([url = *check.url](const ui::ClickEvent&, ui::Window&, ui::App& a) {
                  ui::open_in_browser(a, url);
                });
      } else {
        r = std::move(r).cursor(ui::Cursor::Arrow);
      }
      return ui::AnyElement(ui::set_text_tooltip(
          std::move(r), id,
          fmt::format("{} \u00b7 {}", check.name,
                      check.description ? *check.description
                                        : std::string(pc::state_look(check.state).word))));
    }
  }
  return ui::AnyElement(ui::div());
}

ui::AnyElement ChecksPane::render_tree(const records::ChecksView& view, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  std::string title = !view.supported         ? std::string("Pipelines")
                      : view.runs.size() == 1 ? std::string("1 workflow run")
                                              : fmt::format("{} workflow runs", view.runs.size());
  // The rows are drawn later, as they come into view, so the context holds copies of the runs and
  // other checks. The row indices and the records they point to then always come from the same
  // view.
  auto context = std::make_shared<ChecksTreeContext>();
  context->selected_run = state_.selected_run;
  context->rows = pc::build_tree_rows(view, state_.folded_runs);
  context->runs = view.runs;
  context->others = view.others;
  context->supported = view.supported;
  // One reading of the clock for the whole tree, so that jobs running side by side are timed to
  // the same moment.
  context->now = now_ms();
  const Weak weak = cx.weak_view();
  auto list = ui::uniform_list(
                  "pr-checks-tree", context->rows.size(),
                  [context, weak](ui::ItemRange range, ui::Window& window, ui::App& app) {
                    std::vector<ui::AnyElement> out;
                    for (std::size_t i = range.start; i < range.end && i < context->rows.size(); ++i)
                      out.push_back(render_tree_row(*context, i, weak, window, app));
                    return out;
                  })
                  .track_scroll(tree_scroll_)
                  .flex_1()
                  .flex_basis(ui::px(0))
                  .min_h(ui::px(0));
  return ui::AnyElement(ui::div()
                            .id("pr-checks-tree-panel")
                            .flex_col()
                            .flex_none()
                            .w(look.px(tree_width()))
                            .h_full()
                            .border_r(1)
                            .border_color(hsla(c.panel_line()))
                            .child(ui::AnyElement(ui::div()
                                                      .id("pr-checks-tree-header")
                                                      .flex_none()
                                                      .h(look.px(40))
                                                      .px(ui::rems(0.75f))
                                                      .flex_row()
                                                      .items_center()
                                                      .border_b(1)
                                                      .border_color(hsla(c.panel_line()))
                                                      .text_size(look.px(12))
                                                      .text_color(hsla(c.fg_muted()))
                                                      .child(ui::text(std::move(title)))))
                            .child(ui::AnyElement(std::move(list))));
}

ui::AnyElement ChecksPane::header_button(std::string id, std::string_view icon, std::string label, ui::ButtonStyle style,
                                         ui::Handler<ui::ClickEvent> on_click, ui::App& app, bool busy) const {
  // A busy button keeps its words even in a narrow pane, since they are what says that something
  // is going on.
  const bool words = !narrow_ || busy;
  auto button = ui::render_button(app, id, icon, words ? label : std::string(), style).flex_none().on_click(std::move(on_click));
  // Its icon alone in a narrow pane, the words in its tooltip.
  if (words) return ui::AnyElement(std::move(button));
  const Look look(app);
  return ui::AnyElement(ui::set_text_tooltip(std::move(button).px(look.px(7)).gap(ui::px(0)), std::move(id), std::move(label)));
}

ui::AnyElement ChecksPane::render_run_header(const records::ChecksView& view, const records::CheckWorkflowRun& run, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  // The search box is made once, on the first header drawn, and kept. A new one on each frame
  // would lose the typed text and the focus, and add another pair of subscriptions.
  if (!search_input_) {
    auto input = cx.app().new_view<ui::kit::InputState>([](auto&) {
      ui::kit::InputState s;
      s.placeholder("Search logs");
      return s;
    });
    search_subscriptions_.push_back(cx.template subscribe<ui::kit::InputChangeEvent>(
        input, [](ChecksPane& p, ui::View<ui::kit::InputState>&, const ui::kit::InputChangeEvent& e, Cx& pcx) {
          p.on_log_search_event(e, pcx);
        }));
    search_subscriptions_.push_back(cx.template subscribe<ui::kit::InputEnterEvent>(
        input, [](ChecksPane& p, ui::View<ui::kit::InputState>&, const ui::kit::InputEnterEvent& e, Cx& pcx) {
          p.on_log_search_event(e, pcx);
        }));
    search_input_ = input;
  }
  auto title = ui::div()
                   .flex_row()
                   .items_center()
                   .gap(look.px(8))
                   .flex_1()
                   .min_w(ui::px(0))
                   .text_size(look.px(12))
                   .child(state_icon(cx.app(), look, run.state, 14))
                   .child(ui::AnyElement(ui::div().id("pr-checks-run-title").font_weight(500).text_color(hsla(c.fg())).min_w(ui::px(0))
                                             .truncate().whitespace_nowrap().child(ui::text(run.workflow))));
  // A narrow pane's header has room for the run's name alone: its event and time stand in the
  // runs tree beside it.
  if (!narrow_) {
    // The event gives way first, then the workflow's name.
    title = std::move(title).child(ui::AnyElement(ui::div().flex_shrink(8).min_w(ui::px(0)).truncate().whitespace_nowrap()
                                                      .text_color(hsla(c.fg_faint())).child(ui::text(pc::describe_run_event(run)))));
    // A run that has stopped is timed up to its last update, others up to now. Without a start
    // time there is nothing to show, and the element is left out.
    if (auto elapsed = pc::format_elapsed(run.started_at, run_finished(run), run.updated_at, now_ms()))
      title = std::move(title).child(ui::AnyElement(ui::div().id("pr-checks-run-elapsed").flex_none().whitespace_nowrap()
                                                        .text_color(hsla(c.fg_faint())).child(ui::text(*elapsed))));
  }
  // A narrow pane's header keeps the run's state and name (up to a cap, then cut) as the buttons
  // take their words: the search box gives way instead, so the header still says which run it is.
  if (narrow_) title = std::move(title).flex_grow(1).flex_shrink_0().flex_basis(ui::Length{}).max_w(look.px(160));
  title = std::move(title).overflow_hidden();
  auto search = ui::div()
                    .id("pr-checks-search")
                    .flex_shrink(1)
                    .flex_row()
                    .items_center()
                    // Narrow, it leaves the run's name some room.
                    .w(look.px(narrow_ ? 110 : 220))
                    .min_w(look.px(narrow_ ? 90 : 120))
                    .h(look.px(28))
                    .rounded(look.px(6))
                    .border_1()
                    .border_color(hsla(c.line()))
                    .pl(look.px(8))
                    .pr(ui::rems(0.5f))
                    .gap(ui::rems(0.5f))
                    .child(ui::AnyElement(ui::make_icon("search", look.zoomed(12), hsla(c.fg_subtle()))))
                    .child(ui::AnyElement(ui::div().flex_1().min_w(ui::px(0)).child(
                        ui::kit::text_input(*search_input_).id("pr-checks-search-input").appearance(false).text_size(look.zoomed(12)))));
  // While a long log is searched, no count: the last search's would be the wrong one.
  if (!core::trim(search_query_).empty() && !search_pending()) {
    const RunMatches& found = matches();
    // With 12 matches this reads "12" until Enter picks one, then "3 / 12" for index 2. An index
    // beyond the list falls back to the plain total.
    std::string count = found.all.empty() ? std::string("0")
                        : state_.current_match && *state_.current_match < found.all.size()
                            ? fmt::format("{} / {}", *state_.current_match + 1, found.all.size())
                            : std::to_string(found.all.size());
    search = std::move(search).child(ui::AnyElement(
        ui::div().id("pr-checks-search-count").flex_none().text_size(look.px(11)).text_color(hsla(c.fg_faint())).child(ui::text(std::move(count)))));
  }
  auto header = ui::div()
                    .id("pr-checks-run-header")
                    .flex_none()
                    .flex_row()
                    .items_center()
                    .h(look.px(40))
                    .px(ui::rems(1))
                    .gap(ui::rems(narrow_ ? 0.5f : 0.75f))
                    .border_b(1)
                    .border_color(hsla(c.panel_line()))
                    .child(ui::AnyElement(std::move(title)))
                    .child(ui::AnyElement(std::move(search)));
  // A run may be offered a re-run because of a job alone, as a failed job does not have to fail
  // its run. The run has to have stopped and the view to allow it; while the request is out, the
  // button says so.
  const bool bad_job = std::ranges::any_of(run.jobs, [](const auto& j) { return checks::is_bad(j.state); });
  if (view.can_rerun && !checks::is_active(run.state) && (checks::is_bad(run.state) || bad_job)) {
    const Weak weak = cx.weak_view();
    header = std::move(header).child(header_button("pr-checks-rerun", "restart",
                                                   state_.rerunning ? "Re-running\u2026" : "Re-run failed jobs",
                                                   ui::ButtonStyle::ControlBordered,
                                                   on_pane(weak, [id = run.id](ChecksPane& p, Cx& pcx) { p.rerun_failed(id, pcx); }),
                                                   cx.app(), state_.rerunning));
  }
  header = std::move(header).child(header_button(
      "pr-checks-open-run", "open", "Open on GitHub", ui::ButtonStyle::Ghost,
      [url = run.url](const ui::ClickEvent&, ui::Window&, ui::App& a) { ui::open_in_browser(a, url); }, cx.app()));
  return ui::AnyElement(std::move(header));
}

// Gathers the error texts of the jobs whose log could not be loaded. Jobs that are loading, loaded
// or not asked for have no entry, which `render_log_row` reads as not failed.
std::map<std::uint64_t, std::string> ChecksPane::collect_log_failures(
    const std::vector<records::CheckJob>& jobs, const std::map<std::uint64_t, checks::JobLogState>& job_logs) {
  std::map<std::uint64_t, std::string> failures;
  for (const auto& job : jobs) {
    auto it = job_logs.find(job.id);
    if (it == job_logs.end()) continue;
    if (const auto* failure = std::get_if<std::string>(&it->second)) failures[job.id] = *failure;
  }
  return failures;
}

// Takes a snapshot of what the rows need, as the list draws them after this returns. Rows, logs
// and matches are shared, not copied; the folds and widths are copies. A click meanwhile changes
// the pane, and the next frame makes a new context.
std::shared_ptr<const LogRowContext> ChecksPane::build_row_context(const records::CheckWorkflowRun& run) {
  auto ctx = std::make_shared<LogRowContext>();
  ctx->jobs = run.jobs;
  // Called before `matches_` is shared below, since the call may replace it. The current match is
  // then an index into the same list that the rows get.
  const RunMatches& found = matches();
  if (state_.current_match && *state_.current_match < found.all.size()) ctx->current_match = found.all[*state_.current_match];
  ctx->search_text = core::to_lower_ascii(core::trim(search_query_));
  ctx->rows = log_rows_;
  // Without the tail item in the list its height has to be 0, whatever was worked out for an
  // earlier failure line.
  ctx->tail_space = tail_in_list_ ? tail_space_ : 0.0f;
  for (const auto& job : run.jobs) ctx->job_open[job.id] = is_job_expanded(job);
  for (const auto& job : run.jobs) {
    auto it = state_.job_logs.find(job.id);
    if (it == state_.job_logs.end()) continue;
    if (const auto* log = std::get_if<std::shared_ptr<const records::CheckJobLog>>(&it->second)) ctx->logs[job.id] = *log;
  }
  ctx->failures = collect_log_failures(run.jobs, state_.job_logs);
  ctx->step_open = state_.step_open;
  ctx->group_open = state_.group_open;
  ctx->matches = matches_;
  ctx->digits = step_digits_;
  ctx->now = now_ms();
  ctx->narrow = narrow_;
  ctx->scroll_x = *log_scroll_x_;
  ctx->scroll_max = log_scroll_max_;
  return ctx;
}

namespace {

// Draws one log line: a number box that stays put and a clipped box whose content moves with the
// sideways scroll. The kind sets colour, weight, leading word and tint; a group header that
// reaches lines also folds on a click.
ui::AnyElement render_line_row(const LogRowContext& ctx, const LogRow& row, const Weak& weak, ui::App& app) {
  const Look look(app);
  const auto& c = look.c();
  const records::CheckJob& job = ctx.jobs[row.job];
  auto log = ctx.logs.find(job.id);
  const records::CheckLogStep* step = log != ctx.logs.end() && log->second ? log->second->find_step(row.step_number) : nullptr;
  // When the line cannot be found, a blank row of the usual height of 20 keeps the rows after it
  // in place.
  if (!step || row.line >= step->lines.size()) return ui::AnyElement(ui::div().w_full().h(look.px(20)));
  const records::CheckLogLine& line = step->lines[row.line];
  const auto known = ctx.digits.find({job.id, row.step_number});
  // The width worked out with the rows is preferred. Counting it here passes over all lines of the
  // step and is left for a step that has none recorded.
  const std::size_t digits =
      known != ctx.digits.end() ? known->second : std::max<std::size_t>(3, pc::line_number_width(step->lines));
  const std::string link = pc::line_link(job.url, row.step_number, line.n);
  const MatchKey key{job.id, row.step_number, row.line};
  // The current match is marked at 0.55 and the others at 0.25, so that Enter's place stands out
  // among them.
  const float strength = ctx.current_match == key ? 0.55f : 0.25f;
  const bool has_match = ctx.matches && ctx.matches->at_line(job.id, row.step_number, row.line);
  const bool foldable = line.kind == records::CheckLogLineKind::Group && line.group.value_or(0) > 0;
  bool open = false;
  if (foldable) {
    open = ctx.group_open.contains({job.id, row.step_number, line.n});
    // A group not opened by hand still shows its caret open when a match lies among the lines it
    // reaches. The match indices come from `by_step` and are ascending, as `group_holds_any` asks.
    if (!open && !ctx.search_text.empty() && ctx.matches) {
      const auto lines = ctx.matches->by_step.find({job.id, row.step_number});
      if (lines != ctx.matches->by_step.end()) open = pc::group_holds_any(step->lines, row.line, lines->second);
    }
  }
  ui::Hsla color = hsla(c.fg_muted());
  int weight = ui::FontWeight::kNormal;
  std::optional<std::pair<std::string_view, ui::Hsla>> prefix;
  std::optional<ui::Hsla> tint;
  switch (line.kind) {
    case records::CheckLogLineKind::Plain: break;
    case records::CheckLogLineKind::Group:
      color = hsla(c.fg());
      weight = ui::FontWeight::kMedium;
      break;
    case records::CheckLogLineKind::Command: {
      const theme::Color& e = c.ansi(12);
      color = ui::to_hsla(ui::Rgba{e.x, e.y, e.z, e.a});
      break;
    }
    case records::CheckLogLineKind::Error:
      prefix = std::make_pair(kind_prefix(line.kind), hsla(c.danger()));
      tint = hsla(c.danger()).scale_alpha(0.10f);
      break;
    case records::CheckLogLineKind::Warning:
      prefix = std::make_pair(kind_prefix(line.kind), hsla(c.warning()));
      tint = hsla(c.warning()).scale_alpha(0.10f);
      break;
    case records::CheckLogLineKind::Notice: prefix = std::make_pair(kind_prefix(line.kind), hsla(c.accent_bright())); break;
    case records::CheckLogLineKind::Debug: color = hsla(c.fg_faint()); break;
  }
  // The tint of an error or warning wins over the fainter one of a match; in such a line the
  // marked text itself shows the match.
  if (!tint && has_match) tint = hsla(c.warning()).scale_alpha(0.06f);
  // Built from the line's index, which is its own within the step, so that two rows never share an
  // element id.
  const std::string suffix = fmt::format("{}-{}-{}", job.id, row.step_number, row.line);
  auto number = ui::set_text_tooltip(
      ui::div()
          .id("pr-checks-line-n-" + suffix)
          .flex_none()
          .w(look.px(7.3f * static_cast<float>(digits) + 44.0f))
          .h_full()
          .flex_row()
          .items_center()
          .justify_end()
          .pr(ui::rems(0.5f))
          .text_color(hsla(c.fg_faint()))
          .hover(ui::HoverStyle().text_color(hsla(c.accent_bright())))
          .cursor_pointer()
          .child(ui::text(std::to_string(line.n))),
      "pr-checks-line-n-" + suffix, fmt::format("Line {} on GitHub", line.n));
  // The number lies inside the row, and in a group header the row folds on a click. Stopping the
  // event here opens the link without folding the group as well.
  number = std::move(number).on_click([link](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
    w.stop_propagation();
    ui::open_in_browser(a, link);
  });
  // Placed absolutely, so that a long line is cut by the box around it rather than widening the
  // row. A scroll of 100 puts a line outside groups at 12 - 100 = -88 and one inside at -72; the
  // number box is a sibling and does not move.
  auto content = ui::div()
                     .absolute()
                     .top(ui::px(0))
                     .left(look.px((line.depth == 0 ? 12.0f : 28.0f) - ctx.scroll_x))
                     .h_full()
                     .flex_row()
                     .items_center()
                     .gap(ui::rems(0.25f))
                     .whitespace_nowrap()
                     .text_color(color)
                     .font_weight(weight);
  if (foldable) content = std::move(content).child(caret(app, open));
  if (prefix)
    content = std::move(content).child(ui::AnyElement(
        ui::div().flex_none().font_weight(ui::FontWeight::kBold).text_color(prefix->second).child(ui::text(std::string(prefix->first)))));
  content = std::move(content).child(ui::AnyElement(
      ui::styled_text(line.text, log_line_runs(app, line, ctx.search_text, strength, color, ui::FontWeight{weight}))));
  auto row_box = ui::div()
                     .id("pr-checks-line-" + suffix)
                     .w_full()
                     .h(look.px(20))
                     .flex_row()
                     .font_family(kMono)
                     .text_size(look.px(12))
                     .child(ui::AnyElement(std::move(number)))
                     .child(ui::AnyElement(ui::div().relative().flex_1().flex_basis(ui::px(0)).min_w(ui::px(0)).h_full()
                                               .overflow_hidden().child(ui::AnyElement(std::move(content)))));
  if (tint) row_box = std::move(row_box).bg(*tint);
  if (foldable)
    row_box = std::move(row_box)
                  .cursor_pointer()
                  .hover(ui::HoverStyle().bg(hsla(c.hover())))
                  .on_click(on_pane(weak, [id = job.id, s = row.step_number, n = line.n](ChecksPane& p, Cx& pcx) {
                    p.toggle_log_group(id, s, n, pcx);
                  }));
  return ui::AnyElement(std::move(row_box));
}

}  // namespace

// Draws the row at `index` by its kind, from the context alone. Rows, jobs and steps are looked up
// by index and each index is tested first; one that is out of range draws an empty box.
ui::AnyElement ChecksPane::render_log_row(const LogRowContext& ctx, std::size_t index, const Weak& weak, ui::App& app) {
  const Look look(app);
  const auto& c = look.c();
  if (!ctx.rows || index >= ctx.rows->size()) return ui::AnyElement(ui::div());
  const LogRow& row = (*ctx.rows)[index];
  if (row.job >= ctx.jobs.size()) return ui::AnyElement(ui::div());
  const records::CheckJob& job = ctx.jobs[row.job];
  switch (row.kind) {
    case LogRow::Kind::Line: return render_line_row(ctx, row, weak, app);
    case LogRow::Kind::JobHeader: {
      const auto open = ctx.job_open.find(job.id);
      const bool is_open = open != ctx.job_open.end() && open->second;
      const auto look_of = pc::state_look(job.state);
      auto header = ui::div()
                        .id(fmt::format("pr-checks-job-header-{}", job.id))
                        .w_full()
                        .h(look.px(40))
                        .px(ui::rems(0.75f))
                        .flex_row()
                        .items_center()
                        .gap(ui::rems(0.5f))
                        .bg(hsla(c.panel()))
                        .border_b(1)
                        .border_color(hsla(c.panel_line()))
                        .font_family("Inter")
                        .text_size(look.px(12))
                        .cursor_pointer()
                        .hover(ui::HoverStyle().bg(hsla(c.hover())))
                        .child(caret(app, is_open))
                        .child(state_icon(app, look, job.state, 14))
                        .child(ui::AnyElement(ui::div().font_weight(500).text_color(hsla(c.fg_muted())).min_w(ui::px(0))
                                                  .truncate().whitespace_nowrap().child(ui::text(job.name))))
                        // The state words stay whole: in a narrow pane the job's name is cut instead.
                        .child(ui::AnyElement(ui::div().flex_none().whitespace_nowrap()
                                                  .text_color(hsla(c.fg_faint())).child(ui::text(fmt::format(
                            "{} \u00b7 {} {}", look_of.word, job.steps.size(), job.steps.size() == 1 ? "step" : "steps")))))
                        .child(ui::AnyElement(ui::div().flex_1()));
      if (auto t = elapsed_of(job.started_at, job.completed_at, job.state, ctx.now))
        header = std::move(header).child(
            ui::AnyElement(ui::div().flex_none().text_color(hsla(c.fg_faint())).child(ui::text(*t))));
      auto button = ui::set_text_tooltip(
          ui::div()
              .id(fmt::format("pr-checks-job-open-{}", job.id))
              .h(look.px(24))
              .px(look.px(10))
              .gap(look.px(6))
              .rounded(ui::px(9999))
              .flex_none()
              .flex_row()
              .items_center()
              .justify_center()
              .font_weight(500)
              .bg(hsla(c.control()))
              .text_color(hsla(c.fg_subtle()))
              .hover(ui::HoverStyle().bg(hsla(c.control_active())).text_color(hsla(c.fg())))
              .cursor_pointer()
              .child(ui::AnyElement(ui::make_icon("open", look.zoomed(12), hsla(c.fg_faint()))))
              .when(!ctx.narrow, [](ui::Div d) { return std::move(d).child(ui::text("GitHub")); })
              .when(ctx.narrow, [&](ui::Div d) { return std::move(d).px(look.px(6)); }),
          fmt::format("pr-checks-job-open-{}", job.id), "Open this job on GitHub");
      // The button lies inside the header, whose own click folds the job; the event is stopped so
      // that opening the page leaves the fold as it is.
      button = std::move(button).on_click([url = job.url](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
        w.stop_propagation();
        ui::open_in_browser(a, url);
      });
      header = std::move(header).child(ui::AnyElement(std::move(button)))
                   .on_click(on_pane(weak, [id = job.id](ChecksPane& p, Cx& pcx) { p.toggle_job(id, pcx); }));
      return ui::AnyElement(std::move(header));
    }
    case LogRow::Kind::Step: {
      if (row.step >= job.steps.size()) return ui::AnyElement(ui::div());
      const records::CheckStep& step = job.steps[row.step];
      bool open = false;
      // A choice made by the user decides. An untouched step is open when it holds a match or has
      // failed. `rows_key` follows the same rule, and the two have to agree for the caret to fit
      // the lines below it.
      if (auto it = ctx.step_open.find({job.id, step.number}); it != ctx.step_open.end()) open = it->second;
      else open = (ctx.matches && ctx.matches->in_step(job.id, step.number)) || checks::is_bad(step.state);
      auto r = ui::div()
                   .id(fmt::format("pr-checks-step-{}-{}", job.id, step.number))
                   .w_full()
                   .h(look.px(32))
                   .pl(look.px(28))
                   .pr(ui::rems(1))
                   .flex_row()
                   .items_center()
                   .gap(ui::rems(0.5f))
                   .font_family("Inter")
                   .text_size(look.px(12))
                   .cursor_pointer()
                   .hover(ui::HoverStyle().bg(hsla(c.hover())))
                   .child(caret(app, open))
                   .child(state_icon(app, look, step.state, 12))
                   .child(ui::AnyElement(ui::div().min_w(ui::px(0)).truncate().whitespace_nowrap()
                                             .text_color(hsla(open ? c.fg() : c.fg_muted())).child(ui::text(step.name))))
                   .child(ui::AnyElement(ui::div().flex_1()));
      if (open) r = std::move(r).bg(hsla(c.control()).scale_alpha(0.4f));
      // A skipped step did no work, so no time is shown for it even where the record has one.
      if (step.state != CheckState::Skipped)
        if (auto t = elapsed_of(step.started_at, step.completed_at, step.state, ctx.now))
          r = std::move(r).child(ui::AnyElement(ui::div().flex_none().text_color(hsla(c.fg_faint())).child(ui::text(*t))));
      // Passes on whether the step is open as drawn. A step opened by a match or a failure has no
      // entry in `step_open`, and without this its first click could not tell that it is meant to
      // close.
      r = std::move(r).on_click(on_pane(weak, [id = job.id, n = step.number, open](ChecksPane& p, Cx& pcx) {
        p.toggle_step(id, n, open, pcx);
      }));
      return ui::AnyElement(std::move(r));
    }
    case LogRow::Kind::Notice: {
      const auto failure = ctx.failures.find(job.id);
      // A notice may stand for a job without a step of its own; its index then lies outside the
      // steps, and passed is used as the state.
      const CheckState step_state = row.step < job.steps.size() ? job.steps[row.step].state : CheckState::Passed;
      // Both are needed, since the error text and "Retry" make sense only for a log that failed to
      // load. Other notices are one line of fixed height, cut at the edge.
      const bool failed = row.notice == LogNoticeKind::Failed && failure != ctx.failures.end();
      std::string text =
          notice_text(row.notice, row.count, failure != ctx.failures.end() ? &failure->second : nullptr, step_state);
      auto notice = ui::div()
                        .w_full()
                        .pl(look.px(56))
                        .pr(ui::rems(1))
                        .flex_row()
                        .items_center()
                        .gap(ui::rems(0.5f))
                        .font_family("Inter")
                        .text_size(look.px(12))
                        .text_color(hsla(c.fg_faint()));
      // Why a log could not be loaded is read whole, on more lines in a narrow pane.
      notice = failed ? std::move(notice).min_h(look.px(28)).py(look.px(5)).child(ui::AnyElement(
                            ui::div().flex_1().min_w(ui::px(0)).child(ui::text(std::move(text)).whitespace_normal())))
                      : std::move(notice).h(look.px(28)).child(ui::AnyElement(
                            ui::div().min_w(ui::px(0)).truncate().whitespace_nowrap().child(ui::text(std::move(text)))));
      if (failed)
        notice = std::move(notice).child(ui::AnyElement(
            ui::kit::button(fmt::format("pr-checks-log-retry-{}-{}", job.id,
                                        row.step < job.steps.size() ? job.steps[row.step].number : 0), "Retry")
                .size(ui::kit::ButtonSize::XSmall)
                .cursor(ui::Cursor::PointingHand)
                .on_click(on_pane(weak, [id = job.id](ChecksPane& p, Cx& pcx) { p.retry_job_log(id, pcx); }))));
      return ui::AnyElement(std::move(notice));
    }
    case LogRow::Kind::JobEnd: return ui::AnyElement(ui::div().w_full().h(look.px(1)).bg(hsla(c.panel_line())));
  }
  return ui::AnyElement(ui::div());
}

// Wraps an item of the log list with the sideways wheel and chooses between a row and the blank
// tail, which is the item just past the last row. `scroll` is shared with the pane, so a turn of
// the wheel is seen by the next frame without a new context.
ui::AnyElement ChecksPane::build_log_row(const LogRowContext& ctx, std::size_t index, std::shared_ptr<float> scroll,
                                        const Weak& weak, float scroll_max, ui::App& app) {
  const float z = Look(app).z;
  return ui::AnyElement(ui::div()
                            .w_full()
                            .on_scroll_wheel([weak, scroll, scroll_max, z](const ui::ScrollWheelEvent& e,
                                                                           ui::Window& w, ui::App& a) {
                              const ui::Point d = e.delta.pixels(20.0f * z);
                              float dx = d.x;
                              // A turn without a sideways part goes on to the list and scrolls it
                              // up or down, unless Shift is held, which makes the vertical part
                              // count as sideways.
                              if (dx == 0) {
                                if (!e.modifiers.shift) return;
                                dx = d.y;
                              }
                              // The position is kept before zoom, so the pixels are divided by it:
                              // at zoom 2 a delta of -40 moves the lines by 20.
                              const float next = std::clamp(*scroll - dx / z, 0.0f, scroll_max);
                              // Stopped even when the lines are at their end already, so that a
                              // sideways turn does not start moving the list instead.
                              w.stop_propagation();
                              if (next == *scroll) return;
                              *scroll = next;
                              (void)weak.update(a, [](ChecksPane&, Cx& pcx) { pcx.notify(); });
                            })
                            .child(ctx.rows && index >= ctx.rows->size() ? render_log_tail(ctx)
                                                                         : render_log_row(ctx, index, weak, app)));
}

// The blank item after the last row while a re-run's failure line shows: it gives rows that all
// fit in the view the room to scroll up by that line's height, so they stay under the pointer.
ui::AnyElement ChecksPane::render_log_tail(const LogRowContext& ctx) {
  // Not scaled by the zoom: the height was worked out from the measured line and the list's own
  // heights, which are pixels as drawn.
  return ui::AnyElement(ui::div().id("pr-checks-log-tail").h(ui::px(ctx.tail_space)));
}


// When the failure line appears above the list it pushes the rows down by its height; scrolling
// the list by the same amount keeps them where they were. `rerun_line_scrolled_` holds what has
// been scrolled for the line so far, so each frame adds just the rest, and all of it is taken back
// when the line goes.
void ChecksPane::keep_rows_under_rerun_error(Cx& cx) {
  if (!state_.rerun_error) *rerun_line_height_ = 0.0f;
  const float wanted = *rerun_line_height_;
  const std::size_t rows = log_rows_->size();
  if (wanted > 0.0f && !tail_in_list_) {
    // Rows that fit in the view have nothing to scroll by: the blank row gives them that room.
    tail_space_ = wanted + std::max(0.0f, log_list_.viewport_height() - log_list_.content_height());
    log_list_.splice({rows, rows}, 1);
    tail_in_list_ = true;
    tail_tries_ = 0;
  }
  const float delta = wanted - rerun_line_scrolled_;
  if (std::abs(delta) >= 0.5f) {
    // The distance really moved is added up, not the one asked for, since the list may stop short
    // at its end. What is missing stays in the difference and is tried again.
    const float before = log_list_.scroll_top_px();
    log_list_.scroll_by(delta);
    rerun_line_scrolled_ += log_list_.scroll_top_px() - before;
    // The blank row counts at a guessed height until it is laid out: the rest is scrolled once it is.
    if (wanted > 0.0f && std::abs(wanted - rerun_line_scrolled_) >= 0.5f && tail_tries_ < 3) {
      // At most three more frames are asked for after the tail goes in, so a list that cannot
      // reach the wanted place does not repaint for ever. The repaint is deferred because this
      // runs in the middle of one.
      ++tail_tries_;
      cx.app().defer([weak = cx.weak_view()](ui::App& a) { (void)weak.update(a, [](ChecksPane&, Cx& pcx) { pcx.notify(); }); });
    }
  }
  if (wanted == 0.0f) {
    // Whatever the user scrolled since, the line's share is given back.
    rerun_line_scrolled_ = 0.0f;
    // Taken out after the scroll has been given back. The count is looked at first, so that a list
    // that no longer has the extra item is not asked to drop it.
    if (tail_in_list_) {
      if (log_list_.item_count() > rows) log_list_.splice({rows, rows + 1}, 0);
      tail_in_list_ = false;
    }
  }
}

// Draws the header, the failure line and the selected run's log. Widths and heights measured while
// drawing are known only afterwards, so several parts use the last frame's figures and ask for
// another frame when these turn out different.
ui::AnyElement ChecksPane::render_run_side(const records::ChecksView& view, ui::Window&, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  auto side = ui::div().id("pr-checks-run").flex_col().flex_1().flex_basis(ui::px(0)).min_w(ui::px(0)).h_full();
  const records::CheckWorkflowRun* run = state_.selected();
  if (!run)
    return ui::AnyElement(std::move(side).child(ui::render_pane_message(
        cx.app(), "pr-checks-pick",
        view.supported ? "Pick a check on the left to open its page." : "GitLab pipelines open on GitLab: pick it on the left.")));
  side = std::move(side).child(render_run_header(view, *run, cx));
  // Comes before the list is built, so that the scroll for the failure line takes effect in this
  // frame.
  keep_rows_under_rerun_error(cx);
  if (state_.rerun_error) {
    // Measured as drawn; the next frame scrolls the rows by what the line took.
    auto measure = ui::canvas([height = rerun_line_height_, weak = cx.weak_view()](ui::Bounds b, ui::Window&, ui::App& a) {
                     // The box's bottom border lies outside what the measure fills.
                     const float taken = b.size.height + 1.0f;
                     // An unchanged height asks for no repaint; otherwise each frame would call
                     // for the next without end.
                     if (taken == *height) return;
                     *height = taken;
                     a.defer([weak](ui::App& aa) { (void)weak.update(aa, [](ChecksPane&, Cx& pcx) { pcx.notify(); }); });
                   })
                       .absolute()
                       .top(ui::px(0))
                       .left(ui::px(0))
                       .size_full();
    side = std::move(side).child(ui::AnyElement(ui::div()
                                                    .id("pr-checks-rerun-error")
                                                    .relative()
                                                    .flex_none()
                                                    .py(ui::rems(0.5f))
                                                    .px(ui::rems(1))
                                                    .border_b(1)
                                                    .border_color(hsla(c.panel_line()))
                                                    .text_size(look.px(12))
                                                    .text_color(hsla(c.danger()))
                                                    .child(ui::text(*state_.rerun_error).whitespace_normal())
                                                    .child(ui::AnyElement(std::move(measure)))));
  }
  if (run->jobs.empty())
    return ui::AnyElement(std::move(side).child(ui::render_pane_message(cx.app(), "pr-checks-no-jobs", "This run has no jobs yet.")));
  // Without any text there is nothing to scroll sideways, so the font need not be measured. Ten
  // characters are measured and averaged at size 12, the size of the rows before zoom.
  if (log_widest_chars_ > 0) {
    // Counted characters reach the end of a line only at the font's own width.
    ui::Font mono;
    mono.family = kMono;
    constexpr std::string_view kSample = "0000000000";
    if (const float w = cx.app().text_system().line_width(kSample, mono, 12); w > 0)
      log_char_width_ = w / static_cast<float>(kSample.size());
  }
  // Kept for `reveal_match_sideways`, which runs on a key press and not while drawing. It is set,
  // like the character width, before the scroll limit is worked out from both.
  log_zoom_ = look.z;
  log_scroll_max_ = measure_log_scroll_max(look.z);
  *log_scroll_x_ = std::min(*log_scroll_x_, log_scroll_max_);
  // Made after the sideways position has been held to its limit, because the context copies the
  // position for the rows to draw with.
  auto ctx = build_row_context(*run);
  const Weak weak = cx.weak_view();
  auto scroll = log_scroll_x_;
  const float scroll_max = log_scroll_max_;
  const auto row_of = [ctx, weak, scroll, scroll_max](std::size_t i, ui::Window&, ui::App& app) {
    return build_log_row(*ctx, i, scroll, weak, scroll_max, app);
  };
  auto list = ui::list(log_list_, row_of).id("pr-checks-log-list").min_h(ui::px(0));
  // With a bar for the sideways scroll, the list is as tall as its rows (the pane's height at
  // most) so that the bar sits right under the last line, not at the pane's foot.
  const bool sideways = scroll_max > 0;
  const float rows_height = log_list_.content_height();
  // Without the sideways bar the list simply fills the pane; with it, the last known height of the
  // rows is the basis, and shrinking keeps it within the pane.
  if (sideways) list.flex_grow(0).flex_shrink(1).flex_basis(ui::px(rows_height));
  else list.flex_1().flex_basis(ui::px(0));
  auto lines = ui::div()
                   .relative()
                   .flex_col()
                   .flex_1()
                   .flex_basis(ui::px(0))
                   .min_h(ui::px(0))
                   .overflow_hidden()
                   .child(ui::AnyElement(std::move(list)))
                   .child(ui::AnyElement(
                       ui::canvas([bounds = log_view_bounds_, state = log_list_, sideways, rows_height, weak](
                                      ui::Bounds b, ui::Window&, ui::App& app) {
                         *bounds = b;
                         // Rows measured in this frame may change how tall they are together: the
                         // list takes that height in the next frame, where it shows.
                         const float now = state.content_height();
                         // Both heights are capped at the view before they are compared. In a view
                         // of 500, rows growing from 800 to 900 change nothing on the screen and
                         // ask for no frame; growing from 300 to 340 does. Differences up to half
                         // a pixel are ignored.
                         if (sideways && std::min(now, b.size.height) != std::min(rows_height, b.size.height) &&
                             std::abs(now - rows_height) > 0.5f)
                           app.defer([weak](ui::App& a) { (void)weak.update(a, [](ChecksPane&, Cx& pcx) { pcx.notify(); }); });
                       }).absolute().inset(ui::px(0))))
                   // A long log shows where in it one is, and its thumb drags to any line; it
                   // stops above the sideways bar, which keeps its own corner.
                   .child(ui::AnyElement(ui::div().absolute().top(ui::px(0)).right(ui::px(0)).bottom(ui::px(sideways ? ui::kit::scrollbar_thickness(cx.app()) : 0.0f)).flex_row().child(
                       ui::kit::Scrollbar("pr-checks-log-scrollbar", ui::kit::ScrollSource::list(log_list_)))));
  // Lines longer than the list is wide say so with a bar under them, which moves them as the
  // sideways wheel does.
  if (sideways) {
    // The bar works in pixels as drawn while the position is kept before zoom, so the functions
    // below multiply on the way out and divide on the way in: at zoom 2 a position of 50 is shown
    // as 100, and a drag to 100 sets 50.
    const float z = look.z;
    ui::kit::ScrollSource source{
        [scroll, z] { return *scroll * z; }, [scroll_max, z] { return scroll_max * z; },
        [bounds = log_view_bounds_] { return bounds->size.width; },
        [scroll, scroll_max, z, weak, app = &cx.app()](float v) {
          const float next = std::clamp(v / z, 0.0f, scroll_max);
          if (next == *scroll) return;
          *scroll = next;
          (void)weak.update(*app, [](ChecksPane&, Cx& pcx) { pcx.notify(); });
        }};
    lines = std::move(lines).child(ui::AnyElement(ui::div().flex_none().w_full().child(
        ui::AnyElement(ui::kit::Scrollbar("pr-checks-log-hscroll", std::move(source), false)))));
  }
  return ui::AnyElement(std::move(side).child(ui::AnyElement(std::move(lines))));
}

}  // namespace views::pages::pull_checks

namespace state::pull_checks {

// Turns the records' flat rows into those of the pane's tree, one for one and in the same order.
// The indices carry over unchanged, so the result has to be read beside the same `view`, as
// `render_tree` does by copying its runs and other checks into the context. A folded run gives its
// header row alone.
std::vector<views::pages::pull_checks::ChecksTreeRow> build_tree_rows(const records::ChecksView& view,
                                                                      const std::set<std::uint64_t>& collapsed) {
  using views::pages::pull_checks::ChecksTreeRow;
  using Row = records::CheckRow;
  const auto flat = view.flatten_rows(collapsed);
  std::vector<ChecksTreeRow> rows;
  rows.reserve(flat.size());
  for (const Row& row : flat) {
    switch (row.kind) {
      case Row::Kind::run_header: rows.push_back({ChecksTreeRow::Kind::Run, row.run, 0, row.expanded}); break;
      case Row::Kind::job: rows.push_back({ChecksTreeRow::Kind::Job, row.run, row.index, false}); break;
      case Row::Kind::others_header: rows.push_back({ChecksTreeRow::Kind::OtherHeader, 0, 0, false}); break;
      case Row::Kind::other_check: rows.push_back({ChecksTreeRow::Kind::Other, 0, row.index, false}); break;
    }
  }
  return rows;
}

}  // namespace state::pull_checks
