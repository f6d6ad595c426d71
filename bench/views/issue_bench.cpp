// The issue page: one character typed into the description of an issue whose body is 5,000 lines,
// from the keystroke to the painted frame (the whole page: header, title, description, timeline
// and the properties panel), beside the same keystroke in the block editor alone.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "remote/connection.hpp"
#include "support/fake_host.hpp"
#include "ui/kit/keys.hpp"
#include "ui/testing.hpp"
#include "views/blocks/assets.hpp"
#include "views/editor/block_editor.hpp"
#include "views/host_session.hpp"
#include "views/pages/issue/issue_page.hpp"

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

std::string seed() {
  std::string content;
  for (char c : long_body()) content += c == '\n' ? std::string("\\n") : std::string(1, c);
  return R"({"issues": {"w1": [{"id": "i1", "identifier": "ACM-1", "workspaceId": "w1", "number": 1,
    "title": "Retry webhooks with backoff", "status": "todo", "priority": "high", "labelIds": [], "links": [],
    "position": 1, "createdBy": "owner", "createdAt": 1765000000000, "updatedAt": 1765900000000}]},
    "issue-details": {"i1": {"content": ")" + content + R"(", "comments": [], "activity": []}}})";
}

struct IssueFrames {
  test_support::FakeHost host;
  ui::harness::TestApp t;
  std::optional<ui::harness::TestWindow> window;
  ui::View<IssuePage> page;
  IssueFrames() {
    views::blocks::install_assets(t.app());
    ui::kit::init(t.app());
    records::Host h;
    h.id = host.options().id;
    h.name = host.options().name;
    h.urls = {host.url()};
    views::set_host_session(t.app(), views::HostSession{h, remote::connection::build_api_client(std::nullopt, h)});
    (void)host.seed(seed());
    auto [w, p] = t.open<IssuePage>({1200, 900}, [&](ui::Context<IssuePage>& cx) {
      return IssuePage(views::host_api(t.app()), "i1", cx);
    });
    window.emplace(w);
    page = p;
    (void)t.run_until([&] {
      window->draw();
      return t.app().read(page).detail().has_value();
    });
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
