// The canvas between its state and its render: the layout pass with hand-placed and dragged cards,
// presses on cards and on the surface, the wheel, and the request to open a card.

#include <algorithm>
#include <cmath>
#include <limits>

#include "views/canvas/agent_canvas.hpp"
#include "views/canvas/detail/canvas_lists.hpp"
#include "views/canvas/detail/canvas_order.hpp"
#include "views/canvas/detail/canvas_provenance.hpp"

namespace views::canvas {

using Cx = ui::Context<AgentCanvas>;
namespace sc = state::canvas;

Camera wheel_camera(Camera camera, const ui::ScrollDelta& delta, ui::Point pointer, bool zoom_modifier) {
  const bool lines = delta.unit == ui::ScrollDelta::Unit::Lines;
  if (!zoom_modifier) {
    const float step = lines ? 50.f : 1.f;
    camera.pan = {camera.pan.x + step * delta.delta.x, camera.pan.y + step * delta.delta.y};
    return camera;
  }
  const float k = lines ? 0.2f : 0.002f;
  const float z = camera.zoom;
  const float next = std::clamp(z * std::exp2(delta.delta.y * k), AgentCanvas::kMinZoom, AgentCanvas::kMaxZoom);
  // The canvas point under the pointer stays under it.
  camera.pan = {pointer.x - next * (pointer.x - camera.pan.x) / z, pointer.y - next * (pointer.y - camera.pan.y) / z};
  camera.zoom = next;
  return camera;
}

std::optional<Camera> fit_camera(float left, float top, float width, float height, ui::Size surface, bool expert,
                                 bool links) {
  constexpr float kTopBar = 44, kRoom = 96, kEdge = 48;
  if (surface.width <= 0 || width <= 0) return std::nullopt;
  if (links) {
    left -= 12;
    width += 12;
    height += 36;
  }
  const float usable = std::max(surface.height - kTopBar, 0.f);
  float zoom = 1;
  if (!expert) {
    const float across = (surface.width - kRoom) / std::max(width, 1.f);
    const float down = (usable - kRoom) / std::max(height, 1.f);
    zoom = std::clamp(std::isnan(down) ? across : std::min(across, down), AgentCanvas::kMinZoom, 1.f);
  }
  const float free_w = surface.width - width * zoom;
  const float free_h = usable - height * zoom;
  return Camera{zoom, {(free_w >= kRoom ? free_w / 2 : kEdge) - left * zoom,
                       (free_h >= kRoom ? free_h / 2 + kTopBar : kTopBar + kEdge) - top * zoom}};
}

CardParents map_card_parents(const std::vector<sc::CanvasCard>& roots) {
  CardParents parents;
  for (const auto& root : roots) state::canvas_provenance::map_parents(root, parents);
  return parents;
}

std::unordered_set<std::string> AgentCanvas::collect_known_ids(const std::vector<sc::CanvasCard>& trees) {
  std::unordered_set<std::string> known;
  state::canvas_provenance::collect_node_ids(map_card_parents(trees), trees, known);
  return known;
}

sc::CanvasLayout AgentCanvas::layout_for_kind() const {
  std::optional<std::pair<float, float>> shape;
  // The rows follow the window's shape at 100 %, so that zooming does not reflow them.
  if (*viewport_bounds_) shape = std::pair{(*viewport_bounds_)->size.width, (*viewport_bounds_)->size.height};
  // The expert view draws the cards that show a terminal at their own sizes; the arrangements
  // read them by card id.
  sc::CardSizes expert_sizes;
  if (expert_) {
    auto size = [&](auto& self, const std::vector<sc::CanvasCard>& list) -> void {
      for (const auto& c : list) {
        if (is_terminal_card(c, true)) expert_sizes.insert_or_assign(c.id, measure_card(c, true, sizes_));
        self(self, c.children);
      }
    };
    size(size, cards_);
  }
  const sc::LayoutContext canvas{expert_ ? &expert_sizes : nullptr};
  switch (layout_kind_) {
    case ui::CanvasLayoutKind::Tree: {
      // A space an agent created hangs under that agent's card.
      const auto nested = state::canvas_provenance::nest_by_provenance(std::span<const sc::CanvasCard>(cards_));
      return sc::layout_tree(nested.roots, nested.hung, collapsed_, nested.parents, sc::grid_aspect(shape), canvas);
    }
    case ui::CanvasLayoutKind::Columns: return sc::layout_status_columns(cards_, canvas);
    default: return sc::layout_grid(cards_, collapsed_, sc::grid_aspect(shape), canvas);
  }
}

sc::CanvasLayout AgentCanvas::compute_card_layout() const {
  sc::CanvasLayout base = layout_for_kind();
  // Saved places count in the free arrangement; during a drag in any arrangement the cards start
  // from where the arrangement put them.
  const bool free = layout_kind_ == ui::CanvasLayoutKind::Free;
  const bool dragging = card_drag_ && card_drag_->moved;
  if (!free && !dragging) return base;
  std::map<std::string, sc::CanvasPoint> at;
  if (free) {
    if (auto it = positions_.find(mode_name()); it != positions_.end()) at = it->second;
  } else {
    at = sc::collect_card_values(base.cards);
  }
  // What moves with a dragged card: the cards below it, created spaces under their creators.
  // Nesting moves cards between trees but keeps every one, so the ids known are the cards' own.
  const auto parents = state::canvas_provenance::map_nested_parents(cards_);
  if (dragging)
    at = sc::positions_after_drag(at, card_drag_->id, card_drag_->start, card_drag_->offset, parents,
                                  collect_known_ids(cards_));
  return sc::apply_free_positions(std::move(base), parents, at);
}

void AgentCanvas::press_card(const std::string& card_id, sc::CanvasPoint position, ui::Point pointer,
                                ui::Window& window, Cx& cx) {
  if (!focus_handle_.is_focused(window)) window.focus(focus_handle_);
  if (space_held_) {
    pan_drag_ = PanDrag{pointer, pan_};
  } else if (select_tool_ && (layout_kind_ == ui::CanvasLayoutKind::Grid || layout_kind_ == ui::CanvasLayoutKind::Free)) {
    card_drag_ = CardDrag{card_id, position, pointer, {}, false};
  }
  if (selected_card_ != card_id) selected_card_ = card_id;
  select_card(card_id, cx);
  cx.notify();
}

void AgentCanvas::press_background(ui::Point pointer, ui::Window& window, Cx& cx) {
  if (!focus_handle_.is_focused(window)) window.focus(focus_handle_);
  if (!select_tool_ || space_held_) pan_drag_ = PanDrag{pointer, pan_};
  const bool had_selection = selected_card_.has_value();
  selected_card_.reset();
  // A press on a link picks it (its cards light up); a press elsewhere lets it go.
  const bool link_changed = selected_link_ != hovered_link_;
  selected_link_ = hovered_link_;
  if (had_selection || link_changed || pan_drag_) cx.notify();
}

void AgentCanvas::scroll_canvas(const ui::ScrollWheelEvent& event, Cx& cx) {
  const ui::Point origin = *viewport_bounds_ ? (*viewport_bounds_)->origin : ui::Point{};
  const Camera next = wheel_camera({zoom_, pan_}, event.delta, event.position - origin,
                                   event.modifiers.control || event.modifiers.platform);
  zoom_ = next.zoom;
  pan_ = next.pan;
  fitted_ = true;
  cx.notify();
}

void AgentCanvas::emit_open_item_event(const sc::CanvasCard& card, Cx& cx) {
  if (card.kind == sc::kGroupCard) {
    cx.emit(CanvasEvent{CanvasEvent::Open{card.space_id, std::nullopt, std::nullopt, std::nullopt}});
    return;
  }
  cx.emit(CanvasEvent{CanvasEvent::Open{card.space_id, card.tab_id, card.pane_id, card.conversation_id}});
}

void AgentCanvas::start_pan(ui::Point pointer, ui::Window& window, Cx& cx) {
  if (!focus_handle_.is_focused(window)) window.focus(focus_handle_);
  pan_drag_ = PanDrag{pointer, pan_};
  cx.notify();
}

void AgentCanvas::drop_dragged_card(Cx& cx) {
  if (!card_drag_) return;
  const CardDrag drag = std::move(*card_drag_);
  card_drag_.reset();
  if (drag.moved) {
    // A card put down by hand keeps its place: the arrangement turns free, one set of places per
    // mode; from another arrangement every card starts where that arrangement showed it.
    std::map<std::string, sc::CanvasPoint> start;
    if (layout_kind_ == ui::CanvasLayoutKind::Free) {
      if (auto it = positions_.find(mode_name()); it != positions_.end()) start = it->second;
    } else {
      start = sc::collect_card_values(layout_for_kind().cards);
    }
    positions_[mode_name()] = sc::positions_after_drag(start, drag.id, drag.start, drag.offset,
                                                       state::canvas_provenance::map_nested_parents(cards_),
                                                       collect_known_ids(cards_));
    layout_kind_ = ui::CanvasLayoutKind::Free;
    save_into_canvas_file();
    laid_out_for_.reset();
  }
  cx.notify();
}

void AgentCanvas::on_key_down(const ui::KeyDownEvent& event, ui::Window& window, Cx& cx) {
  const auto& mods = event.keystroke.modifiers;
  if (!focus_handle_.is_focused(window) || mods.control || mods.alt || mods.platform) return;
  // The tool keys stop here; a held space's repeats go on.
  if (event.keystroke.key == "v") {
    on_tool_option(ui::CanvasTool::Select, cx);
    window.stop_propagation();
  } else if (event.keystroke.key == "h") {
    on_tool_option(ui::CanvasTool::Grab, cx);
    window.stop_propagation();
  } else if (event.keystroke.key == "space" && !space_held_) {
    space_held_ = true;
    window.stop_propagation();
    cx.notify();
  }
}

void AgentCanvas::finish_pointer(Cx& cx) {
  bool changed = pan_drag_.has_value();
  pan_drag_.reset();
  if (resize_) {
    resize_.reset();
    save_into_canvas_file();
    changed = true;
  }
  if (changed) {
    laid_out_for_.reset();
    cx.notify();
  }
  drop_dragged_card(cx);
}

}  // namespace views::canvas
