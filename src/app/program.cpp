#include "app/program.hpp"

#include <cstdio>
#include <filesystem>
#include <thread>

#include "app/process_values.hpp"
#include "app/single_instance.hpp"
#include "app/start_options.hpp"
#include "app/theme.hpp"
#include "app/tray.hpp"
#include "core/log.hpp"
#include "remote/registry.hpp"
#include "state/commands.hpp"
#include "state/page_prefs.hpp"
#include "state/paths.hpp"
#include "ui/ui.hpp"

namespace app {
namespace {

ui::Hsla hsla_of(const theme::Color& c) { return ui::hsla(c.x, c.y, c.z, c.a); }

// The main window's content until the workbench and pages arrive: the program's name and the
// host it will talk to, in the installed theme.
struct RootView {
  StartOptions options;
  std::string host_address;

  ui::AnyElement render(ui::Window&, ui::Context<RootView>&) {
    const auto colors = theme::get_or_build_current();
    return ui::div()
        .id("root")
        .size_full()
        .flex_col()
        .items_center()
        .justify_center()
        .gap(ui::px(8))
        .bg(hsla_of(colors->app()))
        .text_color(hsla_of(colors->fg()))
        .text_size(ui::px(14))
        .child(ui::div()
                   .id("brand")
                   .flex_row()
                   .items_center()
                   .gap(ui::px(10))
                   .child(ui::div().size(ui::px(18)).rounded(ui::px(5)).bg(hsla_of(colors->accent())))
                   .child(ui::text("vasdel").text_size(ui::px(22))))
        .child(ui::div()
                   .id("host")
                   .text_color(hsla_of(colors->fg_subtle()))
                   .child(ui::text(host_address)));
  }
};

theme::ThemeHost theme_host(ui::App& app) {
  theme::ThemeHost host;
  host.system_is_dark = [&app] {
    const auto a = app.platform().appearance();
    return a == ui::WindowAppearance::Dark || a == ui::WindowAppearance::VibrantDark;
  };
  host.refresh_windows = [&app] {
    for (auto handle : app.windows()) {
      if (auto* w = app.window(handle)) w->refresh();
    }
  };
  return host;
}

constexpr float kMainWidth = 1440;
constexpr float kMainHeight = 900;

core::Result<ui::WindowHandle> open_main_window(ui::App& app, const StartOptions& options) {
  ui::WindowOptions o;
  o.size = ui::Size{kMainWidth, kMainHeight};
  o.title = "vasdel";
  o.app_id = "vasdel";
  const auto& registry = remote::registry::host_registry();
  const auto host = remote::registry::selected_host(registry);
  std::string address = host.urls.empty() ? registry.local_address : host.urls.front();
  return app.open_window(o, [options, address](ui::Window&, ui::App& app) -> ui::AnyView {
    return app.new_view<RootView>([&](ui::Context<RootView>&) { return RootView{options, address}; });
  });
}

void show_main_window(ui::App& app, const StartOptions& options) {
  const auto windows = app.windows();
  if (!windows.empty()) {
    if (auto* w = app.window(windows.front())) {
      w->activate();
      return;
    }
  }
  (void)open_main_window(app, options);
}

// Acts on instance messages (a second copy's request, the tray menu) on the UI thread. The
// waiting happens on a thread of its own; every message is handed to the UI thread to act on.
void start_handoff(ui::App& app, core::Receiver<InstanceMessage> rx, const StartOptions& options) {
  auto* platform = &app.platform();
  std::thread([rx = std::move(rx), platform, &app, options]() mutable {
    while (auto message = rx.recv()) {
      const bool quit = message->kind == InstanceMessage::Kind::Quit;
      platform->post([&app, options, message = std::move(*message)] {
        switch (message.kind) {
          case InstanceMessage::Kind::Show:
            show_main_window(app, options);
            break;
          case InstanceMessage::Kind::Pair:
            (void)deep_link_channel().tx.send(message.link);
            show_main_window(app, options);
            break;
          case InstanceMessage::Kind::Quit:
            app.quit();
            break;
        }
      });
      if (quit) break;
    }
  }).detach();
}

// The tray icon is kept by `icon_holder`, which outlives the event loop but not the application.
void start_application(ui::App& app, const StartOptions& options, bool tray,
                       core::Sender<InstanceMessage>& handoff_tx, core::Receiver<InstanceMessage>& handoff_rx,
                       std::unique_ptr<tray::TrayIcon>& icon_holder) {
  if (!app.text_system().add_builtin_fonts()) core::fatal("embedded fonts load");
  theme::load_at_start(theme_host(app));
  if (tray) {
    auto icon = tray::create(handoff_tx);
    if (icon) {
      app.set_quit_on_last_window_closed(false);
      icon_holder = std::move(*icon);
      start_handoff(app, std::move(handoff_rx), options);
    } else {
      std::fprintf(stderr, "no tray icon: %s\n", icon.error().message().c_str());
    }
  }
  handoff_tx = {};
  if (!open_main_window(app, options)) core::fatal("the window opens");
  // Without a hand-off task nobody would read the channel: close it so senders fail at once.
  handoff_rx = {};
}

}  // namespace

int program_main(std::span<const std::string> args) {
  const core::Instant start = core::now();
  core::init_logger();
  const state::EnvLookup env = [](const char* name) { return state::process_env(name); };
  const StartOptions options = read_start_options(env, start);
  const bool tray = tray_flag(env);
  auto handoff = core::channel<InstanceMessage>();
  core::Sender<InstanceMessage>& handoff_tx = handoff.first;
  core::Receiver<InstanceMessage>& handoff_rx = handoff.second;
  const std::string app_id = state::app_id(env);

  remote::registry::set_host_registry(remote::registry::setup(
      app_id, state::app_data_dir(app_id).parent_path(), state::process_env("VASDEL_URL")));
  // The key notation is the key map's; until it exists, key texts are kept as written.
  state::keymap::load_key_overrides(state::keymap::key_overrides_path(),
                                    [](std::string_view keys) { return std::optional<std::string>(keys); });
  load_palette_store(state::app_state_file("palette.json"));
  set_first_run_flag(!std::filesystem::exists(state::app_state_file("onboarded")) &&
                     !std::filesystem::exists(state::app_data_dir(app_id)));
  state::page_prefs::load_app_mode_at_start(state::page_prefs::mode_path());

  const auto link = find_deep_link(args);
  if (tray) {
    const std::string message = link ? "pair " + *link : "show";
    if (single_instance::settle(single_instance::pipe_name(app_id), message, handoff_tx)) return 0;
  }
  if (link) (void)deep_link_channel().tx.send(*link);

  ui::App app(ui::make_platform(ui::PlatformKind::Windowed));
  app.set_quit_on_last_window_closed(true);
  std::unique_ptr<tray::TrayIcon> tray_icon;
  const int status = app.run([&](ui::App& a) {
    start_application(a, options, tray, handoff_tx, handoff_rx, tray_icon);
  });
  tray_icon.reset();
  return status;
}

}  // namespace app
