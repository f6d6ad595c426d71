/*
 * Runs the agents board's background jobs against a fake host: loading the agent settings,
 * expiring row motions and sending issue moves. The jobs work on a minimal view, so no real board
 * page is built. A test starts a job inside an update of that view, then pumps the harness until a
 * condition holds or nothing is left to run, because the results arrive later. Results are read
 * back from the view's own state, from a second view that collects its change events, from the
 * notices in the root, and from the request bodies the fake host logged.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "support/fake_host.hpp"
#include "ui/kit/root.hpp"
#include "views/view_harness.hpp"
#include "views/pages/agents_kanban/agents_kanban.hpp"
#include "views/pages/agents_kanban/board_tasks.hpp"

namespace {

using test_support::Response;
namespace board = views::tasks::board;
namespace row_motion = state::row_motion;

// The jobs reach their state through the two accessors, which hand out references to this view's
// own fields. renders lets a test prove that a job did not cause a redraw. motion_clock holds the
// running timer task, so assigning a new one drops the one before.
struct Board {
  board::BoardSettings settings;
  state::row_motion::RowMotion motion;
  ui::Task<> motion_clock;
  int renders = 0;
  board::BoardSettings& board_settings() { return settings; }
  state::row_motion::RowMotion& row_motion() { return motion; }
  ui::AnyElement render(ui::Window&, ui::Context<Board>&) {
    ++renders;
    return ui::div().size_full();
  }
};

// Keeps the entry of each IssueChanged event the board view emits. The subscription is stored
// beside the list, so listening lasts as long as this view.
struct Holder {
  std::vector<records::IssueEntry> moved;
  ui::Subscription subscription;
  ui::AnyElement render(ui::Window&, ui::Context<Holder>&) { return ui::div(); }
};

// Both issue routes answer with this same text whatever was sent, so its status says nothing about
// the request. Tests check the sent body for that.
constexpr const char* kIssue = R"({"id": "w-acme-issue-1", "identifier": "ACM-1", "workspaceId": "w-acme", "number": 1,
  "title": "New blog theme", "status": "in_progress", "priority": "none", "labelIds": [], "links": [], "position": 1.0,
  "createdBy": "dana", "createdAt": 1763337600000, "updatedAt": 1765929600000})";

// The harness is declared first and so destroyed last, after the window and the view handles that
// came from it.
struct Fixture {
  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  ui::View<Board> view;
  ui::View<Holder> holder;
  ui::View<ui::kit::Root> root;
  // The route handlers copy this pointer and the one below, so the lock and the log live as long
  // as the handlers do. The lock guards the log between a handler's push and the copy taken in
  // bodies().
  std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
  std::shared_ptr<std::vector<std::string>> sent = std::make_shared<std::vector<std::string>>();
  Fixture() {
    // The method name is put before the body, so one list can tell a status change from a move.
    h.host.route("PATCH", "/api/issues/{id}", [m = mutex, s = sent](const test_support::Request& r) {
      std::lock_guard lock(*m);
      s->push_back("PATCH " + r.body);
      return Response::json(kIssue);
    });
    h.host.route("POST", "/api/issues/{id}/move", [m = mutex, s = sent](const test_support::Request& r) {
      std::lock_guard lock(*m);
      s->push_back("MOVE " + r.body);
      return Response::json(kIssue);
    });
    auto [w, v] = h.open<Board>([](auto&) { return Board{}; });
    window = w;
    view = v;
    root = ui::kit::make_root(window->window(), h.app(), ui::AnyView(view));
    // The subscription needs a valid board view, so the holder is made after view is set.
    holder = h.app().new_view<Holder>([&](ui::Context<Holder>& cx) {
      Holder hd;
      hd.subscription = cx.template subscribe<views::PageEvent>(view, [](Holder& me, auto&&, const views::PageEvent& e, auto&) {
        if (const auto* changed = std::get_if<views::page_event::IssueChanged>(&e.event)) me.moved.push_back(changed->entry);
      });
      return hd;
    });
  }
  std::vector<std::string> bodies() {
    std::lock_guard lock(*mutex);
    return *sent;
  }
  std::vector<std::string> notices() { return views_test::notice_messages(root.read(h.app())); }
  // Only starts the move; callers must pump the harness before they look at its requests, events
  // or notices.
  void move(board::IssueMove m) {
    h.update_in_window(*window, view, [&](Board&, ui::Window&, ui::Context<Board>& cx) {
      views::pages::agents_kanban::send_issue_move(cx, views::host_api(h.app()), std::move(m));
    });
  }
};

// The two answers are independent: a refused or malformed one leaves its own setting empty and the
// other is still filled. In the fourth case the limit becomes 2 although the options text is cut
// off.
TEST(AgentsBoard, TheAgentSettingsFillWhatTheHostAnswered) {
  struct Case {
    const char* name;
    Response preferences, options;
    std::optional<std::uint32_t> limit;
    bool options_filled;
  };
  const Case cases[] = {
      {"both", Response::json(R"({"tabNaming": "agent", "agentLimit": 6})"), Response::json(R"({"defaultTool": "claude"})"), 6, true},
      {"no limit set", Response::json(R"({"tabNaming": "agent"})"), Response::json(R"({"defaultTool": "claude"})"), std::nullopt, true},
      {"preferences refused", Response::error(500, "x"), Response::json(R"({"defaultTool": "claude"})"), std::nullopt, true},
      {"options malformed", Response::json(R"({"tabNaming": "agent", "agentLimit": 2})"), Response::json(R"({"providers": [)"), 2, false},
      {"neither", Response::error(404, "x"), Response::error(502, "x"), std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.h.host.route("GET", "/api/preferences", [r = c.preferences](auto&) { return r; });
    f.h.host.route("GET", "/api/agent-options", [r = c.options](auto&) { return r; });
    f.view.update(f.h.app(), [&](Board&, ui::Context<Board>& cx) { board::load_options_job(cx, views::host_api(f.h.app())); });
    // The request being counted does not mean its answer has been applied, hence the run until
    // idle before the settings are read.
    ASSERT_TRUE(f.h.run_until([&] { return f.h.requests_to("GET /api/agent-options") == 1; }));
    f.h.run_until_idle();
    EXPECT_EQ(f.view.read(f.h.app()).settings.running_limit, c.limit);
    EXPECT_EQ(f.view.read(f.h.app()).settings.agent_options.has_value(), c.options_filled);
    EXPECT_EQ(f.h.requests_to("GET /api/preferences"), 1u);
    // Reading through an empty optional would be undefined, so the tool is compared only where
    // options are expected.
    if (c.options_filled) {
      EXPECT_EQ(f.view.read(f.h.app()).settings.agent_options->default_tool, "claude");
    }
  }
}

TEST(AgentsBoard, TheMotionClockEndsTheMotionsAndThenItself) {
  Fixture f;
  // Records a 24 unit move and a status flash for one row, and only then starts the clock: a clock
  // started with no motion ends at once.
  auto record = [&](std::string id) {
    f.view.update(f.h.app(), [&](Board& b, ui::Context<Board>& cx) {
      const state::row_motion::RowMoveInput moves[] = {{id, 24}};
      const state::row_motion::StatusChange changes[] = {{id, state::row_motion::ChangeKind::Working}};
      state::row_motion::record_row_changes(b.motion, changes, moves, core::now());
      b.motion_clock = board::run_motion_timer(cx);
    });
  };
  // Taken before the first record, so the lower bound below includes the 100 ms that pass before
  // b's flash begins: with a 600 ms flash, at least 700 ms in all.
  const auto start = core::now();
  record("a");
  f.h.t.run_for(std::chrono::milliseconds(100));
  record("b");  // replaces the first clock, which would have ended a's motions
  // The second clock must clear a's motions as well as b's, since the first clock is gone by then.
  ASSERT_TRUE(f.h.run_until([&] {
    const auto& m = f.view.read(f.h.app()).motion;
    return m.flashes.empty() && m.moves.empty();
  }));
  // Not before the later flash could end (600 ms after the second rebuild).
  EXPECT_GE(core::now() - start, state::row_motion::kFlashTime + std::chrono::milliseconds(100));
  // The lists empty before the task itself has returned, so it gets one more run before it is
  // asked whether it is ready.
  f.h.run_until_idle();
  EXPECT_TRUE(f.view.read(f.h.app()).motion_clock.is_ready());

  // A motion already over is expired after the margin; the clock then ends by itself.
  f.view.update(f.h.app(), [&](Board& b, ui::Context<Board>& cx) {
    const state::row_motion::RowMoveInput moves[] = {{"c", 10}};
    // Dated five seconds back and without a status change, so there is one overdue move and no
    // flash.
    state::row_motion::record_row_changes(b.motion, {}, moves, core::now() - std::chrono::seconds(5));
    b.motion_clock = board::run_motion_timer(cx);
  });
  ASSERT_TRUE(f.h.run_until([&] { return f.view.read(f.h.app()).motion.moves.empty(); }));

  // No motion: the clock ends at once.
  f.view.update(f.h.app(), [&](Board& b, ui::Context<Board>& cx) { b.motion_clock = board::run_motion_timer(cx); });
  f.h.run_until_idle();
  EXPECT_TRUE(f.view.read(f.h.app()).motion_clock.is_ready());
}

// The third field of a move is a status sent on its own by PATCH before the move; the fourth
// travels in the move's body. An absent place is sent as an explicit null beforeId, while an
// absent status is left out.
TEST(AgentsBoard, AnIssueMoveSetsItsStatusFirstThenMoves) {
  Fixture f;
  const int renders = f.view.read(f.h.app()).renders;
  // A drop at the end of a column: no first step, the place and status with the move.
  f.move({"w-acme-issue-1", std::nullopt, std::nullopt, records::IssueStatus::InProgress});
  // A status picked without dragging: set first, then a move without place or status.
  f.move({"w-acme-issue-1", std::nullopt, records::IssueStatus::Done, std::nullopt});
  // One entry is expected for each move, though the second move takes two requests.
  ASSERT_TRUE(f.h.run_until([&] { return f.holder.read(f.h.app()).moved.size() == 2; }));
  auto bodies = f.bodies();
  // The two moves are under way together, so their requests may interleave; sorting makes the
  // comparison independent of arrival order.
  std::sort(bodies.begin(), bodies.end());
  EXPECT_EQ(bodies, (std::vector<std::string>{R"(MOVE {"beforeId":null,"status":"in_progress"})", R"(MOVE {"beforeId":null})",
                                              R"(PATCH {"status":"done"})"}));
  EXPECT_EQ(f.holder.read(f.h.app()).moved[0].identifier, "ACM-1");
  EXPECT_TRUE(f.notices().empty());
  // The host's copy goes to the board's holder; the board itself is not drawn again.
  EXPECT_EQ(f.view.read(f.h.app()).renders, renders);
}

// With a status to set first, a refusal of that step stops the rest: the move request is never
// sent. Either way one notice appears and no change event reaches the holder.
TEST(AgentsBoard, ARefusedMoveShowsItsNoticeAndChangesNothing) {
  struct Case {
    const char* name;
    bool refuse_status;
    Response answer;
    std::string notice;
  };
  // The 409 and 422 texts are shown as the host wrote them, while the 503 text is wrapped in a
  // sentence. An empty notice marks the case where only the prefix is checked, as the rest comes
  // from the parse failure.
  const Case cases[] = {
      {"status refused", true, Response::error(409, "the issue is archived"), "Issue move not saved: the issue is archived"},
      {"move refused", false, Response::error(422, "no such column"), "Issue move not saved: no such column"},
      {"server error", false, Response::error(503, "overloaded"), "Issue move not saved: the host ran into an error (overloaded)."},
      {"malformed", false, Response::json(R"({"id": )"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    // Registered after the fixture's own routes, and only for the step under test, so the other
    // step keeps its normal answer.
    f.h.host.route(c.refuse_status ? "PATCH" : "POST", c.refuse_status ? "/api/issues/{id}" : "/api/issues/{id}/move",
                   [r = c.answer](auto&) { return r; });
    f.move({"w-acme-issue-1", "w-acme-issue-2", c.refuse_status ? std::optional(records::IssueStatus::Done) : std::nullopt,
            std::nullopt});
    ASSERT_TRUE(f.h.run_until([&] { return !f.notices().empty(); }));
    if (!c.notice.empty()) {
      EXPECT_EQ(f.notices().front(), c.notice);
    } else {
      EXPECT_TRUE(f.notices().front().starts_with("Issue move not saved: ")) << f.notices().front();
    }
    EXPECT_EQ(f.h.requests_to("POST /api/issues/w-acme-issue-1/move"), c.refuse_status ? 0u : 1u);
    EXPECT_TRUE(f.holder.read(f.h.app()).moved.empty());
  }
}

}  // namespace
