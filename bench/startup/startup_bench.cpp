// Start-up of the client: the time from exec to its first frame painted and handed to the
// display, beside the smallest Qt program that opens an empty window, started the same way in
// the same run and timed to the same point; the memory the running client holds once idle, and
// after a scripted run of use (five minutes, or --memory_run_s=N seconds), beside the empty
// window's; a key typed in a terminal pane to its echo on the screen; and the shipping and pull
// requests pages' frames at a hundred times the sample's records beside the sample's own.
// Runs under a virtual display of its own (xvfb-run).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A started program whose standard error (or, for `read_fd` STDOUT_FILENO, output) is read line
// by line.
class Child {
 public:
  Child(const std::string& path, const std::vector<std::string>& extra_env,
        const std::vector<std::string>& args = {}, int read_fd = STDERR_FILENO) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
    for (const auto& e : extra_env) env_text.push_back(e);
    std::vector<char*> envp;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> arg_text = {path};
    for (const auto& a : args) arg_text.push_back(a);
    std::vector<char*> argv;
    for (auto& a : arg_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], read_fd);
    posix_spawn_file_actions_addopen(&actions, read_fd == STDOUT_FILENO ? STDERR_FILENO : STDOUT_FILENO,
                                     "/dev/null", O_WRONLY, 0);
    started_ = Clock::now();
    if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    read_fd_ = fds[0];
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (read_fd_ >= 0) close(read_fd_);
  }

  pid_t pid() const { return pid_; }

  // The processor time its threads have run so far, in milliseconds (the scheduler's count, in
  // nanoseconds, of every thread still alive). Under a loaded machine it moves far less than the
  // time from exec does.
  double cpu_ms() const {
    double ns = 0;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid_) + "/task", ec)) {
      std::ifstream in(task.path() / "schedstat");
      double run = 0;
      if (in >> run) ns += run;
    }
    return ns / 1e6;
  }
  // The same for its main thread alone, the one that draws and paints the window.
  double main_thread_cpu_ms() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/schedstat");
    double run = 0;
    return in >> run ? run / 1e6 : 0;
  }
  // The line `wait_for_line` found.
  const std::string& last_line() const { return last_line_; }
  // When the bench read the output that held it.
  Clock::time_point last_seen() const { return seen_; }

  // When each line beginning with `prefix` was read, until no line at all came for `quiet` (or
  // `limit` passed, or the program ended); the lines themselves into `lines` when given.
  // With `cpu`, the main thread's processor time as each line was read.
  std::vector<Clock::time_point> lines_until_quiet(std::string_view prefix, std::chrono::milliseconds quiet,
                                                   std::chrono::milliseconds limit,
                                                   std::vector<std::string>* lines = nullptr,
                                                   std::vector<double>* cpu = nullptr) {
    std::vector<Clock::time_point> seen;
    const auto deadline = Clock::now() + limit;
    for (;;) {
      for (auto nl = buffer_.find('\n'); nl != std::string::npos; nl = buffer_.find('\n')) {
        if (std::string_view(buffer_).substr(0, nl).starts_with(prefix)) {
          seen.push_back(seen_);
          if (lines) lines->push_back(buffer_.substr(0, nl));
          if (cpu) cpu->push_back(main_thread_cpu_ms());
        }
        buffer_.erase(0, nl + 1);
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0 || pid_ <= 0) return seen;
      pollfd p{read_fd_, POLLIN, 0};
      const int ready = poll(&p, 1, static_cast<int>(std::min(left, quiet).count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return seen;
      char chunk[4096];
      const ssize_t n = read(read_fd_, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      seen_ = Clock::now();
      if (n <= 0) return seen;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  // Milliseconds from the spawn to the first line that begins with `prefix`; none when the
  // program ends or stays silent for `limit`.
  std::optional<double> wait_for_line(std::string_view prefix, std::chrono::milliseconds limit) {
    return wait_for([prefix](const std::string& line) { return line.starts_with(prefix); }, limit);
  }
  // The same for the first line that holds `text` anywhere.
  std::optional<double> wait_for_line_with(std::string_view text, std::chrono::milliseconds limit) {
    return wait_for([text](const std::string& line) { return line.find(text) != std::string::npos; }, limit);
  }

  // Until `match` is true of a line (it may count lines of several kinds, in any order).
  template <typename Match>
  std::optional<double> wait_for(const Match& match, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
      for (auto nl = buffer_.find('\n'); nl != std::string::npos; nl = buffer_.find('\n')) {
        const std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        if (match(line)) {
          last_line_ = line;
          return std::chrono::duration<double, std::milli>(seen_ - started_).count();
        }
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0 || pid_ <= 0) return std::nullopt;
      pollfd p{read_fd_, POLLIN, 0};
      const int ready = poll(&p, 1, static_cast<int>(left));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return std::nullopt;
      char chunk[4096];
      const ssize_t n = read(read_fd_, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      seen_ = Clock::now();
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

 private:
  pid_t pid_ = -1;
  int read_fd_ = -1;
  Clock::time_point started_, seen_;
  std::string buffer_;
  std::string last_line_;
};

// A data folder of its own, so the client starts as on a fresh machine every time: one per
// launch.
struct Scratch {
  fs::path dir;
  // `returning`: the first run's welcome was seen before (its marker beside the app's state), so
  // the window opens on the pages, as for every start after the first.
  explicit Scratch(bool returning = false) {
    static int launches = 0;
    dir = fs::temp_directory_path() /
          ("vasdel-startup-bench-" + std::to_string(getpid()) + "-" + std::to_string(++launches));
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (returning) {
      fs::create_directories(dir / "vasdel");
      std::ofstream(dir / "vasdel" / "vasdel-bench.onboarded") << "1\n";
    }
  }
  ~Scratch() { fs::remove_all(dir); }
  std::vector<std::string> client_env() const {
    return {"KT_APP_ID=vasdel-bench", "KT_TIMING=1", "XDG_DATA_HOME=" + dir.string(), "XDG_RUNTIME_DIR=" + dir.string()};
  }
};

constexpr auto kLimit = std::chrono::milliseconds(20000);

// The pipe the client's automation driver reads its commands from (KT_DRIVER), in a scratch
// folder. Held open for reading and writing: opening it never waits for the client, and the
// client never reads the pipe's end.
class Driver {
 public:
  explicit Driver(const fs::path& dir) : path_(dir / "driver") {
    if (::mkfifo(path_.c_str(), 0600) == 0) fd_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
  }
  ~Driver() {
    if (fd_ >= 0) ::close(fd_);
  }
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;
  bool ok() const { return fd_ >= 0; }
  std::string env() const { return "KT_DRIVER=" + path_.string(); }
  // Command lines, one a line.
  void send(std::string_view lines) {
    std::string text(lines);
    text += '\n';
    for (std::size_t at = 0; at < text.size();) {
      const ssize_t n = ::write(fd_, text.data() + at, text.size() - at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      at += static_cast<std::size_t>(n);
    }
  }

 private:
  fs::path path_;
  int fd_ = -1;
};

// The client started: this build's, or another build's named by VASDEL_STARTUP_BENCH_CLIENT
// (an earlier commit's, to time a change against the same empty window).
std::string client_path() {
  const char* other = std::getenv("VASDEL_STARTUP_BENCH_CLIENT");
  return other != nullptr && *other != '\0' ? std::string(other) : std::string(VASDEL_CLIENT);
}

// Milliseconds from the spawn to the client's first-frame line, and what the client's own clock
// read on that line.
struct ClientFrame {
  double ms = 0;
  double own_ms = 0;
  double cpu_ms = 0;
};

std::optional<ClientFrame> client_first_frame() {
  const Scratch scratch;
  Child c(client_path(), scratch.client_env());
  constexpr std::string_view prefix = "TIMING first_frame_ms=";
  const auto ms = c.wait_for_line(prefix, kLimit);
  if (!ms) return std::nullopt;
  return ClientFrame{*ms, std::atof(c.last_line().c_str() + prefix.size()), c.cpu_ms()};
}

// The sample host (the records `make run` shows), started once for every run that needs it; its
// first line of output is the address it listens at.
class SampleHost {
 public:
  explicit SampleHost(std::vector<std::string> args = {"--seed", VASDEL_SAMPLE_SEED, "--recent"})
      : process_(VASDEL_TEST_HOST, {}, std::move(args), STDOUT_FILENO) {
    if (process_.wait_for_line("http", std::chrono::milliseconds(120000))) url_ = process_.last_line();
  }
  const std::string& url() const { return url_; }

 private:
  Child process_;
  std::string url_;
};

// The sample host the runs share, started by the first run that needs it.
const SampleHost& sample_host() {
  static const SampleHost host;
  return host;
}

std::vector<std::string> env_for(const Scratch& scratch, const SampleHost& host) {
  auto env = scratch.client_env();
  env.push_back("VASDEL_URL=" + host.url());
  return env;
}

// A client driven through the pipe that reports every frame at its hand-over to the display;
// `place` names where the window opens ("KT_SPACE=…", "KT_WORKSPACE=…"), or nothing.
std::vector<std::string> driven_frames_env(const Scratch& scratch, const SampleHost& host, const Driver& driver,
                                           std::string_view place = {}) {
  auto env = env_for(scratch, host);
  if (!place.empty()) env.emplace_back(place);
  env.push_back("KT_FRAMES=1");
  env.push_back("KT_FRAMES_PRESENTED=1");
  env.push_back(driver.env());
  return env;
}

// Milliseconds from the spawn to a frame, and the processor time spent until then.
struct Frame {
  double ms = 0;
  double cpu_ms = 0;
};

std::optional<Frame> frame_of(Child& c, std::string_view line, std::chrono::milliseconds limit) {
  const auto ms = c.wait_for_line(line, limit);
  if (!ms) return std::nullopt;
  return Frame{*ms, c.cpu_ms()};
}

// The first frame that shows the sample host's spaces.
std::optional<Frame> client_data_frame(const SampleHost& host, bool returning = false) {
  const Scratch scratch(returning);
  Child c(client_path(), env_for(scratch, host));
  return frame_of(c, "TIMING data_frame_ms=", kLimit);
}

std::optional<Frame> empty_window_first_frame() {
  Child c(VASDEL_EMPTY_WINDOW, {});
  return frame_of(c, "PAINTED", kLimit);
}

void BM_EmptyQtWindowFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    const auto frame = empty_window_first_frame();
    if (!frame) {
      state.SkipWithError("the empty window painted nothing");
      return;
    }
    state.SetIterationTime(frame->ms / 1000.0);
  }
}

// Each repetition starts the client and the baseline back to back, so the ratio compares two
// starts under the same load.
void BM_ClientFirstFrame(benchmark::State& state) {
  double client_total = 0, baseline_total = 0, own_short = 0, client_cpu = 0, baseline_cpu = 0;
  for (auto _ : state) {
    const auto client = client_first_frame();
    const auto baseline = empty_window_first_frame();
    if (!client || !baseline) {
      state.SkipWithError("no first frame");
      return;
    }
    client_total += client->ms;
    baseline_total += baseline->ms;
    client_cpu += client->cpu_ms;
    baseline_cpu += baseline->cpu_ms;
    own_short += client->ms - client->own_ms;
    state.SetIterationTime(client->ms / 1000.0);
  }
  state.counters["vs_empty_qt"] = client_total / baseline_total;
  // The same for the processor time both spent until then.
  state.counters["cpu_vs_empty_qt"] = client_cpu / baseline_cpu;
  // How much less the client's own clock says than the time from exec (reading the line and the
  // clock's tick of 10 ms aside, it starts with the process).
  state.counters["own_clock_short_ms"] = own_short / static_cast<double>(state.iterations());
  state.counters["goal_ms"] = 250;
}

// The same beside the first frame that shows the sample host's data: the host answers from its
// own process, started once before the runs. A fresh data folder opens on the first run's
// welcome, which covers the window; with `state.range(0)` the welcome was seen before and the
// frame shows the sidebar and the home page with the data.
void BM_ClientFirstFrameWithData(benchmark::State& state) {
  const SampleHost& host = sample_host();
  const bool returning = state.range(0) != 0;
  if (host.url().empty()) {
    state.SkipWithError("the sample host did not start");
    return;
  }
  double client_total = 0, baseline_total = 0, client_cpu = 0, baseline_cpu = 0;
  for (auto _ : state) {
    const auto client = client_data_frame(host, returning);
    const auto baseline = empty_window_first_frame();
    if (!client || !baseline) {
      state.SkipWithError("no frame with data");
      return;
    }
    client_total += client->ms;
    baseline_total += baseline->ms;
    client_cpu += client->cpu_ms;
    baseline_cpu += baseline->cpu_ms;
    state.SetIterationTime(client->ms / 1000.0);
  }
  state.counters["vs_empty_qt"] = client_total / baseline_total;
  state.counters["cpu_vs_empty_qt"] = client_cpu / baseline_cpu;
}

// The resident and proportional set of a process, in MiB, from the kernel's summary.
std::pair<double, double> rss_pss_mib(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  double rss = 0, pss = 0;
  // After a header line naming the range: "Rss:   123456 kB", "Pss:  ...".
  for (std::string line; std::getline(in, line);) {
    const double kb = std::atof(line.c_str() + std::min(line.size(), line.find(':') + 1));
    if (line.starts_with("Rss:")) rss = kb / 1024.0;
    if (line.starts_with("Pss:")) pss = kb / 1024.0;
  }
  return {rss, pss};
}

// The resident part of a process's own program file (its code and read-only data), in MiB: the
// pages the kernel mapped for the code that ran, and those around them it mapped with them.
double own_program_rss_mib(pid_t pid) {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
  if (ec) return 0;
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
  double kb = 0;
  bool own = false;
  for (std::string line; std::getline(in, line);) {
    // A range's header: "start-end perms offset dev inode   path"; its fields follow, one a line.
    if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < line.find(' ')) {
      const auto slash = line.find('/');
      own = slash != std::string::npos && line.substr(slash) == exe.string();
    } else if (own && line.starts_with("Rss:")) {
      kb += std::atof(line.c_str() + 4);
    }
  }
  return kb / 1024.0;
}

// The client's and the empty window's memory as they are now, under counters named from `prefix`.
void count_memory(benchmark::State& state, const Child& client, const Child& baseline, const std::string& prefix) {
  const auto [rss, pss] = rss_pss_mib(client.pid());
  const auto [qt_rss, qt_pss] = rss_pss_mib(baseline.pid());
  state.counters[prefix + "client_rss_MiB"] = rss;
  state.counters[prefix + "client_pss_MiB"] = pss;
  state.counters[prefix + "empty_qt_rss_MiB"] = qt_rss;
  state.counters[prefix + "empty_qt_pss_MiB"] = qt_pss;
  state.counters[prefix + "rss_vs_empty_qt"] = rss / qt_rss;
}

// Once the empty window has painted too: both memories two seconds on, the client's own code
// among them, again once the client says it has gone quiet (when it does within the limit), and
// five seconds after that.
// False, the run marked failed, when the empty window never painted.
bool count_idle_memory(benchmark::State& state, Child& client, Child& baseline) {
  if (!baseline.wait_for_line("PAINTED", kLimit)) {
    state.SkipWithError("the empty window painted nothing");
    return false;
  }
  std::this_thread::sleep_for(std::chrono::seconds(2));
  count_memory(state, client, baseline, "");
  state.counters["client_own_code_MiB"] = own_program_rss_mib(client.pid());
  if (client.wait_for_line("TIMING quiet", kLimit)) {
    count_memory(state, client, baseline, "quiet_");
    // The window lets go of the code pages its start ran as it goes quiet; what it runs while
    // idle maps some of them again over the next seconds.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    count_memory(state, client, baseline, "settled_");
    state.counters["settled_client_own_code_MiB"] = own_program_rss_mib(client.pid());
  }
  return true;
}

// What the client holds once it has painted and gone idle, beside the empty window: two seconds
// after its first frame, again once it says it has gone quiet (a first run's welcome animates
// for its first second or two, and the window lets go of its repaint picture and trims its heap
// two seconds after its last paint), and once settled after that.
void BM_IdleMemory(benchmark::State& state) {
  for (auto _ : state) {
    const Scratch scratch;
    Child client(client_path(), scratch.client_env());
    Child baseline(VASDEL_EMPTY_WINDOW, {});
    if (!client.wait_for_line("TIMING first_frame_ms=", kLimit)) {
      state.SkipWithError("the client painted nothing");
      return;
    }
    if (!count_idle_memory(state, client, baseline)) return;
    state.SetIterationTime(1);
  }
}

// A returning user's window on the workbench of a space whose tab shows two terminals side by
// side (an agent's and a plain shell, both live on the sample host), beside the empty window at
// the same moment: two seconds after both terminals attached, as the idle window above, again
// once the client says it has gone quiet, and once settled after that.
void BM_IdleMemoryWorkbenchTwoTerminals(benchmark::State& state) {
  const SampleHost& host = sample_host();
  if (host.url().empty()) {
    state.SkipWithError("the sample host did not start");
    return;
  }
  for (auto _ : state) {
    const Scratch scratch(true);
    auto env = env_for(scratch, host);
    env.push_back("KT_SPACE=w-acme-infra-k8s-upgrade");
    Child client(client_path(), env);
    Child baseline(VASDEL_EMPTY_WINDOW, {});
    // The data frame, and each terminal's attach (the host's header with the terminal's size) on
    // the start's trace, in whichever order they come.
    bool data = false;
    int attached = 0;
    const auto seen = client.wait_for(
        [&](const std::string& line) {
          data = data || line.starts_with("TIMING data_frame_ms=");
          attached += line.find(" attach header:") != std::string::npos ? 1 : 0;
          return data && attached >= 2;
        },
        kLimit);
    if (!seen) {
      state.SkipWithError(data ? "the two terminals did not attach" : "the client showed no data");
      return;
    }
    if (!count_idle_memory(state, client, baseline)) return;
    state.counters["goal_rss_vs_empty_qt"] = 1.6;
    state.SetIterationTime(1);
  }
}

// The client against a host whose longest list holds 100,000 entries (tabs; 50,000
// conversations and 15,000 spaces beside them), once it shows them and has gone idle, beside
// the empty window.
void BM_MemoryWithHundredThousandEntryLists(benchmark::State& state) {
  const SampleHost host({"--stress-scale", "50"});
  if (host.url().empty()) {
    state.SkipWithError("the stress host did not start");
    return;
  }
  for (auto _ : state) {
    const Scratch scratch;
    Child client(client_path(), env_for(scratch, host));
    Child baseline(VASDEL_EMPTY_WINDOW, {});
    if (!client.wait_for_line("TIMING data_frame_ms=", std::chrono::milliseconds(120000))) {
      state.SkipWithError("the client showed no data");
      return;
    }
    if (!baseline.wait_for_line("PAINTED", kLimit)) {
      state.SkipWithError("the empty window painted nothing");
      return;
    }
    // The lists the sidebar's loops fetch after the first frame.
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const auto [rss, pss] = rss_pss_mib(client.pid());
    const auto [qt_rss, qt_pss] = rss_pss_mib(baseline.pid());
    state.counters["client_rss_MiB"] = rss;
    state.counters["client_pss_MiB"] = pss;
    state.counters["empty_qt_rss_MiB"] = qt_rss;
    state.counters["goal_MiB"] = 300;
    state.SetIterationTime(1);
  }
}

// Resident, proportional and private memory of a process, in MiB, from the kernel's summary.
struct Memory {
  double rss = 0, pss = 0, private_mib = 0;
};

Memory memory_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  Memory m;
  for (std::string line; std::getline(in, line);) {
    const double mib = std::atof(line.c_str() + std::min(line.size(), line.find(':') + 1)) / 1024.0;
    if (line.starts_with("Rss:")) m.rss = mib;
    if (line.starts_with("Pss:")) m.pss = mib;
    if (line.starts_with("Private_Clean:") || line.starts_with("Private_Dirty:")) m.private_mib += mib;
  }
  return m;
}

// A process's private memory by what holds it, in MiB: its own program's pages (code and
// read-only data), the main heap, the other anonymous ranges (the other threads' heaps, their
// stacks, the element slabs, the pictures kept off the heap), and the shared libraries' private
// pages (their relocated data).
struct PrivateByOwner {
  double own_program = 0, heap = 0, anonymous = 0, libraries = 0;
};

PrivateByOwner private_by_owner(pid_t pid) {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
  PrivateByOwner out;
  double* into = nullptr;
  for (std::string line; std::getline(in, line);) {
    // A range's header: "start-end perms offset dev inode   path"; its fields follow, one a line.
    if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < line.find(' ')) {
      const auto slash = line.find('/');
      const auto bracket = line.find('[');
      if (slash != std::string::npos && !ec && line.substr(slash) == exe.string()) {
        into = &out.own_program;
      } else if (bracket != std::string::npos && line.substr(bracket).starts_with("[heap]")) {
        into = &out.heap;
      } else if (slash != std::string::npos) {
        into = &out.libraries;
      } else {
        const std::string_view name = bracket == std::string::npos ? std::string_view() : std::string_view(line).substr(bracket);
        into = name.empty() || name.starts_with("[stack]") || name.starts_with("[anon") ? &out.anonymous : nullptr;
      }
    } else if (into && (line.starts_with("Private_Clean:") || line.starts_with("Private_Dirty:"))) {
      *into += std::atof(line.c_str() + line.find(':') + 1) / 1024.0;
    }
  }
  return out;
}

// The page faults a process has taken so far that the kernel served without reading a file
// (freshly mapped memory touched, pages given back and taken again).
double minor_faults(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // After the command's name in parentheses: state, ppid, pgrp, session, tty, tpgid, flags, minflt.
  const auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 1));
  std::string field;
  for (int i = 0; i < 8 && fields >> field; ++i) {
  }
  return std::atof(field.c_str());
}

// The median of `values` (sorted in place); 0 when there are none.
double median(std::vector<double>& values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// How long the scripted run of use lasts: five minutes, or `--memory_run_s=N` seconds.
int memory_run_seconds = 300;

// One round of use of a returning user's window on the sample host: spaces and their pages
// visited, a terminal typed into and scrolled, the sidebar's lists scrolled, a pause. The window
// is the client's own size (1440 x 900) at the screen's top left corner or centred; the points
// clicked lie inside the page, right of the sidebar.
constexpr std::string_view kUseRound = R"(clickid tab-Spaces
wait 300
clickid tab.w-acme-web-t1
wait 800
click 700 600
type echo typed in the memory run
key enter
wait 300
scroll 700 500 -5
wait 200
scroll 700 500 5
wait 200
clickid tab-PRs
wait 500
scroll 120 400 -10
wait 300
scroll 120 400 10
wait 300
clickid tab-Run
wait 500
clickid tab-Agents
wait 500
clickid tab-Spaces
wait 300
clickid space-overview.w-acme-web
wait 800
scroll 800 500 -10
wait 300
scroll 800 500 10
wait 300
clickid row.w-acme-api
wait 500
clickid tab.w-acme-api-t1
wait 800
type ls
key enter
wait 2000)";

// The client's memory after a scripted run of use (`kUseRound` again and again for the run's
// length, then ten seconds idle), beside the empty Qt window started with it and idle as long:
// resident, proportional and private memory, each beside the empty window's at the same moment.
void BM_MemoryAfterScriptedUse(benchmark::State& state) {
  const SampleHost& host = sample_host();
  if (host.url().empty()) {
    state.SkipWithError("the sample host did not start");
    return;
  }
  for (auto _ : state) {
    const Scratch scratch(true);
    Driver driver(scratch.dir);
    if (!driver.ok()) {
      state.SkipWithError("no pipe for the driver");
      return;
    }
    auto env = env_for(scratch, host);
    env.push_back("KT_WORKSPACE=w-acme");
    env.push_back(driver.env());
    Child client(client_path(), env);
    Child baseline(VASDEL_EMPTY_WINDOW, {});
    if (!client.wait_for_line("TIMING data_frame_ms=", kLimit) || !baseline.wait_for_line("PAINTED", kLimit)) {
      state.SkipWithError("no first frame");
      return;
    }
    const auto end = Clock::now() + std::chrono::seconds(memory_run_seconds);
    int rounds = 0;
    do {
      driver.send(std::string(kUseRound) + "\nmark round " + std::to_string(rounds));
      if (!client.wait_for_line("MARK round " + std::to_string(rounds), std::chrono::milliseconds(180000))) {
        state.SkipWithError("the client stopped following the script");
        return;
      }
      ++rounds;
    } while (Clock::now() < end);
    // The idle part of the run: nothing happens for ten seconds.
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const Memory m = memory_of(client.pid());
    const Memory qt = memory_of(baseline.pid());
    state.counters["rounds"] = rounds;
    state.counters["client_rss_MiB"] = m.rss;
    state.counters["client_pss_MiB"] = m.pss;
    state.counters["client_private_MiB"] = m.private_mib;
    state.counters["empty_qt_rss_MiB"] = qt.rss;
    state.counters["empty_qt_pss_MiB"] = qt.pss;
    state.counters["empty_qt_private_MiB"] = qt.private_mib;
    state.counters["rss_vs_empty_qt"] = m.rss / qt.rss;
    state.counters["pss_vs_empty_qt"] = m.pss / qt.pss;
    state.counters["private_vs_empty_qt"] = m.private_mib / qt.private_mib;
    // Where the client's private memory is, to know what a change to it moved.
    const PrivateByOwner owners = private_by_owner(client.pid());
    state.counters["client_private_own_program_MiB"] = owners.own_program;
    state.counters["client_private_heap_MiB"] = owners.heap;
    state.counters["client_private_anonymous_MiB"] = owners.anonymous;
    state.counters["client_private_libraries_MiB"] = owners.libraries;
    state.counters["goal_rss_vs_empty_qt"] = 1.6;
    state.counters["goal_pss_vs_empty_qt"] = 2;
    state.SetIterationTime(1);
  }
}

// The processor time a returning user's idle window takes, beside the empty window's over the
// same ten seconds: nothing on it changes but the footer's turning arc while the sample host's
// queue of heavy commands has entries (each step paints only the arc's square).
void BM_IdleCpu(benchmark::State& state) {
  const SampleHost& host = sample_host();
  if (host.url().empty()) {
    state.SkipWithError("the sample host did not start");
    return;
  }
  for (auto _ : state) {
    const Scratch scratch(true);
    Child client(client_path(), env_for(scratch, host));
    Child baseline(VASDEL_EMPTY_WINDOW, {});
    if (!client.wait_for_line("TIMING data_frame_ms=", kLimit) || !baseline.wait_for_line("PAINTED", kLimit)) {
      state.SkipWithError("no first frame");
      return;
    }
    // The lists the sidebar's loops fetch after the first frame come in meanwhile.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const double client_before = client.cpu_ms(), baseline_before = baseline.cpu_ms();
    const auto from = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const double seconds = std::chrono::duration<double>(Clock::now() - from).count();
    const double client_ms = client.cpu_ms() - client_before, baseline_ms = baseline.cpu_ms() - baseline_before;
    // Percent of one core.
    state.counters["client_core_pct"] = client_ms / seconds / 10.0;
    state.counters["empty_qt_core_pct"] = baseline_ms / seconds / 10.0;
    state.SetIterationTime(1);
  }
}

// One key typed through the driver and the frames after it until the window goes quiet: the
// times the PRESENTED lines came; none when no frame showed the key.
std::vector<Clock::time_point> type_key(Child& client, Driver& driver) {
  driver.send("type x");
  // The echo's frame is the last one drawn after the key (the key may draw one of its own).
  return client.lines_until_quiet("PRESENTED ", std::chrono::milliseconds(60), std::chrono::milliseconds(2000));
}

// Keys typed before the timed ones. The window keeps the layouts of the texts it stopped drawing
// for its last 600 frames that dropped any (up to 64 KiB of their text), and a typed line drops
// one at every key: until that many have passed, each key keeps one more layout, in memory
// touched for the first time, which a window in use has long since filled. Their page faults are
// counted apart.
constexpr int kWarmKeys = 600;

// Fifty keys typed through the driver after `kWarmKeys` untimed ones and `after_warm_up` (which
// starts a fresh line), each timed from its command to the last frame handed to the display
// after it (its PRESENTED line; a terminal's key draws the shell's echo, and the key may draw a
// frame of its own first), beside the driver's own round trip sent just before it; then `after`
// is sent.
void time_keys(benchmark::State& state, Child& client, Driver& driver, std::string_view after_warm_up,
               std::string_view after) {
  std::vector<double> screen, round_trip, frames;
  const double warm_faults_before = minor_faults(client.pid());
  for (int i = 0; i < kWarmKeys; ++i) {
    if (type_key(client, driver).empty()) {
      state.SkipWithError("no frame showed the key");
      return;
    }
  }
  const double warm_faults = minor_faults(client.pid()) - warm_faults_before;
  driver.send(std::string(after_warm_up));
  (void)client.lines_until_quiet("PRESENTED ", std::chrono::milliseconds(500), std::chrono::milliseconds(5000));
  state.counters["page_faults_per_warm_up_key"] = warm_faults / kWarmKeys;
  const double faults_before = minor_faults(client.pid());
  for (int i = 0; i < 50; ++i) {
    const std::string mark = "key " + std::to_string(i);
    auto sent = Clock::now();
    driver.send("mark " + mark);
    if (!client.wait_for_line("MARK " + mark, kLimit)) {
      state.SkipWithError("the driver did not answer");
      return;
    }
    round_trip.push_back(std::chrono::duration<double, std::milli>(client.last_seen() - sent).count());
    sent = Clock::now();
    const auto seen = type_key(client, driver);
    if (seen.empty()) {
      state.SkipWithError("no frame showed the key");
      return;
    }
    frames.push_back(static_cast<double>(seen.size()));
    screen.push_back(std::chrono::duration<double, std::milli>(seen.back() - sent).count());
  }
  state.counters["page_faults_per_key"] = (minor_faults(client.pid()) - faults_before) / 50.0;
  if (!after.empty()) driver.send(after);
  state.counters["key_to_screen_median_ms"] = median(screen);
  state.counters["driver_round_trip_median_ms"] = median(round_trip);
  state.counters["key_to_screen_less_round_trip_ms"] = median(screen) - median(round_trip);
  state.counters["frames_per_key_median"] = median(frames);
  state.counters["goal_ms"] = 5;
  state.SetIterationTime(median(screen) / 1000.0);
}

// A key typed in a terminal pane of the real window to its echo on the screen: from the moment
// the key's command is written to the client's driver to the moment the client says the frame
// that shows the shell's echo was handed to the display (its PRESENTED line), median of 50 keys;
// beside the driver's own round trip in the same run (a command that only writes a line back,
// sent just before each key), which the key's figure holds too.
void BM_KeyToScreenTerminal(benchmark::State& state) {
  const SampleHost& host = sample_host();
  if (host.url().empty()) {
    state.SkipWithError("the sample host did not start");
    return;
  }
  for (auto _ : state) {
    const Scratch scratch(true);
    Driver driver(scratch.dir);
    if (!driver.ok()) {
      state.SkipWithError("no pipe for the driver");
      return;
    }
    // A space whose tab shows two terminals side by side (an agent's and a plain shell).
    Child client(client_path(), driven_frames_env(scratch, host, driver, "KT_SPACE=w-acme-infra-k8s-upgrade"));
    bool data = false;
    int attached = 0;
    const auto seen = client.wait_for(
        [&](const std::string& line) {
          data = data || line.starts_with("TIMING data_frame_ms=");
          attached += line.find(" attach header:") != std::string::npos ? 1 : 0;
          return data && attached >= 2;
        },
        kLimit);
    if (!seen) {
      state.SkipWithError(data ? "the two terminals did not attach" : "the client showed no data");
      return;
    }
    driver.send("click 700 600\nmark focused");
    if (!client.wait_for_line("MARK focused", kLimit)) {
      state.SkipWithError("the driver did not answer");
      return;
    }
    // Until the window has drawn what the pane's attach brought.
    (void)client.lines_until_quiet("FRAME ", std::chrono::milliseconds(500), std::chrono::milliseconds(10000));
    time_keys(state, client, driver, "key ctrl-u", "key ctrl-u");
  }
}

// The same in the document editor: a document opened from the palette, clicked into and typed
// in; each key draws its own frame.
void BM_KeyToScreenEditor(benchmark::State& state) {
  const SampleHost& host = sample_host();
  if (host.url().empty()) {
    state.SkipWithError("the sample host did not start");
    return;
  }
  for (auto _ : state) {
    const Scratch scratch(true);
    Driver driver(scratch.dir);
    if (!driver.ok()) {
      state.SkipWithError("no pipe for the driver");
      return;
    }
    Child client(client_path(), driven_frames_env(scratch, host, driver));
    if (!client.wait_for_line("TIMING data_frame_ms=", kLimit)) {
      state.SkipWithError("the client showed no data");
      return;
    }
    (void)client.lines_until_quiet("FRAME ", std::chrono::milliseconds(500), std::chrono::milliseconds(10000));
    driver.send("key ctrl-k\nwait 300\ntype Q1 goals\nwait 500\nkey enter\nwait 1500\nclick 700 600\nmark opened");
    if (!client.wait_for_line("MARK opened", kLimit)) {
      state.SkipWithError("the driver did not answer");
      return;
    }
    (void)client.lines_until_quiet("FRAME ", std::chrono::milliseconds(500), std::chrono::milliseconds(10000));
    time_keys(state, client, driver, "key enter", "");
  }
}

// The frames a page's opening and a scroll draw in a returning user's window with the sidebar
// shown, each from the render's start to its hand-over to the display (PRESENTED): the page
// opened five times (`away` between, which leaves it), the worst frame of each opening, and every
// frame of one of its lists scrolled down and up five times. `ready` is sent once first (a
// sidebar tab that shows the page's way in), `open` opens the page (driver commands, one a line),
// `scroll` is where its list lies.
struct PageWay {
  std::string_view ready, away, open, scroll;
};
struct PageFrames {
  std::vector<double> worst_opening, scrolled;
  // The window's main thread's processor time from each opening's command to its last frame
  // read: a figure the machine's load moves far less than the frames' own times.
  std::vector<double> opening_cpu;
};
std::optional<PageFrames> page_frames(const SampleHost& host, const PageWay& way) {
  const Scratch scratch(true);
  Driver driver(scratch.dir);
  if (!driver.ok()) return std::nullopt;
  Child client(client_path(), driven_frames_env(scratch, host, driver, "KT_WORKSPACE=w-acme"));
  if (!client.wait_for_line("TIMING data_frame_ms=", kLimit)) return std::nullopt;
  // Until the sidebar's lists have come and been drawn.
  (void)client.lines_until_quiet("FRAME ", std::chrono::milliseconds(1500), std::chrono::milliseconds(30000));
  double last_cpu = 0;
  const auto presented = [&](std::string_view commands) {
    const double cpu_before = client.main_thread_cpu_ms();
    driver.send(commands);
    std::vector<std::string> lines;
    std::vector<double> cpu;
    (void)client.lines_until_quiet("PRESENTED ", std::chrono::milliseconds(800), std::chrono::milliseconds(10000),
                                   &lines, &cpu);
    last_cpu = cpu.empty() ? 0 : cpu.back() - cpu_before;
    std::vector<double> ms;
    for (const auto& line : lines) ms.push_back(std::atof(line.c_str() + std::string_view("PRESENTED ").size()));
    return ms;
  };
  if (!way.ready.empty()) (void)presented(way.ready);
  PageFrames out;
  for (int i = 0; i < 5; ++i) {
    (void)presented(way.away);
    const auto opening = presented(way.open);
    if (opening.empty()) return std::nullopt;
    out.worst_opening.push_back(*std::max_element(opening.begin(), opening.end()));
    out.opening_cpu.push_back(last_cpu);
  }
  for (int i = 0; i < 5; ++i)
    for (const char* lines : {" 5", " -5"})
      for (double ms : presented("scroll " + std::string(way.scroll) + lines)) out.scrolled.push_back(ms);
  return out;
}

// A page at a hundred times the sample's records, beside the same page on the sample's own in
// the same run (each from its own host): its openings' worst frames and its list's scrolled
// frames, medians of each.
void page_frames_at_scale(benchmark::State& state, const PageWay& way) {
  const SampleHost& sample = sample_host();
  static const SampleHost scaled({"--seed", VASDEL_SAMPLE_SEED, "--recent", "--scale", "100"});
  if (sample.url().empty() || scaled.url().empty()) {
    state.SkipWithError("the sample host did not start");
    return;
  }
  for (auto _ : state) {
    const auto at_scale = page_frames(scaled, way);
    const auto alone = page_frames(sample, way);
    if (!at_scale || !alone) {
      state.SkipWithError("the page did not open");
      return;
    }
    auto worst = at_scale->worst_opening, sample_worst = alone->worst_opening;
    auto scrolled = at_scale->scrolled, sample_scrolled = alone->scrolled;
    state.counters["opening_worst_median_ms"] = median(worst);
    state.counters["sample_opening_worst_median_ms"] = median(sample_worst);
    state.counters["opening_vs_sample"] = median(worst) / std::max(1e-3, median(sample_worst));
    auto cpu = at_scale->opening_cpu, sample_cpu = alone->opening_cpu;
    state.counters["opening_main_thread_cpu_median_ms"] = median(cpu);
    state.counters["sample_opening_main_thread_cpu_median_ms"] = median(sample_cpu);
    state.counters["scrolled_median_ms"] = median(scrolled);
    state.counters["sample_scrolled_median_ms"] = median(sample_scrolled);
    state.counters["scrolled_frames"] = static_cast<double>(scrolled.size());
    // A short list on the sample's records may not scroll at all.
    state.counters["sample_scrolled_frames"] = static_cast<double>(sample_scrolled.size());
    state.counters["goal_ms"] = 8;
    state.SetIterationTime(median(worst) / 1000.0);
  }
}

// The shipping page, opened from the sidebar (Home between), one of its lanes scrolled. The
// sample's lanes hold few cards: most do not scroll.
void BM_ShippingFramesAtScale(benchmark::State& state) {
  page_frames_at_scale(state, {"", "clickid home", "clickid pipeline", "900 500"});
}

// The pull requests page, opened from the sidebar's pull requests tab; between openings the
// spaces tab's Home, and the pull requests tab again.
void BM_PullRequestsFramesAtScale(benchmark::State& state) {
  page_frames_at_scale(state, {"clickid tab-PRs", "clickid tab-Spaces\nwait 300\nclickid home\nwait 300\nclickid tab-PRs",
                               "clickid tab-page-Pull requests", "900 500"});
}

BENCHMARK(BM_EmptyQtWindowFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_ClientFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_ClientFirstFrameWithData)->ArgName("returning")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_IdleMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IdleMemoryWorkbenchTwoTerminals)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MemoryWithHundredThousandEntryLists)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IdleCpu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_KeyToScreenTerminal)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_KeyToScreenEditor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MemoryAfterScriptedUse)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ShippingFramesAtScale)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PullRequestsFramesAtScale)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // Every run gets a virtual display of its own, so the numbers do not depend on the desktop.
  if (!std::getenv("VASDEL_STARTUP_BENCH_XVFB")) {
    setenv("VASDEL_STARTUP_BENCH_XVFB", "1", 1);
    std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                               const_cast<char*>("-screen 0 1600x1000x24")};
    for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    execvp("xvfb-run", args.data());
    std::fprintf(stderr, "bench_startup: xvfb-run is needed: %s\n", std::strerror(errno));
    return 1;
  }
  // --memory_run_s=N: the scripted run of use lasts N seconds rather than five minutes.
  for (int i = 1; i < argc; ++i) {
    constexpr std::string_view flag = "--memory_run_s=";
    if (std::string_view(argv[i]).starts_with(flag)) {
      memory_run_seconds = std::max(1, std::atoi(argv[i] + flag.size()));
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      --i;
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
