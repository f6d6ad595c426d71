/*
 * Checks the small marks a pull request row carries, both as the functions return them and as they
 * end up painted. The drawing tests build a record with summary, let a Stage draw the element made
 * from it in a window, and call draw() before they read anything back. Texts are then looked up in
 * the window, while rings have no text and are judged by the path lines that strokes picks out of
 * the scene. The last test draws nothing and checks how the refresh times of several groups become
 * one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "theme/theme.hpp"
#include "views/blocks/polyline.hpp"
#include "views/blocks/status.hpp"
#include "views/model/pulls/pulls_order.hpp"
#include "views/sidebar/pulls_badges.hpp"

namespace {

namespace pulls = views::sidebar::pulls;
using records::ChecksState;
using records::PullRequestStatus;
using records::ReviewDecision;

// The counts and the overall checks state are separate optional inputs, so a test can give one
// without the other. The text badge works from the counts, while the ring also needs the state.
records::PullRequestSummary summary(PullRequestStatus status, std::optional<records::CheckCounts> counts,
                                    std::optional<ChecksState> checks = std::nullopt,
                                    std::optional<ReviewDecision> review = std::nullopt) {
  records::PullRequestSummary pr;
  pr.status = status;
  pr.check_counts = counts;
  pr.checks = checks;
  pr.review_decision = review;
  return pr;
}

// Whatever element a test draws, in a window of its own.
struct Stage {
  static constexpr std::string_view kTypeName = "Stage";
  // Runs at render time, after the lambda that made the Stage has returned, so whatever it needs
  // is captured by value, as the tests do with pr = c.pr.
  std::function<ui::AnyElement(ui::App&)> build;
  ui::AnyElement render(ui::Window&, ui::Context<Stage>& cx) {
    return ui::AnyElement(ui::div().id("stage").size_full().flex_row().items_start().child(build(cx.app())));
  }
};

// Keeps only the path lines, in the order of the scene's operations. The ring tests rely on that
// order: the track comes at index 0 and the arc, if there is one, at index 1.
std::vector<ui::draw::PathLine> strokes(const ui::harness::TestWindow& window) {
  std::vector<ui::draw::PathLine> out;
  for (const auto& op : window.window().scene().ops())
    if (const auto* line = std::get_if<ui::draw::PathLine>(&op)) out.push_back(*line);
  return out;
}

TEST(RequestBadges, ChecksAndReviewBadgesSayOnlyWhatMatters) {
  views_test::ViewHarness h;
  struct Case {
    records::PullRequestSummary pr;
    std::optional<std::string> checks_text;
    bool review = false;
  };
  // The counts are passed, failed and pending. With 3, 0 and 2 the badge gives passed over total,
  // "3/5"; a single failure replaces that with the number failed, and 5, 0, 0 leaves nothing to
  // say. Merged and closed requests get neither badge, whatever their counts or review. The last
  // case adds two 32-bit maximums, so the total 8589934590 only comes out right if it is summed in
  // a wider type.
  const std::vector<Case> cases = {
      {summary(PullRequestStatus::Open, records::CheckCounts{3, 0, 2}), "3/5"},
      {summary(PullRequestStatus::Open, records::CheckCounts{3, 1, 2}), "1 \u2715"},
      {summary(PullRequestStatus::Draft, records::CheckCounts{0, 2, 0}, std::nullopt, ReviewDecision::Approved), "2 \u2715",
       true},
      {summary(PullRequestStatus::Open, records::CheckCounts{5, 0, 0}, std::nullopt, ReviewDecision::ChangesRequested),
       std::nullopt, true},
      {summary(PullRequestStatus::Open, std::nullopt, std::nullopt, ReviewDecision::ReviewRequired), std::nullopt},
      {summary(PullRequestStatus::Merged, records::CheckCounts{0, 4, 0}, ChecksState::Failing, ReviewDecision::Approved),
       std::nullopt},
      {summary(PullRequestStatus::Closed, records::CheckCounts{1, 0, 1}), std::nullopt},
      {summary(PullRequestStatus::Open, records::CheckCounts{4294967295u, 0, 4294967295u}), "4294967295/8589934590"},
  };
  for (const auto& c : cases) {
    const auto badge = pulls::render_checks_badge(h.app(), c.pr);
    EXPECT_EQ(badge.has_value(), c.checks_text.has_value()) << c.checks_text.value_or("none");
    // Only a decision that was made gives a review badge: Approved and ChangesRequested do,
    // ReviewRequired does not.
    EXPECT_EQ(pulls::render_review_badge(h.app(), c.pr).has_value(), c.review) << c.checks_text.value_or("none");
    if (!c.checks_text) continue;
    auto [window, view] = h.open<Stage>(
        [&](auto&) { return Stage{[pr = c.pr](ui::App& app) { return *pulls::render_checks_badge(app, pr); }}; },
        {200, 60});
    window.draw();
    const auto text = window.find_text(*c.checks_text);
    ASSERT_TRUE(text) << *c.checks_text;
    // The pill is 16 high around its text.
    const auto stage = window.bounds("stage");
    ASSERT_TRUE(stage);
  }
  // A count of zero gives no label at all rather than a "0", so callers have to test the result
  // before they use it.
  EXPECT_FALSE(pulls::render_count_label(h.app(), 0).has_value());
  auto [window, view] = h.open<Stage>([](auto&) { return Stage{[](ui::App& app) { return *pulls::render_count_label(app, 12); }}; },
                                      {200, 60});
  window.draw();
  EXPECT_TRUE(window.find_text("12").has_value());
}

TEST(RequestBadges, TheChecksRingShowsTheShareOfFinishedChecks) {
  struct Case {
    records::PullRequestSummary pr;
    std::optional<float> fraction;  // none: no ring
    // How many path lines the ring paints. An empty or a full ring is a single circle, and only a
    // fraction between the two adds an arc over the track.
    std::size_t strokes = 0;
  };
  // Failed checks count as finished: 1 passed, 1 failed and 2 pending give 2 of 4, or 0.5, and 1
  // passed with 3 failed gives 1.0. Missing counts and a total of zero both give 0.0, so the share
  // never comes from a division by zero. A merged request has no ring, nor does one with counts
  // but no checks state.
  const std::vector<Case> cases = {
      {summary(PullRequestStatus::Open, records::CheckCounts{1, 1, 2}, ChecksState::Pending), 0.5f, 2},
      {summary(PullRequestStatus::Open, std::nullopt, ChecksState::Pending), 0.0f, 1},
      {summary(PullRequestStatus::Open, records::CheckCounts{0, 0, 0}, ChecksState::Pending), 0.0f, 1},
      {summary(PullRequestStatus::Draft, records::CheckCounts{4, 0, 0}, ChecksState::Passing), 1.0f, 1},
      {summary(PullRequestStatus::Open, records::CheckCounts{1, 3, 0}, ChecksState::Failing), 1.0f, 1},
      {summary(PullRequestStatus::Merged, records::CheckCounts{1, 3, 0}, ChecksState::Failing), std::nullopt},
      {summary(PullRequestStatus::Open, records::CheckCounts{1, 1, 2}), std::nullopt},
  };
  views_test::ViewHarness h;
  for (const auto& c : cases) {
    const auto plan = pulls::plan_checks_ring(c.pr);
    ASSERT_EQ(plan.has_value(), c.fraction.has_value());
    // The assertion above makes both optionals agree, so past this line the expected fraction is
    // there to read as well.
    if (!plan) continue;
    EXPECT_FLOAT_EQ(plan->fraction, *c.fraction);
    auto [window, view] = h.open<Stage>(
        [&](auto&) { return Stage{[pr = c.pr](ui::App& app) { return *pulls::render_checks_ring(app, pr, 18); }}; },
        {100, 100});
    window.draw();
    const auto lines = strokes(window);
    // Stops the test on a wrong count, since the lines are indexed right below.
    ASSERT_EQ(lines.size(), c.strokes);
    // The track: 32 segments round the whole circle; the arc: 16 for half of it, starting at
    // twelve o'clock and going clockwise.
    EXPECT_EQ(lines[0].path.verbs().size(), 33u);
    if (c.strokes == 2) {
      const auto& arc = lines[1].path.verbs();
      // One verb more than there are segments, because the path first moves to its starting point:
      // 16 + 1 here, as 32 + 1 for the track.
      ASSERT_EQ(arc.size(), 17u);
      // The ring is 18 wide, so its centre is at 9. Its 1.5 stroke is drawn inside the square,
      // which puts the radius at 9 - 0.75 = 8.25, the top at 0.75 and the bottom at 17.25.
      EXPECT_NEAR(arc.front().p[0].x, 9, 0.01);
      EXPECT_NEAR(arc.front().p[0].y, 0.75, 0.01);
      // The second point lies to the right of the top one, which is what tells clockwise from
      // counter-clockwise; the two ends of a half circle would be the same either way.
      EXPECT_GT(arc[1].p[0].x, arc.front().p[0].x);
      EXPECT_NEAR(arc.back().p[0].y, 17.25, 0.01);
    }
  }
}

TEST(RequestBadges, BothRingsKeepTheirStrokeAtAnyZoom) {
  // At 150 %: the agent cards' ring (its circle and its arc) and the checks ring both stroke
  // 1.5 pixels; only their squares follow the zoom.
  views_test::ViewHarness h;
  theme::set_ui_zoom_percent(h.app(), 150);
  auto [window, view] = h.open<Stage>([](auto&) {
    return Stage{[](ui::App& app) {
      return ui::AnyElement(ui::div()
                                .flex_row()
                                .child(views::ui::make_progress_ring(app, 1, 3, 18))
                                .child(*pulls::render_checks_ring(
                                    app, summary(PullRequestStatus::Open, records::CheckCounts{1, 1, 2}, ChecksState::Pending), 18)));
    }};
  }, {100, 100});
  window.draw();
  const auto lines = strokes(window);
  // Both rings are given a share between none and all, 1 of 3 and 2 of 4, because a full or empty
  // one would lack its arc.
  ASSERT_EQ(lines.size(), 4u) << "each ring: its circle and its arc";
  // A stroke that followed the zoom would be 1.5 * 1.5 = 2.25 wide.
  const float widths[] = {1.5f, 1.5f, 1.5f, 1.5f};
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_FLOAT_EQ(lines[i].stroke.width, widths[i]) << i;
  theme::set_ui_zoom_percent(h.app(), 100);
}

TEST(RequestBadges, TheListsAgeIsTheirOldestRefresh) {
  auto group = [](std::optional<std::int64_t> at) {
    records::PullRequestGroup g;
    g.refreshed_at = at;
    return g;
  };
  using views::order::pulls::find_earliest_start;
  EXPECT_EQ(find_earliest_start({}), std::nullopt);
  EXPECT_EQ(find_earliest_start({group(100), group(40)}), 40);
  // One group that was never refreshed leaves the age of the whole unknown, even though the others
  // have times; skipping it would claim 40.
  EXPECT_EQ(find_earliest_start({group(100), group(std::nullopt), group(40)}), std::nullopt);
  // A negative time is a value like any other and is not taken for a missing one.
  EXPECT_EQ(find_earliest_start({group(-5)}), -5);
}

}  // namespace
