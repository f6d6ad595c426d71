/*
 * Turns the JSON text of one stream event into a typed value, and starts the thread that delivers
 * such lines. The two are not joined here: start_event_thread passes on its handler as given, and
 * that handler gets raw text, so whoever receives a line decodes it.
 */
#include "api/host_events.hpp"


#include "json/json.hpp"
#include "json/string_items.hpp"

namespace api::host_events {

namespace {

std::optional<std::string> text_member(const json::Value* object, std::string_view key) {
  if (!object) return std::nullopt;
  const json::Value* member = object->find(key);
  if (!member || !member->is_string()) return std::nullopt;
  return member->as_string();
}

std::vector<std::string> read_texts(const json::Value* list) {
  if (!list || !list->is_array()) return {};
  return json_value::collect_string_items(list->as_array());
}

}  // namespace

std::optional<HostEvent> decode_host_event(std::string_view data) {
  auto event = json::parse(data);
  if (!event) return std::nullopt;
  return read_host_event(*event, data);
}

std::optional<HostEvent> read_host_event(const json::Value& data, std::string_view line) {
  const json::Value* event = &data;
  const auto type = text_member(event, "type");
  if (!type) return std::nullopt;
  if (*type == "changed") {
    auto topic = text_member(event, "topic");
    if (!topic) return std::nullopt;
    return Changed{std::move(*topic)};
  }
  if (*type == "pull-requests") return PullRequests{};
  if (*type == "git") return Git{};
  if (*type == "conversation-seen") return ConversationSeen{};
  if (*type == "message") {
    // A message the canvas reader cannot read matches nothing below either and ends as no event.
    if (auto message = state::canvas::read_agent_message(line)) return *message;
  }
  if (*type == "codebase") return Codebase{read_texts(event->find("spaceIds"))};
  return std::nullopt;
}

void start_event_thread(const client::Client& client, HostEventHandler on_event, std::function<bool()> nobody_listens) {
  // Once detached, the thread cannot be joined, so whatever both callables refer to must live
  // until it ends.
  remote::connection::start_event_stream(client, std::move(on_event), std::move(nobody_listens)).detach();
}

}  // namespace api::host_events
