/*
 * Exercises how the hosts settings page renames a host, resets its icon and tests its connection.
 * The first tests call the planning step directly, which turns typed text and a host into a change
 * or a reason to send none. The later ones run whole tasks from a page in a test window, where a
 * change travels either to a fake host over HTTP or into a hosts file on disk, and its result
 * comes back into the page's state. Tasks finish asynchronously, so these tests start one, run the
 * harness until a visible effect appears, and only then check the rest. The last test feeds
 * numbered answers to the page state by hand to pin down how late ones are treated.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "records/hosts.hpp"
#include "views/common/host_profile.hpp"
#include "remote/registry.hpp"
#include "support/fake_host.hpp"
#include "support/test_folder.hpp"
#include "views/view_harness.hpp"
#include "views/pages/settings/hosts_tasks.hpp"

namespace hosts_test {

namespace {

using test_support::Response;
namespace hosts = views::tasks::hosts;
using hosts::RenameOutcome;

// Builds a host with one LAN address. Leaving out the custom name means the plain name is shown,
// and leaving out `via` makes a host that is reached directly. Tests that need other addresses
// overwrite `urls` afterwards.
records::Host host_of(std::string id, std::string name, std::optional<std::string> custom = std::nullopt,
                      std::optional<std::string> via = std::nullopt) {
  records::Host h;
  h.id = std::move(id);
  h.name = std::move(name);
  h.urls = {"http://192.168.1.20:4780"};
  h.custom_name = std::move(custom);
  h.via = std::move(via);
  return h;
}

TEST(HostsSettings, NamesAreNormalisedAndCountedInCharacters) {
  // Typed text beside the wanted name. Tabs and line breaks count as white space, so "a\tb\nc"
  // becomes "a b c", and text of nothing but spaces ends up the same as no text.
  const std::pair<const char*, const char*> normalised[] = {
      {"  Build   box ", "Build box"}, {"a\tb\nc", "a b c"}, {"   ", ""}, {"Küche", "Küche"}, {"", ""},
  };
  // Two layers are opened here: the result of the check, then an optional name. A missing name is
  // compared as an empty string.
  for (const auto& [typed, want] : normalised) EXPECT_EQ(views::host_profile::clean_host_name(typed).value().value_or(""), want) << typed;

  // Ends up as 64 characters in 128 bytes. A limit that counted bytes would turn it down, so the
  // row that expects Send proves characters are counted, and one more "e" makes 65 and TooLong.
  std::string sixty_four;
  for (int i = 0; i < 64; ++i) sixty_four += "é";  // two bytes each
  // `sent` is the name the planned change carries. No value means no name is sent at all, while an
  // empty string is a real request to clear the custom name, so the two must stay distinct.
  struct Case {
    const char* name;
    records::Host host;
    std::string typed;
    std::optional<std::string> profile_key;
    RenameOutcome outcome;
    std::optional<std::string> sent;
  };
  const Case cases[] = {
      {"same as shown, after trimming", host_of("h1", "Studio", "Desk"), "  Desk ", std::nullopt, RenameOutcome::Unchanged, {}},
      {"64 characters of two bytes", host_of("h1", "Studio"), sixty_four, std::nullopt, RenameOutcome::Send, sixty_four},
      {"65 characters", host_of("h1", "Studio"), sixty_four + "e", std::nullopt, RenameOutcome::TooLong, {}},
      {"only white space clears", host_of("h1", "Studio", "Desk"), "   ", std::nullopt, RenameOutcome::Send, ""},
      {"local host without a profile key", host_of("local", "This computer"), "Mine", std::nullopt, RenameOutcome::Dropped, {}},
      {"local host with one", host_of("local", "This computer"), "Mine", "hub-7", RenameOutcome::Send, "Mine"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hosts::HostsSettingsState page;
    // An old error is planted so each outcome shows what it does with one: Unchanged keeps it,
    // TooLong replaces it, Send and Dropped remove it.
    page.name_errors[c.host.key()] = "earlier";
    auto [outcome, change] = hosts::plan_rename(page, c.host, c.typed, c.profile_key);
    EXPECT_EQ(outcome, c.outcome);
    // A missing change and a change without a name both compare as no value. The white space row
    // still differs from them, because its change holds an empty name.
    EXPECT_EQ(change && change->name ? change->name : std::nullopt, c.sent);
    if (outcome == RenameOutcome::Unchanged) EXPECT_EQ(page.name_errors[c.host.key()], "earlier");
    else if (outcome == RenameOutcome::TooLong) EXPECT_EQ(page.name_errors[c.host.key()], "A host name has at most 64 characters.");
    else EXPECT_FALSE(page.name_errors.contains(c.host.key()));
  }
}

// Icon removal is used to check the routing because it needs no typed text. A change goes by the
// server when the host is the local one or has a `via`; otherwise it is not marked for the server
// and its server key stays empty.
TEST(HostsSettings, ChangesGoThroughTheServerOnlyForHostsItManages) {
  struct Case {
    const char* name;
    records::Host host;
    bool by_server;
    // The server and the page may know one host by different keys. The local host is "hub-7" to
    // the server, from the profile key, but "local" in the page's maps; a host behind another uses
    // "h3" for both.
    std::string server_key;
    std::string map_key;
  };
  // With no id the key falls back to the first of the two addresses, so the order of `urls`
  // matters here.
  records::Host keyless = host_of("", "Laptop");
  keyless.urls = {"http://10.0.0.5:4780", "http://laptop.lan:4780"};
  const Case cases[] = {
      {"local host", host_of("local", "This computer"), true, "hub-7", "local"},
      {"reached through another host", host_of("h3", "Attic", std::nullopt, "h1"), true, "h3", "h3"},
      {"paired directly", host_of("h2", "Studio"), false, "", "h2"},
      {"no id: keyed by its first address", keyless, false, "", "http://10.0.0.5:4780"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto change = hosts::plan_icon_removal(c.host, std::string("hub-7"));
    // Stops the test before the optional is dereferenced below.
    ASSERT_TRUE(change);
    EXPECT_TRUE(change->remove_icon);
    EXPECT_EQ(change->by_server, c.by_server);
    EXPECT_EQ(change->server_key, c.server_key);
    EXPECT_EQ(change->key, c.map_key);
  }
  // Without a profile key there is nothing to address the local host by on the server, so no
  // change is planned.
  EXPECT_FALSE(hosts::plan_icon_removal(host_of("local", "This computer"), std::nullopt));
}

// ---- against the host and the hosts file ----

// A view that shows the hosts, with the steps every such view has.
struct Page {
  hosts::HostsSettingsState state;
  hosts::HostsSettingsState& hosts_settings() { return state; }
  // Passes the result on to the shared code with this page as its target, so the tests run that
  // code rather than a copy of it.
  void apply_change_result(const hosts::AppearanceChange& change, std::uint64_t serial, const core::Result<void>& result,
                           const std::function<void()>& refresh_profile, ui::Context<Page>& cx) {
    hosts::apply_change_result(*this, cx, change, serial, result, refresh_profile);
  }
  void apply_test_result(const std::string& key, core::Result<records::HostConnectionReport> result,
                         ui::Context<Page>& cx) {
    hosts::apply_test_result(*this, cx, key, std::move(result));
  }
  ui::AnyElement render(ui::Window&, ui::Context<Page>&) { return ui::div().size_full(); }
};

// Holds what a task needs: a folder, a fake host, an open page and the routes. Members are
// destroyed in reverse order, so the view and window go before the harness they came from, and the
// folder goes last.
struct Fixture {
  test_support::TestFolder folder{"vasdel-hosts-settings"};
  // Refers into `folder`, which therefore has to be declared first.
  const std::filesystem::path& dir = folder.path;
  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  ui::View<Page> view;
  hosts::HostRoutes routes;
  // Raised by the `after_server_change` callback. Tests wait on it as the sign that the server
  // took a change, and expect 0 after refusals and file edits.
  int server_changes = 0;
  // The lock and the list of bodies are shared pointers because each route handler keeps its own
  // reference to them, independent of the fixture's lifetime.
  std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
  std::shared_ptr<std::vector<std::string>> bodies = std::make_shared<std::vector<std::string>>();

  Fixture() {
    auto [w, v] = h.open<Page>([](auto&) { return Page{}; });
    window = w;
    view = v;
    routes.hosts_file = dir / "hosts.json";
    // The connection is made once, here, and the callback hands out that same one each time. A
    // test that counts openings puts its own callback in place.
    routes.open_local_api = [api = views::host_api(h.app())] { return api; };
    routes.local_profile_key = "hub-7";
    // Captures the fixture's address, so a fixture must stay where it was built.
    routes.after_server_change = [this](ui::App&) { ++server_changes; };
  }

  // Answers `method path` with `answer`, keeping each body.
  void answer(std::string method, std::string path, Response answer) {
    h.host.route(std::move(method), std::move(path), [answer, m = mutex, b = bodies](const test_support::Request& r) {
      std::lock_guard lock(*m);
      b->push_back(r.body);
      return answer;
    });
  }
  std::vector<std::string> sent() {
    // Copies the list under the lock, so the caller can compare it without racing a handler that
    // is still adding a body.
    std::lock_guard lock(*mutex);
    return *bodies;
  }
  // Runs a step with the page and its context, the way an event on the page would reach the tasks.
  template <typename F>
  void act(F f) {
    view.update(h.app(), [&](Page& p, ui::Context<Page>& cx) { f(p, cx); });
  }
  const hosts::HostsSettingsState& page() { return view.read(h.app()).state; }
};

// Follows a rename of a host behind another from the typed text to the request body, then to what
// the page shows for success, a refusal and a server error.
TEST(HostsSettings, AServerRenameSendsTheNormalisedNameAndShowsARefusal) {
  struct Case {
    const char* name;
    Response answer;
    std::optional<std::string> error;
  };
  const Case cases[] = {
      {"taken", Response::empty(), std::nullopt},
      {"refused", Response::error(409, "that name is taken"), "that name is taken"},
      {"server error", Response::error(500, "boom"), "boom"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.answer("PATCH", "/api/hosts/{id}", c.answer);
    const records::Host attic = host_of("h3", "Attic", std::nullopt, "h1");
    f.act([&](Page& p, ui::Context<Page>& cx) {
      // The planted error must be gone after a success. On failure the wait below looks for an
      // entry under "h3", which relies on the rename dropping this one when it is sent.
      p.state.name_errors["h3"] = "earlier";
      hosts::rename_host(p, cx, f.routes, attic, "  Attic   loft ");
    });
    ASSERT_TRUE(f.h.run_until([&] { return f.h.requests_to("PATCH /api/hosts/h3") == 1 &&
                                           (c.error ? f.page().name_errors.contains("h3") : f.server_changes == 1); }));
    // Lets remaining work finish, so a second request or a late callback would be caught by the
    // checks that follow.
    f.h.run_until_idle();
    // Exactly one body, holding just the name: "  Attic   loft " was normalised before it was
    // sent.
    EXPECT_EQ(f.sent(), std::vector<std::string>{R"({"name":"Attic loft"})"});
    if (c.error) {
      EXPECT_NE(f.page().name_errors.at("h3").find(*c.error), std::string::npos) << f.page().name_errors.at("h3");
      EXPECT_EQ(f.server_changes, 0);
    } else {
      EXPECT_FALSE(f.page().name_errors.contains("h3"));
    }
  }
}

// A change the host refuses or fails says beside the host why: the host's own words for a refusal
// it explained, else what went wrong in plain words.
TEST(HostsSettings, AChangeTheHostTurnsDownSaysWhyBesideTheHost) {
  struct Case {
    const char* name;
    const char* faults;
    bool rename;
    const char* said;
  };
  // The wording depends on the status. A 409 or 403 shows the host's text as it is, "Name taken",
  // while a 500 or 503 wraps it: "the registry is locked" becomes "The host ran into an error (the
  // registry is locked)."
  const Case cases[] = {
      {"a name the host refuses", "PATCH /api/hosts/h3=status:409:Name taken", true,
       "Name taken"},
      {"a host that fails renaming", "PATCH /api/hosts/h3=status:500:the registry is locked", true,
       "The host ran into an error (the registry is locked)."},
      {"a host that fails the icon reset", "DELETE /api/hosts/h3/icon=status:503:the hub is away", false,
       "The host ran into an error (the hub is away)."},
      {"an icon reset the host refuses", "DELETE /api/hosts/h3/icon=status:403:Icons are locked", false,
       "Icons are locked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    // Both routes would succeed by themselves, so the failures come from the faults set next.
    f.answer("PATCH", "/api/hosts/{id}", Response::empty());
    f.answer("DELETE", "/api/hosts/{id}/icon", Response::empty());
    ASSERT_EQ(f.h.host.set_faults(c.faults), "");
    const records::Host attic = host_of("h3", "Attic", std::nullopt, "h1");
    f.act([&](Page& p, ui::Context<Page>& cx) {
      if (c.rename) hosts::rename_host(p, cx, f.routes, attic, "Loft");
      else hosts::reset_host_icon(p, cx, f.routes, attic);
    });
    ASSERT_TRUE(f.h.run_until([&] { return f.page().name_errors.contains("h3"); }));
    EXPECT_EQ(f.page().name_errors.at("h3"), c.said);
    EXPECT_EQ(f.server_changes, 0);
  }
}

// The page calls this host "local", but the request path must carry the profile key "hub-7".
TEST(HostsSettings, TheLocalHostsIconGoesThroughItsServerByTheProfileKey) {
  Fixture f;
  f.answer("DELETE", "/api/hosts/{id}/icon", Response::empty());
  f.act([&](Page& p, ui::Context<Page>& cx) { hosts::reset_host_icon(p, cx, f.routes, host_of("local", "This computer")); });
  ASSERT_TRUE(f.h.run_until([&] { return f.server_changes == 1; }));
  EXPECT_EQ(f.h.requests_to("DELETE /api/hosts/hub-7/icon"), 1u);
  // The server route must not write the hosts file as well; the fixture never creates one, so its
  // absence shows this.
  EXPECT_FALSE(std::filesystem::exists(f.routes.hosts_file));
}

// Each change the server makes is sent on a connection built for that request from the
// registry's local address, never on one kept from when the page opened.
TEST(HostsSettings, EachServerChangeIsSentOnAConnectionMadeForIt) {
  Fixture f;
  // Shared with the callback and atomic, so it can be raised from whichever thread opens the
  // connection.
  auto built = std::make_shared<std::atomic<int>>(0);
  // Counts openings, not distinct connections, as the same one is handed back. Two changes must
  // therefore give 2; a page that kept its first connection would stay at 1.
  f.routes.open_local_api = [built, api = views::host_api(f.h.app())] {
    ++*built;
    return api;
  };
  f.answer("DELETE", "/api/hosts/{id}/icon", Response::empty());
  f.answer("PATCH", "/api/hosts/{id}", Response::empty());
  const records::Host attic = host_of("h3", "Attic", std::nullopt, "h1");
  f.act([&](Page& p, ui::Context<Page>& cx) { hosts::reset_host_icon(p, cx, f.routes, attic); });
  ASSERT_TRUE(f.h.run_until([&] { return f.server_changes == 1; }));
  EXPECT_EQ(built->load(), 1);
  f.act([&](Page& p, ui::Context<Page>& cx) { hosts::rename_host(p, cx, f.routes, attic, "Loft"); });
  ASSERT_TRUE(f.h.run_until([&] { return f.server_changes == 2; }));
  EXPECT_EQ(built->load(), 2);
  EXPECT_EQ(f.h.requests_to("DELETE /api/hosts/h3/icon"), 1u);
  EXPECT_EQ(f.h.requests_to("PATCH /api/hosts/h3"), 1u);
}

// Three edits run in turn on one saved file: set a name, remove the icon, clear the name. After
// each, the member that was not edited must be as it was.
TEST(HostsSettings, AFileRouteChangeEditsOnlyItsOwnMember) {
  Fixture f;
  records::HostFile file;
  records::Host studio = host_of("h2", "Studio", "Desk");
  studio.icon = "data:image/png;base64,AAAA";
  // The second host is a bystander, whose custom name must survive all three edits.
  file.hosts = {studio, host_of("h9", "Other", "Keep me")};
  ASSERT_TRUE(remote::registry::save_host_list(f.routes.hosts_file, file));
  // Loads the file afresh on each call and returns a copy of the host, so nothing refers into a
  // list that is gone. The key must exist, as the lookup is dereferenced unchecked.
  auto read = [&](std::string_view key) { return *remote::registry::load_host_list(f.routes.hosts_file).find_host(key); };

  f.act([&](Page& p, ui::Context<Page>& cx) { hosts::rename_host(p, cx, f.routes, studio, " Big   desk "); });
  ASSERT_TRUE(f.h.run_until([&] { return read("h2").custom_name == std::optional<std::string>("Big desk"); }));
  EXPECT_EQ(read("h2").icon, studio.icon);

  f.act([&](Page& p, ui::Context<Page>& cx) { hosts::reset_host_icon(p, cx, f.routes, studio); });
  ASSERT_TRUE(f.h.run_until([&] { return !read("h2").icon.has_value(); }));
  EXPECT_EQ(read("h2").custom_name, std::optional<std::string>("Big desk"));

  // Passes the host as the file now has it, named "Big desk". White space clears the custom name,
  // leaving the member absent rather than empty.
  f.act([&](Page& p, ui::Context<Page>& cx) { hosts::rename_host(p, cx, f.routes, read("h2"), "   "); });
  ASSERT_TRUE(f.h.run_until([&] { return !read("h2").custom_name.has_value(); }));
  EXPECT_EQ(read("h9").custom_name, std::optional<std::string>("Keep me"));
  // The checks below are for things that must not happen, so pending work is run out first.
  f.h.run_until_idle();
  EXPECT_TRUE(f.page().name_errors.empty());
  EXPECT_EQ(f.server_changes, 0);
  EXPECT_TRUE(f.h.host.requests().empty());
}

TEST(HostsSettings, AHostsFileThatCannotBeWrittenShowsWhyBesideTheHost) {
  Fixture f;
  // A folder where the file should be: nothing can replace it.
  f.routes.hosts_file = f.dir / "blocked";
  // The inner folder keeps the blocking one from being empty, so a plain remove cannot clear it
  // out of the way either.
  std::filesystem::create_directories(f.routes.hosts_file / "inside");
  f.act([&](Page& p, ui::Context<Page>& cx) { hosts::rename_host(p, cx, f.routes, host_of("h2", "Studio"), "Desk"); });
  ASSERT_TRUE(f.h.run_until([&] { return f.page().name_errors.contains("h2"); }));
  // No host was asked: the file's own trouble is the reason, never a host that did not answer.
  const std::string& said = f.page().name_errors.at("h2");
  EXPECT_FALSE(said.empty());
  EXPECT_EQ(said.find("did not answer"), std::string::npos) << said;
}

// Covers both places a connection test can run, and the states it passes through: Testing, then
// Done with a report or Failed with a reason.
TEST(HostsSettings, TestsRunOnTheServerForHostsBehindIt) {
  Fixture f;
  // A host behind another is tested by the local server.
  f.answer("POST", "/api/hosts/{id}/test",
           Response::json(R"({"paths": [{"kind": "lan", "target": "http://192.168.1.20:4780", "status": "ok", "ms": 3}]})"));
  f.act([&](Page& p, ui::Context<Page>& cx) { hosts::test_host_connection(p, cx, f.routes, host_of("h3", "Attic", std::nullopt, "h1")); });
  // The state changes within the call itself, before the harness runs anything, so the page can
  // show progress at once.
  EXPECT_TRUE(std::holds_alternative<views::tasks::hosts::HostTestState::Testing>(f.page().host_tests.at("h3").state));
  // Waits for the end of Testing rather than for Done, so a failed test shows up at the next check
  // instead of running out the wait.
  ASSERT_TRUE(f.h.run_until([&] { return !std::holds_alternative<views::tasks::hosts::HostTestState::Testing>(f.page().host_tests.at("h3").state); }));
  const auto* done = std::get_if<views::tasks::hosts::HostTestState::Done>(&f.page().host_tests.at("h3").state);
  ASSERT_TRUE(done);
  const auto* report = &done->report;
  ASSERT_EQ(report->paths.size(), 1u);
  EXPECT_EQ(report->paths[0].status, "ok");

  // Its failures (an error status, a body that is no report) are the test's result, saying why.
  const std::pair<Response, const char*> failures[] = {
      {Response::error(502, "the hub is away"), "The server did not answer (the hub is away)."},
      {Response::json("[1, 2"), "The host's answer could not be read."}};
  for (const auto& [bad, said] : failures) {
    f.answer("POST", "/api/hosts/{id}/test", bad);
    f.act([&](Page& p, ui::Context<Page>& cx) { hosts::test_host_connection(p, cx, f.routes, host_of("h3", "Attic", std::nullopt, "h1")); });
    // On the second pass the entry starts out holding the first failure. The wait relies on the
    // new test having set it to Testing, so the old failure cannot satisfy it.
    ASSERT_TRUE(f.h.run_until([&] { return std::holds_alternative<views::tasks::hosts::HostTestState::Failed>(f.page().host_tests.at("h3").state); }));
    EXPECT_EQ(std::get<views::tasks::hosts::HostTestState::Failed>(f.page().host_tests.at("h3").state).error, said);
  }

  // Any other host is tested from here: each of its addresses, then the relay.
  records::Host direct = host_of("", "Fake");
  // Points at the fake host so that the address really answers. As the id is empty, this address
  // is also the key of the entry in `host_tests`.
  direct.urls = {f.h.host.url()};
  const std::size_t server_tests = f.h.requests_to("POST /api/hosts/");
  f.act([&](Page& p, ui::Context<Page>& cx) { hosts::test_host_connection(p, cx, f.routes, direct); });
  ASSERT_TRUE(f.h.run_until([&] { return std::holds_alternative<views::tasks::hosts::HostTestState::Done>(f.page().host_tests.at(f.h.host.url()).state); }));
  const auto& local = std::get<views::tasks::hosts::HostTestState::Done>(f.page().host_tests.at(f.h.host.url()).state).report;
  // One address plus the relay makes two paths, with the relay last. Only its kind is checked, not
  // its status.
  ASSERT_EQ(local.paths.size(), 2u);
  EXPECT_EQ(local.paths[0].status, "ok");
  EXPECT_EQ(local.paths[1].kind, "relay");
  // An unchanged count shows that the direct test did not go through the server.
  EXPECT_EQ(f.h.requests_to("POST /api/hosts/"), server_tests);
}

TEST(HostsSettings, APageClosedBeforeTheAnswerIsLeftAlone) {
  Fixture f;
  // Holds the answer back until the test has closed the page. The shared future can be copied into
  // the handler.
  auto opened = std::make_shared<std::promise<void>>();
  auto gate = opened->get_future().share();
  f.h.host.route("PATCH", "/api/hosts/{id}", [gate](const test_support::Request&) {
    // The wait has a limit, so the handler answers after ten seconds even if the gate is not
    // opened.
    gate.wait_for(std::chrono::seconds(10));
    return Response::empty();
  });
  // Work in flight is compared with this starting figure, not with zero, so anything already
  // running does not disturb the check.
  const auto before = views::tasks::measure();
  {
    // Uses a view of its own, because the fixture's view lives until the test ends and could not
    // be closed midway.
    auto page = f.h.app().new_view<Page>([](auto&) { return Page{}; });
    page.update(f.h.app(), [&](Page& p, ui::Context<Page>& cx) {
      hosts::rename_host(p, cx, f.routes, host_of("h3", "Attic", std::nullopt, "h1"), "Loft");
    });
    // The request has to reach the host before the scope ends; otherwise the page would close
    // before there was an answer to wait for.
    ASSERT_TRUE(f.h.run_until([&] { return f.h.requests_to("PATCH /api/hosts/h3") == 1; }));
  }  // the page closes while the host thinks
  opened->set_value();
  // Once the count is back where it began, the rename has finished, and a callback for the closed
  // page would have shown in `server_changes`.
  ASSERT_TRUE(f.h.run_until([&] { return views::tasks::measure().in_flight == before.in_flight; }));
  EXPECT_EQ(f.server_changes, 0);
}

}  // namespace

// Two changes of one host in flight: the answer to the earlier one can come back last, and must
// not take away (or put back) what the later one's answer shows beside the host.
TEST(HostsSettings, AnAnswerToAnEarlierChangeLeavesWhatTheLaterOneShows) {
  hosts::HostsSettingsState page;
  const core::Result<void> refused = core::fail("the hub is restarting");
  const core::Result<void> taken{};
  hosts::AppearanceChange h1;
  h1.key = "h1";
  h1.name = "Loft";
  hosts::AppearanceChange h2 = h1;
  h2.key = "h2";
  // `changes_sent` holds the number of the latest change sent for a host. Change 2 is refused and
  // sets the error; the success of change 1 arrives afterwards, is older than 2, and must not
  // clear it.
  page.changes_sent["h1"] = 2;
  views::pages::hosts::take_change_result(page, h1, 2, refused);
  views::pages::hosts::take_change_result(page, h1, 1, taken);
  // The reason given has no full stop; the one shown gains it.
  EXPECT_EQ(page.name_errors.at("h1"), "the hub is restarting.");
  // The reverse order: change 3 succeeds and clears the error, then the late refusal of change 2
  // must not bring one back.
  page.changes_sent["h1"] = 3;
  views::pages::hosts::take_change_result(page, h1, 3, taken);
  views::pages::hosts::take_change_result(page, h1, 2, refused);
  EXPECT_FALSE(page.name_errors.contains("h1"));
  // Another host's changes are counted apart.
  page.changes_sent["h2"] = 1;
  // Number 1 is the latest for "h2", although "h1" has reached 3, so this refusal is shown.
  views::pages::hosts::take_change_result(page, h2, 1, refused);
  EXPECT_TRUE(page.name_errors.contains("h2"));

  // The profile is read again for every change the server took, an earlier one too, and never
  // for a refusal.
  int reloads = 0;
  const std::function<void()> reload = [&reloads] { ++reloads; };
  views::pages::hosts::take_change_result(page, h2, 1, refused, reload);
  EXPECT_EQ(reloads, 0);
  // Change 2 is older than 3, so it leaves the errors alone, yet the server did take it and the
  // profile must be read again.
  views::pages::hosts::take_change_result(page, h1, 2, taken, reload);
  EXPECT_EQ(reloads, 1);
  // A success that is also the latest does both: it reloads the profile and removes the error left
  // by the refusals.
  views::pages::hosts::take_change_result(page, h2, 1, taken, reload);
  EXPECT_EQ(reloads, 2);
  EXPECT_FALSE(page.name_errors.contains("h2"));
}

}  // namespace hosts_test
