#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "core/error.hpp"

// A streamed HTTP/1.1 request over a plain TCP connection, read on the calling thread: the
// status as soon as the head is in, then each piece of the body as it arrives. It carries
// long-lived answers (the host's event stream) and bodies read as they come (downloads) over
// "http://" routes.
namespace remote::http_stream {

struct Finished {
  bool operator==(const Finished&) const = default;
};
struct Refused {
  std::uint16_t status = 0;
  std::string content_type;
  std::string body;
  bool operator==(const Refused&) const = default;
};
using StreamOutcome = std::variant<Finished, Refused>;

using Sink = std::function<void(std::string_view)>;

// Decodes one answer's body from the pieces received, whatever their cuts.
class BodyDecoder {
 public:
  enum class Mode { Chunked, Length, UntilClose };
  static BodyDecoder chunked() { return BodyDecoder(Mode::Chunked, 0); }
  static BodyDecoder length(std::uint64_t n) { return BodyDecoder(Mode::Length, n); }
  static BodyDecoder until_close() { return BodyDecoder(Mode::UntilClose, 0); }

  // A chunk-size or trailer line longer than kLineLimit fails the answer.
  static constexpr std::size_t kLineLimit = 4096;

  core::Result<void> feed(std::string_view piece, const Sink& sink);
  bool done() const { return done_; }
  // Bytes came past the body's end: the host sent more than this answer, so what follows on the
  // connection belongs to no request of ours.
  bool overran() const { return overran_; }
  // The first bytes past the body's end (a few at most), to tell what they are.
  const std::string& beyond() const { return beyond_; }

 private:
  enum class Chunk { SizeLine, Data, DataEnd, Trailer };
  BodyDecoder(Mode mode, std::uint64_t expected);
  // Moves `piece` up to its first line feed into `line_`; true when that ends the line. Fails
  // once the line is longer than kLineLimit.
  core::Result<bool> collect_line(std::string_view& piece);

  Mode mode_;
  std::uint64_t left_ = 0;  // Length: bytes expected; Data/DataEnd: bytes left
  Chunk chunk_ = Chunk::SizeLine;
  std::string line_;
  bool done_ = false;
  bool overran_ = false;
  std::string beyond_;
  void note_beyond(std::string_view rest);
};

struct Request {
  std::string base;  // "http://host[:port][/base/path]"
  std::string method;
  std::string path;  // with its query
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> body;
  std::chrono::milliseconds idle_limit{45'000};
};

struct Hooks {
  std::function<bool()> should_stop;             // asked before every receive
  std::function<void(std::uint16_t)> on_head;    // once, before any body
  Sink on_body;                                  // body bytes of a 2xx answer
};

// Ends every request in flight over a plain connection or the HTTP client library, and fails
// every later one at once: for a program that is quitting, whose answers nobody would read and
// whose threads it would otherwise wait for until their time-outs. It cannot be undone.
void abandon_calls();
bool abandoned();

class Pool;

// The body of a refused answer is collected whole into `Refused`. One call, one connection, closed before the call returns: the request says "Connection: close",
// so a stream's connection never carries another request.
core::Result<StreamOutcome> read_stream(const Request& request, const Hooks& hooks);

// Open connections of whole-answer requests that have finished their answer, kept for the next
// request to the same "host:port". A connection is held by one request at a time; one that the
// host has closed, that has bytes nobody asked for, or that has been idle for kIdleLimit is
// dropped instead of being handed out. Thread-safe.
class Pool {
 public:
  // As many as the background work asks of one host at once (a worker a core, each of the
  // views' refresh loops with one read on its way): when every list is asked again together, as
  // a flood of change events has them, the answers go over kept connections, not new ones.
  static constexpr std::size_t kPerRoute = 32;
  static constexpr std::chrono::seconds kIdleLimit{30};

  Pool() = default;
  ~Pool();
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  // An idle connection to `target` that still looks open, or -1; the caller owns it.
  int take(const std::string& target);
  // Keeps `fd` for the next request to `target` (closes it when the route already keeps
  // kPerRoute).
  void give_back(const std::string& target, int fd);
  // Connections opened for requests through this pool.
  std::uint64_t connects() const;
  void count_connect();

 private:
  struct Idle {
    int fd;
    std::chrono::steady_clock::time_point since;
  };
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::vector<Idle>> idle_;
  std::uint64_t connects_ = 0;
};

// A whole answer of any status for an "http://" address: the same answers the HTTP client
// library gives, without loading it (nor its TLS stack). Without a pool it is asked over a fresh
// connection that closes with the answer; with one, over a kept connection to the same route
// when there is one, and the connection is kept again after a whole answer unless the host
// says "Connection: close" or sent more bytes than the answer (a body longer than its stated
// length, an answer nobody asked for). A read (GET, HEAD) that finds its kept connection closed
// by the host before any of the answer, or whose answer there has more bytes behind it, is asked
// once more over a fresh connection; one whose body went to its sink already fails instead, as
// an answer that could not be read, when what follows it begins another answer. Fails on a
// transport error, when nothing connects within `connect_timeout`, when the whole exchange takes
// longer than `timeout` (zero: no limit), when the connection ends before a stated length or the
// last chunk, and with http::too_large_text when the body would exceed `body_limit`.
struct Answer {
  std::uint16_t status = 0;
  std::string content_type;  // as http::content_type_of gives it
  std::string body;
};
struct FetchLimits {
  std::chrono::milliseconds connect_timeout{5000};
  std::chrono::milliseconds timeout{45000};
  std::size_t body_limit = 0;
  // When given, a 2xx body goes here piece by piece as it arrives instead of into the answer
  // (`body_limit` still bounds it), and `timeout` counts from the last byte received rather than
  // from the start: a long answer takes as long as it keeps coming.
  const Sink* body_sink = nullptr;
};
core::Result<Answer> fetch(const std::string& url, std::string_view method,
                           const std::vector<std::pair<std::string, std::string>>& headers,
                           const std::optional<std::string>& body, const FetchLimits& limits,
                           Pool* pool = nullptr);

// The request head exactly as sent, and where it goes; for tests and for read_stream itself.
struct Prepared {
  std::string authority;
  std::string connect_target;  // host:port
  std::string head;
};
core::Result<Prepared> prepare(const Request& request);

}  // namespace remote::http_stream
