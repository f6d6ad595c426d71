/*
 * Reads chat records from JSON text and checks values and exact error texts, from single live
 * events and message parts up to a whole history. Events and parts are tagged variants, selected
 * by `type` or `kind` in an object or by the first element of an array. A message can be reached
 * by two routes, directly or inside a live event, and the helpers below build both inputs from one
 * base message so that the same expectations run over each.
 */
#include "records/chat.hpp"

#include "read_support.hpp"

namespace {

using namespace records;
using records_test::ErrorCase;
using records_test::read_error;
using records_test::read_ok;

// Holds just the five members a message cannot do without, so that tests can see the defaults of
// the rest. The negative time shows that `createdAt` is signed, unlike `seq`.
constexpr std::string_view kMessage =
    R"({"id":"m1","conversationId":"c1","seq":3,"role":"assistant","createdAt":-5})";

std::string event_with(std::string_view message) {
  return R"({"type":"message","message":)" + std::string(message) + "}";
}

// Drops the closing brace of the base message, then appends a comma, the extra members and a new
// brace. The extra text must hold at least one member, or the comma would be left dangling. Naming
// a member the base already has, such as `seq`, produces a repeated key, which some cases rely on.
std::string message_with(std::string_view extra) {
  std::string message(kMessage);
  message.pop_back();
  return message + "," + std::string(extra) + "}";
}

TEST(ChatLiveEvents, Variants) {
  const ChatLiveEvent delta{ChatLiveEvent::Delta{"m1", 0, "Hel"}};
  EXPECT_EQ(read_ok<ChatLiveEvent>(R"({"type":"delta","messageId":"m1","part":0,"text":"Hel"})"), delta);
  // With the tag last, the other members come before the variant is known, so they have to be held
  // until `type` arrives. The result must equal the one with the tag first.
  EXPECT_EQ(read_ok<ChatLiveEvent>(R"({"messageId":"m1","part":0,"text":"Hel","type":"delta"})"), delta);
  EXPECT_EQ(read_ok<ChatLiveEvent>(R"(["delta","m1",2,"lo"])"),
            ChatLiveEvent(ChatLiveEvent::Delta{"m1", 2, "lo"}));
  EXPECT_EQ(read_ok<ChatLiveEvent>(R"({"type":"error","text":"boom"})"),
            ChatLiveEvent(ChatLiveEvent::Error{"boom"}));

  const auto event = read_ok<ChatLiveEvent>(event_with(kMessage));
  // The assertion has to come before std::get, which would throw on another alternative. `message`
  // is a reference into `event`, so `event` must stay alive while it is used.
  ASSERT_TRUE(std::holds_alternative<ChatLiveEvent::Message>(event));
  const ChatMessage& message = std::get<ChatLiveEvent::Message>(event).message;
  EXPECT_EQ(message.id, "m1");
  EXPECT_EQ(message.role, ChatRole::Assistant);
  EXPECT_EQ(message.created_at, -5);
  EXPECT_TRUE(message.parts.empty());
  EXPECT_EQ(message.turn, 0u);
  EXPECT_FALSE(message.done);
  EXPECT_FALSE(message.usage || message.cost_usd || message.error);
}

TEST(ChatLiveEvents, Errors) {
  // In the array form the tag is not counted: `["delta","m1",2]` has three elements, but the error
  // says length 2 because only the variant's own members are numbered. Tag names are matched by
  // case, so `Message` is unknown. The cases with `part` set to 1.5 put the tag first and last to
  // show that holding members back does not change the error text.
  const ErrorCase cases[] = {
      {R"(["delta","m1",2])",
       "invalid length 2, expected struct variant ChatLiveEvent::Delta with 3 elements"},
      // The position of a part takes whole non-negative numbers only, and is named a size.
      {R"({"type":"delta","messageId":"m","part":-1,"text":""})",
       "invalid value: integer `-1`, expected usize"},
      {R"({"type":"delta","messageId":"m","part":1.5,"text":""})",
       "invalid type: floating point `1.5`, expected usize"},
      {R"({"part":1.5,"text":"","messageId":"m","type":"delta"})",
       "invalid type: floating point `1.5`, expected usize"},
      {R"(["delta","m",-1,""])", "invalid value: integer `-1`, expected usize"},
      {R"({"type":"delta","messageId":"m"})", "missing field `part`"},
      {R"({"type":"error"})", "missing field `text`"},
      {R"({"type":"Message"})", "unknown variant `Message`, expected one of `message`, `delta`, `error`"},
      {R"({"type":"progress"})", "unknown variant `progress`, expected one of `message`, `delta`, `error`"},
      {R"({"text":"x"})", "missing field `type`"},
      {R"({"type":"error","type":"error","text":"x"})", "duplicate field `type`"},
      {R"([])", "missing field `type`"},
      {R"("message")", "invalid type: string \"message\", expected internally tagged enum ChatLiveEvent"},
      {R"({"type":"error","text":"a"} {"type":"error","text":"b"})", "trailing characters"},
      {R"({"type":"message","message":null})", "invalid type: null, expected struct ChatMessage"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error<ChatLiveEvent>(c.input), c.error) << c.input;
  // Spaces, tabs and line ends may follow the value; a second value, as in the case above, may
  // not.
  EXPECT_EQ(read_ok<ChatLiveEvent>("{\"type\":\"error\",\"text\":\"a\"} \r\n\t"),
            ChatLiveEvent(ChatLiveEvent::Error{"a"}));
}

// The message of a live event is read from buffered members; the chat history reads messages
// straight from the text. Both follow one table.
TEST(ChatMessages, MembersAlikeInEventsAndHistory) {
  // Null is fine for the optional members `usage`, `costUsd` and `error`, but not for `turn`,
  // `done` and `parts`, which only have defaults for being absent. The last two cases repeat a
  // member of the base message with a value that would itself be refused; the duplicate is
  // reported instead, so the key is checked before its value is read.
  const ErrorCase cases[] = {
      {R"("usage":null,"costUsd":null,"error":null)", ""},
      {R"("model":"m")", ""},
      {R"("usage":{})", ""},
      {R"("turn":null)", "invalid type: null, expected u64"},
      {R"("done":null)", "invalid type: null, expected a boolean"},
      {R"("parts":null)", "invalid type: null, expected a sequence"},
      {R"("seq":3.0,"x":0)", "duplicate field `seq`"},
      {R"("role":"tool")", "duplicate field `role`"},
  };
  for (const auto& c : cases) {
    const std::string message = message_with(c.input);
    EXPECT_EQ(read_error<ChatLiveEvent>(event_with(message)), c.error) << c.input;
    EXPECT_EQ(read_error<ChatMessage>(message), c.error) << c.input;
  }

  // These replace the whole message instead of extending it. When both `id` and `seq` are absent,
  // `id` is the one reported. The array of four stops at length 5, not 4: `parts` at position 4
  // takes its default, and `createdAt` at position 5 is the first element that cannot be left out.
  const ErrorCase whole[] = {
      {R"({"id":"m","conversationId":"c","seq":3.0,"role":"user","createdAt":1})",
       "invalid type: floating point `3.0`, expected u64"},
      {R"({"id":"m","conversationId":"c","seq":-1,"role":"user","createdAt":1})",
       "invalid value: integer `-1`, expected u64"},
      {R"({"id":"m","conversationId":"c","seq":1,"role":"user","createdAt":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"id":"m","conversationId":"c","seq":1,"role":"tool","createdAt":1})",
       "unknown variant `tool`, expected one of `user`, `assistant`, `system`"},
      {R"({"conversationId":"c","role":"user","createdAt":1})", "missing field `id`"},
      {R"({"id":"m","conversationId":"c","seq":1,"role":"user"})", "missing field `createdAt`"},
      {R"(["m1","c1",3,"user"])", "invalid length 5, expected struct ChatMessage with 11 elements"},
      {R"([])", "invalid length 0, expected struct ChatMessage with 11 elements"},
  };
  for (const auto& c : whole) {
    EXPECT_EQ(read_error<ChatLiveEvent>(event_with(c.input)), c.error) << c.input;
    EXPECT_EQ(read_error<ChatMessage>(c.input), c.error) << c.input;
  }

  // An unknown member inside `usage` is skipped, and the whole number 2 is accepted for the
  // floating point cost, whereas `seq` refuses 3.0 above.
  const auto message = read_ok<ChatMessage>(
      message_with(R"("costUsd":2,"usage":{"inputTokens":10,"zz":1},"turn":4,"done":true)"));
  EXPECT_EQ(message.cost_usd, 2.0);
  EXPECT_EQ(message.usage, (ChatUsage{10, std::nullopt, std::nullopt, std::nullopt}));
  EXPECT_EQ(message.turn, 4u);
  EXPECT_TRUE(message.done);
  EXPECT_EQ(read_ok<ChatMessage>(R"(["m1","c1",3,"user",[],1])").created_at, 1);
  // The optional counts of a usage may all be left out of the array form too, unlike the optional
  // first member of some other records.
  EXPECT_EQ(read_ok<ChatUsage>("[]"), ChatUsage{});
}

TEST(ChatParts, Variants) {
  const auto tool = read_ok<ChatPart>(R"({"kind":"tool","id":"t","tool":"bash","status":"ok"})");
  // The expected value shows the member order used by the array form: id, tool, input, summary,
  // status, output. An absent input becomes a JSON null, an absent summary an empty text and an
  // absent output no value.
  EXPECT_EQ(tool, ChatPart(ChatPart::Tool{"t", "bash", json::Value(), "", "ok", std::nullopt}));
  EXPECT_EQ(read_ok<ChatPart>(
                R"({"kind":"tool","id":"t","tool":"bash","status":"ok","input":null,"output":null})"),
            tool);
  const auto with_input = read_ok<ChatPart>(
      R"({"kind":"tool","id":"t","tool":"bash","status":"ok","input":{"z":1,"command":"ls"}})");
  const json::Value& input = std::get<ChatPart::Tool>(with_input).input;
  ASSERT_TRUE(input.is_object());
  // The first member must be `z`, as written, and not `command`, so an input of free form keeps
  // the order of its keys.
  EXPECT_EQ(input.as_object().members()[0].key, "z");
  EXPECT_EQ(read_ok<ChatPart>(R"(["notice","warn","careful"])"),
            ChatPart(ChatPart::Notice{"warn", "careful"}));

  const auto question = read_ok<ChatPart>(R"({"kind":"question","id":"q","status":"pending"})");
  EXPECT_EQ(question, ChatPart(ChatPart::Question{"q", {}, "pending", std::nullopt}));
  EXPECT_EQ(read_ok<ChatPart>(R"({"kind":"question","id":"q","status":"p","answers":null})"),
            ChatPart(ChatPart::Question{"q", {}, "p", std::nullopt}));
  // An empty array of answers is kept as a value and is not the same as null or absent answers,
  // which both leave the optional empty.
  EXPECT_EQ(read_ok<ChatPart>(R"({"kind":"question","id":"q","status":"p","answers":[]})"),
            ChatPart(ChatPart::Question{"q", {}, "p", json::Value(json::Array{})}));

  const auto attachment = read_ok<ChatPart>(
      R"({"kind":"attachment","attachment":{"kind":"image","path":"/a.png","name":"a"}})");
  EXPECT_EQ(attachment, ChatPart(ChatPart::Attachment{{"image", "/a.png", "a"}}));
}

TEST(ChatParts, Errors) {
  // A null `summary` is refused although `output` may be null, because the summary is a plain
  // string with a default. `["tool","t","b"]` fails at length 4: input and summary at positions 2
  // and 3 have defaults, status at 4 does not. The variant with a single member words its surplus
  // error differently, as "expected 1 element in sequence".
  const ErrorCase cases[] = {
      {R"({"kind":"question","id":"q","status":"p","questions":null})",
       "invalid type: null, expected a sequence"},
      {R"({"kind":"tool","id":"t","tool":"b","status":"s","summary":null})",
       "invalid type: null, expected a string"},
      {R"({"kind":"permission","id":"p","tool":"b"})", "missing field `status`"},
      {R"({"kind":"tool","tool":"b"})", "missing field `id`"},
      {R"({"kind":"Text","text":"x"})",
       "unknown variant `Text`, expected one of `text`, `thinking`, `tool`, `attachment`, "
       "`permission`, `question`, `notice`"},
      {R"({"kind":2,"id":"t","tool":"b","status":"s"})",
       "invalid type: integer `2`, expected variant identifier"},
      {R"(["tool","t","b"])", "invalid length 4, expected struct variant ChatPart::Tool with 6 elements"},
      {R"(["text"])", "invalid length 0, expected struct variant ChatPart::Text with 1 element"},
      {R"(["text","a","b"])", "invalid length 2, expected 1 element in sequence"},
      {R"(7)", "invalid type: integer `7`, expected internally tagged enum ChatPart"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error<ChatPart>(c.input), c.error) << c.input;
}

// Inside a live event a part is read from buffered members, where a tag may be an index.
TEST(ChatParts, BufferedTagMayBeAnIndex) {
  // Indexes count from 0 in the order of the variant list: text 0, thinking 1, tool 2. With seven
  // variants, 7 is the first index out of range. The same numeric tag read straight from text is
  // an error, as the case with `"kind":2` in the test above shows.
  const auto event = read_ok<ChatLiveEvent>(
      event_with(message_with(R"("parts":[{"kind":2,"id":"t","tool":"b","status":"s"},["text","hi"]])")));
  const auto& parts = std::get<ChatLiveEvent::Message>(event).message.parts;
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<ChatPart::Tool>(parts[0]));
  EXPECT_EQ(parts[1], ChatPart(ChatPart::Text{"hi"}));
  EXPECT_EQ(read_error<ChatLiveEvent>(event_with(message_with(R"("parts":[{"kind":7}])"))),
            "invalid value: integer `7`, expected variant index 0 <= i < 7");
}

TEST(ChatQuestions, MembersAndDefaults) {
  // Object and array forms are mixed freely here: the second question is an array whose options
  // are one object and one array. The first question gives only its text, so the header, the
  // options and the multiple choice flag come from defaults.
  const auto part = read_ok<ChatPart>(
      R"({"kind":"question","id":"q","status":"pending","questions":[
           {"question":"Which?"},
           ["Pick", "H", [{"label":"a"}, ["b","second"]], true]]})");
  const auto& questions = std::get<ChatPart::Question>(part).questions;
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0], (ChatQuestion{"Which?", "", {}, false}));
  EXPECT_EQ(questions[1], (ChatQuestion{"Pick", "H", {{"a", ""}, {"b", "second"}}, true}));

  const ErrorCase cases[] = {
      {R"({"question":"q","multiSelect":null})", "invalid type: null, expected a boolean"},
      {R"({"question":"q","multiSelect":1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"question":"q","options":null})", "invalid type: null, expected a sequence"},
      {R"({"question":"q","options":[{"description":"d"}]})", "missing field `label`"},
      {R"([])", "invalid length 0, expected struct ChatQuestion with 4 elements"},
      {R"(3)", "invalid type: integer `3`, expected struct ChatQuestion"},
  };
  for (const auto& c : cases) {
    // Each input becomes the only element of an otherwise valid question part, so the error can
    // only come from the question itself. The text reaches the caller unchanged, with nothing
    // added about the part around it.
    const std::string json =
        R"({"kind":"question","id":"q","status":"p","questions":[)" + std::string(c.input) + "]}";
    EXPECT_EQ(read_error<ChatPart>(json), c.error) << c.input;
  }
  EXPECT_EQ(read_error<ChatAttachment>(R"({"kind":"k","name":"n"})"), "missing field `path`");
  EXPECT_EQ(read_error<ChatAttachment>(R"(["k","p"])"),
            "invalid length 2, expected struct ChatAttachment with 3 elements");
  EXPECT_EQ(read_error<ChatAttachment>(R"("a.png")"),
            "invalid type: string \"a.png\", expected struct ChatAttachment");
  EXPECT_EQ(read_ok<AttentionKind>(R"("question")"), AttentionKind::Question);
  // With only two names to list, the error joins them with "or"; the longer lists above use "one
  // of".
  EXPECT_EQ(read_error<AttentionKind>(R"("Question")"),
            "unknown variant `Question`, expected `permission` or `question`");
}

TEST(ChatHistories, EmptyAndWhole) {
  // Every member of a history has a default, so an empty object and an empty array both give the
  // default record.
  EXPECT_EQ(read_ok<ChatHistory>("{}"), ChatHistory{});
  EXPECT_EQ(read_ok<ChatHistory>("[]"), ChatHistory{});
  EXPECT_EQ(read_error<ChatHistory>(R"({"messages":null})"), "invalid type: null, expected a sequence");
  // The single message comes from the base text, and the two modes use the object and the array
  // form. A mode needs only its id; the two texts after it default to empty.
  const auto history =
      read_ok<ChatHistory>(R"({"messages":[)" + std::string(kMessage) +
                             R"(],"seq":9,"pending":["next"],"running":true,"permissionMode":null,
          "modes":[{"id":"plan"},["auto","Auto","Runs everything"]]})");
  EXPECT_EQ(history.messages.size(), 1u);
  EXPECT_EQ(history.seq, 9u);
  EXPECT_TRUE(history.running);
  EXPECT_FALSE(history.permission_mode);
  EXPECT_EQ(history.modes,
            (std::vector<ChatPermissionModeOption>{{"plan", "", ""}, {"auto", "Auto", "Runs everything"}}));
  // One message that does not read fails the whole history.
  EXPECT_EQ(read_error<ChatHistory>(R"({"messages":[)" + std::string(kMessage) +
                                    R"(,{"id":"m2","conversationId":"c","seq":1,"createdAt":1}]})"),
            "missing field `role`");
}

}  // namespace
