/*
 * Checks the JSON reader and writer on small records: what a text reads as, which error it gives
 * and at which column, and how the value is written back. Input takes two paths, straight from
 * text, or through json::parse into a generic value that is then read as the record. The second
 * path knows no position, so its errors lack the "at line" tail. Error texts are compared word for
 * word, so a reworded message or a shifted column fails here. The tests share one helper and no
 * state, and can run in any order.
 */
#include <string>

#include <gtest/gtest.h>

#include "records.hpp"

namespace {

using namespace jt;

// Gives "ok" when the read succeeds, so a text that is wrongly accepted shows up as a plain string
// mismatch instead of an access to an error that isn't there.
template <typename T>
std::string shapes_text_error(std::string_view text) {
  auto r = json::read<T>(text);
  return r ? "ok" : r.error().text();
}

TEST(JsonShapes, UntaggedChoiceTriesEachAlternativeInOrder) {
  EXPECT_EQ(std::get<std::uint8_t>(json::read<LogColor>("255").value()), 255);
  EXPECT_EQ(std::get<std::uint8_t>(json::read<LogColor>("0").value()), 0);
  // A quoted number stays a string: "31" must not be turned into the integer 31.
  for (const char* text : {R"("31")", R"("red")", R"("")"}) {
    EXPECT_TRUE(std::holds_alternative<std::string>(json::read<LogColor>(text).value())) << text;
  }
  // 256 and -1 fall outside eight unsigned bits, and 1e2 is refused although it equals 100,
  // because its exponent makes it a float. None of these is a string either, so both alternatives
  // fail.
  for (const char* text : {"256", "-1", "2.5", "1e2", "true", "[1]"}) {
    const auto t = shapes_text_error<LogColor>(text);
    // Cuts off the position, which differs with the length of each text.
    EXPECT_EQ(t.substr(0, t.find(" at line")), "data did not match any variant of untagged enum CheckLogColor")
        << text;
    auto v = json::read<LogColor>(json::parse(text).value());
    ASSERT_FALSE(v);
    EXPECT_EQ(v.error().text(), "data did not match any variant of untagged enum CheckLogColor");
  }
  // The held alternative is written bare, with nothing to say which one it was.
  EXPECT_EQ(json::write_compact(LogColor(std::string("red"))), R"("red")");
  EXPECT_EQ(json::write_compact(LogColor(std::uint8_t{7})), "7");
}

TEST(JsonShapes, FlattenedRecordTakesTheOtherKeys) {
  auto r = json::read<Detail>(
      R"({"comments": ["c"], "id": "i", "x": [1], "title": "t", "due": null})");
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(r->entry.id, "i");
  EXPECT_EQ(r->entry.title, "t");
  EXPECT_EQ(r->comments, std::vector<std::string>{"c"});
  // Two levels of optional keep null apart from a missing key: here the outer one is filled by the
  // null and the inner one is empty.
  ASSERT_TRUE(r->due.has_value());
  EXPECT_FALSE(r->due->has_value());
  // The entry's fields come first, at the same level as the record's own. The unknown key "x" is
  // dropped, and parentId is written as null although the input had none.
  EXPECT_EQ(json::write_compact(*r),
            R"({"id":"i","title":"t","parentId":null,"comments":["c"],"due":null})");

  EXPECT_EQ(shapes_text_error<Detail>(R"({"id": "i"})"), "missing field `title` at line 1 column 11");
  // Column 36 is the closing brace, not the second "id" at 27 to 30: the repeat is reported only
  // once the whole object has been read.
  EXPECT_EQ(shapes_text_error<Detail>(R"({"id": "i", "title": "t", "id": "j"})"),
            "duplicate field `id` at line 1 column 36");
  // Column 0 means the wrong type is refused before the opening bracket is consumed.
  EXPECT_EQ(shapes_text_error<Detail>(R"(["i", "t"])"),
            "invalid type: sequence, expected struct Detail at line 1 column 0");
  auto v = json::read<Detail>(json::parse(R"({"id": "i", "title": "t", "due": "d"})").value());
  ASSERT_TRUE(v);
  EXPECT_EQ(**v->due, "d");
  // A missing due is left out again on writing, while missing comments read as an empty list and
  // are written as [].
  auto absent = json::read<Detail>(R"({"id": "i", "title": "t"})");
  EXPECT_FALSE(absent->due.has_value());
  EXPECT_EQ(json::write_compact(*absent), R"({"id":"i","title":"t","parentId":null,"comments":[]})");
}

TEST(JsonShapes, SyntaxFailures) {
  struct Case {
    std::string_view text;
    std::string error;
  };
  // Columns count bytes from 1 and name the last byte read. At the end of input that is the final
  // byte, so "[1" gives column 2. Bad UTF-8 is reported at the closing quote: "\xff" between
  // quotes gives 3, not 2.
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"  \n ", "EOF while parsing a value at line 2 column 1"},
      {"{} {}", "trailing characters at line 1 column 4"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {R"({"a":1,})", "trailing comma at line 1 column 8"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {R"({"a":1 "b":2})", "expected `,` or `}` at line 1 column 8"},
      {R"({"a" 1})", "expected `:` at line 1 column 6"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"[1", "EOF while parsing a list at line 1 column 2"},
      {R"({"a":1)", "EOF while parsing an object at line 1 column 6"},
      {R"("abc)", "EOF while parsing a string at line 1 column 4"},
      {"tru", "EOF while parsing a value at line 1 column 3"},
      {"trux", "expected ident at line 1 column 4"},
      {"True", "expected value at line 1 column 1"},
      {"'a'", "expected value at line 1 column 1"},
      {"[1] // c", "trailing characters at line 1 column 5"},
      {"01", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.e3", "invalid number at line 1 column 3"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"-a", "invalid number at line 1 column 2"},
      {"1e", "EOF while parsing a value at line 1 column 2"},
      {"1e+x", "invalid number at line 1 column 4"},
      {"1e400", "number out of range at line 1 column 5"},
      {R"("\x")", "invalid escape at line 1 column 3"},
      {R"("\u12")", "EOF while parsing a string at line 1 column 6"},
      {R"("\u12G4")", "invalid escape at line 1 column 7"},
      {R"("\uDC00")", "lone trailing surrogate in hex escape at line 1 column 7"},
      {R"("\uD800x")", "unexpected end of hex escape at line 1 column 8"},
      {R"("\uD800\u0041")", "lone leading surrogate in hex escape at line 1 column 13"},
      {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"\xff\"", "invalid unicode code point at line 1 column 3"},
      {"\"\xc3\x28\"", "invalid unicode code point at line 1 column 4"},
      {"\"\xed\xa0\x80\"", "invalid unicode code point at line 1 column 5"},
  };
  for (const auto& c : cases) {
    auto r = json::parse(c.text);
    // Must stop the test here, since asking a successful result for its error is undefined.
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error().text(), c.error) << c.text;
  }
}

TEST(JsonShapes, StringsAndValues) {
  auto v = json::parse(R"(["a\"\\\/\b\f\n\r\t", "\u00e9\uD83D\uDE00", "\u0000", 18446744073709551615, -9223372036854775808, 1.5, -0])");
  ASSERT_TRUE(v) << v.error().text();
  const auto& a = v->as_array();
  EXPECT_EQ(a[0].as_string(), "a\"\\/\b\f\n\r\t");
  // The pair D83D DE00 joins into the single code point U+1F600, four bytes in UTF-8, after the
  // two bytes of U+00E9.
  EXPECT_EQ(a[1].as_string(), "\xc3\xa9\xf0\x9f\x98\x80");
  // Built by count, because a plain "\0" literal would convert to an empty string.
  EXPECT_EQ(a[2].as_string(), std::string(1, '\0'));
  EXPECT_EQ(a[3].kind(), json::Value::Kind::Unsigned);
  EXPECT_EQ(a[4].kind(), json::Value::Kind::Signed);
  EXPECT_EQ(a[5].kind(), json::Value::Kind::Float);
  // An integer has no negative zero, so -0 becomes a float to keep its sign.
  EXPECT_EQ(a[6].kind(), json::Value::Kind::Float);
  EXPECT_EQ(shapes_text_error<Checkout>("{\"spaceId\": \"\xff\", \"name\": \"n\"}"),
            "invalid unicode code point at line 1 column 15");
  // The found text of a string escapes what a log line must not hold.
  EXPECT_EQ(shapes_text_error<std::uint32_t>(R"("a\"b\n")"),
            R"(invalid type: string "a\"b\n", expected u32 at line 1 column 8)");
}

TEST(JsonShapes, CopiesAreDeep) {
  auto layout = json::read<PaneLayout>(
      R"({"kind": "split", "direction": "down", "first": ["pane", "a"], "second": ["pane", "b"]})");
  ASSERT_TRUE(layout);
  PaneLayout copy = *layout;
  // Changes the original after the copy was made. Had the two shared the child behind the pointer,
  // the copy would now read "changed".
  std::get<Pane>(*std::get<Split>(*layout).first).pane_id = "changed";
  EXPECT_EQ(std::get<Pane>(*std::get<Split>(copy).first).pane_id, "a");
}

}  // namespace

namespace {

TEST(JsonShapes, TypesWithReadersOfTheirOwn) {
  // An unknown mode doesn't fail the read: "default" gives Dark, while an array or null falls back
  // to System.
  EXPECT_EQ(jt::ThemeMode::Dark, json::read<jt::Theme>(R"({"mode": "default"})")->mode);
  EXPECT_EQ(jt::ThemeMode::System, json::read<jt::Theme>(R"({"mode": ["x"]})")->mode);
  EXPECT_EQ(jt::ThemeMode::System, json::read<jt::Theme>(R"({"mode": null})")->mode);
  auto ok = json::read<jt::Theme>(R"({"mode": "light", "evens": [2, 4]})");
  ASSERT_TRUE(ok);
  EXPECT_EQ(json::write_compact(*ok), R"({"mode":"light","evens":[2,4]})");
  auto bad = json::read<jt::Theme>(R"({"evens": [2, 3]})");
  ASSERT_FALSE(bad);
  // Column 15 is the 3 itself, so the custom check fails at the offending element, not at the end
  // of the list.
  EXPECT_EQ(bad.error().text(), "expected an even number at line 1 column 15");
  auto from_value = json::read<jt::Theme>(json::parse(R"({"evens": [2, 3]})").value());
  EXPECT_EQ(from_value.error().text(), "expected an even number");
  // Still the strict reader underneath: the value must be well-formed.
  EXPECT_EQ(json::read<jt::Theme>(R"({"mode": tru})").error().text(),
            "expected ident at line 1 column 13");
}

}  // namespace
