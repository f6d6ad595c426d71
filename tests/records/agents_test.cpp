/*
 * Reads JSON texts into the record structs and compares the values or the error messages that come
 * out. read_ok yields the record of a text that must be readable, while expect_errors takes rows
 * of a text and the message it must give, with no message for a text that is accepted. A record
 * can be written as an object or as an array of its fields in order, and the two forms differ in
 * what may be left out. Some messages carry a struct's element count, so adding a field changes
 * them.
 */
#include <gtest/gtest.h>

#include "records/agents.hpp"
#include "records/conversations.hpp"
#include "records/inbox.hpp"
#include "records/optimization.hpp"
#include "records/preferences.hpp"
#include "records/setup.hpp"
#include "read_support.hpp"

namespace records {
namespace {

using records_test::expect_errors;
using records_test::read_ok;
using records_test::value_error;

// extra goes in just before the closing brace, so it has to be empty or start with a comma. The
// base already holds `title` and `steps`, so giving either again tests the duplicate check; it
// leaves out `mode`, which then reads as Terminal.
std::string conversation_with(std::string_view extra) {
  return std::string(
             R"({"id":"c","seat":"claude:main","agentSessionId":"a","spaceId":"s","title":"t","activity":"idle","steps":[],"terminalOpen":true,"lastActivityAt":1)") +
         std::string(extra) + "}";
}

TEST(ConversationRecords, Summary) {
  const auto c = read_ok<ConversationSummary>(conversation_with(""));
  EXPECT_EQ(c.mode, ConversationMode::Terminal);
  EXPECT_EQ(c.last_action, std::nullopt);
  EXPECT_FALSE(c.seen);
  EXPECT_FALSE(c.archived);
  EXPECT_TRUE(c.pull_requests.empty());

  // In an array, the reported length is the position of the first absent field that has no
  // default, not the number of elements given. Twelve elements stop at position 12; with a 13th,
  // positions 13 to 17 fall back to defaults and the error names 18, where the accepted row has
  // `true`. `steps` given as null reports the duplicate, because a repeated name is refused before
  // its value is read.
  expect_errors<ConversationSummary>({
      {R"({"title":"t"})", "missing field `id`"},
      {conversation_with(R"(,"lastAction":null,"attention":null)"), ""},
      {conversation_with(R"(,"attention":"question","mode":"chat")"), ""},
      {conversation_with(R"(,"mode":"Chat")"), "unknown variant `Chat`, expected `terminal` or `chat`"},
      {conversation_with(R"(,"mode":null)"), "expected value"},
      {conversation_with(R"(,"steps":null)"), "duplicate field `steps`"},
      {conversation_with(R"(,"seen":null)"), "invalid type: null, expected a boolean"},
      {conversation_with(R"(,"contextPercent":42,"model":{"x":[1]})"), ""},
      {conversation_with(R"(,"title":"t")"), "duplicate field `title`"},
      {R"(["c","s","a","terminal",null,"s","t",null,[],"idle",null,[]])",
       "invalid length 12, expected struct ConversationSummary with 28 elements"},
      {R"(["c","s","a","terminal",null,"s","t",null,[],"idle",null,[],null])",
       "invalid length 18, expected struct ConversationSummary with 28 elements"},
      {R"(["c","s","a","terminal",null,"s","t",null,[],"idle",null,[],null,null,[],[],null,[],true,null,1])", ""},
      {R"("c")", "invalid type: string \"c\", expected struct ConversationSummary"},
  });
  EXPECT_EQ(read_ok<ConversationSummary>(conversation_with(R"(,"contextPercent":42)")).context_percent,
            42.0);
  // This text is written out in full because conversation_with already holds `steps` and would
  // hide the type error behind the duplicate one.
  EXPECT_EQ(records_test::read_error<ConversationSummary>(
                R"({"id":"c","seat":"s","agentSessionId":"a","spaceId":"s","title":"t","activity":"idle","steps":null})"),
            "invalid type: null, expected a sequence");
  // An integer field refuses a number written with an exponent even when its value is whole: 1e12
  // counts as floating point.
  EXPECT_EQ(records_test::read_error<ConversationSummary>(
                R"({"id":"c","seat":"s","agentSessionId":"a","spaceId":"s","title":"t","activity":"idle","steps":[],"terminalOpen":true,"lastActivityAt":1e12})"),
            "invalid type: floating point `1000000000000.0`, expected i64");
}

TEST(ConversationRecords, Members) {
  // `text` has a default and `done` has none, so the empty array is reported as length 1, the
  // position of `done`, rather than 0. With `[true]` the type error at position 0 comes before the
  // missing second element is noticed.
  expect_errors<ConversationStep>({
      {R"({"done":true})", ""},
      {R"({"text":"x"})", "missing field `done`"},
      {"[]", "invalid length 1, expected struct ConversationStep with 3 elements"},
      {"[true]", "invalid type: boolean `true`, expected a string"},
      {R"(["",true])", ""},
  });
  expect_errors<ConversationEnded>({
      {R"({"at":0})", ""},
      {R"({"at":1.5})", "invalid type: floating point `1.5`, expected i64"},
      {R"({"exitCode":0})", "missing field `at`"},
  });
  EXPECT_EQ(read_ok<ConversationEnded>(R"({"at":1,"exitCode":-1})").exit_code, -1);
  expect_errors<ConversationTab>({
      {R"({"id":"t","number":4294967296,"label":"l","labelSource":"agent","pane":1})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"id":"t","number":1,"label":"l","labelSource":"agent","pane":-1})",
       "invalid value: integer `-1`, expected u32"},
      {R"({"id":"t","number":1,"label":"l","labelSource":"agent","pane":1})", ""},
      {R"(["t",1,"l","agent"])", "invalid length 4, expected struct ConversationTab with 5 elements"},
  });
  expect_errors<PendingRequest>({
      {R"({"id":"r","kind":"anything","summary":""})", ""},
      {R"({"id":"r","summary":""})", "missing field `kind`"},
  });

  ConversationSummary c;
  // Paragraphs win over the summary when there are any. Without them the summary becomes the one
  // paragraph, even when it is an empty string; an absent summary gives an empty list.
  c.paragraphs = {"a", "b"};
  c.summary = "ignored";
  EXPECT_EQ(ConversationSummary::summary_paragraphs(c), (std::vector<std::string>{"a", "b"}));
  c.paragraphs.clear();
  c.summary = "";
  EXPECT_EQ(ConversationSummary::summary_paragraphs(c), std::vector<std::string>{""});
  c.summary.reset();
  EXPECT_TRUE(ConversationSummary::summary_paragraphs(c).empty());
}

TEST(AgentRecords, ContextWithThreeStateOptimizations) {
  for (std::string_view empty : {"{}", "[]"}) {
    const auto ctx = read_ok<AgentContext>(empty);
    EXPECT_EQ(ctx, AgentContext{});
    EXPECT_EQ(ctx.optimizations, std::nullopt);
  }
  // The nested optionals keep three cases apart: an absent field leaves the outer one empty, null
  // sets the outer one around an empty inner one, and an object sets both. A single optional would
  // make a stated null look like an absent field.
  const auto stated_none = read_ok<AgentContext>(R"({"optimizations":null})");
  ASSERT_TRUE(stated_none.optimizations.has_value());
  EXPECT_EQ(*stated_none.optimizations, std::nullopt);
  const auto given = read_ok<AgentContext>(R"({"optimizations":{}})");
  ASSERT_TRUE(given.optimizations && *given.optimizations);
  EXPECT_EQ(**given.optimizations, LaunchOptimizations{});

  // A name counts as given even if its first value was null, so the second `plan` is a duplicate.
  // Unknown names are skipped with everything nested in them. `limits` refuses null itself, while
  // the `weekly` inside it accepts null.
  expect_errors<AgentContext>({
      {R"({"limits":null})", "invalid type: null, expected struct Limits"},
      {R"({"limits":{"weekly":null}})", ""},
      {R"({"conversationId":null})", "invalid type: null, expected a string"},
      {R"({"cwd":null})", ""},
      {R"({"costUsd":"3"})", "invalid type: string \"3\", expected f64"},
      {R"({"tool":"a","tool":"b"})", "duplicate field `tool`"},
      {R"({"plan":null,"plan":"p"})", "duplicate field `plan`"},
      {R"({"deep":[[[{"a":[1]}]]],"seat":"s"})", ""},
  });
  EXPECT_EQ(read_ok<AgentContext>(R"({"account":{}})").account, Account{});
  EXPECT_EQ(read_ok<AgentContext>(R"({"costUsd":3})").cost_usd, 3.0);
  EXPECT_EQ(read_ok<AgentContext>(R"(["c","t"])").tool, "t");
  EXPECT_EQ(read_ok<LimitWindow>(R"({"resetsAt":100})").resets_at, 100.0);
  expect_errors<LimitWindow>({
      {"[1,2,3]", "trailing characters"},
      {"[1,2,]", "trailing comma"},
      {R"({"usedPercent":null})", "invalid type: null, expected f64"},
  });
}

TEST(AgentRecords, OptionsCatalogueAndCliStatus) {
  // None of these records has a required field, so an empty object and an empty array both give
  // the default value.
  for (std::string_view empty : {"{}", "[]"}) {
    EXPECT_EQ(read_ok<AgentOptionsCatalog>(empty), AgentOptionsCatalog{});
    EXPECT_EQ(read_ok<SeatAccount>(empty), SeatAccount{});
    EXPECT_EQ(read_ok<AgentProviderOption>(empty), AgentProviderOption{});
    EXPECT_EQ(read_ok<ChatOffer>(empty), ChatOffer{});
    EXPECT_EQ(read_ok<ProviderStatus>(empty), ProviderStatus{});
  }
  // std::in_place sets the outer optional around an empty inner one, which is what a stated null
  // must read as.
  EXPECT_EQ(read_ok<AgentOptionsCatalog>(R"({"caveman":null})").caveman,
            std::optional<std::optional<std::string>>(std::in_place));
  EXPECT_EQ(read_ok<AgentOptionsCatalog>("{}").caveman, std::nullopt);
  EXPECT_EQ(read_ok<AgentOptionsCatalog>(R"({"caveman":"ultracave"})").caveman,
            std::optional<std::optional<std::string>>("ultracave"));
  EXPECT_EQ(read_ok<AgentProviderOption>(R"({"chat":{}})").chat, ChatOffer{});
  EXPECT_EQ(read_ok<AgentProviderOption>(R"({"chat":null,"modelInput":null})").chat, std::nullopt);
  const auto seat = read_ok<SeatAccount>(R"(["claude","main"])");
  EXPECT_EQ(seat.tool, "claude");
  EXPECT_EQ(seat.seat, "main");

  expect_errors<SeatAccount>({
      {R"(["a","b","c","d","e","f","g"])", "trailing characters"},
      {R"({"seat":"a","seat":"b"})", "duplicate field `seat`"},
      {R"({"Seat":"a"})", ""},
  });
  expect_errors<AgentProviderOption>({
      {R"({"tool":null})", "invalid type: null, expected a string"},
      {R"({"x":[{"a":1}],"tool":"t"})", ""},
  });
  expect_errors<AgentModelOption>({{"true", "invalid type: boolean `true`, expected struct AgentModelOption"}});
  expect_errors<ProviderStatus>({
      {R"({"signIn":null})", "invalid type: null, expected a string"},
      {R"({"modelInput":null})", "invalid type: null, expected a string"},
      {R"({"account":null})", ""},
      {R"(["t","n",null])", ""},
      {R"({"hooks":true,"hooks":true})", "duplicate field `hooks`"},
      {R"({"hooks":"true"})", "invalid type: string \"true\", expected a boolean"},
  });
}

TEST(OptimizationRecords, Status) {
  const auto status = read_ok<AgentOptimizationsStatus>(
      R"({"memory":{"state":"ready","serverUrl":"u"},"rtk":{},"caveman":{}})");
  EXPECT_EQ(status.rtk, RtkStatus{});
  EXPECT_EQ(status.caveman, CavemanStatus{});
  expect_errors<AgentOptimizationsStatus>({
      {R"({"rtk":{},"caveman":{}})", "missing field `memory`"},
      {R"({"memory":{"state":"ready","serverUrl":"u"},"rtk":{},"caveman":null})",
       "invalid type: null, expected struct CavemanStatus"},
      {R"([{"state":"ready","serverUrl":"u"},{}])",
       "invalid length 2, expected struct AgentOptimizationsStatus with 3 elements"},
  });
  EXPECT_EQ(read_ok<RtkStatus>(R"({"stats":{"commands":12}})").stats, (RtkStats{12.0, 0, 0}));
  EXPECT_EQ(read_ok<RtkStatus>(R"({"stats":null})").stats, std::nullopt);
  expect_errors<RtkStatus>({{R"({"commands":null})", "invalid type: null, expected a sequence"}});
  // Null equals the default here, so this record does not tell a stated null from an absent field.
  EXPECT_EQ(read_ok<LaunchOptimizations>(R"({"caveman":null})"), LaunchOptimizations{});
  EXPECT_EQ(read_ok<CavemanSource>(R"(["p","1"])"), (CavemanSource{"p", "1", "", ""}));
}

TEST(PreferenceRecords, HostPreferences) {
  const auto prefs = read_ok<Preferences>(R"({"tabNaming":"both"})");
  EXPECT_EQ(prefs.tab_naming, "both");
  EXPECT_EQ(prefs.agent_caveman, std::nullopt);
  EXPECT_EQ(prefs.agent_limit, std::nullopt);
  EXPECT_EQ(read_ok<Preferences>(R"(["number"])").tab_naming, "number");
  EXPECT_EQ(read_ok<Preferences>(R"({"tabNaming":"whatever"})").tab_naming, "whatever");
  EXPECT_EQ(read_ok<Preferences>(R"({"tabNaming":"a","agentCaveman":null})").agent_caveman,
            std::optional<std::optional<std::string>>(std::in_place));

  // Repeated keys in a map are allowed and the last value wins, so `claude` ends up false, whereas
  // a repeated field name of a record is an error. The map is ordered by key, which puts `claude`
  // ahead of `z`.
  const auto rtk = read_ok<Preferences>(R"({"tabNaming":"a","agentRtk":{"z":true,"claude":true,"claude":false}})");
  ASSERT_TRUE(rtk.agent_rtk);
  EXPECT_EQ(rtk.agent_rtk->begin()->first, "claude");
  EXPECT_FALSE(rtk.agent_rtk->at("claude"));

  // `tabNaming` is the one field that must be given: both `{}` and `[]` fail on it, the array with
  // length 0 because it comes first of the 18.
  expect_errors<Preferences>({
      {"{}", "missing field `tabNaming`"},
      {"[]", "invalid length 0, expected struct Preferences with 18 elements"},
      {R"({"tabNaming":"a","agentLimit":null})", ""},
      {R"({"tabNaming":"a","agentLimit":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"tabNaming":"a","agentLimit":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"tabNaming":"a","agentLimit":2.5})", "invalid type: floating point `2.5`, expected u32"},
      {R"({"tabNaming":"a","agentRtk":{"claude":1}})", "invalid type: integer `1`, expected a boolean"},
      {R"({"tabNaming":"a","theme":{"x":[1,2]}})", ""},
  });
  // The answer of a change is read through the parsed value.
  EXPECT_EQ(value_error<Preferences>(R"({"tabNaming":"a","agentCaveman":"caveman"})"), "");
  // A stated null must survive the way through the parsed value too, or it would look like an
  // absent field.
  auto patched = json::read<Preferences>(*json::parse(R"({"tabNaming":"a","agentCaveman":null})"));
  ASSERT_TRUE(patched);
  EXPECT_EQ(patched->agent_caveman, std::optional<std::optional<std::string>>(std::in_place));
}

TEST(InboxRecords, EntriesMessagesSenders) {
  EXPECT_TRUE(read_ok<std::vector<InboxEntry>>("[]").empty());
  const auto entry = read_ok<InboxEntry>(R"({"id":"e","kind":"pane","name":"n","draft":false,"messages":[]})");
  EXPECT_EQ(entry.delivery, "");
  EXPECT_EQ(entry.tab_id, std::nullopt);
  EXPECT_EQ(entry.resets_at, std::nullopt);
  // Seven elements report length 10, the position of `messages`, since positions 7 to 9 have
  // defaults. Four elements stop at position 4, a nullable field: an object may leave it out, as
  // the entry above does, but an array must spell out the null.
  expect_errors<InboxEntry>({
      {R"({"id":"e","kind":"pane","name":"n","messages":[]})", "missing field `draft`"},
      {R"(["e","pane",null,null,null,"n",false])",
       "invalid length 10, expected struct InboxEntry with 11 elements"},
      {R"(["e","pane",null,null])", "invalid length 4, expected struct InboxEntry with 11 elements"},
      {R"({"id":"e","kind":"k","name":"n","draft":true,"delivery":null,"messages":[]})",
       "invalid type: null, expected a string"},
      {R"({"id":"e","kind":"k","name":"n","draft":true,"resetsAt":null,"messages":[]})", ""},
  });
  EXPECT_EQ(read_ok<InboxMessage>(R"({"id":"m","text":"t","createdAt":1700000000000,"from":{}})").created_at,
            1700000000000.0);
  expect_errors<InboxMessage>({
      {R"({"id":"m","text":"t","createdAt":1,"from":null})", "invalid type: null, expected struct InboxSender"},
  });
  // Three nulls are enough for the four fields because the last has a default. With two, position
  // 2 is absent and is reported, although an empty object was accepted as `from` above.
  EXPECT_EQ(read_ok<InboxSender>("[null,null,null]"), InboxSender{});
  expect_errors<InboxSender>({{"[null,null]", "invalid length 2, expected struct InboxSender with 4 elements"}});
}

}  // namespace
}  // namespace records
