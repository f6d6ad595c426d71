#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "records/enums_common.hpp"
#include "records/spaces.hpp"
#include "views/blocks/ui/framework_names.hpp"
#include "views/model/agent_status/agent_status.hpp"
#include "ui/ui.hpp"

// The agent status marks: one icon per status in its theme colour, the agents marker of a space
// or tab, the flash that lights up a row that just changed, the progress ring of agent cards, and
// the column icons of the agents board.
namespace views::ui {

// The states are the one vocabulary of `views/model/agent_status/agent_status.hpp`, classified there.
using state::agent_status::AgentRowState;

// The icon file and theme colour of each state: the one table every status mark is drawn from.
struct StatusMark {
  std::string_view icon;
  ui::Hsla color;
};
StatusMark status_mark(ui::App& app, AgentRowState state);
ui::AnyElement make_row_state_icon(ui::App& app, AgentRowState state, float size);
// The icon of a state code as a badge carries it: 1 working, 2 queued, 3 in the background,
// 4 done, 5 idle; any other code needs the user.
ui::AnyElement render_agent_state_icon(ui::App& app, std::uint8_t code, float size);

// The live activity's icon: idle, working or blocked.
ui::AnyElement make_agent_status_icon(ui::App& app, records::AgentActivity activity, float size);
// Queued and background agents have marks of their own; any other waiting kind is idle.
ui::AnyElement render_agent_status_icon(ui::App& app, records::WaitingKind kind, float size);
// "status-done" in `done` when done, else the activity's icon.
ui::AnyElement make_finished_or_status_icon(ui::App& app, records::AgentActivity activity, bool done, float size);

// One agent of a marker: its activity and whether it has finished.
struct MarkerDot {
  records::AgentActivity status;  // blocked, working, or idle (also for a done agent)
  bool done = false;
  bool operator==(const MarkerDot&) const = default;
};
// One 16 × zoom disc of a marker in `background`, the item's icon at 12 × zoom; from the second
// on (`index` > 0) it overlaps the one before by 6 × zoom.
ui::Div render_marker_chip(ui::App& app, MarkerDot item, std::size_t index, ui::Hsla background);

// The host's counts of a space's agents: working, idle, blocked (needing the user), done.
using AgentCounts = records::AgentCounts;
// The discs a marker draws: one per blocked agent, then per working, idle and done agent, the
// first three only.
inline constexpr std::size_t kMarkerDots = 3;
std::vector<MarkerDot> collect_marker_dots(AgentCounts counts);
// Up to three overlapping discs (`collect_marker_dots`) and "+N" for the rest, with the counts'
// summary as element id suffix and tooltip; nothing without agents.
std::optional<ui::AnyElement> render_agent_marker(ui::App& app, AgentCounts counts);

// A flash of a row or card: raising the generation starts it again; the kind picks its colour.
struct Flash {
  std::uint64_t generation = 0;
  std::uint8_t kind = 0;  // 0..9
};
// A layer over the whole positioned parent: steady, the colour at 22 %; otherwise fading from
// 22 % to nothing over 600 ms, once per generation.
ui::AnyElement render_flash_overlay(ui::App& app, std::string_view key, Flash flash, bool steady);
ui::Hsla flash_color(ui::App& app, std::uint8_t kind);

// A ring of `size` whose arc shows done / total: the track in `line`, the arc in `accent`, the
// whole ring in `accent` once done reaches total.
ui::AnyElement make_progress_ring(ui::App& app, std::uint64_t done, std::uint64_t total, float size);

// The icon of an agents-board column (0 Backlog, 1 Todo, 2 Needs you, 3 Working, 4 In review,
// 5 Done; above 5 as Backlog), 14 × zoom.
ui::AnyElement make_board_column_icon(ui::App& app, std::uint8_t column);

}  // namespace views::ui
