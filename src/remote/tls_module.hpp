#pragma once

#include <cstddef>

#include "remote/ws_target.hpp"

// The TLS websocket's module ("vasdel-tls.so"): the TLS library (libssl, libcrypto) is loaded with
// it, by the first "wss" address, and not at every start. Its table is the one call that opens
// such a socket.
namespace modules::tls {

struct Table {
  std::size_t size;
  decltype(&remote::ws::detail::open_tls) open;
};

}  // namespace modules::tls
