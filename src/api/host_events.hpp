#pragma once

// The host's event stream (GET "/api/events") as typed events. Each event's data is one JSON
// object told apart by its "type"; the stream itself runs on a thread of its own that keeps it
// open, reconnects and hands each decoded event to the subscriber there. The views only say what
// to do with an event; they never see its text.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "api/client.hpp"
#include "core/channel.hpp"
#include "remote/connection.hpp"
#include "state/canvas/node_link.hpp"

namespace json {
class Value;
}  // namespace json

namespace api::host_events {

// {"type":"changed","topic":<text>}: something under that topic changed on the host. The topic
// is the host's word as sent; a word the client does not know is the subscriber's to ignore.
struct Changed {
  std::string topic;
  bool operator==(const Changed&) const = default;
};
// {"type":"pull-requests"}
struct PullRequests {
  bool operator==(const PullRequests&) const = default;
};
// {"type":"git"}
struct Git {
  bool operator==(const Git&) const = default;
};
// {"type":"conversation-seen"}
struct ConversationSeen {
  bool operator==(const ConversationSeen&) const = default;
};

// One end of a message between agents: its "conversationId" and "paneId" when they are texts.
using LinkEnd = state::canvas::LinkEnd;
// {"type":"message","from":{...},"to":{...}}: two agents messaged each other. A missing or
// unreadable end has neither id.
using CanvasLinkRequest = state::canvas::CanvasLinkRequest;

// {"type":"codebase","spaceIds":[...]}: the code of these spaces changed. Items that are not
// texts are skipped; a missing or non-array "spaceIds" is an empty list.
struct Codebase {
  std::vector<std::string> space_ids;
  bool operator==(const Codebase&) const = default;
};

using HostEvent = std::variant<Changed, PullRequests, Git, ConversationSeen, CanvasLinkRequest, Codebase>;

// One event's data, already parsed from `line`, as a typed event; none for a value that is not an
// object, a "type" that is missing, not a text or unknown, and a "changed" event without a text
// "topic", none of which asks anything of the client. A "message" line is read by the canvas's
// own reader of agent messages, from the line as it came.
std::optional<HostEvent> read_host_event(const json::Value& data, std::string_view line);
// The same for the data's text; none also for text that is not JSON.
std::optional<HostEvent> decode_host_event(std::string_view data);

// Gets every complete line of the stream, on the event thread: it must not block and must not
// touch a view.
using HostEventHandler = std::function<void(std::string_view line)>;

// Starts the thread "server-events" over `client`'s connection and lets it run on its own: it keeps
// GET "/api/events" open (opened again after it ends, after a growing pause after failures, none
// of which is shown) and hands each line it reads to `on_event`. It ends, without another
// request, once `nobody_listens` says so (asked between reads and between attempts).
void start_event_thread(const client::Client& client, HostEventHandler on_event, std::function<bool()> nobody_listens);

// The same, ending once every one of `outlets` (the channels `on_event` sends into) has lost its
// receiver.
template <typename... T>
void start_event_thread(const client::Client& client, HostEventHandler on_event, const core::Sender<T>&... outlets) {
  start_event_thread(client, std::move(on_event),
                     [... outlets = outlets] { return remote::connection::event_stream_outlets_closed(outlets...); });
}

}  // namespace api::host_events
