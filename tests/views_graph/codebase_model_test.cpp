#include <gtest/gtest.h>

#include <cmath>

#include "views/codebase_graph/codebase_layout/codebase_model.hpp"

namespace cl = state::codebase_layout;

namespace {

std::vector<cl::FileFacts> facts(std::initializer_list<std::pair<const char*, std::uint64_t>> files) {
  std::vector<cl::FileFacts> out;
  for (const auto& [path, lines] : files) out.push_back({path, lines, false, false});
  return out;
}

std::vector<std::string> labels_of(const cl::FolderNode& node) {
  std::vector<std::string> out;
  for (const auto& c : node.children) out.push_back(c.label);
  return out;
}

}  // namespace

TEST(CodebaseFolderTree, CollapsesChainsBelowTheRootAndSumsWeights) {
  // The root is never folded; src/app is one node; a folder with files and one child stays.
  const auto files = facts({{"src/app/main.ts", 10}, {"src/app/util.ts", 0}});
  const auto root = cl::build_folder_tree(files);
  ASSERT_EQ(root.children.size(), 1u);
  EXPECT_EQ(root.children[0].label, "src/app");
  EXPECT_EQ(root.children[0].path, "src/app");
  EXPECT_EQ(root.lines, 11u) << "a file of 0 lines counts 1";
  EXPECT_EQ(root.file_count, 2u);

  const auto kept = cl::build_folder_tree(facts({{"lib/a.ts", 1}, {"lib/sub/b.ts", 1}}));
  EXPECT_EQ(labels_of(kept), std::vector<std::string>{"lib"});
  EXPECT_EQ(labels_of(kept.children[0]), std::vector<std::string>{"sub"});

  // Children by label bytewise: capitals first, a prefix first.
  const auto sorted = cl::build_folder_tree(facts({{"b/x.ts", 1}, {"a/x.ts", 1}, {"B/x.ts", 1}, {"ab/x.ts", 1}}));
  EXPECT_EQ(labels_of(sorted), (std::vector<std::string>{"B", "a", "ab", "b"}));

  const auto empty = cl::build_folder_tree({});
  EXPECT_TRUE(empty.children.empty());
  EXPECT_TRUE(cl::choose_units(empty, {}, 28, 6).empty());
  EXPECT_TRUE(cl::module_units({}).empty());
}

TEST(CodebaseFolderTree, FocusChainEndsAtTheDeepestFolderOnTheWay) {
  const auto files = facts({{"src/app/core/a.ts", 1}, {"src/app/core/b.ts", 1}, {"docs/x.md", 1}});
  const auto root = cl::build_folder_tree(files);
  struct Case {
    const char* path;
    std::vector<std::string> chain;
  };
  for (const Case& c : std::initializer_list<Case>{{"", {""}},
                                                   {"src/app", {"", "src/app/core"}},
                                                   {"src/app/core", {"", "src/app/core"}},
                                                   {"src/app/core/none", {"", "src/app/core"}},
                                                   {"nowhere", {""}}}) {
    std::vector<std::string> got;
    for (const auto* n : cl::focus_chain(root, c.path)) got.push_back(n->path);
    EXPECT_EQ(got, c.chain) << c.path;
  }
}

TEST(CodebaseUnits, ExpandUnderTheBudgetAndLooseFilesOfTheRoot) {
  const auto top = facts({{"a.ts", 1}, {"b.ts", 1}});
  const auto units = cl::choose_units(cl::build_folder_tree(top), top, 28, 6);
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(units[0].id, "/*");
  EXPECT_EQ(units[0].path, "");
  EXPECT_EQ(units[0].parent, ".");
  EXPECT_EQ(units[0].label, ".");
  EXPECT_TRUE(units[0].loose);

  // Folders big enough are opened, the biggest first, while the budget allows.
  std::vector<cl::FileFacts> many;
  for (int i = 0; i < 8; ++i) many.push_back({"big/one/f" + std::to_string(i) + ".ts", 1, false, false});
  for (int i = 0; i < 8; ++i) many.push_back({"big/two/f" + std::to_string(i) + ".ts", 1, false, false});
  for (int i = 0; i < 7; ++i) many.push_back({"small/x/f" + std::to_string(i) + ".ts", 1, false, false});
  many.push_back({"small/y/f.ts", 1, false, false});
  many.push_back({"top.ts", 3, true, true});
  const auto root = cl::build_folder_tree(many);
  std::vector<std::string> ids;
  for (const auto& u : cl::choose_units(root, many, 28, 6)) ids.push_back(u.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"big/one", "big/two", "small/x", "small/y", "/*"}));
  // A tight budget keeps the folders whole once half of it is shown.
  ids.clear();
  for (const auto& u : cl::choose_units(root, many, 4, 6)) ids.push_back(u.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"big/one", "big/two", "small", "/*"}));
  const auto whole = cl::choose_units(root, many, 4, 6);
  EXPECT_EQ(whole[2].files.size(), 8u);
  EXPECT_EQ(whole[3].written, 1u);
  EXPECT_EQ(whole[3].lines, 3u);
}

// A block's facts: its files (own files alone, or the folder's then its children's), their weight
// with empty files counting 1, the written and changed counts, and its parent.
TEST(CodebaseUnits, BlockSummariesCountTheirFiles) {
  auto files = facts({{"app/main.ts", 0}, {"app/ui/a.ts", 4}, {"app/ui/b.ts", 0}, {"app/net/c.ts", 5}});
  files[1].written = true;
  files[3].changed = true;
  files[3].written = true;
  const auto root = cl::build_folder_tree(files);
  ASSERT_EQ(root.children.size(), 1u);
  const auto& app = root.children[0];
  ASSERT_EQ(app.children.size(), 2u);  // net, ui
  cl::FolderNode bare;
  bare.path = "empty";
  bare.parent = "app";
  struct Case {
    const cl::FolderNode* node;
    bool own;
    const char* label;
    const char* parent;
    std::vector<std::size_t> files;
    std::uint64_t weight, written, changed;
  };
  const Case cases[] = {
      {&app, false, "app", ".", {0, 3, 1, 2}, 11, 2, 1},  // its own file first, then net's, then ui's
      {&app, true, "app/*", ".", {0}, 1, 0, 0},           // a file of 0 lines weighs 1
      {&app.children[1], false, "app/ui", "app", {1, 2}, 5, 1, 0},
      {&bare, false, "empty", "app", {}, 0, 0, 0},  // no files, no children
  };
  std::vector<cl::Block> blocks;
  for (const auto& c : cases) blocks.emplace_back(c.node, c.own);
  const auto summaries = cl::summarize_blocks(blocks, files);
  ASSERT_EQ(summaries.size(), std::size(cases));
  for (std::size_t i = 0; i < summaries.size(); ++i) {
    SCOPED_TRACE(cases[i].label);
    EXPECT_EQ(summaries[i].id, cases[i].label);
    EXPECT_EQ(summaries[i].parent, cases[i].parent);
    EXPECT_EQ(summaries[i].files, cases[i].files);
    EXPECT_EQ(summaries[i].lines, cases[i].weight);
    EXPECT_EQ(summaries[i].written, cases[i].written);
    EXPECT_EQ(summaries[i].changed, cases[i].changed);
    EXPECT_EQ(summaries[i].loose, cases[i].own);
  }
}

TEST(CodebaseUnits, ModuleKeysLinksAndAgents) {
  struct Case {
    const char* path;
    const char* key;
    const char* parent;
  };
  for (const Case& c : std::initializer_list<Case>{{"src/state/app.ts", "src/state", "src"},
                                                   {"packages/core/src/index.ts", "packages/core", "packages"},
                                                   {"web/src/main.ts", "web", ""},
                                                   {"lib/util.js", "lib", ""},
                                                   {"a/b/c/d.py", "a/b", "a"},
                                                   {"notes.md", "notes.md", ""}})
    EXPECT_EQ(cl::module_key(c.path), (cl::ModuleKey{c.key, c.parent})) << c.path;

  // A unit's module key is its first file's; its label reads within that module.
  auto unit = [](std::string path, std::string name, bool loose, std::vector<std::size_t> files = {0}) {
    cl::LayoutUnit u;
    u.path = std::move(path);
    u.label = std::move(name);
    u.loose = loose;
    u.files = std::move(files);
    return u;
  };
  std::vector<cl::FileFacts> first_files(2);
  first_files[0].path = "crates/app/src/main.rs";
  first_files[1].path = "src/main.rs";
  EXPECT_EQ(views::codebase_graph::module_keys({unit("", "", false, {0, 1}), unit("", "", false, {1})}, first_files),
            (std::vector<std::string>{"crates/app", "src"}));
  struct Label {
    const char* key;
    const char* path;
    const char* name;
    bool loose;
    bool within_modules;
    const char* want;
  };
  for (const Label& c : std::initializer_list<Label>{
           {"app/models/user", "app/models/user", "user", false, false, "user"},  // alone in its key
           {"main.rs", "main.rs", "main.rs", false, false, "main.rs"},
           {"app/models/user", "app/models/user/x", "x", false, true, "x"},  // below the root: within the module
           {"web", "web/src/components", "components", false, false, "components"},
           {"web", "web/src", "src", true, false, "src (files)"},
           {"web", "web/src", "own", false, false, "own"},
           {"web", "lib/util", "util", false, false, "util"},
           {"web", "lib/util", "util", true, false, "util (files)"},
           {"web", "webx/a", "a", false, false, "a"},  // the prefix ends at "/"
           {"web", "lib", "", true, false, "src (files)"},  // outside the module, without a name
       }) {
    // "web" is held twice in every case but the first two, as a module's siblings are.
    std::vector<cl::LayoutUnit> units{unit(c.path, c.name, c.loose)};
    std::vector<std::string> keys{c.key};
    if (std::string_view(c.key) == "web") {
      units.push_back(unit("web/other", "other", false));
      keys.push_back("web");
    }
    EXPECT_EQ(views::codebase_graph::label_nodes(units, keys, c.within_modules).front(), c.want) << c.path;
  }

  // Self links and links inside a unit add nothing; one direction twice counts 2.
  const std::vector<std::vector<std::size_t>> units{{0, 1}, {2}, {3}};
  const std::vector<cl::Link> links{{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 0}, {3, 9}, {9, 3}};
  EXPECT_EQ(cl::unit_edges(units, links), (std::vector<cl::UnitEdge>{{0, 1, 2}, {1, 0, 1}}));

  const auto files = facts({{"src/a.ts", 1}, {"a.ts", 1}, {"lib/b.ts", 1}});
  const auto agents = cl::map_agent_files(
      files, {{"C:/work/repo/src/a.ts", "src/a.ts", "lib/b.ts"}, {"nothing", "/tmp/lib/b.ts", "/x/src/a.ts"}});
  EXPECT_EQ(agents.at(0), (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(agents.at(1), (std::vector<std::size_t>{0})) << "src/a.ts itself is never looked up, its tail a.ts is";
  EXPECT_EQ(agents.at(2), (std::vector<std::size_t>{1})) << "lib/b.ts as given matches only b.ts, which is no file";
}

TEST(CodebaseUnits, LayoutNodesLinkedIdsAndPathOwners) {
  auto unit = [](std::string path, std::string name, bool loose, std::vector<std::size_t> files = {0}) {
    cl::LayoutUnit u;
    u.id = loose ? path + "/*" : path;
    u.path = std::move(path);
    u.label = std::move(name);
    u.loose = loose;
    u.files = std::move(files);
    u.lines = 7;
    return u;
  };
  struct Node {
    const char* focus;
    const char* path;
    bool loose;
    const char* group;
    const char* label;
  };
  for (const Node& c : std::initializer_list<Node>{
           {"src/views", "src/views/pages", false, "", "views"},       // the relative path is "pages"
           {"src/views", "src/views/pages/home", false, "pages", "views"},
           {"src/views", "src/views", true, "", "views (files)"},  // the focus itself
           {"src/views", "src/viewsx/a", false, "src/viewsx", "views"},  // the prefix ends at "/"
           {"", "src/views/pages", false, "src/views", "views"},        // no focus: the whole path
       }) {
    const auto nodes = views::codebase_graph::make_layout_nodes({unit(c.path, "views", c.loose, {3, 4})}, c.focus);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].group, c.group) << c.focus << " " << c.path;
    EXPECT_EQ(nodes[0].label, c.label) << c.path;
    EXPECT_EQ(nodes[0].id, c.loose ? std::string(c.path) + "/*" : std::string(c.path));
    EXPECT_EQ(nodes[0].files, (std::vector<std::size_t>{3, 4}));
    EXPECT_EQ(nodes[0].lines, 7u);
  }

  // Files 0 to 2 all map to 9; file 1 also to 5, file 3 to 5 and 6.
  const cl::FileAgents links{{0, {9}}, {1, {5, 9}}, {2, {9}}, {3, {6, 5}}};
  const std::vector<cl::LayoutUnit> units{unit("a", "a", false, {0, 1, 2}), unit("b", "b", false, {3, 1}),
                                          unit("c", "c", false, {7})};
  EXPECT_EQ(views::codebase_graph::collect_linked_files(units, links),
            (std::vector<std::vector<std::size_t>>{{9, 5}, {6, 5, 9}, {}}));
  const auto nodes = views::codebase_graph::make_layout_nodes(units, "");
  EXPECT_EQ(views::codebase_graph::rank_linked_files(nodes, links),
            (std::vector<std::vector<std::size_t>>{{9, 5}, {5, 6, 9}, {}}))
      << "linked three times before once; a tie keeps the order first met";
  {
    // A file that names one writer twice counts twice for it; files the index lacks add nothing.
    const cl::FileAgents index = {{0, {0, 2, 0}}, {1, {2}}, {2, {1, 2}}, {7, {}}};
    std::vector<cl::ArchUnit> modules(3);
    modules[0].files = {0, 2, 1};  // writers met 0, 2, 1: counts 0:2, 2:3, 1:1
    modules[1].files = {7, 9};     // no writers
    modules[2].files = {2};        // 1 then 2, one file each
    EXPECT_EQ(views::codebase_graph::rank_linked_files(modules, index), (std::vector<std::vector<std::size_t>>{{2, 0, 1}, {}, {1, 2}}));
  }

  // The group panel's names of the units: the root's own files stand as "." in the dependencies
  // mode; the architecture mode names a unit by its path.
  EXPECT_EQ(views::codebase_graph::collect_node_folders({unit("", ".", true), unit("src/views", "views", false)}),
            (std::vector<std::string>{".", "src/views"}));
  EXPECT_EQ(views::codebase_graph::collect_node_paths(nodes), (std::vector<std::string>{"a", "b", "c"}));

  const auto files = facts({{"a/x.ts", 1}, {"a/y.ts", 1}});
  cl::PathOwners owners;
  views::codebase_graph::record_path_owners("a", {0, 1, 0}, files, owners);
  views::codebase_graph::record_path_owners("b", {1}, files, owners);
  EXPECT_EQ(owners.size(), 3u) << "a pair held already is not added again";
  EXPECT_TRUE(owners.contains({"a", "a/x.ts"}));
  EXPECT_TRUE(owners.contains({"b", "a/y.ts"}));
  EXPECT_FALSE(owners.contains({"b", "a/x.ts"}));
}

TEST(CodebaseArchitecture, LayersBoxesBandsAndCycles) {
  auto unit = [](const char* id, std::size_t files) {
    cl::ArchUnit u;
    u.id = u.label = id;
    for (std::size_t i = 0; i < files; ++i) u.files.push_back(i);
    return u;
  };
  const auto none = cl::layer_units({}, {});
  EXPECT_TRUE(none.bands.empty());
  EXPECT_EQ(none.width, 0);

  const auto one = cl::layer_units({unit("a", 1)}, {});
  EXPECT_EQ(one.boxes[0], (cl::UnitBox{-88, 0, 176, 64, 0}));
  EXPECT_EQ(one.bands, (std::vector<cl::LayerBand>{{0, -12, 88}}));
  EXPECT_EQ(one.height, 64);

  const auto chain = cl::layer_units({unit("a", 1), unit("b", 1)}, {{0, 1, 1}});
  EXPECT_EQ(chain.layer_of, (std::vector<std::size_t>{1, 0}));
  EXPECT_EQ(chain.boxes[0].y, 0);
  EXPECT_EQ(chain.boxes[1].y, 120);

  // A cycle: the first unit wins the tie and stands above; the back link is left out.
  const auto cycle = cl::layer_units({unit("a", 1), unit("b", 1)}, {{0, 1, 1}, {1, 0, 1}});
  EXPECT_EQ(cycle.layer_of, (std::vector<std::size_t>{1, 0}));

  std::vector<cl::ArchUnit> eight;
  for (int i = 0; i < 8; ++i) eight.push_back(unit("u", 1));
  const auto wide = cl::layer_units(eight, {});
  EXPECT_EQ(wide.width, 1352);
  EXPECT_EQ(wide.boxes[0].x, -676);
  EXPECT_EQ(wide.boxes[7], (cl::UnitBox{-88, 80, 176, 64, 0}));
  EXPECT_EQ(wide.bands[0].height, 168);

  // The cached layout counts the links that close a cycle and widens its view by them.
  cl::CodebaseModel model;
  model.files = facts({{"a/x.ts", 1}, {"b/y.ts", 1}});
  model.links = {{0, 1}, {1, 0}};
  const auto arch = cl::build_architecture_layout(model, "", {});
  EXPECT_EQ(arch.cycle_links, 1u);
  EXPECT_EQ(arch.view_y, -44);
  // Ten packages that all import one another: one link of every pair closes a cycle at least, and
  // the view's extra top margin stops at 160.
  model.files.clear();
  for (int i = 0; i < 10; ++i) model.files.push_back({"p" + std::to_string(i) + "/x.ts", 1, false, false});
  model.links.clear();
  for (std::size_t i = 0; i < 10; ++i)
    for (std::size_t j = 0; j < 10; ++j)
      if (i != j) model.links.push_back({i, j});
  const auto tangled = cl::build_architecture_layout(model, "", {});
  EXPECT_GE(tangled.cycle_links, 45u);
  EXPECT_EQ(tangled.view_y, -200);
  EXPECT_EQ(tangled.view_height, tangled.layout.height + 60 + 160);
  const auto empty = cl::build_architecture_layout(cl::CodebaseModel{}, "", {});
  EXPECT_EQ(std::vector<double>({empty.view_x, empty.view_y, empty.view_width, empty.view_height}),
            std::vector<double>({-110, -40, 220, 60}));
}

TEST(CodebaseDependencies, ForceLayoutIsSeededAndLabelsFollowTheModules) {
  cl::Mulberry32 rng{7};
  const double r1 = rng.next(), r2 = rng.next();
  const auto single = cl::force_layout({"a"}, {1}, {}, 0);
  EXPECT_NEAR(single[0].radius, 7.4, 1e-9);
  EXPECT_DOUBLE_EQ(single[0].x, (r1 - 0.5) * 40);
  EXPECT_DOUBLE_EQ(single[0].y, (r2 - 0.5) * 40);

  cl::CodebaseModel model;
  std::vector<cl::FileFacts> files;
  for (int i = 0; i < 7; ++i) files.push_back({"web/src/f" + std::to_string(i) + ".ts", 1, false, i == 0});
  for (int i = 0; i < 7; ++i) files.push_back({"web/src/ui/g" + std::to_string(i) + ".ts", 1, false, false});
  files.push_back({"api/main.rs", 1, false, false});
  model.files = files;
  model.root = cl::build_folder_tree(files);
  model.file_types.assign(files.size(), "icons/file-types/typescript.svg");
  model.file_types.back() = "icons/file-types/rust.svg";
  model.links = {{0, 7}, {14, 0}};
  const auto a = cl::build_dependency_layout(model, "", {});
  const auto b = cl::build_dependency_layout(model, "", {});
  ASSERT_EQ(a.discs.size(), b.discs.size());
  for (std::size_t i = 0; i < a.discs.size(); ++i) EXPECT_EQ(a.discs[i], b.discs[i]) << "the same model, the same picture";
  // From the root: api is alone in its module; web/src is expanded into its own files and ui.
  std::vector<std::string> labels = a.labels;
  std::ranges::sort(labels);
  EXPECT_EQ(labels, (std::vector<std::string>{"api", "src (files)", "ui"}));
  // The root's own files alone in their module are named by it, with no "(files)".
  {
    auto with_root = model;
    with_root.files.push_back({"README.md", 1, false, false});
    with_root.root = cl::build_folder_tree(with_root.files);
    with_root.file_types.push_back("icons/file-types/markdown.svg");
    auto root_labels = cl::build_dependency_layout(with_root, "", {}).labels;
    std::ranges::sort(root_labels);
    EXPECT_EQ(root_labels, (std::vector<std::string>{"README.md", "api", "src (files)", "ui"}));
  }
  ASSERT_EQ(a.clusters.size(), 1u);
  EXPECT_EQ(a.clusters[0].key, "web");
  EXPECT_EQ(a.edges.size(), 2u);

  // The unit with more files wins the place; touching boxes do not overlap.
  const std::vector<cl::UnitDisc> discs{{0, 0, 5}, {1, 0, 5}, {100, 0, 5}};
  EXPECT_EQ(cl::visible_labels(discs, {20, 20, 20}, {1, 3, 1}, 1, 14), (std::vector<bool>{false, true, true}));
  EXPECT_EQ(cl::visible_labels({{0, 0, 5}, {24, 0, 5}}, {20, 20}, {1, 1}, 1, 14), (std::vector<bool>{true, true}));
}

TEST(CodebaseDependencies, NamesInternedByTheirFirstEntry) {
  std::vector<std::string_view> distinct;
  EXPECT_EQ(cl::intern_names({"a", "b", "a"}, distinct), (std::vector<std::size_t>{0, 1, 0}));
  EXPECT_EQ(distinct, (std::vector<std::string_view>{"a", "b"}));
  // A list that already holds names: an equal name gets its first entry, a new one goes last.
  std::vector<std::string_view> known{"b", "c", "b"};
  EXPECT_EQ(cl::intern_names({"b", "a", "a", "c"}, known), (std::vector<std::size_t>{0, 3, 3, 1}));
  EXPECT_EQ(known, (std::vector<std::string_view>{"b", "c", "b", "a"}));
  EXPECT_TRUE(cl::intern_names({}, known).empty());
}

TEST(CodebaseTreemap, SquarifiedRowsTitlesAndHits) {
  const auto rects = cl::squarify({6, 6, 4, 3, 2, 2, 1}, {0, 0, 6, 4});
  EXPECT_EQ(rects[0], (cl::Rect{0, 0, 3, 2}));
  EXPECT_EQ(rects[1], (cl::Rect{0, 2, 3, 2}));
  EXPECT_DOUBLE_EQ(rects[2].x, 3);
  EXPECT_DOUBLE_EQ(rects[2].width + rects[3].width, 3) << "4 and 3 share the next row";

  // A child folder and a file of equal weight: the one whose name sorts first leads.
  const auto files = facts({{"b.ts", 10}, {"a/x.ts", 10}});
  const auto root = cl::build_folder_tree(files);
  std::vector<cl::TreemapTile> tiles;
  root.layout_treemap(0, 0, 200, 100, 0, std::nullopt, files, tiles);
  ASSERT_EQ(tiles.size(), 4u);
  EXPECT_FALSE(tiles[0].titled) << "the starting tile uses the whole canvas";
  EXPECT_EQ(tiles[1].path, "a");
  EXPECT_TRUE(tiles[1].titled);
  EXPECT_EQ(tiles[1].x, 0);
  EXPECT_EQ(tiles[2].parent, 1u);
  EXPECT_EQ(tiles[2].y, 18) << "under the title strip";
  EXPECT_EQ(tiles[3].label, "b.ts");

  // A shared edge hits the right tile; the start alone hits nothing.
  EXPECT_EQ(cl::treemap_hit(tiles, 100, 50), 3u);
  EXPECT_EQ(cl::treemap_hit(tiles, 50, 50), 2u);
  EXPECT_EQ(cl::treemap_hit(tiles, 50, 5), 1u);
  EXPECT_FALSE(cl::treemap_hit({tiles[0]}, 50, 50));

  // Too small to descend into; 40 wide is not titled and keeps a 1-pixel border.
  std::vector<cl::TreemapTile> small;
  root.layout_treemap(0, 0, 4, 5, 1, std::nullopt, files, small);
  EXPECT_EQ(small.size(), 1u);
  std::vector<cl::TreemapTile> narrow;
  root.children[0].layout_treemap(0, 0, 40, 100, 1, std::nullopt, files, narrow);
  EXPECT_FALSE(narrow[0].titled);
  EXPECT_EQ(narrow[1].x, 1);
}

TEST(CodebaseModelBuild, ImportListsSkipOutOfRangeAndTypesFollowTheNames) {
  records::CodebaseFiles answer;
  answer.files = {{".gitignore", {}, 1, false, false, 0, 0}, {"x.weird", {}, 1, false, false, 2, 0}};
  answer.links = {{0, 1}, {1, 2}, {0, 1}, {1, 1}};
  const auto m = cl::build_model(answer);
  EXPECT_EQ(m.links.size(), 4u);
  EXPECT_EQ(m.imports[0], (std::vector<std::size_t>{1, 1}));
  EXPECT_EQ(m.importers[1], (std::vector<std::size_t>{0, 0, 1}));
  EXPECT_EQ(m.file_types[0], "icons/file-types/git.svg");
  EXPECT_EQ(m.file_types[1], "icons/file-types/default.svg");
  EXPECT_EQ(m.importer_counts[1], 2u);
  ASSERT_TRUE(m.type_colours[1].first);
  EXPECT_NEAR(m.type_colours[1].first->h, 2.0 / 3.0, 1e-3);
  EXPECT_NEAR(m.type_colours[1].first->s, 0.025, 1e-3);
  EXPECT_NEAR(m.type_colours[1].first->l, 0.529, 1e-3);
}
