#pragma once

#include "ui/ui.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/ui/framework_names.hpp"

namespace views::ui {

// An entry of a dropdown list as drawn: its row, and whether it stands for the current choice.
// The current one keeps the `hover` background wherever the pointer is, so the list shows at a
// glance what is chosen; the others keep the look they were built with.
struct SelectButton {
  ui::Div row;
  bool selected = false;

  ui::Div style(const Look& look) &&;
};

}  // namespace views::ui
