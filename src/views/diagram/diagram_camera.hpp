#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The camera of a diagram frame that pans and zooms a rendered diagram: kept in view after every
// pan and zoom, and the SVG's own size raised when the frame rasterises it sharper.
namespace state::diagram_camera {

struct DiagramCamera {
  float offset_x = 0, offset_y = 0;  // the diagram's top-left corner in the frame, pixels
  float zoom = 1;
  bool operator==(const DiagramCamera&) const = default;
};

// Per axis: a diagram that fits with 32 px to spare is centred; a larger one may be panned at most
// 16 px past either edge. The zoom is left as it is.
DiagramCamera keep_in_view(DiagramCamera camera, float frame_width, float frame_height, float diagram_width,
                           float diagram_height);

// The SVG with its root element's "width" and "height" multiplied by `factor` (written without a
// unit); 0 or 1, a text without a root tag, or a value that is not a number change nothing.
std::string scale_svg_size(std::string_view svg, std::uint32_t factor);

}  // namespace state::diagram_camera
