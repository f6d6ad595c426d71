// The settings search, one keystroke at a time while "runner hosts" is typed: every page and
// setting of the catalog scored against the text so far, beside a plain scan that only checks
// whether each label holds the text (no lower-casing, words or ranking).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "views/model/settings/settings.hpp"

namespace {

namespace order = views::order::settings;

std::vector<std::string> keystrokes() {
  const std::string typed = "runner hosts";
  std::vector<std::string> out;
  for (std::size_t n = 1; n <= typed.size(); ++n) out.push_back(typed.substr(0, n));
  return out;
}

void BM_SettingsSearchKeystroke(benchmark::State& state) {
  const auto& nav = state::settings_nav::get_nav();
  const auto texts = keystrokes();
  std::size_t k = 0;
  for (auto _ : state) {
    auto hits = state::settings_nav::search(nav, texts[k++ % texts.size()], views::order::settings::kDesktopClient);
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_SettingsSearchKeystroke)->Unit(benchmark::kMicrosecond);

void BM_SettingsLabelScanBaseline(benchmark::State& state) {
  const auto& nav = state::settings_nav::get_nav();
  const auto texts = keystrokes();
  std::size_t k = 0;
  for (auto _ : state) {
    const std::string& text = texts[k++ % texts.size()];
    std::size_t found = 0;
    for (const auto& p : nav.pages) found += p.label.find(text) != std::string::npos;
    for (const auto& e : nav.settings) found += e.label.find(text) != std::string::npos;
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_SettingsLabelScanBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace
