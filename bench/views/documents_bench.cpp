// A release note of 5,000 lines with 200 code blocks shown as forge text: its first frame, beside
// the same text drawn by the kit's plain markdown view, and how often the host is asked for its highlights and its pictures when two views show it, scrolled
// through again and again.
#include <benchmark/benchmark.h>

#include <QtCore/QBuffer>
#include <QtGui/QImage>

#include <chrono>
#include <memory>
#include <string>

#include "remote/connection.hpp"
#include "support/fake_host.hpp"
#include "ui/kit/markdown.hpp"
#include "ui/testing.hpp"
#include "views/blocks/assets.hpp"
#include "views/common/forge_text/forge_text.hpp"

namespace {

// ---- forge text ----

// The host the note's pictures and highlights come from; it counts what it is asked.
test_support::FakeHost& note_host() {
  static test_support::FakeHost* host = [] {
    auto* h = new test_support::FakeHost();
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    h->route("GET", "/img/{name}", [bytes = png.toStdString()](const test_support::Request&) {
      test_support::Response r;
      r.content_type = "image/png";
      r.body = bytes;
      return r;
    });
    return h;
  }();
  return *host;
}

constexpr std::size_t kCodeBlocks = 200, kPictures = 20;

std::string release_note(const std::string& pictures) {
  std::string text = "# Release 4.2\n\n";
  std::size_t lines = 2, blocks = 0;
  for (std::size_t section = 0; lines < 5000; ++section) {
    text += "## Changes in area " + std::to_string(section) + "\n\n";
    text += "- Fixed the **login** timeout when tokens rotate ([#" + std::to_string(1000 + section) + "](https://example.com/pr/" +
            std::to_string(section) + "))\n- Faster start-up on large workspaces\n- `config/limits.yaml` reloads without a restart\n\n";
    lines += 6;
    if (blocks < kCodeBlocks) {
      text += "```toml\n[limits." + std::to_string(blocks) + "]\nrequests = " + std::to_string(100 + blocks) +
              "\nburst = 20\n```\n\n";
      lines += 6;
      ++blocks;
    }
    // A chart every tenth section, the first one shown again at the end.
    if (section % 10 == 0 && section / 10 < kPictures) {
      text += "![chart " + std::to_string(section / 10) + "](" + pictures + "/img/chart-" + std::to_string(section / 10) +
              ".png)\n\n";
      lines += 2;
    }
    for (int p = 0; p < 6 && lines < 4998; ++p, lines += 2)
      text += "Paragraph " + std::to_string(p) + " of section " + std::to_string(section) +
              " explains what changed and why, with a [link](https://example.com/docs) and *emphasis*.\n\n";
  }
  text += "![chart 0](" + pictures + "/img/chart-0.png)\n";
  return text;
}

const std::string& note() {
  static const std::string text = release_note(note_host().url());
  return text;
}

struct NoteView {
  static constexpr std::string_view kTypeName = "BenchNoteView";
  bool forge = true;
  int copies = 1;
  ui::AnyElement render(ui::Window&, ui::Context<NoteView>& cx) {
    auto column = ui::div().id("note").size_full().flex_col().overflow_y_scroll();
    for (int i = 0; i < copies; ++i) {
      const std::string id = "note-" + std::to_string(i);
      column = std::move(column).child(forge ? views::forge_text::render_forge_text(cx.app(), id, note())
                                             : ui::AnyElement(ui::kit::markdown_view(id, note())));
    }
    return ui::AnyElement(std::move(column));
  }
};

void first_frame(benchmark::State& state, bool forge) {
  // A fresh app each time, made and dropped outside the timing: nothing converted or measured yet.
  std::unique_ptr<ui::harness::TestApp> t;
  for (auto _ : state) {
    state.PauseTiming();
    t.reset();
    t = std::make_unique<ui::harness::TestApp>();
    views::ui::install_assets(t->app());
    state.ResumeTiming();
    auto [w, v] = t->open<NoteView>({1000, 900}, [forge](auto&) { return NoteView{forge, 1}; });
    w.draw();
  }
}

void BM_ForgeTextFirstFrame(benchmark::State& state) { first_frame(state, true); }
BENCHMARK(BM_ForgeTextFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// The baseline: the kit's markdown view of the same text, with no blocks of its own.
void BM_PlainMarkdownFirstFrame(benchmark::State& state) { first_frame(state, false); }
BENCHMARK(BM_PlainMarkdownFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// Two views of the note scrolled through to the bottom and back: the host is asked once
// per code block for its highlight and once per picture, however often each comes into sight.
void BM_ForgeTextAssetsOnce(benchmark::State& state) {
  test_support::FakeHost& host = note_host();
  ui::harness::TestApp t;
  views::ui::install_assets(t.app());
  records::Host h;
  h.id = host.options().id;
  h.name = host.options().name;
  h.urls = {host.url()};
  views::forge_text::install_connection(t.app(), remote::connection::build_api_client({}, h));
  auto [w, v] = t.open<NoteView>({1000, 900}, [](auto&) { return NoteView{true, 2}; });
  host.clear_requests();
  std::size_t frames = 0;
  double drawing_ms = 0;
  for (auto _ : state) {
    for (int pass = 0; pass < 2; ++pass) {  // down through both copies, then back up
      for (int step = 0; step < 400; ++step) {
        const auto start = std::chrono::steady_clock::now();
        w.scroll_pixels({500, 450}, {0, pass == 0 ? -800.0f : 800.0f});
        w.draw();
        drawing_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        t.run_until_idle();
        ++frames;
      }
    }
  }
  state.counters["scroll_frame_ms"] = drawing_ms / static_cast<double>(frames);
  std::size_t highlights = 0, pictures = 0;
  for (const auto& r : host.requests()) {
    if (r == "POST /api/highlight") ++highlights;
    if (r.starts_with("GET /img/")) ++pictures;
  }
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["code_blocks"] = static_cast<double>(kCodeBlocks);
  state.counters["highlight_requests"] = static_cast<double>(highlights);
  state.counters["distinct_pictures"] = static_cast<double>(kPictures);
  state.counters["picture_requests"] = static_cast<double>(pictures);
}
BENCHMARK(BM_ForgeTextAssetsOnce)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
