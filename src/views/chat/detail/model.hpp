#pragma once

// The chat's rules that need no window: the state of the last message sent and how the host's
// answers and live events change it, the transcript as a map of messages merged from loads and
// live events, where a reconnected stream resumes, and the small texts the transcript shows.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "json/value.hpp"
#include "records/chat.hpp"

namespace views::chat {

// A file staged for the next message: where the host stored it and the name shown.
struct PendingAttachment {
  std::string path;
  std::string name;
  bool operator==(const PendingAttachment&) const = default;
};

// The text and files of one message the user sends.
struct OutgoingMessage {
  std::string text;
  std::vector<PendingAttachment> attachments;
  bool operator==(const OutgoingMessage&) const = default;
};

// The last message sent from the view and whether its answer is still awaited.
struct ChatReplyState {
  bool awaiting = false;
  std::uint64_t after_seq = 0;  // the highest seq held when it was sent
  std::optional<std::string> error;
  std::optional<OutgoingMessage> last_sent;
  bool operator==(const ChatReplyState&) const = default;
};

namespace reply_event {
struct Sent {
  OutgoingMessage message;
  std::uint64_t after_seq = 0;
};
struct Failed {
  std::string text;
};
// The event is only read: it stays with the stream that brought it.
struct Live {
  const records::ChatLiveEvent& event;
};
struct Stopped {};
struct DismissError {};
}  // namespace reply_event

using ChatReplyEvent = std::variant<reply_event::Sent, reply_event::Failed, reply_event::Live,
                                reply_event::Stopped, reply_event::DismissError>;

// The only way `ChatReplyState` changes.
void apply_stream_event(ChatReplyState& reply, ChatReplyEvent event);

// Messages by id; each id once, a message that comes again replaces the one held.
using MessageMap = std::map<std::string, records::ChatMessage>;

// The messages in ascending seq order (ties by id, so the order is stable).
std::vector<const records::ChatMessage*> messages_in_order(const MessageMap& messages);
// Where a stream resumes: 0 with no messages; one below the lowest seq of an unfinished message
// (so that it comes again whole); else the highest seq held.
std::uint64_t fetch_cursor(const MessageMap& messages);
// A message replaces the one with its id; a delta appends to a text or thinking part, or adds a
// text part right after the last; any other delta is dropped. Gives whether anything changed.
bool apply_live_event(MessageMap& messages, const records::ChatLiveEvent& item);
void merge_messages(MessageMap& messages, std::vector<records::ChatMessage> loaded);

// What a reconnected stream may carry again. It resumes before the oldest unfinished message, so
// a host may send again what an earlier stream already sent: the deltas of that message (with or
// without the message first) or, a host that keeps an event list, deltas of messages that have
// finished since. None of it may change what was applied: a delta for a finished message is
// dropped, and a stream's first delta for an unfinished message applies to that message as it
// last came whole (loaded or as a message event), not on top of the deltas an earlier stream
// appended. A host that resumes as it should sends the unfinished message whole first, and its
// deltas then go on from there.
struct LiveReplay {
  MessageMap whole;                // the unfinished messages as they last came whole
  std::set<std::string> streamed;  // messages the current stream has sent whole or a delta of
};
// A new stream starts: what it sends next may be sent again.
void begin_live_stream(LiveReplay& replay);
// A message as a load gives it whole.
void note_whole_message(LiveReplay& replay, const records::ChatMessage& message);
// `apply_live_event` for an event of the current stream, under the rules above.
bool merge_streamed_item(MessageMap& messages, LiveReplay& replay, const records::ChatLiveEvent& item);

// Whether one of the last two messages already shows `text` (as its error or a notice).
bool error_already_shown(const std::vector<const records::ChatMessage*>& ordered, std::string_view text);
// Working: the agent is answering (the last message is an unfinished assistant message) or a
// sent message waits for its answer. `with_parts`: the unfinished answer already shows something.
struct Working {
  bool working = false;
  bool with_parts = false;
};
Working working_state(const std::vector<const records::ChatMessage*>& ordered, const ChatReplyState& reply);

// "Denied", "Allowed", "Answered", "No longer waiting" for those statuses, else the status itself.
std::string request_state_label(std::string_view status);
// A tool's output cut to 4000 characters (code points) and "…" when longer.
std::string cut_tool_output(std::string_view output);
// The command of a tool or permission input: its "command" member when that is a string.
std::optional<std::string> input_command(const json::Value& input);
// The input as the transcript shows it: its command, else its pretty JSON; none for null.
std::optional<std::string> tool_input_text(const json::Value& input);
// "$1.50 · 830 tokens out", "<$0.01", ...; empty when there is nothing to say.
std::string usage_footer(const records::ChatMessage& message);

// The labels picked in one question card, in the order picked: question text -> labels.
using QuestionSelections = std::map<std::string, std::vector<std::string>>;
// The choices ticked in the pending question cards: part id -> question text -> labels.
using QuestionChoices = std::map<std::string, QuestionSelections>;
// One choice: a single-choice question holds just that label; a multi-choice one toggles it.
void choose_option(QuestionChoices& answers, const std::string& part_id, const std::string& question,
                   const std::string& label, bool multi_select);
// The answers object sent for a card: question text -> its first label ("" when none), or for a
// multi-choice question its labels; a repeated question text keeps its first place.
json::Value build_question_answers(const std::vector<records::ChatQuestion>& questions,
                                   const QuestionSelections& selections);
// Whether every question of a card has a label ticked or words written: a card short of one
// is not sent, so that no answer goes to the agent that the user did not give.
bool every_question_answered(const std::vector<records::ChatQuestion>& questions,
                             const QuestionSelections& selections);
// The labels selected in a card: the view's choices while pending, else the host's answers.
std::vector<std::string> selected_labels(const QuestionChoices& answers, const records::ChatPart::Question& part,
                                         const records::ChatQuestion& question);

// The mode shown on the mode button: the one named by the chat's permission mode, else the first.
const records::ChatPermissionModeOption* current_mode(const std::optional<records::ChatHistory>& history);
// What the composer sends: the text trimmed of white space at both ends; nothing when both the
// text and the attachments are empty.
std::optional<OutgoingMessage> outgoing_from(std::string_view text, const std::vector<PendingAttachment>& attachments);

// The wait before reconnection `attempts` (streams ended since the last event): between half of
// and the whole of 2^attempts seconds, at most 30; `jitter` in [0, 1] picks within.
std::chrono::milliseconds reconnect_delay(std::uint32_t attempts, double jitter);

}  // namespace views::chat
