/*
 * Checks the two halves of the host's event stream apart from each other. One test feeds single
 * lines to the decoder and compares the typed event or the lack of one; the other runs the event
 * thread against a fake host and follows raw lines through a channel until the listener is gone.
 */
#include "api/host_events.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "support/fake_host.hpp"
#include "support/wait.hpp"

namespace {

using namespace std::chrono_literals;
namespace he = api::host_events;

// How strict the decoder is depends on the event. A "changed" line without a text topic gives
// nothing, while "message" and "codebase" still give an event when their members are missing or of
// the wrong type, with those parts left empty.
TEST(HostEvents, DecodeLines) {
  struct Case {
    const char* line;
    std::optional<he::HostEvent> event;
  };
  // Member order and extra members do not matter. In a list, entries that are not text are skipped
  // one by one: ["a",1,"b",null] reads as a and b. A second object after the first spoils the
  // whole line.
  const Case cases[] = {
      {R"({"type":"changed","topic":"tabs"})", he::Changed{"tabs"}},
      // The topic word is passed on as sent: knowing it is the subscriber's business.
      {R"({"type":"changed","topic":"Tabs"})", he::Changed{"Tabs"}},
      {R"({"topic":"tabs","type":"changed","extra":[1]})", he::Changed{"tabs"}},
      {R"({"type":"changed"})", std::nullopt},
      {R"({"type":"changed","topic":3})", std::nullopt},
      {R"({"type":"pull-requests"})", he::PullRequests{}},
      {R"({"type":"git"})", he::Git{}},
      {R"({"type":"conversation-seen"})", he::ConversationSeen{}},
      {R"({"type":"message","from":{"conversationId":"c1","paneId":"p1"},"to":{"paneId":"p2"}})",
       he::CanvasLinkRequest{{"c1", "p1"}, {std::nullopt, "p2"}}},
      {R"({"type":"message","from":{"paneId":"p"},"to":{}})", he::CanvasLinkRequest{{std::nullopt, "p"}, {}}},
      {R"({"type":"message","from":{"conversationId":7,"paneId":null},"to":"p"})", he::CanvasLinkRequest{}},
      {R"({"type":"message"})", he::CanvasLinkRequest{}},
      {R"({"type":"codebase","spaceIds":["a",1,"b",null]})", he::Codebase{{"a", "b"}}},
      {R"({"type":"codebase"})", he::Codebase{}},
      {R"({"type":"codebase","spaceIds":"a"})", he::Codebase{}},
      {R"({"type":"unknown"})", std::nullopt},
      {R"({"type":"Git"})", std::nullopt},
      {R"({"type":1})", std::nullopt},
      {R"({"kind":"git"})", std::nullopt},
      {R"(["git"])", std::nullopt},
      {R"("git")", std::nullopt},
      {R"({"type":"git"}{"type":"git"})", std::nullopt},
      {R"({"type":"git")", std::nullopt},
      {"not json", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(he::decode_host_event(c.line), c.event) << c.line;
}

// A fatal assertion in a helper returns from the helper alone, so after a timeout the test is
// marked failed but the caller's next lines still run.
void wait_for_listeners(const test_support::FakeHost& host, std::size_t n) {
  ASSERT_TRUE(test_support::wait_until([&] { return host.event_listeners() == n; })) << host.event_listeners();
}

// The thread hands on each line as the host sent it, and lets go of the host once the channels
// it sends into have lost their receivers.
TEST(HostEvents, TheEventThreadHandsOnLinesUntilNobodyListens) {
  test_support::FakeHost host;
  auto [tx, rx] = core::channel<std::string>();
  auto client = remote::connection::build_api_client({}, records::Host::new_local(host.url()));
  // The thread gets two senders of the channel, one inside the callback and one as its own
  // argument, beside the one the test holds.
  he::start_event_thread(client, [tx = tx](std::string_view line) { (void)tx.send(std::string(line)); }, tx);
  // Publishing starts once the host counts a listener, so both lines have someone to reach.
  wait_for_listeners(host, 1);
  host.publish_event("not json");
  host.publish_event(R"({"type":"codebase","spaceIds":["s1"]})");
  EXPECT_EQ(rx.recv_for(10s), std::optional<std::string>("not json"));
  EXPECT_EQ(rx.recv_for(10s), std::optional<std::string>(R"({"type":"codebase","spaceIds":["s1"]})"));
  rx = {};
  tx = {};
  // No event is published after the receiver is dropped, so the thread has to leave without
  // another line to wake it.
  wait_for_listeners(host, 0);
}

}  // namespace
