#pragma once

// The workbench's rules that need no view: where a tab's split tree puts its panes and dividers,
// which tab and pane hold the focus after the tab list changes, where a dragged pane or tab lands,
// how far a divider may move, and the texts a pane is known by.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/conversations.hpp"
#include "records/tabs.hpp"
#include "records/workspaces.hpp"
#include "views/model/agent_status/agent_status.hpp"

namespace views::workbench {

// A rectangle as fractions of the pane grid (or pixels, where said), and where a layout puts its
// panes and dividers.
using Rect = records::PaneLayout::Rect;
using PanePlacement = records::PaneLayout::PanePlacement;
using SplitPlacement = records::PaneLayout::SplitPlacement;

struct Geometry {
  std::vector<PanePlacement> panes;    // depth first, a split's first child before its second
  std::vector<SplitPlacement> splits;  // each after both of its children
};

// `PaneLayout::collect_geometry` over the unit square.
Geometry layout_geometry(const records::PaneLayout& layout);
// The same over a grid of `grid_w` x `grid_h` pixels, where every pane keeps its least size
// (`kMinPaneWidth` across, `kMinPaneHeight` down) when the grid has room for it: a split whose
// ratio would leave a side less moves its divider as far as it must, the other side giving way;
// one too short for both sides shares its length by how many panes each lines up.
Geometry layout_geometry_within(const records::PaneLayout& layout, float grid_w, float grid_h);

// Changes the ratio in place; false when no split has that id.
bool set_split_ratio_in_place(records::PaneLayout& layout, std::string_view split_id, float ratio);

// Minimum pane size along a split (pixels at 100 % zoom) and the resize keys' step.
inline constexpr float kMinPaneWidth = 160.0f;
inline constexpr float kMinPaneHeight = 96.0f;
inline constexpr float kKeyboardStep = 100.0f;

// The divider being dragged: `start` and `length` in window pixels along `axis` (0 the width of a
// "right" split, 1 the height of a "down" split), `ratio` the live ratio.
struct SplitDrag {
  std::string split_id;
  float start = 0;
  float length = 1;
  float ratio = 0.5f;
  std::uint8_t axis = 0;
  bool operator==(const SplitDrag&) const = default;
};

// The ratio range that keeps both sides at their minimum size: [lower, 1 - lower], lower at most
// 0.5, so a split shorter than twice the minimum keeps its divider in the middle.
struct RatioBounds {
  float lower = 0, upper = 1;
};
RatioBounds ratio_bounds(std::uint8_t axis, float length);
// The ratio for the pointer at `pointer` (window pixels along the drag's axis).
float dragged_ratio(const SplitDrag& drag, float pointer);
// The ratio after one resize key; none when the split is at most 1 pixel long or already at its limit.
std::optional<float> nudged_ratio(float ratio, std::uint8_t axis, float length, bool larger);

// Where a drop lands on a pane; the numbers are those sent to the host.
enum class DropEdge : std::uint8_t { Center = 0, Left = 1, Right = 2, Top = 3, Bottom = 4 };
std::string_view drop_edge_name(DropEdge edge);

struct PaneDropTarget {
  std::string pane_id;
  DropEdge edge = DropEdge::Center;
  bool operator==(const PaneDropTarget&) const = default;
};

// The pointer's place in a zone as fractions, when it is inside (far edges outside).
struct ZonePoint {
  float rx = 0, ry = 0;
};
std::optional<ZonePoint> point_in_zone(float px, float py, Rect zone);
// A pane dragged by its header: the outer quarter selects a side, the middle the centre.
DropEdge pane_drag_edge(ZonePoint p);
// A whole tab dragged onto a pane: always the nearest side.
DropEdge tab_drag_edge(ZonePoint p);

// The index an insertion before slot `slot_index` sends to the host: one less when the dragged tab
// sits before it.
std::size_t move_index_for_slot(std::size_t slot_index, std::optional<std::size_t> dragged_index);

const records::TabSummary* find_tab(const std::vector<records::TabSummary>& tabs, std::string_view id);
const records::PaneSummary* find_pane(const records::TabSummary& tab, std::string_view id);

// Which tab is on screen, which pane of it has the focus, and a conversation waiting to be shown.
struct Focus {
  std::optional<std::string> active_tab;
  std::optional<std::string> active_pane;
  std::optional<std::string> reveal_conversation;
  bool focus_requested = false;
  bool operator==(const Focus&) const = default;
};
// Makes the focus valid for `tabs`. A reveal that a pane shows takes that tab and pane and is
// cleared; one the host knows (`known_conversation`) but no pane shows leaves everything alone.
void reconcile_focus(Focus& focus, const std::vector<records::TabSummary>& tabs,
                     const std::function<bool(std::string_view)>& known_conversation);

// The first pane of the answered tab not among `before` (the first pane when `before` is empty).
std::optional<std::string> find_new_pane(const records::TabSummary& tab, const std::vector<std::string>& before);
std::vector<std::string> pane_ids(const records::TabSummary& tab);

// The key under which a pane's terminal or chat view is pooled: "chat:<conversation>" in chat
// mode, "agent:<conversation>" for another pane with a conversation, "shell:<pane>" otherwise.
std::string pane_content_key(const records::PaneSummary& pane);


// What a tab's hover tells of each pane, in pane order, joined with " · ": a file's path, the
// space's folder for a plain shell, else the agent's title, else "Agent".
std::string tab_tooltip_text(const records::TabSummary& tab, std::string_view space_path);

// Whether a tab shows its number before its label: only while tabs are named by both and the
// label comes from its agent or the tab runs one tool alone (a label by number is the number).
bool tab_shows_number(const records::TabSummary& tab);

// The state a tab's badge shows, none for a tab without an activity: an idle tab whose idle
// panes wait for a build slot (queued, first) or a background command says so; otherwise its
// activity, or done when every pane with an activity shows a listed conversation that is done
// and not seen yet.
using FindConversation = std::function<const records::ConversationSummary*(std::string_view)>;
std::optional<state::agent_status::AgentRowState> tab_badge_state(const records::TabSummary& tab,
                                                                  const FindConversation& find);

// The confirmation texts of closing a pane or tab whose agent is busy, or that holds unsaved edits.
struct Confirmation {
  std::string title, message, confirm_label;
  bool operator==(const Confirmation&) const = default;
};
Confirmation confirm_discard_unsaved(std::string_view noun, std::string_view name);
// Restarting an agent (also by switching it between chat and terminal): asked about while it
// works or waits.
std::optional<Confirmation> restart_warning(std::optional<records::AgentActivity> activity);

// A space of a workspace's listing, found at any depth, with the spaces that enclose it
// (id, name), outermost first.
struct FoundSpace {
  records::SpaceSummary space;
  std::vector<std::pair<std::string, std::string>> ancestors;
};
std::optional<FoundSpace> find_space_in_listing(const records::SpaceListing& listing, std::string_view id);

}  // namespace views::workbench
