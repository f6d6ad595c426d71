#pragma once

#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

namespace views::ui {

// A camera fitted to its canvas is fitted anew when the canvas takes another size (the window
// resized, a panel opened beside it) while the user has not moved it since: a view they panned
// or zoomed to stays theirs.
inline bool fit_anew(ui::Size fitted_to, ui::Size canvas, bool moved_by_user) {
  return fitted_to != canvas && !moved_by_user;
}

}  // namespace views::ui
