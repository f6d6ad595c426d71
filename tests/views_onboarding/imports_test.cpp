/*
 * Checks how an imports panel turns a host's answers into rows, load state and events, and which
 * rows it sends back for import. Two harness types drive it: Applied hands answers straight to the
 * panel, while Fixture lets the panel make its own GET and POST calls to the fake host. Control
 * runs from a sources answer, which builds the rows, through starting an import, which marks rows
 * Importing, to an import answer, which settles those rows and emits an event. Both harnesses
 * register their routes before opening the panel, because a new panel asks for its sources at
 * once.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "support/fake_host.hpp"
#include "views/view_harness.hpp"
#include "views/imports_panel/imports_panel.hpp"

namespace imports_test {

namespace {

using test_support::Response;
namespace imports = views::tasks::imports;
using imports::ImportRowState;

// The name is what follows the last slash, so "/src/api" gives "api"; without a slash rfind gives
// npos, npos + 1 wraps to 0 and the whole path is the name. The name has to be cut before the path
// is moved from.
records::ImportableProject project(std::string path, bool added = false) {
  records::ImportableProject p;
  p.name = path.substr(path.rfind('/') + 1);
  p.path = std::move(path);
  p.kind = "repo";
  p.sources = {"herdr"};
  p.added = added;
  return p;
}

// The tool and source counts are fixed and do not follow the projects passed in: herdr reports 3
// even for a list of two. Tests use this to tell what the panel derives from the projects and what
// from the tools.
records::SetupImports setup(std::vector<records::ImportableProject> projects) {
  records::SetupImports s;
  s.projects = std::move(projects);
  s.tools = {{"herdr", 3}, {"paseo", 0}};
  s.sources = {{"herdr", "found", {"/home/me/.herdr"}, std::nullopt, 3, {}}};
  return s;
}

imports::ImportRow row(std::string path, ImportRowState status, bool checked = true, std::string text = "") {
  imports::ImportRow r;
  r.project = project(std::move(path));
  r.state = status;
  r.checked = checked;
  r.status_text = std::move(text);
  return r;
}

using views::imports_panel::ImportsPanel;
using Panel = ImportsPanel;

// A real panel over the fake host, its first look at the host settled, so that a test can set
// its rows and hand it an answer as the host call would.
struct Applied {
  // Declared first, so it is destroyed last, after the view and the subscription that depend on
  // its app.
  views_test::ViewHarness h;
  ui::View<ImportsPanel> view;
  std::vector<imports::ImportsPanelEvent> events;
  std::optional<ui::Subscription> subscription;
  Applied() {
    // An empty list lets the first look succeed without leaving any rows behind.
    h.host.route("GET", "/api/setup/imports", [](auto&) { return Response::json(R"({"projects": []})"); });
    view = h.open<ImportsPanel>([&](ui::Context<ImportsPanel>& cx) {
              return ImportsPanel(views::host_api(h.app()), std::nullopt, false, cx);
            }).second;
    // The event arrives as an untyped pointer; the cast holds because the subscription is made for
    // this one type id. The handler keeps this, so an Applied must stay where it was built.
    subscription = h.app().add_subscriber(view.id(), typeid(imports::ImportsPanelEvent), [this](const void* e, ui::App&) {
      events.push_back(*static_cast<const imports::ImportsPanelEvent*>(e));
    });
    // Without this wait the first answer could arrive later and replace rows a test has set.
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow.
    EXPECT_TRUE(h.run_until([&] { return std::holds_alternative<imports::Loaded>(panel().load_state); }));
  }
  const imports::ImportsPanelState& panel() { return view.read(h.app()).state(); }
  template <typename F>
  void edit(F f) {
    view.update(h.app(), [&](ImportsPanel& p, ui::Context<ImportsPanel>&) { f(p.imports_panel()); });
  }
  void sources(core::Result<records::SetupImports> answer) {
    // Feeds the answer in directly, so no request is made and the result can be checked right
    // after the call.
    view.update(h.app(), [&](ImportsPanel& p, ui::Context<ImportsPanel>& cx) { p.apply_sources(cx, std::move(answer)); });
  }
  // The event the answer made the panel emit.
  imports::ImportsPanelEvent imported(core::Result<records::ImportResult> answer) {
    // Taken before the update, so the wait below looks for exactly one new event, whatever came
    // earlier.
    const std::size_t before = events.size();
    view.update(h.app(),
                [&](ImportsPanel& p, ui::Context<ImportsPanel>& cx) { p.apply_import_result(cx, std::move(answer)); });
    EXPECT_TRUE(h.run_until([&] { return events.size() == before + 1; }));
    // A failed EXPECT does not stop the function, so the empty case needs a value of its own:
    // back() on an empty vector is undefined.
    return events.empty() ? imports::ImportsPanelEvent{} : events.back();
  }
};

TEST(ImportsPanel, TheSourcesAnswerOffersWhatIsNotYetASpace) {
  Applied f;
  f.edit([](imports::ImportsPanelState& panel) {
    // Both switches and the row start out different from what is expected below, so the test shows
    // that an answer resets the switches and replaces the rows.
    panel.open_sessions = false;
    panel.resume_agents = false;
    panel.rows = {row("/old", ImportRowState::Failed)};
  });
  f.sources(setup({project("/src/api"), project("/src/web", true), project("/src/cli")}));
  const auto& panel = f.panel();
  EXPECT_EQ(panel.load_state, imports::LoadState(imports::Loaded{}));
  ASSERT_EQ(panel.rows.size(), 2u);
  EXPECT_EQ(panel.rows[0].project.path, "/src/api");
  EXPECT_EQ(panel.rows[1].project.path, "/src/cli");
  for (const auto& r : panel.rows) {
    EXPECT_EQ(r.state, ImportRowState::Idle);
    EXPECT_TRUE(r.checked);
  }
  // "/src/web" is counted here instead of getting a row: three projects in, two rows and one
  // added.
  EXPECT_EQ(panel.added_count, 1u);
  ASSERT_EQ(panel.tools.size(), 1u);  // a tool without projects is left out
  EXPECT_EQ(panel.tools[0].tool, "herdr");
  EXPECT_EQ(panel.sources.size(), 1u);
  EXPECT_TRUE(panel.open_sessions);
  EXPECT_TRUE(panel.resume_agents);

  // Everything already added: no rows and no tools.
  f.sources(setup({project("/a", true), project("/b", true)}));
  EXPECT_TRUE(f.panel().rows.empty());
  // The answer still says herdr has 3 projects, so the tool's own count is not enough to keep it
  // listed once no project is left to offer.
  EXPECT_TRUE(f.panel().tools.empty());
  // Two and not three: the count is set anew by each answer, not added to the one before.
  EXPECT_EQ(f.panel().added_count, 2u);
}

TEST(ImportsPanel, AFailedSourcesAnswerSaysWhyAndKeepsTheRows) {
  struct Case {
    const char* name;
    core::AppError error;
    std::string shown;
  };
  const Case cases[] = {
      {"an older host", core::HostApiError::status(404, "not found"), std::string(imports::kOlderHost)},
      {"a failure", core::HostApiError::status(500, "disk full"), std::string(imports::kAskFailed) + "disk full"},
      {"no answer", core::AppError("could not reach the host"), std::string(imports::kAskFailed) + "could not reach the host"},
  };
  // Each case gets its own panel, so one case's error text cannot satisfy the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Applied f;
    // A good answer comes first, so that there are rows and tools for the failure to leave in
    // place.
    f.sources(setup({project("/src/api")}));
    f.sources(std::unexpected(c.error));
    ASSERT_TRUE(std::holds_alternative<std::string>(f.panel().load_state));
    EXPECT_EQ(std::get<std::string>(f.panel().load_state), c.shown);
    ASSERT_EQ(f.panel().rows.size(), 1u);
    EXPECT_EQ(f.panel().tools.size(), 1u);
  }
}

TEST(ImportsPanel, AnImportAnswerMarksTheImportingRows) {
  // Every outcome carries the same tabs, agents and notes, also the failed ones; only path,
  // status, space id and error tell them apart.
  auto outcome = [](std::string path, std::string status, std::optional<std::string> space = std::nullopt,
                    std::optional<std::string> error = std::nullopt) {
    records::ImportOutcome o;
    o.path = std::move(path);
    o.status = std::move(status);
    o.space_id = std::move(space);
    o.error = std::move(error);
    o.tabs = 2;
    o.agents = 1;
    o.notes = {"2 tabs opened"};
    return o;
  };
  Applied f;
  f.edit([](imports::ImportsPanelState& panel) {
    // Five rows wait for an outcome; the last two do not, and must come through the answer
    // unchanged.
    panel.rows = {row("/a", ImportRowState::Importing),  row("/b", ImportRowState::Importing),
                  row("/c", ImportRowState::Importing),  row("/d", ImportRowState::Importing),
                  row("/e", ImportRowState::Importing),  row("/idle", ImportRowState::Idle),
                  row("/earlier", ImportRowState::Imported, true, "sp-0")};
  });
  records::ImportResult result;
  // "/a" is answered twice and the first outcome counts, so it ends Imported with "sp-a" and not
  // Failed with "second". "/e" has no outcome at all.
  result.projects = {outcome("/a", "imported", "sp-a"), outcome("/a", "failed", std::nullopt, "second"),
                     outcome("/b", "Imported", "sp-b"), outcome("/c", "failed", std::nullopt, "not a git repository"),
                     outcome("/d", "imported")};
  const auto event = f.imported(result);
  // Matched to the rows by position. The status text holds the space id for an imported row and
  // the reason for a failed one.
  const std::pair<ImportRowState, const char*> expected[] = {
      {ImportRowState::Imported, "sp-a"},
      {ImportRowState::Failed, "Not imported"},          // "Imported" is not "imported"
      {ImportRowState::Failed, "not a git repository"},
      {ImportRowState::Imported, ""},                    // imported without a space id
      {ImportRowState::Failed, "The host did not say how it went"},
      {ImportRowState::Idle, ""},
      {ImportRowState::Imported, "sp-0"},
  };
  const auto& panel = f.panel();
  ASSERT_EQ(panel.rows.size(), std::size(expected));
  for (std::size_t i = 0; i < panel.rows.size(); ++i) {
    SCOPED_TRACE(panel.rows[i].project.path);
    EXPECT_EQ(panel.rows[i].state, expected[i].first);
    EXPECT_EQ(panel.rows[i].status_text, expected[i].second);
  }
  EXPECT_EQ(panel.rows[0].tabs_opened, 2u);
  EXPECT_EQ(panel.rows[0].notes, std::vector<std::string>{"2 tabs opened"});
  EXPECT_EQ(panel.last_result, result);
  // The event names a single import although "/d" and "/earlier" are Imported as well: the first
  // such row, with its space id.
  ASSERT_TRUE(event.imported.has_value());
  EXPECT_EQ(event.imported->first, "/a");
  EXPECT_EQ(event.imported->second, "sp-a");

  // A failed call fails every importing row with the error's own text; an earlier import still
  // names the event.
  Applied failing;
  failing.edit([](imports::ImportsPanelState& panel) {
    panel.rows = {row("/x", ImportRowState::Importing), row("/earlier", ImportRowState::Imported, true, "sp-0"),
                  row("/y", ImportRowState::Failed, true, "before")};
  });
  const auto failed = failing.imported(std::unexpected(core::AppError("the host went away")));
  EXPECT_EQ(failing.panel().rows[0].state, ImportRowState::Failed);
  EXPECT_EQ(failing.panel().rows[0].status_text, "the host went away");
  // This row had failed before the call, so the new error does not overwrite its text; only
  // Importing rows take it.
  EXPECT_EQ(failing.panel().rows[2].status_text, "before");
  ASSERT_TRUE(failed.imported.has_value());
  EXPECT_EQ(failed.imported->first, "/earlier");

  // An empty outcome list fails every importing row; nothing imported, nothing named.
  Applied empty;
  empty.edit([](imports::ImportsPanelState& panel) { panel.rows = {row("/x", ImportRowState::Importing)}; });
  EXPECT_FALSE(empty.imported(records::ImportResult{}).imported.has_value());
  EXPECT_EQ(empty.panel().rows[0].status_text, imports::kNoOutcome);
}

TEST(ImportsPanel, AnImportSendsTheTickedRowsThatCanStillGo) {
  imports::ImportsPanelState panel;
  // One row for each decision: idle and ticked, unticked, failed and ticked, already imported.
  panel.rows = {row("/idle", ImportRowState::Idle), row("/unticked", ImportRowState::Idle, false),
                row("/failed", ImportRowState::Failed, true, "before"), row("/done", ImportRowState::Imported, true, "sp")};
  panel.open_sessions = false;
  panel.resume_agents = true;
  imports::toggle_resume_agents(panel);  // does nothing while sessions stay closed
  EXPECT_TRUE(panel.resume_agents);
  const auto request = imports::begin_import(panel);
  ASSERT_TRUE(request.has_value());
  // Paths follow the order of the rows. A failed row may be tried again; an unticked or imported
  // one is left out.
  EXPECT_EQ(request->paths, (std::vector<std::string>{"/idle", "/failed"}));
  EXPECT_FALSE(request->open_sessions);
  // The panel's own switch is still true, but agents are not resumed in the request while sessions
  // stay closed.
  EXPECT_FALSE(request->resume_agents);
  EXPECT_FALSE(request->workspace_id.has_value());
  // Building the request also marks the rows it takes and clears the old failure text, which is
  // what makes the panel busy.
  EXPECT_EQ(panel.rows[2].state, ImportRowState::Importing);
  EXPECT_TRUE(panel.rows[2].status_text.empty());
  EXPECT_EQ(panel.rows[1].state, ImportRowState::Idle);
  EXPECT_EQ(panel.rows[3].status_text, "sp");
  EXPECT_TRUE(panel.busy());

  // A row already importing stays so and still gives its path; a failure's text goes.
  std::vector<imports::ImportRow> marked = {row("/a", ImportRowState::Importing), row("/b", ImportRowState::Failed, true, "why"),
                                            row("/c", ImportRowState::Idle)};
  const std::uint64_t positions[] = {1, 0};
  // The paths come back in the order of the positions, {1, 0}, not in that of the rows; the row at
  // 2 is not named and stays Idle.
  EXPECT_EQ(ImportsPanel::mark_sources_busy(positions, marked), (std::vector<std::string>{"/b", "/a"}));
  EXPECT_EQ(marked[0].state, ImportRowState::Importing);
  EXPECT_EQ(marked[1].state, ImportRowState::Importing);
  EXPECT_TRUE(marked[1].status_text.empty());
  EXPECT_EQ(marked[2].state, ImportRowState::Idle);

  // Positions count from the base given; checked rows neither importing nor imported are taken.
  const std::vector<imports::ImportRow> offered = {row("/a", ImportRowState::Idle), row("/b", ImportRowState::Idle, false),
                                                   row("/c", ImportRowState::Imported), row("/d", ImportRowState::Failed)};
  // Each result is base plus index: rows 0 and 3 qualify, giving 10 and 13.
  EXPECT_EQ(views::imports_panel::collect_selected_sources(offered, 10), (std::vector<std::uint64_t>{10, 13}));
  EXPECT_EQ(views::imports_panel::collect_selected_sources(offered, 0), (std::vector<std::uint64_t>{0, 3}));

  imports::ImportsPanelState nothing;
  // One row is idle but unticked, the other ticked but imported, so there is nothing to send and
  // no row may change.
  nothing.rows = {row("/unticked", ImportRowState::Idle, false), row("/done", ImportRowState::Imported)};
  EXPECT_FALSE(imports::begin_import(nothing).has_value());
  EXPECT_EQ(nothing.rows[0].state, ImportRowState::Idle);
  // Both switches start out true. Turning sessions off succeeds, after which the toggle for agents
  // is ignored and that switch stays true.
  imports::toggle_open_sessions(nothing);
  EXPECT_FALSE(nothing.open_sessions);
  imports::toggle_resume_agents(nothing);
  EXPECT_TRUE(nothing.resume_agents);
}

// ---- against the host ----

struct Listener {
  std::vector<imports::ImportsPanelEvent> events;
  ui::Subscription subscription;
  ui::AnyElement render(ui::Window&, ui::Context<Listener>&) { return ui::div(); }
};

// "web" is already added, so the panel shows a single row, "api", at index 0.
constexpr const char* kSetup = R"({"sources": [{"tool": "herdr", "status": "found", "paths": ["/home/me/.herdr"], "projects": 2}],
  "tools": [{"tool": "herdr", "projects": 2}],
  "projects": [{"sources": ["herdr"], "name": "api", "path": "/home/me/src/api", "kind": "repo", "tabs": 3, "agents": 1},
               {"sources": ["herdr"], "name": "web", "path": "/home/me/src/web", "kind": "repo", "added": true}]})";

struct Fixture {
  views_test::ViewHarness h;
  ui::View<Panel> view;
  ui::View<Listener> listener;
  // The mutex and the bodies are shared with the POST handler, whose copies keep both alive for as
  // long as the route exists. The lock guards the list between the handler and the test.
  std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
  std::shared_ptr<std::vector<std::string>> bodies = std::make_shared<std::vector<std::string>>();
  Fixture() {
    h.host.route("GET", "/api/setup/imports", [](auto&) { return Response::json(kSetup); });
    h.host.route("POST", "/api/setup/imports", [m = mutex, b = bodies](const test_support::Request& r) {
      std::lock_guard lock(*m);
      b->push_back(r.body);
      return Response::json(R"({"at": 1766000000000, "imported": 1, "projects": [
        {"path": "/home/me/src/api", "name": "api", "status": "imported", "spaceId": "sp-api", "tabs": 3, "agents": 1}]})");
    });
    view = h.open<Panel>([&](ui::Context<Panel>& cx) { return Panel(views::host_api(h.app()), std::nullopt, false, cx); })
               .second;
    // Has to follow the opening of the panel, since it subscribes to that view. Keeping the
    // subscription inside the listener ties it to the listener's life.
    listener = h.app().new_view<Listener>([&](ui::Context<Listener>& cx) {
      Listener l;
      l.subscription = cx.template subscribe<imports::ImportsPanelEvent>(
          view, [](Listener& me, auto&&, const imports::ImportsPanelEvent& e, auto&) { me.events.push_back(e); });
      return l;
    });
  }
  template <typename F>
  void act(F f) {
    // Passes the context along as well, which the panel's calls to the host need, unlike a plain
    // change of state.
    view.update(h.app(), [&](Panel& p, ui::Context<Panel>& cx) { f(p, cx); });
  }
  const imports::ImportsPanelState& panel() { return view.read(h.app()).state(); }
};

TEST(ImportsPanel, RefreshThenImportAgainstTheHost) {
  Fixture f;  // a new panel asks at once
  // Holds only because nothing has run the loop yet; the answer is taken in during the wait below.
  EXPECT_EQ(f.panel().load_state, imports::LoadState(imports::Loading{}));
  ASSERT_TRUE(f.h.run_until([&] { return std::holds_alternative<imports::Loaded>(f.panel().load_state); }));
  ASSERT_EQ(f.panel().rows.size(), 1u);
  f.act([](Panel& p, auto& cx) {
    p.imports_panel().workspace_id = "ws-1";
    p.imports_panel().resume_agents = false;
    p.import_selected(cx);
    p.import_selected(cx);   // one import at a time
    p.refresh_sources(cx);   // and no refresh meanwhile
  });
  // The row is marked within the call itself, before any answer can be handled.
  EXPECT_EQ(f.panel().rows[0].state, ImportRowState::Importing);
  ASSERT_TRUE(f.h.run_until([&] { return f.panel().rows[0].state == ImportRowState::Imported; }));
  // Lets any surplus request reach the host, so that the counts below would show it.
  f.h.run_until_idle();
  EXPECT_EQ(f.panel().rows[0].status_text, "sp-api");
  EXPECT_EQ(f.h.requests_to("POST /api/setup/imports"), 1u);
  // The one GET is the panel's own first look; the refresh during the import added none.
  EXPECT_EQ(f.h.requests_to("GET /api/setup/imports"), 1u);
  {
    std::lock_guard lock(*f.mutex);
    ASSERT_EQ(f.bodies->size(), 1u);
    auto sent = json::parse(f.bodies->front());
    ASSERT_TRUE(sent.has_value());
    // Compared as text, so the names and the order of the keys are checked along with the values.
    EXPECT_EQ(json::write_compact(*sent),
              R"({"paths":["/home/me/src/api"],"workspaceId":"ws-1","openSessions":true,"resumeAgents":false})");
  }
  const auto& events = f.listener.read(f.h.app()).events;
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].imported, std::make_optional(std::make_pair(std::string("/home/me/src/api"), std::string("sp-api"))));
}

TEST(ImportsPanel, HostFailuresAreShownInThePanel) {
  struct Case {
    const char* name;
    Response sources;
    Response import;
    std::string shown;
  };
  // The first response answers the refresh, the second the import; the text shown is that of the
  // refresh.
  const Case cases[] = {
      {"error status", Response::error(500, "disk full"), Response::error(409, "an import is running"),
       std::string(imports::kAskFailed) + "disk full"},
      {"an older host", Response::error(404, "not found"), Response::error(404, "not found"), std::string(imports::kOlderHost)},
      {"malformed body", Response::json(R"({"projects": [)"), Response::json(R"({"projects": 3})"),
       // A parser's words would tell the user nothing: the display text of such an answer.
       std::string(imports::kAskFailed) + "The host's answer could not be read."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    ASSERT_TRUE(f.h.run_until([&] { return std::holds_alternative<imports::Loaded>(f.panel().load_state); }));
    // The routes are changed only after a good first load, because the import needs a row to fail
    // on.
    f.h.host.route("GET", "/api/setup/imports", [r = c.sources](auto&) { return r; });
    f.h.host.route("POST", "/api/setup/imports", [r = c.import](auto&) { return r; });
    f.act([](Panel& p, auto& cx) { p.import_selected(cx); });
    ASSERT_TRUE(f.h.run_until([&] { return f.panel().rows[0].state == ImportRowState::Failed; }));
    EXPECT_FALSE(f.panel().rows[0].status_text.empty());
    // The failed import has ended, so the panel is no longer busy and this refresh goes out.
    f.act([](Panel& p, auto& cx) { p.refresh_sources(cx); });
    // A shown list stays while asking again; the failure then takes its place, rows kept.
    EXPECT_TRUE(std::holds_alternative<imports::Loaded>(f.panel().load_state));
    ASSERT_TRUE(f.h.run_until([&] { return std::holds_alternative<std::string>(f.panel().load_state); }));
    EXPECT_EQ(std::get<std::string>(f.panel().load_state), c.shown);
    EXPECT_EQ(f.panel().rows.size(), 1u);
    // Asking again after a failure shows the loading state.
    f.act([](Panel& p, auto& cx) { p.refresh_sources(cx); });
    EXPECT_EQ(f.panel().load_state, imports::LoadState(imports::Loading{}));
    // Lets the last request finish before the fixture is destroyed.
    f.h.run_until_idle();
  }
}

}  // namespace

}  // namespace imports_test
