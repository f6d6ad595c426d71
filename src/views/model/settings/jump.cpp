/*
 * Keeps a single jump target in the app's globals and works out from elapsed time how brightly its
 * row glows. Setting a target starts the slot afresh, the first highlight query that is answered
 * starts the clock, and only then can the scroll cell be taken, once. Only the scroll query drops
 * an expired target, so a faded row may still count as active until that query runs.
 */
#include "views/model/settings/jump.hpp"

#include <algorithm>

namespace views::pages::settings {

namespace {

struct JumpTarget {
  std::string row_id;
  core::Instant set_at;
  std::optional<core::Instant> first_shown;
  BoundsCell bounds_cell;
};

struct JumpSlot {
  std::optional<JumpTarget> target;
  bool taken = false;
  bool claimed = false;
};

}  // namespace

void set_jump_target(ui::App& app, std::optional<std::string> row_id, core::Instant now) {
  auto& slot = app.global<JumpSlot>();
  slot.target.reset();
  if (row_id) slot.target = JumpTarget{std::move(*row_id), now, std::nullopt, std::make_shared<std::array<float, 4>>()};
  slot.taken = false;
  slot.claimed = false;
}

std::optional<JumpHighlight> jump_highlight(ui::App& app, std::string_view row_id, bool claim, core::Instant now) {
  auto& slot = app.global<JumpSlot>();
  if (!slot.target || slot.target->row_id != row_id) return std::nullopt;
  if (!claim && slot.claimed) return std::nullopt;
  // A query without a claim gets here only while the slot is unclaimed, so this never takes a
  // claim back.
  slot.claimed = claim;
  if (!slot.target->first_shown) slot.target->first_shown = now;
  // A clock that reads earlier than the first query counts as no time passed.
  const auto elapsed = std::max(now - *slot.target->first_shown, core::Instant::duration::zero());
  double fraction = 0;
  // At 1950 ms the fraction is (1950 - 1600) / 700 = 0.5, which gives a strength of 0.12 * 0.5 =
  // 0.06.
  if (elapsed >= kJumpHold)
    fraction = std::chrono::duration<double>(elapsed - kJumpHold).count() /
               std::chrono::duration<double>(kJumpFade).count();
  if (fraction >= 1) return std::nullopt;
  return JumpHighlight{slot.target->bounds_cell, static_cast<float>(kJumpStrength * (1 - std::max(fraction, 0.0)))};
}

std::optional<BoundsCell> take_jump_scroll_cell(ui::App& app, core::Instant now) {
  auto& slot = app.global<JumpSlot>();
  if (!slot.target) return std::nullopt;
  const auto& t = *slot.target;
  const bool expired = t.first_shown ? now - *t.first_shown > kJumpHold + kJumpFade : now - t.set_at > kJumpUnshownExpiry;
  if (expired) {
    // `t` refers into the target, so it must not be read after this reset.
    slot.target.reset();
    return std::nullopt;
  }
  if (!t.first_shown || slot.taken) return std::nullopt;
  slot.taken = true;
  return t.bounds_cell;
}

bool jump_active(ui::App& app) { return app.global<JumpSlot>().target.has_value(); }

std::optional<float> centred_scroll_offset(float viewport_top, float viewport_height, float current_offset,
                                           float row_top, float row_height, float max_offset) {
  // Written as a negation so that a NaN height is turned away too.
  if (!(row_height > 0)) return std::nullopt;
  // With a viewport at 100 of height 400, an offset of -50 and a row at 600 of height 40, this is
  // 180 + (-50 - 500) = -370; a `max_offset` of 300 then limits it to -300.
  const float offset = (viewport_height - row_height) * 0.5f + (current_offset - (row_top - viewport_top));
  return std::clamp(offset, -std::max(max_offset, 0.0f), 0.0f);
}

}  // namespace views::pages::settings
