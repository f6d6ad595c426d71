#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/tabs.hpp"
#include "ui/kit/tooltip.hpp"
#include "ui/ui.hpp"
#include "views/model/workbench/arrangement.hpp"

// The hover card of a split tab in the sidebar: the tab's name over a 200 × 120 (× zoom)
// miniature of its layout, one tile per pane at its place and size in the tab.
namespace views::sidebar::tabs {

// No status badge on a tile's logo.
inline constexpr std::uint8_t kNoBadge = 255;

// One pane of the miniature; the rectangle is in fractions (0 to 1) of the tab's area.
struct LayoutPreviewPane {
  std::string name;
  std::optional<std::string> file_path;   // a pane that shows a file
  std::optional<std::string> agent_tool;  // a pane that runs an agent: its tool ("claude", ...)
  std::uint8_t badge_state = kNoBadge;    // its agent's `state_code`, or kNoBadge
  float left = 0, top = 0, width = 1, height = 1;
  bool accent = false;  // outlined in the accent colour: the tab's current pane
  bool tint = false;    // tinted: an agent that needs the user
  bool operator==(const LayoutPreviewPane&) const = default;
};

// The panes of a tab in the order of its layout (a split's first part before its second), each
// placed in the unit square by the split ratios (a ratio outside 0..1 is held to it); ids the
// tab lists no pane for leave their room empty. `current_pane_id` marks that pane's tile.
std::vector<LayoutPreviewPane> make_layout_preview(const records::TabSummary& tab,
                                                   const std::optional<std::string>& current_pane_id);

// One tile: absolutely placed in the miniature with a 1 × zoom gap around it; the agent's logo
// (with its state badge), else the file's type icon, else a terminal, then the name cut with "…".
ui::AnyElement render_layout_pane_tile(ui::App& app, const LayoutPreviewPane& pane);

class LayoutPreview {
 public:
  static constexpr std::string_view kTypeName = "vasdel_desktop::views::sidebar::tabs::LayoutPreview";
  std::string name;
  std::vector<LayoutPreviewPane> panes;
  ui::AnyElement render(ui::Window& window, ui::Context<LayoutPreview>& cx);
  // The tooltip builder of a split tab row: the preview of the tab as it is when the row is
  // drawn; `NoTooltip` while tooltips are hidden.
  static ui::kit::TooltipBuilder build_tooltip(std::string name, std::vector<LayoutPreviewPane> panes);
};

}  // namespace views::sidebar::tabs

namespace views::sidebar {

// The places of a tab's split layout (pane id and rectangle, in layout order) whose pane id is one
// of `panes`' ids (the first of them), each with that pane, whether it is the current pane and
// whether its agent is blocked; a place without a pane is left out.
std::vector<records::PaneRect> pair_pane_rects(const std::vector<views::workbench::PanePlacement>& places,
                                               const std::vector<records::PaneSummary>& panes,
                                               const std::optional<std::string>& current_pane_id);

}  // namespace views::sidebar
