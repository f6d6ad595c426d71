#pragma once

#include <memory>

#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

// Measuring elements: a view that lays its rows out by a width it only learns while painting keeps
// the width in a cell of its own, for the next frame.
namespace views::ui {

// The paint step of a measuring element: stores the element's width (logical pixels) in `cell`
// and lets go of the cell. True when the stored width moved by half a pixel or more, so the owner
// knows a frame laid out at the old width is out of date.
bool record_width(std::shared_ptr<float>& cell, ::ui::Bounds bounds);

// An invisible element laid over the whole of its parent, outside its siblings' layout, that
// writes the parent's width into `cell` on every layout (`record_width`); a width that
// changed asks `view` to render again on the next frame, whose rows read it.
::ui::Canvas<std::monostate> make_width_probe(std::shared_ptr<float> cell, ::ui::EntityId view);

}  // namespace views::ui
