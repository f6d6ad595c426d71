#pragma once

#include "ui/ui.hpp"

namespace ui::kit {

// The widest a text tooltip grows, in rems (360 px at the usual text size); past it the text wraps.
inline constexpr float kTooltipMaxWidthRem = 22.5f;

// The element that shows `tip` beside the element drawn at `trigger` (window coordinates): below
// it, or above it when it sits in the lower part of the window, kept inside the window and drawn
// above everything else. Add it as the trigger's last child; it takes no room in the trigger.
AnyElement place_tooltip(Window& window, Bounds trigger, AnyElement tip);

}  // namespace ui::kit
