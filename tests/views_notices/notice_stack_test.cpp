#include <unordered_map>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <unordered_set>

#include "api/client.hpp"
#include "core/clock.hpp"
#include "core/fs.hpp"
#include "state/session.hpp"
#include "json/json.hpp"
#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "ui/kit/keys.hpp"
#include "ui/kit/root.hpp"
#include "ui/scene.hpp"
#include "views/common/sounds/player.hpp"
#include "../views/root_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "views/drafts.hpp"
#include "views/pages/home/home_page.hpp"
#include "views/pages/pipeline/pipeline_page.hpp"
#include "views/root/vasdel_app.hpp"
#include "views/common/inbox_badge/inbox_badge.hpp"
#include "views/notices/notice_stack.hpp"
#include "views/common/notifications.hpp"
#include "views/common/sounds/sounds.hpp"
#include "views/model/relative_time/relative_time.hpp"
#include "views/workbench/workbench.hpp"

namespace {

namespace fs = std::filesystem;
using views::VasdelApp;
using views::notices::NoticeStack;

// One workspace with one space; a terminal-mode agent working in it and a chat-mode agent whose
// chat holds a pending permission.
constexpr const char* kHost = R"({
  "workspaces": [{"id": "w1", "name": "Acme", "spaceCount": 1}],
  "pull-requests": {"w1": [], "w2": []},
  "spaces": {"w1": {"groups": [], "ungrouped": [{"id": "web", "kind": "folder", "name": "web", "path": "/src/web",
      "tabCount": 1, "customIcon": false, "children": [], "agents": {"working": 2, "idle": 0, "blocked": 0},
      "git": {"branch": "fix/login", "repoName": "web", "isRoot": true, "linkedWorktree": false},
      "tabs": [{"id": "t1", "spaceId": "web", "number": 1, "name": "login fix", "label": "login fix", "labelSource": "name",
                "panes": [{"id": "t1-p1", "number": 1, "label": "1", "conversationId": "c-term"}],
                "layout": {"kind": "pane", "paneId": "t1-p1"}}]}], "order": []}},
  "tabs": {"web": [{"id": "t1", "spaceId": "web", "number": 1, "name": "login fix", "label": "login fix",
                    "labelSource": "name", "panes": [{"id": "t1-p1", "number": 1, "label": "1", "conversationId": "c-term"}],
                    "layout": {"kind": "pane", "paneId": "t1-p1"}}]},
  "conversations": [
    {"id": "c-term", "seat": "claude:default", "agentSessionId": "s1", "mode": "terminal", "spaceId": "web",
     "title": "Fix the login timeout", "activity": "working", "steps": [], "terminalOpen": true,
     "lastAction": "Bash: npm test -- --watch=false", "lastCommand": "npm test -- --watch=false",
     "summary": "Runs the session tests", "tab": {"id": "t1", "number": 1, "label": "1", "labelSource": "agent", "pane": 1},
     "lastActivityAt": 10},
    {"id": "c-chat", "seat": "codex:default", "agentSessionId": "s2", "mode": "chat", "spaceId": "web",
     "title": "Tidy the README", "activity": "working", "steps": [], "terminalOpen": false, "lastActivityAt": 10}
  ],
  "conversation-state": {"c-term": {}, "c-chat": {"chat": {"seq": 2, "pending": ["perm-1"], "messages": [
    {"id": "m1", "conversationId": "c-chat", "seq": 1, "role": "assistant", "createdAt": 1,
     "parts": [{"kind": "permission", "id": "perm-0", "tool": "Bash", "input": {"command": "ls"}, "status": "allowed"}]},
    {"id": "m2", "conversationId": "c-chat", "seq": 2, "role": "assistant", "createdAt": 2,
     "parts": [{"kind": "permission", "id": "perm-1", "tool": "Bash",
                "input": {"command": "git push --force\n  origin main"}, "summary": "Push to origin", "status": "pending"}]}]}}}
})";

struct Notices : ::testing::Test {
  views_test::ViewHarness h;
  fs::path dir = views_test::test_folder("vasdel-notices");
  VasdelApp::Paths paths = views_test::root_paths(dir);
  ui::harness::TestWindow window{h.t, {}};
  ui::View<VasdelApp> root;
  // What the host lists, and how many conversations that is.
  std::string seed = kHost;
  std::size_t listed = 2;

  void SetUp() override {
    ASSERT_TRUE(h.host.seed(seed));
    ui::kit::init(h.app());  // the inputs' keys
    // No sound from a test run, and cards on whatever the user's files say.
    views::sounds::Sounds::ensure_global(h.app()).prefs = records::SoundPrefs{};
    views::sounds::Sounds::ensure_global(h.app()).prefs.muted = true;
    views::notifications::Notifications::ensure_global(h.app()).prefs = state::alerts::NotifyPrefs{};
    // Inside the kit's root, as the program shows it: dialogs open over it.
    auto opened = views_test::open_root(h, paths, {1200, 800});
    window = opened.window;
    root = opened.view;
    ASSERT_TRUE(h.run_until([&] {
      const auto& s = root.read(h.app()).sidebar().read(h.app());
      return s.has_space_listing() && s.conversations().size() == listed;
    }));
    // The first pass has recorded the agents; a list the host holds (below) is no step's to wait for.
    h.begin_step();
    ASSERT_TRUE(h.run_until_step_done());
  }
  // A save the last step started (a page opened, the session written) may still be writing into
  // the folder: keep the app running until the folder is gone.
  void TearDown() override {
    (void)h.run_until([&] {
      std::error_code ec;
      fs::remove_all(dir, ec);
      return !fs::exists(dir);
    });
  }

  const NoticeStack& stack() { return root.read(h.app()).notices().read(h.app()); }
  // The window shows the workbench of the space `id`.
  bool shows_workbench_of(std::string_view id) {
    const auto& r = root.read(h.app());
    auto wb = r.page().kind == views::ActivePage::Workbench ? r.page().view.downcast<views::workbench::Workbench>()
                                                          : std::nullopt;
    return wb && wb->read(h.app()).space().id == id;
  }
  // Every card has come to rest where the pile puts it.
  bool cards_at_rest() {
    const auto now = core::now();
    return std::none_of(stack().entries().begin(), stack().entries().end(), [&](const auto& e) {
      return e.offset_y.moving(now) || e.scale.moving(now) || e.height.moving(now) || e.opacity.moving(now) ||
             e.content_opacity.moving(now);
    });
  }
  void post(const std::string& path, std::string body) {
    auto r = api::client::send_json(views::host_api(h.app()), "POST", path, json::parse(body).value());
    ASSERT_TRUE(r) << r.error().message();
  }
  // Clicks the held-message badge of c-term's sidebar row once the host's messages show there;
  // the pointer comes to it over its row, as a user's does.
  bool click_row_badge() {
    if (!h.run_until([&] { return window.find("inbox-indicator-row-c-term").has_value(); })) return false;
    const auto row = window.bounds("conversation.c-term");
    if (!row) return false;
    window.mouse_move(row->center());
    window.draw();
    views_test::let_menu_dismissal_pass(h.app());
    return window.click("inbox-indicator-row-c-term");
  }
  void set_activity(const std::string& id, const char* activity) {
    auto list = json::parse(*h.host.records_text("conversations")).value();
    for (auto& c : list.as_array())
      if (c.find("id")->as_string() == id) c.as_object().insert("activity", activity);
    h.host.set_records("conversations", json::write_compact(list));
    h.host.publish_event(R"({"type":"changed","topic":"conversations"})");
  }
  std::string host_activity(const std::string& id) {
    const auto list = json::parse(h.host.records_text("conversations").value_or("[]"));
    if (!list || !list->is_array()) return {};
    for (const auto& c : list->as_array())
      if (c.find("id")->as_string() == id) return c.find("activity")->as_string();
    return {};
  }
  bool card_shows(const std::string& text) {
    return h.run_until([&] { return window.find("notice-card") && window.find_text(text); });
  }
  // Once the card has risen into place, the pointer over its header.
  void hover_card() {
    ASSERT_TRUE(h.run_until_still(window));
    const auto b = window.bounds("notice-card").value();
    window.mouse_move({b.origin.x + 40, b.origin.y + 20});
    ASSERT_TRUE(h.run_until_still(window));
  }
  void save(const std::string& name) {
    for (bool dark : {true, false}) {
      theme::ThemeSetting s;
      s.mode.kind = dark ? records::ThemeMode::Kind::Dark : records::ThemeMode::Kind::Light;
      theme::install_setting(h.app(), s, false);
      window.window().refresh();
      (void)h.run_until_still(window);
      (void)window.save_png(fs::path(VASDEL_BINARY_DIR) / ("views-notices-" + name + (dark ? "-dark" : "-light") + ".png"));
    }
    theme::ThemeSetting back;
    back.mode.kind = records::ThemeMode::Kind::Dark;
    theme::install_setting(h.app(), back, false);
  }
};

TEST_F(Notices, AnAgentAskingForPermissionGetsACardWhoseAllowReachesTheHost) {
  post("/api/test/agents/c-term/wait", R"({"kind":"permission","summary":"Run the test suite"})");
  ASSERT_TRUE(card_shows("Needs you"));
  EXPECT_TRUE(window.find_text("Fix the login timeout"));
  EXPECT_TRUE(window.find("notice-c-term-place"));
  // A terminal agent waiting for a permission shows its last shell command, on one line.
  EXPECT_TRUE(window.find_text("npm test -- --watch=false"));
  EXPECT_FALSE(window.find("notice-allow"));  // collapsed: no buttons yet
  const auto card = window.bounds("notice-card").value();
  EXPECT_NEAR(card.origin.x + card.size.width, 1200 - 16, 2);  // 16 from the right edge

  hover_card();
  ASSERT_TRUE(h.run_until([&] { return window.find("notice-allow").has_value(); }));
  EXPECT_FALSE(window.find("notice-reply"));  // answered with Allow/Deny, not typed
  save("needs-you");
  ASSERT_TRUE(window.click("notice-allow"));
  // The key goes to the agent's tab, and the host lets the agent work again.
  ASSERT_TRUE(h.run_until([&] { return host_activity("c-term") == "working"; }));
  EXPECT_EQ(h.requests_to("POST /api/tabs/t1/input"), 1u);
  EXPECT_NE(h.host.records_text("tab-inputs").value_or("").find(R"("tab":"t1","key":"1")"), std::string::npos)
      << h.host.records_text("tab-inputs").value_or("");
  ASSERT_TRUE(h.run_until([&] { return stack().entries().empty(); }));
}

TEST_F(Notices, AFailedAnswerShowsWhyAndTheButtonsWorkAgain) {
  // The host's own reason first; then a proxy's page while the host restarts, with no words.
  auto answers = std::make_shared<std::atomic<int>>(0);
  h.host.route("POST", "/api/tabs/{id}/input", [answers](const test_support::Request&) {
    if (answers->fetch_add(1) == 0) return test_support::Response::error(500, "agent is gone");
    test_support::Response gateway;
    gateway.status = 502;
    gateway.content_type = "text/html";
    gateway.body = "<html><body>502 Bad Gateway</body></html>";
    return gateway;
  });
  post("/api/test/agents/c-term/wait", R"({"kind":"permission","summary":"Run it"})");
  ASSERT_TRUE(card_shows("Needs you"));
  hover_card();
  ASSERT_TRUE(h.run_until([&] { return window.find("notice-deny").has_value(); }));
  ASSERT_TRUE(window.click("notice-deny"));
  ASSERT_TRUE(h.run_until([&] { return window.find("notice-error").has_value(); }));
  EXPECT_TRUE(window.find_text("agent is gone"));  // the host's reason as it gave it
  EXPECT_EQ(stack().live_count(), 1u);
  const auto& card = stack().entries().front().card.read(h.app());
  EXPECT_FALSE(card.answered());
  save("failed");
  ASSERT_TRUE(window.click("notice-deny"));
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/tabs/t1/input") == 2; }));
  ASSERT_TRUE(h.run_until([&] {
    window.draw();
    return window.find_text("The server did not answer (status 502).").has_value();
  })) << "said in plain words, not the request line";
  EXPECT_FALSE(window.find_text("POST /api/tabs/t1/input failed with 502"));
}

TEST_F(Notices, AFinishedAgentTakesATypedReplyAndBlankOnesAreNotSent) {
  set_activity("c-term", "idle");
  ASSERT_TRUE(card_shows("Finished"));
  EXPECT_TRUE(window.find_text("Runs the session tests"));  // its summary, on one line
  hover_card();
  ASSERT_TRUE(h.run_until([&] { return window.find("notice-reply").has_value(); }));
  EXPECT_FALSE(window.find("notice-allow"));
  ASSERT_TRUE(window.click("notice-reply-input"));
  window.type("   ");
  EXPECT_TRUE(window.key("enter"));
  EXPECT_EQ(h.requests_to("POST /api/tabs/t1/input"), 0u);
  window.type("and the e2e ones too ");
  save("finished");
  EXPECT_TRUE(window.key("enter"));
  // Sent trimmed: the blanks stayed in the field, and the one input the host gets is this, so the
  // blank Enter sent nothing.
  ASSERT_TRUE(h.run_until([&] {
    return h.host.records_text("tab-inputs").value_or("").find(R"("tab":"t1","text":"and the e2e ones too","submit":true)") !=
           std::string::npos;
  })) << h.host.records_text("tab-inputs").value_or("");
  EXPECT_EQ(h.requests_to("POST /api/tabs/t1/input"), 1u);
  ASSERT_TRUE(h.run_until([&] { return stack().live_count() == 0; }));
}

// With every workspace listed, the card's place names the workspace with its own icon (here an
// emoji), not its initial.
TEST_F(Notices, ThePlaceNamesTheWorkspaceWithItsOwnIcon) {
  h.host.set_records("workspaces", R"([{"id": "w1", "name": "Acme", "spaceCount": 1,
      "appearance": {"source": "custom", "draw": {"type": "emoji", "emoji": "\u26f5"}}}])");
  auto sidebar = root.read(h.app()).sidebar();
  sidebar.update(h.app(), [](views::sidebar::Sidebar& s, ui::Context<views::sidebar::Sidebar>& cx) { s.show_all_workspaces(cx); });
  h.host.publish_event(R"({"type":"changed","topic":"workspaces"})");
  ASSERT_TRUE(h.run_until([&] {
    const auto& s = sidebar.read(h.app());
    return s.all_workspaces() && !s.workspaces().empty() && s.workspaces().front().appearance.has_value();
  }));
  set_activity("c-term", "idle");
  ASSERT_TRUE(card_shows("Finished"));
  // The sidebar's switcher shows the same glyph: the one that counts lies in the place row, read
  // once the card has risen into place.
  std::optional<ui::Bounds> place;
  auto inside = [&](const std::string& text) {
    for (const auto& e : window.find_all_text(text))
      if (place->contains(e.bounds.center())) return true;
    return false;
  };
  // The icon can settle a frame after the name: wait for both.
  EXPECT_TRUE(h.run_until([&] {
    window.draw();
    place = window.bounds("notice-c-term-place");
    return place && inside("Acme") && inside("\u26f5");
  }));
  EXPECT_FALSE(inside("A"));
}

// The send button is a bare, quiet arrow until the reply holds text; then an accent disc that
// brightens under the pointer.
TEST_F(Notices, TheSendButtonLightsUpOnlyOnceThereIsAReply) {
  set_activity("c-term", "idle");
  ASSERT_TRUE(card_shows("Finished"));
  hover_card();
  ASSERT_TRUE(h.run_until([&] { return window.find("notice-reply").has_value(); }));
  const auto colors = theme::get_or_build_current(h.app());
  auto fill_under_send = [&]() -> std::optional<ui::Hsla> {
    const auto send = window.bounds("notice-send");
    if (!send) return std::nullopt;
    window.mouse_move(send->center());
    h.t.run_until_idle();
    window.draw();
    std::optional<ui::Hsla> fill;
    for (const ui::DrawOp& op : window.window().scene().ops())
      if (const auto* q = std::get_if<ui::draw::Quad>(&op); q && q->bounds == *send && q->background.color.a > 0)
        fill = q->background.color;
    return fill;
  };
  EXPECT_EQ(fill_under_send(), std::nullopt);
  ASSERT_TRUE(window.click("notice-reply-input"));
  window.type("ok");
  EXPECT_EQ(fill_under_send(), theme::to_ui(colors->accent_bright()));
}

// A reply goes to the tab whose pane shows the conversation when the conversation names no tab of
// its own; with no such tab the card says so and sends nothing.
TEST_F(Notices, ARepliesTabIsFoundThroughItsPaneAndWithoutOneNothingIsSent) {
  auto list = json::parse(*h.host.records_text("conversations")).value();
  for (auto& c : list.as_array())
    if (c.find("id")->as_string() == "c-term")
      std::erase_if(c.as_object().members(), [](const json::Member& m) { return m.key == "tab"; });
  h.host.set_records("conversations", json::write_compact(list));
  set_activity("c-term", "idle");
  ASSERT_TRUE(card_shows("Finished"));
  hover_card();
  ASSERT_TRUE(h.run_until([&] { return window.find("notice-reply").has_value(); }));
  ASSERT_TRUE(window.click("notice-reply-input"));
  window.type("thanks");
  EXPECT_TRUE(window.key("enter"));
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/tabs/t1/input") == 1; }));
  ASSERT_TRUE(h.run_until([&] { return stack().live_count() == 0; }));

  // The chat agent is in no tab and no pane.
  set_activity("c-chat", "idle");
  ASSERT_TRUE(card_shows("Tidy the README"));
  hover_card();
  ASSERT_TRUE(h.run_until([&] { return window.find("notice-reply").has_value(); }));
  ASSERT_TRUE(window.click("notice-reply-input"));
  window.type("and the badges");
  EXPECT_TRUE(window.key("enter"));
  ASSERT_TRUE(h.run_until([&] { return window.find_text("This agent has no open tab to send to.").has_value(); }));
  EXPECT_EQ(h.requests_to("POST /api/tabs/"), 1u);
  ASSERT_EQ(stack().live_count(), 1u);
  EXPECT_FALSE(stack().entries().front().card.read(h.app()).answered());  // it can be sent once there is a tab
}

// What the host names on a card shows on one line in its written order: the conversation's title
// and the agent's summary with line breaks and a directional override in them.
TEST_F(Notices, HostNamesOnACardShowOnOneLineInTheirWrittenOrder) {
  auto list = json::parse(*h.host.records_text("conversations")).value();
  for (auto& c : list.as_array()) {
    if (c.find("id")->as_string() != "c-term") continue;
    c.as_object().insert("title", "Fix the\r\nlogin \u202Eexe.LIVE");
    c.as_object().insert("summary", "Runs the\nsession tests");
  }
  h.host.set_records("conversations", json::write_compact(list));
  set_activity("c-term", "idle");
  ASSERT_TRUE(card_shows("Fix the  login \u2060exe.LIVE"));
  EXPECT_TRUE(window.find_text("Runs the session tests"));
  for (const auto& e : window.all()) {
    EXPECT_EQ(e.text.find_first_of("\r\n"), std::string::npos) << e.id << ": " << e.text;
    EXPECT_EQ(e.text.find("\u202E"), std::string::npos) << e.id << ": " << e.text;
  }
}

// A chat agent the sample host makes wait asks in its chat, as a host's agent does: its card
// shows the question, and the home page counts it among the agents waiting for the user.
TEST_F(Notices, AChatAgentMadeToWaitAsksInItsChatAndCountsAsWaiting) {
  h.host.set_records("conversation-state", R"({"c-term": {}, "c-chat": {"chat": {"seq": 0, "pending": [], "messages": []}}})");
  post("/api/test/agents/c-chat/wait", R"({"kind":"question","summary":"Which README sections stay?"})");
  ASSERT_TRUE(card_shows("Which README sections stay?"));
  EXPECT_TRUE(h.run_until([&] {
    window.draw();
    return window.find_text("Waiting for you").has_value();
  })) << "the home page counts the chat agent as waiting";
}

TEST_F(Notices, AChatPermissionIsLookedUpAndAllowedThroughTheChat) {
  post("/api/test/agents/c-chat/wait", R"({"kind":"permission","summary":"Push to origin"})");
  ASSERT_TRUE(card_shows("Needs you"));
  hover_card();
  ASSERT_TRUE(h.run_until([&] { return window.find("notice-allow").has_value(); }));
  // The pending request's command on one line: each line feed one space, the lines as written.
  EXPECT_TRUE(window.find_text("git push --force   origin main"));
  EXPECT_EQ(h.requests_to("GET /api/conversations/c-chat/chat"), 1u);
  ASSERT_TRUE(window.click("notice-allow"));
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/conversations/c-chat/chat/answers") == 1; }));
  ASSERT_TRUE(h.run_until([&] { return stack().live_count() == 0; }));
}

// While the window is in the background a question comes as a system notification: a plain click on it
// opens its agent, its Deny button answers the agent, and it is withdrawn once the agent works again.
TEST_F(Notices, WhileTheWindowIsInactiveANotificationComesAndItsDenyAnswers) {
  window.set_active(false);
  post("/api/test/agents/c-term/wait", R"({"kind":"permission","summary":"Run it"})");
  auto notifier = std::dynamic_pointer_cast<ui::FakeNotifier>(h.app().services().notifier);
  ASSERT_TRUE(notifier);
  ASSERT_TRUE(h.run_until([&] { return !notifier->shown().empty(); }));
  const auto& shown = notifier->shown().back();
  EXPECT_EQ(shown.tag, "vasdel:needsYou:c-term");
  EXPECT_EQ(shown.title, "Fix the login timeout needs permission");
  EXPECT_EQ(shown.body, "Run it");
  EXPECT_EQ(shown.actions.size(), 2u);
  EXPECT_TRUE(stack().entries().empty());  // no card
  // Not a button id: a plain click, which opens the agent's space with it and leaves no tag behind.
  notifier->activate({shown.tag, "Deny"});
  ASSERT_TRUE(h.run_until([&] { return shows_workbench_of("web"); }));
  EXPECT_EQ(views::notifications::Notifications::ensure_global(h.app()).activated_tag, std::nullopt);
  EXPECT_EQ(h.requests_to("POST /api/conversations/c-term/chat/answers"), 0u);
  notifier->activate({shown.tag, "deny"});
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/conversations/c-term/chat/answers") == 1; }));
  // Once the agent works again the notification is withdrawn.
  set_activity("c-term", "working");
  ASSERT_TRUE(h.run_until([&] {
    for (const auto& n : notifier->shown())
      if (n.tag == shown.tag) return false;
    return true;
  }));
}

// A terminal agent's system notification names its pane, not a conversation: a click on it brings
// the window up and takes the request, and opens no page, as for any conversation not listed.
TEST_F(Notices, AClickOnATerminalAgentsNotificationOnlyTakesTheRequest) {
  auto list_shell_agent = [&](const char* activity) {
    h.host.set_records("shell-agents", std::string(R"([{"spaceId": "web", "tabId": "t1", "paneId": "t1-p2",
        "location": "1", "tool": "codex", "title": "Port the importer", "tabNumber": 1, "activity": ")") +
                                           activity + R"("}])");
    h.host.publish_event(R"({"type":"changed","topic":"shell-agents"})");
    ASSERT_TRUE(h.run_until([&] {
      const auto& agents = root.read(h.app()).sidebar().read(h.app()).shell_agents;
      return agents.size() == 1 && agents[0].activity == (std::string_view(activity) == "idle"
                                                              ? records::AgentActivity::Idle
                                                              : records::AgentActivity::Working);
    }));
  };
  list_shell_agent("working");
  ASSERT_TRUE(h.run_until_step_done());  // the pass has recorded it working
  window.set_active(false);
  list_shell_agent("idle");
  auto notifier = std::dynamic_pointer_cast<ui::FakeNotifier>(h.app().services().notifier);
  ASSERT_TRUE(notifier);
  std::string tag;
  ASSERT_TRUE(h.run_until([&] {
    for (const auto& n : notifier->shown())
      if (n.tag.ends_with("t1-p2")) tag = n.tag;
    return !tag.empty();
  }));
  EXPECT_NE(root.read(h.app()).page().kind, views::ActivePage::Workbench);
  h.begin_step();
  notifier->activate({tag, std::nullopt});
  ASSERT_TRUE(h.run_until([&] { return !views::notifications::Notifications::ensure_global(h.app()).activated_tag; }));
  ASSERT_TRUE(h.run_until_step_done());
  EXPECT_NE(root.read(h.app()).page().kind, views::ActivePage::Workbench);
}

// The agent row's menu mutes the agent: the app-wide set, the session file and the sidebar's copy
// follow, no card rises for it, and unmuting brings its cards back.
TEST_F(Notices, AMutedAgentStaysQuietUntilUnmutedAndTheSessionKeepsTheSet) {
  auto open_row_menu = [&] {
    ASSERT_TRUE(h.run_until([&] { return window.find("conversation.c-term").has_value(); }));
    window.click(window.bounds("conversation.c-term")->center(), ui::MouseButton::Right);
    ASSERT_TRUE(h.run_until_drawn(window, [&] {
      return window.find("menu-row-Mute notifications") || window.find("menu-row-Unmute notifications");
    }));
  };
  const auto& sidebar = [&]() -> const views::sidebar::Sidebar& { return root.read(h.app()).sidebar().read(h.app()); };
  const auto listed_activity = [&](const std::string& id) -> std::optional<records::AgentActivity> {
    for (const auto& c : sidebar().conversations())
      if (c.id == id) return c.activity;
    return std::nullopt;
  };
  auto session_muted = [&] {
    VasdelApp::wait_for_session_writes();
    return state::Session::load(paths.session).muted_agents;
  };

  open_row_menu();
  ASSERT_TRUE(window.find("menu-row-Mute notifications"));
  EXPECT_FALSE(window.find("menu-row-Unmute notifications"));
  save("row-menu");
  ASSERT_TRUE(window.click("menu-row-Mute notifications"));
  EXPECT_TRUE(h.run_until([&] {
    return views::notifications::Notifications::ensure_global(h.app()).muted_agents.contains("c-term") &&
           !sidebar().muted_agents().empty();
  }));
  EXPECT_EQ(sidebar().muted_agents(), std::set<std::string>{"c-term"});
  EXPECT_EQ(session_muted(), std::unordered_set<std::string>{"c-term"});
  // A change of the app-wide state that keeps the set writes no session.
  fs::remove(paths.session);
  h.app().update_global<views::notifications::Notifications>([](auto&, ui::App&) {});
  ASSERT_TRUE(h.run_until_step_done());
  VasdelApp::wait_for_session_writes();
  EXPECT_FALSE(fs::exists(paths.session));

  post("/api/test/agents/c-term/wait", R"({"kind":"question","summary":"Which branch?"})");
  ASSERT_TRUE(h.run_until([&] { return listed_activity("c-term") == records::AgentActivity::Blocked; }));
  // Until what the blocked agent's listing set going is done: a card would have come by then.
  ASSERT_TRUE(h.run_until_step_done());
  EXPECT_TRUE(stack().entries().empty());

  open_row_menu();
  ASSERT_TRUE(window.click("menu-row-Unmute notifications"));
  EXPECT_TRUE(h.run_until([&] { return sidebar().muted_agents().empty(); }));
  EXPECT_TRUE(session_muted().empty());
  // The next time it needs the user, its card comes.
  set_activity("c-term", "working");
  ASSERT_TRUE(h.run_until([&] { return listed_activity("c-term") == records::AgentActivity::Working; }));
  ASSERT_TRUE(h.run_until_step_done());  // the pass has recorded it working
  post("/api/test/agents/c-term/wait", R"({"kind":"question","summary":"Which branch now?"})");
  EXPECT_TRUE(card_shows("Needs you"));
}

// A root view built for a session that names muted agents hands them to the notices and the
// sidebar before anything is announced.
TEST_F(Notices, TheSessionsMutedAgentsReachTheNoticesAndTheSidebarAtStart) {
  state::Session session;
  session.muted_agents = {"c-term"};
  VasdelApp::wait_for_session_writes();
  ASSERT_TRUE(core::write_atomic(paths.session, session.to_text()));
  views::notifications::Notifications::ensure_global(h.app()).muted_agents.clear();
  const auto second = views_test::open_root(h, paths, {1200, 800}).view;
  EXPECT_EQ(views::notifications::Notifications::ensure_global(h.app()).muted_agents, std::set<std::string>{"c-term"});
  EXPECT_EQ(second.read(h.app()).sidebar().read(h.app()).muted_agents(), std::set<std::string>{"c-term"});
}

// A click on a card opens its agent's space at the agent's tab as any space request does: an agent
// of another workspace's space (the sidebar lists only the one shown) is found on the host, and
// the window moves to that workspace.
TEST_F(Notices, ACardsClickOpensItsAgentEvenInAnotherWorkspace) {
  h.host.set_records("workspaces", R"([{"id": "w1", "name": "Acme", "spaceCount": 1},
                                       {"id": "w2", "name": "Home", "spaceCount": 1}])");
  auto spaces = json::parse(*h.host.records_text("spaces")).value();
  spaces.as_object().insert("w2", json::parse(R"({"groups": [], "order": [], "ungrouped": [{"id": "docs",
      "kind": "folder", "name": "docs", "path": "/src/docs", "tabCount": 1, "customIcon": false, "children": [],
      "agents": {"working": 1, "idle": 0, "blocked": 0}}]})").value());
  h.host.set_records("spaces", json::write_compact(spaces));
  auto conversations = json::parse(*h.host.records_text("conversations")).value();
  conversations.as_array().push_back(json::parse(R"({"id": "c-docs", "seat": "claude:default",
      "agentSessionId": "s3", "mode": "terminal", "spaceId": "docs", "title": "Write the setup guide",
      "activity": "working", "steps": [], "terminalOpen": true, "lastActivityAt": 10,
      "tab": {"id": "t9", "number": 1, "label": "1", "labelSource": "agent", "pane": 1}})").value());
  h.host.set_records("conversations", json::write_compact(conversations));
  h.host.publish_event(R"({"type":"changed","topic":"conversations"})");
  ASSERT_TRUE(h.run_until([&] { return root.read(h.app()).sidebar().read(h.app()).conversations().size() == 3; }));
  ASSERT_TRUE(h.run_until_step_done());  // the pass has recorded it working
  set_activity("c-docs", "idle");
  ASSERT_TRUE(card_shows("Write the setup guide"));
  hover_card();
  const auto b = window.bounds("notice-card").value();
  window.click(ui::Point{b.origin.x + 40, b.origin.y + 20});
  ASSERT_TRUE(h.run_until([&] {
    const auto& r = root.read(h.app());
    auto wb = r.page().kind == views::ActivePage::Workbench ? r.page().view.downcast<views::workbench::Workbench>()
                                                          : std::nullopt;
    return wb && wb->read(h.app()).space().id == "docs";
  }));
  EXPECT_GE(h.requests_to("GET /api/locate/space/docs"), 1u);  // looked up, not listed
  EXPECT_EQ(root.read(h.app()).sidebar().read(h.app()).current_workspace(), "w2");
  EXPECT_EQ(stack().live_count(), 0u);
}

// The card takes the pointer: a click on it opens its agent and nothing of the page beneath it,
// here the home page's row of the other conversation.
TEST_F(Notices, AClickOnACardReachesNothingBeneathIt) {
  const std::string row_id = "home-conversation-c-chat-r";
  ASSERT_TRUE(h.run_until_shown(window, row_id));
  post("/api/test/agents/c-term/wait", R"({"kind":"question","summary":"Which branch?"})");
  ASSERT_TRUE(card_shows("Needs you"));
  // A window as low as the card lies over the row.
  window.resize({1200, window.bounds(row_id)->bottom() + 60});
  ASSERT_TRUE(h.run_until([&] {  // risen into place
    window.draw();
    return cards_at_rest();
  }));
  const auto card = window.bounds("notice-card").value();
  const auto under = window.bounds(row_id).value();
  const ui::Point at{std::max(card.left(), under.left()) + 20, under.center().y};
  ASSERT_TRUE(card.contains(at) && under.contains(at)) << "the card lies over the row";
  // What the home page asks the root view to open.
  auto home = root.read(h.app()).page().view.downcast<views::pages::home::HomePage>();
  ASSERT_TRUE(home);
  std::size_t home_asked = 0;
  views_test::PageEventRecorder heard(h.app(), *home, [&](const views::PageEvent&) { ++home_asked; });
  window.click(at);
  ASSERT_TRUE(h.run_until([&] {
    const auto& r = root.read(h.app());
    auto wb = r.page().kind == views::ActivePage::Workbench ? r.page().view.downcast<views::workbench::Workbench>()
                                                          : std::nullopt;
    return wb && wb->read(h.app()).active_tab() == "t1";
  }));
  EXPECT_EQ(home_asked, 0u);
}

// The card grows upwards from the pile's bottom edge when the pointer comes onto it. Had it grown
// while the pointer came onto its close button, the press meant for the button would land on the
// card's body and open the agent.
TEST_F(Notices, TheCloseButtonStaysUnderThePointerAndDismissesTheCard) {
  set_activity("c-term", "idle");
  ASSERT_TRUE(card_shows("Finished"));
  ASSERT_TRUE(h.run_until([&] {
    window.draw();
    return cards_at_rest();
  }));
  const ui::Point on_close = window.bounds("notice-dismiss").value().center();
  window.mouse_move(on_close);
  ASSERT_TRUE(h.run_until_still(window));
  ASSERT_TRUE(window.bounds("notice-dismiss").value().contains(on_close)) << "the button moved from under the pointer";
  EXPECT_FALSE(window.find("notice-reply"));

  // Over the card's title it opens, and its close button, where it now is, keeps it open.
  const auto title = window.bounds("notice-title").value();
  window.mouse_move(title.center());
  ASSERT_TRUE(h.run_until([&] { return window.find("notice-reply").has_value(); }));
  ASSERT_TRUE(h.run_until_still(window));
  const ui::Point on_open_close = window.bounds("notice-dismiss").value().center();
  window.mouse_move(on_open_close);
  ASSERT_TRUE(h.run_until_still(window));
  EXPECT_TRUE(window.find("notice-reply"));
  ASSERT_TRUE(window.bounds("notice-dismiss").value().contains(on_open_close));

  window.click(on_open_close);
  ASSERT_TRUE(h.run_until([&] { return stack().live_count() == 0; }));
  EXPECT_FALSE(shows_workbench_of("web")) << "dismissed, not opened";
}

TEST_F(Notices, TheRootViewDropsACardWhoseAgentNoLongerWaits) {
  post("/api/test/agents/c-term/wait", R"({"kind":"question","summary":"Which branch?"})");
  ASSERT_TRUE(card_shows("Needs you"));
  set_activity("c-term", "working");
  ASSERT_TRUE(h.run_until([&] { return stack().entries().empty(); }));
}

// The same host with thousands of idle agents more: each notification pass runs on the background
// pool and is applied in order, so an agent that starts waiting gets its card and loses it when it
// works again, and two agents that start waiting one right after the other both get theirs.
struct LongHostNotices : Notices {
  LongHostNotices() {
    std::string more;
    for (int i = 0; i < 2400; ++i)
      more += fmt::format(R"({{"id": "c-idle-{0}", "seat": "claude:default", "agentSessionId": "idle-{0}", "mode": "terminal",)"
                          R"( "spaceId": "web", "title": "Idle {0}", "activity": "idle", "steps": [], "terminalOpen": false,)"
                          R"( "lastActivityAt": 1}},)",
                          i);
    seed.insert(seed.find(R"({"id": "c-term")"), more);
    listed = 2402;
  }
};

TEST_F(LongHostNotices, EachPassOnThePoolIsAppliedInOrder) {
  post("/api/test/agents/c-term/wait", R"({"kind":"question","summary":"Which branch?"})");
  ASSERT_TRUE(card_shows("Needs you"));
  set_activity("c-term", "working");
  ASSERT_TRUE(h.run_until([&] { return stack().entries().empty(); }));
  post("/api/test/agents/c-term/wait", R"({"kind":"question","summary":"Which branch?"})");
  post("/api/test/agents/c-chat/wait", R"({"kind":"question","summary":"Which file?"})");
  ASSERT_TRUE(h.run_until([&] { return stack().live_count() == 2; }));
}

// How many cards stand in the pile is a preference: changing it lays the pile out again at once,
// without waiting for news of an agent.
TEST_F(Notices, ChangingTheCardCountLaysThePileOutAgain) {
  post("/api/test/agents/c-term/wait", R"({"kind":"question","summary":"Which branch?"})");
  post("/api/test/agents/c-chat/wait", R"({"kind":"question","summary":"Which file?"})");
  ASSERT_TRUE(h.run_until([&] { return stack().live_count() == 2; }));
  auto height = [&] { return window.bounds("notice-stack").value_or(ui::Bounds{}).size.height; };
  // Two cards, the second peeking 14 above the first, once both have come to rest.
  ASSERT_TRUE(h.run_until([&] {
    const auto now = core::now();
    const auto& entries = stack().entries();
    return entries.size() == 2 && std::ranges::all_of(entries, [&](const auto& e) {
             return e.laid_out && !e.offset_y.moving(now) && !e.scale.moving(now) && !e.height.moving(now) &&
                    !e.opacity.moving(now);
           });
  }));
  window.draw();
  const float two = height();
  ASSERT_GT(two, 0.0f);
  // The stack draws itself again for the change, not only when something else redraws it.
  std::size_t redrawn = 0;
  const auto counting = h.app().add_observer(root.read(h.app()).notices().id(), [&](ui::App&) { ++redrawn; });
  views::notifications::Notifications::update_pref(h.app(), views::notifications::set_cards_on_screen, 1);
  EXPECT_GT(redrawn, 0u);
  EXPECT_TRUE(h.run_until([&] { return std::abs(height() - (two - 14)) < 0.5f; })) << height() << " from " << two;
  // The card past the count fades out and is no longer drawn; given room again it fades back in,
  // drawn from its first step above nothing.
  const std::string back = "notice-wrap-" + stack().entries()[1].agent_id;
  ASSERT_TRUE(h.run_until([&] {
    window.draw();
    return !window.find(back);
  }));
  views::notifications::Notifications::update_pref(h.app(), views::notifications::set_cards_on_screen, 2);
  window.draw();
  EXPECT_FALSE(window.find(back)) << "a card is drawn while it is still invisible";
  EXPECT_TRUE(h.run_until([&] { return window.find(back).has_value(); }));
  EXPECT_TRUE(h.run_until([&] { return std::abs(height() - two) < 0.5f; })) << height() << " from " << two;
}

// The agents of the tab the sidebar has open are on screen: while the window is active they get
// no card; the others do, and once the window is not active the on-screen one is told again.
// The pipeline page names an agent by its conversation: a later conversation of an id wins.
TEST(PipelineAgents, EachConversationsTitleAndActivityTheLaterOfAnIdWinning) {
  auto conversation = [](std::string id, std::string title, records::AgentActivity activity) {
    records::ConversationSummary c;
    c.id = std::move(id);
    c.title = std::move(title);
    c.activity = activity;
    return c;
  };
  const std::vector<records::ConversationSummary> conversations{
      conversation("c1", "Fix the login", records::AgentActivity::Working),
      conversation("c2", "Tidy", records::AgentActivity::Idle),
      conversation("c1", "Fix the login timeout", records::AgentActivity::Blocked)};
  using views::pages::pipeline::PipelineAgent;
  std::unordered_map<std::string, PipelineAgent> agents{{"kept", {"Earlier", records::AgentActivity::Idle}}};
  VasdelApp::index_conversations_for_pipeline(conversations, agents);
  EXPECT_EQ(agents, (std::unordered_map<std::string, PipelineAgent>{{"kept", {"Earlier", records::AgentActivity::Idle}},
                                                          {"c1", {"Fix the login timeout", records::AgentActivity::Blocked}},
                                                          {"c2", {"Tidy", records::AgentActivity::Idle}}}));
}

TEST(TabAgentIds, TheTabsConversationsThenItsShellAgentsEachOnce) {
  auto conversation = [](std::string id, std::optional<std::string> tab) {
    records::ConversationSummary c;
    c.id = std::move(id);
    if (tab) c.tab = records::ConversationTab{*tab, 1, "", records::LabelSource::Number, 0};
    return c;
  };
  auto shell = [](std::string tab, std::string pane) {
    records::ShellAgent a;
    a.tab_id = std::move(tab);
    a.pane_id = std::move(pane);
    return a;
  };
  const std::vector<records::ConversationSummary> conversations{conversation("c1", "t1"), conversation("c2", "t2"),
                                                                conversation("c3", std::nullopt), conversation("c4", "t1")};
  const std::vector<records::ShellAgent> shells{shell("t1", "p1"), shell("t2", "p2")};
  std::set<std::string> ids{"kept"};
  VasdelApp::collect_tab_agent_ids(conversations, shells, "t1", ids);
  EXPECT_EQ(ids, (std::set<std::string>{"kept", "c1", "c4", "p1"})) << "a conversation without a tab is on none";
  std::set<std::string> none;
  VasdelApp::collect_tab_agent_ids(conversations, shells, "t9", none);
  EXPECT_TRUE(none.empty());
}

// A card is put up for each notice of the pass's list that the list before did not hold: the
// agent, the pass and the kind all count.
TEST(AddedNotices, EveryPartOfANoticeCounts) {
  using views::notices::AgentNotice;
  const AgentNotice a{"c1", 4, true}, b{"c2", 4, false}, c{"p3", 3, false};
  struct Case {
    const char* name;
    std::vector<AgentNotice> next, previous, added;
  };
  const Case cases[] = {
      {"none before: all, in order", {b, a, c}, {}, {b, a, c}},
      {"the same list again", {a, b}, {b, a}, {}},
      {"another pass", {AgentNotice{"c1", 5, true}, b}, {a, b}, {AgentNotice{"c1", 5, true}}},
      {"another kind", {AgentNotice{"c1", 4, false}}, {a}, {AgentNotice{"c1", 4, false}}},
      {"another agent", {AgentNotice{"c9", 4, true}, c}, {a, c}, {AgentNotice{"c9", 4, true}}},
      {"nothing now", {}, {a}, {}},
  };
  for (const auto& k : cases) EXPECT_EQ(views::VasdelApp::select_added_notices(k.next, k.previous), k.added) << k.name;
}

TEST_F(Notices, AnAgentOfTheOpenTabGetsNoCardWhileTheWindowIsActive) {
  views_test::open_space(h, window, root, "web", "t1", "t1-p1");
  ASSERT_TRUE(h.run_until([&] { return root.read(h.app()).sidebar().read(h.app()).current_tab_id() == "t1"; }));
  std::set<std::string> on_screen;
  VasdelApp::collect_on_screen_agents(on_screen, root.read(h.app()).sidebar().read(h.app()));
  EXPECT_EQ(on_screen, (std::set<std::string>{"c-term"}));
  set_activity("c-term", "idle");
  set_activity("c-chat", "idle");
  ASSERT_TRUE(card_shows("Tidy the README"));
  EXPECT_EQ(stack().entries().size(), 1u);
  EXPECT_FALSE(window.find_text("Fix the login timeout"));

  window.set_active(false);
  auto notifier = std::dynamic_pointer_cast<ui::FakeNotifier>(h.app().services().notifier);
  ASSERT_TRUE(notifier);
  post("/api/test/agents/c-term/wait", R"({"kind":"question","summary":"Which branch?"})");
  ASSERT_TRUE(h.run_until([&] {
    for (const auto& n : notifier->shown())
      if (n.tag == "vasdel:needsYou:c-term") return true;
    return false;
  }));
}

// The sound follows the agents' own changes: one that starts work is silent, one that finishes
// sounds once, and a muted one stays silent.
TEST_F(Notices, AnAgentThatFinishesSoundsOnceAndAMutedOneNever) {
  // What is checked is the choice to play, not the audio: no player thread is started, so the
  // audio stack never starts up on its own thread while the test process is already ending.
  views::sounds::set_thread_start([](std::string, std::function<void()>) -> core::Result<void> {
    return core::fail("no player in this test");
  });
  auto& sounds = views::sounds::Sounds::ensure_global(h.app());
  sounds.prefs = records::SoundPrefs{};
  sounds.prefs.when = records::NotifyWhen::Always;
  sounds.prefs.finished.volume = sounds.prefs.needs_you.volume = 0;
  const auto activity_is = [&](const char* id, records::AgentActivity a) {
    return h.run_until([&] {
      for (const auto& c : root.read(h.app()).sidebar().read(h.app()).conversations())
        if (c.id == id) return c.activity == a;
      return false;
    });
  };
  set_activity("c-term", "idle");
  ASSERT_TRUE(activity_is("c-term", records::AgentActivity::Idle));
  ASSERT_TRUE(h.run_until([&] { return sounds.last_played.has_value(); }));

  sounds.last_played.reset();
  set_activity("c-term", "working");
  ASSERT_TRUE(activity_is("c-term", records::AgentActivity::Working));
  views::notifications::Notifications::set_agent_muted(h.app(), "c-chat", true);
  set_activity("c-chat", "idle");
  ASSERT_TRUE(activity_is("c-chat", records::AgentActivity::Idle));
  EXPECT_FALSE(sounds.last_played.has_value());
}

// A held message longer than its box scrolls inside the dialog down to its end.
TEST_F(Notices, ALongHeldMessageScrollsToItsEndInItsDialog) {
  std::string text;
  for (int i = 0; text.size() < 4000; ++i) text += "Run the suite " + std::to_string(i) + " again. ";
  text += "Then stop.";
  post("/api/test/inbox", R"({"to":"c-term","text":")" + text + R"("})");
  ASSERT_TRUE(click_row_badge());
  // The menu shows the message's start on one line.
  std::string menu_row;
  ASSERT_TRUE(h.run_until([&] {
    for (const auto& e : window.all())
      if (e.id.starts_with("menu-row-Run the suite 0 again.")) menu_row = e.id;
    return !menu_row.empty();
  }));
  ASSERT_TRUE(window.click(menu_row));
  ASSERT_TRUE(h.run_until([&] { return window.find("waiting-deliver").has_value(); }));
  std::optional<ui::Bounds> box;
  for (const auto& e : window.all())
    if (e.id.starts_with("waiting-message-")) box = e.bounds;
  ASSERT_TRUE(box);
  auto shown = window.find_text(text);
  ASSERT_TRUE(shown);
  ASSERT_GT(shown->bounds.bottom(), box->bottom()) << "the message is taller than its box";
  window.scroll_pixels(box->center(), {0, -1e6f});
  window.draw();
  shown = window.find_text(text);
  ASSERT_TRUE(shown);
  EXPECT_LE(shown->bounds.bottom(), box->bottom() + 0.5f);
}

TEST_F(Notices, HeldMessagesShowOnTheirTabAndTheirMenuOpensDeliversOrDiscardsThem) {
  post("/api/test/inbox", R"({"to":"c-term","text":"Please also run the e2e suite"})");
  post("/api/test/inbox", R"({"to":"c-term","text":"And update the changelog"})");
  ASSERT_TRUE(h.run_until([&] {
    auto badge = window.find("inbox-indicator-row-c-term");
    return badge && window.find_text("2");
  }));
  // The badge lists every held message, oldest first, with who sent it and what can be done.
  // The pointer comes to it over its row, which makes room for its buttons at its end while the
  // pointer is on it: the badge is clicked where it then stands.
  const auto click_badge = [&] {
    const auto row = window.bounds("conversation.c-term");
    if (!row) return false;
    window.mouse_move(row->center());
    window.draw();
    views_test::let_menu_dismissal_pass(h.app());
    return window.click("inbox-indicator-row-c-term");
  };
  ASSERT_TRUE(click_badge());
  ASSERT_TRUE(h.run_until([&] { return window.find("menu-row-Discard all").has_value(); }));
  EXPECT_TRUE(window.find_text("Delivered when the agent can take it"));
  EXPECT_TRUE(window.find("menu-row-Deliver now"));
  const auto older = window.bounds("menu-row-Please also run the e2e suite");
  const auto newer = window.bounds("menu-row-And update the changelog");
  ASSERT_TRUE(older && newer);
  EXPECT_LT(older->top(), newer->top());
  EXPECT_TRUE(window.find_text("from Reviewer"));
  save("held-menu");
  // A row opens that message's dialog.
  ASSERT_TRUE(window.click("menu-row-Please also run the e2e suite"));
  ASSERT_TRUE(h.run_until([&] { return window.find("waiting-deliver").has_value(); }));
  EXPECT_TRUE(window.find_text("Message from Reviewer"));
  EXPECT_TRUE(window.find_text("1 of 2 in the queue"));
  save("held-message");
  ASSERT_TRUE(window.click("waiting-discard"));
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("DELETE /api/inbox/inbox-c-term/messages/") == 1; }));
  ASSERT_TRUE(h.run_until([&] {
    auto entry = views::inbox_badge::find_inbox_entry_by_id("inbox-c-term");
    return entry && entry->messages.size() == 1 && !window.find("waiting-deliver");
  }));
  // One message left: "Discard", not "Discard all"; delivering it empties the badge.
  ASSERT_TRUE(click_badge());
  ASSERT_TRUE(h.run_until([&] { return window.find("menu-row-Discard").has_value(); }));
  EXPECT_FALSE(window.find("menu-row-Discard all"));
  EXPECT_TRUE(window.find("menu-row-And update the changelog"));
  ASSERT_TRUE(window.click("menu-row-Deliver now"));
  ASSERT_TRUE(h.run_until([&] { return !window.find("inbox-indicator-row-c-term"); }));
  EXPECT_EQ(h.requests_to("POST /api/inbox/inbox-c-term/deliver"), 1u);

  // The dialog reads the message as markdown; its chips name both ends and lead to their tabs.
  post("/api/test/inbox", R"({"to":"c-term","text":"Run **all** the tests"})");
  ASSERT_TRUE(h.run_until([&] { return window.find("inbox-indicator-row-c-term").has_value(); }));
  ASSERT_TRUE(click_badge());
  ASSERT_TRUE(h.run_until([&] { return window.find("menu-row-Run **all** the tests").has_value(); }));
  ASSERT_TRUE(window.click("menu-row-Run **all** the tests"));
  ASSERT_TRUE(h.run_until([&] { return window.find("waiting-agent-recipient").has_value(); }));
  EXPECT_TRUE(window.find("waiting-agent-sender"));
  EXPECT_TRUE(window.find_text("Run all the tests"));
  EXPECT_FALSE(window.find_text("Run **all** the tests"));
  save("held-message-chips");
  ASSERT_TRUE(window.click("waiting-agent-recipient"));
  EXPECT_FALSE(window.find("waiting-deliver"));
  // The recipient (conversation c-term) lives in tab t1 of the web space, in pane t1-p1: that opens.
  EXPECT_TRUE(h.run_until([&] {
    const auto page = root.read(h.app()).capture_current_page(h.app());
    const auto* space = page ? std::get_if<records::saved_page::Space>(&*page) : nullptr;
    const auto& sidebar = root.read(h.app()).sidebar().read(h.app());
    return space && space->space == "web" && sidebar.current_tab_id() == "t1" && sidebar.current_pane_id() == "t1-p1";
  }));
}

// A delivery the host refuses is told in plain words, and the messages stay waiting.
TEST_F(Notices, ARefusedDeliveryIsToldAndTheMessagesStayWaiting) {
  ASSERT_EQ(h.host.set_faults("POST /api/inbox/*/deliver=status:500"), "");
  post("/api/test/inbox", R"({"to":"c-term","text":"Please also run the e2e suite"})");
  ASSERT_TRUE(click_row_badge());
  ASSERT_TRUE(h.run_until([&] { return window.find("menu-row-Deliver now").has_value(); }));
  ASSERT_TRUE(window.click("menu-row-Deliver now"));
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/inbox/inbox-c-term/deliver") == 1; }));
  EXPECT_TRUE(h.run_until_text_shown(
      window, "Could not deliver the messages: the host ran into an error (Internal server error)."));
  EXPECT_TRUE(window.find("inbox-indicator-row-c-term"));
  ASSERT_EQ(h.host.set_faults(""), "");
}

TEST_F(Notices, AHeldMessagesDialogSaysHowLongItWaitedAndADateWithoutAgo) {
  // A second, fresh message keeps a queue, so the queued text stands alone beside the clock icon.
  post("/api/test/inbox", R"({"to":"c-term","text":"Fresh one"})");
  constexpr std::uint64_t minute = 60'000, day = 24 * 60 * minute;
  struct Case {
    std::string text;
    std::uint64_t age_ms;
    std::string shown;  // empty: a date, "Queued Mar 5"
  };
  const std::vector<Case> cases = {
      {"Held a moment", 10'000, "Queued just now"},
      {"Held minutes", 5 * minute + 5'000, "Queued 5m ago"},
      {"Held hours", 3 * 60 * minute + 5'000, "Queued 3h ago"},
      {"Held weeks", 14 * day + minute, "Queued 2w ago"},
      {"Held past a month", 40 * day, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    post("/api/test/inbox", fmt::format(R"({{"to":"c-term","text":"{}","ageMs":{}}})", c.text, c.age_ms));
    ASSERT_TRUE(h.run_until([&] {
      const auto entry = views::inbox_badge::find_inbox_entry_by_id("inbox-c-term");
      return entry && std::ranges::any_of(entry->messages, [&](const auto& m) { return m.text == c.text; });
    }));
    std::string shown = c.shown;
    if (shown.empty()) {
      const auto entry = views::inbox_badge::find_inbox_entry_by_id("inbox-c-term");
      const auto m = std::ranges::find_if(entry->messages, [&](const auto& m) { return m.text == c.text; });
      const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
      const auto date = state::relative_time::format_ago(state::relative_time::whole_millis(m->created_at), now);
      ASSERT_FALSE(std::isdigit(static_cast<unsigned char>(date.front()))) << date;
      shown = "Queued " + date;
    }
    const auto row = window.bounds("conversation.c-term");
    ASSERT_TRUE(row);
    window.mouse_move(row->center());
    window.draw();
    views_test::let_menu_dismissal_pass(h.app());
    ASSERT_TRUE(window.click("inbox-indicator-row-c-term"));
    ASSERT_TRUE(h.run_until([&] { return window.find("menu-row-" + c.text).has_value(); }));
    ASSERT_TRUE(window.click("menu-row-" + c.text));
    ASSERT_TRUE(h.run_until([&] { return window.find("waiting-deliver").has_value(); }));
    EXPECT_TRUE(window.find_text(shown)) << shown;
    if (c.shown.empty()) {
      EXPECT_FALSE(window.find_text(shown + " ago")) << shown;
    }
    ASSERT_TRUE(window.click("waiting-close"));
    ASSERT_TRUE(h.run_until([&] { return !window.find("waiting-deliver"); }));
  }
}

// A reply typed on a card stays on this computer until the agent's tab took it: after a refusal or
// while the host does not answer, the card that comes back for the agent holds it, and so does the
// drafts file the next start reads; a reply the tab took is given up.
TEST_F(Notices, AReplyTypedOnACardOutlivesAFailureAndTheCard) {
  struct Case {
    const char* name;
    test_support::Response answer;
  };
  const Case cases[] = {
      {"refused", test_support::Response::error(409, "the tab is busy")},
      {"never answered", test_support::Response::hang()},
  };
  const auto reply_on_card = [&]() -> std::string {
    if (stack().entries().empty()) return "";
    const auto& card = stack().entries().front().card.read(h.app());
    return std::string(h.app().read(card.reply_input()).text());
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    h.host.route("POST", "/api/tabs/{id}/input", [answer = c.answer](const test_support::Request&) { return answer; });
    const std::size_t before = h.requests_to("POST /api/tabs/t1/input");
    set_activity("c-term", "idle");
    ASSERT_TRUE(card_shows("Finished"));
    hover_card();
    ASSERT_TRUE(h.run_until([&] { return window.find("notice-reply").has_value(); }));
    ASSERT_TRUE(window.click("notice-reply-input"));
    window.key("ctrl-a");  // the reply kept by the case before
    window.type("run the e2e ones too");
    EXPECT_TRUE(window.key("enter"));
    ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/tabs/t1/input") == before + 1; }));
    // The agent works again and its card goes; when it finishes, the new card holds the reply.
    set_activity("c-term", "working");
    ASSERT_TRUE(h.run_until([&] { return stack().entries().empty(); }));
    set_activity("c-term", "idle");
    ASSERT_TRUE(card_shows("Finished"));
    EXPECT_EQ(reply_on_card(), "run the e2e ones too");
    EXPECT_TRUE(views::drafts::Drafts::any_unconfirmed(h.app()));
    views::drafts::Drafts::flush(h.app());
    // The file the next start reads holds it.
    const state::DraftList on_disk = state::drafts_file::read(h.drafts_file);
    const auto kept = std::find_if(on_disk.drafts.begin(), on_disk.drafts.end(),
                                   [](const state::Draft& d) { return d.key == "reply:c-term"; });
    ASSERT_NE(kept, on_disk.drafts.end());
    EXPECT_EQ(kept->field("text") ? *kept->field("text") : "", "run the e2e ones too");
    set_activity("c-term", "working");
    ASSERT_TRUE(h.run_until([&] { return stack().entries().empty(); }));
  }
  // Let go of the unanswered call only now: once the host stops holding, a call it leaves
  // unanswered is closed at once instead, and the case after would be a dropped call, not one
  // the host never answers.
  h.host.stop_holding();
  // The tab takes it: the draft goes.
  h.host.route("POST", "/api/tabs/{id}/input", [](const test_support::Request&) { return test_support::Response::empty(); });
  set_activity("c-term", "idle");
  ASSERT_TRUE(card_shows("Finished"));
  hover_card();
  ASSERT_TRUE(h.run_until([&] { return window.find("notice-send").has_value() || window.find("notice-reply-input").has_value(); }));
  ASSERT_TRUE(window.click("notice-reply-input"));
  EXPECT_TRUE(window.key("enter"));
  EXPECT_TRUE(h.run_until([&] { return views::drafts::Drafts::find(h.app(), "reply:c-term") == nullptr; }));
}

}  // namespace

// While the host has not answered for the terminal agents, the pass does not know every agent's
// state: an agent that asks meanwhile raises no card, and the pass starts once both lists came.
struct NoticesBeforeTheShellAgents : Notices {
  void SetUp() override {
    ASSERT_EQ(h.host.set_faults("GET /api/shell-agents=held"), "");
    Notices::SetUp();
  }
  bool sidebar_sees(const char* id, records::AgentActivity activity) {
    const auto& conversations = root.read(h.app()).sidebar().read(h.app()).conversations();
    return std::any_of(conversations.begin(), conversations.end(),
                       [&](const auto& c) { return c.id == id && c.activity == activity; });
  }
};

TEST_F(NoticesBeforeTheShellAgents, AnAgentThatAsksRaisesNothingUntilBothListsHaveCome) {
  post("/api/test/agents/c-term/wait", R"({"kind":"question","summary":"Which branch?"})");
  ASSERT_TRUE(h.run_until([&] { return sidebar_sees("c-term", records::AgentActivity::Blocked); }));
  EXPECT_FALSE(root.read(h.app()).sidebar().read(h.app()).shell_agents_loaded);
  EXPECT_TRUE(root.read(h.app()).shown_notices().empty());
  EXPECT_FALSE(window.find("notice-card"));

  ASSERT_EQ(h.host.set_faults(""), "");
  EXPECT_GT(h.host.release_held(), 0u);
  ASSERT_TRUE(h.run_until([&] { return root.read(h.app()).sidebar().read(h.app()).shell_agents_loaded; }));
  // What the first known states hold was there before: the next question is news.
  set_activity("c-term", "working");
  ASSERT_TRUE(h.run_until([&] { return sidebar_sees("c-term", records::AgentActivity::Working); }));
  post("/api/test/agents/c-term/wait", R"({"kind":"question","summary":"Which remote?"})");
  EXPECT_TRUE(card_shows("Needs you"));
}
