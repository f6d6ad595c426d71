#pragma once

#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

// How full an agent's context is, as the rows that list agents show it.
namespace views::ui {

// A 14 px bar filled to `percent` (clamped to 0..100; not a number reads as 0), in fg-subtle, the
// in-progress colour from 75 % and the danger colour from 90 %; from 75 % the rounded percentage
// stands before it.
ui::AnyElement render_context_meter(ui::App& app, double percent);

}  // namespace views::ui
