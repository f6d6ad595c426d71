// Small GETs to the test host through the client, beside the same requests made with one libcurl
// handle (which keeps its connection); each reports the connections the host accepted for them
// ("connects") beside the requests made. And bytes through the relay, beside the raw cipher on
// the same bytes.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <sodium.h>

#include <cstring>

#include "remote/connection.hpp"
#include "remote/encoding.hpp"
#include "remote/http.hpp"
#include "remote/relay.hpp"
#include "support/fake_host.hpp"

namespace {

test_support::FakeHost& shared_host() {
  static auto* h = [] {
    auto* fh = new test_support::FakeHost();
    fh->route("GET", "/api/big", [](const test_support::Request&) {
      return test_support::Response::text(std::string(std::size_t(1) << 20, 'x'));
    });
    return fh;
  }();
  return *h;
}

// The connections the host accepted while `state` ran, beside its requests.
class ConnectCount {
 public:
  explicit ConnectCount(benchmark::State& state)
      : state_(state), before_(shared_host().connections_accepted()) {}
  ~ConnectCount() {
    state_.counters["connects"] = static_cast<double>(shared_host().connections_accepted() - before_);
    state_.counters["requests"] = static_cast<double>(state_.iterations());
  }

 private:
  benchmark::State& state_;
  std::size_t before_;
};

void BM_SmallGet_Agent(benchmark::State& state) {
  const std::string url = shared_host().url() + "/api/server";
  ConnectCount count(state);
  remote::http::Agent agent;
  for (auto _ : state) {
    auto r = agent.send("GET", url, {}, std::nullopt);
    if (!r || r->status != 200) state.SkipWithError("request failed");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_SmallGet_Agent)->UseRealTime()->MinTime(1.0);

// The same GET as the views ask it: through a host's connection, its health gate, route and
// retry of reads.
void BM_SmallGet_HostConnection(benchmark::State& state) {
  ConnectCount count(state);
  auto connection = remote::connection::build_api_client({}, records::Host::new_local(shared_host().url()));
  for (auto _ : state) {
    auto r = remote::connection::perform_request(*connection, "GET", "/api/server", std::nullopt, std::nullopt);
    if (!r || r->status != 200) state.SkipWithError("request failed");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_SmallGet_HostConnection)->UseRealTime()->MinTime(1.0);

// The same answer read as it comes, as a download or a document's picture is.
void BM_SmallStreamedGet_HostConnection(benchmark::State& state) {
  ConnectCount count(state);
  auto connection = remote::connection::build_api_client({}, records::Host::new_local(shared_host().url()));
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto r = remote::connection::send_get(*connection, "/api/server", {}, [&](std::string_view piece) { bytes += piece.size(); });
    if (!r) state.SkipWithError("request failed");
  }
  benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_SmallStreamedGet_HostConnection)->UseRealTime()->MinTime(1.0);

size_t discard(char*, size_t size, size_t n, void*) { return size * n; }

void BM_SmallGet_CurlBaseline(benchmark::State& state) {
  const std::string url = shared_host().url() + "/api/server";
  ConnectCount count(state);
  CURL* h = curl_easy_init();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, discard);
  for (auto _ : state) {
    if (curl_easy_perform(h) != CURLE_OK) state.SkipWithError("request failed");
  }
  curl_easy_cleanup(h);
}
BENCHMARK(BM_SmallGet_CurlBaseline)->UseRealTime()->MinTime(1.0);

void BM_RelayBody_1MiB(benchmark::State& state) {
  auto key = remote::decode_host_key(shared_host().public_key());
  auto session = remote::relay::connect(shared_host().relay_url(), shared_host().options().id, *key);
  if (!session) {
    state.SkipWithError("no relay session");
    return;
  }
  for (auto _ : state) {
    auto r = remote::relay::request(*session, "GET", "/api/big", {}, std::nullopt, std::chrono::seconds(30));
    if (!r || r->body.size() != (std::size_t(1) << 20)) state.SkipWithError("request failed");
  }
  state.SetBytesProcessed(state.iterations() * (std::int64_t(1) << 20));
}
BENCHMARK(BM_RelayBody_1MiB)->UseRealTime()->MinTime(1.0);

// The cipher alone on the same megabyte, cut as the relay cuts it.
void BM_RawCipher_1MiB(benchmark::State& state) {
  if (sodium_init() < 0) state.SkipWithError("sodium");
  std::string plain(std::size_t(1) << 20, 'x');
  std::string out(remote::relay::kMaxMessage, '\0');
  unsigned char key[32] = {1};
  unsigned char nonce[12] = {0};
  for (auto _ : state) {
    for (std::size_t at = 0; at < plain.size(); at += remote::relay::kMaxPlaintext) {
      const std::size_t n = std::min(remote::relay::kMaxPlaintext, plain.size() - at);
      unsigned long long len = 0;
      crypto_aead_chacha20poly1305_ietf_encrypt(reinterpret_cast<unsigned char*>(out.data()), &len,
                                                reinterpret_cast<const unsigned char*>(plain.data() + at), n,
                                                nullptr, 0, nullptr, nonce, key);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(state.iterations() * (std::int64_t(1) << 20));
}
BENCHMARK(BM_RawCipher_1MiB)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
