// The issue page with a 100 KB description that is one paragraph (no line break), beside the
// same 100 KB in short paragraphs: a frame after the window's width changes (every line is wrapped
// again, as when the page opens), a character typed at the end and in the middle of the longest
// paragraph, and a frame that changes nothing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <string>

#include "issue_page_open.hpp"
#include "views/editor/block_editor.hpp"

namespace {

using views::pages::issue::IssuePage;

// About 100 KB of sentences; a line break after every `per_paragraph` sentences (none: 0).
std::string body(std::size_t per_paragraph) {
  std::string text;
  for (std::size_t i = 0; text.size() < 100'000; ++i) {
    text += "The request " + std::to_string(i) + " is retried with backoff before the user sees an error. ";
    if (per_paragraph && (i + 1) % per_paragraph == 0) {
      text.pop_back();
      text += "\\n\\n";
    }
  }
  return text;
}

// The issue page with `body(per_paragraph)` as its description, drawn once it has come.
struct IssuePageOpen : bench_issue_page::OpenIssuePage {
  explicit IssuePageOpen(std::size_t per_paragraph) : OpenIssuePage(bench_issue_page::issue_seed(body(per_paragraph))) {
    t.run_until_idle(std::chrono::milliseconds(0));
    window->draw();
  }
};

// 0: one paragraph; 8: a paragraph of eight sentences (about 700 bytes) at a time.
void BM_LongDescriptionRewrapFrame(benchmark::State& state) {
  IssuePageOpen f(static_cast<std::size_t>(state.range(0)));
  const auto editor = f.t.app().read(f.page).description_editor();
  std::size_t longest = 0;
  for (const auto& b : f.t.app().read(editor).blocks())
    if (b.field) longest = std::max(longest, f.t.app().read(b.field).text().size());
  state.counters["blocks"] = static_cast<double>(f.t.app().read(editor).blocks().size());
  state.counters["longest"] = static_cast<double>(longest);
  // Seven widths in turn: the text system keeps the layouts of the last two frames only, so each
  // frame wraps the text afresh.
  int step = 0;
  for (auto _ : state) {
    f.window->resize({700.f + static_cast<float>(step++ % 7) * 40.f, 900});
    f.window->draw();
  }
}
BENCHMARK(BM_LongDescriptionRewrapFrame)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond);

// One character typed into the longest paragraph, `at` of the way into it (0.5: its middle; 1:
// its end), and the frame painted. The autosave each keystroke arms waits 400 ms, so it never
// fires inside the loop.
void type_into_longest(benchmark::State& state, double at) {
  IssuePageOpen f(static_cast<std::size_t>(state.range(0)));
  const auto editor = f.t.app().read(f.page).description_editor();
  const auto& blocks = f.t.app().read(editor).blocks();
  const auto longest = std::ranges::max_element(blocks, {}, [&](const auto& b) { return b.field ? f.t.app().read(b.field).text().size() : 0; });
  f.t.app().update_in(longest->field, &f.window->window(), [&](views::rich_text::RichField& r, auto& cx) {
    r.focus_at(static_cast<std::size_t>(static_cast<double>(r.text().size()) * at), f.window->window(), cx);
  });
  f.t.run_until_idle(std::chrono::milliseconds(0));
  f.window->draw();
  for (auto _ : state) {
    f.window->type("x");
    f.window->draw();
  }
}
void BM_LongDescriptionKeystroke(benchmark::State& state) { type_into_longest(state, 1.0); }
BENCHMARK(BM_LongDescriptionKeystroke)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond);
// In the middle, the lines after the caret move on with every character typed.
void BM_LongDescriptionKeystrokeInTheMiddle(benchmark::State& state) { type_into_longest(state, 0.5); }
BENCHMARK(BM_LongDescriptionKeystrokeInTheMiddle)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_LongDescriptionUnchangedFrame(benchmark::State& state) {
  IssuePageOpen f(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    f.window->window().refresh();
    f.window->draw();
  }
}
BENCHMARK(BM_LongDescriptionUnchangedFrame)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
