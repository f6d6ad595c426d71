/*
 * Exercises the relay client in two ways. Most tests connect a session to a fake host, using the
 * relay address, id and public key that host reports, then send requests or open sockets through
 * it and compare both the answers and the host's log of received messages. The later tests need no
 * connection: they fill a link's table of waiting entries by hand and route tunnel messages into
 * it, or read a channel through the outgoing stream. Requests and sockets of a session draw ids
 * from one counter, so the ids expected in the logs depend on the order of calls within a test.
 */
#include "remote/relay.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <iterator>
#include <thread>
#include <vector>

#include "core/base64.hpp"
#include "remote/encoding.hpp"
#include "support/fake_host.hpp"
#include "support/wait.hpp"

namespace relay_test {

namespace {

using namespace std::chrono_literals;
using namespace remote::relay;
using test_support::FakeHost;
using test_support::Response;

// Decodes the host's public key from unpadded URL-safe base64 into the key that connect takes.
// Exactly 32 bytes are copied, so the text has to decode to at least that many.
Key key_of(const FakeHost& host) {
  auto bytes = core::base64_decode(host.public_key(), core::Base64::UrlNoPadding);
  Key k{};
  std::memcpy(k.data(), bytes->data(), 32);
  return k;
}

// Both trailing slashes of the relay address go before the path is added, and the space in the id
// becomes "%20", which keeps the id one path segment.
TEST(Relay, ClientAddressEncodesTheHostId) {
  EXPECT_EQ(client_address("wss://relay.example//", "a b"), "wss://relay.example/v1/client/a%20b");
}

TEST(Relay, CarriesRequestsBothWholeAndStreamed) {
  FakeHost host;
  // The echo puts the body and the authorization header into its answer, so one comparison shows
  // that both crossed the tunnel. Status 201 shows that the host's own status is carried, not a
  // fixed 200.
  host.route("POST", "/api/echo", [](const test_support::Request& r) {
    return Response::json("{\"got\":\"" + r.body + "\",\"auth\":\"" + r.header("authorization") + "\"}", 201);
  });
  host.route("GET", "/api/pieces", [](const test_support::Request&) {
    Response r = Response::text("hi");
    // The pieces follow the first text separately, and request gathers them in order: "hi", "!"
    // and "?" come back as "hi!?".
    r.pieces = {"!", "?"};
    return r;
  });
  host.route("GET", "/api/fails", [](const test_support::Request&) {
    Response r = Response::text("");
    // This answer begins normally and then ends with an error. request has to report that error as
    // its failure instead of returning the empty body gathered so far.
    r.end_error = "the disk is full";
    return r;
  });
  auto session = connect(host.relay_url(), host.options().id, key_of(host));
  ASSERT_TRUE(session) << session.error().message();

  auto info = request(*session, "GET", "/api/server", {}, std::nullopt, 5s);
  ASSERT_TRUE(info) << info.error().message();
  EXPECT_EQ(info->status, 200);
  EXPECT_EQ(info->content_type, "application/json");
  EXPECT_NE(info->body.find("fake-host"), std::string::npos);

  auto posted = request(*session, "POST", "/api/echo", {{"authorization", "Bearer t"}}, std::string("xy"), 5s);
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->status, 201);
  EXPECT_EQ(posted->body, R"({"got":"xy","auth":"Bearer t"})");

  auto streamed = request(*session, "GET", "/api/pieces", {}, std::nullopt, 5s);
  ASSERT_TRUE(streamed);
  EXPECT_EQ(streamed->body, "hi!?");

  auto failed = request(*session, "GET", "/api/fails", {}, std::nullopt, 5s);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "the disk is full");

  // An error status is still an answer, so a 404 comes back as a value and not as a failure.
  auto missing = request(*session, "GET", "/api/nothing", {}, std::nullopt, 5s);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);

  // Ids are shared by every request of the session and start at 1.
  const auto log = host.relay_messages();
  // Each of the five requests above sends one message. The check also guards the indexing below.
  ASSERT_GE(log.size(), 5u);
  EXPECT_NE(log[0].find(R"("t":"req","id":1,)"), std::string::npos) << log[0];
  EXPECT_NE(log[1].find(R"("id":2,)"), std::string::npos) << log[1];
  // Bodies travel as padded base64: the two bytes of "xy" become "eHk=".
  EXPECT_NE(log[1].find(R"("body":"eHk=")"), std::string::npos) << log[1];
  EXPECT_EQ(log[0].find("\"body\""), std::string::npos) << "no body, no key";
}

TEST(Relay, TimeoutsCancelAndUploadLimit) {
  FakeHost host;
  // This route never answers, so only the caller's 300 ms limit can end the request.
  host.route("GET", "/api/slow", [](const test_support::Request&) { return Response::hang(); });
  auto session = connect(host.relay_url(), host.options().id, key_of(host));
  ASSERT_TRUE(session);
  auto slow = request(*session, "GET", "/api/slow", {}, std::nullopt, 300ms);
  ASSERT_FALSE(slow);
  EXPECT_EQ(slow.error().message(), "GET /api/slow timed out through the relay");
  // The host hears the cancel for that request.
  ASSERT_TRUE(test_support::wait_until([&] { return host.relay_messages().size() >= 2; }));
  const auto log = host.relay_messages();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1], R"({"t":"req-cancel","id":1})");

  // One byte past the limit is enough, and send_request itself fails, without any event to wait
  // for.
  auto big = send_request(*session, "PUT", "/api/x", {}, std::string(kMaxUpload + 1, 'a'));
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error().message(),
            "the upload is over 11 MiB, more than the relay carries from here; reach this host by LAN or Tailscale");
  // The slow request had id 1, so 2 is next only if the size is checked before an id is taken.
  EXPECT_EQ(session->take_id(), 2u) << "the refused upload took no id";
}

// A request or socket message too large for one tunnel frame ends its sender at once with the
// reason (not a wait for the time-out), and the session carries on.
TEST(Relay, AMessageTooLargeForATunnelFrameFailsItsSenderAtOnce) {
  FakeHost host;
  auto session = connect(host.relay_url(), host.options().id, key_of(host));
  ASSERT_TRUE(session);
  // 17 MiB, sent as a header value so that the upload limit, which concerns bodies, is not what
  // refuses it.
  const std::string huge(17u << 20, 'a');
  auto refused = request(*session, "GET", "/api/server", {{"x-huge", huge}}, std::nullopt, 300s);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), kOversizedRequestText);

  auto socket = open_websocket(*session, "/ws/echo", {});
  ASSERT_TRUE(socket);
  ASSERT_TRUE(std::holds_alternative<SocketEvent::Opened>(socket->next(5s)->event));
  // Sending still reports success here. The size only shows up later, as a Closed event on the
  // socket.
  ASSERT_TRUE(socket->send_text(huge));
  auto closed = socket->next(300s);
  ASSERT_TRUE(closed);
  ASSERT_TRUE(std::holds_alternative<SocketEvent::Closed>(closed->event));
  EXPECT_EQ(std::get<SocketEvent::Closed>(closed->event).code, 1009);
  EXPECT_EQ(std::get<SocketEvent::Closed>(closed->event).reason, kOversizedMessageText);
  // The host hears that socket closed, and the session goes on.
  ASSERT_TRUE(test_support::wait_until([&] {
    // The socket has id 2 because the oversized request before it used up id 1, unlike an upload
    // refused for its size. The host is told a plain 1000, while the local reader gets 1009 with
    // the reason.
    const auto log = host.relay_messages();
    return !log.empty() && log.back() == R"({"t":"ws-close","id":2,"code":1000})";
  }));
  auto after = request(*session, "GET", "/api/server", {}, std::nullopt, 5s);
  ASSERT_TRUE(after) << after.error().message();
  EXPECT_EQ(after->status, 200);
}

TEST(Relay, StreamsEventsAndEndsWaitersWhenTheRelayDrops) {
  FakeHost host;
  auto session = connect(host.relay_url(), host.options().id, key_of(host));
  ASSERT_TRUE(session);
  auto events = send_request(*session, "GET", "/api/events", {{"accept", "text/event-stream"}}, std::nullopt);
  ASSERT_TRUE(events);
  auto head = events->next(5s);
  ASSERT_TRUE(head);
  // A streamed answer gives its head first, and its bytes follow as Chunk events until an End.
  auto& h = std::get<ResponseEvent::Head>(head->event);
  EXPECT_TRUE(h.stream);
  EXPECT_EQ(h.content_type, "text/event-stream");
  // An event published before the host has a listener could be missed, so the test waits for one.
  ASSERT_TRUE(test_support::wait_until([&] { return host.event_listeners() > 0; })) << "the stream never listened";
  host.publish_event(R"({"type":"git"})");
  auto chunk = events->next(5s);
  ASSERT_TRUE(chunk);
  // The published JSON arrives framed as a server-sent event: a "data: " prefix and a blank line
  // after it.
  EXPECT_EQ(std::get<ResponseEvent::Chunk>(chunk->event).bytes, "data: {\"type\":\"git\"}\n\n");

  auto socket = open_websocket(*session, "/ws/echo", {});
  ASSERT_TRUE(socket);
  ASSERT_TRUE(std::holds_alternative<SocketEvent::Opened>(socket->next(5s)->event));

  // A streamed request and an open socket are both waiting at this point, so a single drop has to
  // end both kinds.
  host.drop_relay_clients();
  auto end = events->next(5s);
  ASSERT_TRUE(end);
  EXPECT_EQ(std::get<ResponseEvent::End>(end->event).error, std::optional<std::string>("the relay connection closed"));
  auto closed = socket->next(5s);
  ASSERT_TRUE(closed);
  auto& c = std::get<SocketEvent::Closed>(closed->event);
  // 1006 is the WebSocket code for a connection that ended without a close message.
  EXPECT_EQ(c.code, 1006);
  EXPECT_EQ(c.reason, "the relay connection closed");
  EXPECT_TRUE(session->is_closed());
  auto after = request(*session, "GET", "/api/server", {}, std::nullopt, 5s);
  ASSERT_FALSE(after);
  EXPECT_EQ(after.error().message(), "the relay connection closed");
}

TEST(Relay, TunnelledWebsocketsOpenCarryAndClose) {
  FakeHost host;
  auto session = connect(host.relay_url(), host.options().id, key_of(host));
  ASSERT_TRUE(session);
  auto socket = open_websocket(*session, "/ws/echo", {});
  ASSERT_TRUE(socket);
  ASSERT_TRUE(std::holds_alternative<SocketEvent::Opened>(socket->next(5s)->event));
  ASSERT_TRUE(socket->send_text("ping"));
  EXPECT_EQ(std::get<SocketEvent::Text>(socket->next(5s)->event).text, "ping");
  ASSERT_TRUE(socket->send_text("close-me"));
  auto closed = socket->next(5s);
  ASSERT_TRUE(closed);
  EXPECT_EQ(std::get<SocketEvent::Closed>(closed->event).code, 4000);
  EXPECT_EQ(std::get<SocketEvent::Closed>(closed->event).reason, "");

  // Opening succeeds even for a path the host does not serve. The host's verdict comes as the
  // first event, either Opened or Refused.
  auto refused = open_websocket(*session, "/nowhere", {});
  ASSERT_TRUE(refused);
  EXPECT_EQ(std::get<SocketEvent::Refused>(refused->next(5s)->event).status, 404);

  {  // Dropping an open socket closes it on the host with 1000.
    auto open = open_websocket(*session, "/ws/echo", {});
    ASSERT_TRUE(open);
    // Waiting for the first event makes sure that an open socket is dropped, not one still being
    // opened.
    ASSERT_TRUE(open->next(5s));
  }
  ASSERT_TRUE(test_support::wait_until([&] {
    const auto log = host.relay_messages();
    return !log.empty() && log.back().find("ws-close") != std::string::npos;
  }));
  EXPECT_EQ(host.relay_messages().back(), R"({"t":"ws-close","id":3,"code":1000})");

  // The first socket, which the host closed itself, and the refused one are no longer registered:
  // dropping them sends nothing. The request after them shows the queue has been drained.
  { RelaySocket gone = std::move(*socket); }
  { RelaySocket gone = std::move(*refused); }
  ASSERT_TRUE(request(*session, "GET", "/api/server", {}, std::nullopt, 5s));
  const auto log = host.relay_messages();
  std::vector<std::string> closes;
  // Every close in the log is collected, not just the last, so an extra one from either dropped
  // socket would show.
  std::copy_if(log.begin(), log.end(), std::back_inserter(closes),
               [](const std::string& m) { return m.find("ws-close") != std::string::npos; });
  EXPECT_EQ(closes, (std::vector<std::string>{R"({"t":"ws-close","id":3,"code":1000})"}));
}

TEST(Relay, HandshakeFailuresHaveTheirTexts) {
  FakeHost host;
  {  // A key that is not the host's: the host refuses with 4400.
    Key wrong = key_of(host);
    // One flipped bit is enough to make it another key.
    wrong[0] ^= 1;
    auto s = connect(host.relay_url(), host.options().id, wrong);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().message(), "the host refused the handshake: this is not the paired host (or its key changed)");
  }
  // 4404 and 1013 have texts of their own; 4000 stands for the codes that have none, whose number
  // goes into the text.
  const std::pair<std::uint16_t, std::string> codes[] = {
      {4404, "the host is offline (not connected to its relay)"},
      {1013, "too many clients are waiting for this host on the relay"},
      {4000, "the relay closed the connection (4000)"},
  };
  for (const auto& [code, text] : codes) {
    host.set_relay_refusal(code);
    auto s = connect(host.relay_url(), host.options().id, key_of(host));
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().message(), text);
  }
  host.set_relay_refusal(std::nullopt);
  auto unreachable = connect("ws://127.0.0.1:1", "x", key_of(host));
  ASSERT_FALSE(unreachable);
  // The rest of the text is the cause of the failed connection, which can differ between systems,
  // so only the start is compared.
  EXPECT_TRUE(unreachable.error().message().starts_with("the relay is unreachable: "));
}

// What route_incoming returns is the message to send back to the host, or nothing when no reply is
// due.
TEST(Relay, RoutingMatchesAnswersToWaiters) {
  RelayLink link;
  auto [tx1, rx1] = core::channel<ResponseEvent>();
  auto [tx2, rx2] = core::channel<ResponseEvent>();
  link.pending.emplace(1, PendingEntry{std::move(tx1), nullptr});
  link.pending.emplace(2, PendingEntry{std::move(tx2), nullptr});
  namespace t = remote::tunnel;
  // Answers in the opposite order reach the right waiters.
  EXPECT_FALSE(route_incoming(link, t::Res{2, 200, {}, std::string("Mg=="), std::nullopt}));
  EXPECT_FALSE(route_incoming(link, t::Res{1, 500, {}, std::string("MQ=="), std::nullopt}));
  // "Mg==" is base64 for "2", so this body shows that the answer with id 2 reached the second
  // waiter although it came first.
  EXPECT_EQ(std::get<ResponseEvent::Head>(rx2.try_recv()->event).body, "2");
  EXPECT_EQ(std::get<ResponseEvent::Head>(rx1.try_recv()->event).status, 500);
  // A whole answer finishes its request, so its entry is removed.
  EXPECT_TRUE(link.pending.empty());

  // A streamed answer for a caller that has gone is cancelled.
  {
    // The receiver dies at the end of this block while its sender stays in the table, just as when
    // a caller gives up.
    auto [tx, rx] = core::channel<ResponseEvent>();
    link.pending.emplace(3, PendingEntry{std::move(tx), nullptr});
  }
  auto reply = route_incoming(link, t::Res{3, 200, {}, std::nullopt, true});
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, t::TunnelMessage(t::ReqCancel{3}));
  EXPECT_FALSE(route_incoming(link, t::Res{9, 200, {}, std::nullopt, true})) << "nobody waits: dropped";

  // ws-msg with both keys gives the text; with neither, nothing.
  auto [stx, srx] = core::channel<SocketEvent>();
  link.pending.emplace(4, PendingEntry{std::move(stx), nullptr});
  route_incoming(link, t::WsMsg{4, std::string("text"), std::string("YmlufQ==")});
  route_incoming(link, t::WsMsg{4, std::nullopt, std::nullopt});
  route_incoming(link, t::WsClose{4, std::nullopt, std::nullopt});
  EXPECT_EQ(std::get<SocketEvent::Text>(srx.try_recv()->event).text, "text");
  auto closed = std::get<SocketEvent::Closed>(srx.try_recv()->event);
  // A close that carries no code is reported as 1005, the WebSocket code for "no status received".
  EXPECT_EQ(closed.code, 1005);
  // Three messages gave only two events, so the one with neither key left no trace.
  EXPECT_FALSE(srx.try_recv());
}

// One socket's reader that falls behind cannot hold the shared link: past the bound its socket is
// closed on the host and its reader gets everything delivered before, then a close to retry on.
// What the reader takes makes room again.
TEST(Relay, ASocketWhoseReaderFallsBehindIsClosedNotGrown) {
  namespace t = remote::tunnel;
  RelayLink link;
  auto [tx, rx] = core::channel<SocketEvent>();
  // Counts the bytes delivered but not yet read. The table entry and the socket must share this
  // one counter: routing adds to it and next subtracts from it.
  auto waiting = std::make_shared<std::atomic<std::size_t>>(0);
  link.pending.emplace(5, PendingEntry{std::move(tx), waiting});
  RelaySocket socket(RelaySession{}, 5, std::move(rx), waiting);
  const std::string mib(1u << 20, 'x');
  // The number of 1 MiB texts that fit. The exact comparison with the bound further down relies on
  // the bound being a whole number of MiB.
  const std::size_t fit = remote::relay::kMaxSocketWaiting / mib.size();
  // Filling the queue exactly to the bound is still allowed; only going past it closes the socket.
  for (std::size_t i = 0; i < fit; ++i) EXPECT_FALSE(route_incoming(link, t::WsMsg{5, mib, std::nullopt})) << i;
  // Taking one makes room for one more.
  ASSERT_TRUE(socket.next(std::chrono::milliseconds(0)));
  EXPECT_FALSE(route_incoming(link, t::WsMsg{5, mib, std::nullopt}));
  EXPECT_EQ(waiting->load(), remote::relay::kMaxSocketWaiting);
  // The next one goes past the bound.
  auto reply = route_incoming(link, t::WsMsg{5, mib, std::nullopt});
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, t::TunnelMessage(t::WsClose{5, 1000, std::nullopt}));
  EXPECT_FALSE(link.pending.contains(5));
  std::size_t texts = 0;
  std::optional<SocketEvent::Closed> end;
  while (auto e = socket.next(std::chrono::milliseconds(0))) {
    if (std::holds_alternative<SocketEvent::Text>(e->event)) ++texts;
    if (auto* c = std::get_if<SocketEvent::Closed>(&e->event)) end = *c;
  }
  // fit + 1 texts were accepted and one was read earlier, so fit remain. The text that went past
  // the bound is not among them.
  EXPECT_EQ(texts, fit);
  ASSERT_TRUE(end);
  EXPECT_EQ(end->code, 1013);
  EXPECT_EQ(end->reason, remote::relay::kFellBehindText);
  // Reading everything brings the counter back to zero, so the final Closed event does not count
  // towards it.
  EXPECT_EQ(waiting->load(), 0u);
  // Later messages for it are dropped: the host was told it is closed.
  EXPECT_FALSE(route_incoming(link, t::WsMsg{5, mib, std::nullopt}));
}


// The session loop's queue read as a stream: every item in order, then one end, then nothing,
// whether the queue ended by its senders leaving or by being closed.
TEST(Relay, OutgoingStreamGivesItemsThenOneEnd) {
  struct Case {
    std::vector<std::string> queued;
    bool close_instead;  // the receiver closes the queue instead of the senders leaving
  };
  // Senders leaving after two items, senders leaving an empty queue, and a receiver closing with
  // one item queued, which must still be delivered.
  const Case cases[] = {{{"first", "second"}, false}, {{}, false}, {{"only"}, true}};
  for (const auto& c : cases) {
    auto [tx, rx] = core::channel<std::string>();
    for (const auto& m : c.queued) tx.send(m);
    if (c.close_instead) rx.close();
    else tx = {};
    auto stream = outgoing_stream(rx);
    std::vector<std::string> got;
    std::size_t ends = 0;
    while (auto item = stream.next()) {
      // An item without a message is the end marker. next itself returns nothing only after that
      // marker.
      if (item->message) {
        EXPECT_EQ(ends, 0u) << "an item after the end";
        got.push_back(*item->message);
      } else {
        ++ends;
      }
    }
    EXPECT_EQ(got, c.queued);
    EXPECT_EQ(ends, 1u);
    EXPECT_FALSE(stream.next());
  }
}

// Items sent while the stream waits on an open, empty queue still come, before the end.
TEST(Relay, OutgoingStreamWaitsOnAnOpenQueue) {
  auto [tx, rx] = core::channel<int>();
  auto stream = outgoing_stream(rx);
  // The thread owns the only sender, which goes away when the thread finishes. That ends the
  // queue; a sender kept out here would leave the loop below waiting forever.
  std::thread sender([tx = std::move(tx)]() mutable {
    for (int i = 1; i <= 3; ++i) tx.send(i);
  });
  std::vector<int> got;
  while (auto item = stream.next())
    if (item->message) got.push_back(*item->message);
  sender.join();
  EXPECT_EQ(got, (std::vector<int>{1, 2, 3}));
}

}  // namespace

}  // namespace relay_test
