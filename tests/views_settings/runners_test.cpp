/*
 * Checks the tasks of the runners section at two levels. The first three tests call functions on
 * plain values: failure titles, and what an answer does to an open form or to the overview. The
 * others run tasks in a window against a fake host, with Section as a bare view that holds the
 * state. There a call sets its pending mark at once and the answer comes later, so a test checks
 * the mark, waits for the state or the runners counter to change, and then looks at the outcome.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "state/changes/changes.hpp"
#include "support/fake_host.hpp"
#include "ui/kit/root.hpp"
#include "views/view_harness.hpp"
#include "views/pages/settings/runners_tasks.hpp"

namespace runners_test {

namespace {

using test_support::Response;
namespace runners = views::tasks::runners;
using Kind = runners::RunnerCall::Kind;

TEST(RunnersSection, FailureTitlesNameTheRunnerAndTheAction) {
  // A call holds its kind, the runner's key, its name and an action word. The title uses the name
  // and not the key, and for Action the word as well, with "take-over" written as "take over". A
  // manager call concerns no single runner, so its other fields are empty.
  const std::pair<runners::RunnerCall, const char*> cases[] = {
      {{Kind::Forget, "h1/ci-1", "ci-1", ""}, "Could not forget ci-1"},
      {{Kind::Remove, "h1/ci-1", "ci-1", ""}, "Could not remove ci-1"},
      {{Kind::Action, "h1/ci-1", "ci-1", "stop"}, "Could not stop ci-1"},
      {{Kind::Action, "h1/ci-1", "ci-1", "start"}, "Could not start ci-1"},
      {{Kind::Action, "h1/ci-1", "ci-1", "restart"}, "Could not restart ci-1"},
      {{Kind::Action, "h1/ci-1", "ci-1", "take-over"}, "Could not take over ci-1"},
      {{Kind::Manager, "", "", ""}, "Could not change the runner manager"},
  };
  for (const auto& [call, title] : cases) EXPECT_EQ(runners::failure_title(call), title);
  // The host is part of the key, so runners of the same name on two hosts keep separate marks.
  EXPECT_EQ(runners::runner_key("h1", "ci-1"), "h1/ci-1");
}

TEST(RunnersSection, AddRunnerAnswersCloseOrKeepTheirForm) {
  struct Case {
    const char* name;
    core::Result<records::AddedRunner> answer;
    // A clean answer closes the form. Warnings keep it open even though the runner was added, so
    // they stay in view.
    bool form_open;
    // What the form shows afterwards: new warnings replace the "old" one, while a failure leaves
    // "old" in place.
    std::vector<std::string> warnings;
    std::optional<std::string> error;
  };
  const Case cases[] = {
      {"clean", records::AddedRunner{"ci-2", {}}, false, {}, std::nullopt},
      {"warnings", records::AddedRunner{"ci-2", {"Docker is not rootless"}}, true, {"Docker is not rootless"}, std::nullopt},
      {"failure", std::unexpected(core::AppError("the token expired")), true, {"old"},
       "The server did not answer (the token expired)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runners::RunnersSectionState section;
    runners::AddRunnerForm open;
    // The form starts out waiting and with an earlier warning, so the checks can tell a list that
    // was replaced from one that was kept.
    open.pending = true;
    open.warnings = std::vector<std::string>{"old"};
    section.runner_forms["h1"] = std::move(open);
    runners::apply_add_runner_result(section, "h1", c.answer);
    // Has to stop the test on a mismatch: operator[] below would create an empty form for a
    // missing key and hide the cause.
    ASSERT_EQ(section.runner_forms.contains("h1"), c.form_open);
    if (c.form_open) {
      EXPECT_FALSE(section.runner_forms["h1"].pending);
      // The form's warnings are optional; none at all and an empty list count as the same here.
      EXPECT_EQ(section.runner_forms["h1"].warnings.value_or(std::vector<std::string>{}), c.warnings);
      EXPECT_EQ(section.runner_forms["h1"].error, c.error);
    }
    // A form closed meanwhile is not opened again by its answer.
    runners::RunnersSectionState closed;
    runners::apply_add_runner_result(closed, "h1", c.answer);
    EXPECT_TRUE(closed.runner_forms.empty());
  }
}

TEST(RunnersSection, AFailedLoadKeepsTheOverviewShown) {
  runners::RunnersSectionState section;
  records::RunnersOverview overview;
  overview.manager_id = "m-1";
  runners::apply_overview(section, overview);
  runners::apply_overview(section, std::unexpected(core::AppError("the server did not answer.")));
  // The flag and the overview are separate: a failure sets the flag and leaves the last good data,
  // and the next success clears the flag.
  EXPECT_TRUE(section.load_failed);
  ASSERT_TRUE(section.overview.has_value());
  EXPECT_EQ(section.overview->manager_id, "m-1");
  runners::apply_overview(section, overview);
  EXPECT_FALSE(section.load_failed);
}

// ---- against the host ----

struct Section {
  runners::RunnersSectionState state;
  // Keeps the task that refresh_loop returns, which would otherwise be dropped when the call ends.
  ui::Task<> load;
  // Counts runs of the callback given to add_runner_host, so a test can tell once from not at all.
  int inputs_emptied = 0;
  runners::RunnersSectionState& runners_section() { return state; }
  ui::AnyElement render(ui::Window&, ui::Context<Section>&) { return ui::div().size_full(); }
};

constexpr const char* kOverview = R"({"manager": true, "managerId": "m-1", "gh": {"ok": true, "user": "dana"},
  "hosts": []})";

struct Fixture {
  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  ui::View<Section> view;
  ui::View<ui::kit::Root> root;
  Fixture() {
    // Section asks for nothing by itself; this route is used once a test starts refresh_loop.
    h.host.route("GET", "/api/runners", [](auto&) { return Response::json(kOverview); });
    auto [w, v] = h.open<Section>([](auto&) { return Section{}; });
    window = w;
    view = v;
    // Notices are read from this root, so without it a test could not see what a failed call said.
    root = ui::kit::make_root(window->window(), h.app(), ui::AnyView(view));
  }
  // Runs f inside an update of the view, with the state, its context and the host's API at hand.
  // It returns before the host's answer has been handled, which is why pending marks can be
  // checked right after it.
  template <typename F>
  void act(F f) {
    h.update_in_window(*window, view, [&](Section& s, ui::Window&, ui::Context<Section>& cx) { f(s, cx, views::host_api(h.app())); });
  }
  std::vector<std::string> notices() { return views_test::notice_messages(root.read(h.app())); }
  const runners::RunnersSectionState& section() { return view.read(h.app()).state; }
};

// Takes no app, so the count is not tied to one fixture and may already have moved in an earlier
// case. Compare it with an earlier reading, never with a fixed number.
std::uint64_t runners_counter() { return state::changes::current_count(state::changes::ChangeTopic::runners); }

TEST(RunnersSection, RunnerActionsClearTheirMarkAndSayWhatFailed) {
  struct Case {
    const char* name;
    runners::RunnerCall call;
    Response answer;
    // The failure title, a colon and the error's text, or null where the call succeeds and nothing
    // is said. The texts of 400, 403 and 409 appear as sent, while a 500 is wrapped: "x" becomes
    // "the host ran into an error (x)."
    const char* notice;
  };
  const Case cases[] = {
      {"remove refused", {Kind::Remove, "h1/ci-1", "ci-1", ""}, Response::error(409, "the runner is busy"),
       "Could not remove ci-1: the runner is busy"},
      {"take over refused", {Kind::Action, "h1/ci-1", "ci-1", "take-over"}, Response::error(403, "not yours"),
       "Could not take over ci-1: not yours"},
      {"stop, server error", {Kind::Action, "h1/ci-1", "ci-1", "stop"}, Response::error(500, "x"),
       "Could not stop ci-1: the host ran into an error (x)."},
      {"manager refused", {Kind::Manager, "", "", ""}, Response::error(400, "gh is not logged in"),
       "Could not change the runner manager: gh is not logged in"},
      {"forget done", {Kind::Forget, "h1/ci-1", "ci-1", ""}, Response::empty(), nullptr},
      {"restart done", {Kind::Action, "h1/ci-1", "ci-1", "restart"}, Response::empty(), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    // One route serves all kinds of call, because the request is up to the callback; what is
    // tested is how run_runner_call deals with its outcome.
    f.h.host.route("POST", "/api/test/runner-call", [r = c.answer](auto&) { return r; });
    // Read before the call starts, so that its change cannot be missed.
    const auto before = runners_counter();
    f.act([&](Section& s, auto& cx, auto api) {
      runners::run_runner_call(s, cx, api, c.call, [](const api::client::Client& client) {
        return api::client::without_answer(api::client::send_json(client, "POST", "/api/test/runner-call"));
      });
    });
    // A manager call marks the section as a whole, while Remove and Action mark their own runner
    // by its key.
    if (c.call.kind == Kind::Manager) {
      EXPECT_TRUE(f.section().manager_pending);
    }
    if (c.call.kind == Kind::Remove || c.call.kind == Kind::Action) {
      EXPECT_TRUE(f.section().pending_runners.contains("h1/ci-1"));
    }
    // The counter moves after a refused call as well as after a successful one, so it can serve
    // for both as the sign that the answer has come.
    ASSERT_TRUE(f.h.run_until([&] { return runners_counter() != before; }));
    // Lets the remaining work finish, so the checks do not depend on whether the counter moves
    // before or after the marks and the notice.
    f.h.run_until_idle();
    EXPECT_FALSE(f.section().manager_pending);
    EXPECT_TRUE(f.section().pending_runners.empty());
    if (c.notice) {
      ASSERT_EQ(f.notices().size(), 1u);
      EXPECT_EQ(f.notices()[0], c.notice);
    } else {
      EXPECT_TRUE(f.notices().empty());
    }
  }
}

TEST(RunnersSection, AddingAHostSaysWhyItFailedOrEmptiesTheForm) {
  struct Case {
    const char* name;
    Response answer;
    // Decides the rest of the checks: either the callback ran once and there is no error, or it
    // did not run and host_error is set. An answer whose JSON is cut short counts as not added.
    bool added;
  };
  const Case cases[] = {
      {"added", Response::empty(), true},
      {"refused", Response::error(422, "ssh: connect to host build-2 port 22: Connection refused"), false},
      {"malformed", Response::json(R"({"ok": )"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.h.host.route("POST", "/api/runners/hosts", [r = c.answer](auto&) { return r; });
    f.act([](Section& s, auto& cx, auto api) {
      auto emptied = [](Section& me, ui::Context<Section>&) { ++me.inputs_emptied; };
      // The first call sets host_pending before it returns, so the second finds it set and sends
      // nothing. The request count of 1 below depends on this.
      runners::add_runner_host(s, cx, api, std::string("build-2"), std::nullopt, emptied);
      runners::add_runner_host(s, cx, api, std::string("build-2"), std::nullopt, emptied);  // one at a time
    });
    EXPECT_TRUE(f.section().host_pending);
    ASSERT_TRUE(f.h.run_until([&] { return !f.section().host_pending; }));
    EXPECT_EQ(f.h.requests_to("POST /api/runners/hosts"), 1u);
    EXPECT_EQ(f.view.read(f.h.app()).inputs_emptied, c.added ? 1 : 0);
    EXPECT_EQ(f.section().host_error.has_value(), !c.added);
    if (c.name == std::string("refused")) {
      EXPECT_NE(f.section().host_error->find("Connection refused"), std::string::npos);
    }
    // Unlike a failed runner action, a failed add is told through host_error and raises no notice.
    EXPECT_TRUE(f.notices().empty());
  }
}

TEST(RunnersSection, TheLoadLoopFetchesAgainWhenRunnersChange) {
  Fixture f;
  f.act([](Section& s, auto& cx, auto api) { s.load = runners::refresh_loop(cx, api); });
  ASSERT_TRUE(f.h.run_until([&] { return f.section().overview.has_value(); }));
  EXPECT_EQ(f.section().overview->gh.user, "dana");
  // Changed once the first load is in, so only the second fetch fails and there is an overview to
  // keep.
  f.h.host.route("GET", "/api/runners", [](auto&) { return Response::error(500, "x"); });
  // Moves the counter by hand, as a finished runner action does, and that wakes the loop.
  runners::bump_runners();
  ASSERT_TRUE(f.h.run_until([&] { return f.section().load_failed; }));
  EXPECT_EQ(f.section().overview->manager_id, "m-1");
  // One request for the first load and one for the bump: at this point the failure has not led to
  // another try.
  EXPECT_EQ(f.h.requests_to("GET /api/runners"), 2u);
}

}  // namespace

}  // namespace runners_test
