/*
 * Checks sort orders and filters for reviews, queued commands, run times, texts, board lanes,
 * saved tab entries and account labels. The inputs are arranged so that ties, NaN, negative zero
 * and missing names each have to land in a fixed place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "views/model/startup/startup.hpp"
#include "core/strings.hpp"
#include "views/pages/agents_kanban/agents_kanban.hpp"
#include "views/terminal/detail/bench_probe.hpp"

namespace startup_test {

namespace {

using namespace views::order::startup;

TEST(StartupOrders, ReviewsAndQueue) {
  const std::vector<records::PullRequestReview> reviews = {
      {"c", records::ReviewVerdict::Commented}, {"a", records::ReviewVerdict::Approved},
      {"x", records::ReviewVerdict::ChangesRequested}, {"a2", records::ReviewVerdict::Approved}};
  std::vector<const records::PullRequestReview*> refs;
  for (const auto& r : reviews) refs.push_back(&r);
  views::sidebar::pulls::sort_reviews_by_verdict(refs);
  std::vector<std::string> authors;
  for (const auto* r : refs) authors.push_back(r->author);
  EXPECT_EQ(authors, (std::vector<std::string>{"x", "a", "a2", "c"}));

  // Equal queue times are settled by id, not by position: b is put in before a but must come out
  // after it.
  std::vector<records::HeavyCommand> queue(3);
  queue[0].id = "b";
  queue[0].queued_at = 5;
  queue[1].id = "a";
  queue[1].queued_at = 5;
  queue[2].id = "z";
  queue[2].queued_at = -1;
  records::HeavyQueue::sort_by_queued_at(queue);
  EXPECT_EQ(queue[0].id, "z");
  EXPECT_EQ(queue[1].id, "a");
}

TEST(StartupOrders, RunTimes) {
  // 0.0 stands before -0.0 and the two compare equal, so plain < would give no reason to swap
  // them. The sort must yield -0.0, 0.0, 1, 3, NaN.
  std::vector<double> times = {3, std::nan(""), 0.0, -0.0, 1};
  ::bench::sort_run_times(times);
  EXPECT_TRUE(std::signbit(times[0]));
  EXPECT_EQ(times[2], 1);
  EXPECT_TRUE(std::isnan(times[4]));
}

// Texts in byte order (capitals before small letters, a text before its longer forms) and board
// lanes (a named lane before the one without a name, named ones as they were met), sorted stably.
TEST(StartupOrders, TextsInByteOrderAndLanesNamedFirst) {
  std::vector<std::string> texts = {"b", "B", "a", "ab", ""};
  std::ranges::stable_sort(texts, ::strings::is_before_in_byte_order);
  EXPECT_EQ(texts, (std::vector<std::string>{"", "B", "a", "ab", "b"}));

  using Lane = std::optional<std::string>;
  std::vector<Lane> lanes = {Lane("b"), std::nullopt, Lane("a"), std::nullopt, Lane("c")};
  // The comparison sees only whether a lane has a name, so b, a and c tie and a stable sort is
  // needed to keep them in that order.
  std::ranges::stable_sort(lanes, views::pages::agents_kanban::is_named_lane_before);
  EXPECT_EQ(lanes, (std::vector<Lane>{Lane("b"), Lane("a"), Lane("c"), std::nullopt, std::nullopt}));
}

TEST(StartupOrders, LiveTabEntriesAccountLabelsAndRedirections) {
  records::SpaceSummary child;
  child.id = "c";
  child.tabs.resize(1);
  child.tabs[0].id = "t1";
  records::SpaceSummary top;
  top.id = "s";
  top.children = {child};
  const std::vector<records::SpaceSummary> spaces = {top};
  // An entry is dropped when its space is listed without that tab: c has no "gone", and t1 belongs
  // to the child, not to s. An entry whose space is not listed is kept.
  const std::vector<std::pair<std::string, std::string>> entries = {{"c", "t1"}, {"c", "gone"}, {"unlisted", "x"}, {"s", "t1"}};
  EXPECT_EQ(views::sidebar::keep_live_tab_entries(entries, spaces),
            (std::vector<std::pair<std::string, std::string>>{{"c", "t1"}, {"unlisted", "x"}}));

  records::SetupStatus status;
  status.default_tool = "coder";
  // Accounts of another tool are skipped. The third field is the label, and the second stands in
  // where it is not given, as for "seat-3".
  status.accounts = {{"coder", "seat-1", "me@x", {}, {}, {}}, {"other", "seat-2", {}, {}, {}, {}}, {"coder", "seat-3", {}, {}, {}, {}}};
  EXPECT_EQ(records::SetupStatus::collect_account_labels(status), (std::vector<std::string_view>{"me@x", "seat-3"}));
}

}  // namespace

}  // namespace startup_test
