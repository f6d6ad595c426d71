// Typed decoding and writing of a ~10 MB list of nested records, beside simdjson's DOM parse of
// the same bytes, and the generic parse of a 100 MB array of numbers beside simdjson's. Each
// benchmark reports MB/s; "vs_baseline" is its speed over its baseline's, the two run in turns
// inside one benchmark. Every timed loop frees what it decoded or wrote: a caller pays for that
// too.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "heap_count.hpp"
#include "json/json.hpp"

#ifdef VASDEL_HAVE_SIMDJSON
#include <simdjson.h>
#endif

namespace {

enum class Activity { Idle, Working, Waiting, Done };

struct Pane {
  std::string id;
  std::optional<std::string> conversation_id;
  std::optional<std::string> title;
  Activity activity = Activity::Idle;
  std::uint32_t rows = 0;
  std::uint32_t cols = 0;
};

struct Leaf {
  std::string pane_id;
};
struct Split;
struct Layout;
struct Split {
  std::string direction;
  double ratio = 0.5;
  json::Box<Layout> first;
  json::Box<Layout> second;
};
struct Layout : std::variant<Leaf, Split> {
  using variant::variant;
};

struct Tab {
  std::string id;
  std::string label;
  std::string space_id;
  std::vector<Pane> panes;
  Layout layout;
  std::vector<std::string> labels;
  std::int64_t created_at = 0;
  double position = 0;
  bool pinned = false;
  std::optional<std::string> note;
};

}  // namespace

template <>
inline constexpr auto json::description<Activity> =
    json::enumeration<Activity>("idle", "working", "waiting", "done");
template <>
inline constexpr auto json::description<Pane> =
    json::record("PaneSummary", json::required("id", &Pane::id),
                 json::optional("conversationId", &Pane::conversation_id),
                 json::optional("title", &Pane::title),
                 json::defaulted("activity", &Pane::activity), json::required("rows", &Pane::rows),
                 json::required("cols", &Pane::cols));
template <>
inline constexpr auto json::description<Leaf> =
    json::record("Pane", json::required("paneId", &Leaf::pane_id));
template <>
inline constexpr auto json::description<Split> = json::record(
    "Split", json::required("direction", &Split::direction), json::required("ratio", &Split::ratio),
    json::required("first", &Split::first), json::required("second", &Split::second));
template <>
inline constexpr auto json::description<Layout> =
    json::tagged<Layout>("PaneLayout", "kind", "pane", "split");
template <>
inline constexpr auto json::description<Tab> = json::record(
    "TabSummary", json::required("id", &Tab::id), json::required("label", &Tab::label),
    json::required("spaceId", &Tab::space_id), json::defaulted("panes", &Tab::panes),
    json::required("layout", &Tab::layout), json::defaulted("labels", &Tab::labels),
    json::required("createdAt", &Tab::created_at), json::defaulted("position", &Tab::position),
    json::defaulted("pinned", &Tab::pinned), json::optional("note", &Tab::note));

namespace {

std::vector<Tab> make_tabs(std::size_t target_bytes) {
  std::vector<Tab> tabs;
  std::size_t bytes = 0;
  std::uint64_t seed = 42;
  auto next = [&] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(seed >> 33);
  };
  for (std::size_t i = 0; bytes < target_bytes; ++i) {
    Tab t;
    t.id = "tab-" + std::to_string(i);
    t.label = "Working on feature " + std::to_string(next() % 1000) + " \"quoted\" caf\xc3\xa9";
    t.space_id = "space-" + std::to_string(next() % 50);
    const std::size_t panes = 1 + next() % 4;
    for (std::size_t p = 0; p < panes; ++p) {
      Pane pane;
      pane.id = t.id + "-pane-" + std::to_string(p);
      if (next() % 2) pane.conversation_id = "conv-" + std::to_string(next());
      if (next() % 3) pane.title = "shell in /home/user/project/src/module" + std::to_string(p);
      pane.activity = static_cast<Activity>(next() % 4);
      pane.rows = 24 + next() % 60;
      pane.cols = 80 + next() % 120;
      t.panes.push_back(std::move(pane));
    }
    if (panes >= 2) {
      Split s;
      s.direction = next() % 2 ? "right" : "down";
      s.ratio = (next() % 100) / 100.0;
      *s.first = Layout(Leaf{t.panes[0].id});
      *s.second = Layout(Leaf{t.panes[1].id});
      t.layout = Layout(std::move(s));
    } else {
      t.layout = Layout(Leaf{t.panes[0].id});
    }
    for (std::size_t l = 0; l < next() % 4; ++l) t.labels.push_back("label-" + std::to_string(l));
    t.created_at = 1700000000000LL + next();
    t.position = next() / 3.0;
    t.pinned = next() % 5 == 0;
    if (next() % 4 == 0) t.note = "note\twith\nescapes";
    bytes += 600;
    tabs.push_back(std::move(t));
  }
  return tabs;
}

const std::string& document() {
  static const std::string text = json::write_compact(make_tabs(10u << 20));
  return text;
}

double thread_cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

#ifdef VASDEL_HAVE_SIMDJSON
// simdjson's DOM parse of one text with one parser kept across parses, as it is meant to be
// used. The first parse, before any clock starts, sizes the parser, which a long-lived parser
// has done long before.
class SimdjsonBaseline {
 public:
  explicit SimdjsonBaseline(const std::string& text) : padded_(text) { (void)parse(); }
  bool parse() {
    simdjson::dom::element doc;
    const auto error = parser_.parse(padded_).get(doc);
    benchmark::DoNotOptimize(doc);
    return !error;
  }

 private:
  simdjson::dom::parser parser_;
  simdjson::padded_string padded_;
};
#endif

// Runs `op` (which returns the bytes it read or wrote) with simdjson's parse of `baseline_text`
// before it in every iteration, each on its own thread-CPU clock, so that both are measured on
// the same machine at the same moment: a drift in the machine's load moves both alike and
// leaves their ratio. The benchmark's time is `op`'s alone. Reports "MB/s" and, where simdjson
// is built in, "vs_baseline": the speed over the baseline's (1.0 = as fast).
template <class Op>
void beside_baseline(benchmark::State& state, const std::string& baseline_text, Op op) {
#ifdef VASDEL_HAVE_SIMDJSON
  SimdjsonBaseline baseline(baseline_text);
#endif
  double baseline_seconds = 0;
  double own_seconds = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
#ifdef VASDEL_HAVE_SIMDJSON
    const double b = thread_cpu_seconds();
    if (!baseline.parse()) state.SkipWithError("simdjson failed");
    baseline_seconds += thread_cpu_seconds() - b;
#endif
    const double t = thread_cpu_seconds();
    bytes = op(state);
    const double own = thread_cpu_seconds() - t;
    own_seconds += own;
    state.SetIterationTime(own);
  }
  const auto n = static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  if (own_seconds <= 0) return;
  const double rate = static_cast<double>(bytes) * n / own_seconds;
  state.counters["MB/s"] = rate / 1e6;
  if (baseline_seconds > 0)
    state.counters["vs_baseline"] = rate / (static_cast<double>(baseline_text.size()) * n / baseline_seconds);
}

void BM_ReadTypedRecords(benchmark::State& state) {
  const std::string& text = document();
  beside_baseline(state, text, [&](benchmark::State& s) {
    auto tabs = json::read<std::vector<Tab>>(text);
    if (!tabs) s.SkipWithError(tabs.error().text().c_str());
    benchmark::DoNotOptimize(tabs);
    return text.size();
  });
}
BENCHMARK(BM_ReadTypedRecords)->Unit(benchmark::kMillisecond)->UseManualTime();

// "peak_MB" as for the number array below: the most heap one parse of the records holds.
void BM_ParseGenericValue(benchmark::State& state) {
  const std::string& text = document();
  heap_count::start();
  {
    auto value = json::parse(text);
    if (!value) state.SkipWithError(value.error().text().c_str());
  }
  const std::int64_t peak = heap_count::stop();
  state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
  state.counters["input_MB"] = static_cast<double>(text.size()) / 1e6;
  beside_baseline(state, text, [&](benchmark::State& s) {
    auto value = json::parse(text);
    if (!value) s.SkipWithError(value.error().text().c_str());
    benchmark::DoNotOptimize(value);
    return text.size();
  });
}
BENCHMARK(BM_ParseGenericValue)->Unit(benchmark::kMillisecond)->UseManualTime();

// The same two reads into what the previous iteration's read left, as simdjson's parser keeps
// its buffers from one parse to the next: a reader of many documents of one shape pays for
// what a document changes, not for building and freeing it all again.
void BM_ReadTypedRecordsInto(benchmark::State& state) {
  const std::string& text = document();
  std::vector<Tab> tabs;
  (void)json::read_into(text, tabs);
  beside_baseline(state, text, [&](benchmark::State& s) {
    const auto r = json::read_into(text, tabs);
    if (!r) s.SkipWithError(r.error().text().c_str());
    benchmark::DoNotOptimize(tabs);
    return text.size();
  });
}
BENCHMARK(BM_ReadTypedRecordsInto)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_ParseGenericValueInto(benchmark::State& state) {
  const std::string& text = document();
  json::Value value;
  (void)json::parse_into(text, value);
  beside_baseline(state, text, [&](benchmark::State& s) {
    const auto r = json::parse_into(text, value);
    if (!r) s.SkipWithError(r.error().text().c_str());
    benchmark::DoNotOptimize(value);
    return text.size();
  });
}
BENCHMARK(BM_ParseGenericValueInto)->Unit(benchmark::kMillisecond)->UseManualTime();

// Writing is set beside the same parse: how fast a record list goes out against how fast the
// fastest reader takes it in.
void BM_WriteCompact(benchmark::State& state) {
  const auto tabs = json::read<std::vector<Tab>>(document()).value();
  beside_baseline(state, document(), [&](benchmark::State&) {
    std::string out = json::write_compact(tabs);
    benchmark::DoNotOptimize(out);
    return out.size();
  });
}
BENCHMARK(BM_WriteCompact)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_WriteIndented(benchmark::State& state) {
  const auto tabs = json::read<std::vector<Tab>>(document()).value();
  beside_baseline(state, document(), [&](benchmark::State&) {
    std::string out = json::write_indented(tabs);
    benchmark::DoNotOptimize(out);
    return out.size();
  });
}
BENCHMARK(BM_WriteIndented)->Unit(benchmark::kMillisecond)->UseManualTime();

// ---- A 100 MB array of numbers --------------------------------------------------------------

// Integers, negative integers, decimals and exponent forms in equal parts, 100 MB in all.
const std::string& numbers_document() {
  static const std::string text = [] {
    std::string out = "[";
    out.reserve(100'000'100);
    std::uint64_t seed = 7;
    auto next = [&] {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      return seed >> 17;
    };
    char buf[64];
    for (std::size_t i = 0; out.size() < 100'000'000; ++i) {
      if (i) out += ',';
      const std::uint64_t r = next();
      int n = 0;
      switch (i % 4) {
        case 0:
          n = std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(r % 10'000'000'000ULL));
          break;
        case 1:
          n = std::snprintf(buf, sizeof buf, "-%llu", static_cast<unsigned long long>(r % 1'000'000));
          break;
        case 2:
          n = std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(1 + r % 6), (r % 100'000'000) / 997.0);
          break;
        default:
          n = std::snprintf(buf, sizeof buf, "%.5e", (r % 1'000'000) / 7.0 * (r % 2 ? 1e-9 : 1e12));
          break;
      }
      out.append(buf, static_cast<std::size_t>(n));
    }
    out += ']';
    return out;
  }();
  return text;
}

// MB/s, and "peak_MB": the most heap one parse holds at once (the input text not counted).
void BM_ParseNumberArray(benchmark::State& state) {
  const std::string& text = numbers_document();
  heap_count::start();
  {
    auto value = json::parse(text);
    if (!value) state.SkipWithError(value.error().text().c_str());
  }
  const std::int64_t peak = heap_count::stop();
  beside_baseline(state, text, [&](benchmark::State& s) {
    auto value = json::parse(text);
    if (!value) s.SkipWithError(value.error().text().c_str());
    benchmark::DoNotOptimize(value);
    return text.size();
  });
  state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
}
BENCHMARK(BM_ParseNumberArray)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace


int main(int argc, char** argv) {
  // Keep freed memory in the process: otherwise every iteration writes its 10-30 MB document
  // into freshly mapped pages, and on a virtual machine the page faults, not the code, are
  // what gets measured. Reading and writing get the same allocator either way.
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
