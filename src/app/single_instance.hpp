#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "app/start_options.hpp"
#include "core/channel.hpp"
#include "core/error.hpp"

// One running copy per app id. A second copy hands its request ("show", or "pair <link>") to the
// first through a local socket and ends. On Linux the "pipe" is a Unix domain socket in a folder
// only this user can enter.
namespace single_instance {

// "vasdel-" followed by the app id.
std::string pipe_name(std::string_view app_id);

// The socket path of a pipe name; nothing when the name cannot be one (a separator, too long)
// or the runtime folder ($XDG_RUNTIME_DIR, else one made in /tmp) is not this user's alone.
std::optional<std::filesystem::path> pipe_path(std::string_view name);

// Connects to the running copy and writes `message` + "\n". False when nobody serves the pipe.
bool send_message(std::string_view name, std::string_view message);

// The longest line a pipe takes, its line feed included; a longer one is refused, not cut.
inline constexpr std::size_t kLineLimit = 8192;

// A listening pipe. Owns the socket; the file is removed when the server goes away.
class PipeServer {
 public:
  ~PipeServer();
  PipeServer(const PipeServer&) = delete;
  PipeServer& operator=(const PipeServer&) = delete;

  // Nothing when the name is taken by a live server or cannot be bound.
  static std::unique_ptr<PipeServer> create(std::string_view name);

  // Blocks for the next connection and reads its one line; nothing when accepting or reading
  // failed, or the line is longer than kLineLimit or not UTF-8.
  std::optional<std::string> accept_line();
  // False once accepting failed because the socket no longer listens: no client can come any more.
  bool listening() const { return listening_; }

 private:
  PipeServer(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  int fd_;
  std::filesystem::path path_;
  bool listening_ = true;
};

// What a pipe line asks for: "show" or "pair <link>" after trimming (the link trimmed too);
// anything else is nothing.
std::optional<app::InstanceMessage> parse_line(std::string_view line);

// The listener loop: every line that parses goes into the channel; runs until the socket stops
// listening (a failed accept of a client is only skipped).
void serve_pipe(std::unique_ptr<PipeServer> server, core::Sender<app::InstanceMessage> tx);

// Starts `serve_pipe` on a plain thread of its own; the start's failure when the system has no
// thread to give.
core::Result<std::thread> start_listener_thread(std::unique_ptr<PipeServer> server, core::Sender<app::InstanceMessage> tx);

// Settles the single running copy for `message`. True when another copy took the request (this
// copy should end); otherwise a listener thread may have been started.
bool settle(std::string_view name, std::string_view message, const core::Sender<app::InstanceMessage>& tx);

}  // namespace single_instance
