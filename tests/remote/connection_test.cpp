#include "remote/connection.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

#include "records/unreadable.hpp"
#include "remote/registry.hpp"
#include "support/fake_host.hpp"
#include "support/test_folder.hpp"
#include "support/wait.hpp"

namespace connection_test {

namespace {

using namespace std::chrono_literals;
using namespace remote::connection;
using test_support::FakeHost;
using test_support::Response;

Host remote_host(std::string id, std::vector<std::string> urls) {
  Host h;
  h.id = std::move(id);
  h.name = "Remote";
  h.urls = std::move(urls);
  return h;
}

TEST(Health, StuckTestAndProbeWindows) {
  const auto t0 = core::now();
  ConnectionHealth h;
  EXPECT_FALSE(h.is_stuck(t0));
  h.in_flight[0] = t0;
  EXPECT_FALSE(h.is_stuck(t0 + 3s));
  EXPECT_TRUE(h.is_stuck(t0 + 5s)) << "a request hung for 5 s with no success";
  h.last_success = t0 + 1s;
  EXPECT_FALSE(h.is_stuck(t0 + 5s)) << "it started before the last success";
  h.in_flight[1] = t0 + 2s;
  EXPECT_TRUE(h.is_stuck(t0 + 7s));

  ConnectionHealth g;
  g.failing = true;
  g.failures = 3;
  EXPECT_TRUE(g.may_send_get(t0, 0.5)) << "the first GET while stuck is the probe";
  ASSERT_TRUE(g.next_probe);
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(*g.next_probe - t0).count(), 6000);
  EXPECT_FALSE(g.may_send_get(t0 + 5s, 0.5));
  ASSERT_EQ(g.probe, std::optional<std::uint64_t>(g.counter));
  g.in_flight[g.counter++] = t0;
  EXPECT_FALSE(g.may_send_get(t0 + 7s, 0.5)) << "a probe is already out";
  // The probe answered (or gave up): the next one goes at its time, whatever else hangs.
  g.in_flight.erase(*g.probe);
  g.in_flight[g.counter++] = t0 - 10s;
  EXPECT_TRUE(g.may_send_get(t0 + 7s, 0.5)) << "a request that hangs is not a probe";
  EXPECT_EQ(g.probe, std::optional<std::uint64_t>(g.counter));
  EXPECT_FALSE(g.may_send_get(t0 + 7s, 0.5)) << "one probe at a time";

  // A host that answers (errors too) while one of its requests hangs for good: after 4 s it is
  // stuck, the next read is the probe, and once that is answered the hung request no longer
  // counts, so every read goes again.
  ConnectionHealth hung;
  hung.in_flight[hung.counter++] = t0;
  EXPECT_TRUE(hung.is_stuck(t0 + 5s));
  EXPECT_TRUE(hung.may_send_get(t0 + 5s, 0.5));
  hung.in_flight[hung.counter++] = t0 + 5s;
  EXPECT_FALSE(hung.may_send_get(t0 + 5s, 0.5)) << "the probe is out";
  hung.in_flight.erase(*hung.probe);
  hung.last_success = t0 + 5s;  // it came back with a 500: an answer
  EXPECT_FALSE(hung.is_stuck(t0 + 6s));
  EXPECT_TRUE(hung.may_send_get(t0 + 6s, 0.5));

  // The probe itself went to the route that never answers: once it too has hung as long as a
  // stuck request, the next read at the probe's time is the probe, and its answer frees the rest.
  ConnectionHealth stuck_probe;
  stuck_probe.in_flight[stuck_probe.counter++] = t0;
  ASSERT_TRUE(stuck_probe.may_send_get(t0 + 5s, 0.5));
  stuck_probe.in_flight[stuck_probe.counter++] = t0 + 5s;  // the probe: the same route, hanging
  EXPECT_FALSE(stuck_probe.may_send_get(t0 + 8s, 0.5)) << "the probe has not hung long yet";
  const auto first_probe = stuck_probe.probe;
  EXPECT_TRUE(stuck_probe.may_send_get(t0 + 10s, 0.5)) << "a hung probe holds reads back no longer";
  EXPECT_NE(stuck_probe.probe, first_probe);
  stuck_probe.in_flight[stuck_probe.counter++] = t0 + 10s;
  EXPECT_FALSE(stuck_probe.may_send_get(t0 + 10s, 0.5)) << "still one new probe at a time";
  stuck_probe.in_flight.erase(*stuck_probe.probe);
  stuck_probe.last_success = t0 + 10s;
  EXPECT_TRUE(stuck_probe.may_send_get(t0 + 11s, 0.5));

  ConnectionHealth many;
  many.failing = true;
  many.failures = 40;
  many.may_send_get(t0, 0.0);
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(*many.next_probe - t0).count(), 15);
  many.next_probe.reset();
  many.may_send_get(t0, 1.0);
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(*many.next_probe - t0).count(), 30);
}

// A check of the host gives a hanging request the check's own time before the host looks gone; once
// a check went unanswered, the host looks stuck at once until something is answered again.
TEST(Health, ACheckOfTheHostDefersStuckOnlyUntilOneGoesUnanswered) {
  const auto t0 = core::now();
  ConnectionHealth h;
  h.last_success = t0;
  h.in_flight[h.counter++] = t0 + 1s;
  EXPECT_TRUE(h.wants_check(t0 + 5s));
  h.check_sent = t0 + 5s;
  EXPECT_FALSE(h.wants_check(t0 + 6s)) << "one check at a time";
  EXPECT_FALSE(h.looks_stuck(t0 + 8s)) << "the check has not waited 4 s";
  EXPECT_TRUE(h.looks_stuck(t0 + 9s));
  h.check_sent.reset();
  h.check_unanswered = true;
  EXPECT_FALSE(h.wants_check(t0 + 50s));
  EXPECT_TRUE(h.looks_stuck(t0 + 50s));
  EXPECT_TRUE(h.is_stuck(t0 + 50s)) << "the stuck test itself is unchanged";
}

// The edges of the stuck test: 4 s in flight exactly, a start at the very instant of the last
// success, a start after now, and a failure with nothing in flight.
TEST(Health, StuckAtFourSecondsOfARequestSentAfterTheLastSuccess) {
  using ms = std::chrono::milliseconds;
  const auto t0 = core::now();
  struct Case {
    const char* name;
    std::optional<ms> last_success;  // after t0
    ms sent;                          // after t0
    ms now;                           // after t0
    bool failing;
    bool stuck;
  };
  const Case cases[] = {
      {"3.9 s in flight", std::nullopt, ms(0), ms(3900), false, false},
      {"4.0 s in flight", std::nullopt, ms(0), ms(4000), false, true},
      {"sent at the instant of the last success", ms(1000), ms(1000), ms(60000), false, false},
      {"sent just after the last success", ms(1000), ms(1001), ms(5001), false, true},
      {"sent after now", std::nullopt, ms(9000), ms(1000), false, false},
      {"failing, nothing in flight", std::nullopt, ms(-1), ms(0), true, true},
      {"nothing in flight", ms(0), ms(-1), ms(60000), false, false},
  };
  for (const Case& c : cases) {
    ConnectionHealth h;
    if (c.last_success) h.last_success = t0 + *c.last_success;
    if (c.sent >= ms(0)) h.in_flight[1] = t0 + c.sent;
    h.failing = c.failing;
    EXPECT_EQ(h.is_stuck(t0 + c.now), c.stuck) << c.name;
  }
}

TEST(Health, JitterIsAFractionBelowOne) {
  for (std::uint32_t n : {0u, 1u, 999'999'999u, 123'456'789u}) {
    const double j = jitter_from_nanos(n);
    EXPECT_GE(j, 0.0);
    EXPECT_LT(j, 1.0);
  }
  EXPECT_EQ(jitter_from_nanos(0), 0.0);
  EXPECT_DOUBLE_EQ(jitter_from_nanos(1), 435761 / 1e6);
}

TEST(Route, LocalAndHubHostsNeedNoRequest) {
  auto local = build_api_client({}, Host::new_local("http://127.0.0.1:1"));
  Host bare = Host::new_local("x");
  bare.urls.clear();
  auto none = build_api_client({}, bare);
  EXPECT_EQ(std::get<Direct>(*resolve_route(*none)).base, "http://127.0.0.1:4780");
  EXPECT_EQ(std::get<Direct>(*resolve_route(*local)).base, "http://127.0.0.1:1");

  Host hub = remote_host("a b", {"http://10.9.9.9:1"});
  hub.via = "http://127.0.0.1:4780/";
  auto c = build_api_client({}, hub);
  EXPECT_EQ(std::get<Direct>(*resolve_route(*c)).base, "http://127.0.0.1:4780/h/a%20b");
}

TEST(Route, ProbesAddressesAndTakesTheAnswersIdentity) {
  FakeHost host;
  test_support::TestFolder dir{"vasdel-remote"};
  const auto file = dir.path / "test-hosts.json";
  Host bare = remote_host("", {"http://127.0.0.1:1", host.url()});
  bare.token = "t";
  {
    records::HostFile f;
    f.hosts.push_back(bare);
    f.selected = "http://127.0.0.1:1";
    ASSERT_TRUE(remote::registry::save_host_list(file, f));
  }
  auto c = build_api_client(remote::registry::HostRegistry{.app_id = "", .hosts_file = file, .local_address = ""}, bare);
  auto route = resolve_route(*c);
  ASSERT_TRUE(route) << route.error().message();
  EXPECT_EQ(std::get<Direct>(*route).base, host.url());
  const Host now = current_host(*c);
  EXPECT_EQ(now.id, "fake-host");
  EXPECT_EQ(now.last_url, host.url());
  EXPECT_EQ(now.public_key, host.public_key());
  EXPECT_EQ(now.relay_url, host.relay_url());
  const auto saved = remote::registry::load_host_list(file);
  ASSERT_EQ(saved.hosts.size(), 1u);
  EXPECT_EQ(saved.hosts[0].id, "fake-host");
  EXPECT_EQ(saved.selected, std::optional<std::string>("fake-host")) << "the selection follows the new key";
  EXPECT_EQ(saved.hosts[0].token, std::optional<std::string>("t"));

  // Another host at the only address, and no relay.
  auto other = build_api_client({}, remote_host("abc", {host.url()}));
  auto r = resolve_route(*other);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "Remote is unreachable (" + host.url() + " is another host)");
}

TEST(Route, FallsBackToTheRelayAndCarriesEverythingThrough) {
  test_support::FakeHostOptions options;
  options.token = "secret";
  FakeHost host(options);
  Host h = remote_host("fake-host", {"http://127.0.0.1:1"});
  h.token = "secret";
  h.relay_url = host.relay_url();
  h.public_key = host.public_key();
  auto c = build_api_client({}, h);

  auto r = perform_request(*c, "GET", "/api/server", std::nullopt, std::nullopt);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->status, 200);
  EXPECT_TRUE(std::holds_alternative<Relay>(*resolve_route(*c)));
  const auto log = host.requests();
  EXPECT_EQ(log.back(), "relay GET /api/server");

  // The event stream through the relay.
  std::string got;
  std::atomic<bool> stop = false;
  std::thread reader([&] {
    auto s = stream_request(*c, "GET", "/api/events", std::nullopt, 45s, [&] { return stop.load() || !got.empty(); },
                            [&](std::string_view b) { got.append(b); });
    EXPECT_TRUE(s) << (s ? "" : s.error().message());
  });
  const bool listening = test_support::wait_until([&] { return host.event_listeners() > 0; });
  if (listening) host.publish_event("{\"type\":\"git\"}");
  stop = !listening;
  reader.join();
  ASSERT_TRUE(listening) << "the stream never listened";
  EXPECT_EQ(got, "data: {\"type\":\"git\"}\n\n");

  // A closed session is dropped from the cache at the next request.
  const auto cached = std::get<Relay>(*resolve_route(*c)).session;
  host.drop_relay_clients();
  ASSERT_TRUE(test_support::wait_until([&] { return cached.is_closed(); }));
  auto again = perform_request(*c, "GET", "/api/server", std::nullopt, std::nullopt);
  ASSERT_TRUE(again) << again.error().message();
}

TEST(Requests, UnauthorizedFlagAndRefusedStreams) {
  test_support::FakeHostOptions options;
  options.token = "right";
  FakeHost host(options);
  Host h = remote_host("fake-host", {host.url()});
  h.token = "wrong";
  auto c = build_api_client({}, h);
  auto r = perform_request(*c, "GET", "/api/things", std::nullopt, std::nullopt);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 401);
  EXPECT_TRUE(is_unauthorized(*c));
  EXPECT_FALSE(health(*c).stuck) << "an answered status is a success for the health record";
  auto ok = perform_request(*c, "GET", "/api/server", std::nullopt, std::nullopt);
  ASSERT_TRUE(ok);
  EXPECT_FALSE(is_unauthorized(*c));

  // The local host is never marked.
  Host local = Host::new_local(host.url());
  auto lc = build_api_client({}, local);
  ASSERT_EQ(perform_request(*lc, "GET", "/api/things", std::nullopt, std::nullopt)->status, 401);
  EXPECT_FALSE(is_unauthorized(*lc));

  auto missing = send_get(*lc, "/api/server", {}, {});
  EXPECT_TRUE(missing);
  auto refused = send_get(*lc, "/api/nothing", {}, {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "/api/nothing answered 401");
}

// The server description is read as it arrives: a broken one fails as soon as the broken byte is
// in, while the host still holds its answer open, not at the probe's time-out.
TEST(ServerInfoProbe, TheDescriptionIsReadAsItArrives) {
  FakeHost host;
  std::shared_ptr<test_support::LiveSink> held;
  std::mutex held_mutex;
  auto live = [&](std::string first) {
    return [&, first](const test_support::Request&) {
      Response r;
      r.live = [&, first](std::shared_ptr<test_support::LiveSink> sink) {
        sink->send(first);
        std::lock_guard lock(held_mutex);
        held = std::move(sink);
      };
      return r;
    };
  };
  host.route("GET", "/broken/api/server", live(R"({"id":"i","name":"n",x)"));
  host.route("GET", "/open/api/server", live(R"({"id":"i","name":"n","relay":{"url":"wss://r"}})"));
  host.route("GET", "/gone/api/server", [](const test_support::Request&) { return Response::empty(404); });
  host.route("GET", "/whole/api/server", [](const test_support::Request&) {
    return Response::json(R"({"id":"i","name":"n","relay":null,"publicKey":"k"})");
  });
  remote::http::Agent agent;

  auto broken = fetch_server_info(agent, host.url() + "/broken");
  ASSERT_FALSE(broken);
  EXPECT_FALSE(records::is_unanswered_in_time(broken.error())) << broken.error().message();
  EXPECT_NE(broken.error().message().find("key must be a string"), std::string::npos) << broken.error().message();

  // A whole description on an answer that never ends: its end is never seen in time.
  auto open = fetch_server_info(agent, host.url() + "/open");
  ASSERT_FALSE(open);
  EXPECT_TRUE(records::is_unanswered_in_time(open.error())) << open.error().chain();

  auto gone = fetch_server_info(agent, host.url() + "/gone");
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().message(), "the server answered 404");

  auto whole = fetch_server_info(agent, host.url() + "/whole");
  ASSERT_TRUE(whole) << whole.error().message();
  EXPECT_EQ(whole->relay, std::nullopt);
  EXPECT_EQ(whole->public_key, "k");
  // An address with a user name in it goes through the HTTP client library, as every request does.
  auto named = fetch_server_info(agent, "http://probe@" + host.url().substr(7) + "/whole");
  ASSERT_TRUE(named) << named.error().message();
  EXPECT_EQ(named->public_key, "k");
  std::lock_guard lock(held_mutex);
  if (held) held->end();
}

// A refused stream keeps the content type the host sent, and none when it sent none, through the
// relay as directly over http:// (only the https reader names such an answer "text/plain").
TEST(Requests, ARefusedStreamKeepsTheContentTypeItCameWith) {
  FakeHost host;
  host.route("GET", "/api/bare", [](const test_support::Request&) { return Response::empty(404); });
  Host direct = remote_host("fake-host", {host.url()});
  Host relayed = remote_host("fake-host", {"http://127.0.0.1:1"});
  relayed.relay_url = host.relay_url();
  relayed.public_key = host.public_key();
  for (const Host& h : {direct, relayed}) {
    auto c = build_api_client({}, h);
    for (const auto& [path, type] : {std::pair{"/api/bare", ""}, std::pair{"/api/none", "application/json"}}) {
      auto r = stream_request(*c, "GET", path, std::nullopt, 45s, {}, {});
      ASSERT_TRUE(r) << r.error().message();
      const auto* refused = std::get_if<HostResponse>(&*r);
      ASSERT_NE(refused, nullptr) << path;
      EXPECT_EQ(refused->status, 404) << path;
      EXPECT_EQ(refused->content_type, type) << path << (h.relay_url ? " through the relay" : " directly");
    }
  }
}

// A host reached at an address with a user name and password in it (a proxy or a login in front
// of it) gets them as credentials on a streamed answer too, as on a whole one.
TEST(Requests, AStreamToAnAddressWithAUserNameCarriesItsCredentials) {
  FakeHost host;
  host.route("GET", "/api/who",
             [](const test_support::Request& r) { return Response::json("\"" + r.header("authorization") + "\""); });
  const std::string address = "http://user:secret@" + host.url().substr(std::string_view("http://").size());
  auto c = build_api_client({}, remote_host("fake-host", {address}));
  std::string streamed;
  auto r = stream_request(*c, "GET", "/api/who", std::nullopt, 45s, {},
                          [&](std::string_view piece) { streamed += piece; });
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_TRUE(std::holds_alternative<remote::http_stream::Finished>(*r));
  EXPECT_EQ(streamed, "\"Basic dXNlcjpzZWNyZXQ=\"") << "user:secret, base64";
  auto whole = perform_request(*c, "GET", "/api/who", std::nullopt, std::nullopt);
  ASSERT_TRUE(whole) << whole.error().message();
  EXPECT_EQ(whole->body, streamed);
}

// Whole-answer requests to one host share its kept connections; a read taken as it comes has a
// connection of its own and closes it, so a stream stopped before its end leaves nothing behind
// for the next request to take for its own answer.
TEST(Requests, ReadsAsTheyComeHaveConnectionsOfTheirOwn) {
  FakeHost host;
  host.route("GET", "/api/bytes/{n}", [](const test_support::Request& r) {
    return Response::text(std::string(std::stoul(r.params.at("n")), 'b'));
  });
  auto c = build_api_client({}, Host::new_local(host.url()));
  for (int i = 0; i < 6; ++i) {
    std::string got;
    auto sent = send_get(*c, "/api/bytes/" + std::to_string(i * 100000), {}, [&](std::string_view p) { got += p; });
    ASSERT_TRUE(sent) << sent.error().message();
    EXPECT_EQ(got, std::string(static_cast<std::size_t>(i) * 100000, 'b'));
    auto whole = perform_request(*c, "GET", "/api/server", std::nullopt, std::nullopt);
    ASSERT_TRUE(whole && whole->status == 200);
  }
  EXPECT_EQ(host.connections_accepted(), 6u + 1u) << "one per read as it comes, one kept for the requests";

  std::string part;
  auto stopped = send_get(*c, "/api/bytes/4000000", [&] { return !part.empty(); }, [&](std::string_view p) { part += p; });
  ASSERT_TRUE(stopped) << stopped.error().message();
  EXPECT_LT(part.size(), 4000000u);
  std::string after;
  ASSERT_TRUE(send_get(*c, "/api/bytes/5", {}, [&](std::string_view p) { after += p; }));
  EXPECT_EQ(after, "bbbbb") << "the next read gets its own answer, not the rest of the stopped one";
  EXPECT_EQ(host.connections_accepted(), 7u + 2u);
}

// A read cut short after part of its body went to the caller is not asked again: the second
// answer would be written after the first one's pieces.
TEST(Requests, AReadCutShortAfterItsFirstPiecesIsNotAskedAgain) {
  FakeHost host;
  host.route("GET", "/api/cut", [](const test_support::Request&) {
    Response r;
    r.raw = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 100\r\n\r\nabc";
    return r;
  });
  auto c = build_api_client({}, Host::new_local(host.url()));
  std::string got;
  const remote::http_stream::Sink sink = [&](std::string_view p) { got += p; };
  auto cut = perform_request(*c, "GET", "/api/cut", std::nullopt, std::nullopt, remote::http::kAnswerLimit, &sink);
  ASSERT_FALSE(cut);
  EXPECT_EQ(got, "abc");
  const auto seen = host.requests();
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "GET /api/cut"), 1);
}

TEST(Requests, TheGateRefusesReadsOfAHostThatStoppedAnswering) {
  Host h = remote_host("x", {});
  h.via = "http://127.0.0.1:1";  // a route without probing, to a closed port
  auto c = build_api_client({}, h);
  auto post = perform_request(*c, "POST", "/api/a", std::string("{}"), std::string("application/json"));
  ASSERT_FALSE(post);
  EXPECT_TRUE(health(*c).stuck);
  auto again = perform_request(*c, "POST", "/api/a", std::string("{}"), std::string("application/json"));
  EXPECT_FALSE(again);
  EXPECT_NE(again.error().message(), "Remote is not answering") << "writes are never refused by the gate";
  auto probe = perform_request(*c, "GET", "/api/a", std::nullopt, std::nullopt);
  EXPECT_FALSE(probe);
  EXPECT_NE(probe.error().message(), "Remote is not answering") << "the first GET is the probe";
  auto refused = perform_request(*c, "GET", "/api/a", std::nullopt, std::nullopt);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "Remote is not answering");
}

// A hub that cannot reach the host behind it answers as a gateway: that host is gone as surely as
// one that answers nothing, and the window says it is reconnecting; the host's own failure relayed
// by the hub, or a gateway's status from a host reached directly, is an answer like any other.
TEST(Requests, AHubsGatewayAnswerForItsHostCountsAsNoAnswer) {
  struct Case {
    bool through_hub;
    std::uint16_t status;
    bool stuck;
  };
  const Case cases[] = {{true, 502, true}, {true, 504, true}, {true, 500, false}, {false, 502, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.status) + (k.through_hub ? " through the hub" : " directly"));
    // The hub passes on what it gets from the host behind it, as it would its own gateway answer.
    FakeHost hub, other;
    std::atomic<bool> back = false;
    other.route("GET", "/api/things", [&](const test_support::Request&) {
      return back ? Response::json("[]") : Response::error(k.status, "Other box is unreachable");
    });
    ASSERT_TRUE(hub.seed(R"({"hosts": [{"id": "other", "name": "Other box", "local": false, "urls": [")" + other.url() +
                         R"("]}]})"));
    // Reached directly, the address must answer with the host's own id.
    Host h = remote_host(k.through_hub ? "other" : "fake-host", {other.url()});
    if (k.through_hub) h.via = hub.url() + "/";
    auto c = build_api_client({}, h);
    auto r = perform_request(*c, "GET", "/api/things", std::nullopt, std::nullopt);
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(r->status, k.status) << "the caller still gets the hub's words";
    EXPECT_EQ(health(*c).stuck, k.stuck);
    back = true;
    ASSERT_TRUE(test_support::wait_until(
        [&] {
          (void)perform_request(*c, "GET", "/api/things", std::nullopt, std::nullopt);
          return !health(*c).stuck;
        },
        40s));
  }
}

// A read the host takes and never answers ends when the request's time is up (made short here;
// the test waits for the request to end, not for a time), as an answer that did not come in time,
// which a view tells from a host it could not reach, asked once, and which holds back no other read.
TEST(Requests, AReadNeverAnsweredEndsAtItsTimeAsNotAnsweredInTime) {
  FakeHost host;
  host.route("GET", "/api/never", [](const test_support::Request&) { return Response::hang(); });
  auto c = std::make_shared<remote::connection::HostConnection>(std::nullopt, remote_host("fake-host", {host.url()}), remote::http::Options{5s, 200ms});
  const auto started = std::chrono::steady_clock::now();
  auto never = perform_request(*c, "GET", "/api/never", std::nullopt, std::nullopt);
  ASSERT_FALSE(never);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 30s) << "the request's own time ended it, not the default";
  EXPECT_TRUE(records::is_unanswered_in_time(never.error())) << never.error().chain();
  const auto seen = host.requests();
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "GET /api/never"), 1)
      << "the host took it: asking again would only double the wait";
  // One route that never answers is no host that stopped answering: the next read goes out.
  EXPECT_FALSE(health(*c).stuck);
  auto next = perform_request(*c, "GET", "/api/server", std::nullopt, std::nullopt);
  EXPECT_TRUE(next) << next.error().message();
  host.stop_holding();
}

// One read hanging on a route the host never answers, while nothing else is asked: the window
// must not take the host for gone (that holds every other read back and keeps the chat from
// sending). The connection checks the host itself, and its answer settles it; a host that answers
// not even that is stuck. The test waits for the check's outcome, not for a time.
TEST(Requests, AReadHangingAloneMakesTheHostLookGoneOnlyWhenTheHostAnswersNothing) {
  struct Case {
    const char* name;
    bool server_answers;
  };
  for (const Case& k : {Case{"the host answers its description", true}, Case{"the host answers nothing", false}}) {
    SCOPED_TRACE(k.name);
    FakeHost host;
    auto c = std::make_shared<remote::connection::HostConnection>(std::nullopt, remote_host("fake-host", {host.url()}),
                                                                  remote::http::Options{5s, 20s});
    ASSERT_TRUE(perform_request(*c, "GET", "/api/server", std::nullopt, std::nullopt)) << "the route is found";
    // Once let go, the held requests' second tries are answered, so the test ends at once.
    auto let_go = std::make_shared<std::atomic<bool>>(false);
    const auto hangs = [let_go](const test_support::Request&) {
      return let_go->load() ? Response::json(R"({"id":"fake-host","name":"Fake host"})") : Response::hang();
    };
    host.route("GET", "/api/never", hangs);
    if (!k.server_answers) host.route("GET", "/api/server", hangs);
    const auto hung_at = core::now();
    std::thread never([&] { (void)perform_request(*c, "GET", "/api/never", std::nullopt, std::nullopt); });
    bool seen_stuck = false;
    if (k.server_answers) {
      // Until the check's answer is in, the host never looks gone.
      ASSERT_TRUE(test_support::wait_until(
          [&] {
            const auto h = health(*c);
            seen_stuck = seen_stuck || h.stuck;
            return h.last_success && *h.last_success > hung_at + 4s;
          },
          15s));
      EXPECT_FALSE(seen_stuck);
      EXPECT_TRUE(perform_request(*c, "GET", "/api/server", std::nullopt, std::nullopt)) << "reads go out";
    } else {
      ASSERT_TRUE(test_support::wait_until([&] { return health(*c).stuck; }, 15s));
      EXPECT_GE(core::now() - hung_at, 8s) << "the check had its own 4 s";
    }
    let_go->store(true);
    host.stop_holding();
    never.join();
  }
}

// A write the host held while it answered other requests, then closed unanswered, is that one
// request's failure: the host was there after it went out, so reads are not held back behind a
// probe (a list asked meanwhile would be refused and stay stale).
TEST(Requests, AWriteClosedUnansweredAfterTheHostAnsweredOthersHoldsNoReadBack) {
  FakeHost host;
  host.route("POST", "/api/held", [](const test_support::Request&) { return Response::hang(); });
  auto c = build_api_client({}, remote_host("fake-host", {host.url()}));
  core::Result<HostResponse> post = core::fail("not sent");
  std::thread writer([&] { post = perform_request(*c, "POST", "/api/held", std::string("{}"), std::string("application/json")); });
  ASSERT_TRUE(test_support::wait_until([&] {
    const auto seen = host.requests();
    return std::find(seen.begin(), seen.end(), "POST /api/held") != seen.end();
  }));
  auto meanwhile = perform_request(*c, "GET", "/api/server", std::nullopt, std::nullopt);
  ASSERT_TRUE(meanwhile) << meanwhile.error().message();
  host.drop_unanswered();
  writer.join();
  ASSERT_FALSE(post);
  EXPECT_FALSE(health(*c).stuck) << post.error().message();
  for (int i = 0; i < 2; ++i) {
    auto read = perform_request(*c, "GET", "/api/server", std::nullopt, std::nullopt);
    EXPECT_TRUE(read) << read.error().message();
  }
  host.stop_holding();
}

// Reads of one path asked while one is on its way send one more request between them, and all
// of them take its answer, which was asked after they were; other paths go their own way
// meanwhile. A read on its way that the host keeps unanswered until its time-out gives the one
// waiting behind it that answer, not a second wait as long.
TEST(Requests, ReadsOfOnePathAskedTogetherShareTheNextAnswer) {
  FakeHost host;
  std::atomic<int> answers{0};
  host.route("GET", "/api/list", [&](const test_support::Request&) { return Response::text(std::to_string(++answers)); });
  auto c = build_api_client({}, remote_host("fake-host", {host.url()}));
  const auto asked = [&] {
    const auto seen = host.requests();
    return std::count(seen.begin(), seen.end(), "GET /api/list");
  };
  const auto read = [&] {
    auto r = perform_request(*c, "GET", "/api/list", std::nullopt, std::nullopt);
    return r ? r->body : r.error().message();
  };
  ASSERT_EQ(host.set_faults("GET /api/list=held"), "");
  std::string first;
  std::thread on_its_way([&] { first = read(); });
  ASSERT_TRUE(test_support::wait_until([&] { return asked() == 1; }));
  std::vector<std::string> later(3);
  std::vector<std::thread> askers;
  for (auto& got : later) askers.emplace_back([&] { got = read(); });
  ASSERT_TRUE(test_support::wait_until([&] { return reads_waiting(*c) == 3; }));
  auto other = perform_request(*c, "GET", "/api/server", std::nullopt, std::nullopt);
  EXPECT_TRUE(other) << "another path is not held back";
  EXPECT_EQ(asked(), 1);
  ASSERT_EQ(host.set_faults(""), "");
  EXPECT_EQ(host.release_held(), 1u);
  on_its_way.join();
  for (auto& t : askers) t.join();
  EXPECT_EQ(first, "1");
  EXPECT_EQ(later, std::vector<std::string>(3, "2"));
  EXPECT_EQ(asked(), 2);
  EXPECT_EQ(read(), "3") << "alone, a read goes at once";
  EXPECT_EQ(reads_waiting(*c), 0u);

  // Kept unanswered until its time: the read behind it is told the same at once, asking nothing.
  host.route("GET", "/api/never", [](const test_support::Request&) { return Response::hang(); });
  auto slow = std::make_shared<remote::connection::HostConnection>(std::nullopt, remote_host("fake-host", {host.url()}), remote::http::Options{5s, 2s});
  const auto never_asked = [&] {
    const auto seen = host.requests();
    return std::count(seen.begin(), seen.end(), "GET /api/never");
  };
  ASSERT_FALSE(perform_request(*slow, "GET", "/api/never", std::nullopt, std::nullopt));
  const auto alone = never_asked();  // what one read sends, its second try included
  core::Result<HostResponse> kept = core::fail("not sent"), behind = core::fail("not sent");
  std::thread never([&] { kept = perform_request(*slow, "GET", "/api/never", std::nullopt, std::nullopt); });
  ASSERT_TRUE(test_support::wait_until([&] { return never_asked() > alone; }));
  std::thread waiting([&] { behind = perform_request(*slow, "GET", "/api/never", std::nullopt, std::nullopt); });
  ASSERT_TRUE(test_support::wait_until([&] { return reads_waiting(*slow) == 1; }));
  never.join();
  waiting.join();
  ASSERT_FALSE(kept);
  ASSERT_FALSE(behind);
  EXPECT_TRUE(records::is_unanswered_in_time(behind.error())) << behind.error().chain();
  EXPECT_EQ(never_asked(), 2 * alone);
  host.stop_holding();
}

TEST(HostKey, DecodesUrlSafeKeysOf32Bytes) {
  const std::string k43(43, 'A');
  EXPECT_TRUE(remote::decode_host_key(k43 + "="));
  EXPECT_TRUE(remote::decode_host_key("  " + k43 + "  "));
  EXPECT_FALSE(remote::decode_host_key(std::string(42, 'A') + "+"));
  auto long_key = remote::decode_host_key(std::string(44, 'A'));
  ASSERT_FALSE(long_key);
  EXPECT_EQ(long_key.error().message(), "a host key is 32 bytes");
}

TEST(Report, KindsOfAddresses) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://box.tail1.ts.net:4780", "tailscale"}, {"http://100.100.1.1:4780", "tailscale"},
      {"http://100.200.1.1", "public"},              {"http://172.20.0.5", "lan"},
      {"http://172.32.0.5", "public"},               {"http://169.254.3.4", "lan"},
      {"http://devbox:4780", "lan"},                  {"http://NAS.LAN", "lan"},
      {"http://10.0.0", "public"},                    {"http://[fe80::1]:4780", "lan"},
      {"https://example.com", "public"},              {"http://127.0.0.1:4780", "lan"},
      // A piece may carry leading zeros; a sign or anything else makes it no number.
      {"http://+192.168.1.20:4780", "public"},        {"http://0010.0.0.1", "lan"},
      {"http://10.0.+0.1", "public"},
      {"http://10.0.0.256", "public"},                {"http://10.0.0.-1", "public"},
      {"http://10.0.++0.1", "public"},                {"http://10.0.0.00000000000000000001", "lan"},
      {"http://10..0.1", "public"},
  };
  for (const auto& [address, kind] : cases) EXPECT_EQ(address_kind(address), kind) << address;
}

TEST(Report, Ipv4Octets) {
  // A piece that is no number from 0 to 255 (an empty one too) makes the host no dotted address.
  using Octets = std::optional<std::vector<std::uint8_t>>;
  using V = std::vector<std::uint8_t>;
  const std::pair<const char*, Octets> cases[] = {
      {"192.168.1.20", V{192, 168, 1, 20}}, {"+1.2.3.4", V{1, 2, 3, 4}},
      {"10.0.0.256", std::nullopt},                 {"10..0.1", std::nullopt},
      {"a.b.c.d", std::nullopt},                    {"1.+.3.4", std::nullopt},
      {"1.-.3.4", std::nullopt},                    {"1.2", V{1, 2}},
      {"999999999999999999999.1.1.1", std::nullopt}, {"010.0.0.1", V{10, 0, 0, 1}},
  };
  for (const auto& [host, octets] : cases) EXPECT_EQ(parse_ipv4_octets(host), octets) << host;
}

TEST(Report, OneReportPerAddressThenTheRelay) {
  FakeHost host;
  Host h = remote_host("fake-host", {host.url(), "http://127.0.0.1:1"});
  auto report = build_connection_report(h);
  ASSERT_EQ(report.paths.size(), 3u);
  EXPECT_EQ(report.paths[0].status, "ok");
  EXPECT_EQ(report.paths[0].kind, "lan");
  EXPECT_EQ(report.paths[1].status, "failed");
  EXPECT_TRUE(report.paths[1].failure->summary.starts_with("http://127.0.0.1:1 did not answer ("));
  EXPECT_EQ(report.paths[2].kind, "relay");
  EXPECT_EQ(report.paths[2].status, "not-set-up");
  EXPECT_FALSE(report.paths[2].target);
  EXPECT_FALSE(report.paths[2].ms);

  Host other = remote_host("someone-else", {host.url()});
  other.relay_url = host.relay_url();
  other.public_key = host.public_key();
  auto r2 = build_connection_report(other);
  ASSERT_EQ(r2.paths.size(), 2u);
  EXPECT_EQ(r2.paths[0].failure->summary, host.url() + " is another vasdel host, not the one this was paired with.");

  // The relay path names the relay address as the host holds it, whether it was tried or not.
  Host relayed = remote_host("fake-host", {});
  relayed.relay_url = host.relay_url() + "/";
  relayed.public_key = host.public_key();
  auto r3 = build_connection_report(relayed);
  ASSERT_EQ(r3.paths.size(), 1u);
  EXPECT_EQ(r3.paths[0].status, "ok");
  EXPECT_EQ(r3.paths[0].target, host.relay_url() + "/");
  relayed.public_key = "c2hvcnQ";
  auto r4 = build_connection_report(relayed);
  ASSERT_EQ(r4.paths.size(), 1u);
  EXPECT_EQ(r4.paths[0].status, "not-set-up");
  EXPECT_EQ(r4.paths[0].target, host.relay_url() + "/");
}

// The address checks alone: whichever host answers is accepted for a host paired without an id,
// and each address is told in the order given, with the time its probe took.
TEST(Report, AddressChecksAcceptAnyServerForAHostWithoutAnId) {
  FakeHost host;
  struct Case {
    const char* id;
    const char* status;
  };
  for (const auto& [id, status] : {Case{"", "ok"}, Case{"fake-host", "ok"}, Case{"someone-else", "failed"}}) {
    const Host h = remote_host(id, {});
    const auto paths = records::HostConnectionReport::check_addresses(h, {"http://127.0.0.1:1", host.url()});
    ASSERT_EQ(paths.size(), 2u) << id;
    EXPECT_EQ(paths[0].target, "http://127.0.0.1:1") << id;
    EXPECT_EQ(paths[0].status, "failed") << id;
    EXPECT_EQ(paths[1].target, host.url()) << id;
    EXPECT_EQ(paths[1].status, status) << id;
    EXPECT_TRUE(paths[1].ms) << id;
  }
}

}  // namespace

}  // namespace connection_test
