#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <thread>

#include "views/terminal/detail/bench_probe.hpp"

namespace {

using namespace std::chrono_literals;
using views::terminal::BenchState;
using Phase = BenchState::Phase;

TEST(BenchState, OnlyExactlyOneSwitchesItOnAndOnlyForTheFirstView) {
  const struct {
    const char* value;
    bool first;
    bool on;
  } cases[] = {{"1", true, true}, {"1", false, false}, {"true", true, false}, {"01", true, false},
               {" 1", true, false}, {"0", true, false}, {nullptr, true, false}};
  for (const auto& c : cases) EXPECT_EQ(BenchState::from_values(c.value, nullptr, nullptr, c.first).has_value(), c.on);
  EXPECT_EQ(BenchState::from_values("1", nullptr, nullptr, true)->command(), "seq 1 200000");
  EXPECT_EQ(BenchState::from_values("1", "yes | head -5", nullptr, true)->command(), "yes | head -5");
  EXPECT_EQ(BenchState::from_values("1", "seq 1 \xff", nullptr, true)->command(), "seq 1 200000");
  EXPECT_EQ(BenchState::typed_line("seq 1 5"), "seq 1 5; printf '__%s__\\n' DONE\r");
  EXPECT_EQ(BenchState::typed_line("x").find(BenchState::kMarker), std::string::npos) << "the echo never matches";
}

TEST(BenchState, TheEchoReportTakesTheSortedMiddleNotTheMean) {
  std::vector<double> samples;
  for (int i = 20; i >= 1; --i) samples.push_back(i);
  EXPECT_EQ(BenchState::echo_report(samples), "BENCH echo_ms median=11.00 min=1.00 max=20.00");
  // A time that is not a number sorts after every time, and -0 before +0.
  samples.front() = std::numeric_limits<double>::quiet_NaN();
  samples.back() = -0.0;
  EXPECT_EQ(BenchState::echo_report(samples), "BENCH echo_ms median=11.00 min=-0.00 max=nan");
}

TEST(BenchState, RunsThroughputThenTwentyEchoesThenExits) {
  auto state = *BenchState::from_values("1", "seq 1 3", "1", true);
  std::vector<std::string> written;
  bool exited = false;
  state.set_type_delay(0ms);
  state.set_outlets({[&](std::string_view l) { written.emplace_back(l); }, [&] { exited = true; }});

  // Output before a connection changes nothing.
  state.on_output("$ ");
  EXPECT_EQ(state.phase(), Phase::Armed);
  auto [tx, rx] = core::channel<std::string>();
  state.set_connection(api::terminal::TerminalSession(tx));
  state.on_output("$ ");
  EXPECT_EQ(state.phase(), Phase::Running);
  auto typed = rx.recv_for(5s);
  ASSERT_TRUE(typed);
  EXPECT_NE(typed->find("seq 1 3; printf '__%s__\\\\n' DONE\\r"), std::string::npos) << *typed;

  // The echo of the typed line holds no marker; a marker cut across two chunks is found.
  state.on_output("seq 1 3; printf '__%s__\\n' DONE\r\n1\n2\n3\n__DO");
  EXPECT_EQ(state.phase(), Phase::Running);
  state.on_output("NE__\n$ ");
  EXPECT_EQ(state.phase(), Phase::Done);

  state.on_paint();
  ASSERT_EQ(written.size(), 1u);
  EXPECT_TRUE(written[0].starts_with("BENCH throughput_ms=")) << written[0];
  EXPECT_NE(written[0].find(" frames="), std::string::npos);
  EXPECT_EQ(state.phase(), Phase::Echo);
  EXPECT_EQ(*rx.recv_for(1s), R"({"type":"input","data":"a"})");

  // A paint without output since the probe takes no sample.
  state.on_paint();
  EXPECT_TRUE(state.samples().empty());
  for (std::size_t i = 0; i < BenchState::kSamples; ++i) {
    state.on_output("a");
    state.on_paint();
  }
  EXPECT_EQ(state.samples().size(), BenchState::kSamples);
  EXPECT_EQ(state.phase(), Phase::Finished);
  ASSERT_EQ(written.size(), 2u);
  EXPECT_TRUE(written[1].starts_with("BENCH echo_ms median=")) << written[1];
  EXPECT_TRUE(exited);
  // Nineteen more probes, then the clean-up byte.
  std::vector<std::string> rest;
  while (auto m = rx.try_recv()) rest.push_back(*m);
  ASSERT_EQ(rest.size(), 20u);
  EXPECT_EQ(rest.back(), R"({"type":"input","data":"\u0015"})");
}

// From the environment the benchmark goes to the first view only, its command is read when it is
// typed, and whether the program ends is asked when the echo report is written, not when the
// benchmark was armed.
TEST(BenchState, TheEnvironmentArmsOneViewAndTheExitIsAskedAtTheReport) {
  ::setenv("KT_BENCH", "1", 1);
  ::unsetenv("KT_BENCH_EXIT");
  auto state = BenchState::from_env();
  EXPECT_FALSE(BenchState::from_env().has_value()) << "a second view gets none";
  ::unsetenv("KT_BENCH");
  ASSERT_TRUE(state.has_value());
  bool exited = false;
  state->set_type_delay(0ms);
  state->set_outlets({[](std::string_view) {}, [&] { exited = true; }});
  auto [tx, rx] = core::channel<std::string>();
  state->set_connection(api::terminal::TerminalSession(tx));
  // The command is the one the environment names when the terminal first shows output.
  ::setenv("KT_BENCH_CMD", "seq 1 7", 1);
  state->on_output("$ ");
  ::unsetenv("KT_BENCH_CMD");
  const auto typed = rx.recv_for(5s);
  ASSERT_TRUE(typed);
  EXPECT_NE(typed->find("seq 1 7; printf"), std::string::npos) << *typed;
  state->on_output("__DONE__");
  state->on_paint();
  ::setenv("KT_BENCH_EXIT", "1", 1);
  for (std::size_t i = 0; i < BenchState::kSamples; ++i) {
    state->on_output("a");
    state->on_paint();
  }
  ::unsetenv("KT_BENCH_EXIT");
  EXPECT_EQ(state->phase(), Phase::Finished);
  EXPECT_TRUE(exited);
}

}  // namespace
