// The fake host's side of notices: what a card or notification answers, and the switches a test
// (or the end-to-end scenario, over HTTP) uses to make an agent wait or hold a message:
//   POST /api/tabs/{tab}/input           typed text {"text","submit"} or a key {"key"}, kept in
//                                        "tab-inputs" (and, as the home page's tests read it, in
//                                        "tab-input"); a tab not in "tabs" is not found; a blocked
//                                        conversation of that tab (named by its "tab" or shown in
//                                        one of its panes) works again
//   POST /api/test/agents/{id}/wait      {"kind": "permission"|"question", "summary"}: the
//                                        conversation is blocked on a new pending request (a
//                                        chat's also stands at the end of its chat)
//   POST /api/test/inbox                 {"to": conversation id, "text", optional "ageMs"}: a held
//                                        message for it, created "ageMs" milliseconds ago (now
//                                        without it)
//   GET  /api/test/answers               "tab-inputs" as it stands
//   POST /api/test/updates               members merged into the update status ("updates"), as when
//                                        the host learns of a release; announced as a change of
//                                        the workspaces (the sidebar asks for the update status
//                                        again on its own one-minute period)
// Each change tells the host's event stream which topic changed.

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include "support/fake_host_store.hpp"

namespace test_support {

namespace {

using Store = std::shared_ptr<RecordStore>;

void changed(FakeHost& host, std::string_view topic) {
  host.publish_event(fmt::format(R"({{"type":"changed","topic":"{}"}})", topic));
}

json::Value* find_conversation(json::Value& list, const std::string& id) { return find_by(list, "id", id); }

void drop_member(json::Object& o, std::string_view key) {
  std::erase_if(o.members(), [&](const json::Member& m) { return m.key == key; });
}

// The tab `id` as "tabs" (space id -> tabs) keeps it, and the conversations its panes show.
std::optional<std::vector<std::string>> conversations_of_tab(const std::shared_ptr<const json::Value>& tabs, const std::string& id) {
  if (!tabs || !tabs->is_object()) return std::nullopt;
  for (const auto& space : tabs->as_object()) {
    if (!space.value.is_array()) continue;
    for (const auto& t : space.value.as_array()) {
      if (!t.is_object() || text_member(t, "id") != id) continue;
      std::vector<std::string> shown;
      if (const json::Value* panes = t.find("panes"); panes && panes->is_array())
        for (const auto& p : panes->as_array())
          if (auto c = text_member(p, "conversationId"); !c.empty()) shown.push_back(std::move(c));
      return shown;
    }
  }
  return std::nullopt;
}

std::uint64_t number_of(const json::Value* v) {
  if (!v) return 0;
  switch (v->kind()) {
    case json::Value::Kind::Unsigned: return v->as_unsigned();
    case json::Value::Kind::Signed: return static_cast<std::uint64_t>(std::max<std::int64_t>(0, v->as_signed()));
    case json::Value::Kind::Float: return static_cast<std::uint64_t>(std::max(0.0, v->as_float()));
    default: return 0;
  }
}

json::Object& object_in(json::Object& parent, const std::string& key) {
  json::Value* v = parent.find(key);
  if (!v || !v->is_object()) v = &parent.insert(key, json::Object{});
  return v->as_object();
}

json::Array& array_in(json::Object& parent, const std::string& key) {
  json::Value* v = parent.find(key);
  if (!v || !v->is_array()) v = &parent.insert(key, json::Array{});
  return v->as_array();
}

// An assistant message holding the pending permission or question `request` at the end of the
// conversation's chat, which then waits for its answer; a chat already waiting keeps its request.
// The message added, if one was.
std::optional<json::Value> add_pending_chat_request(RecordStore& store, const std::string& id,
                                                    const std::string& request, const std::string& kind,
                                                    const std::string& summary) {
  std::optional<json::Value> added;
  (void)store.edit("conversation-state", json::Object{}, [&](json::Value& all) {
    json::Object& chat = object_in(object_in(all.as_object(), id), "chat");
    // A chat that already asks something shows that.
    if (!array_in(chat, "pending").empty()) return Response::empty();
    const std::uint64_t seq = number_of(chat.find("seq")) + 1;
    json::Object part;
    part.insert("kind", kind == "question" ? "question" : "permission");
    part.insert("id", request);
    part.insert("status", "pending");
    if (kind == "question") {
      json::Object question;
      question.insert("question", summary.empty() ? std::string("How should I go on?") : summary);
      question.insert("header", "Question");
      question.insert("options", json::Array{});
      json::Array questions;
      questions.push_back(std::move(question));
      part.insert("questions", std::move(questions));
    } else {
      part.insert("tool", "Bash");
      part.insert("summary", summary);
      json::Object input;
      input.insert("command", summary);
      part.insert("input", std::move(input));
    }
    json::Array parts;
    parts.push_back(std::move(part));
    json::Object message;
    message.insert("id", fmt::format("{}-w{}", id, seq));
    message.insert("conversationId", id);
    message.insert("seq", seq);
    message.insert("role", "assistant");
    message.insert("parts", std::move(parts));
    message.insert("createdAt", static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                               std::chrono::system_clock::now().time_since_epoch())
                                                               .count()));
    message.insert("done", false);
    added = json::Value(message);
    array_in(chat, "messages").push_back(std::move(message));
    chat.insert("seq", seq);
    chat.insert("running", false);
    array_in(chat, "pending").push_back(request);
    return Response::empty();
  });
  return added;
}

}  // namespace

bool set_conversation_panes_activity(RecordStore& store, const std::string& id, std::string_view activity) {
  bool any = false;
  (void)store.edit("tabs", json::Object{}, [&](json::Value& all) {
    if (!all.is_object()) return Response::empty();
    for (auto& space : all.as_object()) {
      if (!space.value.is_array()) continue;
      for (auto& tab : space.value.as_array()) {
        json::Value* panes = tab.is_object() ? tab.as_object().find("panes") : nullptr;
        if (!panes || !panes->is_array()) continue;
        bool shown = false;
        for (auto& pane : panes->as_array())
          if (pane.is_object() && text_member(pane, "conversationId") == id) {
            pane.as_object().insert("activity", std::string(activity));
            shown = true;
          }
        // The tab says what its agent does too.
        if (shown && tab.as_object().find("activity")) tab.as_object().insert("activity", std::string(activity));
        any = any || shown;
      }
    }
    return Response::empty();
  });
  return any;
}

void install_notice_routes(FakeHost& host, const Store& store, ChatAnnounce announce) {
  store_route(host, store, "POST", "/api/tabs/{id}/input", [&host, store](const Request& r) {
    const json::Value body = parsed_body(r);
    if (!body.is_object()) return Response::error(400, "a JSON body is needed");
    const std::string tab = r.params.at("id");
    const auto shown = conversations_of_tab(store->get("tabs"), tab);
    if (!shown) return not_found("tab");
    json::Object input;
    input.insert("tab", tab);
    for (const char* key : {"text", "submit", "key"})
      if (const json::Value* v = body.find(key)) input.insert(key, *v);
    (void)store->edit("tab-inputs", json::Array{}, [&](json::Value& inputs) {
      inputs.as_array().push_back(std::move(input));
      return Response::empty();
    });
    // This route takes the place of the home page's: its record of what was typed is kept too.
    (void)store->edit("tab-input", json::Array{}, [&](json::Value& all) {
      json::Value entry = body;
      entry.as_object().insert("tabId", tab);
      all.as_array().push_back(std::move(entry));
      return Response::empty();
    });
    std::vector<std::string> unblocked_ids;
    (void)store->edit("conversations", json::Array{}, [&](json::Value& list) {
      if (!list.is_array()) return Response::empty();
      for (auto& c : list.as_array()) {
        if (!c.is_object() || text_member(c, "activity") != "blocked") continue;
        const json::Value* named = c.find("tab");
        const bool of_tab = (named && text_member(*named, "id") == tab) ||
                            std::find(shown->begin(), shown->end(), text_member(c, "id")) != shown->end();
        if (!of_tab) continue;
        auto& o = c.as_object();
        o.insert("activity", "working");
        drop_member(o, "attention");
        drop_member(o, "pendingRequest");
        unblocked_ids.push_back(text_member(c, "id"));
      }
      return Response::empty();
    });
    const bool unblocked = !unblocked_ids.empty();
    bool panes = false;
    for (const auto& id : unblocked_ids) panes = set_conversation_panes_activity(*store, id, "working") || panes;
    if (panes) changed(host, "tabs");
    if (unblocked) changed(host, "conversations");
    return Response::empty();
  });

  store_route(host, store, "POST", "/api/test/agents/{id}/wait", [&host, store, announce](const Request& r) {
    const json::Value body = parsed_body(r);
    std::string kind = text_member(body, "kind");
    if (kind.empty()) kind = "permission";
    const std::string summary = text_member(body, "summary");
    const std::string id = r.params.at("id");
    bool chat = false;
    std::string request_id;
    Response answer = store->edit("conversations", json::Array{}, [&](json::Value& list) {
      json::Value* c = find_conversation(list, id);
      if (!c) return not_found("conversation");
      auto& o = c->as_object();
      const std::uint64_t seq = number_of(o.find("lastActivityAt")) + 1;
      chat = text_member(*c, "mode") == "chat";
      request_id = fmt::format("req-{}-{}", id, seq);
      o.insert("activity", "blocked");
      o.insert("attention", kind);
      o.insert("seen", false);
      o.insert("lastActivityAt", seq);
      // An agent that asks is running.
      o.insert("terminalOpen", true);
      json::Object request;
      request.insert("id", request_id);
      request.insert("kind", kind);
      request.insert("summary", summary);
      o.insert("pendingRequest", std::move(request));
      return Response::empty();
    });
    // A chat agent asks in its chat too: a message with the pending request, which its open chat
    // streams carry at once.
    if (answer.status < 300 && chat)
      if (auto message = add_pending_chat_request(*store, id, request_id, kind, summary)) announce(id, *message);
    if (answer.status < 300 && set_conversation_panes_activity(*store, id, "blocked")) changed(host, "tabs");
    if (answer.status < 300) changed(host, "conversations");
    return answer;
  });

  store_route(host, store, "POST", "/api/test/inbox", [&host, store](const Request& r) {
    const json::Value body = parsed_body(r);
    const std::string to = text_member(body, "to");
    const std::string text = text_member(body, "text");
    if (to.empty() || text.empty()) return Response::error(400, "\"to\" and \"text\" are needed");
    std::string name = to, tool = "claude";
    if (auto list = copied(store->get("conversations")))
      if (json::Value* c = find_conversation(*list, to)) {
        name = text_member(*c, "title");
        tool = text_member(*c, "seat").substr(0, text_member(*c, "seat").find(':'));
      }
    (void)store->edit("inbox", json::Array{}, [&](json::Value& inbox) {
      const std::string entry_id = "inbox-" + to;
      json::Value* entry = find_by(inbox, "id", entry_id);
      if (!entry) {
        json::Object e;
        e.insert("id", entry_id);
        e.insert("kind", "conversation");
        e.insert("conversationId", to);
        e.insert("name", name);
        e.insert("draft", false);
        e.insert("delivery", "held");
        e.insert("tool", tool);
        e.insert("messages", json::Array{});
        inbox.as_array().push_back(std::move(e));
        entry = &inbox.as_array().back();
      }
      json::Value* messages = entry->as_object().find("messages");
      json::Object m;
      m.insert("id", fmt::format("msg-{}-{}", to, messages->as_array().size() + 1));
      m.insert("text", text);
      const json::Value* age = body.is_object() ? body.as_object().find("ageMs") : nullptr;
      const std::uint64_t age_ms = age && age->kind() == json::Value::Kind::Unsigned ? age->as_unsigned() : 0;
      m.insert("createdAt", static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                     std::chrono::system_clock::now().time_since_epoch())
                                                     .count() -
                                                 static_cast<std::int64_t>(age_ms)));
      json::Object from;
      from.insert("name", "Reviewer");
      m.insert("from", std::move(from));
      messages->as_array().push_back(std::move(m));
      return Response::empty();
    });
    changed(host, "inbox");
    return Response::empty();
  });

  store_route(host, store, "POST", "/api/test/updates", [&host, store](const Request& r) {
    const json::Value body = parsed_body(r);
    if (!body.is_object()) return Response::error(400, "the members to set are an object");
    (void)store->edit("updates", json::Object{}, [&](json::Value& status) {
      for (const auto& [key, value] : body.as_object()) status.as_object().insert(key, value);
      return Response::empty();
    });
    changed(host, "workspaces");
    return Response::empty();
  });

  store_route(host, store, "GET", "/api/test/answers", [store](const Request&) {
    return Response::json(compact(value_or(store->get("tab-inputs"), json::Array{})));
  });
  // What the host was asked, "METHOD target" each, oldest first: lets a script check that an action
  // of the window reached the host.
  store_route(host, store, "GET", "/api/test/requests", [&host](const Request&) {
    json::Array out;
    for (auto& line : host.requests()) out.push_back(json::Value(std::move(line)));
    return Response::json(compact(json::Value(std::move(out))));
  });
}

}  // namespace test_support
