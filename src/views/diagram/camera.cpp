/*
 * Does the arithmetic for a picture that is zoomed, dragged and fitted inside a viewport, all on a
 * Camera the caller owns. A drag runs through press, drag_to and release, which share the drag
 * fields; zoom_at and a drag that pans set manual, after which fit_for_render stops refitting.
 * Each new offset passes through keep_in_view together with the zoom it will be drawn at.
 */
#include "views/diagram/camera.hpp"

#include "views/diagram/diagram_camera.hpp"

#include <algorithm>
#include <cmath>

namespace state::diagram_camera {

namespace {

float clamp_zoom(float z) { return std::min(std::max(z, kMinZoom), kMaxZoom); }

}  // namespace

ui::Point keep_in_view(ui::Point offset, float zoom, ui::Size natural, ui::Size viewport) {
  const DiagramCamera kept =
      keep_in_view(DiagramCamera{offset.x, offset.y, zoom}, viewport.width, viewport.height, natural.width, natural.height);
  return {kept.offset_x, kept.offset_y};
}

bool is_pannable(ui::Size natural, float zoom, ui::Size viewport) {
  // Room on one axis is enough. A zoom from fit_zoom brings picture plus margin to about the
  // view's size, so the half pixel keeps rounding from making a fitted picture pannable.
  return natural.width * zoom + kMargin > viewport.width + 0.5f || natural.height * zoom + kMargin > viewport.height + 0.5f;
}

void zoom_at(Camera& camera, float factor, std::optional<ui::Point> point, ui::Size natural) {
  const ui::Point anchor = point ? *point - camera.viewport.origin
                                 : ui::Point{camera.viewport.size.width / 2, camera.viewport.size.height / 2};
  const float zoom = clamp_zoom(camera.zoom * factor);
  // Taken from the clamped zoom, so at a zoom limit the ratio is 1 and the picture does not creep.
  const float ratio = zoom / camera.zoom;
  // With the anchor at 100, the offset at 20 and a ratio of 2 this gives 100 - 80 * 2 = -60, so
  // the same picture point stays under the anchor.
  const ui::Point offset = anchor - (anchor - camera.offset) * ratio;
  camera.offset = keep_in_view(offset, zoom, natural, camera.viewport.size);
  camera.zoom = zoom;
  camera.manual = true;
}

void press(Camera& camera, ui::Point pointer) {
  camera.drag_start_pointer = pointer;
  camera.drag_start_offset = camera.offset;
  camera.drag_start_zoom = camera.zoom;
  camera.drag_state = DragState::Pressed;
}

bool drag_to(Camera& camera, ui::Point pointer, bool left_held, ui::Size natural) {
  if (camera.drag_state == DragState::None) return false;
  if (!left_held) {
    camera.drag_state = DragState::None;
    return false;
  }
  const ui::Point delta = pointer - camera.drag_start_pointer;
  if (camera.drag_state == DragState::Pressed) {
    if (std::hypot(delta.x, delta.y) < kDragThreshold) return false;
    // Set before the check for room, so a long move over a picture that cannot pan is still no
    // click at release.
    camera.drag_state = DragState::Dragging;
  }
  if (!is_pannable(natural, camera.drag_start_zoom, camera.viewport.size)) return false;
  camera.offset = keep_in_view(camera.drag_start_offset + delta, camera.drag_start_zoom, natural, camera.viewport.size);
  camera.zoom = camera.drag_start_zoom;
  camera.manual = true;
  return true;
}

bool release(Camera& camera) {
  const bool click = camera.drag_state == DragState::Pressed;
  camera.drag_state = DragState::None;
  return click;
}

float fit_zoom(ui::Size natural, ui::Size viewport) {
  if (natural.width <= 0 || natural.height <= 0) return 1;
  // At least 1 px is left after the margin, so the zoom stays positive in a tiny view.
  const float zx = std::max(viewport.width - kMargin, 1.0f) / natural.width;
  const float zy = std::max(viewport.height - kMargin, 1.0f) / natural.height;
  return std::max(std::min({zx, zy, 1.0f}), kMinZoom);
}

void fit_for_render(Camera& camera, ui::Size natural) {
  const ui::Size view = camera.viewport.size;
  if (view.width <= 0 || view.height <= 0) return;
  ui::Point offset = camera.offset;
  float zoom = camera.zoom;
  if (!camera.manual) {
    offset = {};
    zoom = fit_zoom(natural, view);
  }
  camera.offset = keep_in_view(offset, zoom, natural, view);
  camera.zoom = zoom;
}

std::uint32_t raster_factor(float zoom, float scale, ui::Size natural) {
  // Zoom 3 at scale 2 wants 3, which the loop rounds up to 4, the next power of two.
  const float wanted = zoom * scale / 2;
  std::uint32_t k = 1;
  while (static_cast<float>(k) < wanted && k < kMaxRasterFactor) k *= 2;
  const float side = std::max({natural.width, natural.height, 1.0f});
  std::uint32_t limit = 1;
  while (limit < kMaxRasterFactor && 2 * side * static_cast<float>(limit * 2) <= kMaxRasterSize) limit *= 2;
  if (2 * side * static_cast<float>(limit) > kMaxRasterSize) limit = 1;
  return std::max<std::uint32_t>(1, std::min(k, limit));
}

}  // namespace state::diagram_camera
