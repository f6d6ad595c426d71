// A keystroke in one of 200 kept texts of 50 KB each (a long session's drafts: documents, issues,
// comments, prompts, file panes), as the drafts holder keeps it for the background writer; beside
// the same keystroke handed over as a copy of the whole list, which is what a writer that only
// takes whole lists costs. The writes themselves run on the background executor in both.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "state/drafts_file.hpp"
#include "ui/testing.hpp"
#include "views/drafts.hpp"

namespace drafts_bench {

constexpr std::size_t kDrafts = 200;
constexpr std::size_t kTextBytes = 50 * 1024;

std::string text_of(std::size_t i) {
  std::string text;
  while (text.size() < kTextBytes) text += "Paragraph " + std::to_string(i) + " of what was typed, not saved yet. ";
  return text;
}

state::DraftList make_list() {
  state::DraftList list;
  for (std::size_t i = 0; i < kDrafts; ++i)
    list.put({"", "document:d" + std::to_string(i), "Document " + std::to_string(i), {{"content", text_of(i)}}, i});
  return list;
}

std::filesystem::path bench_file(const char* name) {
  return std::filesystem::temp_directory_path() / (std::string("vasdel-bench-") + name + "-" + std::to_string(::getpid()) + ".json");
}

// The baseline: the keystroke's draft replaced in the list, and the whole list copied for the
// writer.
void BM_KeystrokeCopyingTheWholeList(benchmark::State& state) {
  state::DraftList list = make_list();
  std::string typed = text_of(7);
  for (auto _ : state) {
    typed += 'x';
    list.put({"", "document:d7", "Document 7", {{"content", typed}}, 0});
    state::DraftList handed = list;
    benchmark::DoNotOptimize(handed);
  }
}
BENCHMARK(BM_KeystrokeCopyingTheWholeList)->Unit(benchmark::kMicrosecond);

// The holder: the same keystroke through `Drafts::keep`, which hands the writer that one draft.
void BM_KeystrokeKeepingOneDraft(benchmark::State& state) {
  ui::harness::TestApp t;
  const auto path = bench_file("drafts");
  if (!state::drafts_file::write(make_list(), path)) {
    state.SkipWithError("could not write the drafts file");
    return;
  }
  views::drafts::Drafts::use_file(t.app(), path);
  std::string typed = text_of(7);
  for (auto _ : state) {
    typed += 'x';
    views::drafts::Drafts::keep(t.app(), "document:d7", "Document 7", {{"content", typed}});
  }
  views::drafts::Drafts::flush(t.app());
  std::filesystem::remove(path);
}
BENCHMARK(BM_KeystrokeKeepingOneDraft)->Unit(benchmark::kMicrosecond);

}  // namespace drafts_bench
