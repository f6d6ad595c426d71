#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "core/channel.hpp"
#include "core/error.hpp"
#include "remote/http.hpp"
#include "remote/noise.hpp"
#include "remote/tunnel.hpp"

// A relay session: one end-to-end encrypted channel to one host through its relay, run by a
// thread of its own ("relay"), with the table that matches the host's answers to the requests
// and websockets waiting for them.
namespace remote::relay {

inline constexpr std::size_t kMaxUpload = 12'533'760;  // its Base64 leaves room in a 16 MiB frame
inline constexpr std::chrono::seconds kConnectWait{20};
inline constexpr std::string_view kClosedText = "the relay connection closed";
// A request or websocket message over the 16 MiB a tunnel frame holds (a path or headers that
// long, or that much text) is refused with these.
inline constexpr std::string_view kOversizedRequestText =
    "the request is over 16 MiB, more than the relay carries; reach this host by LAN or Tailscale";
inline constexpr std::string_view kOversizedMessageText = "a message over 16 MiB is more than the relay carries";
// The relay carries every socket of a host over one link, which must keep being read whatever one
// socket's reader does, and its protocol has no way to pause one socket. So a socket whose reader
// falls this far behind is closed (code 1013, try again later) instead of growing without bound:
// a terminal reconnects and resumes from the last byte it showed, and nothing is lost.
inline constexpr std::size_t kMaxSocketWaiting = 8u << 20;
inline constexpr std::string_view kFellBehindText = "the terminal's output came faster than it could be shown";

struct ResponseEvent {
  struct Head {
    std::uint16_t status = 0;
    std::string content_type;
    std::string body;
    bool stream = false;
  };
  struct Chunk {
    std::string bytes;
  };
  struct End {
    std::optional<std::string> error;
  };
  std::variant<Head, Chunk, End> event;
};

struct SocketEvent {
  struct Opened {};
  struct Refused {
    std::uint16_t status = 0;
  };
  struct Text {
    std::string text;
  };
  struct Binary {
    std::string bytes;
  };
  struct Closed {
    std::uint16_t code = 0;
    std::string reason;
    // The client refused a message of the host's for its size and closed: asked again, the host
    // would send the same message again.
    bool too_large = false;
  };
  std::variant<Opened, Refused, Text, Binary, Closed> event;
};

struct RelayAnswer {
  std::uint16_t status = 0;
  std::string content_type;
  std::string body;
};

struct PendingEntry {
  std::variant<core::Sender<ResponseEvent>, core::Sender<SocketEvent>> sink;
  // A socket's message bytes delivered and not yet taken by its reader.
  std::shared_ptr<std::atomic<std::size_t>> waiting;
};

// Shared by the session thread and the handles.
struct RelayLink {
  std::atomic<bool> closed{false};
  std::mutex mutex;
  std::unordered_map<std::uint64_t, PendingEntry> pending;
};

namespace detail {
struct Shutdown {};
struct SessionCore;
}  // namespace detail

// The session, shared by the route cache and every handle; when the last holder goes, the
// session thread ends.
class RelaySession {
 public:
  RelaySession() = default;
  bool is_closed() const;
  explicit operator bool() const { return core_ != nullptr; }
  // Queues a message for the host; false when the session has ended.
  bool queue(tunnel::TunnelMessage message) const;
  std::uint64_t take_id() const;
  RelayLink& link() const;

 private:
  friend core::Result<RelaySession> connect(std::string_view, std::string_view, const Key&);
  explicit RelaySession(std::shared_ptr<detail::SessionCore> core) : core_(std::move(core)) {}
  std::shared_ptr<detail::SessionCore> core_;
};

// A streamed request's handle; dropping it cancels the request on the host when it is open.
class RelayResponse {
 public:
  RelayResponse(RelaySession session, std::uint64_t id, core::Receiver<ResponseEvent> events);
  RelayResponse(RelayResponse&&) noexcept = default;
  RelayResponse& operator=(RelayResponse&&) noexcept = default;
  ~RelayResponse();
  std::optional<ResponseEvent> next(std::chrono::milliseconds timeout);
  std::uint64_t id() const { return id_; }
  const RelaySession& session() const { return session_; }

 private:
  RelaySession session_;
  std::uint64_t id_ = 0;
  core::Receiver<ResponseEvent> events_;
};

// A tunnelled websocket's handle; dropping it closes the websocket when it is open.
class RelaySocket {
 public:
  RelaySocket(RelaySession session, std::uint64_t id, core::Receiver<SocketEvent> events,
              std::shared_ptr<std::atomic<std::size_t>> waiting = nullptr);
  RelaySocket(RelaySocket&&) noexcept = default;
  RelaySocket& operator=(RelaySocket&&) noexcept = default;
  ~RelaySocket();
  std::optional<SocketEvent> next(std::chrono::milliseconds timeout);
  std::optional<SocketEvent> next();
  // Sends one text message; "the relay connection closed" when the session has ended.
  core::Result<void> send_text(std::string text) const;
  std::uint64_t id() const { return id_; }
  const RelaySession& session() const { return session_; }

 private:
  std::optional<SocketEvent> taken(std::optional<SocketEvent> event);

  RelaySession session_;
  std::uint64_t id_ = 0;
  core::Receiver<SocketEvent> events_;
  std::shared_ptr<std::atomic<std::size_t>> waiting_;
};

// What a session's loop reads next from its queue. It gives every queued item in the order it
// was queued; once every sender is gone and the queue is drained it gives one end (an item with
// no message), and after that nothing. While the queue is open and empty it waits.
template <class T>
class OutgoingStream {
 public:
  struct Item {
    std::optional<T> message;  // none: the end
  };
  explicit OutgoingStream(core::Receiver<T>& queue) : queue_(&queue) {}
  std::optional<Item> next() {
    if (ended_) return std::nullopt;
    if (auto message = queue_->recv()) return Item{std::move(message)};
    ended_ = true;
    return Item{};
  }

 private:
  core::Receiver<T>* queue_;
  bool ended_ = false;
};

template <class T>
OutgoingStream<T> outgoing_stream(core::Receiver<T>& queue) {
  return OutgoingStream<T>(queue);
}

// "{relay}/v1/client/{percent-encoded id}", the relay address without its trailing "/".
std::string client_address(std::string_view relay_url, std::string_view host_id);

// Opens the websocket, runs the handshake and starts the session thread; at most 20 seconds.
core::Result<RelaySession> connect(std::string_view relay_url, std::string_view host_id,
                                   const Key& host_key);

core::Result<RelayResponse> send_request(const RelaySession& session, std::string_view method,
                                         std::string_view path, const tunnel::HeaderMap& headers,
                                         const std::optional<std::string>& body);

// The whole answer; one whose body grows past `limit` fails (and is cancelled on the host).
core::Result<RelayAnswer> request(const RelaySession& session, std::string_view method,
                                  std::string_view path, const tunnel::HeaderMap& headers,
                                  const std::optional<std::string>& body,
                                  std::chrono::milliseconds timeout,
                                  std::size_t limit = http::kAnswerLimit);

core::Result<RelaySocket> open_websocket(const RelaySession& session, std::string_view path,
                                         const tunnel::HeaderMap& headers);

// Routes one message from the host to its waiter; gives the reply to send back, if any. (Used
// by the session loop; public for tests.)
std::optional<tunnel::TunnelMessage> route_incoming(RelayLink& link, tunnel::TunnelMessage message);

// Routes the messages of one decrypted batch in order; their replies, in the same order.
std::vector<tunnel::TunnelMessage> route_batch(RelayLink& link, std::vector<tunnel::TunnelMessage> messages);

// What dropping a handle does: a request still registered is cancelled on the host ("req-cancel"),
// one the host already ended is left; a socket still registered is closed there ("ws-close" 1000),
// one the host already closed or refused is left.
void cancel_request(const RelaySession& session, std::uint64_t id);
void close_websocket(const RelaySession& session, std::uint64_t id);

// Ends every waiter with `text`: requests get End with it, sockets Closed 1006 with it.
void fail_pending(RelayLink& link, std::string_view text);

// The text for a close code of the relay during the handshake.
std::string close_code_text(std::uint16_t code);

}  // namespace remote::relay
