// The fake host's live chats. A conversation whose state holds "live": true answers each message
// sent to it the way an agent does: an assistant message that streams in at a realistic pace
// (thinking, text token by token, tool calls that run and finish), with a permission request and
// a question in the middle that wait for the user's answer, then a finished message with its
// usage. GET .../chat/events?after=N sends the stored messages above N, then stays open and
// carries every change as it happens; the stored chat always holds the state so far, so a
// reconnection resumes it. Interrupting ends the answer with a notice. Conversations without
// "live" stream their stored messages above N, then their stored "events" (the first stream
// only: each event's change is kept in the stored chat), and stay open.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include <fmt/format.h>

#include "support/fake_host_store.hpp"

namespace test_support {

namespace {

using Store = std::shared_ptr<RecordStore>;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Text that does not parse gives a default-made Value, not an error, so a typo in one of the
// script's literals shows up only as a part without its members.
json::Value parse_json(std::string_view text) {
  auto v = json::parse(text);
  return v ? std::move(*v) : json::Value();
}

// The reference points into `parent`, so changes through it change the parent. A missing member,
// or one of another type, is replaced by an empty object first.
json::Object& object_member(json::Object& parent, const std::string& key) {
  json::Value* v = parent.find(key);
  if (!v || !v->is_object()) v = &parent.insert(key, json::Object{});
  return v->as_object();
}

json::Array& array_member(json::Object& parent, const std::string& key) {
  json::Value* v = parent.find(key);
  if (!v || !v->is_array()) v = &parent.insert(key, json::Array{});
  return v->as_array();
}

// Only a value of the Unsigned kind counts; a missing member or another kind reads as 0. A chat
// without "seq" therefore numbers its first message 0 + 1 = 1.
std::uint64_t number_member(const json::Object& o, const std::string& key) {
  const json::Value* v = o.find(key);
  return v && v->kind() == json::Value::Kind::Unsigned ? v->as_unsigned() : 0;
}

// One step of an answer.
struct Step {
  // Ask adds a part as AddPart does, but then holds the turn until the user answers. Finish is the
  // one step that ends the turn.
  enum class Kind { Start, Delta, AddPart, SetPart, Ask, Finish } kind;
  std::chrono::milliseconds wait{0};  // before the step
  // Index into the message's parts, read by Delta and SetPart only; the other kinds leave it 0.
  std::size_t part = 0;
  std::string text;
  json::Value value;  // the part (AddPart, Ask) or its new fields (SetPart)
};

std::vector<Step> words(std::size_t part, std::string_view text, std::chrono::milliseconds pace) {
  std::vector<Step> out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t j = text.find(' ', i + 1);
    if (j == std::string_view::npos) j = text.size();
    out.push_back({Step::Kind::Delta, pace, part, std::string(text.substr(i, j - i)), {}});
    i = j;
  }
  return out;
}

// The answer the agent plays for every message: ids carry the turn number.
std::vector<Step> answer_script(std::uint64_t turn) {
  // The part numbers below are fixed by the order of the steps: 0 thinking, 1 text, 2 first tool,
  // 3 text, 4 permission, 5 second tool, 6 question, 7 closing text. A step that adds a part in
  // between shifts all later numbers, and the Delta and SetPart steps after it must be renumbered.
  std::vector<Step> s;
  auto add = [&](std::vector<Step> more) { s.insert(s.end(), more.begin(), more.end()); };
  s.push_back({Step::Kind::Start, 600ms, 0, {}, {}});
  // Part 0 is the empty thinking part that Start creates, so these words are appended to it. Part
  // 1 does not exist yet when its first word comes, and that word opens it as a text part.
  add(words(0, "The user wants the session timeout configurable. Find where it is set, check the tests, then change it.", 45ms));
  add(words(1, "I'll start by finding where the timeout is defined.", 35ms));
  s.push_back({Step::Kind::AddPart, 300ms, 0, {},
               parse_json(fmt::format(R"({{"kind": "tool", "id": "tool-{0}-1", "tool": "Bash", "summary": "rg -n TIMEOUT src",
                  "status": "running", "input": {{"command": "rg -n TIMEOUT src"}}}})", turn))});
  s.push_back({Step::Kind::SetPart, 900ms, 2, {},
               parse_json(R"({"status": "done", "output": "src/session/timeout.ts:3: export const TIMEOUT_MS = 5000;\nsrc/login.ts:42: setTimeout(expire, TIMEOUT_MS);"})")});
  add(words(3, "The limit is a constant in `src/session/timeout.ts`. Before changing it I want to run the tests.", 35ms));
  // No SetPart follows for this part: its status is changed by the user's answer. The id carries
  // the turn, so turn 2 asks "perm-2" and cannot be confused with the request of turn 1.
  s.push_back({Step::Kind::Ask, 400ms, 0, {},
               parse_json(fmt::format(R"({{"kind": "permission", "id": "perm-{0}", "tool": "Bash", "summary": "npm test",
                  "status": "pending", "reason": "Run the test suite before the change", "input": {{"command": "npm test"}}}})", turn))});
  s.push_back({Step::Kind::AddPart, 300ms, 0, {},
               parse_json(fmt::format(R"({{"kind": "tool", "id": "tool-{0}-2", "tool": "Bash", "summary": "npm test",
                  "status": "running", "input": {{"command": "npm test"}}}})", turn))});
  // Completes the second tool, which is part 5 because the permission request took 4.
  s.push_back({Step::Kind::SetPart, 1200ms, 5, {},
               parse_json(R"({"status": "done", "output": "Test Suites: 12 passed, 12 total\nTests: 42 passed, 42 total"})")});
  s.push_back({Step::Kind::Ask, 400ms, 0, {},
               parse_json(fmt::format(R"({{"kind": "question", "id": "q-{0}", "status": "pending", "questions": [
                  {{"question": "How long should slow networks wait?", "header": "Timeout",
                    "options": [{{"label": "30 seconds", "description": "Most mobile networks"}},
                                {{"label": "60 seconds", "description": "Satellite links too"}}]}}]}})", turn))});
  add(words(7, "Done: the timeout now reads `SESSION_TIMEOUT_MS` and defaults to the value you picked. The tests pass.", 35ms));
  s.push_back({Step::Kind::Finish, 300ms, 0, {}, {}});
  return s;
}

// The stored events not sent yet, taken from the store: each goes out once, and what it changes
// stays in the stored chat, so a stream opened later has it in the messages it sends again.
std::vector<std::string> take_pending_events(const Store& store, const std::string& conversation) {
  std::vector<std::string> out;
  store->edit("conversation-state", json::Object{}, [&](json::Value& all) {
    json::Value* state = all.is_object() ? all.as_object().find(conversation) : nullptr;
    json::Value* events = state && state->is_object() ? state->as_object().find("events") : nullptr;
    if (!events || !events->is_array()) return Response::empty();
    json::Object& chat = object_member(state->as_object(), "chat");
    array_member(chat, "messages");  // made when there is none
    json::Value& messages = *chat.find("messages");
    for (const auto& e : events->as_array()) {
      // An event goes out exactly as stored, whatever its type; only "message" and "delta" events
      // also change the stored chat below.
      out.push_back("data: " + compact(e) + "\n\n");
      const std::string type = text_member(e, "type");
      if (const json::Value* m = e.find("message"); type == "message" && m && m->is_object()) {
        // A message whose id is already held replaces the old one in place, so a repeated event
        // does not leave two copies in the chat.
        if (json::Value* held = find_by(messages, "id", text_member(*m, "id"))) {
          *held = *m;
        } else {
          messages.as_array().push_back(*m);
        }
      } else if (type == "delta") {
        json::Value* held = find_by(messages, "id", text_member(e, "messageId"));
        const json::Value* part = e.find("part");
        // A delta for a message that is not held, or without a usable part number, is still sent
        // but changes nothing in the store.
        if (!held || !held->is_object() || !part || part->kind() != json::Value::Kind::Unsigned) continue;
        auto& parts = array_member(held->as_object(), "parts");
        const std::string text = text_member(e, "text");
        // The same rule as the player's Delta step: with two parts held, a delta for part 2 opens
        // a third, one for part 1 extends the second, and one for part 3 is not stored.
        if (part->as_unsigned() == parts.size()) {
          json::Object added;
          added.insert("kind", "text");
          added.insert("text", text);
          parts.push_back(std::move(added));
        } else if (part->as_unsigned() < parts.size() && parts[part->as_unsigned()].is_object()) {
          auto& o = parts[part->as_unsigned()].as_object();
          o.insert("text", text_member(parts[part->as_unsigned()], "text") + text);
        }
      }
    }
    // Emptied in the same edit that folded the events in, so the next stream finds none left to
    // send.
    state->as_object().insert("events", json::Array{});
    return Response::empty();
  });
  return out;
}

// What a live chat's agent is doing, told to the conversation's listing: "working", "idle", or
// "blocked" on the request part given.
using ActivityChange = std::function<void(const std::string& conversation, std::string_view activity,
                                          const json::Value* request)>;

// Plays at most one turn per conversation, all on one worker thread that sleeps until the next
// step is due. `mutex_` guards the turns, their numbers, the listeners and the stop flag. Public
// methods that touch these take it themselves, while the private helpers expect it to be held
// already, and must not lock it again since it is not recursive.
class ChatPlayer {
 public:
  ChatPlayer(Store store, ActivityChange activity)
      : store_(std::move(store)), activity_(std::move(activity)), worker_([this] { run(); }) {}
  // The flag is set under the lock, so the worker either sees it before it goes to sleep or is
  // woken by the notification. The join lets a pass in progress finish before the members it uses
  // are destroyed.
  ~ChatPlayer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    cv_.notify_all();
    worker_.join();
  }

  // Reads the store alone and takes no player lock. An unknown conversation, or a "live" that is
  // not the boolean true, counts as not live.
  bool is_live(const std::string& conversation) {
    const auto all = store_->get("conversation-state");
    const json::Value* state = all && all->is_object() ? all->as_object().find(conversation) : nullptr;
    const json::Value* live = state ? state->find("live") : nullptr;
    return live && live->is_bool() && live->as_bool();
  }

  // A new stream: the stored messages above `after`, then every change.
  void listen(const std::string& conversation, std::uint64_t after, const std::shared_ptr<LiveSink>& sink) {
    // Held from reading the stored messages until the sink is registered: a step the worker plays
    // meanwhile waits, so its change lands either in the replay or in a later broadcast and is not
    // lost between the two.
    std::lock_guard lock(mutex_);
    // The one conversation's state, read from a copy of it alone (not of every conversation's).
    const auto all = store_->get("conversation-state");
    const json::Value* stored = all && all->is_object() ? all->as_object().find(conversation) : nullptr;
    std::optional<json::Value> state;
    // The member helpers below insert what is missing, so they work on this copy and leave the
    // store as it is.
    if (stored && stored->is_object()) state = *stored;
    std::vector<std::pair<std::uint64_t, std::string>> newer;
    if (state)
      for (auto& m : array_member(object_member(state->as_object(), "chat"), "messages"))
        if (m.is_object() && number_member(m.as_object(), "seq") > after)
          newer.emplace_back(number_member(m.as_object(), "seq"), message_event(m));
    // Sent in order of seq, whatever the stored order: with `after` 3 and stored messages 5, 4, 3
    // the stream gets 4, then 5. A message without a numeric seq counts as 0 and is never
    // replayed.
    std::sort(newer.begin(), newer.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [seq, event] : newer) sink->send(event);
    // Registered even when the conversation has no messages yet. A stream that has closed is not
    // removed here but at the next broadcast that fails to reach it.
    listeners_.emplace(conversation, sink);
  }

  void start_turn(const std::string& conversation) {
    std::lock_guard lock(mutex_);
    Turn& t = turns_[conversation];
    // Resets whatever turn the conversation still had, including a request it was waiting on, so a
    // new message begins the script from its first step.
    t = Turn{};
    // Counted apart from the turns, which are erased when they end, so that the numbers go on
    // rising and the ids of requests and tools stay distinct between turns.
    t.number = ++turn_numbers_[conversation];
    t.steps = answer_script(t.number);
    t.due = Clock::now() + t.steps.front().wait;
    activity_(conversation, "working", nullptr);
    // The worker may be asleep with no deadline, or with one later than this turn's first step, so
    // it has to work out its wake-up time again.
    cv_.notify_all();
  }

  // The user answered a request: the waiting answer goes on. False when no turn of the player
  // waited for it (a request planted in the stored chat), whose settled message nobody has sent yet.
  bool answered(const std::string& conversation, const std::string& request, bool allow, const json::Value* answers) {
    std::lock_guard lock(mutex_);
    auto it = turns_.find(conversation);
    // A turn that waits on another request, or on none, is left alone; the caller then has to
    // announce the settled message itself.
    if (it == turns_.end() || it->second.waiting_for != request) return false;
    Turn& t = it->second;
    edit_message(conversation, t, [&](json::Object& message) {
      for (auto& part : array_member(message, "parts")) {
        if (!part.is_object() || text_member(part, "id") != request) continue;
        const bool question = text_member(part, "kind") == "question";
        // Allowing gives "answered" for a question and "allowed" for a permission; refusing gives
        // "denied" for both.
        part.as_object().insert("status", question ? (allow ? "answered" : "denied") : (allow ? "allowed" : "denied"));
        // The user's choices are added to the part here only; a null pointer means the answer
        // brought none.
        if (answers) part.as_object().insert("answers", *answers);
      }
    });
    broadcast_message(conversation, t);
    t.waiting_for.clear();
    // The next step's wait counts from the answer, not from the moment of asking. Left at the old
    // time, a minute of thinking by the user would make the following steps all due at once.
    // Indexing is valid because in the script each Ask has a step after it.
    t.due = Clock::now() + t.steps[t.next].wait;
    cv_.notify_all();
    return true;
  }

  void interrupt(const std::string& conversation) {
    std::lock_guard lock(mutex_);
    auto it = turns_.find(conversation);
    // With no turn playing there is nothing to end, and no notice is added.
    if (it == turns_.end()) return;
    Turn& t = it->second;
    edit_message(conversation, t, [&](json::Object& message) {
      array_member(message, "parts").push_back(parse_json(R"({"kind": "notice", "level": "info", "text": "Interrupted by the user."})"));
      message.insert("done", true);
    });
    set_running(conversation, false);
    // Must come before the erase, which destroys the turn `t` refers to.
    broadcast_message(conversation, t);
    turns_.erase(it);
    activity_(conversation, "idle", nullptr);
  }

  // Sends a user message stored by the messages route to the open streams.
  void announce(const std::string& conversation, const json::Value& message) {
    // Only sends: the caller has already put the message in the store, where streams opened later
    // find it.
    std::lock_guard lock(mutex_);
    broadcast(conversation, message_event(message));
  }

 private:
  // Progress through one script. `next` is the step to play next and `due` its time. `message_id`
  // stays empty until Start has made the message, and a non-empty `waiting_for` pauses the turn,
  // whatever `due` says.
  struct Turn {
    std::uint64_t number = 0;
    std::vector<Step> steps;
    std::size_t next = 0;
    std::string message_id;
    std::string waiting_for;
    Clock::time_point due;
  };

  // One server-sent event: a data line closed by a blank line, without which the client would not
  // dispatch it.
  static std::string message_event(const json::Value& message) {
    json::Object e;
    e.insert("type", "message");
    e.insert("message", message);
    return "data: " + compact(json::Value(std::move(e))) + "\n\n";
  }

  void broadcast(const std::string& conversation, const std::string& event) {
    auto [from, to] = listeners_.equal_range(conversation);
    for (auto it = from; it != to;) {
      // A failed send means the stream is gone, so its entry is dropped here. Erasing from a
      // multimap leaves the other iterators valid, `to` included, so the loop can go on.
      if (it->second->send(event)) {
        ++it;
      } else {
        it = listeners_.erase(it);
      }
    }
  }

  // Sends the whole message as now stored, so a client can replace its copy instead of working out
  // what changed. The copy is taken inside the edit and sent after it; if the message is not
  // found, nothing is sent.
  void broadcast_message(const std::string& conversation, const Turn& t) {
    std::optional<json::Value> copy;
    store_->edit("conversation-state", json::Object{}, [&](json::Value& all) {
      if (json::Value* state = all.as_object().find(conversation); state && state->is_object())
        for (auto& m : array_member(object_member(state->as_object(), "chat"), "messages"))
          if (text_member(m, "id") == t.message_id) copy = m;
      return Response::empty();
    });
    if (copy) broadcast(conversation, message_event(*copy));
  }

  // Runs `change` on the turn's own message inside one store edit. If the conversation or the
  // message is gone, `change` is not called and no error is given.
  void edit_message(const std::string& conversation, const Turn& t, const std::function<void(json::Object&)>& change) {
    store_->edit("conversation-state", json::Object{}, [&](json::Value& all) {
      if (json::Value* state = all.as_object().find(conversation); state && state->is_object())
        for (auto& m : array_member(object_member(state->as_object(), "chat"), "messages"))
          if (m.is_object() && text_member(m, "id") == t.message_id) change(m.as_object());
      return Response::empty();
    });
  }

  void set_running(const std::string& conversation, bool running) {
    store_->edit("conversation-state", json::Object{}, [&](json::Value& all) {
      if (json::Value* state = all.as_object().find(conversation); state && state->is_object())
        object_member(state->as_object(), "chat").insert("running", running);
      return Response::empty();
    });
  }

  // Runs the step due; gives false when the turn ended.
  bool play(const std::string& conversation, Turn& t) {
    // `next` moves on before the step runs, so when an Ask pauses the turn it already points at
    // the step that follows the answer.
    const Step& step = t.steps[t.next++];
    switch (step.kind) {
      case Step::Kind::Start: {
        store_->edit("conversation-state", json::Object{}, [&](json::Value& all) {
          json::Value* state = all.as_object().find(conversation);
          if (!state || !state->is_object()) return Response::empty();
          json::Object& chat = object_member(state->as_object(), "chat");
          // User and assistant messages share one counter: after a user message with seq 7, the
          // answer in conversation "c1" gets seq 8 and the id "c1-a8".
          const std::uint64_t seq = number_member(chat, "seq") + 1;
          t.message_id = fmt::format("{}-a{}", conversation, seq);
          json::Object m;
          m.insert("id", t.message_id);
          m.insert("conversationId", conversation);
          m.insert("seq", seq);
          m.insert("role", "assistant");
          // The first Delta steps write to part 0 and extend this text, so the part has to exist
          // from the start with an empty string.
          m.insert("parts", parse_json(R"([{"kind": "thinking", "text": ""}])"));
          // Derived from seq instead of the clock, so the value repeats from run to run and rises
          // with the message order: seq 8 gives 1765900000000 + 8000.
          m.insert("createdAt", static_cast<std::uint64_t>(1765900000000ull + seq * 1000));
          m.insert("turn", t.number);
          m.insert("done", false);
          array_member(chat, "messages").push_back(std::move(m));
          chat.insert("seq", seq);
          chat.insert("running", true);
          return Response::empty();
        });
        broadcast_message(conversation, t);
        break;
      }
      case Step::Kind::Delta: {
        bool added = false;
        edit_message(conversation, t, [&](json::Object& m) {
          auto& parts = array_member(m, "parts");
          // A part number equal to the count opens a new text part: after Start there is one part,
          // so the first word for part 1 creates it and the second is appended.
          if (step.part == parts.size()) {
            json::Object text;
            text.insert("kind", "text");
            text.insert("text", step.text);
            parts.push_back(std::move(text));
            added = true;
          } else if (step.part < parts.size() && parts[step.part].is_object()) {
            // Only the "text" member is touched, so the same branch serves both thinking and text
            // parts.
            json::Value* text = parts[step.part].as_object().find("text");
            if (text && text->is_string()) text->set_string(text->as_string() + step.text);
          }
        });
        // Carries just the new piece, unlike the other steps, which resend the message. The store
        // was changed first, so a stream that registers after this broadcast gets the piece in its
        // replay.
        json::Object e;
        e.insert("type", "delta");
        e.insert("messageId", t.message_id);
        e.insert("part", static_cast<std::uint64_t>(step.part));
        e.insert("text", step.text);
        (void)added;
        broadcast(conversation, "data: " + compact(json::Value(std::move(e))) + "\n\n");
        break;
      }
      case Step::Kind::AddPart:
      case Step::Kind::Ask: {
        edit_message(conversation, t, [&](json::Object& m) { array_member(m, "parts").push_back(step.value); });
        if (step.kind == Step::Kind::Ask) {
          // Stops the worker's inner loop after this step; only an answer to this id, an
          // interruption or a new turn gets the conversation moving again.
          t.waiting_for = text_member(step.value, "id");
          store_->edit("conversation-state", json::Object{}, [&](json::Value& all) {
            // The answers route accepts only ids in this list, so the id is entered before the
            // broadcast shows the request to clients. An answer that arrives at once still waits
            // on the player's lock until this step is complete.
            if (json::Value* state = all.as_object().find(conversation); state && state->is_object())
              array_member(object_member(state->as_object(), "chat"), "pending").push_back(t.waiting_for);
            return Response::empty();
          });
        }
        broadcast_message(conversation, t);
        // Waiting on the user's answer, the agent is blocked; the answers route sets it working.
        if (step.kind == Step::Kind::Ask) activity_(conversation, "blocked", &step.value);
        break;
      }
      case Step::Kind::SetPart: {
        edit_message(conversation, t, [&](json::Object& m) {
          auto& parts = array_member(m, "parts");
          // Merges the new fields over the old: a tool's "running" becomes "done" and gains an
          // output, while its id and input stay. A part number past the end is ignored.
          if (step.part < parts.size() && parts[step.part].is_object() && step.value.is_object())
            for (const auto& member : step.value.as_object()) parts[step.part].as_object().insert(member.key, member.value);
        });
        broadcast_message(conversation, t);
        break;
      }
      case Step::Kind::Finish: {
        edit_message(conversation, t, [&](json::Object& m) {
          m.insert("done", true);
          m.insert("usage", parse_json(R"({"inputTokens": 18400, "outputTokens": 1240})"));
          m.insert("costUsd", 0.08);
        });
        // The store says both done and not running before the last broadcast, so a client that
        // reads the chat on receiving it finds the answer finished.
        set_running(conversation, false);
        broadcast_message(conversation, t);
        activity_(conversation, "idle", nullptr);
        return false;
      }
    }
    return true;
  }

  // The lock is held for the whole loop and given up only in the waits. Every change the worker
  // must react to is made under it, so none can slip in between the check and the sleep.
  void run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      std::optional<Clock::time_point> next;
      const auto now = Clock::now();
      for (auto it = turns_.begin(); it != turns_.end();) {
        Turn& t = it->second;
        bool ended = false;
        // Plays all steps already due, which lets a late worker catch up in one pass. `now` is
        // fixed for the pass, so steps falling due during it wait for the next one.
        while (t.waiting_for.empty() && t.next < t.steps.size() && t.due <= now) {
          if (!play(it->first, t)) {
            ended = true;
            break;
          }
          // Counted from the planned time, not from now, so delays do not add up: a word due at
          // 1000 ms but played at 1010 ms still puts the next 35 ms word at 1035 ms.
          if (t.next < t.steps.size()) t.due += t.steps[t.next].wait;
        }
        if (ended || t.next >= t.steps.size()) {
          it = turns_.erase(it);
          continue;
        }
        // Keeps the earliest due time of all turns. A turn waiting for the user sets no deadline,
        // since `answered` wakes the worker.
        if (t.waiting_for.empty()) next = next ? std::min(*next, t.due) : t.due;
        ++it;
      }
      if (next) {
        // Needs no predicate: a wake-up without cause only leads to another pass, which finds
        // nothing due and sleeps again.
        cv_.wait_until(lock, *next);
      } else {
        cv_.wait(lock);
      }
    }
  }

  Store store_;
  // Called with `mutex_` held, so it must not call back into the player, which would deadlock.
  ActivityChange activity_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool stopping_ = false;
  // Several streams may be open on one conversation, each with its own entry.
  std::multimap<std::string, std::shared_ptr<LiveSink>> listeners_;
  std::map<std::string, Turn> turns_;
  std::map<std::string, std::uint64_t> turn_numbers_;
  // Declared last so that it is started after, and never runs before, the construction of the
  // members it uses.
  std::thread worker_;
};

// A missing query value gives 0, as does one that stoull rejects for having no digits or being out
// of range; the stream then replays all messages numbered from 1.
std::uint64_t after_query(const Request& r) {
  auto after = r.query_value("after");
  if (!after) return 0;
  try {
    return std::stoull(*after);
  } catch (...) {
    return 0;
  }
}

}  // namespace

namespace {

// The listing's conversation `id` takes `activity`; blocked, it names the pending `request` (a
// permission or question part) as the host's listing does, and its panes follow.
void set_listed_activity(FakeHost& host, const Store& store, const std::string& id, std::string_view activity,
                         const json::Value* request) {
  // Stays false when the listing does not hold the conversation; then neither its panes nor the
  // event streams are touched.
  bool listed = false;
  (void)store->edit("conversations", json::Array{}, [&](json::Value& list) {
    json::Value* c = find_by(list, "id", id);
    if (!c || !c->is_object()) return Response::empty();
    auto& o = c->as_object();
    o.insert("activity", std::string(activity));
    // Cleared on every change, so going to "working" or "idle" removes the old request and a new
    // block does not leave two.
    std::erase_if(o.members(), [](const json::Member& m) { return m.key == "attention" || m.key == "pendingRequest"; });
    if (request) {
      const std::string kind = text_member(*request, "kind") == "question" ? "question" : "permission";
      std::string summary = text_member(*request, "summary");
      if (const json::Value* questions = request->find("questions"); questions && questions->is_array())
        for (const auto& q : questions->as_array())
          if (summary.empty()) summary = text_member(q, "question");
      json::Object pending;
      pending.insert("id", text_member(*request, "id"));
      pending.insert("kind", kind);
      pending.insert("summary", summary);
      o.insert("attention", kind);
      o.insert("seen", false);
      o.insert("pendingRequest", std::move(pending));
    }
    listed = true;
    return Response::empty();
  });
  if (!listed) return;
  // Both events follow the edit, so a client that fetches the listing on receiving them gets the
  // new activity.
  if (set_conversation_panes_activity(*store, id, activity)) host.publish_event(R"({"type":"changed","topic":"tabs"})");
  host.publish_event(R"({"type":"changed","topic":"conversations"})");
}

}  // namespace

ChatAnnounce install_chat_routes(FakeHost& host, const Store& store) {
  // Shared by the route handlers and the returned function, so the player and its thread last
  // until the last of them is dropped. Its callback holds the host by reference, so the host must
  // still exist while turns play.
  auto player = std::make_shared<ChatPlayer>(
      store, [&host, store](const std::string& id, std::string_view activity, const json::Value* request) {
        set_listed_activity(host, store, id, activity, request);
      });

  store_route(host, store, "GET", "/api/conversations/{id}/chat/events", [store, player](const Request& r) {
    const std::string id = r.params.at("id");
    const std::uint64_t after = after_query(r);
    Response res;
    res.content_type = "text/event-stream";
    if (player->is_live(id)) {
      res.live = [player, id, after](std::shared_ptr<LiveSink> sink) { player->listen(id, after, sink); };
      return res;
    }
    const auto all = store->get("conversation-state");
    const json::Value* state = all && all->is_object() ? all->as_object().find(id) : nullptr;
    if (!state || !state->is_object()) return not_found("conversation");
    // As a host does: the stored messages above `after`, the events not sent before, then the
    // stream stays open (a stream that ended after its events would be opened again and again).
    res.live = [player, store, id, after](std::shared_ptr<LiveSink> sink) {
      // The replay has to come first. Taking the events folds them into the stored messages, so in
      // the other order the replay would already contain them and this stream would get each
      // change twice, with delta text doubled.
      player->listen(id, after, sink);
      for (auto& event : take_pending_events(store, id)) sink->send(std::move(event));
    };
    return res;
  });

  store_route(host, store, "POST", "/api/conversations/{id}/chat/messages", [store, player](const Request& r) {
    const json::Value b = parsed_body(r);
    const json::Value* text = b.find("text");
    const json::Value* attachments = b.find("attachments");
    // Attachments must be present even when there are none, as an empty array.
    if (!text || !text->is_string() || !attachments || !attachments->is_array())
      return Response::error(400, "text and attachments are needed");
    const std::string id = r.params.at("id");
    std::optional<json::Value> stored;
    Response res = store->edit("conversation-state", json::Object{}, [&](json::Value& all) {
      json::Value* state = all.as_object().find(id);
      if (!state || !state->is_object()) return not_found("conversation");
      json::Object& chat = object_member(state->as_object(), "chat");
      const std::uint64_t seq = number_member(chat, "seq") + 1;
      json::Object message = user_chat_message(id, seq, text->as_string(), attachments->as_array());
      // Copied before the message is moved into the store, because it is announced after the edit.
      // Left empty for an unknown conversation, which also keeps the turn from starting.
      stored = json::Value(message);
      array_member(chat, "messages").push_back(std::move(message));
      chat.insert("seq", seq);
      chat.insert("running", true);
      return Response::empty();
    });
    // Every open stream of the conversation carries the new message; a live one also answers it.
    if (stored) player->announce(id, *stored);
    // Comes after the announcement, so open streams see the user's message before the agent's
    // answer to it.
    if (stored && player->is_live(id)) player->start_turn(id);
    return res;
  });

  store_route(host, store, "POST", "/api/conversations/{id}/chat/answers", [&host, store, player](const Request& r) {
    const json::Value b = parsed_body(r);
    const std::string request = text_member(b, "requestId");
    const std::string behavior = text_member(b, "behavior");
    if (behavior != "allow" && behavior != "deny") return Response::error(400, "behavior is allow or deny");
    const std::string id = r.params.at("id");
    bool found = false;
    std::optional<json::Value> settled;
    Response res = store->edit("conversation-state", json::Object{}, [&](json::Value& all) {
      json::Value* state = all.as_object().find(id);
      if (!state || !state->is_object()) return not_found("conversation");
      auto& pending = array_member(object_member(state->as_object(), "chat"), "pending");
      for (auto it = pending.begin(); it != pending.end(); ++it) {
        if (it->is_string() && it->as_string() == request) {
          // Erasing invalidates the iterator, which is why the function returns from inside the
          // loop. It also means a second answer to the same request ends in the 409 below.
          pending.erase(it);
          found = true;
          // The request's part says how it was answered, in the chat as stored.
          for (auto& m : array_member(object_member(state->as_object(), "chat"), "messages"))
            if (m.is_object())
              for (auto& part : array_member(m.as_object(), "parts")) {
                if (!part.is_object() || text_member(part, "id") != request) continue;
                const bool question = text_member(part, "kind") == "question";
                part.as_object().insert("status", question ? (behavior == "allow" ? "answered" : "denied")
                                                           : (behavior == "allow" ? "allowed" : "denied"));
                // Kept for a request that no turn of the player waits on, where this copy is what
                // the open streams are sent.
                settled = m;
              }
          return Response::empty();
        }
      }
      return Response::error(409, "that request is not pending");
    });
    // Carries the edit's own error: 404 for an unknown conversation, 409 for a request not
    // pending.
    if (!found) return res;
    // Every open chat learns how the request was answered, whoever answered it.
    if (!player->answered(id, request, behavior == "allow", b.find("answers")) && settled) player->announce(id, *settled);
    // Answered, the agent works again.
    bool unblocked = false;
    (void)store->edit("conversations", json::Array{}, [&](json::Value& list) {
      json::Value* c = find_by(list, "id", id);
      if (!c || !c->is_object()) return Response::empty();
      const json::Value* asked = c->find("pendingRequest");
      // The turn has already been let go, so the agent may have asked something new by now. Only a
      // listing that still names this request is set back to working.
      if (!asked || text_member(*asked, "id") != request) return Response::empty();
      auto& o = c->as_object();
      o.insert("activity", "working");
      std::erase_if(o.members(), [](const json::Member& m) { return m.key == "attention" || m.key == "pendingRequest"; });
      unblocked = true;
      return Response::empty();
    });
    if (unblocked && set_conversation_panes_activity(*store, id, "working"))
      host.publish_event(R"({"type":"changed","topic":"tabs"})");
    if (unblocked) host.publish_event(R"({"type":"changed","topic":"conversations"})");
    return res;
  });

  store_route(host, store, "POST", "/api/conversations/{id}/chat/interrupt", [store, player](const Request& r) {
    const std::string id = r.params.at("id");
    Response res = store->edit("conversation-state", json::Object{}, [&](json::Value& all) {
      json::Value* state = all.as_object().find(id);
      if (!state || !state->is_object()) return not_found("conversation");
      // Done here as well as in the player, because a conversation without a turn can be marked
      // running and the player would leave that one alone.
      object_member(state->as_object(), "chat").insert("running", false);
      return Response::empty();
    });
    player->interrupt(id);
    return res;
  });
  // Lets code outside these routes send a message it has stored itself to the open streams; it
  // does not start an answer.
  return [player](const std::string& conversation, const json::Value& message) { player->announce(conversation, message); };
}

}  // namespace test_support
