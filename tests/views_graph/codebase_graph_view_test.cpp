#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <ranges>

#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "api/client_spaces.hpp"
#include "api/record_requests.hpp"
#include "support/fake_host_api.hpp"
#include "core/fs.hpp"
#include "state/page_prefs.hpp"
#include "support/test_folder.hpp"
#include "theme/theme.hpp"
#include "ui/platform/qt_image.hpp"
#include "ui/platform/qt_paint.hpp"
#include "views/codebase_graph/graph_view.hpp"
#include "views/page_event.hpp"
#include "views/pages/space_overview/space_overview_page.hpp"
#include "views/root/navigation/sidebar_space.hpp"

namespace {

namespace fs = std::filesystem;
namespace cg = views::codebase_graph;
namespace cl = state::codebase_layout;
using records::CodebaseGraphMode;
using test_support::Request;
using test_support::Response;

// A small space: two modules under src, tests beside them, and loose files at the top.
constexpr const char* kGraph = R"({"codebase-graph": {"s1": {"folder": "/work/api", "files": [
  {"path": "src/main.ts", "lines": 180},
  {"path": "src/login.ts", "lines": 320, "written": true, "changed": true},
  {"path": "src/http/retry.ts", "lines": 140, "changed": true},
  {"path": "src/http/client.ts", "lines": 260},
  {"path": "src/http/errors.ts", "lines": 60},
  {"path": "src/http/agent.ts", "lines": 90},
  {"path": "src/http/pool.ts", "lines": 70},
  {"path": "src/http/proxy.ts", "lines": 40},
  {"path": "test/login.test.ts", "lines": 210},
  {"path": "README.md", "lines": 90},
  {"path": "package.json", "lines": 30}],
  "links": [[0, 1], [1, 2], [3, 2], [2, 4], [8, 1], [5, 3], [6, 3], [0, 3]]}}})";

TEST(FlattenReferenceLists, KeepsListOrderAndRepeatsAndSkipsEmptyLists) {
  using Lists = std::vector<std::vector<std::string>>;
  const struct {
    Lists lists;
    std::vector<std::string> flat;
  } cases[] = {
      {{{"a", "b"}, {}, {"c"}}, {"a", "b", "c"}},
      {{{"b"}, {"a", "b"}}, {"b", "a", "b"}},
      {{{}, {}}, {}},
      {{}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(cg::flatten_reference_lists(std::span(c.lists)), c.flat);
}

class CodebaseGraphViewTest : public ::testing::Test {
 protected:
  void open(ui::Size size = {1000, 640}) {
    auto [w, v] = h.open<cg::CodebaseGraphView>(
        [&](auto& cx) { return cg::CodebaseGraphView(views::host_api(h.app()), "s1", dir / "codebase-graph.json", cx); }, size);
    window.emplace(std::move(w));
    view.emplace(v);
    recorder.emplace(h.app(), *view, opened);
  }
  const cg::CodebaseGraphView& graph() { return view->read(h.app()); }
  bool settle(const std::function<bool()>& done) {
    return h.run_until([&] {
      window->draw();
      return done();
    });
  }
  void save(const std::string& name) {
    window->draw();
    (void)window->save_png(VASDEL_BINARY_DIR "/views-codebase-graph-" + name + ".png");
  }
  // The window point at the middle of the treemap tile of `path`.
  std::optional<ui::Point> tile_point(const std::string& path, bool header = false) {
    const auto& g = graph();
    if (!g.canvas_bounds()) return std::nullopt;
    for (const auto& t : g.tiles().tiles)
      if (t.path == path && t.depth > 0)
        return ui::Point{g.canvas_bounds()->origin.x + static_cast<float>(t.x + t.width / 2),
                         g.canvas_bounds()->origin.y + static_cast<float>(header ? t.y + 9 : t.y + t.height - 4)};
    return std::nullopt;
  }
  template <typename F>
  void act(F f) {
    view->update(h.app(), [&](cg::CodebaseGraphView& v, ui::Context<cg::CodebaseGraphView>& cx) { f(v, cx); });
    window->draw();
  }

  test_support::TestFolder folder{"vasdel-codebase-graph-test"};
  const std::filesystem::path& dir = folder.path;
  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  std::optional<ui::View<cg::CodebaseGraphView>> view;
  std::vector<views::PageEvent> opened;
  std::optional<views_test::PageEventRecorder> recorder;
};

// A file tile's line count is painted in the theme's faint grey, whatever the tile's fill: the
// written file's strong fill under the "changes" paint, a plain tile's, and when an agent paints.
TEST_F(CodebaseGraphViewTest, TreemapLineCountsKeepTheFaintGreyOverEveryFill) {
  ASSERT_TRUE(h.host.seed(kGraph));
  open();
  ASSERT_TRUE(settle([&] { return tile_point("src/login.ts").has_value(); }));
  const ui::Hsla grey = cg::theme_colour(*theme::get_or_build_current(h.app()), 12);
  const auto count_colours = [&] {
    window->draw();
    std::map<std::string, ui::Hsla> out;
    for (const auto& op : window->window().scene().ops())
      if (const auto* t = std::get_if<ui::draw::Text>(&op))
        if (t->layout->text.ends_with(" lines") && !t->layout->runs.empty()) out[t->layout->text] = t->layout->runs[0].color;
    return out;
  };
  for (const auto paint : {records::CodebaseGraphPaint::Changes, records::CodebaseGraphPaint::Imported}) {
    act([&](cg::CodebaseGraphView& v, auto& cx) { v.set_paint(paint, cx); });
    const auto counts = count_colours();
    ASSERT_TRUE(counts.contains("320 lines")) << "the written file's tile shows its count";
    for (const auto& [text, colour] : counts) EXPECT_EQ(colour, grey) << text;
  }
}

// The tile under the pointer leads: a folder there has its header marked with a band, a file
// there is the focus whose relations are outlined, over the selected file's.
TEST_F(CodebaseGraphViewTest, TreemapHoveredTileMarksItsFolderHeaderOrFocusesItsFile) {
  ASSERT_TRUE(h.host.seed(kGraph));
  open();
  ASSERT_TRUE(settle([&] { return tile_point("src/login.ts").has_value(); }));
  const auto colours = theme::get_or_build_current(h.app());
  const ui::Fill band_fill(cg::theme_colour(*colours, 6));
  const ui::Hsla focus_colour = cg::theme_colour(*colours, 9);
  const auto box_of = [&](const std::string& path) {
    const auto& g = graph();
    for (const auto& t : g.tiles().tiles)
      if (t.path == path && t.depth > 0)
        return ui::Bounds{{g.canvas_bounds()->origin.x + static_cast<float>(t.x), g.canvas_bounds()->origin.y + static_cast<float>(t.y)},
                          {static_cast<float>(t.width), static_cast<float>(t.height)}};
    ADD_FAILURE() << "no tile for " << path;
    return ui::Bounds{};
  };
  // The header bands drawn, and the tile whose focus outline is drawn.
  const auto bands = [&] {
    window->draw();
    std::vector<ui::Bounds> out;
    for (const auto& op : window->window().scene().ops())
      if (const auto* q = std::get_if<ui::draw::Quad>(&op); q && q->background == band_fill && q->bounds.size.height == 17)
        out.push_back(q->bounds);
    return out;
  };
  const auto focused = [&](const std::string& path) {
    window->draw();
    const ui::Bounds b = box_of(path);
    const ui::Bounds inner{{b.left() + 0.5f, b.top() + 0.5f}, {b.size.width - 1, b.size.height - 1}};
    for (const auto& op : window->window().scene().ops())
      if (const auto* q = std::get_if<ui::draw::Quad>(&op); q && q->border_color == focus_colour && q->bounds == inner) return true;
    return false;
  };
  EXPECT_TRUE(bands().empty());

  const ui::Bounds http = box_of("src/http");
  window->mouse_move(*tile_point("src/http", true));
  EXPECT_EQ(bands(), (std::vector<ui::Bounds>{{{http.left() + 1, http.top() + 1}, {http.size.width, 17}}}));
  EXPECT_FALSE(focused("src/login.ts")) << "a folder is no focus";

  window->mouse_move(*tile_point("src/login.ts"));
  EXPECT_TRUE(bands().empty());
  EXPECT_TRUE(focused("src/login.ts"));

  // With a file selected, the file under the pointer is the focus, and off the tiles the selected one.
  window->click(*tile_point("src/login.ts"));
  ASSERT_TRUE(settle([&] { return graph().selected_file() == "src/login.ts"; }));
  window->mouse_move(*tile_point("src/http/retry.ts"));
  EXPECT_TRUE(focused("src/http/retry.ts"));
  EXPECT_FALSE(focused("src/login.ts"));
  window->mouse_move(*tile_point("src/http", true));
  EXPECT_EQ(bands().size(), 1u);
  EXPECT_TRUE(focused("src/login.ts"));
}

// The pointer gone off the map lets go of what it hovered: no tip stays and no file stays the
// focus (with its outline, and the other tiles faded).
TEST_F(CodebaseGraphViewTest, ThePointerLeavingTheTreemapTakesItsHoverAndTipAlong) {
  ASSERT_TRUE(h.host.seed(kGraph));
  open();
  ASSERT_TRUE(settle([&] { return tile_point("src/login.ts").has_value(); }));
  const ui::Hsla focus_colour = cg::theme_colour(*theme::get_or_build_current(h.app()), 9);
  const auto outlined = [&] {
    window->draw();
    for (const auto& op : window->window().scene().ops())
      if (const auto* q = std::get_if<ui::draw::Quad>(&op); q && q->border_color == focus_colour && q->border_widths.top == 2)
        return true;
    return false;
  };
  window->mouse_move(*tile_point("src/login.ts"));
  ASSERT_TRUE(graph().hovered());
  ASSERT_TRUE(window->find("codebase-tooltip"));
  ASSERT_TRUE(outlined());

  window->window().dispatch_input(ui::MouseExitEvent{{-1, -1}, {}});
  window->draw();
  EXPECT_FALSE(graph().hovered());
  EXPECT_FALSE(window->find("codebase-tooltip"));
  EXPECT_FALSE(outlined());
}

// The tip holds the file's path on its first line and the counts on the line below, each whole
// while the tip has the room.
TEST_F(CodebaseGraphViewTest, TheTreemapsTipShowsThePathAboveItsCounts) {
  ASSERT_TRUE(h.host.seed(kGraph));
  open({1000, 640});
  ASSERT_TRUE(settle([&] { return tile_point("src/login.ts").has_value(); }));
  window->mouse_move(*tile_point("src/login.ts"));
  window->draw();
  const auto tip = window->bounds("codebase-tooltip");
  const auto title = window->find_text("src/login.ts");
  const auto detail = window->find_text("320 lines \u00b7 imported by 2 \u00b7 imports 1 \u00b7 changed \u00b7 written by agents");
  ASSERT_TRUE(tip && title && detail);
  EXPECT_LE(tip->size.width, 320.01);
  EXPECT_GE(detail->bounds.top(), title->bounds.bottom()) << "the counts are on the line below the path";
  // A text cut short fills the tip to its padding; a whole one ends before it.
  const float inner_right = tip->right() - 8;
  EXPECT_LT(title->bounds.right(), inner_right - 0.5) << "the path is shown whole";
  EXPECT_LT(detail->bounds.right(), inner_right - 0.5) << "the counts are shown whole";

  // 14 right of and below the pointer, moved back where it would pass the canvas's right or bottom
  // edge (the canvas lies 1 inside its framed box, where the tip is placed from).
  for (const char* path : {"src/login.ts", "package.json", "README.md", "src/http/proxy.ts"}) {
    SCOPED_TRACE(path);
    const ui::Point at = *tile_point(path);
    window->mouse_move(at);
    window->draw();
    const auto placed = window->bounds("codebase-tooltip");
    ASSERT_TRUE(placed);
    const ui::Bounds c = *graph().canvas_bounds();
    const float px = at.x - c.origin.x, py = at.y - c.origin.y;
    EXPECT_NEAR(placed->left(), c.origin.x - 1 + std::max(std::min(px + 14, c.size.width - 330), 0.f), 0.01);
    EXPECT_NEAR(placed->top(), c.origin.y - 1 + std::max(std::min(py + 14, c.size.height - 50), 0.f), 0.01);
  }
}

TEST_F(CodebaseGraphViewTest, TreemapPicksFilesOpensFoldersAndKeepsThePaint) {
  ASSERT_TRUE(h.host.seed(kGraph));
  open();
  ASSERT_TRUE(settle([&] { return tile_point("src/login.ts").has_value(); }));
  EXPECT_TRUE(window->find_text("11 files \u00b7 1490 lines"));
  EXPECT_TRUE(window->find_text("Changed on the branch"));
  save("treemap-dark");

  // A click on a file opens its panel; what imports it arrives from the host.
  window->click(*tile_point("src/login.ts"));
  ASSERT_TRUE(settle([&] { return graph().file_detail().has_value(); }));
  EXPECT_EQ(graph().selected_file(), "src/login.ts");
  ASSERT_TRUE(window->find("codebase-file-panel"));
  EXPECT_TRUE(window->find_text("320 lines"));
  EXPECT_TRUE(window->find("codebase-Imported by-1")) << "main.ts and login.test.ts import it";
  EXPECT_TRUE(window->find("codebase-Imports-0"));
  EXPECT_FALSE(window->find("codebase-Imports-1"));
  EXPECT_TRUE(window->find("codebase-file-panel-lists-area-scrollbar")) << "the lists scroll with the kit's bar";
  save("treemap-file");
  ASSERT_TRUE(window->click("codebase-file-open"));
  ASSERT_EQ(opened.size(), 1u);
  const auto* add = std::get_if<views::page_event::AddFile>(&opened[0].event);
  ASSERT_TRUE(add);
  EXPECT_EQ(add->space, "s1");
  EXPECT_EQ(add->path, "/work/api/src/login.ts");
  window->click(*tile_point("src/login.ts"));
  window->draw();
  EXPECT_FALSE(graph().selected_file()) << "a second click lets the file go";

  // A folder tile opens the folder; the crumbs lead back.
  const auto header = tile_point("src/http", true);
  ASSERT_TRUE(header);
  window->click(*header);
  ASSERT_TRUE(settle([&] { return graph().focus() == "src/http" && tile_point("src/http/retry.ts"); }));
  EXPECT_FALSE(tile_point("README.md"));
  ASSERT_TRUE(window->find("codebase-crumb-1"));
  EXPECT_TRUE(window->find_text("api")) << "the root crumb names the folder the space lives in";
  ASSERT_TRUE(window->click("codebase-crumb-0"));
  window->draw();
  EXPECT_EQ(graph().focus(), "");

  ASSERT_TRUE(window->click("codebase-paint-3"));
  window->draw();
  EXPECT_EQ(graph().paint(), records::CodebaseGraphPaint::Imported);
  EXPECT_EQ(state::page_prefs::load_codebase_graph_prefs(dir / "codebase-graph.json").paint,
            records::CodebaseGraphPaint::Imported);
  EXPECT_TRUE(window->find_text("The more files import it, the deeper"));
  theme::ThemeSetting s;
  s.mode.kind = records::ThemeMode::Kind::Light;
  theme::install_setting(h.app(), s, false);
  window->window().refresh();
  save("treemap-light");
}

// A treemap of thousands of tiles is laid into its picture on another thread: the frames ask for
// more until it is in, and a new paint keeps the picture of the same tiles shown until its own.
TEST_F(CodebaseGraphViewTest, ALargeTreemapIsLaidIntoItsPictureOnAnotherThread) {
  std::string files;
  for (int i = 0; i < 2400; ++i)
    files += (i ? "," : "") + std::string(R"({"path": "src/area)") + std::to_string(i / 100) + "/module" +
             std::to_string(i) + R"(.ts", "lines": )" + std::to_string(40 + i % 300) +
             (i % 7 == 0 ? R"(, "changed": true})" : "}");
  ASSERT_TRUE(h.host.seed(R"({"codebase-graph": {"s1": {"folder": "/work/big", "files": [)" + files +
                          R"(], "links": []}}})"));
  open();
  const auto in = [&] {
    const auto& t = graph().tiles();
    return t.valid && t.picture.image && t.picture.tiles == t.serial && t.picture.paint == graph().paint();
  };
  ASSERT_TRUE(settle(in));
  ASSERT_GE(graph().tiles().tiles.size(), 2000u);
  const auto image_shown = [&](const std::shared_ptr<const ui::RenderImage>& image) {
    return std::ranges::any_of(window->window().scene().ops(), [&](const auto& op) {
      const auto* i = std::get_if<ui::draw::Image>(&op);
      return i && i->image == image;
    });
  };
  window->draw();
  EXPECT_TRUE(image_shown(graph().tiles().picture.image));

  const auto before = graph().tiles().picture.image;
  act([](cg::CodebaseGraphView& v, auto& cx) { v.set_paint(records::CodebaseGraphPaint::Language, cx); });
  // The frame that asked for the new picture showed the old one; the new one is taken by a later frame.
  EXPECT_FALSE(in());
  EXPECT_TRUE(image_shown(before)) << "the same tiles keep their picture until the new one is in";
  ASSERT_TRUE(settle(in));
  EXPECT_NE(graph().tiles().picture.image, before);
  window->draw();
  EXPECT_TRUE(image_shown(graph().tiles().picture.image));
}

// Very many files take longer than a frame to lay out: the treemap's tiles are laid on another
// thread, the frames asking until they are in; then they are hit where they are drawn. A resize
// keeps the picture of the same folder until the tiles for the new size are in.
TEST_F(CodebaseGraphViewTest, ATreemapOfVeryManyFilesIsLaidOutOnAnotherThread) {
  std::string files;
  for (int i = 0; i < 20'000; ++i)
    files += (i ? "," : "") + std::string(R"({"path": "src/area)") + std::to_string(i / 1000) + "/part" +
             std::to_string(i / 100 % 10) + "/module" + std::to_string(i) + R"(.ts", "lines": )" + std::to_string(40 + i % 300) + "}";
  ASSERT_TRUE(h.host.seed(R"({"codebase-graph": {"s1": {"folder": "/work/big", "files": [)" + files + R"(], "links": []}}})"));
  open();
  // The answer is waited for without drawing: a frame drawn meanwhile would set the layout going,
  // and a later one could take it in before the frame looked at here.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!graph().model() && std::chrono::steady_clock::now() < deadline)
    h.app().platform().run_pending(std::chrono::milliseconds(1));
  ASSERT_TRUE(graph().model());
  window->draw();
  EXPECT_FALSE(graph().tiles().valid) << "the frame that shows the answer lays no tile itself";
  const auto laid = [&] { return graph().tiles().valid && graph().tiles().picture.image && graph().tiles().picture.tiles == graph().tiles().serial; };
  ASSERT_TRUE(settle(laid));
  EXPECT_EQ(graph().tiles().size, graph().canvas_bounds()->size);
  EXPECT_GT(graph().tiles().tiles.size(), 20'000u);
  // The tile of a file, hit at its middle.
  const auto& tiles = graph().tiles().tiles;
  const auto file = std::ranges::find_if(tiles, [](const auto& t) { return t.file && t.width > 3 && t.height > 3; });
  ASSERT_NE(file, tiles.end());
  const auto o = graph().canvas_bounds()->origin;
  EXPECT_EQ(graph().hit_test({o.x + static_cast<float>(file->x + file->width / 2), o.y + static_cast<float>(file->y + file->height / 2)}),
            std::optional<std::size_t>(static_cast<std::size_t>(file - tiles.begin())));

  const auto before = graph().tiles().picture.image;
  const auto serial = graph().tiles().serial;
  window->resize({900, 600});
  window->draw();
  if (graph().tiles().serial == serial) {
    EXPECT_TRUE(std::ranges::any_of(window->window().scene().ops(), [&](const auto& op) {
      const auto* i = std::get_if<ui::draw::Image>(&op);
      return i && i->image == before;
    })) << "the picture before stays while the tiles are laid";
  }
  ASSERT_TRUE(settle([&] { return laid() && graph().tiles().size == graph().canvas_bounds()->size; }));
  EXPECT_GT(graph().tiles().serial, serial);
}

// The files the space's agents wrote are matched on another thread: agents handed over while the
// answer is on its way are matched once it lands, and agents handed over while a graph is shown
// leave it shown, its units where they are, until it is laid out again for them; either way the
// key ends with a chip for the agent that wrote a file of the graph.
TEST_F(CodebaseGraphViewTest, TheAgentsFilesAreMatchedAsideAndTheGraphShownStaysMeanwhile) {
  const std::vector<cg::GraphAgent> writers = {{"Read the docs", {}}, {"Fix the login", {"src/login.ts", "/tmp/notes.md"}}};
  for (const bool before_the_answer : {true, false}) {
    SCOPED_TRACE(before_the_answer ? "handed over before the answer" : "handed over once shown");
    view.reset();
    window.reset();
    ASSERT_TRUE(h.host.seed(kGraph));
    open();
    act([&](cg::CodebaseGraphView& v, auto& cx) {
      v.set_mode(CodebaseGraphMode::Dependencies, cx);
      if (before_the_answer) v.set_agents(writers, cx);
    });
    ASSERT_TRUE(settle([&] { return graph().dependency_layout() && graph().transform(); }));
    if (!before_the_answer) {
      const auto shown = graph().dependency_layout();
      EXPECT_FALSE(window->find("codebase-key-agents"));
      act([&](cg::CodebaseGraphView& v, auto& cx) { v.set_agents(writers, cx); });
      EXPECT_EQ(graph().dependency_layout(), shown) << "the graph stays while the agents are matched";
      ASSERT_TRUE(settle([&] { return graph().dependency_layout() != shown; }));
      EXPECT_EQ(graph().dependency_layout()->units, shown->units) << "laid out again for the agents alone";
    }
    ASSERT_TRUE(settle([&] { return window->find("codebase-key-agents").has_value(); }));
    EXPECT_TRUE(window->find("codebase-key-agent-1"));
    EXPECT_FALSE(window->find("codebase-key-agent-0")) << "the agent that wrote nothing has no chip";
    ASSERT_EQ(graph().file_agents().size(), 1u);
    EXPECT_EQ(graph().file_agents().begin()->second, std::vector<std::size_t>{1});
  }
}

TEST_F(CodebaseGraphViewTest, PageInputsWithoutALabelKeepTheOneShown) {
  open();
  auto inputs = [](std::optional<std::string> label, std::string entry) {
    cg::GraphInputs i;
    i.label = std::move(label);
    i.entries.push_back({std::move(entry), "", {}});
    return i;
  };
  act([&](cg::CodebaseGraphView& v, auto& cx) { v.apply_page_inputs(inputs("Alpha", "a"), cx); });
  EXPECT_EQ(graph().space_label(), std::optional<std::string>("Alpha"));
  act([&](cg::CodebaseGraphView& v, auto& cx) { v.apply_page_inputs(inputs(std::nullopt, "b"), cx); });
  EXPECT_EQ(graph().space_label(), std::optional<std::string>("Alpha"));
  act([&](cg::CodebaseGraphView& v, auto& cx) { v.apply_page_inputs(inputs("Beta", "b"), cx); });
  EXPECT_EQ(graph().space_label(), std::optional<std::string>("Beta"));
}

// The page hands the view the space it shows it for: the space it was built for changes nothing,
// and once configured, another space's key makes the view read that space instead.
TEST_F(CodebaseGraphViewTest, AConfiguredViewHandedAnotherSpaceReadsThatSpace) {
  open();
  ASSERT_TRUE(settle([&] { return h.requests_to("GET /api/spaces/s1/codebase-graph/files") == 1u; }));
  auto inputs = [](std::string key) {
    cg::GraphInputs i;
    i.key = std::move(key);
    return i;
  };
  act([&](cg::CodebaseGraphView& v, auto& cx) { v.apply_page_inputs(inputs("s1"), cx); });
  EXPECT_TRUE(graph().configured());
  act([&](cg::CodebaseGraphView& v, auto& cx) { v.apply_page_inputs(inputs("s1"), cx); });
  EXPECT_EQ(graph().space_id(), "s1");
  act([&](cg::CodebaseGraphView& v, auto& cx) { v.apply_page_inputs(inputs("s2"), cx); });
  EXPECT_EQ(graph().space_id(), "s2");
  ASSERT_TRUE(settle([&] { return h.requests_to("GET /api/spaces/s2/codebase-graph/files") == 1u; }));
  EXPECT_EQ(h.requests_to("GET /api/spaces/s1/codebase-graph/files"), 1u);
}

// A window too narrow for the toolbar's one row: the switches go on to rows below, whole (no
// label breaks), clear of the search box, and the treemap starts under the last row; in a wide
// window the toolbar is one row and the treemap starts 56 below the top.
TEST_F(CodebaseGraphViewTest, ANarrowWindowWrapsTheToolbarWholeAndKeepsTheTreemapBelowIt) {
  ASSERT_TRUE(h.host.seed(kGraph));
  open({600, 480});
  ASSERT_TRUE(settle([&] { return tile_point("src/login.ts").has_value(); }));
  window->click(*tile_point("src/http", true));
  ASSERT_TRUE(settle([&] { return graph().focus() == "src/http"; }));
  // As wide as a page beside the sidebar in the smallest window, and a little wider.
  for (const float width : {460.f, 600.f}) {
    SCOPED_TRACE(width);
    window->resize({width, 480});
    window->mouse_move({2, 470});
    window->draw();
    window->draw();
    save(width < 500 ? "narrowest-treemap" : "narrow-treemap");
    const auto search = window->bounds("codebase-search");
    const auto canvas = window->bounds("codebase-canvas");
    ASSERT_TRUE(search && canvas);
    EXPECT_LE(search->right(), width) << "the search field stays in the window";
    EXPECT_LE(search->bottom(), canvas->top()) << "the search field lies above the treemap";
    std::vector<ui::Bounds> pieces;
    for (const char* id : {"codebase-mode-0", "codebase-mode-2", "codebase-crumb-2", "codebase-paint-0", "codebase-paint-3"}) {
      const auto b = window->bounds(id);
      ASSERT_TRUE(b) << id;
      EXPECT_NEAR(b->size.height, 24, 0.01) << id << " keeps its label on one line";
      EXPECT_FALSE(b->intersects(*search)) << id;
      EXPECT_LE(b->right(), width) << id << " stays in the window";
      EXPECT_LE(b->bottom(), canvas->top()) << id << " lies above the treemap";
      pieces.push_back(*b);
    }
    EXPECT_GT(pieces[3].top(), pieces[0].bottom()) << "the paint switch went on to a row of its own";
  }

  window->resize({1000, 640});
  window->draw();
  window->draw();
  const auto wide = window->bounds("codebase-canvas");
  ASSERT_TRUE(wide);
  EXPECT_NEAR(wide->top(), 56, 0.01);
  EXPECT_NEAR(window->bounds("codebase-paint-0")->top(), window->bounds("codebase-mode-0")->top(), 0.01);
}

// A file's panel in a narrow window starts under the switches and the search field, which stay
// within reach, and the pointer over the panel hovers nothing of the treemap it covers (no tip).
TEST_F(CodebaseGraphViewTest, ANarrowWindowsFilePanelLeavesTheSwitchesFreeAndHidesWhatItCovers) {
  ASSERT_TRUE(h.host.seed(kGraph));
  open({480, 480});
  ASSERT_TRUE(settle([&] { return tile_point("src/http/retry.ts").has_value(); }));
  window->click(*tile_point("src/http/retry.ts"));
  ASSERT_TRUE(settle([&] { return graph().selected_file() && window->find("codebase-file-panel"); }));
  window->draw();
  const auto panel = window->bounds("codebase-file-panel");
  ASSERT_TRUE(panel);
  for (const char* id : {"codebase-mode-0", "codebase-paint-0", "codebase-paint-3", "codebase-search"}) {
    const auto b = window->bounds(id);
    ASSERT_TRUE(b) << id;
    EXPECT_LE(b->bottom(), panel->top()) << id << " is not under the panel";
  }
  ASSERT_TRUE(window->click("codebase-paint-1"));
  window->draw();
  EXPECT_EQ(graph().paint(), records::CodebaseGraphPaint::Agents) << "the switches take clicks with the panel open";

  const ui::Point over_panel{panel->origin.x + panel->size.width / 2, panel->bottom() - 40};
  EXPECT_FALSE(graph().hit_test(over_panel)) << "no tile lies under the panel";
  const auto canvas = *graph().canvas_bounds();
  window->mouse_move({canvas.origin.x + 10, canvas.bottom() - 10});
  window->draw();
  ASSERT_TRUE(graph().hovered()) << "beside the panel the treemap is hovered";
  for (const ui::Point p : {over_panel, ui::Point{over_panel.x, panel->top() + 60}}) {
    window->mouse_move(p);
    window->draw();
    EXPECT_FALSE(graph().hovered()) << "over the panel at " << p.y;
    EXPECT_FALSE(window->find("codebase-tooltip")) << "over the panel at " << p.y;
  }
}

// A folder's panel in a narrow window starts under the switches and the search field, as a file's
// panel does, so both stay within reach while it is open.
TEST_F(CodebaseGraphViewTest, ANarrowWindowsGroupPanelLeavesTheSwitchesAndTheSearchFieldFree) {
  ASSERT_TRUE(h.host.seed(kGraph));
  open({760, 640});
  ASSERT_TRUE(settle([&] { return graph().model() != nullptr; }));
  ASSERT_TRUE(window->click("codebase-mode-1"));
  ASSERT_TRUE(settle([&] { return graph().dependency_layout() && window->find("codebase-search"); }));
  ASSERT_GT(window->bounds("codebase-search")->top(), window->bounds("codebase-mode-2")->bottom())
      << "the search field has its own row";
  act([](cg::CodebaseGraphView& v, ui::Context<cg::CodebaseGraphView>& cx) { v.select_unit(0, cx); });
  ASSERT_TRUE(settle([&] { return window->find("codebase-group-panel").has_value(); }));
  const auto panel = window->bounds("codebase-group-panel");
  ASSERT_TRUE(panel);
  for (const char* id : {"codebase-mode-0", "codebase-mode-2", "codebase-search"}) {
    const auto b = window->bounds(id);
    ASSERT_TRUE(b) << id;
    EXPECT_LE(b->bottom(), panel->top()) << id << " is not under the panel";
  }
  ASSERT_TRUE(window->click("codebase-mode-0"));
  window->draw();
  EXPECT_EQ(graph().mode(), CodebaseGraphMode::Treemap) << "the switches take clicks with the panel open";
}

// In a window with room for both, a file's panel stands beside the treemap, which is laid out again
// to its left, so no folder of the map lies hidden under the panel; closed, the map fills the width.
TEST_F(CodebaseGraphViewTest, AWideWindowsFilePanelStandsBesideTheTreemap) {
  ASSERT_TRUE(h.host.seed(kGraph));
  open({1000, 640});
  ASSERT_TRUE(settle([&] { return tile_point("src/http/retry.ts").has_value(); }));
  const float full = graph().canvas_bounds()->size.width;
  const auto top = window->bounds("codebase-search")->top();
  window->click(*tile_point("src/http/retry.ts"));
  ASSERT_TRUE(settle([&] { return graph().selected_file() && window->find("codebase-file-panel"); }));
  window->draw();
  window->draw();
  const auto panel = window->bounds("codebase-file-panel");
  const auto canvas = window->bounds("codebase-canvas");
  ASSERT_TRUE(panel && canvas);
  EXPECT_LE(canvas->right(), panel->left()) << "the map ends before the panel";
  EXPECT_LT(canvas->size.width, full);
  for (const auto& t : graph().tiles().tiles)
    EXPECT_LE(graph().canvas_bounds()->origin.x + t.x + t.width, panel->left() + 0.01) << t.path << " lies under the panel";
  EXPECT_EQ(window->bounds("codebase-search")->top(), top) << "the toolbar keeps its rows";

  ASSERT_TRUE(window->click("codebase-file-close"));
  ASSERT_TRUE(settle([&] { return !graph().selected_file() && graph().canvas_bounds()->size.width == full; }));
}

// In a window too narrow for a whole panel beside the map, the panel takes half of the room and the
// map the other half, so no tile lies under it; the legend under both keeps its entries whole, and
// a tile's tip that reaches onto the panel is drawn over it. The click that opens the panel lays
// the map out again, so the tile it hovered has moved from under the still pointer: no tip stays.
TEST_F(CodebaseGraphViewTest, ANarrowWindowsFilePanelSharesTheRoomWithTheTreemap) {
  ASSERT_TRUE(h.host.seed(kGraph));
  for (const float width : {480.f, 600.f, 1000.f}) {
    SCOPED_TRACE(width);
    open({width, 480});
    ASSERT_TRUE(settle([&] { return tile_point("src/http/retry.ts").has_value(); }));
    window->click(*tile_point("src/http/retry.ts"));
    ASSERT_TRUE(settle([&] { return graph().selected_file() && window->find("codebase-file-panel"); }));
    window->draw();
    window->draw();
    EXPECT_FALSE(graph().hovered()) << "the tile under the click has moved";
    EXPECT_FALSE(window->find("codebase-tooltip"));

    const auto panel = window->bounds("codebase-file-panel");
    const auto canvas = window->bounds("codebase-canvas");
    const auto legend = window->bounds("codebase-legend");
    ASSERT_TRUE(panel && canvas && legend);
    EXPECT_LE(canvas->right(), panel->left()) << "the map ends before the panel";
    EXPECT_GE(canvas->size.width, panel->size.width - 1) << "the map keeps at least half";
    for (const auto& t : graph().tiles().tiles)
      EXPECT_LE(graph().canvas_bounds()->origin.x + t.x + t.width, panel->left() + 0.01) << t.path << " lies under the panel";
    EXPECT_LE(panel->bottom(), legend->top()) << "the panel leaves the legend free";
    for (const char* entry : {"Changed on the branch", "Written by agents"}) {
      const auto text = window->find_text(entry);
      ASSERT_TRUE(text) << entry;
      EXPECT_LE(text->bounds.right(), legend->right() + 0.01) << entry << " is shown whole";
    }

    // A tile at the map's right edge: its tip, kept within the map's width, reaches onto the panel.
    const auto& tiles = graph().tiles().tiles;
    const auto edge = std::ranges::max_element(tiles, {}, [](const auto& t) { return t.file ? static_cast<double>(t.x + t.width) : -1.0; });
    ASSERT_NE(edge, tiles.end());
    ASSERT_TRUE(tile_point(edge->path));
    window->mouse_move({graph().canvas_bounds()->right() - 6, tile_point(edge->path)->y});
    window->draw();
    ASSERT_TRUE(window->find("codebase-tooltip"));
    const auto index_of = [&](const std::string& text) {
      const auto& ops = window->window().scene().ops();
      for (std::size_t i = 0; i < ops.size(); ++i)
        if (const auto* t = std::get_if<ui::draw::Text>(&ops[i]); t && t->layout->text == text) return i;
      return ops.size();
    };
    const std::string tip_title = graph().model()->files[*edge->file].path;
    EXPECT_LT(index_of("Open file"), index_of(tip_title)) << "the tip is drawn over the panel";
  }
}

TEST_F(CodebaseGraphViewTest, GraphModesPanZoomSelectAndOpenFolders) {
  ASSERT_TRUE(h.host.seed(kGraph));
  open();
  ASSERT_TRUE(settle([&] { return graph().model() != nullptr; }));
  ASSERT_TRUE(window->click("codebase-mode-1"));
  ASSERT_TRUE(settle([&] { return graph().dependency_layout() && graph().transform(); }));
  EXPECT_EQ(state::page_prefs::load_codebase_graph_prefs(dir / "codebase-graph.json").mode, CodebaseGraphMode::Dependencies);
  ASSERT_TRUE(window->find("codebase-key"));
  EXPECT_TRUE(window->find_text("Share changed on the branch \u00b7 2"));
  save("dependencies");

  // The disc of src/http, hit where the painter drew it.
  const auto& layout = *graph().dependency_layout();
  std::size_t http = layout.units.size();
  for (std::size_t i = 0; i < layout.units.size(); ++i)
    if (layout.units[i].path == "src/http") http = i;
  ASSERT_LT(http, layout.units.size());
  auto disc_point = [&](std::size_t i) {
    const auto t = *graph().transform();
    const auto& d = graph().dependency_layout()->discs[i];
    return ui::Point{graph().canvas_bounds()->origin.x + static_cast<float>(t.pan_x + t.zoom * d.x),
                     graph().canvas_bounds()->origin.y + static_cast<float>(t.pan_y + t.zoom * d.y)};
  };
  window->click(disc_point(http));
  window->draw();
  EXPECT_EQ(graph().selected_unit(), http);
  ASSERT_TRUE(window->find("codebase-group-panel"));
  EXPECT_TRUE(window->find_text("6 files \u00b7 660 lines \u00b7 1 changed"));
  save("dependencies-group");
  // A folder row of its lists opens that folder's panel; the list's title keeps the two lists'
  // ids apart.
  std::optional<std::size_t> other;
  std::string row_id;
  for (const auto& e : layout.edges) {
    if (e.from == http && e.to != http) {
      other = e.to;
      row_id = "codebase-group-Imports-" + std::to_string(e.to);
      break;
    }
    if (e.to == http && e.from != http) {
      other = e.from;
      row_id = "codebase-group-Imported by-" + std::to_string(e.from);
      break;
    }
  }
  ASSERT_TRUE(other);
  ASSERT_TRUE(window->click(row_id));
  window->draw();
  EXPECT_EQ(graph().selected_unit(), other);
  window->click(disc_point(http));
  window->draw();
  ASSERT_EQ(graph().selected_unit(), http);

  // A wheel step zooms about the pointer: the disc under it stays put.
  const auto before = disc_point(http);
  const float zoom = static_cast<float>(graph().transform()->zoom);
  window->scroll_lines(before, {0, 1});
  window->draw();
  EXPECT_NEAR(graph().transform()->zoom, zoom * std::pow(2.0, 0.2), 1e-6);
  EXPECT_NEAR(disc_point(http).x, before.x, 0.01);
  // A drag of 4 pixels is still a click; a longer one pans and keeps the selection.
  window->drag(before, {before.x + 3, before.y});
  window->draw();
  EXPECT_FALSE(graph().selected_unit()) << "a click on the selected unit lets it go";
  window->drag(before, {before.x + 60, before.y + 20});
  window->draw();
  EXPECT_NEAR(disc_point(http).x, before.x + 60, 0.5);
  // A double click opens the folder: a new layout of its insides, fitted anew.
  window->double_click(disc_point(http));
  ASSERT_TRUE(settle([&] { return graph().focus() == "src/http" && graph().dependency_layout(); }));
  ASSERT_EQ(graph().dependency_layout()->units.size(), 1u) << "a folder without sub-folders is its own files";
  EXPECT_EQ(graph().dependency_layout()->labels[0], "http (files)");

  ASSERT_TRUE(window->click("codebase-mode-2"));
  ASSERT_TRUE(settle([&] { return graph().architecture_layout() && graph().transform(); }));
  EXPECT_TRUE(window->find_text("Double click a package to see its modules"));
  EXPECT_TRUE(window->find_text("0 links close a cycle"));
  save("architecture");
  // The press on the mode switch is no click on the treemap drawn before.
  ASSERT_TRUE(window->click("codebase-mode-0"));
  ASSERT_TRUE(settle([&] { return graph().tiles().valid && graph().canvas_bounds(); }));
  EXPECT_EQ(graph().focus(), "");
  EXPECT_FALSE(graph().selected_file());
}

// A resized window fits either graph mode to its canvas again, narrowed or widened, until the
// user zooms or pans it: from then on the view they chose stays.
TEST_F(CodebaseGraphViewTest, AResizeFitsTheGraphAgainUntilTheUserMovesIt) {
  ASSERT_TRUE(h.host.seed(kGraph));
  const ui::Size wide{1440, 900}, narrow{560, 600};
  const struct {
    const char* mode;
    const char* button;
  } modes[] = {{"dependencies", "codebase-mode-1"}, {"architecture", "codebase-mode-2"}};
  for (const auto& m : modes) {
    SCOPED_TRACE(m.mode);
    open(wide);
    ASSERT_TRUE(settle([&] { return graph().model() != nullptr; }));
    ASSERT_TRUE(window->click(m.button));
    ASSERT_TRUE(settle([&] { return (graph().dependency_layout() || graph().architecture_layout()) && graph().transform(); }));
    // The drawing's whole box, through the camera, inside the canvas.
    const auto in_sight = [&] {
      double vx = 0, vy = 0, vw = 0, vh = 0;
      if (const auto& d = graph().dependency_layout(); d && graph().mode() == CodebaseGraphMode::Dependencies)
        vx = d->view_x, vy = d->view_y, vw = d->view_width, vh = d->view_height;
      else if (const auto& a = graph().architecture_layout())
        vx = a->view_x, vy = a->view_y, vw = a->view_width, vh = a->view_height;
      const auto t = *graph().transform();
      const auto canvas = graph().canvas_bounds()->size;
      const double left = t.pan_x + t.zoom * vx, top = t.pan_y + t.zoom * vy;
      return left >= 0 && top >= 0 && left + t.zoom * vw <= canvas.width && top + t.zoom * vh <= canvas.height;
    };
    EXPECT_TRUE(in_sight());
    const double wide_zoom = graph().transform()->zoom;
    for (const ui::Size size : {narrow, wide, narrow}) {
      SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
      window->resize(size);
      window->draw();
      EXPECT_TRUE(in_sight());
      if (size == wide) EXPECT_DOUBLE_EQ(graph().transform()->zoom, wide_zoom);
      else EXPECT_LT(graph().transform()->zoom, wide_zoom);
    }
    // Zoomed by the user: a resize keeps their camera as it is.
    const auto canvas = *graph().canvas_bounds();
    window->scroll_lines({canvas.origin.x + canvas.size.width / 2, canvas.origin.y + canvas.size.height / 2}, {0, 1});
    window->draw();
    const auto chosen = *graph().transform();
    window->resize(wide);
    window->draw();
    EXPECT_EQ(*graph().transform(), chosen);
  }
}

// The platform strokes a line of at most one device pixel straight into the pixels and outlines
// and fills anything wider, hundreds of times dearer over thousands of links: the graph canvases
// stroke hairlines only, at every scale, and leave out what the camera has moved off the canvas.
TEST_F(CodebaseGraphViewTest, GraphCanvasesStrokeOnlyHairlinesAndLeaveOutWhatIsOffTheCanvas) {
  ASSERT_TRUE(h.host.seed(kGraph));
  open();
  ASSERT_TRUE(settle([&] { return graph().model() != nullptr; }));
  auto strokes = [&] {
    std::vector<ui::draw::PathLine> out;
    for (const auto& op : window->window().scene().ops())
      if (const auto* line = std::get_if<ui::draw::PathLine>(&op)) out.push_back(*line);
    return out;
  };
  for (const char* mode : {"codebase-mode-1", "codebase-mode-2"}) {
    ASSERT_TRUE(window->click(mode));
    ASSERT_TRUE(settle([&] { return (graph().dependency_layout() || graph().architecture_layout()) && graph().transform(); }));
    for (const float scale : {1.f, 2.f}) {
      window->set_scale(scale);
      window->window().refresh();
      window->draw();
      const auto drawn = strokes();
      EXPECT_FALSE(drawn.empty()) << mode;
      for (const auto& line : drawn) EXPECT_LE(line.stroke.width * scale, 1.f) << mode << " at scale " << scale;
    }
    window->set_scale(1);
    // Away from every disc and card: the whole drawing goes off the right edge.
    const auto canvas = *graph().canvas_bounds();
    const ui::Point from{canvas.origin.x + 6, canvas.origin.y + canvas.size.height - 60};
    window->drag(from, {from.x + 3 * canvas.size.width, from.y});
    window->draw();
    EXPECT_TRUE(strokes().empty()) << mode;
    EXPECT_FALSE(window->find_text("src")) << mode;
    const ui::Point back{canvas.origin.x + canvas.size.width - 6, from.y};
    window->drag(back, {back.x - 3 * canvas.size.width, back.y});
    window->draw();
    EXPECT_FALSE(strokes().empty()) << mode;
  }
}

// The painting primitives: links through the camera as sub-paths of their own, circles as closed
// 96-step outlines, labels with an optional box behind them.
TEST(GraphPaint, EdgesThroughTheCameraCirclesClosedAndLabelsOverTheirBox) {
  namespace gp = cg::graph_paint;
  using Kind = ui::Path::Verb::Kind;
  const cg::GraphCamera camera{10, 20, 2};
  const ui::Point origin{100, 50};
  EXPECT_EQ(gp::graph_point(origin, camera, 1, 1), (ui::Point{112, 72}));
  ui::Path path;
  gp::quadratic_edge(path, origin, camera, {0, 0}, {1, 1}, {2, 0});
  gp::cubic_edge(path, origin, camera, {1, 1}, {2, 2}, {3, 2}, {4, 1});
  const std::vector<ui::Path::Verb> edges = {
      {Kind::Move, {{110, 70}, {}, {}}},
      {Kind::Quad, {{112, 72}, {114, 70}, {}}},
      {Kind::Move, {{112, 72}, {}, {}}},
      {Kind::Cubic, {{114, 74}, {116, 74}, {118, 72}}},
  };
  EXPECT_EQ(path.verbs(), edges);

  ui::Path ring;
  ring.move_to({0, 0}).line_to({1, 1});
  gp::circle_path(ring, {40, 30}, 10);
  const auto& v = ring.verbs();
  ASSERT_EQ(v.size(), 2u + 97u);
  EXPECT_EQ(v[2].kind, Kind::Move);  // a sub-path of its own
  EXPECT_EQ(v[2].p[0], (ui::Point{50, 30}));
  for (std::size_t i = 3; i < v.size(); ++i) EXPECT_EQ(v[i].kind, Kind::Line) << i;
  EXPECT_NEAR(v[2 + 24].p[0].x, 40, 1e-4);  // a quarter round: straight below the centre
  EXPECT_NEAR(v[2 + 24].p[0].y, 40, 1e-4);
  EXPECT_NEAR(v.back().p[0].x, 50, 1e-4);  // and back at the start
  EXPECT_NEAR(v.back().p[0].y, 30, 1e-4);

  views_test::ViewHarness h;
  std::vector<ui::DrawOp> ops;
  const ui::OpSink ink{nullptr, &ops};
  const ui::Hsla text{0, 0, 0, 1}, box{0.5f, 0.5f, 0.5f, 0.8f};
  gp::draw_label(ink, h.app(), "", 50, 10, 11, 500, text, true, box);
  EXPECT_TRUE(ops.empty());
  gp::draw_label(ink, h.app(), "module", 50, 10, 11, 500, text, true, box);
  ASSERT_EQ(ops.size(), 2u);
  const auto* quad = std::get_if<ui::draw::Quad>(&ops[0]);
  const auto* line = std::get_if<ui::draw::Text>(&ops[1]);
  ASSERT_TRUE(quad && line);
  const float width = line->layout->width;
  EXPECT_GT(width, 0);
  EXPECT_EQ(line->origin, (ui::Point{50 - width / 2, 10}));
  EXPECT_EQ(quad->bounds, (ui::Bounds{{50 - width / 2 - 3, 10}, {width + 6, 14}}));
  EXPECT_EQ(quad->radii.top_left, 4);
  EXPECT_EQ(quad->radii.bottom_right, 4);
  EXPECT_EQ(quad->background, ui::Fill(box.scale_alpha(0.85f)));
  ops.clear();
  gp::draw_label(ink, h.app(), "module", 50, 10, 12, 600, text);
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(std::get<ui::draw::Text>(ops[0]).origin, (ui::Point{50, 10}));
}

// The dependency canvas alone, over a layout made by hand.
struct DependencyCanvas {
  cg::GraphPaintInputs in;
  ui::AnyElement render(ui::Window&, ui::Context<DependencyCanvas>&) {
    return ui::canvas([in = in](ui::Bounds b, ui::Window& w, ui::App& app) { cg::CodebaseGraphView::paint_graph_canvas(in, b, w, app); })
        .size_full();
  }
};

// What the focus brings out never lands on another label: the hovered unit's label and those of
// its neighbours are placed first, and a label of an unrelated unit that they would cover gives
// way, however many files it holds. The same holds frame after frame through the marks a view
// keeps between them, as the focus moves back and forth and another layout takes the place.
TEST(DependencyLabels, TheFocusAndItsNeighboursPushOtherLabelsAside) {
  views_test::ViewHarness h;
  auto layout = std::make_shared<cl::DependencyLayout>();
  // "hooks" at the left imports "billing"; "projects", with more files, sits right under
  // "billing" so that their labels meet; "admin" stands apart.
  const struct {
    const char* label;
    double x, y;
    std::size_t files;
  } units[] = {{"hooks", 0, 0, 2}, {"billing", 200, 0, 2}, {"projects", 204, 6, 9}, {"admin", 400, 200, 1}};
  for (const auto& u : units) {
    cl::LayoutUnit unit;
    unit.id = unit.path = unit.label = u.label;
    unit.files.assign(u.files, 0);
    layout->units.push_back(unit);
    layout->discs.push_back({u.x, u.y, 10});
    layout->labels.emplace_back(u.label);
    layout->agents.emplace_back();
    layout->representative_files.push_back(0);
  }
  layout->edges = {{0, 1, 1}};
  layout->view_x = -20, layout->view_y = -20, layout->view_width = 440, layout->view_height = 240;
  const auto labels_drawn = [&](std::optional<std::size_t> focus, std::shared_ptr<cg::UnitMarks> marks = nullptr) {
    cg::GraphPaintInputs in;
    in.dependencies = layout;
    in.marks = std::move(marks);
    in.focus = in.hovered = focus;
    in.transform = std::make_shared<std::optional<cg::GraphCamera>>(cg::GraphCamera{100, 200, 1});
    in.bounds = std::make_shared<std::optional<ui::Bounds>>();
    auto [w, v] = h.open<DependencyCanvas>([&](auto&) { return DependencyCanvas{in}; }, {800, 600});
    w.draw();
    // The unit labels (11 px), with the box each takes.
    std::vector<std::pair<std::string, ui::Bounds>> out;
    for (const auto& op : w.window().scene().ops())
      if (const auto* t = std::get_if<ui::draw::Text>(&op))
        for (const auto& u : units)
          if (t->layout->text == u.label)
            out.emplace_back(u.label, ui::Bounds{t->origin, {t->layout->width, 14}});
    return out;
  };
  const struct {
    const char* what;
    std::optional<std::size_t> focus;
    std::vector<std::string> shown;
  } cases[] = {
      {"nothing in focus: the larger unit wins the place", std::nullopt, {"hooks", "projects", "admin"}},
      {"hooks in focus: its neighbour billing takes the place", 0, {"hooks", "billing", "admin"}},
      {"projects in focus: its own label first", 2, {"hooks", "projects", "admin"}},
  };
  const auto check = [&](const auto& c, std::shared_ptr<cg::UnitMarks> marks, const char* how) {
    const auto drawn = labels_drawn(c.focus, std::move(marks));
    std::vector<std::string> names;
    for (const auto& [name, box] : drawn) names.push_back(name);
    std::ranges::sort(names);
    auto expected = c.shown;
    std::ranges::sort(expected);
    EXPECT_EQ(names, expected) << c.what << how;
    for (std::size_t i = 0; i < drawn.size(); ++i)
      for (std::size_t j = i + 1; j < drawn.size(); ++j)
        EXPECT_FALSE(drawn[i].second.intersects(drawn[j].second)) << c.what << ": " << drawn[i].first << " over " << drawn[j].first;
  };
  for (const auto& c : cases) check(c, nullptr, "");
  const auto kept = std::make_shared<cg::UnitMarks>();
  for (const auto& c : cases) check(c, kept, " (marks kept, focus moving on)");
  for (const auto& c : std::views::reverse(cases)) check(c, kept, " (marks kept, focus moving back)");
  // Another layout in the kept marks: "projects" moved away from "billing" (one unit fewer), so
  // that nothing in focus shows every label left.
  auto moved = std::make_shared<cl::DependencyLayout>(*layout);
  moved->discs[2] = {204, 120, 10};
  moved->units.pop_back(), moved->discs.pop_back(), moved->labels.pop_back(), moved->agents.pop_back();
  moved->representative_files.pop_back();
  layout = moved;
  check(std::remove_cvref_t<decltype(cases[0])>{"another layout", std::nullopt, {"hooks", "billing", "projects"}}, kept,
        " (marks kept)");
}

struct TreemapCanvas {
  cg::TreemapPaintInputs in;
  ui::AnyElement render(ui::Window&, ui::Context<TreemapCanvas>&) {
    return ui::canvas([in = in](ui::Bounds b, ui::Window& w, ui::App& app) { cg::CodebaseGraphView::paint_treemap_canvas(in, b, w, app); })
        .size_full();
  }
};

// The treemap's tiles are kept for the model they were laid out for, and for no other: a model
// read after that one was dropped, made where it lay (as the allocator may well place it), is laid
// out anew rather than shown with the tiles of the files before.
TEST(TreemapTiles, AModelMadeWhereADroppedOneLayIsLaidOutAnew) {
  views_test::ViewHarness h;
  // One place for every model of the test, handed back when a model is dropped.
  alignas(cl::CodebaseModel) static unsigned char place[sizeof(cl::CodebaseModel)];
  static bool taken = false;
  const auto model_of = [](std::vector<std::string> paths) -> std::shared_ptr<const cl::CodebaseModel> {
    if (taken) return nullptr;  // the one before still held somewhere
    records::CodebaseFiles files;
    for (auto& p : paths) {
      auto& file = files.files.emplace_back();
      file.path = std::move(p);
      file.lines = 50;
    }
    auto* at = new (place) cl::CodebaseModel(cl::build_model(files));
    taken = true;
    return std::shared_ptr<const cl::CodebaseModel>(at, [](const cl::CodebaseModel* m) {
      m->~CodebaseModel();
      taken = false;
    });
  };
  const auto tile_paths = [](const cg::TileCache& cache) {
    std::vector<std::string> out;
    for (const auto& t : cache.tiles)
      if (t.file) out.push_back(t.path);
    std::ranges::sort(out);
    return out;
  };
  cg::TreemapPaintInputs in;
  in.tiles = std::make_shared<cg::TileCache>();
  in.bounds = std::make_shared<std::optional<ui::Bounds>>();
  in.model = model_of({"src/a.ts", "src/b.ts"});
  const void* first_place = in.model.get();
  auto [w, v] = h.open<TreemapCanvas>([&](auto&) { return TreemapCanvas{in}; }, {600, 400});
  w.draw();
  ASSERT_EQ(tile_paths(*in.tiles), (std::vector<std::string>{"src/a.ts", "src/b.ts"}));

  // The model dropped, another made in its place; the same folder and canvas size.
  in.model.reset();
  v.update(h.app(), [&](TreemapCanvas& c, auto& cx) {
    c.in.model.reset();
    cx.notify();
  });
  w.draw();
  in.model = model_of({"lib/c.ts", "lib/d.ts", "lib/e.ts"});
  ASSERT_NE(in.model, nullptr) << "the first model is still held";
  ASSERT_EQ(in.model.get(), first_place);
  v.update(h.app(), [&](TreemapCanvas& c, auto& cx) {
    c.in.model = in.model;
    cx.notify();
  });
  w.draw();
  EXPECT_EQ(tile_paths(*in.tiles), (std::vector<std::string>{"lib/c.ts", "lib/d.ts", "lib/e.ts"}));
  in.model.reset();
  v.update(h.app(), [&](TreemapCanvas& c, auto& cx) {
    c.in.model.reset();
    cx.notify();
  });
  w.draw();
}

// A folder picked by a click has its header marked; a file picked is the focus only while it is
// still the named file's tile (a new layout can put another file at the picked place, and then the
// named file keeps the focus); a pick past the tiles leaves the named file in focus, and the tile
// under the pointer leads over both.
TEST(TreemapTiles, ThePickedTileMarksItsFolderOrFocusesItsFile) {
  views_test::ViewHarness h;
  records::CodebaseFiles files;
  for (const char* path : {"src/http/client.ts", "src/http/retry.ts", "src/login.ts", "src/main.ts", "README.md"}) {
    auto& file = files.files.emplace_back();
    file.path = path;
    file.lines = 200;
  }
  cg::TreemapPaintInputs in;
  in.tiles = std::make_shared<cg::TileCache>();
  in.bounds = std::make_shared<std::optional<ui::Bounds>>();
  in.model = std::make_shared<const cl::CodebaseModel>(cl::build_model(files));
  auto [w, v] = h.open<TreemapCanvas>([&](auto&) { return TreemapCanvas{in}; }, {900, 600});
  w.draw();
  const auto colours = theme::get_or_build_current(h.app());
  const ui::Fill band_fill(cg::theme_colour(*colours, 6));
  const ui::Hsla focus_colour = cg::theme_colour(*colours, 9);
  const auto index_of = [&](const std::string& path) -> std::size_t {
    const auto& tiles = in.tiles->tiles;
    for (std::size_t i = 0; i < tiles.size(); ++i)
      if (tiles[i].path == path && tiles[i].depth > 0) return i;
    ADD_FAILURE() << "no tile for " << path;
    return 0;
  };
  const auto box_of = [&](const std::string& path) {
    const auto& t = in.tiles->tiles[index_of(path)];
    const auto o = (*in.bounds)->origin;
    return ui::Bounds{{o.x + static_cast<float>(t.x), o.y + static_cast<float>(t.y)},
                      {static_cast<float>(t.width), static_cast<float>(t.height)}};
  };
  ASSERT_TRUE(in.tiles->tiles[index_of("src/http")].titled) << "the folder has a header to mark";
  struct Case {
    const char* what;
    std::optional<std::string> picked;  // a tile's path, or none
    std::size_t past = 0;               // a pick this far past the last tile instead
    std::optional<std::string> hovered;
    std::optional<std::string> named;
    std::vector<std::string> bands;       // folders whose header is marked
    std::optional<std::string> focus;     // the file outlined as the focus
  };
  const Case cases[] = {
      {"nothing picked or named", {}, 0, {}, {}, {}, {}},
      {"a file named by path", {}, 0, {}, "src/main.ts", {}, "src/main.ts"},
      {"a folder picked", "src/http", 0, {}, {}, {"src/http"}, {}},
      {"a folder picked, a file named", "src/http", 0, {}, "src/main.ts", {"src/http"}, "src/main.ts"},
      {"a file picked and named", "src/login.ts", 0, {}, "src/login.ts", {}, "src/login.ts"},
      {"a stale pick: another file now at the picked place", "src/login.ts", 0, {}, "src/main.ts", {}, "src/main.ts"},
      {"a pick past the tiles", {}, 3, {}, "src/main.ts", {}, "src/main.ts"},
      {"a file under the pointer over the one picked", "src/login.ts", 0, "src/http/retry.ts", {}, {}, "src/http/retry.ts"},
      {"a folder under the pointer, a file picked", "src/login.ts", 0, "src/http", "src/login.ts", {"src/http"}, "src/login.ts"},
  };
  for (const auto& c : cases) {
    v.update(h.app(), [&](TreemapCanvas& canvas, auto& cx) {
      canvas.in.selected = c.picked ? std::optional(index_of(*c.picked))
                           : c.past ? std::optional(in.tiles->tiles.size() + c.past)
                                    : std::nullopt;
      canvas.in.hovered = c.hovered ? std::optional(index_of(*c.hovered)) : std::nullopt;
      canvas.in.selected_file = c.named;
      cx.notify();
    });
    w.draw();
    std::vector<ui::Bounds> bands, expected_bands;
    std::vector<ui::Bounds> outlined;
    for (const auto& op : w.window().scene().ops()) {
      const auto* q = std::get_if<ui::draw::Quad>(&op);
      if (!q) continue;
      if (q->background == band_fill && q->bounds.size.height == 17) bands.push_back(q->bounds);
      if (q->border_color == focus_colour && q->border_widths.top == 2) outlined.push_back(q->bounds);
    }
    for (const auto& folder : c.bands) {
      const ui::Bounds b = box_of(folder);
      expected_bands.push_back({{b.left() + 1, b.top() + 1}, {b.size.width, 17}});
    }
    EXPECT_EQ(bands, expected_bands) << c.what;
    std::vector<ui::Bounds> expected_outline;
    if (c.focus) {
      const ui::Bounds b = box_of(*c.focus);
      expected_outline.push_back({{b.left() + 0.5f, b.top() + 0.5f}, {b.size.width - 1, b.size.height - 1}});
    }
    EXPECT_EQ(outlined, expected_outline) << c.what;
  }
}

// Where the links' picture lands as the camera moves, and how far past the canvas it reaches.
TEST(LinksPicture, FollowsTheCameraWhileItStillCoversTheCanvas) {
  cg::LinksPicture p;
  p.image = std::make_shared<ui::RenderImage>();
  p.canvas = {{100, 50}, {800, 400}};
  p.area = {{-300, -150}, {1600, 800}};  // half the canvas past each side
  p.camera = {10, 20, 1};
  p.scale = 1;
  struct Case {
    cg::GraphCamera now;
    std::optional<ui::Bounds> at;
  };
  const Case cases[] = {
      {{10, 20, 1}, ui::Bounds{{-300, -150}, {1600, 800}}},
      {{50.4, 9.6, 1}, ui::Bounds{{-260, -160}, {1600, 800}}},  // a pan lands on whole pixels
      {{410, 20, 1}, ui::Bounds{{100, -150}, {1600, 800}}},    // its left edge on the canvas's
      {{410.6, 20, 1}, std::nullopt},                           // past it: drawn anew
      // Zoomed about the canvas origin: a point s lands at o + pan' + r (s - o - pan).
      {{20, 40, 2}, ui::Bounds{{-700, -350}, {3200, 1600}}},
      {{20, 40, 2.01}, std::nullopt},
      {{5, 10, 0.5}, std::nullopt},  // half the size no longer covers the canvas
  };
  for (const auto& c : cases) {
    const auto at = cg::place_links_picture(p, c.now, p.canvas);
    ASSERT_EQ(at.has_value(), c.at.has_value()) << c.now.pan_x << " " << c.now.zoom;
    if (!at) continue;
    EXPECT_NEAR(at->origin.x, c.at->origin.x, 1e-3);
    EXPECT_NEAR(at->origin.y, c.at->origin.y, 1e-3);
    EXPECT_NEAR(at->size.width, c.at->size.width, 1e-3);
    EXPECT_NEAR(at->size.height, c.at->size.height, 1e-3);
  }
  // Zoomed out to half about the canvas's middle, a picture reaching half a canvas past each side
  // still covers it exactly; a little less and it does not.
  p.area = {{-300, -150}, {1600, 800}};
  p.camera = {0, 0, 1};
  EXPECT_TRUE(cg::place_links_picture(p, {200, 100, 0.5}, p.canvas));
  EXPECT_FALSE(cg::place_links_picture(p, {200, 100, 0.49}, p.canvas));
  p.image.reset();
  EXPECT_FALSE(cg::place_links_picture(p, p.camera, p.canvas));

  EXPECT_FLOAT_EQ(cg::links_picture_reach({1600, 900}, 1), 0.5f);
  // At twice the scale the same 8 million device pixels reach less far.
  EXPECT_NEAR(cg::links_picture_reach({1600, 900}, 2), (std::sqrt(8e6 / 5.76e6) - 1) / 2, 1e-5);
  EXPECT_FLOAT_EQ(cg::links_picture_reach({4000, 3000}, 1), 0);
  EXPECT_FLOAT_EQ(cg::links_picture_reach({0, 0}, 1), 0);
}

// While a pan or a wheel zoom lasts the links are one picture that moves with the camera, and
// what it shows is what the strokes draw; once the gesture ends they are strokes again.
// A canvas that lays the boxes over a dark ground, one by one as the painter's boxes or as the
// treemap's picture of them, placed a fraction of a pixel off the window's grid.
struct TileBoxes {
  std::vector<cg::TileFill> fills;
  bool as_picture = false;
  ui::AnyElement render(ui::Window&, ui::Context<TileBoxes>&) {
    return ui::div()
        .size_full()
        .pl(ui::px(10.3f))
        .pt(ui::px(7.6f))
        .child(ui::canvas([fills = fills, as_picture = as_picture](ui::Bounds b, ui::Window& w, ui::App&) {
                 ui::draw::Quad ground;
                 ground.bounds = b;
                 ground.background = ui::Hsla{0.6f, 0.1f, 0.12f, 1};
                 w.paint_quad(ground);
                 std::vector<cg::TileFill> placed = fills;
                 for (auto& f : placed) f.box.origin = f.box.origin + b.origin;
                 if (as_picture) {
                   const float k = w.scale_factor();
                   const float x0 = std::floor(b.left() * k) / k, y0 = std::floor(b.top() * k) / k;
                   const ui::Bounds area{
                       {x0, y0}, {std::ceil(b.right() * k) / k - x0, std::ceil(b.bottom() * k) / k - y0}};
                   w.paint_image(area, cg::paint_tile_fills(placed, area, k), ui::ObjectFit::Fill, {}, false);
                   return;
                 }
                 for (const auto& f : placed) {
                   ui::draw::Quad q;
                   q.bounds = f.box;
                   if (f.frame > 0) {
                     q.border_widths = {f.frame, f.frame, f.frame, f.frame};
                     q.border_color = f.colour;
                   } else {
                     q.radii = {f.radius, f.radius, f.radius, f.radius};
                     q.background = f.colour;
                   }
                   w.paint_quad(q);
                 }
               }).size_full());
  }
};

// The treemap draws its fills as one picture it works out itself: it must look as the painter's
// boxes do, at fractional places and sizes, tiny and rounded, translucent over one another.
TEST(TileFills, LookAsTheBoxesPaintedOneByOne) {
  const ui::Hsla amber{0.1f, 0.8f, 0.55f, 1}, grey{0.6f, 0.05f, 0.6f, 1}, blue{0.58f, 0.7f, 0.5f, 1};
  std::vector<cg::TileFill>
      tiles;  // a row of files, from a sliver to a card, each rounded as the treemap rounds it
  float x = 3.37f;
  for (int i = 0; i < 24; ++i) {
    const float w = 0.8f + 1.7f * static_cast<float>(i), h = 1.1f + 1.3f * static_cast<float>(i % 9);
    tiles.push_back({{{x, 40.21f + 0.13f * static_cast<float>(i)}, {w, h}},
                     std::min({w / 4, h / 4, 2.f}),
                     0,
                     (i % 3 == 0   ? amber
                      : i % 3 == 1 ? grey
                                   : blue)
                         .scale_alpha(0.1f + 0.035f * static_cast<float>(i))});
    x += w + 1.45f;
  }
  std::vector<cg::TileFill> folders = {
      {{{2.5f, 2.5f}, {300.4f, 180.7f}}, 0, 0, grey.scale_alpha(0.05f)},
      {{{2.5f, 2.5f}, {300.4f, 180.7f}}, 0, 1, grey},
      {{{4.5f, 20.5f}, {120.3f, 90.2f}}, 0, 0, grey.scale_alpha(0.05f)},
      {{{4.5f, 20.5f}, {120.3f, 90.2f}}, 0, 1, grey},
      {{{5.9f, 22.1f}, {1.6f, 30}}, 0, 1, blue},  // too thin to have an inside
      {{{10.2f, 40.6f}, {60.3f, 30.8f}}, 2, 0, amber.scale_alpha(0.7f)},
      {{{72.7f, 40.6f}, {7.3f, 5.1f}}, 1.275f, 0, amber},
  };
  const struct {
    const char* what;
    std::vector<cg::TileFill> fills;
  } cases[] = {{"small tiles", tiles}, {"nested folders", folders}};
  for (const auto& c : cases)
    for (const float scale : {1.f, 2.f}) {
      views_test::ViewHarness h;
      auto [w, v] = h.open<TileBoxes>([&](auto&) { return TileBoxes{c.fills, false}; }, {480, 240});
      w.set_scale(scale);
      w.draw();
      const auto boxes = w.pixels();
      v.update(h.app(), [](TileBoxes& t, auto& cx) {
        t.as_picture = true;
        cx.notify();
      });
      w.draw();
      ASSERT_TRUE(std::ranges::any_of(w.window().scene().ops(), [](const auto& op) {
        return std::holds_alternative<ui::draw::Image>(op);
      }));
      const auto picture = w.pixels();
      ASSERT_EQ(boxes.rgba.size(), picture.rgba.size());
      // The painter's curves cover a corner pixel a little less than the true share: a few
      // levels there, nothing a pixel off.
      EXPECT_EQ(views_test::pixels_apart(boxes, picture, 24), 0u) << c.what << " at scale " << scale;
      EXPECT_LE(views_test::pixels_apart(boxes, picture, 2), boxes.rgba.size() / 4 / 200)
          << c.what << " at scale " << scale;
    }
}

// A large picture is laid in bands of rows at once: boxes across a band's edge, rounded corners and
// frames cut there, come out as from one pass, at any scale.
TEST(TileFills, LaidInBandsAsInOnePass) {
  std::mt19937 rng(23);
  auto at = [&](float most) { return static_cast<float>(rng() % 100000) / 100000.f * most; };
  const ui::Hsla grey{0.6f, 0.05f, 0.6f, 1}, amber{0.1f, 0.8f, 0.55f, 1};
  std::vector<cg::TileFill> fills;
  for (int i = 0; i < 400; ++i) {
    const ui::Bounds box{{at(1500), at(860)}, {1 + at(300), 0.6f + at(120)}};
    if (i % 4 == 0) {
      fills.push_back({box, 0, 0, grey.scale_alpha(0.05f)});
      fills.push_back({box, 0, 1 + at(2), grey});
    } else {
      fills.push_back({box, std::min({box.size.width / 4, box.size.height / 4, 2.f}), 0,
                       (i % 3 ? grey : amber).scale_alpha(0.1f + at(0.9f))});
    }
  }
  const ui::Bounds area{{0, 0}, {1600, 900}};
  for (const float scale : {1.f, 1.25f, 2.f}) {
    const auto one = cg::paint_tile_fills(fills, area, scale, 1);
    ASSERT_TRUE(one) << scale;
    for (const int bands : {2, 3, 4}) {
      const auto banded = cg::paint_tile_fills(fills, area, scale, bands);
      ASSERT_TRUE(banded) << scale;
      EXPECT_TRUE(banded->platform->image == one->platform->image) << bands << " bands at scale " << scale;
    }
  }
}

TEST_F(CodebaseGraphViewTest, APanOrZoomMovesTheLinksAsOnePictureThatMatchesTheirStrokes) {
  ASSERT_TRUE(h.host.seed(kGraph));
  open();
  ASSERT_TRUE(settle([&] { return graph().model() != nullptr; }));
  ASSERT_TRUE(window->click("codebase-mode-1"));
  ASSERT_TRUE(settle([&] { return graph().dependency_layout() && graph().transform(); }));
  auto count = [&](auto kind) {
    std::size_t n = 0;
    for (const auto& op : window->window().scene().ops()) n += std::holds_alternative<decltype(kind)>(op);
    return n;
  };
  window->draw();
  const std::size_t settled_strokes = count(ui::draw::PathLine{});
  const std::size_t settled_images = count(ui::draw::Image{});

  // Away from every disc: a press there pans.
  const auto canvas = *graph().canvas_bounds();
  const ui::Point from{canvas.origin.x + 6, canvas.origin.y + canvas.size.height - 60};
  window->mouse_down(from);
  for (int k = 1; k <= 4; ++k) window->mouse_move({from.x + 10.f * k, from.y - 5.f * k}, ui::MouseButton::Left);
  window->draw();
  EXPECT_EQ(count(ui::draw::Image{}), settled_images + 1);
  EXPECT_LT(count(ui::draw::PathLine{}), settled_strokes);
  const auto moving = window->pixels();
  window->mouse_up({from.x + 40, from.y - 20});
  window->draw();
  EXPECT_EQ(count(ui::draw::Image{}), settled_images);
  EXPECT_EQ(count(ui::draw::PathLine{}), settled_strokes);
  const auto settled = window->pixels();
  ASSERT_EQ(moving.rgba.size(), settled.rgba.size());
  EXPECT_LT(views_test::pixels_apart(moving, settled, 6), settled.rgba.size() / 4 / 1000) << "the picture is drawn where the strokes lie";

  // A wheel turn zooms the picture; when the wheel rests the links are drawn anew.
  window->scroll_lines({canvas.origin.x + canvas.size.width / 2, canvas.origin.y + canvas.size.height / 2}, {0, 1});
  window->draw();
  EXPECT_EQ(count(ui::draw::Image{}), settled_images + 1);
  EXPECT_TRUE(settle([&] { return count(ui::draw::Image{}) == settled_images && count(ui::draw::PathLine{}) > 0; }));
}

// So many links take longer than a frame to stroke: in both graph modes they are laid into their
// picture on another thread. The frames show the last picture laid, moved with the camera, until
// the one for what they show (the camera, the unit in focus) is in; no link is stroked here.
TEST_F(CodebaseGraphViewTest, ALargeGraphsLinksAreLaidIntoTheirPictureOnAnotherThread) {
  // 48 packages of 6 files, the first file of each importing the first of every other.
  std::string files, links;
  constexpr int kPackages = 48;
  for (int p = 0; p < kPackages; ++p)
    for (int f = 0; f < 6; ++f)
      files += std::string(files.empty() ? "" : ",") + R"({"path": "pkg)" + std::to_string(p) + "/src/f" + std::to_string(f) +
               R"(.ts", "lines": 40})";
  for (int a = 0; a < kPackages; ++a)
    for (int b = 0; b < kPackages; ++b)
      if (a != b) links += std::string(links.empty() ? "" : ",") + "[" + std::to_string(a * 6) + "," + std::to_string(b * 6) + "]";
  ASSERT_TRUE(h.host.seed(R"({"codebase-graph": {"s1": {"folder": "/work/big", "files": [)" + files + R"(], "links": [)" + links +
                          "]}}}"));
  open({1200, 800});
  ASSERT_TRUE(settle([&] { return graph().model() != nullptr; }));
  const auto& scene = window->window().scene();
  const auto shown = [&](const std::shared_ptr<const ui::RenderImage>& image) {
    return std::ranges::any_of(scene.ops(), [&](const auto& op) {
      const auto* i = std::get_if<ui::draw::Image>(&op);
      return i && i->image == image;
    });
  };
  const auto strokes = [&] {
    return static_cast<std::size_t>(
        std::ranges::count_if(scene.ops(), [](const auto& op) { return std::holds_alternative<ui::draw::PathLine>(op); }));
  };
  // The picture laid for the camera and the focus of now: the dependency graph's holds its links
  // faint for whichever unit is in focus, and each frame lights those of the unit over it.
  const auto in = [&] {
    const auto& p = graph().links_picture();
    const auto focus = graph().dependency_layout() && graph().hovered() ? std::optional(cg::kAnyUnitInFocus) : graph().hovered();
    return p.image && graph().transform() && p.camera == *graph().transform() && p.focus == focus;
  };
  for (const char* mode : {"codebase-mode-1", "codebase-mode-2"}) {
    ASSERT_TRUE(window->click(mode));
    ASSERT_TRUE(settle([&] { return (graph().dependency_layout() || graph().architecture_layout()) && in(); })) << mode;
    const std::size_t edges =
        graph().dependency_layout() ? graph().dependency_layout()->edges.size() : graph().architecture_layout()->edges.size();
    ASSERT_GE(edges, 1000u) << mode;
    window->draw();
    EXPECT_TRUE(shown(graph().links_picture().image)) << mode;
    EXPECT_LT(strokes(), edges / 10) << mode << ": no link is stroked on this thread";

    // A pan: the picture before moves with the camera until the one for the new camera is in.
    const auto canvas = *graph().canvas_bounds();
    const ui::Point from{canvas.origin.x + canvas.size.width - 10, canvas.origin.y + canvas.size.height - 10};
    auto before = graph().links_picture().image;
    window->drag(from, {from.x - 40, from.y - 30});
    window->draw();
    if (!in()) {
      EXPECT_TRUE(shown(before)) << mode;
    }
    ASSERT_TRUE(settle(in)) << mode;
    EXPECT_NE(graph().links_picture().image, before) << mode;

    // A hovered unit brings its links into focus once their picture is in.
    const auto t = *graph().transform();
    const ui::Point unit = [&] {
      if (const auto& d = graph().dependency_layout()) return ui::Point{static_cast<float>(d->discs[3].x), static_cast<float>(d->discs[3].y)};
      const auto& box = graph().architecture_layout()->layout.boxes[3];
      return ui::Point{static_cast<float>(box.x + box.width / 2), static_cast<float>(box.y + box.height / 2)};
    }();
    before = graph().links_picture().image;
    window->draw();
    const std::size_t unlit = strokes();
    window->mouse_move({canvas.origin.x + static_cast<float>(t.pan_x + t.zoom * unit.x),
                        canvas.origin.y + static_cast<float>(t.pan_y + t.zoom * unit.y)});
    ASSERT_EQ(graph().hovered(), std::optional<std::size_t>(3)) << mode;
    ASSERT_TRUE(settle(in)) << mode;
    window->draw();
    EXPECT_TRUE(shown(graph().links_picture().image)) << mode;
    // From one unit to another: the dependency graph's frame shows at once the picture it had,
    // with the new unit's links lit over it as strokes of their own, and lays no other.
    if (graph().dependency_layout()) {
      const auto faint = graph().links_picture().image;
      const auto& d = *graph().dependency_layout();
      window->mouse_move({canvas.origin.x + static_cast<float>(t.pan_x + t.zoom * d.discs[5].x),
                          canvas.origin.y + static_cast<float>(t.pan_y + t.zoom * d.discs[5].y)});
      ASSERT_EQ(graph().hovered(), std::optional<std::size_t>(5)) << mode;
      EXPECT_TRUE(in()) << mode;
      EXPECT_EQ(graph().links_picture().image, faint) << mode;
      EXPECT_TRUE(shown(faint)) << mode;
      EXPECT_GT(strokes(), unlit) << mode << ": the lit links are strokes";
      EXPECT_LT(strokes(), edges / 10) << mode << ": only the lit links are stroked on this thread";
    }
    window->mouse_move(from);
    ASSERT_TRUE(settle(in)) << mode;

    // An agent writing a file lays the graph out again for it: its places and links are those
    // of before, whose picture goes on showing them rather than none until another is laid.
    const auto laid = [&]() -> const void* {
      if (graph().dependency_layout()) return graph().dependency_layout().get();
      return graph().architecture_layout().get();
    };
    const void* laid_before = laid();
    before = graph().links_picture().image;
    act([&](cg::CodebaseGraphView& v, auto& cx) {
      v.set_agents({{std::string("Agent of ") + mode, {"pkg3/src/f0.ts"}}}, cx);
    });
    ASSERT_TRUE(settle([&] { return laid() && laid() != laid_before; })) << mode;
    window->draw();
    EXPECT_EQ(graph().links_picture().image, before) << mode;
    EXPECT_TRUE(shown(before)) << mode;
  }
}

// At rest the dependency graph is one layer the painter keeps: a redraw that changes nothing
// shows it from a raster, with the links still strokes in the scene, looking as its ops painted
// one by one; a hovered disc (new links in focus) shows as its new ops paint, never as the raster
// before.
TEST_F(CodebaseGraphViewTest, AtRestTheDependencyGraphIsKeptAsOnePictureOfItsOwnOps) {
  ASSERT_TRUE(h.host.seed(kGraph));
  open();
  ASSERT_TRUE(settle([&] { return graph().model() != nullptr; }));
  ASSERT_TRUE(window->click("codebase-mode-1"));
  ASSERT_TRUE(settle([&] { return graph().dependency_layout() && graph().transform(); }));
  const auto canvas = *graph().canvas_bounds();
  const auto t = *graph().transform();
  const auto& disc = graph().dependency_layout()->discs.front();
  const ui::Point on_disc{canvas.origin.x + static_cast<float>(t.pan_x + t.zoom * disc.x),
                          canvas.origin.y + static_cast<float>(t.pan_y + t.zoom * disc.y)};
  const ui::Point away{canvas.origin.x + 6, canvas.origin.y + canvas.size.height - 60};
  const auto& scene = window->window().scene();
  auto graph_layer = [&]() -> const ui::draw::Layer* {
    for (const auto& op : scene.ops())
      if (const auto* l = std::get_if<ui::draw::Layer>(&op); l && l->count > 0) return l;
    return nullptr;
  };
  auto strokes = [&] {
    return std::ranges::count_if(scene.ops(), [](const auto& op) { return std::holds_alternative<ui::draw::PathLine>(op); });
  };
  // The scene as painted, and painted with every raster left out.
  auto as_painted = [&](float scale) { return ui::platform::render_scene(scene, window->window().viewport_size(), scale); };
  auto op_by_op = [&](float scale) {
    ui::Scene plain;
    for (ui::DrawOp op : scene.ops()) {
      if (auto* l = std::get_if<ui::draw::Layer>(&op)) l->raster.reset();
      plain.push(std::move(op));
    }
    return ui::platform::render_scene(plain, window->window().viewport_size(), scale);
  };
  auto redraw = [&] {
    window->window().refresh();
    window->draw();
  };
  const struct {
    const char* what;
    ui::Point pointer;
  } rests[] = {{"nothing hovered", away}, {"a disc hovered", on_disc}, {"the disc left", away}};
  for (const auto& r : rests) {
    window->mouse_move(r.pointer);  // draws the frame
    ASSERT_NE(graph_layer(), nullptr) << r.what;
    if (&r != rests) {
      // A change is painted from its ops: into the raster before where little changed, else op by
      // op (the last picture was made at this scale).
      EXPECT_TRUE(as_painted(1) == op_by_op(1)) << r.what << ": as it changed";
    }
    redraw();
    ASSERT_NE(graph_layer(), nullptr) << r.what;
    ASSERT_NE(graph_layer()->raster, nullptr) << r.what << ": the same drawing again is kept";
    EXPECT_GT(strokes(), 0) << r.what;
    for (const float scale : {2.f, 1.f}) {
      const QImage shown = as_painted(scale);
      EXPECT_TRUE(graph_layer()->raster->kept) << r.what << " at " << scale;
      EXPECT_TRUE(shown == op_by_op(scale)) << r.what << " at " << scale;
    }
  }
}

TEST_F(CodebaseGraphViewTest, SwitchesKeepTheirSizeStopPressesAndRepeatTheSelectedChoice) {
  ASSERT_TRUE(h.host.seed(kGraph));
  open();
  ASSERT_TRUE(settle([&] { return tile_point("src/login.ts").has_value(); }));
  const fs::path prefs = dir / "codebase-graph.json";
  for (const int zoom : {100, 150}) {
    theme::set_ui_zoom_percent(h.app(), zoom);
    window->window().refresh();
    window->draw();
    for (const char* id : {"codebase-mode-0", "codebase-mode-2", "codebase-paint-0", "codebase-paint-3"}) {
      const auto b = window->bounds(id);
      ASSERT_TRUE(b) << id;
      EXPECT_NEAR(b->size.height, 24, 0.01) << id << " at " << zoom << " %";
    }
  }
  theme::set_ui_zoom_percent(h.app(), 100);
  window->window().refresh();
  save("switches");

  // The selected mode again changes nothing and keeps nothing; the selected paint is kept again.
  fs::remove(prefs);
  ASSERT_TRUE(window->click("codebase-mode-0"));
  window->draw();
  EXPECT_EQ(graph().mode(), CodebaseGraphMode::Treemap);
  EXPECT_FALSE(fs::exists(prefs));
  ASSERT_TRUE(window->click("codebase-paint-0"));
  window->draw();
  ASSERT_TRUE(fs::exists(prefs));
  EXPECT_EQ(state::page_prefs::load_codebase_graph_prefs(prefs).paint, records::CodebaseGraphPaint::Changes);

  // Over the graph canvas, a drag that starts on a segment does not pan the graph.
  ASSERT_TRUE(window->click("codebase-mode-1"));
  ASSERT_TRUE(settle([&] { return graph().dependency_layout() && graph().transform(); }));
  const auto before = *graph().transform();
  const auto seg = window->bounds("codebase-mode-1");
  ASSERT_TRUE(seg);
  const ui::Point from{seg->origin.x + seg->size.width / 2, seg->origin.y + seg->size.height / 2};
  window->drag(from, {from.x + 60, from.y + 80});
  window->draw();
  EXPECT_EQ(graph().transform()->pan_x, before.pan_x);
  EXPECT_EQ(graph().transform()->pan_y, before.pan_y);
  EXPECT_EQ(graph().mode(), CodebaseGraphMode::Dependencies);
}

TEST_F(CodebaseGraphViewTest, SearchMovesWithKeysAndRevealsTheChosenFile) {
  ASSERT_TRUE(h.host.seed(kGraph));
  open();
  ASSERT_TRUE(settle([&] { return tile_point("src/login.ts").has_value(); }));
  ASSERT_TRUE(window->click("codebase-search-input"));
  window->type("http");
  ASSERT_TRUE(settle([&] { return graph().matches().size() == 6; }));
  EXPECT_EQ(h.requests_to("GET /api/spaces/s1/codebase-graph/search?q=http&limit=12"), 1u);
  EXPECT_TRUE(window->find("codebase-match-5"));
  // A row reads the file's name, its folder, then how many files import it, in that order.
  for (std::size_t n : {0u, 5u}) {
    const auto& match = graph().matches()[n];
    const auto row = window->bounds("codebase-match-" + std::to_string(n));
    ASSERT_TRUE(row);
    std::vector<std::string> texts;
    for (const auto& e : window->all())
      if (!e.text.empty() && row->contains(e.bounds.center())) texts.push_back(e.text);
    const auto slash = match.path.rfind('/');
    ASSERT_NE(slash, std::string::npos) << match.path;
    EXPECT_EQ(texts, (std::vector<std::string>{match.path.substr(slash + 1), match.path.substr(0, slash),
                                               std::to_string(match.importers)}))
        << match.path;
  }
  save("search");
  ASSERT_TRUE(window->key("up"));
  EXPECT_EQ(graph().match_index(), 5u);
  ASSERT_TRUE(window->key("down"));
  ASSERT_TRUE(window->key("down"));
  EXPECT_EQ(graph().match_index(), 1u);
  const std::string chosen = graph().matches()[1].path;
  ASSERT_TRUE(window->key("enter"));
  window->draw();
  EXPECT_TRUE(graph().matches().empty());
  EXPECT_EQ(graph().selected_file(), chosen);
  EXPECT_EQ(graph().focus(), "src/http") << "the treemap opens the file's folder";
  // The graph modes select the unit that holds the file, and leave the selection alone for a path
  // that is no file of the space.
  for (auto mode : {CodebaseGraphMode::Dependencies, CodebaseGraphMode::Architecture}) {
    act([&](auto& v, auto& cx) {
      v.set_mode(mode, cx);
      v.reveal_file(chosen, cx);
    });
    window->draw();
    ASSERT_TRUE(graph().selected_unit()) << static_cast<int>(mode);
    const std::size_t n = *graph().selected_unit();
    const auto& model = *graph().model();
    const auto& unit_files = mode == CodebaseGraphMode::Dependencies ? graph().dependency_layout()->units.at(n).files
                                                                      : graph().architecture_layout()->units.at(n).files;
    EXPECT_TRUE(std::ranges::any_of(unit_files, [&](std::size_t f) { return model.files[f].path == chosen; }));
    EXPECT_TRUE(window->find("codebase-group-panel"));
    act([](auto& v, auto& cx) { v.reveal_file("no/such/file.ts", cx); });
    EXPECT_EQ(graph().selected_unit(), n);
  }
  act([](auto& v, auto& cx) { v.set_mode(CodebaseGraphMode::Treemap, cx); });

  // Blank text asks nothing; escape clears.
  const auto asked = h.requests_to("GET /api/spaces/s1/codebase-graph/search");
  act([](auto& v, auto& cx) { v.search("   ", cx); });
  EXPECT_EQ(h.requests_to("GET /api/spaces/s1/codebase-graph/search"), asked);
  act([](auto& v, auto& cx) { EXPECT_FALSE(v.on_search_key("enter", cx)) << "enter without matches passes on"; });
}

// A search the host keeps says it is out, until its time runs out and it says why; one that
// finds nothing says so, so that neither reads as the other.
TEST_F(CodebaseGraphViewTest, ASearchOutOrFindingNothingSaysSoUnderTheField) {
  h.limit_requests(std::chrono::seconds(2));
  ASSERT_TRUE(h.host.seed(kGraph));
  open();
  ASSERT_TRUE(settle([&] { return tile_point("src/login.ts").has_value(); }));
  ASSERT_TRUE(window->click("codebase-search-input"));
  window->type("no-such-file-anywhere");
  ASSERT_TRUE(settle([&] { return window->find("codebase-no-match").has_value(); }));
  EXPECT_TRUE(window->find_text("No file matches."));
  EXPECT_FALSE(window->find("codebase-searching"));

  ASSERT_EQ(h.host.set_faults("GET /api/spaces/*/codebase-graph/search*=never"), "");
  window->type("x");
  window->draw();
  EXPECT_FALSE(window->find("codebase-no-match")) << "the last text's answer under the new text";
  ASSERT_TRUE(settle([&] { return window->find("codebase-searching").has_value(); }));
  EXPECT_TRUE(window->find_text("Searching\u2026"));
  EXPECT_FALSE(window->find("codebase-no-match")) << "the last answer is not this text's";
  save("search-out");
  ASSERT_TRUE(settle([&] { return graph().search_error().has_value(); }));
  EXPECT_TRUE(window->find_text("Could not search the files: the host did not answer in time."))
      << *graph().search_error();
  EXPECT_FALSE(window->find("codebase-searching"));
  ASSERT_TRUE(window->key("escape"));
  window->draw();
  for (const char* id : {"codebase-searching", "codebase-no-match", "codebase-search-failed"}) EXPECT_FALSE(window->find(id)) << id;
}

// A search the host fails says why under the field, never nothing (read as "no such file"), and
// its Retry asks for the same text again once the host mends.
TEST_F(CodebaseGraphViewTest, AFailedSearchSaysWhyUnderTheFieldWithRetry) {
  struct Case {
    const char* fault;
    const char* said;
  };
  const Case cases[] = {
      {"status:503:Service unavailable", "Could not search the files: the host ran into an error (Service unavailable)."},
      {"not-json", "Could not search the files: the host's answer could not be read."},
  };
  ASSERT_TRUE(h.host.seed(kGraph));
  open();
  ASSERT_TRUE(settle([&] { return tile_point("src/login.ts").has_value(); }));
  ASSERT_TRUE(window->click("codebase-search-input"));
  window->type("http");
  ASSERT_TRUE(settle([&] { return graph().matches().size() == 6; }));
  std::string query = "http";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    ASSERT_EQ(h.host.set_faults(std::string("GET /api/spaces/*/codebase-graph/search*=") + c.fault), "");
    // Retry took the focus: a click past the short text puts the caret after it again.
    ASSERT_TRUE(window->click("codebase-search-input"));
    window->type("s");
    query += 's';
    ASSERT_TRUE(settle([&] { return graph().search_error().has_value(); }));
    EXPECT_TRUE(window->find_text(c.said)) << *graph().search_error();
    EXPECT_TRUE(graph().matches().empty()) << "the matches of the text before are not this text's";
    save("search-failed");
    ASSERT_EQ(h.host.set_faults(""), "");
    const std::string asked_for = "GET /api/spaces/s1/codebase-graph/search?q=" + query + "&limit=12";
    const auto asked = h.requests_to(asked_for);
    ASSERT_TRUE(window->click("codebase-search-failed-retry"));
    // Retry takes the failure away at once; the same text is asked again.
    EXPECT_FALSE(graph().search_error().has_value());
    ASSERT_TRUE(settle([&] { return h.requests_to(asked_for) == asked + 1; })) << "the same text again";
    EXPECT_FALSE(window->find("codebase-search-failed"));
  }
  // Escape clears the failure with the text.
  ASSERT_EQ(h.host.set_faults("GET /api/spaces/*/codebase-graph/search*=status:503"), "");
  ASSERT_TRUE(window->click("codebase-search-input"));
  window->type("s");
  ASSERT_TRUE(settle([&] { return graph().search_error().has_value(); }));
  ASSERT_TRUE(window->key("escape"));
  window->draw();
  EXPECT_FALSE(graph().search_error());
  EXPECT_FALSE(window->find("codebase-search-failed"));
}

TEST_F(CodebaseGraphViewTest, AFailedOrEmptyAnswerSaysSo) {
  h.host.route("GET", "/api/spaces/{id}/codebase-graph/files",
               [](const Request&) { return Response::error(500, "the index is rebuilding"); });
  open();
  ASSERT_TRUE(settle([&] { return window->find_text("The graph could not be read").has_value(); }));
  EXPECT_TRUE(window->find("codebase-error"));
  EXPECT_TRUE(window->find_text("The host ran into an error (the index is rebuilding)."));
  save("error");
  EXPECT_FALSE(window->find("codebase-toolbar")) << "nothing but the failure is drawn";

  // A malformed answer after a good one keeps what was shown.
  h.host.route("GET", "/api/spaces/{id}/codebase-graph/files", [](const Request&) {
    return Response::json(R"({"folder": "/w", "truncated": true, "files": [{"path": "a.ts", "lines": 3}], "links": []})");
  });
  act([](auto& v, auto& cx) { v.load(cx); });
  ASSERT_TRUE(settle([&] { return tile_point("a.ts").has_value(); }));
  EXPECT_TRUE(window->find_text("Only the first 1 source files were read."));
  h.host.route("GET", "/api/spaces/{id}/codebase-graph/files", [](const Request&) { return Response::json("{\"files\": [oops"); });
  act([](auto& v, auto& cx) { v.load(cx); });
  ASSERT_TRUE(settle([&] { return graph().error().has_value(); }));
  EXPECT_TRUE(tile_point("a.ts")) << "the last files stay on screen";

  h.host.route("GET", "/api/spaces/{id}/codebase-graph/files",
               [](const Request&) { return Response::json(R"({"folder": "/w", "files": [], "links": []})"); });
  act([](auto& v, auto& cx) { v.load(cx); });
  ASSERT_TRUE(settle([&] { return window->find_text("No source files").has_value(); }));
  EXPECT_TRUE(window->find_text("The graph maps TypeScript, JavaScript and Rust files; this space has none."));
}

// Each way the sample host's faults misbehave on the files: while the answer is on its way (for
// good, when it never comes) the view shows its empty frame and the search, and a failure says why
// in the user's words, never that a host which answered did not; the next load after the host
// mends draws the files.
TEST_F(CodebaseGraphViewTest, EachFaultOfTheHostIsToldOrWaitedFor) {
  struct Case {
    const char* fault;
    const char* said;  // what the view says; nothing when the files come or stay coming
  };
  const Case cases[] = {
      {"status:503:the index is rebuilding", "The host ran into an error (the index is rebuilding)."},
      {"status:404:no such space", "no such space"},
      {"truncated", "The host's answer could not be read."},
      {"wrong-types", "The host's answer could not be read."},
      {"not-json", "The host's answer could not be read."},
      {"slow:2000", nullptr},
      {"never", nullptr},
  };
  h.host.route("GET", "/api/spaces/{id}/codebase-graph/files", [](const Request&) {
    return Response::json(R"({"folder": "/w", "files": [{"path": "a.ts", "lines": 3}], "links": []})");
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    ASSERT_EQ(h.host.set_faults(std::string("GET /api/spaces/s1/codebase-graph/files=") + c.fault), "");
    window.reset();
    view.reset();
    open();
    window->draw();
    EXPECT_TRUE(window->find("codebase-canvas"));
    EXPECT_TRUE(window->find("codebase-search"));
    EXPECT_FALSE(window->find("codebase-toolbar"));
    if (!c.said) {
      if (std::string_view(c.fault) == "never") {
        ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/spaces/s1/codebase-graph/files") > 0; }));
        window->draw();
        EXPECT_TRUE(window->find("codebase-canvas"));
        EXPECT_FALSE(window->find("codebase-error"));
        continue;
      }
      ASSERT_TRUE(settle([&] { return tile_point("a.ts").has_value(); }));
      continue;
    }
    ASSERT_TRUE(settle([&] { return window->find("codebase-error").has_value(); }));
    EXPECT_EQ(graph().error(), c.said);
    EXPECT_TRUE(window->find_text(c.said));
    // Nothing else loads the files again while the page stays: the failure offers its own way.
    ASSERT_EQ(h.host.set_faults(""), "");
    const auto asked = h.requests_to("GET /api/spaces/s1/codebase-graph/files");
    ASSERT_TRUE(window->click("codebase-retry"));
    window->draw();
    EXPECT_FALSE(window->find("codebase-error")) << "asked again, the files are coming";
    EXPECT_TRUE(window->find("codebase-canvas"));
    ASSERT_TRUE(settle([&] { return tile_point("a.ts").has_value(); }));
    EXPECT_EQ(h.requests_to("GET /api/spaces/s1/codebase-graph/files"), asked + 1);
    EXPECT_FALSE(window->find("codebase-error"));
  }
}

// A file's detail that fails (the host's error, or no answer within the request's time) says so
// in the panel with a Retry instead of keeping its loading bars; Retry asks again and shows the
// imports once the host answers.
TEST_F(CodebaseGraphViewTest, AFileDetailThatFailsSaysWhyAndRetryBringsIt) {
  ASSERT_TRUE(h.host.seed(kGraph));
  ASSERT_EQ(h.host.set_faults("GET /api/spaces/s1/codebase-graph/file=status:503:the index is rebuilding"), "");
  open();
  ASSERT_TRUE(settle([&] { return tile_point("src/login.ts").has_value(); }));
  window->click(*tile_point("src/login.ts"));
  ASSERT_TRUE(settle([&] { return window->find("codebase-file-failed-retry").has_value(); }));
  EXPECT_EQ(graph().file_detail_error(), "the host ran into an error (the index is rebuilding)");
  EXPECT_TRUE(window->find_text("Could not load what the file imports: the host ran into an error (the index is rebuilding)."));
  EXPECT_TRUE(window->find("codebase-file-open")) << "the file still opens";

  ASSERT_EQ(h.host.set_faults(""), "");
  const auto asked = h.requests_to("GET /api/spaces/s1/codebase-graph/file");
  ASSERT_TRUE(window->click("codebase-file-failed-retry"));
  ASSERT_TRUE(settle([&] { return graph().file_detail().has_value(); }));
  EXPECT_EQ(h.requests_to("GET /api/spaces/s1/codebase-graph/file"), asked + 1);
  EXPECT_FALSE(window->find("codebase-file-failed-retry"));
  EXPECT_TRUE(window->find("codebase-Imported by-1"));
}

TEST_F(CodebaseGraphViewTest, TheOverviewPassesTheOpenedFileOnAndReloadsOnCodeChanges) {
  namespace so = views::pages::space_overview;
  // The overview's graph keeps its mode and colouring in the app's data folder: the test's own.
  const test_support::AppDataFolder app_data("vasdel-codebase-graph-overview", "codebase-graph-overview-test");
  ASSERT_TRUE(h.host.seed(kGraph));
  core::write_atomic(dir / "overview.json", R"({"view": "graph"})").value();
  std::optional<ui::View<so::SpaceOverviewPage>> page;
  auto win = h.t.open_any({1000, 640}, [&](ui::Window&, ui::App& app) {
    so::OverviewViews parts;
    parts.make_graph = cg::build_codebase_graph_view;
    page = app.new_view<so::SpaceOverviewPage>([&](auto& cx) {
      return so::SpaceOverviewPage("s1", {}, views::host_api(app), dir / "overview.json", std::move(parts), cx);
    });
    return ui::AnyView(*page);
  });
  records::SpaceSummary s1;
  s1.id = "s1";
  s1.name = "api";
  const std::vector<records::ConversationSummary> none;
  const std::vector<records::ShellAgent> no_agents;
  page->update(h.app(), [&](so::SpaceOverviewPage& p, auto& cx) {
    p.show_space(s1, views::ListingKind::agents, {none, no_agents, true}, cx);
  });
  std::vector<views::PageEvent> asked;
  const views_test::PageEventRecorder recorder(h.app(), *page, asked);
  ASSERT_TRUE(h.run_until([&] {
    win.draw();
    return win.find("codebase-toolbar").has_value();
  }));
  auto graph_view = page->read(h.app()).graph_view()->downcast<cg::CodebaseGraphView>();
  ASSERT_TRUE(graph_view);
  graph_view->update(h.app(), [](cg::CodebaseGraphView& v, auto& cx) { v.open_file("src/main.ts", cx); });
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<views::page_event::AddFile>(asked[0].event));
  const auto before = h.requests_to("GET /api/spaces/s1/codebase-graph/files");
  EXPECT_TRUE(views::reload_changed_codebase(ui::AnyView(*page), {"s2", "s1"}, h.app()));
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/spaces/s1/codebase-graph/files") == before + 1; }));

  // The space's agents, with the paths they wrote (a worktree's absolute paths too), colour the
  // graph by agent: a chip per agent of the space that wrote a file, in the agents' order. One
  // that wrote nothing, or one of another space, is not handed over.
  std::vector<records::ConversationSummary> agents(4);
  for (auto& a : agents) a.space_id = "s1";
  agents[0].title = "Read the docs";
  agents[1].title = "Fix the login redirect";
  agents[1].written_paths = {"/work/api-login/src/login.ts", "/work/api-login/src/http/retry.ts", "/tmp/notes.md"};
  agents[2].title = "Elsewhere";
  agents[2].space_id = "s9";
  agents[2].written_paths = {"src/main.ts"};
  agents[3].written_paths = {"src/main.ts"};
  page->update(h.app(), [&](so::SpaceOverviewPage& p, auto& cx) {
    p.show_space(s1, views::ListingKind::agents, {agents, no_agents, true}, cx);
  });
  EXPECT_EQ(page->read(h.app()).written_total(), 4u);
  ASSERT_TRUE(h.run_until([&] {
    win.draw();
    return !graph_view->read(h.app()).file_agents().empty();
  }));
  graph_view->update(h.app(), [](cg::CodebaseGraphView& v, auto& cx) { v.set_paint(records::CodebaseGraphPaint::Agents, cx); });
  win.draw();
  ASSERT_TRUE(win.find("codebase-agent-0"));
  EXPECT_TRUE(win.find_text("Fix the login redirect"));
  ASSERT_TRUE(win.find("codebase-agent-1"));
  EXPECT_TRUE(win.find_text("Agent")) << "an agent without a title is named Agent";
  EXPECT_FALSE(win.find("codebase-agent-2")) << "only the two of the space that wrote files";
  EXPECT_FALSE(win.find_text("Elsewhere"));
  (void)win.save_png(VASDEL_BINARY_DIR "/views-codebase-graph-agents.png");
  graph_view->update(h.app(), [](cg::CodebaseGraphView& v, auto& cx) { v.set_mode(CodebaseGraphMode::Dependencies, cx); });
  ASSERT_TRUE(h.run_until([&] {
    win.draw();
    return win.find("codebase-key-agents").has_value();
  }));
  EXPECT_TRUE(win.find("codebase-key-agent-0"));
  EXPECT_TRUE(win.find("codebase-key-agent-1"));
  EXPECT_FALSE(win.find("codebase-key-agent-2"));
}

// The sample's web space, coloured by agents: every file its graph says an agent wrote is one the
// paths of an agent of the space's tree name, so each of them takes that agent's colour and the
// key names the agent with the count of them.
TEST_F(CodebaseGraphViewTest, TheSamplesAgentsColourTheFilesItsGraphSaysTheyWrote) {
  namespace so = views::pages::space_overview;
  const test_support::AppDataFolder app_data("vasdel-codebase-graph-sample", "codebase-graph-sample-test");
  ASSERT_TRUE(test_support::seed_sample_host(h.host));
  core::write_atomic(dir / "overview.json", R"({"view": "graph"})").value();
  const auto api = views::host_api(h.app());
  const auto listing = api::client::list_spaces(api, "w-acme");
  ASSERT_TRUE(listing) << listing.error().message();
  std::optional<records::SpaceSummary> web;
  for (const auto& group : listing->groups)
    for (const auto& space : group.spaces)
      if (space.id == "w-acme-web") web = space;
  ASSERT_TRUE(web);
  const auto conversations = api::client::list_conversations(api);
  ASSERT_TRUE(conversations) << conversations.error().message();

  std::optional<ui::View<so::SpaceOverviewPage>> page;
  auto win = h.t.open_any({1000, 640}, [&](ui::Window&, ui::App& app) {
    so::OverviewViews parts;
    parts.make_graph = cg::build_codebase_graph_view;
    page = app.new_view<so::SpaceOverviewPage>([&](auto& cx) {
      return so::SpaceOverviewPage("w-acme-web", {}, views::host_api(app), dir / "overview.json", std::move(parts), cx);
    });
    return ui::AnyView(*page);
  });
  const std::vector<records::ShellAgent> no_agents;
  page->update(h.app(), [&](so::SpaceOverviewPage& p, auto& cx) {
    p.show_space(*web, views::ListingKind::agents, {*conversations, no_agents, true}, cx);
  });
  ASSERT_TRUE(h.run_until([&] {
    win.draw();
    return win.find("codebase-toolbar").has_value();
  }));
  auto graph_view = page->read(h.app()).graph_view()->downcast<cg::CodebaseGraphView>();
  ASSERT_TRUE(graph_view);
  ASSERT_TRUE(h.run_until([&] {
    win.draw();
    return !graph_view->read(h.app()).file_agents().empty();
  })) << "no file of the graph is one an agent of the space wrote";
  const auto& shown = graph_view->read(h.app());
  ASSERT_TRUE(shown.answer());
  std::size_t written = 0;
  for (std::size_t i = 0; i < shown.answer()->files.size(); ++i) {
    if (!shown.answer()->files[i].written) continue;
    ++written;
    EXPECT_TRUE(shown.file_agents().contains(i)) << shown.answer()->files[i].path << " is written by no agent of the space";
  }
  ASSERT_GT(written, 0u);
  graph_view->update(h.app(), [](cg::CodebaseGraphView& v, auto& cx) { v.set_paint(records::CodebaseGraphPaint::Agents, cx); });
  win.draw();
  ASSERT_TRUE(win.find("codebase-agent-0"));
  EXPECT_TRUE(win.find_text("Dark mode for settings"));
  EXPECT_TRUE(win.find_text(std::to_string(written)));
}

}  // namespace

// In a narrow window the search field takes a row under the switches. A disc panned up beside the
// switches is cut off at the toolbar's bottom, while the drag lasts (the links from one picture)
// and once it rests (the graph kept as one layer): nothing of the graph shows up there, and the
// pointer there hovers nothing.
TEST_F(CodebaseGraphViewTest, APannedGraphStaysBelowTheSwitchesAndTheSearchField) {
  ASSERT_TRUE(h.host.seed(kGraph));
  open({760, 640});
  ASSERT_TRUE(settle([&] { return graph().model() != nullptr; }));
  ASSERT_TRUE(window->click("codebase-mode-1"));
  ASSERT_TRUE(settle([&] {
    return graph().dependency_layout() && graph().transform() && window->find("codebase-search") && window->find("codebase-mode-2");
  }));
  const auto canvas = *graph().canvas_bounds();
  const auto switches = *window->bounds("codebase-mode-2");
  const auto search = *window->bounds("codebase-search");
  ASSERT_GT(search.top(), switches.bottom()) << "the search field has its own row";
  // The band right of the switches, above the search field: the view's own ground only.
  const float left = switches.right() + 8, right = canvas.right() - 8, top = canvas.top() + 2, bottom = search.top() - 2;
  ASSERT_GT(right - left, 100.f);
  const auto t = *graph().transform();
  const auto& disc = graph().dependency_layout()->discs.front();
  const ui::Point on_disc{canvas.origin.x + static_cast<float>(t.pan_x + t.zoom * disc.x),
                          canvas.origin.y + static_cast<float>(t.pan_y + t.zoom * disc.y)};
  const ui::Point target{(left + right) / 2, (top + bottom) / 2};
  auto band_is_bare = [&](const char* when) {
    const auto px = window->pixels();
    const float k = static_cast<float>(px.width) / window->window().viewport_size().width;
    const ui::Rgba ground = px.at(static_cast<int>(left * k), static_cast<int>(top * k));
    std::size_t off = 0;
    for (float y = top; y < bottom; y += 1)
      for (float x = left; x < right; x += 1) off += !(px.at(static_cast<int>(x * k), static_cast<int>(y * k)) == ground);
    EXPECT_EQ(off, 0u) << when;
  };
  // Away from every disc: a press there pans; the disc goes into the band.
  const ui::Point from{canvas.origin.x + 6, canvas.origin.y + canvas.size.height - 60};
  window->mouse_move(on_disc);
  ASSERT_TRUE(graph().hovered()) << "the disc is hovered where it is shown";
  window->mouse_move(from);
  ASSERT_FALSE(graph().hovered());
  window->mouse_down(from);
  for (int k = 1; k <= 4; ++k)
    window->mouse_move({from.x + (target.x - on_disc.x) * k / 4, from.y + (target.y - on_disc.y) * k / 4}, ui::MouseButton::Left);
  window->draw();
  band_is_bare("while the drag lasts");
  window->mouse_up({from.x + target.x - on_disc.x, from.y + target.y - on_disc.y});
  window->draw();
  window->draw();
  band_is_bare("at rest");
  window->mouse_move(target);
  window->draw();
  EXPECT_FALSE(graph().hovered()) << "a disc cut off under the toolbar";
}

namespace {

// A host that keeps the first load a while: the empty frame says the host is still sending the
// codebase, in every mode, until the files come; then the treemap takes its place.
TEST_F(CodebaseGraphViewTest, AFirstLoadTheHostKeepsSaysItIsStillWaiting) {
  ASSERT_TRUE(h.host.seed(kGraph));
  ASSERT_EQ(h.host.set_faults("GET /api/spaces/*/codebase-graph/files=held"), "");
  open();
  ASSERT_TRUE(settle([&] { return h.requests_to("GET /api/spaces/s1/codebase-graph/files") == 1u; }));
  EXPECT_FALSE(window->find("codebase-waiting")) << "not at once: most loads come before a word is needed";
  ASSERT_TRUE(h.run_until_shown(*window, "codebase-waiting"));
  EXPECT_TRUE(window->find_text("Still waiting for the host to send the codebase\u2026"));
  const auto said = window->bounds("codebase-waiting");
  const auto frame = window->bounds("codebase-graph");
  ASSERT_TRUE(said && frame);
  EXPECT_NEAR(said->center().x, frame->center().x, 1);
  save("still-waiting");
  h.host.release_held();
  ASSERT_TRUE(settle([&] { return tile_point("src/login.ts").has_value(); }));
  EXPECT_FALSE(window->find("codebase-waiting"));
}

}  // namespace
