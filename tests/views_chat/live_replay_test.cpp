// A host whose chat stream ends after each event makes the view connect again and again, each
// time from before the oldest unfinished message: what such a host sends again changes nothing
// already applied, and the reconnections end with the view.

#include <gtest/gtest.h>

#include <mutex>

#include "views/chat/chat_view.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder

namespace live_replay_test {

using test_support::Request;
using test_support::Response;
using views::chat::ChatView;

// m2 has finished; m3 is being written.
constexpr const char* kSeed = R"({"conversation-state": {"c1": {
  "context": {"conversationId": "c1", "tool": "claude", "seat": "claude-work"},
  "chat": {"seq": 3, "pending": [], "running": true, "messages": [
    {"id": "m1", "conversationId": "c1", "seq": 1, "role": "user", "createdAt": 1, "done": true,
     "parts": [{"kind": "text", "text": "Add rate limits."}]},
    {"id": "m2", "conversationId": "c1", "seq": 2, "role": "assistant", "createdAt": 2, "done": true,
     "parts": [{"kind": "text", "text": "Rate limits added."}]},
    {"id": "m3", "conversationId": "c1", "seq": 3, "role": "assistant", "createdAt": 3, "done": false,
     "parts": [{"kind": "text", "text": "Raising"}]}]}}}})";

std::string delta(const std::string& message, const std::string& text) {
  return R"(data: {"type":"delta","messageId":")" + message + R"(","part":0,"text":")" + text + "\"}\n\n";
}

// The stream's connections: each one's "after", and what it sends before it ends. The fifth
// stays open and silent, so a test knows the view applied everything the first four sent.
struct StreamHost {
  std::mutex mutex;
  std::vector<std::string> afters;
  std::function<std::vector<std::string>(std::size_t)> pieces;  // of the n-th connection, from 1

  explicit StreamHost(views_test::ViewHarness& h) {
    h.host.route("GET", "/api/conversations/{id}/chat/events", [this](const Request& r) {
      std::lock_guard lock(mutex);
      afters.push_back(r.query_value("after").value_or("?"));
      if (afters.size() > 4) return Response::hang();
      Response res;
      res.content_type = "text/event-stream";
      res.pieces = pieces(afters.size());
      return res;
    });
  }
  std::size_t connections() {
    std::lock_guard lock(mutex);
    return afters.size();
  }
};

std::string text_of(const ChatView& v, const std::string& id) {
  const auto& parts = v.messages().at(id).parts;
  return parts.empty() ? std::string() : std::get<records::ChatPart::Text>(parts[0]).text;
}

TEST(ChatReplay, WhatAStreamSendsAgainChangesNothingAlreadyApplied) {
  const std::vector<std::string> more{" the", " limit", " to", " 30 s."};
  struct Case {
    const char* name;
    std::function<std::vector<std::string>(std::size_t)> pieces;
    std::string m2, m3;
  };
  const std::vector<Case> cases{
      // A host that keeps a list of events sends it again, whole, at every connection: here one
      // delta of a message that has since finished.
      {"an event list sent again",
       [](std::size_t) { return std::vector<std::string>{delta("m2", " Tests follow.")}; }, "Rate limits added.",
       "Raising"},
      // A host that replays the unfinished message's deltas from its start, one more each time.
      {"the unfinished message's deltas from its start",
       [&](std::size_t n) {
         std::vector<std::string> out;
         for (std::size_t i = 0; i < n; ++i) out.push_back(delta("m3", more[i]));
         return out;
       },
       "Rate limits added.", "Raising the limit to 30 s."},
      // A host that sends the unfinished message whole, then what is new.
      {"the unfinished message whole, then a delta",
       [&](std::size_t n) {
         std::string so_far = "Raising";
         for (std::size_t i = 0; i + 1 < n; ++i) so_far += more[i];
         return std::vector<std::string>{
             R"(data: {"type":"message","message":{"id":"m3","conversationId":"c1","seq":3,"role":"assistant","createdAt":3,"done":false,"parts":[{"kind":"text","text":")" +
                 so_far + "\"}]}}\n\n",
             delta("m3", more[n - 1])};
       },
       "Rate limits added.", "Raising the limit to 30 s."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    views_test::ViewHarness h;
    ASSERT_TRUE(h.host.seed(kSeed));
    StreamHost stream(h);
    stream.pieces = c.pieces;
    auto view = h.app().new_view<ChatView>(
        [&](ChatView::Cx& cx) { return ChatView(views::host_api(h.app()), "c1", std::string("claude"), cx); });
    ASSERT_TRUE(h.run_until([&] { return stream.connections() >= 5; }));
    const ChatView& v = view.read(h.app());
    EXPECT_EQ(text_of(v, "m2"), c.m2);
    EXPECT_EQ(text_of(v, "m3"), c.m3);
    std::lock_guard lock(stream.mutex);
    // Each reconnection resumes before m3, the oldest unfinished message.
    for (std::size_t i = 1; i < stream.afters.size(); ++i) EXPECT_EQ(stream.afters[i], "2") << i;
  }
}

// The reconnections hold the view's shared flag; once the view is gone, every one of them has
// ended and let go of it.
TEST(ChatReplay, TheReconnectionsEndWithTheView) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(kSeed));
  StreamHost stream(h);
  stream.pieces = [](std::size_t) { return std::vector<std::string>{delta("m2", " Tests follow.")}; };
  std::weak_ptr<std::atomic<bool>> flag;
  {
    auto view = h.app().new_view<ChatView>(
        [&](ChatView::Cx& cx) { return ChatView(views::host_api(h.app()), "c1", std::string("claude"), cx); });
    flag = view.read(h.app()).closed_flag();
    ASSERT_TRUE(h.run_until([&] { return stream.connections() >= 2; }));
  }
  EXPECT_TRUE(h.run_until([&] { return flag.expired(); }));
}

}  // namespace live_replay_test
