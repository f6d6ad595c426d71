/*
 * Models a chat as messages holding an ordered list of typed parts, and describes how both are
 * read from JSON. A history answer brings a batch of messages with the chat's state, while a live
 * event brings one whole message, a piece of text aimed at a part of a message, or an error. Parts
 * and events are variants whose JSON objects name their alternative in a tag: "kind" for parts,
 * "type" for events. Descriptions of inner records precede those of the records that contain them.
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

#include "records/enums_common.hpp"
#include "json/describe.hpp"
#include "json/value.hpp"

namespace records {

struct ChatUsage {
  // Each count is independent: none means the host did not report it, not zero.
  std::optional<std::uint64_t> input_tokens;
  // The one count that is_empty_reply looks at: a reported value above zero keeps a finished reply
  // from being empty, whatever the other counts say.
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

// A question with its choices. Only the question text is required in the JSON, so options may be
// empty and the header blank.
struct ChatQuestion {
  std::string question;
  std::string header;
  std::vector<ChatQuestionOption> options;
  // False unless the host says otherwise, so a missing key means a single choice.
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
struct Text {
  std::string text;
  bool operator==(const Text&) const = default;
};
// Has the same member as Text but is a type of its own, so the variant and the "thinking" tag keep
// the two apart.
struct Thinking {
  std::string text;
  bool operator==(const Thinking&) const = default;
};
// One use of a tool. The id, tool and status must be present; input, summary and output may be
// missing.
struct Tool {
  std::string id;
  std::string tool;
  json::Value input;  // null when absent
  std::string summary;
  // Kept as the host's word and not checked against an enum, so code that compares it needs a
  // branch for words it does not know.
  std::string status;
  // None means no output was given, which is different from an output that is the empty string.
  std::optional<std::string> output;
  bool operator==(const Tool&) const = default;
};
// Wraps the record instead of repeating its members, so the JSON nests it under "attachment" and
// the inner "kind" cannot collide with the part's own "kind" tag.
struct Attachment {
  ChatAttachment attachment;
  bool operator==(const Attachment&) const = default;
};
// A request for leave to use a tool. It resembles Tool but carries an optional reason in place of
// an output.
struct Permission {
  std::string id;
  std::string tool;
  // Null when the key is missing, as with the input of Tool.
  json::Value input;
  std::string summary;
  std::string status;
  std::optional<std::string> reason;
  bool operator==(const Permission&) const = default;
};
// Holds several questions under one id and one status, so they share a single answers value.
struct Question {
  std::string id;
  std::vector<ChatQuestion> questions;
  std::string status;
  // Any value but null counts as answers given, an empty array or object too.
  std::optional<json::Value> answers;
  bool operator==(const Question&) const = default;
};
// Both members are required. The level is free text, so a new word from the host still reads.
struct Notice {
  std::string level;
  std::string text;
  bool operator==(const Notice&) const = default;
};
}  // namespace chat_part

// Exactly one alternative is held at a time. With no comparison of its own, it uses that of
// std::variant: two parts are equal when they hold the same alternative with equal members. A
// default-made part is an empty Text, the first alternative.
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

// One message of a conversation. The JSON must give id, conversation, sequence number, role and
// creation time; the other keys may be missing and leave the initial values below.
struct ChatMessage {
  std::string id;
  std::string conversation_id;
  // Sort messages by this number and not by created_at, which nothing here ties to the host's
  // order.
  std::uint64_t seq = 0;
  // The initial value is only a placeholder for code that builds a message by hand, since the JSON
  // description requires the role.
  ChatRole role = ChatRole::User;
  std::vector<ChatPart> parts;
  std::int64_t created_at = 0;
  std::uint64_t turn = 0;
  // False when the key is missing, so such a message counts as unfinished and is never taken for
  // an empty reply.
  bool done = false;
  std::optional<ChatUsage> usage;
  // None means not reported, zero means reported as free; is_empty_reply treats both alike. A
  // finished reply without parts or error that cost 0.002 is not empty.
  std::optional<double> cost_usd;
  // An error that is present but blank still counts as one: is_empty_reply tests for presence, not
  // for text.
  std::optional<std::string> error;
  bool operator==(const ChatMessage&) const = default;
  // By sequence number, the host's order of a chat's messages. Defined with the chat's model.
  static bool is_before_by_seq(const ChatMessage& a, const ChatMessage& b);
  // A finished reply (anyone's but the user's) with nothing to show: no parts, no error, nothing
  // paid (no cost above zero) and no output tokens counted.
  bool is_empty_reply() const;
};

namespace chat_live_event {
// Carries a complete ChatMessage, with its own id and sequence number, and not just the changes to
// one.
struct Message {
  ChatMessage message;
  bool operator==(const Message&) const = default;
};
// A piece of text addressed by message id and part number. It has no sequence number of its own,
// so the message it belongs to has to be found by id.
struct Delta {
  std::string message_id;
  // Comes from the host, so compare it with the size of the message's parts before indexing.
  std::size_t part = 0;
  std::string text;
  bool operator==(const Delta&) const = default;
};
// Names no message, unlike a Delta, and so cannot be tied to one by its data. ChatMessage::error
// is the field for an error of a single message.
struct Error {
  std::string text;
  bool operator==(const Error&) const = default;
};
}  // namespace chat_live_event

// Built like ChatPart, but tagged by "type". Code that visits it must handle all three
// alternatives.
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
  // Stands beside the messages, so an answer with an empty list can still carry a number.
  std::uint64_t seq = 0;
  std::vector<std::string> pending;
  bool running = false;
  // None when the host names no mode. Nothing here checks that the word is among the ids in modes,
  // so a lookup there can fail.
  std::optional<std::string> permission_mode;
  std::vector<ChatPermissionModeOption> modes;
  bool operator==(const ChatHistory&) const = default;
};

}  // namespace records

namespace json {

// The counts may be missing one by one, so an empty object is a valid usage with nothing reported.
// That differs from a message with no usage at all.
template <>
inline constexpr auto description<records::ChatUsage> =
    record("ChatUsage", defaulted("inputTokens", &records::ChatUsage::input_tokens),
           defaulted("outputTokens", &records::ChatUsage::output_tokens),
           defaulted("cacheReadTokens", &records::ChatUsage::cache_read_tokens),
           defaulted("cacheWriteTokens", &records::ChatUsage::cache_write_tokens));
JSON_COMPILED_ONCE(records::ChatUsage);

template <>
inline constexpr auto description<records::ChatQuestionOption> =
    record("ChatQuestionOption", required("label", &records::ChatQuestionOption::label),
           defaulted("description", &records::ChatQuestionOption::description));
JSON_COMPILED_ONCE(records::ChatQuestionOption);

template <>
inline constexpr auto description<records::ChatQuestion> =
    record("ChatQuestion", required("question", &records::ChatQuestion::question),
           defaulted("header", &records::ChatQuestion::header),
           defaulted("options", &records::ChatQuestion::options),
           defaulted("multiSelect", &records::ChatQuestion::multi_select));
JSON_COMPILED_ONCE(records::ChatQuestion);

// All three keys are required, so an attachment without a path or name does not pass as one with
// blank strings.
template <>
inline constexpr auto description<records::ChatAttachment> =
    record("ChatAttachment", required("kind", &records::ChatAttachment::kind),
           required("path", &records::ChatAttachment::path),
           required("name", &records::ChatAttachment::name));
JSON_COMPILED_ONCE(records::ChatAttachment);

template <>
inline constexpr auto description<records::chat_part::Text> =
    record("Text", required("text", &records::chat_part::Text::text));
JSON_COMPILED_ONCE(records::chat_part::Text);

template <>
inline constexpr auto description<records::chat_part::Thinking> =
    record("Thinking", required("text", &records::chat_part::Thinking::text));
JSON_COMPILED_ONCE(records::chat_part::Thinking);

// The input is defaulted because its member is a plain Value, whose null already stands for a
// missing key.
template <>
inline constexpr auto description<records::chat_part::Tool> =
    record("Tool", required("id", &records::chat_part::Tool::id),
           required("tool", &records::chat_part::Tool::tool),
           defaulted("input", &records::chat_part::Tool::input),
           defaulted("summary", &records::chat_part::Tool::summary),
           required("status", &records::chat_part::Tool::status),
           defaulted("output", &records::chat_part::Tool::output));
JSON_COMPILED_ONCE(records::chat_part::Tool);

template <>
inline constexpr auto description<records::chat_part::Attachment> =
    record("Attachment", required("attachment", &records::chat_part::Attachment::attachment));
JSON_COMPILED_ONCE(records::chat_part::Attachment);

template <>
inline constexpr auto description<records::chat_part::Permission> =
    record("Permission", required("id", &records::chat_part::Permission::id),
           required("tool", &records::chat_part::Permission::tool),
           defaulted("input", &records::chat_part::Permission::input),
           defaulted("summary", &records::chat_part::Permission::summary),
           required("status", &records::chat_part::Permission::status),
           defaulted("reason", &records::chat_part::Permission::reason));
JSON_COMPILED_ONCE(records::chat_part::Permission);

// A missing "answers" leaves the optional unset, so an unanswered question needs only its id and
// status.
template <>
inline constexpr auto description<records::chat_part::Question> =
    record("Question", required("id", &records::chat_part::Question::id),
           defaulted("questions", &records::chat_part::Question::questions),
           required("status", &records::chat_part::Question::status),
           defaulted("answers", &records::chat_part::Question::answers));
JSON_COMPILED_ONCE(records::chat_part::Question);

template <>
inline constexpr auto description<records::chat_part::Notice> =
    record("Notice", required("level", &records::chat_part::Notice::level),
           required("text", &records::chat_part::Notice::text));
JSON_COMPILED_ONCE(records::chat_part::Notice);

// The words follow the order of ChatPart's alternatives, "text" for Text through "notice" for
// Notice. A new alternative needs its word at the same position, or tags would be paired with the
// wrong structs.
template <>
inline constexpr auto description<records::ChatPart> = tagged<records::ChatPart>(
    "ChatPart", "kind", "text", "thinking", "tool", "attachment", "permission", "question", "notice");
JSON_COMPILED_ONCE(records::ChatPart);

// Usage, cost and error are defaulted, so a message still being written can come without them.
template <>
inline constexpr auto description<records::ChatMessage> = record(
    "ChatMessage", required("id", &records::ChatMessage::id),
    required("conversationId", &records::ChatMessage::conversation_id),
    required("seq", &records::ChatMessage::seq), required("role", &records::ChatMessage::role),
    defaulted("parts", &records::ChatMessage::parts),
    required("createdAt", &records::ChatMessage::created_at),
    defaulted("turn", &records::ChatMessage::turn), defaulted("done", &records::ChatMessage::done),
    defaulted("usage", &records::ChatMessage::usage),
    defaulted("costUsd", &records::ChatMessage::cost_usd),
    defaulted("error", &records::ChatMessage::error));
JSON_COMPILED_ONCE(records::ChatMessage);

template <>
inline constexpr auto description<records::chat_live_event::Message> =
    record("Message", required("message", &records::chat_live_event::Message::message));
JSON_COMPILED_ONCE(records::chat_live_event::Message);

// The as_size() marks the part number as a std::size_t, which need not be the same type as the
// std::uint64_t used for the other counters.
template <>
inline constexpr auto description<records::chat_live_event::Delta> =
    record("Delta", required("messageId", &records::chat_live_event::Delta::message_id),
           required("part", &records::chat_live_event::Delta::part).as_size(),
           required("text", &records::chat_live_event::Delta::text));
JSON_COMPILED_ONCE(records::chat_live_event::Delta);

template <>
inline constexpr auto description<records::chat_live_event::Error> =
    record("Error", required("text", &records::chat_live_event::Error::text));
JSON_COMPILED_ONCE(records::chat_live_event::Error);

// Three words for three alternatives, again in the same order, so change both lists together.
template <>
inline constexpr auto description<records::ChatLiveEvent> =
    tagged<records::ChatLiveEvent>("ChatLiveEvent", "type", "message", "delta", "error");
JSON_COMPILED_ONCE(records::ChatLiveEvent);

// Nothing is required, so an entry may have an empty id or label; code that lists the modes has to
// cope with that.
template <>
inline constexpr auto description<records::ChatPermissionModeOption> =
    record("ChatPermissionModeOption", defaulted("id", &records::ChatPermissionModeOption::id),
           defaulted("label", &records::ChatPermissionModeOption::label),
           defaulted("hint", &records::ChatPermissionModeOption::hint));
JSON_COMPILED_ONCE(records::ChatPermissionModeOption);

// An empty object reads as a history with no messages, number 0, nothing pending, not running and
// no mode. A missing key therefore cannot be told from an idle, empty chat.
template <>
inline constexpr auto description<records::ChatHistory> =
    record("ChatHistory", defaulted("messages", &records::ChatHistory::messages),
           defaulted("seq", &records::ChatHistory::seq),
           defaulted("pending", &records::ChatHistory::pending),
           defaulted("running", &records::ChatHistory::running),
           defaulted("permissionMode", &records::ChatHistory::permission_mode),
           defaulted("modes", &records::ChatHistory::modes));
JSON_COMPILED_ONCE(records::ChatHistory);

}  // namespace json
