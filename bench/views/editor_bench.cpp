// A document of 10,000 blocks (headings, paragraphs with marks and links, nested lists, checklist
// items, quotes, code, tables) read from markdown into blocks and written back, and its blocks'
// inline markup read into rich text and written again; beside a plain split of the same text into
// lines, the floor that any line-based reader stays above.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "views/editor/markdown_blocks.hpp"
#include "views/editor/rich_text.hpp"

namespace {

std::string make_document(std::size_t blocks) {
  std::string md;
  for (std::size_t i = 0; i < blocks; ++i) {
    const std::string n = std::to_string(i);
    switch (i % 10) {
      case 0: md += "## Section " + n + "\n\n"; break;
      case 1: md += "Paragraph " + n + " with **bold**, *italic*, `code` and [a link](https://example.com/" + n + ").\n\n"; break;
      case 2: md += "- item " + n + "\n"; break;
      case 3: md += "  - nested [[Roadmap|the roadmap]] " + n + "\n\n"; break;
      case 4: md += "1. step " + n + "\n"; break;
      case 5: md += "2. step ~~old~~ " + n + "\n\n"; break;
      case 6: md += "- [x] done " + n + "\n\n"; break;
      case 7: md += "> quoted " + n + "\n> more\n\n"; break;
      case 8: md += "```cpp\nint x = " + n + ";\n```\n\n"; break;
      case 9: md += "| a | b |\n| --- | --- |\n| " + n + " | x |\n\n"; break;
    }
  }
  return md;
}

const std::string& document() {
  static const std::string md = make_document(10000);
  return md;
}

void BM_SplitLines(benchmark::State& state) {
  const std::string_view md = document();
  for (auto _ : state) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t nl; (nl = md.find('\n', start)) != std::string_view::npos; start = nl + 1)
      lines.push_back(md.substr(start, nl - start));
    benchmark::DoNotOptimize(lines);
  }
}
BENCHMARK(BM_SplitLines)->Unit(benchmark::kMillisecond);

void BM_ReadMarkdown(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(state::blocks::parse_markdown(document()));
  state.counters["blocks"] = static_cast<double>(state::blocks::parse_markdown(document()).size());
}
BENCHMARK(BM_ReadMarkdown)->Unit(benchmark::kMillisecond);

void BM_WriteMarkdown(benchmark::State& state) {
  const auto blocks = state::blocks::parse_markdown(document());
  for (auto _ : state) benchmark::DoNotOptimize(state::blocks::write_markdown(blocks));
}
BENCHMARK(BM_WriteMarkdown)->Unit(benchmark::kMillisecond);

// What opening and saving add for the blocks' inline text: markup to rich text and back.
void BM_RichTextRoundTrip(benchmark::State& state) {
  const auto blocks = state::blocks::parse_markdown(document());
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (const auto& b : blocks) bytes += state::rich::to_markup(state::rich::parse_markup(b.text)).size();
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_RichTextRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace
