// The list orderings at 1x, 10x and 20x, each beside a plain sort of the same records (the floor
// an ordering of n records cannot go under): the issues page's order and grouping of 5,000 issues,
// the canvas's tab tree of 2,000 tabs and provenance order and nesting of 2,000 space cards, and
// the palette's hit order of 5,000 hits.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "spread.hpp"
#include "state/palette_ranking.hpp"
#include "views/canvas/detail/canvas_layout.hpp"
#include "views/canvas/detail/canvas_provenance.hpp"
#include "views/issues/issues_order.hpp"

namespace {

using namespace views::order;

std::vector<records::IssueEntry> make_issues(std::size_t n) {
  std::mt19937 rng(11);
  std::vector<records::IssueEntry> issues(n);
  for (std::size_t i = 0; i < n; ++i) {
    auto& e = issues[i];
    e.id = "issue-" + std::to_string(i);
    e.title = "Fix the thing " + std::to_string(rng() % 1000);
    e.status = static_cast<records::IssueStatus::Value>(rng() % 6);
    e.priority = static_cast<records::IssuePriority>(rng() % 5);
    e.updated_at = static_cast<std::int64_t>(rng() % 100000);
    e.created_at = static_cast<std::int64_t>(rng() % 100000);
    e.position = static_cast<double>(rng() % 5000);
    for (std::size_t l = rng() % 3; l > 0; --l) e.label_ids.push_back("label-" + std::to_string(rng() % 20));
  }
  return issues;
}

// The issues and the labels the grouping lists, its empty groups included.
struct LabelledIssues {
  std::vector<records::IssueEntry> issues;
  issues::IssueGroupContext context;
};
LabelledIssues make_labelled_issues(std::size_t scale) {
  LabelledIssues in{make_issues(5000 * scale), {}};
  for (int l = 0; l < 20; ++l) in.context.label_ids.push_back("label-" + std::to_string(l));
  return in;
}

// One rebuild of the issues list: ordered by title (the costliest key), then grouped by label
// with the empty groups.
[[gnu::noinline]] void issue_order_and_groups(const LabelledIssues& in) {
  issues::IssueRefs refs;
  refs.reserve(in.issues.size());
  for (const auto& i : in.issues) refs.push_back(&i);
  state::issue_view::sort_issues(refs, issues::IssueOrdering::Title, issues::SortDirection::Ascending);
  auto groups = state::issue_view::build_issue_groups(refs, issues::IssueGrouping::Label, true, {}, in.context);
  benchmark::DoNotOptimize(groups);
}
void BM_IssueOrderAndGroups(benchmark::State& st) {
  const auto in = make_labelled_issues(static_cast<std::size_t>(st.range(0)));
  for (auto _ : st) issue_order_and_groups(in);
}
BENCHMARK(BM_IssueOrderAndGroups)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

// The scale-1 step over 10 (and 20) distinct scale-1 sets in turn (bench_views::run_spread);
// every spread below is built the same way.
void BM_IssueOrderAndGroupsSpread(benchmark::State& st) {
  bench_views::run_spread(st, [] { return make_labelled_issues(1); }, issue_order_and_groups);
}
BENCHMARK(BM_IssueOrderAndGroupsSpread)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

[[gnu::noinline]] void issue_priority_order(const std::vector<records::IssueEntry>& issues) {
  issues::IssueRefs refs;
  refs.reserve(issues.size());
  for (const auto& i : issues) refs.push_back(&i);
  state::issue_view::sort_issues(refs, issues::IssueOrdering::Priority, issues::SortDirection::Descending);
  benchmark::DoNotOptimize(refs);
}
void BM_IssuePriorityOrder(benchmark::State& st) {
  const auto issues = make_issues(5000 * static_cast<std::size_t>(st.range(0)));
  for (auto _ : st) issue_priority_order(issues);
}
BENCHMARK(BM_IssuePriorityOrder)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_IssuePriorityOrderSpread(benchmark::State& st) {
  bench_views::run_spread(st, [] { return make_issues(5000); }, issue_priority_order);
}
BENCHMARK(BM_IssuePriorityOrderSpread)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

[[gnu::noinline]] void issue_plain_sort(const std::vector<records::IssueEntry>& issues) {
  std::vector<const records::IssueEntry*> refs;
  refs.reserve(issues.size());
  for (const auto& i : issues) refs.push_back(&i);
  std::stable_sort(refs.begin(), refs.end(), [](const auto* a, const auto* b) { return a->updated_at > b->updated_at; });
  benchmark::DoNotOptimize(refs);
}
void BM_IssuePlainSortBaseline(benchmark::State& st) {
  const auto issues = make_issues(5000 * static_cast<std::size_t>(st.range(0)));
  for (auto _ : st) issue_plain_sort(issues);
}
BENCHMARK(BM_IssuePlainSortBaseline)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_IssuePlainSortBaselineSpread(benchmark::State& st) {
  bench_views::run_spread(st, [] { return make_issues(5000); }, issue_plain_sort);
}
BENCHMARK(BM_IssuePlainSortBaselineSpread)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

// 2,000 tabs (at 1x), each opened from a random earlier tab or none: trees of any depth.
std::vector<records::TabSummary> make_tabs(std::size_t n) {
  std::mt19937 rng(5);
  std::vector<records::TabSummary> tabs(n);
  for (std::size_t i = 0; i < n; ++i) {
    tabs[i].id = "tab-" + std::to_string(i);
    if (i > 0 && rng() % 4) tabs[i].parent_tab_id = "tab-" + std::to_string(rng() % i);
  }
  std::shuffle(tabs.begin(), tabs.end(), rng);
  return tabs;
}

// The tabs of one space, each with its pane.
struct SpaceTabs {
  std::vector<records::TabSummary> tabs;
  records::SpaceSummary space;
};
SpaceTabs make_space_tabs(std::size_t scale) {
  SpaceTabs in{make_tabs(2000 * scale), {}};
  for (auto& t : in.tabs) t.panes.emplace_back().id = t.id + "-pane";
  in.space.id = "space";
  return in;
}
[[gnu::noinline]] void canvas_tab_tree(const SpaceTabs& in) {
  auto group = state::canvas::build_space_cards(in.space, in.tabs, {});
  benchmark::DoNotOptimize(group);
}
void BM_CanvasTabTree(benchmark::State& st) {
  const auto in = make_space_tabs(static_cast<std::size_t>(st.range(0)));
  for (auto _ : st) canvas_tab_tree(in);
}
BENCHMARK(BM_CanvasTabTree)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_CanvasTabTreeSpread(benchmark::State& st) {
  bench_views::run_spread(st, [] { return make_space_tabs(1); }, canvas_tab_tree);
}
BENCHMARK(BM_CanvasTabTreeSpread)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

// 2,000 space cards (at 1x), each over the card of one agent; two in three made by a random
// agent's card (loops included).
std::vector<state::canvas::CanvasCard> make_space_cards(std::size_t n) {
  std::mt19937 rng(9);
  std::vector<state::canvas::CanvasCard> cards(n);
  for (std::size_t i = 0; i < n; ++i) {
    cards[i].id = "space:" + std::to_string(i);
    cards[i].kind = state::canvas::kGroupCard;
    auto& agent = cards[i].children.emplace_back();
    agent.id = "tab:" + std::to_string(i);
    agent.conversation_id = "c-" + std::to_string(i);
    if (i > 0 && rng() % 3) cards[i].creator.emplace().conversation_id = "c-" + std::to_string(rng() % n);
  }
  return cards;
}
using Cards = std::vector<state::canvas::CanvasCard>;

// The canvas orders the cards it is handed where they lie and compares them in that order with
// the ones it shows; only a changed canvas then moves them into place.
[[gnu::noinline]] void canvas_provenance_order(const Cards& cards) {
  auto order = state::canvas_provenance::provenance_order(cards);
  benchmark::DoNotOptimize(order);
}
void BM_CanvasProvenanceOrder(benchmark::State& st) {
  const auto cards = make_space_cards(2000 * static_cast<std::size_t>(st.range(0)));
  for (auto _ : st) canvas_provenance_order(cards);
}
BENCHMARK(BM_CanvasProvenanceOrder)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

// A fresh list of the same cards reaching the canvas (every refresh of an unchanged host): the
// cards put in order, then compared with the shown ones. The baseline orders them by index where
// they lie and moves none unless they differ; the other moves them into order first.
template <class Take>
void run_fresh_cards(benchmark::State& st, Take take) {
  const auto fresh = make_space_cards(2000 * static_cast<std::size_t>(st.range(0)));
  const auto shown = state::canvas_provenance::order_by_provenance(fresh);
  for (auto _ : st) {
    st.PauseTiming();
    auto cards = fresh;
    st.ResumeTiming();
    benchmark::DoNotOptimize(take(std::move(cards), shown));
  }
}
void BM_CanvasFreshCardsByIndex(benchmark::State& st) {
  run_fresh_cards(st, [](Cards cards, const Cards& shown) {
    const auto order = state::canvas_provenance::provenance_order(cards);
    if (std::ranges::equal(order, shown, [&](std::size_t k, const auto& s) { return cards[k] == s; })) return true;
    state::canvas_provenance::permute_cards(cards, order);
    return false;
  });
}
BENCHMARK(BM_CanvasFreshCardsByIndex)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
void BM_CanvasFreshCardsOrdered(benchmark::State& st) {
  run_fresh_cards(st, [](Cards cards, const Cards& shown) {
    cards = state::canvas_provenance::order_by_provenance(std::move(cards));
    return cards == shown;
  });
}
BENCHMARK(BM_CanvasFreshCardsOrdered)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_CanvasProvenanceOrderSpread(benchmark::State& st) {
  bench_views::run_spread(st, [] { return make_space_cards(2000); }, canvas_provenance_order);
}
BENCHMARK(BM_CanvasProvenanceOrderSpread)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

// The tree arrangement nests the shown cards where they lie (the created spaces hung under their
// creators' cards, nothing copied) and drops the nesting once it has laid the trees out: both are
// timed, as every tree layout pays them.
[[gnu::noinline]] void canvas_provenance_nesting(const Cards& cards) {
  auto nested = state::canvas_provenance::nest_by_provenance(std::span<const state::canvas::CanvasCard>(cards));
  benchmark::DoNotOptimize(nested);
}
void BM_CanvasProvenanceNesting(benchmark::State& st) {
  const auto cards = make_space_cards(2000 * static_cast<std::size_t>(st.range(0)));
  for (auto _ : st) canvas_provenance_nesting(cards);
}
BENCHMARK(BM_CanvasProvenanceNesting)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_CanvasProvenanceNestingSpread(benchmark::State& st) {
  bench_views::run_spread(st, [] { return make_space_cards(2000); }, canvas_provenance_nesting);
}
BENCHMARK(BM_CanvasProvenanceNestingSpread)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

// A copy of the shown cards and its dropping, alone: what the tree arrangement paid before it
// nested the cards where they lie, and still pays in the expert view, which resizes a copy. It
// grows fastest once the cards (nearly 700 bytes each, 28 MB at 10x, 56 MB at 20x) no longer fit
// the CPU's last cache.
[[gnu::noinline]] void canvas_copy(const Cards& cards) {
  auto copy = std::vector(cards);
  benchmark::DoNotOptimize(copy);
}
void BM_CanvasCopyBaseline(benchmark::State& st) {
  const auto cards = make_space_cards(2000 * static_cast<std::size_t>(st.range(0)));
  for (auto _ : st) canvas_copy(cards);
}
BENCHMARK(BM_CanvasCopyBaseline)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_CanvasCopyBaselineSpread(benchmark::State& st) {
  bench_views::run_spread(st, [] { return make_space_cards(2000); }, canvas_copy);
}
BENCHMARK(BM_CanvasCopyBaselineSpread)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

// What a dragged card takes with it (the free arrangement works it out at every layout): each
// card's parent once created spaces hang under their creators, from the shown cards.
[[gnu::noinline]] void canvas_nested_parents(const Cards& cards) {
  auto parents = state::canvas_provenance::map_nested_parents(cards);
  benchmark::DoNotOptimize(parents);
}
void BM_CanvasNestedParents(benchmark::State& st) {
  const auto cards = make_space_cards(2000 * static_cast<std::size_t>(st.range(0)));
  for (auto _ : st) canvas_nested_parents(cards);
}
BENCHMARK(BM_CanvasNestedParents)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_CanvasNestedParentsSpread(benchmark::State& st) {
  bench_views::run_spread(st, [] { return make_space_cards(2000); }, canvas_nested_parents);
}
BENCHMARK(BM_CanvasNestedParentsSpread)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

// Every card of the same trees read once for what the provenance steps look at (its kind, its
// conversation and pane, its creator, its children): the floor for any step that must look at
// every card, and where the records' leaving the caches shows.
[[gnu::noinline]] void canvas_read(const Cards& cards) {
  std::size_t seen = 0;
  auto read = [&](auto& self, const state::canvas::CanvasCard& c) -> void {
    seen += c.kind + (c.conversation_id ? c.conversation_id->size() : 0) + (c.pane_id ? c.pane_id->size() : 0) +
            (c.creator && c.creator->conversation_id ? c.creator->conversation_id->size() : 0);
    for (const auto& child : c.children) self(self, child);
  };
  for (const auto& c : cards) read(read, c);
  benchmark::DoNotOptimize(seen);
}
void BM_CanvasReadBaseline(benchmark::State& st) {
  const auto cards = make_space_cards(2000 * static_cast<std::size_t>(st.range(0)));
  for (auto _ : st) canvas_read(cards);
}
BENCHMARK(BM_CanvasReadBaseline)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_CanvasReadBaselineSpread(benchmark::State& st) {
  bench_views::run_spread(st, [] { return make_space_cards(2000); }, canvas_read);
}
BENCHMARK(BM_CanvasReadBaselineSpread)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

// The same cards copied and sorted by id: what building the same list costs without the tree.
[[gnu::noinline]] void canvas_plain_sort(const Cards& cards) {
  auto sorted = cards;
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  benchmark::DoNotOptimize(sorted);
}
void BM_CanvasPlainSortBaseline(benchmark::State& st) {
  const auto cards = make_space_cards(2000 * static_cast<std::size_t>(st.range(0)));
  for (auto _ : st) canvas_plain_sort(cards);
}
BENCHMARK(BM_CanvasPlainSortBaseline)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_CanvasPlainSortBaselineSpread(benchmark::State& st) {
  bench_views::run_spread(st, [] { return make_space_cards(2000); }, canvas_plain_sort);
}
BENCHMARK(BM_CanvasPlainSortBaselineSpread)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

// 5,000 hits (at 1x) and the keys they are ordered by.
struct PaletteHits {
  std::vector<state::palette_ranking::PaletteKey> keys;
  std::vector<state::palette_ranking::PaletteHit> hits;
};
PaletteHits make_palette_hits(std::size_t scale) {
  using namespace state::palette_ranking;
  const std::size_t n = 5000 * scale;
  std::mt19937 rng(3);
  PaletteHits in{std::vector<PaletteKey>(n), std::vector<PaletteHit>(n)};
  for (std::size_t i = 0; i < n; ++i) {
    in.keys[i].time = static_cast<std::int64_t>(rng() % 100000);
    if (rng() % 2) in.keys[i].state = static_cast<ConversationState>(rng() % 4);
    in.hits[i] = {i, static_cast<float>(rng() % 50)};
  }
  return in;
}

// The palette lists only its first rows, so it orders only those: a hit list made afresh for
// each query (here copied, as the query's scoring would build it), the top rows kept in order.
[[gnu::noinline]] void palette_hit_order(const PaletteHits& in) {
  auto sorted = in.hits;
  state::palette_ranking::keep_top_hits(in.keys, sorted, state::palette_ranking::kMaxRows);
  benchmark::DoNotOptimize(sorted);
}
void BM_PaletteHitOrder(benchmark::State& st) {
  const auto in = make_palette_hits(static_cast<std::size_t>(st.range(0)));
  for (auto _ : st) palette_hit_order(in);
}
BENCHMARK(BM_PaletteHitOrder)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_PaletteHitOrderSpread(benchmark::State& st) {
  bench_views::run_spread(st, [] { return make_palette_hits(1); }, palette_hit_order);
}
BENCHMARK(BM_PaletteHitOrderSpread)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

// The issue groups of a page grouped by space, as many groups as the page lists spaces (100 at
// 1x): ordered by the page's ranks read from one map of the order list, beside the same order by
// the comparison that searches the order list at every step.
struct SpaceGroups {
  std::vector<issues::IssueGroup> groups;
  std::vector<std::string> order;
};
SpaceGroups make_space_groups(std::size_t scale) {
  const std::size_t n = 100 * scale;
  std::mt19937 rng(5);
  SpaceGroups in;
  for (std::size_t i = 0; i < n; ++i) in.order.push_back("space-" + std::to_string(i));
  in.groups.resize(n + 1);
  for (std::size_t i = 0; i < n; ++i) in.groups[i].key = in.order[i];
  in.groups[n].key = "none";
  std::shuffle(in.groups.begin(), in.groups.end(), rng);
  return in;
}
[[gnu::noinline]] void space_groups_by_rank_map(const SpaceGroups& in) {
  auto groups = in.groups;
  state::issue_view::sort_issue_groups(groups, in.order, true);
  benchmark::DoNotOptimize(groups);
}
[[gnu::noinline]] void space_groups_by_comparison(const SpaceGroups& in) {
  auto groups = in.groups;
  std::ranges::stable_sort(groups, [&](const issues::IssueGroup& a, const issues::IssueGroup& b) {
    return state::issue_view::group_sorts_before(a.key, b.key, true, in.order);
  });
  benchmark::DoNotOptimize(groups);
}
void BM_SpaceGroupOrderByRankMap(benchmark::State& st) {
  const auto in = make_space_groups(static_cast<std::size_t>(st.range(0)));
  for (auto _ : st) space_groups_by_rank_map(in);
}
BENCHMARK(BM_SpaceGroupOrderByRankMap)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);
void BM_SpaceGroupOrderByComparison(benchmark::State& st) {
  const auto in = make_space_groups(static_cast<std::size_t>(st.range(0)));
  for (auto _ : st) space_groups_by_comparison(in);
}
BENCHMARK(BM_SpaceGroupOrderByComparison)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace

