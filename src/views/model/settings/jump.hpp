#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/clock.hpp"
#include "ui/ui.hpp"

// The settings row a navigation entry jumped to: the settings page scrolls it to the middle of its
// scroll area once it has been drawn, and the row lights up for a moment (full strength for 1.6 s
// after it is first drawn, then fading out over 0.7 s). One slot per app (the UI thread), never
// saved. The sidebar's settings navigation sets it; the row builders ask it whether to light up;
// the page asks it once for the row's bounds to scroll to.
namespace views::pages::settings {

// x, y, width and height of the row as last painted; written by the row's paint step.
using BoundsCell = std::shared_ptr<std::array<float, 4>>;

struct JumpHighlight {
  BoundsCell bounds;
  float strength = 0;  // the row's highlight alpha is multiplied by this
};

inline constexpr float kJumpStrength = 0.12f;
inline constexpr auto kJumpHold = std::chrono::milliseconds(1600);
inline constexpr auto kJumpFade = std::chrono::milliseconds(700);
inline constexpr auto kJumpUnshownExpiry = std::chrono::seconds(4);

// Replaces the target by `row_id` (a new clock and bounds cell), or empties the slot without one.
void set_jump_target(ui::App& app, std::optional<std::string> row_id, core::Instant now = core::now());
// Asked by a row builder with its own element id while it renders: the bounds cell to paint into
// and the strength while the row is the target and has not faded out. The settings rows proper
// claim the row (`claim` true); once claimed, the labelled control rows sharing its id get nothing.
std::optional<JumpHighlight> jump_highlight(ui::App& app, std::string_view row_id, bool claim,
                                            core::Instant now = core::now());
// Asked by the settings page on every render: the bounds cell once per jump, on the first render
// after the row was first drawn. Drops a target that has run its course (2.3 s after it was first
// drawn, or 4 s after it was set when it never was).
std::optional<BoundsCell> take_jump_scroll_cell(ui::App& app, core::Instant now = core::now());
// Whether a jump is still under way (the page keeps frames coming while it is).
bool jump_active(ui::App& app);

// The vertical scroll offset that centres a row of the given top and height in a viewport; none
// for a row not yet measured (height 0). Offsets run from -max_offset to 0.
std::optional<float> centred_scroll_offset(float viewport_top, float viewport_height, float current_offset,
                                           float row_top, float row_height, float max_offset);

}  // namespace views::pages::settings
