#pragma once

// A ctrl-click on an image path the host confirmed shows the picture over the window: fetched for
// the pane in the background, at most 1200 × 900 (times the UI zoom) and at most 80 % of the
// window's width and 70 % of its height, with the file's name, its age and, for a file that can
// be opened, "Open beside".

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "api/client.hpp"
#include "ui/ui.hpp"

namespace views::terminal {

struct ImagePreviewRequest {
  std::string pane_id;
  std::string path;  // the host's path of the file
  api::client::Client api;
  std::string file_name;
  std::string age;  // how long ago the file changed
  // "Open beside": hands the file to the pane's owner; none for a file that cannot be opened.
  std::function<void(ui::Window&, ui::App&)> open_beside;
};

// The part of `path` after its last "/", the whole path without one.
std::string_view file_name_of(std::string_view path);

// The preview's size for a UI zoom factor and the window's content size; each side separately.
ui::Size image_preview_size(float zoom, ui::Size window);

// Fetches the picture and shows it on `window`. A failed fetch, an answer that is no picture, a
// closed window or a quitting app show nothing, without a message; the terminal view itself may
// be gone by then.
void run_image_preview(ui::App& app, ui::WindowHandle window, ImagePreviewRequest request);

}  // namespace views::terminal
