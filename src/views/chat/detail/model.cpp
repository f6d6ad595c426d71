/*
 * Holds the chat's state changes and text rules as free functions over values the caller owns,
 * with no window involved. Stream events take two paths: merge_streamed_item filters what a
 * reconnected stream repeats and lets apply_live_event change the message map, while
 * apply_stream_event moves the reply state. messages_in_order turns the map into the pointer list
 * that working_state and error_already_shown read. For a new stream, begin_live_stream has to run
 * before its first item is merged, or repeated deltas would be appended twice.
 */
#include "views/chat/detail/model.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "core/overloaded.hpp"
#include "core/text.hpp"
#include "json/writer.hpp"
#include "views/model/strings/text_lists.hpp"

namespace views::chat {

// Takes the event by value so that Sent and Failed can give up their strings by move; Live holds
// only a reference, so its event must outlive this call.
void apply_stream_event(ChatReplyState& reply, ChatReplyEvent event) {
  std::visit(core::Overloaded{
                 [&](reply_event::Sent& e) {
                   reply.awaiting = true;
                   reply.after_seq = e.after_seq;
                   reply.error.reset();
                   reply.last_sent = std::move(e.message);
                 },
                 [&](reply_event::Failed& e) {
                   // A failure that arrives when nothing is awaited, for instance after Stopped,
                   // leaves no error line. The test must come before awaiting is cleared.
                   if (reply.awaiting) reply.error = std::move(e.text);
                   reply.awaiting = false;
                 },
                 [&](reply_event::Live& e) {
                   if (const auto* m = std::get_if<records::ChatLiveEvent::Message>(&e.event)) {
                     const auto& message = m->message;
                     // The host's echo of the user's own message is no answer to it.
                     if (reply.awaiting) {
                       if (message.role == records::ChatRole::User) return;
                       // Sent with after_seq 7, a message with seq 7 that comes again keeps the
                       // wait, and one with seq 8 ends it.
                       if (message.seq > reply.after_seq) reply.awaiting = false;
                     }
                     // An answer on its way replaces an earlier error line.
                     if (message.role == records::ChatRole::Assistant && !message.done) reply.error.reset();
                   } else if (const auto* err = std::get_if<records::ChatLiveEvent::Error>(&e.event)) {
                     // Unlike Failed, an error from the stream is shown even when nothing is
                     // awaited.
                     reply.awaiting = false;
                     reply.error = err->text;
                   }
                 },
                 [&](reply_event::Stopped&) { reply.awaiting = false; },
                 [&](reply_event::DismissError&) { reply.error.reset(); },
             },
             event);
  // Awaiting needs something that was sent.
  if (!reply.last_sent) reply.awaiting = false;
}

// The pointers lead into the map: adding other messages leaves them valid, erasing a message or
// destroying the map does not.
std::vector<const records::ChatMessage*> messages_in_order(const MessageMap& messages) {
  std::vector<const records::ChatMessage*> out;
  out.reserve(messages.size());
  for (const auto& [id, m] : messages) out.push_back(&m);
  // The map walks ids in order, so a stable sort by seq keeps ties by id.
  std::stable_sort(out.begin(), out.end(), [](const auto* a, const auto* b) { return records::ChatMessage::is_before_by_seq(*a, *b); });
  return out;
}

std::uint64_t fetch_cursor(const MessageMap& messages) {
  if (messages.empty()) return 0;
  std::optional<std::uint64_t> lowest_open;
  std::uint64_t highest = 0;
  for (const auto& [id, m] : messages) {
    highest = std::max(highest, m.seq);
    if (!m.done) lowest_open = std::min(lowest_open.value_or(m.seq), m.seq);
  }
  // With seqs 3 (done), 5 (open) and 8 (done) this gives 4. The zero test keeps the unsigned
  // subtraction from wrapping to a huge cursor.
  if (lowest_open) return *lowest_open == 0 ? 0 : *lowest_open - 1;
  return highest;
}

bool apply_live_event(MessageMap& messages, const records::ChatLiveEvent& item) {
  if (const auto* m = std::get_if<records::ChatLiveEvent::Message>(&item)) {
    messages.insert_or_assign(m->message.id, m->message);
    return true;
  }
  const auto* d = std::get_if<records::ChatLiveEvent::Delta>(&item);
  if (!d) return false;
  auto it = messages.find(d->message_id);
  if (it == messages.end()) return false;
  auto& parts = it->second.parts;
  // With two parts held, a delta for part 0 or 1 appends, one for part 2 adds a text part, and one
  // for part 3 is dropped because part 2 would be missing.
  if (d->part == parts.size()) {
    parts.push_back(records::ChatPart::Text{d->text});
    return true;
  }
  if (d->part > parts.size()) return false;
  auto& part = parts[d->part];
  if (auto* t = std::get_if<records::ChatPart::Text>(&part)) {
    t->text += d->text;
    return true;
  }
  if (auto* t = std::get_if<records::ChatPart::Thinking>(&part)) {
    t->text += d->text;
    return true;
  }
  // Parts of other kinds, such as tools, cannot grow by text.
  return false;
}

void merge_messages(MessageMap& messages, std::vector<records::ChatMessage> loaded) {
  for (auto& m : loaded) {
    // The id is copied first, so the key does not depend on a message being moved from. Within one
    // load, the later of two messages with the same id wins.
    std::string id = m.id;
    messages.insert_or_assign(std::move(id), std::move(m));
  }
}

// Only `streamed` is cleared: `whole` must survive, because the new stream's first deltas are
// applied on top of it.
void begin_live_stream(LiveReplay& replay) { replay.streamed.clear(); }

// A finished message needs no copy, since merge_streamed_item drops its deltas before looking
// here.
void note_whole_message(LiveReplay& replay, const records::ChatMessage& message) {
  if (message.done) {
    replay.whole.erase(message.id);
  } else {
    replay.whole.insert_or_assign(message.id, message);
  }
}

// Example: a message loaded as "Hel" became "Hello" through an earlier stream. If the new stream
// sends the delta "lo" again, the text first goes back to "Hel" and then becomes "Hello", not
// "Hellolo".
bool merge_streamed_item(MessageMap& messages, LiveReplay& replay, const records::ChatLiveEvent& item) {
  if (const auto* m = std::get_if<records::ChatLiveEvent::Message>(&item)) {
    replay.streamed.insert(m->message.id);
    note_whole_message(replay, m->message);
    return apply_live_event(messages, item);
  }
  if (const auto* d = std::get_if<records::ChatLiveEvent::Delta>(&item)) {
    auto it = messages.find(d->message_id);
    if (it == messages.end() || it->second.done) return false;
    // The insert succeeds only the first time this stream touches the message, so later deltas, or
    // those after a whole message, append without going back.
    if (replay.streamed.insert(d->message_id).second)
      if (auto whole = replay.whole.find(d->message_id); whole != replay.whole.end()) it->second = whole->second;
  }
  return apply_live_event(messages, item);
}

bool error_already_shown(const std::vector<const records::ChatMessage*>& ordered, std::string_view text) {
  // The size test keeps the unsigned subtraction from wrapping for lists shorter than two.
  const std::size_t from = ordered.size() > 2 ? ordered.size() - 2 : 0;
  for (std::size_t i = from; i < ordered.size(); ++i) {
    const auto& m = *ordered[i];
    if (m.error && *m.error == text) return true;
    for (const auto& part : m.parts)
      if (const auto* n = std::get_if<records::ChatPart::Notice>(&part); n && n->text == text) return true;
  }
  return false;
}

Working working_state(const std::vector<const records::ChatMessage*>& ordered, const ChatReplyState& reply) {
  if (!ordered.empty()) {
    const auto& last = *ordered.back();
    if (last.role == records::ChatRole::Assistant && !last.done) return {true, !last.parts.empty()};
  }
  return {reply.awaiting, false};
}

std::string request_state_label(std::string_view status) {
  if (status == "denied") return "Denied";
  if (status == "allowed") return "Allowed";
  if (status == "answered") return "Answered";
  if (status == "expired") return "No longer waiting";
  return std::string(status);
}

std::string cut_tool_output(std::string_view output) {
  constexpr std::size_t kLimit = 4000;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < output.size(); ++i) {
    // Count lead bytes only: continuation bytes are 10xxxxxx.
    if ((static_cast<unsigned char>(output[i]) & 0xC0) == 0x80) continue;
    // Tested at the first byte of character 4001, so the cut never splits a character and an
    // output of exactly 4000 comes back whole.
    if (chars == kLimit) return std::string(output.substr(0, i)) + "\u2026";
    ++chars;
  }
  return std::string(output);
}

std::optional<std::string> input_command(const json::Value& input) {
  const json::Value* command = input.find("command");
  if (command && command->is_string()) return command->as_string();
  return std::nullopt;
}

std::optional<std::string> tool_input_text(const json::Value& input) {
  if (auto command = input_command(input)) return command;
  if (input.is_null()) return std::nullopt;
  return json::write_indented(input);
}

std::string usage_footer(const records::ChatMessage& m) {
  std::optional<std::string> cost, tokens;
  // A cost of 0.004 would print as "$0.00", hence the separate text; zero, negative and absent
  // costs show nothing.
  if (m.cost_usd && *m.cost_usd > 0) cost = *m.cost_usd < 0.01 ? std::string("<$0.01") : fmt::format("${:.2f}", *m.cost_usd);
  if (m.usage && m.usage->output_tokens && *m.usage->output_tokens != 0)
    tokens = fmt::format("{} tokens out", *m.usage->output_tokens);
  return core::join(::collect_two_present_strings(std::move(cost), std::move(tokens)), " \u00b7 ");
}

void choose_option(QuestionChoices& answers, const std::string& part_id, const std::string& question,
                   const std::string& label, bool multi_select) {
  // Creates the card and question entries when missing. Unticking the last label leaves an empty
  // list, which every_question_answered counts as no answer.
  auto& list = answers[part_id][question];
  if (!multi_select) {
    list = {label};
    return;
  }
  if (auto it = std::find(list.begin(), list.end(), label); it != list.end()) {
    list.erase(it);
  } else {
    list.push_back(label);
  }
}

json::Value build_question_answers(const std::vector<records::ChatQuestion>& questions,
                                   const QuestionSelections& selections) {
  json::Object out;
  for (const auto& q : questions) {
    const std::vector<std::string>* ticked = nullptr;
    if (auto it = selections.find(q.question); it != selections.end()) ticked = &it->second;
    if (q.multi_select) {
      json::Array labels;
      if (ticked)
        for (const auto& l : *ticked) labels.emplace_back(l);
      out.insert(q.question, std::move(labels));
    } else {
      out.insert(q.question, ticked && !ticked->empty() ? ticked->front() : std::string());
    }
  }
  return out;
}

bool every_question_answered(const std::vector<records::ChatQuestion>& questions,
                             const QuestionSelections& selections) {
  // Lookup is by question text, so questions with the same text share one answer. An empty first
  // label counts as unanswered, and a card with no questions passes.
  return std::all_of(questions.begin(), questions.end(), [&](const records::ChatQuestion& q) {
    const auto it = selections.find(q.question);
    return it != selections.end() && !it->second.empty() && !it->second.front().empty();
  });
}

std::vector<std::string> selected_labels(const QuestionChoices& answers, const records::ChatPart::Question& part,
                                         const records::ChatQuestion& question) {
  std::vector<std::string> out;
  if (part.status == "pending") {
    if (auto card = answers.find(part.id); card != answers.end())
      if (auto it = card->second.find(question.question); it != card->second.end()) out = it->second;
    return out;
  }
  // Answers are matched by question text; values that are neither strings nor arrays, and array
  // items that are not strings, are skipped.
  if (!part.answers) return out;
  const json::Value* given = part.answers->find(question.question);
  if (!given) return out;
  if (given->is_string()) {
    out.push_back(given->as_string());
  } else if (given->is_array()) {
    for (const auto& v : given->as_array())
      if (v.is_string()) out.push_back(v.as_string());
  }
  return out;
}

// The result points into `history` and is valid only while that is unchanged. A mode id missing
// from the list falls back to the first mode.
const records::ChatPermissionModeOption* current_mode(const std::optional<records::ChatHistory>& history) {
  if (!history || history->modes.empty()) return nullptr;
  if (history->permission_mode)
    for (const auto& m : history->modes)
      if (m.id == *history->permission_mode) return &m;
  return &history->modes.front();
}

std::optional<OutgoingMessage> outgoing_from(std::string_view text, const std::vector<PendingAttachment>& attachments) {
  const std::string_view trimmed = core::trim(text);
  // Files alone are enough to send, so the message text can be empty.
  if (trimmed.empty() && attachments.empty()) return std::nullopt;
  return OutgoingMessage{std::string(trimmed), attachments};
}

std::chrono::milliseconds reconnect_delay(std::uint32_t attempts, double jitter) {
  // The exponent is capped to keep the power small; the 30 second ceiling already applies from 5
  // attempts (32). With 3 attempts and jitter 0.5 the wait is 4 + 2 = 6 seconds.
  const double base = std::min(std::pow(2.0, std::min<std::uint32_t>(attempts, 16)), 30.0);
  const double x = std::clamp(jitter, 0.0, 1.0);
  return std::chrono::milliseconds(static_cast<std::int64_t>((base / 2 + base * x * 0.5) * 1000));
}

}  // namespace views::chat

// A strict comparison, equal seqs giving false, which the stable sort needs to keep ties by id.
bool records::ChatMessage::is_before_by_seq(const ChatMessage& a, const ChatMessage& b) { return a.seq < b.seq; }
