/*
 * Turns a request summary into small optional elements for a list row. Both badges and the ring
 * first check that the status is open or draft and that their own field is set, and return nullopt
 * otherwise. Badge content then goes through the shared pill wrapper, while the ring is planned as
 * plain data first and painted from that plan. Nothing is kept between calls: zoom and colours are
 * read from the app each time.
 */
#include "views/sidebar/pulls_badges.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/polyline.hpp"
#include "views/blocks/status.hpp"

namespace views::sidebar::pulls {

using ui::hsla;
using ui::Look;

namespace {

bool open_or_draft(const records::PullRequestSummary& pr) {
  return pr.status == records::PullRequestStatus::Open || pr.status == records::PullRequestStatus::Draft;
}

}  // namespace

ui::AnyElement wrap_in_pill(ui::App& app, ui::AnyElement child) {
  const Look look(app);
  return ui::AnyElement(ui::div()
                            .flex_row()
                            .items_center()
                            .h(look.px(16))
                            .px(look.px(4))
                            .flex_none()
                            .rounded(ui::px(9999))
                            .border_1()
                            .border_color(hsla(look.c().line()))
                            .text_size(look.px(11))
                            .child(std::move(child)));
}

std::optional<ui::AnyElement> render_checks_badge(ui::App& app, const records::PullRequestSummary& pr) {
  if (!pr.check_counts || !open_or_draft(pr)) return std::nullopt;
  const auto& n = *pr.check_counts;
  // With nothing failed or pending there is no pill, so a fully passed run shows only through the
  // ring.
  if (n.failed == 0 && n.pending == 0) return std::nullopt;
  const Look look(app);
  // Failures win over progress: 2 failed and 4 pending reads "2 ✕". The other form is reached only
  // with no failures, so passed plus pending is the whole: 3 passed and 2 pending reads "3/5".
  const bool failing = n.failed > 0;
  // Summed in 64 bits: two counts near the 32-bit top do not wrap.
  std::string text = failing ? std::to_string(n.failed) + " \u2715"
                             : std::to_string(n.passed) + "/" + std::to_string(std::uint64_t{n.passed} + n.pending);
  auto label = ui::div().text_color(hsla(failing ? look.c().danger() : look.c().fg_faint())).child(ui::text(std::move(text)));
  return wrap_in_pill(app, ui::AnyElement(std::move(label)));
}

std::optional<ui::AnyElement> render_review_badge(ui::App& app, const records::PullRequestSummary& pr) {
  if (!open_or_draft(pr) || !pr.review_decision) return std::nullopt;
  const Look look(app);
  const auto& c = look.c();
  switch (*pr.review_decision) {
    case records::ReviewDecision::Approved:
      return wrap_in_pill(app, ui::AnyElement(ui::make_icon("check", look.zoomed(10), hsla(c.done()))));
    case records::ReviewDecision::ChangesRequested:
      return wrap_in_pill(app, ui::AnyElement(ui::make_icon("comment", look.zoomed(10), hsla(c.danger()))));
    // Any other decision yields no badge rather than an empty pill.
    default: return std::nullopt;
  }
}

// Works from `checks`, not from the counts, which only refine the pending case; without them the
// fraction stays 0 and the plain track shows.
std::optional<RingPlan> plan_checks_ring(const records::PullRequestSummary& pr) {
  if (!pr.checks || !open_or_draft(pr)) return std::nullopt;
  RingPlan plan;
  switch (*pr.checks) {
    case records::ChecksState::Passing: plan.track_done = true, plan.fraction = 1; break;
    case records::ChecksState::Failing: plan.track_danger = true, plan.fraction = 1; break;
    case records::ChecksState::Pending: {
      if (pr.check_counts) {
        const auto& n = *pr.check_counts;
        // Failed checks count as finished. Adding as doubles avoids integer wrap: 2 passed, 1
        // failed and 3 pending give 3 / 6 = 0.5. An all-zero count divides by 1 and gives 0.
        const double finished = double(n.passed) + n.failed;
        const double total = finished + n.pending;
        plan.fraction = static_cast<float>(std::min(1.0, finished / (total == 0 ? 1.0 : total)));
      }
      break;
    }
  }
  return plan;
}

std::optional<ui::AnyElement> render_checks_ring(ui::App& app, const records::PullRequestSummary& pr, float size) {
  const auto plan = plan_checks_ring(pr);
  if (!plan) return std::nullopt;
  const Look look(app);
  const auto& c = look.c();
  const ui::Hsla track = hsla(plan->track_done ? c.done() : plan->track_danger ? c.danger() : c.line());
  const ui::Hsla arc = hsla(c.fg_subtle());
  const ui::TrackFirstRingPaint ring{track, arc, plan->fraction};
  // The ring is captured by value because painting runs after this function's locals are gone.
  return ui::AnyElement(ui::canvas([ring](ui::Bounds b, ui::Window& w, ui::App&) {
                          ui::paint_progress_ring_track_first(ring, b, w);
                        })
                            .size(ui::px(size))
                            .flex_none());
}

std::optional<ui::AnyElement> render_count_label(ui::App& app, std::uint64_t count) {
  if (count == 0) return std::nullopt;
  const Look look(app);
  return ui::AnyElement(
      ui::div().text_size(look.px(12)).text_color(hsla(look.c().fg_faint())).child(ui::text(std::to_string(count))));
}

}  // namespace views::sidebar::pulls
