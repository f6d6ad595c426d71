#include "api/shell_socket.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <memory>
#include <thread>

#include <fmt/format.h>

#include "remote/connection.hpp"

namespace api::shell_socket {

namespace conn = remote::connection;
using namespace std::chrono_literals;

remote::ws::Headers make_auth_headers(std::optional<std::string> token) {
  remote::ws::Headers headers;
  if (token) headers.emplace_back("authorization", std::move(*token));
  return headers;
}

namespace {

constexpr auto kFirstFramePoll = 100ms;

struct Opened {
  std::unique_ptr<remote::pumps::SocketHalves> halves;
  std::optional<std::string> error;
};

Opened open_direct(conn::HostConnection& c, const conn::Direct& route, std::string_view path,
                   const std::optional<std::string>& token) {
  auto ws = remote::ws::connect(socket_url(route.base, path), make_auth_headers(token));
  if (ws) return {remote::pumps::direct_halves(std::move(*ws)), std::nullopt};
  std::string text = ws.error().message();
  // A remote host that refuses the upgrade with 401 no longer knows this device. Only the
  // refusal's own status counts: other failure texts carry the address and the attach path,
  // whose ids and sizes may hold the same digits.
  if (remote::ws::refused_status(text) == 401 && !conn::is_local_host(c)) conn::mark_unauthorized(c, true);
  return {nullptr, std::move(text)};
}

// `abandoned` tells that the view has let go of the socket while the host keeps it waiting.
Opened open_relayed(conn::HostConnection& c, const conn::Relay& route, std::string_view path,
                    const std::optional<std::string>& token, const std::function<bool()>& abandoned) {
  remote::tunnel::HeaderMap headers;
  if (token) headers["authorization"] = *token;
  auto socket = remote::relay::open_websocket(route.session, path, headers);
  if (!socket) return {nullptr, socket.error().message()};
  std::optional<ShellFrame> first;
  while (!first) {
    if (abandoned()) return {nullptr, std::nullopt};
    first = socket->next(kFirstFramePoll);
    if (!first && route.session.is_closed()) {
      first = socket->next(0ms);
      if (!first) return {nullptr, std::string(remote::relay::kClosedText)};
    }
  }
  if (std::holds_alternative<ShellFrame::Opened>(first->event))
    return {remote::pumps::relay_halves(std::move(*socket)), std::nullopt};
  if (auto* refused = std::get_if<ShellFrame::Refused>(&first->event)) {
    if (!conn::is_local_host(c)) {
      if (refused->status == 401) conn::mark_unauthorized(c, true);
      if (refused->status >= 200 && refused->status <= 299) conn::mark_unauthorized(c, false);
    }
    return {nullptr, fmt::format("the host refused the terminal ({})", refused->status)};
  }
  if (auto* closed = std::get_if<ShellFrame::Closed>(&first->event)) return {nullptr, closed->reason};
  // Data before the open answer: the host is not following the protocol.
  return {nullptr, std::string(remote::relay::kClosedText)};
}

}  // namespace

Executor detached_threads() {
  return [](std::function<void()> task) { std::thread(std::move(task)).detach(); };
}

std::string socket_url(std::string_view base, std::string_view path) {
  std::string url(base);
  if (const auto at = url.find("http"); at != std::string::npos) url.replace(at, 4, "ws");
  url.append(path);
  return url;
}

std::optional<ShellFrame> map_ws_message(remote::ws::Incoming item) {
  return remote::pumps::map_ws_message(std::move(item));
}

std::pair<core::Sender<std::string>, core::Receiver<ShellEvent>> open(ShellRequest request,
                                                                       const Executor& executor) {
  auto [input_tx, input_rx] = core::channel<std::string>();
  auto [output_tx, output_rx] = core::channel<ShellEvent>();
  // Executors take copyable tasks; the channel ends are not, so the task holds them shared.
  struct Task {
    ShellRequest request;
    core::Sender<ShellEvent> output;
    core::Receiver<std::string> input;
  };
  auto task = std::make_shared<Task>(Task{std::move(request), std::move(output_tx), std::move(input_rx)});
  executor([task] { connect(std::move(task->request), std::move(task->output), std::move(task->input)); });
  return {std::move(input_tx), std::move(output_rx)};
}

void connect(ShellRequest request, core::Sender<ShellEvent> output, core::Receiver<std::string> input) {
  conn::HostConnection& c = *request.client;
  Opened opened;
  if (auto route = conn::resolve_route(c); !route) {
    opened.error = route.error().message();
  } else {
    const auto token = conn::auth_token(c);
    if (auto* direct = std::get_if<conn::Direct>(&*route)) {
      opened = open_direct(c, *direct, request.path, token);
    } else if (auto* relayed = std::get_if<conn::Relay>(&*route)) {
      opened = open_relayed(c, *relayed, request.path, token, [&] { return input.is_finished(); });
    } else {
      opened.error = "the host has no route";
    }
    // The next request resolves the route again: the address or the relay may be gone.
    if (opened.error) conn::forget_route(c);
  }
  if (opened.error) {
    const bool refused = conn::is_unauthorized(c);
    std::string reason = refused ? core::HostApiError::unauthorized().describe() : std::move(*opened.error);
    output.send(ShellEvent{ShellEvent::Ended{std::move(reason), refused}});
    return;
  }
  if (!opened.halves) return;  // the view went away before the host answered
  pump(*opened.halves, std::move(input), std::move(output));
}

namespace {

// The output out with the view, in bytes: the pump waits while it is over the bound, and each
// event hands its bytes back when the view lets it go.
class HeldOutput {
 public:
  // Waits for room; false once nobody takes the output any more.
  bool wait_for_room(const core::Sender<ShellEvent>& output) {
    std::unique_lock lock(mutex_);
    while (held_ >= kOutputHeld) {
      if (output.is_closed()) return false;
      room_.wait_for(lock, 50ms);
    }
    return !output.is_closed();
  }
  // A share of `bytes` for one event.
  static std::shared_ptr<const void> hold(const std::shared_ptr<HeldOutput>& self, std::size_t bytes) {
    {
      std::lock_guard lock(self->mutex_);
      self->held_ += bytes;
    }
    return std::shared_ptr<const void>(nullptr, [self, bytes](const void*) {
      {
        std::lock_guard lock(self->mutex_);
        self->held_ -= bytes;
      }
      self->room_.notify_all();
    });
  }

 private:
  std::mutex mutex_;
  std::condition_variable room_;
  std::size_t held_ = 0;
};

}  // namespace

void pump(remote::pumps::SocketHalves& halves, core::Receiver<std::string> input, core::Sender<ShellEvent> output) {
  auto held = std::make_shared<HeldOutput>();
  remote::pumps::run(halves, std::move(input),
                     remote::pumps::Delivery{
                         [&](std::string bytes) {
                           // A host that sends faster than the view feeds waits here, on the socket.
                           if (!held->wait_for_room(output)) return false;
                           auto share = HeldOutput::hold(held, bytes.size());
                           return !output.send(ShellEvent{ShellEvent::Data{std::move(bytes), std::move(share)}});
                         },
                         [&](std::string reason, bool final) {
                           output.send(ShellEvent{ShellEvent::Ended{std::move(reason), final}});
                         }});
}

}  // namespace api::shell_socket

namespace api::client {

ShellRequest pane_shell_attach_path(const Client& client, const std::string& pane_id, std::uint16_t cols,
                                    std::uint16_t rows) {
  return {path("/api/panes/{}/shell?cols={}&rows={}", pane_id, cols, rows), client};
}

ShellRequest terminal_attach_path(const Client& client, const std::string& conversation_id, std::uint16_t cols,
                                  std::uint16_t rows) {
  return {path("/api/conversations/{}/terminal?cols={}&rows={}", conversation_id, cols, rows), client};
}

}  // namespace api::client
