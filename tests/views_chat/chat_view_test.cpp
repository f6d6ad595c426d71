#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>

#include "api/client.hpp"
#include "json/json.hpp"
#include "remote/connection.hpp"
#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "ui/kit/keys.hpp"
#include "ui/kit/root.hpp"
#include "ui/scene.hpp"
#include "state/page_prefs.hpp"
#include "views/blocks/ui/input_text.hpp"
#include "views/drafts.hpp"
#include "views/chat/chat_view.hpp"
#include "../views/rooted_test.hpp"  // NOLINT: the views harness is shared by folder
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder

namespace {

using test_support::Request;
using test_support::Response;
using views::chat::ChatView;

// Conversation c1: a question, an answer with thinking, a tool call and text, a pending
// permission request and a pending question.
constexpr const char* kSeed = R"({"conversation-state": {"c1": {
  "context": {"conversationId": "c1", "tool": "claude", "seat": "claude-work"},
  "chat": {"seq": 4, "pending": ["perm-1", "q-1"], "running": true, "permissionMode": "plan",
    "modes": [{"id": "default", "label": "Ask", "hint": "Ask before running commands"},
              {"id": "plan", "label": "Plan", "hint": "Plan only"}],
    "messages": [
      {"id": "m1", "conversationId": "c1", "seq": 1, "role": "user", "createdAt": 1, "done": true,
       "parts": [{"kind": "text", "text": "Why does login time out?"},
                 {"kind": "attachment", "attachment": {"kind": "file", "path": "/s/trace.log", "name": "trace.log"}}]},
      {"id": "m2", "conversationId": "c1", "seq": 2, "role": "assistant", "createdAt": 2, "done": true,
       "usage": {"outputTokens": 830}, "costUsd": 0.04,
       "parts": [{"kind": "thinking", "text": "Look for the constant."},
                 {"kind": "tool", "id": "t1", "tool": "Bash", "summary": "rg -n timeout src", "status": "done",
                  "input": {"command": "rg -n timeout src"}, "output": "src/login.ts:42: const TIMEOUT = 5000"},
                 {"kind": "tool", "id": "t2", "tool": "Edit", "summary": "src/login.ts", "status": "failed",
                  "input": {"path": "src/login.ts"}},
                 {"kind": "text", "text": "The timeout is **fixed** at 5 s."}]},
      {"id": "m3", "conversationId": "c1", "seq": 3, "role": "assistant", "createdAt": 3, "done": false,
       "parts": [{"kind": "permission", "id": "perm-1", "tool": "Bash", "summary": "npm test", "status": "pending",
                  "reason": "Run the tests", "input": {"command": "npm test"}}]},
      {"id": "m4", "conversationId": "c1", "seq": 4, "role": "assistant", "createdAt": 4, "done": false,
       "parts": [{"kind": "question", "id": "q-1", "status": "pending",
                  "questions": [{"question": "Which timeout?", "header": "Config",
                                 "options": [{"label": "10 s"}, {"label": "30 s"}]},
                                {"question": "Also?", "multiSelect": true,
                                 "options": [{"label": "docs"}, {"label": "tests"}]},
                                {"question": "Anything else?"}]}]}]}}}})";

class ChatScreen : public views_test::RootedTest<ChatView> {
 protected:
  ChatScreen() {
    ui::kit::init(h.app());  // the text input's key bindings
    EXPECT_TRUE(h.host.seed(kSeed));
    // The live stream stays open and silent unless a test says otherwise.
    h.host.route("GET", "/api/conversations/{id}/chat/events", [](const Request&) { return Response::hang(); });
    record("POST", "/api/conversations/{id}/chat/answers");
    record("POST", "/api/conversations/{id}/chat/interrupt");
    record("PATCH", "/api/conversations/{id}/chat");
  }

  void record(std::string method, std::string pattern) {
    h.host.route(method, pattern, [this, method](const Request& r) {
      std::lock_guard lock(mutex);
      bodies.push_back(method + " " + r.path + " " + r.body);
      return Response::empty();
    });
  }
  std::vector<std::string> seen() {
    std::lock_guard lock(mutex);
    return bodies;
  }
  void seen_clear() {
    std::lock_guard lock(mutex);
    bodies.clear();
  }

  void open(std::string id = "c1", ui::Size size = {820, 900}) {
    open_over(views::host_api(h.app()), std::move(id), size);
  }
  // The chat of `id` over `client`, open once it has loaded.
  void open_over(api::client::Client client, std::string id, ui::Size size) {
    // Dialogs open in the window's root container.
    open_rooted(size, [&](ChatView::Cx& cx) { return ChatView(std::move(client), id, std::string("claude"), cx); });
    ASSERT_TRUE(h.run_until([&] { return !chat().loading(); }));
    window->draw();
  }
  const ChatView& chat() { return view->read(h.app()); }
  template <typename F>
  void act(F f) {
    view->update(h.app(), [&](ChatView& v, ChatView::Cx& cx) { f(v, window->window(), cx); });
    window->draw();
  }
  void save(const std::string& name) {
    (void)window->save_png(std::string(VASDEL_BINARY_DIR) + "/views-chat-" + name + ".png");
  }
  void light() { h.show_theme(*window, records::ThemeMode::Kind::Light); }

  std::mutex mutex;
  std::vector<std::string> bodies;
};

TEST_F(ChatScreen, ReadsEveryKindOfPartAndFoldsOpenOnClick) {
  // Tall enough that the folds stay in sight above the composer, whether or not the line saying
  // that this host gives no agent choices has come in yet.
  open("c1", {820, 1000});
  EXPECT_TRUE(window->find_text("Why does login time out?"));
  EXPECT_TRUE(window->find_text("trace.log"));
  EXPECT_TRUE(shows("chat-m2:3"));  // markdown text
  EXPECT_TRUE(window->find_text("$0.04 \u00b7 830 tokens out"));
  EXPECT_TRUE(window->find_text("failed"));  // the failed tool says so; the finished one does not
  EXPECT_FALSE(window->find_text("done"));
  // Closed blocks show their header only.
  EXPECT_FALSE(window->find_text("Look for the constant."));
  EXPECT_FALSE(window->find_text("src/login.ts:42: const TIMEOUT = 5000"));
  EXPECT_TRUE(click("fold-m2:0"));
  EXPECT_TRUE(click("fold-m2:1"));
  EXPECT_TRUE(window->find_text("Look for the constant."));
  EXPECT_TRUE(window->find_text("src/login.ts:42: const TIMEOUT = 5000"));
  EXPECT_EQ(window->find_all_text("rg -n timeout src").size(), 2u);  // the summary and the command
  // Request cards, pending.
  EXPECT_TRUE(window->find_text("Wants to run"));
  EXPECT_TRUE(window->find_text("Run the tests"));
  EXPECT_TRUE(window->find_text("The agent asks"));
  EXPECT_TRUE(shows("allow-perm-1") && shows("deny-perm-1") && shows("answer-q-1") && shows("dismiss-q-1"));
  // The mode button names the chat's mode; the agent is answering, so the stop button shows.
  EXPECT_TRUE(window->find_text("Plan"));
  EXPECT_TRUE(shows("chat-stop"));
  EXPECT_FALSE(shows("chat-send"));
  save("transcript-dark");
  light();
  save("transcript-light");
  // Folding again closes the block.
  EXPECT_TRUE(click("fold-m2:0"));
  EXPECT_FALSE(window->find_text("Look for the constant."));
}

TEST_F(ChatScreen, RequestsAreAnsweredInPlace) {
  open();
  // A request is a panel-coloured card with corners of 8 and a 1-pixel line around it.
  const auto card = window->bounds("permission-perm-1");
  ASSERT_TRUE(card);
  const auto colors = theme::get_or_build_current(h.app());
  bool framed = false;
  for (const ui::DrawOp& op : window->window().scene().ops())
    if (const auto* q = std::get_if<ui::draw::Quad>(&op); q && q->bounds == *card) {
      EXPECT_EQ(q->background.color, theme::to_ui(colors->panel()));
      EXPECT_FLOAT_EQ(q->radii.top_left, 8);
      EXPECT_FLOAT_EQ(q->border_widths.top, 1);
      framed = true;
    }
  EXPECT_TRUE(framed);
  EXPECT_TRUE(click("allow-perm-1"));
  EXPECT_TRUE(click("option-q-1-Which timeout?-10 s"));
  EXPECT_TRUE(click("option-q-1-Which timeout?-30 s"));
  EXPECT_TRUE(click("option-q-1-Also?-tests"));
  EXPECT_TRUE(click("option-q-1-Also?-docs"));
  // A question without options is answered in words, in a field of its own.
  EXPECT_TRUE(click("answer-text-q-1-Anything else?"));
  window->type("  keep it short ");
  window->draw();
  save("question-chosen");
  EXPECT_TRUE(click("answer-q-1"));
  EXPECT_TRUE(click("deny-perm-1"));
  ASSERT_TRUE(wait_for([&] { return seen().size() == 3; }));
  const auto s = seen();
  // Each answer is its own request; the order the host sees them in is not fixed.
  const std::vector<std::string> want = {
      R"(POST /api/conversations/c1/chat/answers {"requestId":"perm-1","behavior":"allow"})",
      R"(POST /api/conversations/c1/chat/answers {"requestId":"q-1","behavior":"allow","answers":{"Which timeout?":"30 s","Also?":["tests","docs"],"Anything else?":"keep it short"}})",
      R"(POST /api/conversations/c1/chat/answers {"requestId":"perm-1","behavior":"deny"})"};
  for (const auto& w : want) EXPECT_NE(std::find(s.begin(), s.end(), w), s.end()) << w;

  // A card the host settled shows its status and no buttons, and the host's answers selected.
  records::ChatMessage answered = chat().messages().at("m4");
  auto& q = std::get<records::ChatPart::Question>(answered.parts[0]);
  q.status = "answered";
  q.answers = *json::parse(R"({"Which timeout?": "10 s", "Anything else?": "keep it short"})");
  records::ChatMessage expired = chat().messages().at("m3");
  std::get<records::ChatPart::Permission>(expired.parts[0]).status = "expired";
  act([&](ChatView& v, ui::Window&, ChatView::Cx& cx) {
    v.apply_live_item(records::ChatLiveEvent::Message{answered}, cx);
    v.apply_live_item(records::ChatLiveEvent::Message{expired}, cx);
  });
  EXPECT_TRUE(window->find_text("Answered"));
  EXPECT_TRUE(window->find_text("No longer waiting"));
  EXPECT_FALSE(shows("allow-perm-1") || shows("answer-q-1"));
  // The words the host kept stand where the field was.
  EXPECT_FALSE(shows("answer-text-q-1-Anything else?"));
  EXPECT_TRUE(window->find_text("keep it short"));
  EXPECT_TRUE(chat().answers().contains("q-1"));  // what was ticked stays with the view
}

// Send answer sends nothing while a question of the card is left open: not a single-choice
// question with nothing ticked, a multi-choice one with no tick, nor one answered in blank words.
// Answered in full, the card stays as it was until the host settles it; an answer the host refused
// is said in a notification, the card keeping what was ticked and written.
TEST_F(ChatScreen, AQuestionCardIsSentOnlyAnsweredAndStaysUntilTheHostSettlesIt) {
  std::atomic<int> refusals{1};
  h.host.route("POST", "/api/conversations/{id}/chat/answers", [this, &refusals](const Request& r) {
    {
      std::lock_guard lock(mutex);
      bodies.push_back("POST " + r.path + " " + r.body);
    }
    if (refusals.fetch_sub(1) > 0) return Response::error(500, "the agent host is restarting");
    return Response::empty();
  });
  open();
  records::ChatMessage asked;
  asked.id = "m5";
  asked.conversation_id = "c1";
  asked.seq = 5;
  asked.role = records::ChatRole::Assistant;
  asked.parts.push_back(records::ChatPart::Question{"q-2", {{"Which timeout?", "Question", {}, false}}, "pending", {}});
  act([&](ChatView& v, ui::Window&, ChatView::Cx& cx) { v.apply_live_item(records::ChatLiveEvent::Message{asked}, cx); });

  // Nothing ticked, then only a multi-choice tick and blank words: each press sends nothing.
  EXPECT_TRUE(click("answer-q-1"));
  EXPECT_TRUE(click("option-q-1-Also?-docs"));
  EXPECT_TRUE(click("answer-text-q-1-Anything else?"));
  window->type("   ");
  window->draw();
  EXPECT_TRUE(click("answer-q-1"));
  EXPECT_TRUE(click("option-q-1-Which timeout?-10 s"));
  EXPECT_TRUE(click("answer-q-1"));
  EXPECT_TRUE(shows("answer-q-1"));

  // Answered in full, it goes; the host refuses it, and the card comes back as it was.
  EXPECT_TRUE(click("answer-text-q-1-Anything else?"));
  window->type("no");
  window->draw();
  EXPECT_TRUE(click("answer-q-1"));
  ASSERT_TRUE(wait_for([&] { return !notices().empty(); }));
  EXPECT_TRUE(shows("answer-q-1"));
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0],
            R"(POST /api/conversations/c1/chat/answers {"requestId":"q-1","behavior":"allow","answers":{"Which timeout?":"10 s","Also?":["docs"],"Anything else?":"no"}})");

  // The same card goes again with what was kept.
  EXPECT_TRUE(click("answer-q-1"));
  ASSERT_TRUE(wait_for([&] { return seen().size() == 2; }));
  EXPECT_EQ(seen()[1],
            R"(POST /api/conversations/c1/chat/answers {"requestId":"q-1","behavior":"allow","answers":{"Which timeout?":"10 s","Also?":["docs"],"Anything else?":"no"}})");

  // A question asked in words goes with its words.
  EXPECT_TRUE(click("answer-text-q-2-Which timeout?"));
  window->type("45 s on mobile");
  window->draw();
  EXPECT_TRUE(click("answer-q-2"));
  ASSERT_TRUE(wait_for([&] { return seen().size() == 3; }));
  window->draw();
  EXPECT_TRUE(shows("answer-q-2"));
  EXPECT_EQ(seen()[2],
            R"(POST /api/conversations/c1/chat/answers {"requestId":"q-2","behavior":"allow","answers":{"Which timeout?":"45 s on mobile"}})");

  // Settled by the host, the free-text card shows the words it was answered with.
  auto& q = std::get<records::ChatPart::Question>(asked.parts[0]);
  q.status = "answered";
  q.answers = *json::parse(R"({"Which timeout?": "45 s on mobile"})");
  act([&](ChatView& v, ui::Window&, ChatView::Cx& cx) { v.apply_live_item(records::ChatLiveEvent::Message{asked}, cx); });
  EXPECT_FALSE(shows("answer-text-q-2-Which timeout?") || shows("answer-q-2"));
  EXPECT_TRUE(window->find_text("45 s on mobile"));
}

// The mode menu checks the mode the chat is set to; set to none, the chat runs in the first mode
// offered, which the button names and the menu checks; a mode no longer offered checks none.
TEST_F(ChatScreen, TheModeMenuChecksOnlyTheModeSet) {
  open();
  const auto icons_in = [&](const std::string& id) {
    const auto row = window->bounds(id);
    EXPECT_TRUE(row) << id;
    int n = 0;
    for (const auto& op : window->window().scene().ops())
      if (const auto* svg = std::get_if<ui::draw::Svg>(&op); svg && row && row->contains(svg->bounds.center())) ++n;
    return n;
  };
  EXPECT_TRUE(click("chat-mode"));
  ASSERT_TRUE(shows("menu-row-Plan"));
  EXPECT_EQ(icons_in("menu-row-Plan"), icons_in("menu-row-Ask") + 1) << "the chat is set to plan";
  EXPECT_TRUE(window->key("escape"));
  window->draw();
  act([](ChatView& v, ui::Window& w, ChatView::Cx& cx) { v.set_permission_mode(std::nullopt, w, cx); });
  ASSERT_TRUE(wait_for([&] { return !chat().history()->permission_mode; }));
  EXPECT_TRUE(click("chat-mode"));
  ASSERT_TRUE(shows("menu-row-Plan"));
  EXPECT_EQ(icons_in("menu-row-Ask"), icons_in("menu-row-Plan") + 1) << "none set: the first mode";
  EXPECT_TRUE(window->key("escape"));
  window->draw();
  act([](ChatView& v, ui::Window& w, ChatView::Cx& cx) { v.set_permission_mode(std::string("gone"), w, cx); });
  ASSERT_TRUE(wait_for([&] { return chat().history()->permission_mode == "gone"; }));
  EXPECT_TRUE(click("chat-mode"));
  ASSERT_TRUE(shows("menu-row-Plan"));
  EXPECT_EQ(icons_in("menu-row-Plan"), icons_in("menu-row-Ask")) << "a mode not offered";
}

TEST_F(ChatScreen, ModeMenuInterruptAndTheirFailures) {
  open();
  EXPECT_TRUE(click("chat-mode"));
  EXPECT_TRUE(shows("menu-row-Ask"));
  EXPECT_TRUE(window->find_text("Ask before running commands"));
  save("mode-menu");
  EXPECT_TRUE(click("menu-row-Ask"));
  EXPECT_EQ(chat().history()->permission_mode, "default");  // shown at once
  EXPECT_TRUE(window->find_text("Ask"));
  EXPECT_TRUE(window->key("escape"));  // the agent is answering: Escape stops it
  ASSERT_TRUE(wait_for([&] { return seen().size() == 2; }));
  const auto s = seen();
  EXPECT_NE(std::find(s.begin(), s.end(), R"(PATCH /api/conversations/c1/chat {"permissionMode":"default"})"), s.end());
  EXPECT_NE(std::find(s.begin(), s.end(), "POST /api/conversations/c1/chat/interrupt "), s.end());

  h.host.route("POST", "/api/conversations/{id}/chat/interrupt",
               [](const Request&) { return Response::error(409, "the agent is not running"); });
  EXPECT_TRUE(click("chat-stop"));
  ASSERT_TRUE(wait_for([&] { return !notices().empty(); }));
  EXPECT_NE(notices().front().find("the agent is not running"), std::string::npos) << notices().front();
}

// A history the host fails is told in the user's words, never the parser's, with a Retry that
// loads it once the host mends; what a failure said is gone once the history is in.
TEST_F(ChatScreen, AHistoryThatCannotLoadIsToldInTheUsersWordsAndRetried) {
  struct Case {
    const char* fault;
    const char* said;
  };
  const Case cases[] = {
      {"truncated", "Could not load this conversation: the host's answer could not be read."},
      {"not-json", "Could not load this conversation: the host's answer could not be read."},
      {"wrong-types", "Could not load this conversation: the host's answer could not be read."},
      {"status:503:the agent host is restarting",
       "Could not load this conversation: the host ran into an error (the agent host is restarting)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    ASSERT_EQ(h.host.set_faults(std::string("GET /api/conversations/*/chat=") + c.fault), "");
    open();
    ASSERT_TRUE(chat().load_error());
    EXPECT_EQ(*chat().load_error(), c.said);
    EXPECT_TRUE(window->find_text(c.said));
    EXPECT_FALSE(window->find_text("line 1 column"));
    ASSERT_EQ(h.host.set_faults(""), "");
    EXPECT_TRUE(click("chat-load-retry"));
    ASSERT_TRUE(wait_for([&] { return !chat().loading() && !chat().messages().empty(); }));
    EXPECT_FALSE(chat().load_error());
    EXPECT_FALSE(shows("chat-load-error"));
    EXPECT_FALSE(shows("chat-load-retry"));
  }
}

// An error the stream sends stays while a message is still being written, and goes with the
// first message that comes finished.
TEST_F(ChatScreen, AStreamedErrorStaysUntilAFinishedMessageComes) {
  open();
  ASSERT_TRUE(wait_for([&] { return !chat().loading(); }));
  records::ChatMessage writing;
  writing.id = "m-live";
  writing.conversation_id = "c1";
  writing.seq = 90;
  writing.role = records::ChatRole::Assistant;
  act([&](ChatView& v, ui::Window&, ChatView::Cx& cx) {
    v.apply_live_item(records::ChatLiveEvent::Error{"the agent stopped answering"}, cx);
    v.apply_live_item(records::ChatLiveEvent::Message{writing}, cx);
  });
  EXPECT_EQ(chat().load_error(), std::optional<std::string>("the agent stopped answering"));
  writing.done = true;
  act([&](ChatView& v, ui::Window&, ChatView::Cx& cx) { v.apply_live_item(records::ChatLiveEvent::Message{writing}, cx); });
  EXPECT_FALSE(chat().load_error());
}

// The live stream shows the transcript though the history failed: the failure names the load
// that failed, the conversation's history, not one thing of it (the composer's modes) nor the
// conversation on screen; it still retries.
TEST_F(ChatScreen, AFailedHistoryUnderAStreamedTranscriptNamesTheHistory) {
  const auto streamed = std::make_shared<std::atomic<int>>(0);
  h.host.route("GET", "/api/conversations/{id}/chat/events", [streamed](const Request&) {
    if (streamed->fetch_add(1) > 0) return Response::hang();
    Response res;
    res.content_type = "text/event-stream";
    res.pieces = {R"(data: {"type":"message","message":{"id":"m1","conversationId":"c1","seq":1,"role":"user","createdAt":1,"done":true,"parts":[{"kind":"text","text":"Fix the login timeout"}]}})"
                  "\n\n"};
    return res;
  });
  ASSERT_EQ(h.host.set_faults("GET /api/conversations/*/chat=status:500:Internal server error"), "");
  open();
  ASSERT_TRUE(wait_for([&] { return !chat().messages().empty() && chat().load_failed(); }));
  const std::string said =
      "Could not load this conversation's history: the host ran into an error (Internal server error).";
  EXPECT_EQ(chat().load_error(), std::optional<std::string>(said));
  EXPECT_TRUE(window->find_text(said));
  EXPECT_TRUE(window->find_text("Fix the login timeout"));
  EXPECT_FALSE(shows("chat-mode")) << "no modes to offer";
  ASSERT_EQ(h.host.set_faults(""), "");
  EXPECT_TRUE(click("chat-load-retry"));
  ASSERT_TRUE(wait_for([&] { return !chat().loading() && chat().history(); }));
  EXPECT_FALSE(chat().load_error());
  EXPECT_TRUE(shows("chat-mode"));
}

TEST_F(ChatScreen, SendsTextWithFilesAndKeepsAFailedMessageForRetry) {
  auto file = std::filesystem::path(VASDEL_BINARY_DIR) / "chat-notes.txt";
  { std::ofstream(file) << "notes"; }
  h.host.route("PUT", "/api/attachments/{name}", [](const Request& r) {
    return Response::json(R"({"path": "/host/att/)" + r.params.at("name") + R"("})");
  });
  std::atomic<int> sends{0};
  std::string sent_body;
  h.host.route("POST", "/api/conversations/{id}/chat/messages", [&](const Request& r) {
    if (sends++ == 0) return Response::error(500, "the agent host is restarting");
    std::lock_guard lock(mutex);
    sent_body = r.body;
    return Response::empty();
  });
  open("c2");  // a conversation the host does not know: empty, with its load error
  EXPECT_TRUE(shows("chat-load-error"));

  act([&](ChatView& v, ui::Window& w, ChatView::Cx& cx) { v.attach_paths({file}, w, cx); });
  ASSERT_TRUE(wait_for([&] { return chat().attachments().size() == 1; }));
  EXPECT_TRUE(window->find_text("chat-notes.txt"));
  EXPECT_TRUE(click("chat-input"));
  window->type("  hello  ");
  window->draw();
  save("composer-staged");
  EXPECT_TRUE(window->key("enter"));
  EXPECT_TRUE(chat().attachments().empty());
  EXPECT_EQ(h.app().read(chat().input()).text(), "");
  EXPECT_TRUE(chat().reply().awaiting);
  ASSERT_TRUE(wait_for([&] { return shows("chat-retry"); }));
  ASSERT_TRUE(chat().reply().error);
  EXPECT_EQ(*chat().reply().error, "the agent host is restarting");
  save("send-failed");
  // The refused message stays on this computer: a composer opened for the conversation (after a
  // restart) starts from it, and the host taking it takes the draft away.
  const auto* kept = views::drafts::Drafts::find(h.app(), "chat:c2");
  ASSERT_TRUE(kept && kept->field("message"));
  EXPECT_EQ(*kept->field("message"), "hello");
  EXPECT_TRUE(views::drafts::Drafts::any_unconfirmed(h.app()));
  {
    auto again = h.app().new_view<ChatView>(
        [&](ChatView::Cx& cx) { return ChatView(views::host_api(h.app()), "c2", std::nullopt, cx); });
    EXPECT_EQ(h.app().read(again.read(h.app()).input()).text(), "hello");
  }
  EXPECT_TRUE(click("chat-retry"));
  ASSERT_TRUE(wait_for([&] { return sends == 2; }));
  ASSERT_TRUE(wait_for([&] { return views::drafts::Drafts::find(h.app(), "chat:c2") == nullptr; }));
  std::lock_guard lock(mutex);
  EXPECT_EQ(sent_body,
            R"({"text":"hello","attachments":[{"kind":"file","path":"/host/att/chat-notes.txt","name":"chat-notes.txt"}]})");
}

// A refused message stays in sight while its failure shows, standing where it would have been
// sent; dismissing the failure gives the message back to the composer, with its files, so that
// the words do not vanish; what was typed there since stays, after it.
TEST_F(ChatScreen, ADismissedRefusalGivesTheMessageBackToTheComposer) {
  auto file = std::filesystem::path(VASDEL_BINARY_DIR) / "chat-refused.txt";
  { std::ofstream(file) << "notes"; }
  h.host.route("PUT", "/api/attachments/{name}", [](const Request& r) {
    return Response::json(R"({"path": "/host/att/)" + r.params.at("name") + R"("})");
  });
  h.host.route("POST", "/api/conversations/{id}/chat/messages",
               [](const Request&) { return Response::error(500, "the agent host is restarting"); });
  open("c2");
  for (const bool typed_meanwhile : {false, true}) {
    SCOPED_TRACE(typed_meanwhile);
    act([&](ChatView& v, ui::Window& w, ChatView::Cx& cx) { v.attach_paths({file}, w, cx); });
    ASSERT_TRUE(wait_for([&] { return chat().attachments().size() == 1; }));
    EXPECT_TRUE(click("chat-input"));
    window->type("This message should fail to send");
    EXPECT_TRUE(window->key("enter"));
    ASSERT_TRUE(wait_for([&] { return shows("chat-dismiss-failure"); }));
    EXPECT_EQ(h.app().read(chat().input()).text(), "");
    EXPECT_EQ(views_test::text_within(*window, "chat-unsent"), "This message should fail to send");
    EXPECT_LT(window->bounds("chat-unsent")->bottom(), window->bounds("chat-failure")->top());
    if (typed_meanwhile) {
      EXPECT_TRUE(click("chat-input"));
      window->type("newer");
    }
    EXPECT_TRUE(click("chat-dismiss-failure"));
    window->draw();
    EXPECT_FALSE(shows("chat-dismiss-failure"));
    EXPECT_FALSE(shows("chat-unsent")) << "back in the composer, not shown twice";
    EXPECT_EQ(h.app().read(chat().input()).text(),
              typed_meanwhile ? "This message should fail to send\n\nnewer" : "This message should fail to send");
    EXPECT_EQ(chat().attachments().size(), 1u);
    views::ui::set_input_text(h.app(), chat().input(), "");
    act([&](ChatView& v, ui::Window&, ChatView::Cx& cx) {
      while (!v.attachments().empty()) v.on_attachment_remove_click(0, cx);
    });
  }
}

// A message the host takes and keeps past the request's time (made short here) is said as every
// other place says a host that kept a request, not in the transport's own words.
TEST_F(ChatScreen, AMessageTheHostKeepsPastItsTimeSaysSoAsEveryPlaceDoes) {
  h.limit_requests(std::chrono::milliseconds(300));
  ASSERT_EQ(h.host.set_faults("POST /api/conversations/*/chat/messages=never"), "");
  open("c2");
  EXPECT_TRUE(click("chat-input"));
  window->type("hello");
  EXPECT_TRUE(window->key("enter"));
  ASSERT_TRUE(wait_for([&] { return shows("chat-retry"); }));
  ASSERT_TRUE(chat().reply().error);
  EXPECT_EQ(*chat().reply().error, "The host did not answer in time.");
  EXPECT_TRUE(window->find_text("The host did not answer in time."));
  ASSERT_EQ(h.host.set_faults(""), "");
  h.host.drop_unanswered();
}

// A message whose post the host has not answered yet stands where it will be, above "Thinking…",
// rather than vanishing until the post times out; the host's own copy takes its place, once.
TEST_F(ChatScreen, AMessageTheHostHasNotTakenYetShowsAsWaiting) {
  h.host.route("POST", "/api/conversations/{id}/chat/messages", [](const Request&) { return Response::hang(); });
  open("c2");
  EXPECT_TRUE(click("chat-input"));
  window->type("Please check the retry path too");
  EXPECT_TRUE(window->key("enter"));
  window->draw();
  EXPECT_EQ(h.app().read(chat().input()).text(), "");
  EXPECT_EQ(views_test::text_within(*window, "chat-pending"), "Please check the retry path too");
  ASSERT_TRUE(shows("chat-thinking"));
  EXPECT_LT(window->bounds("chat-pending")->bottom(), window->bounds("chat-thinking")->top());

  records::ChatMessage echo;
  echo.id = "m-user";
  echo.conversation_id = "c2";
  echo.seq = 1;
  echo.role = records::ChatRole::User;
  echo.done = true;
  echo.parts.push_back(records::ChatPart::Text{"Please check the retry path too"});
  act([&](ChatView& v, ui::Window&, ChatView::Cx& cx) { v.apply_live_item(records::ChatLiveEvent::Message{echo}, cx); });
  EXPECT_FALSE(shows("chat-pending")) << "the host's copy is shown, not a second one";
  EXPECT_TRUE(window->find_text("Please check the retry path too"));
}

// While the host does not answer, Enter sends nothing and the text stays in the box, which says
// why; once the host answers again the note goes and the same text is sent.
TEST_F(ChatScreen, AnUnreachableHostKeepsTheTextAndSendsItOnceBack) {
  auto host = std::make_unique<test_support::FakeHost>(test_support::FakeHostOptions{});
  const std::uint16_t port = host->port();
  std::atomic<int> sends{0};
  const auto routes = [&](test_support::FakeHost& fake) {
    fake.route("POST", "/api/ping", [](const Request&) { return Response::empty(); });
    fake.route("POST", "/api/conversations/{id}/chat/messages", [&](const Request&) {
      ++sends;
      return Response::empty();
    });
  };
  routes(*host);
  records::Host record;
  record.id = host->options().id;
  record.name = host->options().name;
  record.urls = {host->url()};
  auto connection = remote::connection::build_api_client({}, record);
  const auto ping = [&] {
    return remote::connection::perform_request(*connection, "POST", "/api/ping", std::string("{}"),
                                               std::string("application/json"))
        .has_value();
  };
  ASSERT_TRUE(ping());
  ASSERT_NO_FATAL_FAILURE(open_over(connection, "c1", {820, 900}));
  EXPECT_TRUE(click("chat-input"));
  window->type("rebase first");
  ASSERT_EQ(h.app().read(chat().input()).text(), "rebase first");
  host.reset();
  EXPECT_FALSE(ping());
  ASSERT_TRUE(h.run_until([&] { return remote::connection::health(*connection).stuck; }));
  EXPECT_TRUE(window->key("enter"));
  ASSERT_TRUE(wait_for([&] { return shows("chat-unreachable"); }));
  EXPECT_EQ(h.app().read(chat().input()).text(), "rebase first");
  EXPECT_FALSE(chat().reply().awaiting);
  save("unreachable");

  test_support::FakeHostOptions same_port;
  same_port.port = port;
  auto back = std::make_unique<test_support::FakeHost>(same_port);
  routes(*back);
  ASSERT_TRUE(ping());
  ASSERT_TRUE(wait_for([&] { return !shows("chat-unreachable"); }));
  EXPECT_TRUE(window->key("enter"));
  ASSERT_TRUE(wait_for([&] { return sends == 1; }));
  EXPECT_EQ(h.app().read(chat().input()).text(), "");
}

// Each staged file is a chip that takes it off the message; the later chips move up and take
// the freed positions, and a file attached twice is two chips.
TEST_F(ChatScreen, AChipClickRemovesOnlyItsAttachment) {
  std::vector<std::filesystem::path> files;
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
    files.push_back(std::filesystem::path(VASDEL_BINARY_DIR) / name);
    std::ofstream(files.back()) << name;
  }
  files.push_back(files[1]);
  h.host.route("PUT", "/api/attachments/{name}", [](const Request& r) {
    return Response::json(R"({"path": "/host/att/)" + r.params.at("name") + R"("})");
  });
  open("c2");
  EXPECT_FALSE(window->find("attachment-0"));
  act([&](ChatView& v, ui::Window& w, ChatView::Cx& cx) { v.attach_paths(files, w, cx); });
  ASSERT_TRUE(wait_for([&] { return chat().attachments().size() == 4; }));
  window->draw();
  EXPECT_TRUE(window->find("attachment-3"));
  EXPECT_EQ(window->find_all_text("b.txt").size(), 2u);
  ASSERT_TRUE(click("attachment-0"));
  window->draw();
  std::vector<std::string> names;
  for (const auto& a : chat().attachments()) names.push_back(a.name);
  EXPECT_EQ(names, (std::vector<std::string>{"b.txt", "c.txt", "b.txt"}));
  EXPECT_TRUE(window->find("attachment-2"));
  EXPECT_FALSE(window->find("attachment-3"));
  EXPECT_FALSE(window->find_text("a.txt"));
  // One of the two equal chips goes; the other stays.
  ASSERT_TRUE(click("attachment-2"));
  window->draw();
  EXPECT_EQ(window->find_all_text("b.txt").size(), 1u);
  // A position past the list (a chip drawn before the list shrank) changes nothing.
  act([&](ChatView& v, ui::Window&, ChatView::Cx& cx) { v.on_attachment_remove_click(7, cx); });
  EXPECT_EQ(chat().attachments().size(), 2u);
  ASSERT_TRUE(click("attachment-0"));
  ASSERT_TRUE(click("attachment-0"));
  window->draw();
  EXPECT_FALSE(window->find("attachment-0"));
}

// A host that takes the file but names no place for it: nothing is staged and the notice says the
// request went unanswered by a path, naming it as it went out.
TEST_F(ChatScreen, AnUploadAnsweredWithoutAPathStagesNothing) {
  auto file = std::filesystem::path(VASDEL_BINARY_DIR) / "n\u00f6tes.txt";
  { std::ofstream(file) << "notes"; }
  h.host.route("PUT", "/api/attachments/{name}", [](const Request&) { return Response::json("{}"); });
  open();
  act([&](ChatView& v, ui::Window& w, ChatView::Cx& cx) { v.attach_paths({file}, w, cx); });
  ASSERT_TRUE(wait_for([&] { return !notices().empty(); }));
  EXPECT_EQ(notices().front(), "PUT /api/attachments/n%C3%B6tes.txt answered no path");
  EXPECT_TRUE(chat().attachments().empty());
}

// Files go up one after another: when the second of three cannot be read, the first has gone up
// already, the third is never sent, nothing is staged and the notice names the second file.
TEST_F(ChatScreen, AnUnreadableFileEndsTheUploadsThereAndStagesNothing) {
  const auto dir = std::filesystem::path(VASDEL_BINARY_DIR);
  const auto first = dir / "chat-first.txt";
  const auto missing = dir / "chat-missing.txt";
  const auto third = dir / "chat-third.txt";
  { std::ofstream(first) << "one"; }
  { std::ofstream(third) << "three"; }
  std::filesystem::remove(missing);
  std::vector<std::string> uploaded;
  h.host.route("PUT", "/api/attachments/{name}", [&](const Request& r) {
    std::lock_guard lock(mutex);
    uploaded.push_back(r.params.at("name"));
    return Response::json(R"({"path": "/host/att/)" + r.params.at("name") + R"("})");
  });
  open();
  act([&](ChatView& v, ui::Window& w, ChatView::Cx& cx) { v.attach_paths({first, missing, third}, w, cx); });
  ASSERT_TRUE(wait_for([&] { return !notices().empty(); }));
  EXPECT_EQ(notices().front(), "chat-missing.txt: No such file or directory");
  EXPECT_TRUE(chat().attachments().empty());
  std::lock_guard lock(mutex);
  EXPECT_EQ(uploaded, std::vector<std::string>{"chat-first.txt"});
}

// The chat's small requests (stop, the mode, an attachment) say what went wrong in the error's
// own words: the host's for a failure it explained, the system's for a file of this computer that
// cannot be read; a failure the host gave no words for is said in the program's, never as nothing.
TEST_F(ChatScreen, TheSmallRequestsSayWhatWentWrongInTheErrorsOwnWords) {
  struct Case {
    const char* what;
    const char* method;
    const char* route;
    Response answer;
    std::function<void(ChatView&, ui::Window&, ChatView::Cx&)> act;
    std::string notice;
  };
  const auto missing = std::filesystem::path(VASDEL_BINARY_DIR) / "no-such-file.txt";
  std::filesystem::remove(missing);
  const Case cases[] = {
      {"a stop the host refused", "POST", "/api/conversations/{id}/chat/interrupt", Response::error(409, "the agent is not running"),
       [](ChatView& v, ui::Window& w, ChatView::Cx& cx) { v.interrupt(w, cx); }, "the agent is not running"},
      {"a stop the host failed", "POST", "/api/conversations/{id}/chat/interrupt", Response::error(500, "disk full"),
       [](ChatView& v, ui::Window& w, ChatView::Cx& cx) { v.interrupt(w, cx); }, "disk full"},
      {"a mode the host failed", "PATCH", "/api/conversations/{id}/chat", Response::error(500, ""),
       [](ChatView& v, ui::Window& w, ChatView::Cx& cx) { v.set_permission_mode(std::string("plan"), w, cx); },
       "The host ran into an error (status 500)."},
      {"an attachment the host failed", "PUT", "/api/attachments/{name}", Response::error(503, "starting"),
       [](ChatView& v, ui::Window& w, ChatView::Cx& cx) {
         const auto file = std::filesystem::path(VASDEL_BINARY_DIR) / "chat-notes.txt";
         { std::ofstream(file) << "notes"; }
         v.attach_paths({file}, w, cx);
       },
       "starting"},
      {"a file of this computer that cannot be read", "PUT", "/api/attachments/{name}", Response::json(R"({"path": "/h/x"})"),
       [missing](ChatView& v, ui::Window& w, ChatView::Cx& cx) { v.attach_paths({missing}, w, cx); },
       "no-such-file.txt: No such file or directory"},
  };
  open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    h.host.route(c.method, c.route, [answer = c.answer](const Request&) { return answer; });
    const std::size_t before = notices().size();
    act(c.act);
    ASSERT_TRUE(wait_for([&] { return notices().size() > before; }));
    EXPECT_EQ(notices().back(), c.notice);
  }
}

TEST_F(ChatScreen, EmptyChatShowsItsHints) {
  h.host.seed(R"({"conversation-state": {"c3": {"chat": {"seq": 0, "messages": []}}}})");
  open("c3", {700, 500});
  EXPECT_TRUE(window->find_text("What should the agent do?"));
  EXPECT_TRUE(window->find_text("stops the agent"));
  EXPECT_TRUE(shows("chat-send"));
  EXPECT_FALSE(shows("chat-mode"));  // no modes offered
  // Nothing to send: the send button does nothing.
  EXPECT_TRUE(click("chat-send"));
  EXPECT_FALSE(chat().reply().awaiting);
  save("empty-dark");
  light();
  save("empty-light");
}

// The composer's inner spacings are in rem, which the UI zoom leaves alone, while its fixed sizes
// follow the zoom.
TEST_F(ChatScreen, TheComposersRemSpacingsIgnoreTheZoom) {
  theme::set_ui_zoom_percent(h.app(), 150);
  open("c1", {820, 600});
  const auto box = window->bounds("chat-composer");
  const auto input = window->bounds("chat-input");
  const auto mode = window->bounds("chat-mode");
  const auto label = window->find_text("Plan");
  ASSERT_TRUE(box && input && mode && label);
  EXPECT_FLOAT_EQ(input->left() - box->left(), 1 + 12);  // the border, then 0.75 rem
  EXPECT_FLOAT_EQ(input->top() - box->top(), 1 + 8);     // the border, then 0.5 rem
  EXPECT_FLOAT_EQ(600 - box->bottom(), 8);               // 0.5 rem under the box
  // The chat's own sides, 8 each, follow the zoom; the list reaches 6 into them and gives them
  // back as its own spacing, so the messages and the box share their edges.
  EXPECT_FLOAT_EQ(box->left(), 8 * 1.5f);
  EXPECT_FLOAT_EQ(820 - box->right(), 8 * 1.5f);
  const auto list = window->bounds("chat-list");
  ASSERT_TRUE(list);
  EXPECT_FLOAT_EQ(list->left(), 2 * 1.5f);
  EXPECT_FLOAT_EQ(label->bounds.left() - mode->left(), 8);
  EXPECT_FLOAT_EQ(mode->size.height, 28 * 1.5f);
  save("composer-zoom-150");
  theme::set_ui_zoom_percent(h.app(), 100);
}

// The list keeps the newest message in view until the reader takes it: scrolling up, or any
// button pressed over the list (seen before the rows inside, which may keep their presses), stops
// the following; "Latest" brings it back.
TEST_F(ChatScreen, TheListFollowsTheNewestMessageUntilTheReaderTakesIt) {
  open("c1", {820, 360});
  ASSERT_TRUE(chat().follow_tail());
  ASSERT_TRUE(shows("chat-scrollbar"));
  const auto list = window->bounds("chat-list");
  ASSERT_TRUE(list);
  const ui::Point middle = list->center();
  // A right-button press over a row, released at the bottom: following stops, then resumes.
  window->mouse_down(middle, ui::MouseButton::Right);
  EXPECT_FALSE(chat().follow_tail());
  window->mouse_up(middle, ui::MouseButton::Right);
  window->draw();
  window->draw();
  EXPECT_TRUE(chat().follow_tail());
  // Scrolled up: no following, and "Latest" offers the way back.
  window->scroll_pixels(middle, {0, 200});
  window->draw();
  EXPECT_FALSE(chat().follow_tail());
  ASSERT_TRUE(wait_for([&] { return shows("chat-latest"); }));
  EXPECT_TRUE(click("chat-latest"));
  EXPECT_TRUE(chat().follow_tail());
}

// A conversation far longer than what is drawn: the bar's thumb tells where the view is in the
// whole conversation (messages not drawn yet keep their room above), at the end and as the wheel
// takes the reader up into older messages.
TEST_F(ChatScreen, TheBarOfALongConversationTellsWhereTheViewIsInTheWhole) {
  constexpr int kCount = 600;
  std::string messages;
  for (int i = 1; i <= kCount; ++i)
    messages += (i > 1 ? "," : "") + std::string(R"({"id": "m)") + std::to_string(i) + R"(", "conversationId": "c7", "seq": )" +
                std::to_string(i) + R"(, "role": "user", "createdAt": )" + std::to_string(i) +
                R"(, "done": true, "parts": [{"kind": "text", "text": "Message )" + std::to_string(i) + R"("}]})";
  ASSERT_TRUE(h.host.seed(R"({"conversation-state": {"c7": {"context": {"conversationId": "c7", "tool": "claude"},
    "chat": {"seq": )" + std::to_string(kCount) + R"(, "messages": [)" + messages + "]}}}}"));
  open("c7", {820, 600});
  window->draw();
  window->draw();
  const auto list = window->bounds("chat-list");
  ASSERT_TRUE(list);
  // Where the view is, as the bar shows it (0 the top, 1 the end), and the first message in sight.
  const auto thumb = [&] {
    const auto max = chat().scroll().max_offset().y;
    return max > 0 ? -chat().scroll().offset().y / max : 1.f;
  };
  const auto first_in_sight = [&] {
    for (int i = 1; i <= kCount; ++i)
      if (const auto b = window->find_text("Message " + std::to_string(i)); b && b->bounds.bottom() > list->top()) return i;
    return 0;
  };
  EXPECT_NEAR(thumb(), 1.f, 0.01f);
  for (int step = 0; step < 60; ++step) {
    window->scroll_pixels(list->center(), {0, 400});
    window->draw();
    window->draw();
  }
  const int first = first_in_sight();
  ASSERT_GT(first, 0);
  ASSERT_LT(first, kCount - 60) << "the wheel took the view past the first page drawn";
  EXPECT_NEAR(thumb(), static_cast<float>(first) / kCount, 0.1f) << "message " << first << " in sight";
  // The bar dragged to its top: the room there fills with the first messages, page after page.
  chat().scroll().set_offset({0, 0});
  window->window().refresh();
  EXPECT_TRUE(wait_for([&] { return first_in_sight() == 1; })) << "message " << first_in_sight() << " in sight";
}

// The stream drops in the middle of an answer; the view reconnects from before the unfinished
// message, the host sends that message whole, and the text shows once.
TEST_F(ChatScreen, ADroppedStreamResumesWithoutLosingOrDoublingText) {
  // Held by the route as well: the view may ask again while the test ends.
  struct Asked {
    std::mutex m;
    std::vector<std::string> afters;
  };
  const auto asked = std::make_shared<Asked>();
  auto& m = asked->m;
  auto& afters = asked->afters;
  h.host.route("GET", "/api/conversations/{id}/chat/events", [asked](const Request& r) {
    std::lock_guard lock(asked->m);
    auto& seen = asked->afters;
    seen.push_back(r.query_value("after").value_or("?"));
    Response res;
    res.content_type = "text/event-stream";
    auto data = [](const std::string& json) { return "data: " + json + "\n\n"; };
    const std::string head = R"({"type":"message","message":{"id":"m5","conversationId":"c1","seq":5,"role":"assistant","createdAt":5,"done":false,"parts":[{"kind":"text","text":"Raising"}]}})";
    if (seen.size() == 1) {
      res.pieces = {data(head), data(R"({"type":"delta","messageId":"m5","part":0,"text":" the"})"), "data: {broken\n\n"};
    } else if (seen.size() == 2) {
      res.pieces = {data(R"({"type":"message","message":{"id":"m5","conversationId":"c1","seq":5,"role":"assistant","createdAt":5,"done":false,"parts":[{"kind":"text","text":"Raising the"}]}})"),
                    data(R"({"type":"delta","messageId":"m5","part":0,"text":" limit."})")};
    } else {
      return Response::hang();
    }
    return res;
  });
  open();
  ASSERT_TRUE(wait_for([&] {
    std::lock_guard lock(m);
    return afters.size() >= 3;
  }));
  std::lock_guard lock(m);
  EXPECT_EQ(afters[1], "2");  // before m3, the oldest unfinished message
  EXPECT_EQ(std::get<records::ChatPart::Text>(chat().messages().at("m5").parts[0]).text, "Raising the limit.");
}


// The host's agent choices: two tools with models and efforts, and the accounts.
constexpr const char* kAgentOptions = R"({"agent-options": {"providers": [
    {"tool": "claude", "name": "Claude", "available": true, "chat": {"modes": []},
     "models": [{"id": "claude-large", "label": "Large"}, {"id": "claude-small", "label": "Small"}],
     "efforts": ["low", "high"]},
    {"tool": "codex", "name": "Codex", "available": true, "chat": {"modes": []},
     "models": [{"id": "codex-large", "label": "Large"}], "efforts": []}],
  "seats": [{"tool": "claude", "seat": "claude-work", "email": "dev@acme.example"}],
  "defaultTool": "claude", "defaultSeat": "claude-work"}})";

class ChatAgentSwitch : public ChatScreen {
 protected:
  ChatAgentSwitch() {
    EXPECT_TRUE(h.host.seed(kAgentOptions));
    record("POST", "/api/conversations/{id}/chat/agent");
    record("POST", "/api/conversations/{id}/seat");
  }
  void open_with_pickers(std::string id) {
    open(std::move(id));
    ASSERT_TRUE(wait_for([&] { return shows("chat-agent-picker"); }));
  }
};

TEST_F(ChatAgentSwitch, AnEmptyChatSwitchesInPlaceAndLoadsAgain) {
  EXPECT_TRUE(h.host.seed(R"({"conversation-state": {"c3": {
      "context": {"conversationId": "c3", "tool": "claude", "seat": "claude-work"},
      "chat": {"seq": 0, "messages": []}}}})"));
  open_with_pickers("c3");
  EXPECT_TRUE(shows("chat-model-picker"));
  save("pickers-dark");
  const auto loads = h.requests_to("GET /api/conversations/c3/chat");
  EXPECT_TRUE(click("chat-agent-picker"));
  ASSERT_TRUE(shows("menu-row-Codex"));
  // The menu opens upward: its bottom sits just above the picker.
  EXPECT_LE(window->find("menu-row-Codex")->bounds.bottom(), window->find("chat-agent-picker")->bounds.top());
  save("agent-menu");
  EXPECT_TRUE(click("menu-row-Codex"));
  ASSERT_TRUE(wait_for([&] { return seen().size() == 1 && !chat().switching_agent(); }));
  EXPECT_EQ(seen()[0], R"(POST /api/conversations/c3/chat/agent {"seat":"codex","model":null,"effort":null})");
  EXPECT_EQ(chat().tool(), "codex");
  ASSERT_TRUE(wait_for([&] { return h.requests_to("GET /api/conversations/c3/chat") > loads; }));
  EXPECT_FALSE(window->find_text("Open new chat"));  // no question asked
}

// A context load that fails keeps the pickers as they were; one the host answers with "no such
// context" takes them away.
TEST_F(ChatAgentSwitch, ALoadedContextReplacesTheShownOneAndAFailedLoadKeepsIt) {
  EXPECT_TRUE(h.host.seed(R"({"conversation-state": {"c3": {
      "context": {"conversationId": "c3", "tool": "claude", "seat": "claude-work"},
      "chat": {"seq": 0, "messages": []}}}})"));
  open_with_pickers("c3");
  struct Case {
    int status;
    bool pickers_after;
  };
  for (const Case c : {Case{503, true}, Case{404, false}}) {
    h.host.route("GET", "/api/conversations/{id}/context",
                 [status = c.status](const Request&) { return Response::error(status, "no context"); });
    const auto asked = h.requests_to("GET /api/conversations/c3/context");
    act([](ChatView& v, ui::Window&, ChatView::Cx& cx) { v.load_context(cx); });
    ASSERT_TRUE(wait_for([&] { return h.requests_to("GET /api/conversations/c3/context") > asked; })) << c.status;
    ASSERT_TRUE(wait_for([&] { return chat().context().has_value() == c.pickers_after; })) << c.status;
    window->draw();
    EXPECT_EQ(shows("chat-agent-picker"), c.pickers_after) << c.status;
  }
}

// The context and the agent options are taken together or not at all: a load in which either
// request failed changes neither.
TEST_F(ChatAgentSwitch, AContextLoadWithEitherHalfFailedChangesNeither) {
  EXPECT_TRUE(h.host.seed(R"({"conversation-state": {"c3": {
      "context": {"conversationId": "c3", "tool": "claude", "seat": "claude-work"},
      "chat": {"seq": 0, "messages": []}}}})"));
  open_with_pickers("c3");
  const auto context = chat().context();
  const auto options = chat().agent_options();
  ASSERT_TRUE(context && options);
  records::AgentContext other = *context;
  other.tool = "codex";
  records::AgentOptionsCatalog fewer;
  using Load = ChatView::ContextLoad;
  for (auto make : {+[](records::AgentContext c, records::AgentOptionsCatalog) {
                      return Load{std::optional(std::move(c)), core::fail("the options failed")};
                    },
                    +[](records::AgentContext, records::AgentOptionsCatalog o) {
                      return Load{core::fail("the context failed"), std::move(o)};
                    }}) {
    act([&](ChatView& v, ui::Window&, ChatView::Cx& cx) { ChatView::finish_context_load(v, make(other, fewer), cx); });
    EXPECT_EQ(chat().context(), context);
    EXPECT_EQ(chat().agent_options(), options);
  }
  act([&](ChatView& v, ui::Window&, ChatView::Cx& cx) {
    ChatView::finish_context_load(v, Load{std::optional(other), fewer}, cx);
  });
  EXPECT_EQ(chat().context(), std::optional(other));
  EXPECT_EQ(chat().agent_options(), std::optional(fewer));
}

// Agent choices the host could not give are said where the pickers would be, with Retry; what
// the user typed stays through the retry, and the pickers come once the host answers.
TEST_F(ChatAgentSwitch, AgentChoicesThatFailAreSaidWithRetryAndTheTypedTextStays) {
  EXPECT_TRUE(h.host.seed(R"({"conversation-state": {"c3": {
      "context": {"conversationId": "c3", "tool": "claude", "seat": "claude-work"},
      "chat": {"seq": 0, "messages": []}}}})"));
  std::atomic<bool> fail = true;
  std::string options = kAgentOptions;
  options = options.substr(options.find(':') + 1);
  options.pop_back();
  h.host.route("GET", "/api/agent-options", [&, options](const Request&) {
    return fail ? Response::error(503, "Service unavailable") : Response::json(options);
  });
  open("c3");
  ASSERT_TRUE(wait_for([&] { return shows("chat-choices-failed"); }));
  EXPECT_FALSE(shows("chat-agent-picker"));
  EXPECT_TRUE(window->find_text("Could not load the agent choices: the host ran into an error (Service unavailable)."));
  EXPECT_TRUE(click("chat-input"));
  window->type("keep this");
  save("choices-failed");
  fail = false;
  EXPECT_TRUE(click("chat-choices-failed-retry"));
  ASSERT_TRUE(wait_for([&] { return shows("chat-agent-picker"); }));
  EXPECT_FALSE(shows("chat-choices-failed"));
  EXPECT_EQ(h.app().read(chat().input()).text(), "keep this");
}

TEST_F(ChatAgentSwitch, AFailedSwitchKeepsTheToolAndSaysWhy) {
  EXPECT_TRUE(h.host.seed(R"({"conversation-state": {"c3": {
      "context": {"conversationId": "c3", "tool": "claude", "seat": "claude-work"},
      "chat": {"seq": 0, "messages": []}}}})"));
  h.host.route("POST", "/api/conversations/{id}/chat/agent",
               [](const Request&) { return Response::error(409, "Codex is not signed in"); });
  open_with_pickers("c3");
  EXPECT_TRUE(click("chat-agent-picker"));
  EXPECT_TRUE(click("menu-row-Codex"));
  ASSERT_TRUE(wait_for([&] { return !notices().empty(); }));
  EXPECT_NE(notices().front().find("Codex is not signed in"), std::string::npos) << notices().front();
  EXPECT_EQ(chat().tool(), "claude");
  EXPECT_FALSE(chat().switching_agent());
}

TEST_F(ChatAgentSwitch, AChatWithMessagesAsksBeforeARestartOrANewChat) {
  open_with_pickers("c1");
  // The agent is answering: the pickers wait.
  EXPECT_TRUE(click("chat-agent-picker"));
  EXPECT_FALSE(shows("menu-row-Codex"));
  act([](ChatView& v, ui::Window& w, ChatView::Cx& cx) { v.interrupt(w, cx); });
  records::ChatMessage done3 = chat().messages().at("m3"), done4 = chat().messages().at("m4");
  done3.done = done4.done = true;
  act([&](ChatView& v, ui::Window&, ChatView::Cx& cx) {
    v.apply_live_item(records::ChatLiveEvent::Message{done3}, cx);
    v.apply_live_item(records::ChatLiveEvent::Message{done4}, cx);
  });
  ASSERT_TRUE(wait_for([&] { return seen().size() == 1; }));  // the interrupt
  seen_clear();

  // Another effort on the same tool and account: a restart, asked first; cancelling sends nothing.
  EXPECT_TRUE(click("chat-model-picker"));
  ASSERT_TRUE(shows("menu-row-High"));
  EXPECT_TRUE(click("menu-row-High"));
  EXPECT_TRUE(window->find_text("Restart on Default model \u00B7 High?"));
  save("restart-question");
  EXPECT_TRUE(click("confirm-cancel"));
  ASSERT_TRUE(h.run_until_step_done());
  EXPECT_TRUE(seen().empty());
  EXPECT_TRUE(click("chat-model-picker"));
  EXPECT_TRUE(click("menu-row-High"));
  EXPECT_TRUE(click("confirm-ok"));
  ASSERT_TRUE(wait_for([&] { return seen().size() == 1; }));
  EXPECT_EQ(seen()[0], "POST /api/conversations/c1/seat "
                       R"({"seat":"claude-work","model":null,"effort":"high","when":"now","reason":"The owner changed the account, model or effort."})");

  // Another tool: a new chat beside this one, asked for through the holder.
  std::vector<views::chat::NewChatRequest> asked;
  auto listener = h.app().new_view<int>([](auto&) { return 0; });
  auto sub = listener.update(h.app(), [&](int&, ui::Context<int>& cx) {
    return cx.template subscribe<views::chat::NewChatRequest>(
        *view, [&](int&, auto&, const views::chat::NewChatRequest& r, auto&) { asked.push_back(r); });
  });
  EXPECT_TRUE(click("chat-agent-picker"));
  EXPECT_TRUE(click("menu-row-Codex"));
  EXPECT_TRUE(window->find_text("New chat on Codex?"));
  EXPECT_TRUE(window->find_text(
      "This chat has messages and stays on Claude. A new chat on Codex opens beside it, empty: its messages do not go "
      "along."));
  EXPECT_TRUE(click("confirm-ok"));
  ASSERT_TRUE(wait_for([&] { return asked.size() == 1; }));
  EXPECT_EQ(json::write_compact(asked[0].launch_options), R"({"seat":"codex","mode":"chat"})");
  EXPECT_EQ(asked[0].conversation_id, "c1");  // the holder opens the new chat beside this one
  EXPECT_EQ(seen().size(), 1u);  // this conversation stays as it is
  EXPECT_EQ(chat().tool(), "claude");
}

// A refused restart is told in a window notice in the host's words, and nothing else changes: no
// dialog, the pickers keep what the host still runs.
TEST_F(ChatAgentSwitch, ARefusedRestartSaysWhyInANotice) {
  EXPECT_TRUE(h.host.seed(R"({"conversation-state": {"c6": {
      "context": {"conversationId": "c6", "tool": "claude", "seat": "claude-work"},
      "chat": {"seq": 1, "messages": [
        {"id": "m1", "conversationId": "c6", "seq": 1, "role": "user", "createdAt": 1, "done": true,
         "parts": [{"kind": "text", "text": "Tidy the README"}]}]}}}})"));
  h.host.route("POST", "/api/conversations/{id}/seat",
               [](const Request&) { return Response::error(409, "The work account is signed out"); });
  open_with_pickers("c6");
  EXPECT_TRUE(click("chat-model-picker"));
  ASSERT_TRUE(shows("menu-row-High"));
  EXPECT_TRUE(click("menu-row-High"));
  EXPECT_TRUE(click("confirm-ok"));
  ASSERT_TRUE(wait_for([&] { return !notices().empty(); }));
  EXPECT_EQ(notices().size(), 1u);
  EXPECT_TRUE(window->find_text("The work account is signed out"));
  EXPECT_FALSE(shows("alert-ok"));
  save("restart-refused");
}

TEST_F(ChatAgentSwitch, TheStudioShowsNoPickers) {
  open_with_pickers("c1");
  const auto was = state::page_prefs::exchange_app_mode(records::AppMode::Studio);
  window->window().refresh();
  window->draw();
  EXPECT_FALSE(shows("chat-agent-picker"));
  EXPECT_FALSE(shows("chat-model-picker"));
  EXPECT_FALSE(window->find_text("$0.04 \u00b7 830 tokens out"));
  (void)state::page_prefs::exchange_app_mode(was);
}

}  // namespace

namespace {

// The activity the test host's listing gives conversation `id`.
std::string listed_activity(views_test::ViewHarness& h, const std::string& id) {
  const auto list = json::parse(h.host.records_text("conversations").value_or("[]"));
  if (!list || !list->is_array()) return {};
  for (const auto& c : list->as_array())
    if (const json::Value* cid = c.find("id"); cid && cid->is_string() && cid->as_string() == id) {
      const json::Value* activity = c.find("activity");
      return activity && activity->is_string() ? activity->as_string() : std::string();
    }
  return {};
}

// The test host's live conversation plays a whole answer: it streams in, waits on its permission
// request and its question, and finishes; the next answer is interrupted. The host's listing says
// what the agent does all along: working, blocked while it waits for the user, idle once done.
TEST(ChatLive, AStreamedAnswerWaitsOnItsRequestsAndStopsWhenInterrupted) {
  views_test::ViewHarness h;
  ui::kit::init(h.app());
  ASSERT_TRUE(h.host.seed(R"({"conversations": [{"id": "live-1", "seat": "claude-work", "mode": "chat",
      "title": "New chat", "activity": "idle", "steps": [], "writtenPaths": []}],
    "conversation-state": {"live-1": {"live": true,
    "context": {"conversationId": "live-1", "tool": "claude", "seat": "claude-work"},
    "chat": {"seq": 0, "messages": [], "modes": [{"id": "default", "label": "Ask"}]}}}})"));
  auto activity_is = [&](const char* expected) {
    return h.run_until([&] { return listed_activity(h, "live-1") == expected; });
  };
  auto [window, view] = h.open<ChatView>(
      [&](ChatView::Cx& cx) { return ChatView(views::host_api(h.app()), "live-1", std::string("claude"), cx); },
      ui::Size{820, 700});
  auto chat = [&]() -> const ChatView& { return view.read(h.app()); };
  auto wait = [&](const std::function<bool()>& done) {
    return h.run_until([&] {
      window.draw_if_dirty();
      return done();
    });
  };
  auto text_of_answer = [&] {
    std::string all;
    for (const auto& [id, m] : chat().messages())
      if (m.role == records::ChatRole::Assistant)
        for (const auto& p : m.parts)
          if (const auto* t = std::get_if<records::ChatPart::Text>(&p)) all += t->text + "|";
    return all;
  };
  ASSERT_TRUE(wait([&] { return !chat().loading(); }));
  view.update(h.app(), [](ChatView& v, ChatView::Cx& cx) { v.send_message({"hello", {}}, cx); });
  ASSERT_TRUE(wait([&] { return window.find("allow-perm-1").has_value(); }));
  EXPECT_TRUE(activity_is("blocked")) << listed_activity(h, "live-1");
  EXPECT_EQ(text_of_answer(),
            "I'll start by finding where the timeout is defined.|"
            "The limit is a constant in `src/session/timeout.ts`. Before changing it I want to run the tests.|");
  EXPECT_TRUE(window.find("chat-stop"));
  (void)window.save_png(std::string(VASDEL_BINARY_DIR) + "/views-chat-live-permission.png");
  EXPECT_TRUE(window.click("allow-perm-1"));
  EXPECT_TRUE(activity_is("working")) << listed_activity(h, "live-1");
  ASSERT_TRUE(wait([&] { return window.find("option-q-1-How long should slow networks wait?-60 seconds").has_value(); }));
  EXPECT_TRUE(activity_is("blocked")) << listed_activity(h, "live-1");
  EXPECT_TRUE(window.find_text("Allowed"));
  EXPECT_TRUE(window.click("option-q-1-How long should slow networks wait?-60 seconds"));
  window.draw();
  EXPECT_TRUE(window.click("answer-q-1"));
  ASSERT_TRUE(wait([&] { return window.find_text("$0.08 \u00b7 1240 tokens out").has_value(); }));
  EXPECT_TRUE(activity_is("idle")) << listed_activity(h, "live-1");
  EXPECT_TRUE(window.find("chat-send"));
  (void)window.save_png(std::string(VASDEL_BINARY_DIR) + "/views-chat-live-done.png");

  view.update(h.app(), [](ChatView& v, ChatView::Cx& cx) { v.send_message({"once more", {}}, cx); });
  ASSERT_TRUE(wait([&] { return chat().messages().size() == 4; }));  // the next answer has begun
  EXPECT_TRUE(window.key("escape"));
  ASSERT_TRUE(wait([&] { return window.find_text("Interrupted by the user.").has_value(); }));
  EXPECT_TRUE(activity_is("idle")) << listed_activity(h, "live-1");
  EXPECT_TRUE(window.find("chat-send"));
  // Every message once, in the host's order.
  std::vector<std::uint64_t> seqs;
  for (const auto* m : views::chat::messages_in_order(chat().messages())) seqs.push_back(m->seq);
  EXPECT_EQ(seqs, (std::vector<std::uint64_t>{1, 2, 3, 4}));
}

// An idle chat agent of the test host, "c-ask", with one message of its user.
constexpr const char* kIdleAskChat = R"({"conversations": [{"id": "c-ask", "seat": "claude-work", "mode": "chat",
      "title": "Fix the timeout", "activity": "idle", "steps": [], "writtenPaths": [], "lastActivityAt": 4}],
    "conversation-state": {"c-ask": {
    "context": {"conversationId": "c-ask", "tool": "claude", "seat": "claude-work"},
    "chat": {"seq": 1, "pending": [], "modes": [{"id": "default", "label": "Ask"}], "messages": [
      {"id": "c-ask-m1", "conversationId": "c-ask", "seq": 1, "role": "user", "createdAt": 1, "done": true,
       "parts": [{"kind": "text", "text": "Make the timeout longer."}]}]}}}})";

void post_to_host(views_test::ViewHarness& h, const std::string& path, const std::string& body) {
  auto r = api::client::send_json(views::host_api(h.app()), "POST", path, json::parse(body).value());
  ASSERT_TRUE(r) << r.error().message();
}

// c-ask's chat open in a window of its own.
std::pair<ui::harness::TestWindow, ui::View<ChatView>> open_ask_chat(views_test::ViewHarness& h) {
  return h.open<ChatView>(
      [&](ChatView::Cx& cx) { return ChatView(views::host_api(h.app()), "c-ask", std::string("claude"), cx); },
      ui::Size{820, 700});
}

// Runs the app until `done`, drawing what changed on the way.
bool drawn_until(views_test::ViewHarness& h, ui::harness::TestWindow& window, const std::function<bool()>& done) {
  return h.run_until([&] {
    window.draw_if_dirty();
    return done();
  });
}

// The chat shows, then a message sent arrives: it comes only over the open stream, so once it
// shows the stream listens.
void wait_until_the_stream_listens(views_test::ViewHarness& h, ui::harness::TestWindow& window) {
  ASSERT_TRUE(drawn_until(h, window, [&] { return window.find_text("Make the timeout longer.").has_value(); }));
  post_to_host(h, "/api/conversations/c-ask/chat/messages", R"({"text": "Also the docs.", "attachments": []})");
  ASSERT_TRUE(drawn_until(h, window, [&] { return window.find_text("Also the docs.").has_value(); }));
}

// An agent of the test host made to ask a free question while its chat is open: the open chat's
// stream brings the question at once, with a field to write the answer in.
TEST(ChatLive, AQuestionAskedWhileTheChatIsOpenShowsAtOnce) {
  views_test::ViewHarness h;
  ui::kit::init(h.app());
  ASSERT_TRUE(h.host.seed(kIdleAskChat));
  auto [window, view] = open_ask_chat(h);
  const auto wait = [&](const std::function<bool()>& done) { return drawn_until(h, window, done); };
  const auto post = [&](const std::string& path, const std::string& body) { post_to_host(h, path, body); };
  ASSERT_NO_FATAL_FAILURE(wait_until_the_stream_listens(h, window));

  post("/api/test/agents/c-ask/wait", R"({"kind": "question", "summary": "Which timeout?"})");
  EXPECT_TRUE(wait([&] { return window.find_text("Which timeout?").has_value(); }));
  const auto pending = json::parse(*h.host.records_text("conversation-state")).value();
  const json::Value& request = (*pending.find("c-ask")->find("chat")->find("pending")).as_array().at(0);
  EXPECT_TRUE(window.find("answer-text-" + request.as_string() + "-Which timeout?"));
  EXPECT_TRUE(window.find("answer-" + request.as_string()));
  EXPECT_EQ(h.requests_to("GET /api/conversations/c-ask/chat?"), 1u) << "the stream brought it, no reload";
}

// A request answered from elsewhere (a notice card) while the chat is open: the open chat's
// stream brings the settled request, so its Allow and Deny go and the answer shows at once.
TEST(ChatLive, ARequestAnsweredElsewhereSettlesInTheOpenChat) {
  views_test::ViewHarness h;
  ui::kit::init(h.app());
  ASSERT_TRUE(h.host.seed(kIdleAskChat));
  auto [window, view] = open_ask_chat(h);
  const auto wait = [&](const std::function<bool()>& done) { return drawn_until(h, window, done); };
  const auto post = [&](const std::string& path, const std::string& body) { post_to_host(h, path, body); };
  ASSERT_NO_FATAL_FAILURE(wait_until_the_stream_listens(h, window));

  post("/api/test/agents/c-ask/wait", R"({"kind": "permission", "summary": "Run: rm -rf build && make"})");
  const auto pending = json::parse(*h.host.records_text("conversation-state")).value();
  const std::string request = (*pending.find("c-ask")->find("chat")->find("pending")).as_array().at(0).as_string();
  ASSERT_TRUE(wait([&] { return window.find("allow-" + request).has_value(); }));

  post("/api/conversations/c-ask/chat/answers", R"({"requestId": ")" + request + R"(", "behavior": "allow"})");
  EXPECT_TRUE(wait([&] { return window.find_text("Allowed").has_value(); }));
  EXPECT_FALSE(window.find("allow-" + request));
  EXPECT_FALSE(window.find("deny-" + request));
  EXPECT_EQ(h.requests_to("GET /api/conversations/c-ask/chat?"), 1u) << "the stream brought it, no reload";
}

// The mode menu lists every mode with its hint and checks only the one the chat is set to.
TEST(ChatModeMenu, EachModeWithItsHintAndOnlyTheCurrentOneChecked) {
  std::vector<records::ChatPermissionModeOption> options(2);
  options[0].id = "ask";
  options[0].label = "Ask first";
  options[0].hint = "Every edit waits for you";
  options[1].id = "auto";
  options[1].label = "Edit freely";
  options[1].hint = "Edits go ahead";
  using views::menu::Check;
  const auto checks = [&](const std::optional<std::string>& current) {
    std::vector<Check> out;
    for (const auto& e : views::chat::ChatView::permission_mode_entries(options, current, {})) out.push_back(e.check_state);
    return out;
  };
  const auto entries = views::chat::ChatView::permission_mode_entries(options, std::nullopt, {});
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].label, "Edit freely");
  EXPECT_EQ(entries[1].description, std::optional<std::string>("Edits go ahead"));
  EXPECT_EQ(checks(std::nullopt), (std::vector<Check>{Check::Unchecked, Check::Unchecked}));
  EXPECT_EQ(checks(std::string("auto")), (std::vector<Check>{Check::Unchecked, Check::Checked}));
  EXPECT_EQ(checks(std::string("Auto")), (std::vector<Check>{Check::Unchecked, Check::Unchecked}));
}

}  // namespace
