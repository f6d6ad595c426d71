/*
 * Checks how the list filters are written as JSON and how the pull and agent filters decide
 * whether a row passes. A filter keeps its state as a word, which is read into a code by exact
 * match; a word that is not known reads as no code, and the filter then lets every state through.
 * The query words reach the match as a separate list, not through the filter's own query. Most
 * table cases start from a default filter and set at most one member, so a failure points at one
 * condition.
 */
#include "state/listing_filters.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ListingFiltersFile, EveryMemberIsWrittenInItsPlace) {
  // The comparison is by exact text, so member order, the two-space indent and the missing final
  // line break all count. Indenting the raw string to suit the code would change what is expected.
  // Unset choices are written as null, not left out.
  EXPECT_EQ(state::ListingFilters{}.to_json(), R"({
  "processes": {
    "query": "",
    "kind": null,
    "top_id": null,
    "only_running": false
  },
  "agents": {
    "query": "",
    "state": null,
    "workspace_id": null,
    "space_id": null,
    "provider": null,
    "with_pr": false
  },
  "pulls": {
    "query": "",
    "state": null,
    "space_id": null,
    "author": null,
    "mine": false,
    "with_agents": false
  }
})");
  state::ListingFilters set;
  set.pulls.author = "a\"b";
  set.pulls.mine = true;
  const std::string text = set.to_json();
  // In a raw string the backslash is literal, so this looks for the escaped quote as it stands in
  // the output. The closing comma also checks that another member follows.
  EXPECT_NE(text.find(R"("author": "a\"b",)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("mine": true,)"), std::string::npos) << text;
}

}  // namespace

namespace {

using state::AgentFilter;
using state::AgentMatchRow;
using state::PullFilter;
using state::PullMatchRow;

// The search text is in lower case already, since the pull match compares it with the words as
// they are.
PullMatchRow sample_request() {
  PullMatchRow row;
  row.search_text = "fix the login redirect #128 fix/login";
  row.space_id = "sp-web";
  // A state filter passes when its code is among these, so one request answers to several words.
  row.states = {0, 2, 4};  // open, ready and failing at once
  row.author = "mira";
  row.mine = false;
  row.has_agents = true;
  return row;
}

// Each pull condition on its own, then the "mine" choice that counts only while it is offered.
TEST(PullFilterMatches, EachConditionAndTheMineChoice) {
  struct Case {
    const char* name;
    PullFilter filter;
    std::vector<std::string> words;
    bool mine_offered;
    bool passes;
  };
  // Builds a filter from its defaults, lets the given function change it and returns it, so that
  // each case fits on one line.
  const auto with = [](auto set) {
    PullFilter f;
    set(f);
    return f;
  };
  // Compare "merged" with "Merged": the first reads as code 5, which the row does not hold, so the
  // row fails; the second reads as nothing, so no state is asked for and the row passes.
  const std::vector<Case> cases = {
      {"no condition", {}, {}, true, true},
      {"state held among several", with([](PullFilter& f) { f.state = "open"; }), {}, true, true},
      {"state failing", with([](PullFilter& f) { f.state = "failing"; }), {}, true, true},
      {"state not held", with([](PullFilter& f) { f.state = "merged"; }), {}, true, false},
      {"state in capitals sets nothing", with([](PullFilter& f) { f.state = "Merged"; }), {}, true, true},
      {"unknown state word", with([](PullFilter& f) { f.state = "stale"; }), {}, true, true},
      {"same space", with([](PullFilter& f) { f.space_id = "sp-web"; }), {}, true, true},
      {"other space", with([](PullFilter& f) { f.space_id = "sp-api"; }), {}, true, false},
      {"same author", with([](PullFilter& f) { f.author = "mira"; }), {}, true, true},
      {"other author", with([](PullFilter& f) { f.author = "Mira"; }), {}, true, false},
      {"mine offered, not the user's", with([](PullFilter& f) { f.mine = true; }), {}, true, false},
      {"mine not offered has no effect", with([](PullFilter& f) { f.mine = true; }), {}, false, true},
      {"with agents", with([](PullFilter& f) { f.with_agents = true; }), {}, true, true},
      {"every word inside", {}, {"login", "#128"}, true, true},
      {"one word missing", {}, {"login", "logout"}, true, false},
      {"words are not lower-cased here", {}, {"Login"}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.filter.matches(c.words, sample_request(), c.mine_offered), c.passes);
  }
  // A row without an author cannot meet a filter that names one.
  PullMatchRow authorless = sample_request();
  authorless.author.reset();
  EXPECT_FALSE(with([](PullFilter& f) { f.author = "mira"; }).matches({}, authorless, true));
  PullMatchRow mine = sample_request();
  mine.mine = true;
  EXPECT_TRUE(with([](PullFilter& f) { f.mine = true; }).matches({}, mine, true));
}

// These texts keep their capitals, unlike the pull row's search text, because the agent match
// lowers them itself. The words must still come in lower case.
AgentMatchRow sample_agent() {
  AgentMatchRow row;
  row.workspace_id = "ws-1";
  row.space_id = "sp-web";
  row.provider = "claude";
  row.has_pull_request = false;
  row.texts = {"Fix the login redirect", "", "Web", "fix/login", "Édited the session cookie"};
  return row;
}

// Each agent condition on its own; the query looks through all five texts lower-cased.
TEST(AgentFilterMatches, EachConditionAndTheFiveSearchTexts) {
  struct Case {
    const char* name;
    AgentFilter filter;
    std::vector<std::string> words;
    // The row's state is passed to the match beside the row, as a code: 3 is ended and 1 is
    // working.
    std::uint8_t row_state;
    bool passes;
  };
  const auto with = [](auto set) {
    AgentFilter f;
    set(f);
    return f;
  };
  // Each word may be found in a different text: "login" is in the first, "web" in the third and
  // "cookie" in the fifth. Every condition has to hold, so a matching word does not make up for
  // another provider. The "Working" case passes on a row in state 3 because the capital makes the
  // word unknown.
  const std::vector<Case> cases = {
      {"no condition", {}, {}, 2, true},
      {"state equal", with([](AgentFilter& f) { f.state = "ended"; }), {}, 3, true},
      {"state differs", with([](AgentFilter& f) { f.state = "ended"; }), {}, 1, false},
      {"state with a capital sets nothing", with([](AgentFilter& f) { f.state = "Working"; }), {}, 3, true},
      {"same workspace", with([](AgentFilter& f) { f.workspace_id = "ws-1"; }), {}, 0, true},
      {"other workspace", with([](AgentFilter& f) { f.workspace_id = "ws-2"; }), {}, 0, false},
      {"other space", with([](AgentFilter& f) { f.space_id = "sp-api"; }), {}, 0, false},
      {"other provider whatever the query", with([](AgentFilter& f) { f.provider = "codex"; }), {"login"}, 0, false},
      {"with a pull request", with([](AgentFilter& f) { f.with_pr = true; }), {}, 0, false},
      {"words across texts", {}, {"login", "web", "cookie"}, 0, true},
      {"word in the linked label", {}, {"fix/login"}, 0, true},
      {"lower-cased beyond ASCII", {}, {"édited"}, 0, true},
      {"a word found nowhere", {}, {"logout"}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.filter.matches(c.words, c.row_state, sample_agent()), c.passes);
  }
  // A row with no workspace or space fails a filter that asks for one, rather than being let
  // through as unknown.
  AgentMatchRow placeless = sample_agent();
  placeless.workspace_id.reset();
  placeless.space_id.reset();
  EXPECT_FALSE(with([](AgentFilter& f) { f.workspace_id = "ws-1"; }).matches({}, 0, placeless));
  EXPECT_FALSE(with([](AgentFilter& f) { f.space_id = "sp-web"; }).matches({}, 0, placeless));
}

// The stored words of both filters, compared exactly.
TEST(ListingStateWords, ExactWordsOnly) {
  // These codes are the numbers that a pull row keeps in its states, so the two must change
  // together. Neither case nor surrounding blanks are forgiven.
  const std::pair<std::optional<std::string>, std::optional<std::uint8_t>> pulls[] = {
      {"open", 0},           {"draft", 1},           {"ready", 2},  {"changes-requested", 3},
      {"failing", 4},        {"merged", 5},          {"closed", 6}, {"Merged", std::nullopt},
      {" open", std::nullopt}, {std::nullopt, std::nullopt}};
  for (const auto& [word, code] : pulls) {
    PullFilter f;
    f.state = word;
    // The fallback text names the case that has no word at all.
    EXPECT_EQ(views::pages::listing::read_pull_state_filter(f), code) << word.value_or("(none)");
  }
  // These ranks are what the agent match compares with the row's state. A blank in place of the
  // hyphen makes the word unknown.
  const std::pair<std::optional<std::string>, std::optional<std::uint8_t>> agents[] = {
      {"needs-you", 0},         {"working", 1},           {"idle", 2}, {"ended", 3},
      {"", std::nullopt},       {"Working", std::nullopt}, {"needs you", std::nullopt},
      {std::nullopt, std::nullopt}};
  for (const auto& [word, rank] : agents) {
    AgentFilter f;
    f.state = word;
    EXPECT_EQ(views::pages::listing::read_agent_state_filter(f), rank) << word.value_or("(none)");
  }
}

}  // namespace
