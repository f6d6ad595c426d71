#pragma once

#include <string>

#include "ui/ui.hpp"

// The drag strip on the inner edge of a side panel ("sidebar-resize", "context-resize",
// "details-resize"): the caller attaches its drag and click handlers.
namespace views::app {

// From the panel's top to its bottom, 8 × zoom wide, reaching 6 × zoom beyond the panel's right
// edge when `right_edge` is set, else beyond its left edge, with the column-resize cursor.
ui::Div make_resize_handle(ui::App& app, std::string id, bool right_edge);

}  // namespace views::app
