// The file view with a source file of 20 MB (320,000 lines of about 50 characters, coloured by the
// host): the first frame once the preview arrives, and a frame of typing one character into the
// file's draft in the code editor. Goals: first frame under 200 ms, typing frame under 8 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <thread>

#include <fmt/format.h>

#include "remote/connection.hpp"
#include "support/fake_host.hpp"
#include "ui/kit/keys.hpp"
#include "ui/testing.hpp"
#include "views/blocks/assets.hpp"
#include "views/file_view/file_view.hpp"
#include "views/host_session.hpp"

namespace {

namespace fv = views::file_view;
using Clock = std::chrono::steady_clock;
using Cx = ui::Context<fv::FileView>;
constexpr std::size_t kLines = 320'000;

// Runs `f` once and returns its wall time in fractional milliseconds; the callers divide by 1000
// because `SetIterationTime` takes seconds.
template <typename F>
double timed_ms(F&& f) {
  const auto t0 = Clock::now();
  f();
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Builds the coloured preview and, in the same loop, the plain source it stands for, so the two
// agree line by line. `text` is appended to, so it has to come in empty.
records::FilePreview big_preview(std::string& text) {
  records::FilePreview p;
  p.path = "/home/dana/src/api/src/generated/tables.rs";
  p.name = "tables.rs";
  p.kind = records::FilePreviewKind::Code;
  p.foreground = "#e6edf3";
  p.highlighted = true;
  p.mtime_ms = 1000;
  p.lines.reserve(kLines);
  for (std::size_t i = 0; i < kLines; ++i) {
    const std::string name = fmt::format("ENTRY_{:06}", i);
    const std::string value = fmt::format(" = Entry {{ id: {}, weight: {} }};", i, i % 977);
    p.lines.push_back({{"pub const ", "#ff7b72"}, {name, "#d2a8ff"}, {": Entry", "#e6edf3"}, {value, "#79c0ff"}});
    text += "pub const " + name + ": Entry" + value + "\n";
  }
  p.size = static_cast<double>(text.size());
  return p;
}

struct BigFile {
  test_support::FakeHost host;
  ui::harness::TestApp t;
  std::optional<ui::harness::TestWindow> window;
  std::optional<ui::View<fv::FileView>> view;
  // Must stay declared above `preview`: members are initialised in declaration order, and
  // `big_preview` appends to this string while `preview` is being made.
  std::string text;
  records::FilePreview preview = big_preview(text);

  BigFile() {
    views::ui::install_assets(t.app());
    ui::kit::init(t.app());
    // The preview comes from the benchmark; the host holds its own answer back.
    host.route("GET", "/api/panes/{pane}/file", [](const test_support::Request&) {
      std::this_thread::sleep_for(std::chrono::seconds(3));
      return test_support::Response::error(503, "held back");
    });
    records::Host h;
    h.id = host.options().id;
    h.urls = {host.url()};
    views::set_host_session(t.app(), views::HostSession{h, remote::connection::build_api_client({}, h)});
    auto [w, v] = t.open<fv::FileView>({1440, 900}, [&](Cx& cx) {
      return fv::FileView(views::host_api(t.app()), "p1", {preview.path, preview.name}, true, std::nullopt, false, cx);
    });
    window.emplace(w);
    view.emplace(v);
    // Drawn once without the preview, so that `first_frame` times the preview's arrival and not
    // the window's first draw.
    window->draw();
  }

  // Good for one call per `BigFile`: the preview is moved into the view, not copied, to keep a
  // copy of 320,000 lines out of the time. `text` is left whole for `edit`.
  double first_frame() {
    return timed_ms([&] {
      (void)view->update(t.app(), [&](fv::FileView& v, Cx& cx) {
        v.apply_prepared(cx, core::Result<views::tasks::file_view::LoadedFile>(
                                 views::tasks::file_view::LoadedFile{std::move(preview), std::monostate{}}));
      });
      window->draw();
    });
  }

  // The file's draft in the code editor, as "Edit" leaves it once the source has arrived.
  void edit() {
    auto editor = t.app().new_view<ui::kit::CodeEditor>([&](auto&) { return ui::kit::CodeEditor(text); });
    state::file_drafts::FileDraft draft;
    // Spelled out again because `first_frame` has moved `preview` away by now; it has to match the
    // path in `big_preview`, as the time below matches its `mtime_ms`.
    draft.path = "/home/dana/src/api/src/generated/tables.rs";
    draft.editor = editor;
    draft.base_text = text;
    draft.base_mtime = 1000;
    // Filed under the pane id the view was opened with, and before `start_editing` is called.
    state::file_drafts::FileDrafts::put_draft(t.app(), "p1", std::move(draft));
    (void)view->update(t.app(), [&](fv::FileView& v, Cx& cx) { v.start_editing(cx); });
    window->draw();
    // The editor takes the focus so that typed keys go to it; the draws after it keep the work of
    // settling out of the timed frames.
    window->window().focus(editor.read(t.app()).focus_handle());
    window->draw();
    window->draw();
  }
};

void BM_FileViewBigFileFirstFrame(benchmark::State& state) {
  BigFile b;
  double ms = 0;
  for (auto _ : state) {
    ms = b.first_frame();
    state.SetIterationTime(ms / 1000.0);
  }
  state.counters["first_frame_ms"] = ms;
  state.counters["file_MB"] = static_cast<double>(b.text.size()) / (1024.0 * 1024.0);
}
// One iteration only, since a second would find the preview already moved out.
BENCHMARK(BM_FileViewBigFileFirstFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FileViewBigFileTypingFrame(benchmark::State& state) {
  BigFile b;
  (void)b.first_frame();
  b.edit();
  double total = 0;
  for (auto _ : state) {
    // The draft is not reset between iterations, so it grows by one character each time, 40 in
    // all.
    const double ms = timed_ms([&] {
      b.window->type("x");
      b.window->draw();
    });
    state.SetIterationTime(ms / 1000.0);
    total += ms;
  }
  // The mean over the iterations, where the first frame's counter holds a single measurement.
  state.counters["typing_frame_ms"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FileViewBigFileTypingFrame)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace
