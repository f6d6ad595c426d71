#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>

#include "views_sidebar/sidebar_listener.hpp"
#include "api/client_close_tab.hpp"
#include "json/json.hpp"
#include "remote/connection.hpp"
#include "state/changes/changes.hpp"
#include "ui/kit/root.hpp"
#include "theme/theme.hpp"
#include "views/blocks/look.hpp"
#include "views/menu/page_link.hpp"
#include "records/unreadable.hpp"
#include "views/sidebar/detail/drag_ghost.hpp"
#include "views/sidebar/detail/host_lists.hpp"
#include "views/root/navigation/sidebar_issues.hpp"
#include "views/sidebar/sidebar.hpp"
#include "support/wait.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder

core::Receiver<records::ClosedEntry>& closed_entries_for_tests();

namespace sidebar_test {

namespace {

using test_support::Request;
using test_support::Response;
using views::sidebar::Sidebar;

constexpr const char* kSeed = R"({
  "workspaces": [{"id": "w1", "name": "Main", "spaceCount": 4}, {"id": "w2", "name": "Side", "spaceCount": 0}],
  "spaces": {"w1": {
    "groups": [
      {"id": "g1", "name": "Product", "spaces": [
        {"id": "a", "kind": "folder", "name": "api", "path": "/src/api", "tabCount": 1, "customIcon": false, "children": [],
         "agents": {"working": 0, "idle": 0, "blocked": 0},
         "tabs": [{"id": "t1", "spaceId": "a", "number": 1, "label": "build", "panes": [],
                   "layout": {"kind": "pane", "paneId": "p1"}}]},
        {"id": "b", "kind": "folder", "name": "web", "path": "/src/web", "tabCount": 0, "customIcon": false, "children": [],
         "agents": {"working": 0, "idle": 0, "blocked": 0}}]},
      {"id": "g2", "name": "Ops", "spaces": [
        {"id": "c", "kind": "folder", "name": "infra", "path": "/src/infra", "tabCount": 0, "customIcon": false, "children": [],
         "agents": {"working": 0, "idle": 0, "blocked": 0}}]}],
    "ungrouped": [
      {"id": "d", "kind": "folder", "name": "docs", "path": "/src/docs", "tabCount": 0, "customIcon": false, "children": [],
       "agents": {"working": 0, "idle": 0, "blocked": 0}}],
    "order": ["g1", "g2", "d"]},
   "w2": {"groups": [], "ungrouped": [], "order": []}}})";

// The host's side of the sidebar's changes, over the "spaces" collection of workspace w1.
class SpacesHost {
 public:
  explicit SpacesHost(test_support::FakeHost& host) : host_(host) {
    host.route("POST", "/api/spaces/{id}/group", [this](const Request& r) {
      return edit([&](records::SpaceListing& l) {
        auto body = json::parse(r.body);
        auto space = take(l, r.params.at("id"));
        if (!space) return Response::error(404, "no such space");
        const json::Value* group = body->find("groupId");
        if (!group || !group->is_string()) {
          l.ungrouped.push_back(std::move(*space));
          return Response::empty();
        }
        for (auto& g : l.groups)
          if (g.id == group->as_string()) {
            const json::Value* index = body->find("index");
            const auto at = index ? std::min<std::size_t>(index->as_unsigned(), g.spaces.size()) : g.spaces.size();
            g.spaces.insert(g.spaces.begin() + static_cast<std::ptrdiff_t>(at), std::move(*space));
            return Response::empty();
          }
        return Response::error(404, "no such group");
      });
    });
    host.route("POST", "/api/spaces/{id}/position", [this](const Request& r) {
      return edit([&](records::SpaceListing& l) {
        const auto index = json::parse(r.body)->find("index")->as_unsigned();
        for (auto* list : lists(l)) {
          auto it = std::find_if(list->begin(), list->end(), [&](const auto& s) { return s.id == r.params.at("id"); });
          if (it == list->end()) continue;
          auto space = std::move(*it);
          list->erase(it);
          list->insert(list->begin() + static_cast<std::ptrdiff_t>(std::min(index, list->size())), std::move(space));
          return Response::empty();
        }
        return Response::error(404, "no such space");
      });
    });
    host.route("DELETE", "/api/tabs/{id}", [this](const Request& r) {
      return edit([&](records::SpaceListing& l) {
        for (auto* list : lists(l))
          for (auto& s : *list)
            if (std::erase_if(s.tabs, [&](const auto& t) { return t.id == r.params.at("id"); }))
              return Response::json(R"({"closed": {"spaceId": ")" + s.id + R"(", "id": ")" + r.params.at("id") + "\"}}");
        return Response::error(404, "no such tab");
      });
    });
  }

  records::SpaceListing listing() const {
    auto all = json::parse(*host_.records_text("spaces"));
    return *json::read<records::SpaceListing>(json::write_compact(*all->find("w1")));
  }

 private:
  static std::vector<std::vector<records::SpaceSummary>*> lists(records::SpaceListing& l) {
    std::vector<std::vector<records::SpaceSummary>*> out;
    for (auto& g : l.groups) out.push_back(&g.spaces);
    out.push_back(&l.ungrouped);
    return out;
  }
  static std::optional<records::SpaceSummary> take(records::SpaceListing& l, const std::string& id) {
    for (auto* list : lists(l)) {
      auto it = std::find_if(list->begin(), list->end(), [&](const auto& s) { return s.id == id; });
      if (it == list->end()) continue;
      auto space = std::move(*it);
      list->erase(it);
      return space;
    }
    return std::nullopt;
  }
  Response edit(const std::function<Response(records::SpaceListing&)>& change) {
    std::lock_guard lock(mutex_);
    auto all = *json::parse(*host_.records_text("spaces"));
    auto l = listing();
    auto answer = change(l);
    all.as_object().insert("w1", *json::parse(json::write_compact(l)));
    host_.set_records("spaces", json::write_compact(all));
    return answer;
  }

  test_support::FakeHost& host_;
  std::mutex mutex_;
};

std::vector<std::string> space_ids(const records::GroupListing& g) {
  std::vector<std::string> out;
  for (const auto& s : g.spaces) out.push_back(s.id);
  return out;
}

struct Opened {
  ui::harness::TestWindow window;
  ui::View<Sidebar> view;
};

class SidebarScenario : public ::testing::Test {
 protected:
  SidebarScenario() : spaces(h.host) {
    EXPECT_TRUE(h.host.seed(kSeed));
    auto [w, v] = h.open<Sidebar>([&](ui::Context<Sidebar>& cx) {
      return Sidebar(views::host_api(h.app()), std::string("w1"), false, cx);
    });
    opened.emplace(Opened{w, v});
    root = ui::kit::make_root(w.window(), h.app(), ui::AnyView(v));
    EXPECT_TRUE(h.run_until([&] { return sidebar().has_space_listing(); }));
  }

  const Sidebar& sidebar() { return opened->view.read(h.app()); }
  template <typename F>
  void act(F f) {
    opened->view.update(h.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) { f(s, opened->window.window(), cx); });
  }
  std::vector<std::string> notices() { return views_test::notice_messages(root->read(h.app())); }

  views_test::ViewHarness h;
  SpacesHost spaces;
  std::optional<Opened> opened;
  std::optional<ui::View<ui::kit::Root>> root;
};

TEST_F(SidebarScenario, MoveReorderAndCloseReachTheHostAndTheLists) {
  auto& reopen = closed_entries_for_tests();
  while (reopen.try_recv()) {
  }
  const auto counter = state::changes::current_count(state::changes::ChangeTopic::workspaces);

  // Move docs into the first group, on top; then put web first.
  act([](Sidebar& s, ui::Window& w, auto& cx) { s.move_space("d", views::sidebar::MoveTarget{views::sidebar::MoveTarget::GroupAt{"g1", 0}}, w, cx); });
  ASSERT_TRUE(h.run_until([&] { return space_ids(sidebar().space_listing()->groups[0]) == std::vector<std::string>{"d", "a", "b"}; }));
  EXPECT_TRUE(sidebar().space_listing()->ungrouped.empty());
  act([](Sidebar& s, ui::Window& w, auto& cx) { s.reorder_space("b", 0, w, cx); });
  const std::vector<std::string> reordered = {"b", "d", "a"};
  ASSERT_TRUE(h.run_until([&] { return space_ids(sidebar().space_listing()->groups[0]) == reordered; }));
  EXPECT_EQ(space_ids(spaces.listing().groups[0]), reordered);

  // Close the build tab: the host loses it, the list follows, and it can be reopened.
  act([](Sidebar& s, ui::Window& w, auto& cx) { s.close_tab_on_host("t1", "build", w, cx); });
  auto tabs_of_a = [&] { return sidebar().find_space("a")->tabs.size(); };
  ASSERT_TRUE(h.run_until([&] { return tabs_of_a() == 0; }));
  EXPECT_TRUE(spaces.listing().groups[0].spaces[2].tabs.empty());
  auto entry = reopen.try_recv();
  ASSERT_TRUE(entry);
  EXPECT_EQ(std::get<records::ClosedEntry::Tab>(*entry).label, "build");

  EXPECT_TRUE(notices().empty());
  EXPECT_EQ(state::changes::current_count(state::changes::ChangeTopic::workspaces), counter + 3);
  (void)opened->window.save_png(VASDEL_BINARY_DIR "/views-sidebar-moved.png");
}

TEST_F(SidebarScenario, RefusedChangeShowsItsNoticeAndLeavesTheLists) {
  h.host.route("POST", "/api/spaces/{id}/position", [](const Request&) { return Response::error(409, "the space is locked"); });
  h.host.route("POST", "/api/spaces/{id}/group", [](const Request&) { return Response::error(503, "down"); });
  const auto before = *sidebar().space_listing();
  h.host.clear_requests();

  act([](Sidebar& s, ui::Window& w, auto& cx) { s.reorder_space("b", 0, w, cx); });
  ASSERT_TRUE(h.run_until([&] { return notices().size() == 1; }));
  EXPECT_EQ(notices()[0], "Not saved: the space is locked");
  act([](Sidebar& s, ui::Window& w, auto& cx) { s.move_space("d", views::sidebar::MoveTarget{views::sidebar::MoveTarget::Group{"g2"}}, w, cx); });
  ASSERT_TRUE(h.run_until([&] { return notices().size() == 2; }));
  EXPECT_EQ(notices()[1], "Not saved: the host ran into an error (down).");

  // The lists are fetched again after a failure too, and hold what the host still has. The two
  // failures' fetches may fold into one when the second starts before the first is sent.
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/spaces?workspace=w1") >= 1; }));
  ASSERT_TRUE(h.run_until_step_done());
  EXPECT_EQ(*sidebar().space_listing(), before);
}

TEST_F(SidebarScenario, SlowAnswerForALeftWorkspaceIsDropped) {
  // w1's listing now answers once the test lets it, and names a space that must never show in w2.
  auto released = std::make_shared<std::atomic<bool>>(false);
  h.host.route("GET", "/api/spaces", [released](const Request& r) {
    if (r.query_value("workspace") == "w1") {
      Response late = Response::json(R"({"groups": [], "ungrouped": [{"id": "late", "kind": "folder", "name": "late", "path": "/l",
        "tabCount": 0, "customIcon": false, "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}], "order": []})");
      late.held = !released->load();
      return late;
    }
    return Response::json(R"({"groups": [], "ungrouped": [], "order": []})");
  });
  const auto asked = h.requests_to("GET /api/spaces?workspace=w1");
  act([](Sidebar& s, ui::Window&, auto& cx) { s.refresh(cx); });
  // Switched while w1's answer is on its way; the wait lasts until that answer came and was handled.
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/spaces?workspace=w1") > asked; }));
  act([](Sidebar& s, ui::Window&, auto& cx) { s.switch_workspace("w2", cx); });
  released->store(true);
  EXPECT_EQ(h.host.release_held(), 1u);
  ASSERT_TRUE(h.run_until([&] { return sidebar().has_space_listing(); }));
  ASSERT_TRUE(h.run_until_step_done());
  EXPECT_EQ(sidebar().current_workspace(), "w2");
  EXPECT_TRUE(sidebar().space_listing()->ungrouped.empty());
  EXPECT_FALSE(sidebar().find_space("late"));
}

TEST_F(SidebarScenario, ClosedSidebarDropsTheOutcomeSilently) {
  h.host.route("DELETE", "/api/groups/{id}", [](const Request&) {
    Response refused = Response::error(404, "no such group");
    refused.held = true;  // until the sidebar is closed
    return refused;
  });
  const auto counter = state::changes::current_count(state::changes::ChangeTopic::workspaces);
  act([](Sidebar& s, ui::Window& w, auto& cx) { s.delete_group("g1", w, cx); });
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("DELETE /api/groups/g1") == 1; }));
  h.app().close_window(opened->window.handle());
  EXPECT_EQ(h.host.release_held(), 1u);
  // Until the late refusal came back and was handled.
  ASSERT_TRUE(h.run_until_step_done());
  EXPECT_EQ(state::changes::current_count(state::changes::ChangeTopic::workspaces), counter);
}

}  // namespace

namespace {

// The space names the issues page is handed: the workspaces in the order asked, a space's child
// spaces right after it (an issue in one is grouped and filtered under its name), nothing for a
// workspace the sidebar does not show.
TEST(SidebarAllWorkspaces, WorkspaceSpaceNamesFollowEachSpaceByItsChildren) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(R"({
    "workspaces": [{"id": "w1", "name": "Main", "spaceCount": 1}, {"id": "w2", "name": "Two", "spaceCount": 1}],
    "spaces": {
      "w1": {"groups": [], "order": [], "ungrouped": [{"id": "s1", "kind": "folder", "name": "api", "path": "/a",
             "tabCount": 0, "customIcon": false, "agents": {"working": 0, "idle": 0, "blocked": 0},
             "children": [{"id": "c1", "kind": "worktree", "name": "fix", "path": "/a/.wt/fix", "tabCount": 0,
                           "customIcon": false, "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}]}]},
      "w2": {"groups": [], "order": [], "ungrouped": [{"id": "s2", "kind": "folder", "name": "web", "path": "/w",
             "tabCount": 0, "customIcon": false, "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}]}}})"));
  auto [window, view] = h.open<Sidebar>(
      [&](ui::Context<Sidebar>& cx) { return Sidebar(views::host_api(h.app()), std::nullopt, true, cx); }, {260, 500});
  ASSERT_TRUE(h.run_until([&] { return window.find("row.s1").has_value() && window.find("row.s2").has_value(); }));
  const std::vector<std::string> ids = {"w2", "wx", "w1"};
  views::app::WorkspaceSpaceNames walk{ids, &view.read(h.app())};
  std::vector<std::pair<std::string, std::string>> names;
  while (auto pair = views::app::next_workspace_space_name(walk)) names.push_back(std::move(*pair));
  EXPECT_EQ(names, (std::vector<std::pair<std::string, std::string>>{{"s2", "web"}, {"s1", "api"}, {"c1", "fix"}}));
}

TEST(SidebarAllWorkspaces, HeadersCollapseTheirOwnWorkspaceOnly) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(R"({
    "workspaces": [{"id": "w1", "name": "Main with a name far too long for the sidebar column to show whole", "spaceCount": 1},
                   {"id": "w10", "name": "Ten", "spaceCount": 1}],
    "spaces": {
      "w1": {"groups": [], "order": [], "ungrouped": [{"id": "s1", "kind": "folder", "name": "api", "path": "/a",
             "tabCount": 0, "customIcon": false, "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}]},
      "w10": {"groups": [], "order": [], "ungrouped": [{"id": "s10", "kind": "folder", "name": "web", "path": "/w",
             "tabCount": 0, "customIcon": false, "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}]}}})"));
  auto [window, view] = h.open<Sidebar>(
      [&](ui::Context<Sidebar>& cx) { return Sidebar(views::host_api(h.app()), std::nullopt, true, cx); }, {260, 500});
  ASSERT_TRUE(h.run_until([&] { return window.find("row.s10").has_value(); }));
  EXPECT_TRUE(window.find("row.s1"));
  EXPECT_EQ(h.requests_to("GET /api/spaces?workspace="), 2u);
  // The spaces shown, for the rows and menus that look them up: every workspace's, in order.
  std::vector<std::string> visited;
  view.read(h.app()).visit_spaces([&](const records::SpaceSummary& s) { return visited.push_back(s.id), true; });
  EXPECT_EQ(visited, (std::vector<std::string>{"s1", "s10"}));
  // Each space belongs to the workspace whose listing holds it, the ids compared whole.
  EXPECT_EQ(view.read(h.app()).workspace_of_space("s1"), std::optional<std::string>("w1"));
  EXPECT_EQ(view.read(h.app()).workspace_of_space("s10"), std::optional<std::string>("w10"));
  EXPECT_EQ(view.read(h.app()).workspace_of_space("s"), std::nullopt);
  // A workspace's own spaces come from its entry alone; a workspace not shown has none.
  const auto ids_of = [](const std::vector<const records::SpaceSummary*>& spaces) {
    std::vector<std::string> ids;
    for (const auto* space : spaces) ids.push_back(space->id);
    return ids;
  };
  EXPECT_EQ(ids_of(view.read(h.app()).collect_workspace_spaces("w10")), (std::vector<std::string>{"s10"}));
  EXPECT_EQ(ids_of(view.read(h.app()).collect_workspace_spaces("w1")), (std::vector<std::string>{"s1"}));
  EXPECT_TRUE(view.read(h.app()).collect_workspace_spaces("w").empty());

  // The long name is cut and the create button stays inside the row.
  const auto row = window.bounds("row-section.workspace.w1");
  const auto create = window.bounds("create-section.workspace.w1");
  ASSERT_TRUE(row && create);
  EXPECT_LE(create->right(), row->right());
  EXPECT_GT(create->left(), row->left());
  // A space's row under its workspace spans the list as the workspace's header does.
  for (const std::string id : {"row.s1", "row.s10"}) {
    const auto space = window.bounds(id);
    ASSERT_TRUE(space) << id;
    EXPECT_NEAR(space->right(), row->right(), 1.0f) << id;
  }
  (void)window.save_png(VASDEL_BINARY_DIR "/views-sidebar-all-workspaces.png");

  ASSERT_TRUE(window.click("section.workspace.w1"));
  ASSERT_TRUE(h.run_until([&] { return !window.find("row.s1").has_value(); }));
  EXPECT_TRUE(window.find("row.s10"));  // "w10" starts like "w1" but is its own key
  EXPECT_TRUE(view.read(h.app()).is_collapsed("section.workspace.w1"));
  ASSERT_TRUE(window.click("section.workspace.w1"));
  ASSERT_TRUE(h.run_until([&] { return window.find("row.s1").has_value(); }));
}

// Each workspace header's plus opens that workspace's create menu under the button; what it
// starts goes to that workspace, not to the one first listed.
TEST(SidebarAllWorkspaces, AHeadersPlusCreatesInItsOwnWorkspace) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(R"({
    "workspaces": [{"id": "w1", "name": "Main", "spaceCount": 1}, {"id": "w2", "name": "Side", "spaceCount": 2}],
    "spaces": {
      "w1": {"groups": [], "order": [], "ungrouped": [{"id": "s1", "kind": "folder", "name": "api", "path": "/a",
             "tabCount": 0, "customIcon": false, "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}]},
      "w2": {"groups": [], "order": [], "ungrouped": [
             {"id": "s2", "kind": "folder", "name": "web", "path": "/w",
              "tabCount": 0, "customIcon": false, "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}},
             {"id": "b2", "kind": "brain", "name": "notes", "path": "/n",
              "tabCount": 0, "customIcon": false, "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}]}}})"));
  auto bodies = std::make_shared<std::vector<std::string>>();
  h.host.route("POST", "/api/draft-spaces", [bodies](const Request& r) {
    bodies->push_back(r.body);
    return Response::error(409, "not now");
  });
  auto [window, view] = h.open<Sidebar>(
      [&](ui::Context<Sidebar>& cx) { return Sidebar(views::host_api(h.app()), std::nullopt, true, cx); }, {260, 500});
  ASSERT_TRUE(h.run_until([&] { return window.find("row.s2").has_value(); }));

  struct Case {
    const char* workspace;
    bool conversation;  // only a workspace with a brain space offers one
  };
  for (const Case c : {Case{"w1", false}, Case{"w2", true}}) {
    const std::string create = std::string("create-section.workspace.") + c.workspace;
    ASSERT_TRUE(window.click(create)) << c.workspace;
    ASSERT_TRUE(h.run_until([&] { window.draw(); return window.find("menu-row-New space").has_value(); })) << c.workspace;
    for (const char* entry : {"menu-row-Choose folder\u2026", "menu-row-New group\u2026"})
      EXPECT_TRUE(window.find(entry)) << c.workspace << " " << entry;
    EXPECT_EQ(window.find("menu-row-New conversation").has_value(), c.conversation) << c.workspace;
    EXPECT_EQ(window.find("menu-row-New terminal").has_value(), c.conversation) << c.workspace;
    // Under the button, by its left edge.
    const auto button = window.bounds(create);
    const auto first = window.bounds(c.conversation ? "menu-row-New conversation" : "menu-row-New space");
    ASSERT_TRUE(button && first);
    EXPECT_GT(first->top(), button->bottom()) << c.workspace;
    // The click opened the menu and folded nothing.
    EXPECT_FALSE(view.read(h.app()).is_collapsed(std::string("section.workspace.") + c.workspace));
    const auto sent = bodies->size();
    ASSERT_TRUE(window.click("menu-row-New space"));
    ASSERT_TRUE(h.run_until([&] { return bodies->size() == sent + 1; })) << c.workspace;
    EXPECT_NE(bodies->back().find(std::string("\"workspaceId\":\"") + c.workspace + "\""), std::string::npos)
        << bodies->back();
  }
  (void)window.save_png(VASDEL_BINARY_DIR "/views-sidebar-all-workspaces-create.png");

  // The conversation it offers starts in that workspace's own brain space.
  views_test::let_menu_dismissal_pass(h.app());
  ASSERT_TRUE(window.click("create-section.workspace.w2"));
  ASSERT_TRUE(h.run_until([&] { window.draw(); return window.find("menu-row-New conversation").has_value(); }));
  ASSERT_TRUE(window.click("menu-row-New conversation"));
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/spaces/b2/tabs") == 1; }));
  EXPECT_EQ(h.requests_to("POST /api/spaces/s2/tabs"), 0u);
}

// The lists of every workspace over three workspaces of one space each, w1 to w3; the host's
// moves, and the order the sidebar lists the workspaces in.
struct ThreeWorkspaces {
  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  ui::View<Sidebar> view;

  bool open() {
    auto space = [](const char* id) {
      return std::string(R"({"groups": [], "order": [], "ungrouped": [{"id": ")") + id +
             R"(", "kind": "folder", "name": ")" + id + R"(", "path": "/a", "tabCount": 0, "customIcon": false,
               "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}]})";
    };
    if (!h.host.seed(R"({"workspaces": [{"id": "w1", "name": "Main", "spaceCount": 1},
      {"id": "w2", "name": "Side", "spaceCount": 1}, {"id": "w3", "name": "Lab", "spaceCount": 1}],
      "spaces": {"w1": )" + space("s1") + R"(, "w2": )" + space("s2") + R"(, "w3": )" + space("s3") + "}}"))
      return false;
    auto [w, v] = h.open<Sidebar>(
        [&](ui::Context<Sidebar>& cx) { return Sidebar(views::host_api(h.app()), std::nullopt, true, cx); }, {260, 600});
    window = w;
    view = v;
    return h.run_until([&] { window->draw(); return window->find("row.s3").has_value(); });
  }
  std::vector<std::string> writes() const {
    std::vector<std::string> out;
    for (const auto& r : h.host.seen_requests())
      if (r.method == "PATCH") out.push_back(r.method + " " + r.target + " " + r.body);
    return out;
  }
  std::vector<std::string> order() {
    std::vector<std::string> ids;
    for (const auto& w : view.read(h.app()).workspaces()) ids.push_back(w.id);
    return ids;
  }
};

// A workspace's header dragged onto another's lower half goes after it; dropped on the workspace
// switcher it goes to the end. The host is told the place in the list without the dragged one.
TEST(SidebarAllWorkspaces, DraggedWorkspaceHeadersReorderTheWorkspaces) {
  ThreeWorkspaces f;
  ASSERT_TRUE(f.open());
  auto& h = f.h;
  auto& window = *f.window;
  auto& view = f.view;
  const auto writes = [&] { return f.writes(); };
  const auto order = [&] { return f.order(); };

  auto from = window.bounds("section.workspace.w1");
  auto onto = window.bounds("row-section.workspace.w3");
  ASSERT_TRUE(from && onto);
  window.drag(from->center(), {onto->center().x, onto->bottom() - 4});
  ASSERT_TRUE(h.run_until([&] { return writes().size() == 1; }));
  EXPECT_EQ(writes().back(), R"(PATCH /api/workspaces/w1 {"index":2})");
  ASSERT_TRUE(h.run_until([&] { return order() == std::vector<std::string>{"w2", "w3", "w1"}; }));
  // The drag folded nothing.
  EXPECT_FALSE(view.read(h.app()).is_collapsed("section.workspace.w1"));

  ASSERT_TRUE(h.run_until([&] { window.draw(); return window.find("section.workspace.w2").has_value(); }));
  from = window.bounds("section.workspace.w2");
  const auto switcher = window.bounds("workspace-switcher");
  ASSERT_TRUE(from && switcher);
  window.drag(from->center(), switcher->center());
  ASSERT_TRUE(h.run_until([&] { return writes().size() == 2; }));
  EXPECT_EQ(writes().back(), R"(PATCH /api/workspaces/w2 {"index":3})");
  ASSERT_TRUE(h.run_until([&] { return order() == std::vector<std::string>{"w3", "w1", "w2"}; }));
  EXPECT_FALSE(view.read(h.app()).drop_hover());
}

// A move made while the lists the last one brought are still on their way is not lost: the pass
// that brings them began before it, so the next one asks for the workspaces again.
TEST(SidebarAllWorkspaces, AWorkspaceMovedWhileTheListsAreOnTheirWayStillMoves) {
  ThreeWorkspaces f;
  ASSERT_TRUE(f.open());
  auto& h = f.h;
  auto& window = *f.window;
  // The spaces of the pass after the first move stay on their way; its workspace list comes.
  ASSERT_EQ(h.host.set_faults("GET /api/spaces=held"), "");
  auto from = window.bounds("section.workspace.w1");
  const auto onto = window.bounds("row-section.workspace.w3");
  ASSERT_TRUE(from && onto);
  window.drag(from->center(), {onto->center().x, onto->bottom() - 4});
  ASSERT_TRUE(h.run_until([&] { return f.order() == std::vector<std::string>{"w2", "w3", "w1"}; }));
  ASSERT_TRUE(h.run_until([&] { window.draw(); return window.find("section.workspace.w2").has_value(); }));
  from = window.bounds("section.workspace.w2");
  const auto switcher = window.bounds("workspace-switcher");
  ASSERT_TRUE(from && switcher);
  window.drag(from->center(), switcher->center());
  ASSERT_TRUE(h.run_until([&] { return f.writes().size() == 2; }));
  ASSERT_EQ(h.host.set_faults(""), "");
  EXPECT_GT(h.host.release_held(), 0u);
  EXPECT_TRUE(h.run_until([&] { return f.order() == std::vector<std::string>{"w3", "w1", "w2"}; })) << "the second move is lost";
}

// In the lists of every workspace, a space or group dropped on a row or header of another
// workspace moves to that workspace, wherever on the target it lands.
TEST(SidebarAllWorkspaces, ADropOnAnotherWorkspacesRowMovesItThere) {
  views_test::ViewHarness h;
  auto space = [](const char* id) {
    return std::string(R"({"id": ")") + id + R"(", "kind": "folder", "name": ")" + id +
           R"(", "path": "/a", "tabCount": 0, "customIcon": false, "children": [],
             "agents": {"working": 0, "idle": 0, "blocked": 0}})";
  };
  ASSERT_TRUE(h.host.seed(R"({"workspaces": [{"id": "w1", "name": "Main", "spaceCount": 1},
    {"id": "w2", "name": "Side", "spaceCount": 2}],
    "spaces": {"w1": {"groups": [], "order": [], "ungrouped": [)" + space("s1") + R"(]},
               "w2": {"groups": [{"id": "g2", "name": "Ops", "spaces": [)" + space("s2") + R"(]}], "order": [],
                      "ungrouped": [)" + space("s3") + "]}}}"));
  auto [window, view] = h.open<Sidebar>(
      [&](ui::Context<Sidebar>& cx) { return Sidebar(views::host_api(h.app()), std::nullopt, true, cx); }, {260, 600});
  ASSERT_TRUE(h.run_until([&] { window.draw(); return window.find("row.s3").has_value() && window.find("row.s1").has_value(); }));
  const auto writes = [&] {
    std::vector<std::string> out;
    for (const auto& r : h.host.seen_requests())
      if (r.method != "GET") out.push_back(r.method + " " + r.target + " " + r.body);
    return out;
  };

  // Onto the upper half of a space row of the other workspace: no place among its spaces, a move.
  auto from = window.bounds("row.s1");
  auto onto = window.bounds("row.s3");
  ASSERT_TRUE(from && onto);
  // Pressed at its left end: the folder's overview button, at the row's right end, drags the
  // overview page instead.
  window.drag({from->left() + 8, from->center().y}, {onto->center().x, onto->top() + 4});
  ASSERT_TRUE(h.run_until([&] { return writes().size() == 1; }));
  EXPECT_EQ(writes().back(), R"(POST /api/spaces/s1/group {"workspaceId":"w2"})");

  // A group dragged onto the other workspace's header.
  ASSERT_TRUE(h.run_until([&] { window.draw(); return window.find("group-header:g2").has_value(); }));
  from = window.bounds("group-header:g2");
  onto = window.bounds("row-section.workspace.w1");
  ASSERT_TRUE(from && onto);
  window.drag(from->center(), onto->center());
  ASSERT_TRUE(h.run_until([&] { return writes().size() == 2; }));
  EXPECT_EQ(writes().back(), R"(PATCH /api/groups/g2 {"workspaceId":"w1"})");
}

// A worktree dragged onto another worktree of its repository takes the place before or after it;
// a space from elsewhere dropped there changes nothing.
TEST(SidebarWorktrees, AWorktreeDroppedOnASiblingTakesItsPlace) {
  views_test::ViewHarness h;
  auto space = [](const char* id, const char* kind, std::string children) {
    return std::string(R"({"id": ")") + id + R"(", "kind": ")" + kind + R"(", "name": ")" + id +
           R"(", "path": "/src/)" + id + R"(", "tabCount": 0, "customIcon": false, "children": [)" + children +
           R"(], "agents": {"working": 0, "idle": 0, "blocked": 0}})";
  };
  const std::string worktrees =
      space("wa", "worktree", "") + ", " + space("wb", "worktree", "") + ", " + space("wc", "worktree", "");
  ASSERT_TRUE(h.host.seed(R"({"workspaces": [{"id": "w1", "name": "Main", "spaceCount": 2}],
    "spaces": {"w1": {"groups": [], "order": [], "ungrouped": [)" + space("repo", "folder", worktrees) + ", " +
                          space("other", "folder", "") + "]}}}"));
  auto [window, view] = h.open<Sidebar>(
      [&](ui::Context<Sidebar>& cx) { return Sidebar(views::host_api(h.app()), std::string("w1"), false, cx); }, {260, 600});
  ASSERT_TRUE(h.run_until([&] { window.draw(); return window.find("row.wc").has_value(); }));
  const auto writes = [&] {
    std::vector<std::string> out;
    for (const auto& r : h.host.seen_requests())
      if (r.method != "GET") out.push_back(r.method + " " + r.target + " " + r.body);
    return out;
  };
  const auto children = [&] {
    std::vector<std::string> ids;
    if (const auto repo = view.read(h.app()).find_space("repo"))
      for (const auto& c : repo->children) ids.push_back(c.id);
    return ids;
  };

  auto from = window.bounds("row.other");
  auto onto = window.bounds("row.wb");
  ASSERT_TRUE(from && onto);
  window.drag(from->center(), {onto->center().x, onto->top() + 4});

  // (The space's drop above would have been sent before this one: only the worktree's is.)
  from = window.bounds("row.wa");
  onto = window.bounds("row.wc");
  ASSERT_TRUE(from && onto);
  window.drag(from->center(), {onto->center().x, onto->bottom() - 4});
  ASSERT_TRUE(h.run_until([&] { return !writes().empty(); }));
  EXPECT_EQ(writes(), (std::vector<std::string>{R"(POST /api/spaces/wa/position {"index":2})"}));
  ASSERT_TRUE(h.run_until([&] { return children() == std::vector<std::string>{"wb", "wc", "wa"}; }));
  EXPECT_FALSE(view.read(h.app()).drop_hover());
}

// A tab dropped on a tab row of its own space takes the place before or after it at once. Over
// another space's row it shows no bar and drops nowhere; handed to that row's drop step all the
// same, it stays in its own space's list and the host is asked, with the index that row gives; a
// refusal says "Not saved". Dropped on its own row it stays.
TEST(SidebarTabDrops, ATabDroppedOnAnyOtherTabRowReachesTheHostAndOnItsOwnRowStays) {
  views_test::ViewHarness h;
  auto space = [](const char* id, const char* first, const char* second) {
    auto tab = [&](const char* tab_id, int number) {
      return std::string(R"({"id": ")") + tab_id + R"(", "spaceId": ")" + id + R"(", "number": )" +
             std::to_string(number) + R"(, "label": ")" + tab_id + R"(", "labelSource": "name",
             "layout": {"kind": "pane", "paneId": "p-)" + tab_id + R"("},
             "panes": [{"id": "p-)" + tab_id + R"(", "number": 1, "label": "zsh"}]})";
    };
    return std::string(R"({"id": ")") + id + R"(", "kind": "folder", "name": ")" + id + R"(", "path": "/src/)" + id +
           R"(", "tabCount": 2, "customIcon": false, "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0},
           "tabs": [)" + tab(first, 1) + ", " + tab(second, 2) + "]}";
  };
  ASSERT_TRUE(h.host.seed(R"({"workspaces": [{"id": "w1", "name": "Main", "spaceCount": 2}],
    "spaces": {"w1": {"groups": [], "order": [], "ungrouped": [)" + space("sa", "a1", "a2") + ", " +
                          space("sb", "b1", "b2") + "]}}}"));
  auto [window, view] = h.open<Sidebar>(
      [&](ui::Context<Sidebar>& cx) { return Sidebar(views::host_api(h.app()), std::string("w1"), false, cx); }, {260, 600});
  auto root = ui::kit::make_root(window.window(), h.app(), ui::AnyView(view));
  h.host.route("PATCH", "/api/tabs/{id}/position", [](const Request&) { return Response::error(500, "down"); });
  ASSERT_TRUE(h.run_until([&] { window.draw(); return window.find("tab.a1") && window.find("tab.b2"); }));
  const auto writes = [&] {
    std::vector<std::string> out;
    for (const auto& r : h.host.seen_requests())
      if (r.method != "GET") out.push_back(r.method + " " + r.target + " " + r.body);
    return out;
  };
  const auto tabs_of = [&](const char* id) {
    std::vector<std::string> ids;
    if (const auto s = view.read(h.app()).find_space(id))
      for (const auto& t : s->tabs) ids.push_back(t.id);
    return ids;
  };
  const auto drop = [&](const char* from, const char* onto, bool lower) {
    window.draw();
    const auto a = window.bounds(from);
    const auto b = window.bounds(onto);
    ASSERT_TRUE(a && b) << from << " " << onto;
    window.drag({a->left() + 40, a->center().y}, {b->center().x, lower ? b->bottom() - 3 : b->top() + 3});
  };

  drop("tab.a1", "tab.a1", true);
  drop("tab.a1", "tab.a2", true);
  EXPECT_EQ(tabs_of("sa"), (std::vector<std::string>{"a2", "a1"}));
  ASSERT_TRUE(h.run_until([&] { return writes().size() == 1; }));
  EXPECT_EQ(writes()[0], R"(PATCH /api/tabs/a1/position {"index":1})");

  // Refused, the move gives way to the host's order at the refresh that follows.
  ASSERT_TRUE(h.run_until([&] { return tabs_of("sa") == std::vector<std::string>{"a1", "a2"}; }));

  drop("tab.b1", "tab.a2", false);
  h.run_until_idle();
  EXPECT_EQ(writes().size(), 1u) << "a tab of another space drops nowhere";
  EXPECT_FALSE(view.read(h.app()).drop_hover());
  view.update(h.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) {
    s.drop_tab_on_tab_row({"a1", "a2"}, "a2", "sa", "b1", 0, window.window(), cx);
  });
  EXPECT_EQ(tabs_of("sa"), (std::vector<std::string>{"a1", "a2"}));
  EXPECT_EQ(tabs_of("sb"), (std::vector<std::string>{"b1", "b2"}));
  ASSERT_TRUE(h.run_until([&] { return writes().size() == 2; }));
  EXPECT_EQ(writes()[1], R"(PATCH /api/tabs/b1/position {"index":1})");
  ASSERT_TRUE(h.run_until([&] { return views_test::notice_messages(root.read(h.app())).size() == 2; }));
  EXPECT_EQ(views_test::notice_messages(root.read(h.app()))[1], "Not saved: the host ran into an error (down).");
  EXPECT_FALSE(view.read(h.app()).drop_hover());
}

TEST(SidebarListings, BorrowedPairs) {
  std::vector<views::sidebar::WorkspaceListing> others(2);
  others[0].first = "w2", others[1].first = "w3";
  const std::optional<records::SpaceListing> current = records::SpaceListing{};
  auto ids = [](const auto& pairs) {
    std::vector<std::string> out;
    for (const auto& p : pairs) out.emplace_back(p.first);
    return out;
  };
  EXPECT_EQ(ids(views::sidebar::Sidebar::borrow_workspace_listings(std::string("w1"), current, others)),
            (std::vector<std::string>{"w1", "w2", "w3"}));
  EXPECT_EQ(ids(views::sidebar::Sidebar::borrow_workspace_listings(std::string("w1"), std::nullopt, others)),
            (std::vector<std::string>{"w2", "w3"}));
  EXPECT_EQ(ids(views::sidebar::Sidebar::pair_workspace_listings(others)), (std::vector<std::string>{"w2", "w3"}));
  EXPECT_EQ(views::sidebar::Sidebar::collect_space_listings(others)[1], &others[1].second);
}

}  // namespace

namespace {

// A dragged row shows its label in a ghost of one line, 28 high times the zoom and never wider
// than 500; a space row drags as itself (to be dropped among the spaces), a page row as its page
// (to be dropped on the app tab strip), and a folder's overview button, pressed on it, as the
// space's overview page.
TEST_F(SidebarScenario, DraggedRowsShowTheirGhost) {
  struct Case {
    const char* row;
    int zoom;
    const char* space;  // the space a space row carries, else none: the row carries a page
    float height;
    records::SavedPage page = records::saved_page::Home{};
    const char* title = "Home";
    bool at_centre = false;  // pressed at the element's centre, else near its top left
  };
  const Case cases[] = {
      {"row.b", 100, "b", 28},
      {"row.b", 150, "b", 42},
      {"home", 100, nullptr, 28},
      {"space-overview.b", 100, nullptr, 28, records::saved_page::Overview{"b"}, "Overview", true},
  };
  auto& w = opened->window;
  auto& win = w.window();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.row) + " at " + std::to_string(c.zoom));
    theme::set_ui_zoom_percent(h.app(), c.zoom);
    w.draw();
    const auto row = w.bounds(c.row);
    ASSERT_TRUE(row);
    const ui::Point from = c.at_centre ? row->center() : ui::Point{row->left() + 20, row->top() + 10};
    w.mouse_move(from);
    w.mouse_down(from);
    w.mouse_move({from.x + 40, from.y + 40}, ui::MouseButton::Left);
    ASSERT_TRUE(win.has_active_drag());
    if (c.space) {
      const auto* item = win.active_drag<views::sidebar::SidebarDrag>();
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(std::get<views::sidebar::drag::Space>(item->item).space, c.space);
    } else {
      const auto* page = win.active_drag<views::menu::PageDrag>();
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(page->page, c.page);
      EXPECT_EQ(page->title, c.title);
    }
    w.draw();
    const auto ghost = win.drag_preview_bounds();
    ASSERT_TRUE(ghost);
    EXPECT_FLOAT_EQ(ghost->size.height, c.height);
    EXPECT_LE(ghost->size.width, 500);
    if (c.zoom == 100 && c.space) (void)w.save_png(VASDEL_BINARY_DIR "/views-sidebar-drag.png");
    w.mouse_up({from.x + 40, from.y + 40});
    EXPECT_FALSE(win.has_active_drag());
  }
  theme::set_ui_zoom_percent(h.app(), 100);
}

// The chip under the pointer has the menu's colours and a muted, medium label, at any zoom, with
// or without a label.
TEST(SidebarDragGhost, TheChipHasTheMenusLook) {
  views_test::ViewHarness h;
  struct Case {
    int zoom;
    const char* label;
    float height;
  };
  for (const auto& c : {Case{100, "web", 28}, Case{150, "web", 42}, Case{100, "", 28}}) {
    SCOPED_TRACE(std::to_string(c.zoom) + " '" + c.label + "'");
    theme::set_ui_zoom_percent(h.app(), c.zoom);
    const views::sidebar::SidebarDrag item{views::sidebar::drag::Space{"s1"}, std::make_shared<const std::string>(c.label)};
    auto [w, v] = h.open<views::sidebar::DragGhost>(
        [&](ui::Context<views::sidebar::DragGhost>&) { return views::sidebar::DragGhost(item.label); },
        {300, 80});
    const views::ui::Look look(h.app());
    const auto chip = w.find("drag-ghost");
    ASSERT_TRUE(chip && chip->style);
    EXPECT_FLOAT_EQ(chip->bounds.size.height, c.height);
    ASSERT_TRUE(chip->style->background);
    EXPECT_EQ(chip->style->background->color, views::ui::hsla(look.c().menu()));
    EXPECT_EQ(chip->style->border_color, views::ui::hsla(look.c().menu_line()));
    ASSERT_TRUE(chip->style->text);
    EXPECT_EQ(chip->style->text->color, views::ui::hsla(look.c().fg_muted()));
    EXPECT_EQ(chip->style->text->font_weight, ui::FontWeight{ui::FontWeight::kMedium});
  }
  theme::set_ui_zoom_percent(h.app(), 100);
}

}  // namespace

namespace {

using Listener = views_test::SidebarListener;

TEST_F(SidebarScenario, MiddleButtonOpensTheRowInANewTab) {
  auto listener = h.app().new_view<Listener>([&](ui::Context<Listener>& cx) { return Listener(opened->view, cx); });
  auto& w = opened->window;
  w.draw();
  // A left click stays the row's own: it opens the space where it is.
  ASSERT_TRUE(w.click("row.b"));
  ASSERT_TRUE(h.run_until([&] { return !listener.read(h.app()).events.empty(); }));
  ASSERT_EQ(listener.read(h.app()).events.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<views::sidebar::event::OpenSpace>(listener.read(h.app()).events[0].event));
  listener.update(h.app(), [](Listener& l, auto&) { l.events.clear(); });

  // The middle button opens the row's target in a new tab, once per press: a space row its
  // space, a page row its page.
  auto middle_click = [&](const std::string& id) {
    const auto b = w.bounds(id);
    EXPECT_TRUE(b) << id;
    if (!b) return;
    const ui::Point p{b->left() + 10, b->top() + 10};
    listener.update(h.app(), [](Listener& l, auto&) { l.events.clear(); });
    w.mouse_move(p);
    w.mouse_down(p, ui::MouseButton::Middle);
    w.mouse_up(p, ui::MouseButton::Middle);
    EXPECT_TRUE(h.run_until([&] { return !listener.read(h.app()).events.empty(); })) << id;
    EXPECT_EQ(listener.read(h.app()).events.size(), 1u) << id;
  };
  middle_click("row.b");
  ASSERT_FALSE(listener.read(h.app()).events.empty());
  const auto* open = std::get_if<views::sidebar::event::OpenSpaceInNewTab>(&listener.read(h.app()).events[0].event);
  ASSERT_TRUE(open);
  EXPECT_EQ(open->space, "b");
  EXPECT_FALSE(open->tab);
  middle_click("home");
  ASSERT_FALSE(listener.read(h.app()).events.empty());
  const auto* page = std::get_if<views::sidebar::event::OpenPageInNewTab>(&listener.read(h.app()).events[0].event);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->location, views::PageLocation{views::page_location::Home{}});
}

}  // namespace

namespace {

// A primary press with Ctrl held arms the click that follows for a new app tab; the armed press
// is used once, and a plain press disarms it.
TEST_F(SidebarScenario, ACtrlPressOpensTheClickedRowInANewTabOnce) {
  auto listener = h.app().new_view<Listener>([&](ui::Context<Listener>& cx) { return Listener(opened->view, cx); });
  auto& w = opened->window;
  w.draw();
  const auto events = [&] { return listener.read(h.app()).events; };
  struct Case {
    const char* row;
    bool control;
    bool new_tab;
  };
  const Case cases[] = {{"row.b", true, true}, {"row.b", false, false}, {"home", true, true},
                        {"home", false, false}, {"row.b", true, true}};
  std::optional<views::PageLocation> selected = sidebar().shown_location();
  for (const auto& c : cases) {
    listener.update(h.app(), [](Listener& l, auto&) { l.events.clear(); });
    const auto b = w.bounds(c.row);
    ASSERT_TRUE(b) << c.row;
    const ui::Point p{b->left() + 10, b->top() + 10};
    w.mouse_move(p);
    w.click(p, ui::MouseButton::Left, core::Modifiers{.control = c.control});
    ASSERT_TRUE(h.run_until([&] { return !events().empty(); })) << c.row;
    ASSERT_EQ(events().size(), 1u) << c.row;
    const auto seen = events();
    const auto& e = seen[0].event;
    const bool space = std::string_view(c.row).starts_with("row.");
    if (c.new_tab && space) {
      const auto* open = std::get_if<views::sidebar::event::OpenSpaceInNewTab>(&e);
      ASSERT_TRUE(open) << c.row;
      EXPECT_EQ(open->space, "b");
    } else if (c.new_tab) {
      EXPECT_TRUE(std::holds_alternative<views::sidebar::event::OpenPageInNewTab>(e)) << c.row;
    } else {
      EXPECT_EQ(std::holds_alternative<views::sidebar::event::OpenSpace>(e), space) << c.row;
      EXPECT_EQ(std::holds_alternative<views::sidebar::event::OpenPage>(e), !space) << c.row;
    }
    // A new tab leaves the selection where it was; an ordinary click selects the row.
    if (!c.new_tab)
      selected = space ? views::PageLocation(views::page_location::Space{"b"}) : views::PageLocation(views::page_location::Home{});
    EXPECT_EQ(sidebar().shown_location(), selected) << c.row;
  }

  // Armed by a Ctrl press, the first click after it opens a new tab and the next one does not;
  // a click that opens a conversation's place leaves the armed press for the next click.
  const auto b = *w.bounds("row.b");
  w.mouse_down({b.left() + 10, b.top() + 10}, ui::MouseButton::Left, 1, core::Modifiers{.control = true});
  listener.update(h.app(), [](Listener& l, auto&) { l.events.clear(); });
  const auto space = *sidebar().find_space("b");
  act([&](Sidebar& s, ui::Window&, auto& cx) { s.click_space_row(space, std::nullopt, std::nullopt, std::string("c1"), cx); });
  act([&](Sidebar& s, ui::Window&, auto& cx) { s.click_space_row(space, std::nullopt, std::nullopt, std::nullopt, cx); });
  act([&](Sidebar& s, ui::Window&, auto& cx) { s.click_space_row(space, std::nullopt, std::nullopt, std::nullopt, cx); });
  ASSERT_TRUE(h.run_until([&] { return events().size() == 3; }));
  const auto seen = events();
  EXPECT_TRUE(std::holds_alternative<views::sidebar::event::OpenSpace>(seen[0].event));
  EXPECT_TRUE(std::holds_alternative<views::sidebar::event::OpenSpaceInNewTab>(seen[1].event));
  EXPECT_TRUE(std::holds_alternative<views::sidebar::event::OpenSpace>(seen[2].event));
}

// A space asked for before its listing arrived is not opened in another scope; choosing the
// workspace shown again reloads it without telling the root view of a change.
TEST_F(SidebarScenario, AScopeChangeDropsThePendingOpenAndTheSameWorkspaceReloads) {
  auto listener = h.app().new_view<Listener>([&](ui::Context<Listener>& cx) { return Listener(opened->view, cx); });
  act([](Sidebar& s, ui::Window&, auto& cx) { s.open_space_or_defer("later", std::nullopt, std::nullopt, cx); });
  ASSERT_TRUE(sidebar().has_pending_space_open());
  act([](Sidebar& s, ui::Window&, auto& cx) { s.switch_workspace("w2", cx); });
  EXPECT_FALSE(sidebar().has_pending_space_open());
  act([](Sidebar& s, ui::Window&, auto& cx) { s.open_space_or_defer("later", std::nullopt, std::nullopt, cx); });
  act([](Sidebar& s, ui::Window&, auto& cx) { s.show_all_workspaces(cx); });
  EXPECT_FALSE(sidebar().has_pending_space_open());
  act([](Sidebar& s, ui::Window&, auto& cx) { s.switch_workspace("w1", cx); });
  ASSERT_TRUE(h.run_until([&] { return sidebar().has_space_listing(); }));

  listener.update(h.app(), [](Listener& l, auto&) { l.events.clear(); });
  const auto fetched = h.requests_to("GET /api/spaces?workspace=w1");
  act([](Sidebar& s, ui::Window&, auto& cx) { s.switch_workspace("w1", cx); });
  EXPECT_FALSE(sidebar().has_space_listing());
  ASSERT_TRUE(h.run_until([&] { return sidebar().has_space_listing(); }));
  EXPECT_GT(h.requests_to("GET /api/spaces?workspace=w1"), fetched);
  for (const auto& e : listener.read(h.app()).events)
    EXPECT_FALSE(std::holds_alternative<views::sidebar::event::WorkspaceChanged>(e.event));
}

// Showing every workspace tells the root view once, as the "general" scope; the workspace and
// listing shown stay until every workspace's listings come. Asked again, it reloads them, and a
// space they list is not opened at once while no single workspace's listing is shown.
TEST_F(SidebarScenario, AllWorkspacesTellOnceKeepTheListingUntilTheirsComeAndReloadWhenAskedAgain) {
  auto listener = h.app().new_view<Listener>([&](ui::Context<Listener>& cx) { return Listener(opened->view, cx); });
  const auto events = [&] { return listener.read(h.app()).events; };
  act([](Sidebar& s, ui::Window&, auto& cx) { s.show_all_workspaces(cx); });
  EXPECT_EQ(sidebar().current_workspace(), "w1");
  EXPECT_TRUE(sidebar().has_space_listing());
  ASSERT_TRUE(h.run_until([&] { return !sidebar().workspace_listings().empty(); }));
  EXPECT_FALSE(sidebar().current_workspace());
  EXPECT_FALSE(sidebar().has_space_listing());
  const auto told = events();
  ASSERT_EQ(told.size(), 1u);
  const auto* changed = std::get_if<views::sidebar::event::WorkspaceChanged>(&told[0].event);
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->workspace, "general");

  listener.update(h.app(), [](Listener& l, auto&) { l.events.clear(); });
  const auto fetched = h.requests_to("GET /api/spaces");
  act([](Sidebar& s, ui::Window&, auto& cx) { s.show_all_workspaces(cx); });
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/spaces") > fetched; }));
  for (const auto& e : events()) EXPECT_FALSE(std::holds_alternative<views::sidebar::event::WorkspaceChanged>(e.event));

  ASSERT_TRUE(sidebar().find_space("b"));
  act([](Sidebar& s, ui::Window&, auto& cx) { s.open_space_or_defer("b", std::nullopt, std::nullopt, cx); });
  EXPECT_TRUE(sidebar().has_pending_space_open());
  for (const auto& e : events()) EXPECT_FALSE(std::holds_alternative<views::sidebar::event::OpenSpace>(e.event));
}

}  // namespace

namespace {

// A space asked for while a listing is on its way (one just made on the host) opens with the next
// listing that has it; a listing fetched after the request without the space drops the request.
TEST_F(SidebarScenario, APendingOpenOutlivesAListingFetchedBeforeIt) {
  auto listener = h.app().new_view<Listener>([&](ui::Context<Listener>& cx) { return Listener(opened->view, cx); });
  auto made = std::make_shared<std::atomic<bool>>(false);
  auto asked = std::make_shared<std::atomic<int>>(0);
  h.host.route("GET", "/api/spaces", [made, asked](const Request& r) {
    // The current workspace's first listing was read before the space was made, and comes back
    // once the space is asked for.
    const bool has_it = made->load();
    const bool first = r.query_value("workspace") == "w1" && asked->fetch_add(1) == 0;
    std::string spaces = has_it ? R"({"id": "new", "kind": "folder", "name": "new", "path": "/n", "tabCount": 0,
      "customIcon": false, "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}})" : "";
    Response listing = Response::json(R"({"groups": [], "order": [], "ungrouped": [)" + spaces + "]}");
    listing.held = first;
    return listing;
  });
  act([](Sidebar& s, ui::Window&, auto& cx) { s.refresh(cx); });
  ASSERT_TRUE(h.run_until([&] { return asked->load() >= 1; }));
  made->store(true);
  act([](Sidebar& s, ui::Window&, auto& cx) { s.open_space_or_defer("new", std::string("t9"), std::nullopt, cx); });
  EXPECT_EQ(h.host.release_held(), 1u);
  ASSERT_TRUE(h.run_until([&] { return !listener.read(h.app()).events.empty(); }));
  const auto* open = std::get_if<views::sidebar::event::OpenSpace>(&listener.read(h.app()).events[0].event);
  ASSERT_TRUE(open);
  EXPECT_EQ(open->space.id, "new");
  EXPECT_EQ(open->tab, "t9");
  EXPECT_GE(asked->load(), 2);

  // Asked for once every listing already on its way has come back: the next one decides.
  act([](Sidebar& s, ui::Window&, auto& cx) { s.open_space_or_defer("gone", std::nullopt, std::nullopt, cx); });
  EXPECT_TRUE(sidebar().has_pending_space_open());
  ASSERT_TRUE(h.run_until([&] { return !sidebar().has_pending_space_open(); }));
  EXPECT_EQ(listener.read(h.app()).events.size(), 1u);
}

}  // namespace

namespace {

// The space the window starts on is handed to the sidebar when it is built: it opens, at its tab,
// once the first listing holds it; a space the listing lacks is let go without opening anything.
TEST(SidebarStart, ASpaceToOpenAtStartOpensWithTheFirstListingThatHoldsIt) {
  struct Case {
    const char* name;
    std::string space;
    std::optional<std::string> tab;
    bool opened;
  };
  const std::vector<Case> cases = {
      {"listed: opened at its tab", "a", std::string("t1"), true},
      {"not listed: dropped", "gone", std::nullopt, false},
  };
  for (const auto& c : cases) {
    views_test::ViewHarness h;
    EXPECT_TRUE(h.host.seed(kSeed));
    auto [w, v] = h.open<Sidebar>([&](ui::Context<Sidebar>& cx) {
      return Sidebar(views::host_api(h.app()), std::string("w1"), false,
                     views::sidebar::PendingSpaceOpen{c.space, c.tab, std::nullopt}, cx);
    });
    const auto& sidebar = [&]() -> const Sidebar& { return v.read(h.app()); };
    EXPECT_TRUE(sidebar().has_pending_space_open()) << c.name;
    const auto before = sidebar().shown_location();
    ASSERT_TRUE(h.run_until([&] { return sidebar().has_space_listing(); })) << c.name;
    EXPECT_FALSE(sidebar().has_pending_space_open()) << c.name;
    const views::PageLocation space = views::page_location::Space{"a"};
    EXPECT_EQ(sidebar().shown_location(), c.opened ? std::optional(space) : before) << c.name;
    EXPECT_EQ(sidebar().current_tab_id(), c.tab) << c.name;
  }
}

// The usual host, with w2 holding the one space "z" ("zed").
std::string seed_with_space_in_w2() {
  std::string seed = kSeed;
  const std::string empty_w2 = R"("w2": {"groups": [], "ungrouped": [], "order": []})";
  seed.replace(seed.find(empty_w2), empty_w2.size(),
               R"("w2": {"groups": [], "order": ["z"], "ungrouped": [{"id": "z", "kind": "folder", "name": "zed",
                 "path": "/z", "tabCount": 0, "customIcon": false, "children": [],
                 "agents": {"working": 0, "idle": 0, "blocked": 0}}]})");
  return seed;
}

// The first pass's calls go out while the sidebar is built, before its loop's first turn, so the
// listing does not wait behind the other lists' calls. The loop takes their answer only when it
// would ask the same again and nobody asked for a refresh meanwhile: a space made just then, or a
// workspace the app tabs name, is in the first listing the sidebar shows.
TEST(SidebarStart, TheFirstCallsGoOutAsTheSidebarIsBuiltAndServeThePassThatAsksTheSame) {
  constexpr const char* kMade = R"({"id": "e", "kind": "folder", "name": "made", "path": "/src/made", "tabCount": 0,
    "customIcon": false, "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}})";
  enum class Before { Nothing, SpaceMadeThenRefresh, TabsNameOtherWorkspace };
  struct Case {
    const char* name;
    Before before;
    const char* space_found;  // in the first listing shown; none for nothing to look for
    std::size_t workspace_lists;  // GET /api/workspaces once it is shown
  };
  const std::vector<Case> cases = {
      {"nothing moved: the early answer is the first pass's", Before::Nothing, nullptr, 1},
      {"a refresh asked meanwhile: the pass asks anew", Before::SpaceMadeThenRefresh, "e", 2},
      {"the app tabs name another workspace: the pass asks for it too", Before::TabsNameOtherWorkspace, "z", 2},
  };
  for (const auto& c : cases) {
    views_test::ViewHarness h;
    // w2 holds one space, for the app tabs to name.
    ASSERT_TRUE(h.host.seed(seed_with_space_in_w2())) << c.name;
    auto [w, v] = h.open<Sidebar>(
        [&](ui::Context<Sidebar>& cx) { return Sidebar(views::host_api(h.app()), std::string("w1"), false, cx); });
    // No turn of the loop yet: the calls were made while the sidebar was built.
    ASSERT_TRUE(test_support::wait_until([&] {
      return h.requests_to("GET /api/conversations") == 1 && h.requests_to("GET /api/workspaces") == 1 &&
             h.requests_to("GET /api/spaces?workspace=w1") == 1;
    })) << c.name;
    EXPECT_EQ(h.requests_to("GET /api/workspaces"), 1u) << c.name;
    EXPECT_EQ(h.requests_to("GET /api/spaces?workspace=w1"), 1u) << c.name;
    EXPECT_FALSE(v.read(h.app()).has_space_listing()) << c.name;
    if (c.before == Before::SpaceMadeThenRefresh) {
      std::string spaces = *h.host.records_text("spaces");
      const std::string ungrouped = R"("ungrouped":[)";
      ASSERT_NE(spaces.find(ungrouped), std::string::npos) << spaces;
      spaces.insert(spaces.find(ungrouped) + ungrouped.size(), std::string(kMade) + ",");
      h.host.set_records("spaces", spaces);
      v.update(h.app(), [](Sidebar& s, ui::Context<Sidebar>& cx) { s.refresh(cx); });
    }
    if (c.before == Before::TabsNameOtherWorkspace)
      v.update(h.app(), [](Sidebar& s, ui::Context<Sidebar>&) { s.set_tracked_workspaces({"w2"}); });

    ASSERT_TRUE(h.run_until([&] { return v.read(h.app()).has_space_listing(); })) << c.name;
    EXPECT_TRUE(v.read(h.app()).find_space("d")) << c.name;
    if (c.space_found) {
      EXPECT_TRUE(v.read(h.app()).find_space(c.space_found)) << c.name;
    }
    EXPECT_EQ(h.requests_to("GET /api/workspaces"), c.workspace_lists) << c.name;
  }
}

// The conversations are asked beside the workspace's own calls: a host that lists them late or
// never holds back neither the workspace nor its spaces, and a call that hangs is not sent again
// beside itself; a late list is shown when it comes.
// Spaces on their way show coming, never a blank section; the workspace the host named shows by
// its name while its spaces still hang, not as the stand-in; a list that then fails (a host that
// let the call go) says so with a Retry, which lists the spaces once the host mends.
TEST(SidebarStart, SpacesOnTheirWayShowComingAndAFailedListOffersRetry) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(kSeed));
  ASSERT_EQ(h.host.set_faults("GET /api/spaces=never"), "");
  auto [w, v] = h.open<Sidebar>(
      [&](ui::Context<Sidebar>& cx) { return Sidebar(views::host_api(h.app()), std::string("w1"), false, cx); },
      {280, 720});
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/spaces") > 0; }));
  ASSERT_TRUE(h.run_until_shown(w, "spaces-loading"));
  EXPECT_FALSE(views_test::shows(w, "spaces-retry"));
  // The workspace list answered while the spaces hang: the switcher names the workspace, drawn as
  // one of the host's, and the spaces still show coming.
  const auto colors = theme::get_or_build_current(h.app());
  ASSERT_TRUE(h.run_until([&] {
    w.draw();
    const auto switcher = w.find("workspace-switcher");
    return switcher && switcher->style->text && switcher->style->text->color == theme::to_ui(colors->fg()) &&
           views_test::text_within(w, "workspace-switcher").ends_with("Main");
  }));
  EXPECT_FALSE(w.find_text("vasdel"));
  EXPECT_TRUE(views_test::shows(w, "spaces-loading"));

  ASSERT_EQ(h.host.set_faults("GET /api/spaces=status:503"), "");
  h.host.drop_unanswered();
  ASSERT_TRUE(h.run_until_shown(w, "spaces-retry"));
  // The host answered: the row says what it answered, not that it is out of reach.
  EXPECT_EQ(views_test::text_within(w, "spaces-error"),
            "Could not load the spaces: the host ran into an error (Service unavailable).");
  EXPECT_FALSE(views_test::shows(w, "spaces-loading"));

  ASSERT_EQ(h.host.set_faults(""), "");
  const auto asked = h.requests_to("GET /api/spaces");
  ASSERT_TRUE(w.click("spaces-retry"));
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/spaces") > asked; }));
  ASSERT_TRUE(h.run_until([&] { return v.read(h.app()).has_space_listing(); }));
  EXPECT_FALSE(views_test::shows(w, "spaces-retry"));
  EXPECT_FALSE(views_test::shows(w, "spaces-loading"));
  ASSERT_TRUE(w.find_text("Main"));
  EXPECT_EQ(w.find("workspace-switcher")->style->text->color, theme::to_ui(colors->fg()));
}

TEST(SidebarStart, ASlowOrHungConversationListHoldsBackNeitherTheWorkspaceNorItsSpaces) {
  struct Case {
    const char* name;
    const char* faults;
    bool listed;  // the conversation comes in the end
  };
  const std::vector<Case> cases = {
      {"never answered", "GET /api/conversations=never", false},
      {"answered late", "GET /api/conversations=delay:2500", true},
  };
  std::string seed = kSeed;
  seed.insert(seed.rfind('}'), R"(, "conversations": [{"id": "c1", "seat": "claude", "agentSessionId": "sess-1",
      "spaceId": "d", "title": "Fix the login", "activity": "working", "terminalOpen": true, "lastActivityAt": 1,
      "steps": []}])");
  for (const auto& c : cases) {
    views_test::ViewHarness h;
    ASSERT_TRUE(h.host.seed(seed)) << c.name;
    ASSERT_EQ(h.host.set_faults(c.faults), "") << c.name;
    auto [w, v] = h.open<Sidebar>(
        [&](ui::Context<Sidebar>& cx) { return Sidebar(views::host_api(h.app()), std::string("w1"), false, cx); });
    ASSERT_TRUE(h.run_until([&] { return v.read(h.app()).has_space_listing(); })) << c.name;
    EXPECT_TRUE(v.read(h.app()).find_space("d")) << c.name;
    EXPECT_EQ(v.read(h.app()).current_workspace(), "w1") << c.name;
    EXPECT_TRUE(v.read(h.app()).conversations().empty()) << c.name;
    // A refresh meanwhile lists the spaces again and asks for the conversations once more only
    // after the call out has answered.
    const auto listed = h.requests_to("GET /api/spaces?workspace=w1");
    v.update(h.app(), [](Sidebar& s, ui::Context<Sidebar>& cx) { s.refresh(cx); });
    ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/spaces?workspace=w1") > listed; })) << c.name;
    if (!c.listed) {
      EXPECT_EQ(h.requests_to("GET /api/conversations"), 1u) << c.name;
      EXPECT_TRUE(v.read(h.app()).conversations().empty()) << c.name;
      EXPECT_FALSE(v.read(h.app()).conversations_listed()) << c.name << ": no agents is not known yet";
      // A call out longer than a pass waits is said on the Agents tab.
      EXPECT_TRUE(h.run_until([&] { return v.read(h.app()).conversations_slow(); })) << c.name;
      // The hung call ends as the host lets it go (else the app would wait for it as it closes),
      // and the call sent again then is answered.
      ASSERT_EQ(h.host.set_faults(""), "") << c.name;
      h.host.drop_unanswered();
      EXPECT_TRUE(h.run_until([&] { return v.read(h.app()).conversations().size() == 1; })) << c.name;
      EXPECT_FALSE(v.read(h.app()).conversations_slow()) << c.name;
      continue;
    }
    ASSERT_TRUE(h.run_until([&] { return v.read(h.app()).conversations().size() == 1; })) << c.name;
    EXPECT_TRUE(v.read(h.app()).conversations_listed()) << c.name;
    ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/conversations") == 2; })) << c.name;
  }
}

// A conversation list that fails is said on the Agents tab, beside the pane agents the spaces
// gave, and its Retry asks again; the next list that comes clears it.
TEST(SidebarStart, AFailedConversationListIsSaidAndAskedAgain) {
  std::string seed = kSeed;
  seed.insert(seed.rfind('}'), R"(, "conversations": [{"id": "c1", "seat": "claude", "agentSessionId": "sess-1",
      "spaceId": "d", "title": "Fix the login", "activity": "working", "terminalOpen": true, "lastActivityAt": 1,
      "steps": []}])");
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(seed));
  ASSERT_EQ(h.host.set_faults("GET /api/conversations=status:500"), "");
  auto [w, v] = h.open<Sidebar>(
      [&](ui::Context<Sidebar>& cx) { return Sidebar(views::host_api(h.app()), std::string("w1"), false, cx); });
  ASSERT_TRUE(h.run_until([&] { return v.read(h.app()).conversations_error().has_value(); }));
  EXPECT_EQ(*v.read(h.app()).conversations_error(), "the host ran into an error (Internal server error)");
  EXPECT_TRUE(v.read(h.app()).conversations().empty());

  ASSERT_EQ(h.host.set_faults(""), "");
  const auto asked = h.requests_to("GET /api/conversations");
  v.update(h.app(), [](Sidebar& s, ui::Context<Sidebar>& cx) { s.retry_conversations(cx); });
  EXPECT_FALSE(v.read(h.app()).conversations_error()) << "a retry shows the list on its way";
  ASSERT_TRUE(h.run_until([&] { return v.read(h.app()).conversations().size() == 1; }));
  EXPECT_GT(h.requests_to("GET /api/conversations"), asked);
  EXPECT_FALSE(v.read(h.app()).conversations_error());
}

// A client of the harness's host whose requests run out of time after 300 ms: a call the host
// takes and never answers fails within the test's wait, and the test waits for that failure.
remote::connection::Connection impatient_api(views_test::ViewHarness& h) {
  records::Host host;
  host.id = h.host.options().id;
  host.name = h.host.options().name;
  host.urls = {h.host.url()};
  return std::make_shared<remote::connection::HostConnection>(
      std::nullopt, host, remote::http::Options{std::chrono::seconds(5), std::chrono::milliseconds(300)});
}

// A conversation list the host took and never answered fails once the request's time is up, in
// words that say so, not that the host is away: it answered the spaces. The request's time is
// made short, and the test waits for the failure itself.
TEST(SidebarStart, AConversationListNeverAnsweredFailsWhenTheRequestsTimeIsUp) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(kSeed));
  ASSERT_EQ(h.host.set_faults("GET /api/conversations=never"), "");
  const auto api = impatient_api(h);
  auto [w, v] = h.open<Sidebar>([&](ui::Context<Sidebar>& cx) { return Sidebar(api, std::string("w1"), false, cx); });
  ASSERT_TRUE(h.run_until([&] { return v.read(h.app()).conversations_error().has_value(); }));
  EXPECT_EQ(*v.read(h.app()).conversations_error(), "the host did not answer in time");
  EXPECT_TRUE(v.read(h.app()).has_space_listing());
}

// A spaces list the host took and kept past the request's time is said as that, with Retry, not
// as a host that cannot be reached: it answered the workspaces beside it. The Retry shows the
// spaces coming again for as long as the host keeps its request, then says what it answered.
TEST(SidebarStart, ASpacesListNeverAnsweredSaysTheHostDidNotAnswerInTime) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(kSeed));
  ASSERT_EQ(h.host.set_faults("GET /api/spaces=never"), "");
  const auto api = impatient_api(h);
  auto [w, v] = h.open<Sidebar>([&](ui::Context<Sidebar>& cx) { return Sidebar(api, std::string("w1"), false, cx); },
                                {280, 720});
  ASSERT_TRUE(h.run_until_shown(w, "spaces-retry"));
  EXPECT_EQ(views_test::text_within(w, "spaces-error"), "Could not load the spaces: the host did not answer in time.");
  EXPECT_EQ(*v.read(h.app()).spaces_error(), "Could not load the spaces: the host did not answer in time.");
  EXPECT_FALSE(w.find_text("Server unreachable."));

  const auto asked = h.requests_to("GET /api/spaces");
  ASSERT_TRUE(w.click("spaces-retry"));
  EXPECT_TRUE(views_test::shows(w, "spaces-loading"));
  EXPECT_FALSE(views_test::shows(w, "spaces-retry"));
  EXPECT_FALSE(views_test::shows(w, "spaces-error"));
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/spaces") > asked; }));
  ASSERT_TRUE(h.run_until_shown(w, "spaces-retry"));
  EXPECT_FALSE(views_test::shows(w, "spaces-loading"));
  EXPECT_EQ(views_test::text_within(w, "spaces-error"), "Could not load the spaces: the host did not answer in time.");
}

// A vault the host takes and keeps: the documents view shows it coming, then, once the request's
// time is up, says the host did not answer in time, with Retry, which brings the tree once the
// host answers. A vault that fails otherwise stays as it was, without a word.
TEST(SidebarStart, AVaultNeverAnsweredShowsComingThenSaysSoWithRetry) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(kSeed));
  h.host.set_records("vault", R"({"w1": [{"kind": "file", "path": "README.md", "name": "README.md"}]})");
  ASSERT_EQ(h.host.set_faults("GET /api/vault/tree=never"), "");
  const auto api = impatient_api(h);
  auto [w, v] = h.open<Sidebar>([&](ui::Context<Sidebar>& cx) { return Sidebar(api, std::string("w1"), false, cx); },
                                {280, 720});
  v.update(h.app(), [](Sidebar& s, ui::Context<Sidebar>& cx) { s.open_documents_view(cx); });
  ASSERT_TRUE(h.run_until_shown(w, "vault-loading"));
  EXPECT_TRUE(w.find("section-row-vault"));
  ASSERT_TRUE(h.run_until_shown(w, "vault-error-retry"));
  EXPECT_EQ(views_test::text_within(w, "vault-error"), "Could not load the vault: the host did not answer in time.");
  EXPECT_FALSE(w.find("vault-loading"));

  // Asked again, it shows coming again until the host answers or keeps the call once more.
  ASSERT_TRUE(w.click("vault-error-retry"));
  w.draw();
  EXPECT_TRUE(w.find("vault-loading"));
  EXPECT_FALSE(w.find("vault-error"));
  ASSERT_TRUE(h.run_until_shown(w, "vault-error-retry"));

  ASSERT_EQ(h.host.set_faults(""), "");
  ASSERT_TRUE(w.click("vault-error-retry"));
  ASSERT_TRUE(h.run_until_shown(w, "vault-@w1/README.md"));
  EXPECT_FALSE(w.find("vault-error"));

}

// What each vault answer leaves: a tree replaces everything; a failure leaves the tree as it was
// and says nothing, unless the host kept the call past its time while no tree had come.
TEST(SidebarListRules, AVaultFailureIsSaidOnlyWhenTheHostKeptTheCallAndNoTreeCame) {
  using Answer = core::Result<std::vector<records::VaultEntry>>;
  const auto late = [] { return Answer(core::fail(records::unanswered_in_time("no answer within 300 ms"))); };
  const auto broken = [] { return Answer(core::fail(core::AppError("the host ran into an error"))); };
  const auto tree = [] { return Answer(std::vector<records::VaultEntry>{records::VaultEntry::File{"README.md", "README.md"}}); };
  struct Case {
    const char* name;
    std::vector<std::function<Answer()>> answers;
    bool said;
    std::size_t rows;
  };
  const std::vector<Case> cases = {
      {"a failure before any tree", {broken}, false, 0},
      {"kept past its time before any tree", {late}, true, 0},
      {"kept past its time after a tree", {tree, late}, false, 1},
      {"a tree after the late call", {late, tree}, false, 1},
      {"a failure after the late call", {late, broken}, true, 0},
  };
  for (const auto& c : cases) {
    // A sidebar of the case's own on a host it never hears from: nothing runs the app's loop
    // while the answers are applied.
    views_test::ViewHarness h;
    auto [w, v] = h.open<Sidebar>([&](ui::Context<Sidebar>& cx) {
      return Sidebar(views::host_api(h.app()), std::string("w1"), false, cx);
    });
    v.update(h.app(), [&](Sidebar& lists, ui::Context<Sidebar>&) {
      for (const auto& answer : c.answers) (void)Sidebar::apply_vault_tree(lists, {}, answer());
      EXPECT_TRUE(lists.vault_settled) << c.name;
      EXPECT_EQ(lists.vault_late.has_value(), c.said) << c.name;
      EXPECT_EQ(lists.vault_entries.size(), c.rows) << c.name;
    });
  }
}

// A workspace list that cannot be read while the spaces come is said above them: the switcher
// has no name the host gave.
TEST(SidebarStart, AnUnreadableWorkspaceListIsSaidBesideTheSpaces) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(kSeed));
  ASSERT_EQ(h.host.set_faults("GET /api/workspaces=not-json"), "");
  auto [w, v] = h.open<Sidebar>(
      [&](ui::Context<Sidebar>& cx) { return Sidebar(views::host_api(h.app()), std::string("w1"), false, cx); });
  ASSERT_TRUE(h.run_until([&] { return v.read(h.app()).has_space_listing() && v.read(h.app()).workspaces_unreadable(); }));
  EXPECT_TRUE(v.read(h.app()).find_space("d"));
  w.draw();
  EXPECT_TRUE(w.find("workspaces-unreadable").has_value());
}


// A workspace left keeps what it showed: the spaces and documents its app tabs name still go by
// their names once another scope is shown, and a switch back finds its spaces before its own
// listing comes.
TEST(SidebarScope, AWorkspaceLeftKeepsItsSpacesAndDocumentsKnown) {
  std::string seed = seed_with_space_in_w2();
  seed.replace(seed.rfind('}'), 1, R"(, "documents": {"w2": [], "w1": [
    {"id": "d1", "workspaceId": "w1", "parentId": null, "kind": "document", "title": "Roadmap", "links": [],
     "position": 1, "createdAt": 1, "updatedAt": 1}]}})");
  struct Case {
    const char* name;
    bool all_workspaces_first;  // every workspace shown before the switch to w2
  };
  const std::vector<Case> cases = {
      {"switched from w1 to w2", false},
      {"every workspace shown, then w2", true},
  };
  for (const auto& c : cases) {
    views_test::ViewHarness h;
    ASSERT_TRUE(h.host.seed(seed)) << c.name;
    auto [w, v] = h.open<Sidebar>(
        [&](ui::Context<Sidebar>& cx) { return Sidebar(views::host_api(h.app()), std::string("w1"), false, cx); });
    const auto& sidebar = [&]() -> const Sidebar& { return v.read(h.app()); };
    const auto documents_of = [&](std::string_view workspace) {
      return std::ranges::any_of(sidebar().documents(), [&](const auto& g) { return g.first == workspace; });
    };
    ASSERT_TRUE(h.run_until([&] { return sidebar().has_space_listing() && documents_of("w1"); })) << c.name;
    if (c.all_workspaces_first) {
      v.update(h.app(), [](Sidebar& s, ui::Context<Sidebar>& cx) { s.show_all_workspaces(cx); });
      ASSERT_TRUE(h.run_until([&] { return sidebar().workspace_listings().size() == 2 && documents_of("w2"); }))
          << c.name;
    }
    v.update(h.app(), [](Sidebar& s, ui::Context<Sidebar>& cx) { s.switch_workspace("w2", cx); });
    // w2's own listing and documents are in, and w1's are no longer the ones shown.
    ASSERT_TRUE(h.run_until([&] {
      return sidebar().has_space_listing() && sidebar().find_space("z") && documents_of("w2") && !documents_of("w1");
    })) << c.name;
    const auto space = sidebar().find_space("d");
    ASSERT_TRUE(space) << c.name;
    EXPECT_EQ(space->name, "docs") << c.name;
    EXPECT_EQ(sidebar().find_document_title("d1"), std::optional<std::string>("Roadmap")) << c.name;
    // Back to w1: its spaces are known at once, before its listing is asked again.
    std::optional<records::SpaceSummary> at_once;
    v.update(h.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) {
      s.switch_workspace("w1", cx);
      at_once = s.find_space("d");
    });
    EXPECT_TRUE(at_once) << c.name;
    EXPECT_FALSE(sidebar().has_space_listing()) << c.name;
  }
}

}  // namespace

}  // namespace sidebar_test
