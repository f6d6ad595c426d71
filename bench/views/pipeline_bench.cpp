// The shipping page in a 1600 × 1000 window as a listing arrives: 1,100 issues over its four lanes
// and 110 batches under way (a long host's), beside a baseline of the same arrival with 40 issues
// and 4 batches, what the lanes show at once, taken in turn. `vs_few` is the first over the second: a lane builds the cards in its sight, so
// the frame should cost what the few cost, not grow with the listing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "support/fake_host.hpp"
#include "theme/theme.hpp"
#include "ui/testing.hpp"
#include "ui/ui.hpp"
#include "views/blocks/assets.hpp"
#include "views/host_session.hpp"
#include "views/pages/pipeline/pipeline_page.hpp"
#include "fake_host_session.hpp"

namespace pipeline_bench {
namespace {

using namespace ui;
namespace pp = views::pages::pipeline;
using Clock = std::chrono::steady_clock;

constexpr Size kWindow{1600, 1000};

// `count` issues, a quarter in each lane, every other one with a review request and a branch;
// `round` changes one title so that each arrival is a new listing.
records::PipelineView listing_of(std::size_t count, std::size_t round) {
  static constexpr records::PipelineStage kStages[] = {records::PipelineStage::Working, records::PipelineStage::Ready,
                                                       records::PipelineStage::Batch, records::PipelineStage::Main};
  records::PipelineView view;
  view.items.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    records::PipelineItem item;
    item.issue.id = "issue-" + std::to_string(i);
    item.issue.identifier = "ACM-" + std::to_string(i + 1);
    item.issue.title = "Split the billing module into its parts, step " + std::to_string(i);
    if (i == 0) item.issue.title += " (" + std::to_string(round) + ")";
    item.stage = kStages[i % 4];
    if (i % 2 == 0) {
      item.branch = "billing-step-" + std::to_string(i);
      records::PipelinePullRequest pr;
      pr.number = static_cast<std::uint32_t>(1000 + i);
      pr.url = "https://github.com/acme/api/pull/" + std::to_string(1000 + i);
      pr.state = "open";
      pr.checks = i % 3 == 0 ? records::ChecksState::Passing : records::ChecksState::Failing;
      item.pull_request = pr;
    }
    if (i % 5 == 0) item.waiting = "the profiler run on staging";
    view.items.push_back(std::move(item));
  }
  // One batch under way for every ten issues, each with a few requests and an integrator.
  static constexpr const char* kBatchStates[] = {"integrating", "awaiting_test", "merging"};
  for (std::size_t i = 0; i < count / 10; ++i) {
    records::IntegrationBatch batch;
    batch.id = "batch-" + std::to_string(i);
    batch.space_id = "w1";
    batch.version = "v2." + std::to_string(i);
    batch.branch = "integration-" + std::to_string(i);
    batch.pr_numbers = {static_cast<std::uint32_t>(2000 + i), static_cast<std::uint32_t>(3000 + i)};
    batch.agent_conversation_id = "conversation-" + std::to_string(i);
    batch.state = kBatchStates[i % 3];
    view.batches.push_back(std::move(batch));
  }
  return view;
}

struct Shell {
  View<pp::PipelinePage> page;
  AnyElement render(Window&, Context<Shell>&) { return div().size_full().flex_row().child(AnyView(page)); }
};

struct Fixture {
  test_support::FakeHost host;
  harness::TestApp t;
  std::optional<harness::TestWindow> w;
  View<pp::PipelinePage> page;
  std::size_t count;
  std::size_t round = 0;

  explicit Fixture(std::size_t n) : count(n) {
    // The page's own fetches find nothing: the listings come from the benchmark.
    host.route("GET", "/api/pipeline", [](const test_support::Request&) { return test_support::Response::error(404, "not found"); });
    views::ui::install_assets(t.app());
    (void)theme::get_or_build_current(t.app());
    bench_views::connect_to_host(t.app(), host);
    auto [win, shell] = t.open<Shell>(kWindow, [](Context<Shell>& cx) {
      return Shell{cx.new_view<pp::PipelinePage>(
          [](auto& pcx) { return pp::PipelinePage(views::host_api(pcx.app()), std::string("w1"), pcx); })};
    });
    w.emplace(win);
    page = t.app().read(shell).page;
    arrive();
    t.run_for(std::chrono::milliseconds(50));
    w->window().draw();
  }
  // A new listing lands and the frame showing it is drawn.
  double arrive() {
    auto listing = listing_of(count, ++round);
    const auto t0 = Clock::now();
    page.update(t.app(), [&](pp::PipelinePage& p, auto& cx) { p.apply_listing(std::move(listing), cx); });
    w->window().draw();
    return std::chrono::duration<double>(Clock::now() - t0).count();
  }
};

void BM_PipelineArrivalManyVsFew(benchmark::State& state) {
  Fixture many(1100), few(40);
  double with_many = 0, with_few = 0;
  for (auto _ : state) {
    const double t = many.arrive();
    with_many += t;
    with_few += few.arrive();
    state.SetIterationTime(t);
  }
  // Both show the lanes' first cards and the last arrival's title.
  if (!many.w->find("pipeline-issue-issue-1") || !few.w->find("pipeline-issue-issue-1") ||
      !many.w->find("pipeline-batch-batch-0") || !few.w->find("pipeline-batch-batch-0") ||
      !few.w->find_text("Split the billing module into its parts, step 0 (" + std::to_string(few.round) + ")"))
    state.SkipWithError("the lanes do not show the listing");
  state.counters["vs_few"] = with_many / with_few;
  state.counters["few_ms"] = benchmark::Counter(with_few * 1000.0 / static_cast<double>(state.iterations()));
}

BENCHMARK(BM_PipelineArrivalManyVsFew)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pipeline_bench
