#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

// The three switchers of the agent canvas's top bar: the pointer tool, the card layout and the
// canvas mode. Sizes are fixed pixels: the canvas bar does not follow the UI zoom.
namespace views::ui {

enum class CanvasLayoutKind : std::uint8_t { Grid = 0, Tree = 1, Columns = 2, Free = 3 };
enum class CanvasMode : std::uint8_t { Simple = 0, Expert = 1 };
enum class CanvasTool : std::uint8_t { Grab = 0, Select = 1 };

std::string_view canvas_layout_key(CanvasLayoutKind layout);
std::string_view canvas_layout_label(CanvasLayoutKind layout);
std::string_view canvas_layout_description(CanvasLayoutKind layout);

// Runs when the user picks a choice other than the current one; the canvas applies it (and
// saves and fits, or only redraws, as the choice needs).
template <typename T>
using CanvasPick = std::function<void(T, ui::Window&, ui::App&)>;

// "canvas-layout-<key>": a 24 px choice, selected on `control-active` in `fg` with a small
// shadow, else `fg-subtle` (`fg-muted` under the pointer); its description as tooltip.
ui::AnyElement render_layout_choice(ui::App& app, CanvasLayoutKind current, CanvasLayoutKind layout,
                                    CanvasPick<CanvasLayoutKind> pick);
// "canvas-simple" / "canvas-expert", looking like the layout choices, without a tooltip.
ui::AnyElement render_mode_choice(ui::App& app, CanvasMode current, CanvasMode mode, CanvasPick<CanvasMode> pick);
// "canvas-grab" / "canvas-select": a 28 px button with its 14 px icon and tooltip.
ui::AnyElement render_tool_button(ui::App& app, CanvasTool current, std::string_view icon, CanvasTool tool,
                                  std::string_view tooltip, CanvasPick<CanvasTool> pick);

// The framed bar the zoom and tool buttons sit in, floating 8 px above its parent's bottom (the
// caller gives the horizontal place; one laid in a line of the flow clears that offset): 8 corners, a `panel-line` border, `control` background, two faint shadows, 2 padding, all in
// plain pixels; a left press on it stops there.
ui::Div make_framed_bar(ui::App& app);

}  // namespace views::ui
