/*
 * Checks the trace that times what happens after a switch: how its lines are worded, how long a
 * switch keeps them coming, and what a live terminal view adds to them. The fixture swaps the
 * trace's clock and output for its own, so a test sets the elapsed time exactly and compares whole
 * lines. Those hooks are global to the process, so a test that sets them has to reset them before
 * its own objects go away.
 */
#include <gtest/gtest.h>

#include "api/shell_socket.hpp"
#include "core/switch_trace.hpp"
#include "views/host_session.hpp"
#include "views/terminal/terminal_view.hpp"
#include "views/view_harness.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The trace switched on with a clock the test moves and the lines kept.
struct TraceTest : ::testing::Test {
  // Stays fixed while `now` moves. `at` counts from here and not from the latest switch, so after
  // a switch marked at 4000, `at(6000)` is 2000 ms into the new window.
  Clock::time_point t0 = Clock::now();
  Clock::time_point now = t0;
  std::vector<std::string> lines;
  void SetUp() override {
    // Both hooks capture the fixture, which is why `TearDown` has to take them out again. The sink
    // copies the text it is given, so a kept line does not depend on the trace's buffer.
    switch_trace::testing::set(true, [this] { return now; }, [this](std::string_view l) { lines.emplace_back(l); });
  }
  void TearDown() override { switch_trace::testing::reset(); }
  void at(double ms) { now = t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(ms)); }
};

TEST(SwitchTrace, LinePieces) {
  for (const char* on : {"1"}) EXPECT_TRUE(switch_trace::flag_from(on));
  // Only the exact text "1" switches the trace on. Nothing is trimmed and no number is parsed, so
  // " 1" and "01" count as off, as does a missing value.
  for (const char* off : {"0", "true", " 1", "1 ", "01", ""}) EXPECT_FALSE(switch_trace::flag_from(off)) << off;
  EXPECT_FALSE(switch_trace::flag_from(nullptr));

  // One decimal is kept and rounded, not cut: 35.26 gives 35.3, while 0.04 gives 0.0.
  const std::pair<double, const char*> ms[] = {{0, "0.0"}, {12.34, "12.3"}, {2999.94, "2999.9"}, {3000, "3000.0"},
                                               {35.26, "35.3"}, {0.04, "0.0"}};
  for (const auto& [value, text] : ms) EXPECT_EQ(switch_trace::format_ms(value), text) << value;

  EXPECT_EQ(switch_trace::without_query("/api/conversations?archived=1"), "/api/conversations");
  EXPECT_EQ(switch_trace::without_query("/api/workspaces"), "/api/workspaces");
  EXPECT_EQ(switch_trace::without_query(""), "");

  EXPECT_EQ(switch_trace::attach_header_message(false, std::nullopt), "attach header: resumed false, pty size None");
  EXPECT_EQ(switch_trace::attach_header_message(true, std::pair<std::uint16_t, std::uint16_t>{120, 40}),
            "attach header: resumed true, pty size Some(PtySize { cols: 120, rows: 40 })");
  EXPECT_EQ(switch_trace::open_label("s1", std::nullopt, std::nullopt), "open space=s1 tab=None conversation=None");
  // Names are quoted with their own quotes and backslashes escaped, so `t"1` is written as
  // `"t\"1"`. The expected text is a raw string and shows the backslashes as they are written.
  EXPECT_EQ(switch_trace::open_label("s1", std::string("t\"1"), std::string("c\\2")),
            R"(open space=s1 tab=Some("t\"1") conversation=Some("c\\2"))");
}

TEST_F(TraceTest, PointsWriteOnlyWithinThreeSecondsOfASwitch) {
  switch_trace::log_api_get("/api/workspaces", 35ms);
  EXPECT_TRUE(lines.empty()) << "no switch yet";

  switch_trace::mark_switch("tab t1");
  at(120.04);
  switch_trace::log_api_get("/api/workspaces?x=1", std::chrono::microseconds(35260));
  // The window's end belongs to it: a point at 3000.0 ms is written, one at 3000.1 ms is dropped.
  at(3000.0);
  switch_trace::log_paint_cells(3);
  at(3000.1);
  switch_trace::log_paint_cells(4);
  EXPECT_EQ(lines, (std::vector<std::string>{"SWITCH 0.0 start tab t1", "SWITCH 120.0 api GET /api/workspaces (35.3 ms)",
                                             "SWITCH 3000.0 paint 3 cells"}));

  // A second switch restarts the window and the count.
  lines.clear();
  at(4000);
  switch_trace::mark_switch("tab t2");
  at(6000);
  switch_trace::log_no_repaint();
  // This is 3000.1 ms after the switch at 4000, so the line that follows is dropped.
  at(7000.1);
  switch_trace::log_screen_cleared();
  EXPECT_EQ(lines, (std::vector<std::string>{"SWITCH 0.0 start tab t2", "SWITCH 2000.0 no repaint: the pty has this size"}));
}

TEST(SwitchTraceOff, NothingIsWrittenWhenTheFlagIsOff) {
  std::vector<std::string> lines;
  switch_trace::testing::set(false, {}, [&](std::string_view l) { lines.emplace_back(l); });
  switch_trace::mark_switch("tab t1");
  switch_trace::log_attach("/api/panes/p/shell?cols=1");
  EXPECT_FALSE(switch_trace::check_active().has_value());
  EXPECT_TRUE(lines.empty());
  // The sink refers to a local vector, so it must be gone before the test returns.
  switch_trace::testing::reset();
}

TEST_F(TraceTest, TheTerminalViewTracesItsAttachHeaderAndLargeOutput) {
  views_test::ViewHarness h;
  // The switch comes before the view opens, so that the attach falls inside the window. The test's
  // clock then stands still, and real time spent waiting for the shell cannot use the window up.
  switch_trace::mark_switch("tab t1");
  auto opened = h.open<views::terminal::TerminalView>(
      [](auto& cx) {
        auto client = views::host_api(cx.app());
        return views::terminal::TerminalView(
            [client](std::uint16_t c, std::uint16_t r) { return api::client::pane_shell_attach_path(client, "tp", c, r); },
            cx);
      },
      {640, 360});
  opened.first.draw();
  const auto& v = h.app().read(opened.second);
  ASSERT_TRUE(h.run_until([&] { return v.resume_point().has_value(); }));
  // Finds the text anywhere in a line, since every line starts with "SWITCH" and a time.
  auto has = [&](std::string_view prefix) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(prefix) != std::string::npos; });
  };
  // The header's line and a painted frame's follow the resume point.
  EXPECT_TRUE(h.run_until([&] {
    opened.first.draw();
    return has("attach header: ") && has(" cells");
  }));
  EXPECT_TRUE(has(" attach /api/panes/tp/shell")) << testing::PrintToString(lines);
  EXPECT_FALSE(has("attach /api/panes/tp/shell?")) << "the query is cut";
  EXPECT_TRUE(has("attach header: resumed false, pty size Some(PtySize { cols: ")) << testing::PrintToString(lines);
  EXPECT_TRUE(has(" cells")) << "the paint counts its printed cells";

  // Output over 4096 bytes is timed, 4096 bytes is not.
  lines.clear();
  h.app().update(opened.second, [](views::terminal::TerminalView& tv, ui::Context<views::terminal::TerminalView>& cx) {
    using api::shell_socket::ShellEvent;
    // The batch goes straight to the view without a socket. Each piece is measured by itself: a
    // size taken over the batch would read 8193 bytes, not 4097.
    std::vector<ShellEvent> batch;
    batch.push_back(ShellEvent{ShellEvent::Data{std::string(4096, 'a')}});
    batch.push_back(ShellEvent{ShellEvent::Data{std::string(4097, 'b')}});
    tv.handle_socket_events(std::move(batch), cx);
  });
  ASSERT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("bytes parsed") != std::string::npos; }), 1);
  EXPECT_TRUE(has(" output 4097 bytes parsed (")) << testing::PrintToString(lines);
}

}  // namespace
