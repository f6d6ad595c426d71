// The agents, conversations, documents and processes listings with 50,000 rows each, beside the
// same page with 500 (a hundredth): the frame the rows land in (the time reported), a frame of the page unchanged (`unchanged_ms`) and a frame after a 40-pixel wheel
// scroll of its rows (`scroll_ms`). A long list's rows made on another thread come in through one
// step on the UI thread (`rows_step_ms`, its time; the frame after it draws as an unchanged one). The first argument is the kind (0 agents, 1 conversations,
// 3 documents, 4 processes), the second the number of rows. For the processes the table's own
// filter and grouping of the rows, the work made beside the rows, is timed alone on the UI thread
// as a baseline (`table_at_once_ms`), and beside it the filter with two words typed into the
// search, which reads every row's texts (`search_ms`). The heap the page holds for the rows and their records, a
// row's share in bytes (`held_per_row_b`), stands beside the records' own JSON (`json_per_row_b`).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <string>

#include "json/json.hpp"

#include "theme/theme.hpp"
#include "ui/testing.hpp"
#include "ui/ui.hpp"
#include "views/blocks/assets.hpp"
#include "views/model/running_rows/running_rows.hpp"
#include "views/pages/listing/listing_page.hpp"
#include "views/tasks/task_frame.hpp"
#include "rows_arrival.hpp"

namespace listing_kinds_bench {

using namespace ui;
namespace listing = views::pages::listing;
using Clock = std::chrono::steady_clock;

constexpr Size kWindow{1440, 900};
constexpr std::int64_t kNow = 1765929600000;
constexpr int kSpaces = 50;

const char* const kWords[] = {"Retry", "webhooks", "with", "backoff", "Upgrade", "the", "cluster", "Tidy",
                              "shell", "aliases", "Split", "billing", "module", "Cache", "avatar", "images"};

std::string words_for(int n) {
  return std::string(kWords[n % 16]) + " " + kWords[(n / 16) % 16] + " " + kWords[(n / 7) % 16] + " " +
         std::to_string(n);
}

listing::ListingHostData host_data(views::ListingKind kind, int rows) {
  listing::ListingHostData d;
  d.scope_label = "Acme";
  d.spaces_loaded = d.agents_loaded = d.documents_loaded = true;
  for (int s = 0; s < kSpaces; ++s) {
    records::SpaceSummary space;
    space.id = "space-" + std::to_string(s);
    space.name = "service-" + std::to_string(s);
    space.path = "/src/" + space.name;
    d.spaces.push_back(space);
  }
  records::RunningListing running;
  for (int n = 0; n < rows; ++n) {
    const std::string& space = d.spaces[static_cast<std::size_t>(n % kSpaces)].id;
    const std::int64_t when = kNow - static_cast<std::int64_t>((n * 7919) % 20000) * 60'000;
    switch (kind) {
      case views::ListingKind::agents:
      case views::ListingKind::conversations: {
        records::ConversationSummary c;
        c.id = "conv-" + std::to_string(n);
        c.seat = "claude:" + std::to_string(n % 4);
        c.space_id = space;
        c.title = words_for(n);
        c.activity = n % 3 == 0 ? records::AgentActivity::Working : records::AgentActivity::Idle;
        c.last_activity_at = when;
        c.last_action = "Edited src/" + std::string(kWords[n % 16]) + ".cpp";
        // The agents listing's agents run in terminals of their own, so that they are listed open
        // under Working and Idle rather than folded away under Ended.
        if (kind == views::ListingKind::agents) {
          c.tab = records::ConversationTab{"tab-" + c.id, 1, "1", records::LabelSource::Agent, 0};
          c.terminal_open = true;
        }
        d.conversations.push_back(std::move(c));
        break;
      }
      case views::ListingKind::documents: {
        records::DocumentEntry e;
        e.id = "doc-" + std::to_string(n);
        e.workspace_id = "ws-1";
        e.title = words_for(n);
        e.created_at = when - 3'600'000;
        e.updated_at = when;
        d.documents.push_back(std::move(e));
        break;
      }
      case views::ListingKind::processes: {
        if (running.spaces.size() < static_cast<std::size_t>(kSpaces))
          running.spaces.push_back(records::SpaceRunning{.space_id = space, .processes = {}, .containers = {}, .builds = {}});
        records::RunningProcess p;
        p.pid = static_cast<std::uint32_t>(1000 + n);
        p.name = std::string(kWords[n % 16]) + "-" + std::to_string(n);
        p.command = "node server.js --port " + std::to_string(3000 + n % 1000);
        p.cwd = "/src/service-" + std::to_string(n % kSpaces);
        p.started_at = when;
        p.can_stop = true;
        running.spaces[static_cast<std::size_t>(n % kSpaces)].processes.push_back(std::move(p));
        break;
      }
      case views::ListingKind::pulls: break;
    }
  }
  if (kind == views::ListingKind::processes) d.running = std::move(running);
  return d;
}

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// The small blocks in use and the large ones mapped on their own.
std::size_t heap_in_use() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// The JSON of the records a kind lists.
std::size_t json_bytes(views::ListingKind kind, const listing::ListingHostData& d) {
  switch (kind) {
    case views::ListingKind::agents:
    case views::ListingKind::conversations: return json::write_compact(d.conversations).size();
    case views::ListingKind::documents: return json::write_compact(d.documents).size();
    case views::ListingKind::processes: return json::write_compact(std::get<records::RunningListing>(d.running)).size();
    case views::ListingKind::pulls: break;
  }
  return 0;
}

void BM_ListingKindFrames(benchmark::State& state) {
  const auto kind = views::ListingKind(static_cast<views::ListingKind::Value>(state.range(0)));
  const auto sample = host_data(kind, static_cast<int>(state.range(1)));
  double unchanged = 0, scrolled = 0, rows_step = 0, rows_frame = 0, table_at_once = 0, searched = 0, held = 0;
  const double json = static_cast<double>(json_bytes(kind, sample));
  constexpr int kFrames = 5;
  for (auto _ : state) {
    harness::TestApp t;
    views::ui::install_assets(t.app());
    (void)theme::get_or_build_current(t.app());
    auto [win, view] =
        t.open<listing::ListingPage>(kWindow, [kind](Context<listing::ListingPage>& cx) { return listing::ListingPage(kind, cx); });
    win.draw();
    const std::size_t before = heap_in_use();
    auto data = sample;
    const auto landed = Clock::now();
    view.update(t.app(), [&](listing::ListingPage& p, auto& cx) { p.set_host_data(std::move(data), cx); });
    win.draw();
    state.SetIterationTime(ms_since(landed) / 1000.0);
    // The frame the rows made on another thread are first drawn in (for a short list, a frame
    // like any unchanged one).
    const auto arrival = bench_views::wait_for_rows(t, win, [&] { return view.read(t.app()).rows_pending(); });
    rows_step += arrival.step_ms;
    rows_frame += arrival.frame_ms;
    t.run_until_idle();
    held = static_cast<double>(heap_in_use() - before);
    if (kind == views::ListingKind::processes) {
      const auto t0 = Clock::now();
      const auto kept = state::running_rows::filter_rows(view.read(t.app()).process_rows(), {});
      benchmark::DoNotOptimize(state::running_rows::group_rows(kept, false).data());
      table_at_once += ms_since(t0);
      state::ProcessFilter search;
      search.query = "Webhooks 3001";
      const auto s0 = Clock::now();
      benchmark::DoNotOptimize(state::running_rows::filter_rows(view.read(t.app()).process_rows(), search).data());
      searched += ms_since(s0);
    }
    Window& window = win.window();
    for (int i = 0; i < kFrames; ++i) {
      auto t0 = Clock::now();
      window.repaint();
      win.draw();
      unchanged += ms_since(t0);
    }
    // The pointer rests over the rows; each scrolled frame is one wheel event and its frame.
    const Point pointer{720, 500};
    win.mouse_move(pointer);
    for (int i = 0; i < kFrames; ++i) {
      auto t0 = Clock::now();
      window.dispatch_input(ScrollWheelEvent{pointer, {ScrollDelta::Unit::Pixels, {0, -40}}, {}, TouchPhase::Moved});
      win.draw();
      scrolled += ms_since(t0);
    }
  }
  const double frames = static_cast<double>(state.iterations()) * kFrames;
  state.counters["unchanged_ms"] = unchanged / frames;
  state.counters["scroll_ms"] = scrolled / frames;
  state.counters["rows_step_ms"] = rows_step / static_cast<double>(state.iterations());
  state.counters["rows_frame_ms"] = rows_frame / static_cast<double>(state.iterations());
  if (kind == views::ListingKind::processes) {
    state.counters["table_at_once_ms"] = table_at_once / static_cast<double>(state.iterations());
    state.counters["search_ms"] = searched / static_cast<double>(state.iterations());
  }
  state.counters["rows"] = static_cast<double>(state.range(1));
  state.counters["held_per_row_b"] = held / static_cast<double>(state.range(1));
  state.counters["json_per_row_b"] = json / static_cast<double>(state.range(1));
}
BENCHMARK(BM_ListingKindFrames)
    ->ArgsProduct({{0, 1, 3, 4}, {500, 50'000}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// The processes listing delivered again with nothing changed, as the host's answer comes every
// few seconds (the time reported: the delivery and its frame), at 500, 2,000, 10,000 and 50,000
// rows; beside it a copy of the running listing alone (`running_copy_ms`), what the page would pay
// to copy the one it holds, and the rows made from it on the delivering thread (`rows_made_ms`),
// what the delivery would take longer if the rows of a listing past 2,000 things were not made on
// another thread.
void BM_ListingProcessesDeliveredAgain(benchmark::State& state) {
  const auto sample = host_data(views::ListingKind::processes, static_cast<int>(state.range(0)));
  harness::TestApp t;
  views::ui::install_assets(t.app());
  (void)theme::get_or_build_current(t.app());
  auto [win, view] = t.open<listing::ListingPage>(
      kWindow, [](Context<listing::ListingPage>& cx) { return listing::ListingPage(views::ListingKind::processes, cx); });
  win.draw();
  const auto deliver = [&] {
    auto data = sample;
    const auto t0 = Clock::now();
    view.update(t.app(), [&](listing::ListingPage& p, auto& cx) { p.set_host_data(std::move(data), cx); });
    win.draw();
    return ms_since(t0);
  };
  (void)deliver();
  (void)bench_views::wait_for_rows(t, win, [&] { return view.read(t.app()).rows_pending(); });
  t.run_until_idle();
  double copied = 0;
  double made = 0;
  const auto& listing = std::get<records::RunningListing>(sample.running);
  for (auto _ : state) {
    state.SetIterationTime(deliver() / 1000.0);
    const auto t0 = Clock::now();
    auto copy = sample.running;
    copied += ms_since(t0);
    benchmark::DoNotOptimize(&copy);
    const auto t1 = Clock::now();
    auto rows = state::running_rows::collect_rows(listing.spaces, false, sample.spaces);
    made += ms_since(t1);
    benchmark::DoNotOptimize(rows.data());
  }
  state.counters["running_copy_ms"] = copied / static_cast<double>(state.iterations());
  state.counters["rows_made_ms"] = made / static_cast<double>(state.iterations());
  state.counters["rows"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ListingProcessesDeliveredAgain)
    ->Arg(500)
    ->Arg(2'000)
    ->Arg(10'000)
    ->Arg(50'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace listing_kinds_bench
