/*
 * Turns conversation and chat operations into host requests, most of them JSON sends whose answer
 * is dropped. Reads return records, and several treat a 404 as nothing being there. Live events
 * take their own path: stream_chat_events feeds chunks to a line reader, whose events go through
 * decode_chat_event_line to the caller's callback. Seat, model, effort and mode choices travel as
 * body members, where an absent optional is written as null.
 */
#include "api/client_chat.hpp"

#include <chrono>
#include <variant>

#include "core/paths.hpp"
#include "core/text.hpp"
#include "remote/event_stream.hpp"

namespace api::client {

namespace {
// The chat's live events may pause while the agent thinks; after this long without a byte the
// host counts as gone.
constexpr std::chrono::seconds kChatIdleLimit{120};
}  // namespace


// Data that does not read as a ChatLiveEvent is dropped without a report, so one unknown or
// malformed event does not end the stream.
void decode_chat_event_line(std::string_view data, const std::function<void(ChatLiveEvent)>& consumer) {
  auto event = json::read<ChatLiveEvent>(data);
  if (event) consumer(std::move(*event));
}

core::Result<void> delete_conversation(const Client& c, const std::string& id) {
  return without_answer(send_json(c, "DELETE", path("/api/conversations/{}", id)));
}
core::Result<void> restart_conversation(const Client& c, const std::string& id) {
  return without_answer(send_json(c, "POST", path("/api/conversations/{}/restart", id)));
}
core::Result<void> change_conversation_seat(const Client& c, const std::string& id, const std::string& seat,
                                            bool after_turn) {
  // The host is told when to switch: "after-turn" leaves the running turn its current seat, "now"
  // does not wait.
  return without_answer(send_json(c, "POST", path("/api/conversations/{}/seat", id),
                     body({{"seat", seat}, {"when", after_turn ? "after-turn" : "now"}})));
}
// Posts to the same endpoint as change_conversation_seat, but always with "now" and with a fixed
// reason. Model and effort are sent even when absent, as null.
core::Result<void> apply_owner_seat_change(const Client& c, const std::string& id, const std::string& seat,
                                            const std::optional<std::string>& model,
                                            const std::optional<std::string>& effort) {
  return without_answer(send_json(c, "POST", path("/api/conversations/{}/seat", id),
                     body({{"seat", seat},
                           {"model", to_value(model)},
                           {"effort", to_value(effort)},
                           {"when", "now"},
                           {"reason", kOwnerSeatChangeReason}})));
}
core::Result<void> cancel_pending_seat_change(const Client& c, const std::string& id) {
  return without_answer(send_json(c, "DELETE", path("/api/conversations/{}/seat/pending", id)));
}
core::Result<void> set_conversation_mode(const Client& c, const std::string& id, bool chat) {
  return without_answer(send_json(c, "POST", path("/api/conversations/{}/mode", id), body({{"mode", chat ? "chat" : "terminal"}})));
}
core::Result<void> mark_conversation_seen(const Client& c, const std::string& id) {
  // A conversation the host does not know has nothing to mark, so its 404 counts as success; other
  // failures are still reported.
  return empty_on_404(without_answer(send_json(c, "POST", path("/api/conversations/{}/seen", id))));
}
core::Result<std::optional<AgentContext>> get_conversation_context(const Client& c, const std::string& id) {
  // The record is read as a plain AgentContext and wrapped afterwards, so that an absent optional
  // can stand for a 404 alone.
  auto context = read<AgentContext>(c, path("/api/conversations/{}/context", id));
  if (context) return std::optional<AgentContext>(std::move(*context));
  // The error is rewrapped in a result of the optional type, whose default is empty: a 404 comes
  // back as a success without a context, any other error as itself.
  return empty_on_404<std::optional<AgentContext>>(std::unexpected(std::move(context.error())));
}

core::Result<ChatHistory> get_chat_since(const Client& c, const std::string& id, std::uint64_t after) {
  return read<ChatHistory>(c, path("/api/conversations/{}/chat?after={}", id, after));
}

// Blocks until the stream ends, should_stop asks for an end or the idle limit passes. on_event is
// called from within this call, so what it captures must live at least that long.
core::Result<void> stream_chat_events(const Client& c, const std::string& id, std::uint64_t after,
                                      const std::function<bool()>& should_stop,
                                      const std::function<void(ChatLiveEvent)>& on_event) {
  const std::string p = path("/api/conversations/{}/chat/events?after={}", id, after);
  // Declared outside the sink because one reader serves the whole stream: chunks can break
  // anywhere, and an event begun in one chunk may finish in the next.
  remote::event_stream::EventStreamReader reader;
  // Built once with the reader's callback type, so that no new function object is made for each
  // chunk.
  const remote::event_stream::EventStreamReader::OnEvent decode = [&](std::string_view data) {
    decode_chat_event_line(data, on_event);
  };
  auto sink = [&](std::string_view chunk) { strings::write_text_by_lines(reader, chunk, decode); };
  auto ended = remote::connection::stream_request(*c, "GET", p, std::nullopt, kChatIdleLimit, should_stop, sink);
  if (!ended) return std::unexpected(std::move(ended.error()));
  // The result holds a HostResponse when the host gave an ordinary answer in place of a stream. It
  // goes through check_status like any other, so a 404 here becomes a status error with the host's
  // message.
  if (auto* refused = std::get_if<remote::connection::HostResponse>(&*ended)) {
    auto checked = check_status(c, "GET", p, std::move(*refused));
    if (!checked) return std::unexpected(std::move(checked.error()));
  }
  return {};
}

core::Result<void> send_chat_message(const Client& c, const std::string& id, const std::string& text,
                                     const std::vector<AttachedFile>& attachments) {
  // Without files, "attachments" is an empty array and not a missing member.
  return without_answer(send_json(c, "POST", path("/api/conversations/{}/chat/messages", id),
                     body({{"text", text}, {"attachments", attachments_to_json(attachments)}})));
}
core::Result<void> answer_chat_request(const Client& c, const std::string& id, const std::string& request_id,
                                       bool allow, const std::optional<json::Value>& answers) {
  json::Value b = body({{"requestId", request_id}, {"behavior", allow ? "allow" : "deny"}});
  // The member is added only when there are answers, so here absence means no key at all, unlike
  // the null that to_value writes. The value is copied because the caller's is const.
  if (answers) b.as_object().insert("answers", json_value::copy_value(*answers));
  return without_answer(send_json(c, "POST", path("/api/conversations/{}/chat/answers", id), std::move(b)));
}
core::Result<void> interrupt_chat(const Client& c, const std::string& id) {
  return without_answer(send_json(c, "POST", path("/api/conversations/{}/chat/interrupt", id)));
}
core::Result<void> set_chat_permission_mode(const Client& c, const std::string& id,
                                            const std::optional<std::string>& mode) {
  // An absent mode is sent as null, so the request still names the setting it is about.
  return without_answer(send_json(c, "PATCH", path("/api/conversations/{}/chat", id), body({{"permissionMode", to_value(mode)}})));
}
// Carries the same three choices as a seat change but posts to the chat's own endpoint and has no
// "when" member.
core::Result<void> set_chat_agent(const Client& c, const std::string& id, const std::string& seat,
                                  const std::optional<std::string>& model, const std::optional<std::string>& effort) {
  return without_answer(send_json(c, "POST", path("/api/conversations/{}/chat/agent", id),
                     body({{"seat", seat}, {"model", to_value(model)}, {"effort", to_value(effort)}})));
}

core::Result<Picture> fetch_conversation_image(const Client& c, const std::string& id, const std::string& key) {
  // The key is percent-encoded by path, so characters such as "&" or "=" in it cannot start
  // another query parameter.
  return fetch_image(c, path("/api/conversations/{}/items/image?key={}", id, key));
}
core::Result<std::string> get_conversation_page(const Client& c, const std::string& id, const std::string& page) {
  // The page's path is a query value, so its slashes are encoded with the rest and do not alter
  // the request's own path.
  return get_bytes(c, path("/api/conversations/{}/page?path={}", id, page));
}
core::Result<std::vector<ConversationPage>> list_conversation_pages(const Client& c, const std::string& id) {
  return empty_on_404(read<std::vector<ConversationPage>>(c, path("/api/conversations/{}/pages", id)));
}
core::Result<LibraryView> get_conversation_library(const Client& c, const std::string& id, const std::string& scope) {
  // On a 404 the caller gets a default-built LibraryView and cannot tell it from a library the
  // host reports as empty.
  return empty_on_404(read<LibraryView>(c, path("/api/conversations/{}/library?scope={}", id, scope)));
}

// Keeps the order of the files. The kind is judged from the path and not from the display name, so
// renaming an attachment for display does not change how it is sent.
json::Array attachments_to_json(const std::vector<AttachedFile>& files) {
  json::Array out;
  out.reserve(files.size());
  for (const auto& f : files)
    out.push_back(body({{"kind", paths::is_image_path(f.path) ? "image" : "file"}, {"path", f.path}, {"name", f.name}}));
  return out;
}

}  // namespace api::client
