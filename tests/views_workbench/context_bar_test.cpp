#include <cmath>
#include <gtest/gtest.h>

#include "views/workbench/detail/context_bar.hpp"

namespace context_bar_test {

namespace {

using namespace views::workbench;
using K = ChipKind;
using agent_context::build_chips;
using agent_context::fit_chips;

records::AgentContext context() {
  records::AgentContext c;
  c.conversation_id = "c1";
  c.tool = "claude";
  c.seat = "claude-work";
  c.account = records::Account{"dev@acme.example", "Dana", std::nullopt};
  c.model = records::ModelInfo{"opus-4", "Opus 4"};
  c.effort = "high";
  c.context = records::ContextUsage{std::nullopt, 150000.0, 200000.0};
  c.limits.five_hour = records::LimitWindow{89.6, std::nullopt};
  c.limits.weekly = records::LimitWindow{12, std::nullopt};
  c.cost_usd = 1.5;
  return c;
}

std::vector<K> kinds(const std::vector<ContextChip>& chips) {
  std::vector<K> out;
  for (const auto& c : chips) out.push_back(c.kind);
  return out;
}

TEST(ContextBar, ChipsReadTheContextInTheirOrder) {
  const auto chips = build_chips(context());
  ASSERT_EQ(kinds(chips), (std::vector<K>{K::Model, K::Context, K::FiveHour, K::Weekly, K::Cost, K::Seat}));
  EXPECT_EQ(chips[0].text, "Opus 4 (high)");
  EXPECT_EQ(chips[1].text, "75%");  // tokens over the window
  EXPECT_EQ(chips[2].text, "90%");
  EXPECT_DOUBLE_EQ(chips[2].percent, 89.6);  // coloured by the unrounded value
  EXPECT_EQ(chips[4].text, "$1.50");
  EXPECT_EQ(chips[5].text, "dev@acme.example");

  auto c = context();
  c.model.reset();
  c.context->window_size = 0.0;
  c.account.reset();
  const auto fewer = build_chips(c);
  EXPECT_EQ(kinds(fewer), (std::vector<K>{K::FiveHour, K::Weekly, K::Effort, K::Cost, K::Seat}));
  EXPECT_EQ(fewer.back().text, "claude-work");

  for (auto [usd, text] : std::vector<std::pair<double, std::string>>{
           {0.004, "<$0.01"}, {0, "$0.00"}, {-2, "$0.00"}, {std::nan(""), "$0.00"}})
    EXPECT_EQ(format_cost(usd), text);

  // A used share the host could not compute still shows the chip, empty.
  auto unknown = context();
  unknown.context->used_percent = std::nan("");
  const auto with_nan = build_chips(unknown);
  ASSERT_EQ(with_nan[1].kind, K::Context);
  EXPECT_EQ(with_nan[1].text, "0%");
  EXPECT_EQ(with_nan[1].percent, 0);
}

TEST(ContextBar, TheModelChipTakesTheNameTheHostGaveAndTheEffortWhenNotEmpty) {
  struct Case {
    std::optional<records::ModelInfo> model;
    std::optional<std::string> effort;
    std::vector<K> kinds;
    std::string text;  // of the first chip
  };
  using M = records::ModelInfo;
  const std::vector<Case> cases = {
      {M{"opus-4", "Opus 4"}, "high", {K::Model}, "Opus 4 (high)"},
      {M{"opus-4", std::nullopt}, "high", {K::Model}, "opus-4 (high)"},  // no name: the id
      {M{"opus-4", ""}, "high", {K::Effort}, "high"},  // an empty name hides the id too
      {M{"", std::nullopt}, std::nullopt, {}, ""},
      {M{"opus-4", "Opus 4"}, "", {K::Model}, "Opus 4"},  // no " ()" for an empty effort
      {std::nullopt, "", {}, ""},
      {std::nullopt, "low", {K::Effort}, "low"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    records::AgentContext ctx;
    ctx.model = c.model;
    ctx.effort = c.effort;
    const auto chips = build_chips(ctx);
    EXPECT_EQ(kinds(chips), c.kinds);
    if (!chips.empty()) {
      EXPECT_EQ(chips.front().text, c.text);
    }
  }
}

TEST(ContextBar, CompactionDependsOnUseAndWidth) {
  struct Case {
    std::optional<double> percent;
    float width;
    Compaction mode;
  };
  for (const auto& c : std::vector<Case>{{75, 319, Compaction::None},
                                         {75, 320, Compaction::Narrow},
                                         {75, 520, Compaction::Wide},
                                         {75, 0, Compaction::Wide},
                                         {74.9, 900, Compaction::None},
                                         {std::nullopt, 900, Compaction::None},
                                         {140, 400, Compaction::Narrow}})
    EXPECT_EQ(compaction_mode(c.percent, c.width), c.mode) << c.width;
}

TEST(ContextBar, FittingKeepsTheAccountAndStopsAtTheFirstMiss) {
  const auto chips = build_chips(context());
  EXPECT_EQ(fit_chips(chips, 0), chips);
  // The account (16 characters: 6.4 * 16 + 12 + 68 = 182.4) and the context meter (6.4 * 7 + 34 =
  // 78.8) fit 300 - 27; the five-hour meter does not, so nothing after it is kept.
  EXPECT_EQ(kinds(fit_chips(chips, 300)), (std::vector<K>{K::Context, K::Seat}));
  EXPECT_EQ(kinds(fit_chips(chips, 100)), (std::vector<K>{K::Seat}));
  EXPECT_EQ(kinds(fit_chips(chips, 2000)), kinds(chips));
}

// A kind is tried by its first chip: a second chip of a kept kind comes back with it, even when
// the two together would pass the room, and a second chip of a kind that does not fit stays out.
TEST(ContextBar, FittingJudgesAKindByItsFirstChip) {
  const ContextChip seat{false, 0, "me", std::nullopt, K::Seat};
  const ContextChip cost{false, 0, "$1.00", std::nullopt, K::Cost};      // 6.4 * 5 + 12 = 44
  const ContextChip long_cost{false, 0, std::string(40, 'x'), std::nullopt, K::Cost};
  // Room: 200 - 27 - (6.4 * 2 + 12 + 68) = 80.2: the first cost chip fits, and both come back.
  EXPECT_EQ(fit_chips({seat, cost, cost}, 200), (std::vector<ContextChip>{seat, cost, cost}));
  // The first cost chip does not fit: the short one after it is not tried.
  EXPECT_EQ(fit_chips({seat, long_cost, cost}, 200), (std::vector<ContextChip>{seat}));
}

}  // namespace

}  // namespace context_bar_test
