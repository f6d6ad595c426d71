#include "api/shell_socket.hpp"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

#include "remote/connection.hpp"
#include "support/fake_host.hpp"
#include "support/raw_websocket.hpp"
#include "support/scripted_server.hpp"

namespace {

using namespace std::chrono_literals;
using api::shell_socket::ShellEvent;
using api::shell_socket::ShellRequest;
using test_support::FakeHost;
using test_support::FakeHostOptions;

const std::string kDeviceText =
    "This device was revoked or is not paired with this host: pair again with \"Add host\xE2\x80\xA6\"";

// Runs each socket task on a thread the test joins, so no task outlives the host it talks to.
class Tasks {
 public:
  ~Tasks() {
    for (auto& t : threads_) t.join();
  }
  api::shell_socket::Executor executor() {
    return [this](std::function<void()> task) {
      std::lock_guard lock(mutex_);
      threads_.emplace_back(std::move(task));
    };
  }

 private:
  std::mutex mutex_;
  std::vector<std::thread> threads_;
};

records::Host remote_host(const FakeHost& host, bool direct, std::optional<std::string> token = {}) {
  records::Host h;
  h.id = host.options().id;
  h.name = "Remote";
  if (direct) {
    h.urls = {host.url()};
  } else {
    h.relay_url = host.relay_url();
    h.public_key = host.public_key();
  }
  h.token = std::move(token);
  return h;
}

api::client::Client client_for(records::Host host) {
  return remote::connection::build_api_client({}, std::move(host));
}

struct Seen {
  std::string data;  // every Data payload, joined
  std::optional<ShellEvent::Ended> ended;
  bool channel_closed = false;
};

// Reads events until `until` is met by the data, the socket ends, or time runs out.
Seen read_events(core::Receiver<ShellEvent>& rx, std::string_view until = {}, std::chrono::seconds limit = 10s) {
  Seen seen;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    auto e = rx.recv_for(50ms);
    if (!e) {
      if (rx.is_finished()) {
        seen.channel_closed = true;
        break;
      }
      continue;
    }
    if (auto* d = std::get_if<ShellEvent::Data>(&e->event)) {
      seen.data += d->bytes;
      if (!until.empty() && seen.data.find(until) != std::string::npos) break;
    } else {
      seen.ended = std::get<ShellEvent::Ended>(e->event);
      EXPECT_FALSE(rx.recv_for(100ms)) << "nothing follows the end";
      seen.channel_closed = rx.is_finished();
      break;
    }
  }
  return seen;
}

TEST(ShellSocket, AttachPathsAndSocketAddresses) {
  auto client = client_for(records::Host::new_local("http://127.0.0.1:4780"));
  EXPECT_EQ(api::client::pane_shell_attach_path(client, "p/1", 0, 65535).path,
            "/api/panes/p%2F1/shell?cols=0&rows=65535");
  const auto request = api::client::terminal_attach_path(client, "c 1", 80, 24);
  EXPECT_EQ(request.path, "/api/conversations/c%201/terminal?cols=80&rows=24");
  EXPECT_EQ(request.client, client) << "the same shared client";

  const struct {
    const char* base;
    const char* url;
  } cases[] = {
      {"http://127.0.0.1:4780", "ws://127.0.0.1:4780/api/panes/p1/shell?cols=80&rows=24"},
      {"https://box.example", "wss://box.example/api/panes/p1/shell?cols=80&rows=24"},
      {"http://myhttp.box:8080", "ws://myhttp.box:8080/api/panes/p1/shell?cols=80&rows=24"},
      {"http://10.0.0.2/h/http", "ws://10.0.0.2/h/http/api/panes/p1/shell?cols=80&rows=24"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(api::shell_socket::socket_url(c.base, "/api/panes/p1/shell?cols=80&rows=24"), c.url) << c.base;
}

TEST(LineLists, TheTerminalsAuthHeader) {
  EXPECT_TRUE(api::shell_socket::make_auth_headers(std::nullopt).empty());
  EXPECT_EQ(api::shell_socket::make_auth_headers("tok en"),
            (remote::ws::Headers{{"authorization", "tok en"}}));
}

// The same behaviour whichever way the host is reached.
class ShellSocketRoutes : public ::testing::TestWithParam<bool> {
 protected:
  bool direct() const { return GetParam(); }
};

TEST_P(ShellSocketRoutes, CarriesTextsBothWaysAndEndsAsTheHostCloses) {
  FakeHost host;
  Tasks tasks;
  auto client = client_for(remote_host(host, direct()));
  {
    auto [tx, rx] = api::shell_socket::open(ShellRequest{"/ws/echo", client}, tasks.executor());
    tx.send("hello");
    tx.send(R"({"type":"input","data":"\u001b[A"})");
    auto seen = read_events(rx, "\\u001b[A\"}");
    EXPECT_EQ(seen.data, std::string("hello") + R"({"type":"input","data":"\u001b[A"})");
    tx.send("close-me");  // the echo host closes with 4000 and no reason
    seen = read_events(rx);
    ASSERT_TRUE(seen.ended);
    EXPECT_EQ(*seen.ended, (ShellEvent::Ended{"disconnected", true}));
    EXPECT_TRUE(seen.channel_closed);
  }
  {  // A real shell on the host: typed input comes back as output; its end closes with 1000.
    auto [tx, rx] = api::shell_socket::open(api::client::pane_shell_attach_path(client, "p1", 80, 24),
                                            tasks.executor());
    tx.send(R"({"type":"input","data":"echo mark-$((6*7))\n"})");
    auto seen = read_events(rx, "mark-42");
    EXPECT_NE(seen.data.find("mark-42"), std::string::npos) << seen.data;
    tx.send(R"({"type":"input","data":"exit\n"})");
    seen = read_events(rx);
    ASSERT_TRUE(seen.ended);
    EXPECT_EQ(*seen.ended, (ShellEvent::Ended{"the shell ended", true}));
  }
  const auto log = host.requests();
  const std::string prefix = direct() ? "WS " : "relay WS ";
  EXPECT_NE(std::find(log.begin(), log.end(), prefix + "/api/panes/p1/shell?cols=80&rows=24"), log.end());
}

TEST_P(ShellSocketRoutes, DroppingTheInputEndsTheSocketWithoutAnEnd) {
  FakeHost host;
  Tasks tasks;
  auto client = client_for(remote_host(host, direct()));
  auto [tx, rx] = api::shell_socket::open(ShellRequest{"/ws/echo", client}, tasks.executor());
  tx.send("a");
  EXPECT_EQ(read_events(rx, "a").data, "a");
  tx = {};
  auto seen = read_events(rx);
  EXPECT_FALSE(seen.ended);
  EXPECT_TRUE(seen.channel_closed);
}

TEST_P(ShellSocketRoutes, ARevokedDeviceEndsForGood) {
  FakeHostOptions options;
  options.token = "right";
  FakeHost host(options);
  Tasks tasks;
  auto client = client_for(remote_host(host, direct(), "wrong"));
  auto [tx, rx] = api::shell_socket::open(api::client::pane_shell_attach_path(client, "p1", 80, 24),
                                          tasks.executor());
  auto seen = read_events(rx);
  ASSERT_TRUE(seen.ended);
  EXPECT_EQ(*seen.ended, (ShellEvent::Ended{kDeviceText, true}));
  EXPECT_TRUE(remote::connection::is_unauthorized(*client));
}

INSTANTIATE_TEST_SUITE_P(Both, ShellSocketRoutes, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Direct" : "Relay"; });

TEST(ShellSocket, FailedOpensEndWithTheirReason) {
  FakeHostOptions options;
  options.token = "right";
  FakeHost host(options);
  Tasks tasks;
  auto end_of = [&](ShellRequest request) {
    auto [tx, rx] = api::shell_socket::open(std::move(request), tasks.executor());
    auto seen = read_events(rx);
    EXPECT_TRUE(seen.channel_closed);
    return seen.ended.value_or(ShellEvent::Ended{"(no end)", false});
  };

  // The relay answers the open with a status other than 401: the device stays trusted.
  auto relayed = client_for(remote_host(host, false, "right"));
  EXPECT_EQ(end_of(ShellRequest{"/api/nowhere", relayed}),
            (ShellEvent::Ended{"the host refused the terminal (404)", false}));
  EXPECT_FALSE(remote::connection::is_unauthorized(*relayed));

  // A relay answer of 2xx means the host knows this device: the flag is cleared.
  remote::connection::mark_unauthorized(*relayed, true);
  EXPECT_EQ(end_of(ShellRequest{"/ws/refuse/200", relayed}),
            (ShellEvent::Ended{"the host refused the terminal (200)", false}));
  EXPECT_FALSE(remote::connection::is_unauthorized(*relayed));
  EXPECT_EQ(end_of(ShellRequest{"/ws/early", relayed}), (ShellEvent::Ended{"the relay connection closed", false}));

  // The local host refusing with 401 is an ordinary failure: the flag is not touched.
  auto local = client_for(records::Host::new_local(host.url()));
  auto ended = end_of(api::client::pane_shell_attach_path(local, "p1", 80, 24));
  EXPECT_NE(ended.reason.find("401"), std::string::npos) << ended.reason;
  EXPECT_FALSE(ended.final);
  EXPECT_FALSE(remote::connection::is_unauthorized(*local));

  // No route at all.
  records::Host gone;
  gone.id = "gone";
  gone.name = "Gone";
  gone.urls = {"http://127.0.0.1:1"};
  ended = end_of(ShellRequest{"/api/panes/p1/shell?cols=80&rows=24", client_for(gone)});
  EXPECT_TRUE(ended.reason.starts_with("Gone is unreachable")) << ended.reason;
  EXPECT_FALSE(ended.final);
}

TEST(ShellSocket, OnlyAnUpgradeRefusedWith401MarksTheDevice) {
  using test_support::ScriptedServer;
  // A remote host that answers its identity, then refuses the upgrade with a reason phrase
  // that happens to hold the digits 401, for a pane whose id and size hold them too.
  ScriptedServer server(
      [](int fd) {
        const std::string head = ScriptedServer::read_head(fd);
        if (head.starts_with("GET /api/server ")) {
          const std::string body = R"({"id":"box","name":"Box"})";
          ScriptedServer::write(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
                                    "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
        } else {
          ScriptedServer::write(fd, "HTTP/1.1 403 Not 401\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        }
      },
      2);
  records::Host box;
  box.id = "box";
  box.name = "Box";
  box.urls = {server.url()};
  auto client = client_for(box);
  Tasks tasks;
  auto [tx, rx] = api::shell_socket::open(api::client::pane_shell_attach_path(client, "p401", 401, 24),
                                          tasks.executor());
  auto seen = read_events(rx);
  ASSERT_TRUE(seen.ended);
  EXPECT_EQ(*seen.ended, (ShellEvent::Ended{"HTTP error: 403 Not 401", false}));
  EXPECT_FALSE(remote::connection::is_unauthorized(*client));
}

TEST(ShellSocket, SendsAuthorizationOnlyWhenTheHostHasAToken) {
  for (const std::optional<std::string>& token : {std::optional<std::string>("t0k"), std::optional<std::string>()}) {
    std::string head;
    test_support::ScriptedServer server([&](int fd) { head = test_support::ScriptedServer::read_head(fd); });
    auto local = records::Host::new_local(server.url());
    local.token = token;
    Tasks tasks;
    {
      auto [tx, rx] = api::shell_socket::open(ShellRequest{"/api/panes/p1/shell?cols=1&rows=2", client_for(local)},
                                              tasks.executor());
      EXPECT_TRUE(read_events(rx).ended) << "the server hangs up instead of upgrading";
    }
    EXPECT_NE(head.find("GET /api/panes/p1/shell?cols=1&rows=2 HTTP/1.1"), std::string::npos) << head;
    const bool sent = head.find("authorization: Bearer t0k") != std::string::npos ||
                      head.find("Authorization: Bearer t0k") != std::string::npos;
    EXPECT_EQ(sent, token.has_value()) << head;
    EXPECT_EQ(head.find("uthorization"), token ? head.find("uthorization") : std::string::npos) << head;
  }
}

// A host that sends faster than the client takes (here: nobody reads at all) is held back by the
// socket: the client keeps a few megabytes of it at most, and once read every message arrives,
// whole and in order.
TEST(ShellSocket, AFloodIsHeldBackAndLosesNothing) {
  constexpr std::size_t kMessage = 64 * 1024, kMessages = 1024;  // 64 MiB in all
  std::atomic<std::size_t> sent{0};
  std::atomic<bool> stalled{false}, finished{false};
  std::size_t sent_at_stall = 0;
  test_support::ScriptedServer server([&](int fd) {
    namespace raw_ws = test_support::raw_websocket;
    if (!raw_ws::accept(fd)) return;
    for (std::size_t i = 0; i < kMessages; ++i) {
      const std::string frame = raw_ws::frame(0x2, std::string(kMessage, static_cast<char>('a' + i % 26)));
      for (std::size_t off = 0; off < frame.size();) {
        const ssize_t n = ::send(fd, frame.data() + off, frame.size() - off, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
          off += static_cast<std::size_t>(n);
          sent += static_cast<std::size_t>(n);
          continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return;
        // The client stopped taking: note how far it let the host get, then wait for room.
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, 1000) == 0 && !stalled) {
          sent_at_stall = sent;
          stalled = true;
        }
      }
    }
    finished = true;
    test_support::ScriptedServer::write(fd, raw_ws::frame(0x8, std::string("\x03\xe8", 2)));
    (void)raw_ws::read_frame(fd);
  });
  Tasks tasks;
  auto [tx, rx] = api::shell_socket::open(ShellRequest{"/api/panes/flood/shell?cols=80&rows=24",
                                                       client_for(records::Host::new_local(server.url()))},
                                          tasks.executor());
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!stalled && !finished && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(stalled) << "the host sent " << sent << " bytes unhindered";
  EXPECT_LT(sent_at_stall, std::size_t(24) << 20);

  std::size_t messages = 0;
  bool whole = true;
  while (messages < kMessages) {
    auto e = rx.recv_for(10s);
    if (!e) break;
    auto* d = std::get_if<ShellEvent::Data>(&e->event);
    if (!d) break;
    whole = whole && d->bytes == std::string(kMessage, static_cast<char>('a' + messages % 26));
    ++messages;
  }
  EXPECT_EQ(messages, kMessages);
  EXPECT_TRUE(whole);
  EXPECT_EQ(read_events(rx).ended, (ShellEvent::Ended{"disconnected", true}));
}

}  // namespace
