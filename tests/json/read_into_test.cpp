#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "records.hpp"

// Heap allocations on this thread between the two (alloc_count.cpp).
namespace alloc_count {
void start();
long stop();
}  // namespace alloc_count

namespace {

using namespace jt;

// What a read gives, written out: the compact text, or the failure text.
template <typename T>
std::string fresh_outcome(std::string_view text) {
  auto r = json::read<T>(text);
  return r ? json::write_compact(*r) : "error: " + r.error().text();
}

// Every document read into what every other (and itself) left: the outcome must be the fresh
// read's, whatever the earlier read left in the texts, lists, optional members and variants.
template <typename T>
void expect_reads_over_each_other(const std::vector<std::string_view>& docs) {
  for (const auto earlier : docs) {
    for (const auto later : docs) {
      T out{};
      (void)json::read_into(earlier, out);
      const auto r = json::read_into(later, out);
      const std::string got = r ? json::write_compact(out) : "error: " + r.error().text();
      EXPECT_EQ(got, fresh_outcome<T>(later)) << "after " << earlier << "\nread " << later;
    }
  }
}

TEST(JsonReadInto, RecordsGiveWhatAFreshReadGives) {
  // Members left out take their defaults (not what the earlier read put there), in both forms.
  expect_reads_over_each_other<Mixed>({
      R"({"a": "first a long enough to be on the heap", "b": "kept?", "c": "c"})",
      R"({"a": "x", "c": "y"})",
      R"(["p", "q", "r"])",
      R"(["p"])",
      R"({"a": "x"})",
  });
  expect_reads_over_each_other<AllDefault>({
      R"({"text": "some text that is longer than fifteen", "flag": true, "count": 3,
          "list": ["a", "b", "c"], "maybe": "m"})",
      R"({})",
      R"({"list": ["only one, but long enough for the heap"]})",
      R"({"maybe": null, "count": 9})",
      R"({"flag": "yes"})",
  });
  expect_reads_over_each_other<HeldOptionals>({
      R"({"pane": {"paneId": "a pane id long enough to be on the heap"}, "number": 4, "status": "merged"})",
      R"({"pane": null, "number": null})",
      R"({})",
      R"([{"paneId": "p"}, 2, "open"])",
      R"({"pane": {"paneId": 3}})",
  });
  expect_reads_over_each_other<Optionals>({
      R"({"text": "t", "number": 4, "requiredText": "r", "status": "merged"})",
      R"({"text": null, "number": null})",
      R"({"status": "draft"})",
      R"({})",
  });
  expect_reads_over_each_other<Containers>({
      R"({"list": ["a", "b"], "set": ["z", "y"], "map": {"k": 1}, "hash": {"h": ["1"]},
          "size": [1.5, 2], "paths": ["/a/b"], "any": {"x": [1, "two", null]}})",
      R"({"list": ["only"], "any": [1, 2, 3, 4]})",
      R"({"set": [], "map": {}, "any": "text"})",
      R"({})",
  });
  // Lists of records, optional tagged variants that switch alternative or keep it, and a tagged
  // member whose unknown word takes the fallback.
  expect_reads_over_each_other<std::vector<Tab>>({
      R"([{"id": "t1", "panes": [{"paneId": "p1"}, {"paneId": "p2"}],
           "layout": {"kind": "split", "direction": "down", "ratio": 0.25,
                      "first": {"kind": "pane", "paneId": "p1"},
                      "second": {"kind": "pane", "paneId": "p2"}},
           "icon": {"type": "glyph", "glyph": "G"}},
          {"id": "t2", "layout": {"kind": "pane", "paneId": "p3"}}])",
      R"([{"id": "t1", "layout": {"kind": "split", "direction": "right",
                                  "first": {"kind": "pane", "paneId": "a"},
                                  "second": {"kind": "split", "direction": "down",
                                             "first": {"kind": "pane", "paneId": "b"},
                                             "second": {"kind": "pane", "paneId": "c"}}}}])",
      R"([{"id": "only", "icon": {"type": "sticker"}}, {"id": "two"}, {"id": "three"}])",
      R"([{"id": "t1", "layout": null}])",
      R"([])",
      R"([{"id": "bad", "layout": {"kind": "split"}}])",
  });
  // A record with a flattened member and one with a reader of its own read as new.
  expect_reads_over_each_other<Detail>({
      R"({"id": "i", "title": "T", "parentId": "p", "comments": ["c1", "c2"], "due": "d"})",
      R"({"id": "j", "title": "U", "due": null})",
      R"({"id": "k"})",
  });
  expect_reads_over_each_other<Theme>({
      R"({"mode": "dark", "evens": [2, 4, 6]})",
      R"({"evens": [8]})",
      R"({"evens": [3]})",
  });
}

TEST(JsonReadInto, GenericValuesGiveWhatAFreshParseGives) {
  // An object of 40 keys (looked up through an index) with one repeated, and a short one.
  std::string wide = "{";
  for (int i = 0; i < 40; ++i) wide += "\"key" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
  wide += R"("key7": "repeated, so last", "key39": [1]})";
  const std::vector<std::string_view> docs = {
      R"({"a": [1, 2, {"b": "a text long enough for the heap"}], "c": null, "d": {"e": true}})",
      R"({"a": [3], "d": {"e": false, "f": "new"}, "g": -1.5})",
      R"({"a": "no longer a list", "a": {"repeated": "keeps the first place"}, "z": 0})",
      R"([{"x": 1}, {"x": 2, "y": [[]]}, "s", 18446744073709551615, -9, 1e3])",
      R"([{"x": 1, "x": 2}])",
      R"([])",
      R"({})",
      R"("just text")",
      wide,
      R"({"a": [1, 2)",
  };
  for (const auto earlier : docs) {
    for (const auto later : docs) {
      json::Value out;
      (void)json::parse_into(earlier, out);
      const auto r = json::parse_into(later, out);
      const auto fresh = json::parse(later);
      ASSERT_EQ(r.has_value(), fresh.has_value()) << "after " << earlier << "\nread " << later;
      if (r) {
        EXPECT_EQ(out, *fresh) << "after " << earlier << "\nread " << later;
      } else {
        EXPECT_EQ(r.error().text(), fresh.error().text());
      }
    }
  }
}

TEST(JsonReadInto, ReadingTheSameShapeAgainAllocatesNothing) {
  const std::string tabs = R"([{"id": "a tab whose id is long enough for the heap",
      "panes": [{"paneId": "pane number one, also on the heap"}, {"paneId": "p2"}],
      "layout": {"kind": "split", "direction": "down", "first": {"kind": "pane", "paneId": "p1"},
                 "second": {"kind": "pane", "paneId": "p2"}},
      "icon": {"type": "image", "url": "https://example.invalid/a/long/enough/url.png"}},
      {"id": "t2", "layout": {"kind": "pane", "paneId": "p3"}}])";
  std::vector<Tab> records;
  ASSERT_TRUE(json::read_into(tabs, records));
  json::Value value;
  ASSERT_TRUE(json::parse_into(tabs, value));

  alloc_count::start();
  const auto typed = json::read_into(tabs, records);
  const auto generic = json::parse_into(tabs, value);
  const long allocations = alloc_count::stop();
  ASSERT_TRUE(typed);
  ASSERT_TRUE(generic);
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(json::write_compact(records), fresh_outcome<std::vector<Tab>>(tabs));
  EXPECT_EQ(value, json::parse(tabs).value());
}

}  // namespace
