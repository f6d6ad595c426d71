// The processes table sorted by its name column at 1,000, 2,000, 10,000 and 50,000 rows (at 100
// times the sample's data the host lists about 970 running things; up to 2,000 the table is
// sorted on the UI thread, past that on another thread while the rows shown stay): the table's
// stable sort, which asks the row test of every pair it compares (each comparison folds both
// names again), beside a sort of the same cells that folds each name once and then ranks them.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "views/pages/listing/listing_page.hpp"

namespace {

using views::order::listing::ListSort;
using views::order::listing::SortDirection;
using views::pages::listing::CellValue;
using views::pages::listing::ListingPage;

// Names as a host lists them: a few commands over many folders and numbered workers, mixed case.
std::vector<std::vector<CellValue>> make_rows(std::size_t n) {
  static const char* const kCommands[] = {"node server.js", "Vite", "cargo watch", "python -m http.server",
                                          "postgres", "npm run dev", "Redis-Server", "make test"};
  std::mt19937 rng(7);
  std::vector<std::vector<CellValue>> rows(n);
  for (auto& row : rows) {
    std::string name = kCommands[rng() % std::size(kCommands)];
    name += " worker-" + std::to_string(rng() % 5000);
    row.push_back(views::pages::listing::text_cell(std::move(name)));
  }
  return rows;
}

constexpr ListSort kByName{0, SortDirection::Ascending};

void BM_ProcessNamesSortedByRowTest(benchmark::State& state) {
  const auto rows = make_rows(static_cast<std::size_t>(state.range(0)));
  std::vector<const CellValue*> cells;
  cells.reserve(rows.size());
  for (const auto& row : rows) cells.push_back(&row.front());
  for (auto _ : state) benchmark::DoNotOptimize(ListingPage::order_rows_by_column(cells, kByName).data());
}
BENCHMARK(BM_ProcessNamesSortedByRowTest)->Arg(1'000)->Arg(2'000)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

void BM_ProcessNamesSortedFoldedOnce(benchmark::State& state) {
  const auto rows = make_rows(static_cast<std::size_t>(state.range(0)));
  std::vector<const CellValue*> cells;
  cells.reserve(rows.size());
  for (const auto& row : rows) cells.push_back(&row.front());
  for (auto _ : state) benchmark::DoNotOptimize(views::pages::listing::sort_cells(cells, true).data());
}
BENCHMARK(BM_ProcessNamesSortedFoldedOnce)->Arg(1'000)->Arg(2'000)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

}  // namespace
