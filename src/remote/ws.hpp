#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/error.hpp"

// Client websockets (ws and wss). The library doing the work is kept inside the layer's own units
// (ws_stream.hpp): it takes a long time to compile, and nothing else needs to see it.
namespace remote::ws {

using Headers = std::vector<std::pair<std::string, std::string>>;

// One item read from the socket. Pings and pongs are answered inside and never show up.
struct Incoming {
  enum class Kind { Text, Binary, Close, Error, End };
  Kind kind = Kind::End;
  std::string data;                   // the message, the close reason or the error text
  // Close: none for a close frame without a code. Error: 1009 when the peer sent a message larger
  // than the socket takes ("a frame over 16 MiB"), which the socket has refused and closed on;
  // none for every other failure.
  std::optional<std::uint16_t> code;

  static Incoming text(std::string s) { return {Kind::Text, std::move(s), std::nullopt}; }
  static Incoming binary(std::string s) { return {Kind::Binary, std::move(s), std::nullopt}; }
  static Incoming close(std::optional<std::uint16_t> c, std::string r) {
    return {Kind::Close, std::move(r), c};
  }
  static Incoming error(std::string e) { return {Kind::Error, std::move(e), std::nullopt}; }
  static Incoming too_large(std::string what) { return {Kind::Error, std::move(what), kTooLargeCode}; }
  static constexpr std::uint16_t kTooLargeCode = 1009;
  static Incoming end() { return {}; }
  bool is_final() const { return kind == Kind::Close || kind == Kind::Error || kind == Kind::End; }
};

// Receives every incoming item on the socket's own thread, in order, the last one final. It must
// not call back into the stream's blocking operations. Its owner hands each text or binary
// message's bytes back once it has dealt with them (`WsStream::release`): the socket reads on only
// while little is delivered and not handed back, as it does for `recv`, so a peer that sends
// faster than the owner deals with it is held back by the socket instead of filling memory.
using Sink = std::function<void(Incoming)>;

// An open websocket. Its methods may be called from any thread; sends are serialised inside.
class WsStream {
 public:
  virtual ~WsStream() = default;
  // Blocks until the message has been written (or the write failed).
  virtual core::Result<void> send_text(std::string_view text) = 0;
  virtual core::Result<void> send_binary(std::string_view bytes) = 0;
  // The next incoming item within `timeout` (only for streams opened without a sink); nothing on
  // time-out. After the final item every call gives End.
  virtual std::optional<Incoming> recv(std::chrono::milliseconds timeout) = 0;
  // For a stream with a sink: `bytes` of a delivered message were dealt with (any thread).
  virtual void release(std::size_t bytes) = 0;
  // Starts the closing handshake and waits a short while for it.
  virtual void close(std::uint16_t code, std::string_view reason) = 0;
};

inline constexpr std::chrono::milliseconds kConnectLimit{10'000};

// Opens a websocket: name resolution, TCP, TLS for "wss" (checked against the system's roots)
// and the opening handshake all happen within `limit`; "{url} did not answer" after it.
// `headers` are added to the opening request, each replacing a header of the same name.
core::Result<std::unique_ptr<WsStream>> connect(std::string_view url, const Headers& headers,
                                                Sink sink = {},
                                                std::chrono::milliseconds limit = kConnectLimit);

// The status of a refused opening handshake, read back from connect's error text ("HTTP error:
// {status} {reason}"); none for every other failure, whatever digits its text holds (addresses
// and paths appear in time-out texts).
std::optional<std::uint16_t> refused_status(std::string_view error_text);

// Whether `name` is an HTTP token and `value` has no control character but tab.
bool valid_header_name(std::string_view name);
bool valid_header_value(std::string_view value);

}  // namespace remote::ws
