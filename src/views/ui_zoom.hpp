#pragma once

// The UI zoom of the whole program: a percentage every size is scaled by (100 at start). The
// root view sets it from the saved layout; windows opened later and the widget kit's theme read it.
namespace views::app {

int ui_zoom_percent();
void set_ui_zoom_percent(int percent);
// ui_zoom_percent() / 100.
float ui_zoom_factor();

}  // namespace views::app
