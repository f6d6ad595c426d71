// A document of 10,000 blocks (and of 100,000 for its opening) (headings, paragraphs with marks and links, nested lists, checklist
// items, quotes, code, tables) read from markdown into blocks and written back, and its blocks'
// inline markup read into rich text and written again; beside a plain split of the same text into
// lines, the floor that any line-based reader stays above. And the editor page with its details
// beside it: their frames, unchanged and after a keystroke.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "issue_page_open.hpp"
#include "present.hpp"
#include "remote/connection.hpp"
#include "support/fake_host.hpp"
#include "ui/kit/root.hpp"
#include "ui/testing.hpp"
#include "views/host_session.hpp"
#include "views/pages/editor/editor_page.hpp"
#include "views/blocks/assets.hpp"
#include "views/editor/block_editor.hpp"
#include "views/model/blocks/markdown_blocks.hpp"
#include "views/model/rich/rich_text.hpp"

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

const std::string& document(std::size_t blocks = 10000) {
  static std::map<std::size_t, std::string> made;
  auto [at, fresh] = made.try_emplace(blocks);
  if (fresh) at->second = make_document(blocks);
  return at->second;
}

void BM_SplitLines(benchmark::State& state) {
  const std::string_view md = document(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t nl; (nl = md.find('\n', start)) != std::string_view::npos; start = nl + 1)
      lines.push_back(md.substr(start, nl - start));
    benchmark::DoNotOptimize(lines);
  }
}
BENCHMARK(BM_SplitLines)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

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

// ---- the editor's frames ----

// A page around the editor: a scrolling column, as the editor page holds it.
struct Page {
  explicit Page(ui::Context<Page>& cx)
      : editor(cx.new_view<views::block_editor::BlockEditor>([](auto& ecx) { return views::block_editor::BlockEditor(ecx); })) {}
  ui::View<views::block_editor::BlockEditor> editor;
  ui::AnyElement render(ui::Window&, ui::Context<Page>&) {
    return ui::AnyElement(ui::div().id("page").size_full().flex_col().overflow_y_scroll().child(ui::cached(editor)));
  }
  static constexpr std::string_view kTypeName = "EditorBenchPage";
};

struct Frames {
  ui::harness::TestApp t;
  std::optional<ui::harness::TestWindow> window;
  ui::View<views::block_editor::BlockEditor> editor;
  Frames() {
    views::ui::install_assets(t.app());
    auto [w, p] = t.open<Page>({1000, 900}, [](ui::Context<Page>& cx) { return Page(cx); });
    window.emplace(w);
    editor = t.app().read(p).editor;
  }
  // The document put in and its first frame drawn; its rest may still be read on another thread.
  void start_load(const std::string& md) {
    t.app().update_in(editor, &window->window(), [&](views::block_editor::BlockEditor& e, auto& cx) {
      e.set_markdown(md, window->window(), cx);
    });
    window->draw();
  }
  // The whole document in and drawn.
  void load(const std::string& md) {
    start_load(md);
    (void)t.run_until([&] { return !t.app().read(editor).loading(); });
    t.run_until_idle();
    window->draw();
  }
};

// The document put into a new editor, as a page opens one, until every block is in and drawn.
// At 10,000 and 100,000 blocks, beside the plain split of the same text (BM_SplitLines at the
// same size). The editor reads a long document's start before its first frame and the rest on
// another thread: `first_frame_ms` is the load and that first frame, `longest_frame_ms` the
// longest the UI thread then worked at once (a frame, or the rest put in and drawn) while the
// rest came; the time is the whole open, the wait for the other thread within it. `editor_mb` is
// the heap the editor holds for the document once it is in, `md_mb` the text's size. Each
// iteration opens into an editor of its own: one that held the document before would keep the
// room it had grown for it, which the heap would not show again.
void BM_EditorOpen(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const std::string& md = document(static_cast<std::size_t>(state.range(0)));
  const std::size_t block_count = state::blocks::parse_markdown(md).size();
  double editor_mb = 0, first_frame = 0, longest_frame = 0;
  auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<Frames> f;
    f.emplace();
    const struct mallinfo2 before = mallinfo2();
    state.ResumeTiming();
    const auto start = Clock::now();
    f->start_load(md);
    first_frame = ms(Clock::now() - start);
    longest_frame = std::max(longest_frame, first_frame);
    while (f->t.app().read(f->editor).blocks().size() < block_count) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      const auto frame = Clock::now();
      f->t.run_until_idle(std::chrono::milliseconds(0));
      longest_frame = std::max(longest_frame, ms(Clock::now() - frame));
    }
    state.PauseTiming();
    const struct mallinfo2 after = mallinfo2();
    editor_mb = (static_cast<double>(after.uordblks + after.hblkhd) - static_cast<double>(before.uordblks + before.hblkhd)) /
                (1024.0 * 1024.0);
    f.reset();
    state.ResumeTiming();
  }
  state.counters["first_frame_ms"] = first_frame;
  state.counters["longest_frame_ms"] = longest_frame;
  state.counters["editor_mb"] = editor_mb;
  state.counters["md_mb"] = static_cast<double>(md.size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_EditorOpen)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(5);

// A document scrolled through from its start to its end, two screens a step (each block is
// built on the way), with every block in and drawn before: `scrolled_mb` is the heap the editor
// then holds for it, beside `opened_mb`, what it held just opened and drawn at its start, and
// `md_mb`, the text's size; `fields` are the blocks that still have a field at the end. The time
// is the whole scroll.
void BM_EditorScrolledThrough(benchmark::State& state) {
  const std::string& md = document(static_cast<std::size_t>(state.range(0)));
  double opened_mb = 0, scrolled_mb = 0, fields = 0;
  auto heap = [] {
    const struct mallinfo2 now = mallinfo2();
    return static_cast<double>(now.uordblks + now.hblkhd);
  };
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<Frames> f;
    f.emplace();
    const double before = heap();
    f->load(md);
    opened_mb = (heap() - before) / (1024.0 * 1024.0);
    auto at_end = [&] {
      const auto tail = f->window->bounds("block-editor-tail");
      return tail && tail->top() < 900;
    };
    state.ResumeTiming();
    while (!at_end()) {
      f->window->scroll_pixels({500, 450}, {0, -1800});
      // The paint that finds the blocks built left behind asks for the render that builds more.
      for (int pass = 0; pass < 2; ++pass) {
        f->t.run_until_idle();
        f->window->draw();
      }
    }
    state.PauseTiming();
    scrolled_mb = (heap() - before) / (1024.0 * 1024.0);
    fields = 0;
    for (const auto& b : f->t.app().read(f->editor).blocks()) fields += b.field ? 1 : 0;
    f.reset();
    state.ResumeTiming();
  }
  state.counters["opened_mb"] = opened_mb;
  state.counters["scrolled_mb"] = scrolled_mb;
  state.counters["md_mb"] = static_cast<double>(md.size()) / (1024.0 * 1024.0);
  state.counters["fields"] = fields;
}
BENCHMARK(BM_EditorScrolledThrough)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);

// One character typed into a block and its frame painted (a block in sight at the top, and one in
// the middle of the document scrolled to), beside a frame that changes nothing; for 10,000 blocks
// and, as "AtScale", for 100,000 beside them.
void keystroke_frames(benchmark::State& state, std::size_t block_count) {
  Frames f;
  f.load(document(block_count));
  if (state.range(0) > 0) {
    // Near the middle: the page scrolled there, a click into the block under the pointer. The
    // scroll is as long a part of the document at either size (4,000 px per thousand blocks).
    const std::size_t steps = 40 * block_count / 10'000;
    for (std::size_t i = 0; i < steps; ++i) {
      f.window->scroll_pixels({500, 450}, {0, -5000});
      f.t.run_until_idle();
      f.window->draw();
    }
    // A click into the gap between two blocks focuses none: the next point below is tried.
    for (float y = 450; y < 650 && !f.t.app().read(f.editor).focused_field(); y += 8) {
      f.window->click(ui::Point{300, y});
      f.t.run_until_idle();
      f.window->draw();
    }
  } else {
    const auto first = f.t.app().read(f.editor).blocks()[1].field;
    f.t.app().update_in(first, &f.window->window(), [&](views::rich_text::RichField& r, auto& cx) {
      r.focus_at(r.text().size(), f.window->window(), cx);
    });
  }
  f.t.run_until_idle();
  f.window->draw();
  // The blocks never drawn have no field, and nothing typed.
  auto typed = [&] {
    std::size_t n = 0;
    for (const auto& b : f.t.app().read(f.editor).blocks())
      if (b.field) n += f.t.app().read(b.field).text().size();
    return n;
  };
  const std::size_t before = typed();
  bench_support::Presenter screen;
  screen.present(f.window->window());
  for (auto _ : state) {
    f.window->type("x");
    f.window->draw();
    screen.present(f.window->window());
  }
  state.counters["typed"] = static_cast<double>(typed() - before);
  state.counters["focused_block"] = 0;
  if (const auto id = f.t.app().read(f.editor).focused_field()) {
    const auto& blocks = f.t.app().read(f.editor).blocks();
    for (std::size_t i = 0; i < blocks.size(); ++i)
      if (blocks[i].field.id() == *id) state.counters["focused_block"] = static_cast<double>(i);
  }
}
void BM_EditorKeystroke(benchmark::State& state) { keystroke_frames(state, 10'000); }
BENCHMARK(BM_EditorKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
void BM_EditorKeystrokeAtScale(benchmark::State& state) { keystroke_frames(state, 100'000); }
BENCHMARK(BM_EditorKeystrokeAtScale)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// What a save takes of the UI thread: the blocks as they stand, each field's text shared
// (`BM_EditorSaveSnapshot`); beside it the markdown written from them, which a save does on another
// thread (`BM_EditorSaveWriteAside`), and the whole document written as markdown on the UI thread, as
// saves did before (`BM_EditorExportMarkdown`), with BM_WriteMarkdown (the writer alone on blocks
// read beforehand) and BM_SplitLines.
void BM_EditorSaveSnapshot(benchmark::State& state) {
  Frames f;
  f.load(document(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) f.t.app().update(f.editor, [&](views::block_editor::BlockEditor& e, auto&) { benchmark::DoNotOptimize(e.snapshot_export_blocks()); });
}
BENCHMARK(BM_EditorSaveSnapshot)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_EditorSaveWriteAside(benchmark::State& state) {
  Frames f;
  f.load(document(static_cast<std::size_t>(state.range(0))));
  views::block_editor::ExportSnapshot blocks;
  f.t.app().update(f.editor, [&](views::block_editor::BlockEditor& e, auto&) { blocks = e.snapshot_export_blocks(); });
  for (auto _ : state) benchmark::DoNotOptimize(views::block_editor::BlockEditor::write_export_snapshot(blocks));
}
BENCHMARK(BM_EditorSaveWriteAside)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_EditorExportMarkdown(benchmark::State& state) {
  Frames f;
  f.load(document(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(f.t.app().read(f.editor).export_markdown(f.t.app()));
}
BENCHMARK(BM_EditorExportMarkdown)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void unchanged_frames(benchmark::State& state, std::size_t block_count) {
  Frames f;
  f.load(document(block_count));
  for (auto _ : state) {
    f.window->window().refresh();
    f.window->draw();
  }
}
void BM_EditorUnchangedFrame(benchmark::State& state) { unchanged_frames(state, 10'000); }
BENCHMARK(BM_EditorUnchangedFrame)->Unit(benchmark::kMillisecond);
void BM_EditorUnchangedFrameAtScale(benchmark::State& state) { unchanged_frames(state, 100'000); }
BENCHMARK(BM_EditorUnchangedFrameAtScale)->Unit(benchmark::kMillisecond);

// ---- the editor page with its details beside it ----

namespace editor_page = views::pages::editor;

// The page and, beside it, its details in a scrolling column, as the context panel shows them.
struct PageWithDetails {
  static constexpr std::string_view kTypeName = "EditorBenchPageWithDetails";
  ui::View<editor_page::EditorPage> page;
  ui::AnyElement render(ui::Window&, ui::Context<PageWithDetails>& cx) {
    return ui::AnyElement(ui::div().size_full().flex_row()
                              .child(ui::div().flex_grow(1).min_w(ui::px(0)).child(page))
                              .child(ui::div().id("context-page-details").w(ui::px(320)).h_full().overflow_y_scroll()
                                         .child(ui::AnyView(cx.app().read(page).details()))));
  }
};

// A document page over the fake host showing `md`, drawn until its body and its details' facts
// are in.
struct DetailsFrames {
  bench_issue_page::OwnDrafts drafts;
  test_support::FakeHost host;
  ui::harness::TestApp t;
  std::optional<ui::harness::TestWindow> window;
  ui::View<editor_page::EditorPage> page;
  explicit DetailsFrames(const std::string& md) {
    bench_issue_page::use_fake_host(t, host, drafts);
    const std::string body = R"({"id":"d1","workspaceId":"w1","parentId":null,"kind":"document","title":"Long","links":[],)"
                             R"("position":1,"createdAt":1,"updatedAt":2,"content":)" +
                             json::write_compact(json::Value(md)) + "}";
    host.route("GET", "/api/documents/{id}", [body](auto&) { return test_support::Response::json(body); });
    auto [w, v] = t.open<PageWithDetails>({1400, 900}, [&](ui::Context<PageWithDetails>& cx) {
      return PageWithDetails{cx.new_view<editor_page::EditorPage>(
          [&](auto& pcx) { return editor_page::EditorPage(views::host_api(t.app()), "d1", {}, pcx); })};
    });
    window.emplace(w);
    page = t.app().read(v).page;
    (void)t.run_until([&] {
      window->draw();
      const auto& p = t.app().read(page);
      return p.detail().has_value() && !p.details_facts_stale();
    });
  }
  double frame_ms() {
    const auto start = std::chrono::steady_clock::now();
    window->draw();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
};

// A frame that changes nothing, the details open beside a document of 10,000 and 100,000 blocks;
// beside it (`BM_EditorDetailsReadEachFrame`) the same frame with the body written and read again
// as the panel did at every frame.
void BM_EditorDetailsUnchangedFrame(benchmark::State& state) {
  DetailsFrames f(document(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) {
    f.window->window().refresh();
    f.window->draw();
  }
}
BENCHMARK(BM_EditorDetailsUnchangedFrame)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_EditorDetailsReadEachFrame(benchmark::State& state) {
  DetailsFrames f(document(static_cast<std::size_t>(state.range(0))));
  const auto& p = f.t.app().read(f.page);
  for (auto _ : state) {
    f.window->window().refresh();
    f.window->draw();
    const std::string content = f.t.app().read(p.editor()).export_markdown(f.t.app());
    benchmark::DoNotOptimize(editor_page::read_details_facts(content, p.context().documents, p.document_id()));
  }
}
BENCHMARK(BM_EditorDetailsReadEachFrame)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// A character typed into the second block with the details open: each iteration is the keystroke's
// frame and the frames after it until the details tell the new body; `longest_frame_ms` is the
// longest of them all, `facts_ms` the time until the details caught up.
void BM_EditorDetailsKeystroke(benchmark::State& state) {
  DetailsFrames f(document(static_cast<std::size_t>(state.range(0))));
  const auto field = f.t.app().read(f.t.app().read(f.page).editor()).blocks()[1].field;
  f.t.app().update_in(field, &f.window->window(), [&](views::rich_text::RichField& r, auto& cx) {
    r.focus_at(r.text().size(), f.window->window(), cx);
  });
  (void)f.t.run_until([&] {
    f.window->draw();
    return f.t.app().read(field).focus_handle().is_focused(f.window->window());
  });
  double longest = 0, caught_up = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    f.window->type("x");
    longest = std::max(longest, f.frame_ms());
    (void)f.t.run_until([&] {
      longest = std::max(longest, f.frame_ms());
      return !f.t.app().read(f.page).details_facts_stale();
    });
    caught_up += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["longest_frame_ms"] = longest;
  state.counters["facts_ms"] = caught_up / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EditorDetailsKeystroke)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
