#pragma once

#include <fmt/format.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <atomic>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include "core/channel.hpp"
#include "remote/ws_target.hpp"

// The open websocket over a plain (`beast::tcp_stream`) or a TLS socket. Only ws_plain.cpp and
// modules/tls.cpp include this, each making one of the two kinds.
namespace remote::ws::detail {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

constexpr std::chrono::seconds kWriteLimit{30};
constexpr std::chrono::seconds kCloseLimit{2};
constexpr std::size_t kMessageMax = std::size_t(64) << 20;
constexpr std::size_t kFrameMax = std::size_t(16) << 20;
// Messages read but not yet taken (or, with a sink, not yet released): reading pauses at the first
// bound and goes on once the taker has brought them under the second, so a peer that sends faster
// than the client takes is held back by the socket instead of filling memory.
constexpr std::size_t kQueuedPause = std::size_t(2) << 20;
constexpr std::size_t kQueuedResume = std::size_t(1) << 20;

// What a kind of socket adds to the websocket: how it is made, what it does between connecting
// and the opening handshake, and which of its errors means the peer went away without closing.
// A plain socket adds nothing; the TLS socket's (the name check and the TLS handshake) lives in
// the module that brings the TLS library (modules/tls.cpp), so this program's own code never
// refers to that library.
template <class Next>
struct Layer;

template <>
struct Layer<beast::tcp_stream> {
  static websocket::stream<beast::tcp_stream> make(asio::io_context& ioc) {
    return websocket::stream<beast::tcp_stream>(ioc);
  }
  static asio::awaitable<core::Result<void>> secure(websocket::stream<beast::tcp_stream>&, const Target&) {
    co_return core::Result<void>{};
  }
  static bool cut_off(const boost::system::error_code&) { return false; }
};

template <class Next>
class Stream final : public WsStream {
 public:
  Stream(Sink sink)
      : work_(asio::make_work_guard(ioc_)), ws_(make_ws()), sink_(std::move(sink)) {
    auto [tx, rx] = core::channel<Incoming>();
    tx_ = std::move(tx);
    rx_ = std::move(rx);
    thread_ = std::thread([this] { ioc_.run(); });
  }

  ~Stream() override {
    asio::post(ioc_, [this] {
      boost::system::error_code ec;
      beast::get_lowest_layer(ws_).socket().close(ec);
      ioc_.stop();
    });
    if (thread_.joinable()) thread_.join();
  }

  core::Result<void> open(std::string url, const Target& target, const Headers& headers,
                          std::chrono::milliseconds limit) {
    std::promise<core::Result<void>> done;
    auto future = done.get_future();
    asio::co_spawn(ioc_, run_open(std::move(url), target, headers, limit, std::move(done)),
                   asio::detached);
    // The timer inside ends the attempt within the limit; the margin only guards against a
    // stuck thread.
    if (future.wait_for(limit + std::chrono::seconds(5)) != std::future_status::ready)
      return core::fail(fmt::format("{} did not answer", url));
    auto result = future.get();
    if (result) asio::post(ioc_, [this] { read_next(); });
    return result;
  }

  core::Result<void> send_text(std::string_view text) override { return send(true, text); }
  core::Result<void> send_binary(std::string_view bytes) override { return send(false, bytes); }

  std::optional<Incoming> recv(std::chrono::milliseconds timeout) override {
    if (ended_) return Incoming::end();
    auto item = rx_.recv_for(timeout);
    if (item && !item->is_final()) taken(item->data.size());
    if (item && item->is_final()) ended_ = true;
    if (!item && rx_.is_finished()) {
      ended_ = true;
      return Incoming::end();
    }
    return item;
  }

  void release(std::size_t bytes) override { taken(bytes); }

  void close(std::uint16_t code, std::string_view reason) override {
    auto done = std::make_shared<std::promise<void>>();
    auto future = done->get_future();
    asio::post(ioc_, [this, code, reason = std::string(reason), done] {
      if (closing_ || finished_) {
        done->set_value();
        return;
      }
      closing_ = true;
      ws_.async_close(websocket::close_reason(static_cast<websocket::close_code>(code), reason),
                      [done](boost::system::error_code) { done->set_value(); });
    });
    future.wait_for(kCloseLimit);
  }

 private:
  websocket::stream<Next> make_ws() { return Layer<Next>::make(ioc_); }

  asio::awaitable<void> run_open(std::string url, Target target, Headers headers,
                                 std::chrono::milliseconds limit,
                                 std::promise<core::Result<void>> done) {
    bool timed_out = false;
    tcp::resolver resolver(ioc_);
    asio::steady_timer timer(ioc_, limit);
    timer.async_wait([&, this](boost::system::error_code ec) {
      if (ec) return;
      timed_out = true;
      resolver.cancel();
      boost::system::error_code ignored;
      beast::get_lowest_layer(ws_).socket().close(ignored);
    });
    auto result = co_await open_steps(target, headers, resolver);
    timer.cancel();
    if (timed_out) result = core::fail(fmt::format("{} did not answer", url));
    if (!result) {
      boost::system::error_code ignored;
      beast::get_lowest_layer(ws_).socket().close(ignored);
    }
    done.set_value(std::move(result));
  }

  asio::awaitable<core::Result<void>> open_steps(const Target& target, const Headers& headers,
                                                 tcp::resolver& resolver) {
    boost::system::error_code ec;
    auto token = asio::redirect_error(asio::use_awaitable, ec);
    auto results = co_await resolver.async_resolve(target.host, target.port, token);
    if (ec) co_return core::fail(ec.message());
    if (results.empty()) co_return core::fail("could not resolve to any addresses");
    auto& tcp_layer = beast::get_lowest_layer(ws_);
    co_await tcp_layer.async_connect(results, token);
    if (ec) co_return core::fail(ec.message());
    boost::system::error_code ignored;
    tcp_layer.socket().set_option(tcp::no_delay(true), ignored);

    auto secured = co_await Layer<Next>::secure(ws_, target);
    if (!secured) co_return secured;

    if (target.scheme != "ws" && target.scheme != "wss")
      co_return core::fail(fmt::format("unsupported websocket address scheme {}", target.scheme));

    ws_.set_option(websocket::stream_base::decorator([headers](websocket::request_type& req) {
      for (const auto& [name, value] : headers) req.set(name, value);
    }));
    ws_.read_message_max(kFrameMax);
    ws_.auto_fragment(false);
    websocket::response_type answer;
    co_await ws_.async_handshake(answer, target.host_header, target.resource, token);
    if (ec) {
      if (ec == websocket::error::upgrade_declined)
        co_return core::fail(fmt::format("{}{} {}", kRefusedPrefix, answer.result_int(),
                                         std::string(answer.reason())));
      co_return core::fail(ec.message());
    }
    co_return core::Result<void>{};
  }

  void deliver(Incoming item) {
    if (item.is_final()) finished_ = true;
    if (!item.is_final()) queued_ += item.data.size();
    if (sink_) {
      sink_(std::move(item));
    } else {
      tx_.send(std::move(item));
    }
  }

  // Io thread, after a message was queued: whether to read on now. Whoever turns `paused_` back
  // off (this thread or the taker in `taken`) starts the next read, exactly once.
  bool read_on() {
    if (queued_ < kQueuedPause) return true;
    paused_ = true;
    if (queued_ >= kQueuedPause) return false;
    return paused_.exchange(false);
  }
  // The taker's side: `bytes` of a message left the queue.
  void taken(std::size_t bytes) {
    if (queued_.fetch_sub(bytes) - bytes < kQueuedResume && paused_.exchange(false))
      asio::post(ioc_, [this] { read_next(); });
  }

  // The library bounds whole messages only. Before each read the bound is what the message
  // holds so far plus one frame, so a frame header that announces more than a frame may carry
  // fails the read (and closes the socket with "too big") before any of its payload is buffered.
  void read_next() {
    const bool frame_bound = buffer_.size() + kFrameMax <= kMessageMax;
    ws_.read_message_max(std::min(kMessageMax, buffer_.size() + kFrameMax));
    ws_.async_read_some(buffer_, 0, [this, frame_bound](boost::system::error_code ec, std::size_t) {
      if (ec) {
        if (ec == websocket::error::message_too_big) {
          deliver(Incoming::too_large(frame_bound ? fmt::format("a frame over {}\u00a0MiB", kFrameMax >> 20)
                                                  : fmt::format("a message over {}\u00a0MiB", kMessageMax >> 20)));
        } else if (ec == websocket::error::closed) {
          const auto& why = ws_.reason();
          std::optional<std::uint16_t> code;
          if (why.code != websocket::close_code::none) code = static_cast<std::uint16_t>(why.code);
          deliver(Incoming::close(code, std::string(why.reason.c_str(), why.reason.size())));
        } else if (ec == asio::error::eof || ec == asio::error::operation_aborted || Layer<Next>::cut_off(ec)) {
          deliver(Incoming::end());
        } else {
          deliver(Incoming::error(ec.message()));
        }
        fail_writes("the websocket is closed");
        return;
      }
      if (ws_.is_message_done()) {
        std::string data = beast::buffers_to_string(buffer_.data());
        buffer_.consume(buffer_.size());
        deliver(ws_.got_text() ? Incoming::text(std::move(data)) : Incoming::binary(std::move(data)));
        if (!read_on()) return;
      }
      read_next();
    });
  }

  struct Write {
    bool text;
    std::string data;
    std::shared_ptr<std::promise<core::Result<void>>> done;
  };

  core::Result<void> send(bool text, std::string_view data) {
    auto done = std::make_shared<std::promise<core::Result<void>>>();
    auto future = done->get_future();
    asio::post(ioc_, [this, w = Write{text, std::string(data), done}]() mutable {
      if (finished_ || closing_) {
        w.done->set_value(core::fail("the websocket is closed"));
        return;
      }
      writes_.push_back(std::move(w));
      if (writes_.size() == 1) write_next();
    });
    if (std::this_thread::get_id() == thread_.get_id()) return {};  // from the sink: no waiting
    if (future.wait_for(kWriteLimit) != std::future_status::ready) {
      asio::post(ioc_, [this] {
        boost::system::error_code ignored;
        beast::get_lowest_layer(ws_).socket().close(ignored);
      });
      return core::fail("the websocket write timed out");
    }
    return future.get();
  }

  void write_next() {
    auto& w = writes_.front();
    ws_.text(w.text);
    ws_.async_write(asio::buffer(w.data), [this](boost::system::error_code ec, std::size_t) {
      auto done = writes_.front().done;
      writes_.pop_front();
      if (ec) {
        done->set_value(core::fail(ec.message()));
        fail_writes(ec.message());
        return;
      }
      done->set_value({});
      if (!writes_.empty()) write_next();
    });
  }

  void fail_writes(const std::string& why) {
    // The write in progress (the front) completes through its own handler.
    while (writes_.size() > 1) {
      writes_.back().done->set_value(core::fail(why));
      writes_.pop_back();
    }
  }

  asio::io_context ioc_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  websocket::stream<Next> ws_;
  beast::flat_buffer buffer_;
  Sink sink_;
  core::Sender<Incoming> tx_;
  core::Receiver<Incoming> rx_;
  std::deque<Write> writes_;
  std::atomic<std::size_t> queued_{0};  // bytes of messages delivered and not yet taken
  std::atomic<bool> paused_{false};     // reading waits for the taker
  bool finished_ = false;  // io thread only
  bool closing_ = false;   // io thread only
  bool ended_ = false;     // recv() caller only
  std::thread thread_;
};

}  // namespace remote::ws::detail
