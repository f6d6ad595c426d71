#include "app/single_instance.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "core/error.hpp"
#include "core/text.hpp"

namespace single_instance {
namespace {


std::filesystem::path runtime_dir() {
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg == '/') return xdg;
  // Without a runtime folder, make a private one in /tmp; if it exists it must be ours and closed.
  std::filesystem::path dir = std::filesystem::path("/tmp") / ("vasdel-" + std::to_string(::getuid()));
  ::mkdir(dir.c_str(), 0700);
  return dir;
}

bool private_dir(const std::filesystem::path& dir) {
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return st.st_uid == ::getuid() && (st.st_mode & 0077) == 0;
}

bool fill_address(const std::filesystem::path& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  const std::string& p = path.native();
  if (p.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, p.data(), p.size());
  return true;
}

int connect_to(const std::filesystem::path& path) {
  sockaddr_un addr{};
  if (!fill_address(path, addr)) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::string pipe_name(std::string_view app_id) { return "vasdel-" + std::string(app_id); }

std::optional<std::filesystem::path> pipe_path(std::string_view name) {
  if (name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos) return std::nullopt;
  if (name == "." || name == "..") return std::nullopt;
  // Whoever can enter the folder can hand this copy requests: only a folder of this user's alone
  // will do, wherever it lies.
  const std::filesystem::path dir = runtime_dir();
  if (!private_dir(dir)) return std::nullopt;
  auto path = dir / name;
  sockaddr_un probe{};
  if (!fill_address(path, probe)) return std::nullopt;
  return path;
}

bool send_message(std::string_view name, std::string_view message) {
  auto path = pipe_path(name);
  if (!path) return false;
  const int fd = connect_to(*path);
  if (fd < 0) return false;
  std::string line(message);
  line += '\n';
  // The hand-over counts as done once connected, whatever happens to the write.
  (void)!::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
  ::close(fd);
  return true;
}

PipeServer::~PipeServer() {
  ::close(fd_);
  ::unlink(path_.c_str());
}

std::unique_ptr<PipeServer> PipeServer::create(std::string_view name) {
  auto path = pipe_path(name);
  if (!path) return nullptr;
  sockaddr_un addr{};
  fill_address(*path, addr);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    if (errno != EADDRINUSE) {
      ::close(fd);
      return nullptr;
    }
    // A socket file left by a copy that crashed answers nobody: take it over. A live one wins.
    if (const int live = connect_to(*path); live >= 0) {
      ::close(live);
      ::close(fd);
      return nullptr;
    }
    ::unlink(path->c_str());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ::close(fd);
      return nullptr;
    }
  }
  if (::listen(fd, 8) != 0) {
    ::close(fd);
    ::unlink(path->c_str());
    return nullptr;
  }
  return std::unique_ptr<PipeServer>(new PipeServer(fd, *path));
}

std::optional<std::string> PipeServer::accept_line() {
  const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (client < 0) {
    // These say the socket itself is gone or no longer listens; the others belong to one client.
    if (errno == EBADF || errno == EINVAL || errno == ENOTSOCK || errno == EOPNOTSUPP) listening_ = false;
    return std::nullopt;
  }
  // A client that connects and never writes must not stall the listener for long.
  timeval tv{2, 0};
  ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  // A line is read up to one byte past the limit: a longer one is refused whole, never cut.
  std::string line;
  char buf[512];
  bool ok = true;
  bool ended = false;
  while (line.size() <= kLineLimit) {
    const ssize_t n = ::recv(client, buf, std::min(sizeof buf, kLineLimit + 1 - line.size()), 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (n == 0) {
      ended = true;
      break;
    }
    const std::size_t before = line.size();
    line.append(buf, static_cast<std::size_t>(n));
    if (auto nl = line.find('\n', before); nl != std::string::npos) {
      line.resize(nl + 1);
      ended = true;
      break;
    }
  }
  ::close(client);
  if (!ok || !ended || line.size() > kLineLimit || !core::is_valid_utf8(line)) return std::nullopt;
  return line;
}

std::optional<app::InstanceMessage> parse_line(std::string_view line) {
  line = core::trim(line);
  if (line == "show") return app::InstanceMessage::show();
  // The link goes to the "Add host" prompt, which shows it and reads it as the user's own text.
  if (line.starts_with("pair ")) return app::InstanceMessage::pair(std::string(core::trim(line.substr(5))));
  return std::nullopt;
}

void serve_pipe(std::unique_ptr<PipeServer> server, core::Sender<app::InstanceMessage> tx) {
  while (server->listening()) {
    auto line = server->accept_line();
    if (!line) continue;
    if (auto msg = parse_line(*line)) (void)tx.send(std::move(*msg));
  }
}

core::Result<std::thread> start_listener_thread(std::unique_ptr<PipeServer> server, core::Sender<app::InstanceMessage> tx) {
  try {
    return std::thread(serve_pipe, std::move(server), std::move(tx));
  } catch (const std::system_error& e) {
    return core::fail(e.what());
  }
}

bool settle(std::string_view name, std::string_view message, const core::Sender<app::InstanceMessage>& tx) {
  if (!pipe_path(name)) return false;
  if (send_message(name, message)) return true;
  if (auto server = PipeServer::create(name)) {
    auto listener = start_listener_thread(std::move(server), tx);
    if (!listener) core::fatal("failed to spawn thread");
    listener->detach();
    return false;
  }
  // Another copy is starting at this very moment and owns the name: give it a second to listen.
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (send_message(name, message)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace single_instance
