#include "remote/ws.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>

#include "core/channel.hpp"
#include "support/fake_host.hpp"
#include "support/raw_websocket.hpp"
#include "support/scripted_server.hpp"
#include "support/wait.hpp"

namespace {

using namespace std::chrono_literals;
using remote::ws::Incoming;
using test_support::ScriptedServer;

// Waits until the peer closes (or a few seconds pass), so a script never outlives its test.
void wait_for_close(int fd) {
  char buf[4096];
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) > 0 && ::recv(fd, buf, sizeof buf, 0) <= 0) return;
  }
}

TEST(Websocket, CarriesTextAndBinaryMessagesBothWays) {
  test_support::FakeHost host;
  auto ws = remote::ws::connect(host.relay_url() + "/ws/echo", {});
  ASSERT_TRUE(ws) << ws.error().message();
  ASSERT_TRUE((*ws)->send_text("hello"));
  ASSERT_TRUE((*ws)->send_binary(std::string("\0\1\2", 3)));
  auto a = (*ws)->recv(5s);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->kind, Incoming::Kind::Text);
  EXPECT_EQ(a->data, "hello");
  auto b = (*ws)->recv(5s);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->kind, Incoming::Kind::Binary);
  EXPECT_EQ(b->data, std::string("\0\1\2", 3));

  // A close from the server arrives with its code, then the stream is over.
  ASSERT_TRUE((*ws)->send_text("close-me"));
  auto c = (*ws)->recv(5s);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->kind, Incoming::Kind::Close);
  EXPECT_EQ(c->code, std::optional<std::uint16_t>(4000));
  EXPECT_EQ((*ws)->recv(10ms)->kind, Incoming::Kind::End);
  EXPECT_FALSE((*ws)->send_text("late"));
}

TEST(Websocket, SendsTheCallersHeadersReplacingStandardOnes) {
  std::string head;
  ScriptedServer server([&](int fd) { head = ScriptedServer::read_head(fd); });
  auto ws = remote::ws::connect(server.url("ws") + "/x?a=1",
                                {{"authorization", "Bearer one"}, {"authorization", "Bearer two"},
                                 {"Host", "example.test"}},
                                {}, 2s);
  EXPECT_FALSE(ws);
  EXPECT_NE(head.find("GET /x?a=1 HTTP/1.1\r\n"), std::string::npos) << head;
  EXPECT_NE(head.find("authorization: Bearer two\r\n"), std::string::npos) << head;
  EXPECT_EQ(head.find("Bearer one"), std::string::npos) << head;
  EXPECT_NE(head.find("Host: example.test\r\n"), std::string::npos) << head;
  EXPECT_EQ(head.find("Host: 127.0.0.1"), std::string::npos) << head;
}

TEST(Websocket, FailuresGiveOneTextWithinTheLimit) {
  {  // A bad header value fails before any connection.
    auto ws = remote::ws::connect("ws://127.0.0.1:1/x", {{"x-test", "a\nb"}});
    ASSERT_FALSE(ws);
    EXPECT_NE(ws.error().message().find("header"), std::string::npos);
  }
  {  // Another scheme connects, then fails at the handshake's scheme check.
    // (The scheme is checked after the TCP connection is made, so the text proves that too.)
    ScriptedServer server([&](int fd) { wait_for_close(fd); });
    auto ws = remote::ws::connect(server.url("http") + "/x", {}, {}, 2s);
    ASSERT_FALSE(ws);
    EXPECT_NE(ws.error().message().find("scheme"), std::string::npos) << ws.error().message();
  }
  {  // A server that never answers the upgrade.
    ScriptedServer server([](int fd) { wait_for_close(fd); });
    const std::string url = server.url("ws") + "/never";
    const auto start = std::chrono::steady_clock::now();
    auto ws = remote::ws::connect(url, {}, {}, 300ms);
    ASSERT_FALSE(ws);
    EXPECT_EQ(ws.error().message(), url + " did not answer");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  }
  {  // A refused upgrade names the status.
    test_support::FakeHostOptions options;
    options.token = "secret";
    test_support::FakeHost host(options);
    auto ws = remote::ws::connect(host.relay_url() + "/api/panes/p1/shell?cols=80&rows=24", {});
    ASSERT_FALSE(ws);
    EXPECT_NE(ws.error().message().find("401"), std::string::npos) << ws.error().message();
    EXPECT_EQ(remote::ws::refused_status(ws.error().message()), std::optional<std::uint16_t>(401));
  }
  for (const char* other : {"ws://127.0.0.1:4017/api/panes/p401/shell?cols=401&rows=24 did not answer",
                            "Connection refused", "HTTP error: 40", "HTTP error: 4011 x", "http error: 401 x"})
    EXPECT_EQ(remote::ws::refused_status(other), std::nullopt) << other;
  EXPECT_EQ(remote::ws::refused_status("HTTP error: 403 Forbidden"), std::optional<std::uint16_t>(403));
  {  // A server that closes during the TLS handshake.
    ScriptedServer server([](int fd) {
      char hello[4096];
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 2000) > 0) (void)::recv(fd, hello, sizeof hello, 0);
    });
    auto ws = remote::ws::connect(server.url("wss") + "/x", {}, {}, 2s);
    ASSERT_FALSE(ws);
    EXPECT_EQ(ws.error().message(), "tls handshake eof");
  }
  {  // Nothing listens.
    auto ws = remote::ws::connect("ws://127.0.0.1:1/x", {}, {}, 2s);
    ASSERT_FALSE(ws);
    EXPECT_FALSE(ws.error().message().empty());
  }
}

TEST(Websocket, DeliversToASinkWhenGivenOne) {
  test_support::FakeHost host;
  auto [tx, rx] = core::channel<Incoming>();
  auto ws = remote::ws::connect(host.relay_url() + "/ws/echo", {},
                                [tx](Incoming m) { tx.send(std::move(m)); });
  ASSERT_TRUE(ws);
  ASSERT_TRUE((*ws)->send_text("one"));
  auto m = rx.recv_for(5s);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->data, "one");
  ASSERT_TRUE((*ws)->send_text("close-me"));
  auto end = rx.recv_for(5s);
  ASSERT_TRUE(end);
  EXPECT_EQ(end->kind, Incoming::Kind::Close);
}

}  // namespace

// A sink's owner sets the pace: the socket reads on only while little of what it delivered is
// not yet released, so a peer that floods is held back by the socket, and once released all of
// it arrives, in order, nothing lost.
TEST(Websocket, ASinkIsFedOnlyAsFastAsItsOwnerReleases) {
  namespace raw_ws = test_support::raw_websocket;
  constexpr std::size_t kMessage = 512 * 1024, kMessages = 128;  // 64 MiB, more than sockets buffer
  std::atomic<bool> all_written{false};
  ScriptedServer server([&](int fd) {
    if (!raw_ws::accept(fd)) return;
    for (std::size_t i = 0; i < kMessages; ++i)
      ScriptedServer::write(fd, raw_ws::frame(0x2, std::string(kMessage, static_cast<char>('a' + i % 26))));
    all_written = true;
    ScriptedServer::write(fd, raw_ws::frame(0x8, std::string("\x03\xe8", 2)));
    wait_for_close(fd);
  });
  std::atomic<std::size_t> delivered{0}, released{0}, most_held{0};
  auto [tx, rx] = core::channel<Incoming>();
  auto ws = remote::ws::connect(server.url("ws") + "/flood", {}, [&, tx](Incoming m) {
    if (!m.is_final()) {
      delivered += m.data.size();
      most_held = std::max(most_held.load(), delivered.load() - released.load());
    }
    tx.send(std::move(m));
  });
  ASSERT_TRUE(ws) << ws.error().message();
  // Nothing released: the socket stops reading past its bound and the peer cannot finish.
  ASSERT_TRUE(test_support::wait_until([&] { return delivered >= (std::size_t(2) << 20); }));
  EXPECT_FALSE(test_support::wait_until([&] { return all_written.load(); }, 1s));
  EXPECT_LE(delivered.load(), (std::size_t(2) << 20) + kMessage);
  // Released as taken: everything comes, in order, then the close.
  std::size_t messages = 0;
  for (;;) {
    auto m = rx.recv_for(10s);
    ASSERT_TRUE(m);
    if (m->is_final()) {
      EXPECT_EQ(m->kind, Incoming::Kind::Close);
      break;
    }
    ASSERT_EQ(m->data.size(), kMessage);
    EXPECT_EQ(m->data.front(), static_cast<char>('a' + messages % 26)) << messages;
    ++messages;
    released += m->data.size();
    (*ws)->release(m->data.size());
  }
  EXPECT_EQ(messages, kMessages);
  EXPECT_LE(most_held.load(), (std::size_t(2) << 20) + kMessage);
}
