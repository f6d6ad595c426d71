#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "theme/theme.hpp"
#include "ui/testing.hpp"
#include "views/blocks/look.hpp"
#include "views/pages/pull_checks/checks_pane.hpp"

namespace {

namespace pc = state::pull_checks;
namespace vc = views::pages::pull_checks;
using records::CheckLogLine;
using records::CheckLogLineKind;
using records::CheckState;

CheckLogLine line(std::uint32_t n, std::string text, CheckLogLineKind kind = CheckLogLineKind::Plain,
                  std::optional<std::uint32_t> group = std::nullopt) {
  CheckLogLine l;
  l.n = n;
  l.text = std::move(text);
  l.kind = kind;
  l.group = group;
  return l;
}

TEST(CheckText, ElapsedTimesEventsAndLinks) {
  struct Case {
    std::optional<std::int64_t> start;
    bool finished;
    std::optional<std::int64_t> end;
    std::int64_t now;
    std::optional<std::string> want;
  };
  const std::vector<Case> cases = {
      {std::nullopt, true, 5000, 9000, std::nullopt},
      {0, true, 59'999, 0, "59s"},
      {0, true, 60'000, 0, "1m 0s"},
      {0, true, 3'600'000, 0, "1h 0m"},
      {0, true, 3'725'000, 0, "1h 2m"},
      {10'000, true, 5'000, 0, "0s"},
      // A running run counts to now even when it has an update time.
      {0, false, 1'000, 125'000, "2m 5s"},
      {0, true, std::nullopt, 7'000, "7s"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pc::format_elapsed(c.start, c.finished, c.end, c.now), c.want) << c.want.value_or("none");

  records::CheckWorkflowRun run;
  run.event = "pull_request_target";
  for (auto [attempt, want] : std::vector<std::pair<std::uint32_t, std::string>>{
           {0, "pull request target"}, {1, "pull request target"}, {3, "pull request target \u00b7 attempt 3"}}) {
    run.attempt = attempt;
    EXPECT_EQ(pc::describe_run_event(run), want);
  }
  EXPECT_EQ(pc::line_link("https://github.com/a/b/actions/runs/1/job/2", 3, 17),
            "https://github.com/a/b/actions/runs/1/job/2#step:3:17");
}

TEST(CheckText, LineNumberWidthGroupsAndVisibleLines) {
  std::vector<CheckLogLine> nine;
  for (std::uint32_t n = 1; n <= 9; ++n) nine.push_back(line(n, "x"));
  EXPECT_EQ(pc::line_number_width(nine), 1u);
  nine.push_back(line(10, "x"));
  EXPECT_EQ(pc::line_number_width(nine), 2u);
  EXPECT_EQ(pc::line_number_width({line(0, "a"), line(0, "b")}), 1u);
  EXPECT_EQ(pc::line_number_width({}), 1u);

  // Headers at lines 0 (5 lines) and 2 (1 line): lines 1 to 5 are the outer header's reach, of
  // which line 3 is the inner group's; line 6 is after both groups, although the inner group
  // took one of the outer header's five.
  const std::vector<CheckLogLine> lines = {
      line(100, "outer", CheckLogLineKind::Group, 5), line(101, "a"), line(102, "inner", CheckLogLineKind::Group, 1),
      line(103, "b"), line(104, "c"), line(105, "d"), line(106, "e"), line(107, "after"),
      line(108, "empty group", CheckLogLineKind::Group, 0), line(109, "last", CheckLogLineKind::Group, 3)};
  EXPECT_EQ(pc::visible_lines(lines, {}), (std::vector<std::size_t>{0, 6, 7, 8, 9}));
  EXPECT_EQ(pc::visible_lines(lines, {100}), (std::vector<std::size_t>{0, 1, 2, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(pc::visible_lines(lines, {100, 102}), (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(pc::groups_holding_lines(lines, {3, 4, 6, 7, 99}), (std::set<std::uint32_t>{100, 102}));
  EXPECT_TRUE(pc::groups_holding_lines(lines, {0}).empty());
  EXPECT_TRUE(pc::groups_holding_lines(lines, {6}).empty());
  EXPECT_TRUE(pc::group_holds_any(lines, 0, {5}));
  EXPECT_TRUE(pc::group_holds_any(lines, 0, {3, 6}));
  EXPECT_FALSE(pc::group_holds_any(lines, 0, {6, 7}));
  EXPECT_FALSE(pc::group_holds_any(lines, 8, {9}));  // a count of 0 reaches nothing

  // A (3), B, C (1), D, E: A reaches B, C and D, of which C takes D; E is in no group, so folding
  // A leaves it shown, and opening only C shows D.
  const std::vector<CheckLogLine> nested = {line(1, "A", CheckLogLineKind::Group, 3), line(2, "B"),
                                            line(3, "C", CheckLogLineKind::Group, 1), line(4, "D"), line(5, "E"),
                                            line(6, "F")};
  EXPECT_EQ(pc::visible_lines(nested, {}), (std::vector<std::size_t>{0, 4, 5}));
  EXPECT_EQ(pc::visible_lines(nested, {3}), (std::vector<std::size_t>{0, 3, 4, 5}));
  EXPECT_EQ(pc::groups_holding_lines(nested, {1, 3, 4}), (std::set<std::uint32_t>{1, 3}));
  // A header's caret shows open for a match anywhere in the lines its count reaches, C's included,
  // and for none past them.
  EXPECT_TRUE(pc::group_holds_any(nested, 0, {2}));
  EXPECT_FALSE(pc::group_holds_any(nested, 0, {4}));
  EXPECT_TRUE(pc::group_holds_any(nested, 0, {1, 5}));
  EXPECT_TRUE(pc::group_holds_any(nested, 0, {3, 5}));
  EXPECT_FALSE(pc::group_holds_any(nested, 0, {0, 4}));
  EXPECT_TRUE(pc::group_holds_any(nested, 2, {3}));
  EXPECT_FALSE(pc::group_holds_any(nested, 1, {2}));  // not a header
}

TEST(CheckText, SearchesFindEveryCaseWithoutOverlaps) {
  using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;
  EXPECT_EQ(pc::find_matches("an err and an Err", "ERR"), (Ranges{{3, 6}, {14, 17}}));
  EXPECT_EQ(pc::find_matches("aaaa", "aa"), (Ranges{{0, 2}, {2, 4}}));
  EXPECT_TRUE(pc::find_matches("text", "").empty());
  EXPECT_EQ(pc::find_matches("\xC3\x89t\xC3\xA9", "\xC3\xA9"), (Ranges{{3, 5}}));  // É is not é

  records::CheckJobLog log;
  log.steps.push_back({1, "Build", {line(1, "compiling"), line(2, "Error: missing semicolon")}, 0});
  log.steps.push_back({2, "Test", {line(3, "ERROR in test"), line(4, "ok")}, 0});
  EXPECT_EQ(pc::find_log_matches(log, "  error "), (std::vector<pc::LogMatch>{{1, 1}, {2, 0}}));
  EXPECT_TRUE(pc::find_log_matches(log, "   ").empty());
  // A search pasted with a no-break or ideographic space at its ends still finds the word.
  EXPECT_EQ(pc::find_log_matches(log, "\u00a0error\u3000"), (std::vector<pc::LogMatch>{{1, 1}, {2, 0}}));
  EXPECT_TRUE(pc::find_log_matches(log, "\u00a0\u2003").empty());
  EXPECT_TRUE(pc::find_log_matches(log, "absent").empty());
  // The lowered copy finds the same lines, once per line, and nothing across two lines.
  log.steps[1].lines.push_back(line(5, "error error error"));
  const auto lowered = pc::lower_log(log);
  for (const char* q : {"error", "ERROR in", "ok", " ", "\u00a0error\u3000", "absent", "semicolon", "ing\ne", "nerror"})
    EXPECT_EQ(pc::find_log_matches(lowered, q), pc::find_log_matches(log, q)) << q;
}

TEST(CheckText, NoticesSayWhyAStepShowsNoLines) {
  const std::string failure = "Not found: the log";
  EXPECT_EQ(vc::notice_text(vc::LogNoticeKind::Loading, 0, nullptr, CheckState::Passed), "Reading the log\u2026");
  EXPECT_EQ(vc::notice_text(vc::LogNoticeKind::Failed, 0, &failure, CheckState::Passed), failure);
  EXPECT_EQ(vc::notice_text(vc::LogNoticeKind::Failed, 0, nullptr, CheckState::Passed), "Could not read the log.");
  EXPECT_EQ(vc::notice_text(vc::LogNoticeKind::NoLines, 0, nullptr, CheckState::Queued), "Not started yet.");
  EXPECT_EQ(vc::notice_text(vc::LogNoticeKind::NoLines, 0, nullptr, CheckState::Skipped), "Skipped.");
  EXPECT_EQ(vc::notice_text(vc::LogNoticeKind::NoLines, 0, nullptr, CheckState::Passed), "No output.");
  EXPECT_EQ(vc::notice_text(vc::LogNoticeKind::Dropped, 1200, nullptr, CheckState::Passed),
            "1200 earlier lines are only on GitHub.");
}

// A run of two jobs: "lint" passed (two passed steps), "test" failed in its second step.
records::CheckWorkflowRun sample_run() {
  records::CheckWorkflowRun run;
  run.id = 9;
  run.state = CheckState::Failed;
  records::CheckJob lint;
  lint.id = 1;
  lint.state = CheckState::Passed;
  lint.steps = {{1, "Set up", CheckState::Passed, {}, {}}, {2, "Lint", CheckState::Passed, {}, {}}};
  records::CheckJob test;
  test.id = 2;
  test.state = CheckState::Failed;
  test.steps = {{1, "Set up", CheckState::Passed, {}, {}}, {2, "Test", CheckState::Failed, {}, {}},
                {3, "Upload", CheckState::Skipped, {}, {}}};
  run.jobs = {lint, test};
  return run;
}

std::vector<vc::LogRow::Kind> kinds(const std::vector<vc::LogRow>& rows) {
  std::vector<vc::LogRow::Kind> out;
  for (const auto& r : rows) out.push_back(r.kind);
  return out;
}

TEST(LogRows, TheLogSearchWalksTheLoadedLogsJobByJob) {
  namespace checks = views::tasks::checks;
  records::CheckWorkflowRun run;
  for (std::uint64_t id : {7u, 8u, 9u}) {
    records::CheckJob job;
    job.id = id;
    run.jobs.push_back(job);
  }
  auto loaded = [](std::uint64_t id, std::vector<CheckLogLine> lines) {
    return std::shared_ptr<const records::CheckJobLog>(
        std::make_shared<records::CheckJobLog>(records::CheckJobLog{id, true, true, {{1, "Build", std::move(lines), 0}}}));
  };
  checks::ChecksPaneState pane;
  pane.job_logs[7] = loaded(7, {line(1, "error one"), line(2, "fine"), line(3, "Error two")});
  pane.job_logs[8] = checks::LogLoading{};  // asked for, not here yet: nothing to search
  pane.job_logs[9] = loaded(9, {line(1, "an ERROR")});
  vc::LogMatchWalk walk{run.jobs, &pane, "error", {}, 0, {}, 0};
  std::vector<std::pair<std::uint64_t, std::size_t>> got;
  while (const auto m = vc::iterate_log_matches(walk)) got.emplace_back(m->first, m->second.line);
  EXPECT_EQ(got, (std::vector<std::pair<std::uint64_t, std::size_t>>{{7, 0}, {7, 2}, {9, 0}}));
  EXPECT_FALSE(vc::iterate_log_matches(walk));
}

TEST(LogRows, FailedJobsAndStepsOpenAndNoticesStandForMissingLines) {
  using K = vc::LogRow::Kind;
  namespace checks = views::tasks::checks;
  const auto run = sample_run();
  checks::ChecksPaneState pane;
  // Nothing fetched yet: the failed job and its failed step are open, the log is being read.
  auto rows = vc::build_log_rows(run, pane, {});
  EXPECT_EQ(kinds(rows), (std::vector<K>{K::JobHeader, K::JobEnd, K::JobHeader, K::Step, K::Step, K::Notice, K::Step,
                                         K::JobEnd}));
  EXPECT_EQ(rows[5].notice, vc::LogNoticeKind::Loading);

  pane.job_logs[2] = std::string("Bad gateway");
  rows = vc::build_log_rows(run, pane, {});
  EXPECT_EQ(rows[5].notice, vc::LogNoticeKind::Failed);

  auto log = std::make_shared<records::CheckJobLog>();
  log->job_id = 2;
  log->available = true;
  log->complete = true;
  log->steps.push_back({2, "Test", {line(10, "group", CheckLogLineKind::Group, 2), line(11, "in group"),
                                    line(12, "hidden match"), line(13, "Error: b\u00f6\u00f6m", CheckLogLineKind::Error)}, 40});
  pane.job_logs[2] = std::shared_ptr<const records::CheckJobLog>(log);
  rows = vc::build_log_rows(run, pane, {});
  // The dropped lines' notice, then the header and the line after the closed group.
  ASSERT_EQ(kinds(rows), (std::vector<K>{K::JobHeader, K::JobEnd, K::JobHeader, K::Step, K::Step, K::Notice, K::Line,
                                         K::Line, K::Step, K::JobEnd}));
  EXPECT_EQ(rows[5].notice, vc::LogNoticeKind::Dropped);
  EXPECT_EQ(rows[5].count, 40u);
  EXPECT_EQ(rows[6].line, 0u);
  EXPECT_EQ(rows[7].line, 3u);
  // A line row counts its characters, not its bytes; a row of another kind has none.
  EXPECT_EQ(vc::ChecksPane::log_line_char_count(rows[7], pane, run), 11u);
  EXPECT_EQ(vc::ChecksPane::log_line_char_count(rows[5], pane, run), std::nullopt);

  // A search match inside the group opens it; one in a passed step opens that step.
  pane.job_logs[1] = std::make_shared<const records::CheckJobLog>(records::CheckJobLog{1, true, true, {}});
  const auto found = vc::collect_log_matches(run, pane, "hidden");
  ASSERT_EQ(found.all.size(), 1u);
  rows = vc::build_log_rows(run, pane, found);
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r.kind == K::Line; }), 4);

  // The user's choices win: the failed step closed, the passed job opened on a step with no entry.
  pane.step_open[{2, 2}] = false;
  pane.job_open[1] = true;
  rows = vc::build_log_rows(run, pane, {});
  EXPECT_EQ(kinds(rows), (std::vector<K>{K::JobHeader, K::Step, K::Step, K::JobEnd, K::JobHeader, K::Step, K::Step,
                                         K::Step, K::JobEnd}));

  // A step whose log has no lines says so by the step's state; the note about lines the host left
  // out stands only above lines.
  pane.step_open.clear();
  pane.job_logs[2] = std::make_shared<const records::CheckJobLog>(
      records::CheckJobLog{2, true, true, {{2, "Test", {}, 40}}});
  rows = vc::build_log_rows(run, pane, {});
  ASSERT_EQ(kinds(rows), (std::vector<K>{K::JobHeader, K::Step, K::Step, K::JobEnd, K::JobHeader, K::Step, K::Step,
                                         K::Notice, K::Step, K::JobEnd}));
  EXPECT_EQ(rows[7].notice, vc::LogNoticeKind::NoLines);
  EXPECT_EQ(vc::notice_text(rows[7].notice, rows[7].count, nullptr, CheckState::Failed), "No output.");

  // A log the forge no longer keeps.
  pane.step_open.clear();
  pane.job_logs[2] = std::make_shared<const records::CheckJobLog>(records::CheckJobLog{2, true, false, {}});
  rows = vc::build_log_rows(run, pane, {});
  EXPECT_EQ(rows[7].notice, vc::LogNoticeKind::Expired);
}

TEST(LogRows, ADiffSplicesOnlyTheRowsThatChanged) {
  using K = vc::LogRow::Kind;
  auto row = [](K k, std::uint32_t job, std::uint32_t l = 0) {
    vc::LogRow r;
    r.kind = k;
    r.job = job;
    r.line = l;
    return r;
  };
  const std::vector<vc::LogRow> before = {row(K::JobHeader, 0), row(K::JobEnd, 0), row(K::JobHeader, 1), row(K::JobEnd, 1)};
  std::vector<vc::LogRow> after = before;
  EXPECT_FALSE(vc::list_change_range(before, after).has_value());
  after.insert(after.begin() + 1, {row(K::Line, 0, 0), row(K::Line, 0, 1)});
  auto splice = vc::list_change_range(before, after);
  ASSERT_TRUE(splice);
  EXPECT_EQ(splice->old_range.start, 1u);
  EXPECT_EQ(splice->old_range.end, 1u);
  EXPECT_EQ(splice->count, 2u);
  splice = vc::list_change_range(after, before);
  ASSERT_TRUE(splice);
  EXPECT_EQ(splice->old_range.start, 1u);
  EXPECT_EQ(splice->old_range.end, 3u);
  EXPECT_EQ(splice->count, 0u);
  splice = vc::list_change_range({}, before);
  ASSERT_TRUE(splice);
  EXPECT_EQ(splice->count, 4u);
}

class LogColours : public ::testing::Test {
 protected:
  ui::harness::TestApp t;
  ui::App& app() { return t.app(); }
};

// A log's sixteen colours are the dark terminal palette, whatever theme the window wears.
TEST_F(LogColours, PaletteIndexesKeepTheDarkTerminalColoursUnderALightTheme) {
  theme::ThemeSetting light;
  light.mode.kind = records::ThemeMode::Kind::Light;
  theme::install_setting(app(), light, false);
  const std::pair<std::uint8_t, std::uint32_t> palette[] = {
      {0, 0x929292}, {1, 0xe27373}, {2, 0x94b979}, {4, 0x97bedc}, {9, 0xffa1a1}, {15, 0xffffff}};
  for (const auto& [i, rgb] : palette)
    EXPECT_EQ(vc::resolve_log_color(app(), records::CheckLogColor(i)), ui::rgb(rgb)) << int(i);
}

TEST_F(LogColours, SpansBecomeRunsAndSearchMarksLieOverThem) {
  const views::ui::Look look(app());
  const auto& c = look.c();
  const auto ansi = [&](std::size_t i) {
    const auto& e = c.ansi(i);
    return ui::to_hsla(ui::Rgba{e.x, e.y, e.z, e.a});
  };
  for (const std::uint8_t i : {0, 1, 9, 15})
    EXPECT_EQ(vc::resolve_log_color(app(), records::CheckLogColor(i)), ansi(i)) << int(i);
  EXPECT_EQ(vc::resolve_log_color(app(), records::CheckLogColor(std::string("#ff0000"))), ui::rgb(0xff0000));
  EXPECT_EQ(vc::resolve_log_color(app(), records::CheckLogColor(std::string("#1A2b3C"))), ui::rgb(0x1a2b3c));
  EXPECT_FALSE(vc::resolve_log_color(app(), std::nullopt).has_value());
  for (const std::uint8_t i : {16, 200, 255})
    EXPECT_FALSE(vc::resolve_log_color(app(), records::CheckLogColor(i)).has_value()) << int(i);
  for (const char* none : {"red", "#ff00", "#abc", "1a2b3c", "12", "", "#ff00zz"})
    EXPECT_FALSE(vc::resolve_log_color(app(), records::CheckLogColor(std::string(none))).has_value()) << none;

  const ui::Hsla base = views::ui::hsla(c.fg_muted());
  const ui::FontWeight normal{};
  CheckLogLine l = line(1, "abcd");
  l.spans = std::vector<records::CheckLogSpan>{{"ab", records::CheckLogColor(std::uint8_t{1}), {}, true, false, false, false},
                                               {"cd", {}, {}, false, false, false, false}};
  auto runs = vc::log_line_runs(app(), l, "", 0.25f, base, normal);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].len, 2u);
  EXPECT_EQ(runs[0].color, ansi(1));
  EXPECT_EQ(runs[0].font.weight.value, 700);
  EXPECT_EQ(runs[1].color, base);
  EXPECT_EQ(runs[1].font.weight.value, 400);

  // Dim: no colour takes fg-subtle, a colour keeps 70 % of its opacity.
  l.spans = std::vector<records::CheckLogSpan>{{"ab", {}, {}, false, true, false, false},
                                               {"cd", records::CheckLogColor(std::string("#ff0000")), {}, false, true, false, false}};
  runs = vc::log_line_runs(app(), l, "", 0.25f, base, normal);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].color, views::ui::hsla(c.fg_subtle()));
  EXPECT_FLOAT_EQ(runs[1].color.a, 0.7f);

  // A mark inside a bold red span keeps bold and red with the match background; a mark over
  // plain text changes only the background. The current match is stronger.
  l.text = "redplain";
  l.spans = std::vector<records::CheckLogSpan>{{"red", records::CheckLogColor(std::string("#ff0000")), {}, true, false, false, false}};
  runs = vc::log_line_runs(app(), l, "dp", 0.55f, base, normal);
  ASSERT_EQ(runs.size(), 4u);  // "re", "d" (marked), "p" (marked), "lain"
  EXPECT_EQ(runs[1].len, 1u);
  EXPECT_EQ(runs[1].color, ui::rgb(0xff0000));
  EXPECT_EQ(runs[1].font.weight.value, 700);
  ASSERT_TRUE(runs[1].background);
  EXPECT_FLOAT_EQ(runs[1].background->a, views::ui::hsla(c.warning()).a * 0.55f);
  EXPECT_EQ(runs[2].color, base);
  ASSERT_TRUE(runs[2].background);
  EXPECT_FALSE(runs[3].background.has_value());

  // A span running past the text's end is left out; the others stay.
  l.text = "ab";
  l.spans = std::vector<records::CheckLogSpan>{{"a", {}, {}, true, false, false, false}, {"bcd", {}, {}, true, false, false, false}};
  runs = vc::log_line_runs(app(), l, "", 0.25f, base, normal);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].font.weight.value, 700);
  EXPECT_EQ(runs[1].font.weight.value, 400);
}

// Which jobs show unfolded and which logs count as final: the user's choice first, then the job's
// state, for every job of the run and nothing else.
TEST(ChecksJobLists, OpenJobsFollowTheChoiceThenTheStateAndFinishedJobsAreTheSettledOnes) {
  auto job = [](std::uint64_t id, CheckState state) {
    records::CheckJob j;
    j.id = id;
    j.state = state;
    return j;
  };
  const std::vector<records::CheckJob> jobs = {job(7, CheckState::Failed), job(8, CheckState::Passed),
                                               job(9, CheckState::Cancelled), job(10, CheckState::Running)};
  struct Case {
    std::map<std::uint64_t, bool> open;
    std::vector<std::uint64_t> want;
  };
  const std::vector<Case> cases = {
      {{}, {7, 9}},
      {{{7, false}}, {9}},
      {{{8, true}}, {7, 8, 9}},
      {{{10, true}, {9, false}, {42, true}}, {7, 10}},
  };
  for (const auto& c : cases) EXPECT_EQ(vc::ChecksPane::open_job_ids(jobs, c.open), c.want);

  records::ChecksView view;
  view.runs.resize(2);
  view.runs[0].jobs = {job(1, CheckState::Queued), job(2, CheckState::Running)};
  EXPECT_TRUE(vc::ChecksPane::finished_job_ids(view).empty());
  view.runs[1].jobs = {job(3, CheckState::Skipped), job(4, CheckState::Queued), job(5, CheckState::Failed)};
  view.runs[0].jobs.push_back(job(6, CheckState::Passed));
  EXPECT_EQ(vc::ChecksPane::finished_job_ids(view), (std::vector<std::uint64_t>{6, 3, 5}));
}

}  // namespace
