/*
 * Applies zooms, drags and fits to the camera of one diagram view, leaving clamping to the view,
 * the fit and the test for room to the pure functions of state::diagram_camera. Offsets are
 * relative to the canvas while pointers come in window coordinates, so zoom_at subtracts the
 * viewport's origin. The viewport pointer must not be null, and its bounds are those of the last
 * paint.
 */
#include "views/diagram/diagram_camera.hpp"

#include <algorithm>
#include <cmath>

namespace views::diagram_frame {

namespace {

namespace pure = state::diagram_camera;

float clamp_zoom(float z) { return std::min(std::max(z, pure::kMinZoom), pure::kMaxZoom); }

// The camera at `offset` and `zoom`, kept in view.
void place_camera(DiagramCamera& camera, ui::Point offset, float zoom, ui::Size natural, ui::Size view) {
  // The pure call takes the view's size before the picture's; swapping the pairs would still
  // compile.
  const pure::DiagramCamera kept =
      pure::keep_in_view({offset.x, offset.y, zoom}, view.width, view.height, natural.width, natural.height);
  camera.offset = {kept.offset_x, kept.offset_y};
  camera.zoom = kept.zoom;
}

}  // namespace

void zoom_at(DiagramCamera& camera, float factor, std::optional<ui::Point> point, ui::Size natural) {
  const ui::Bounds viewport = *camera.viewport;
  const ui::Point anchor =
      point ? *point - viewport.origin : ui::Point{viewport.size.width / 2, viewport.size.height / 2};
  const float zoom = clamp_zoom(camera.zoom * factor);
  const float ratio = zoom / camera.zoom;
  place_camera(camera, anchor - (anchor - camera.offset) * ratio, zoom, natural, viewport.size);
  camera.manual = true;
}

void press(DiagramCamera& camera, ui::Point pointer) {
  camera.drag_start_pointer = pointer;
  camera.drag_start_offset = camera.offset;
  camera.drag_start_zoom = camera.zoom;
  camera.drag_state = DragState::Pressed;
}

bool drag_to(DiagramCamera& camera, ui::Point pointer, bool left_held, ui::Size natural) {
  if (camera.drag_state == DragState::None) return false;
  if (!left_held) {
    // The button came up without release being called, so the drag ends here and later moves do
    // nothing.
    camera.drag_state = DragState::None;
    return false;
  }
  const ui::Point delta = pointer - camera.drag_start_pointer;
  if (camera.drag_state == DragState::Pressed) {
    if (std::hypot(delta.x, delta.y) < pure::kDragThreshold) return false;
    camera.drag_state = DragState::Dragging;
  }
  const ui::Size view = camera.viewport->size;
  if (!pure::is_pannable(natural, camera.drag_start_zoom, view)) return false;
  // Measured from the press and not from the last move, so clamping at an edge adds up no error:
  // the picture follows again once the pointer comes back.
  place_camera(camera, camera.drag_start_offset + delta, camera.drag_start_zoom, natural, view);
  camera.manual = true;
  return true;
}

bool release(DiagramCamera& camera) {
  const bool click = camera.drag_state == DragState::Pressed;
  camera.drag_state = DragState::None;
  return click;
}

void fit_for_render(DiagramCamera& camera, ui::Size natural, ui::Size view) {
  // Before the first paint the size is zero, and fitting to it would shrink the picture to the
  // smallest zoom.
  if (view.width <= 0 || view.height <= 0) return;
  if (camera.manual) place_camera(camera, camera.offset, camera.zoom, natural, view);
  else place_camera(camera, {}, pure::fit_zoom(natural, view), natural, view);
}

}  // namespace views::diagram_frame
