/*
 * Checks a restart from both ends: the shell command that waits for one process to end before it
 * starts a program, and the call that picks the program, launches that command and quits. The
 * first test runs a real command against a forked process and follows it through /proc, so it
 * needs Linux. The second compares the command's text alone. The last swaps the lookup and the
 * launch for lambdas, so nothing is started there and each refusal can be staged.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ui/kit/root.hpp"
#include "views/view_harness.hpp"
#include "views/common/app/restart.hpp"
#include "support/wait.hpp"

namespace {

namespace fs = std::filesystem;

struct Blank {
  ui::AnyElement render(ui::Window&, ui::Context<Blank>&) { return ui::div().size_full(); }
};

fs::path fresh_dir(const char* name) {
  const fs::path dir = fs::path(VASDEL_BINARY_DIR) / name;
  // Leftovers must go first: a "started" file from an earlier run would look like a program
  // launched too soon.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void write_program(const fs::path& path, const std::string& body) {
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before it is made executable or run.
  std::ofstream(path) << "#!/bin/sh\n" << body;
  fs::permissions(path, fs::perms::owner_all);
}

// The relaunch's waiting shell, by its command line (`script` its last argument); 0 until it runs.
pid_t find_watcher(const std::string& script) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    // Only all-digit names are processes, and the std::stoi below relies on that.
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "cmdline", std::ios::binary);
    std::vector<std::string> args;
    // The arguments in cmdline are separated by NUL bytes, so a path with spaces stays one
    // argument. A process that has already gone gives no arguments and is passed over.
    for (std::string arg; std::getline(in, arg, '\0');) args.push_back(arg);
    if (!args.empty() && args.back() == script) return static_cast<pid_t>(std::stoi(name));
  }
  return 0;
}

// The children of `parent` now running, by pid.
std::vector<pid_t> children_of(pid_t parent) {
  std::vector<pid_t> out;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The program name stands in parentheses and may itself hold spaces or a ')', so the fields
    // are read from after the last one: first the state, then the parent's pid.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 1));
    char state = 0;
    pid_t ppid = 0;
    if (rest >> state >> ppid && ppid == parent) out.push_back(static_cast<pid_t>(std::stoi(name)));
  }
  return out;
}

// The relaunch waits for the old process to be gone, then starts the program, whatever its path
// holds (a quote, a space, a dollar sign).
TEST(AppRestart, TheRelaunchStartsTheProgramOnceTheOldProcessIsGone) {
  const fs::path dir = fresh_dir("restart-test/it's a $HOME dir");
  const fs::path marker = dir / "started";
  const fs::path program = dir / "run me.sh";
  // The script finds its own folder through $0, so the marker appears beside it only if the odd
  // path came through the shell unchanged.
  write_program(program, "echo started > \"$(dirname \"$0\")/started\"\n");

  const pid_t old = fork();
  ASSERT_GE(old, 0);
  if (old == 0) {
    pause();
    _exit(0);
  }
  const auto command = views::sidebar::updates::build_relaunch_command(static_cast<std::uint32_t>(old), program.string());
  ASSERT_TRUE(views::app::start_detached(command));
  // Until the old process ends, the waiting shell looks for it again and again, a pause between
  // looks; two pauses seen mean it has found the old process alive at least twice.
  pid_t watcher = 0;
  ASSERT_TRUE(test_support::wait_until([&] { return (watcher = find_watcher(command.args.back())) != 0; }));
  // A set of pids, so one sleep seen by several polls counts once.
  std::set<pid_t> pauses;
  ASSERT_TRUE(test_support::wait_until([&] {
    for (pid_t child : children_of(watcher)) pauses.insert(child);
    // An early marker also ends the wait, and the check below then reports it as a start that came
    // too soon.
    return pauses.size() >= 2 || fs::exists(marker);
  }));
  EXPECT_FALSE(fs::exists(marker)) << "started before the old process ended";
  kill(old, SIGTERM);
  // The ended child must be reaped: until then it is a zombie, which kill -0 still finds, and the
  // relaunch would go on waiting.
  waitpid(old, nullptr, 0);
  EXPECT_TRUE(test_support::wait_until([&] { return fs::exists(marker); }));
}

// A non-interactive shell whose script waits for the process, then starts the path quoted.
TEST(AppRestart, TheRelaunchCommandQuotesThePath) {
  struct Case {
    const char* path;
    const char* script;
  };
  // Within single quotes the shell leaves $, backticks and backslashes alone. Only a quote needs
  // care: o'neil becomes 'o'\''neil', which closes the quotes, adds an escaped quote and opens
  // them again.
  const Case cases[] = {
      {"/opt/vasdel/app-2.0/vasdel", "while kill -0 4242 2>/dev/null; do sleep 0.1; done; exec '/opt/vasdel/app-2.0/vasdel'"},
      {"/home/o'neil/it's/vasdel", "while kill -0 4242 2>/dev/null; do sleep 0.1; done; exec '/home/o'\\''neil/it'\\''s/vasdel'"},
      {"/tmp/$HOME `x` \\n/vasdel", "while kill -0 4242 2>/dev/null; do sleep 0.1; done; exec '/tmp/$HOME `x` \\n/vasdel'"},
  };
  for (const auto& c : cases) {
    const auto command = views::sidebar::updates::build_relaunch_command(4242, c.path);
    EXPECT_EQ(command.program, "/bin/sh") << c.path;
    EXPECT_EQ(command.args, (std::vector<std::string>{"-c", c.script})) << c.path;
  }
}

TEST(AppRestart, WhatTheUserSeesAtEachStep) {
  const fs::path root = fresh_dir("restart-test/install");
  fs::create_directories(root / "app-1.0");
  fs::create_directories(root / "app-2.0");
  // This folder stays without a program, so naming it in current.txt has to fall back to the
  // running one.
  fs::create_directories(root / "app-3.0");
  write_program(root / "app-1.0" / "vasdel", "");
  write_program(root / "app-2.0" / "vasdel", "");
  const fs::path running = root / "app-1.0" / "vasdel";

  struct Case {
    const char* name;
    const char* current;  // the text of current.txt
    bool find_program;
    bool start_works;
    const char* notice;
    fs::path launched;
  };
  // The newline after app-2.0 in the first row must not become part of the folder's name.
  const Case cases[] = {
      {"newest version", "app-2.0\n", true, true, nullptr, root / "app-2.0" / "vasdel"},
      {"version without the program", "app-3.0", true, true, nullptr, running},
      {"no program path", "app-2.0", false, true, "Could not find this app's program: no such link", {}},
      {"relaunch refused", "app-2.0", true, false, "Could not restart the app: Permission denied", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(root / "current.txt") << c.current;
    // A new app for each case, since quitting and notifications would otherwise carry over to the
    // next.
    views_test::ViewHarness h;
    auto [window, view, wrapped] = h.open_in_root<Blank>([](auto&) { return Blank{}; });
    std::vector<views::app::RestartCommand> started;
    views::app::RestartSteps steps;
    steps.program_path = [&]() -> core::Result<fs::path> {
      if (!c.find_program) return core::fail("no such link");
      return running;
    };
    steps.start = [&](const views::app::RestartCommand& command) -> core::Result<void> {
      if (!c.start_works) return core::fail("Permission denied");
      started.push_back(command);
      return {};
    };
    views::app::restart_app(window.window(), h.app(), steps);
    // A failure is a notification of the window; no dialog opens and the app keeps running.
    if (c.notice) {
      const auto& shown = wrapped.read(h.app()).notifications();
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].message, c.notice);
      EXPECT_EQ(wrapped.read(h.app()).dialog_count(), 0u);
      EXPECT_FALSE(h.app().quitting());
      continue;
    }
    EXPECT_TRUE(wrapped.read(h.app()).notifications().empty());
    EXPECT_EQ(wrapped.read(h.app()).dialog_count(), 0u);
    EXPECT_TRUE(h.app().quitting());
    ASSERT_EQ(started.size(), 1u);
    // The command has to wait for the process that asked for the restart, which here is the test
    // itself.
    const auto wanted = views::sidebar::updates::build_relaunch_command(static_cast<std::uint32_t>(getpid()), c.launched.string());
    EXPECT_EQ(started[0].program, wanted.program);
    EXPECT_EQ(started[0].args, wanted.args);
  }
}

}  // namespace
