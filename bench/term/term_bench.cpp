// Throughput of the terminal core beside libvterm, fed the same bytes in the same run. Each
// workload runs for both; the summary at the end gives the ratio.
#include <benchmark/benchmark.h>
#include <vterm.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "term/parser.hpp"
#include "term/term.hpp"

namespace {

constexpr int kCols = 80;
constexpr int kRows = 24;
constexpr std::size_t kHistory = 10'000;

// What a program's output looks like after the pty: "\n" becomes "\r\n".
std::string plain_lines() {
  std::string out;
  out.reserve(16'000'000);
  char buf[16];
  for (int i = 1; i <= 2'000'000; ++i) {
    const int n = std::snprintf(buf, sizeof buf, "%d\r\n", i);
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

// Every cell with its own 256-colour foreground and background.
std::string dense_colour() {
  std::mt19937 rng(7);
  std::string out;
  char buf[48];
  for (int screen = 0; screen < 40; ++screen) {
    out += "\x1b[H";
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kCols; ++c) {
        const int n = std::snprintf(buf, sizeof buf, "\x1b[38;5;%u;48;5;%um%c", static_cast<unsigned>(rng() % 256), static_cast<unsigned>(rng() % 256),
                                    static_cast<char>('!' + rng() % 90));
        out.append(buf, static_cast<std::size_t>(n));
      }
      if (r + 1 < kRows) out += "\r\n";
    }
  }
  out += "\x1b[0m";
  return out;
}

// Long coloured lines scrolling through a scrollback that is already full.
std::string scrolling_lines() {
  std::string out;
  std::mt19937 rng(11);
  for (int i = 0; i < 60'000; ++i) {
    out += "\x1b[3" + std::to_string(i % 8) + "m";
    for (int k = 0; k < 70; ++k) out += static_cast<char>('a' + rng() % 26);
    out += "\x1b[0m " + std::to_string(i) + "\r\n";
  }
  return out;
}

// A full-screen program repainting: positioned rows of styled segments, erase to end of line.
std::string full_redraw() {
  std::string out;
  std::mt19937 rng(3);
  for (int frame = 0; frame < 300; ++frame) {
    out += "\x1b[?2026h\x1b[H";
    for (int r = 1; r <= kRows; ++r) {
      out += "\x1b[" + std::to_string(r) + ";1H";
      int col = 0;
      while (col < kCols - 12) {
        const int len = 4 + static_cast<int>(rng() % 8);
        out += (rng() % 3 == 0) ? "\x1b[1;34m" : (rng() % 2 ? "\x1b[0;32m" : "\x1b[0m");
        for (int k = 0; k < len; ++k) out += static_cast<char>('A' + (frame + r + k) % 26);
        out += ' ';
        col += len + 1;
      }
      out += "\x1b[0m\x1b[K";
    }
    out += "\x1b[?2026l";
  }
  return out;
}

const std::string& workload(int id) {
  static std::map<int, std::string> cache;
  auto it = cache.find(id);
  if (it == cache.end()) {
    std::string (*make[])() = {plain_lines, dense_colour, scrolling_lines, full_redraw};
    it = cache.emplace(id, make[id]()).first;
  }
  return it->second;
}
const char* kNames[] = {"plain_lines", "dense_colour", "scrolling_full_scrollback", "full_redraw"};

// The scrollback workload fills the history first, outside the timing.
std::string prefill() {
  std::string out;
  for (std::size_t i = 0; i < kHistory + kRows; ++i) out += "prefill line " + std::to_string(i) + "\r\n";
  return out;
}

void BM_Term(benchmark::State& state) {
  const int id = static_cast<int>(state.range(0));
  const std::string& data = workload(id);
  term::Config config;
  config.scrolling_history = kHistory;
  auto t = std::make_unique<term::Term>(config, kCols, kRows);
  term::Parser parser;
  if (id == 2) parser.advance(*t, prefill());
  for (auto _ : state) {
    // Fed in the chunk sizes a socket delivers.
    std::string_view rest = data;
    while (!rest.empty()) {
      const std::size_t n = std::min<std::size_t>(rest.size(), 65536);
      parser.advance(*t, rest.substr(0, n));
      rest.remove_prefix(n);
    }
    benchmark::DoNotOptimize(t->cursor_point());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
  state.SetLabel(kNames[id]);
}

// libvterm keeps no scrollback of its own; a client stores the lines it pushes out.
struct VtermScrollback {
  std::vector<std::vector<VTermScreenCell>> lines{kHistory};
  std::size_t next = 0;
  static int push(int cols, const VTermScreenCell* cells, void* user) {
    auto* sb = static_cast<VtermScrollback*>(user);
    auto& line = sb->lines[sb->next];
    line.assign(cells, cells + cols);
    sb->next = (sb->next + 1) % sb->lines.size();
    return 1;
  }
};

void BM_Vterm(benchmark::State& state) {
  const int id = static_cast<int>(state.range(0));
  const std::string& data = workload(id);
  VTerm* vt = vterm_new(kRows, kCols);
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  VtermScrollback sb;
  VTermScreenCallbacks callbacks{};
  callbacks.sb_pushline = &VtermScrollback::push;
  vterm_screen_set_callbacks(screen, &callbacks, &sb);
  vterm_screen_enable_altscreen(screen, 1);
  vterm_screen_reset(screen, 1);
  if (id == 2) {
    const std::string pre = prefill();
    vterm_input_write(vt, pre.data(), pre.size());
  }
  for (auto _ : state) {
    std::string_view rest = data;
    while (!rest.empty()) {
      const std::size_t n = std::min<std::size_t>(rest.size(), 65536);
      vterm_input_write(vt, rest.data(), n);
      vterm_screen_flush_damage(screen);
      rest.remove_prefix(n);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
  state.SetLabel(kNames[id]);
  vterm_free(vt);
}

BENCHMARK(BM_Term)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Vterm)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// Collects bytes per second of both engines and prints the ratio per workload.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      const auto it = run.counters.find("bytes_per_second");
      if (it == run.counters.end()) continue;
      const bool ours = run.benchmark_name().starts_with("BM_Term");
      (ours ? term_ : vterm_)[run.report_label] = it->second.value;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-28s %12s %12s %8s\n", "workload", "core MB/s", "libvterm MB/s", "ratio");
    for (const auto& [name, ours] : term_) {
      const double theirs = vterm_.count(name) ? vterm_[name] : 0.0;
      std::printf("%-28s %12.1f %12.1f %7.2fx\n", name.c_str(), ours / 1e6, theirs / 1e6,
                  theirs > 0 ? ours / theirs : 0.0);
    }
  }

 private:
  std::map<std::string, double> term_;
  std::map<std::string, double> vterm_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
