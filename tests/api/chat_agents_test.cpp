/*
 * Runs the conversation, chat, inbox and agent operations of the client against a fake host and
 * checks both the request sent and the result read back. Three tables and two streaming tests
 * share the work. The two store tables begin from kSeed and run their cases in order, so a change
 * made by one case is what a later read expects to find. Small formatters turn results into one
 * line of text, which keeps an expectation to a single string. The last table uses the plain
 * fixture and carries its own answer in each case.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "api/client_agents.hpp"
#include "api/client_chat.hpp"
#include "api/client_tabs.hpp"
#include "store_test_support.hpp"

namespace {

using namespace api::client;
using api_test::StoreCase;
using api_test::StoreFixture;
using api_test::op;
using api_test::view;
using test_support::Response;

// One conversation ("c 1", agent "a1") with a chat, a pending request, pages, a library and an
// image; an inbox entry with two messages; one seat and one agent tool.
constexpr std::string_view kSeed = R"({
  "conversations": [
    {"id": "c 1", "seat": "claude-work", "agentSessionId": "a1", "spaceId": "s1", "title": "Fix login",
     "activity": "idle", "steps": [], "lastAction": null, "terminalOpen": false, "lastActivityAt": 1765900000000,
     "tab": {"id": "t1", "number": 1, "label": "1", "labelSource": "number", "pane": 1}}
  ],
  "tabs": {"s1": [
    {"id": "t1", "spaceId": "s1", "number": 1, "label": "1", "activity": "idle",
     "layout": {"kind": "split", "id": "t1-s1", "direction": "right", "ratio": 0.5,
                "first": {"kind": "pane", "paneId": "p1"}, "second": {"kind": "pane", "paneId": "p2"}},
     "panes": [{"id": "p1", "number": 1, "label": "1", "conversationId": "c 1", "activity": "idle"},
               {"id": "p2", "number": 2, "label": "2", "activity": "idle"}]}]},
  "conversation-state": {
    "c 1": {
      "context": {"conversationId": "c 1", "tool": "claude", "seat": "claude-work"},
      "chat": {"messages": [
          {"id": "m1", "conversationId": "c 1", "seq": 1, "role": "user", "parts": [{"kind": "text", "text": "hello"}], "createdAt": 1},
          {"id": "m2", "conversationId": "c 1", "seq": 2, "role": "assistant", "parts": [{"kind": "text", "text": "hi"}], "createdAt": 2}],
        "seq": 2, "pending": ["r1"], "running": true},
      "events": [{"type": "delta", "messageId": "m2", "part": 0, "text": "more"}, {"type": "bogus"},
                 {"type": "error", "text": "rate limited"}],
      "pages": [{"path": "notes/plan.html", "name": "Plan"}],
      "pageBodies": {"notes/plan.html": "<h1>Plan</h1>"},
      "library": {"agent": {"scopes": ["agent", "space"], "scope": "agent", "items": []}},
      "images": {"shot/1": "<svg/>"}
    },
    "c 2": {}
  },
  "inbox": [{"id": "e 1", "kind": "pane", "paneId": "p1", "name": "Fix login", "draft": false, "messages": [
      {"id": "m/1", "text": "first", "createdAt": 1, "from": {"name": "Reviewer"}},
      {"id": "m/2", "text": "second", "createdAt": 2, "from": {}}]}],
  "seats": [{"tool": "claude", "seat": "claude-work", "email": "dev@example.com"}],
  "providers": [{"tool": "claude", "name": "Claude"}],
  "agent-options": {"defaultTool": "claude"},
  "agent-memory": {"state": "running", "serverUrl": "http://127.0.0.1:4790"},
  "agent-optimizations": {"memory": {"state": "off", "serverUrl": ""}, "rtk": {}, "caveman": {}}
})";

// Gives a result without a value the two forms that `shown` uses, "ok" or "error: " plus the
// message, so a failing case can expect the host's own words, such as "error: no such
// conversation".
std::string ok(const core::Result<void>& r) { return r ? "ok" : "error: " + r.error().message(); }
// Turns an operation without a result into the callable that a table row holds.
template <typename F>
std::function<std::string(const Client&)> done(F f) {
  // The operation is captured by copy because the row calls it later, when the lambda passed in as
  // a temporary is gone; a reference would dangle.
  return [f](const Client& c) { return ok(f(c)); };
}

// Condenses a history to its state, then `id#seq/parts` for each message in the order received.
// The seeded chat read from 0 gives "seq 2 running true pending 1 m1#1/1 m2#2/1": two messages of
// one part each. Pending requests appear as a count, without their ids.
std::string history_text(const ChatHistory& h) {
  std::string out = fmt::format("seq {} running {} pending {}", h.seq, h.running, h.pending.size());
  for (const auto& m : h.messages) out += fmt::format(" {}#{}/{}", m.id, m.seq, m.parts.size());
  // The mode is added only if the history carries one, so reads made before the permission mode is
  // set end with the last message, while the read after it ends in " mode plan".
  if (h.permission_mode) out += " mode " + *h.permission_mode;
  return out;
}

// Writes each tab's activity followed by its panes in order, so one string shows both the pane
// that changed and the neighbour that did not: "tab working p1 working p2 idle".
std::string pane_activities(const std::vector<records::TabSummary>& tabs) {
  const auto word = [](const std::optional<records::AgentActivity>& a) {
    // An absent activity stays apart as "none". Any value other than Working or Blocked falls
    // through to "idle", so an activity added to the enum would read as idle here until it gets
    // its own word.
    return !a ? "none" : *a == records::AgentActivity::Working ? "working" : *a == records::AgentActivity::Blocked ? "blocked" : "idle";
  };
  std::string out;
  for (const auto& t : tabs) {
    out += fmt::format("tab {}", word(t.activity));
    for (const auto& p : t.panes) out += fmt::format(" {} {}", p.id, word(p.activity));
  }
  return out;
}

using ConversationOperations = StoreFixture;

// Writes are followed by reads that show their effect, so moving or removing a case changes what
// later ones find. The first answer to "r1" takes it off the pending list, for example, and the
// second one fails for that reason. The deletion of "c 1" stands last because most of the earlier
// cases need that conversation.
TEST_F(ConversationOperations, EveryOperationAgainstTheStore) {
  start(kSeed);
  // The space's tabs as the host keeps them, to read what a restart did to its panes.
  test_support::store_route(*host, store, "GET", "/api/spaces/{space}/tabs", [s = store](const test_support::Request&) {
    // The store is read when the request comes in, not when the route is set up, so the list
    // fetched after the restart includes what the restart changed. The lookup uses the fixed key
    // "s1", the one space in the seed, whatever space the path names.
    auto tabs = s->get("tabs");
    const json::Value* space = tabs && tabs->is_object() ? tabs->as_object().find("s1") : nullptr;
    // `space` points into the value that `tabs` holds, so that local must live until the JSON is
    // written. Without tabs, or without the space, the answer is an empty array and the client
    // still has a list to read.
    return Response::json(space ? json::write_compact(*space) : std::string("[]"));
  });
  // Separates a missing context, "none", from a context that lacks a field, which gets a dash in
  // that place. After the owner change there is an effort but no waiting seat, so the line ends in
  // "pending - effort high".
  auto context = [](const std::optional<AgentContext>& c) {
    return c ? fmt::format("{} {} pending {} effort {}", c->tool, c->seat, c->pending_seat.value_or("-"),
                           c->effort.value_or("-"))
             : std::string("none");
  };
  // One callable serves several rows. It asks the host again on each run, so the same read gives
  // no pending seat at first, "codex-home" as pending after the after-turn change, and the new
  // effort after the owner change.
  auto get_context = view([](auto& c) { return get_conversation_context(c, "c 1"); }, context);
  // The id "c 1" contains a space that must travel as %20. Targets are compared as sent, before
  // any decoding, so an id put into the path unescaped would fail the rows built on this prefix.
  const std::string path = "/api/conversations/c%201";
  // A plain seat change sends just the seat and the time, while an owner change also sends model
  // and effort, as null when the caller gives none. An empty model is kept as an empty string and
  // not turned into null, which is what sets the second owner row apart from the first. The cancel
  // row must come after the read that shows the pending seat, since that read would otherwise find
  // a dash.
  run_store({
      {"context", get_context, "GET", path + "/context", std::nullopt, "claude claude-work pending - effort -"},
      {"no context is none", view([](auto& c) { return get_conversation_context(c, "c 2"); }, context), "GET",
       "/api/conversations/c%202/context", std::nullopt, "none"},
      {"seat after the turn", done([](auto& c) { return change_conversation_seat(c, "c 1", "codex-home", true); }),
       "POST", path + "/seat", R"({"seat":"codex-home","when":"after-turn"})", "ok"},
      {"pending seat shows", get_context, "GET", path + "/context", std::nullopt,
       "claude claude-work pending codex-home effort -"},
      {"cancel pending", done([](auto& c) { return cancel_pending_seat_change(c, "c 1"); }), "DELETE",
       path + "/seat/pending", std::nullopt, "ok"},
      {"seat now", done([](auto& c) { return change_conversation_seat(c, "c 1", "claude-home", false); }), "POST",
       path + "/seat", R"({"seat":"claude-home","when":"now"})", "ok"},
      {"owner change without model or effort",
       done([](auto& c) { return apply_owner_seat_change(c, "c 1", "claude-home", std::nullopt, std::nullopt); }),
       "POST", path + "/seat",
       R"({"seat":"claude-home","model":null,"effort":null,"when":"now","reason":"The owner changed the account, model or effort."})",
       "ok"},
      {"owner change with an empty model",
       done([](auto& c) { return apply_owner_seat_change(c, "c 1", "claude-work", "", "high"); }), "POST",
       path + "/seat",
       R"({"seat":"claude-work","model":"","effort":"high","when":"now","reason":"The owner changed the account, model or effort."})",
       "ok"},
      {"owner change shows", get_context, "GET", path + "/context", std::nullopt,
       "claude claude-work pending - effort high"},
      {"chat mode", done([](auto& c) { return set_conversation_mode(c, "c 1", true); }), "POST", path + "/mode",
       R"({"mode":"chat"})", "ok"},
      {"terminal mode", done([](auto& c) { return set_conversation_mode(c, "c 1", false); }), "POST", path + "/mode",
       R"({"mode":"terminal"})", "ok"},
      {"seen", done([](auto& c) { return mark_conversation_seen(c, "c 1"); }), "POST", path + "/seen", std::nullopt,
       "ok"},
      {"seen of a gone conversation", done([](auto& c) { return mark_conversation_seen(c, "gone"); }), "POST",
       "/api/conversations/gone/seen", std::nullopt, "ok"},
      {"restart", done([](auto& c) { return restart_conversation(c, "c 1"); }), "POST", path + "/restart",
       std::nullopt, "ok"},
      // The pane of the restarted agent is listed as working, as its conversation is; its
      // neighbour is left as it was.
      {"the restarted agent's pane works", view([](auto& c) { return list_space_tabs(c, "s1"); }, pane_activities),
       "GET", "/api/spaces/s1/tabs", std::nullopt, "tab working p1 working p2 idle"},
      {"restart of a gone one fails", done([](auto& c) { return restart_conversation(c, "gone"); }), "POST",
       "/api/conversations/gone/restart", std::nullopt, "error: no such conversation"},

      {"chat since 0", view([](auto& c) { return get_chat_since(c, "c 1", 0); }, history_text), "GET",
       path + "/chat?after=0", std::nullopt, "seq 2 running true pending 1 m1#1/1 m2#2/1"},
      {"chat since 1", view([](auto& c) { return get_chat_since(c, "c 1", 1); }, history_text), "GET",
       path + "/chat?after=1", std::nullopt, "seq 2 running true pending 1 m2#2/1"},
      {"message without attachments", done([](auto& c) { return send_chat_message(c, "c 1", "go on", {}); }), "POST",
       path + "/chat/messages", R"({"text":"go on","attachments":[]})", "ok"},
      {"message with attachments",
       done([](auto& c) {
         // The kind follows from the last extension, without regard to case: "Screen.PNG" is an
         // image, while "notes.png.txt" ends in .txt and is a file, as is "c.jpe", whose ending is
         // not among those taken as images. This is the fourth message of the chat, and its text
         // plus five attachments make six parts, which the later read shows as "c 1-m4#4/6".
         return send_chat_message(c, "c 1", "look",
                                  {{"shots/Screen.PNG", "Screen"}, {"a.jpeg", "a"}, {"b.webp", "b"},
                                   {"notes.png.txt", "n"}, {"c.jpe", "c"}});
       }),
       "POST", path + "/chat/messages",
       R"({"text":"look","attachments":[{"kind":"image","path":"shots/Screen.PNG","name":"Screen"},{"kind":"image","path":"a.jpeg","name":"a"},{"kind":"image","path":"b.webp","name":"b"},{"kind":"file","path":"notes.png.txt","name":"n"},{"kind":"file","path":"c.jpe","name":"c"}]})",
       "ok"},
      {"messages show", view([](auto& c) { return get_chat_since(c, "c 1", 2); }, history_text), "GET",
       path + "/chat?after=2", std::nullopt, "seq 4 running true pending 1 c 1-m3#3/1 c 1-m4#4/6"},
      {"allow without answers", done([](auto& c) { return answer_chat_request(c, "c 1", "r1", true, std::nullopt); }),
       "POST", path + "/chat/answers", R"({"requestId":"r1","behavior":"allow"})", "ok"},
      {"answer to a request no longer pending",
       done([](auto& c) { return answer_chat_request(c, "c 1", "r1", false, json::parse(R"({"q":["yes"]})").value()); }),
       "POST", path + "/chat/answers", R"({"requestId":"r1","behavior":"deny","answers":{"q":["yes"]}})",
       "error: that request is not pending"},
      {"interrupt", done([](auto& c) { return interrupt_chat(c, "c 1"); }), "POST", path + "/chat/interrupt",
       std::nullopt, "ok"},
      {"permission mode", done([](auto& c) { return set_chat_permission_mode(c, "c 1", "plan"); }), "PATCH",
       path + "/chat", R"({"permissionMode":"plan"})", "ok"},
      {"chat state shows", view([](auto& c) { return get_chat_since(c, "c 1", 4); }, history_text), "GET",
       path + "/chat?after=4", std::nullopt, "seq 4 running false pending 0 mode plan"},
      {"no permission mode", done([](auto& c) { return set_chat_permission_mode(c, "c 1", std::nullopt); }), "PATCH",
       path + "/chat", R"({"permissionMode":null})", "ok"},
      {"chat agent", done([](auto& c) { return set_chat_agent(c, "c 1", "codex-home", std::nullopt, "low"); }), "POST",
       path + "/chat/agent", R"({"seat":"codex-home","model":null,"effort":"low"})", "ok"},
      {"chat agent shows", get_context, "GET", path + "/context", std::nullopt,
       "claude codex-home pending - effort low"},

      {"image", op([](auto& c) { return fetch_conversation_image(c, "c 1", "shot/1"); }), "GET",
       path + "/items/image?key=shot%2F1", std::nullopt, "image/svg+xml <svg/>"},
      {"page bytes", op([](auto& c) { return get_conversation_page(c, "c 1", "notes/plan.html"); }), "GET",
       path + "/page?path=notes%2Fplan.html", std::nullopt, "<h1>Plan</h1>"},
      {"pages", view([](auto& c) { return list_conversation_pages(c, "c 1"); },
                     [](const auto& pages) { return fmt::format("{} {}", pages.size(), pages.at(0).name); }),
       "GET", path + "/pages", std::nullopt, "1 Plan"},
      {"no pages is empty", view([](auto& c) { return list_conversation_pages(c, "c 2"); },
                                 [](const auto& pages) { return std::to_string(pages.size()); }),
       "GET", "/api/conversations/c%202/pages", std::nullopt, "0"},
      {"library", view([](auto& c) { return get_conversation_library(c, "c 1", "agent"); },
                       [](const LibraryView& l) { return fmt::format("{} {}", l.scope, l.scopes.size()); }),
       "GET", path + "/library?scope=agent", std::nullopt, "agent 2"},
      {"no library is empty", op([](auto& c) { return get_conversation_library(c, "c 1", "work tree"); }), "GET",
       path + "/library?scope=work%20tree", std::nullopt,
       R"json({"scopes":[],"scope":"","items":[],"places":{}})json"},
      {"delete archives", done([](auto& c) { return delete_conversation(c, "c 1"); }), "DELETE", path, std::nullopt,
       "ok"},
  });
}

// Covers a stream that delivers events and one that the host refuses. The seed holds three events
// for "c 1", the middle one of type "bogus", so two are expected to reach the callback.
TEST_F(ConversationOperations, ChatEventsStreamFromTheStore) {
  start(kSeed);
  std::vector<std::string> events;
  // Events are kept as compact JSON, so the comparison below covers every field that is written
  // back, and the order of arrival too. The stop condition of the first stream counts this same
  // vector, which makes it true once the second event has been stored.
  auto collect = [&](ChatLiveEvent e) { events.push_back(json::write_compact(e)); };
  // With a stop check that stays false, the second stream can end only by itself, so its return
  // shows that the refusal ended it.
  auto never = [] { return false; };
  // The host keeps the stream open after its events, as a host does.
  ASSERT_TRUE(stream_chat_events(client, "c 1", 7, [&] { return events.size() >= 2; }, collect));
  // The event that no reader knows is skipped; the one after it still arrives.
  EXPECT_EQ(events, (std::vector<std::string>{R"({"type":"delta","messageId":"m2","part":0,"text":"more"})",
                                              R"({"type":"error","text":"rate limited"})"}));
  // A single logged request shows that the client did not connect again while reading. The size is
  // asserted first because the next line indexes the log.
  ASSERT_EQ(log->all().size(), 1u);
  // The starting point 7 goes out in the query as given, even though the seeded chat has reached
  // only seq 2.
  EXPECT_EQ(log->all()[0].target, "/api/conversations/c%201/chat/events?after=7");

  // Drops the events of the first stream, so that the empty check at the end speaks for the second
  // one alone.
  events.clear();
  auto gone = stream_chat_events(client, "gone", 0, never, collect);
  ASSERT_FALSE(gone);
  // The pointer is null when the error did not come from a host's answer, so it is asserted before
  // the status is read through it.
  ASSERT_NE(gone.error().host_error(), nullptr);
  EXPECT_EQ(gone.error().host_error()->http_status(), 404);
  // The error body of the 404 must not be handed to the callback as if it were an event.
  EXPECT_TRUE(events.empty());
}

// The host accepts the request and then sends nothing, so no event can prompt the client to look
// at its stop check. The client has to ask while it waits; if it asked only after an event, this
// call would not return.
TEST_F(ConversationOperations, StopCheckEndsAHangingStreamWithSuccess) {
  test_support::answer(*host, log, "GET", "/api/conversations/c1/chat/events", Response::hang());
  int asked = 0;
  // The first two calls give false and the third gives true, since 3 > 2. Ending therefore takes
  // repeated asking, not one look before the wait begins.
  auto stop = [&] { return ++asked > 2; };
  // A stop requested by the caller counts as success and not as a broken connection, so callers
  // need not sort it out from real errors.
  EXPECT_TRUE(stream_chat_events(client, "c1", 0, stop, [](ChatLiveEvent) {}));
}

using AgentOperations = StoreFixture;

// The inbox rows form one sequence on entry "e 1": two messages, one after a deletion, then no
// entry once it is delivered. Deleting the entry after that fails with the host's message, so that
// row depends on the delivery before it.
TEST_F(AgentOperations, EveryOperationAgainstTheStore) {
  start(kSeed);
  // Gives the number of entries, then `id:messages` for each. Since the id itself has a space, "1
  // e 1:2" reads as one entry, "e 1", with two messages.
  auto inbox = view([](auto& c) { return list_inbox(c); }, [](const std::vector<InboxEntry>& entries) {
    std::string out = std::to_string(entries.size());
    for (const auto& e : entries) out += fmt::format(" {}:{}", e.id, e.messages.size());
    return out;
  });
  // Ids are escaped as single path segments: "m/2" goes out as m%2F2, because a bare slash would
  // split it into two segments and name another route. Passing a message id to delete_inbox_entry
  // addresses that message below the entry, while nullopt addresses the entry itself.
  run_store({
      {"resume", op([](auto& c) { return resume_agent(c, "a1"); }), "POST", "/api/agents/a1/resume", std::nullopt,
       R"({"conversationId":"c 1","tabId":"t1","spaceId":"s1"})"},
      {"resume an unknown agent", op([](auto& c) { return resume_agent(c, "a 9"); }), "POST",
       "/api/agents/a%209/resume", std::nullopt, "error: no such agent"},
      {"inbox", inbox, "GET", "/api/inbox", std::nullopt, "1 e 1:2"},
      {"delete one message", done([](auto& c) { return delete_inbox_entry(c, "e 1", "m/2"); }), "DELETE",
       "/api/inbox/e%201/messages/m%2F2", std::nullopt, "ok"},
      {"one message left", inbox, "GET", "/api/inbox", std::nullopt, "1 e 1:1"},
      {"deliver", done([](auto& c) { return deliver_inbox_entry(c, "e 1"); }), "POST", "/api/inbox/e%201/deliver",
       std::nullopt, "ok"},
      {"delivered entry is gone", inbox, "GET", "/api/inbox", std::nullopt, "0"},
      {"delete a gone entry", done([](auto& c) { return delete_inbox_entry(c, "e 1", std::nullopt); }), "DELETE",
       "/api/inbox/e%201", std::nullopt, "error: no such inbox entry"},
      {"seats", view([](auto& c) { return list_seats(c); }, [](const auto& s) { return s.at(0).seat; }), "GET",
       "/api/seats", std::nullopt, "claude-work"},
      {"providers", view([](auto& c) { return list_providers(c); }, [](const auto& p) { return p.at(0).name; }),
       "GET", "/api/providers", std::nullopt, "Claude"},
      {"sign in", view([](auto& c) { return sign_in_provider(c, "claude"); },
                       [](const records::FreeTerminal& t) { return t.id + " " + t.folder; }),
       "POST", "/api/providers/claude/sign-in", std::nullopt, "sign-in-claude-1 ~"},
      {"options", view([](auto& c) { return get_agent_options(c); },
                       [](const AgentOptionsCatalog& o) { return json::write_compact(o.default_tool); }),
       "GET", "/api/agent-options", std::nullopt, R"("claude")"},
      {"memory", view([](auto& c) { return get_agent_memory(c); },
                      [](const AgentMemoryStatus& m) { return m.server_url; }),
       "GET", "/api/agent-memory", std::nullopt, "http://127.0.0.1:4790"},
      {"optimizations", view([](auto& c) { return get_agent_optimizations(c); },
                             [](const AgentOptimizationsStatus& o) { return o.memory.server_url; }),
       "GET", "/api/agent-optimizations", std::nullopt, ""},
  });
}

// Answers that go wrong: 404 read as nothing only where the operation says so, everything else
// reaches the caller.
using FailingAnswers = api_test::HostFixture;

// No store is involved here: each row brings the answer the host gives, so rows do not depend on
// one another and can be moved freely.
TEST_F(FailingAnswers, ConversationAndAgentOperations) {
  // The same 404 serves several rows to show that its meaning belongs to the operation. The inbox
  // reads it as an empty list and the context as no value, written "null" by `op`, while seats,
  // pages and optimizations pass it on as "error: gone".
  const Response gone = Response::error(404, "gone");
  // Where the host sends an error with a message, that message is shown; the plain text "oops"
  // carries none, so the client names method, path and status instead. The 401 row gets the
  // pairing hint because `client` is built for a remote host. An operation without a result still
  // parses its answer: "fine" starts like the literal false and breaks at its second letter, hence
  // column 2. In {"messages":7} the 7 is the thirteenth character, hence column 13. An empty
  // answer is an error for resume, which has a record to return.
  run({
      {"inbox 404 is empty", op([](auto& c) { return list_inbox(c); }), "GET", "/api/inbox", std::nullopt, gone, "[]"},
      {"seats 404 is an error", op([](auto& c) { return list_seats(c); }), "GET", "/api/seats", std::nullopt, gone,
       "error: gone"},
      {"inbox 500", op([](auto& c) { return list_inbox(c); }), "GET", "/api/inbox", std::nullopt,
       Response::text("oops", 500), "error: GET /api/inbox failed with 500"},
      {"seen 500", op([](auto& c) { return mark_conversation_seen(c, "c1"); }), "POST", "/api/conversations/c1/seen",
       std::nullopt, Response::error(500, "broken"), "error: broken"},
      {"context 404 is none", op([](auto& c) { return get_conversation_context(c, "c1"); }), "GET",
       "/api/conversations/c1/context", std::nullopt, gone, "null"},
      {"context 401 from a remote host",
       op([](auto& c) { return get_conversation_context(c, "c1"); }), "GET", "/api/conversations/c1/context",
       std::nullopt, Response::error(401, "no"),
       "error: This device was revoked or is not paired with this host: pair again with \"Add host\xE2\x80\xA6\""},
      {"resume 204", op([](auto& c) { return resume_agent(c, "a1"); }), "POST", "/api/agents/a1/resume", std::nullopt,
       Response::empty(), "error: POST /api/agents/a1/resume answered nothing"},
      {"chat that does not read", op([](auto& c) { return get_chat_since(c, "c1", 0); }), "GET",
       "/api/conversations/c1/chat?after=0", std::nullopt, Response::json(R"({"messages":7})"),
       "error: invalid type: integer `7`, expected a sequence at line 1 column 13"},
      {"not-read answer that is no JSON", op([](auto& c) { return interrupt_chat(c, "c1"); }), "POST",
       "/api/conversations/c1/chat/interrupt", std::nullopt, Response::text("fine"),
       "error: expected ident at line 1 column 2"},
      {"page 404 is an error", op([](auto& c) { return get_conversation_page(c, "c1", "x"); }), "GET",
       "/api/conversations/c1/page?path=x", std::nullopt, gone, "error: gone"},
      {"optimizations of an older host", op([](auto& c) { return get_agent_optimizations(c); }), "GET",
       "/api/agent-optimizations", std::nullopt, gone, "error: gone"},
  });
}

}  // namespace
