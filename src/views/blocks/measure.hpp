#pragma once

#include <memory>

#include "ui/ui.hpp"

// Measuring elements: a view that lays its rows out by a width it only learns while painting keeps
// the width in a cell of its own, for the next frame.
namespace views::blocks {

// The paint step of a measuring element: stores the element's width (logical pixels) in `cell`
// and lets go of the cell. True when the stored width moved by half a pixel or more, so the owner
// knows a frame laid out at the old width is out of date.
bool record_width(std::shared_ptr<float>& cell, ui::Bounds bounds);

}  // namespace views::blocks
