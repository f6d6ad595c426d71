#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "ui/geometry.hpp"
#include "views/model/diagram_camera/camera.hpp"

// How one view of a diagram frame (inline, or expanded over the window) looks at its picture: a
// zoom and the position of the picture's top-left corner in the canvas, changed by the zoom
// buttons, keys, the wheel, pinches and drags, fitted to the view until the user zooms or pans,
// and never dragged out of sight. The frame keeps one camera per view.
namespace views::diagram_frame {

enum class DragState : std::uint8_t { None, Pressed, Dragging };

struct DiagramCamera {
  ui::Point drag_start_pointer;  // window position where the left button went down
  ui::Point drag_start_offset;
  float drag_start_zoom = 1;
  DragState drag_state = DragState::None;
  // The canvas bounds at its last paint, window coordinates: shared with the paint, which records
  // them; all zeros until the first paint.
  std::shared_ptr<ui::Bounds> viewport = std::make_shared<ui::Bounds>();
  ui::Point offset;  // where the picture's top-left corner lies in the canvas, px
  float zoom = 1;
  bool manual = false;  // false: fitted to the view at every render
};

// Zooms by `factor` around a window point (the view's centre without one); manual from then on.
void zoom_at(DiagramCamera& camera, float factor, std::optional<ui::Point> point, ui::Size natural);
// The left button went down at `pointer`.
void press(DiagramCamera& camera, ui::Point pointer);
// The pointer moved: pans once it has gone 4 px with the button held, when there is room to pan.
// True when the camera changed.
bool drag_to(DiagramCamera& camera, ui::Point pointer, bool left_held, ui::Size natural);
// The left button went up; true when it was a click (no drag).
bool release(DiagramCamera& camera);
// The camera a render draws with in a view of `view` size: fitted (zoom at most 1, at least 0.1)
// while automatic, else as the user left it; kept in view either way. A view of no size leaves it
// as it is.
void fit_for_render(DiagramCamera& camera, ui::Size natural, ui::Size view);

}  // namespace views::diagram_frame
