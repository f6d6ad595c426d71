/*
 * Runs the settings page's loads and writes against a fake host, then checks the state they leave,
 * the requests that went out and the place where a failure is told. A test builds a Fixture, which
 * seeds the host, opens a bare page in a window and lets a second view count the page's events. An
 * action starts on the page through view.update() or click(), and settle() must come before checks
 * on the host's answer, since the tasks finish later. State read between the two is what the page
 * shows while the answer is still on its way. Tab naming and the change counters belong to the
 * process and outlive a Fixture, so tests set the naming first or compare counts with a starting
 * value.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "state/changes/changes.hpp"
#include "state/tab_naming.hpp"
#include "support/fake_host.hpp"
#include "ui/kit/keys.hpp"
#include "ui/kit/root.hpp"
#include "views/view_harness.hpp"
#include "views/pages/app_settings/tasks/app_settings_tasks.hpp"

namespace {

using test_support::Response;
namespace tasks = views::pages::app_settings::tasks;

// The loads a new settings page starts, in its order.
template <typename V>
void start_settings_loads(ui::Context<V>& cx, const api::client::Client& api, bool on_providers_section) {
  tasks::load_capacity(cx, api);
  tasks::load_update_status(cx, api);
  tasks::load_preferences(cx, api);
  tasks::run_optimizations_check(cx, api);
  // This one call asks for both the providers and the agent options, so a page opened on another
  // section sends neither request.
  if (on_providers_section) tasks::load_providers(cx, api);
}

// A page with nothing drawn on it, holding what the tasks work on. update_state() returns a part
// of the same settings that app_settings() returns, so a change made through either accessor shows
// up when a test reads `settings`.
struct SettingsPage {
  tasks::AppSettingsState settings;
  // `written` and `opened` are filled by the Holder's subscriptions, so they prove that an event
  // was emitted and received, not just that a task ended.
  int written = 0;
  std::vector<views::PageLocation> opened;
  tasks::AppSettingsState& app_settings() { return settings; }
  tasks::UpdateState& update_state() { return settings.updates; }
  ui::AnyElement render(ui::Window&, ui::Context<SettingsPage>&) { return ui::div().size_full(); }
};

// Listens to the page's events the way its holder does.
struct Holder {
  // Kept as members so that the subscriptions last as long as the holder view, which the Fixture
  // keeps for the whole test.
  ui::Subscription written, open;
  ui::AnyElement render(ui::Window&, ui::Context<Holder>&) { return ui::div(); }
};

// A file that cannot be opened yields an empty text here and no error of its own; the text goes
// straight to seed(), whose result the Fixture checks.
std::string sample_host() {
  std::ifstream in(std::string(VASDEL_FIXTURES_DIR) + "/remote/sample-host.json");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The harness is declared first and so destroyed last, after the window and the views that live in
// its app. Keep it above them.
struct Fixture {
  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  ui::View<SettingsPage> view;
  ui::View<ui::kit::Root> root;
  ui::View<Holder> holder;
  // Bodies of the PATCH requests in order of arrival. The route handler and sent() both take
  // `mutex` before touching the list. A test that puts its own PATCH route in place of the
  // Fixture's bypasses this record.
  std::shared_ptr<std::vector<std::string>> patches = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();

  Fixture() {
    // Seeding comes first because the PATCH route below reads the preferences record back from the
    // host and dereferences it without a check.
    EXPECT_TRUE(h.host.seed(sample_host()));
    // The host's preferences take one member at a time and answer with all of them.
    h.host.route("PATCH", "/api/preferences", [this](const test_support::Request& r) {
      std::lock_guard lock(*mutex);
      // Recorded before the body is checked, so a refused body shows up in sent() as well.
      patches->push_back(r.body);
      auto held = json::parse(*h.host.records_text("preferences"));
      auto change = json::parse(r.body);
      // An empty object is refused just as one with two members is, so a control that sends too
      // much or nothing gets a 400 and its test fails.
      if (!held || !change || !change->is_object() || change->as_object().size() != 1)
        return Response::error(400, "one member at a time");
      // The merge works on top-level members: {"agentRtk":{"claude":true}} brings its whole inner
      // object along. A null is merged like another value and stays in the record, which lets a
      // cleared choice come back as present but null.
      for (auto& m : change->as_object().members()) held->as_object().insert(m.key, std::move(m.value));
      h.host.set_records("preferences", json::write_compact(*held));
      return Response::json(json::write_compact(*held));
    });
    ui::kit::init(h.app());
    auto rooted = h.open_in_root<SettingsPage>([](auto&) { return SettingsPage{}; });
    view = rooted.view;
    root = rooted.root;
    window.emplace(std::move(rooted.window));
    // Built after the page because it subscribes to `view`. Both callbacks write their result back
    // onto the page, so a test reads the state and the events from one place.
    holder = h.app().new_view<Holder>([&](ui::Context<Holder>& cx) {
      Holder hd;
      hd.written = cx.template subscribe<tasks::SettingsWritten>(view, [](Holder&, const ui::View<SettingsPage>& page, const tasks::SettingsWritten&,
                                         ui::Context<Holder>& hcx) {
        page.update(hcx.app(), [](SettingsPage& p, auto&) { ++p.written; });
      });
      hd.open = cx.template subscribe<tasks::OpenPageRequested>(view, [](Holder&, const ui::View<SettingsPage>& page, const tasks::OpenPageRequested& e,
                                      ui::Context<Holder>& hcx) {
        page.update(hcx.app(), [&](SettingsPage& p, auto&) { p.opened.push_back(e.location); });
      });
      return hd;
    });
  }
  const tasks::AppSettingsState& state() { return view.read(h.app()).settings; }
  // As a control's handler runs: on the page, in its window.
  template <typename F>
  void click(F f) {
    // Returning from here means that the handler has run, not that the host has answered: a flag
    // such as saving_preference can still be set. Call settle() before checking the outcome.
    h.app().update_in(view, &window->window(), [&](SettingsPage& p, ui::Context<SettingsPage>& cx) {
      f(p, cx, views::host_api(h.app()));
    });
  }
  std::vector<std::string> notices() { return views_test::notice_messages(root.read(h.app())); }
  // The alerts open over the window, each with its text on screen.
  std::size_t alerts() { return root.read(h.app()).dialog_count(); }
  bool shows_text(const std::string& text) { return views_test::shows_text(*window, text); }
  // Returns a copy made under the lock, so the caller can compare it while the handler is free to
  // append.
  std::vector<std::string> sent() {
    std::lock_guard lock(*mutex);
    return *patches;
  }
  // Waits for the view tasks in flight to reach zero. A notice or an alert may appear after that,
  // so tests that expect one go on to wait for it with run_until().
  bool settle() { return h.run_until([&] { return views::tasks::measure().in_flight == 0; }); }
};

TEST(AppSettingsLoads, ANewPageLoadsWhatTheHostHas) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, int>> failing;  // path, status
    bool providers_section;
    // `memory` and `pair` are apart because they can arrive apart: with /api/agent-optimizations
    // answering 404 the memory status is still there and nothing counts as unavailable. When
    // /api/agent-memory fails too, both are empty and `unavailable` is true.
    bool capacity, capacity_unavailable, status, memory, pair, unavailable;
    const char* error;
  };
  const Case cases[] = {
      {"everything answers", {}, false, true, false, true, true, true, false, nullptr},
      {"an older host", {{"/api/agent-optimizations", 404}}, false, true, false, true, true, false, false, nullptr},
      {"no optimizations at all", {{"/api/agent-optimizations", 404}, {"/api/agent-memory", 500}}, false, true, false, true,
       false, false, true, nullptr},
      {"capacity and updates fail", {{"/api/machine/capacity", 500}, {"/api/updates", 502}}, true, false, true, false, true,
       true, false, nullptr},
      {"preferences refused", {{"/api/preferences", 403}}, false, true, false, true, true, true, false, "not allowed here"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new Fixture for each case, so the request counts start from zero and the failing routes of
    // one case do not reach the next.
    Fixture f;
    // The failing paths share one text, yet storage_error is expected to hold it just when the
    // preferences fail. A capacity or update failure that leaked into that field would be caught.
    for (const auto& [path, status] : c.failing)
      f.h.host.route("GET", path, [status](auto&) { return Response::error(static_cast<std::uint16_t>(status), "not allowed here"); });
    f.view.update(f.h.app(), [&](SettingsPage&, ui::Context<SettingsPage>& cx) {
      start_settings_loads(cx, views::host_api(f.h.app()), c.providers_section);
    });
    ASSERT_TRUE(f.settle());
    const auto& s = f.state();
    EXPECT_EQ(s.capacity.has_value(), c.capacity);
    EXPECT_EQ(s.capacity_unavailable, c.capacity_unavailable);
    EXPECT_EQ(s.updates.update_status.has_value(), c.status);
    EXPECT_EQ(s.memory.has_value(), c.memory);
    EXPECT_EQ(s.optimizations.has_value(), c.pair);
    EXPECT_EQ(s.optimizations_unavailable, c.unavailable);
    EXPECT_EQ(s.storage_error, c.error ? std::optional<std::string>(c.error) : std::nullopt);
    EXPECT_EQ(s.preferences.has_value(), c.error == nullptr);
    if (!c.error) {
      // The seeded limit of 12 is copied as text into the value being edited. Without loaded
      // preferences there is no limit to copy, hence the condition.
      EXPECT_EQ(s.pending_limit_value, std::optional<std::string>("12"));
    }
    EXPECT_EQ(f.h.requests_to("GET /api/providers"), c.providers_section ? 1u : 0u);
    EXPECT_EQ(f.h.requests_to("GET /api/agent-options"), c.providers_section ? 1u : 0u);
    // Failed loads are told by the page's own state; a notification here would mean that opening
    // the page raises one.
    EXPECT_TRUE(f.notices().empty());
  }
}

// A host without the route (404) simply has no status to give; any other failure is a host that
// could not say, which the page tells (with its Retry) rather than showing a current host as one
// without updates.
TEST(AppSettingsLoads, AFailedUpdateStatusIsToldUnlessTheHostHasNoRoute) {
  struct Case {
    const char* name;
    int status;
    bool told;
  };
  const Case cases[] = {{"an older host", 404, false}, {"a failing host", 502, true}, {"a refusing host", 403, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    // The first load answers; the next fails, and the status it had is gone with it.
    auto failing = std::make_shared<std::atomic<bool>>(false);
    // One route serves both rounds. The flag is atomic and shared because the host's handler reads
    // it while the test flips it, and the status is captured by value so the handler does not
    // depend on the loop's `c`.
    f.h.host.route("GET", "/api/updates", [status = c.status, failing](auto&) {
      if (!failing->load()) return Response::json(R"({"enabled":true,"current":"1.0.0"})");
      return Response::error(static_cast<std::uint16_t>(status), "down");
    });
    for (bool fail : {false, true}) {
      failing->store(fail);
      f.view.update(f.h.app(), [&](SettingsPage&, ui::Context<SettingsPage>& cx) {
        start_settings_loads(cx, views::host_api(f.h.app()), false);
      });
      ASSERT_TRUE(f.settle());
      // True after the first round and false after the second for all three statuses, 404
      // included. What tells them apart is updates_error, checked after the loop.
      EXPECT_EQ(f.state().updates.update_status.has_value(), !fail);
    }
    EXPECT_EQ(f.state().updates_error.has_value(), c.told);
    EXPECT_TRUE(f.notices().empty());
  }
}

TEST(AppSettingsLoads, ProvidersAndTheirOptionsApplyApart) {
  struct Case {
    const char* failing;
    bool providers_shown;
    bool error_shown;
    bool options;
  };
  // The two answers of one load are applied independently. If the providers fail, the options
  // still arrive and providers_error is set; if the options fail, the providers are listed, the
  // options stay empty and no providers error appears.
  const Case cases[] = {{"/api/providers", false, true, true}, {"/api/agent-options", true, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    Fixture f;
    f.h.host.route("GET", c.failing, [](auto&) { return Response::error(409, "providers are starting"); });
    f.view.update(f.h.app(), [&](SettingsPage&, ui::Context<SettingsPage>& cx) { tasks::load_providers(cx, views::host_api(f.h.app())); });
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(!f.state().providers.empty(), c.providers_shown);
    EXPECT_EQ(f.state().providers_error.has_value(), c.error_shown);
    if (c.error_shown) {
      EXPECT_EQ(f.state().providers_error, std::optional<std::string>("providers are starting")) << "the error's own text";
    }
    EXPECT_EQ(f.state().agent_options.has_value(), c.options);
  }
}

TEST(AppSettingsLoads, CheckingOptimizationsAgain) {
  Fixture f;
  f.click([](SettingsPage& p, auto& cx, auto api) { tasks::check_optimizations_again(p, cx, [&] { tasks::run_optimizations_check(cx, api); }); });
  // A second click before the first check has answered. It must find the check under way and start
  // nothing, which the count of one request below confirms.
  f.click([](SettingsPage& p, auto& cx, auto api) { tasks::check_optimizations_again(p, cx, [&] { tasks::run_optimizations_check(cx, api); }); });
  EXPECT_TRUE(f.state().optimizations_loading);
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(f.h.requests_to("GET /api/agent-optimizations"), 1u);
  EXPECT_FALSE(f.state().optimizations_loading);
  // Failing after a load that answered keeps its statuses and no "unavailable".
  f.h.host.route("GET", "/api/agent-optimizations", [](auto&) { return Response::error(500, "x"); });
  f.h.host.route("GET", "/api/agent-memory", [](auto&) { return Response::error(500, "x"); });
  // Both routes now fail, as in the \"no optimizations at all\" case of a new page, but here
  // earlier statuses exist. They are kept and the page is not marked unavailable, unlike the
  // update status, which a failed reload drops.
  f.click([](SettingsPage& p, auto& cx, auto api) { tasks::check_optimizations_again(p, cx, [&] { tasks::run_optimizations_check(cx, api); }); });
  ASSERT_TRUE(f.settle());
  EXPECT_TRUE(f.state().memory.has_value());
  EXPECT_TRUE(f.state().optimizations.has_value());
  EXPECT_FALSE(f.state().optimizations_unavailable);
}

TEST(AppSettingsLoads, TheHostsTabNamingIsTakenProcessWide) {
  // The text is matched by exact case: \"Number\" is not \"number\" and falls back to Agent, as
  // the empty text does.
  const std::pair<const char*, records::TabNaming> cases[] = {{"number", records::TabNaming::Number},
                                                              {"both", records::TabNaming::Both},
                                                              {"agent", records::TabNaming::Agent},
                                                              {"Number", records::TabNaming::Agent},
                                                              {"", records::TabNaming::Agent}};
  for (const auto& [text, naming] : cases) {
    SCOPED_TRACE(text);
    // Starts from a naming other than the expected one, so that the check cannot pass on a
    // leftover. For \"both\" it starts at Agent; for the other texts it starts at Both.
    state::set_tab_naming(records::TabNaming::Both == naming ? records::TabNaming::Agent : records::TabNaming::Both);
    tasks::AppSettingsState s;
    records::Preferences p;
    p.tab_naming = text;
    // Called directly, with no page or host: the naming takes effect by applying the preferences,
    // wherever they came from.
    tasks::apply_preferences(s, p);
    EXPECT_EQ(state::tab_naming(), naming);
  }
}

// What each control sends, and what the page holds afterwards.
TEST(AppSettingsWrites, EachControlWritesItsOneMember) {
  using Click = std::function<void(SettingsPage&, ui::Context<SettingsPage>&, api::client::Client)>;
  struct Case {
    // The exact compact JSON expected in the request, compared as text, so an extra member or
    // another spelling of the value fails the case.
    const char* body;
    Click click;
    std::function<bool(const records::Preferences&)> held;
  };
  // Two nulls end differently. A null agentLimit reads back as no limit, while a null agentCaveman
  // reads back as an outer value that is set with an empty inner one, so \"chosen as none\" stays
  // distinct from \"not there\".
  const Case cases[] = {
      {R"({"agentLimit":4})", [](auto& p, auto& cx, auto api) { tasks::save_agent_limit(p, cx, api, 4u); },
       [](const auto& p) { return p.agent_limit == 4u; }},
      {R"({"agentLimit":null})", [](auto& p, auto& cx, auto api) { tasks::save_agent_limit(p, cx, api, std::nullopt); },
       [](const auto& p) { return !p.agent_limit; }},
      {R"({"storageDir":"/data/agents"})", [](auto& p, auto& cx, auto api) { tasks::save_storage_dir(p, cx, api, "/data/agents"); },
       [](const auto& p) { return p.storage_dir == "/data/agents"; }},
      {R"({"tabNaming":"both"})", [](auto& p, auto& cx, auto api) { tasks::save_tab_naming(p, cx, api, "both"); },
       [](const auto& p) { return p.tab_naming == "both" && state::tab_naming() == records::TabNaming::Both; }},
      {R"({"agentMemory":false})", [](auto& p, auto& cx, auto api) { tasks::save_agent_memory(p, cx, api, false); },
       [](const auto& p) { return p.agent_memory == false; }},
      {R"({"agentStopJobs":true})", [](auto& p, auto& cx, auto api) { tasks::save_agent_stop_jobs(p, cx, api, true); },
       [](const auto& p) { return p.agent_stop_jobs == true; }},
      {R"({"agentVasdelFirst":true})", [](auto& p, auto& cx, auto api) { tasks::save_agent_vasdel_first(p, cx, api, true); },
       [](const auto& p) { return p.agent_vasdel_first == true; }},
      {R"({"agentLauncher":"direct"})", [](auto& p, auto& cx, auto api) { tasks::save_agent_launcher(p, cx, api, "direct"); },
       [](const auto& p) { return p.agent_launcher == "direct"; }},
      {R"({"agentDefault":"codex"})", [](auto& p, auto& cx, auto api) { tasks::save_agent_default(p, cx, api, "codex"); },
       [](const auto& p) { return p.agent_default == "codex"; }},
      {R"({"agentCaveman":null})", [](auto& p, auto& cx, auto api) { tasks::save_agent_caveman(p, cx, api, std::nullopt); },
       [](const auto& p) { return p.agent_caveman.has_value() && !p.agent_caveman->has_value(); }},
      {R"({"agentRtk":{"claude":true}})", [](auto& p, auto& cx, auto api) { tasks::save_claude_rtk(p, cx, api, true); },
       [](const auto& p) { return p.agent_rtk == std::map<std::string, bool>{{"claude", true}}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    Fixture f;
    // Loaded first so that the page holds preferences for the write to change and for `held` to be
    // asked about.
    f.view.update(f.h.app(), [&](SettingsPage&, ui::Context<SettingsPage>& cx) { tasks::load_preferences(cx, views::host_api(f.h.app())); });
    ASSERT_TRUE(f.settle());
    f.click(c.click);
    ASSERT_TRUE(f.settle());
    // Exactly one request per click: a repeated write, or a second one for a related setting,
    // would lengthen the list.
    EXPECT_EQ(f.sent(), std::vector<std::string>{c.body});
    ASSERT_TRUE(f.state().preferences.has_value());
    EXPECT_TRUE(c.held(*f.state().preferences));
    EXPECT_FALSE(f.state().saving_preference || f.state().saving_storage);
    EXPECT_TRUE(f.notices().empty());
  }
}

TEST(AppSettingsWrites, FailuresShowWhereTheirShapeSays) {
  Fixture f;
  f.view.update(f.h.app(), [&](SettingsPage&, ui::Context<SettingsPage>& cx) { tasks::load_preferences(cx, views::host_api(f.h.app())); });
  ASSERT_TRUE(f.settle());
  // Replaced after the load, so the page already holds the seeded values. The one text serves for
  // all the writes below, which is why even the storage error speaks of a limit.
  f.h.host.route("PATCH", "/api/preferences", [](auto&) { return Response::error(409, "the limit is above what this machine allows"); });

  // Guarded: the text in the page, the limit as it was, no notice, dialog or event.
  f.click([](SettingsPage& p, auto& cx, auto api) { tasks::save_storage_dir(p, cx, api, std::string("/srv/vasdel")); });
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(f.state().storage_error, "the limit is above what this machine allows");
  EXPECT_EQ(f.view.read(f.h.app()).written, 0);
  f.click([](SettingsPage& p, auto& cx, auto api) { tasks::save_agent_limit(p, cx, api, 40u); });
  // Checked before settle(): the flag goes up within the click itself, and comes down again after
  // a refusal as well as after a success.
  EXPECT_TRUE(f.state().saving_preference);
  ASSERT_TRUE(f.settle());
  EXPECT_FALSE(f.state().saving_preference);
  EXPECT_EQ(f.state().limit_error, "the limit is above what this machine allows");
  // 40 was asked for and refused, so the limit stays at the seeded 12. A guarded write does not
  // show its value ahead of the host's answer.
  EXPECT_EQ(f.state().preferences->agent_limit, 12u);
  EXPECT_TRUE(f.notices().empty());
  EXPECT_EQ(f.alerts(), 0u);
  EXPECT_EQ(f.view.read(f.h.app()).written, 0);

  // Quick: shown at once and kept, one notification of the window each with the host's own text
  // and no dialog, the event all the same.
  const std::string refused = "the limit is above what this machine allows";
  f.click([](SettingsPage& p, auto& cx, auto api) { tasks::save_agent_memory(p, cx, api, false); });
  // Read before the answer can have been handled: a quick write changes the held preferences
  // within the click.
  EXPECT_EQ(f.state().preferences->agent_memory, false);
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(f.state().preferences->agent_memory, false);
  ASSERT_TRUE(f.h.run_until([&] { return f.notices().size() == 1; }));
  EXPECT_EQ(f.notices(), std::vector<std::string>{refused});
  EXPECT_EQ(f.alerts(), 0u);
  // The first event in this test: the two guarded writes that were refused left the count at 0,
  // while a refused quick write still emits one.
  EXPECT_EQ(f.view.read(f.h.app()).written, 1);
  f.click([](SettingsPage& p, auto& cx, auto api) { tasks::save_tab_naming(p, cx, api, "both"); });
  EXPECT_EQ(f.state().preferences->tab_naming, "both");
  ASSERT_TRUE(f.settle());
  // Tab naming shows \"both\" at once but goes back to \"agent\" when refused, whereas
  // agent_memory above keeps the value that was clicked. The two quick writes share the notice and
  // the event, not the way they end.
  EXPECT_EQ(f.state().preferences->tab_naming, "agent");
  ASSERT_TRUE(f.h.run_until([&] { return f.notices().size() == 2; }));
  // The same text twice: equal notices are kept side by side rather than merged.
  EXPECT_EQ(f.notices(), (std::vector<std::string>{refused, refused}));
  EXPECT_EQ(f.alerts(), 0u);
  EXPECT_EQ(f.view.read(f.h.app()).written, 2);
}

// A failed write says the failure's own text, in the page (guarded) and in a notification (quick):
// the host's words whatever its status, and never a parser's words about an answer cut short.
TEST(AppSettingsWrites, AFailedWriteSaysTheFailuresOwnText) {
  struct Case {
    const char* fault;
    const char* said;
  };
  const Case cases[] = {
      {"status:500:the preferences file is locked", "the preferences file is locked"},
      {"status:409:the limit is above what this machine allows", "the limit is above what this machine allows"},
      {"truncated", "The host's answer could not be read."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    Fixture f;
    f.view.update(f.h.app(), [&](SettingsPage&, ui::Context<SettingsPage>& cx) { tasks::load_preferences(cx, views::host_api(f.h.app())); });
    ASSERT_TRUE(f.settle());
    // Set after the load and limited to PATCH, so reading the preferences is not disturbed and the
    // three writes that follow meet the same fault.
    ASSERT_EQ(f.h.host.set_faults(std::string("PATCH /api/preferences=") + c.fault), "");
    f.click([](SettingsPage& p, auto& cx, auto api) { tasks::save_agent_limit(p, cx, api, 4u); });
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.state().limit_error, c.said);
    f.click([](SettingsPage& p, auto& cx, auto api) { tasks::save_storage_dir(p, cx, api, std::nullopt); });
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.state().storage_error, c.said);
    f.click([](SettingsPage& p, auto& cx, auto api) { tasks::save_agent_stop_jobs(p, cx, api, true); });
    ASSERT_TRUE(f.settle());
    // Exactly one notice after three failed writes, so the limit and the storage folder told
    // theirs in their own fields alone.
    ASSERT_TRUE(f.h.run_until([&] { return f.notices().size() == 1; }));
    EXPECT_EQ(f.notices(), std::vector<std::string>{c.said});
  }
}

// After a write the page shows what the host holds: the new value when it took it, the one from
// before when it refused, with the refusal said. Never the refused value as if it were in force.
TEST(AppSettingsWrites, AfterAWriteThePageShowsWhatTheHostHolds) {
  using Click = std::function<void(SettingsPage&, ui::Context<SettingsPage>&, api::client::Client)>;
  struct Case {
    const char* name;
    bool refused;
    bool told_in_notice;  // a quick choice tells a refusal in a notification, a field under itself
    Click click;
    std::function<std::string(const records::Preferences&)> shown;
    const char* held;
  };
  auto tab_names = [](auto& p, auto& cx, auto api) { tasks::save_tab_naming(p, cx, api, "both"); };
  auto storage = [](auto& p, auto& cx, auto api) { tasks::save_storage_dir(p, cx, api, std::string("/srv/vasdel")); };
  auto naming = [](const records::Preferences& p) { return p.tab_naming; };
  auto folder = [](const records::Preferences& p) { return p.storage_dir; };
  const Case cases[] = {
      {"tab names taken", false, true, tab_names, naming, "both"},
      {"tab names refused", true, true, tab_names, naming, "agent"},
      {"storage folder taken", false, false, storage, folder, "/srv/vasdel"},
      {"storage folder refused", true, false, storage, folder, "/home/dana/.vasdel"},
  };
  const std::string locked = "Preferences are locked";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    // An earlier case can leave Both behind in the process, so each one starts from Agent.
    state::set_tab_naming(records::TabNaming::Agent);
    f.view.update(f.h.app(), [&](SettingsPage&, ui::Context<SettingsPage>& cx) { tasks::load_preferences(cx, views::host_api(f.h.app())); });
    ASSERT_TRUE(f.settle());
    // `locked` is captured by reference; it is declared before the loop and so outlives the
    // Fixture and its host.
    if (c.refused) f.h.host.route("PATCH", "/api/preferences", [&](auto&) { return Response::error(503, locked); });
    f.click(c.click);
    ASSERT_TRUE(f.settle());
    ASSERT_TRUE(f.state().preferences.has_value());
    EXPECT_EQ(c.shown(*f.state().preferences), c.held);
    // For the storage cases `held` is a folder and not \"both\", so this also checks that writing
    // another setting leaves the naming at Agent.
    EXPECT_EQ(state::tab_naming(), c.held == std::string("both") ? records::TabNaming::Both : records::TabNaming::Agent);
    if (!c.refused) {
      EXPECT_TRUE(f.notices().empty());
      EXPECT_FALSE(f.state().storage_error.has_value());
    } else if (c.told_in_notice) {
      ASSERT_TRUE(f.h.run_until([&] { return f.notices().size() == 1; }));
      EXPECT_EQ(f.notices(), std::vector<std::string>{locked});
    } else {
      EXPECT_EQ(f.state().storage_error, locked);
    }
  }
}

// A click before preferences have been loaded. The host's answer still sets the process-wide
// naming, but it does not fill in the page's preferences, which remain empty until a load.
TEST(AppSettingsWrites, ATabNamingAnswerCountsWithoutHeldPreferences) {
  Fixture f;
  state::set_tab_naming(records::TabNaming::Agent);
  f.click([](SettingsPage& p, auto& cx, auto api) { tasks::save_tab_naming(p, cx, api, "number"); });
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(state::tab_naming(), records::TabNaming::Number);
  EXPECT_FALSE(f.state().preferences.has_value());
}

TEST(AppSettingsWrites, ASignInOpensTheHostsTerminal) {
  Fixture f;
  // The counters run for the whole process and may already be above zero, so the test compares
  // differences instead of absolute counts.
  const auto terminals = state::changes::current_count(state::changes::ChangeTopic::terminals);
  const auto spaces = state::changes::current_count(state::changes::ChangeTopic::spaces);
  f.click([](SettingsPage&, auto& cx, auto api) { tasks::sign_in_provider(cx, api, "codex"); });
  ASSERT_TRUE(f.settle());
  // Lets the request to open a page reach the Holder, which is what fills `opened`.
  f.h.run_until_idle();
  ASSERT_EQ(f.view.read(f.h.app()).opened.size(), 1u);
  // get_if gives null when the location is of another kind, so the assertion below has to come
  // before `terminal` is used.
  const auto* terminal = std::get_if<views::page_location::FreeTerminal>(&f.view.read(f.h.app()).opened[0]);
  ASSERT_NE(terminal, nullptr);
  EXPECT_TRUE(terminal->id.starts_with("sign-in-codex"));
  EXPECT_EQ(state::changes::current_count(state::changes::ChangeTopic::terminals), terminals + 1);
  // A sign-in adds a terminal that belongs to no space, so the spaces are not announced as
  // changed.
  EXPECT_EQ(state::changes::current_count(state::changes::ChangeTopic::spaces), spaces);

  f.h.host.route("POST", "/api/providers/{tool}/sign-in", [](auto&) { return Response::error(404, "no such provider: nope"); });
  f.click([](SettingsPage&, auto& cx, auto api) { tasks::sign_in_provider(cx, api, "nope"); });
  ASSERT_TRUE(f.settle());
  // A refused sign-in is told in an alert and not in a notice. Nothing more is opened and the
  // terminals count stays at one above the start, so the failure announces no change.
  ASSERT_TRUE(f.h.run_until([&] { return f.alerts() == 1; }));
  EXPECT_TRUE(f.shows_text("no such provider: nope"));
  EXPECT_TRUE(f.notices().empty());
  EXPECT_EQ(f.view.read(f.h.app()).opened.size(), 1u);
  EXPECT_EQ(state::changes::current_count(state::changes::ChangeTopic::terminals), terminals + 1);
}

TEST(AppSettingsWrites, ARefusedInstallIsToldInAnAlert) {
  Fixture f;
  // Shared with the route's handler, which fills it when the request arrives; it is read after the
  // task has settled.
  auto body = std::make_shared<std::string>();
  f.h.host.route("POST", "/api/updates/install", [body](const test_support::Request& r) {
    *body = r.body;
    return Response::error(409, "an install is already running");
  });
  f.click([](SettingsPage&, auto& cx, auto api) { tasks::install_update(cx, api, "1.4.0"); });
  ASSERT_TRUE(f.settle());
  ASSERT_TRUE(f.h.run_until([&] { return f.alerts() == 1; }));
  f.h.run_until_idle();
  EXPECT_EQ(f.h.requests_to("POST /api/updates/install"), 1u);
  EXPECT_EQ(*body, R"({"version":"1.4.0"})");
  EXPECT_TRUE(f.shows_text("an install is already running"));
  EXPECT_TRUE(f.notices().empty());
  // No status was loaded in this test, and the refused install does not make one up.
  EXPECT_FALSE(f.state().updates.update_status.has_value());
}

}  // namespace
