#include <algorithm>
#include <gtest/gtest.h>

#include "json/json.hpp"
#include "state/changes/changes.hpp"
#include "theme/theme.hpp"
#include "ui/kit/keys.hpp"
#include "ui/kit/root.hpp"
#include "views/page_event.hpp"
#include "views/pages/studio_conversation/studio_conversation_page.hpp"
#include "views/terminal/pane_pool.hpp"
#include "../views/rooted_test.hpp"  // NOLINT: the views harness is shared by folder
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder

namespace studio_conversation_test {

namespace {

using test_support::Request;
using test_support::Response;
using views::studio_conversation::StudioConversationPage;

// c1 runs as a chat and wrote two pages; c2 still runs in a terminal.
constexpr const char* kSeed = R"({"conversation-state": {
  "c1": {"context": {"conversationId": "c1", "tool": "claude", "seat": "claude-work"},
         "chat": {"seq": 1, "pending": [], "running": false, "modes": [],
                  "messages": [{"id": "m1", "conversationId": "c1", "seq": 1, "role": "user", "createdAt": 1,
                                "done": true, "parts": [{"kind": "text", "text": "Draw the weekly sign-up chart."}]}]},
         "pages": [{"path": "out/signups.html", "name": "Weekly sign-ups", "lastAt": 2, "mtimeMs": 2},
                   {"path": "out/old.html", "name": "Old draft", "lastAt": 1, "mtimeMs": 1}]},
  "c2": {"context": {"conversationId": "c2", "tool": "codex", "seat": "codex"}}},
  "dashboards": {"w1": []}})";

records::ConversationSummary summary(std::string id, records::ConversationMode mode,
                                     records::AgentActivity activity = records::AgentActivity::Idle) {
  records::ConversationSummary s;
  s.id = std::move(id);
  s.seat = "claude-work:1";
  s.mode = mode;
  s.title = "Sign-up chart";
  s.activity = activity;
  s.space_id = "s1";
  return s;
}

class StudioPage : public views_test::RootedTest<StudioConversationPage> {
 protected:
  StudioPage() {
    ui::kit::init(h.app());
    EXPECT_TRUE(h.host.seed(kSeed));
    h.host.route("GET", "/api/conversations/{id}/chat/events", [](const Request&) { return Response::hang(); });
  }

  void open(std::optional<std::string> id) {
    // Dialogs open in the window's root container.
    open_rooted(ui::Size{900, 700}, [&](StudioConversationPage::Cx& cx) {
      return StudioConversationPage(views::host_api(h.app()), id, cx);
    });
    heard.emplace(h.app(), *view, emitted);
    window->draw();
  }
  // Lets the work the last step set going run out: for what must not happen.
  void settle() { ASSERT_TRUE(h.run_until_step_done()); }
  const StudioConversationPage& page() { return view->read(h.app()); }
  template <typename F>
  void act(F f) {
    view->update(h.app(), [&](StudioConversationPage& p, StudioConversationPage::Cx& cx) { f(p, cx); });
    window->draw();
  }
  void save(const std::string& name) {
    (void)window->save_png(std::string(VASDEL_BINARY_DIR) + "/views-studio-" + name + ".png");
  }

  std::vector<views::PageEvent> emitted;
  std::optional<views_test::PageEventRecorder> heard;
};

TEST_F(StudioPage, WithoutAConversationItAsksForOneAndAsksTheHostNothing) {
  open(std::nullopt);
  EXPECT_TRUE(window->find_text("Conversation"));
  EXPECT_TRUE(window->find_text("Pick a conversation"));
  EXPECT_TRUE(window->find_text("Choose one on the left, or start a new one."));
  EXPECT_EQ(h.requests_to("GET /api/conversations"), 0u);
  save("pick");
}

// Where the history and the app tabs keep the page: nothing while no conversation shows, else the
// conversation's space, with its tab when it has one.
TEST_F(StudioPage, ItIsKeptAtItsConversationsSpaceAndTab) {
  using Saved = StudioConversationPage::SavedLocation;
  open("c1");
  EXPECT_EQ(page().saved_location(), std::nullopt);
  auto in_tab = summary("c1", records::ConversationMode::Chat);
  in_tab.tab = records::ConversationTab{"t4", 4, "4", records::LabelSource::Number, 1};
  struct Case {
    const char* what;
    std::optional<records::ConversationSummary> shown;
    std::optional<Saved> kept;
  };
  for (const auto& c : std::vector<Case>{
           {"a conversation without a tab", summary("c1", records::ConversationMode::Chat), Saved{"s1", std::nullopt}},
           {"a conversation in a tab", in_tab, Saved{"s1", std::string("t4")}},
           {"no conversation", std::nullopt, std::nullopt}}) {
    act([&](StudioConversationPage& p, auto& cx) { p.set_conversation(c.shown, cx); });
    EXPECT_EQ(page().saved_location(), c.kept) << c.what;
  }
}

TEST_F(StudioPage, ShowsTheChatWithItsPageBarAndSavesTheDashboardOnce) {
  open("c1");
  // Before the sidebar knows the conversation: the plain title, an empty body.
  EXPECT_TRUE(window->find_text("Conversation"));
  EXPECT_FALSE(window->find_text("Pick a conversation"));
  act([](StudioConversationPage& p, auto& cx) { p.set_conversation(summary("c1", records::ConversationMode::Chat), cx); });
  ASSERT_TRUE(wait_for([&] { return window->find_text("Draw the weekly sign-up chart.").has_value(); }));
  EXPECT_TRUE(window->find_text("Sign-up chart"));
  // The title starts clear of the window's sidebar toggle, which stands over the header's left end.
  EXPECT_GE(window->bounds("studio-title")->origin.x, 48.0f);
  // The bar offers the first page the host lists.
  ASSERT_TRUE(wait_for([&] { return shows("studio-page-bar"); }));
  EXPECT_TRUE(window->find_text("Weekly sign-ups"));
  EXPECT_FALSE(window->find_text("Old draft"));
  EXPECT_TRUE(shows("studio-page-open"));
  EXPECT_TRUE(shows("studio-page-save"));
  save("chat-dark");

  const auto before = state::changes::current_count(state::changes::ChangeTopic::dashboards);
  EXPECT_TRUE(click("studio-page-save"));
  EXPECT_TRUE(page().saving_dashboard());
  EXPECT_TRUE(click("studio-page-save"));  // a second click while the first is in flight sends nothing
  ASSERT_TRUE(wait_for([&] { return shows("studio-page-dashboard"); }));
  EXPECT_EQ(h.requests_to("POST /api/dashboards"), 1u);
  EXPECT_NE(state::changes::current_count(state::changes::ChangeTopic::dashboards), before);
  EXPECT_NE(h.host.records_text("dashboards")->find(R"("sourcePath":"out/signups.html")"), std::string::npos);
  // The app's next list without the new dashboard keeps the button; "Open dashboard" opens it.
  act([](StudioConversationPage& p, auto& cx) { p.set_dashboards({}, cx); });
  EXPECT_TRUE(shows("studio-page-dashboard"));
  EXPECT_TRUE(click("studio-page-dashboard"));
  ASSERT_EQ(emitted.size(), 1u);
  const auto* open = std::get_if<views::page_event::Open>(&emitted[0].event);
  ASSERT_TRUE(open);
  const auto* dash = std::get_if<views::page_location::Dashboard>(&open->location);
  ASSERT_TRUE(dash);
  EXPECT_EQ(dash->id, page().dashboards().front().id);

  // The conversation goes away: the page asks to pick another.
  act([](StudioConversationPage& p, auto& cx) { p.set_conversation(std::nullopt, cx); });
  EXPECT_TRUE(window->find_text("Pick a conversation"));
  EXPECT_TRUE(window->find_text("Conversation"));
}

// The host that no longer lists the conversation's pages (404) leaves the chat without its bar.
TEST_F(StudioPage, APagesAnswerOf404RemovesThePageBar) {
  open("c1");
  act([](StudioConversationPage& p, auto& cx) { p.set_conversation(summary("c1", records::ConversationMode::Chat), cx); });
  ASSERT_TRUE(wait_for([&] { return shows("studio-page-bar"); }));
  h.host.route("GET", "/api/conversations/{id}/pages", [](const Request&) { return Response::error(404, "not found"); });
  state::changes::bump(state::changes::ChangeTopic::library);
  ASSERT_TRUE(wait_for([&] { return !shows("studio-page-bar"); }));
  EXPECT_TRUE(page().pages().empty());
  // The chat stays; its transcript may come a frame after the bar goes.
  EXPECT_TRUE(wait_for([&] { return window->find_text("Draw the weekly sign-up chart.").has_value(); }));
}

TEST_F(StudioPage, TheDashboardButtonMatchesConversationAndPage) {
  open("c1");
  act([](StudioConversationPage& p, auto& cx) { p.set_conversation(summary("c1", records::ConversationMode::Chat), cx); });
  ASSERT_TRUE(wait_for([&] { return shows("studio-page-bar"); }));
  auto dashboard = [](std::string id, std::string conversation, std::string path) {
    records::Dashboard d;
    d.id = std::move(id);
    d.workspace_id = "w1";
    d.conversation_id = std::move(conversation);
    d.source_path = std::move(path);
    return d;
  };
  act([&](StudioConversationPage& p, auto& cx) {
    p.set_dashboards({dashboard("d0", "c1", "out/old.html"), dashboard("d1", "c9", "out/signups.html")}, cx);
  });
  EXPECT_TRUE(shows("studio-page-save"));  // another page, another conversation: neither counts
  act([&](StudioConversationPage& p, auto& cx) {
    p.set_dashboards({dashboard("d2", "c1", "out/signups.html"), dashboard("d3", "c1", "out/signups.html")}, cx);
  });
  EXPECT_TRUE(click("studio-page-dashboard"));
  ASSERT_EQ(emitted.size(), 1u);
  EXPECT_EQ(std::get<views::page_location::Dashboard>(std::get<views::page_event::Open>(emitted[0].event).location).id,
            "d2");
}

TEST_F(StudioPage, ATerminalConversationOpensAsAChatAndShowsAFailureUntilItWorks) {
  h.host.route("POST", "/api/conversations/{id}/mode", [](const Request&) { return Response::error(409, "The agent is starting"); });
  h.host.route("GET", "/api/conversations/{id}/pages", [](const Request&) { return Response::error(404, "no pages"); });
  open("c2");
  act([](StudioConversationPage& p, auto& cx) { p.set_conversation(summary("c2", records::ConversationMode::Terminal), cx); });
  EXPECT_TRUE(window->find_text("This conversation is not a chat yet"));
  EXPECT_TRUE(window->find_text("It was started another way. Open it as a chat to continue here."));
  // The notice's action keeps half a rem of its own above it, beside the column's half-rem gap.
  const auto description = window->find_text("It was started another way. Open it as a chat to continue here.")->bounds;
  const auto action = *window->bounds("open-as-chat");
  EXPECT_NEAR(action.origin.y - (description.origin.y + description.size.height), 16.0f, 0.5f);
  EXPECT_FALSE(shows("studio-page-bar"));
  // Views the window keeps for this conversation as it was, and one of another conversation.
  auto pool = views::terminal::pool_for(window->window(), h.app());
  const auto stand_in = h.app().new_view<int>([](auto&) { return 0; });
  for (const char* key : {"chat:c2", "agent:c2", "agent:c9"})
    pool->insert(key, views::terminal::PooledView{views::terminal::PooledView::Chat{ui::AnyView(stand_in)}});
  const auto pooled = [&] {
    std::vector<std::string> keys;
    for (const char* key : {"chat:c2", "agent:c2", "agent:c9"})
      if (pool->find(key)) keys.emplace_back(key);
    return keys;
  };
  EXPECT_TRUE(click("open-as-chat"));  // an idle agent is not asked about
  ASSERT_TRUE(wait_for([&] { return shows("open-as-chat-error"); }));
  EXPECT_EQ(pooled(), (std::vector<std::string>{"chat:c2", "agent:c2", "agent:c9"})) << "a refused switch keeps them";
  const auto conversations_asked = [&] {
    return std::ranges::count_if(emitted, [](const views::PageEvent& e) {
      return std::holds_alternative<views::page_event::ConversationsChanged>(e.event);
    });
  };
  EXPECT_EQ(conversations_asked(), 0) << "nothing changed on the host";
  std::vector<std::string> bodies;
  for (const auto& r : h.host.seen_requests())
    if (r.method == "POST" && r.target == "/api/conversations/c2/mode") bodies.push_back(r.body);
  EXPECT_EQ(bodies, std::vector<std::string>{R"({"mode":"chat"})"});
  EXPECT_TRUE(window->find_text("The agent is starting"));
  save("not-a-chat-failed");

  h.host.route("POST", "/api/conversations/{id}/mode", [](const Request&) { return Response::empty(); });
  const auto before = state::changes::current_count(state::changes::ChangeTopic::conversations);
  EXPECT_TRUE(click("open-as-chat"));
  ASSERT_TRUE(wait_for([&] { return !page().open_error(); }));
  EXPECT_FALSE(shows("open-as-chat-error"));
  EXPECT_NE(state::changes::current_count(state::changes::ChangeTopic::conversations), before);
  EXPECT_EQ(pooled(), std::vector<std::string>{"agent:c9"}) << "the conversation's own are made again on next use";
  // The record in chat mode is asked for at once, not left to the host's word or the next poll.
  EXPECT_EQ(conversations_asked(), 1);
  // The app brings the summary in chat mode: the chat shows.
  act([](StudioConversationPage& p, auto& cx) { p.set_conversation(summary("c2", records::ConversationMode::Chat), cx); });
  EXPECT_TRUE(shows("chat-view"));
}

TEST_F(StudioPage, AWorkingAgentIsAskedAboutFirst) {
  open("c2");
  act([](StudioConversationPage& p, auto& cx) {
    p.set_conversation(summary("c2", records::ConversationMode::Terminal, records::AgentActivity::Blocked), cx);
  });
  EXPECT_TRUE(click("open-as-chat"));
  EXPECT_TRUE(window->find_text("Restart the agent?"));
  EXPECT_TRUE(window->find_text("The agent is waiting for you. Restarting stops what it is doing and drops any pending prompt."));
  EXPECT_TRUE(click("confirm-cancel"));
  settle();
  EXPECT_EQ(h.requests_to("POST /api/conversations/c2/mode"), 0u);
  EXPECT_TRUE(click("open-as-chat"));
  EXPECT_TRUE(click("confirm-ok"));
  ASSERT_TRUE(wait_for([&] { return h.requests_to("POST /api/conversations/c2/mode") == 1; }));
}

}  // namespace

}  // namespace studio_conversation_test
