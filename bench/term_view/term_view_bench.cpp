// The terminal view, each figure beside its baseline in the same run:
// - paint: one full-screen 240 × 70 frame of dense colour text (layout, shaping and paint) against
//   QPainter drawing the same runs directly; and an unchanged frame, which must draw nothing;
// - throughput: mixed output (plain, colour, scrolling) printed by the fake host's shell, read
//   through the terminal socket, fed to the core and painted at 60 frames a second, against the
//   same bytes read from the same kind of socket and thrown away. VASDEL_TERM_VIEW_MB sets the
//   size (100 by default);
// - the relay's share: the same bytes as the host's terminal messages through the relay channel
//   (the host's tunnel message and seal, the client's open, tunnel reading and routing to the
//   socket's events), against one raw cipher pass over the bytes;
// - a hostile flood, directly and through the relay: peak memory against the same flood dropped;
// - typing: a key press on the window to its input message queued for the socket (UI thread);
//   and the echo painted, against the same echo read from a bare socket;
// - scroll-back memory: ten cores of full scroll-back; and the flood kept by one core, KiB a
//   line, against a terminal multiplexer keeping the same text with the same history limit.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <sodium.h>

#include "present.hpp"
#include "api/shell_socket.hpp"
#include "core/base64.hpp"
#include "remote/noise.hpp"
#include "remote/relay.hpp"
#include "remote/tunnel.hpp"
#include "remote/connection.hpp"
#include "support/fake_host.hpp"
#include "support/raw_websocket.hpp"
#include "support/scripted_server.hpp"
#include "ui/testing.hpp"
#include "views/host_session.hpp"
#include "views/terminal/terminal_view.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using views::terminal::TerminalView;

// A screen of dense colour text: every cell printed, runs of changing 256 colours and attributes.
std::string dense_screen(int cols, int rows, int seed) {
  std::mt19937 rng(static_cast<unsigned>(seed));
  std::string out = "\x1b[H";
  const char* words[] = {"alpha", "beta", "gamma", "delta", "ok", "fail", "src/main.cpp:42", "=>", "{}", "0x1f"};
  for (int r = 0; r < rows; ++r) {
    int col = 0;
    out += "\x1b[" + std::to_string(r + 1) + ";1H";
    while (col < cols) {
      out += "\x1b[38;5;" + std::to_string(rng() % 256) + "m";
      if (rng() % 4 == 0) out += "\x1b[1m";
      if (rng() % 6 == 0) out += "\x1b[48;5;" + std::to_string(rng() % 256) + "m";
      std::string w = words[rng() % 10];
      w += ' ';
      if (col + static_cast<int>(w.size()) > cols) w.resize(static_cast<std::size_t>(cols - col));
      out += w;
      col += static_cast<int>(w.size());
      out += "\x1b[0m";
    }
  }
  return out;
}

TerminalView detached_view(ui::Context<TerminalView>& cx) { return TerminalView(nullptr, cx); }

struct PaintRig {
  ui::harness::TestApp t;
  std::optional<ui::harness::TestWindow> window;
  ui::View<TerminalView> view;
  PaintRig() {
    // 240 × 70 cells at the default font: sized from the measured cell.
    auto [w, v] = t.open<TerminalView>({1000, 600}, [](auto& cx) { return detached_view(cx); });
    window.emplace(w);
    view = v;
    window->draw();
    t.run_for(20ms);
    const auto& tv = t.app().read(view);
    const float cw = 1000.0f / tv.cols();
    const float lh = 600.0f / tv.rows();
    window->resize({cw * 240 + 0.5f, lh * 70 + 0.5f});
    window->draw();
    t.run_for(20ms);
    window->draw();
  }
  void feed(const std::string& bytes) {
    t.app().update(view, [&](TerminalView& v, ui::Context<TerminalView>& cx) {
      v.feed_output(bytes);
      cx.notify();
    });
  }
};

// A full screen of new coloured text: the frame drawn and painted as the window paints it.
void BM_PaintDenseFrame(benchmark::State& state) {
  PaintRig rig;
  bench_support::Presenter screen;
  const auto& tv = rig.t.app().read(rig.view);
  const std::string a = dense_screen(tv.cols(), tv.rows(), 1);
  const std::string b = dense_screen(tv.cols(), tv.rows(), 2);
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    rig.feed(flip ? a : b);
    rig.window->draw();
    screen.present(rig.window->window());
  }
  state.counters["cols"] = tv.cols();
  state.counters["rows"] = tv.rows();
}
BENCHMARK(BM_PaintDenseFrame)->Unit(benchmark::kMillisecond);

// The same runs drawn straight with QPainter: one drawText per run of one colour and weight.
void BM_PaintDenseFrameQPainterBaseline(benchmark::State& state) {
  PaintRig rig;
  const auto& tv = rig.t.app().read(rig.view);
  const int cols = tv.cols(), rows = tv.rows();
  struct Run {
    QString text;
    QColor fg;
    std::optional<QColor> bg;
    bool bold;
    int col;
  };
  auto runs_of = [&](const std::string& bytes) {
    term::Term term({}, static_cast<std::size_t>(cols), static_cast<std::size_t>(rows));
    term.feed(bytes);
    std::vector<std::vector<Run>> out(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
      const term::Row& row = term.visible_row(static_cast<std::size_t>(r));
      for (int c = 0; c < cols; ++c) {
        const term::Cell& cell = row.cells[static_cast<std::size_t>(c)];
        const auto idx = cell.fg.kind() == term::Color::Kind::Indexed ? cell.fg.index() : 7;
        QColor fg = QColor::fromRgb((idx * 37) % 256, (idx * 91) % 256, (idx * 53) % 256);
        std::optional<QColor> bg;
        if (cell.bg.kind() == term::Color::Kind::Indexed) bg = QColor::fromRgb(cell.bg.index(), 40, 40);
        const bool bold = (cell.flags & term::flags::kBold) != 0;
        auto& line = out[static_cast<std::size_t>(r)];
        const QChar ch = cell.ch ? QChar(static_cast<char16_t>(cell.ch)) : QChar(' ');
        if (!line.empty() && line.back().fg == fg && line.back().bold == bold && line.back().bg == bg) {
          line.back().text += ch;
        } else {
          line.push_back({QString(ch), fg, bg, bold, c});
        }
      }
    }
    return out;
  };
  const auto a = runs_of(dense_screen(cols, rows, 1));
  const auto b = runs_of(dense_screen(cols, rows, 2));
  const float cw = 1000.0f / 240, lh = 600.0f / 70;
  QImage image(static_cast<int>(cw * cols) + 1, static_cast<int>(lh * rows) + 1, QImage::Format_ARGB32_Premultiplied);
  QFont regular("JetBrains Mono");
  regular.setPixelSize(15);
  QFont bold = regular;
  bold.setBold(true);
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    const auto& screen = flip ? a : b;
    QPainter p(&image);
    p.fillRect(image.rect(), QColor(20, 20, 20));
    for (int r = 0; r < rows; ++r) {
      for (const auto& run : screen[static_cast<std::size_t>(r)]) {
        const QRectF box(run.col * cw, r * lh, run.text.size() * cw, lh);
        if (run.bg) p.fillRect(box, *run.bg);
        p.setFont(run.bold ? bold : regular);
        p.setPen(run.fg);
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, run.text);
      }
    }
  }
}
BENCHMARK(BM_PaintDenseFrameQPainterBaseline)->Unit(benchmark::kMillisecond);

void BM_UnchangedFrame(benchmark::State& state) {
  PaintRig rig;
  rig.feed(dense_screen(240, 70, 3));
  rig.window->draw();
  std::int64_t drawn = 0;
  for (auto _ : state) drawn += rig.window->draw_if_dirty() ? 1 : 0;
  state.counters["frames_drawn"] = static_cast<double>(drawn);
}
BENCHMARK(BM_UnchangedFrame)->Unit(benchmark::kMicrosecond);

// ---- Throughput ------------------------------------------------------------------------------

std::size_t flood_megabytes() {
  if (const char* mb = std::getenv("VASDEL_TERM_VIEW_MB")) return static_cast<std::size_t>(std::max(1, std::atoi(mb)));
  return 100;
}

// Mixed output: plain lines, colour lines and long wrapping lines, `mb` megabytes.
fs::path flood_file() {
  const fs::path path = fs::temp_directory_path() / ("vasdel-term-view-flood-" + std::to_string(flood_megabytes()) + ".txt");
  if (fs::exists(path) && fs::file_size(path) >= flood_megabytes() << 20) return path;
  std::ofstream out(path, std::ios::binary);
  std::mt19937 rng(7);
  std::size_t written = 0;
  std::string line;
  while (written < flood_megabytes() << 20) {
    line.clear();
    switch (rng() % 3) {
      case 0: line = "building target " + std::to_string(rng()) + " of the project in release mode\n"; break;
      case 1:
        for (int i = 0; i < 8; ++i) line += "\x1b[38;5;" + std::to_string(rng() % 256) + "mword" + std::to_string(i) + "\x1b[0m ";
        line += "\n";
        break;
      default: line = std::string(300, static_cast<char>('a' + rng() % 26)) + "\n"; break;
    }
    out << line;
    written += line.size();
  }
  return path;
}

// The CPU time of every thread of this process (the view's feed thread and the fake host's
// among them): the UI thread's share is the benchmark's own CPU figure, and this says whether a
// cost was only moved off it.
class ProcessCpu {
 public:
  ProcessCpu() : started_(now()) {}
  double ms() const { return (now() - started_) * 1e3; }

 private:
  static double now() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  }
  double started_;
};

struct HostRig {
  test_support::FakeHost host;
  ui::harness::TestApp t;
  HostRig() {
    records::Host h;
    h.id = host.options().id;
    h.name = host.options().name;
    h.urls = {host.url()};
    views::set_host_session(t.app(), views::HostSession{h, remote::connection::build_api_client({}, h)});
  }
};

constexpr std::string_view kEndMark = "flood-done-";

void BM_FloodThroughTheView(benchmark::State& state) {
  const fs::path file = flood_file();
  HostRig rig;
  int pass = 0;
  double process_ms = 0;
  for (auto _ : state) {
    const std::string pane = "flood" + std::to_string(pass++);
    auto [window, view] = rig.t.open<TerminalView>({1440, 900}, [&](ui::Context<TerminalView>& cx) {
      auto client = views::host_api(cx.app());
      return TerminalView([client, pane](std::uint16_t c, std::uint16_t r) { return api::client::pane_shell_attach_path(client, pane, c, r); }, cx);
    });
    window.draw();
    const auto& v = rig.t.app().read(view);
    for (int i = 0; !v.attached() || !v.resume_point(); ++i) {
      rig.t.run_for(5ms);
      window.draw_if_dirty();
      if (std::getenv("VASDEL_TERM_VIEW_TRACE") && i % 200 == 0)
        std::fprintf(stderr, "waiting: attached=%d cols=%d requests=%zu\n", v.attached(), v.cols(), rig.host.requests().size());
    }
    rig.t.app().update(view, [&](TerminalView& tv, ui::Context<TerminalView>& cx) {
      tv.send_typed("stty -echo; cat " + file.string() + "; echo " + std::string(kEndMark) + "$((1+1))\r", cx);
    });
    const auto started = std::chrono::steady_clock::now();
    const ProcessCpu cpu;
    auto next_frame = started;
    auto done = [&] {
      for (std::size_t r = 0; r < v.term()->screen_lines(); ++r)
        if (v.term()->line_text(static_cast<int>(r)).starts_with("flood-done-2")) return true;
      return false;
    };
    const bool trace = std::getenv("VASDEL_TERM_VIEW_TRACE") != nullptr;
    auto last_trace = started;
    bench_support::Presenter screen;
    // The screen is looked at for the end mark once a frame, as a person would: reading all its
    // rows every millisecond cost the UI thread a share of what is measured.
    for (bool ended = false; !ended;) {
      rig.t.run_for(1ms);
      if (trace && std::chrono::steady_clock::now() - last_trace > 1s) {
        last_trace = std::chrono::steady_clock::now();
        std::fprintf(stderr, "attached=%d offset=%llu line0=%s\n", v.attached(),
                     static_cast<unsigned long long>(v.resume_point() ? v.resume_point()->offset : 0),
                     v.term()->line_text(0).c_str());
      }
      if (std::chrono::steady_clock::now() >= next_frame) {
        // A frame drawn is painted into pixels, as the window's is.
        if (window.draw_if_dirty()) screen.present(window.window());
        next_frame += 16ms;
        ended = done();
      }
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    process_ms += cpu.ms();
  }
  state.counters["process_cpu_ms"] = process_ms / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(file)));
}
BENCHMARK(BM_FloodThroughTheView)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

// The baseline: the same bytes from the same socket, thrown away as they come.
void BM_FloodReadAndDropped(benchmark::State& state) {
  const fs::path file = flood_file();
  HostRig rig;
  int pass = 0;
  double process_ms = 0;
  for (auto _ : state) {
    const std::string pane = "drop" + std::to_string(pass++);
    auto client = views::host_api(rig.t.app());
    auto [tx, rx] = api::shell_socket::open(api::client::pane_shell_attach_path(client, pane, 200, 60),
                                            api::shell_socket::detached_threads());
    // Wait for the prompt's first output, then start the flood.
    (void)rx.recv();
    (void)tx.send(R"({"type":"input","data":"stty -echo; cat )" + file.string() + "; echo " + std::string(kEndMark) +
                  "$((1+1))\\r\"}");
    const auto started = std::chrono::steady_clock::now();
    const ProcessCpu cpu;
    std::string tail;
    for (;;) {
      auto e = rx.recv();
      if (!e) break;
      auto* d = std::get_if<api::shell_socket::ShellEvent::Data>(&e->event);
      if (!d) break;
      tail += d->bytes;
      if (tail.find("flood-done-2") != std::string::npos) break;
      if (tail.size() > 64) tail.erase(0, tail.size() - 64);
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    process_ms += cpu.ms();
  }
  state.counters["process_cpu_ms"] = process_ms / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(file)));
}
BENCHMARK(BM_FloodReadAndDropped)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

// ---- A hostile flood ---------------------------------------------------------------------------

// A host that sends coloured output as fast as the socket takes it, with no shell to pace it:
// VASDEL_TERM_FLOOD_MB megabytes per attach (512 by default; the case it stands for sent 2 GiB,
// which takes minutes through the view on a shared machine). The peak memory is what matters:
// the process's resident size, sampled while the flood runs, over what it was before; the view
// against the same flood read and dropped.
std::size_t hostile_megabytes() {
  if (const char* mb = std::getenv("VASDEL_TERM_FLOOD_MB")) return static_cast<std::size_t>(std::max(1, std::atoi(mb)));
  return 512;
}

constexpr std::string_view kHostileEnd = "hostile-flood-done";

std::size_t resident_now() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// The peak resident size while it lives, sampled every millisecond on a thread of its own, so
// that the sampling costs the thread under measure nothing and both sides of a pair alike.
class PeakResident {
 public:
  PeakResident() : before_(resident_now()), peak_(before_) {
    sampler_ = std::thread([this] {
      while (!stop_.load()) {
        std::size_t now = resident_now();
        for (std::size_t seen = peak_.load(); now > seen && !peak_.compare_exchange_weak(seen, now);) {
        }
        std::this_thread::sleep_for(1ms);
      }
    });
  }
  ~PeakResident() { stop(); }
  // Ends the sampling; the figures stay.
  void stop() {
    stop_ = true;
    if (sampler_.joinable()) sampler_.join();
  }
  std::size_t before() const { return before_; }
  std::size_t peak() const { return std::max(peak_.load(), before_); }

 private:
  std::size_t before_;
  std::atomic<std::size_t> peak_;
  std::atomic<bool> stop_{false};
  std::thread sampler_;
};

// One connection: the flood, the end mark, then the socket stays until the client closes it.
test_support::ScriptedServer::Script hostile_flood() {
  return [](int fd) {
    namespace raw_ws = test_support::raw_websocket;
    if (!raw_ws::accept(fd)) return;
    std::mt19937 rng(11);
    std::string chunk;
    while (chunk.size() < 64 * 1024) {
      chunk += "\x1b[38;5;" + std::to_string(rng() % 256) + "m" + std::string(5 + rng() % 20, static_cast<char>('a' + rng() % 26));
      if (rng() % 8 == 0) chunk += "\x1b[0m\r\n";
    }
    const std::string frame = raw_ws::frame(0x2, chunk);
    for (std::size_t sent = 0; sent < hostile_megabytes() << 20; sent += chunk.size())
      test_support::ScriptedServer::write(fd, frame);
    test_support::ScriptedServer::write(fd, raw_ws::frame(0x1, "\x1b[0m\r\n" + std::string(kHostileEnd) + "\r\n"));
    // Read until the client closes: a socket closed with the client's messages (its size
    // nudges) unread in it is reset, and the reset drops the flood the client has not read yet.
    for (;;) {
      if (auto f = raw_ws::read_frame(fd)) {
        if (f->opcode == 0x8) break;
        continue;
      }
      char c;
      const ssize_t n = ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) break;
    }
  };
}

void report_flood(benchmark::State& state, std::size_t before, std::size_t peak) {
  state.counters["peak_MB_over_start"] = static_cast<double>(peak - std::min(before, peak)) / (1 << 20);
  state.counters["peak_resident_MB"] = static_cast<double>(peak) / (1 << 20);
  state.counters["flood_MB"] = static_cast<double>(hostile_megabytes());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * (hostile_megabytes() << 20)));
}

void BM_HostileFloodThroughTheView(benchmark::State& state) {
  ui::harness::TestApp t;
  std::size_t before = 0, peak = 0;
  for (auto _ : state) {
    test_support::ScriptedServer server(hostile_flood());
    auto client = remote::connection::build_api_client({}, records::Host::new_local(server.url()));
    PeakResident resident;
    const auto started = std::chrono::steady_clock::now();
    {
      auto [window, view] = t.open<TerminalView>({1440, 900}, [&](ui::Context<TerminalView>& cx) {
        return TerminalView([client](std::uint16_t c, std::uint16_t r) { return api::client::pane_shell_attach_path(client, "flood", c, r); }, cx);
      });
      const auto& v = t.app().read(view);
      auto done = [&] {
        for (std::size_t r = 0; r < v.term()->screen_lines(); ++r)
          if (v.term()->line_text(static_cast<int>(r)).starts_with(kHostileEnd)) return true;
        return false;
      };
      auto next_frame = started;
      bench_support::Presenter screen;
      // The end mark is looked for once a frame, as in the flood above.
      for (bool ended = false; !ended;) {
        t.run_for(1ms);
        if (std::chrono::steady_clock::now() >= next_frame) {
          if (window.draw_if_dirty()) screen.present(window.window());
          next_frame += 16ms;
          ended = done();
        }
      }
      state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
      resident.stop();
      before = resident.before();
      peak = resident.peak();
      t.app().update(view, [](TerminalView& tv, ui::Context<TerminalView>& cx) { tv.set_shown(false, cx); });
      window.window().close();
    }
    t.run_until_idle();
  }
  report_flood(state, before, peak);
}
BENCHMARK(BM_HostileFloodThroughTheView)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The baseline: the same flood from the same kind of socket, each message dropped as it comes.
void BM_HostileFloodReadAndDropped(benchmark::State& state) {
  std::size_t before = 0, peak = 0;
  for (auto _ : state) {
    test_support::ScriptedServer server(hostile_flood());
    auto client = remote::connection::build_api_client({}, records::Host::new_local(server.url()));
    PeakResident resident;
    const auto started = std::chrono::steady_clock::now();
    auto [tx, rx] = api::shell_socket::open(api::client::pane_shell_attach_path(client, "drop", 200, 60),
                                            api::shell_socket::detached_threads());
    std::string tail;
    for (;;) {
      auto e = rx.recv();
      if (!e) break;
      auto* d = std::get_if<api::shell_socket::ShellEvent::Data>(&e->event);
      if (!d) break;
      tail += d->bytes.substr(d->bytes.size() - std::min<std::size_t>(d->bytes.size(), 64));
      if (tail.find(kHostileEnd) != std::string::npos) break;
      if (tail.size() > 128) tail.erase(0, tail.size() - 128);
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    resident.stop();
    before = resident.before();
    peak = resident.peak();
  }
  report_flood(state, before, peak);
}
BENCHMARK(BM_HostileFloodReadAndDropped)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- A hostile flood through the relay ---------------------------------------------------------

// The same flood, 2 GiB by default (VASDEL_TERM_RELAY_FLOOD_MB), from a host reached only through
// the relay: the real relay link (Noise handshake, sealed transport, tunnel, the session's routing
// to each socket) against a script playing the relay and the host behind it on one socket. The
// host writes as fast as the link takes it; the relay protocol has no per-socket pause, so a
// socket whose reader falls behind is closed and opened again, and the host goes on from where it
// stopped. The terminal core reads here, not the view: the view waits between reconnects (its
// back-off), which paces the flood and leaves the memory bound untested. The peak is the
// process's resident size over what it was before; the core against the same flood dropped.
std::size_t relay_flood_megabytes() {
  if (const char* mb = std::getenv("VASDEL_TERM_RELAY_FLOOD_MB")) return static_cast<std::size_t>(std::max(1, std::atoi(mb)));
  return 2048;
}

struct RelayFloodHost {
  remote::relay::Key static_private = *remote::relay::random_key();
  std::unique_ptr<test_support::ScriptedServer> server;

  RelayFloodHost() { server = std::make_unique<test_support::ScriptedServer>(script()); }

  records::Host record() const {
    records::Host h = records::Host::new_local("http://127.0.0.1:1");
    h.id = "relay-flood";
    const auto pub = remote::relay::public_key(static_private);
    h.public_key = core::base64_encode(std::string_view(reinterpret_cast<const char*>(pub.data()), pub.size()),
                                       core::Base64::UrlNoPadding);
    h.relay_url = server->url("ws");
    return h;
  }

  test_support::ScriptedServer::Script script() const {
    return [key = static_private](int fd) {
      namespace raw_ws = test_support::raw_websocket;
      namespace t = remote::tunnel;
      using test_support::ScriptedServer;
      if (!raw_ws::accept(fd)) return;
      auto hello = raw_ws::read_frame(fd);
      if (!hello) return;
      auto hs = remote::relay::begin_responder(key);
      if (!remote::relay::read_handshake_request(hs, hello->payload)) return;
      auto answer = remote::relay::write_handshake_answer(hs, *remote::relay::random_key());
      if (!answer) return;
      auto pair = answer->pair;
      ScriptedServer::write(fd, raw_ws::frame(0x2, answer->message));
      auto send = [&](const t::TunnelMessage& m) {
        const auto frame = t::encode_message(m);
        const std::string_view bytes = *frame;
        std::string out;
        for (std::size_t at = 0; at < bytes.size(); at += remote::relay::kMaxPlaintext) {
          auto sealed = remote::relay::seal_transport(pair.send, bytes.substr(at, std::min(remote::relay::kMaxPlaintext, bytes.size() - at)));
          out += raw_ws::frame(0x2, *sealed);
        }
        ScriptedServer::write(fd, out);
      };
      std::mt19937 rng(11);
      std::string chunk;
      while (chunk.size() < 64 * 1024) {
        chunk += "\x1b[38;5;" + std::to_string(rng() % 256) + "m" + std::string(5 + rng() % 20, static_cast<char>('a' + rng() % 26));
        if (rng() % 8 == 0) chunk += "\x1b[0m\r\n";
      }
      const std::string b64 = core::base64_encode(chunk);
      const std::string end_b64 = core::base64_encode("\x1b[0m\r\n" + std::string(kHostileEnd) + "\r\n");
      t::TunnelBuffer buffer;
      std::uint64_t socket = 0;  // the terminal socket being fed; 0 while none is open
      bool end_sent = false;
      std::size_t sent = 0;
      for (;;) {
        // What the client sent: waited for only while there is nothing to write.
        pollfd p{fd, POLLIN, 0};
        while (::poll(&p, 1, socket != 0 && !end_sent ? 0 : 100) > 0) {
          auto f = raw_ws::read_frame(fd);
          if (!f || f->opcode == 0x8) return;
          if (f->opcode != 0x2) continue;
          auto plain = remote::relay::open_transport(pair.recv, f->payload);
          if (!plain) return;
          auto messages = t::feed(buffer, *plain);
          if (!messages) return;
          for (auto& m : *messages) {
            if (auto* open = std::get_if<t::WsOpen>(&m)) {
              socket = open->id;
              end_sent = false;  // a socket closed before the end mark was read gets it again
              send(t::WsOpened{open->id});
            } else if (auto* close = std::get_if<t::WsClose>(&m)) {
              if (socket == close->id) socket = 0;
            } else if (auto* req = std::get_if<t::Req>(&m)) {
              send(t::Res{req->id, 404, {}, std::nullopt, std::nullopt});
            }
          }
        }
        if (socket == 0 || end_sent) continue;
        if (sent < relay_flood_megabytes() << 20) {
          send(t::WsMsg{socket, std::nullopt, b64});
          sent += chunk.size();
        } else {
          send(t::WsMsg{socket, std::nullopt, end_b64});
          end_sent = true;
        }
      }
    };
  }
};

// Reads the relayed flood to its end mark, opening the socket again at once whenever it closes;
// `take` gets each message's bytes while they are still held against the socket's budget.
template <class Take>
void read_relayed_flood(benchmark::State& state, Take take) {
  std::size_t before = 0, peak = 0, reopened = 0;
  for (auto _ : state) {
    RelayFloodHost host;
    auto client = remote::connection::build_api_client({}, host.record());
    before = resident_now();
    peak = before;
    const auto started = std::chrono::steady_clock::now();
    std::string tail;
    std::size_t messages = 0;
    bool done = false;
    while (!done) {
      auto [tx, rx] = api::shell_socket::open(api::client::pane_shell_attach_path(client, "flood", 240, 70),
                                              api::shell_socket::detached_threads());
      for (;;) {
        auto e = rx.recv();
        if (!e) break;
        auto* d = std::get_if<api::shell_socket::ShellEvent::Data>(&e->event);
        if (!d) {
          const auto& ended = std::get<api::shell_socket::ShellEvent::Ended>(e->event);
          if (ended.final) {
            state.SkipWithError(("the socket ended: " + ended.reason).c_str());
            return;
          }
          ++reopened;
          break;
        }
        take(d->bytes);
        if (++messages % 16 == 0) peak = std::max(peak, resident_now());
        tail += d->bytes.substr(d->bytes.size() - std::min<std::size_t>(d->bytes.size(), 64));
        if (tail.find(kHostileEnd) != std::string::npos) {
          done = true;
          break;
        }
        if (tail.size() > 128) tail.erase(0, tail.size() - 128);
      }
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  }
  state.counters["peak_MB_over_start"] = static_cast<double>(peak - std::min(before, peak)) / (1 << 20);
  state.counters["peak_resident_MB"] = static_cast<double>(peak) / (1 << 20);
  state.counters["flood_MB"] = static_cast<double>(relay_flood_megabytes());
  state.counters["reopened"] = static_cast<double>(reopened);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * (relay_flood_megabytes() << 20)));
}

void BM_RelayedFloodThroughTheCore(benchmark::State& state) {
  term::Term term({}, 240, 70);
  read_relayed_flood(state, [&](const std::string& bytes) { term.feed(bytes); });
  state.counters["history_lines"] = static_cast<double>(term.history_size());
}
BENCHMARK(BM_RelayedFloodThroughTheCore)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The baseline: the same relayed flood, each message dropped as it comes.
void BM_RelayedFloodReadAndDropped(benchmark::State& state) {
  read_relayed_flood(state, [](const std::string& bytes) { benchmark::DoNotOptimize(bytes.data()); });
}
BENCHMARK(BM_RelayedFloodReadAndDropped)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- The relay's share -----------------------------------------------------------------------

// The flood file in the pieces a pty read gives the host (up to 64 KiB).
std::vector<std::string> flood_pieces() {
  std::ifstream in(flood_file(), std::ios::binary);
  std::vector<std::string> pieces;
  std::mt19937 rng(3);
  for (;;) {
    std::string piece(4096 + rng() % (60 * 1024), '\0');
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    piece.resize(static_cast<std::size_t>(in.gcount()));
    if (piece.empty()) break;
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

std::size_t total_size(const std::vector<std::string>& pieces) {
  std::size_t n = 0;
  for (const auto& p : pieces) n += p.size();
  return n;
}

void BM_RelayTunnelPath(benchmark::State& state) {
  const auto pieces = flood_pieces();
  remote::relay::CipherState host_send, client_recv;
  host_send.k = client_recv.k = *remote::relay::random_key();
  host_send.has_key = client_recv.has_key = true;
  remote::relay::RelayLink link;
  auto [tx, rx] = core::channel<remote::relay::SocketEvent>();
  link.pending.emplace(7, remote::relay::PendingEntry{tx, nullptr});
  remote::tunnel::TunnelBuffer buffer;
  std::size_t delivered = 0;
  for (auto _ : state) {
    for (const auto& piece : pieces) {
      // The host: its terminal's output as one tunnel message, cut into sealed Noise messages.
      auto frame = remote::tunnel::encode_message(remote::tunnel::WsMsg{7, std::nullopt, core::base64_encode(piece)});
      const std::string_view bytes = *frame;
      for (std::size_t at = 0; at < bytes.size(); at += remote::relay::kMaxPlaintext) {
        auto sealed = remote::relay::seal_transport(host_send, bytes.substr(at, std::min(remote::relay::kMaxPlaintext, bytes.size() - at)));
        // The client: open, read the tunnel messages, hand them to the socket's events.
        auto plain = remote::relay::open_transport(client_recv, *sealed);
        auto messages = remote::tunnel::feed(buffer, *plain);
        for (auto& m : *messages) (void)remote::relay::route_incoming(link, std::move(m));
      }
      while (auto e = rx.try_recv()) {
        if (auto* b = std::get_if<remote::relay::SocketEvent::Binary>(&e->event)) delivered += b->bytes.size();
      }
    }
  }
  if (delivered != state.iterations() * total_size(pieces)) state.SkipWithError("bytes lost on the way");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total_size(pieces)));
}
BENCHMARK(BM_RelayTunnelPath)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: one ChaCha20-Poly1305 pass over the same bytes, cut as the relay cuts them.
void BM_RawCipherPass(benchmark::State& state) {
  if (sodium_init() < 0) state.SkipWithError("sodium");
  const auto pieces = flood_pieces();
  std::string out(remote::relay::kMaxMessage, '\0');
  unsigned char key[32] = {1};
  unsigned char nonce[12] = {0};
  for (auto _ : state) {
    for (const auto& piece : pieces) {
      for (std::size_t at = 0; at < piece.size(); at += remote::relay::kMaxPlaintext) {
        const std::size_t n = std::min(remote::relay::kMaxPlaintext, piece.size() - at);
        unsigned long long len = 0;
        crypto_aead_chacha20poly1305_ietf_encrypt(reinterpret_cast<unsigned char*>(out.data()), &len,
                                                  reinterpret_cast<const unsigned char*>(piece.data() + at), n,
                                                  nullptr, 0, nullptr, nonce, key);
        benchmark::DoNotOptimize(out.data());
      }
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total_size(pieces)));
}
BENCHMARK(BM_RawCipherPass)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Typing and memory ------------------------------------------------------------------------

// A key press on the window to its input message queued for the host's terminal: the UI
// thread's share of typing (the goal is under 0.5 ms).
void BM_TypingKeyToSocket(benchmark::State& state) {
  HostRig rig;
  auto [window, view] = rig.t.open<TerminalView>({1440, 900}, [&](ui::Context<TerminalView>& cx) {
    auto client = views::host_api(cx.app());
    return TerminalView([client](std::uint16_t c, std::uint16_t r) { return api::client::pane_shell_attach_path(client, "typing", c, r); }, cx);
  });
  window.draw();
  const auto& v = rig.t.app().read(view);
  for (int i = 0; i < 2000 && !(v.attached() && v.resume_point()); ++i) {
    rig.t.run_for(5ms);
    window.draw_if_dirty();
  }
  if (!v.attached()) {
    state.SkipWithError("the terminal did not attach");
    return;
  }
  window.window().focus(v.focus_handle());
  for (auto _ : state) window.type("a");
  // Let the shell's echo come back and be painted, so the next run starts quiet.
  rig.t.run_for(50ms);
  window.draw_if_dirty();
}
BENCHMARK(BM_TypingKeyToSocket)->Unit(benchmark::kMicrosecond);

// The echo of a typed character painted: from the key press on the window, through the host's
// shell and back over the terminal socket, to the end of the frame that shows it. Beside it the
// same echo read from a bare socket; the difference is the view's share from the byte arriving
// to the painted frame (the goal is within one frame, 16.7 ms).
bool attach_for_typing(HostRig& rig, ui::harness::TestWindow& window, const TerminalView& v) {
  for (int i = 0; i < 2000 && !(v.attached() && v.resume_point()); ++i) {
    rig.t.run_for(5ms);
    window.draw_if_dirty();
  }
  // Let the prompt come and settle.
  for (int i = 0; i < 200 && v.term()->cursor_point().column == 0; ++i) rig.t.run_for(5ms);
  rig.t.run_for(100ms);
  return v.attached();
}

void BM_EchoPainted(benchmark::State& state) {
  HostRig rig;
  auto [window, view] = rig.t.open<TerminalView>({1440, 900}, [&](ui::Context<TerminalView>& cx) {
    auto client = views::host_api(cx.app());
    return TerminalView([client](std::uint16_t c, std::uint16_t r) { return api::client::pane_shell_attach_path(client, "echo", c, r); }, cx);
  });
  window.draw();
  const auto& v = rig.t.app().read(view);
  if (!attach_for_typing(rig, window, v)) {
    state.SkipWithError("the terminal did not attach");
    return;
  }
  window.window().focus(v.focus_handle());
  auto& platform = rig.t.app().platform();
  bench_support::Presenter screen;
  // Waits, drawing and painting each frame as soon as one is due, until the cursor stands at
  // `column`.
  auto painted_at = [&](std::size_t column) {
    const auto limit = std::chrono::steady_clock::now() + 5s;
    while (v.term()->cursor_point().column != column && std::chrono::steady_clock::now() < limit) {
      platform.run_pending(1ms);
      if (window.draw_if_dirty()) screen.present(window.window());
    }
    return v.term()->cursor_point().column == column;
  };
  double worst = 0;
  for (auto _ : state) {
    const std::size_t column = v.term()->cursor_point().column;
    const auto started = std::chrono::steady_clock::now();
    window.type("x");
    if (!painted_at(column + 1)) {
      state.SkipWithError("no echo");
      return;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    worst = std::max(worst, ms);
    state.SetIterationTime(ms / 1000);
    // Rubbed out again, untimed, so that the line never wraps.
    state.PauseTiming();
    window.key("backspace");
    (void)painted_at(column);
    state.ResumeTiming();
  }
  state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_EchoPainted)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

// The baseline: the same echo read from a bare terminal socket, nothing fed or painted.
void BM_EchoOnABareSocket(benchmark::State& state) {
  HostRig rig;
  auto client = views::host_api(rig.t.app());
  auto [tx, rx] = api::shell_socket::open(api::client::pane_shell_attach_path(client, "echo-bare", 200, 60),
                                          api::shell_socket::detached_threads());
  // The prompt first.
  (void)rx.recv();
  std::this_thread::sleep_for(200ms);
  while (rx.try_recv()) {
  }
  auto wait_for = [&](char c) {
    for (;;) {
      auto e = rx.recv();
      if (!e) return false;
      auto* d = std::get_if<api::shell_socket::ShellEvent::Data>(&e->event);
      if (!d) return false;
      if (d->bytes.find(c) != std::string::npos) return true;
    }
  };
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    (void)tx.send(R"({"type":"input","data":"x"})");
    if (!wait_for('x')) {
      state.SkipWithError("no echo");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    state.PauseTiming();
    (void)tx.send(R"({"type":"input","data":""})");
    (void)wait_for('\b');
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EchoOnABareSocket)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

std::size_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Ten terminal cores with 10,000 lines of scroll-back each: the memory they hold, as the resident
// memory they add to a child process whose freed memory was handed back first (the goal is under
// 120 MB). In this process the figure would hang on what ran before: the floods leave freed
// memory resident that the cores then take without growing the process at all.
void BM_TenTerminalsOfFullScrollback(benchmark::State& state) {
  std::string lines;
  std::mt19937 rng(5);
  for (int i = 0; i < 10'100; ++i) {
    lines += "\x1b[38;5;" + std::to_string(rng() % 256) + "mline " + std::to_string(i) + "\x1b[0m ";
    lines += std::string(20 + rng() % 50, static_cast<char>('a' + rng() % 26));
    lines += "\r\n";
  }
  double megabytes = 0;
  for (auto _ : state) {
    int fds[2];
    if (pipe(fds) != 0) {
      state.SkipWithError("no pipe");
      return;
    }
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      malloc_trim(0);
      const std::size_t before = resident_bytes();
      std::vector<std::unique_ptr<term::Term>> terms;
      for (int i = 0; i < 10; ++i) {
        terms.push_back(std::make_unique<term::Term>(term::Config{}, 80, 24));
        terms.back()->feed(lines);
      }
      const double mb = static_cast<double>(resident_bytes() - std::min(before, resident_bytes())) / (1 << 20);
      (void)!write(fds[1], &mb, sizeof mb);
      _exit(0);
    }
    close(fds[1]);
    if (pid < 0 || read(fds[0], &megabytes, sizeof megabytes) != static_cast<ssize_t>(sizeof megabytes)) megabytes = 0;
    close(fds[0]);
    if (pid > 0) waitpid(pid, nullptr, 0);
  }
  state.counters["MB"] = megabytes;
}
BENCHMARK(BM_TenTerminalsOfFullScrollback)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- Scroll-back beside a terminal multiplexer --------------------------------------------------

constexpr std::size_t kScrollbackCols = 80;
constexpr std::size_t kScrollbackRows = 24;
constexpr std::size_t kScrollbackLines = 10'000;

// Resident KiB of a process, from /proc (the multiplexer's server).
std::size_t resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  std::size_t kib = 0;
  while (status >> key) {
    if (key == "VmRSS:") {
      status >> kib;
      return kib;
    }
    std::getline(status, key);
  }
  return 0;
}

// Runs a program (found on PATH) with these arguments, no shell between; its standard output
// and whether it exited with 0. A program that leaves a daemon behind (which would hold the
// output open) runs with its output thrown away.
std::optional<std::string> run_program(const std::vector<std::string>& args, bool capture = true) {
  int out[2];
  if (pipe(out) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (capture) {
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buf[4096];
  for (ssize_t n; spawned == 0 && (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  close(out[0]);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

// The flood as a terminal receives it after the pty: every "\n" as "\r\n".
template <class Feed>
void feed_flood(const fs::path& file, Feed&& feed) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> buf(65536);
  std::string chunk;
  while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0) {
    chunk.clear();
    for (std::streamsize i = 0; i < in.gcount(); ++i) {
      if (buf[static_cast<std::size_t>(i)] == '\n') chunk += '\r';
      chunk += buf[static_cast<std::size_t>(i)];
    }
    feed(std::string_view(chunk));
  }
}

// KiB a scroll-back line for one core fed the flood: in a child process, so that its resident
// memory counts only what the core holds (freed memory handed back first).
double core_kib_per_line(const fs::path& file) {
  int fds[2];
  if (pipe(fds) != 0) return 0;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    malloc_trim(0);
    const std::size_t before = resident_bytes();
    term::Config config;
    config.scrolling_history = kScrollbackLines;
    term::Term core(config, kScrollbackCols, kScrollbackRows);
    feed_flood(file, [&](std::string_view bytes) { core.feed(bytes); });
    malloc_trim(0);  // the feeding's own buffers
    const double kib = static_cast<double>(resident_bytes() - std::min(before, resident_bytes())) / 1024.0 /
                       static_cast<double>(std::max<std::size_t>(core.history_size(), 1));
    (void)!write(fds[1], &kib, sizeof kib);
    _exit(0);
  }
  close(fds[1]);
  double kib = 0;
  if (read(fds[0], &kib, sizeof kib) != static_cast<ssize_t>(sizeof kib)) kib = 0;
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  return kib;
}

// KiB a scroll-back line for the multiplexer: its server's resident memory after the flood was
// printed into a pane of the same size and history limit, over the server's before the flood.
std::optional<double> multiplexer_kib_per_line(const fs::path& file, std::string& why) {
  const std::string socket = "vasdel-bench-" + std::to_string(getpid());
  const fs::path conf = fs::temp_directory_path() / (socket + ".conf");
  {
    std::ofstream out(conf);
    out << "set -g history-limit " << kScrollbackLines << "\nset -g status off\n";
  }
  auto quoted = [](const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  };
  const std::string mark = "vasdel-scrollback-done";
  // The pane waits for the word to start, so that the server is measured with its pane first.
  const std::string pane = "tmux -L " + socket + " wait-for go; cat " + quoted(file.string()) + "; echo " + mark + "; exec sleep 100000";
  auto tmux = [&](std::vector<std::string> args, bool capture = true) {
    args.insert(args.begin(), {"tmux", "-L", socket});
    return run_program(args, capture);
  };
  std::optional<double> result;
  if (!tmux({"-f", conf.string(), "new-session", "-d", "-x", std::to_string(kScrollbackCols), "-y", std::to_string(kScrollbackRows), pane},
            false)) {
    why = "the multiplexer (tmux) did not start";
  } else if (auto pid_text = tmux({"display-message", "-p", "#{pid}"}); !pid_text) {
    why = "no server process";
  } else {
    const pid_t server = static_cast<pid_t>(std::atol(pid_text->c_str()));
    const std::size_t before = resident_kib(server);
    tmux({"wait-for", "-S", "go"}, false);
    // Done once the mark printed after the flood shows on the pane.
    for (;;) {
      auto shown = tmux({"capture-pane", "-p"});
      if (!shown) break;
      if (shown->find(mark) != std::string::npos) break;
      std::this_thread::sleep_for(50ms);
    }
    const std::size_t after = resident_kib(server);
    const auto lines = tmux({"display-message", "-p", "#{history_size}"});
    const double kept = lines ? std::atof(lines->c_str()) : 0;
    if (kept > 0) result = static_cast<double>(after - std::min(before, after)) / kept;
  }
  tmux({"kill-server"}, false);
  fs::remove(conf);
  return result;
}

// Each iteration measures both, the core first.
void BM_ScrollbackBesideMultiplexer(benchmark::State& state) {
  const fs::path file = flood_file();
  if (!run_program({"tmux", "-V"})) {
    state.SkipWithError("no terminal multiplexer (tmux) installed to compare with");
    return;
  }
  double core = 0;
  double multiplexer = 0;
  for (auto _ : state) {
    core = core_kib_per_line(file);
    std::string why;
    const auto m = multiplexer_kib_per_line(file, why);
    if (!m) {
      state.SkipWithError(why.c_str());
      return;
    }
    multiplexer = *m;
  }
  state.counters["core_KiB_per_line"] = core;
  state.counters["tmux_KiB_per_line"] = multiplexer;
  state.counters["ratio"] = multiplexer > 0 ? core / multiplexer : 0;
}
BENCHMARK(BM_ScrollbackBesideMultiplexer)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
