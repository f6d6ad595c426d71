#pragma once

// Read-change-write of the fake host's record collections for the stateful routes: each change
// runs under one lock per host, so a route sees the store as the previous request left it. A
// route reads a collection as stored, shared and never changed in place, so that a host of a
// thousand times the sample answers a lookup without copying all of it.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "json/json.hpp"
#include "records/icons.hpp"
#include "support/fake_host.hpp"
#include "support/fake_host_api.hpp"

namespace test_support {

class RecordStore {
 public:
  explicit RecordStore(FakeHost& host) : host_(host) {}

  // The collection (`fallback` when the host has none), changed by `change` and stored back. The
  // answer is what `change` gives.
  Response edit(const std::string& name, json::Value fallback,
                const std::function<Response(json::Value&)>& change);
  // The collection as it stands, when the host has it (read only: a change goes through `edit`).
  std::shared_ptr<const json::Value> get(const std::string& name);

  // Every request that the store's routes answer is kept here, so that tests can look at the
  // method, target and body bytes the host saw.
  void watch(std::shared_ptr<RequestLog> log);
  void seen(const Request& r);

 private:
  FakeHost& host_;
  std::mutex mutex_;
  std::shared_ptr<RequestLog> log_;
};

// Adds a route whose requests go to the store's log before `handler` answers them.
void store_route(FakeHost& host, const std::shared_ptr<RecordStore>& store, std::string method,
                 std::string pattern, Handler handler);
// GET `path` answers the collection `name` as stored; 404 when the host has none.
void serve_collection(FakeHost& host, const std::shared_ptr<RecordStore>& store, std::string path,
                      std::string name);

// Small helpers of the routes.
// A copy of the collection read, or `fallback` when there is none.
json::Value value_or(const std::shared_ptr<const json::Value>& records, json::Value fallback);
// A copy to change, for a route that answers a changed form of what it read.
std::optional<json::Value> copied(const std::shared_ptr<const json::Value>& records);
std::string compact(const json::Value& v);
json::Value parsed_body(const Request& r);  // null when the body is no JSON
// The element of the array whose member `key` is the text `value`.
json::Value* find_by(json::Value& array, std::string_view key, std::string_view value);
bool erase_by(json::Value& array, std::string_view key, std::string_view value);
std::string text_member(const json::Value& object, std::string_view key);
// The appearance that a custom icon's body ({"shape", "color"?, "fill"?}) gives a host or a
// workspace, as a hub reports it.
json::Object custom_appearance(const json::Value& body, const json::Value& shape);
// The message a user sends a conversation, as the host stores it: its text, then one part per
// attachment, numbered `seq` ("<conversation>-m<seq>") and done.
json::Object user_chat_message(const std::string& conversation_id, std::uint64_t seq, const std::string& text,
                               const json::Array& attachments);
Response not_found(std::string_view what);
// The key under which `collection` keeps what `key` names: a scaled host's copy reads its
// original's entry (support/fake_host_scale.hpp).
std::string aliased_key(const std::shared_ptr<RecordStore>& store, const std::string& collection, const std::string& key);
// A tab of one pane (`pane` with its id "<tab>-p1" and number 1 added), labelled by its number.
json::Value tab_with_pane(const std::string& tab_id, const std::string& space_id, std::uint64_t number,
                          json::Object pane);

void install_agent_routes(FakeHost& host, const std::shared_ptr<RecordStore>& store);
void install_host_routes(FakeHost& host, const std::shared_ptr<RecordStore>& store);
void install_sample_routes(FakeHost& host, const std::shared_ptr<RecordStore>& store);
void install_root_routes(FakeHost& host, const std::shared_ptr<RecordStore>& store);
// Renaming, linking, moving and deleting documents (fake_host_documents.cpp).
void install_document_routes(FakeHost& host, const std::shared_ptr<RecordStore>& store);
void install_workbench_routes(FakeHost& host, const std::shared_ptr<RecordStore>& store);
// The agent a host starts in a new pane, and where that pane stands.
struct StartedAgent {
  std::string conversation_id;
  std::string agent_session_id;
  std::string space_id;
  std::string tab_id;
  std::uint64_t tab_number = 0;
  std::string tab_label;
  std::string label_source;  // "name", "agent" or "number"
  std::size_t pane_index = 0;
  std::string title;
  bool chat = false;
  std::string seat;
};
// The account that agent options ({"agent": {"seat"}} or {"seat"}) name; the default one without.
std::string agent_seat(const json::Value& spec);
// The tool of an account as "seats" lists it; else the seat key's tool (the text before its
// ":"), as a key that names a tool rather than a listed account reads; "claude" for no seat.
std::string tool_of_seat(const std::shared_ptr<RecordStore>& store, const std::string& seat);
// The started agent's conversation, listed first among the conversations and live, so that a
// message sent to it is answered (fake_host_workbench.cpp).
void record_started_agent(const std::shared_ptr<RecordStore>& store, const StartedAgent& started);
// Sends a message just stored in a conversation's chat to that chat's open event streams, as the
// host's chat does with every message it adds.
using ChatAnnounce = std::function<void(const std::string& conversation, const json::Value& message)>;
// Conversations marked "live" answer each message as a streaming agent (fake_host_chat.cpp); the
// answer carries what other routes use to show a message they add to a chat.
ChatAnnounce install_chat_routes(FakeHost& host, const std::shared_ptr<RecordStore>& store);
void install_sidebar_routes(FakeHost& host, const std::shared_ptr<RecordStore>& store);
void install_space_routes(FakeHost& host, const std::shared_ptr<RecordStore>& store);
// A group's or a space's icon as the host draws it afterwards (none: automatic again), in the
// listings of "spaces"; not found when no listing holds it.
Response set_owner_appearance(const std::shared_ptr<RecordStore>& store, std::string_view kind, const std::string& id,
                              std::optional<records::IconAppearance> appearance);
records::IconAppearance custom_picture_appearance();
void install_dashboard_routes(FakeHost& host, const std::shared_ptr<RecordStore>& store);
void install_home_routes(FakeHost& host, const std::shared_ptr<RecordStore>& store);
void install_notice_routes(FakeHost& host, const std::shared_ptr<RecordStore>& store, ChatAnnounce announce);
// The panes of "tabs" that show conversation `id` take `activity` ("blocked", "working"), as the
// host's tabs follow their agents; whether one did.
bool set_conversation_panes_activity(RecordStore& store, const std::string& id, std::string_view activity);
void install_context_routes(FakeHost& host, const std::shared_ptr<RecordStore>& store);
// The onboarding's set-up, folders, imports and preference changes (fake_host_setup.cpp).
void install_setup_routes(FakeHost& host, const std::shared_ptr<RecordStore>& store);
void install_issue_routes(FakeHost& host, const std::shared_ptr<RecordStore>& store);
// Closing and turning free terminals into spaces, reopening tabs, files, issues and the rest of
// the routes the views call (fake_host_actions.cpp).
void install_action_routes(FakeHost& host, const std::shared_ptr<RecordStore>& store);
// All of the above on one store.
void install_record_routes(FakeHost& host);

}  // namespace test_support
