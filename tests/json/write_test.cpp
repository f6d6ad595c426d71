/*
 * Checks the exact text a JSON writer produces by comparing it with literal expected strings, so a
 * change in number form, escaping, key order or whitespace fails a test. It moves from bare
 * numbers and strings to records, then generic values, then documents built call by call, and ends
 * with a table that runs many member types through both styles. The two local record types get
 * their keys and their read and write rules from the description specialisations, which must come
 * before the tests that read or write those types.
 */
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include "records.hpp"

namespace {

using namespace jt;

std::string f32_text(float f) {
  std::string out;
  json::write_f32(out, f);
  return out;
}

std::string f64_text(double d) {
  std::string out;
  json::write_f64(out, d);
  return out;
}

TEST(JsonWrite, FloatForm) {
  // The rows sit on both sides of the switch to an exponent: 1e12f is written out in full and
  // 1e13f is not, 0.000001f stays plain and 1e-7f does not. Whole numbers keep ".0", negative zero
  // keeps its sign, and NaN and infinity become null because JSON has no form for them.
  const std::pair<float, const char*> f32_cases[] = {
      {240.0f, "240.0"},     {0.5f, "0.5"},          {1e13f, "1e+13"},
      {9999999.0f, "9999999.0"}, {1e-7f, "1e-7"},    {0.000001f, "0.000001"},
      {-0.0f, "-0.0"},       {0.0f, "0.0"},          {1e12f, "1000000000000.0"},
      {12.5f, "12.5"},       {0.1f, "0.1"},          {2.5e-10f, "2.5e-10"},
      {std::numeric_limits<float>::quiet_NaN(), "null"},
      {std::numeric_limits<float>::infinity(), "null"},
  };
  for (const auto& [f, text] : f32_cases) EXPECT_EQ(f32_text(f), text) << text;
  // The limits differ from the float ones: 1e15 is still written in full and 1e16 is not, and
  // 0.000001, plain as a float, is 1e-6 here.
  const std::pair<double, const char*> f64_cases[] = {
      {1e16, "1e+16"},     {1e15, "1000000000000000.0"}, {1.5e20, "1.5e+20"},
      {0.00001, "0.00001"}, {0.000001, "1e-6"},          {-2.0, "-2.0"},
      {0.1, "0.1"},        {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& [d, text] : f64_cases) EXPECT_EQ(f64_text(d), text) << text;
}

TEST(JsonWrite, QuotedStrings) {
  std::string out;
  json_writer::write_quoted_string(out, "a\tb\"c\\d\x1b\x7f\xc3\xa9\xf0\x9f\x98\x80\n\x01");
  EXPECT_EQ(out, "\"a\\tb\\\"c\\\\d\\u001b\x7f\xc3\xa9\xf0\x9f\x98\x80\\n\\u0001\"");
}

struct Doc {
  std::vector<std::string> empty;
  std::vector<std::string> one;
  std::map<std::string, std::pair<float, float>> sizes;
  // This and the next optional both stay unset in the tests; only their descriptions differ, so
  // one is written as null and the other has no key at all.
  std::optional<std::string> none;
  std::optional<std::string> left_out;
  std::map<std::string, bool> flags;
};

// A file that renamed a key: the older key is still read, only the newer one written.
struct Renamed {
  std::optional<std::string> scope;
  bool old_scope = false;
  bool last = false;
};

}  // namespace

// A specialisation has to stand in a namespace that encloses the template's own, so the unnamed
// namespace is closed here and reopened afterwards. The order of the entries is the order of the
// written keys and also the positions in the array form.
template <>
inline constexpr auto json::description<Renamed> =
    json::record("Renamed", json::defaulted("scope", &Renamed::scope),
                 json::defaulted("old_scope", &Renamed::old_scope).read_only(),
                 json::defaulted("last", &Renamed::last));

template <>
inline constexpr auto json::description<Doc> = json::record(
    "Doc", json::defaulted("empty", &Doc::empty), json::defaulted("one", &Doc::one),
    json::defaulted("sizes", &Doc::sizes), json::optional("none", &Doc::none),
    json::optional("left_out", &Doc::left_out).omit_none(), json::defaulted("flags", &Doc::flags));

namespace {

TEST(JsonWrite, IndentedForm) {
  Doc doc;
  doc.one = {"x"};
  doc.sizes["b"] = {1.5f, 2.0f};
  // Inserted as b, a, B but written as B, a, b: std::map orders its keys by byte value, and
  // capitals come before small letters.
  doc.flags = {{"b", true}, {"a", false}, {"B", true}};
  EXPECT_EQ(json::write_indented(doc),
            "{\n"
            "  \"empty\": [],\n"
            "  \"one\": [\n"
            "    \"x\"\n"
            "  ],\n"
            "  \"sizes\": {\n"
            "    \"b\": [\n"
            "      1.5,\n"
            "      2.0\n"
            "    ]\n"
            "  },\n"
            "  \"none\": null,\n"
            "  \"flags\": {\n"
            "    \"B\": true,\n"
            "    \"a\": false,\n"
            "    \"b\": true\n"
            "  }\n"
            "}");
  EXPECT_EQ(json::write_compact(doc),
            R"({"empty":[],"one":["x"],"sizes":{"b":[1.5,2.0]},"none":null,"flags":{"B":true,"a":false,"b":true}})");
  // The floats 1.5 and 2.0 are exact in binary, so the round trip can be compared with plain
  // equality.
  auto back = json::read<Doc>(json::write_indented(doc));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->sizes, doc.sizes);
  // The first 17 characters are the opening brace with its newline (2) and the whole "empty" line
  // with its newline (15).
  EXPECT_EQ(json::write_indented(Doc{}).substr(0, 17), "{\n  \"empty\": [],\n");
}

TEST(JsonWrite, ReadOnlyMembersAreReadButNeverWritten) {
  // The input has no "scope", which a defaulted member allows; it stays unset and is written below
  // as null.
  auto read = json::read<Renamed>(R"({"old_scope": true, "last": true})");
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->old_scope);
  EXPECT_TRUE(read->last);
  EXPECT_EQ(json::write_compact(*read), R"({"scope":null,"last":true})");
  EXPECT_EQ(json::write_indented(*read), "{\n  \"scope\": null,\n  \"last\": true\n}");
  // The array form still holds the member in its place.
  auto again = json::read<Renamed>(R"([null, true, false])");
  // The second value must land in old_scope. If the array form skipped read-only members, true
  // would go to last and old_scope would stay false.
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->old_scope);
}

TEST(JsonWrite, GenericValuesKeepTheirOrderAndKinds) {
  // The key "z" comes twice: the later value wins but keeps the first one's place, so null is
  // written ahead of "a". 2.0 and -3 check that a fraction and an integer stay distinct.
  auto v = json::parse(R"({"z": 1, "a": [2.0, -3, 1e300, "s", {}, []], "z": null})");
  ASSERT_TRUE(v);
  EXPECT_EQ(json::write_compact(*v), R"({"z":null,"a":[2.0,-3,1e+300,"s",{},[]]})");
  EXPECT_EQ(json::write_indented(*v),
            "{\n  \"z\": null,\n  \"a\": [\n    2.0,\n    -3,\n    1e+300,\n    \"s\",\n    {},\n"
            "    []\n  ]\n}");
  json::Object body;
  body.insert("title", "t");
  body.insert("parentId", nullptr);
  // Inserting an existing key replaces its value in place, so "title" still comes before
  // "parentId".
  body.insert("title", "u");
  EXPECT_EQ(json::write_compact(json::Value(std::move(body))), R"({"title":"u","parentId":null})");
}

TEST(JsonWrite, HandBuiltDocuments) {
  json::Writer w(json::Writer::Style::Indented);
  w.begin_object();
  json::write_member(w, "version", std::uint32_t{2});
  // A key called on its own must be followed by one value, here the whole array. Commas, newlines
  // and indentation come from the writer, as no call here asks for them.
  w.key("saved");
  w.begin_array();
  w.string("a");
  w.begin_object();
  w.end_object();
  w.end_array();
  w.end_object();
  EXPECT_EQ(w.text(), "{\n  \"version\": 2,\n  \"saved\": [\n    \"a\",\n    {}\n  ]\n}");
}

// Each kind of member value has a writer of its own, picked by the member's type: whichever it
// is, the member is its key and its value written as every stored file has them, in both styles.
TEST(JsonWrite, EveryKindOfMemberIsItsKeyAndItsValue) {
  using Pairs = std::map<std::string, std::map<std::string, std::pair<float, float>>>;
  struct Case {
    const char* what;
    // Type erasure lets one table hold members of unrelated types.
    std::function<void(json::Writer&)> member;
    std::string compact;   // the object's inside
    std::string indented;  // the member's lines, at one level
  };
  // The deduced type of the argument picks the writer under test, which is why the rows spell out
  // types such as std::uint16_t or std::string. The value is captured by copy because the row's
  // temporaries are gone by the time the loop runs.
  const auto member = [](auto value) {
    return [value](json::Writer& w) { json::write_member(w, "k", value); };
  };
  // The hash set and hash map rows hold a single entry, so their text cannot depend on iteration
  // order. The u64 row is the type's largest value, which a detour through double would round.
  const Case cases[] = {
      {"text", member(std::string("a\"b\x1b")), R"("k":"a\"b\u001b")", R"("k": "a\"b\u001b")"},
      {"boolean", member(true), R"("k":true)", R"("k": true)"},
      {"u64", member(std::uint64_t{18446744073709551615u}), R"("k":18446744073709551615)",
       R"("k": 18446744073709551615)"},
      {"u32", member(std::uint32_t{7}), R"("k":7)", R"("k": 7)"},
      {"u16", member(std::uint16_t{65535}), R"("k":65535)", R"("k": 65535)"},
      {"i32", member(std::int32_t{-5}), R"("k":-5)", R"("k": -5)"},
      {"f32", member(1e13f), R"("k":1e+13)", R"("k": 1e+13)"},
      {"f32 not finite", member(std::numeric_limits<float>::quiet_NaN()), R"("k":null)",
       R"("k": null)"},
      {"optional text, none", member(std::optional<std::string>()), R"("k":null)", R"("k": null)"},
      {"optional text", member(std::optional<std::string>("x")), R"("k":"x")", R"("k": "x")"},
      {"optional boolean", member(std::optional<bool>(false)), R"("k":false)", R"("k": false)"},
      {"optional u32", member(std::optional<std::uint32_t>(3)), R"("k":3)", R"("k": 3)"},
      {"optional u16, none", member(std::optional<std::uint16_t>()), R"("k":null)",
       R"("k": null)"},
      {"optional f32", member(std::optional<float>(0.5f)), R"("k":0.5)", R"("k": 0.5)"},
      {"optional f32 not finite", member(std::optional<float>(INFINITY)), R"("k":null)",
       R"("k": null)"},
      {"list of texts", member(std::vector<std::string>{"a"}), R"("k":["a"])",
       "\"k\": [\n    \"a\"\n  ]"},
      {"ordered set", member(std::set<std::string>{"b", "a"}), R"("k":["a","b"])",
       "\"k\": [\n    \"a\",\n    \"b\"\n  ]"},
      {"hash set", member(std::unordered_set<std::string>{"only"}), R"("k":["only"])",
       "\"k\": [\n    \"only\"\n  ]"},
      {"text map", member(std::map<std::string, std::string>{{"b", "1"}, {"B", "2"}}),
       R"("k":{"B":"2","b":"1"})", "\"k\": {\n    \"B\": \"2\",\n    \"b\": \"1\"\n  }"},
      {"map of lists", member(std::map<std::string, std::vector<std::string>>{{"x", {}}}),
       R"("k":{"x":[]})", "\"k\": {\n    \"x\": []\n  }"},
      {"pair map", member(Pairs{{"s", {{"a", {1.5f, 2.0f}}}}}), R"("k":{"s":{"a":[1.5,2.0]}})",
       "\"k\": {\n    \"s\": {\n      \"a\": [\n        1.5,\n        2.0\n      ]\n    }\n  }"},
      {"nested pair map", member(std::map<std::string, Pairs>{{"n", {{"s", {}}}}}),
       R"("k":{"n":{"s":{}}})", "\"k\": {\n    \"n\": {\n      \"s\": {}\n    }\n  }"},
      {"record", member(Checkout{"s", "n"}), R"("k":{"spaceId":"s","name":"n"})",
       "\"k\": {\n    \"spaceId\": \"s\",\n    \"name\": \"n\"\n  }"},
      {"optional record, none", member(std::optional<Checkout>()), R"("k":null)", R"("k": null)"},
      {"list of records", member(std::vector<Checkout>{{"s", "n"}}),
       R"("k":[{"spaceId":"s","name":"n"}])",
       "\"k\": [\n    {\n      \"spaceId\": \"s\",\n      \"name\": \"n\"\n    }\n  ]"},
      {"map of record lists", member(std::map<std::string, std::vector<Checkout>>{{"x", {}}}),
       R"("k":{"x":[]})", "\"k\": {\n    \"x\": []\n  }"},
      {"hash map of records", member(std::unordered_map<std::string, Checkout>{{"x", {"s", "n"}}}),
       R"("k":{"x":{"spaceId":"s","name":"n"}})",
       "\"k\": {\n    \"x\": {\n      \"spaceId\": \"s\",\n      \"name\": \"n\"\n    }\n  }"},
      {"tagged record", member(PaneLayout(Pane{"p"})), R"("k":{"kind":"pane","paneId":"p"})",
       "\"k\": {\n    \"kind\": \"pane\",\n    \"paneId\": \"p\"\n  }"},
      {"enumeration", member(PullRequestStatus::Merged), R"("k":"merged")", R"("k": "merged")"},
      {"generic object", member(*json::parse(R"({"z": [1, "two"], "a": {}})")),
       R"("k":{"z":[1,"two"],"a":{}})",
       "\"k\": {\n    \"z\": [\n      1,\n      \"two\"\n    ],\n    \"a\": {}\n  }"},
      {"generic number", member(json::Value(2.0)), R"("k":2.0)", R"("k": 2.0)"},
  };
  for (const auto& c : cases) {
    json::Writer compact(json::Writer::Style::Compact);
    json::Writer indented(json::Writer::Style::Indented);
    // Each case runs once per writer; the captured value is const inside the lambda, so the first
    // run cannot alter what the second one writes.
    for (json::Writer* w : {&compact, &indented}) {
      w->begin_object();
      c.member(*w);
      w->end_object();
    }
    EXPECT_EQ(compact.text(), "{" + c.compact + "}") << c.what;
    // Only the first line gets its two spaces here. Later lines in a row's text carry their own:
    // four for an item, two for the closing bracket.
    EXPECT_EQ(indented.text(), "{\n  " + c.indented + "\n}") << c.what;
  }
  // The two whole documents written by a writer of their own.
  EXPECT_EQ(json::write_indented(std::map<std::string, bool>{{"b", false}, {"a", true}}),
            "{\n  \"a\": true,\n  \"b\": false\n}");
  EXPECT_EQ(json::write_indented(std::map<std::string, bool>{}), "{}");
  EXPECT_EQ(json::write_compact(std::map<std::string, std::vector<std::int64_t>>{{"p", {-1, 2}}, {"o", {}}}),
            R"({"o":[],"p":[-1,2]})");
}

}  // namespace
