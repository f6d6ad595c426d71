// What the client takes from a host, hub or relay: every size is bounded, and a peer that goes
// over a bound ends that exchange with a clear text instead of filling memory.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>

#include "core/base64.hpp"
#include "remote/connection.hpp"
#include "remote/event_stream.hpp"
#include "remote/http.hpp"
#include "remote/http_stream.hpp"
#include "remote/relay.hpp"
#include "remote/ws.hpp"
#include "support/fake_host.hpp"
#include "support/raw_websocket.hpp"
#include "support/scripted_server.hpp"
#include "support/wait.hpp"

namespace limits_test {

namespace {

using namespace std::chrono_literals;
using test_support::FakeHost;
using test_support::Request;
using test_support::Response;
using test_support::ScriptedServer;
namespace raw_ws = test_support::raw_websocket;

// The cast comes before the shift, so products such as 16 * kMiB + 1 are computed as std::size_t
// and can be used directly as string lengths and frame sizes.
constexpr std::size_t kMiB = std::size_t(1) << 20;

// Turns the host's public key from unpadded URL-safe base64 into the fixed-size key that
// relay::connect takes. Exactly 32 bytes are copied, so the decoded text must hold at least that
// many; the result is dereferenced on the assumption that the fake host always publishes a
// decodable key.
remote::relay::Key key_of(const FakeHost& host) {
  auto bytes = core::base64_decode(host.public_key(), core::Base64::UrlNoPadding);
  remote::relay::Key k{};
  std::memcpy(k.data(), bytes->data(), 32);
  return k;
}

// ---- Websocket frames ----------------------------------------------------------------------------

TEST(Limits, AWebsocketFrameOverSixteenMiBClosesAsTooBigOnItsHeaderAlone) {
  std::promise<std::optional<std::uint16_t>> close_code;
  ScriptedServer server([&](int fd) {
    std::optional<std::uint16_t> code;
    // Reports through its destructor, so the promise is kept on every way out of the handler: a
    // failed accept, a connection that ends without a close frame, or a close that was read. In
    // the first two cases the test sees an empty optional instead of waiting for a value that
    // never comes. It is declared after code, so code is still alive when the destructor reads it.
    struct Tell {
      std::promise<std::optional<std::uint16_t>>& to;
      std::optional<std::uint16_t>& code;
      ~Tell() { to.set_value(code); }
    } tell{close_code, code};
    if (!raw_ws::accept(fd)) return;
    // Two frames of exactly 16 MiB make one message of 32 MiB: frames are bounded, not messages.
    std::string head = raw_ws::frame_head(0x2, 16 * kMiB);
    // Overwrites the first header byte to clear the FIN bit (0x80) and keep opcode 2. With the bit
    // set, the message would end after the first 16 MiB and the continuation frame below would
    // have nothing to continue.
    head[0] = static_cast<char>(0x02);  // binary, not final
    ScriptedServer::write(fd, head);
    ScriptedServer::write(fd, std::string(16 * kMiB, 'a'));
    ScriptedServer::write(fd, raw_ws::frame_head(0x0, 16 * kMiB));  // continuation, final
    ScriptedServer::write(fd, std::string(16 * kMiB, 'b'));
    // Then a header that announces one byte more than a frame carries, and no payload at all:
    // the client must answer with its close on the header.
    ScriptedServer::write(fd, raw_ws::frame_head(0x2, 16 * kMiB + 1));
    // Frames other than a close are skipped, and the loop ends by itself when no further frame can
    // be read.
    for (auto f = raw_ws::read_frame(fd); f; f = raw_ws::read_frame(fd)) {
      if (f->opcode == 0x8) {
        code = raw_ws::close_code(*f);
        return;
      }
    }
  });
  auto ws = remote::ws::connect(server.url("ws") + "/x", {});
  ASSERT_TRUE(ws) << ws.error().message();
  auto message = (*ws)->recv(10s);
  ASSERT_TRUE(message);
  ASSERT_EQ(message->kind, remote::ws::Incoming::Kind::Binary);
  EXPECT_EQ(message->data.size(), 32 * kMiB);
  // The whole message has to be received first; only the next recv meets the oversized header, and
  // it reports an Error rather than a message.
  auto refused = (*ws)->recv(10s);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->kind, remote::ws::Incoming::Kind::Error);
  auto code = close_code.get_future();
  // The wait is bounded, so a client that never closes fails here instead of hanging the test in
  // get().
  ASSERT_EQ(code.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(code.get(), std::optional<std::uint16_t>(1009)) << "the websocket's \"too big\" close";
}

// ---- The relay -------------------------------------------------------------------------------------

TEST(Limits, AHandshakeAnswerLongerThanANoiseMessageIsRefusedUnopened) {
  FakeHost host;
  struct Case {
    std::size_t answer_length;
    bool accepted;
  };
  // 65,535 is the longest message Noise allows, so the first two cases stand on either side of the
  // bound and the third lies well past it.
  for (const Case c : {Case{65'535, true}, Case{65'536, false}, Case{100'048, false}}) {
    SCOPED_TRACE(c.answer_length);
    // The payload is genuine and sealed: only the length tells it apart.
    host.set_relay_answer_payload(c.answer_length - 48);
    auto session = remote::relay::connect(host.relay_url(), host.options().id, key_of(host));
    if (c.accepted) {
      EXPECT_TRUE(session) << session.error().message();
    } else {
      ASSERT_FALSE(session);
      // The length is not named in the error: an answer that is too long reads the same as one
      // that fails to prove the key.
      EXPECT_EQ(session.error().message(), "the host did not prove its key: this is not the paired host");
    }
  }
}

TEST(Limits, ABadMessageFromTheRelayEndsTheSession) {
  // A bad transport message could also be dropped with the session reading on; the session ends
  // instead: a stream whose next frame failed cannot be trusted to be in step any more, and every
  // waiter hears "the relay connection closed" at once rather than a time-out later.
  const std::pair<std::string, std::string> cases[] = {
      {"not sealed with the session's key", std::string(64, 'x')},
      {"longer than a Noise message", std::string(65'536, 'x')},
      {"a websocket frame over 16 MiB", std::string(16 * kMiB + 1, 'x')},
  };
  // Each case needs its own host and session, because the bad message ends the session it arrives
  // on.
  for (const auto& [name, message] : cases) {
    SCOPED_TRACE(name);
    FakeHost host;
    host.set_relay_message_after_answer(message);
    auto session = remote::relay::connect(host.relay_url(), host.options().id, key_of(host));
    // The handshake itself must succeed, since the bad message is sent only after the answer; a
    // failure here would not be about transport messages.
    ASSERT_TRUE(session) << session.error().message();
    // The session closes in its own time after connect has returned, so the state is polled rather
    // than checked once.
    EXPECT_TRUE(test_support::wait_until([&] { return session->is_closed(); }));
    // The request is made on a session already closed. The expected text tells an immediate
    // refusal from one that ran into the 5s time-out.
    auto after = remote::relay::request(*session, "GET", "/api/server", {}, std::nullopt, 5s);
    ASSERT_FALSE(after);
    EXPECT_EQ(after.error().message(), "the relay connection closed");
  }
}

TEST(Limits, ARelayedAnswerOverItsLimitFailsAndIsCancelled) {
  FakeHost host;
  // One byte over the limit of 1000 used below, in a single body.
  host.route("GET", "/api/whole", [](const Request&) { return Response::text(std::string(1001, 'w')); });
  host.route("GET", "/api/pieces", [](const Request&) {
    Response r = Response::text("head");
    // No piece is over the limit by itself, but together they carry 1500 bytes, so only a running
    // total can catch this answer.
    r.pieces = {std::string(500, 'p'), std::string(500, 'q'), std::string(500, 'r')};
    return r;
  });
  host.route("GET", "/api/fits", [](const Request&) { return Response::text(std::string(1000, 'f')); });
  auto session = remote::relay::connect(host.relay_url(), host.options().id, key_of(host));
  ASSERT_TRUE(session);
  for (const char* path : {"/api/whole", "/api/pieces"}) {
    SCOPED_TRACE(path);
    auto answer = remote::relay::request(*session, "GET", path, {}, std::nullopt, 5s, 1000);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().message(), "the host's answer is larger than 1000\u00a0bytes");
  }
  // Runs on the same session after two refused answers, which shows that they left it usable. The
  // body is exactly 1000 bytes, so the limit is inclusive.
  auto fits = remote::relay::request(*session, "GET", "/api/fits", {}, std::nullopt, 5s, 1000);
  ASSERT_TRUE(fits) << fits.error().message();
  EXPECT_EQ(fits->body.size(), 1000u);
  EXPECT_FALSE(session->is_closed()) << "an oversized answer ends that request, not the session";
}

// ---- HTTP answers ----------------------------------------------------------------------------------

TEST(Limits, DirectAnswersOverTheirLimitFailWithoutBeingAskedAgain) {
  FakeHost host;
  host.route("GET", "/api/big", [](const Request&) { return Response::text(std::string(5000, 'b')); });
  // Without a length the answer is cut off as it grows.
  host.route("GET", "/api/unsized", [](const Request&) {
    Response r;
    // With no Content-Length and no chunking, the body ends where the connection does, so the
    // client cannot know the size in advance.
    r.raw = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n" + std::string(5000, 'u');
    return r;
  });
  remote::http::Agent agent;
  for (const char* path : {"/api/big", "/api/unsized"}) {
    SCOPED_TRACE(path);
    auto small = agent.send("GET", host.url() + path, {}, std::nullopt, std::nullopt, 4096);
    ASSERT_FALSE(small);
    EXPECT_EQ(small.error().message(), "the host's answer is larger than 4096\u00a0bytes");
    // The same path with a limit equal to the body's 5000 bytes succeeds, so the failure above
    // came from the limit and not from the answer's form.
    auto enough = agent.send("GET", host.url() + path, {}, std::nullopt, std::nullopt, 5000);
    ASSERT_TRUE(enough) << enough.error().message();
    EXPECT_EQ(enough->body.size(), 5000u);
  }

  auto connection = remote::connection::build_api_client({}, records::Host::new_local(host.url()));
  // The loop above has already asked this host for /api/big twice; without clearing, those
  // requests would show up in the exact list compared below.
  host.clear_requests();
  auto read = remote::connection::perform_request(*connection, "GET", "/api/big", std::nullopt, std::nullopt, 4096);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().message(), "the host's answer is larger than 4096\u00a0bytes");
  EXPECT_EQ(host.requests(), std::vector<std::string>{"GET /api/big"}) << "a read is not retried";
  EXPECT_FALSE(remote::connection::health(*connection).stuck) << "the host answered";
}

TEST(Limits, OtherProtocolsThanTheWebsAreNotSpoken) {
  remote::http::Agent agent;
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/x", "dict://127.0.0.1/x"}) {
    SCOPED_TRACE(url);
    // A refusal is a failed result, not an answer carrying an HTTP status.
    auto answer = agent.send("GET", url, {}, std::nullopt);
    EXPECT_FALSE(answer);
  }
}

// Builds a server that reads the request head and then writes the given bytes unchanged, so a test
// can send malformed or unfinished HTTP. The handler owns its copy of the answer, which therefore
// outlives the caller's argument.
ScriptedServer answering(std::string answer) {
  return ScriptedServer([answer = std::move(answer)](int fd) {
    ScriptedServer::read_head(fd);
    ScriptedServer::write(fd, answer);
  });
}

// Makes one streamed GET and gathers what reaches the body hook. The hook may be called several
// times, so the parts are appended; with no string given they are discarded. The hook keeps only
// the pointer, which has to stay valid until read_stream returns.
core::Result<remote::http_stream::StreamOutcome> stream_once(const std::string& base, std::string* body = nullptr) {
  remote::http_stream::Request r;
  r.base = base;
  r.method = "GET";
  r.path = "/api/events";
  remote::http_stream::Hooks hooks;
  hooks.on_body = [body](std::string_view b) {
    if (body) body->append(b);
  };
  return remote::http_stream::read_stream(r, hooks);
}

TEST(Limits, StreamedAnswersBoundTheirLines) {
  const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  struct Case {
    std::string name;
    std::string answer;
    std::string error;  // empty: the answer is read
  };
  // The carriage return counts towards the limit: 1 digit + 4094 spaces + 1 CR = 4096. The padding
  // does not alter the chunk size, which is still 4 for "wiki".
  const std::string ok_line = "4" + std::string(4094, ' ') + "\r\nwiki\r\n0\r\n\r\n";  // 4,096 bytes before the LF
  // The second answer never sends a line end, so it must be refused on length alone while the line
  // is still open. In the third, the chunk and the closing zero chunk are well formed, and the
  // failure comes only from the trailer after them.
  const std::vector<Case> cases = {
      {"a size line of the limit", chunked + ok_line, ""},
      {"a size line over the limit, never ended", chunked + std::string(10'000, '1'),
       "the host sent a chunk size line longer than 4096 bytes"},
      {"a trailer line over the limit", chunked + "4\r\nwiki\r\n0\r\nX-T: " + std::string(5000, 't'),
       "the host sent a trailer line longer than 4096 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto server = answering(c.answer);
    std::string body;
    auto outcome = stream_once(server.url(), &body);
    if (c.error.empty()) {
      ASSERT_TRUE(outcome) << outcome.error().message();
      EXPECT_EQ(body, "wiki");
    } else {
      ASSERT_FALSE(outcome);
      EXPECT_EQ(outcome.error().message(), c.error);
    }
  }
}

// A refusal of a streamed request comes whole, however long the host's account of it is.
TEST(Limits, AStreamedRefusalComesWhole) {
  // One byte past 1 MiB, so a cap of that size on the refusal's text would show up in the length
  // compared below.
  const std::string text(kMiB + 1, 'e');
  auto server = answering("HTTP/1.1 500 Oops\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n" + text);
  std::string body;
  auto outcome = stream_once(server.url(), &body);
  ASSERT_TRUE(outcome) << outcome.error().message();
  // A refusal is a successful outcome that holds the Refused alternative, not an error; get_if
  // gives null if the stream ended in any other way.
  const auto* refused = std::get_if<remote::http_stream::Refused>(&*outcome);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 500);
  EXPECT_EQ(refused->content_type, "text/plain");
  EXPECT_EQ(refused->body.size(), text.size());
  EXPECT_TRUE(body.empty()) << "a refusal's body never reaches the body hook";
}

// ---- Event streams ---------------------------------------------------------------------------------

TEST(Limits, EventStreamDropsLinesAndEventsOverTheirLimitAndReadsOn) {
  using remote::event_stream::EventStreamReader;
  struct Case {
    std::string name;
    std::vector<std::string> chunks;
    std::vector<std::string> events;
    std::size_t dropped;
  };
  const std::string long_line = "data: " + std::string(20, 'L');  // 26 bytes, over a line of 16
  // With a line limit of 16 and an event limit of 20, "data: 0123456789" is 6 + 10 = 16 bytes and
  // just fits. The newline joining data lines counts towards the event: 10 + 1 + 9 = 20 is kept,
  // while 10 + 1 + 10 = 21 is already over. Dropping is counted per event, so the three unended
  // chunks, one line of 78 bytes, add 1. Cut at 9 bytes, the long line passes the limit only with
  // its second chunk.
  const std::vector<Case> cases = {
      {"a line of the limit", {"data: 0123456789\n\n"}, {"0123456789"}, 0},
      {"a line over the limit drops its event",
       {"data: a\n" + long_line + "\ndata: b\n\ndata: next\n\n"}, {"next"}, 1},
      {"a long line cut over many chunks", {"data: a\n", long_line.substr(0, 9), long_line.substr(9), "\n", "\ndata: n\n\n"},
       {"n"}, 1},
      {"an unended long line, then its end much later", {long_line, long_line, long_line, "\n\ndata: n\n\n"}, {"n"}, 1},
      {"an event over its limit", {"data: 0123456789\ndata: 0123456789\ndata: 0123456789\n\ndata: n\n\n"}, {"n"}, 1},
      {"an event of the limit", {"data: 0123456789\ndata: 123456789\n\n"}, {"0123456789\n123456789"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new reader for each case, so that neither a half-read line nor the dropped count carries
    // over.
    EventStreamReader reader(remote::event_stream::Limits{16, 20});
    std::vector<std::string> got;
    // The callback gets a view, so each event is copied into a string of its own before the reader
    // moves on.
    for (const auto& chunk : c.chunks) strings::write_text_by_lines(reader, chunk, [&](std::string_view d) { got.emplace_back(d); });
    EXPECT_EQ(got, c.events);
    EXPECT_EQ(reader.dropped(), c.dropped);
  }
}

}  // namespace

}  // namespace limits_test
