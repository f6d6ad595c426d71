#include "remote/relay.hpp"

#include <fmt/format.h>
#include <pthread.h>

#include <thread>

#include "core/base64.hpp"
#include "core/url.hpp"
#include "records/unreadable.hpp"
#include "remote/encoding.hpp"
#include "remote/http.hpp"
#include "remote/ws.hpp"

namespace remote::relay {

namespace detail {

using LoopInput = std::variant<tunnel::TunnelMessage, ws::Incoming, Shutdown>;

struct SessionCore {
  core::Sender<LoopInput> queue;
  std::shared_ptr<RelayLink> link = std::make_shared<RelayLink>();
  std::atomic<std::uint64_t> next_id{1};
  // The last holder gone: the loop ends.
  ~SessionCore() { queue.send(LoopInput(Shutdown{})); }
};

}  // namespace detail

namespace {

using detail::LoopInput;
using detail::Shutdown;

std::string decode_or_empty(const std::optional<std::string>& b64) {
  if (!b64 || b64->empty()) return {};
  auto bytes = core::base64_decode(*b64);
  return bytes ? std::move(*bytes) : std::string();
}

// Hands an event to its waiter; false when the waiter is gone.
template <class E>
bool deliver(const core::Sender<E>& sink, E event) {
  return !sink.send(std::move(event)).has_value();
}

// A message too large for a tunnel frame never reaches the host: the request or websocket it
// belongs to ends here at once with the reason, instead of waiting for an answer that cannot come.
// Gives the close the host must hear for a websocket it had opened.
std::optional<tunnel::TunnelMessage> refuse_oversized(RelayLink& link, const tunnel::TunnelMessage& m) {
  std::optional<std::uint64_t> id;
  if (const auto* req = std::get_if<tunnel::Req>(&m)) id = req->id;
  if (const auto* open = std::get_if<tunnel::WsOpen>(&m)) id = open->id;
  const auto* msg = std::get_if<tunnel::WsMsg>(&m);
  if (msg) id = msg->id;
  if (!id) return std::nullopt;
  std::unique_lock lock(link.mutex);
  auto node = link.pending.extract(*id);
  lock.unlock();
  if (!node) return std::nullopt;
  if (auto* r = std::get_if<core::Sender<ResponseEvent>>(&node.mapped().sink))
    deliver(*r, ResponseEvent{ResponseEvent::End{std::string(kOversizedRequestText)}});
  else
    deliver(std::get<core::Sender<SocketEvent>>(node.mapped().sink),
            SocketEvent{SocketEvent::Closed{1009, std::string(kOversizedMessageText)}});
  if (msg) return tunnel::WsClose{*id, 1000, std::nullopt};
  return std::nullopt;
}

}  // namespace

// The session's steps, run by its thread: the loop, the sending of one message and the handing of
// one socket event to its reader.

// Sends one message, cut into Noise messages; false when the websocket failed.
bool send_tunnel_message(ws::WsStream& stream, CipherState& send, RelayLink& link, const tunnel::TunnelMessage& m) {
  auto frame = tunnel::encode_message(m);
  if (!frame) {
    // Too large: its sender hears why, and the session goes on.
    if (auto close = refuse_oversized(link, m)) return send_tunnel_message(stream, send, link, *close);
    return true;
  }
  const std::string_view bytes = *frame;
  for (std::size_t at = 0; at < bytes.size(); at += kMaxPlaintext) {
    auto sealed = seal_transport(send, bytes.substr(at, std::min(kMaxPlaintext, bytes.size() - at)));
    if (!sealed) return false;
    if (!stream.send_binary(*sealed)) return false;
  }
  return true;
}

std::optional<tunnel::TunnelMessage> forward_socket_event(RelayLink& link, std::uint64_t id,
                                                          SocketEvent event) {
  auto it = link.pending.find(id);
  if (it == link.pending.end()) return std::nullopt;
  auto* sink = std::get_if<core::Sender<SocketEvent>>(&it->second.sink);
  if (!sink) return std::nullopt;
  std::size_t bytes = 0;
  if (const auto* t = std::get_if<SocketEvent::Text>(&event.event)) bytes = t->text.size();
  if (const auto* b = std::get_if<SocketEvent::Binary>(&event.event)) bytes = b->bytes.size();
  if (const auto& waiting = it->second.waiting; waiting && bytes > 0) {
    if (waiting->load() + bytes > kMaxSocketWaiting) {
      // Its reader gets what is waiting, then the close; the host stops sending to it.
      deliver(*sink, SocketEvent{SocketEvent::Closed{1013, std::string(kFellBehindText)}});
      link.pending.erase(it);
      return tunnel::WsClose{id, 1000, std::nullopt};
    }
    *waiting += bytes;
  }
  if (deliver(*sink, std::move(event))) return std::nullopt;
  link.pending.erase(it);
  return tunnel::WsClose{id, 1000, std::nullopt};
}

namespace {

struct Attempt {
  std::unique_ptr<ws::WsStream> stream;
  TransportPair pair;
};

// The connection attempt and the handshake, reading the websocket's items from the loop's
// queue. Nothing when the session was given up meanwhile.
std::optional<core::Result<Attempt>> run_attempt(const std::string& address, const Key& host_key,
                                                 core::Receiver<LoopInput>& rx,
                                                 const core::Sender<LoopInput>& to_loop) {
  auto ephemeral = random_key();
  if (!ephemeral) return core::Result<Attempt>(std::unexpected(ephemeral.error()));
  auto stream = ws::connect(address, {}, [to_loop](ws::Incoming item) { to_loop.send(LoopInput(std::move(item))); });
  if (!stream) return core::fail(fmt::format("the relay is unreachable: {}", stream.error().message()));
  HandshakeState hs = begin_handshake(host_key, *ephemeral);
  auto first = write_handshake_request(hs);
  if (!first) return core::Result<Attempt>(std::unexpected(first.error()));
  auto sent = (*stream)->send_binary(*first);
  for (;;) {
    // A relay that refuses at once may have closed before the first message went out: its close
    // code, read right after, says why better than the failed write does.
    auto item = sent ? rx.recv() : rx.recv_for(std::chrono::seconds(2));
    if (!item && !sent) return core::Result<Attempt>(std::unexpected(sent.error()));
    if (!item || std::holds_alternative<Shutdown>(*item)) return std::nullopt;
    auto* in = std::get_if<ws::Incoming>(&*item);
    if (!in) continue;
    if (!in->is_final()) (*stream)->release(in->data.size());
    switch (in->kind) {
      case ws::Incoming::Kind::Binary: {
        if (!sent) break;
        auto done = read_handshake_answer(hs, in->data);
        if (!done) return core::Result<Attempt>(std::unexpected(done.error()));
        return core::Result<Attempt>(Attempt{std::move(*stream), TransportPair{done->send, done->recv}});
      }
      case ws::Incoming::Kind::Close:
        return core::fail(close_code_text(in->code.value_or(1006)));
      case ws::Incoming::Kind::End:
        return core::fail("the relay closed the connection");
      case ws::Incoming::Kind::Error:
        return core::fail(fmt::format("the relay connection failed: {}", in->data));
      case ws::Incoming::Kind::Text:
        break;
    }
  }
}

}  // namespace

void run_session(const std::string& address, const Key& host_key, core::Receiver<LoopInput> rx,
                 core::Sender<LoopInput> to_loop, std::shared_ptr<RelayLink> link,
                 core::Sender<core::Result<void>> result) {
  auto attempt = run_attempt(address, host_key, rx, to_loop);
  to_loop = {};
  if (!attempt || !*attempt) {
    rx.close();
    if (attempt) result.send(std::unexpected((*attempt).error()));
    return;
  }
  auto& stream = *(*attempt)->stream;
  TransportPair& pair = (*attempt)->pair;
  tunnel::TunnelBuffer buffer;
  result.send(core::Result<void>{});
  result = {};
  auto inputs = outgoing_stream(rx);
  for (bool open = true; open;) {
    auto next = inputs.next();
    if (!next || !next->message) break;
    auto& item = next->message;
    if (auto* out = std::get_if<tunnel::TunnelMessage>(&*item)) {
      open = send_tunnel_message(stream, pair.send, *link, *out);
    } else if (std::holds_alternative<Shutdown>(*item)) {
      open = false;
    } else {
      auto& in = std::get<ws::Incoming>(*item);
      if (in.kind == ws::Incoming::Kind::Text) {
        stream.release(in.data.size());
        continue;
      }
      if (in.kind != ws::Incoming::Kind::Binary) break;
      auto plain = open_transport(pair.recv, in.data);
      // The link reads on as its messages are dealt with here, never as fast as the relay sends:
      // a socket's reader that falls behind is closed by the routing, not waited for.
      stream.release(in.data.size());
      if (!plain) break;
      auto messages = tunnel::feed(buffer, *plain);
      if (!messages) break;
      // A reply that cannot go out is dropped; the next one is still tried.
      for (const auto& reply : route_batch(*link, std::move(*messages)))
        (void)send_tunnel_message(stream, pair.send, *link, reply);
    }
  }
  // New requests fail from here on, then the waiters are told, then the relay hears goodbye.
  rx.close();
  fail_pending(*link, kClosedText);
  stream.close(1000, "");
}

void run_session_thread(const std::string& address, const Key& host_key, core::Receiver<LoopInput> rx,
                        core::Sender<LoopInput> to_loop, std::shared_ptr<RelayLink> link,
                        core::Sender<core::Result<void>> result) {
  pthread_setname_np(pthread_self(), "relay");
  run_session(address, host_key, std::move(rx), std::move(to_loop), link, std::move(result));
  // Whichever way the session ended, nobody is left waiting on it.
  fail_pending(*link, kClosedText);
}

// ---- Handles -------------------------------------------------------------------------------

bool RelaySession::is_closed() const { return !core_ || core_->link->closed.load(); }
bool RelaySession::queue(tunnel::TunnelMessage message) const {
  return core_ && !core_->queue.send(LoopInput(std::move(message))).has_value();
}
std::uint64_t RelaySession::take_id() const { return core_->next_id.fetch_add(1); }
RelayLink& RelaySession::link() const { return *core_->link; }

RelayResponse::RelayResponse(RelaySession session, std::uint64_t id, core::Receiver<ResponseEvent> events)
    : session_(std::move(session)), id_(id), events_(std::move(events)) {}

std::optional<ResponseEvent> RelayResponse::next(std::chrono::milliseconds timeout) {
  return events_.recv_for(timeout);
}

RelayResponse::~RelayResponse() {
  if (session_) cancel_request(session_, id_);
}

RelaySocket::RelaySocket(RelaySession session, std::uint64_t id, core::Receiver<SocketEvent> events,
                         std::shared_ptr<std::atomic<std::size_t>> waiting)
    : session_(std::move(session)), id_(id), events_(std::move(events)), waiting_(std::move(waiting)) {}

std::optional<SocketEvent> RelaySocket::next(std::chrono::milliseconds timeout) {
  return taken(events_.recv_for(timeout));
}
std::optional<SocketEvent> RelaySocket::next() { return taken(events_.recv()); }

std::optional<SocketEvent> RelaySocket::taken(std::optional<SocketEvent> event) {
  if (!event || !waiting_) return event;
  if (const auto* t = std::get_if<SocketEvent::Text>(&event->event)) *waiting_ -= t->text.size();
  if (const auto* b = std::get_if<SocketEvent::Binary>(&event->event)) *waiting_ -= b->bytes.size();
  return event;
}

RelaySocket::~RelaySocket() {
  if (session_) close_websocket(session_, id_);
}

core::Result<void> RelaySocket::send_text(std::string text) const {
  if (!session_.queue(tunnel::WsMsg{id_, std::move(text), std::nullopt})) return core::fail(std::string(kClosedText));
  return {};
}

// ---- Operations ----------------------------------------------------------------------------

std::string client_address(std::string_view relay_url, std::string_view host_id) {
  return std::string(trim_trailing(relay_url, '/')) + "/v1/client/" + api::client::percent_encode(host_id);
}

std::string close_code_text(std::uint16_t code) {
  switch (code) {
    case 1009: return "the relay refused a message as too large";
    case 1013: return "too many clients are waiting for this host on the relay";
    case 4400: return "the host refused the handshake: this is not the paired host (or its key changed)";
    case 4404: return "the host is offline (not connected to its relay)";
    case 4504: return "the host did not answer through the relay";
    default: return fmt::format("the relay closed the connection ({})", code);
  }
}

core::Result<RelaySession> connect(std::string_view relay_url, std::string_view host_id, const Key& host_key) {
  const std::string address = client_address(relay_url, host_id);
  auto [tx, rx] = core::channel<LoopInput>();
  auto core_ = std::make_shared<detail::SessionCore>();
  core_->queue = tx;
  auto [result_tx, result_rx] = core::channel<core::Result<void>>();
  try {
    std::thread thread([address, host_key, rx = std::move(rx), to_loop = tx, link = core_->link,
                        result = std::move(result_tx)]() mutable {
      run_session_thread(address, host_key, std::move(rx), std::move(to_loop), std::move(link), std::move(result));
    });
    thread.detach();
  } catch (const std::system_error& e) {
    return core::fail(e.what());
  }
  tx = {};
  auto outcome = result_rx.recv_for(kConnectWait);
  if (!outcome) return core::fail("the relay did not answer");
  if (!*outcome) return std::unexpected(outcome->error());
  return RelaySession(std::move(core_));
}

core::Result<RelayResponse> send_request(const RelaySession& session, std::string_view method,
                                         std::string_view path, const tunnel::HeaderMap& headers,
                                         const std::optional<std::string>& body) {
  if (session.is_closed()) return core::fail(std::string(kClosedText));
  if (body && body->size() > kMaxUpload)
    return core::fail(fmt::format(
        "the upload is over {} MiB, more than the relay carries from here; reach this host by LAN or Tailscale",
        kMaxUpload >> 20));
  const std::uint64_t id = session.take_id();
  auto [tx, rx] = core::channel<ResponseEvent>();
  {
    std::lock_guard lock(session.link().mutex);
    session.link().pending.emplace(id, PendingEntry{std::move(tx), nullptr});
  }
  std::optional<std::string> b64;
  if (body && !body->empty()) b64 = core::base64_encode(*body);
  if (!session.queue(tunnel::Req{id, std::string(method), std::string(path), headers, std::move(b64)})) {
    std::lock_guard lock(session.link().mutex);
    session.link().pending.erase(id);
    return core::fail(std::string(kClosedText));
  }
  return RelayResponse(session, id, std::move(rx));
}

core::Result<RelayAnswer> request(const RelaySession& session, std::string_view method,
                                  std::string_view path, const tunnel::HeaderMap& headers,
                                  const std::optional<std::string>& body,
                                  std::chrono::milliseconds timeout, std::size_t limit) {
  auto response = send_request(session, method, path, headers, body);
  if (!response) return std::unexpected(response.error());
  const auto timed_out = [&] {
    return core::fail(records::unanswered_in_time(fmt::format("{} {} timed out through the relay", method, path)));
  };
  auto first = response->next(timeout);
  if (!first) return timed_out();
  if (auto* end = std::get_if<ResponseEvent::End>(&first->event))
    return core::fail(end->error.value_or(std::string(kClosedText)));
  if (std::holds_alternative<ResponseEvent::Chunk>(first->event)) return core::fail("the host answered out of order");
  auto& head = std::get<ResponseEvent::Head>(first->event);
  const auto too_large = [&] { return core::fail(http::too_large_error(limit)); };
  if (head.body.size() > limit) return too_large();
  RelayAnswer answer{head.status, std::move(head.content_type), std::move(head.body)};
  if (!head.stream) return answer;
  for (;;) {
    auto next = response->next(timeout);
    if (!next) return timed_out();
    if (auto* chunk = std::get_if<ResponseEvent::Chunk>(&next->event)) {
      if (chunk->bytes.size() > limit - answer.body.size()) return too_large();
      answer.body += chunk->bytes;
    } else if (auto* end = std::get_if<ResponseEvent::End>(&next->event)) {
      if (end->error) return core::fail(*end->error);
      return answer;
    } else {
      return core::fail("the host answered twice");
    }
  }
}

core::Result<RelaySocket> open_websocket(const RelaySession& session, std::string_view path,
                                         const tunnel::HeaderMap& headers) {
  if (session.is_closed()) return core::fail(std::string(kClosedText));
  const std::uint64_t id = session.take_id();
  auto [tx, rx] = core::channel<SocketEvent>();
  auto waiting = std::make_shared<std::atomic<std::size_t>>(0);
  {
    std::lock_guard lock(session.link().mutex);
    session.link().pending.emplace(id, PendingEntry{std::move(tx), waiting});
  }
  if (!session.queue(tunnel::WsOpen{id, std::string(path), headers})) {
    std::lock_guard lock(session.link().mutex);
    session.link().pending.erase(id);
    return core::fail(std::string(kClosedText));
  }
  return RelaySocket(session, id, std::move(rx), std::move(waiting));
}

std::optional<tunnel::TunnelMessage> route_incoming(RelayLink& link, tunnel::TunnelMessage message) {
  std::lock_guard lock(link.mutex);
  return std::visit(
      [&](auto& m) -> std::optional<tunnel::TunnelMessage> {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, tunnel::Res>) {
          auto it = link.pending.find(m.id);
          if (it == link.pending.end()) return std::nullopt;
          auto* sink = std::get_if<core::Sender<ResponseEvent>>(&it->second.sink);
          if (!sink) return std::nullopt;
          const bool stream = m.stream.value_or(false);
          ResponseEvent::Head head{m.status, tunnel::content_type_of(m.headers), decode_or_empty(m.body), stream};
          if (deliver(*sink, ResponseEvent{std::move(head)})) {
            if (!stream) link.pending.erase(it);
            return std::nullopt;
          }
          link.pending.erase(it);
          if (stream) return tunnel::ReqCancel{m.id};
          return std::nullopt;
        } else if constexpr (std::is_same_v<M, tunnel::ResBody>) {
          auto it = link.pending.find(m.id);
          if (it == link.pending.end()) return std::nullopt;
          auto* sink = std::get_if<core::Sender<ResponseEvent>>(&it->second.sink);
          if (!sink) return std::nullopt;
          if (deliver(*sink, ResponseEvent{ResponseEvent::Chunk{decode_or_empty(m.b64)}})) return std::nullopt;
          link.pending.erase(it);
          return tunnel::ReqCancel{m.id};
        } else if constexpr (std::is_same_v<M, tunnel::ResEnd>) {
          auto node = link.pending.extract(m.id);
          if (node) {
            if (auto* sink = std::get_if<core::Sender<ResponseEvent>>(&node.mapped().sink))
              deliver(*sink, ResponseEvent{ResponseEvent::End{m.error}});
          }
          return std::nullopt;
        } else if constexpr (std::is_same_v<M, tunnel::WsOpened>) {
          return forward_socket_event(link, m.id, SocketEvent{SocketEvent::Opened{}});
        } else if constexpr (std::is_same_v<M, tunnel::WsError>) {
          auto node = link.pending.extract(m.id);
          if (node) {
            if (auto* sink = std::get_if<core::Sender<SocketEvent>>(&node.mapped().sink))
              deliver(*sink, SocketEvent{SocketEvent::Refused{m.status}});
          }
          return std::nullopt;
        } else if constexpr (std::is_same_v<M, tunnel::WsMsg>) {
          if (m.data) return forward_socket_event(link, m.id, SocketEvent{SocketEvent::Text{std::move(*m.data)}});
          if (m.b64) return forward_socket_event(link, m.id, SocketEvent{SocketEvent::Binary{decode_or_empty(m.b64)}});
          return std::nullopt;
        } else if constexpr (std::is_same_v<M, tunnel::WsClose>) {
          auto node = link.pending.extract(m.id);
          if (node) {
            if (auto* sink = std::get_if<core::Sender<SocketEvent>>(&node.mapped().sink))
              deliver(*sink, SocketEvent{SocketEvent::Closed{m.code.value_or(1005), m.reason.value_or("")}});
          }
          return std::nullopt;
        } else {
          return std::nullopt;  // req, req-cancel and ws-open are the client's to send
        }
      },
      static_cast<tunnel::TunnelMessage::variant&>(message));
}

std::vector<tunnel::TunnelMessage> route_batch(RelayLink& link, std::vector<tunnel::TunnelMessage> messages) {
  std::vector<tunnel::TunnelMessage> replies;
  for (auto& m : messages)
    if (auto reply = route_incoming(link, std::move(m))) replies.push_back(std::move(*reply));
  return replies;
}

namespace {
// Removes the entry; true when it was still registered.
bool unregister(const RelaySession& session, std::uint64_t id) {
  std::lock_guard lock(session.link().mutex);
  return session.link().pending.erase(id) > 0;
}
}  // namespace

void cancel_request(const RelaySession& session, std::uint64_t id) {
  // A request that completed, or that the host ended, is no longer registered: nothing to cancel.
  if (unregister(session, id)) (void)session.queue(tunnel::ReqCancel{id});
}

void close_websocket(const RelaySession& session, std::uint64_t id) {
  // A socket the host closed or refused is no longer registered: the host has nothing to close.
  if (unregister(session, id)) (void)session.queue(tunnel::WsClose{id, 1000, std::nullopt});
}

void fail_pending(RelayLink& link, std::string_view text) {
  link.closed = true;
  std::unordered_map<std::uint64_t, PendingEntry> taken;
  {
    std::lock_guard lock(link.mutex);
    taken.swap(link.pending);
  }
  for (auto& [id, entry] : taken) {
    if (auto* r = std::get_if<core::Sender<ResponseEvent>>(&entry.sink))
      deliver(*r, ResponseEvent{ResponseEvent::End{std::string(text)}});
    else
      deliver(std::get<core::Sender<SocketEvent>>(entry.sink),
              SocketEvent{SocketEvent::Closed{1006, std::string(text)}});
  }
}

}  // namespace remote::relay
