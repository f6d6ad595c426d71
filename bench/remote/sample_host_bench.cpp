// The sample host a hundred times over (the `--scale 100` of `make run`), in process: what one
// request of the client costs it, for a tab (and one it does not hold), an issue, a space listing,
// where a document is and what links to it.
// Beside each, in the same run, the step every such request took before the host read its
// collections as stored: the whole collection written as JSON and read back
// (`BM_SampleHostCollectionRoundTrip`, for the collection each request reads). And a change to one
// record of a long collection, made in place and, as it was, on a copy.
#include <benchmark/benchmark.h>

#include <string>

#include "api/client.hpp"
#include "core/fs.hpp"
#include "json/json.hpp"
#include "remote/connection.hpp"
#include "support/fake_host.hpp"
#include "support/fake_host_api.hpp"
#include "support/fake_host_scale.hpp"

namespace sample_host_bench {

constexpr std::size_t kScale = 100;

struct ScaledHost {
  test_support::FakeHost host;
  api::client::Client api;
  ScaledHost() : api(client_of(host)) {
    const auto text = core::read_file(test_support::sample_host_path());
    if (!text || !host.seed(test_support::scale_seed(*text, kScale))) std::abort();
  }
  static api::client::Client client_of(const test_support::FakeHost& host) {
    records::Host h;
    h.id = host.options().id;
    h.name = host.options().name;
    h.urls = {host.url()};
    return remote::connection::build_api_client({}, h);
  }
};

ScaledHost& scaled() {
  static ScaledHost* host = new ScaledHost();  // kept to the end: its threads serve every bench
  return *host;
}

struct Asked {
  const char* path;
  const char* collection;  // what the route reads
};
constexpr Asked kAsked[] = {
    {"/api/tabs/w-acme-api-t1", "tabs"},
    {"/api/issues/w-acme-issue-1", "issues"},
    {"/api/spaces?workspace=w-acme", "spaces"},
    {"/api/locate/document/w-acme-doc-1", "documents"},
    {"/api/documents/w-acme-doc-1/backlinks", "document-contents"},
    {"/api/tabs/w-nowhere", "tabs"},
};

void BM_SampleHostRequest(benchmark::State& state) {
  const Asked& asked = kAsked[state.range(0)];
  auto& host = scaled();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto answer = api::client::get_bytes(host.api, asked.path);
    // A refusal is an answer too (a tab it does not hold: the whole collection searched).
    if (!answer && !answer.error().host_error()) {
      state.SkipWithError(answer.error().message().c_str());
      return;
    }
    bytes = answer ? answer->size() : answer.error().message().size();
  }
  state.SetLabel(asked.path);
  state.counters["answer_b"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SampleHostRequest)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void BM_SampleHostCollectionRoundTrip(benchmark::State& state) {
  const Asked& asked = kAsked[state.range(0)];
  const auto stored = scaled().host.records_value(asked.collection);
  if (!stored) {
    state.SkipWithError("no such collection");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(json::parse(json::write_compact(*stored)));
  state.SetLabel(asked.collection);
  state.counters["collection_mb"] = static_cast<double>(json::write_compact(*stored).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_SampleHostCollectionRoundTrip)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

}  // namespace sample_host_bench

namespace sample_host_bench {

// One change to one conversation of "conversation-state" (what an agent's reply does a word at a
// time): made where the collection is stored, beside the copy of the collection changed and
// stored back that each change was before (`BM_SampleHostChangeCopied`).
void touch_first(json::Value& all) {
  if (!all.is_object() || all.as_object().empty()) return;
  json::Value& first = all.as_object().members().front().value;
  if (first.is_object()) first.as_object().insert("benchMark", json::Value(true));
}

void BM_SampleHostChangeInPlace(benchmark::State& state) {
  auto& host = scaled().host;
  for (auto _ : state)
    if (!host.change_records_in_place("conversation-state", touch_first)) {
      state.SkipWithError("the collection was held by a reader");
      return;
    }
}
BENCHMARK(BM_SampleHostChangeInPlace)->Unit(benchmark::kMillisecond);

void BM_SampleHostChangeCopied(benchmark::State& state) {
  auto& host = scaled().host;
  for (auto _ : state) {
    json::Value copy = *host.records_value("conversation-state");
    touch_first(copy);
    host.put_records("conversation-state", std::move(copy));
  }
  state.counters["collection_mb"] =
      static_cast<double>(json::write_compact(*host.records_value("conversation-state")).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_SampleHostChangeCopied)->Unit(benchmark::kMillisecond);

}  // namespace sample_host_bench
