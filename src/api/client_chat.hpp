#pragma once

// A conversation is one agent's run on the host: these operations delete, restart and re-seat
// it, switch its mode, mark it seen and read its context; read its chat (history since a sequence
// number, live events as a stream), send messages with attachments, answer the agent's pending
// requests, interrupt it and change its agent; and fetch its images, pages and library.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/client.hpp"
#include "records/agents.hpp"
#include "records/chat.hpp"
#include "records/library.hpp"

namespace api::client {

using records::AgentContext;
using records::ChatHistory;
using records::ChatLiveEvent;
using records::ConversationPage;
using records::LibraryView;

// A file attached to a chat message: where it is on the host and the name shown.
struct AttachedFile {
  std::string path;
  std::string name;
};

// {"kind": "image" or "file", "path", "name"} for each file, in order: what a chat message sends
// as its "attachments".
json::Array attachments_to_json(const std::vector<AttachedFile>& files);

}  // namespace api::client

namespace api::client {

// Reads one event of a chat stream as a `ChatLiveEvent` and hands it to `consumer`; text that
// does not read as one is dropped silently, so one broken event does not end the stream.
void decode_chat_event_line(std::string_view data, const std::function<void(ChatLiveEvent)>& consumer);

// The reason the host keeps with a seat, model or effort change made by the owner.
inline constexpr std::string_view kOwnerSeatChangeReason = "The owner changed the account, model or effort.";

core::Result<void> delete_conversation(const Client& client, const std::string& conversation_id);
core::Result<void> restart_conversation(const Client& client, const std::string& conversation_id);
// "when": "after-turn" with the flag set, else "now".
core::Result<void> change_conversation_seat(const Client& client, const std::string& conversation_id,
                                            const std::string& seat, bool after_turn);
// The owner's change of seat, model or effort, "now", with its reason.
core::Result<void> apply_owner_seat_change(const Client& client, const std::string& conversation_id,
                                            const std::string& seat, const std::optional<std::string>& model,
                                            const std::optional<std::string>& effort);
core::Result<void> cancel_pending_seat_change(const Client& client, const std::string& conversation_id);
core::Result<void> set_conversation_mode(const Client& client, const std::string& conversation_id, bool chat);
// A conversation the host no longer knows is seen already: 404 succeeds.
core::Result<void> mark_conversation_seen(const Client& client, const std::string& conversation_id);
// None when the host has no context for it (404).
core::Result<std::optional<AgentContext>> get_conversation_context(const Client& client,
                                                                   const std::string& conversation_id);

core::Result<ChatHistory> get_chat_since(const Client& client, const std::string& conversation_id,
                                         std::uint64_t after);
// Holds the calling thread for the whole stream; events reach `on_event` in the host's order.
// Ends with success when the host ends the stream or `should_stop` answers true.
core::Result<void> stream_chat_events(const Client& client, const std::string& conversation_id,
                                      std::uint64_t after, const std::function<bool()>& should_stop,
                                      const std::function<void(ChatLiveEvent)>& on_event);
core::Result<void> send_chat_message(const Client& client, const std::string& conversation_id,
                                     const std::string& text, const std::vector<AttachedFile>& attachments);
// "answers" is sent only when given.
core::Result<void> answer_chat_request(const Client& client, const std::string& conversation_id,
                                       const std::string& request_id, bool allow,
                                       const std::optional<json::Value>& answers);
core::Result<void> interrupt_chat(const Client& client, const std::string& conversation_id);
core::Result<void> set_chat_permission_mode(const Client& client, const std::string& conversation_id,
                                            const std::optional<std::string>& mode_id);
core::Result<void> set_chat_agent(const Client& client, const std::string& conversation_id, const std::string& seat,
                                  const std::optional<std::string>& model, const std::optional<std::string>& effort);

core::Result<Picture> fetch_conversation_image(const Client& client, const std::string& conversation_id,
                                               const std::string& item_key);
// The page's bytes as they came (HTML).
core::Result<std::string> get_conversation_page(const Client& client, const std::string& conversation_id,
                                                const std::string& page_path);
// Empty when the host has none (404).
core::Result<std::vector<ConversationPage>> list_conversation_pages(const Client& client,
                                                                    const std::string& conversation_id);
// An empty library (no scopes, no items, no places) when the host has none (404).
core::Result<LibraryView> get_conversation_library(const Client& client, const std::string& conversation_id,
                                                   const std::string& scope);

}  // namespace api::client
