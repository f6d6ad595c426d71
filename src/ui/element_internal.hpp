#pragma once

#include <memory>
#include <string>

#include "ui/window.hpp"

namespace ui::detail {

// Registers the mouse listeners of an interactive element (and the wheel handling of a scroll
// container) against its hitbox. `state_key` names its per-element state.
void register_mouse(Window& w, const Interactivity* ia, HitboxId hb, const std::string& state_key,
                    std::shared_ptr<ScrollState> scroll, bool scroll_x, bool scroll_y);

}  // namespace ui::detail
