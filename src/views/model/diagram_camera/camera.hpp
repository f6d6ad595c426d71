#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/geometry.hpp"

// How a diagram's picture is looked at inside its frame: a zoom and the position of the picture's
// top-left corner in the canvas, changed by the zoom buttons, keys, the wheel, pinches and drags,
// fitted to the view until the user zooms or pans, and never dragged out of sight. Pure: the
// frame keeps one camera per view and hands in the canvas bounds it recorded at its last paint.
namespace state::diagram_camera {

inline constexpr float kMinZoom = 0.1f;
inline constexpr float kMaxZoom = 8.0f;
inline constexpr float kZoomIn = 1.25f;
inline constexpr float kZoomOut = 0.8f;
inline constexpr float kMargin = 32;      // fitting and the pannable test
inline constexpr float kEdgeSlack = 16;   // background that may show at an edge
inline constexpr float kDragThreshold = 4;
inline constexpr std::uint32_t kMaxRasterFactor = 8;
inline constexpr float kMaxRasterSize = 8192;

enum class DragState : std::uint8_t { None, Pressed, Dragging };

struct DiagramCamera {
  ui::Point drag_start_pointer;
  ui::Point drag_start_offset;
  float drag_start_zoom = 1;
  DragState drag_state = DragState::None;
  ui::Bounds viewport;  // the canvas at its last paint, window coordinates
  // Where the picture's top-left corner lies in the frame, px.
  float offset_x = 0;
  float offset_y = 0;
  float zoom = 1;
  bool manual = false;  // false: fitted to the view at every render
  bool operator==(const DiagramCamera&) const = default;
};

// Per axis: a picture with room to spare is centred, else at most 16 px of background shows at
// either edge.
// The camera with both offsets corrected for a frame and a picture of the given sizes (the
// picture unscaled); the zoom stays as it is.
DiagramCamera keep_in_view(DiagramCamera camera, float frame_width, float frame_height, float diagram_width,
                           float diagram_height);
// Whether the picture at `zoom` is larger than the view (less the margin) on some axis.
bool is_pannable(ui::Size natural, float zoom, ui::Size viewport);
// Zooms by `factor` around a window point (the view's centre without one); manual from then on.
void zoom_at(DiagramCamera& camera, float factor, std::optional<ui::Point> point, ui::Size natural);
// The left button went down at `pointer`.
void press(DiagramCamera& camera, ui::Point pointer);
// The pointer moved: pans once it has gone 4 px with the button held, when there is room to pan.
// True when the camera changed.
bool drag_to(DiagramCamera& camera, ui::Point pointer, bool left_held, ui::Size natural);
// The left button went up; true when it was a click (no drag).
bool release(DiagramCamera& camera);
// The camera a render draws with: fitted (zoom at most 1, at least 0.1) while automatic, else as
// the user left it; kept in view either way. A view of no size leaves it as it is.
void fit_for_render(DiagramCamera& camera, ui::Size natural);
// The fit zoom of a picture in a view.
float fit_zoom(ui::Size natural, ui::Size viewport);
// The power of two (1 to 8) the picture is rasterised at for `zoom` on a display of `scale`,
// so that its larger side stays within 8192 px.
std::uint32_t raster_factor(float zoom, float scale, ui::Size natural);

// The SVG with its root element's "width" and "height" multiplied by `factor` (written without a
// unit); 0 or 1, a text without a root tag, or a value that is not a number change nothing.
std::string scale_svg_size(std::string_view svg, std::uint32_t factor);

}  // namespace state::diagram_camera
