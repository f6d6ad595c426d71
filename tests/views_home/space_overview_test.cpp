#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "core/fs.hpp"
#include "json/json.hpp"
#include "support/test_folder.hpp"
#include "theme/theme.hpp"
#include "views/page_event.hpp"
#include "views/pages/space_overview/space_overview_page.hpp"
#include "views/sidebar/sidebar.hpp"

namespace {

namespace fs = std::filesystem;
namespace so = views::pages::space_overview;
using so::SpaceOverviewPage;
using so::ViewMode;
using namespace std::chrono_literals;

// Stands in for the graph view in these tests: it shows a word, and the tests count how often it
// is built.
struct GraphStub {
  static constexpr std::string_view kTypeName = "GraphStub";
  ui::AnyElement render(ui::Window&, ui::Context<GraphStub>&) { return ui::div().id("graph-stub").child(ui::text("graph")); }
};

records::SpaceSummary space(std::string id, std::string name) {
  records::SpaceSummary s;
  s.id = std::move(id);
  s.name = std::move(name);
  s.path = "/src/" + s.name;
  return s;
}

class SpaceOverviewTest : public ::testing::Test {
 protected:
  fs::path prefs() const { return dir / "overview.json"; }
  void store(const std::string& text) { ASSERT_TRUE(core::write_atomic(prefs(), text)); }
  std::string stored() { return core::read_file(prefs()).value_or(""); }

  void open(std::size_t width = 1000, bool with_canvas = false, bool with_listing = false) {
    // The sidebar the page reads lists workspace "w1", which holds no space "s1".
    ASSERT_TRUE(h.host.seed(R"({"workspaces": [{"id": "w1", "name": "Acme", "spaceCount": 0}],
                                "spaces": {"w1": {"groups": [], "order": [], "ungrouped": []}}})"));
    window = h.t.open_any({static_cast<float>(width), 600}, [&](ui::Window&, ui::App& app) {
      so::OverviewViews views;
      if (with_listing)
        views.listing = app.new_view<views::pages::listing::ListingPage>(
            [&](auto& cx) { views::pages::listing::ListingPage p(views::ListingKind::agents, cx); p.set_view_prefs_file(dir / "listing.json", cx); return p; });
      if (with_canvas)
        views.make_canvas = [this](const std::string& space_id, ui::App& a) {
          return a.new_view<views::canvas::AgentCanvas>([&](auto& cx) {
            return views::canvas::AgentCanvas("overview." + space_id, "All agents", dir / "canvas.json", cx);
          });
        };
      views.make_graph = [this](const api::client::Client&, const std::string& space_id, const so::GraphInputs& inputs,
                                ui::App& a) {
        ++graphs_built;
        graph_space = space_id;
        graph_inputs = inputs;
        return ui::AnyView(a.new_view<GraphStub>([](auto&) { return GraphStub{}; }));
      };
      sidebar = app.new_view<views::sidebar::Sidebar>([&](ui::Context<views::sidebar::Sidebar>& cx) {
        return views::sidebar::Sidebar(views::host_api(app), std::string("w1"), false, cx);
      });
      view = app.new_view<SpaceOverviewPage>([&](auto& cx) {
        return SpaceOverviewPage("s1", sidebar->downgrade(), views::host_api(app), prefs(), std::move(views), cx);
      });
      return ui::AnyView(*view);
    });
    heard.emplace(h.app(), *view, [&](const views::PageEvent& e) {
      if (const auto* open = std::get_if<views::page_event::Open>(&e.event)) opened.push_back(open->location);
    });
  }
  const SpaceOverviewPage& page() { return view->read(h.app()); }
  template <typename F>
  void with_page(F f) {
    view->update(h.app(), [&](SpaceOverviewPage& p, ui::Context<SpaceOverviewPage>& cx) { f(p, cx); });
    window->draw();
  }
  // Runs until the sidebar has its first listing of spaces.
  void sidebar_listed() {
    ASSERT_TRUE(h.run_until([&] { return sidebar->read(h.app()).has_listing(); }));
  }
  void give_space(bool listed = true) {
    with_page([&](auto& p, auto& cx) {
      p.show_space(listed ? std::optional(space("s1", "web")) : std::nullopt, views::ListingKind::agents,
                   {no_conversations, no_agents, true}, cx);
    });
  }
  void save(const std::string& name) {
    window->draw();
    (void)window->save_png(VASDEL_BINARY_DIR "/views-overview-" + name + ".png");
  }
  void light() { h.show_theme(*window, records::ThemeMode::Kind::Light); }

  test_support::TestFolder folder{"vasdel-space-overview-test"};
  const std::filesystem::path& dir = folder.path;
  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  std::optional<ui::View<SpaceOverviewPage>> view;
  std::optional<ui::View<views::sidebar::Sidebar>> sidebar;
  std::optional<views_test::PageEventRecorder> heard;
  std::vector<views::PageLocation> opened;
  const std::vector<records::ConversationSummary> no_conversations;
  const std::vector<records::ShellAgent> no_agents;
  int graphs_built = 0;
  std::string graph_space;
  so::GraphInputs graph_inputs;
};

TEST_F(SpaceOverviewTest, OpensInTheStoredModeAndBuildsTheGraphOnlyForGraph) {
  struct Case {
    const char* file;  // nullptr: no file
    ViewMode mode;
  };
  const Case cases[] = {
      {nullptr, ViewMode::List},
      {"{not json", ViewMode::List},
      {R"({"view": "kanban"})", ViewMode::List},
      {R"({"view": "canvas"})", ViewMode::Canvas},
      {R"({"view": "graph"})", ViewMode::Graph},
      {R"({"graph": true, "canvas": true})", ViewMode::Graph},  // the older flags
      {R"({"view": "list", "graph": true})", ViewMode::List},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "(absent)");
    fs::remove(prefs());
    if (c.file) store(c.file);
    graphs_built = 0;
    open();
    EXPECT_EQ(page().mode(), c.mode);
    // The graph exists before the first frame when the page opens on it, and not otherwise.
    EXPECT_EQ(graphs_built, c.mode == ViewMode::Graph ? 1 : 0);
    EXPECT_EQ(page().has_graph_view(), c.mode == ViewMode::Graph);
  }
  EXPECT_EQ(graph_space, "s1");
}

TEST_F(SpaceOverviewTest, ModeChangesWriteTheViewWordAndKeepTheOtherKeys) {
  store(R"({"view": "kanban", "history": true, "lanes": true, "idle_open": false, "ended_open": true})");
  open();
  give_space();
  with_page([](auto& p, auto& cx) { p.set_view_mode(ViewMode::Canvas, cx); });
  auto doc = json::parse(stored());
  ASSERT_TRUE(doc) << stored();
  EXPECT_EQ(doc->find("view")->as_string(), "canvas");
  EXPECT_TRUE(doc->find("history")->as_bool());
  EXPECT_TRUE(doc->find("lanes")->as_bool());
  EXPECT_TRUE(doc->find("ended_open")->as_bool());
  EXPECT_FALSE(doc->find("canvas")) << "the older flags are never written";

  // The stored "kanban" is the list; choosing the list writes the list's own word.
  with_page([](auto& p, auto& cx) { p.set_view_mode(ViewMode::List, cx); });
  EXPECT_EQ(json::parse(stored())->find("view")->as_string(), "list");

  // A file that cannot be written leaves the page in the chosen mode.
  fs::remove(prefs());
  fs::create_directories(prefs());
  with_page([](auto& p, auto& cx) { p.set_view_mode(ViewMode::Graph, cx); });
  EXPECT_EQ(page().mode(), ViewMode::Graph);
}

// The header's control picks the mode by position, a position past the third as the third.
TEST_F(SpaceOverviewTest, TheModeControlPicksByPosition) {
  open();
  give_space();
  const ViewMode modes[] = {ViewMode::List, ViewMode::Canvas, ViewMode::Graph};
  const std::pair<std::size_t, ViewMode> cases[] = {
      {1, ViewMode::Canvas}, {0, ViewMode::List}, {9, ViewMode::Graph}, {1, ViewMode::Canvas}, {2, ViewMode::Graph}};
  for (const auto& [index, mode] : cases) {
    SCOPED_TRACE(index);
    with_page([&, index = index](auto& p, auto& cx) { p.choose_mode(modes, index, cx); });
    EXPECT_EQ(page().mode(), mode);
  }
  EXPECT_EQ(graphs_built, 1) << "the graph is built on its first choice and kept";
  EXPECT_EQ(json::parse(stored())->find("view")->as_string(), "graph");
}

TEST_F(SpaceOverviewTest, TheGraphIsBuiltOnceWithThePageInputsAndOutlivesModeChanges) {
  open();
  give_space();
  const so::GraphInputs inputs{{{"w1", "Product", {"/src/web", "/src/api"}}}, "web", std::nullopt};
  with_page([&](auto& p, auto& cx) { p.set_graph_inputs(inputs, cx); });
  EXPECT_EQ(graphs_built, 0);
  for (ViewMode m : {ViewMode::Graph, ViewMode::Graph, ViewMode::List, ViewMode::Graph})
    with_page([&](auto& p, auto& cx) { p.set_view_mode(m, cx); });
  EXPECT_EQ(graphs_built, 1);
  auto for_the_space = inputs;
  for_the_space.key = std::string(page().space_id());
  EXPECT_EQ(graph_inputs, for_the_space) << "the page's inputs, for the space it shows";
  EXPECT_TRUE(window->find("graph-stub"));
}

TEST_F(SpaceOverviewTest, TheHeaderFollowsTheModeAndTheSwitchChangesIt) {
  // Missing while the sidebar's listing is on its way: the bare "Agents" header and no word; once
  // the sidebar has it, the reason.
  ASSERT_EQ(h.host.set_faults("GET /api/spaces=held"), "");
  open();
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/spaces?") > 0; }));
  give_space(false);
  EXPECT_TRUE(window->find("crumb-0-Agents"));
  EXPECT_FALSE(window->find_text("This space is not in the current workspace."));
  EXPECT_FALSE(window->find("overview-view-list"));
  ASSERT_EQ(h.host.set_faults(""), "");
  ASSERT_TRUE(h.run_until([&] { (void)h.host.release_held(); return sidebar->read(h.app()).has_listing(); }));
  give_space(false);
  EXPECT_TRUE(window->find_text("This space is not in the current workspace."));
  save("missing");
  ASSERT_TRUE(window->click("crumb-0-Agents"));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], views::PageLocation(views::page_location::Overview{"s1"}));

  give_space();
  window->draw();
  // One crumb, the title, and no other before it.
  EXPECT_TRUE(window->find("crumb-0-All agents"));
  EXPECT_FALSE(window->find("crumb-1-All agents"));
  EXPECT_FALSE(window->find("crumb-0-web"));
  ASSERT_TRUE(window->find("agents-history")) << "the list shows its history toggle";
  EXPECT_LT(window->bounds("overview-view-list")->origin.x, window->bounds("agents-history")->origin.x)
      << "the view switch comes first, the history toggle after it";
  save("list-dark");
  ASSERT_TRUE(window->click("overview-view-canvas"));
  window->draw();
  EXPECT_EQ(page().mode(), ViewMode::Canvas);
  EXPECT_FALSE(window->find("agents-history"));
  EXPECT_TRUE(window->find("crumb-0-All agents"));
  ASSERT_TRUE(window->click("overview-view-graph"));
  window->draw();
  EXPECT_TRUE(window->find("crumb-0-Codebase"));
  EXPECT_FALSE(window->find("crumb-1-Codebase"));
  EXPECT_TRUE(window->find("graph-stub"));
  save("graph-dark");
  // The title leads to the space itself.
  ASSERT_TRUE(window->click("crumb-0-Codebase"));
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1], views::PageLocation(views::page_location::Space{"s1"}));

  // History is kept in the same file.
  ASSERT_TRUE(window->click("overview-view-list"));
  window->draw();
  ASSERT_TRUE(window->click("agents-history"));
  EXPECT_TRUE(page().history());
  EXPECT_TRUE(json::parse(stored())->find("history")->as_bool());
  light();
  save("list-light");
}

// The canvas shows who runs in the space tree: one group card per space with agents, its
// members (conversations with an open terminal, then agents started by hand) by tab and pane.
TEST_F(SpaceOverviewTest, TheCanvasListsEachSpacesRunningAgentsByTabAndPane) {
  open(1200, true);
  auto tree = space("s1", "web");
  tree.children.push_back(space("s1a", "web-fix"));
  tree.children.push_back(space("s1b", "web-quiet"));
  const auto conversation = [](std::string id, std::string space_id, std::optional<std::pair<std::uint32_t, std::uint32_t>> tab) {
    records::ConversationSummary c;
    c.id = id, c.space_id = std::move(space_id), c.title = "Agent " + id, c.seat = "claude", c.terminal_open = true;
    c.activity = records::AgentActivity::Working;
    if (tab) c.tab = records::ConversationTab{"t-" + id, tab->first, "", records::LabelSource::Number, tab->second};
    return c;
  };
  std::vector<records::ConversationSummary> conversations = {
      conversation("late", "s1", std::pair(4u, 0u)), conversation("loose", "s1", std::nullopt),
      conversation("early", "s1", std::pair(1u, 2u)), conversation("shut", "s1", std::pair(2u, 0u)),
      conversation("fix", "s1a", std::pair(1u, 0u))};
  conversations[3].terminal_open = false;
  records::ShellAgent by_hand;
  by_hand.space_id = "s1", by_hand.tab_id = "t-hand", by_hand.pane_id = "p-hand", by_hand.tab_number = 3;
  by_hand.location = "3", by_hand.tool = "aider", by_hand.activity = records::AgentActivity::Idle;
  // The conversations come with the listing, the shell agents on their own: until they are in,
  // the canvas shows the agents it knows, says nothing while it knows none, and fits the shell
  // agents in when they come, leaving the camera where the first fit put it.
  with_page([&](auto& p, auto& cx) {
    p.set_view_mode(ViewMode::Canvas, cx);
    p.show_space(tree, views::ListingKind::agents, {no_conversations, no_agents, false}, cx);
  });
  window->draw();
  window->draw();
  EXPECT_FALSE(window->find("canvas-card-space:s1"));
  EXPECT_FALSE(window->find("canvas-empty")) << "no agent known is not none running";
  with_page([&](auto& p, auto& cx) { p.show_space(tree, views::ListingKind::agents, {conversations, no_agents, false}, cx); });
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return window->find("canvas-card-conversation:early").has_value();
  }));
  EXPECT_FALSE(window->find("canvas-card-pane:p-hand"));
  const auto camera = [&] {
    const auto& canvas = page().canvas()->read(h.app());
    return std::pair{canvas.zoom(), canvas.pan()};
  };
  const auto first_fit = camera();
  const std::vector<records::ShellAgent> agents{by_hand};
  with_page([&](auto& p, auto& cx) { p.show_space(tree, views::ListingKind::agents, {conversations, agents, true}, cx); });
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return window->find("canvas-card-pane:p-hand").has_value();
  }));
  EXPECT_EQ(camera(), first_fit) << "agents that come after the first fit leave the camera";
  window->draw();
  EXPECT_TRUE(window->find("canvas-card-space:s1a"));
  EXPECT_FALSE(window->find("canvas-card-space:s1b")) << "a space without agents has no card";
  EXPECT_FALSE(window->find("canvas-card-conversation:shut")) << "a closed terminal is no member";
  EXPECT_FALSE(window->find("canvas-card-tab:t-early")) << "the cards are the agents, not the tabs";
  // The grid lays a group's members out left to right in their order.
  std::vector<float> lefts;
  for (const char* id : {"canvas-card-conversation:early", "canvas-card-pane:p-hand", "canvas-card-conversation:late",
                         "canvas-card-conversation:loose"}) {
    const auto box = window->bounds(id);
    ASSERT_TRUE(box) << id;
    lefts.push_back(box->left());
  }
  EXPECT_TRUE(std::ranges::is_sorted(lefts)) << "tab 1, tab 3, tab 4, then the one without a tab";
  EXPECT_TRUE(std::ranges::adjacent_find(lefts) == lefts.end());
  EXPECT_TRUE(window->find_text("4 agents \u00b7 3 tabs"));
  save("canvas-members");

  // With no space to show (the listing not in yet, or without it) the canvas holds no card until
  // the space is handed again, and then holds its agents again.
  with_page([&](auto& p, auto& cx) { p.show_space(std::nullopt, views::ListingKind::agents, {conversations, agents, true}, cx); });
  EXPECT_TRUE(page().canvas()->read(h.app()).cards().empty());
  with_page([&](auto& p, auto& cx) { p.show_space(tree, views::ListingKind::agents, {conversations, agents, true}, cx); });
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return window->find("canvas-card-pane:p-hand").has_value();
  }));
}

// The overview counts what the conversations of its space tree wrote: every path, and a row for
// each conversation that wrote any, in the sidebar's order; another space's agents count nothing.
// The canvas takes the space's name. Showing the same again leaves the page as it was.
TEST_F(SpaceOverviewTest, ShowingASpaceGathersWhatItsTreeWrote) {
  open(1000, true);
  auto tree = space("s1", "web");
  tree.children.push_back(space("s1a", "web-fix"));
  const auto wrote = [](std::string id, std::string space_id, std::vector<std::string> paths) {
    records::ConversationSummary c;
    c.id = id, c.space_id = std::move(space_id), c.title = "Agent " + id, c.written_paths = std::move(paths);
    return c;
  };
  struct Case {
    const char* name;
    std::vector<records::ConversationSummary> conversations;
    std::uint64_t total;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"nothing written", {wrote("c1", "s1", {}), wrote("c2", "s1a", {})}, 0, {}},
      {"the space and its worktree",
       {wrote("c2", "s1a", {"src/a.ts"}), wrote("c3", "s9", {"x", "y", "z"}), wrote("c1", "s1", {"src/b.ts", "src/b.ts"}),
        wrote("c4", "s1", {})},
       3,
       {"c2", "c1"}},
      {"no agents", {}, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int twice = 0; twice < 2; ++twice)
      with_page([&](auto& p, auto& cx) {
        p.show_space(tree, views::ListingKind::agents, {c.conversations, no_agents, true}, cx);
      });
    EXPECT_EQ(page().written_total(), c.total);
    std::vector<std::string> rows;
    for (const auto& r : page().written_rows()) rows.push_back(r.id);
    EXPECT_EQ(rows, c.rows);
    if (!page().written_rows().empty()) {
      EXPECT_EQ(page().written_rows()[0].title, "Agent " + c.rows[0]);
    }
    ASSERT_TRUE(page().space());
    EXPECT_EQ(page().space()->name, "web");
    EXPECT_EQ(page().canvas()->read(h.app()).shared_text(), "web");
  }
  // A space the sidebar no longer lists: the page says so; the canvas keeps its name but lets go
  // of the space's agents.
  std::vector<records::ConversationSummary> running{wrote("c1", "s1", {"src/b.ts"})};
  running[0].terminal_open = true, running[0].seat = "claude", running[0].activity = records::AgentActivity::Working;
  with_page([&](auto& p, auto& cx) { p.show_space(tree, views::ListingKind::agents, {running, no_agents, true}, cx); });
  ASSERT_FALSE(page().canvas()->read(h.app()).cards().empty());
  sidebar_listed();
  with_page([&](auto& p, auto& cx) {
    p.show_space(std::nullopt, views::ListingKind::agents, {running, no_agents, true}, cx);
  });
  EXPECT_FALSE(page().space());
  EXPECT_TRUE(window->find_text("This space is not in the current workspace."));
  EXPECT_EQ(page().canvas()->read(h.app()).shared_text(), "web");
  EXPECT_TRUE(page().canvas()->read(h.app()).cards().empty());
}

TEST_F(SpaceOverviewTest, AnEmptyListOfAgentsNamesTheSpaceAndItsWorktrees) {
  open(1000, false, true);
  with_page([&](auto& p, auto& cx) {
    p.show_space(space("s1", "api"), views::ListingKind::agents, {no_conversations, no_agents, true}, cx);
  });
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return window->find_text("No agent is running in api or its worktrees.").has_value();
  }));
  EXPECT_FALSE(window->find_text("Agents you start in a space show here while they work."));
  // With the history shown, an empty list says that nothing has run there at all.
  with_page([&](auto& p, auto& cx) { p.toggle_history(cx); });
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return window->find_text("No agent has run in api or its worktrees yet.").has_value();
  }));
  // Another space's overview names that space.
  with_page([&](auto& p, auto& cx) {
    p.show_space(space("s1", "web"), views::ListingKind::agents, {no_conversations, no_agents, true}, cx);
  });
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return window->find_text("No agent has run in web or its worktrees yet.").has_value();
  }));
  save("empty-list");
}

TEST(SpaceOverviewFind, FindsGroupedUngroupedAndNestedSpaces) {
  records::SpaceListing listing;
  records::GroupListing group;
  group.spaces.push_back(space("a", "api"));
  auto parent = space("b", "web");
  parent.children.push_back(space("b1", "web-fix"));
  group.spaces.push_back(parent);
  listing.groups.push_back(group);
  listing.ungrouped.push_back(space("c", "docs"));
  for (const auto& [id, name] : std::vector<std::pair<std::string, std::string>>{{"a", "api"}, {"b1", "web-fix"}, {"c", "docs"}}) {
    const auto* found = so::find_space(listing, id);
    ASSERT_TRUE(found) << id;
    EXPECT_EQ(found->name, name);
  }
  EXPECT_FALSE(so::find_space(listing, "zz"));
}

}  // namespace
