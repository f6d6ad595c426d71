#include "app/main_window.hpp"

#include <cstdio>
#include <memory>

#include "remote/registry.hpp"
#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "ui/ui.hpp"
#include "views/actions.hpp"

namespace app {
namespace {

template <typename A>
void ignore(const A&, ui::Window&, ui::App&) {}

// The main window's content until the workbench and pages arrive: the program's name and the
// host it will talk to, in the installed theme. It declares the window's key context and takes
// the window-level actions; those whose pages do not exist yet do nothing.
struct RootView {
  StartOptions options;
  std::string host_address;
  // When KT_FRAMES is on: when the current frame's render began.
  std::shared_ptr<std::optional<core::Instant>> frame_started_at = std::make_shared<std::optional<core::Instant>>();

  ui::AnyElement render(ui::Window&, ui::Context<RootView>& cx) {
    const auto colors = theme::get_or_build_current(cx.app());
    if (frame_timing_enabled()) *frame_started_at = core::now();
    auto root = ui::div()
                    .id("root")
                    .key_context("VasdelWindow")
                    .size_full()
                    .flex_col()
                    .items_center()
                    .justify_center()
                    .gap(ui::px(8))
                    .bg(theme::to_ui(colors->app()))
                    .text_color(theme::to_ui(colors->fg()))
                    .text_size(ui::px(14))
                    .on_action<vasdel::ToggleFullScreen>([](const auto&, ui::Window& w, ui::App&) { w.toggle_fullscreen(); })
                    .on_action<vasdel::Minimize>([](const auto&, ui::Window& w, ui::App&) { w.minimize(); })
                    .on_action<vasdel::Zoom>([](const auto&, ui::Window& w, ui::App&) { w.zoom(); })
                    // This platform cannot hide applications: the requests are taken and do nothing.
                    .on_action<vasdel::Hide>(ignore<vasdel::Hide>)
                    .on_action<vasdel::HideOthers>(ignore<vasdel::HideOthers>)
                    .on_action<vasdel::ShowAll>(ignore<vasdel::ShowAll>)
                    // No settings page is ever shown here, so Escape goes on to others.
                    .on_action<vasdel::LeaveSettings>([](const auto&, ui::Window& w, ui::App&) { w.propagate(); })
                    // No workbench and a single app tab: nothing to open a terminal in or to close.
                    .on_action<vasdel::NewTerminal>(ignore<vasdel::NewTerminal>)
                    .on_action<vasdel::CloseTab>(ignore<vasdel::CloseTab>)
                    // Commands, pages, the sidebar and the context panel come with the root view.
                    .on_action<vasdel::RunCommand>(ignore<vasdel::RunCommand>)
                    .on_action<vasdel::NewIssue>(ignore<vasdel::NewIssue>)
                    .on_action<vasdel::OpenAppSettings>(ignore<vasdel::OpenAppSettings>)
                    .on_action<vasdel::About>(ignore<vasdel::About>)
                    .on_action<vasdel::OpenPullRequest>(ignore<vasdel::OpenPullRequest>)
                    .on_action<vasdel::OpenChecks>(ignore<vasdel::OpenChecks>)
                    .on_action<vasdel::ToggleSidebar>(ignore<vasdel::ToggleSidebar>)
                    .on_action<vasdel::ToggleContextPanel>(ignore<vasdel::ToggleContextPanel>)
                    .on_action<vasdel::OpenReleases>(ignore<vasdel::OpenReleases>)
                    .child(ui::div()
                               .id("brand")
                               .flex_row()
                               .items_center()
                               .gap(ui::px(10))
                               .child(ui::div().size(ui::px(18)).rounded(ui::px(5)).bg(theme::to_ui(colors->accent())))
                               .child(ui::text("vasdel").text_size(ui::px(22))))
                    .child(ui::div().id("host").text_color(theme::to_ui(colors->fg_subtle())).child(ui::text(host_address)));
    if (options.timing) {
      // Every frame painted before the sidebar has host data reports the time since start.
      root = std::move(root).child(ui::canvas([start = *options.timing](ui::Bounds, ui::Window&, ui::App&) {
        std::fprintf(stderr, "TIMING first_frame_ms=%.1f\n", core::elapsed_ms(start));
        std::fflush(stderr);
      }));
    }
    if (frame_timing_enabled()) {
      root = std::move(root).child(ui::canvas([started = frame_started_at](ui::Bounds, ui::Window&, ui::App&) {
        if (!*started) return;
        const double ms = core::elapsed_ms(**started);
        started->reset();
        std::fprintf(stderr, "FRAME %.2f page=%.2f\n", ms, 0.0);
        std::fflush(stderr);
      }));
    }
    return root;
  }
};

}  // namespace

bool frame_timing_enabled() {
  static const bool on = env_switch([](const char* n) { return state::process_env(n); }, "KT_FRAMES");
  return on;
}

ui::Size main_window_size(int zoom_percent) {
  return ui::Size{static_cast<float>(1440 * zoom_percent) / 100.0f, static_cast<float>(900 * zoom_percent) / 100.0f};
}

core::Result<ui::WindowHandle> open_main_window(ui::App& app, const StartOptions& options) {
  ui::WindowOptions o;
  o.size = main_window_size(theme::ui_zoom_percent(app));
  o.title = "vasdel";
  o.app_id = env_text([](const char* n) { return state::process_env(n); }, "KT_APP_ID")
                 .value_or(std::string(state::kDefaultAppId));
  const auto& registry = remote::registry::host_registry();
  const auto host = remote::registry::selected_host(registry);
  std::string address = host.urls.empty() ? registry.local_address : host.urls.front();
  auto handle = app.open_window(o, [options, address](ui::Window&, ui::App& app) -> ui::AnyView {
    return app.new_view<RootView>([&](ui::Context<RootView>&) { return RootView{options, address}; });
  });
  if (!handle) return handle;
  // The observer stays for the window's whole life.
  (void)app.update_window(*handle, [](ui::Window& w, ui::App&) {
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
  app.on_action<vasdel::Quit>([](const vasdel::Quit&, ui::App& a) { a.quit(); });
  app.on_action<vasdel::ShowWindow>([options](const vasdel::ShowWindow&, ui::App& a) { show_main_window(a, options); });
}

}  // namespace app
