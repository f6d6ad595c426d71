#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "ui/kit/keys.hpp"
#include "views/blocks/embedded_assets.hpp"
#include "views/pages/pull_checks/checks_pane.hpp"

namespace {

namespace vc = views::pages::pull_checks;
using Pane = vc::ChecksPane;
using test_support::Response;

std::string build_png(const std::string& stem) { return std::string(VASDEL_BINARY_DIR) + "/views-checks-" + stem; }

// One failed CI run (lint passed, test failed in its second step) and two checks outside runs.
constexpr const char* kChecks = R"J({
 "checks": {"s1/42": {"headSha": "h1", "supported": true, "canRerun": true,
   "runs": [{"id": 900, "workflow": "CI", "title": "CI", "event": "pull_request", "state": "failed",
             "url": "https://github.com/acme/api/actions/runs/900", "attempt": 2, "startedAt": 1000, "updatedAt": 95000,
             "jobs": [{"id": 71, "name": "lint", "state": "passed", "url": "https://github.com/acme/api/actions/runs/900/job/71",
                       "startedAt": 1000, "completedAt": 31000,
                       "steps": [{"number": 1, "name": "Set up job", "state": "passed"}]},
                      {"id": 72, "name": "test (ubuntu)", "state": "failed",
                       "url": "https://github.com/acme/api/actions/runs/900/job/72", "startedAt": 1000, "completedAt": 95000,
                       "steps": [{"number": 1, "name": "Set up job", "state": "passed", "startedAt": 1000, "completedAt": 3000},
                                 {"number": 2, "name": "Run tests", "state": "failed", "startedAt": 3000, "completedAt": 95000},
                                 {"number": 3, "name": "Upload", "state": "skipped", "startedAt": 95000, "completedAt": 95000}]}]}],
   "others": [{"name": "codecov/patch", "state": "passed", "url": "https://codecov.io/x", "description": "92% of diff hit"},
              {"name": "license/cla", "state": "queued"}]}},
 "check-logs": {"s1/42/72": {"jobId": 72, "complete": true, "available": true, "steps": [
   {"number": 2, "name": "Run tests", "dropped": 0, "lines": [
     {"n": 1, "kind": "command", "text": "cargo test --all", "depth": 0},
     {"n": 2, "kind": "group", "text": "Compiling", "depth": 0, "group": 2},
     {"n": 3, "kind": "plain", "text": "Compiling api v0.1.0", "depth": 1},
     {"n": 4, "kind": "plain", "text": "Compiling timeout helper", "depth": 1},
     {"n": 5, "kind": "plain", "text": "running 12 tests", "depth": 0,
      "spans": [{"text": "running", "fg": 2, "bold": true}, {"text": " 12 tests"}]},
     {"n": 6, "kind": "error", "text": "test timeout_is_read ... FAILED", "depth": 0},
     {"n": 7, "kind": "warning", "text": "unused variable: `t`", "depth": 0},
     {"n": 8, "kind": "notice", "text": "1 test failed", "depth": 0}]}]}}
})J";

struct Opened {
  views_test::ViewHarness& h;
  ui::harness::TestWindow window;
  ui::View<Pane> view;
  const Pane& pane() const { return h.app().read(view); }
};

Opened open_pane(views_test::ViewHarness& h, const char* seed = kChecks, ui::Size size = {1100, 700}) {
  EXPECT_TRUE(h.host.seed(seed));
  ui::kit::init(h.app());  // the text input's key bindings
  auto [window, view] = h.open<Pane>([&](auto& cx) { return Pane(views::host_api(h.app()), "s1", 42, cx); }, size);
  return {h, std::move(window), std::move(view)};
}

TEST(ChecksPaneView, ShowsTheTreeTheFailedJobAndRevealsItsErrorLine) {
  views_test::ViewHarness h;
  auto o = open_pane(h);
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find("pr-checks-line-72-2-5").has_value();
  }));
  for (const char* text : {"1 workflow run", "CI", "pull request \u00b7 attempt 2", "lint", "test (ubuntu)", "Other checks",
                           "codecov/patch", "license/cla", "Re-run failed jobs", "Open on GitHub", "failed \u00b7 3 steps",
                           "passed \u00b7 1 step", "Error: ", "Warning: ", "Notice: ", "1m 34s"})
    EXPECT_TRUE(o.window.find_text(text).has_value()) << text;
  // The failed step is open, its group closed (its two lines hidden), the skipped step shows no time.
  EXPECT_TRUE(o.window.find("pr-checks-step-72-2").has_value());
  EXPECT_TRUE(o.window.find("pr-checks-line-72-2-1").has_value());
  EXPECT_FALSE(o.window.find("pr-checks-line-72-2-2").has_value());
  EXPECT_FALSE(o.window.find_text("Compiling api v0.1.0").has_value());
  EXPECT_TRUE(o.window.find_text("Line 6 on GitHub").has_value() || o.window.find("pr-checks-line-n-72-2-5").has_value());
  // The tree and the run view sit side by side; the tree is 264 wide.
  const auto tree = o.window.bounds("pr-checks-tree-panel");
  const auto header = o.window.bounds("pr-checks-run-header");
  ASSERT_TRUE(tree && header);
  EXPECT_FLOAT_EQ(tree->size.width, 264);
  EXPECT_GE(header->origin.x, tree->origin.x + tree->size.width);
  // The section header stands 0.5 rem below the last job in a box of 28, its words centred in it;
  // the first other check still follows one row below the header's own row.
  const auto last_job = o.window.bounds("pr-checks-job-72");
  const auto section = o.window.bounds("pr-checks-other-header");
  const auto first_other = o.window.bounds("pr-checks-other-0");
  const auto words = o.window.find_text("Other checks");
  ASSERT_TRUE(last_job && section && first_other && words);
  EXPECT_FLOAT_EQ(section->origin.y, last_job->origin.y + last_job->size.height + 8);
  EXPECT_FLOAT_EQ(section->size.height, 28);
  EXPECT_NEAR(words->bounds.origin.y + words->bounds.size.height / 2, section->origin.y + 14, 0.5f);
  EXPECT_FLOAT_EQ(first_other->origin.y, last_job->origin.y + 2 * last_job->size.height);
  // Each line number takes the width of three digits.
  const auto number = o.window.bounds("pr-checks-line-n-72-2-5");
  ASSERT_TRUE(number);
  EXPECT_NEAR(number->size.width, 7.3f * 3 + 44, 0.5f);
  h.save_both_themes(o.window, build_png("pane"));

  // A click on the group header opens it.
  ASSERT_TRUE(o.window.click("pr-checks-line-72-2-1"));
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find_text("Compiling api v0.1.0").has_value();
  }));
  // A second click folds it again.
  ASSERT_TRUE(o.window.click("pr-checks-line-72-2-1"));
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return !o.window.find_text("Compiling api v0.1.0").has_value();
  }));
  // The passed job opens from its header, closes again on a second click.
  ASSERT_TRUE(o.window.click("pr-checks-job-header-71"));
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find("pr-checks-step-71-1").has_value();
  }));
  ASSERT_TRUE(o.window.click("pr-checks-job-header-71"));
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return !o.window.find("pr-checks-step-71-1").has_value();
  }));
}

TEST(ChecksPaneView, SearchCountsMatchesAndEnterStepsThroughThem) {
  views_test::ViewHarness h;
  auto o = open_pane(h);
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find("pr-checks-line-72-2-5").has_value();
  }));
  ASSERT_TRUE(o.window.click("pr-checks-search-input"));
  o.window.type("   ");
  o.window.draw();
  EXPECT_FALSE(o.window.find("pr-checks-search-count").has_value());
  o.window.type("zzz");
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find_text("0").has_value() && o.window.find("pr-checks-search-count").has_value();
  }));
  for (int i = 0; i < 6; ++i) o.window.key("backspace");
  // "compiling" lies in the closed group: its lines show once matched.
  o.window.type("COMPILING");
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find_text("3").has_value() && o.window.find_text("Compiling timeout helper").has_value();
  })) << o.pane().search_query();
  // Enter walks the three matches and comes back to the first.
  for (const char* count : {"1 / 3", "2 / 3", "3 / 3", "1 / 3"}) {
    o.window.key("enter");
    ASSERT_TRUE(h.run_until_text_shown(o.window, count)) << count;
  }
  EXPECT_EQ(o.pane().state().current_match, 0u);
  h.save_both_themes(o.window, build_png("search"));
}

TEST(ChecksPaneView, AReRunIsSentOnceAndTheRunShowsItQueued) {
  views_test::ViewHarness h;
  auto o = open_pane(h);
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find("pr-checks-rerun").has_value();
  }));
  ASSERT_TRUE(o.window.click("pr-checks-rerun"));
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/spaces/s1/pull-requests/42/checks/runs/900/rerun-failed") == 1; }));
  // After the re-run the checks are asked again at once, and the pane shows what the host made of
  // it: the next attempt, its failed job queued, and no second re-run to offer while it waits.
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/spaces/s1/pull-requests/42/checks") >= 2; }));
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return !o.pane().state().rerunning && o.window.find_text("pull request \u00b7 attempt 3").has_value();
  }));
  EXPECT_FALSE(o.window.find("pr-checks-rerun").has_value());
  EXPECT_FALSE(o.window.find_text("failed \u00b7 3 steps").has_value());
  EXPECT_EQ(h.host.records_text("check-reruns"), std::optional<std::string>(R"(["s1/42/900"])"));
}

TEST(ChecksPaneView, AReRunTheHostRefusesIsShownUnderTheHeader) {
  views_test::ViewHarness refused_host;
  auto refused = open_pane(refused_host);
  refused_host.host.route("POST", "/api/spaces/s1/pull-requests/42/checks/runs/900/rerun-failed",
                          [](const test_support::Request&) { return Response::error(403, "Resource not accessible by integration"); });
  ASSERT_TRUE(refused_host.run_until([&] {
    refused.window.draw();
    return refused.window.find("pr-checks-rerun").has_value();
  }));
  ASSERT_TRUE(refused.window.click("pr-checks-rerun"));
  ASSERT_TRUE(refused_host.run_until([&] {
    refused.window.draw();
    return refused.window.find("pr-checks-rerun-error").has_value();
  }));
  EXPECT_FALSE(refused.pane().state().rerunning);
  EXPECT_TRUE(refused.window.find_text("Re-run failed jobs").has_value());
  // The line says what was not done, as well as why.
  EXPECT_TRUE(refused.window.find_text("Resource not accessible by integration").has_value());
}

// The failure line of a re-run comes under the header some time after the click on its button:
// the run view's rows stay where they were on the screen (the list scrolls by what the line
// takes), so that a click aimed at a row as the line comes lands on that row. That holds for a
// view too short for its rows and for one whose rows all fit with room to spare.
TEST(ChecksPaneView, AReRunFailureLineLeavesTheRowsWhereTheyWere) {
  for (const ui::Size window : {ui::Size{1100, 300}, ui::Size{1100, 900}}) {
    SCOPED_TRACE(window.height);
    views_test::ViewHarness h;
    auto o = open_pane(h, kChecks, window);
    ASSERT_TRUE(h.run_until([&] {
      o.window.draw();
      return o.window.find("pr-checks-step-72-2").has_value() && o.window.find("pr-checks-rerun").has_value() &&
             !o.window.draw_if_dirty();
    }));
    const auto before = o.window.bounds("pr-checks-step-72-2");
    ASSERT_TRUE(before);
    h.host.route("POST", "/api/spaces/s1/pull-requests/42/checks/runs/900/rerun-failed",
                 [](const test_support::Request&) { return Response::error(403, "Resource not accessible by integration"); });
    ASSERT_TRUE(o.window.click("pr-checks-rerun"));
    ASSERT_TRUE(h.run_until([&] {
      o.window.draw();
      return o.window.find("pr-checks-rerun-error").has_value();
    }));
    const auto line = o.window.bounds("pr-checks-rerun-error");
    ASSERT_TRUE(line);
    EXPECT_GT(line->size.height, 0.0f);
    ASSERT_TRUE(h.run_until([&] {
      o.window.draw();
      const auto now = o.window.bounds("pr-checks-step-72-2");
      return now && std::abs(now->origin.y - before->origin.y) < 0.5f;
    })) << "the step row moved from " << before->origin.y << " to "
        << o.window.bounds("pr-checks-step-72-2").value_or(ui::Bounds{}).origin.y;
  }
}

// A job's log the host cannot give says what could not be loaded and why, in the user's words,
// beside a Retry that brings the log once the host mends.
TEST(ChecksPaneView, ALogThatCouldNotLoadSaysSoAndIsRetried) {
  struct Case {
    const char* fault;
    const char* said;
  };
  const Case cases[] = {
      {"status:500", "Internal server error"},
      {"status:404:the log has expired", "the log has expired"},
      {"truncated", "The host's answer could not be read."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    views_test::ViewHarness h;
    ASSERT_EQ(h.host.set_faults(std::string("GET /api/spaces/s1/pull-requests/42/checks/jobs/72/log=") + c.fault), "");
    auto o = open_pane(h);
    ASSERT_TRUE(h.run_until([&] {
      o.window.draw();
      return o.window.find("pr-checks-log-retry-72-2").has_value();
    }));
    EXPECT_TRUE(o.window.find_text(c.said).has_value());
    ASSERT_EQ(h.host.set_faults(""), "");
    ASSERT_TRUE(o.window.click("pr-checks-log-retry-72-2"));
    ASSERT_TRUE(h.run_until([&] {
      o.window.draw();
      return o.window.find_text("1 test failed").has_value();
    }));
    EXPECT_FALSE(o.window.find_text(c.said).has_value());
    EXPECT_EQ(h.requests_to("GET /api/spaces/s1/pull-requests/42/checks/jobs/72/log"), 2u);
  }
}

// The pane as the pull request page holds it beside the sidebar in a window of `width`: the
// pane gets what the sidebar leaves.
struct BesideSidebar {
  static constexpr std::string_view kTypeName = "BesideSidebar";
  ui::View<Pane> pane;
  ui::AnyElement render(ui::Window&, ui::Context<BesideSidebar>&) {
    return ui::AnyElement(ui::div().size_full().flex_row()
                              .child(ui::AnyElement(ui::div().flex_none().w(ui::px(270))))
                              .child(ui::AnyElement(ui::div().id("pane-box").flex_1().min_w(ui::px(0)).h_full().flex_col()
                                                        .child(ui::AnyElement(ui::ViewElement(ui::AnyView(pane)))))));
  }
};

// The width of a text (a job's name, its state words) in the job's header in the run view.
float job_text_width(const ui::harness::TestWindow& window, std::uint64_t job, const std::string& name) {
  const auto header = window.bounds(fmt::format("pr-checks-job-header-{}", job));
  if (!header) return -1;
  for (const auto& e : window.all())
    if (e.text == name && e.bounds.origin.y >= header->origin.y &&
        e.bounds.origin.y < header->origin.y + header->size.height)
      return e.bounds.size.width;
  return -1;
}

// In the narrowest window, beside the sidebar, the jobs' state words and the run's name stay whole
// and every button stays inside the pane: a job's name is cut before its state words.
TEST(ChecksPaneView, ANarrowWindowKeepsTheJobStatesWholeAndTheButtonsInside) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(kChecks));
  ui::kit::init(h.app());
  float whole = -1, run_name = -1, words = -1;
  {
    auto wide = open_pane(h);
    ASSERT_TRUE(h.run_until([&] {
      wide.window.draw();
      return wide.window.find("pr-checks-job-header-72").has_value();
    }));
    whole = job_text_width(wide.window, 72, "test (ubuntu)");
    ASSERT_GT(whole, 0);
    words = job_text_width(wide.window, 72, "failed \u00b7 3 steps");
    ASSERT_GT(words, 0);
    run_name = wide.window.bounds("pr-checks-run-title")->size.width;
  }
  constexpr const char* kWhy = "the log store is compacting the logs of older runs and takes no reads until it is done";
  ASSERT_EQ(h.host.set_faults(std::string("GET /api/spaces/s1/pull-requests/42/checks/jobs/72/log=status:500:") + kWhy), "");
  auto [window, view] = h.open<BesideSidebar>(
      [&](auto& cx) { return BesideSidebar{cx.app().template new_view<Pane>([&](auto& pcx) {
                        return Pane(views::host_api(h.app()), "s1", 42, pcx);
                      })}; },
      {760, 700});
  ASSERT_TRUE(h.run_until([&] {
    window.draw();
    return window.find("pr-checks-job-header-72").has_value() && window.find("pr-checks-open-run").has_value();
  }));
  EXPECT_NEAR(job_text_width(window, 72, "failed \u00b7 3 steps"), words, 0.5f);
  EXPECT_LE(job_text_width(window, 72, "test (ubuntu)"), whole + 0.5f);
  const auto pane = window.bounds("pane-box");
  ASSERT_TRUE(pane);
  const float right = pane->origin.x + pane->size.width;
  for (const char* id : {"pr-checks-open-run", "pr-checks-job-open-72", "pr-checks-job-open-71", "pr-checks-run-title"}) {
    const auto b = window.bounds(id);
    ASSERT_TRUE(b) << id;
    EXPECT_LE(b->origin.x + b->size.width, right + 0.5f) << id;
  }
  // The run's name is whole too.
  EXPECT_NEAR(window.bounds("pr-checks-run-title")->size.width, run_name, 0.5f);
  // Why the log could not be loaded is read whole, on more than one line.
  ASSERT_TRUE(h.run_until([&] {
    window.draw();
    return window.find("pr-checks-log-retry-72-2").has_value();
  }));
  const auto why = window.find_text(kWhy);
  ASSERT_TRUE(why);
  EXPECT_GT(why->bounds.size.height, 1.5f * 15);
  EXPECT_LE(why->bounds.origin.x + why->bounds.size.width, right + 0.5f);
  h.save_both_themes(window, build_png("narrow"));
}

// Beside the sidebar of the narrowest window the re-run button is its icon alone: hovering it
// names what it does, and while the request is on its way the button says so in words.
TEST(ChecksPaneView, ANarrowReRunButtonNamesItselfAndSaysItIsRunning) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(kChecks));
  ui::kit::init(h.app());
  auto [window, view] = h.open<BesideSidebar>(
      [&](auto& cx) { return BesideSidebar{cx.app().template new_view<Pane>([&](auto& pcx) {
                        return Pane(views::host_api(h.app()), "s1", 42, pcx);
                      })}; },
      {760, 700});
  ASSERT_TRUE(h.run_until([&] {
    window.draw();
    return window.find("pr-checks-rerun").has_value();
  }));
  EXPECT_FALSE(window.find_text("Re-run failed jobs").has_value());
  const float run_name = window.bounds("pr-checks-run-title")->size.width;
  ASSERT_GT(run_name, 0);
  window.mouse_move(window.bounds("pr-checks-rerun")->center());
  ASSERT_TRUE(h.run_until([&] {
    window.draw();
    return window.find_text("Re-run failed jobs").has_value();
  }));
  ASSERT_EQ(h.host.set_faults("POST /api/spaces/s1/pull-requests/42/checks/runs/900/rerun-failed=held"), "");
  ASSERT_TRUE(window.click("pr-checks-rerun"));
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/spaces/s1/pull-requests/42/checks/runs/900/rerun-failed") == 1; }));
  ASSERT_TRUE(h.run_until([&] {
    window.draw();
    return window.find_text("Re-running\u2026").has_value();
  }));
  // The words stay inside the pane.
  const auto pane = window.bounds("pane-box");
  const auto button = window.bounds("pr-checks-rerun");
  ASSERT_TRUE(pane && button);
  EXPECT_LE(button->origin.x + button->size.width, pane->origin.x + pane->size.width + 0.5f);
  // The words do not push the run's name out of the header: it still says which run this is.
  const auto title = window.bounds("pr-checks-run-title");
  ASSERT_TRUE(title);
  EXPECT_NEAR(title->size.width, run_name, 0.5f);
  ASSERT_EQ(h.host.set_faults(""), "");
  EXPECT_EQ(h.host.release_held(), 1u);
  // Once the host has it, the run waits in the queue: no second re-run is offered.
  ASSERT_TRUE(h.run_until([&] {
    window.draw();
    return !window.find_text("Re-running\u2026").has_value() && !window.find("pr-checks-rerun").has_value() &&
           window.find("pr-checks-open-run").has_value();
  }));
}

// An empty pane's sentence takes all the room of its part of the pane, centred across it and
// 2.5 rem below its top.
void expect_fills(const ui::harness::TestWindow& window, const char* holder, const char* fills, const char* above,
                  const std::string& text, const char* name) {
  SCOPED_TRACE(name);
  const auto box = window.bounds(holder);
  const auto room = window.bounds(fills);
  const auto shown = window.find_text(text);
  ASSERT_TRUE(box && room && shown);
  const float top = above ? window.bounds(above)->origin.y + window.bounds(above)->size.height : room->origin.y;
  EXPECT_NEAR(box->origin.x, room->origin.x, 0.5);
  EXPECT_NEAR(box->size.width, room->size.width, 0.5);
  EXPECT_NEAR(box->origin.y, top, 0.5);
  EXPECT_NEAR(box->origin.y + box->size.height, room->origin.y + room->size.height, 0.5);
  EXPECT_NEAR(shown->bounds.origin.x + shown->bounds.size.width / 2, box->origin.x + box->size.width / 2, 1);
  EXPECT_NEAR(shown->bounds.origin.y, box->origin.y + 2.5f * 16, 1);
}

TEST(ChecksPaneView, EmptyFailedAndGitLabStatesSayWhatThereIs) {
  struct Case {
    const char* name;
    std::string seed;
    std::vector<std::string> texts;
    // The sentence's holder and the part of the pane it fills: the whole pane, or the run's side
    // (below `above` when that side has a header).
    const char* holder;
    const char* fills;
    const char* above = nullptr;
  };
  const std::vector<Case> cases = {
      {"none", R"({"checks": {"s1/42": {"headSha": "h", "supported": true, "canRerun": false, "runs": [], "others": []}}})",
       {"No checks ran on this commit."}, "pr-checks-empty", "pr-checks"},
      {"gitlab-none", R"({"checks": {"s1/42": {"headSha": "h", "supported": false, "canRerun": false, "runs": [], "others": []}}})",
       {"This merge request has no pipeline."}, "pr-checks-empty", "pr-checks"},
      {"gitlab", R"({"checks": {"s1/42": {"headSha": "h", "supported": false, "canRerun": false, "runs": [],
          "others": [{"name": "pipeline #12", "state": "running", "url": "https://gitlab.com/a/b/-/pipelines/12"}]}}})",
       {"Pipelines", "Pipeline", "pipeline #12", "GitLab pipelines open on GitLab: pick it on the left."}, "pr-checks-pick",
       "pr-checks-run"},
      {"others-only", R"({"checks": {"s1/42": {"headSha": "h", "supported": true, "canRerun": false, "runs": [],
          "others": [{"name": "ci/jenkins", "state": "failed"}]}}})",
       {"0 workflow runs", "Other checks", "ci/jenkins", "Pick a check on the left to open its page."}, "pr-checks-pick",
       "pr-checks-run"},
      {"no-jobs", R"({"checks": {"s1/42": {"headSha": "h", "supported": true, "canRerun": true, "others": [],
          "runs": [{"id": 5, "workflow": "Deploy", "title": "Deploy", "event": "push", "state": "running", "url": "u",
                    "attempt": 1, "jobs": []}]}}})",
       {"Deploy", "This run has no jobs yet."}, "pr-checks-no-jobs", "pr-checks-run", "pr-checks-run-header"},
  };
  for (const auto& c : cases) {
    views_test::ViewHarness h;
    auto o = open_pane(h, c.seed.c_str());
    ASSERT_TRUE(h.run_until([&] {
      o.window.draw();
      return o.window.find_text(c.texts.back()).has_value();
    })) << c.name;
    for (const auto& text : c.texts) EXPECT_TRUE(o.window.find_text(text).has_value()) << c.name << ": " << text;
    // A running run never offers the re-run.
    EXPECT_FALSE(o.window.find("pr-checks-rerun").has_value()) << c.name;
    expect_fills(o.window, c.holder, c.fills, c.above, c.texts.back(), c.name);
  }

  // A host that fails: what could not be loaded and why, until a later answer succeeds.
  views_test::ViewHarness h;
  h.host.route("GET", "/api/spaces/s1/pull-requests/42/checks",
               [](const test_support::Request&) { return Response::error(502, "Bad gateway from GitHub"); });
  auto o = open_pane(h, "{}");
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find("pr-checks-failure").has_value();
  }));
  constexpr const char* kSaid = "Bad gateway from GitHub";
  EXPECT_TRUE(o.window.find_text(kSaid).has_value());
  expect_fills(o.window, "pr-checks-failure", "pr-checks", nullptr, kSaid, "failure");
  h.save_both_themes(o.window, build_png("failure"));
}

// An answer that cannot be read says so over a Retry, which shows the checks coming and asks again.
TEST(ChecksPaneView, AnUnreadableAnswerIsRetried) {
  views_test::ViewHarness h;
  ASSERT_EQ(h.host.set_faults("GET /api/spaces/s1/pull-requests/42/checks=truncated"), "");
  auto o = open_pane(h);
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find("pr-checks-retry").has_value();
  }));
  const auto* failure = std::get_if<std::string>(&o.pane().state().checks);
  ASSERT_TRUE(failure);
  EXPECT_EQ(*failure, "The host's answer could not be read.");
  EXPECT_TRUE(o.window.find_text(*failure).has_value());
  ASSERT_EQ(h.host.set_faults(""), "");
  ASSERT_TRUE(o.window.click("pr-checks-retry"));
  EXPECT_TRUE(std::holds_alternative<views::tasks::checks::NotLoaded>(o.pane().state().checks));
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find_text("1 workflow run").has_value();
  }));
  EXPECT_FALSE(o.window.find("pr-checks-failure").has_value());
}

// Each way the sample host's faults misbehave on the checks: a failure says why in the user's
// words, never that a host which answered did not, over a Retry that asks again once the host
// mends; a slow answer shows the checks coming until it is whole, one that never comes leaves
// them coming.
TEST(ChecksPaneView, EachFaultOfTheHostIsToldOrWaitedFor) {
  struct Case {
    const char* fault;
    const char* said;  // the start of what the pane says; nothing when the checks come or stay coming
  };
  const Case cases[] = {
      {"status:500", "Internal server error"},
      {"status:403:no access to the runs", "no access to the runs"},
      {"cut", "The host's answer could not be read."},
      {"wrong-types", "The host's answer could not be read."},
      {"not-json", "The host's answer could not be read."},
      {"huge", "the host's answer is larger than"},
      {"slow:2000", nullptr},
      {"never", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    views_test::ViewHarness h;
    ASSERT_EQ(h.host.set_faults(std::string("GET /api/spaces/s1/pull-requests/42/checks=") + c.fault), "");
    auto o = open_pane(h);
    if (!c.said) {
      ASSERT_TRUE(h.run_until([&] {
        o.window.draw();
        return o.window.find("pr-checks-loading").has_value();
      }));
      if (std::string_view(c.fault) == "never") {
        EXPECT_FALSE(o.window.find("pr-checks-failure").has_value());
        continue;
      }
      ASSERT_TRUE(h.run_until([&] {
        o.window.draw();
        return o.window.find_text("1 workflow run").has_value();
      }));
      continue;
    }
    ASSERT_TRUE(h.run_until([&] {
      o.window.draw();
      return o.window.find("pr-checks-retry").has_value();
    }));
    const auto* failure = std::get_if<std::string>(&o.pane().state().checks);
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->starts_with(c.said)) << *failure;
    EXPECT_EQ(failure->find("not answer"), std::string::npos) << *failure;
    ASSERT_EQ(h.host.set_faults(""), "");
    ASSERT_TRUE(o.window.click("pr-checks-retry"));
    ASSERT_TRUE(h.run_until([&] {
      o.window.draw();
      return o.window.find_text("1 workflow run").has_value();
    }));
    EXPECT_FALSE(o.window.find("pr-checks-failure").has_value());
  }
}

TEST(ChecksPaneView, TreeClicksFoldTheSelectedRunAndJobsScrollTheRunView) {
  views_test::ViewHarness h;
  auto o = open_pane(h);
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find("pr-checks-job-71").has_value();
  }));
  ASSERT_TRUE(o.window.click("pr-checks-run-900"));
  o.window.draw();
  EXPECT_FALSE(o.window.find("pr-checks-job-71").has_value());
  EXPECT_EQ(o.pane().state().selected_run, 900u);
  ASSERT_TRUE(o.window.click("pr-checks-run-900"));
  o.window.draw();
  ASSERT_TRUE(o.window.find("pr-checks-job-71").has_value());
  // A job of the tree opens in the run view even when it passed.
  ASSERT_TRUE(o.window.click("pr-checks-job-71"));
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find("pr-checks-step-71-1").has_value();
  }));
  EXPECT_TRUE(o.pane().state().job_open.at(71));
}

// The turn of the caret drawn in the element `id`: 0 open, a quarter to the left closed; none
// without one.
std::optional<float> caret_turn(ui::harness::TestWindow& window, const std::string& id) {
  const auto row = window.bounds(id);
  if (!row) return std::nullopt;
  std::string_view caret_svg;
  for (std::size_t i = 0; i < views::ui::embedded::kFileCount; ++i)
    if (std::string_view(views::ui::embedded::kFiles[i].path) == "icons/caret.svg")
      caret_svg = {reinterpret_cast<const char*>(views::ui::embedded::kFiles[i].bytes),
                   views::ui::embedded::kFiles[i].size};
  for (const auto& op : window.window().scene().ops())
    if (const auto* svg = std::get_if<ui::draw::Svg>(&op);
        svg && svg->data && *svg->data == caret_svg && row->contains(svg->bounds.center()))
      return svg->rotation;
  return std::nullopt;
}

TEST(ChecksPaneView, ARunHeadersCaretSaysWhetherItsJobsShow) {
  views_test::ViewHarness h;
  auto o = open_pane(h);
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find("pr-checks-job-71").has_value();
  }));
  EXPECT_EQ(caret_turn(o.window, "pr-checks-run-900"), 0.0f);
  ASSERT_TRUE(o.window.click("pr-checks-run-900"));
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return !o.window.find("pr-checks-job-71").has_value();
  }));
  const auto folded = caret_turn(o.window, "pr-checks-run-900");
  ASSERT_TRUE(folded);
  EXPECT_NEAR(*folded, -M_PI / 2, 1e-6);
}

TEST(ChecksPaneView, SidewaysWheelMovesTheLogLinesOnly) {
  views_test::ViewHarness h;
  std::string seed = kChecks;
  // One long line, so the lines can scroll sideways: 400 characters in 500 bytes.
  std::string long_text(300, 'x');
  for (int i = 0; i < 100; ++i) long_text += "\u00e9";
  seed.replace(seed.find("1 test failed"), 13, long_text);
  auto o = open_pane(h, seed.c_str(), {900, 600});
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find("pr-checks-line-72-2-7").has_value();
  }));
  // Counted in characters at 7.3 each, less the 320 that show without scrolling.
  EXPECT_NEAR(o.pane().log_scroll_max(), 400 * 7.3f - 320, 0.01f);
  const auto step = o.window.bounds("pr-checks-step-72-2");
  ASSERT_TRUE(step);
  const ui::Point at{step->origin.x + 100, step->origin.y + 10};
  // To the left at 0: nothing moves.
  o.window.scroll_pixels(at, {40, 0});
  o.window.draw();
  EXPECT_EQ(o.pane().log_scroll_x(), 0.0f);
  o.window.scroll_pixels(at, {-100, 0});
  ASSERT_TRUE(h.run_until([&] { return o.pane().log_scroll_x() == 100.0f; }));
  // Shift turns the vertical wheel sideways.
  o.window.scroll_pixels(at, {0, -50}, core::Modifiers{false, false, true, false, false});
  ASSERT_TRUE(h.run_until([&] { return o.pane().log_scroll_x() == 150.0f; }));
  o.window.scroll_pixels(at, {-100000, 0});
  ASSERT_TRUE(h.run_until([&] { return o.pane().log_scroll_x() == o.pane().log_scroll_max(); }));

  // A refresh in which the run is gone shows the next one with its lines at their start.
  std::string checks = h.host.records_text("checks").value();
  const auto id = checks.find("\"id\":900,");
  ASSERT_NE(id, std::string::npos);
  checks.replace(id, 9, "\"id\":901,");
  h.host.set_records("checks", checks);
  o.view.update(h.app(), [](Pane& p, ui::Context<Pane>& cx) { p.refresh(cx); });
  ASSERT_TRUE(h.run_until([&] { return o.pane().state().selected_run == 901u; }));
  EXPECT_EQ(o.pane().log_scroll_x(), 0.0f);
}

// A line longer than the list is wide scrolls sideways until its end shows beside its number,
// however narrow the pane, and a bar under the lines says they scroll; lines that fit show none.
TEST(ChecksPaneView, ALongLineScrollsUntilItsEndShowsAndABarSaysItScrolls) {
  struct Case {
    const char* what;
    ui::Size size;
    bool long_line;
  };
  const Case cases[] = {
      {"narrow, a long line", {560, 600}, true},
      {"wide, a long line", {1400, 700}, true},
      {"narrow, every line fits", {560, 600}, false},
  };
  for (const auto& c : cases) {
    views_test::ViewHarness h;
    std::string seed = kChecks;
    const std::string long_text = std::string(240, 'x') + " ok";
    if (c.long_line) seed.replace(seed.find("1 test failed"), 13, long_text);
    auto o = open_pane(h, seed.c_str(), c.size);
    ASSERT_TRUE(h.run_until([&] {
      o.window.draw();
      return o.window.find("pr-checks-line-72-2-7").has_value();
    })) << c.what;
    EXPECT_EQ(o.window.find("pr-checks-log-hscroll").has_value(), c.long_line) << c.what;
    if (!c.long_line) continue;
    const auto row = o.window.bounds("pr-checks-line-72-2-7");
    ASSERT_TRUE(row) << c.what;
    // The bar sits right under the last row (the skipped step after the lines, then the job's
    // divider), not at the foot of a pane far taller than the log.
    const auto last = o.window.bounds("pr-checks-step-72-3");
    ASSERT_TRUE(last) << c.what;
    ASSERT_TRUE(h.run_until_drawn(o.window, [&] {
      const auto bar = o.window.bounds("pr-checks-log-hscroll");
      return bar && bar->origin.y >= last->bottom() && bar->origin.y <= last->bottom() + 16;
    })) << c.what << ": the bar at " << o.window.bounds("pr-checks-log-hscroll")->origin.y << ", the last row ends at "
        << last->bottom();
    o.window.scroll_pixels({row->origin.x + 100, row->origin.y + 10}, {-100000, 0});
    ASSERT_TRUE(h.run_until_drawn(o.window, [&] {
      return o.pane().log_scroll_x() > 0 && o.pane().log_scroll_x() == o.pane().log_scroll_max();
    })) << c.what;
    // Where the line's text was painted, and how far it reaches.
    std::optional<float> text_end;
    for (const auto& op : o.window.window().scene().ops())
      if (const auto* t = std::get_if<ui::draw::Text>(&op); t && t->layout && t->layout->text == long_text)
        text_end = t->origin.x + t->layout->width;
    const auto number = o.window.bounds("pr-checks-line-n-72-2-7");
    const auto list = o.window.bounds("pr-checks-log-list");
    ASSERT_TRUE(text_end && number && list) << c.what;
    EXPECT_GT(*text_end, number->right()) << c.what;
    // The line follows its kind's word ("Notice: "): scrolled fully, its last character shows.
    EXPECT_LE(*text_end, list->right()) << c.what;
  }
}

// A search match beyond the shown part of its line is brought into sight sideways by Enter, the
// way it is brought into sight up or down.
TEST(ChecksPaneView, EnterScrollsTheLinesSidewaysToTheMatch) {
  views_test::ViewHarness h;
  std::string seed = kChecks;
  seed.replace(seed.find("1 test failed"), 13, std::string(240, 'x') + " ok");
  auto o = open_pane(h, seed.c_str(), {560, 600});
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find("pr-checks-line-72-2-7").has_value();
  }));
  ASSERT_TRUE(o.window.click("pr-checks-search-input"));
  struct Step {
    const char* query;
    bool at_end;  // the match ends the line, else starts it
  };
  for (const auto& [query, at_end] : {Step{" ok", true}, Step{"xxxx", false}}) {
    for (int i = 0; i < 8; ++i) o.window.key("backspace");
    o.window.type(query);
    ASSERT_TRUE(h.run_until_text_shown(o.window, "1")) << query;
    o.window.key("enter");
    ASSERT_TRUE(h.run_until_text_shown(o.window, "1 / 1")) << query;
    ASSERT_TRUE(h.run_until_drawn(o.window, [&] {
      return o.pane().log_scroll_max() > 0 &&
             o.pane().log_scroll_x() == (at_end ? o.pane().log_scroll_max() : 0.0f);
    })) << query << ": scrolled to " << o.pane().log_scroll_x() << " of " << o.pane().log_scroll_max();
  }
}

// Job 72's log of `lines` lines "test case_{i} ... ok" in its step 2, "Run tests".
records::CheckJobLog long_test_log(std::size_t lines) {
  records::CheckJobLog log;
  log.job_id = 72;
  log.complete = true;
  log.available = true;
  auto& step = log.steps.emplace_back();
  step.number = 2;
  step.name = "Run tests";
  for (std::size_t i = 0; i < lines; ++i) {
    auto& line = step.lines.emplace_back();
    line.n = static_cast<std::uint32_t>(i + 1);
    line.text = fmt::format("test case_{} ... ok", i);
  }
  return log;
}

// A log longer than the pane makes rows of at once: the rows shown stay while another thread
// makes the new ones, the rows that end up shown are those of the folds as they are, and the
// lines show once they are in.
TEST(ChecksPaneView, ALongLogsRowsComeFromAnotherThreadForTheFoldsAsTheyAre) {
  views_test::ViewHarness h;
  auto o = open_pane(h);
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find("pr-checks-line-72-2-5").has_value();
  }));
  const std::size_t shown = o.pane().log_rows()->size();
  const std::size_t lines = Pane::kRowsMadeAtOnce + 20'000;
  records::CheckJobLog log = long_test_log(lines);
  const auto line_rows = [&] {
    return std::ranges::count_if(*o.pane().log_rows(), [](const vc::LogRow& r) { return r.kind == vc::LogRow::Kind::Line; });
  };
  o.view.update(h.app(), [&](Pane& p, ui::Context<Pane>& cx) {
    views::tasks::checks::apply_job_log(p.checks_pane(), 72, core::Result<records::CheckJobLog>(std::move(log)));
    cx.notify();
  });
  o.window.draw();
  EXPECT_TRUE(o.pane().rows_pending());
  EXPECT_EQ(o.pane().log_rows()->size(), shown);

  // The failed step is folded before its rows are in: the rows shown are those of the fold.
  o.view.update(h.app(), [](Pane& p, ui::Context<Pane>& cx) { p.toggle_step(72, 2, true, cx); });
  const auto rows_in = [&] {
    return h.run_until([&] {
      o.window.draw();
      return !o.pane().rows_pending();
    });
  };
  ASSERT_TRUE(rows_in());
  EXPECT_EQ(line_rows(), 0);
  EXPECT_TRUE(o.window.find("pr-checks-step-72-2").has_value());

  o.view.update(h.app(), [](Pane& p, ui::Context<Pane>& cx) { p.toggle_step(72, 2, false, cx); });
  o.window.draw();
  ASSERT_TRUE(rows_in());
  EXPECT_EQ(line_rows(), static_cast<std::ptrdiff_t>(lines));
  EXPECT_TRUE(o.window.find_text("test case_0 ... ok").has_value());
}

// A long log whose step opens on a group: its rows come from another thread, and the lines still
// scroll sideways as far as the widest line shown, counted in characters, not bytes.
TEST(ChecksPaneView, ALongLogWithGroupsScrollsSidewaysAsFarAsItsWidestLine) {
  views_test::ViewHarness h;
  auto o = open_pane(h, kChecks, {900, 600});
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find("pr-checks-line-72-2-5").has_value();
  }));
  records::CheckJobLog log = long_test_log(Pane::kRowsMadeAtOnce + 20'000);
  auto& lines = log.steps.front().lines;
  lines[0].kind = records::CheckLogLineKind::Group;
  lines[0].group = 3;
  for (std::size_t i = 1; i <= 3; ++i) lines[i].depth = 1;
  // 400 characters in 500 bytes, far down the log.
  std::string long_text(300, 'x');
  for (int i = 0; i < 100; ++i) long_text += "\u00e9";
  lines[Pane::kRowsMadeAtOnce].text = long_text;
  o.view.update(h.app(), [&](Pane& p, ui::Context<Pane>& cx) {
    views::tasks::checks::apply_job_log(p.checks_pane(), 72, core::Result<records::CheckJobLog>(std::move(log)));
    cx.notify();
  });
  o.window.draw();
  EXPECT_TRUE(o.pane().rows_pending());
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return !o.pane().rows_pending();
  }));
  // Counted at 7.3 each, less the 320 that show without scrolling.
  EXPECT_NEAR(o.pane().log_scroll_max(), 400 * 7.3f - 320, 0.01f);
}

// A log too long to search within a frame is searched on another thread: the count shown is
// always that of the text typed (none while it is searched), and Enter finds the match of it.
TEST(ChecksPaneView, ALongLogIsSearchedOnAnotherThreadAndCountsWhatIsTyped) {
  views_test::ViewHarness h;
  auto o = open_pane(h);
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find("pr-checks-line-72-2-5").has_value();
  }));
  records::CheckJobLog log = long_test_log(Pane::kRowsMadeAtOnce + 20'000);
  o.view.update(h.app(), [&](Pane& p, ui::Context<Pane>& cx) {
    views::tasks::checks::apply_job_log(p.checks_pane(), 72, core::Result<records::CheckJobLog>(std::move(log)));
    cx.notify();
  });
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return !o.pane().rows_pending() && o.window.find_text("test case_0 ... ok").has_value();
  }));
  const auto count_shown = [&]() -> std::optional<std::string> {
    if (!o.window.find("pr-checks-search-count")) return std::nullopt;
    for (const char* text : {"111", "11", "1 / 11"})
      if (o.window.find_text(text)) return text;
    return "another";
  };
  ASSERT_TRUE(o.window.click("pr-checks-search-input"));
  o.window.type("case_1199");  // lines 1199, 11990 to 11999 and 119900 to 119999
  o.window.draw();
  EXPECT_TRUE(o.pane().search_pending());
  EXPECT_EQ(count_shown(), std::nullopt) << "no count before the matches are in";
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return count_shown() == "111";
  }));
  o.window.type("9");  // lines 11999 and 119990 to 119999
  o.window.draw();
  EXPECT_NE(count_shown(), "111") << "the last text's count is not shown for this one";
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return count_shown() == "11";
  }));
  o.window.type("x");
  o.window.key("backspace");
  o.window.key("enter");
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return count_shown() == "1 / 11" && o.window.find_text("test case_11999 ... ok").has_value();
  }));
}

// The failed job of a log too long to make at once still opens at its error line, far down, once
// the rows made on another thread are in.
TEST(ChecksPaneView, ALongLogStillOpensAtItsErrorLine) {
  views_test::ViewHarness h;
  std::string lines;
  const std::size_t count = Pane::kRowsMadeAtOnce + 10'000, error = count - 40;
  for (std::size_t i = 0; i < count; ++i)
    lines += fmt::format(R"({}{{"n": {}, "kind": "{}", "text": "line {}{}", "depth": 0}})", i ? "," : "", i + 1,
                         i == error ? "error" : "plain", i, i == 0 ? std::string(240, 'x') : "");
  std::string seed = kChecks;
  const std::string from = R"("lines": [)", to = R"("notice", "text": "1 test failed", "depth": 0}])";
  const auto start = seed.find(from), end = seed.find(to);
  ASSERT_TRUE(start != std::string::npos && end != std::string::npos);
  seed.replace(start + from.size(), end + to.size() - 1 - (start + from.size()), lines);
  auto o = open_pane(h, seed.c_str());
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find(fmt::format("pr-checks-line-72-2-{}", error)).has_value();
  }));
  EXPECT_FALSE(o.pane().rows_pending());
  EXPECT_FALSE(o.window.find("pr-checks-line-72-2-0").has_value());
  // Far taller than the pane, the lines leave the sideways bar in sight at the pane's foot.
  const auto bar = o.window.bounds("pr-checks-log-hscroll");
  ASSERT_TRUE(bar);
  EXPECT_LE(bar->bottom(), 700.0f);
  const auto line = o.window.bounds(fmt::format("pr-checks-line-72-2-{}", error));
  ASSERT_TRUE(line);
  EXPECT_LE(line->bottom(), bar->origin.y);
  // The up-and-down bar beside the lines drags to the top of the log, far above the error line.
  const auto list = o.window.bounds("pr-checks-log-list");
  const auto vbar = o.window.bounds("pr-checks-log-scrollbar");
  ASSERT_TRUE(list);
  ASSERT_TRUE(vbar) << "the long log shows where in it one is";
  EXPECT_NEAR(vbar->right(), list->right(), 1.0);
  const float x = vbar->center().x;
  EXPECT_LE(vbar->bottom(), bar->top() + 0.5f) << "it stops above the sideways bar";
  o.window.drag({x, vbar->center().y}, {x, vbar->top() - 400});
  EXPECT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find("pr-checks-line-72-2-0").has_value();
  })) << "the thumb dragged to the top shows the first line";
}

}  // namespace
