#pragma once

// The terminal shell socket: a live two-way byte stream to a terminal on the host (a pane's
// shell or a conversation's terminal). It runs as one detached task that connects once, over a
// websocket when the host is reached directly or through the relay otherwise, and is joined to
// the terminal view by two channels: texts to the host, `ShellEvent`s back. The output the view
// holds is bounded (`kOutputHeld`): a host that sends faster than the view takes it waits on
// the socket, and nothing is dropped. A new attempt is a new `open`; the task never retries.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "api/client.hpp"
#include "core/channel.hpp"
#include "remote/pumps.hpp"
#include "remote/relay.hpp"
#include "remote/ws.hpp"

namespace api::shell_socket {

// The terminal socket's extra request headers: none without a token, else the one pair
// ("authorization", the token as it is).
remote::ws::Headers make_auth_headers(std::optional<std::string> token);

struct ShellRequest {
  std::string path;  // the attach path with its query
  client::Client client;
};

struct ShellEvent {
  // The payload of one text or binary frame from the host, unchanged. Its bytes count against
  // the output the view holds until the last copy of the event goes (`held` hands them back).
  struct Data {
    Data() = default;
    Data(std::string b, std::shared_ptr<const void> h = {}) : bytes(std::move(b)), held(std::move(h)) {}  // NOLINT
    std::string bytes;
    std::shared_ptr<const void> held;
    bool operator==(const Data& other) const { return bytes == other.bytes; }
  };
  // The last event: the socket ended or could not be opened. `final` says whether the view
  // should give up (host closed with 1000 or 4000 and above, or the device was refused).
  struct Ended {
    std::string reason;
    bool final = false;
    bool operator==(const Ended&) const = default;
  };
  std::variant<Data, Ended> event;
  bool operator==(const ShellEvent&) const = default;
};

// What a transport's receiving half yields: Opened, Refused {status}, Text, Binary, Closed.
using ShellFrame = remote::relay::SocketEvent;

// The most output the view may hold (queued or being fed) before the socket reads on.
inline constexpr std::size_t kOutputHeld = std::size_t(1) << 20;

// Runs a task in the background (the UI framework's background executor in the app).
using Executor = std::function<void(std::function<void()>)>;
// An executor that runs every task on a detached thread of its own.
Executor detached_threads();

// Makes the two channels, spawns `connect` on the executor and detaches it. Never fails.
std::pair<core::Sender<std::string>, core::Receiver<ShellEvent>> open(ShellRequest request,
                                                                       const Executor& executor);

// The socket task: connects, then pumps until either side ends. A failed open ends with one
// `Ended` carrying the reason (the device text when the host refused this device).
void connect(ShellRequest request, core::Sender<ShellEvent> output, core::Receiver<std::string> input);

// Input texts to the host, frames to the view; ends when either pump ends.
void pump(remote::pumps::SocketHalves& halves, core::Receiver<std::string> input, core::Sender<ShellEvent> output);

// One websocket read result as a frame; none for what is skipped.
std::optional<ShellFrame> map_ws_message(remote::ws::Incoming item);

// The websocket address of a terminal: the route's base with its first "http" turned into
// "ws" (so https becomes wss), then the attach path.
std::string socket_url(std::string_view base, std::string_view path);

}  // namespace api::shell_socket

namespace api::client {

using shell_socket::ShellRequest;

// "/api/panes/{}/shell?cols={}&rows={}"; formats only, sends nothing.
ShellRequest pane_shell_attach_path(const Client& client, const std::string& pane_id, std::uint16_t cols,
                                    std::uint16_t rows);
// "/api/conversations/{}/terminal?cols={}&rows={}".
ShellRequest terminal_attach_path(const Client& client, const std::string& conversation_id, std::uint16_t cols,
                                  std::uint16_t rows);

}  // namespace api::client
