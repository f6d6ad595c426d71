#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/terminal_session.hpp"

// The built-in benchmark of the whole terminal road, run by the first terminal view of a process
// started with KT_BENCH=1: once the terminal shows output it types a command ("seq 1 200000", or
// KT_BENCH_CMD) followed by a marker, times the host streaming the whole output to the screen,
// then times the echo of twenty typed characters, and writes
//   BENCH throughput_ms=<ms> bytes=<n> frames=<n> avg_layout_ms=<ms>
//   BENCH echo_ms median=<ms> min=<ms> max=<ms>
// on standard error; with KT_BENCH_EXIT=1 the program then ends with exit code 0.
namespace bench {

// When the command was typed; written by the command's thread, read by the report.
struct SentAt {
  std::mutex mutex;
  std::optional<std::chrono::steady_clock::time_point> at;
};

// The command's thread: waits `delay`, notes the moment, then types the command, the marker's
// printf and a carriage return on the connection.
void type_command(std::string command, api::terminal::TerminalSession connection, std::shared_ptr<SentAt> sent_at,
                  std::chrono::milliseconds delay);

// Frame and run times, in milliseconds, in the total order of doubles: -0 before +0, a NaN after
// every number (one with its sign set before them).
bool is_frame_time_before(double a, double b);
// The times in that order, equal ones kept as they were.
void sort_run_times(std::vector<double>& times);

}  // namespace bench

namespace views::terminal {

class BenchState {
 public:
  using Clock = std::chrono::steady_clock;
  // Where the reports go and what ending the program means; the program's own by default.
  struct Outlets {
    std::function<void(std::string_view line)> write;
    std::function<void()> exit;
  };

  // A state only when KT_BENCH is exactly "1", and only for the first caller in the process.
  static std::optional<BenchState> from_env();
  // The same rules on given values (for tests); `first` stands for the process-wide flag.
  static std::optional<BenchState> from_values(const char* bench, const char* command, const char* exit_flag,
                                               bool first);

  // The terminal's new connection: the command and the probes are typed on it.
  void set_connection(api::terminal::TerminalSession connection) { connection_ = std::move(connection); }
  // Every chunk of output, after it was fed to the terminal core.
  void on_output(std::string_view bytes);
  // The end of every paint of the terminal.
  void on_paint();

  enum class Phase { Armed, Running, Done, Echo, Finished };
  Phase phase() const { return phase_; }
  std::size_t total() const { return total_; }
  const std::vector<double>& samples() const { return samples_; }
  const std::string& command() const { return command_; }

  // For tests: the pause before the command is typed, and the outlets.
  void set_type_delay(std::chrono::milliseconds delay) { type_delay_ = delay; }
  void set_outlets(Outlets outlets) { outlets_ = std::move(outlets); }

  static constexpr std::string_view kMarker = "__DONE__";
  static constexpr std::size_t kSamples = 20;
  // The command line as typed: the command, then the marker's printf, then a carriage return.
  static std::string typed_line(std::string_view command);
  // "BENCH echo_ms median=… min=… max=…" of the samples (the median is the sorted element at
  // count / 2).
  static std::string echo_report(std::vector<double> samples);

 private:
  void type(std::string_view text);
  void report_throughput(Clock::time_point now);

  Phase phase_ = Phase::Armed;
  std::string tail_;
  std::size_t total_ = 0;
  std::vector<double> samples_;
  bool output_seen_ = false;
  Clock::time_point echo_start_{};
  std::shared_ptr<bench::SentAt> command_link_ = std::make_shared<bench::SentAt>();
  std::optional<api::terminal::TerminalSession> connection_;
  std::string command_;
  bool command_from_env_ = false;
  // Whether the program ends after the echo report; asked when that report is written.
  std::function<bool()> exit_after_ = [] { return false; };
  std::chrono::milliseconds type_delay_{1500};
  Outlets outlets_;
};

}  // namespace views::terminal
