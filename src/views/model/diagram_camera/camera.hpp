#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/geometry.hpp"

// The pure operations of a diagram frame's camera: keeping the picture in view after every pan
// and zoom, the fit and the raster resolution for a zoom, and the SVG resized for that raster.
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

// Where the picture's top-left corner lies in the frame (px) and its scale.
struct DiagramCamera {
  float offset_x = 0;
  float offset_y = 0;
  float zoom = 1;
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
// The fit zoom of a picture in a view.
float fit_zoom(ui::Size natural, ui::Size viewport);
// The power of two (1 to 8) the picture is rasterised at for `zoom` on a display of `scale`,
// so that its larger side stays within 8192 px.
std::uint32_t raster_factor(float zoom, float scale, ui::Size natural);

// The SVG with its root element's "width" and "height" multiplied by `factor` (written without a
// unit); 0 or 1, a text without a root tag, or a value that is not a number change nothing.
std::string scale_svg_size(std::string_view svg, std::uint32_t factor);

}  // namespace state::diagram_camera
