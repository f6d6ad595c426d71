#include "app/program.hpp"

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>

#include "app/brand.hpp"
#include "app/driver.hpp"
#include "app/main_window.hpp"
#include "app/process_values.hpp"
#include "app/single_instance.hpp"
#include "app/start_options.hpp"
#include "app/tray.hpp"
#include "core/fs.hpp"
#include "core/log.hpp"
#include "remote/http_stream.hpp"
#include "remote/registry.hpp"
#include "state/keymap/commands.hpp"
#include "state/page_prefs.hpp"
#include "state/palette_ranking.hpp"
#include "state/paths.hpp"
#include "theme/theme.hpp"
#include "ui/kit/keys.hpp"
#include "ui/ui.hpp"
#include "views/common/app/app_keys.hpp"
#include "views/host_session.hpp"
#include "views/onboarding/first_run.hpp"
#include "views/pages/home/greeting.hpp"
#include "views/pairing_links.hpp"

namespace app {
namespace {

// Where the hand-off thread posts; none once the event loop is over.
struct HandoffGate {
  std::mutex mutex;
  ui::Platform* platform = nullptr;
};

// Acts on instance messages (a second copy's request, the tray menu) on the UI thread. The
// waiting happens on a thread of its own; every message is handed to the UI thread to act on.
// The thread is detached and a second copy can still write after the event loop has ended, so it
// posts only through the gate, which is shut before the application goes.
void receive_instance_messages(ui::App& app, core::Receiver<InstanceMessage> rx, const StartOptions& options,
                   std::shared_ptr<HandoffGate> gate) {
  {
    std::lock_guard lock(gate->mutex);
    gate->platform = &app.platform();
  }
  std::thread([rx = std::move(rx), gate = std::move(gate), &app, options]() mutable {
    while (auto message = rx.recv()) {
      const bool quit = message->kind == InstanceMessage::Kind::Quit;
      std::lock_guard lock(gate->mutex);
      if (!gate->platform) break;
      gate->platform->post([&app, options, message = std::move(*message)] {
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
                       std::unique_ptr<tray::TrayIcon>& icon_holder, const std::shared_ptr<HandoffGate>& gate) {
  if (!app.text_system().add_builtin_fonts()) core::fatal("embedded fonts load");
  ui::kit::init(app);
  theme::load_at_start(app);
  views::app::bind_app_keys(app);
  register_app_handlers(app, options);
  if (tray) {
    auto icon = tray::create(handoff_tx);
    if (icon) {
      app.set_quit_on_last_window_closed(false);
      icon_holder = std::move(*icon);
    } else {
      std::fprintf(stderr, "no tray icon: %s\n", icon.error().message().c_str());
    }
    // This copy serves the pipe either way: a second copy's request (a pairing link the desktop
    // opened) must reach this window on a desktop that shows no tray too, as many Linux ones do.
    receive_instance_messages(app, std::move(handoff_rx), options, gate);
  }
  handoff_tx = {};
  views::set_host_session(app, views::open_selected_host_session());
  auto window = open_main_window(app, options);
  if (!window) core::fatal("the window opens");
  // The icon is looked for in the installed icon themes and otherwise drawn at seven sizes, which
  // the first frame would wait for; the desktop shows it a moment after the window. It comes after
  // whatever else waited for that frame to be on the screen.
  (void)app.update_window(*window, [](ui::Window& w, ui::App&) {
    w.on_frame_presented([](ui::Window&, ui::App& a) { a.defer([](ui::App&) { tray::set_window_icon(); }); });
  });
  if (auto path = env_text([](const char* n) { return state::process_env(n); }, "KT_DRIVER")) {
    ::driver::start(*path, *window, app);
  }
  // Without a hand-off task nobody would read the channel: close it so senders fail at once.
  handoff_rx = {};
}

}  // namespace

int program_main(std::span<const std::string> args) {
  // Start-up is timed from the process's start: loading the libraries comes before main.
  const core::Instant start = core::process_started();
  core::init_logger();
  const state::EnvLookup env = [](const char* name) { return state::process_env(name); };
  const StartOptions options = read_start_options(env, start);
  const bool tray = tray_flag(env);
  auto handoff = core::channel<InstanceMessage>();
  core::Sender<InstanceMessage>& handoff_tx = handoff.first;
  core::Receiver<InstanceMessage>& handoff_rx = handoff.second;
  const std::string app_id = state::app_id(env);
  // The data folder holds the user's state and the hosts' keys: the owner's alone, also where an
  // older version or the user left it open to others.
  if (auto tightened = core::tighten_private_tree(state::state_file_path(app_id).parent_path()); !tightened)
    core::log::warn("{}", tightened.error().message());

  if (!remote::registry::has_host_registry()) {
    remote::registry::set_host_registry(remote::registry::setup(
        app_id, state::state_file_path(app_id).parent_path(), state::process_env("VASDEL_URL")));
  }
  state::keymap::load_key_overrides(state::keymap::key_override_store(), state::keymap::key_overrides_path());
  state::palette_usage::load(state::app_state_file("palette.json"));
  views::onboarding::set_first_run_flag(app_id);
  state::page_prefs::load_app_mode();

  const auto link = find_deep_link(args);
  if (tray) {
    const std::string message = link ? "pair " + *link : "show";
    if (single_instance::settle(single_instance::pipe_name(app_id), message, handoff_tx)) return 0;
  }
  if (link) (void)deep_link_channel().tx.send(*link);
  // The main window's root view opens the "Add host" prompt with each link that arrives.
  views::pairing_links::install(std::move(deep_link_channel().rx));

  // The home page the window may open on reads the date from a command: it runs meanwhile.
  views::pages::home::read_date_greeting_ahead();
  ui::App app(ui::make_platform(ui::PlatformKind::Windowed));
  app.set_asset_source(assets::asset_source());
  app.set_quit_on_last_window_closed(true);
  std::unique_ptr<tray::TrayIcon> tray_icon;
  const auto gate = std::make_shared<HandoffGate>();
  const int status = app.run([&](ui::App& a) {
    start_application(a, options, tray, handoff_tx, handoff_rx, tray_icon, gate);
  });
  // The event loop has ended and nobody reads an answer any more: host calls still waiting (a host
  // that never answers) end now, or the app would wait for their time-outs before it ends.
  remote::http_stream::abandon_calls();
  {
    std::lock_guard lock(gate->mutex);
    gate->platform = nullptr;
  }
  tray_icon.reset();
  return status;
}

}  // namespace app
