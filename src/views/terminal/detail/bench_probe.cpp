/*
 * Drives the terminal benchmark as a small state machine fed by two events, output arriving and a
 * paint ending. Output starts the command, is scanned for the end marker and later flags an echo;
 * paints take the times, so a measured span includes getting the result to the screen. The command
 * is typed from its own thread, which shares only the mutex-guarded send time with this state.
 * Phases move forward only, from Armed through Running, Done and Echo to Finished.
 */
#include "views/terminal/detail/bench_probe.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "core/text.hpp"
#include "views/model/order/names.hpp"
#include "views/model/startup/startup.hpp"
#include "views/terminal/detail/frame.hpp"
#include "views/terminal/terminal_view.hpp"
#include "ui/long_job.hpp"

namespace views::terminal {

namespace {

constexpr std::string_view kDefaultCommand = "seq 1 200000";

double ms_between(BenchState::Clock::time_point from, BenchState::Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

bool exit_flag_set(const char* value) { return value && std::string_view(value) == "1"; }

// A command that is not valid UTF-8 cannot be typed as text: the default runs instead.
std::string command_or_default(const char* command) {
  return command && core::is_valid_utf8(command) ? std::string(command) : std::string(kDefaultCommand);
}

}  // namespace

}  // namespace views::terminal

namespace bench {

void type_command(std::string command, api::terminal::TerminalSession connection, std::shared_ptr<SentAt> sent_at,
                  std::chrono::milliseconds delay) {
  std::this_thread::sleep_for(delay);
  {
    // The moment is noted before the input goes out, so the time to send it is part of the
    // throughput figure. The lock covers only the write and is released before sending.
    std::lock_guard lock(sent_at->mutex);
    sent_at->at = std::chrono::steady_clock::now();
  }
  views::terminal::send_input_text(connection, views::terminal::BenchState::typed_line(command));
}

bool is_frame_time_before(double a, double b) { return views::order::total_order_less(a, b); }

void sort_run_times(std::vector<double>& times) { std::stable_sort(times.begin(), times.end(), is_frame_time_before); }

}  // namespace bench

namespace views::terminal {

std::optional<BenchState> BenchState::from_env() {
  static std::atomic<bool> taken{false};
  const char* value = std::getenv("KT_BENCH");
  if (!value || std::string_view(value) != "1") return std::nullopt;
  // The flag is taken only after the variable has been checked, and `exchange` lets exactly one
  // caller see false, even if two views are created at once.
  const bool first = !taken.exchange(true);
  auto probe = BenchState::from_values(value, nullptr, nullptr, first);
  if (!probe) return probe;
  // The command is read when it is typed, at the terminal's first output.
  probe->command_from_env_ = true;
  // Read when the echo report has been written, not here, so a value set in between still counts.
  probe->exit_after_ = [] { return exit_flag_set(std::getenv("KT_BENCH_EXIT")); };
  return probe;
}

std::optional<BenchState> BenchState::from_values(const char* bench, const char* command, const char* exit_flag,
                                                  bool first) {
  if (!bench || std::string_view(bench) != "1" || !first) return std::nullopt;
  BenchState s;
  s.command_ = command_or_default(command);
  s.exit_after_ = [exit = exit_flag_set(exit_flag)] { return exit; };
  return s;
}

// For "seq 1 5" the shell receives "seq 1 5; printf '__%s__\n' DONE" and a carriage return. If the
// line held the finished marker, its own echo would end the run before the command had produced
// anything.
std::string BenchState::typed_line(std::string_view command) {
  // The shell prints the marker after the command's output; the echo of this line holds only
  // the printf format, never the marker itself.
  return fmt::format("{}; printf '__%s__\\n' DONE\r", command);
}

std::string BenchState::echo_report(std::vector<double> samples) {
  // Returns early because `front`, `back` and the median index need at least one element. With 20
  // samples the median is index 10, the eleventh smallest, with no averaging of the middle two.
  if (samples.empty()) return "BENCH echo_ms median=0.00 min=0.00 max=0.00";
  ::bench::sort_run_times(samples);
  return fmt::format("BENCH echo_ms median={:.2f} min={:.2f} max={:.2f}", samples[samples.size() / 2], samples.front(),
                     samples.back());
}

void BenchState::type(std::string_view text) {
  if (connection_) send_input_text(*connection_, text);
}

void BenchState::on_output(std::string_view bytes) {
  switch (phase_) {
    case Phase::Armed: {
      // Stays Armed without a connection, so a later chunk can still start the run.
      if (!connection_) return;
      phase_ = Phase::Running;
      if (command_from_env_) command_ = command_or_default(std::getenv("KT_BENCH_CMD"));
      // The wait before typing blocks its job, so it holds no worker of the shared pool.
      ui::start_long_job([command = command_, connection = *connection_, link = command_link_,
                      delay = type_delay_] {
        ::bench::type_command(command, connection, link, delay);
      });
      return;
    }
    case Phase::Running: {
      // Counts whole chunks after the one that started the run, including the echoed command line,
      // the marker and whatever follows it in the same chunk.
      total_ += bytes.size();
      tail_.append(bytes);
      if (tail_.find(kMarker) != std::string::npos) phase_ = Phase::Done;
      // The search comes before the trim, so a marker anywhere in a large chunk is found. Keeping
      // the last 8 bytes, the marker's length, also catches one split over chunks: "__DO" stays in
      // the tail and matches once "NE__" is appended.
      if (tail_.size() > kMarker.size()) tail_.erase(0, tail_.size() - kMarker.size());
      return;
    }
    case Phase::Echo:
      output_seen_ = true;
      return;
    case Phase::Done:
    case Phase::Finished:
      return;
  }
}

void BenchState::report_throughput(Clock::time_point now) {
  double elapsed = 0;
  {
    std::lock_guard lock(command_link_->mutex);
    if (command_link_->at) elapsed = ms_between(*command_link_->at, now);
  }
  const LayoutStats stats = terminal_layout_stats();
  const double total_ms = static_cast<double>(stats.nanos) / 1e6;
  // A count of zero divides by 1, so the average never becomes NaN or infinite.
  const double avg = total_ms / static_cast<double>(stats.count ? stats.count : 1);
  const std::string line = fmt::format("BENCH throughput_ms={:.1f} bytes={} frames={} avg_layout_ms={:.3f}", elapsed,
                                       total_, stats.count, avg);
  if (outlets_.write) {
    outlets_.write(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

void BenchState::on_paint() {
  const auto now = Clock::now();
  // Output only marks the phase as Done; the report waits for the next paint, which closes the
  // throughput span and types the first echo character.
  if (phase_ == Phase::Done) {
    report_throughput(now);
    phase_ = Phase::Echo;
    echo_start_ = now;
    output_seen_ = false;
    type("a");
    return;
  }
  // A paint with no output since the last typed character, such as a cursor blink, is not taken as
  // an echo.
  if (phase_ != Phase::Echo || !output_seen_) return;
  samples_.push_back(ms_between(echo_start_, now));
  if (samples_.size() < kSamples) {
    echo_start_ = now;
    // Cleared before typing, so that only output arriving after this point can complete the next
    // sample.
    output_seen_ = false;
    type("a");
    return;
  }
  // Control-U, which shells commonly take as erasing the input line: the typed characters were
  // never followed by a carriage return and would otherwise stay at the prompt.
  type("\x15");
  const std::string line = echo_report(samples_);
  phase_ = Phase::Finished;
  if (outlets_.write) {
    outlets_.write(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
  }
  if (exit_after_()) {
    if (outlets_.exit) {
      outlets_.exit();
    } else {
      // `_Exit` runs no destructors or exit handlers and need not flush stdio buffers, so all open
      // output streams are flushed first.
      std::fflush(nullptr);
      std::_Exit(0);
    }
  }
}

}  // namespace views::terminal
