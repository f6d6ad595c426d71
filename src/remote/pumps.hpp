#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "core/channel.hpp"
#include "core/error.hpp"
#include "remote/relay.hpp"
#include "remote/ws.hpp"

// The two sides of a terminal socket whose route is the relay.
namespace remote::connection {

// The outgoing side: each text becomes a "ws-msg" of the socket on the session's queue; fails
// with "the relay connection closed" once the session has ended (the text is dropped).
core::Result<void> relay_socket_sink(relay::RelaySocket& socket, std::string text);
// The incoming side: waits for the socket's next event and gives it; none once its channel is
// closed and empty, or once `stopped` is set.
std::optional<relay::SocketEvent> relay_socket_stream(relay::RelaySocket& socket, const std::atomic<bool>& stopped);

}  // namespace remote::connection

// The two pumps of a terminal socket once it is connected: the view's outgoing messages to the
// host, and the host's messages back to the view, ending with one Closed.
namespace remote::pumps {

struct ShellSocketEvent {
  struct Message {
    std::string bytes;  // a text or a binary message alike
    bool operator==(const Message&) const = default;
  };
  struct Closed {
    std::string reason;
    bool clean = false;
    bool operator==(const Closed&) const = default;
  };
  std::variant<Message, Closed> event;
  bool operator==(const ShellSocketEvent&) const = default;
};

// A connected socket as both ways of connecting deliver it: a sink of outgoing texts and a
// stream of socket events.
class SocketHalves {
 public:
  virtual ~SocketHalves() = default;
  virtual core::Result<void> send(std::string text) = 0;
  // The next event; nothing at the end of the stream or after stop().
  virtual std::optional<relay::SocketEvent> next() = 0;
  // Makes a waiting next() return nothing; callable from another thread.
  virtual void stop() = 0;
};

// A direct websocket: text and binary messages as they are, a close with its code (1005 without
// one), a read failure as Closed 1006 with its text, a message refused for its size as a final
// Closed 1009 that says so.
std::unique_ptr<SocketHalves> direct_halves(std::unique_ptr<ws::WsStream> stream);
// A websocket through the relay.
std::unique_ptr<SocketHalves> relay_halves(relay::RelaySocket socket);

// One item read from a direct websocket as a socket event: a close without a code is 1005, a
// read failure Closed 1006 with its text, a message refused for its size Closed 1009 (too_large)
// with the words for it; the end of the stream is none.
std::optional<relay::SocketEvent> map_ws_message(ws::Incoming item);

// Where the receive pump puts what it reads: each message's bytes (false once nobody takes
// them), then at most one end with its reason and whether it is final.
struct Delivery {
  std::function<bool(std::string bytes)> message;
  std::function<void(std::string reason, bool clean)> closed;
};

// Runs both pumps until the first of them ends. The view letting go of its outgoing queue ends
// them without a Closed; a send that fails ends them as a lost link does, with one.
void run(SocketHalves& halves, core::Receiver<std::string> outgoing, const Delivery& delivery);
void run(SocketHalves& halves, core::Receiver<std::string> outgoing, core::Sender<ShellSocketEvent> incoming);

}  // namespace remote::pumps
