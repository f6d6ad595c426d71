// Throughput of the terminal core beside libvterm, fed the same bytes in the same run. Each
// workload runs on both engines in alternating passes; the summary at the end gives the ratio.
#include <benchmark/benchmark.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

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

// The core with the same scrollback a terminal view keeps.
struct Core {
  explicit Core(bool prefilled) : term(config(), kCols, kRows) {
    if (prefilled) term.feed(prefill());
  }
  static term::Config config() {
    term::Config c;
    c.scrolling_history = kHistory;
    return c;
  }
  void feed(std::string_view bytes) { term.feed(bytes); }
  void settle() { benchmark::DoNotOptimize(term.cursor_point()); }
  term::Term term;
};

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

struct Vterm {
  explicit Vterm(bool prefilled) : vt(vterm_new(kRows, kCols)) {
    vterm_set_utf8(vt, 1);
    screen = vterm_obtain_screen(vt);
    VTermScreenCallbacks callbacks{};
    callbacks.sb_pushline = &VtermScrollback::push;
    vterm_screen_set_callbacks(screen, &callbacks, &sb);
    vterm_screen_enable_altscreen(screen, 1);
    vterm_screen_reset(screen, 1);
    if (prefilled) feed(prefill());
  }
  ~Vterm() { vterm_free(vt); }
  Vterm(const Vterm&) = delete;
  Vterm& operator=(const Vterm&) = delete;
  void feed(std::string_view bytes) {
    vterm_input_write(vt, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen);
  }
  void settle() {}
  VTerm* vt;
  VTermScreen* screen = nullptr;
  VtermScrollback sb;
};

// One pass over the workload, fed in the chunk sizes a socket delivers; its seconds.
template <class Engine>
double pass(Engine& engine, std::string_view data) {
  const auto t0 = std::chrono::steady_clock::now();
  while (!data.empty()) {
    const std::size_t n = std::min<std::size_t>(data.size(), 65536);
    engine.feed(data.substr(0, n));
    data.remove_prefix(n);
  }
  engine.settle();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Each iteration feeds the workload to both engines back to back, taking turns at going first,
// so a ratio compares passes made moments apart on a machine whose load drifts. The counters
// are medians over the iterations (bytes per second of each engine, and the ratio of the
// pair) and, less disturbed by other work on a busy machine, the ratio of the best passes.
void BM_Workload(benchmark::State& state) {
  const int id = static_cast<int>(state.range(0));
  const std::string& data = workload(id);
  Core core(id == 2);
  Vterm vterm(id == 2);
  std::vector<double> ours;
  std::vector<double> theirs;
  std::vector<double> ratios;
  for (auto _ : state) {
    double a;
    double b;
    if (ours.size() % 2 == 0) {
      a = pass(core, data);
      b = pass(vterm, data);
    } else {
      b = pass(vterm, data);
      a = pass(core, data);
    }
    ours.push_back(a);
    theirs.push_back(b);
    ratios.push_back(b / a);
  }
  const double bytes = static_cast<double>(data.size());
  state.counters["core_MBps"] = bytes / median(ours) / 1e6;
  state.counters["libvterm_MBps"] = bytes / median(theirs) / 1e6;
  state.counters["ratio"] = median(ratios);
  state.counters["best_ratio"] = *std::min_element(theirs.begin(), theirs.end()) / *std::min_element(ours.begin(), ours.end());
  state.SetLabel(kNames[id]);
}

BENCHMARK(BM_Workload)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Prints the ratio per workload after the usual report.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      auto get = [&](const char* name) {
        const auto it = run.counters.find(name);
        return it == run.counters.end() ? 0.0 : it->second.value;
      };
      rows_[run.report_label] = {get("core_MBps"), get("libvterm_MBps"), get("ratio"), get("best_ratio"), run.iterations};
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-28s %12s %14s %8s %11s %7s\n", "workload", "core MB/s", "libvterm MB/s", "ratio", "best ratio", "pairs");
    for (const auto& [name, r] : rows_) {
      std::printf("%-28s %12.1f %14.1f %7.2fx %10.2fx %7lld\n", name.c_str(), r.ours, r.theirs, r.ratio, r.best_ratio,
                  static_cast<long long>(r.pairs));
    }
  }

 private:
  struct Row {
    double ours = 0;
    double theirs = 0;
    double ratio = 0;
    double best_ratio = 0;
    benchmark::IterationCount pairs = 0;
  };
  std::map<std::string, Row> rows_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
