// The issues page over 10,000 and 200,000 issues of one workspace (six statuses, five priorities,
// 40 labels, a sub-issue in every tenth): regrouping after a change of the view (grouping by
// label, then by status again), refiltering with a label rule, the local search of one
// keystroke, each beside a plain sort and a plain substring test of the same issues; the page in
// a 1440 × 900 window over 10,000: a frame of the list and of the board scrolled by 40 px beside
// the unchanged frame, taken in turn; and the page's frames as 10,000 or 200,000 issues arrive and
// as a keystroke changes the search over them, with the time until their rows are drawn; and the
// sidebar taking the host's answer of as many, with their hand-over to the page. Goals:
// regrouping and refiltering 10,000 under 30 ms; a keystroke's search over 10,000 under 10 ms; a
// scroll frame within 1.5× of the unchanged frame; no frame over 16 ms when the issues or a
// keystroke land, at either size (many issues are grouped on another thread meanwhile); nothing
// on the UI thread that grows with the issues when the sidebar takes them or hands them over.
#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <malloc.h>

#include <chrono>
#include <algorithm>
#include <random>

#include "json/json.hpp"
#include "remote/connection.hpp"
#include "support/fake_host.hpp"
#include "theme/theme.hpp"
#include "ui/platform/qt_paint.hpp"
#include "ui/testing.hpp"
#include "views/blocks/assets.hpp"
#include "views/host_session.hpp"
#include "views/pages/issues/issue_filters.hpp"
#include "views/pages/issues/issues_page.hpp"
#include "views/sidebar/detail/host_lists.hpp"
#include "views/sidebar/sidebar.hpp"
#include "rows_arrival.hpp"
#include "fake_host_session.hpp"

namespace {

using namespace views::pages::issues;
using state::issue_view::group_issues;
using Clock = std::chrono::steady_clock;
using state::issue_view::IssueFilterField;

constexpr std::int64_t kNow = 1'800'000'000'000;
const char* const kWords[] = {"login", "timeout", "billing", "cache", "search", "avatar", "deploy", "queue",
                              "webhook", "retry", "export", "theme", "cluster", "secret", "token", "report"};

std::vector<records::IssueEntry> make_issues(std::size_t n) {
  std::mt19937 rng(11);
  std::vector<records::IssueEntry> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    records::IssueEntry e;
    e.id = "issue-" + std::to_string(i);
    e.identifier = "ACM-" + std::to_string(i + 1);
    e.number = i + 1;
    e.workspace_id = "w1";
    e.title = std::string(kWords[rng() % 16]) + " " + kWords[rng() % 16] + " " + kWords[rng() % 16] + " " +
              std::to_string(i);
    e.status = static_cast<records::IssueStatus::Value>(rng() % 6);
    e.priority = static_cast<records::IssuePriority>(rng() % 5);
    e.label_ids = {"label-" + std::to_string(rng() % 40)};
    if (i % 10 == 9) e.parent_id = "issue-" + std::to_string(i - 1);
    e.position = static_cast<double>(i);
    e.created_by = i % 7 == 0 ? "agent:claude" : "owner";
    e.created_at = kNow - static_cast<std::int64_t>(rng() % 10'000'000'000ULL);
    e.updated_at = e.created_at + static_cast<std::int64_t>(rng() % 1'000'000);
    out.push_back(std::move(e));
  }
  return out;
}

GroupKeyLists key_lists() {
  GroupKeyLists lists;
  for (int i = 0; i < 40; ++i) lists.label_ids.push_back("label-" + std::to_string(i));
  return lists;
}

void BM_IssuesRegroup(benchmark::State& state) {
  const auto issues = make_issues(static_cast<std::size_t>(state.range(0)));
  const auto lists = key_lists();
  auto by_label = IssueViewState::standard_default();
  by_label.grouping = IssueGrouping::Label;
  by_label.show_empty_groups = true;
  const auto by_status = IssueViewState::standard_default();
  bool label = false;
  for (auto _ : state) {
    GroupInputs in;
    in.issues = issues;
    in.state = (label = !label) ? &by_label : &by_status;
    in.key_lists = &lists;
    in.now_ms = kNow;
    benchmark::DoNotOptimize(group_issues(in));
  }
}
BENCHMARK(BM_IssuesRegroup)->Arg(10'000)->Arg(200'000)->Unit(benchmark::kMillisecond);

void BM_IssuesRefilter(benchmark::State& state) {
  const auto issues = make_issues(static_cast<std::size_t>(state.range(0)));
  const auto lists = key_lists();
  auto filtered = IssueViewState::standard_default();
  // Most issues pass: all but two labels, and not finished.
  filtered.filters = {IssueFilterRule{{"label-3", "label-7"}, true, IssueFilterField::Label},
                      IssueFilterRule{{"done", "canceled"}, true, IssueFilterField::Status}};
  for (auto _ : state) {
    GroupInputs in;
    in.issues = issues;
    in.state = &filtered;
    in.key_lists = &lists;
    in.now_ms = kNow;
    benchmark::DoNotOptimize(group_issues(in));
  }
}
BENCHMARK(BM_IssuesRefilter)->Arg(10'000)->Arg(200'000)->Unit(benchmark::kMillisecond);

// One keystroke: the list grouped again for the longer search text.
void BM_IssuesSearchKeystroke(benchmark::State& state) {
  const auto issues = make_issues(static_cast<std::size_t>(state.range(0)));
  const auto lists = key_lists();
  const auto view_state = IssueViewState::standard_default();
  const std::unordered_set<std::string> hits;
  const char* const texts[] = {"cach", "cache", "cache t", "cache ti"};
  std::size_t k = 0;
  for (auto _ : state) {
    GroupInputs in;
    in.issues = issues;
    in.state = &view_state;
    in.search_text = texts[k++ % 4];
    in.search_hits = &hits;
    in.key_lists = &lists;
    in.now_ms = kNow;
    benchmark::DoNotOptimize(group_issues(in));
  }
}
BENCHMARK(BM_IssuesSearchKeystroke)->Arg(10'000)->Arg(200'000)->Unit(benchmark::kMillisecond);

// The floors beside them: a plain sort of the same issues by priority, and a plain substring
// test of every title (no folding, no grouping).
// The view strip's tabs as a frame draws them: counted from the issues (what a list of up to
// `IssuesPage::kIssuesGroupedAtOnce` does), beside the tabs from counts made elsewhere (what a
// longer list does). Goal: counting in the frame stays under 2 ms at the limit.
void view_tabs(benchmark::State& state, bool counted) {
  const auto issues = make_issues(static_cast<std::size_t>(state.range(0)));
  state::issue_view::IssueViews views;
  views.saved.push_back({"v1", "Mine", state::issue_view::IssueViewState::standard_default()});
  const auto all = state::issue_view::list_views(views);
  const auto counts = count_view_issues(all, views, issues, kNow);
  for (auto _ : state) {
    if (counted) benchmark::DoNotOptimize(build_view_tabs(all, views, issues, kNow, {}));
    else benchmark::DoNotOptimize(build_view_tabs(all, views, counts, {}));
  }
}
void BM_IssuesViewTabsCounted(benchmark::State& state) { view_tabs(state, true); }
void BM_IssuesViewTabsFromCountsBaseline(benchmark::State& state) { view_tabs(state, false); }
BENCHMARK(BM_IssuesViewTabsCounted)->Arg(2'000)->Arg(200'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IssuesViewTabsFromCountsBaseline)->Arg(2'000)->Arg(200'000)->Unit(benchmark::kMillisecond);

void BM_IssuesPlainSortBaseline(benchmark::State& state) {
  const auto issues = make_issues(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::vector<const records::IssueEntry*> refs;
    refs.reserve(issues.size());
    for (const auto& i : issues) refs.push_back(&i);
    std::ranges::stable_sort(refs, [](const auto* a, const auto* b) { return a->priority < b->priority; });
    benchmark::DoNotOptimize(refs.data());
  }
}
BENCHMARK(BM_IssuesPlainSortBaseline)->Arg(10'000)->Arg(200'000)->Unit(benchmark::kMillisecond);

void BM_IssuesPlainSubstringBaseline(benchmark::State& state) {
  const auto issues = make_issues(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::size_t n = 0;
    for (const auto& i : issues) n += i.title.find("cache t") != std::string::npos;
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_IssuesPlainSubstringBaseline)->Arg(10'000)->Arg(200'000)->Unit(benchmark::kMillisecond);

// Whether the page is still making the rows for what it holds.
bool rows_pending(const IssuesPage& p) { return p.groups_pending() || !p.shown_groups(); }

void plain_sort(const std::vector<records::IssueEntry>& issues) {
  std::vector<const records::IssueEntry*> refs;
  refs.reserve(issues.size());
  for (const auto& i : issues) refs.push_back(&i);
  std::ranges::stable_sort(refs, [](const auto* a, const auto* b) { return a->priority < b->priority; });
  benchmark::DoNotOptimize(refs.data());
}

struct PageFrame {
  test_support::FakeHost host;
  ui::harness::TestApp t;
  std::optional<ui::harness::TestWindow> window;
  std::optional<ui::View<IssuesPage>> page;
  std::vector<records::IssueEntry> issues;
  QImage image{1440, 900, QImage::Format_ARGB32_Premultiplied};

  explicit PageFrame(bool board, std::size_t count = 10'000) : issues(make_issues(count)) {
    host.seed(R"({"issue-labels": {"w1": []}})");
    views::ui::install_assets(t.app());
    (void)theme::get_or_build_current(t.app());
    bench_views::connect_to_host(t.app(), host);
    auto [w, view] = t.open<IssuesPage>({1440, 900}, [&](IssuesPage::Cx& cx) {
      return IssuesPage("all", views::host_api(t.app()), std::nullopt, cx);
    });
    window.emplace(w);
    page.emplace(view);
    page->update(t.app(), [&](IssuesPage& p, IssuesPage::Cx& cx) {
      p.set_workspace_views("w1", {}, cx);
      if (board) p.set_layout(state::issue_view::IssueLayout::Board, cx);
      p.update_data({"w1"}, std::make_shared<const std::vector<records::IssueEntry>>(issues), {}, std::nullopt, cx);
    });
    window->draw();
    (void)bench_views::wait_for_rows(t, *window, [&] { return rows_pending(page->read(t.app())); });
    t.run_for(std::chrono::milliseconds(200));
    window->draw();
    paint();
  }
  void paint() {
    image.fill(Qt::black);
    QPainter p(&image);
    ui::platform::paint_scene(p, window->window().scene(), 1.0f);
  }
  template <typename F>
  static double timed(F&& f) {
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  }
};

// The issues arriving (10,000 and 200,000): the UI thread's frame they land in (the benchmark's
// time) and, as many issues are grouped on another thread, how long until their rows are drawn
// (`rows_shown_ms`), with the UI thread's steps that take them (`rows_step_ms`) and the frame
// that first draws them (`rows_frame_ms`); beside a frame of the same page unchanged
// (`unchanged_ms`), a plain sort of the same issues by priority (`plain_sort_ms`) and the root
// view's hand-over (`copy_ms`: what it does on the UI thread to hand the sidebar's issues to the
// page before the page's frame, the share of a pointer); the heap the page holds for them once
// shown (`page_heap_mb`, and an issue's share in bytes: the issues are the sidebar's, so little
// beyond the rows) beside the issues' own JSON (`json_mb`).
void BM_IssuesFirstFrame(benchmark::State& state) {
  const auto issues = make_issues(static_cast<std::size_t>(state.range(0)));
  const double count = static_cast<double>(issues.size());
  const double json_mb = static_cast<double>(json::write_compact(issues).size()) / (1024.0 * 1024.0);
  double heap = 0, unchanged = 0, sorted = 0, copied = 0, shown = 0, rows_step = 0, rows_frame = 0;
  for (auto _ : state) {
    test_support::FakeHost host;
    host.seed(R"({"issue-labels": {"w1": []}})");
    ui::harness::TestApp t;
    views::ui::install_assets(t.app());
    (void)theme::get_or_build_current(t.app());
    records::Host h;
    h.id = host.options().id;
    h.urls = {host.url()};
    views::set_host_session(t.app(), views::HostSession{h, remote::connection::build_api_client({}, h)});
    auto [w, view] = t.open<IssuesPage>({1440, 900}, [&](IssuesPage::Cx& cx) {
      return IssuesPage("all", views::host_api(t.app()), std::nullopt, cx);
    });
    view.update(t.app(), [&](IssuesPage& p, IssuesPage::Cx& cx) { p.set_workspace_views("w1", {}, cx); });
    w.draw();
    // The sidebar's list as its fetch made it, on another thread; the root view hands over the
    // pointer, which the page shares.
    auto list = std::make_shared<views::sidebar::SidebarIssues>();
    list->issues = issues;
    list->workspaces.push_back({"w1", 0, issues.size()});
    const std::shared_ptr<const views::sidebar::SidebarIssues> held = std::move(list);
    std::shared_ptr<const std::vector<records::IssueEntry>> data;
    copied += PageFrame::timed([&] { data = views::sidebar::shared_issue_list(held); });
    const struct mallinfo2 before = mallinfo2();
    const auto landed = Clock::now();
    view.update(t.app(), [&](IssuesPage& p, IssuesPage::Cx& cx) { p.update_data({"w1"}, std::move(data), {}, std::nullopt, cx); });
    w.draw();
    // Timed by hand: the app's teardown at the end of each pass is no part of the frame.
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - landed).count());
    const auto arrival = bench_views::wait_for_rows(t, w, [&] { return rows_pending(view.read(t.app())); });
    shown += std::chrono::duration<double, std::milli>(Clock::now() - landed).count();
    rows_step += arrival.step_ms;
    rows_frame += arrival.frame_ms;
    const struct mallinfo2 after = mallinfo2();
    heap = (static_cast<double>(after.uordblks + after.hblkhd) - static_cast<double>(before.uordblks + before.hblkhd)) /
           (1024.0 * 1024.0);
    unchanged += PageFrame::timed([&] {
      w.window().repaint();
      w.draw();
    });
    sorted += PageFrame::timed([&] { plain_sort(issues); });
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["rows_shown_ms"] = shown / n;
  state.counters["rows_step_ms"] = rows_step / n;
  state.counters["rows_frame_ms"] = rows_frame / n;
  state.counters["unchanged_ms"] = unchanged / n;
  state.counters["plain_sort_ms"] = sorted / n;
  state.counters["copy_ms"] = copied / n;
  state.counters["page_heap_mb"] = heap;
  state.counters["per_issue_b"] = heap * 1024 * 1024 / count;
  state.counters["json_mb"] = json_mb;
  state.counters["json_per_issue_b"] = json_mb * 1024 * 1024 / count;
}
BENCHMARK(BM_IssuesFirstFrame)->Arg(10'000)->Arg(200'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The sidebar taking the host's answer of 10,000 and 200,000 issues, the same list again and a
// list with one issue renamed in turn: the UI thread's step (`apply_issues`, the benchmark's time)
// beside what the fetch does first on the background thread (`fetch_side_ms`: the answer flattened
// and compared with the list held), a comparison of the same list again issue by issue
// (`compare_ms`: what taking an unchanged answer cost the UI thread when it compared there) and a
// plain sort of the same issues by priority (`plain_sort_ms`).
void BM_IssuesSidebarAnswer(benchmark::State& state) {
  namespace sb = views::sidebar;
  const auto issues = make_issues(static_cast<std::size_t>(state.range(0)));
  test_support::FakeHost host;
  // The sidebar's own issues loop is refused: the list the steps below hand it stays theirs.
  host.route("GET", "/api/issues", [](const test_support::Request&) { return test_support::Response::error(500, "down"); });
  ui::harness::TestApp t;
  bench_views::connect_to_host(t.app(), host);
  auto [window, view] = t.open<sb::Sidebar>({320, 900}, [&](ui::Context<sb::Sidebar>& cx) {
    return sb::Sidebar(views::host_api(t.app()), std::string("w1"), false, cx);
  });
  const sb::SidebarShown shown;
  view.update(t.app(), [&](sb::Sidebar& lists, ui::Context<sb::Sidebar>&) {
    (void)sb::Sidebar::apply_issues(lists, shown, sb::answer_issues(core::now(), std::vector<sb::WorkspaceIssues>{{"w1", issues}}, nullptr));
  });
  double fetch_side = 0, compared = 0, sorted = 0;
  std::int64_t same_answers = 0;
  bool renamed = false;
  for (auto _ : state) {
    view.update(t.app(), [&](sb::Sidebar& lists, ui::Context<sb::Sidebar>&) {
      std::vector<sb::WorkspaceIssues> groups{{"w1", issues}};
      renamed = !renamed;
      if (renamed) groups[0].second[issues.size() / 2].title += " (renamed)";
      const auto held = sb::held_issues(lists);
      if (!renamed) {
        compared += PageFrame::timed([&] { benchmark::DoNotOptimize(held->issues == groups[0].second); });
        ++same_answers;
      }
      sb::IssuesAnswer answer;
      fetch_side += PageFrame::timed([&] { answer = sb::answer_issues(core::now(), std::move(groups), held); });
      const double ms = PageFrame::timed([&] { benchmark::DoNotOptimize(sb::Sidebar::apply_issues(lists, shown, std::move(answer))); });
      state.SetIterationTime(ms / 1000);
    });
    sorted += PageFrame::timed([&] { plain_sort(issues); });
    t.run_until_idle();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["fetch_side_ms"] = fetch_side / n;
  state.counters["compare_ms"] = same_answers ? compared / static_cast<double>(same_answers) : 0;
  state.counters["plain_sort_ms"] = sorted / n;
}
BENCHMARK(BM_IssuesSidebarAnswer)->Arg(10'000)->Arg(200'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

// A keystroke in the search over 10,000 and 200,000 issues shown in the page: the frame of the
// keystroke (the benchmark's time) and how long until the rows it leaves are drawn
// (`rows_shown_ms`, with `rows_frame_ms` the frame that draws them), beside a plain sort of the
// same issues by priority (`plain_sort_ms`). The longest of either frame is `worst_frame_ms`.
void BM_IssuesSearchKeystrokeFrame(benchmark::State& state) {
  PageFrame f(false, static_cast<std::size_t>(state.range(0)));
  const char* const texts[] = {"cach", "cache", "cache t", "cache ti", ""};
  std::size_t k = 0;
  double shown = 0, rows_frame = 0, sorted = 0, worst = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    f.page->update(f.t.app(), [&](IssuesPage& p, IssuesPage::Cx& cx) { p.set_search_text(texts[k++ % 5], cx); });
    f.window->draw();
    const double frame = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    state.SetIterationTime(frame / 1000);
    const auto arrival = bench_views::wait_for_rows(f.t, *f.window, [&] { return rows_pending(f.page->read(f.t.app())); });
    shown += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    rows_frame += arrival.frame_ms;
    worst = std::max({worst, frame, arrival.frame_ms});
    sorted += PageFrame::timed([&] { plain_sort(f.issues); });
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["rows_shown_ms"] = shown / n;
  state.counters["rows_frame_ms"] = rows_frame / n;
  state.counters["worst_frame_ms"] = worst;
  state.counters["plain_sort_ms"] = sorted / n;
}
BENCHMARK(BM_IssuesSearchKeystrokeFrame)->Arg(10'000)->Arg(200'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The key that moves the cursor to the next issue (and back) in the list of 10,000 and 200,000
// issues, the frame it is drawn in (the benchmark's time) beside a plain sort of the same issues
// by priority (`plain_sort_ms`).
void BM_IssuesNextIssueFrame(benchmark::State& state) {
  PageFrame f(false, static_cast<std::size_t>(state.range(0)));
  double sorted = 0;
  bool forward = true;
  for (auto _ : state) {
    const double ms = PageFrame::timed([&] {
      f.page->update(f.t.app(), [&](IssuesPage& p, IssuesPage::Cx& cx) { p.move_selection(forward, cx); });
      f.window->draw();
    });
    forward = !forward;
    state.SetIterationTime(ms / 1000);
    sorted += PageFrame::timed([&] { plain_sort(f.issues); });
  }
  state.counters["plain_sort_ms"] = sorted / static_cast<double>(state.iterations());
}
BENCHMARK(BM_IssuesNextIssueFrame)->Arg(10'000)->Arg(200'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// A status set on the page over 10,000 and 200,000 issues just handed over as the sidebar's list,
// which the sidebar still holds: the frame it is made in (the benchmark's time; the first change
// after a hand-over makes the page's own copy), beside a plain sort of the same issues by
// priority (`plain_sort_ms`).
void BM_IssuesStatusChangeFrame(benchmark::State& state) {
  PageFrame f(false, static_cast<std::size_t>(state.range(0)));
  const auto sidebar_list = std::make_shared<const std::vector<records::IssueEntry>>(f.issues);
  const std::string id = f.issues[f.issues.size() / 2].id;
  const auto status = f.issues[f.issues.size() / 2].status;
  double sorted = 0;
  bool changed = false;
  for (auto _ : state) {
    f.page->update(f.t.app(), [&](IssuesPage& p, IssuesPage::Cx& cx) { p.update_data({"w1"}, sidebar_list, {}, std::nullopt, cx); });
    f.window->draw();
    (void)bench_views::wait_for_rows(f.t, *f.window, [&] { return rows_pending(f.page->read(f.t.app())); });
    changed = !changed;
    const records::IssueStatus to = changed ? records::IssueStatus(records::IssueStatus::Canceled) : status;
    const double ms = PageFrame::timed([&] {
      f.page->update(f.t.app(), [&](IssuesPage& p, IssuesPage::Cx& cx) { p.set_issue_status(id, to, f.window->window(), cx); });
      f.window->draw();
    });
    state.SetIterationTime(ms / 1000);
    sorted += PageFrame::timed([&] { plain_sort(f.issues); });
  }
  state.counters["plain_sort_ms"] = sorted / static_cast<double>(state.iterations());
}
BENCHMARK(BM_IssuesStatusChangeFrame)->Arg(10'000)->Arg(200'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

// A scroll of 40 px, back and forth, beside the unchanged frame in turn: `vs_unchanged` is the
// scroll frame's time over the unchanged one's.
void scroll_vs_unchanged(benchmark::State& state, bool board) {
  PageFrame f(board);
  auto& window = f.window->window();
  const ui::Point at = board ? ui::Point{700, 300} : ui::Point{700, 500};
  double scrolled = 0, unchanged = 0;
  bool down = true;
  f.window->mouse_move(at);
  window.draw();
  for (auto _ : state) {
    // The wheel alone, as a wheel turns under a resting pointer.
    const double ms = PageFrame::timed([&] {
      const ui::Point delta = board ? ui::Point{down ? -40.f : 40.f, 0} : ui::Point{0, down ? -40.f : 40.f};
      window.dispatch_input(ui::ScrollWheelEvent{at, {ui::ScrollDelta::Unit::Pixels, delta}, {}, ui::TouchPhase::Moved});
      down = !down;
      window.draw();
      f.paint();
    });
    scrolled += ms;
    unchanged += PageFrame::timed([&] {
      window.repaint();
      window.draw();
      f.paint();
    });
    state.SetIterationTime(ms / 1000);
    benchmark::DoNotOptimize(f.image.constBits());
  }
  state.counters["vs_unchanged"] = scrolled / unchanged;
  state.counters["unchanged_ms"] = unchanged / static_cast<double>(state.iterations());
}

void BM_IssuesListScrollVsUnchanged(benchmark::State& state) { scroll_vs_unchanged(state, false); }
void BM_IssuesBoardScrollVsUnchanged(benchmark::State& state) { scroll_vs_unchanged(state, true); }
BENCHMARK(BM_IssuesListScrollVsUnchanged)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IssuesBoardScrollVsUnchanged)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
