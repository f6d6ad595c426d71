#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "records/pulls.hpp"
#include "ui/ui.hpp"

// The marks a request row puts beside its title: the checks ring before it, the checks and
// review badges after it. Each is absent when it has nothing to say, and merged or closed
// requests carry none, so a row adds them without tests of its own.
namespace views::sidebar::pulls {

// A 16 × zoom pill with a 1 px `line` border and 11 × zoom text around `child`.
ui::AnyElement wrap_in_pill(ui::App& app, ui::AnyElement child);
// "2 ✕" in `danger` while checks fail, "3/5" in `fg-faint` while some still run.
std::optional<ui::AnyElement> render_checks_badge(ui::App& app, const records::PullRequestSummary& pr);
// A check in `done` for an approval, a comment in `danger` for changes requested.
std::optional<ui::AnyElement> render_review_badge(ui::App& app, const records::PullRequestSummary& pr);
// A ring `size` pixels across (the caller scales it): full in `done` or `danger` when the checks
// pass or fail, a `line` track with a clockwise `fg-subtle` arc from twelve o'clock for the share
// of finished checks while they run.
std::optional<ui::AnyElement> render_checks_ring(ui::App& app, const records::PullRequestSummary& pr, float size);
// The count in 12 × zoom `fg-faint` text; none for 0.
std::optional<ui::AnyElement> render_count_label(ui::App& app, std::uint64_t count);

// The ring's arc share and colours, as painted.
struct RingPlan {
  float fraction = 0;  // of the arc over the track; 0 or 1 paint the track alone
  bool track_done = false, track_danger = false;
};
std::optional<RingPlan> plan_checks_ring(const records::PullRequestSummary& pr);

}  // namespace views::sidebar::pulls
