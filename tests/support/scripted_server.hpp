#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

// A loopback TCP server that hands each accepted connection to a script, for tests that need a
// peer misbehaving in a precise way (silence, a cut answer, a slow trickle).
namespace test_support {

class ScriptedServer {
 public:
  // The script gets the connected socket; the socket is closed when the script returns.
  using Script = std::function<void(int fd)>;
  explicit ScriptedServer(Script script, int connections = 1);
  ~ScriptedServer();
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  std::uint16_t port() const { return port_; }
  std::string url(std::string_view scheme = "http") const;

  // Helpers for scripts.
  static std::string read_head(int fd);  // up to and including the blank line
  static void write(int fd, std::string_view data);

 private:
  int listen_fd_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

}  // namespace test_support
