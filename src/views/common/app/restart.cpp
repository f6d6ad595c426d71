#include "views/common/app/restart.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "core/text.hpp"
#include "state/paths.hpp"
#include "views/tasks/task_frame.hpp"

extern char** environ;

namespace views::sidebar::updates {

app::RestartCommand build_relaunch_command(std::uint32_t pid, const std::string& program) {
  // The path goes into the script single-quoted, where the shell gives every character its plain
  // meaning; a quote inside it closes the string, is written escaped and opens it again (a doubled
  // quote would read as two strings side by side and drop the quote from the path).
  std::string quoted;
  for (char c : program) {
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  // The wait ends once the process is gone (or cannot be asked about), then the program starts in
  // the shell's place.
  std::string script = "while kill -0 " + std::to_string(pid) + " 2>/dev/null; do sleep 0.1; done; exec '" + quoted + "'";
  return app::RestartCommand{"/bin/sh", {"-c", std::move(script)}};
}

}  // namespace views::sidebar::updates

namespace views::app {

core::Result<void> start_detached(const RestartCommand& command) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  for (int fd = 0; fd <= 2; ++fd) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  // The new program starts with none of this one's files: an inherited socket would keep a host
  // connection open, and an inherited lock would outlive the process that took it.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(command.program.c_str()));
  for (const auto& a : command.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  const int rc = posix_spawn(&child, command.program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return core::fail(std::generic_category().message(rc));
  return {};
}

core::Result<std::filesystem::path> running_program_path() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return core::fail(ec.message());
  return path;
}

void restart_app(ui::Window& window, ui::App& app, const RestartSteps& steps) {
  auto program = steps.program_path();
  if (!program) {
    tasks::notify_text(window, "Could not find this app's program: " + program.error().message());
    return;
  }
  const std::string launch = core::lossy_utf8(state::resolve_current_program_path(*program).string());
  const auto command = sidebar::updates::build_relaunch_command(static_cast<std::uint32_t>(::getpid()), launch);
  if (auto started = steps.start(command); !started) {
    tasks::notify_text(window, "Could not restart the app: " + started.error().message());
    return;
  }
  app.quit();
}

}  // namespace views::app
