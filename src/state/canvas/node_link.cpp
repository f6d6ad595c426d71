/*
 * Turns one line of JSON event text into the two ends of a message: the line is parsed, its type
 * checked, and each end read leniently, so a bad end costs its ids but not the request.
 */
#include "state/canvas/node_link.hpp"

#include <string_view>

#include "json/json.hpp"

namespace state::canvas {

namespace {

std::optional<std::string> text_of(const json::Value* object, std::string_view key) {
  if (!object) return std::nullopt;
  const json::Value* member = object->find(key);
  if (!member || !member->is_string()) return std::nullopt;
  return member->as_string();
}

}  // namespace

LinkEnd read_node_link(const json::Value* object) { return {text_of(object, "conversationId"), text_of(object, "paneId")}; }

std::optional<CanvasLinkRequest> read_agent_message(std::string_view line) {
  const auto event = json::parse(line);
  if (!event) return std::nullopt;
  // A missing or non-text type reads as none, which also differs from "message".
  if (text_of(&*event, "type") != "message") return std::nullopt;
  return CanvasLinkRequest{read_node_link(event->find("from")), read_node_link(event->find("to"))};
}

}  // namespace state::canvas
