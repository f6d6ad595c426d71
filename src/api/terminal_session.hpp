#pragma once

// What a terminal view says to the host's terminal over its socket: typed input and the grid
// size, each one compact JSON text frame with its keys in a fixed order. The socket task
// (`api::shell_socket::open`) carries the texts; the host answers with output bytes only.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "core/channel.hpp"

namespace api::terminal {

// {"type":"input","data":<text>}
std::string input_message(std::string_view text);
// {"type":"resize","cols":<cols>,"rows":<rows>}
std::string resize_message(std::uint16_t cols, std::uint16_t rows);

// The sending side of one open terminal socket: its outgoing channel, with the messages the host's
// terminal takes. Copies share the channel, so any thread may send. Once the socket task has
// ended (or for a session made from nothing) every send is dropped without a word: the view
// learns that the socket ended from its incoming events, not from a send.
class TerminalSession {
 public:
  TerminalSession() = default;
  explicit TerminalSession(core::Sender<std::string> outgoing) : outgoing_(std::move(outgoing)) {}

  // One message built by the view (`input_message`, `resize_message`), queued as it stands.
  void send(std::string message) const;

 private:
  core::Sender<std::string> outgoing_;
};

}  // namespace api::terminal
