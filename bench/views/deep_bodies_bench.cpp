// Bodies a hostile or careless host sends: about 100 KB of lists nested 50,000 deep and of quotes
// and lists nested 10,000 deep, beside a flat list of the same size (the baseline). Each is timed
// from nothing (a fresh app: nothing converted or measured) to its first frames on the UI thread,
// drawn as a request's body is (forge text) and as the issue page draws a description.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "remote/connection.hpp"
#include "support/fake_host.hpp"
#include "ui/kit/keys.hpp"
#include "ui/kit/markdown.hpp"
#include "ui/testing.hpp"
#include "views/blocks/assets.hpp"
#include "views/common/forge_text/forge_text.hpp"
#include "views/host_session.hpp"
#include "views/pages/issue/issue_page.hpp"

namespace {

constexpr std::size_t kBytes = 100 * 1024;

std::string repeated(std::string_view piece, std::string_view end) {
  std::string s;
  while (s.size() + piece.size() + end.size() <= kBytes) s += piece;
  return s + std::string(end);
}

// 0: a flat list; 1: a list 50,000 deep; 2: quotes 10,000 deep; 3: quotes and lists 10,000 deep
// in turn, a level a line; 4: one paragraph of 100 KB.
std::string body(int kind) {
  switch (kind) {
    case 0: return repeated("- an item\n", "");
    case 1: return repeated("- ", "deepest item\n");
    case 2: return std::string(10000, '>') + " deepest quote\n" + repeated("a line of text after it\n", "");
    case 4: return repeated("a word of one paragraph ", "\n");
    default: {
      std::string s;
      for (int i = 0; i < 10000 && s.size() < kBytes; ++i) s += std::string(i % 2 ? "> " : "- ") + "x\n";
      return s;
    }
  }
}

const char* kKinds[] = {"flat", "list-50000-deep", "quotes-10000-deep", "mixed-10000-deep", "one-paragraph"};

struct BodyView {
  static constexpr std::string_view kTypeName = "BenchDeepBody";
  std::string text;
  ui::AnyElement render(ui::Window&, ui::Context<BodyView>& cx) {
    return ui::AnyElement(ui::div().id("page").size_full().flex_col().overflow_y_scroll().child(
        views::forge_text::render_forge_text(cx.app(), "body", text)));
  }
};

double ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A new app with the assets and the kit a body draws with, in place of the last one.
void fresh_app(std::unique_ptr<ui::harness::TestApp>& t) {
  t.reset();
  t = std::make_unique<ui::harness::TestApp>();
  views::ui::install_assets(t->app());
  ui::kit::init(t->app());
}

// The forge text: the frames until the body shows (its first frame, and those the conversion off
// the UI thread takes), the longest of them as a counter.
void BM_ForgeBodyFirstFrames(benchmark::State& state) {
  const std::string text = body(static_cast<int>(state.range(0)));
  state.SetLabel(kKinds[state.range(0)]);
  std::unique_ptr<ui::harness::TestApp> t;
  double longest = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fresh_app(t);
    state.ResumeTiming();
    auto [w, v] = t->open<BodyView>({1000, 900}, [&](auto&) { return BodyView{text}; });
    auto frame = [&] {
      const auto start = std::chrono::steady_clock::now();
      w.draw();
      longest = std::max(longest, ms_since(start));
    };
    frame();
    // Converted off the UI thread, the body shows at a later frame.
    (void)t->run_until([&] {
      frame();
      return w.find("body") && !w.find("body-converting");
    });
  }
  state.counters["longest_frame_ms"] = longest;
}
BENCHMARK(BM_ForgeBodyFirstFrames)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(3);

struct WholeBodyView {
  static constexpr std::string_view kTypeName = "BenchWholeBody";
  std::string text;
  ui::AnyElement render(ui::Window&, ui::Context<WholeBodyView>&) {
    return ui::AnyElement(ui::div().id("page").size_full().flex_col().overflow_y_scroll().child(
        ui::kit::markdown_view("body", text)));
  }
};

// The baseline of the flat list above: the same text drawn whole, as one markdown view, as a long
// list with no blank line in it was drawn before it was cut into parts.
void BM_FlatListDrawnWholeFirstFrames(benchmark::State& state) {
  const std::string text = body(0);
  state.SetLabel("flat, drawn whole");
  std::unique_ptr<ui::harness::TestApp> t;
  double longest = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fresh_app(t);
    state.ResumeTiming();
    auto [w, v] = t->open<WholeBodyView>({1000, 900}, [&](auto&) { return WholeBodyView{text}; });
    for (int i = 0; i < 3; ++i) {
      const auto start = std::chrono::steady_clock::now();
      w.draw();
      longest = std::max(longest, ms_since(start));
    }
  }
  state.counters["longest_frame_ms"] = longest;
}
BENCHMARK(BM_FlatListDrawnWholeFirstFrames)->Unit(benchmark::kMillisecond)->Iterations(3);

std::string issue_seed(const std::string& md) {
  std::string content;
  for (char c : md) content += c == '\n' ? std::string("\\n") : std::string(1, c);
  return R"({"issues": {"w1": [{"id": "i1", "identifier": "ACM-1", "workspaceId": "w1", "number": 1,
    "title": "Deep body", "status": "todo", "priority": "high", "labelIds": [], "links": [],
    "position": 1, "createdBy": "owner", "createdAt": 1765000000000, "updatedAt": 1765900000000}]},
    "issue-details": {"i1": {"content": ")" + content + R"(", "comments": [], "activity": []}}})";
}

// The issue page opened on the body: the frames from the opening to the description shown, the
// longest of them as a counter (the host answers at once; its answer is read off the UI thread).
void BM_IssueBodyFirstFrames(benchmark::State& state) {
  const std::string seed = issue_seed(body(static_cast<int>(state.range(0))));
  state.SetLabel(kKinds[state.range(0)]);
  double longest = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto host = std::make_unique<test_support::FakeHost>();
    auto t = std::make_unique<ui::harness::TestApp>();
    views::ui::install_assets(t->app());
    ui::kit::init(t->app());
    records::Host h;
    h.id = host->options().id;
    h.name = host->options().name;
    h.urls = {host->url()};
    views::set_host_session(t->app(), views::HostSession{h, remote::connection::build_api_client({}, h)});
    (void)host->seed(seed);
    state.ResumeTiming();
    auto [w, page] = t->open<views::pages::issue::IssuePage>({1200, 900}, [&](ui::Window& win, auto& cx) {
      return views::pages::issue::IssuePage(views::host_api(t->app()), "i1", win, cx);
    });
    // Each turn of the loop is timed whole: the work it runs on the UI thread (the answer taken
    // into the page, the description put into its editor) and the frame after it; the waits for
    // the host between turns are not.
    auto& platform = t->app().platform();
    const auto turn = [&] {
      const auto start = std::chrono::steady_clock::now();
      platform.run_pending(std::chrono::milliseconds(0));
      w.draw();
      longest = std::max(longest, ms_since(start));
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!t->app().read(page).detail().has_value() && std::chrono::steady_clock::now() < until) {
      turn();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (int i = 0; i < 3; ++i) turn();
    state.PauseTiming();
    t.reset();
    host.reset();
    state.ResumeTiming();
  }
  state.counters["longest_frame_ms"] = longest;
}
BENCHMARK(BM_IssueBodyFirstFrames)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
