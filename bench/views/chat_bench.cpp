// The chat view over a transcript of 5,000 messages (questions, answers with thinking, tool calls
// with long outputs, markdown with code blocks): the first frame once the transcript is there,
// a frame of the list scrolled by a wheel step beside an unchanged frame, and live text arriving
// at the tail (one event applied and its frame painted). The heap the view holds for the
// transcript is reported as a counter.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <fmt/format.h>

#include "present.hpp"
#include "remote/connection.hpp"
#include "support/fake_host.hpp"
#include "ui/testing.hpp"
#include "views/blocks/assets.hpp"
#include "views/chat/chat_view.hpp"
#include "views/host_session.hpp"

namespace {

using records::ChatMessage;
using records::ChatPart;
using views::chat::ChatView;

std::vector<ChatMessage> transcript(std::size_t count) {
  std::vector<ChatMessage> out;
  std::string long_output;
  for (int i = 0; i < 120; ++i) long_output += fmt::format("src/module_{}.ts:{}: const value = compute({});\n", i % 17, i, i);
  for (std::size_t i = 0; i < count; ++i) {
    ChatMessage m;
    m.id = fmt::format("m{:05}", i);
    m.conversation_id = "big";
    m.seq = i + 1;
    m.done = true;
    if (i % 2 == 0) {
      m.role = records::ChatRole::User;
      m.parts.push_back(ChatPart::Text{fmt::format("Step {}: make the session timeout configurable and keep the tests green.", i)});
    } else {
      m.role = records::ChatRole::Assistant;
      m.parts.push_back(ChatPart::Thinking{"Look at where the timeout is read, then change the default."});
      m.parts.push_back(ChatPart::Tool{fmt::format("t{}", i), "Bash", *json::parse(R"({"command": "rg -n TIMEOUT src"})"),
                                       "rg -n TIMEOUT src", "done", long_output});
      m.parts.push_back(ChatPart::Text{fmt::format(
          "The limit lives in `src/session/timeout.ts` (change {}):\n\n```ts\nexport const TIMEOUT_MS = readTimeout();\n"
          "function readTimeout() {{\n  return Number(process.env.SESSION_TIMEOUT_MS ?? 30000);\n}}\n```\n\n"
          "The **tests** pass with the new default.",
          i)});
      m.cost_usd = 0.02;
    }
    out.push_back(std::move(m));
  }
  return out;
}

struct Bench {
  test_support::FakeHost host;
  ui::harness::TestApp t;
  std::optional<ui::harness::TestWindow> window;
  std::optional<ui::View<ChatView>> chat;

  Bench() {
    // The host knows the conversation but its loads never answer: the transcript is handed over
    // as it arrives, so that the frames measure the view and not the loopback.
    host.route("GET", "/api/conversations/{id}/chat", [](const test_support::Request&) { return test_support::Response::hang(); });
    host.route("GET", "/api/conversations/{id}/chat/events", [](const test_support::Request&) { return test_support::Response::hang(); });
    views::ui::install_assets(t.app());
    records::Host h;
    h.id = "bench";
    h.urls = {host.url()};
    views::set_host_session(t.app(), views::HostSession{h, remote::connection::build_api_client({}, h)});
  }
  void open(std::vector<ChatMessage> messages) {
    auto [w, v] = t.open<ChatView>({1000, 900}, [&](ChatView::Cx& cx) {
      return ChatView(views::host_api(t.app()), "big", std::string("claude"), cx);
    });
    window.emplace(w);
    chat = v;
    records::ChatHistory history;
    history.messages = std::move(messages);
    history.seq = history.messages.size();
    chat->update(t.app(), [&](ChatView& c, ChatView::Cx& cx) { c.apply_chat_load(std::move(history), cx); });
    window->draw();
  }
};

std::size_t heap_in_use() { return mallinfo2().uordblks; }

// From the transcript handed to the view to its first frame painted.
void BM_ChatOpen5000(benchmark::State& state) {
  Bench b;
  const auto messages = transcript(5000);
  for (auto _ : state) {
    state.PauseTiming();
    auto copy = messages;
    state.ResumeTiming();
    b.open(std::move(copy));
  }
}
BENCHMARK(BM_ChatOpen5000)->Unit(benchmark::kMillisecond);

void BM_ChatUnchangedFrame(benchmark::State& state) {
  Bench b;
  b.open(transcript(5000));
  for (auto _ : state) {
    b.window->window().refresh();
    b.window->draw();
  }
}
BENCHMARK(BM_ChatUnchangedFrame)->Unit(benchmark::kMicrosecond);

// One wheel step up or down over the list, and its frame.
void BM_ChatScrollFrame(benchmark::State& state) {
  Bench b;
  b.open(transcript(5000));
  const auto list = b.window->bounds("chat-list").value();
  const ui::Point at{list.left() + list.size.width / 2, list.top() + list.size.height / 2};
  bool up = false;
  for (auto _ : state) {
    up = !up;
    b.window->scroll_pixels(at, {0, up ? 120.0f : -120.0f});
    b.window->draw();
  }
}
BENCHMARK(BM_ChatScrollFrame)->Unit(benchmark::kMicrosecond);

// One live event at the tail of a streaming answer: merged, and the frame painted.
void BM_ChatStreamEventFrame(benchmark::State& state) {
  Bench b;
  auto messages = transcript(5000);
  ChatMessage streaming;
  streaming.id = "zz-live";
  streaming.seq = 6000;
  streaming.role = records::ChatRole::Assistant;
  streaming.parts.push_back(ChatPart::Text{"Working"});
  messages.push_back(streaming);
  b.open(std::move(messages));
  bench_support::Presenter screen;
  screen.present(b.window->window());
  for (auto _ : state) {
    b.chat->update(b.t.app(), [](ChatView& c, ChatView::Cx& cx) {
      c.apply_live_item(records::ChatLiveEvent::Delta{"zz-live", 0, " token"}, cx);
    });
    b.window->draw();
    screen.present(b.window->window());
  }
}
BENCHMARK(BM_ChatStreamEventFrame)->Unit(benchmark::kMicrosecond);

void BM_ChatTranscriptHeap(benchmark::State& state) {
  for (auto _ : state) {
    Bench b;
    const std::size_t before = heap_in_use();
    b.open(transcript(5000));
    state.counters["heap_MB"] = static_cast<double>(heap_in_use() - before) / (1024.0 * 1024.0);
  }
}
BENCHMARK(BM_ChatTranscriptHeap)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
