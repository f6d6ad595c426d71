/*
 * Checks the codebase graph from its arithmetic up to the screen. The first tests call the folder
 * tree, treemap, link and paint functions directly on a short file list. The later ones open the
 * view against a test host that serves seeded JSON or replaced answers, and wait for the
 * asynchronous read by drawing until an element appears. The last test puts the graph inside a
 * space overview and counts requests to see when it reads again. Files are referred to by their
 * index in the list throughout, so the order of the sample data matters.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "core/fs.hpp"
#include "json/json.hpp"
#include "views/codebase_graph/codebase_layout.hpp"
#include "state/page_prefs.hpp"
#include "theme/theme.hpp"
#include "views/codebase_graph/graph_view.hpp"
#include "views/root/navigation/sidebar_space.hpp"
#include "views/pages/space_overview/space_overview_page.hpp"

namespace {

namespace fs = std::filesystem;
namespace layout = state::codebase_layout;
namespace cg = views::codebase_graph;
using test_support::Request;
using test_support::Response;

records::CodebaseMapFile file(std::string path, std::uint64_t lines, bool written = false, bool changed = false) {
  records::CodebaseMapFile f;
  f.path = std::move(path);
  f.lines = lines;
  f.written = written;
  f.changed = changed;
  return f;
}

// The tests below use these positions: 0 main, 1 login, 2 retry, 3 client, 4 README, 5 errors.
// errors.ts has no lines on purpose, to show that an empty file still gets weight 1.
std::vector<records::CodebaseMapFile> sample_files() {
  return {file("src/main.ts", 120), file("src/login.ts", 300, true), file("src/http/retry.ts", 80, false, true),
          file("src/http/client.ts", 200), file("README.md", 40), file("src/http/errors.ts", 0)};
}

TEST(CodebaseTree, FoldersNestAndWeighTheirFilesWithEmptyFilesCountingOne) {
  const auto files = sample_files();
  const auto tree = layout::build_folder_tree(files);
  ASSERT_EQ(tree.folders.size(), 1u);
  EXPECT_EQ(tree.folders[0].path, "src");
  ASSERT_EQ(tree.folders[0].folders.size(), 1u);
  EXPECT_EQ(tree.folders[0].folders[0].path, "src/http");
  // A folder's weight includes its subfolders: src/http is 281, src is 120 + 300 + 281 = 701, and
  // the root adds README.md for 741.
  EXPECT_EQ(tree.folders[0].folders[0].weight, 80 + 200 + 1);
  EXPECT_EQ(tree.weight, 120 + 300 + 80 + 200 + 40 + 1);
  // Files by name: client, errors, retry.
  EXPECT_EQ(tree.folders[0].folders[0].files, (std::vector<std::size_t>{3, 5, 2}));

  struct Case {
    const char* path;
    const char* found;
  };
  // The search walks down as far as the path exists and returns the last folder reached.
  // "src/http/deeper" stops at "src/http", while "nope/src" fails on its first part and stays at
  // the root although src exists. Empty parts from doubled or outer slashes are skipped.
  for (const Case c : {Case{"", ""}, Case{"src", "src"}, Case{"src/http", "src/http"}, Case{"src/http/deeper", "src/http"},
                       Case{"nope/src", ""}, Case{"/src//http/", "src/http"}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(layout::find_folder(tree, c.path).path, c.found);
  }
}

TEST(CodebaseTreemap, TilesCoverTheRectangleInProportionAndNeverOverlap) {
  const auto files = sample_files();
  const auto tree = layout::build_folder_tree(files);
  for (const auto& [w, h] : std::vector<std::pair<double, double>>{{800, 500}, {300, 900}, {120, 60}, {0, 0}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const auto rects = layout::layout_treemap(tree, files, 0, 0, w, h);
    ASSERT_FALSE(rects.empty());
    EXPECT_EQ(rects[0].depth, 0u);
    EXPECT_FALSE(rects[0].file);
    std::size_t tiles = 0;
    for (const auto& r : rects) {
      EXPECT_GE(r.x, -1e-6);
      EXPECT_GE(r.y, -1e-6);
      EXPECT_LE(r.x + r.width, w + 1e-6);
      EXPECT_LE(r.y + r.height, h + 1e-6);
      if (r.file) ++tiles;
    }
    // A rectangle of no size is only checked for staying in bounds; its areas are zero, so the
    // ratio below would be 0 / 0.
    if (w == 0) continue;
    EXPECT_EQ(tiles, files.size()) << "every file has its tile";
    // The top-level items share the inner area by weight: the src folder against README.md.
    const auto src = std::ranges::find_if(rects, [](const auto& r) { return r.path == "src" && !r.file; });
    const auto readme = std::ranges::find_if(rects, [](const auto& r) { return r.path == "README.md"; });
    ASSERT_NE(src, rects.end());
    ASSERT_NE(readme, rects.end());
    // src weighs 701 and README.md 40, so their areas should stand at about 17.5 to 1 in all the
    // non-empty sizes.
    EXPECT_NEAR(src->width * src->height / (readme->width * readme->height), 701.0 / 40.0, 0.01);
    // Siblings at depth 1 do not overlap.
    std::vector<const layout::TreemapRect*> top;
    for (const auto& r : rects)
      if (r.depth == 1) top.push_back(&r);
    for (std::size_t i = 0; i < top.size(); ++i)
      for (std::size_t j = i + 1; j < top.size(); ++j) {
        // Two tiles are apart when one ends before the other begins on either axis. The small
        // tolerance lets neighbours share an edge despite rounding.
        const bool apart = top[i]->x + top[i]->width <= top[j]->x + 1e-6 || top[j]->x + top[j]->width <= top[i]->x + 1e-6 ||
                           top[i]->y + top[i]->height <= top[j]->y + 1e-6 || top[j]->y + top[j]->height <= top[i]->y + 1e-6;
        EXPECT_TRUE(apart) << top[i]->path << " and " << top[j]->path;
      }
  }
}

TEST(CodebaseLayoutHelpers, BarycentresAndFileLabels) {
  const std::vector<double> positions{1, 4, 9};
  const std::vector<std::vector<std::size_t>> links{{0, 1}, {}, {1}};
  // Item 0 links to positions 1 and 4, so it gets their mean, 2.5. Item 1 has no links and keeps
  // its own position, 4. Item 2 links only to item 1 and gets 4 too, whatever its own 9 was.
  EXPECT_EQ(layout::barycentres({0, 1, 2}, positions, links), (std::vector<double>{2.5, 4, 4}));
  const std::vector<records::CodebaseMapFile> files{file("src/a.ts", 0), file("Makefile", 12)};
  const auto labels = layout::file_labels({1, 0}, files);
  ASSERT_EQ(labels.size(), 2u);
  // Labels follow the order of the indexes passed in, and the last field leads back to the file.
  // The empty a.ts is given 1 line, as in the tree.
  EXPECT_EQ(labels[0], (layout::FileLabel{"Makefile", 12, 1}));
  EXPECT_EQ(labels[1], (layout::FileLabel{"a.ts", 1, 0}));
}

TEST(CodebaseGraphData, LinksOutsideTheListOrRepeatedAreSkipped) {
  records::CodebaseFiles files;
  files.files = sample_files();
  // Each pair is importer, then imported. The second {0, 1} is a repeat, 99 and 7 lie past the six
  // files, and {4, 4} is a self-import, so three links remain. File 2 is imported by 1 and 3,
  // which makes the maximum 2.
  files.links = {{0, 1}, {0, 1}, {1, 2}, {3, 2}, {2, 99}, {7, 0}, {4, 4}};
  const auto data = cg::derive_graph_data(files);
  EXPECT_EQ(data->outgoing[0], (std::vector<std::size_t>{1}));
  EXPECT_EQ(data->incoming[2], (std::vector<std::size_t>{1, 3}));
  EXPECT_TRUE(data->outgoing[4].empty()) << "a file importing itself";
  EXPECT_EQ(data->most_imported, 2u);
}

TEST(CodebaseGraphPaint, ColoursFollowTheChosenPaint) {
  using P = records::CodebaseGraphPaint;
  // The first file is both written and changed, so the checks on it show that written is looked at
  // before changed.
  const auto written = file("a", 1, true, true), changed = file("b", 1, false, true), plain = file("c", 1);
  EXPECT_EQ(cg::tile_paint(P::Changes, written, 0, 1).entry, 14u);
  EXPECT_FLOAT_EQ(cg::tile_paint(P::Changes, written, 0, 1).strength, 0.7f);
  EXPECT_EQ(cg::tile_paint(P::Changes, changed, 0, 1).entry, 18u);
  EXPECT_EQ(cg::tile_paint(P::Changes, plain, 0, 1).entry, 12u);
  EXPECT_TRUE(cg::tile_paint(P::Language, plain, 0, 1).language);
  EXPECT_NEAR(cg::tile_paint(P::Imported, plain, 4, 4).strength, 0.86f, 1e-5);
  // With nothing imported the maximum is 0, and the share must not be computed as 0 / 0; the
  // lowest strength comes out instead.
  EXPECT_NEAR(cg::tile_paint(P::Imported, plain, 0, 0).strength, 0.06f, 1e-5);
  EXPECT_FLOAT_EQ(cg::tile_paint(P::Agents, written, 3, 4).strength, 0.1f);
}

// Links are indexes into the file list, so inserting a file means renumbering them. login.ts is
// index 1: it imports 2 and is imported by 0 and 5, hence "imports 1" and "imported by 2". The
// lines add up to the 1,290 in the summary text.
constexpr const char* kGraph = R"({"codebase-graph": {"s1": {"folder": "/src/api", "files": [
  {"path": "src/main.ts", "lines": 180, "language": "TypeScript"},
  {"path": "src/login.ts", "lines": 320, "written": true, "changed": true, "language": "TypeScript"},
  {"path": "src/http/retry.ts", "lines": 140, "changed": true},
  {"path": "src/http/client.ts", "lines": 260},
  {"path": "src/http/errors.ts", "lines": 60},
  {"path": "test/login.test.ts", "lines": 210},
  {"path": "README.md", "lines": 90},
  {"path": "package.json", "lines": 30}],
  "links": [[0, 1], [1, 2], [3, 2], [2, 4], [5, 1]]}}})";

class CodebaseGraphViewTest : public ::testing::Test {
 protected:
  // The folder carries the test's name and is emptied first, so preferences saved by an earlier
  // run or another test cannot change what the view starts with.
  CodebaseGraphViewTest() {
    dir = fs::path(VASDEL_BINARY_DIR) / "codebase-graph-test" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void open() {
    auto [w, v] = h.open<cg::CodebaseGraphView>(
        [&](auto& cx) { return cg::CodebaseGraphView(views::host_api(h.app()), "s1", dir / "codebase-graph.json", cx); },
        {900, 560});
    window.emplace(std::move(w));
    view.emplace(v);
  }
  const cg::CodebaseGraphView& graph() { return view->read(h.app()); }
  // Draws before each check so that `done` judges current frames. It returns whether the condition
  // was met, so callers have to assert it.
  bool settle(const std::function<bool()>& done) {
    return h.run_until([&] {
      window->draw();
      window->draw();
      return done();
    });
  }
  void save(const std::string& name) {
    window->draw();
    (void)window->save_png(VASDEL_BINARY_DIR "/views-codebase-graph-" + name + ".png");
  }

  fs::path dir;
  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  std::optional<ui::View<cg::CodebaseGraphView>> view;
};

TEST_F(CodebaseGraphViewTest, ShowsTheFilesAsTilesAndOpensFolders) {
  ASSERT_TRUE(h.host.seed(kGraph));
  open();
  ASSERT_TRUE(settle([&] { return window->find("codebase-file-src/main.ts").has_value(); }));
  EXPECT_TRUE(window->find("codebase-folder-src"));
  EXPECT_TRUE(window->find("codebase-file-README.md"));
  EXPECT_TRUE(window->find_text("8 files \u00b7 1,290 lines"));
  // Bigger files take more room.
  const auto login = window->bounds("codebase-file-src/login.ts"), main = window->bounds("codebase-file-src/main.ts");
  ASSERT_TRUE(login && main);
  EXPECT_GT(login->size.width * login->size.height, main->size.width * main->size.height);
  save("dark");

  // A picked file shows what it imports and what imports it.
  ASSERT_TRUE(window->click("codebase-file-src/login.ts"));
  window->draw();
  EXPECT_EQ(graph().selected(), 1u);
  EXPECT_TRUE(window->find_text("320 lines \u00b7 TypeScript \u00b7 imports 1 \u00b7 imported by 2"));
  save("selected");

  // A folder's header opens it; the crumbs lead back.
  ASSERT_TRUE(window->click("codebase-folder-head-src"));
  window->draw();
  EXPECT_EQ(graph().folder(), "src");
  EXPECT_FALSE(window->find("codebase-file-README.md"));
  EXPECT_TRUE(window->find("codebase-file-src/http/retry.ts"));
  // Opening a folder clears the picked file, even though login.ts is inside the folder being
  // opened.
  EXPECT_FALSE(graph().selected());
  ASSERT_TRUE(window->click("codebase-crumb-0"));
  window->draw();
  EXPECT_EQ(graph().folder(), "");

  // The colouring is kept in the file.
  ASSERT_TRUE(window->click("codebase-paint-imported"));
  window->draw();
  EXPECT_EQ(graph().paint(), records::CodebaseGraphPaint::Imported);
  // Loads the preferences from disk again, so this checks what was written and not just the view's
  // own state.
  EXPECT_EQ(state::page_prefs::load_codebase_graph_prefs(dir / "codebase-graph.json").paint,
            records::CodebaseGraphPaint::Imported);
  theme::ThemeSetting s;
  s.mode.kind = records::ThemeMode::Kind::Light;
  theme::install_setting(h.app(), s, false);
  window->window().refresh();
  save("light");
}

TEST_F(CodebaseGraphViewTest, AFailedReadSaysSoKeepsWhatWasShownAndRetries) {
  ASSERT_TRUE(h.host.seed(kGraph));
  open();
  ASSERT_TRUE(settle([&] { return window->find("codebase-file-src/main.ts").has_value(); }));
  int answers = 0;
  // Takes over from the seeded data once the first read has succeeded. Answer 1 is a server error;
  // later answers arrive as JSON that cannot be parsed, so the two failures take different routes
  // to the same message.
  h.host.route("GET", "/api/spaces/{id}/codebase-graph/files", [&](const Request&) {
    ++answers;
    return answers == 1 ? Response::error(500, "the index is rebuilding") : Response::json("{\"files\": [oops");
  });
  view->update(h.app(), [](cg::CodebaseGraphView& v, auto& cx) { v.reload(cx); });
  ASSERT_TRUE(settle([&] { return window->find("codebase-error").has_value(); }));
  EXPECT_TRUE(window->find("codebase-file-src/main.ts")) << "the last files stay on screen";
  save("error");
  ASSERT_TRUE(window->click("codebase-retry"));
  // The error from the first failure may still be showing, so waiting for it alone could pass
  // before the retry has finished. The second answer and the end of loading are awaited instead.
  ASSERT_TRUE(settle([&] { return answers == 2 && !graph().loading(); }));
  EXPECT_TRUE(window->find("codebase-error")) << "a malformed answer is a failure too";
  EXPECT_TRUE(window->find("codebase-file-src/main.ts"));
}

TEST_F(CodebaseGraphViewTest, ASpaceWithoutFilesSaysSo) {
  open();
  ASSERT_TRUE(settle([&] { return window->find("codebase-empty").has_value(); }));
  EXPECT_TRUE(window->find_text("No source files"));
}

}  // namespace

namespace {

TEST_F(CodebaseGraphViewTest, TheOverviewsGraphReadsAgainWhenTheHostSaysItsCodeChanged) {
  namespace so = views::pages::space_overview;
  ASSERT_TRUE(h.host.seed(kGraph));
  // Written before the page is created, because the page takes its starting view from this file
  // and has to open on the graph.
  core::write_atomic(dir / "overview.json", R"({"view": "graph"})").value();
  std::optional<ui::View<so::SpaceOverviewPage>> page;
  auto win = h.t.open_any({900, 600}, [&](ui::Window&, ui::App& app) {
    so::OverviewViews parts;
    parts.make_graph = cg::build_codebase_graph_view;
    page = app.new_view<so::SpaceOverviewPage>([&](auto& cx) {
      return so::SpaceOverviewPage("s1", views::host_api(app), dir / "overview.json", std::move(parts), cx);
    });
    return ui::AnyView(*page);
  });
  records::SpaceSummary s1;
  s1.id = "s1";
  s1.name = "api";
  page->update(h.app(), [&](so::SpaceOverviewPage& p, auto& cx) { p.set_sidebar_data(s1, true, {}, {}, cx); });
  ASSERT_TRUE(h.run_until([&] {
    win.draw();
    win.draw();
    return win.find("codebase-file-src/main.ts").has_value();
  }));
  EXPECT_TRUE(win.find_text("api")) << "the first crumb names the space";
  // Taken after the first files are on screen, so the opening read is not counted. A change in s2
  // alone returns false; a list that also names s1 returns true and leads to one more request.
  const auto before = h.requests_to("GET /api/spaces/s1/codebase-graph/files");
  EXPECT_FALSE(so::reload_changed_codebase(ui::AnyView(*page), {"s2"}, h.app()));
  EXPECT_TRUE(so::reload_changed_codebase(ui::AnyView(*page), {"s2", "s1"}, h.app()));
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/spaces/s1/codebase-graph/files") == before + 1; }));
}

}  // namespace
