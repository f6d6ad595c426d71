// A document's attachment of 100 MB sent to a host that reads and drops it: the memory the
// upload holds at its peak over what the process held before, streamed as the page sends it and,
// as the baseline, read whole first. And a release note of 5,000 lines with 200 code blocks shown
// as forge text: its first frame, beside the same text drawn by the kit's plain markdown view, and
// how often the host is asked for its highlights and its pictures when two views show it, scrolled
// through again and again.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QtCore/QBuffer>
#include <QtGui/QImage>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "api/client_documents.hpp"
#include "core/fs.hpp"
#include "remote/connection.hpp"
#include "support/fake_host.hpp"
#include "support/scripted_server.hpp"
#include "ui/kit/markdown.hpp"
#include "ui/testing.hpp"
#include "views/blocks/assets.hpp"
#include "views/common/forge_text/forge_text.hpp"

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kAttachmentBytes = std::uint64_t(100) << 20;

// "VmRSS" or "VmHWM" of this process, in bytes.
std::int64_t memory_line(std::string_view key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.starts_with(key)) return std::stoll(line.substr(key.size() + 1)) * 1024;
  return 0;
}
// Forgets the peak so far, so that the next VmHWM is the peak from now on.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

const fs::path& attachment_file() {
  static const fs::path path = [] {
    fs::path p = fs::temp_directory_path() / ("vasdel-bench-attachment-" + std::to_string(::getpid()) + ".bin");
    std::ofstream out(p, std::ios::binary);
    std::string chunk(1 << 20, '\0');
    for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i * 131 % 251);
    for (std::uint64_t i = 0; i < (kAttachmentBytes >> 20); ++i) out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    return p;
  }();
  return path;
}

// A host that reads each request's body and drops it, then answers one attachment record.
void swallow(int fd) {
  const std::string head = test_support::ScriptedServer::read_head(fd);
  std::uint64_t length = 0;
  if (const auto at = head.find("ontent-Length: "); at != std::string::npos) length = std::stoull(head.substr(at + 15));
  if (const auto at = head.find("ontent-length: "); at != std::string::npos) length = std::stoull(head.substr(at + 15));
  char buffer[1 << 16];
  while (length > 0) {
    const ssize_t n = ::read(fd, buffer, std::min<std::uint64_t>(sizeof buffer, length));
    if (n <= 0) break;
    length -= static_cast<std::uint64_t>(n);
  }
  const std::string body =
      R"j({"id":"a1","documentId":"d1","name":"capture.bin","size":104857600,"mime":"application/octet-stream",)j"
      R"j("kind":"file","url":"/api/documents/d1/attachments/a1","embed":"![capture.bin](attachment:a1)"})j";
  test_support::ScriptedServer::write(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
                                          "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

template <typename Send>
void measure_upload(benchmark::State& state, Send send) {
  const fs::path& file = attachment_file();
  test_support::ScriptedServer server(swallow, static_cast<int>(state.max_iterations) + 1);
  auto client = remote::connection::build_api_client({}, records::Host::new_local(server.url()));
  std::int64_t worst = 0;
  for (auto _ : state) {
    const std::int64_t before = memory_line("VmRSS:");
    reset_peak();
    auto made = send(client, file);
    if (!made) state.SkipWithError(made.error().message().c_str());
    worst = std::max(worst, memory_line("VmHWM:") - before);
  }
  state.counters["peak_over_baseline_MB"] = static_cast<double>(worst) / (1 << 20);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kAttachmentBytes));
}

void BM_AttachmentUploadStreamed(benchmark::State& state) {
  measure_upload(state, [](const api::client::Client& c, const fs::path& file) {
    return api::client::upload_attachment(c, "d1", file);
  });
}
BENCHMARK(BM_AttachmentUploadStreamed)->Unit(benchmark::kMillisecond)->Iterations(3);

// The baseline: the file read into memory and sent as one body.
void BM_AttachmentUploadReadWhole(benchmark::State& state) {
  measure_upload(state, [](const api::client::Client& c, const fs::path& file) -> core::Result<void> {
    auto bytes = core::read_file(file);
    if (!bytes) return std::unexpected(bytes.error());
    auto sent = api::client::upload_bytes(c, "POST", "/api/documents/d1/attachments?name=capture.bin",
                                          "application/octet-stream", std::move(*bytes));
    if (!sent) return std::unexpected(sent.error());
    return {};
  });
}
BENCHMARK(BM_AttachmentUploadReadWhole)->Unit(benchmark::kMillisecond)->Iterations(3);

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
