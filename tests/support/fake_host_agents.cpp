// The fake host's conversations, chat, agents, inbox and seats, kept in its record store:
//   "conversations"       list of conversation summaries (GET /api/conversations)
//   "conversation-state"  per conversation id: "context", "chat" (history), "events" (live
//                         events the chat stream sends), "pages", "pageBodies" (path -> HTML),
//                         "library" (scope -> library), "images" (key -> SVG text)
//   "inbox", "seats", "providers", "terminals", "agent-options", "agent-memory",
//   "agent-optimizations" answered as they are by GET /api/<name>.
// Writes change the store, so a later read shows them.

#include <fmt/format.h>

#include "support/fake_host_store.hpp"

namespace test_support {

namespace {

using Store = std::shared_ptr<RecordStore>;

// Runs `change` on the state of one conversation; 404 when the host does not know it.
Response with_conversation(const Store& store, const std::string& id,
                           const std::function<Response(json::Object& state)>& change) {
  // The lookup and the change happen inside one edit, so `change` works directly on the value the
  // store hands in, and what it inserts there is what a later request finds. `state` points into
  // that value and must not be kept beyond the callback.
  return store->edit("conversation-state", json::Object{}, [&](json::Value& all) {
    json::Value* state = all.as_object().find(id);
    // An entry that is not an object counts as unknown too, so callers can rely on getting an
    // object. `change` does not run in that case.
    if (!state || !state->is_object()) return not_found("conversation");
    return change(state->as_object());
  });
}

// Returns a reference into `parent`, so calls can be chained and written through. A missing
// member, or one of another type, is first replaced with an empty object. Even a reading route can
// therefore add an empty member to the state, such as "images" when an image is asked for and
// there are none.
json::Object& member_object(json::Object& parent, const std::string& key) {
  json::Value* v = parent.find(key);
  if (!v || !v->is_object()) v = &parent.insert(key, json::Object{});
  return v->as_object();
}

// The list counterpart of member_object: a missing or wrongly typed member becomes an empty list
// inside `parent`, so callers may loop over it or push to it without checking.
json::Array& member_array(json::Object& parent, const std::string& key) {
  json::Value* v = parent.find(key);
  if (!v || !v->is_array()) v = &parent.insert(key, json::Array{});
  return v->as_array();
}

// Reads the "after" number for the chat history. No value, text without leading digits ("abc") and
// a number too large for the type all give 0, which asks for everything from seq 1 on. stoull
// stops at the first non-digit, so "12abc" counts as 12.
std::uint64_t after_of(const Request& r) {
  auto after = r.query_value("after");
  if (!after) return 0;
  try {
    return std::stoull(*after);
  } catch (...) {
    return 0;
  }
}

// Changes an entry of the "conversations" list, which is kept apart from "conversation-state". An
// id has to be present in both for the summary routes and the chat routes to accept it. An unknown
// id answers 404 without running `change`, and the restart route relies on that status.
Response summary_change(const Store& store, const std::string& id,
                        const std::function<void(json::Object& summary)>& change) {
  return store->edit("conversations", json::Array{}, [&](json::Value& list) {
    json::Value* summary = find_by(list, "id", id);
    if (!summary) return not_found("conversation");
    change(summary->as_object());
    return Response::empty();
  });
}

// A member counts only when it is stored as an unsigned number; a missing one, or a string, reads
// as 0. A chat without "seq" thus starts numbering at 1, and a message without one never passes
// the "after" filter.
std::uint64_t unsigned_member(const json::Object& o, std::string_view key) {
  const json::Value* v = o.find(key);
  return v && v->kind() == json::Value::Kind::Unsigned ? v->as_unsigned() : 0;
}

}  // namespace

// `store` is a reference here, but the handlers capture it by value. Each holds its own share of
// the store, which stays usable when requests arrive after this function has returned.
void install_agent_routes(FakeHost& host, const Store& store) {
  // ---- Conversations: the archived ones only with "?archived=1".
  store_route(host, store, "GET", "/api/conversations", [store](const Request& r) {
    // Only the exact value "1" selects the archived ones; "archived=true" or no parameter gives
    // the others.
    const bool archived = r.query_value("archived") == std::optional<std::string>("1");
    json::Value all = value_or(store->get("conversations"), json::Array{});
    if (!all.is_array()) return Response::error(500, "conversations are not a list");
    json::Array shown;
    for (auto& s : all.as_array()) {
      const json::Value* flag = s.find("archived");
      // A missing flag, or one that is not a boolean, means not archived. The two lists never
      // overlap: each summary appears either with "?archived=1" or without it. Entries may be
      // moved out because `all` belongs to this handler.
      if ((flag && flag->is_bool() && flag->as_bool()) == archived) shown.push_back(std::move(s));
    }
    return Response::json(compact(json::Value(std::move(shown))));
  });
  // The entry stays in the list, so it can still be found by id, and deleting it again succeeds.
  store_route(host, store, "DELETE", "/api/conversations/{id}", [store](const Request& r) {
    // The host archives rather than forgets.
    return summary_change(store, r.params.at("id"), [](json::Object& s) { s.insert("archived", true); });
  });
  store_route(host, store, "POST", "/api/conversations/{id}/restart", [store](const Request& r) {
    const std::string& id = r.params.at("id");
    Response answered = summary_change(store, id, [](json::Object& s) { s.insert("activity", "working"); });
    // The summary goes first: for an unknown conversation the 404 is returned here and the tabs
    // stay untouched.
    if (answered.status >= 300) return answered;
    // The agent restarts in the panes that hold its conversation: their listing says it works,
    // as the conversation's does.
    (void)store->edit("tabs", json::Object{}, [&](json::Value& collection) {
      // The answer of this edit is dropped, as the route returns the one from the summary. Tabs of
      // an unexpected shape are therefore skipped rather than reported, here and in the loops
      // below.
      if (!collection.is_object()) return Response::empty();
      // "tabs" maps a space to its list of tabs, and each tab has a list of "panes".
      for (auto& space : collection.as_object()) {
        if (!space.value.is_array()) continue;
        for (auto& tab : space.value.as_array()) {
          if (!tab.is_object()) continue;
          json::Value* panes = tab.as_object().find("panes");
          if (!panes || !panes->is_array()) continue;
          // The search goes on after a match, since several panes may hold the same conversation.
          // The tab is marked once, and only if at least one of its panes matched.
          bool holds = false;
          for (auto& pane : panes->as_array()) {
            if (!pane.is_object()) continue;
            const json::Value* conversation = pane.as_object().find("conversationId");
            if (!conversation || !conversation->is_string() || conversation->as_string() != id) continue;
            pane.as_object().insert("activity", "working");
            holds = true;
          }
          if (holds) tab.as_object().insert("activity", "working");
        }
      }
      return Response::empty();
    });
    return answered;
  });
  store_route(host, store, "POST", "/api/conversations/{id}/seat", [store](const Request& r) {
    const json::Value b = parsed_body(r);
    const std::string seat = text_member(b, "seat");
    if (seat.empty()) return Response::error(400, "a seat is needed");
    return with_conversation(store, r.params.at("id"), [&](json::Object& state) {
      json::Object& context = member_object(state, "context");
      // With "after-turn" the new seat is only noted as pending, and the current seat, model and
      // effort stay as they are. Any other "when", or none, switches at once.
      if (text_member(b, "when") == "after-turn") {
        context.insert("pendingSeat", seat);
      } else {
        context.insert("seat", seat);
        // The model arrives as a plain string but is kept as an object: "m1" becomes {"id":"m1"}.
        // Effort stays a string. Whichever is left out keeps its earlier value.
        if (const json::Value* model = b.find("model"); model && model->is_string()) {
          json::Object m;
          m.insert("id", model->as_string());
          context.insert("model", std::move(m));
        }
        if (const json::Value* effort = b.find("effort"); effort && effort->is_string())
          context.insert("effort", effort->as_string());
      }
      return Response::empty();
    });
  });
  store_route(host, store, "DELETE", "/api/conversations/{id}/seat/pending", [store](const Request& r) {
    return with_conversation(store, r.params.at("id"), [](json::Object& state) {
      // The key stays with a null value instead of being removed. Cancelling when nothing is
      // pending also succeeds.
      member_object(state, "context").insert("pendingSeat", nullptr);
      return Response::empty();
    });
  });
  store_route(host, store, "POST", "/api/conversations/{id}/mode", [store](const Request& r) {
    const std::string mode = text_member(parsed_body(r), "mode");
    // Checked before the edit, so a refused mode changes nothing, and a bad mode for an unknown
    // conversation answers 400, not 404.
    if (mode != "chat" && mode != "terminal") return Response::error(400, "mode is chat or terminal");
    return summary_change(store, r.params.at("id"), [&](json::Object& s) { s.insert("mode", mode); });
  });
  store_route(host, store, "POST", "/api/conversations/{id}/seen", [store](const Request& r) {
    return summary_change(store, r.params.at("id"), [](json::Object& s) { s.insert("seen", true); });
  });
  store_route(host, store, "GET", "/api/conversations/{id}/context", [store](const Request& r) {
    return with_conversation(store, r.params.at("id"), [](json::Object& state) {
      // Uses find rather than member_object, so a conversation without a context answers 404
      // instead of being given an empty one.
      const json::Value* context = state.find("context");
      if (!context) return not_found("context");
      return Response::json(compact(*context));
    });
  });

  // ---- Chat
  store_route(host, store, "GET", "/api/conversations/{id}/chat", [store](const Request& r) {
    const std::uint64_t after = after_of(r);
    return with_conversation(store, r.params.at("id"), [&](json::Object& state) {
      // This is a copy on purpose: "messages" is replaced below with the filtered list, and doing
      // that on the stored chat would lose the older history.
      json::Value chat = member_object(state, "chat");
      json::Array newer;
      // With after=3 and stored seqs 2, 3 and 4, only 4 is returned. The other chat members, such
      // as "running" and "pending", are sent whatever "after" is.
      for (auto& m : member_array(chat.as_object(), "messages"))
        if (m.is_object() && unsigned_member(m.as_object(), "seq") > after) newer.push_back(m);
      chat.as_object().insert("messages", std::move(newer));
      return Response::json(compact(chat));
    });
  });
  store_route(host, store, "GET", "/api/conversations/{id}/chat/events", [store](const Request& r) {
    return with_conversation(store, r.params.at("id"), [](json::Object& state) {
      Response res;
      res.content_type = "text/event-stream";
      // The blank line ends an event in the event-stream format, so each stored event is one piece
      // of the stream. Events are not used up: opening the stream again sends the same ones.
      for (const auto& event : member_array(state, "events")) res.pieces.push_back("data: " + compact(event) + "\n\n");
      return res;
    });
  });
  store_route(host, store, "POST", "/api/conversations/{id}/chat/messages", [store](const Request& r) {
    const json::Value b = parsed_body(r);
    const json::Value* text = b.find("text");
    const json::Value* attachments = b.find("attachments");
    // Both members must be there, but either may be empty: a message without attachments sends an
    // empty list.
    if (!text || !text->is_string() || !attachments || !attachments->is_array())
      return Response::error(400, "text and attachments are needed");
    const std::string id = r.params.at("id");
    return with_conversation(store, id, [&](json::Object& state) {
      json::Object& chat = member_object(state, "chat");
      // The new message takes the number after the chat's last one, and the chat then keeps it.
      // From seq 7 the message gets 8, so a reader asking with after=7 receives just this message.
      const std::uint64_t seq = unsigned_member(chat, "seq") + 1;
      json::Object message = user_chat_message(id, seq, text->as_string(), attachments->as_array());
      member_array(chat, "messages").push_back(std::move(message));
      chat.insert("seq", seq);
      // Stays true until the interrupt route clears it.
      chat.insert("running", true);
      return Response::empty();
    });
  });
  store_route(host, store, "POST", "/api/conversations/{id}/chat/answers", [store](const Request& r) {
    const json::Value b = parsed_body(r);
    const std::string request = text_member(b, "requestId");
    const std::string behavior = text_member(b, "behavior");
    // The behavior is checked but not recorded: allowing and denying both just take the request
    // off the pending list.
    if (behavior != "allow" && behavior != "deny") return Response::error(400, "behavior is allow or deny");
    return with_conversation(store, r.params.at("id"), [&](json::Object& state) {
      auto& pending = member_array(member_object(state, "chat"), "pending");
      for (auto it = pending.begin(); it != pending.end(); ++it) {
        if (it->is_string() && it->as_string() == request) {
          // erase invalidates `it`, so the loop must be left right away.
          pending.erase(it);
          return Response::empty();
        }
      }
      // Also the answer when the same request is answered a second time, as the first answer
      // removed it.
      return Response::error(409, "that request is not pending");
    });
  });
  store_route(host, store, "POST", "/api/conversations/{id}/chat/interrupt", [store](const Request& r) {
    return with_conversation(store, r.params.at("id"), [](json::Object& state) {
      member_object(state, "chat").insert("running", false);
      return Response::empty();
    });
  });
  store_route(host, store, "PATCH", "/api/conversations/{id}/chat", [store](const Request& r) {
    const json::Value b = parsed_body(r);
    const json::Value* mode = b.find("permissionMode");
    // Null is a valid value and is stored as null; only a missing member or another type is
    // refused.
    if (!mode || !(mode->is_null() || mode->is_string())) return Response::error(400, "permissionMode is needed");
    return with_conversation(store, r.params.at("id"), [&](json::Object& state) {
      member_object(state, "chat").insert("permissionMode", *mode);
      return Response::empty();
    });
  });
  store_route(host, store, "POST", "/api/conversations/{id}/chat/agent", [store](const Request& r) {
    const json::Value b = parsed_body(r);
    const std::string seat = text_member(b, "seat");
    if (seat.empty()) return Response::error(400, "a seat is needed");
    return with_conversation(store, r.params.at("id"), [&](json::Object& state) {
      json::Object& context = member_object(state, "context");
      context.insert("seat", seat);
      // Effort is copied as sent, null included, while leaving it out keeps the earlier one.
      if (const json::Value* effort = b.find("effort")) context.insert("effort", *effort);
      // The agent starts again on what was asked: that is now what it was launched with.
      json::Object options;
      // The options are built anew, not merged, so whatever is not sent as a string disappears
      // from them. A body with effort null and no model sets the context's effort to null and
      // leaves the options empty.
      for (const char* key : {"model", "effort"})
        if (const json::Value* v = b.find(key); v && v->is_string()) options.insert(key, v->as_string());
      context.insert("options", std::move(options));
      return Response::empty();
    });
  });

  // ---- Items of a conversation
  store_route(host, store, "GET", "/api/conversations/{id}/items/image", [store](const Request& r) {
    // Without the parameter the empty key is looked up, which normally ends in the 404 below.
    const std::string key = r.query_value("key").value_or("");
    return with_conversation(store, r.params.at("id"), [&](json::Object& state) {
      const json::Value* svg = member_object(state, "images").find(key);
      if (!svg || !svg->is_string()) return not_found("image");
      Response res = Response::text(svg->as_string());
      res.content_type = "image/svg+xml";
      return res;
    });
  });
  store_route(host, store, "GET", "/api/conversations/{id}/page", [store](const Request& r) {
    const std::string page = r.query_value("path").value_or("");
    return with_conversation(store, r.params.at("id"), [&](json::Object& state) {
      // The bodies are kept apart from the "pages" listing, so a page can be listed and still
      // answer 404 here.
      const json::Value* html = member_object(state, "pageBodies").find(page);
      if (!html || !html->is_string()) return not_found("page");
      Response res = Response::text(html->as_string());
      res.content_type = "text/html";
      return res;
    });
  });
  store_route(host, store, "GET", "/api/conversations/{id}/pages", [store](const Request& r) {
    return with_conversation(store, r.params.at("id"), [](json::Object& state) {
      const json::Value* pages = state.find("pages");
      if (!pages) return not_found("pages");
      return Response::json(compact(*pages));
    });
  });
  store_route(host, store, "GET", "/api/conversations/{id}/library", [store](const Request& r) {
    const std::string scope = r.query_value("scope").value_or("");
    return with_conversation(store, r.params.at("id"), [&](json::Object& state) {
      // The value under the scope is sent as stored, whatever its type.
      const json::Value* library = member_object(state, "library").find(scope);
      if (!library) return not_found("library");
      return Response::json(compact(*library));
    });
  });

  // ---- Agents and inbox
  store_route(host, store, "POST", "/api/agents/{id}/resume", [store](const Request& r) {
    const std::string agent = r.params.at("id");
    auto list = value_or(store->get("conversations"), json::Array{});
    // The path carries the agent's session id, not the conversation id, so the summary is searched
    // by that member. Nothing is changed in the store: the answer only tells where the agent's
    // conversation is.
    json::Value* summary = find_by(list, "agentSessionId", agent);
    if (!summary) return not_found("agent");
    json::Object resumed;
    resumed.insert("conversationId", text_member(*summary, "id"));
    const json::Value* tab = summary->find("tab");
    // A conversation without a tab still resumes, with an empty "tabId".
    resumed.insert("tabId", tab ? text_member(*tab, "id") : std::string());
    resumed.insert("spaceId", text_member(*summary, "spaceId"));
    return Response::json(compact(json::Value(std::move(resumed))));
  });
  store_route(host, store, "POST", "/api/inbox/{id}/deliver", [store](const Request& r) {
    // Delivering only takes the entry out of the inbox, as deleting it does, so a second call for
    // the same id answers 404.
    return store->edit("inbox", json::Array{}, [&](json::Value& inbox) {
      return erase_by(inbox, "id", r.params.at("id")) ? Response::empty() : not_found("inbox entry");
    });
  });
  store_route(host, store, "DELETE", "/api/inbox/{id}", [store](const Request& r) {
    return store->edit("inbox", json::Array{}, [&](json::Value& inbox) {
      return erase_by(inbox, "id", r.params.at("id")) ? Response::empty() : not_found("inbox entry");
    });
  });
  store_route(host, store, "DELETE", "/api/inbox/{id}/messages/{message}", [store](const Request& r) {
    return store->edit("inbox", json::Array{}, [&](json::Value& inbox) {
      const std::string id = r.params.at("id");
      json::Value* entry = find_by(inbox, "id", id);
      if (!entry) return not_found("inbox entry");
      // Called for its effect: it makes sure "messages" is a list, so the find below cannot return
      // null. The member is then fetched as a Value, because erase_by works on a Value and not on
      // an Array.
      member_array(entry->as_object(), "messages");
      json::Value& messages = *entry->as_object().find("messages");
      if (!erase_by(messages, "id", r.params.at("message"))) return not_found("message");
      // An entry without messages has nothing left to deliver.
      if (messages.as_array().empty()) erase_by(inbox, "id", id);
      // Once the entry has been erased, `entry` and `messages` no longer refer to anything valid,
      // so nothing may use them from here on.
      return Response::empty();
    });
  });

  // ---- Agent tools
  serve_collection(host, store, "/api/inbox", "inbox");
  serve_collection(host, store, "/api/seats", "seats");
  serve_collection(host, store, "/api/providers", "providers");
  serve_collection(host, store, "/api/agent-options", "agent-options");
  serve_collection(host, store, "/api/agent-memory", "agent-memory");
  serve_collection(host, store, "/api/agent-optimizations", "agent-optimizations");
  store_route(host, store, "POST", "/api/providers/{tool}/sign-in", [store](const Request& r) {
    const std::string tool = r.params.at("tool");
    auto providers = value_or(store->get("providers"), json::Array{});
    // Checked before the terminals are edited, so an unknown tool leaves no terminal behind.
    if (!find_by(providers, "tool", tool)) return not_found("agent tool");
    return store->edit("terminals", json::Array{}, [&](json::Value& terminals) {
      json::Object terminal;
      // The number counts all terminals, not just those for signing in: with two already there,
      // tool "x" gets "sign-in-x-3".
      terminal.insert("id", fmt::format("sign-in-{}-{}", tool, terminals.as_array().size() + 1));
      terminal.insert("folder", "~");
      terminal.insert("tool", tool);
      terminal.insert("title", fmt::format("Sign in to {}", tool));
      // Copied before the move below empties `terminal`, so that the answer can show the new
      // terminal with its id.
      json::Value copy = terminal;
      terminals.as_array().push_back(std::move(terminal));
      return Response::json(compact(copy), 201);
    });
  });
}

}  // namespace test_support
