#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/error.hpp"
#include "remote/http_stream.hpp"

// The HTTP/1.1 client of direct requests. "http://" addresses are asked over plain connections
// that are kept open between requests, a few to each host route (http_stream::fetch with the
// agent's pool); the others go through the HTTP client library, loaded by the first of them,
// whose connections are reused through a small pool of client handles; a handle is only ever
// used by one request at a time.
namespace remote::http {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct Response {
  std::uint16_t status = 0;
  // The "content-type" value up to its first ";", "text/plain" when the answer has none.
  std::string content_type;
  std::string body;
};

// How much of an answer one request takes into memory, unless the caller says otherwise.
inline constexpr std::size_t kAnswerLimit = std::size_t(32) << 20;
// The body of a refused streamed request (an error text, for the caller to show).
inline constexpr std::size_t kRefusalLimit = std::size_t(1) << 20;

// "the host's answer is larger than {limit}", the limit in MiB when it is a whole number of them.
std::string too_large_text(std::size_t limit);
// That text as the failure of an answer refused for its size (records::is_oversized_answer).
core::AppError too_large_error(std::size_t limit);

struct Options {
  std::chrono::milliseconds connect_timeout{5000};
  std::chrono::milliseconds timeout{45000};  // the whole request
};

class Agent {
 public:
  explicit Agent(Options options = {});
  ~Agent();
  Agent(const Agent&) = delete;
  Agent& operator=(const Agent&) = delete;

  // Any answered status is a response; only transport failures are errors, and an answer whose
  // body would exceed `limit` (too_large_text). `timeout` replaces the agent's whole-request
  // time-out for this request. With a `sink`, a 2xx body goes to it as it arrives (the response's
  // body stays empty) and the time-out is a silence that long.
  core::Result<Response> send(std::string_view method, const std::string& url,
                              const Headers& headers, const std::optional<std::string>& body,
                              std::optional<std::chrono::milliseconds> timeout = std::nullopt,
                              std::size_t limit = kAnswerLimit, const http_stream::Sink* sink = nullptr);

  // A streamed request whose read time-out is `idle_limit` (for https routes). A status below
  // 400 streams the body to the hooks in pieces of at most 8 KiB; 400 and above is refused
  // with the whole body (at most kRefusalLimit of it, else the request fails).
  core::Result<http_stream::StreamOutcome> stream(std::string_view method, const std::string& url,
                                                  const Headers& headers,
                                                  const std::optional<std::string>& body,
                                                  std::chrono::milliseconds idle_limit,
                                                  const http_stream::Hooks& hooks);

  const Options& options() const { return options_; }
  // Plain connections opened so far.
  std::uint64_t plain_connects() const { return plain_.connects(); }
  // The kept plain connections, which streamed requests to the same routes share.
  http_stream::Pool& plain_pool() { return plain_; }

 private:
  void* take_handle();
  void give_back(void* handle);
  // A handle of the pool for one request, given back when the request ends however it ends.
  struct Lease {
    explicit Lease(Agent* a) : agent(a), handle(a->take_handle()) {}
    ~Lease() { agent->give_back(handle); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Agent* agent;
    void* handle;
  };

  Options options_;
  std::mutex mutex_;
  std::vector<void*> idle_;
  http_stream::Pool plain_;
};

// An "http://" address without a user name in it: one asked over the plain connections (a user
// name is left to the HTTP client library, which sends it as credentials).
bool plain_address(std::string_view url);

// "text/html; charset=utf-8" gives "text/html"; no header gives "text/plain".
std::string content_type_of(const char* header);

}  // namespace remote::http
