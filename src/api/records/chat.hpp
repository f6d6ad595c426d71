/*
 * Plain value records that pair each C++ member with a JSON key. The structs in api::records hold
 * the data and compare member by member; the specialisations of json::description further down
 * name the key for each member and say whether it is required or has a default. A history holds
 * messages, a message holds parts, and both a part and a live event are variants whose alternative
 * is chosen by a tag in the JSON. A live event carries either a whole ChatMessage, a piece of text
 * addressed by message id and part number, or an error text.
 */
#pragma once

// Chat transcripts: the messages of a conversation, their parts, and the live events of the chat
// stream that bring whole messages, pieces of text and errors. The client only reads them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "api/records/enums_common.hpp"
#include "json/describe.hpp"
#include "json/value.hpp"

namespace api::records {

// A message may carry no usage at all, so a reader tests ChatMessage::usage first and then the
// single count it wants. Adding up counts has to skip the empty ones rather than read through
// them.
struct ChatUsage {
  // Each count is independent: none means the host did not report it, not zero.
  std::optional<std::uint64_t> input_tokens;
  std::optional<std::uint64_t> output_tokens;
  std::optional<std::uint64_t> cache_read_tokens;
  std::optional<std::uint64_t> cache_write_tokens;
  bool operator==(const ChatUsage&) const = default;
};

struct ChatQuestionOption {
  std::string label;
  std::string description;
  bool operator==(const ChatQuestionOption&) const = default;
};

// The question text is the one required key. A question may arrive without options, so code that
// draws choices must cope with an empty list, and a missing "multiSelect" means a single choice.
struct ChatQuestion {
  std::string question;
  std::string header;
  std::vector<ChatQuestionOption> options;
  bool multi_select = false;
  bool operator==(const ChatQuestion&) const = default;
};

struct ChatAttachment {
  // Free text, unrelated to the tag of the part that holds the attachment.
  std::string kind;
  std::string path;
  std::string name;
  bool operator==(const ChatAttachment&) const = default;
};

namespace chat_part {
// The alternatives sit in their own namespace, ahead of ChatPart, because a class's base list is
// read before its body: types nested in ChatPart could not be named as arguments of its
// std::variant base.
struct Text {
  std::string text;
  bool operator==(const Text&) const = default;
};
struct Thinking {
  std::string text;
  bool operator==(const Thinking&) const = default;
};
struct Tool {
  std::string id;
  std::string tool;
  json::Value input;  // null when absent
  std::string summary;
  // Kept as the text that arrived, unlike ChatMessage::role, which is an enum. Code that compares
  // it needs a branch for a text it does not know.
  std::string status;
  // None and an empty string differ: the first means no output was given, the second an output
  // with no text.
  std::optional<std::string> output;
  bool operator==(const Tool&) const = default;
};
struct Attachment {
  ChatAttachment attachment;
  bool operator==(const Attachment&) const = default;
};
struct Permission {
  std::string id;
  std::string tool;
  // Holds null when the key is absent, as in Tool, so an absent input and an explicit null look
  // the same here.
  json::Value input;
  std::string summary;
  std::string status;
  std::optional<std::string> reason;
  bool operator==(const Permission&) const = default;
};
struct Question {
  std::string id;
  std::vector<ChatQuestion> questions;
  std::string status;
  // Any value but null counts as answers given, an empty array or object too.
  std::optional<json::Value> answers;
  bool operator==(const Question&) const = default;
};
struct Notice {
  std::string level;
  std::string text;
  bool operator==(const Notice&) const = default;
};
}  // namespace chat_part

// The order of the alternatives is part of the contract: the tag names in this type's description
// pair with them by position, so both lists must change together. A default-constructed part holds
// an empty Text, the first alternative. Equality comes from std::variant, so a Text and a Thinking
// with the same text are not equal. The aliases let callers write ChatPart::Tool.
struct ChatPart : std::variant<chat_part::Text, chat_part::Thinking, chat_part::Tool, chat_part::Attachment,
                               chat_part::Permission, chat_part::Question, chat_part::Notice> {
  using variant::variant;
  using Text = chat_part::Text;
  using Thinking = chat_part::Thinking;
  using Tool = chat_part::Tool;
  using Attachment = chat_part::Attachment;
  using Permission = chat_part::Permission;
  using Question = chat_part::Question;
  using Notice = chat_part::Notice;
};

struct ChatMessage {
  std::string id;
  std::string conversation_id;
  std::uint64_t seq = 0;
  // The default matters for messages built in code; in JSON "role" is required.
  ChatRole role = ChatRole::User;
  std::vector<ChatPart> parts;
  std::int64_t created_at = 0;
  std::uint64_t turn = 0;
  // A message read without this key counts as not done.
  bool done = false;
  // An empty value means no usage was given, whereas a present ChatUsage may still have all four
  // counts empty.
  std::optional<ChatUsage> usage;
  std::optional<double> cost_usd;
  std::optional<std::string> error;
  bool operator==(const ChatMessage&) const = default;
};

namespace chat_live_event {
struct Message {
  ChatMessage message;
  bool operator==(const Message&) const = default;
};
// Text for one part of a message that is named by id, not held here. Whoever applies it has to
// find that message first and decide what to do when it is not there.
struct Delta {
  std::string message_id;
  // Nothing here ties this number to the length of ChatMessage::parts, so check its range before
  // using it as an index.
  std::size_t part = 0;
  std::string text;
  bool operator==(const Delta&) const = default;
};
struct Error {
  std::string text;
  bool operator==(const Error&) const = default;
};
}  // namespace chat_live_event

// Follows the same pattern as ChatPart, with the tag names of its description in the order of
// these alternatives. ChatLiveEvent::Message is the event that wraps a ChatMessage, not the
// message itself.
struct ChatLiveEvent
    : std::variant<chat_live_event::Message, chat_live_event::Delta, chat_live_event::Error> {
  using variant::variant;
  using Message = chat_live_event::Message;
  using Delta = chat_live_event::Delta;
  using Error = chat_live_event::Error;
};

struct ChatPermissionModeOption {
  std::string id;
  std::string label;
  std::string hint;
  bool operator==(const ChatPermissionModeOption&) const = default;
};

// The answer of GET /api/conversations/{id}/chat?after={seq}.
struct ChatHistory {
  std::vector<ChatMessage> messages;
  // A separate value from the seq of each message, and present even when messages is empty. It
  // reads as 0 when the key is missing.
  std::uint64_t seq = 0;
  std::vector<std::string> pending;
  bool running = false;
  std::optional<std::string> permission_mode;
  std::vector<ChatPermissionModeOption> modes;
  bool operator==(const ChatHistory&) const = default;
};

}  // namespace api::records

namespace json {

// Specialisations of json::description must be declared before code that uses them for the type,
// so they stay in this header next to the structs. A member added above but not listed here would
// keep its default after reading.
template <>
inline constexpr auto description<api::records::ChatUsage> =
    record("ChatUsage", defaulted("inputTokens", &api::records::ChatUsage::input_tokens),
           defaulted("outputTokens", &api::records::ChatUsage::output_tokens),
           defaulted("cacheReadTokens", &api::records::ChatUsage::cache_read_tokens),
           defaulted("cacheWriteTokens", &api::records::ChatUsage::cache_write_tokens));

template <>
inline constexpr auto description<api::records::ChatQuestionOption> =
    record("ChatQuestionOption", required("label", &api::records::ChatQuestionOption::label),
           defaulted("description", &api::records::ChatQuestionOption::description));

template <>
inline constexpr auto description<api::records::ChatQuestion> =
    record("ChatQuestion", required("question", &api::records::ChatQuestion::question),
           defaulted("header", &api::records::ChatQuestion::header),
           defaulted("options", &api::records::ChatQuestion::options),
           defaulted("multiSelect", &api::records::ChatQuestion::multi_select));

template <>
inline constexpr auto description<api::records::ChatAttachment> =
    record("ChatAttachment", required("kind", &api::records::ChatAttachment::kind),
           required("path", &api::records::ChatAttachment::path),
           required("name", &api::records::ChatAttachment::name));

template <>
inline constexpr auto description<api::records::chat_part::Text> =
    record("Text", required("text", &api::records::chat_part::Text::text));

template <>
inline constexpr auto description<api::records::chat_part::Thinking> =
    record("Thinking", required("text", &api::records::chat_part::Thinking::text));

// The id, tool and status must be present; input, summary and output may be missing. So
// {"kind":"tool","id":"t1","tool":"x","status":"s"} gives a Tool with a null input, an empty
// summary and no output.
template <>
inline constexpr auto description<api::records::chat_part::Tool> =
    record("Tool", required("id", &api::records::chat_part::Tool::id),
           required("tool", &api::records::chat_part::Tool::tool),
           defaulted("input", &api::records::chat_part::Tool::input),
           defaulted("summary", &api::records::chat_part::Tool::summary),
           required("status", &api::records::chat_part::Tool::status),
           defaulted("output", &api::records::chat_part::Tool::output));

// The attachment's own "kind" lies one level down, so it does not clash with the part's tag:
// {"kind":"attachment","attachment":{"kind":"k","path":"p","name":"n"}}.
template <>
inline constexpr auto description<api::records::chat_part::Attachment> =
    record("Attachment", required("attachment", &api::records::chat_part::Attachment::attachment));

template <>
inline constexpr auto description<api::records::chat_part::Permission> =
    record("Permission", required("id", &api::records::chat_part::Permission::id),
           required("tool", &api::records::chat_part::Permission::tool),
           defaulted("input", &api::records::chat_part::Permission::input),
           defaulted("summary", &api::records::chat_part::Permission::summary),
           required("status", &api::records::chat_part::Permission::status),
           defaulted("reason", &api::records::chat_part::Permission::reason));

template <>
inline constexpr auto description<api::records::chat_part::Question> =
    record("Question", required("id", &api::records::chat_part::Question::id),
           defaulted("questions", &api::records::chat_part::Question::questions),
           required("status", &api::records::chat_part::Question::status),
           defaulted("answers", &api::records::chat_part::Question::answers));

template <>
inline constexpr auto description<api::records::chat_part::Notice> =
    record("Notice", required("level", &api::records::chat_part::Notice::level),
           required("text", &api::records::chat_part::Notice::text));

// "kind" is the key of the tag, and the seven names after it match the seven alternatives in
// order: "text" is Text, "thinking" is Thinking, and so on to "notice". Swapping two names would
// read JSON into the wrong struct.
template <>
inline constexpr auto description<api::records::ChatPart> = tagged<api::records::ChatPart>(
    "ChatPart", "kind", "text", "thinking", "tool", "attachment", "permission", "question", "notice");

template <>
inline constexpr auto description<api::records::ChatMessage> = record(
    "ChatMessage", required("id", &api::records::ChatMessage::id),
    required("conversationId", &api::records::ChatMessage::conversation_id),
    required("seq", &api::records::ChatMessage::seq), required("role", &api::records::ChatMessage::role),
    defaulted("parts", &api::records::ChatMessage::parts),
    required("createdAt", &api::records::ChatMessage::created_at),
    defaulted("turn", &api::records::ChatMessage::turn), defaulted("done", &api::records::ChatMessage::done),
    defaulted("usage", &api::records::ChatMessage::usage),
    defaulted("costUsd", &api::records::ChatMessage::cost_usd),
    defaulted("error", &api::records::ChatMessage::error));

template <>
inline constexpr auto description<api::records::chat_live_event::Message> =
    record("Message", required("message", &api::records::chat_live_event::Message::message));

template <>
inline constexpr auto description<api::records::chat_live_event::Delta> =
    record("Delta", required("messageId", &api::records::chat_live_event::Delta::message_id),
           required("part", &api::records::chat_live_event::Delta::part),
           required("text", &api::records::chat_live_event::Delta::text));

template <>
inline constexpr auto description<api::records::chat_live_event::Error> =
    record("Error", required("text", &api::records::chat_live_event::Error::text));

// The tag key here is "type", not "kind". For example,
// {"type":"delta","messageId":"m1","part":2,"text":"ab"} becomes a Delta with message_id "m1",
// part 2 and text "ab".
template <>
inline constexpr auto description<api::records::ChatLiveEvent> =
    tagged<api::records::ChatLiveEvent>("ChatLiveEvent", "type", "message", "delta", "error");

template <>
inline constexpr auto description<api::records::ChatPermissionModeOption> =
    record("ChatPermissionModeOption", defaulted("id", &api::records::ChatPermissionModeOption::id),
           defaulted("label", &api::records::ChatPermissionModeOption::label),
           defaulted("hint", &api::records::ChatPermissionModeOption::hint));

// Every key has a default, so an empty object reads as a history with no messages, seq 0, not
// running and no permission mode. Such an answer cannot be told apart from a host that sent those
// values explicitly.
template <>
inline constexpr auto description<api::records::ChatHistory> =
    record("ChatHistory", defaulted("messages", &api::records::ChatHistory::messages),
           defaulted("seq", &api::records::ChatHistory::seq),
           defaulted("pending", &api::records::ChatHistory::pending),
           defaulted("running", &api::records::ChatHistory::running),
           defaulted("permissionMode", &api::records::ChatHistory::permission_mode),
           defaulted("modes", &api::records::ChatHistory::modes));

}  // namespace json
