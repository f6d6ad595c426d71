/*
 * Checks the data behind the context bar's cards and the brief for continuing a conversation,
 * without opening a window. One agent record goes through build_details for the launch, token and
 * identity rows, and through build_usage_panel for the meters and readouts; a conversation summary
 * goes through build_continuation_prompt. The tests change one record step by step and build again
 * after each change, so a later expectation also depends on the fields set earlier. Rows are
 * compared whole, which makes their order and wording part of what is checked.
 */
#include <gtest/gtest.h>

#include "views/workbench/detail/continuation.hpp"
#include "views/workbench/context_bar_hints.hpp"

namespace hints_test {

namespace {

using namespace views::workbench;

// A negative count reads as 0, and a whole number of thousands or millions drops its decimal
// (12000 gives "12k"). 3'250'000 is exactly 3.25 million, a tie between two tenths: "3.2M" is
// expected, where rounding half up would give "3.3M".
TEST(Hints, CompactCounts) {
  for (auto [count, text] : std::vector<std::pair<double, std::string>>{{-5, "0"},
                                                                        {0, "0"},
                                                                        {999.4, "999"},
                                                                        {1000, "1k"},
                                                                        {1540, "1.5k"},
                                                                        {12000, "12k"},
                                                                        {999'949, "999.9k"},
                                                                        {2'000'000, "2M"},
                                                                        {3'250'000, "3.2M"}})
    EXPECT_EQ(agent_context::format_token_count(count), text) << count;
}

// The seat has a ":" and differs from the account's texts, so it gets a row of its own. Launch
// options and tokens stay unset for the tests to fill in.
records::AgentContext agent() {
  records::AgentContext c;
  c.tool = "claude";
  c.seat = "claude:work";
  c.account = records::Account{"dev@acme.example", "Dana", "Acme"};
  return c;
}

TEST(Hints, LaunchRowsFollowWhatTheHostSent) {
  using Rows = std::vector<HintDetailRow>;  // value, then label
  // No launch options, no tokens: no rows of those.
  auto c = agent();
  auto hint = agent_context::build_details(c);
  EXPECT_TRUE(hint.optimizations.empty());
  EXPECT_TRUE(hint.tokens.empty());
  // The e-mail is set as well but has no row among these.
  EXPECT_EQ(hint.identity, (Rows{{"claude:work", "Seat"}, {"Dana", "Name"}, {"Acme", "Organization"}}));

  // Launch options stated as none: every row a dash.
  c.optimizations = std::optional<records::LaunchOptimizations>{};
  // The optional is nested: the outer one now holds an empty inner one, which means "stated as
  // none" and gives four dashes. Left unset, as above, it gives no rows at all.
  EXPECT_EQ(agent_context::build_details(c).optimizations, (Rows{{"\u2014", "Memory"},
                                                      {"\u2014", "RTK"},
                                                      {"\u2014", "Caveman"},
                                                      {"\u2014", "Prefer vasdel"}}));
  struct Case {
    records::LaunchOptimizations options;
    Rows rows;
  };
  // A missing RTK value reads "Off", while a missing last option reads as a dash, since there
  // false already means "Off". The caveman mode "lite" reads "Off" too, unlike "caveman" and
  // "ultracave".
  for (const auto& k : std::vector<Case>{
           {{true, "compact", "ultracave", true},
            {{"On", "Memory"}, {"On \u00b7 compact", "RTK"}, {"Ultracave", "Caveman"}, {"On", "Prefer vasdel"}}},
           {{false, std::nullopt, "caveman", false},
            {{"Off", "Memory"}, {"Off", "RTK"}, {"Caveman", "Caveman"}, {"Off", "Prefer vasdel"}}},
           {{false, std::nullopt, "lite", std::nullopt},
            {{"Off", "Memory"}, {"Off", "RTK"}, {"Off", "Caveman"}, {"\u2014", "Prefer vasdel"}}}}) {
    c.optimizations = k.options;
    EXPECT_EQ(agent_context::build_details(c).optimizations, k.rows);
  }

  c.tokens = records::AgentTokens{1540, -3, 2'000'000, 99};
  // The negative output count keeps its row and reads "0"; the fourth count, 99, gets no row.
  EXPECT_EQ(agent_context::build_details(c).tokens, (Rows{{"1.5k", "Input"}, {"0", "Output"}, {"2M", "Cache read"}}));

  // A seat without ":" or one that reads as the account is not repeated; a history seat always shows.
  c.seat = "claude-work";
  c.account = records::Account{std::nullopt, "Dana", std::nullopt};
  c.history_seat = "";
  // The name has no row either, now that the account has no e-mail. The history seat shows
  // although its text is empty: being set is enough.
  EXPECT_EQ(agent_context::build_details(c).identity, (Rows{{"", "History on"}}));
  c.seat = "Dana";
  c.history_seat.reset();
  EXPECT_TRUE(agent_context::build_details(c).identity.empty());
}

TEST(Hints, TheReadoutsCardHasMetersAndTheAccount) {
  auto c = agent();
  c.model = records::ModelInfo{"opus-4", ""};
  c.effort = "";
  c.cost_usd = 0.004;
  c.plan = "max";
  c.context = records::ContextUsage{std::nullopt, 150000.0, 200000.0};
  // The reset time is in seconds on the same clock as the 1000 passed below as the current time,
  // so this window resets in 2 h 5 min.
  c.limits.five_hour = records::LimitWindow{120, 1000.0 + 2 * 3600 + 5 * 60};
  c.limits.weekly = records::LimitWindow{std::nan(""), std::nullopt};
  const auto hint = agent_context::build_usage_panel(c, 1000);
  ASSERT_EQ(hint.meters.size(), 3u);
  // No percentage was sent, so it is worked out: 150000 / 200000 = 75 %.
  EXPECT_EQ(hint.meters[0], (HintUsageRow{"150k / 200k tokens", "Context", 75}));
  EXPECT_EQ(hint.meters[1].label, "5-hour");
  // 120 is held to 100, and the NaN of the weekly window becomes 0.
  EXPECT_EQ(hint.meters[1].percent, 100);
  EXPECT_TRUE(hint.meters[1].detail.has_value());
  EXPECT_EQ(hint.meters[2], (HintUsageRow{std::nullopt, "Weekly", 0}));
  EXPECT_EQ(hint.model, std::nullopt);  // an empty name hides the id as well
  EXPECT_EQ(hint.effort, std::nullopt);
  EXPECT_EQ(hint.cost, "<$0.01");
  EXPECT_EQ(hint.seat, "claude:work");
  EXPECT_EQ(hint.account, "dev@acme.example");
  EXPECT_EQ(hint.plan, "max");

  // Used tokens without a window size, and an account whose e-mail is empty.
  c.context = records::ContextUsage{40.0, 12000.0, std::nullopt};
  c.account = records::Account{"", "Dana", std::nullopt};
  c.model = records::ModelInfo{"opus-4", std::nullopt};
  const auto other = agent_context::build_usage_panel(c, 1000);
  // The 40 is the percentage the host sent; without a window size the tokens could not give one,
  // and the text names no total.
  EXPECT_EQ(other.meters[0], (HintUsageRow{"12k tokens", "Context", 40}));
  EXPECT_EQ(other.account, "Dana");  // an empty e-mail gives way to the name
  c.account = records::Account{"", "", std::nullopt};
  EXPECT_EQ(agent_context::build_usage_panel(c, 1000).account, std::nullopt);  // never the seat key
  // A missing name falls back to the id, unlike the empty name above.
  EXPECT_EQ(other.model, "opus-4");
}

TEST(Continuation, TheBriefCarriesTheSummaryStepsAndTheLastTwentyFiles) {
  records::ConversationSummary c;
  c.id = "c7";
  c.title = "Fix the login timeout";
  // With no summary, steps or files, their headings are left out as well.
  EXPECT_EQ(build_continuation_prompt(c),
            "Continue the work of an earlier conversation (c7), whose context window filled up.\n"
            "Title: Fix the login timeout\n"
            "Check the current state of the code, then carry on from the first unfinished step.");
  c.summary = "The constant moved to the config.";
  c.steps = {{"Find the timeout", true, false}, {"Run the tests", false, true}};
  // Two paths more than the brief lists, so f1 and f2 drop out and the list starts at f3.
  for (int i = 1; i <= 22; ++i) c.written_paths.push_back("src/f" + std::to_string(i) + ".ts");
  const auto brief = build_continuation_prompt(c);
  // The second step has its last flag set but is not done, and its box stays empty.
  EXPECT_NE(brief.find("\nWhere it stood: The constant moved to the config.\nIts steps:\n- [x] Find the timeout\n"
                       "- [ ] Run the tests\nFiles it wrote:\n- src/f3.ts\n"),
            std::string::npos)
      << brief;
  // The ".ts" matters: "src/f2" alone would also match f20, f21 and f22.
  EXPECT_EQ(brief.find("src/f2.ts"), std::string::npos);
  EXPECT_TRUE(brief.ends_with("- src/f22.ts\nCheck the current state of the code, then carry on from the first "
                              "unfinished step."));
}

}  // namespace

}  // namespace hints_test
