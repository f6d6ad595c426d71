/*
 * Fetches an image from the host in a window task and shows it through the window's ui::kit::Root.
 * The request's strings and its "Open beside" function travel with the answer step, so nothing
 * here refers back to the view that asked.
 */
#include "views/terminal/detail/image_preview.hpp"

#include <algorithm>
#include <span>

#include "api/client_files.hpp"
#include "theme/theme.hpp"
#include "ui/kit/root.hpp"
#include "views/tasks/app_task.hpp"
#include "views/file_view/image_format.hpp"

namespace views::terminal {

// "/a/b.png" gives "b.png" and "a/" gives an empty name. The result points into the given path,
// which must outlive it.
std::string_view file_name_of(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// At zoom 1, a 2000 × 1000 window gives 1200 × 700: the fixed limit decides the width, the
// window's share the height.
ui::Size image_preview_size(float zoom, ui::Size window) {
  return {std::min(1200.0f * zoom, 0.8f * window.width), std::min(900.0f * zoom, 0.7f * window.height)};
}

void run_image_preview(ui::App& app, ui::WindowHandle window, ImagePreviewRequest request) {
  // Made before `request` moves into the answer step (the order of arguments is not fixed).
  auto fetch = [api = request.api, pane = request.pane_id, path = request.path] {
    return api::client::fetch_path_image(api, pane, path);
  };
  tasks::start_window_task(
      app, window, std::move(fetch),
      [request = std::move(request)](core::Result<api::client::Picture> picture, ui::Window& w, ui::App& a) mutable {
        if (!picture) return;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(picture->bytes.data());
        // Views the bytes in place, so this must come before they are moved into the image source
        // below.
        const auto format = file_view::image_format_from_mime(picture->content_type,
                                                              std::span<const std::uint8_t>(bytes, picture->bytes.size()));
        if (!format) return;
        auto root = ui::kit::root_of(w);
        if (!root) return;
        ui::kit::ImagePreview preview;
        preview.source = ui::ImageSource::from_data(file_view::image_data_of(std::move(picture->bytes), *format));
        preview.size = image_preview_size(static_cast<float>(theme::ui_zoom_percent(a)) / 100.0f, w.viewport_size());
        preview.file_name = std::move(request.file_name);
        preview.caption = std::move(request.age);
        if (request.open_beside) {
          preview.action_label = "Open beside";
          // The root is looked up when the action is chosen, after the file has been opened,
          // instead of being held by the preview.
          preview.on_action = [open = std::move(request.open_beside)](ui::Window& pw, ui::App& pa) {
            open(pw, pa);
            // The preview closes once the press that chose the action is handled.
            if (auto r = ui::kit::root_of(pw))
              pa.defer([r = *r](ui::App& da) { da.update(r, [](ui::kit::Root& rt, auto& rcx) { rt.close_image_preview(rcx); }); });
          };
        }
        a.update(*root, [&](ui::kit::Root& rt, auto& rcx) { rt.show_image_preview(std::move(preview), rcx); });
      });
}

}  // namespace views::terminal
