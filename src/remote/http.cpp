#include "remote/http.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/text.hpp"
#include "records/unreadable.hpp"
#include "remote/curl_calls.hpp"

namespace remote::http {

namespace {

constexpr std::size_t kPiece = 8192;
// Handles kept, each with its connections: as many as plain routes keep (http_stream::Pool), so
// that a burst of reads of every list finds its connections open on https routes too.
constexpr std::size_t kPoolMax = http_stream::Pool::kPerRoute;

using curl::lib;

struct HeaderList {
  curl_slist* list = nullptr;
  ~HeaderList() {
    if (list != nullptr) lib().slist_free_all(list);
  }
  void add(const std::string& line) { list = lib().slist_append(list, line.c_str()); }
};

struct Collector {
  std::string* body;
  std::size_t limit;
  CURL* h = nullptr;
  const http_stream::Sink* sink = nullptr;
  std::size_t taken = 0;
  bool over = false;
};

size_t collect_body(char* data, size_t size, size_t count, void* user) {
  auto* c = static_cast<Collector*>(user);
  const std::size_t n = size * count;
  long status = 0;
  if (c->sink) lib().easy_getinfo(c->h, CURLINFO_RESPONSE_CODE, &status);
  const bool to_sink = c->sink && status >= 200 && status <= 299;
  // A refusal that comes instead of a body for the sink is kept only as far as an error text goes.
  if (c->sink && !to_sink) c->limit = std::min(c->limit, kRefusalLimit);
  if (n > c->limit - std::min(c->limit, c->taken)) {
    c->over = true;
    return 0;  // aborts the transfer
  }
  c->taken += n;
  if (to_sink) (*c->sink)(std::string_view(data, n));
  else c->body->append(data, n);
  return n;
}

// Sets up the parts every request shares; the caller adds how the body is read.
void prepare(CURL* h, std::string_view method, const std::string& url, const Headers& headers,
             const std::optional<std::string>& body, HeaderList& list, char* errbuf) {
  lib().easy_setopt(h, CURLOPT_URL, url.c_str());
  // Host addresses come from outside: whatever they say, only the web's two protocols are
  // spoken, also after a redirect (none is followed today).
  lib().easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  lib().easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  lib().easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  lib().easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
  lib().easy_setopt(h, CURLOPT_TCP_NODELAY, 1L);
  lib().easy_setopt(h, CURLOPT_USERAGENT, "vasdel");
  bool has_content_type = false;
  for (const auto& [name, value] : headers) {
    list.add(name + ": " + value);
    if (core::iequals_ascii(name, "content-type")) has_content_type = true;
  }
  // Neither a default form content type nor a 100-continue wait.
  if (!has_content_type && body) list.add("Content-Type:");
  list.add("Expect:");
  lib().easy_setopt(h, CURLOPT_HTTPHEADER, list.list);
  if (method == "GET" && !body) {
    lib().easy_setopt(h, CURLOPT_HTTPGET, 1L);
  } else if (method == "HEAD") {
    lib().easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else {
    lib().easy_setopt(h, CURLOPT_CUSTOMREQUEST, std::string(method).c_str());
    if (body) {
      lib().easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
      lib().easy_setopt(h, CURLOPT_POSTFIELDS, body->data());
    }
  }
}


constexpr const char* kAbandoned = "the app is quitting";

int abandon_check(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return http_stream::abandoned() ? 1 : 0; }

std::string failure_text(CURLcode code, const char* errbuf) {
  return errbuf[0] ? std::string(errbuf) : std::string(lib().easy_strerror(code));
}

}  // namespace

std::string too_large_text(std::size_t limit) {
  constexpr std::size_t kMiB = std::size_t(1) << 20;
  if (limit % kMiB == 0) return fmt::format("the host's answer is larger than {}\u00a0MiB", limit / kMiB);
  return fmt::format("the host's answer is larger than {}\u00a0bytes", limit);
}

core::AppError too_large_error(std::size_t limit) { return records::oversized_answer(too_large_text(limit)); }

bool plain_address(std::string_view url) {
  if (!url.starts_with("http://")) return false;
  const std::string_view rest = url.substr(7);
  return rest.substr(0, rest.find_first_of("/?#")).find('@') == std::string_view::npos;
}

std::string content_type_of(const char* header) {
  if (!header) return "text/plain";
  std::string_view v(header);
  if (auto semi = v.find(';'); semi != std::string_view::npos) v = v.substr(0, semi);
  return std::string(core::trim(v));
}

Agent::Agent(Options options) : options_(options) {}

Agent::~Agent() {
  for (void* h : idle_) lib().easy_cleanup(static_cast<CURL*>(h));
}

void* Agent::take_handle() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      void* h = idle_.back();
      idle_.pop_back();
      return h;
    }
  }
  CURL* h = lib().easy_init();
  if (!h) core::fatal("libcurl could not make a handle");
  return h;
}

void Agent::give_back(void* handle) {
  // A reset handle keeps its open connections for the next request.
  lib().easy_reset(static_cast<CURL*>(handle));
  std::lock_guard lock(mutex_);
  if (idle_.size() < kPoolMax) {
    idle_.push_back(handle);
    return;
  }
  lib().easy_cleanup(static_cast<CURL*>(handle));
}

core::Result<Response> Agent::send(std::string_view method, const std::string& url,
                                   const Headers& headers, const std::optional<std::string>& body,
                                   std::optional<std::chrono::milliseconds> timeout,
                                   std::size_t limit, const http_stream::Sink* sink) {
  // Plain addresses (the local host, a hub on the same machine) need none of the library; one
  // with a user name in it is left to the library, which sends it as credentials.
  if (plain_address(url)) {
    auto answer = http_stream::fetch(url, method, headers, body,
                                     {options_.connect_timeout, timeout.value_or(options_.timeout), limit, sink}, &plain_);
    if (!answer) return std::unexpected(answer.error());
    return Response{answer->status, std::move(answer->content_type), std::move(answer->body)};
  }
  if (const auto& calls = curl::calls(); !calls) return core::fail(calls.error());
  if (http_stream::abandoned()) return core::fail(kAbandoned);
  const Lease lease(this);
  CURL* h = static_cast<CURL*>(lease.handle);
  HeaderList list;
  char errbuf[CURL_ERROR_SIZE] = {0};
  prepare(h, method, url, headers, body, list, errbuf);
  lib().easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connect_timeout.count()));
  const auto whole = timeout.value_or(options_.timeout);
  if (sink) {
    // A body read as it comes may take long; only a silence as long as the time-out ends it.
    lib().easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    lib().easy_setopt(h, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(whole.count() / 1000)));
  } else {
    lib().easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(whole.count()));
  }
  Response response;
  Collector collector{&response.body, limit, h, sink};
  lib().easy_setopt(h, CURLOPT_WRITEFUNCTION, collect_body);
  lib().easy_setopt(h, CURLOPT_WRITEDATA, &collector);
  // A declared length over the limit is refused before any of the body is read.
  lib().easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limit));
  // The library looks at least once a second whether the program has abandoned its calls.
  lib().easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  lib().easy_setopt(h, CURLOPT_XFERINFOFUNCTION, abandon_check);
  const CURLcode rc = lib().easy_perform(h);
  if (rc == CURLE_ABORTED_BY_CALLBACK) return core::fail(kAbandoned);
  if (collector.over || rc == CURLE_FILESIZE_EXCEEDED) return core::fail(too_large_error(collector.limit));
  // The host answered, but the answer broke off or is not HTTP: not a host that is away.
  if (rc == CURLE_PARTIAL_FILE || rc == CURLE_WEIRD_SERVER_REPLY || rc == CURLE_BAD_CONTENT_ENCODING)
    return core::fail(records::unreadable_answer(failure_text(rc, errbuf)));
  if (rc == CURLE_OPERATION_TIMEDOUT) return core::fail(records::unanswered_in_time(failure_text(rc, errbuf)));
  if (rc != CURLE_OK) return core::fail(failure_text(rc, errbuf));
  long status = 0;
  lib().easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  char* type = nullptr;
  lib().easy_getinfo(h, CURLINFO_CONTENT_TYPE, &type);
  response.status = static_cast<std::uint16_t>(status);
  response.content_type = content_type_of(type);
  return response;
}

namespace {
struct StreamState {
  CURL* h = nullptr;
  const http_stream::Hooks* hooks = nullptr;
  bool head_seen = false;
  bool refused = false;
  bool stopped = false;
  bool too_large = false;
  std::string collected;

  void see_head() {
    if (head_seen) return;
    head_seen = true;
    long status = 0;
    lib().easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    refused = status >= 400;
    if (!refused && hooks->on_head) hooks->on_head(static_cast<std::uint16_t>(status));
  }
};

size_t stream_body(char* data, size_t size, size_t count, void* user) {
  auto* st = static_cast<StreamState*>(user);
  const std::size_t total = size * count;
  st->see_head();
  if (st->refused) {
    if (total > kRefusalLimit - st->collected.size()) {
      st->too_large = true;
      return 0;
    }
    st->collected.append(data, total);
    return total;
  }
  for (std::size_t at = 0; at < total; at += kPiece) {
    if (st->hooks->should_stop && st->hooks->should_stop()) {
      st->stopped = true;
      return 0;  // aborts the transfer
    }
    if (st->hooks->on_body) st->hooks->on_body(std::string_view(data + at, std::min(kPiece, total - at)));
  }
  return total;
}

int stream_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* st = static_cast<StreamState*>(user);
  if (http_stream::abandoned()) return 1;
  if (!st->refused && st->hooks->should_stop && st->hooks->should_stop()) {
    st->stopped = true;
    return 1;
  }
  return 0;
}
}  // namespace

core::Result<http_stream::StreamOutcome> Agent::stream(std::string_view method,
                                                       const std::string& url,
                                                       const Headers& headers,
                                                       const std::optional<std::string>& body,
                                                       std::chrono::milliseconds idle_limit,
                                                       const http_stream::Hooks& hooks) {
  if (const auto& calls = curl::calls(); !calls) return core::fail(calls.error());
  if (http_stream::abandoned()) return core::fail(kAbandoned);
  // A handle of the pool, so that a stream read to its end leaves its connection for the next
  // request; one stopped or cut short is closed by the library.
  const Lease lease(this);
  CURL* h = static_cast<CURL*>(lease.handle);
  HeaderList list;
  char errbuf[CURL_ERROR_SIZE] = {0};
  prepare(h, method, url, headers, body, list, errbuf);
  lib().easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connect_timeout.count()));
  // No byte for the idle limit ends the request.
  const long idle_s = std::max<long>(1, static_cast<long>(std::ceil(idle_limit.count() / 1000.0)));
  lib().easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  lib().easy_setopt(h, CURLOPT_LOW_SPEED_TIME, idle_s);
  StreamState st;
  st.h = h;
  st.hooks = &hooks;
  lib().easy_setopt(h, CURLOPT_WRITEFUNCTION, stream_body);
  lib().easy_setopt(h, CURLOPT_WRITEDATA, &st);
  lib().easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  lib().easy_setopt(h, CURLOPT_XFERINFOFUNCTION, stream_progress);
  lib().easy_setopt(h, CURLOPT_XFERINFODATA, &st);
  const CURLcode rc = lib().easy_perform(h);
  if (http_stream::abandoned()) return core::fail(kAbandoned);
  if (st.stopped) return http_stream::Finished{};
  if (st.too_large) return core::fail(too_large_error(kRefusalLimit));
  if (rc != CURLE_OK) {
    if (rc == CURLE_OPERATION_TIMEDOUT && st.head_seen) return core::fail("the host stopped answering");
    return core::fail(failure_text(rc, errbuf));
  }
  st.see_head();
  if (!st.refused) return http_stream::Finished{};
  long status = 0;
  lib().easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  char* type = nullptr;
  lib().easy_getinfo(h, CURLINFO_CONTENT_TYPE, &type);
  return http_stream::Refused{static_cast<std::uint16_t>(status), content_type_of(type),
                              std::move(st.collected)};
}

}  // namespace remote::http
