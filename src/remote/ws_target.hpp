#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "remote/ws.hpp"

// What connect() hands the socket's own code, which is compiled in two units of its own (one for
// plain sockets, ws_plain.cpp; one for TLS, modules/tls.cpp, in the module that brings the TLS
// library) because the library behind them takes a long time to compile; the rest of ws.cpp
// stays light.
namespace remote::ws::detail {

// A refused opening handshake's error text starts with this, then "{status} {reason}".
inline constexpr std::string_view kRefusedPrefix = "HTTP error: ";

struct Target {
  std::string scheme;
  std::string host;         // brackets removed
  std::string port;
  std::string host_header;  // the authority without any user part
  std::string resource;     // path and query
};

// Name resolution, TCP, TLS (for open_tls) and the opening handshake, all within `limit`.
core::Result<std::unique_ptr<WsStream>> open_plain(std::string_view url, const Target& target,
                                                   const Headers& headers, Sink sink,
                                                   std::chrono::milliseconds limit);
core::Result<std::unique_ptr<WsStream>> open_tls(std::string_view url, const Target& target,
                                                 const Headers& headers, Sink sink,
                                                 std::chrono::milliseconds limit);

}  // namespace remote::ws::detail
