// The spaces tab over every workspace: loading rows before the first answer, a folded section
// that keeps the space shown, the tail that takes a workspace dropped last, and a workspace
// header's right-click menu.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "views/page_location.hpp"
#include "views/sidebar/sidebar.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder

namespace {

using test_support::Request;
using test_support::Response;
using views::sidebar::Sidebar;

std::string space(const char* id, const char* tabs = "") {
  return std::string(R"({"id": ")") + id + R"(", "kind": "folder", "name": ")" + id + R"(", "path": "/src/)" + id +
         R"(", "tabCount": 0, "customIcon": false, "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0},
         "tabs": [)" + tabs + "]}";
}

const std::string kSeed = R"({"workspaces": [{"id": "w1", "name": "Main", "spaceCount": 2},
    {"id": "w2", "name": "Side", "spaceCount": 1, "icon": "/api/workspaces/w2/icon"}, {"id": "w3", "name": "Lab", "spaceCount": 1}],
  "spaces": {"w1": {"groups": [], "order": [], "ungrouped": [)" + space("s1") + ", " + space("s1b") + R"(]},
             "w2": {"groups": [], "order": [], "ungrouped": [)" + space("s2") + R"(]},
             "w3": {"groups": [], "order": [], "ungrouped": [)" + space("s3") + "]}}}";

struct AllWorkspaces {
  explicit AllWorkspaces(views_test::ViewHarness& h) : h(h) {
    auto opened = h.open<Sidebar>(
        [&](ui::Context<Sidebar>& cx) { return Sidebar(views::host_api(h.app()), std::nullopt, true, cx); }, {264, 640});
    window.emplace(opened.first);
    view = opened.second;
  }
  bool shows(const std::string& id) {
    return h.run_until_shown(*window, id);
  }
  bool hides(const std::string& id) {
    return h.run_until([&] {
      window->draw();
      return !window->find(id).has_value();
    });
  }
  std::vector<std::string> writes() const {
    std::vector<std::string> out;
    for (const auto& r : h.host.seen_requests())
      if (r.method != "GET") out.push_back(r.method + " " + r.target + " " + r.body);
    return out;
  }

  views_test::ViewHarness& h;
  std::optional<ui::harness::TestWindow> window;
  ui::View<Sidebar> view;
};

TEST(SidebarAllWorkspacesLists, FourLoadingRowsStandInForTheListsUntilTheyAnswer) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(kSeed));
  // The spaces answer only once the test lets them.
  auto released = std::make_shared<std::atomic<bool>>(false);
  h.host.route("GET", "/api/spaces", [released](const Request&) {
    Response spaces = Response::json(R"({"groups": [], "order": [], "ungrouped": [)" + space("s1") + "]}");
    spaces.held = !released->load();
    return spaces;
  });
  AllWorkspaces s(h);
  ASSERT_TRUE(s.shows("spaces-loading"));
  // Four rows, the first at the top level and the others one level (12) in; their bars take
  // 46, 62, 50 and 70 hundredths of what the row leaves them.
  const float fractions[] = {0.46f, 0.62f, 0.50f, 0.70f};
  std::optional<float> first_left;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const auto row = s.window->bounds("spaces-loading-" + std::to_string(i));
    const auto bar = s.window->bounds("spaces-loading-bar-" + std::to_string(i));
    ASSERT_TRUE(row && bar);
    EXPECT_FLOAT_EQ(row->size.height, 28);
    EXPECT_FLOAT_EQ(bar->size.height, 13);
    EXPECT_NEAR(bar->size.width, fractions[i] * (row->right() - bar->left()), 0.5);
    if (!first_left) first_left = bar->left();
    else EXPECT_FLOAT_EQ(bar->left(), *first_left + 12);
  }
  EXPECT_FALSE(s.window->find_text("Server unreachable."));
  (void)s.window->save_png(VASDEL_BINARY_DIR "/views-sidebar-all-workspaces-loading.png");
  released->store(true);
  // The loading rows show as soon as the list is asked for, which can be before the request
  // reaches the host: one that came before is let go, one that comes now is answered at once.
  ASSERT_TRUE(h.run_until([&] {
    (void)h.host.release_held();
    s.window->draw();
    return s.window->find("row.s1").has_value();
  }));
  EXPECT_FALSE(s.window->find("spaces-loading"));
}

TEST(SidebarAllWorkspacesLists, AFailedFirstLoadSaysSoInPlaceOfTheLoadingRows) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(kSeed));
  h.host.route("GET", "/api/workspaces", [](const Request&) { return Response::error(503, "starting"); });
  AllWorkspaces s(h);
  ASSERT_TRUE(h.run_until([&] {
    s.window->draw();
    return s.window->find_text("Could not load the workspaces: the host ran into an error (starting).").has_value();
  }));
  EXPECT_FALSE(s.window->find_text("Server unreachable."));
  EXPECT_FALSE(s.window->find("spaces-loading"));
}

TEST(SidebarAllWorkspacesLists, AFoldedSectionKeepsTheSpaceShown) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(kSeed));
  AllWorkspaces s(h);
  ASSERT_TRUE(s.shows("row.s3"));
  s.view.update(h.app(), [](Sidebar& sb, ui::Context<Sidebar>& cx) {
    sb.set_shown_location(views::page_location::Space{"s1"}, cx);
  });
  // The workspace folded: its space shown stays, its other space goes; the other workspaces stay open.
  ASSERT_TRUE(s.window->click("section.workspace.w1"));
  ASSERT_TRUE(s.hides("row.s1b"));
  EXPECT_TRUE(s.window->find("row.s1"));
  EXPECT_TRUE(s.window->find("row.s2"));
  // The kept row hangs under the folded header as the open rows do.
  EXPECT_FLOAT_EQ(s.window->bounds("row.s1")->left(), s.window->bounds("row.s2")->left());
  // It is still a top-level space: its menu moves it to a group.
  s.window->click(s.window->bounds("row.s1")->center(), ui::MouseButton::Right);
  ASSERT_TRUE(s.shows("menu-row-Move to group\u2026"));
  ASSERT_TRUE(s.window->key("escape"));
  ASSERT_TRUE(s.hides("menu-row-Move to group\u2026"));
  ASSERT_TRUE(s.window->click("section.workspace.w1"));
  ASSERT_TRUE(s.shows("row.s1b"));

  // The whole spaces section folded: only the space shown, under the section's title.
  s.view.update(h.app(), [](Sidebar& sb, ui::Context<Sidebar>& cx) { sb.toggle_collapse_key("section.spaces", cx); });
  ASSERT_TRUE(s.hides("row.s2"));
  EXPECT_TRUE(s.window->find("row.s1"));
  EXPECT_FALSE(s.window->find("row.s1b"));
  EXPECT_FALSE(s.window->find("row-section.workspace.w1"));
}

// Two workspaces may bear one name: each folds on its own, the other's spaces staying shown.
TEST(SidebarAllWorkspacesLists, WorkspacesOfOneNameFoldApart) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(R"({"workspaces": [{"id": "w1", "name": "Main", "spaceCount": 2},
      {"id": "w2", "name": "Main", "spaceCount": 1}],
    "spaces": {"w1": {"groups": [], "order": [], "ungrouped": [)" + space("s1") + ", " + space("s1b") + R"(]},
               "w2": {"groups": [], "order": [], "ungrouped": [)" + space("s2") + "]}}}"));
  AllWorkspaces s(h);
  ASSERT_TRUE(s.shows("row.s2"));
  ASSERT_TRUE(s.shows("row.s1b"));
  ASSERT_TRUE(s.window->click("section.workspace.w1"));
  ASSERT_TRUE(s.hides("row.s1b"));
  EXPECT_TRUE(s.window->find("row.s2"));
  ASSERT_TRUE(s.window->click("section.workspace.w2"));
  ASSERT_TRUE(s.hides("row.s2"));
  ASSERT_TRUE(s.window->click("section.workspace.w1"));
  ASSERT_TRUE(s.shows("row.s1b"));
  EXPECT_FALSE(s.window->find("row.s2"));
  // A folded workspace that keeps no space still shows its header, the one way to unfold it.
  ASSERT_TRUE(s.window->click("section.workspace.w2"));
  ASSERT_TRUE(s.shows("row.s2"));
}

TEST(SidebarAllWorkspacesLists, EachWorkspaceStandsApartAsASectionOfItsOwn) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(kSeed));
  AllWorkspaces s(h);
  ASSERT_TRUE(s.shows("row.s3"));
  const float rem = s.window->window().rem_size();
  auto top = [&](const std::string& id) { return s.window->bounds(id)->top(); };
  auto bottom = [&](const std::string& id) { return s.window->bounds(id)->bottom(); };
  for (const char* id : {"workspace-frame:w1", "row-section.workspace.w1", "row.s1", "row.s1b", "row-section.workspace.w2",
                         "row.s2", "row-section.workspace.w3"})
    ASSERT_TRUE(s.window->bounds(id)) << id;
  // A quarter rem above the first section, 2 px above every later one, 2 px plus a quarter rem
  // between a header and its rows; the rows themselves stay a pixel apart.
  EXPECT_FLOAT_EQ(top("row-section.workspace.w1") - top("workspace-frame:w1"), 0.25f * rem);
  EXPECT_FLOAT_EQ(top("row.s1") - bottom("row-section.workspace.w1"), 2 + 0.25f * rem);
  EXPECT_FLOAT_EQ(top("row.s1b") - bottom("row.s1"), 1);
  EXPECT_FLOAT_EQ(top("row-section.workspace.w2") - bottom("row.s1b"), 1 + 2);
  EXPECT_FLOAT_EQ(top("row.s2") - bottom("row-section.workspace.w2"), 2 + 0.25f * rem);
  // The rows hang under their header, indented as a tree's children are.
  auto left = [&](const std::string& id) { return s.window->bounds(id)->left(); };
  EXPECT_FLOAT_EQ(left("row.s1") - left("row-section.workspace.w1"), 15 + 12);
  EXPECT_FLOAT_EQ(left("row.s2"), left("row.s1"));
  (void)s.window->save_png(VASDEL_BINARY_DIR "/views-sidebar-all-workspaces-sections.png");

  // A folded section with nothing kept is its header alone: the next section follows it at the
  // later sections' step.
  ASSERT_TRUE(s.window->click("section.workspace.w2"));
  ASSERT_TRUE(s.hides("row.s2"));
  EXPECT_FLOAT_EQ(top("row-section.workspace.w3") - bottom("row-section.workspace.w2"), 1 + 2);
}

TEST(SidebarAllWorkspacesLists, AWorkspaceDroppedBelowTheListsGoesLast) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(kSeed));
  AllWorkspaces s(h);
  ASSERT_TRUE(s.shows("row.s3"));
  const auto from = s.window->bounds("section.workspace.w1");
  const auto tail = s.window->bounds("spaces-tail");
  ASSERT_TRUE(from && tail);
  ASSERT_GT(tail->size.height, 10);
  const ui::Point onto{tail->center().x, tail->top() + 8};
  s.window->mouse_move(from->center());
  s.window->mouse_down(from->center());
  for (int i = 1; i <= 12; ++i)
    s.window->mouse_move({from->center().x, from->center().y + (onto.y - from->center().y) * float(i) / 12},
                         ui::MouseButton::Left);
  s.window->draw();
  // Over the tail, it is the target, before its top edge.
  const auto& hover = s.view.read(h.app()).drop_hover();
  ASSERT_TRUE(hover);
  EXPECT_EQ(hover->key, "workspace-tail");
  EXPECT_EQ(hover->position, views::sidebar::DropPosition::Before);
  s.window->mouse_up(onto);
  ASSERT_TRUE(h.run_until([&] { return s.writes().size() == 1; }));
  EXPECT_EQ(s.writes().back(), R"(PATCH /api/workspaces/w1 {"index":2})");
  ASSERT_TRUE(h.run_until([&] {
    std::vector<std::string> ids;
    for (const auto& w : s.view.read(h.app()).workspaces()) ids.push_back(w.id);
    return ids == std::vector<std::string>{"w2", "w3", "w1"};
  }));
  EXPECT_FALSE(s.view.read(h.app()).drop_hover());
}

// A space dragged over a workspace's header lights it as the place to go into, its own
// workspace's header as well as another's; a workspace dragged over another's header takes the
// half under the pointer.
TEST(SidebarAllWorkspacesLists, AWorkspaceHeaderTakesWhatIsDraggedOverIt) {
  struct Case {
    const char* dragged;
    const char* onto;
    bool upper;  // the header's upper half, else its lower half
    views::sidebar::DropHover hover;
  };
  using views::sidebar::DropPosition;
  const Case cases[] = {
      {"row.s1", "row-section.workspace.w1", true, {"workspace:w1", DropPosition::Into}},
      {"row.s1", "row-section.workspace.w2", false, {"workspace:w2", DropPosition::Into}},
      {"section.workspace.w1", "row-section.workspace.w3", true, {"workspace:w3", DropPosition::Before}},
      {"section.workspace.w1", "row-section.workspace.w3", false, {"workspace:w3", DropPosition::After}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.dragged) + " onto " + c.onto);
    views_test::ViewHarness h;
    ASSERT_TRUE(h.host.seed(kSeed));
    AllWorkspaces s(h);
    ASSERT_TRUE(s.shows("row.s3"));
    const auto from = s.window->bounds(c.dragged);
    const auto onto = s.window->bounds(c.onto);
    ASSERT_TRUE(from && onto);
    const ui::Point to{onto->center().x, c.upper ? onto->top() + 3 : onto->bottom() - 3};
    s.window->mouse_move(from->center());
    s.window->mouse_down(from->center());
    for (int i = 1; i <= 12; ++i) {
      const float t = float(i) / 12;
      s.window->mouse_move({from->center().x + (to.x - from->center().x) * t, from->center().y + (to.y - from->center().y) * t},
                           ui::MouseButton::Left);
    }
    s.window->draw();
    EXPECT_EQ(s.view.read(h.app()).drop_hover(), std::optional<views::sidebar::DropHover>(c.hover));
    s.window->mouse_up(to);
  }
}

// A space or a group dropped on a row, group header or group block of another workspace moves to
// that workspace wherever it lands on the target; on a row of its own workspace the row decides.
TEST(SidebarAllWorkspacesLists, ARowDroppedInAnotherWorkspaceMovesThere) {
  const std::string seed = R"({"workspaces": [{"id": "w1", "name": "Main", "spaceCount": 2},
      {"id": "w2", "name": "Side", "spaceCount": 2}],
    "spaces": {"w1": {"groups": [{"id": "gA", "name": "Alpha", "spaces": [)" + space("sa") + R"(]}], "order": [],
                      "ungrouped": [)" + space("s1") + R"(]},
               "w2": {"groups": [{"id": "gB", "name": "Beta", "spaces": [)" + space("sb") + R"(]}], "order": [],
                      "ungrouped": [)" + space("s2") + "]}}}";
  struct Case {
    const char* dragged;
    const char* onto;
    bool upper;  // the target's upper edge, else its lower edge
    const char* write;
  };
  const std::vector<Case> cases = {
      {"row.s1", "row.s2", true, R"(POST /api/spaces/s1/group {"workspaceId":"w2"})"},
      {"row.s1", "group-header:gB", false, R"(POST /api/spaces/s1/group {"workspaceId":"w2"})"},
      {"group-header:gA", "group-block:gB", false, R"(PATCH /api/groups/gA {"workspaceId":"w2"})"},
      {"row.s1", "row.sa", true, R"(POST /api/spaces/s1/group {"groupId":"gA","index":0})"},
      // On its own workspace's group header: the upper half places the space just before the
      // group, the lower half puts it into the group.
      {"row.s1", "group-header:gA", false, R"(POST /api/spaces/s1/group {"groupId":"gA"})"},
      {"row.s1", "group-header:gA", true, R"(POST /api/spaces/s1/group {"groupId":null,"index":0})"},
  };
  for (const auto& c : cases) {
    views_test::ViewHarness h;
    ASSERT_TRUE(h.host.seed(seed));
    AllWorkspaces s(h);
    ASSERT_TRUE(s.shows("row.s2")) << c.onto;
    const auto from = s.window->bounds(c.dragged);
    const auto onto = s.window->bounds(c.onto);
    ASSERT_TRUE(from && onto) << c.onto;
    const ui::Point to{onto->center().x, c.upper ? onto->top() + 3 : onto->bottom() - 3};
    s.window->mouse_move(from->center());
    s.window->mouse_down(from->center());
    for (int i = 1; i <= 12; ++i) {
      const float t = float(i) / 12;
      s.window->mouse_move({from->center().x + (to.x - from->center().x) * t, from->center().y + (to.y - from->center().y) * t},
                           ui::MouseButton::Left);
    }
    s.window->draw();
    ASSERT_TRUE(s.view.read(h.app()).drop_hover()) << c.onto;
    s.window->mouse_up(to);
    ASSERT_TRUE(h.run_until([&] { return !s.writes().empty(); })) << c.onto;
    EXPECT_EQ(s.writes(), std::vector<std::string>{c.write}) << c.onto;
    EXPECT_FALSE(s.view.read(h.app()).drop_hover()) << c.onto;
  }
}

TEST(SidebarAllWorkspacesLists, AWorkspaceHeadersMenuOffersWhatItsPlusDoesAndItsIcon) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(kSeed));
  AllWorkspaces s(h);
  ASSERT_TRUE(s.shows("row.s3"));
  struct Case {
    const char* workspace;
    bool reset;  // only a workspace with an icon of its own offers to reset it
  };
  for (const auto& c : {Case{"w1", false}, Case{"w2", true}}) {
    SCOPED_TRACE(c.workspace);
    const auto header = s.window->bounds(std::string("row-section.workspace.") + c.workspace);
    ASSERT_TRUE(header);
    s.window->click(header->center(), ui::MouseButton::Right);
    ASSERT_TRUE(s.shows("menu-row-New space"));
    EXPECT_TRUE(s.window->find(std::string("context-menu-row-section.workspace.") + c.workspace)) << "the kit's menu";
    for (const char* entry : {"menu-row-Choose folder\u2026", "menu-row-New group\u2026", "menu-row-Change icon\u2026"})
      EXPECT_TRUE(s.window->find(entry)) << entry;
    EXPECT_EQ(s.window->find("menu-row-Reset icon").has_value(), c.reset);
    // The menu folded nothing.
    EXPECT_FALSE(s.view.read(h.app()).is_collapsed(std::string("section.workspace.") + c.workspace));
    if (!c.reset) {
      (void)s.window->key("escape");
      ASSERT_TRUE(s.hides("menu-row-New space"));
      continue;
    }
    ASSERT_TRUE(s.window->click("menu-row-Reset icon"));
    ASSERT_TRUE(h.run_until([&] { return !s.writes().empty(); }));
    EXPECT_EQ(s.writes().back(), "DELETE /api/workspaces/w2/icon ");
  }
}

// A worktree can be listed twice (under its group and beside it): the look-up takes the first.
TEST(SidebarSpaceVisitors, FindKeepsTheFirstSpaceOfAnIdAndPathsKeepTheOrder) {
  records::SpaceSummary first, other, second;
  first.id = "wt", first.name = "first", first.path = "/a";
  other.id = "x", other.name = "other", other.path = "/b";
  second.id = "wt", second.name = "second", second.path = "/c";
  std::optional<records::SpaceSummary> slot;
  const auto find = views::sidebar::Sidebar::find_space_visitor("wt", slot);
  std::vector<bool> go_on;
  for (const auto* s : {&first, &other, &second}) go_on.push_back(find(*s));
  ASSERT_TRUE(slot.has_value());
  EXPECT_EQ(slot->name, "first");
  EXPECT_EQ(go_on, (std::vector<bool>{false, false, false}));

  std::optional<records::SpaceSummary> none;
  EXPECT_TRUE(views::sidebar::Sidebar::find_space_visitor("wt", none)(other));
  EXPECT_FALSE(none.has_value());

  std::vector<std::string> paths;
  const auto collect = views::sidebar::Sidebar::collect_space_paths(paths);
  for (const auto* s : {&first, &other, &second}) EXPECT_TRUE(collect(*s));
  EXPECT_EQ(paths, (std::vector<std::string>{"/a", "/b", "/c"}));
}

}  // namespace
