// What the sidebar sends the host for each action, written out here request by request: method,
// path and body as the host contract spells them, never built by the code under test.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "json/json.hpp"
#include "records/tabs.hpp"
#include "remote/connection.hpp"
#include "views/host_session.hpp"
#include "state/changes/changes.hpp"
#include "ui/kit/root.hpp"
#include "views/sidebar/detail/tab_section.hpp"
#include "views/sidebar/sidebar.hpp"
#include "sidebar_listener.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder

namespace {

using views::sidebar::Sidebar;

constexpr std::string_view kSpace = R"("tabCount": 0, "customIcon": false, "children": [],
  "agents": {"working": 0, "idle": 0, "blocked": 0})";

std::string space(std::string id, std::string extra = "") {
  return R"({"id": ")" + id + R"(", "kind": "folder", "name": ")" + id + R"(", "path": "/src/)" + id + R"(", )" +
         std::string(kSpace) + extra + "}";
}

std::string seed() {
  return R"({
  "workspaces": [{"id": "w1", "name": "Main", "spaceCount": 3}, {"id": "w2", "name": "Side", "spaceCount": 0}],
  "spaces": {
    "w1": {"order": [], "groups": [{"id": "g1", "name": "Ops", "spaces": [)" + space("s2") + R"(]}],
           "ungrouped": [)" + space("s1") + ", " + space("s3", R"(, "draft": {"followsName": true})") + R"(]},
    "w2": {"order": [], "groups": [], "ungrouped": []}},
  "tabs": {"s1": [{"id": "t1", "spaceId": "s1", "number": 1, "label": "build", "labelSource": "name",
                   "layout": {"kind": "split", "id": "t1-s1", "direction": "right", "ratio": 0.5,
                              "first": {"kind": "pane", "paneId": "p1"}, "second": {"kind": "pane", "paneId": "p2"}},
                   "panes": [{"id": "p1", "number": 1, "label": "zsh"}, {"id": "p2", "number": 2, "label": "zsh"}]}]},
  "terminals": [{"id": "ft1", "folder": "/src/tools", "title": "zsh"}, {"id": "ft2", "folder": "/src/docs", "title": "zsh"}]
})";
}

class SidebarHostCalls : public ::testing::Test {
 protected:
  SidebarHostCalls() {
    EXPECT_TRUE(h.host.seed(seed()));
    sidebar = h.app().new_view<Sidebar>(
        [&](ui::Context<Sidebar>& cx) { return Sidebar(views::host_api(h.app()), std::string("w1"), false, cx); });
    // The window's root container draws the menus and confirmations above the sidebar.
    auto rooted = h.open_in_root(sidebar, {264, 720});
    root = rooted.root;
    window.emplace(std::move(rooted.window));
    EXPECT_TRUE(drawn_until([&] { return w().find("row.s1") && w().find("group-header:g1") && w().find("row.s3"); }));
  }

  ui::harness::TestWindow& w() { return *window; }
  bool drawn_until(const std::function<bool()>& done) {
    return h.run_until([&] {
      w().draw();
      return done();
    });
  }
  // Opens a row's menu and waits for its entry.
  void menu_of(const std::string& row, const std::string& entry) {
    auto b = w().bounds(row);
    ASSERT_TRUE(b) << row;
    views_test::let_menu_dismissal_pass(h.app());
    w().click(b->center(), ui::MouseButton::Right);
    ASSERT_TRUE(drawn_until([&] { return w().find("menu-row-" + entry).has_value(); })) << row << ": " << entry;
  }
  void pick(const std::string& entry) {
    ASSERT_TRUE(drawn_until([&] { return w().find("menu-row-" + entry).has_value(); })) << entry;
    ASSERT_TRUE(w().click("menu-row-" + entry)) << entry;
  }
  // Hovers a menu row until its submenu shows `entry`, then picks that.
  void pick_in_submenu(const std::string& row, const std::string& entry) {
    auto b = w().bounds("menu-row-" + row);
    ASSERT_TRUE(b) << row;
    w().mouse_move(b->center());
    ASSERT_TRUE(drawn_until([&] { return w().find("menu-row-" + entry).has_value(); })) << entry;
    ASSERT_TRUE(w().click("menu-row-" + entry)) << entry;
  }
  // This computer's own host on screen, whose folders are chosen in the system's dialog.
  std::shared_ptr<ui::FakePathPrompts> use_local_host() {
    records::Host local;
    local.id = "local";
    local.name = "This computer";
    local.urls = {h.host.url()};
    views::set_host_session(h.app(), views::HostSession{local, remote::connection::build_api_client({}, local)});
    auto prompts = std::make_shared<ui::FakePathPrompts>();
    h.app().services().path_prompts = prompts;
    return prompts;
  }
  void confirm() {
    ASSERT_TRUE(drawn_until([&] { return w().find("confirm-ok").has_value(); }));
    ASSERT_TRUE(w().click("confirm-ok"));
  }
  void with_sidebar(const std::function<void(Sidebar&, ui::Context<Sidebar>&)>& act) {
    sidebar.update(h.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) { act(s, cx); });
  }
  // Every request but the reads, as "METHOD target body".
  std::vector<std::string> writes() const {
    std::vector<std::string> out;
    for (const auto& r : h.host.seen_requests())
      if (r.method != "GET") out.push_back(r.method + " " + r.target + (r.body.empty() ? "" : " " + r.body));
    return out;
  }

  views_test::ViewHarness h;
  ui::View<Sidebar> sidebar;
  std::optional<ui::harness::TestWindow> window;
  std::optional<ui::View<ui::kit::Root>> root;
};

TEST_F(SidebarHostCalls, EachActionSendsItsRequest) {
  struct Step {
    std::string action;
    std::function<void()> act;
    std::vector<std::string> sent;
  };
  records::FreeTerminal terminal;
  terminal.id = "ft2";
  terminal.folder = "/src/docs";
  // In order: each step starts from the host as the steps before left it.
  const std::vector<Step> steps = {
      {"space menu: Remove from sidebar", [&] { menu_of("row.s2", "Remove from sidebar"); pick("Remove from sidebar"); confirm(); },
       {"DELETE /api/spaces/s2"}},
      {"group menu: Move to workspace, Side", [&] { menu_of("group-header:g1", "Move to workspace"); pick_in_submenu("Move to workspace", "Side"); },
       {R"(PATCH /api/groups/g1 {"workspaceId":"w2"})"}},
      {"space menu: Move to workspace, Side", [&] { menu_of("row.s1", "Move to workspace"); pick_in_submenu("Move to workspace", "Side"); },
       {R"(POST /api/spaces/s1/group {"workspaceId":"w2"})"}},
      {"draft menu: Discard draft", [&] { menu_of("row.s3", "Discard draft"); pick("Discard draft"); },
       {"DELETE /api/spaces/s3/draft"}},
      {"new space", [&] { with_sidebar([&](Sidebar& s, auto& cx) { s.start_draft_space(std::string("w1"), std::nullopt, w().window(), cx); }); },
       {R"(POST /api/draft-spaces {"workspaceId":"w1","folder":null})"}},
      {"new free terminal", [&] { with_sidebar([&](Sidebar& s, auto& cx) { s.create_free_terminal(w().window(), cx); }); },
       {"POST /api/terminals"}},
      {"free terminal made a space", [&] { with_sidebar([&](Sidebar& s, auto& cx) { s.make_space_from_free_terminal("ft1", w().window(), cx); }); },
       {R"(POST /api/terminals/ft1/space {"workspaceId":"w1"})"}},
      {"close a pane", [&] { with_sidebar([&](Sidebar& s, auto& cx) { s.close_pane_on_host("t1", "p2", w().window(), cx); }); },
       {"DELETE /api/tabs/t1/panes/p2"}},
      {"reorder a tab", [&] { with_sidebar([&](Sidebar& s, auto& cx) { s.move_tab("t1", 0, w().window(), cx); }); },
       {R"(PATCH /api/tabs/t1/position {"index":0})"}},
      {"keep a tab open", [&] { with_sidebar([&](Sidebar& s, auto& cx) { s.keep_tab_open("t1", w().window(), cx); }); },
       {"POST /api/tabs/t1/pin"}},
      {"close a tab", [&] { with_sidebar([&](Sidebar& s, auto& cx) { s.close_tab_on_host("t1", "build", w().window(), cx); }); },
       {"DELETE /api/tabs/t1"}},
      {"close a free terminal", [&] { with_sidebar([&](Sidebar& s, auto& cx) { s.close_free_terminal_with_confirm(terminal, w().window(), cx); }); },
       {"DELETE /api/terminals/ft2"}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.action);
    h.host.clear_requests();
    step.act();
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_TRUE(h.run_until([&] { return writes().size() >= step.sent.size(); }));
    EXPECT_EQ(writes(), step.sent);
  }
}

// An action that makes something tells why it failed: a titled notice, or the host's own words
// alone. A refusal changes nothing, so no list is woken to fetch again. An answer that does not
// read, or a refusal without words, is said in plain words: never the parser's, nor the request
// line the client makes up for the log.
TEST_F(SidebarHostCalls, ARefusedMakingActionSaysWhyAndChangesNothing) {
  struct Case {
    std::string action;
    std::string method, route;
    std::function<void()> act;
    std::string notice;      // the host refused in its own words
    std::string unreadable;  // the host answered a web page
    std::string wordless;    // the host refused with no words
  };
  const auto space_s1 = [&] {
    std::optional<records::SpaceSummary> found;
    with_sidebar([&](Sidebar& s, auto&) { found = s.find_space("s1"); });
    return *found;
  };
  const std::vector<Case> cases = {
      {"free terminal made a space", "POST", "/api/terminals/{id}/space",
       [&] { with_sidebar([&](Sidebar& s, auto& cx) { s.make_space_from_free_terminal("ft1", w().window(), cx); }); },
       "Not made a space: the host refused it", "Not made a space: the host's answer could not be read.",
       "Not made a space: POST /api/terminals/ft1/space failed with 404"},
      {"new space", "POST", "/api/draft-spaces",
       [&] { with_sidebar([&](Sidebar& s, auto& cx) { s.start_draft_space(std::string("w1"), std::nullopt, w().window(), cx); }); },
       "the host refused it", "The host's answer could not be read.", "The host refused the request (status 404)."},
      {"new free terminal", "POST", "/api/terminals",
       [&] { with_sidebar([&](Sidebar& s, auto& cx) { s.create_free_terminal(w().window(), cx); }); },
       "the host refused it", "The host's answer could not be read.", "The host refused the request (status 404)."},
      {"new terminal tab in a space", "POST", "/api/spaces/{id}/tabs",
       [&] {
         const auto space = space_s1();
         with_sidebar([&](Sidebar& s, auto& cx) { s.create_terminal_tab_in_space(space, w().window(), cx); });
       },
       "the host refused it", "The host's answer could not be read.", "The host refused the request (status 404)."},
      {"new agent tab in a space", "POST", "/api/spaces/{id}/tabs",
       [&] {
         with_sidebar([&](Sidebar& s, auto& cx) {
           s.start_tab_in_space_by_id(std::string("s1"), std::nullopt, std::nullopt, true, w().window(), cx);
         });
       },
       "the host refused it", "The host's answer could not be read.", "The host refused the request (status 404)."},
      {"new conversation in a space", "POST", "/api/spaces/{id}/tabs",
       [&] {
         with_sidebar([&](Sidebar& s, auto& cx) {
           s.start_tab_in_space_by_id(std::string("s1"), *json::parse(R"({"mode": "chat"})"), std::nullopt, true,
                                      w().window(), cx);
         });
       },
       "the host refused it", "The host's answer could not be read.", "The host refused the request (status 404)."},
  };
  test_support::Response page;
  page.status = 200;
  page.content_type = "text/html";
  page.body = "<html><body>Bad gateway</body></html>";
  const std::pair<const char*, test_support::Response> answers[] = {
      {"in its own words", test_support::Response::error(409, "the host refused it")},
      {"a web page", page},
      {"no words", test_support::Response::json("{}", 404)},
  };
  for (const auto& c : cases) {
    for (std::size_t a = 0; a < std::size(answers); ++a) {
      SCOPED_TRACE(c.action + ", " + answers[a].first);
      h.host.route(c.method, c.route, [answer = answers[a].second](const test_support::Request&) { return answer; });
      h.host.clear_requests();
      const auto notices = root->read(h.app()).notifications().size();
      const auto workspaces = state::changes::current_count(state::changes::ChangeTopic::workspaces);
      const auto terminals = state::changes::current_count(state::changes::ChangeTopic::terminals);
      c.act();
      ASSERT_TRUE(h.run_until([&] { return writes().size() == 1; }));
      ASSERT_TRUE(h.run_until([&] { return root->read(h.app()).notifications().size() > notices; }));
      EXPECT_EQ(root->read(h.app()).notifications().back().message, (a == 0 ? c.notice : a == 1 ? c.unreadable : c.wordless));
      EXPECT_EQ(state::changes::current_count(state::changes::ChangeTopic::workspaces), workspaces);
      EXPECT_EQ(state::changes::current_count(state::changes::ChangeTopic::terminals), terminals);
    }
  }
}

// A start the host failed on its own side says so in the host's own words, as they came.
TEST_F(SidebarHostCalls, AFailedTabStartShowsTheHostsOwnWords) {
  h.host.route("POST", "/api/spaces/{id}/tabs",
               [](const test_support::Request&) { return test_support::Response::error(500, "the disk is full"); });
  const auto notices = root->read(h.app()).notifications().size();
  with_sidebar([&](Sidebar& s, auto& cx) {
    s.start_tab_in_space_by_id(std::string("s1"), std::nullopt, std::nullopt, true, w().window(), cx);
  });
  ASSERT_TRUE(h.run_until([&] { return root->read(h.app()).notifications().size() > notices; }));
  EXPECT_EQ(root->read(h.app()).notifications().back().message, "the disk is full");
}

// A tab started by a space's id goes to that space wherever the sidebar lists it (inside a group
// too); an id it does not list, in a workspace without a brain space, starts nothing.
TEST_F(SidebarHostCalls, ATabStartedBySpaceIdGoesToThatSpace) {
  struct Case {
    std::string id;
    std::string route;  // empty: nothing is sent
  };
  for (const auto& c : {Case{"s2", "POST /api/spaces/s2/tabs"}, Case{"s1", "POST /api/spaces/s1/tabs"}, Case{"gone", ""}}) {
    SCOPED_TRACE(c.id);
    h.host.clear_requests();
    with_sidebar([&](Sidebar& s, auto& cx) {
      s.start_tab_in_space_by_id(c.id, std::nullopt, std::nullopt, true, w().window(), cx);
    });
    if (c.route.empty()) {
      w().draw();
      h.run_until_idle();
      EXPECT_EQ(h.requests_to("POST /api/spaces/"), 0u);
      continue;
    }
    ASSERT_TRUE(h.run_until([&] { return h.requests_to(c.route) == 1; }));
    EXPECT_EQ(h.requests_to("POST /api/spaces/"), 1u);
  }
}

// The ask-first start mode loads the host's agent options for the choice of agent and starts no
// tab itself; a direct request while a load runs sends no second one, while every use of the
// new-tab action loads afresh.
TEST_F(SidebarHostCalls, TheAskFirstStartModeLoadsTheAgentsForTheChoice) {
  h.host.set_records("agent-options", R"({"providers": [{"tool": "codex", "name": "Codex", "available": true}],
    "seats": [], "defaultTool": "codex"})");
  std::vector<std::string> asked;
  with_sidebar([&](Sidebar& s, auto&) {
    s.ask_which_agent = [&asked](records::AgentOptionsCatalog catalog, ui::Window&, ui::App&) {
      asked.push_back(catalog.default_tool);
    };
  });
  h.host.clear_requests();
  const auto loads = [&] { return h.requests_to("GET /api/agent-options"); };
  with_sidebar([&](Sidebar& s, auto& cx) {
    s.request_agent_options(w().window(), cx);
    s.request_agent_options(w().window(), cx);
  });
  ASSERT_TRUE(h.run_until([&] { return asked.size() == 1; }));
  EXPECT_EQ(loads(), 1u);
  // Answered, a request loads again.
  with_sidebar([&](Sidebar& s, auto& cx) { s.request_agent_options(w().window(), cx); });
  ASSERT_TRUE(h.run_until([&] { return asked.size() == 2; }));
  with_sidebar([&](Sidebar& s, auto& cx) {
    s.start_new_tab_by_mode(w().window(), cx);
    s.start_new_tab_by_mode(w().window(), cx);
  });
  ASSERT_TRUE(h.run_until([&] { return asked.size() == 4; }));
  EXPECT_EQ(loads(), 4u);
  EXPECT_EQ(asked, std::vector<std::string>(4, "codex"));
  EXPECT_EQ(h.requests_to("POST /api/spaces/"), 0u) << "no tab starts before the choice";
}

// A new free terminal is listed as soon as the host made it, not only once the terminals list
// is read again (here that read fails, so the list would keep what it had); that list is asked.
TEST_F(SidebarHostCalls, ANewFreeTerminalIsListedAtOnce) {
  // The first read of the terminals ends before the host starts refusing it.
  ASSERT_TRUE(h.run_until([&] { return sidebar.read(h.app()).free_terminals.size() == 2; }));
  h.host.route("GET", "/api/terminals", [](const test_support::Request&) {
    return test_support::Response::error(503, "busy");
  });
  const auto terminals = state::changes::current_count(state::changes::ChangeTopic::terminals);
  std::size_t before = 0;
  with_sidebar([&](Sidebar& s, auto& cx) {
    before = s.free_terminals.size();
    s.create_free_terminal(w().window(), cx);
  });
  std::size_t listed = 0;
  ASSERT_TRUE(h.run_until([&] {
    with_sidebar([&](Sidebar& s, auto&) { listed = s.free_terminals.size(); });
    return listed > before;
  }));
  EXPECT_EQ(listed, before + 1);
  EXPECT_GE(state::changes::current_count(state::changes::ChangeTopic::terminals), terminals + 1);
  // Opened as the sidebar's selection, so its row shows as the page on screen.
  const auto& shown = sidebar.read(h.app()).shown_location();
  ASSERT_TRUE(shown);
  const auto* opened = std::get_if<views::page_location::FreeTerminal>(&*shown);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->id, sidebar.read(h.app()).free_terminals.back().id);
}

// A free terminal made a space raises the terminals and the workspaces counters, and the space
// the host answered with becomes the page shown and the sidebar's selection.
TEST_F(SidebarHostCalls, AFreeTerminalMadeASpaceOpensThatSpace) {
  h.host.route("POST", "/api/terminals/{id}/space", [](const test_support::Request&) {
    return test_support::Response::json(R"({"spaceId": "s9", "tab": {"id": "t9", "spaceId": "s9", "number": 1, "label": "zsh",
      "layout": {"kind": "pane", "paneId": "p9"}, "panes": [{"id": "p9", "number": 1, "label": "zsh"}]}})");
  });
  const auto terminals = state::changes::current_count(state::changes::ChangeTopic::terminals);
  const auto workspaces = state::changes::current_count(state::changes::ChangeTopic::workspaces);
  with_sidebar([&](Sidebar& s, auto& cx) { s.make_space_from_free_terminal("ft1", w().window(), cx); });
  const auto shown_space = [&]() -> std::optional<std::string> {
    const auto& shown = sidebar.read(h.app()).shown_location();
    const auto* space = shown ? std::get_if<views::page_location::Space>(&*shown) : nullptr;
    return space ? std::optional(space->space) : std::nullopt;
  };
  ASSERT_TRUE(h.run_until([&] { return shown_space().has_value(); }));
  EXPECT_EQ(shown_space(), std::optional<std::string>("s9"));
  EXPECT_GE(state::changes::current_count(state::changes::ChangeTopic::terminals), terminals + 1);
  EXPECT_GE(state::changes::current_count(state::changes::ChangeTopic::workspaces), workspaces + 1);
}

// A space made from a typed folder is sent as typed (the host decides what it names), the lists
// are fetched again, and it is offered its icon at once, titled with the folder's name.
TEST_F(SidebarHostCalls, ANewSpaceFromATypedFolderOpensItsIconPicker) {
  with_sidebar([&](Sidebar& s, auto& cx) { s.prompt_new_space(std::nullopt, std::string("w1"), w().window(), cx); });
  ASSERT_TRUE(drawn_until([&] { return w().find("prompt-input").has_value(); }));
  w().key("ctrl-a");
  w().type("~/src/notes/");
  h.host.clear_requests();
  const auto workspaces = state::changes::current_count(state::changes::ChangeTopic::workspaces);
  ASSERT_TRUE(w().click("prompt-submit"));
  ASSERT_TRUE(drawn_until([&] { return w().find("icon-picker-title").has_value(); }));
  EXPECT_TRUE(w().find_text("Icon for notes"));
  EXPECT_GE(state::changes::current_count(state::changes::ChangeTopic::workspaces), workspaces + 1);
  ASSERT_FALSE(writes().empty());
  EXPECT_EQ(writes().front(), R"(POST /api/spaces {"path":"~/src/notes/","workspaceId":"w1","create":false})");
}

// On this computer's own host a new space's folder is chosen in the system's dialog, never typed;
// the chosen folder becomes a space of the workspace, in the group whose menu asked for it.
TEST_F(SidebarHostCalls, OnTheLocalHostANewSpacesFolderIsChosenInTheSystemDialog) {
  auto prompts = use_local_host();

  struct Case {
    std::string name;
    std::function<void()> open;
    std::string title;
    std::vector<std::string> sent;
  };
  const std::vector<Case> cases = {
      {"Choose folder", [&] { with_sidebar([&](Sidebar& s, auto& cx) { s.prompt_new_space(std::nullopt, std::nullopt, w().window(), cx); }); },
       "New space", {R"(POST /api/spaces {"path":"/src/chosen","workspaceId":"w1","create":false})"}},
      {"group menu", [&] { menu_of("group-header:g1", "New space in this group\u2026"); pick("New space in this group\u2026"); },
       "New space in Ops",
       {R"(POST /api/spaces {"path":"/src/chosen","workspaceId":"w1","create":false})",
        R"(POST /api/spaces/new/group {"groupId":"g1"})"}},
  };
  h.host.route("POST", "/api/spaces", [](const test_support::Request&) {
    return test_support::Response::json(R"({"id": "new"})");
  });
  h.host.route("POST", "/api/spaces/{id}/group", [](const test_support::Request&) { return test_support::Response::empty(); });
  for (const auto& c : cases) {
    const auto asked = prompts->requests().size();
    h.host.clear_requests();
    c.open();
    ASSERT_TRUE(drawn_until([&] { return prompts->requests().size() == asked + 1; })) << c.name;
    EXPECT_FALSE(w().find("prompt-input")) << c.name;
    const auto& options = prompts->requests().back().options;
    EXPECT_TRUE(options.directories && !options.files && !options.multiple) << c.name;
    EXPECT_EQ(options.prompt, c.title) << c.name;
    prompts->requests().back().answer(std::vector<std::filesystem::path>{"/src/chosen"});
    ASSERT_TRUE(drawn_until([&] { return writes() == c.sent; })) << c.name << ": " << (writes().empty() ? "" : writes().back());
    // The made space is offered its icon, as a typed one is.
    ASSERT_TRUE(drawn_until([&] { return w().find_text("Icon for chosen").has_value(); })) << c.name;
    w().key("escape");
    ASSERT_TRUE(drawn_until([&] { return !w().find_text("Icon for chosen").has_value(); })) << c.name;
  }
  // A cancelled dialog sends nothing: the next chosen folder is the only request.
  h.host.clear_requests();
  for (const bool cancel : {true, false}) {
    with_sidebar([&](Sidebar& s, auto& cx) { s.prompt_new_space(std::nullopt, std::nullopt, w().window(), cx); });
    prompts->requests().back().answer(cancel ? std::nullopt
                                             : std::optional(std::vector<std::filesystem::path>{"/src/chosen"}));
  }
  ASSERT_TRUE(drawn_until([&] { return !writes().empty(); }));
  EXPECT_EQ(writes(), cases[0].sent);
}


// A new space that the host refuses, or whose move into the group is refused, says so in a
// notice with the host's own words, whether its folder was typed or chosen in the system's dialog:
// no icon picker. A typed folder's prompt is back under the notice, still holding it.
TEST_F(SidebarHostCalls, ARefusedNewSpaceSaysWhyInANotice) {
  std::shared_ptr<ui::FakePathPrompts> prompts;
  struct Case {
    std::string name;
    bool local;
    bool refuse_add;
    bool in_group;
    std::size_t sent;
  };
  // The typed cases first: the host on screen is a remote one until the chosen cases make it local.
  const std::vector<Case> cases = {
      {"typed, space refused", false, true, false, 1},
      {"typed, move into the group refused", false, false, true, 2},
      {"chosen, space refused", true, true, false, 1},
      {"chosen, move into the group refused", true, false, true, 2},
  };
  const auto notices = [&] { return root->read(h.app()).notifications().size(); };
  const auto told = [&](std::size_t before) {
    return drawn_until([&] { return notices() > before; }) &&
           root->read(h.app()).notifications().back().message.find("the host refused it") != std::string::npos;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.local && !prompts) prompts = use_local_host();
    h.host.route("POST", "/api/spaces", [refuse = c.refuse_add](const test_support::Request&) {
      return refuse ? test_support::Response::error(409, "the host refused it")
                    : test_support::Response::json(R"({"id": "new"})");
    });
    h.host.route("POST", "/api/spaces/{id}/group", [](const test_support::Request&) {
      return test_support::Response::error(409, "the host refused it");
    });
    h.host.clear_requests();
    const auto before = notices();
    const auto workspaces = state::changes::current_count(state::changes::ChangeTopic::workspaces);
    const auto asked = prompts ? prompts->requests().size() : 0;
    if (c.in_group) {
      menu_of("group-header:g1", "New space in this group\u2026");
      pick("New space in this group\u2026");
    } else {
      with_sidebar([&](Sidebar& s, auto& cx) { s.prompt_new_space(std::nullopt, std::nullopt, w().window(), cx); });
    }
    if (c.local) {
      ASSERT_TRUE(drawn_until([&] { return prompts->requests().size() == asked + 1; }));
      prompts->requests().back().answer(std::vector<std::filesystem::path>{"/src/chosen"});
    } else {
      ASSERT_TRUE(drawn_until([&] { return w().find("prompt-input").has_value(); }));
      w().key("ctrl-a");
      w().type("/src/chosen");
      ASSERT_TRUE(w().click("prompt-submit"));
    }
    ASSERT_TRUE(told(before));
    EXPECT_EQ(notices(), before + 1) << "one refusal, one notice";
    EXPECT_FALSE(w().find("alert-ok"));
    EXPECT_EQ(writes().size(), c.sent);
    // The typed prompt's own closing fetches the lists again, as every sidebar prompt's does.
    if (c.local) {
      EXPECT_EQ(state::changes::current_count(state::changes::ChangeTopic::workspaces), workspaces);
    }
    EXPECT_FALSE(w().find_text("Icon for chosen"));
    // A typed folder is not lost to the refusal: its prompt is open again, and submitting it as it
    // stands asks for the same folder.
    if (!c.local) {
      ASSERT_TRUE(drawn_until([&] { return w().find("prompt-input").has_value(); }));
      h.host.clear_requests();
      const auto again = notices();
      ASSERT_TRUE(w().click("prompt-submit"));
      ASSERT_TRUE(told(again));
      ASSERT_FALSE(writes().empty());
      EXPECT_NE(writes().front().find("\"path\":\"/src/chosen\""), std::string::npos) << writes().front();
      ASSERT_TRUE(drawn_until([&] { return w().find("prompt-input").has_value(); }));
      ASSERT_TRUE(w().click("prompt-cancel"));
      ASSERT_TRUE(drawn_until([&] { return !w().find("prompt-input").has_value(); }));
    }
    // The notices are closed, as the user would, before the next case's menu is opened under them.
    root->update(h.app(), [](ui::kit::Root& r, auto& rcx) {
      while (!r.notifications().empty()) r.dismiss_notification(r.notifications().back().id, rcx);
    });
  }
}
}  // namespace

namespace {

// A tab row, a pane row and a conversation's "Open" open only spaces the sidebar lists. A
// workspace fetched only because an app tab shows one of its spaces is found by `find_space`,
// yet none of its rows is the sidebar's: opening its tab from here does nothing.
TEST_F(SidebarHostCalls, OnlyTheListedSpacesOpenFromTheirRows) {
  auto text = h.host.records_text("spaces");
  ASSERT_TRUE(text);
  auto all = json::read<std::map<std::string, records::SpaceListing>>(*text);
  ASSERT_TRUE(all);
  records::SpaceSummary far;
  far.id = "s9";
  far.name = "far";
  far.path = "/src/far";
  all->at("w2").ungrouped.push_back(far);
  h.host.set_records("spaces", json::write_compact(*all));
  with_sidebar([](Sidebar& s, ui::Context<Sidebar>& cx) {
    s.set_tracked_workspaces({"w2"});
    s.refresh(cx);
  });
  ASSERT_TRUE(h.run_until([&] { return sidebar.read(h.app()).find_space("s9").has_value(); }));
  auto listener = h.app().new_view<views_test::SidebarListener>(
      [&](ui::Context<views_test::SidebarListener>& cx) { return views_test::SidebarListener(sidebar, cx); });
  const auto opened = [&] {
    std::vector<std::string> out;
    for (const auto& e : listener.read(h.app()).events)
      if (const auto* open = std::get_if<views::sidebar::event::OpenSpace>(&e.event))
        out.push_back(open->space.id + " " + open->tab.value_or("-") + " " + open->pane.value_or("-") + " " +
                      open->conversation.value_or("-"));
    return out;
  };

  records::TabSummary far_tab;
  far_tab.id = "t9";
  far_tab.space_id = "s9";
  records::PaneSummary far_pane;
  far_pane.id = "p9";
  far_pane.conversation_id = "c9";
  records::ConversationSummary far_conversation;
  far_conversation.id = "c9";
  far_conversation.space_id = "s9";
  records::TabSummary near_tab;
  near_tab.id = "t1";
  near_tab.space_id = "s1";
  records::PaneSummary near_pane;
  near_pane.id = "p2";
  near_pane.conversation_id = "c2";
  with_sidebar([&](Sidebar& s, ui::Context<Sidebar>& cx) {
    s.open_space_by_id(far_tab, nullptr, cx);
    s.open_space_by_id(far_tab, &far_pane, cx);
    s.open_space_of_record(far_conversation, cx);
    // The listed space s1 (ungrouped, after the group's s2) opens, with the pane's conversation
    // only when a pane is given.
    s.open_space_by_id(near_tab, nullptr, cx);
    s.open_space_by_id(near_tab, &near_pane, cx);
  });
  EXPECT_EQ(opened(), (std::vector<std::string>{"s1 t1 - -", "s1 t1 p2 c2"}));
}

}  // namespace

namespace {

// A new draft space shows at once, at the tab it was started with, before any listing brings the
// host's own record of it: here no listing ever does.
TEST_F(SidebarHostCalls, ANewDraftSpaceOpensAtOnceAtItsFirstTab) {
  h.host.route("POST", "/api/draft-spaces", [](const test_support::Request&) {
    return test_support::Response::json(
        R"({"id": "d9", "tab": {"id": "t9", "spaceId": "d9", "number": 1, "label": "1", "labelSource": "number",
            "layout": {"kind": "pane", "paneId": "p9"}, "panes": [{"id": "p9", "number": 1, "label": "zsh"}]}})");
  });
  h.host.route("GET", "/api/spaces", [](const test_support::Request&) { return test_support::Response::error(500, "busy"); });
  auto listener = h.app().new_view<views_test::SidebarListener>(
      [&](ui::Context<views_test::SidebarListener>& cx) { return views_test::SidebarListener(sidebar, cx); });
  with_sidebar([&](Sidebar& s, auto& cx) { s.start_draft_space(std::nullopt, std::nullopt, w().window(), cx); });
  const auto opened = [&]() -> std::optional<views::sidebar::event::OpenSpace> {
    for (const auto& e : listener.read(h.app()).events)
      if (const auto* open = std::get_if<views::sidebar::event::OpenSpace>(&e.event)) return *open;
    return std::nullopt;
  };
  ASSERT_TRUE(h.run_until([&] { return opened().has_value(); }));
  EXPECT_EQ(opened()->space.id, "d9");
  EXPECT_EQ(opened()->tab, "t9");
  EXPECT_FALSE(sidebar.read(h.app()).find_space("d9"));

  // What stands for it meanwhile.
  records::DraftStarted started;
  started.id = "d9";
  started.tab.id = "t9";
  const auto placeholder = records::SpaceSummary::placeholder_for_draft(started);
  EXPECT_EQ(placeholder.name, "New space");
  EXPECT_EQ(placeholder.kind, records::SpaceKind::Folder);
  EXPECT_EQ(placeholder.path, "");
  ASSERT_EQ(placeholder.tabs.size(), 1u);
  EXPECT_EQ(placeholder.tabs[0].id, "t9");
  EXPECT_EQ(placeholder.tab_count, 1u);
  ASSERT_TRUE(placeholder.draft);
  EXPECT_FALSE(placeholder.draft->existing_space_id);
}

}  // namespace
