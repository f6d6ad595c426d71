// The sidebar as the user sees it: the header with its switchers, the spaces list with its groups
// in the host's order, folds, and the footer; and the rules behind the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "json/json.hpp"
#include "records/workspaces.hpp"
#include "state/changes/changes.hpp"
#include "views/model/spaces/space_lists.hpp"
#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "ui/kit/root.hpp"
#include "ui/kit/tooltip.hpp"
#include "views/sidebar/sidebar.hpp"
#include "views/sidebar/detail/spaces_list.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder

namespace spaces_view_test {

namespace {

using views::sidebar::Sidebar;
namespace sb = views::sidebar;

records::SpaceSummary space_from(std::string_view json_text) {
  auto s = json::read<records::SpaceSummary>(json_text);
  EXPECT_TRUE(s.has_value()) << json_text;
  return s ? *s : records::SpaceSummary{};
}

constexpr std::string_view kBase = R"("tabCount": 0, "customIcon": false, "agents": {"working": 0, "idle": 0, "blocked": 0})";

std::string space_json(std::string id, std::string kind, std::string extra = "") {
  return R"({"id": ")" + id + R"(", "kind": ")" + kind + R"(", "name": ")" + id + R"(", "path": "/p/)" + id + R"(", )" +
         std::string(kBase) + (extra.empty() ? ", \"children\": []" : ", " + extra) + "}";
}

constexpr std::string_view kAgentTab =
    R"("tabs": [{"id": "t1", "spaceId": "x", "number": 1, "label": "fix", "layout": {"kind": "pane", "paneId": "p1"},
                 "panes": [{"id": "p1", "number": 1, "label": "fix", "conversationId": "c1", "activity": "working"}]}])";

TEST(SpacesList, RowKinds) {
  struct Case {
    const char* name;
    std::string json;
    sb::SpaceRowKind want;
  };
  const std::string git = R"("git": {"branch": "main", "repoName": "r", "isRoot": true, "linkedWorktree": false})";
  const std::vector<Case> cases = {
      {"plain folder", space_json("a", "folder"), {false, false, false, false}},
      {"worktree with one agent pane", space_json("a", "worktree", std::string(kAgentTab) + R"(, "children": [])"),
       {true, false, false, false}},
      {"folder with the same tab is expandable", space_json("a", "folder", std::string(kAgentTab) + R"(, "children": [])"),
       {false, false, false, true}},
      {"branch leaf", space_json("a", "folder", git + R"(, "children": [])"), {false, false, true, false}},
      {"branch with children", space_json("a", "folder", git + R"(, "children": [)" + space_json("b", "worktree") + "]"),
       {false, true, false, true}},
      {"worktree on a branch is no branch row", space_json("a", "worktree", git + R"(, "children": [])"),
       {false, false, false, false}},
  };
  for (const auto& c : cases) EXPECT_EQ(sb::classify_space_row(space_from(c.json)), c.want) << c.name;
}

TEST(SpacesList, TopLevelOrderAndEmptiness) {
  records::SpaceListing l;
  l.groups.push_back({"g1", "One", std::nullopt, {}});
  l.ungrouped.push_back(space_from(space_json("s", "folder")));
  l.ungrouped.push_back(space_from(space_json("brain", "brain")));
  EXPECT_EQ(state::top_level_order(l), (std::vector<std::string>{"g1", "s"}));
  l.order = {"s", "g1"};
  EXPECT_EQ(state::top_level_order(l), (std::vector<std::string>{"s", "g1"}));
  EXPECT_FALSE(sb::listing_is_empty(l));

  records::SpaceListing brains_only;
  brains_only.ungrouped.push_back(space_from(space_json("brain", "brain")));
  EXPECT_TRUE(sb::listing_is_empty(brains_only));
}

TEST(SpacesList, KeptRowsOfAFoldedSpace) {
  // A folder with two tabs and a worktree child holding one agent tab.
  auto space = space_from(space_json(
      "a", "folder",
      R"("tabs": [{"id": "t1", "spaceId": "a", "number": 1, "label": "one", "layout": {"kind": "pane", "paneId": "p1"},
                   "panes": [{"id": "p1", "number": 1, "label": "one", "activity": "working", "tool": "x"}]},
                  {"id": "t2", "spaceId": "a", "number": 2, "label": "two", "layout": {"kind": "pane", "paneId": "p2"},
                   "panes": [{"id": "p2", "number": 1, "label": "two", "activity": "idle", "tool": "x"}]}],
         "children": [)" + space_json("c", "worktree") + "]"));
  space.agents = {1, 1, 0, 0};
  space.children[0].agents = {0, 0, 1, 0};

  struct Case {
    const char* name;
    sb::Selection selection;
    std::vector<records::Pin> pins;
    std::optional<std::vector<std::string>> tabs;  // none: nothing kept
    records::AgentCounts hidden;
  };
  const std::vector<Case> cases = {
      {"nothing selected or pinned", {}, {}, std::nullopt, {1, 1, 1, 0}},
      {"the space shown keeps its active tab", {"a", "t2"}, {}, std::vector<std::string>{"t2"}, {1, 0, 1, 0}},
      {"a pinned tab stays", {}, {{"a", "t1"}}, std::vector<std::string>{"t1"}, {0, 1, 1, 0}},
      {"a pin of another space keeps nothing", {}, {{"z", "t1"}}, std::nullopt, {1, 1, 1, 0}},
      {"a selected child keeps the parent", {"c", std::nullopt}, {}, std::vector<std::string>{}, {1, 1, 1, 0}},
  };
  for (const auto& c : cases) {
    const std::vector<const records::SpaceSummary*> listed = {&space};
    const auto marked = sb::Sidebar::keep_marked_spaces(listed, c.selection, c.pins);
    ASSERT_EQ(marked.size(), c.tabs ? 1u : 0u) << c.name;
    const auto kept = c.tabs ? std::optional(marked[0]) : std::nullopt;
    const auto shown = kept ? Sidebar::sum_row_counts(*kept, {}, &Sidebar::count_row_agents, {}) : records::AgentCounts{};
    EXPECT_EQ(sb::subtract_counts(sb::total_agents(space), shown), c.hidden) << c.name;
    if (!kept) continue;
    EXPECT_EQ(Sidebar::count_unlisted_agents(*kept, {}), c.hidden) << c.name;
    std::vector<std::string> ids;
    for (const auto& t : kept->tabs) ids.push_back(t.id);
    EXPECT_EQ(ids, *c.tabs) << c.name;
  }
  // An idle pane whose agent is done and not seen is counted by the host as done: kept in sight,
  // it leaves the done lane of what the row hides, not the idle one.
  auto finished_space = space;
  finished_space.tabs[1].panes[0].conversation_id = "c2";
  finished_space.agents = {1, 0, 0, 1};
  records::ConversationSummary finished;
  finished.id = "c2";
  finished.steps = {{"read", true, false}};
  const auto kept = Sidebar::collapsed_space_content(finished_space, {"a", "t2"}, {});
  EXPECT_EQ(Sidebar::count_unlisted_agents(kept, {finished}), (records::AgentCounts{1, 0, 1, 0}));
  // Counts never go below zero when the host's totals lag behind the panes.
  EXPECT_EQ(sb::subtract_counts({0, 2, 0, 0}, {3, 1, 0, 0}), (records::AgentCounts{0, 1, 0, 0}));
}

// A single agent's worktree keeps no tab rows, but a pin on its tab still keeps it, and the
// folder above it, in a folded list; the list leaves out the spaces that keep nothing.
TEST(SpacesList, APinnedSingleAgentWorktreeStaysInAFoldedList) {
  std::string agent_tab(kAgentTab);
  agent_tab.replace(agent_tab.find(R"("spaceId": "x")"), 14, R"("spaceId": "w")");
  const auto parent = space_from(space_json("p", "folder", R"("children": [)" + space_json("w", "worktree", agent_tab + R"(, "children": [])") + "]"));
  const auto other = space_from(space_json("o", "folder"));
  const std::vector<records::Pin> pins = {{"w", "t1"}};
  ASSERT_TRUE(sb::classify_space_row(parent.children[0]).single_agent);
  const std::vector<const records::SpaceSummary*> listed = {&other, &parent};
  const auto kept = sb::Sidebar::keep_marked_spaces(listed, {}, pins);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].space.id, "p");
  ASSERT_EQ(kept[0].children.size(), 1u);
  EXPECT_EQ(kept[0].children[0].space.id, "w");
  EXPECT_TRUE(kept[0].children[0].tabs.empty());
  EXPECT_TRUE(sb::Sidebar::keep_marked_spaces(listed, {}, {}).empty()) << "no selection, no pins: nothing";
}

// A row that stands for its one agent shows that agent: a folded repository does not count it as
// hidden while its branch row (which stands for it) shows, nor a folded parent while the worktree
// row shows. Such a row lists no tab of its own.
TEST(SpacesList, ARowStandingForItsAgentCountsItAsShown) {
  std::string worktree_tab(kAgentTab);
  worktree_tab.replace(worktree_tab.find(R"("id": "t1", "spaceId": "x")"), 26, R"("id": "tw", "spaceId": "w")");
  std::string repo_tab(kAgentTab);
  repo_tab.replace(repo_tab.find(R"("spaceId": "x")"), 14, R"("spaceId": "r")");
  repo_tab.replace(repo_tab.find(R"("activity": "working")"), 21, R"("activity": "idle")");
  auto repo = space_from(space_json(
      "r", "folder",
      R"("git": {"branch": "main", "repoName": "r", "isRoot": true, "linkedWorktree": false}, )" + repo_tab +
          R"(, "children": [)" + space_json("w", "worktree", worktree_tab + R"(, "children": [])") + "]"));
  repo.agents = {0, 1, 0, 0};
  repo.children[0].agents = {1, 0, 0, 0};
  ASSERT_TRUE(sb::stands_for_its_tab(repo));
  ASSERT_TRUE(sb::stands_for_its_tab(repo.children[0]));
  struct Case {
    const char* name;
    sb::Selection selection;
    std::vector<records::Pin> pins;
    std::vector<std::string> children;
    bool branch_row;
    records::AgentCounts unlisted;
  };
  const Case cases[] = {
      {"its own tab shown", {"r", "t1"}, {}, {}, true, {1, 0, 0, 0}},
      {"its page shown without a tab", {"r", std::nullopt}, {}, {}, true, {1, 0, 0, 0}},
      {"the worktree shown", {"w", "tw"}, {}, {"w"}, false, {0, 1, 0, 0}},
      {"the worktree's tab pinned", {}, {{"w", "tw"}}, {"w"}, false, {0, 1, 0, 0}},
      {"both", {"r", "t1"}, {{"w", "tw"}}, {"w"}, true, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const auto kept = Sidebar::collapsed_space_content(repo, c.selection, c.pins);
    EXPECT_TRUE(kept.tabs.empty()) << c.name;
    std::vector<std::string> children;
    for (const auto& child : kept.children) {
      children.push_back(child.space.id);
      EXPECT_TRUE(child.tabs.empty()) << c.name;
    }
    EXPECT_EQ(children, c.children) << c.name;
    EXPECT_EQ(kept.keep_branch_row, c.branch_row) << c.name;
    EXPECT_EQ(Sidebar::count_unlisted_agents(kept, {}), c.unlisted) << c.name;
  }
  // Without the flag a row's tabs count pane by pane: none kept, none counted.
  EXPECT_EQ(Sidebar::count_tab_agents(repo, {}, {}, false), (records::AgentCounts{}));
  EXPECT_EQ(Sidebar::count_tab_agents(repo, {}, {}, true), repo.agents);
}

// The sum starts from what is given and adds each kept row's own count once, however deep.
TEST(SpacesList, RowCountsAddUpOverTheKeptRowsFromTheStart) {
  const auto row = [](const char* id, std::vector<sb::CollapsedSpaceRows> children) {
    sb::CollapsedSpaceRows m{space_from(space_json(id, "folder")), std::move(children), {}, false};
    return m;
  };
  const auto tree = row("a", {row("ab", {row("abc", {})}), row("d", {})});
  // Each row counts one working, and its id's length as done.
  const Sidebar::RowCount count = [](const sb::CollapsedSpaceRows& r, const std::vector<records::ConversationSummary>&) {
    return records::AgentCounts{1, 0, 0, static_cast<std::uint32_t>(r.space.id.size())};
  };
  EXPECT_EQ(Sidebar::sum_row_counts(tree, {10, 0, 7, 0}, count, {}), (records::AgentCounts{14, 0, 7, 7}));
  EXPECT_EQ(Sidebar::sum_row_counts(tree.children[0].children[0], {10, 0, 7, 0}, count, {}),
            (records::AgentCounts{11, 0, 7, 3}));
  EXPECT_EQ(Sidebar::sum_row_counts(tree, {}, &Sidebar::count_row_agents, {}), (records::AgentCounts{}))
      << "rows without tabs or agents of their own show none";
}

// A folded repository on a branch keeps its branch row only while it is marked itself; a marked
// child space keeps the way down to it, not the row.
TEST(SpacesList, AFoldedRepositoryShowsItsBranchRowOnlyWhenMarked) {
  const std::string git = R"("git": {"branch": "main", "repoName": "r", "isRoot": true, "linkedWorktree": false})";
  const std::string tab = R"("tabs": [{"id": "t1", "spaceId": "r", "number": 1, "label": "one",
      "layout": {"kind": "pane", "paneId": "p1"}, "panes": [{"id": "p1", "number": 1, "label": "one"}]}])";
  const auto repo = space_from(space_json("r", "folder", git + ", " + tab + R"(, "children": [)" + space_json("w", "worktree") + "]"));
  const auto lone = space_from(space_json("r", "folder", git + ", " + tab + R"(, "children": [])"));
  struct Case {
    const char* name;
    const records::SpaceSummary* space;
    sb::Selection selection;
    std::vector<records::Pin> pins;
    bool display;
  };
  const std::vector<Case> cases = {
      {"shown", &repo, {"r", std::nullopt}, {}, true},
      {"a tab pinned", &repo, {}, {{"r", "t1"}}, true},
      {"only its child shown", &repo, {"w", std::nullopt}, {}, false},
      {"no child spaces", &lone, {"r", std::nullopt}, {}, false},
  };
  for (const auto& c : cases) {
    const std::vector<const records::SpaceSummary*> listed = {c.space};
    const auto kept = sb::Sidebar::keep_marked_spaces(listed, c.selection, c.pins);
    ASSERT_EQ(kept.size(), 1u) << c.name;
    EXPECT_EQ(kept[0].keep_branch_row, c.display) << c.name;
  }
}

// A folded branch row keeps the tab the user is on and the pinned ones; its marker counts the
// agents of the panes it no longer shows.
TEST(SpacesList, BranchRowTabsAndHiddenAgents) {
  auto space = space_from(space_json(
      "r", "folder",
      R"("tabs": [{"id": "t1", "spaceId": "r", "number": 1, "label": "one", "layout": {"kind": "pane", "paneId": "p1"},
                   "panes": [{"id": "p1", "number": 1, "label": "one", "activity": "working", "tool": "x"}]},
                  {"id": "t2", "spaceId": "r", "number": 2, "label": "two", "layout": {"kind": "pane", "paneId": "p2"},
                   "panes": [{"id": "p2", "number": 1, "label": "two", "activity": "idle", "conversationId": "c2"}]},
                  {"id": "t3", "spaceId": "r", "number": 3, "label": "three", "layout": {"kind": "pane", "paneId": "p3"},
                   "panes": [{"id": "p3", "number": 1, "label": "three"}]}],
         "children": [)" + space_json("w", "worktree") + "]"));
  const auto ids = [](const std::vector<records::TabSummary>& tabs) {
    std::vector<std::string> out;
    for (const auto& t : tabs) out.push_back(t.id);
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(ids(sb::collect_branch_tabs(space, {}, {})), V{});
  EXPECT_EQ(ids(sb::collect_branch_tabs(space, {"r", "t2"}, {})), V{"t2"});
  EXPECT_EQ(ids(sb::collect_branch_tabs(space, {"w", "t2"}, {})), V{});  // another space is shown
  EXPECT_EQ(ids(sb::collect_branch_tabs(space, {"r", "t3"}, {{"r", "t1"}, {"z", "t2"}})), (V{"t1", "t3"}));

  records::ConversationSummary finished;
  finished.id = "c2";
  finished.steps = {{"read", true, false}, {"fix", true, false}};
  auto seen = finished;
  seen.seen = true;
  auto unfinished = finished;
  unfinished.steps.back().done = false;
  const auto tabs = [&](V want) {
    std::vector<records::TabSummary> out;
    for (const auto& t : space.tabs)
      if (std::find(want.begin(), want.end(), t.id) != want.end()) out.push_back(t);
    return out;
  };
  struct Case {
    const char* name;
    records::AgentCounts agents;
    V shown;
    std::vector<records::ConversationSummary> conversations;
    records::AgentCounts hidden;
  };
  const std::vector<Case> cases = {
      {"nothing shown hides every agent", {1, 1, 0, 1}, {}, {}, {1, 1, 0, 1}},
      {"a shown working pane", {2, 1, 0, 0}, {"t1"}, {}, {1, 1, 0, 0}},
      {"an idle pane of an unknown conversation counts as idle", {0, 1, 0, 1}, {"t2"}, {}, {0, 0, 0, 1}},
      {"an idle pane whose agent is done and not seen counts as done", {0, 1, 0, 1}, {"t2"}, {finished}, {0, 1, 0, 0}},
      {"seen, it is idle again", {0, 1, 0, 1}, {"t2"}, {seen}, {0, 0, 0, 1}},
      {"with a step left, it is idle", {0, 1, 0, 1}, {"t2"}, {unfinished}, {0, 0, 0, 1}},
      {"a pane without an activity counts for nothing", {0, 0, 1, 0}, {"t3"}, {}, {0, 0, 1, 0}},
      {"counts lagging behind the panes stop at zero", {0, 0, 0, 0}, {"t1", "t2"}, {}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    space.agents = c.agents;
    EXPECT_EQ(sb::subtract_counts(space.agents, Sidebar::count_tab_agents(space, tabs(c.shown), c.conversations, false)),
              c.hidden)
        << c.name;
  }
}

// ---- The view ----

constexpr const char* kSeed = R"({
  "workspaces": [{"id": "w1", "name": "Acme", "spaceCount": 4}, {"id": "w2", "name": "Side", "spaceCount": 0}],
  "spaces": {"w1": {
    "groups": [
      {"id": "g1", "name": "Product", "spaces": [
        {"id": "a", "kind": "folder", "name": "api", "path": "/src/api", "tabCount": 1, "customIcon": false, "children": [],
         "agents": {"working": 1, "idle": 0, "blocked": 0},
         "tabs": [{"id": "t1", "spaceId": "a", "number": 1, "label": "build", "layout": {"kind": "pane", "paneId": "p1"},
                   "panes": [{"id": "p1", "number": 1, "label": "build", "activity": "working", "tool": "x"}]}]},
        {"id": "b", "kind": "folder", "name": "web", "path": "/src/web", "tabCount": 0, "customIcon": false, "children": [],
         "agents": {"working": 0, "idle": 2, "blocked": 1},
         "git": {"branch": "feature/login", "repoName": "web", "isRoot": true, "linkedWorktree": false,
                 "pullRequest": {"number": 12, "url": "https://github.com/acme/web/pull/12", "state": "OPEN", "isDraft": false}}}]},
      {"id": "g2", "name": "Ops", "spaces": [
        {"id": "brain", "kind": "brain", "name": "notes", "path": "/notes", "tabCount": 0, "customIcon": false, "children": [],
         "agents": {"working": 0, "idle": 0, "blocked": 0}}]}],
    "ungrouped": [
      {"id": "d", "kind": "folder", "name": "docs", "path": "/src/docs", "tabCount": 0, "customIcon": false, "children": [],
       "agents": {"working": 0, "idle": 0, "blocked": 0}}],
    "order": ["d", "g1", "g2"]},
   "w2": {"groups": [], "ungrouped": [], "order": []}}})";

// The sidebar on the panel colour, as the window's column shows it.
class Frame {
 public:
  static constexpr std::string_view kTypeName = "SidebarFrame";
  explicit Frame(ui::View<Sidebar> s) : sidebar_(std::move(s)) {}
  ui::AnyElement render(ui::Window&, ui::Context<Frame>& cx) {
    const auto colors = theme::get_or_build_current(cx.app());
    return ui::div().size_full().bg(theme::to_ui(colors->panel())).child(ui::AnyView(sidebar_));
  }

 private:
  ui::View<Sidebar> sidebar_;
};

// The events the sidebar emitted, in order.
struct Events {
  template <typename T>
  std::size_t count() const {
    std::size_t n = 0;
    for (const auto& e : seen) n += std::holds_alternative<T>(e.event) ? 1 : 0;
    return n;
  }
  std::vector<views::sidebar::SidebarEvent> seen;
};

class SidebarView : public ::testing::Test {
 protected:
  SidebarView() {
    EXPECT_TRUE(h.host.seed(kSeed));
    sidebar = h.app().new_view<Sidebar>([&](ui::Context<Sidebar>& cx) {
      return Sidebar(views::host_api(h.app()), std::string("w1"), false, cx);
    });
    events = {};
    heard.emplace(h.app(), sidebar, events.seen);
    // The window's root container draws the dialogs and notices above the sidebar.
    window.emplace(h.t.open_any({264, 640}, [&](ui::Window& win, ui::App& app) {
      auto frame = app.new_view<Frame>([&](ui::Context<Frame>&) { return Frame(sidebar); });
      root = ui::kit::make_root(win, app, ui::AnyView(frame));
      return ui::AnyView(*root);
    }));
    EXPECT_TRUE(h.run_until([&] { return sidebar.read(h.app()).has_space_listing() && window->find("row.a").has_value(); }));
  }
  ui::harness::TestWindow& w() { return *window; }
  void settle() { ASSERT_TRUE(h.run_until_step_drawn(w())); }
  // Whether a menu is open: its rows are on screen.
  bool menu_open() {
    for (const auto& e : w().all())
      if (e.id.starts_with("menu-row-")) return true;
    return false;
  }
  float top_of(const std::string& id) {
    auto b = w().bounds(id);
    EXPECT_TRUE(b) << id;
    return b ? b->top() : -1;
  }
  void theme_mode(records::ThemeMode::Kind kind) { h.show_theme(w(), kind); }

  views_test::ViewHarness h;
  ui::View<Sidebar> sidebar;
  Events events;
  std::optional<test_support::EventRecorder<views::sidebar::SidebarEvent>> heard;
  std::optional<ui::harness::TestWindow> window;
  std::optional<ui::View<ui::kit::Root>> root;
};

TEST_F(SidebarView, ShowsHeaderSpacesInTheHostsOrderAndFooter) {
  for (const char* id : {"host-switcher", "workspace-switcher", "search", "create", "home", "issues", "pipeline",
                         "section.spaces", "group-header:g1", "group-header:g2", "row.a", "row.b", "row.d",
                         "app-settings", "mute-sounds", "spaces-tail"})
    EXPECT_TRUE(w().find(id)) << id;
  EXPECT_TRUE(w().find_text("Acme"));
  // The host's order: docs, then the Product group, then Ops; brain spaces are never listed.
  EXPECT_LT(top_of("row.d"), top_of("group-header:g1"));
  EXPECT_LT(top_of("row.b"), top_of("group-header:g2"));
  EXPECT_FALSE(w().find("row.brain"));
  EXPECT_TRUE(w().find_text("Drag spaces here."));
  // A space on a branch shows it, and its branch's pull request at the row's right end; the tab
  // of an expandable space is listed under it.
  EXPECT_TRUE(w().find_text("feature/login"));
  const auto pull = w().bounds("prs-b-https://github.com/acme/web/pull/12");
  ASSERT_TRUE(pull);
  EXPECT_TRUE(w().find_text("12"));
  EXPECT_GT(pull->left(), w().bounds("row.b")->center().x);
  EXPECT_TRUE(w().find("tab.t1"));
  // A tab an agent runs in offers its space's create entries from a "+" at the row's right end.
  const auto tab_plus = w().bounds("create-in-tab.t1");
  ASSERT_TRUE(tab_plus);
  EXPECT_NEAR(tab_plus->right(), w().bounds("tab.t1")->right() - 4, 0.5f);

  // The header's buttons stay inside the column; the footer sits at the bottom.
  const auto create = w().bounds("create");
  ASSERT_TRUE(create);
  EXPECT_LE(create->right(), 264);
  EXPECT_GT(top_of("app-settings"), 560);

  theme_mode(records::ThemeMode::Kind::Dark);
  (void)w().save_png(VASDEL_BINARY_DIR "/views-sidebar-spaces-dark.png");
  theme_mode(records::ThemeMode::Kind::Light);
  (void)w().save_png(VASDEL_BINARY_DIR "/views-sidebar-spaces-light.png");
}

TEST_F(SidebarView, TheSectionsPlusButtonShowsItsTooltipOnOneLineInsideTheColumn) {
  const auto plus = w().bounds("create-in-spaces");
  ASSERT_TRUE(plus);
  EXPECT_NEAR(plus->size.width, 24, 1);
  w().mouse_move(plus->center());
  // Until the tooltip's delay has passed and it is drawn (the sidebar's loops never leave the app idle).
  h.run_until_drawn(w(), [&] { return w().find_text("Create in Spaces").has_value(); });
  w().draw();
  const auto tip = w().find_text("Create in Spaces");
  ASSERT_TRUE(tip);
  // One line, wider than the button, below it and inside the window.
  EXPECT_LT(tip->bounds.size.height, 24) << tip->bounds.size.height;
  EXPECT_GT(tip->bounds.size.width, 3 * plus->size.width);
  EXPECT_GE(tip->bounds.top(), plus->bottom());
  EXPECT_GE(tip->bounds.left(), 0);
  EXPECT_LE(tip->bounds.right(), 264);
  (void)w().save_png(VASDEL_BINARY_DIR "/views-sidebar-section-plus-tooltip.png");
}

TEST_F(SidebarView, FoldsHideRowsKeepTheirCountsAndComeBack) {
  // Folding the group hides its spaces; its marker counts their agents.
  ASSERT_TRUE(w().click("group-header:g1"));
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return !w().find("row.a"); }));
  EXPECT_FALSE(w().find("row.a"));
  EXPECT_FALSE(w().find("row.b"));
  EXPECT_EQ(events.count<views::sidebar::event::FoldsChanged>(), 1u);
  const auto folds = sidebar.read(h.app()).folds();
  EXPECT_EQ(folds.collapsed, (std::vector<std::string>{"group.g1"}));
  (void)w().save_png(VASDEL_BINARY_DIR "/views-sidebar-group-folded.png");

  // Folding a space hides its tab; folding the section hides everything.
  ASSERT_TRUE(w().click("row.d"));  // a leaf opens, it does not fold
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return events.count<views::sidebar::event::OpenSpace>() > 0; }));
  EXPECT_EQ(events.count<views::sidebar::event::OpenSpace>(), 1u);
  ASSERT_TRUE(w().click("section.spaces"));
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return !w().find("group-header:g1"); }));
  EXPECT_FALSE(w().find("group-header:g1"));
  // The space shown stays visible in the folded section.
  EXPECT_TRUE(w().find("row.d"));

  // What the root view saved comes back as it was; nothing is emitted for it.
  const auto saved = sidebar.read(h.app()).folds();
  EXPECT_EQ(saved.collapsed, (std::vector<std::string>{"group.g1", "section.spaces"}));
  sidebar.update(h.app(), [](Sidebar& s, ui::Context<Sidebar>& cx) { s.apply_folds(std::nullopt, cx); });
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return w().find("row.a").has_value(); }));
  EXPECT_TRUE(w().find("row.a"));
  const auto emitted = events.count<views::sidebar::event::FoldsChanged>();
  sidebar.update(h.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) { s.apply_folds(saved, cx); });
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return !w().find("row.a"); }));
  EXPECT_FALSE(w().find("row.a"));
  EXPECT_EQ(sidebar.read(h.app()).folds(), saved);
  EXPECT_EQ(events.count<views::sidebar::event::FoldsChanged>(), emitted);

  // Folds saved when groups were called projects fold the same group; other ids stay as saved.
  records::Folds old_names;
  old_names.collapsed = {"project.g1", "projects.x", "project"};
  old_names.tab_pins = {{"project.g1", {records::Pin{"gone", "t1"}}}, {"projects.x", {records::Pin{"b", "t2"}}}};
  sidebar.update(h.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) { s.apply_folds(old_names, cx); });
  // The group's pinned tabs follow its fold to the new name.
  EXPECT_EQ(sidebar.read(h.app()).folds().tab_pins,
            (std::map<std::string, std::vector<records::Pin>>{{"group.g1", {records::Pin{"gone", "t1"}}},
                                                              {"projects.x", {records::Pin{"b", "t2"}}}}));
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return !w().find("row.a"); }));
  EXPECT_FALSE(w().find("row.a"));
  EXPECT_TRUE(w().find("group-header:g1"));
  EXPECT_EQ(sidebar.read(h.app()).folds().collapsed, (std::vector<std::string>{"group.g1", "project", "projects.x"}));
}

// A section's header flips its own key in the collapsed set, or, for a section kept closed by
// default, the override key in the open folders, never the other set; each flip is saved.
TEST_F(SidebarView, SectionHeaderFoldsTheKeySetItBelongsTo) {
  struct Case {
    std::optional<std::string> override_key;
    std::vector<std::string> collapsed_after_one, open_after_one;
  };
  const std::vector<Case> cases{
      {std::nullopt, {"section.studio-pinned"}, {}},
      {"section.studio-dashboards.empty", {}, {"section.studio-dashboards.empty"}},
  };
  for (const auto& c : cases) {
    const auto before = events.count<views::sidebar::event::FoldsChanged>();
    const std::string fold = c.override_key ? "section.studio-dashboards" : "section.studio-pinned";
    sidebar.update(h.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) { s.toggle_section(fold, c.override_key, cx); });
    auto folds = sidebar.read(h.app()).folds();
    EXPECT_EQ(folds.collapsed, c.collapsed_after_one) << fold;
    EXPECT_EQ(folds.open_folders, c.open_after_one) << fold;
    sidebar.update(h.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) { s.toggle_section(fold, c.override_key, cx); });
    folds = sidebar.read(h.app()).folds();
    EXPECT_TRUE(folds.collapsed.empty()) << fold;
    EXPECT_TRUE(folds.open_folders.empty()) << fold;
    EXPECT_EQ(events.count<views::sidebar::event::FoldsChanged>(), before + 2) << fold;
  }
}

TEST_F(SidebarView, WorkspaceSwitcherMenuSwitchesWorkspace) {
  ASSERT_TRUE(w().click("workspace-switcher"));
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return menu_open(); }));
  // The workspace's settings first, then the workspaces under "Switch workspace".
  EXPECT_LT(top_of("menu-row-Settings"), top_of("menu-row-Switch workspace"));
  const auto sub = w().bounds("menu-row-Switch workspace");
  ASSERT_TRUE(sub);
  w().mouse_move(sub->center());
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return w().find_text("Side").has_value(); }));
  ASSERT_TRUE(w().find_text("Side"));
  EXPECT_TRUE(w().find("menu-row-Create workspace\u2026"));
  (void)w().save_png(VASDEL_BINARY_DIR "/views-sidebar-workspace-menu.png");
  const auto entry = w().find_text("Side");
  w().click(entry->bounds.center());
  ASSERT_TRUE(h.run_until([&] { return sidebar.read(h.app()).current_workspace() == std::optional<std::string>("w2"); }));
  EXPECT_EQ(events.count<views::sidebar::event::WorkspaceChanged>(), 1u);
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find_text("No spaces yet. A space is a folder where agents and terminals work.").has_value();
  }));
  EXPECT_TRUE(w().find_text("Side"));
}

// The listing of workspace w1 as the host keeps it.
records::SpaceListing stored_w1(views_test::ViewHarness& h) {
  auto all = json::parse(*h.host.records_text("spaces"));
  return *json::read<records::SpaceListing>(json::write_compact(*all->find("w1")));
}

TEST_F(SidebarView, MenusAndPromptsCreateRenameMoveAndDeleteOnTheHost) {
  auto right_click = [&](const std::string& id) {
    auto b = w().bounds(id);
    ASSERT_TRUE(b) << id;
    w().click(b->center(), ui::MouseButton::Right);
    ASSERT_TRUE(h.run_until_drawn(w(), [&] { return menu_open(); })) << id;
  };
  auto pick = [&](const std::string& label) {
    auto entry = w().find_text(label);
    ASSERT_TRUE(entry) << label;
    w().click(entry->bounds.center());
    ASSERT_TRUE(h.run_until_drawn(w(), [&] { return !menu_open(); })) << label;
  };

  // Rename: the prompt shows the path and the name to edit.
  right_click("row.d");
  pick("Rename\u2026");
  ASSERT_TRUE(w().find("prompt-input"));
  EXPECT_TRUE(w().find_text("/src/docs"));
  (void)w().save_png(VASDEL_BINARY_DIR "/views-sidebar-rename-prompt.png");
  w().type("manual");
  ASSERT_TRUE(w().key("enter"));
  ASSERT_TRUE(h.run_until([&] { return stored_w1(h).ungrouped.at(0).name == "manual"; }));
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return w().find_text("manual").has_value(); }));
  EXPECT_FALSE(w().find("prompt-input"));

  // A new group from the section's "+" menu, then the space moved into it by name.
  ASSERT_TRUE(w().click("create-in-spaces"));
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return menu_open(); }));
  pick("New group\u2026");
  w().type("Later");
  ASSERT_TRUE(w().click("prompt-submit"));
  // The typed name stands in the prompt's own field too: wait for the prompt to go and the group
  // to be drawn, else the right click below lands on the prompt and opens no menu.
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return !w().find("prompt-input") && w().find_text("Later").has_value(); }));
  settle();
  right_click("row.d");
  pick("Move to group\u2026");
  w().type("Later");
  ASSERT_TRUE(w().click("prompt-submit"));
  ASSERT_TRUE(h.run_until([&] { return stored_w1(h).ungrouped.empty(); }));
  // The host keeps the move before its answer, and the listing read after it, reach the window:
  // until they do the prompt stands and the rows still move, so a click meant for a row misses.
  settle();
  const auto moved = stored_w1(h);
  const auto later = std::find_if(moved.groups.begin(), moved.groups.end(), [](const auto& g) { return g.name == "Later"; });
  ASSERT_NE(later, moved.groups.end());
  ASSERT_EQ(later->spaces.size(), 1u);
  EXPECT_EQ(later->spaces[0].id, "d");

  // Deleting the group asks first; its space stays, ungrouped.
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return w().find("group-header:" + later->id).has_value(); }));
  right_click("group-header:" + later->id);
  pick("Delete group");
  ASSERT_TRUE(w().find_text("Its spaces stay, ungrouped."));
  ASSERT_TRUE(w().click("confirm-ok"));
  ASSERT_TRUE(h.run_until([&] { return stored_w1(h).groups.size() == 2 && stored_w1(h).ungrouped.size() == 1; }));
  settle();

  // A group moved to another workspace: the group in the path, the workspace in the body.
  std::mutex mutex;
  std::vector<std::string> sent;
  h.host.route("PATCH", "/api/groups/{id}", [&](const test_support::Request& r) {
    std::lock_guard lock(mutex);
    sent.push_back(r.target + " " + r.body);
    return test_support::Response::empty();
  });
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return w().find("group-header:g2").has_value(); }));
  right_click("group-header:g2");
  const auto move = w().bounds("menu-row-Move to workspace");
  ASSERT_TRUE(move);
  w().mouse_move(move->center());
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return w().find("menu-row-Side").has_value(); }));
  ASSERT_TRUE(w().click("menu-row-Side"));
  ASSERT_TRUE(h.run_until([&] {
    std::lock_guard lock(mutex);
    return !sent.empty();
  }));
  std::lock_guard lock(mutex);
  EXPECT_EQ(sent, std::vector<std::string>{R"(/api/groups/g2 {"workspaceId":"w2"})"});
}

// A space's and a group's menus offer the icon picker: a glyph chosen there is the space's custom
// icon on the host and in the sidebar, whose menu then offers "Reset icon", which removes it.
TEST_F(SidebarView, TheIconEntriesChangeAndResetASpacesIcon) {
  w().resize({900, 700});  // room for the picker's dialog
  settle();
  auto open_menu = [&](const std::string& row) {
    ASSERT_TRUE(h.run_until_drawn(w(), [&] { return w().find(row).has_value(); })) << row;
    views_test::let_menu_dismissal_pass(h.app());
    w().click(w().bounds(row)->center(), ui::MouseButton::Right);
    ASSERT_TRUE(h.run_until_drawn(w(), [&] { return menu_open(); })) << row;
  };
  open_menu("group-header:g1");
  EXPECT_TRUE(w().find("menu-row-Change icon\u2026"));
  EXPECT_FALSE(w().find("menu-row-Reset icon"));
  ASSERT_TRUE(w().key("escape"));
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return !menu_open(); }));

  open_menu("row.d");
  EXPECT_FALSE(w().find("menu-row-Reset icon"));
  ASSERT_TRUE(w().click("menu-row-Change icon\u2026"));
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return w().find_text("Icon for docs").has_value(); }));
  ASSERT_TRUE(w().click("icon-glyph-code"));
  settle();
  ASSERT_TRUE(w().click("icon-save"));
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("PATCH /api/spaces/d/icon") == 1; }));
  ASSERT_TRUE(h.run_until([&] {
    const auto& listing = sidebar.read(h.app()).space_listing();
    return listing && !listing->ungrouped.empty() && listing->ungrouped[0].custom_icon;
  }));
  EXPECT_TRUE(stored_w1(h).ungrouped.at(0).custom_icon);

  open_menu("row.d");
  ASSERT_TRUE(w().click("menu-row-Reset icon"));
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("DELETE /api/spaces/d/icon") == 1; }));
  ASSERT_TRUE(h.run_until([&] { return !sidebar.read(h.app()).space_listing()->ungrouped[0].custom_icon; }));
}

// A space row's "+" opens what can be started in the space under it, without opening the row; a
// row with something at its right end makes room for its buttons while the pointer is over it.
TEST_F(SidebarView, ASpaceRowsPlusOpensItsCreateEntriesAndAHoveredRowMakesRoom) {
  // Folded, the api space shows its hidden agent at its right end.
  ASSERT_TRUE(w().click("row.a"));
  settle();
  auto marker_right = [&] {
    const auto row = w().bounds("row.a");
    for (const auto& e : w().all())
      if (row && e.id.starts_with("agent-marker-") && e.bounds.top() >= row->top() && e.bounds.bottom() <= row->bottom())
        return e.bounds.right();
    return -1.0f;
  };
  w().mouse_move({20, 600});
  settle();
  const float resting = marker_right();
  ASSERT_GT(resting, 0);
  const auto row_a = w().bounds("row.a");
  ASSERT_TRUE(row_a);
  w().mouse_move({row_a->left() + 30, row_a->center().y});
  settle();
  (void)w().save_png(VASDEL_BINARY_DIR "/views-sidebar-plus-hover.png");
  // A folder makes room for two buttons, the overview and the create button: its right padding
  // becomes 52.
  EXPECT_LT(marker_right(), resting);
  EXPECT_NEAR(marker_right(), row_a->right() - 52, 0.5f);
  const auto overview = w().bounds("space-overview.a");
  ASSERT_TRUE(overview);
  EXPECT_NEAR(overview->right(), row_a->right() - 28, 0.5f);
  const auto plus_a = w().bounds("create-in-space.a");
  ASSERT_TRUE(plus_a);
  EXPECT_NEAR(plus_a->right(), row_a->right() - 4, 0.5f);
  EXPECT_NEAR(plus_a->size.width, 20, 0.5f);
  w().mouse_move({20, 600});
  settle();
  EXPECT_NEAR(marker_right(), resting, 0.5f);

  // The docs space shows nothing at its right end: its row keeps its layout, and its "+" opens
  // the space's create entries 4 below the button.
  const auto opened = events.count<views::sidebar::event::OpenSpace>();
  const auto plus = w().bounds("create-in-space.d");
  ASSERT_TRUE(plus);
  w().mouse_move(plus->center());
  ASSERT_TRUE(w().click("create-in-space.d"));
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return menu_open(); }));
  ASSERT_TRUE(w().find("menu-row-New conversation"));
  EXPECT_LT(top_of("menu-row-New conversation"), top_of("menu-row-New terminal"));
  EXPECT_FALSE(w().find("menu-row-Move to group\u2026"));
  EXPECT_GE(top_of("menu-row-New conversation"), plus->bottom() + 4);
  EXPECT_EQ(events.count<views::sidebar::event::OpenSpace>(), opened);
}

// The header's "+" offers the create entries (with the new documents), then the new items.
TEST_F(SidebarView, TheHeadersCreateMenuStartsThingsThenMakesNewItems) {
  ASSERT_TRUE(w().click("create"));
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find("menu-row-New group\u2026").has_value();
  }));
  std::vector<std::string> rows;
  for (const auto& e : w().all())
    if (e.id.starts_with("menu-row-")) rows.push_back(e.id.substr(9));
  EXPECT_EQ(rows, (std::vector<std::string>{"New conversation", "New terminal", "New document", "New folder",
                                            "New terminal", "New space", "Choose folder\u2026", "New group\u2026"}));
  EXPECT_GE(top_of("menu-row-New conversation"), w().bounds("create")->bottom() + 4);
}

// A section's right click offers what its plus offers.
TEST_F(SidebarView, TheSpacesSectionsRightClickOffersItsCreateEntries) {
  const auto menu_rows = [&] {
    std::vector<std::string> rows;
    for (const auto& e : w().all())
      if (e.id.starts_with("menu-row-")) rows.push_back(e.id.substr(9));
    return rows;
  };
  const auto plus = w().bounds("create-in-spaces");
  ASSERT_TRUE(plus);
  w().mouse_move(plus->center());
  ASSERT_TRUE(w().click("create-in-spaces"));
  ASSERT_TRUE(h.run_until([&] { w().draw(); return !menu_rows().empty(); }));
  EXPECT_FALSE(sidebar.read(h.app()).is_collapsed("section.spaces")) << "the plus opens its menu and folds nothing";
  const auto from_plus = menu_rows();
  ASSERT_TRUE(w().key("escape"));
  ASSERT_TRUE(h.run_until([&] { w().draw(); return menu_rows().empty(); }));
  const auto row = w().bounds("section-row-spaces");
  w().click({row->left() + 12, row->center().y}, ui::MouseButton::Right);
  ASSERT_TRUE(h.run_until([&] { w().draw(); return !menu_rows().empty(); }));
  EXPECT_EQ(menu_rows(), from_plus);
  EXPECT_TRUE(w().find("context-menu-section-row-spaces")) << "the kit's menu of the section row";
  EXPECT_FALSE(sidebar.read(h.app()).is_collapsed("section.spaces")) << "the right click folds nothing";
}

// The spaces tab draws its section where the sidebar's order of sections places it: the
// documents area's keys place nothing, any other key the spaces section, once.
TEST_F(SidebarView, TheSpacesSectionFollowsTheOrderOfSections) {
  struct Case {
    std::vector<std::string> order;
    bool drawn;
  };
  const Case cases[] = {
      {{"documents"}, false}, {{"brain", "documents"}, false}, {{"documents", "spaces"}, true},
      {{"conversations", "spaces", "brain"}, true}, {{}, false}, {{"spaces"}, true},
  };
  // How many elements carry an id in the window drawn with `order`: the section drawn once, with
  // its own order, is the measure.
  const auto drawn_with = [&](const std::vector<std::string>& order, const std::string& id) {
    sidebar.update(h.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) { s.set_section_order(order, cx); });
    w().draw();
    const auto all = w().all();
    return std::ranges::count_if(all, [&](const auto& e) { return e.id == id; });
  };
  const auto section_once = drawn_with({"spaces"}, "section-row-spaces");
  const auto row_once = drawn_with({"spaces"}, "row.b");
  ASSERT_GT(section_once, 0);
  ASSERT_GT(row_once, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.order));
    // Every key but the documents area's places the section, and an order holding two such keys
    // still draws it once: the same rows twice would show each space twice under one id.
    EXPECT_EQ(drawn_with(c.order, "section-row-spaces"), c.drawn ? section_once : 0);
    EXPECT_EQ(drawn_with(c.order, "row.b"), c.drawn ? row_once : 0) << "the section's rows go with it";
    EXPECT_TRUE(w().find("spaces-tail")) << "the tail ends the tab in every order";
  }
}

// A space with a repository offers to refresh its requests: the host's own word on a refusal is
// shown, and the sidebar's requests are fetched again; a space without one offers nothing.
TEST_F(SidebarView, TheSpaceMenuRefreshesTheSpacesPullRequests) {
  h.host.route("POST", "/api/spaces/{id}/pull-requests/refresh", [](const test_support::Request&) {
    return test_support::Response::json(R"({"error": "the forge limits requests"})");
  });
  w().click(w().bounds("row.d")->center(), ui::MouseButton::Right);
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return menu_open(); }));
  ASSERT_TRUE(w().find("menu-row-New terminal"));
  EXPECT_FALSE(w().find("menu-row-Refresh pull requests"));
  ASSERT_TRUE(w().key("escape"));
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return !menu_open(); }));
  const auto fetched = h.requests_to("GET /api/pull-requests");
  w().click(w().bounds("row.b")->center(), ui::MouseButton::Right);
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return menu_open(); }));
  // A repository's root also offers a new worktree, a switch and a rename of its branch.
  EXPECT_LT(top_of("menu-row-New terminal"), top_of("menu-row-New worktree\u2026"));
  EXPECT_LT(top_of("menu-row-New worktree\u2026"), top_of("menu-row-Switch branch\u2026"));
  EXPECT_LT(top_of("menu-row-Switch branch\u2026"), top_of("menu-row-Rename branch\u2026"));
  EXPECT_LT(top_of("menu-row-Rename branch\u2026"), top_of("menu-row-Refresh pull requests"));
  EXPECT_LT(top_of("menu-row-Refresh pull requests"), top_of("menu-row-Move to group\u2026"));
  ASSERT_TRUE(w().click("menu-row-Refresh pull requests"));
  ASSERT_TRUE(h.run_until([&] { return !root->read(h.app()).notifications().empty(); }));
  EXPECT_EQ(root->read(h.app()).notifications().back().message, "Could not refresh pull requests: the forge limits requests");
  EXPECT_EQ(h.requests_to("POST /api/spaces/b/pull-requests/refresh"), 1u);
  EXPECT_TRUE(h.run_until([&] { return h.requests_to("GET /api/pull-requests") > fetched; }));
}

// A refresh the host refuses with a server status says the host's own reason after the noun, and
// the requests are still fetched again.
TEST_F(SidebarView, ASpacePullRequestRefreshTheHostFailsSaysTheHostsReason) {
  h.host.route("POST", "/api/spaces/{id}/pull-requests/refresh", [](const test_support::Request&) {
    return test_support::Response::error(502, "the forge could not be reached");
  });
  const auto fetched = h.requests_to("GET /api/pull-requests");
  w().click(w().bounds("row.b")->center(), ui::MouseButton::Right);
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return menu_open(); }));
  ASSERT_TRUE(w().click("menu-row-Refresh pull requests"));
  ASSERT_TRUE(h.run_until([&] { return !root->read(h.app()).notifications().empty(); }));
  const std::string shown = root->read(h.app()).notifications().back().message;
  // The host's reason as it gave it, as for a refusal carried in the answer: no "ran into an
  // error" wrapping and no claim that it did not answer.
  EXPECT_EQ(shown, "Could not refresh pull requests: the forge could not be reached");
  EXPECT_TRUE(h.run_until([&] { return h.requests_to("GET /api/pull-requests") > fetched; }));
}

// "Rename branch…" asks for the new name with the branch's own in the field and sends it; "Switch
// branch…" opens the branch picker titled for the space.
TEST_F(SidebarView, TheSpaceMenuRenamesItsBranchAndOpensTheBranchPicker) {
  h.host.set_records("branches", R"({"b": {"current": null, "local": [{"name": "main"}], "remotes": []}})");
  h.host.route("PATCH", "/api/spaces/{id}/branch", [](const test_support::Request&) { return test_support::Response::empty(); });
  w().click(w().bounds("row.b")->center(), ui::MouseButton::Right);
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return menu_open(); }));
  ASSERT_TRUE(w().click("menu-row-Rename branch\u2026"));
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return w().find("prompt-input").has_value(); }));
  ASSERT_TRUE(w().find("prompt-input"));
  EXPECT_TRUE(w().find_text("Rename branch feature/login"));
  EXPECT_TRUE(w().find_text("Renames the branch this checkout is on. A worktree named after it follows."));
  w().type("feature/sign-in");
  ASSERT_TRUE(w().click("prompt-submit"));
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("PATCH /api/spaces/b/branch") == 1; }));
  const auto seen = h.host.seen_requests();
  const auto sent = std::ranges::find_if(seen, [](const auto& r) { return r.target == "/api/spaces/b/branch"; });
  ASSERT_NE(sent, seen.end());
  EXPECT_EQ(sent->body, R"({"name":"feature/sign-in"})");
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return !w().find("prompt-input").has_value();
  }));
  views_test::let_menu_dismissal_pass(h.app());
  w().click(w().bounds("row.b")->center(), ui::MouseButton::Right);
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return menu_open(); }));
  ASSERT_TRUE(w().click("menu-row-Switch branch\u2026"));
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find("branch-picker-title").has_value();
  }));
  EXPECT_TRUE(w().find_text("Switch web to another branch"));
  // A branch picked: the lists are fetched again, the workbench on screen too.
  const auto refreshes = events.count<views::sidebar::event::TabsChanged>();
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return w().find("branch-row-0").has_value(); }));
  ASSERT_TRUE(w().click("branch-row-0"));
  ASSERT_TRUE(
      h.run_until([&] { return events.count<views::sidebar::event::TabsChanged>() > refreshes; }));
}

// A row that stands for one agent offers its tab's entries, then its space's under the space's name.
TEST_F(SidebarView, ASingleAgentRowsMenuAddsItsTabsEntries) {
  auto text = h.host.records_text("spaces");
  ASSERT_TRUE(text);
  auto all = json::read<std::map<std::string, records::SpaceListing>>(*text);
  ASSERT_TRUE(all);
  all->at("w1").ungrouped.push_back(space_from(
      R"({"id": "wt", "kind": "worktree", "name": "fix-login", "path": "/src/api/.worktrees/fix-login", "tabCount": 1,
          "customIcon": false, "children": [], "agents": {"working": 1, "idle": 0, "blocked": 0},
          "tabs": [{"id": "t9", "spaceId": "wt", "number": 1, "label": "fix", "layout": {"kind": "pane", "paneId": "p9"},
                    "panes": [{"id": "p9", "number": 1, "label": "fix", "conversationId": "c9", "activity": "working"}]}]})"));
  all->at("w1").order.insert(all->at("w1").order.begin(), "wt");
  h.host.set_records("spaces", json::write_compact(*all));
  sidebar.update(h.app(), [](Sidebar& s, ui::Context<Sidebar>& cx) { s.refresh(cx); });
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find("row.wt").has_value();
  }));
  w().click(w().bounds("row.wt")->center(), ui::MouseButton::Right);
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return menu_open(); }));
  // The tab's section comes first, then the space's own entries under the space's name.
  EXPECT_LT(top_of("menu-row-Rename tab\u2026"), top_of("menu-row-Close tab"));
  EXPECT_LT(top_of("menu-row-Close tab"), top_of("menu-label-fix-login"));
  EXPECT_LT(top_of("menu-label-fix-login"), top_of("menu-row-New terminal"));
  EXPECT_LT(top_of("menu-row-New terminal"), top_of("menu-row-Copy path"));
}

// Under a repository, a worktree that stands for one agent shows the agent's steps, and only
// worktrees are dragged among the children: a plain folder child is neither dragged nor a place
// to drop one.
TEST_F(SidebarView, AnAgentsWorktreeShowsItsStepsAndOnlyWorktreesAreDraggedAmongChildren) {
  auto text = h.host.records_text("spaces");
  ASSERT_TRUE(text);
  auto all = json::read<std::map<std::string, records::SpaceListing>>(*text);
  ASSERT_TRUE(all);
  all->at("w1").ungrouped.push_back(space_from(
      R"({"id": "r", "kind": "folder", "name": "shop", "path": "/src/shop", "tabCount": 0, "customIcon": false,
          "agents": {"working": 0, "idle": 0, "blocked": 0}, "git": {"branch": "main", "repoName": "shop", "isRoot": true, "linkedWorktree": false},
          "children": [
            {"id": "wa", "kind": "worktree", "name": "fix-cart", "path": "/src/shop/.worktrees/fix-cart", "tabCount": 1,
             "customIcon": false, "children": [], "agents": {"working": 1, "idle": 0, "blocked": 0},
             "tabs": [{"id": "t9", "spaceId": "wa", "number": 1, "label": "cart", "layout": {"kind": "pane", "paneId": "p9"},
                       "panes": [{"id": "p9", "number": 1, "label": "cart", "conversationId": "c9", "activity": "working"}]}]},
            {"id": "wb", "kind": "worktree", "name": "tidy", "path": "/src/shop/.worktrees/tidy", "tabCount": 0,
             "customIcon": false, "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}},
            {"id": "fc", "kind": "folder", "name": "assets", "path": "/src/shop/assets", "tabCount": 0,
             "customIcon": false, "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}]})"));
  all->at("w1").order.insert(all->at("w1").order.begin(), "r");
  h.host.set_records("spaces", json::write_compact(*all));
  ASSERT_TRUE(h.host.seed(R"({"conversations": [{"id": "c9", "seat": "claude:work", "agentSessionId": "s9",
      "spaceId": "wa", "title": "Fix the cart", "activity": "working", "terminalOpen": true, "lastActivityAt": 1,
      "tab": {"id": "t9", "number": 1, "label": "cart", "labelSource": "number", "pane": 1},
      "steps": [{"text": "Read", "done": true}, {"text": "Fix", "done": false}]}]})"));
  sidebar.update(h.app(), [](Sidebar& s, ui::Context<Sidebar>& cx) { s.refresh(cx); });
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find("row.fc").has_value() && !sidebar.read(h.app()).conversations().empty();
  }));
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find_text("1/2").has_value();
  }));

  h.host.clear_requests();
  const auto upper = [&](const char* id) {
    const auto b = w().bounds(id);
    EXPECT_TRUE(b) << id;
    return ui::Point{b->center().x, b->top() + 3};
  };
  // The folder child onto a worktree, and a worktree onto the folder child: nothing moves.
  w().drag(w().bounds("row.fc")->center(), upper("row.wa"));
  settle();
  w().drag(w().bounds("row.wb")->center(), upper("row.fc"));
  settle();
  EXPECT_FALSE(sidebar.read(h.app()).drop_hover());
  EXPECT_EQ(h.requests_to("POST /api/spaces/fc/position"), 0u);
  EXPECT_EQ(h.requests_to("POST /api/spaces/wb/position"), 0u);
  // A worktree onto its sibling worktree takes its place.
  w().drag(w().bounds("row.wb")->center(), upper("row.wa"));
  EXPECT_TRUE(h.run_until([&] { return h.requests_to("POST /api/spaces/wb/position") == 1; }));
}

// A space's menu starts with what can be started in it; "New terminal" makes a shell tab there and
// opens the space at it.
TEST_F(SidebarView, TheSpaceMenuStartsATerminalInTheSpace) {
  std::mutex mutex;
  std::vector<std::string> sent;
  h.host.route("POST", "/api/spaces/{id}/tabs", [&](const test_support::Request& r) {
    std::lock_guard lock(mutex);
    sent.push_back(r.target + " " + r.body);
    return test_support::Response::json(R"({"id": "t-new", "spaceId": "d", "number": 1, "label": "1",
      "layout": {"kind": "pane", "paneId": "p-new"}, "panes": [{"id": "p-new", "number": 1, "label": "1"}]})");
  });
  const auto row = w().bounds("row.d");
  ASSERT_TRUE(row);
  w().click(row->center(), ui::MouseButton::Right);
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return menu_open(); }));
  EXPECT_LT(top_of("menu-row-New conversation"), top_of("menu-row-New terminal"));
  EXPECT_LT(top_of("menu-row-New terminal"), top_of("menu-row-Move to group\u2026"));
  ASSERT_TRUE(w().click("menu-row-New terminal"));
  ASSERT_TRUE(h.run_until([&] {
    std::lock_guard lock(mutex);
    return !sent.empty();
  }));
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(sent, std::vector<std::string>{R"(/api/spaces/d/tabs {"kind":"shell"})"});
  }
  ASSERT_TRUE(h.run_until([&] {
    for (const auto& e : events.seen)
      if (const auto* open = std::get_if<views::sidebar::event::OpenSpace>(&e.event); open && open->tab == std::optional<std::string>("t-new"))
        return true;
    return false;
  }));
}

TEST_F(SidebarView, DraggedSpacesGoIntoGroupsAndBesideOtherSpaces) {
  // Onto a group's header: the space goes into the group.
  auto from = w().bounds("row.d");
  auto onto = w().bounds("group-header:g2");
  ASSERT_TRUE(from && onto);
  w().drag(from->center(), onto->center());
  settle();
  ASSERT_TRUE(h.run_until([&] {
    const auto l = stored_w1(h);
    return l.ungrouped.empty() && l.groups.at(1).spaces.size() == 2;
  }));
  EXPECT_EQ(stored_w1(h).groups.at(1).spaces.back().id, "d");
  EXPECT_FALSE(sidebar.read(h.app()).drop_hover());

  // Onto the upper half of a space in a group: it lands before that space, in that group.
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return w().find("row.d").has_value(); }));
  from = w().bounds("row.d");
  const auto before = w().bounds("row.a");
  ASSERT_TRUE(from && before);
  w().drag(from->center(), {before->center().x, before->top() + 4});
  ASSERT_TRUE(h.run_until([&] {
    const auto l = stored_w1(h);
    return l.groups.at(0).spaces.size() == 3;
  }));
  EXPECT_EQ(stored_w1(h).groups.at(0).spaces.at(0).id, "d");

  // Onto the upper half of a group's header: out of its group, onto the top level just before
  // that group: its place in the top-level order once the dragged space is left out, which is
  // [g1, g2] now that docs sits in a group.
  h.host.clear_requests();
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return w().find("row.b").has_value(); }));
  from = w().bounds("row.b");
  const auto header = w().bounds("group-header:g2");
  ASSERT_TRUE(from && header);
  w().drag(from->center(), {header->center().x, header->top() + 4});
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/spaces/b/group") == 1; }));
  for (const auto& r : h.host.seen_requests())
    if (r.method == "POST") {
      EXPECT_EQ(r.target + " " + r.body, R"(/api/spaces/b/group {"groupId":null,"index":1})");
    }
  (void)w().save_png(VASDEL_BINARY_DIR "/views-sidebar-after-drops.png");
}

// A group held over another group's block (its header or its spaces) shows a bar on the block's
// upper or lower edge and takes that place, also when the pointer rests on the block's rows; over
// its own block it shows nothing and moves nothing.
TEST_F(SidebarView, AGroupDroppedOnAnotherGroupsBlockTakesItsPlace) {
  const auto writes = [&] {
    std::vector<std::string> out;
    for (const auto& r : h.host.seen_requests())
      if (r.method != "GET") out.push_back(r.method + " " + r.target + " " + r.body);
    return out;
  };
  const auto hold_over = [&](const char* dragged, ui::Point to) {
    const auto from = w().bounds(dragged);
    ASSERT_TRUE(from) << dragged;
    w().mouse_move(from->center());
    w().mouse_down(from->center());
    for (int i = 1; i <= 8; ++i) {
      const float t = static_cast<float>(i) / 8;
      w().mouse_move({from->center().x + (to.x - from->center().x) * t, from->center().y + (to.y - from->center().y) * t},
                     ui::MouseButton::Left);
    }
    settle();
  };
  h.host.clear_requests();
  // Over its own block, header or spaces: no target.
  const auto own = w().bounds("group-block:g1");
  ASSERT_TRUE(own);
  hold_over("group-header:g1", {own->center().x, own->bottom() - 4});
  EXPECT_FALSE(sidebar.read(h.app()).drop_hover());
  w().mouse_up({own->center().x, own->bottom() - 4});
  settle();
  EXPECT_TRUE(writes().empty());

  // The lower half of the last group's block: after it, its place in [docs, Ops] plus 1.
  const auto last = w().bounds("group-block:g2");
  ASSERT_TRUE(last);
  const ui::Point low{last->center().x, last->bottom() - 3};
  hold_over("group-header:g1", low);
  const auto lit = sidebar.read(h.app()).drop_hover();
  ASSERT_TRUE(lit);
  EXPECT_EQ(lit->key, "group-block:g2");
  EXPECT_EQ(lit->position, views::sidebar::DropPosition::After);
  w().mouse_up(low);
  ASSERT_TRUE(h.run_until([&] { return !writes().empty(); }));
  EXPECT_EQ(writes(), (std::vector<std::string>{R"(PATCH /api/groups/g1 {"index":2})"}));
  EXPECT_FALSE(sidebar.read(h.app()).drop_hover());

  // Where the block's header or one of its spaces lies under the pointer, those rows take no
  // group: the drop still lands where the block's bar shows.
  const auto shows_order = [&](const std::vector<std::string>& order) {
    return h.run_until_drawn(w(), [&] {
      return stored_w1(h).order == order &&
             (top_of("group-header:g2") < top_of("group-header:g1")) == (order.at(1) == "g2");
    });
  };
  ASSERT_TRUE(shows_order({"d", "g2", "g1"}));
  struct Case {
    const char* over;  // the row of g1's block the pointer rests on
    bool upper;        // on that row's upper edge, else its lower edge
    views::sidebar::DropPosition position;
    const char* write;
    std::vector<std::string> order;  // the host's top-level order after the drop
  };
  // Without g2 the top-level order is [d, g1] either way round.
  const std::vector<Case> cases = {
      {"group-header:g1", true, views::sidebar::DropPosition::Before, R"(PATCH /api/groups/g2 {"index":1})", {"d", "g2", "g1"}},
      {"row.b", false, views::sidebar::DropPosition::After, R"(PATCH /api/groups/g2 {"index":2})", {"d", "g1", "g2"}},
  };
  for (const auto& c : cases) {
    h.host.clear_requests();
    const auto over = w().bounds(c.over);
    ASSERT_TRUE(over) << c.over;
    const ui::Point to{over->center().x, c.upper ? over->top() + 3 : over->bottom() - 3};
    hold_over("group-header:g2", to);
    const auto held = sidebar.read(h.app()).drop_hover();
    ASSERT_TRUE(held) << c.over;
    EXPECT_EQ(held->key, "group-block:g1") << c.over;
    EXPECT_EQ(held->position, c.position) << c.over;
    w().mouse_up(to);
    ASSERT_TRUE(h.run_until([&] { return !writes().empty(); })) << c.over;
    EXPECT_EQ(writes(), (std::vector<std::string>{c.write})) << c.over;
    EXPECT_FALSE(sidebar.read(h.app()).drop_hover()) << c.over;
    ASSERT_TRUE(shows_order(c.order)) << c.over;
  }
}

// A group dropped on the spaces' header becomes the first group; a space dropped there stays put.
TEST_F(SidebarView, AGroupDroppedOnTheSpacesHeaderGoesFirst) {
  const auto writes = [&] {
    std::vector<std::string> out;
    for (const auto& r : h.host.seen_requests())
      if (r.method != "GET") out.push_back(r.method + " " + r.target + " " + r.body);
    return out;
  };
  h.host.clear_requests();
  auto header = w().bounds("section-row-spaces");
  auto from = w().bounds("row.d");
  ASSERT_TRUE(header && from);
  w().drag(from->center(), header->center());
  settle();
  EXPECT_TRUE(writes().empty());

  from = w().bounds("group-header:g2");
  ASSERT_TRUE(from);
  // Held over either half of the header, the group would go before every other: a bar above it.
  w().mouse_move(from->center());
  w().mouse_down(from->center());
  for (const float y : {header->top() + 4, header->bottom() - 4}) {
    w().mouse_move({header->center().x, y}, ui::MouseButton::Left);
    ASSERT_TRUE(h.run_until_drawn(w(), [&] { return static_cast<bool>(sidebar.read(h.app()).drop_hover()); })) << y;
    const auto lit = sidebar.read(h.app()).drop_hover();
    ASSERT_TRUE(lit) << y;
    EXPECT_EQ(lit->position, views::sidebar::DropPosition::Before) << y;
  }
  w().mouse_up({header->center().x, header->bottom() - 4});
  ASSERT_TRUE(h.run_until([&] { return !writes().empty(); }));
  EXPECT_EQ(writes(), (std::vector<std::string>{R"(PATCH /api/groups/g2 {"index":0})"}));
  ASSERT_TRUE(h.run_until([&] { return stored_w1(h).groups.at(0).id == "g2"; }));
  EXPECT_FALSE(sidebar.read(h.app()).drop_hover());
}

// A grouped space being dragged gets a zone at the end of the list that takes it out of its group;
// an ungrouped space or a group gets none.
TEST_F(SidebarView, TheUngroupZoneShowsOnlyForAGroupedSpaceAndTakesItOut) {
  auto press_and_move = [&](const std::string& id) {
    const auto from = w().bounds(id);
    EXPECT_TRUE(from) << id;
    if (!from) return;
    // Along the row, so that no other row's drop target lights up on the way.
    w().mouse_move(from->center());
    w().mouse_down(from->center());
    for (int i = 1; i <= 6; ++i) w().mouse_move({from->center().x + 4.0f * i, from->center().y}, ui::MouseButton::Left);
    EXPECT_TRUE(h.run_until_drawn(w(), [&] { return w().window().has_active_drag(); })) << id;
  };
  for (const char* id : {"row.d", "group-header:g1"}) {
    press_and_move(id);
    ASSERT_TRUE(w().window().has_active_drag()) << id;
    EXPECT_FALSE(w().find("ungroup-zone")) << id;
    const auto at = w().bounds(id);
    w().mouse_up({at->center().x + 24, at->center().y});
    settle();
  }

  press_and_move("row.b");
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return w().find("ungroup-zone").has_value(); }));
  EXPECT_TRUE(w().find_text("Drop here to take it out of its group"));
  const auto zone = w().bounds("ungroup-zone");
  ASSERT_TRUE(zone);
  EXPECT_GT(zone->top(), top_of("group-block:g2"));
  w().mouse_move(zone->center(), ui::MouseButton::Left);
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return static_cast<bool>(sidebar.read(h.app()).drop_hover()); }));
  ASSERT_TRUE(sidebar.read(h.app()).drop_hover());
  EXPECT_EQ(sidebar.read(h.app()).drop_hover()->key, "ungroup");
  (void)w().save_png(VASDEL_BINARY_DIR "/views-sidebar-ungroup-zone.png");
  w().mouse_up(zone->center());
  ASSERT_TRUE(h.run_until([&] {
    const auto l = stored_w1(h);
    return std::ranges::any_of(l.ungrouped, [](const auto& sp) { return sp.id == "b"; });
  }));
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return !w().find("ungroup-zone"); }));
}

TEST_F(SidebarView, ADragReleasedOutsideTheRowsLeavesNoDropTargetLit) {
  struct Case {
    const char* name;
    ui::Point release;  // reached with no move in between: the rows hear no move away
  };
  const std::vector<Case> cases = {
      {"on the empty tail under the list", {132, 520}},
      {"outside the window", {400, 300}},
      {"on the header", {132, 20}},
  };
  for (const auto& c : cases) {
    const auto from = w().bounds("row.d");
    const auto over = w().bounds("row.a");
    ASSERT_TRUE(from && over) << c.name;
    const ui::Point start = from->center();
    const ui::Point lit{over->center().x, over->top() + 4};
    w().mouse_move(start);
    w().mouse_down(start);
    for (int i = 1; i <= 6; ++i) {
      const float t = static_cast<float>(i) / 6;
      w().mouse_move({start.x + (lit.x - start.x) * t, start.y + (lit.y - start.y) * t}, ui::MouseButton::Left);
    }
    ASSERT_TRUE(sidebar.read(h.app()).drop_hover()) << c.name;
    EXPECT_EQ(sidebar.read(h.app()).drop_hover()->key, "space:a") << c.name;
    w().mouse_up(c.release);
    settle();
    EXPECT_FALSE(w().window().has_active_drag()) << c.name;
    EXPECT_FALSE(sidebar.read(h.app()).drop_hover()) << c.name;
  }
  // Nothing moved on the host.
  EXPECT_EQ(stored_w1(h).ungrouped.size(), 1u);
  EXPECT_EQ(stored_w1(h).groups.at(0).spaces.size(), 2u);
  (void)w().save_png(VASDEL_BINARY_DIR "/views-sidebar-drag-released-outside.png");
}

// A rename closes its prompt and sends the text as typed; until the host answers the rows keep
// their name, and a refusal becomes one notice under the rename's own title while the refused
// name never shows.
TEST_F(SidebarView, ARenameWaitsForTheHostAndARefusalIsANoticeUnderItsTitle) {
  struct Case {
    const char* name;
    const char* row;    // right-clicked for its "Rename…"
    const char* route;  // the host path that takes the new name
    const char* path;
    test_support::Response answer;
    const char* notice;
    const char* old_name;
  };
  const std::vector<Case> cases = {
      {"space refused", "row.d", "/api/spaces/{id}", "/api/spaces/d", test_support::Response::error(409, "that name is taken"),
       "Space name not saved: that name is taken", "docs"},
      {"space, host broke", "row.d", "/api/spaces/{id}", "/api/spaces/d", test_support::Response::error(500, "boom"),
       "Space name not saved: the host ran into an error (boom).", "docs"},
      {"group refused", "group-header:g1", "/api/groups/{id}", "/api/groups/g1",
       test_support::Response::error(409, "that name is taken"), "Group name not saved: that name is taken", "Product"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The host keeps the answer back until the test has seen the rows renamed, and answers the
    // sidebar's other requests meanwhile: a route that waited on the host's one thread would hold
    // them too, and the step the test waits for would then hold a refresh it never sees answered.
    struct Gate {
      std::mutex m;
      std::vector<std::string> seen;
    };
    auto gate = std::make_shared<Gate>();
    h.host.route("PATCH", c.route, [answer = c.answer, gate](const test_support::Request& r) {
      std::lock_guard lock(gate->m);
      gate->seen.push_back(r.method + " " + r.path + " " + r.body);
      auto held = answer;
      held.held = true;
      return held;
    });
    const auto notices = [&] {
      std::size_t n = 0;
      for (const auto& shown : root->read(h.app()).notifications()) n += shown.message == c.notice;
      return n;
    };
    const auto notices_before = notices();
    const auto workspaces = state::changes::current_count(state::changes::ChangeTopic::workspaces);
    auto b = w().bounds(c.row);
    ASSERT_TRUE(b);
    views_test::let_menu_dismissal_pass(h.app());
    w().click(b->center(), ui::MouseButton::Right);
    ASSERT_TRUE(h.run_until_drawn(w(), [&] { return menu_open(); }));
    auto entry = w().find_text("Rename\u2026");
    ASSERT_TRUE(entry);
    w().click(entry->bounds.center());
    settle();
    w().type("  handbook ");
    ASSERT_TRUE(w().key("enter"));
    ASSERT_TRUE(h.run_until([&] {
      std::lock_guard lock(gate->m);
      return gate->seen.size() == 1;
    }));
    h.begin_step();  // the rename's call is held: what shows before its answer is what is looked at
    settle();
    EXPECT_FALSE(w().find("prompt-input"));
    EXPECT_FALSE(w().find_text("handbook"));
    EXPECT_TRUE(w().find_text(c.old_name));
    {
      std::lock_guard lock(gate->m);
      EXPECT_EQ(gate->seen.at(0), std::string("PATCH ") + c.path + R"( {"name":"  handbook "})");
    }
    EXPECT_EQ(h.host.release_held(), 1u);
    ASSERT_TRUE(h.run_until([&] { return notices() == notices_before + 1; }));
    w().draw();
    EXPECT_FALSE(w().find_text("handbook"));
    ASSERT_TRUE(h.run_until_drawn(w(), [&] { return w().find_text(c.old_name).has_value(); }));
    EXPECT_EQ(state::changes::current_count(state::changes::ChangeTopic::workspaces), workspaces + 1);
  }
}

// A name the host took is shown at once on the group or space with that id, trimmed, and the
// sidebar redraws by itself; a blank name changes nothing, and a workspace is never renamed by it.
TEST_F(SidebarView, ARenameTakenIsShownTrimmedAndABlankOneChangesNothing) {
  const auto rename = [&](const char* id, const char* name) {
    sidebar.update(h.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) { s.apply_rename(id, name, cx); });
  };
  rename("d", "   ");
  w().draw_if_dirty();
  EXPECT_TRUE(w().find_text("docs"));
  rename("d", "  handbook ");
  EXPECT_TRUE(h.run_until([&] {
    w().draw_if_dirty();
    return w().find_text("handbook").has_value() && !w().find_text("docs").has_value();
  }));
  rename("g1", "Platform");
  EXPECT_TRUE(h.run_until([&] {
    w().draw_if_dirty();
    return w().find_text("Platform").has_value();
  }));
  rename("w1", "Elsewhere");
  EXPECT_EQ(sidebar.read(h.app()).workspaces().front().name, "Acme");
}

// A repository whose worktrees are listed under it shows its own checkout as a branch row first:
// the tabs that run there sit under that row, which folds them; the worktrees follow.
TEST(SidebarBranchRow, ARepositoryListsItsCheckoutsTabsUnderItsBranchRowBeforeItsWorktrees) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(R"({
    "workspaces": [{"id": "w1", "name": "Acme", "spaceCount": 1}],
    "spaces": {"w1": {"groups": [], "order": ["r"], "ungrouped": [
      {"id": "r", "kind": "folder", "name": "api", "path": "/src/api", "tabCount": 2, "customIcon": false,
       "agents": {"working": 1, "idle": 0, "blocked": 0},
       "git": {"branch": "main", "repoName": "api", "isRoot": true, "linkedWorktree": false},
       "tabs": [{"id": "t1", "spaceId": "r", "number": 1, "label": "build", "layout": {"kind": "pane", "paneId": "p1"},
                 "panes": [{"id": "p1", "number": 1, "label": "build", "activity": "working", "tool": "x"}]},
                {"id": "t2", "spaceId": "r", "number": 2, "label": "shell", "layout": {"kind": "pane", "paneId": "p2"},
                 "panes": [{"id": "p2", "number": 1, "label": "shell"}]}],
       "children": [
         {"id": "r-fix", "kind": "worktree", "name": "fix", "path": "/src/api-fix", "tabCount": 0, "customIcon": false,
          "agents": {"working": 0, "idle": 0, "blocked": 0}, "children": [],
          "git": {"branch": "fix/login", "repoName": "api", "isRoot": false, "linkedWorktree": true}}]}]}}})"));
  auto sidebar = h.app().new_view<Sidebar>([&](ui::Context<Sidebar>& cx) {
    return Sidebar(views::host_api(h.app()), std::string("w1"), false, cx);
  });
  auto w = h.t.open_any({264, 640}, [&](ui::Window&, ui::App& app) {
    return ui::AnyView(app.new_view<Frame>([&](ui::Context<Frame>&) { return Frame(sidebar); }));
  });
  ASSERT_TRUE(h.run_until([&] { w.draw(); return w.find("branch.r").has_value(); }));
  const auto top = [&](const char* id) {
    const auto b = w.bounds(id);
    EXPECT_TRUE(b) << id;
    return b ? b->top() : -1.0f;
  };
  EXPECT_LT(top("row.r"), top("branch.r"));
  EXPECT_LT(top("branch.r"), top("tab.t1"));
  EXPECT_LT(top("tab.t2"), top("row.r-fix"));
  EXPECT_TRUE(w.find_text("main"));
  (void)w.save_png(VASDEL_BINARY_DIR "/views-sidebar-branch-row.png");

  // Its click folds its tabs away under "branch.<id>" and leaves the worktrees; the marker counts
  // the working agent it hides. A second click brings them back.
  ASSERT_TRUE(w.click("branch.r"));
  ASSERT_TRUE(h.run_until([&] { w.draw(); return !w.find("tab.t1").has_value(); }));
  EXPECT_TRUE(sidebar.read(h.app()).is_collapsed("branch.r"));
  EXPECT_FALSE(w.find("tab.t2"));
  EXPECT_TRUE(w.find("row.r-fix"));
  const auto branch = w.bounds("branch.r");
  ASSERT_TRUE(branch);
  bool marked = false;
  for (const auto& e : w.all())
    marked = marked || (e.id.starts_with("agent-marker-") && e.bounds.top() >= branch->top() &&
                        e.bounds.bottom() <= branch->bottom());
  EXPECT_TRUE(marked);
  // While hovered the row makes room for its "+": the marker moves to 28 from the row's right end
  // instead of lying under the button.
  auto marker_right = [&] {
    for (const auto& e : w.all())
      if (e.id.starts_with("agent-marker-") && e.bounds.top() >= branch->top() && e.bounds.bottom() <= branch->bottom())
        return e.bounds.right();
    return -1.0f;
  };
  w.mouse_move({branch->left() + 30, branch->center().y});
  EXPECT_TRUE(h.run_until([&] { w.draw(); return std::abs(marker_right() - (branch->right() - 28)) < 0.5f; }))
      << marker_right() << " in a row ending at " << branch->right();
  const auto plus = w.bounds("create-in-branch.r");
  ASSERT_TRUE(plus);
  EXPECT_LE(marker_right(), plus->left());
  w.mouse_move({5, 630});
  w.draw();
  (void)w.save_png(VASDEL_BINARY_DIR "/views-sidebar-branch-row-folded.png");
  ASSERT_TRUE(w.click("branch.r"));
  ASSERT_TRUE(h.run_until([&] { w.draw(); return w.find("tab.t1").has_value(); }));
  EXPECT_FALSE(sidebar.read(h.app()).is_collapsed("branch.r"));
}

}  // namespace

namespace {

// A branch leaf at the sidebar's width, drawn alone: the bounds of its name and its branch texts.
struct NameAndBranch {
  ui::Bounds row, name, branch;
};
std::optional<NameAndBranch> draw_branch_leaf(const std::string& name, const std::string& branch) {
  views_test::ViewHarness h;
  const std::string seed = R"({"workspaces": [{"id": "w1", "name": "Acme", "spaceCount": 1}],
    "spaces": {"w1": {"groups": [], "order": ["m"], "ungrouped": [
      {"id": "m", "kind": "folder", "name": ")" + name + R"(", "path": "/src/m", "tabCount": 0, "customIcon": false,
       "agents": {"working": 0, "idle": 0, "blocked": 0}, "children": [],
       "git": {"branch": ")" + branch + R"(", "repoName": "m", "isRoot": true, "linkedWorktree": false}}]}}})";
  EXPECT_TRUE(h.host.seed(seed));
  auto sidebar = h.app().new_view<Sidebar>([&](ui::Context<Sidebar>& cx) {
    return Sidebar(views::host_api(h.app()), std::string("w1"), false, cx);
  });
  auto w = h.t.open_any({264, 640}, [&](ui::Window&, ui::App& app) {
    return ui::AnyView(app.new_view<Frame>([&](ui::Context<Frame>&) { return Frame(sidebar); }));
  });
  if (!h.run_until([&] { w.draw(); return w.find("row.m").has_value(); })) return std::nullopt;
  const auto row = w.bounds("row.m");
  const auto name_text = w.find_text(name);
  const auto branch_text = w.find_text(branch);
  if (!row || !name_text || !branch_text) return std::nullopt;
  return NameAndBranch{*row, name_text->bounds, branch_text->bounds};
}

}  // namespace

// Name and branch share the row: the branch gives way first, so the name keeps its room (a long
// branch once took the whole row and cut the name to its first letter), and the branch still
// shows beside it, inside the row.
TEST(SidebarSpaceRow, ANameKeepsItsRoomBesideALongBranch) {
  struct Case {
    const char* name;
    const char* branch;
    bool branch_shows;  // a name longer than the row leaves the branch no room at all
  };
  const std::vector<Case> cases = {
      {"web", "feature/usage-limits-dashboard-and-billing-exports", true},
      {"webhooks-service", "feature/usage-limits-dashboard-and-billing-exports", true},
      {"webhooks-service-with-a-name-longer-than-the-row-itself", "feature/usage-limits", false},
  };
  for (const auto& c : cases) {
    const auto wide = draw_branch_leaf(c.name, "x");
    const auto drawn = draw_branch_leaf(c.name, c.branch);
    ASSERT_TRUE(wide && drawn) << c.name;
    const float natural = wide->name.size.width;
    const float name = drawn->name.size.width, branch = drawn->branch.size.width;
    // A short name stays whole; a longer one keeps more room than the branch.
    EXPECT_GE(name + 0.5f, std::min(natural, drawn->row.size.width / 3)) << c.name;
    if (natural > branch) {
      EXPECT_GT(name, branch) << c.name;
    }
    EXPECT_EQ(branch > 0.5f, c.branch_shows) << c.name << ": " << branch;
    EXPECT_LE(drawn->branch.right(), drawn->row.right()) << c.name;
    EXPECT_LE(drawn->name.right(), drawn->branch.left()) << c.name;
  }
}

}  // namespace spaces_view_test
