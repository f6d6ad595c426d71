#include <cmath>
#include <limits>
#include <string>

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
  const std::pair<float, const char*> f32_cases[] = {
      {240.0f, "240.0"},     {0.5f, "0.5"},          {1e13f, "1e+13"},
      {9999999.0f, "9999999.0"}, {1e-7f, "1e-7"},    {0.000001f, "0.000001"},
      {-0.0f, "-0.0"},       {0.0f, "0.0"},          {1e12f, "1000000000000.0"},
      {12.5f, "12.5"},       {0.1f, "0.1"},          {2.5e-10f, "2.5e-10"},
      {std::numeric_limits<float>::quiet_NaN(), "null"},
      {std::numeric_limits<float>::infinity(), "null"},
  };
  for (const auto& [f, text] : f32_cases) EXPECT_EQ(f32_text(f), text) << text;
  const std::pair<double, const char*> f64_cases[] = {
      {1e16, "1e+16"},     {1e15, "1000000000000000.0"}, {1.5e20, "1.5e+20"},
      {0.00001, "0.00001"}, {0.000001, "1e-6"},          {-2.0, "-2.0"},
      {0.1, "0.1"},        {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& [d, text] : f64_cases) EXPECT_EQ(f64_text(d), text) << text;
}

TEST(JsonWrite, QuotedStrings) {
  std::string out;
  json::write_quoted_string(out, "a\tb\"c\\d\x1b\x7f\xc3\xa9\xf0\x9f\x98\x80\n\x01");
  EXPECT_EQ(out, "\"a\\tb\\\"c\\\\d\\u001b\x7f\xc3\xa9\xf0\x9f\x98\x80\\n\\u0001\"");
}

struct Doc {
  std::vector<std::string> empty;
  std::vector<std::string> one;
  std::map<std::string, std::pair<float, float>> sizes;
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
  auto back = json::read<Doc>(json::write_indented(doc));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->sizes, doc.sizes);
  EXPECT_EQ(json::write_indented(Doc{}).substr(0, 17), "{\n  \"empty\": [],\n");
}

TEST(JsonWrite, ReadOnlyMembersAreReadButNeverWritten) {
  auto read = json::read<Renamed>(R"({"old_scope": true, "last": true})");
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->old_scope);
  EXPECT_TRUE(read->last);
  EXPECT_EQ(json::write_compact(*read), R"({"scope":null,"last":true})");
  EXPECT_EQ(json::write_indented(*read), "{\n  \"scope\": null,\n  \"last\": true\n}");
  // The array form still holds the member in its place.
  auto again = json::read<Renamed>(R"([null, true, false])");
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->old_scope);
}

TEST(JsonWrite, GenericValuesKeepTheirOrderAndKinds) {
  auto v = json::parse(R"({"z": 1, "a": [2.0, -3, 1e300, "s", {}, []], "z": null})");
  ASSERT_TRUE(v);
  EXPECT_EQ(json::write_compact(*v), R"({"z":null,"a":[2.0,-3,1e+300,"s",{},[]]})");
  EXPECT_EQ(json::write_indented(*v),
            "{\n  \"z\": null,\n  \"a\": [\n    2.0,\n    -3,\n    1e+300,\n    \"s\",\n    {},\n"
            "    []\n  ]\n}");
  json::Object body;
  body.insert("title", "t");
  body.insert("parentId", nullptr);
  body.insert("title", "u");
  EXPECT_EQ(json::write_compact(json::Value(std::move(body))), R"({"title":"u","parentId":null})");
}

TEST(JsonWrite, HandBuiltDocuments) {
  json::Writer w(json::Writer::Style::Indented);
  w.begin_object();
  json::write_member(w, "version", std::uint32_t{2});
  w.key("saved");
  w.begin_array();
  w.string("a");
  w.begin_object();
  w.end_object();
  w.end_array();
  w.end_object();
  EXPECT_EQ(w.text(), "{\n  \"version\": 2,\n  \"saved\": [\n    \"a\",\n    {}\n  ]\n}");
}

}  // namespace
