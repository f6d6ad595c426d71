#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// A developer's trace of what happens after the user switches to a space, tab or conversation:
// host calls, workbench and terminal views built, attachments, parse times and painted cells.
// Off unless KT_TIMING is exactly "1"; then each switch writes a start line and, for the next
// 3000 ms, every trace point writes one line "SWITCH <ms since the switch> <message>" to the
// standard error stream. Outside that window the points write nothing and build no text.
namespace switch_trace {

// The milliseconds since the last switch while trace points write; none otherwise.
std::optional<double> check_active();
// A switch: the window of 3000 ms starts again from now, with "SWITCH 0.0 start <label>".
void mark_switch(std::string_view label);

void log_api_get(std::string_view path, std::chrono::nanoseconds duration);
void log_output_parsed(std::size_t bytes, std::chrono::nanoseconds duration);
void log_tabs_listed(std::size_t count);
void log_terminal_view_new(std::string_view key);
void log_workbench_new(std::string_view space_id);
void log_paint_cells(std::uint64_t count);
void log_attach(std::string_view path);
void log_attach_header(bool resumed, std::optional<std::pair<std::uint16_t, std::uint16_t>> size);
void log_screen_cleared();
void log_no_repaint();

// The pieces of the lines.
// Whether a value of KT_TIMING switches the trace on: exactly "1".
bool flag_from(const char* value);
// One digit after the point, at least one before it: "0.0", "12.3", "3000.0".
std::string format_ms(double ms);
// The path up to its first "?".
std::string_view without_query(std::string_view path);
// "SWITCH <ms> <message>".
std::string trace_line(double elapsed_ms, std::string_view message);
std::string attach_header_message(bool resumed, std::optional<std::pair<std::uint16_t, std::uint16_t>> size);
// "open space=<id> tab=<None|Some("id")> conversation=<None|Some("id")>".
std::string open_label(std::string_view space, const std::optional<std::string>& tab,
                       const std::optional<std::string>& conversation);

// For tests: the flag, the clock and where lines go, replaced; all back to the process's own
// with `reset`.
namespace testing {
void set(bool on, std::function<std::chrono::steady_clock::time_point()> clock,
         std::function<void(std::string_view line)> sink);
void reset();
}  // namespace testing

}  // namespace switch_trace
