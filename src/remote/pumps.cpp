#include "remote/pumps.hpp"

#include <fmt/format.h>

#include <atomic>
#include <thread>

namespace remote::pumps {

namespace {

constexpr std::chrono::milliseconds kPoll{50};
constexpr std::chrono::milliseconds kEndAfterFailedSend{1000};

class DirectHalves final : public SocketHalves {
 public:
  explicit DirectHalves(std::unique_ptr<ws::WsStream> s) : stream_(std::move(s)) {}
  core::Result<void> send(std::string text) override { return stream_->send_text(text); }
  std::optional<relay::SocketEvent> next() override {
    while (!stopped_) {
      auto item = stream_->recv(kPoll);
      if (!item) continue;
      if (item->kind == ws::Incoming::Kind::End) return std::nullopt;
      if (auto event = map_ws_message(std::move(*item))) return event;
    }
    return std::nullopt;
  }
  void stop() override { stopped_ = true; }

 private:
  std::unique_ptr<ws::WsStream> stream_;
  std::atomic<bool> stopped_{false};
};

class RelayHalves final : public SocketHalves {
 public:
  explicit RelayHalves(relay::RelaySocket s) : socket_(std::move(s)) {}
  core::Result<void> send(std::string text) override {
    return connection::relay_socket_sink(socket_, std::move(text));
  }
  std::optional<relay::SocketEvent> next() override { return connection::relay_socket_stream(socket_, stopped_); }
  void stop() override { stopped_ = true; }

 private:
  relay::RelaySocket socket_;
  std::atomic<bool> stopped_{false};
};

}  // namespace

std::optional<relay::SocketEvent> map_ws_message(ws::Incoming item) {
  switch (item.kind) {
    case ws::Incoming::Kind::Text: return relay::SocketEvent{relay::SocketEvent::Text{std::move(item.data)}};
    case ws::Incoming::Kind::Binary: return relay::SocketEvent{relay::SocketEvent::Binary{std::move(item.data)}};
    case ws::Incoming::Kind::Close:
      return relay::SocketEvent{relay::SocketEvent::Closed{item.code.value_or(1005), std::move(item.data)}};
    case ws::Incoming::Kind::Error:
      if (item.code == ws::Incoming::kTooLargeCode)
        return relay::SocketEvent{relay::SocketEvent::Closed{
            *item.code, fmt::format("the host sent more at once than the terminal takes: {}", item.data), true}};
      return relay::SocketEvent{relay::SocketEvent::Closed{1006, std::move(item.data)}};
    case ws::Incoming::Kind::End: break;
  }
  return std::nullopt;
}

std::unique_ptr<SocketHalves> direct_halves(std::unique_ptr<ws::WsStream> stream) {
  return std::make_unique<DirectHalves>(std::move(stream));
}
std::unique_ptr<SocketHalves> relay_halves(relay::RelaySocket socket) {
  return std::make_unique<RelayHalves>(std::move(socket));
}

void run(SocketHalves& halves, core::Receiver<std::string> outgoing, core::Sender<ShellSocketEvent> incoming) {
  run(halves, std::move(outgoing),
      Delivery{[&](std::string bytes) {
                 return !incoming.send(ShellSocketEvent{ShellSocketEvent::Message{std::move(bytes)}});
               },
               [&](std::string reason, bool clean) {
                 incoming.send(ShellSocketEvent{ShellSocketEvent::Closed{std::move(reason), clean}});
               }});
}

void run(SocketHalves& halves, core::Receiver<std::string> outgoing, const Delivery& delivery) {
  std::atomic<bool> receive_done{false};
  std::atomic<bool> view_left{false};
  std::thread send_pump([&] {
    while (!receive_done) {
      auto item = outgoing.recv_for(kPoll);
      if (!item) {
        if (outgoing.is_finished()) {
          view_left = true;
          break;
        }
        continue;
      }
      if (!halves.send(std::move(*item))) {
        // The link failed under a write. Ending here without a `Closed` would leave the pane
        // dead: the view reads a queue's end as its own letting go and never reconnects
        // (Pumps.AFailedWriteEndsWithClosed). So the reading side still ends the socket and
        // says how (a host's final close among them); past a moment it is ended as a lost link.
        const auto until = std::chrono::steady_clock::now() + kEndAfterFailedSend;
        while (!receive_done && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(kPoll);
        break;
      }
    }
    halves.stop();
  });

  std::string reason = "disconnected";
  bool clean = false;
  bool report = true;
  for (;;) {
    auto event = halves.next();
    if (view_left) {
      report = false;  // the view let go of the socket: it sees its queue end
      break;
    }
    if (!event) break;
    if (auto* t = std::get_if<relay::SocketEvent::Text>(&event->event)) {
      if (!delivery.message(std::move(t->text))) {
        report = false;
        break;
      }
    } else if (auto* b = std::get_if<relay::SocketEvent::Binary>(&event->event)) {
      if (!delivery.message(std::move(b->bytes))) {
        report = false;
        break;
      }
    } else if (auto* c = std::get_if<relay::SocketEvent::Closed>(&event->event)) {
      // A message refused for its size would come again on the next link: the end is final.
      clean = c->code == 1000 || c->code >= 4000 || c->too_large;
      if (!c->reason.empty()) reason = c->reason;
      break;
    }
  }
  if (report && !view_left) delivery.closed(std::move(reason), clean);
  receive_done = true;
  send_pump.join();
}

}  // namespace remote::pumps

namespace remote::connection {

namespace {

constexpr std::chrono::milliseconds kRelayPoll{50};

bool has_pending_events(relay::RelaySocket& socket) {
  std::lock_guard lock(socket.session().link().mutex);
  return socket.session().link().pending.contains(socket.id());
}

}  // namespace

core::Result<void> relay_socket_sink(relay::RelaySocket& socket, std::string text) {
  return socket.send_text(std::move(text));
}

std::optional<relay::SocketEvent> relay_socket_stream(relay::RelaySocket& socket, const std::atomic<bool>& stopped) {
  while (!stopped) {
    if (auto e = socket.next(kRelayPoll)) return e;
    // The socket's channel ends when its entry is gone and no event is left.
    if (socket.session().is_closed() && !has_pending_events(socket)) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace remote::connection
