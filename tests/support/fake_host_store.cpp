/*
 * Runs changes to the fake host's record collections one at a time, and ties the store to the
 * routes that use it. A route reads a shared snapshot through `get` or hands a function to `edit`;
 * both take the same mutex, so a change runs whole before the next read or change starts. The free
 * functions below are what route handlers use to parse bodies, search arrays by a text member and
 * build replies. `install_record_routes` makes the one store that all the route groups share.
 */
#include "support/fake_host_store.hpp"

#include <fmt/format.h>

namespace test_support {

Response RecordStore::edit(const std::string& name, json::Value fallback,
                           const std::function<Response(json::Value&)>& change) {
  // Held while `change` runs, and the mutex is not recursive: a `change` that calls `edit`, `get`,
  // `watch` or `seen` on this store would lock it twice.
  std::lock_guard lock(mutex_);
  // Changed where it is stored when no route is reading it: a change to one record of a long
  // collection (an agent's reply, a word at a time) copies none of the rest.
  Response answer;
  if (host_.change_records_in_place(name, [&](json::Value& stored) { answer = change(stored); })) return answer;
  const auto stored = host_.records_value(name);
  // The snapshot may be shared with readers, so the change is made to a copy. `fallback` counts
  // just here, when the host has no such collection.
  json::Value value = stored ? json::Value(*stored) : std::move(fallback);
  answer = change(value);
  // Stored whatever `change` answered, an error included, so a change that refuses should leave
  // the value as it found it.
  host_.put_records(name, std::move(value));
  return answer;
}

std::shared_ptr<const json::Value> RecordStore::get(const std::string& name) {
  std::lock_guard lock(mutex_);
  // The lock covers just the lookup; the returned pointer keeps the snapshot alive for the caller
  // afterwards.
  return host_.records_value(name);
}

std::optional<json::Value> copied(const std::shared_ptr<const json::Value>& records) {
  if (!records) return std::nullopt;
  return json::Value(*records);
}

json::Value value_or(const std::shared_ptr<const json::Value>& records, json::Value fallback) {
  return records ? json::Value(*records) : std::move(fallback);
}

void RecordStore::watch(std::shared_ptr<RequestLog> log) {
  std::lock_guard lock(mutex_);
  log_ = std::move(log);
}

void RecordStore::seen(const Request& r) {
  std::shared_ptr<RequestLog> log;
  {
    std::lock_guard lock(mutex_);
    log = log_;
  }
  // Added after the lock is released, through a local pointer that keeps the log alive even if
  // `watch` replaces it meanwhile.
  if (log) log->add(r);
}

void store_route(FakeHost& host, const std::shared_ptr<RecordStore>& store, std::string method,
                 std::string pattern, Handler handler) {
  // The handler's own copy of `store` keeps the store alive as long as the route exists.
  host.route(std::move(method), std::move(pattern), [store, handler = std::move(handler)](const Request& r) {
    store->seen(r);
    return handler(r);
  });
}

void serve_collection(FakeHost& host, const std::shared_ptr<RecordStore>& store, std::string path,
                      std::string name) {
  store_route(host, store, "GET", std::move(path), [store, name](const Request&) {
    auto value = store->get(name);
    if (!value) return not_found(name);
    return Response::json(compact(*value));
  });
}

std::string compact(const json::Value& v) { return json::write_compact(v); }

json::Value parsed_body(const Request& r) {
  auto v = json::parse(r.body);
  // A body that is the JSON text null gives the same result as one that doesn't parse.
  if (!v) return nullptr;
  return std::move(*v);
}

// Gives the first match, or null. The pointer leads into `array`, so it is good just until
// elements are added or removed. A member that is the number 7 does not match the text "7".
json::Value* find_by(json::Value& array, std::string_view key, std::string_view value) {
  if (!array.is_array()) return nullptr;
  for (auto& element : array.as_array()) {
    const json::Value* member = element.find(key);
    if (member && member->is_string() && member->as_string() == value) return &element;
  }
  return nullptr;
}

bool erase_by(json::Value& array, std::string_view key, std::string_view value) {
  if (!array.is_array()) return false;
  auto& items = array.as_array();
  for (auto it = items.begin(); it != items.end(); ++it) {
    const json::Value* member = it->find(key);
    if (member && member->is_string() && member->as_string() == value) {
      items.erase(it);
      // Returns at once, since the erase invalidates `it`; later elements with the same value
      // stay.
      return true;
    }
  }
  return false;
}

// A missing member, one that is not text and an empty text all give "", so callers can't tell them
// apart.
std::string text_member(const json::Value& object, std::string_view key) {
  const json::Value* member = object.is_object() ? object.find(key) : nullptr;
  return member && member->is_string() ? member->as_string() : std::string();
}

json::Object custom_appearance(const json::Value& body, const json::Value& shape) {
  json::Object appearance;
  appearance.insert("custom", body);
  appearance.insert("source", "custom");
  appearance.insert("draw", shape);
  // Colours are lifted out of the body just when they are text: a body with "color": "red" and
  // "fill": 3 gives "color" but no "fill", though "custom" still holds both.
  if (const json::Value* color = body.find("color"); color && color->is_string()) appearance.insert("color", *color);
  if (const json::Value* fill = body.find("fill"); fill && fill->is_string()) appearance.insert("fill", *fill);
  return appearance;
}

json::Object user_chat_message(const std::string& conversation_id, std::uint64_t seq, const std::string& text,
                               const json::Array& attachments) {
  json::Array parts;
  json::Object text_part;
  text_part.insert("kind", "text");
  text_part.insert("text", text);
  parts.push_back(std::move(text_part));
  for (const auto& a : attachments) {
    json::Object part;
    part.insert("kind", "attachment");
    part.insert("attachment", a);
    parts.push_back(std::move(part));
  }
  json::Object message;
  // For conversation "c1" and `seq` 4 the id is "c1-m4" and "createdAt" 1765900000004, so times
  // rise with `seq` and repeat from run to run.
  message.insert("id", fmt::format("{}-m{}", conversation_id, seq));
  message.insert("conversationId", conversation_id);
  message.insert("seq", seq);
  message.insert("role", "user");
  message.insert("parts", std::move(parts));
  message.insert("createdAt", 1765900000000 + static_cast<std::int64_t>(seq));
  message.insert("done", true);
  return message;
}

void install_record_routes(FakeHost& host) {
  auto store = std::make_shared<RecordStore>(host);
  install_agent_routes(host, store);
  install_host_routes(host, store);
  install_sample_routes(host, store);
  install_workbench_routes(host, store);
  install_sidebar_routes(host, store);
  install_space_routes(host, store);
  install_dashboard_routes(host, store);
  install_home_routes(host, store);
  // The chat routes are installed first, as the argument: the notice routes need the function they
  // return.
  install_notice_routes(host, store, install_chat_routes(host, store));
  install_context_routes(host, store);
  install_root_routes(host, store);
  install_document_routes(host, store);
  install_setup_routes(host, store);
  install_issue_routes(host, store);
  install_action_routes(host, store);
}

Response not_found(std::string_view what) { return Response::error(404, fmt::format("no such {}", what)); }

}  // namespace test_support
