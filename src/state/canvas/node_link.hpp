#pragma once

#include <optional>
#include <string>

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

}  // namespace state::canvas
