#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <variant>

#include "core/channel.hpp"
#include "core/clock.hpp"
#include "core/error.hpp"
#include "records/hosts.hpp"
#include "remote/event_stream.hpp"
#include "remote/http.hpp"
#include "remote/registry.hpp"
#include "remote/relay.hpp"

// The connection to one host: its record, the way it is reached (route), the health of the
// recent requests and whether the host has refused this device. Every host call goes through it.
namespace remote::connection {

using records::Host;
using records::ServerInfo;

struct Direct {
  std::string base;  // "http://…" or "https://…"; request paths are appended
};
struct Relay {
  relay::RelaySession session;
};
using Route = std::variant<std::monostate, Direct, Relay>;

struct HostResponse {
  std::uint16_t status = 0;
  std::string content_type;
  std::string body;
  bool operator==(const HostResponse&) const = default;
};

struct ConnectionHealth {
  std::optional<core::Instant> last_success;
  std::optional<core::Instant> next_probe;
  std::unordered_map<std::uint64_t, core::Instant> in_flight;
  std::uint64_t counter = 0;
  std::uint32_t failures = 0;
  bool failing = false;
  // The number of the request last sent as the probe of a stuck host.
  std::optional<std::uint64_t> probe;
  // When the connection last asked the host, on its own, whether it still answers; none while no
  // such check is out.
  std::optional<core::Instant> check_sent;
  // A check went unanswered since the last success: the host is taken for stuck without another
  // check, so a silent host does not look back for a moment each time a check gives up.
  bool check_unanswered = false;

  bool is_stuck(core::Instant now) const;
  // Whether the window should take the host for gone: stuck, unless a check of the host is out and
  // has waited less than any request may before it counts. One request hanging on a route the host
  // never answers says nothing of the host while nothing else is asked; the check tells.
  bool looks_stuck(core::Instant now) const;
  // Stuck only because a request hangs (nothing failed), and no check of the host is out or has
  // gone unanswered since the last success.
  bool wants_check(core::Instant now) const;
  // Whether a GET may go now; when this GET is the probe of a stuck host, sets the next probe and
  // marks the request registered next (numbered `counter`) as the probe. Only a probe still out
  // holds a stuck host's reads back: a request that hangs on a route the host never answers must
  // not keep every other read from reaching a host that answers them.
  bool may_send_get(core::Instant now, double jitter);
};

struct HealthSnapshot {
  std::optional<core::Instant> last_success;
  bool stuck = false;
};

// A fraction in [0, 1) from the wall clock's nanoseconds, for spreading retries.
double jitter_now();
double jitter_from_nanos(std::uint32_t nanos_in_second);
// The pause before trying again after `failures` earlier failures in a row, with `jitter` in
// [0, 1]: between half and all of min(2^failures, 30) seconds (the probes of a stuck host and the
// event thread's reconnections).
core::MonoClock::duration backoff_delay(std::uint32_t failures, double jitter);

// The reads of a connection, shared path by path: at most one read of a path is on its way and
// at most one waits behind it. Every read of the path asked while one is on its way waits for the
// next and takes its answer: the answer on its way may predate what made them ask, the next one
// cannot. So a flood of changes that sends many views to read the same list again sends two
// requests for it at most at a time, however many ask. Thread-safe.
class SharedReads {
 public:
  // The answer of `ask`, or of the next one asked for `key` when one is on its way.
  core::Result<HostResponse> read(const std::string& key, const std::function<core::Result<HostResponse>()>& ask);
  // Reads waiting for another of their path: a test tells by it that a read has joined.
  std::size_t waiting() const;

 private:
  struct Next {
    std::condition_variable done;
    std::optional<core::Result<HostResponse>> outcome;
  };
  struct Path {
    bool on_its_way = false;
    std::shared_ptr<Next> next;      // the read waiting to go, which later reads join
    std::condition_variable turn;    // its asker waits here for the one on its way
    std::optional<core::AppError> unanswered;  // how the last one ended, when the host kept it unanswered
  };
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<Path>> paths_;
  std::size_t waiting_ = 0;
};

class HostConnection : public std::enable_shared_from_this<HostConnection> {
 public:
  // `options` bound every direct request: how long to connect, and how long the host has to
  // answer the whole of it.
  HostConnection(std::optional<std::filesystem::path> hosts_file, Host host, http::Options options = {});

  const std::optional<std::filesystem::path>& hosts_file() const { return hosts_file_; }
  http::Agent& agent() { return agent_; }

 private:
  friend Host current_host(HostConnection&);
  friend core::Result<Route> resolve_route(HostConnection&);
  friend void forget_route(HostConnection&);
  friend HealthSnapshot health(HostConnection&);
  friend core::Result<HostResponse> perform_request(HostConnection&, std::string_view,
                                                    std::string_view, const std::optional<std::string>&,
                                                    const std::optional<std::string>&, std::size_t,
                                                    const http_stream::Sink*);
  friend void note_status(HostConnection&, std::uint16_t);
  friend std::size_t reads_waiting(const HostConnection&);
  friend bool is_unauthorized(const HostConnection&);
  friend void mark_unauthorized(HostConnection&, bool);

  std::optional<std::filesystem::path> hosts_file_;
  http::Agent agent_;
  std::mutex host_mutex_;
  Host host_;
  std::mutex route_mutex_;
  Route route_;
  std::mutex health_mutex_;
  ConnectionHealth health_;
  SharedReads reads_;
  std::atomic<bool> unauthorized_{false};
};

using Connection = std::shared_ptr<HostConnection>;

// A connection to `host` that writes the host's route changes back to the registry's hosts file
// (a registry without a hosts file path writes nothing back), with the default time-outs.
Connection build_api_client(const registry::HostRegistry& registry, Host host);

Host current_host(HostConnection& connection);
bool is_local_host(HostConnection& connection);
// "Bearer <token>", none without a token.
std::optional<std::string> auth_token(HostConnection& connection);
// Never none on success; the reason the host is unreachable otherwise.
core::Result<Route> resolve_route(HostConnection& connection);
void forget_route(HostConnection& connection);

// The last success and whether the host looks stuck. When it is stuck only because a request hangs,
// this also sends one check of the host (GET "/api/server" on a thread of its own, past the gate):
// its answer is an answer like any other, so a host that answers is not shown as gone.
HealthSnapshot health(HostConnection& connection);
// Reads of the connection waiting for another read of their path (SharedReads::waiting).
std::size_t reads_waiting(const HostConnection& connection);
bool is_unauthorized(const HostConnection& connection);
void mark_unauthorized(HostConnection& connection, bool unauthorized);
// 401 from a host other than the local one sets the unauthorized flag, 2xx clears it.
void note_status(HostConnection& connection, std::uint16_t status);

// One request with the health gate, the retry of reads and the health record. A GET without a
// sink is shared with the other reads of the same path and limit (SharedReads). An answer whose
// body is longer than `limit` fails with http::too_large_text and is not asked for again. With a
// `sink`, a 2xx body goes to it as it arrives (over the relay, once it is whole) and the answer's
// body stays empty; a read is not asked again once any of its body has gone to the sink.
core::Result<HostResponse> perform_request(HostConnection& connection, std::string_view method,
                                           std::string_view path,
                                           const std::optional<std::string>& body,
                                           const std::optional<std::string>& content_type,
                                           std::size_t limit = http::kAnswerLimit,
                                           const http_stream::Sink* sink = nullptr);
core::Result<HostResponse> send_with_retry(HostConnection& connection, std::string_view method,
                                           std::string_view path,
                                           const std::optional<std::string>& body,
                                           const std::optional<std::string>& content_type,
                                           std::size_t limit = http::kAnswerLimit,
                                           const http_stream::Sink* sink = nullptr);

// GET "{address}/api/server" within 2 seconds, read as the host's identity.
core::Result<ServerInfo> fetch_server_info(http::Agent& agent, std::string_view address);

// Streamed requests: the answer's body goes to `sink` as it arrives. Finished: the answer ended
// or `should_stop` said so. HostResponse: refused (not 2xx), with the whole body (at most
// http::kRefusalLimit, else the request fails) and the content
// type as the route gives it (empty when the answer named none, except over https, where an
// answer without one is "text/plain").
using StreamResult = std::variant<http_stream::Finished, HostResponse>;
core::Result<StreamResult> stream_request(HostConnection& connection, std::string_view method,
                                          std::string_view path,
                                          const std::optional<std::string>& body,
                                          std::chrono::milliseconds idle_limit,
                                          const std::function<bool()>& should_stop,
                                          const std::function<void(std::string_view)>& sink);
// A streamed GET with a 45-second idle limit; a refusal is "{path} answered {status}".
core::Result<void> send_get(HostConnection& connection, std::string_view path,
                            const std::function<bool()>& should_stop,
                            const std::function<void(std::string_view)>& sink);

// ---- The host's event stream ---------------------------------------------------------------------

// Gets the data text of each complete event of GET "/api/events", on the event thread. The
// root view's handler only sends into channels.
using HostEventHandler = std::function<void(std::string_view data)>;
// Whether nobody listens any more; asked between reads and between attempts.
using EventStreamStop = std::function<bool()>;

// The stop test of the event thread: every channel through which the handler passes events on
// (the wake-up and the event channel) has lost its receiver or was closed.
template <typename... T>
bool event_stream_outlets_closed(const core::Sender<T>&... outlets) {
  return (outlets.is_closed() && ...);
}

// The receiver of the event stream's answer body: hands each received piece to the line reader,
// which gives every event it completes to `on_event`.
void forward_event_chunk(event_stream::EventStreamReader& reader, const HostEventHandler& on_event,
                         std::string_view chunk);

// The event thread's body: keeps GET "/api/events" open through `connection` (45 s idle limit)
// and hands every event to `on_event`. A stream that ends is opened again after 200 ms; a failed
// attempt (no route, a refusal, 45 s of silence) after a growing pause. Returns once `stop` says
// so, without another request.
void run_event_stream(const Connection& connection, const HostEventHandler& on_event, const EventStreamStop& stop);

// Starts `run_event_stream` on a thread of its own named "server-events"; the caller joins or
// detaches the thread it gets.
std::thread start_event_stream(Connection connection, HostEventHandler on_event, EventStreamStop stop);

// The connection report of the hosts settings: every address, then the relay.
records::HostConnectionReport build_connection_report(const Host& host);
// "lan", "public" or "tailscale".
std::string address_kind(std::string_view address);
// The numbers of a lower-cased host name split at every "." (`registry::next_ipv4_octet`), in
// order; none when a piece (an empty one too) does not read as a number from 0 to 255.
std::optional<std::vector<std::uint8_t>> parse_ipv4_octets(std::string_view host);

}  // namespace remote::connection

namespace remote {

// The host's public key: URL-safe Base64 (trailing "=" allowed) of exactly 32 bytes.
core::Result<relay::Key> decode_host_key(std::string_view text);

}  // namespace remote
