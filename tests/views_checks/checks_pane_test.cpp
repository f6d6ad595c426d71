/*
 * Checks the state behind the checks pane, in two halves. The first calls the functions on a plain
 * `ChecksPaneState`: answers and errors are applied to it, and clicks change its selection and
 * folds, often returning whether the shown run changed or the list should go to its top. The
 * second opens a small view on a fake host through `Fixture` and exercises loading, rerunning and
 * polling. Requests there are answered later, so a test starts them in `act` and then runs the
 * harness until the state or the number of requests shows that they are through.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "support/fake_host.hpp"
#include "views/view_harness.hpp"
#include "views/pages/pull_checks/checks_state.hpp"

namespace {

using records::CheckState;
using test_support::Response;
namespace checks = views::tasks::checks;

records::CheckJob job(std::uint64_t id, CheckState state, std::vector<records::CheckStep> steps = {}) {
  records::CheckJob j;
  j.id = id;
  j.name = fmt::format("job {}", id);
  j.state = state;
  j.steps = std::move(steps);
  return j;
}

// The run's state is given apart from its jobs' states and not derived from them, so a test can
// build a passed run that still has a queued job.
records::CheckWorkflowRun run(std::uint64_t id, CheckState state, std::vector<records::CheckJob> jobs) {
  records::CheckWorkflowRun r;
  r.id = id;
  r.workflow = fmt::format("run {}", id);
  r.state = state;
  r.jobs = std::move(jobs);
  return r;
}

records::ChecksView view_of(std::vector<records::CheckWorkflowRun> runs, std::vector<records::PullRequestCheck> others = {}) {
  records::ChecksView v;
  v.supported = true;
  v.runs = std::move(runs);
  v.others = std::move(others);
  return v;
}

// Returns the ticks, out of 1 to 36, at which the pane would ask again. 36 ticks cover three of
// the slow rounds, enough to tell a repeated refresh from a single one.
std::vector<std::uint32_t> refreshing_ticks(const checks::ChecksPaneState& pane) {
  std::vector<std::uint32_t> out;
  for (std::uint32_t tick = 1; tick <= 36; ++tick)
    if (checks::poll_wants_refresh(pane, tick)) out.push_back(tick);
  return out;
}

TEST(ChecksPane, PollingRefreshesWhileSomethingRunsElseOnceAMinute) {
  std::vector<std::uint32_t> every;
  for (std::uint32_t t = 1; t <= 36; ++t) every.push_back(t);
  // The slow pace is every twelfth tick, which is once a minute when a tick takes five seconds.
  const std::vector<std::uint32_t> minutely = {12, 24, 36};
  records::PullRequestCheck queued_other;
  queued_other.name = "deploy preview";
  queued_other.state = CheckState::Queued;
  struct Case {
    const char* name;
    checks::ChecksLoad checks;
    std::vector<std::uint32_t> ticks;
  };
  // One queued or running item anywhere is enough for the fast pace: a run, a job inside a run
  // that itself says passed, or a check outside the runs. With nothing loaded or a failure shown
  // the pane still asks, at the slow pace, so it can recover by itself.
  const Case cases[] = {
      {"nothing yet", checks::NotLoaded{}, minutely},
      {"a failure shown", std::string("busy"), minutely},
      {"all passed", view_of({run(1, CheckState::Passed, {job(10, CheckState::Passed)})}), minutely},
      {"a queued job", view_of({run(1, CheckState::Passed, {job(10, CheckState::Passed), job(11, CheckState::Queued)})}), every},
      {"a running run", view_of({run(1, CheckState::Running, {})}), every},
      {"another check queued", view_of({}, {queued_other}), every},
      {"failed and cancelled only", view_of({run(1, CheckState::Failed, {job(10, CheckState::Cancelled)})}), minutely},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    checks::ChecksPaneState pane;
    pane.checks = c.checks;
    EXPECT_EQ(refreshing_ticks(pane), c.ticks);
  }
}

TEST(ChecksPane, AnAnswerKeepsTheSelectedRunOrPicksTheWorstOne) {
  const auto passed = run(1, CheckState::Passed, {job(10, CheckState::Passed)});
  const auto running = run(2, CheckState::Running, {job(20, CheckState::Running)});
  // Job 31 is cancelled and stands before the failed job 32. It is the one selected, so a
  // cancelled job counts as bad just as a cancelled run does.
  const auto failed = run(3, CheckState::Failed, {job(30, CheckState::Passed), job(31, CheckState::Cancelled), job(32, CheckState::Failed)});
  const auto cancelled = run(4, CheckState::Cancelled, {job(40, CheckState::Skipped)});
  struct Case {
    const char* name;
    std::optional<std::uint64_t> selected_run, selected_job;
    std::vector<records::CheckWorkflowRun> runs;
    std::optional<std::uint64_t> run_after, job_after;
  };
  // Failed and cancelled runs rank alike, so the earlier of them wins: run 3 in the first case,
  // run 4 in the second. Run 4 has only a skipped job, so no job is selected with it. The ids 9
  // and 90 are not in the answer, so that selection is dropped and run 2, the running one, is
  // picked.
  const Case cases[] = {
      {"first failed run, its first bad job", {}, {}, {passed, running, failed, cancelled}, 3, 31},
      {"a cancelled run counts as failed", {}, {}, {passed, cancelled, failed}, 4, {}},
      {"else the first running run", {}, {}, {passed, running}, 2, {}},
      {"else the first run", {}, {}, {passed}, 1, {}},
      {"a selection still there is kept", 1, 10, {passed, failed}, 1, 10},
      {"a selection gone is chosen anew", 9, 90, {passed, running}, 2, {}},
      {"no runs clear it", 1, 10, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    checks::ChecksPaneState pane;
    pane.selected_run = c.selected_run;
    pane.selected_job = c.selected_job;
    const auto moved = checks::apply_checks(pane, view_of(c.runs));
    ASSERT_NE(pane.loaded(), nullptr);
    EXPECT_EQ(pane.selected_run, c.run_after);
    EXPECT_EQ(pane.selected_job, c.job_after);
    // Another run shown starts its log unscrolled sideways; the list keeps its place.
    EXPECT_EQ(moved.run_changed, c.run_after != c.selected_run);
    EXPECT_FALSE(moved.to_top);
  }
}

TEST(ChecksPane, AFailedAnswerShowsOnlyWhileNothingIsLoaded) {
  checks::ChecksPaneState pane;
  checks::apply_checks(pane, std::unexpected(core::AppError(core::HostApiError::status(403, "no access to this repository"))));
  ASSERT_TRUE(std::holds_alternative<std::string>(pane.checks));
  EXPECT_EQ(std::get<std::string>(pane.checks), "no access to this repository");
  checks::apply_checks(pane, view_of({run(1, CheckState::Passed, {})}));
  // With runs loaded the error is dropped: the runs and the selection stay, and `checks` does not
  // turn into a message.
  checks::apply_checks(pane, std::unexpected(core::AppError("the server did not answer.")));
  ASSERT_NE(pane.loaded(), nullptr);
  EXPECT_EQ(pane.loaded()->runs.size(), 1u);
  EXPECT_EQ(pane.selected_run, 1u);
}

// A failed checks answer, log or rerun is told in the error's own text, as the host said it.
TEST(ChecksPane, FailuresShowTheErrorsOwnText) {
  // Makes a new `std::unexpected` for each call; it converts to each function's own result type,
  // although these carry different values.
  const auto failure = [] { return std::unexpected(core::AppError(core::HostApiError::status(500, "the forge is down"))); };
  checks::ChecksPaneState pane;
  checks::apply_checks(pane, failure());
  ASSERT_TRUE(std::holds_alternative<std::string>(pane.checks));
  EXPECT_EQ(std::get<std::string>(pane.checks), "the forge is down");
  checks::apply_job_log(pane, 7, failure());
  ASSERT_TRUE(std::holds_alternative<std::string>(pane.job_logs[7]));
  EXPECT_EQ(std::get<std::string>(pane.job_logs[7]), "the forge is down");
  pane.rerunning = true;
  // The flag has to fall on a failure as well as on a success, since a rerun asked for while
  // another is under way is not sent.
  EXPECT_FALSE(checks::apply_rerun_result(pane, failure()));
  EXPECT_FALSE(pane.rerunning);
  EXPECT_EQ(pane.rerun_error, std::optional<std::string>("the forge is down"));
}

TEST(ChecksPane, FinishedJobsLoseTheirIncompleteLogs) {
  auto log = [](std::uint64_t id, bool complete) {
    records::CheckJobLog l;
    l.job_id = id;
    l.complete = complete;
    l.available = true;
    return std::make_shared<const records::CheckJobLog>(l);
  };
  checks::ChecksPaneState pane;
  pane.job_logs[10] = log(10, false);           // finished since: fetched again
  pane.job_logs[11] = log(11, true);            // finished and whole: kept
  pane.job_logs[12] = log(12, false);           // still running: kept
  pane.job_logs[13] = std::string("busy");      // a failure is kept
  pane.job_logs[14] = checks::LogLoading{};     // loading is kept
  pane.job_logs[99] = log(99, false);           // not in the answer: kept
  // Whether a log is dropped depends on its job's own state, not the run's: the run is still
  // running, yet job 10 has passed and loses its incomplete log.
  checks::apply_checks(pane, view_of({run(1, CheckState::Running,
                                          {job(10, CheckState::Passed), job(11, CheckState::Failed), job(12, CheckState::Running),
                                           job(13, CheckState::Passed), job(14, CheckState::Passed)})}));
  // The ids are compared as a list, so this relies on `job_logs` being walked in rising order of
  // id.
  std::vector<std::uint64_t> left;
  for (const auto& [id, _] : pane.job_logs) left.push_back(id);
  EXPECT_EQ(left, (std::vector<std::uint64_t>{11, 12, 13, 14, 99}));
}

TEST(ChecksPane, APendingSelectionWaitsForDataAndNamesARunOrAJob) {
  // By itself this answer selects run 2 and its failed job 21, so a request for run 1 has to move
  // the selection away from that.
  const auto data = view_of({run(1, CheckState::Passed, {job(10, CheckState::Passed)}),
                             run(2, CheckState::Failed, {job(20, CheckState::Passed), job(21, CheckState::Failed)})});
  struct Case {
    const char* name;
    records::CheckSelection request;
    std::optional<std::uint64_t> run_after, job_after;
    bool moved;
  };
  // The list goes to its top just where the request ends on a run without a job. With {1, 21} the
  // job is looked up across all runs, found in run 2, and the run named is ignored; with {1, 77}
  // the job is found nowhere and run 1 is shown without one.
  const Case cases[] = {
      {"a run whose jobs all passed: no job", {1, std::nullopt}, 1, {}, true},
      {"a job of a later run wins over the run", {1, 21}, 2, 21, false},
      {"a run at its first failed job", {2, std::nullopt}, 2, 21, false},
      {"an unknown job falls back on the run", {1, 77}, 1, {}, true},
      {"an unknown run is dropped", {5, std::nullopt}, 2, 21, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    checks::ChecksPaneState pane;
    pane.pending_selection = c.request;
    // Step choices are keyed by job and step number. Reaching job 21 by request must forget the
    // closed step 1 of that job, so that its steps open by their state again, and must leave job
    // 20's choice alone.
    pane.step_open[{21, 1}] = false;
    pane.step_open[{20, 1}] = true;
    EXPECT_FALSE(checks::select_pending_job(pane).to_top);  // nothing loaded: kept for later
    ASSERT_TRUE(pane.pending_selection.has_value());
    // A marker to see whether the search position survives. It is lost only when the request moves
    // from the picked run 2 to run 1.
    pane.current_match = 3;
    // The answer picks run 2 first, then the request applies.
    const auto moved = checks::apply_checks(pane, data);
    EXPECT_FALSE(pane.pending_selection.has_value());
    EXPECT_EQ(pane.selected_run, c.run_after);
    EXPECT_EQ(pane.selected_job, c.job_after);
    EXPECT_EQ(moved.to_top, c.moved);
    EXPECT_EQ(pane.current_match.has_value(), !c.moved);
    // The request for the unknown run 5 also ends at job 21, but by the answer's own pick, which
    // neither opens the job nor clears its step choices.
    if (c.job_after && c.request.run_id != 5) {
      EXPECT_TRUE(pane.job_open.at(*c.job_after));
      EXPECT_FALSE(pane.step_open.contains({*c.job_after, 1}));
      EXPECT_TRUE(pane.step_open.contains({20, 1}));
    }
  }
}

TEST(ChecksPane, RowClicksFoldRunsAndOpenJobsAndSteps) {
  checks::ChecksPaneState pane;
  checks::apply_checks(pane, view_of({run(1, CheckState::Failed, {job(10, CheckState::Failed), job(11, CheckState::Passed)}),
                                      run(2, CheckState::Passed, {job(20, CheckState::Passed)})}));
  ASSERT_EQ(pane.selected_run, 1u);
  const auto& jobs = pane.selected()->jobs;
  // A failed job shows its steps until the user closes it; a passed one the other way round.
  EXPECT_TRUE(checks::is_job_expanded(pane, jobs[0]));
  EXPECT_FALSE(checks::is_job_expanded(pane, jobs[1]));
  // A toggle stores the opposite of what shows now, and from then on the stored choice wins over
  // the job's state: the failed job 10 closes and the passed job 11 opens.
  checks::toggle_job(pane, 10);
  checks::toggle_job(pane, 11);
  EXPECT_FALSE(checks::is_job_expanded(pane, pane.selected()->jobs[0]));
  EXPECT_TRUE(checks::is_job_expanded(pane, pane.selected()->jobs[1]));
  // A job the selected run does not have counts as closed, so its first toggle opens it.
  checks::toggle_job(pane, 77);  // not in the selected run: opened
  EXPECT_TRUE(pane.job_open.at(77));

  records::CheckStep failed_step{1, "test", CheckState::Failed, {}, {}};
  records::CheckStep passed_step{2, "lint", CheckState::Passed, {}, {}};
  EXPECT_TRUE(checks::is_step_expanded(pane, 10, failed_step, false));
  EXPECT_FALSE(checks::is_step_expanded(pane, 10, passed_step, false));
  // The last argument opens a step that has no stored choice, even a passed one.
  EXPECT_TRUE(checks::is_step_expanded(pane, 10, passed_step, true));
  // The last argument here says whether the step shows open now, and the opposite is stored. True
  // therefore closes step 1, and the next line shows that this choice outweighs both the failed
  // state and the opening flag.
  checks::toggle_step(pane, 10, 1, true);
  EXPECT_FALSE(checks::is_step_expanded(pane, 10, failed_step, true));

  // Clicking the selected run folds it, again unfolds it; another run is selected, not folded.
  pane.current_match = 2;
  EXPECT_FALSE(checks::select_run(pane, 1).to_top);
  EXPECT_TRUE(pane.folded_runs.contains(1));
  EXPECT_FALSE(checks::select_run(pane, 1).to_top);
  EXPECT_FALSE(pane.folded_runs.contains(1));
  // Folding and unfolding leave the shown run as it is, so the search position stays valid.
  // Selecting run 2 below replaces the lines it pointed into and clears it.
  EXPECT_EQ(pane.current_match, 2u);
  EXPECT_TRUE(checks::select_run(pane, 2).to_top);
  EXPECT_EQ(pane.selected_run, 2u);
  EXPECT_FALSE(pane.current_match.has_value());
  EXPECT_TRUE(pane.folded_runs.empty());

  // Revealing a job of another run switches the run and opens the job.
  pane.folded_runs.insert(1);
  pane.current_match = 1;
  EXPECT_TRUE(checks::reveal_job(pane, 1, 11).to_top);
  EXPECT_EQ(pane.selected_run, 1u);
  // Revealing opens the job without selecting it, and run 1 stays folded.
  EXPECT_FALSE(pane.selected_job.has_value());
  EXPECT_FALSE(pane.current_match.has_value());
  EXPECT_TRUE(pane.job_open.at(11));
  EXPECT_TRUE(pane.folded_runs.contains(1));

  // A click on a group header opens it, a second click closes it again.
  checks::toggle_log_group(pane, 11, 2, 5);
  // An open group is an entry under its three numbers. Closing removes the entry, unlike jobs and
  // steps, whose choice is kept as true or false.
  EXPECT_TRUE(pane.group_open.contains({11, 2, 5}));
  checks::toggle_log_group(pane, 11, 2, 5);
  EXPECT_TRUE(pane.group_open.empty());
}

// ---- against the host ----

struct Pane {
  checks::ChecksPaneState state;
  // Polling goes on as long as this task is held; putting an empty task in its place ends it.
  ui::Task<> poll;
  int to_top = 0;
  // The loading functions are handed the whole view and not its state, so the view has to give
  // them the state and be told when the list should go to its top.
  checks::ChecksPaneState& checks_pane() { return state; }
  void checks_moved_to_top() { ++to_top; }
  ui::AnyElement render(ui::Window&, ui::Context<Pane>&) { return ui::div().size_full(); }
};

// One failed run with a passed job before a failed one: after loading, run 7001 and job 9002 are
// selected without a click.
constexpr const char* kChecks = R"({"headSha": "4f2a9c1", "supported": true, "canRerun": true, "others": [],
  "runs": [{"id": 7001, "workflow": "CI", "title": "Fix the login redirect", "event": "pull_request", "state": "failed",
            "url": "https://forge.example/runs/7001", "attempt": 1, "jobs": [
    {"id": 9001, "name": "build", "state": "passed", "url": "https://forge.example/jobs/9001", "steps": []},
    {"id": 9002, "name": "test", "state": "failed", "url": "https://forge.example/jobs/9002",
     "steps": [{"number": 1, "name": "Run tests", "state": "failed"}]}]}]})";

constexpr const char* kLog = R"({"jobId": 9002, "complete": true, "available": true, "steps": [
  {"number": 1, "name": "Run tests", "dropped": 0, "lines": [
    {"n": 1, "kind": "plain", "text": "FAIL auth/redirect.test.ts", "depth": 0}]}]})";

struct Fixture {
  // Declared first and so destroyed last, after the window and the view that belong to its app.
  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  ui::View<Pane> view;
  Fixture() {
    // Opening the view sends nothing; this route answers once a test asks. A test that needs
    // another answer registers the same path again, and the later route is the one used.
    h.host.route("GET", "/api/spaces/{space}/pull-requests/{number}/checks", [](auto&) { return Response::json(kChecks); });
    auto [w, v] = h.open<Pane>([](auto&) {
      Pane p;
      // The space and the number become part of each request's path, so the paths counted in the
      // tests must name "web" and 42.
      p.state.space_id = "web";
      p.state.number = 42;
      return p;
    });
    window = w;
    view = v;
  }
  // Runs `f` inside an update of the view. Answers come only once the harness runs, so whatever
  // the call sets at once, such as a loading mark, can be checked right after this returns.
  template <typename F>
  void act(F f) {
    view.update(h.app(), [&](Pane& p, ui::Context<Pane>& cx) { f(p, cx, views::host_api(h.app())); });
  }
  const checks::ChecksPaneState& pane() { return view.read(h.app()).state; }
};

TEST(ChecksPane, ARefreshLoadsTheRunsAndPicksTheFailedJob) {
  Fixture f;
  f.act([](Pane& p, auto& cx, auto api) { checks::refresh_checks(p, cx, api); });
  ASSERT_TRUE(f.h.run_until([&] { return f.pane().loaded() != nullptr; }));
  EXPECT_EQ(f.pane().selected_run, 7001u);
  EXPECT_EQ(f.pane().selected_job, 9002u);
  EXPECT_EQ(f.h.requests_to("GET /api/spaces/web/pull-requests/42/checks"), 1u);
}

TEST(ChecksPane, FailedLoadsAreShownAndKeepWhatWasThere) {
  struct Case {
    const char* name;
    Response answer;
  };
  // Three ways to fail: the host reports an error, the JSON breaks off, or the JSON is whole but
  // `runs` is not a list. Each has to end as a message and not as an empty answer.
  const Case cases[] = {
      {"error status", Response::error(502, "the forge did not answer")},
      {"malformed body", Response::json(R"({"headSha": "4f2a9c1", "runs": [)")},
      {"wrong shape", Response::json(R"({"runs": "none"})")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.h.host.route("GET", "/api/spaces/{space}/pull-requests/{number}/checks", [answer = c.answer](auto&) { return answer; });
    f.h.host.route("GET", "/api/spaces/{space}/pull-requests/{number}/checks/jobs/{job}/log",
                   [answer = c.answer](auto&) { return answer; });
    // Starting the log load puts a loading entry for job 9002 in place at once, so the `at(9002)`
    // in the wait below finds it even before an answer comes.
    f.act([](Pane& p, auto& cx, auto api) {
      checks::refresh_checks(p, cx, api);
      checks::load_job_log(p, cx, api, 9002);
    });
    ASSERT_TRUE(f.h.run_until([&] {
      return std::holds_alternative<std::string>(f.pane().checks) && std::holds_alternative<std::string>(f.pane().job_logs.at(9002));
    }));
    EXPECT_FALSE(std::get<std::string>(f.pane().checks).empty());
    EXPECT_FALSE(std::get<std::string>(f.pane().job_logs.at(9002)).empty());
  }
  // Loaded runs stay on screen when a later refresh fails.
  Fixture f;
  f.act([](Pane& p, auto& cx, auto api) { checks::refresh_checks(p, cx, api); });
  ASSERT_TRUE(f.h.run_until([&] { return f.pane().loaded() != nullptr; }));
  f.h.host.route("GET", "/api/spaces/{space}/pull-requests/{number}/checks", [](auto&) { return Response::error(500, "x"); });
  f.act([](Pane& p, auto& cx, auto api) { checks::refresh_checks(p, cx, api); });
  ASSERT_TRUE(f.h.run_until([&] { return f.h.requests_to("GET /api/spaces/web/pull-requests/42/checks") == 2; }));
  // The request is counted before its answer is applied. Without this wait the checks below could
  // pass simply because the failure had not arrived yet.
  f.h.run_until_idle();
  ASSERT_NE(f.pane().loaded(), nullptr);
  EXPECT_EQ(f.pane().selected_job, 9002u);
}

TEST(ChecksPane, AJobLogLoadsWhileItsRowsSayLoading) {
  Fixture f;
  f.h.host.route("GET", "/api/spaces/{space}/pull-requests/{number}/checks/jobs/{job}/log", [](auto&) { return Response::json(kLog); });
  f.act([](Pane& p, auto& cx, auto api) { checks::load_job_log(p, cx, api, 9002); });
  EXPECT_TRUE(std::holds_alternative<checks::LogLoading>(f.pane().job_logs.at(9002)));
  ASSERT_TRUE(f.h.run_until([&] {
    return std::holds_alternative<std::shared_ptr<const records::CheckJobLog>>(f.pane().job_logs.at(9002));
  }));
  const auto& log = std::get<std::shared_ptr<const records::CheckJobLog>>(f.pane().job_logs.at(9002));
  // Steps are found by their number, which starts at 1, not by their place in the list.
  ASSERT_NE(log->find_step(1), nullptr);
  EXPECT_EQ(log->find_step(1)->lines.at(0).text, "FAIL auth/redirect.test.ts");
  EXPECT_EQ(f.h.requests_to("GET /api/spaces/web/pull-requests/42/checks/jobs/9002/log"), 1u);
}

TEST(ChecksPane, ARerunRefreshesOrSaysWhyItFailed) {
  for (const bool accepted : {true, false}) {
    SCOPED_TRACE(accepted ? "accepted" : "refused");
    Fixture f;
    f.h.host.route("POST", "/api/spaces/{space}/pull-requests/{number}/checks/runs/{run}/rerun-failed", [accepted](auto&) {
      return accepted ? Response::empty() : Response::error(403, "Resource not accessible by integration");
    });
    f.act([](Pane& p, auto& cx, auto api) { checks::refresh_checks(p, cx, api); });
    ASSERT_TRUE(f.h.run_until([&] { return f.pane().loaded() != nullptr; }));
    f.act([](Pane& p, auto& cx, auto api) {
      // Both calls come before any answer, so the second meets a rerun still under way and must
      // send nothing; the single POST counted below proves it.
      checks::rerun_failed_jobs(p, cx, api, 7001);
      checks::rerun_failed_jobs(p, cx, api, 7001);  // one at a time
    });
    EXPECT_TRUE(f.pane().rerunning);
    ASSERT_TRUE(f.h.run_until([&] { return !f.pane().rerunning; }));
    // An accepted rerun starts a refresh of its own, which has to finish before the requests are
    // counted.
    f.h.run_until_idle();
    EXPECT_EQ(f.h.requests_to("POST /api/spaces/web/pull-requests/42/checks/runs/7001/rerun-failed"), 1u);
    // The first load is one request. An accepted rerun adds its refresh, and a refused one adds
    // none, as nothing changed on the host.
    EXPECT_EQ(f.h.requests_to("GET /api/spaces/web/pull-requests/42/checks"), accepted ? 2u : 1u);
    EXPECT_EQ(f.pane().rerun_error.has_value(), !accepted);
    if (!accepted) {
      EXPECT_NE(f.pane().rerun_error->find("Resource not accessible"), std::string::npos);
    }
    ASSERT_NE(f.pane().loaded(), nullptr);
  }
}

TEST(ChecksPane, ThePollingEndsWithItsPane) {
  Fixture f;
  f.h.host.route("GET", "/api/spaces/{space}/pull-requests/{number}/checks", [](auto&) {
    // The run says running although it has no jobs, which is enough to ask at every tick and not
    // only at every twelfth.
    return Response::json(R"({"headSha": "4f2a9c1", "supported": true, "canRerun": false, "others": [],
      "runs": [{"id": 1, "workflow": "CI", "title": "t", "event": "push", "state": "running", "url": "u", "attempt": 1, "jobs": []}]})");
  });
  f.act([](Pane& p, auto& cx, auto api) {
    checks::refresh_checks(p, cx, api);
    // A tick of 20 milliseconds keeps the test short. The four requests waited for below are the
    // first refresh and at least three ticks.
    p.poll = checks::start_checks_polling(cx, api, std::chrono::milliseconds(20));
  });
  // A running run asks again at every tick.
  ASSERT_TRUE(f.h.run_until([&] { return f.h.requests_to("GET /api/spaces/web/pull-requests/42/checks") >= 4; }));
  f.view.update(f.h.app(), [](Pane& p, auto&) { p.poll = {}; });
  f.h.run_until_idle();
  // Read only after the harness is idle, so a request already on its way when the task was dropped
  // is counted here and not taken for a new tick.
  const auto asked = f.h.requests_to("GET /api/spaces/web/pull-requests/42/checks");
  // The tick already set runs out and finds the poll gone; a poll still going would set the next.
  ASSERT_TRUE(f.h.run_until_started_work_done());
  EXPECT_EQ(f.h.requests_to("GET /api/spaces/web/pull-requests/42/checks"), asked);
}

}  // namespace
