// The sidebar's documents tree over a host with 20,000 entries: 2,000 folders (200 at the top, each
// holding nine sub-folders) and 18,000 documents (nine in every folder), in a 320 × 900 window shown as a cached view as the main window shows
// it: a folder unfolded and folded again, and a drag frame (the pointer moving between two rows
// while a document is dragged, so the drop mark moves), each painted; beside them, in the same run,
// the frame with nothing changed and the same rectangles, icons and texts painted straight with
// QPainter. Goals: a fold or unfold under 8 ms; a drag frame under 8 ms.
#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <fmt/format.h>

#include <chrono>
#include <string>

#include "direct_paint.hpp"
#include "remote/connection.hpp"
#include "support/fake_host.hpp"
#include "theme/theme.hpp"
#include "ui/platform/qt_paint.hpp"
#include "ui/testing.hpp"
#include "views/blocks/assets.hpp"
#include "views/host_session.hpp"
#include "views/sidebar/sidebar.hpp"
#include "fake_host_session.hpp"

namespace {

using views::sidebar::Sidebar;
using Clock = std::chrono::steady_clock;

constexpr int kTopFolders = 200;
constexpr int kPerFolder = 9;

// Titles as people write them, of varied lengths.
std::string seed() {
  static const char* const kWords[] = {"Roadmap", "Meeting notes", "Release checklist", "Design review",
                                       "Postmortem", "Onboarding", "API draft", "Q3 planning", "Ideas"};
  std::string docs;
  docs.reserve(20000 * 190);
  int n = 0;
  auto add = [&](const std::string& id, const std::string& parent, bool folder, const std::string& title, int pos) {
    if (!docs.empty()) docs += ',';
    docs += fmt::format(
        R"({{"id":"{}","workspaceId":"w0","parentId":{},"kind":"{}","title":"{}","links":[],"position":{},)"
        R"("createdAt":{},"updatedAt":{}}})",
        id, parent.empty() ? "null" : "\"" + parent + "\"", folder ? "folder" : "document", title, pos, n, n);
    ++n;
  };
  for (int top = 0; top < kTopFolders; ++top) {
    const std::string top_id = fmt::format("f{}", top);
    add(top_id, "", true, fmt::format("{} {}", kWords[top % 9], top), top);
    for (int sub = 0; sub < kPerFolder; ++sub) {
      const std::string sub_id = fmt::format("f{}-{}", top, sub);
      add(sub_id, top_id, true, fmt::format("{} {}.{}", kWords[(top + sub) % 9], top, sub), sub);
      for (int d = 0; d < kPerFolder; ++d)
        add(fmt::format("d{}-{}-{}", top, sub, d), sub_id, false, fmt::format("{} {}", kWords[d], d + 1), d);
    }
    for (int d = 0; d < kPerFolder; ++d)
      add(fmt::format("d{}-{}", top, d), top_id, false, fmt::format("{} {}", kWords[(d + 4) % 9], d + 1),
          kPerFolder + d);
  }
  return R"({"workspaces": [{"id": "w0", "name": "Main", "spaceCount": 0}],
             "spaces": {"w0": {"order": [], "groups": [], "ungrouped": []}}, "conversations": [],
             "documents": {"w0": [)" +
         docs + "]}}";
}

struct SidebarShell {
  ui::View<Sidebar> sidebar;
  ui::AnyElement render(ui::Window&, ui::Context<SidebarShell>&) {
    return ui::div().size_full().flex_col().child(ui::cached(sidebar));
  }
};

struct TreeFrame {
  test_support::FakeHost host;
  ui::harness::TestApp t;
  std::optional<ui::harness::TestWindow> window;
  std::optional<ui::View<Sidebar>> view;
  QImage image{320, 900, QImage::Format_ARGB32_Premultiplied};
  std::size_t entries = 0;

  TreeFrame() {
    host.seed(seed());
    views::ui::install_assets(t.app());
    (void)theme::get_or_build_current(t.app());
    bench_views::connect_to_host(t.app(), host);
    auto [w, shell] = t.open<SidebarShell>({320, 900}, [&](ui::Context<SidebarShell>& cx) {
      return SidebarShell{cx.app().new_view<Sidebar>([&](ui::Context<Sidebar>& scx) {
        return Sidebar(views::host_api(t.app()), std::string("w0"), false, scx);
      })};
    });
    window.emplace(w);
    view.emplace(shell.read(t.app()).sidebar);
    const auto deadline = core::now() + std::chrono::seconds(60);
    while (core::now() < deadline && entries == 0) {
      t.run_for(std::chrono::milliseconds(10));
      if (!sidebar().documents().empty()) entries = sidebar().documents()[0].second.size();
    }
    // The tree is open at its first top folder, so rows stand above and below the folded one.
    (void)view->update(t.app(), [](Sidebar& s, ui::Context<Sidebar>& cx) {
      s.open_documents_view(cx);
      s.toggle_open_row("f0", cx);
    });
    t.run_for(std::chrono::milliseconds(300));
    window->draw();
    paint();
  }
  const Sidebar& sidebar() { return view->read(t.app()); }
  void paint() {
    image.fill(Qt::black);
    QPainter p(&image);
    ui::platform::paint_scene(p, window->window().scene(), 1.0f);
  }
  void report(benchmark::State& state) const { state.counters["entries"] = static_cast<double>(entries); }
};

// Baselines: the frame with nothing changed, and the same scene painted straight.
void BM_DocumentsTreeUnchanged(benchmark::State& state) {
  TreeFrame f;
  auto& window = f.window->window();
  for (auto _ : state) {
    window.repaint();
    window.draw();
    f.paint();
    benchmark::DoNotOptimize(f.image.constBits());
  }
  f.report(state);
}
BENCHMARK(BM_DocumentsTreeUnchanged)->Unit(benchmark::kMillisecond);

void BM_DocumentsTreeDirectPaint(benchmark::State& state) {
  TreeFrame f;
  const bench_views::DirectPaint direct(f.window->window().scene());
  for (auto _ : state) {
    direct.paint(f.image);
    benchmark::DoNotOptimize(f.image.constBits());
  }
  f.report(state);
}
BENCHMARK(BM_DocumentsTreeDirectPaint)->Unit(benchmark::kMillisecond);

// A sub-folder of the open top folder unfolded and folded again in turn, each change painted.
void BM_DocumentsTreeFold(benchmark::State& state) {
  TreeFrame f;
  for (auto _ : state) {
    (void)f.view->update(f.t.app(), [](Sidebar& s, ui::Context<Sidebar>& cx) { s.click_document_row("f0-1", true, cx); });
    f.window->draw();
    f.paint();
    benchmark::DoNotOptimize(f.image.constBits());
  }
  f.report(state);
}
BENCHMARK(BM_DocumentsTreeFold)->Unit(benchmark::kMillisecond);

// The same with every folder open (18,000 rows under 2,000 open folders, those near sight built).
void BM_DocumentsTreeFoldAllOpen(benchmark::State& state) {
  TreeFrame f;
  (void)f.view->update(f.t.app(), [](Sidebar& s, ui::Context<Sidebar>& cx) {
    for (int top = 0; top < kTopFolders; ++top) {
      const std::string id = fmt::format("f{}", top);
      if (!s.is_folder_open(id)) s.toggle_open_row(id, cx);
      for (int sub = 0; sub < kPerFolder; ++sub)
        if (!s.is_folder_open(fmt::format("{}-{}", id, sub))) s.toggle_open_row(fmt::format("{}-{}", id, sub), cx);
    }
  });
  f.t.run_for(std::chrono::milliseconds(300));
  f.window->draw();
  for (auto _ : state) {
    (void)f.view->update(f.t.app(), [](Sidebar& s, ui::Context<Sidebar>& cx) { s.click_document_row("f0-1", true, cx); });
    f.window->draw();
    f.paint();
    benchmark::DoNotOptimize(f.image.constBits());
  }
  f.report(state);
}
BENCHMARK(BM_DocumentsTreeFoldAllOpen)->Unit(benchmark::kMillisecond);

// A document dragged over the tree: each frame the pointer goes from the upper half of one folder
// row to the lower half of the next, so the drop mark moves, and the frame is painted.
void BM_DocumentsTreeDragFrame(benchmark::State& state) {
  TreeFrame f;
  auto& w = *f.window;
  const auto source = w.bounds("doc-d0-0");
  const auto a = w.bounds("doc-f0-1");
  const auto b = w.bounds("doc-f0-2");
  if (!source || !a || !b) {
    state.SkipWithError("the rows are not drawn");
    return;
  }
  w.mouse_down(source->center());
  w.mouse_move({source->center().x, source->center().y + 6}, ui::MouseButton::Left);
  w.draw();
  const ui::Point upper{a->center().x, a->top() + a->size.height * 0.25f};
  const ui::Point lower{b->center().x, b->top() + b->size.height * 0.75f};
  bool first = true;
  for (auto _ : state) {
    w.mouse_move(first ? upper : lower, ui::MouseButton::Left);
    first = !first;
    w.draw();
    f.paint();
    benchmark::DoNotOptimize(f.image.constBits());
  }
  state.counters["marked"] = f.sidebar().drop_hover() ? 1 : 0;
  w.mouse_up(first ? upper : lower);
  f.report(state);
}
BENCHMARK(BM_DocumentsTreeDragFrame)->Unit(benchmark::kMillisecond);

}  // namespace
