#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace json {
class Value;
}  // namespace json

// How the canvas names the agents at the two ends of a message: the host's event stream reads
// them, the canvas links two cards by them.
namespace state::canvas {

// One end of a message between agents: its "conversationId" and "paneId" when they are texts.
struct LinkEnd {
  std::optional<std::string> conversation_id;
  std::optional<std::string> pane_id;
  bool operator==(const LinkEnd&) const = default;
};

// The "from" or "to" of a "message" event: "conversationId" and "paneId" when they are texts; any
// other value, and a missing end, reads as no id.
LinkEnd read_node_link(const json::Value* object);

// {"type":"message","from":{...},"to":{...}}: two agents messaged each other. A missing or
// unreadable end has neither id.
struct CanvasLinkRequest {
  LinkEnd from;
  LinkEnd to;
  bool operator==(const CanvasLinkRequest&) const = default;
};

// One line of the host's event stream as a message between agents: a line that is JSON with a
// "type" text of "message" gives its two ends (`read_node_link` of "from" and "to"); a line that
// does not parse, and any other line, gives none.
std::optional<CanvasLinkRequest> read_agent_message(std::string_view line);

}  // namespace state::canvas
