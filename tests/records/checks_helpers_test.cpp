/*
 * Checks the helpers that work on check records already in memory, with no JSON involved. The log
 * tests build lines with `line` and look at which header each line falls under and how wide the
 * number column must be. The view tests look at which run and job get selected, when a rerun is
 * offered, and how events and durations are worded.
 */
#include <gtest/gtest.h>

#include "records/checks.hpp"

namespace records {
namespace {

// The last argument is the number of lines a header reaches, not the number of the group the line
// belongs to. Text, spans and depth are fixed, since these tests do not vary them.
CheckLogLine line(std::uint32_t n, CheckLogLineKind kind = CheckLogLineKind::Plain,
                  std::optional<std::uint32_t> group = std::nullopt) {
  return CheckLogLine{n, kind, "x", std::nullopt, 0, group};
}

TEST(CheckLogGroups, ANestedHeaderTakesTheLinesItReachesFromTheGroupAroundIt) {
  using Groups = std::vector<std::optional<std::uint32_t>>;
  const auto none = std::nullopt;
  // A (3), B, C (1), D, E: A reaches B, C and D; C takes D; E lies after both.
  EXPECT_EQ(log_line_groups({line(1, CheckLogLineKind::Group, 3), line(2), line(3, CheckLogLineKind::Group, 1),
                             line(4), line(5), line(6)}),
            (Groups{none, 1u, 1u, 3u, none, none}));
  // Headers at 0 (5) and 2 (1): 1, 2, 4 and 5 are the outer group's, 3 the inner one's, 6 no one's.
  EXPECT_EQ(log_line_groups({line(10, CheckLogLineKind::Group, 5), line(11), line(12, CheckLogLineKind::Group, 1),
                             line(13), line(14), line(15), line(16)}),
            (Groups{none, 10u, 10u, 12u, 10u, 10u, none}));
  // An inner group that reaches past the outer one keeps its lines; the outer one's end is its own.
  EXPECT_EQ(log_line_groups({line(20, CheckLogLineKind::Group, 2), line(21, CheckLogLineKind::Group, 3), line(22),
                             line(23), line(24), line(25)}),
            (Groups{none, 20u, 21u, 21u, 21u, none}));
}

TEST(CheckLogGroups, GroupEndsWithTheStepAndZeroHeadsNothing) {
  // The header claims five lines but only two follow, so the group stops at the end of the list.
  const std::vector<CheckLogLine> lines = {line(1), line(2), line(3, CheckLogLineKind::Group, 5), line(4),
                                           line(5)};
  EXPECT_EQ(log_line_groups(lines),
            (std::vector<std::optional<std::uint32_t>>{std::nullopt, std::nullopt, std::nullopt, 3u, 3u}));
  // None of these heads a group: a count of zero, a header without a count, and a plain line that
  // carries a count of 2. Both the kind and a positive count are needed.
  const std::vector<CheckLogLine> empty_headers = {line(1, CheckLogLineKind::Group, 0),
                                                   line(2, CheckLogLineKind::Group), line(3),
                                                   line(4, CheckLogLineKind::Plain, 2), line(5)};
  for (const auto& g : log_line_groups(empty_headers)) EXPECT_FALSE(g);
}

TEST(CheckLogGutter, AtLeastThreeDigits) {
  EXPECT_EQ(log_gutter_digits({}), 3u);
  EXPECT_EQ(log_gutter_digits({line(42), line(7)}), 3u);
  // The largest number sets the width, wherever it stands: 12345 comes first and still gives 5.
  EXPECT_EQ(log_gutter_digits({line(12345), line(3)}), 5u);
}

CheckJob job(std::uint64_t id, CheckState state) { return CheckJob{id, "j", state, "u", {}, {}, {}}; }

TEST(ChecksView, SelectionAndRerun) {
  ChecksView view;
  view.runs.push_back(CheckWorkflowRun{1, "w", "t", "push", CheckState::Failed, "u", 1, {}, {},
                                       {job(10, CheckState::Passed), job(11, CheckState::Failed),
                                        job(12, CheckState::Failed)}});
  view.runs.push_back(CheckWorkflowRun{2, "w", "t", "push", CheckState::Passed, "u", 1, {}, {},
                                       {job(20, CheckState::Passed)}});
  // With no job asked for, the first failed job of the run is chosen: 11, not the passed 10 or the
  // later 12. A run without failures is selected with no job.
  EXPECT_EQ(view.resolve_selection(1, std::nullopt), (CheckSelection{1, 11}));
  EXPECT_EQ(view.resolve_selection(2, std::nullopt), (CheckSelection{2, std::nullopt}));
  // Job 20 belongs to run 2, so the job decides and the run argument gives way. An unknown job
  // such as 99 falls back to the choice for the run, and an unknown run gives no selection.
  EXPECT_EQ(view.resolve_selection(1, 20), (CheckSelection{2, 20}));
  EXPECT_EQ(view.resolve_selection(1, 99), (CheckSelection{1, 11}));
  EXPECT_EQ(view.resolve_selection(3, std::nullopt), std::nullopt);

  // A copy, so the state changes below leave the view's own run alone. A rerun needs both the
  // view's permission and a run that has failed or been cancelled.
  CheckWorkflowRun run = view.runs[0];
  EXPECT_FALSE(view.offers_rerun(run));
  view.can_rerun = true;
  EXPECT_TRUE(view.offers_rerun(run));
  run.state = CheckState::Cancelled;
  EXPECT_TRUE(view.offers_rerun(run));
  run.state = CheckState::Running;
  EXPECT_FALSE(view.offers_rerun(run));
}

TEST(ChecksView, EventLabelAndDurations) {
  CheckWorkflowRun run{1, "w", "t", "workflow_dispatch", CheckState::Passed, "u", 1, {}, {}, {}};
  // Underscores become spaces, and the attempt is mentioned only once it goes beyond the first.
  EXPECT_EQ(run.event_label(), "workflow dispatch");
  run.attempt = 3;
  EXPECT_EQ(run.event_label(), "workflow dispatch \u00b7 attempt 3");

  const std::int64_t now = 1'000'000'000;
  // Times are in milliseconds, and a missing end means still going, so `now` is used: 65,000 gives
  // 1m 5s. An end before the start counts as zero, parts of a second are dropped, and from an hour
  // on the seconds are left out: 7,380,000 is 2h 3m.
  EXPECT_EQ(format_check_duration(now - 65'000, std::nullopt, now), "1m 5s");
  EXPECT_EQ(format_check_duration(now, now - 5, now), "0s");
  EXPECT_EQ(format_check_duration(0, 7'380'000, now), "2h 3m");
  EXPECT_EQ(format_check_duration(0, 59'999, now), "59s");
  EXPECT_EQ(format_check_duration(std::nullopt, now, now), std::nullopt);
  // The distance is 2^64 - 1 milliseconds, which does not fit a signed 64-bit integer, so the
  // subtraction must not be done in one.
  EXPECT_EQ(format_check_duration(INT64_MIN, INT64_MAX, now), "5124095576030h 25m");
}

}  // namespace
}  // namespace records
