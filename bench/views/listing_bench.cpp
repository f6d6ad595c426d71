// The pull-request listing with 20,000 requests in 50 repositories. "sort" orders them by one
// column (0 status, 1 title, 2 repository, 3 branch, 4 author, 5 updated) beside "stored order",
// the same pass without a sort; "keystroke" is the search of one more typed character over all the
// rows (the query grows "r", "re", "ret", ... and starts again). "scroll" draws the page once after
// a 40-pixel wheel scroll of its virtual list beside an unchanged frame drawn once, taken in turn:
// `vs_unchanged` is the scrolled frame's time over the unchanged one's. The heap the page holds for the rows is
// reported over the heap before they arrive (`rows_heap_mb`). "first frame" takes 20,000 and
// 50,000 requests in, with the heap a row holds beside the request's JSON.
#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "json/json.hpp"
#include "theme/theme.hpp"
#include "ui/platform/qt_paint.hpp"
#include "ui/testing.hpp"
#include "ui/ui.hpp"
#include "views/blocks/assets.hpp"
#include "views/pages/listing/listing_page.hpp"
#include "views/pages/listing/pull_rows.hpp"
#include "views/tasks/task_frame.hpp"
#include "rows_arrival.hpp"

namespace {

using namespace ui;
namespace listing = views::pages::listing;

constexpr Size kWindow{1440, 900};
constexpr std::int64_t kNow = 1765929600000;
constexpr int kRepositories = 50;
constexpr int kPerRepository = 400;

const char* const kWords[] = {"Retry", "webhooks", "with", "backoff", "Upgrade", "the", "cluster", "Tidy",
                              "shell", "aliases", "Split", "billing", "module", "Cache", "avatar", "images"};
const char* const kAuthors[] = {"sam", "dana", "alex", "robin", "kim", "lee", "jo", "max"};

listing::ListingHostData big_data(int per_repository = kPerRepository) {
  listing::ListingHostData d;
  d.scope_label = "Acme";
  for (int s = 0; s < kRepositories; ++s) {
    records::SpaceSummary space;
    space.id = "space-" + std::to_string(s);
    space.name = "service-" + std::to_string(s);
    space.path = "/src/" + space.name;
    d.spaces.push_back(space);
    records::PullRequestGroup g;
    g.space_id = space.id;
    g.refreshed_at = kNow - 60'000;
    for (int i = 0; i < per_repository; ++i) {
      const int n = s * per_repository + i;
      records::PullRequestSummary pr;
      pr.number = static_cast<std::uint32_t>(n + 1);
      pr.title = std::string(kWords[n % 16]) + " " + kWords[(n / 16) % 16] + " " + kWords[(n / 7) % 16] + " part " +
                 std::to_string(n % 97);
      pr.url = "https://github.com/acme/" + space.name + "/pull/" + std::to_string(pr.number);
      pr.status = n % 5 == 0 ? records::PullRequestStatus::Merged
                  : n % 7 == 0 ? records::PullRequestStatus::Draft
                               : records::PullRequestStatus::Open;
      pr.branch = "feat/" + std::string(kWords[(n / 3) % 16]) + "-" + std::to_string(n);
      pr.author = kAuthors[n % 8];
      pr.updated_at = kNow - static_cast<std::int64_t>((n * 7919) % 20000) * 60'000;
      g.pull_requests.push_back(std::move(pr));
    }
    d.pull_groups.edit().push_back(std::move(g));
  }
  return d;
}

// The rows point into the requests they were made from, which are kept for them.
std::vector<listing::PullRow> big_rows() {
  static const auto data = big_data();
  listing::PullRowPlaces places;
  for (const auto& s : data.spaces) {
    places.top_of.emplace(s.id, s.id);
    places.label_of.emplace(s.id, s.name);
  }
  return listing::ListingPage::collect_pull_rows(data.pull_groups.items(), places, false);
}

void BM_ListingSortPulls(benchmark::State& state) {
  const auto rows = big_rows();
  const state::PullFilter none;
  const auto column = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    auto order = listing::order_pull_rows(rows, none, column, 1);
    benchmark::DoNotOptimize(order.data());
  }
  state.counters["rows"] = static_cast<double>(rows.size());
}

void BM_ListingStoredOrder(benchmark::State& state) {
  const auto rows = big_rows();
  const state::PullFilter none;
  for (auto _ : state) {
    auto order = listing::order_pull_rows(rows, none, 0, 2);
    benchmark::DoNotOptimize(order.data());
  }
}

void BM_ListingSearchKeystroke(benchmark::State& state) {
  const auto rows = big_rows();
  const std::string typed = "retry webhooks";
  state::PullFilter filter;
  std::size_t at = 0;
  for (auto _ : state) {
    at = at % typed.size() + 1;
    filter.query = typed.substr(0, at);
    auto order = listing::order_pull_rows(rows, filter, 0, 2);
    benchmark::DoNotOptimize(order.data());
  }
}

// The small blocks in use and the large ones mapped on their own (a list of tens of thousands of
// rows is one of those).
std::size_t heap_in_use() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

struct Fixture {
  harness::TestApp t;
  std::optional<harness::TestWindow> w;
  std::optional<View<listing::ListingPage>> page;
  QImage image{1440, 900, QImage::Format_ARGB32_Premultiplied};
  double rows_heap_mb = 0;

  Fixture() {
    views::ui::install_assets(t.app());
    (void)theme::get_or_build_current(t.app());
    auto [win, view] = t.open<listing::ListingPage>(
        kWindow, [](Context<listing::ListingPage>& cx) { return listing::ListingPage(views::ListingKind::pulls, cx); });
    w.emplace(win);
    page = view;
    w->draw();
    auto data = big_data();
    const std::size_t before = heap_in_use();
    page->update(t.app(), [&](listing::ListingPage& p, auto& cx) { p.set_host_data(std::move(data), cx); });
    w->draw();
    (void)t.run_until([&] { return !page->read(t.app()).pull_rows_pending(); });
    w->draw();
    rows_heap_mb = static_cast<double>(heap_in_use() - before) / (1024.0 * 1024.0);
  }
  void paint() {
    image.fill(Qt::black);
    QPainter p(&image);
    platform::paint_scene(p, w->window().scene(), 1.0f);
  }
};

// The rows arriving (20,000 and 50,000 requests): the frame they land in (`landing_frame_ms`; the
// time reported holds the page's teardown too), the time until they are shown (`rows_in_ms`: made
// on another thread), the UI thread's step that takes them (`rows_step_ms`) and the frame that
// shows them (`rows_frame_ms`), beside the same rows made
// on the UI thread as the one step they were (`made_at_once_ms`) and a frame of the same page
// unchanged (`unchanged_ms`); the heap the page holds for them (`rows_heap_mb`, and a request's
// share in bytes, `per_row_b`), the same with the requests' records it keeps them with
// (`held_per_row_b`: all the window holds for a request) beside the requests' own JSON (`json_mb`).
// A requests listing in the bench's window, drawn once, with the assets and theme a window needs.
auto open_pulls_page(harness::TestApp& t) {
  views::ui::install_assets(t.app());
  (void)theme::get_or_build_current(t.app());
  auto opened = t.open<listing::ListingPage>(
      kWindow, [](Context<listing::ListingPage>& cx) { return listing::ListingPage(views::ListingKind::pulls, cx); });
  opened.first.draw();
  return opened;
}

void BM_ListingFirstFrame(benchmark::State& state) {
  const int per_repository = static_cast<int>(state.range(0)) / kRepositories;
  const auto sample = big_data(per_repository);
  const double requests = static_cast<double>(per_repository) * kRepositories;
  const double json_mb = static_cast<double>(json::write_compact(sample.pull_groups.items()).size()) / (1024.0 * 1024.0);
  double heap_mb = 0, held_mb = 0, unchanged = 0, landing = 0, rows_in = 0, rows_step = 0, rows_frame = 0, at_once = 0;
  listing::PullRowPlaces places;
  for (const auto& s : sample.spaces) {
    places.top_of.emplace(s.id, s.id);
    places.label_of.emplace(s.id, s.name);
  }
  for (auto _ : state) {
    state.PauseTiming();
    harness::TestApp t;
    auto [win, view] = open_pulls_page(t);
    const std::size_t before_records = heap_in_use();
    auto data = sample;
    // Records of its own, as the host's answer gives the window, rather than shared with the sample.
    (void)data.pull_groups.edit();
    const std::size_t before = heap_in_use();
    state.ResumeTiming();
    const auto landed = std::chrono::steady_clock::now();
    view.update(t.app(), [&](listing::ListingPage& p, auto& cx) { p.set_host_data(std::move(data), cx); });
    win.draw();
    landing += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - landed).count();
    state.PauseTiming();
    // The rows come in on a later turn of the loop: the UI thread's step that takes them and the
    // frame that shows them are timed alone.
    const auto arrival = bench_views::wait_for_rows(t, win, [&] { return view.read(t.app()).pull_rows_pending(); });
    rows_step += arrival.step_ms;
    rows_frame += arrival.frame_ms;
    rows_in += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - landed).count();
    heap_mb = static_cast<double>(heap_in_use() - before) / (1024.0 * 1024.0);
    held_mb = static_cast<double>(heap_in_use() - before_records) / (1024.0 * 1024.0);
    const auto once = std::chrono::steady_clock::now();
    {
      auto rows = listing::ListingPage::collect_pull_rows(sample.pull_groups.items(), places, false);
      benchmark::DoNotOptimize(listing::pull_space_choices(rows));
      benchmark::DoNotOptimize(listing::collect_text_choices(rows));
    }
    at_once += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - once).count();
    const auto t0 = std::chrono::steady_clock::now();
    win.window().repaint();
    win.draw();
    unchanged += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["unchanged_ms"] = unchanged / n;
  state.counters["landing_frame_ms"] = landing / n;
  state.counters["rows_in_ms"] = rows_in / n;
  state.counters["rows_step_ms"] = rows_step / n;
  state.counters["rows_frame_ms"] = rows_frame / n;
  state.counters["made_at_once_ms"] = at_once / n;
  state.counters["rows_heap_mb"] = heap_mb;
  state.counters["per_row_b"] = heap_mb * 1024 * 1024 / requests;
  state.counters["held_per_row_b"] = held_mb * 1024 * 1024 / requests;
  state.counters["json_mb"] = json_mb;
  state.counters["json_per_row_b"] = json_mb * 1024 * 1024 / requests;
}
BENCHMARK(BM_ListingFirstFrame)->Arg(20'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A click on the title column's header of a listing of 500, 20,000 or 50,000 requests, and the
// two after it (ascending, descending, unsorted again), each until the rows show in its order: the
// UI thread's step of the click with the frame it draws (`click_frame_ms`), the step that takes an
// order sorted on another thread and the frame that first draws it (`order_frame_ms`), the longest
// of these (`longest_ms`), and the time until the order shows (the time reported), beside the same
// sort made on the UI thread as the one step it was (`sorted_at_once_ms`).
void BM_ListingSortClick(benchmark::State& state) {
  const int per_repository = static_cast<int>(state.range(0)) / kRepositories;
  harness::TestApp t;
  auto [win, view] = open_pulls_page(t);
  view.update(t.app(), [&](listing::ListingPage& p, auto& cx) { p.set_host_data(big_data(per_repository), cx); });
  (void)bench_views::wait_for_rows(t, win, [&] { return view.read(t.app()).pull_rows_pending(); });
  using Clock = std::chrono::steady_clock;
  double click_frame = 0, order_frame = 0, longest = 0, at_once = 0;
  int clicks = 0;
  for (auto _ : state) {
    for (int k = 0; k < 3; ++k) {
      const auto t0 = Clock::now();
      view.update(t.app(), [](listing::ListingPage& p, auto& cx) { p.on_column_header_click(1, cx); });
      win.draw();
      const double click = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      const auto arrival = bench_views::wait_for_rows(t, win, [&] { return view.read(t.app()).pull_rows_pending(); });
      const double taken = arrival.step_ms + arrival.frame_ms;
      click_frame += click;
      order_frame += taken;
      longest = std::max({longest, click, taken});
      ++clicks;
      benchmark::DoNotOptimize(view.read(t.app()).visible_pull_rows().data());
    }
    state.PauseTiming();
    const auto& rows = view.read(t.app()).pull_rows();
    const auto once = Clock::now();
    benchmark::DoNotOptimize(listing::order_pull_rows(rows, {}, 1, 1).data());
    at_once += std::chrono::duration<double, std::milli>(Clock::now() - once).count();
    state.ResumeTiming();
  }
  state.counters["click_frame_ms"] = click_frame / clicks;
  state.counters["order_frame_ms"] = order_frame / clicks;
  state.counters["longest_ms"] = longest;
  state.counters["sorted_at_once_ms"] = at_once / static_cast<double>(state.iterations());
  state.counters["rows"] = static_cast<double>(per_repository) * kRepositories;
}
BENCHMARK(BM_ListingSortClick)->Arg(500)->Arg(20'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ListingScrollVsUnchanged(benchmark::State& state) {
  Fixture f;
  Window& window = f.w->window();
  using Clock = std::chrono::steady_clock;
  auto timed = [](auto&& fn) {
    const auto t0 = Clock::now();
    fn();
    return std::chrono::duration<double>(Clock::now() - t0).count();
  };
  double scrolled = 0, unchanged = 0;
  float direction = -40;
  int steps = 0;
  // The pointer rests over the list; each scrolled frame is one wheel event and the one frame it
  // asks for (the harness's scroll helper draws by itself, so a draw after it would count two).
  const Point pointer{720, 500};
  f.w->mouse_move(pointer);
  for (auto _ : state) {
    // Down a screenful and more, then back up, so every frame shows other rows.
    if (++steps % 200 == 0) direction = -direction;
    const double t = timed([&] {
      window.dispatch_input(ScrollWheelEvent{pointer, {ScrollDelta::Unit::Pixels, {0, direction}}, {}, TouchPhase::Moved});
      window.draw();
      f.paint();
    });
    scrolled += t;
    unchanged += timed([&] {
      window.repaint();
      window.draw();
      f.paint();
    });
    state.SetIterationTime(t);
    benchmark::DoNotOptimize(f.image.constBits());
  }
  state.counters["vs_unchanged"] = scrolled / unchanged;
  state.counters["rows_heap_mb"] = f.rows_heap_mb;
}

BENCHMARK(BM_ListingSortPulls)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListingStoredOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListingSearchKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListingScrollVsUnchanged)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
