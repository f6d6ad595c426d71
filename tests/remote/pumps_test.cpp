#include "remote/pumps.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "remote/connection.hpp"
#include "support/fake_host.hpp"

namespace pumps_test {

namespace {

using namespace std::chrono_literals;
using namespace remote::pumps;
using remote::relay::SocketEvent;

// Plays a list of events, then the end of the stream.
class Scripted final : public SocketHalves {
 public:
  explicit Scripted(std::deque<SocketEvent> events) : events_(std::move(events)) {}
  core::Result<void> send(std::string text) override {
    sent.push_back(std::move(text));
    return {};
  }
  std::optional<SocketEvent> next() override {
    if (events_.empty()) return std::nullopt;
    auto e = std::move(events_.front());
    events_.pop_front();
    return e;
  }
  void stop() override {}
  std::vector<std::string> sent;

 private:
  std::deque<SocketEvent> events_;
};

std::vector<ShellSocketEvent> pump(std::deque<SocketEvent> events) {
  Scripted halves(std::move(events));
  auto [out_tx, out_rx] = core::channel<std::string>();
  auto [in_tx, in_rx] = core::channel<ShellSocketEvent>();
  run(halves, std::move(out_rx), std::move(in_tx));
  std::vector<ShellSocketEvent> got;
  while (auto e = in_rx.try_recv()) got.push_back(std::move(*e));
  return got;
}

ShellSocketEvent closed(std::string reason, bool clean) {
  return ShellSocketEvent{ShellSocketEvent::Closed{std::move(reason), clean}};
}

TEST(Pumps, CloseCodesDecideWhetherTheEndIsFinal) {
  EXPECT_EQ(pump({SocketEvent{SocketEvent::Closed{1000, "bye"}}}).back(), closed("bye", true));
  EXPECT_EQ(pump({SocketEvent{SocketEvent::Closed{4001, ""}}}).back(), closed("disconnected", true));
  EXPECT_EQ(pump({SocketEvent{SocketEvent::Closed{1006, "reset"}}}).back(), closed("reset", false));
  EXPECT_EQ(pump({SocketEvent{SocketEvent::Closed{1001, ""}}}).back(), closed("disconnected", false));
  // A message the client refused for its size would come again: final. The host's own 1009 is not.
  EXPECT_EQ(pump({SocketEvent{SocketEvent::Closed{1009, "too big", true}}}).back(), closed("too big", true));
  EXPECT_EQ(pump({SocketEvent{SocketEvent::Closed{1009, "too big"}}}).back(), closed("too big", false));
  auto refused = map_ws_message(remote::ws::Incoming::too_large("a frame over 16 MiB"));
  ASSERT_TRUE(refused);
  const auto* refused_close = std::get_if<SocketEvent::Closed>(&refused->event);
  ASSERT_NE(refused_close, nullptr);
  EXPECT_EQ(refused_close->code, 1009);
  EXPECT_TRUE(refused_close->too_large);
  EXPECT_EQ(refused_close->reason, "the host sent more at once than the terminal takes: a frame over 16 MiB");
  auto failed = map_ws_message(remote::ws::Incoming::error("reset"));
  ASSERT_TRUE(failed);
  EXPECT_FALSE(std::get<SocketEvent::Closed>(failed->event).too_large);
  EXPECT_EQ(pump({}).back(), closed("disconnected", false));
  auto got = pump({SocketEvent{SocketEvent::Opened{}}, SocketEvent{SocketEvent::Text{"ab"}},
                   SocketEvent{SocketEvent::Binary{"ab"}}, SocketEvent{SocketEvent::Closed{1000, ""}},
                   SocketEvent{SocketEvent::Text{"late"}}});
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], got[1]) << "text and binary with the same bytes are alike";
}

TEST(Pumps, DroppingTheOutgoingSendersEndsWithoutClosed) {
  test_support::FakeHost host;
  auto stream = remote::ws::connect(host.relay_url() + "/ws/echo", {});
  ASSERT_TRUE(stream);
  auto halves = direct_halves(std::move(*stream));
  auto [out_tx, out_rx] = core::channel<std::string>();
  auto [in_tx, in_rx] = core::channel<ShellSocketEvent>();
  std::thread task([&, rx = std::move(out_rx), tx = std::move(in_tx)]() mutable { run(*halves, std::move(rx), std::move(tx)); });
  out_tx.send("one");
  auto first = in_rx.recv_for(5s);
  ASSERT_TRUE(first);
  EXPECT_EQ(std::get<ShellSocketEvent::Message>(first->event).bytes, "one");
  out_tx = {};
  task.join();
  EXPECT_FALSE(in_rx.recv_for(100ms));
  EXPECT_TRUE(in_rx.is_finished());
}

// A link whose writes fail: its reading side gives `events` only once a write has failed, then
// waits until stopped (when `events` has no end of its own).
class FailingWrites final : public SocketHalves {
 public:
  explicit FailingWrites(std::deque<SocketEvent> events) : events_(std::move(events)) {}
  core::Result<void> send(std::string) override {
    std::lock_guard lock(mutex_);
    failed_ = true;
    changed_.notify_all();
    return core::fail("the websocket is closed");
  }
  std::optional<SocketEvent> next() override {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopped_ || (failed_ && !events_.empty()); });
    if (stopped_) return std::nullopt;
    auto e = std::move(events_.front());
    events_.pop_front();
    return e;
  }
  void stop() override {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<SocketEvent> events_;
  bool failed_ = false, stopped_ = false;
};

// A write that fails is a lost link, not the view letting go: the view is told how the link
// ended (the host's own close when it comes, else a lost link) and so reconnects or stops.
TEST(Pumps, AFailedWriteEndsWithClosed) {
  struct Case {
    const char* name;
    std::deque<SocketEvent> after_failure;
    ShellSocketEvent last;
  } cases[] = {
      {"the host closed for good", {SocketEvent{SocketEvent::Text{"tail"}}, SocketEvent{SocketEvent::Closed{1000, "bye"}}},
       closed("bye", true)},
      {"the read failed", {SocketEvent{SocketEvent::Closed{1006, "reset"}}}, closed("reset", false)},
      {"the reading side never ends", {}, closed("disconnected", false)},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    FailingWrites halves(std::move(c.after_failure));
    auto [out_tx, out_rx] = core::channel<std::string>();
    auto [in_tx, in_rx] = core::channel<ShellSocketEvent>();
    out_tx.send(R"({"type":"resize","cols":80,"rows":23})");
    run(halves, std::move(out_rx), std::move(in_tx));
    std::vector<ShellSocketEvent> got;
    while (auto e = in_rx.try_recv()) got.push_back(std::move(*e));
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), c.last);
  }
}

// A real shell behind the terminal socket, reached directly and through the relay.
void expect_shell_echoes(SocketHalves& halves) {
  auto [out_tx, out_rx] = core::channel<std::string>();
  auto [in_tx, in_rx] = core::channel<ShellSocketEvent>();
  std::thread task([&, rx = std::move(out_rx), tx = std::move(in_tx)]() mutable { run(halves, std::move(rx), std::move(tx)); });
  out_tx.send(R"({"type":"resize","cols":100,"rows":30})");
  out_tx.send(R"({"type":"input","data":"echo $((6*7))\n"})");
  std::string output;
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (output.find("42") == std::string::npos && std::chrono::steady_clock::now() < until) {
    if (auto e = in_rx.recv_for(100ms))
      if (auto* m = std::get_if<ShellSocketEvent::Message>(&e->event)) output += m->bytes;
  }
  EXPECT_NE(output.find("42"), std::string::npos) << output;
  out_tx.send(R"({"type":"input","data":"exit\n"})");
  bool ended = false;
  while (!ended && std::chrono::steady_clock::now() < until + 5s) {
    auto e = in_rx.recv_for(100ms);
    if (e) ended = std::holds_alternative<ShellSocketEvent::Closed>(e->event);
  }
  EXPECT_TRUE(ended);
  out_tx = {};
  task.join();
}

TEST(Pumps, DriveARealShellDirectlyAndThroughTheRelay) {
  test_support::FakeHost host;
  auto stream = remote::ws::connect(host.relay_url() + "/api/panes/p1/shell?cols=80&rows=24", {});
  ASSERT_TRUE(stream) << stream.error().message();
  auto direct = direct_halves(std::move(*stream));
  expect_shell_echoes(*direct);

  auto key = remote::decode_host_key(host.public_key());
  auto session = remote::relay::connect(host.relay_url(), host.options().id, *key);
  ASSERT_TRUE(session);
  auto socket = remote::relay::open_websocket(*session, "/api/panes/p1/shell?cols=80&rows=24", {});
  ASSERT_TRUE(socket);
  ASSERT_TRUE(std::holds_alternative<SocketEvent::Opened>(socket->next(5s)->event));
  auto relayed = relay_halves(std::move(*socket));
  expect_shell_echoes(*relayed);
}

}  // namespace

}  // namespace pumps_test
