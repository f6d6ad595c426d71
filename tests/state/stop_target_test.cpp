/*
 * Checks the confirmation texts for stopping a process, a build and a container. Each target is
 * built in place and asked for its confirmation(), whose result can be empty, so ASSERT_TRUE has
 * to come before the dereference.
 */
#include <gtest/gtest.h>

#include "views/model/stop_target/stop_target.hpp"

namespace {

using state::stop_target::StopTarget;

TEST(StopTarget, ConfirmationTextsByKind) {
  auto process = StopTarget(StopTarget::Process{"vite", 4242}).confirmation();
  ASSERT_TRUE(process);
  EXPECT_EQ(*process, (ConfirmRequest{"Stop vite?", "This sends SIGTERM to process 4242. Start it again from its terminal.",
                                      "Stop process"}));

  struct Case {
    std::uint32_t processes;
    const char* words;
  };
  // The count goes into the detail as it is, without a singular form for 1 and without a special
  // text for 0.
  for (const Case c : {Case{1, "the 1 process in"}, Case{0, "the 0 processes in"}, Case{3, "the 3 processes in"}}) {
    auto build = StopTarget(StopTarget::Build{"cargo build", c.processes, false}).confirmation();
    ASSERT_TRUE(build);
    EXPECT_EQ(build->title, "Stop cargo build?");
    EXPECT_NE(build->detail.find(c.words), std::string::npos) << build->detail;
    EXPECT_EQ(build->confirm_label, "Stop build");
  }
  // The last field marks a queued build: its detail speaks of the queue, and the 5 processes do
  // not appear in it.
  auto queued = StopTarget(StopTarget::Build{"make", 5, true}).confirmation();
  ASSERT_TRUE(queued);
  EXPECT_EQ(queued->detail,
            "This takes the command out of the vasdel heavy queue; it never runs. Queue it again from its terminal.");

  auto stop = StopTarget(StopTarget::Container{"c1", "db", "stop"}).confirmation();
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->title, "Stop db?");
  EXPECT_EQ(stop->confirm_label, "Stop container");
  EXPECT_FALSE(StopTarget(StopTarget::Container{"c1", "db", "restart"}).confirmation());
}

}  // namespace
