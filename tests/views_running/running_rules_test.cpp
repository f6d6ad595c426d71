// What the running rows say and send, as pure functions of the host's records: the short
// command, the load, the places in the queue, the start times, the details that "Copy details"
// copies, the host name of the ports, the actions' questions and the requests they send, and how
// a taken action changes the sidebar's copy of the listing at once.
#include <gtest/gtest.h>

#include <limits>
#include <tuple>

#include "remote/connection.hpp"
#include "remote/process_log.hpp"
#include "views/model/space_tree/space_tree.hpp"
#include "support/fake_host.hpp"
#include "views/blocks/runner_texts.hpp"
#include "views/pages/listing/runners_block.hpp"
#include "views/sidebar/detail/host_requests.hpp"
#include "views/sidebar/pull_tree/pull_links.hpp"
#include "views/sidebar/detail/running_texts.hpp"

namespace {

namespace run = views::sidebar::running;
using records::RunningBuild;
using records::RunningContainer;
using records::RunningProcess;

// A fixed "now" in milliseconds keeps the ages below exact whatever the real clock says; kMin is
// one minute in the same unit.
constexpr std::int64_t kNow = 1'760'000'000'000;
constexpr std::int64_t kMin = 60'000;

TEST(RunningTexts, CompactCommandAndDisplayName) {
  // Runs of spaces and tabs become one space, the ends are trimmed, and the folder of the first
  // word is dropped when it is a slash path. A Windows path keeps its folder, and a command of
  // nothing but blanks comes out empty.
  const struct {
    std::string_view command, compact;
  } cases[] = {
      {"  /usr/bin/node   server.js --port 3000", "node server.js --port 3000"},
      {"/usr/bin/make   -j8 all", "make -j8 all"},
      {"   \t ", ""},
      {"C:\\tools\\node.exe   app.js", "C:\\tools\\node.exe app.js"},
      {"node\u00a0x", "node x"},  // no-break space separates words too
      {"make\x85-j8", "make\x85-j8"},  // a stray byte is no space, though U+0085 is
  };
  for (const auto& c : cases) EXPECT_EQ(run::compact_command(c.command), c.compact) << c.command;

  // One record is filled in step by step to show the order of preference: a label beats the
  // command, and the command in its compact form beats the bare name.
  RunningProcess p;
  p.name = "node";
  EXPECT_EQ(run::process_display_name(p), "node");  // empty command: the name
  p.command = "/usr/bin/node a.js";
  EXPECT_EQ(run::process_display_name(p), "node a.js");
  p.label = std::string("web");
  EXPECT_EQ(run::process_display_name(p), "web");
}

TEST(RunningTexts, PlacesUsageAndMemory) {
  RunningBuild b;
  b.state = "queued";
  EXPECT_EQ(run::build_state_text(b), "waiting \u00b7 1st");  // no position: first
  // The last two digits decide before the last one does: 11, 12, 13 and 112 take "th", although
  // 21, 22, 23 and 101 follow their final digit.
  const struct {
    std::uint32_t position;
    std::string_view text;
  } places[] = {{2, "2nd"},    {3, "3rd"},    {4, "4th"},    {11, "11th"}, {12, "12th"},
                {13, "13th"},  {21, "21st"},  {22, "22nd"},  {23, "23rd"}, {101, "101st"}, {112, "112th"}};
  for (const auto& p : places) {
    b.position = p.position;
    EXPECT_EQ(run::build_place_text(b), p.text);
  }
  b.state = "starting";
  EXPECT_EQ(run::build_state_text(b), "running");  // only "queued" waits

  // CPU is rounded to a whole percent, so 12.5 gives 13% and 0.4 rounds to nothing and is left
  // out, as is a memory of 0. With neither part left there is no text at all. KB is cut down
  // (1,048,575 bytes is just under 1024 KB and reads 1023), MB is rounded (1.5 reads 2), and GB
  // keeps one decimal.
  const struct {
    std::optional<double> cpu;
    std::optional<std::uint64_t> memory;
    std::optional<std::string> usage;
  } usage[] = {
      {12.5, 3'221'225'472ull, "13% \u00b7 3.0 GB"},
      {0.4, std::nullopt, std::nullopt},
      {std::nullopt, 2'147'483'648ull, "2.0 GB"},
      {std::nullopt, 1'000, "0 KB"},
      {0.4, 0, std::nullopt},
      {1.0, 1'048'575, "1% \u00b7 1023 KB"},
      {std::nullopt, 1'572'864, "2 MB"},
      {std::nullopt, 1'610'612'736ull, "1.5 GB"},
  };
  for (const auto& u : usage) EXPECT_EQ(run::format_usage(u.cpu, u.memory), u.usage);
}

TEST(RunningTexts, StartTimesCopiedDetailsAndHosts) {
  EXPECT_EQ(run::format_started(std::nullopt, kNow), "\u2014");
  EXPECT_EQ(run::format_started(kNow - 30'000, kNow), "just now");
  EXPECT_EQ(run::format_started(kNow - 5 * kMin, kNow), "5m ago");
  EXPECT_TRUE(run::format_started(kNow - 40LL * 24 * 60 * kMin, kNow).starts_with("on "));

  EXPECT_EQ(run::format_copied_details("node server.js", {{"PID", "4120"}, {"Folder", "/src/app"}}),
            "node server.js\nPID: 4120\nFolder: /src/app");

  const struct {
    std::string_view url, host;
  } hosts[] = {{"http://127.0.0.1:4780", "localhost"}, {"https://10.0.0.5:8443/api", "10.0.0.5"},
               {"10.0.0.5:4780", "10.0.0.5"},          {"http://[::1]:4780", "[::1]"},
               {"", "localhost"},                      {"http://box.lan/", "box.lan"}};
  for (const auto& h : hosts) EXPECT_EQ(run::host_of_url(h.url), h.host) << h.url;

  records::Host host;
  EXPECT_EQ(run::describe_host_name(host), "localhost");
  namespace rc = remote::connection;
  EXPECT_FALSE(rc::host_process_log_url(host, "process:42"));  // no address, no log link
  EXPECT_FALSE(rc::process_log_url(*rc::build_api_client({}, host), "process:42"));
  // The first listed address is used, and both of its trailing slashes go before the path is
  // added, so the link has no doubled slash.
  host.urls = {"http://box.lan:4780//", "http://other.lan:4780"};
  EXPECT_EQ(rc::host_process_log_url(host, "process:42"), "http://box.lan:4780/processes?log=process:42");
  // The last address the client reached wins over the listed ones, even when empty; the key goes
  // in as it is.
  host.last_url = "https://box.example/";
  EXPECT_EQ(rc::host_process_log_url(host, "runner:ci/linux"), "https://box.example/processes?log=runner:ci/linux");
  EXPECT_EQ(rc::process_log_url(*rc::build_api_client({}, host), "runner:ci/linux"),
            "https://box.example/processes?log=runner:ci/linux");
  // An address that is set but empty still counts as the last one and gives a link with no host.
  // Only reset() brings the listed addresses back into play.
  host.last_url = "";
  EXPECT_EQ(rc::host_process_log_url(host, "process:42"), "/processes?log=process:42");
  host.last_url.reset();
  EXPECT_EQ(run::describe_host_name(host), "box.lan");
}

TEST(RunningTexts, DetailsOfEachKind) {
  RunningProcess p;
  p.pid = 4120;
  p.command = "node server.js";
  p.ports = {3000, 5173};
  p.cpu_percent = 12.5;
  p.memory_bytes = 1'572'864;
  p.children.resize(2);
  // The details are an ordered list of label and value pairs, and the checks below go by index, so
  // adding or moving a row means renumbering them.
  const auto pd = run::process_details(p, "api", kNow);
  ASSERT_EQ(pd.size(), 9u);
  EXPECT_EQ(pd[0], (std::pair<std::string, std::string>{"Ports", "3000, 5173"}));
  EXPECT_EQ(pd[3].second, "\u2014");  // no folder
  EXPECT_EQ(pd[4].second, "api");
  EXPECT_EQ(pd[5].second, "13%");
  EXPECT_EQ(pd[6].second, "2 MB");
  EXPECT_EQ(pd[7].second, "2");
  EXPECT_EQ(pd[8].second, "\u2014");
  // In a process's details a memory of 0 reads like a missing value: both show the dash.
  p.memory_bytes = 0;
  p.cpu_percent.reset();
  EXPECT_EQ(run::process_details(p, "api", kNow)[6].second, "\u2014");
  EXPECT_EQ(run::process_details(p, "api", kNow)[5].second, "\u2014");

  RunningContainer c;
  c.id = "abc";
  c.name = "api-db-1";
  c.image = "postgres:16";
  c.state = "running";
  c.compose_service = "db";
  // The three ports separate two uses: the TCP list keeps only 8080, while the details text
  // further down prints every mapping with its protocol spelled as given.
  c.ports = {{8080, 80, "tcp"}, {5353, 53, "udp"}, {9000, 9000, "TCP"}};
  EXPECT_EQ(c.collect_tcp_host_ports(), std::vector<std::uint16_t>{8080});  // "TCP" is not tcp
  const auto cd = run::container_details(c, "localhost", "api", kNow);
  ASSERT_EQ(cd.size(), 8u);
  EXPECT_EQ(cd[0].second, "localhost:8080 \u2192 80/tcp, localhost:5353 \u2192 53/udp, localhost:9000 \u2192 9000/TCP");
  EXPECT_EQ(cd[5].second, "\u2014");  // a service without a project
  EXPECT_EQ(cd[7].second, "\u2014");

  RunningBuild b;
  b.id = "queue:abc";
  b.pid = 4120;
  b.state = "running";
  // A build prints figures that a process row would drop: 0.4 becomes "0%", and memory that was
  // never set becomes "0 KB" instead of a dash.
  b.cpu_percent = 0.4;
  // The part after "queue:" is carried over into a "heavy:" key. The id "build-7" has no such
  // prefix, and its key is made from the pid, giving "process:4120".
  EXPECT_EQ(run::build_log_key(b), "heavy:abc");
  auto bd = run::build_details(b, "api", kNow);
  ASSERT_EQ(bd.size(), 10u);
  EXPECT_EQ(bd[6].second, "0%");
  EXPECT_EQ(bd[7].second, "0 KB");
  EXPECT_EQ(bd[8].second, "vasdel heavy queue");
  EXPECT_EQ(bd[9].first, "Started");
  b.id = "build-7";
  b.state = "queued";
  EXPECT_EQ(run::build_log_key(b), "process:4120");
  bd = run::build_details(b, "api", kNow);
  EXPECT_EQ(bd[8].second, "Detected build process");
  EXPECT_EQ(bd[9].first, "Queued");
}

TEST(RunningTexts, ContainerStatesTonesAndBadges) {
  using T = run::Tone;
  // The state is looked at before the health: an exited container stays faint with an "exited"
  // badge even when its last health was "unhealthy", and only the text mentions both. Health
  // matters to tone and badge while the state is "running". States match by exact case, so
  // "Running" is treated as an unknown state and shown as it is.
  const struct {
    std::string_view state;
    std::optional<std::string> health;
    T tone;
    std::optional<run::Badge> badge;
    std::string_view text;
  } cases[] = {
      {"exited", std::nullopt, T::Faint, run::Badge{"exited", false}, "exited"},
      {"exited", "unhealthy", T::Faint, run::Badge{"exited", false}, "exited, unhealthy"},
      {"running", "healthy", T::Done, std::nullopt, "running, healthy"},
      {"running", std::nullopt, T::Done, std::nullopt, "running"},
      {"running", "starting", T::Working, run::Badge{"starting", false}, "running, starting"},
      {"running", "unhealthy", T::Danger, run::Badge{"unhealthy", true}, "running, unhealthy"},
      {"paused", std::nullopt, T::Working, std::nullopt, "paused"},
      {"Running", std::nullopt, T::Faint, run::Badge{"Running", false}, "Running"},
  };
  for (const auto& k : cases) {
    RunningContainer c;
    c.state = std::string(k.state);
    c.health = k.health;
    c.ports = {{8080, 80, "tcp"}};
    EXPECT_EQ(run::container_state_color(c), k.tone) << k.state;
    EXPECT_EQ(run::container_badge(c), k.badge) << k.state;
    EXPECT_EQ(run::container_state_text(c), k.text);
    // Paused counts as running here, since its tone is not faint; only the faint states are left
    // out.
    EXPECT_EQ(run::is_running_like(c), k.tone != T::Faint) << "ports only while it runs";
  }
}

TEST(RunningTexts, RoomForDetails) {
  // Each pair sits on either side of a limit. With 0 and 1 as the last two arguments the width
  // needed is 240; a 2 in the middle raises it by 54 to 294, and 1.5 at the end raises it above
  // 300.
  EXPECT_FALSE(run::room_for_details(239, 0, 1));
  EXPECT_TRUE(run::room_for_details(240, 0, 1));
  EXPECT_FALSE(run::room_for_details(293, 2, 1));
  EXPECT_TRUE(run::room_for_details(294, 2, 1));
  EXPECT_FALSE(run::room_for_details(300, 0, 1.5f));
}

TEST(RunningActions, QuestionsAndPaths) {
  using run::RunningAction;
  namespace a = run::action;
  // Build takes a name, a pid, the number of processes in its tree and whether it is still queued.
  // A count of 1 gives the singular "process", and a queued build gets a different explanation but
  // the same stop path. The container id "a/b c" must have its slash encoded as well as its space,
  // or it would split into two path segments. Cases without a detail are the ones that run without
  // a question.
  const struct {
    RunningAction action;
    std::string path;
    std::optional<std::string> detail;
  } cases[] = {
      {{a::Process{"node", 42}}, "/api/running/processes/42/stop",
       "This sends SIGTERM to process 42. Start it again from its terminal."},
      {{a::Build{"make", 4120, 1, false}}, "/api/running/builds/4120/stop",
       "This sends SIGTERM to the build and the 1 process in its tree. Start it again from its terminal."},
      {{a::Build{"make", 4120, 3, false}}, "/api/running/builds/4120/stop",
       "This sends SIGTERM to the build and the 3 processes in its tree. Start it again from its terminal."},
      {{a::Build{"make", 7, 0, true}}, "/api/running/builds/7/stop",
       "This takes the command out of the vasdel heavy queue; it never runs. Queue it again from its terminal."},
      {{a::Container{"a/b c", "db", "stop"}}, "/api/running/containers/a%2Fb%20c/stop",
       "Docker gives it 5 seconds to exit, then kills it. It stays listed as stopped, so it can be started again here."},
      {{a::Container{"c1", "db", "restart"}}, "/api/running/containers/c1/restart", std::nullopt},
      {{a::Container{"c1", "db", "start"}}, "/api/running/containers/c1/start", std::nullopt},
  };
  // Each action reaches the host as one POST to its own path.
  test_support::FakeHost host;
  const auto api = remote::connection::build_api_client({}, records::Host::new_local(host.url()));
  for (const auto& c : cases) {
    // Clearing first lets each case compare the whole list, so a second or stray request fails the
    // test too.
    host.clear_requests();
    (void)c.action.send(api);
    // The list is read with no wait in between, so send() must have reached the host by the time
    // it returns.
    EXPECT_EQ(host.requests(), std::vector<std::string>{"POST " + c.path});
    const auto question = c.action.confirmation();
    // This has to be an ASSERT: the detail is dereferenced just below, and a question without an
    // expected detail would read an empty optional.
    ASSERT_EQ(question.has_value(), c.detail.has_value()) << c.path;
    if (question) {
      EXPECT_EQ(question->detail, *c.detail);
      EXPECT_TRUE(question->title.starts_with("Stop ")) << question->title;
    }
  }
}

TEST(RunningActions, ATakenActionChangesTheCopyAtOnce) {
  records::RunningListing listing;
  listing.spaces.resize(2);
  listing.spaces[0].processes.resize(2);
  listing.spaces[0].processes[0].pid = 10;
  listing.spaces[0].processes[1].pid = 11;
  listing.spaces[1].processes.resize(1);
  listing.spaces[1].processes[0].pid = 10;
  listing.spaces[0].builds.resize(1);
  listing.spaces[0].builds[0].pid = 20;
  // This container keeps the second space in the listing once its only process, pid 10, is
  // removed. The later checks that index spaces[1] rely on that.
  listing.spaces[1].containers.resize(1);
  listing.spaces[1].containers[0].id = "c1";
  listing.spaces[1].containers[0].state = "running";
  namespace a = run::action;

  // The result says whether the copy was changed. A restart leaves the state as it was and an
  // unknown pid matches nothing, so both return false further down.
  EXPECT_TRUE(run::apply_action_outcome(listing, {a::Process{"x", 10}}));
  EXPECT_EQ(listing.spaces[0].processes.size(), 1u);
  EXPECT_TRUE(listing.spaces[1].processes.empty());  // every space's copy goes
  EXPECT_TRUE(run::apply_action_outcome(listing, {a::Build{"b", 20, 1, false}}));
  EXPECT_TRUE(listing.spaces[0].builds.empty());
  EXPECT_FALSE(run::apply_action_outcome(listing, {a::Container{"c1", "db", "restart"}}));
  EXPECT_EQ(listing.spaces[1].containers[0].state, "running");
  // A stopped container stays in the list with the state "exited", unlike a process or build,
  // which is removed. That is why the start that follows can still find it.
  EXPECT_TRUE(run::apply_action_outcome(listing, {a::Container{"c1", "db", "stop"}}));
  EXPECT_EQ(listing.spaces[1].containers[0].state, "exited");
  EXPECT_TRUE(run::apply_action_outcome(listing, {a::Container{"c1", "db", "start"}}));
  EXPECT_EQ(listing.spaces[1].containers[0].state, "running");
  EXPECT_FALSE(run::apply_action_outcome(listing, {a::Process{"x", 99}}));
  // The last process of a space with nothing else running takes the space's entry with it.
  listing.spaces[1].containers.clear();
  listing.spaces[1].processes.resize(1);
  listing.spaces[1].processes[0].pid = 30;
  EXPECT_TRUE(run::apply_action_outcome(listing, {a::Process{"y", 30}}));
  ASSERT_EQ(listing.spaces.size(), 1u);
  // The space left is the first one, which still holds pid 11 after losing pid 10 and its build.
  EXPECT_EQ(listing.spaces[0].processes.size(), 1u);
}

TEST(PullLinks, LinkedItemsInTheirOrder) {
  records::SpaceSummary space;
  space.id = "s1";
  records::SpaceSummary wt;
  wt.id = "s1a";
  wt.git = records::GitInfo{};
  wt.git->branch = "feat";
  // push_back stores a copy, so the branch has to be set before this point, and the tree below
  // must point at the child inside space, not at wt.
  space.children.push_back(wt);
  records::PullRequestGroup group;
  group.space_id = "s1";
  records::PullRequestSummary pr;
  pr.url = "https://github.com/acme/api/pull/7";
  pr.branch = "feat";
  pr.conversation_id = "c-open";
  pr.checkout = records::PullRequestCheckout{"s1a", "feat"};
  pr.failing_checks = {{"lint", std::nullopt}, {"test", "https://x/actions/runs/5"}};
  pr.reviews = {{"bo", records::ReviewVerdict::Commented},
                {"ana", records::ReviewVerdict::Approved},
                {"cy", records::ReviewVerdict::ChangesRequested}};
  group.pull_requests = {pr};

  // Each entry tests one way to match. The first is named by the request itself, the second links
  // its URL, and the third sits in the worktree s1a that has the request's branch. The fourth
  // links the URL too but is archived, so it drops out.
  std::vector<records::ConversationSummary> conversations(5);
  conversations[0].id = "c-open";
  conversations[1].id = "c-url";
  conversations[1].pull_requests = {{pr.url, 7}};
  conversations[2].id = "c-branch";
  conversations[2].space_id = "s1a";
  conversations[3].id = "c-archived";
  conversations[3].archived = true;
  conversations[3].pull_requests = {{pr.url, 7}};
  conversations[4].id = "c-other";
  conversations[4].space_id = "s1";  // the same branch in another space does not count

  // An issue counts through a link to this request or through its branch in a space of this tree.
  // API-3 names the right branch in a space outside the tree, and API-4 links request 8 instead of
  // 7.
  std::vector<records::IssueEntry> issues(4);
  issues[0].identifier = "API-1";
  issues[0].links = {records::IssueLink::Pr{"s1", 7, pr.url}};
  issues[1].identifier = "API-2";
  issues[1].links = {records::IssueLink::Branch{"s1a", "feat"}};
  issues[2].identifier = "API-3";
  issues[2].links = {records::IssueLink::Branch{"elsewhere", "feat"}};
  issues[3].identifier = "API-4";
  issues[3].links = {records::IssueLink::Pr{"s1", 8, "https://github.com/acme/api/pull/8"}};

  // The tree holds plain pointers into the locals above, so none of those vectors may grow or be
  // reassigned once it is filled. The 0 passed to collect_linked_items matches the single entry in
  // pairs and id_sets.
  state::pull_tree::PullsTree tree;
  tree.shown = {&space, &space.children[0]};
  tree.pairs = {{&space, &group}};
  tree.id_sets = {records::SpaceSummary::collect_tree_ids(space)};
  tree.conversations = &conversations;
  for (const auto& i : issues) tree.issues.push_back(&i);

  const auto items = state::pull_tree::collect_linked_items(tree, 0, group.pull_requests[0]);
  // Flattening the items to strings checks kind, content and order in one comparison. Reviews come
  // out by verdict (changes requested, approved, commented) and not in the order given, while the
  // checks keep theirs.
  std::vector<std::string> seen;
  for (const auto& item : items) {
    using K = state::pull_tree::LinkedItem::Kind;
    switch (item.kind) {
      case K::FailingCheck: seen.push_back("check " + item.check->name); break;
      case K::Review: seen.push_back("review " + item.review->author); break;
      case K::Conversation: seen.push_back("conversation " + item.conversation->id); break;
      case K::Issue: seen.push_back("issue " + item.issue->identifier); break;
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"check lint", "check test", "review cy", "review ana", "review bo",
                                            "conversation c-open", "conversation c-url", "conversation c-branch",
                                            "issue API-1", "issue API-2"}));
  // A request with no branch, checkout or opener must match nothing. An empty branch must not pair
  // up with s1, which has no git information, or c-other would be listed.
  records::PullRequestSummary plain;
  plain.url = "https://github.com/acme/api/pull/9";
  EXPECT_TRUE(state::pull_tree::collect_linked_items(tree, 0, plain).empty());
}

TEST(RunnersBlock, JobOutcomesLinksAndDetailLines) {
  namespace l = views::pages::listing;
  records::RunnerJob job;
  // The cases follow the order of precedence. A refusal wins even over "success", and a job with
  // no finish time is running whatever its conclusion says. A missing or empty conclusion reads
  // "Done". Conclusions without a wording of their own have underscores turned into spaces and the
  // first letter raised, which has to work beyond ASCII as well.
  const struct {
    bool refused;
    std::optional<std::int64_t> finished;
    std::optional<std::string> conclusion;
    std::string_view label;
  } outcomes[] = {
      {true, 5, "success", "Refused (fork)"}, {false, std::nullopt, "success", "Running"},
      {false, 5, std::nullopt, "Done"},       {false, 5, "", "Done"},
      {false, 5, "success", "Succeeded"},     {false, 5, "failure", "Failed"},
      {false, 5, "cancelled", "Cancelled"},   {false, 5, "timed_out", "Timed out"},
      {false, 5, "\u00e9chec_total", "\u00c9chec total"},
  };
  for (const auto& o : outcomes) {
    job.refused = o.refused;
    job.finished_at = o.finished;
    job.conclusion = o.conclusion;
    EXPECT_EQ(views::runners::job_state_label(job), o.label);
  }

  records::RunnerSummary runner;
  runner.host_id = "rh";
  runner.name = "r1";
  runner.repo = "acme/api";
  // The architecture is matched by exact case: "arm64" gives ARM64, while "ARM64" and an empty
  // value both give X64. The ephemeral mark is added at the end only when set.
  for (const auto& [arch, ephemeral, line] :
       std::initializer_list<std::tuple<std::string, bool, std::string>>{{"arm64", false, "acme/api \u00b7 box \u00b7 ARM64"},
                                                                        {"ARM64", true, "acme/api \u00b7 box \u00b7 X64 \u00b7 ephemeral"},
                                                                        {"", false, "acme/api \u00b7 box \u00b7 X64"}}) {
    runner.arch = arch;
    runner.ephemeral = ephemeral;
    EXPECT_EQ(l::runner_detail_line(runner, "box"), line);
  }

  // Starts from a blank job, because the outcome loop left its last finish time and conclusion
  // behind and a finished job would get a different link.
  job = {};
  job.repo = "acme/api";
  job.run_id = 8;
  job.attempt = 2;
  job.job = "build";
  job.workflow = "CI";
  job.started_at = 42;
  job.url = "https://github.com/acme/api/actions/runs/8";
  // The attempt and the start time are part of the key, so a rerun of the same job in run 8 gets a
  // key of its own.
  EXPECT_EQ(l::runner_job_key(runner, job), "rh/r1/acme/api/8/2/build/42");
  EXPECT_EQ(l::runner_job_title(job), "CI / build");
  records::Host host;
  host.urls = {"http://box:4780/"};
  job.job_id = 77;
  EXPECT_EQ(l::runner_job_link(runner, job, host), job.url);  // still running: its GitHub page
  job.finished_at = 50;
  // The log link needs both a finished job and a known host. Without a host, the next check falls
  // back to the job's own page.
  EXPECT_EQ(l::runner_job_link(runner, job, host), "http://box:4780/processes?log=runner-job:rh/acme/api/77");
  EXPECT_EQ(l::runner_job_link(runner, job, std::nullopt), job.url);
  // The largest 64-bit value lies far beyond any date that can be shown, and the result is an
  // empty string, not a wrong date.
  EXPECT_EQ(views::ui::format_local_time_ms(std::numeric_limits<std::int64_t>::max()), "");
}

}  // namespace
