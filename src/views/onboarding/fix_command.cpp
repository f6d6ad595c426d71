// Running a setup program that the machine check offers: no arguments, its error stream kept so
// that a failure can say why.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/text.hpp"
#include "views/onboarding/onboarding.hpp"

extern char** environ;

namespace views::onboarding {

namespace {

// The text as UTF-8 with every invalid byte replaced by U+FFFD.
std::string valid_utf8(std::string_view in) {
  std::string out;
  std::size_t i = 0;
  while (i < in.size()) {
    const auto c = static_cast<unsigned char>(in[i]);
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
    bool ok = len > 0 && i + len <= in.size();
    for (std::size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(in[i + k]) & 0xc0) == 0x80;
    if (ok) {
      out.append(in.substr(i, len));
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

}  // namespace

namespace {

struct Ran {
  int spawn_error = 0;  // errno of a program that did not start
  int status = 0;
  std::string output;  // the captured stream, its last 64 KiB
};

// Runs `program` with no arguments and no shell, its input and the stream not captured at
// /dev/null, the other stream (1 or 2) captured, and waits for it.
Ran run_capturing(const std::string& program, int captured) {
  Ran ran;
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
    ran.spawn_error = errno;
    return ran;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, captured == 1 ? 2 : 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], captured);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  if (spawned != 0) {
    ::close(pipe_fds[0]);
    ran.spawn_error = spawned;
    return ran;
  }
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(pipe_fds[0], buf, sizeof buf);
    if (n > 0) {
      ran.output.append(buf, static_cast<std::size_t>(n));
      if (ran.output.size() > (64u << 10)) ran.output.erase(0, ran.output.size() - (64u << 10));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  ::close(pipe_fds[0]);
  while (::waitpid(pid, &ran.status, 0) < 0 && errno == EINTR) {
  }
  return ran;
}

bool exited_ok(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

}  // namespace

FixOutcome run_fix_command(const std::string& program) {
  const Ran ran = run_capturing(program, 2);
  if (ran.spawn_error != 0) return {FixOutcome::Kind::StartFailed, std::strerror(ran.spawn_error)};
  if (exited_ok(ran.status)) return {FixOutcome::Kind::Ok, {}};
  // Only the end matters: the last line it wrote.
  std::string text(core::trim(valid_utf8(ran.output)));
  if (auto cut = text.find_last_of('\n'); cut != std::string::npos) text = text.substr(cut + 1);
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return {FixOutcome::Kind::Failed, std::move(text)};
}

core::Result<ProgramCheck> check_program_step(const std::string& program) {
  const Ran ran = run_capturing(program, 1);
  if (ran.spawn_error != 0) return core::fail(std::strerror(ran.spawn_error));
  std::string text(core::trim(valid_utf8(ran.output)));
  if (auto cut = text.find('\n'); cut != std::string::npos) text.resize(cut);
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return ProgramCheck{exited_ok(ran.status), std::move(text)};
}

}  // namespace views::onboarding
