/*
 * Feeds small JSON texts to the issue view readers and compares what comes back, then checks the
 * exact text the writer produces. Most tests go through two helpers: one parses text into views,
 * the other turns views into a string. The readers are lenient, so a bad member or entry is
 * dropped or replaced by a default while the rest is kept; text that isn't JSON gives no value at
 * all. The last tests join both directions in a round trip and check how view names are cleaned.
 */
#include "state/issue_view/issue_view.hpp"

#include <gtest/gtest.h>

#include "core/text.hpp"
#include "json/json.hpp"

namespace state::issue_view {
namespace {

// A failed read is recorded with its text and then yields empty views, so the calling test runs on
// instead of dereferencing nothing. Text that is expected not to parse goes to read_issue_views
// directly.
IssueViews read(std::string_view text) {
  auto views = read_issue_views(text);
  EXPECT_TRUE(views) << text;
  return views ? *views : IssueViews{};
}

std::string written(const IssueViews& views) {
  json::Writer w;
  write_issue_views(w, views);
  return w.take();
}

// Valid JSON of the wrong shape still counts as a successful read and gives empty views, while the
// cut-off text in the last check gives no value. Empty views are written with all three members
// present.
TEST(IssueViews, NotAnArrayOrObjectGivesNothing) {
  const auto views = read(R"({"saved":"x"})");
  EXPECT_EQ(views, IssueViews{});
  EXPECT_EQ(written(views), R"({"version":2,"saved":[],"states":{}})");
  EXPECT_EQ(read("[1,2]"), IssueViews{});
  EXPECT_FALSE(read_issue_views(std::string_view("{\"saved\":")));
}

// Nine entries go in and two come out. The id "backlog", the second "a", the blank name, the
// 101-character id, the empty id, the bare string and the entry without a name are each dropped.
// For the repeated id the first entry wins. The 80-letter name is shortened to 60 rather than
// rejected.
TEST(IssueViews, SavedViewsAreValidated) {
  const std::string long_id(101, 'x');
  const auto views = read(std::string(R"({"version":2,"saved":[
      {"id":"backlog","name":"Mine"},
      {"id":"a","name":"  First   view "},
      {"id":"a","name":"Again"},
      {"id":"b","name":"   "},
      {"id":")") + long_id + R"(","name":"Long"},
      {"id":"","name":"Empty"},
      {"id":"c","name":")" + std::string(80, 'n') + R"("},
      "not an object",
      {"id":"d"}]})");
  ASSERT_EQ(views.saved.size(), 2u);
  EXPECT_EQ(views.saved[0].id, "a");
  EXPECT_EQ(views.saved[0].name, "First view");
  EXPECT_EQ(views.saved[0].state, IssueViewState::standard_default());
  EXPECT_EQ(views.saved[1].name, std::string(60, 'n'));
}

// The limit counts entries looked at, not entries kept: fifty rejected ones use it up, so the
// valid 51st is never reached.
TEST(IssueViews, OnlyTheFirstFiftySavedEntriesAreRead) {
  std::string text = R"({"saved":[)";
  for (int i = 0; i < 50; ++i) text += R"({"id":"backlog","name":"x"},)";
  text += R"({"id":"late","name":"Late"}]})";
  EXPECT_TRUE(read(text).saved.empty());
}

// Without a current version, manual ascending order is upgraded to priority descending, while the
// board layout survives. The state for "gone" is dropped because no saved view has that id, yet
// "active" is kept without one.
TEST(IssueViews, StatesAndMigration) {
  constexpr std::string_view kStates =
      R"("saved":[{"id":"mine","name":"Mine","state":{"ordering":"manual","direction":"asc","layout":"board"}}],
         "states":{"mine":{"grouping":"none"},"active":{"ordering":"manual","direction":"asc"},"gone":{}})";
  const auto legacy = read(std::string("{") + std::string(kStates) + "}");
  ASSERT_EQ(legacy.saved.size(), 1u);
  EXPECT_EQ(legacy.saved[0].state.ordering, IssueOrdering::Priority);
  EXPECT_EQ(legacy.saved[0].state.direction, SortDirection::Descending);
  EXPECT_EQ(legacy.saved[0].state.layout, IssueLayout::Board);
  ASSERT_EQ(legacy.states.size(), 2u);
  EXPECT_FALSE(legacy.states.contains("gone"));
  // Read over the saved view's own state, then upgraded.
  EXPECT_EQ(legacy.states.at("mine").layout, IssueLayout::Board);
  EXPECT_EQ(legacy.states.at("mine").grouping, IssueGrouping::None);
  EXPECT_EQ(legacy.states.at("mine").ordering, IssueOrdering::Priority);
  EXPECT_EQ(legacy.states.at("active").ordering, IssueOrdering::Priority);

  // The version has to be the integer 2 to count as current. The float 2.0 and the string "2" are
  // treated like an old version, so the upgrade still runs.
  for (const char* version : {R"("version":1,)", R"("version":2.0,)", R"("version":-2,)", R"("version":"2",)"}) {
    EXPECT_EQ(read(std::string("{") + version + std::string(kStates) + "}").saved[0].state.ordering,
              IssueOrdering::Priority)
        << version;
  }
  // The same members under version 2 keep manual ascending order, which shows that the version
  // alone triggers the upgrade.
  const auto current = read(std::string(R"({"version":2,)") + std::string(kStates) + "}");
  EXPECT_EQ(current.saved[0].state.ordering, IssueOrdering::Manual);
  EXPECT_EQ(current.saved[0].state.direction, SortDirection::Ascending);
  EXPECT_EQ(current.states.at("active").ordering, IssueOrdering::Manual);
}

TEST(ViewState, MembersFallBackOneByOne) {
  const auto base = IssueViewState::standard_default();
  // The parse result is dereferenced unchecked, so each text given here must be valid JSON.
  auto state = [&](std::string_view text) { return read_view_state(*json::parse(text), base); };
  EXPECT_EQ(state("[]"), base);
  EXPECT_EQ(state(R"({"layout":"grid","grouping":7,"showSubIssues":"no"})"), base);
  // A new ordering without a direction takes that ordering's own direction.
  const auto title = state(R"({"ordering":"title","direction":"sideways"})");
  EXPECT_EQ(title.ordering, IssueOrdering::Title);
  EXPECT_EQ(title.direction, SortDirection::Ascending);
  EXPECT_EQ(state(R"({"ordering":"priority","direction":"up"})").direction, SortDirection::Descending);
  // Known properties come back in a fixed order without repeats, whatever order the input used:
  // "updated" stands first in the text but lands after "id".
  EXPECT_EQ(state(R"({"properties":["updated","id","bogus",3,"id"]})").properties,
            (std::vector<IssueProperty>{IssueProperty::Id, IssueProperty::Updated}));
  // An array with no known name gives an empty list, whereas a value that isn't an array falls
  // back to the base list.
  EXPECT_TRUE(state(R"({"properties":["bogus"]})").properties.empty());
  EXPECT_EQ(state(R"({"properties":"id"})").properties, base.properties);
}

TEST(FilterRules, ReadAndNarrowed) {
  auto rule = [](std::string_view text) { return read_filter_rule(*json::parse(text)); };
  // The unknown operator "isnot" leaves the rule un-negated instead of rejecting it, and values
  // that don't fit the field are removed one by one.
  const auto status = rule(R"({"field":"status","op":"isnot","values":["todo","Todo","",5]})");
  ASSERT_TRUE(status);
  EXPECT_FALSE(status->negated);
  EXPECT_EQ(status->values, (std::vector<std::string>{"todo"}));
  // A field that isn't accepted, or is absent, loses the whole rule. An unusable value, as in the
  // creator case below, leaves the rule in place with an empty list.
  EXPECT_FALSE(rule(R"({"field":"assignee","values":["a"]})"));
  EXPECT_FALSE(rule(R"({"op":"is"})"));
  const auto label = rule(R"({"field":"label"})");
  ASSERT_TRUE(label);
  EXPECT_EQ(*label, (IssueFilterRule{{}, false, IssueFilterField::Label}));
  EXPECT_TRUE(rule(R"({"field":"creator","op":"is-not","values":["someone"]})")->values.empty());
  EXPECT_TRUE(rule(R"({"field":"creator","op":"is-not"})")->negated);
  EXPECT_EQ(rule(R"({"field":"created","values":["week","year"]})")->values, (std::vector<std::string>{"week"}));

  // Twenty rules without a field come before a valid one, and the result is empty, so rejected
  // rules count towards the limit here too.
  std::string many = "[";
  for (int i = 0; i < 20; ++i) many += R"({"op":"is"},)";
  many += R"({"field":"pr"}])";
  EXPECT_TRUE(read_filter_rules(json::parse(many)->as_array()).empty());

  // The length is counted in characters: 200 two-byte letters are kept, 201 are not.
  auto letters = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "\u00e9";
    return s;
  };
  json::Array values;
  values.emplace_back(std::string(201, 'v'));
  values.emplace_back(letters(201));
  values.emplace_back(std::string(200, 'w'));
  values.emplace_back(letters(200));
  values.emplace_back(nullptr);
  values.emplace_back(3);
  values.emplace_back("");
  for (int i = 0; i < 300; ++i) values.emplace_back("x");
  // Here the limit counts values kept: the two 201-character strings, null, 3 and the empty string
  // cost nothing. The two 200-character strings plus 198 copies of "x" make 200, so repeats are
  // not merged.
  const auto kept = IssueFilterRule::read_values(values);
  ASSERT_EQ(kept.size(), 200u);
  EXPECT_EQ(kept[0], std::string(200, 'w'));
  EXPECT_EQ(kept[1], letters(200));
  EXPECT_EQ(kept[2], "x");
}

// The exact text fixes member order as well as content. The empty property list is written as []
// and must read back as empty, not as the default list. Manual order survives the trip because
// version 2 is written with it.
TEST(IssueViews, WrittenAndReadBack) {
  IssueViews views;
  auto state = IssueViewState::standard_default();
  state.properties.clear();
  state.filters = {IssueFilterRule{{"todo", "done"}, true, IssueFilterField::Status}};
  state.ordering = IssueOrdering::Manual;
  state.direction = SortDirection::Ascending;
  views.saved.push_back(SavedIssueView{"mine", "Mine", state});
  views.states["active"] = IssueViewState::standard_default();
  const std::string text = written(views);
  EXPECT_EQ(text,
            R"({"version":2,"saved":[{"id":"mine","name":"Mine","state":{"layout":"list","grouping":"status",)"
            R"("ordering":"manual","direction":"asc","showSubIssues":true,"showEmptyGroups":false,"properties":[],)"
            R"("filters":[{"field":"status","op":"is-not","values":["todo","done"]}]}}],"states":{"active":)"
            R"({"layout":"list","grouping":"status","ordering":"priority","direction":"desc","showSubIssues":true,)"
            R"("showEmptyGroups":false,"properties":["priority","id","status","labels","branch","pr","workspace",)"
            R"("due","created"],"filters":[]}}})");
  EXPECT_EQ(read(text), views);

  json::Writer w;
  w.begin_object();
  // This writes a key and its value into an object that is already open, hence the begin and end
  // calls around it.
  write_issue_views_member(w, "issue_views", {{"w1", views}, {"w2", IssueViews{}}});
  w.end_object();
  const auto session = json::parse(w.take());
  ASSERT_TRUE(session);
  const json::Value* member = session->find("issue_views");
  ASSERT_TRUE(member && member->find("w1") && member->find("w2"));
  EXPECT_EQ(read_issue_views(*member->find("w1")), views);
}

// Runs of whitespace, including no-break and ideographic spaces, shrink to one space, and a name
// with nothing else gives no value. In the 61-character name the cut leaves a trailing space,
// which trimming removes, so 59 letters remain.
TEST(ViewNames, Normalised) {
  EXPECT_EQ(normalize_view_name("\t a \u00a0 b\n"), "a b");
  EXPECT_EQ(normalize_view_name("\u3000"), std::nullopt);
  // Cut at 60 characters (not bytes), then trimmed.
  EXPECT_EQ(normalize_view_name(std::string(59, 'a') + " b"), std::string(59, 'a'));
  // Seventy two-byte letters take 140 bytes. Cutting by bytes would leave 30 letters; the check
  // wants 60.
  const std::string accents = [] {
    std::string s;
    for (int i = 0; i < 70; ++i) s += "\u00e9";
    return s;
  }();
  EXPECT_EQ(core::utf8_char_count(*normalize_view_name(accents)), 60u);
}

}  // namespace
}  // namespace state::issue_view
