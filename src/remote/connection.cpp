#include "remote/connection.hpp"
#include "remote/process_log.hpp"

#include <fmt/format.h>

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "core/base64.hpp"
#include "core/text.hpp"
#include "json/json.hpp"
#include "records/unreadable.hpp"
#include "remote/encoding.hpp"
#include "remote/event_stream.hpp"
#include "remote/http_stream.hpp"
#include "remote/registry.hpp"

namespace remote::connection {

namespace {

constexpr std::chrono::seconds kStuckAfter{4};
constexpr std::chrono::seconds kProbeTimeout{2};
constexpr std::chrono::seconds kRelayRequestTimeout{30};
constexpr std::chrono::milliseconds kTick{250};

bool is_success(std::uint16_t status) { return status >= 200 && status <= 299; }

}  // namespace

// ---- Health ----------------------------------------------------------------------------------

bool ConnectionHealth::is_stuck(core::Instant now) const {
  if (failing) return true;
  for (const auto& [id, start] : in_flight) {
    if (last_success && start <= *last_success) continue;
    if (now - start >= kStuckAfter) return true;
  }
  return false;
}

bool ConnectionHealth::looks_stuck(core::Instant now) const {
  if (!is_stuck(now)) return false;
  return !(check_sent && now - *check_sent < kStuckAfter);
}

bool ConnectionHealth::wants_check(core::Instant now) const {
  return !failing && !check_sent && !check_unanswered && is_stuck(now);
}

bool ConnectionHealth::may_send_get(core::Instant now, double jitter) {
  if (!looks_stuck(now)) return true;
  // One probe at a time; but a host that answers (it is not failing) whose probe itself hangs has
  // put it on a route that never answers: the next read at the probe's time probes instead, so
  // one stuck route does not hold every read back for good.
  if (probe) {
    const auto out = in_flight.find(*probe);
    if (out != in_flight.end() && (failing || now - out->second < kStuckAfter)) return false;
  }
  if (next_probe && now < *next_probe) return false;
  next_probe = now + backoff_delay(failures, jitter);
  probe = counter;
  return true;
}

core::MonoClock::duration backoff_delay(std::uint32_t failures, double jitter) {
  const double d = std::min(30.0, static_cast<double>(std::uint64_t(1) << std::min<std::uint32_t>(failures, 16)));
  const double delay = d * 0.5 + d * 0.5 * std::clamp(jitter, 0.0, 1.0);
  return std::chrono::duration_cast<core::MonoClock::duration>(std::chrono::duration<double>(delay));
}

double jitter_from_nanos(std::uint32_t n) {
  const std::uint64_t mixed = (std::uint64_t(n) * 2654435761ULL) % (std::uint64_t(1) << 32);
  return static_cast<double>(mixed % 1'000'000) / 1'000'000.0;
}

double jitter_now() {
  const auto since = core::wall_now().time_since_epoch();
  if (since.count() < 0) return jitter_from_nanos(0);
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() % 1'000'000'000;
  return jitter_from_nanos(static_cast<std::uint32_t>(nanos));
}

// ---- The connection ----------------------------------------------------------------------------

HostConnection::HostConnection(std::optional<std::filesystem::path> hosts_file, Host host, http::Options options)
    : hosts_file_(std::move(hosts_file)), agent_(options), host_(std::move(host)) {}

Connection build_api_client(const registry::HostRegistry& registry, Host host) {
  std::optional<std::filesystem::path> hosts_file;
  if (!registry.hosts_file.empty()) hosts_file = registry.hosts_file;
  return std::make_shared<HostConnection>(std::move(hosts_file), std::move(host));
}

Host current_host(HostConnection& c) {
  std::lock_guard lock(c.host_mutex_);
  return c.host_;
}

std::optional<std::string> process_log_url(HostConnection& connection, std::string_view id) {
  return host_process_log_url(current_host(connection), id);
}

std::optional<std::string> host_process_log_url(const Host& host, std::string_view id) {
  std::string base;
  if (host.last_url) base = *host.last_url;
  else if (!host.urls.empty()) base = host.urls.front();
  else return std::nullopt;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return fmt::format("{}/processes?log={}", base, id);
}

bool is_local_host(HostConnection& c) { return current_host(c).id == "local"; }

std::optional<std::string> auth_token(HostConnection& c) {
  const Host h = current_host(c);
  if (!h.token) return std::nullopt;
  return "Bearer " + *h.token;
}

bool is_unauthorized(const HostConnection& c) { return c.unauthorized_.load(); }
void mark_unauthorized(HostConnection& c, bool value) { c.unauthorized_.exchange(value); }

void note_status(HostConnection& c, std::uint16_t status) {
  if (is_local_host(c)) return;
  if (status == 401) c.unauthorized_.exchange(true);
  if (is_success(status)) c.unauthorized_.exchange(false);
}

namespace {
core::Result<HostResponse> perform_one(HostConnection& c, std::string_view method, std::string_view path,
                                       const std::optional<std::string>& body,
                                       const std::optional<std::string>& content_type, std::size_t limit,
                                       const http_stream::Sink* sink, ConnectionHealth& health,
                                       std::mutex& health_mutex, bool gated = true);
}  // namespace

HealthSnapshot health(HostConnection& c) {
  HealthSnapshot snapshot;
  std::shared_ptr<HostConnection> to_check;
  {
    std::lock_guard lock(c.health_mutex_);
    const auto now = core::now();
    if (c.health_.wants_check(now)) {
      to_check = c.weak_from_this().lock();
      if (to_check) c.health_.check_sent = now;
    }
    snapshot = {c.health_.last_success, c.health_.looks_stuck(now)};
  }
  if (to_check) {
    // Off the caller's thread: the snapshot never waits on the host.
    // It asks for the host's description, counted like any request: an answer shows the host is
    // there (the request that hangs no longer counts); none within the stuck time shows it is not.
    std::thread([to_check] {
      pthread_setname_np(pthread_self(), "host-check");
      const auto checked = perform_one(*to_check, "GET", "/api/server", std::nullopt, std::nullopt, http::kAnswerLimit,
                                       nullptr, to_check->health_, to_check->health_mutex_, false);
      std::lock_guard lock(to_check->health_mutex_);
      to_check->health_.check_sent.reset();
      if (!checked && !records::is_unreadable_answer(checked.error())) to_check->health_.check_unanswered = true;
    }).detach();
  }
  return snapshot;
}

namespace {

// The body of the server description, handed byte by byte from the thread that receives it to
// the record reader, which reads it as it arrives. The reader gives up at the probe's deadline,
// and the receiving side stops at its next read once the reader needs no more.
class ServerInfoBody final : public json::ByteStream {
 public:
  explicit ServerInfoBody(core::Instant deadline) : deadline_(deadline) {}

  void push(std::string_view piece) {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    bytes_.append(piece);
    ready_.notify_one();
  }
  void finish() {
    std::lock_guard lock(mutex_);
    ended_ = true;
    ready_.notify_one();
  }
  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  bool closed() {
    std::lock_guard lock(mutex_);
    return closed_ || core::now() >= deadline_;
  }
  bool timed_out() {
    std::lock_guard lock(mutex_);
    return timed_out_;
  }

  std::expected<std::optional<std::uint8_t>, std::string> next_byte() override {
    std::unique_lock lock(mutex_);
    if (at_ == bytes_.size()) {
      bytes_.clear();
      at_ = 0;
    }
    if (!ready_.wait_until(lock, deadline_, [&] { return at_ < bytes_.size() || ended_; })) {
      timed_out_ = closed_ = true;
      return std::unexpected(std::string("no answer in time"));
    }
    if (at_ < bytes_.size()) return std::optional<std::uint8_t>(static_cast<std::uint8_t>(bytes_[at_++]));
    return std::optional<std::uint8_t>{};
  }

 private:
  const core::Instant deadline_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::string bytes_;
  std::size_t at_ = 0;
  bool ended_ = false;
  bool closed_ = false;
  bool timed_out_ = false;
};

}  // namespace

core::Result<ServerInfo> fetch_server_info(http::Agent& agent, std::string_view address) {
  ServerInfoBody body(core::now() + kProbeTimeout);
  std::optional<std::uint16_t> status;
  core::Result<http_stream::StreamOutcome> outcome = http_stream::Finished{};
  std::thread receiver([&] {
    const http_stream::Hooks hooks{[&] { return body.closed(); }, [&](std::uint16_t s) { status = s; },
                                   [&](std::string_view piece) { body.push(piece); }};
    const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(kProbeTimeout);
    if (http::plain_address(address)) {
      http_stream::Request r;
      r.base = std::string(address);
      r.method = "GET";
      r.path = "/api/server";
      r.idle_limit = idle;
      outcome = http_stream::read_stream(r, hooks);
    } else {
      outcome = agent.stream("GET", fmt::format("{}/api/server", address), {}, std::nullopt, idle, hooks);
    }
    body.finish();
  });
  auto info = json::read_stream<ServerInfo>(body);
  body.close();
  receiver.join();
  if (body.timed_out()) {
    return core::fail(records::unanswered_within(std::chrono::milliseconds(kProbeTimeout)));
  }
  if (!outcome) return std::unexpected(outcome.error());
  if (const auto* refused = std::get_if<http_stream::Refused>(&*outcome))
    return core::fail(fmt::format("the server answered {}", refused->status));
  if (status && !is_success(*status)) return core::fail(fmt::format("the server answered {}", *status));
  if (!info) return core::fail(info.error().text());
  return std::move(*info);
}


core::Result<Route> resolve_route(HostConnection& c) {
  std::lock_guard route_lock(c.route_mutex_);
  if (auto* r = std::get_if<Relay>(&c.route_); r && r->session.is_closed()) c.route_ = std::monostate{};
  if (!std::holds_alternative<std::monostate>(c.route_)) return c.route_;

  const Host host = current_host(c);
  auto store = [&](Route route) {
    c.route_ = route;
    return route;
  };
  if (host.id == "local") {
    return store(Direct{host.urls.empty() ? std::string(records::kDefaultLocalUrl) : host.urls.front()});
  }
  if (auto via = host.via_url()) return store(Direct{*via});

  std::vector<std::string> attempts;
  for (const auto& address : host.collect_urls()) {
    auto info = fetch_server_info(c.agent_, address);
    if (!info) {
      attempts.push_back(fmt::format("{}: {}", address, info.error().message()));
      continue;
    }
    if (!host.id.empty() && host.id != info->id) {
      attempts.push_back(fmt::format("{} is another host", address));
      continue;
    }
    std::optional<Host> changed;
    std::string old_key;
    {
      std::lock_guard host_lock(c.host_mutex_);
      Host& own = c.host_;
      old_key = own.key();
      if (!(own.last_url == address && !own.id.empty())) {
        if (own.id.empty()) {
          own.id = info->id;
          own.name = info->name;
          own.public_key = info->public_key;
          own.relay_url = info->relay ? std::optional<std::string>(info->relay->url) : std::nullopt;
        }
        own.last_url = address;
        changed = own;
      }
    }
    if (changed && c.hosts_file_) (void)registry::replace_host(*c.hosts_file_, old_key, *changed);
    return store(Direct{address});
  }

  if (host.relay_url && host.public_key && !host.id.empty() && host.id != "local") {
    auto key = decode_host_key(*host.public_key);
    if (!key) return std::unexpected(key.error());
    auto session = relay::connect(*host.relay_url, host.id, *key);
    if (session) return store(Relay{std::move(*session)});
    attempts.push_back(fmt::format("relay: {}", session.error().message()));
  }
  return core::fail(fmt::format("{} is unreachable ({})", host.name, core::join(attempts, "; ")));
}

void forget_route(HostConnection& c) {
  std::lock_guard lock(c.route_mutex_);
  c.route_ = std::monostate{};
}

// ---- Requests ----------------------------------------------------------------------------------

core::Result<HostResponse> send_with_retry(HostConnection& c, std::string_view method, std::string_view path,
                                           const std::optional<std::string>& body,
                                           const std::optional<std::string>& content_type, std::size_t limit,
                                           const http_stream::Sink* sink) {
  // Paths (some of them named by the host) are appended to the route's address: one that does
  // not start with "/" could change the address itself ("@elsewhere/").
  if (!path.starts_with('/')) return core::fail(fmt::format("a request path must start with \"/\": {}", path));
  const int attempts = method == "GET" ? 2 : 1;
  core::AppError last;
  bool sunk = false;
  const http_stream::Sink counted = [&](std::string_view piece) {
    sunk = true;
    (*sink)(piece);
  };
  const http_stream::Sink* to = sink ? &counted : nullptr;
  for (int i = 0; i < attempts && !sunk; ++i) {
    auto route = resolve_route(c);
    if (!route) return std::unexpected(route.error());
    core::Result<HostResponse> outcome = core::fail("no route");
    const auto token = auth_token(c);
    if (auto* r = std::get_if<Relay>(&*route)) {
      tunnel::HeaderMap headers;
      if (token) headers["authorization"] = *token;
      if (content_type) headers["content-type"] = *content_type;
      auto answer = relay::request(r->session, method, path, headers, body, kRelayRequestTimeout, limit);
      if (answer && to && is_success(answer->status)) {
        (*to)(answer->body);
        answer->body.clear();
      }
      if (answer)
        outcome = HostResponse{answer->status, std::move(answer->content_type), std::move(answer->body)};
      else
        outcome = std::unexpected(answer.error());
    } else {
      const auto& base = std::get<Direct>(*route).base;
      http::Headers headers;
      if (token) headers.emplace_back("authorization", *token);
      if (content_type) headers.emplace_back("content-type", *content_type);
      auto answer = c.agent().send(method, base + std::string(path), headers, body, std::nullopt, limit, to);
      if (answer)
        outcome = HostResponse{answer->status, std::move(answer->content_type), std::move(answer->body)};
      else
        outcome = std::unexpected(answer.error());
    }
    if (outcome) {
      note_status(c, outcome->status);
      return outcome;
    }
    // The route works (the host answered there, too much or cut short); asking again would only
    // bring the same answer. So does a host that took the request and kept it until its time was
    // up: asking again only doubles the wait before the page can say so.
    if (records::is_unreadable_answer(outcome.error()) || records::is_unanswered_in_time(outcome.error()))
      return outcome;
    forget_route(c);
    last = outcome.error();
  }
  return std::unexpected(last);
}

namespace {

// One request through the health gate, without the sharing of reads.
core::Result<HostResponse> perform_one(HostConnection& c, std::string_view method, std::string_view path,
                                       const std::optional<std::string>& body,
                                       const std::optional<std::string>& content_type, std::size_t limit,
                                       const http_stream::Sink* sink, ConnectionHealth& health,
                                       std::mutex& health_mutex, bool gated) {
  std::uint64_t number = 0;
  core::Instant sent_at{};
  bool refused = false;
  bool failing = false;
  {
    // The gate and the registration under one lock: a probe let through is the request numbered
    // next.
    std::lock_guard lock(health_mutex);
    refused = gated && method == "GET" && !health.may_send_get(core::now(), jitter_now());
    failing = health.failing;
    if (!refused) {
      number = health.counter++;
      sent_at = core::now();
      health.in_flight[number] = sent_at;
    }
  }
  if (refused) {
    std::string text = fmt::format("{} is not answering", current_host(c).name);
    // Held back behind a request the host took and keeps: it is there, only not answering in
    // time. One whose last request failed outright may be gone.
    if (!failing) return core::fail(records::unanswered_in_time(std::move(text)));
    return core::fail(std::move(text));
  }
  auto outcome = send_with_retry(c, method, path, body, content_type, limit, sink);
  // A host reached through a hub: the hub's gateway answer says that it could not reach the host
  // behind it, which is gone as surely as one that answers nothing; counted as an answer, the
  // window would go on as if the host were there, with no word that it is not.
  const bool hub_lost_host =
      outcome && (outcome->status == 502 || outcome->status == 504) && current_host(c).via_url().has_value();
  {
    std::lock_guard lock(health_mutex);
    health.in_flight.erase(number);
    // A host that answered, however badly, is up: what it sent is the failure, not its absence.
    if ((outcome && !hub_lost_host) || (!outcome && records::is_unreadable_answer(outcome.error()))) {
      health.last_success = core::now();
      health.check_unanswered = false;
      health.failing = false;
      health.failures = 0;
      health.next_probe.reset();
    } else if (!outcome && records::is_unanswered_in_time(outcome.error())) {
      // The host took the request and kept it: while it hung the in-flight rule saw it; once its
      // time is up it says nothing of the host's other routes, which may answer at once.
    } else if (health.last_success && sent_at <= *health.last_success) {
      // The host answered another request after this one went out: this one's end (a connection
      // the host closed while it held the request, say) says nothing of a host gone away, and
      // holding reads back for it would leave every list stale until the next probe.
    } else {
      health.failing = true;
      if (health.failures != UINT32_MAX) ++health.failures;
    }
  }
  return outcome;
}

}  // namespace

core::Result<HostResponse> perform_request(HostConnection& c, std::string_view method, std::string_view path,
                                           const std::optional<std::string>& body,
                                           const std::optional<std::string>& content_type,
                                           std::size_t limit, const http_stream::Sink* sink) {
  // Refused before the health gate: a bad path says nothing about the host.
  if (!path.starts_with('/')) return core::fail(fmt::format("a request path must start with \"/\": {}", path));
  const auto one = [&] { return perform_one(c, method, path, body, content_type, limit, sink, c.health_, c.health_mutex_); };
  // A read whose body goes to a sink is the caller's own.
  if (method != "GET" || sink) return one();
  return c.reads_.read(fmt::format("{} {}", limit, path), one);
}

std::size_t reads_waiting(const HostConnection& c) { return c.reads_.waiting(); }

// ---- Shared reads ------------------------------------------------------------------------------

core::Result<HostResponse> SharedReads::read(const std::string& key,
                                            const std::function<core::Result<HostResponse>()>& ask) {
  std::unique_lock lock(mutex_);
  auto& slot = paths_[key];
  if (!slot) slot = std::make_shared<Path>();
  const std::shared_ptr<Path> path = slot;
  // Ends this read's turn on the path: the waiting read (if any) goes next; a path with nothing
  // on its way and nothing waiting is forgotten.
  const auto end_turn = [&](const core::Result<HostResponse>& outcome) {
    path->on_its_way = false;
    // A read the host kept unanswered until its time-out: the one waiting behind it takes that
    // answer rather than waiting as long again.
    path->unanswered.reset();
    if (!outcome && records::is_unanswered_in_time(outcome.error())) path->unanswered = outcome.error();
    if (path->next) path->turn.notify_all();
    else paths_.erase(key);
  };
  // One waiting to go (it has not been asked yet): its answer is as new as this read needs.
  if (path->next) {
    const std::shared_ptr<Next> next = path->next;
    ++waiting_;
    next->done.wait(lock, [&] { return next->outcome.has_value(); });
    --waiting_;
    return *next->outcome;
  }
  if (!path->on_its_way) {
    path->on_its_way = true;
    lock.unlock();
    auto outcome = ask();
    lock.lock();
    end_turn(outcome);
    return outcome;
  }
  // One on its way: its answer may predate what made this read ask, so this one is asked next,
  // for every read of the path that comes meanwhile.
  const auto next = std::make_shared<Next>();
  path->next = next;
  ++waiting_;
  path->turn.wait(lock, [&] { return !path->on_its_way; });
  --waiting_;
  path->next.reset();
  path->on_its_way = true;
  const std::optional<core::AppError> unanswered = std::exchange(path->unanswered, std::nullopt);
  lock.unlock();
  core::Result<HostResponse> outcome = unanswered ? core::Result<HostResponse>(std::unexpected(*unanswered)) : ask();
  lock.lock();
  next->outcome = outcome;
  next->done.notify_all();
  end_turn(outcome);
  return outcome;
}

std::size_t SharedReads::waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

// ---- Streamed requests ------------------------------------------------------------------------

core::Result<StreamResult> stream_request(HostConnection& c, std::string_view method, std::string_view path,
                                          const std::optional<std::string>& body,
                                          std::chrono::milliseconds idle_limit,
                                          const std::function<bool()>& should_stop,
                                          const std::function<void(std::string_view)>& sink) {
  if (!path.starts_with('/')) return core::fail(fmt::format("a request path must start with \"/\": {}", path));
  auto route = resolve_route(c);
  if (!route) return std::unexpected(route.error());
  const auto token = auth_token(c);
  auto finish = [&](core::Result<StreamResult> r) {
    if (!r) forget_route(c);
    else if (auto* refused = std::get_if<HostResponse>(&*r)) note_status(c, refused->status);
    return r;
  };

  if (auto* relay_route = std::get_if<Relay>(&*route)) {
    tunnel::HeaderMap headers{{"accept", "text/event-stream"}};
    if (token) headers["authorization"] = *token;
    if (body) headers["content-type"] = "application/json";
    auto response = relay::send_request(relay_route->session, method, path, headers, body);
    if (!response) return finish(std::unexpected(response.error()));
    std::optional<HostResponse> collecting;
    std::chrono::milliseconds idle{0};
    for (;;) {
      if (should_stop && should_stop()) return finish(http_stream::Finished{});
      auto event = response->next(kTick);
      if (!event) {
        if (relay_route->session.is_closed()) return finish(core::fail(std::string(relay::kClosedText)));
        idle += kTick;
        if (idle >= idle_limit) return finish(core::fail("the host stopped answering"));
        continue;
      }
      idle = std::chrono::milliseconds(0);
      if (auto* head = std::get_if<relay::ResponseEvent::Head>(&event->event)) {
        note_status(c, head->status);
        if (is_success(head->status)) {
          if (sink) sink(head->body);
          if (!head->stream) return finish(http_stream::Finished{});
        } else if (!head->stream) {
          return finish(HostResponse{head->status, head->content_type, head->body});
        } else {
          collecting = HostResponse{head->status, head->content_type, head->body};
        }
      } else if (auto* chunk = std::get_if<relay::ResponseEvent::Chunk>(&event->event)) {
        if (collecting) {
          if (chunk->bytes.size() > http::kRefusalLimit - std::min(http::kRefusalLimit, collecting->body.size()))
            return finish(core::fail(http::too_large_error(http::kRefusalLimit)));
          collecting->body += chunk->bytes;
        } else if (sink)
          sink(chunk->bytes);
      } else {
        auto& end = std::get<relay::ResponseEvent::End>(event->event);
        if (end.error) return finish(core::fail(*end.error));
        if (collecting) return finish(std::move(*collecting));
        return finish(http_stream::Finished{});
      }
    }
  }

  // Both direct transports take the same headers and hooks and refuse the same way; each fills
  // in the content type of a refusal as its own reader does.
  const std::string& base = std::get<Direct>(*route).base;
  http::Headers headers{{"accept", "text/event-stream"}};
  if (token) headers.emplace_back("authorization", *token);
  if (body) headers.emplace_back("content-type", "application/json");
  const http_stream::Hooks hooks{should_stop, [&c](std::uint16_t s) { note_status(c, s); }, sink};
  core::Result<http_stream::StreamOutcome> outcome = http_stream::Finished{};
  // An address with a user name in it goes through the library like an https one, which sends the
  // name and password as credentials; the plain reader would take them for part of the host name.
  if (http::plain_address(base)) {
    http_stream::Request r;
    r.base = base;
    r.method = std::string(method);
    r.path = std::string(path);
    r.headers = std::move(headers);
    r.body = body;
    r.idle_limit = idle_limit;
    outcome = http_stream::read_stream(r, hooks);
  } else {
    // An agent of its own: connect within 5 s, then no byte for the idle limit ends the stream.
    http::Agent agent(http::Options{std::chrono::seconds(5), idle_limit});
    outcome = agent.stream(method, base + std::string(path), headers, body, idle_limit, hooks);
  }
  if (!outcome) return finish(std::unexpected(outcome.error()));
  if (auto* refused = std::get_if<http_stream::Refused>(&*outcome))
    return finish(HostResponse{refused->status, std::move(refused->content_type), std::move(refused->body)});
  return finish(http_stream::Finished{});
}

core::Result<void> send_get(HostConnection& c, std::string_view path, const std::function<bool()>& should_stop,
                            const std::function<void(std::string_view)>& sink) {
  auto r = stream_request(c, "GET", path, std::nullopt, std::chrono::seconds(45), should_stop, sink);
  if (!r) return std::unexpected(r.error());
  if (auto* refused = std::get_if<HostResponse>(&*r)) return core::fail(fmt::format("{} answered {}", path, refused->status));
  return {};
}

// ---- The host's event stream ---------------------------------------------------------------------

namespace {

constexpr std::chrono::seconds kEventIdleLimit{45};
constexpr std::chrono::milliseconds kReconnectAfterEnd{200};

// Sleeps `pause` in short steps; false as soon as `stop` says so.
bool pause_unless_stopped(core::MonoClock::duration pause, const EventStreamStop& stop) {
  const auto until = core::now() + pause;
  for (auto now = core::now(); now < until; now = core::now()) {
    if (stop()) return false;
    std::this_thread::sleep_for(std::min<core::MonoClock::duration>(until - now, kTick));
  }
  return !stop();
}

}  // namespace

void forward_event_chunk(event_stream::EventStreamReader& reader, const HostEventHandler& on_event,
                         std::string_view chunk) {
  strings::write_text_by_lines(reader, chunk, on_event);
}

void run_event_stream(const Connection& connection, const HostEventHandler& on_event, const EventStreamStop& stop) {
  std::uint32_t failures = 0;
  while (!stop()) {
    // A new attempt starts a new reader: a line or event cut off by the last drop is lost.
    event_stream::EventStreamReader reader;
    const std::function<void(std::string_view)> sink = [&](std::string_view chunk) {
      forward_event_chunk(reader, on_event, chunk);
    };
    auto outcome = stream_request(*connection, "GET", "/api/events", std::nullopt, kEventIdleLimit, stop, sink);
    const bool failed = !outcome || std::holds_alternative<HostResponse>(*outcome);
    if (stop()) return;
    // Failures are not shown anywhere: they only lengthen the pause before the next attempt.
    if (failed) {
      const auto pause = backoff_delay(failures, jitter_now());
      if (failures != UINT32_MAX) ++failures;
      if (!pause_unless_stopped(pause, stop)) return;
    } else {
      failures = 0;
      if (!pause_unless_stopped(kReconnectAfterEnd, stop)) return;
    }
  }
}

std::thread start_event_stream(Connection connection, HostEventHandler on_event, EventStreamStop stop) {
  return std::thread([connection = std::move(connection), on_event = std::move(on_event), stop = std::move(stop)] {
    pthread_setname_np(pthread_self(), "server-events");
    run_event_stream(connection, on_event, stop);
  });
}

// ---- The connection report ---------------------------------------------------------------------

std::optional<std::vector<std::uint8_t>> parse_ipv4_octets(std::string_view host) {
  registry::Ipv4Pieces walk;
  for (std::string_view piece : core::split(host, '.')) walk.pieces.push_back(piece);
  std::vector<std::uint8_t> out;
  while (auto octet = registry::next_ipv4_octet(walk)) out.push_back(*octet);
  // The walk skips a piece that is no number: one skipped and the host is no dotted address.
  if (out.size() != walk.pieces.size()) return std::nullopt;
  return out;
}

std::string address_kind(std::string_view address) {
  std::string_view host = address;
  if (auto at = host.find("://"); at != std::string_view::npos) {
    host = host.substr(at + 3);
    if (auto next = host.find("://"); next != std::string_view::npos) host = host.substr(0, next);
  }
  host = host.substr(0, host.find_first_of(":/"));
  const std::string h = core::to_lower_ascii(host);
  if (h.ends_with(".ts.net")) return "tailscale";
  // An IPv4 address: exactly three dots and four plain decimal numbers. The number reader takes a
  // sign before a number; an address written with one is a name, not an address.
  const bool only_digits_and_dots = h.find_first_not_of("0123456789.") == std::string::npos;
  if (const auto ip = only_digits_and_dots && std::ranges::count(h, '.') == 3 ? parse_ipv4_octets(h) : std::nullopt;
      ip && ip->size() == 4) {
    const int a = (*ip)[0], b = (*ip)[1];
    if (a == 100 && b >= 64 && b <= 127) return "tailscale";
    if (a == 10 || a == 127 || (a == 169 && b == 254) || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168))
      return "lan";
    return "public";
  }
  if (h == "localhost" || h.ends_with(".local") || h.ends_with(".lan") || h.empty() ||
      h.find('.') == std::string::npos)
    return "lan";
  return "public";
}

}  // namespace remote::connection

std::vector<records::HostPathReport> records::HostConnectionReport::check_addresses(
    const Host& host, const std::vector<std::string>& addresses) {
  using remote::connection::address_kind;
  std::vector<HostPathReport> paths;
  // Each probe keeps its own two seconds (`fetch_server_info`) within the client's five.
  remote::http::Agent agent(remote::http::Options{std::chrono::seconds(5), std::chrono::seconds(5)});
  for (const auto& address : addresses) {
    const auto start = core::now();
    const std::string kind = address_kind(address);
    auto info = remote::connection::fetch_server_info(agent, address);
    if (!info) {
      paths.push_back(HostPathReport::failed(
          kind, address, start, fmt::format("{} did not answer ({}).", address, info.error().message()),
          "Check that the host is on, reachable on this network, and that vasdel listens on that address."));
    } else if (!host.id.empty() && info->id != host.id) {
      paths.push_back(HostPathReport::failed(
          kind, address, start, fmt::format("{} is another vasdel host, not the one this was paired with.", address),
          "Pair this host again if it was reinstalled."));
    } else {
      paths.push_back(HostPathReport::ok(kind, address, start));
    }
  }
  return paths;
}

namespace remote::connection {

records::HostConnectionReport build_connection_report(const Host& host) {
  using records::HostPathReport;
  records::HostConnectionReport report;
  report.paths = records::HostConnectionReport::check_addresses(host, host.collect_urls());
  std::optional<relay::Key> key;
  if (host.public_key)
    if (auto k = decode_host_key(*host.public_key)) key = *k;
  if (key && host.relay_url && !host.id.empty() && host.id != "local" && !host.via) {
    // The relay address as the host holds it, as the other outcomes show it.
    const std::string& target = *host.relay_url;
    const auto start = core::now();
    auto session = relay::connect(*host.relay_url, host.id, *key);
    if (session)
      report.paths.push_back(HostPathReport::ok("relay", target, start));
    else
      report.paths.push_back(HostPathReport::failed(
          "relay", target, start, session.error().message() + ".",
          "Check the relay address and that the relay is running, and that vasdel runs on the host."));
  } else {
    report.paths.push_back(HostPathReport{"relay", host.relay_url, "not-set-up", std::nullopt, std::nullopt});
  }
  return report;
}

}  // namespace remote::connection

namespace remote {

core::Result<relay::Key> decode_host_key(std::string_view text) {
  const std::string_view trimmed = trim_trailing(core::trim(text), '=');
  auto bytes = core::base64_decode(trimmed, core::Base64::UrlNoPadding);
  if (!bytes) return std::unexpected(bytes.error());
  if (bytes->size() != 32) return core::fail("a host key is 32 bytes");
  relay::Key key{};
  std::memcpy(key.data(), bytes->data(), 32);
  return key;
}

}  // namespace remote

namespace remote::registry {

std::optional<std::uint8_t> next_ipv4_octet(Ipv4Pieces& walk) {
  while (walk.position < walk.pieces.size()) {
    std::string_view piece = walk.pieces[walk.position++];
    if (piece.starts_with('+')) piece.remove_prefix(1);
    if (piece.empty() || piece.find_first_not_of("0123456789") != std::string_view::npos) continue;
    unsigned value = 0;
    bool fits = true;
    for (char c : piece) {
      value = value * 10 + static_cast<unsigned>(c - '0');
      if (value > 255) {
        fits = false;
        break;
      }
    }
    if (fits) return static_cast<std::uint8_t>(value);
  }
  return std::nullopt;
}

}  // namespace remote::registry
