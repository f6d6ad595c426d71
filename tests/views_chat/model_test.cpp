/*
 * Checks the chat model's functions directly on hand-built values, with no host or view running.
 * Reply tests feed events one after another into a ChatReplyState through apply_stream_event, so
 * each step depends on what the earlier ones left behind. Message tests do the same with a
 * MessageMap, filling it by live events, deltas and merges and then reading it back in order. The
 * remaining tests give small inputs to the text, question, mode and reconnect-delay helpers and
 * compare exact results, chiefly at the limits.
 */
#include <gtest/gtest.h>

#include "json/json.hpp"
#include "views/chat/detail/model.hpp"

namespace model_test {

namespace {

using records::ChatLiveEvent;
using records::ChatMessage;
using records::ChatPart;
using records::ChatRole;
using namespace views::chat;

// Sets just the fields these tests vary; usage and cost stay unset, which the blank-reply and
// footer tests rely on before they fill them in.
ChatMessage msg(std::string id, std::uint64_t seq, ChatRole role, bool done, std::vector<ChatPart> parts = {}) {
  ChatMessage m;
  m.id = std::move(id);
  m.seq = seq;
  m.role = role;
  m.done = done;
  m.parts = std::move(parts);
  return m;
}

ChatLiveEvent message_event(ChatMessage m) { return ChatLiveEvent::Message{std::move(m)}; }

// Which live message ends the wait for the answer to a message sent after seq 4, and which hides
// an error line shown before it.
TEST(ChatReply, TheFirstAnswerAboveTheSentSeqEndsTheWait) {
  struct Case {
    ChatRole role;
    std::uint64_t seq;
    bool done;
    bool still_awaiting;
    bool error_kept;
  };
  // Two separate rules meet in this table. The wait ends on a message that is not the user's and
  // has a seq above 4, done or not. The error goes away on an unfinished assistant message
  // whatever its seq. So an unfinished assistant message at seq 4 hides the error yet leaves the
  // wait running, while a system message at seq 5 ends the wait and leaves the error.
  const Case cases[] = {
      {ChatRole::User, 5, true, true, true},          // the echo of the sent message
      {ChatRole::User, 5, false, true, true},
      {ChatRole::Assistant, 4, true, true, true},     // not newer than what was sent
      {ChatRole::Assistant, 4, false, true, false},
      {ChatRole::Assistant, 5, false, false, false},  // the answer, still streaming
      {ChatRole::Assistant, 5, true, false, true},
      {ChatRole::System, 5, false, false, true},
  };
  for (const auto& c : cases) {
    ChatReplyState r;
    apply_stream_event(r, reply_event::Sent{{"hi", {}}, 4});
    EXPECT_TRUE(r.awaiting);
    EXPECT_EQ(r.after_seq, 4u);
    // Set after Sent, because sending clears an earlier error and the row would then have nothing
    // to keep.
    r.error = "earlier";
    apply_stream_event(r, reply_event::Live{message_event(msg("m", c.seq, c.role, c.done))});
    // A scoped enum has no stream output of its own, so the number is printed when a row fails.
    const auto role = static_cast<int>(c.role);
    EXPECT_EQ(r.awaiting, c.still_awaiting) << role << " " << c.seq << " " << c.done;
    EXPECT_EQ(r.error.has_value(), c.error_kept) << role << " " << c.seq << " " << c.done;
    ASSERT_TRUE(r.last_sent);
    EXPECT_EQ(r.last_sent->text, "hi");
  }
  // Not awaiting: a user message changes nothing, an assistant message on its way hides the error.
  ChatReplyState idle;
  // This state never saw a Sent event, so the error's removal below cannot depend on a wait being
  // in progress.
  idle.error = "earlier";
  apply_stream_event(idle, reply_event::Live{message_event(msg("u", 9, ChatRole::User, false))});
  EXPECT_TRUE(idle.error);
  apply_stream_event(idle, reply_event::Live{message_event(msg("a", 9, ChatRole::Assistant, false))});
  EXPECT_FALSE(idle.error);
  EXPECT_FALSE(idle.awaiting);
}

TEST(ChatReply, FailuresShowOnlyWhileAwaiting) {
  ChatReplyState r;
  apply_stream_event(r, reply_event::Sent{{"hi", {}}, 0});
  // Stopping ends the wait, so the failure that arrives next finds nothing awaited and is dropped.
  apply_stream_event(r, reply_event::Stopped{});  // the user stopped the agent
  apply_stream_event(r, reply_event::Failed{"offline"});
  EXPECT_FALSE(r.error);

  apply_stream_event(r, reply_event::Sent{{"again", {}}, 0});
  apply_stream_event(r, reply_event::Failed{"offline"});
  EXPECT_FALSE(r.awaiting);
  EXPECT_EQ(r.error, "offline");
  EXPECT_EQ(r.last_sent->text, "again");  // kept for Retry

  // A live error shows although nothing is awaited; dismissing it keeps a wait that runs.
  apply_stream_event(r, reply_event::Live{ChatLiveEvent::Error{"agent crashed"}});
  EXPECT_EQ(r.error, "agent crashed");
  apply_stream_event(r, reply_event::Sent{{"third", {}}, 7});
  apply_stream_event(r, reply_event::Live{ChatLiveEvent::Error{"agent crashed"}});
  EXPECT_FALSE(r.awaiting);
  // A new send clears the error left by the previous one and starts waiting again, now from seq 8.
  apply_stream_event(r, reply_event::Sent{{"fourth", {}}, 8});
  EXPECT_FALSE(r.error);
  // Assigned by hand because a live error would also end the wait, and this step needs an error
  // and a running wait together.
  r.error = "shown";
  apply_stream_event(r, reply_event::DismissError{});
  EXPECT_FALSE(r.error);
  EXPECT_TRUE(r.awaiting);
  EXPECT_EQ(r.after_seq, 8u);
  EXPECT_EQ(r.last_sent->text, "fourth");
}

TEST(ChatMessages, ResumePoint) {
  struct Case {
    std::vector<std::pair<std::uint64_t, bool>> messages;  // seq, done
    std::uint64_t after;
  };
  // The resume point lies just before the lowest unfinished seq, or at the highest seq when
  // everything is done. In the last row 9 is finished but 4 is not, so the answer is 3: resuming
  // from 9 would skip the rest of message 4. An unfinished seq of 0 must give 0, since subtracting
  // one from an unsigned zero would wrap to a huge number.
  const Case cases[] = {
      {{}, 0},
      {{{5, true}, {6, false}, {7, false}}, 5},
      {{{5, true}, {6, true}, {7, true}}, 7},
      {{{0, false}}, 0},
      {{{3, true}, {9, true}, {4, false}}, 3},
  };
  for (const auto& c : cases) {
    MessageMap map;
    // The seq is part of the map key, so a row that repeated a seq would overwrite its own entry.
    for (auto [seq, done] : c.messages) map["m" + std::to_string(seq)] = msg("m" + std::to_string(seq), seq, ChatRole::Assistant, done);
    EXPECT_EQ(fetch_cursor(map), c.after) << c.messages.size();
  }
}

TEST(ChatMessages, LiveItemsMergeByIdAndDeltasAppendOnce) {
  MessageMap map;
  // Thinking is part 0 and the tool is part 1, which makes index 2 the first free place, where a
  // delta may start a new text part.
  apply_live_event(map, message_event(msg("a", 2, ChatRole::Assistant, false,
                                         {ChatPart::Thinking{"plan"}, ChatPart::Tool{"t", "Bash", {}, "ls", "done", {}}})));
  using D = ChatLiveEvent::Delta;
  EXPECT_TRUE(apply_live_event(map, D{"a", 0, " more"}));   // thinking grows
  EXPECT_TRUE(apply_live_event(map, D{"a", 2, "Hello"}));   // a new text part right after the last
  EXPECT_TRUE(apply_live_event(map, D{"a", 2, " world"}));
  EXPECT_FALSE(apply_live_event(map, D{"a", 1, "x"}));      // a tool part takes no text
  EXPECT_FALSE(apply_live_event(map, D{"a", 9, "x"}));      // beyond the end
  EXPECT_FALSE(apply_live_event(map, D{"zz", 0, "x"}));     // no such message
  const auto& parts = map.at("a").parts;
  // Three parts, not ten: the refused delta for index 9 added no filler parts.
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(std::get<ChatPart::Thinking>(parts[0]).text, "plan more");
  EXPECT_EQ(std::get<ChatPart::Text>(parts[2]).text, "Hello world");

  // The host's copy of the whole message replaces what the deltas built: nothing doubles.
  apply_live_event(map, message_event(msg("a", 2, ChatRole::Assistant, true, {ChatPart::Text{"Hello world"}})));
  ASSERT_EQ(map.at("a").parts.size(), 1u);
  EXPECT_EQ(std::get<ChatPart::Text>(map.at("a").parts[0]).text, "Hello world");

  // Loaded messages replace by id and keep the others; order is by seq.
  merge_messages(map, {msg("b", 1, ChatRole::User, true), msg("a", 2, ChatRole::Assistant, true)});
  const auto ordered = messages_in_order(map);
  ASSERT_EQ(ordered.size(), 2u);
  EXPECT_EQ(ordered[0]->id, "b");
  EXPECT_TRUE(ordered[1]->parts.empty());
}

TEST(ChatMessages, BlankWorkingAndShownErrors) {
  auto blank = msg("a", 1, ChatRole::Assistant, true);
  EXPECT_TRUE(blank.is_empty_reply());
  blank.usage = records::ChatUsage{};
  // A reported count of zero output tokens still counts as blank, while even a cost below one cent
  // does not.
  blank.usage->output_tokens = 0;
  EXPECT_TRUE(blank.is_empty_reply());
  blank.cost_usd = 0.004;
  EXPECT_FALSE(blank.is_empty_reply());
  // Any reply but the user's counts, once it is done.
  EXPECT_TRUE(msg("y", 2, ChatRole::System, true).is_empty_reply());
  EXPECT_FALSE(msg("u", 2, ChatRole::User, true).is_empty_reply());
  EXPECT_FALSE(msg("n", 2, ChatRole::Assistant, false).is_empty_reply());

  ChatReplyState idle;
  auto streaming = msg("s", 3, ChatRole::Assistant, false);
  // The list holds a pointer to the message, so the later changes to it are seen without building
  // the list again.
  std::vector<const ChatMessage*> ordered = {&streaming};
  EXPECT_TRUE(working_state(ordered, idle).working);
  EXPECT_FALSE(working_state(ordered, idle).with_parts);
  streaming.parts.push_back(ChatPart::Text{"x"});
  EXPECT_TRUE(working_state(ordered, idle).with_parts);
  streaming.done = true;
  EXPECT_FALSE(working_state(ordered, idle).working);

  // With two messages in the list the failed one is still within reach; adding a third pushes it
  // out, and the same error text no longer counts as shown.
  auto failed = msg("f", 4, ChatRole::Assistant, true, {ChatPart::Notice{"error", "rate limited"}});
  auto later = msg("g", 5, ChatRole::User, true);
  auto last = msg("h", 6, ChatRole::User, true);
  EXPECT_TRUE(error_already_shown({&failed, &later}, "rate limited"));
  EXPECT_FALSE(error_already_shown({&failed, &later, &last}, "rate limited"));  // only the last two count
}

TEST(ChatTexts, StatusOutputUsageAndInput) {
  // Matching is case-sensitive and an unknown word comes back unchanged, so "Expired" is returned
  // as it is while "expired" gets its label.
  const std::pair<const char*, const char*> states[] = {{"expired", "No longer waiting"}, {"answered", "Answered"},
                                                         {"denied", "Denied"},           {"allowed", "Allowed"},
                                                         {"Expired", "Expired"},         {"weird", "weird"},
                                                         {"", ""}};
  for (const auto& [word, label] : states) EXPECT_EQ(request_state_label(word), label) << word;

  // Exactly 4000 characters pass untouched; one more cuts the text to 4000 and adds the ellipsis.
  EXPECT_EQ(cut_tool_output(std::string(4000, 'a')), std::string(4000, 'a'));
  EXPECT_EQ(cut_tool_output(std::string(4001, 'a')), std::string(4000, 'a') + "\u2026");
  // The limit counts characters, not bytes: 4001 of these take 8002 bytes, and the cut keeps 8000
  // bytes plus the ellipsis. Counting bytes would keep half as much text.
  std::string wide;
  for (int i = 0; i < 4001; ++i) wide += "\u00e9";  // two bytes each, one character
  const std::string cut = cut_tool_output(wide);
  EXPECT_EQ(cut.size(), 4000u * 2 + std::string("\u2026").size());

  struct UsageCase {
    std::optional<double> cost;
    std::optional<std::uint64_t> out;
    std::string footer;
  };
  // A zero cost or a zero token count is left out like a missing one, and the separator appears
  // only between two present halves. A cost of 0.004 would round to $0.00, so it reads "<$0.01".
  const UsageCase usage[] = {{2.0, 15320, "$2.00 \u00b7 15320 tokens out"}, {0.004, {}, "<$0.01"},
                             {1.5, 0, "$1.50"},  {0, 7, "7 tokens out"},   {{}, {}, ""}};
  for (const auto& u : usage) {
    auto m = msg("a", 1, ChatRole::Assistant, true);
    m.cost_usd = u.cost;
    if (u.out) m.usage = records::ChatUsage{{}, u.out, {}, {}};
    EXPECT_EQ(usage_footer(m), u.footer);
  }

  // A string command stands alone and the other fields are dropped; a command of another type
  // falls back to the whole input as indented JSON, and a null input gives no text.
  EXPECT_EQ(tool_input_text(*json::parse(R"({"command": "npm test", "cwd": "/"})")), "npm test");
  EXPECT_EQ(tool_input_text(*json::parse(R"({"command": 5})")), "{\n  \"command\": 5\n}");
  EXPECT_FALSE(tool_input_text(json::Value()));
}

TEST(ChatQuestions, ChoicesBecomeTheAnswersSent) {
  QuestionChoices choices;
  std::vector<records::ChatQuestion> questions = {{"Which db?", "", {{"pg", ""}, {"sqlite", ""}}, false},
                                                  {"Which tests?", "", {{"unit", ""}, {"e2e", ""}, {"lint", ""}}, true},
                                                  {"Notes?", "", {}, false}};
  // Choices are kept under the request id and then the question's text, so the same wording under
  // another id would not mix with these.
  choose_option(choices, "q1", "Which db?", "pg", false);
  choose_option(choices, "q1", "Which db?", "sqlite", false);  // single choice: replaced
  choose_option(choices, "q1", "Which tests?", "e2e", true);
  choose_option(choices, "q1", "Which tests?", "unit", true);
  choose_option(choices, "q1", "Which tests?", "lint", true);
  choose_option(choices, "q1", "Which tests?", "lint", true);  // toggled off
  // Single-choice questions give a string and multiple-choice ones an array. "e2e" comes before
  // "unit" although the options list them the other way round, so the result does not follow
  // option order.
  EXPECT_EQ(json::write_compact(build_question_answers(questions, choices["q1"])),
            R"({"Which db?":"sqlite","Which tests?":["e2e","unit"],"Notes?":""})");
  // With nothing chosen every question still gets its key, holding an empty string or an empty
  // array according to its kind.
  EXPECT_EQ(json::write_compact(build_question_answers(questions, {})),
            R"({"Which db?":"","Which tests?":[],"Notes?":""})");
  // A question asked twice answers once, in its first place, with the later question's kind.
  auto twice = questions;
  // Added to a copy, because the list without the repeat is used again below. The kept choice
  // "sqlite" becomes a one-item array since the later entry allows several.
  twice.push_back({"Which db?", "", {{"pg", ""}}, true});
  EXPECT_EQ(json::write_compact(build_question_answers(twice, choices["q1"])),
            R"({"Which db?":["sqlite"],"Which tests?":["e2e","unit"],"Notes?":""})");

  // The part's own answers say "pg" while the view's choice is "sqlite", so each check shows which
  // source was read as the status changes.
  records::ChatPart::Question part{"q1", questions, "pending", *json::parse(R"({"Which db?": "pg"})")};
  EXPECT_EQ(selected_labels(choices, part, questions[0]), std::vector<std::string>{"sqlite"});  // the view's, while pending
  part.status = "answered";
  EXPECT_EQ(selected_labels(choices, part, questions[0]), std::vector<std::string>{"pg"});
  // Labels that are not strings are skipped, so the 3 disappears and its neighbours stay.
  part.answers = *json::parse(R"({"Which db?": ["pg", 3, "sqlite"]})");
  EXPECT_EQ(selected_labels(choices, part, questions[0]), (std::vector<std::string>{"pg", "sqlite"}));
  part.answers = *json::parse(R"({"Which db?": 3})");
  EXPECT_TRUE(selected_labels(choices, part, questions[0]).empty());
}

TEST(ChatComposer, ModeOutgoingAndReconnectDelay) {
  std::optional<records::ChatHistory> history;
  EXPECT_EQ(current_mode(history), nullptr);
  // A loaded history without modes must give null as well, because there is no first mode to fall
  // back on.
  history.emplace();
  EXPECT_EQ(current_mode(history), nullptr);
  history->modes = {{"default", "Ask", ""}, {"plan", "Plan", ""}};
  EXPECT_EQ(current_mode(history)->label, "Ask");
  history->permission_mode = "plan";
  EXPECT_EQ(current_mode(history)->label, "Plan");
  // A mode the list doesn't contain falls back to the first entry, just as an unset one does.
  history->permission_mode = "gone";
  EXPECT_EQ(current_mode(history)->label, "Ask");

  EXPECT_FALSE(outgoing_from(" \n\t ", {}));
  EXPECT_EQ(outgoing_from("\n  word \n", {})->text, "word");
  EXPECT_EQ(outgoing_from("a\n\nb", {})->text, "a\n\nb");
  // Blank text alone sends nothing, but an attachment is enough to make a message, with its text
  // trimmed to empty.
  const auto files = outgoing_from("  ", {{"/s/a.txt", "a.txt"}});
  ASSERT_TRUE(files);
  EXPECT_EQ(files->text, "");
  EXPECT_EQ(files->attachments.size(), 1u);

  using std::chrono::milliseconds;
  // The second argument, from 0 to 1, moves the delay between half and all of a step that starts
  // at 1000 ms and doubles with each attempt up to 30000. Attempt 3 gives 8000, halved to 4000;
  // attempt 5 would give 32000, is capped at 30000, and halves to 15000.
  EXPECT_EQ(reconnect_delay(0, 0), milliseconds(500));
  EXPECT_EQ(reconnect_delay(0, 1), milliseconds(1000));
  EXPECT_EQ(reconnect_delay(3, 0), milliseconds(4000));
  EXPECT_EQ(reconnect_delay(5, 0), milliseconds(15000));
  EXPECT_EQ(reconnect_delay(5, 1), milliseconds(30000));
  // The largest attempt number must still reach the cap and not overflow while doubling: 30000 at
  // the middle of the range is three quarters, 22500.
  EXPECT_EQ(reconnect_delay(UINT32_MAX, 0.5), milliseconds(22500));
}

}  // namespace

}  // namespace model_test
