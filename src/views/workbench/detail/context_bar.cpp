/*
 * Turns an agent's context record into short chips and picks those that fit a pane's width.
 * build_chips makes the full list in display order, fit_chips drops what the estimated widths
 * leave no room for, and split_context_bar_items parts the seat chips from the others. Separate
 * functions decide from the percentage and the width whether compacting is offered and how much
 * room it takes. A width of zero or less means not measured yet, and then nothing is held back for
 * lack of room.
 */
#include "views/workbench/detail/context_bar.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "views/model/agents/agent_tools.hpp"

namespace views::workbench {

namespace {

double clamp_percent(double p) {
  // std::clamp would hand a NaN straight back, and rounding it to an integer has no defined
  // result, so it becomes 0 first.
  if (std::isnan(p)) return 0;
  return std::clamp(p, 0.0, 100.0);
}

std::string percent_text(double p) { return fmt::format("{}%", static_cast<int>(std::lround(clamp_percent(p)))); }

std::size_t scalar_count(const std::string& s) {
  std::size_t n = 0;
  // Counts UTF-8 code points by skipping continuation bytes, which have the form 10xxxxxx: "é" is
  // two bytes and counts as one.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

float estimated_width(const ContextChip& c) {
  float chars = static_cast<float>(scalar_count(c.text));
  if (c.label) chars += static_cast<float>(scalar_count(*c.label) + 1);
  // A guess at the drawn width, without measuring text. Text "42%" with label "5h" is 3 + 2 + 1 =
  // 6 characters, so 6.4 * 6 + 12 = 50.4, and 72.4 with its meter.
  float w = 6.4f * chars + 12;
  if (c.meter) w += 22;
  if (c.kind == ChipKind::Seat) w += 68;
  return w;
}

}  // namespace

std::optional<double> context_percentage(const records::AgentContext& context) {
  if (!context.context) return std::nullopt;
  const auto& u = *context.context;
  std::optional<double> p;
  if (u.used_percent) {
    // The size must be above zero before it divides. 50,000 tokens of a 200,000 window give 25.
    p = u.used_percent;
  } else if (u.used_tokens && u.window_size && *u.window_size > 0) {
    p = *u.used_tokens / *u.window_size * 100.0;
  }
  // A figure the host could not compute still says the window is in use: it reads 0 %.
  return p;
}

Compaction compaction_mode(std::optional<double> percent, float width) {
  // The threshold looks at the unrounded figure: 74.6 reads "75%" on its chip, yet offers no
  // compaction.
  if (!percent || clamp_percent(*percent) < 75.0) return Compaction::None;
  if (width <= 0) return Compaction::Wide;
  if (width < 320) return Compaction::None;
  if (width < 520) return Compaction::Narrow;
  return Compaction::Wide;
}

float compaction_reserve(Compaction mode) {
  switch (mode) {
    case Compaction::Wide: return 172;
    case Compaction::Narrow: return 64;
    case Compaction::None: break;
  }
  return 0;
}

std::string format_cost(double usd) {
  if (std::isnan(usd)) usd = 0;
  // A small but real cost would round to "$0.00" and look free, so 0.004 gives "<$0.01". Negative
  // costs are raised to zero below.
  if (usd > 0 && usd < 0.01) return "<$0.01";
  return fmt::format("${:.2f}", std::max(usd, 0.0));
}

namespace agent_context {

std::vector<ContextChip> build_chips(const records::AgentContext& ctx) {
  using K = ChipKind;
  std::vector<ContextChip> chips;
  // The name the host gives wins even when empty: an unnamed model is not shown by its id.
  std::optional<std::string> model;
  if (ctx.model) model = ctx.model->name ? ctx.model->name : ctx.model->id;
  if (model && model->empty()) model.reset();
  std::optional<std::string> effort;
  if (ctx.effort && !ctx.effort->empty()) effort = ctx.effort;
  if (model) chips.push_back({false, 0, effort ? *model + " (" + *effort + ")" : *model, {}, K::Model});
  if (auto p = context_percentage(ctx)) chips.push_back({true, clamp_percent(*p), percent_text(*p), "ctx", K::Context});
  if (ctx.limits.five_hour)
    chips.push_back({true, clamp_percent(ctx.limits.five_hour->used_percent),
                     percent_text(ctx.limits.five_hour->used_percent), "5h", K::FiveHour});
  if (ctx.limits.weekly)
    chips.push_back({true, clamp_percent(ctx.limits.weekly->used_percent),
                     percent_text(ctx.limits.weekly->used_percent), "7d", K::Weekly});
  // Effort gets its own chip only without a model; otherwise it already stands in brackets after
  // the model's name.
  if (effort && !model) chips.push_back({false, 0, *effort, {}, K::Effort});
  if (ctx.cost_usd) chips.push_back({false, 0, format_cost(*ctx.cost_usd), {}, K::Cost});
  if (!ctx.seat.empty()) chips.push_back({false, 0, records::AgentContext::seat_label(ctx), {}, K::Seat});
  return chips;
}

}  // namespace agent_context

std::pair<std::vector<ContextChip>, std::vector<ContextChip>> split_context_bar_items(std::vector<ContextChip> chips) {
  std::pair<std::vector<ContextChip>, std::vector<ContextChip>> out;
  for (auto& c : chips) (c.kind == ChipKind::Seat ? out.first : out.second).push_back(std::move(c));
  return out;
}

std::vector<ContextChip> agent_context::fit_chips(const std::vector<ContextChip>& chips, float width) {
  if (width <= 0) return chips;
  using K = ChipKind;
  // This is the order of importance, not the display order. `retained` is indexed by the enum's
  // value, so a new ChipKind needs both arrays enlarged.
  constexpr std::array<K, 7> kPriority{K::Seat, K::Context, K::FiveHour, K::Model, K::Weekly, K::Cost, K::Effort};
  float budget = width - 27;
  // A kind is judged by its first chip; every chip of a kind that is kept comes back.
  std::array<bool, 7> retained{};
  for (K kind : kPriority) {
    const auto first = std::find_if(chips.begin(), chips.end(), [&](const ContextChip& c) { return c.kind == kind; });
    if (first == chips.end()) continue;
    const float w = estimated_width(*first);
    // The seat is kept even when it overdraws the budget. At width 200 the budget is 173; a
    // four-character seat takes 105.6 and leaves 67.4. Context "42%" with label "ctx" needs 78.8,
    // so the loop ends there, and a cost chip of 44 is not tried although it would fit.
    if (kind != K::Seat && w > budget) break;
    retained[static_cast<std::size_t>(kind)] = true;
    budget -= w;
  }
  std::vector<ContextChip> out;
  for (const auto& c : chips)
    if (retained[static_cast<std::size_t>(c.kind)]) out.push_back(c);
  return out;
}

}  // namespace views::workbench
