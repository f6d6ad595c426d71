// The issue page: one character typed into the description of an issue whose body is 5,000 lines,
// from the keystroke to the painted frame (the whole page: header, title, description, timeline
// and the properties panel), beside the same keystroke in the block editor alone.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "issue_page_open.hpp"
#include "views/editor/block_editor.hpp"

namespace {

using views::pages::issue::IssuePage;

// 5,000 lines: headings, paragraphs, lists and a code block now and then.
std::string long_body() {
  std::string md;
  for (int i = 0; i < 5000; ++i) {
    if (i % 100 == 0) md += "## Part " + std::to_string(i / 100) + "\n";
    else if (i % 7 == 0) md += "- step " + std::to_string(i) + " of the rollout, with its checks\n";
    else md += "Line " + std::to_string(i) + ": the request is retried before the user sees an error.\n";
  }
  return md;
}

// The body as a JSON string's inside.
std::string issue_body_json_text(const std::string& body) {
  std::string content;
  for (char c : body) content += c == '\n' ? std::string("\\n") : std::string(1, c);
  return content;
}

// The issue page with the long body as its description, the caret at the end of its first text.
struct IssueFrames : bench_issue_page::OpenIssuePage {
  IssueFrames() : OpenIssuePage(bench_issue_page::issue_seed(issue_body_json_text(long_body()))) {
    const auto editor = t.app().read(page).description_editor();
    const auto field = t.app().read(editor).blocks()[1].field;
    t.app().update_in(field, &window->window(), [&](views::rich_text::RichField& r, auto& cx) {
      r.focus_at(r.text().size(), window->window(), cx);
    });
    t.run_until_idle(std::chrono::milliseconds(0));
    window->draw();
  }
};

// One character typed into the description and the page's frame painted. The autosave that each
// keystroke arms waits 400 ms, so it never fires inside the loop.
void BM_IssueDescriptionKeystroke(benchmark::State& state) {
  IssueFrames f;
  const auto editor = f.t.app().read(f.page).description_editor();
  state.counters["blocks"] = static_cast<double>(f.t.app().read(editor).blocks().size());
  for (auto _ : state) {
    f.window->type("x");
    f.window->draw();
  }
  state.counters["saving"] = f.t.app().read(f.page).save_state().kind == views::pages::issue::SaveState::Kind::Saving;
}
BENCHMARK(BM_IssueDescriptionKeystroke)->Unit(benchmark::kMillisecond);

// The baseline: a frame of the same page that changes nothing.
void BM_IssuePageUnchangedFrame(benchmark::State& state) {
  IssueFrames f;
  for (auto _ : state) {
    f.window->window().refresh();
    f.window->draw();
  }
}
BENCHMARK(BM_IssuePageUnchangedFrame)->Unit(benchmark::kMillisecond);

}  // namespace
