#include "remote/http_stream.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_set>

#include "core/text.hpp"
#include "records/unreadable.hpp"
#include "remote/http.hpp"

namespace remote::http_stream {

namespace {

constexpr std::size_t kReceiveBuffer = 8192;
constexpr std::size_t kHeadLimit = 65536;
constexpr std::chrono::milliseconds kTick{250};
constexpr int kConnectTimeoutMs = 5000;
constexpr int kSendTimeoutS = 10;

std::string sys_error(int err) { return std::strerror(err); }

// The first (at most `n`) bytes the host has sent that nobody has read yet, left where they are;
// empty when there are none (an end of the connection is none).
std::string bytes_waiting(int fd, std::size_t n = 1) {
  std::string out(n, '\0');
  for (;;) {
    const ssize_t got = ::recv(fd, out.data(), n, MSG_PEEK | MSG_DONTWAIT);
    if (got < 0 && errno == EINTR) continue;
    out.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return out;
  }
}

// An answer that the host sent but that broke before it could be read (cut short, not HTTP):
// named as such, so that it is not taken for a host that did not answer.
std::unexpected<core::AppError> broken(std::string detail) {
  return std::unexpected(records::unreadable_answer(std::move(detail)));
}

// The connections of requests in flight, which abandon_calls ends. A socket leaves the list
// before it is closed, so an abandon never shuts a number the system has handed out again.
struct InFlight {
  std::mutex mutex;
  std::unordered_set<int> fds;
  std::atomic<bool> abandoned{false};
};
InFlight& in_flight() {
  static auto* list = new InFlight;  // outlives every thread that may still be reading
  return *list;
}
constexpr std::string_view kAbandoned = "the app is quitting";

class Socket {
 public:
  explicit Socket(int fd = -1) : fd_(fd) {
    if (fd_ < 0) return;
    auto& f = in_flight();
    std::lock_guard lock(f.mutex);
    f.fds.insert(fd_);
    // Abandoned meanwhile: the request ends at its first read.
    if (f.abandoned.load()) ::shutdown(fd_, SHUT_RDWR);
  }
  Socket(Socket&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  Socket& operator=(Socket&& o) noexcept {
    std::swap(fd_, o.fd_);
    return *this;
  }
  ~Socket() {
    if (fd_ >= 0) ::close(release());
  }
  int fd() const { return fd_; }
  int release() {
    if (fd_ >= 0) {
      auto& f = in_flight();
      std::lock_guard lock(f.mutex);
      f.fds.erase(fd_);
    }
    return std::exchange(fd_, -1);
  }

 private:
  int fd_;
};

// Decimal or hexadecimal digits with an optional leading "+"; nothing on any other text or an
// overflow of 64 bits.
std::optional<std::uint64_t> parse_unsigned(std::string_view s, int base) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    if (v > (UINT64_MAX - static_cast<std::uint64_t>(d)) / static_cast<std::uint64_t>(base))
      return std::nullopt;
    v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
  }
  return v;
}


core::Result<Socket> connect_to(const std::string& target, const std::string& authority,
                                int connect_ms = kConnectTimeoutMs) {
  const std::size_t colon = target.rfind(':');
  std::string host = target.substr(0, colon);
  const std::string port = target.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (int rc = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found); rc != 0)
    return core::fail(rc == EAI_SYSTEM ? sys_error(errno) : gai_strerror(rc));
  std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, ::freeaddrinfo);
  if (!found) return core::fail(fmt::format("{} has no address", authority));

  std::string last_error = fmt::format("{} has no address", authority);
  for (addrinfo* a = found; a; a = a->ai_next) {
    Socket s(::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol));
    if (s.fd() < 0) {
      last_error = sys_error(errno);
      continue;
    }
    // A socket that was never connected takes no shutdown: nothing may connect once abandoned.
    if (abandoned()) return core::fail(std::string(kAbandoned));
    const int flags = ::fcntl(s.fd(), F_GETFL);
    ::fcntl(s.fd(), F_SETFL, flags | O_NONBLOCK);
    int rc = ::connect(s.fd(), a->ai_addr, a->ai_addrlen);
    if (rc != 0 && errno == EINPROGRESS) {
      pollfd p{s.fd(), POLLOUT, 0};
      rc = ::poll(&p, 1, connect_ms);
      if (rc == 0) {
        last_error = "connection timed out";
        continue;
      }
      int err = 0;
      socklen_t len = sizeof err;
      ::getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &err, &len);
      if (rc < 0) err = errno;
      if (err != 0) {
        last_error = sys_error(err);
        continue;
      }
    } else if (rc != 0) {
      last_error = sys_error(errno);
      continue;
    }
    ::fcntl(s.fd(), F_SETFL, flags);
    if (abandoned()) return core::fail(std::string(kAbandoned));
    return s;
  }
  return core::fail(last_error);
}

core::Result<void> write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return core::fail(sys_error(errno));
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

struct Head {
  std::uint16_t status = 0;
  bool chunked = false;
  std::optional<std::uint64_t> content_length;
  std::string content_type;
  bool has_content_type = false;
  // The host ends the connection after this answer: it said "Connection: close", or speaks
  // HTTP/1.0 without asking to keep it.
  bool closes = false;
};

// Whether a comma-separated header value lists `token` (in any case).
bool lists_token(std::string_view value, std::string_view token) {
  for (const auto part : core::split(value, ','))
    if (core::iequals_ascii(core::trim(part), token)) return true;
  return false;
}

core::Result<Head> parse_head(std::string_view raw) {
  const std::string text = core::lossy_utf8(raw);
  const auto lines = core::split(std::string_view(text), std::string_view("\r\n"));
  const std::string_view first = lines.empty() ? std::string_view() : lines.front();
  Head head;
  {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < first.size()) {
      while (i < first.size() && (first[i] == ' ' || first[i] == '\t')) ++i;
      const std::size_t start = i;
      while (i < first.size() && first[i] != ' ' && first[i] != '\t') ++i;
      if (i > start) words.push_back(first.substr(start, i - start));
    }
    auto status = words.size() >= 2 ? parse_unsigned(words[1], 10) : std::nullopt;
    if (!status || *status > 65535) return broken(fmt::format("not an HTTP answer: {}", first));
    head.status = static_cast<std::uint16_t>(*status);
    head.closes = words[0] != "HTTP/1.1";
  }
  bool said_close = false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto colon = lines[i].find(':');
    if (colon == std::string_view::npos) continue;
    const std::string name = core::to_lower_ascii(core::trim(lines[i].substr(0, colon)));
    const std::string_view value = core::trim(lines[i].substr(colon + 1));
    if (name == "transfer-encoding") {
      head.chunked = core::to_lower_ascii(value).find("chunked") != std::string::npos;
    } else if (name == "content-length") {
      head.content_length = parse_unsigned(value, 10);
    } else if (name == "content-type") {
      head.content_type = std::string(value);
      head.has_content_type = true;
    } else if (name == "connection") {
      if (lists_token(value, "close")) said_close = true;
      else if (lists_token(value, "keep-alive")) head.closes = false;
    }
  }
  if (said_close) head.closes = true;
  return head;
}

}  // namespace

BodyDecoder::BodyDecoder(Mode mode, std::uint64_t expected) : mode_(mode), left_(expected) {
  if (mode == Mode::Length && expected == 0) done_ = true;
}

core::Result<bool> BodyDecoder::collect_line(std::string_view& piece) {
  const auto lf = piece.find('\n');
  const std::string_view part = piece.substr(0, lf);
  if (part.size() > kLineLimit - line_.size())
    return broken(fmt::format("the host sent a {} line longer than {} bytes",
                                  chunk_ == Chunk::Trailer ? "trailer" : "chunk size", kLineLimit));
  line_.append(part);
  if (lf == std::string_view::npos) {
    piece = {};
    return false;
  }
  piece.remove_prefix(lf + 1);
  return true;
}

void BodyDecoder::note_beyond(std::string_view rest) {
  if (rest.empty()) return;
  overran_ = true;
  constexpr std::size_t kKept = 8;
  beyond_.append(rest.substr(0, kKept - std::min(kKept, beyond_.size())));
}

core::Result<void> BodyDecoder::feed(std::string_view piece, const Sink& sink) {
  if (done_) {
    note_beyond(piece);
    return {};
  }
  switch (mode_) {
    case Mode::UntilClose:
      if (!piece.empty()) sink(piece);
      return {};
    case Mode::Length: {
      const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(left_, piece.size()));
      if (take) sink(piece.substr(0, take));
      if (piece.size() >= left_) done_ = true;
      note_beyond(piece.substr(take));
      left_ -= take;
      return {};
    }
    case Mode::Chunked:
      break;
  }
  while (!piece.empty() && !done_) {
    switch (chunk_) {
      case Chunk::SizeLine: {
        auto ended = collect_line(piece);
        if (!ended) return std::unexpected(ended.error());
        if (!*ended) return {};
        std::string text = core::lossy_utf8(line_);
        line_.clear();
        while (!text.empty() && text.back() == '\r') text.pop_back();
        if (auto semi = text.find(';'); semi != std::string::npos) text.resize(semi);
        const std::string size_text(core::trim(text));
        auto size = parse_unsigned(size_text, 16);
        if (!size) return broken(fmt::format("a bad chunk size: {}", size_text));
        if (*size > 0) {
          chunk_ = Chunk::Data;
          left_ = *size;
        } else {
          chunk_ = Chunk::Trailer;
        }
        break;
      }
      case Chunk::Data: {
        const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(left_, piece.size()));
        sink(piece.substr(0, take));
        piece.remove_prefix(take);
        left_ -= take;
        if (left_ == 0) {
          chunk_ = Chunk::DataEnd;
          left_ = 2;
        }
        break;
      }
      case Chunk::DataEnd: {
        const std::size_t skip = static_cast<std::size_t>(std::min<std::uint64_t>(left_, piece.size()));
        piece.remove_prefix(skip);
        left_ -= skip;
        if (left_ == 0) chunk_ = Chunk::SizeLine;
        break;
      }
      case Chunk::Trailer: {
        auto ended = collect_line(piece);
        if (!ended) return std::unexpected(ended.error());
        if (!*ended) return {};
        if (line_.find_first_not_of('\r') == std::string::npos) done_ = true;
        line_.clear();
        break;
      }
    }
  }
  if (done_) note_beyond(piece);
  return {};
}

namespace {

// The request head; a whole-answer fetch over a kept connection leaves out "Connection: close".
core::Result<Prepared> prepare_request(const Request& r, bool keep_alive) {
  constexpr std::string_view kScheme = "http://";
  if (!r.base.starts_with(kScheme)) return core::fail(fmt::format("not an http:// address: {}", r.base));
  const std::string_view rest = std::string_view(r.base).substr(kScheme.size());
  const std::size_t slash = rest.find('/');
  Prepared p;
  p.authority = std::string(rest.substr(0, slash));
  if (p.authority.empty()) return core::fail(fmt::format("not an http:// address: {}", r.base));
  std::string_view base_path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  while (!base_path.empty() && base_path.back() == '/') base_path.remove_suffix(1);
  const std::size_t bracket = p.authority.rfind(']');
  const std::size_t colon = p.authority.find(':', bracket == std::string::npos ? 0 : bracket);
  p.connect_target = colon != std::string::npos ? p.authority : p.authority + ":80";

  p.head = fmt::format("{} {}{} HTTP/1.1\r\nHost: {}\r\n{}", r.method, base_path, r.path, p.authority,
                       keep_alive ? "" : "Connection: close\r\n");
  for (const auto& [name, value] : r.headers) p.head += fmt::format("{}: {}\r\n", name, value);
  if (r.body) p.head += fmt::format("Content-Length: {}\r\n", r.body->size());
  p.head += "\r\n";
  return p;
}

}  // namespace

core::Result<Prepared> prepare(const Request& r) { return prepare_request(r, false); }

void abandon_calls() {
  auto& f = in_flight();
  std::lock_guard lock(f.mutex);
  f.abandoned = true;
  // A shut connection wakes its reader at once, whatever it waits in (connect, poll, recv).
  for (int fd : f.fds) ::shutdown(fd, SHUT_RDWR);
}

bool abandoned() { return in_flight().abandoned.load(); }

namespace {

// One streamed request and its answer over an open connection.
core::Result<StreamOutcome> stream_exchange(int fd, const Request& request, const Prepared& prepared,
                                            const Hooks& hooks) {
  const auto done = [](core::Result<StreamOutcome> outcome) { return outcome; };
  const auto fail = [&](auto error) { return done(core::fail(std::move(error))); };
  timeval send_timeout{kSendTimeoutS, 0};
  if (::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &send_timeout, sizeof send_timeout) != 0)
    return fail(sys_error(errno));
  if (auto w = write_all(fd, prepared.head); !w) return fail(w.error());
  if (request.body && !request.body->empty())
    if (auto w = write_all(fd, *request.body); !w) return fail(w.error());
  timeval recv_timeout{0, static_cast<suseconds_t>(kTick.count() * 1000)};
  if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &recv_timeout, sizeof recv_timeout) != 0)
    return fail(sys_error(errno));

  std::string head_buf;
  std::optional<Head> head;
  std::optional<BodyDecoder> decoder;
  Refused refused;
  // A refusal comes whole: its body is the host's account of what went wrong.
  const Sink collect = [&](std::string_view b) { refused.body.append(b); };
  // The answer's end: the body ended, or the host closed the connection.
  auto finish = [&] {
    if (head->status >= 200 && head->status <= 299) return done(Finished{});
    refused.status = head->status;
    refused.content_type = head->content_type;
    return done(std::move(refused));
  };
  const Sink body_sink_ref = hooks.on_body ? hooks.on_body : Sink([](std::string_view) {});
  auto sink = [&]() -> const Sink& {
    return head->status >= 200 && head->status <= 299 ? body_sink_ref : collect;
  };

  std::chrono::milliseconds idle{0};
  char buf[kReceiveBuffer];
  for (;;) {
    if (hooks.should_stop && hooks.should_stop()) return done(Finished{});
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    bool ended = false;
    if (n < 0) {
      const int err = errno;
      if (err == EAGAIN || err == EWOULDBLOCK || err == ETIMEDOUT) {
        idle += kTick;
        if (idle >= request.idle_limit) return fail("the host stopped answering");
        continue;
      }
      if (err == EINTR) continue;
      if (err == ECONNRESET || err == ENOTCONN || err == ESHUTDOWN || err == EPIPE)
        ended = true;
      else
        return fail(sys_error(err));
    } else if (n == 0) {
      ended = true;
    }
    idle = std::chrono::milliseconds(0);
    const std::string_view piece(buf, ended ? 0 : static_cast<std::size_t>(n));

    if (!head) {
      if (ended) return fail("the host closed the connection before answering");
      head_buf.append(piece);
      const std::size_t end = head_buf.find("\r\n\r\n");
      if (end == std::string::npos) {
        if (head_buf.size() > kHeadLimit) return done(broken("the host's answer has no end to its headers"));
        continue;
      }
      auto parsed = parse_head(std::string_view(head_buf).substr(0, end));
      if (!parsed) return done(std::unexpected(parsed.error()));
      head = *parsed;
      decoder = head->chunked              ? BodyDecoder::chunked()
                : head->content_length ? BodyDecoder::length(*head->content_length)
                                           : BodyDecoder::until_close();
      if (hooks.on_head) hooks.on_head(head->status);
      const std::string rest = head_buf.substr(end + 4);
      head_buf.clear();
      if (auto fed = decoder->feed(rest, sink()); !fed) return done(std::unexpected(fed.error()));
      if (decoder->done()) return finish();
      continue;
    }
    if (!ended)
      if (auto fed = decoder->feed(piece, sink()); !fed) return done(std::unexpected(fed.error()));
    if (decoder->done() || ended) return finish();
  }
}

bool is_read(std::string_view method) { return method == "GET" || method == "HEAD"; }

}  // namespace

core::Result<StreamOutcome> read_stream(const Request& request, const Hooks& hooks) {
  if (abandoned()) return core::fail(std::string(kAbandoned));
  auto prepared = prepare(request);
  if (!prepared) return std::unexpected(prepared.error());
  auto sock = connect_to(prepared->connect_target, prepared->authority);
  if (!sock) return std::unexpected(sock.error());
  const int one = 1;
  ::setsockopt(sock->fd(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return stream_exchange(sock->fd(), request, *prepared, hooks);
}

namespace {

// Where a whole-answer request stands against its time-out: milliseconds left for poll (-1 when
// there is no time-out), 0 once it has passed.
class Deadline {
 public:
  explicit Deadline(std::chrono::milliseconds timeout)
      : until_(timeout.count() > 0 ? std::optional(std::chrono::steady_clock::now() + timeout) : std::nullopt) {}
  int left_ms() const {
    if (!until_) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until_ - std::chrono::steady_clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, INT32_MAX));
  }

 private:
  std::optional<std::chrono::steady_clock::time_point> until_;
};

// Bytes that would end the request line or a header line early, or split it.
bool fits_a_line(std::string_view text) {
  for (unsigned char c : text)
    if (c == '\r' || c == '\n' || c == 0) return false;
  return true;
}

}  // namespace

Pool::~Pool() {
  for (auto& [target, list] : idle_)
    for (const Idle& c : list) ::close(c.fd);
}

int Pool::take(const std::string& target) {
  const auto now = std::chrono::steady_clock::now();
  std::vector<int> dropped;
  int found = -1;
  {
    std::lock_guard lock(mutex_);
    auto it = idle_.find(target);
    if (it == idle_.end()) return -1;
    auto& list = it->second;
    // The newest first: the one least likely to have been closed by the host meanwhile.
    while (!list.empty()) {
      const Idle c = list.back();
      list.pop_back();
      // An idle connection has nothing to read: a readable one was closed by the host (or has
      // bytes of no request), so it is no use.
      pollfd p{c.fd, POLLIN, 0};
      if (now - c.since > kIdleLimit || ::poll(&p, 1, 0) != 0) {
        dropped.push_back(c.fd);
        continue;
      }
      found = c.fd;
      break;
    }
  }
  for (int fd : dropped) ::close(fd);
  return found;
}

void Pool::give_back(const std::string& target, int fd) {
  const auto now = std::chrono::steady_clock::now();
  std::vector<int> dropped;
  {
    std::lock_guard lock(mutex_);
    // Connections left idle too long (also to routes no longer asked) are let go on the way.
    for (auto& [route, list] : idle_)
      std::erase_if(list, [&](const Idle& c) {
        if (now - c.since <= kIdleLimit) return false;
        dropped.push_back(c.fd);
        return true;
      });
    auto& list = idle_[target];
    if (list.size() < kPerRoute) list.push_back({fd, now});
    else dropped.push_back(fd);
  }
  for (int c : dropped) ::close(c);
}

std::uint64_t Pool::connects() const {
  std::lock_guard lock(mutex_);
  return connects_;
}

void Pool::count_connect() {
  std::lock_guard lock(mutex_);
  ++connects_;
}

namespace {

// One request and its answer over an open connection.
struct Exchange {
  core::Result<Answer> answer = core::fail("no answer");
  // Nothing of an answer came before the connection failed or ended: on a kept connection, the
  // host had closed it (or closed it as the request arrived).
  bool nothing_received = false;
  // The whole answer was read and the host keeps the connection open for another request.
  bool reusable = false;
  // More bytes came after the answer (read with it, or waiting on the connection): the host sent
  // more than it was asked for, so the connection is not used again; and on a kept connection the
  // answer read may itself be one sent for no request, with ours behind it.
  bool stray = false;
  // The bytes behind the answer begin another answer (as far as they go).
  bool answer_behind = false;
  // Some of the body went to the caller's sink.
  bool sunk = false;
};

Exchange exchange(int fd, const Prepared& prepared, const std::optional<std::string>& body, std::string_view method,
                  const FetchLimits& limits, const Deadline& deadline) {
  Exchange out;
  const auto fail_with = [&](core::AppError error) {
    out.answer = core::fail(std::move(error));
    return std::move(out);
  };
  const auto fail = [&](std::string text) { return fail_with(core::AppError(std::move(text))); };
  {
    const int left = deadline.left_ms();
    const int send_ms = left < 0 ? kSendTimeoutS * 1000 : std::max(1, std::min(left, kSendTimeoutS * 1000));
    timeval send_timeout{send_ms / 1000, static_cast<suseconds_t>((send_ms % 1000) * 1000)};
    if (::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &send_timeout, sizeof send_timeout) != 0)
      return fail(sys_error(errno));
  }
  // A host that closed the connection makes the send fail, or lets it through and answers
  // nothing: either way nothing of an answer was received.
  out.nothing_received = true;
  if (auto w = write_all(fd, prepared.head); !w) return fail(w.error().message());
  if (body && !body->empty())
    if (auto w = write_all(fd, *body); !w) return fail(w.error().message());

  Answer answer;
  bool too_large = false;
  std::size_t taken = 0;
  bool to_sink = false;  // a 2xx answer with a sink: its body is not kept here
  // A refusal that comes instead of a body for the sink is read whole, but only as far as an
  // error text goes.
  std::size_t cap = limits.body_limit;
  const Sink collect = [&](std::string_view b) {
    if (too_large || b.size() > cap - taken) {
      too_large = true;
      return;
    }
    taken += b.size();
    if (to_sink && !b.empty()) out.sunk = true;
    if (to_sink) (*limits.body_sink)(b);
    else answer.body.append(b);
  };
  Deadline idle_deadline = deadline;
  std::string head_buf;
  std::optional<Head> head;
  std::optional<BodyDecoder> decoder;
  bool until_close = false;
  // Takes the head once it is complete; an interim (1xx) head is passed over.
  const auto take_head = [&]() -> core::Result<void> {
    for (;;) {
      const std::size_t end = head_buf.find("\r\n\r\n");
      if (end == std::string::npos) {
        if (head_buf.size() > kHeadLimit) return broken("the host's answer has no end to its headers");
        return {};
      }
      auto parsed = parse_head(std::string_view(head_buf).substr(0, end));
      if (!parsed) return std::unexpected(parsed.error());
      head_buf.erase(0, end + 4);
      if (parsed->status >= 100 && parsed->status <= 199 && parsed->status != 101) continue;
      head = *parsed;
      answer.status = head->status;
      answer.content_type = http::content_type_of(head->has_content_type ? head->content_type.c_str() : nullptr);
      to_sink = limits.body_sink != nullptr && head->status >= 200 && head->status <= 299;
      if (limits.body_sink && !to_sink) cap = std::min(cap, http::kRefusalLimit);
      const bool no_body = method == "HEAD" || head->status == 204 || head->status == 304;
      if (no_body) {
        decoder = BodyDecoder::length(0);
      } else if (head->chunked) {
        decoder = BodyDecoder::chunked();
      } else if (head->content_length) {
        // A declared length over the limit is refused before any of the body is read.
        if (*head->content_length > limits.body_limit) return core::fail(http::too_large_error(limits.body_limit));
        decoder = BodyDecoder::length(*head->content_length);
      } else {
        decoder = BodyDecoder::until_close();
        until_close = true;
      }
      const std::string body_start = std::move(head_buf);
      head_buf.clear();
      return decoder->feed(body_start, collect);
    }
  };

  char buf[kReceiveBuffer];
  for (;;) {
    if (decoder && decoder->done()) break;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, (limits.body_sink ? idle_deadline : deadline).left_ms());
    if (ready < 0) {
      if (errno == EINTR) continue;
      return fail(sys_error(errno));
    }
    if (ready == 0) {
      out.nothing_received = false;  // the host may be working on it: not to be asked again
      return fail_with(records::unanswered_within(std::chrono::duration_cast<std::chrono::milliseconds>(limits.timeout)));
    }
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return fail(sys_error(errno));
    }
    if (n == 0) {
      if (!head && head_buf.empty()) return fail("the host closed the connection before answering");
      out.nothing_received = false;
      if (!head) return fail("the host closed the connection before answering");
      // Only an answer without a stated length ends with its connection.
      if (!decoder->done()) {
        if (head->chunked || head->content_length)
          return fail_with(records::unreadable_answer(std::string("the host closed the connection before the whole answer")));
      }
      break;
    }
    out.nothing_received = false;
    if (limits.body_sink) idle_deadline = Deadline(limits.timeout);
    const std::string_view piece(buf, static_cast<std::size_t>(n));
    if (!head) {
      head_buf.append(piece);
      if (auto taken = take_head(); !taken) return fail_with(taken.error());
    } else if (auto fed = decoder->feed(piece, collect); !fed) {
      return fail_with(fed.error());
    }
    if (too_large) return fail_with(http::too_large_error(cap));
  }
  if (head->status != 101) {
    std::string behind = decoder->beyond();
    if (!decoder->overran()) behind = bytes_waiting(fd, 5);
    out.stray = !behind.empty();
    // What follows begins an answer: the one read may be one sent ahead of ours.
    out.answer_behind = behind.starts_with("HTTP/") || (behind.size() < 5 && std::string_view("HTTP/").starts_with(behind));
  }
  out.reusable = !out.stray && !until_close && !head->closes && head->status != 101;
  out.answer = std::move(answer);
  return out;
}

}  // namespace

core::Result<Answer> fetch(const std::string& url, std::string_view method, const std::vector<std::pair<std::string, std::string>>& headers,
                           const std::optional<std::string>& body, const FetchLimits& limits, Pool* pool) {
  constexpr std::string_view kScheme = "http://";
  if (!url.starts_with(kScheme)) return core::fail(fmt::format("not an http:// address: {}", url));
  // The address goes on the request line as it is: a blank or a control character in it would
  // change the request.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7F) return core::fail(fmt::format("the address {} has a blank or a control character", url));
  for (const auto& [name, value] : headers)
    if (name.empty() || !fits_a_line(name) || name.find(':') != std::string::npos || !fits_a_line(value))
      return core::fail(fmt::format("invalid HTTP header {}", name));
  std::string_view rest = std::string_view(url).substr(kScheme.size());
  rest = rest.substr(0, rest.find('#'));
  const std::size_t path_at = rest.find_first_of("/?");
  Request r;
  r.base = std::string(kScheme) + std::string(rest.substr(0, path_at));
  r.method = std::string(method);
  r.path = path_at == std::string_view::npos ? "/" : std::string(rest.substr(path_at));
  if (r.path.front() == '?') r.path.insert(0, "/");
  r.headers = headers;
  const auto has = [&](std::string_view name) {
    for (const auto& h : headers)
      if (core::iequals_ascii(h.first, name)) return true;
    return false;
  };
  if (!has("user-agent")) r.headers.emplace_back("User-Agent", "vasdel");
  if (!has("accept")) r.headers.emplace_back("Accept", "*/*");
  r.body = body;
  auto prepared = prepare_request(r, pool != nullptr);
  if (!prepared) return std::unexpected(prepared.error());

  if (abandoned()) return core::fail(std::string(kAbandoned));
  const Deadline deadline(limits.timeout);
  bool may_reuse = pool != nullptr;
  for (;;) {
    Socket sock(may_reuse ? pool->take(prepared->connect_target) : -1);
    const bool reused = sock.fd() >= 0;
    if (!reused) {
      int connect_ms = static_cast<int>(limits.connect_timeout.count());
      if (const int left = deadline.left_ms(); left >= 0 && (connect_ms <= 0 || left < connect_ms)) connect_ms = left;
      if (deadline.left_ms() == 0)
        return core::fail(records::unanswered_within(std::chrono::duration_cast<std::chrono::milliseconds>(limits.timeout)));
      auto fresh = connect_to(prepared->connect_target, prepared->authority, connect_ms > 0 ? connect_ms : kConnectTimeoutMs);
      if (!fresh) return std::unexpected(fresh.error());
      if (pool) pool->count_connect();
      sock = std::move(*fresh);
      const int one = 1;
      ::setsockopt(sock.fd(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    Exchange done = exchange(sock.fd(), *prepared, r.body, method, limits, deadline);
    // A kept connection the host had given up on: a read is asked again, once, over a fresh one.
    if (!done.answer && reused && done.nothing_received && is_read(method)) {
      may_reuse = false;
      continue;
    }
    // An answer on a kept connection with more bytes behind it may be one the host (or a proxy)
    // sent for no request, ours being what follows: a read is asked again over a fresh
    // connection, whose first answer can only be its own. One whose body has gone to the caller
    // already cannot be taken back: when another answer follows it, it fails as an answer that
    // could not be read, never given for what may be another request's answer.
    if (done.answer && reused && done.stray && is_read(method)) {
      if (!done.sunk) {
        may_reuse = false;
        continue;
      }
      if (done.answer_behind)
        return core::fail(records::unreadable_answer(
            std::string("the host sent more than one answer to one request on a kept connection")));
    }
    if (done.answer && done.reusable && pool) pool->give_back(prepared->connect_target, sock.release());
    return std::move(done.answer);
  }
}

}  // namespace remote::http_stream
