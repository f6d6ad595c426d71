#include "app/main_window.hpp"

#include "theme/theme.hpp"
#include "ui/ui.hpp"
#include "ui/window_limits.hpp"
#include "views/common/app/app_keys.hpp"
#include "views/drafts.hpp"
#include "views/root/vasdel_app.hpp"
#include "views/gallery/gallery.hpp"

namespace app {

ui::Size main_window_size(int zoom_percent) {
  return ui::Size{static_cast<float>(1440 * zoom_percent) / 100.0f, static_cast<float>(900 * zoom_percent) / 100.0f};
}

ui::Size main_window_min_size(int zoom_percent) {
  // The sidebar at its usual width and a page beside it that still lays out its header.
  return ui::Size{static_cast<float>(760 * zoom_percent) / 100.0f, static_cast<float>(480 * zoom_percent) / 100.0f};
}

core::Result<ui::WindowHandle> open_main_window(ui::App& app, const StartOptions& options) {
  ui::WindowOptions o;
  o.size = main_window_size(theme::ui_zoom_percent(app));
  o.title = "vasdel";
  o.app_id = env_text([](const char* n) { return state::process_env(n); }, "KT_APP_ID")
                 .value_or(std::string(state::kDefaultAppId));
  auto handle = app.open_window(o, [options](ui::Window& window, ui::App& app) -> ui::AnyView {
    if (options.gallery) return views::gallery::Gallery::build_root(window, app);
    return views::VasdelApp::build_root({options.workspace, options.space, options.timing, std::nullopt}, window, app);
  });
  if (!handle) return handle;
  (void)app.update_window(*handle, [](ui::Window& w, ui::App& a) {
    ui::set_window_min_size(w, main_window_min_size(theme::ui_zoom_percent(a)));
    // The observer stays for the window's whole life.
    w.observe_appearance([](ui::Window& win, ui::App& ap) {
       theme::on_appearance_changed(ap, static_cast<theme::Appearance>(win.appearance()));
     }).detach();
  });
  return handle;
}

void show_main_window(ui::App& app, const StartOptions& options) {
  const auto windows = app.windows();
  if (!windows.empty()) {
    // A window that is gone by now leaves nothing to do.
    (void)app.update_window(windows.front(), [](ui::Window& w, ui::App&) { w.activate(); });
    return;
  }
  (void)open_main_window(app, options);
}

void register_app_handlers(ui::App& app, const StartOptions& options) {
  app.on_action<views::app::Quit>([](const views::app::Quit&, ui::App& a) {
    // Text the host has not confirmed: the window asks first, and its answer quits.
    bool asked = false;
    if (const auto windows = a.windows(); !windows.empty())
      (void)a.update_window(windows.front(), [&](ui::Window& w, ui::App& ap) {
        asked = !views::drafts::ask_before_closing(w, ap, "Quit", [](ui::Window&, ui::App& x) { x.quit(); });
      });
    if (!asked) a.quit();
  });
  app.on_action<views::app::ShowWindow>([options](const views::app::ShowWindow&, ui::App& a) { show_main_window(a, options); });
  app.on_reopen([options](ui::App& a) { show_main_window(a, options); });
}

}  // namespace app
