#include "views/blocks/ui/framework_names.hpp"
#include "views/common/open_outside.hpp"

#include "ui/services.hpp"
#include "ui/kit/root.hpp"

namespace views::ui {

void report_open_failures(ui::App& app) {
  const auto opener = app.services().opener;
  if (!opener) return;
  opener->on_open_failed([&app](const ui::OpenFailure& failure) {
    // Told once the step that asked has ended, as a notice in a window update of its own.
    app.defer([failure](ui::App& a) {
      const auto windows = a.windows();
      if (windows.empty()) return;
      ui::WindowHandle shown = windows.front();
      for (const auto handle : windows)
        if (const auto* w = a.window(handle); w && w->is_active()) shown = handle;
      (void)a.update_window(shown, [&](ui::Window& w, ui::App&) {
        ui::kit::Notification n;
        n.message = failure.message;
        if (failure.file) n.path = failure.file->string();
        n.kind = ui::kit::NotificationKind::Error;
        // The same link clicked again replaces its notice rather than piling them up; so does a
        // page opened again, which names its newest file.
        n.identity = "open-failed:" + failure.message;
        ui::kit::push_notification(w, std::move(n));
      });
    });
  });
}

void open_in_browser(ui::App& app, const std::string& address) {
  if (auto opener = app.services().opener) (void)opener->open_url(address);
}

void reveal_in_folder(ui::App& app, const std::filesystem::path& path) {
  if (auto opener = app.services().opener) (void)opener->reveal_path(path);
}

void open_in_default_app(ui::App& app, const std::filesystem::path& path) {
  if (auto opener = app.services().opener) (void)opener->open_path(path);
}

}  // namespace views::ui

namespace views::ui {

::ui::Handler<::ui::ClickEvent> open_url_on_click(std::string address) {
  return [address = std::move(address)](const ::ui::ClickEvent&, ::ui::Window& window, ::ui::App& app) {
    window.stop_propagation();
    ui::open_in_browser(app, address);
  };
}

}  // namespace views::ui
