/*
 * Times trace lines against the last switch. mark_switch stores the current time in the shared
 * State; each log function passes a message builder to `trace`, which asks check_active whether
 * the flag is on and the window still open, and only then builds the text and hands it to
 * write_line. Without an earlier mark_switch the log functions write nothing.
 */
#include "core/switch_trace.hpp"

#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace switch_trace {

namespace {

using Clock = std::chrono::steady_clock;
// Inclusive: a point at exactly 3000.0 ms still writes.
constexpr double kWindowMs = 3000.0;

// One instance for the process. The mutex is held wherever `mark` is read or written, since
// switches and trace points may come from different threads.
struct State {
  std::mutex mutex;
  // Empty until the first switch, and again after testing::set or testing::reset.
  std::optional<Clock::time_point> mark;
  // Tests only.
  std::optional<bool> flag_override;
  // When empty, the steady clock is used; an empty `sink` likewise means the standard error
  // stream.
  std::function<Clock::time_point()> clock;
  std::function<void(std::string_view)> sink;
};

State& state() {
  // Allocated and never deleted, so a trace point that runs during process exit still finds it.
  static auto* s = new State;
  return *s;
}

bool flag() {
  // The environment is read once, on the first call; changing KT_TIMING later has no effect. An
  // override wins over it.
  static const bool on = flag_from(std::getenv("KT_TIMING"));
  auto& s = state();
  if (s.flag_override) return *s.flag_override;
  return on;
}

Clock::time_point now() {
  auto& s = state();
  return s.clock ? s.clock() : Clock::now();
}

void write_line(const std::string& line) {
  auto& s = state();
  if (s.sink) {
    s.sink(line);
    return;
  }
  // One write call per line, so lines of different threads never interleave.
  std::string whole = line + "\n";
  std::fwrite(whole.data(), 1, whole.size(), stderr);
}

double ms_of(std::chrono::nanoseconds d) { return static_cast<double>(d.count()) / 1'000'000.0; }

// Takes a callable rather than a text, so an inactive trace point costs no formatting. The elapsed
// time is taken before `make` runs and leaves out the time spent building the message.
template <class Make>
void trace(Make&& make) {
  const std::optional<double> elapsed = check_active();
  if (!elapsed) return;
  write_line(trace_line(*elapsed, make()));
}

std::string quoted_some(const std::optional<std::string>& id) {
  if (!id) return "None";
  std::string out = "Some(\"";
  for (const char c : *id) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      out += fmt::format("\\u{{{:x}}}", static_cast<unsigned>(static_cast<unsigned char>(c)));
    } else {
      out += c;
    }
  }
  return out + "\")";
}

}  // namespace

bool flag_from(const char* value) { return value != nullptr && std::string_view(value) == "1"; }

std::string format_ms(double ms) {
  // Infinities, NaN and negative values are written as "0.0".
  if (!std::isfinite(ms) || ms < 0) ms = 0;
  return fmt::format("{:.1f}", ms);
}

// Without a "?" find gives npos, and substr then returns the whole path.
std::string_view without_query(std::string_view path) { return path.substr(0, path.find('?')); }

std::string trace_line(double elapsed_ms, std::string_view message) {
  return fmt::format("SWITCH {} {}", format_ms(elapsed_ms), message);
}

// `size` holds columns first, then rows: 80 and 24 give "Some(PtySize { cols: 80, rows: 24 })".
// Doubled braces are fmt's escape for single ones.
std::string attach_header_message(bool resumed, std::optional<std::pair<std::uint16_t, std::uint16_t>> size) {
  const std::string sz =
      size ? fmt::format("Some(PtySize {{ cols: {}, rows: {} }})", size->first, size->second) : std::string("None");
  return fmt::format("attach header: resumed {}, pty size {}", resumed ? "true" : "false", sz);
}

std::string open_label(std::string_view space, const std::optional<std::string>& tab,
                       const std::optional<std::string>& conversation) {
  return fmt::format("open space={} tab={} conversation={}", space, quoted_some(tab), quoted_some(conversation));
}

std::optional<double> check_active() {
  if (!flag()) return std::nullopt;
  auto& s = state();
  std::optional<Clock::time_point> mark;
  {
    std::lock_guard lock(s.mutex);
    // Copied under the lock, so the clock is read and the time worked out without holding it.
    mark = s.mark;
  }
  if (!mark) return std::nullopt;
  const auto t = now();
  // A clock reading at or before the mark counts as 0 rather than as a negative time.
  const double elapsed = t > *mark ? ms_of(t - *mark) : 0.0;
  if (elapsed > kWindowMs) return std::nullopt;
  return elapsed;
}

void mark_switch(std::string_view label) {
  if (!flag()) return;
  auto& s = state();
  const auto t = now();
  {
    std::lock_guard lock(s.mutex);
    // Replaces any earlier mark, so a switch inside an open window starts the full 3000 ms again.
    s.mark = t;
  }
  // Written after the lock is released: the mutex is not recursive, and a sink that calls
  // check_active would otherwise block on it.
  write_line(fmt::format("SWITCH 0.0 start {}", label));
}

void log_api_get(std::string_view path, std::chrono::nanoseconds d) {
  // The line carries two times: the one after SWITCH counts from the switch, the one in brackets
  // is the duration `d` passed in.
  trace([&] { return fmt::format("api GET {} ({} ms)", without_query(path), format_ms(ms_of(d))); });
}
void log_output_parsed(std::size_t bytes, std::chrono::nanoseconds d) {
  trace([&] { return fmt::format("output {} bytes parsed ({} ms)", bytes, format_ms(ms_of(d))); });
}
void log_tabs_listed(std::size_t count) {
  trace([&] { return fmt::format("tabs listed ({})", count); });
}
void log_terminal_view_new(std::string_view key) {
  trace([&] { return fmt::format("terminal view new {}", key); });
}
void log_workbench_new(std::string_view space_id) {
  trace([&] { return fmt::format("workbench new {}", space_id); });
}
void log_paint_cells(std::uint64_t count) {
  trace([&] { return fmt::format("paint {} cells", count); });
}
void log_attach(std::string_view path) {
  trace([&] { return fmt::format("attach {}", without_query(path)); });
}
void log_attach_header(bool resumed, std::optional<std::pair<std::uint16_t, std::uint16_t>> size) {
  trace([&] { return attach_header_message(resumed, size); });
}
void log_screen_cleared() {
  trace([] { return std::string("screen cleared for the repaint"); });
}
void log_no_repaint() {
  trace([] { return std::string("no repaint: the pty has this size"); });
}

namespace testing {
void set(bool on, std::function<std::chrono::steady_clock::time_point()> clock,
         std::function<void(std::string_view line)> sink) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.flag_override = on;
  s.clock = std::move(clock);
  s.sink = std::move(sink);
  // Drops a window left open earlier, so trace points stay silent until the next mark_switch.
  s.mark.reset();
}
void reset() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.flag_override.reset();
  s.clock = {};
  s.sink = {};
  s.mark.reset();
}
}  // namespace testing

}  // namespace switch_trace
