#include "support/fake_host.hpp"

#include <fmt/format.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <atomic>
#include <deque>
#include <future>
#include <list>
#include <mutex>
#include <set>
#include <thread>

#include "core/base64.hpp"
#include "core/text.hpp"
#include "remote/encoding.hpp"
#include "remote/noise.hpp"
#include "support/fake_host_parts.hpp"
#include "support/fake_host_store.hpp"
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

std::string Request::header(const std::string& lower_name) const {
  auto it = headers.find(lower_name);
  return it == headers.end() ? std::string() : it->second;
}

std::optional<std::string> Request::query_value(std::string_view key) const {
  for (auto piece : core::split(std::string_view(query), '&')) {
    const auto eq = piece.find('=');
    const auto k = piece.substr(0, eq);
    if (k != key) continue;
    return eq == std::string_view::npos ? std::string() : percent_decode(piece.substr(eq + 1));
  }
  return std::nullopt;
}

Response Response::json(std::string body, std::uint16_t status) {
  Response r;
  r.status = status;
  r.body = std::move(body);
  return r;
}
Response Response::error(std::uint16_t status, std::string_view message) {
  std::string body = "{\"error\":\"";
  for (char c : message) {
    if (c == '"' || c == '\\') body.push_back('\\');
    body.push_back(c);
  }
  body += "\"}";
  return json(std::move(body), status);
}
Response Response::empty(std::uint16_t status) {
  Response r;
  r.status = status;
  r.content_type.clear();
  return r;
}
Response Response::text(std::string body, std::uint16_t status) {
  Response r;
  r.status = status;
  r.content_type = "text/plain";
  r.body = std::move(body);
  return r;
}
Response Response::hang() {
  Response r;
  r.never = true;
  return r;
}

std::string percent_decode(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      if (auto hex = remote::from_hex(s.substr(i + 1, 2))) {
        out += *hex;
        i += 2;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

bool match_pattern(std::string_view pattern, std::string_view path,
                   std::map<std::string, std::string>& params) {
  const auto want = core::split(pattern, '/');
  const auto got = core::split(path, '/');
  if (want.size() != got.size()) return false;
  std::map<std::string, std::string> found;
  for (std::size_t i = 0; i < want.size(); ++i) {
    const auto w = want[i];
    if (w.size() >= 2 && w.front() == '{' && w.back() == '}') {
      if (got[i].empty()) return false;
      found[std::string(w.substr(1, w.size() - 2))] = percent_decode(got[i]);
    } else if (w != got[i]) {
      return false;
    }
  }
  params = std::move(found);
  return true;
}

// ---- The server ------------------------------------------------------------------------------

// Writes raw bytes in order on one socket.
class RawWriter {
 public:
  explicit RawWriter(beast::tcp_stream& s) : stream_(s) {}
  template <class Self>
  void write(std::shared_ptr<Self> self, std::string data, std::function<void()> then = {}) {
    queue_.push_back({std::move(data), std::move(then)});
    if (queue_.size() == 1) next(self);
  }
  bool busy() const { return !queue_.empty(); }

 private:
  template <class Self>
  void next(std::shared_ptr<Self> self) {
    asio::async_write(stream_.socket(), asio::buffer(queue_.front().first),
                      [this, self](boost::system::error_code ec, std::size_t) {
                        auto then = std::move(queue_.front().second);
                        queue_.pop_front();
                        if (ec) {
                          queue_.clear();
                          return;
                        }
                        if (then) then();
                        if (!queue_.empty()) next(self);
                      });
  }
  beast::tcp_stream& stream_;
  std::deque<std::pair<std::string, std::function<void()>>> queue_;
};

std::string format_response(const Response& r, bool keep_alive) {
  std::string out = fmt::format("HTTP/1.1 {} {}\r\n", r.status,
                                std::string(http::obsolete_reason(static_cast<http::status>(r.status))));
  if (!r.content_type.empty()) out += fmt::format("Content-Type: {}\r\n", r.content_type);
  out += fmt::format("Content-Length: {}\r\n", r.body.size());
  if (!keep_alive) out += "Connection: close\r\n";
  out += "\r\n";
  out += r.body;
  return out;
}

Request to_request(const http::request<http::string_body>& msg) {
  Request req;
  req.method = std::string(msg.method_string());
  req.target = std::string(msg.target());
  const auto q = req.target.find('?');
  req.path = req.target.substr(0, q);
  if (q != std::string::npos) req.query = req.target.substr(q + 1);
  for (const auto& field : msg) req.headers[core::to_lower_ascii(field.name_string())] = std::string(field.value());
  req.body = msg.body();
  return req;
}

// ---- Websocket sessions -----------------------------------------------------------------------

class WsSession : public std::enable_shared_from_this<WsSession> {
 public:
  WsSession(FakeHost::Impl* host, tcp::socket socket)
      : host_(host), ws_(std::move(socket)) {}
  virtual ~WsSession() = default;

  void start(http::request<http::string_body> req) {
    req_ = std::move(req);
    ws_.read_message_max(std::size_t(64) << 20);
    ws_.auto_fragment(false);
    ws_.async_accept(req_, [self = shared_from_this()](boost::system::error_code ec) {
      if (ec) return;
      self->on_open();
      self->read();
    });
  }

  void send(bool text, std::string data) {
    if (closed_) return;
    writes_.push_back({text, std::move(data)});
    if (writes_.size() == 1) write_next();
  }
  void close(std::uint16_t code, std::string reason = {}) {
    if (closed_) return;
    closed_ = true;
    writes_.clear();
    ws_.async_close(websocket::close_reason(static_cast<websocket::close_code>(code), reason),
                    [self = shared_from_this()](boost::system::error_code) {});
  }
  void drop() {
    closed_ = true;
    boost::system::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
  }

 protected:
  virtual void on_open() {}
  virtual void on_message(bool text, std::string data) = 0;
  virtual void on_end() {}

  FakeHost::Impl* host_;
  http::request<http::string_body> req_;

 private:
  void read() {
    ws_.async_read(buffer_, [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
      if (ec) {
        self->closed_ = true;
        self->on_end();
        return;
      }
      std::string data = beast::buffers_to_string(self->buffer_.data());
      self->buffer_.consume(self->buffer_.size());
      self->on_message(self->ws_.got_text(), std::move(data));
      self->read();
    });
  }
  void write_next() {
    ws_.text(writes_.front().first);
    ws_.async_write(asio::buffer(writes_.front().second),
                    [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
                      if (self->writes_.empty()) return;
                      self->writes_.pop_front();
                      if (ec) {
                        self->writes_.clear();
                        return;
                      }
                      if (!self->writes_.empty()) self->write_next();
                    });
  }

  websocket::stream<beast::tcp_stream> ws_;
  beast::flat_buffer buffer_;
  std::deque<std::pair<bool, std::string>> writes_;
  bool closed_ = false;
};

// Sends every message back as it came.
class EchoSession final : public WsSession {
 public:
  using WsSession::WsSession;

 protected:
  void on_message(bool text, std::string data) override {
    if (text && data == "close-me") {
      close(4000);
      return;
    }
    send(text, std::move(data));
  }
};

std::shared_ptr<WsSession> make_terminal_session(FakeHost::Impl* host, tcp::socket s);
std::shared_ptr<WsSession> make_relay_session(FakeHost::Impl* host, tcp::socket s);

class PtyShellImpl final : public PtyShell, public std::enable_shared_from_this<PtyShellImpl> {
 public:
  PtyShellImpl(asio::io_context& ioc, Output output, Exit exit)
      : pty_(ioc), output_(std::move(output)), exit_(std::move(exit)) {}
  ~PtyShellImpl() override { stop(); }

  bool spawn(const std::string& shell, unsigned short cols, unsigned short rows) {
    winsize size{};
    size.ws_col = cols;
    size.ws_row = rows;
    // Everything the child needs is made before the fork: only exec follows it.
    const char* argv[] = {shell.c_str(), nullptr};
    const char* envp[] = {"TERM=xterm-256color", "PS1=$ ", "HOME=/tmp", "PATH=/usr/bin:/bin", nullptr};
    int master = -1;
    pid_ = forkpty(&master, nullptr, nullptr, &size);
    if (pid_ == 0) {
      // The shell must not hold the process's sockets open: a connection the host closes would
      // otherwise stay open for the client as long as any shell lives.
      ::close_range(3, ~0U, 0);
      execve(shell.c_str(), const_cast<char* const*>(argv), const_cast<char* const*>(envp));
      _exit(127);
    }
    if (pid_ < 0) return false;
    pty_.assign(master);
    read();
    return true;
  }

  void write(std::string_view input) override {
    boost::system::error_code ec;
    if (pty_.is_open()) asio::write(pty_, asio::buffer(input.data(), input.size()), ec);
  }
  void resize(unsigned short cols, unsigned short rows) override {
    winsize size{};
    size.ws_col = cols;
    size.ws_row = rows;
    if (pty_.is_open()) ::ioctl(pty_.native_handle(), TIOCSWINSZ, &size);
  }
  void stop() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    boost::system::error_code ignored;
    pty_.close(ignored);
    output_ = {};
    exit_ = {};
  }

 private:
  void read() {
    pty_.async_read_some(asio::buffer(buf_), [self = shared_from_this()](boost::system::error_code ec, std::size_t n) {
      if (ec) {
        if (auto exit = std::move(self->exit_)) exit();
        return;
      }
      if (self->output_) self->output_(std::string(self->buf_.data(), n));
      self->read();
    });
  }

  asio::posix::stream_descriptor pty_;
  Output output_;
  Exit exit_;
  std::array<char, 4096> buf_{};
  pid_t pid_ = -1;
};

std::shared_ptr<PtyShell> PtyShell::start(asio::io_context& ioc, const std::string& shell, unsigned short cols,
                                          unsigned short rows, Output output, Exit exit) {
  auto p = std::make_shared<PtyShellImpl>(ioc, std::move(output), std::move(exit));
  if (!p->spawn(shell, cols, rows)) return nullptr;
  return p;
}

unsigned short size_from_query(const Request& r, std::string_view key, unsigned short fallback) {
  auto v = r.query_value(key);
  if (!v || v->empty() || v->size() > 5 || v->find_first_not_of("0123456789") != std::string::npos) return fallback;
  const int n = std::stoi(*v);
  return n > 0 && n < 65536 ? static_cast<unsigned short>(n) : fallback;
}

// A terminal socket: the shell's output goes out as binary messages; "input" messages are typed
// into it and "resize" messages change its size.
class TerminalSession final : public WsSession {
 public:
  using WsSession::WsSession;
  ~TerminalSession() override {
    if (shell_) shell_->stop();
  }

 protected:
  void on_open() override {
    const Request r = to_request(req_);
    std::weak_ptr<TerminalSession> weak = std::static_pointer_cast<TerminalSession>(shared_from_this());
    shell_ = attach_terminal(
        *host_, r,
        [weak](std::string out) {
          if (auto s = weak.lock()) s->send(false, std::move(out));
        },
        [weak] {
          if (auto s = weak.lock()) s->close(1000, "the shell ended");
        });
    if (!shell_) close(1011, "no pseudo-terminal");
  }

  void on_message(bool text, std::string data) override {
    if (!text || !shell_) return;
    auto cmd = parse_terminal_message(data);
    if (!cmd) return;
    if (cmd->resize) {
      shell_->resize(cmd->cols, cmd->rows);
    } else {
      shell_->write(cmd->input);
    }
  }

  void on_end() override {
    if (shell_) shell_->stop();
  }

 private:
  std::shared_ptr<PtyShell> shell_;
};

std::shared_ptr<WsSession> make_terminal_session(FakeHost::Impl* host, tcp::socket s) {
  return std::make_shared<TerminalSession>(host, std::move(s));
}

// The relay and the host behind it in one: the Noise responder, then the tunnel, whose
// requests go to the same route table as direct ones.
class RelaySession final : public WsSession, public RelayPeer {
 public:
  using WsSession::WsSession;

 protected:
  void on_open() override {
    auto self = std::static_pointer_cast<RelaySession>(shared_from_this());
    std::weak_ptr<RelaySession> weak = self;
    dropper_ = host_->relay_droppers.insert(host_->relay_droppers.end(), [weak] {
      if (auto s = weak.lock()) s->drop();
    });
    if (host_->relay_refusal >= 0) close(static_cast<std::uint16_t>(host_->relay_refusal.load()));
  }

  void on_message(bool text, std::string data) override {
    if (text) return;
    if (!pair_) {
      if (host_->relay_silent) return;
      auto hs = remote::relay::begin_responder(host_->static_private);
      if (!remote::relay::read_handshake_request(hs, data)) {
        close(4400);
        return;
      }
      const std::string payload(host_->relay_answer_payload.load(), 'p');
      auto answer = remote::relay::write_handshake_answer(hs, *remote::relay::random_key(), payload);
      if (!answer) {
        close(4400);
        return;
      }
      pair_ = answer->pair;
      send(false, answer->message);
      std::string after;
      {
        std::lock_guard lock(host_->mutex);
        after = host_->relay_after_answer;
      }
      if (!after.empty()) send(false, std::move(after));
      return;
    }
    auto plain = remote::relay::open_transport(pair_->recv, data);
    if (!plain) {
      drop();
      return;
    }
    if (!tunnel_in(*plain)) drop();
  }

  void on_end() override {
    end_tunnel();
    if (dropper_) host_->relay_droppers.erase(*dropper_);
    dropper_.reset();
  }

  // RelayPeer
  void send_plain(std::string_view frame) override {
    for (std::size_t at = 0; at < frame.size(); at += remote::relay::kMaxPlaintext) {
      auto c = remote::relay::seal_transport(
          pair_->send, frame.substr(at, std::min(remote::relay::kMaxPlaintext, frame.size() - at)));
      if (c) send(false, std::move(*c));
    }
  }
  FakeHost::Impl& host() override { return *host_; }

 private:
  std::optional<remote::relay::TransportPair> pair_;
  std::optional<std::list<std::function<void()>>::iterator> dropper_;
};

std::shared_ptr<WsSession> make_relay_session(FakeHost::Impl* host, tcp::socket s) {
  return std::make_shared<RelaySession>(host, std::move(s));
}

// ---- HTTP connections -------------------------------------------------------------------------

class HttpConn : public std::enable_shared_from_this<HttpConn> {
 public:
  HttpConn(FakeHost::Impl* host, tcp::socket socket)
      : host_(host), stream_(std::move(socket)), writer_(stream_) {}

  void read() {
    parser_.emplace();
    parser_->body_limit(std::uint64_t(64) << 20);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
                       if (ec) return;
                       self->handle(self->parser_->release());
                     });
  }

 private:
  void handle(http::request<http::string_body> msg) {
    Request req = to_request(msg);
    if (websocket::is_upgrade(msg)) {
      upgrade(std::move(req), std::move(msg));
      return;
    }
    if (req.method == "GET" && req.path == "/api/events") {
      host_->note(fmt::format("GET {}", req.target));
      if (host_->options.token && req.header("authorization") != "Bearer " + *host_->options.token) {
        respond(Response::error(401, "this device is not paired"), msg.keep_alive());
        return;
      }
      // A stream takes a fault as a whole: it opens late, never, or is refused.
      if (const auto fault = host_->fault_for(req)) {
        if (fault->kind != Fault::Kind::Delay) {
          answer(apply_fault(*fault, Response{}), msg.keep_alive());
          return;
        }
        auto timer = std::make_shared<asio::steady_timer>(host_->ioc, std::chrono::milliseconds(fault->number));
        timer->async_wait([self = shared_from_this(), timer](boost::system::error_code ec) {
          if (!ec) self->events();
        });
        return;
      }
      events();
      return;
    }
    Response res = host_->dispatch(req);
    for (const auto& piece : res.pieces) res.body += piece;
    answer(std::move(res), msg.keep_alive());
  }

  void answer(Response res, bool keep_alive) {
    if (res.delay.count() > 0) {
      auto timer = std::make_shared<asio::steady_timer>(host_->ioc, res.delay);
      res.delay = {};
      timer->async_wait([self = shared_from_this(), timer, res = std::move(res), keep_alive](
                            boost::system::error_code ec) mutable {
        if (!ec) self->answer(std::move(res), keep_alive);
      });
      return;
    }
    if (res.held) {
      res.held = false;
      host_->keep.insert(shared_from_this());
      std::weak_ptr<HttpConn> weak = shared_from_this();
      host_->held_answers.push_back({shared_from_this(), [weak, res = std::move(res), keep_alive]() mutable {
                                       if (auto conn = weak.lock()) conn->answer(std::move(res), keep_alive);
                                     }});
      return;
    }
    if (res.bytes_per_second > 0 && !res.live && !res.never && !res.raw) {
      const std::size_t piece = std::max<std::size_t>(1, res.bytes_per_second / 10);
      trickle(std::make_shared<std::string>(format_response(res, false)), 0, piece,
              std::chrono::milliseconds(1000 * piece / res.bytes_per_second));
      return;
    }
    if (res.live) {
      live(std::move(res));
      return;
    }
    if (res.never) {
      if (!host_->holding) return;  // dropped here: the connection closes
      host_->keep.insert(shared_from_this());
      host_->unanswered.push_back(weak_from_this());
      return;
    }
    if (res.raw) {
      std::weak_ptr<HttpConn> weak = shared_from_this();
      writer_.write(shared_from_this(), std::move(*res.raw), [weak] {
        if (auto conn = weak.lock()) {
          boost::system::error_code ignored;
          conn->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        }
      });
      return;
    }
    respond(res, keep_alive);
  }

  // The answer's bytes, `piece` at a time with `every` between them, until all are out or the
  // client went away (a write that fails ends the queue, and with it the trickle).
  void trickle(std::shared_ptr<std::string> bytes, std::size_t from, std::size_t piece,
               std::chrono::milliseconds every) {
    std::weak_ptr<HttpConn> weak = shared_from_this();
    const std::size_t to = std::min(bytes->size(), from + piece);
    writer_.write(shared_from_this(), bytes->substr(from, to - from), [weak, bytes, to, piece, every] {
      auto conn = weak.lock();
      if (!conn) return;
      if (to >= bytes->size()) {
        boost::system::error_code ignored;
        conn->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        return;
      }
      auto timer = std::make_shared<asio::steady_timer>(conn->host_->ioc, every);
      timer->async_wait([conn, timer, bytes, to, piece, every](boost::system::error_code ec) {
        if (!ec) conn->trickle(bytes, to, piece, every);
      });
    });
  }

  void respond(const Response& res, bool keep_alive) {
    auto self = shared_from_this();
    // The follow-up holds the connection weakly: it sits in the writer's queue, which the
    // connection owns, and a strong hold there would keep a connection whose write never ended.
    std::weak_ptr<HttpConn> weak = self;
    std::string bytes = std::exchange(before_next_, {}) + format_response(res, keep_alive) + res.beyond_length;
    if (res.unasked_next) before_next_ = *res.unasked_next;
    writer_.write(self, std::move(bytes), [weak, keep_alive] {
      auto conn = weak.lock();
      if (!conn) return;
      if (keep_alive) {
        conn->read();
      } else {
        boost::system::error_code ignored;
        conn->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
      }
    });
  }

  void upgrade(Request req, http::request<http::string_body> msg) {
    host_->note(fmt::format("WS {}", req.target));
    std::map<std::string, std::string> params;
    std::shared_ptr<WsSession> session;
    const bool authorised =
        !host_->options.token || req.header("authorization") == "Bearer " + *host_->options.token;
    if (match_pattern("/v1/client/{id}", req.path, params)) {
      session = make_relay_session(host_, stream_.release_socket());
    } else if (req.path == "/ws/echo") {
      session = std::make_shared<EchoSession>(host_, stream_.release_socket());
    } else if (match_pattern("/api/panes/{pane}/shell", req.path, params) ||
               match_pattern("/api/conversations/{id}/terminal", req.path, params)) {
      if (!authorised) {
        respond(Response::error(401, "this device is not paired"), false);
        return;
      }
      session = make_terminal_session(host_, stream_.release_socket());
    } else {
      respond(Response::error(404, "no websocket here"), false);
      return;
    }
    session->start(std::move(msg));
  }

  // An answer kept open: chunks sent through the sink (posted onto the host's loop) until it ends.
  class Sink final : public LiveSink {
   public:
    Sink(std::weak_ptr<HttpConn> conn, boost::asio::io_context& ioc) : conn_(std::move(conn)), ioc_(ioc) {}
    bool send(std::string piece) override {
      if (!open()) return false;
      if (piece.empty()) return true;
      asio::post(ioc_, [conn = conn_, piece = std::move(piece)] {
        auto c = conn.lock();
        if (!c || c->gone_) return;
        c->writer_.write(c, fmt::format("{:x}\r\n{}\r\n", piece.size(), piece));
      });
      return true;
    }
    void end() override {
      asio::post(ioc_, [conn = conn_] {
        auto c = conn.lock();
        if (!c || c->gone_) return;
        c->gone_ = true;
        std::weak_ptr<HttpConn> weak = c;
        c->writer_.write(c, "0\r\n\r\n", [weak] {
          if (auto conn = weak.lock()) {
            boost::system::error_code ignored;
            conn->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
          }
        });
      });
    }
    bool open() const override {
      auto c = conn_.lock();
      return c && !c->gone_;
    }

   private:
    std::weak_ptr<HttpConn> conn_;
    boost::asio::io_context& ioc_;
  };

  void live(Response res) {
    auto self = shared_from_this();
    std::string head = fmt::format("HTTP/1.1 {} {}\r\n", res.status,
                                   std::string(http::obsolete_reason(static_cast<http::status>(res.status))));
    if (!res.content_type.empty()) head += fmt::format("Content-Type: {}\r\n", res.content_type);
    head += "Cache-Control: no-cache\r\nTransfer-Encoding: chunked\r\n\r\n";
    if (!res.body.empty()) head += fmt::format("{:x}\r\n{}\r\n", res.body.size(), res.body);
    writer_.write(self, std::move(head));
    host_->keep.insert(self);
    stream_.socket().async_wait(tcp::socket::wait_read, [self](boost::system::error_code) {
      self->gone_ = true;
      self->host_->keep.erase(self);
    });
    res.live(std::make_shared<Sink>(self, host_->ioc));
  }

  void events() {
    auto self = shared_from_this();
    writer_.write(self,
                  "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-cache\r\n"
                  "Transfer-Encoding: chunked\r\n\r\n");
    std::weak_ptr<HttpConn> weak = self;
    listener_ = host_->add_listener([weak](const std::string& data) {
      auto conn = weak.lock();
      if (!conn || conn->gone_) return false;
      conn->writer_.write(conn, fmt::format("{:x}\r\n{}\r\n", data.size(), data));
      return true;
    });
    dropper_ = host_->event_droppers.insert(host_->event_droppers.end(), [weak] {
      auto conn = weak.lock();
      if (!conn) return;
      // Counted out at once, so a test that waits for the client to come back sees it.
      conn->gone_ = true;
      if (conn->listener_) conn->host_->remove_listener(*conn->listener_);
      conn->listener_.reset();
      boost::system::error_code ignored;
      conn->stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
      conn->stream_.socket().close(ignored);
    });
    // The client never sends anything more; a read that ends tells that it went away (or that
    // the stream was dropped here).
    host_->keep.insert(self);
    stream_.socket().async_wait(tcp::socket::wait_read, [self](boost::system::error_code) {
      self->gone_ = true;
      if (self->listener_) self->host_->remove_listener(*self->listener_);
      self->listener_.reset();
      if (self->dropper_) self->host_->event_droppers.erase(*self->dropper_);
      self->dropper_.reset();
      self->host_->keep.erase(self);
    });
  }

  FakeHost::Impl* host_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  RawWriter writer_;
  // An answer nobody asked for, sent ahead of the next one (Response::unasked_next).
  std::string before_next_;
  std::optional<std::list<std::function<bool(const std::string&)>>::iterator> listener_;
  std::optional<std::list<std::function<void()>>::iterator> dropper_;
  std::atomic<bool> gone_{false};
};

void FakeHost::Impl::accept() {
  acceptor.async_accept([self = this](boost::system::error_code ec, tcp::socket s) {
    if (ec) return;
    ++self->accepted;
    boost::system::error_code ignored;
    s.set_option(tcp::no_delay(true), ignored);
    std::make_shared<HttpConn>(self, std::move(s))->read();
    self->accept();
  });
}

// ---- FakeHost ---------------------------------------------------------------------------------

FakeHost::FakeHost(FakeHostOptions options) : impl_(std::make_unique<Impl>()) {
  auto& d = *impl_;
  d.options = std::move(options);
  d.static_private = *remote::relay::random_key();
  d.static_public = remote::relay::public_key(d.static_private);
  tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), d.options.port);
  d.acceptor.open(ep.protocol());
  d.acceptor.set_option(tcp::acceptor::reuse_address(true));
  d.acceptor.bind(ep);
  d.acceptor.listen();
  install_builtin_routes(*this);
  install_record_routes(*this);
  // What the host's terminals printed and were sent, for the end-to-end scripts.
  route("GET", "/test/terminals", [&d](const Request&) { return Response::json(terminals_report(d)); });
  if (!d.options.serve_later) serve();
}

void FakeHost::serve() {
  auto& d = *impl_;
  if (d.thread.joinable()) return;
  d.accept();
  d.thread = std::thread([&d] { d.ioc.run(); });
}

FakeHost::~FakeHost() {
  // Sessions point at the Impl: the loop stops and its thread ends before the Impl goes, and
  // no handler runs after that.
  auto& d = *impl_;
  asio::post(d.ioc, [&d] {
    boost::system::error_code ignored;
    d.acceptor.close(ignored);
    for (auto& f : d.on_stop) f();
    d.keep.clear();
    d.held_answers.clear();
    d.event_listeners.clear();
    d.event_droppers.clear();
    d.ioc.stop();
  });
  if (d.thread.joinable()) d.thread.join();
}

std::size_t FakeHost::connections_accepted() const { return impl_->accepted.load(); }

std::uint16_t FakeHost::port() const { return impl_->acceptor.local_endpoint().port(); }
std::string FakeHost::url() const { return fmt::format("http://127.0.0.1:{}", port()); }
std::string FakeHost::relay_url() const { return fmt::format("ws://127.0.0.1:{}", port()); }
std::string FakeHost::public_key() const {
  const auto& k = impl_->static_public;
  return core::base64_encode(std::string_view(reinterpret_cast<const char*>(k.data()), k.size()),
                             core::Base64::UrlNoPadding);
}
const FakeHostOptions& FakeHost::options() const { return impl_->options; }

void FakeHost::route(std::string method, std::string pattern, Handler handler) {
  std::lock_guard lock(impl_->mutex);
  impl_->routes.push_back({std::move(method), std::move(pattern), std::move(handler)});
}

void FakeHost::publish_event(const std::string& json) {
  // A route handler runs on the loop itself and publishes at once.
  if (impl_->ioc.get_executor().running_in_this_thread()) return impl_->publish(json);
  std::promise<void> done;
  asio::post(impl_->ioc, [&] {
    impl_->publish(json);
    done.set_value();
  });
  done.get_future().wait();
}

std::size_t FakeHost::event_listeners() const { return impl_->listener_count; }

void FakeHost::drop_event_streams() {
  std::promise<void> done;
  asio::post(impl_->ioc, [&] {
    // Each dropped stream leaves the list once its wait ends, later on this loop.
    const auto droppers = impl_->event_droppers;
    for (const auto& f : droppers) f();
    done.set_value();
  });
  done.get_future().wait();
}

void FakeHost::stop_holding() {
  std::promise<void> done;
  asio::post(impl_->ioc, [&] {
    impl_->holding = false;
    for (const auto& held : std::exchange(impl_->unanswered, {}))
      if (auto conn = held.lock()) impl_->keep.erase(conn);
    // Answers kept back go unsent: their connections close as the last hold on them goes.
    for (const auto& held : std::exchange(impl_->held_answers, {})) impl_->keep.erase(held.connection);
    done.set_value();
  });
  done.get_future().wait();
}

std::size_t FakeHost::release_held() {
  std::promise<std::size_t> done;
  asio::post(impl_->ioc, [&] {
    auto held = std::exchange(impl_->held_answers, {});
    for (auto& answer : held) {
      impl_->keep.erase(answer.connection);
      answer.send();
    }
    done.set_value(held.size());
  });
  return done.get_future().get();
}

void FakeHost::drop_unanswered() {
  std::promise<void> done;
  asio::post(impl_->ioc, [&] {
    // Dropping the hold closes the connection: the client's call ends with a failure at once.
    for (const auto& held : std::exchange(impl_->unanswered, {}))
      if (auto conn = held.lock()) impl_->keep.erase(conn);
    done.set_value();
  });
  done.get_future().wait();
}

std::vector<std::string> FakeHost::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->log;
}
std::vector<SeenRequest> FakeHost::seen_requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->seen;
}
void FakeHost::clear_requests() {
  std::lock_guard lock(impl_->mutex);
  impl_->log.clear();
  impl_->seen.clear();
}
void FakeHost::set_relay_refusal(std::optional<std::uint16_t> code) {
  impl_->relay_refusal = code ? *code : -1;
}
void FakeHost::set_relay_silent(bool silent) { impl_->relay_silent = silent; }
void FakeHost::set_relay_answer_payload(std::size_t bytes) { impl_->relay_answer_payload = bytes; }
void FakeHost::set_relay_message_after_answer(std::string message) {
  std::lock_guard lock(impl_->mutex);
  impl_->relay_after_answer = std::move(message);
}
void FakeHost::drop_relay_clients() {
  std::promise<void> done;
  asio::post(impl_->ioc, [&] {
    for (auto& f : impl_->relay_droppers) f();
    done.set_value();
  });
  done.get_future().wait();
}
std::vector<std::string> FakeHost::relay_messages() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->relay_log;
}

}  // namespace test_support
