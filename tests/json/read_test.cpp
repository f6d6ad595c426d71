#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "records.hpp"

namespace {

using namespace jt;

// An enumeration with a word longer than the others are.
enum class Reach { Near, Far };

}  // namespace

template <>
inline constexpr auto json::description<Reach> =
    json::enumeration<Reach>("near", "far beyond the last hill");

namespace {

// The failure text of reading `text` as T, or "ok".
template <typename T>
std::string text_error(std::string_view text) {
  auto r = json::read<T>(text);
  return r ? "ok" : r.error().text();
}

// The failure text of reading T from the value parsed from `text`, or "ok".
template <typename T>
std::string value_error(std::string_view text) {
  auto v = json::parse(text);
  if (!v) return "parse: " + v.error().text();
  auto r = json::read<T>(std::move(*v));
  return r ? "ok" : r.error().text();
}

TEST(JsonRecord, ObjectFormSkipsUnknownMembersWhateverTheyHold) {
  auto r = json::read<Checkout>(
      R"({"zzz": [1, {"a": null, "b": [[], {}]}], "spaceId": "s", "name": "n", "x": "\u00e9"})");
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(*r, (Checkout{"s", "n"}));
  auto v = json::parse(R"({"name": "n", "other": {"deep": [1, 2]}, "spaceId": "s"})");
  ASSERT_TRUE(v);
  EXPECT_EQ(json::read<Checkout>(*v).value(), (Checkout{"s", "n"}));
}

TEST(JsonRecord, ObjectFormFailures) {
  struct Case {
    std::string_view text;
    std::string text_path;
    std::string value_path;
  };
  const Case cases[] = {
      // A key differing in case is unknown; the real key is then missing.
      {R"({"name": "n", "spaceid": "s"})", "missing field `spaceId` at line 1 column 29",
       "missing field `spaceId`"},
      // A repeated key: refused from text, the last value from a parsed value.
      {R"({"spaceId": "a", "spaceId": "b", "name": "n"})",
       "duplicate field `spaceId` at line 1 column 26", "ok"},
      // The first missing required member in declaration order is named.
      {"{}", "missing field `spaceId` at line 1 column 2", "missing field `spaceId`"},
      {"null", "invalid type: null, expected struct PullRequestCheckout at line 1 column 4",
       "invalid type: null, expected struct PullRequestCheckout"},
      {R"("x")", R"(invalid type: string "x", expected struct PullRequestCheckout at line 1 column 3)",
       R"(invalid type: string "x", expected struct PullRequestCheckout)"},
      // A wrong kind is reported before a missing key.
      {R"({"name": 5})", "invalid type: integer `5`, expected a string at line 1 column 10",
       "invalid type: integer `5`, expected a string"},
      {R"({"spaceId": null, "name": "n"})",
       "invalid type: null, expected a string at line 1 column 16",
       "invalid type: null, expected a string"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_error<Checkout>(c.text), c.text_path) << c.text;
    EXPECT_EQ(value_error<Checkout>(c.text), c.value_path) << c.text;
  }
  auto last = json::read<Checkout>(json::parse(R"({"spaceId":"a","spaceId":"b","name":"n"})").value());
  EXPECT_EQ(last->space_id, "b");
}

TEST(JsonRecord, ArrayForm) {
  EXPECT_EQ(json::read<Checkout>(R"(["s", "n"])").value(), (Checkout{"s", "n"}));
  struct Case {
    std::string_view text;
    std::string text_path;
    std::string value_path;
  };
  const Case cases[] = {
      {R"(["s"])", "invalid length 1, expected struct PullRequestCheckout with 2 elements at line 1 column 5",
       "invalid length 1, expected struct PullRequestCheckout with 2 elements"},
      {R"(["s", "n", "x"])", "trailing characters at line 1 column 12",
       "invalid length 3, expected fewer elements in array"},
      {R"(["s", "n",])", "trailing comma at line 1 column 11",
       "invalid length 2, expected fewer elements in array"},
      {"[]", "invalid length 0, expected struct RelayInfo with 1 element at line 1 column 2",
       "invalid length 0, expected struct RelayInfo with 1 element"},
  };
  for (const auto& c : cases) {
    if (c.text == "[]") {
      EXPECT_EQ(text_error<Relay>(c.text), c.text_path);
      EXPECT_EQ(value_error<Relay>(c.text), c.value_path);
      continue;
    }
    EXPECT_EQ(text_error<Checkout>(c.text), c.text_path) << c.text;
    if (c.text != R"(["s", "n",])") {
      EXPECT_EQ(value_error<Checkout>(c.text), c.value_path) << c.text;
    }
  }
  // The defaulted second member takes its default and the third is the one missing.
  EXPECT_EQ(text_error<Mixed>(R"(["a"])"),
            "invalid length 2, expected struct Mixed with 3 elements at line 1 column 5");
  EXPECT_EQ(value_error<Mixed>(R"(["a"])"), "invalid length 2, expected struct Mixed with 3 elements");
  auto all = json::read<AllDefault>("[]");
  ASSERT_TRUE(all);
  EXPECT_EQ(all->count, 7u);
  auto prefix = json::read<AllDefault>(R"(["t", true])");
  ASSERT_TRUE(prefix);
  EXPECT_EQ(prefix->text, "t");
  EXPECT_TRUE(prefix->flag);
  EXPECT_EQ(prefix->count, 7u);
}

// Compact text's members are matched by their separator, key and colon at once where the
// declared key fits the comparison; every other form goes byte by byte. Both must read and
// fail alike, at the same place.
struct LeadKeys {
  std::string twelve;      // a key of twelve bytes: the longest compared at once
  std::uint32_t thirteen;  // one byte over
  bool b = false;
  std::optional<std::string> opt;
  bool operator==(const LeadKeys&) const = default;
};

}  // namespace

template <>
inline constexpr auto json::description<LeadKeys> = json::record(
    "LeadKeys", json::required("twelve_chars", &LeadKeys::twelve),
    json::required("thirteen_char", &LeadKeys::thirteen), json::defaulted("b", &LeadKeys::b),
    json::optional("opt", &LeadKeys::opt));

namespace {

TEST(JsonRecord, CompactMembersReadAsSpacedOnes) {
  struct Case {
    std::string_view text;
    std::optional<LeadKeys> read;  // none: `failure`
    std::string failure = {};
  };
  const Case cases[] = {
      {R"({"twelve_chars":"x","thirteen_char":1,"b":true,"opt":"o"})", LeadKeys{"x", 1, true, "o"}},
      {R"({ "twelve_chars" : "x" , "thirteen_char" : 1 , "b" : true , "opt" : "o" })",
       LeadKeys{"x", 1, true, "o"}},
      // Out of order, and a member after the one expected.
      {R"({"opt":"o","b":true,"thirteen_char":2,"twelve_chars":"x"})", LeadKeys{"x", 2, true, "o"}},
      // A key that starts as the declared one and goes on is another member.
      {R"({"twelve_charsX":"y","twelve_chars":"x","thirteen_charY":9,"thirteen_char":1,"bb":1})",
       LeadKeys{"x", 1, false, std::nullopt}},
      {R"({"twelve_chars":"x","thirteen_char":1,"b":false,"opt_":"skipped","opt":null})",
       LeadKeys{"x", 1, false, std::nullopt}},
      // An escape in the text's key, a blank before a colon.
      {R"({"twelve_chars":"x","thirteen_char":1,"b" :true,"opt":"o"})", LeadKeys{"x", 1, true, "o"}},
      // A member repeated where it is the one expected next, and where it is not.
      {R"({"b":true,"thirteen_char":1,"b":false,"twelve_chars":"xxxxxxxx"})", std::nullopt,
       "duplicate field `b` at line 1 column 31"},
      {R"({"twelve_chars":"x","twelve_chars":"y","thirteen_char":1})", std::nullopt,
       "duplicate field `twelve_chars` at line 1 column 34"},
      {R"({"twelve_chars":7,"thirteen_char":1,"b":true,"opt":"o"})", std::nullopt,
       "invalid type: integer `7`, expected a string at line 1 column 17"},
      {R"({"twelve_chars":"x","b":true,"opt":"o","thirteen_char":-1})", std::nullopt,
       "invalid value: integer `-1`, expected u32 at line 1 column 57"},
      // Ending inside what one comparison takes.
      {R"({"twelve_chars":"x","b":true})", std::nullopt,
       "missing field `thirteen_char` at line 1 column 29"},
      {R"({"twelve_chars":"x","thirteen_char":1,"b")", std::nullopt,
       "EOF while parsing an object at line 1 column 41"},
  };
  for (const auto& c : cases) {
    const auto r = json::read<LeadKeys>(c.text);
    if (c.read) {
      ASSERT_TRUE(r) << c.text << ": " << r.error().text();
      EXPECT_EQ(*r, *c.read) << c.text;
    } else {
      EXPECT_EQ(text_error<LeadKeys>(c.text), c.failure) << c.text;
    }
  }
}

TEST(JsonRecord, OptionalAndDefaultedMembers) {
  auto absent = json::read<Optionals>("{}");
  ASSERT_TRUE(absent);
  EXPECT_EQ(*absent, Optionals{});
  auto nulls = json::read<Optionals>(R"({"text": null, "number": null, "status": null})");
  ASSERT_TRUE(nulls) << nulls.error().text();
  EXPECT_EQ(*nulls, Optionals{});
  auto given = json::read<Optionals>(R"({"text": "t", "number": 3, "status": "draft"})");
  ASSERT_TRUE(given);
  EXPECT_EQ(given->text, "t");
  EXPECT_EQ(given->number, 3u);
  EXPECT_EQ(given->status, PullRequestStatus::Draft);

  // A default applies to an absent member only.
  EXPECT_EQ(text_error<Optionals>(R"({"requiredText": null})"),
            "invalid type: null, expected a string at line 1 column 21");
  // An optional member without a default must still stand in the array form; null gives none.
  EXPECT_EQ(text_error<Optionals>("[]"),
            "invalid length 0, expected struct Optionals with 4 elements at line 1 column 2");
  EXPECT_EQ(text_error<Optionals>(R"([null, null, "x"])"),
            "invalid length 3, expected struct Optionals with 4 elements at line 1 column 17");
  auto array = json::read<Optionals>(R"([null, 4, "x", null])");
  ASSERT_TRUE(array);
  EXPECT_EQ(array->number, 4u);
  // A broken null literal is the reader's own failure.
  EXPECT_EQ(text_error<Optionals>(R"({"text": nul)"), "EOF while parsing a value at line 1 column 12");
  EXPECT_EQ(text_error<Optionals>(R"({"text": nulx})"), "expected ident at line 1 column 13");
  // A string holding the word null is no null.
  EXPECT_EQ(text_error<Optionals>(R"({"status": "null"})"),
            "unknown variant `null`, expected one of `open`, `draft`, `merged`, `closed` at line 1 "
            "column 17");
}

// A member held on the heap reads, fails and writes as the std::optional it stands for, from
// text and from a parsed value alike.
TEST(JsonRecord, OptionalMembersOnTheHeapActAsStdOptionals) {
  for (const std::string_view text : {
           R"({})",
           R"({"pane": null, "number": null, "status": null})",
           R"({"pane": {"paneId": "p1"}, "number": 3, "status": "draft"})",
           R"([{"paneId": "p"}, 4, null])",
           R"([null, null, "merged"])",
           R"({"pane": {"paneId": 5}})",
           R"({"number": "x"})",
           R"({"status": "null"})",
           R"([null])",
       }) {
    SCOPED_TRACE(text);
    const auto held = json::read<HeldOptionals>(text);
    const auto plain = json::read<PlainOptionals>(text);
    ASSERT_EQ(held.has_value(), plain.has_value());
    if (held) {
      EXPECT_EQ(json::write_compact(*held), json::write_compact(*plain));
      EXPECT_EQ(held->pane, plain->pane);
      EXPECT_EQ(held->number, plain->number);
      EXPECT_EQ(held->status, plain->status);
    } else {
      EXPECT_EQ(held.error().text(), plain.error().text());
    }
    EXPECT_EQ(value_error<HeldOptionals>(text), value_error<PlainOptionals>(text));
  }
}

// Records that hold such members are copied and compared whole: a copy that shared its member
// with the original would change the original with it.
TEST(JsonRecord, OptionalMembersOnTheHeapCopyDeep) {
  HeldOptionals original;
  original.pane = Pane{"p1"};
  HeldOptionals copy = original;
  copy.pane->pane_id = "p2";
  EXPECT_EQ(original.pane->pane_id, "p1");
  EXPECT_NE(copy, original);
  copy = original;
  EXPECT_EQ(copy, original);
  copy.pane = std::nullopt;
  EXPECT_NE(copy, original);
  EXPECT_EQ(copy.pane, std::nullopt);
  EXPECT_EQ(copy.pane.value_or(Pane{"none"}).pane_id, "none");
  EXPECT_THROW((void)copy.pane.value(), std::bad_optional_access);
  // Handed to code that takes a std::optional, it gives the same value.
  const std::optional<Pane> plain = original.pane;
  EXPECT_EQ(plain, original.pane);
  EXPECT_EQ(original.pane, Pane{"p1"});
  const HeldOptionals moved = std::move(original);
  EXPECT_EQ(moved.pane->pane_id, "p1");
}

// Integers of every length up to the widest each type takes read as their digits, short ones
// and long ones, where they end the text and where something follows.
TEST(JsonRecord, IntegersOfEveryLengthReadAsTheirDigits) {
  const std::string digits = "1234567890123456789";
  for (std::size_t n = 1; n <= digits.size(); ++n) {
    const std::string number = digits.substr(0, n);
    const std::uint64_t expected = std::stoull(number);
    const auto text = [&](std::string_view key) {
      return "{\"" + std::string(key) + "\": " + number + ", \"f32\": 1}";
    };
    auto u64 = json::read<Numbers>(text("u64"));
    ASSERT_TRUE(u64) << number;
    EXPECT_EQ(u64->u64, expected);
    auto i64 = json::read<Numbers>(text("i64"));
    ASSERT_TRUE(i64) << number;
    EXPECT_EQ(i64->i64, static_cast<std::int64_t>(expected));
    auto u32 = json::read<Numbers>(text("u32"));
    EXPECT_EQ(u32.has_value(), expected <= UINT32_MAX) << number;
    if (u32) {
      EXPECT_EQ(u32->u32, expected);
    }
    auto i32 = json::read<Numbers>(text("i32"));
    EXPECT_EQ(i32.has_value(), expected <= INT32_MAX) << number;
    if (i32) {
      EXPECT_EQ(i32->i32, static_cast<std::int32_t>(expected));
    }
    auto u16 = json::read<Numbers>(text("u16"));
    EXPECT_EQ(u16.has_value(), expected <= UINT16_MAX) << number;
    if (u16) {
      EXPECT_EQ(u16->u16, expected);
    }
    // The number as the whole document.
    auto whole = json::read<std::uint64_t>(number);
    ASSERT_TRUE(whole) << number;
    EXPECT_EQ(*whole, expected);
  }
}

TEST(JsonRecord, Numbers) {
  struct Case {
    std::string_view text;
    std::string error;  // empty: reads
  };
  const Case cases[] = {
      {R"({"u32": 4294967295})", ""},
      {R"({"u32": 4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"u32": -1})", "invalid value: integer `-1`, expected u32"},
      {R"({"u32": 2.0})", "invalid type: floating point `2.0`, expected u32"},
      {R"({"u32": 7.0})", "invalid type: floating point `7.0`, expected u32"},
      {R"({"u32": 1e3})", "invalid type: floating point `1000.0`, expected u32"},
      {R"({"u32": "5"})", R"(invalid type: string "5", expected u32)"},
      {R"({"u8": 256})", "invalid value: integer `256`, expected u8"},
      {R"({"u16": 65536})", "invalid value: integer `65536`, expected u16"},
      {R"({"u64": 18446744073709551615})", ""},
      {R"({"u64": 18446744073709551616})",
       "invalid type: floating point `18446744073709552000.0`, expected u64"},
      {R"({"i32": -2147483649})", "invalid value: integer `-2147483649`, expected i32"},
      {R"({"i64": 9223372036854775807})", ""},
      {R"({"i64": -9223372036854775808})", ""},
      {R"({"i64": 9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"i64": -9223372036854775809})",
       "invalid type: floating point `-9223372036854776000.0`, expected i64"},
      {R"({"i64": -0})", "invalid type: floating point `-0.0`, expected i64"},
      {R"({"i64": 1e2})", "invalid type: floating point `100.0`, expected i64"},
      {R"({"u32": 01})", "invalid number"},
      {R"({"i64": 00})", "invalid number"},
      {R"({"u8": 1000})", "invalid value: integer `1000`, expected u8"},
      {R"({"i32": 2147483648})", "invalid value: integer `2147483648`, expected i32"},
      {R"({"u32": 5.})", "invalid number"},
      {R"({"u32": 5e})", "invalid number"},
      {R"({"f64": "5"})", R"(invalid type: string "5", expected f64)"},
      {R"({"f64": true})", "invalid type: boolean `true`, expected f64"},
      {R"({"f64": 1e400})", "number out of range"},
      {R"({"f64": 12345678901234567e300})", "number out of range"},
      {R"({"f64": 1e-400})", ""},
  };
  for (const auto& c : cases) {
    auto t = json::read<Numbers>(c.text);
    auto v = json::parse(c.text);
    // Compact text, whose members' numbers are taken where they stand, reads alike.
    std::string compact(c.text);
    compact.erase(compact.find(": ") + 1, 1);
    auto tight = json::read<Numbers>(compact);
    ASSERT_EQ(tight.has_value(), t.has_value()) << compact;
    if (t) {
      EXPECT_EQ(*tight, *t) << compact;
    } else {
      EXPECT_EQ(tight.error().message, t.error().message) << compact;
    }
    if (c.error.empty()) {
      EXPECT_TRUE(t) << c.text << ": " << t.error().text();
      ASSERT_TRUE(v) << c.text;
      EXPECT_TRUE(json::read<Numbers>(std::move(*v))) << c.text;
      continue;
    }
    ASSERT_FALSE(t) << c.text;
    EXPECT_EQ(t.error().message, c.error) << c.text;
    EXPECT_TRUE(t.error().has_position());
    if (v) {
      auto r = json::read<Numbers>(std::move(*v));
      ASSERT_FALSE(r) << c.text;
      EXPECT_EQ(r.error().text(), c.error) << c.text;
    }
  }
  auto floats = json::read<Numbers>(R"({"f64": 18446744073709551615, "f32": 1e39, "i64": -7})");
  ASSERT_TRUE(floats);
  EXPECT_EQ(floats->f64, 18446744073709551616.0);
  EXPECT_TRUE(std::isinf(floats->f32));
  auto converted = json::read<Numbers>(R"({"f64": -7, "f32": 0.1})");
  EXPECT_EQ(converted->f64, -7.0);
  EXPECT_EQ(converted->f32, 0.1f);
  // Decimals whose digits or scale no double holds exactly read as the nearest double, as the
  // compiler rounds the same literals.
  const std::pair<std::string_view, double> decimals[] = {
      {"9007199254740993.25", 9007199254740993.25},
      {"-1431655765.3333333", -1431655765.3333333},
      {"123456789012345678e-30", 123456789012345678e-30},
      {"4.9406564584124654e-324", 4.9406564584124654e-324},
      {"1.5e300", 1.5e300},
      {"0.1e-25", 0.1e-25},
  };
  for (const auto& [text, expected] : decimals) {
    for (const std::string_view before : {R"({"f64": )", R"({"f64":)"}) {
      auto member = json::read<Numbers>(std::string(before) + std::string(text) + "}");
      ASSERT_TRUE(member) << before << text << ": " << member.error().text();
      EXPECT_EQ(member->f64, expected) << before << text;
    }
    auto whole = json::read<double>(text);
    ASSERT_TRUE(whole) << text;
    EXPECT_EQ(*whole, expected) << text;
  }
}

TEST(JsonRecord, Enumerations) {
  struct Case {
    std::string_view text;
    std::string text_path;
    std::string value_path;
  };
  const Case cases[] = {
      {R"("merged")", "ok", "ok"},
      {R"({"open": null})", "ok", "ok"},
      {R"({"open": 1})", "invalid type: integer `1`, expected unit at line 1 column 10",
       "invalid type: integer `1`, expected unit"},
      {"{}", "expected value at line 1 column 2", "invalid value: map, expected map with a single key"},
      {R"({"open": null, "draft": null})", "expected value at line 1 column 13",
       "invalid value: map, expected map with a single key"},
      {"5", "expected value at line 1 column 1",
       "invalid type: integer `5`, expected string or map"},
      {"null", "expected value at line 1 column 1", "invalid type: null, expected string or map"},
      {R"("reopened")",
       "unknown variant `reopened`, expected one of `open`, `draft`, `merged`, `closed` at line 1 "
       "column 10",
       "unknown variant `reopened`, expected one of `open`, `draft`, `merged`, `closed`"},
      {R"("Open")",
       "unknown variant `Open`, expected one of `open`, `draft`, `merged`, `closed` at line 1 "
       "column 6",
       "unknown variant `Open`, expected one of `open`, `draft`, `merged`, `closed`"},
      // A word spelt with an escape is the word; one a byte short or long of a word is none.
      {R"("m\u0065rged")", "ok", "ok"},
      {R"("merge")",
       "unknown variant `merge`, expected one of `open`, `draft`, `merged`, `closed` at line 1 "
       "column 7",
       "unknown variant `merge`, expected one of `open`, `draft`, `merged`, `closed`"},
      {R"("mergeds")",
       "unknown variant `mergeds`, expected one of `open`, `draft`, `merged`, `closed` at line 1 "
       "column 9",
       "unknown variant `mergeds`, expected one of `open`, `draft`, `merged`, `closed`"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_error<PullRequestStatus>(c.text), c.text_path) << c.text;
    EXPECT_EQ(value_error<PullRequestStatus>(c.text), c.value_path) << c.text;
  }
  EXPECT_EQ(text_error<Direction>(R"("up")"),
            "unknown variant `up`, expected `right` or `down` at line 1 column 4");
  EXPECT_EQ(json::read<IconSource>(R"("sparkles")").value(), IconSource::Default);
  EXPECT_EQ(json::read<IconSource>(R"("inherited")").value(), IconSource::Inherited);
  EXPECT_EQ(json::write_compact(PullRequestStatus::Closed), R"("closed")");
}

// Words are found in place where the text holds a word's bytes and its quote with room after,
// and by the general reader otherwise (escapes, the document's last bytes, long words): a word
// reads alike wherever it stands.
TEST(JsonRecord, EnumerationWordsReadAlikeWhereverTheyStand) {
  // `filler` is a word of the type: the list fails only where the word alone does.
  const auto same_read = [](auto expected_type, std::string_view word, std::string_view filler) {
    using E = decltype(expected_type);
    const std::string word_text(word);
    const std::string more = ", \"" + std::string(filler) + "\"";
    auto alone = json::read<E>(word_text);
    auto first = json::read<std::vector<E>>("[" + word_text + more + more + more + more + "]");
    ASSERT_EQ(alone.has_value(), first.has_value()) << word;
    if (alone) {
      EXPECT_EQ(*alone, first->front()) << word;
    } else {
      EXPECT_EQ(alone.error().message, first.error().message) << word;
    }
  };
  for (std::string_view word : {R"("open")", R"("draft")", R"("merged")", R"("closed")",
                                R"("dr\u0061ft")", R"("dra")", R"("drafts")", R"("")",
                                R"("open\"")", R"("caf\u00e9")"}) {
    same_read(PullRequestStatus{}, word, "open");
  }
  for (std::string_view word : {R"("near")", R"("far beyond the last hill")", R"("far beyond")",
                                R"("far beyond the last hills")"}) {
    same_read(Reach{}, word, "near");
  }
  EXPECT_EQ(json::read<std::vector<Reach>>(R"(["far beyond the last hill", "near", "near", "near"])")
                .value()
                .front(),
            Reach::Far);
}

TEST(JsonRecord, TaggedRecordsReadAlikeInEveryForm) {
  for (std::string_view text :
       {R"({"kind": "pane", "paneId": "p"})", R"({"paneId": "p", "kind": "pane"})", R"(["pane", "p"])",
        R"({"k\u0069nd": "pane", "paneId": "p"})", R"({"kind": "p\u0061ne", "paneId": "p"})"}) {
    auto t = json::read<PaneLayout>(text);
    ASSERT_TRUE(t) << text << ": " << t.error().text();
    EXPECT_EQ(std::get<Pane>(*t).pane_id, "p");
    auto v = json::read<PaneLayout>(json::parse(text).value());
    ASSERT_TRUE(v) << text << ": " << v.error().text();
    EXPECT_EQ(std::get<Pane>(*v).pane_id, "p");
  }
  const char* nested =
      R"({"kind": "split", "direction": "down", "first": {"paneId": "a", "kind": "pane"},
          "second": ["split", "right", 0.25, ["pane", "b"], {"kind": "pane", "paneId": "c"}]})";
  auto split = json::read<PaneLayout>(nested);
  ASSERT_TRUE(split) << split.error().text();
  const auto& s = std::get<Split>(*split);
  EXPECT_EQ(s.direction, Direction::Down);
  EXPECT_EQ(std::get<Pane>(*s.first).pane_id, "a");
  EXPECT_EQ(std::get<Split>(*s.second).ratio, 0.25f);
  // Written with the tag first and read back whole.
  const std::string written = json::write_compact(*split);
  EXPECT_EQ(written.substr(0, 18), R"({"kind":"split","d)");
  auto again = json::read<PaneLayout>(written);
  ASSERT_TRUE(again);
  EXPECT_EQ(std::get<Split>(*again), s);
}

TEST(JsonRecord, TaggedRecordFailures) {
  struct Case {
    std::string_view text;
    std::string text_path;
    std::string value_path;
  };
  const Case cases[] = {
      {R"({"paneId": "p"})", "missing field `kind` at line 1 column 15", "missing field `kind`"},
      {"[]", "missing field `kind` at line 1 column 2", "missing field `kind`"},
      {R"({"kind": "pane", "kind": "pane", "paneId": "p"})",
       "duplicate field `kind` at line 1 column 23", "ok"},
      {R"({"kind": "Pane", "paneId": "p"})",
       "unknown variant `Pane`, expected `pane` or `split` at line 1 column 15",
       "unknown variant `Pane`, expected `pane` or `split`"},
      {R"({"kind": 1, "paneId": "p"})",
       "invalid type: integer `1`, expected variant identifier at line 1 column 10",
       "invalid type: integer `1`, expected variant identifier"},
      {"5", "invalid type: integer `5`, expected internally tagged enum PaneLayout at line 1 column 1",
       "invalid type: integer `5`, expected internally tagged enum PaneLayout"},
      // Too many elements: the kept-members error from every input.
      {R"(["pane", "p", "q"])", "invalid length 2, expected 1 element in sequence at line 1 column 18",
       "invalid length 2, expected 1 element in sequence"},
      {R"({"kind": "pane"})", "missing field `paneId` at line 1 column 16", "missing field `paneId`"},
      {R"({"kind": "pane", "paneId": "p", "paneId": "q"})",
       "duplicate field `paneId` at line 1 column 46", "ok"},
      {R"(["split", "down", 0.5, ["pane"]])",
       "invalid length 0, expected struct variant PaneLayout::Pane with 1 element at line 1 column 32",
       "invalid length 0, expected struct variant PaneLayout::Pane with 1 element"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_error<PaneLayout>(c.text), c.text_path) << c.text;
    EXPECT_EQ(value_error<PaneLayout>(c.text), c.value_path) << c.text;
  }
  // Within kept members a tag may be a variant index.
  auto index = json::read<PaneLayout>(
      R"({"kind": "split", "direction": "down", "first": {"kind": 0, "paneId": "a"}, "second": [1, "right", 0.5, [0, "b"], [0, "c"]]})");
  ASSERT_TRUE(index) << index.error().text();
  EXPECT_EQ(text_error<PaneLayout>(
                R"({"kind": "split", "direction": "down", "first": {"kind": 2}, "second": ["pane", "c"]})"),
            "invalid value: integer `2`, expected variant index 0 <= i < 2 at line 1 column 85");
  // A unit variant drops whatever stands beside the tag, but takes no array element.
  EXPECT_EQ(text_error<IconShape>(R"({"type": "letter", "glyph": [1, {"x": null}]})"), "ok");
  EXPECT_EQ(text_error<IconShape>(R"(["letter", 1])"),
            "invalid length 1, expected 0 elements in sequence at line 1 column 13");
}

TEST(JsonRecord, LenientTagFallsBackToItsLastAlternative) {
  for (std::string_view text :
       {R"({"type": "sparkles"})", R"({"type": "sparkles", "glyph": "x"})", R"({"type": "Glyph", "glyph": "x"})"}) {
    auto r = json::read<IconShape>(text);
    ASSERT_TRUE(r) << text;
    EXPECT_TRUE(std::holds_alternative<Unknown>(*r)) << text;
    EXPECT_EQ(json::write_compact(*r), R"({"type":"unknown"})");
  }
  EXPECT_EQ(text_error<IconShape>(R"({"type": 5})"),
            "invalid type: integer `5`, expected variant identifier at line 1 column 10");
}

TEST(JsonRecord, NestingBudget) {
  auto nest = [](int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
  };
  EXPECT_TRUE(json::parse(nest(127)));
  EXPECT_EQ(json::parse(nest(128)).error().text(), "recursion limit exceeded at line 1 column 128");
  // An undeclared member is skipped at any depth.
  EXPECT_TRUE(json::read<Checkout>(R"({"spaceId": "s", "zzz": )" + nest(500) + R"(, "name": "n"})"));
  // The members of a tagged record are kept, so there the budget applies.
  EXPECT_EQ(text_error<PaneLayout>(R"({"kind": "pane", "paneId": "p", "zzz": )" + nest(200) + "}"),
            "recursion limit exceeded at line 1 column 166");
  // A declared list counts its own level: 126 nested arrays inside the record's object fit.
  EXPECT_TRUE(json::read<Containers>(R"({"any": )" + nest(126) + "}"));
  EXPECT_FALSE(json::read<Containers>(R"({"any": )" + nest(127) + "}"));
}

TEST(JsonRecord, ContainersAndTheirFailures) {
  auto r = json::read<Containers>(R"({"list": ["b", "a", "b"], "set": ["b", "a", "b"],
      "map": {"z": 1, "a": -2, "z": 3}, "hash": {"k": ["v"]}, "size": [1.5, 2],
      "paths": ["/tmp/x"], "any": {"z": 1, "a": [true, null, 1.5, -1, "s"], "z": 2}})");
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(r->list, (std::vector<std::string>{"b", "a", "b"}));
  EXPECT_EQ(r->set, (std::set<std::string>{"a", "b"}));
  EXPECT_EQ(r->map, (std::map<std::string, std::int64_t>{{"a", -2}, {"z", 3}}));
  EXPECT_EQ(r->hash.at("k"), std::vector<std::string>{"v"});
  EXPECT_EQ(r->size, (std::pair<float, float>{1.5f, 2.0f}));
  EXPECT_EQ(r->paths.at(0), std::filesystem::path("/tmp/x"));
  EXPECT_EQ(json::write_compact(r->any), R"({"z":2,"a":[true,null,1.5,-1,"s"]})");

  struct Case {
    std::string_view text;
    std::string text_path;
    std::string value_path;
  };
  const Case cases[] = {
      {R"({"list": null})", "invalid type: null, expected a sequence at line 1 column 13",
       "invalid type: null, expected a sequence"},
      {R"({"list": ["a", 5]})", "invalid type: integer `5`, expected a string at line 1 column 16",
       "invalid type: integer `5`, expected a string"},
      {R"({"list": ["a",]})", "trailing comma at line 1 column 15", "parse: trailing comma at line 1 column 15"},
      {R"({"list": ["a" "b"]})", "expected `,` or `]` at line 1 column 15",
       "parse: expected `,` or `]` at line 1 column 15"},
      {R"({"list": ["a")", "EOF while parsing a list at line 1 column 13",
       "parse: EOF while parsing a list at line 1 column 13"},
      {R"({"map": []})", "invalid type: sequence, expected a map at line 1 column 8",
       "invalid type: sequence, expected a map"},
      {R"({"size": [1]})", "invalid length 1, expected a tuple of size 2 at line 1 column 12",
       "invalid length 1, expected a tuple of size 2"},
      {R"({"size": [1, 2, 3]})", "trailing characters at line 1 column 17",
       "invalid length 3, expected fewer elements in array"},
      {R"({"paths": [1]})", "invalid type: integer `1`, expected path string at line 1 column 12",
       "invalid type: integer `1`, expected path string"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_error<Containers>(c.text), c.text_path) << c.text;
    EXPECT_EQ(value_error<Containers>(c.text), c.value_path) << c.text;
  }
}

// A list read from text holds every element, whatever its later elements are like, and no more
// room is left over than doubling from room for four leaves; a list inside a record, followed by
// other members, reads the same.
TEST(JsonRecord, TextListsHoldEveryElementWithNoMoreRoomThanDoublingLeaves) {
  struct Case {
    std::string_view name;
    std::size_t short_first;  // elements of a few bytes first
    std::size_t long_after;   // then elements of a kilobyte
  };
  const Case cases[] = {
      {"short", 10, 0},          {"at the judging", 32, 0},   {"just past it", 33, 0},
      {"long and even", 5000, 0}, {"longer ones later", 40, 200}, {"long ones first", 0, 300},
      {"a few long ones later", 32, 3},
  };
  const std::string long_text(1000, 'x');
  for (const auto& c : cases) {
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < c.short_first; ++i) expected.push_back(std::to_string(i % 10));
    for (std::size_t i = 0; i < c.long_after; ++i) expected.push_back(long_text);
    const std::string text = json::write_compact(expected);
    auto list = json::read<std::vector<std::string>>(text);
    ASSERT_TRUE(list) << c.name << ": " << list.error().text();
    EXPECT_EQ(*list, expected) << c.name;
    EXPECT_LE(list->capacity(), std::max<std::size_t>(2 * list->size(), 4)) << c.name;
    auto held = json::read<Containers>(R"({"list": )" + text + R"(, "paths": ["/tmp/x"]})");
    ASSERT_TRUE(held) << c.name << ": " << held.error().text();
    EXPECT_EQ(held->list, expected) << c.name;
    EXPECT_EQ(held->paths.size(), 1u) << c.name;
  }
}

// Records the size of every allocation its lists make, in order.
std::vector<std::size_t>& list_allocations() {
  static std::vector<std::size_t> sizes;
  return sizes;
}

template <typename T>
struct CountingAllocator {
  using value_type = T;
  CountingAllocator() = default;
  template <typename U>
  CountingAllocator(const CountingAllocator<U>&) {}
  T* allocate(std::size_t n) {
    list_allocations().push_back(n);
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, std::size_t n) { std::allocator<T>().deallocate(p, n); }
  bool operator==(const CountingAllocator&) const = default;
};

// The room a list takes before its elements are read: over text, whose elements cannot be counted
// first, room for four and then twice the room each time; over a parsed array, room for the
// whole array at once, but never more than a mebibyte's worth of elements, and the list then
// grows; an empty array takes none.
TEST(JsonRecord, ListsReserveRoomByTheirSource) {
  using Strings = std::vector<std::string, CountingAllocator<std::string>>;
  constexpr std::size_t kMost = (std::size_t{1} << 20) / sizeof(std::string);
  auto array_of = [](std::size_t n) {
    std::string text = "[";
    for (std::size_t i = 0; i < n; ++i) text += i == 0 ? "\"a\"" : ",\"a\"";
    return text + "]";
  };
  struct Case {
    std::string_view name;
    std::size_t elements;
    // The list's first allocations, in order, read from text and from a parsed array.
    std::vector<std::size_t> from_text;
    std::vector<std::size_t> from_value;
  };
  const Case cases[] = {
      {"empty", 0, {}, {}},
      {"one", 1, {4}, {1}},
      {"five", 5, {4, 8}, {5}},
      {"seventeen", 17, {4, 8, 16, 32}, {17}},
      {"as many as the cap", kMost, {4, 8, 16, 32, 64}, {kMost}},
      {"one past the cap", kMost + 1, {4, 8, 16, 32, 64}, {kMost, 2 * kMost}},
  };
  // The first `n` allocations made since the last clear (all of them when fewer were made).
  auto first_allocations = [](std::size_t n) {
    const auto& all = list_allocations();
    return std::vector<std::size_t>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(n, all.size())));
  };
  for (const auto& c : cases) {
    const std::string text = array_of(c.elements);
    list_allocations().clear();
    auto from_text = json::read<Strings>(text);
    ASSERT_TRUE(from_text) << c.name << ": " << from_text.error().text();
    EXPECT_EQ(from_text->size(), c.elements) << c.name;
    EXPECT_EQ(first_allocations(c.from_text.size() + (c.elements == 0 ? 1 : 0)), c.from_text) << c.name;

    auto parsed = json::parse(text);
    ASSERT_TRUE(parsed) << c.name;
    list_allocations().clear();
    auto from_value = json::read<Strings>(std::move(*parsed));
    ASSERT_TRUE(from_value) << c.name << ": " << from_value.error().text();
    EXPECT_EQ(from_value->size(), c.elements) << c.name;
    EXPECT_EQ(first_allocations(c.from_value.size() + (c.elements == 0 ? 1 : 0)), c.from_value) << c.name;
  }
}

TEST(JsonRecord, ListsOfRecordsFailWhole) {
  auto tab = json::read<Tab>(
      R"({"id": "t", "panes": [{"paneId": "a"}, ["b"]], "layout": ["pane", "a"], "icon": {"type": "image", "url": "u"}})");
  ASSERT_TRUE(tab) << tab.error().text();
  EXPECT_EQ(tab->panes.size(), 2u);
  EXPECT_EQ(std::get<Image>(tab->icon).url, "u");
  EXPECT_EQ(text_error<std::vector<Tab>>(R"([{"id": "a"}, {"id": "b"}, {"panes": []}])"),
            "missing field `id` at line 1 column 40");
  EXPECT_EQ(text_error<Tab>(R"({"id": "t", "layout": null})"), "ok");
}

TEST(JsonRecord, ByteStreamReadsLikeText) {
  struct Bytes : json::ByteStream {
    std::string data;
    std::size_t pos = 0;
    std::size_t fail_at = std::string::npos;
    std::expected<std::optional<std::uint8_t>, std::string> next_byte() override {
      if (pos == fail_at) return std::unexpected(std::string("connection reset"));
      if (pos == data.size()) return std::optional<std::uint8_t>();
      return static_cast<std::uint8_t>(data[pos++]);
    }
  };
  Bytes ok;
  ok.data = "{\"spaceId\": \"s\\u00e9\",\n \"name\": \"n\", \"x\": [1, {\"y\": \"z\"}]} \n";
  auto r = json::read_stream<Checkout>(ok);
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(r->space_id, "s\xc3\xa9");
  Bytes missing;
  missing.data = "{\"spaceId\": \"s\",\n \"nam\": 1}";
  EXPECT_EQ(json::read_stream<Checkout>(missing).error().text(), "missing field `name` at line 2 column 10");
  Bytes broken;
  broken.data = "{\"spaceId\": \"s\", \"name\": \"n\"}";
  broken.fail_at = 5;
  EXPECT_EQ(json::read_stream<Checkout>(broken).error().text(), "connection reset");
}

// A tagged record's members are read from its kept members when the text cannot be read
// straight through, and from a parsed value always: every kind of member gives there what it
// gives read straight from the text, the same value or the same failure.
TEST(JsonRecord, TaggedRecordMembersReadAlikeStraightAndKept) {
  struct Case {
    std::string_view text;
    std::string outcome;  // the record written again, or the failure without its position
  };
  const Case cases[] = {
      {R"({"t": "req", "method": "GET", "stream": true, "status": 65535, "number": 4294967295,
           "id": 18446744073709551615, "body": null, "more": false, "width": 0.5, "code": null,
           "zoom": 7, "answers": {"a": [1, "x"]}, "headers": {"b": "2", "a": "1"},
           "extra": {"z": null, "y": -1}})",
       R"({"t":"req","method":"GET","stream":true,"status":65535,"number":4294967295,)"
       R"("id":18446744073709551615,"body":null,"more":false,"width":0.5,"code":null,"zoom":7,)"
       R"("answers":{"a":[1,"x"]},"headers":{"a":"1","b":"2"},"extra":{"y":-1,"z":null}})"},
      {R"(["req", "PUT", false, 1, 2, 3, "b", true, 2, 443, 0, null])",
       R"({"t":"req","method":"PUT","stream":false,"status":1,"number":2,"id":3,"body":"b",)"
       R"("more":true,"width":2.0,"code":443,"zoom":0,"answers":null,"headers":{},"extra":{}})"},
      {R"({"t": "ping"})", R"({"t":"ping"})"},
      {R"({"t": "ping", "unknown": [1]})", R"({"t":"ping"})"},
      {R"(["ping"])", R"({"t":"ping"})"},
      {R"({"t": "req", "status": 65536})", "invalid value: integer `65536`, expected u16"},
      {R"({"t": "req", "code": -1})", "invalid value: integer `-1`, expected u16"},
      {R"({"t": "req", "number": -1})", "invalid value: integer `-1`, expected u32"},
      {R"({"t": "req", "zoom": 4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"t": "req", "id": 1.5})", "invalid type: floating point `1.5`, expected u64"},
      {R"({"t": "req", "method": null})", "invalid type: null, expected a string"},
      {R"({"t": "req", "body": 1})", "invalid type: integer `1`, expected a string"},
      {R"({"t": "req", "stream": "yes"})", R"(invalid type: string "yes", expected a boolean)"},
      {R"({"t": "req", "more": 0})", "invalid type: integer `0`, expected a boolean"},
      {R"({"t": "req", "width": "w"})", R"(invalid type: string "w", expected f32)"},
      {R"({"t": "req", "headers": {"a": 1}})", "invalid type: integer `1`, expected a string"},
      {R"({"t": "req", "extra": []})", "invalid type: sequence, expected a map"},
      {R"(["ping", 1])", "invalid length 1, expected 0 elements in sequence"},
  };
  const auto outcome = [](const json::Result<Frame>& r) {
    if (r) return json::write_compact(*r);
    const std::string text = r.error().text();
    return text.substr(0, text.find(" at line "));
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome(json::read<Frame>(c.text)), c.outcome) << "straight: " << c.text;
    json::detail::set_direct_tagged(false);
    EXPECT_EQ(outcome(json::read<Frame>(c.text)), c.outcome) << "kept: " << c.text;
    json::detail::set_direct_tagged(true);
    EXPECT_EQ(outcome(json::read<Frame>(json::parse(c.text).value())), c.outcome)
        << "parsed: " << c.text;
  }
}

// The two plain maps of the local files, read as whole documents.
TEST(JsonRecord, PlainMapDocuments) {
  using Folds = std::map<std::string, bool>;
  using Texts = std::map<std::string, std::string>;
  const auto folds = json::read<Folds>(R"({"b": false, "a": true})");
  ASSERT_TRUE(folds) << folds.error().text();
  EXPECT_EQ(*folds, (Folds{{"a", true}, {"b", false}}));
  EXPECT_EQ(text_error<Folds>(R"({"a": 1})"),
            "invalid type: integer `1`, expected a boolean at line 1 column 7");
  const auto texts = json::read<Texts>(R"({"k": "v", "k": "w"})");
  ASSERT_TRUE(texts) << texts.error().text();
  EXPECT_EQ(*texts, (Texts{{"k", "w"}}));
  EXPECT_EQ(text_error<Texts>(R"("x")"), R"(invalid type: string "x", expected a map at line 1 column 3)");
}

}  // namespace
