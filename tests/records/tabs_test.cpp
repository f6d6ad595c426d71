/*
 * Checks the JSON reading of tabs, panes, pane layouts and terminals, and the split of a
 * terminal's first output into header and text. As with the other records, expect_errors pairs an
 * input with its message, and an empty message means that it reads. Layouts are a tree of tagged
 * nodes, each of which can be an object or an array. The same records are also read from a parsed
 * value through value_read and value_error, where repeated keys and enumerations follow their own
 * rules. The attach cases work on raw bytes instead, with JSON in between.
 */
#include <gtest/gtest.h>

#include "records/tabs.hpp"
#include "state/terminal_attach.hpp"
#include "read_support.hpp"

namespace records {
namespace {

using records_test::expect_errors;
using records_test::read_ok;
using records_test::value_error;
using records_test::value_read;

constexpr std::string_view kLeaf = R"({"kind":"pane","paneId":"p1"})";

// The extra text goes behind the layout, so it has to be empty or start with a comma. It may name
// a key that is already there, such as the label or the number, which the tests on parsed values
// rely on.
std::string tab_with(std::string_view extra) {
  return std::string(R"({"id":"t","spaceId":"s","number":1,"label":"L","panes":[],"layout":)") +
         std::string(kLeaf) + std::string(extra) + "}";
}

// In the array cases the reported length is the first place that cannot be filled: five elements
// skip the defaulted label source and naming and stop at the panes, giving 7. Nine elements stop
// at the activity, which needs at least null.
TEST(TabRecords, DefaultsAndNulls) {
  const auto tab = read_ok<TabSummary>(tab_with(""));
  EXPECT_EQ(tab.label_source, LabelSource::Number);
  EXPECT_EQ(tab.naming, TabNaming::Agent);
  EXPECT_EQ(tab.parent_tab_id, std::nullopt);
  EXPECT_FALSE(tab.preview);
  EXPECT_EQ(tab.created_by, std::nullopt);
  EXPECT_EQ(tab.layout, PaneLayout(PaneLayout::Pane{"p1"}));

  // Null is refused for fields with a default, such as the label source, the naming and the
  // preview, and accepted for the name, the activity, the parent and the creator. "Id" beside "id"
  // is ignored as an unknown key.
  expect_errors<TabSummary>({
      {tab_with(R"(,"labelSource":null)"), "expected value"},
      {tab_with(R"(,"naming":null)"), "expected value"},
      {tab_with(R"(,"preview":null)"), "invalid type: null, expected a boolean"},
      {tab_with(R"(,"name":null,"activity":null,"parentTabId":null,"createdBy":null)"), ""},
      {tab_with(R"(,"Id":"x")"), ""},
      {R"({"Id":"x"})", "missing field `id`"},
      {R"({"id":"t","spaceId":"s","number":4294967296,"label":"L","panes":[],"layout":{"kind":"pane","paneId":"a"}})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"id":"t","spaceId":"s","number":-1,"label":"L","panes":[],"layout":{"kind":"pane","paneId":"a"}})",
       "invalid value: integer `-1`, expected u32"},
  });
  // Array form: "activity" is optional but not defaulted, the last five fields are defaulted.
  expect_errors<TabSummary>({
      {R"(["t","s",1,null,"L"])", "invalid length 7, expected struct TabSummary with 13 elements"},
      {R"(["t","s",1,null,"L","name","agent",[],["pane","p"]])",
       "invalid length 9, expected struct TabSummary with 13 elements"},
      {R"(["t","s",1,null,"L","name","agent",[],["pane","p"],null])", ""},
  });
}

TEST(TabRecords, PanesCreatorsAndWaiting) {
  // The sixth field has a default and the seventh has none, so five elements give length 6. The
  // ninth must be there, even as null; the last two may be dropped.
  expect_errors<PaneSummary>({
      {R"(["p",1,null,"L","c"])", "invalid length 6, expected struct PaneSummary with 11 elements"},
      {R"(["p",1,null,"L","c","chat",null,"tool"])",
       "invalid length 8, expected struct PaneSummary with 11 elements"},
      {R"(["p",1,null,"L","c","chat",null,"tool",null])", ""},
  });
  EXPECT_EQ(read_ok<Creator>("{}"), Creator{});
  EXPECT_EQ(read_ok<Creator>("[]"), Creator{});
  EXPECT_EQ(read_ok<Creator>(R"(["c"])").conversation_id, "c");

  // "since" is a signed whole number, so -5 reads and 1.5 does not. In the array it comes fourth,
  // behind the optional position, which is why two elements give length 3.
  expect_errors<AgentWaiting>({
      {R"(["queued","cmd"])", "invalid length 3, expected struct AgentWaiting with 4 elements"},
      {R"({"kind":"queued","command":"c","since":1.5})",
       "invalid type: floating point `1.5`, expected i64"},
      {R"({"kind":"queued","command":"c","since":-5})", ""},
  });
  // An unknown word becomes Other here instead of an error, unlike the tags and directions of a
  // layout.
  EXPECT_EQ(read_ok<AgentWaiting>(R"({"kind":"paused","command":"c","since":1})").kind,
            WaitingKind::Other);
  EXPECT_EQ(read_ok<AgentWaiting>(R"({"kind":"queued","command":"c","since":1})").position,
            std::nullopt);
}

TEST(PaneLayouts, FormsAndErrors) {
  const PaneLayout expected = PaneLayout::Split{
      "s1", SplitDirection::Right, 0.5f, PaneLayout(PaneLayout::Pane{"a"}),
      PaneLayout(PaneLayout::Pane{"b"})};
  EXPECT_EQ(read_ok<PaneLayout>(
                R"({"kind":"split","id":"s1","direction":"right","ratio":0.5,"first":{"kind":"pane","paneId":"a"},"second":{"kind":"pane","paneId":"b"}})"),
            expected);
  // The form is chosen for each node on its own: an array may hold one child as an array and the
  // other as an object.
  EXPECT_EQ(read_ok<PaneLayout>(R"(["split","s1","right",0.5,["pane","a"],{"paneId":"b","kind":"pane"}])"),
            expected);
  // The tag need not come first, and an unknown key such as the title is skipped.
  EXPECT_EQ(read_ok<PaneLayout>(R"({"paneId":"p1","kind":"pane","title":"x"})"),
            PaneLayout(PaneLayout::Pane{"p1"}));
  // A direction may also be an object whose one key is the word, with null as its value.
  const auto wide = read_ok<PaneLayout>(
      R"({"kind":"split","id":"s","direction":{"down":null},"ratio":1.5,"first":["pane","a"],"second":["pane","b"]})");
  ASSERT_TRUE(std::holds_alternative<PaneLayout::Split>(wide));
  EXPECT_EQ(std::get<PaneLayout::Split>(wide).ratio, 1.5f);  // not clamped
  EXPECT_EQ(std::get<PaneLayout::Split>(wide).direction, SplitDirection::Down);

  // A copy owns its own tree.
  PaneLayout copy = expected;
  // The change reaches a leaf through the pointer held by the split. If copies shared their
  // children, the original would change as well and the two would still be equal.
  std::get<PaneLayout::Pane>(*std::get<PaneLayout::Split>(copy).first).pane_id = "changed";
  EXPECT_NE(copy, expected);

  // A split without a ratio is faulted for that first, although both children are missing too. The
  // ratio must be a number, but it may be negative. Three fields after the tag count as length 3.
  // As a child's tag, 0 means pane and 1 means split, so 2 is out of range.
  expect_errors<PaneLayout>({
      {R"({"kind":"Pane","paneId":"p1"})", "unknown variant `Pane`, expected `pane` or `split`"},
      {R"({"kind":"split","id":"s","direction":"right"})", "missing field `ratio`"},
      {R"(["split","s1","right",0.5])",
       "invalid length 3, expected struct variant PaneLayout::Split with 5 elements"},
      {R"("pane")", "invalid type: string \"pane\", expected internally tagged enum PaneLayout"},
      {"null", "invalid type: null, expected internally tagged enum PaneLayout"},
      {R"({"kind":"split","id":"s","direction":"Down","ratio":1,"first":["pane","a"],"second":["pane","b"]})",
       "unknown variant `Down`, expected `right` or `down`"},
      {R"({"kind":"split","id":"s","direction":"down","ratio":"0.5","first":["pane","a"],"second":["pane","b"]})",
       "invalid type: string \"0.5\", expected f32"},
      {R"({"kind":"split","id":"s","direction":"down","ratio":null,"first":["pane","a"],"second":["pane","b"]})",
       "invalid type: null, expected f32"},
      {R"({"kind":"split","id":"s","direction":{"down":{}},"ratio":-0.25,"first":["pane","a"],"second":["pane","b"]})", ""},
      {R"({"kind":"split","id":"s","direction":"down"})", "missing field `ratio`"},
      // A child's tag may be the variant's index; the layout's own tag must be a word.
      {R"({"kind":"split","id":"s","direction":"down","ratio":1,"first":{"kind":1,"id":"t","direction":"right","ratio":0.5,"first":["pane","a"],"second":["pane","b"]},"second":{"kind":0,"paneId":"c"}})", ""},
      {R"({"kind":"split","id":"s","direction":"down","ratio":1,"first":{"kind":2,"paneId":"a"},"second":["pane","b"]})",
       "invalid value: integer `2`, expected variant index 0 <= i < 2"},
      {R"({"kind":1,"id":"t","direction":"right","ratio":0.5,"first":["pane","a"],"second":["pane","b"]})",
       "invalid type: integer `1`, expected variant identifier"},
      {R"({"paneId":"p1"})", "missing field `kind`"},
      {R"({"kind":"pane","kind":"pane","paneId":"p1"})", "duplicate field `kind`"},
      {"[]", "missing field `kind`"},
  });
  // A whole ratio comes through as the float it names; the same layouts read from a parsed value.
  const auto whole = read_ok<PaneLayout>(R"(["split","s","right",1,["pane","a"],["pane","b"]])");
  EXPECT_EQ(std::get<PaneLayout::Split>(whole).ratio, 1.0f);
  EXPECT_EQ(value_read<PaneLayout>(R"(["split","s1","right",0.5,["pane","a"],{"paneId":"b","kind":"pane"}])"), expected);
  EXPECT_EQ(value_error<PaneLayout>(R"({"kind":"Pane","paneId":"p1"})"), "unknown variant `Pane`, expected `pane` or `split`");
}

TEST(TabRecords, ValueEntryPoints) {
  // Answers read through a parsed value: a repeated key keeps its last value.
  EXPECT_EQ(value_error<TabSummary>(tab_with(R"(,"label":"again")")), "");
  EXPECT_EQ(value_error<DraftStarted>("{}"), "missing field `id`");
  // Null does not stand for a missing tab: the key, when present, must hold a whole tab.
  EXPECT_EQ(value_error<DraftStarted>(R"({"id":"d","tab":null})"),
            "invalid type: null, expected struct TabSummary");
  // A closed pane has no required key, so an empty object reads.
  EXPECT_EQ(value_error<ClosedPane>("{}"), "");
  // Enumerations in a parsed value: the word, or an object whose one key is the word.
  EXPECT_EQ(value_error<TabSummary>(tab_with(R"(,"labelSource":{"agent":null})")), "");
  // An object without a key names no word and fails; only the failure is checked, not its text.
  EXPECT_NE(value_error<TabSummary>(tab_with(R"(,"labelSource":{})")), "");
  // The tab already has "number":1, so the error shows that the later 2.0 took its place.
  EXPECT_EQ(value_error<TabSummary>(tab_with(R"(,"number":2.0)")),
            "invalid type: floating point `2.0`, expected u32");
  EXPECT_EQ(value_error<TabSummary>(tab_with(R"(,"createdBy":["c",null,"p",null])")), "");
  EXPECT_EQ(value_error<FreeTerminalSpace>(R"(["s"])"),
            "invalid length 1, expected struct FreeTerminalSpace with 2 elements");
}

TEST(TerminalRecords, FreeTerminalsSizesAndTargets) {
  // Id and folder are required; the title may be left out but not null.
  expect_errors<FreeTerminal>({
      {R"({"id":"t1","folder":"w"})", ""},
      {R"({"id":"t1"})", "missing field `folder`"},
      {R"({"id":"t1","folder":"w","title":null})", "invalid type: null, expected a string"},
      {R"(["t1","w"])", ""},
      {R"(["t1"])", "invalid length 1, expected struct FreeTerminal with 5 elements"},
  });
  // Both sizes are u16, so 65535 is the largest and 65536 fails.
  expect_errors<PtySize>({
      {R"({"cols":80,"rows":24})", ""},
      {R"({"cols":65536,"rows":24})", "invalid value: integer `65536`, expected u16"},
      {R"({"cols":80})", "missing field `rows`"},
      {"[80,24]", ""},
  });
  // The first tab reads, so the missing pane id is reported. In the second the tab itself is
  // incomplete, and its message comes out although the pane id is there.
  expect_errors<TabTarget>({
      {R"({"tab":)" + tab_with("") + "}", "missing field `paneId`"},
      {R"({"tab":{"id":"t"},"paneId":"p"})", "missing field `spaceId`"},
  });
}

TEST(TerminalRecords, AttachHeaderAtTheHeadOfOutput) {
  // The header is JSON between this opening and the two characters escape and backslash; what
  // follows them is the terminal's own output.
  const std::string open(kAttachOpening);
  // The split points into its input, which must outlive it.
  const std::string resumed = open + R"({"stream":"a","offset":5,"resumed":true})" + "\x1b\\hello";
  auto split = state::terminal_attach::read_attach_marker(resumed);
  ASSERT_TRUE(split);
  EXPECT_EQ(split->header.stream, "a");
  EXPECT_EQ(split->header.offset, 5u);
  EXPECT_TRUE(split->header.resumed);
  EXPECT_EQ(split->output, "hello");

  // The offset is the largest u64, which must come through exactly. The header leaves out the
  // resumed flag and the size, and nothing follows it.
  const std::string bare = open + R"({"stream":"s","offset":18446744073709551615})" + "\x1b\\";
  split = state::terminal_attach::read_attach_marker(bare);
  ASSERT_TRUE(split);
  EXPECT_EQ(split->header.offset, 18446744073709551615u);
  EXPECT_FALSE(split->header.resumed);
  EXPECT_EQ(split->header.size, std::nullopt);
  EXPECT_EQ(split->output, "");

  // The result is empty for a header without its end, for one that is not JSON, for a lone escape
  // without the backslash, for plain output, for a negative offset and for a size that lacks its
  // rows. The caller sees no difference between these cases.
  for (const std::string& piece : {open + R"({"stream":"s","offset":0})", open + "not json\x1b\\x",
                                  open + "\x1b", std::string("plain output"),
                                  open + R"({"stream":"s","offset":-1})" + "\x1b\\",
                                  open + R"({"stream":"s","offset":0,"size":{"cols":80}})" + "\x1b\\"}) {
    EXPECT_FALSE(state::terminal_attach::read_attach_marker(piece)) << piece;
  }
}

}  // namespace
}  // namespace records
