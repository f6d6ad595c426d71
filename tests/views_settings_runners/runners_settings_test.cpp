/*
 * Checks the runners settings section on two levels: its rule and text functions are called
 * directly with tables of input, and the view itself is drawn in a test window against a fake
 * host. The view tests share the RunnersPage fixture, whose open() gives the host its records,
 * builds the view and wraps it in the kit's root. From there a test clicks and types, then
 * compares drawn elements, the view's own state and the requests the fake host recorded. Answers
 * arrive some time after a click, so a step that depends on one polls until its effect shows
 * before going on. A route set before open() shapes the first read, and one set later changes what
 * following requests get.
 */
#include <gtest/gtest.h>

#include <atomic>

#include <string>
#include <vector>

#include "support/fake_host.hpp"
#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "ui/kit/keys.hpp"
#include "ui/kit/root.hpp"
#include "ui/services.hpp"
#include "view_harness.hpp"
#include "views/blocks/scroll_area.hpp"
#include "views/host_session.hpp"
#include "views/pages/runners_settings/runner_rules.hpp"
#include "views/pages/runners_settings/runners_settings.hpp"

namespace {

namespace rs = views::pages::runners_settings;
using rs::RunnersSettings;
using test_support::Request;
using test_support::Response;

// Blanks around a value are tolerated and blanks inside it are not: "  build_box.lan  " passes
// while "a b" fails. Text of blanks alone counts as empty and fails too. Shell characters such as
// ";" and "$(" are refused, while "@", a bracketed IPv6 address and a port are accepted.
TEST(RunnerRules, DestinationsAndRepositoriesAreCheckedBeforeTheyAreSent) {
  const std::pair<const char*, bool> destinations[] = {
      {"vps-oracle", true},          {"ci@10.1.1.9", true},     {"dana@[2001:db8::1]:2222", true},
      {"  build_box.lan  ", true},   {"", false},               {"   ", false},
      {"ci@host; rm -rf /", false},  {"a b", false},            {"$(whoami)@x", false},
  };
  // All rows share this one expectation, so the streamed text is what tells which row failed.
  for (const auto& [text, ok] : destinations) EXPECT_EQ(rs::is_valid_ssh_destination(text), ok) << text;
  // A repository is two non-empty parts around exactly one slash: "acme" has none, "acme/api/x"
  // has two, and "acme/" and "/api" each lack a part. " acme/web.site_2 " shows that outer blanks,
  // dots, digits and underscores are fine.
  const std::pair<const char*, bool> repos[] = {
      {"acme/api", true},   {" acme/web.site_2 ", true}, {"acme/", false}, {"/api", false},
      {"acme/api/x", false}, {"acme api/x", false},      {"acme", false},  {"", false},
  };
  for (const auto& [text, ok] : repos) EXPECT_EQ(rs::is_valid_repository(text), ok) << text;
}

TEST(RunnerRules, LimitsAreWholePercentsUpToTheirMaximum) {
  using L = rs::LimitPercent;
  // There are three outcomes, and empty text is not an error: it means no limit, whereas "0" is
  // invalid. The maximum itself is allowed, so with 6400 the text "6400" gives 6400 and "6401" is
  // refused; with 100, "101" is refused. One leading plus is dropped ("+200" gives 200), but a
  // plus alone is no number. "99999999999" does not fit in 32 bits and must come out as invalid
  // like the other bad texts.
  const std::tuple<const char*, std::uint32_t, L> cases[] = {
      {"", 6400, views::runners::NoLimit{}}, {"1", 6400, 1u},       {"200", 6400, 200u},         {"+200", 6400, 200u},
      {"6400", 6400, 6400u},        {" 85 ", 100, 85u},    {"0", 6400, rs::InvalidLimit{}}, {"6401", 6400, rs::InvalidLimit{}},
      {"-5", 6400, rs::InvalidLimit{}}, {"+", 6400, rs::InvalidLimit{}}, {"1.5", 6400, rs::InvalidLimit{}},
      {"20x", 6400, rs::InvalidLimit{}}, {"101", 100, rs::InvalidLimit{}}, {"99999999999", 6400, rs::InvalidLimit{}},
  };
  for (const auto& [text, max, want] : cases) EXPECT_EQ(rs::parse_limit_percent(text, max), want) << text;
}

TEST(RunnerRules, HostAndManagerTexts) {
  records::RunnerHostSummary local;
  local.host = {"rh-local", "This machine", "local", std::nullopt, std::nullopt};
  // The text follows the transport, not the host's name: "This machine" with transport "local"
  // reads "This computer".
  EXPECT_EQ(rs::describe_runner_host(local), "This computer");
  local.host.run_as = "gha-runner";
  EXPECT_EQ(rs::describe_runner_host(local), "This computer as gha-runner");
  records::RunnerHostSummary ssh;
  ssh.host = {"rh-ci", "ci", "ssh", std::nullopt, std::nullopt};
  // Without a destination the text is the bare prefix with its trailing blank, and without a
  // status no further segments follow.
  EXPECT_EQ(rs::describe_runner_host(ssh), "ssh ");
  ssh.host.ssh = "ci@10.1.1.9";
  // The absent fourth value is the runner version, which gives "not downloaded" below. In the last
  // pair the first flag is rootless: it is false here, so the text says "Docker none" although the
  // second flag is true.
  ssh.status = records::RunnerHostStatus{"0.9.2", "arm64", "ci", std::nullopt, {false, true}};
  EXPECT_EQ(rs::describe_runner_host(ssh),
            "ssh ci@10.1.1.9 \u00b7 linux-arm64 \u00b7 vasdel-runner 0.9.2 \u00b7 actions/runner not downloaded \u00b7 Docker none");
  // Two fields change and just their two segments of the text follow; the address, architecture
  // and tool version stay as they were.
  ssh.status->runner_version = "2.321.0";
  ssh.status->docker.rootless = true;
  EXPECT_EQ(rs::describe_runner_host(ssh),
            "ssh ci@10.1.1.9 \u00b7 linux-arm64 \u00b7 vasdel-runner 0.9.2 \u00b7 actions/runner 2.321.0 \u00b7 Docker rootless");

  const std::string off = "Turn it on on the one host whose gh login fetches tokens: it keeps the hosts, and registers "
                          "ephemeral runners again after each job.";
  // No overview at all and an overview whose manager flag is off give the same advice, so callers
  // may pass null before the first answer.
  EXPECT_EQ(views::runners::manager_summary(nullptr), off);
  records::RunnersOverview o;
  EXPECT_EQ(views::runners::manager_summary(&o), off);
  o.manager = true;
  o.manager_id = "m-7";
  o.gh = {true, "dana", std::nullopt};
  EXPECT_EQ(views::runners::manager_summary(&o), "Manager id m-7 \u00b7 gh: logged in as dana");
  // A login that is neither ok nor explained leaves the part after "gh: " empty.
  o.gh = {false, std::nullopt, std::nullopt};
  EXPECT_EQ(views::runners::manager_summary(&o), "Manager id m-7 \u00b7 gh: ");
}

// The default answer for the runner list, and the source of the ids used throughout: element ids
// join the host id and the runner name, as in "runner-row-rh-local/acme-api-1". One host answers
// and holds a busy runner and a stopped ephemeral one; the other has an error, is marked stale and
// has no status. The busy runner's "managedBy" differs from "managerId", which is the case the
// take-over button is for. Changing a name or state here affects several tests.
constexpr const char* kOverview = R"({"manager": true, "managerId": "fake-host", "gh": {"ok": true, "user": "dana"},
  "hosts": [
    {"host": {"id": "rh-local", "name": "This machine", "transport": "local"},
     "status": {"version": "0.9.2", "arch": "x64", "user": "dana", "runnerVersion": "2.321.0", "docker": {"rootless": true, "running": true}},
     "runners": [
       {"hostId": "rh-local", "name": "acme-api-1", "repo": "acme/api", "labels": ["self-hosted", "gpu"], "arch": "x64",
        "ephemeral": false, "state": "busy", "managedBy": "other-host",
        "currentJob": {"repo": "acme/api", "runId": 77, "attempt": 1, "job": "build", "workflow": "CI", "event": "push",
                       "startedAt": 1766140000, "url": "https://github.com/acme/api/actions/runs/77"},
        "jobs": [{"repo": "acme/api", "runId": 76, "attempt": 1, "job": "test", "name": "Unit tests", "workflow": "CI",
                  "event": "push", "startedAt": 1766130000, "finishedAt": 1766130600, "conclusion": "success",
                  "url": "https://github.com/acme/api/actions/runs/76"}]},
       {"hostId": "rh-local", "name": "acme-web-1", "repo": "acme/web", "labels": [], "arch": "arm64",
        "ephemeral": true, "state": "stopped"}]},
    {"host": {"id": "rh-ci", "name": "ci@10.1.1.9", "transport": "ssh", "ssh": "ci@10.1.1.9", "runAs": "runner"},
     "error": "ssh: connect to host 10.1.1.9 port 22: No route to host", "stale": true,
     "runners": [{"hostId": "rh-ci", "name": "ci-1", "repo": "acme/infra", "labels": [], "arch": "x64",
                  "ephemeral": false, "state": "offline"}]}]})";

// The harness is declared first and so is destroyed last: the window and the view handles below it
// go away while the app they belong to still exists.
struct RunnersPage : ::testing::Test {
  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  ui::View<RunnersSettings> view;
  std::optional<ui::View<ui::kit::Root>> root;

  // Sets the records before the view is built, so that its first read already finds them. Passing
  // a null overview skips that step and leaves the answer to a route the test has set beforehand.
  void open(const char* overview = kOverview, ui::Size size = {820, 2600}) {
    ui::kit::init(h.app());
    if (overview) h.host.set_records("runners", overview);
    auto [w, v] = h.open<RunnersSettings>(
        [&](ui::Context<RunnersSettings>& cx) { return RunnersSettings(views::host_api(h.app()), cx); }, size);
    // The kit's root takes the place of the bare view as the window's content. notices() reads
    // from this root, so without it there would be nowhere to look for them.
    root = ui::kit::make_root(w.window(), h.app(), ui::AnyView(v));
    w.window().set_root(ui::AnyView(*root));
    // The window moves into the fixture last, because `w` must not be used once it has been moved
    // from.
    window.emplace(std::move(w));
    view = v;
  }
  // Looks the view up through the app on every call, so a polled condition that uses it sees the
  // current state and not an old copy.
  const RunnersSettings& page() { return h.app().read(view); }
  bool loaded() { return page().runners_section().overview.has_value() || page().runners_section().load_failed; }
  // Keeps running the app until the element shows, whereas window->find on its own looks once. Use
  // this after a step whose result needs an answer from the host.
  bool drawn(const std::string& id) {
    return h.run_until_shown(*window, id);
  }
  bool shows_text(const std::string& text) {
    return h.run_until_text_shown(*window, text);
  }
  // Replaces the field's whole content: the click gives it focus, select_all marks what it holds,
  // and typing overwrites the selection, so "ci" typed over "gha-runner" leaves "ci". The final
  // draw lets the caller check the result at once. A failed click ends this helper but not the
  // test that called it.
  void type_into(const ui::View<ui::kit::InputState>& input, const std::string& id, const std::string& text) {
    ASSERT_TRUE(window->click(id));
    h.app().update(input, [](ui::kit::InputState& s, ui::Context<ui::kit::InputState>& cx) { s.select_all(cx); });
    window->type(text);
    window->draw();
  }
  // Gives the matching requests in the order the host recorded them, each as its target, then a
  // blank and the body if there is one. The target is compared by prefix, so "/api/runners" also
  // matches "/api/runners/hosts" and a runner's actions; pass a longer prefix to keep them apart.
  std::vector<std::string> seen(const std::string& method, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& r : h.host.seen_requests())
      if (r.method == method && r.target.rfind(prefix, 0) == 0) out.push_back(r.target + (r.body.empty() ? "" : " " + r.body));
    return out;
  }
  std::vector<std::string> notices() { return views_test::notice_messages(root->read(h.app())); }
  // Tells a disabled control by its "not allowed" cursor, after a fresh draw so that the latest
  // input counts. An element that is missing or has no style gives false as well, so wait for it
  // with drawn() before expecting false.
  bool disabled(const std::string& id) {
    window->draw();
    auto found = window->find(id);
    return found && found->style && found->style->cursor == ui::Cursor::NotAllowed;
  }
};

// Until the host has said whether it manages runners, the manager's switch stands off and
// disabled; placeholders hold the hosts while the list comes, a note says when it cannot come, and
// the next good read replaces the note without a click.
TEST_F(RunnersPage, WhileLoadingThenFailingTheSectionSaysSoAndRecoversByItself) {
  // The route reads this flag on each request, so changing it later changes the answers without
  // setting a new route. Being atomic, it may be read from another thread than the one the test
  // runs on.
  std::atomic<bool> refuse = true;
  h.host.route("GET", "/api/runners", [&](const Request&) {
    return refuse ? Response::error(500, "runner manager down") : Response::json(kOverview);
  });
  open(nullptr);
  // A single draw with no polling, to look at the section while the first answer is still
  // outstanding.
  window->draw();
  EXPECT_TRUE(window->find_text("Runner manager"));
  EXPECT_TRUE(window->find("runner-manager"));
  EXPECT_TRUE(disabled("runner-manager"));
  EXPECT_TRUE(window->find_text(views::runners::manager_summary(nullptr)));
  EXPECT_FALSE(window->find_text("Add a host"));
  const std::string failed = "This host could not list its runners.";
  ASSERT_TRUE(shows_text(failed));
  EXPECT_TRUE(window->find_text("Hosts"));
  EXPECT_FALSE(window->find("runner-0-label")) << "the note stands in the placeholders' place";
  EXPECT_TRUE(disabled("runner-manager")) << "no answer yet: the switch cannot be turned";
  // The host has not said how it stands: no advice to turn on what may be on already.
  EXPECT_FALSE(window->find_text(views::runners::manager_summary(nullptr)));
  EXPECT_TRUE(window->find_text("Not known: this host could not say whether it manages runners."));
  EXPECT_FALSE(window->find_text("Add a host"));
  // The next good read (here: when the topic changes) replaces the failure without a click.
  refuse = false;
  // The flag is cleared before this call, since the read it sets off must already get the good
  // answer.
  views::tasks::runners::bump_runners();
  ASSERT_TRUE(drawn("runner-row-rh-local/acme-api-1"));
  EXPECT_FALSE(disabled("runner-manager"));
  EXPECT_FALSE(window->find_text(failed));
  EXPECT_FALSE(window->find_text("Not known: this host could not say whether it manages runners."));
}

// Before the first answer the hosts are three placeholder rows under "Hosts", with no form.
TEST_F(RunnersPage, BeforeTheFirstAnswerHostsArePlaceholders) {
  // The request is left hanging, so the loading state cannot turn into a list or a failure while
  // the checks below run.
  h.host.route("GET", "/api/runners", [](const Request&) { return Response::hang(); });
  open(nullptr);
  window->draw();
  EXPECT_TRUE(window->find_text("Hosts"));
  for (const char* id : {"runner-0-label", "runner-1-label", "runner-2-control"}) EXPECT_TRUE(window->find(id)) << id;
  EXPECT_TRUE(disabled("runner-manager"));
  EXPECT_FALSE(window->find_text("Add a host"));
}

TEST_F(RunnersPage, HostsListTheirRunnersWithStateChipsJobsAndButtons) {
  open();
  ASSERT_TRUE(drawn("runner-row-rh-local/acme-api-1"));
  EXPECT_TRUE(window->find_text("Manager id fake-host \u00b7 gh: logged in as dana"));
  EXPECT_TRUE(window->find_text("This computer \u00b7 linux-x64 \u00b7 vasdel-runner 0.9.2 \u00b7 actions/runner 2.321.0 \u00b7 Docker rootless"));
  // A busy runner managed elsewhere: stop, restart, take over and remove; no start.
  for (const char* id : {"runner-stop-rh-local/acme-api-1", "runner-restart-rh-local/acme-api-1",
                         "runner-take-over-rh-local/acme-api-1", "runner-remove-rh-local/acme-api-1",
                         "runner-managed-rh-local/acme-api-1", "runner-job-rh-local/acme-api-1",
                         "runner-log-rh-local/acme-api-1",
                         "runner-log-rh-ci/ci-1"})
    EXPECT_TRUE(window->find(id)) << id;
  // Start and stop exclude each other: the busy runner has no start here, and the stopped one
  // below has no stop.
  EXPECT_FALSE(window->find("runner-start-rh-local/acme-api-1"));
  EXPECT_TRUE(window->find_text("Running CI / build"));
  // The jobs it ran before are listed where the processes are, not here.
  EXPECT_FALSE(window->find_text("CI / Unit tests"));
  EXPECT_TRUE(window->find_text("managed by other-host"));
  // A stopped one: start, not stop; its arch chip and its ephemeral chip.
  EXPECT_TRUE(window->find("runner-start-rh-local/acme-web-1"));
  EXPECT_FALSE(window->find("runner-stop-rh-local/acme-web-1"));
  EXPECT_TRUE(window->find("runner-ephemeral-rh-local/acme-web-1"));
  EXPECT_TRUE(window->find_text("ARM64"));
  // The unreachable host says so, and keeps its last runners.
  EXPECT_TRUE(window->find_text("ssh: connect to host 10.1.1.9 port 22: No route to host (runners as last seen)"));
  EXPECT_TRUE(window->find("runner-row-rh-ci/ci-1"));
  // The last row of a host draws no separator: the rows stack without a gap either way.
  auto first = window->bounds("runner-row-rh-local/acme-api-1");
  auto second = window->bounds("runner-row-rh-local/acme-web-1");
  ASSERT_TRUE(first && second);
  // The second row must not overlap the first, with half a pixel allowed for rounding: a first row
  // at 100 that is 66 high lets the second begin at 165.5 or lower down.
  EXPECT_GE(second->origin.y, first->origin.y + first->size.height - 0.5f);
  EXPECT_GE(first->size.height, 66.f);
  h.save_both_themes(*window, std::string(VASDEL_BINARY_DIR) + "/settings-runners");
  window->resize({420, 1800});
  // The new size needs a draw before saving, or the pictures would still show the wide layout.
  window->draw();
  h.save_both_themes(*window, std::string(VASDEL_BINARY_DIR) + "/settings-runners-narrow");
}

TEST_F(RunnersPage, AddingAHostSendsWhereAndAsWhomAndReadsTheHostsAgain) {
  open();
  ASSERT_TRUE(drawn("runner-add-host"));
  // An unacceptable destination is never sent.
  type_into(page().ssh_input(), "runner-ssh", "ci@host; reboot");
  // The text has no outer blanks to forgive: the ";" and the inner blank make it invalid, so the
  // button stays disabled and no request can come of it.
  EXPECT_TRUE(disabled("runner-add-host"));
  type_into(page().ssh_input(), "runner-ssh", "  build@10.1.1.20 ");
  EXPECT_FALSE(disabled("runner-add-host"));
  ASSERT_TRUE(window->click("runner-add-host"));
  ASSERT_TRUE(h.run_until([&] { return !seen("POST", "/api/runners/hosts").empty(); }));
  // The destination was typed with blanks around it and is sent without them. Nobody typed
  // "gha-runner": it is what the run-as field holds from the start.
  EXPECT_EQ(seen("POST", "/api/runners/hosts")[0],
            R"(/api/runners/hosts {"transport":"ssh","ssh":"build@10.1.1.20","runAs":"gha-runner"})");
  // The fake host names the new entry; seeing it drawn shows that the list was read again after
  // the POST.
  ASSERT_TRUE(drawn("runner-host-rh3"));
  // Success clears the destination but keeps the run-as user, ready for the next host.
  EXPECT_EQ(h.app().read(page().ssh_input()).text(), "");
  EXPECT_EQ(h.app().read(page().run_as_input()).text(), "gha-runner");

  // This computer, nobody to run as: no "ssh" member and a null user, whatever the destination holds.
  type_into(page().ssh_input(), "runner-ssh", "left-over");
  ASSERT_TRUE(window->click("runner-host-where-This computer"));
  // Choosing this computer takes the destination field away. Waiting for that makes sure the
  // choice has taken effect before the form is sent.
  ASSERT_TRUE(h.run_until([&] { window->draw(); return !window->find("runner-ssh"); }));
  type_into(page().run_as_input(), "runner-run-as", "   ");
  ASSERT_TRUE(window->click("runner-add-host"));
  // Requests are never dropped from the record, so the second POST is awaited by count and found
  // at index 1.
  ASSERT_TRUE(h.run_until([&] { return seen("POST", "/api/runners/hosts").size() == 2; }));
  EXPECT_EQ(seen("POST", "/api/runners/hosts")[1], R"(/api/runners/hosts {"transport":"local","runAs":null})");
}

TEST_F(RunnersPage, AFailedAddHostKeepsWhatWasTypedAndSaysWhyUntilTheNextEdit) {
  h.host.route("POST", "/api/runners/hosts", [](const Request&) { return Response::error(400, "ssh: Permission denied (publickey)"); });
  open();
  ASSERT_TRUE(drawn("runner-add-host"));
  type_into(page().ssh_input(), "runner-ssh", "ci@10.1.1.30");
  ASSERT_TRUE(window->click("runner-add-host"));
  ASSERT_TRUE(shows_text("ssh: Permission denied (publickey)"));
  EXPECT_EQ(h.app().read(page().ssh_input()).text(), "ci@10.1.1.30");
  EXPECT_EQ(h.app().read(page().run_as_input()).text(), "gha-runner");
  // The reason belongs to the form, so no notice may repeat it.
  EXPECT_TRUE(notices().empty());
  // The refusal was about ssh, yet an edit to the other field clears it too: any change to the
  // form makes the old message out of date.
  type_into(page().run_as_input(), "runner-run-as", "ci");
  EXPECT_FALSE(window->find_text("ssh: Permission denied (publickey)"));
}

TEST_F(RunnersPage, RunnerButtonsReachTheHostAndAFailureIsOneNotice) {
  open();
  ASSERT_TRUE(drawn("runner-take-over-rh-local/acme-api-1"));
  ASSERT_TRUE(window->click("runner-take-over-rh-local/acme-api-1"));
  ASSERT_TRUE(h.run_until([&] { return !seen("POST", "/api/runners/rh-local/").empty(); }));
  EXPECT_EQ(seen("POST", "/api/runners/rh-local/")[0], "/api/runners/rh-local/acme-api-1/take-over");
  // The host records a request before the view has handled its answer. Waiting for the pending set
  // to empty keeps the next click from landing while this runner is still busy with the last one.
  ASSERT_TRUE(h.run_until([&] { return page().runners_section().pending_runners.empty(); }));

  // The host has no restart of its own: a restart is a stop and then a start.
  ASSERT_TRUE(drawn("runner-restart-rh-local/acme-api-1"));
  ASSERT_TRUE(window->click("runner-restart-rh-local/acme-api-1"));
  // Three in total: the take-over from before, then the stop and the start of this one click.
  ASSERT_TRUE(h.run_until([&] { return seen("POST", "/api/runners/rh-local/").size() == 3; }));
  EXPECT_EQ(seen("POST", "/api/runners/rh-local/")[1], "/api/runners/rh-local/acme-api-1/stop");
  EXPECT_EQ(seen("POST", "/api/runners/rh-local/")[2], "/api/runners/rh-local/acme-api-1/start");
  ASSERT_TRUE(h.run_until([&] { return page().runners_section().pending_runners.empty(); }));
  EXPECT_TRUE(notices().empty());

  // The placeholders make this one route cover every action on every runner, so from here on stop
  // and start both fail.
  h.host.route("POST", "/api/runners/{host}/{name}/{action}", [](const Request&) { return Response::error(500, "boom"); });
  ASSERT_TRUE(drawn("runner-stop-rh-local/acme-api-1"));
  ASSERT_TRUE(window->click("runner-stop-rh-local/acme-api-1"));
  ASSERT_TRUE(h.run_until([&] { return notices().size() == 1; }));
  EXPECT_EQ(notices()[0], "Could not stop acme-api-1: the host ran into an error (boom).");
  // A failure must release the runner as well, or it would stay pending after the notice.
  EXPECT_TRUE(page().runners_section().pending_runners.empty());

  // A stop that fails starts nothing, and the notice names the restart.
  const auto before_restart = seen("POST", "/api/runners/rh-local/").size();
  ASSERT_TRUE(drawn("runner-restart-rh-local/acme-api-1"));
  ASSERT_TRUE(window->click("runner-restart-rh-local/acme-api-1"));
  // The notice marks the end of the restart. Counting requests after it, and not before, is what
  // shows that no start followed the failed stop.
  ASSERT_TRUE(h.run_until([&] { return notices().size() == 2; }));
  EXPECT_EQ(notices()[1], "Could not restart acme-api-1: the host ran into an error (boom).");
  ASSERT_EQ(seen("POST", "/api/runners/rh-local/").size(), before_restart + 1);
  EXPECT_EQ(seen("POST", "/api/runners/rh-local/").back(), "/api/runners/rh-local/acme-api-1/stop");

  // The log opens on the host's own web page, keyed by the runner, and asks the host nothing. The
  // page's own refresh may read the lists meanwhile; what the click must not send is a call of
  // its own: no change, and no read of a log.
  const auto own_calls = [&] {
    // Leaves out plain list reads, which the page may send at any moment, and counts everything
    // else plus any read with "log" in its target.
    std::size_t n = 0;
    for (const auto& r : h.host.seen_requests())
      if (r.method != "GET" || r.target.find("log") != std::string::npos) ++n;
    return n;
  };
  const auto asked = own_calls();
  ASSERT_TRUE(window->click("runner-log-rh-local/acme-api-1"));
  // The cast is not checked: it relies on the test app being set up with a FakeOpener as its
  // opener service.
  const auto& calls = static_cast<ui::FakeOpener&>(*h.app().services().opener).calls();
  ASSERT_FALSE(calls.empty());
  const std::string url = calls.back().target;
  // The port is not fixed, so the start and the end of the address are checked separately.
  EXPECT_EQ(url.rfind("http://127.0.0.1:", 0), 0u) << url;
  EXPECT_TRUE(url.ends_with("/processes?log=runner:rh-local/acme-api-1")) << url;
  EXPECT_EQ(own_calls(), asked);
}

TEST_F(RunnersPage, RemovingARunnerAsksFirstAndAnUnreachableHostsGoesThroughGithub) {
  open();
  ASSERT_TRUE(drawn("runner-remove-rh-ci/ci-1"));
  ASSERT_TRUE(window->click("runner-remove-rh-local/acme-web-1"));
  ASSERT_TRUE(shows_text("Remove acme-web-1?"));
  // The dialog names the repository and uses the host's given name, "This machine", not the "This
  // computer" of its description line.
  EXPECT_TRUE(window->find_text(
      "It is unregistered from acme/web and its unit, work dir and files are deleted on This machine. A job it runs is cancelled."));
  ASSERT_TRUE(window->click("confirm-ok"));
  ASSERT_TRUE(h.run_until([&] { return seen("DELETE", "/api/runners/").size() == 1; }));
  EXPECT_EQ(seen("DELETE", "/api/runners/")[0], "/api/runners/rh-local/acme-web-1");
  // The row has to vanish from the drawn list, which takes longer than the DELETE being recorded.
  ASSERT_TRUE(h.run_until([&] { window->draw(); return !window->find("runner-row-rh-local/acme-web-1"); }));

  ASSERT_TRUE(window->click("runner-remove-rh-ci/ci-1"));
  ASSERT_TRUE(shows_text("Remove ci-1?"));
  // This host carries an error in the records, so the dialog explains the other way of removing:
  // on GitHub alone, with the files left behind.
  EXPECT_TRUE(window->find_text("ci@10.1.1.9 cannot be reached: the runner is removed on GitHub only, and its files stay on the "
                                "host until vasdel-runner remove ci-1 --local-only runs there."));
  ASSERT_TRUE(window->click("confirm-ok"));
  ASSERT_TRUE(h.run_until([&] { return seen("DELETE", "/api/runners/").size() == 2; }));
  // The extra parameter tells the host which repository to unregister from. Its slash is
  // percent-encoded, so "acme/infra" travels as "acme%2Finfra".
  EXPECT_EQ(seen("DELETE", "/api/runners/")[1], "/api/runners/rh-ci/ci-1?github=acme%2Finfra");
}

TEST_F(RunnersPage, TheAddRunnerFormChecksItsFieldsAndSendsThemAsTyped) {
  open();
  ASSERT_TRUE(drawn("runner-add-rh-ci"));
  ASSERT_TRUE(window->click("runner-add-rh-ci"));
  ASSERT_TRUE(drawn("runner-form-rh-ci"));
  // Gives a pointer to the open form's state inside the view, or null when that host has no open
  // form. It is valid no longer than the form is, so do not keep it past a close or a successful
  // submit.
  const auto* inputs = page().runner_form("rh-ci");
  ASSERT_TRUE(inputs);
  EXPECT_EQ(h.app().read(inputs->memory_input).text(), "85");
  EXPECT_TRUE(disabled("runner-submit-rh-ci"));  // no repository yet
  const auto colors = theme::get_or_build_current(h.app());
  // The coloured frame is a separate element with the field's id plus "-box". The lookup is
  // dereferenced directly, so the form must be drawn before this is called.
  const auto border = [&](const std::string& field) { return window->find("runner-" + field + "-rh-ci-box")->style->border_color; };
  EXPECT_EQ(border("repo"), theme::to_ui(colors->line())) << "an empty repository is not yet wrong";
  // A field that cannot be sent turns its border to the failed colour, and back once mended.
  const struct {
    ui::View<ui::kit::InputState> input;
    std::string field, wrong, right;
  } fields[] = {
      {inputs->repo_input, "repo", "not a repo", "acme/infra"},
      {inputs->cpu_input, "cpu", "abc", "200"},
      {inputs->memory_input, "memory", "0", "85"},
  };
  // The repository has to come first: while it is empty the submit button is disabled anyway. Each
  // round then ends with a valid value, so in the next round the one wrong field is the reason the
  // button is disabled.
  for (const auto& f : fields) {
    SCOPED_TRACE(f.field);
    type_into(f.input, "runner-" + f.field + "-rh-ci", f.wrong);
    window->draw();
    EXPECT_EQ(border(f.field), theme::to_ui(colors->danger()));
    EXPECT_TRUE(disabled("runner-submit-rh-ci"));
    type_into(f.input, "runner-" + f.field + "-rh-ci", f.right);
    window->draw();
    EXPECT_EQ(border(f.field), theme::to_ui(colors->line()));
  }
  // One above the maximum of 6400, so a well-formed number can still block the form.
  type_into(inputs->cpu_input, "runner-cpu-rh-ci", "6401");
  EXPECT_TRUE(disabled("runner-submit-rh-ci"));
  type_into(inputs->cpu_input, "runner-cpu-rh-ci", "+200");
  type_into(inputs->labels_input, "runner-labels-rh-ci", "gpu, big ");
  ASSERT_TRUE(window->click("runner-ephemeral-rh-ci"));
  window->draw();
  ASSERT_FALSE(disabled("runner-submit-rh-ci"));
  ASSERT_TRUE(window->click("runner-submit-rh-ci"));
  ASSERT_TRUE(h.run_until([&] { return !seen("POST", "/api/runners").empty(); }));
  // A name left empty is sent as null. The labels go out untouched, trailing blank included, while
  // "+200" and "85" are sent as the numbers 200 and 85.
  EXPECT_EQ(seen("POST", "/api/runners")[0],
            R"(/api/runners {"hostId":"rh-ci","repo":"acme/infra","name":null,"labels":"gpu, big ","ephemeral":true,)"
            R"("limits":{"cpuQuotaPercent":200,"memoryMaxPercent":85}})");
  // Added without warnings: the form closes and the new runner is listed.
  ASSERT_TRUE(h.run_until([&] { window->draw(); return !window->find("runner-form-rh-ci"); }));
  // No name was given, so the host chose one: its second runner becomes "rh-ci-runner-2", next to
  // the "ci-1" already there.
  ASSERT_TRUE(drawn("runner-row-rh-ci/rh-ci-runner-2"));
}

// The section as the app settings draw it: inside the page's scroll area.
struct ScrolledRunners {
  // The scroll area, the section and the test all work on this one handle: the section can move
  // the page, and the test can read where it ended up.
  ui::ScrollHandle scroll;
  ui::View<RunnersSettings> section;
  ui::AnyElement render(ui::Window&, ui::Context<ScrolledRunners>&) {
    // The fixed height of 400 equals the window's, so content taller than that has to scroll.
    return ui::AnyElement(ui::div().flex_col().w_full().h(ui::px(400)).child(views::ui::render_scroll_area(
        "page-scroll", scroll, ui::AnyElement(ui::div().flex_col().child(ui::AnyView(section))))));
  }
};

// Scrolled down to the form's button, the user adds a runner: the form closes, and the page
// stays on that host's runners, the new one among them, instead of landing on what lay below
// (the last host's form closing leaves the page shorter than where it was scrolled to).
TEST_F(RunnersPage, AfterAddingARunnerThePageStaysOnItsHostsRunners) {
  // open() would show the section without a scroll area, so its steps are repeated here with the
  // outer view as the window's content.
  ui::kit::init(h.app());
  // Both hosts start without runners, which is why the first one added to each gets a name ending
  // in "-runner-1".
  h.host.set_records("runners", R"({"manager": true, "managerId": "fake-host", "gh": {"ok": true, "user": "dana"},
    "hosts": [{"host": {"id": "rh-local", "name": "This machine", "transport": "local"}, "runners": []},
              {"host": {"id": "rh-ci", "name": "ci@10.1.1.9", "transport": "ssh", "ssh": "ci@10.1.1.9"}, "runners": []}]})");
  ui::ScrollHandle scroll;
  auto [opened, outer] = h.open<ScrolledRunners>(
      [&](ui::Context<ScrolledRunners>& cx) {
        // The inner view is created first because the outer one holds its handle, and it gets the
        // same scroll handle as the area around it.
        auto section = cx.app().new_view<RunnersSettings>(
            [&](ui::Context<RunnersSettings>& rcx) { return RunnersSettings(views::host_api(h.app()), rcx, scroll); });
        return ScrolledRunners{scroll, section};
      },
      ui::Size{760, 400});
  root = ui::kit::make_root(opened.window(), h.app(), ui::AnyView(outer));
  opened.window().set_root(ui::AnyView(*root));
  window.emplace(std::move(opened));
  // The fixture's view must be the section and not the outer wrapper, so that page() and the
  // helpers built on it work here too.
  view = h.app().read(outer).section;
  auto& w = *window;
  struct Case {
    const char* host;
    const char* added;
  };
  ASSERT_TRUE(drawn("page-scroll"));
  // The area itself stays put while its content moves, so these bounds serve as the visible region
  // for the whole test.
  const auto list = w.bounds("page-scroll");
  ASSERT_TRUE(list);
  // Down a line at a time until all of `id` is in sight, as the user scrolls on a short window.
  const auto scroll_down_to = [&](const std::string& id) {
    // Moves downwards and never back, so the element must be in sight or further down when this is
    // called. An element that is partly cut off counts as not yet reached.
    return h.run_until([&] {
      w.draw();
      const auto b = w.bounds(id);
      if (b && b->size.height > 0 && b->top() >= list->top() && b->bottom() <= list->bottom()) return true;
      w.scroll_lines(ui::Point{list->left() + 20, list->top() + 40}, ui::Point{0, -1});
      return false;
    });
  };
  // The last host comes first: closing its form makes the page shorter than its scroll position.
  // The first host follows, where another host's entry lies below the form that closes.
  for (const Case& c : {Case{"rh-ci", "rh-ci-runner-1"}, Case{"rh-local", "rh-local-runner-1"}}) {
    SCOPED_TRACE(c.host);
    const std::string host = c.host;
    ASSERT_TRUE(scroll_down_to("runner-add-" + host));
    ASSERT_TRUE(w.click("runner-add-" + host));
    ASSERT_TRUE(drawn("runner-form-" + host));
    const auto* inputs = page().runner_form(host);
    ASSERT_TRUE(inputs);
    ASSERT_TRUE(scroll_down_to("runner-repo-" + host));
    type_into(inputs->repo_input, "runner-repo-" + host, "acme/web");
    ASSERT_TRUE(scroll_down_to("runner-submit-" + host));
    ASSERT_TRUE(w.click("runner-submit-" + host));
    const std::string added = "runner-row-" + host + "/" + c.added;
    // Waits for the form to go and for the row to exist; whether the row is in sight is a separate
    // question, answered next.
    ASSERT_TRUE(h.run_until([&] {
      w.draw();
      return !w.find("runner-form-" + host) && w.find(added);
    }));
    EXPECT_TRUE(h.run_until_drawn(w, [&] {
      const auto row = w.bounds(added);
      return row && row->size.height > 0 && row->top() >= list->top() - 0.5f && row->bottom() <= list->bottom() + 0.5f;
    }));
    // Once the user scrolls elsewhere the page is theirs again: it reaches its top.
    EXPECT_TRUE(h.run_until([&] {
      // A positive step scrolls up, and the offset is zero at the top and negative below it, so
      // -120 is still scrolled down. Reaching the top also prepares the next round, whose search
      // for its button goes downwards from there.
      w.scroll_lines(ui::Point{list->left() + 20, list->top() + 40}, ui::Point{0, 10});
      w.draw();
      w.draw();
      return scroll.offset().y >= -0.5f;
    }));
  }
}

TEST_F(RunnersPage, AnAddRunnerFailureStaysInTheFormWithItsText) {
  // Covers the plain runner list path; adding a host posts to a longer path and is not touched by
  // this route.
  h.host.route("POST", "/api/runners", [](const Request&) { return Response::error(422, "gh cannot administer acme/infra"); });
  open();
  ASSERT_TRUE(drawn("runner-add-rh-ci"));
  ASSERT_TRUE(window->click("runner-add-rh-ci"));
  ASSERT_TRUE(drawn("runner-form-rh-ci"));
  const auto* inputs = page().runner_form("rh-ci");
  ASSERT_TRUE(inputs);
  type_into(inputs->repo_input, "runner-repo-rh-ci", "acme/infra");
  ASSERT_TRUE(window->click("runner-submit-rh-ci"));
  ASSERT_TRUE(shows_text("gh cannot administer acme/infra"));
  // The form is looked up again, which also shows that the failure did not close it.
  EXPECT_EQ(h.app().read(page().runner_form("rh-ci")->repo_input).text(), "acme/infra");
  EXPECT_TRUE(notices().empty());
}

// However adding a host or a runner fails, the form says why in the user's words: the host's own
// words for a refusal it explained, never a parser's or a request line.
TEST_F(RunnersPage, AFailedAddSaysWhyInTheUsersWords) {
  struct Case {
    const char* name;
    Response answer;
    const char* said;
  };
  // One row for each way an answer can go wrong: a 422 is shown in the host's own words, a 503 is
  // wrapped in a sentence with the host's text in brackets, and a successful status with JSON that
  // breaks off gives a fixed sentence in place of the parser's message.
  const Case cases[] = {
      {"refused with words", Response::error(422, "gh cannot administer acme/infra"), "gh cannot administer acme/infra"},
      {"host error", Response::error(503, "Service unavailable"), "The host ran into an error (Service unavailable)."},
      {"cut short", Response::json(R"({"name": "ci-2", "warn)"), "The host's answer could not be read."},
  };
  // Both routes look through this pointer at request time, so it has to be moved to the new case
  // before the click.
  const Case* current = &cases[0];
  h.host.route("POST", "/api/runners/hosts", [&](const Request&) { return current->answer; });
  h.host.route("POST", "/api/runners", [&](const Request&) { return current->answer; });
  open();
  ASSERT_TRUE(drawn("runner-add-rh-ci"));
  ASSERT_TRUE(window->click("runner-add-rh-ci"));
  ASSERT_TRUE(drawn("runner-form-rh-ci"));
  type_into(page().runner_form("rh-ci")->repo_input, "runner-repo-rh-ci", "acme/infra");
  type_into(page().ssh_input(), "runner-ssh", "ci@10.1.1.30");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    current = &c;
    ASSERT_TRUE(window->click("runner-submit-rh-ci"));
    // The error element may still show the previous case's message, so its presence is not enough:
    // the new words have to be there too.
    ASSERT_TRUE(h.run_until([&] {
      window->draw();
      return window->find("runner-form-error-rh-ci") && window->find_text(c.said);
    }));
    // The typed repository survives each failure, which is what lets the next round submit again
    // without typing.
    EXPECT_EQ(h.app().read(page().runner_form("rh-ci")->repo_input).text(), "acme/infra");
    // Adding a host reads no answer, so one cut short is no failure there.
    if (std::string_view(c.name) == "cut short") continue;
    ASSERT_TRUE(window->click("runner-add-host"));
    ASSERT_TRUE(h.run_until([&] {
      window->draw();
      // The runner form's message is still on the page, so the same words in the host form make
      // two.
      return window->find_all_text(c.said).size() == 2;
    }));
    EXPECT_EQ(h.app().read(page().ssh_input()).text(), "ci@10.1.1.30");
  }
}

TEST_F(RunnersPage, ForgettingAHostAndTurningTheManagerOffReachTheHost) {
  open();
  ASSERT_TRUE(drawn("runner-forget-rh-ci"));
  ASSERT_TRUE(window->click("runner-forget-rh-ci"));
  ASSERT_TRUE(shows_text("Forget ci@10.1.1.9?"));
  ASSERT_TRUE(window->click("confirm-ok"));
  ASSERT_TRUE(h.run_until([&] { return !seen("DELETE", "/api/runners/hosts/").empty(); }));
  EXPECT_EQ(seen("DELETE", "/api/runners/hosts/")[0], "/api/runners/hosts/rh-ci");
  ASSERT_TRUE(h.run_until([&] { window->draw(); return !window->find("runner-host-rh-ci"); }));

  // The host refuses: the switch shows off until the reload brings the host's value back.
  h.host.route("PUT", "/api/runners/manager", [](const Request&) { return Response::error(409, "runners are busy"); });
  // The records have the manager on, so this click asks for it to be turned off, and the body
  // below carries false.
  ASSERT_TRUE(window->click("runner-manager"));
  ASSERT_TRUE(h.run_until([&] { return notices().size() == 1; }));
  EXPECT_EQ(notices()[0], "Could not change the runner manager: runners are busy");
  EXPECT_EQ(seen("PUT", "/api/runners/manager")[0], R"(/api/runners/manager {"manager":false})");
  // The refused change must not stick: the overview ends up with the host's value, true, again.
  EXPECT_TRUE(h.run_until([&] { return page().runners_section().overview->manager; }));
}

// The toggle opens a host's form and closes it; a form opened again starts over, whatever was
// typed before, and each host's form is its own: opening a second leaves the first as it was.
TEST_F(RunnersPage, TheAddRunnerToggleOpensAFreshFormPerHost) {
  open();
  ASSERT_TRUE(drawn("runner-add-rh-ci"));
  ASSERT_TRUE(window->click("runner-add-rh-ci"));
  ASSERT_TRUE(drawn("runner-form-rh-ci"));
  type_into(page().runner_form("rh-ci")->repo_input, "runner-repo-rh-ci", "acme/infra");
  type_into(page().runner_form("rh-ci")->cpu_input, "runner-cpu-rh-ci", "200");
  ASSERT_TRUE(window->click("runner-ephemeral-rh-ci"));
  window->draw();
  ASSERT_TRUE(page().runner_form("rh-ci")->ephemeral);

  // The first form now holds a repository, a limit and the ephemeral choice, so if the two forms
  // shared state it would show here.
  ASSERT_TRUE(window->click("runner-add-rh-local"));
  ASSERT_TRUE(drawn("runner-form-rh-local"));
  ASSERT_TRUE(page().runner_form("rh-ci"));
  EXPECT_EQ(h.app().read(page().runner_form("rh-ci")->repo_input).text(), "acme/infra");

  ASSERT_TRUE(window->click("runner-add-rh-ci"));
  // Closing drops the form's state as well as its drawing, so the lookup below gives null.
  ASSERT_TRUE(h.run_until([&] { window->draw(); return !window->find("runner-form-rh-ci"); }));
  EXPECT_FALSE(page().runner_form("rh-ci"));
  ASSERT_TRUE(window->click("runner-add-rh-ci"));
  ASSERT_TRUE(drawn("runner-form-rh-ci"));
  // A new lookup is needed, since the state behind any earlier pointer went away with the closed
  // form.
  const auto* form = page().runner_form("rh-ci");
  ASSERT_TRUE(form);
  // Matches the five inputs listed below: subscriptions carried over from the closed form would
  // make it more.
  EXPECT_EQ(form->subscriptions.size(), 5u);
  EXPECT_FALSE(form->ephemeral);
  EXPECT_FALSE(form->pending);
  const std::pair<ui::View<ui::kit::InputState>, const char*> fresh[] = {
      {form->repo_input, ""}, {form->name_input, ""}, {form->labels_input, ""}, {form->cpu_input, ""}, {form->memory_input, "85"}};
  for (const auto& [input, text] : fresh) EXPECT_EQ(h.app().read(input).text(), text);
  // Closing and reopening one host's form must leave the other host's form open.
  EXPECT_TRUE(page().runner_form("rh-local"));
}

}  // namespace
