/*
 * Feeds small JSON inputs to the answer records and compares either the record read or the exact
 * error text. Each record is accepted as an object with named members or as an array in member
 * order, and the cases pin where the two forms differ: which members may be left out, where null
 * is allowed, and how lengths are reported. The last two tests cover read_answer, which carries
 * the same texts inside its error, and copy_value, which copies a JSON tree.
 */
#include "records/answers.hpp"

#include <cmath>
#include <limits>

#include "records/entry.hpp"
#include "read_support.hpp"

namespace {

using namespace records;
using records_test::ErrorCase;
using records_test::value_error;
using records_test::value_read;

TEST(AnswerRecords, CreatedFromBothForms) {
  EXPECT_EQ(value_read<Created>(R"({"id":"s1","other":[1,{"a":null}]})").id, "s1");
  EXPECT_EQ(value_read<Created>(R"(["s1"])").id, "s1");
  // The two length errors differ on purpose: too few elements names the struct and its full size,
  // while too many only asks for fewer.
  const ErrorCase cases[] = {
      {R"([])", "invalid length 0, expected struct Created with 1 element"},
      {R"(["a","b"])", "invalid length 2, expected fewer elements in array"},
      {R"("s1")", "invalid type: string \"s1\", expected struct Created"},
      {R"({})", "missing field `id`"},
      {R"({"id":null})", "invalid type: null, expected a string"},
  };
  for (const auto& c : cases) EXPECT_EQ(value_error<Created>(c.input), c.error) << c.input;
  // Read from text, a repeated key is still seen.
  EXPECT_EQ(records_test::read_error<Created>(R"({"id":"a","id":"b"})"), "duplicate field `id`");
}

TEST(AnswerRecords, PairingOfferShapes) {
  // The length in a short array's error is the position of the first required element that is
  // absent: `["c"]` stops at position 1, the link, although the message still counts all 3
  // members.
  const ErrorCase cases[] = {
      {R"(null)", "invalid type: null, expected struct PairingOffer"},
      {R"("code")", "invalid type: string \"code\", expected struct PairingOffer"},
      {R"([])", "invalid length 0, expected struct PairingOffer with 3 elements"},
      {R"(["c"])", "invalid length 1, expected struct PairingOffer with 3 elements"},
      {R"(["c","l",[],"x"])", "invalid length 4, expected fewer elements in array"},
      {R"({"link":"l"})", "missing field `code`"},
      {R"({"code":"c","link":"l","urls":null})", "invalid type: null, expected a sequence"},
      {R"({"code":"c","link":"l","urls":{}})", "invalid type: map, expected a sequence"},
      {R"({"code":"c","link":"l","urls":[1]})", "invalid type: integer `1`, expected a string"},
  };
  for (const auto& c : cases) EXPECT_EQ(value_error<PairingOffer>(c.input), c.error) << c.input;

  // Only `urls` has a default, so two elements are enough here, while the explicit null above is
  // refused: the default covers an absent member, not a null one.
  EXPECT_EQ(value_read<PairingOffer>(R"(["c","l"])"), (PairingOffer{"c", "l", {}}));
  EXPECT_EQ(value_read<PairingOffer>(R"({"code":"c","zz":true,"link":"l","urls":["u"]})"),
            (PairingOffer{"c", "l", {"u"}}));
}

TEST(AnswerRecords, RefreshedPullRequestsOptionalMembers) {
  EXPECT_EQ(value_read<RefreshedPullRequests>("{}"), RefreshedPullRequests{});
  // An optional member without a default must still hold its place in the array form.
  EXPECT_EQ(value_read<RefreshedPullRequests>("[null]"), RefreshedPullRequests{});
  // Both members may be absent from an object, but the first must be present in an array, if only
  // as null. The second may be left off the end.
  EXPECT_EQ(value_read<RefreshedPullRequests>(R"(["gone",-5])"), (RefreshedPullRequests{"gone", -5}));
  EXPECT_EQ(value_error<RefreshedPullRequests>("[]"),
            "invalid length 0, expected struct RefreshedPullRequests with 2 elements");
  EXPECT_EQ(value_error<RefreshedPullRequests>(R"({"refreshedAt":1.5})"),
            "invalid type: floating point `1.5`, expected i64");
  // 9223372036854775808 is 2^63, one more than an i64 holds. It is still an integer, so the error
  // speaks of the value, where 1.5 above is refused for its type.
  EXPECT_EQ(value_error<RefreshedPullRequests>(R"({"refreshedAt":9223372036854775808})"),
            "invalid value: integer `9223372036854775808`, expected i64");
}

TEST(AnswerRecords, EveryMemberDefaulted) {
  for (std::string_view json : {"[]", "{}"}) {
    EXPECT_EQ(value_read<TerminalPathHit>(json), TerminalPathHit{}) << json;
    EXPECT_EQ(value_read<FileSaveResult>(json), FileSaveResult{}) << json;
  }
  EXPECT_EQ(value_read<FileSaveResult>("[12]"), (FileSaveResult{12.0, 0.0}));
  // Five of the seven elements are given; the last two fall back to false and 0. The null in
  // fourth place fills an optional member.
  EXPECT_EQ(value_read<TerminalPathHit>(R"(["src/a.rs:3","src/a.rs","file",null,true])"),
            (TerminalPathHit{"src/a.rs:3", "src/a.rs", "file", std::nullopt, true, false, 0}));
  EXPECT_EQ(value_error<TerminalPathHit>(R"({"openable":null})"), "invalid type: null, expected a boolean");
  EXPECT_EQ(value_error<FileSaveResult>("[1,2,3]"), "invalid length 3, expected fewer elements in array");
}

TEST(AnswerRecords, NumbersOfDiagramsAndRunners) {
  const auto diagram = value_read<RenderedDiagram>(R"({"svg":"<svg/>","width":640,"height":0.1})");
  EXPECT_EQ(diagram.width, 640.0f);
  // The expected value is the float literal, not the double 0.1, because the member is stored as a
  // float and the two do not compare equal.
  EXPECT_EQ(diagram.height, 0.1f);
  EXPECT_EQ(value_error<RenderedDiagram>(R"({"svg":"","width":1,"height":"2"})"),
            "invalid type: string \"2\", expected f32");
  EXPECT_EQ(value_error<AddedRunner>(R"({"name":"r","warnings":[7]})"),
            "invalid type: integer `7`, expected a string");
  EXPECT_EQ(value_read<AgentResumed>(R"(["c","t","s"])"), (AgentResumed{"c", "t", "s"}));
}

TEST(AnswerRecords, ReadAnswerWrapsTheErrorText) {
  auto failed = read_answer<Created>(json::Value(json::Array{}));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "invalid length 0, expected struct Created with 1 element");
  auto from_text = read_answer<Created>(std::string_view("{\n}"));
  ASSERT_FALSE(from_text);
  EXPECT_EQ(from_text.error().message(), "missing field `id` at line 2 column 1");
}

TEST(CopyValue, DeepCopyDropsNonFiniteFloats) {
  json::Object object;
  // The keys go in out of alphabetical order so that the checks by index below also prove that the
  // copy keeps insertion order.
  object.insert("b", 1.5);
  object.insert("a", std::numeric_limits<double>::infinity());
  object.insert("c", json::Array{json::Value(std::nan("")), json::Value("x")});
  const json::Value original(std::move(object));

  const json::Value copy = json_value::copy_value(original);
  ASSERT_TRUE(copy.is_object());
  const auto& members = copy.as_object().members();
  ASSERT_EQ(members.size(), 3u);
  EXPECT_EQ(members[0].key, "b");
  EXPECT_EQ(members[0].value, json::Value(1.5));
  EXPECT_EQ(members[1].key, "a");
  EXPECT_TRUE(members[1].value.is_null());
  EXPECT_TRUE(members[2].value.as_array()[0].is_null());
  EXPECT_EQ(members[2].value.as_array()[1], json::Value("x"));
  // This compares the addresses of the characters, not the text: the copied string must have
  // storage of its own.
  EXPECT_NE(members[2].value.as_array()[1].as_string().data(), original.find("c")->as_array()[1].as_string().data());
}

}  // namespace
