#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "records.hpp"

namespace {

using namespace jt;

// Hands the text over one byte at a time: the reader never sees a number or a string whole in
// its buffer, so it reads them byte by byte.
struct Trickle : json::ByteStream {
  std::string_view data;
  std::size_t pos = 0;
  explicit Trickle(std::string_view d) : data(d) {}
  std::expected<std::optional<std::uint8_t>, std::string> next_byte() override {
    if (pos == data.size()) return std::optional<std::uint8_t>();
    return static_cast<std::uint8_t>(data[pos++]);
  }
};

// The same number read whole and byte by byte: the same kind and the same bits.
void expect_same_number(std::string_view text) {
  auto whole = json::parse(text);
  Trickle bytes(text);
  auto trickled = json::read_stream<json::Value>(bytes);
  ASSERT_EQ(whole.has_value(), trickled.has_value()) << text;
  if (!whole) {
    EXPECT_EQ(whole.error(), trickled.error()) << text;
    return;
  }
  ASSERT_EQ(whole->kind(), trickled->kind()) << text;
  if (whole->kind() == json::Value::Kind::Float) {
    const double expected = std::strtod(std::string(text).c_str(), nullptr);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(whole->as_float()), std::bit_cast<std::uint64_t>(expected))
        << text;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(trickled->as_float()), std::bit_cast<std::uint64_t>(expected))
        << text;
  } else {
    EXPECT_EQ(*whole, *trickled) << text;
  }
}

TEST(JsonValue, NumbersReadWholeAgreeWithTheByteWiseReader) {
  // Each side of every limit the one-pass reader has: 19 digits, 2^53 in the digits, 2^63 for a
  // negative integer, an exponent of 22, four exponent digits.
  for (const char* text :
       {"0", "-0", "0.0", "-0.0", "7", "-7", "1234567890123456789", "12345678901234567890",
        "18446744073709551615", "18446744073709551616", "9223372036854775808",
        "-9223372036854775808", "-9223372036854775809", "9007199254740992.0", "9007199254740993.0",
        "900719925474099.3", "1e22", "1e23", "1e-22", "1e-23", "1.5e+22", "123.456e-7",
        "0.000001234", "1E5", "1e0005", "1e400", "1e-400", "-1e-400", "1.7976931348623157e308",
        "4.9e-324", "0.1", "0.30000000000000004", "123456789012345678.9", "1.", "-", "01",
        "1e", "1e+", "-a", "2.5x"}) {
    expect_same_number(text);
  }
  // Random decimals of every size, in both forms, against the C library's conversion.
  std::uint64_t seed = 1;
  auto next = [&] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return seed >> 11;
  };
  for (int i = 0; i < 20000; ++i) {
    std::string text = next() % 2 ? "-" : "";
    text += std::to_string(next() % 1000000);
    const auto fraction = next() % 14;
    if (fraction > 0) text += "." + std::to_string(next()).substr(0, fraction);
    if (next() % 2) text += "e" + std::to_string(static_cast<int>(next() % 60) - 30);
    expect_same_number(text);
  }
}

// An exponent with its plus sign, as the writer puts it on large numbers, read by every path:
// a record's field (the one-pass reader, and byte by byte), a field the record skips, and a
// generic value; then the writer's own large numbers read back.
TEST(JsonValue, ExplicitPositiveExponents) {
  for (const std::string text : {"1e+16", "1.5E+3", "-2.5e+2", "1e+0", "0e+5", "7e+022", "1.25e+300",
                                 "123456789012345678901e+2"}) {
    const double expected = std::strtod(text.c_str(), nullptr);
    const std::string doc = R"({"f64": )" + text + R"(, "later": )" + text + R"(, "i32": 3})";
    auto whole = json::read<Numbers>(doc);
    ASSERT_TRUE(whole) << text << ": " << whole.error().text();
    EXPECT_EQ(whole->f64, expected) << text;
    EXPECT_EQ(whole->i32, 3) << text << ": the skipped field ended in the wrong place";
    Trickle bytes(doc);
    auto trickled = json::read_stream<Numbers>(bytes);
    ASSERT_TRUE(trickled) << text << ": " << trickled.error().text();
    EXPECT_EQ(trickled->f64, expected) << text;
    EXPECT_EQ(trickled->i32, 3) << text;
    auto value = json::parse(text);
    ASSERT_TRUE(value) << text;
    EXPECT_EQ(value->as_float(), expected) << text;
  }
  auto huge = json::read<Numbers>(R"({"f64": 1e+400})");
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error().message, "number out of range");
  for (const double d : {1e16, -1e16, 1.5e20, 1e300, 1.7976931348623157e308}) {
    std::string written;
    json::write_f64(written, d);
    auto back = json::parse(written);
    ASSERT_TRUE(back) << written;
    EXPECT_EQ(back->as_float(), d) << written;
  }
}

TEST(JsonValue, LongArraysComeOutAtTheirExactLength) {
  // Past the first 65536 elements the rest is counted ahead: strings with commas and brackets,
  // nested values and blanks must not throw the count off in a way that loses anything.
  const std::size_t n = 150000;
  std::string compact = "[";
  std::string mixed = "[";
  for (std::size_t i = 0; i < n; ++i) {
    if (i) {
      compact += ',';
      mixed += i % 5 == 0 ? " , " : ",";
    }
    compact += std::to_string(i);
    switch (i % 4) {
      case 0:
        mixed += std::to_string(i);
        break;
      case 1:
        mixed += "\"a,]\\\",[\"";
        break;
      case 2:
        mixed += "[1,[2,{\"k\":\"]\"}]]";
        break;
      default:
        mixed += "{\"x\":[],\"y\":{}}";
    }
  }
  compact += ']';
  mixed += ']';
  auto v = json::parse(compact);
  ASSERT_TRUE(v) << v.error().text();
  const auto& items = v->as_array();
  ASSERT_EQ(items.size(), n);
  EXPECT_EQ(items.capacity(), n);
  EXPECT_EQ(items[n - 1].as_unsigned(), n - 1);
  EXPECT_EQ(items[70000].as_unsigned(), 70000u);

  auto m = json::parse(mixed);
  ASSERT_TRUE(m) << m.error().text();
  ASSERT_EQ(m->as_array().size(), n);
  EXPECT_EQ(m->as_array()[n - 3].as_string(), "a,]\",[");
  EXPECT_EQ(json::write_compact(m->as_array()[n - 2]), R"([1,[2,{"k":"]"}]])");
  // A long array is as strict as a short one, before and after the switch.
  compact.insert(compact.size() - 1, ",");
  EXPECT_EQ(json::parse(compact).error().message, "trailing comma");
  compact.resize(compact.size() - 2);
  EXPECT_EQ(json::parse(compact).error().message, "EOF while parsing a list");
}

TEST(JsonValue, LargeObjectsKeepTheFirstPlaceAndLastValueOfARepeatedKey) {
  std::string text = "{";
  for (int i = 0; i < 100; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  text += R"("k3":"again","k99":[1],"k0":null})";
  auto v = json::parse(text);
  ASSERT_TRUE(v) << v.error().text();
  const auto& members = v->as_object().members();
  ASSERT_EQ(members.size(), 100u);
  EXPECT_EQ(members[3].key, "k3");
  EXPECT_EQ(members[3].value.as_string(), "again");
  EXPECT_TRUE(members[0].value.is_null());
  EXPECT_TRUE(members[99].value.is_array());
  EXPECT_EQ(members[50].value.as_unsigned(), 50u);
}

// Small objects are searched for a repeated key only where one may be: every key of every
// size below the index's, short and long, repeated after the others, must still be found.
TEST(JsonValue, SmallObjectsKeepTheFirstPlaceAndLastValueOfEveryRepeatedKey) {
  const auto key = [](int i) {
    return i % 2 ? "k" + std::to_string(i) : "a long key number " + std::to_string(i);
  };
  for (int n = 1; n < 32; ++n) {
    for (int repeated = 0; repeated < n; ++repeated) {
      std::string text = "{";
      for (int i = 0; i < n; ++i) text += "\"" + key(i) + "\":" + std::to_string(i) + ",";
      text += "\"" + key(repeated) + "\":\"again\"}";
      auto v = json::parse(text);
      ASSERT_TRUE(v) << v.error().text();
      const auto& members = v->as_object().members();
      ASSERT_EQ(members.size(), static_cast<std::size_t>(n)) << text;
      for (int i = 0; i < n; ++i) {
        EXPECT_EQ(members[static_cast<std::size_t>(i)].key, key(i)) << text;
        if (i == repeated) {
          EXPECT_EQ(members[static_cast<std::size_t>(i)].value.as_string(), "again") << text;
        } else {
          EXPECT_EQ(members[static_cast<std::size_t>(i)].value.as_unsigned(),
                    static_cast<std::uint64_t>(i))
              << text;
        }
      }
    }
  }
}

// A parse hands its texts, keys, arrays and objects over from its working stack to the
// containers without copying them: every short and long text, key and nested value must come
// out whole and its own, across more than one block of the stack, and stay so when changed,
// copied and moved afterwards.
TEST(JsonValue, ParsedValuesOwnWhatTheyHold) {
  const auto word = [](int i) { return "w" + std::to_string(i); };                     // short
  const auto sentence = [](int i) { return "a text long enough for the heap " + std::to_string(i); };
  std::string text = "[";
  for (int i = 0; i < 700; ++i) {
    if (i) text += ",";
    text += "{\"" + word(i) + "\":\"" + word(i) + "\",\"" + sentence(i) + "\":[\"" + sentence(i) +
            "\"," + std::to_string(i) + ",[\"" + word(i) + "\"]]}";
  }
  text += "]";
  auto parsed = json::parse(text);
  ASSERT_TRUE(parsed) << parsed.error().text();
  json::Value v = std::move(*parsed);
  auto& items = v.as_array();
  ASSERT_EQ(items.size(), 700u);
  // Change every text in place: a text still tied to the parser's stack would show it here.
  for (auto& item : items) {
    for (auto& m : item.as_object().members()) {
      m.key += "!";
      if (m.value.is_string()) m.value.set_string(m.value.as_string() + "?");
      if (m.value.is_array()) {
        json::Value& first = m.value.as_array()[0];
        first.set_string(first.as_string() + "?");
      }
    }
  }
  const json::Value copy = v;
  json::Value moved = std::move(v);
  for (int i = 0; i < 700; ++i) {
    for (const json::Value* w : {&copy, static_cast<const json::Value*>(&moved)}) {
      const auto& members = w->as_array()[static_cast<std::size_t>(i)].as_object().members();
      ASSERT_EQ(members.size(), 2u) << i;
      EXPECT_EQ(members[0].key, word(i) + "!");
      EXPECT_EQ(members[0].value.as_string(), word(i) + "?");
      EXPECT_EQ(members[1].key, sentence(i) + "!");
      const auto& list = members[1].value.as_array();
      ASSERT_EQ(list.size(), 3u) << i;
      EXPECT_EQ(list[0].as_string(), sentence(i) + "?");
      EXPECT_EQ(list[1].as_unsigned(), static_cast<std::uint64_t>(i));
      EXPECT_EQ(list[2].as_array()[0].as_string(), word(i));
    }
  }
}

// Texts of every length about the fifteen bytes a value holds in place, some of them made by
// escapes or ending in a multi-byte character or a zero byte at the boundary: each must come
// out whole when parsed, parsed over another text (whose room is then reused or given up),
// copied, moved, set anew and written back, as a value and as a key.
TEST(JsonValue, TextsAboutTheInlineLengthKeepEveryByte) {
  std::vector<std::string> texts;
  for (std::size_t n = 0; n <= 33; ++n) {
    std::string t;
    for (std::size_t i = 0; i < n; ++i) t += static_cast<char>('a' + i % 26);
    texts.push_back(t);
  }
  // About the longest value text (15) and the longest key (7) held in place.
  for (const std::size_t n : {6u, 7u, 8u, 9u, 13u, 14u, 15u, 16u, 17u}) {
    texts.push_back(std::string(n - 2, 'x') + "\xc3\xa9");  // ends in a two-byte character
    texts.push_back(std::string(n - 1, 'y') + std::string(1, '\0'));
    texts.push_back(std::string(n - 1, '"') + "\n");  // every byte written as an escape
  }
  for (const auto& t : texts) {
    const std::string quoted = json::write_compact(json::Value(t));
    auto parsed = json::parse(quoted);
    ASSERT_TRUE(parsed) << quoted << ": " << parsed.error().text();
    EXPECT_EQ(parsed->as_string(), t) << quoted;
    EXPECT_EQ(parsed->as_string().size(), t.size()) << quoted;
    const json::Value copy = *parsed;
    json::Value moved = std::move(*parsed);
    EXPECT_TRUE(parsed->is_null());  // NOLINT: a moved-from value is null
    EXPECT_EQ(copy.as_string(), t);
    EXPECT_EQ(moved, copy);
    EXPECT_EQ(json::write_compact(moved), quoted);
    // The same text as a key.
    const std::string object = "{" + quoted + ":" + quoted + "}";
    auto keyed = json::parse(object);
    ASSERT_TRUE(keyed) << object;
    ASSERT_EQ(keyed->as_object().size(), 1u);
    EXPECT_EQ(keyed->as_object().members()[0].key, t);
    EXPECT_EQ(keyed->find(t)->as_string(), t);
    EXPECT_EQ(json::write_compact(*keyed), object);
    for (const auto& earlier : texts) {
      json::Value held = json::parse("{" + json::write_compact(json::Value(earlier)) + ":1}").value();
      ASSERT_TRUE(json::parse_into(object, held)) << object;
      EXPECT_EQ(held.as_object().members()[0].key, t) << "over the key " << earlier;
      json::Key key(earlier);
      key = t;
      key += "!";
      EXPECT_EQ(key, t + "!") << "over the key " << earlier;
      json::Value over(earlier);
      ASSERT_TRUE(json::parse_into(quoted, over)) << quoted;
      EXPECT_EQ(over.as_string(), t) << "over " << earlier;
      json::Value set(earlier);
      set.set_string(t);
      EXPECT_EQ(set.as_string(), t) << "set over " << earlier;
      EXPECT_EQ(set, copy);
    }
    // A text and a key set from a view of their own bytes.
    json::Value self(t);
    self.set_string(std::string_view(self.as_string()).substr(t.size() / 2));
    EXPECT_EQ(self.as_string(), t.substr(t.size() / 2));
    json::Key own(t);
    const std::size_t cut = std::min(t.size(), 1 + t.size() / 3);
    own = std::string_view(own).substr(cut);
    EXPECT_EQ(own, t.substr(cut));
  }
  // A long text as a key and as an element, beside short ones, in one document.
  const std::string doc = R"({"k": ["a", ")" + std::string(40, 'z') + R"(", ""], ")" +
                          std::string(16, 'q') + R"(": "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"})";
  auto v = json::parse(doc);
  ASSERT_TRUE(v) << v.error().text();
  EXPECT_EQ(v->find("k")->as_array()[1].as_string(), std::string(40, 'z'));
  EXPECT_EQ(v->find("k")->as_array()[2].as_string(), "");
  EXPECT_EQ(v->find(std::string(16, 'q'))->as_string().size(), 16u);
  EXPECT_EQ(json::write_compact(*v), R"({"k":["a",")" + std::string(40, 'z') + R"(",""],")" +
                                         std::string(16, 'q') + "\":\"" +
                                         "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\"}");
}

// A short text or key is gathered from its bytes a few at a time: from a block holding exactly
// those bytes (so that a sanitized build stops at any byte read past them), every length about
// the word and the value's room must come out byte for byte, each byte in its own place.
TEST(JsonValue, ShortTextsAreTakenFromExactlyTheirBytes) {
  for (std::size_t n = 0; n <= 17; ++n) {
    std::string want;
    for (std::size_t i = 0; i < n; ++i) want += static_cast<char>(i % 3 == 2 ? 0x80 + i : 'A' + i);
    const auto block = std::make_unique<char[]>(n == 0 ? 1 : n);
    std::copy(want.begin(), want.end(), block.get());
    const std::string_view bytes(block.get(), n);
    EXPECT_EQ(std::string_view(json::Value(bytes).as_string()), want) << n;
    json::Value over("a text longer than the room held in place");
    over.set_string(bytes);
    EXPECT_EQ(std::string_view(over.as_string()), want) << n;
    EXPECT_EQ(json::Key(bytes).view(), want) << n;
  }
}

// The records of one document repeat their long keys, and their members share a block per key:
// a copy, a change or an end of one member's key must leave every other member's key as read,
// also where more distinct keys come than the reader keeps at hand, and from several threads.
TEST(JsonValue, RepeatedLongKeysStayWholeInEveryMember) {
  const std::vector<std::string> keys = {"k", "seven77", "eight888", "fifteen-bytes15", "sixteen-bytes-16",
                                         std::string(40, 'w') + "\xc3\xa9"};
  std::string doc = "[";
  for (int r = 0; r < 300; ++r) {
    if (r) doc += ",";
    doc += "{";
    for (std::size_t k = 0; k < keys.size(); ++k) doc += "\"" + keys[k] + "\":" + std::to_string(r * 10 + k) + ",";
    // Distinct keys, more than the reader keeps at hand, mixed in.
    doc += "\"distinct-key-" + std::to_string(r) + "\":[],";
    doc += "\"eight888\":\"last\"}";  // a repeated key: first place, last value
  }
  doc += "]";
  // Checks the records `from` to `to` (not included), found `shift` places earlier.
  const auto check = [&](const json::Value& v, int from, int to, int shift = 0) {
    ASSERT_TRUE(v.is_array());
    for (int r = from; r < to; ++r) {
      const auto& members = v.as_array()[static_cast<std::size_t>(r - shift)].as_object().members();
      ASSERT_EQ(members.size(), keys.size() + 1) << r;
      for (std::size_t k = 0; k < keys.size(); ++k) {
        EXPECT_EQ(members[k].key, keys[k]) << r;
        if (keys[k] != "eight888") {
          EXPECT_EQ(members[k].value, json::Value(r * 10 + static_cast<int>(k))) << r;
        }
      }
      EXPECT_EQ(members[2].value, json::Value("last"));
      EXPECT_EQ(members.back().key, "distinct-key-" + std::to_string(r));
    }
  };
  auto parsed = json::parse(doc);
  ASSERT_TRUE(parsed) << parsed.error().text();
  check(*parsed, 0, 300);

  // A copy outlives the document it was made from; changing its keys changes no other member.
  auto copy = std::make_unique<json::Value>(*parsed);
  parsed = json::Value();
  check(*copy, 0, 300);
  auto& items = copy->as_array();
  items[7].as_object().members()[3].key = "another key of length";
  items[8].as_object().members()[4].key += "!";
  json::Member moved = std::move(items[9].as_object().members()[5]);
  EXPECT_EQ(moved.key, keys[5]);
  EXPECT_TRUE(items[9].as_object().members()[5].key.empty());
  items.erase(items.begin() + 7, items.begin() + 10);
  check(*copy, 0, 7);
  check(*copy, 10, 300, 3);
  std::vector<json::Key> held;
  for (const auto& m : items[0].as_object()) held.push_back(m.key);
  copy.reset();
  for (std::size_t k = 0; k < keys.size(); ++k) EXPECT_EQ(held[k], keys[k]);

  // Reading a document over what an earlier read left keeps, renames and drops keys.
  json::Value over = json::parse(doc).value();
  std::string renamed = doc;
  for (std::size_t at = 0; (at = renamed.find("fifteen-bytes15", at)) != std::string::npos;) {
    renamed.replace(at, 15, "FIFTEEN-BYTES15");
  }
  ASSERT_TRUE(json::parse_into(renamed, over));
  EXPECT_EQ(json::write_compact(over), json::write_compact(json::parse(renamed).value()));
  ASSERT_TRUE(json::parse_into(doc, over));
  check(over, 0, 300);

  // Copies made and ended on several threads at once, each reading its own back.
  const json::Value shared = json::parse(doc).value();
  std::vector<std::thread> threads;
  std::vector<int> whole(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) {
        json::Value mine = shared;
        whole[static_cast<std::size_t>(t)] += mine == shared ? 1 : 0;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(whole, std::vector<int>(4, 20));
  check(shared, 0, 300);
}

// Numbers at the edges of what each kind holds keep their kind and their bits in an array,
// through copies and moves, and are written back as they were read.
TEST(JsonValue, NumbersAtTheEdgesKeepTheirKindAndBits) {
  struct Case {
    const char* text;
    json::Value::Kind kind;
  };
  const Case cases[] = {
      {"0", json::Value::Kind::Unsigned},
      {"18446744073709551615", json::Value::Kind::Unsigned},
      {"9223372036854775807", json::Value::Kind::Unsigned},
      {"-1", json::Value::Kind::Signed},
      {"-9223372036854775808", json::Value::Kind::Signed},
      {"-9223372036854775809", json::Value::Kind::Float},
      {"18446744073709551616", json::Value::Kind::Float},
      {"-0.0", json::Value::Kind::Float},
      {"1.7976931348623157e308", json::Value::Kind::Float},
      {"-1.7976931348623157e308", json::Value::Kind::Float},
      {"5e-324", json::Value::Kind::Float},
      {"2.2250738585072014e-308", json::Value::Kind::Float},
  };
  std::string doc = "[";
  for (const auto& c : cases) doc += std::string(doc.size() > 1 ? "," : "") + c.text;
  doc += "]";
  auto parsed = json::parse(doc);
  ASSERT_TRUE(parsed) << parsed.error().text();
  const json::Value copy = *parsed;
  const json::Value moved = std::move(*parsed);
  for (const json::Value* v : {&copy, &moved}) {
    const auto& items = v->as_array();
    ASSERT_EQ(items.size(), std::size(cases));
    for (std::size_t i = 0; i < items.size(); ++i) {
      const Case& c = cases[i];
      ASSERT_EQ(items[i].kind(), c.kind) << c.text;
      switch (c.kind) {
        case json::Value::Kind::Unsigned:
          EXPECT_EQ(items[i].as_unsigned(), std::stoull(c.text)) << c.text;
          break;
        case json::Value::Kind::Signed:
          EXPECT_EQ(items[i].as_signed(), std::stoll(c.text)) << c.text;
          break;
        default:
          EXPECT_EQ(std::bit_cast<std::uint64_t>(items[i].as_float()),
                    std::bit_cast<std::uint64_t>(std::strtod(c.text, nullptr)))
              << c.text;
      }
      auto back = json::parse(json::write_compact(items[i]));
      ASSERT_TRUE(back) << c.text;
      EXPECT_EQ(back->kind(), c.kind) << c.text;
      if (c.kind == json::Value::Kind::Float) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(back->as_float()),
                  std::bit_cast<std::uint64_t>(items[i].as_float()))
            << c.text;
      } else {
        EXPECT_EQ(*back, items[i]) << c.text;
      }
    }
  }
}

// An empty array or object holds nothing until something is put in it, and reads, compares,
// copies and writes like one that held something once.
TEST(JsonValue, EmptyContainersAreWholeValues) {
  json::Array emptied{1, 2};
  emptied.clear();
  const json::Value lists[] = {json::Value(json::Array{}), json::Value(std::move(emptied)),
                               *json::parse("[]"), *json::parse(" [ ] ")};
  for (const auto& v : lists) {
    EXPECT_TRUE(v.as_array().empty());
    EXPECT_EQ(v, lists[0]);
    EXPECT_NE(v, json::Value(json::Object{}));
    EXPECT_EQ(json::write_compact(v), "[]");
    json::Value copy = v;
    copy.as_array().push_back("grown past the room a value holds in place");
    EXPECT_EQ(json::write_compact(copy), R"(["grown past the room a value holds in place"])");
    EXPECT_TRUE(v.as_array().empty());
  }
  json::Value object = *json::parse("{}");
  EXPECT_EQ(object, json::Value(json::Object{}));
  EXPECT_EQ(object.find("a"), nullptr);
  object.as_object().insert("a", json::Array{});
  EXPECT_EQ(json::write_compact(object), R"({"a":[]})");
}

TEST(JsonValue, CopiesMovesAndKinds) {
  const std::string long_text(100, 'x');
  json::Object o;
  o.insert("short", "abc");
  o.insert("long", long_text);
  o.insert("empty", "");
  o.insert("list", json::Array{1, -2, 2.5, true, nullptr, json::Array{}});
  json::Value v(std::move(o));
  EXPECT_TRUE(v.find("empty")->is_string());
  EXPECT_EQ(v.find("empty")->as_string(), "");
  EXPECT_EQ(v.find("long")->as_string(), long_text);

  json::Value copy = v;
  EXPECT_EQ(copy, v);
  copy.as_object().members()[0].value.set_string("changed");
  EXPECT_EQ(v.find("short")->as_string(), "abc");

  json::Value moved = std::move(copy);
  EXPECT_TRUE(copy.is_null());  // NOLINT: a moved-from value is null
  EXPECT_EQ(moved.find("short")->as_string(), "changed");

  // Assigning a part of a value to the value itself.
  json::Value whole = v;
  whole = whole.as_object().members()[3].value;
  EXPECT_EQ(whole.as_array().size(), 6u);
  whole = std::move(whole.as_array()[2]);
  EXPECT_EQ(whole.as_float(), 2.5);
  json::Value text = v;
  text = std::move(text.as_object().members()[1].value);
  EXPECT_EQ(text.as_string(), long_text);

  EXPECT_EQ(json::Value(-2).kind(), json::Value::Kind::Signed);
  EXPECT_EQ(json::Value(std::uint64_t{5}).kind(), json::Value::Kind::Unsigned);
  EXPECT_NE(json::Value(1), json::Value(1.0));
  EXPECT_THROW(static_cast<void>(json::Value(1).as_string()), std::bad_variant_access);
  EXPECT_THROW(static_cast<void>(json::Value("1").as_unsigned()), std::bad_variant_access);
}

// A string a record does not read is held to the rules of one it reads: the same refusal at
// the same place, whether the member is skipped, nested in a skipped member, a skipped key, or
// arrives byte by byte; well-formed text is skipped as before.
TEST(JsonValue, SkippedStringsAreCheckedLikeReadOnes) {
  struct Case {
    std::string literal;  // the string as written, quotes included
    std::string message;  // empty: well-formed
  };
  const Case cases[] = {
      {"\"\xff\"", "invalid unicode code point"},
      {"\"ok\xc3\x28\"", "invalid unicode code point"},
      {"\"\xed\xa0\x80\"", "invalid unicode code point"},
      {"\"end\xf0\x9f\x98\"", "invalid unicode code point"},
      {"\"a\\n\xc3\\n\"", "invalid unicode code point"},
      {R"("\uDC00")", "lone trailing surrogate in hex escape"},
      {R"("x\uDFFFy")", "lone trailing surrogate in hex escape"},
      {R"("\uD800\u0041")", "lone leading surrogate in hex escape"},
      {R"("\uDBFF\uD800")", "lone leading surrogate in hex escape"},
      {R"("\uD800x")", "unexpected end of hex escape"},
      {"\"caf\xc3\xa9 \\uD83D\\uDE00 \\u00e9\\n\xf0\x9f\x98\x80\"", ""},
      // Past a plain head of sixteen bytes and more.
      {"\"a plain head of sixteen\xc3\x28\"", "invalid unicode code point"},
      {"\"a plain head of thirty-two bytes\x80\"", "invalid unicode code point"},
      {"\"a plain head, then a cut one \xe2\x82\"", "invalid unicode code point"},
      {"\"a plain head of thirty-two bytes \xe2\x82\xac and more\"", ""},
      {"\"\xe2\x82\xac then a plain tail of sixteen bytes or so\xff\"", "invalid unicode code point"},
  };
  const auto message_of = [](const std::string& text) {
    return text.substr(0, text.find(" at line"));
  };
  for (const auto& c : cases) {
    // "name" and "nope" are as long, so both failures stand at the same column.
    const std::string read = R"({"name":)" + c.literal + R"(,"spaceId":"s"})";
    const std::string skipped = R"({"nope":)" + c.literal + R"(,"spaceId":"s","name":"n"})";
    const std::string nested =
        R"({"spaceId":"s","nope":[1,{"k":[)" + c.literal + R"(]}],"name":"n"})";
    const std::string as_key = R"({"spaceId":"s","nope":{)" + c.literal + R"(:2},"name":"n"})";
    auto declared = json::read<Checkout>(read);
    if (c.message.empty()) {
      ASSERT_TRUE(declared) << c.literal << ": " << declared.error().text();
      for (const auto& doc : {skipped, nested, as_key}) {
        auto r = json::read<Checkout>(doc);
        EXPECT_TRUE(r) << doc << ": " << r.error().text();
      }
      continue;
    }
    ASSERT_FALSE(declared) << c.literal;
    EXPECT_EQ(message_of(declared.error().text()), c.message) << c.literal;
    auto r = json::read<Checkout>(skipped);
    ASSERT_FALSE(r) << skipped;
    EXPECT_EQ(r.error().text(), declared.error().text()) << skipped;
    for (const auto& doc : {skipped, nested, as_key}) {
      auto whole = json::read<Checkout>(doc);
      ASSERT_FALSE(whole) << doc;
      EXPECT_EQ(message_of(whole.error().text()), c.message) << doc;
      Trickle bytes(doc);
      auto trickled = json::read_stream<Checkout>(bytes);
      ASSERT_FALSE(trickled) << doc;
      EXPECT_EQ(trickled.error().text(), whole.error().text()) << doc;
    }
  }
}

}  // namespace
