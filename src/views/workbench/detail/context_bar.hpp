#pragma once

// What the context bar at the foot of an agent's pane reads out: the agent's model, how full its
// context window is, the account's usage windows, its cost and its account, fitted to the pane's
// width by estimate so the bar lays out in one pass.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <span>
#include <utility>
#include <vector>

#include "records/agents.hpp"
#include "ui/element.hpp"
#include "views/blocks/look.hpp"

namespace views::workbench {

enum class ChipKind : std::uint8_t { Model, Context, FiveHour, Weekly, Effort, Cost, Seat };

struct ContextChip {
  bool meter = false;
  double percent = 0;  // 0..100, for meters
  std::string text;
  std::optional<std::string> label;
  ChipKind kind = ChipKind::Model;
  bool operator==(const ContextChip&) const = default;
};

// The fitted chips parted in their order: the seat chips, which the bar shows apart at its end,
// and all the others.
std::pair<std::vector<ContextChip>, std::vector<ContextChip>> split_context_bar_items(std::vector<ContextChip> chips);

// The context window's use in percent: the host's figure, else tokens over the window size.
std::optional<double> context_percentage(const records::AgentContext& context);

// From 75 % of the context the bar offers to compact: both actions when the pane is wide enough
// (or not measured yet), "Compact" alone when narrower, none below 320 pixels.
enum class Compaction : std::uint8_t { None, Narrow, Wide };
Compaction compaction_mode(std::optional<double> percent, float width);
float compaction_reserve(Compaction mode);

namespace agent_context {
// The chips in their order: model, context, five-hour, weekly, effort, cost, seat.
std::vector<ContextChip> build_chips(const records::AgentContext& context);
// The chips that fit `width` (all when it is not measured), tried by priority; the seat chip
// always stays, and the first that does not fit ends the trying. Kept chips keep their order.
std::vector<ContextChip> fit_chips(const std::vector<ContextChip>& chips, float width);
}  // namespace agent_context
// "<$0.01", "$0.00", "$1.50"; a cost that is not a number reads "$0.00".
std::string format_cost(double usd);

// A grey shape the pane header shows for a usage meter while it has no usage data: an optional
// label, the bar's width and the width the shape needs in the header (pixels before zoom).
struct UsageMeterPlaceholder {
  enum Kind : std::uint8_t { Model, Context, FiveHour, Weekly };
  std::optional<std::string> label;
  float bar_width = 0;
  float needed_width = 0;
  Kind kind = Model;
};
// The next entry from `position` on whose fit flag is set, as a row of its label in fg-faint and
// an empty control-coloured bar; none at the end. `position` moves past the entry given.
std::optional<ui::AnyElement> next_usage_meter_placeholder(std::span<const UsageMeterPlaceholder> entries,
                                                           std::span<const bool> fits, std::size_t& position,
                                                           const views::ui::Look& look);

}  // namespace views::workbench
