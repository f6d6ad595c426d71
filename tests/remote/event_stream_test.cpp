/*
 * Checks the event stream client in three layers: the line reader that turns raw chunks into event
 * payloads, the growing pause between attempts, and the thread that connects, passes events on and
 * reconnects. The thread tests run against a fake host in the same process. Each payload goes from
 * the host through the thread's callback into a channel, followed by a wake-up in a second
 * channel. The thread runs until the receivers of both channels are gone, so a test must drop both
 * before joining it.
 */
#include "remote/event_stream.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "core/channel.hpp"
#include "remote/connection.hpp"
#include "support/fake_host.hpp"
#include "support/wait.hpp"

namespace {

using namespace std::chrono_literals;
using remote::event_stream::EventStreamReader;

TEST(EventStreamReader, EventsAcrossChunks) {
  struct Case {
    std::string name;
    // Pieces in arrival order. A cut may fall inside a field name, between CR and LF, or inside a
    // UTF-8 character.
    std::vector<std::string> chunks;
    std::vector<std::string> events;
  };
  const std::vector<Case> cases = {
      {"a line over three chunks", {"da", "ta: {\"a\":1}\r\n", "\n"}, {"{\"a\":1}"}},
      {"two data lines joined by a line feed", {"data: a\ndata:b\n\n"}, {"a\nb"}},
      {"only one space after the colon is dropped", {"data:x\n\ndata: x\n\ndata:  x\n\n"}, {"x", "x", " x"}},
      {"a bare data line adds an empty value", {"data: a\ndata:\n\n"}, {"a\n"}},
      {"CR LF endings", {"data: a\r\n\r\ndata: b\r", "\n\r\n"}, {"a", "b"}},
      {"other lines are ignored", {"event: chat\nid: 4\nretry: 9\n: ping\ndata: z\n\n"}, {"z"}},
      {"a comment then an empty line hands nothing", {": keep-alive\n\n"}, {}},
      {"an empty line with no data hands nothing", {"\n\nevent: x\n\n"}, {}},
      {"an unfinished event is not handed on", {"data: a\n"}, {}},
      {"a character cut between chunks is whole", {"data: \xC3", "\xA9\n\n"}, {"\xC3\xA9"}},
      {"invalid UTF-8 is replaced", {"data: \xFF" "a\n\n"}, {"\xEF\xBF\xBD" "a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new reader for each case, because it holds unfinished input between calls: the "a" left by
    // the unfinished event would otherwise run into the next case's data.
    EventStreamReader reader;
    std::vector<std::string> got;
    for (const auto& chunk : c.chunks)
      strings::write_text_by_lines(reader, chunk, [&](std::string_view data) { got.emplace_back(data); });
    EXPECT_EQ(got, c.events);
  }
}

TEST(EventThread, BackoffGrowsToBetweenFifteenAndThirtySeconds) {
  using std::chrono::milliseconds;
  const auto ms = [](auto d) { return std::chrono::duration_cast<milliseconds>(d).count(); };
  // The upper bound doubles from 1000 ms with each failure until it is capped: four failures give
  // 16000, five would give 32000 but stop at 30000. Forty failures check that a large count stays
  // at the cap.
  const std::tuple<std::uint32_t, long, long> cases[] = {
      {0, 500, 1000}, {1, 1000, 2000}, {4, 8000, 16000}, {5, 15000, 30000}, {40, 15000, 30000}};
  for (const auto& [failures, low, high] : cases) {
    // The second argument picks the point in the range: 0.0 gives the lower half-way bound, 1.0
    // the full delay.
    EXPECT_EQ(ms(remote::connection::backoff_delay(failures, 0.0)), low) << failures;
    EXPECT_EQ(ms(remote::connection::backoff_delay(failures, 1.0)), high) << failures;
  }
}

// The two channels the root view's handler sends into, and what the thread is given.
struct Listener {
  std::pair<core::Sender<std::string>, core::Receiver<std::string>> events = core::channel<std::string>();
  std::pair<core::Sender<int>, core::Receiver<int>> wake_ups = core::channel<int>();

  // The caller must join the returned thread, since destroying a joinable std::thread ends the
  // process.
  std::thread start(const test_support::FakeHost& host) {
    auto connection = remote::connection::build_api_client({}, records::Host::new_local(host.url()));
    return remote::connection::start_event_stream(
        connection,
        [tx = events.first, wake = wake_ups.first](std::string_view data) {
          (void)tx.send(std::string(data));
          (void)wake.send(1);
        },
        [tx = events.first, wake = wake_ups.first] {
          return remote::connection::event_stream_outlets_closed(wake, tx);
        });
  }
  // The time limit turns a lost event into a failed comparison instead of a hung test.
  std::optional<std::string> next() { return events.second.recv_for(10s); }
  void stop(std::thread& thread) {
    // Both receivers go before the join; with either one left, the thread keeps listening and the
    // join would not return.
    events.second = {};
    wake_ups.second = {};
    thread.join();
  }
};

std::size_t event_requests(const test_support::FakeHost& host) {
  const auto log = host.requests();
  // Counts refused requests as well as accepted ones, unlike the host's listener count.
  return static_cast<std::size_t>(std::count(log.begin(), log.end(), "GET /api/events"));
}

void wait_for_listeners(const test_support::FakeHost& host, std::size_t n) {
  // A failed ASSERT returns from this helper only, so the calling test carries on.
  ASSERT_TRUE(test_support::wait_until([&] { return host.event_listeners() == n; })) << host.event_listeners();
}

TEST(EventThread, EventsArriveInOrder) {
  test_support::FakeHost host;
  Listener listener;
  std::thread thread = listener.start(host);
  wait_for_listeners(host, 1);
  host.publish_event(R"({"type":"changed","topic":"spaces"})");
  host.publish_event(R"({"type":"git"})");
  EXPECT_EQ(listener.next(), std::optional<std::string>(R"({"type":"changed","topic":"spaces"})"));
  EXPECT_EQ(listener.next(), std::optional<std::string>(R"({"type":"git"})"));
  EXPECT_EQ(listener.wake_ups.second.recv_for(10s), std::optional<int>(1));
  listener.stop(thread);
}

TEST(EventThread, ADroppedStreamIsOpenedAgain) {
  test_support::FakeHost host;
  Listener listener;
  std::thread thread = listener.start(host);
  wait_for_listeners(host, 1);
  host.drop_event_streams();
  // Seeing zero first proves the old stream is gone; otherwise the next wait could be met by that
  // stream.
  wait_for_listeners(host, 0);
  wait_for_listeners(host, 1);
  EXPECT_EQ(event_requests(host), 2u);
  host.publish_event(R"({"type":"git"})");
  EXPECT_EQ(listener.next(), std::optional<std::string>(R"({"type":"git"})"));
  listener.stop(thread);
}

// A host that refuses the stream (restarting behind a proxy, a failing handler) is asked again
// after the pause, and again, until it takes it; the events then flow as ever.
TEST(EventThread, ARefusedStreamIsAskedForAgainUntilTheHostTakesIt) {
  for (const char* refusal : {"GET /api/events=status:503", "GET /api/events=status:500:the host is restarting"}) {
    SCOPED_TRACE(refusal);
    test_support::FakeHost host;
    ASSERT_EQ(host.set_faults(refusal), "");
    Listener listener;
    std::thread thread = listener.start(host);
    // A second request shows that the thread survived the first refusal and asked again.
    EXPECT_TRUE(test_support::wait_until([&] { return event_requests(host) >= 2; }));
    EXPECT_EQ(host.event_listeners(), 0u);
    ASSERT_EQ(host.set_faults(""), "");
    wait_for_listeners(host, 1);
    host.publish_event(R"({"type":"git"})");
    EXPECT_EQ(listener.next(), std::optional<std::string>(R"({"type":"git"})"));
    listener.stop(thread);
  }
}

TEST(EventThread, ClosingBothOutletsEndsTheThreadWithoutAnotherRequest) {
  test_support::FakeHost host;
  Listener listener;
  std::thread thread = listener.start(host);
  wait_for_listeners(host, 1);
  // One outlet closed: the thread still listens.
  listener.events.second = {};
  host.publish_event(R"({"type":"git"})");
  // The wake-up still comes although the event itself has no receiver, which shows the thread is
  // running with one outlet closed.
  EXPECT_EQ(listener.wake_ups.second.recv_for(10s), std::optional<int>(1));
  listener.wake_ups.second = {};
  thread.join();
  // Still only the first request: the thread ended without reconnecting.
  EXPECT_EQ(event_requests(host), 1u);
}

}  // namespace
