#include "remote/ws.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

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

// What a secure connection's first message offers: its cipher suites, key-exchange groups and
// versions, read from the bytes of the ClientHello as they reach the server.
struct HelloOffer {
  std::set<std::uint16_t> suites, groups, versions;
};

std::optional<HelloOffer> read_client_hello(const std::vector<unsigned char>& b) {
  std::size_t at = 0;
  const auto u8 = [&](std::size_t i) -> std::size_t { return i < b.size() ? b[i] : 0; };
  const auto u16 = [&](std::size_t i) { return static_cast<std::uint16_t>(u8(i) << 8 | u8(i + 1)); };
  if (b.size() < 9 || b[0] != 0x16 || b[5] != 0x01) return std::nullopt;
  at = 5 + 4 + 2 + 32;  // record and handshake headers, client version, random
  at += 1 + u8(at);     // session id
  HelloOffer offer;
  const std::size_t suites_end = at + 2 + u16(at);
  for (at += 2; at + 1 < suites_end; at += 2) offer.suites.insert(u16(at));
  at = suites_end;
  at += 1 + u8(at);  // compression methods
  const std::size_t extensions_end = at + 2 + u16(at);
  for (at += 2; at + 4 <= extensions_end && extensions_end <= b.size();) {
    const std::uint16_t type = u16(at);
    const std::size_t len = u16(at + 2), data = at + 4;
    if (type == 0x000a)
      for (std::size_t i = data + 2; i + 1 < data + len; i += 2) offer.groups.insert(u16(i));
    if (type == 0x002b)
      for (std::size_t i = data + 1; i + 1 < data + len; i += 2) offer.versions.insert(u16(i));
    at = data + len;
  }
  return offer;
}

TEST(Websocket, ASecureConnectionOffersOnlyTheClientsSuitesGroupsAndVersions) {
  std::mutex mutex;
  std::vector<unsigned char> hello;
  ScriptedServer server([&](int fd) {
    std::vector<unsigned char> got;
    unsigned char buf[4096];
    // The whole first record: its length is in its header.
    while (got.size() < 5 || got.size() < 5 + (std::size_t(got[3]) << 8 | got[4])) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 2000) <= 0) break;
      const auto n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      got.insert(got.end(), buf, buf + n);
    }
    std::lock_guard lock(mutex);
    hello = std::move(got);
  });
  auto ws = remote::ws::connect(server.url("wss") + "/x", {}, {}, 2s);
  ASSERT_FALSE(ws);
  std::lock_guard lock(mutex);
  const auto offer = read_client_hello(hello);
  ASSERT_TRUE(offer) << hello.size() << " bytes";
  auto suites = offer->suites;
  suites.erase(0x00ff);  // the renegotiation signal, which is no suite
  const std::set<std::uint16_t> expected_suites{
      0x1302, 0x1301, 0x1303,          // TLS 1.3: AES-256-GCM, AES-128-GCM, ChaCha20-Poly1305
      0xc02c, 0xc02b, 0xcca9,          // ECDHE-ECDSA with the same three
      0xc030, 0xc02f, 0xcca8};         // ECDHE-RSA with the same three
  EXPECT_EQ(suites, expected_suites);
  EXPECT_EQ(offer->groups, (std::set<std::uint16_t>{0x001d, 0x0017, 0x0018}));  // X25519, P-256, P-384
  EXPECT_EQ(offer->versions, (std::set<std::uint16_t>{0x0304, 0x0303}));        // TLS 1.3 and 1.2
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
