#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "ui/ui.hpp"

// Restarting the app after an update of the client: a small hidden process waits for this one to
// end, then starts the program again (from the newest installed version folder when there is
// one), and the application quits.
namespace views::app {

struct RestartCommand {
  std::string program;
  std::vector<std::string> args;
};

// Starts `command` in a session of its own with its standard streams on /dev/null, without
// waiting for it.
core::Result<void> start_detached(const RestartCommand& command);

// The running program's file.
core::Result<std::filesystem::path> running_program_path();

// What a restart does, replaceable for tests.
struct RestartSteps {
  std::function<core::Result<std::filesystem::path>()> program_path = running_program_path;
  std::function<core::Result<void>(const RestartCommand&)> start = start_detached;
};

// Starts the relaunch and quits; a program path that cannot be found or a relaunch that cannot be
// started is shown as a notification of `window` ("Could not find this app's program: …", "Could
// not restart the app: …") and the app keeps running.
void restart_app(ui::Window& window, ui::App& app, const RestartSteps& steps = {});

}  // namespace views::app

namespace views::sidebar::updates {

// The command that starts the app again once this process has ended: a non-interactive shell
// whose script waits until process `pid` is gone, then starts `program`, its path single-quoted.
app::RestartCommand build_relaunch_command(std::uint32_t pid, const std::string& program);

}  // namespace views::sidebar::updates
