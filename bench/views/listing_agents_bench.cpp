// The agents listing with 8,000 and 50,000 agents in as many spaces as a hundredfold host holds
// (a top space and its worktree for every two agents): a key typed into its search ("key") and a
// click on its Title header ("click"). Each reports the frame of the key or the click
// (`input_frame_ms`: the page's update and the frame drawn after it), the UI thread's steps until
// the new rows are taken and the frame that first draws them (`result_frame_ms`), the longest of
// these frames (`longest_ms`), and beside them the same filter or sort done at once on the UI
// thread (`at_once_ms`), the baseline of the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "theme/theme.hpp"
#include "ui/testing.hpp"
#include "ui/ui.hpp"
#include "views/blocks/assets.hpp"
#include "views/pages/listing/listing_page.hpp"
#include "views/tasks/task_frame.hpp"
#include "rows_arrival.hpp"

namespace listing_agents_bench {

using namespace ui;
namespace listing = views::pages::listing;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr Size kWindow{1440, 900};
constexpr std::int64_t kNow = 1765929600000;

const char* const kWords[] = {"Retry", "webhooks", "with", "backoff", "Upgrade", "the", "cluster", "Tidy",
                              "shell", "aliases", "Split", "billing", "module", "Cache", "avatar", "images"};

listing::ListingHostData agents_data(int agents) {
  listing::ListingHostData d;
  d.scope_label = "Acme";
  d.spaces_loaded = d.agents_loaded = d.documents_loaded = true;
  const int tops = std::max(1, agents / 2);
  for (int s = 0; s < tops; ++s) {
    records::SpaceSummary space;
    space.id = "space-" + std::to_string(s);
    space.name = "service-" + std::to_string(s);
    space.path = "/src/" + space.name;
    space.git = records::GitInfo{};
    space.git->branch = "main";
    records::SpaceSummary tree;
    tree.id = space.id + "-wt";
    tree.name = "checkout-" + std::to_string(s);
    tree.path = space.path + "-wt";
    tree.git = records::GitInfo{};
    tree.git->branch = "feat/" + std::string(kWords[s % 16]) + "-" + std::to_string(s);
    space.children.push_back(std::move(tree));
    d.spaces.push_back(std::move(space));
  }
  for (int n = 0; n < agents; ++n) {
    const auto& top = d.spaces[static_cast<std::size_t>((n / 2) % tops)];
    records::ConversationSummary c;
    c.id = "conv-" + std::to_string(n);
    c.seat = n % 5 == 0 ? "codex:" + std::to_string(n % 4) : "claude:" + std::to_string(n % 4);
    c.space_id = n % 2 == 0 ? top.id : top.children[0].id;
    c.title = std::string(kWords[n % 16]) + " " + kWords[(n / 16) % 16] + " " + kWords[(n / 7) % 16] + " " +
              std::to_string(n);
    c.activity = n % 3 == 0 ? records::AgentActivity::Working
                 : n % 7 == 0 ? records::AgentActivity::Blocked
                              : records::AgentActivity::Idle;
    c.last_activity_at = kNow - static_cast<std::int64_t>((n * 7919) % 20000) * 60'000;
    c.last_action = "Edited src/" + std::string(kWords[n % 16]) + ".cpp";
    c.tab = records::ConversationTab{"tab-" + c.id, 1, "1", records::LabelSource::Agent, 0};
    c.terminal_open = true;
    d.conversations.push_back(std::move(c));
  }
  return d;
}

struct Page {
  harness::TestApp t;
  std::optional<harness::TestWindow> win;
  std::optional<View<listing::ListingPage>> view;
  fs::path dir;

  explicit Page(int agents) {
    dir = fs::temp_directory_path() / ("vasdel-agents-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    views::ui::install_assets(t.app());
    (void)theme::get_or_build_current(t.app());
    auto [w, v] = t.open<listing::ListingPage>(
        kWindow, [this](Context<listing::ListingPage>& cx) {
          listing::ListingPage p(views::ListingKind::agents, cx);
          p.set_view_prefs_file(dir / "view.json", cx);
          return p;
        });
    win.emplace(std::move(w));
    view.emplace(v);
    t.app().update_in(*view, &win->window(), [&](listing::ListingPage& p, Context<listing::ListingPage>& cx) {
      p.attach_search_and_filters(dir / "filters.json", win->window(), cx);
      p.set_host_data(agents_data(agents), cx);
    });
    win->draw();
    wait();
  }
  ~Page() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;

  bench_views::RowsArrival wait() {
    return bench_views::wait_for_rows(t, *win, [&] { return view->read(t.app()).rows_pending(); });
  }
};

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

struct Figures {
  double input = 0, result = 0, longest = 0, at_once = 0;
  int inputs = 0, runs = 0;
  void report(benchmark::State& state) const {
    state.counters["input_frame_ms"] = input / inputs;
    state.counters["result_frame_ms"] = result / inputs;
    state.counters["longest_ms"] = longest;
    state.counters["at_once_ms"] = at_once / runs;
    state.counters["agents"] = static_cast<double>(state.range(0));
  }
};

// The input, its frame, then the result's arrival and the frame drawing it.
template <typename Input>
void time_input(Page& page, Figures& f, Input&& input) {
  const auto t0 = Clock::now();
  page.view->update(page.t.app(), [&](listing::ListingPage& p, auto& cx) { input(p, cx); });
  page.win->draw();
  const double frame = ms_since(t0);
  const auto arrival = page.wait();
  const double taken = arrival.step_ms + arrival.frame_ms;
  f.input += frame;
  f.result += taken;
  f.longest = std::max({f.longest, frame, taken});
  ++f.inputs;
}

void BM_AgentsFilterKey(benchmark::State& state) {
  Page page(static_cast<int>(state.range(0)));
  Figures f;
  // "c", "ch", "che", ... "checkout" and back: each step is one key (the last ones Backspace).
  const std::string word = "checkout";
  std::size_t typed = 0;
  bool forward = true;
  for (auto _ : state) {
    for (int k = 0; k < 4; ++k) {
      if (forward && typed == word.size()) forward = false;
      if (!forward && typed == 1) forward = true;
      typed += forward ? 1 : static_cast<std::size_t>(-1);
      const std::string query = word.substr(0, typed);
      time_input(page, f, [&](listing::ListingPage& p, auto& cx) { p.set_query(query, cx); });
    }
    state.PauseTiming();
    const auto t0 = Clock::now();
    page.view->update(page.t.app(), [&](listing::ListingPage& p, auto&) {
      benchmark::DoNotOptimize(p.order_agents_at_once(p.sort()));
    });
    f.at_once += ms_since(t0);
    ++f.runs;
    state.ResumeTiming();
  }
  f.report(state);
}
BENCHMARK(BM_AgentsFilterKey)->Arg(8'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AgentsSortClick(benchmark::State& state) {
  Page page(static_cast<int>(state.range(0)));
  Figures f;
  for (auto _ : state) {
    // Title ascending, descending, then unsorted.
    for (int k = 0; k < 3; ++k)
      time_input(page, f, [](listing::ListingPage& p, auto& cx) { p.on_column_header_click(2, cx); });
    state.PauseTiming();
    const auto t0 = Clock::now();
    page.view->update(page.t.app(), [&](listing::ListingPage& p, auto&) {
      benchmark::DoNotOptimize(p.order_agents_at_once({2, views::order::listing::SortDirection::Ascending}));
    });
    f.at_once += ms_since(t0);
    ++f.runs;
    state.ResumeTiming();
  }
  f.report(state);
}
BENCHMARK(BM_AgentsSortClick)->Arg(8'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace listing_agents_bench
