#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "api/client.hpp"
#include "core/clock.hpp"
#include "remote/connection.hpp"
#include "ui/ui.hpp"
#include "views/tasks/task_frame.hpp"

// The notice at the bottom of the window while the host does not answer: "Reconnecting…" and
// how long ago the host last answered. Once a second a task compares the connection's health with
// what the notice holds and redraws it when that changed: a newer answer, the host getting stuck
// or back, and every second while the host is stuck, so the elapsed time moves on.
namespace views {

// Emitted when the host answers again after being stuck.
struct HostRecovered {};

class Reconnecting {
 public:
  static constexpr std::string_view kTypeName = "Reconnecting";

  // Takes a first look at the connection's health and starts watching it.
  Reconnecting(api::client::Client connection, ui::Context<Reconnecting>& cx);

  // Whether the notice shows (the host looked stuck at the last look).
  bool showing() const { return health_.stuck; }
  const remote::connection::HealthSnapshot& shown() const { return health_; }
  // How many looks were taken: what watches the view can tell a look went by that changed nothing.
  std::size_t looks() const { return looks_; }

  // A fresh look: stores and redraws unless the host is healthy and answered nothing new since;
  // emits `HostRecovered` when the host was stuck and is not any more.
  void refresh_health(ui::Context<Reconnecting>& cx);

  ui::AnyElement render(ui::Window& window, ui::Context<Reconnecting>& cx);

  // The watcher: once a second, on the background executor's timer, `refresh_health` through the
  // view's weak handle; it ends only when the view is gone, with the error the handle gave.
  static ui::Task<core::Result<void>> watch_health(tasks::ViewTask<Reconnecting> task);

 private:
  // The health as last read, the running watch (dropped with the view, which ends it), and the
  // connection of the host on screen.
  remote::connection::HealthSnapshot health_;
  ui::Task<core::Result<void>> watch_;
  api::client::Client connection_;
  std::size_t looks_ = 0;
};

// "12 s", "3 min", "2 h": the time since the last answer (0 s when it lies ahead).
std::string format_since_answer(core::Instant last, core::Instant now);

}  // namespace views
