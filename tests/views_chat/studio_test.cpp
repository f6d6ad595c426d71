/*
 * Checks the studio page's state functions first on a bare StudioPageState, then as tasks that
 * talk to a fake host. The state functions return whether anything changed, which decides if the
 * page renders again, so the tests read that result along with the state. For the host tests,
 * Fixture opens a Page in a test window under a kit root, and the tasks reach its state through
 * studio_page(). Those tests start a task with act(), run the harness until the state or a request
 * count shows the outcome, and then check the state, the requests and the notices.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "state/changes/changes.hpp"
#include "support/fake_host.hpp"
#include "ui/kit/root.hpp"
#include "views/view_harness.hpp"
#include "views/pages/studio_conversation/studio_tasks.hpp"

namespace studio_test {

namespace {

using test_support::Response;
namespace studio = views::tasks::studio;

// The path doubles as the name and one time fills both time fields, so two pages built here differ
// by path, time or both.
records::ConversationPage page(std::string path, double at) { return {path, path, at, at}; }

records::Dashboard dashboard(std::string id) {
  records::Dashboard d;
  d.id = std::move(id);
  d.workspace_id = "w-acme";
  // Reads d.id because the parameter was moved from above and no longer holds the id.
  d.title = "Dashboard " + d.id;
  return d;
}

TEST(StudioPageTasks, PagesChangeOnlyWhenTheListDiffers) {
  studio::StudioPageState state;
  const std::vector<records::ConversationPage> two = {page("report.html", 1), page("chart.html", 2)};
  EXPECT_TRUE(studio::apply_pages(state, two));
  EXPECT_FALSE(studio::apply_pages(state, two));  // the same again: no render
  EXPECT_TRUE(studio::apply_pages(state, std::vector{two[1], two[0]}));  // another order is a change
  // A failed listing counts as no change and leaves the two pages in place, so an error of this
  // kind does not empty the list.
  EXPECT_FALSE(studio::apply_pages(state, std::unexpected(core::AppError("the server did not answer."))));
  EXPECT_EQ(state.pages.size(), 2u);
  const std::vector<records::ConversationPage> odd = {page("report.html", std::nan(""))};
  // True in any case, since one page replaces two. The NaN shows its effect in the second call,
  // where the very same list is compared with itself.
  EXPECT_TRUE(studio::apply_pages(state, odd));
  EXPECT_TRUE(studio::apply_pages(state, odd));  // a time that is not a number never equals
}

// Follows a saved dashboard through three stages: held locally, kept beside a list that lacks it,
// and dropped as a local copy once a list holds it.
TEST(StudioPageTasks, TheDashboardJustMadeStaysUntilTheHostListsIt) {
  studio::StudioPageState state;
  const auto before = state::changes::current_count(state::changes::ChangeTopic::dashboards);
  state.saving_dashboard = true;
  studio::apply_saved_dashboard(state, dashboard("d9"));
  EXPECT_FALSE(state.saving_dashboard);
  // Measured from the count taken before, so earlier changes to the topic do not matter; saving
  // must announce itself exactly once.
  EXPECT_EQ(state::changes::current_count(state::changes::ChangeTopic::dashboards), before + 1);
  ASSERT_EQ(state.dashboards.size(), 1u);
  // The app's list does not hold it yet: it stays, last.
  EXPECT_TRUE(studio::set_dashboards(state, {dashboard("d1")}));
  ASSERT_EQ(state.dashboards.size(), 2u);
  EXPECT_EQ(state.dashboards.back().id, "d9");
  EXPECT_FALSE(studio::set_dashboards(state, {dashboard("d1")}));  // equal: no render
  // Listed by the host: no duplicate, the local copy goes.
  EXPECT_TRUE(studio::set_dashboards(state, {dashboard("d1"), dashboard("d9"), dashboard("d2")}));
  // Three and not four: d9 comes from the host's list, and the local copy is no longer added
  // behind it.
  EXPECT_EQ(state.dashboards.size(), 3u);
  EXPECT_FALSE(state.saved_dashboard.has_value());

  // A failed save must clear the flag too, or the page would go on refusing new saves. The
  // dashboards already listed stay as they are.
  state.saving_dashboard = true;
  studio::apply_saved_dashboard(state, std::unexpected(core::AppError("x")));
  EXPECT_FALSE(state.saving_dashboard);
  EXPECT_EQ(state.dashboards.size(), 3u);
}

TEST(StudioPageTasks, AConversationOfAnotherModeReleasesTheKeptView) {
  auto conversation = [](records::ConversationMode mode) {
    records::ConversationSummary c;
    c.id = "c1";
    c.mode = mode;
    return c;
  };
  using M = records::ConversationMode;
  studio::StudioPageState state;
  // A fresh state already has no conversation, so this is no change, and it does not count as
  // having seen a record.
  EXPECT_FALSE(studio::set_conversation(state, std::nullopt));
  EXPECT_FALSE(state.summary_seen);
  EXPECT_TRUE(studio::set_conversation(state, conversation(M::Terminal)));  // the first record
  EXPECT_TRUE(state.summary_seen);
  EXPECT_FALSE(studio::set_conversation(state, conversation(M::Terminal)));
  EXPECT_TRUE(studio::set_conversation(state, conversation(M::Chat)));
  // Losing the record is a change as well, because the page then has no conversation to show.
  EXPECT_TRUE(studio::set_conversation(state, std::nullopt));
  EXPECT_FALSE(state.summary.has_value());
}

TEST(StudioPageTasks, ABusyAgentIsAskedAboutBeforeItRestarts) {
  records::ConversationSummary c;
  // A null detail means that no question is expected: an idle agent can restart without asking.
  const std::pair<records::AgentActivity, const char*> cases[] = {
      {records::AgentActivity::Idle, nullptr},
      {records::AgentActivity::Working,
       "The agent is working. Restarting stops what it is doing and drops any pending prompt."},
      {records::AgentActivity::Blocked,
       "The agent is waiting for you. Restarting stops what it is doing and drops any pending prompt."},
  };
  for (const auto& [activity, detail] : cases) {
    c.activity = activity;
    const auto question = studio::restart_question(c);
    // Has to stop the test on a mismatch, because the checks below dereference the question.
    ASSERT_EQ(question.has_value(), detail != nullptr);
    if (!detail) continue;
    EXPECT_EQ(question->title, "Restart the agent?");
    EXPECT_EQ(question->detail, detail);
    EXPECT_EQ(question->confirm_label, "Restart");
  }
}

// ---- against the host ----

struct Page {
  studio::StudioPageState state;
  // Owns the running refresh. As long as it is held, changes to the library load the pages again;
  // assigning an empty task ends that.
  ui::Task<> load;
  int renders = 0;
  studio::StudioPageState& studio_page() { return state; }
  ui::AnyElement render(ui::Window&, ui::Context<Page>&) {
    ++renders;
    return ui::div().size_full();
  }
};

// Sets the pages route before the window opens, and answers with the same single page for
// whichever conversation id is asked for.
struct Fixture {
  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  ui::View<Page> view;
  ui::View<ui::kit::Root> root;
  Fixture() {
    h.host.route("GET", "/api/conversations/{id}/pages", [](auto&) {
      return Response::json(R"([{"path": "report.html", "name": "Weekly report", "lastAt": 1765929600000, "mtimeMs": 1765929600000}])");
    });
    auto [w, v] = h.open<Page>([](auto&) { return Page{}; });
    window = w;
    view = v;
    // Notices are read from this root, so the page has to sit inside one for a failed save to be
    // observable.
    root = ui::kit::make_root(window->window(), h.app(), ui::AnyView(view));
  }
  template <typename F>
  void act(F f) {
    // Runs inside the window's update, since the save task takes its window handle from
    // cx.window().
    h.update_in_window(*window, view, [&](Page& p, ui::Window&, ui::Context<Page>& cx) { f(p, cx, views::host_api(h.app())); });
  }
  std::vector<std::string> notices() { return views_test::notice_messages(root.read(h.app())); }
};

TEST(StudioPageTasks, ThePagesFollowTheLibrary) {
  Fixture f;
  f.act([](Page& p, auto& cx, auto api) { p.load = studio::refresh_pages(cx, api, "c1"); });
  ASSERT_TRUE(f.h.run_until([&] { return !f.view.read(f.h.app()).state.pages.empty(); }));
  EXPECT_EQ(f.view.read(f.h.app()).state.pages[0].name, "Weekly report");
  state::changes::bump(state::changes::ChangeTopic::library);
  // One request came from the first load and the second from the bump.
  ASSERT_TRUE(f.h.run_until([&] { return f.h.requests_to("GET /api/conversations/c1/pages") == 2; }));
  f.view.update(f.h.app(), [](Page& p, auto&) { p.load = {}; });
  state::changes::bump(state::changes::ChangeTopic::library);
  // Lets started work finish before counting. Checked right after the bump, the count could still
  // be 2 with a third request on its way.
  ASSERT_TRUE(f.h.run_until_started_work_done());
  EXPECT_EQ(f.h.requests_to("GET /api/conversations/c1/pages"), 2u);
}

TEST(StudioPageTasks, SavingAsADashboardSaysWhyItFailed) {
  struct Case {
    const char* name;
    Response answer;
    std::string notice;
  };
  const Case cases[] = {
      {"saved", Response::json(R"({"id": "d9", "workspaceId": "w-acme", "title": "Weekly report", "createdAt": 1, "updatedAt": 1})"), ""},
      {"refused", Response::error(409, "this page is already a dashboard"),
       "Could not save the dashboard: this page is already a dashboard"},
      {"malformed", Response::json(R"({"id": )"), "Could not save the dashboard: the host's answer could not be read."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new host and window for each case, so request counts and notices start from nothing.
    Fixture f;
    f.h.host.route("POST", "/api/dashboards", [r = c.answer](auto&) { return r; });
    f.act([](Page& p, auto& cx, auto api) {
      // Both calls run in one update, before an answer can arrive, so the second meets
      // saving_dashboard already set and sends no request.
      studio::save_as_dashboard(p, cx, cx.window()->handle(), api, "c1", "report.html");
      studio::save_as_dashboard(p, cx, cx.window()->handle(), api, "c1", "report.html");  // one at a time
    });
    EXPECT_TRUE(f.view.read(f.h.app()).state.saving_dashboard);
    ASSERT_TRUE(f.h.run_until([&] { return !f.view.read(f.h.app()).state.saving_dashboard; }));
    // Gives leftover work time to end, so a late second request or notice would show up in the
    // counts below.
    f.h.run_until_idle();
    EXPECT_EQ(f.h.requests_to("POST /api/dashboards"), 1u);
    if (c.notice.empty()) {
      EXPECT_TRUE(f.notices().empty());
      EXPECT_EQ(f.view.read(f.h.app()).state.saved_dashboard->id, "d9");
    } else {
      ASSERT_EQ(f.notices().size(), 1u);
      EXPECT_EQ(f.notices()[0], c.notice);
      EXPECT_TRUE(f.view.read(f.h.app()).state.dashboards.empty());
    }
  }
}

}  // namespace

}  // namespace studio_test
