#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/clock.hpp"
#include "records/conversations.hpp"
#include "records/workspaces.hpp"
#include "state/canvas_layout.hpp"
#include "ui/ui.hpp"
#include "views/blocks/canvas_choices.hpp"

// Agents as cards on a surface the user pans and zooms: each space a group card over the cards of
// its tabs, the groups in rows that fit the window. A click on a card asks the owner to open its
// tab (or the space, for a group card); "Fit to window" brings everything back into view.
namespace views::canvas {

// One end of a message between two agents: its conversation, its pane, or both.
struct LinkEnd {
  std::optional<std::string> conversation_id;
  std::optional<std::string> pane_id;
};

// A curve drawn for a moment between the cards of two agents that messaged each other, hanging
// below both (canvas units).
struct LinkCurve {
  state::canvas::CanvasPoint from, control1, control2, to;
  core::Instant started;
};

// How far a curve has run after `elapsed_ms` (0 to 1); none once it is over (after 1.4 s).
std::optional<float> link_curve_progress(double elapsed_ms);
// The part of the curve the moving streak covers at progress `t`, as fractions of its length.
std::pair<float, float> link_streak(float t);

class AgentCanvas {
 public:
  static constexpr std::string_view kTypeName = "AgentCanvas";
  static constexpr float kMinZoom = 0.2f;
  static constexpr float kMaxZoom = 2.f;

  // `key` names the canvas ("overview." and the space id); `title` shows at the top left. The
  // arrangement and the folded cards are kept under the key in "canvas.json" at `prefs_path`
  // (empty keeps nothing).
  AgentCanvas(std::string key, std::string title, std::filesystem::path prefs_path, ui::Context<AgentCanvas>& cx);

  ui::AnyElement render(ui::Window& window, ui::Context<AgentCanvas>& cx);

  // The canvas's agents: the first call marks it loaded; equal cards change nothing.
  void set_cards(std::vector<state::canvas::CanvasCard> cards, ui::Context<AgentCanvas>& cx);
  // Scales the content to the window (never above 100 %) and centres it under the top bar.
  void fit_to_view(ui::Context<AgentCanvas>& cx);
  // Zooms by `factor` keeping the canvas point under `anchor` (window pixels relative to the
  // canvas) where it is.
  void zoom_at(float factor, ui::Point anchor, ui::Context<AgentCanvas>& cx);
  void pan_by(ui::Point delta, ui::Context<AgentCanvas>& cx);
  // Grid, tree or columns; a new one is saved and fitted to the window.
  void set_arrangement(blocks::CanvasLayout arrangement, ui::Context<AgentCanvas>& cx);
  // Hides or shows the cards under a card; kept in the file.
  void toggle_collapsed(const std::string& card_id, ui::Context<AgentCanvas>& cx);
  // A message from one agent to another: a curve runs between their cards (nothing when either
  // has no card on the canvas).
  void start_link_curve(const LinkEnd& from, const LinkEnd& to, ui::Context<AgentCanvas>& cx);
  const std::vector<LinkCurve>& link_curves() const { return link_curves_; }

  const std::vector<state::canvas::CanvasCard>& cards() const { return cards_; }
  const state::canvas::CanvasLayout& layout() const { return layout_; }
  bool loaded() const { return loaded_; }
  float zoom() const { return zoom_; }
  ui::Point pan() const { return pan_; }
  const std::string& key() const { return key_; }
  blocks::CanvasLayout arrangement() const { return arrangement_; }
  const std::unordered_set<std::string>& collapsed() const { return collapsed_; }

 private:
  void relayout();
  void save();
  void apply_fit();
  ui::AnyElement render_card(const state::canvas::PlacedCard& placed, ui::Context<AgentCanvas>& cx);
  ui::AnyElement render_top_bar(ui::Context<AgentCanvas>& cx);

  std::string key_;
  std::string title_;
  std::filesystem::path prefs_path_;
  blocks::CanvasLayout arrangement_ = blocks::CanvasLayout::Grid;
  std::unordered_set<std::string> collapsed_;
  std::vector<state::canvas::CanvasCard> cards_;
  bool loaded_ = false;
  float zoom_ = 1;
  ui::Point pan_;
  // The surface's bounds in the last frame (window pixels).
  std::shared_ptr<std::optional<ui::Bounds>> viewport_ = std::make_shared<std::optional<ui::Bounds>>();
  std::optional<ui::Size> laid_out_for_;
  state::canvas::CanvasLayout layout_;
  // The content is fitted once it is known and the surface has a size; the user's pan and zoom
  // are kept after that.
  bool fit_pending_ = true;
  std::optional<ui::Point> drag_from_;
  std::vector<LinkCurve> link_curves_;
};

// The cards of a space and the spaces nested in it: one group card each, the space first.
std::vector<state::canvas::CanvasCard> build_overview_cards(const records::SpaceSummary& space,
                                                            const std::vector<records::ConversationSummary>& conversations);

}  // namespace views::canvas
